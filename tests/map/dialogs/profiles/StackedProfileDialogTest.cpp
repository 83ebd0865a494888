// "Stacked Profile Map": the colour level and line size ranges, the
// plausibility questions against the data, the record the controls give
// (remembered line type, empty spacings, the scale per map unit), the
// estimate buttons, a database without coordinates and the rebuild of the
// same layer with one undo record.
#include "map/dialogs/profiles/CDlgProfilePlot.h"
#include "map/dialogs/profiles/StackedProfileEstimates.h"
#include "map/items/CPosting.h"
#include "map/items/CProfilePlot.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Drives a real CDlgProfilePlot against a small two-line survey and a blank page, then reads back
// the dialog, the layer on the page, the undo history and the messages shown. A test opens a
// dialog through the fixture, changes its controls and calls OnOK, which either builds the layer
// under this name or leaves the page alone. Answers to questions are queued before OnOK, because
// the scripted UI hands them out during that call. The dialogs of one test share a settings file,
// so what one OK remembers appears in the next dialog.
const QString kStackedLayer = QStringLiteral("Stacked Profile Map_Survey");

class StackedProfileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last message and the scripted mode outlive a single test, so both are put into a
        // known state before anything can write to them.
        zr::items::RegisterMapItemGroupTypes();
        zr::items::ClearLastMessage();
        zr::ZrUiScript::SetScripted(true);
        surveytest::SetUpPage(page);
        // Two east-west lines 40 map units apart, values about 10.
        survey.AddLine(QStringLiteral("100"), {10, 20, 30, 40, 50}, {50, 50, 50, 50, 50}, {8, 10, 12, 10, 8});
        survey.AddLine(QStringLiteral("200"), {10, 20, 30, 40, 50}, {90, 90, 90, 90, 90}, {9, 11, 13, 11, 9});
        survey.db.SetIndex(0);
    }
    void TearDown() override
    {
        // Scripting is switched off again so that tests outside this fixture do not inherit it.
        zr::ZrUiScript::SetScripted(false);
        zr::model::CBaseGroup::WaitForClearing();
    }
    // A dialog as the command opens it, with a plausible scale and baseline.
    std::unique_ptr<CDlgProfilePlot> Dialog(bool estimates = true)
    {
        auto dlg = std::make_unique<CDlgProfilePlot>();
        dlg->SetDatabase(&survey.db);
        dlg->SetPage(&page);
        dlg->SetSettingsFile(dir.filePath(QStringLiteral("map.ini")), dir.path());
        // Initialize follows the three setters because it fills the controls from the database and
        // from the settings file they name.
        dlg->Initialize();
        if (estimates)
            dlg->OnColumnChosen();
        // Drops whatever opening the dialog recorded, so ShownMessages holds only what the test
        // itself provokes.
        zr::ZrUiScript::ClearRecords();
        return dlg;
    }
    // Null means either that no group has the name or that the group is of another kind; the
    // replacement test depends on the second case.
    zr::items::CProfilePlot* Layer() { return dynamic_cast<zr::items::CProfilePlot*>(page.FindGroup(kStackedLayer)); }
    // Seventeen significant digits bring a double back unchanged from text. With fewer, a value
    // placed exactly on a limit could be rounded to the wrong side of it.
    static QString Exact(double v) { return QString::number(v, 'g', 17); }

    // Must stay declared before survey, whose initializer already uses its path; members are built
    // in order of declaration and destroyed in reverse.
    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
    zr::model::ZrBasemap page;
};

} // namespace

