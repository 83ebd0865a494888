// The section comparison map's creation dialog driven without exec(): what
// it offers, how points and elements are chosen, what a build hands the
// chart, what it refuses, what it remembers and where the chart goes.
#include "section/electrical/CDlgSectionPointContrast.h"

#include "ChartDialogTestSupport.h"
#include "DecayDialogTestSupport.h"

#include "database/pickers/CDlgDrawArraySelect.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/CDlgPointSelect.h"
#include "section/electrical/SectionPointContrastJob.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgPointSelect;
using zr::section::CDlgSectionPointContrast;
using zr::section::SectionPointContrastSettings;

namespace {

// The size the stub builder gives every chart, from its starting corner.
constexpr double kContrastWidth = 16.0;
constexpr double kContrastHeight = 10.0;
// A fourth line, "L40", long enough for a scattered choice of points.
constexpr int kLongLinePoints = 12;

// Creation is tested up to the builder: the replaced job maker records the settings in `built` and
// returns a stub chart of fixed size. The tests choose inputs through the widgets and handlers,
// answer the modal pickers with a scripted runner, and then check the recorded settings, the views
// made in `page` (current map) or `fresh` (new map), and what the next dialog remembers.
class PointContrastDialogTest : public charttest::ChartCreationTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpPage());
        const int line = db.AddLine(kLongLinePoints, "L", "40");
        // AddLine gives a negative index on failure. The index is 3 here, after "L10", "L20" and
        // "L30", and the tests also use it as the position in the dialog's line list.
        ASSERT_GE(line, 0);
        longLine = line;
        zr::section::SetSectionPointContrastJobMaker([this](const SectionPointContrastSettings& s, ZrDataBase*) {
            built.push_back(s);
            return charttest::StubChartJob(s.frame, kContrastWidth, kContrastHeight);
        });
    }
    void TearDown() override
    {
        // The maker holds a pointer to this fixture and must not outlive it.
        zr::section::SetSectionPointContrastJobMaker({});
        ChartCreationTest::TearDown();
    }

    std::unique_ptr<CDlgSectionPointContrast> Open()
    {
        return charttest::OpenCreation<CDlgSectionPointContrast>(&db, &page, &fresh);
    }

    // Both arrays and the point numbering chosen as a user would.
    static void ChooseInputs(CDlgSectionPointContrast& d, const QString& x = "Time", const QString& y = "Decay",
                             int pointId = 0)
    {
        // Position 0 is "Reference Point", so column c of the database sits at position c + 1.
        d.m_pointId->setCurrentIndex(pointId);
        d.m_xList->setCurrentIndex(d.m_xList->findText(x));
        // The handler fills the element columns from the array just chosen, so it has to follow
        // the change of the list.
        d.OnSelchangeXAxis();
        d.m_yList->setCurrentIndex(d.m_yList->findText(y));
        d.OnSelchangeYAxis();
    }

    // The point picker answered by moving the given rows to "Calculate".
    static void PickPoints(std::vector<int> rows, bool ok = true)
    {
        // The rows are captured by copy, because the runner is called after this function has
        // returned.
        zr::ZrModalDialog::SetRunner([rows, ok](QDialog& dialog) {
            auto* picker = dynamic_cast<CDlgPointSelect*>(&dialog);
            EXPECT_NE(picker, nullptr);
            if (!picker)
                return int(QDialog::Rejected);
            // Puts every point on the left first, so that a row number there is the point index
            // whatever was chosen before.
            picker->OnMoveAllLeft();
            for (int row : rows)
                picker->m_lstNotCalculate->item(row)->setSelected(true);
            picker->OnMoveRight();
            // Refusing comes after the moves, so the picker is left holding the given rows but is
            // not accepted.
            if (!ok)
                return int(QDialog::Rejected);
            picker->accept();
            return picker->result();
        });
    }

    int longLine = -1;
    std::vector<SectionPointContrastSettings> built;
};

} // namespace

