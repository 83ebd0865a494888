// The decay-curve creation dialog driven without exec(): what it offers,
// what it refuses, what a build hands the chart, what it remembers and
// where the chart goes on the page.
#include "section/electrical/CDlgSectionDecayCurve.h"

#include "ChartDialogTestSupport.h"
#include "DecayDialogTestSupport.h"

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/CDlgPointSelect.h"
#include "section/electrical/SectionDecayJob.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgPointSelect;
using zr::section::CDlgSectionDecayCurve;
using zr::section::SectionDecaySettings;

namespace {

// The size the stub builder gives every chart, from its starting corner.
constexpr double kChartWidth = 18.75;
constexpr double kChartHeight = 12.5;

// Replaces the chart builder with a stub that records the settings it is handed. A test can then
// compare what the dialog collected without drawing curves, while the placing on the page still
// runs for real.
class DecayDialogTest : public charttest::ChartCreationTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside SetUpPage only leaves that function; the wrapper makes SetUp
        // stop too, so the job maker is not installed over a half-made database.
        ASSERT_NO_FATAL_FAILURE(SetUpPage());
        // The maker is held outside the fixture and captures it by pointer, so it must be removed
        // before the fixture is destroyed.
        zr::section::SetSectionDecayJobMaker([this](const SectionDecaySettings& s, ZrDataBase*) {
            built.push_back(s);
            return charttest::StubChartJob(s.frame, kChartWidth, kChartHeight);
        });
    }
    void TearDown() override
    {
        // Cleared first, so that no later dialog can write into this fixture's `built`; the base
        // class then puts the dialog runner back.
        zr::section::SetSectionDecayJobMaker({});
        ChartCreationTest::TearDown();
    }

    // Sets everything up before OnInitDialog, which reads the add-to-view flag and view id to
    // decide on the buttons and the group name. The shared OpenCreation has no place for these two
    // values, hence the separate steps.
    std::unique_ptr<CDlgSectionDecayCurve> Open(int addToView = 0, int viewId = -1)
    {
        auto d = std::make_unique<CDlgSectionDecayCurve>(&db);
        d->m_bAddToView = addToView;
        d->m_nViewId = viewId;
        d->SetTargets(charttest::PageTargets(&page, &fresh));
        d->SetRunner(charttest::Inline());
        d->OnInitDialog();
        return d;
    }

    // Both arrays chosen, all their elements.
    static void ChooseArrays(CDlgSectionDecayCurve& d, const QString& x = "Time", const QString& decay = "Decay")
    {
        // findText gives -1 for a name the list does not have, which would leave the axis without
        // a selection.
        d.m_xList->setCurrentIndex(d.m_xList->findText(x));
        d.OnSelchangeHorizontalAxis();
        d.m_decayList->setCurrentIndex(d.m_decayList->findText(decay));
        d.OnSelchangeDecayColumn();
    }

    std::vector<CBaseGroup*> Layers(ZrSecBasemap& map, int viewId) const
    {
        std::vector<CBaseGroup*> layers;
        map.GetViewGroups(viewId, layers);
        return layers;
    }

    // Gains one entry for each job the dialog asks for; empty means the input was refused before
    // the builder was reached.
    std::vector<SectionDecaySettings> built;
};

} // namespace

