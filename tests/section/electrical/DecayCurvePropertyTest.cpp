// The decay-curve properties dialog driven without exec(): it opens with
// what the chart holds (its soundings, elements and units included), refuses
// what cannot be built, and Apply rebuilds the chart in place as one undo
// step, the same chart when nothing was changed.
#include "section/electrical/CDlgSectionDecayCurveProperty.h"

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
#include "section/electrical/CDlgPointSelect.h"
#include "section/electrical/SectionDecayJob.h"
#include "section/layers/CSectionDecayCurve.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zr::model::D2DBox;
using zr::section::CDlgPointSelect;
using zr::section::CDlgSectionDecayCurveProperty;
using zr::section::CSectionDecayCurve;
using zr::section::SectionDecaySettings;
using zr::section::SectionPropertyResult;

namespace {

// Each test puts a chart on the page, opens the properties dialog on it, sets widgets and calls
// handlers directly, then compares three things: what the dialog shows, the settings it hands to
// the rebuild (collected in `applied`) and the fields of the chart afterwards. Apply is the only
// way to a job here, so `applied` tells a refusal from a rebuild.
class DecayPropertyTest : public charttest::ChartPropertyTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper ends only that helper. This wrapper ends SetUp as well,
        // so no job maker is installed on a page that was not set up.
        ASSERT_NO_FATAL_FAILURE(SetUpPage("Decay Curve Map"));
        // The rebuild writes the fields and stands in for the builder.
        zr::section::SetSectionDecayPropertyJobMaker([this](const SectionDecaySettings& s, ZrDataBase*) {
            // Recorded when the job is asked for, before it runs, so an empty list after Apply
            // proves that the checks stopped it earlier.
            applied.push_back(s);
            return charttest::WritingPropertyJob<CSectionDecayCurve>(s, s.mapName, &zr::section::WriteDecaySettings);
        });
    }
    void TearDown() override
    {
        zr::section::SetSectionDecayPropertyJobMaker({});
        ChartPropertyTest::TearDown();
    }

    // A chart as the creation dialog leaves it: line "L20", soundings as
    // given, a subset of the time elements and as many decay elements.
    CSectionDecayCurve* AddChart(std::vector<std::int32_t> points)
    {
        auto layer = std::make_unique<CSectionDecayCurve>();
        // The support database is stored as Survey.zdb, so the dialog has to match paths without
        // regard to case to find it.
        layer->DatabasePath = dir.path() + "/SURVEY.ZDB";
        layer->MapName = "Chart";
        layer->Line = 1;
        layer->LabelChannel = decaytest::kStationColumn;
        layer->Points = std::move(points);
        // Time takes columns 3 to 12, so 4, 5 and 6 are its elements 1 to 3. Columns 14 to 16
        // below are the same elements of Decay, which starts at 13. Leaving element 0 out shows
        // that the subset is kept and not replaced by the whole array.
        layer->TimeChannels = {4, 5, 6};
        layer->TimeArrayName = "Time";
        layer->TimeUnit = "(ms)";
        layer->DecayChannels = {14, 15, 16};
        layer->DecayArrayName = "Decay";
        layer->DecayUnit = "(mV)";
        // Line and symbol codes are negative and one away from the list position: -4 is shown at
        // position 3, and the symbol code -7 below at position 6.
        layer->LineType = -4;
        layer->LineWidth = 0.5;
        // The dialog shows only "Mine.tbl", yet the rebuild must hand back this full path. A
        // template outside the default tbl folder would expose a path rebuilt from the file name
        // alone.
        layer->TemplatePath = dir.path() + "/other/Mine.tbl";
        // 1 is the value the dialog shows as "Unsmoothing".
        layer->Smoothing = 1;
        layer->SymbolDrawing = 0;
        layer->SymbolCode = -7;
        layer->SymbolColor = 0x00FF00;
        layer->SymbolSize = 2.0;
        layer->XLog = 1;
        layer->XLogBase = 10.0;
        layer->YLog = 0;
        layer->YLogBase = 10.0;
        layer->YInverted = 1;
        // ExpectSameChart does not look at the mesh fields, so the test of an unchanged Apply
        // checks them on the rebuilt chart itself.
        layer->MeshMode = 1;
        layer->XMeshLength = 6.25;
        layer->LayoutRect = D2DBox(1, 21, 1, 11);
        // The page takes ownership, so the pointer returned is only borrowed. After Apply the
        // tests read the chart through the dialog's m_pGroup instead of this pointer.
        return static_cast<CSectionDecayCurve*>(page.AddGroup("Chart", std::move(layer), "Chart", view, true));
    }

    std::unique_ptr<CDlgSectionDecayCurveProperty> Open(CSectionDecayCurve* chart)
    {
        return OpenDialog<CDlgSectionDecayCurveProperty>(chart);
    }

    // The fields a rebuild writes, as the chart holds them.
    static void ExpectSameChart(const SectionDecaySettings& a, const SectionDecaySettings& b)
    {
        // The chart's own path may be written in another case than the database's, and either
        // spelling names the same file here.
        EXPECT_EQ(a.dbPath.toLower(), b.dbPath.toLower());
        EXPECT_EQ(a.mapName, b.mapName);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.labelChannel, b.labelChannel);
        EXPECT_EQ(a.points, b.points);
        EXPECT_EQ(a.timeChannels, b.timeChannels);
        EXPECT_EQ(a.timeLabel, b.timeLabel);
        EXPECT_EQ(a.timeUnit, b.timeUnit);
        EXPECT_EQ(a.decayChannels, b.decayChannels);
        EXPECT_EQ(a.decayLabel, b.decayLabel);
        EXPECT_EQ(a.decayUnit, b.decayUnit);
        EXPECT_EQ(a.lineType, b.lineType);
        EXPECT_DOUBLE_EQ(a.lineWidth, b.lineWidth);
        // cleanPath() evens out doubled separators and "." parts, so two spellings of one path
        // compare equal.
        EXPECT_EQ(QDir::cleanPath(a.templatePath), QDir::cleanPath(b.templatePath));
        EXPECT_EQ(a.smoothing, b.smoothing);
        EXPECT_EQ(a.symbolDrawing, b.symbolDrawing);
        EXPECT_EQ(a.symbolCode, b.symbolCode);
        EXPECT_EQ(a.symbolColor, b.symbolColor);
        EXPECT_DOUBLE_EQ(a.symbolSize, b.symbolSize);
        EXPECT_EQ(a.xLog, b.xLog);
        EXPECT_DOUBLE_EQ(a.xLogBase, b.xLogBase);
        EXPECT_EQ(a.yLog, b.yLog);
        EXPECT_DOUBLE_EQ(a.yLogBase, b.yLogBase);
        EXPECT_EQ(a.yInverted, b.yInverted);
    }

    std::vector<SectionDecaySettings> applied;
};

} // namespace

