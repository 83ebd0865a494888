// "3D Drillhole Traces" driven without exec(): the channel guesses, the
// survey "None", the typed elevation, the lithology and assay checks, the
// build-then-swap of a new drawing, edit mode, and the remembered inputs.
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocus.h"

#include "map/dialogs/MapDialogSettings.h"
#include "platform/ini/ZrIni.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLithology.h"
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"
#include "scene3d/drillholes/dialogs/DrillHoleTableBoxes.h"
#include "tests/scene3d/drillholes/dialogs/DrillHoleDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using zr::scene3d::drillholes::C3DDrillHoleLithology;
using zr::scene3d::drillholes::C3DDrillHoleLocus;
using zr::scene3d::drillholes::DrillHoleChannels;
using zr::scene3d::drillholes::DrillHoleTableBoxes;

// Checks how a channel is picked for a list by its name: GuessChannel returns the index of the
// first name that contains one of the keywords, and -1 when none does. The index counts from 0 in
// the order of the names, so it can be used directly as a channel number.
TEST(DrillChannelGuesses, FirstNameWithAKeywordWinsIgnoringCase)
{
    using zr::scene3d::drillholes::GuessChannel;
    // The drawing and the extraction each have their own keyword set, so the same table can be
    // guessed differently by the two.
    const auto drawing = zr::scene3d::drillholes::DrawingChannelGuesses();
    const auto extraction = zr::scene3d::drillholes::ExtractionChannelGuesses();
    struct Case {
        QStringList names;
        QStringList keywords;
        int expected;
    };
    const QStringList collar{"East", "North", "HoleNumber", "RL", "Depth"};
    const QStringList survey{"HoleNumber", "Azimuth", "Inclination", "Extend"};
    // Each row gives names, keywords and the index wanted. In the collar list "HoleNumber" is
    // third, so the hole ID guess is 2. For "Hole_id" and "HoleNumber" both would do, and the
    // earlier one wins with 0. An empty list gives -1, which the rest of the dialog code reads as
    // no channel.
    for (const Case& c : {
             Case{collar, drawing.holeId, 2},          // "Number"
             Case{collar, drawing.elevation, 3},       // "rl" in RL
             Case{collar, extraction.elevation, -1},   // the extraction knows no "rl"
             Case{collar, drawing.depth, 4},
             Case{{"Hole_id", "HoleNumber"}, drawing.holeId, 0},
             Case{{"ELEV", "z"}, drawing.elevation, 0},
             Case{survey, drawing.dip, 2},             // "Inclination"
             Case{{"Azi", "DIP"}, drawing.dip, 1},
             Case{survey, drawing.azimuth, 1},
             Case{{"Depth", "To_m"}, drawing.surveyTo, 1},
             Case{{}, drawing.holeId, -1},
         })
        EXPECT_EQ(GuessChannel(c.names, c.keywords), c.expected) << c.names.join(',').toStdString();
    // The interval tables the drawing takes (lithology with its code).
    const auto interval = zr::scene3d::drillholes::GuessDrillIntervalColumns({"HoleNumber", "From_m", "To_m", "LithCode"},
                                                                             true);
    // The four columns are found by separate keywords, so each must land on its own index:
    // "HoleNumber" 0, "From_m" 1, "To_m" 2 and "LithCode" 3.
    EXPECT_EQ(interval.holeId, 0);
    EXPECT_EQ(interval.from, 1);
    EXPECT_EQ(interval.to, 2);
    EXPECT_EQ(interval.code, 3);
}

