/*
 * Exercises the map legend from its label arithmetic up to its life on a page. The tests fill the
 * Values and Colors lists and the layout fields, call BuildLegend, and read back the title and
 * labels as annotations, the colour boxes as polygons, and the outline and ticks as curves. Record
 * tests store a legend or hand-make older bytes, load them and compare. The page tests check that
 * renaming, cloning and undo keep the link and the content.
 */
#include "map/items/CLegend.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrHtyStack.h"

#include "ItemRecordTestSupport.h"
#include "TestSupport.h"

#include "libs/raster/image/CmImage.h"

#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

using namespace zr::items;
using namespace zr::items::test;
using zr::model::D2DBox;
using zr::model::D2DPoint;

namespace {

// The item classes are registered before a test touches records, clones or pages; the wait in
// TearDown keeps deletions begun by one test from running on into the next.
class Legend : public ::testing::Test {
protected:
    void SetUp() override { RegisterMapItemGroupTypes(); }
    void TearDown() override { zr::model::CBaseGroup::WaitForClearing(); }
};

// Values 0, step, 2 step, ... (count of them) and one colour fewer.
void fillRamp(CLegend& legend, int count, double step)
{
    legend.Values.clear();
    legend.Colors.clear();
    for (int i = 0; i < count; ++i) {
        legend.Values.push_back(i * step);
        // A box lies between two neighbouring values, so three values with step 10 give 0, 10, 20
        // and the greys 0x010101 and 0x020202. The last colour is 0x010101 times count - 1, which
        // the vertical test relies on.
        if (i > 0)
            legend.Colors.push_back(0x010101 * i);
    }
}

// Returns a reference into the feature, so a caller that rebuilds the legend must copy the point
// first.
const D2DPoint& firstVertex(const zr::model::D2PolygonFeature& p) { return *p.GetPart(0)->GetPoint(0); }

} // namespace

// Choice c from 1 to 5 rounds to a unit of 10 to the power c - 1, while 0 and 9 leave the value
// alone. Halves go towards plus infinity, not away from zero: 1235 becomes 1240 and -15000 becomes
// -10000, but -0.6 is past the half and becomes -1.
TEST(LegendHelpers, RoundsValuesToTheChosenUnitWithHalvesUpward)
{
    struct Case {
        double value;
        int choice;
        double expected;
    };
    const Case cases[] = {
        {1234.5, 2, 1230.0}, {1235.0, 2, 1240.0}, {-2.5, 1, -2.0},        {7.3, 9, 7.3},
        {7.3, 0, 7.3},       {149.9, 3, 100.0},   {1500.0, 4, 2000.0},    {-15000.0, 5, -10000.0},
        {0.5, 1, 1.0},       {-0.6, 1, -1.0},
    };
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(LegendRoundValue(k.value, k.choice), k.expected) << k.value << " " << k.choice;
}

// Up to seven decimals the format is fixed-point, and a negative count acts as 0. In %1e the 1 is
// a field width, not a precision, so printf uses its default of six decimals and 1234.5 prints as
// 1.234500e+03.
TEST(LegendHelpers, LabelFormatSwitchesToExponentFromEightDecimals)
{
    EXPECT_EQ(LegendLabelFormat(0), "%0.0lf");
    EXPECT_EQ(LegendLabelFormat(7), "%0.7lf");
    EXPECT_EQ(LegendLabelFormat(8), "%1e");
    EXPECT_EQ(LegendLabelFormat(-3), "%0.0lf");
    EXPECT_EQ(QString::asprintf(LegendLabelFormat(7).toLatin1().constData(), 1.5), "1.5000000");
    EXPECT_EQ(QString::asprintf(LegendLabelFormat(8).toLatin1().constData(), 1234.5), "1.234500e+03");
}

