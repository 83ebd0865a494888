// The section view's commands and their update rules, its keys, its
// right-button menu, drawing on a layer with the drawing toolbar and the
// double click (grid colours and their legends, drawing on other layers).
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/layer/LayerTools.h"
#include "map/items/CLegend.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapContextMenu.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapMenuPopup.h"
#include "map/view/ZrCADToolBar.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLegend.h"
#include "tests/section/view/SecViewTestPage.h"
#include "tests/section/view/SecViewTestSupport.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::test::SecTestGroup;

namespace sec_command_tests {

// The test layer whose box goes where the layer is moved.
class MovingBox : public SecTestGroup {
protected:
    // The move and nudge tests read the new place back through GetMapExtent, so both edges of an
    // axis take the same offset and the size stays as it was. With dx 1.5 a box starting at x 2.0
    // starts at 3.5 afterwards.
    void OffsetOwnGeometry(double dx, double dy) override
    {
        box.xmin += dx;
        box.xmax += dx;
        box.ymin += dy;
        box.ymax += dy;
    }
};

// Main view "s.zsec" (id 1) with layer "Box"; a group view "Sections" with
// one section "S1" holding layer "Line"; an item view "Title".
struct CmdHarness {
    // Declared before the view because the view is opened on this document. Members are destroyed
    // in reverse order, so the view goes first.
    std::unique_ptr<CSecDoc> doc;
    std::unique_ptr<CDlgSecView> view;
    // Borrowed pointers: the page takes ownership of both layers in MakeHarness. A deleted layer
    // is looked up by name in the tests instead of being read through these.
    SecTestGroup* box = nullptr;
    SecTestGroup* line = nullptr;
    // The ids stay -1 until MakeHarness fills them. The view also reports -1 when no view is
    // current.
    int mainId = -1;
    int groupId = -1;
    int sectionId = -1;
    int itemId = -1;

    // Asked from the document on every call, since MakeHarness gives its own page pointer away
    // when it opens the view.
    model::ZrSecBasemap* page() const { return doc->GetSectionMap(); }
    model::CSecHTYStack* history() const { return page()->GetHistory(); }
    QWidget* port() const { return view->Viewport(); }
    void Select(CBaseGroup* layer) { view->SetCurrentGroup(layer); }
    // Asks the update rule and not the command itself, so nothing is executed. The EXPECT also
    // fails when the view does not know the id, so a default state cannot pass for a real answer.
    // ASSERT would not compile here, because the function returns a value.
    bool Enabled(int id) const
    {
        ZrCommandState s;
        EXPECT_TRUE(view->OnUpdateCommand(id, s)) << id;
        return s.enabled;
    }
    bool Checked(int id) const
    {
        ZrCommandState s;
        EXPECT_TRUE(view->OnUpdateCommand(id, s)) << id;
        return s.checked;
    }
};

// Builds the page completely, with layers and nested views, before the view is opened on it. The
// order matters for the ids: a view needs its parent's id, and a layer needs the id of the view it
// goes into.
std::unique_ptr<CmdHarness> MakeHarness()
{
    auto h = std::make_unique<CmdHarness>();
    h->doc = std::make_unique<CSecDoc>();
    h->doc->OnNewDocument();
    SecTestGroup* first = nullptr;
    auto page = test::MakeSecTestPage(QStringLiteral("s.zsec"), &first);
    // The page's first layer already sits in the main view, so its view id serves as the parent id
    // for what is added below.
    h->mainId = first->GetViewId();
    auto box = std::make_unique<MovingBox>();
    box->name = QStringLiteral("Box");
    box->box = first->box;
    // Taken before the std::move below, which leaves the unique_ptr null.
    h->box = box.get();
    page->AddGroup(QStringLiteral("Box"), std::move(box), QStringLiteral("s.zsec"), h->mainId, false);
    // The rectangles nest: the section (3 to 17 by 3 to 7) lies inside the group (2 to 18 by 2 to
    // 8), and the line layer (4 to 16 by 4 to 6) inside the section. No view or layer added here
    // starts below 2, which the paper double click test relies on.
    h->groupId = page->FindOrAddView(QStringLiteral("Sections"), h->mainId, D2DBox(2, 18, 2, 8),
                                     model::kViewKindSectionSet, 3);
    h->sectionId = page->FindOrAddView(QStringLiteral("S1"), h->groupId, D2DBox(3, 17, 3, 7),
                                       model::kViewKindSection, 5);
    h->itemId = page->FindOrAddView(QStringLiteral("Title"), h->mainId, D2DBox(2, 6, 12, 14), model::kViewKindItem, 1);
    auto line = std::make_unique<MovingBox>();
    line->name = QStringLiteral("Line");
    line->box = D2DBox(4, 16, 4, 6);
    h->line = line.get();
    page->AddGroup(QStringLiteral("Line"), std::move(line), QStringLiteral("S1"), h->sectionId, false);
    // The page is handed over here, so from now on it is reached through page(). The tests' pixel
    // positions, such as (100, 100) and (200, 150), refer to a view opened at this size.
    h->view = test::OpenSecTestView(*h->doc, std::move(page), QSize(420, 320), test::kSecViewShownIdle);
    // The key tests send their events to the viewport, so it gets the focus once here.
    h->port()->setFocus();
    return h;
}

// Adds a curve with a single part straight to the layer. The returned pointer is borrowed and is
// good only while the feature exists. A test that wants the addition to be undoable records it in
// the history itself.
model::D2CurveFeature* AddCurve(CBaseGroup* layer, const std::vector<D2DPoint>& pts)
{
    auto c = std::make_unique<model::D2CurveFeature>();
    auto part = std::make_unique<model::D2Polyline>();
    for (const D2DPoint& p : pts)
        part->AddPoint(p.x, p.y);
    c->AddPart(std::move(part));
    model::D2CurveFeature* raw = c.get();
    layer->AddCurve(std::move(c));
    return raw;
}

// Common ground for the tests. The dialog runner, the menu runner, the colour tool and the drawing
// toolbar are shared by all tests in the process, so whatever a test installs there has to be
// taken out again.
class SecCommands : public ::testing::Test {
protected:
    void SetUp() override { ZrUiScript::SetScripted(true); }
    void TearDown() override
    {
        // The runners capture locals of the test body by reference. Those are gone when TearDown
        // runs, so a runner left in place would write through dangling references in a later test.
        ZrModalDialog::SetRunner({});
        SetMapMenuRunner({});
        CDlgSecView::SetColourTool({});
        // The toolbar may not exist if no test has asked for it yet, hence the lookup that can
        // give null.
        if (ZrCADToolBar* bar = FindCadToolBar())
            bar->AttachView(nullptr);
    }
};

// ---- commands and update rules ----------------------------------------------

TEST_F(SecCommands, NavigationToolsToggleAndReplaceEachOther)
{
    auto h = MakeHarness();
    h->view->OnCommand(ZrPageView::kCmdPan);
    EXPECT_EQ(h->view->Operation(), MapViewOperation::Pan);
    EXPECT_TRUE(h->Checked(ZrPageView::kCmdPan));
    // The same command a second time switches the tool off. Pan is then started once more so that
    // zooming has an active tool to replace.
    h->view->OnCommand(ZrPageView::kCmdPan);
    EXPECT_EQ(h->view->Operation(), MapViewOperation::None);
    h->view->OnCommand(ZrPageView::kCmdPan);
    h->view->OnCommand(ZrPageView::kCmdZoomIn);
    EXPECT_EQ(h->view->Operation(), MapViewOperation::ZoomIn);
    EXPECT_FALSE(h->Checked(ZrPageView::kCmdPan));
}

TEST_F(SecCommands, SelectionToolsSetKindAndClearWhatTheyStandFor)
{
    auto h = MakeHarness();
    h->Select(h->box);
    // A navigation tool is switched on first, so that the selection tool is seen to end it as well
    // as to drop the layer.
    h->view->OnCommand(ZrPageView::kCmdPan);
    h->view->OnCommand(CDlgSecView::kCmdViewSelectionTool);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::View);
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_EQ(h->view->Operation(), MapViewOperation::None);