TEST_F(DecayPropertyTest, OpensWithTheChartsOwnSoundingsElementsAndUnits)
{
    CSectionDecayCurve* chart = AddChart({3});
    auto d = Open(chart);
    EXPECT_EQ(d->m_pDataBase, &db);
    // Position 0 is the other open database; the path stored in the chart has to lead to position
    // 1.
    EXPECT_EQ(d->m_database->currentIndex(), 1);
    EXPECT_EQ(d->m_lineList->currentIndex(), 1);
    EXPECT_EQ(d->m_pointList->currentText(), "Fiducial 3");
    EXPECT_EQ(d->m_arrPoint, (std::vector<int>{3}));
    EXPECT_EQ(d->m_mapName->text(), "Chart");
    EXPECT_EQ(d->m_pointId->currentText(), "Station");
    EXPECT_EQ(d->m_xList->currentText(), "Time");
    EXPECT_EQ(d->m_decayList->currentText(), "Decay");
    EXPECT_EQ(d->m_arrXColumn, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(d->m_arrDecayColumn, (std::vector<int>{14, 15, 16}));
    // "(ms)" is the list's "ms"; a unit of the chart's own stays as it is.
    EXPECT_EQ(d->m_xUnit->currentIndex(), 1);
    EXPECT_EQ(d->m_xUnit->currentText(), "ms");
    EXPECT_EQ(d->m_decayUnit->currentText(), "(mV)");
    EXPECT_EQ(d->m_lineType->currentIndex(), 3);
    EXPECT_EQ(d->m_lineWidth->text(), "0.5");
    EXPECT_EQ(d->m_symbolSize->text(), "2");
    EXPECT_EQ(d->m_template->text(), "Mine.tbl");
    EXPECT_EQ(d->m_smooth->currentText(), "Unsmoothing");
    EXPECT_EQ(d->m_symbolStyle->currentIndex(), 6);
    EXPECT_EQ(d->m_symbolColor->ShownColor(), 0x00FF00u);
    EXPECT_TRUE(d->m_xLog->isChecked());
    EXPECT_FALSE(d->m_yLog->isChecked());
    // With the logarithm off its base cannot be edited, but the value 10 is still handed to the
    // rebuild.
    EXPECT_FALSE(d->m_yLogBase->isEnabled());
    EXPECT_EQ(d->m_yInvert->currentText(), "Invert");
    EXPECT_EQ(d->windowTitle(), "Decay Curve Properties");
}

TEST_F(DecayPropertyTest, ApplyWithNothingChangedRebuildsTheSameChart)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> points;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{"one sounding", {3}, {3}}, Case{"several soundings", {1, 4}, {1, 4}}}) {
        SCOPED_TRACE(c.what);
        // The list is shared by both passes, and each pass expects exactly one entry.
        applied.clear();
        CSectionDecayCurve* chart = AddChart(c.points);
        // Copied before the dialog opens, because Apply changes the chart and would leave nothing
        // to compare with.
        const SectionDecaySettings before = zr::section::DecaySettingsOf(*chart);
        // Several soundings are confirmed in the picker, which shows them.
        zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
            auto* picker = dynamic_cast<CDlgPointSelect*>(&dialog);
            EXPECT_NE(picker, nullptr);
            // Accepted without moving anything, so the picker returns the soundings it was given:
            // {1, 4} has to come back as {1, 4}.
            picker->accept();
            return picker->result();
        });
        // The runner above must be in place before the dialog exists, since the picker would
        // otherwise have nobody to answer it.
        auto d = Open(chart);
        d->OnApply();
        // An assertion and not an expectation, because the lines below index the first entry.
        ASSERT_EQ(applied.size(), 1u);
        EXPECT_EQ(d->LastResult(), SectionPropertyResult::Applied);
        EXPECT_EQ(applied[0].points, c.expected);
        // The first comparison covers what the dialog handed over, the second what was written
        // into the chart on the page. A field lost in just one of the two steps is then easy to
        // place.
        ExpectSameChart(applied[0], before);
        ExpectSameChart(zr::section::DecaySettingsOf(*d->m_pGroup), before);
        // The mesh and the layout are the chart's own.
        EXPECT_EQ(d->m_pGroup->MeshMode, 1);
        EXPECT_DOUBLE_EQ(d->m_pGroup->XMeshLength, 6.25);
        EXPECT_EQ(d->m_pGroup->FirstBuild, 0);
        EXPECT_DOUBLE_EQ(page.GetViewById(view)->rcView.xmax, 21.0);
        // Each pass gets a fresh view, so the second one does not meet the first chart. AddChart
        // places its layer in `view`, so the member must be set to the new id.
        page.DeleteView(view);
        view = page.FindOrAddView("Chart", group, D2DBox(1, 21, 1, 11), 4, 5);
    }
}

