/*
 * Checks that a section axis turns its frame, style and tick settings into curves and annotations
 * at exact page positions, and that this state survives scaling, archiving, copying and the page.
 * A drawing test styles an axis, changes what it is about, calls Rebuild and then reads features
 * by index, so the order in which Rebuild adds them is part of what is tested: mesh lines,
 * reference lines, tick marks, edges; title, then labels. The archive tests fill an axis with
 * unusual values and compare it after a round trip, or after loading a record written by hand in
 * an older layout. The last tests go through the type table and the page, which own the axes they
 * make.
 */
#include "section/layers/CSectionAxis.h"

#include "SectionRecordTestSupport.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionLayerTypes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using zr::model::CBaseGroup;
using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::section::CSectionAxis;
using namespace secrecordtest;

// A frame 7 wide and 4 high (tick length 0.04): x 2 .. 9, y 1 (top) .. 5
// (bottom); data x 0 .. 7 at 1 page unit each, data y 0 .. 40 at 0.1.
constexpr double kLeft = 2, kRight = 9, kTop = 1, kBottom = 5;
// A hundredth of the frame's height. The vertical axis's marks run along x and are expected to
// have this same length, so it does not become 0.07 from the width of 7 there.
constexpr double kTick = 4.0 / 100.0;

class SectionAxisTest : public testing::Test {
protected:
    // This runs after a test body even when an ASSERT ended it early, so the wait for group
    // clearing is not skipped on a failed test.
    void TearDown() override { CBaseGroup::WaitForClearing(); }

    // The scales must fit the ranges for the far ends to land on the frame's sides: 7 * 1 is the
    // width 7 and 40 * 0.1 the height 4. A test that changes a range and still wants the last tick
    // on the side changes the scale too, as with 14 * 0.5. The Horz fields are left alone because
    // Rebuild sets them from the data range.
    static void SetFrame(CSectionAxis& axis)
    {
        axis.Frame.PlotRect = D2DBox(kLeft, kRight, kTop, kBottom);
        axis.Frame.DataXMin = 0;
        axis.Frame.DataXMax = 7;
        axis.Frame.ScaleX = 1;
        axis.Frame.DataYMin = 0;
        axis.Frame.DataYMax = 40;
        axis.Frame.ScaleY = 0.1;
    }

    // An X axis on the frame with every style field set apart from the
    // others, so that a field drawn in the wrong place shows.
    static void StyleAxis(CSectionAxis& axis)
    {
        // This overwrites the whole data range, so a test sets its own range or scale after
        // StyleAxis, not before. Axis kind, direction, tick mode, tick step and title position are
        // not touched here; the tests lean on their defaults: horizontal, not reversed, marks
        // inside, a step of 1 and a centred title.
        SetFrame(axis);
        axis.Title = QStringLiteral("Distance");
        axis.TitleSize = 0.6;
        axis.LabelSize = 0.5;
        axis.LabelOffset = 0.3;
        axis.AxisColor = 0x0000FF;
        axis.AxisLineWidth = 0.2;
        axis.RefLineType = -3;
        axis.RefLineColor = 0x00FF00;
        axis.RefLineWidth = 0.15;
        axis.LabelColor = 0xFF0000;
    }

    // The height a line of labels takes, as the axis measures it.
    static double LabelHeight(double size) { return zr::model::MeasureTextExtent(QStringLiteral("A"), size).y; }
};

// The two ends are kept in the order they were drawn, so a line drawn from the other end does not
// compare equal.
struct Segment {
    double x0, y0, x1, y1;
};

// Reads a curve that must be a single straight line. An ASSERT cannot be used in a function that
// returns a value, so a curve of another shape adds a failure and gives a zero segment, and the
// caller's comparisons go on without touching absent points.
Segment CurveSegment(const CSectionAxis& axis, int index)
{
    const D2CurveFeature* c = axis.GetCurve(index);
    EXPECT_NE(c, nullptr);
    // The null test has to stand first: the short circuit keeps the part count from being asked of
    // a curve that is not there.
    if (!c || c->GetPartCount() != 1 || c->GetPart(0)->GetCount() != 2) {
        ADD_FAILURE() << "curve " << index << " is not one part of two points";
        return {0, 0, 0, 0};
    }
    const D2DPoint* a = c->GetPart(0)->GetPoint(0);
    const D2DPoint* b = c->GetPart(0)->GetPoint(1);
    return {a->x, a->y, b->x, b->y};
}

// Compares with the few-ulp tolerance of EXPECT_DOUBLE_EQ, because the expected places are sums
// such as 5 - 0.04 that need not round the same way as in the axis.
void ExpectSegment(const CSectionAxis& axis, int index, Segment expected)
{
    SCOPED_TRACE(testing::Message() << "curve " << index);
    const Segment s = CurveSegment(axis, index);
    EXPECT_DOUBLE_EQ(s.x0, expected.x0);
    EXPECT_DOUBLE_EQ(s.y0, expected.y0);
    EXPECT_DOUBLE_EQ(s.x1, expected.x1);
    EXPECT_DOUBLE_EQ(s.y1, expected.y1);
}

// The ASSERT leaves this helper but not the calling test, so a null curve is reported and the test
// goes on to the next index.
void ExpectStyle(const CSectionAxis& axis, int index, int lineType, std::int32_t color, double width)
{
    const D2CurveFeature* c = axis.GetCurve(index);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->pageUnits) << index;
    EXPECT_EQ(c->lineType, lineType) << index;
    EXPECT_EQ(c->color, color) << index;
    EXPECT_DOUBLE_EQ(c->lineWidth, width) << index;
}

// Text size and colour are not compared here, since title and labels differ in them; a test that
// cares checks them itself. An empty expected text still demands that the annotation exists.
void ExpectText(const CSectionAxis& axis, int index, const QString& text, double x, double y, int anchor)
{
    SCOPED_TRACE(testing::Message() << "annotation " << index);
    const D2AnnoteFeature* a = axis.GetAnnote(index);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetText(), text);
    EXPECT_DOUBLE_EQ(a->x, x);
    EXPECT_DOUBLE_EQ(a->y, y);
    EXPECT_EQ(a->anchor, anchor);
    EXPECT_TRUE(a->pageUnits);
}

