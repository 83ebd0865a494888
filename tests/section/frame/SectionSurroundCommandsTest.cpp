// The ways into the surround dialogs of a section window: the view's "Draw
// North Arrow", "Draw Label" and "Draw Scale Bar" wait for the user to mark
// the place on the page (a marquee, or a click for the scale bar), then show
// their dialog, whose OK makes the item there; the layer pane's
// "Properties" of an item edits it in one undo step.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "libs/geodesy/CUnitList.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CNorthArrow.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgLabelProperty.h"
#include "section/dialogs/CDlgNorthArrowProperty.h"
#include "section/dialogs/CDlgScaleProperty.h"
#include "section/dialogs/SectionSurroundItems.h"
#include "section/frame/SectionSurroundCommands.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace section_surround_commands_tests {

using namespace zr;

// Runs the surround commands against a freshly made section map and checks the items that end up
// on its page. A placement command leaves a hidden dialog waiting in the view; a simulated drag
// gives that dialog its range, and accepting it creates the item, which the tests then look up by
// name in a plan view. Editing takes the other path: an item selected in the pane's tree opens a
// modal dialog, answered by a scripted runner. Handlers, hooks and scripted mode outlast a single
// test, so tear-down resets them.
class SectionSurroundCommands : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        items::RegisterMapItemGroupTypes();
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes());
        InstallSectionSurroundCommands();
        ZrUiScript::SetScripted(true);
        // Fills the three pointers that every test dereferences, so a fatal failure here has to
        // end the set-up.
        ASSERT_NO_FATAL_FAILURE(NewSectionMap(QStringLiteral("Surround.zsec"), pane, view, page));
        // A fixed size keeps the pixel positions used by the drags, at most (160, 180), inside the
        // view.
        view->resize(600, 400);
        // Drops what was recorded while the map was being made, so that the message checks see
        // only what the test's own commands show.
        ZrUiScript::ClearRecords();
    }
    void TearDown() override
    {
        // The handlers belong to the class, not to one view, so they would otherwise carry over
        // into later tests.
        for (int id : {CDlgSecView::kCmdNorthArrow, CDlgSecView::kCmdLabel, CDlgSecView::kCmdScaleBar})
            CDlgSecView::SetDialogCommand(id, {});
        CSectionGroupTools::ClearHooks();
        ZrUiScript::SetScripted(false);
        sectionframetest::SectionFrameTest::TearDown();
        // Comes last, so that the wait also covers clearing started by the base tear-down.
        model::CBaseGroup::WaitForClearing();
    }

    // A left-button drag on the view from a to b.
    void Drag(QPoint a, QPoint b)
    {
        // Calls the view's handlers directly, with no event loop involved. Equal points make a
        // plain click, as the scale bar test uses.
        view->HandleMousePress(a, Qt::LeftButton);
        view->HandleMouseMove(b, Qt::LeftButton);
        view->HandleMouseRelease(b, Qt::LeftButton);
    }

    // Borrowed pointers, set anew for each test; the fixture does not delete them.
    CSectionGroupTools* pane = nullptr;
    CDlgSecView* view = nullptr;
    model::ZrSecBasemap* page = nullptr;
};

TEST_F(SectionSurroundCommands, TheCommandsAreEnabledWithASectionDocument)
{
    for (int id : {CDlgSecView::kCmdNorthArrow, CDlgSecView::kCmdLabel, CDlgSecView::kCmdScaleBar}) {
        SCOPED_TRACE(id);
        ZrCommandState state;
        ASSERT_TRUE(view->OnUpdateCommand(id, state));
        EXPECT_TRUE(state.enabled);
    }
}