TEST_F(PointContrastDialogTest, OpensWithTheFirstLineAllItsPointsTheArraysAndTheDefaults)
{
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "Section Comparison Map");
    ASSERT_EQ(d->m_lineList->count(), 4);
    EXPECT_EQ(d->m_lineList->currentIndex(), 0);
    EXPECT_EQ(d->m_groupName->text(), "Section Comparison Map");
    // Until both arrays are chosen the name carries X and Y in their place.
    EXPECT_EQ(d->m_mapName->text(), "Section Comparison Map_X|Y");
    EXPECT_EQ(d->m_arrPoint, decaytest::Range(0, decaytest::kSoundings));
    EXPECT_EQ(d->m_pointText->text(), "All");
    EXPECT_TRUE(d->m_pointText->isReadOnly());
    // One more entry than there are columns, for "Reference Point" at the top. Station is column 2
    // and so stands at position 3.
    ASSERT_EQ(d->m_pointId->count(), 1 + db.GetChannelCount());
    EXPECT_EQ(d->m_pointId->itemText(0), "Reference Point");
    EXPECT_EQ(d->m_pointId->itemText(1 + decaytest::kStationColumn), "Station");
    EXPECT_EQ(d->m_pointId->currentIndex(), 0);
    for (QComboBox* list : {d->m_xList, d->m_yList}) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        // Arrays are offered by name, once each; plain columns and single elements are not listed.
        EXPECT_EQ(shown, (QStringList{"Time", "Decay", "Short"}));
        EXPECT_EQ(list->currentIndex(), -1);
    }
    // Nothing to pick elements from until an array is chosen.
    EXPECT_FALSE(d->m_xUnit->isEnabled());
    EXPECT_FALSE(d->m_yUnit->isEnabled());
    EXPECT_TRUE(d->m_xLog->isChecked());
    EXPECT_TRUE(d->m_yLog->isChecked());
    EXPECT_EQ(d->m_xLogBase->text(), "10");
    EXPECT_FALSE(d->m_xAbs->isChecked());
    EXPECT_TRUE(d->m_xAbs->isEnabled());
    EXPECT_EQ(d->m_curveColor->ShownColor(), 0u);
    EXPECT_EQ(d->m_curveType->count(), 6);
    EXPECT_EQ(d->m_curveType->currentText(), "Solid");
    EXPECT_EQ(d->m_curveWidth->text(), "0.01");
    EXPECT_EQ(d->m_curveSmooth->currentText(), "No Smoothing");
    EXPECT_EQ(d->m_showPointId->currentText(), "No Display");
    EXPECT_EQ(d->m_pointType->count(), 16);
    EXPECT_EQ(d->m_pointType->currentText(), "None");
    EXPECT_EQ(d->m_pointSize->text(), "1");
    // Colours keep red in the lowest byte, so 200 is a plain red of that strength.
    EXPECT_EQ(d->m_clrPoint, 200u);
    EXPECT_EQ(d->m_pointColor->ShownColor(), 200u);

    // An array gives all its elements; with both chosen the map name follows.
    ChooseInputs(*d, "Short", "Decay");
    // Short has 8 elements (columns 23 to 30) and Decay 10 (13 to 22); arrays of different length
    // may be paired.
    EXPECT_EQ(d->m_arrXColumn, decaytest::Range(decaytest::kFirstShort, 8));
    EXPECT_EQ(d->m_arrYColumn, decaytest::Range(decaytest::kFirstDecay, 10));
    EXPECT_TRUE(d->m_xUnit->isEnabled());
    EXPECT_EQ(d->m_mapName->text(), "Section comparison map_Short|Decay");
    // Each log box leads its base and its "Absolute Value".
    d->m_xLog->setChecked(false);
    // Ticking the box from code is followed by its handler, which enables or disables the two
    // fields that depend on it.
    d->OnXLog();
    EXPECT_FALSE(d->m_xLogBase->isEnabled());
    EXPECT_FALSE(d->m_xAbs->isEnabled());
    // The vertical side keeps its own state.
    EXPECT_TRUE(d->m_yAbs->isEnabled());
}