TEST_F(SectionAxisTest, HorizontalAxisFeaturesAtHandComputedPlaces)
{
    CSectionAxis axis;
    StyleAxis(axis);
    // Values that fit no range here, so the checks after Rebuild can tell a mapping that was reset
    // from one that merely happened to be right.
    axis.Frame.HorzEnd = 99;
    axis.Frame.HorzStart = -99;
    axis.Frame.HorzFactor = 42;
    ASSERT_TRUE(axis.Rebuild());

    // Ticks 0 .. 7; the horizontal mapping is the data range again.
    ASSERT_EQ(axis.TickValues, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(axis.Frame.HorzEnd, 7.0);
    EXPECT_EQ(axis.Frame.HorzStart, 0.0);
    EXPECT_EQ(axis.Frame.HorzFactor, 1.0);

    // Curves: reference lines at 1 .. 6 only (0 and 7 lie on the frame's
    // sides), eight tick marks, then the top and bottom edges.
    ASSERT_EQ(axis.GetCurveCount(), 6 + 8 + 2);
    // Reference line v has index v - 1 because the one at 0 is left out. For v = 3, index 2 is the
    // line at x = 5 from y = 1 to y = 5.
    for (int v = 1; v <= 6; ++v) {
        ExpectSegment(axis, v - 1, {kLeft + v, kTop, kLeft + v, kBottom});
        ExpectStyle(axis, v - 1, -3, 0x00FF00, 0.15);
    }
    // The marks follow the six reference lines, so mark v has index 6 + v. Each is drawn from its
    // inner end to the edge, here from y = 4.96 to 5, and in the axis colour rather than the
    // reference line's.
    for (int v = 0; v <= 7; ++v) {
        ExpectSegment(axis, 6 + v, {kLeft + v, kBottom - kTick, kLeft + v, kBottom});
        ExpectStyle(axis, 6 + v, -1, 0x0000FF, 0.2);
    }
    ExpectSegment(axis, 14, {kLeft, kTop, kRight, kTop});
    ExpectSegment(axis, 15, {kLeft, kBottom, kRight, kBottom});
    ExpectStyle(axis, 15, -1, 0x0000FF, 0.2);
    // One flag for each curve: set for lines that belong to a tick, clear for the two frame edges
    // at the end.
    std::vector<bool> curveFlags(16, true);
    curveFlags[14] = curveFlags[15] = false;
    EXPECT_EQ(axis.CurveFlags, curveFlags);

    // Annotations: the title beyond the labels, then a label per tick, the
    // ticks on the frame's sides included.
    const double h = LabelHeight(0.5);
    ASSERT_GT(h, 0.0);
    ASSERT_EQ(axis.GetAnnoteCount(), 1 + 8);
    // One line of labels plus the offset separates the title from the edge. The title has index 0,
    // which shifts the label of tick v to index 1 + v in the checks below.
    ExpectText(axis, 0, QStringLiteral("Distance"), (kLeft + kRight) / 2, kBottom + h + 0.3, 0);
    EXPECT_DOUBLE_EQ(axis.GetAnnote(0)->size, 0.6);
    EXPECT_EQ(axis.GetAnnote(0)->font.escapement, 0);
    // The title takes neither the axis colour nor the label colour, both of which are set to
    // something other than 0.
    EXPECT_EQ(axis.GetAnnote(0)->color, 0);
    for (int v = 0; v <= 7; ++v) {
        ExpectText(axis, 1 + v, QString::number(v), kLeft + v, kBottom + 0.3, 0);
        EXPECT_DOUBLE_EQ(axis.GetAnnote(1 + v)->size, 0.5);
        EXPECT_EQ(axis.GetAnnote(1 + v)->color, 0xFF0000);
    }
    // As with the curves, the flag is set for what belongs to a tick, so only the title's is
    // clear.
    std::vector<bool> annoteFlags(9, true);
    annoteFlags[0] = false;
    EXPECT_EQ(axis.AnnoteFlags, annoteFlags);
    // Boxes are measured at once, so the first drawing has them.
    for (int i = 0; i < axis.GetAnnoteCount(); ++i)
        EXPECT_FALSE(axis.GetAnnote(i)->CachedBoundRect().IsEmpty()) << i;

    // From minimum 0.5 the first tick is 1; ticks keep the data mapping.
    axis.Frame.DataXMin = 0.5;
    // Rebuilding replaces the earlier features instead of adding to them, or index 1 would still
    // be the label "0". Tick 1 now lies half a unit into the range: 2 + (1 - 0.5) * 1 = 2.5.
    axis.Rebuild();
    ASSERT_EQ(axis.TickValues, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    ExpectText(axis, 1, QStringLiteral("1"), kLeft + 0.5, kBottom + 0.3, 0);
}

// Runs the three tick modes on both edges. Marks outside the frame push labels and title out by
// the tick length; marks inside, or none, leave them where they are. At the bottom with mode 2 the
// mark starts at 5.04, the labels stand at 5.34 and the title at 5.34 + h. Reversed mirrors this
// about the top edge: 0.96, 0.66 and 0.66 - h, with another anchor so that the text grows away
// from the frame.
TEST_F(SectionAxisTest, TickModeAndReversedPlaceMarksLabelsAndTitle)
{
    const double h = LabelHeight(0.5);
    const double off = 0.3;
    const struct Case {
        int reversed, mode;
        bool marks;
        double markFrom, labelY, titleY;
        int anchor;
    } cases[] = {
        {0, 1, true, kBottom - kTick, kBottom + off, kBottom + h + off, 0},
        {0, 2, true, kBottom + kTick, kBottom + off + kTick, kBottom + h + off + kTick, 0},
        {0, 0, false, 0, kBottom + off, kBottom + h + off, 0},
        {1, 1, true, kTop + kTick, kTop - off, kTop - h - off, 4},
        {1, 2, true, kTop - kTick, kTop - off - kTick, kTop - h - off - kTick, 4},
        {1, 0, false, 0, kTop - off, kTop - h - off, 4},
    };
    // A new axis for each case, so no setting carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reversed " << c.reversed << ", tick mode " << c.mode);
        CSectionAxis axis;
        StyleAxis(axis);
        axis.Reversed = c.reversed;
        axis.TickMode = c.mode;
        axis.RefLineType = 0; // no reference lines: marks come first
        axis.Rebuild();
        const double edge = c.reversed ? kTop : kBottom;
        // Without marks only the two edges are left, and the markFrom of that case is not used.
        ASSERT_EQ(axis.GetCurveCount(), (c.marks ? 8 : 0) + 2);
        if (c.marks)
            ExpectSegment(axis, 3, {kLeft + 3, c.markFrom, kLeft + 3, edge});
        ASSERT_EQ(axis.GetAnnoteCount(), 9);
        ExpectText(axis, 0, QStringLiteral("Distance"), (kLeft + kRight) / 2, c.titleY, c.anchor);
        // Tick 3 is the fourth label, and the title before it makes that index 4.
        ExpectText(axis, 4, QStringLiteral("3"), kLeft + 3, c.labelY, c.anchor);
    }
}

// The position picks the left end, the middle or the right end of the edge, and the direction
// changes the anchor but not x. The six anchors all differ, so a mix-up between two cases shows.
// The distance from the edge is left to the test of the tick modes.
TEST_F(SectionAxisTest, HorizontalTitlePositions)
{
    const struct {
        int position, reversed;
        double x;
        int anchor;
    } cases[] = {
        {0, 0, kLeft, 7}, {1, 0, (kLeft + kRight) / 2, 0}, {2, 0, kRight, 1},
        {0, 1, kLeft, 5}, {1, 1, (kLeft + kRight) / 2, 4}, {2, 1, kRight, 3},
    };
    for (const auto& c : cases) {
        CSectionAxis axis;
        StyleAxis(axis);
        axis.TitlePosition = c.position;
        axis.Reversed = c.reversed;
        axis.Rebuild();
        const D2AnnoteFeature* title = axis.GetAnnote(0);
        ASSERT_NE(title, nullptr);
        EXPECT_DOUBLE_EQ(title->x, c.x) << c.position << " " << c.reversed;
        EXPECT_EQ(title->anchor, c.anchor) << c.position << " " << c.reversed;
    }
}

TEST_F(SectionAxisTest, TitleClearsLabelsWhenTheLastLabelIsZero)
{
    // The last label of -7 .. 0 is "0": the title still stands a line of
    // labels beyond the edge, as it does for 0 .. 7.
    CSectionAxis axis;
    // The range set below is still 7 wide, so the scale of 1 keeps fitting the frame and only the
    // label texts change.
    StyleAxis(axis);
    axis.Frame.DataXMin = -7;
    axis.Frame.DataXMax = 0;
    axis.Rebuild();
    // Makes sure the case is really the one meant: if the last label were not "0", the check below
    // would prove nothing new.
    ASSERT_EQ(axis.TickLabels.back(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(axis.GetAnnote(0)->y, kBottom + LabelHeight(0.5) + 0.3);
}

TEST_F(SectionAxisTest, VerticalAxisFeatures)
{
    const double off = 0.3;
    // The title's distance when the labels are narrow: 2 - 7 / 0.85 * 0.025 - 0.3, about 1.494. It
    // comes from the frame's width and is the same with ticks inside and outside, unlike the
    // labels' own x.
    const double titleX = kLeft - (kRight - kLeft) / 0.85 * 0.025 - off;
    const struct Case {
        int reversed, mode, titlePosition;
        double titleY;
        int titleAnchor;
    } cases[] = {
        {0, 1, 1, (kTop + kBottom) / 2, 2},
        {1, 1, 0, kTop, 1},
        {0, 2, 2, kBottom, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reversed " << c.reversed << ", tick mode " << c.mode);
        CSectionAxis axis;
        StyleAxis(axis);
        axis.AxisKind = CSectionAxis::kVerticalAxis;
        axis.Title = QStringLiteral("Depth");
        axis.TickStep = 10;
        axis.Reversed = c.reversed;
        axis.TickMode = c.mode;
        axis.TitlePosition = c.titlePosition;
        axis.Rebuild();
        EXPECT_FALSE(axis.IsHorizontalAxis());
        ASSERT_EQ(axis.TickValues, (std::vector<double>{0, 10, 20, 30, 40}));
        // Values grow upwards unless the axis is reversed: 10 lies at y = 5 - 1 = 4, or at 1 + 1 =
        // 2 when reversed.
        const auto y = [&](double v) { return c.reversed ? kTop + v * 0.1 : kBottom - v * 0.1; };
        // Marks outside the frame run to the left of it, ending at x = 1.96 instead of 2.04. Here
        // the marks start at the edge, whereas those of a horizontal axis end there.
        const double tick = c.mode == 2 ? -kTick : kTick;

        // Reference lines at 10, 20, 30 (0 and 40 fall on the edges), five
        // marks from the left edge, then the left and right edges.
        ASSERT_EQ(axis.GetCurveCount(), 3 + 5 + 2);
        for (int i = 0; i < 3; ++i)
            ExpectSegment(axis, i, {kLeft, y(10.0 * (i + 1)), kRight, y(10.0 * (i + 1))});
        for (int i = 0; i < 5; ++i)
            ExpectSegment(axis, 3 + i, {kLeft, y(10.0 * i), kLeft + tick, y(10.0 * i)});
        // The edges are drawn from bottom to top, whether or not the axis is reversed.
        ExpectSegment(axis, 8, {kLeft, kBottom, kLeft, kTop});
        ExpectSegment(axis, 9, {kRight, kBottom, kRight, kTop});

        ASSERT_EQ(axis.GetAnnoteCount(), 6);
        ExpectText(axis, 0, QStringLiteral("Depth"), titleX, c.titleY, c.titleAnchor);
        // A quarter turn if counted in tenths of a degree, the unit Windows fonts use for
        // escapement; the horizontal title has 0.
        EXPECT_EQ(axis.GetAnnote(0)->font.escapement, 900);
        // Labels are moved out only by marks that are outside: x is 1.7 with marks inside and 1.66
        // with marks outside.
        const double labelX = kLeft - off + (c.mode == 2 ? -kTick : 0.0);
        for (int i = 0; i < 5; ++i)
            ExpectText(axis, 1 + i, QString::number(10 * i), labelX, y(10.0 * i), 2);
        // Reversed, the minimum is at the top edge.
        EXPECT_DOUBLE_EQ(axis.GetAnnote(1)->y, c.reversed ? kTop : kBottom);
    }
}

// Wide tick labels push the vertical title out: its right edge (the title
// stands on its middle right) keeps clear of the widest label's box, half a
// line of labels beyond it, with ticks inside or outside the frame.
TEST_F(SectionAxisTest, VerticalTitleStandsBeyondTheWidestLabel)
{
    for (const int mode : {CSectionAxis::kTicksInside, CSectionAxis::kTicksOutside}) {
        SCOPED_TRACE(mode);
        CSectionAxis axis;
        StyleAxis(axis);
        axis.AxisKind = CSectionAxis::kVerticalAxis;
        axis.TickMode = mode;
        axis.LabelSize = 3.0;
        // 400000 * 1e-5 is still the height 4, so the five ticks stay where they were and only
        // their labels grow wide.
        axis.Frame.DataYMax = 400000;
        axis.Frame.ScaleY = 1e-5;
        axis.TickStep = 100000;
        axis.Rebuild();
        ASSERT_EQ(axis.TickLabels.back(), QStringLiteral("400000"));
        ASSERT_EQ(axis.GetAnnoteCount(), 6);
        double labelsLeft = kLeft;
        // Starts at 1 to leave out the title, which lies further left than the labels it is
        // measured against.
        for (int i = 1; i < axis.GetAnnoteCount(); ++i)
            labelsLeft = std::min(labelsLeft, axis.GetAnnote(i)->GetBoundRect()->xmin);
        // Confirms that the labels reach past x = 1.5. With narrow ones the title would stay at
        // its least distance, and the next check would not be about the labels at all.
        ASSERT_LT(labelsLeft, kLeft - 0.5);
        // The title's x is its right edge, so this is the gap itself. The label box comes from
        // measured text, hence a small tolerance instead of an equal value.
        EXPECT_NEAR(axis.GetAnnote(0)->x, labelsLeft - LabelHeight(3.0) / 2.0, 1e-9);
    }
}

// With automatic ticks off, Rebuild takes the values as given, uneven steps included: 2.5 maps to
// x = 4.5. The third tick has no label, yet it gets an annotation with empty text, so tick i stays
// at annotation i + 1. The label list itself is not filled up and keeps its two entries.
TEST_F(SectionAxisTest, ManualTicksKeepValuesAndLackingLabelsAreEmpty)
{
    CSectionAxis axis;
    StyleAxis(axis);
    axis.AutoTicks = 0;
    axis.TickValues = {1, 2.5, 6};
    axis.TickLabels = {QStringLiteral("a"), QStringLiteral("b")};
    axis.Rebuild();
    EXPECT_EQ(axis.TickValues, (std::vector<double>{1, 2.5, 6}));
    ASSERT_EQ(axis.GetAnnoteCount(), 4);
    ExpectText(axis, 1, QStringLiteral("a"), kLeft + 1, kBottom + 0.3, 0);
    ExpectText(axis, 2, QStringLiteral("b"), kLeft + 2.5, kBottom + 0.3, 0);
    ExpectText(axis, 3, QString(), kLeft + 6, kBottom + 0.3, 0);
    EXPECT_EQ(axis.TickLabels.size(), 2u);
}

// Mesh positions are page coordinates, not data values: they are drawn at 3.5 and 4.25 as they
// stand. Both numbers lie inside the frame in x (2 .. 9) as well as in y (1 .. 5), so one list
// serves both kinds of axis.
TEST_F(SectionAxisTest, MeshLinesComeFirstOnlyWhenShown)
{
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        CSectionAxis axis;
        StyleAxis(axis);
        axis.AxisKind = horizontal ? CSectionAxis::kHorizontalAxis : CSectionAxis::kVerticalAxis;
        axis.TickStep = 100; // no tick inside either range but 0
        axis.MeshPositions = {3.5, 4.25};
        axis.MeshColor = 0x123456;
        axis.MeshLineWidth = 0.05;
        axis.Rebuild();
        // The positions are already set here but the display is off, so this count holds no mesh
        // lines: one mark at 0 and the two edges. The reference line at 0 would fall on an edge
        // and is not drawn.
        const int plain = axis.GetCurveCount();
        axis.MeshDisplay = 1;
        axis.Rebuild();
        ASSERT_EQ(axis.GetCurveCount(), plain + 2);
        for (int i = 0; i < 2; ++i) {
            const double p = axis.MeshPositions[static_cast<std::size_t>(i)];
            ExpectSegment(axis, i, horizontal ? Segment{p, kTop, p, kBottom} : Segment{kLeft, p, kRight, p});
            ExpectStyle(axis, i, -1, 0x123456, 0.05);
            EXPECT_TRUE(axis.CurveFlags[static_cast<std::size_t>(i)]);
        }
        // The flags must stay one for each curve once mesh lines are put in front, or the flags of
        // the curves after them would be shifted.
        EXPECT_EQ(axis.CurveFlags.size(), static_cast<std::size_t>(axis.GetCurveCount()));
    }
}

// No multiple of the step 1 lies in 0.2 .. 0.7. An empty tick list is a valid result: title and
// edges are still drawn, and the flags shrink to match.
TEST_F(SectionAxisTest, NoTicksLeavesTitleAndEdges)
{
    CSectionAxis axis;
    StyleAxis(axis);
    axis.Frame.DataXMin = 0.2;
    axis.Frame.DataXMax = 0.7;
    axis.Rebuild();
    EXPECT_TRUE(axis.TickValues.empty());
    EXPECT_EQ(axis.GetCurveCount(), 2);
    EXPECT_EQ(axis.GetAnnoteCount(), 1);
    EXPECT_EQ(axis.CurveFlags, (std::vector<bool>{false, false}));
    EXPECT_EQ(axis.AnnoteFlags, (std::vector<bool>{false}));
}

// A step of 1e-12 over a range of 7 asks for about 7e12 ticks, which would use up memory and time
// without a limit.
TEST_F(SectionAxisTest, TinyStepMakesAtMostTheTickLimit)
{
    CSectionAxis axis;
    StyleAxis(axis);
    axis.TickStep = 1e-12;
    axis.Rebuild();
    const int limit = zr::section::kMaxAxisTicks;
    // Giving up and making no ticks would also stay under the limit, so at least two are demanded
    // first.
    ASSERT_GT(axis.TickValues.size(), 1u);
    EXPECT_LE(axis.TickValues.size(), static_cast<std::size_t>(limit));
    EXPECT_LE(axis.GetAnnoteCount(), limit + 1);
    // Each tick adds at most a reference line and a mark, and the two edges come on top; the
    // annotations have one label per tick and the title.
    EXPECT_LE(axis.GetCurveCount(), 2 * limit + 2);
    EXPECT_EQ(axis.TickLabels.size(), axis.TickValues.size());
}

// Positions are scaled and shifted, lengths only scaled. The right side goes from 9 to (9 - 2) * 2
// + 1 = 15, while the x scale just doubles, so data still maps onto the moved frame. Text sizes,
// line widths and the label offset grow by the y factor of 3 for both kinds of axis.
TEST_F(SectionAxisTest, ScaleScalesFrameLengthsAndMeshAlongTheAxis)
{
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        CSectionAxis axis;
        StyleAxis(axis);
        axis.AxisKind = horizontal ? 1 : 0;
        axis.MeshLineWidth = 0.05;
        axis.MeshModuleLength = 1.5;
        axis.MeshPositions = {3, 4};
        axis.Rebuild();
        // x -> (x - 2) * 2 + 1, y -> (y - 1) * 3 + 0.5.
        axis.Scale(2, 3, 2, 1, 1, 0.5);
        const D2DBox& r = axis.Frame.PlotRect;
        EXPECT_DOUBLE_EQ(r.xmin, 1);
        EXPECT_DOUBLE_EQ(r.xmax, 15);
        EXPECT_DOUBLE_EQ(r.ymin, 0.5);
        EXPECT_DOUBLE_EQ(r.ymax, 12.5);
        EXPECT_DOUBLE_EQ(axis.Frame.ScaleX, 2);
        EXPECT_DOUBLE_EQ(axis.Frame.ScaleY, 0.3);
        EXPECT_DOUBLE_EQ(axis.TitleSize, 1.8);
        EXPECT_DOUBLE_EQ(axis.AxisLineWidth, 0.6);
        EXPECT_DOUBLE_EQ(axis.RefLineWidth, 0.45);
        EXPECT_DOUBLE_EQ(axis.LabelOffset, 0.9);
        EXPECT_DOUBLE_EQ(axis.LabelSize, 1.5);
        EXPECT_DOUBLE_EQ(axis.MeshLineWidth, 0.15);
        // The mesh follows the direction its positions run in. Horizontally 4 becomes (4 - 2) * 2
        // + 1 = 5, and 3 happens to stay 3; vertically 3 becomes (3 - 1) * 3 + 0.5 = 6.5. The
        // module length is a length and gets no shift: 1.5 * 2 or 1.5 * 3.
        if (horizontal) {
            EXPECT_DOUBLE_EQ(axis.MeshModuleLength, 3.0);
            EXPECT_EQ(axis.MeshPositions, (std::vector<double>{3, 5}));
        } else {
            EXPECT_DOUBLE_EQ(axis.MeshModuleLength, 4.5);
            EXPECT_EQ(axis.MeshPositions, (std::vector<double>{6.5, 9.5}));
        }
        // The features were scaled with the group: the bottom edge.
        const Segment bottom = CurveSegment(axis, axis.GetCurveCount() - (horizontal ? 1 : 2));
        // A horizontal axis ends with its bottom edge, a vertical one with its left and right
        // edges, so the second to last curve there is the left edge, now at x = 1. There is no
        // Rebuild after Scale: the existing curves themselves must have moved.
        EXPECT_DOUBLE_EQ(horizontal ? bottom.y0 : bottom.x0, horizontal ? 12.5 : 1.0);
    }
}

// ---- archive ------------------------------------------------------------

// Every field set apart from its default and from the others.
void FillAxis(CSectionAxis& axis)
{
    axis.Frame.PlotRect = D2DBox(1.25, 17.5, 2.75, 11.125);
    axis.Frame.DataXMin = -3.5;
    axis.Frame.DataXMax = 812.25;
    axis.Frame.ScaleX = 0.0199;
    axis.Frame.DataYMin = -120.5;
    axis.Frame.DataYMax = 4.75;
    axis.Frame.ScaleY = 0.067;
    axis.AxisKind = 0;
    axis.Reversed = 1;
    axis.Title = QStringLiteral("Depth 深度 (m)");
    axis.TitlePosition = 2;
    axis.TitleSize = 0.7;
    axis.TickMode = 2;
    axis.AxisColor = 0x102030;
    axis.AxisLineWidth = 0.11;
    axis.RefLineType = -4;
    axis.RefLineColor = 0x405060;
    axis.RefLineWidth = 0.12;
    axis.LabelOffset = 0.13;
    axis.LabelColor = 0x708090;
    axis.LabelSize = 0.45;
    axis.TickStep = 25;
    axis.MeshDisplay = 1;
    axis.MeshModuleLength = 2.125;
    axis.MeshColor = 0xA0B0C0;
    axis.MeshLineWidth = 0.03;
    axis.MeshPositions = {3.5, 4.0625, 9.75};
    axis.Rebuild();
    // These must follow Rebuild, which would set the mapping back to the data range and needs
    // automatic ticks to make the tick list. The extra label leaves the two lists with different
    // lengths, so an archive that stored one count for both would be found out. Rebuilding a
    // filled axis again would undo the mapping.
    axis.Frame.HorzEnd = 900.5;
    axis.Frame.HorzStart = -7.25;
    axis.Frame.HorzFactor = 0.0175;
    axis.AutoTicks = 0;
    axis.TickLabels.push_back(QStringLiteral("extra"));
}

// Compares settings, tick lists and flags, but not the curves and annotations, whose counts the
// callers check. Doubles are compared exactly, since storing and copying must not change a bit. A
// new field of the axis has to be added here and in FillAxis, or losing it goes unnoticed.
void ExpectSameAxis(const CSectionAxis& a, const CSectionAxis& b)
{
    ExpectSameFrame(a.Frame, b.Frame);
    EXPECT_EQ(a.AxisKind, b.AxisKind);
    EXPECT_EQ(a.Reversed, b.Reversed);
    EXPECT_EQ(a.AutoTicks, b.AutoTicks);
    EXPECT_EQ(a.TickValues, b.TickValues);
    EXPECT_EQ(a.TickLabels, b.TickLabels);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.TitlePosition, b.TitlePosition);
    EXPECT_EQ(a.TitleSize, b.TitleSize);
    EXPECT_EQ(a.TickMode, b.TickMode);
    EXPECT_EQ(a.AxisColor, b.AxisColor);
    EXPECT_EQ(a.AxisLineWidth, b.AxisLineWidth);
    EXPECT_EQ(a.RefLineType, b.RefLineType);
    EXPECT_EQ(a.RefLineColor, b.RefLineColor);
    EXPECT_EQ(a.RefLineWidth, b.RefLineWidth);
    EXPECT_EQ(a.LabelOffset, b.LabelOffset);
    EXPECT_EQ(a.LabelColor, b.LabelColor);
    EXPECT_EQ(a.LabelSize, b.LabelSize);
    EXPECT_EQ(a.TickStep, b.TickStep);
    EXPECT_EQ(a.MeshDisplay, b.MeshDisplay);
    EXPECT_EQ(a.MeshModuleLength, b.MeshModuleLength);
    EXPECT_EQ(a.MeshColor, b.MeshColor);
    EXPECT_EQ(a.MeshLineWidth, b.MeshLineWidth);
    EXPECT_EQ(a.MeshPositions, b.MeshPositions);
    EXPECT_EQ(a.CurveFlags, b.CurveFlags);
    EXPECT_EQ(a.AnnoteFlags, b.AnnoteFlags);
}

TEST_F(SectionAxisTest, ArchiveRoundTripsByteForByte)
{
    CSectionAxis axis;
    FillAxis(axis);
    // More than the two edges, so the record really carries mesh lines and tick marks and not just
    // a bare frame.
    ASSERT_GT(axis.GetCurveCount(), 2);
    const QByteArray bytes = StoreRecord(axis);

    CSectionAxis loaded;
    LoadRecord(loaded, bytes);
    ExpectSameAxis(loaded, axis);
    EXPECT_EQ(loaded.GetCurveCount(), axis.GetCurveCount());
    EXPECT_EQ(loaded.GetAnnoteCount(), axis.GetAnnoteCount());
    // Storing the loaded axis again also covers what the field comparison leaves out, such as the
    // features' coordinates.
    EXPECT_EQ(StoreRecord(loaded), bytes);
}

// What a record of the given version holds, with the values FillAxis sets,
// in that version's layout (the old block where it had one).
// A tickCount of 0 or more is written in place of the true count.
void WriteVersion(CArchive& ar, int version, const QString& tag, const CSectionAxis& a, std::int32_t tickCount = -1)
{
    // The version is the tag's three numbers as two digits each: 1.1.3 is 10103 and 1.2.2 is
    // 10202. The tests for it stand in the order of the bytes, not of the versions, so a block
    // cannot be moved without changing the layout.
    const auto& f = a.Frame;
    ar << tag;
    ar << f.PlotRect.xmin << f.PlotRect.xmax << f.PlotRect.ymin << f.PlotRect.ymax;
    ar << a.AxisKind;
    // Here the maximum comes before the minimum, while the vertical range below has the minimum
    // first.
    ar << f.DataXMax << f.DataXMin << f.ScaleX;
    if (version >= 10202)
        ar << f.DataYMin << f.DataYMax << f.ScaleY;
    // Before 1.2.0 this block is where label size and title are stored. The numbers 5, 6 and 7
    // fill the places of values that the axis does not keep; a reader that failed to step over
    // them would take the title or the mapping from the wrong bytes.
    if (version < 10200)
        ar << a.LabelSize << std::int32_t{5} << a.Title << std::int32_t{6} << std::int32_t{7};
    if (version >= 10001)
        ar << f.HorzEnd << f.HorzStart << f.HorzFactor;
    // This field sits between two blocks that both start with 1.0.1, which is why those are not
    // one block.
    if (version >= 10002)
        ar << a.Reversed;
    if (version >= 10001) {
        // Each list is a count followed by one byte per flag.
        for (const auto* flags : {&a.CurveFlags, &a.AnnoteFlags}) {
            ar << static_cast<std::int32_t>(flags->size());
            for (const bool b : *flags)
                ar << static_cast<std::uint8_t>(b ? 1 : 0);
        }
    }
    if (version >= 10200) {
        // A count given by the caller replaces only the number; the true tick values still follow,
        // so the record claims more ticks than it holds.
        ar << a.AutoTicks << (tickCount >= 0 ? tickCount : static_cast<std::int32_t>(a.TickValues.size()));
        for (const double v : a.TickValues)
            ar << v;
        ar << static_cast<std::int32_t>(a.TickLabels.size());
        for (const QString& s : a.TickLabels)
            ar << s;
        ar << a.Title;
        ar << a.TitlePosition << a.TitleSize << a.TickMode << a.AxisColor << a.AxisLineWidth << a.RefLineType
           << a.RefLineColor << a.RefLineWidth << a.LabelOffset << a.LabelColor << a.LabelSize << a.TickStep
           << a.MeshDisplay << a.MeshColor << a.MeshLineWidth;
        ar << static_cast<std::int32_t>(a.MeshPositions.size());
        for (const double p : a.MeshPositions)
            ar << p;
    }
    // The module length came after the rest of the mesh settings, so it stands at the end rather
    // than beside them.
    if (version >= 10201)
        ar << a.MeshModuleLength;
}

TEST_F(SectionAxisTest, OlderArchivesLoadWithTheirGates)
{
    CSectionAxis full;
    FillAxis(full);
    // Supplies the expected value of each field that a version does not store: loading must leave
    // it as a new axis has it.
    const CSectionAxis fresh;
    const struct {
        const char* tag;
        int version;
    } cases[] = {
        {"SectionAxis_1.0.0", 10000}, {"SectionAxis_1.0.1", 10001}, {"SectionAxis_1.0.2", 10002},
        {"SectionAxis_1.1.3", 10103}, {"SectionAxis_1.2.0", 10200}, {"SectionAxis_1.2.1", 10201},
        {"sectionAXIS_1.2.2", 10202},
    };
    // The versions lie on both sides of each gate. 1.1.3 still uses the old block, since that ends
    // at 1.2.0 and not at 1.1.0. The last tag is written in mixed case, so the name has to be
    // matched without regard to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CSectionAxis axis;
        LoadRecord(axis, HandMadeRecord<CSectionAxis>(
                             [&](CArchive& ar) { WriteVersion(ar, c.version, QString::fromLatin1(c.tag), full); }));
        const CSectionAxis& yFrom = c.version >= 10202 ? full : fresh;
        const CSectionAxis& styleFrom = c.version >= 10200 ? full : fresh;

        EXPECT_EQ(axis.Frame.PlotRect.xmax, full.Frame.PlotRect.xmax);
        EXPECT_EQ(axis.AxisKind, full.AxisKind);
        EXPECT_EQ(axis.Frame.DataXMin, full.Frame.DataXMin);
        EXPECT_EQ(axis.Frame.ScaleX, full.Frame.ScaleX);
        // The vertical range only from 1.2.2: before, the new axis's.
        EXPECT_EQ(axis.Frame.DataYMin, yFrom.Frame.DataYMin);
        EXPECT_EQ(axis.Frame.DataYMax, yFrom.Frame.DataYMax);
        EXPECT_EQ(axis.Frame.ScaleY, yFrom.Frame.ScaleY);
        // Before 1.2.0 the label size and title come from the old block.
        EXPECT_EQ(axis.LabelSize, full.LabelSize);
        EXPECT_EQ(axis.Title, full.Title);
        // The horizontal mapping from 1.0.1; before, the data range.
        if (c.version >= 10001) {
            EXPECT_EQ(axis.Frame.HorzEnd, full.Frame.HorzEnd);
            EXPECT_EQ(axis.Frame.HorzStart, full.Frame.HorzStart);
            EXPECT_EQ(axis.Frame.HorzFactor, full.Frame.HorzFactor);
            EXPECT_EQ(axis.CurveFlags, full.CurveFlags);
            EXPECT_EQ(axis.AnnoteFlags, full.AnnoteFlags);
        } else {
            EXPECT_EQ(axis.Frame.HorzEnd, full.Frame.DataXMax);
            EXPECT_EQ(axis.Frame.HorzStart, full.Frame.DataXMin);
            EXPECT_EQ(axis.Frame.HorzFactor, full.Frame.ScaleX);
            EXPECT_TRUE(axis.CurveFlags.empty());
        }
        EXPECT_EQ(axis.Reversed, c.version >= 10002 ? full.Reversed : fresh.Reversed);
        EXPECT_EQ(axis.AutoTicks, styleFrom.AutoTicks);
        EXPECT_EQ(axis.TickValues, styleFrom.TickValues);
        EXPECT_EQ(axis.TickLabels, styleFrom.TickLabels);
        EXPECT_EQ(axis.TitleSize, styleFrom.TitleSize);
        EXPECT_EQ(axis.TickMode, styleFrom.TickMode);
        EXPECT_EQ(axis.RefLineType, styleFrom.RefLineType);
        EXPECT_EQ(axis.TickStep, styleFrom.TickStep);
        EXPECT_EQ(axis.MeshLineWidth, styleFrom.MeshLineWidth);
        EXPECT_EQ(axis.MeshPositions, styleFrom.MeshPositions);
        // The mesh module length only from 1.2.1.
        EXPECT_EQ(axis.MeshModuleLength, c.version >= 10201 ? full.MeshModuleLength : 0.0);
        // The newest layout holds everything, so here the full comparison applies, including the
        // fields not listed above.
        if (c.version == 10202)
            ExpectSameAxis(axis, full);
    }
}

