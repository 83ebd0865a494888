/*
 * Checks the clipping of map geometry against an axis-parallel rectangle, from single lines up to
 * a whole group that is changed in place. Lines are tested at two levels: ClipPolylineToRing walks
 * a closed ring and reports vertices and crossings with codes, while ClipPolylineToBox returns the
 * runs that lie inside. Closed rings go through IntersectRingWithBox, whose contours may start at
 * any vertex and turn either way, so they are brought to one form before comparison.
 * ClipGroupToBox is then run on groups of points, annotations, curves and polygons, where several
 * of the same shapes come back with style, order and Z to check as well.
 */
#include "map/model/GroupClip.h"

#include "UndoTestSupport.h"

#include "map/model/CBaseGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zr::model {
namespace clip_test {

using Pts = std::vector<D2DPoint>;

// Only x and y go in. The tests that need Z and M call SetHasZ(true) and add D2DPointZM objects by
// hand instead.
D2Polyline LineOf(const Pts& pts)
{
    D2Polyline line;
    for (const D2DPoint& p : pts)
        line.AddPoint(p.x, p.y);
    return line;
}

Pts PointsOf(const D2Polyline& line)
{
    // The vertices are copied out of the line, so the list stays valid when the argument is a
    // temporary, as in PointsOf(MakeClipRing(...)).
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
    // Shoelace sum, twice the signed area; only its sign is used, so the halving is left out. The
    // corners (1,2), (1,5), (3,5), (3,2) give 3 - 10 - 9 + 4 = -12, which is clockwise, and the
    // list is reversed.
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const D2DPoint& a = pts[i];
        const D2DPoint& b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0)
        std::reverse(pts.begin(), pts.end());
    // Ties in x are broken by y, because a rectangle has two vertices at its smallest x. The start
    // is picked after the reversal, which would otherwise move it. A repeated closing vertex is
    // not dropped here, so a closed ring and an open one differ in size and fail the comparison.
    const auto first = std::min_element(pts.begin(), pts.end(), [](const D2DPoint& a, const D2DPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::rotate(pts.begin(), first, pts.end());
    return pts;
}

void ExpectSamePoints(const Pts& actual, const Pts& expected, double tol, const std::string& what)
{
    // The index loop below needs equal sizes. A failed ASSERT leaves only this helper, not the
    // test that called it, so callers go on to their next case.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tol) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tol) << what << " point " << i;
    }
}

// Compares two sets of rings regardless of the order, the starting vertex and the direction. The
// expected rings are taken by value since they are rewritten in place, which lets the cases list
// them in whatever way reads best.
void ExpectSameRings(const std::vector<D2Polyline>& actual, std::vector<Pts> expected, double tol,
                     const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    std::vector<Pts> got;
    for (const D2Polyline& ring : actual)
        got.push_back(Canonical(PointsOf(ring)));
    for (Pts& e : expected)
        e = Canonical(e);
    // Rings are paired by their first vertex, which Canonical has made the smallest one. That
    // needs rings with at least one vertex, and expected contours whose smallest vertices differ
    // by more than the tolerance, or rounding could pair them wrongly.
    auto byFirst = [](const Pts& a, const Pts& b) { return a[0].x < b[0].x || (a[0].x == b[0].x && a[0].y < b[0].y); };
    std::sort(got.begin(), got.end(), byFirst);
    std::sort(expected.begin(), expected.end(), byFirst);
    for (size_t i = 0; i < got.size(); ++i)
        ExpectSamePoints(got[i], expected[i], tol, what + " contour " + std::to_string(i));
}

// The arguments run xmin, xmax, ymin, ymax, not corner by corner. With sides at 0 and 10 most
// crossings fall on whole numbers and can be worked out by hand.
const D2DBox kBox(0, 10, 0, 10);

// The order is fixed too, since the points are compared without Canonical and with tolerance 0: up
// the left side first, then clockwise, with the first corner repeated as the fifth point.
TEST(GroupClipRing, RingRunsRoundTheRectangleAndCloses)
{
    const Pts pts = PointsOf(MakeClipRing(D2DBox(1, 3, 2, 5)));
    ExpectSamePoints(pts, {{1, 2}, {1, 5}, {3, 5}, {3, 2}, {1, 2}}, 0, "ring");
}

// The lists codes and points run in parallel: entry i of one describes entry i of the other. Both
// hold the original vertices as well as the inserted crossings, in the direction of travel.
struct CodeCase {
    const char* name;
    Pts line;
    std::vector<int> codes;
    Pts points;
};

TEST(GroupClipPolyline, CodesEveryVertexAndCrossingInOrder)
{
    // Code 0 is a vertex outside, 1 a vertex inside or on a side, 2 a crossing inward and 3 a
    // crossing outward. The line from (-2,5) to (4,14) rises 1.5 per unit of x, so it enters at
    // (0,8), reaches y = 10 at x = -2 + 5 / 1.5 = 4/3, and reads 0, 2, 3, 0.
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
        // Both outputs are new for each case, so nothing from the line before can end up in the
        // comparison.
        std::vector<D2DPointZM> points;
        std::vector<int> codes;
        ASSERT_TRUE(ClipPolylineToRing(ring, LineOf(c.line), points, codes)) << c.name;
        EXPECT_EQ(codes, c.codes) << c.name;
        // Building Pts from D2DPointZM entries keeps x and y only; Z and M have a test of their
        // own further down.
        ExpectSamePoints(Pts(points.begin(), points.end()), c.points, 1e-12, c.name);
    }
}