// While the values number at most 1.3 x maxLabels, every index is labelled; beyond that the
// indices come from axis ticks, and the last index is added if no tick hits it. Then ends removes
// labels: 1 the last index, 2 the first, 3 both.
TEST(LegendHelpers, LabelPositionsAreWholeIndicesInsideTheListWithTheLastOneAlwaysLabelled)
{
    const auto range = [](int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i)
            v.push_back(i);
        return v;
    };
    struct Case {
        int values;
        int maxLabels;
        int ends;
        std::vector<int> expected;
    };
    // For 30 values the ticks step by 5, but the last index is 29, so 29 stands in for 30. The
    // INT_MIN and INT_MAX rows make sure that the product with 1.3 does not wrap round.
    const Case cases[] = {
        {13, 10, 0, range(0, 12)}, // 13 <= 1.3 x 10: every boundary
        {14, 10, 0, range(0, 13)}, // axis ticks of step 1
        {30, 10, 0, {0, 5, 10, 15, 20, 25, 29}}, // the tick 30 lies past the list
        {14, 2, 0, {0, 10, 13}},
        {2, 0, 0, {0, 1}},                       // ticks of 0.2: only whole ones
        {14, INT_MIN, 0, {0, 5, 10, 13}},
        {14, INT_MAX, 0, range(0, 13)},
        {13, 10, 1, range(0, 11)},
        {13, 10, 2, range(1, 12)},
        {13, 10, 3, range(1, 11)},
        {2, 10, 3, {}},
        {0, 10, 0, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(LegendLabelPositions(k.values, k.maxLabels, k.ends), k.expected)
            << k.values << " values, " << k.maxLabels << " labels, ends " << k.ends;
}

// A vertical legend has its largest value at the top although the lists arrive in ascending order.
// BuildLegend reverses both lists in place, so Values.front() is afterwards the former last value
// and position p counts from the top.
TEST_F(Legend, VerticalLegendLabelsThirteenAndFourteenValuesTopDown)
{
    struct Case {
        int values;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {30, {0, 5, 10, 15, 20, 25, 29}},
    };
    for (const Case& k : cases) {
        CLegend legend;
        fillRamp(legend, k.values, 10.0);
        // The number of boxes. With Height set to n too, the boundary at position p lies p page
        // units below the top edge.
        const int n = k.values - 1;
        legend.X = 1.0;
        legend.Y = 2.0;
        legend.Width = 4.0;
        legend.Height = n; // one page unit a box
        legend.TextSize = 2.5;
        legend.Title = QStringLiteral("nT");
        legend.Reserved2 = 7;
        ASSERT_TRUE(legend.BuildLegend());

        EXPECT_EQ(legend.Reserved2, 0);
        EXPECT_DOUBLE_EQ(legend.Values.front(), 10.0 * n) << "lists reversed";
        EXPECT_EQ(legend.Colors.front(), 0x010101 * n);
        EXPECT_TRUE(zr::model::SameBox(legend.BarRect, D2DBox(1.0, 5.0, 2.0, 2.0 + n)));

        ASSERT_EQ(legend.GetAnnoteCount(), 1 + static_cast<int>(k.positions.size())) << k.values;
        const auto* title = legend.GetAnnote(0);
        EXPECT_EQ(title->GetText(), "nT");
        EXPECT_EQ(title->anchor, 8);
        // The title stands at the right edge of the bar, 0.12 of the text size above it: 2.5 x
        // 0.12 = 0.3, as 2.0 x 0.12 = 0.24 in the horizontal test.
        EXPECT_DOUBLE_EQ(title->x, 5.0);
        EXPECT_DOUBLE_EQ(title->y, 2.0 - 0.3);
        for (size_t i = 0; i < k.positions.size(); ++i) {
            const int p = k.positions[i];
            const auto* label = legend.GetAnnote(static_cast<int>(i) + 1);
            // Position p shows entry n - p of the ascending ramp: with 30 values n is 29, so the
            // label at 25 reads 40 and the one at 29 reads 0.
            EXPECT_EQ(label->GetText(), QString::number(10 * (n - p))) << k.values << " at " << p;
            EXPECT_EQ(label->anchor, 6);
            EXPECT_DOUBLE_EQ(label->x, 5.0);
            EXPECT_DOUBLE_EQ(label->y, 2.0 + p);
            EXPECT_DOUBLE_EQ(label->size, 2.5);
            EXPECT_TRUE(label->pageUnits);
        }
        // The top box shows the last colour of the template.
        ASSERT_EQ(legend.GetPolygonCount(), n);
        EXPECT_EQ(legend.GetPolygon(0)->fillColor, 0x010101 * n);
        EXPECT_DOUBLE_EQ(firstVertex(*legend.GetPolygon(0)).y, 2.0);
        EXPECT_DOUBLE_EQ(firstVertex(*legend.GetPolygon(n - 1)).y, 2.0 + n - 1);
        EXPECT_EQ(legend.GetCurveCount(), 1);
    }
}

TEST_F(Legend, HorizontalLegendKeepsItsOrderAndRoundsItsLabels)
{
    CLegend legend;
    legend.Values = {0.0, 1.25, 2.5};
    legend.Colors = {0x0000FF, 0x00FF00};
    legend.Orientation = 1;
    legend.Decimals = 1;
    legend.Rounding = 1;
    legend.X = 10.0;
    legend.Y = 20.0;
    legend.Width = 8.0;
    legend.Height = 1.0;
    legend.TextSize = 2.0;
    legend.Title = QStringLiteral("Total field");
    legend.FrameStyle = 3;
    ASSERT_TRUE(legend.BuildLegend());

    EXPECT_EQ(legend.Values, (std::vector<double>{0.0, 1.25, 2.5}));
    EXPECT_EQ(AnnotationTexts(legend), (QStringList{"Total field", "0.0", "1.0", "3.0"}));
    EXPECT_EQ(legend.GetAnnote(0)->anchor, 0);
    EXPECT_DOUBLE_EQ(legend.GetAnnote(0)->x, 14.0);
    EXPECT_DOUBLE_EQ(legend.GetAnnote(0)->y, 20.0 - 0.24);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(legend.GetAnnote(p + 1)->anchor, 0);
        // Two boxes share a width of 8, so the boundaries lie at 10, 14 and 18; the labels sit on
        // the lower edge, 20 + 1.
        EXPECT_DOUBLE_EQ(legend.GetAnnote(p + 1)->x, 10.0 + 4.0 * p);
        EXPECT_DOUBLE_EQ(legend.GetAnnote(p + 1)->y, 21.0);
    }
    ASSERT_EQ(legend.GetPolygonCount(), 2);
    EXPECT_DOUBLE_EQ(firstVertex(*legend.GetPolygon(1)).x, 14.0);
    // Outline and one tick line a label.
    ASSERT_EQ(legend.GetCurveCount(), 4);
    // Curve 0 is the outline and curve 1 the tick at x 10, so curve 2 belongs to the middle label.
    // It spans the bar's height.
    const auto* tick = legend.GetCurve(2)->GetPart(0);
    EXPECT_DOUBLE_EQ(tick->GetPoint(0)->x, 14.0);
    EXPECT_DOUBLE_EQ(tick->GetPoint(0)->y, 20.0);
    EXPECT_DOUBLE_EQ(tick->GetPoint(1)->y, 21.0);
}

