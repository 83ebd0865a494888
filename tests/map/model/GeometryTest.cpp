#include "map/model/Geometry.h"
#include "PolylineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <numbers>
#include <vector>

using namespace zr::model;
using zr::model::test_support::MakeLine;
using zr::model::test_support::Vertices;

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectBox(const D2DBox& box, double xmin, double xmax, double ymin, double ymax)
{
    EXPECT_DOUBLE_EQ(box.xmin, xmin);
    EXPECT_DOUBLE_EQ(box.xmax, xmax);
    EXPECT_DOUBLE_EQ(box.ymin, ymin);
    EXPECT_DOUBLE_EQ(box.ymax, ymax);
}

} // namespace

TEST(D2DBoxTest, EmptinessFollowsTheSentinelThresholdOnAnySide)
{
    EXPECT_TRUE(D2DBox().IsEmpty());
    struct Case {
        D2DBox box;
        bool empty;
    } cases[] = {
        {D2DBox(0, 1, 0, 1), false},
        {D2DBox(9999999999.5, 1, 0, 1), true}, // not the exact sentinel, still empty
        {D2DBox(0, -9999999999.5, 0, 1), true},
        {D2DBox(0, 1, 9999999999.5, 1), true},
        {D2DBox(0, 1, 0, -9999999999.5), true},
        {D2DBox(9999999998.0, 9999999998.5, 0, 1), false},
        {D2DBox(5, 5, 5, 5), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.box.IsEmpty(), c.empty) << c.box.xmin << " " << c.box.xmax << " " << c.box.ymin << " " << c.box.ymax;
}

TEST(D2DBoxTest, UnionWithEmptyBoxesAndPointsNeedsNoSpecialCase)
{
    D2DBox a;
    a.Union(D2DBox());
    EXPECT_TRUE(a.IsEmpty());
    a.Union(D2DBox(1, 3, -2, 4));
    ExpectBox(a, 1, 3, -2, 4);
    // An empty argument that is not the exact sentinel must not move any side.
    a.Union(D2DBox(9999999999.5, 100, -100, 100));
    ExpectBox(a, 1, 3, -2, 4);
    a.Union(D2DBox(0, 2, 3, 5));
    ExpectBox(a, 0, 3, -2, 5);

    D2DBox grown;
    grown.AddPoint(2, 7);
    ExpectBox(grown, 2, 2, 7, 7);
    grown.AddPoint(-1, 8);
    ExpectBox(grown, -1, 2, 7, 8);
    grown.SetEmpty();
    EXPECT_TRUE(grown.IsEmpty());
}

TEST(D2DBoxTest, IntersectOfTouchingOverlappingAndDisjointBoxes)
{
    struct Case {
        D2DBox a, b;
        bool empty;
        D2DBox expected;
    } cases[] = {
        {D2DBox(0, 2, 0, 2), D2DBox(1, 3, 1, 3), false, D2DBox(1, 2, 1, 2)},
        {D2DBox(0, 1, 0, 1), D2DBox(1, 2, 0, 1), false, D2DBox(1, 1, 0, 1)}, // shared edge: zero width
        {D2DBox(0, 1, 0, 1), D2DBox(0, 1, 1, 3), false, D2DBox(0, 1, 1, 1)}, // zero height
        {D2DBox(0, 1, 0, 1), D2DBox(1.5, 2, 0, 1), true, D2DBox()},
        {D2DBox(0, 1, 0, 1), D2DBox(0, 1, -3, -0.5), true, D2DBox()},
        {D2DBox(0, 5, 0, 5), D2DBox(1, 2, 1, 2), false, D2DBox(1, 2, 1, 2)},
    };
    for (const Case& c : cases) {
        D2DBox r = c.a;
        r.Intersect(c.b);
        EXPECT_EQ(r.IsEmpty(), c.empty);
        ExpectBox(r, c.expected.xmin, c.expected.xmax, c.expected.ymin, c.expected.ymax);
    }
}

TEST(D2PolylineTest, BoundRectIsRecomputedAfterEveryKindOfEdit)
{
    D2Polyline line;
    EXPECT_TRUE(line.IsDirty());
    EXPECT_TRUE(line.GetBoundRect().IsEmpty());
    line.AddPoint(std::make_unique<D2DPoint>(1, 2));
    line.AddPoint(std::make_unique<D2DPoint>(3, -1));
    ExpectBox(line.GetBoundRect(), 1, 3, -1, 2);
    EXPECT_FALSE(line.IsDirty());

    line.InsertPoint(std::make_unique<D2DPoint>(-5, 0), 0);
    ExpectBox(line.GetBoundRect(), -5, 3, -1, 2);
    line.RemovePoint(0);
    ExpectBox(line.GetBoundRect(), 1, 3, -1, 2);
    line.GetPoint(1)->y = 10; // moved in place: the owner marks it by an edit
    line.AddPoint(4, 0);
    ExpectBox(line.GetBoundRect(), 1, 4, 0, 10);
    line.RemovePoints(0, 3);
    EXPECT_EQ(line.GetCount(), 0);
    EXPECT_TRUE(line.GetBoundRect().IsEmpty());
}

TEST(D2PolylineTest, IndexOperationsIgnoreOutOfRangeAndNull)
{
    D2Polyline empty;
    empty.InsertPoint(std::make_unique<D2DPoint>(1, 1), 0); // cannot fill an empty line
    EXPECT_EQ(empty.GetCount(), 0);
    empty.AddPoint(std::unique_ptr<D2DPoint>());
    EXPECT_EQ(empty.GetCount(), 0);

    D2Polyline line = {};
    line = MakeLine({{0, 0}, {1, 0}, {2, 0}});
    line.InsertPoint(std::make_unique<D2DPoint>(9, 9), 3); // index == count: not an append
    line.InsertPoint(std::make_unique<D2DPoint>(9, 9), -1);
    line.InsertPoint(std::unique_ptr<D2DPoint>(), 1);
    EXPECT_EQ(line.GetCount(), 3);
    line.InsertPoint(std::make_unique<D2DPoint>(7, 7), 0);
    ASSERT_EQ(line.GetCount(), 4);
    EXPECT_EQ(line.GetPoint(0)->x, 7);
    EXPECT_EQ(line.GetPoint(1)->x, 0);
    EXPECT_EQ(line.GetPoint(4), nullptr);
    EXPECT_EQ(line.GetPoint(-1), nullptr);
    line.RemovePoint(4);
    line.RemovePoint(-1);
    EXPECT_EQ(line.GetCount(), 4);
}

TEST(D2PolylineTest, RemovePointsChecksTheWholeRange)
{
    struct Case {
        int vertices, index, count;
        std::vector<double> remainingX;
    } cases[] = {
        {4, 2, 3, {0, 1, 2, 3}},    // runs past the end: nothing
        {5, 2, 3, {0, 1}},          // removes the last three
        {5, 0, 0, {0, 1, 2, 3, 4}}, // zero count is allowed
        {5, -1, 1, {0, 1, 2, 3, 4}},
        {5, 1, -1, {0, 1, 2, 3, 4}},
        {5, 1, 2147483647, {0, 1, 2, 3, 4}}, // no wrap of index + count
        {5, 1, 2, {0, 3, 4}},
    };
    for (const Case& c : cases) {
        D2Polyline line;
        for (int i = 0; i < c.vertices; ++i)
            line.AddPoint(i, 0);
        line.GetBoundRect();
        line.RemovePoints(c.index, c.count);
        std::vector<double> xs;
        for (const D2DPoint& p : Vertices(line))
            xs.push_back(p.x);
        EXPECT_EQ(xs, c.remainingX) << c.vertices << " " << c.index << " " << c.count;
    }
}

TEST(D2PolylineTest, AssignmentCopiesKindFlagAndValues)
{
    D2Polyline source;
    source.SetHasZ(true);
    source.AddPoint(std::make_unique<D2DPointZM>(1, 2, 3, 4));
    source.AddPoint(std::make_unique<D2DPointZM>(5, -6, 7, 8));
    D2Polyline target = {};
    target = MakeLine({{100, 100}});
    target.GetBoundRect();
    target = source;
    EXPECT_TRUE(target.HasZ());
    ASSERT_EQ(target.GetCount(), 2);
    const D2DPointZM* v = target.GetPointZM(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 5);
    EXPECT_EQ(v->y, -6);
    EXPECT_EQ(v->z, 7);
    EXPECT_EQ(v->m, 8);
    EXPECT_NE(v, source.GetPointZM(1)); // a copy, not shared
    ExpectBox(target.GetBoundRect(), 1, 5, -6, 2);

    // Back to plain: vertices hold x and y only.
    D2Polyline plain = {};
    plain = MakeLine({{0, 0}});
    source = plain;
    EXPECT_FALSE(source.HasZ());
    ASSERT_EQ(source.GetCount(), 1);
    EXPECT_EQ(source.GetPointZM(0), nullptr);

    target = target; // self-assignment keeps everything
    EXPECT_EQ(target.GetCount(), 2);
    EXPECT_EQ(target.GetPointZM(0)->z, 3);
}

TEST(D2PolylineTest, PlainVertexInHasZLineIsNeverReadAsFourValues)
{
    D2Polyline mixed;
    mixed.SetHasZ(true);
    mixed.AddPoint(std::make_unique<D2DPoint>(1, 1));
    EXPECT_EQ(mixed.GetPointZM(0), nullptr);
    D2Polyline copy;
    copy = mixed;
    ASSERT_NE(copy.GetPointZM(0), nullptr);
    EXPECT_EQ(copy.GetPointZM(0)->z, 0);
    EXPECT_EQ(copy.GetPointZM(0)->m, 0);
}

TEST(D2PolylineTest, LengthAndShortestSegment)
{
    struct Case {
        std::vector<D2DPoint> points;
        double length, shortest;
    } cases[] = {
        {{}, 0, 3.4e38},
        {{{1, 1}}, 0, 3.4e38},
        {{{2, 2}, {2, 2}, {2, 2}}, 0, 3.4e38},
        {{{0, 0}, {3, 4}, {3, 4}, {3, 6}}, 7, 2}, // zero-length segment skipped
        {{{0, 0}, {1, 0}, {0, 0}}, 2, 1},         // no closing segment
    };
    for (const Case& c : cases) {
        D2Polyline line = {};
        line = MakeLine(c.points);
        EXPECT_DOUBLE_EQ(line.GetLength(), c.length);
        EXPECT_DOUBLE_EQ(line.GetMinSegmentLength(), c.shortest);
    }
}

TEST(GeometryAngleTest, DirectionFunctionsAndTheirTolerances)
{
    struct Case {
        D2DPoint a, b;
        double line, segment, azimuth;
    } cases[] = {
        {{0, 0}, {0, 0}, 0, 3 * kPi / 2, 0},
        {{0, 0}, {1, 0}, 0, 0, 90},
        {{0, 0}, {0, 1}, kPi / 2, kPi / 2, 0},
        {{0, 0}, {-1, 0}, kPi, kPi, 270},
        {{0, 0}, {0, -1}, 3 * kPi / 2, 3 * kPi / 2, 180},
        {{0, 0}, {1, 1}, kPi / 4, kPi / 4, 45},
        {{0, 0}, {-1, -1}, 5 * kPi / 4, 5 * kPi / 4, 225},
        {{0, 0}, {1, -1}, 7 * kPi / 4, 7 * kPi / 4, 135},
        {{0, 0}, {-1, 1}, 3 * kPi / 4, 3 * kPi / 4, 315},
        // dx below 1e-8 but above 1e-11: vertical for the line angle only.
        {{0, 0}, {5e-9, 1}, kPi / 2, std::atan(1 / 5e-9), 90 - std::atan(1 / 5e-9) * 180 / kPi},
        // dy below 1e-8: horizontal for the line angle.
        {{0, 0}, {-1, 5e-9}, kPi, std::atan(5e-9 / -1) + kPi, 270 + std::atan(5e-9) * 180 / kPi},
        // dx below 1e-11 with dy < 0: straight down.
        {{3, 3}, {3 + 5e-12, 2}, 3 * kPi / 2, 3 * kPi / 2, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x - c.a.x << "," << c.b.y - c.a.y);
        EXPECT_NEAR(GetLineAngle(c.a, c.b), c.line, 1e-12);
        EXPECT_NEAR(GetSegmentAngle(c.a, c.b), c.segment, 1e-12);
        EXPECT_NEAR(GetAzimuth(c.a, c.b), c.azimuth, 1e-9);
    }
}

TEST(GeometryAngleTest, DeviceDirectionAndVertexAngle)
{
    struct Case {
        QPoint to;
        double expected;
    } cases[] = {
        {{0, 0}, 0},          {{5, 0}, 0},           {{-5, 0}, kPi},
        {{0, 5}, kPi / 2},    {{0, -5}, 3 * kPi / 2}, {{2, 2}, kPi / 4},
        {{-2, 2}, 3 * kPi / 4}, {{-2, -2}, 5 * kPi / 4}, {{2, -2}, 7 * kPi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CalcDirection(QPoint(0, 0), c.to), c.expected, 1e-12) << c.to.x() << "," << c.to.y();

    // Counter-clockwise from the ray b->c to the ray b->a.
    EXPECT_NEAR(GetVertexAngle({0, 1}, {0, 0}, {1, 0}), kPi / 2, 1e-12);
    EXPECT_NEAR(GetVertexAngle({1, 0}, {0, 0}, {0, 1}), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(GetVertexAngle({-1, 0}, {0, 0}, {1, 0}), kPi, 1e-12);
}

TEST(GeometryTest, ProjectionAndPointToSegmentDistance)
{
    D2DPoint out(99, 99);
    const D2DPoint r = ProjectPointOnLine({3, 5}, {0, 0}, {1, 0}, out);
    EXPECT_EQ(r.x, 3); // not clamped to the segment
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(out.x, 3);
    ProjectPointOnLine({3, 5}, {2, 2}, {2 + 5e-9, 2 - 5e-9}, out);
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(out.y, 2);

    struct Case {
        D2DPoint p, a, b;
        double distance;
    } cases[] = {
        {{-3, 4}, {0, 0}, {10, 0}, 5},  // before a
        {{13, 4}, {0, 0}, {10, 0}, 5},  // beyond b
        {{5, -2}, {0, 0}, {10, 0}, 2},  // over the inside
        {{3, 4}, {0, 0}, {0, 0}, 5},    // degenerate segment
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DistancePointToSegment(c.p, c.a, c.b), c.distance);
}

TEST(GeometryTest, IntersectSegmentsWithSlackAndParallels)
{
    struct Case {
        D2DPoint p1, p2, p3, p4;
        bool hit;
        D2DPoint at;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, {1, 0}},
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false, {}},           // 3 beyond 2 + 0.001
        {{0, 0}, {2, 0}, {2.0005, -1}, {2.0005, 1}, true, {2.0005, 0}}, // inside the slack
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},            // collinear
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {}},            // parallel
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {{0, 0}, {2, 2}, {0, 2}, {0.9, 1.1}, false, {}},        // lines meet beyond the second segment
    };
    for (const Case& c : cases) {
        const auto r = IntersectSegments(c.p1, c.p2, c.p3, c.p4);
        ASSERT_EQ(r.has_value(), c.hit) << c.p3.x << "," << c.p3.y;
        if (c.hit) {
            EXPECT_NEAR(r->x, c.at.x, 1e-12);
            EXPECT_NEAR(r->y, c.at.y, 1e-12);
        }
    }
}