// The elevation box is editable, so its text can mean two things. ElevationOfText returns a
// channel index with value 0 when the text is an entry, or channel -1 with the parsed number. Text
// that is neither gives -1 and 0, so a hole always gets a finite elevation.
TEST(DrillElevationText, TypedElevationIsAChannelANumberOrZero)
{
    const QStringList entries{"HoleNumber", "East", "North", "RL", "Depth"};
    struct Case {
        const char* text;
        int channel;
        double value;
    };
    // "rl" and "Rl" match entry 3 whatever their case, and "125.5" matches no entry and is read as
    // a number. "12x" must not be read as 12: the whole text has to be a number. The long literal
    // is too large for a double, and it must end as 0 and not as infinity.
    for (const Case& c : {Case{"125.5", -1, 125.5}, Case{"rl", 3, 0.0}, Case{"Rl", 3, 0.0}, Case{"-20", -1, -20.0},
                          Case{"abc", -1, 0.0}, Case{"", -1, 0.0}, Case{"12x", -1, 0.0},
                          Case{"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                               "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                               "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                               "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
                               -1, 0.0}}) {
        const auto e = zr::scene3d::drillholes::ElevationOfText(entries, QString::fromLatin1(c.text));
        // Checked apart from the value, because an infinite or undefined elevation would spread
        // into every point of a trace.
        EXPECT_TRUE(std::isfinite(e.value)) << c.text;
        EXPECT_EQ(e.channel, c.channel) << c.text;
        EXPECT_DOUBLE_EQ(e.value, c.value) << c.text;
    }
    // The way back, from a stored number to the text in the box. A whole number is shown without
    // decimals, so 300 gives "300" and not "300.0".
    EXPECT_EQ(zr::scene3d::drillholes::DrillElevationText(125.5), QStringLiteral("125.5"));
    EXPECT_EQ(zr::scene3d::drillholes::DrillElevationText(300), QStringLiteral("300"));
}

// The layer name is the database file name without its extension, plus a suffix for the kind of
// layer. Later tests find their layers by these exact strings, and the replace question depends on
// two drawings of one database getting the same name.
TEST(DrillLayerNames, DatabaseNameWithoutItsExtension)
{
    EXPECT_EQ(zr::scene3d::drillholes::DrillTraceLayerName(QStringLiteral("holes.zdb")),
              QStringLiteral("holes_Drillhole Trace"));
    EXPECT_EQ(zr::scene3d::drillholes::DrillLithologyLayerName(QStringLiteral("lithology.zdb")),
              QStringLiteral("lithology_Drillhole Lithology"));
    EXPECT_EQ(zr::scene3d::drillholes::DrillAssayLayerName(QStringLiteral("assays.zdb")),
              QStringLiteral("assays_Assay"));
    // A name shorter than an extension leaves an empty prefix, so only the suffix with its
    // underscore remains.
    EXPECT_EQ(zr::scene3d::drillholes::DrillTraceLayerName(QStringLiteral("ab")), QStringLiteral("_Drillhole Trace"));
}

// Fixture for the dialog tests. The dialogs of one test share the fixture's scene, open tables and
// settings file, so a second dialog sees the layers and the remembered inputs that the first one
// left behind.
class DrillLocusDialogTest : public drawdlg_test::DrillTablesTest {
protected:
    // Builds a dialog ready for use. Scene, layer, databases and settings file are set before
    // OnInitDialog, because that call fills the lists and restores the inputs from them. A null
    // edit means a new drawing; a layer puts the dialog in edit mode.
    std::unique_ptr<CDlg3DDrillHoleLocus> Dialog(C3DDrillHoleLocus* edit = nullptr)
    {
        auto d = std::make_unique<CDlg3DDrillHoleLocus>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->SetOpenDatabases(Open());
        d->SetSettingsFile(IniPath(), Folder());
        d->OnInitDialog();
        return d;
    }

    // Chooses the survey database by name, as a click does.
    static void ChooseSurvey(CDlg3DDrillHoleLocus& d, const QString& name)
    {
        // An ASSERT needs a void function and, when it fails, leaves only this helper. The calling
        // test then runs on with the old survey choice.
        ASSERT_TRUE(d.m_tables->SelectSurveyDatabase(name));
    }
};

