/*
 * Checks the frame that ties a section layer's page coordinates to distances and values: moving it
 * to another horizontal interval, converting points both ways, shifting, scaling and archiving it.
 * A shared 10 by 5 cm plot, with or without features on it, is changed through the layer or the
 * free functions, then compared with hand-computed numbers or a snapshot taken before. Bits are
 * compared where a call must do nothing, a tolerance is allowed where rounding is expected. The
 * archive test writes one byte array and reads it back whole, in a shorter form and damaged, so
 * its later blocks depend on the layout checked first.
 */
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSecBaseGroup.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLineGeometry.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace zr::model;
using namespace zr::section;

namespace section_frame_tests {

// Plot 2..12 x 1..6 cm showing distances 0..100 (0.1 cm a unit) and values
// 10..60 (0.1 cm a unit).
SectionFrame PlotFrame()
{
    // Distance d lands at 2 + d * 0.1 and value v at 6 - (v - 10) * 0.1, so values grow down the
    // page: 10 lies on the top edge (y 6) and 60 on the bottom edge (y 1).
    SectionFrame f;
    f.PlotRect = D2DBox(2, 12, 1, 6);
    f.DataXMin = 0;
    f.DataXMax = 100;
    f.DataYMin = 10;
    f.DataYMax = 60;
    f.ScaleX = 0.1;
    f.ScaleY = 0.1;
    // The interval and its factor have to agree with the rectangle: 10 cm of width over 100 units
    // gives 0.1. The expected numbers in the tests below are worked out from that.
    f.HorzEnd = 100;
    f.HorzStart = 0;
    f.HorzFactor = 0.1;
    return f;
}

// A layer in page units on PlotFrame holding one feature of every kind: a
// point at x 7, an annotation at 4.5, a curve 2 -> 12 and a triangle ring.
std::unique_ptr<CSecBaseGroup> LayerWithFeatures()
{
    auto g = std::make_unique<CSecBaseGroup>();
    g->SetCoordKind(kCoordPageUnits);
    // The frame is assigned directly, so nothing is re-mapped here; the coordinates that follow
    // are already page positions inside the plot.
    g->Frame = PlotFrame();
    auto point = std::make_unique<D2PointFeature>();
    point->SetPoint(7, 3);
    g->AddPoint(std::move(point));
    auto annote = std::make_unique<D2AnnoteFeature>();
    annote->x = 4.5;
    annote->y = 2;
    annote->SetText(QStringLiteral("label"));
    g->AddAnnote(std::move(annote));
    auto curve = std::make_unique<D2CurveFeature>();
    auto part = std::make_unique<D2Polyline>();
    // Flat x, y pairs for two vertices. They reach from the left edge to the right edge of the
    // plot, so the curve shows what a re-mapping does to both ends.
    const double line[] = {2, 5, 12, 1.5};
    part->AppendVertices(line, 2);
    curve->AddPart(std::move(part));
    g->AddCurve(std::move(curve));
    auto polygon = std::make_unique<D2PolygonFeature>();
    auto ring = std::make_unique<D2Polyline>();
    ring->AddPoint(3, 2);
    ring->AddPoint(5, 2);
    ring->AddPoint(4, 4);
    polygon->AddPart(std::move(ring));
    g->AddPolygon(std::move(polygon));
    return g;
}

// Every coordinate of the layer, x and y, in a fixed order.
std::vector<double> Coordinates(const CBaseGroup& g)
{
    // The order is points, annotations, curve vertices, then ring vertices. LayerWithFeatures
    // gives 14 numbers, with the point's x at index 0; the expected lists and the index used in
    // the tests rely on this.
    std::vector<double> out;
    for (int i = 0; i < g.GetPointCount(); ++i)
        out.insert(out.end(), {g.GetPoint(i)->x, g.GetPoint(i)->y});
    for (int i = 0; i < g.GetAnnoteCount(); ++i)
        out.insert(out.end(), {g.GetAnnote(i)->x, g.GetAnnote(i)->y});
    for (int i = 0; i < g.GetCurveCount(); ++i)
        for (int k = 0; k < g.GetCurve(i)->GetPartCount(); ++k) {
            const D2Polyline* part = g.GetCurve(i)->GetPart(k);
            for (int v = 0; v < part->GetCount(); ++v)
                out.insert(out.end(), {part->GetPoint(v)->x, part->GetPoint(v)->y});
        }
    for (int i = 0; i < g.GetPolygonCount(); ++i)
        for (int k = 0; k < g.GetPolygon(i)->GetPartCount(); ++k) {
            const D2Polyline* ring = g.GetPolygon(i)->GetPart(k);
            for (int v = 0; v < ring->GetCount(); ++v)
                out.insert(out.end(), {ring->GetPoint(v)->x, ring->GetPoint(v)->y});
        }
    return out;
}

// Stricter than comparing with ==, since 0.0 and -0.0 differ in their bits, and NaNs with the same
// bits count as equal.
void ExpectSameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // Stops the loop from reading past the end of b. A fatal failure leaves this helper but not
    // the test that called it.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0) << "coordinate " << i;
}