    // Gives the layer tool a current view to clear; without it the check for -1 would pass even if
    // the tool cleared nothing.
    h->view->SetCurrentView(h->groupId);
    h->view->OnCommand(CDlgSecView::kCmdLayerSelectionTool);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::Layer);
    EXPECT_EQ(h->view->CurrentViewId(), -1);

    h->view->OnCommand(CDlgSecView::kCmdCursorTool);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::Cursor);
    EXPECT_TRUE(h->Checked(CDlgSecView::kCmdCursorTool));
    EXPECT_FALSE(h->Checked(CDlgSecView::kCmdLayerSelectionTool));
}

// Runs the update rules over a table of selections. Label and symbol editing need a layer;
// deleting needs a layer, a group view or a section view, but is refused for the main view and for
// item views.
TEST_F(SecCommands, UpdateRulesFollowTheSelection)
{
    struct Case {
        const char* what;
        int layer; // 0 none, 1 Box
        int view;  // 0 none, else which view is current
        bool labelEditing;
        bool deleteSelection;
    };
    // Made before the table, because the cases hold the view ids of this page.
    auto h = MakeHarness();
    const Case cases[] = {
        {"nothing", 0, 0, false, false},
        {"a layer", 1, 0, true, true},
        {"a group view", 0, h->groupId, false, true},
        {"a section view", 0, h->sectionId, false, true},
        {"the main view", 0, h->mainId, false, false},
        {"an item view", 0, h->itemId, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one harness, so both kinds of selection are cleared first. Otherwise the
        // layer of the second case would still enable commands in the later ones.
        h->view->SetCurrentGroup(nullptr);
        h->view->SetCurrentViewId(-1);
        if (c.layer)
            h->Select(h->box);
        // Zero stands for no view in the table, so this works only while the page's view ids are
        // not zero.
        if (c.view)
            h->view->SetCurrentView(c.view);
        EXPECT_EQ(h->Enabled(CDlgSecView::kCmdLabelEditing), c.labelEditing);
        EXPECT_EQ(h->Enabled(CDlgSecView::kCmdPointSymbolEditing), c.labelEditing);
        EXPECT_EQ(h->Enabled(CDlgSecView::kCmdDeleteSelection), c.deleteSelection);
    }
    // Undo follows the history.
    EXPECT_FALSE(h->Enabled(CDlgSecView::kCmdLastStep));
    h->Select(h->box);
    // One deletion leaves one step to undo and none to redo, which is what the two checks below
    // tell apart.
    h->view->DeleteSelection();
    EXPECT_TRUE(h->Enabled(CDlgSecView::kCmdLastStep));
    EXPECT_FALSE(h->Enabled(CDlgSecView::kCmdNextStep));
}

TEST_F(SecCommands, DialogCommandsRunTheirHookAndRebuildOnlyOnOk)
{
    auto h = MakeHarness();
    bool answer = false;
    int runs = 0;
    // The hook's result decides what follows: false leaves the document unmodified, true marks it
    // modified. The command counts as handled in both cases, so OnCommand returns true even when
    // the hook answers false.
    CDlgSecView::SetDialogCommand(CDlgSecView::kCmdMergeSection,
                                  {[&](CDlgSecView&) {
                                       ++runs;
                                       return answer;
                                   },
                                   nullptr, true});
    EXPECT_TRUE(h->Enabled(CDlgSecView::kCmdMergeSection));
    EXPECT_TRUE(h->view->OnCommand(CDlgSecView::kCmdMergeSection));
    EXPECT_FALSE(h->doc->IsModified());
    answer = true;
    h->view->OnCommand(CDlgSecView::kCmdMergeSection);
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(runs, 2);
    // An empty entry removes the hook, and OnCommand then reports the command as not handled. It
    // also keeps the lambda from outliving the locals it refers to.
    CDlgSecView::SetDialogCommand(CDlgSecView::kCmdMergeSection, {});
    EXPECT_FALSE(h->view->OnCommand(CDlgSecView::kCmdMergeSection));
}

TEST_F(SecCommands, MoveDialogMovesTheCurrentLayerInOneUndoStep)
{
    auto h = MakeHarness();
    h->box->movable = false; // the dialog moves any layer
    h->Select(h->box);
    // The runner stands in for showing the dialog and gets the one the command has built. The cast
    // is to a reference, so a dialog of another type throws and fails the test.
    ZrModalDialog::SetRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<layer::CDlgMoveViewGroup&>(d);
        dlg.XEdit()->setText(QStringLiteral("1.5"));
        dlg.YEdit()->setText(QStringLiteral("-2"));
        EXPECT_TRUE(dlg.OnMove());
        return int(QDialog::Accepted);
    });
    const int before = h->history()->GetCount();
    h->view->OnCommand(CDlgSecView::kCmdMoveDialog);
    // The layer starts at (2, 2): 2 + 1.5 gives 3.5 and 2 - 2 gives 0.
    EXPECT_NEAR(h->box->GetMapExtent()->xmin, 3.5, 1e-9);
    EXPECT_NEAR(h->box->GetMapExtent()->ymin, 0.0, 1e-9);
    EXPECT_EQ(h->history()->GetCount(), before + 1);
    EXPECT_TRUE(h->doc->IsModified());
    // One undo takes the whole move back, so xmin returns from 3.5 to 2.0.
    h->view->LastStep();
    EXPECT_NEAR(h->box->GetMapExtent()->xmin, 2.0, 1e-9);
}

