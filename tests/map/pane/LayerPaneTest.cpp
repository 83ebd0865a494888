/*
 * Drives the layer pane against a real document, page and view, and checks that the tree, the
 * page's layers and the view's current layer stay in step. MakePane wires the pieces together and
 * hands back a PaneHarness. A test then acts through the pane's tree, slider or OnCommand, and
 * looks for the effect in the page, the view or the document's modified flag. Message boxes and
 * dialogs never wait for a user: answers are queued in ZrUiScript and a runner set on
 * ZrModalDialog stands in for the dialog. These are static settings, so the fixture resets them
 * after each test.
 */
#include "map/pane/CViewGroupManagerTools.h"

#include "app/CMainFrame.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/CImgColorToolInterface.h"
#include "map/items/CLegend.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapLayerClip.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>
#include <numeric>

#include <gtest/gtest.h>

using namespace zr;
using model::CBaseGroup;
using model::D2DBox;
using model::ZrBasemap;

namespace {

// Builds a layer with one curve of one part and two points, from (x0, 100) to (x0 + 200, 300).
// Tests that count curves or points after an undo or a copy rely on this shape.
std::unique_ptr<CBaseGroup> PaneLayer(const QString& name, const QString& view, double x0)
{
    auto g = std::make_unique<CBaseGroup>();
    g->name = name;
    g->SetViewName(view);
    auto c = std::make_unique<model::D2CurveFeature>();
    auto line = std::make_unique<model::D2Polyline>();
    line->AddPoint(x0, 100.0);
    line->AddPoint(x0 + 200, 300.0);
    c->AddPart(std::move(line));
    g->AddCurve(std::move(c));
    return g;
}

// A page with "Data" holding A, B, C (top to bottom) and "Base Map" holding
// Frame, shown in the pane through an open view.
struct PaneHarness {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // view goes before the document it points to, the document before the pane it reports to, and
    // the clipboard last.
    LayerClipboard clipboard;
    std::unique_ptr<CViewGroupManagerTools> pane;
    std::unique_ptr<CMapDoc> doc;
    std::unique_ptr<CDlgMapView> view;

