// Where the distance, point-spacing, azimuth-distance and reference-column
// tools cut a line, on the worked examples and the awkward edges (missing
// coordinates, exact limits, empty lines, blocks past the line).
#include <gtest/gtest.h>

#include <QString>

#include <vector>

#include "database/tools/lines/split/ZrSplitPieces.h"
#include "libs/linedb/ZrRecords.h"

// Everything in the namespace of the fixtures: nothing leaks into the
// other test files of a unity build.
namespace splittest {
using namespace zrsplit;

namespace {

constexpr double kPiecesNull = ZR_NULL_VALUE;

std::vector<int> SplitSizes(const ZrSplitPlan& plan)
{
    std::vector<int> sizes;
    for (int p = 0; p < plan.PieceCount(); ++p)
        sizes.push_back(plan.PiecePointCount(p));
    return sizes;
}

std::vector<double> Steps(int n, double step, double start = 0.0)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(start + step * i);
    return v;
}

} // namespace

TEST(SplitPieces, DistanceAndSpacingCuts)
{
    struct Case {
        const char* what;
        std::vector<double> x, y;
        double limit;
        ZrDistanceRule rule;
        std::vector<int> sizes;
    };
    const std::vector<double> gap = {0, 10, 20, 30, 40, 50, 110, 120, 130};
    const std::vector<double> exact = {0, 10, 20, 30, 40, 50, 100, 110};
    const std::vector<double> n = {kPiecesNull};
    const Case cases[] = {
        // Sums 30, 60, 90; the fourth step would make 120: pieces of four points span 90.
        {"distance 100, 30 apart", Steps(10, 30), std::vector<double>(10, 0), 100, ZrDistanceRule::PathLength, {4, 4, 2}},
        // A sum exactly at the limit stays.
        {"distance at the limit", Steps(7, 25), std::vector<double>(7, 0), 100, ZrDistanceRule::PathLength, {5, 2}},
        {"last point beyond the limit", {0, 30, 60, 500}, {0, 0, 0, 0}, 100, ZrDistanceRule::PathLength, {3, 1}},
        {"spacing 50, one gap of 60", gap, std::vector<double>(gap.size(), 0), 50, ZrDistanceRule::PointSpacing, {6, 3}},
        // A gap of exactly the limit cuts as well.
        {"spacing, gap exactly 50", exact, std::vector<double>(exact.size(), 0), 50, ZrDistanceRule::PointSpacing, {6, 2}},
        // Missing coordinates ride along: three before the first located point, two at the end.
        {"leading and trailing unlocated", {kPiecesNull, 5, kPiecesNull, 0, 30, 60, 90, 120, kPiecesNull, kPiecesNull},
         {0, kPiecesNull, kPiecesNull, 0, 0, 0, 0, 0, 7, kPiecesNull}, 100, ZrDistanceRule::PathLength, {7, 3}},
        // A missing point in between is not a step: 0 -> 60 is one step of 60 < 100.
        {"unlocated inside", {0, kPiecesNull, 60, 90}, {0, 0, 0, 0}, 100, ZrDistanceRule::PathLength, {4}},
        {"no located point", {kPiecesNull, 1, kPiecesNull}, {2, kPiecesNull, kPiecesNull}, 1, ZrDistanceRule::PointSpacing, {3}},
        {"empty line", {}, {}, 10, ZrDistanceRule::PathLength, {0}},
        {"one point", {5}, {5}, 10, ZrDistanceRule::PointSpacing, {1}},
        // Diagonal steps: 3-4-5 triangles, 5 each.
        {"diagonal", {0, 3, 6, 9}, {0, 4, 8, 12}, 10, ZrDistanceRule::PathLength, {3, 1}},
    };
    for (const Case& c : cases) {
        const ZrSplitPlan plan = DistancePieces(c.x, c.y, c.limit, c.rule);
        EXPECT_EQ(SplitSizes(plan), c.sizes) << c.what;
        EXPECT_TRUE(plan.CoversInOrder(static_cast<int>(c.x.size()))) << c.what;
    }
}