// Opens without choosing a column first, which is why the scale is still empty, and then presses
// each estimate button in turn.
TEST_F(StackedProfileDialog, OpensWithItsDefaultsAndTheEstimatesOfTheChosenColumn)
{
    auto dlg = Dialog(false);
    EXPECT_EQ(dlg->ColumnList()->currentText(), QStringLiteral("Value"));
    EXPECT_TRUE(dlg->ScaleEdit()->text().isEmpty());
    EXPECT_EQ(dlg->BaselineList()->currentIndex(), 0);
    EXPECT_EQ(dlg->SmoothList()->currentIndex(), 1);
    EXPECT_EQ(dlg->FullyShownList()->currentIndex(), 1);
    EXPECT_EQ(dlg->DrawCurveList()->currentIndex(), 1);
    EXPECT_EQ(dlg->LineSizeEdit()->text(), QStringLiteral("0.15"));
    EXPECT_EQ(dlg->ClassesEdit()->text(), QStringLiteral("12"));
    EXPECT_EQ(dlg->StackingList()->currentText(), QStringLiteral("Top Low Value"));
    EXPECT_EQ(dlg->PositiveColor(), 0x0000FFu);
    EXPECT_EQ(dlg->NegativeColor(), 0xFF0000u);
    EXPECT_DOUBLE_EQ(dlg->MapUnitsPerCm(), 10.0);

    const auto stats = zr::profiles::ProfileColumnStatistics(survey.db, survey.value);
    dlg->OnEstimateScale();
    // The expected text has six decimals. The squared distances from 10.1 add up to 24.9 over 10
    // values, so the deviation is the root of 2.49, about 1.578.
    EXPECT_EQ(dlg->ScaleEdit()->text(), QString::asprintf("%lf", stats.deviation));
    dlg->OnEstimateBase();
    // The line means are 48 / 5 = 9.6 and 53 / 5 = 10.6, and their mean is 10.1.
    EXPECT_EQ(dlg->BaseEdit()->text(), QStringLiteral("10.100000"));
    dlg->OnEstimateSpacing();
    // The lines lie at y 50 and y 90, and a quarter of that distance of 40 is 10.
    EXPECT_EQ(dlg->SpacingEdit()->text(), QStringLiteral("10"));

    // Without coordinate columns the spacing estimate says so.
    survey.db.SetXIndex(-1);
    // Emptied first, as the 10 from the estimate above would otherwise still stand there and hide
    // whether the refused one wrote anything.
    dlg->SpacingEdit()->clear();
    dlg->OnEstimateSpacing();
    EXPECT_TRUE(dlg->SpacingEdit()->text().isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Please set the X/Y column!")});
}

// The upper limit of 64 is itself accepted, while 0 classes and a size of 0 are refused. Every row
// starts from a dialog with estimated scale and baseline, so no plausibility question mixes with
// the range messages.
TEST_F(StackedProfileDialog, ColourLevelsAndLineSizeOutsideTheirRangesAreRefused)
{
    const struct {
        const char* classes;
        const char* size;
        bool accepted;
        const char* message; // empty: the input check's own
    } cases[] = {
        {"64", "0.15", true, ""},
        {"65", "0.15", false, "The input color level should between 0 and 64, please reinput!"},
        {"0", "0.15", false, ""},
        {"12", "0", false, "The lineweight setting is incorrect, please enter a number greater than 0!"},
        {"12", "-0.1", false, "The lineweight setting is incorrect, please enter a number greater than 0!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classes);
        SCOPED_TRACE(c.size);
        auto dlg = Dialog();
        dlg->ClassesEdit()->setText(QString::fromLatin1(c.classes));
        dlg->LineSizeEdit()->setText(QString::fromLatin1(c.size));
        EXPECT_EQ(dlg->OnOK(), c.accepted);
        if (c.accepted) {
            ASSERT_NE(Layer(), nullptr);
            // The literal 64 fits because just one row is accepted; another accepted row with a
            // different class count would need its own expected value.
            EXPECT_EQ(Layer()->Param.ColorClassNum, 64);
            continue;
        }
        // Fatal on purpose, since front() below needs a list that is not empty. A row without a
        // text still has to show exactly one message.
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        if (*c.message)
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), QString::fromLatin1(c.message));
    }
}

