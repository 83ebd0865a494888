/*
 * Checks how sampled values along a survey line become filled lobes beside a baseline, and how
 * those lobes are stacked, stored and painted. The build tests put lines into a SurveyDb, set the
 * parameters, call BuildProfilePlot and compare the rings of the polygons it leaves: part 0 is the
 * trace, part 1 the baseline points under it, and part 2, with smoothing, a denser copy of the
 * trace. The drawing tests skip the build; they add handmade lobes to a plot owned by a laid-out
 * page, paint into a small image and read single pixels.
 */
#include "map/items/CProfilePlot.h"
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/model/RowBandDraw.h"
#include "ItemRecordTestSupport.h"
#include "SurveyLayerTestSupport.h"
#include "TestSupport.h"

#include "libs/geodesy/ZrTransform.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace zr::items;
using namespace zr::items::test;
using namespace surveytest;
using zr::model::D2DPoint;
using zr::model::D2PolygonFeature;
using zr::model::D2Polyline;

namespace {

constexpr std::int32_t kRed = 0x0000FF;  // 0x00BBGGRR
// Red sits in the low byte, the reverse of Qt's QRgb: passed straight to QColor, this value would
// come out red. Pixel checks therefore go through Rgb() with separate channels.
constexpr std::int32_t kBlue = 0xFF0000;

class ProfilePlot : public surveytest::SurveyItemTest {};

// Offsets of one map unit per value unit along the line's normal.
ProfilePlotParam PlainProfile()
{
    ProfilePlotParam p;
    // With scale 1 and base 0 the offset equals the sample value, so expected rings can be read
    // off the input: a value of 2 at (10, 0) on a line running east puts the trace at (10, 2).
    p.ProfileChannel = 2; // SurveyDb's "Value"
    p.ProfileScale = 1.0;
    p.ProfileBase = 0.0;
    p.PositiveFillColor = kBlue;
    p.NegativeFillColor = kRed;
    // Both flags at 1 together with Order 0 store the below lobes first and keep each kind in the
    // order of the line. Tests that take polygon 0 as the below lobe rely on this.
    p.PositiveInvert = 1;
    p.NegativeInvert = 1;
    p.Order = 0;
    return p;
}

using Ring = std::vector<std::pair<double, double>>;

// A polygon without that part gives an empty ring, because the loop tests the pointer before it
// asks for the count. A lost part then shows up as a wrong size and not as a crash.
Ring RingOf(const D2PolygonFeature& p, int ring)
{
    Ring out;
    const D2Polyline* r = p.GetPart(ring);
    for (int i = 0; r && i < r->GetCount(); ++i)
        out.emplace_back(r->GetPoint(i)->x, r->GetPoint(i)->y);
    return out;
}

// Keeps the points in the given order and adds no closing vertex, so a ring that has to end where
// it began must repeat its first point.
std::unique_ptr<D2Polyline> Line(const Ring& points)
{
    auto line = std::make_unique<D2Polyline>();
    for (const auto& [x, y] : points)
        line->AddPoint(x, y);
    return line;
}

std::unique_ptr<D2PolygonFeature> Lobe(const Ring& trace, const Ring& base, std::int32_t fill)
{
    // The trace has to go in first, since both the drawing and RingOf find the rings by index. An
    // empty base leaves the lobe with one part, which makes the renderers work from the chord
    // between the trace's ends.
    auto lobe = std::make_unique<D2PolygonFeature>();
    lobe->fillColor = fill;
    lobe->AddPart(Line(trace));
    if (!base.empty())
        lobe->AddPart(Line(base));
    return lobe;
}

// The plot drawn by its own renderer on a white 220 x 220 image (page of
// SetUpPage: device x = map x + 10, device y = 210 - map y).
QImage Draw(zr::model::CBaseGroup& group, zr::model::ZrBasemap& page, int alpha = 255)
{
    QImage image(220, 220, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. After this fill, white means that nothing was painted
    // there.
    image.fill(Qt::white);
    QPainter painter(&image);
    zr::model::MapDrawContext* ctx = page.GetDrawContext();
    // The device rectangle and the painter must both be set in the page's context before the group
    // draws, because the group gets its conversion from map to pixels through that context.
    ctx->SetDeviceRect(zr::model::ZrRect{0, 0, 220, 220});
    ctx->AttachDC(&painter);
    group.DrawGdiPlus(&painter, ctx, alpha);
    painter.end();
    // The context stays with the page while the painter ends with this function, so it is detached
    // here to leave no dangling pointer for the next drawing.
    ctx->AttachDC(nullptr);
    return image;
}

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// Rings compared to a millionth (the offsets go through sin and cos).
void ExpectRing(const Ring& got, const Ring& want)
{
    // A failed ASSERT leaves only this helper, not the calling test. It is still needed, as the
    // loop indexes both rings by the length of the first.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << i;
    }
}

} // namespace

