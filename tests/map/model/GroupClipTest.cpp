#include "map/model/GroupClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zr::model {
namespace {

using Pts = std::vector<D2DPoint>;

D2Polyline LineOf(const Pts& pts)
{
    D2Polyline line;
    for (const D2DPoint& p : pts)
        line.AddPoint(p.x, p.y);
    return line;
}

Pts PointsOf(const D2Polyline& line)
{
    Pts pts;
    for (int i = 0; i < line.GetCount(); ++i)
        pts.push_back(*line.GetPoint(i));
    return pts;
}

// A ring as a comparable list: counter-clockwise (y up), starting at the
// smallest (x, y), so that two rings with the same vertices compare equal
// whatever vertex and direction the clipper chose to start with.
Pts Canonical(Pts pts)
{
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const D2DPoint& a = pts[i];
        const D2DPoint& b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0)
        std::reverse(pts.begin(), pts.end());
    const auto first = std::min_element(pts.begin(), pts.end(), [](const D2DPoint& a, const D2DPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::rotate(pts.begin(), first, pts.end());
    return pts;
}

void ExpectSamePoints(const Pts& actual, const Pts& expected, double tol, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tol) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tol) << what << " point " << i;
    }
}

void ExpectSameRings(const std::vector<D2Polyline>& actual, std::vector<Pts> expected, double tol,
                     const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    std::vector<Pts> got;
    for (const D2Polyline& ring : actual)
        got.push_back(Canonical(PointsOf(ring)));
    for (Pts& e : expected)
        e = Canonical(e);
    auto byFirst = [](const Pts& a, const Pts& b) { return a[0].x < b[0].x || (a[0].x == b[0].x && a[0].y < b[0].y); };
    std::sort(got.begin(), got.end(), byFirst);
    std::sort(expected.begin(), expected.end(), byFirst);
    for (size_t i = 0; i < got.size(); ++i)
        ExpectSamePoints(got[i], expected[i], tol, what + " contour " + std::to_string(i));
}

const D2DBox kBox(0, 10, 0, 10);

TEST(GroupClipRing, RingRunsRoundTheRectangleAndCloses)
{
    const Pts pts = PointsOf(MakeClipRing(D2DBox(1, 3, 2, 5)));
    ExpectSamePoints(pts, {{1, 2}, {1, 5}, {3, 5}, {3, 2}, {1, 2}}, 0, "ring");
}

struct CodeCase {
    const char* name;
    Pts line;
    std::vector<int> codes;
    Pts points;
};

TEST(GroupClipPolyline, CodesEveryVertexAndCrossingInOrder)
{
    const std::vector<CodeCase> cases = {
        {"straight through", {{-5, 5}, {15, 5}}, {0, 2, 3, 0}, {{-5, 5}, {0, 5}, {10, 5}, {15, 5}}},
        {"inside", {{2, 2}, {8, 8}}, {1, 1}, {{2, 2}, {8, 8}}},
        {"outside", {{-5, -5}, {-1, 20}}, {0, 0}, {{-5, -5}, {-1, 20}}},
        {"in by the left, out by the top", {{-2, 5}, {4, 14}}, {0, 2, 3, 0}, {{-2, 5}, {0, 8}, {4.0 / 3, 10}, {4, 14}}},
        // Two edges meet the segment at the same corner.
        {"touches a corner from outside", {{-5, 5}, {5, -5}}, {0, 2, 3, 0}, {{-5, 5}, {0, 0}, {0, 0}, {5, -5}}},
        {"enters at a corner", {{-5, -5}, {5, 5}}, {0, 2, 1}, {{-5, -5}, {0, 0}, {5, 5}}},
        {"leaves at a corner", {{5, 5}, {15, 15}}, {1, 3, 0}, {{5, 5}, {10, 10}, {15, 15}}},
        // Vertices on any side count as inside and are not crossings again.
        {"onto the right side and back", {{5, 5}, {10, 5}, {5, 6}}, {1, 1, 1}, {{5, 5}, {10, 5}, {5, 6}}},
        {"onto the left side and out", {{5, 5}, {0, 5}, {-5, 5}}, {1, 1, 0}, {{5, 5}, {0, 5}, {-5, 5}}},
        {"from the top side inward", {{15, 10}, {5, 10}, {5, 5}}, {0, 2, 1, 1}, {{15, 10}, {10, 10}, {5, 10}, {5, 5}}},
        {"along the bottom side", {{-5, 0}, {15, 0}}, {0, 2, 3, 0}, {{-5, 0}, {0, 0}, {10, 0}, {15, 0}}},
    };
    const D2Polyline ring = MakeClipRing(kBox);
    for (const CodeCase& c : cases) {
        std::vector<D2DPointZM> points;
        std::vector<int> codes;
        ASSERT_TRUE(ClipPolylineToRing(ring, LineOf(c.line), points, codes)) << c.name;
        EXPECT_EQ(codes, c.codes) << c.name;
        ExpectSamePoints(Pts(points.begin(), points.end()), c.points, 1e-12, c.name);
    }
}