    ZrBasemap* page() const { return doc->GetBasemap(); }
    // Goes through the page, not the item texts: the layer's own treeItem handle is turned into
    // the item, so a lookup also proves that handle is still good. Null when the page has no layer
    // of that name.
    QTreeWidgetItem* item(const QString& layer) const
    {
        CBaseGroup* g = page()->FindGroup(layer);
        return g ? pane->ItemOf(g->treeItem) : nullptr;
    }
    // Views are the top-level items and are matched by their text; null when none fits.
    QTreeWidgetItem* viewItem(const QString& name) const
    {
        for (int i = 0; i < pane->Tree()->topLevelItemCount(); ++i)
            if (pane->Tree()->topLevelItem(i)->text(0) == name)
                return pane->Tree()->topLevelItem(i);
        return nullptr;
    }
    // Layer names under a view in tree order, top first. A view that is not in the tree gives an
    // empty list, not a crash.
    QStringList children(const QString& viewName) const
    {
        QStringList names;
        QTreeWidgetItem* v = viewItem(viewName);
        for (int i = 0; v && i < v->childCount(); ++i)
            names << v->child(i)->text(0);
        return names;
    }
    // Asks the pane the way a menu or toolbar would before showing the command, without running
    // it.
    bool enabled(int id) const
    {
        ZrCommandState s;
        pane->OnUpdateCommand(id, s);
        return s.enabled;
    }
};

// Builds the harness on the heap because the pane's callbacks keep its raw address; it must not be
// moved or copied afterwards. The pane has to exist before the document, and the page has to be in
// the document before the view is initialised.
std::unique_ptr<PaneHarness> MakePane(const QStringList& dataLayers = {"A", "B", "C"})
{
    auto h = std::make_unique<PaneHarness>();
    PaneHarness* raw = h.get();
    LayerPaneHost host;
    // The view is read at each call, not now: it is created further down, so the pane gets null
    // from this callback until then.
    host.activeView = [raw] { return raw->view.get(); };
    // The extension matters to the copy test, which expects a copied view to be called "Survey".
    host.windowName = [] { return QStringLiteral("Survey.map"); };
    host.clipboard = [raw] { return &raw->clipboard; };
    h->pane = std::make_unique<CViewGroupManagerTools>(host);
    h->pane->resize(240, 400);
    // The pane is the default tree only while the document is constructed, and is taken back right
    // after, so a document made later does not attach to this pane.
    CMapDoc::SetDefaultLayerTree(h->pane.get());
    h->doc = std::make_unique<CMapDoc>();
    CMapDoc::SetDefaultLayerTree(nullptr);
    h->doc->OnNewDocument();
    auto page = std::make_unique<ZrBasemap>();
    // The numbers agree with each other: 1000 x 800 map units on 10 x 8 cm of page is 100 units
    // per cm, and 100 m per cm is 1:10000.
    page->SetMapDataRect(D2DBox(0, 1000, 0, 800));
    page->SetPageRect(D2DBox(1, 11, 1, 9));
    page->SetScale(100, 100);
    page->SetScaleDenominator(10000);
    // Each layer starts 100 further right, so with the default names A spans x 0 to 200, B 100 to
    // 300 and C 200 to 400.
    double x = 0;
    for (const QString& name : dataLayers) {
        page->AddGroup(PaneLayer(name, QStringLiteral("Data"), x));
        x += 100;
    }
    page->AddGroup(PaneLayer(QStringLiteral("Frame"), QStringLiteral("Base Map"), 0));
    h->doc->SetBasemap(std::move(page));
    h->view = std::make_unique<CDlgMapView>();
    h->view->SetDocument(h->doc.get());
    h->view->resize(300, 240);
    h->view->OnInitialUpdate();
    // Cleared as the last step, so that whatever building the page and the view did to the flag
    // cannot pass for the effect of the action under test.
    h->doc->SetModifiedFlag(false);
    return h;
}

// Puts the static switches of the user interface into test mode and back. TearDown runs even when
// an ASSERT ends a test early, so the cleanup belongs here and not at the end of a test.
class LayerPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZrUiScript::SetScripted(true);
        CDlgMapView::SetInlineRenderLimitMs(-1.0);
    }
    void TearDown() override
    {
        // Only some tests set a dialog runner or a template folder, but both are cleared after
        // each one. A runner left behind could hold references to locals of a finished test.
        ZrModalDialog::SetRunner({});
        CViewGroupManagerTools::SetColorTemplateFolder(QString());
        CDlgMapView::SetInlineRenderLimitMs(15.0);
        ZrUiScript::SetScripted(false);
    }
};

} // namespace

TEST_F(LayerPane, ShowsTheDocumentsViewsAndLayers)
{
    auto h = MakePane();
    // The order of the tree is the draw order; Data is the last view.
    ASSERT_EQ(h->pane->Tree()->topLevelItemCount(), 2);
    // Frame was added to the page after the Data layers, yet its view comes first: the tree does
    // not follow the order of adding.
    EXPECT_EQ(h->pane->Tree()->topLevelItem(0)->text(0), QStringLiteral("Base Map"));
    EXPECT_EQ(h->pane->Tree()->topLevelItem(1)->text(0), QStringLiteral("Data"));
    EXPECT_EQ(h->children("Data").size(), 3);
    EXPECT_EQ(h->item("A")->checkState(0), Qt::Checked);
    // The document lets go of the pane when it goes.
    h->view.reset();
    h->doc.reset();
    EXPECT_EQ(h->pane->Tree()->topLevelItemCount(), 0);
}

// Two ways lead to a changed box: the tree reporting a new check state, and ToggleCheck called on
// an item. Both must reach the layer or view behind it.
TEST_F(LayerPane, CheckBoxesHideAndShowAndMarkModified)
{
    auto h = MakePane();
    CBaseGroup* a = h->page()->FindGroup("A");
    // A click on the box, as the tree reports it.
    h->item("A")->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(a->visible);
    EXPECT_TRUE(h->doc->IsModified());
    // Clicking a box also selects its row, though nothing selected it explicitly.
    EXPECT_EQ(h->pane->Tree()->currentItem(), h->item("A"));
    h->pane->ToggleCheck(h->item("A"));
    EXPECT_TRUE(a->visible);
    EXPECT_EQ(h->item("A")->checkState(0), Qt::Checked);

    // A view's box hides the view; its layers keep their own flags.
    h->doc->SetModifiedFlag(false);
    h->pane->ToggleCheck(h->viewItem("Data"));
    EXPECT_FALSE(h->page()->IsViewShown("Data"));
    EXPECT_TRUE(h->doc->IsModified());
    for (const char* name : {"A", "B", "C"})
        EXPECT_TRUE(h->page()->FindGroup(name)->visible) << name;
    // Whether a layer is drawn takes both flags: A is still visible by its own, but its view is
    // hidden, so it is not shown. Showing the view again brings it back without touching the
    // layer.
    EXPECT_FALSE(h->page()->IsGroupShown(a));
    h->pane->ToggleCheck(h->viewItem("Data"));
    EXPECT_TRUE(h->page()->IsViewShown("Data"));
    EXPECT_TRUE(h->page()->IsGroupShown(a));
}