TEST_F(DecayDialogTest, OpensWithTheLineItsSoundingsTheArraysAndTheDefaults)
{
    auto d = Open();
    // The database offers three lines; the last of them has no soundings and serves the next test.
    ASSERT_EQ(d->m_lineList->count(), 3);
    EXPECT_EQ(d->m_lineList->currentIndex(), 0);
    const QString line = db.GetLineFullName(0);
    EXPECT_EQ(d->m_lineList->currentText(), line);
    EXPECT_EQ(d->m_groupName->text(), "Decay Curve Map");
    EXPECT_TRUE(d->m_groupName->isEnabled());
    ASSERT_EQ(d->m_pointList->count(), 1 + decaytest::kSoundings);
    EXPECT_EQ(d->m_pointList->itemText(0), "List Selection");
    // "List Selection" takes entry 0, so the soundings are shifted by one: entry 6 is fiducial 5.
    EXPECT_EQ(d->m_pointList->itemText(6), "Fiducial 5");
    EXPECT_EQ(d->m_pointList->currentText(), "Fiducial 0");
    // The number after the bar is the sounding's position counted from one, so sounding 0 gives
    // "|1".
    EXPECT_EQ(d->m_mapName->text(), "Decay Curve_" + line + "|1");
    EXPECT_EQ(d->m_pointId->itemText(0), "ID");
    EXPECT_EQ(d->m_pointId->currentText(), "ID");
    // "ID" sits in front of the channels, so channel c is found at entry 1 + c.
    EXPECT_EQ(d->m_pointId->itemText(1 + decaytest::kStationColumn), "Station");
    const QStringList arrays{"Time", "Decay", "Short"};
    for (QComboBox* list : {d->m_xList, d->m_decayList}) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        EXPECT_EQ(shown, arrays);
        // Neither axis is preselected; a test that wants to build has to choose both arrays first.
        EXPECT_EQ(list->currentIndex(), -1);
    }
    EXPECT_EQ(d->m_xUnit->currentText(), "ms");
    EXPECT_EQ(d->m_decayUnit->currentText(), "nV/m^2");
    EXPECT_EQ(d->m_lineType->currentText(), "Solid");
    EXPECT_EQ(d->m_lineWidth->text(), "0.15");
    EXPECT_EQ(d->m_template->text(), "Default.tbl");
    // Both paths are cleaned because they may differ in a trailing separator while naming the same
    // folder.
    EXPECT_EQ(QDir::cleanPath(d->m_strTemplateFolder), QDir::cleanPath(dir.path() + "/tbl"));
    EXPECT_EQ(d->m_smooth->currentText(), "Smooth");
    EXPECT_EQ(d->m_drawSymbol->currentText(), "Draw");
    EXPECT_EQ(d->m_symbolStyle->currentText(), "Circle");
    EXPECT_EQ(d->m_symbolStyle->count(), 15);
    // Colours are held with red in the lowest byte, then green, then blue, so 255 is pure red.
    EXPECT_EQ(d->m_clrSymbol, 255u);
    EXPECT_EQ(d->m_symbolColor->ShownColor(), 255u);
    EXPECT_EQ(d->m_symbolSize->text(), "2");
    EXPECT_TRUE(d->m_xLog->isChecked());
    EXPECT_TRUE(d->m_yLog->isChecked());
    EXPECT_EQ(d->m_meshMode->currentText(), "Logarithmic Display");
    // In the same byte order this is blue 255, green 255 and red 20.
    EXPECT_EQ(d->m_clrReferGrid, 0xFFFF14u);
    EXPECT_EQ(d->m_meshColor->ShownColor(), 0xFFFF14u);
    EXPECT_EQ(d->m_xMeshLength->text(), "6.25");
    EXPECT_FALSE(d->m_newMapButton->isHidden());
    EXPECT_EQ(d->m_currentMapButton->text(), "Current Map");
    // An array's entry gives all its elements; the log boxes lead their fields.
    ChooseArrays(*d, "Short", "Decay");
    // The array "Short" has eight elements, and the handler must have collected them as
    // consecutive channels.
    EXPECT_EQ(d->m_arrXColumn, decaytest::Range(decaytest::kFirstShort, 8));
    EXPECT_EQ(d->m_arrDecayColumn, decaytest::Range(decaytest::kFirstDecay, 10));
    d->m_xLog->setChecked(false);
    // Unticking the X logarithm disables only the X base and X mesh length; the Y field checked
    // below must stay usable.
    d->OnCheckXLog();
    EXPECT_FALSE(d->m_xLogBase->isEnabled());
    EXPECT_FALSE(d->m_xMeshLength->isEnabled());
    EXPECT_TRUE(d->m_yMeshLength->isEnabled());
    d->m_pointList->setCurrentIndex(0);
    d->OnSelchangePoint();
    // With the soundings left to the picker no single one can name the map, so the "|1" ending
    // goes away.
    EXPECT_EQ(d->m_mapName->text(), "Decay Curve_" + line);
}

