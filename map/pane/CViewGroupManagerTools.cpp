/*
 * Turns what the user does in the layer tree into changes of the active map page and its view.
 * User actions first ask Active() for the view, document and page, and changes to the page are
 * made inside a MapEditScope. Most of them then end in Changed(), which hands the document and
 * view to the base pane's AfterChange. Selection, CAD editing and "New Layer" go through a hook
 * table shared by the whole process, so the handlers belong to no single pane. The install
 * functions at the end connect a pane to the main frame through LayerPaneHost callbacks, which
 * look up the active window again at each call.
 */
#include "map/pane/CViewGroupManagerTools.h"

#include "app/CMainFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/CImgColorToolInterface.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrMapWindows.h"
#include "map/items/CLegend.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapLayerClip.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrCommandTarget.h"

#include <QDockWidget>
#include <QPointer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace zr {

namespace {

constexpr int kLayerPaneId = 33052;
constexpr int kCmdLayerManager = 33047;
constexpr int kCmdCopyMapLayer = 10413;

// An empty function here has a meaning: the selection hooks fall back to the defaults below, while
// the new-layer and CAD hooks switch their command off or are skipped. Test a hook before calling
// it, because a std::function without a target throws when called.
struct PaneHooks {
    std::function<void(CDlgMapView&)> newLayer;
    std::function<void(CDlgMapView&, bool)> cadEdit;
    std::function<bool(const CDlgMapView&)> cadEditingCurrent;
    std::function<void(CDlgMapView&, model::CBaseGroup*)> selectLayer;
    std::function<void(CDlgMapView&, const QString&)> selectView;
    QString templateFolder;
};

// The table is built at first use, so the static setters can run before a pane exists, and later
// panes see the same handlers.
PaneHooks& Hooks()
{
    static PaneHooks hooks;
    return hooks;
}

// The page keeps the view's current layer by name; the view's selection
// mode says whether clicks pick layers or views.
void DefaultSelectLayer(CDlgMapView& view, model::CBaseGroup* group)
{
    // A view without a page has nowhere to keep the choice, so the selection is dropped and the
    // selection mode stays as it was.
    model::ZrBasemap* page = view.GetPage();
    if (!page)
        return;
    MapEditScope scope(view.GetMapDoc());
    page->SetCurrentGroup(group ? group->GetName() : QString(), -1);
    // A null group clears the current layer but leaves the selection mode alone, so dropping the
    // layer, as after a delete, does not switch what clicks pick.
    if (group)
        view.SetSelectMode(MapSelectMode::LayerSelection);
}

// The view name is not kept here: the default only clears the current layer and switches the mode.
// A selectView hook does receive the name.
void DefaultSelectView(CDlgMapView& view, const QString&)
{
    model::ZrBasemap* page = view.GetPage();
    if (!page)
        return;
    MapEditScope scope(view.GetMapDoc());
    page->SetCurrentGroup(QString(), -1);
    view.SetSelectMode(MapSelectMode::ViewSelection);
}

void SelectLayerOnView(CDlgMapView& view, model::CBaseGroup* group)
{
    if (Hooks().selectLayer)
        Hooks().selectLayer(view, group);
    else
        DefaultSelectLayer(view, group);
}

void SelectViewOnView(CDlgMapView& view, const QString& name)
{
    if (Hooks().selectView)
        Hooks().selectView(view, name);
    else
        DefaultSelectView(view, name);
}

QString ColorTemplateFolder()
{
    if (!Hooks().templateFolder.isEmpty())
        return Hooks().templateFolder;
    return WithTrailingSlash(ProcessTools::m_strExePATH) + QStringLiteral("tbl");
}

bool IsGridType(int type) { return type == model::kGroupTypeGrid || type == model::kGroupTypeSectionGrid; }

} // namespace

// ---- pane --------------------------------------------------------------------

CViewGroupManagerTools::CViewGroupManagerTools(LayerPaneHost host, QWidget* parent)
    : ZrLayerPaneBase(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("LayerPane"));
    UpdateActions();
}

CViewGroupManagerTools::~CViewGroupManagerTools() = default;

void CViewGroupManagerTools::SetNewLayerHandler(std::function<void(CDlgMapView&)> handler)
{
    Hooks().newLayer = std::move(handler);
}