// Follows the survey lists through three states: "None" at the start, a chosen database, and
// "None" again. The guesses must be in place as soon as a database is chosen, with no further
// input.
TEST_F(DrillLocusDialogTest, StartGuessesTheCollarAndSurveyChannels)
{
    Collars();
    Surveys();
    auto d = Dialog();
    DrillHoleTableBoxes& t = *d->m_tables;
    EXPECT_EQ(t.m_collarDatabase->currentText(), QStringLiteral("holes.zdb"));
    EXPECT_EQ(t.m_collarId->currentText(), QStringLiteral("HoleNumber"));
    EXPECT_EQ(t.m_elevation->currentText(), QStringLiteral("RL"));
    EXPECT_EQ(t.m_totalDepth->currentText(), QStringLiteral("Depth"));
    // "None" first: the survey lists are off.
    EXPECT_EQ(t.m_surveyDatabase->currentIndex(), 0);
    EXPECT_EQ(t.m_surveyDatabase->itemText(0), QStringLiteral("None"));
    for (QComboBox* list : {t.m_surveyId, t.m_surveyTo, t.m_azimuth, t.m_dip})
        EXPECT_FALSE(list->isEnabled());

    // The name is given in capitals on purpose: SelectSurveyDatabase finds the database without
    // regard to case.
    ChooseSurvey(*d, QStringLiteral("SURVEYS.ZDB"));
    for (QComboBox* list : {t.m_surveyId, t.m_surveyTo, t.m_azimuth, t.m_dip})
        EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(t.m_surveyId->currentText(), QStringLiteral("HoleNumber"));
    EXPECT_EQ(t.m_surveyTo->currentText(), QStringLiteral("To"));
    EXPECT_EQ(t.m_azimuth->currentText(), QStringLiteral("Azimuth"));
    EXPECT_EQ(t.m_dip->currentText(), QStringLiteral("Inclination"));
    // Back to "None": disabled, left as they were, and read as no survey.
    ChooseSurvey(*d, QStringLiteral("None"));
    EXPECT_FALSE(t.m_dip->isEnabled());
    EXPECT_EQ(t.m_dip->currentText(), QStringLiteral("Inclination"));
    // The dip list still shows a column here, yet Channels gives -1 for the survey. The choice of
    // database decides, not the index left in a disabled list. The elevation is independent of the
    // survey and stays at channel 3, "RL".
    const DrillHoleChannels c = t.Channels();
    EXPECT_EQ(c.SurveyID, -1);
    EXPECT_EQ(c.SurveyDip, -1);
    EXPECT_EQ(c.DrillHoleZ, 3);
}

// With no open table the dialog still starts, but OK stops at the first check with one message and
// adds nothing to the scene.
TEST_F(DrillLocusDialogTest, NoDatabaseFailsTheCollarCheck)
{
    auto d = Dialog();
    EXPECT_EQ(d->m_tables->m_collarDatabase->count(), 0);
    // The single entry is "None", which is there even when no database is open.
    EXPECT_EQ(d->m_tables->m_surveyDatabase->count(), 1);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(scene.GetLayerCount(), 0);
}

