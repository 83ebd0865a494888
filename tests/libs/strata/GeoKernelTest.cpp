// The implicit kernel against a model whose truth is known: codes, interfaces
// and fault throw; a plane from one contact set and one dip; the refusals;
// a cancelled compute; and the result's chunk of a model file.
#include "GeoKernelTestModel.h"
#include "libs/strata/kernel/GeoModelKernel.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace zr::strata;
using namespace geokerneltest;

// The refusal tests compare message texts word for word, so the language is fixed at 1 while they
// run. The former language is kept in m_language and put back in TearDown, which gtest runs even
// after a failed ASSERT in the body, so later tests don't inherit the switch.
class GeoKernelEnglish : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
    }
    void TearDown() override { zr::SetLanguage(m_language); }
    int m_language = 1;
};

// Perpendicular distance to the plane a x + b y + c z + d = 0; dividing by the length of (a, b, c)
// means the coefficients need not be a unit normal. For the unconformity (0, 0.05, 1, -350), a
// vertex at y 200 and z 345 gives |10 + 345 - 350| / 1.00125, about 4.99.
double PlaneDistance(const zr::scene3d::StrataVertex& v, double a, double b, double c, double d)
{
    return std::abs(a * v.x + b * v.y + c * v.z + d) / std::sqrt(a * a + b * b + c * c);
}