void CViewGroupManagerTools::SetCadEditingHandlers(std::function<void(CDlgMapView&, bool)> edit,
                                                   std::function<bool(const CDlgMapView&)> editingCurrent)
{
    Hooks().cadEdit = std::move(edit);
    Hooks().cadEditingCurrent = std::move(editingCurrent);
}

void CViewGroupManagerTools::SetViewSelectionHandlers(
    std::function<void(CDlgMapView&, model::CBaseGroup*)> selectLayer,
    std::function<void(CDlgMapView&, const QString&)> selectView)
{
    Hooks().selectLayer = std::move(selectLayer);
    Hooks().selectView = std::move(selectView);
}

void CViewGroupManagerTools::SetColorTemplateFolder(const QString& folder) { Hooks().templateFolder = folder; }

// ---- tree ------------------------------------------------------------------

int CViewGroupManagerTools::IconIndexOf(int image) const
{
    // Views and grids have icons of their own; layers of other kinds share icon 6.
    switch (image) {
    case model::kTreeImageView:
        return 0;
    case model::kTreeImageGrid:
        return 7;
    default:
        return 6;
    }
}

// Views are the top-level items and have no parent, which is how the whole pane tells them from
// layers.
bool CViewGroupManagerTools::CanEditLabel(QTreeWidgetItem* item) const { return item && item->parent(); }

void CViewGroupManagerTools::Redraw()
{
    // A page newly shown here: its current layer is marked in the tree.
    if (model::ZrBasemap* page = CMapDoc::AttachedPage(this)) {
        // The current layer is kept by name, so it is looked up again on the page. An empty or
        // stale name that finds no group selects nothing.
        model::CBaseGroup* current = page->FindGroup(page->GetCurrentGroupName());
        SelectItem(current ? current->treeItem : nullptr);
    }
    m_tree->viewport()->update();
    SyncSlider();
}

// ---- the active map ------------------------------------------------------------

CViewGroupManagerTools::ActiveMap CViewGroupManagerTools::Active() const
{
    // Test the result as a bool before using it: a view without a document, or a document without
    // a page, leaves some pointers set and others null. When the tree shows another page or the
    // document is printing, all three are cleared together.
    ActiveMap map;
    map.view = m_host.activeView ? m_host.activeView() : nullptr;
    map.doc = map.view ? map.view->GetMapDoc() : nullptr;
    map.page = map.doc ? map.doc->GetBasemap() : nullptr;
    // The tree must show this very page: its items point into it. A page
    // being printed or exported is read by the drawing meanwhile: the pane
    // leaves it alone until the output ends.
    if (map.page && (CMapDoc::AttachedPage(this) != map.page || map.doc->IsPrinting()))
        map = ActiveMap();
    return map;
}

bool CViewGroupManagerTools::IsLayerItem(QTreeWidgetItem* item) const
{
    return item && item->parent() && m_live.count(item) && GetItemGroup(HandleOf(item));
}

model::CBaseGroup* CViewGroupManagerTools::GetSelectedLayer() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    return IsLayerItem(item) ? GetItemGroup(HandleOf(item)) : nullptr;
}

model::CBaseGroup* CViewGroupManagerTools::SelectedLayerOnPage(const ActiveMap& map) const
{
    // The null result also covers "no usable map", so callers such as CloneSelected test just the
    // layer and may then use map.page and map.view.
    return map ? GetSelectedLayer() : nullptr;
}

void CViewGroupManagerTools::Changed(const ActiveMap& map, bool modified)
{
    AfterChange(map.doc, map.view, modified);
}

// ---- selection -------------------------------------------------------------------

void CViewGroupManagerTools::ApplySelection(QTreeWidgetItem* item)
{
    const ActiveMap map = Active();
    if (!map || !item || !m_live.count(item))
        return;
    if (IsLayerItem(item)) {
        // The layer is taken from the item, whereas a view has no group behind it and is passed on
        // by its label, which serves as its name.
        SelectLayerOnView(*map.view, GetItemGroup(HandleOf(item)));
    } else if (!item->parent()) {
        SelectViewOnView(*map.view, item->text(0));
    }
    // Selecting reports modified as false; edits such as renaming or moving a layer pass true.
    Changed(map, false);
}

void CViewGroupManagerTools::SelectLayerItem(model::CBaseGroup* group)
{
    QTreeWidgetItem* item = group ? ItemOf(group->treeItem) : nullptr;
    if (!item)
        return;
    // Qt signals a change only when the current item really changes. If the item is already
    // current, the selection has to be applied by hand, or the view would keep another layer.
    if (m_tree->currentItem() == item)
        ApplySelection(item);
    else
        m_tree->setCurrentItem(item);
}

