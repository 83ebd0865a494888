// The graded symbol dialog: captions by the kinds asked for, the lists and
// defaults, the mask lists kept in step, "Grading Options" and the
// classification-level check, the "cal" estimates, "Draw" (inputs and X/Y
// columns tested before anything is built, a cancelled build keeping the
// dialog open and the old layer, one layer and one undo record for two
// draws, remembered inputs, legend symbols restyled, points the map cannot
// take told once) and the three commands.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/symbols/CDlgColorGradingSymbols.h"
#include "map/dialogs/symbols/CDlgGradingOptions.h"
#include "map/dialogs/symbols/GradedSymbolCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CColorAndProportional.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zr::mapdlg::GradeLevel;

namespace {

// A layer of both kinds is named after the database and the colour column. The drawing tests scale
// by Size and still find the layer under Value.
const QString kGradedBothLayer = QStringLiteral("Color Grading Scaled Symbol_Survey_Value");
const QString kGradedClassMessage =
    QStringLiteral("The classification level has changed! The classification options need to be reset!");

// Shared ground for the dialog tests: a small survey database, an empty page and a temporary
// directory, new for each test. Dialogs are driven through their accessors, and modal windows and
// messages go through the scripted seams, so a test never waits for a user.
class GradedSymbolDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is process-wide state. It is saved before being pinned, because the
        // expected captions and messages are compared word for word, and TearDown puts it back.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        surveytest::SetUpPage(page);
        // Size is added after the columns the survey already has, which makes it index 4 in the
        // column lists. AddLine does not fill it, so its values are set separately below.
        size = survey.db.AddChannel(QStringLiteral("Size"), ZR_STYLE_NUMERIC);
        // Value runs evenly from 0 to 30, so four default grades get the maxima 0, 10, 20 and 30
        // and each point meets one of them exactly.
        const int e = survey.AddLine(QStringLiteral("10"), {1, 2, 3, 4}, {5, 5, 5, 5}, {0, 10, 20, 30});
        const double sizes[] = {12, 14, 16, 18};
        survey.db.GetLine(e)->GetChannel(size)->SetChannelData(sizes, 4);
        survey.db.SetIndex(0);
    }
    void TearDown() override
    {
        // Some tests leave a runner installed that captures their local variables by reference. It
        // has to go before another test can open a dialog.
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        zr::SetLanguage(m_language);
        zr::model::CBaseGroup::WaitForClearing();
    }
    // Builds a dialog the way a command would, but without showing it. Flags, database, page and
    // settings file are set before Initialize, which fills the lists and restores remembered
    // inputs from them.
    std::unique_ptr<CDlgColorGradingSymbols> Dialog(bool colour = true, bool scale = true)
    {
        auto dlg = std::make_unique<CDlgColorGradingSymbols>();
        dlg->SetGradingFlags(colour, scale);
        dlg->SetDatabase(&survey.db);
        dlg->SetPage(&page);
        // The settings file lies in the test's own directory: a second dialog in the same test
        // finds what the first one remembered, while other tests start from the defaults.
        dlg->SetSettingsFile(dir.filePath(QStringLiteral("map.ini")), dir.path());
        dlg->Initialize();
        return dlg;
    }
    // "Grading Options" answered with OK on its defaults.
    static void AcceptGradingOptions(CDlgColorGradingSymbols& dlg)
    {
        // The runner stands in for the modal loop and accepts at once. It must be installed before
        // OnGradingOptions opens the dialog, and is removed so that later dialogs are not accepted
        // unnoticed.
        zr::ZrOpenDialog::SetRunner([](QDialog& d) { d.accept(); });
        dlg.OnGradingOptions();
        zr::ZrOpenDialog::SetRunner({});
    }
    // Inputs that draw: grades from the options, start 10, factor 2.
    static void FillDrawable(CDlgColorGradingSymbols& dlg)
    {
        AcceptGradingOptions(dlg);
        // Index 4 is Size. With start 10 and factor 2 its values 12, 14, 16, 18 give the symbol
        // sizes 1, 2, 3, 4, for instance (16 - 10) / 2 = 3.
        dlg.ScaleColumnList()->setCurrentIndex(4);
        dlg.StartEdit()->setText(QStringLiteral("10"));
        dlg.FactorEdit()->setText(QStringLiteral("2"));
    }

    // Declared before the survey, whose initializer takes the directory's path. Members are
    // destroyed in reverse order, so the directory also outlasts the database kept in it.
    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
    int size = -1;
    zr::model::ZrBasemap page;
    int m_language = 1;
};

} // namespace