TEST(GeoKernelTest, LayeredModelWithFaultMatchesItsPlanes)
{
    const GeoKernelInput in = LayeredModel();
    GeoModelResult r;
    QString error;
    ASSERT_TRUE(ComputeGeoModel(in, r, &error)) << error.toStdString();
    ASSERT_EQ(r.legend.size(), 3u);
    EXPECT_EQ(r.legend[0].name, QStringLiteral("Cover"));
    EXPECT_EQ(r.legend[2].name, QStringLiteral("Lower"));
    // These sizes follow from LayeredModel's defaults, 1000 x 1000 x 500 over 40 x 40 x 20 cells.
    // Other defaults there need other numbers here, or the cell centres below no longer match the
    // codes.
    const double dx = 25, dy = 25, dz = 25, cell = 25;

    // Cells farther than one cell from every true interface carry the true code.
    std::size_t far = 0, right = 0, air = 0;
    for (int k = 0; k < r.nz; ++k)
        for (int j = 0; j < r.ny; ++j)
            for (int i = 0; i < r.nx; ++i) {
                const double x = (i + 0.5) * dx, y = (j + 0.5) * dy, z = (k + 0.5) * dz;
                // A height above a sloping plane is longer than the distance to it, so it is
                // divided by sqrt(1 + slope²): slope 0.05 here and 0.1 for the two contacts. Both
                // contact planes are measured in every cell, whichever side of the fault it lies
                // on, which only leaves out a few cells more.
                const double dUnc = std::abs(z - Unconformity(x, y)) / std::sqrt(1 + 0.05 * 0.05);
                const double dFoot = std::abs(z - Contact(x, false)) / std::sqrt(1 + 0.01);
                const double dHang = std::abs(z - Contact(x, true)) / std::sqrt(1 + 0.01);
                const double dFault = std::abs(x + 0.2 * z - 550.0) / std::sqrt(1 + 0.04);
                // The ground is curved, so the plain height difference serves as its distance. It
                // is never less than the true distance.
                const double dGround = std::abs(z - Ground(x, y));
                // Codes run with i fastest, then j, then k: cell (1, 2, 3) of this grid is at 1 +
                // 40 * (2 + 40 * 3) = 4881.
                const std::uint8_t code = r.codes[std::size_t(i + r.nx * (j + r.ny * k))];
                if (z > Ground(x, y))
                    air += code == 0;
                if (std::min({dUnc, dFoot, dHang, dFault, dGround}) <= cell)
                    continue;
                ++far;
                right += code == TrueCode(x, y, z);
            }
    // Of the 32,000 cells more than 10,000 must count, so that the share below is not taken over a
    // handful of cells or divided by zero.
    ASSERT_GT(far, 10000u);
    EXPECT_GE(double(right) / double(far), 0.98) << right << " of " << far;
    EXPECT_GT(air, 0u);

    // Interface vertices lie within half a cell of the true planes (away from the fault's wall).
    ASSERT_EQ(r.interfaces.size(), 2u);
    // Three strata give two interfaces, each the base of the stratum it is named after. Lower, the
    // last one, has no base.
    EXPECT_EQ(r.interfaces[0].name, QStringLiteral("Cover"));
    EXPECT_EQ(r.interfaces[0].colour, 0x00C0FFu);
    EXPECT_EQ(r.interfaces[1].name, QStringLiteral("Upper"));
    std::size_t checked = 0, near = 0;
    for (const auto& v : r.interfaces[0].vertices) {
        ++checked;
        near += PlaneDistance(v, 0, 0.05, 1, -350) <= cell / 2;
    }
    for (const auto& v : r.interfaces[1].vertices) {
        // Within 1.5 cells (37.5) of the fault the surface may step from one side to the other,
        // and its vertices there belong to neither plane, so they are not measured.
        if (std::abs(v.x + 0.2 * v.z - 550.0) / std::sqrt(1.04) < 1.5 * cell)
            continue;
        ++checked;
        const bool hanging = Hanging(v.x, v.z);
        // Contact() written as a plane: z = 140 + 0.1 x on the hanging side becomes -0.1 x + z -
        // 140 = 0, and the other side has 200 in place of 140.
        near += PlaneDistance(v, -0.1, 0, 1, hanging ? -140 : -200) <= cell / 2;
    }
    ASSERT_GT(checked, 1000u);
    EXPECT_EQ(near, checked);
    // The older contact is cut by the unconformity and the ground: nothing of it above them.
    for (const auto& v : r.interfaces[1].vertices)
        EXPECT_LE(v.z, Unconformity(v.x, v.y) + cell / 2);

    // The throw, from the contact on each side measured along a column.
    const auto contactAt = [&r](double x, double y) {
        double lo = 50, hi = 340; // lower below, upper above
        // Bisection for the height where code 3 ends. Anything but 3 lowers the upper end, so it
        // does not matter that 340 already lies in the cover at y 500, where the unconformity is
        // at 325. Forty halvings shrink the 290 units to far below the tolerance of one cell.
        for (int it = 0; it < 40; ++it) {
            const double mid = 0.5 * (lo + hi);
            (r.ClassifyAt({x, y, mid}) == 3 ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    // The two columns stand well clear of the fault on opposite sides: the contact is at 240 for x
    // 400 and at 210 for x 700.
    const double foot = contactAt(400, 500), hang = contactAt(700, 500);
    EXPECT_NEAR(foot, ColumnContact(400), dz);
    EXPECT_NEAR(hang, ColumnContact(700), dz);
    // The contact itself climbs 0.1 per unit of x, so that slope is taken out before the sides are
    // compared: (240 - 40) - (210 - 70) = 60, the throw. The plain difference of 30 would be
    // wrong.
    EXPECT_NEAR((foot - 0.1 * 400) - (hang - 0.1 * 700), kThrow, dz);
}

TEST(GeoKernelTest, ClassifyPointsAgreesWithTheCells)
{
    GeoModelResult r;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(20, 20, 10), r));
    // The points are the cell centres, 50 units apart for this 20 x 20 x 10 grid, pushed with i
    // innermost so that their order is that of r.codes and the two can be compared whole.
    std::vector<Point3d> pts;
    for (int k = 0; k < r.nz; ++k)
        for (int j = 0; j < r.ny; ++j)
            for (int i = 0; i < r.nx; ++i)
                pts.push_back({(i + 0.5) * 50, (j + 0.5) * 50, (k + 0.5) * 50});
    pts.push_back({-1, 500, 100}); // outside the box
    // Filled with 99, which is no code of this model, so that an entry ClassifyPoints left
    // unwritten would show.
    std::vector<std::uint8_t> codes(pts.size(), 99);
    r.ClassifyPoints(pts.data(), pts.size(), codes.data());
    // The last entry is the point outside the box. It has no cell to compare with and is checked
    // on its own: outside counts as 0, like air.
    EXPECT_EQ(std::vector<std::uint8_t>(codes.begin(), codes.end() - 1), r.codes);
    EXPECT_EQ(codes.back(), 0);
}

TEST(GeoKernelTest, OneContactSetAndOneDipGiveTheirPlane)
{
    // z = 100 + 0.2 x - 0.1 y: upward normal (-0.2, 0.1, 1). A few contacts,
    // and enough of them that the system is assembled on several threads.
    const auto plane = [](double x, double y) { return 100 + 0.2 * x - 0.1 * y; };
    for (const int contacts : {4, 900}) {
        GeoKernelInput in;
        in.box = {0, 500, 0, 500, 0, 300};
        in.settings.nx = 20, in.settings.ny = 20, in.settings.nz = 12;
        KernelSeries s;
        s.name = QStringLiteral("S");
        KernelStratum top, base;
        top.name = QStringLiteral("Top");
        base.name = QStringLiteral("Base");
        for (const auto& [x, y] : {std::pair{50.0, 60.0}, {420.0, 90.0}, {250.0, 400.0}, {100.0, 450.0}})
            top.interfacePoints.push_back({x, y, plane(x, y)});
        for (int i = 4; i < contacts; ++i) {
            // Steps of 37 and 91 modulo 480 scatter the points over 10 to 489, inside the box.
            // Both repeat after 480 steps, so i = 484 falls on the point of i = 4: the larger run
            // also holds repeated contacts and must still solve.
            const double x = 10 + (i * 37) % 480, y = 10 + (i * 91) % 480;
            top.interfacePoints.push_back({x, y, plane(x, y)});
        }
        const double nh = std::hypot(0.2, 0.1);
        // The azimuth is clockwise from north (+y), hence atan2 with x first. For (-0.2, 0.1) it
        // gives -63.4 degrees, and adding 360 makes 296.6, the side to which the plane falls. The
        // dip is atan(0.2236), about 12.6 degrees.
        const double dipDir = std::atan2(-0.2, 0.1) * 180 / M_PI + 360; // azimuth of (nx, ny)
        top.orientations.push_back({300, 300, plane(300, 300), dipDir, std::atan(nh) * 180 / M_PI, 0});
        s.strata = {top, base};
        in.series = {s};
        GeoModelResult r;
        QString error;
        ASSERT_TRUE(ComputeGeoModel(in, r, &error)) << error.toStdString();
        ASSERT_EQ(r.interfaces.size(), 1u);
        const double n = std::sqrt(0.04 + 0.01 + 1);
        ASSERT_FALSE(r.interfaces[0].vertices.empty());
        for (const auto& v : r.interfaces[0].vertices) {
            // A hundredth of a unit against cells 25 wide: this holds only if the solved field is
            // a plane, not merely close to one near the contacts. The normals are compared as unit
            // vectors, so their sign is tested too.
            EXPECT_NEAR(v.z, plane(v.x, v.y), 0.01) << contacts;
            EXPECT_NEAR(v.nx, -0.2 / n, 1e-6);
            EXPECT_NEAR(v.ny, 0.1 / n, 1e-6);
            EXPECT_NEAR(v.nz, 1 / n, 1e-6);
        }
        EXPECT_EQ(r.ClassifyAt({200, 200, plane(200, 200) + 1}), 1);
        EXPECT_EQ(r.ClassifyAt({200, 200, plane(200, 200) - 1}), 2);
        // Overturned: the same contacts with the pole reversed swap the sides.
        in.series[0].strata[0].orientations[0].flag = 1;
        ASSERT_TRUE(ComputeGeoModel(in, r, &error));
        EXPECT_EQ(r.ClassifyAt({200, 200, plane(200, 200) + 1}), 2);
        EXPECT_EQ(r.ClassifyAt({200, 200, plane(200, 200) - 1}), 1);
    }
}

// A young series over an older one whose contact rises to the east: eroding,
// it cuts everything above its own base; onlapping, it fills only what lies
// above the older series' top and leaves the older rocks whole.
TEST(GeoKernelTest, ErodeCutsAndOnlapRestsOnTheOlderSeries)
{
    // The older contact is at 204 for x 20 and at 280 for x 400, while the young base is flat at
    // 250. The two cross at x 250, so each side of the box tests another order of the surfaces.
    const auto oldBase = [](double x) { return 200 + 0.2 * x; };
    const auto build = [&](bool onlap) {
        GeoKernelInput in;
        in.box = {0, 500, 0, 500, 0, 400};
        in.settings.nx = 10, in.settings.ny = 10, in.settings.nz = 8;
        KernelSeries young, old;
        young.name = QStringLiteral("Young");
        young.onlap = onlap;
        KernelStratum y, o1, o2;
        y.name = QStringLiteral("Y");
        o1.name = QStringLiteral("O1");
        o2.name = QStringLiteral("O2");
        for (const double px : {50.0, 250.0, 450.0})
            for (const double py : {50.0, 450.0}) {
                y.interfacePoints.push_back({px, py, 250});
                o1.interfacePoints.push_back({px, py, oldBase(px)});
            }
        y.orientations.push_back({250, 250, 250, 0, 0, 0});
        // The contact rises to the east, so it dips to the west, azimuth 270, by atan(0.2), about
        // 11.3 degrees.
        o1.orientations.push_back({250, 250, oldBase(250), 270, std::atan(0.2) * 180 / M_PI, 0});
        young.strata = {y};
        old.strata = {o1, o2};
        in.series = {young, old};
        return in;
    };
    // At x 400 and z 260 the point is above the young base (250) but below the older contact
    // (280): eroding gives Y, onlapping leaves O2. At x 20 and z 220 it is below the young base
    // but above the older contact (204): eroding gives O1, onlapping gives Y.
    const struct {
        bool onlap;
        Point3d at;
        std::uint8_t code; // 1 Y, 2 O1, 3 O2
    } cases[] = {
        {false, {400, 250, 260}, 1}, // above the young base: cut
        {false, {20, 250, 220}, 2},  // below it, above the older contact
        {false, {400, 250, 240}, 3},
        {true, {400, 250, 260}, 3},  // under the older contact: the older rocks stay
        {true, {400, 250, 300}, 1},  // above the older top
        {true, {20, 250, 220}, 1},
    };
    for (const bool onlap : {false, true}) {
        GeoModelResult r;
        QString error;
        ASSERT_TRUE(ComputeGeoModel(build(onlap), r, &error)) << error.toStdString();
        for (const auto& c : cases)
            if (c.onlap == onlap)
                EXPECT_EQ(r.ClassifyAt(c.at), c.code) << onlap << " at " << c.at.x << "," << c.at.z;
    }
}

TEST_F(GeoKernelEnglish, RefusesWhatCannotBeSolvedAndKeepsThePreviousResult)
{
    GeoModelResult previous;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(10, 10, 5), previous));

    struct Case {
        const char* what;
        void (*spoil)(GeoKernelInput&);
        const char* message;
    };
    const Case cases[] = {
        {"dips without contacts",
         [](GeoKernelInput& in) { in.series[1].strata[0].interfacePoints.clear(); },
         "Series Old has orientations but no interface point: add contacts of its strata."},
        {"6,001 constraints",
         [](GeoKernelInput& in) {
             // 5,995 points and two dips: 6,001 constraints.
             auto& pts = in.series[1].strata[0].interfacePoints;
             // The added points are copies of the first. That is enough, because the refusal goes
             // by the count and comes before anything is solved. Each dip counts three times: 5995
             // + 2 * 3 = 6001.
             pts.resize(5995, pts.front());
         },
         "Too many points in series Old (6001): thin the feature points."},
        {"no strata", [](GeoKernelInput& in) { in.series.clear(); }, "The model has no strata."},
        {"an empty box", [](GeoKernelInput& in) { in.box.maxZ = in.box.minZ; }, "The model extent is not valid."},
    };
    for (const Case& c : cases) {
        GeoKernelInput in = LayeredModel(10, 10, 5);
        c.spoil(in);
        // The result goes in already holding a model, so a refusal that cleared or partly wrote it
        // would fail the comparison below.
        GeoModelResult r = previous;
        QString error;
        int progressCalls = 0;
        EXPECT_FALSE(ComputeGeoModel(in, r, &error, [&](std::int64_t, std::int64_t) {
            ++progressCalls;
            return true;
        })) << c.what;
        EXPECT_EQ(error, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(progressCalls, 0) << c.what;
        EXPECT_TRUE(r == previous) << c.what;
    }
}