// While the page prints the drawing reads it: the pane's commands are off,
// no menu opens, a click on a box is taken back, a rename is refused.
TEST_F(LayerPane, IsInertWhileThePagePrints)
{
    auto h = MakePane();
    h->pane->Tree()->setCurrentItem(h->item("B"));
    // Checked before printing starts, so that the refusal below can only come from the printing
    // state and not from a missing selection.
    ASSERT_TRUE(h->enabled(CViewGroupManagerTools::kCmdDelete));
    h->doc->BeginPrinting();
    EXPECT_FALSE(h->enabled(CViewGroupManagerTools::kCmdDelete));
    EXPECT_FALSE(h->enabled(CViewGroupManagerTools::kCmdRename));
    EXPECT_TRUE(h->pane->ContextMenuFor(h->item("B")).empty());
    // Here the tree item itself is changed first; the pane has to notice, leave the layer alone
    // and set the box back to checked.
    h->item("A")->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(h->page()->FindGroup("A")->visible);
    EXPECT_EQ(h->item("A")->checkState(0), Qt::Checked);
    EXPECT_FALSE(h->pane->RenameItem(h->item("B"), QStringLiteral("B2")));
    // Neither the refused click nor the refused rename may count as an edit.
    EXPECT_FALSE(h->doc->IsModified());
    h->doc->EndPrinting();
    EXPECT_TRUE(h->enabled(CViewGroupManagerTools::kCmdDelete));
}

TEST_F(LayerPane, SelectingMakesTheLayerOrViewCurrentAndTheSliderFollows)
{
    auto h = MakePane();
    CBaseGroup* b = h->page()->FindGroup("B");
    // Set on the layer before it is selected, so the slider can only get 128 by reading the layer
    // at selection.
    b->SetOpacity(128);
    h->pane->Tree()->setCurrentItem(h->item("B"));
    EXPECT_EQ(h->view->GetCurrentGroup(), b);
    EXPECT_EQ(h->pane->GetSelectedLayer(), b);
    EXPECT_TRUE(h->pane->Slider()->isEnabled());
    EXPECT_EQ(h->pane->Slider()->value(), 128);
    // The percentage is the opacity's share of 255: 128 / 255 is 50.2 %, shown as 50, and 255
    // gives 100.
    EXPECT_EQ(h->pane->TransparencyLabel()->text(), QStringLiteral("Transparency:50%"));

    // The slider let go sets the opacity and marks the map modified.
    h->pane->Slider()->setValue(255);
    EXPECT_EQ(b->GetOpacity(), 255);
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(h->pane->TransparencyLabel()->text(), QStringLiteral("Transparency:100%"));

    // A view item: no current layer, the slider off at 255.
    b->SetOpacity(40);
    h->pane->Tree()->setCurrentItem(h->viewItem("Data"));
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_EQ(h->view->SelectMode(), MapSelectMode::ViewSelection);
    EXPECT_FALSE(h->pane->Slider()->isEnabled());
    EXPECT_EQ(h->pane->Slider()->value(), 255);
    EXPECT_EQ(h->pane->GetSelectedLayer(), nullptr);
    // Selecting the view put the slider at 255. That move must not be written to the layer
    // selected before, which is why B was given 40 first: a stray write would show here.
    EXPECT_EQ(b->GetOpacity(), 40);
}

