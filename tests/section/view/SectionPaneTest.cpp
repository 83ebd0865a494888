// The section layer pane on a section page: the tree it shows, check boxes,
// selection, the slider, renaming, the enabling rules and menus, and the
// commands that change the page (delete, clone, reorder, paste, paper
// settings) with their undo steps.
#include "section/view/CSectionGroupTools.h"

#include "app/CMainFrame.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapLayerClip.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/SecLayerClip.h"
#include "tests/section/view/SecViewTestSupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidgetItem>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace zr;
using model::CBaseGroup;
using model::D2DBox;
using model::ParentName;
using model::ZrSecBasemap;

namespace sec_pane_tests {

// Makes a bare layer for the caller to own and pass on to AddGroup. Only the name and type are set
// and the rest keeps the defaults of CBaseGroup, so the "Grid" layer, which needs an image, is
// built separately in MakePane.
std::unique_ptr<CBaseGroup> Layer(const QString& name, int type = model::kGroupTypeBase)
{
    auto g = std::make_unique<CBaseGroup>();
    g->name = name;
    g->type = type;
    return g;
}

// A 21 x 29.7 cm page: the main view "s.zsec" holding "Box", the plan view
// "Base Map" holding "Frame", the item view "Items", and the section group
// "Sections" with the sections S1 (layers "Grid", "Axis") and S2 ("Points").
struct PaneHarness {
    // Members are destroyed in reverse order: the view first, then the document it was given, then
    // the pane, and last the clipboard and the directory that the pane's host and the page's path
    // refer to. Keep this order when adding members.
    QTemporaryDir dir;
    LayerClipboard clipboard;
    std::unique_ptr<CSectionGroupTools> pane;
    std::unique_ptr<CSecDoc> doc;
    std::unique_ptr<CDlgSecView> view;
    // View ids, filled in by MakePane. Tests look views and layers up by these ids because names
    // may repeat from one view to another.
    int mainId = -1, baseId = -1, itemsId = -1, groupId = -1, s1 = -1, s2 = -1;

    // The document owns the page once OpenSecTestView has moved it there, so it is asked for on
    // each call instead of being kept here.
    ZrSecBasemap* page() const { return doc->GetSectionMap(); }
    CBaseGroup* layer(const QString& name, int viewId) const { return page()->FindGroupInView(name, viewId); }
    // Goes from the layer to its tree item through the handle stored in treeItem, and gives null
    // when the view has no layer of that name. Look items up again after a rename, an undo or a
    // rebuild of the tree.
    QTreeWidgetItem* item(const QString& name, int viewId) const
    {
        CBaseGroup* g = layer(name, viewId);
        return g ? pane->ItemOf(g->treeItem) : nullptr;
    }
    // Reads the view's present name from the page before searching the tree, so it still finds a
    // view that a test has renamed.
    QTreeWidgetItem* viewItem(int id) const
    {
        const ParentName* v = page()->GetViewById(id);
        return v ? pane->ItemOf(page()->FindViewTreeItem(v->strName, id)) : nullptr;
    }
    // Lists the direct children in tree order. A null parent gives an empty list, so a missing
    // item shows up as a failed comparison and not as a crash.
    QStringList children(QTreeWidgetItem* parent) const
    {
        QStringList names;
        for (int i = 0; parent && i < parent->childCount(); ++i)
            names << parent->child(i)->text(0);
        return names;
    }
    // Asks the pane as the user interface does when it refreshes a command. The answer depends on
    // the current item, so a test has to choose an item first.
    bool enabled(int id) const
    {
        ZrCommandState s;
        pane->OnUpdateCommand(id, s);
        return s.enabled;
    }
    // Setting the current item makes the tree send its selection signals, so the pane reacts as it
    // would to a user's choice.
    void select(QTreeWidgetItem* it) const { pane->Tree()->setCurrentItem(it); }
    // Keeps the ids in menu order, which lets tests compare a whole menu or look at its first
    // entry.
    std::vector<int> menuIds(QTreeWidgetItem* it) const
    {
        std::vector<int> ids;
        for (const auto& [id, text] : pane->ContextMenuFor(it))
            ids.push_back(id);
        return ids;
    }
};

// Builds the pane first, then a document bound to it, then the page, and opens the view last. The
// pane's tree is filled from the page described above.
std::unique_ptr<PaneHarness> MakePane()
{
    auto h = std::make_unique<PaneHarness>();
    // The host callbacks outlive this function, so they capture the address of the harness on the
    // heap. The local h is moved from on return, but the object it points to stays where it is.
    PaneHarness* raw = h.get();
    SectionPaneHost host;
    // Read at the time of each call, so it gives null until the view is opened below, and again
    // when a test takes the view out of the harness.
    host.activeView = [raw] { return raw->view.get(); };
    host.clipboard = [raw] { return &raw->clipboard; };
    h->pane = std::make_unique<CSectionGroupTools>(host);
    h->pane->resize(260, 420);
    // The layer tree is a static setting that the document picks up while it is constructed. It is
    // cleared straight after, so no later document is bound to this pane and no static pointer to
    // it is left behind.
    CSecDoc::SetSectionLayerTree(h->pane.get());
    h->doc = std::make_unique<CSecDoc>();
    CSecDoc::SetSectionLayerTree(nullptr);
    h->doc->OnNewDocument();

    auto page = std::make_unique<ZrSecBasemap>();
    // The file name matches the name of the main view added below. The path lies in the temporary
    // directory, so files that tests write next to it vanish with the harness.
    page->SetFilePath(h->dir.filePath(QStringLiteral("s.zsec")));
    model::PageSetupParam paper;
    paper.strPaperName = QStringLiteral("A4");
    paper.dWidth = 21.0;
    paper.dHeight = 29.7;
    paper.dTopMargin = paper.dLeftMargin = paper.dBottomMargin = paper.dRightMargin = 1.0;
    page->SetPageSetup(paper);
    // Boxes are given as xmin, xmax, ymin, ymax. The page and the map data cover the same area at
    // scale 1, so every view box below can be read directly in centimetres on the paper.
    page->SetPageRect(D2DBox(0, 21, 0, 29.7));
    page->SetMapDataRect(D2DBox(0, 21, 0, 29.7));
    page->SetScale(1.0, 1.0);
    // The main view is the paper less its 1 cm margins: x from 1 to 21 - 1 = 20, y from 1 to 29.7
    // - 1 = 28.7. A parent id of -1 puts a view at the top level.
    h->mainId = page->FindOrAddView("s.zsec", -1, D2DBox(1, 20, 1, 28.7), model::kViewKindMain, 0);
    h->baseId = page->FindOrAddView("Base Map", -1, D2DBox(2, 10, 2, 8), model::kViewKindPlan, 2);
    h->itemsId = page->FindOrAddView("Items", -1, D2DBox(12, 19, 2, 8), model::kViewKindItem, 1);
    h->groupId = page->FindOrAddView("Sections", -1, D2DBox(2, 19, 10, 27), model::kViewKindSectionSet, 3);
    // S1 and S2 below stand side by side in this row: both span y 10 to 27, with x 2 to 10 and 11
    // to 19. Tests of exchanged places therefore need to compare only the x range.
    page->GetViewById(h->groupId)->nLayout = model::kViewLayoutRow;
    h->s1 = page->FindOrAddView("S1", h->groupId, D2DBox(2, 10, 10, 27), model::kViewKindSection, 5);
    h->s2 = page->FindOrAddView("S2", h->groupId, D2DBox(11, 19, 10, 27), model::kViewKindSection, 5);
    page->AddGroup("Box", Layer("Box"), "s.zsec", h->mainId, false);
    page->AddGroup("Frame", Layer("Frame"), "Base Map", h->baseId, false);
    // This has to be a real ZrGrid with an image: the delete test casts the layer to ZrGrid and
    // saves a property file through its image, and the clone test expects the grid type on the
    // copy.
    auto grid = std::make_unique<model::ZrGrid>();
    grid->name = QStringLiteral("Grid");
    grid->SetImage(std::make_unique<CmImage>());
    page->AddGroup("Grid", std::move(grid), "S1", h->s1, false);
    page->AddGroup("Axis", Layer("Axis", model::kGroupTypeSectionAxis), "S1", h->s1, false);
    page->AddGroup("Points", Layer("Points", model::kGroupTypeSectionPointPosition), "S2", h->s2, false);
    // All views and layers are on the page before it is handed over. The window is not shown and
    // no render is waited for, because these tests read the tree and the page, not pixels.
    h->view = test::OpenSecTestView(*h->doc, std::move(page), QSize(320, 240));
    return h;
}

// Shared setup for the pane tests. The scripted dialogs and the command hooks are static, so they
// are reset around each test to keep one test's state out of the next.
class SectionPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sends Qt's standard locations to test folders, so the user's own settings and data are
        // not touched.
        QStandardPaths::setTestModeEnabled(true);
        // With scripting on, message boxes take their answers from PushMessageAnswer and are
        // recorded in ShownMessages, so no test waits for a user.
        ZrUiScript::SetScripted(true);
        ZrUiScript::ClearRecords();
        CSectionGroupTools::ClearHooks();
    }
    void TearDown() override
    {
        // The handlers that tests install capture local variables of the test body by reference.
        // Those are gone by now, so the handlers must not stay registered.
        CSectionGroupTools::ClearHooks();
        ZrUiScript::SetScripted(false);
    }
};