// Covers a typed elevation together with no survey. The number goes into DrillHoleZValue with
// DrillHoleZ at -1, and the survey fields are cleared to an empty path and -1 so that the layer
// does not point at a table it never used.
TEST_F(DrillLocusDialogTest, NewDrawingWithoutSurveyMakesVerticalTracesAtTheTypedElevation)
{
    Collars();
    auto d = Dialog();
    d->m_tables->m_elevation->setEditText(QStringLiteral("125.5"));
    ASSERT_TRUE(d->OnOK()) << Messages().join('\n').toStdString();
    // The cast gives null both when no layer has this name and when the layer is of another kind,
    // so the one check after it covers both.
    auto* layer = dynamic_cast<C3DDrillHoleLocus*>(scene.FindLayer(QStringLiteral("holes_Drillhole Trace")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->DrillHoleZ, -1);
    EXPECT_DOUBLE_EQ(layer->DrillHoleZValue, 125.5);
    EXPECT_TRUE(layer->SurveyDB.isEmpty());
    EXPECT_EQ(layer->SurveyID, -1);
    EXPECT_EQ(layer->SurveyExtend, -1);
    EXPECT_EQ(layer->SurveyAzimuth, -1);
    EXPECT_EQ(layer->SurveyDip, -1);
    EXPECT_EQ(layer->DrillHoleDB, dir.File(QStringLiteral("holes.zdb")));
    ASSERT_EQ(layer->Traces.size(), 2u);
    EXPECT_DOUBLE_EQ(layer->Traces[0].Points.front().z, 125.5);
    // The first hole is 100 deep. Drawn straight down from 125.5, it ends at 125.5 - 100 = 25.5.
    EXPECT_DOUBLE_EQ(layer->Traces[0].Points.back().z, 25.5);
    // Every hole was drawn vertically: one message names them.
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().value(0).contains(QStringLiteral("H2")));
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

// Counterpart of the typed number: text that names a channel sets DrillHoleZ and leaves
// DrillHoleZValue at 0, so only one of the two carries the elevation.
TEST_F(DrillLocusDialogTest, AnElevationChannelTypedInAnyCaseIsThatChannel)
{
    Collars();
    Surveys();
    auto d = Dialog();
    ChooseSurvey(*d, QStringLiteral("surveys.zdb"));
    d->m_tables->m_elevation->setEditText(QStringLiteral("rL"));
    ASSERT_TRUE(d->OnOK()) << Messages().join('\n').toStdString();
    auto* layer = dynamic_cast<C3DDrillHoleLocus*>(scene.FindLayer(QStringLiteral("holes_Drillhole Trace")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->DrillHoleZ, 3);
    EXPECT_DOUBLE_EQ(layer->DrillHoleZValue, 0.0);
    EXPECT_EQ(layer->SurveyDB, dir.File(QStringLiteral("surveys.zdb")));
    EXPECT_EQ(layer->SurveyDip, 3);
    ASSERT_EQ(layer->Traces.size(), 2u);
    // With a channel the elevation is read for each hole. The second hole starts at its own 480,
    // whereas a typed number would give every hole the same start.
    EXPECT_DOUBLE_EQ(layer->Traces[1].Points.front().z, 480.0);
    // With the survey chosen no hole falls back to a vertical line, so the message seen in the
    // drawing without a survey must not appear.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

// Ticking lithology or assay without choosing its columns must stop OK before anything is drawn.
// Both boxes follow the same path and differ in the message text, so one loop covers them.
TEST_F(DrillLocusDialogTest, UnsetLithologyAndAssayAreRefusedAndOpenTheirColumnDialogs)
{
    Collars();
    struct Case {
        bool lithology;
        const char* message;
    };
    for (const Case& c : {Case{true, "The lithology parameters are not set!"}, Case{false, "Assay data is not set!"}}) {
        auto d = Dialog();
        (c.lithology ? d->m_lithologyCheck : d->m_assayCheck)->setChecked(true);
        // The messages and the list of dialogs that ran are emptied just before OK, so the counts
        // below belong to this press and not to the previous case.
        zr::ZrUiScript::ClearRecords();
        ranDialogs.clear();
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(c.message)});
        // The column dialog ran, and OK has to be pressed again.
        EXPECT_EQ(ranDialogs.size(), 1) << c.message;
        EXPECT_EQ(scene.GetLayerCount(), 0);
        // The result stays unaccepted, so the dialog remains open and the user can press OK again
        // after filling in the columns.
        EXPECT_NE(d->result(), QDialog::Accepted);
    }
}

// The checks run in the order hole ID, from, to, geology ID, and stop at the first failure, so the
// user gets one message at a time.
TEST_F(DrillLocusDialogTest, LithologyColumnsOutsideTheTableAreNamedInOrder)
{
    Collars();
    ZrDataBase* lith = Table(QStringLiteral("lithology.zdb"),
                             {{QStringLiteral("HoleNumber"), true, {QStringLiteral("H1")}},
                              {QStringLiteral("From_m"), false, {QStringLiteral("0")}},
                              {QStringLiteral("To_m"), false, {QStringLiteral("10")}},
                              {QStringLiteral("LithCode"), true, {QStringLiteral("GR")}}});
    struct Case {
        int id, from, to, code;
        const char* message;
    };
    // The table has four columns, so 0 to 3 are valid. An index of -1 (nothing chosen) and one of
    // 4 (just past the end) are both refused. The third case has two bad columns, to and code at
    // 9, and must report only the to point, which proves the order.
    for (const Case& c : {Case{-1, 1, 2, 3, "The core lithology parameters: hole ID does not exist!"},
                          Case{0, 4, 2, 3, "The core lithology parameters: from point does not exist!"},
                          Case{0, 1, 9, 9, "The core lithology parameters: to point does not exist!"},
                          Case{0, 1, 2, 4, "The core lithology parameters: geology ID does not exist!"}}) {
        auto d = Dialog();
        d->m_lithologyCheck->setChecked(true);
        // The parameters are filled in directly, as if the column dialog had set them, and
        // CheckLithologyParams is called by itself so that no drawing takes place.
        d->DHGeoLithyParam.database = lith;
        d->DHGeoLithyParam.LithyID = c.id;
        d->DHGeoLithyParam.LithyFrom = c.from;
        d->DHGeoLithyParam.LithyTo = c.to;
        d->DHGeoLithyParam.LithyGeoID = c.code;
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(d->CheckLithologyParams());
        EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(c.message)});
    }
}

