// Extraction by coordinates: the nearest-point matcher against a plain scan
// of every point in the tool's cell order, and the work on two databases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "database/tools/utilities/xy/ZrXyExtract.h"
#include "database/tools/utilities/xy/ZrXyNearest.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace xyextract_test {

constexpr double kNull = ZR_NULL_VALUE;

// The tool's rule, spelled out slowly: every usable point visited in cell
// order (row upwards, column rightwards, then appended order); a point
// beyond the range is skipped, distance 0 wins at once, otherwise only a
// strictly smaller distance replaces the best. Cells as the tool computes
// them, a zero extent giving cell 0.
long long SlowNearest(const std::vector<double>& xs, const std::vector<double>& ys, double range, double x,
                      double y)
{
    const bool hasRange = range >= 0;
    if (x == kNull || y == kNull)
        return -1;
    double minX = 3.4e38, maxX = -3.4e38, minY = 3.4e38, maxY = -3.4e38;
    std::vector<size_t> usable;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (xs[i] == kNull || ys[i] == kNull)
            continue;
        usable.push_back(i);
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    if (usable.empty())
        return -1;
    int nx = 100, ny = 100;
    double cw = (maxX - minX) / 100, ch = (maxY - minY) / 100;
    if (hasRange && range > cw && cw > ch) {
        cw = ch = range;
        nx = std::max(1, static_cast<int>((maxX - minX) / range));
        ny = std::max(1, static_cast<int>((maxY - minY) / range));
    }
    auto cell = [](double off, double size, int count) {
        if (size <= 0)
            return 0;
        return static_cast<int>(std::min<double>(count - 1, std::floor(off / size)));
    };
    std::vector<std::vector<size_t>> cells(static_cast<size_t>(nx) * ny);
    for (size_t i : usable)
        cells[static_cast<size_t>(cell(std::fabs(ys[i] - minY), ch, ny)) * nx
              + cell(std::fabs(xs[i] - minX), cw, nx)]
            .push_back(i);
    double best = 3.4e38;
    long long result = -1;
    for (const auto& c : cells)
        for (size_t i : c) {
            const double d = std::sqrt((xs[i] - x) * (xs[i] - x) + (ys[i] - y) * (ys[i] - y));
            if (hasRange && d > range)
                continue;
            if (d == 0)
                return best == 0 ? result : static_cast<long long>(i);
            if (d < best) {
                best = d;
                result = static_cast<long long>(i);
            }
        }
    return result;
}

struct XyFixtureCase {
    const char* name;
    int points;
    int lattice;       // coordinates on a lattice of this many steps: many ties
    double range;      // < 0: none
    bool equalX;       // every reference X the same
    double nullShare;  // share of null coordinates
};

class XyNearestTest : public ::testing::TestWithParam<XyFixtureCase> {};

