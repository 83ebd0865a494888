// The section comparison map's properties dialog driven without exec(): it
// opens with what the chart holds (its points, element subsets and name
// included), refuses what can no longer be built, and Apply rebuilds the
// chart in place as one undo step, the same chart when nothing was changed.
#include "section/electrical/CDlgSectionPointContrastProperty.h"

#include "ChartDialogTestSupport.h"
#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/electrical/SectionPointContrastJob.h"
#include "section/layers/CSectionPointContrast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::section::CDlgSectionPointContrastProperty;
using zr::section::CSectionPointContrast;
using zr::section::SectionPointContrastSettings;
using zr::section::SectionPropertyResult;

namespace {

// Opens the dialog on a chart put on the page by hand and replaces the chart builder with a
// recording job. Two databases are open, the chart's own `db` and a second one, `other`. `applied`
// and `usedDatabase` show which settings and which database reached the job maker, so a test can
// tell a refused Apply from one that built. A test must change the chart's fields before it calls
// Open, since the dialog fills its controls from them.
class PointContrastPropertyTest : public charttest::ChartPropertyTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns from that helper alone. This wrapper ends
        // SetUp as well, so the lines below do not run on a half-built page.
        ASSERT_NO_FATAL_FAILURE(SetUpPage("Section Comparison Map"));
        otherData.Make(dir.path() + "/second", other);
        other.SetIndex(1);
        // The rebuild writes the fields and stands in for the builder.
        zr::section::SetSectionPointContrastPropertyJobMaker(
            [this](const SectionPointContrastSettings& s, ZrDataBase* used) {
                // The settings are copied, so a test can still compare them after the dialog has
                // gone.
                applied.push_back(s);
                usedDatabase = used;
                return charttest::WritingPropertyJob<CSectionPointContrast>(
                    s, s.mapName, &zr::section::WritePointContrastSettings);
            });
    }
    void TearDown() override
    {
        // The maker captures `this` and is held outside the fixture. It is cleared here, while the
        // fixture still exists, or the next dialog to use it would call into a destroyed object.
        zr::section::SetSectionPointContrastPropertyJobMaker({});
        ChartPropertyTest::TearDown();
    }

    // A chart as the creation dialog leaves it on line "L20": two of its
    // points, elements 1 to 3 of "Time" against elements 1 to 3 of "Decay",
    // numbered by "Station", in its own view "Chart".
    CSectionPointContrast* AddChart()
    {
        // Builds the layer field by field, without the creation dialog or a builder, so the
        // expected values in the tests come straight from these lines.
        auto layer = std::make_unique<CSectionPointContrast>();
        layer->m_bNewLayout = 0;
        layer->m_strDBPath = dir.path() + "/SURVEY.ZDB";
        // The second number is xmax. The apply test looks for this 21 again in the frame and in
        // the view's rectangle.
        layer->m_rcFrame = D2DBox(1, 21, 1, 11);
        // Columns 4 to 6 are elements 1 to 3, so element 0 of "Time" is column 3. In the same way
        // "Decay" starts at column 13. The subset leaves out element 0, so a dialog that fell back
        // to the whole array would be noticed.
        layer->m_arrXChannel = {4, 5, 6};
        layer->m_arrYChannel = {14, 15, 16};
        layer->m_strMapName = "Chart";
        layer->m_nLine = 1;
        layer->m_nPointIdChannel = decaytest::kStationColumn;
        layer->m_arrPoint = {1, 4};
        layer->m_strXLabel = "Time";
        layer->m_bIsXLog = 1;
        // The X base of 2.5 differs from the Y base of 10, so swapped axes or a default base show
        // up in the comparisons.
        layer->m_dXLog = 2.5;
        layer->m_bXAbs = 1;
        layer->m_strYLabel = "Decay";
        layer->m_bIsYLog = 0;
        layer->m_dYLog = 10.0;
        layer->m_bYAbs = 0;
        layer->m_clrCurve = 0x00FF00;
        // Styles are stored as negative numbers: this -4 appears as entry 3 of the curve type
        // list, and the symbol style -7 below as "Inverted Triangle".
        layer->m_nCurveStyle = -4;
        layer->m_dCurveWidth = 0.01;
        layer->m_nCurveSmooth = 1;
        layer->m_nShowPointId = 1;
        layer->m_nSymbolStyle = -7;
        layer->m_dSymbolWidth = 1.25;
        layer->m_clrSymbol = 0x0000C8;
        layer->m_nYInvert = 1;
        // The page takes over the layer, and the returned pointer only refers to it. After a
        // successful Apply the tests read the chart through the dialog's `m_pGroup` instead of
        // this pointer.
        return static_cast<CSectionPointContrast*>(page.AddGroup("Chart", std::move(layer), "Chart", view, true));
    }

    std::unique_ptr<CDlgSectionPointContrastProperty> Open(CSectionPointContrast* chart)
    {
        return OpenDialog<CDlgSectionPointContrastProperty>(chart);
    }

    // The fields a rebuild writes.
    static void ExpectSameChart(const SectionPointContrastSettings& a, const SectionPointContrastSettings& b)
    {
        // Paths that differ only in case count as equal: a chart storing SURVEY.ZDB matches a
        // rebuild that writes survey.zdb.
        EXPECT_EQ(a.dbPath.toLower(), b.dbPath.toLower());
        EXPECT_EQ(a.mapName, b.mapName);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.pointIdChannel, b.pointIdChannel);
        EXPECT_EQ(a.points, b.points);
        EXPECT_EQ(a.xChannels, b.xChannels);
        EXPECT_EQ(a.xLabel, b.xLabel);
        EXPECT_EQ(a.xLog, b.xLog);
        EXPECT_DOUBLE_EQ(a.xLogBase, b.xLogBase);
        EXPECT_EQ(a.xAbs, b.xAbs);
        EXPECT_EQ(a.yChannels, b.yChannels);
        EXPECT_EQ(a.yLabel, b.yLabel);
        EXPECT_EQ(a.yLog, b.yLog);
        EXPECT_DOUBLE_EQ(a.yLogBase, b.yLogBase);
        EXPECT_EQ(a.yAbs, b.yAbs);
        EXPECT_EQ(a.curveColor, b.curveColor);
        EXPECT_EQ(a.curveStyle, b.curveStyle);
        EXPECT_DOUBLE_EQ(a.curveWidth, b.curveWidth);
        EXPECT_EQ(a.curveSmooth, b.curveSmooth);
        EXPECT_EQ(a.showPointId, b.showPointId);
        EXPECT_EQ(a.symbolStyle, b.symbolStyle);
        EXPECT_DOUBLE_EQ(a.symbolWidth, b.symbolWidth);
        EXPECT_EQ(a.symbolColor, b.symbolColor);
        EXPECT_EQ(a.yInvert, b.yInvert);
    }

    decaytest::DecayDatabaseFixture otherData;
    // One entry for each job the dialog asked for. An empty vector is how the tests prove that
    // Apply stopped before building.
    std::vector<SectionPointContrastSettings> applied;
    // Stays null until the first job is made.
    ZrDataBase* usedDatabase = nullptr;
};

} // namespace