TEST(GeometryTest, NearestSegmentFirstOfEqualsAndClosingEdge)
{
    D2Polyline triangle = {};
    triangle = MakeLine({{0, 0}, {4, 0}, {0, 4}});
    double d = 0;
    EXPECT_EQ(NearestSegmentOfPolyline({-0.1, 2}, triangle, d), 1);
    EXPECT_EQ(NearestSegmentOfRing({-0.1, 2}, triangle, d), 2); // closing edge, strictly nearer
    EXPECT_NEAR(d, 0.1, 1e-12);

    // Equally near to both segments through the shared vertex: the first wins.
    EXPECT_EQ(NearestSegmentOfPolyline({4, 0}, triangle, d), 0);
    EXPECT_EQ(d, 0);
    // On the shared vertex of the closing edge too: the earlier segment stays.
    EXPECT_EQ(NearestSegmentOfRing({0, 0}, triangle, d), 0);

    D2Polyline single = {};
    single = MakeLine({{1, 1}});
    EXPECT_EQ(NearestSegmentOfPolyline({0, 0}, single, d), -1);
    EXPECT_EQ(d, kNoSegmentDistance);
    D2Polyline none;
    EXPECT_EQ(NearestSegmentOfRing({0, 0}, none, d), -1);
    EXPECT_EQ(d, kNoSegmentDistance);
}

