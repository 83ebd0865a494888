// The 2-D helpers, the projection and the ear clipping on the small cases
// whose answers are known exactly.
#include "scene3d/vector/VectorBodyAlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using zr::scene3d::CVectorBodyAlg;
using zr::scene3d::D3Point;
using zr::scene3d::VectorPoint2D;

namespace {

// Corners of a regular outline on the unit circle, counter-clockwise from (1, 0). It is convex, so
// every corner is an ear to begin with.
std::vector<VectorPoint2D> VbgRegular(int n)
{
    std::vector<VectorPoint2D> poly;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / n;
        poly.push_back({std::cos(a), std::sin(a)});
    }
    return poly;
}

// The triples hold indices into the polygon, three per triangle, in the order previous, corner,
// next.
struct VbgTriangulateCase {
    const char* name;
    std::vector<VectorPoint2D> polygon;
    std::vector<std::int32_t> triples;
};

} // namespace

// Compares the full index list, so it fixes where clipping starts and how it goes on, not just
// that the triangles cover the outline.
TEST(VectorBodyAlgGeometry, TriangulateKnownOutlines)
{
    // After an ear is cut, the search passes over the next corner. On the hexagon (5, 0, 1) leaves
    // 1 2 3 4 5, then (1, 2, 3) leaves 1 3 4 5, then (3, 4, 5) leaves the last triangle (5, 1, 3).
    // A clockwise outline is walked backwards, so its triangle (0, 2, 1) is counter-clockwise too.
    const std::vector<VbgTriangulateCase> cases = {
        {"counter-clockwise triangle", {{0, 0}, {1, 0}, {0, 1}}, {2, 0, 1}},
        {"clockwise triangle", {{0, 0}, {0, 1}, {1, 0}}, {0, 2, 1}},
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 0, 1, 1, 2, 3}},
        {"regular pentagon", VbgRegular(5), {4, 0, 1, 1, 2, 3, 3, 4, 1}},
        {"regular hexagon", VbgRegular(6), {5, 0, 1, 1, 2, 3, 3, 4, 5, 5, 1, 3}},
    };
    const CVectorBodyAlg alg;
    for (const VbgTriangulateCase& c : cases) {
        std::vector<std::int32_t> triples;
        EXPECT_TRUE(alg.Triangulate(c.polygon, triples)) << c.name;
        EXPECT_EQ(triples, c.triples) << c.name;
    }
}

// Giving up means returning false with no triples, so a caller does not get part of a result.
TEST(VectorBodyAlgGeometry, TriangulateGivesUpOnCollinearAndTooFewPoints)
{
    const CVectorBodyAlg alg;
    std::vector<std::int32_t> triples;
    const std::vector<VectorPoint2D> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(alg.PolygonArea(line), 0.0);
    EXPECT_FALSE(alg.Triangulate(line, triples));
    EXPECT_TRUE(triples.empty());
    EXPECT_FALSE(alg.Triangulate({{0, 0}, {1, 0}}, triples));
    EXPECT_TRUE(triples.empty());
    // The same on a line long enough for the grid-backed ear test.
    std::vector<VectorPoint2D> longLine;
    // Steps of 0.5 and 0.25 are exact in binary, so the points lie exactly on one line and no
    // rounding can make a thin ear.
    for (int i = 0; i < 200; ++i)
        longLine.push_back({i * 0.5, i * 0.25});
    EXPECT_FALSE(alg.Triangulate(longLine, triples));
    EXPECT_TRUE(triples.empty());
}

TEST(VectorBodyAlgGeometry, TriangulateLongConvexOutlineClipsEveryCorner)
{
    // 500 points take the grid-backed ear test: n - 2 counter-clockwise
    // triangles, the first (n - 1, 0, 1) as on a short outline.
    const CVectorBodyAlg alg;
    const std::vector<VectorPoint2D> poly = VbgRegular(500);
    std::vector<std::int32_t> triples;
    ASSERT_TRUE(alg.Triangulate(poly, triples));
    // Each cut removes one corner and the last three form a triangle, so n corners give n - 2
    // triangles: 498 for 500.
    ASSERT_EQ(triples.size(), 3u * 498u);
    EXPECT_EQ(triples[0], 499);
    EXPECT_EQ(triples[1], 0);
    EXPECT_EQ(triples[2], 1);
    // Positive areas that add up to the area of the outline show that the triangles cover it
    // without overlapping; the count alone would not.
    double area = 0;
    for (std::size_t t = 0; t < triples.size(); t += 3) {
        const std::vector<VectorPoint2D> tri = {poly[triples[t]], poly[triples[t + 1]], poly[triples[t + 2]]};
        EXPECT_GT(alg.PolygonArea(tri), 0.0);
        area += alg.PolygonArea(tri);
    }
    EXPECT_NEAR(area, alg.PolygonArea(poly), 1e-9);
}

