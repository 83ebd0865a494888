/*
 * Exercises the in-memory editing of point, curve, polygon and annotation features: scaling by a
 * handle, moving, vertex edits, nearest-vertex and nearest-segment searches, signed area, copying
 * and defaults. Most tests build a small feature, change it, then compare its vertices and box
 * with values worked out by hand. The state to watch is the cached box: CachedBoundRect reads it
 * as it stands, while GetBoundRect may bring it up to date first, so which of the two a test
 * calls, and when, is part of what it checks. Scale takes its fixed edges from that cached box,
 * which is why the box is filled or set before a feature is expected to scale.
 */
#include "map/model/Feature.h"
#include "FeatureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace zr::model;
using zr::model::feature_test_support::MakeCurve;
using zr::model::feature_test_support::MakePart;
using zr::model::feature_test_support::MakePolygon;
using zr::model::feature_test_support::PartVertices;

namespace {

// Compares two vertex lists in order, with an absolute tolerance of 1e-12 on each coordinate.
void ExpectFeaturePoints(const std::vector<D2DPoint>& got, const std::vector<D2DPoint>& want)
{
    // A size mismatch ends this helper before the loop could index past the shorter list. The
    // calling test carries on, so its later checks still run.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << "vertex " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << "vertex " << i;
    }
}

// Takes the limits in the order xmin, xmax, ymin, ymax, the same order as the D2DBox constructor;
// swapping the middle two would compare the wrong edges.
void ExpectFeatureBox(const D2DBox& box, double xmin, double xmax, double ymin, double ymax)
{
    EXPECT_DOUBLE_EQ(box.xmin, xmin);
    EXPECT_DOUBLE_EQ(box.xmax, xmax);
    EXPECT_DOUBLE_EQ(box.ymin, ymin);
    EXPECT_DOUBLE_EQ(box.ymax, ymax);
}

} // namespace

// ---- scaling -----------------------------------------------------------------