void CViewGroupManagerTools::SelectViewItem(const QString& view)
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        // The first view whose label matches exactly is taken; with no match the selection stays
        // as it is.
        if (item->text(0) != view)
            continue;
        if (m_tree->currentItem() == item)
            ApplySelection(item);
        else
            m_tree->setCurrentItem(item);
        return;
    }
}

// ---- check boxes -------------------------------------------------------------------

void CViewGroupManagerTools::ToggleCheck(QTreeWidgetItem* item)
{
    const ActiveMap map = Active();
    if (!map || !item || !m_live.count(item))
        return;
    // Anything but a full check counts as off, so a partly checked box turns on.
    const bool checked = item->checkState(0) != Qt::Checked;
    {
        MapEditScope scope(map.doc);
        ItemData& data = m_data[item];
        if (item->parent()) {
            if (!data.group)
                return;
            data.group->visible = checked;
        } else {
            // A view's box hides or shows the view as a whole; its layers
            // keep their own flags.
            if (!data.viewFlag)
                return;
            *data.viewFlag = checked;
        }
        // The box changes only after the model flag was written. An item without a group or view
        // flag has already returned, with its box untouched.
        SetCheckSilently(item, checked);
    }
    // Done after the edit scope has closed, because selecting the item can run the selection
    // handlers, and the default ones open a scope of their own.
    if (m_tree->currentItem() != item)
        m_tree->setCurrentItem(item);
    // The flags are saved with the map.
    Changed(map, true);
}

// ---- renaming ----------------------------------------------------------------------

bool CViewGroupManagerTools::RenameItem(QTreeWidgetItem* item, const QString& text)
{
    const ActiveMap map = Active();
    if (!map || !IsLayerItem(item))
        return false;
    model::CBaseGroup* group = GetItemGroup(HandleOf(item));
    const QString name = text.trimmed();
    // A copy taken before RenameGroup, so the former name is still at hand for the comparison with
    // the page's current layer.
    const QString old = group->GetName();
    if (name.isEmpty() || name == old)
        return false;
    // Names are unique over the whole page, not just within one view, since layers are looked up
    // by name alone. The unchanged name was sorted out above, so a layer does not collide with
    // itself.
    if (map.page->FindGroup(name)) {
        WarnLayerExists();
        return false;
    }
    {
        MapEditScope scope(map.doc);
        if (!map.page->RenameGroup(group, name))
            return false;
        // The view's current layer is kept by name.
        if (map.page->GetCurrentGroupName() == old)
            map.page->SetCurrentGroup(name, map.page->GetCurrentGroupViewId());
    }
    Changed(map, true);
    return true;
}

// ---- transparency -----------------------------------------------------------------

CViewGroupManagerTools::ActiveLayer CViewGroupManagerTools::ActiveCurrentLayer() const
{
    const ActiveMap map = Active();
    if (!map)
        return {};
    // This is the view's own current layer, which need not be the item selected in the tree; it
    // can be null even when the map is valid.
    return {map.doc, map.view, map.view->GetCurrentGroup()};
}

// ---- commands ------------------------------------------------------------------------