TEST_F(ProfilePlot, LobesCloseAtTheLastBaselinePointAndAtEachCrossing)
{
    // Trace and base rings have equal lengths and match index by index: the lobe's start point,
    // one point per sample, then its end point. That is why the base repeats (0, 0) and (30, 0).
    // In the second case the value goes from 1 at x 10 to -1 at x 20, so the crossing lies
    // halfway, at 15, and both neighbouring lobes contain it.
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<bool> above; // per lobe, in stored order
        std::vector<Ring> traces, bases;
    } cases[] = {
        {"wholly above", {1, 2, 1, 3}, {true},
         {{{0, 0}, {0, 1}, {10, 2}, {20, 1}, {30, 3}, {30, 0}}},
         {{{0, 0}, {0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 0}}}},
        // Order 0: the below list first, the above one on top.
        {"one crossing", {1, 1, -1, -1}, {false, true},
         {{{15, 0}, {20, -1}, {30, -1}, {30, 0}}, {{0, 0}, {0, 1}, {10, 1}, {15, 0}}},
         {{{15, 0}, {20, 0}, {30, 0}, {30, 0}}, {{0, 0}, {0, 0}, {10, 0}, {15, 0}}}},
        // The base value itself lies below: 1 then 0 crosses at the second sample.
        {"base counts as below", {1, 0, 0, 0}, {false, true},
         {{{10, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 0}}, {{0, 0}, {0, 1}, {10, 0}}},
         {{{10, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 0}}, {{0, 0}, {0, 0}, {10, 0}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SurveyDb s(dir.Path());
        s.AddLine(QStringLiteral("1"), {0, 10, 20, 30}, {0, 0, 0, 0}, k.values);
        CProfilePlot plot;
        plot.SetPlotParam(PlainProfile());
        ASSERT_TRUE(plot.BuildProfilePlot(s.db));
        // Must stop the case on a mismatch, because the loop below uses the polygon index on the
        // expected vectors as well.
        ASSERT_EQ(plot.GetPolygonCount(), int(k.above.size()));
        for (int i = 0; i < plot.GetPolygonCount(); ++i) {
            const D2PolygonFeature& lobe = *plot.GetPolygon(i);
            EXPECT_EQ(lobe.fillColor, k.above[size_t(i)] ? kBlue : kRed) << i;
            EXPECT_EQ(lobe.GetPartCount(), 2) << i;
            // ExpectRing reports lines of its own body; this trace adds the number of the lobe
            // that failed.
            SCOPED_TRACE(i);
            ExpectRing(RingOf(lobe, 0), k.traces[size_t(i)]);
            ExpectRing(RingOf(lobe, 1), k.bases[size_t(i)]);
        }
    }
}

TEST_F(ProfilePlot, ALongStepBreaksTheLobeOnlyWithAGapLimit)
{
    // The steps are 10, 90 and 10. A limit of 0 means no limit, so one lobe spans the line; with
    // 50 only the middle step is too long and the lobe breaks there.
    for (double gap : {0.0, 50.0}) {
        SCOPED_TRACE(gap);
        SurveyDb s(dir.Path());
        s.AddLine(QStringLiteral("1"), {0, 10, 100, 110}, {0, 0, 0, 0}, {1, 1, 1, 1});
        CProfilePlot plot;
        ProfilePlotParam p = PlainProfile();
        p.MaxDownLineGap = gap;
        plot.SetPlotParam(p);
        ASSERT_TRUE(plot.BuildProfilePlot(s.db));
        if (gap == 0.0) {
            ASSERT_EQ(plot.GetPolygonCount(), 1);
            // Four samples plus the baseline point at either end.
            EXPECT_EQ(RingOf(*plot.GetPolygon(0), 0).size(), 6u);
            continue;
        }
        ASSERT_EQ(plot.GetPolygonCount(), 2);
        // The lobe before the gap ends on the measured position of its last sample.
        ExpectRing(RingOf(*plot.GetPolygon(0), 0), Ring{{0, 0}, {0, 1}, {10, 1}, {10, 0}});
        ExpectRing(RingOf(*plot.GetPolygon(0), 1), Ring{{0, 0}, {0, 0}, {10, 0}, {10, 0}});
        // After the gap the next lobe starts afresh from its own baseline point at (100, 0), with
        // no link back to x 10.
        ExpectRing(RingOf(*plot.GetPolygon(1), 0), Ring{{100, 0}, {100, 1}, {110, 1}, {110, 0}});
    }
}

// The offset direction must not depend on the way a line was surveyed. A positive value moves the
// trace towards +y on lines running east or west, and towards +x on lines running north or south.
TEST_F(ProfilePlot, OppositeRunningLinesPutPositiveLobesOnTheSameSide)
{
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        double dx, dy; // where a positive value moves the trace
    } cases[] = {
        {"east", {0, 10, 20}, {0, 0, 0}, 0, 1},
        {"west", {20, 10, 0}, {0, 0, 0}, 0, 1},
        {"north", {0, 0, 0}, {0, 10, 20}, 1, 0},
        {"south", {0, 0, 0}, {20, 10, 0}, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SurveyDb s(dir.Path());
        s.AddLine(QStringLiteral("1"), k.xs, k.ys, {2, 2, 2});
        CProfilePlot plot;
        plot.SetPlotParam(PlainProfile());
        ASSERT_TRUE(plot.BuildProfilePlot(s.db));
        ASSERT_EQ(plot.GetPolygonCount(), 1);
        const Ring trace = RingOf(*plot.GetPolygon(0), 0);
        const Ring base = RingOf(*plot.GetPolygon(0), 1);
        // Index 1 is the first sample. At index 0 trace and base share the lobe's start point, so
        // the difference there would be zero for whatever direction.
        EXPECT_NEAR(trace[1].first - base[1].first, 2 * k.dx, 1e-9);
        EXPECT_NEAR(trace[1].second - base[1].second, 2 * k.dy, 1e-9);
    }
}

TEST_F(ProfilePlot, SmoothGivesEveryLobeThreeRings)
{
    // The values change sign between x 30 and x 20, and the step from 40 to 200 is longer than the
    // limit of 100 set below. That makes three lobes: 1, 3, 2 above, -1, -2 below and 4, 5, 4
    // above.
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 10, 20, 30, 40, 200, 210, 220}, {0, 0, 0, 0, 0, 0, 0, 0},
              {1, 3, 2, -1, -2, 4, 5, 4});
    CProfilePlot plot;
    ProfilePlotParam p = PlainProfile();
    p.Smooth = 1;
    p.MaxDownLineGap = 100.0;
    plot.SetPlotParam(p);
    ASSERT_TRUE(plot.BuildProfilePlot(s.db));
    ASSERT_EQ(plot.GetPolygonCount(), 3);
    for (int i = 0; i < plot.GetPolygonCount(); ++i) {
        const D2PolygonFeature& lobe = *plot.GetPolygon(i);
        ASSERT_EQ(lobe.GetPartCount(), 3) << i;
        // The smoothed copy starts where the trace does.
        EXPECT_EQ(RingOf(lobe, 2).front(), RingOf(lobe, 0).front()) << i;
    }

    // Off a page the step is tiny: a 10 km lobe is not smoothed into
    // millions of points.
    SurveyDb wide(dir.Path());
    wide.AddLine(QStringLiteral("1"), {0, 5000, 10000}, {0, 0, 0}, {1, 2, 1});
    CProfilePlot far;
    // The steps are now 5000 long, so the limit of 100 left in p would break the line at each of
    // them.
    p.MaxDownLineGap = 0.0;
    far.SetPlotParam(p);
    ASSERT_TRUE(far.BuildProfilePlot(wide.db));
    ASSERT_EQ(far.GetPolygonCount(), 1);
    ASSERT_EQ(far.GetPolygon(0)->GetPartCount(), 3);
    const int smoothed = far.GetPolygon(0)->GetPart(2)->GetCount();
    // The trace ring itself has 5 points, three samples and two ends. More than that shows that
    // smoothing added points, and the upper bound keeps their number from growing with the length
    // of the lobe.
    EXPECT_GT(smoothed, 5);
    EXPECT_LT(smoothed, 2000);
}

