// "Basemap Detail Settings", the base-map wizard's second step, driven
// headless: what it shows of the wizard's grid settings, what "Next>",
// "<Previous" and Cancel keep, the spacing questions and the north arrow it
// remembers in the project's map settings.
#include "map/dialogs/document/BaseMapWizard.h"
#include "map/dialogs/layout/BaseMapDetailsStep.h"
#include "map/dialogs/layout/CDlgBasemapFullMapStyle.h"
#include "map/dialogs/layout/MeshLineSettingsBlock.h"
#include "map/items/CRefGridLine.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace {

using zr::document::kDetailsBack;
using zr::document::kDetailsCancel;
using zr::document::kDetailsNext;

// The section Stored() reads, and so the one the dialog has to write its north arrow to.
const QString kSection = QStringLiteral("NEW_BASEMAP");
// Compared whole with the recorded messages, so the space before the line break and the differing
// capitals of the two texts count.
const QString kTooSmall =
    QStringLiteral("The grid interval is too small, generated grid lines are dense. \nDo you want to continue?");
const QString kTooBig =
    QStringLiteral("The grid spacing is too big, generated grid lines are sparse. \ndo you want to continue?");

// The page and the wizard's details belong to the fixture, and the dialog works on them through
// pointers. They outlive each dialog a test makes, so a second Make() opens over whatever the
// first dialog left in them.
class LayoutDetails : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp(), and gtest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        zr::SetLanguage(1);
        // Scripted mode takes the answers to message and colour questions from a queue and records
        // the texts, so no modal box waits for a user. The switch is static, so TearDown() turns
        // it off again for the tests that follow.
        zr::ZrUiScript::SetScripted(true);
        ini = dir.filePath(QStringLiteral("ZrMap_Test.ini"));
        // Three page centimetres are 30000 map units; the range is 37 by 10 degrees.
        page.SetScale(10000.0, 10000.0);
        // The order is x from, x to, y from, y to: 137 - 100 gives the 37 degrees and 30 - 20 the
        // 10.
        page.SetDataRange(zr::model::D2DBox(100, 137, 20, 30));
        page.SetRangeNeedsTransform(1);
    }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    // Page, details and settings file are handed over before Initialize(), which fills the
    // controls from them. The dialog is not shown; tests press its buttons or call its handlers
    // directly.
    std::unique_ptr<CDlgBasemapFullMapStyle> Make()
    {
        auto dialog = std::make_unique<CDlgBasemapFullMapStyle>();
        dialog->SetPage(&page);
        dialog->SetDetails(&details);
        dialog->SetSettingsFile(ini, dir.path());
        dialog->Initialize();
        // -1 means the dialog has not finished. Resetting it here keeps the result of an earlier
        // dialog from passing for that of the new one.
        outcome = -1;
        QObject::connect(dialog.get(), &QDialog::finished, dialog.get(), [this](int r) { outcome = r; });
        return dialog;
    }
    // The fallback text tells a key that was never written from one stored empty.
    QString Stored(const char* key) const
    {
        return zr::GetPrivateProfileString(kSection, QString::fromLatin1(key), QStringLiteral("<none>"), ini);
    }

    QTemporaryDir dir;
    QString ini;
    zr::model::ZrBasemap page;
    zr::document::BaseMapDetails details;
    int outcome = -1;
};