TEST_F(SectionPane, ShowsViewsAndLayersWithImagesUnderTheMainView)
{
    auto h = MakePane();
    QTreeWidget* tree = h->pane->Tree();
    ASSERT_GE(tree->topLevelItemCount(), 1);
    // The main view has to be the first top-level item; the check above only guards this access
    // and leaves the number of top-level items open.
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("s.zsec"));
    EXPECT_EQ(h->children(h->viewItem(h->groupId)), QStringList({"S1", "S2"}));
    EXPECT_EQ(h->children(h->viewItem(h->s1)), QStringList({"Grid", "Axis"}));
    EXPECT_EQ(h->item("Grid", h->s1)->parent(), h->viewItem(h->s1));
    for (QTreeWidgetItem* it : {h->viewItem(h->mainId), h->viewItem(h->s1), h->item("Grid", h->s1),
                                h->item("Axis", h->s1)})
        EXPECT_FALSE(it->icon(0).isNull()) << it->text(0).toStdString();
    // The toolbar: eight buttons with images and tooltips, two separators.
    int buttons = 0;
    for (QAction* a : h->pane->ToolBar()->actions()) {
        if (a->isSeparator())
            continue;
        ++buttons;
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_FALSE(a->toolTip().isEmpty());
    }
    EXPECT_EQ(buttons, 8);
    // Nothing has been selected yet, so there is no layer whose opacity could be set: the slider
    // is off and the label shows full opacity.
    EXPECT_EQ(h->pane->TransparencyLabel()->text(), QStringLiteral("Transparency:100%"));
    EXPECT_FALSE(h->pane->Slider()->isEnabled());
}