// Refusing the replacement must change neither the layer nor the dialog: the old layer stays the
// same object with its traces, and the dialog stays open.
TEST_F(DrillLocusDialogTest, AnsweringNoToReplaceLeavesSceneAndDialog)
{
    Collars();
    auto first = Dialog();
    ASSERT_TRUE(first->OnOK());
    C3DDrillHoleLocus* before = dynamic_cast<C3DDrillHoleLocus*>(scene.GetLayer(0));
    ASSERT_NE(before, nullptr);
    const size_t traces = before->Traces.size();

    auto d = Dialog();
    // The elevation 10 differs from what the first drawing stored, so any write into the old layer
    // would show up in DrillHoleZValue.
    d->m_tables->m_elevation->setEditText(QStringLiteral("10"));
    zr::ZrUiScript::ClearRecords();
    // Answers are queued before OK, because the message box takes its reply while OnOK is running.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages().value(0),
              QStringLiteral("holes_Drillhole Trace The layer already exists. Do you want to replace it?"));
    EXPECT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.GetLayer(0), before);
    EXPECT_EQ(before->Traces.size(), traces);
    EXPECT_NE(before->DrillHoleZValue, 10.0);
    EXPECT_NE(d->result(), QDialog::Accepted);
}

// Replacing works by layer name. A trace layer of that name is kept and refilled, so pointers to
// it stay valid and its display settings survive. A layer of another kind cannot hold traces and
// is taken out instead.
TEST_F(DrillLocusDialogTest, ReplacingReusesATraceLayerAndGivesWayToAnotherKind)
{
    Collars();
    ASSERT_TRUE(Dialog()->OnOK());
    C3DDrillHoleLocus* traces = dynamic_cast<C3DDrillHoleLocus*>(scene.GetLayer(0));
    ASSERT_NE(traces, nullptr);
    // Visibility and opacity are set to values other than a visible, opaque layer, so that a fresh
    // layer put in place of the old one would be noticed.
    traces->Visible = 0;
    traces->Opacity = 0.5f;

    // Same name, same kind: the layer stays, with its visibility and
    // opacity, and takes the new traces.
    auto d = Dialog();
    d->m_tables->m_elevation->setEditText(QStringLiteral("10"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.GetLayer(0), traces);
    EXPECT_EQ(traces->Visible, 0);
    EXPECT_FLOAT_EQ(traces->Opacity, 0.5f);
    EXPECT_DOUBLE_EQ(traces->DrillHoleZValue, 10.0);
    ASSERT_FALSE(traces->Traces.empty());
    EXPECT_DOUBLE_EQ(traces->Traces[0].Points.front().z, 10.0);

    // A layer of another kind under that name gives way to the traces.
    scene.RemoveLayer(traces);
    auto other = zr::scene3d::Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kLithology);
    ASSERT_NE(other, nullptr);
    other->SetName(QStringLiteral("holes_Drillhole Trace"));
    scene.AddLayer(std::move(other));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // A count of 1 afterwards means that the lithology layer left the scene; two layers with one
    // name would make FindLayer ambiguous.
    ASSERT_TRUE(Dialog()->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.GetLayer(0)->LayerType, zr::scene3d::layer3d::kDrillTrace);
}