// A single vertex makes no segment. The outputs start with one entry each, so the sizes show that
// a refused line neither adds to them nor clears them.
TEST(GroupClipPolyline, ShortLineAppendsNothing)
{
    std::vector<D2DPointZM> points(1);
    std::vector<int> codes(1, 7);
    EXPECT_FALSE(ClipPolylineToRing(MakeClipRing(kBox), LineOf({{5, 5}}), points, codes));
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(codes.size(), 1u);
}

// The pieces are listed in the order in which the line runs through the rectangle, and they are
// compared by index without sorting.
struct PieceCase {
    const char* name;
    Pts line;
    std::vector<Pts> pieces;
};

TEST(GroupClipPolyline, PiecesAreTheRunsInside)
{
    // A run goes from an inward crossing or an inside first vertex to an outward crossing or the
    // last vertex. In the first case the line enters at (0,2), leaves at (5,0), comes back at
    // (8,0) and ends at (10,5), hence two pieces. The corner touch is coded 2, 3 at one and the
    // same point, and such a run without length yields no piece.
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

// Z and M must follow the position along the segment, in the same proportion as x and y, while the
// original vertex between the two crossings keeps its own values.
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
    // The first crossing lies halfway along its segment: z = 0 + 10 / 2 = 5 and m = 100 + 100 / 2
    // = 150. The second is at (10 - 2) / (20 - 2) = 4/9 of its segment: z = 10 + 36 * 4/9 = 26 and
    // m = 200 - 180 * 4/9 = 120.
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
    // The middle vertex stops 0.0005 short of the right side at 100.01. Extended, the first
    // segment would meet that side, but the segment itself does not, so one piece with the three
    // original vertices must come back.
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
    // Expected contours are open, without a repeated first vertex. For the triangle, the edge from
    // (8,6) to (5,12) reaches y = 10 after 4/6 of its way, at x = 8 - 3 * 4/6 = 6, and the other
    // edge mirrors it at x = 4. Contact along a side or a ring whose vertices lie on one line
    // encloses no area, so no contour is expected.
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
    // The fractions of the origin and the box size are exact in binary, those of the ring are not.
    // Clipping in a coarser number format or on a rounded grid would show up in the thousandths.
    const double x0 = 512345.125, y0 = 4234567.375;
    const D2DBox box(x0, x0 + 1000.5, y0, y0 + 800.25);
    const Pts ring = {{x0 + 100.001, y0 - 50}, {x0 + 2000, y0 - 50}, {x0 + 2000, y0 + 300.003}, {x0 + 100.001, y0 + 300.003}};
    // Near 4.2 million neighbouring doubles lie about 1e-9 apart, so the 1e-12 used for the small
    // shapes is out of reach here; 1e-8 leaves room for about ten such steps.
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
    // Here the box is huge as well, so 1e300 is a finite coordinate within its range. The result
    // is left open between no contour and one; what counts is that the call returns.
    EXPECT_TRUE(IntersectRingWithBox(LineOf({{1, 1}, {1e300, 5}, {5, 5}}), D2DBox(0, 1e300, 0, 10)).size() <= 1u);
    // Lines with such points are coded, not crashed on.
    std::vector<D2DPointZM> points;
    std::vector<int> codes;
    EXPECT_TRUE(ClipPolylineToRing(MakeClipRing(kBox), LineOf({{1, 1}, {nan, nan}, {5, 5}}), points, codes));
}