TEST_F(DecayDialogTest, ALineWithoutSoundingsOffersOnlyListSelectionAndFailsThePointCheck)
{
    auto d = Open();
    ChooseArrays(*d);
    // Taken while the first line is shown, to prove that changing to a line without soundings
    // leaves the name alone.
    const QString before = d->m_mapName->text();
    d->m_lineList->setCurrentIndex(2);
    d->OnSelchangeLine();
    ASSERT_EQ(d->m_pointList->count(), 1);
    EXPECT_EQ(d->m_pointList->itemText(0), "List Selection");
    // One entry is offered but none is current, so the dialog holds no point choice that a build
    // could use.
    EXPECT_EQ(d->m_pointList->currentIndex(), -1);
    EXPECT_EQ(d->m_mapName->text(), before);
    d->OnCurrentMap();
    // The refusal must come before the job maker is called, show a message and leave the dialog
    // unaccepted.
    EXPECT_TRUE(built.empty());
    EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(DecayDialogTest, ElementCountsThatDoNotPairAreRefusedWithTheDifference)
{
    struct Case {
        const char* x;
        const char* decay;
        bool emptyX;
        bool emptyDecay;
        QString message;
    };
    // "Time" and "Decay" have ten elements and "Short" eight, so the first two rows differ by 10 -
    // 8 = 2, once in each direction. The last two rows empty one axis after a valid choice.
    const Case cases[] = {
        {"Time", "Short", false, false,
         "The number of Decay Columns is 2 less than columns on the horizontal axis, and it cannot be matched!"},
        {"Short", "Time", false, false,
         "The number of horizontal axis columns is 2 less than Decay Columns, and it cannot be matched!"},
        {"Time", "Decay", true, false, "Please select at least one column for drawing on the horizontal axis!"},
        {"Time", "Decay", false, true, "Decay Column, please select at least one column for drawing!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Messages pile up across the rows, and the check at the end of the loop expects exactly
        // one.
        zr::ZrUiScript::ClearRecords();
        auto d = Open();
        ChooseArrays(*d, c.x, c.decay);
        // The column list is emptied directly, because choosing an array fills in all its
        // elements. With 0 against 10 columns the counts do not pair either, so the expected text
        // also shows that emptiness is tested before pairing.
        if (c.emptyX)
            d->m_arrXColumn.clear();
        if (c.emptyDecay)
            d->m_arrDecayColumn.clear();
        d->OnCurrentMap();
        EXPECT_TRUE(built.empty());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{c.message});
    }
}

// Gives nearly every input a value other than its default, so a setting that is dropped or swapped
// on the way to the builder, or on the way back from the store, shows up as a mismatch.
TEST_F(DecayDialogTest, ABuildHandsTheChartEveryInputAndTheNextOpeningShowsThem)
{
    auto d = Open();
    d->m_lineList->setCurrentIndex(1);
    d->OnSelchangeLine();
    d->m_pointList->setCurrentIndex(4); // sounding 3
    d->OnSelchangePoint();
    d->m_groupName->setText("Soundings");
    d->m_pointId->setCurrentIndex(1 + decaytest::kStationColumn);
    ChooseArrays(*d);
    d->m_xUnit->setCurrentIndex(0);
    d->m_decayUnit->setCurrentIndex(2);
    d->m_lineType->setCurrentIndex(2);
    d->m_lineWidth->setText("0.5");
    // Folder and file name are kept in separate members; the build has to join them into the one
    // template path checked below.
    d->m_strTemplateFolder = dir.path() + "/other/";
    d->m_template->setText("Mine.tbl");
    d->m_smooth->setCurrentIndex(1);
    d->m_drawSymbol->setCurrentIndex(1);
    d->m_symbolStyle->setCurrentIndex(4);
    // The answer is queued before the handler runs, since the handler asks for a colour and takes
    // the waiting one.
    zr::ZrUiScript::PushColorAnswer(QColor(0, 0, 200));
    d->OnSymbolColor();
    zr::ZrUiScript::PushColorAnswer(QColor(10, 20, 30));
    d->OnReferGridColor();
    d->m_symbolSize->setText("3");
    // An unticked logarithm gives base 10 whatever its field holds.
    d->m_xLog->setChecked(false);
    d->OnCheckXLog();
    // Text that is no number must not block the build here, because the field is disabled while
    // its box is unticked.
    d->m_xLogBase->setText("not a number");
    d->m_yLogBase->setText("2.5");
    d->m_meshMode->setCurrentIndex(0);
    d->m_xMeshLength->setText("5");
    d->m_yMeshLength->setText("4");
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const SectionDecaySettings& s = built[0];
    const QString line = db.GetLineFullName(1);
    // Sounding 3 counted from one gives the "|4" ending.
    EXPECT_EQ(s.mapName, "Decay Curve_" + line + "|4");
    EXPECT_EQ(s.dbPath, db.GetDbPath());
    EXPECT_EQ(s.line, 1);
    EXPECT_EQ(s.points, (std::vector<int>{3}));
    EXPECT_EQ(s.labelChannel, decaytest::kStationColumn);
    EXPECT_EQ(s.timeChannels, decaytest::Range(decaytest::kFirstTime, 10));
    EXPECT_EQ(s.decayChannels, decaytest::Range(decaytest::kFirstDecay, 10));
    EXPECT_EQ(s.timeLabel, "Time");
    EXPECT_EQ(s.decayLabel, "Decay");
    // A unit chosen from the list is passed on in parentheses, unlike a typed one.
    EXPECT_EQ(s.timeUnit, "(s)");
    EXPECT_EQ(s.decayUnit, QString::fromUtf8("(μV/A)"));
    // List position 2 becomes code -(2 + 1) = -3.
    EXPECT_EQ(s.lineType, -3);
    EXPECT_DOUBLE_EQ(s.lineWidth, 0.5);
    EXPECT_EQ(QDir::cleanPath(s.templatePath), QDir::cleanPath(dir.path() + "/other/Mine.tbl"));
    EXPECT_EQ(s.smoothing, 1);
    EXPECT_EQ(s.symbolDrawing, 1);
    // The dialog's symbol list has no "None", so position 4 becomes -(4 + 1) = -5.
    EXPECT_EQ(s.symbolCode, -5);
    // Blue 200 is 0xC8 and lands in the highest of the three colour bytes.
    EXPECT_EQ(s.symbolColor, 0xC80000u);
    EXPECT_DOUBLE_EQ(s.symbolSize, 3.0);
    EXPECT_EQ(s.xLog, 0);
    EXPECT_DOUBLE_EQ(s.xLogBase, 10.0);
    EXPECT_EQ(s.yLog, 1);
    EXPECT_DOUBLE_EQ(s.yLogBase, 2.5);
    EXPECT_EQ(s.yInverted, 0);
    EXPECT_EQ(s.meshMode, 0);
    // Red 10, green 20 and blue 30 are 0x0A, 0x14 and 0x1E, read from the lowest byte upwards.
    EXPECT_EQ(s.meshColor, 0x1E140Au);
    EXPECT_DOUBLE_EQ(s.meshLineWidth, 0.1);
    EXPECT_DOUBLE_EQ(s.xMeshLength, 5.0);
    EXPECT_DOUBLE_EQ(s.yMeshLength, 4.0);
    // The frame on the current map is the page rectangle, which the fixture made 30 wide.
    EXPECT_EQ(s.frame.xmax, 30.0);
    // On the page: group "Soundings", its view named as the chart, the
    // chart's rectangle.
    const zr::model::ParentName* group = page.FindView("Soundings", -1);
    ASSERT_NE(group, nullptr);
    const zr::model::ParentName* view = page.FindView(s.mapName, group->nId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Layers(page, view->nId).size(), 1u);
    // The view takes the stub's 18.75 width instead of the 30 of the frame, so it follows the
    // layer's own rectangle.
    EXPECT_DOUBLE_EQ(view->rcView.xmax - view->rcView.xmin, kChartWidth);

    // Remembered: the next opening shows the same choices.
    auto again = Open();
    EXPECT_EQ(again->m_groupName->text(), "Soundings");
    EXPECT_EQ(again->m_lineList->currentIndex(), 1);
    EXPECT_EQ(again->m_pointId->currentIndex(), 1 + decaytest::kStationColumn);
    EXPECT_EQ(again->m_xList->currentText(), "Time");
    // No selection handler is called on this second dialog: opening must itself expand the
    // remembered array into its element columns.
    EXPECT_EQ(again->m_arrXColumn, decaytest::Range(decaytest::kFirstTime, 10));
    EXPECT_EQ(again->m_xUnit->currentIndex(), 0);
    EXPECT_EQ(again->m_decayUnit->currentIndex(), 2);
    EXPECT_EQ(again->m_lineType->currentIndex(), 2);
    EXPECT_EQ(again->m_lineWidth->text(), "0.5");
    EXPECT_EQ(again->m_template->text(), "Mine.tbl");
    EXPECT_EQ(again->m_symbolStyle->currentIndex(), 4);
    EXPECT_EQ(again->m_clrSymbol, 0xC80000u);
    EXPECT_EQ(again->m_symbolColor->ShownColor(), 0xC80000u);
    EXPECT_EQ(again->m_clrReferGrid, 0x1E140Au);
    EXPECT_FALSE(again->m_xLog->isChecked());
    EXPECT_FALSE(again->m_xLogBase->isEnabled());
    EXPECT_EQ(again->m_yLogBase->text(), "2.5");
    EXPECT_EQ(again->m_meshMode->currentIndex(), 0);
    EXPECT_EQ(again->m_yMeshLength->text(), "4");
    // The chosen line has soundings: the map name is derived again.
    EXPECT_EQ(again->m_mapName->text(), "Decay Curve_" + line + "|1");
}

TEST_F(DecayDialogTest, ATypedUnitReachesTheChartAsTyped)
{
    auto d = Open();
    ChooseArrays(*d);
    // Covers two ways of typing: the X unit has no current entry at all, while the decay unit
    // keeps its old entry current under the new text. In both cases the text must win over the
    // list position.
    d->m_xUnit->setCurrentIndex(-1);
    d->m_xUnit->setEditText("ns");
    d->m_decayUnit->setEditText("pV/m^2");
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    // No parentheses are added to typed text.
    EXPECT_EQ(built[0].timeUnit, "ns");
    EXPECT_EQ(built[0].decayUnit, "pV/m^2");
}

TEST_F(DecayDialogTest, ListSelectionChoosesTheSoundingsThroughThePicker)
{
    auto d = Open();
    ChooseArrays(*d);
    d->m_pointId->setCurrentIndex(1 + decaytest::kStationColumn);
    d->m_pointList->setCurrentIndex(0);
    d->OnSelchangePoint();
    // Cancelled with no earlier choice: refused.
    int runs = 0;
    // The runner stands in for showing the dialog modally, so nothing waits for a user. It refers
    // to the local `runs`, and is replaced below before the test ends.
    zr::ZrModalDialog::SetRunner([&runs](QDialog& dialog) {
        ++runs;
        EXPECT_NE(dynamic_cast<CDlgPointSelect*>(&dialog), nullptr);
        return int(QDialog::Rejected);
    });
    d->OnCurrentMap();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(built.empty());
    // value(0) yields an empty string when nothing was shown, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), "Please select at least one point for drawing!");
    // Chosen: the picker is labelled by the dialog's naming channel and line.
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto* picker = dynamic_cast<CDlgPointSelect*>(&dialog);
        EXPECT_EQ(picker->m_nLineIndex, 0);
        EXPECT_EQ(picker->m_cmbFiducialChannel->currentText(), "Station");
        // Entry 4 is selected before entry 1, yet the build must receive {1, 4}: the soundings
        // follow the list order, not the order of clicking.
        picker->m_lstNotCalculate->item(4)->setSelected(true);
        picker->m_lstNotCalculate->item(1)->setSelected(true);
        picker->OnMoveRight();
        picker->accept();
        // Returned after accept() so that the caller sees the same result a real run would give.
        return picker->result();
    });
    // The same dialog is tried again: the refusal must have left it usable with its earlier
    // choices intact.
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].points, (std::vector<int>{1, 4}));
    EXPECT_EQ(built[0].labelChannel, decaytest::kStationColumn);
    // Chosen through the picker, the chart is named after the line alone, without a sounding
    // number.
    EXPECT_EQ(built[0].mapName, "Decay Curve_" + db.GetLineFullName(0));
}