// New layers are built completely before the scene is touched. Two old layers stand under the
// names that the new drawing wants, the build then fails after both replacements were agreed to,
// and both old layers must still be there unchanged. A second OK with good columns then shows that
// the dialog can carry on after the failure.
TEST_F(DrillLocusDialogTest, AFailedBuildLeavesTheSceneAsItWas)
{
    ZrDataBase* collars = Collars();
    ASSERT_TRUE(Dialog()->OnOK());
    C3DDrillHoleLocus* traces = dynamic_cast<C3DDrillHoleLocus*>(scene.GetLayer(0));
    ASSERT_NE(traces, nullptr);
    // The start height is copied now, because the layer object may be reused and its traces
    // overwritten.
    const double z = traces->Traces.at(0).Points.front().z;
    ZrDataBase* lith = Table(QStringLiteral("lithology.zdb"),
                             {{QStringLiteral("HoleNumber"), true, {QStringLiteral("H1")}},
                              {QStringLiteral("From_m"), false, {QStringLiteral("0")}},
                              {QStringLiteral("To_m"), false, {QStringLiteral("10")}},
                              {QStringLiteral("LithCode"), true, {QStringLiteral("GR")}}});
    auto older = zr::scene3d::Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kLithology);
    ASSERT_NE(older, nullptr);
    older->SetName(QStringLiteral("lithology_Drillhole Lithology"));
    // The plain pointer is taken before the move, which leaves the owning pointer empty. It is
    // compared later to tell whether the same object is still in the scene.
    zr::scene3d::C3DLayer* oldLithology = older.get();
    scene.AddLayer(std::move(older));

    auto d = Dialog();
    d->m_tables->m_elevation->setEditText(QStringLiteral("10"));
    d->m_lithologyCheck->setChecked(true);
    d->DHGeoLithyParam.database = lith;
    d->DHGeoLithyParam.LithyDB = lith->GetDbPath();
    d->DHGeoLithyParam.LithyID = 0;
    d->DHGeoLithyParam.LithyFrom = 1;
    d->DHGeoLithyParam.LithyTo = 2;
    d->DHGeoLithyParam.LithyGeoID = 3;
    // One pattern for the code "GR", the only code in the lithology table. It is counted in the
    // finished layer at the end.
    d->DHGeoLithyParam.Patterns.push_back({QStringLiteral("GR"), 1, QStringLiteral("Granite"), 0, 0xFF, 0xFFFFFF});
    // A total-depth column that went from the collar table since it was
    // listed: the traces cannot be made, after both replace questions.
    d->m_tables->m_totalDepth->addItem(QStringLiteral("Gone"));
    // Channels are numbered from 0, so the channel count is the index of the item just appended
    // and one past the last column the table really has.
    d->m_tables->m_totalDepth->setCurrentIndex(collars->GetChannelCount());
    zr::ZrUiScript::ClearRecords();
    // One answer for the trace layer and one for the lithology layer, since each has a namesake in
    // the scene.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(d->OnOK());
    // Two replace questions and one message about the failed build make three.
    EXPECT_EQ(Messages().size(), 3) << Messages().join('\n').toStdString();
    ASSERT_EQ(scene.GetLayerCount(), 2);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("holes_Drillhole Trace")), traces);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("lithology_Drillhole Lithology")), oldLithology);
    // The elevation 10 was typed, so an unchanged start height shows that the failed build wrote
    // nothing into the old layer.
    EXPECT_DOUBLE_EQ(traces->Traces.at(0).Points.front().z, z);

    // With its columns the layers go in together, each in its old place.
    d->m_tables->m_totalDepth->setCurrentIndex(4);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->OnOK()) << Messages().join('\n').toStdString();
    ASSERT_EQ(scene.GetLayerCount(), 2);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("holes_Drillhole Trace")), traces);
    EXPECT_DOUBLE_EQ(traces->Traces.at(0).Points.front().z, 10.0);
    auto* lithology =
        dynamic_cast<C3DDrillHoleLithology*>(scene.FindLayer(QStringLiteral("lithology_Drillhole Lithology")));
    ASSERT_NE(lithology, nullptr);
    // Cast up to the base class so that both sides are the same pointer type. Equal addresses mean
    // that the old lithology layer was refilled and not exchanged.
    EXPECT_EQ(static_cast<zr::scene3d::C3DLayer*>(lithology), oldLithology);
    // The lithology layer carries as many traces as the trace layer, although the table has an
    // interval for hole "H1" alone.
    EXPECT_EQ(lithology->Traces.size(), traces->Traces.size());
    EXPECT_EQ(lithology->Patterns.size(), 1u);
    EXPECT_EQ(lithology->LithyDB, lith->GetDbPath());
}