TEST_F(PointContrastDialogTest, AnotherLineSelectsAllItsPointsAndShowsAll)
{
    auto d = Open();
    PickPoints({1, 3});
    d->OnSelectPoints();
    // A real subset is needed first; otherwise "All" below would prove nothing about the reset.
    ASSERT_EQ(d->m_arrPoint, (std::vector<int>{1, 3}));
    EXPECT_EQ(d->m_pointText->text(), "{1,3}");
    d->m_lineList->setCurrentIndex(longLine);
    d->OnSelchangeLine();
    EXPECT_EQ(d->m_arrPoint, decaytest::Range(0, kLongLinePoints));
    EXPECT_EQ(d->m_pointText->text(), "All");
}

TEST_F(PointContrastDialogTest, ThePickerRunsOnTheChosenLineAndItsChoiceIsShownInBraces)
{
    auto d = Open();
    d->m_lineList->setCurrentIndex(longLine);
    d->OnSelchangeLine();
    d->m_pointId->setCurrentIndex(1 + decaytest::kStationColumn);
    int line = -1;
    int fiducial = -1;
    std::vector<int> preset;
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        auto* picker = dynamic_cast<CDlgPointSelect*>(&dialog);
        EXPECT_NE(picker, nullptr);
        // These three are copied before anything is moved, so they show what the dialog handed to
        // the picker.
        line = picker->m_nLineIndex;
        fiducial = picker->m_nFiducialChannel;
        preset = picker->m_arrPointIndex;
        picker->OnMoveAllLeft();
        // Selected out of order and moved in one go, so no row shifts in between. The result must
        // still be ascending: 2, 5, 9.
        for (int row : {9, 2, 5})
            picker->m_lstNotCalculate->item(row)->setSelected(true);
        picker->OnMoveRight();
        picker->accept();
        return picker->result();
    });
    d->OnSelectPoints();
    EXPECT_EQ(line, longLine);
    // The picker gets the list position, 3 for Station, and not the column number 2.
    EXPECT_EQ(fiducial, 1 + decaytest::kStationColumn);
    EXPECT_EQ(preset, decaytest::Range(0, kLongLinePoints));
    EXPECT_EQ(d->m_arrPoint, (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(d->m_pointText->text(), "{2,5,9}");

    // Every point chosen again reads "All".
    PickPoints(decaytest::Range(0, kLongLinePoints));
    // The text depends on the chosen points, not on whether the picker was used: all twelve read
    // "All" again.
    d->OnSelectPoints();
    EXPECT_EQ(d->m_pointText->text(), "All");
    // Without a point numbering the picker is not run.
    int runs = 0;
    zr::ZrModalDialog::SetRunner([&runs](QDialog&) {
        ++runs;
        return int(QDialog::Rejected);
    });
    d->m_pointId->setCurrentIndex(-1);
    d->OnSelectPoints();
    EXPECT_EQ(runs, 0);
}

TEST_F(PointContrastDialogTest, NoChosenPointIsToldAndNothingIsBuilt)
{
    auto d = Open();
    ChooseInputs(*d);
    // The picker left empty: told at once.
    PickPoints({}, false);
    // The dialog opens with all points chosen, so the list is emptied by hand to reach this case.
    d->m_arrPoint.clear();
    d->OnSelectPoints();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"Please select at least one point for drawing!"});
    zr::ZrUiScript::ClearRecords();
    // Both build buttons have to refuse in the same way. Their message differs from the one shown
    // after the picker.
    for (auto build : {&CDlgSectionPointContrast::OnCurrentView, &CDlgSectionPointContrast::OnNewView}) {
        zr::ZrUiScript::ClearRecords();
        ((*d).*build)();
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"Please select at least one point!"});
    }
    EXPECT_TRUE(built.empty());
    EXPECT_EQ(page.GetViewCount(), 0);
    EXPECT_EQ(fresh.GetViewCount(), 0);
    EXPECT_NE(d->result(), QDialog::Accepted);
    // A line without points leaves none chosen either.
    d->m_lineList->setCurrentIndex(2);
    d->OnSelchangeLine();
    EXPECT_TRUE(d->m_arrPoint.empty());
    EXPECT_TRUE(d->m_pointText->text().isEmpty());
}