TEST_F(DecayDialogTest, NewMapFitsThePageToTheChartPlusTheMargins)
{
    // Four different margins, so that a mix-up between any two sides changes an expected number.
    const int mainView = charttest::SetA4Paper(fresh, 1.0, 2.0, 1.5, 0.5);
    auto d = Open();
    ChooseArrays(*d);
    d->OnNewMap();
    ASSERT_EQ(built.size(), 1u);
    // The chart starts from the page's main view.
    EXPECT_DOUBLE_EQ(built[0].frame.xmin, 1.0);
    // The right edge is the paper width less the right margin: 29.7 - 2 = 27.7.
    EXPECT_DOUBLE_EQ(built[0].frame.xmax, 27.7);
    EXPECT_DOUBLE_EQ(built[0].frame.ymin, 1.5);
    const D2DBox chart(1.0, 1.0 + kChartWidth, 1.5, 1.5 + kChartHeight);
    // The paper must shrink to 1 + 2 + 18.75 = 21.75 wide and 1.5 + 0.5 + 12.5 = 14.5 high.
    charttest::ExpectNewMapFitsTheChart(fresh, mainView, "Decay Curve Map", built[0].mapName, chart, 1.0, 2.0, 1.5,
                                        0.5);
    // The current map was not touched.
    EXPECT_EQ(page.GetViewCount(), 0);
}