TEST_F(GeoKernelEnglish, GridBeyondTheMemoryBudgetIsRefusedBeforeAnyWork)
{
    GeoModelResult previous;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(6, 6, 3), previous));
    // 10^9 cells: valid as a grid, far beyond what a compute may hold.
    GeoModelResult r = previous;
    QString error;
    int progressCalls = 0;
    // The message also gives the memory needed, which is not fixed here; only its start, with the
    // cell count, and its end are compared.
    EXPECT_FALSE(ComputeGeoModel(LayeredModel(1000, 1000, 1000), r, &error, [&](std::int64_t, std::int64_t) {
        ++progressCalls;
        return true;
    }));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The compute grid of 1000000000 cells needs about "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("use fewer cells."))) << error.toStdString();
    EXPECT_EQ(progressCalls, 0);
    EXPECT_TRUE(r == previous);
}

TEST(GeoKernelTest, CancelKeepsThePreviousResult)
{
    GeoModelResult r;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(10, 10, 5), r));
    const GeoModelResult before = r;
    // With 0 the first progress call already stops the compute; with 3 it passes steps 0 to 2 and
    // stops at the first one from 3 on, when some work has been done.
    for (const std::int64_t stopAt : {0, 3}) {
        // A cancel must empty the error, which tells it from a refusal. Starting with a text shows
        // that it was cleared and not just left alone.
        QString error = QStringLiteral("x");
        std::int64_t last = -1, lastTotal = 0;
        EXPECT_FALSE(ComputeGeoModel(LayeredModel(20, 20, 10), r, &error, [&](std::int64_t step, std::int64_t total) {
            last = step;
            lastTotal = total;
            return step < stopAt;
        }));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_GE(last, stopAt);
        EXPECT_GT(lastTotal, 0);
        EXPECT_TRUE(r == before);
    }
}