TEST_F(DecayPropertyTest, ApplyRenamesAndIsOneUndoStep)
{
    CSectionDecayCurve* chart = AddChart({3});
    auto d = Open(chart);
    d->m_mapName->setText("Renamed");
    // Position 2 gives sounding 1, as the check below shows: positions in this list run one ahead
    // of the sounding numbers.
    d->m_pointList->setCurrentIndex(2);
    d->m_yInvert->setCurrentIndex(0);
    d->OnApply();
    ASSERT_EQ(d->LastResult(), SectionPropertyResult::Applied);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].points, (std::vector<int>{1}));
    EXPECT_EQ(applied[0].yInverted, 0);
    // The name has to reach both the view in the tree and the layer in it.
    EXPECT_EQ(page.GetViewById(view)->strName, "Renamed");
    EXPECT_EQ(d->m_pGroup->GetName(), "Renamed");
    EXPECT_EQ(d->m_pGroup->Points, (std::vector<std::int32_t>{1}));
    ASSERT_NE(page.GetHistory(), nullptr);
    // Name, sounding and axis direction were changed together. A single Undo must already bring
    // the old view name back, which fails if the rename is recorded apart from a later step.
    page.GetHistory()->Undo();
    EXPECT_EQ(page.GetViewById(view)->strName, "Chart");
}