TEST_F(DecayDialogTest, AddingToAViewBuildsUnderItAndKeepsItsName)
{
    const int target = page.FindOrAddView("Existing", -1, D2DBox(2, 20, 2, 15), zr::model::kViewKindSectionSet,
                                          zr::model::kSecTreeImageSectionSet);
    // With the add flag set, the dialog works on the given view: one "OK" button replaces the two
    // map choices, and the group name is shown but locked.
    auto d = Open(1, target);
    EXPECT_TRUE(d->m_newMapButton->isHidden());
    EXPECT_EQ(d->m_currentMapButton->text(), "OK");
    EXPECT_EQ(d->m_groupName->text(), "Existing");
    EXPECT_FALSE(d->m_groupName->isEnabled());
    ChooseArrays(*d);
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    std::vector<int> children;
    page.GetChildViews(target, children);
    // The chart gets a view of its own below the target, named like the map, instead of being put
    // straight into the target.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(page.GetViewById(children[0])->strName, built[0].mapName);
    // No group with the default title may appear beside the existing view.
    EXPECT_EQ(page.FindView("Decay Curve Map", -1), nullptr);
    // A view that is not there: the dialog opens without its lists.
    auto missing = Open(1, 999);
    EXPECT_EQ(missing->m_lineList->count(), 0);
}