TEST_F(SecCommands, LabelEditingPutsAnEditedCopyInPlaceInOneUndoStep)
{
    auto h = MakeHarness();
    // Gives the layer one label, so that the copy can be checked for its contents below.
    auto label = std::make_unique<model::D2AnnoteFeature>();
    label->SetText(QStringLiteral("A"));
    h->box->AddAnnote(std::move(label));
    h->Select(h->box);
    int shown = 0;
    // Accepts without changing anything: OK alone is enough to put the copy in place and record a
    // step.
    ZrModalDialog::SetRunner([&](QDialog&) {
        ++shown;
        return int(QDialog::Accepted);
    });
    const int before = h->history()->GetCount();
    h->view->OnCommand(CDlgSecView::kCmdLabelEditing);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(h->history()->GetCount(), before + 1);
    CBaseGroup* current = h->view->GetCurrentGroup();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, h->box); // the history keeps the original
    EXPECT_EQ(current->GetName(), QStringLiteral("Box"));
    EXPECT_EQ(current->GetAnnoteCount(), 1);
    EXPECT_TRUE(h->doc->IsModified());
    h->view->LastStep();
    // Compares the pointer and not just the name, because undo has to bring back the original
    // object, not another copy of it.
    EXPECT_EQ(h->page()->FindGroupInView("Box", h->mainId), h->box);

    // Cancelled: nothing recorded.
    ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    // The original is chosen explicitly, as the copy was the current layer before the undo.
    h->Select(h->box);
    const int now = h->history()->GetCount();
    h->view->OnCommand(CDlgSecView::kCmdLabelEditing);
    EXPECT_EQ(h->history()->GetCount(), now);
}

// ---- deleting -----------------------------------------------------------------

TEST_F(SecCommands, DeleteKeyTakesTheLayerAndUndoBringsItBack)
{
    auto h = MakeHarness();
    h->Select(h->box);
    // Goes through the key handling of the viewport, unlike the tests that call DeleteSelection
    // directly.
    QTest::keyClick(h->port(), Qt::Key_Delete);
    EXPECT_EQ(h->page()->FindGroupInView("Box", h->mainId), nullptr);
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_TRUE(h->doc->IsModified());
    h->view->LastStep();
    EXPECT_NE(h->page()->FindGroupInView("Box", h->mainId), nullptr);
}

