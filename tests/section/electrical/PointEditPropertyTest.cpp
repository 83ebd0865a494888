// The single-sounding chart's properties dialog driven without exec(): it
// opens with what the chart holds (its sounding, element subsets and name),
// so that Apply unchanged rebuilds the same chart; it refuses columns that
// are gone, and switching the database refills everything from it.
#include "section/electrical/CDlgSectionPointEditProperty.h"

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
#include "section/electrical/SectionPointJob.h"
#include "section/layers/CSectionPoint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zr::model::D2DBox;
using zr::section::CDlgSectionPointEditProperty;
using zr::section::CSectionPoint;
using zr::section::SectionPointParam;
using zr::section::SectionPointSettings;
using zr::section::SectionPropertyResult;

namespace {

// Checks the dialog by putting a chart on a page, opening the dialog on it, changing controls and
// calling the handlers by hand. OnApply hands its settings to the job maker that SetUp installs,
// which records them in applied and returns a job that writes them into the chart, so no real
// builder runs. The tests therefore see both sides of a rebuild: what was asked for, in applied,
// and what the chart holds afterwards. The maker lives outside the fixture, so it must be in place
// before OnApply and cleared before the fixture goes.
class PointEditPropertyTest : public charttest::ChartPropertyTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpPage("Single Point Section Curve Map"));
        // The rebuild writes the fields and stands in for the builder.
        zr::section::SetSectionPointPropertyJobMaker([this](const SectionPointSettings& s, ZrDataBase*) {
            // One entry per rebuild request, so an empty vector shows that Apply was refused
            // before a job was made.
            applied.push_back(s);
            return charttest::WritingPropertyJob<CSectionPoint>(s, s.param.strMapName,
                                                                &zr::section::WritePointSettings);
        });
    }
    void TearDown() override
    {
        // The maker holds this, so it is cleared before the fixture is destroyed; otherwise a
        // later dialog would call into a dead object.
        zr::section::SetSectionPointPropertyJobMaker({});
        ChartPropertyTest::TearDown();
    }

    // A chart as the editor leaves it: the fifth sounding of "L20", subsets
    // of both arrays, only the vertical axis logarithmic.
    CSectionPoint* AddChart()
    {
        auto layer = std::make_unique<CSectionPoint>();
        layer->m_strDBPath = dir.path() + "/SURVEY.ZDB";
        layer->m_bNewLayout = 0;
        layer->m_rcFrame = D2DBox(1, 21, 1, 11);
        // Three elements from each array, not the whole arrays, so a dialog that reselected a full
        // array on opening would show up in the comparisons.
        layer->m_arrXChannel = {4, 5, 6};
        layer->m_arrYChannel = {14, 15, 16};
        SectionPointParam& p = layer->m_Param;
        p.strMapName = "Chart";
        p.nLine = 1;
        // Counted from 0, while the dialog's list counts from 1: 4 is shown as "5".
        p.nPoint = 4;
        p.strXLabel = "Time";
        p.nXLog = 0;
        p.dXLogBase = 10.0;
        p.nXAbs = 0;
        p.strYLabel = "Decay";
        p.nYLog = 1;
        p.dYLogBase = 2.0;
        p.nYAbs = 1;
        p.clrCurve = 0x00FF00;
        // Codes are negative: -4 is entry 3 of the curve type list, while -7 below is entry 7 of
        // the point type list.
        p.nCurveType = -4;
        p.dCurveWidth = 0.5;
        p.nSmooth = 1;
        p.nPointType = -7;
        p.dPointSize = 1.5;
        p.clrPoint = 0x0000FF;
        p.nReferGrid = 1;
        p.clrGrid = 0x123456;
        p.dGridSize = 0.3;
        p.dGridXLength = 5.0;
        p.dGridYLength = 4.0;
        // The page takes over the layer here; the returned pointer only borrows it.
        return static_cast<CSectionPoint*>(page.AddGroup("Chart", std::move(layer), "Chart", view, true));
    }

    std::unique_ptr<CDlgSectionPointEditProperty> Open(CSectionPoint* chart)
    {
        return OpenDialog<CDlgSectionPointEditProperty>(chart);
    }

    // Compares two charts field by field, for the request as well as for the rebuilt chart. The
    // grid fields are not compared, so a test that cares about them must check them itself.
    static void ExpectSameChart(const SectionPointSettings& a, const SectionPointSettings& b)
    {
        // Paths are compared without regard to case, so one that differs only in letter case still
        // counts as the same database.
        EXPECT_EQ(a.dbPath.toLower(), b.dbPath.toLower());
        EXPECT_EQ(a.xChannels, b.xChannels);
        EXPECT_EQ(a.yChannels, b.yChannels);
        const SectionPointParam& p = a.param;
        const SectionPointParam& q = b.param;
        EXPECT_EQ(p.strMapName, q.strMapName);
        EXPECT_EQ(p.nLine, q.nLine);
        EXPECT_EQ(p.nPoint, q.nPoint);
        EXPECT_EQ(p.strXLabel, q.strXLabel);
        EXPECT_EQ(p.strXText, q.strXText);
        EXPECT_EQ(p.nXLog, q.nXLog);
        EXPECT_DOUBLE_EQ(p.dXLogBase, q.dXLogBase);
        EXPECT_EQ(p.nXAbs, q.nXAbs);
        EXPECT_EQ(p.strYLabel, q.strYLabel);
        EXPECT_EQ(p.nYLog, q.nYLog);
        EXPECT_DOUBLE_EQ(p.dYLogBase, q.dYLogBase);
        EXPECT_EQ(p.nYAbs, q.nYAbs);
        EXPECT_EQ(p.clrCurve, q.clrCurve);
        EXPECT_EQ(p.nCurveType, q.nCurveType);
        EXPECT_DOUBLE_EQ(p.dCurveWidth, q.dCurveWidth);
        EXPECT_EQ(p.nSmooth, q.nSmooth);
        EXPECT_EQ(p.nPointType, q.nPointType);
        EXPECT_DOUBLE_EQ(p.dPointSize, q.dPointSize);
        EXPECT_EQ(p.clrPoint, q.clrPoint);
    }

    std::vector<SectionPointSettings> applied;
};

} // namespace