TEST_F(LayoutDetails, OpensWithTheWizardsSettingsAndTheAutomaticSpacings)
{
    details.mesh.Decimals = 10;
    // Green sits in the middle byte, so this value reads the same in red-first and blue-first
    // order.
    details.mesh.PlaneColor = 0x00FF00;
    details.mesh.PlaneLabelOffset = 0.25;
    auto dialog = Make();
    const auto* block = dialog->Block();
    EXPECT_EQ(block->PlaneStyleList()->currentIndex(), 2);
    EXPECT_EQ(block->PlaneStyleList()->currentText(), QStringLiteral("Solid"));
    EXPECT_EQ(block->PlaneLabelSizeEdit()->text(), QStringLiteral("2.8"));
    // PlaneSpacing still holds -1, and the dialog shows the automatic value in its place: 3 page
    // centimetres at 10000 map units each make 30000.
    EXPECT_EQ(block->PlaneSpacingEdit()->text(), QStringLiteral("30000"));
    EXPECT_EQ(block->PlaneOffsetEdit()->text(), QStringLiteral("0.25"));
    EXPECT_EQ(block->PlaneWeightEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(block->PlaneColorButton()->ShownColor(), 0x00FF00u);
    // The degree spacings follow the range: 37 degrees of longitude give 5, 10 degrees of latitude
    // give 2.
    EXPECT_EQ(block->LonSpacingEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(block->LatSpacingEdit()->text(), QStringLiteral("2"));
    // Colours keep red in the low byte, so 255 is pure red.
    EXPECT_EQ(block->LonLatColorButton()->ShownColor(), 255u);
    EXPECT_EQ(block->DecimalsEdit()->text(), QStringLiteral("10"));
    EXPECT_FALSE(block->PlaneSizeEdit()->isEnabled()) << "solid lines have no ticks";
    EXPECT_FALSE(block->LonLatSizeEdit()->isEnabled());
    // The folder is new and holds no settings file yet, so the azimuth opens blank rather than as
    // 0 and the arrow list falls back to its first entry.
    EXPECT_TRUE(dialog->AzimuthEdit()->text().isEmpty());
    EXPECT_EQ(dialog->NorthArrowStyleList()->currentIndex(), 0);
    EXPECT_EQ(dialog->NorthArrowStyleList()->count(), 3);
    EXPECT_EQ(block->YLabelPositionList()->count(), 3);
    EXPECT_EQ(block->AzimuthLabelingList()->count(), 5);
    EXPECT_EQ(block->VertexLabelingList()->count(), 4);
    EXPECT_EQ(block->CrossLabelingList()->count(), 2);
    EXPECT_EQ(block->LabelTypeList()->count(), 2);
}

TEST_F(LayoutDetails, NextStoresTheShownSpacingsAndRemembersTheNorthArrow)
{
    details.mesh.Decimals = 10;
    {
        // The inner scope destroys this dialog before the next one opens over the same details and
        // settings file.
        auto dialog = Make();
        dialog->NorthArrowStyleList()->setCurrentIndex(2);
        dialog->AzimuthEdit()->setText(QStringLiteral("10"));
        dialog->NextButton()->click();
        EXPECT_EQ(outcome, kDetailsNext);
    }
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << "30000 is the automatic spacing itself";
    EXPECT_DOUBLE_EQ(details.mesh.PlaneSpacing, 30000.0) << "no longer -1";
    EXPECT_DOUBLE_EQ(details.mesh.LonSpacing, 5.0);
    EXPECT_DOUBLE_EQ(details.mesh.LatSpacing, 2.0);
    EXPECT_EQ(details.mesh.Decimals, 10);
    EXPECT_EQ(details.northArrowStyle, 2);
    EXPECT_DOUBLE_EQ(details.declination, 10.0);
    // NorthArrow holds the azimuth and NorthArrowType the index in the style list.
    EXPECT_EQ(Stored("NorthArrow"), QStringLiteral("10"));
    EXPECT_EQ(Stored("NorthArrowType"), QStringLiteral("2"));

    // The next run shows what was accepted.
    auto again = Make();
    EXPECT_EQ(again->AzimuthEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(again->NorthArrowStyleList()->currentIndex(), 2);
    EXPECT_EQ(again->Block()->PlaneSpacingEdit()->text(), QStringLiteral("30000"));

    // An empty azimuth is none at all.
    again->AzimuthEdit()->clear();
    again->NextButton()->click();
    // Make() had set the outcome back to -1, so this result comes from the second press.
    EXPECT_EQ(outcome, kDetailsNext);
    EXPECT_DOUBLE_EQ(details.declination, 0.0);
}

// The automatic spacing is 30000, so the silent range runs from 3000 to 300000 with both ends
// included; 2999.5 and 300000.5 lie just outside it. Each case leaves its spacing in the details,
// yet 300000 after 3000 raises no question: the limits follow the page, not the spacing stored
// before.
TEST_F(LayoutDetails, SpacingQuestionsComeOnlyBelowATenthOrAboveTenTimesTheAutomaticSpacing)
{
    struct Case {
        const char* spacing;
        QString question; // empty: none
    };
    const Case cases[] = {
        {"3000", {}}, {"300000", {}}, {"2999.5", kTooSmall}, {"300000.5", kTooBig}, {"45000", {}},
    };
    for (const Case& c : cases) {
        // Drops the messages of the previous case, since the checks below compare the complete
        // list.
        zr::ZrUiScript::ClearRecords();
        auto dialog = Make();
        dialog->Block()->PlaneSpacingEdit()->setText(QString::fromLatin1(c.spacing));
        if (!c.question.isEmpty())
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        // Next finishes the dialog in all cases, because a question that does come is answered
        // with Yes.
        dialog->NextButton()->click();
        EXPECT_EQ(outcome, kDetailsNext) << c.spacing;
        if (c.question.isEmpty())
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << c.spacing;
        else
            EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{c.question}) << c.spacing;
    }
}

// Shows the order of work in OnNext(): the grid settings are stored first, then the spacing
// question is asked, and the north arrow is kept only after a Yes. With No, 100 is already in the
// details while the azimuth of 15 has reached neither them nor the settings file.
TEST_F(LayoutDetails, NoToASpacingQuestionKeepsTheDialogOpenWithTheSettingsStored)
{
    auto dialog = Make();
    dialog->AzimuthEdit()->setText(QStringLiteral("15"));
    dialog->Block()->PlaneSpacingEdit()->setText(QStringLiteral("100"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // Called directly rather than through the button to see the return value; false means the
    // dialog stays open.
    EXPECT_FALSE(dialog->OnNext());
    EXPECT_EQ(outcome, -1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{kTooSmall});
    EXPECT_DOUBLE_EQ(details.mesh.PlaneSpacing, 100.0) << "stored before the question";
    EXPECT_DOUBLE_EQ(details.declination, 0.0);
    EXPECT_EQ(Stored("NorthArrow"), QStringLiteral("<none>"));
}

// With the plane style at 0 the label size, spacing and weight are not checked, so empty fields
// pass and read as 0. The spacing question does not look at the style: 0 is below 3000, a tenth of
// the automatic spacing, and so it is asked.
TEST_F(LayoutDetails, PlaneGridSwitchedOffMayBeEmptyAndStillAsksAboutItsSpacing)
{
    auto dialog = Make();
    auto* block = dialog->Block();
    block->PlaneStyleList()->setCurrentIndex(0);
    for (QLineEdit* edit : {block->PlaneLabelSizeEdit(), block->PlaneSpacingEdit(), block->PlaneWeightEdit(),
                            block->PlaneOffsetEdit()})
        edit->clear();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(dialog->OnNext());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{kTooSmall}) << "an empty spacing reads 0";
    EXPECT_EQ(details.mesh.PlaneStyle, 0);
    EXPECT_DOUBLE_EQ(details.mesh.PlaneSpacing, 0.0);
    EXPECT_DOUBLE_EQ(details.mesh.PlaneLabelOffset, 0.0);
}

// Previous stores the mesh settings as Next does, with the automatic 30000 in place of -1. It
// leaves out the arrow style, the azimuth and the settings file.
TEST_F(LayoutDetails, PreviousKeepsTheGridSettingsButNotTheNorthArrow)
{
    auto dialog = Make();
    dialog->Block()->PlaneLabelSizeEdit()->setText(QStringLiteral("3.5"));
    // Style 4 takes a size, so the 0.4 set next is stored with it.
    dialog->Block()->LonLatStyleList()->setCurrentIndex(4);
    dialog->Block()->LonLatSizeEdit()->setText(QStringLiteral("0.4"));
    dialog->AzimuthEdit()->setText(QStringLiteral("20"));
    dialog->NorthArrowStyleList()->setCurrentIndex(1);
    dialog->PreviousButton()->click();
    EXPECT_EQ(outcome, kDetailsBack);
    EXPECT_DOUBLE_EQ(details.mesh.PlaneLabelSize, 3.5);
    EXPECT_EQ(details.mesh.LonLatStyle, 4);
    EXPECT_DOUBLE_EQ(details.mesh.LonLatStyleSize, 0.4);
    EXPECT_DOUBLE_EQ(details.mesh.PlaneSpacing, 30000.0);
    EXPECT_EQ(details.northArrowStyle, 0);
    EXPECT_DOUBLE_EQ(details.declination, 0.0);
    EXPECT_EQ(Stored("NorthArrow"), QStringLiteral("<none>"));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << "going back asks nothing";
}

// Each case spoils one input of an otherwise valid dialog. Next and Previous run the same checks,
// and nothing may be stored before all of them have passed.
TEST_F(LayoutDetails, FailedChecksKeepTheDialogOpenAndChangeNothing)
{
    using Block = zr::layout::MeshLineSettingsBlock;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(CDlgBasemapFullMapStyle&);
    };
    const Case cases[] = {
        {"azimuth not a number", [](CDlgBasemapFullMapStyle& d) { d.AzimuthEdit()->setText(QStringLiteral("ten")); }},
        {"label size 0", [](CDlgBasemapFullMapStyle& d) { d.Block()->PlaneLabelSizeEdit()->setText(QStringLiteral("0")); }},
        {"weight empty", [](CDlgBasemapFullMapStyle& d) { d.Block()->PlaneWeightEdit()->clear(); }},
        {"lat spacing -1", [](CDlgBasemapFullMapStyle& d) { d.Block()->LatSpacingEdit()->setText(QStringLiteral("-1")); }},
        {"cross size empty",
         [](CDlgBasemapFullMapStyle& d) {
             // The style comes first: a size is required only under a style that uses one, and the
             // solid style the dialog opens with does not.
             d.Block()->PlaneStyleList()->setCurrentIndex(Block::kStyleCross);
             d.Block()->PlaneSizeEdit()->clear();
         }},
        {"graticule tick size text",
         [](CDlgBasemapFullMapStyle& d) {
             // As with the cross, the tick style has to be chosen before a bad size can fail.
             d.Block()->LonLatStyleList()->setCurrentIndex(Block::kStyleBorderTicks);
             d.Block()->LonLatSizeEdit()->setText(QStringLiteral("x"));
         }},
        {"arrow style unset", [](CDlgBasemapFullMapStyle& d) { d.NorthArrowStyleList()->setCurrentIndex(-1); }},
    };
    // Still holds the -1 for the plane spacing, so the comparison also catches an automatic value
    // stored too early.
    const zr::items::MeshLineParam before = details.mesh;
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        auto dialog = Make();
        c.spoil(*dialog);
        EXPECT_FALSE(dialog->OnNext()) << c.what;
        EXPECT_FALSE(dialog->OnPrevious()) << c.what;
        EXPECT_EQ(outcome, -1) << c.what;
        // One message from each of the two calls.
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 2) << c.what;
        EXPECT_EQ(details.mesh, before) << c.what;
        EXPECT_EQ(Stored("NorthArrowType"), QStringLiteral("<none>")) << c.what;
    }
}

