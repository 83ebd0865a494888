/*
 * Connects the section layer pane's tree with the section page behind it, turning selections,
 * check boxes, renames, moves and menu commands into changes of that page. Work starts from
 * GetActive(), which hands out view, document and page together, or nothing at all when the tree
 * shows another page or the map is printing. Edits to the page run inside a MapEditScope, and
 * Changed() usually follows once that scope has closed. Dialogs, drawing and pasting come from one
 * table of hooks shared by the whole process; OnUpdateCommand disables commands whose hook is
 * absent, and several command steps count on that. Deletions, renames and cloned layers are also
 * recorded in the page's history when it has one.
 */
#include "section/view/CSectionGroupTools.h"

#include "app/CMainFrame.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/SecLayerClip.h"

#include <QBrush>
#include <QDockWidget>
#include <QMessageBox>
#include <QPalette>
#include <QTreeWidgetItem>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace zr {

namespace {

// One table serves every pane in the process, so a handler set once holds for all of them. An
// empty function, or a missing map entry, means the feature is not there. The layerProperties map
// is keyed by group type, addFeatures by command id.
struct SecPaneHooks {
    std::map<int, CSectionGroupTools::LayerDialog> layerProperties;
    CSectionGroupTools::LayerDialog addContours;
    std::map<int, CSectionGroupTools::ViewDialog> addFeatures;
    CSectionGroupTools::ViewDialog viewProperties;
    std::function<std::optional<SecPaperSettings>(const SecPaperSettings&, QWidget*)> paperSettings;
    std::function<int(CDlgSecView&, CSecDoc&)> newLayer;
    std::function<void(CDlgSecView&)> beginEdit;
    std::function<void(CDlgSecView&)> finishEdit;
    std::function<bool(const CDlgSecView&)> editing;
    std::function<void(CDlgSecView&)> endDrawingTool;
    std::function<void(CDlgSecView&, model::CBaseGroup*)> selectLayer;
    std::function<void(CDlgSecView&, int)> selectView;
    std::function<void(CDlgSecView&, const model::CBaseGroup*)> groupLeaving;
    CSectionGroupTools::LayerDialog gridPalette;
    CSectionGroupTools::PasteHandler paste;
};

SecPaneHooks& PaneHooks()
{
    // Built on the first call, so a handler can be installed before any pane exists. The entries
    // are read and replaced without a lock, so all use has to stay on one thread.
    static SecPaneHooks hooks;
    return hooks;
}

// This label is the sole sign by which the pane knows the base map item. The letters' case does
// not matter, but a different wording in the tree would make the item renamable and movable like
// an ordinary view.
bool IsBaseMapName(const QString& text) { return text.compare(QStringLiteral("Base Map"), Qt::CaseInsensitive) == 0; }

bool IsGridType(int type) { return type == model::kGroupTypeGrid || type == model::kGroupTypeSectionGrid; }

bool HasGridImage(model::CBaseGroup* layer)
{
    // The cast gives null for a null layer as well as for another class, so callers may pass
    // either. The type number is tested too, and a grid without an image does not count: there
    // would be nothing for the palette to colour.
    auto* grid = dynamic_cast<model::ZrGrid*>(layer);
    return grid && IsGridType(layer->type) && grid->GetImage();
}

// The page keeps its current layer by name and view id, the view the id of
// its current view.
void SelectLayerOnView(CDlgSecView& view, model::CBaseGroup* group)
{
    // An installed hook replaces the default completely, so it must itself store the page's
    // current layer. Without one, the name and view id are written straight to the page, and an
    // empty name with id -1 stands for no current layer.
    if (PaneHooks().selectLayer) {
        PaneHooks().selectLayer(view, group);
        return;
    }
    if (model::ZrSecBasemap* page = view.GetSectionMap())
        page->SetCurrentGroup(group ? group->GetName() : QString(), group ? group->GetViewId() : -1);
}

void SelectViewOnView(CDlgSecView& view, int viewId)
{
    if (PaneHooks().selectView) {
        PaneHooks().selectView(view, viewId);
        return;
    }
    view.SetCurrentViewId(viewId);
}

void EndDrawingTool(CDlgSecView& view)
{
    if (PaneHooks().endDrawingTool)
        PaneHooks().endDrawingTool(view);
}

// Has to run before the page detaches the layer, so that the hook can drop its references while
// the layer is still whole. DeleteLayer and DeleteView both keep to that order.
void ForgetGroup(CDlgSecView& view, const model::CBaseGroup* group)
{
    if (PaneHooks().groupLeaving)
        PaneHooks().groupLeaving(view, group);
}

void FinishDrawing(CDlgSecView& view)
{
    // Finishing needs both hooks, and the view is asked first, so a view that is not being edited
    // is left alone. Callers can therefore use this freely before they change the current layer.
    if (PaneHooks().finishEdit && PaneHooks().editing && PaneHooks().editing(view))
        PaneHooks().finishEdit(view);
}

// The deletion of a grid layer whose display settings this map wrote: the
// settings file goes to the trash with the layer and comes back with it.
class SecGridDeleteRecord final : public model::CSecHTYObject {
public:
    static constexpr int kType = 102;

    // Takes over the ordinary delete record, which holds the layer while it is deleted, and adds
    // the path of the settings file. Undo and Redo pass the layer's part on to that record and
    // deal with the file themselves.
    SecGridDeleteRecord(std::unique_ptr<model::CSecHTYGroupObject> inner, QString propertyPath)
        : CSecHTYObject(kType), m_inner(std::move(inner)), m_path(std::move(propertyPath))
    {
    }

    void Undo(model::ZrSecBasemap* page) override
    {
        if (!page)
            return;
        // The layer must be back on the page first, because the lookup by key finds it there. The
        // image then gets its path again and saves its own settings under it; nothing is fetched
        // from the trash. If no grid with an image turns up under the key, the file step is
        // skipped.
        m_inner->Undo(page);
        auto* grid = dynamic_cast<model::ZrGrid*>(page->FindGroup(m_inner->key));
        if (CmImage* image = grid ? grid->GetImage() : nullptr) {
            image->SetPropertyPath(m_path);
            image->SaveGridProperty();
        }
    }

    void Redo(model::ZrSecBasemap* page) override
    {
        if (!page)
            return;
        // The file goes only when the layer is really on the page under this key. The test has to
        // come before the inner Redo, which takes the layer off the page and would make the lookup
        // fail.
        if (page->FindGroup(m_inner->key))
            CMainFrame::ShellDeleteFile(m_path, false);
        m_inner->Redo(page);
    }

private:
    std::unique_ptr<model::CSecHTYGroupObject> m_inner;
    QString m_path;
};

} // namespace

// A snapshot of three pointers that owns nothing. FindActive fills in all three or returns it
// empty, so one test covers them all. It must be fetched again after anything that lets the user
// act meanwhile, as DeleteSelected and RunNewLayer do.
struct CSectionGroupTools::Active {
    CDlgSecView* view = nullptr;
    CSecDoc* doc = nullptr;
    model::ZrSecBasemap* page = nullptr;
    explicit operator bool() const { return view && doc && page; }
};