void ExpectFrameBits(const SectionFrame& a, const SectionFrame& b)
{
    // Comparing the whole object works while the frame is plain numbers without gaps. A new field
    // that brings padding would add bytes with no defined value, and equal frames could then
    // differ here.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(SectionFrame)), 0);
}

} // namespace section_frame_tests
using namespace section_frame_tests;

TEST(SectionFrameRange, ANewIntervalMovesEveryFeatureKindAndOnlyX)
{
    // The layer holds a point, an annotation, a curve and a polygon, so a kind left out of the
    // re-mapping shows up as an old x in the list below.
    auto g = LayerWithFeatures();
    D2DBox before;
    g->GetDataExtent(&before);
    // Asks for the curve's box before the change, so that a box kept from this call and not
    // renewed would be caught by the checks after it.
    g->GetCurve(0)->GetBoundRect();

    // 0..200 onto the same plot width: half the page units per unit.
    g->SetHorizontalRange(200, 0);
    // The setter takes the end first and the start second, the reverse of the usual reading order.
    EXPECT_EQ(g->GetHorizontalEnd(), 200);
    EXPECT_EQ(g->GetHorizontalStart(), 0);
    EXPECT_DOUBLE_EQ(g->Frame.HorzFactor, 0.05);
    EXPECT_DOUBLE_EQ(g->Frame.ScaleX, 0.1); // as built
    // A page x becomes 2 + (x - 2) / 2, so 7 goes to 4.5, 4.5 to 3.25, 12 to 7, and the left edge
    // 2 stays. Each y is the one the layer was built with.
    const std::vector<double> expected{4.5, 3, 3.25, 2, 2, 5, 7, 1.5, 2.5, 2, 3.5, 2, 3, 4};
    const std::vector<double> got = Coordinates(*g);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_DOUBLE_EQ(got[i], expected[i]) << "coordinate " << i;

    // The cached boxes follow: the curve's own box and the group's extent.
    const D2DBox* curveBox = g->GetCurve(0)->GetBoundRect();
    EXPECT_DOUBLE_EQ(curveBox->xmin, 2);
    EXPECT_DOUBLE_EQ(curveBox->xmax, 7);
    // The annotation's cached box is expected to be empty after the change, not shifted along with
    // its anchor.
    EXPECT_TRUE(g->GetAnnote(0)->CachedBoundRect().IsEmpty());
    D2DBox after;
    g->GetDataExtent(&after);
    // Compares just the direction, because the extent may cover more than the vertices; the
    // curve's right end alone goes from 12 to 7.
    EXPECT_LT(after.xmax, before.xmax);
}