TEST_F(PointEditPropertyTest, OpensWithTheChartsOwnSoundingSubsetsAndName)
{
    CSectionPoint* chart = AddChart();
    // The layer's title now differs from the view's name, so the name check below shows which of
    // the two the dialog reads.
    chart->m_Param.strMapName = "An older title";
    auto d = Open(chart);
    EXPECT_EQ(d->m_pDataBase, &db);
    // Entry 1 is the chart's database; entry 0 is the other one, which the last test switches to.
    EXPECT_EQ(d->m_database->currentIndex(), 1);
    EXPECT_EQ(d->m_lineList->currentIndex(), 1);
    EXPECT_EQ(d->m_pointList->count(), decaytest::kSoundings);
    EXPECT_EQ(d->m_pointList->currentText(), "5");
    // The view's name, which a rename gave both.
    EXPECT_EQ(d->m_mapName->text(), "Chart");
    EXPECT_EQ(d->m_xList->currentText(), "Time");
    EXPECT_EQ(d->m_yList->currentText(), "Decay");
    EXPECT_EQ(d->m_arrXChannel, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(d->m_arrYChannel, (std::vector<int>{14, 15, 16}));
    EXPECT_FALSE(d->m_xLog->isChecked());
    EXPECT_FALSE(d->m_xLogBase->isEnabled());
    EXPECT_FALSE(d->m_xAbs->isEnabled());
    EXPECT_TRUE(d->m_yLog->isChecked());
    EXPECT_EQ(d->m_yLogBase->text(), "2");
    EXPECT_TRUE(d->m_yAbs->isChecked());
    EXPECT_EQ(d->m_curveType->currentIndex(), 3);
    EXPECT_EQ(d->m_curveWidth->text(), "0.5");
    EXPECT_EQ(d->m_smooth->currentText(), "Smooth");
    EXPECT_EQ(d->m_pointType->currentIndex(), 7);
    EXPECT_EQ(d->m_pointSize->text(), "1.5");
    EXPECT_EQ(d->m_curveColor->ShownColor(), 0x00FF00u);
    EXPECT_EQ(d->m_pointColor->ShownColor(), 0x0000FFu);
    EXPECT_EQ(d->windowTitle(), "Single Point Array Section Properties");
}

TEST_F(PointEditPropertyTest, ApplyWithNothingChangedRebuildsTheSameChartInPlace)
{
    CSectionPoint* chart = AddChart();
    // Taken by value before the dialog opens, so the comparison does not read chart after the
    // rebuild.
    SectionPointSettings before = zr::section::PointSettingsOf(*chart);
    auto d = Open(chart);
    d->OnApply();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(d->LastResult(), SectionPropertyResult::Applied);
    ExpectSameChart(applied[0], before);
    ASSERT_NE(d->m_pGroup, nullptr);
    ExpectSameChart(zr::section::PointSettingsOf(*d->m_pGroup), before);
    // The mesh and the frame are the chart's own; the rebuild is in place.
    EXPECT_EQ(d->m_pGroup->m_bNewLayout, 0);
    // ExpectSameChart skips the grid, so two of its values are checked here; a rebuild that
    // started from default parameters would lose them.
    EXPECT_EQ(d->m_pGroup->m_Param.clrGrid, 0x123456u);
    EXPECT_DOUBLE_EQ(d->m_pGroup->m_Param.dGridXLength, 5.0);
    EXPECT_DOUBLE_EQ(page.GetViewById(view)->rcView.xmax, 21.0);
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(PointEditPropertyTest, ApplyTakesTheChangesRenamesAndIsOneUndoStep)
{
    CSectionPoint* chart = AddChart();
    auto d = Open(chart);
    d->m_mapName->setText("Renamed");
    d->m_pointList->setCurrentIndex(1);
    // Only the vertical axis logarithmic: the horizontal base is 10 whatever
    // its field says.
    d->m_xLogBase->setText("3");
    d->m_yLogBase->setText("5");
    // "Short" replaces the stored subset 4, 5, 6 with its own elements; the handler is called by
    // hand after the selection changes.
    d->m_xList->setCurrentIndex(d->m_xList->findText("Short"));
    d->OnSelchangeXAxis();
    d->OnApply();
    ASSERT_EQ(d->LastResult(), SectionPropertyResult::Applied);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].param.nPoint, 1);
    EXPECT_EQ(applied[0].param.dXLogBase, 10.0);
    EXPECT_EQ(applied[0].param.dYLogBase, 5.0);
    EXPECT_EQ(applied[0].xChannels, decaytest::Range(decaytest::kFirstShort, 8));
    EXPECT_EQ(page.GetViewById(view)->strName, "Renamed");
    EXPECT_EQ(d->m_pGroup->GetName(), "Renamed");
    EXPECT_EQ(d->m_pGroup->m_Param.strXLabel, "Short");
    ASSERT_NE(page.GetHistory(), nullptr);
    // A single Undo must bring the old name back, so the rename belongs to the same step as the
    // rebuild.
    page.GetHistory()->Undo();
    EXPECT_EQ(page.GetViewById(view)->strName, "Chart");
}