TEST_P(XyNearestTest, AgreesWithTheCellScanEverywhere)
{
    const XyFixtureCase& c = GetParam();
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> step(0, c.lattice);
    std::uniform_real_distribution<double> unit(0, 1);
    auto coord = [&](double scale) { return unit(rng) < c.nullShare ? kNull : step(rng) * scale; };
    std::vector<double> xs, ys;
    for (int i = 0; i < c.points; ++i) {
        xs.push_back(c.equalX ? (unit(rng) < c.nullShare ? kNull : 7.0) : coord(1.0));
        ys.push_back(coord(0.5)); // taller cells than wide for some ranges
    }
    const zrtool::ZrXyNearest nearest(xs, ys, c.range);
    int matched = 0;
    for (int t = 0; t < 3000; ++t) {
        // Targets on the lattice (ties, exact hits), off it, and outside the extent.
        const double x = t % 3 == 0 ? step(rng) : (unit(rng) * 1.4 - 0.2) * c.lattice;
        const double y = t % 5 == 0 ? kNull : (t % 3 == 0 ? step(rng) * 0.5 : (unit(rng) * 1.4 - 0.2) * c.lattice * 0.5);
        const long long expected = SlowNearest(xs, ys, c.range, x, y);
        ASSERT_EQ(nearest.Find(x, y), expected) << c.name << " target " << x << ", " << y;
        matched += expected >= 0;
    }
    EXPECT_GT(matched, 0);
    EXPECT_EQ(nearest.Find(kNull, 1.0), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, XyNearestTest,
    ::testing::Values(XyFixtureCase{"noRange", 400, 20, -1, false, 0.05},
                      XyFixtureCase{"range", 400, 20, 1.5, false, 0.05},
                      XyFixtureCase{"rangeZero", 300, 10, 0, false, 0.0},
                      XyFixtureCase{"wideRange", 400, 40, 3.0, false, 0.0},
                      XyFixtureCase{"denseTies", 2000, 6, -1, false, 0.1},
                      XyFixtureCase{"allEqualX", 300, 30, -1, true, 0.05},
                      XyFixtureCase{"allEqualXRange", 300, 30, 2.0, true, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A reference large enough that the tree is built on several threads.
TEST(XyNearest, LargeReferenceAgreesWithTheCellScan)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> lattice(0, 600);
    std::vector<double> xs, ys;
    for (int i = 0; i < 70000; ++i) { // above the parallel build threshold
        xs.push_back(lattice(rng));
        ys.push_back(lattice(rng) * 0.7);
    }
    for (double range : {-1.0, 2.0}) {
        const zrtool::ZrXyNearest nearest(xs, ys, range);
        for (int t = 0; t < 150; ++t) {
            const double x = lattice(rng) + (t % 2 ? 0.5 : 0.0);
            const double y = lattice(rng) * 0.7;
            ASSERT_EQ(nearest.Find(x, y), SlowNearest(xs, ys, range, x, y)) << x << ", " << y;
        }
    }
}

// Where the old 100 x 100 cell search failed: a point two cells away within
// the range is found, and the true nearest beats a farther one in the 3 x 3
// block.
TEST(XyNearest, FindsTheTrueNearestBeyondTheNeighbouringCells)
{
    // Extent 0..100 in X and 0..1000 in Y: cells 1 wide, 10 tall.
    std::vector<double> xs{0, 100, 50, 53.5};
    std::vector<double> ys{0, 1000, 500, 500};
    const zrtool::ZrXyNearest ranged(xs, ys, 5.0);
    EXPECT_EQ(ranged.Find(50.0 + 0.5 + 2.6, 500.0), 3); // 53.1: 53.5 at 0.4 beats 50
    EXPECT_EQ(ranged.Find(51.6, 500.0), 2);              // 50 at 1.6, 53.5 at 1.9
    EXPECT_EQ(ranged.Find(47.5, 500.0), 2);              // 2.5 away, two cells to the left
    EXPECT_EQ(ranged.Find(44.0, 500.0), -1);             // 6 away: beyond the range
}

// Exact hits: the first appended of several points at one position, even
// with a nearer-scanned point at a small distance.
TEST(XyNearest, ExactHitTakesTheFirstAppendedPointThere)
{
    std::vector<double> xs{0, 10, 5, 5, 4.999};
    std::vector<double> ys{0, 10, 5, 5, 5};
    const zrtool::ZrXyNearest nearest(xs, ys, -1);
    EXPECT_EQ(nearest.Find(5, 5), 2);
    // Two points at the same distance 1: the one in the lower cell row wins
    // over the one appended first.
    std::vector<double> tx{0, 10, 5, 5};
    std::vector<double> ty{0, 10, 6, 4};
    EXPECT_EQ(zrtool::ZrXyNearest(tx, ty, -1).Find(5, 5), 3);
}

// The work: selected target lines get the nearest reference value, text
// columns their texts, null coordinates null, and null processing fills the
// gaps the range leaves.
class XyExtractWork : public ::testing::Test {
protected:
    static void AddLine(ZrDataBase& db, const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<double>& v, const std::vector<QString>& texts, bool selected = true)
    {
        const int n = static_cast<int>(x.size());
        const int l = db.AddLine(n, QStringLiteral("Line"), QString::number(db.GetLineCount() + 1));
        ZrLine* line = db.GetLine(l);
        line->GetChannel(0)->SetChannelData(x.data(), n);
        line->GetChannel(1)->SetChannelData(y.data(), n);
        if (db.GetChannelCount() > 2) {
            line->GetChannel(2)->SetChannelData(v.data(), static_cast<int>(v.size()));
            line->GetChannel(3)->SetChannelTexts(texts);
        }
        db.SelectLine(l, selected);
    }
    void SetUp() override
    {
        for (ZrDataBase* db : {&ref, &target}) {
            db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
            db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
            db->SetXIndex(0);
            db->SetYIndex(1);
        }
        ref.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
        ref.AddChannel(QStringLiteral("Name"), ZR_STYLE_TEXT);
        ref.SetDbPath(QStringLiteral("/tmp/xy-ref.survey.zdb"));
        AddLine(ref, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {10, 11, 12, 13, 14}, {"a", "b", "c", "d", "e"});
        AddLine(ref, {0, 4}, {5, 5}, {90, 94}, {"x", "y"}, /*selected=*/false);
        ref.SetIndex(0);
        AddLine(target, {0.1, 1.2, kNull, 3.9, 20, 2.1}, {0.2, 0.1, 0, 0, 0, 0}, {}, {});
        AddLine(target, {3, 3}, {0, 0}, {}, {}, /*selected=*/false);
        target.SetIndex(0);
    }
    ZrDataBase ref, target;
};

TEST_F(XyExtractWork, FillsSelectedLinesFromSelectedReferenceLines)
{
    zrtool::ZrXyExtractParams p;
    p.xColumn = 0;
    p.yColumn = 1;
    p.valueColumn = 2;
    const int out = zrtool::ExtractByCoordinates(target, ref, p);
    ASSERT_GE(out, 0);
    EXPECT_EQ(target.GetChannelName(out), QStringLiteral("xy-ref.survey_Mag"));
    EXPECT_EQ(target.GetLine(0)->GetChannel(out)->GetChannelValues(),
              (std::vector<double>{10, 11, kNull, 14, 14, 12}));
    const std::vector<double> untouched = target.GetLine(1)->GetChannel(out)->GetChannelValues();
    for (double v : untouched)
        EXPECT_EQ(v, kNull);

    // With a range the far point and the null coordinate stay null; null
    // processing fills them along the line.
    p.range = 0.5;
    const int ranged = zrtool::ExtractByCoordinates(target, ref, p);
    EXPECT_EQ(ranged, out);
    EXPECT_EQ(target.GetLine(0)->GetChannel(out)->GetChannelValues(),
              (std::vector<double>{10, 11, kNull, 14, kNull, 12}));
    p.nullProcessing = 1;
    p.interpolation = 1; // four values: too few for Akima
    zrtool::ExtractByCoordinates(target, ref, p);
    for (double v : target.GetLine(0)->GetChannel(out)->GetChannelValues())
        EXPECT_NE(v, kNull);

    p = {};
    p.xColumn = 0;
    p.yColumn = 1;
    p.valueColumn = 3;
    const int names = zrtool::ExtractByCoordinates(target, ref, p);
    ASSERT_GE(names, 0);
    EXPECT_EQ(target.GetLine(0)->GetChannel(names)->GetChannelDataStyle(), ZR_STYLE_TEXT);
    EXPECT_EQ(target.GetLine(0)->GetChannel(names)->GetChannelTexts(),
              (std::vector<QString>{"a", "b", "", "e", "e", "c"}));
}

TEST_F(XyExtractWork, ReferenceMayBeTheTargetAndCancelStops)
{
    zrtool::ZrXyExtractParams p;
    p.xColumn = 0;
    p.yColumn = 1;
    p.valueColumn = 0;
    const int out = zrtool::ExtractByCoordinates(target, target, p);
    ASSERT_GE(out, 0);
    EXPECT_EQ(target.GetLine(0)->GetChannel(out)->GetChannelValues(),
              (std::vector<double>{0.1, 1.2, kNull, 3.9, 20, 2.1}));
    EXPECT_EQ(zrtool::ExtractByCoordinates(target, ref, p, [](long long, long long) { return false; }), -2);
    ZrDataBase empty;
    EXPECT_EQ(zrtool::ExtractByCoordinates(target, empty, p), -1);
}

// A long line is looked up in parallel: every point still gets the value
// of its own nearest reference point.
TEST(XyExtractLongLine, ParallelLookupsKeepEveryPointsOwnAnswer)
{
    ZrDataBase ref, target;
    for (ZrDataBase* db : {&ref, &target}) {
        db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        db->AddChannel(QStringLiteral("V"), ZR_STYLE_NUMERIC);
        db->SetXIndex(0);
        db->SetYIndex(1);
    }
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> lattice(0, 40);
    auto fill = [&](ZrDataBase& db, int n, std::vector<double>& x, std::vector<double>& y) {
        std::vector<double> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            x.push_back(lattice(rng) * 0.5);
            y.push_back(lattice(rng) * 0.25);
            v[static_cast<size_t>(i)] = i;
        }
        const int l = db.AddLine(n, QStringLiteral("Line"), QStringLiteral("1"));
        db.GetLine(l)->GetChannel(0)->SetChannelData(x.data(), n);
        db.GetLine(l)->GetChannel(1)->SetChannelData(y.data(), n);
        db.GetLine(l)->GetChannel(2)->SetChannelData(v.data(), n);
        db.SelectLine(l, true);
        db.SetIndex(0);
    };
    std::vector<double> rx, ry, tx, ty;
    fill(ref, 600, rx, ry);
    fill(target, 40000, tx, ty);
    zrtool::ZrXyExtractParams p;
    p.xColumn = 0;
    p.yColumn = 1;
    p.valueColumn = 2;
    p.range = 0.3;
    const int out = zrtool::ExtractByCoordinates(target, ref, p);
    ASSERT_GE(out, 0);
    const std::vector<double> got = target.GetLine(0)->GetChannel(out)->GetChannelValues();
    ASSERT_EQ(got.size(), tx.size());
    for (size_t i = 0; i < tx.size(); i += 7) {
        const long long k = SlowNearest(rx, ry, 0.3, tx[i], ty[i]);
        ASSERT_EQ(got[i], k < 0 ? kNull : static_cast<double>(k)) << i;
    }
}

} // namespace xyextract_test