TEST(GeometryTest, PointInRingUsesClosingEdgeAndHalfOpenRows)
{
    D2Polyline square = {};
    square = MakeLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); // no repeated first vertex
    D2Polyline closedSquare = {};
    closedSquare = MakeLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    struct Case {
        D2DPoint p;
        bool inside;
    } cases[] = {
        {{5, 5}, true},   {{-1, 5}, false}, {{11, 5}, false}, {{5, 11}, false},
        {{5, 0}, true},   // bottom row belongs to the ring (min y <= p.y)
        {{5, 10}, false}, // top row does not (p.y < max y)
        {{0.5, 9.9}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPointInRing(c.p, square), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(IsPointInRing(c.p, closedSquare), c.inside) << c.p.x << "," << c.p.y;
    }
    D2Polyline none;
    EXPECT_FALSE(IsPointInRing({0, 0}, none));
}

TEST(GeometryTest, IntersectLineWithPolylineClearsAndListsInSegmentOrder)
{
    D2Polyline zigzag = {};
    zigzag = MakeLine({{0, -1}, {1, 1}, {2, -1}, {3, 1}});
    std::vector<D2DPoint> points{{42, 42}, {43, 43}};
    std::vector<int> indices{7};
    EXPECT_TRUE(IntersectLineWithPolyline({-1, 0}, {5, 0}, zigzag, points, indices));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(points[0].x, 0.5, 1e-12);
    EXPECT_NEAR(points[1].x, 1.5, 1e-12);
    EXPECT_NEAR(points[2].x, 2.5, 1e-12);

    EXPECT_TRUE(IntersectLineWithPolyline({-1, 5}, {5, 5}, zigzag, points, indices));
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(indices.empty());
}