TEST_F(SectionPane, CheckBoxesSetTheFlagsAndMarkModified)
{
    auto h = MakePane();
    QTreeWidgetItem* root = h->viewItem(h->mainId);
    QTreeWidgetItem* axis = h->item("Axis", h->s1);
    // Axis is selected first so that the check further down can tell whether a click on the root's
    // box moved the selection.
    h->select(axis);
    ASSERT_EQ(root->checkState(0), Qt::Checked);
    // A click on the box flips it; the pane sets the flags from the click.
    root->setCheckState(0, Qt::Unchecked);
    const ParentName* main = h->page()->GetViewById(h->mainId);
    // For the main view one check box drives two flags, the view's visibility and its frame.
    EXPECT_FALSE(main->bVisible);
    EXPECT_FALSE(main->bShowFrame);
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(h->pane->Tree()->currentItem(), axis); // the root's box leaves the selection
    EXPECT_EQ(root->checkState(0), Qt::Unchecked);

    // Clears the mark left by the root's box, so the clicks below have to set it again themselves.
    h->doc->SetModifiedFlag(false);
    struct Case {
        QTreeWidgetItem* item;
        // A function and not a stored value, because the flag is read from the page again after
        // each click.
        std::function<bool()> flag;
    };
    const Case cases[] = {
        {h->item("Grid", h->s1), [&] { return h->layer("Grid", h->s1)->visible; }},
        {h->viewItem(h->s2), [&] { return h->page()->GetViewById(h->s2)->bVisible; }},
    };
    for (const Case& c : cases) {
        c.item->setCheckState(0, Qt::Unchecked);
        EXPECT_FALSE(c.flag()) << c.item->text(0).toStdString();
        EXPECT_EQ(h->pane->Tree()->currentItem(), c.item); // other items become selected
        c.item->setCheckState(0, Qt::Checked);
        EXPECT_TRUE(c.flag());
        EXPECT_TRUE(h->doc->IsModified());
    }
    // Showing and hiding marks the document modified but adds no undo step.
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 0);
}

TEST_F(SectionPane, SelectionMakesLayersAndViewsCurrentButBaseMapOnlyHighlighted)
{
    auto h = MakePane();
    h->select(h->item("Axis", h->s1));
    EXPECT_EQ(h->view->GetCurrentGroup(), h->layer("Axis", h->s1));
    EXPECT_TRUE(h->pane->Slider()->isEnabled());
    EXPECT_EQ(h->pane->GetSelectedLayer(), h->layer("Axis", h->s1));

    h->select(h->viewItem(h->s2));
    EXPECT_EQ(h->view->CurrentViewId(), h->s2);
    // Choosing a view leaves no current layer, so the slider is switched off and goes back to 255,
    // fully opaque.
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_FALSE(h->pane->Slider()->isEnabled());
    EXPECT_EQ(h->pane->Slider()->value(), 255);

    h->select(h->viewItem(h->baseId));
    EXPECT_EQ(h->pane->HighlightedItem(), h->viewItem(h->baseId));
    // "Base Map" takes the highlight in the tree, but the view keeps S2, chosen just before, as
    // its current view.
    EXPECT_EQ(h->view->CurrentViewId(), h->s2);

    h->select(h->viewItem(h->mainId));
    EXPECT_EQ(h->view->CurrentViewId(), h->mainId);
    EXPECT_EQ(h->pane->HighlightedItem(), h->viewItem(h->mainId));

    // The view picking a layer on the page selects its item.
    h->pane->SelectLayer(h->layer("Points", h->s2));
    // The selection works in both directions: a layer named by the view becomes the current tree
    // item, and the view then has it as its current layer.
    EXPECT_EQ(h->pane->Tree()->currentItem(), h->item("Points", h->s2));
    EXPECT_EQ(h->view->GetCurrentGroup(), h->layer("Points", h->s2));
    h->pane->SelectView(QStringLiteral("S1"), h->s1);
    EXPECT_EQ(h->view->CurrentViewId(), h->s1);
}

TEST_F(SectionPane, SliderSetsTheCurrentLayersOpacityAndLabel)
{
    auto h = MakePane();
    h->select(h->item("Grid", h->s1));
    ASSERT_TRUE(h->pane->Slider()->isEnabled());
    // Marks the thumb as held, so the new value arrives as part of a drag. Letting it go below
    // sends the slider's release signal, which ends the drag.
    h->pane->Slider()->setSliderDown(true);
    h->pane->Slider()->setValue(128);
    h->pane->Slider()->setSliderDown(false); // the thumb let go
    EXPECT_EQ(h->layer("Grid", h->s1)->GetOpacity(), 128);
    // The label is the share of full opacity in whole percent: 128 / 255 = 0.502, shown as 50%.
    EXPECT_EQ(h->pane->TransparencyLabel()->text(), QStringLiteral("Transparency:50%"));
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 0);
}

TEST_F(SectionPane, RenamingRefusesATakenLayerNameButNotATakenViewName)
{
    auto h = MakePane();
    QTreeWidgetItem* axis = h->item("Axis", h->s1);
    // The spaces are trimmed before the comparison; otherwise " Grid " would differ from "Grid"
    // and be accepted. A refusal shows one message and leaves both the name and the modified flag
    // alone.
    EXPECT_FALSE(h->pane->RenameItem(axis, QStringLiteral(" Grid ")));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().back(), QStringLiteral("This map layer already exists!"));
    EXPECT_NE(h->layer("Axis", h->s1), nullptr);
    EXPECT_FALSE(h->doc->IsModified());
    // The same name in another view is free.
    EXPECT_TRUE(h->pane->RenameItem(h->item("Points", h->s2), QStringLiteral("Grid")));
    EXPECT_NE(h->layer("Grid", h->s2), nullptr);
    EXPECT_EQ(h->item("Grid", h->s2)->text(0), QStringLiteral("Grid"));

    // Views may share names; the layers stay filed under the renamed view.
    QTreeWidgetItem* s2 = h->viewItem(h->s2);
    EXPECT_TRUE(h->pane->RenameItem(s2, QStringLiteral("S1")));
    EXPECT_EQ(h->page()->GetViewById(h->s2)->strName, QStringLiteral("S1"));
    EXPECT_EQ(s2->text(0), QStringLiteral("S1"));
    EXPECT_TRUE(h->doc->IsModified());
    // Builds the tree from the page again, which shows that the layers are filed by view id: two
    // views are now called "S1", and the renamed one still holds its own layer.
    h->page()->RebuildLayerTree(true);
    EXPECT_EQ(h->children(h->viewItem(h->s2)), QStringList({"Grid"}));

    // One step each, taken back in turn.
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 2);
    {
        MapEditScope scope(h->doc.get());
        // The steps come back newest first: this one gives the view its name "S2" again, and the
        // next gives the layer its name "Points".
        h->page()->GetHistory()->Undo();
        h->page()->GetHistory()->Undo();
    }
    EXPECT_EQ(h->page()->GetViewById(h->s2)->strName, QStringLiteral("S2"));
    EXPECT_NE(h->layer("Points", h->s2), nullptr);

    // Neither the main view nor "Base Map" is renamed in place.
    EXPECT_FALSE(h->pane->CanEditLabel(h->viewItem(h->mainId)));
    EXPECT_FALSE(h->pane->CanEditLabel(h->viewItem(h->baseId)));
    // RenameItem refuses by itself too, so a caller that has not asked CanEditLabel first still
    // cannot rename "Base Map".
    EXPECT_FALSE(h->pane->RenameItem(h->viewItem(h->baseId), QStringLiteral("Plan")));
}