TEST_F(LayerPane, ReorderingSetsTheDrawOrder)
{
    auto h = MakePane();
    const QStringList start = h->children("Data");
    // Reads the draw orders in tree order, Base Map first and then Data, and expects 0, 1, 2 and
    // so on without gaps. With one Frame and three Data layers that is 0 for Frame and 1 to 3
    // below it, so a move inside Data must keep the numbering running across both views.
    auto drawOrderFollowsTree = [&] {
        std::vector<int> orders;
        for (const QString& view : {QStringLiteral("Base Map"), QStringLiteral("Data")})
            for (const QString& name : h->children(view))
                orders.push_back(h->page()->FindGroup(name)->drawOrder);
        std::vector<int> expected(orders.size());
        std::iota(expected.begin(), expected.end(), 0);
        return orders == expected;
    };
    // The starting order is read from the tree, so the expectations below hold whichever way the
    // layers were listed at first.
    const QString last = start.back();
    h->pane->Tree()->setCurrentItem(h->item(last));
    EXPECT_FALSE(h->enabled(CViewGroupManagerTools::kCmdMoveDown));
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdMoveUp));
    EXPECT_EQ(h->children("Data"), (QStringList{start[0], last, start[1]}));
    EXPECT_TRUE(drawOrderFollowsTree());
    EXPECT_TRUE(h->doc->IsModified());
    // The moved layer stays selected, which the next commands depend on: they act on the current
    // item.
    EXPECT_EQ(h->pane->Tree()->currentItem(), h->item(last));

    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdTop));
    EXPECT_EQ(h->children("Data"), (QStringList{last, start[0], start[1]}));
    EXPECT_TRUE(drawOrderFollowsTree());
    EXPECT_FALSE(h->enabled(CViewGroupManagerTools::kCmdMoveUp));
    EXPECT_FALSE(h->enabled(CViewGroupManagerTools::kCmdTop));
    // At the top the command is not only shown as disabled; running it anyway returns false.
    EXPECT_FALSE(h->pane->OnCommand(CViewGroupManagerTools::kCmdMoveUp));

    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdMoveDown));
    EXPECT_EQ(h->children("Data"), (QStringList{start[0], last, start[1]}));
    EXPECT_TRUE(drawOrderFollowsTree());
    // Draw order 0 is drawn last: the first item of the tree is on top.
    EXPECT_EQ(h->page()->FindGroup("Frame")->drawOrder, 0);
}

TEST_F(LayerPane, CloneTakesTheFirstFreeNumberAtTheEndOfItsView)
{
    // The suffixes 1 and 2 are taken, so the clone of "Contour" has to become "Contour_3".
    auto h = MakePane({"Contour", "Contour_1", "Contour_2"});
    CBaseGroup* source = h->page()->FindGroup("Contour");
    h->pane->Tree()->setCurrentItem(h->item("Contour"));
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdClone));
    CBaseGroup* clone = h->page()->FindGroup("Contour_3");
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    EXPECT_EQ(clone->GetViewName(), QStringLiteral("Data"));
    EXPECT_EQ(clone->GetCurveCount(), source->GetCurveCount());
    EXPECT_EQ(h->children("Data").back(), QStringLiteral("Contour_3"));
    // The clone is current; the tree stays on the source.
    EXPECT_EQ(h->view->GetCurrentGroup(), clone);
    EXPECT_EQ(h->pane->Tree()->currentItem(), h->item("Contour"));
    EXPECT_TRUE(h->doc->IsModified());
}

TEST_F(LayerPane, RenamingToANameInUseIsRefused)
{
    auto h = MakePane();
    CBaseGroup* b = h->page()->FindGroup("B");
    h->pane->Tree()->setCurrentItem(h->item("B"));
    // A refused rename returns false, shows one message and leaves both layers and the modified
    // flag as they were. The count of one needs a message list that is empty when the test starts.
    EXPECT_FALSE(h->pane->RenameItem(h->item("B"), QStringLiteral("A")));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().back(), QStringLiteral("This map layer already exists!"));
    EXPECT_EQ(b->GetName(), QStringLiteral("B"));
    EXPECT_EQ(h->page()->FindGroup("A")->GetName(), QStringLiteral("A"));
    EXPECT_FALSE(h->doc->IsModified());

    // Its own name and blanks do nothing and say nothing.
    EXPECT_FALSE(h->pane->RenameItem(h->item("B"), QStringLiteral(" B ")));
    EXPECT_FALSE(h->pane->RenameItem(h->item("B"), QStringLiteral("   ")));
    // Still one message: " B " trims to the layer's present name and the blanks trim to nothing,
    // and neither is reported as a clash.
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);

    // A free name (trimmed) renames the layer and its item; it stays current.
    EXPECT_TRUE(h->pane->RenameItem(h->item("B"), QStringLiteral("  Gravity ")));
    // The same object is found under the new name, so the layer was renamed in place and pointers
    // to it stay valid.
    EXPECT_EQ(h->page()->FindGroup("Gravity"), b);
    EXPECT_EQ(h->pane->ItemOf(b->treeItem)->text(0), QStringLiteral("Gravity"));
    EXPECT_EQ(h->view->GetCurrentGroup(), b);
    EXPECT_TRUE(h->doc->IsModified());
}