TEST(SectionFrameRange, SameIntervalIsBitIdenticalTwiceMovesOnceBackRestores)
{
    auto g = LayerWithFeatures();
    const std::vector<double> original = Coordinates(*g);
    const SectionFrame frame = g->Frame;

    // Asks for the interval the frame already has, which must leave features and frame untouched
    // down to the last bit.
    g->SetHorizontalRange(100, 0);
    ExpectSameBits(Coordinates(*g), original);
    ExpectFrameBits(g->Frame, frame);

    // Values whose re-mapping onto the same interval would not round back
    // exactly: the current interval must not be mapped at all.
    {
        auto odd = LayerWithFeatures();
        odd->Frame.PlotRect.xmin = 2.3;
        odd->Frame.PlotRect.xmax = 12.7;
        odd->Frame.HorzStart = 0.1;
        odd->Frame.HorzEnd = 7.3;
        // The plot is 10.4 wide (2.3 to 12.7) and the interval 7.2 (0.1 to 7.3), so the stored
        // factor fits both, but none of these numbers is exact in binary.
        odd->Frame.HorzFactor = 10.4 / 7.2;
        // Sevenths have no finite binary form either, so going from page x to distance and back
        // could change the last bits of these vertices.
        for (int i = 0; i < 3; ++i)
            odd->GetCurve(0)->GetPart(0)->AddPoint(2.3 + (i + 1) / 7.0, 2);
        const std::vector<double> oddOriginal = Coordinates(*odd);
        const SectionFrame oddFrame = odd->Frame;
        odd->SetHorizontalRange(7.3, 0.1);
        ExpectSameBits(Coordinates(*odd), oddOriginal);
        ExpectFrameBits(odd->Frame, oddFrame);
    }

    // A shifted and narrowed interval, set twice.
    g->SetHorizontalRange(80, -20);
    // The interval -20..80 is still 100 wide, so the factor stays 0.1 and every x moves 2 cm to
    // the right; the point goes from 7 to 9.
    const std::vector<double> once = Coordinates(*g);
    const SectionFrame movedFrame = g->Frame;
    // The second call meets the interval set by the first. Applying the shift again would put the
    // point at 11.
    g->SetHorizontalRange(80, -20);
    ExpectSameBits(Coordinates(*g), once);
    ExpectFrameBits(g->Frame, movedFrame);
    EXPECT_DOUBLE_EQ(once[0], 2 + 70 * 0.1); // d 50 sits 70 units into -20..80

    g->SetHorizontalRange(100, 0);
    const std::vector<double> back = Coordinates(*g);
    ASSERT_EQ(back.size(), original.size());
    // The way back is a second real mapping, so rounding may leave tiny differences and bit
    // equality would ask too much.
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], original[i], 1e-12) << "coordinate " << i;
    EXPECT_DOUBLE_EQ(g->Frame.HorzFactor, 0.1);
}

TEST(SectionFrameRange, UnusableIntervalsLeaveTheLayerUnchanged)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double end, start;
    };
    // Widths are not enough to tell these apart. The sentinels differ by a finite 6.8e38, yet
    // mapping onto them would press every x to the plot's middle, 7. The last pair has finite
    // ends, but their difference is infinite and would give a factor of 0.
    const Case cases[] = {
        {"end equals start", 50, 50},
        {"the shared-range sentinels", -3.4e38, 3.4e38},
        {"the sentinels the other way", 3.4e38, -3.4e38},
        {"infinite end", inf, 0},
        {"infinite start", 10, -inf},
        {"not a number", nan, 0},
        {"an interval whose width overflows", 1.7e308, -1.7e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new layer for each case keeps a change made by one from hiding or causing a failure in
        // the next.
        auto g = LayerWithFeatures();
        const std::vector<double> original = Coordinates(*g);
        const SectionFrame frame = g->Frame;
        g->SetHorizontalRange(c.end, c.start);
        ExpectSameBits(Coordinates(*g), original);
        ExpectFrameBits(g->Frame, frame);
    }

    // A frame that never got a place, or one with a degenerate stored
    // interval, cannot be re-mapped either.
    for (const bool emptyRect : {true, false}) {
        SCOPED_TRACE(emptyRect ? "empty plot" : "stored interval of zero width");
        auto g = LayerWithFeatures();
        if (emptyRect)
            g->Frame.PlotRect = D2DBox();
        else
            g->Frame.HorzStart = g->Frame.HorzEnd;
        const std::vector<double> original = Coordinates(*g);
        const SectionFrame frame = g->Frame;
        // The interval 0..200 is usable in itself, as the first test shows, so here the frame's
        // own state has to stop the call. With a stored width of zero, no distance can be worked
        // out from a page x.
        g->SetHorizontalRange(200, 0);
        ExpectSameBits(Coordinates(*g), original);
        ExpectFrameBits(g->Frame, frame);
    }
}

