/*
 * Checks the rules of the basic 3-D types, box, point, curve and curve feature, and the bytes they
 * store. StoreBytes and LoadBytes run a type's own archive code against a byte array, so the tests
 * can compare exact sizes, read a record back and feed in records with false counts. Coordinates
 * of UTM size are used where single precision would lose the detail being tested.
 */
#include "platform/archive/CArchive.h"
#include "scene3d/core/Scene3DTypes.h"
#include "tests/common/ArchiveBytes.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using namespace zr::scene3d;

namespace {

// The maximum lies far below the minimum, so the first box merged in replaces both on each axis
// without a special case.
constexpr double kEmptyMax = -9999999999.9, kEmptyMin = 9999999999.9;

// Builds a curve from x and y alone, with z at 0.
C3DCurve Curve(const std::vector<std::pair<double, double>>& xy)
{
    C3DCurve curve;
    for (const auto& [x, y] : xy)
        curve.AddPoint({x, y, 0});
    return curve;
}

} // namespace

TEST(D3DBoxTest, EmptyBoxUnionAndValidity)
{
    const D3DBox empty;
    EXPECT_EQ(empty, D3DBox(kEmptyMax, kEmptyMin, kEmptyMax, kEmptyMin, kEmptyMax, kEmptyMin));
    // The empty box is inverted but still counts as valid: its values near 1e10 are well inside
    // the limit of 1e17.
    EXPECT_FALSE(empty.IsInvalid());

    const D3DBox layer(10, -2, 20, 3, 5, -7);
    D3DBox grown;
    grown.Union(layer);
    EXPECT_EQ(grown, layer);
    D3DBox kept = layer;
    kept.Union(D3DBox());
    EXPECT_EQ(kept, layer);
    // Each axis side is decided separately: maxX grows from 10 to 11 and minY falls from 3 to -4,
    // while minX stays -2 because 0 lies inside.
    kept.Union(D3DBox(11, 0, 19, -4, 6, -6));
    EXPECT_EQ(kept, D3DBox(11, -2, 20, -4, 6, -7));

    struct Case {
        D3DBox box;
        bool invalid;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A single value beyond 1e17 in magnitude, of either sign, makes the box invalid. Comparisons
    // with NaN are false, so a box of NaNs is not reported.
    const Case cases[] = {
        {D3DBox(1, 0, 1, 0, 1, 1e18), true},
        {D3DBox(1, 2e17, 1, 0, 1, 0), true},
        {D3DBox(1, 0, -2e17, 0, 1, 0), true},
        {D3DBox(-1e17, 0, 1, 0, 1, 0), false}, // exactly the limit
        {D3DBox(nan, nan, nan, nan, nan, nan), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.box.IsInvalid(), c.invalid) << c.box.maxX << " " << c.box.minZ;
}

TEST(D3DBoxTest, RecordIsSixDoublesMaximumFirst)
{
    const D3DBox box(1, 2, 3, 4, 5, 6);
    const QByteArray bytes = zrtest::StoreBytes([&](CArchive& ar) { box.Write(ar); });
    ASSERT_EQ(bytes.size(), 48);
    // Bytes 8 to 15 hold the second double. A round trip alone would not notice if writer and
    // reader both swapped maximum and minimum.
    double second = 0;
    std::memcpy(&second, bytes.constData() + 8, 8);
    EXPECT_EQ(second, 2.0); // minX
    D3DBox read;
    zrtest::LoadBytes(bytes, [&](CArchive& ar) { read.Read(ar); });
    EXPECT_EQ(read, box);
}

TEST(D3PointTest, NormalizeOnlyAboveTheThreshold)
{
    // The length 0.00005 is below the threshold, so the vector stays as it is and is not divided
    // by a value near zero.
    D3Point tiny{0, 0, 0.00005};
    tiny.Normalize();
    EXPECT_EQ(tiny.z, 0.00005);
    D3Point p{3, 0, 4};
    p.Normalize();
    EXPECT_DOUBLE_EQ(p.x, 0.6);
    EXPECT_DOUBLE_EQ(p.y, 0.0);
    EXPECT_DOUBLE_EQ(p.z, 0.8);
}

TEST(C3DCurveTest, LabelVertexAndPointAccess)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        int expected;
    };
    // Where no vertex can be judged the result is n / 2, as in 3 / 2 = 1, and repeated points fall
    // back to it because they have no direction. In the case of seven, vertex 4 turns from (1, 0)
    // to (1, 1) while 5 goes straight on, so 5 wins. Floats near 3.5e6 are 0.25 apart: the 0.1
    // offset would vanish and vertex 4 would look straight.
    const Case cases[] = {
        {"two points", {{0, 0}, {1, 0}}, -1},
        {"three points: nothing examined", {{0, 0}, {1, 1}, {2, 0}}, 1},
        {"four points: nothing examined", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 2},
        {"six on a line: vertex 4", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 4},
        {"seven: 4 bent, 5 straight", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 2}}, 5},
        {"repeated points: n / 2", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, 3},
        // Offsets of 0.1 m at a northing of 3.5e6 still tell straight from bent.
        {"UTM northing", {{0, 3.5e6}, {1, 3.5e6}, {2, 3.5e6}, {3, 3.5e6}, {3.1, 3.5e6 + 0.1}, {3.2, 3.5e6}, {3.3, 3.5e6}},
         5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Curve(c.points).FindLabelVertex(), c.expected) << c.what;

    const C3DCurve curve = Curve({{1, 2}, {3, 4}});
    // An index outside the curve gives null on either side; 2 equals the count and is the first
    // one past the end.
    EXPECT_EQ(curve.GetPoint(-1), nullptr);
    EXPECT_EQ(curve.GetPoint(2), nullptr);
    ASSERT_NE(curve.GetPoint(1), nullptr);
    EXPECT_EQ(curve.GetPoint(1)->x, 3.0);
}