// Tests the ear check by itself. Besides the three corner indices it takes the index list and the
// number of its entries still in use.
TEST(VectorBodyAlgGeometry, EarTestCountsARepeatedCornerAsInside)
{
    const CVectorBodyAlg alg;
    // Point 3 sits on corner A of the candidate ear (0, 1, 2).
    const std::vector<VectorPoint2D> poly = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    const std::vector<std::int32_t> indices = {0, 1, 2, 3};
    // With 4 entries in use point 3 is examined and blocks the ear; with 3 it lies past the end of
    // the list and is ignored.
    EXPECT_FALSE(alg.IsEar(poly, 0, 1, 2, 4, indices));
    EXPECT_TRUE(alg.IsEar(poly, 0, 1, 2, 3, indices));
    // A corner turning clockwise or thinner than the tolerance is no ear.
    EXPECT_FALSE(alg.IsEar({{0, 0}, {0, 1}, {1, 0}}, 0, 1, 2, 3, {0, 1, 2}));
    // Twice the area of this corner is 1e-11, so it turns the right way but is too thin to be cut.
    EXPECT_FALSE(alg.IsEar({{0, 0}, {1, 0}, {2, 1e-11}}, 0, 1, 2, 3, {0, 1, 2}));
    // On an edge and at a corner count as inside.
    EXPECT_TRUE(alg.IsPointInTriangle({0, 0}, {1, 0}, {0, 1}, {0.5, 0}));
    EXPECT_TRUE(alg.IsPointInTriangle({0, 0}, {1, 0}, {0, 1}, {0, 1}));
    // The long side is x + y = 1, and 0.6 + 0.6 is 1.2, so the point lies beyond it.
    EXPECT_FALSE(alg.IsPointInTriangle({0, 0}, {1, 0}, {0, 1}, {0.6, 0.6}));
}

// Drops the axis along which the plane's normal is largest, which keeps the outline from
// collapsing to a line. The other two coordinates are copied unchanged, so the results are
// compared exactly.
TEST(VectorBodyAlgGeometry, ProjectionOnTheDominantPlane)
{
    const CVectorBodyAlg alg;
    struct Case {
        const char* name;
        std::vector<D3Point> points;
        std::vector<VectorPoint2D> expected;
    };
    // In the collinear case the fourth point is off the line but does not help: the normal comes
    // from sampled points only, and those lie on one line.
    const std::vector<Case> cases = {
        {"plane y = 0 keeps (x, z)",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"plane x + y = 1: x wins the tie, (y, z)",
         {{0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 1, 1}},
         {{1, 0}, {0, 0}, {0, 1}, {1, 1}}},
        {"plane z = 5 keeps (x, y)", {{0, 0, 5}, {2, 0, 5}, {2, 3, 5}}, {{0, 0}, {2, 0}, {2, 3}}},
        {"collinear samples give nothing", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 0, 0}}, {}},
        {"coincident samples give nothing", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {}},
        {"too few points give nothing", {{0, 0, 0}, {1, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        // The entry already in the list must stay: projected points are appended after it, and the
        // return value counts only the new ones. That is why the checks below use i + 1.
        std::vector<VectorPoint2D> out = {{-7, -7}};
        EXPECT_EQ(alg.ProjectToDominantPlane(c.points, out), static_cast<std::int32_t>(c.expected.size())) << c.name;
        ASSERT_EQ(out.size(), c.expected.size() + 1) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(out[i + 1].x, c.expected[i].x) << c.name << " " << i;
            EXPECT_EQ(out[i + 1].y, c.expected[i].y) << c.name << " " << i;
        }
    }
}

// Azimuths are degrees clockwise from the positive y axis, from 0 up to but not including 360, so
// (1, 0) is 90 and (-1, 1) is 315.
TEST(VectorBodyAlgGeometry, AzimuthOfTheEightDirections)
{
    const CVectorBodyAlg alg;
    struct Case {
        VectorPoint2D to;
        double azimuth;
    };
    const std::vector<Case> cases = {{{0, 1}, 0},    {{1, 1}, 45},    {{1, 0}, 90},   {{1, -1}, 135},
                                     {{0, -1}, 180}, {{-1, -1}, 225}, {{-1, 0}, 270}, {{-1, 1}, 315}};
    for (const Case& c : cases)
        EXPECT_NEAR(alg.GetAzimuth({0, 0}, c.to), c.azimuth, 1e-9) << c.to.x << "," << c.to.y;
    // From an offset origin as well; the bias makes the same point east.
    EXPECT_NEAR(alg.GetAzimuth({10, 20}, {11, 21}), 45, 1e-9);
    EXPECT_EQ(alg.GetAzimuth({3, 3}, {3, 3}), 90.0);
}