TEST_F(SecCommands, DeleteKeyWithOnlyAViewCurrentDoesNothing)
{
    auto h = MakeHarness();
    // The update rule does enable deletion for a group view, but the key acts on layers only.
    // Removing a view is left to the menu, as the next test shows.
    h->view->SetCurrentView(h->groupId);
    QTest::keyClick(h->port(), Qt::Key_Delete);
    EXPECT_NE(h->page()->GetViewById(h->groupId), nullptr);
    EXPECT_FALSE(h->doc->IsModified());
}

TEST_F(SecCommands, DeleteViewFromTheMenuTakesItsDescendantsAndUndoRestoresThemWithLayers)
{
    auto h = MakeHarness();
    h->view->SetCurrentView(h->groupId);
    int offered = 0;
    // The runner replaces the popup and returns the id of the chosen item. It answers with the
    // delete id even if the item is absent, so the count is needed to prove that the item was
    // offered under the right text.
    SetMapMenuRunner([&](const MapMenu& menu, QPoint) {
        const MapMenuItem* item = FindMapMenuItem(menu, CDlgSecView::kMenuDeleteSelection);
        offered += item && item->text == QStringLiteral("Delete View");
        return CDlgSecView::kMenuDeleteSelection;
    });
    QTest::mouseClick(h->port(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(offered, 1);
    // Deleting the group view also takes the section below it and the layer inside that section.
    EXPECT_EQ(h->page()->GetViewById(h->groupId), nullptr);
    EXPECT_EQ(h->page()->GetViewById(h->sectionId), nullptr);
    EXPECT_EQ(h->page()->FindGroupInView("Line", h->sectionId), nullptr);
    EXPECT_EQ(h->view->CurrentViewId(), -1);
    // A single undo step brings back both levels of views and the layer, so the deletion must have
    // been recorded as one unit.
    h->view->LastStep();
    EXPECT_NE(h->page()->GetViewById(h->groupId), nullptr);
    EXPECT_NE(h->page()->GetViewById(h->sectionId), nullptr);
    EXPECT_NE(h->page()->FindGroupInView("Line", h->sectionId), nullptr);
}

// ---- keys -----------------------------------------------------------------------

TEST_F(SecCommands, EscapeClearsTheSelection)
{
    auto h = MakeHarness();
    h->Select(h->box);
    // With a layer selected and a zoom tool active, one press of Escape clears both.
    h->view->OnCommand(ZrPageView::kCmdZoomIn);
    QTest::keyClick(h->port(), Qt::Key_Escape);
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_EQ(h->view->Operation(), MapViewOperation::None);
    h->view->SetCurrentView(h->groupId);
    QTest::keyClick(h->port(), Qt::Key_Escape);
    EXPECT_EQ(h->view->CurrentViewId(), -1);
}

TEST_F(SecCommands, ArrowKeysNudgeOnlyAMovableLayerAndMarkModified)
{
    struct Case {
        int key;
        bool movable;
        double dx, dy;
    };
    // Up lowers y and Down raises it, so page y grows downwards: from 2.0, Up gives 1.9 and Down
    // 2.1. The last case is a layer that may not be moved, which must stay put.
    const Case cases[] = {
        {Qt::Key_Right, true, 0.1, 0.0}, {Qt::Key_Left, true, -0.1, 0.0}, {Qt::Key_Up, true, 0.0, -0.1},
        {Qt::Key_Down, true, 0.0, 0.1},  {Qt::Key_Right, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh page for every key, since nudges on a shared one would add up and the expected
        // positions all start from 2.0.
        auto h = MakeHarness();
        h->box->movable = c.movable;
        h->Select(h->box);
        const int records = h->history()->GetCount();
        QTest::keyClick(h->port(), Qt::Key(c.key));
        EXPECT_NEAR(h->box->GetMapExtent()->xmin, 2.0 + c.dx, 1e-9);
        EXPECT_NEAR(h->box->GetMapExtent()->ymin, 2.0 + c.dy, 1e-9);
        // A refused nudge must also leave the document unmodified, so the flag equals the movable
        // setting.
        EXPECT_EQ(h->doc->IsModified(), c.movable);
        EXPECT_EQ(h->history()->GetCount(), records); // not an undo step
    }
}

// ---- right-button menu ------------------------------------------------------------

TEST_F(SecCommands, MenuHoldsTheItemsOfTheSelectionKind)
{
    struct Case {
        const char* what;
        SecSelectKind kind;
        bool layer;
        std::vector<int> front; // the ids before "Pan" (0: a separator)
    };
    // The position of the move item depends on the case: before the separator for view selection,
    // after it when a layer is selected, and absent when there is nothing to move.
    const int manager = CDlgSecView::kCmdLayerManagement;
    const int del = CDlgSecView::kMenuDeleteSelection;
    const int move = CDlgSecView::kMenuMove;
    const Case cases[] = {
        {"view selection", SecSelectKind::View, false, {manager, del, move, 0}},
        {"layer selection, no layer", SecSelectKind::Layer, false, {manager, del, 0}},
        {"layer selection with a layer", SecSelectKind::Layer, true, {manager, del, 0, move}},
        {"cursor", SecSelectKind::Cursor, false, {manager, 0}},
    };
    auto h = MakeHarness();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->view->SetCurrentGroup(c.layer ? h->box : nullptr);
        h->view->SetSelectKind(c.kind);
        const MapMenu menu = h->view->BuildContextMenu();
        // An ASSERT, because the loop below indexes the menu by the expected list. For the cursor
        // case that is 2 + 8 = 10 entries.
        ASSERT_EQ(menu.size(), c.front.size() + 8); // the navigation items and the paper border
        for (size_t i = 0; i < c.front.size(); ++i)
            EXPECT_EQ(menu[i].id, c.front[i]) << i;
        EXPECT_EQ(menu[c.front.size()].id, ZrPageView::kCmdPan);
        EXPECT_EQ(menu.back().id, ZrPageView::kCmdPaperBorderFull);
    }
    // "Delete View" follows the update rule: not for the page's main view.
    h->view->SetCurrentView(h->mainId);
    const MapMenu menu = h->view->BuildContextMenu();
    ASSERT_NE(FindMapMenuItem(menu, del), nullptr);
    EXPECT_FALSE(FindMapMenuItem(menu, del)->enabled);
    // Chooses the delete item although it is disabled, to show that ShowContextMenu does not carry
    // out a disabled choice.
    SetMapMenuRunner([&](const MapMenu&, QPoint) { return del; });
    h->view->ShowContextMenu(QPoint(100, 100));
    EXPECT_NE(h->page()->GetViewById(h->mainId), nullptr);
}

// ---- drawing with the toolbar -------------------------------------------------------

TEST_F(SecCommands, DrawingStartsOnlyOnAnEditableLayer)
{
    auto h = MakeHarness();
    // A refused start has to leave the view in layer selection. The same layer then succeeds
    // without being selected again, so the flag is read when drawing begins.
    h->box->editable = false;
    h->Select(h->box);
    h->view->BeginGraphicEdit();
    EXPECT_FALSE(h->view->IsGraphicEditing());
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::Layer);
    h->box->editable = true;
    h->view->BeginGraphicEdit();
    EXPECT_TRUE(h->view->IsGraphicEditing());
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::GraphicEdit);
    EXPECT_TRUE(h->view->CanEndDrawingTool());
}