TEST_F(PointContrastDialogTest, ABuildHandsTheChartItsCodesAndNumbers)
{
    struct Case {
        const char* what;
        int pointId;
        int curveType;
        int pointType;
        bool xLog;
        int pointIdChannel;
        int curveStyle;
        int symbolStyle;
        double xLogBase;
    };
    // The point numbering is sent as position minus one: 0 gives -1, no column, and Station at 3
    // gives column 2. Curve types are sent as minus (position + 1), so 0 gives -1 and 5 gives -6.
    // Point types are sent as minus the position, so "None" gives 0 and 15 gives -15.
    const Case cases[] = {
        {"reference point, solid, none", 0, 0, 0, true, -1, -1, 0, 2.5},
        {"first channel, long dash dot, circle", 1, 5, 1, true, 0, -6, -1, 2.5},
        {"station, dashes, long line, no log", 1 + decaytest::kStationColumn, 1, 15, false, decaytest::kStationColumn,
         -2, -15, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        built.clear();
        // A build stores its choices for the next opening, so each pass sets every input whose
        // result it checks.
        auto d = Open();
        ChooseInputs(*d, "Time", "Decay", c.pointId);
        d->m_curveType->setCurrentIndex(c.curveType);
        d->m_pointType->setCurrentIndex(c.pointType);
        d->m_xLog->setChecked(c.xLog);
        d->OnXLog();
        // An unticked logarithm sends 10 whatever its field holds, unchecked.
        d->m_xLogBase->setText(c.xLog ? "2.5" : "not a number");
        d->OnCurrentView();
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0].pointIdChannel, c.pointIdChannel);
        EXPECT_EQ(built[0].curveStyle, c.curveStyle);
        EXPECT_EQ(built[0].symbolStyle, c.symbolStyle);
        EXPECT_EQ(built[0].xLog, c.xLog ? 1 : 0);
        EXPECT_DOUBLE_EQ(built[0].xLogBase, c.xLogBase);
        // Removes the group under its top-level name. If it stayed, the next pass would place its
        // chart in a group with a number added to the name.
        page.DeleteView(page.FindView("Section Comparison Map", -1)->nId);
    }
}