TEST_F(ProfilePlot, PresetLineHangsTheLobesOnTheLineThroughTheEnds)
{
    SurveyDb s(dir.Path());
    // The track wanders; the baseline runs straight from (0, 0) to (30, 0).
    s.AddLine(QStringLiteral("1"), {0, 10, 20, 30}, {0, 5, -5, 0}, {1, 1, 1, 1});
    CProfilePlot plot;
    ProfilePlotParam p = PlainProfile();
    // With this setting the sample at (10, 5) gets the base point (10, 0), and the one at (20, -5)
    // gets (20, 0). Without it the base ring would follow the measured track, as the other tests
    // expect.
    p.BaseLineSelect = 1;
    plot.SetPlotParam(p);
    ASSERT_TRUE(plot.BuildProfilePlot(s.db));
    ASSERT_EQ(plot.GetPolygonCount(), 1);
    ExpectRing(RingOf(*plot.GetPolygon(0), 1), Ring{{0, 0}, {0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 0}});
}

TEST_F(ProfilePlot, ACrossingParallelToTheBaselineIsThePreviousBaselinePoint)
{
    // The offsets lie along y, so the trace goes from (10, 1) to (10, 4) while the baseline goes
    // from (10, 0) to (10, 5). Both run on the same vertical and have no single intersection,
    // which is where an ordinary crossing formula would divide by zero.
    SurveyDb s(dir.Path());
    // The line runs east overall, but the segment where the value changes
    // side runs north, along the offsets.
    s.AddLine(QStringLiteral("1"), {0, 10, 10, 20}, {0, 0, 5, 0}, {1, 1, -1, -1});
    CProfilePlot plot;
    plot.SetPlotParam(PlainProfile());
    ASSERT_TRUE(plot.BuildProfilePlot(s.db));
    ASSERT_EQ(plot.GetPolygonCount(), 2);
    const Ring below = RingOf(*plot.GetPolygon(0), 0);
    const Ring above = RingOf(*plot.GetPolygon(1), 0);
    // Wrapped as rings of one point so that ExpectRing's tolerance applies. The end of one lobe
    // and the start of the next must be the same point.
    ExpectRing({above.back()}, Ring{{10, 0}});
    ExpectRing({below.front()}, Ring{{10, 0}});
}