TEST_F(PointContrastPropertyTest, OpensWithTheChartsOwnPointsElementsNameAndStyles)
{
    CSectionPointContrast* chart = AddChart();
    // Set before Open, because the dialog takes the label from the chart as it opens.
    chart->m_strXLabel = "TIME";
    auto d = Open(chart);
    EXPECT_EQ(d->windowTitle(), "Section Comparison Map Properties");
    EXPECT_EQ(d->m_pDataBase, &db);
    // `other` takes entry 0 of the list and the chart's own database entry 1, so a dialog that
    // simply chose the first entry fails here.
    EXPECT_EQ(d->m_database->currentIndex(), 1);
    EXPECT_EQ(d->m_lineList->currentIndex(), 1);
    EXPECT_EQ(d->m_arrPoint, (std::vector<int>{1, 4}));
    // The points are shown as their zero-based indices in braces. A full selection reads "All"
    // instead, as the test with the other database shows.
    EXPECT_EQ(d->m_pointText->text(), "{1,4}");
    EXPECT_EQ(d->m_mapName->text(), "Chart");
    EXPECT_EQ(d->m_pointId->currentText(), "Station");
    // The label is matched ignoring case.
    EXPECT_EQ(d->m_xList->currentText(), "Time");
    EXPECT_EQ(d->m_yList->currentText(), "Decay");
    EXPECT_EQ(d->m_arrXColumn, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(d->m_arrYColumn, (std::vector<int>{14, 15, 16}));
    EXPECT_TRUE(d->m_xUnit->isEnabled());
    EXPECT_TRUE(d->m_xLog->isChecked());
    EXPECT_EQ(d->m_xLogBase->text(), "2.5");
    EXPECT_TRUE(d->m_xAbs->isChecked());
    EXPECT_FALSE(d->m_yLog->isChecked());
    // With the logarithm off, the base and the absolute-value box of that axis are disabled. The X
    // axis above, with its logarithm on, is the opposite case.
    EXPECT_FALSE(d->m_yLogBase->isEnabled());
    EXPECT_FALSE(d->m_yAbs->isEnabled());
    EXPECT_EQ(d->m_curveWidth->text(), "0.01");
    EXPECT_EQ(d->m_pointSize->text(), "1.25");
    EXPECT_EQ(d->m_curveColor->ShownColor(), 0x00FF00u);
    EXPECT_EQ(d->m_pointColor->ShownColor(), 0x0000C8u);
    EXPECT_EQ(d->m_curveType->currentIndex(), 3);
    EXPECT_EQ(d->m_pointType->currentText(), "Inverted Triangle");
    EXPECT_EQ(d->m_curveSmooth->currentText(), "Smooth");
    EXPECT_EQ(d->m_showPointId->currentText(), "Display");
    EXPECT_EQ(d->m_yInvert->currentText(), "Invert");
}

TEST_F(PointContrastPropertyTest, ApplyWithNothingChangedRebuildsTheSameChart)
{
    CSectionPointContrast* chart = AddChart();
    // Read out before Apply, so the comparison does not depend on what becomes of the old layer
    // during the rebuild.
    const SectionPointContrastSettings before = zr::section::PointContrastSettingsOf(*chart);
    auto d = Open(chart);
    d->OnApply();
    // Fatal on purpose of the lines below: `applied[0]` and `m_pGroup` are meaningful only after a
    // successful Apply.
    ASSERT_EQ(d->LastResult(), SectionPropertyResult::Applied);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(usedDatabase, &db);
    // Checks what the dialog collected from its controls. The same comparison on `m_pGroup` below
    // checks what the job wrote into the layer.
    ExpectSameChart(applied[0], before);
    ASSERT_NE(d->m_pGroup, nullptr);
    ExpectSameChart(zr::section::PointContrastSettingsOf(*d->m_pGroup), before);
    // A rebuild keeps the chart's rectangle and the styles of its axes.
    EXPECT_EQ(d->m_pGroup->m_bNewLayout, 0);
    EXPECT_DOUBLE_EQ(d->m_pGroup->m_rcFrame.xmax, 21.0);
    EXPECT_EQ(page.GetViewById(view)->strName, "Chart");
    EXPECT_DOUBLE_EQ(page.GetViewById(view)->rcView.xmax, 21.0);
}

TEST_F(PointContrastPropertyTest, ApplyRenamesViewLayerAndTitleInvertsAndIsOneUndoStep)
{
    auto d = Open(AddChart());
    d->m_mapName->setText("Run 2");
    // Entry 0 stores 0, not inverted, while the chart starts with 1. The change therefore has to
    // show in the settings, in the layer and again after the undo.
    d->m_yInvert->setCurrentIndex(0);
    d->OnApply();
    ASSERT_EQ(d->LastResult(), SectionPropertyResult::Applied);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].yInvert, 0);
    EXPECT_EQ(page.GetViewById(view)->strName, "Run 2");
    EXPECT_EQ(d->m_pGroup->GetName(), "Run 2");
    EXPECT_EQ(d->m_pGroup->m_strMapName, "Run 2");
    EXPECT_EQ(d->m_pGroup->m_nYInvert, 0);
    ASSERT_NE(page.GetHistory(), nullptr);
    // A single Undo must bring back the view name, the map name and the inversion together. If
    // Apply recorded them as separate steps, one of the checks below would still see the new
    // value.
    page.GetHistory()->Undo();
    EXPECT_EQ(page.GetViewById(view)->strName, "Chart");
    // The layer is fetched from the page again, since a pointer taken before the undo need not
    // refer to the restored one.
    std::vector<CBaseGroup*> layers;
    page.GetViewGroups(view, layers);
    ASSERT_EQ(layers.size(), 1u);
    auto* restored = dynamic_cast<CSectionPointContrast*>(layers[0]);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->m_nYInvert, 1);
    EXPECT_EQ(restored->m_strMapName, "Chart");
}