CSectionGroupTools::CSectionGroupTools(SectionPaneHost host, QWidget* parent)
    : ZrLayerPaneBase(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("SectionLayerPane"));
    UpdateActions();
}

CSectionGroupTools::~CSectionGroupTools()
{
    // New section documents take their tree from this static pointer, so it must not outlive the
    // pane. It is cleared only while it still names this pane; another pane registered in the
    // meantime keeps its place.
    if (CSecDoc::SectionLayerTree() == this)
        CSecDoc::SetSectionLayerTree(nullptr);
}

// ---- hooks -------------------------------------------------------------------

void CSectionGroupTools::SetLayerPropertiesHandler(int groupType, LayerDialog dialog)
{
    // An empty function removes the entry instead of storing it. Elsewhere the presence of the key
    // alone is taken as proof of a callable handler, so an empty one must never get into the map.
    if (dialog)
        PaneHooks().layerProperties[groupType] = std::move(dialog);
    else
        PaneHooks().layerProperties.erase(groupType);
}

void CSectionGroupTools::SetAddContoursHandler(LayerDialog dialog) { PaneHooks().addContours = std::move(dialog); }

void CSectionGroupTools::SetAddFeaturesHandler(int commandId, ViewDialog dialog)
{
    // Follows the same rule as the layer property handlers: empty means erase, because
    // OnUpdateCommand merely counts the key. The key is the id of one of the four Add Features
    // commands.
    if (dialog)
        PaneHooks().addFeatures[commandId] = std::move(dialog);
    else
        PaneHooks().addFeatures.erase(commandId);
}

void CSectionGroupTools::SetViewPropertiesHandler(ViewDialog dialog) { PaneHooks().viewProperties = std::move(dialog); }

void CSectionGroupTools::SetPaperSettingsHandler(
    std::function<std::optional<SecPaperSettings>(const SecPaperSettings&, QWidget*)> dialog)
{
    PaneHooks().paperSettings = std::move(dialog);
}

void CSectionGroupTools::SetNewLayerHandler(std::function<int(CDlgSecView&, CSecDoc&)> dialog)
{
    PaneHooks().newLayer = std::move(dialog);
}

void CSectionGroupTools::SetGraphicEditHandlers(std::function<void(CDlgSecView&)> begin,
                                                std::function<void(CDlgSecView&)> finish,
                                                std::function<bool(const CDlgSecView&)> editing,
                                                std::function<void(CDlgSecView&)> endDrawingTool)
{
    // The four belong together. The Edit command asks for both begin and finish before it is
    // enabled, and without the editing query no view counts as being edited, so FinishDrawing does
    // nothing.
    PaneHooks().beginEdit = std::move(begin);
    PaneHooks().finishEdit = std::move(finish);
    PaneHooks().editing = std::move(editing);
    PaneHooks().endDrawingTool = std::move(endDrawingTool);
}

void CSectionGroupTools::SetViewSelectionHandlers(std::function<void(CDlgSecView&, model::CBaseGroup*)> selectLayer,
                                                  std::function<void(CDlgSecView&, int)> selectView)
{
    PaneHooks().selectLayer = std::move(selectLayer);
    PaneHooks().selectView = std::move(selectView);
}

void CSectionGroupTools::SetGroupLeavingHandler(std::function<void(CDlgSecView&, const model::CBaseGroup*)> forget)
{
    PaneHooks().groupLeaving = std::move(forget);
}

void CSectionGroupTools::SetGridPaletteHandler(LayerDialog tool) { PaneHooks().gridPalette = std::move(tool); }

// This one hook serves two commands, Paste and the cloning of a view, since a view is cloned by
// pasting its own content. Without it both are disabled.
void CSectionGroupTools::SetPasteHandler(PasteHandler paste) { PaneHooks().paste = std::move(paste); }

// Assigning a fresh table drops all hooks at once, and the commands that depend on them are
// disabled at their next update. Selecting layers and views still works through the built-in
// fallbacks.
void CSectionGroupTools::ClearHooks() { PaneHooks() = SecPaneHooks(); }

bool CSectionGroupTools::ViewAcceptsClipboardKind(int viewKind, int clipboardKind)
{
    // The pairs decide where a clipboard's content may land. Kinds 1 and 5 fit the main view and
    // an item view, 2 and 3 the main view alone, while 4, 6 and 7 each have a single kind of view.
    // Any other number, such as 0, is refused everywhere, and so is any view kind not listed.
    switch (viewKind) {
    case model::kViewKindMain:
        return clipboardKind == 1 || clipboardKind == 2 || clipboardKind == 3 || clipboardKind == 5;
    case model::kViewKindItem:
        return clipboardKind == 1 || clipboardKind == 5;
    case model::kViewKindPlan:
        return clipboardKind == 6;
    case model::kViewKindSectionSet:
        return clipboardKind == 4;
    case model::kViewKindSection:
        return clipboardKind == 7;
    default:
        return false;
    }
}

bool CSectionGroupTools::HasPropertyDialogType(int groupType)
{
    // This list and the handler table must both agree before Properties is offered. A handler
    // registered for a type that is missing here stays out of the menu and its command stays
    // disabled, so a new layer dialog needs its type added to this list as well.
    switch (groupType) {
    case 5:
    case 6:
    case 21:
    case 24:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 39:
    case 40:
    case 48:
    case 51:
        return true;
    default:
        return false;
    }
}

// ---- the active section window ----------------------------------------------

CSectionGroupTools::Active CSectionGroupTools::FindActive() const
{
    // Each step tolerates a null from the one before, including a host that has no activeView
    // callback. The result is therefore empty when there is no window, no document or no page yet.
    Active a;
    a.view = m_host.activeView ? m_host.activeView() : nullptr;
    a.doc = a.view ? a.view->GetSecDoc() : nullptr;
    a.page = a.doc ? a.doc->GetSectionMap() : nullptr;
    // The tree must show this very page: its items point into it.
    if (!a.page || ZrPageDocument::AttachedPageOf(this) != a.page)
        return Active();
    return a;
}

CSectionGroupTools::Active CSectionGroupTools::GetActive() const
{
    // A page being printed or exported is read by the drawing meanwhile:
    // the pane leaves it alone until the output ends.
    const Active a = FindActive();
    return a && a.doc->IsPrinting() ? Active() : a;
}

// Goes through FindActive, not GetActive, so the view is still reported while its map is printing.
// Code that is about to edit must not rely on this and should test GetActive.
CDlgSecView* CSectionGroupTools::GetActiveView() const { return FindActive().view; }

CSecDoc* CSectionGroupTools::GetActiveDocument() const { return FindActive().doc; }

// Answers whether the pane must leave the map alone, which is wider than printing: it is also true
// when no section window is active or when the tree shows another page.
bool CSectionGroupTools::IsActiveMapPrinting() const { return !GetActive(); }

bool CSectionGroupTools::IsLayerItem(QTreeWidgetItem* item) const
{
    return IsLive(item) && GetItemGroup(HandleOf(item)) != nullptr;
}