TEST_F(PointContrastDialogTest, ABuildHandsTheChartEveryInputAndTheNextOpeningShowsTheKeptOnes)
{
    auto d = Open();
    d->m_groupName->setText("Compare");
    d->m_lineList->setCurrentIndex(1);
    d->OnSelchangeLine();
    ChooseInputs(*d, "Time", "Decay", 1 + decaytest::kStationColumn);
    // Elements 3 to 5 of the horizontal array and as many vertical ones.
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto* picker = dynamic_cast<CDlgDrawArraySelect*>(&dialog);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(QDialog::Rejected);
        // With the chosen side emptied, rows 3, 4 and 5 of the other list are elements 3, 4 and 5,
        // which are columns 6, 7 and 8.
        picker->OnRemoveAll();
        for (int row : {3, 4, 5})
            picker->UnselectedList()->item(row)->setSelected(true);
        picker->OnAdd();
        EXPECT_TRUE(picker->OnOK());
        return picker->result();
    });
    // Has to run before PickPoints, which replaces the runner with one that expects the point
    // picker.
    d->OnXArrayUnit();
    PickPoints({0, 4});
    d->OnSelectPoints();
    // Set after the arrays, because choosing them writes a new map name over this field.
    d->m_mapName->setText("Stations");
    d->m_yLogBase->setText("2");
    d->m_xAbs->setChecked(true);
    d->m_yAbs->setChecked(true);
    // Each colour button takes one queued answer, so every answer is pushed just before its
    // handler.
    zr::ZrUiScript::PushColorAnswer(QColor(0, 0, 200));
    d->OnCurveColor();
    zr::ZrUiScript::PushColorAnswer(QColor(10, 20, 30));
    d->OnPointColor();
    d->m_curveType->setCurrentIndex(2);
    d->m_curveWidth->setText("0.3");
    d->m_curveSmooth->setCurrentIndex(1);
    d->m_showPointId->setCurrentIndex(1);
    d->m_pointType->setCurrentIndex(4);
    d->m_pointSize->setText("1.5");
    d->OnCurrentView();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const SectionPointContrastSettings& s = built[0];
    EXPECT_EQ(s.mapName, "Stations");
    EXPECT_EQ(s.dbPath, db.GetDbPath());
    EXPECT_EQ(s.line, 1);
    EXPECT_EQ(s.pointIdChannel, decaytest::kStationColumn);
    EXPECT_EQ(s.points, (std::vector<int>{0, 4}));
    EXPECT_EQ(s.xChannels, decaytest::Range(decaytest::kFirstTime + 3, 3));
    // Choosing horizontal elements leaves the vertical array whole: all ten columns from 13 to 22.
    EXPECT_EQ(s.yChannels, decaytest::Range(decaytest::kFirstDecay, 10));
    EXPECT_EQ(s.xLabel, "Time");
    EXPECT_EQ(s.yLabel, "Decay");
    EXPECT_EQ(s.xAbs, 1);
    EXPECT_EQ(s.yAbs, 1);
    EXPECT_DOUBLE_EQ(s.yLogBase, 2.0);
    // Blue is in the highest of the three bytes: blue 200 is 0xC8, giving 0xC80000. Likewise 10,
    // 20, 30 becomes 0x1E140A.
    EXPECT_EQ(s.curveColor, 0xC80000u);
    EXPECT_EQ(s.symbolColor, 0x1E140Au);
    EXPECT_EQ(s.curveStyle, -3);
    EXPECT_DOUBLE_EQ(s.curveWidth, 0.3);
    EXPECT_EQ(s.curveSmooth, 1);
    EXPECT_EQ(s.showPointId, 1);
    EXPECT_EQ(s.symbolStyle, -4);
    EXPECT_DOUBLE_EQ(s.symbolWidth, 1.5);
    EXPECT_EQ(s.yInvert, 0);
    EXPECT_DOUBLE_EQ(s.frame.xmax, 30.0);

    // Kept: everything but the smoothing and the absolute values; the map
    // name is made from the arrays again, and all elements are chosen.
    auto again = Open();
    // This is a second dialog on the same database, so what it shows was read back from the saved
    // settings and not from the first dialog's fields.
    EXPECT_EQ(again->m_groupName->text(), "Compare");
    EXPECT_EQ(again->m_lineList->currentIndex(), 1);
    EXPECT_EQ(again->m_pointId->currentIndex(), 1 + decaytest::kStationColumn);
    EXPECT_EQ(again->m_xList->currentText(), "Time");
    EXPECT_EQ(again->m_yList->currentText(), "Decay");
    EXPECT_EQ(again->m_arrXColumn, decaytest::Range(decaytest::kFirstTime, 10));
    EXPECT_EQ(again->m_mapName->text(), "Section comparison map_Time|Decay");
    // The points {0, 4} are not kept either; the line comes back with all of its points.
    EXPECT_EQ(again->m_pointText->text(), "All");
    EXPECT_EQ(again->m_yLogBase->text(), "2");
    EXPECT_EQ(again->m_clrCurve, 0xC80000u);
    EXPECT_EQ(again->m_curveColor->ShownColor(), 0xC80000u);
    EXPECT_EQ(again->m_pointColor->ShownColor(), 0x1E140Au);
    EXPECT_EQ(again->m_curveType->currentIndex(), 2);
    EXPECT_EQ(again->m_curveWidth->text(), "0.3");
    EXPECT_EQ(again->m_showPointId->currentIndex(), 1);
    EXPECT_EQ(again->m_pointType->currentIndex(), 4);
    EXPECT_EQ(again->m_pointSize->text(), "1.5");
    EXPECT_EQ(again->m_curveSmooth->currentIndex(), 0);
    EXPECT_FALSE(again->m_xAbs->isChecked());
    EXPECT_FALSE(again->m_yAbs->isChecked());
}