TEST_F(ProfilePlot, AGeographicSurveyIsProjectedOntoAProjectedMap)
{
    const QString utm = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    zr::model::ZrBasemap page;
    SetUpPage(page, utm);
    SurveyDb s(dir.Path());
    s.db.SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
    s.AddLine(QStringLiteral("1"), {117.0, 117.01, 117.02}, {30.0, 30.0, 30.0}, {2, 2, 2});
    CProfilePlot plot;
    // The owner must be set before the build: the page supplies the coordinate system that the
    // survey's degrees are projected to.
    plot.SetOwner(&page);
    plot.SetPlotParam(PlainProfile());
    ASSERT_TRUE(plot.BuildProfilePlot(s.db));
    ZrTransform t;
    // The second argument picks the direction: 1 goes from degrees to map units here, while 0 is
    // used elsewhere for the way back.
    ASSERT_TRUE(t.SetProjSingle(utm, 1));
    double x = 117.01, y = 30.0;
    // ExecTransform overwrites its arguments, so from here on x and y hold metres.
    ASSERT_TRUE(t.ExecTransform(x, y));
    ASSERT_EQ(plot.GetPolygonCount(), 1);
    const Ring base = RingOf(*plot.GetPolygon(0), 1);
    // Three samples plus two end points, which puts the middle sample, longitude 117.01, at index
    // 2.
    ASSERT_EQ(base.size(), 5u);
    EXPECT_NEAR(base[2].first, x, 1e-6);
    EXPECT_NEAR(base[2].second, y, 1e-6);
    // The offset is in map units, off the projected point.
    const Ring trace = RingOf(*plot.GetPolygon(0), 0);
    // An offset applied before projecting would be 2 degrees, over 200 km. Zone 50 has its central
    // meridian at 117, so the line runs almost due east and the offset falls almost wholly on y;
    // the small remainder in x is not compared.
    EXPECT_NEAR(trace[2].second - y, 2.0, 1e-6);
}

TEST_F(ProfilePlot, StackingFollowsOrderAndTheInvertFlags)
{
    // Order decides which kind is stored first, 0 for below and 1 for above. A flag of 1 keeps
    // that kind in line order and 0 reverses it: with 1, 1, 0 the above lobes come first as 0, 35,
    // then the below ones reversed as 55, 15. Later polygons are painted over earlier ones.
    struct Case {
        int order, positiveInvert, negativeInvert;
        std::vector<double> firstX; // the first trace x of every stored lobe
    } cases[] = {
        // Lobes: above at 0, below from 15, above from 35, below from 55.
        {0, 1, 1, {15, 55, 0, 35}},
        {0, 0, 0, {55, 15, 35, 0}},
        {1, 1, 0, {0, 35, 55, 15}},
    };
    for (const Case& k : cases) {
        // Packs the three settings into one number for the failure text: order 1 with flags 1 and
        // 0 reads 110.
        SCOPED_TRACE(k.order * 100 + k.positiveInvert * 10 + k.negativeInvert);
        SurveyDb s(dir.Path());
        s.AddLine(QStringLiteral("1"), {0, 10, 20, 30, 40, 50, 60, 70}, std::vector<double>(8, 0.0),
                  {1, 1, -1, -1, 1, 1, -1, -1});
        CProfilePlot plot;
        ProfilePlotParam p = PlainProfile();
        p.Order = k.order;
        p.PositiveInvert = k.positiveInvert;
        p.NegativeInvert = k.negativeInvert;
        plot.SetPlotParam(p);
        ASSERT_TRUE(plot.BuildProfilePlot(s.db));
        std::vector<double> firstX;
        for (int i = 0; i < plot.GetPolygonCount(); ++i)
            firstX.push_back(RingOf(*plot.GetPolygon(i), 0).front().first);
        EXPECT_EQ(firstX, k.firstX);
    }
}

TEST_F(ProfilePlot, RefusedOrCancelledBuildsKeepTheOldPlot)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 10, 20}, {0, 0, 0}, {1, -1, 1});
    s.AddLine(QStringLiteral("2"), {0, 10, 20}, {100, 100, 100}, {1, 1, 1});
    CProfilePlot plot;
    plot.SetPlotParam(PlainProfile());
    ASSERT_TRUE(plot.BuildProfilePlot(s.db));
    const int lobes = plot.GetPolygonCount();
    ASSERT_EQ(lobes, 4);

    // A coefficient that gives a zero scale: a message, and nothing emptied.
    ProfilePlotParam zero = PlainProfile();
    zero.ProfileScale = 0.0;
    plot.SetPlotParam(zero);
    EXPECT_FALSE(plot.BuildProfilePlot(s.db));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("scale")));
    EXPECT_EQ(plot.GetPolygonCount(), lobes);

    // A cancel at the second line.
    plot.SetPlotParam(PlainProfile());
    {
        CancellingSink sink(2);
        EXPECT_FALSE(plot.BuildProfilePlot(s.db));
        EXPECT_EQ(sink.ended, 1);
    }
    EXPECT_EQ(plot.GetPolygonCount(), lobes);

    // No coordinate columns.
    ClearLastMessage();
    s.db.SetXIndex(-1);
    EXPECT_FALSE(plot.BuildProfilePlot(s.db));
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(plot.GetPolygonCount(), lobes);
}

