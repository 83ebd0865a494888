/*
 * Builds section legends from their fields with Rebuild and compares the curves, polygons, points
 * and labels that come out with positions worked out by hand. The tests share one rectangle and a
 * helper that fills a colour scale; a test then changes single fields and calls Rebuild, since the
 * features follow the fields at that call and not at the assignment. Later tests move and scale
 * finished legends, send them through the archive and through cloning, and feed hand-made records
 * that must be refused without touching the reading object. The last one creates the layers from
 * their type codes, which relies on the registration done in the fixture.
 */
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionLineLegend.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/SectionLayerTypes.h"

#include "LegendTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "platform/archive/CArchive.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::section::CSectionLegend;
using zr::section::CSectionLineLegend;

// The rectangle 0..10 x 2..12: the sample column runs from x 1 to 4, y 2 to 12.
constexpr double kX0 = 1.0, kX1 = 4.0, kY0 = 2.0, kY1 = 12.0;
// The arguments run xmin, xmax, ymin, ymax. The height of 10 makes the expected numbers easy: ten
// boxes are 1 high, two line entries are 5 high, and the middle is at y 7.
const D2DBox kRect(0.0, 10.0, 2.0, 12.0);

// Registers the section layer types before a test body runs, because creating a group from its
// type code depends on it. SetUp runs once per test in the same process, so the registration has
// to bear being repeated.
class SectionLegendTest : public ::testing::Test {
protected:
    void SetUp() override { zr::section::RegisterSectionLayerGroupTypes(); }
    void TearDown() override { CBaseGroup::WaitForClearing(); }
};

// Consecutive colours make a box traceable to its list position: ColorRun(3) gives 0x10, 0x11,
// 0x12, so box i is expected to be 0x10 + i. A count of 0 gives an empty list.
std::vector<std::int32_t> ColorRun(int n, std::int32_t first = 0x10)
{
    std::vector<std::int32_t> colors;
    for (int i = 0; i < n; ++i)
        colors.push_back(first + i);
    return colors;
}

// Keeps the order of the annotations, so comparing with an expected list checks the count and the
// order as well as the words.
QStringList LabelTexts(const CBaseGroup& g)
{
    QStringList texts;
    for (int i = 0; i < g.GetAnnoteCount(); ++i)
        texts << g.GetAnnote(i)->GetText();
    return texts;
}

// Index k here belongs to entry k of LabelTexts, as both walk the annotations in the same order.
std::vector<double> LabelYs(const CBaseGroup& g)
{
    std::vector<double> ys;
    for (int i = 0; i < g.GetAnnoteCount(); ++i)
        ys.push_back(g.GetAnnote(i)->y);
    return ys;
}

// Prepares a legend but leaves the Rebuild to the caller, who can still change fields first.
// Colours are replaced while values are appended, so it expects a legend whose Values are empty. A
// scale of n boxes has n + 1 boundaries, hence calls such as (10, 11). Mode is left at its
// default, which the callers use as the scale mode.
void ScaleLegend(CSectionLegend& legend, int colors, int values)
{
    legend.LegendRect = kRect;
    legend.LabelSize = 2.0;
    legend.Colors = ColorRun(colors);
    for (int j = 0; j < values; ++j)
        legend.Values.push_back(j * 10.0);
    legend.Decimals = 0;
}