// Vertices appended as one block behave like vertices made one by one: they
// survive moves and copies of their polyline, can be removed singly, and a
// has-Z block keeps z and m.
TEST(D2PolylineBlocks, BlockVerticesEditLikeSingleOnes)
{
    const double xy[] = {0, 0, 1, 1, 2, 0, 3, 1};
    zr::model::D2Polyline line;
    line.AppendVertices(xy, 4);
    line.AddPoint(4, 0);
    line.RemovePoint(1);
    zr::model::D2Polyline moved(std::move(line));
    zr::model::D2Polyline copy(moved);
    moved.RemovePoint(0);
    ASSERT_EQ(copy.GetCount(), 4);
    EXPECT_DOUBLE_EQ(copy.GetPoint(0)->x, 0.0);
    EXPECT_DOUBLE_EQ(copy.GetPoint(1)->x, 2.0);
    EXPECT_DOUBLE_EQ(copy.GetPoint(3)->x, 4.0);
    ASSERT_EQ(moved.GetCount(), 3);
    EXPECT_DOUBLE_EQ(moved.GetPoint(0)->x, 2.0);

    const double xyzm[] = {5, 6, 7, 8, 9, 10, 11, 12};
    zr::model::D2Polyline zline;
    zline.SetHasZ(true);
    zline.AppendVerticesZM(xyzm, 2, 4);
    zline.AppendVerticesZM(xyzm, 2, 3); // x, y, z triples: m stays 0
    ASSERT_EQ(zline.GetCount(), 4);
    ASSERT_NE(zline.GetPointZM(1), nullptr);
    EXPECT_DOUBLE_EQ(zline.GetPointZM(1)->m, 12.0);
    EXPECT_DOUBLE_EQ(zline.GetPointZM(2)->z, 7.0);
    EXPECT_DOUBLE_EQ(zline.GetPointZM(2)->m, 0.0);
    zline = copy; // the old blocks go, the new vertices stay valid
    EXPECT_DOUBLE_EQ(zline.GetPoint(3)->x, 4.0);
}