TEST_F(ProfilePlot, UnselectedLinesAndMissingSamplesAreSkipped)
{
    SurveyDb s(dir.Path());
    // The sample at x 10 has no value and is dropped without breaking the lobe: the trace goes
    // straight from (0, 1) to (20, 1).
    s.AddLine(QStringLiteral("1"), {0, 10, 20, 30}, {0, 0, 0, 0}, {1, N, 1, 1});
    const int off = s.AddLine(QStringLiteral("2"), {0, 10}, {50, 50}, {1, 1});
    s.db.SelectLine(off, false);
    CProfilePlot plot;
    plot.SetPlotParam(PlainProfile());
    ASSERT_TRUE(plot.BuildProfilePlot(s.db));
    ASSERT_EQ(plot.GetPolygonCount(), 1);
    ExpectRing(RingOf(*plot.GetPolygon(0), 0), Ring{{0, 0}, {0, 1}, {20, 1}, {30, 1}, {30, 0}});
}

TEST_F(ProfilePlot, RecordsRoundTripAndOldRecordsTakeTheSharedOrder)
{
    ProfilePlotParam p = PlainProfile();
    p.ProfileChannel = 4;
    p.ProfileScale = 2.5;
    p.ProfileBase = 50000.0;
    p.ReservedDouble = 1.25;
    p.DrawLine = 1;
    p.Smooth = 1;
    p.LineColor = 0x102030;
    p.LineThickness = 0.3;
    p.LineStyle = -4;
    p.LinePitch = 7.0;
    p.MaxDownLineGap = 12.0;
    p.ReservedInt = 9;
    // The two flags differ on purpose of the comparison: a reader that swaps them, or fills both
    // from one field as old records require, fails the equality below.
    p.PositiveInvert = 0;
    p.NegativeInvert = 1;
    p.Order = 1;
    p.ColorClassNum = 16;
    p.FullVisible = 1;
    p.BaseLineSelect = 0; // not stored: a loaded plot keeps its own

    CProfilePlot plot;
    plot.SetPlotParam(p);
    plot.AddPolygon(Lobe({{0, 0}, {1, 1}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}, kBlue));
    const QByteArray bytes = StoreBytes(plot);
    CProfilePlot back;
    // TryLoad hands back the error, if there is one; an empty optional means that the record was
    // read.
    ASSERT_FALSE(TryLoad(back, bytes).has_value());
    EXPECT_EQ(back.Param, p);
    EXPECT_EQ(back.GetPolygonCount(), 1);
    // Storing the loaded plot again must give identical bytes, which covers the polygon's rings
    // and colours too, not just the parameters.
    EXPECT_EQ(StoreBytes(back), bytes);
    auto clone = zr::model::CloneGroup(&plot);
    auto* copy = dynamic_cast<CProfilePlot*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(StoreBytes(*copy), bytes);

    CProfileLegend legend;
    legend.SetPlotParam(p);
    // The legend shares the plot's parameters but lives in page units and in another view, so it
    // does not move with the map data.
    EXPECT_EQ(legend.GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(legend.GetViewName(), QStringLiteral("Base Map"));
    CProfileLegend legendBack;
    ASSERT_FALSE(TryLoad(legendBack, StoreBytes(legend)).has_value());
    EXPECT_EQ(legendBack.Param, p);
    EXPECT_NE(dynamic_cast<CProfileLegend*>(zr::model::CloneGroup(&legend).get()), nullptr);

    // A 1.0.0 record: no NegativeInvert and no Order of its own.
    for (std::int32_t invert : {0, 1}) {
        // The reader takes the bytes strictly in order, so the explicit casts matter: they set the
        // width of each field. The tag in small letters must be accepted as well.
        const QByteArray old = TaggedRecord(QStringLiteral("profileplot_1.0.0"), [&](CArchive& ar) {
            ar << std::int32_t(3) << 2.0 << 10.0 << 0.0 << std::int32_t(1) << std::int32_t(0) << std::int32_t(0)
               << 0.2 << std::int32_t(-1) << 5.0 << kBlue << kRed << 0.0 << std::int32_t(0) << invert
               << std::int32_t(8) << std::int32_t(0);
        });
        CProfilePlot loaded;
        // Both fields start with values the load must replace: Order goes from 1 to 0, and
        // NegativeInvert, preset to the opposite, takes the single stored flag that also feeds
        // PositiveInvert.
        loaded.Param.Order = 1;
        loaded.Param.NegativeInvert = 1 - invert;
        ASSERT_FALSE(TryLoad(loaded, old).has_value());
        EXPECT_EQ(loaded.Param.NegativeInvert, invert);
        EXPECT_EQ(loaded.Param.PositiveInvert, invert);
        EXPECT_EQ(loaded.Param.Order, 0);
        EXPECT_EQ(loaded.Param.ColorClassNum, 8);
        EXPECT_EQ(loaded.Param.ProfileChannel, 3);
    }

    // Wrong names, newer versions and cut records fail and change nothing.
    const QByteArray good = StoreBytes(plot);
    QByteArray newer = good;
    // Both names have the same length, so nothing else in the record shifts and only the version
    // can cause the failure.
    newer.replace(QByteArray("ProfilePlot_1.1.0"), QByteArray("ProfilePlot_1.2.0"));
    const QByteArray renamed = TaggedRecord(QStringLiteral("LinePathPlot_1.1.0"), [](CArchive&) {});
    for (const QByteArray& bad : {newer, renamed, good.left(good.size() - 6)}) {
        CProfilePlot target;
        const ProfilePlotParam before = target.Param;
        const auto error = TryLoad(target, bad);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(target.Param, before);
    }
}

TEST_F(ProfilePlot, GradientsRunTowardsWhiteAndTheirClassCountIsKept)
{
    // The step is the distance to white divided by the class count in whole numbers: 255 / 4 = 63,
    // which gives 0, 63, 126 and 189 for green and blue. The last class stays short of white.
    const std::vector<QColor> red = ProfileGradient(kRed, 4, 255);
    ASSERT_EQ(red.size(), 4u);
    EXPECT_EQ(red[0], Rgb(255, 0, 0));
    EXPECT_EQ(red[1], Rgb(255, 63, 63));
    EXPECT_EQ(red[2], Rgb(255, 126, 126));
    EXPECT_EQ(red[3], Rgb(255, 189, 189));
    EXPECT_EQ(ProfileGradient(kRed, 4, 128)[1].alpha(), 128);
    EXPECT_TRUE(ProfileGradient(kRed, 0, 255).empty());
    // The count is capped at 64, and zero or negative counts give an empty list.
    EXPECT_EQ(ProfileGradient(kRed, 1000, 255).size(), 64u);
    EXPECT_TRUE(ProfileGradient(kRed, -3, 255).empty());

    // Dashes in pen widths: dotted at a 6-pixel pitch unit, 1-pixel pen.
    EXPECT_EQ(ProfileDashPattern(-3, 240.0, 1.0), (QVector<qreal>{1, 6}));
    // 240 again gives a unit of 6 pixels, which is 3 widths of this 2-pixel pen: a dash of three
    // units becomes 9 and the gap of one unit 3.
    EXPECT_EQ(ProfileDashPattern(-2, 240.0, 2.0), (QVector<qreal>{9, 3}));
    EXPECT_EQ(ProfileDashPattern(-5, 160.0, 1.0), (QVector<qreal>{4, 2, 8, 2}));
    EXPECT_TRUE(ProfileDashPattern(-1, 240.0, 1.0).isEmpty());
    // A solid style and a zero pitch both give no pattern, so the caller can take an empty result
    // as a plain line.
    EXPECT_TRUE(ProfileDashPattern(-4, 0.0, 1.0).isEmpty());
}

TEST_F(ProfilePlot, ChordBandsKeepChordVerticesAndFallBackToOneBand)
{
    const std::vector<QPointF> ring{{0, 0}, {10, 8}, {20, 0}, {30, 4}, {40, 0}};
    // The chord runs from (0, 0) to (40, 0). The first three bands have an upper and a lower edge
    // of 5 points each, hence 10; the last needs only its upper edge, because the chord closes it,
    // hence 5.
    const auto bands = ProfileChordBands(ring, 4);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0].size(), 10u);
    EXPECT_EQ(bands[3].size(), 5u);
    for (const auto& band : bands)
        EXPECT_EQ(band[2], QPointF(20, 0)); // on the chord in every band
    EXPECT_EQ(bands[3][1], QPointF(10, 2)); // three quarters of the way down
    EXPECT_EQ(ProfileChordBands(ring, 1).size(), 1u);
    // A ring whose ends coincide has no chord: one band, the ring.
    const std::vector<QPointF> closed{{0, 0}, {10, 8}, {20, 0}, {0, 0}};
    const auto one = ProfileChordBands(closed, 4);
    ASSERT_EQ(one.size(), 1u);
    // The ring comes back unchanged, so it can still be filled with the first colour.
    EXPECT_EQ(one[0], closed);
}