// ---- a whole group ----

using undo_test::ArchiveOf;
using undo_test::MakeAnnote;
using undo_test::MakePoint;

// The style values are repeated in the curve test, which looks for them on the pieces. The feature
// owns its part, so the line is copied into a new object.
std::unique_ptr<D2CurveFeature> StyledCurve(const Pts& pts)
{
    auto c = std::make_unique<D2CurveFeature>();
    c->color = 0x00AB12;
    c->lineType = -3;
    c->lineWidth = 0.7;
    c->value = 125.0;
    c->AddPart(std::make_unique<D2Polyline>(LineOf(pts)));
    return c;
}

// The given ring comes first and further ones follow as parts of the same feature, which is how
// the holed polygon below is made. The fill colour is a parameter because the tests use it to tell
// which source a clipped polygon came from.
std::unique_ptr<D2PolygonFeature> StyledPolygon(const std::vector<Pts>& rings, std::int32_t fill)
{
    auto g = std::make_unique<D2PolygonFeature>();
    g->fillColor = fill;
    g->fillStyle = 4;
    g->lineColor = 0x332211;
    g->value = 3.5;
    for (const Pts& r : rings)
        g->AddPart(std::make_unique<D2Polyline>(LineOf(r)));
    return g;
}

// When nothing of the group touches the rectangle, clipping leaves it alone instead of emptying
// it. Even the point at (20,20) stays, although an outside point goes when other members of the
// group are inside.
TEST(GroupClipGroup, GroupOutsideTheRectangleStaysAsItIs)
{
    CBaseGroup g;
    g.AddPoint(MakePoint(20, 20));
    g.AddCurve(StyledCurve({{20, 20}, {30, 30}}));
    g.AddPolygon(StyledPolygon({{{20, 20}, {30, 20}, {30, 30}}}, 0xFF));
    const QByteArray before = ArchiveOf(g);
    // The archive shows equal content; the address shows in addition that the curve was not
    // replaced by an equal copy.
    const FEATURE* curve = g.GetCurve(0);
    ClipGroupToBox(kBox, g);
    EXPECT_EQ(ArchiveOf(g), before);
    EXPECT_EQ(g.GetCurve(0), curve);
}

TEST(GroupClipGroup, PointsAndAnnotationsOutsideGoThoseOnTheBorderStay)
{
    CBaseGroup g;
    struct Case {
        double x, y;
        bool stays;
    };
    // The first four positions are inside, on a side and on two corners; the others lie beyond one
    // side each, the nearest by 0.001. Exact comparison with the border is expected, without
    // slack.
    const Case cases[] = {{5, 5, true},      {0, 5, true},  {10, 10, true}, {10, 0, true},
                          {-0.001, 5, false}, {5, 11, false}, {10.5, 5, false}, {5, -3, false}};
    for (const Case& c : cases) {
        auto p = MakePoint(c.x, c.y, 4, 6.0f);
        p->halfSize = 0.125f; // not what adding would set: clipping must keep it
        g.AddPoint(std::move(p));
        g.AddAnnote(MakeAnnote(c.x, c.y, QStringLiteral("%1,%2").arg(c.x).arg(c.y)));
    }
    ClipGroupToBox(kBox, g);
    std::vector<D2DPoint> points, anchors;
    for (int i = 0; i < g.GetPointCount(); ++i) {
        points.emplace_back(g.GetPoint(i)->x, g.GetPoint(i)->y);
        EXPECT_FLOAT_EQ(g.GetPoint(i)->halfSize, 0.125f);
        EXPECT_FLOAT_EQ(g.GetPoint(i)->size, 6.0f);
    }
    for (int i = 0; i < g.GetAnnoteCount(); ++i)
        anchors.emplace_back(g.GetAnnote(i)->x, g.GetAnnote(i)->y);
    // Built in the order of the table and compared by index, so the survivors must also keep their
    // order in the group.
    Pts staying;
    for (const Case& c : cases)
        if (c.stays)
            staying.emplace_back(c.x, c.y);
    ExpectSamePoints(points, staying, 0, "points");
    ExpectSamePoints(anchors, staying, 0, "annotations");
}