TEST_F(SectionPane, PropertiesAreOfferedOnlyForListedTypesWithADialog)
{
    auto h = MakePane();
    std::vector<int> opened;
    for (int type : {model::kGroupTypeSectionPointPosition, model::kGroupTypeGrid, model::kGroupTypeBase}) {
        // Dialogs are registered for the point, grid and base types but not for the axis type.
        // That makes it possible to test the two conditions, a listed type and a dialog, apart
        // from each other.
        CSectionGroupTools::SetLayerPropertiesHandler(type, [&opened, type](CDlgSecView&, CSecDoc&, CBaseGroup&) {
            opened.push_back(type);
            return true;
        });
    }
    // Opening the menu for an item also makes it the one that commands apply to. The enabled check
    // in the loop below relies on this, so the menu has to be asked for first.
    auto hasProperties = [&](QTreeWidgetItem* it) {
        const auto ids = h->menuIds(it);
        return std::find(ids.begin(), ids.end(), CSectionGroupTools::kCmdLayerProperties) != ids.end();
    };
    struct Case {
        QString layer;
        int view;
        bool offered;
    };
    const Case cases[] = {
        {"Points", h->s2, true}, // listed, with a dialog
        {"Axis", h->s1, false},  // listed, no dialog yet
        {"Grid", h->s1, false},  // a dialog, but not a listed type
        {"Box", h->mainId, false},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* it = h->item(c.layer, c.view);
        EXPECT_EQ(hasProperties(it), c.offered) << c.layer.toStdString();
        EXPECT_EQ(h->enabled(CSectionGroupTools::kCmdLayerProperties), c.offered) << c.layer.toStdString();
    }
    h->select(h->item("Points", h->s2));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdLayerProperties));
    // Exactly one dialog ran, the one registered for the selected layer's type.
    EXPECT_EQ(opened, std::vector<int>{model::kGroupTypeSectionPointPosition});
    EXPECT_TRUE(h->doc->IsModified());
}

TEST_F(SectionPane, MenusByItemKindAndAddFeaturesOnlyOnSectionGroups)
{
    auto h = MakePane();
    int addedTo = -1;
    // Stands in for the dialog and records the view it was called for, so the test can see that
    // the command reaches the selected section group.
    CSectionGroupTools::SetAddFeaturesHandler(CSectionGroupTools::kCmdAddSectionGrid,
                                              [&](CDlgSecView&, CSecDoc&, int viewId) {
                                                  addedTo = viewId;
                                                  return true;
                                              });
    auto has = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    struct Case {
        int view;
        bool addFeatures;
        std::vector<int> exactly; // empty: the full view menu
    };
    const Case cases[] = {
        {h->groupId, true, {}},
        {h->s1, false, {}},
        {h->baseId, false, {}},
        {h->itemsId, false, {CSectionGroupTools::kCmdPaste}},
        {h->mainId, false, {CSectionGroupTools::kCmdPaste, CSectionGroupTools::kCmdViewProperties}},
    };
    for (const Case& c : cases) {
        const auto ids = h->menuIds(h->viewItem(c.view));
        // The submenu and its grid command appear together, and only on the section group. A
        // single section such as S1 gets the full view menu without them.
        EXPECT_EQ(has(ids, CSectionGroupTools::kMenuBegin), c.addFeatures) << c.view;
        EXPECT_EQ(has(ids, CSectionGroupTools::kCmdAddSectionGrid), c.addFeatures) << c.view;
        EXPECT_EQ(h->enabled(CSectionGroupTools::kCmdAddSectionGrid), c.addFeatures) << c.view;
        if (!c.exactly.empty())
            EXPECT_EQ(ids, c.exactly) << c.view;
        else
            EXPECT_TRUE(has(ids, CSectionGroupTools::kCmdCloneView)) << c.view;
    }
    // The loop ended on the main view, so the group has to be selected before its commands can be
    // enabled or run.
    h->select(h->viewItem(h->groupId));
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdAddDecayCurve)); // no dialog for it yet
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdAddSectionGrid));
    EXPECT_EQ(addedTo, h->groupId);

    // A grid layer's menu has no "Add Contours" until its dialog exists;
    // an editable layer's begins with "Edit", a grid's does not offer it.
    const auto grid = h->menuIds(h->item("Grid", h->s1));
    EXPECT_FALSE(has(grid, CSectionGroupTools::kCmdAddContours));
    EXPECT_FALSE(has(grid, CSectionGroupTools::kCmdEdit));
    EXPECT_EQ(h->menuIds(h->item("Axis", h->s1)).front(), CSectionGroupTools::kCmdEdit);
}