TEST_F(PointContrastPropertyTest, ColumnsOrPointsGoneSinceTheBuildAreRefused)
{
    struct Case {
        const char* what;
        std::vector<int> x;
        std::vector<int> y;
        std::vector<int> points;
        QString message;
    };
    // Each row spoils one list and leaves the other two valid, so its message can come from one
    // check only. Column 99 and column -1 stand for deleted columns. Points count from 0 to
    // kSoundings - 1, so kSoundings is the first index past the end.
    const Case cases[] = {
        {"horizontal", {4, 5, 99}, {14, 15, 16}, {1, 4}, "Some of the columns in the horizontal axis array have been deleted!"},
        {"vertical", {4, 5, 6}, {14, -1, 16}, {1, 4}, "Some of the columns in the vertical axis array have been deleted!"},
        {"points", {4, 5, 6}, {14, 15, 16}, {1, decaytest::kSoundings}, "Some the selected points have been deleted!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages add up across dialogs. Without this, the second turn would also find the
        // message of the first and the exact comparison below would fail.
        zr::ZrUiScript::ClearRecords();
        CSectionPointContrast* chart = AddChart();
        chart->m_arrXChannel = c.x;
        chart->m_arrYChannel = c.y;
        chart->m_arrPoint = c.points;
        auto d = Open(chart);
        d->OnApply();
        EXPECT_TRUE(applied.empty());
        EXPECT_NE(d->result(), QDialog::Accepted);
        // Comparing the whole list also proves that one refusal shows one message, with no second
        // one after it.
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{c.message});
    }
}