// A curve of several runs or parts is split, so the result has one part per curve. The first
// source gives two runs, the second one run for each of its two parts, the third none: 2 + 2 + 0 =
// 4 curves, in source order.
TEST(GroupClipGroup, CurvesBecomeOneCurvePerRunWithTheirStyle)
{
    CBaseGroup g;
    g.AddCurve(StyledCurve({{-5, 2}, {5, 2}, {5, -5}, {8, -5}, {8, 5}, {15, 5}}));
    auto twoParts = StyledCurve({{1, 1}, {2, 2}});
    twoParts->color = 0x0000EE;
    twoParts->AddPart(std::make_unique<D2Polyline>(LineOf({{-3, 9}, {3, 9}})));
    g.AddCurve(std::move(twoParts));
    g.AddCurve(StyledCurve({{20, 20}, {30, 30}})); // outside: leaves nothing
    ClipGroupToBox(kBox, g);

    const std::vector<Pts> expected = {{{0, 2}, {5, 2}, {5, 0}}, {{8, 0}, {8, 5}, {10, 5}}, {{1, 1}, {2, 2}}, {{0, 9}, {3, 9}}};
    const std::int32_t colors[] = {0x00AB12, 0x00AB12, 0x0000EE, 0x0000EE};
    ASSERT_EQ(g.GetCurveCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const D2CurveFeature* c = g.GetCurve(i);
        ASSERT_EQ(c->GetPartCount(), 1) << i;
        ExpectSamePoints(PointsOf(*c->GetPart(0)), expected[static_cast<size_t>(i)], 1e-12, "curve " + std::to_string(i));
        EXPECT_EQ(c->color, colors[i]);
        EXPECT_EQ(c->lineType, -3);
        EXPECT_DOUBLE_EQ(c->lineWidth, 0.7);
        EXPECT_DOUBLE_EQ(c->value, 125.0);
        // The first source reached from x = -5 to 15. A piece that carried over its source's box
        // instead of one measured on its own points would fail the two limits below.
        const D2DBox* box = const_cast<D2CurveFeature*>(c)->GetBoundRect();
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->xmin, 0.0);
        EXPECT_LE(box->xmax, 10.0);
    }
}