// First makes a layer through the dialog, then opens a second dialog on it. The edit must show the
// layer's own inputs, write the changes into the same layer, and leave the settings section for
// lithology as it was.
TEST_F(DrillLocusDialogTest, EditModeShowsTheLayerAndLeavesTheIntervalSectionsAlone)
{
    Collars();
    Surveys();
    C3DDrillHoleLocus* layer = nullptr;
    {
        auto d = Dialog();
        ChooseSurvey(*d, QStringLiteral("surveys.zdb"));
        d->m_tables->m_elevation->setEditText(QStringLiteral("125.5"));
        d->DHLocus_Param.DepthLabelSize = 14;
        ASSERT_TRUE(d->OnOK());
        // The scene owns the layer, so the pointer outlives the dialog, which is destroyed at the
        // end of this block.
        layer = d->ResultTraces();
        ASSERT_NE(layer, nullptr);
    }
    {
        // Sections the edit must not touch.
        zr::mapdlg::MapDialogSettings lithy(IniPath(), QStringLiteral("DHGeoLithy"), Folder());
        // A marker value in the section. If edit mode saved its hidden lithology inputs, the 7
        // would be overwritten.
        lithy.SetText(QStringLiteral("VeinCount"), QStringLiteral("7"));
        ASSERT_TRUE(lithy.Write());
    }
    auto d = Dialog(layer);
    DrillHoleTableBoxes& t = *d->m_tables;
    EXPECT_EQ(t.m_collarDatabase->currentText(), QStringLiteral("holes.zdb"));
    // The layer holds a fixed number and no channel, so the box shows the number as text.
    EXPECT_EQ(t.m_elevation->currentText(), QStringLiteral("125.5"));
    EXPECT_EQ(t.m_surveyDatabase->currentText(), QStringLiteral("surveys.zdb"));
    EXPECT_EQ(t.m_dip->currentIndex(), 3);
    EXPECT_DOUBLE_EQ(d->DHLocus_Param.DepthLabelSize, 14.0);
    // The dialog is never shown, so isVisible would be false for every control. isHidden tells
    // whether a control was hidden on purpose.
    for (QWidget* w : std::initializer_list<QWidget*>{d->m_lithologyCheck, d->m_lithologyDrawing, d->m_assayCheck,
                                                      d->m_assayDrawing})
        EXPECT_TRUE(w->isHidden());

    t.m_elevation->setEditText(QStringLiteral("RL"));
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(layer->DrillHoleZ, 3);
    // The edit swaps the typed 125.5 for channel "RL", and the first hole now starts at its own
    // elevation of 500.
    EXPECT_DOUBLE_EQ(layer->Traces.at(0).Points.front().z, 500.0);
    // A new settings object reads the file again, so the check sees what is stored and not what
    // the earlier object held in memory.
    const zr::mapdlg::MapDialogSettings lithy(IniPath(), QStringLiteral("DHGeoLithy"), Folder());
    EXPECT_EQ(lithy.Text(QStringLiteral("VeinCount")), QStringLiteral("7"));
}

// A failed edit must leave the layer with its old channels as well as its old traces. Otherwise
// the layer would name a column that its table does not have.
TEST_F(DrillLocusDialogTest, EditWithAColumnTheTableLacksKeepsTheLayer)
{
    ZrDataBase* collars = Collars();
    ASSERT_TRUE(Dialog()->OnOK());
    auto* layer = dynamic_cast<C3DDrillHoleLocus*>(scene.GetLayer(0));
    ASSERT_NE(layer, nullptr);
    // A copy of the channels, since the layer itself is what the edit could change.
    const auto before = layer->Channels();
    const size_t traces = layer->Traces.size();
    auto d = Dialog(layer);
    // A column that went from the table since the dialog listed it.
    d->m_tables->m_totalDepth->addItem(QStringLiteral("Gone"));
    d->m_tables->m_totalDepth->setCurrentIndex(collars->GetChannelCount());
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->OnOK());
    // The one message reports the failure; editing a layer in place asks no replace question.
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(layer->Channels().DrillHoleDepth, before.DrillHoleDepth);
    EXPECT_EQ(layer->Traces.size(), traces);
}