// A colour is written to the wizard's details as soon as it is picked, without waiting for Next,
// so Cancel does not take it back.
TEST_F(LayoutDetails, CancelAfterAColourKeepsItInTheWizardsSettings)
{
    auto dialog = Make();
    // The answer has to be queued before the click that asks for it.
    zr::ZrUiScript::PushColorAnswer(QColor(0, 0, 255));
    dialog->Block()->LonLatColorButton()->click();
    EXPECT_EQ(details.mesh.LonLatColor, zr::model::QColorToColorRef(QColor(0, 0, 255))) << "taken at once";
    EXPECT_EQ(dialog->Block()->LonLatColorButton()->ShownColor(),
              static_cast<std::uint32_t>(zr::model::QColorToColorRef(QColor(0, 0, 255))));
    // A cancelled colour question changes nothing.
    zr::ZrUiScript::PushColorAnswer(QColor());
    // The queued QColor() is invalid, which is how Qt's colour dialog reports a cancel; the plane
    // colour keeps its initial 0.
    dialog->Block()->PlaneColorButton()->click();
    EXPECT_EQ(details.mesh.PlaneColor, 0);
    dialog->CancelButton()->click();
    EXPECT_EQ(outcome, kDetailsCancel);
    EXPECT_EQ(details.mesh.LonLatColor, zr::model::QColorToColorRef(QColor(0, 0, 255)));
    EXPECT_EQ(Stored("NorthArrow"), QStringLiteral("<none>"));
}