TEST_F(SectionPane, PasteTakesOnlyTheClipboardKindsAViewFits)
{
    struct Case {
        int viewKind;
        std::vector<int> accepted;
    };
    // Each row gives a view kind and the clipboard kinds it takes. Kind 9 belongs to none of the
    // views and accepts nothing. The loop tries 0 to 8, so each row is also tested with kinds it
    // must refuse.
    const Case table[] = {
        {model::kViewKindMain, {1, 2, 3, 5}}, {model::kViewKindItem, {1, 5}},  {model::kViewKindPlan, {6}},
        {model::kViewKindSectionSet, {4}},    {model::kViewKindSection, {7}}, {9, {}},
    };
    for (const Case& c : table)
        for (int kind = 0; kind <= 8; ++kind)
            EXPECT_EQ(CSectionGroupTools::ViewAcceptsClipboardKind(c.viewKind, kind),
                      std::count(c.accepted.begin(), c.accepted.end(), kind) == 1)
                << c.viewKind << " " << kind;

    auto h = MakePane();
    // Starts at -2 because -1 is a real target, the top level of the page. A handler that was
    // never called can then be told from one called with -1.
    int pastedInto = -2;
    int pastedKind = -1;
    std::size_t pastedGroups = 0;
    // Records what would be pasted and reports success without adding anything to the page, so the
    // tree stays the same through all the pastes below.
    CSectionGroupTools::SetPasteHandler([&](ZrSecBasemap&, int target, std::vector<ParentName>&,
                                            std::vector<CBaseGroup*>& groups, int kind, bool, QString*) {
        pastedInto = target;
        pastedKind = kind;
        pastedGroups = groups.size();
        return true;
    });
    // A whole section view copied: a plan view does not take it.
    h->select(h->viewItem(h->s1));
    ASSERT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdCopy));
    // A copied view carries its own view kind, while a single layer carries a kind that depends on
    // the view it came from: 6 from a plan view and 7 from a section, as seen below.
    EXPECT_EQ(h->clipboard.kind, model::kViewKindSection);
    EXPECT_EQ(h->clipboard.views.size(), 1u);
    // The layers travel with the view: Grid and Axis of S1.
    EXPECT_EQ(h->clipboard.groups.size(), 2u);
    h->select(h->viewItem(h->baseId));
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdPaste));
    // A layer of a plan view (kind 6) goes into a plan view.
    h->select(h->item("Frame", h->baseId));
    ASSERT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdCopy));
    EXPECT_EQ(h->clipboard.kind, 6);
    h->select(h->viewItem(h->baseId));
    EXPECT_TRUE(h->enabled(CSectionGroupTools::kCmdPaste));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdPaste));
    EXPECT_EQ(pastedInto, h->baseId);
    EXPECT_EQ(pastedKind, 6);
    EXPECT_EQ(pastedGroups, 1u);
    // A layer of a section (kind 7) pasted into a section; the root pastes at the top.
    h->select(h->item("Axis", h->s1));
    ASSERT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdCopy));
    EXPECT_EQ(h->clipboard.kind, 7);
    h->select(h->viewItem(h->s2));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdPaste));
    EXPECT_EQ(pastedInto, h->s2);
    h->select(h->viewItem(h->mainId));
    // The clipboard still holds the section layer of kind 7, and the main view takes only 1, 2, 3
    // and 5.
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdPaste));
}

TEST_F(SectionPane, DeletingAGridLayerTrashesOnlyItsOwnPropertyFileAndUndoWritesItAgain)
{
    auto h = MakePane();
    // The assist directory is shared by the whole program. It is moved into the harness's
    // temporary directory for this test and put back at the end.
    const QString previous = GetAssistDirectory();
    SetAssistDirectory(h->dir.filePath(QStringLiteral("imgasst")));
    // The path is built from a key that holds both the layer name and the view id, so a layer of
    // the same name in another view has a file of its own.
    const QString own = h->page()->GridPropertyPath(ZrSecBasemap::ViewGroupKey("Grid", h->s1));
    // What the old naming pointed at: another map's file, left alone.
    const QString other = h->dir.filePath(QStringLiteral("imgasst/s_Grid.pro"));
    auto* grid = dynamic_cast<model::ZrGrid*>(h->layer("Grid", h->s1));
    ASSERT_NE(grid, nullptr);
    grid->GetImage()->SetPropertyPath(own);
    // Writes a real file, since the checks below depend on it being there before the delete and
    // gone after it.
    ASSERT_TRUE(grid->GetImage()->SaveGridProperty());
    {
        QFile f(other);
        // QFile does not create missing folders, so the assist directory has to exist by this
        // point. The inner block closes the file before anything looks at it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("other map");
    }
    ASSERT_TRUE(QFile::exists(own));

    h->select(h->item("Grid", h->s1));
    // Answers are queued before the command that asks. With No, the command still returns true,
    // meaning that it was handled and not that something was deleted.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdDelete));
    EXPECT_EQ(ZrUiScript::ShownMessages().back(), QStringLiteral("Are you sure to delete layer <Grid>?"));
    EXPECT_NE(h->layer("Grid", h->s1), nullptr);
    EXPECT_TRUE(QFile::exists(own));

    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdDelete));
    EXPECT_EQ(h->layer("Grid", h->s1), nullptr);
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(h->children(h->viewItem(h->s1)), QStringList({"Axis"}));
    EXPECT_TRUE(h->doc->IsModified());
    // The refused attempt left no step, so the count is 1 for the delete that went through.
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 1);

    {
        MapEditScope scope(h->doc.get());
        h->page()->GetHistory()->Undo();
    }
    EXPECT_NE(h->layer("Grid", h->s1), nullptr);
    // The property file is part of the undo step: Undo writes it back to the same path, and Redo
    // below removes it again.
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_NE(h->item("Grid", h->s1), nullptr);
    {
        MapEditScope scope(h->doc.get());
        h->page()->GetHistory()->Redo();
    }
    EXPECT_EQ(h->layer("Grid", h->s1), nullptr);
    EXPECT_FALSE(QFile::exists(own));
    SetAssistDirectory(previous);
}