TEST(GroupClipPolyline, ShortLineAppendsNothing)
{
    std::vector<D2DPointZM> points(1);
    std::vector<int> codes(1, 7);
    EXPECT_FALSE(ClipPolylineToRing(MakeClipRing(kBox), LineOf({{5, 5}}), points, codes));
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(codes.size(), 1u);
}

struct PieceCase {
    const char* name;
    Pts line;
    std::vector<Pts> pieces;
};

TEST(GroupClipPolyline, PiecesAreTheRunsInside)
{
    const std::vector<PieceCase> cases = {
        {"in, out, in, out",
         {{-5, 2}, {5, 2}, {5, -5}, {8, -5}, {8, 5}, {15, 5}},
         {{{0, 2}, {5, 2}, {5, 0}}, {{8, 0}, {8, 5}, {10, 5}}}},
        {"inside whole", {{1, 1}, {2, 3}, {9, 9}}, {{{1, 1}, {2, 3}, {9, 9}}}},
        {"outside whole", {{-1, -1}, {-1, 20}, {20, 20}}, {}},
        {"starts inside, leaves, comes back and ends inside",
         {{5, 5}, {5, 15}, {7, 15}, {7, 5}},
         {{{5, 5}, {5, 10}}, {{7, 10}, {7, 5}}}},
        {"touches a corner only", {{-5, 5}, {5, -5}}, {}},
        {"enters at a corner", {{-5, -5}, {5, 5}}, {{{0, 0}, {5, 5}}}},
        {"runs onto the border and back", {{5, 5}, {10, 5}, {5, 6}}, {{{5, 5}, {10, 5}, {5, 6}}}},
    };
    for (const PieceCase& c : cases) {
        const std::vector<D2Polyline> pieces = ClipPolylineToBox(LineOf(c.line), kBox);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.name;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_FALSE(pieces[i].HasZ()) << c.name;
            ExpectSamePoints(PointsOf(pieces[i]), c.pieces[i], 1e-12, c.name);
        }
    }
}

TEST(GroupClipPolyline, CrossingsOfAHasZLineInterpolateZAndM)
{
    D2Polyline line;
    line.SetHasZ(true);
    line.AddPoint(std::make_unique<D2DPointZM>(-5, 2, 0, 100));
    line.AddPoint(std::make_unique<D2DPointZM>(5, 2, 10, 200));
    line.AddPoint(std::make_unique<D2DPointZM>(5, 20, 46, 20));
    const std::vector<D2Polyline> pieces = ClipPolylineToBox(line, kBox);
    ASSERT_EQ(pieces.size(), 1u);
    const D2Polyline& piece = pieces[0];
    ASSERT_TRUE(piece.HasZ());
    ASSERT_EQ(piece.GetCount(), 3);
    struct Want {
        double x, y, z, m;
    };
    const Want want[] = {{0, 2, 5, 150}, {5, 2, 10, 200}, {5, 10, 26, 120}};
    for (int i = 0; i < 3; ++i) {
        const D2DPointZM* p = piece.GetPointZM(i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_DOUBLE_EQ(p->x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(p->y, want[i].y) << i;
        EXPECT_NEAR(p->z, want[i].z, 1e-12) << i;
        EXPECT_NEAR(p->m, want[i].m, 1e-12) << i;
    }
}

// A crossing a little beyond a segment's end must not count: near the border
// in degrees a slack of a thousandth would cut lines that never leave.
TEST(GroupClipPolyline, NoCrossingBeyondTheSegmentInSmallUnits)
{
    const D2DBox degrees(100.0, 100.01, 30.0, 30.01);
    const D2Polyline line = LineOf({{100.002, 30.005}, {100.0095, 30.005}, {100.003, 30.006}});
    const std::vector<D2Polyline> pieces = ClipPolylineToBox(line, degrees);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].GetCount(), 3);
}