TEST(SectionFrameRange, RemapFunctionMatchesTheLayersMapping)
{
    // One x through the free function as a holder with its own features
    // would re-map it, against the layer's own re-mapping.
    auto g = LayerWithFeatures();
    // Read before the layer is re-mapped, since the point's x is overwritten by that call.
    const double x = g->GetPoint(0)->x;
    // The arguments are the x, the plot's left and right edge, the old end and start, then the new
    // end and start. Page x 7 is distance 50, which lies 20 units into 30..250 and lands at about
    // 2.909.
    const double mapped = RemapHorizontalX(x, 2, 12, 100, 0, 250, 30);
    g->SetHorizontalRange(250, 30);
    // Exact equality is intended: features re-mapped by a holder have to stay aligned with those
    // the layer re-maps itself.
    EXPECT_EQ(g->GetPoint(0)->x, mapped);
    EXPECT_DOUBLE_EQ(mapped, 2 + (50 - 30) * (10.0 / 220));
    // A new interval of zero width, or a plot of zero width in the next check, gives the x back
    // unchanged instead of dividing by zero.
    EXPECT_EQ(RemapHorizontalX(x, 2, 12, 100, 0, 5, 5), x);
    EXPECT_EQ(RemapHorizontalX(x, 2, 2, 100, 0, 200, 0), x);
}

TEST(SectionFramePoints, InsideIsStrictAndOutOfRangeGivesTheBoundItself)
{
    const SectionFrame f = PlotFrame();
    struct In {
        double x, y;
        bool inside;
    };
    // A point on any of the four edges counts as outside, while one a millionth within the left
    // and top edges counts as inside.
    const In inside[] = {{7, 3, true},     {2, 3, false},  {12, 3, false},        {7, 1, false},
                         {7, 6, false},    {2.000001, 5.999999, true}, {1, 3, false}, {7, 7, false}};
    for (const In& c : inside)
        EXPECT_EQ(PtInFrame(f, c.x, c.y), c.inside) << c.x << ", " << c.y;

    struct Map {
        double a, b;
        double x, y;
    };
    // Section to page: in range through the mapping; a distance below
    // DataXMin gives DataXMin itself (0), not the plot's left edge (2).
    const Map toPage[] = {{50, 35, 7, 3.5},   {0, 10, 2, 6},     {100, 60, 12, 1},
                          {-5, 35, 0, 3.5},   {120, 35, 100, 3.5}, {50, 5, 7, 10},
                          {50, 70, 7, 60}};
    // Values behave like distances: 5 gives 10 and 70 gives 60. The axes are handled apart, so an
    // out-of-range distance still comes with a mapped value and the other way round.
    for (const Map& c : toPage) {
        const D2DPoint p = SectionToPage(f, c.a, c.b);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.a << ", " << c.b;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.a << ", " << c.b;
    }
    // Page to section: a page x left of the frame gives its left edge (2).
    const Map toSection[] = {{7, 3.5, 50, 35},  {2, 6, 0, 10},   {12, 1, 100, 60},
                             {1, 3.5, 2, 35},   {13, 3.5, 12, 35}, {7, 0.5, 50, 1},
                             {7, 6.5, 50, 6}};
    // The edges themselves are in range here, unlike in PtInFrame: page (2, 6) gives distance 0
    // and value 10. Beyond them the page bound comes back, so y 0.5 gives 1 and y 6.5 gives 6.
    for (const Map& c : toSection) {
        const D2DPoint s = PageToSection(f, c.a, c.b);
        EXPECT_DOUBLE_EQ(s.x, c.x) << c.a << ", " << c.b;
        EXPECT_DOUBLE_EQ(s.y, c.y) << c.a << ", " << c.b;
    }

    // The layer's virtuals answer the same.
    CSecBaseGroup g;
    // One case for each virtual is picked where a plain linear mapping would answer differently,
    // so the strict edge and the bounds are shown to apply through the layer too.
    g.Frame = f;
    EXPECT_FALSE(g.PtInFrame(2, 3));
    EXPECT_DOUBLE_EQ(g.SectionToPage(-5, 35).x, 0);
    EXPECT_DOUBLE_EQ(g.PageToSection(1, 3.5).x, 2);
}

TEST(SectionFramePoints, SharedRangeMapsThroughTheCurrentInterval)
{
    // After the view gave the layer -100..100, distance 0 sits mid-plot.
    SectionFrame f = PlotFrame();
    HorizontalRemap remap;
    // Asserted because the checks below would otherwise read a frame still on 0..100, where
    // distance 0 sits on the left edge.
    ASSERT_TRUE(SetFrameHorizontalRange(f, 100, -100, remap));
    // The factor is now 10 / 200 = 0.05, and distance 0 is 100 units from the new start: 2 + 100 *
    // 0.05 = 7.
    EXPECT_DOUBLE_EQ(SectionToPage(f, 0, 10).x, 7);
    EXPECT_DOUBLE_EQ(PageToSection(f, 7, 6).x, 0);
    EXPECT_DOUBLE_EQ(SectionToPage(f, 100, 10).x, 12);
}