// Each ring is clipped by itself and each resulting contour becomes a polygon with one part, so
// the five sources give 1 + 1 + 2 + 2 + 1 = 7. Unlike an outside curve, an outside polygon is kept
// unchanged.
TEST(GroupClipGroup, PolygonsAreIntersectedRingByRing)
{
    CBaseGroup g;
    g.AddPolygon(StyledPolygon({{{20, 20}, {30, 20}, {30, 30}}}, 0x01));                       // outside: stays
    g.AddPolygon(StyledPolygon({{{5, 5}, {15, 5}, {15, 15}, {5, 15}}}, 0x02));                 // convex
    g.AddPolygon(StyledPolygon({{{2, 5}, {4, 5}, {4, -2}, {6, -2}, {6, 5}, {8, 5}, {8, -4}, {2, -4}}}, 0x03)); // concave
    g.AddPolygon(StyledPolygon({{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}}, 0x04)); // holed
    g.AddPolygon(StyledPolygon({{{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}}, 0x05));             // inside, closed
    ClipGroupToBox(kBox, g);

    struct Want {
        std::int32_t fill;
        Pts ring;
    };
    const Want want[] = {
        {0x01, {{20, 20}, {30, 20}, {30, 30}}},
        {0x02, {{5, 5}, {10, 5}, {10, 10}, {5, 10}}},
        {0x03, {{2, 0}, {4, 0}, {4, 5}, {2, 5}}},
        {0x03, {{6, 0}, {8, 0}, {8, 5}, {6, 5}}},
        // The hole's intersection is a filled polygon of its own.
        {0x04, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {0x04, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}},
        {0x05, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
    };
    // The polygon outside keeps its place before the new ones.
    ASSERT_EQ(g.GetPolygonCount(), 7);
    // The concave polygon's two pieces may come in either order.
    std::vector<Pts> concave;
    for (int i = 0; i < 7; ++i) {
        const D2PolygonFeature* p = g.GetPolygon(i);
        const Want& w = want[i];
        EXPECT_EQ(p->fillColor, w.fill) << i;
        EXPECT_EQ(p->fillStyle, 4) << i;
        EXPECT_EQ(p->lineColor, 0x332211) << i;
        ASSERT_EQ(p->GetPartCount(), 1) << i;
        const Pts ring = Canonical(PointsOf(*p->GetPart(0)));
        // Style and part count were already checked by position, which works in either order
        // because both pieces have the same fill. Only their shapes are put aside to be compared
        // after sorting.
        if (w.fill == 0x03) {
            concave.push_back(ring);
            continue;
        }
        ExpectSamePoints(ring, Canonical(w.ring), 1e-12, "polygon " + std::to_string(i));
    }
    ASSERT_EQ(concave.size(), 2u);
    // The smallest x is 2 for the left piece and 6 for the right one, so sorting by it settles
    // which is which.
    std::sort(concave.begin(), concave.end(), [](const Pts& a, const Pts& b) { return a[0].x < b[0].x; });
    ExpectSamePoints(concave[0], Canonical(want[2].ring), 1e-12, "concave left");
    ExpectSamePoints(concave[1], Canonical(want[3].ring), 1e-12, "concave right");
}

// Curves and polygons differ here: crossings on a curve get an interpolated Z, while the contours
// of a polygon come back without Z, and the hasZ flag has to follow what the points really hold.
TEST(GroupClipGroup, PiecesClaimZOnlyWhereTheyHoldIt)
{
    CBaseGroup g;
    auto curve = std::make_unique<D2CurveFeature>();
    curve->hasZ = true;
    auto part = std::make_unique<D2Polyline>();
    part->SetHasZ(true);
    part->AddPoint(std::make_unique<D2DPointZM>(-10, 5, 100, 1));
    part->AddPoint(std::make_unique<D2DPointZM>(10, 5, 200, 2));
    curve->AddPart(std::move(part));
    g.AddCurve(std::move(curve));
    auto polygon = std::make_unique<D2PolygonFeature>();
    polygon->hasZ = true;
    auto ring = std::make_unique<D2Polyline>();
    ring->SetHasZ(true);
    for (const D2DPoint& p : Pts{{5, 5}, {15, 5}, {15, 15}})
        ring->AddPoint(std::make_unique<D2DPointZM>(p.x, p.y, 7, 7));
    polygon->AddPart(std::move(ring));
    g.AddPolygon(std::move(polygon));
    ClipGroupToBox(kBox, g);

    ASSERT_EQ(g.GetCurveCount(), 1);
    const D2CurveFeature* c = g.GetCurve(0);
    EXPECT_TRUE(c->hasZ);
    ASSERT_NE(c->GetPart(0)->GetPointZM(0), nullptr);
    // The line runs from x = -10 to 10 and enters at x = 0, halfway, so Z is 100 + 100 / 2 = 150.
    // The end at x = 10 lies on the border and keeps its 200.
    EXPECT_DOUBLE_EQ(c->GetPart(0)->GetPointZM(0)->z, 150);
    EXPECT_DOUBLE_EQ(c->GetPart(0)->GetPointZM(1)->z, 200);
    ASSERT_EQ(g.GetPolygonCount(), 1);
    // The source ring claimed Z and had 7 at each vertex. Both the feature and its part must give
    // up the claim.
    EXPECT_FALSE(g.GetPolygon(0)->hasZ);
    EXPECT_FALSE(g.GetPolygon(0)->GetPart(0)->HasZ());
    // The clipped group still stores and the record reads back.
    EXPECT_FALSE(ArchiveOf(g).isEmpty());
}

} // namespace clip_test
} // namespace zr::model