TEST_F(SecCommands, ToolbarIsDisabledOutsideDrawing)
{
    auto h = MakeHarness();
    // The toolbar is one shared object and not part of the view, so its state is checked beside
    // the view's own update rules.
    ZrCADToolBar* bar = GetCadToolBar();
    h->Select(h->box);
    h->view->BeginGraphicEdit();
    ASSERT_NE(bar->ButtonAction(kCadLine), nullptr);
    EXPECT_TRUE(bar->ButtonAction(kCadLine)->isEnabled());
    EXPECT_TRUE(h->Enabled(kCadLine));
    // The tool is chosen through the view's command, which must reach the toolbar and come back as
    // the checked state.
    h->view->OnCommand(kCadLine);
    EXPECT_TRUE(h->Checked(kCadLine));
    // Ending drawing disables the buttons, the select tool's included, and puts the tool back to
    // kCadSelect, so the line tool is not left chosen.
    h->view->FinishDrawing();
    EXPECT_FALSE(bar->ButtonAction(kCadLine)->isEnabled());
    EXPECT_FALSE(bar->ButtonAction(kCadSelect)->isEnabled());
    EXPECT_FALSE(h->Enabled(kCadLine));
    EXPECT_FALSE(h->Checked(kCadLine));
    EXPECT_EQ(bar->Tool(), kCadSelect);
}