// FrameStyle sets two colours and the ticks. Styles 0 and 1 draw the outline in colour 0, styles 2
// and 3 give it no colour. Box borders keep the feature default in style 0, have no colour in 1
// and 2, and match the fill in 3.
TEST_F(Legend, FrameStylesColourTheOutlineAndTheBoxBorders)
{
    struct Case {
        int style;
        std::int32_t outline;
        bool boxNoColor;
        bool boxOwnColor;
        int curves;
    };
    // Style 3 adds one tick per label; three values stay under the limit of 1.3 x 10, hence three
    // labels and 1 + 3 curves.
    const Case cases[] = {
        {0, 0, false, false, 1},
        {1, 0, true, false, 1},
        {2, zr::model::kNoColor, true, false, 1},
        {3, zr::model::kNoColor, false, true, 1 + 3},
    };
    for (const Case& k : cases) {
        CLegend legend;
        fillRamp(legend, 3, 1.0);
        legend.FrameStyle = k.style;
        legend.BuildLegend();
        ASSERT_EQ(legend.GetCurveCount(), k.curves) << k.style;
        EXPECT_EQ(legend.GetCurve(0)->color, k.outline) << k.style;
        const auto* box = legend.GetPolygon(0);
        if (k.boxNoColor)
            EXPECT_EQ(box->lineColor, zr::model::kNoColor) << k.style;
        else if (k.boxOwnColor)
            EXPECT_EQ(box->lineColor, box->fillColor) << k.style;
        else
            EXPECT_EQ(box->lineColor, zr::model::D2PolygonFeature().lineColor) << k.style;
    }
}

TEST_F(Legend, EmptyListsDrawTheOutlineAndTitleOnly)
{
    CLegend legend;
    legend.Title = QStringLiteral("Empty");
    ASSERT_TRUE(legend.BuildLegend());
    EXPECT_EQ(legend.GetCurveCount(), 1);
    EXPECT_EQ(legend.GetPolygonCount(), 0);
    EXPECT_EQ(AnnotationTexts(legend), QStringList{"Empty"});
    // Values without colours have no boundaries to label.
    legend.Values = {1.0, 2.0};
    // The count of 1 also shows that a second build replaces the earlier title and does not add
    // another.
    legend.BuildLegend();
    EXPECT_EQ(legend.GetAnnoteCount(), 1);
}

