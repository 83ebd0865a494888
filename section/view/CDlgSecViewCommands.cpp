/*
 * Runs and enables a section view's commands. SecCommand tries its own switch first, then the
 * table of installed dialog commands, then the drawing toolbar's CadCommand, and SecUpdateCommand
 * asks in the same order. The editing commands share one pattern: find the page, its history and
 * the current layer or view, open a MapEditScope, change the page and record the change in the
 * history, then mark the document modified. A modal dialog can outlast the state it started from,
 * so the code holds guarded pointers or a layer's name and view id across it.
 */
#include "section/view/CDlgSecView.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "map/dialogs/edit/CDlgMapTextEditor.h"
#include "map/dialogs/layer/LayerTools.h"
#include "map/dialogs/symboledit/CDlgPointAllEdit.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/view/CSecDoc.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The commands of a section view that are not navigation: the selection
// tools, the sorting modes, deleting the selection, the layer editing
// dialogs the plan map shares, and the section dialogs, which are installed
// from above the view because they live in a library the view does not see.

namespace zr {

namespace {

// One table serves the whole program, not one view: a command installed once works in every
// section view. As a function-local static it is built on first use, so installing during start-up
// does not depend on the order of static initialisation.
std::map<int, CDlgSecView::DialogCommand>& DialogCommands()
{
    static std::map<int, CDlgSecView::DialogCommand> commands;
    return commands;
}

// "Move Layer" on a section page: the current layer, else the current view
// with its descendants and their layers, each move one undo step.
// The view's current layer with its document and page (all null when one
// is missing), and the name and view id it is found again by after a dialog.
struct CurrentLayer {
    CSecDoc* doc = nullptr;
    model::ZrSecBasemap* page = nullptr;
    model::CBaseGroup* layer = nullptr;
    QString name;
    int viewId = -1;
};

// All or nothing: callers test only the layer, and a non-null layer means the document and page
// were there too.
CurrentLayer CurrentLayerOf(const CDlgSecView& view)
{
    CSecDoc* doc = view.GetSecDoc();
    model::ZrSecBasemap* page = view.GetSectionMap();
    model::CBaseGroup* layer = view.GetCurrentGroup();
    if (!doc || !page || !layer)
        return {};
    return {doc, page, layer, layer->GetName(), layer->GetViewId()};
}

// Names its target by name and view id instead of by pointer, and Move looks it up afresh, so a
// target that has gone in the meantime gives false and not a dangling pointer.
class SecMoveTarget final : public layer::MoveLayerTarget {
public:
    explicit SecMoveTarget(CDlgSecView* view) : m_view(view) {}

    bool Current(Selection& out) const override
    {
        model::ZrSecBasemap* page = m_view ? m_view->GetSectionMap() : nullptr;
        if (!page)
            return false;
        // A current layer wins over a current view. The view is only offered when no layer is
        // selected.
        if (const model::CBaseGroup* g = m_view->GetCurrentGroup()) {
            out.isLayer = true;
            out.name = g->GetName();
            out.viewId = g->GetViewId();
            return true;
        }
        if (const model::ParentName* v = page->GetViewById(m_view->CurrentViewId())) {
            out.isLayer = false;
            out.name = v->strName;
            out.viewId = v->nId;
            return true;
        }
        return false;
    }