int CSectionGroupTools::ViewIdOf(QTreeWidgetItem* item) const
{
    // Layers and items that are no longer live give -1, the value callers take as no view. Testing
    // for a layer first matters, because only view items should be asked for a view id here.
    if (!IsLive(item) || GetItemGroup(HandleOf(item)))
        return -1;
    return GetItemViewId(HandleOf(item));
}

bool CSectionGroupTools::IsRootItem(QTreeWidgetItem* item) const
{
    // Only the first top-level item is the root; other views can stand at the top level beside it.
    // The commands that reorder items therefore have to keep anything from being placed ahead of
    // it.
    return item && item == m_tree->topLevelItem(0);
}

bool CSectionGroupTools::IsBaseMap(const QTreeWidgetItem* item) { return item && IsBaseMapName(item->text(0)); }

model::CBaseGroup* CSectionGroupTools::GetSelectedLayer() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    return IsLayerItem(item) ? GetItemGroup(HandleOf(item)) : nullptr;
}

// The remembered item may have been deleted by a rebuild of the tree since it was marked. Reading
// it through IsLive keeps MarkCurrent from touching a dead item, so m_highlighted should not be
// dereferenced directly.
QTreeWidgetItem* CSectionGroupTools::HighlightedItem() const { return IsLive(m_highlighted) ? m_highlighted : nullptr; }

void CSectionGroupTools::MarkCurrent(QTreeWidgetItem* item)
{
    // Setting a background makes a QTreeWidget report the item as changed, so the counter is
    // raised around it to mark the change as the pane's own. It is a counter and not a flag
    // because calls nest: MoveSelected calls this while it has already raised it.
    ++m_syncing;
    if (QTreeWidgetItem* old = HighlightedItem())
        old->setBackground(0, QBrush());
    m_highlighted = item;
    if (item)
        item->setBackground(0, palette().brush(QPalette::Inactive, QPalette::Highlight));
    --m_syncing;
}

void CSectionGroupTools::Changed(const Active& a, bool modified)
{
    AfterChange(a.doc, a.view, modified);
}

// ---- tree --------------------------------------------------------------------

void CSectionGroupTools::Redraw()
{
    // A page newly shown here: its current layer is marked in the tree.
    if (auto* page = dynamic_cast<model::ZrSecBasemap*>(ZrPageDocument::AttachedPageOf(this))) {
        // The page stores its current layer by name and view id, not by pointer, so it is looked
        // up here. An empty name, or a name that no longer exists in that view, clears both the
        // selection and the mark.
        model::CBaseGroup* current =
            page->GetCurrentGroupName().isEmpty()
                ? nullptr
                : page->FindGroupInView(page->GetCurrentGroupName(), page->GetCurrentGroupViewId());
        SelectItem(current ? current->treeItem : nullptr);
        MarkCurrent(current ? ItemOf(current->treeItem) : nullptr);
    }
    m_tree->viewport()->update();
    SyncSlider();
}

bool CSectionGroupTools::ItemFlag(QTreeWidgetItem* item) const
{
    const Active a = GetActive();
    // The box has already flipped when this is asked, so the opposite of what it shows is its
    // state before the click. An unchecked box that was clicked now shows checked, and false puts
    // it back. A view id without a record is answered the same way below.
    if (!a)
        return item->checkState(0) != Qt::Checked; // the click is taken back
    if (model::CBaseGroup* g = GetItemGroup(HandleOf(item)))
        return g->visible;
    const model::ParentName* v = a.page->GetViewById(GetItemViewId(HandleOf(item)));
    return v ? v->bVisible : item->checkState(0) != Qt::Checked;
}

bool CSectionGroupTools::CanEditLabel(QTreeWidgetItem* item) const
{
    return IsLive(item) && !IsRootItem(item) && !IsBaseMap(item);
}

// ---- selection ------------------------------------------------------------------

void CSectionGroupTools::ApplySelection(QTreeWidgetItem* item)
{
    const Active a = GetActive();
    if (!a || !IsLive(item))
        return;
    MarkCurrent(item);
    // There are three cases. A layer becomes the current layer; the root or an ordinary view
    // becomes the current view; the base map item matches neither branch, so it is marked but
    // leaves the current layer and view as they were. The root is tested by position, so it counts
    // as a view whatever its label.
    if (IsLayerItem(item)) {
        model::CBaseGroup* layer = GetItemGroup(HandleOf(item));
        // Another layer chosen ends the editing of the one before.
        if (a.view->GetCurrentGroup() != layer)
            FinishDrawing(*a.view);
        SelectLayerOnView(*a.view, layer);
    } else if (IsRootItem(item) || !IsBaseMap(item)) {
        // The view is the selection now: no layer stays current.
        if (a.view->GetCurrentGroup()) {
            // Drawing is finished while its layer is still the current one; only then is the layer
            // deselected. Turned round, the finishing hook would find a view with no current
            // layer.
            FinishDrawing(*a.view);
            SelectLayerOnView(*a.view, nullptr);
        }
        SelectViewOnView(*a.view, GetItemViewId(HandleOf(item)));
    }
    a.view->RefreshView(false);
    SyncSlider();
}

void CSectionGroupTools::SelectLayer(model::CBaseGroup* group)
{
    const Active a = GetActive();
    QTreeWidgetItem* item = group ? ItemOf(group->treeItem) : nullptr;
    if (!a || !item || group->GetOwner() != a.page)
        return;
    // Making an item current reports a change only if it was not current already. In that case the
    // view is told directly; otherwise the change of the tree's current item is left to bring the
    // selection about. SelectView works the same way.
    if (m_tree->currentItem() == item) {
        SelectLayerOnView(*a.view, group);
        SyncSlider();
    } else {
        m_tree->setCurrentItem(item);
    }
}

void CSectionGroupTools::SelectView(const QString& name, int viewId)
{
    const Active a = GetActive();
    if (!a)
        return;
    QTreeWidgetItem* item = ItemOf(a.page->FindViewTreeItem(name, viewId));
    if (!item)
        return;
    if (m_tree->currentItem() == item) {
        SelectViewOnView(*a.view, viewId);
        SyncSlider();
    } else {
        m_tree->setCurrentItem(item);
    }
}

// ---- check boxes ------------------------------------------------------------------

void CSectionGroupTools::ToggleCheck(QTreeWidgetItem* item)
{
    const Active a = GetActive();
    if (!a || !IsLive(item))
        return;
    // A box that is anything but fully checked turns on. The new value goes into the record first
    // and into the tree item afterwards, so if the view has no record the function returns with
    // the box unchanged.
    const bool checked = item->checkState(0) != Qt::Checked;
    {
        MapEditScope scope(a.doc);
        if (model::CBaseGroup* layer = GetItemGroup(HandleOf(item))) {
            layer->visible = checked;
        } else {
            model::ParentName* view = a.page->GetViewById(GetItemViewId(HandleOf(item)));
            if (!view)
                return;
            view->bVisible = checked;
            // The main view's box also shows or hides the page's frame.
            if (IsRootItem(item))
                view->bShowFrame = checked;
        }
        SetCheckSilently(item, checked);
    }
    // Toggling an item also selects it, except for the root, whose box can be switched without
    // giving up the current layer. This waits until the scope above has closed.
    if (!IsRootItem(item) && m_tree->currentItem() != item)
        m_tree->setCurrentItem(item);
    // The flags are saved with the map.
    Changed(a, true);
}