void CViewGroupManagerTools::OnUpdateCommand(int id, ZrCommandState& state)
{
    const ActiveMap map = Active();
    QTreeWidgetItem* item = m_tree->currentItem();
    model::CBaseGroup* layer = SelectedLayerOnPage(map);
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    // The row counts within the layer's own view and is -1 for a view item or no item. With three
    // layers, row 0 allows only moving down (0 + 1 < 3), and row 2 allows only up and top (2 + 1 <
    // 3 fails).
    const int row = parent ? parent->indexOfChild(item) : -1;
    state = ZrCommandState();
    switch (id) {
    case kCmdNewLayer:
        state.enabled = map && bool(Hooks().newLayer);
        break;
    case kCmdDelete:
    case kCmdClone:
    case kCmdRename:
        state.enabled = layer != nullptr;
        break;
    case kCmdMoveUp:
    case kCmdTop:
        state.enabled = layer && row > 0;
        break;
    case kCmdMoveDown:
        // A non-null layer guarantees a parent, because IsLayerItem demands one; that is why
        // parent can be used here without its own test.
        state.enabled = layer && row + 1 < parent->childCount();
        break;
    case kCmdMovable:
        state.checkable = true;
        // Enabled for any usable map, even with nothing selected; ToggleMovable then returns
        // without a change.
        state.enabled = bool(map);
        if (layer)
            state.checked = layer->movable;
        else if (map && item && !item->parent())
            state.checked = map.page->IsViewMovable(item->text(0));
        break;
    case kCmdEdit: {
        // The CAD hook reports on the view's current layer, so the selected layer counts as being
        // edited only if it is that same layer.
        const bool editing = layer && Hooks().cadEditingCurrent && Hooks().cadEditingCurrent(*map.view)
                             && map.view->GetCurrentGroup() == layer;
        SetEditCommandState(state, layer && Hooks().cadEdit, editing);
        break;
    }
    // These stay enabled without an active map. The colour tool and the copy check their own
    // conditions when they run and do nothing if these are not met.
    case kCmdGrdPalette:
    case kCmdCopy:
    case kCmdHelp:
        state.enabled = true;
        break;
    default:
        state.enabled = false;
        break;
    }
}

QString CViewGroupManagerTools::HelpTopic() const
{
    return QStringLiteral("help\\Zoral Help.chm::LayerManagementAreaFolder\\2DLayerManagementArea.htm");
}

bool CViewGroupManagerTools::RunCommand(int id, const ZrCommandState& state)
{
    const ActiveMap map = Active();
    switch (id) {
    case kCmdNewLayer:
        Hooks().newLayer(*map.view);
        return true;
    case kCmdEdit:
        // The checked state stands for editing being on, so its negation ends a running edit or
        // begins a new one.
        Hooks().cadEdit(*map.view, !state.checked);
        map.view->RefreshView(false);
        return true;
    case kCmdClone:
        CloneSelected();
        return true;
    case kCmdGrdPalette:
        GrdPalette();
        return true;
    default:
        return false;
    }
}

void CViewGroupManagerTools::DeleteSelected()
{
    // Only the name is kept across the question, as a copy. A layer pointer could dangle by the
    // time the user answers, while a name can be compared afterwards.
    const QString name = [this] {
        const model::CBaseGroup* asked = SelectedLayerOnPage(Active());
        return asked ? asked->GetName() : QString();
    }();
    if (name.isEmpty())
        return;
    if (!ConfirmDelete(PaneText("Are you sure you want to delete layer < %1 >?", "确定要删除图层 < %1 > 吗？").arg(name)))
        return;
    // While the question was open the window may have closed or the layer
    // gone: look both up again.
    const ActiveMap map = Active();
    model::CBaseGroup* layer = SelectedLayerOnPage(map);
    if (!layer || layer->GetName() != name)
        return;
    {
        MapEditScope scope(map.doc);
        // A grid layer's display settings go to the trash with it.
        if (layer->type == model::kGroupTypeGrid)
            CMainFrame::ShellDeleteFile(map.page->GridPropertyPath(name), false);
        // Editing ends while the layer still exists, before the page removes it.
        if (Hooks().cadEdit)
            Hooks().cadEdit(*map.view, false);
        // The deletion must be recorded before RemoveGroup, while the layer can still be read.
        model::ZrHtyStack* history = map.page->GetHistory();
        if (history)
            history->RecordDeleteGroup(layer);
        if (!map.page->RemoveGroup(layer)) {
            // Nothing was deleted: nothing to undo either.
            if (history)
                history->DiscardFrom(history->GetCount() - 1);
            return;
        }
        SelectLayerOnView(*map.view, nullptr);
        map.page->UpdateDrawOrder();
    }
    Changed(map, true);
}

void CViewGroupManagerTools::MoveSelected(int id)
{
    const ActiveMap map = Active();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!SelectedLayerOnPage(map) || !item->parent())
        return;
    QTreeWidgetItem* view = item->parent();
    const int row = view->indexOfChild(item);
    // Any id other than up or down means "to the top". From row 2 of three layers, up gives 1, top
    // gives 0, and down gives 3, which the next test refuses.
    const int to = id == kCmdMoveUp ? row - 1 : (id == kCmdMoveDown ? row + 1 : 0);
    if (to < 0 || to >= view->childCount() || to == row)
        return;
    {
        MapEditScope scope(map.doc);
        // Taking the item out makes the tree choose another current item for a moment. The counter
        // marks these steps as the pane's own, so keep the removal, insertion and reselection
        // between the increment and the decrement.
        ++m_syncing;
        view->takeChild(row);
        view->insertChild(to, item);
        m_tree->setCurrentItem(item);
        --m_syncing;
        // Must follow the insertion, since the draw order is taken from the order of the tree.
        map.page->UpdateDrawOrder();
    }
    Changed(map, true);
}