// The two flags select caption, help page, check boxes and enabled fields together. With neither
// flag set the dialog falls back to the caption and help page of the combined kind, but both boxes
// stay unchecked.
TEST_F(GradedSymbolDialog, TheKindsAskedForChooseCaptionAndChecks)
{
    const struct {
        bool colour, scale;
        const char* caption;
        const char* help;
    } cases[] = {
        {true, false, "Color Grading Symbols", "ColorGradingSymbols.htm"},
        {false, true, "Scale Grading Symbols", "ScaleGradingSymbols.htm"},
        {true, true, "Color Grading Scale Symbols", "ColorScaleGradingSymbols.htm"},
        {false, false, "Color Grading Scale Symbols", "ColorScaleGradingSymbols.htm"},
    };
    for (const auto& c : cases) {
        auto dlg = Dialog(c.colour, c.scale);
        EXPECT_EQ(dlg->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(dlg->HelpPath().endsWith(QString::fromLatin1(c.help))) << c.caption;
        EXPECT_EQ(dlg->ColorGrading(), c.colour);
        EXPECT_EQ(dlg->ScaleGrading(), c.scale);
        // Unchecked kinds switch their fields off.
        EXPECT_EQ(dlg->ColorColumnList()->isEnabled(), c.colour);
        EXPECT_EQ(dlg->StartEdit()->isEnabled(), c.scale);
    }
    // Neither kind: "Draw" refuses.
    auto none = Dialog(false, false);
    EXPECT_FALSE(none->OnOK());
    EXPECT_EQ(page.GetGroupCount(), 0);
}

TEST_F(GradedSymbolDialog, OpensWithTheColumnsAndDefaultsAndKeepsTheMasksInStep)
{
    auto dlg = Dialog();
    const QStringList columns = {"X", "Y", "Value", "Note", "Size"};
    for (QComboBox* list : {dlg->ColorColumnList(), dlg->ScaleColumnList()}) {
        ASSERT_EQ(list->count(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(list->itemText(i), columns[i]);
        // The preselected column is Value, not the first entry, since X and Y lead the list.
        EXPECT_EQ(list->currentText(), QStringLiteral("Value"));
    }
    for (QComboBox* list : {dlg->ColorMaskList(), dlg->ScaleMaskList()}) {
        // Five columns plus the leading "None", so a mask list index is one higher than the column
        // index it stands for.
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(list->itemText(0), QStringLiteral("None"));
        EXPECT_EQ(list->currentIndex(), 0);
    }
    EXPECT_EQ(dlg->LevelList()->count(), 12);
    EXPECT_EQ(dlg->LevelList()->currentText(), QStringLiteral("4"));
    EXPECT_EQ(dlg->EdgeWeightList()->count(), 6);
    EXPECT_EQ(dlg->SymbolTypeList()->count(), zr::PointSymbolNames().size());
    EXPECT_EQ(dlg->SymbolTypeList()->currentIndex(), 0);
    EXPECT_EQ(dlg->AngleEdit()->text(), QStringLiteral("0"));
    EXPECT_TRUE(dlg->StartEdit()->text().isEmpty());
    EXPECT_TRUE(dlg->FactorEdit()->text().isEmpty());
    EXPECT_EQ(dlg->EdgeColor(), 0u);
    EXPECT_EQ(dlg->SymbolColor(), 255u);

    // Either mask list moves the other, also while its kind is switched off.
    dlg->ColorMaskList()->setCurrentIndex(4);
    EXPECT_EQ(dlg->ScaleMaskList()->currentIndex(), 4);
    dlg->ScaleGradingBox()->setChecked(false);
    dlg->ScaleMaskList()->setCurrentIndex(2);
    EXPECT_EQ(dlg->ColorMaskList()->currentIndex(), 2);
    // The lists now show index 2, which is column 1 after taking off "None". The scale mask list
    // shows the same entry, yet its input is -1 because that kind is unchecked.
    const zr::symbols::GradedSymbolInputs inputs = dlg->Inputs();
    EXPECT_EQ(inputs.columns.colorMask, 1); // "None" is not a column
    EXPECT_EQ(inputs.columns.scaleMask, -1); // scale grading is off

    // A database of X and Y only: nothing to choose, "Draw" refused.
    ZrDataBase bare;
    mapdlgtest::MakeXYOnlyDatabase(bare, dir.filePath(QStringLiteral("Bare.zdb")));
    CDlgColorGradingSymbols onBare;
    onBare.SetDatabase(&bare);
    onBare.SetPage(&page);
    onBare.Initialize();
    // X and Y are not offered as a default choice, so with nothing else in the database the
    // selection stays at -1 and drawing has no column to work with.
    EXPECT_EQ(onBare.ColorColumnList()->currentIndex(), -1);
    EXPECT_EQ(onBare.ScaleColumnList()->currentIndex(), -1);
    EXPECT_FALSE(onBare.OnOK());
    EXPECT_EQ(page.GetGroupCount(), 0);

    // Without X and Y columns the dialog says so and opens empty.
    bare.SetXIndex(-1);
    zr::ZrUiScript::ClearRecords();
    CDlgColorGradingSymbols noXY;
    noXY.SetDatabase(&bare);
    noXY.Initialize();
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(
        QStringLiteral("The X and Y columns of the database are not specified!")));
    EXPECT_EQ(noXY.ColorColumnList()->count(), 0);
}

TEST_F(GradedSymbolDialog, GradingOptionsTakeTheColumnRangeAndTheGradeCountMustMatch)
{
    auto dlg = Dialog();
    // Start value and factor are valid here, so the refusal that follows can only come from the
    // missing grades.
    dlg->StartEdit()->setText(QStringLiteral("10"));
    dlg->FactorEdit()->setText(QStringLiteral("2"));
    // Four levels but no grades yet.
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(kGradedClassMessage));
    EXPECT_EQ(page.GetGroupCount(), 0);

    // Cancelled options change nothing; the options see the column's range
    // and, with scale grading on, fixed sizes.
    zr::ZrOpenDialog::SetRunner([](QDialog& d) {
        auto* options = dynamic_cast<CDlgGradingOptions*>(&d);
        // A fatal assertion inside the lambda leaves only the lambda, not the test. It keeps the
        // accessor calls below from using a null pointer.
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->GradeCount(), 4);
        // The range 0 to 30 is split into three equal steps for four grades: 30 / 3 = 10, so grade
        // 1 ends at 10 and the last grade at 30.
        EXPECT_EQ(options->MaximumEdit(3)->text(), QStringLiteral("30"));
        EXPECT_EQ(options->MaximumEdit(1)->text(), QStringLiteral("10"));
        // With scale grading on, the symbol size comes from the scale column, so the size of a
        // grade cannot be edited.
        EXPECT_FALSE(options->SizeEdit(0)->isEnabled());
        d.reject();
    });
    dlg->OnGradingOptions();
    EXPECT_TRUE(dlg->Grades().empty());

    AcceptGradingOptions(*dlg);
    ASSERT_EQ(dlg->Grades().size(), 4u);
    EXPECT_EQ(dlg->Grades()[2].maximum, 20.0);
    ASSERT_TRUE(dlg->OnOK());

    // Another number of levels asks for the options again.
    dlg->LevelList()->setCurrentIndex(5);
    // The four accepted grades are still held, but their number no longer equals the chosen level
    // count. The dialog refuses to draw rather than use grades made for another count.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(kGradedClassMessage));
    // Scale grading alone needs no grades.
    dlg->ColorGradingBox()->setChecked(false);
    EXPECT_TRUE(dlg->OnOK());

    // No valid value in the colour column: no options dialog.
    dlg->ColorGradingBox()->setChecked(true);
    dlg->ColorColumnList()->setCurrentIndex(survey.note);
    // Records whether the options were opened at all. The message alone would not show that the
    // dialog had been held back.
    bool opened = false;
    zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
        opened = true;
        d.reject();
    });
    zr::ZrUiScript::ClearRecords();
    dlg->OnGradingOptions();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(QStringLiteral("There is no valid data!")));
}

