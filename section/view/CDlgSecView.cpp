/*
 * Ties the shared page view to a section document: navigation over the page's extent, undo and
 * redo, the paper outline, the cursor and command dispatch. The document, page and history are
 * looked up afresh through one chain of accessors, and a null at one link passes down to the next.
 * Commands are offered to the align and size handler first, then to the switch here, and finally
 * to the section command handler. Code that changes the page opens an edit scope first and lets it
 * close before the view is repainted.
 */
#include "section/view/CDlgSecView.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "section/view/CSecDoc.h"

#include <QWidget>

#include <new>

namespace zr {

// Member initialisers run before this body, so the modifier watch already exists on the viewport
// that the base constructor made.
CDlgSecView::CDlgSecView(QWidget* parent) : ZrPageView(parent)
{
    // Virtual calls made from here reach this class's overrides; made from the base constructor
    // they would not.
    ApplyCursor();
    InstallCommandInput();
}

CDlgSecView::~CDlgSecView() = default;

// The cast yields null both for no document and for a document of another type, so callers need
// only one test.
CSecDoc* CDlgSecView::GetSecDoc() const { return qobject_cast<CSecDoc*>(GetDocument()); }

model::ZrSecBasemap* CDlgSecView::GetSectionMap() const
{
    CSecDoc* doc = GetSecDoc();
    return doc ? doc->GetSectionMap() : nullptr;
}

model::CSecHTYStack* CDlgSecView::GetHistory() const
{
    model::ZrSecBasemap* page = GetSectionMap();
    return page ? page->GetHistory() : nullptr;
}

std::vector<CDlgSecView*> CDlgSecView::AllSecViews()
{
    std::vector<CDlgSecView*> out;
    // The base list covers page views of other kinds too; the cast drops those.
    for (ZrPageView* v : AllPageViews())
        if (auto* s = qobject_cast<CDlgSecView*>(v))
            out.push_back(s);
    return out;
}

// ---- what navigation works on ---------------------------------------------

model::D2DBox CDlgSecView::NavigationExtent() const
{
    model::ZrSecBasemap* page = GetSectionMap();
    const model::D2DBox* e = page ? page->GetViewsExtent() : nullptr;
    // Without a page or an extent a default box goes out, so callers have to test it, as
    // AllMapsFullPage does with IsEmpty.
    return e ? *e : model::D2DBox();
}

std::optional<model::D2DBox> CDlgSecView::AlignRectFor(ZrPageView* other) const
{
    // Another section window shows its own map rectangle where this one
    // would show the same coordinates.
    const model::MapDrawContext* odc = other ? other->GetPage() ? other->GetPage()->GetDrawContext() : nullptr
                                             : nullptr;
    if (!odc || !odc->GetMapRect())
        return std::nullopt;
    return *odc->GetMapRect();
}

// ---- navigation steps -----------------------------------------------------

void CDlgSecView::ZoomPan(QPoint offset, double factor, int kind)
{
    // Each kind neutralises the argument it does not use: kind 3 with offset (40, 0) and factor 2
    // zooms by 2 and shifts nothing, while kind 1 ignores the factor.
    if (kind == kZoomPanPan)
        ApplyNavigation(offset.x(), offset.y(), 1.0, model::MapNavigationKind::Pan);
    else if (kind == kZoomPanZoom)
        ApplyNavigation(0, 0, factor, model::MapNavigationKind::Zoom);
}

bool CDlgSecView::FitDeviceRect(const model::ZrRect& rect) { return ZoomToRect(rect); }

bool CDlgSecView::FitPageRect(const model::D2DBox& deviceRect) { return ZoomToRectF(deviceRect); }

void CDlgSecView::FullPage() { FitPageExtent(NavigationExtent(), true); }

void CDlgSecView::LayerCentred()
{
    model::ZrSecBasemap* page = GetSectionMap();
    if (!page)
        return;
    if (model::CBaseGroup* g = GetCurrentGroup()) {
        // A layer with no extent, or an empty one, is passed over, and the view below still gets
        // its turn.
        if (const model::D2DBox* e = g->GetMapExtent(); e && !e->IsEmpty())
            FitPageExtent(*e, false);
    }
    // Not an alternative to the layer: with both current, the view is fitted last. An id that no
    // longer names a view does nothing.
    if (m_currentViewId != -1) {
        if (const model::ParentName* v = page->GetViewById(m_currentViewId))
            FitPageExtent(v->rcView, false);
    }
}

void CDlgSecView::AllMapsFullPage()
{
    // Scope "current" names no other window to fit, so the command ends here.
    if (!m_bound || m_scope == MapOperateScope::Current)
        return;
    // The navigation views will hold the address of this box, so it must outlive the fit computed
    // at the end.
    const model::D2DBox extent = NavigationExtent();
    if (extent.IsEmpty())
        return;
    const std::vector<ZrPageView*> views = ScopeViews();
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    // Every window is fitted to this page's views, not to its own page.
    for (model::nav::NavigationView& v : nv)
        v.pageExtent = &extent;
    ApplyEffects(views, model::nav::FitAllMapsFullPage(nv, 0, m_scope));
}

// ---- page changes -----------------------------------------------------------

void CDlgSecView::HistoryStep(bool undo)
{
    CSecDoc* doc = GetSecDoc();
    model::CSecHTYStack* history = GetHistory();
    if (!doc || !history)
        return;
    // Runs before the step so that the drawing toolbar no longer holds a feature the step may
    // change or remove.
    CadBeforeHistoryStep(undo);
    {
        // The inner block ends the edit scope before the repaint below; widening it would ask for
        // the repaint while the edit is still open.
        MapEditScope scope(doc);
        try {
            if (undo)
                history->Undo();
            else
                history->Redo();
            // Skipped when the step throws, since control goes straight to the handler.
            doc->SetModifiedFlag(true);
        } catch (const std::bad_alloc&) {
            // Without memory for the step the history cannot be trusted.
            history->Clear();
        }
    }
    // The scope's end has prepared the page and scheduled every view's
    // render: a refresh with render would walk the whole page once more.
    m_viewport->update();
}

void CDlgSecView::LastStep() { HistoryStep(true); }

void CDlgSecView::NextStep() { HistoryStep(false); }

void CDlgSecView::TogglePaperBorder()
{
    model::ZrSecBasemap* page = GetSectionMap();
    // A page is only reached through a document, so past this test the document given to the scope
    // is not null.
    if (!page)
        return;
    // The outline is drawn by the page on the render thread: an edit.
    MapEditScope scope(GetSecDoc());
    // The flag is stored as "hidden", so 1 turns to 0 and the outline shows.
    page->SetPaperOutlineHidden(page->IsPaperOutlineHidden() ? 0 : 1);
}

// ---- modes, cursor, read-out ----------------------------------------------

void CDlgSecView::SetSelectKind(SecSelectKind kind)
{
    // The field is set before the cursor is refreshed, because CursorKey reads it.
    m_selectKind = kind;
    ApplyCursor();
}

void CDlgSecView::SetEditMode(SecEditMode mode)
{
    m_editMode = mode;
    ApplyCursor();
}

model::CBaseGroup* CDlgSecView::GetCurrentGroup() const
{
    model::ZrSecBasemap* page = GetSectionMap();
    // The page names its current layer by name and view id together; an empty name means none.
    // Looking it up on each call avoids keeping a pointer to a layer that may be deleted.
    if (!page || page->GetCurrentGroupName().isEmpty())
        return nullptr;
    return page->FindGroupInView(page->GetCurrentGroupName(), page->GetCurrentGroupViewId());
}

int CDlgSecView::CursorKey() const
{
    // The tests run from strongest to weakest: an armed tool or drag, then a dialog's pick, then
    // digitising, then the selection kind. With Pan armed during view selection the key is Pan's.
    // The field also carries the secmode numbers, so an armed vertical splitter gives 71176.
    if (m_operation != MapViewOperation::None)
        return int(m_operation);
    if (m_pickMode != MapPickMode::None)
        return kMapCursorPointInput;
    if (m_editMode != SecEditMode::None)
        return kMapCursorArrow;
    switch (m_selectKind) {
    case SecSelectKind::View:
        return int(MapSelectMode::ViewSelection);
    case SecSelectKind::Layer:
        return int(MapSelectMode::LayerSelection);
    case SecSelectKind::Cursor:
        return int(MapSelectMode::Cursor);
    case SecSelectKind::GraphicEdit:
        return kMapCursorArrow;
    }
    // Reached only by a value outside the enumerators, which the cases above do not catch.
    return kMapCursorArrow;
}

QString CDlgSecView::CursorText(QPoint p) const
{
    const model::MapDrawContext* dc = Context();
    if (!dc || !GetSectionMap())
        return QString();
    const model::D2DPoint at = dc->DeviceToPage(p);
    // Two decimals each: the page point (12.5, 3) reads "12.50 , 3.00".
    return QString::asprintf("%0.2f , %0.2f", at.x, at.y);
}

void CDlgSecView::HandleMouseMove(QPoint p, Qt::MouseButtons buttons)
{
    // The read-out comes first so that it also follows the pointer during a pick. Empty text means
    // there is no page, and then no signal is sent.
    if (const QString text = CursorText(p); !text.isEmpty())
        emit cursorTextChanged(text);
    // A move taken by the pick stops here, so it cannot also drive hovering or a drag.
    if (PickMove(p, buttons))
        return;
    MouseMove(p, buttons);
}

// ---- commands -------------------------------------------------------------

bool CDlgSecView::OnCommand(int id)
{
    // Asked first, this also answers the two multiple-selection toggles, and it claims align
    // commands even when there is no page to change.
    if (AlignCommand(id))
        return true;
    switch (id) {
    case kCmdPan:
        ToggleOperation(MapViewOperation::Pan);
        return true;
    case kCmdZoomIn:
        ToggleOperation(MapViewOperation::ZoomIn);
        return true;
    case kCmdZoomOut:
        ToggleOperation(MapViewOperation::ZoomOut);
        return true;
    case kCmdMarqueeZoom:
        ToggleOperation(MapViewOperation::MarqueeZoom);
        return true;
    case kCmdInteractiveZoom:
        ToggleOperation(MapViewOperation::InteractiveZoom);
        return true;
    case kCmdScopeCurrent:
        SetScope(MapOperateScope::Current);
        return true;
    case kCmdScopeAll:
        SetScope(MapOperateScope::All);
        return true;
    case kCmdScopeOther:
        SetScope(MapOperateScope::Other);
        return true;
    case kCmdFullPage:
        FullPage();
        return true;
    case kCmdLayerCentred:
        LayerCentred();
        return true;
    case kCmdAllMapsFullPage:
        AllMapsFullPage();
        return true;
    case kCmdLastStep:
        LastStep();
        return true;
    case kCmdNextStep:
        NextStep();
        return true;
    case kCmdPaperBorder:
    // Both ids run the same toggle; neither forces the outline on or off.
    case kCmdPaperBorderFull:
        TogglePaperBorder();
        return true;
    default:
        return SecCommand(id);
    }
}

bool CDlgSecView::OnUpdateCommand(int id, ZrCommandState& state)
{
    if (AlignUpdateCommand(id, state))
        return true;
    switch (id) {
    case kCmdLastStep: {
        const model::CSecHTYStack* history = GetHistory();
        // A missing page gives a null history, which disables the command instead of being
        // dereferenced.
        state.enabled = history && history->CanUndo();
        return true;
    }
    case kCmdNextStep: {
        const model::CSecHTYStack* history = GetHistory();
        state.enabled = history && history->CanRedo();
        return true;
    }
    default:
        // The section handler is asked first; the shared navigation handler sees only the ids it
        // declines.
        return SecUpdateCommand(id, state) || UpdateNavigationCommand(id, state);
    }
}

} // namespace zr