TEST(SectionFrameScale, ScaleCases)
{
    struct Case {
        const char* what;
        double sx, sy, cx, cy, nx, ny;
        D2DBox rect;
        double scaleX, scaleY, horzFactor;
    };
    // The numbers are the two scales, the fixed point and the place it moves to. A coordinate
    // becomes n + (old - c) * s; in the last case the left edge goes to 3 + 2 = 5 and the top to 2
    // + (6 - 1) * 0.5 = 4.5.
    const Case cases[] = {
        {"identity about any point", 1, 1, 5, 4, 5, 4, D2DBox(2, 12, 1, 6), 0.1, 0.1, 0.1},
        {"double width about the left edge", 2, 1, 2, 0, 2, 0, D2DBox(2, 22, 1, 6), 0.2, 0.1, 0.2},
        {"half height about the top, moved", 1, 0.5, 0, 1, 3, 2, D2DBox(5, 15, 2, 4.5), 0.1, 0.05, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionFrame f = PlotFrame();
        ScaleFrame(f, c.sx, c.sy, c.cx, c.cy, c.nx, c.ny);
        EXPECT_DOUBLE_EQ(f.PlotRect.xmin, c.rect.xmin);
        EXPECT_DOUBLE_EQ(f.PlotRect.xmax, c.rect.xmax);
        EXPECT_DOUBLE_EQ(f.PlotRect.ymin, c.rect.ymin);
        EXPECT_DOUBLE_EQ(f.PlotRect.ymax, c.rect.ymax);
        // ScaleX and HorzFactor both follow the x scale and ScaleY the y scale, so distances still
        // fall inside the resized plot.
        EXPECT_DOUBLE_EQ(f.ScaleX, c.scaleX);
        EXPECT_DOUBLE_EQ(f.ScaleY, c.scaleY);
        EXPECT_DOUBLE_EQ(f.HorzFactor, c.horzFactor);
        // Data ranges and the interval never change.
        EXPECT_EQ(f.DataXMin, 0);
        EXPECT_EQ(f.DataXMax, 100);
        EXPECT_EQ(f.DataYMin, 10);
        EXPECT_EQ(f.DataYMax, 60);
        EXPECT_EQ(f.HorzStart, 0);
        EXPECT_EQ(f.HorzEnd, 100);
    }

    SectionFrame f = PlotFrame();
    OffsetFrame(f, 1.5, -0.5);
    EXPECT_DOUBLE_EQ(f.PlotRect.xmin, 3.5);
    EXPECT_DOUBLE_EQ(f.PlotRect.xmax, 13.5);
    EXPECT_DOUBLE_EQ(f.PlotRect.ymin, 0.5);
    EXPECT_DOUBLE_EQ(f.PlotRect.ymax, 5.5);
    // A shift changes no width, so the factor has to stay exactly as it was.
    EXPECT_EQ(f.HorzFactor, 0.1);

    // A frame not yet placed keeps its empty rectangle.
    SectionFrame unplaced;
    // Neither call may turn the empty rectangle into one that looks placed, whatever the shift or
    // the target point.
    OffsetFrame(unplaced, -20, -20);
    ScaleFrame(unplaced, 2, 2, 0, 0, -5, -5);
    EXPECT_TRUE(unplaced.PlotRect.IsEmpty());
}

namespace section_frame_tests {

// A strip whose vertical scale stays when the page scales it, as a
// point-location strip's does: its override is what the page reaches.
class KeepsScaleY : public CSecBaseGroup {
public:
    void ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny) override
    {
        // The base method scales ScaleY with the rest, so the value is saved first and put back
        // after. The rectangle and the horizontal factor keep their scaled values.
        const double keep = Frame.ScaleY;
        CSecBaseGroup::ScaleFrame(sx, sy, cx, cy, nx, ny);
        Frame.ScaleY = keep;
        ++scaled;
    }
    void OffsetFrame(double dx, double dy) override
    {
        CSecBaseGroup::OffsetFrame(dx, dy);
        ++offset;
    }
    // The counters show that the group's Scale and Offset reach these overrides, and do so once
    // per call.
    int scaled = 0;
    int offset = 0;
};

} // namespace section_frame_tests