// ---- renaming ----------------------------------------------------------------------

bool CSectionGroupTools::RenameItem(QTreeWidgetItem* item, const QString& text)
{
    const Active a = GetActive();
    if (!a || !CanEditLabel(item))
        return false;
    // Blanks around the text do not count, so " Fault " becomes "Fault". An empty result, or one
    // equal to the present label, returns false before the page or the history is touched.
    const QString name = text.trimmed();
    const QString old = item->text(0);
    if (name.isEmpty() || name == old)
        return false;
    model::CSecHTYStack* history = a.page->GetHistory();
    if (model::CBaseGroup* layer = GetItemGroup(HandleOf(item))) {
        // Layer names need to be unique only within their view, since layers are looked up by name
        // and view id together. The same name in another view is accepted.
        if (a.page->FindGroupInView(name, layer->GetViewId())) {
            WarnLayerExists();
            return false;
        }
        const QString oldName = layer->GetName();
        {
            MapEditScope scope(a.doc);
            // Must be asked before the rename: the page knows its current layer by name, so
            // afterwards the stored name would no longer lead to this layer. The answer is used
            // below to store the new name. The history gets the old name, and only once the rename
            // has succeeded.
            const bool current = a.view->GetCurrentGroup() == layer;
            if (!a.page->RenameGroup(layer, name))
                return false;
            if (history)
                history->RecordRenameGroup(layer, oldName);
            // The page keeps its current layer by name.
            if (current)
                a.page->SetCurrentGroup(name, layer->GetViewId());
        }
    } else {
        const int id = GetItemViewId(HandleOf(item));
        if (!a.page->GetViewById(id))
            return false;
        MapEditScope scope(a.doc);
        if (!a.page->RenameView(old, id, name))
            return false;
        if (history)
            history->RecordRenameView(id, old);
    }
    Changed(a, true);
    return true;
}

// ---- transparency -----------------------------------------------------------------

CSectionGroupTools::ActiveLayer CSectionGroupTools::ActiveCurrentLayer() const
{
    const Active a = GetActive();
    if (!a)
        return {};
    return {a.doc, a.view, a.view->GetCurrentGroup()};
}

// ---- double click -------------------------------------------------------------------

void CSectionGroupTools::OnItemDoubleClicked(QTreeWidgetItem* item)
{
    const Active a = GetActive();
    if (!a || !IsLayerItem(item) || IsRootItem(item))
        return;
    model::CBaseGroup* layer = GetItemGroup(HandleOf(item));
    // A grid with an image opens the palette instead of an edit session, and the current layer is
    // not changed on this path.
    if (HasGridImage(layer)) {
        GrdPalette(layer);
        return;
    }
    // Remembered before the switch, because it decides two things: whether a running edit of
    // another layer must be finished first, and whether the view needs a refresh at the end.
    const bool wasCurrent = a.view->GetCurrentGroup() == layer;
    if (!wasCurrent) {
        FinishDrawing(*a.view);
        SelectLayerOnView(*a.view, layer);
    }
    if (PaneHooks().beginEdit)
        PaneHooks().beginEdit(*a.view);
    if (!wasCurrent)
        a.view->RefreshView(true);
    SyncSlider();
}

// ---- commands -------------------------------------------------------------------------

void CSectionGroupTools::OnUpdateCommand(int id, ZrCommandState& state)
{
    const SecPaneHooks& hooks = PaneHooks();
    const Active a = GetActive();
    QTreeWidgetItem* item = IsLive(m_tree->currentItem()) ? m_tree->currentItem() : nullptr;
    model::CBaseGroup* layer = a ? GetSelectedLayer() : nullptr;
    // A layer and a view are never both set here: with a layer selected the id stays -1 and view
    // stays null. The cases below can therefore take a non-null view to mean that a view item is
    // selected.
    const int viewId = a && item && !layer ? GetItemViewId(HandleOf(item)) : -1;
    const model::ParentName* view = a && viewId != -1 ? a.page->GetViewById(viewId) : nullptr;
    QTreeWidgetItem* parent = item ? item->parent() : nullptr;
    const int row = !item ? -1 : (parent ? parent->indexOfChild(item) : m_tree->indexOfTopLevelItem(item));
    const int siblings = !item ? 0 : (parent ? parent->childCount() : m_tree->topLevelItemCount());
    // Rows outside the list give null, which is what disables Move Up on the first item and Move
    // Down on the last. It works on the parent's children or, without a parent, on the top-level
    // items.
    auto sibling = [&](int at) -> QTreeWidgetItem* {
        if (at < 0 || at >= siblings)
            return nullptr;
        return parent ? parent->child(at) : m_tree->topLevelItem(at);
    };
    const bool movableItem = a && item && !IsRootItem(item) && !IsBaseMap(item);
    // The state is reset to disabled, so an id missing from the switch stays disabled. Without an
    // active page, or while it prints, Help is the one command left.
    state = ZrCommandState();
    state.enabled = false;
    if (!a) {
        state.enabled = id == kCmdHelp;
        return;
    }
    switch (id) {
    case kCmdRename:
        state.enabled = item && CanEditLabel(item);
        break;
    case kCmdDelete:
        state.enabled = layer || (view && !IsRootItem(item) && view->nKind != model::kViewKindMain);
        break;
    case kCmdMoveUp: {
        QTreeWidgetItem* previous = sibling(row - 1);
        // An item may not climb past the root or the base map, which keep their places at the head
        // of the list.
        state.enabled = movableItem && previous && !IsRootItem(previous) && !IsBaseMap(previous);
        break;
    }
    case kCmdMoveDown: {
        QTreeWidgetItem* next = sibling(row + 1);
        // Only the base map is tested here. The root is the first top-level item and so can never
        // be the next sibling of anything.
        state.enabled = movableItem && next && !IsBaseMap(next);
        break;
    }
    case kCmdTop:
        // Requires a parent because row 0 of the top level belongs to the root. MoveSelected
        // refuses the same case.
        state.enabled = item && parent && row > 0;
        break;
    case kCmdMovable:
        state.checkable = true;
        state.enabled = true;
        if (layer) {
            state.checked = layer->movable;
        } else if (view) {
            // Only views directly on the page can be made movable, and of those neither the main
            // view nor an item view. A view with a parent shows the command disabled and
            // unchecked.
            state.enabled = view->nParentId == -1 && view->nKind != model::kViewKindMain &&
                            view->nKind != model::kViewKindItem;
            state.checked = state.enabled && a.page->IsViewMovable(viewId);
        }
        break;
    case kCmdEdit: {
        // The command counts as active only when the layer being edited is also the one selected
        // in the tree. Selecting a different item does not show somebody else's edit session as
        // its own.
        const bool editing = layer && hooks.editing && hooks.editing(*a.view) && a.view->GetCurrentGroup() == layer;
        SetEditCommandState(state, layer && hooks.beginEdit && hooks.finishEdit, editing);
        break;
    }
    case kCmdPaste: {
        LayerClipboard* clipboard = m_host.clipboard ? m_host.clipboard() : nullptr;
        // Paste() calls the hook without testing it again, so this condition is what guarantees
        // there is one. The clipboard must also hold something that the selected view's kind
        // accepts.
        state.enabled = hooks.paste && clipboard && !clipboard->IsEmpty() && view &&
                        ViewAcceptsClipboardKind(view->nKind, clipboard->kind);
        break;
    }
    case kCmdViewProperties:
        state.enabled = view && (view->nKind == model::kViewKindMain ? bool(hooks.paperSettings)
                                                                      : bool(hooks.viewProperties));
        break;
    case kCmdLayerProperties:
        state.enabled = layer && HasPropertyDialogType(layer->type) && hooks.layerProperties.count(layer->type);
        break;
    case kCmdAddContours:
        state.enabled = layer && layer->type == model::kGroupTypeSectionGrid && hooks.addContours;
        break;
    case kCmdAddResistivityDepth:
    case kCmdAddDecayCurve:
    case kCmdAddSectionGrid:
    case kCmdAddSectionCurve:
        state.enabled = view && view->nKind == model::kViewKindSectionSet && hooks.addFeatures.count(id);
        break;
    case kCmdCopy:
        state.enabled = layer || view;
        break;
    case kCmdNewLayer:
        state.enabled = bool(hooks.newLayer);
        break;
    case kCmdClone:
        state.enabled = layer != nullptr;
        break;
    case kCmdGrdPalette:
        state.enabled = layer && IsGridType(layer->type) && hooks.gridPalette;
        break;
    case kCmdCloneView:
        // Cloning ends in the paste hook, hence the last condition. The root, the main view and
        // item views cannot be cloned.
        state.enabled = view && !IsRootItem(item) && view->nKind != model::kViewKindMain &&
                        view->nKind != model::kViewKindItem && hooks.paste;
        break;
    case kCmdHelp:
        state.enabled = true;
        break;
    default:
        break;
    }
}