// A polyline filled in one go holds its vertices in the block alone; the
// first edit gives them records. Its box, values and the vertex pointers
// handed out before must be the same as for a polyline built point by point.
TEST(D2PolylineBlocks, OneBlockLineReadsAndEditsAsAPointByPointOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double xs[] = {3, -2, nan, 7, 1};
    const double ys[] = {1, 4, 2, nan, -5};
    zr::model::D2Polyline block;
    block.AppendVertices(xs, ys, 5);
    zr::model::D2Polyline single;
    for (int i = 0; i < 5; ++i)
        single.AddPoint(xs[i], ys[i]);
    ExpectBox(block.GetBoundRect(), single.GetBoundRect().xmin, single.GetBoundRect().xmax,
              single.GetBoundRect().ymin, single.GetBoundRect().ymax);
    zr::model::D2DPoint* last = block.GetPoint(4);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(block.GetPointZM(4), nullptr);

    block.InsertPoint(std::make_unique<zr::model::D2DPoint>(20, 30), 1);
    block.RemovePoint(3); // the NaN x
    ASSERT_EQ(block.GetCount(), 5);
    EXPECT_EQ(block.GetPoint(4), last);
    EXPECT_EQ(last->x, 1);
    std::vector<double> got;
    for (int i = 0; i < block.GetCount(); ++i)
        got.push_back(block.GetPoint(i)->x);
    EXPECT_EQ(got, (std::vector<double>{3, 20, -2, 7, 1}));
    ExpectBox(block.GetBoundRect(), -2, 20, -5, 30);

    // A has-Z block keeps z and m through a copy and an appended vertex.
    const double xyzm[] = {1, 2, 3, 4, 5, 6, 7, 8};
    zr::model::D2Polyline zline;
    zline.SetHasZ(true);
    zline.AppendVerticesZM(xyzm, 2, 4);
    zr::model::D2Polyline copy(zline);
    zline.AddPoint(9, 9);
    ASSERT_EQ(zline.GetCount(), 3);
    ASSERT_NE(copy.GetPointZM(1), nullptr);
    EXPECT_EQ(copy.GetPointZM(1)->m, 8);
    EXPECT_EQ(zline.GetPointZM(1)->z, 7);
    EXPECT_EQ(zline.GetPointZM(2)->z, 0);
    ExpectBox(copy.GetBoundRect(), 1, 5, 2, 6);
}

