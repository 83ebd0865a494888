// Placing logged intervals on a drill trace (shared by the lithology and the
// assay layer), the frame the tube rings are built around, and which
// pattern entry draws a lithology code.
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/DrillIntervalPlacement.h"
#include "tests/scene3d/drillholes/DrillIntervalTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lithology_placement_test {

using namespace zr::scene3d::drillholes;
using zr::scene3d::D3Point;
using drill_interval_test::MakeTrace;

// Depths 0, 10 and 50; the hole bends at 10 so every segment has its own direction.
DrillHoleTrace BentTrace()
{
    return MakeTrace("DH1", {{100, 200, 50, 0}, {100, 200, 40, 10}, {130, 200, 10, 50}});
}

D3Point Minus(const TracePoint& a, const TracePoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

struct PlacementCase {
    double top, bottom;
    std::vector<double> depths;   // of the placed points; empty: dropped
    std::vector<int> directionOf; // segment k gives P[k+1] - P[k]
};

TEST(DrillHoleLithologyPlacementTest, PlacesIntervalsOnTheTrace)
{
    const DrillHoleTrace trace = BentTrace();
    const PlacementCase cases[] = {
        {5, 20, {5, 10, 20}, {0, 0, 1}},   // interpolated, the trace point, interpolated
        {20, 5, {5, 10, 20}, {0, 0, 1}},   // top and bottom exchanged
        {4, 8, {4, 8}, {0, 0}},            // inside one segment: two points
        {-5, 20, {0, 10, 20}, {0, 0, 1}},  // clamped at the collar, pointing down the hole
        {20, 80, {20, 50}, {1, 1}},        // clamped at the bottom
        {-5, 80, {0, 10, 50}, {0, 0, 1}},  // both clamped
        {0, 10, {0, 10}, {0, 0}},          // exactly one segment
        {10, 50, {10, 50}, {1, 1}},        // the top on a trace point starts the next segment
        {60, 80, {}, {}},                  // wholly below the last point
        {50, 60, {}, {}},                  // starting at the last point
        {-20, -5, {}, {}},                 // wholly above the first point
        {-5, 0, {}, {}},                   // ending at the first point
    };
    const std::vector<TracePoint>& p = trace.Points;
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " - " << c.bottom);
        PlacedInterval placed;
        const bool ok = PlaceIntervalOnTrace(trace, c.top, c.bottom, placed);
        ASSERT_EQ(ok, !c.depths.empty());
        if (!ok) {
            EXPECT_TRUE(placed.Points.empty());
            continue;
        }
        ASSERT_EQ(placed.Points.size(), c.depths.size());
        ASSERT_EQ(placed.Directions.size(), c.depths.size());
        for (size_t j = 0; j < c.depths.size(); ++j) {
            const TracePoint& q = placed.Points[j];
            EXPECT_DOUBLE_EQ(q.depth, c.depths[j]);
            // The point lies on the trace at its depth.
            const int k = q.depth <= 10 ? 0 : 1;
            const double t = (q.depth - p[size_t(k)].depth) / (p[size_t(k) + 1].depth - p[size_t(k)].depth);
            EXPECT_NEAR(q.x, p[size_t(k)].x + t * (p[size_t(k) + 1].x - p[size_t(k)].x), 1e-12);
            EXPECT_NEAR(q.z, p[size_t(k)].z + t * (p[size_t(k) + 1].z - p[size_t(k)].z), 1e-12);
            const D3Point expected = Minus(p[size_t(c.directionOf[j]) + 1], p[size_t(c.directionOf[j])]);
            EXPECT_EQ(placed.Directions[j].x, expected.x);
            EXPECT_EQ(placed.Directions[j].y, expected.y);
            EXPECT_EQ(placed.Directions[j].z, expected.z);
        }
    }
}

TEST(DrillHoleLithologyPlacementTest, TracesWithoutASegmentPlaceNothing)
{
    PlacedInterval placed;
    EXPECT_FALSE(PlaceIntervalOnTrace(MakeTrace("ONE", {{5, 5, 0, 0}}), -5, 5, placed));
    EXPECT_FALSE(PlaceIntervalOnTrace(MakeTrace("NONE", {}), 0, 5, placed));
    // A collar at depth 0 with TD 0 (two points at the same depth): nothing lies strictly inside.
    EXPECT_FALSE(PlaceIntervalOnTrace(MakeTrace("FLAT", {{5, 5, 0, 0}, {5, 5, 0, 0}}), 0, 0, placed));
}