QString CSectionGroupTools::HelpTopic() const
{
    return QStringLiteral("help\\Zoral Help.chm::LayerManagementAreaFolder\\SectionLayerManagementArea.htm");
}

bool CSectionGroupTools::RunCommand(int id, const ZrCommandState&)
{
    // Returning false tells the caller that the command was not handled here. Rename, delete,
    // copy, the moves and the movable flag are not in this list; they have methods of their own.
    switch (id) {
    case kCmdEdit:
        RunEdit();
        return true;
    case kCmdPaste:
        RunPaste();
        return true;
    case kCmdViewProperties:
        RunViewProperties();
        return true;
    case kCmdLayerProperties:
        RunLayerProperties();
        return true;
    case kCmdAddContours:
        RunAddContours();
        return true;
    case kCmdAddResistivityDepth:
    case kCmdAddDecayCurve:
    case kCmdAddSectionGrid:
    case kCmdAddSectionCurve:
        RunAddFeatures(id);
        return true;
    case kCmdNewLayer:
        RunNewLayer();
        return true;
    case kCmdClone:
        CloneLayer();
        return true;
    case kCmdGrdPalette:
        GrdPalette(GetSelectedLayer());
        return true;
    case kCmdCloneView:
        CloneView();
        return true;
    default:
        return false;
    }
}

// ---- context menus ---------------------------------------------------------------------

CSectionGroupTools::MenuEntries CSectionGroupTools::ContextMenuFor(QTreeWidgetItem* item)
{
    const Active a = GetActive();
    if (!a || !IsLive(item))
        return {};
    // The commands act on the tree's current item, so the item under the menu has to become
    // current before an entry is chosen.
    if (m_tree->currentItem() != item)
        m_tree->setCurrentItem(item);
    const MenuEntries order = RenameAndOrderMenu();
    if (model::CBaseGroup* layer = GetItemGroup(HandleOf(item))) {
        // Entries for a layer's contours and properties are left out when no handler exists. The
        // view menus further down list their entries regardless and leave it to OnUpdateCommand to
        // disable those that cannot run.
        MenuEntries menu = LayerMenuHead(layer->editable);
        if (layer->type == model::kGroupTypeSectionGrid && PaneHooks().addContours)
            menu.push_back({kCmdAddContours, PaneText("Add Contours", "添加等值线")});
        menu.insert(menu.end(), order.begin(), order.end());
        if (HasPropertyDialogType(layer->type) && PaneHooks().layerProperties.count(layer->type))
            menu.push_back({kCmdLayerProperties, PaneText("Properties", "属性")});
        SyncSlider();
        return menu;
    }
    const model::ParentName* view = a.page->GetViewById(GetItemViewId(HandleOf(item)));
    if (!view)
        return {};
    if (IsRootItem(item) || view->nKind == model::kViewKindMain)
        return {{kCmdPaste, PaneText("Paste", "粘贴")}, {kCmdViewProperties, PaneText("Paper Settings", "纸张设置")}};
    if (view->nKind == model::kViewKindItem)
        return {{kCmdPaste, PaneText("Paste", "粘贴")}};
    MenuEntries menu;
    menu.insert(menu.end(), {{kCmdCopy, PaneText("Copy", "复制")},
                             {kCmdPaste, PaneText("Paste", "粘贴")},
                             {kCmdCloneView, PaneText("Clone", "克隆")}});
    if (view->nKind == model::kViewKindSectionSet) {
        menu.insert(menu.end(), {{kMenuBegin, PaneText("Add Features", "添加要素")},
                                 {kCmdAddResistivityDepth, PaneText("Resistivity Depth Map", "电阻率深度图")},
                                 {kCmdAddDecayCurve, PaneText("Decay Curve", "衰减曲线")},
                                 {kCmdAddSectionGrid, PaneText("Section Grid", "剖面网格")},
                                 {kCmdAddSectionCurve, PaneText("Section Curve Map", "剖面曲线图")},
                                 {kMenuEnd, QString()}});
    }
    menu.insert(menu.end(), {{kMenuSeparator, QString()},
                             {kCmdMovable, PaneText("Move", "移动")},
                             {kCmdDelete, PaneText("Delete", "删除")}});
    menu.insert(menu.end(), order.begin(), order.end());
    menu.insert(menu.end(), {{kMenuSeparator, QString()}, {kCmdViewProperties, PaneText("Properties", "属性")}});
    return menu;
}

// ---- command steps ------------------------------------------------------------------------

void CSectionGroupTools::RunEdit()
{
    const Active a = GetActive();
    if (!a)
        return;
    // One command both starts and ends editing, depending on what the view reports.
    // OnUpdateCommand asks for the begin and finish hooks before it offers the command, so they
    // are called here without a further test.
    if (PaneHooks().editing && PaneHooks().editing(*a.view))
        PaneHooks().finishEdit(*a.view);
    else
        PaneHooks().beginEdit(*a.view);
    a.view->RefreshView(false);
}