// Despite its name the method intersects the infinite lines through the two pairs of points, so a
// hit may lie outside both segments.
TEST(VectorBodyAlgGeometry, LineIntersections)
{
    const CVectorBodyAlg alg;
    struct Case {
        const char* name;
        // Two points of the first line, then two of the second, as x, y pairs.
        double c[8];
        bool found;
        double x, y;
    };
    // In "lines beyond the segments" y = x meets y = 3 - x at (1.5, 1.5), past the end of the
    // first segment at (1, 1). A first line shrunk to a point is treated as vertical: (1, 5)
    // against y = x gives (1, 1), so a hit does not mean the point itself is on the other line.
    const std::vector<Case> cases = {
        {"crossing a vertical line", {0, 0, 10, 0, 5, -1, 5, 1}, true, 5, 0},
        {"parallel lines", {0, 0, 1, 0, 0, 1, 1, 1}, false, 0, 0},
        {"lines beyond the segments", {0, 0, 1, 1, 3, 0, 4, -1}, true, 1.5, 1.5},
        {"first line vertical", {2, -1, 2, 1, 0, 0, 4, 4}, true, 2, 2},
        {"two vertical lines", {2, -1, 2, 1, 3, 0, 3, 5}, false, 0, 0},
        {"second line vertical", {0, 0, 1, 1, 3, 0, 3, 5}, true, 3, 3},
        {"second line vertical within 1e-11, x unequal", {0, 0, 1, 1, 3, 0, 3 + 1e-12, 1}, false, 0, 0},
        {"first is a point on the second line", {1, 1, 1, 1, 0, 0, 2, 2}, true, 1, 1},
        {"first is a point off the second line", {1, 5, 1, 5, 0, 0, 2, 2}, true, 1, 1},
        {"second is a point on the first line", {0, 0, 2, 2, 1, 1, 1, 1}, true, 1, 1},
        {"two equal points", {4, 4, 4, 4, 4, 4, 4, 4}, true, 4, 4},
    };
    for (const Case& c : cases) {
        double x = -99, y = -99;
        const bool found = alg.IntersectSegments(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7], x, y);
        EXPECT_EQ(found, c.found) << c.name;
        // The coordinates mean something only after a hit, so they are not checked for the other
        // cases.
        if (found && c.found) {
            EXPECT_NEAR(x, c.x, 1e-12) << c.name;
            EXPECT_NEAR(y, c.y, 1e-12) << c.name;
        }
    }
}

// The area is signed: the 2 by 1 rectangle gives 2 counter-clockwise and -2 clockwise, and no
// points give 0.
TEST(VectorBodyAlgGeometry, AreaBoxCentroidAndCornerNormal)
{
    const CVectorBodyAlg alg;
    EXPECT_EQ(alg.PolygonArea({}), 0.0);
    EXPECT_EQ(alg.PolygonArea({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), 2.0);
    EXPECT_EQ(alg.PolygonArea({{0, 1}, {2, 1}, {2, 0}, {0, 0}}), -2.0);

    std::vector<VectorPoint2D> pts = {{10, 5}, {14, 5}, {12, 5}};
    // Works in place and on each axis by itself: x runs from 10 to 14, so 12 becomes (12 - 10) / 4
    // = 0.5. All y are equal, which would otherwise divide by zero.
    alg.NormalizeToUnitBox(pts);
    EXPECT_EQ(pts[0].x, 0.0);
    EXPECT_EQ(pts[1].x, 1.0);
    EXPECT_EQ(pts[2].x, 0.5);
    for (const VectorPoint2D& p : pts)
        EXPECT_EQ(p.y, 0.0); // a flat axis maps to 0
    const VectorPoint2D c = alg.Centroid({{0, 0}, {3, 0}, {0, 6}});
    EXPECT_EQ(c.x, 1.0);
    EXPECT_EQ(c.y, 2.0);
    // No points give the origin and not a division by a count of zero.
    const VectorPoint2D none = alg.Centroid({});
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);

    // Counter-clockwise in the x-y plane, called as (next, corner, previous).
    const D3Point n = alg.CornerNormal({0, 2, 0}, {0, 0, 0}, {3, 0, 0});
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
    EXPECT_EQ(n.z, -1.0);
    const D3Point up = alg.CornerNormal({3, 0, 0}, {0, 0, 0}, {0, 2, 0});
    EXPECT_EQ(up.z, 1.0);
    // Too short to normalise: returned as it is.
    const D3Point tiny = alg.CornerNormal({1e-3, 0, 0}, {0, 0, 0}, {0, 1e-3, 0});
    EXPECT_EQ(tiny.z, 1e-6);
}