// The archive goes out of scope before the buffer is read, because it may hold bytes back until it
// is destroyed. The result is not const since Serialize both stores and loads.
QByteArray Store(GeoModelResult& r)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buf, CArchive::store);
        r.Serialize(ar);
    }
    return buf.data();
}

// QBuffer needs an array it may change, hence the copy. What Serialize throws passes through to
// the caller; the test of damaged chunks relies on that.
void Load(const QByteArray& bytes, GeoModelResult& r)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    CArchive ar(&buf, CArchive::load);
    r.Serialize(ar);
}

TEST(GeoKernelTest, ResultRoundTripsByteForByte)
{
    GeoModelResult r;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(12, 12, 6), r));
    const QByteArray bytes = Store(r);
    GeoModelResult back;
    Load(bytes, back);
    EXPECT_TRUE(back == r);
    EXPECT_EQ(Store(back), bytes);
    // The loaded fields classify as the computed ones.
    for (const Point3d p : {Point3d{400, 500, 100}, Point3d{700, 500, 100}, Point3d{300, 300, 340}})
        EXPECT_EQ(back.ClassifyAt(p), r.ClassifyAt(p));
    // An empty result too.
    GeoModelResult empty, emptyBack = r;
    // The target holds a full result beforehand, so loading an empty one has to clear it.
    Load(Store(empty), emptyBack);
    EXPECT_TRUE(emptyBack.IsEmpty());
}