TEST_F(ProfilePlot, ALobeIsFilledInBandsOfItsGradient)
{
    zr::model::ZrBasemap page;
    SetUpPage(page);
    CProfilePlot plot;
    plot.SetOwner(&page);
    ProfilePlotParam p = PlainProfile();
    p.ColorClassNum = 4;
    plot.SetPlotParam(p);
    // Trace at y 40, base at y 0, x 20 .. 120: device rows 170 .. 210.
    Ring trace, base;
    for (int x = 20; x <= 120; x += 10) {
        trace.emplace_back(x, 40);
        base.emplace_back(x, 0);
    }
    plot.AddPolygon(Lobe(trace, base, kRed));
    // The 40 device rows split into four bands of 10, with the full colour at the trace and the
    // palest at the base. Each pixel below is taken from the middle of a band, away from its
    // edges.
    const QImage image = Draw(plot, page);
    EXPECT_EQ(image.pixelColor(70, 175), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(70, 185), Rgb(255, 63, 63));
    EXPECT_EQ(image.pixelColor(70, 195), Rgb(255, 126, 126));
    EXPECT_EQ(image.pixelColor(70, 205), Rgb(255, 189, 189));
    EXPECT_EQ(image.pixelColor(70, 160), Rgb(255, 255, 255));

    // No colour classes: nothing filled. A stored count above 64 is 64.
    plot.Param.ColorClassNum = 0;
    EXPECT_EQ(Draw(plot, page).pixelColor(70, 175), Rgb(255, 255, 255));
    // (1000 classes would leave every step at 0: all of it full red.)
    plot.Param.ColorClassNum = 1000;
    // With 64 classes the step is 255 / 64 = 3, so the last colours reach a green of about 189
    // next to the base.
    EXPECT_GT(Draw(plot, page).pixelColor(70, 209).green(), 170);

    // The opacity is the colours' alpha.
    plot.Param.ColorClassNum = 4;
    const QColor half = Draw(plot, page, 128).pixelColor(70, 175);
    EXPECT_EQ(half.red(), 255);
    // Red at alpha 128 over white leaves 255 - 128 = 127 of the white in green, while red stays at
    // 255. The tolerance allows for rounding in the blend.
    EXPECT_NEAR(half.green(), 127, 2);

    // The trace line in the outline colour.
    plot.Param.DrawLine = 1;
    plot.Param.LineColor = 0x00FF00;
    plot.GetPolygon(0)->lineWidth = 0.2; // 2 pixels: rows 169 and 170
    EXPECT_EQ(Draw(plot, page).pixelColor(70, 170), Rgb(0, 255, 0));
}