// A marquee too small is ignored and the view goes on waiting; a real one
// shows the dialog with that range, and its OK puts the arrow in the middle
// of it. A second command replaces a dialog still waiting.
TEST_F(SectionSurroundCommands, NorthArrowIsPlacedInTheMarquee)
{
    ASSERT_TRUE(view->OnCommand(CDlgSecView::kCmdLabel));
    QPointer<CZoralDialogEx> waiting = view->PlacementDialog();
    ASSERT_NE(qobject_cast<section::CDlgLabelProperty*>(waiting.data()), nullptr);

    ASSERT_TRUE(view->OnCommand(CDlgSecView::kCmdNorthArrow));
    auto* dialog = qobject_cast<section::CDlgNorthArrowProperty*>(view->PlacementDialog());
    ASSERT_NE(dialog, nullptr);
    // Qt destroys an object passed to deleteLater only when its DeferredDelete event is delivered.
    // No event loop runs here, so the event is sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(waiting.isNull()) << "the title block dialog waiting before is gone";
    EXPECT_EQ(view->MouseMode(), secmode::kPlaceRect);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_FALSE(ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(ZrUiScript::ShownMessages().last(), QStringLiteral("Marquee to specify the north arrow size!"));
    EXPECT_EQ(ZrUiScript::ShownCaptions().last(), QStringLiteral("Tip!"));

    // The drag is 60 pixels high but only 2 wide, so one thin side is enough for it to be ignored.
    Drag(QPoint(100, 100), QPoint(102, 160));
    EXPECT_EQ(view->PlacementDialog(), dialog) << "a marquee 2 pixels wide is ignored";
    EXPECT_EQ(view->MouseMode(), secmode::kPlaceRect);
    EXPECT_FALSE(dialog->HasRange());

    Drag(QPoint(100, 100), QPoint(160, 180));
    // The view has let go of the dialog, but the local pointer stays valid because the dialog is
    // still open.
    EXPECT_EQ(view->PlacementDialog(), nullptr);
    EXPECT_EQ(view->MouseMode(), secmode::kPlain);
    ASSERT_TRUE(dialog->HasRange());
    EXPECT_TRUE(dialog->isVisible());
    // A copy, since the values are needed after the dialog has closed.
    const CZoralDialogEx::PageRange r = dialog->GetRange();
    EXPECT_LT(r.xMin, r.xMax);
    EXPECT_LT(r.yMin, r.yMax);

    QPointer<section::CDlgNorthArrowProperty> alive(dialog);
    dialog->AzimuthEdit()->setText(QStringLiteral("30"));
    dialog->accept();
    const int baseMap = section::FindBaseMapView(*page);
    auto* arrow = dynamic_cast<items::CNorthArrow*>(page->FindGroupInView(section::kSurroundNorthArrowName, baseMap));
    ASSERT_NE(arrow, nullptr);
    EXPECT_DOUBLE_EQ(arrow->X, (r.xMin + r.xMax) / 2.0);
    EXPECT_DOUBLE_EQ(arrow->Y, (r.yMin + r.yMax) / 2.0);
    // The size follows the height of the range, not its width: a range 8 high gives a factor of 4.
    EXPECT_NEAR(arrow->SizeFactor, (r.yMax - r.yMin) / 2.0, 1e-6);
    EXPECT_TRUE(view->GetSecDoc()->IsModified());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the shown dialog deletes itself when closed";
}

// The scale bar takes a click: its labels start there, in the plan view
// chosen.
TEST_F(SectionSurroundCommands, ScaleBarIsPlacedAtTheClickInItsPlanView)
{
    const int plan = page->FindOrAddView(QStringLiteral("Plan"), -1, model::D2DBox(2, 12, 2, 10),
                                         model::kViewKindPlan, model::kSecTreeImagePlan);
    // The scale is set before the command runs, because the bar's length is derived from it.
    page->GetViewById(plan)->dScale = 500.0;
    page->RebuildLayerTree(false);
    ASSERT_TRUE(view->OnCommand(CDlgSecView::kCmdScaleBar));
    auto* dialog = qobject_cast<section::CDlgScaleProperty*>(view->PlacementDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(view->MouseMode(), secmode::kPlacePoint);
    EXPECT_EQ(ZrUiScript::ShownMessages().last(),
              QStringLiteral("Locate center position of scalebar with left mouse button."));

    Drag(QPoint(120, 130), QPoint(120, 130));
    ASSERT_TRUE(dialog->HasRange());
    const CZoralDialogEx::PageRange r = dialog->GetRange();
    EXPECT_EQ(r.xMin, r.xMax);
    EXPECT_EQ(r.yMin, r.yMax);
    dialog->accept();
    auto* bar = dynamic_cast<items::CMapScaleBar*>(page->FindGroupInView(section::kSurroundScaleBarName, plan));
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->X, r.xMin);
    EXPECT_DOUBLE_EQ(bar->Y, r.yMax);
    // The ground length is the plan's scale divided by the ratio of the bar's unit: a ratio of 1
    // gives 500, and 0.3048 gives about 1640.
    EXPECT_DOUBLE_EQ(bar->GroundDistance, 500.0 / CUnitList().findRatioInProj(bar->UnitText));
}

// "Properties" of the arrow in the pane: its dialog on that arrow, showing
// its azimuth; OK with another one is a single undo step.
TEST_F(SectionSurroundCommands, PropertiesEditTheItemInOneUndoStep)
{
    items::CNorthArrow* arrow =
        section::PlaceSectionNorthArrow(*page, view->GetSecDoc(), model::D2DBox(20, 24, 2, 6), 30.0, 0);
    ASSERT_NE(arrow, nullptr);
    page->RebuildLayerTree(false);
    QTreeWidgetItem* item = nullptr;
    // The recursive search can also match a parent node of the same name, so only an entry without
    // children is taken.
    for (QTreeWidgetItem* i :
         pane->Tree()->findItems(section::kSurroundNorthArrowName, Qt::MatchExactly | Qt::MatchRecursive))
        if (i->childCount() == 0)
            item = i;
    ASSERT_NE(item, nullptr);
    pane->Tree()->setCurrentItem(item);

    model::CSecHTYStack* history = page->GetHistory();
    // The count is compared relative to this value, so steps recorded earlier do not matter.
    const int before = history->GetCount();
    QString shown;
    items::CNorthArrow* edited = nullptr;
    // The runner is called while OnCommand is still running and stands in for the user. Any other
    // dialog is rejected, which leaves edited null and fails the check below.
    ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dlg = dynamic_cast<section::CDlgNorthArrowProperty*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        edited = dlg->m_pGroup;
        shown = dlg->AzimuthEdit()->text();
        dlg->AzimuthEdit()->setText(QStringLiteral("45"));
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(pane->OnCommand(CSectionGroupTools::kCmdLayerProperties));
    EXPECT_EQ(edited, arrow);
    EXPECT_EQ(shown, QStringLiteral("30"));
    EXPECT_EQ(history->GetCount(), before + 1);
    const int baseMap = section::FindBaseMapView(*page);
    // Looked up again, so the check does not rely on the edit keeping the same object.
    auto* now = dynamic_cast<items::CNorthArrow*>(page->FindGroupInView(section::kSurroundNorthArrowName, baseMap));
    ASSERT_NE(now, nullptr);
    // The angle is stored in radians and runs opposite to the azimuth: 360 - 45 = 315 degrees.
    EXPECT_NEAR(now->Angle * 180.0 / std::numbers::pi, 315.0, 1e-4);
    // The edit leaves the position alone: the middle of 20 to 24 is 22.
    EXPECT_DOUBLE_EQ(now->X, 22.0);

    // One undo must bring back the azimuth of 30, stored as 360 - 30 = 330 degrees.
    history->Undo();
    now = dynamic_cast<items::CNorthArrow*>(page->FindGroupInView(section::kSurroundNorthArrowName, baseMap));
    ASSERT_NE(now, nullptr);
    EXPECT_NEAR(now->Angle * 180.0 / std::numbers::pi, 330.0, 1e-4);
}

} // namespace section_surround_commands_tests