TEST_F(LayerPane, DeleteAsksAndCanBeUndone)
{
    auto h = MakePane();
    h->pane->Tree()->setCurrentItem(h->item("B"));
    // The answer has to be queued before the command, which asks its question while it runs.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // True means the command was handled, not that a layer was deleted: the answer here is No and
    // B stays.
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdDelete));
    EXPECT_EQ(ZrUiScript::ShownMessages().back(), QStringLiteral("Are you sure you want to delete layer < B >?"));
    EXPECT_EQ(ZrUiScript::ShownCaptions().back(), QStringLiteral("Tip!"));
    ASSERT_NE(h->page()->FindGroup("B"), nullptr);
    EXPECT_FALSE(h->doc->IsModified());

    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdDelete));
    EXPECT_EQ(h->page()->FindGroup("B"), nullptr);
    EXPECT_EQ(h->children("Data").size(), 2);
    // B was the current layer, so the view must let go of it when it is removed.
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_TRUE(h->doc->IsModified());

    {
        // The undo changes the page, so it runs inside an edit scope, as adding layers does in the
        // palette test. The block ends the scope before the tree is checked.
        MapEditScope scope(h->doc.get());
        h->page()->GetHistory()->Undo();
    }
    // Looked up by name again, because a pointer taken before the deletion need not be the
    // restored layer. Its treeItem must lead to an item of the rebuilt tree.
    CBaseGroup* back = h->page()->FindGroup("B");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCurveCount(), 1);
    ASSERT_NE(h->pane->ItemOf(back->treeItem), nullptr);
    EXPECT_EQ(h->children("Data").size(), 3);
}

// Walks through the clipboard's four cases in turn: one layer, the view "Base Map", another view
// and the whole map. Each copy replaces what the one before left, and the counts depend on B
// having been deleted after the first.
TEST_F(LayerPane, CopiedLayersStayWholeAfterTheOriginalIsDeleted)
{
    auto h = MakePane();
    // A layer under "Data": kind 6, a copy of that layer alone.
    h->pane->Tree()->setCurrentItem(h->item("B"));
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdCopy));
    ASSERT_EQ(h->clipboard.groups.size(), 1u);
    EXPECT_TRUE(h->clipboard.views.empty());
    EXPECT_EQ(h->clipboard.kind, 6);
    EXPECT_TRUE(h->clipboard.fromMap);
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdDelete));
    ASSERT_EQ(h->page()->FindGroup("B"), nullptr);
    // The original is gone by now, so name, curve and points can only come from data the clipboard
    // owns.
    const auto* copied = dynamic_cast<const ZrLayerClipGroup*>(h->clipboard.groups[0].get());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->Group(), nullptr);
    EXPECT_EQ(copied->Group()->GetName(), QStringLiteral("B"));
    ASSERT_EQ(copied->Group()->GetCurveCount(), 1);
    EXPECT_EQ(copied->Group()->GetCurve(0)->GetPart(0)->GetCount(), 2);
    // Copying the clipboard copies the layer again.
    auto again = h->clipboard.groups[0]->Clone();
    // The pointers must differ: a clone that shared the layer would tie two clipboards to one
    // object.
    EXPECT_NE(static_cast<ZrLayerClipGroup*>(again.get())->Group(), copied->Group());

    // The view "Base Map": kind 1, its record and its layer.
    h->pane->Tree()->setCurrentItem(h->viewItem("Base Map"));
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdCopy));
    EXPECT_EQ(h->clipboard.kind, 1);
    ASSERT_EQ(h->clipboard.views.size(), 1u);
    ASSERT_EQ(h->clipboard.groups.size(), 1u);
    const auto* record = dynamic_cast<const ZrLayerClipView*>(h->clipboard.views[0].get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, QStringLiteral("Base Map"));
    EXPECT_EQ(record->kind, 1);
    EXPECT_EQ(record->parentId, -1);

    // Another view: named after the window, its scale and extents widened by 5 %.
    h->pane->Tree()->setCurrentItem(h->viewItem("Data"));
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdCopy));
    EXPECT_EQ(h->clipboard.kind, 2);
    // Fetched again because the record of the previous copy was replaced; the old pointer must not
    // be used any more.
    record = dynamic_cast<const ZrLayerClipView*>(h->clipboard.views[0].get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, QStringLiteral("Survey"));
    EXPECT_DOUBLE_EQ(record->scale, 100.0);
    const D2DBox e = h->page()->GetViewExtent("Data");
    // The margin is taken from the extent's own width and height and added on each side: an extent
    // 400 wide and 200 high grows by 20 at the left and right, and by 10 at the top and bottom.
    EXPECT_DOUBLE_EQ(record->extent.xmin, e.xmin - 0.05 * (e.xmax - e.xmin));
    EXPECT_DOUBLE_EQ(record->extent.ymax, e.ymax + 0.05 * (e.ymax - e.ymin));
    EXPECT_FALSE(record->dataExtent.IsEmpty());
    // Two layers, A and C, since B was deleted above.
    EXPECT_EQ(h->clipboard.groups.size(), 2u);

    // The whole map, twice: one record, named after the last window.
    h->doc->CopyMapAsLayer(h->clipboard, QStringLiteral("first.map"));
    h->doc->CopyMapAsLayer(h->clipboard, QStringLiteral("second.map"));
    ASSERT_EQ(h->clipboard.views.size(), 1u);
    EXPECT_EQ(static_cast<const ZrLayerClipView*>(h->clipboard.views[0].get())->name, QStringLiteral("second"));
    // Frame, A and C. A second copy added to the first would give six here and two records.
    EXPECT_EQ(h->clipboard.groups.size(), 3u);
    EXPECT_EQ(h->clipboard.kind, 2);
}