TEST_F(SectionAxisTest, DamagedOrForeignRecordsThrowAndChangeNothing)
{
    CSectionAxis full;
    FillAxis(full);
    const QByteArray good = StoreRecord(full);
    // Loads into an axis with a marked title and mesh and expects a given cause. The marks and the
    // new axis's minimum of -99999 must survive, so loading may not write into the axis before the
    // record has proved good.
    const auto expectCause = [](const QByteArray& bytes, CArchiveException::Cause cause) {
        CSectionAxis axis;
        axis.Title = QStringLiteral("kept");
        axis.MeshPositions = {1.5};
        try {
            LoadRecord(axis, bytes);
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, cause);
        }
        EXPECT_EQ(axis.Title, QStringLiteral("kept"));
        EXPECT_EQ(axis.MeshPositions, (std::vector<double>{1.5}));
        EXPECT_EQ(axis.Frame.DataXMin, -99999.0);
    };
    {
        SCOPED_TRACE("newer version");
        // The body is a correct 1.2.2 record, so the tag alone can be the reason for refusing it.
        const auto write = [&](CArchive& ar) { WriteVersion(ar, 10202, QStringLiteral("SectionAxis_1.2.3"), full); };
        expectCause(HandMadeRecord<CSectionAxis>(write), CArchiveException::badSchema);
    }
    {
        SCOPED_TRACE("other name");
        const auto write = [&](CArchive& ar) { WriteVersion(ar, 10202, QStringLiteral("SectionGrid_1.2.2"), full); };
        expectCause(HandMadeRecord<CSectionAxis>(write), CArchiveException::badSchema);
    }
    {
        SCOPED_TRACE("truncated");
        // Only the last four bytes are gone, so almost the whole record can be read before the
        // failure, and still none of it may show in the axis.
        expectCause(good.left(good.size() - 4), CArchiveException::endOfFile);
    }
    {
        SCOPED_TRACE("tick count beyond the bytes");
        // About two thousand million ticks of 8 bytes would need some 17 GB. The expected cause is
        // badSchema and not endOfFile: the count itself is refused, instead of reading values
        // until the bytes run out.
        expectCause(HandMadeRecord<CSectionAxis>([&](CArchive& ar) {
                        WriteVersion(ar, 10202, QStringLiteral("SectionAxis_1.2.2"), full, 0x7FFFFFFF);
                    }),
                    CArchiveException::badSchema);
    }
}