void CSectionGroupTools::CopySelected()
{
    const Active a = GetActive();
    LayerClipboard* clipboard = m_host.clipboard ? m_host.clipboard() : nullptr;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!a || !clipboard || !IsLive(item))
        return;
    if (model::CBaseGroup* layer = GetItemGroup(HandleOf(item)))
        CopySectionLayerToClipboard(*clipboard, *a.page, *layer);
    else
        CopySectionViewToClipboard(*clipboard, *a.page, GetItemViewId(HandleOf(item)));
}

void CSectionGroupTools::RunPaste()
{
    const Active a = GetActive();
    LayerClipboard* clipboard = m_host.clipboard ? m_host.clipboard() : nullptr;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!a || !clipboard || !IsLive(item) || IsLayerItem(item))
        return;
    // The root stands for the page itself, so its target is -1, the same value that a view without
    // a parent carries in nParentId. Any other view is passed by its own id.
    const int target = IsRootItem(item) ? -1 : GetItemViewId(HandleOf(item));
    std::vector<model::ParentName> views;
    std::vector<model::CBaseGroup*> groups;
    ReadLayerClipboard(*clipboard, views, groups);
    Paste(a, target, views, groups, clipboard->kind, clipboard->fromMap);
}

void CSectionGroupTools::Paste(const Active& a, int targetViewId, std::vector<model::ParentName>& views,
                               std::vector<model::CBaseGroup*>& groups, int kind, bool fromMap)
{
    // The hook fills in the message only if it has something to tell the user; a refusal without
    // text stays silent. The box is shown after the scope has closed, so no edit is held open
    // while it waits for an answer.
    QString message;
    bool pasted = false;
    {
        MapEditScope scope(a.doc);
        pasted = PaneHooks().paste(*a.page, targetViewId, views, groups, kind, fromMap, &message);
    }
    if (!pasted) {
        if (!message.isEmpty())
            ZrMessageBox::Show(message, PaneText("Tip!", "提示！"), QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    Changed(a, true);
}

void CSectionGroupTools::CloneView()
{
    const Active a = GetActive();
    const int id = ViewIdOf(m_tree->currentItem());
    const model::ParentName* view = a ? a.page->GetViewById(id) : nullptr;
    if (!view)
        return;
    // Parent and kind are copied out because pasting adds view records, and the pointer into the
    // page's records should not be used after that. The user's clipboard is not involved in a
    // clone.
    const int parentId = view->nParentId;
    const int kind = view->nKind;
    std::vector<model::ParentName> views;
    std::vector<model::CBaseGroup*> groups;
    a.page->GetViewSubtree(id, views, groups);
    // A clone is the view's own content pasted beside it.
    Paste(a, parentId, views, groups, kind, false);
}

void CSectionGroupTools::RunViewProperties()
{
    const Active a = GetActive();
    const int id = ViewIdOf(m_tree->currentItem());
    model::ParentName* view = a ? a.page->GetViewById(id) : nullptr;
    if (!view)
        return;
    // Views other than the main one have a dialog that makes its own changes and returns whether
    // there were any. The main view continues below with the paper settings, which are applied
    // here.
    if (view->nKind != model::kViewKindMain) {
        if (PaneHooks().viewProperties(*a.view, *a.doc, id))
            Changed(a, true);
        return;
    }
    SecPaperSettings current;
    current.page = a.page->GetPageSetup();
    // The left margin stands for all four, because an accepted dialog writes one frame size into
    // every side of the view.
    current.frameSize = view->dLeftMargin;
    current.frameColor = static_cast<std::uint32_t>(view->clrFrame);
    const std::optional<SecPaperSettings> asked = PaneHooks().paperSettings(current, this);
    if (!asked)
        return;
    const model::PageSetupParam& p = asked->page;
    // The main view is what the margins leave of the paper. A width of 210 with margins of 20 left
    // and 10 right gives x from 20 to 200; margins of 120 and 100 would give 120 to 110, which the
    // next test refuses. That test is written as a negation so that a value that is not a number
    // is refused too.
    const model::D2DBox rect(p.dLeftMargin, p.dWidth - p.dRightMargin, p.dTopMargin, p.dHeight - p.dBottomMargin);
    // Margins that leave no paper for the main view change nothing.
    if (!(rect.xmax > rect.xmin) || !(rect.ymax > rect.ymin))
        return;
    {
        MapEditScope scope(a.doc);
        // The record may have moved while the dialog was open.
        view = a.page->GetViewById(id);
        if (!view)
            return;
        a.page->SetPageSetup(p);
        view->rcView = rect;
        view->dLeftMargin = view->dRightMargin = view->dUpMargin = view->dDownMargin = asked->frameSize;
        view->clrFrame = static_cast<std::int32_t>(asked->frameColor);
    }
    Changed(a, true);
}

void CSectionGroupTools::RunLayerProperties()
{
    const Active a = GetActive();
    model::CBaseGroup* layer = GetSelectedLayer();
    if (!a || !layer)
        return;
    const auto it = PaneHooks().layerProperties.find(layer->type);
    if (it == PaneHooks().layerProperties.end())
        return;
    // A copy: the dialog may replace the hooks' table.
    const LayerDialog dialog = it->second;
    if (dialog(*a.view, *a.doc, *layer))
        Changed(a, true);
}

void CSectionGroupTools::RunAddContours()
{
    const Active a = GetActive();
    // The view's current layer takes precedence, and the tree's selection is used only when the
    // view has none. Either way the layer must be a section grid.
    model::CBaseGroup* layer = a ? a.view->GetCurrentGroup() : nullptr;
    if (!layer)
        layer = GetSelectedLayer();
    if (!a || !layer || layer->type != model::kGroupTypeSectionGrid)
        return;
    if (PaneHooks().addContours(*a.view, *a.doc, *layer))
        Changed(a, true);
}

void CSectionGroupTools::RunAddFeatures(int id)
{
    const Active a = GetActive();
    const int viewId = ViewIdOf(m_tree->currentItem());
    const auto it = PaneHooks().addFeatures.find(id);
    if (!a || viewId == -1 || it == PaneHooks().addFeatures.end())
        return;
    const ViewDialog dialog = it->second;
    // The dialog builds, records and lays out what it adds.
    dialog(*a.view, *a.doc, viewId);
}

void CSectionGroupTools::RunNewLayer()
{
    const Active a = GetActive();
    if (!a)
        return;
    // The result steers what follows: a negative number means no layer was made, 0 goes on to edit
    // the new layer, and a positive number keeps it without starting an edit.
    const int made = PaneHooks().newLayer(*a.view, *a.doc);
    if (made < 0)
        return;
    // The dialog may have changed which window is active, so the view and document from before are
    // not reused. If no usable page is left, nothing more is done.
    const Active after = GetActive();
    if (!after)
        return;
    if (made == 0 && PaneHooks().beginEdit)
        PaneHooks().beginEdit(*after.view);
    EndDrawingTool(*after.view);
    Changed(after, true);
}

void CSectionGroupTools::ToggleMovable()
{
    const Active a = GetActive();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!a || !IsLive(item))
        return;
    {
        MapEditScope scope(a.doc);
        if (model::CBaseGroup* layer = GetSelectedLayer()) {
            layer->movable = !layer->movable;
        } else {
            const int id = GetItemViewId(HandleOf(item));
            if (!a.page->GetViewById(id))
                return;
            a.page->SetViewMovable(id, !a.page->IsViewMovable(id));
        }
    }
    // The flag is saved with the map.
    a.doc->SetModifiedFlag(true);
    // The check mark of the movable command is worked out in OnUpdateCommand, so the actions have
    // to be refreshed to show the new flag.
    UpdateActions();
}

void CSectionGroupTools::CloneLayer()
{
    const Active a = GetActive();
    model::CBaseGroup* layer = GetSelectedLayer();
    if (!a || !layer)
        return;
    const int viewId = layer->GetViewId();
    QString name;
    // Takes the first free number within the view, so gaps are filled. With "Fault" and "Fault_1"
    // present a clone of "Fault" becomes "Fault_2", while a clone of "Fault_1" becomes
    // "Fault_1_1".
    for (int n = 1; n > 0; ++n) {
        name = QStringLiteral("%1_%2").arg(layer->GetName()).arg(n);
        if (!a.page->FindGroupInView(name, viewId))
            break;
    }
    std::unique_ptr<model::CBaseGroup> clone = model::CloneGroup(layer);
    if (!clone)
        return;
    clone->name = name;
    const model::ParentName* view = a.page->GetViewById(viewId);
    const QString viewName = view ? view->strName : layer->GetViewName();
    model::CBaseGroup* added = nullptr;
    {
        MapEditScope scope(a.doc);
        // The tree keeps the source selected while the clone joins its view.
        ++m_syncing;
        added = a.page->AddGroup(name, std::move(clone), viewName, viewId, false);
        --m_syncing;
        if (!added)
            return;
        if (model::CSecHTYStack* history = a.page->GetHistory())
            history->RecordAddGroup(added);
        EndDrawingTool(*a.view);
        a.page->UpdateDrawOrder();
    }
    // Selecting the clone waits until the counter is down again and the scope is closed, so that
    // it is treated like a choice made by the user. A clone without a tree item is made current on
    // the view directly.
    if (QTreeWidgetItem* item = ItemOf(added->treeItem))
        m_tree->setCurrentItem(item);
    else
        SelectLayerOnView(*a.view, added);
    Changed(a, true);
}

void CSectionGroupTools::GrdPalette(model::CBaseGroup* layer)
{
    const Active a = GetActive();
    if (!a || !layer || !IsGridType(layer->type) || !PaneHooks().gridPalette)
        return;
    bool taken = false;
    {
        MapEditScope scope(a.doc);
        // The answer is passed on as the modified argument of Changed(), which runs in either
        // case. The tree is repainted whatever the answer.
        taken = PaneHooks().gridPalette(*a.view, *a.doc, *layer);
    }
    m_tree->viewport()->update();
    // The colours are saved with the map.
    Changed(a, taken);
}

// ---- delete -----------------------------------------------------------------------------

void CSectionGroupTools::DeleteSelected()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const Active a = GetActive();
    if (!a || !IsLive(item))
        return;
    const bool isLayer = IsLayerItem(item);
    const QString text = item->text(0);
    const QString question = isLayer
        ? PaneText("Are you sure to delete layer <%1>?", "确定要删除图层<%1>吗？").arg(text)
        : PaneText("Are you sure delete all layers of <%1>", "确定要删除<%1>的所有图层吗").arg(text);
    // This pointer is only compared after the question, never followed, because the layer may be
    // gone by then. Together with the page, the item and the view id it makes sure that what gets
    // deleted is what the question named.
    const model::CBaseGroup* asked = isLayer ? GetItemGroup(HandleOf(item)) : nullptr;
    const int askedView = isLayer ? -1 : GetItemViewId(HandleOf(item));
    if (!ConfirmDelete(question))
        return;
    // While the question was open the window may have changed: look again.
    const Active now = GetActive();
    QTreeWidgetItem* still = m_tree->currentItem();
    if (!now || now.page != a.page || still != item || !IsLive(still))
        return;
    if (isLayer) {
        model::CBaseGroup* layer = GetItemGroup(HandleOf(still));
        if (layer == asked)
            DeleteLayer(now, layer);
    } else if (GetItemViewId(HandleOf(still)) == askedView) {
        DeleteView(now, askedView);
    }
}