// A copy converts its map coordinates through its source page at a paste:
// once that page is destroyed the copy no longer points at it.
TEST(LayerClipboardCopies, LetGoOfTheirPageWhenItIsDestroyed)
{
    LayerClipboard clipboard;
    // The hook is static and holds a reference to the local clipboard. It has to be set before the
    // page is destroyed and taken off before the clipboard goes out of scope.
    model::ZrBase::SetPageGoneHook(
        [&clipboard](const model::ZrBase* page) { ForgetClipboardPage(clipboard, page); });
    auto page = std::make_unique<model::ZrBasemap>();
    auto layer = std::make_unique<model::CBaseGroup>();
    // The owner is set by hand because the layer is never added to the page; the copy must take
    // this pointer over for the test to mean anything.
    layer->SetOwner(page.get());
    CopyLayerToClipboard(clipboard, layer.get());
    ASSERT_EQ(clipboard.groups.size(), 1u);
    const auto* copied = dynamic_cast<const ZrLayerClipGroup*>(clipboard.groups[0].get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Group()->GetOwner(), page.get());
    // Destroying the page calls the hook, which looks through the clipboard for copies that still
    // name this page as owner.
    page.reset();
    model::ZrBase::SetPageGoneHook({});
    EXPECT_EQ(copied->Group()->GetOwner(), nullptr);
}