// ---- page and registry ----------------------------------------------------

TEST_F(SectionAxisTest, RegisteredTypeMakesAndCopiesAxes)
{
    TypeTableMade<CSectionAxis> t;
    // An ASSERT inside the helper only leaves the helper. This wrapper ends the test as well,
    // before the pointers it should have filled are used.
    ASSERT_NO_FATAL_FAILURE(MakeThroughTypeTable(zr::model::kGroupTypeSectionAxis, QStringLiteral("CSectionAxis"), t));
    CSectionAxis* axis = t.layer;
    EXPECT_EQ(axis->type, zr::model::kGroupTypeSectionAxis);
    EXPECT_EQ(axis->Frame.DataXMin, -99999.0);
    EXPECT_EQ(axis->Frame.DataXMax, 99999.0);
    EXPECT_TRUE(axis->IsHorizontalAxis());

    CSectionAxis source;
    FillAxis(source);
    // The table's copy works on the made group, and the typed pointer taken earlier must see the
    // result.
    t.cls->copy(*t.made, source);
    ExpectSameAxis(*axis, source);
    EXPECT_EQ(axis->GetCurveCount(), source.GetCurveCount());
}

// An axis is looked up by group name and view id. One that is found keeps its style but loses its
// features, so the caller has to call Rebuild; a group of another type under that name gives way
// to a new axis.
TEST_F(SectionAxisTest, FindOrAddReusesAnAxisAndReplacesAnythingElse)
{
    zr::model::ZrSecBasemap page;
    bool created = false;
    using zr::section::FindOrAddSectionAxis;
    CSectionAxis* first = FindOrAddSectionAxis(page, QStringLiteral("X Axis"), QStringLiteral("S1"), 3, &created);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("X Axis"), 3), first);
    EXPECT_EQ(first->GetViewName(), QStringLiteral("S1"));
    // Gives the axis a style and features, so that the second call can be seen to keep the one and
    // drop the other.
    StyleAxis(*first);
    first->Rebuild();
    ASSERT_GT(first->GetCurveCount(), 0);

    // The view id is still 3 and only the view's name differs: the same axis comes back and takes
    // over the new name.
    CSectionAxis* again = FindOrAddSectionAxis(page, QStringLiteral("X Axis"), QStringLiteral("S1 moved"), 3, &created);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(created);
    EXPECT_EQ(again->GetViewName(), QStringLiteral("S1 moved"));
    EXPECT_EQ(again->GetCurveCount(), 0);
    EXPECT_EQ(again->Title, QStringLiteral("Distance")); // the user's style stays

    // A plain group occupies the name, which cannot serve as an axis. The page must then hand out
    // the new axis under that name, not the old group.
    page.AddGroup(QStringLiteral("Y Axis"), std::make_unique<CBaseGroup>(), QStringLiteral("S1"), 3, false);
    CSectionAxis* y = FindOrAddSectionAxis(page, QStringLiteral("Y Axis"), QStringLiteral("S1"), 3, &created);
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(page.FindGroupInView(QStringLiteral("Y Axis"), 3), y);
}