void CViewGroupManagerTools::CloneSelected()
{
    const ActiveMap map = Active();
    model::CBaseGroup* layer = SelectedLayerOnPage(map);
    if (!layer)
        return;
    const QString base = layer->GetName();
    QString name;
    // Takes the first free number: with "Top_1" already on the page, a clone of "Top" becomes
    // "Top_2". Cloning "Top_1" itself gives "Top_1_1", because the suffix is added to the full
    // name.
    for (int n = 1;; ++n) {
        name = QStringLiteral("%1_%2").arg(base).arg(n);
        if (!map.page->FindGroup(name))
            break;
    }
    {
        MapEditScope scope(map.doc);
        std::unique_ptr<model::CBaseGroup> clone = model::CloneGroup(layer);
        // Leaves before CAD editing is ended or the tree is touched, so a layer that cannot be
        // cloned changes nothing.
        if (!clone)
            return;
        if (Hooks().cadEdit)
            Hooks().cadEdit(*map.view, false);
        // The tree keeps the source selected while the clone joins its view.
        ++m_syncing;
        model::CBaseGroup* added = map.page->AddGroupToView(name, std::move(clone), false);
        --m_syncing;
        SelectLayerOnView(*map.view, added);
    }
    Changed(map, true);
}

void CViewGroupManagerTools::CopySelected()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    LayerClipboard* clipboard = m_host.clipboard ? m_host.clipboard() : nullptr;
    if (!item || !clipboard || !m_live.count(item))
        return;
    // A layer is copied straight from its item and needs no active map. A view is copied from the
    // page by name, so that branch requires Active() to succeed.
    if (item->parent()) {
        if (model::CBaseGroup* layer = GetItemGroup(HandleOf(item)))
            CopyLayerToClipboard(*clipboard, layer);
        return;
    }
    const ActiveMap map = Active();
    if (!map)
        return;
    CopyViewToClipboard(*clipboard, *map.page, item->text(0), m_host.windowName ? m_host.windowName() : QString());
}

void CViewGroupManagerTools::ToggleMovable()
{
    const ActiveMap map = Active();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!map || !item)
        return;
    {
        MapEditScope scope(map.doc);
        // A layer carries its own movable flag, while a view's flag is kept by the page under the
        // view's name.
        if (model::CBaseGroup* layer = SelectedLayerOnPage(map))
            layer->movable = !layer->movable;
        else if (!item->parent())
            map.page->SetViewMovable(item->text(0), !map.page->IsViewMovable(item->text(0)));
        else
            return;
    }
    map.doc->SetModifiedFlag(true);
    // The toolbar is refreshed so that the "movable" button shows the new flag, which
    // OnUpdateCommand reads back from the layer or page.
    UpdateActions();
}

void CViewGroupManagerTools::GrdPalette()
{
    const ActiveMap map = Active();
    // Called without testing the map first: RecolourGrid refuses a null document, page or layer
    // and returns false.
    const bool confirmed = RecolourGrid(map.doc, map.page, SelectedLayerOnPage(map), this);
    m_tree->viewport()->update();
    // The new colours are saved with the map (the layer's property file).
    Changed(map, confirmed);
}

