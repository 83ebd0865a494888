#include "map/items/MapItemGeometry.h"
#include "map/model/ZrBasemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zr::items;

namespace {

bool Finite(const D2DPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

TEST(MapItemGeometry, CrossingsOfAHorizontalLineAreSortedByX)
{
    // A closed square, ids 1..5 per vertex.
    const std::vector<D2DPoint> square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const std::vector<int> ids = {1, 2, 3, 4, 5};
    struct Case {
        double y;
        std::vector<double> xs;
        std::vector<double> directions;
        std::vector<int> ids;
    };
    const Case cases[] = {
        // Through the middle: the right side (downwards, 270) and the left (up, 90).
        {4.0, {0.0, 10.0}, {90.0, 270.0}, {2, 4}},
        // Along the top edge: the edge itself is passed over, its two
        // neighbours meet the line at the corners.
        {10.0, {0.0, 10.0}, {90.0, 270.0}, {2, 4}},
        {11.0, {}, {}, {}},
    };
    for (const Case& k : cases) {
        const std::vector<LineCrossing> c = CrossHorizontalLine(square, ids, k.y);
        ASSERT_EQ(c.size(), k.xs.size()) << k.y;
        for (size_t i = 0; i < c.size(); ++i) {
            EXPECT_TRUE(Finite(c[i].point)) << k.y;
            EXPECT_DOUBLE_EQ(c[i].point.x, k.xs[i]) << k.y;
            EXPECT_DOUBLE_EQ(c[i].point.y, k.y);
            EXPECT_NEAR(c[i].direction, k.directions[i], 1e-9) << k.y;
            EXPECT_EQ(c[i].id, k.ids[i]) << k.y;
        }
    }
}

TEST(MapItemGeometry, ASegmentLyingOnTheLineStoresNoNaN)
{
    // The bottom edge lies on y = 0; the line passes the two corners, each
    // found by the segment ending there and the one starting there.
    const std::vector<D2DPoint> line = {{0, 5}, {0, 0}, {10, 0}, {10, 5}};
    const std::vector<LineCrossing> c = CrossHorizontalLine(line, {}, 0.0);
    ASSERT_EQ(c.size(), 2u);
    for (const LineCrossing& x : c)
        EXPECT_TRUE(Finite(x.point));
    EXPECT_DOUBLE_EQ(c[0].point.x, 0.0);
    EXPECT_DOUBLE_EQ(c[1].point.x, 10.0);
    EXPECT_EQ(c[0].id, 1); // the ids default to the end vertex's index
    EXPECT_EQ(c[1].id, 3);
}

TEST(MapItemGeometry, CrossingsOfAVerticalLineUseStrictBoundsAndSortByY)
{
    const std::vector<D2DPoint> zigzag = {{0, 9}, {10, 7}, {0, 5}, {10, 1}};
    const std::vector<LineCrossing> c = CrossVerticalLine(zigzag, {}, 5.0);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_DOUBLE_EQ(c[0].point.y, 3.0);
    EXPECT_DOUBLE_EQ(c[1].point.y, 6.0);
    EXPECT_DOUBLE_EQ(c[2].point.y, 8.0);
    EXPECT_EQ(c[0].id, 3);
    // A line through a vertex is crossed by neither neighbouring segment.
    EXPECT_TRUE(CrossVerticalLine(zigzag, {}, 10.0).empty());
    // Segments along the line are never crossed.
    EXPECT_TRUE(CrossVerticalLine({{5, 0}, {5, 10}}, {}, 5.0).empty());
}

TEST(MapItemGeometry, ClippingKeepsTheInsideRunsWithTheirCrossings)
{
    const D2DBox rect(0, 10, 0, 10);
    struct Case {
        const char* what;
        std::vector<D2DPoint> in;
        std::vector<D2DPoint> out;
        std::vector<int> sides;
    };
    const Case cases[] = {
        {"inside", {{1, 1}, {5, 5}, {9, 2}}, {{1, 1}, {5, 5}, {9, 2}}, {}},
        {"outside", {{-5, -5}, {-1, 20}, {20, 20}}, {}, {}},
        {"in from the left, out at the top",
         {{-2, 2}, {2, 2}, {4, 8}, {4, 12}},
         {{0, 2}, {2, 2}, {4, 8}, {4, 10}},
         {kSideLeft, kSideTop}},
        {"out and back in", {{5, 5}, {5, -5}, {6, -5}, {6, 5}}, {{5, 5}, {5, 0}, {6, 0}, {6, 5}}, {kSideBottom, kSideBottom}},
        // The segment from the inside point runs along x = xmin + 0.001,
        // parallel to the left side: that side gives nothing, the bottom does.
        {"parallel to the tested side", {{0.001, 5}, {0.001, -5}}, {{0.001, 5}, {0.001, 0}}, {kSideBottom}},
    };
    for (const Case& k : cases) {
        std::vector<D2DPoint> pts = k.in;
        const std::vector<RectCrossing> c = ClipPolylineToRect(pts, rect);
        ASSERT_EQ(pts.size(), k.out.size()) << k.what;
        for (size_t i = 0; i < pts.size(); ++i) {
            ASSERT_TRUE(Finite(pts[i])) << k.what;
            EXPECT_NEAR(pts[i].x, k.out[i].x, 1e-12) << k.what << " " << i;
            EXPECT_NEAR(pts[i].y, k.out[i].y, 1e-12) << k.what << " " << i;
        }
        ASSERT_EQ(c.size(), k.sides.size()) << k.what;
        for (size_t i = 0; i < c.size(); ++i)
            EXPECT_EQ(c[i].side, k.sides[i]) << k.what;
    }
}

TEST(MapItemGeometry, PointInPointArrayIsEvenOddWithHalfOpenEdges)
{
    const std::vector<D2DPoint> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    const std::vector<D2DPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const std::vector<D2DPoint>* ring;
        D2DPoint p;
        bool inside;
    };
    const Case cases[] = {
        {&diamond, {5, 5}, true},   {&diamond, {1, 1}, false}, {&diamond, {9.9, 5}, true},
        {&square, {5, 10}, false}, // on the top edge: the upper ends are excluded
        {&square, {5, 0}, true},   // the bottom edge: the lower ends count
        {&square, {-1, 5}, false}, {&square, {11, 5}, false},
        // Level with the diamond's lowest vertex: both edges count (even).
        {&diamond, {2, 0}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsPointInPointArray(*k.ring, k.p), k.inside) << k.p.x << "," << k.p.y;
}

TEST(MapItemGeometry, BorderTicksPointIntoTheFrame)
{
    auto v = BorderTicks({100, 0}, {100, 500}, true, 20.0);
    EXPECT_DOUBLE_EQ(v[0].second.y, 20.0);
    EXPECT_DOUBLE_EQ(v[1].first.y, 500.0);
    EXPECT_DOUBLE_EQ(v[1].second.y, 480.0);
    auto h = BorderTicks({0, 7}, {300, 7}, false, 5.0);
    EXPECT_DOUBLE_EQ(h[0].second.x, 5.0);
    EXPECT_DOUBLE_EQ(h[1].second.x, 295.0);
    EXPECT_DOUBLE_EQ(h[1].second.y, 7.0);
}

TEST(MapItemGeometry, TheFrameOutlineOfAPlanePageIsItsMapRectangle)
{
    zr::model::ZrBasemap page;
    page.SetScale(100.0, 100.0);
    page.SetPageRect(D2DBox(2, 50, 3, 33));
    page.SetMapDataRect(D2DBox(2500, 7300, 1000, 4000));
    FrameOutline o;
    ASSERT_TRUE(BuildFrameOutline(page, *page.GetPageRect(), o));
    EXPECT_FALSE(o.curved);
    EXPECT_DOUBLE_EQ(o.rect.xmin, 2500);
    EXPECT_DOUBLE_EQ(o.rect.xmax, 7300);
    EXPECT_DOUBLE_EQ(o.rect.ymin, 1000);
    EXPECT_DOUBLE_EQ(o.rect.ymax, 4000);
    ASSERT_EQ(o.left.size(), 2u);
    EXPECT_DOUBLE_EQ(o.left[1].y, 4000);   // bottom to top
    EXPECT_DOUBLE_EQ(o.top[1].x, 7300);    // left to right
    EXPECT_DOUBLE_EQ(o.right[1].y, 1000);  // top to bottom
    EXPECT_DOUBLE_EQ(o.bottom[1].x, 2500); // right to left
    EXPECT_EQ(o.ring.size(), 5u);
}

TEST(MapItemGeometry, AGeographicRangeGivesA101PointEdgeEach)
{
    zr::model::ZrBasemap page;
    page.SetCoordinateSystem(QStringLiteral("UTM 50N"), QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m"));
    page.SetRangeNeedsTransform(1);
    page.SetDataRange(D2DBox(116.5, 117.5, 39.5, 40.5));
    page.SetScale(1000, 1000);
    page.SetPageRect(D2DBox(0, 10, 0, 10));
    FrameOutline o;
    ASSERT_TRUE(BuildFrameOutline(page, *page.GetPageRect(), o));
    ASSERT_TRUE(o.curved);
    EXPECT_DOUBLE_EQ(o.rect.xmin, 116.5);
    for (const auto* edge : {&o.left, &o.top, &o.right, &o.bottom})
        EXPECT_EQ(edge->size(), size_t(kFrameEdgePoints));
    EXPECT_EQ(o.ring.size(), size_t(4 * kFrameEdgePoints));
    // The left edge runs up the meridian 116.5 east (west of zone 50's 117).
    EXPECT_LT(o.left.front().x, 500000.0);
    EXPECT_LT(o.left.front().y, o.left.back().y);
    EXPECT_NEAR(o.left.back().x, o.top.front().x, 1e-6);
}