// A block filled by the caller reads as the same vertices appended: kept
// as it is by a polyline that holds nothing yet, copied onto one that holds
// vertices or has z; only the first `count` of a larger block count.
TEST(D2PolylineBlocks, AnAdoptedBlockReadsAsAppendedVertices)
{
    const double xs[] = {3, -2, 7, 1};
    const double ys[] = {1, 4, 2, -5};
    const auto makeBlock = [&] {
        zr::model::D2VertexBlock<zr::model::D2DPoint> block(
            static_cast<zr::model::D2DPoint*>(::operator new(5 * sizeof(zr::model::D2DPoint))));
        for (int i = 0; i < 4; ++i)
            ::new (static_cast<void*>(block.get() + i)) zr::model::D2DPoint(xs[i], ys[i]);
        return block;
    };
    const struct {
        const char* name;
        bool held;
        bool hasZ;
    } cases[] = {{"fresh", false, false}, {"holding one vertex", true, false}, {"with z", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr::model::D2Polyline adopted, appended;
        adopted.SetHasZ(c.hasZ);
        appended.SetHasZ(c.hasZ);
        if (c.held) {
            adopted.AddPoint(10, 20);
            appended.AddPoint(10, 20);
        }
        zr::model::D2VertexBlock<zr::model::D2DPoint> block = makeBlock();
        const zr::model::D2DPoint* first = block.get();
        adopted.AdoptVertices(std::move(block), 4);
        appended.AppendVertices(xs, ys, 4);
        ASSERT_EQ(adopted.GetCount(), appended.GetCount());
        for (int i = 0; i < appended.GetCount(); ++i) {
            EXPECT_EQ(adopted.GetPoint(i)->x, appended.GetPoint(i)->x);
            EXPECT_EQ(adopted.GetPoint(i)->y, appended.GetPoint(i)->y);
            EXPECT_EQ(adopted.GetPointZM(i) != nullptr, c.hasZ);
        }
        EXPECT_EQ(adopted.GetPoint(0) == first, !c.held && !c.hasZ);
        const zr::model::D2DBox box = appended.GetBoundRect();
        ExpectBox(adopted.GetBoundRect(), box.xmin, box.xmax, box.ymin, box.ymax);
    }
    zr::model::D2Polyline none;
    none.AdoptVertices(makeBlock(), 0);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(D2PolylineBlocks, CopyingAnEmptyLineOverAFullOneLeavesAnEmptyBox)
{
    zr::model::D2Polyline full;
    full.AddPoint(1.0, 2.0);
    full.AddPoint(5.0, 7.0);
    ASSERT_FALSE(full.GetBoundRect().IsEmpty()); // the box is worked out and kept
    const zr::model::D2Polyline empty;
    full = empty;
    EXPECT_EQ(full.GetCount(), 0);
    EXPECT_TRUE(full.GetBoundRect().IsEmpty());
}

// Moving every vertex in place must reach each of them once, in order, in a
// single block, a ZM block or individual records alike, keep z and m, and
// leave a box that follows the move.
TEST(D2PolylineBlocks, ForEachVertexVisitsEveryStorageInOrderAndRefreshesTheBox)
{
    const double xy[] = {0, 0, 1, 3, 2, -1};
    const double xyzm[] = {0, 0, 7, 8, 1, 3, 9, 10, 2, -1, 11, 12};
    zr::model::D2Polyline plain;
    plain.AppendVertices(xy, 3);
    zr::model::D2Polyline zm;
    zm.SetHasZ(true);
    zm.AppendVerticesZM(xyzm, 3, 4);
    zr::model::D2Polyline records;
    records.AppendVertices(xy, 3);
    records.RemovePoint(2); // gives the vertices records
    records.AddPoint(2, -1);

    for (zr::model::D2Polyline* line : {&plain, &zm, &records}) {
        ExpectBox(line->GetBoundRect(), 0, 2, -1, 3);
        std::vector<double> seen;
        line->ForEachVertex([&](zr::model::D2DPoint& p) {
            seen.push_back(p.x);
            p.x = p.x * 2.0 + 10.0;
            p.y -= 1.0;
        });
        EXPECT_EQ(seen, (std::vector<double>{0, 1, 2}));
        ASSERT_EQ(line->GetCount(), 3);
        EXPECT_DOUBLE_EQ(line->GetPoint(1)->x, 12.0);
        EXPECT_DOUBLE_EQ(line->GetPoint(2)->y, -2.0);
        ExpectBox(line->GetBoundRect(), 10, 14, -2, 2);
    }
    ASSERT_NE(zm.GetPointZM(1), nullptr);
    // The box kept by the walk is the one a full rescan gives, also when a
    // vertex is not a number.
    plain.ForEachVertex([](zr::model::D2DPoint& p) {
        if (p.x == 12.0)
            p.y = std::numeric_limits<double>::quiet_NaN();
    });
    const zr::model::D2DBox kept = plain.GetBoundRect();
    plain.MarkDirty();
    const zr::model::D2DBox rescanned = plain.GetBoundRect();
    EXPECT_EQ(std::memcmp(&kept, &rescanned, sizeof kept), 0);
    EXPECT_DOUBLE_EQ(zm.GetPointZM(1)->z, 9.0);
    EXPECT_DOUBLE_EQ(zm.GetPointZM(1)->m, 10.0);
}