TEST(C3DCurveTest, RecordsKeepDoublesAndSizes)
{
    // An empty curve is just its 4-byte count. An empty feature is 8 + 4 + 4 + 1 bytes of fields
    // plus a 4-byte curve count, 21 in all.
    EXPECT_EQ(zrtest::StoreBytes([](CArchive& ar) { C3DCurve().Serialize(ar); }).size(), 4);
    EXPECT_EQ(zrtest::StoreBytes([](CArchive& ar) { C3DCurveFeature().Serialize(ar); }).size(), 21);

    // Millimetres at UTM coordinates survive the round trip.
    C3DCurveFeature feature;
    feature.Value = 2.5;
    feature.Level = 125.5f;
    feature.Code = 7;
    feature.Flag = true;
    auto curve = std::make_unique<C3DCurve>();
    curve->AddPoint({512345.001, 3512345.003, 12.5});
    curve->AddPoint({512346.002, 3512346.004, 13.5});
    feature.AddCurve(std::move(curve));
    // A null curve is dropped, whereas the empty one after it is kept, so the feature reads back
    // with two curves.
    feature.AddCurve(nullptr);
    feature.AddCurve(std::make_unique<C3DCurve>());
    const QByteArray bytes = zrtest::StoreBytes([&](CArchive& ar) { feature.Serialize(ar); });
    // 21 for the feature, 4 + 48 for the curve of two points and 4 for the empty curve: 77 bytes.
    EXPECT_EQ(bytes.size(), 21 + 4 + 2 * 24 + 4);

    C3DCurveFeature read;
    zrtest::LoadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.Value, 2.5);
    EXPECT_EQ(read.Level, 125.5f);
    EXPECT_EQ(read.Code, 7);
    EXPECT_TRUE(read.Flag);
    ASSERT_EQ(read.GetCurveCount(), 2);
    EXPECT_EQ(read.GetCurve(2), nullptr);
    EXPECT_EQ(read.GetCurve(-1), nullptr);
    ASSERT_EQ(read.GetCurve(0)->GetPointCount(), 2);
    EXPECT_EQ(read.GetCurve(0)->GetPoint(0)->y, 3512345.003);
    EXPECT_EQ(read.GetCurve(0)->GetPoint(1)->x, 512346.002);
    EXPECT_EQ(read.GetCurve(1)->GetPointCount(), 0);
}

TEST(C3DCurveTest, CountsBeyondTheRecordAreRefused)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool feature;
    };
    auto i32 = [](std::int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // Zeros for the fields that precede the curve count in a feature record.
    QByteArray featureHead(8 + 4 + 4 + 1, '\0');
    // Two points need 48 bytes and only 36 follow; a billion curves would need at least 4 bytes
    // each and only 8 follow.
    const Case cases[] = {
        {"curve: 2e9 points, one point's bytes", i32(2000000000) + QByteArray(24, '\0'), false},
        {"curve: 2 points, 1.5 points' bytes", i32(2) + QByteArray(36, '\0'), false},
        {"curve: negative count", i32(-1), false},
        {"feature: 1e9 curves, 8 bytes", featureHead + i32(1000000000) + QByteArray(8, '\0'), true},
    };
    for (const Case& c : cases) {
        try {
            zrtest::LoadBytes(c.bytes, [&](CArchive& ar) {
                if (c.feature)
                    C3DCurveFeature().Serialize(ar);
                else
                    C3DCurve().Serialize(ar);
            });
            ADD_FAILURE() << c.what << ": read";
        } catch (const CArchiveException& e) {
            // The cause must be badSchema, not endOfFile: the count itself is refused, before the
            // reader runs out of data.
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << c.what;
        }
    }
}