TEST(SplitPieces, AzimuthDistanceBreaks)
{
    struct Case {
        const char* what;
        std::vector<double> x, y;
        int direction;
        double distance;
        std::vector<int> sizes;
    };
    const std::vector<double> east = Steps(10, 300);
    const std::vector<double> flat(10, 500);
    const Case cases[] = {
        // Breaks at X = 1200 and 2400: pieces X 0..900, 1200..2100, 2400..2700.
        {"X direction, 1000, every 300", east, flat, kBreakX, 1000, {4, 4, 2}},
        {"Y direction on an east-west line", east, flat, kBreakY, 1000, {10}},
        {"either, on an east-west line", east, flat, kBreakEither, 1000, {4, 4, 2}},
        // Moving exactly the distance does not cut.
        {"exactly the distance", {0, 500, 1000, 1001}, {0, 0, 0, 0}, kBreakX, 1000, {3, 1}},
        // Either coordinate cuts and both references move.
        {"either, diagonal", {0, 600, 700, 1300}, {0, 0, 1200, 1300}, kBreakEither, 1000, {2, 2}},
        // Points missing a coordinate never cut; the references start at the first X and first Y.
        {"missing coordinates", {kPiecesNull, 0, 2000, 2100, kPiecesNull}, {0, kPiecesNull, 0, 0, 5}, kBreakX, 1000, {2, 3}},
        {"no Y at all", east, std::vector<double>(10, kPiecesNull), kBreakX, 1000, {10}},
        {"empty line", {}, {}, kBreakX, 1, {0}},
    };
    for (const Case& c : cases) {
        const ZrSplitPlan plan = AzimuthDistancePieces(c.x, c.y, c.direction, c.distance);
        EXPECT_EQ(SplitSizes(plan), c.sizes) << c.what;
        EXPECT_TRUE(plan.CoversInOrder(static_cast<int>(c.x.size()))) << c.what;
    }
}

TEST(SplitPieces, ReferenceBlocks)
{
    struct Case {
        const char* what;
        int points, offset, increment, samples;
        std::vector<QString> cells; // the reference column's cells ("" past its end)
        std::vector<int> sizes;
        QStringList texts;
    };
    std::vector<QString> a1a2a1;
    for (int i = 0; i < 30; ++i)
        a1a2a1.push_back(i < 10 || i >= 20 ? QStringLiteral("A1") : QStringLiteral("A2"));
    const Case cases[] = {
        // A return to an earlier text starts a new line: texts are never gathered.
        {"A1 A2 A1", 30, 0, 1, 30, a1a2a1, {10, 10, 10}, {"A1", "A2", "A1"}},
        // Increment 2: samples at points 0, 2, 4, 6 each govern two points;
        // the last block reaches the end of the line (points 6..8).
        {"increment 2", 9, 0, 2, 4, {"a", "a", "b", "b", "c", "c", "c"}, {2, 2, 5}, {"a", "b", "c"}},
        // Points before the first block ride in the first piece.
        {"offset 2", 6, 2, 1, 4, {"", "", "x", "x", "y", "y"}, {4, 2}, {"x", "y"}},
        // Samples before the line govern nothing; sample 2 reads point 0.
        {"negative offset", 4, -2, 1, 4, {"p", "q", "r", "s"}, {1, 3}, {"p", "q"}},
        {"no samples", 5, 0, 1, 0, {}, {}, {}},
        // Samples whose blocks start past the line's end govern nothing.
        {"blocks past the line", 3, 1, 1, 5, {"u", "v", "v", "w", "w"}, {3}, {"v"}},
    };
    for (const Case& c : cases) {
        std::vector<QString> texts;
        const ZrSplitPlan plan = ReferencePieces(
            c.points, c.offset, c.increment, c.samples,
            [&](int s) {
                return s >= 0 && s < static_cast<int>(c.cells.size()) ? c.cells[static_cast<size_t>(s)] : QString();
            },
            texts);
        EXPECT_EQ(SplitSizes(plan), c.sizes) << c.what;
        EXPECT_EQ(QStringList(texts.begin(), texts.end()), c.texts) << c.what;
        if (plan.PieceCount() > 0)
            EXPECT_TRUE(plan.CoversInOrder(c.points)) << c.what;
    }
}

} // namespace splittest