TEST_F(PointContrastPropertyTest, AnotherDatabaseStartsFromItsFirstLineWithEveryPointAndElement)
{
    auto d = Open(AddChart());
    // The test sets the entry and then calls the handler itself, as it does for the axis lists
    // further down.
    d->m_database->setCurrentIndex(0);
    d->OnSelchangeDatabase();
    EXPECT_EQ(d->m_pDataBase, &other);
    EXPECT_EQ(d->m_lineList->count(), 3);
    EXPECT_EQ(d->m_lineList->currentIndex(), 0);
    EXPECT_EQ(d->m_arrPoint, decaytest::Range(0, decaytest::kSoundings));
    EXPECT_EQ(d->m_pointText->text(), "All");
    // This entry stands for no column and reaches the settings as -1, which is checked after the
    // build.
    EXPECT_EQ(d->m_pointId->currentText(), "Reference Point");
    EXPECT_EQ(d->m_xList->currentIndex(), -1);
    EXPECT_TRUE(d->m_arrXColumn.empty());
    // Its arrays are not chosen yet: Apply is refused by the checks.
    d->OnApply();
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    // Chosen, it builds from that database.
    d->m_xList->setCurrentIndex(0);
    d->OnSelchangeXAxis();
    d->m_yList->setCurrentIndex(1);
    d->OnSelchangeYAxis();
    // Choosing both arrays replaced the old name "Chart" with one made from the two labels.
    EXPECT_EQ(d->m_mapName->text(), "Section comparison map_Time|Decay");
    d->OnApply();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(usedDatabase, &other);
    EXPECT_EQ(applied[0].dbPath, other.GetDbPath());
    EXPECT_EQ(applied[0].pointIdChannel, -1);
    // Choosing an array takes it from its first element, kFirstTime, and not the columns 4 to 6
    // the old chart had.
    EXPECT_EQ(applied[0].xChannels, decaytest::Range(decaytest::kFirstTime, 10));
}

TEST_F(PointContrastPropertyTest, NoOpenDatabaseOrAChartOffThePageChangesNothing)
{
    CSectionPointContrast* chart = AddChart();
    // No open database has this path, so the dialog opens with no database, no lines and no
    // points.
    chart->m_strDBPath = "/elsewhere/Other.zdb";
    auto d = Open(chart);
    EXPECT_EQ(d->m_database->currentIndex(), -1);
    EXPECT_EQ(d->m_pDataBase, nullptr);
    EXPECT_EQ(d->m_lineList->count(), 0);
    EXPECT_TRUE(d->m_pointText->text().isEmpty());
    EXPECT_FALSE(d->m_xUnit->isEnabled());
    // The handlers wait for a database; the chart's styles still show.
    d->OnSelectPoints();
    d->OnXArrayUnit();
    EXPECT_EQ(d->m_curveWidth->text(), "0.01");
    d->OnApply();
    EXPECT_TRUE(applied.empty());

    // This chart was never added to the page. Its settings are complete, so Apply gets past the
    // checks on arrays and points and stops at the missing layer instead.
    CSectionPointContrast loose;
    loose.m_strDBPath = db.GetDbPath();
    loose.m_nLine = 0;
    loose.m_arrPoint = {2};
    loose.m_arrXChannel = {3};
    loose.m_arrYChannel = {13};
    loose.m_strXLabel = "Time";
    loose.m_strYLabel = "Decay";
    loose.m_nPointIdChannel = -1;
    // Declared after `loose`, so the dialog is destroyed before the chart it was opened on.
    auto off = Open(&loose);
    off->OnApply();
    // Gone closes the dialog as accepted even though nothing was built, so the result code alone
    // does not tell the two outcomes apart.
    EXPECT_EQ(off->LastResult(), SectionPropertyResult::Gone);
    EXPECT_EQ(off->result(), QDialog::Accepted);
    EXPECT_TRUE(applied.empty());
}