TEST_F(PointEditPropertyTest, DeletedColumnsAreRefusedAndAnotherDatabaseRefillsTheLists)
{
    // Channels are numbered from 0, so the count itself is the first index that does not exist.
    const int channels = db.GetChannelCount();
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        applied.clear();
        CSectionPoint* chart = AddChart();
        (horizontal ? chart->m_arrXChannel : chart->m_arrYChannel).push_back(channels);
        auto d = Open(chart);
        // Cleared after opening, so value(0) below is the first message of OnApply itself; value
        // gives an empty string when no message was shown.
        zr::ZrUiScript::ClearRecords();
        d->OnApply();
        EXPECT_TRUE(applied.empty());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0),
                  horizontal ? "Some of the columns in the horizontal axis array have been deleted!"
                             : "Some of the columns in the vertical axis array have been deleted!");
        EXPECT_NE(d->result(), QDialog::Accepted);
    }

    // The other database: its lines and arrays, the first two arrays chosen.
    other.AddChannel("Fid", ZR_STYLE_NUMERIC);
    // "Fid" is channel 0, so "Rho" takes channels 1 to 4 and "Depth" 5 to 8, the elements expected
    // below.
    std::vector<int> elements;
    ASSERT_TRUE(other.AddArrayChannel("Rho", 4, 0, elements));
    ASSERT_TRUE(other.AddArrayChannel("Depth", 4, 0, elements));
    // Two soundings, hence the two entries expected in the point list.
    ASSERT_GE(other.AddLine(2, "T", "7"), 0);
    other.SetIndex(0);
    auto d = Open(AddChart());
    d->m_database->setCurrentIndex(0);
    d->OnSelchangeDatabase();
    EXPECT_EQ(d->m_pDataBase, &other);
    ASSERT_EQ(d->m_lineList->count(), 1);
    EXPECT_EQ(d->m_lineList->currentText(), other.GetLineFullName(0));
    EXPECT_EQ(d->m_pointList->count(), 2);
    EXPECT_EQ(d->m_xList->currentText(), "Rho");
    EXPECT_EQ(d->m_yList->currentText(), "Depth");
    EXPECT_EQ(d->m_arrXChannel, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(d->m_arrYChannel, (std::vector<int>{5, 6, 7, 8}));
    // The name is made anew from the new database's first line and sounding 1, replacing "Chart".
    EXPECT_EQ(d->m_mapName->text(), "Single Point Section Curve_" + other.GetLineFullName(0) + "|1");
}