TEST_F(DecayPropertyTest, DeletedColumnsAndAnotherDatabaseAreRefused)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> time;
        std::vector<std::int32_t> decay;
        QString message;
    };
    // The columns run from 0 to 30, so 99 lies past the end and -1 before the start. Both count as
    // deleted, and each array has its own message.
    const Case cases[] = {
        {"time", {4, 5, 99}, {14, 15, 16}, "Some of the columns in the horizontal axis array have been deleted!"},
        {"decay", {4, 5, 6}, {14, -1, 16}, "Some of the columns in the attenuation array have been deleted!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up in the script, and the comparison below allows exactly one for opening
        // and applying together.
        zr::ZrUiScript::ClearRecords();
        CSectionDecayCurve* chart = AddChart({3});
        // Changed before Open, since the dialog takes its columns from the chart as it opens.
        chart->TimeChannels = c.time;
        chart->DecayChannels = c.decay;
        auto d = Open(chart);
        d->OnApply();
        EXPECT_TRUE(applied.empty());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{c.message});
    }
    // Another database: its lists, no line chosen, so Apply fails its checks.
    zr::ZrUiScript::ClearRecords();
    // This chart's columns are intact, so the refusal below can only come from the change of
    // database.
    auto d = Open(AddChart({3}));
    d->m_database->setCurrentIndex(0);
    // The tests call the handler themselves after setting the list, in that order, because it
    // works from the new choice.
    d->OnSelchangeDatabase();
    EXPECT_EQ(d->m_pDataBase, &other);
    EXPECT_EQ(d->m_lineList->count(), 0);
    EXPECT_EQ(d->m_lineList->currentIndex(), -1);
    d->OnApply();
    EXPECT_TRUE(applied.empty());
    // Only the fact of a message is checked here, not its wording.
    EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
}

TEST_F(DecayPropertyTest, NoMatchingDatabaseOpensEmptyAndAChartOffThePageIsLeft)
{
    CSectionDecayCurve* chart = AddChart({3});
    chart->DatabasePath = "/elsewhere/Other.zdb";
    auto d = Open(chart);
    EXPECT_EQ(d->m_database->currentIndex(), -1);
    // No database is selected, and the Apply below must stop without one.
    EXPECT_EQ(d->m_pDataBase, nullptr);
    EXPECT_EQ(d->m_lineList->count(), 0);
    // The chart's styles still show.
    EXPECT_EQ(d->m_lineWidth->text(), "0.5");
    d->OnApply();
    EXPECT_TRUE(applied.empty());

    // This layer was never added to the page. It is declared before its dialog, so it is destroyed
    // after it. Its inputs are filled in from the open database so that the outcome turns on the
    // missing place on the page and not on a failed check.
    CSectionDecayCurve loose;
    loose.DatabasePath = db.GetDbPath();
    loose.Line = 0;
    loose.Points = {2};
    loose.TimeChannels = {3};
    loose.DecayChannels = {13};
    loose.TimeArrayName = "Time";
    loose.DecayArrayName = "Decay";
    loose.TimeUnit = "(ms)";
    loose.DecayUnit = "(nV/m^2)";
    loose.LineType = -1;
    loose.SymbolCode = -1;
    loose.TemplatePath = dir.path() + "/tbl/Default.tbl";
    auto off = Open(&loose);
    off->OnApply();
    // A chart that is not on the page is reported as Gone, and the dialog closes as accepted
    // instead of staying open on it.
    EXPECT_EQ(off->LastResult(), SectionPropertyResult::Gone);
    EXPECT_EQ(off->result(), QDialog::Accepted);
}