TEST_F(LayoutDetails, TheWizardsSeamMakesTheDialogOverItsSettings)
{
    // The factory hands over a plain QDialog without a parent, so the unique_ptr is its only
    // owner.
    std::unique_ptr<QDialog> dialog(zr::layout::MakeBasemapDetailsDialog(page, details, nullptr));
    auto* details_dialog = dynamic_cast<CDlgBasemapFullMapStyle*>(dialog.get());
    ASSERT_NE(details_dialog, nullptr);
    EXPECT_EQ(details_dialog->Block()->PlaneSpacingEdit()->text(), QStringLiteral("30000"));
    int finished = -1;
    QObject::connect(dialog.get(), &QDialog::finished, [&finished](int r) { finished = r; });
    // One dialog serves all three presses, because finishing a QDialog hides it without destroying
    // it. Next raises no question here, as the spacing shown is the automatic one.
    for (const auto& [press, expected] : {std::pair{details_dialog->PreviousButton(), kDetailsBack},
                                          std::pair{details_dialog->CancelButton(), kDetailsCancel},
                                          std::pair{details_dialog->NextButton(), kDetailsNext}}) {
        // Cleared on each round so that a press which finishes nothing cannot pass on the previous
        // result.
        finished = -1;
        press->click();
        EXPECT_EQ(finished, expected);
    }
    // Escape and closing the window cancel the wizard.
    finished = -1;
    dialog->reject();
    EXPECT_EQ(finished, kDetailsCancel);
}

} // namespace
