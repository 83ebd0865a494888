// The section layer pane driving the section view through the program's
// connection: choosing items, "Edit", and a layer chosen while another is
// drawn on.
#include "section/view/SecViewPaneWiring.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapLayerClip.h"
#include "map/view/ZrCADToolBar.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"
#include "tests/section/view/SecViewTestPage.h"
#include "tests/section/view/SecViewTestSupport.h"

#include <QAction>
#include <QSize>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>
#include <utility>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::test::SecTestGroup;

namespace sec_pane_wiring_tests {

// The test page (main view with "Box") plus a section group "Sections" with
// the section "S1" holding "Line", shown in the pane.
struct WiredHarness {
    // Members are destroyed in reverse order, so the view goes first, then the document whose page
    // it shows, and the pane and clipboard last.
    LayerClipboard clipboard;
    std::unique_ptr<CSectionGroupTools> pane;
    std::unique_ptr<CSecDoc> doc;
    std::unique_ptr<CDlgSecView> view;
    // Borrowed pointers: the page owns both layers once they are added, so they are valid only as
    // long as the page is.
    SecTestGroup* box = nullptr;
    SecTestGroup* line = nullptr;
    int groupId = -1;
    int sectionId = -1;

    QTreeWidgetItem* item(const CBaseGroup* g) const { return pane->ItemOf(g->treeItem); }
    QTreeWidgetItem* viewItem(const QString& name, int id) const
    {
        return pane->ItemOf(doc->GetSectionMap()->FindViewTreeItem(name, id));
    }
    // Goes through the tree's current item, as a click would; Qt signals a change only when the
    // item differs from the current one, so choosing the same item twice does nothing.
    void choose(QTreeWidgetItem* it) const { pane->Tree()->setCurrentItem(it); }
};

std::unique_ptr<WiredHarness> MakeWired()
{
    auto h = std::make_unique<WiredHarness>();
    // The host callbacks keep this address. The harness lives on the heap, so returning the
    // unique_ptr does not move it; activeView yields null until the view is assigned at the end.
    WiredHarness* raw = h.get();
    SectionPaneHost host;
    host.activeView = [raw] { return raw->view.get(); };
    host.clipboard = [raw] { return &raw->clipboard; };
    h->pane = std::make_unique<CSectionGroupTools>(host);
    // The static tree is set just around the constructor, so this document is created with the
    // pane and later ones do not inherit a pointer to it.
    CSecDoc::SetSectionLayerTree(h->pane.get());
    h->doc = std::make_unique<CSecDoc>();
    CSecDoc::SetSectionLayerTree(nullptr);
    h->doc->OnNewDocument();
    auto page = test::MakeSecTestPage(QStringLiteral("s.zsec"), &h->box);
    // The page helper does not return the main view's id, so it is read from the layer placed in
    // that view.
    const int mainId = h->box->GetViewId();
    // The boxes nest, given as xmin, xmax, ymin, ymax: "S1" at 3..17 by 3..7 lies within
    // "Sections" at 2..18 by 2..8, itself within the main view at 1..19 by 1..15.
    h->groupId = page->FindOrAddView(QStringLiteral("Sections"), mainId, D2DBox(2, 18, 2, 8),
                                     model::kViewKindSectionSet, 3);
    h->sectionId = page->FindOrAddView(QStringLiteral("S1"), h->groupId, D2DBox(3, 17, 3, 7),
                                       model::kViewKindSection, 5);
    auto line = std::make_unique<SecTestGroup>();
    line->name = QStringLiteral("Line");
    line->box = D2DBox(4, 16, 4, 6);
    // Taken before the move below empties the unique_ptr.
    h->line = line.get();
    page->AddGroup(QStringLiteral("Line"), std::move(line), QStringLiteral("S1"), h->sectionId, false);
    h->view = test::OpenSecTestView(*h->doc, std::move(page), QSize(320, 240));
    return h;
}

class SecPaneWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZrUiScript::SetScripted(true);
        // Hooks are static, so leftovers are cleared before connecting; no pane exists yet at this
        // point.
        CSectionGroupTools::ClearHooks();
        ConnectSectionPaneToViews();
    }
    void TearDown() override
    {
        CSectionGroupTools::ClearHooks();
        // The bar outlives the harness and may not exist if no test asked for it, hence the lookup
        // that can return null.
        if (ZrCADToolBar* bar = FindCadToolBar())
            bar->AttachView(nullptr);
    }
};

TEST_F(SecPaneWiring, AnotherLayerChosenInThePaneEndsDrawing)
{
    auto h = MakeWired();
    h->choose(h->item(h->box));
    EXPECT_EQ(h->view->GetCurrentGroup(), h->box);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::Layer);

    h->pane->OnCommand(CSectionGroupTools::kCmdEdit);
    // Fatal, because the checks that drawing has ended would otherwise pass without it ever having
    // begun.
    ASSERT_TRUE(h->view->IsGraphicEditing());
    ZrCADToolBar* bar = GetCadToolBar();
    EXPECT_TRUE(bar->ButtonAction(kCadLine)->isEnabled());

    h->choose(h->item(h->line));
    EXPECT_FALSE(h->view->IsGraphicEditing());
    // The bar still has a host after drawing ends; the host just reports that nothing is being
    // edited.
    EXPECT_FALSE(bar->Host()->CadIsEditing());
    EXPECT_FALSE(bar->ButtonAction(kCadLine)->isEnabled());
    EXPECT_EQ(h->view->GetCurrentGroup(), h->line);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::Layer);

    // "Edit" again on the new layer, then a view chosen: drawing ends, no layer.
    h->pane->OnCommand(CSectionGroupTools::kCmdEdit);
    ASSERT_TRUE(h->view->IsGraphicEditing());
    h->choose(h->viewItem(QStringLiteral("Sections"), h->groupId));
    EXPECT_FALSE(h->view->IsGraphicEditing());
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_EQ(h->view->CurrentViewId(), h->groupId);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::View);
}

TEST_F(SecPaneWiring, EditTogglesDrawingAndANonEditableLayerStaysUnedited)
{
    auto h = MakeWired();
    // Set before the layer is chosen; "Edit" must then leave drawing off, while the same command
    // on "Box" turns it on.
    h->line->editable = false;
    h->choose(h->item(h->line));
    h->pane->OnCommand(CSectionGroupTools::kCmdEdit);
    EXPECT_FALSE(h->view->IsGraphicEditing());
    h->choose(h->item(h->box));
    h->pane->OnCommand(CSectionGroupTools::kCmdEdit);
    EXPECT_TRUE(h->view->IsGraphicEditing());
    // The same command on the same layer ends drawing but keeps the layer current, unlike choosing
    // another item.
    h->pane->OnCommand(CSectionGroupTools::kCmdEdit);
    EXPECT_FALSE(h->view->IsGraphicEditing());
    EXPECT_EQ(h->view->GetCurrentGroup(), h->box);
}

} // namespace sec_pane_wiring_tests