// Each estimate writes its field on success and clears it on failure. The good column comes first
// so that the fields hold text which the failing calls must remove.
TEST_F(GradedSymbolDialog, TheCalButtonsEstimateOrEmptyTheirFields)
{
    auto dlg = Dialog();
    dlg->ScaleColumnList()->setCurrentIndex(survey.value);
    ASSERT_TRUE(dlg->EstimateStartValue());
    // The start value estimated from 0, 10, 20, 30 is 0, written with six decimals.
    EXPECT_EQ(dlg->StartEdit()->text(), QStringLiteral("0.000000"));
    ASSERT_TRUE(dlg->EstimateScaleFactor());
    // One line, mean 15, deviations 15, 5, 5, 15: sqrt(125) / 3.
    EXPECT_EQ(dlg->FactorEdit()->text(), QStringLiteral("3.726780"));

    dlg->ScaleColumnList()->setCurrentIndex(survey.note);
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->EstimateStartValue());
    EXPECT_FALSE(dlg->EstimateScaleFactor());
    EXPECT_TRUE(dlg->StartEdit()->text().isEmpty());
    EXPECT_TRUE(dlg->FactorEdit()->text().isEmpty());
    // The two estimates word their messages differently, and the exact list also proves that each
    // of them reports once.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              (QStringList{"There is no valid data!", "There is no valid data in the data!"}));
}