TEST(SectionFrameScale, ThePagesMoveAndScaleCarryTheFrameThroughTheOverrides)
{
    auto g = LayerWithFeatures();
    g->Offset(1, 2, true);
    EXPECT_DOUBLE_EQ(g->GetPoint(0)->x, 8);
    EXPECT_DOUBLE_EQ(g->Frame.PlotRect.xmin, 3);
    EXPECT_DOUBLE_EQ(g->Frame.PlotRect.ymax, 8);
    // Scales about (3, 3), the plot's lower left corner after the move: the point goes from 8 to 3
    // + 5 * 2 = 13 and the right edge from 13 to 23, while ymin stays at 3.
    g->Scale(2, 0.5, 3, 3, 3, 3);
    EXPECT_DOUBLE_EQ(g->GetPoint(0)->x, 13);
    EXPECT_DOUBLE_EQ(g->Frame.PlotRect.xmax, 23);
    EXPECT_DOUBLE_EQ(g->Frame.PlotRect.ymin, 3);
    EXPECT_DOUBLE_EQ(g->Frame.HorzFactor, 0.2);
    EXPECT_DOUBLE_EQ(g->Frame.ScaleY, 0.05);
    // A layer that may not move keeps its frame with its features.
    g->movable = false;
    // If the frame moved while the features stayed, page positions would no longer give the right
    // distances.
    g->Offset(5, 5, false);
    EXPECT_DOUBLE_EQ(g->Frame.PlotRect.xmin, 3);

    KeepsScaleY strip;
    strip.Frame = PlotFrame();
    // Called through the base type, so the overrides are reached only by virtual dispatch.
    CBaseGroup& asGroup = strip;
    // Stretches y about the bottom edge, taking ymax to 1 + 5 * 2 = 11. ScaleY would become 0.2
    // without the override.
    asGroup.Scale(1, 2, 0, 1, 0, 1);
    asGroup.Offset(0.5, 0, true);
    EXPECT_EQ(strip.scaled, 1);
    EXPECT_EQ(strip.offset, 1);
    EXPECT_DOUBLE_EQ(strip.Frame.ScaleY, 0.1);
    EXPECT_DOUBLE_EQ(strip.Frame.PlotRect.ymax, 11);
    EXPECT_DOUBLE_EQ(strip.Frame.PlotRect.xmin, 2.5);
}

TEST(SectionFrameWorld, StationsOfAMonotonicLineComeBack)
{
    // A north-east line with uneven spacing; the section starts at 0.
    SectionLineGeometry geometry;
    // Steps of 6 to 40 along a slightly bent line, with the distances left at 0 for the projection
    // to fill in.
    for (const double t : {0.0, 10.0, 25.0, 31.0, 60.0, 100.0})
        geometry.Stations.push_back({1000 + t, 5000 + t + 0.01 * t * t, 0});
    const int start = ProjectLineGeometry(geometry);
    // The result is used as an index right below, so the test stops here if it is not the first
    // station.
    ASSERT_EQ(start, 0);
    // Added to a station's distance, this offset puts the start station at 0.
    geometry.DistanceOffset = -geometry.Stations[start].distance;

    SectionFrame f = PlotFrame();
    // Data range and interval both end at the last station, and the factor spreads that length
    // over the plot's 10 cm, so the last station falls on the right edge.
    f.DataXMax = f.HorzEnd = geometry.Stations.back().distance + geometry.DistanceOffset;
    f.HorzFactor = f.ScaleX = 10 / f.HorzEnd;
    for (const StationPoint& s : geometry.Stations) {
        double px = 0, py = 0;
        WorldToPage(f, geometry, s.x, s.y, 42.5, px, py);
        EXPECT_NEAR(px, 2 + (s.distance + geometry.DistanceOffset) * f.HorzFactor, 1e-12);
        EXPECT_DOUBLE_EQ(py, 6 - (42.5 - 10) * 0.1);
        double x = 0, y = 0, v = 0;
        // Feeds the page point straight back. World coordinates are in the thousands and pass
        // through more steps, hence their wider tolerance than the value's.
        PageToWorld(f, geometry, px, py, x, y, v);
        EXPECT_NEAR(x, s.x, 1e-9);
        EXPECT_NEAR(y, s.y, 1e-9);
        EXPECT_NEAR(v, 42.5, 1e-12);
    }
}

