// "Insert Label" run from the main frame: "Label Style" chooses the title
// block, whose dialog runs outside the base-map wizard; the position a
// standard block stored, its "Location" pick on the map, and how the
// wizard's simple style ignores that position.
#include "map/dialogs/document/BaseMapWizard.h"
#include "map/dialogs/layout/CDlgBasemapLayout.h"
#include "map/dialogs/layout/CDlgFigureTitle.h"
#include "map/dialogs/layout/CDlgMapLabel.h"
#include "map/dialogs/layout/CDlgSelMapLabel.h"
#include "map/items/CMapLabel.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "tests/map/dialogs/layout/LayoutWizardTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zr::document::kCmdDrawBaseMap;
using zr::document::kCmdInsertLabel;

class LayoutLabelCommand : public layoutwizardtest::BaseMapCommandTest {
protected:
    // Looks the title block up on the page at each call and gives null while there is none.
    zr::items::CMapLabel* Block() const { return Group<zr::items::CMapLabel>(zr::model::kKeyMapLabel); }
};

// The Cancel button and closing the box have to end alike: no second dialog, no title block and an
// unmodified document.
TEST_F(LayoutLabelCommand, CancellingLabelStyleRunsNothing)
{
    EXPECT_EQ(opened.size(), 0u);
    for (bool closeBox : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(Run(kCmdInsertLabel));
        auto* style = Last<CDlgSelMapLabel>();
        ASSERT_NE(style, nullptr);
        // The default button is the one Enter presses, so Enter chooses the standard block.
        EXPECT_TRUE(style->YesButton()->isDefault());
        if (closeBox)
            style->reject();
        else
            style->CancelButton()->click();
        Settle();
        // The count is 1 in both rounds, so it covers the dialogs of the latest Run() alone.
        EXPECT_EQ(opened.size(), 1u) << "no title dialog";
        EXPECT_EQ(Block(), nullptr);
        EXPECT_FALSE(doc->IsModified());
    }
}

// The picked round goes first on purpose of order: when the second round opens, a position is
// already stored, and only emptying both fields sends the block back to its default place.
TEST_F(LayoutLabelCommand, YesPlacesTheStandardBlockWhereItWasPickedOrAtItsDefaultPlace)
{
    // Written before the command runs, because the dialog reads the stored texts when it opens.
    Store("Company", QStringLiteral("Survey Co."));
    for (bool pick : {true, false}) {
        SCOPED_TRACE(pick);
        // Cleared in each round so that the check at the end speaks for this run and not for the
        // one before.
        doc->SetModifiedFlag(false);
        ASSERT_NO_FATAL_FAILURE(Run(kCmdInsertLabel));
        Last<CDlgSelMapLabel>()->YesButton()->click();
        auto* block = Last<CDlgMapLabel>();
        ASSERT_NE(block, nullptr);
        // Outside the wizard there is no earlier step to return to.
        EXPECT_TRUE(block->PreviousButton()->isHidden());
        EXPECT_EQ(block->TextEdit(QStringLiteral("Company"))->text(), QStringLiteral("Survey Co."));
        // The expected result for empty fields; the pick branch replaces it with real coordinates.
        double x = zr::MapLabelInfo::kUnplaced;
        double y = zr::MapLabelInfo::kUnplaced;
        if (pick) {
            zr::CDlgMapView* view = window->GetMapView();
            ASSERT_NE(view, nullptr);
            // Shown first, so that the hiding by OnLocation() and the return after the click can
            // both be observed.
            block->show();
            ASSERT_TRUE(block->OnLocation());
            EXPECT_FALSE(block->isVisible());
            const QPoint at(120, 90);
            // The click goes to the viewport, whose pixel coordinates DeviceToMap() converts
            // below. One left click ends the pick session and brings the dialog back.
            QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, at);
            EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
            EXPECT_TRUE(block->isVisible());
            const zr::model::MapDrawContext* dc = Page().GetDrawContext();
            // Pixels are turned into map units and those into page units, the unit of the X and Y
            // fields.
            const zr::model::D2DPoint onPage = dc->MapToPage(dc->DeviceToMap(at));
            EXPECT_EQ(block->XEdit()->text(), QString::asprintf("%0.3f", onPage.x));
            EXPECT_EQ(block->YEdit()->text(), QString::asprintf("%0.3f", onPage.y));
            // Taken from the field and not from onPage, because the block gets the rounded text: a
            // page position of 1.23456 is shown, and then stored, as 1.235.
            x = block->XEdit()->text().toDouble();
            y = block->YEdit()->text().toDouble();
        } else {
            block->XEdit()->clear();
            block->YEdit()->clear();
        }
        block->CompleteButton()->click();
        Settle();
        ASSERT_NE(Block(), nullptr);
        EXPECT_EQ(Block()->Style, 1);
        EXPECT_EQ(Block()->Info.company, QStringLiteral("Survey Co."));
        EXPECT_DOUBLE_EQ(Block()->Info.x, x);
        EXPECT_DOUBLE_EQ(Block()->Info.y, y);
        EXPECT_EQ(Page().FindGroup(zr::model::kKeyFrame), nullptr) << "only the title block";
        EXPECT_TRUE(doc->IsModified());
    }
}