    // The lookups come before the edit scope, so a move that fails opens no scope, records nothing
    // and leaves the modified flag alone.
    bool Move(const Selection& what, double dx, double dy) override
    {
        CSecDoc* doc = m_view ? m_view->GetSecDoc() : nullptr;
        model::ZrSecBasemap* page = doc ? doc->GetSectionMap() : nullptr;
        model::CSecHTYStack* history = page ? page->GetHistory() : nullptr;
        if (!page || !history)
            return false;
        if (what.isLayer) {
            model::CBaseGroup* g = page->FindGroupInView(what.name, what.viewId);
            if (!g)
                return false;
            MapEditScope scope(doc);
            g->Offset(dx, dy, true);
            history->RecordMoveGroup(g, dx, dy);
        } else {
            if (!page->GetViewById(what.viewId))
                return false;
            MapEditScope scope(doc);
            page->OffsetView(what.viewId, dx, dy);
            history->RecordMoveView(what.viewId, dx, dy);
        }
        doc->SetModifiedFlag(true);
        return true;
    }

private:
    // Becomes null if the view is destroyed while the target lives on, which is why both methods
    // test it first.
    QPointer<CDlgSecView> m_view;
};

CMainFrame* MainFrameOf()
{
    CZoralApp* app = CZoralApp::Instance();
    return app ? app->MainFrame() : nullptr;
}

} // namespace

// A command without a run function removes the entry, and a second command for the same id
// replaces the first.
void CDlgSecView::SetDialogCommand(int id, DialogCommand command)
{
    if (!command.run)
        DialogCommands().erase(id);
    else
        DialogCommands()[id] = std::move(command);
}

// The result says whether the id belongs to the table, not whether the dialog succeeded. False
// lets SecCommand go on to the toolbar; without a page the command still counts as handled and
// does nothing.
bool CDlgSecView::RunDialogCommand(int id)
{
    const auto it = DialogCommands().find(id);
    if (it == DialogCommands().end())
        return false;
    if (!GetSectionMap())
        return true;
    // A copy: the dialog may install commands while it runs.
    const DialogCommand command = it->second;
    // The view can be destroyed while the command runs, so no member is touched afterwards until
    // this pointer has been tested.
    QPointer<CDlgSecView> self(this);
    const bool ok = command.run(*this);
    if (!self)
        return true;
    if (ok && command.rebuildOnOk) {
        if (CSecDoc* doc = GetSecDoc())
            doc->SetModifiedFlag(true);
        RefreshView(true);
    }
    return true;
}

bool CDlgSecView::UpdateDialogCommand(int id, ZrCommandState& state) const
{
    const auto it = DialogCommands().find(id);
    if (it == DialogCommands().end())
        return false;
    // A command without an enabled function of its own is available whenever there is a page.
    state.enabled = GetSectionMap() && (!it->second.enabled || it->second.enabled(*this));
    return true;
}

// ---- commands ---------------------------------------------------------------

bool CDlgSecView::SecCommand(int id)
{
    switch (id) {
    case kCmdLayerManagement:
        // The pane shows this page; showing or hiding the pane itself is
        // the main window's part of the command.
        if (CSecDoc* doc = GetSecDoc())
            doc->ShowLayerTree();
        return false;
    case kCmdViewSelectionTool:
        // Has to come before SetSelectKind: FinishDrawing itself sets the kind to Layer and would
        // undo the choice of View.
        FinishDrawing();
        SetMouseMode(secmode::kPlain);
        SetSelectKind(SecSelectKind::View);
        {
            MapEditScope scope(GetSecDoc());
            SelectLayer(nullptr);
        }
        RefreshView(false);
        return true;
    case kCmdLayerSelectionTool:
        SetMouseMode(secmode::kPlain);
        SetSelectKind(SecSelectKind::Layer);
        SelectView(-1);
        RefreshView(false);
        return true;
    case kCmdCursorTool:
        SetMouseMode(secmode::kPlain);
        SetSelectKind(SecSelectKind::Cursor);
        return true;
    case kCmdLabelEditing:
        EditLabels();
        return true;
    case kCmdPointSymbolEditing:
        EditPointSymbols();
        return true;
    case kCmdDeleteSelection:
        DeleteSelection();
        return true;
    case kCmdMoveDialog:
        MoveDialog();
        return true;
    default:
        break;
    }
    // The table is asked before the toolbar, so an id known to both goes to the dialog.
    if (RunDialogCommand(id))
        return true;
    return CadCommand(id);
}

bool CDlgSecView::SecUpdateCommand(int id, ZrCommandState& state)
{
    const model::ZrSecBasemap* page = GetSectionMap();
    switch (id) {
    case kCmdViewSelectionTool:
    case kCmdLayerSelectionTool:
    case kCmdCursorTool: {
        // The three tools act as a radio group over m_selectKind. During graphic editing the kind
        // is GraphicEdit and none of them is checked.
        const SecSelectKind kind = id == kCmdViewSelectionTool    ? SecSelectKind::View
                                   : id == kCmdLayerSelectionTool ? SecSelectKind::Layer
                                                                  : SecSelectKind::Cursor;
        state.checkable = true;
        state.checked = m_selectKind == kind;
        return true;
    }
    case kCmdLabelEditing:
    case kCmdPointSymbolEditing:
        state.enabled = GetCurrentGroup() != nullptr;
        return true;
    case kCmdDeleteSelection: {
        const model::ParentName* view = page ? page->GetViewById(m_currentViewId) : nullptr;
        // The same two kinds that DeleteSelection refuses, so the command is greyed out for them.
        const bool fixedView = view && (view->nKind == model::kViewKindMain || view->nKind == model::kViewKindItem);
        state.enabled = (GetCurrentGroup() != nullptr || view != nullptr) && !fixedView;
        return true;
    }
    case kCmdMoveDialog:
        // Unlike deletion, moving is offered for a view of any kind.
        state.enabled = GetCurrentGroup() != nullptr || (page && page->GetViewById(m_currentViewId));
        return true;
    default:
        break;
    }
    if (UpdateDialogCommand(id, state))
        return true;
    return CadUpdateCommand(id, state);
}

// ---- deleting ---------------------------------------------------------------

void CDlgSecView::DeleteSelection()
{
    // Deletes the current layer if there is one, otherwise the current view with everything below
    // it. What is removed is not destroyed but handed to the history, which needs it for undo.
    CSecDoc* doc = GetSecDoc();
    model::ZrSecBasemap* page = GetSectionMap();
    model::CSecHTYStack* history = GetHistory();
    if (!doc || !page || !history)
        return;
    if (model::CBaseGroup* layer = GetCurrentGroup()) {
        // Drawing on the layer ends with it.
        FinishDrawing();
        {
            MapEditScope scope(doc);
            ForgetGroup(layer);
            // The page gives up ownership here and the history takes it below. If the page did not
            // hold the layer, nothing is recorded.
            std::unique_ptr<model::CBaseGroup> taken = page->DetachGroup(layer);
            if (!taken)
                return;
            history->RecordDeleteGroup(std::move(taken));
            // Clears the page's own note of its current layer, which would otherwise still name
            // the deleted one. The call opens a second edit scope inside this one.
            SetPageCurrentGroup(QString(), -1);
            SetMouseMode(secmode::kPlain);
            doc->SetModifiedFlag(true);
        }
        RefreshView(true);
        return;
    }
    const model::ParentName* view = page->GetViewById(m_currentViewId);
    if (!view)
        return;
    // The page's own main view and the item views go only with their owners.
    if (view->nKind == model::kViewKindMain || view->nKind == model::kViewKindItem)
        return;
    {
        MapEditScope scope(doc);
        std::vector<model::ParentName> views;
        std::vector<model::CBaseGroup*> groups;
        // Collected before the detach, while the subtree can still be walked from the page. The
        // views are copies, the groups plain pointers the page still owns.
        page->GetViewSubtree(m_currentViewId, views, groups);
        for (const model::CBaseGroup* g : groups)
            ForgetGroup(g);
        if (!page->DetachView(m_currentViewId))
            return;
        // Only after DetachView has succeeded may these pointers be wrapped. Had it failed, the
        // page would still own the layers and they would be freed twice.
        std::vector<std::unique_ptr<model::CBaseGroup>> layers;
        layers.reserve(groups.size());
        for (model::CBaseGroup* g : groups)
            layers.emplace_back(g);
        history->RecordDeleteViews(views, std::move(layers));
        m_currentViewId = -1;
        SetMouseMode(secmode::kPlain);
        doc->SetModifiedFlag(true);
    }
    RefreshView(true);
}

// ---- the layer dialogs the plan map shares ----------------------------------

void CDlgSecView::EditLabels()
{
    // The name and view id are copied now because the layer pointer may be stale once the dialog
    // closes.
    auto [doc, page, layer, name, viewId] = CurrentLayerOf(*this);
    if (!layer)
        return;
    CDlgMapTextEditor dlg(CDlgMapTextEditor::kLayer, this);
    dlg.LoadFromGroup(layer);
    QPointer<CDlgSecView> self(this);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted || !self)
        return;
    {
        MapEditScope scope(doc);
        // The page was the user's while the dialog ran: look the layer up again.
        layer = page->FindGroupInView(name, viewId);
        model::CSecHTYStack* history = page->GetHistory();
        // The texts go into the layer that RecordEditGroup returns, not the one looked up: the
        // history keeps that one as the state to return to. A null result means nothing was
        // recorded, so nothing is changed either.
        model::CBaseGroup* current = layer && history ? history->RecordEditGroup(layer) : nullptr;
        if (!current)
            return;
        SetPageCurrentGroup(name, viewId);
        dlg.ApplyToGroup(current);
        doc->SetModifiedFlag(true);
    }
    RefreshView(true);
}