TEST_F(GradedSymbolDialog, DrawTestsTheCoordinateColumnsBeforeBuildingAndStaysOpen)
{
    auto dlg = Dialog();
    FillDrawable(*dlg);
    const int records = page.GetHistory()->GetCount();
    // The Y column is taken away only after the dialog has opened and been filled. This shows that
    // the assignment is tested again at drawing time and not just in Initialize.
    survey.db.SetYIndex(-1);
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("The X and Y columns of the database are not specified!")});
    EXPECT_EQ(page.GetGroupCount(), 0);
    EXPECT_EQ(page.GetHistory()->GetCount(), records);
    // Refused inputs of the scale kind.
    survey.db.SetYIndex(survey.y);
    for (const char* factor : {"0", "-1", "", "x"}) {
        dlg->FactorEdit()->setText(QString::fromLatin1(factor));
        EXPECT_FALSE(dlg->OnOK()) << factor;
    }
    EXPECT_EQ(page.GetGroupCount(), 0);
}

// Follows one layer through a first draw, a redraw from a second dialog and a cancelled redraw.
// The pointer from the first draw is used throughout, which relies on a redraw refilling the layer
// object instead of replacing it.
TEST_F(GradedSymbolDialog, DrawingTwiceKeepsOneLayerAndACancelKeepsTheOldOne)
{
    auto dlg = Dialog();
    FillDrawable(*dlg);
    const int records = page.GetHistory()->GetCount();
    ASSERT_TRUE(dlg->OnOK());
    auto* layer = dynamic_cast<zr::items::CColorAndProportional*>(page.FindGroup(kGradedBothLayer));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(dlg->PlacedLayer(), layer);
    // Values 0..30 over grades 0, 10, 20, 30: each in its own grade; sizes
    // (12..18 - 10) / 2.
    ASSERT_EQ(layer->GetPointCount(), 4);
    // Each value equals the maximum of its grade, so the colours also show that a maximum belongs
    // to the grade it closes: 10 takes the colour of grade 1, not grade 2.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layer->GetPoint(i)->fillColor, static_cast<std::int32_t>(CDlgGradingOptions::DefaultGradeColor(i)));
        EXPECT_FLOAT_EQ(layer->GetPoint(i)->size, 1.0f + float(i));
    }
    EXPECT_EQ(layer->Param.LevelVal.size(), 4u);
    EXPECT_EQ(layer->Param.PpBase, 10.0);

    // A fresh dialog remembers everything, the grades too, and draws again
    // into the same layer without another undo record.
    auto again = Dialog();
    // The remembered grades are what lets this dialog draw without opening the options again.
    EXPECT_EQ(again->Grades().size(), 4u);
    EXPECT_EQ(again->ScaleColumnList()->currentIndex(), 4);
    EXPECT_EQ(again->StartEdit()->text(), QStringLiteral("10"));
    again->FactorEdit()->setText(QStringLiteral("1"));
    ASSERT_TRUE(again->OnOK());
    EXPECT_EQ(page.GetGroupCount(), 1);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);
    // With start 10 and factor 1 the last point is (18 - 10) / 1 = 8, where the first draw gave 4.
    EXPECT_FLOAT_EQ(layer->GetPoint(3)->size, 8.0f);

    // A cancelled build: the dialog stays open and the layer as it was.
    again->FactorEdit()->setText(QStringLiteral("4"));
    {
        // The sink lives in its own block, so the cancelling is confined to this one draw.
        surveytest::CancellingSink cancel(1);
        EXPECT_FALSE(again->OnOK());
    }
    EXPECT_FLOAT_EQ(layer->GetPoint(3)->size, 8.0f);
    // The parameters must stay with the points they produced. A kept point set with the new factor
    // would describe a layer that was never drawn.
    EXPECT_EQ(layer->Param.PpCoefficient, 1.0);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);
}