TEST_F(ProfilePlot, TheCrispRendererFillsChordBandsAndOutlinesLast)
{
    zr::model::ZrBasemap page;
    SetUpPage(page);
    CProfilePlot plot;
    plot.SetOwner(&page);
    ProfilePlotParam p = PlainProfile();
    p.ColorClassNum = 4;
    plot.SetPlotParam(p);
    // The trace ring runs from the base up, along y 40 and down again: its
    // chord lies on the base line (device row 210).
    Ring trace{{20, 0}};
    for (int x = 20; x <= 120; x += 10)
        trace.emplace_back(x, 40);
    // Without this last point the chord would slant from (20, 0) to (120, 40), and the bands would
    // not follow the device rows.
    trace.emplace_back(120, 0);
    plot.AddPolygon(Lobe(trace, {}, kRed));
    // Reads plot.Param at the time of the call, so the second drawing picks up the changed line
    // settings without a rebuild.
    const auto draw = [&] {
        QImage image(220, 220, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        zr::model::MapDrawContext* ctx = page.GetDrawContext();
        ctx->SetDeviceRect(zr::model::ZrRect{0, 0, 220, 220});
        EXPECT_TRUE(plot.DrawGdi(&painter, ctx));
        painter.end();
        return image;
    };
    QImage image = draw();
    EXPECT_EQ(image.pixelColor(70, 175), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(70, 185), Rgb(255, 63, 63));
    EXPECT_EQ(image.pixelColor(70, 195), Rgb(255, 126, 126));
    EXPECT_EQ(image.pixelColor(70, 205), Rgb(255, 189, 189));

    // Outlines after all fills, in the line colour and width.
    plot.Param.DrawLine = 1;
    plot.Param.FullVisible = 1;
    plot.Param.LineColor = 0x00FF00;
    plot.Param.LineThickness = 3.0;
    image = draw();
    EXPECT_EQ(image.pixelColor(70, 170), Rgb(0, 255, 0));
    // The outline must not touch the inside of the lobe, where the second band's colour remains.
    EXPECT_EQ(image.pixelColor(70, 185), Rgb(255, 63, 63));
}

TEST_F(ProfilePlot, ALobeOfManyVerticesOnFewPixelsDrawsLikeItsOutline)
{
    zr::model::ZrBasemap page;
    SetUpPage(page);
    CProfilePlot plot;
    plot.SetOwner(&page);
    ProfilePlotParam p = PlainProfile();
    // One class means a single band in the full colour, so pixels near the trace and near the base
    // must match.
    p.ColorClassNum = 1;
    plot.SetPlotParam(p);
    // 20,001 samples over 100 pixels (device x 30 .. 130): most share a
    // pixel with the one before.
    Ring trace, base;
    for (int i = 0; i <= 20000; ++i) {
        const double x = 20 + i * 0.005;
        trace.emplace_back(x, 40);
        base.emplace_back(x, 0);
    }
    plot.AddPolygon(Lobe(trace, base, kRed));
    const QImage image = Draw(plot, page);
    // About 200 vertices fall on each pixel. If thinning them lost an end of the ring, the fill
    // would miss the columns near 30 or 130, which this check and the one at 128 look at.
    EXPECT_EQ(image.pixelColor(31, 205), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(70, 175), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(128, 175), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(132, 175), Rgb(255, 255, 255));
}

TEST_F(ProfilePlot, DamagedLobesDrawWhatTheyHold)
{
    zr::model::ZrBasemap page;
    SetUpPage(page);
    CProfilePlot plot;
    plot.SetOwner(&page);
    ProfilePlotParam p = PlainProfile();
    p.ColorClassNum = 4;
    plot.SetPlotParam(p);
    // A base ring two points short: the bands use the shorter length.
    plot.AddPolygon(Lobe({{20, 40}, {70, 40}, {120, 40}, {120, 0}, {20, 0}}, {{20, 0}, {70, 0}, {120, 0}}, kRed));
    // A lobe without a base ring, and one without rings at all.
    plot.AddPolygon(Lobe({{140, 40}, {160, 40}, {160, 0}}, {}, kBlue));
    plot.AddPolygon(std::make_unique<D2PolygonFeature>());
    // The pixels read belong to the first lobe, whose three matched pairs still span x 20 to 120.
    // The other two lobes only have to get through the drawing.
    const QImage image = Draw(plot, page);
    EXPECT_EQ(image.pixelColor(70, 175), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(70, 205), Rgb(255, 189, 189));
}

TEST_F(ProfilePlot, ACancelledDrawingStopsThePlotAndTheBandsMatchOnePass)
{
    zr::model::ZrBasemap page;
    SetUpPage(page);
    CProfilePlot plot;
    plot.SetOwner(&page);
    ProfilePlotParam p = PlainProfile();
    p.ColorClassNum = 5;
    p.DrawLine = 1;
    p.FullVisible = 1;
    plot.SetPlotParam(p);
    for (int row = 0; row < 9; ++row) {
        Ring trace, base;
        for (int x = 0; x <= 180; x += 3) {
            const double y = 10 + 20 * row;
            trace.emplace_back(x, y + 12 * std::sin(x * 0.05 + row));
            base.emplace_back(x, y);
        }
        plot.AddPolygon(Lobe(trace, base, row % 2 ? kRed : kBlue));
    }
    // The caches are filled up front because several bands may draw from this one plot at the same
    // time.
    plot.PrepareDrawCaches();
    // A copy, so that the device rectangle and the pointer to the local feedback object do not
    // stay behind in the page's own context.
    zr::model::MapDrawContext ctx = *page.GetDrawContext();
    ctx.SetDeviceRect(zr::model::ZrRect{0, 0, 220, 220});
    zr::model::MapRenderFeedback feedback;
    ctx.SetFeedback(&feedback);
    const auto render = [&](bool bands) {
        QImage image(220, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        ctx.AttachDC(&painter);
        if (bands)
            zr::model::DrawInRowBands(painter, ctx, [&](QPainter& g, zr::model::MapDrawContext& c) {
                return plot.DrawClipped(&g, &c);
            });
        else
            EXPECT_TRUE(plot.DrawClipped(&painter, &ctx));
        painter.end();
        ctx.AttachDC(nullptr);
        return image;
    };
    const QImage single = render(false);
    // Guards against comparing two blank images. In the lowest row at x 80 the trace lies at 10 +
    // 12 * sin(4), about 0.9, so the lobe covers device rows 200 to 209.
    EXPECT_NE(single.pixelColor(90, 200), QColor(Qt::white));
    // The thread count is shared by the whole program, so the old value is put back for the tests
    // that follow.
    const int threads = zr::model::RowBandThreads();
    zr::model::SetRowBandThreads(4);
    const QImage banded = render(true);
    zr::model::SetRowBandThreads(threads);
    EXPECT_EQ(banded, single);
    // Dashed outlines are not cut into bands.
    EXPECT_TRUE(plot.CanDrawInBands());
    plot.Param.LineStyle = -2;
    EXPECT_FALSE(plot.CanDrawInBands());
    // With no outline left to draw, the dash style no longer stands in the way of bands.
    plot.Param.DrawLine = 0;
    plot.Param.FullVisible = 0;
    EXPECT_TRUE(plot.CanDrawInBands());

    feedback.Cancel();
    // The render helper still expects true from DrawClipped: a cancelled drawing leaves the image
    // untouched but does not report failure.
    const QImage cancelled = render(false);
    QImage white(220, 220, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    EXPECT_EQ(cancelled, white);
}

TEST_F(ProfilePlot, TheLegendFillsChordBandsOrOnlyOutlinesWithoutClasses)
{
    zr::model::ZrBasemap page;
    SetUpPage(page);
    CProfileLegend legend;
    legend.SetOwner(&page);
    ProfilePlotParam p = PlainProfile();
    p.ColorClassNum = 4;
    p.LineColor = 0x00FF00;
    p.LineThickness = 2.0; // 2 pixels
    legend.SetPlotParam(p);
    // Page centimetres, 10 pixels each: a lobe over the chord (2, 10)-(12, 10)
    // reaching 4 cm up, and a closed one whose ends coincide.
    legend.AddPolygon(Lobe({{2, 10}, {2, 6}, {12, 6}, {12, 10}}, {}, kRed));
    legend.AddPolygon(Lobe({{14, 10}, {14, 6}, {18, 6}, {18, 10}, {14, 10}}, {}, kRed));
    QImage image = Draw(legend, page);
    // Page y grows downwards, so y 6 is row 60 and the chord at y 10 is row 100. The four bands
    // are again 10 rows high, palest at the chord.
    EXPECT_EQ(image.pixelColor(70, 65), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(70, 95), Rgb(255, 189, 189));
    EXPECT_EQ(image.pixelColor(160, 95), Rgb(255, 0, 0)); // no chord: colour 0 throughout

    legend.Param.ColorClassNum = 0;
    image = Draw(legend, page);
    EXPECT_EQ(image.pixelColor(70, 80), Rgb(255, 255, 255));
    EXPECT_EQ(image.pixelColor(70, 60), Rgb(0, 255, 0));
}