// The limits are inclusive: a baseline within three deviations of the mean and a scale from a
// twentieth to twenty times the deviation pass unasked. With mean 10.1 and deviation 1.578 that is
// roughly 5.37 to 14.83 for the baseline and 0.079 to 31.56 for the scale.
TEST_F(StackedProfileDialog, BaselineAndScaleFarFromTheDataAreAskedAbout)
{
    const auto stats = zr::profiles::ProfileColumnStatistics(survey.db, survey.value);
    const double c = stats.mean;
    const double d = stats.deviation;
    const QString tooLarge = QStringLiteral("The baseline value is too large? \ndo you want to use the current setting?");
    const QString tooSmall = QStringLiteral("The baseline value is too small? \ndo you want to use the current setting?");
    const QString coefficient = QStringLiteral("The coefficient is much larger than the standard value, or much "
                                               "smaller than the standard value?\nDo you want to use the current setting?");
    // The first four rows sit exactly on a limit and the last four just past one. Each row moves
    // only one of the two values, so at most one question can come up. The step of 1e-9 is far
    // above the rounding of doubles this size and is not lost in the sum.
    const struct {
        double base;
        double scale;
        QString asked; // empty: nothing asked
    } cases[] = {
        {c + 3.0 * d, d, {}},
        {c - 3.0 * d, d, {}},
        {c, 20.0 * d, {}},
        {c, d / 20.0, {}},
        {std::nextafter(c + 3.0 * d, 1e300) + 1e-9, d, tooLarge},
        {c - 3.0 * d - 1e-9, d, tooSmall},
        {c, 20.0 * d + 1e-9, coefficient},
        {c, d / 20.0 - 1e-9, coefficient},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Exact(c.base).toStdString() + " " + Exact(c.scale).toStdString());
        // Takes away the layer an earlier accepted row built; otherwise the null check after No
        // would fail because of that row.
        page.RemoveGroup(page.FindGroup(kStackedLayer));
        auto dlg = Dialog();
        dlg->BaseEdit()->setText(Exact(c.base));
        dlg->ScaleEdit()->setText(Exact(c.scale));
        if (c.asked.isEmpty()) {
            EXPECT_TRUE(dlg->OnOK());
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
            continue;
        }
        // No keeps the dialog open with the page as it was; Yes goes on.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{c.asked});
        EXPECT_EQ(Layer(), nullptr);
        // The same dialog is asked again with its controls untouched, so the answer alone decides
        // between refusing and building.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        EXPECT_TRUE(dlg->OnOK());
        EXPECT_NE(Layer(), nullptr);
    }
}