TEST_F(SectionAxisTest, CoaxialSectionsMapTheirAxesOntoTheUnionOfTheXRanges)
{
    zr::model::ZrSecBasemap page;
    const auto view = [](const QString& name, int id, int parent, const D2DBox& rect, int kind, bool coaxial) {
        zr::model::ParentName v;
        v.strName = name;
        v.nId = id;
        v.nParentId = parent;
        v.rcView = rect;
        v.nKind = kind;
        v.nOrder = id;
        v.bCoaxial = coaxial;
        return v;
    };
    page.AddViews({view(QStringLiteral("Set"), 1, -1, D2DBox(0, 30, 0, 20), zr::model::kViewKindSectionSet, true),
                   view(QStringLiteral("L1"), 2, 1, D2DBox(0, 30, 0, 10), zr::model::kViewKindSection, false),
                   view(QStringLiteral("L2"), 3, 1, D2DBox(0, 30, 10, 20), zr::model::kViewKindSection, false)});
    // Two X axes over 0 .. 7 and 0 .. 14, and a Y axis whose x range (the
    // new axis's -99999 .. 99999) must not count.
    CSectionAxis* a = zr::section::FindOrAddSectionAxis(page, QStringLiteral("X Axis"), QStringLiteral("L1"), 2);
    CSectionAxis* b = zr::section::FindOrAddSectionAxis(page, QStringLiteral("X Axis"), QStringLiteral("L2"), 3);
    CSectionAxis* y = zr::section::FindOrAddSectionAxis(page, QStringLiteral("Y Axis"), QStringLiteral("L2"), 3);
    for (CSectionAxis* axis : {a, b, y}) {
        StyleAxis(*axis);
        axis->RefLineType = 0;
    }
    // 14 * 0.5 fills the same width of 7. A step of 2 gives eight ticks here as well, so index 7
    // is the last mark on both axes.
    b->Frame.DataXMax = 14;
    b->Frame.ScaleX = 0.5;
    b->TickStep = 2;
    y->AxisKind = CSectionAxis::kVerticalAxis;
    // StyleAxis has put the range 0 .. 7 on this axis too, so the wide range of a new axis is set
    // again before Rebuild.
    y->Frame.DataXMin = -99999;
    y->Frame.DataXMax = 99999;
    for (CSectionAxis* axis : {a, b, y})
        axis->Rebuild();

    // The argument is the id of the section set; its two child views hold the axes. Rebuild has to
    // come first, as it sets each mapping back to the axis's own range and would undo the shared
    // one.
    page.SyncSectionRanges(1);
    for (CSectionAxis* axis : {a, b}) {
        EXPECT_EQ(axis->GetHorizontalStart(), 0.0);
        EXPECT_EQ(axis->GetHorizontalEnd(), 14.0);
    }
    // The tick mark of 7 on the first axis moved from the right edge to the
    // middle of the shared range; the second axis's marks stay.
    const int markOf7 = 7; // marks of 0 .. 7 come first without reference lines
    // The shared range 0 .. 14 on a width of 7 gives half a page unit per data unit: 2 + 7 * 0.5 =
    // 5.5. On the second axis index 7 is the tick 14, which stays at 9.
    EXPECT_DOUBLE_EQ(CurveSegment(*a, markOf7).x0, kLeft + 7 * (7.0 / 14));
    EXPECT_DOUBLE_EQ(CurveSegment(*b, 7).x0, kRight);
}

TEST_F(SectionAxisTest, PageStoresAndLoadsItsAxesAsAxes)
{
    // The layer types are registered before the reload, so that the page can make an axis from the
    // stored type and the cast below does not get a plain group.
    zr::section::RegisterSectionLayerGroupTypes();
    zr::model::ZrSecBasemap page;
    CSectionAxis* axis = zr::section::FindOrAddSectionAxis(page, QStringLiteral("Y Axis"), QStringLiteral("L1"), 2);
    FillAxis(*axis);

    zr::model::ZrSecBasemap loaded;
    ReloadPage(page, loaded);
    auto* back = dynamic_cast<CSectionAxis*>(loaded.FindGroupInView(QStringLiteral("Y Axis"), 2));
    ASSERT_NE(back, nullptr);
    ExpectSameAxis(*back, *axis);
    EXPECT_EQ(back->GetAnnoteCount(), axis->GetAnnoteCount());
}

} // namespace