// A round trip through the settings file: one dialog is filled in and accepted, the stored text is
// checked, and a second new drawing must start with the same inputs. The values differ from plain
// guesses, so a default cannot pass for a restored value.
TEST_F(DrillLocusDialogTest, InputsComeBackInTheNextNewDrawing)
{
    Collars();
    Surveys();
    ZrDataBase* lith = Table(QStringLiteral("lithology.zdb"),
                             {{QStringLiteral("HoleNumber"), true, {QStringLiteral("H1")}},
                              {QStringLiteral("From_m"), false, {QStringLiteral("0")}},
                              {QStringLiteral("To_m"), false, {QStringLiteral("10")}},
                              {QStringLiteral("LithCode"), true, {QStringLiteral("GR")}}});
    {
        auto d = Dialog();
        ChooseSurvey(*d, QStringLiteral("surveys.zdb"));
        d->m_tables->m_elevation->setEditText(QStringLiteral("321"));
        d->DHLocus_Param.DepthLabelSize = 12.5;
        d->DHLocus_Param.clrDepthLabel = 0x00123456;
        d->DHLocus_Param.LabelFont = QStringLiteral("SimHei");
        d->m_lithologyCheck->setChecked(true);
        d->DHGeoLithyParam.database = lith;
        d->DHGeoLithyParam.LithyDB = lith->GetDbPath();
        d->DHGeoLithyParam.LithyID = 0;
        d->DHGeoLithyParam.LithyFrom = 1;
        d->DHGeoLithyParam.LithyTo = 2;
        d->DHGeoLithyParam.LithyGeoID = 3;
        // The fourth value, 2, is the pattern index that comes back as VeinVeinID at the end of
        // the test.
        d->DHGeoLithyParam.Patterns.push_back({QStringLiteral("GR"), 1, QStringLiteral("Granite"), 2, 0xFF, 0xFFFFFF});
        ASSERT_TRUE(d->OnOK()) << Messages().join('\n').toStdString();
    }
    const zr::mapdlg::MapDialogSettings style(IniPath(), QStringLiteral("DHLocus_Param"), Folder());
    // Numbers are stored as text: the size with six decimals, the colour as a decimal integer, so
    // 0x00123456 is written as 1193046.
    EXPECT_EQ(style.Text(QStringLiteral("DepthLabelSize")), QStringLiteral("12.500000"));
    EXPECT_EQ(style.Text(QStringLiteral("clrDepthLabel")), QString::number(0x00123456));
    const zr::mapdlg::MapDialogSettings lithy(IniPath(), QStringLiteral("DHGeoLithy"), Folder());
    // The file keeps the database name without its folder. The next dialog looks the name up among
    // the open databases and gets both the pointer and the full path back from there.
    EXPECT_EQ(lithy.Text(QStringLiteral("LithyDB")), QStringLiteral("lithology.zdb"));

    auto d = Dialog();
    DrillHoleTableBoxes& t = *d->m_tables;
    EXPECT_EQ(t.m_surveyDatabase->currentText(), QStringLiteral("surveys.zdb"));
    EXPECT_TRUE(t.m_dip->isEnabled());
    EXPECT_EQ(t.m_dip->currentText(), QStringLiteral("Inclination"));
    EXPECT_EQ(t.m_elevation->currentText(), QStringLiteral("321"));
    EXPECT_TRUE(d->m_lithologyCheck->isChecked());
    // Each drawing button follows its check box, so restoring a tick must also enable the button
    // beside it.
    EXPECT_TRUE(d->m_lithologyDrawing->isEnabled());
    EXPECT_FALSE(d->m_assayCheck->isChecked());
    EXPECT_FALSE(d->m_assayDrawing->isEnabled());
    EXPECT_DOUBLE_EQ(d->DHLocus_Param.DepthLabelSize, 12.5);
    EXPECT_EQ(d->DHLocus_Param.clrDepthLabel, 0x00123456u);
    EXPECT_EQ(d->DHLocus_Param.LabelFont, QStringLiteral("SimHei"));
    EXPECT_EQ(d->DHGeoLithyParam.database, lith);
    EXPECT_EQ(d->DHGeoLithyParam.LithyDB, lith->GetDbPath());
    EXPECT_EQ(d->DHGeoLithyParam.LithyGeoID, 3);
    ASSERT_EQ(d->DHGeoLithyParam.Patterns.size(), 1u);
    EXPECT_EQ(d->DHGeoLithyParam.Patterns[0].VeinVeinID, 2);
}

// A remembered name that cannot be found gives an empty choice, index -1, and not a silent
// substitute. A guess would have taken "HoleNumber" for the collar ID, and index 0 in the survey
// list would have meant "None".
TEST_F(DrillLocusDialogTest, ANameNoLongerOpenLeavesItsListWithoutAChoice)
{
    Collars();
    {
        zr::mapdlg::MapDialogSettings s(IniPath(), QStringLiteral("DHLocus"), Folder());
        // The settings are written to the file before the dialog is made, because OnInitDialog
        // reads them once at the start.
        s.SetText(QStringLiteral("DrillHoleID"), QStringLiteral("Collar_ID"));
        s.SetText(QStringLiteral("SurveyDB"), QStringLiteral("gone.zdb"));
        ASSERT_TRUE(s.Write());
    }
    auto d = Dialog();
    EXPECT_EQ(d->m_tables->m_collarId->currentIndex(), -1);
    EXPECT_EQ(d->m_tables->m_surveyDatabase->currentIndex(), -1);
    // No collar database name was stored here, so the open table is chosen as usual.
    EXPECT_EQ(d->m_tables->m_collarDatabase->currentText(), QStringLiteral("holes.zdb"));
}

} // namespace