// Depths that fall back up (a damaged map) are searched point by point and
// never read past the trace.
TEST(DrillHoleLithologyPlacementTest, DepthsThatFallBackAreSearchedInOrder)
{
    const DrillHoleTrace trace = MakeTrace("ODD", {{0, 0, 0, 0}, {0, 0, -20, 20}, {0, 0, -5, 5}, {0, 0, -30, 30}});
    PlacedInterval placed;
    ASSERT_TRUE(PlaceIntervalOnTrace(trace, 10, 25, placed));
    // top: the first k with d[k] <= 10 < d[k+1] is 0; bottom: the first m
    // with d[m] < 25 <= d[m+1] is 2 (5 .. 30); the points between follow.
    const std::vector<double> depths = {10, 20, 5, 25};
    ASSERT_EQ(placed.Points.size(), depths.size());
    for (size_t j = 0; j < depths.size(); ++j)
        EXPECT_DOUBLE_EQ(placed.Points[j].depth, depths[j]);
    EXPECT_DOUBLE_EQ(placed.Points[3].z, -25);
}

TEST(DrillHoleLithologyPlacementTest, HoleIdsFindTheirTraceIgnoringCaseAndBlanks)
{
    const std::vector<DrillHoleTrace> traces = {MakeTrace("DH-07", BentTrace().Points),
                                                MakeTrace("DH-08", {{0, 0, 0, 0}, {0, 0, -100, 100}})};
    const DrillIntervalPlacement placement(traces);
    PlacedInterval placed;
    ASSERT_TRUE(placement.Place(QStringLiteral("dh-07"), 5, 20, placed));
    EXPECT_EQ(placed.Points.front().x, 100);
    ASSERT_TRUE(placement.Place(QStringLiteral("Dh-08"), 5, 20, placed));
    EXPECT_EQ(placed.Points.front().z, -5);
    EXPECT_FALSE(placement.Place(QStringLiteral("DH-09"), 5, 20, placed));
    EXPECT_TRUE(placed.Points.empty());
}

TEST(DrillHoleLithologyPlacementTest, DeepestDepthIsTheLargestLastPoint)
{
    EXPECT_EQ(DeepestTraceDepth({}), 0);
    EXPECT_EQ(DeepestTraceDepth({drill_interval_test::VerticalTrace("A", 0, 0, 120),
                                 MakeTrace("EMPTY", {}), drill_interval_test::VerticalTrace("B", 0, 0, 400),
                                 drill_interval_test::VerticalTrace("C", 0, 0, 90)}),
              400);
}

TEST(DrillHoleLithologyPlacementTest, RingFrameIsPerpendicularAndUnit)
{
    struct FrameCase {
        D3Point d, a, b;
    };
    const FrameCase cases[] = {
        {{0, 0, -10}, {0, -1, 0}, {-1, 0, 0}}, // straight down
        {{3, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // along x: the second axis is used
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},     // no direction: nothing to normalise
    };
    for (const FrameCase& c : cases) {
        D3Point a, b;
        IntervalRingFrame(c.d, a, b);
        EXPECT_NEAR(a.x, c.a.x, 1e-12);
        EXPECT_NEAR(a.y, c.a.y, 1e-12);
        EXPECT_NEAR(a.z, c.a.z, 1e-12);
        EXPECT_NEAR(b.x, c.b.x, 1e-12);
        EXPECT_NEAR(b.y, c.b.y, 1e-12);
        EXPECT_NEAR(b.z, c.b.z, 1e-12);
    }
    // An inclined direction: a and b unit, perpendicular to d and to each other.
    const D3Point d{1, 2, -3};
    D3Point a, b;
    IntervalRingFrame(d, a, b);
    EXPECT_NEAR(std::hypot(a.x, a.y, a.z), 1, 1e-12);
    EXPECT_NEAR(std::hypot(b.x, b.y, b.z), 1, 1e-12);
    EXPECT_NEAR(a.x * d.x + a.y * d.y + a.z * d.z, 0, 1e-12);
    EXPECT_NEAR(b.x * d.x + b.y * d.y + b.z * d.z, 0, 1e-12);
    EXPECT_NEAR(a.x * b.x + a.y * b.y + a.z * b.z, 0, 1e-12);
}

TEST(DrillHoleLithologyPlacementTest, CodesFindTheirPatternEntry)
{
    auto entries = [](std::initializer_list<const char*> ids) {
        std::vector<DHLithyPattern> patterns;
        for (const char* id : ids) {
            DHLithyPattern p;
            p.VeinID = QString::fromUtf8(id);
            patterns.push_back(p);
        }
        return patterns;
    };
    struct CodeCase {
        std::vector<DHLithyPattern> patterns;
        const char* code;
        int found;
    };
    const CodeCase cases[] = {
        {entries({"3a", "3.0", "GR"}), "3", 1},     // numbers compare as numbers
        {entries({"3a", "3.0", "GR"}), "gr", 2},    // text ignoring case
        {entries({"3a"}), "3", -1},                 // a number never finds a text entry
        {entries({"3a", "3A"}), "3A", 0},           // text: the first that matches
        {entries({"03", "3"}), "3.00", 0},          // the first numeric entry of that value
        {entries({"GR"}), "GRANITE", -1},
        {entries({" 5 "}), "5", 0},                 // a stored entry with blanks is still the number
        {entries({}), "3", -1},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FindLithologyPattern(c.patterns, QString::fromUtf8(c.code)), c.found);
    }
}

} // namespace lithology_placement_test