TEST_F(StackedProfileDialog, TheRecordFollowsTheControlsAndTheRememberedInputs)
{
    auto dlg = Dialog();
    dlg->ScaleEdit()->setText(QStringLiteral("2"));
    dlg->BaseEdit()->setText(QStringLiteral("10"));
    dlg->LineTypeList()->setCurrentIndex(2);
    dlg->BaselineList()->setCurrentIndex(1);
    dlg->NegativeOrderList()->setCurrentIndex(1);
    dlg->StackingList()->setCurrentIndex(0);
    dlg->SetLineColor(0x00FF00);
    dlg->SetNegativeColor(zr::kNoColor);
    ASSERT_TRUE(dlg->OnOK());
    const zr::items::ProfilePlotParam& p = dlg->LastParam();
    EXPECT_EQ(p.ProfileChannel, survey.value);
    // Value units per page centimetre over map units per centimetre.
    EXPECT_DOUBLE_EQ(p.ProfileScale, 2.0 / 10.0);
    // List index 2 becomes style -3, that is -(index + 1).
    EXPECT_EQ(p.LineStyle, -3);
    // Neither spacing is typed in this test; the record then carries a pitch of 5 and a gap of 0.
    EXPECT_EQ(p.LinePitch, 5.0);
    EXPECT_EQ(p.MaxDownLineGap, 0.0);
    EXPECT_EQ(p.BaseLineSelect, 1);
    EXPECT_EQ(p.NegativeInvert, 1);
    EXPECT_EQ(p.Order, 0);
    EXPECT_EQ(p.LineColor, 0x00FF00);
    // The field is signed, so the colour constant is cast to the same type before the two are
    // compared.
    EXPECT_EQ(p.NegativeFillColor, static_cast<std::int32_t>(zr::kNoColor));
    ASSERT_NE(Layer(), nullptr);
    EXPECT_EQ(Layer()->Param.ProfileScale, p.ProfileScale);
    EXPECT_GT(Layer()->GetPolygonCount(), 0);

    // A new dialog shows what OK remembered: the line type by its list index.
    auto again = Dialog(false);
    EXPECT_EQ(again->LineTypeList()->currentIndex(), 2);
    EXPECT_EQ(again->LineTypeList()->currentText(), QStringLiteral("Dotted"));
    EXPECT_EQ(again->ReadControls().LineStyle, -3);
    // This dialog was opened without the column's estimates, so the 2 can only be the remembered
    // input.
    EXPECT_EQ(again->ScaleEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(again->BaselineList()->currentIndex(), 1);
    EXPECT_EQ(again->NegativeOrderList()->currentIndex(), 1);
    EXPECT_EQ(again->LineColor(), 0x00FF00u);
    EXPECT_EQ(again->NegativeColor(), zr::kNoColor);
    // Typed spacings reach the record.
    again->LinePitchEdit()->setText(QStringLiteral("8"));
    again->SpacingEdit()->setText(QStringLiteral("12.5"));
    // ReadControls gives the record straight from the controls, so the typed spacings can be
    // checked without pressing OK and building again.
    EXPECT_EQ(again->ReadControls().LinePitch, 8.0);
    EXPECT_EQ(again->ReadControls().MaxDownLineGap, 12.5);
}

TEST_F(StackedProfileDialog, OkTwiceReusesTheLayerWithOneUndoRecord)
{
    const int before = page.GetHistory()->GetCount();
    ASSERT_TRUE(Dialog()->OnOK());
    zr::items::CProfilePlot* first = Layer();
    ASSERT_NE(first, nullptr);
    auto dlg = Dialog();
    dlg->ClassesEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(dlg->OnOK());
    // The same pointer shows that the second OK refilled the existing group instead of putting a
    // new one in its place.
    EXPECT_EQ(Layer(), first);
    EXPECT_EQ(Layer()->Param.ColorClassNum, 3);
    EXPECT_EQ(page.GetGroupCount(), 1);
    // Counted over both OKs together: two builds leave one record more than before the first.
    EXPECT_EQ(page.GetHistory()->GetCount(), before + 1);
}

TEST_F(StackedProfileDialog, WithoutCoordinatesOrWhenReplacingIsDeclinedThePageStaysAsItWas)
{
    ASSERT_TRUE(Dialog()->OnOK());
    // Taken from a successful build with the default 12 classes, as the state the refused attempt
    // with 5 classes must leave alone.
    const int polygons = Layer()->GetPolygonCount();
    const int records = page.GetHistory()->GetCount();

    survey.db.SetYIndex(-1);
    auto dlg = Dialog();
    dlg->ClassesEdit()->setText(QStringLiteral("5"));
    EXPECT_FALSE(dlg->OnOK());
    // This refusal is read from the map items' last message, not from the scripted message boxes.
    EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("The X and Y columns of the database are not specified!"));
    EXPECT_EQ(Layer()->GetPolygonCount(), polygons);
    EXPECT_EQ(Layer()->Param.ColorClassNum, 12);
    EXPECT_EQ(page.GetHistory()->GetCount(), records);

    // A layer of the name but another kind is replaced only after Yes.
    survey.db.SetYIndex(survey.y);
    page.RemoveGroup(page.FindGroup(kStackedLayer));
    // A posting layer takes the name, so Layer() returns null from here on although FindGroup
    // still finds a group.
    page.AddGroupToView(kStackedLayer, std::make_unique<zr::items::CPosting>(), true);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    auto declined = Dialog();
    EXPECT_FALSE(declined->OnOK());
    EXPECT_NE(dynamic_cast<zr::items::CPosting*>(page.FindGroup(kStackedLayer)), nullptr);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The declined dialog stays usable: its second OnOK meets the Yes and puts the profile layer
    // where the posting was.
    EXPECT_TRUE(declined->OnOK());
    EXPECT_NE(Layer(), nullptr);
}

TEST_F(StackedProfileDialog, ACancelledBuildKeepsTheEarlierLayer)
{
    ASSERT_TRUE(Dialog()->OnOK());
    const int polygons = Layer()->GetPolygonCount();
    // Opened before the sink exists, so the column's estimates run to their end and only the build
    // is cancelled.
    auto dlg = Dialog();
    dlg->ClassesEdit()->setText(QStringLiteral("7"));
    {
        // The build steps once per line; cancelled at its first step.
        surveytest::CancellingSink cancel(5);
        EXPECT_FALSE(dlg->OnOK());
    }
    // Still 12 and not the typed 7, so the parameters are kept along with the polygons.
    EXPECT_EQ(Layer()->Param.ColorClassNum, 12);
    EXPECT_EQ(Layer()->GetPolygonCount(), polygons);
    // Nothing remembered from the cancelled run.
    EXPECT_EQ(Dialog(false)->ClassesEdit()->text(), QStringLiteral("12"));
}