TEST(GeoKernelTest, DamagedOrNewerChunkIsRefusedAndChangesNothing)
{
    GeoModelResult r;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(8, 8, 4), r));
    const QByteArray bytes = Store(r);
    // Tag (1 + 17 bytes), box (48), nx ny nz (12): the cell count at 78.
    const int countAt = 1 + 17 + 48 + 12;
    const auto withInt = [&bytes](int at, std::int32_t v) {
        QByteArray b = bytes;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    QByteArray newer = bytes;
    // Both tags have the same length, so nothing behind them moves and only the version differs.
    newer.replace(QByteArray("ZrGeoResult_1.0.0"), QByteArray("ZrGeoResult_1.1.0"));
    QByteArray badCode = bytes;
    badCode[countAt + 4 + 10] = char(9); // a code without a stratum
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"huge cell count", withInt(countAt, 0x7FFFFFF0)},
        {"negative cell count", withInt(countAt, -5)},
        {"cell count against the grid", withInt(countAt, 8 * 8 * 4 - 1)},
        {"truncated", bytes.left(bytes.size() / 2)},
        {"truncated at the end", bytes.left(bytes.size() - 3)},
        {"newer version", newer},
        {"unknown code", badCode},
    };
    // Its 6 x 6 x 3 grid differs from the 8 x 8 x 4 of the damaged chunks, so anything taken over
    // before the refusal would show.
    GeoModelResult previous;
    ASSERT_TRUE(ComputeGeoModel(LayeredModel(6, 6, 3), previous));
    for (const auto& c : cases) {
        GeoModelResult target = previous;
        EXPECT_THROW(Load(c.bytes, target), CArchiveException) << c.what;
        EXPECT_TRUE(target == previous) << c.what;
    }
    // An empty result whose grid claims cells: 2^21 x 2^21 x 2^22 wraps to 0
    // in 64 bits, the cell count it holds.
    GeoModelResult empty;
    const QByteArray none = Store(empty);
    // The three dimensions stand right before the cell count, at 66, 70 and 74. The count itself
    // stays 0, so a check that only multiplies them in 64 bits would accept the wrapped grid.
    const auto withDims = [&none](std::int32_t nx, std::int32_t ny, std::int32_t nz) {
        QByteArray b = none;
        std::memcpy(b.data() + countAt - 12, &nx, 4);
        std::memcpy(b.data() + countAt - 8, &ny, 4);
        std::memcpy(b.data() + countAt - 4, &nz, 4);
        return b;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } grids[] = {
        {"a grid whose cells wrap to none", withDims(1 << 21, 1 << 21, 1 << 22)},
        {"the largest grid", withDims(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF)},
        {"a grid of one cell", withDims(1, 1, 1)},
    };
    for (const auto& c : grids) {
        GeoModelResult target = previous;
        EXPECT_THROW(Load(c.bytes, target), CArchiveException) << c.what;
        EXPECT_TRUE(target == previous) << c.what;
    }
}

} // namespace