bool CViewGroupManagerTools::RecolourGrid(CMapDoc* doc, model::ZrBasemap* page, model::CBaseGroup* layer,
                                          QWidget* parent)
{
    // The cast gives null for a null layer as well as for other layer kinds, so layer may be
    // dereferenced once grid has been tested. The order of the tests below relies on this.
    auto* grid = dynamic_cast<model::ZrGrid*>(layer);
    CmImage* image = grid ? grid->GetImage() : nullptr;
    if (!doc || !page || !grid || !IsGridType(layer->type) || !image || layer->editable ||
        !image->GetGrdData().GetOrigData())
        return false;
    model::D2DBox extent;
    layer->GetDataExtent(&extent);
    const double width = extent.xmax - extent.xmin;
    // Height over width: an extent 200 wide and 100 high gives 0.5. A zero width gives 1.0 instead
    // of a division by zero.
    const double aspect = width != 0.0 ? (extent.ymax - extent.ymin) / width : 1.0;
    // The scope stays open while the dialog runs and until the legends are rebuilt, so the whole
    // recolouring is one edit.
    MapEditScope scope(doc);
    CImgColorToolInterface tool(image, ProcessTools::m_strProjectDir, ColorTemplateFolder(), aspect, parent);
    const bool confirmed = tool.Show() == 1;
    // Section grids also return the user's answer, but no legends are updated for them.
    if (confirmed && layer->type == model::kGroupTypeGrid) {
        // Legends of this grid show its new colours and classes.
        std::vector<std::int32_t> colours;
        const unsigned char* bytes = image->GetClrTmpl();
        // Packs three bytes per colour with the first one lowest: 10, 20, 30 become 10 + 20 * 256
        // + 30 * 65536 = 1971210. This must match the layout of CLegend::Colors, or the comparison
        // below would never find equal lists. A null template leaves the list empty.
        for (int j = 0; bytes && j < image->GetColorCount(); ++j)
            colours.push_back(std::int32_t(bytes[3 * j] | (bytes[3 * j + 1] << 8) | (bytes[3 * j + 2] << 16)));
        for (const auto& [key, g] : page->Groups()) {
            auto* legend = g->type == model::kGroupTypeLegend ? dynamic_cast<items::CLegend*>(g.get()) : nullptr;
            // Legends refer to their grid by name, compared without regard to case, so one grid
            // can have several legends and the loop goes on after a match.
            if (!legend || legend->GridName.compare(layer->GetName(), Qt::CaseInsensitive) != 0)
                continue;
            // A legend that already holds this very colour list is not rebuilt.
            if (legend->Colors == colours)
                continue;
            legend->FillFromGridImage(*image);
            legend->BuildLegend();
        }
    }
    return confirmed;
}

// ---- other user actions -------------------------------------------------------------

void CViewGroupManagerTools::OnItemDoubleClicked(QTreeWidgetItem* item)
{
    const ActiveMap map = Active();
    if (!map || !IsLayerItem(item))
        return;
    model::CBaseGroup* layer = GetItemGroup(HandleOf(item));
    auto* grid = dynamic_cast<model::ZrGrid*>(layer);
    // A grid with an image that is not editable opens the colour tool; every other layer goes on
    // to CAD editing, if a handler is set.
    if (grid && IsGridType(layer->type) && grid->GetImage() && !layer->editable) {
        // GrdPalette works on the selected layer, not on a parameter, so the clicked item has to
        // be current first.
        if (m_tree->currentItem() != item)
            m_tree->setCurrentItem(item);
        GrdPalette();
        return;
    }
    if (!Hooks().cadEdit)
        return;
    Hooks().cadEdit(*map.view, true);
    if (map.view->GetCurrentGroup() != layer) {
        if (Hooks().cadEdit)
            Hooks().cadEdit(*map.view, false);
        SelectLayerOnView(*map.view, layer);
    }
    Changed(map, false);
}

CViewGroupManagerTools::MenuEntries CViewGroupManagerTools::ContextMenuFor(QTreeWidgetItem* item)
{
    const ActiveMap map = Active();
    if (!map || !item || !m_live.count(item))
        return {};
    if (m_tree->currentItem() != item)
        m_tree->setCurrentItem(item);
    // A view offers only copying. Returning here also leaves the view's CAD editing as it is.
    if (!item->parent())
        return {{kCmdCopy, PaneText("Copy", "复制")}};
    model::CBaseGroup* layer = GetItemGroup(HandleOf(item));
    if (!layer)
        return {};
    // The item can be current in the tree while the view works on another layer, so the view is
    // compared separately. Editing of the other layer ends before the switch, so that the menu's
    // commands and the slider act on the clicked layer.
    if (map.view->GetCurrentGroup() != layer) {
        if (Hooks().cadEdit)
            Hooks().cadEdit(*map.view, false);
        SelectLayerOnView(*map.view, layer);
    }
    MenuEntries menu = LayerMenuHead(layer->editable);
    const MenuEntries order = RenameAndOrderMenu();
    menu.insert(menu.end(), order.begin(), order.end());
    SyncSlider();
    return menu;
}

// ---- installation ---------------------------------------------------------------------