// In scale mode the values belong to the boundaries between boxes, not to the boxes. Ten colours
// therefore go with eleven values, and the label of value j stands on the upper edge of box j, or
// on the bottom edge for the last one.
TEST_F(SectionLegendTest, ScaleModeDrawsBoxesTopDownAndLabelsTheChosenBoundaries)
{
    struct Case {
        int spacing, first;
        std::vector<int> labelled;
    };
    // Labels start at FirstLabel and advance by LabelSpacing + 1 while a boundary exists. Spacing
    // 4 from 2 gives 2 and 7, as 12 is past the last boundary 10; spacing 5 from 0 gives 0 and 6.
    // With -1 the step would be 0, so it has to be treated as a step of 1.
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {4, 2, {2, 7}},
        {5, 0, {0, 6}},
        // A negative spacing labels every boundary instead of dividing by zero.
        {-1, 9, {9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " first " << c.first);
        CSectionLegend legend;
        ScaleLegend(legend, 10, 11);
        legend.LabelSpacing = c.spacing;
        legend.FirstLabel = c.first;
        ASSERT_TRUE(legend.Rebuild());

        ASSERT_EQ(legend.GetCurveCount(), 1);
        // The outline is a curve of its own beside the boxes. Point 1 has reached the right side
        // at x 4 and point 2 the bottom edge at y 12.
        const zr::model::D2Polyline* outline = legend.GetCurve(0)->GetPart(0);
        ASSERT_EQ(outline->GetCount(), 5);
        EXPECT_EQ(outline->GetPoint(1)->x, kX1);
        EXPECT_EQ(outline->GetPoint(2)->y, kY1);

        ASSERT_EQ(legend.GetPolygonCount(), 10);
        for (int i = 0; i < 10; ++i) {
            const zr::model::D2PolygonFeature* box = legend.GetPolygon(i);
            EXPECT_EQ(box->fillColor, 0x10 + i);
            // The boxes carry no line colour, so the frame around the column comes from the
            // outline curve alone.
            EXPECT_EQ(box->lineColor, zr::model::kNoColor);
            const D2DBox b = box->GetPart(0)->GetBoundRect();
            // Ten boxes share a height of 10, so box 3 spans y 5 to 6. The y edges are computed
            // and compared with a tolerance; the x edges must match exactly.
            EXPECT_DOUBLE_EQ(b.ymin, kY0 + i);
            EXPECT_DOUBLE_EQ(b.ymax, kY0 + i + 1);
            EXPECT_EQ(b.xmin, kX0);
            EXPECT_EQ(b.xmax, kX1);
        }

        QStringList texts;
        std::vector<double> ys;
        // Boundary j holds the value j * 10 and lies j units below the top, because a box is 1
        // high: boundary 7 is expected as "70" at y 9.
        for (int j : c.labelled) {
            texts << QString::number(j * 10);
            ys.push_back(kY0 + j);
        }
        EXPECT_EQ(LabelTexts(legend), texts);
        const std::vector<double> got = LabelYs(legend);
        // A fatal check, since the loop below indexes both lists by the same k.
        ASSERT_EQ(got.size(), ys.size());
        for (std::size_t k = 0; k < ys.size(); ++k)
            EXPECT_DOUBLE_EQ(got[k], ys[k]);
        for (int k = 0; k < legend.GetAnnoteCount(); ++k) {
            const zr::model::D2AnnoteFeature* a = legend.GetAnnote(k);
            EXPECT_EQ(a->x, kX1);
            EXPECT_EQ(a->anchor, 6);
            EXPECT_EQ(a->size, 2.0);
            EXPECT_TRUE(a->pageUnits);
            // Measured when made: the box starts at the anchor and has a width.
            EXPECT_DOUBLE_EQ(a->CachedBoundRect().xmin, kX1);
            EXPECT_GT(a->CachedBoundRect().xmax, kX1);
        }
    }
    // The first and last labels stand on the top and bottom edges.
    CSectionLegend all;
        ScaleLegend(all, 10, 11);
    all.LabelSpacing = 0;
    all.Rebuild();
    EXPECT_EQ(all.GetAnnote(0)->y, kY0);
    EXPECT_DOUBLE_EQ(all.GetAnnote(10)->y, kY1);
}