TEST_F(SectionPane, DeletingAViewTakesItsSubtreeAndUndoesInOneStep)
{
    auto h = MakePane();
    // Only the addresses are kept and compared. The layers may be gone by the time of the check,
    // so these pointers must not be followed.
    std::vector<const CBaseGroup*> forgotten;
    CSectionGroupTools::SetGroupLeavingHandler(
        [&forgotten](CDlgSecView&, const CBaseGroup* g) { forgotten.push_back(g); });
    // Taken before the delete, because afterwards the lookups by name would find nothing.
    const std::vector<const CBaseGroup*> leaving{h->layer("Grid", h->s1), h->layer("Axis", h->s1),
                                                 h->layer("Points", h->s2)};
    h->select(h->viewItem(h->groupId));
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdDelete));
    EXPECT_EQ(ZrUiScript::ShownMessages().back(), QStringLiteral("Are you sure delete all layers of <Sections>"));
    // The handler may be called in any order, so both lists are sorted. Comparing them as lists
    // also fails if a layer is reported twice or missed.
    std::sort(forgotten.begin(), forgotten.end());
    std::vector<const CBaseGroup*> expected = leaving;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(forgotten, expected);
    for (int id : {h->groupId, h->s1, h->s2})
        EXPECT_EQ(h->page()->GetViewById(id), nullptr);
    EXPECT_EQ(h->layer("Points", h->s2), nullptr);
    // Three views and three layers leave the page in a single step, so one Undo has to bring all
    // of them back.
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 1);
    EXPECT_TRUE(h->doc->IsModified());
    {
        MapEditScope scope(h->doc.get());
        h->page()->GetHistory()->Undo();
    }
    for (int id : {h->groupId, h->s1, h->s2})
        EXPECT_NE(h->page()->GetViewById(id), nullptr);
    EXPECT_NE(h->layer("Points", h->s2), nullptr);
    EXPECT_NE(h->layer("Grid", h->s1), nullptr);
    // The layers return in their old order, not merely as members of the view.
    EXPECT_EQ(h->children(h->viewItem(h->s1)), QStringList({"Grid", "Axis"}));
    // The main view is never deleted from the pane.
    h->select(h->viewItem(h->mainId));
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdDelete));
}

TEST_F(SectionPane, CloneTakesTheSmallestFreeNumberInTheLayersView)
{
    auto h = MakePane();
    {
        MapEditScope scope(h->doc.get());
        // These two layers are added without an undo step, so the history count further down is 1
        // for the clone alone.
        h->page()->AddGroup("Grid_1", Layer("Grid_1"), "S1", h->s1, false);
        // Another view's Grid_2 does not count.
        h->page()->AddGroup("Grid_2", Layer("Grid_2"), "S2", h->s2, false);
    }
    h->select(h->item("Grid", h->s1));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdClone));
    // Grid_1 is taken in S1, and Grid_2 exists only in S2, so the smallest number free in S1 is 2.
    CBaseGroup* clone = h->layer("Grid_2", h->s1);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->type, model::kGroupTypeGrid);
    EXPECT_EQ(h->children(h->viewItem(h->s1)).back(), QStringLiteral("Grid_2"));
    // The copy goes to the end of its view's layers and becomes the current layer in place of the
    // original.
    EXPECT_EQ(h->view->GetCurrentGroup(), clone);
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 1);
    {
        MapEditScope scope(h->doc.get());
        h->page()->GetHistory()->Undo();
    }
    EXPECT_EQ(h->layer("Grid_2", h->s1), nullptr);
}

TEST_F(SectionPane, ReorderingSetsDrawOrderAndSectionsExchangePlaces)
{
    auto h = MakePane();
    // Layers: Move Up puts Axis above Grid; the draw orders follow.
    h->select(h->item("Axis", h->s1));
    // Axis is the last layer of S1, so there is nothing below it to change places with.
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdMoveDown));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdMoveUp));
    EXPECT_EQ(h->children(h->viewItem(h->s1)), QStringList({"Axis", "Grid"}));
    // A layer higher in the tree has the lower draw order.
    EXPECT_LT(h->layer("Axis", h->s1)->drawOrder, h->layer("Grid", h->s1)->drawOrder);
    EXPECT_EQ(h->pane->Tree()->currentItem(), h->item("Axis", h->s1));
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdMoveUp)); // the first child

    // Sections: S2 moves up with its layers and takes S1's place.
    const D2DBox r1 = h->page()->GetViewById(h->s1)->rcView;
    const D2DBox r2 = h->page()->GetViewById(h->s2)->rcView;
    h->select(h->viewItem(h->s2));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdMoveUp));
    EXPECT_EQ(h->children(h->viewItem(h->groupId)), QStringList({"S2", "S1"}));
    EXPECT_EQ(h->children(h->viewItem(h->s2)), QStringList({"Points"}));
    const D2DBox n1 = h->page()->GetViewById(h->s1)->rcView;
    const D2DBox n2 = h->page()->GetViewById(h->s2)->rcView;
    // The two sections have the same width, so the exchange is plain: S2 now spans x 2 to 10 and
    // S1 spans 11 to 19.
    EXPECT_DOUBLE_EQ(n2.xmin, r1.xmin);
    EXPECT_DOUBLE_EQ(n2.xmax, r1.xmax);
    EXPECT_DOUBLE_EQ(n1.xmin, r2.xmin);
    EXPECT_DOUBLE_EQ(n1.xmax, r2.xmax);
    EXPECT_TRUE(h->doc->IsModified());
    // Unlike deleting and cloning, moving layers or sections adds no undo step.
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 0);
    // The order survives a rebuild of the tree.
    h->page()->RebuildLayerTree(true);
    // The new order is stored in the page and not only in the tree widget, so building the tree
    // again must give the same result.
    EXPECT_EQ(h->children(h->viewItem(h->groupId)), QStringList({"S2", "S1"}));

    // Nothing passes the main view or "Base Map".
    h->select(h->viewItem(h->baseId));
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdMoveUp));
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdMoveDown));
    h->select(h->viewItem(h->itemsId));
    // Items is the first view after "Base Map", so moving it up would take it past a view that has
    // to keep its place.
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdMoveUp));
}