namespace {
// Empty until SetLayerManagerRoute is called. Both an empty route and a null answer from it lead
// to the plan maps' pane.
std::function<QDockWidget*(CMainFrame&)>& LayerManagerRoute()
{
    static std::function<QDockWidget*(CMainFrame&)> route;
    return route;
}
} // namespace

void SetLayerManagerRoute(std::function<QDockWidget*(CMainFrame&)> route) { LayerManagerRoute() = std::move(route); }

CViewGroupManagerTools* LayerPaneOf(CMainFrame& frame)
{
    QDockWidget* dock = frame.Pane(kLayerPaneId);
    // The cast also gives null if the dock holds a widget of another class, so callers need a
    // single test.
    return dock ? qobject_cast<CViewGroupManagerTools*>(dock->widget()) : nullptr;
}

void InstallLayerPane(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Copies of plan layers convert their map coordinates through their
    // source page at a paste: a page that closes first must not be read then.
    model::ZrBase::SetPageGoneHook([guard = QPointer<CMainFrame>(main)](const model::ZrBase* page) {
        if (guard)
            ForgetClipboardPage(guard->Clipboard(), page);
    });
    frame.SetPaneContents(kLayerPaneId, [main](QDockWidget* dock) -> QWidget* {
        LayerPaneHost host;
        host.activeView = [main]() -> CDlgMapView* {
            // From gives null when the active child window is not a map window. The pane then has
            // no active map and its layer commands are off.
            CChildFrameMap* w = CChildFrameMap::From(main->ActiveChildFrame());
            return w ? w->GetMapView() : nullptr;
        };
        host.windowName = [main] {
            CChildFrameMap* w = CChildFrameMap::From(main->ActiveChildFrame());
            return w ? w->MapName() : QString();
        };
        host.clipboard = [main] { return &main->Clipboard(); };
        // The dock is the parent and so owns the pane; the host callbacks are moved into it.
        auto* pane = new CViewGroupManagerTools(std::move(host), dock);
        CMapDoc::SetDefaultLayerTree(pane);
        return pane;
    });

    frame.RegisterCommand(kCmdLayerManager, [main] {
        QDockWidget* dock = LayerManagerRoute() ? LayerManagerRoute()(*main) : nullptr;
        if (!dock) {
            dock = main->Pane(kLayerPaneId);
            if (!dock)
                return;
            // Only for the plan pane: the active map's document attaches its layer tree before the
            // dock is shown or hidden, as Active() rejects a page that is not the one in the tree.
            if (CChildFrameMap* w = CChildFrameMap::From(main->ActiveChildFrame()))
                if (CMapDoc* doc = w->GetMapDoc())
                    doc->AttachLayerTree();
        }
        dock->setVisible(!dock->isVisible());
        // Raising brings a dock that shares its place with others as tabs to the front; without it
        // a newly shown pane could stay behind another tab.
        if (dock->isVisible())
            dock->raise();
    });
    frame.RegisterUpdate(kCmdLayerManager, [main](ZrCommandState& state) {
        // Finds the dock in the same order as the command does, so the check mark describes the
        // dock that a click would toggle.
        QDockWidget* dock = LayerManagerRoute() ? LayerManagerRoute()(*main) : nullptr;
        if (!dock)
            dock = main->Pane(kLayerPaneId);
        state.enabled = dock != nullptr;
        state.checkable = true;
        state.checked = dock && dock->isVisible();
    });

    auto copyTarget = [main]() -> CChildFrameMap* {
        ZrMapWindows* windows = MapWindowsOf(*main);
        // Where map windows are managed, their selected window decides, even if it is null; the
        // active window is used only when there is no such manager.
        return windows ? windows->SelectedMapWindow() : CChildFrameMap::From(main->ActiveChildFrame());
    };
    frame.RegisterCommand(
        kCmdCopyMapLayer,
        [main, copyTarget] {
            CChildFrameMap* w = copyTarget();
            if (CMapDoc* doc = w ? w->GetMapDoc() : nullptr)
                doc->CopyMapAsLayer(main->Clipboard(), w->MapName());
        },
        [copyTarget] {
            CChildFrameMap* w = copyTarget();
            // Copying requires a page, so a window whose document has none yet leaves the command
            // off.
            return w && w->GetMapDoc() && w->GetMapDoc()->GetBasemap();
        });
}

} // namespace zr