TEST_F(SecCommands, ChoosingAnotherLayerEndsDrawing)
{
    auto h = MakeHarness();
    h->Select(h->box);
    h->view->BeginGraphicEdit();
    ZrCADToolBar* bar = GetCadToolBar();
    // The host is tested before it is asked, because an unattached toolbar may have none.
    ASSERT_TRUE(bar->Host() && bar->Host()->CadIsEditing());
    h->view->SetCurrentGroup(h->line);
    EXPECT_FALSE(h->view->IsGraphicEditing());
    EXPECT_FALSE(bar->Host()->CadIsEditing());
    EXPECT_EQ(h->view->GetCurrentGroup(), h->line);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::Layer);
    // Pointer input goes to the view's own modes again, not to the toolbar.
    bar->SetTool(kCadLine);
    // The line tool is chosen, so this click would start a sketch if the toolbar still received
    // pointer input.
    QTest::mouseClick(h->port(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    EXPECT_FALSE(bar->IsSketching());
}

TEST_F(SecCommands, EscapeWhileDrawingStepsBackToolSketchThenDrawing)
{
    auto h = MakeHarness();
    h->Select(h->box);
    h->view->BeginGraphicEdit();
    ZrCADToolBar* bar = GetCadToolBar();
    h->view->OnCommand(kCadPolyline);
    // The first click with the polyline tool starts a sketch, which gives Escape three levels to
    // undo: the sketch, the tool and then drawing itself. Each press must take back one level
    // only.
    QTest::mouseClick(h->port(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    ASSERT_TRUE(bar->IsSketching());
    QTest::keyClick(h->port(), Qt::Key_Escape);
    EXPECT_FALSE(bar->IsSketching());
    EXPECT_EQ(bar->Tool(), kCadPolyline);
    QTest::keyClick(h->port(), Qt::Key_Escape);
    EXPECT_EQ(bar->Tool(), kCadSelect);
    EXPECT_TRUE(h->view->IsGraphicEditing());
    QTest::keyClick(h->port(), Qt::Key_Escape);
    EXPECT_FALSE(h->view->IsGraphicEditing());
    EXPECT_EQ(h->view->GetCurrentGroup(), h->box); // still selected, in layer selection
}

TEST_F(SecCommands, DeletingAFeatureAndUndoBringItBack)
{
    auto h = MakeHarness();
    model::D2CurveFeature* curve = AddCurve(h->box, {D2DPoint(3, 3), D2DPoint(10, 10)});
    h->Select(h->box);
    h->view->BeginGraphicEdit();
    ZrCADToolBar* bar = GetCadToolBar();
    bar->SetSelectedFeature(curve);
    // While drawing, the key acts on the feature selected in the toolbar and not on the layer,
    // though the layer is current too.
    QTest::keyClick(h->port(), Qt::Key_Delete);
    EXPECT_EQ(h->box->GetCurveCount(), 0);
    // The toolbar must drop its pointer together with the deletion, or it would go on referring to
    // a feature the layer no longer has.
    EXPECT_EQ(bar->GetSelectedFeature(), nullptr);
    EXPECT_NE(h->page()->FindGroupInView("Box", h->mainId), nullptr); // the layer stays
    h->view->LastStep();
    // Asserted, since the next line reads curve 0. The curve is fetched from the layer again and
    // its second point checked, so undo is seen to restore the geometry and not only the count.
    ASSERT_EQ(h->box->GetCurveCount(), 1);
    EXPECT_DOUBLE_EQ(h->box->GetCurve(0)->parts[0]->GetPoint(1)->x, 10.0);
}

TEST_F(SecCommands, UndoWhileDrawingLetsGoOfTheFeatureItTakesAway)
{
    auto h = MakeHarness();
    model::D2CurveFeature* curve = AddCurve(h->box, {D2DPoint(3, 3), D2DPoint(10, 10)});
    // Recorded by hand so that undo has an addition to take back while the feature is selected in
    // the toolbar.
    h->history()->RecordAddFeature(curve, h->box);
    h->Select(h->box);
    h->view->BeginGraphicEdit();
    ZrCADToolBar* bar = GetCadToolBar();
    bar->SetSelectedFeature(curve);
    h->view->OnCommand(CDlgSecView::kCmdLastStep);
    EXPECT_EQ(h->box->GetCurveCount(), 0);
    EXPECT_EQ(bar->GetSelectedFeature(), nullptr);
    QTest::keyClick(h->port(), Qt::Key_Delete); // nothing left to delete
    // Redo still works after the key press, which shows that pressing Delete with no feature
    // selected did not disturb the history.
    h->view->OnCommand(CDlgSecView::kCmdNextStep);
    EXPECT_EQ(h->box->GetCurveCount(), 1);
}

TEST_F(SecCommands, DeletingTheLayerBeingDrawnOnEndsDrawing)
{
    auto h = MakeHarness();
    h->Select(h->box);
    h->view->BeginGraphicEdit();
    // Called directly, because the Delete key would go to the selected feature while drawing is
    // on.
    h->view->DeleteSelection();
    EXPECT_FALSE(h->view->IsGraphicEditing());
    EXPECT_EQ(h->page()->FindGroupInView("Box", h->mainId), nullptr);
    EXPECT_FALSE(GetCadToolBar()->ButtonAction(kCadLine)->isEnabled());
}

TEST_F(SecCommands, ArrowWhileDrawingNudgesTheSelectedFeatureAndMarksModified)
{
    auto h = MakeHarness();
    model::D2CurveFeature* curve = AddCurve(h->box, {D2DPoint(3, 3), D2DPoint(10, 10)});
    h->Select(h->box);
    h->view->BeginGraphicEdit();
    GetCadToolBar()->SetSelectedFeature(curve);
    // Cleared after the setup, so that only the nudge can set the flag again.
    h->doc->SetModifiedFlag(false);
    QTest::keyClick(h->port(), Qt::Key_Right);
    // A feature moves by 0.05, half the 0.1 step of a whole layer: 3 becomes 3.05, and the far
    // edge goes from 10 to 10.05.
    EXPECT_NEAR(curve->parts[0]->GetPoint(0)->x, 3.05, 1e-9);
    EXPECT_NEAR(curve->GetBoundRect()->xmax, 10.05, 1e-9); // the box follows
    EXPECT_NEAR(h->box->GetMapExtent()->xmin, 2.0, 1e-9);  // the layer stays
    EXPECT_TRUE(h->doc->IsModified());
}

// ---- double click -------------------------------------------------------------------

struct ColourFixture {
    // Deletes the folder and both template files when the fixture goes, so the fixture must live
    // as long as an image or the colour tool may still open them.
    QTemporaryDir folder;
    QString first, second;

    ColourFixture()
    {
        first = folder.filePath("a.tbl");
        second = folder.filePath("b.tbl");
        // Two rows, blue and red. The legends in the tests below start with 0xFF0000 and 0x0000FF,
        // which are these rows when blue is the high byte.
        Write(first, "{ red green blue }\n0 0 255\n255 0 0\n");
        // Four greys. The row 60 60 60 is 0x3C3C3C and 120 120 120 is 0x787878, so this file gives
        // the list kGreys.
        Write(second, "{ red green blue }\n0 0 0\n60 60 60\n120 120 120\n255 255 255\n");
    }
    // A void function of its own, because ASSERT returns from the function it stands in and so
    // cannot be used in a constructor.
    static void Write(const QString& path, const char* body)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    // An image of 8 x 4 values coloured with the first template.
    std::unique_ptr<CmImage> Image(bool values = true) const
    {
        CGrdData grid;
        grid.SetCols(8);
        grid.SetRows(4);
        grid.SetXCellSize(1.0);
        grid.SetYCellSize(1.0);
        grid.SetNodataValue(-99999.0);
        // Without values the grid keeps its size and cell width but holds no data, which is the
        // case where a double click must do nothing.
        if (values) {
            // 8 columns by 4 rows need exactly 32 values; they run from 0 to 31, so the colours
            // have a range to spread over.
            std::vector<double> v(32);
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = double(i);
            EXPECT_TRUE(grid.SetGrdData(std::move(v)));
        }
        auto image = std::make_unique<CmImage>();
        image->SetGrid(std::move(grid));
        // The path has to be set before the template is opened, as the open call takes no argument
        // of its own.
        image->SetColorTemplatePath(first);
        image->OpenDefaultColorTemplate();
        return image;
    }
    // The stand-in colour tool: answers `answer`, and on 1 gives the image
    // the second template as the real tool does on OK.
    void Install(int answer, int* runs) const
    {
        // The path is copied into the lambda, so the tool does not refer to the fixture. The
        // counter is only pointed to and must outlive the tool's last call.
        const QString path = second;
        CDlgSecView::SetColourTool([answer, runs, path](CmImage& image, const QString&, const QString&, double,
                                                        QWidget*) {
            ++*runs;
            // With another answer the image is left as it was, like a cancelled dialog.
            if (answer == 1) {
                image.SetColorTemplatePath(path);
                image.OpenDefaultColorTemplate();
            }
            return answer;
        });
    }
};

// The rows of the second template in file order, as grid and legend should hold them after OK.
const std::vector<std::int32_t> kGreys{0x000000, 0x3C3C3C, 0x787878, 0xFFFFFF};

TEST_F(SecCommands, DoubleClickOnASectionGridGivesItsViewsLegendTheNewColours)
{
    // Runs once for OK and once for cancel, with a new page and new template files for each.
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        ColourFixture colours;
        auto h = MakeHarness();
        section::CSectionGrid* grid = nullptr;
        section::CSectionLegend* legend = nullptr;
        {
            // Both layers are added inside one edit scope, which ends with this block, before the
            // view is used again.
            MapEditScope scope(h->doc.get());
            auto g = std::make_unique<section::CSectionGrid>();
            g->SetImage(colours.Image());
            g->SetDataExtent(D2DBox(4, 16, 4, 6));
            grid = static_cast<section::CSectionGrid*>(
                h->page()->AddGroup("Grid", std::move(g), QStringLiteral("S1"), h->sectionId, false));
            auto l = std::make_unique<section::CSectionLegend>();
            l->LegendRect = D2DBox(16, 17, 3, 7);
            // Set to colours that differ from the second template, so both a refill and an
            // unwanted change can be seen.
            l->Colors = {0xFF0000, 0x0000FF};
            legend = static_cast<section::CSectionLegend*>(
                h->page()->AddGroup("Legend", std::move(l), QStringLiteral("S1"), h->sectionId, false));
        }
        h->Select(grid);
        // Adding the layers belongs to the setup; clearing the flag leaves the double click as the
        // only thing that can set it.
        h->doc->SetModifiedFlag(false);
        int runs = 0;
        colours.Install(answer, &runs);
        QTest::mouseDClick(h->port(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(h->view->IsGraphicEditing());
        if (answer == 1) {
            EXPECT_EQ(grid->LegendColors, kGreys);
            EXPECT_EQ(legend->Colors, kGreys);
            // The legend must also have shapes to show and not just the new colour list.
            EXPECT_GT(legend->GetCurveCount() + legend->GetPolygonCount(), 0);
            EXPECT_TRUE(h->doc->IsModified());
        } else {
            EXPECT_EQ(legend->Colors, (std::vector<std::int32_t>{0xFF0000, 0x0000FF}));
            EXPECT_FALSE(h->doc->IsModified());
        }
    }
}

TEST_F(SecCommands, DoubleClickOnAPlanGridRefillsOnlyLegendsBoundToItsView)
{
    ColourFixture colours;
    auto h = MakeHarness();
    model::ZrGrid* grid = nullptr;
    std::vector<items::CLegend*> legends;
    {
        MapEditScope scope(h->doc.get());
        // Two grids with the same name, one in the section and one in its parent group, so that
        // the name alone cannot tell which grid a legend belongs to.
        for (const int viewId : {h->sectionId, h->groupId}) {
            auto g = std::make_unique<model::ZrGrid>();
            g->SetImage(colours.Image());
            // Drawing is refused on such a layer, so the double click has to reach the colour tool
            // without depending on the editable flag.
            g->editable = false;
            g->SetDataExtent(D2DBox(0, 8, 0, 4));
            const QString viewName = h->page()->GetViewById(viewId)->strName;
            CBaseGroup* added = h->page()->AddGroup("Mag", std::move(g), viewName, viewId, false);
            // Only the section's grid is double-clicked; the other one exists to be left alone.
            if (viewId == h->sectionId)
                grid = static_cast<model::ZrGrid*>(added);
        }
        // Bound to this view's grid (name in another case), to the other
        // view's grid of the same name, and one whose shorter list matches
        // the start of the new template.
        struct Bound {
            const char* name;
            int viewId;
            std::vector<std::int32_t> colors;
        };
        const Bound bound[] = {{"mag", h->sectionId, {0xFF0000, 0x0000FF}},
                               {"Mag", h->groupId, {0xFF0000, 0x0000FF}},
                               {"MAG", h->sectionId, {0x000000, 0x3C3C3C}}};
        int n = 0;
        // All three legends are placed in S1, whatever they are bound to. What counts is GridName
        // together with LinkedViewId, not the view a legend stands in.
        for (const Bound& b : bound) {
            auto l = std::make_unique<items::CLegend>();
            l->GridName = QString::fromLatin1(b.name);
            l->LinkedViewId = b.viewId;
            l->Colors = b.colors;
            legends.push_back(static_cast<items::CLegend*>(h->page()->AddGroup(
                QStringLiteral("L%1").arg(++n), std::move(l), QStringLiteral("S1"), h->sectionId, false)));
        }
    }
    h->Select(grid);
    int runs = 0;
    colours.Install(1, &runs);
    QTest::mouseDClick(h->port(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_EQ(runs, 1);
    // The list grows from two colours to the four of the new template.
    EXPECT_EQ(legends[0]->Colors.size(), 4u);
    // This legend has a matching name but is linked to the group view, so it keeps its colours.
    EXPECT_EQ(legends[1]->Colors, (std::vector<std::int32_t>{0xFF0000, 0x0000FF}));
    // Its two colours equal the first two of the new list. A comparison over its own length only
    // would find no difference and leave it at two entries instead of four.
    EXPECT_EQ(legends[2]->Colors.size(), 4u);
    EXPECT_TRUE(h->doc->IsModified());
}

TEST_F(SecCommands, DoubleClickStartsDrawingOnOtherLayersAndNothingOnAGridWithoutValues)
{
    ColourFixture colours;
    auto h = MakeHarness();
    model::ZrGrid* empty = nullptr;
    {
        MapEditScope scope(h->doc.get());
        auto g = std::make_unique<model::ZrGrid>();
        g->SetImage(colours.Image(false));
        empty = static_cast<model::ZrGrid*>(
            h->page()->AddGroup("Empty", std::move(g), QStringLiteral("S1"), h->sectionId, false));
    }
    int runs = 0;
    // The tool would answer OK if it were called, so the count of zero below shows that it was not
    // reached at all.
    colours.Install(1, &runs);
    h->Select(empty);
    QTest::mouseDClick(h->port(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(h->view->IsGraphicEditing());

    // On a layer that is not a grid, the same double click starts drawing and keeps the layer
    // current.
    AddCurve(h->line, {D2DPoint(5, 5), D2DPoint(8, 5)});
    h->Select(h->line);
    QTest::mouseDClick(h->port(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_TRUE(h->view->IsGraphicEditing());
    EXPECT_EQ(h->view->GetCurrentGroup(), h->line);
}

TEST_F(SecCommands, DoubleClickOnPaperResumesTheShownPreviousLayerOnly)
{
    auto h = MakeHarness();
    h->view->FullPage();
    // The point below is computed from the page to device mapping, so the view must have settled
    // on the full page first.
    ASSERT_TRUE(h->view->WaitForIdle(10000));
    // Paper in the main view, outside every layer.
    const QPoint paper = h->view->Context()->PageToDevice(D2DPoint(1.5, 1.5));
    ASSERT_TRUE(h->port()->rect().contains(paper));
    // The hidden case comes first because it leaves drawing off. In the other order the second
    // round would begin with drawing still active.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        h->line->visible = shown;
        h->Select(h->line);
        // As a pointer double-clicks: the first click clears the layer.
        QTest::mouseClick(h->port(), Qt::LeftButton, Qt::NoModifier, paper);
        // No layer is current at this point, so the double click can only resume from what the
        // view remembers. A hidden layer is not resumed and the selection stays empty.
        ASSERT_EQ(h->view->GetCurrentGroup(), nullptr);
        QTest::mouseDClick(h->port(), Qt::LeftButton, Qt::NoModifier, paper);
        EXPECT_EQ(h->view->IsGraphicEditing(), shown);
        EXPECT_EQ(h->view->GetCurrentGroup(), shown ? h->line : nullptr);
    }
}

} // namespace sec_command_tests