TEST_F(Legend, RecordRoundTripsByteForByteAndReadsEveryField)
{
    CLegend legend;
    fillRamp(legend, 5, 2.5);
    legend.LinkedViewId = 3;
    legend.GridName = QStringLiteral("磁测 Mag");
    legend.Title = QStringLiteral("nT");
    legend.Decimals = 2;
    legend.FrameStyle = 1;
    legend.Rounding = 2;
    legend.MaxLabelCount = 4;
    legend.Ends = 2;
    legend.Reserved1 = 5;
    legend.X = 3.5;
    legend.Y = 4.5;
    // Built before storing so that the record carries features and a bar rectangle. The build
    // reverses the lists, so the loaded ones are compared with the legend's and not with the ramp.
    legend.BuildLegend();
    const QByteArray bytes = StoreGroup(legend);

    CLegend back;
    LoadGroup(back, bytes);
    EXPECT_EQ(back.LinkedViewId, 3);
    EXPECT_EQ(back.GridName, legend.GridName);
    EXPECT_EQ(back.Title, "nT");
    EXPECT_EQ(back.Decimals, 2);
    EXPECT_EQ(back.FrameStyle, 1);
    EXPECT_EQ(back.Rounding, 2);
    EXPECT_EQ(back.MaxLabelCount, 4);
    EXPECT_EQ(back.Ends, 2);
    EXPECT_EQ(back.Reserved1, 5);
    EXPECT_TRUE(zr::model::SameBox(back.BarRect, legend.BarRect));
    EXPECT_EQ(back.Colors, legend.Colors);
    EXPECT_EQ(back.Values, legend.Values);
    EXPECT_EQ(back.GetAnnoteCount(), legend.GetAnnoteCount());
    EXPECT_EQ(StoreGroup(back), bytes);
}

// The tags differ in their parts: 1.0.0 has the lists alone, 1.1.0 puts the layout before them,
// and 1.1.1 adds two reserved numbers and the bar rectangle in between. What a record lacks must
// keep its construction default.
TEST_F(Legend, OlderRecordsLoadWithTheConstructionDefaults)
{
    const auto lists = [](CArchive& ar) {
        ar << std::int32_t(2) << std::int32_t(0xFF) << std::int32_t(0xFF00);
        ar << std::int32_t(3) << 1.0 << 2.0 << 3.0;
    };
    // Height precedes Width in the record, hence 5.0 before 1.0. Two titles follow each other, and
    // the later one wins.
    const auto layout = [](CArchive& ar) {
        ar << std::int32_t(4) << QStringLiteral("Mag") << QStringLiteral("first") << QStringLiteral("second") << 3.0
           << std::int32_t(2) << 5.0 << 1.0 << 7.0 << 8.0 << std::int32_t(1);
    };
    struct Case {
        const char* tag;
        bool hasLayout;
        bool hasRect;
    };
    // The tag in capitals shows that its case does not matter.
    const Case cases[] = {
        {"Legend_1.0.0", false, false},
        {"Legend_1.1.0", true, false},
        {"LEGEND_1.1.1", true, true},
    };
    const CLegend defaults;
    for (const Case& k : cases) {
        const QByteArray record = HandMadeRecord([&](CArchive& ar) {
            ar << QString::fromLatin1(k.tag);
            if (k.hasLayout)
                layout(ar);
            if (k.hasRect)
                ar << std::int32_t(9) << std::int32_t(11) << 1.0 << 2.0 << 3.0 << 4.0;
            lists(ar);
        });
        CLegend back;
        ASSERT_NO_THROW(LoadGroup(back, record)) << k.tag;
        EXPECT_EQ(back.Colors, (std::vector<std::int32_t>{0xFF, 0xFF00})) << k.tag;
        EXPECT_EQ(back.Values, (std::vector<double>{1.0, 2.0, 3.0})) << k.tag;
        if (k.hasLayout) {
            EXPECT_EQ(back.LinkedViewId, 4);
            EXPECT_EQ(back.GridName, "Mag");
            EXPECT_EQ(back.Title, "second") << "the second title is kept";
            EXPECT_DOUBLE_EQ(back.TextSize, 3.0);
            EXPECT_EQ(back.Decimals, 2);
            EXPECT_DOUBLE_EQ(back.Height, 5.0);
            EXPECT_DOUBLE_EQ(back.Width, 1.0);
            EXPECT_DOUBLE_EQ(back.X, 7.0);
            EXPECT_DOUBLE_EQ(back.Y, 8.0);
            EXPECT_EQ(back.Orientation, 1);
        } else {
            EXPECT_EQ(back.LinkedViewId, -1);
            EXPECT_TRUE(back.GridName.isEmpty());
            EXPECT_TRUE(back.Title.isEmpty());
            EXPECT_DOUBLE_EQ(back.Height, 2.0);
            EXPECT_DOUBLE_EQ(back.Width, 4.0);
            EXPECT_EQ(back.Orientation, 0);
        }
        EXPECT_EQ(back.Reserved1, k.hasRect ? 9 : 0) << k.tag;
        EXPECT_EQ(back.Reserved2, k.hasRect ? 11 : 0) << k.tag;
        EXPECT_EQ(back.BarRect.IsEmpty(), !k.hasRect) << k.tag;
        // The style fields came last of all.
        EXPECT_EQ(back.FrameStyle, defaults.FrameStyle) << k.tag;
        EXPECT_EQ(back.Rounding, defaults.Rounding) << k.tag;
        EXPECT_EQ(back.MaxLabelCount, 10) << k.tag;
        EXPECT_EQ(back.Ends, defaults.Ends) << k.tag;
    }
}

