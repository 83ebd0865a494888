#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

using namespace zr::section;

namespace line_geometry_tests {

std::vector<StationPoint> Stations(const std::vector<std::pair<double, double>>& xy)
{
    std::vector<StationPoint> out;
    for (const auto& [x, y] : xy)
        out.push_back({x, y, 0.0});
    return out;
}

} // namespace line_geometry_tests
using namespace line_geometry_tests;

TEST(SectionLineProjection, StraightLinesInEitherSurveyDirection)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> xy;
        double angle;
        double cx, cy;
        std::vector<double> distances;
        int start;
    };
    const double halfPi = std::numbers::pi / 2;
    const Case cases[] = {
        {"due east", {{100, 7}, {110, 7}, {130, 7}}, 0, 340.0 / 3, 7, {-40.0 / 3, -10.0 / 3, 50.0 / 3}, 0},
        // The same line surveyed westward: the same axis and the same
        // distance for each point, so the start is now the last point.
        {"due east surveyed westward", {{130, 7}, {110, 7}, {100, 7}}, 0, 340.0 / 3, 7,
         {50.0 / 3, -10.0 / 3, -40.0 / 3}, 2},
        {"due north", {{5, 0}, {5, 10}, {5, 40}}, halfPi, 5, 50.0 / 3, {-50.0 / 3, -20.0 / 3, 70.0 / 3}, 0},
        {"due north surveyed southward", {{5, 40}, {5, 10}, {5, 0}}, halfPi, 5, 50.0 / 3,
         {70.0 / 3, -20.0 / 3, -50.0 / 3}, 2},
        // North-east at 45 degrees: distances are along the diagonal.
        {"north-east", {{0, 0}, {3, 3}, {6, 6}}, std::numbers::pi / 4, 3, 3, {-std::sqrt(18.0), 0, std::sqrt(18.0)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StationPoint> s = Stations(c.xy);
        StationPoint centre{9, 9, 9};
        double angle = 9;
        int start = 9;
        ProjectPointsOnLineAxis(s, centre, angle, start);
        EXPECT_NEAR(angle, c.angle, 1e-12);
        EXPECT_GT(std::cos(angle), -1e-12); // the axis never points west
        EXPECT_NEAR(centre.x, c.cx, 1e-12);
        EXPECT_NEAR(centre.y, c.cy, 1e-12);
        EXPECT_EQ(centre.distance, 0);
        EXPECT_EQ(start, c.start);
        ASSERT_EQ(s.size(), c.distances.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i].distance, c.distances[i], 1e-12) << "station " << i;
            EXPECT_EQ(s[i].x, c.xy[i].first); // x and y stay
            EXPECT_EQ(s[i].y, c.xy[i].second);
        }
    }
}

TEST(SectionLineProjection, FewerThanTwoPointsAndTiedSmallestDistances)
{
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(count);
        std::vector<StationPoint> s(count, StationPoint{10, 20, 7});
        StationPoint centre{1, 2, 3};
        double angle = 1;
        int start = 5;
        ProjectPointsOnLineAxis(s, centre, angle, start);
        EXPECT_EQ(centre.x, 0);
        EXPECT_EQ(centre.y, 0);
        EXPECT_EQ(centre.distance, 0);
        EXPECT_EQ(angle, 0);
        EXPECT_EQ(start, 0);
        if (count) {
            EXPECT_EQ(s[0].distance, 7); // left as it was
        }
        double x = 0, y = 1;
        InterpolateXYAtStation(s, 5, x, y);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 0);
    }

    // An east-running line whose first and last points project onto the
    // same, smallest distance: the earlier one is the start.
    std::vector<StationPoint> s = Stations({{0, 1}, {10, 0}, {20, 0}, {0, -1}});
    StationPoint centre;
    double angle = 1;
    int start = -1;
    ProjectPointsOnLineAxis(s, centre, angle, start);
    EXPECT_NEAR(angle, 0, 1e-12);
    EXPECT_DOUBLE_EQ(s[0].distance, s[3].distance);
    EXPECT_EQ(start, 0);

    // The geometry form keeps its offset and takes the rest.
    SectionLineGeometry g;
    g.DistanceOffset = 4;
    g.Stations = Stations({{0, 5}, {10, 5}});
    EXPECT_EQ(ProjectLineGeometry(g), 0);
    EXPECT_DOUBLE_EQ(g.CentreX, 5);
    EXPECT_DOUBLE_EQ(g.CentreY, 5);
    EXPECT_NEAR(g.AxisAngle, 0, 1e-12);
    EXPECT_EQ(g.DistanceOffset, 4);
    EXPECT_NEAR(g.Stations[1].distance, 5, 1e-12);
}

TEST(SectionLineInterpolation, InsideAtStationsAndBeyondBothEnds)
{
    // The same three stations listed with growing and with shrinking
    // distances give the same answers: beyond an end, the end segment that
    // lies there extrapolates.
    const std::vector<StationPoint> growing{{0, 0, -10}, {10, 5, 0}, {30, 5, 20}};
    const std::vector<StationPoint> shrinking{{30, 5, 20}, {10, 5, 0}, {0, 0, -10}};
    struct Case {
        double d, x, y;
    };
    const Case cases[] = {
        {-10, 0, 0},  {0, 10, 5},   {20, 30, 5},  {-5, 5, 2.5},
        {10, 20, 5},  {-20, -10, -5}, {30, 40, 5}, {-10.5, -0.5, -0.25},
    };
    for (const auto* list : {&growing, &shrinking}) {
        SCOPED_TRACE(list == &growing ? "growing" : "shrinking");
        for (const Case& c : cases) {
            double x = 0, y = 0;
            InterpolateXYAtStation(*list, c.d, x, y);
            EXPECT_DOUBLE_EQ(x, c.x) << "d " << c.d;
            EXPECT_DOUBLE_EQ(y, c.y) << "d " << c.d;
        }
    }
}

TEST(SectionLineInterpolation, FoldsTakeTheEarliestSegmentAndZeroLengthSegmentsTheEarlierPoint)
{
    // A line that folds back on its axis: d 7 is bracketed by segments 0, 1
    // and 2; the first one wins.
    const std::vector<StationPoint> folded{{0, 0, 0}, {10, 0, 10}, {10, 10, 5}, {20, 10, 20}};
    double x = 0, y = 0;
    InterpolateXYAtStation(folded, 7, x, y);
    EXPECT_DOUBLE_EQ(x, 7);
    EXPECT_DOUBLE_EQ(y, 0);

    // Two stations projecting onto one place: the segment has no length to
    // interpolate along, inside or when extrapolating.
    struct Case {
        const char* what;
        std::vector<StationPoint> stations;
        double d, x, y;
    };
    const Case cases[] = {
        {"zero-length segment bracketing d", {{1, 2, 0}, {5, 5, 0}, {10, 0, 10}}, 0, 1, 2},
        {"two stations on one place, d beyond", {{1, 2, 3}, {4, 6, 3}}, 8, 1, 2},
        {"two stations on one place, d before", {{1, 2, 3}, {4, 6, 3}}, -8, 1, 2},
        {"zero-length last segment, d beyond", {{0, 0, 0}, {10, 0, 10}, {12, 3, 10}}, 15, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x = y = -1;
        InterpolateXYAtStation(c.stations, c.d, x, y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}