TEST_F(SectionPane, PaperSettingsSetThePageAndTheMainViewsExtentFrameAndColour)
{
    auto h = MakePane();
    // Stays empty until the handler runs, so the test can tell that the dialog was really asked
    // for.
    std::optional<SecPaperSettings> seen;
    CSectionGroupTools::SetPaperSettingsHandler([&](const SecPaperSettings& current, QWidget*) {
        seen = current;
        // Starts from the settings the pane passed in, so fields not set below keep their present
        // values.
        SecPaperSettings s = current;
        s.page.dWidth = 21.0;
        s.page.dHeight = 29.7;
        s.page.dTopMargin = 1.0;
        s.page.dLeftMargin = 2.0;
        s.page.dBottomMargin = 3.0;
        s.page.dRightMargin = 4.0;
        s.frameSize = 0.5;
        s.frameColor = 0x123456;
        return std::optional<SecPaperSettings>(s);
    });
    h->select(h->viewItem(h->mainId));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdViewProperties));
    ASSERT_TRUE(seen.has_value());
    EXPECT_DOUBLE_EQ(seen->page.dWidth, 21.0);
    const ParentName* main = h->page()->GetViewById(h->mainId);
    // The main view becomes the paper less the new margins: x from 2 to 21 - 4 = 17, y from 1 to
    // 29.7 - 3 = 26.7. The top margin sets ymin, so y runs down the page.
    EXPECT_DOUBLE_EQ(main->rcView.xmin, 2.0);
    EXPECT_DOUBLE_EQ(main->rcView.xmax, 17.0);
    EXPECT_DOUBLE_EQ(main->rcView.ymin, 1.0);
    EXPECT_DOUBLE_EQ(main->rcView.ymax, 26.7);
    // The one frame size goes to all four margins of the view. These are separate from the paper
    // margins, which stay in the page setup, as the right margin of 4 below shows.
    for (double m : {main->dLeftMargin, main->dRightMargin, main->dUpMargin, main->dDownMargin})
        EXPECT_DOUBLE_EQ(m, 0.5);
    EXPECT_EQ(main->clrFrame, 0x123456);
    EXPECT_DOUBLE_EQ(h->page()->GetPageSetup().dRightMargin, 4.0);
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 0);
}

TEST_F(SectionPane, MovableFlagAndPaletteMarkModifiedWithoutARecord)
{
    auto h = MakePane();
    h->select(h->item("Axis", h->s1));
    // The command flips the flag of the selected layer, which starts out not movable.
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdMovable));
    EXPECT_TRUE(h->layer("Axis", h->s1)->movable);
    EXPECT_TRUE(h->doc->IsModified());

    // Views: only top-level views other than the main and item views.
    struct Case {
        int view;
        bool enabled;
    };
    for (const Case& c : {Case{h->groupId, true}, Case{h->s1, false}, Case{h->mainId, false},
                          Case{h->itemsId, false}, Case{h->baseId, true}}) {
        // S1 is refused because it lies inside the section group. "Base Map" is allowed here
        // although it cannot be renamed or moved in the order.
        h->select(h->viewItem(c.view));
        EXPECT_EQ(h->enabled(CSectionGroupTools::kCmdMovable), c.enabled) << c.view;
    }
    h->select(h->viewItem(h->groupId));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdMovable));
    EXPECT_TRUE(h->page()->IsViewMovable(h->groupId));

    h->doc->SetModifiedFlag(false);
    int tools = 0;
    CSectionGroupTools::SetGridPaletteHandler([&](CDlgSecView&, CSecDoc&, CBaseGroup& layer) {
        ++tools;
        // The handler's result says whether the layer was changed. True marks the document
        // modified; the editing test returns false and expects no mark.
        return layer.GetName() == QStringLiteral("Grid");
    });
    h->select(h->item("Axis", h->s1));
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdGrdPalette));
    h->select(h->item("Grid", h->s1));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdGrdPalette));
    EXPECT_EQ(tools, 1);
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(h->page()->GetHistory()->GetCount(), 0);
}

TEST_F(SectionPane, WithoutASectionWindowThePaneIsInert)
{
    auto h = MakePane();
    QTreeWidgetItem* grid = h->item("Grid", h->s1);
    // The view stays alive in this local, but the host now finds no active view. The document and
    // its page are untouched, so the tree items remain valid.
    auto view = std::move(h->view); // no active section view now
    // Having no active view counts as printing, a state in which the pane neither offers nor
    // carries out changes.
    EXPECT_TRUE(h->pane->IsActiveMapPrinting());
    for (int id : {CSectionGroupTools::kCmdDelete, CSectionGroupTools::kCmdRename, CSectionGroupTools::kCmdMoveUp,
                   CSectionGroupTools::kCmdPaste, CSectionGroupTools::kCmdClone, CSectionGroupTools::kCmdEdit})
        EXPECT_FALSE(h->enabled(id)) << id;
    EXPECT_TRUE(h->pane->ContextMenuFor(grid).empty());
    grid->setCheckState(0, Qt::Unchecked);
    // The click does not reach the layer, and the pane then sets the box back to match the layer's
    // flag.
    EXPECT_TRUE(h->layer("Grid", h->s1)->visible);
    EXPECT_EQ(grid->checkState(0), Qt::Checked);
    EXPECT_FALSE(h->doc->IsModified());
    // Gives the view back, so the harness takes everything down in its usual order.
    h->view = std::move(view);
}

} // namespace sec_pane_tests