TEST(FeatureEditTest, CurvesAndPolygonsScaleAboutTheEdgeOppositeTheHandle)
{
    // The corners of the box (0, 10, 0, 10) in the order (0,0), (10,0), (10,10), (0,10).
    // Map units: y up, the visual top is ymax. Page units: y down, the visual top is ymin.
    const struct {
        // Decides which of ymin and ymax is the visual top, so the same handle holds a different y
        // edge in the two unit systems. Handle 1 with factor 2 keeps ymin = 0 in map units (y 10
        // goes to 20) but keeps ymax = 10 in page units (y 0 goes to -10).
        bool pageUnits;
        // Handles run clockwise from the middle of the top edge: 0 top, 1 top right, 2 right, 3
        // bottom right, 4 bottom, 5 bottom left, 6 left, 7 top left. Even ones change one axis,
        // odd ones both.
        int handle;
        // Each moved coordinate becomes fixed + (old - fixed) * factor. For handle 5 in map units
        // xmax = 10 is fixed, so x = 0 becomes 10 + (0 - 10) * 2 = -10.
        double factor;
        std::vector<D2DPoint> corners;
    } cases[] = {
        {false, 0, 2, {{0, 0}, {10, 0}, {10, 20}, {0, 20}}},
        {false, 1, 2, {{0, 0}, {20, 0}, {20, 20}, {0, 20}}},
        {false, 2, 2, {{0, 0}, {20, 0}, {20, 10}, {0, 10}}},
        {false, 3, 2, {{0, -10}, {20, -10}, {20, 10}, {0, 10}}},
        {false, 4, 2, {{0, -10}, {10, -10}, {10, 10}, {0, 10}}},
        {false, 5, 2, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}},
        {false, 6, 2, {{-10, 0}, {10, 0}, {10, 10}, {-10, 10}}},
        {false, 7, 2, {{-10, 0}, {10, 0}, {10, 20}, {-10, 20}}},
        {true, 1, 2, {{0, -10}, {20, -10}, {20, 10}, {0, 10}}},
        {true, 0, 0.5, {{0, 5}, {10, 5}, {10, 10}, {0, 10}}},
        {true, 4, 0.5, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
        {true, 5, 2, {{-10, 0}, {10, 0}, {10, 20}, {-10, 20}}},
        // A negative factor mirrors across the fixed edge.
        {false, 2, -1, {{0, 0}, {-10, 0}, {-10, 10}, {0, 10}}},
        // Handles outside 0..7 change nothing.
        {false, 8, 2, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {false, -1, 2, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.pageUnits) + " handle " + std::to_string(c.handle));
        // The square's corners are split over two flat parts, so the result shows that the box of
        // the whole feature is the reference. With handle 0 and factor 2 the second part, at y =
        // 10, moves to 20; scaled about its own box, whose ymin is 10, it would stay put.
        auto curve = MakeCurve({{{0, 0}, {10, 0}}, {{10, 10}, {0, 10}}});
        curve->pageUnits = c.pageUnits;
        // Fills the cached box that Scale reads. With the box still empty, Scale would move
        // nothing.
        curve->GetBoundRect();
        curve->Scale(&c.factor, c.handle);
        // Joining the parts in order gives the same corner sequence as the table.
        std::vector<D2DPoint> got = PartVertices(*curve->GetPart(0));
        for (const D2DPoint& p : PartVertices(*curve->GetPart(1)))
            got.push_back(p);
        ExpectFeaturePoints(got, c.corners);
        // The parts' cached boxes follow the moved vertices.
        const D2DBox* box = curve->GetBoundRect();
        // The minimum is taken because a negative factor swaps the sides: in the mirrored case the
        // corner that began at x = 10 ends at -10 and becomes the left edge.
        EXPECT_DOUBLE_EQ(box->xmin, std::min(c.corners[0].x, c.corners[1].x));
        EXPECT_DOUBLE_EQ(box->ymax, std::max(c.corners[0].y, c.corners[2].y));

        // The same table must hold for a single ring of four vertices, so curves and polygons
        // share one scaling rule.
        auto polygon = MakePolygon({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        polygon->pageUnits = c.pageUnits;
        polygon->GetBoundRect();
        polygon->Scale(&c.factor, c.handle);
        ExpectFeaturePoints(PartVertices(*polygon->GetPart(0)), c.corners);
    }
}

TEST(FeatureEditTest, ScalingUsesTheCachedBoxAsItIs)
{
    // The cached box is not refreshed first: a box set by the caller is the reference.
    auto curve = MakeCurve({{{2, 2}, {4, 4}}});
    // This box is larger than the curve's own (2, 4, 2, 4). Handle 1 holds xmin = 0 and ymin = 0,
    // so (2,2) doubles to (4,4) and (4,4) to (8,8); about the curve's own box the result would be
    // (2,2) and (6,6).
    curve->SetBoundRect(D2DBox(0, 10, 0, 10));
    const double factor = 2;
    curve->Scale(&factor, 1);
    ExpectFeaturePoints(PartVertices(*curve->GetPart(0)), {{4, 4}, {8, 8}});

    // An empty cached box has no edges to hold, and nothing moves.
    auto fresh = MakeCurve({{{2, 2}, {4, 4}}});
    fresh->ResetBoundRect();
    fresh->Scale(&factor, 1);
    ExpectFeaturePoints(PartVertices(*fresh->GetPart(0)), {{2, 2}, {4, 4}});
}

// A point has no outline to stretch, so a corner handle changes its symbol size and leaves the
// position alone. Edge handles do nothing, and neither does 9, which is odd but outside 0..7.
TEST(FeatureEditTest, PointsScaleTheirSymbolOnlyAtCorners)
{
    const struct {
        int handle;
        // The sign is dropped, since a size cannot be mirrored: -3 takes the starting size 5 to
        // 15, and -0.5 takes it to 2.5.
        double factor;
        float size;
    } cases[] = {
        {2, 2.0, 5.0f}, {0, 2.0, 5.0f}, {4, 2.0, 5.0f}, {6, 2.0, 5.0f}, {9, 2.0, 5.0f},
        {3, -0.5, 2.5f}, {1, 2.0, 10.0f}, {5, 0.5, 2.5f}, {7, -3.0, 15.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        D2PointFeature point;
        point.SetPoint(3, 4);
        // Given by hand so that its scaling can be followed: half size and symbol scale must
        // change in the same ratio as the size. Size 10 gives a half size of 0.5 and a symbol
        // scale of 2.
        point.halfSize = 0.25f;
        point.GetBoundRect();
        point.Scale(&c.factor, c.handle);
        EXPECT_FLOAT_EQ(point.size, c.size);
        EXPECT_FLOAT_EQ(point.halfSize, 0.25f * c.size / 5.0f);
        EXPECT_FLOAT_EQ(point.symbolScale, c.size / 5.0f);
        EXPECT_EQ(point.x, 3);
        EXPECT_EQ(point.y, 4);
    }
}

// A corner handle multiplies the text size by the factor's magnitude, but moves the anchor with
// the signed factor about the opposite corner of the box. In the handle 7 map case x = 10 + (4 -
// 10) * 2 = -2 and y = 0 + 3 * 2 = 6; the size goes from 2.5 to 5 even for factor -2, where the
// anchor is mirrored to (-8, -6).
TEST(FeatureEditTest, AnnotationsScaleSizeAndAnchorOnlyAtCorners)
{
    const struct {
        bool pageUnits;
        int handle;
        double factor;
        double size, x, y;
    } cases[] = {
        {false, 4, 2, 2.5, 4, 3},
        {false, 0, 2, 2.5, 4, 3},
        {false, 7, 2, 5.0, -2, 6},  // x about xmax (10), y about ymin (0)
        {false, 3, 2, 5.0, 8, 1},   // x about xmin, y about ymax
        {false, 1, -2, 5.0, -8, -6},
        {true, 7, 2, 5.0, -2, 1},   // page units: the visual bottom is ymax
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        D2AnnoteFeature note;
        note.pageUnits = c.pageUnits;
        note.x = 4;
        note.y = 3;
        note.offsetX = 1;
        note.SetBoundRect(D2DBox(0, 10, 0, 5));
        note.Scale(&c.factor, c.handle);
        EXPECT_DOUBLE_EQ(note.size, c.size);
        EXPECT_DOUBLE_EQ(note.x, c.x);
        EXPECT_DOUBLE_EQ(note.y, c.y);
        // The text offset is not scaled with the size.
        EXPECT_EQ(note.offsetX, 1);
        // The cached box still has its old limits after scaling, so a caller that needs the new
        // extent has to measure or set it again.
        ExpectFeatureBox(note.CachedBoundRect(), 0, 10, 0, 5);
    }
}

// ---- moving and boxes ----------------------------------------------------------

TEST(FeatureEditTest, OffsetMovesVerticesAndTheBoxesFollow)
{
    auto curve = MakeCurve({{{0, 0}, {1, 2}}, {{5, 5}}});
    // Caches the box before the move, so the check below would catch an Offset that left the old
    // limits behind.
    curve->GetBoundRect();
    curve->Offset(10, -1);
    ExpectFeaturePoints(PartVertices(*curve->GetPart(0)), {{10, -1}, {11, 1}});
    ExpectFeatureBox(*curve->GetBoundRect(), 10, 15, -1, 4);

    // Here the box is not asked for before the move; the result must be the same as when it was.
    auto polygon = MakePolygon({{{0, 0}, {2, 0}, {2, 2}}});
    polygon->Offset(-2, 3);
    ExpectFeatureBox(*polygon->GetBoundRect(), -2, 0, 3, 5);

    D2PointFeature point;
    point.SetPoint(1, 1);
    point.halfSize = 0.5f;
    point.Offset(1, 2);
    // The moved position (2, 3) grown by the half size 0.5 on every side.
    ExpectFeatureBox(*point.GetBoundRect(), 1.5, 2.5, 2.5, 3.5);

    D2AnnoteFeature note;
    note.x = 1;
    note.y = 1;
    note.SetBoundRect(D2DBox(0, 4, 0, 2));
    note.Offset(3, -1);
    EXPECT_EQ(note.x, 4);
    EXPECT_EQ(note.y, 0);
    // The annotation's stored box is shifted along with the anchor, because GetBoundRect would
    // keep a measured box instead of working it out again.
    ExpectFeatureBox(note.CachedBoundRect(), 3, 7, -1, 1);

    // A box never measured stays unmeasured, however far the text moves.
    D2AnnoteFeature unmeasured;
    unmeasured.Offset(-5e9, -5e9);
    EXPECT_TRUE(unmeasured.CachedBoundRect().IsEmpty());
}

TEST(FeatureEditTest, BoundRectsOfEachKind)
{
    D2PointFeature point;
    point.SetPoint(10, 20);
    // GetBoundRect returns the address of the feature's own cached box, so the pointer shows later
    // changes and must not outlive the feature.
    EXPECT_EQ(point.GetBoundRect(), &point.CachedBoundRect());
    ExpectFeatureBox(point.CachedBoundRect(), 10, 10, 20, 20);
    // A point's box is worked out anew on each request: the degenerate box from before grows to
    // 1.5 on each side.
    point.halfSize = 1.5f;
    ExpectFeatureBox(*point.GetBoundRect(), 8.5, 11.5, 18.5, 21.5);

    D2CurveFeature empty;
    // A curve's box is rebuilt from its parts, so with no parts even a box set by hand gives way
    // to an empty one.
    empty.SetBoundRect(D2DBox(0, 1, 0, 1));
    EXPECT_TRUE(empty.GetBoundRect()->IsEmpty());

    // The empty part in the middle must add nothing to the union of the boxes.
    auto curve = MakeCurve({{{0, 0}, {1, 1}}, {}, {{-3, 7}}});
    ExpectFeatureBox(*curve->GetBoundRect(), -3, 1, 0, 7);

    // A map-unit annotation without a measured box stands at its anchor;
    // a measured box is kept as it is.
    D2AnnoteFeature note;
    note.x = 2;
    note.y = 3;
    ExpectFeatureBox(*note.GetBoundRect(), 2, 2, 3, 3);
    // The first request stored the anchor as the box. Assigning x directly does not clear it, so
    // the old place is still reported; Offset is the way to move both together.
    note.x = 50;
    ExpectFeatureBox(*note.GetBoundRect(), 2, 2, 3, 3);
    note.SetBoundRect(D2DBox(-1, 1, -1, 1));
    ExpectFeatureBox(*note.GetBoundRect(), -1, 1, -1, 1);

    // On paper the text is measured, once.
    D2AnnoteFeature label;
    label.pageUnits = true;
    label.x = 2;
    label.y = 3;
    label.SetText(QStringLiteral("Survey"));
    const D2DBox measured = label.GetTextExtent(1.0);
    ASSERT_FALSE(measured.IsEmpty());
    EXPECT_GT(measured.xmax - measured.xmin, 0);
    ExpectFeatureBox(*label.GetBoundRect(), measured.xmin, measured.xmax, measured.ymin, measured.ymax);
    // The measured box is likewise kept after a direct change of x.
    label.x = 40;
    ExpectFeatureBox(*label.GetBoundRect(), measured.xmin, measured.xmax, measured.ymin, measured.ymax);
}

// ---- vertices --------------------------------------------------------------------

TEST(FeatureEditTest, VertexAccessChecksBothIndices)
{
    auto curve = MakeCurve({{{0, 0}, {1, 1}, {2, 2}}, {{5, 5}}});
    EXPECT_EQ(curve->GetVertexCount(), 4);
    ASSERT_NE(curve->GetVertex(1, 0), nullptr);
    EXPECT_EQ(curve->GetVertex(1, 0)->x, 5);
    // Pairs of part and vertex index, each just outside its range: part 0 holds three vertices and
    // part 1 holds one, so vertex 1 is valid in the first and not in the second.
    const int badPairs[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 3}, {1, 1}};
    for (const auto& p : badPairs) {
        EXPECT_EQ(curve->GetVertex(p[0], p[1]), nullptr) << p[0] << "," << p[1];
        curve->DeleteVertex(p[0], p[1]);
        // With a bad index the insert drops the vertex; the pairs that equal a part's vertex count
        // show that it does not append either.
        curve->InsertVertex(std::make_unique<D2DPoint>(9, 9), p[0], p[1]);
    }
    EXPECT_EQ(curve->GetVertexCount(), 4);
    EXPECT_EQ(curve->GetPart(2), nullptr);
    EXPECT_EQ(curve->GetPart(-1), nullptr);

    auto polygon = MakePolygon({{{0, 0}, {1, 0}, {0, 1}}});
    EXPECT_EQ(polygon->GetPart(polygon->GetPartCount()), nullptr);
    EXPECT_EQ(polygon->GetVertex(0, 3), nullptr);
}

TEST(FeatureEditTest, InsertVertexGoesBeforeTheIndexAndNeverAppends)
{
    auto curve = MakeCurve({{{0, 0}, {2, 2}}});
    curve->InsertVertex(std::make_unique<D2DPoint>(9, 9), 0, 2); // at the count: nothing
    ExpectFeaturePoints(PartVertices(*curve->GetPart(0)), {{0, 0}, {2, 2}});
    curve->InsertVertex(std::make_unique<D2DPoint>(1, 1), 0, 1);
    // A null vertex is ignored even at a valid index, so the part still has three vertices.
    curve->InsertVertex(std::unique_ptr<D2DPoint>(), 0, 0);
    ExpectFeaturePoints(PartVertices(*curve->GetPart(0)), {{0, 0}, {1, 1}, {2, 2}});
    // Reading the box here caches it, so the next two steps prove that an insert and a delete each
    // make it stale.
    ExpectFeatureBox(*curve->GetBoundRect(), 0, 2, 0, 2);
    curve->InsertVertex(std::make_unique<D2DPoint>(-4, 0), 0, 0);
    ExpectFeatureBox(*curve->GetBoundRect(), -4, 2, 0, 2);
    curve->DeleteVertex(0, 0);
    // The first delete shifts the indices down, so index 2 now means (2,2). Losing the outermost
    // vertices must shrink the box, not just leave it as large as it once was.
    curve->DeleteVertex(0, 2);
    ExpectFeaturePoints(PartVertices(*curve->GetPart(0)), {{0, 0}, {1, 1}});
    ExpectFeatureBox(*curve->GetBoundRect(), 0, 1, 0, 1);

    // A four-value vertex keeps its z and m in a has-Z ring.
    auto polygon = std::make_unique<D2PolygonFeature>();
    // Set before AddPart, which hands the feature's flag on to the part it receives; GetPointZM
    // below needs a ring that stores z and m.
    polygon->hasZ = true;
    auto ring = std::make_unique<D2Polyline>();
    ring->AddPoint(std::make_unique<D2DPointZM>(0, 0, 1, 1));
    ring->AddPoint(std::make_unique<D2DPointZM>(4, 0, 1, 1));
    polygon->AddPart(std::move(ring));
    polygon->InsertVertex(std::make_unique<D2DPointZM>(2, 0, 7, 8), 0, 1);
    const D2DPointZM* v = polygon->GetPart(0)->GetPointZM(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->z, 7);
    EXPECT_EQ(v->m, 8);
    EXPECT_EQ(polygon->GetVertexCount(), 3);
}

// A vertex counts only if both |dx| and |dy| are below the tolerance. Among those inside, a later
// one replaces the earlier only when it is strictly nearer.
TEST(FeatureEditTest, NearestVertexUsesAStrictSquareWindow)
{
    const struct {
        std::vector<D2DPoint> vertices;
        double tolerance;
        int found; // index of the vertex found, -1 none
    } cases[] = {
        {{{0.5, 0.5}}, 1, 0},
        {{{1, 0}}, 1, -1},     // on the window's edge
        {{{0, -1}}, 1, -1},
        {{{0.9, 0.9}}, 1, 0},  // a corner of the square, beyond the circle
        {{{0.9, 0.9}, {0.1, -0.2}}, 1, 1},
        {{{0.3, 0}, {0, 0.3}}, 1, 0}, // equally near: the first stays
        {{{0.5, 0.5}}, 0.5, -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        auto curve = std::make_unique<D2CurveFeature>();
        // A far-off first part, so that a hit must report part 1 and a result left at zero would
        // be noticed.
        curve->AddPart(MakePart({{50, 50}}));
        auto part = std::make_unique<D2Polyline>();
        for (const D2DPoint& p : c.vertices)
            part->AddPoint(p.x, p.y);
        curve->AddPart(std::move(part));
        // Values no search can return: on a miss both outputs must still hold them, so callers
        // have to test the returned pointer and not the indices.
        int partIndex = -7;
        int vertexIndex = -7;
        D2DPoint* hit = curve->FindNearestVertex(0, 0, c.tolerance, partIndex, vertexIndex);
        if (c.found < 0) {
            EXPECT_EQ(hit, nullptr);
            EXPECT_EQ(partIndex, -7);
            EXPECT_EQ(vertexIndex, -7);
        } else {
            EXPECT_EQ(hit, curve->GetVertex(1, c.found));
            EXPECT_EQ(partIndex, 1);
            EXPECT_EQ(vertexIndex, c.found);
        }
    }
}

TEST(FeatureEditTest, NearestSegmentIgnoresARingsClosingEdge)
{
    // The ring's closing edge along x = 0 is only 1 away from (1, 5) but is not stored as a
    // segment. The answer is the slanted edge x + y = 10, at |1 + 5 - 10| / sqrt(2) = sqrt(8).
    auto triangle = MakePolygon({{{0, 0}, {10, 0}, {0, 10}}});
    double distance = 0;
    int part = 5;
    int segment = 5;
    ASSERT_TRUE(triangle->FindNearestSegment(D2DPoint(1, 5), distance, part, segment));
    EXPECT_EQ(part, 0);
    EXPECT_EQ(segment, 1);
    EXPECT_NEAR(distance, std::sqrt(8.0), 1e-12);

    // A ring that repeats its first vertex has the closing edge as an ordinary one.
    auto closed = MakePolygon({{{20, 20}}, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}});
    ASSERT_TRUE(closed->FindNearestSegment(D2DPoint(1, 5), distance, part, segment));
    EXPECT_EQ(part, 1);
    EXPECT_EQ(segment, 2);
    EXPECT_NEAR(distance, 1.0, 1e-12);

    // Parts with fewer than two vertices have no segment.
    auto dots = MakeCurve({{{0, 0}}, {}});
    // Unlike the vertex search, a failed segment search overwrites its outputs, here replacing the
    // 1, 2 and 1.0 of the call before.
    EXPECT_FALSE(dots->FindNearestSegment(D2DPoint(0, 0), distance, part, segment));
    EXPECT_EQ(part, -1);
    EXPECT_EQ(segment, -1);
    EXPECT_EQ(distance, kNoSegmentDistance);
}

// The area is the signed sum over the rings, positive for a clockwise ring with y up. A hole
// turning the other way is subtracted: 100 - 4 = 96. Unlike the segment search, the area closes an
// open ring by itself.
TEST(FeatureEditTest, AreaIsSignedByRingOrientation)
{
    const struct {
        const char* name;
        std::vector<std::vector<D2DPoint>> rings;
        double area;
    } cases[] = {
        {"clockwise in y up", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, 100},
        {"counter-clockwise", {{{10, 0}, {10, 10}, {0, 10}, {0, 0}}}, -100},
        {"hole of opposite turn", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}}, 96},
        {"one vertex and none", {{{3, 3}}, {}}, 0},
        {"triangle", {{{0, 0}, {0, 3}, {4, 0}}}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D2PolygonFeature polygon;
        for (const auto& ring : c.rings) {
            auto line = std::make_unique<D2Polyline>();
            for (const D2DPoint& p : ring)
                line->AddPoint(p.x, p.y);
            polygon.AddPart(std::move(line));
        }
        EXPECT_DOUBLE_EQ(polygon.GetArea(), c.area);
    }
}

// ---- copies and attributes --------------------------------------------------------

TEST(FeatureEditTest, CopiesShareNothingWithTheirSource)
{
    auto curve = MakeCurve({{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}});
    curve->color = 0x0000FF;
    curve->tension = 0.5f;
    curve->symbolLength = 4;
    curve->GetBoundRect();

    D2CurveFeature copy(*curve);
    std::unique_ptr<FEATURE> clone = curve->Clone();
    // The cast succeeds only if Clone, which returns the base type, made a curve and not a sliced
    // base object.
    auto* cloned = dynamic_cast<D2CurveFeature*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    for (const D2CurveFeature* c : std::initializer_list<const D2CurveFeature*>{&copy, cloned}) {
        EXPECT_EQ(c->type, kFeatureCurve);
        EXPECT_EQ(c->color, 0x0000FF);
        EXPECT_EQ(c->tension, 0.5f);
        EXPECT_EQ(c->symbolLength, 4);
        // The cached box travels with the copy; reading it through CachedBoundRect shows that no
        // recalculation was needed.
        ExpectFeatureBox(c->CachedBoundRect(), 0, 3, 0, 3);
        ASSERT_EQ(c->GetPartCount(), 2);
        // Different addresses for parts and vertices mean a deep copy: each feature owns and frees
        // its own.
        EXPECT_NE(c->GetPart(0), curve->GetPart(0));
        EXPECT_NE(c->GetVertex(0, 0), curve->GetVertex(0, 0));
    }
    curve->GetVertex(1, 1)->x = 99;
    curve->DeleteVertex(0, 0);
    EXPECT_EQ(copy.GetVertex(1, 1)->x, 3);
    EXPECT_EQ(cloned->GetVertexCount(), 4);

    // Assignment replaces the parts; self-assignment keeps them.
    auto other = MakeCurve({{{7, 7}}});
    *other = copy;
    EXPECT_EQ(other->GetVertexCount(), 4);
    D2CurveFeature& self = copy;
    // Self-assignment must not free the parts before reading them, or the count would drop to
    // zero.
    copy = self;
    EXPECT_EQ(copy.GetVertexCount(), 4);
    EXPECT_EQ(copy.GetVertex(1, 1)->x, 3);

    auto polygon = MakePolygon({{{0, 0}, {4, 0}, {0, 4}}});
    polygon->borderStyle = -3;
    D2PolygonFeature polygonCopy(*polygon);
    polygon->GetVertex(0, 1)->x = -1;
    EXPECT_EQ(polygonCopy.GetVertex(0, 1)->x, 4);
    EXPECT_EQ(polygonCopy.borderStyle, -3);
    // Cloned after the edit, so it carries x = -1, while the copy taken before still has 4.
    auto polygonClone = polygon->Clone();
    EXPECT_EQ(polygonClone->type, kFeaturePolygon);
    EXPECT_EQ(static_cast<D2PolygonFeature&>(*polygonClone).GetVertex(0, 1)->x, -1);

    D2AnnoteFeature note;
    note.SetText(QStringLiteral("北"));
    note.font.escapement = 900;
    note.SetFaceName(QStringLiteral("SimSun"));
    note.offsetY = 2;
    note.SetBoundRect(D2DBox(0, 1, 0, 1));
    // Taken before the text changes, so the clone must keep the old text along with the font, the
    // offset and the measured box.
    auto noteClone = note.Clone();
    note.SetText(QStringLiteral("changed"));
    const auto& n = static_cast<const D2AnnoteFeature&>(*noteClone);
    EXPECT_EQ(n.GetText(), QStringLiteral("北"));
    EXPECT_EQ(n.font.escapement, 900);
    EXPECT_EQ(n.GetFaceName(), QStringLiteral("SimSun"));
    EXPECT_EQ(n.offsetY, 2);
    ExpectFeatureBox(n.CachedBoundRect(), 0, 1, 0, 1);

    D2PointFeature point;
    point.hasZ = true;
    point.m = 3;
    point.halfSize = 0.7f;
    point.lineColor = 0x123456;
    auto pointClone = point.Clone();
    const auto& pc = static_cast<const D2PointFeature&>(*pointClone);
    EXPECT_TRUE(pc.hasZ);
    EXPECT_EQ(pc.m, 3);
    EXPECT_EQ(pc.halfSize, 0.7f);
    EXPECT_EQ(pc.lineColor, 0x123456);
}

// Copies colours, line settings and the unit flag but no geometry. The source and target differ in
// vertex or part count, so a copied part list would show at once.
TEST(FeatureEditTest, CopyAttributesLeavesThePartsAlone)
{
    auto source = MakeCurve({{{0, 0}, {1, 1}}});
    source->lineType = 5;
    source->dashUnit = 9;
    source->pageUnits = true;
    auto target = MakeCurve({{{5, 5}, {6, 6}, {7, 7}}});
    target->CopyAttributes(*source);
    EXPECT_EQ(target->lineType, 5);
    EXPECT_EQ(target->dashUnit, 9);
    // Only the flag changes; the coordinates are not converted, so from here on the same numbers
    // are read as page units.
    EXPECT_TRUE(target->pageUnits);
    EXPECT_EQ(target->GetVertexCount(), 3);

    auto ring = MakePolygon({{{0, 0}, {1, 0}, {0, 1}}});
    ring->fillColor = 0x00FF00;
    auto pieces = MakePolygon({{{9, 9}, {8, 9}, {9, 8}}, {{1, 1}}});
    pieces->CopyAttributes(*ring);
    EXPECT_EQ(pieces->fillColor, 0x00FF00);
    EXPECT_EQ(pieces->GetPartCount(), 2);
}

TEST(FeatureEditTest, AddPartTakesTheHasZFlagAndOnlyPolygonsGrowTheirBox)
{
    D2CurveFeature curve;
    curve.hasZ = true;
    // A null part is dropped, not stored, so the part count can be relied on.
    curve.AddPart(nullptr);
    EXPECT_EQ(curve.GetPartCount(), 0);
    curve.AddPart(MakePart({{0, 0}, {3, 3}}));
    EXPECT_TRUE(curve.GetPart(0)->HasZ());
    // A curve's cached box stays empty until GetBoundRect is called, so code that reads
    // CachedBoundRect or scales right after AddPart finds no box.
    EXPECT_TRUE(curve.CachedBoundRect().IsEmpty());

    D2PolygonFeature polygon;
    polygon.AddPart(MakePart({{0, 0}, {3, 0}, {0, 3}}));
    polygon.AddPart(MakePart({{-1, 5}}));
    EXPECT_FALSE(polygon.GetPart(0)->HasZ());
    // Each polygon part widens the cached box as it is added: (0, 3, 0, 3) first, then the vertex
    // (-1, 5) pulls xmin to -1 and ymax to 5.
    ExpectFeatureBox(polygon.CachedBoundRect(), -1, 3, 0, 5);
}

// Style -2 is what marks an ellipse, so SetFillStyle guards it both ways: an ellipse stays at -2
// whatever is asked for, and an ordinary polygon asked for -2 gets -1, so it cannot turn into an
// ellipse by way of its style.
TEST(FeatureEditTest, AnEllipseKeepsItsFillStyle)
{
    const struct {
        bool ellipse;
        int style;
        int result;
    } cases[] = {
        {true, 3, -2}, {true, -1, -2}, {false, -2, -1}, {false, 3, 3}, {false, -1, -1},
    };
    for (const auto& c : cases) {
        D2PolygonFeature polygon;
        if (c.ellipse)
            polygon.MarkEllipse();
        polygon.SetFillStyle(c.style);
        EXPECT_EQ(polygon.fillStyle, c.result) << c.ellipse << " " << c.style;
    }
}

TEST(FeatureEditTest, NewFeaturesCarryTheirKindAndDefaults)
{
    D2PointFeature point;
    D2CurveFeature curve;
    D2PolygonFeature polygon;
    D2AnnoteFeature note;
    EXPECT_EQ(point.type, kFeaturePoint);
    EXPECT_EQ(curve.type, kFeatureCurve);
    EXPECT_EQ(polygon.type, kFeaturePolygon);
    EXPECT_EQ(note.type, kFeatureAnnote);
    for (const FEATURE* f : std::initializer_list<const FEATURE*>{&point, &curve, &polygon, &note}) {
        EXPECT_FALSE(f->pageUnits);
        EXPECT_FALSE(f->hasZ);
        // Read through CachedBoundRect on purpose: GetBoundRect would give the point and the
        // annotation a box at their position, and the box would no longer be empty.
        EXPECT_TRUE(f->CachedBoundRect().IsEmpty());
    }
    EXPECT_EQ(note.font.charSet, 1);
    EXPECT_EQ(note.font.clipPrecision, 1);
    EXPECT_EQ(note.GetFaceName(), QStringLiteral("Arial"));
}