// A failed load must change nothing, so the whole record has to be read before a field is
// assigned. The loop tries each shorter prefix, from no bytes to one byte less than the record.
TEST_F(Legend, CutOrRefusedRecordsFailAndLeaveTheLegendAsItWas)
{
    CLegend legend;
    fillRamp(legend, 4, 1.0);
    legend.Title = QStringLiteral("T");
    const QByteArray bytes = StoreGroup(legend);
    for (int cut = 0; cut < bytes.size(); ++cut) {
        CLegend back;
        back.Title = QStringLiteral("keep");
        EXPECT_THROW(LoadGroup(back, bytes.left(cut)), CArchiveException) << cut;
        EXPECT_EQ(back.Title, "keep") << cut;
        EXPECT_TRUE(back.Values.empty()) << cut;
    }
    struct Case {
        const char* tag;
        std::int32_t colours;
        CArchiveException::Cause cause;
    };
    // A wrong name, a newer number and impossible counts share one cause. 1000 colours would need
    // 4000 bytes where four follow, so the count itself is refused before the reader runs into the
    // end of the data.
    const Case cases[] = {
        {"Legends_1.2.0", 0, CArchiveException::badSchema},
        {"Legend_1.2.1", 0, CArchiveException::badSchema},
        {"Legend_1.0.0", -1, CArchiveException::badSchema},
        {"Legend_1.0.0", 0x7FFFFFFF, CArchiveException::badSchema},
        {"Legend_1.0.0", 1000, CArchiveException::badSchema},
    };
    for (const Case& k : cases) {
        const QByteArray record = HandMadeRecord([&](CArchive& ar) {
            ar << QString::fromLatin1(k.tag) << k.colours << std::int32_t(0);
        });
        CLegend back;
        try {
            LoadGroup(back, record);
            ADD_FAILURE() << k.tag << " " << k.colours << " was accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, k.cause) << k.tag << " " << k.colours;
        }
        EXPECT_TRUE(back.Colors.empty());
    }
}

// The link is matched without regard to case: GridName MAG follows the grid Mag to its new name.
TEST_F(Legend, RenamingTheLinkedGridRenamesTheLink)
{
    zr::model::ZrBasemap page;
    auto grid = std::make_unique<zr::model::ZrGrid>();
    grid->name = QStringLiteral("Mag");
    auto* gridLayer = page.AddGroup(std::move(grid));
    auto ofGrid = std::make_unique<CLegend>();
    ofGrid->name = QStringLiteral("Legend_Mag");
    ofGrid->GridName = QStringLiteral("MAG");
    auto* linked = static_cast<CLegend*>(page.AddGroup(std::move(ofGrid)));
    auto other = std::make_unique<CLegend>();
    other->name = QStringLiteral("Legend_Grav");
    other->GridName = QStringLiteral("Grav");
    auto* unrelated = static_cast<CLegend*>(page.AddGroup(std::move(other)));

    ASSERT_TRUE(page.RenameGroup(gridLayer, QStringLiteral("Mag RTP")));
    EXPECT_EQ(linked->GridName, "Mag RTP");
    EXPECT_EQ(unrelated->GridName, "Grav");
}