// Drawing also restyles bars already on the page, found by the names of the chosen columns. The
// colour bar follows the grades one by one, and the scale bar takes the single symbol colour and
// type.
TEST_F(GradedSymbolDialog, LegendSymbolsOfTheColumnsFollowTheNewStyle)
{
    auto bar = std::make_unique<zr::model::CBaseGroup>();
    // Six symbols against four grades, so that the two left over show where the restyling stops.
    for (int i = 0; i < 6; ++i)
        bar->AddPoint(std::make_unique<zr::model::D2PointFeature>());
    page.AddGroupToView(QStringLiteral("Color Bar_Value"), std::move(bar), true);
    auto scaleBar = std::make_unique<zr::model::CBaseGroup>();
    scaleBar->AddPoint(std::make_unique<zr::model::D2PointFeature>());
    // This name joins the column directly, without the underscore of the colour bar. The spelling
    // matters because groups are looked up by their exact name.
    page.AddGroupToView(QStringLiteral("Scale BarSize"), std::move(scaleBar), true);

    auto dlg = Dialog();
    FillDrawable(*dlg);
    dlg->SetEdgeColor(0x00AA00);
    dlg->SetSymbolColor(0x0000AA);
    dlg->SymbolTypeList()->setCurrentIndex(4);
    ASSERT_TRUE(dlg->OnOK());
    zr::model::CBaseGroup* colours = page.FindGroup(QStringLiteral("Color Bar_Value"));
    for (int i = 0; i < 6; ++i) {
        const zr::model::D2PointFeature* p = colours->GetPoint(i);
        // Only as many symbols as grades take a grade's style.
        EXPECT_EQ(p->lineColor, i < 4 ? 0x00AA00 : 0) << i;
        if (i < 4)
            EXPECT_EQ(p->fillColor, static_cast<std::int32_t>(CDlgGradingOptions::DefaultGradeColor(i)));
    }
    const zr::model::D2PointFeature* s = page.FindGroup(QStringLiteral("Scale BarSize"))->GetPoint(0);
    EXPECT_EQ(s->fillColor, 0x0000AA);
    // Symbol codes are the list index plus one, negated: index 4 becomes -5.
    EXPECT_EQ(s->symbolCode, -5);
}