// The position outlives the style it was entered for. The simple dialog is never given one here,
// yet its block lands at the 5.5 and 6 of the standard run. The wizard's simple block ignores them
// and also overwrites the stored X.
TEST_F(LayoutLabelCommand, NoAfterAStandardRunKeepsTheStoredPositionButTheWizardsSimpleBlockDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(Run(kCmdInsertLabel));
    Last<CDlgSelMapLabel>()->YesButton()->click();
    Last<CDlgMapLabel>()->XEdit()->setText(QStringLiteral("5.5"));
    Last<CDlgMapLabel>()->YEdit()->setText(QStringLiteral("6"));
    Last<CDlgMapLabel>()->CompleteButton()->click();
    Settle();

    ASSERT_NO_FATAL_FAILURE(Run(kCmdInsertLabel));
    Last<CDlgSelMapLabel>()->NoButton()->click();
    auto* title = Last<CDlgFigureTitle>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->PreviousButton()->isHidden());
    title->MapIdEdit()->setText(QStringLiteral("K-49"));
    title->CompleteButton()->click();
    Settle();
    ASSERT_NE(Block(), nullptr);
    // Style 0 is the simple block behind No, style 1 the standard block behind Yes.
    EXPECT_EQ(Block()->Style, 0);
    EXPECT_EQ(Block()->Info.mapId, QStringLiteral("K-49"));
    EXPECT_DOUBLE_EQ(Block()->Info.x, 5.5);
    EXPECT_DOUBLE_EQ(Block()->Info.y, 6.0);

    // The wizard's simple block goes to its default place all the same.
    ASSERT_NO_FATAL_FAILURE(Run(kCmdDrawBaseMap));
    Last<CDlgBasemapLayout>()->NextButton()->click();
    // Ends the detail step with the result of Next without pressing its button, so its field
    // checks play no part here.
    Last<QDialog>()->done(zr::document::kDetailsNext);
    ASSERT_NE(Last<CDlgFigureTitle>(), nullptr);
    Last<CDlgFigureTitle>()->CompleteButton()->click();
    Settle();
    ASSERT_NE(Block(), nullptr);
    EXPECT_EQ(Block()->Style, 0);
    EXPECT_DOUBLE_EQ(Block()->Info.x, zr::MapLabelInfo::kUnplaced);
    EXPECT_DOUBLE_EQ(Block()->Info.y, zr::MapLabelInfo::kUnplaced);
    EXPECT_EQ(Stored("X"), QStringLiteral("9999.9"));
}

TEST_F(LayoutLabelCommand, CancellingTheTitleDialogChangesNothing)
{
    for (bool standard : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(Run(kCmdInsertLabel));
        (standard ? Last<CDlgSelMapLabel>()->YesButton() : Last<CDlgSelMapLabel>()->NoButton())->click();
        // Both title dialogs derive from this class, so one cast serves the Yes and the No branch.
        auto* dlg = Last<zr::layout::BaseMapTitleDialog>();
        ASSERT_NE(dlg, nullptr);
        dlg->TextEdit(QStringLiteral("MapName"))->setText(QStringLiteral("Typed"));
        dlg->reject();
        Settle();
        EXPECT_EQ(Block(), nullptr);
        EXPECT_FALSE(doc->IsModified());
        // The typed name must not reach the stored settings either, or the next run would open
        // with it.
        EXPECT_TRUE(Stored("MapName").isEmpty());
    }
}

TEST_F(LayoutLabelCommand, BothCommandsNeedAMapWindowInFront)
{
    EXPECT_TRUE(Enabled(kCmdInsertLabel));
    EXPECT_TRUE(Enabled(kCmdDrawBaseMap));
    // Closes the test's map window, after which neither command has a page to work on.
    ASSERT_TRUE(window->CloseWithoutSaving());
    Settle();
    EXPECT_FALSE(Enabled(kCmdInsertLabel));
    EXPECT_FALSE(Enabled(kCmdDrawBaseMap));
}

TEST_F(LayoutLabelCommand, ClosingTheMapUnderAnOpenDialogEndsTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(Run(kCmdDrawBaseMap));
    Last<CDlgBasemapLayout>()->NextButton()->click();
    Last<QDialog>()->done(zr::document::kDetailsNext);
    // A QPointer turns null when the dialog is destroyed, so it can be checked without touching a
    // dead object.
    QPointer<CDlgFigureTitle> title = Last<CDlgFigureTitle>();
    ASSERT_FALSE(title.isNull());
    // Connected before the map is closed, or the rejection would go unrecorded.
    QObject::connect(title, &QDialog::finished, title, [this](int r) { lastResult = r; });
    ASSERT_NO_FATAL_FAILURE(ExpectClosingTheMapRejects(title.data()));
    // A further step would have been added at the back as a live dialog; null shows that the last
    // entry is the destroyed one.
    EXPECT_EQ(opened.back().data(), nullptr) << "no step ran after it";
}

} // namespace