TEST_F(PointContrastDialogTest, CancelAfterChoosingSavesNothing)
{
    auto d = Open();
    ChooseInputs(*d);
    zr::ZrUiScript::PushColorAnswer(QColor(0, 0, 200));
    d->OnCurveColor();
    d->m_groupName->setText("Never");
    // The colour and the group name were both changed beforehand, one through a handler and one in
    // a field, so neither may write to the store before a build.
    d->reject();
    CXMLSetting* store = db.GetXmlDBSetting();
    ASSERT_NE(store, nullptr);
    const CXMLElement element =
        store->GetElement(store->GetRootElement("SectionDraw"), "SectionDraw:SectionPointContrast");
    // An entry that was never written reads back as an empty string. The fixture's database has
    // had no build in this test, so any text here would come from the cancelled dialog.
    EXPECT_TRUE(store->ReadElement(element, "SectionPointContrast:GroupName").isEmpty());
    EXPECT_TRUE(store->ReadElement(element, "SectionPointContrast:ColorSecLine").isEmpty());
    EXPECT_EQ(page.GetViewCount(), 0);
}

TEST_F(PointContrastDialogTest, TheChartLandsInTheCurrentMapUnderAFreeGroupName)
{
    // Takes both the plain name and the one with "_1", with -1 for no parent, so the next free
    // name is the one with "_2".
    for (const char* name : {"Section Comparison Map", "Section Comparison Map_1"})
        page.FindOrAddView(name, -1, D2DBox(2, 20, 2, 15), zr::model::kViewKindSectionSet,
                           zr::model::kSecTreeImageSectionSet);
    auto d = Open();
    ChooseInputs(*d);
    d->OnCurrentView();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(d->LastOutcome().placed, 1);
    const zr::model::ParentName* group = page.FindView("Section Comparison Map_2", -1);
    ASSERT_NE(group, nullptr);
    // The chart's own view hangs below the group, so it is looked up with the group's id as its
    // parent.
    const zr::model::ParentName* view = page.FindView("Section comparison map_Time|Decay", group->nId);
    ASSERT_NE(view, nullptr);
    std::vector<CBaseGroup*> layers;
    page.GetViewGroups(view->nId, layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->GetName(), view->strName);
    // The view takes its width from the built chart, 16 from the stub, and not from the frame that
    // was offered.
    EXPECT_DOUBLE_EQ(view->rcView.xmax - view->rcView.xmin, kContrastWidth);
    EXPECT_EQ(fresh.GetViewCount(), 0);
}

TEST_F(PointContrastDialogTest, ANewMapIsTheChartPlusItsMargins)
{
    // The margins are left 1, right 2, bottom 1.5 and top 0.5, all different so that swapped sides
    // would show.
    const int mainView = charttest::SetA4Paper(fresh, 1.0, 2.0, 1.5, 0.5);
    auto d = Open();
    ChooseInputs(*d);
    d->OnNewView();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(built[0].frame.xmin, 1.0);
    // A4 paper on its side is 29.7 wide; less the right margin of 2 that gives 27.7.
    EXPECT_DOUBLE_EQ(built[0].frame.xmax, 27.7);
    // The stub chart starts at the lower left margin corner, so it covers 1 to 17 across and 1.5
    // to 11.5 upwards.
    const D2DBox chart(1.0, 1.0 + kContrastWidth, 1.5, 1.5 + kContrastHeight);
    charttest::ExpectNewMapFitsTheChart(fresh, mainView, "Section Comparison Map", built[0].mapName, chart, 1.0, 2.0,
                                        1.5, 0.5);
    // The current map must stay untouched when a new one is made.
    EXPECT_EQ(page.GetViewCount(), 0);
}

TEST_F(PointContrastDialogTest, ADatabaseWithoutACurrentLineOffersNothingToBuildFrom)
{
    ZrDataBase empty;
    CDlgSectionPointContrast d(&empty);
    d.SetTargets({});
    // Without a current line, setting up reports failure and leaves the lists empty.
    EXPECT_FALSE(d.OnInitDialog());
    EXPECT_EQ(d.m_pointId->count(), 0);
    EXPECT_EQ(d.m_xList->count(), 0);
    // The handlers are called all the same: with no line, no array and no target map each has to
    // return without accepting the dialog.
    d.OnSelectPoints();
    d.OnXArrayUnit();
    d.OnCurrentView();
    EXPECT_NE(d.result(), QDialog::Accepted);
}