// Here the dialog changes the layer itself while it is open. The view only lends it two callbacks,
// one that records an edit and one that opens an edit scope, and tidies up after OK.
void CDlgSecView::EditPointSymbols()
{
    auto [doc, page, layer, name, viewId] = CurrentLayerOf(*this);
    if (!layer)
        return;
    CDlgPointAllEdit dlg(this);
    dlg.SetLayer(layer, page);
    dlg.SetFrame(MainFrameOf());
    QPointer<CSecDoc> guarded(doc);
    // The section history keeps the layer; a clone takes its place and is
    // what the dialog restyles.
    dlg.SetEditRecorder([guarded](model::CBaseGroup& edited) -> model::CBaseGroup* {
        model::ZrSecBasemap* p = guarded ? guarded->GetSectionMap() : nullptr;
        model::CSecHTYStack* history = p ? p->GetHistory() : nullptr;
        return history ? history->RecordEditGroup(&edited) : nullptr;
    });
    // The scope is handed out as an untyped shared pointer, so it stays open until the dialog
    // drops its last copy. Without a document there is no scope.
    dlg.SetChangeScope([guarded]() -> std::shared_ptr<void> {
        return guarded ? std::make_shared<MapEditScope>(guarded.data()) : nullptr;
    });
    QPointer<CDlgSecView> self(this);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted || !self || !guarded)
        return;
    // Selected again by name and view id, since the layer pointer from before the dialog may have
    // been replaced by a clone.
    if (dlg.LayerChanged()) {
        doc->SetModifiedFlag(true);
        if (page->FindGroupInView(name, viewId))
            SetPageCurrentGroup(name, viewId);
    }
    RefreshView(true);
}

void CDlgSecView::MoveDialog()
{
    if (!GetSectionMap())
        return;
    // The dialog owns the target, and its moves run through SecMoveTarget::Move with their own
    // scope and record.
    layer::CDlgMoveViewGroup dlg(std::make_unique<SecMoveTarget>(this), this);
    ZrModalDialog::Run(dlg);
}

} // namespace zr