// The remembered line is only a position, and the database may have fewer lines by the next
// opening.
TEST_F(DecayDialogTest, ARememberedLineBeyondTheLastLeavesNoLineAndNoSoundings)
{
    {
        auto d = Open();
        ChooseArrays(*d);
        d->OnCurrentMap();
        ASSERT_EQ(built.size(), 1u);
    }
    CXMLSetting* store = db.GetXmlDBSetting();
    ASSERT_NE(store, nullptr);
    const CXMLElement element = store->GetElement(store->GetRootElement("Electricity"), "Electricity:DecayCurve");
    // The stored value matches the place of "Time" as entry 0 of the axis list.
    EXPECT_EQ(store->ReadElement(element, "DecayCurve:XChannel"), "0");
    // Only positions 0 to 2 exist, so 7 cannot be selected.
    store->WriteElement(element, "DecayCurve:Line", "7");
    auto d = Open();
    EXPECT_EQ(d->m_lineList->currentIndex(), -1);
    // Not even "List Selection" is offered, in contrast to an existing line without soundings,
    // which still gets that entry.
    EXPECT_EQ(d->m_pointList->count(), 0);
}

TEST_F(DecayDialogTest, AMissingTemplateOrCancelChangesNothing)
{
    auto d = Open();
    ChooseArrays(*d);
    // Only the name changes, so the folder is still the default one and the joined path names a
    // file that does not exist.
    d->m_template->setText("Gone.tbl");
    d->OnCurrentMap();
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().value(0).startsWith("Color template not found!\n"));
    // The message ends with the path that was tried, letting the user see which file is absent.
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().value(0).endsWith("Gone.tbl"));
    d->reject();
    EXPECT_EQ(page.GetViewCount(), 0);
    CXMLSetting* store = db.GetXmlDBSetting();
    const CXMLElement element = store->GetElement(store->GetRootElement("Electricity"), "Electricity:DecayCurve");
    // Neither the refused build nor the cancel may write settings; an empty element shows that the
    // store was left alone.
    EXPECT_TRUE(store->ReadElement(element, "DecayCurve:Line").isEmpty());
}

TEST_F(DecayDialogTest, AGroupNameTheMapAlreadyHasGetsTheNextFreeSuffix)
{
    // Takes both the default title and its first suffix, so the search has to go past "_1" and
    // settle on "_2".
    for (const char* name : {"Decay Curve Map", "Decay Curve Map_1"})
        page.FindOrAddView(name, -1, D2DBox(2, 20, 2, 15), zr::model::kViewKindSectionSet,
                           zr::model::kSecTreeImageSectionSet);
    auto d = Open();
    ChooseArrays(*d);
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    const zr::model::ParentName* group = page.FindView("Decay Curve Map_2", -1);
    ASSERT_NE(group, nullptr);
    // The chart's view must hang under the newly named group, not under one of the two that were
    // already there.
    EXPECT_NE(page.FindView(built[0].mapName, group->nId), nullptr);
}