// Covers the number format of scale labels: fixed notation even for 1e20, rounding to the decimals
// asked, and a minus sign that survives when the digits round to zero.
TEST_F(SectionLegendTest, ValueLabelsPrintTheDecimalsAsked)
{
    struct Case {
        int decimals;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {3, 12.5, "12.500"},
        {0, 12.7, "13"},
        {2, -0.004, "-0.00"},
        {1, 1e20, "100000000000000000000.0"},
        // Out of range: no decimals below 0, at most 15.
        {-4, 12.7, "13"},
        {40, 0.5, "0.500000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSectionLegend legend;
        ScaleLegend(legend, 1, 0);
        // One box has two boundaries, but with a single value just one label is made. The label
        // count is limited by the values present.
        legend.Values = {c.value};
        legend.Decimals = c.decimals;
        legend.LabelSpacing = 0;
        legend.Rebuild();
        ASSERT_EQ(legend.GetAnnoteCount(), 1);
        EXPECT_EQ(legend.GetAnnote(0)->GetText(), QString::fromLatin1(c.text));
    }
}

// Checks that colours, values and texts turn as one, so a label stays with the colour it
// describes. OrderFixed overrides Reverse: of the four combinations only fixed 0 with reverse 1
// turns the drawing.
TEST_F(SectionLegendTest, ReverseTurnsAllListsTogetherUnlessTheOrderIsFixed)
{
    struct Case {
        int orderFixed, reverse;
        bool reversed;
    };
    const Case cases[] = {{0, 0, false}, {0, 1, true}, {1, 1, false}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fixed " << c.orderFixed << " reverse " << c.reverse);
        CSectionLegend scale;
        ScaleLegend(scale, 3, 4);
        scale.LabelSpacing = 0;
        scale.OrderFixed = c.orderFixed;
        scale.Reverse = c.reverse;
        scale.Rebuild();
        ASSERT_EQ(scale.GetPolygonCount(), 3);
        // Polygon 0 is the top box in both directions; turning changes which colour it receives.
        // With three colours the top box goes from 0x10 to 0x12.
        EXPECT_EQ(scale.GetPolygon(0)->fillColor, c.reversed ? 0x12 : 0x10);
        EXPECT_EQ(scale.GetPolygon(2)->fillColor, c.reversed ? 0x10 : 0x12);
        EXPECT_EQ(LabelTexts(scale), c.reversed ? (QStringList{"30", "20", "10", "0"})
                                                : (QStringList{"0", "10", "20", "30"}));
        // The fields keep their order; only the drawing turns.
        EXPECT_EQ(scale.Colors.front(), 0x10);

        CSectionLegend classes;
        ScaleLegend(classes, 2, 0);
        classes.Mode = CSectionLegend::kClassMode;
        classes.Texts = {"top", "bottom"};
        classes.LabelSpacing = 0;
        classes.OrderFixed = c.orderFixed;
        classes.Reverse = c.reverse;
        classes.Rebuild();
        // Here "top" belongs to 0x10 and "bottom" to 0x11. After turning, the first label is
        // "bottom" and the first box 0x11, so the pairs are still together.
        EXPECT_EQ(LabelTexts(classes), c.reversed ? (QStringList{"bottom", "top"}) : (QStringList{"top", "bottom"}));
        EXPECT_EQ(classes.GetPolygon(0)->fillColor, c.reversed ? 0x11 : 0x10);
    }
}

// Class mode takes its labels from Texts and centres them on the boxes. A single class is a
// special case: it is shown as a horizontal line in the class colour instead of a box filling the
// whole column.
TEST_F(SectionLegendTest, ClassModeLabelsBoxMiddlesAndShowsOneClassAsASampleLine)
{
    CSectionLegend three;
        ScaleLegend(three, 3, 0);
    three.Mode = CSectionLegend::kClassMode;
    three.Texts = {"sand", "clay", "rock"};
    // Spacing 1 means a step of 2, so classes 0 and 2 are labelled and "clay" is skipped.
    three.LabelSpacing = 1;
    ASSERT_TRUE(three.Rebuild());
    EXPECT_EQ(three.GetPolygonCount(), 3);
    EXPECT_EQ(LabelTexts(three), (QStringList{"sand", "rock"}));
    // Three classes share the height of 10, so h is about 3.333. The label of class 0 falls at
    // about 3.667 and that of class 2 at about 10.333.
    const double h = (kY1 - kY0) / 3.0;
    EXPECT_DOUBLE_EQ(three.GetAnnote(0)->y, kY0 + h / 2.0);
    EXPECT_DOUBLE_EQ(three.GetAnnote(1)->y, kY0 + 2.0 * h + h / 2.0);

    CSectionLegend one;
        ScaleLegend(one, 1, 0);
    one.Mode = CSectionLegend::kClassMode;
    one.Colors = {0x00FF00};
    one.Texts = {"water"};
    ASSERT_TRUE(one.Rebuild());
    EXPECT_EQ(one.GetPolygonCount(), 0);
    ASSERT_EQ(one.GetCurveCount(), 2);
    // The outline keeps its place as curve 0 but has no points, so the sample line is found at
    // index 1. Code that walks the curves must accept a part with zero points.
    EXPECT_EQ(one.GetCurve(0)->GetPart(0)->GetCount(), 0);
    const zr::model::D2CurveFeature* sample = one.GetCurve(1);
    EXPECT_EQ(sample->color, 0x00FF00);
    EXPECT_EQ(sample->lineWidth, 0.1);
    ASSERT_EQ(sample->GetPart(0)->GetCount(), 2);
    EXPECT_EQ(sample->GetPart(0)->GetPoint(0)->x, kX0);
    EXPECT_EQ(sample->GetPart(0)->GetPoint(1)->x, kX1);
    // Halfway down the rectangle: (2 + 12) / 2 = 7. The label below stands at the same height.
    EXPECT_EQ(sample->GetPart(0)->GetPoint(0)->y, 7.0);
    EXPECT_EQ(sample->GetPart(0)->GetPoint(1)->y, 7.0);
    EXPECT_EQ(LabelTexts(one), QStringList{"water"});
    EXPECT_EQ(one.GetAnnote(0)->y, 7.0);

    // The outline's empty part stores, loads and measures like any other.
    D2DBox extent;
    // If the empty outline part were counted, its unset box would stretch the extent. The bounds
    // lying strictly between y 2 and 12 show that it is passed over.
    one.GetDataExtent(&extent);
    // The sample line and its label, nothing of the sentinels of an empty box.
    EXPECT_EQ(extent.xmin, kX0);
    EXPECT_GT(extent.ymin, kY0);
    EXPECT_LT(extent.ymax, kY1);
    CSectionLegend loaded;
    // LoadBytes yields something false on success and the failure cause otherwise, hence the
    // ASSERT_FALSE around a load that must work.
    ASSERT_FALSE(sectiontest::LoadBytes(loaded, sectiontest::StoreBytes(one)));
    ASSERT_EQ(loaded.GetCurveCount(), 2);
    EXPECT_EQ(loaded.GetCurve(0)->GetPart(0)->GetCount(), 0);
    EXPECT_EQ(sectiontest::StoreBytes(loaded), sectiontest::StoreBytes(one));
}

// Lists of unequal length are legal input. Colors decides how many entries there are; a text that
// is absent becomes an empty label, so the labels stay in step with the boxes.
TEST_F(SectionLegendTest, MissingTextsAndColoursGiveEmptyLabelsOrNoBoxesNeverAThrow)
{
    // One class without a text: the sample line and an empty label.
    CSectionLegend one;
        ScaleLegend(one, 1, 0);
    one.Mode = CSectionLegend::kClassMode;
    // The nested macros check two things at once: Rebuild does not throw, and it still reports
    // success.
    EXPECT_NO_THROW(EXPECT_TRUE(one.Rebuild()));
    EXPECT_EQ(one.GetCurveCount(), 2);
    // One label with empty text, which differs from having no label at all.
    EXPECT_EQ(LabelTexts(one), QStringList{""});

    // Fewer texts than classes: the boxes without one get an empty label.
    CSectionLegend three;
        ScaleLegend(three, 3, 0);
    three.Mode = CSectionLegend::kClassMode;
    three.Texts = {"only"};
    three.LabelSpacing = 0;
    EXPECT_NO_THROW(EXPECT_TRUE(three.Rebuild()));
    EXPECT_EQ(three.GetPolygonCount(), 3);
    EXPECT_EQ(LabelTexts(three), (QStringList{"only", "", ""}));

    // Values but no colours: the outline, no boxes, nothing to place labels on.
    CSectionLegend bare;
        ScaleLegend(bare, 0, 4);
    bare.LabelSpacing = 0;
    EXPECT_NO_THROW(EXPECT_TRUE(bare.Rebuild()));
    EXPECT_EQ(bare.GetCurveCount(), 1);
    EXPECT_EQ(bare.GetPolygonCount(), 0);
    EXPECT_EQ(bare.GetAnnoteCount(), 0);

    // No colours in class mode either.
    CSectionLegend none;
        ScaleLegend(none, 0, 0);
    none.Mode = CSectionLegend::kClassMode;
    none.Texts = {"a"};
    EXPECT_NO_THROW(EXPECT_TRUE(none.Rebuild()));
    EXPECT_EQ(none.GetPolygonCount(), 0);
    EXPECT_EQ(none.GetAnnoteCount(), 0);
}

// A second Rebuild must clear what the first one made. Four boxes and five labels become two and
// three; if features piled up, there would be six boxes, eight labels and a second outline.
TEST_F(SectionLegendTest, RebuildReplacesTheFeatures)
{
    CSectionLegend legend;
        ScaleLegend(legend, 4, 5);
    legend.LabelSpacing = 0;
    legend.Rebuild();
    legend.Colors = ColorRun(2);
    legend.Values = {1.0, 2.0, 3.0};
    legend.Rebuild();
    EXPECT_EQ(legend.GetCurveCount(), 1);
    EXPECT_EQ(legend.GetPolygonCount(), 2);
    EXPECT_EQ(legend.GetAnnoteCount(), 3);
}

// A line legend gives a colour a sample line, an optional symbol in its middle and a text at its
// right end. SymbolDrawing 0 draws the symbols and 1 leaves them out, while lines and texts are
// not affected.
TEST_F(SectionLegendTest, LineLegendDrawsOneEntryPerColour)
{
    CSectionLineLegend legend;
    legend.LegendRect = kRect;
    legend.LineType = 3;
    legend.LineWidth = 0.3;
    legend.SymbolCode = -5;
    legend.SymbolColor = 0x0000FF;
    legend.SymbolSize = 2.0;
    legend.TextSize = 3.0;
    legend.Colors = {0x10, 0x20};
    legend.Texts = {"early", "late"};

    legend.SymbolDrawing = 0;
    ASSERT_TRUE(legend.Rebuild());
    ASSERT_EQ(legend.GetCurveCount(), 2);
    ASSERT_EQ(legend.GetPointCount(), 2);
    ASSERT_EQ(legend.GetAnnoteCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The entries divide the height evenly and sit in the middle of their share: with two
        // entries of 5 the centres are 2 + 2.5 = 4.5 and 2 + 7.5 = 9.5.
        const double e = kY0 + 5.0 * (i + 0.5);
        const zr::model::D2CurveFeature* line = legend.GetCurve(i);
        EXPECT_EQ(line->lineType, 3);
        EXPECT_EQ(line->lineWidth, 0.3);
        EXPECT_EQ(line->color, legend.Colors[i]);
        EXPECT_EQ(line->GetPart(0)->GetPoint(0)->x, kX0);
        EXPECT_EQ(line->GetPart(0)->GetPoint(1)->x, kX1);
        EXPECT_EQ(line->GetPart(0)->GetPoint(0)->y, e);
        const zr::model::D2PointFeature* symbol = legend.GetPoint(i);
        EXPECT_EQ(symbol->x, (kX0 + kX1) / 2.0);
        EXPECT_EQ(symbol->y, e);
        EXPECT_EQ(symbol->symbolCode, -5);
        EXPECT_EQ(symbol->size, 2.0f);
        EXPECT_EQ(symbol->fillColor, 0x0000FF);
        // The symbol's fill comes from SymbolColor, but its border takes the colour of the entry's
        // line, and its line width follows LineWidth.
        EXPECT_EQ(symbol->lineColor, legend.Colors[i]);
        EXPECT_FLOAT_EQ(symbol->lineWidthRatio, 0.3f);
        // A built-in symbol in page units is drawn at a twentieth of its size.
        EXPECT_FLOAT_EQ(symbol->halfSize, 0.1f);
        const zr::model::D2AnnoteFeature* text = legend.GetAnnote(i);
        EXPECT_EQ(text->x, kX1);
        EXPECT_EQ(text->y, e);
        EXPECT_EQ(text->size, 3.0);
        EXPECT_EQ(text->anchor, 6);
    }
    EXPECT_EQ(LabelTexts(legend), (QStringList{"early", "late"}));

    legend.SymbolDrawing = 1;
    legend.Rebuild();
    EXPECT_EQ(legend.GetCurveCount(), 2);
    EXPECT_EQ(legend.GetPointCount(), 0);
    EXPECT_EQ(legend.GetAnnoteCount(), 2);

    // Fewer texts than colours: the entries without one get an empty label.
    legend.Colors = {1, 2, 3};
    legend.Texts = {"one"};
    EXPECT_NO_THROW(EXPECT_TRUE(legend.Rebuild()));
    EXPECT_EQ(legend.GetCurveCount(), 3);
    EXPECT_EQ(LabelTexts(legend), (QStringList{"one", "", ""}));

    // Texts still holds "one" at this point. Without colours there are no entries, so the leftover
    // text makes no label, and an empty legend counts as a successful rebuild.
    legend.Colors.clear();
    EXPECT_TRUE(legend.Rebuild());
    EXPECT_EQ(legend.GetCurveCount() + legend.GetAnnoteCount(), 0);
}

// A long legend measures its labels together; each label's box is still
// the one it gets measured alone.
TEST_F(SectionLegendTest, LineLegendLabelBoxesAreTheLabelsOwnMeasures)
{
    CSectionLineLegend legend;
    legend.LegendRect = D2DBox(0.0, 10.0, 2.0, 400.0);
    legend.TextSize = 2.5;
    constexpr int kEntries = 600;
    legend.Colors = ColorRun(kEntries);
    // Every fifth label mixes Chinese characters with a number and the rest are plain numbers,
    // such as "1025" for entry 1, so labels of differing scripts and widths are measured in one
    // rebuild.
    for (int i = 0; i < kEntries; ++i)
        legend.Texts.push_back(i % 5 == 0 ? QStringLiteral("测点 %1").arg(i) : QString::number(1000 + 25 * i));
    ASSERT_TRUE(legend.Rebuild());
    ASSERT_EQ(legend.GetAnnoteCount(), kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const zr::model::D2AnnoteFeature* label = legend.GetAnnote(i);
        // Measuring a copy leaves the legend's own label, and the box stored in it, as Rebuild
        // made them. The boxes are then compared exactly, without a tolerance.
        zr::model::D2AnnoteFeature alone(*label);
        const D2DBox own = alone.GetTextExtent(1.0);
        const D2DBox& got = label->CachedBoundRect();
        EXPECT_EQ(got.xmin, own.xmin) << i;
        EXPECT_EQ(got.xmax, own.xmax) << i;
        EXPECT_EQ(got.ymin, own.ymin) << i;
        EXPECT_EQ(got.ymax, own.ymax) << i;
        // Guards against the comparison passing on two empty boxes.
        EXPECT_GT(got.xmax, got.xmin) << i;
    }
}

// Moving and scaling change the stored layout fields too. Otherwise the next Rebuild would put the
// features back at the old place and size.
TEST_F(SectionLegendTest, LegendsFollowThePagesMovingAndScaling)
{
    CSectionLegend legend;
        ScaleLegend(legend, 2, 3);
    legend.Rebuild();
    // The rectangle 0..10 by 2..12 moves by (1, -2) to 1..11 by 0..10. The scaling below starts
    // from these numbers, so the order of the two calls matters.
    legend.Offset(1.0, -2.0, true);
    EXPECT_EQ(legend.LegendRect.xmin, 1.0);
    EXPECT_EQ(legend.LegendRect.xmax, 11.0);
    EXPECT_EQ(legend.LegendRect.ymin, 0.0);
    EXPECT_EQ(legend.LegendRect.ymax, 10.0);
    // x -> (x - 1) * 2 + 5, y -> (y - 0) * 0.5 + 1
    legend.Scale(2.0, 0.5, 1.0, 0.0, 5.0, 1.0);
    // Traced through the formula: x 1 becomes 0 * 2 + 5 = 5 and x 11 becomes 10 * 2 + 5 = 25; y 0
    // becomes 1 and y 10 becomes 10 * 0.5 + 1 = 6.
    EXPECT_EQ(legend.LegendRect.xmin, 5.0);
    EXPECT_EQ(legend.LegendRect.xmax, 25.0);
    EXPECT_EQ(legend.LegendRect.ymin, 1.0);
    EXPECT_EQ(legend.LegendRect.ymax, 6.0);
    // The text size has a single factor and takes 0.5, the vertical one, not the horizontal 2.0:
    // 2.0 becomes 1.0.
    EXPECT_EQ(legend.LabelSize, 1.0);

    CSectionLineLegend lines;
    lines.LegendRect = kRect;
    lines.LineWidth = 0.4;
    lines.SymbolSize = 2.0;
    lines.TextSize = 3.0;
    lines.Offset(2.0, 3.0, true);
    EXPECT_EQ(lines.LegendRect.xmin, 2.0);
    EXPECT_EQ(lines.LegendRect.ymax, 15.0);
    // After the move the rectangle is 2..12 by 5..15, so xmax becomes 12 * 3 = 36 and ymin 5 * 2 =
    // 10. Line width, symbol and text sizes double with the vertical factor 2 and ignore the 3.
    lines.Scale(3.0, 2.0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(lines.LegendRect.xmax, 36.0);
    EXPECT_EQ(lines.LegendRect.ymin, 10.0);
    EXPECT_EQ(lines.LineWidth, 0.8);
    EXPECT_EQ(lines.SymbolSize, 4.0);
    EXPECT_EQ(lines.TextSize, 6.0);
}

// The fields get values unlike those of a new object, so a field the record drops would show up.
// Comparing the stored bytes of both objects also covers the features and whatever the single
// checks do not name.
TEST_F(SectionLegendTest, LegendArchivesRoundTripAndClonesCopyTheirFields)
{
    CSectionLegend legend;
        ScaleLegend(legend, 3, 4);
    legend.name = QStringLiteral("Legend");
    legend.Mode = CSectionLegend::kClassMode;
    legend.OrderFixed = 1;
    legend.Reverse = 1;
    // Non-Latin text and an empty string in the middle of the list check that text lengths are
    // stored properly and that an empty entry keeps its place.
    legend.Texts = {QStringLiteral("电阻率"), QString(), QStringLiteral("c")};
    legend.Values = {0.1, -2.5, 1e300, 4.0};
    legend.LabelSize = 2.75;
    legend.LabelSpacing = 2;
    legend.Decimals = 4;
    legend.FirstLabel = 1;
    legend.Rebuild();
    const int annotes = legend.GetAnnoteCount();

    CSectionLegend loaded;
    ASSERT_FALSE(sectiontest::LoadBytes(loaded, sectiontest::StoreBytes(legend)));
    EXPECT_EQ(loaded.type, zr::model::kGroupTypeSectionLegend);
    EXPECT_EQ(loaded.Mode, legend.Mode);
    EXPECT_EQ(loaded.LegendRect.xmin, kRect.xmin);
    EXPECT_EQ(loaded.LegendRect.ymax, kRect.ymax);
    EXPECT_EQ(loaded.OrderFixed, 1);
    EXPECT_EQ(loaded.Reverse, 1);
    EXPECT_EQ(loaded.Colors, legend.Colors);
    EXPECT_EQ(loaded.Values, legend.Values);
    EXPECT_EQ(loaded.Texts, legend.Texts);
    EXPECT_EQ(loaded.LabelSize, 2.75);
    EXPECT_EQ(loaded.LabelSpacing, 2);
    EXPECT_EQ(loaded.Decimals, 4);
    // Not stored; the features are the stored ones, not rebuilt.
    EXPECT_EQ(loaded.FirstLabel, 0);
    EXPECT_EQ(loaded.GetAnnoteCount(), annotes);
    EXPECT_EQ(sectiontest::StoreBytes(loaded), sectiontest::StoreBytes(legend));

    // The clone has FirstLabel 0 although the source has 1, the same result as after a load: a
    // field left out of the record does not reach a clone either.
    std::unique_ptr<CBaseGroup> clone = zr::model::CloneGroup(&legend);
    auto* copy = dynamic_cast<CSectionLegend*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Texts, legend.Texts);
    EXPECT_EQ(copy->Values, legend.Values);
    EXPECT_EQ(copy->FirstLabel, 0);
    EXPECT_EQ(copy->GetPolygonCount(), legend.GetPolygonCount());

    CSectionLineLegend lines;
    lines.LegendRect = kRect;
    lines.LineType = 2;
    lines.LineWidth = 0.25;
    lines.SymbolDrawing = 1;
    lines.SymbolCode = -3;
    lines.SymbolColor = 0x123456;
    lines.SymbolSize = 1.5;
    lines.TextSize = 2.25;
    lines.Colors = {7, 8};
    lines.Texts = {"a", "b"};
    lines.Rebuild();
    CSectionLineLegend back;
    ASSERT_FALSE(sectiontest::LoadBytes(back, sectiontest::StoreBytes(lines)));
    EXPECT_EQ(back.LineType, 2);
    EXPECT_EQ(back.LineWidth, 0.25);
    EXPECT_EQ(back.SymbolDrawing, 1);
    EXPECT_EQ(back.SymbolCode, -3);
    EXPECT_EQ(back.SymbolColor, 0x123456);
    EXPECT_EQ(back.SymbolSize, 1.5);
    EXPECT_EQ(back.TextSize, 2.25);
    EXPECT_EQ(back.Colors, lines.Colors);
    EXPECT_EQ(back.Texts, lines.Texts);
    EXPECT_EQ(back.GetCurveCount(), 2);
    EXPECT_EQ(sectiontest::StoreBytes(back), sectiontest::StoreBytes(lines));

    std::unique_ptr<CBaseGroup> lineClone = zr::model::CloneGroup(&lines);
    auto* lineCopy = dynamic_cast<CSectionLineLegend*>(lineClone.get());
    ASSERT_NE(lineCopy, nullptr);
    EXPECT_EQ(sectiontest::StoreBytes(*lineCopy), sectiontest::StoreBytes(lines));
}

// A load must read and check the whole record before it assigns anything. The legends are given
// known contents first, and after a refused record these must still be there.
TEST_F(SectionLegendTest, LegendRecordsAreCheckedBeforeAnythingChanges)
{
    // Writes a legend record by hand so that its tag and colour count can be wrong. The last
    // integer, 2, is the one that comes back as Decimals.
    const auto legendRecord = [](const QString& tag, std::int32_t colorCount) {
        return sectiontest::HandMadeRecord([&](CArchive& ar) {
            ar << tag << std::int32_t(1) << 0.0 << 1.0 << 0.0 << 1.0 << std::int32_t(0) << std::int32_t(0);
            ar << colorCount;
            // At most two colours are written whatever the count claims. A count of 100000000
            // therefore promises far more than the record holds, and -1 writes none.
            for (std::int32_t i = 0; i < colorCount && i < 2; ++i)
                ar << std::int32_t(0x42);
            ar << std::int32_t(0) << std::int32_t(0) << 2.0 << std::int32_t(0) << std::int32_t(2);
        });
    };
    struct Case {
        const char* tag;
        std::int32_t colors;
        bool ok;
    };
    // The tag is compared without regard to case, but another version or the tag of the sister
    // class is refused. An impossible colour count has to be caught before space is reserved for
    // it or a loop runs on it.
    const Case cases[] = {
        {"SectionLegend_1.0.0", 2, true},
        {"sectionlegend_1.0.0", 2, true},
        {"SectionLegend_1.0.1", 2, false},
        {"SectionLineLegend_1.0.0", 2, false},
        // A count beyond the bytes of the record, and a negative one.
        {"SectionLegend_1.0.0", 100000000, false},
        {"SectionLegend_1.0.0", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CSectionLegend legend;
        legend.Colors = {9};
        const auto failure = sectiontest::LoadBytes(legend, legendRecord(QString::fromLatin1(c.tag), c.colors));
        if (c.ok) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(legend.Colors, (std::vector<std::int32_t>{0x42, 0x42}));
            EXPECT_EQ(legend.Decimals, 2);
        } else {
            EXPECT_EQ(failure, CArchiveException::badSchema);
            EXPECT_EQ(legend.Colors, std::vector<std::int32_t>{9});
            // 1 is the value a new legend starts with, while the record carries 2, so a partly
            // applied record would be noticed here.
            EXPECT_EQ(legend.Decimals, 1);
        }
    }

    CSectionLineLegend lines;
    lines.Texts = {"kept"};
    // This record ends right after its tag. The expected cause is badSchema, so the version is
    // judged before any field is read.
    const QByteArray newer = sectiontest::HandMadeRecord(
        [](CArchive& ar) { ar << QStringLiteral("SectionLineLegend_1.1.0"); });
    EXPECT_EQ(sectiontest::LoadBytes(lines, newer), CArchiveException::badSchema);
    QByteArray cut = sectiontest::StoreBytes(lines);
    // Dropping the last three bytes leaves a valid tag and a damaged end. Some failure is required
    // here, without fixing which cause it reports.
    cut.chop(3);
    CSectionLineLegend damaged;
    damaged.Texts = {"kept"};
    EXPECT_TRUE(sectiontest::LoadBytes(damaged, cut));
    EXPECT_EQ(damaged.Texts, std::vector<QString>{QStringLiteral("kept")});
}

// Pages create their layers from numeric type codes, so a code must lead to the right class, and
// the new group must already carry that code, page units, the base map view and the visible and
// editable flags.
TEST_F(SectionLegendTest, PagesMakeTheLegendAndPointClassesByTheirCodes)
{
    struct Case {
        int code;
        const char* className;
        // dynamic_cast needs its target type at compile time, so each case brings its own check.
        // The lambdas capture nothing and therefore convert to this plain function pointer.
        bool (*isClass)(const CBaseGroup*);
    };
    const Case cases[] = {
        {zr::model::kGroupTypeSectionLegend, "CSectionLegend",
         [](const CBaseGroup* g) { return dynamic_cast<const CSectionLegend*>(g) != nullptr; }},
        {zr::model::kGroupTypeSectionLineLegend, "CSectionLineLegend",
         [](const CBaseGroup* g) { return dynamic_cast<const CSectionLineLegend*>(g) != nullptr; }},
        {zr::model::kGroupTypeSectionPointPosition, "CSectionPointPosition",
         [](const CBaseGroup* g) { return dynamic_cast<const zr::section::CSectionPointPosition*>(g) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        QString message;
        const std::unique_ptr<CBaseGroup> group = zr::model::CreateGroupForType(c.code, &message);
        ASSERT_NE(group, nullptr) << message.toStdString();
        EXPECT_TRUE(c.isClass(group.get()));
        EXPECT_EQ(group->type, c.code);
        EXPECT_EQ(group->GetCoordKind(), zr::model::kCoordPageUnits);
        EXPECT_EQ(group->GetViewName(), zr::model::kViewBaseMap);
        EXPECT_TRUE(group->visible);
        EXPECT_TRUE(group->editable);
        EXPECT_EQ(zr::model::MapGroupTypeName(c.code), QString::fromLatin1(c.className));
    }
}

} // namespace