namespace {

// Runs the commands through a real map frame and document instead of a dialog built by hand. The
// commands are installed on the frame before the survey windows are opened.
class GradedSymbolCommands : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::InstallGradedSymbolCommands(*frame);
        survey.AddLine(QStringLiteral("100"), {10, 20, 30}, {10, 12, 14}, {1, 2, 3});
        // A fatal failure inside a helper returns only from the helper. The wrapper ends SetUp as
        // well, so that it does not carry on with windows that failed to open.
        ASSERT_NO_FATAL_FAILURE(OpenSurveyWindows());
    }
};

} // namespace

TEST_F(GradedSymbolCommands, EachCommandOpensTheDialogForItsKindsAndDrawsOnTheMap)
{
    const struct {
        int id;
        bool colour, scale;
        const char* layer;
    } cases[] = {
        {zr::kCmdColorGradingSymbols, true, false, "Color Grading Symbol_Survey_Value"},
        {zr::kCmdScaleSymbols, false, true, " Scaled Grading Symbol_Survey_Value"},
        {zr::kCmdColorGradingScaleSymbols, true, true, "Color Grading Scaled Symbol_Survey_Value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        zr::ZrCommandState state;
        EXPECT_TRUE(frame->OnUpdateCommand(c.id, state) && state.enabled);
        // Cleared on each pass, so the check at the end shows that this command's draw modified
        // the document and not an earlier one.
        doc->SetModifiedFlag(false);
        CDlgColorGradingSymbols* dlg = nullptr;
        // This runner neither accepts nor rejects. It only keeps the pointer, so the command
        // returns and the test can fill in the dialog before accepting it.
        zr::ZrOpenDialog::SetRunner([&](QDialog& d) { dlg = dynamic_cast<CDlgColorGradingSymbols*>(&d); });
        ASSERT_TRUE(frame->OnCommand(c.id));
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->ColorGrading(), c.colour);
        EXPECT_EQ(dlg->ScaleGrading(), c.scale);
        // Scale grading alone needs no grades, so only the kinds with colour pass through the
        // options, which get a runner of their own.
        if (c.colour) {
            zr::ZrOpenDialog::SetRunner([](QDialog& d) { d.accept(); });
            dlg->OnGradingOptions();
        }
        zr::ZrOpenDialog::SetRunner({});
        dlg->StartEdit()->setText(QStringLiteral("0"));
        dlg->FactorEdit()->setText(QStringLiteral("1"));
        QPointer<QDialog> guard(dlg);
        dlg->accept();
        // No event loop runs here, so deletions requested with deleteLater are carried out by
        // hand. The dialog may be gone after this call, and the checks below use only the
        // document.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(doc->GetBasemap()->FindGroup(QString::fromLatin1(c.layer)), nullptr);
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(GradedSymbolDialog, PointsTheMapCannotTakeAreToldOnceWithTheirCount)
{
    // A latitude past the pole does not convert.
    const int e = survey.AddLine(QStringLiteral("20"), {117.0, 117.5}, {30.0, 95.0}, {5, 5});
    const double sizes[] = {12, 12};
    survey.db.GetLine(e)->GetChannel(size)->SetChannelData(sizes, 2);
    // The fixture's own line is deselected, which leaves two points to draw: one is counted as
    // drawn and one as unconverted.
    survey.db.SelectLine(0, false);
    // Points are converted between the database's and the page's coordinate systems, so both are
    // set, and to different ones.
    survey.db.SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
    page.SetCoordinateSystem(QString(), QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    auto dlg = Dialog();
    FillDrawable(*dlg);
    zr::ZrUiScript::ClearRecords();
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(dlg->LastCounts().drawn, 1);
    EXPECT_EQ(dlg->LastCounts().unconverted, 1);
    // The whole list is compared: a single message carries the count, although colour and scale
    // grading are both on.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{zr::mapdlg::UnconvertedPointsText(1)});
}