namespace sec_pane_tests {

TEST_F(SectionPane, EditDoubleClickAndNewLayerGoThroughTheViewsEditing)
{
    auto h = MakePane();
    // Stands in for the view's graphic editing. The pane keeps asking the handlers whether editing
    // is on, so the begin and finish handlers have to update that flag as well as their counts.
    struct Editing {
        int begun = 0;
        int finished = 0;
        int toolsEnded = 0;
        bool on = false;
    } e;
    CSectionGroupTools::SetGraphicEditHandlers(
        [&e](CDlgSecView&) {
            ++e.begun;
            e.on = true;
        },
        [&e](CDlgSecView&) {
            ++e.finished;
            e.on = false;
        },
        [&e](const CDlgSecView&) { return e.on; }, [&e](CDlgSecView&) { ++e.toolsEnded; });

    h->select(h->item("Axis", h->s1));
    ZrCommandState s;
    h->pane->OnUpdateCommand(CSectionGroupTools::kCmdEdit, s);
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.checked);
    EXPECT_EQ(s.text, QStringLiteral("Start Editing"));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdEdit));
    EXPECT_EQ(e.begun, 1);
    // The same command now shows the running state: checked, and with another text, whose leading
    // space is part of the expected value.
    h->pane->OnUpdateCommand(CSectionGroupTools::kCmdEdit, s);
    EXPECT_TRUE(s.checked);
    EXPECT_EQ(s.text, QStringLiteral(" Editing"));
    // Another layer chosen ends the editing.
    h->select(h->item("Points", h->s2));
    // Selecting another layer finishes the editing once, without a separate command.
    EXPECT_EQ(e.finished, 1);
    EXPECT_FALSE(e.on);

    // A double click on a layer without grid values starts editing it and
    // makes it current; on a grid it runs the colour tool instead.
    h->pane->OnItemDoubleClicked(h->item("Axis", h->s1));
    EXPECT_EQ(e.begun, 2);
    EXPECT_EQ(h->view->GetCurrentGroup(), h->layer("Axis", h->s1));
    int tools = 0;
    // Returns false, as if the colour tool had been cancelled, so the check below can expect an
    // unmodified document.
    CSectionGroupTools::SetGridPaletteHandler([&tools](CDlgSecView&, CSecDoc&, CBaseGroup&) {
        ++tools;
        return false;
    });
    h->pane->OnItemDoubleClicked(h->item("Grid", h->s1));
    EXPECT_EQ(tools, 1);
    EXPECT_EQ(e.begun, 2);
    h->pane->OnItemDoubleClicked(h->viewItem(h->s1)); // a view: nothing
    EXPECT_EQ(e.begun, 2);
    EXPECT_FALSE(h->doc->IsModified());

    // "New Layer": a layer made starts editing; a view does not; Cancel does nothing.
    int answer = -1;
    CSectionGroupTools::SetNewLayerHandler([&answer](CDlgSecView&, CSecDoc&) { return answer; });
    // Resets the counts and the editing flag in place, because the handlers refer to this object.
    // The "New Layer" part then starts with no editing under way.
    e = Editing();
    for (int made : {-1, 1, 0}) {
        // The handler reads this variable by reference, so one registration serves all three
        // answers.
        answer = made;
        EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdNewLayer));
    }
    // Totals over the three answers: the tools are ended for both answers that made something, and
    // editing begins only for the one that made a layer.
    EXPECT_EQ(e.begun, 1);
    EXPECT_EQ(e.toolsEnded, 2);
    EXPECT_TRUE(h->doc->IsModified());
}

TEST_F(SectionPane, CloneViewAndTopGoThroughThePageAndKeepPlaces)
{
    auto h = MakePane();
    std::vector<QString> names;
    int parent = -2;
    int kind = -1;
    CSectionGroupTools::SetPasteHandler([&](ZrSecBasemap&, int target, std::vector<ParentName>& views,
                                            std::vector<CBaseGroup*>& groups, int k, bool fromMap, QString*) {
        // Cloning a view goes through the paste handler, so the same hook shows what the clone
        // hands to the page and where it should go.
        parent = target;
        kind = k;
        EXPECT_FALSE(fromMap);
        for (const ParentName& v : views)
            names.push_back(v.strName);
        // All the layers below the group come along: Grid and Axis of S1, and Points of S2.
        EXPECT_EQ(groups.size(), 3u);
        return true;
    });
    h->select(h->viewItem(h->groupId));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdCloneView));
    // The group lies at the top level, so its copy is meant for the top level too, given as -1.
    EXPECT_EQ(parent, -1);
    EXPECT_EQ(kind, model::kViewKindSectionSet);
    // The parent comes before its children, so each section's parent is already known when the
    // list is read in order.
    EXPECT_EQ(names, (std::vector<QString>{"Sections", "S1", "S2"}));
    EXPECT_TRUE(h->doc->IsModified());

    // A refused paste shows the page's message and changes nothing.
    CSectionGroupTools::SetPasteHandler([](ZrSecBasemap&, int, std::vector<ParentName>&, std::vector<CBaseGroup*>&,
                                           int, bool, QString* message) {
        *message = QStringLiteral("refused");
        return false;
    });
    // Clears the mark of the clone that succeeded, so the refused one can be seen to leave the
    // document unmodified.
    h->doc->SetModifiedFlag(false);
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdCloneView));
    EXPECT_EQ(ZrUiScript::ShownMessages().back(), QStringLiteral("refused"));
    EXPECT_FALSE(h->doc->IsModified());

    // Top: S2 goes first and S1 takes the place after it.
    const D2DBox r1 = h->page()->GetViewById(h->s1)->rcView;
    h->select(h->viewItem(h->s2));
    EXPECT_TRUE(h->pane->OnCommand(CSectionGroupTools::kCmdTop));
    EXPECT_EQ(h->children(h->viewItem(h->groupId)), QStringList({"S2", "S1"}));
    // S2 takes over the left edge of S1, x = 2, so the place on the page follows the order in the
    // tree.
    EXPECT_DOUBLE_EQ(h->page()->GetViewById(h->s2)->rcView.xmin, r1.xmin);
    // Top of a top-level item changes nothing.
    h->select(h->viewItem(h->groupId));
    EXPECT_FALSE(h->enabled(CSectionGroupTools::kCmdTop));
}

} // namespace sec_pane_tests