void CSectionGroupTools::DeleteLayer(const Active& a, model::CBaseGroup* layer)
{
    {
        MapEditScope scope(a.doc);
        // Drawing ends while the layer is still current, and the layer is then deselected so that
        // the view holds no pointer to it. The key is formed next, while the layer still has its
        // name and view on the page; both the settings path and the undo record need it.
        FinishDrawing(*a.view);
        SelectLayerOnView(*a.view, nullptr);
        const QString key = model::ZrSecBasemap::ViewGroupKey(layer->GetName(), layer->GetViewId());
        // Only the settings file this map wrote for the layer goes along; a
        // layer cloned from another map still names that map's file.
        QString propertyPath;
        if (layer->type == model::kGroupTypeGrid) {
            auto* grid = dynamic_cast<model::ZrGrid*>(layer);
            CmImage* image = grid ? grid->GetImage() : nullptr;
            if (image && image->GetPropertyPath() == a.page->GridPropertyPath(key))
                propertyPath = image->GetPropertyPath();
        }
        if (m_highlighted == ItemOf(layer->treeItem))
            m_highlighted = nullptr;
        ForgetGroup(*a.view, layer);
        // Ownership passes from the page to this pointer. When nothing comes back the function
        // stops before the settings file is touched, so the file is thrown away only for a layer
        // that has really left the page.
        std::unique_ptr<model::CBaseGroup> taken = a.page->DetachGroup(layer);
        if (!taken)
            return;
        if (!propertyPath.isEmpty())
            CMainFrame::ShellDeleteFile(propertyPath, false);
        // With a history the record takes the layer over and can bring it back. Without one the
        // layer is destroyed when this block ends, and the deletion is final.
        if (model::CSecHTYStack* history = a.page->GetHistory()) {
            if (propertyPath.isEmpty()) {
                history->RecordDeleteGroup(std::move(taken));
            } else {
                // The ordinary delete record is built by hand here because it has to be wrapped
                // together with the file path. A layer without a settings file of this map needs
                // no wrapper and takes the short way above.
                auto inner = std::make_unique<model::CSecHTYGroupObject>(model::kSecHtyDeleteGroup);
                inner->key = key;
                inner->SetLayer(std::move(taken));
                history->Push(std::make_unique<SecGridDeleteRecord>(std::move(inner), propertyPath));
            }
        }
        a.page->UpdateDrawOrder();
    }
    Changed(a, true);
}