// Runs the palette command twice on one grid layer, first cancelled and then accepted, and
// compares the result with an image set up directly with the same grid, template and equalising.
TEST_F(LayerPane, GrdPaletteOkReplacesTemplateColoursAndClassesAndRefillsTheLegend)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file is closed when the lambda returns, so the template is complete on disk before
    // anything reads it.
    auto writeTemplate = [&](const char* name, const char* body) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    };
    // The templates differ in number of colours, two against four, so the colour count alone tells
    // which is in use. They also differ in line ends, and both forms have to be read.
    writeTemplate("a.tbl", "{ red green blue }\r\n0 0 255\r\n255 0 0\r\n");
    writeTemplate("b.tbl", "{ red green blue }\n0 0 0\n60 60 60\n120 120 120\n255 255 255\n");
    CViewGroupManagerTools::SetColorTemplateFolder(folder.path());

    auto h = MakePane();
    CGrdData grid;
    grid.SetCols(8);
    grid.SetRows(4);
    grid.SetXCellSize(100.0);
    grid.SetYCellSize(100.0);
    grid.SetNodataValue(-99999.0);
    // Skewed values: equalised classes differ from linear ones.
    std::vector<double> values(32);
    // 32 nodes for 8 columns by 4 rows, running from 0 to 961. Four equal steps would be 240.25
    // wide and put 16 nodes (0 to 225) in the first class, while classes of equal count would hold
    // 8 each.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i * i);
    ASSERT_TRUE(grid.SetGrdData(std::move(values)));
    auto image = std::make_unique<CmImage>();
    image->SetGrid(std::move(grid));
    image->SetColorTemplatePath(folder.filePath("a.tbl"));
    ASSERT_TRUE(image->OpenDefaultColorTemplate());
    // Kept because the image is about to be moved into the layer. The checks below read through
    // it, so the command has to change this image and not put another in its place.
    CmImage* raw = image.get();
    auto legend = std::make_unique<items::CLegend>();
    legend->name = QStringLiteral("Legend");
    legend->GridName = QStringLiteral("mag_grd");
    // The legend starts with the two colours of the first template, so the four found at the end
    // must come from the command.
    legend->FillFromGridImage(*raw);
    {
        MapEditScope scope(h->doc.get());
        auto layer = std::make_unique<model::ZrGrid>();
        layer->name = QStringLiteral("Mag_GRD");
        layer->SetViewName(QStringLiteral("Data"));
        layer->SetImage(std::move(image));
        layer->editable = false;
        // The grid's own size: 8 x 100 by 4 x 100. The preview's shape is checked against it
        // below.
        layer->SetDataExtent(D2DBox(0, 800, 0, 400));
        h->page()->AddGroup(std::move(layer));
        h->page()->AddGroup(std::move(legend));
    }
    h->pane->Tree()->setCurrentItem(h->item("Mag_GRD"));

    // Cancel changes nothing.
    ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    // A cancelled dialog still counts as a handled command.
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdGrdPalette));
    EXPECT_EQ(raw->GetColorCount(), 2);

    QSize preview;
    // Plays the user: picks the second template, turns equalising on and presses OK. The preview's
    // size is copied out here, while the dialog still exists.
    ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* tool = dynamic_cast<CImgColorToolInterface*>(&d);
        // An EXPECT with a return by hand, because ASSERT returns without a value and this lambda
        // has to return an int.
        EXPECT_NE(tool, nullptr);
        if (!tool)
            return int(QDialog::Rejected);
        EXPECT_EQ(tool->Templates().size(), 2);
        tool->SetCurrentTemplate(1);
        tool->SetEqualized(true);
        preview = tool->Preview().size();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(h->pane->OnCommand(CViewGroupManagerTools::kCmdGrdPalette));
    // The layer is 800 wide and 400 high.
    ASSERT_TRUE(preview.isValid());
    EXPECT_EQ(preview.width(), 2 * preview.height());

    // Colours and class limits are compared with this image instead of fixed numbers, so the test
    // checks that the dialog's choices arrive, not how equalising divides the values.
    CmImage expected;
    expected.SetGrid(raw->GetGrdData());
    expected.m_nTransform = CmImage::kTransformEqualize;
    expected.SetColorTemplatePath(folder.filePath("b.tbl"));
    ASSERT_TRUE(expected.OpenDefaultColorTemplate());
    EXPECT_EQ(raw->GetColorCount(), 4);
    EXPECT_EQ(raw->m_nTransform, CmImage::kTransformEqualize);
    EXPECT_EQ(raw->Colours(), expected.Colours());
    EXPECT_EQ(raw->Levels(), expected.Levels());
    EXPECT_TRUE(h->doc->IsModified());

    // The grid's legend shows the new colours (found ignoring case); a
    // vertical legend lists them top down, the last colour first.
    auto* shown = dynamic_cast<items::CLegend*>(h->page()->FindGroup("Legend"));
    ASSERT_NE(shown, nullptr);
    // The greys 0, 60, 120 and 255 of the second template in reverse, in hexadecimal 00, 3C, 78
    // and FF. Being greys, they read the same whichever end holds red.
    EXPECT_EQ(shown->Colors, (std::vector<std::int32_t>{0xFFFFFF, 0x787878, 0x3C3C3C, 0x000000}));
    // Four colours have five limits, one more than the classes between them.
    ASSERT_EQ(shown->Values.size(), 5u);
    double lower = 0.0, upper = 0.0;
    // Class 0 is the lowest and so stands at the bottom of the list: its upper limit is the last
    // but one value, and below it comes the grid's minimum.
    raw->GetGrdRangeForClrIndex(0, lower, upper);
    EXPECT_DOUBLE_EQ(shown->Values[3], upper);
    EXPECT_DOUBLE_EQ(shown->Values[4], raw->GetGrdData().GetMinData());
}