struct RingCase {
    const char* name;
    Pts ring;
    std::vector<Pts> contours;
};

TEST(GroupClipPolygon, RingIntersectionsAgainstHandResults)
{
    const std::vector<RingCase> cases = {
        {"convex over a corner", {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, {{{5, 5}, {10, 5}, {10, 10}, {5, 10}}}},
        {"triangle over the top side",
         {{2, 6}, {8, 6}, {5, 12}},
         {{{2, 6}, {8, 6}, {6, 10}, {4, 10}}}},
        // A U whose base lies below the rectangle: two separate pieces.
        {"concave, two pieces",
         {{2, 5}, {4, 5}, {4, -2}, {6, -2}, {6, 5}, {8, 5}, {8, -4}, {2, -4}},
         {{{2, 0}, {4, 0}, {4, 5}, {2, 5}}, {{6, 0}, {8, 0}, {8, 5}, {6, 5}}}},
        {"concave L inside the rectangle partly",
         {{-5, -5}, {5, -5}, {5, 5}, {15, 5}, {15, 15}, {-5, 15}},
         {{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {0, 10}}}},
        {"covers the rectangle", {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}},
        // Closing vertex dropped, the vertex on a straight side kept.
        {"inside whole", {{2, 2}, {5, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}, {{{2, 2}, {5, 2}, {8, 2}, {8, 8}, {2, 8}}}},
        {"outside whole", {{12, 12}, {20, 12}, {20, 20}}, {}},
        {"touches a side only", {{10, 2}, {20, 2}, {20, 8}, {10, 8}}, {}},
        {"without area", {{2, 2}, {4, 4}, {6, 6}}, {}},
    };
    for (const RingCase& c : cases)
        ExpectSameRings(IntersectRingWithBox(LineOf(c.ring), kBox), c.contours, 1e-12, c.name);
}

TEST(GroupClipPolygon, LargeMapCoordinatesKeepTheirPrecision)
{
    const double x0 = 512345.125, y0 = 4234567.375;
    const D2DBox box(x0, x0 + 1000.5, y0, y0 + 800.25);
    const Pts ring = {{x0 + 100.001, y0 - 50}, {x0 + 2000, y0 - 50}, {x0 + 2000, y0 + 300.003}, {x0 + 100.001, y0 + 300.003}};
    ExpectSameRings(IntersectRingWithBox(LineOf(ring), box),
                    {{{x0 + 100.001, y0}, {x0 + 1000.5, y0}, {x0 + 1000.5, y0 + 300.003}, {x0 + 100.001, y0 + 300.003}}},
                    1e-8, "map coordinates");
}

TEST(GroupClipPolygon, DamagedCoordinatesGiveNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(IntersectRingWithBox(LineOf({{1, 1}, {nan, 5}, {5, 5}}), kBox).empty());
    EXPECT_TRUE(IntersectRingWithBox(LineOf({{1, 1}, {inf, 5}, {5, 5}}), kBox).empty());
    EXPECT_TRUE(IntersectRingWithBox(LineOf({{1, 1}, {1e300, 5}, {5, 5}}), D2DBox(0, 1e300, 0, 10)).size() <= 1u);
    // Lines with such points are coded, not crashed on.
    std::vector<D2DPointZM> points;
    std::vector<int> codes;
    EXPECT_TRUE(ClipPolylineToRing(MakeClipRing(kBox), LineOf({{1, 1}, {nan, nan}, {5, 5}}), points, codes));
}

} // namespace
} // namespace zr::model