TEST_F(Legend, ClonesAndUndoesAsALegend)
{
    zr::model::ZrBasemap page;
    auto made = std::make_unique<CLegend>();
    made->name = QStringLiteral("Legend_Mag");
    fillRamp(*made, 6, 5.0);
    made->Title = QStringLiteral("before");
    made->GridName = QStringLiteral("Mag");
    made->BuildLegend();
    auto* legend = static_cast<CLegend*>(page.AddGroup(std::move(made)));
    const QByteArray before = StoreGroup(*legend);

    std::unique_ptr<zr::model::CBaseGroup> clone = zr::model::CloneGroup(legend);
    auto* typed = dynamic_cast<CLegend*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(StoreGroup(*typed), before);

    // Edits go through the pointer that RecordModifyGroup returns, and after Undo the legend is
    // looked up by name again, so neither step assumes that the earlier pointer still names the
    // page's group.
    auto* working = dynamic_cast<CLegend*>(page.GetHistory()->RecordModifyGroup(legend));
    ASSERT_NE(working, nullptr);
    working->Title = QStringLiteral("after");
    fillRamp(*working, 3, 1.0);
    working->BuildLegend();
    page.GetHistory()->Undo();
    auto* restored = dynamic_cast<CLegend*>(page.FindGroup(QStringLiteral("Legend_Mag")));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->Title, "before");
    EXPECT_EQ(StoreGroup(*restored), before);
}

TEST_F(Legend, OffsetAndScaleMoveTheBar)
{
    CLegend legend;
    fillRamp(legend, 3, 1.0);
    legend.X = 1.0;
    legend.Y = 2.0;
    legend.BuildLegend();
    legend.Offset(0.5, -1.0, true);
    EXPECT_DOUBLE_EQ(legend.X, 1.5);
    EXPECT_DOUBLE_EQ(legend.Y, 1.0);
    EXPECT_TRUE(zr::model::SameBox(legend.BarRect, D2DBox(1.5, 5.5, 1.0, 3.0)));
    EXPECT_DOUBLE_EQ(firstVertex(*legend.GetPolygon(0)).x, 1.5);

    // Positions map by (x - 1) x 2 + 10 and (y - 1) x 3 + 20, so X 1.5 becomes 11 and Y 1 becomes
    // 20. Lengths take the factor alone: 4 by 2 becomes 8 by 6.
    legend.Scale(2.0, 3.0, 1.0, 1.0, 10.0, 20.0);
    EXPECT_DOUBLE_EQ(legend.X, 11.0);
    EXPECT_DOUBLE_EQ(legend.Y, 20.0);
    EXPECT_DOUBLE_EQ(legend.Width, 8.0);
    EXPECT_DOUBLE_EQ(legend.Height, 6.0);
    EXPECT_TRUE(zr::model::SameBox(legend.BarRect, D2DBox(11.0, 19.0, 20.0, 26.0)));
    // A rebuild now draws where the scaled features are.
    const D2DPoint scaled = firstVertex(*legend.GetPolygon(0));
    legend.BuildLegend();
    EXPECT_DOUBLE_EQ(firstVertex(*legend.GetPolygon(0)).x, scaled.x);
    EXPECT_DOUBLE_EQ(firstVertex(*legend.GetPolygon(0)).y, scaled.y);
}

TEST_F(Legend, FillsItsListsFromTheGridImagesTemplate)
{
    zrtest::ScratchDir dir;
    QFile f(dir.File(QStringLiteral("ramp.grd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A Surfer ASCII grid of 3 columns and 2 rows. Its value range, 10 to 40, returns as the first
    // and last legend values.
    f.write("DSAA\n3 2\n0 2\n0 1\n10 40\n10 20 30\n20 30 40\n");
    f.close();
    CmImage image;
    ASSERT_TRUE(image.LoadImage(f.fileName()));
    image.SetColorTemplate({0x0000FF, 0x00FF00, 0xFF0000});

    CLegend legend;
    legend.Values = {99.0};
    legend.FillFromGridImage(image);
    EXPECT_EQ(legend.Colors, (std::vector<std::int32_t>{0x0000FF, 0x00FF00, 0xFF0000}));
    ASSERT_EQ(legend.Values.size(), 4u);
    EXPECT_DOUBLE_EQ(legend.Values.front(), 10.0);
    EXPECT_DOUBLE_EQ(legend.Values.back(), 40.0);
    EXPECT_EQ(legend.Values, image.Levels());

    // An image with no grid loaded empties both lists, so the legend does not go on showing an
    // earlier grid's ramp.
    CmImage noGrid;
    legend.FillFromGridImage(noGrid);
    EXPECT_TRUE(legend.Colors.empty());
    EXPECT_TRUE(legend.Values.empty());
}