void CSectionGroupTools::DeleteView(const Active& a, int viewId)
{
    std::vector<model::ParentName> views;
    std::vector<model::CBaseGroup*> groups;
    // Collected before anything is detached, as the page can no longer be asked afterwards. The
    // views are copies, but the layers are plain pointers that still belong to the page until
    // DetachView succeeds.
    a.page->GetViewSubtree(viewId, views, groups);
    if (views.empty())
        return;
    {
        MapEditScope scope(a.doc);
        FinishDrawing(*a.view);
        model::CBaseGroup* current = a.view->GetCurrentGroup();
        // The current layer is given up only if it lies inside the deleted subtree, and the
        // current view below is treated likewise. A selection elsewhere on the page survives the
        // deletion.
        if (current && std::find(groups.begin(), groups.end(), current) != groups.end())
            SelectLayerOnView(*a.view, nullptr);
        if (a.view->CurrentViewId() != -1 &&
            std::any_of(views.begin(), views.end(),
                        [&](const model::ParentName& v) { return v.nId == a.view->CurrentViewId(); }))
            SelectViewOnView(*a.view, -1);
        m_highlighted = nullptr;
        for (const model::CBaseGroup* g : groups)
            ForgetGroup(*a.view, g);
        // Failure must return before the pointers are wrapped: the page would still own the
        // layers, and they would be destroyed twice.
        if (!a.page->DetachView(viewId))
            return;
        // The page let go of the subtree's layers: the record keeps them.
        std::vector<std::unique_ptr<model::CBaseGroup>> layers;
        // Reserving first means that emplace_back never has to allocate while a layer is held by a
        // bare pointer alone. If there is no history to take the list, the layers are destroyed
        // with it.
        layers.reserve(groups.size());
        for (model::CBaseGroup* g : groups)
            layers.emplace_back(g);
        if (model::CSecHTYStack* history = a.page->GetHistory())
            history->RecordDeleteViews(views, std::move(layers));
        a.page->UpdateDrawOrder();
    }
    Changed(a, true);
}

// ---- reordering -------------------------------------------------------------------------

void CSectionGroupTools::MoveSelected(int id)
{
    const Active a = GetActive();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!a || !IsLive(item))
        return;
    QTreeWidgetItem* parent = item->parent();
    if (id == kCmdTop && !parent)
        return;
    const int row = parent ? parent->indexOfChild(item) : m_tree->indexOfTopLevelItem(item);
    const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
    auto at = [&](int i) { return parent ? parent->child(i) : m_tree->topLevelItem(i); };
    // Any command other than up or down means row 0. A target outside the list, or equal to the
    // present row, ends the function before anything is changed.
    const int to = id == kCmdMoveUp ? row - 1 : (id == kCmdMoveDown ? row + 1 : 0);
    if (to < 0 || to >= count || to == row)
        return;
    const model::ParentName* view = IsLayerItem(item) ? nullptr : a.page->GetViewById(GetItemViewId(HandleOf(item)));
    const bool isView = view != nullptr;
    if (!IsLayerItem(item) && !isView)
        return;
    std::vector<int> shifted; // the views whose places on the page rotate, S first
    if (isView) {
        auto kindOf = [&](QTreeWidgetItem* it) {
            const model::ParentName* v = a.page->GetViewById(ViewIdOf(it));
            return v ? v->nKind : model::kViewKindNone;
        };
        // Main and item views stay ahead of the others: no view moves up past one, and neither of
        // them moves down.
        auto lowKind = [](int kind) { return kind == model::kViewKindMain || kind == model::kViewKindItem; };
        if (id == kCmdMoveUp && lowKind(kindOf(at(row - 1))))
            return;
        if (id == kCmdMoveDown && lowKind(view->nKind))
            return;
        // Only section views trade places on the page. Other views and layers change their
        // position in the tree and in the drawing order, but keep their rectangles.
        if (view->nKind == model::kViewKindSection) {
            const int from = std::min(row, to);
            const int upto = std::max(row, to);
            for (int i = from; i <= upto; ++i)
                if (ViewIdOf(at(i)) == -1)
                    return; // a layer among the views: no places to exchange
            // The moved view comes first, then the views it passes, nearest first. Moving D to the
            // top of A, B, C, D gives D, C, B, A. Below, D then receives A's rectangle, C that of
            // D, B that of C and A that of B, so the places on the page follow the new order D, A,
            // B, C.
            shifted.push_back(view->nId);
            if (id == kCmdMoveDown)
                shifted.push_back(ViewIdOf(at(to)));
            else
                for (int i = row - 1; i >= to; --i)
                    shifted.push_back(ViewIdOf(at(i)));
        }
    }
    {
        MapEditScope scope(a.doc);
        if (shifted.size() > 1) {
            // S takes the place of the farthest view passed, every view
            // passed the place of its neighbour towards S.
            std::vector<model::D2DBox> rects;
            // All rectangles are read before the first one is written, since each view takes over
            // a rectangle that another view in the list is about to lose.
            for (int vid : shifted)
                rects.push_back(a.page->GetViewById(vid)->rcView);
            a.page->SetViewRect(shifted.front(), rects.back());
            for (std::size_t i = 1; i < shifted.size(); ++i)
                a.page->SetViewRect(shifted[i], rects[i - 1]);
        }
        // The item moves with its children; their handles stay valid.
        ++m_syncing;
        // A QTreeWidget forgets whether an item was expanded once it is taken out, so this is
        // noted and put back after the insertion.
        const bool expanded = item->isExpanded();
        // The target row needs no correction for the item that was removed. Moving B down in A, B,
        // C takes it out of row 1, leaves A, C and inserts it at row 2, giving A, C, B.
        if (parent) {
            parent->takeChild(row);
            parent->insertChild(to, item);
        } else {
            m_tree->takeTopLevelItem(row);
            m_tree->insertTopLevelItem(to, item);
        }
        item->setExpanded(expanded);
        for (int i = 0; i < item->childCount(); ++i)
            item->child(i)->setExpanded(true);
        // Taking the item out made the tree choose another current item, so the moved one is made
        // current again. This happens with the counter still raised, as it is not a new choice by
        // the user.
        m_tree->setCurrentItem(item);
        MarkCurrent(item);
        --m_syncing;
        a.page->UpdateDrawOrder();
        if (isView)
            RenumberViewOrders(a, parent);
    }
    Changed(a, true);
}

void CSectionGroupTools::RenumberViewOrders(const Active& a, QTreeWidgetItem* parent)
{
    // The next rebuild of the tree places the views by their order.
    const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
    // Numbers run on without gaps over the views alone. Among a view, a layer and another view,
    // the views get 0 and 1, because the layer has no view record and uses up no number.
    int order = 0;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* it = parent ? parent->child(i) : m_tree->topLevelItem(i);
        if (model::ParentName* v = a.page->GetViewById(ViewIdOf(it)))
            v->nOrder = order++;
    }
}

// ---- installation -----------------------------------------------------------------------

CSectionGroupTools* SectionPaneOf(QWidget* dock)
{
    // Gives null for a null widget, for a widget that is not a dock and for a dock that holds
    // something else, so a caller can pass any dock and test the result.
    auto* d = qobject_cast<QDockWidget*>(dock);
    return d ? qobject_cast<CSectionGroupTools*>(d->widget()) : nullptr;
}

} // namespace zr