TEST(SectionFrameArchive, FrameAndGeometryRoundTripAndDamageChangesNothing)
{
    SectionFrame frame = PlotFrame();
    frame.HorzStart = -0.1; // values that do not print exactly
    frame.HorzFactor = 1.0 / 3.0;
    SectionLineGeometry geometry;
    geometry.CentreX = 123456.789;
    geometry.CentreY = -0.3;
    geometry.DistanceOffset = 7.0 / 3.0;
    geometry.AxisAngle = 0.7853981633974483;
    // Each station is x, y and distance, in that order.
    geometry.Stations = {{1, 2, 3}, {4.1, 5.2, 6.3}};

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        CSecBaseGroup g;
        g.Frame = frame;
        WriteSectionFrame(ar, g.Frame);
        WriteSectionLineGeometry(ar, geometry);
    }
    // The frame takes 13 doubles, the geometry 4, then come a 4-byte count and 3 doubles for each
    // of two stations: 188 bytes. The offsets in the damaged cases below are taken from this
    // layout.
    ASSERT_EQ(bytes.size(), 13 * 8 + 4 * 8 + 4 + 2 * 3 * 8);
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        SectionFrame read;
        SectionLineGeometry readGeometry;
        ReadSectionFrame(ar, read);
        ReadSectionLineGeometry(ar, readGeometry);
        ExpectFrameBits(read, frame);
        EXPECT_EQ(readGeometry.CentreX, geometry.CentreX);
        EXPECT_EQ(readGeometry.DistanceOffset, geometry.DistanceOffset);
        EXPECT_EQ(readGeometry.AxisAngle, geometry.AxisAngle);
        ASSERT_EQ(readGeometry.Stations.size(), 2u);
        EXPECT_EQ(readGeometry.Stations[1].x, 4.1);
        EXPECT_EQ(readGeometry.Stations[1].distance, 6.3);
    }
    {
        // Records from before the horizontal interval hold ten values.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        SectionFrame read;
        // A marker that differs from the stored 100, to show that the short read leaves this field
        // alone.
        read.HorzEnd = 77;
        ReadSectionFrame(ar, read, false);
        EXPECT_EQ(read.ScaleY, frame.ScaleY);
        EXPECT_EQ(read.HorzEnd, 77);
        double next = 0;
        ar >> next;
        // The next number in the stream is the eleventh, so the short read took exactly ten and a
        // following record would start at the right place.
        EXPECT_EQ(next, frame.HorzEnd);
    }
    {
        // Cut inside the frame: the frame keeps what it had.
        QByteArray cut = bytes.left(12 * 8);
        QBuffer buffer(&cut);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        SectionFrame read;
        const SectionFrame untouched = read;
        EXPECT_THROW(ReadSectionFrame(ar, read), CArchiveException);
        ExpectFrameBits(read, untouched);
    }
    {
        // A station count beyond the bytes left, and one cut short.
        for (const std::int32_t count : {std::int32_t{1000000000}, std::int32_t{3}, std::int32_t{-1}}) {
            SCOPED_TRACE(count);
            // Drops the frame, so the geometry starts at byte 0 and its count sits after four
            // doubles, at byte 32.
            QByteArray damaged = bytes.mid(13 * 8);
            const qint64 at = 4 * 8;
            std::memcpy(damaged.data() + at, &count, sizeof count);
            QBuffer buffer(&damaged);
            buffer.open(QIODevice::ReadOnly);
            CArchive ar(&buffer, CArchive::load);
            SectionLineGeometry read;
            // Old contents to be kept. The four leading doubles are intact in the stream, so
            // CentreX staying 9 shows that nothing is stored until the stations have been read.
            read.CentreX = 9;
            read.Stations = {{7, 7, 7}};
            EXPECT_THROW(ReadSectionLineGeometry(ar, read), CArchiveException);
            EXPECT_EQ(read.CentreX, 9);
            ASSERT_EQ(read.Stations.size(), 1u);
            EXPECT_EQ(read.Stations[0].x, 7);
        }
    }
}
