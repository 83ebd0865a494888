/*
 * Switches CAD editing of the current layer on and off for a map view and hands its input,
 * commands and painting to the CAD toolbar. BeginCadEditing() and ExitCadEditing() change the
 * view's mode fields, and the forwarding methods test them through IsCadEditing() before they
 * touch the toolbar. The toolbar looks back at the view through a host object, which CadAttach()
 * creates on first use and attaches again before each forwarded call. That attachment has to come
 * first, because the toolbar may be holding a different host.
 */
#include "map/view/CDlgMapView.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "map/view/ZrCADToolBar.h"
#include "map/view/ZrCadHost.h"
#include "map/view/ZrPageViewCadHost.h"

#include <QPainter>

#include <memory>

// A view's side of CAD editing: while the view edits, its pointer input goes
// to the CAD toolbar first (and then on to the view), a double click to the
// toolbar alone; the toolbar's overlays are painted over the page.

namespace zr {

namespace {

// Looks up the page, layer, context and history on the view at each call instead of keeping them,
// so a change of page or layer shows at once. The view owns this object through m_cadHost, which
// is why a plain back pointer is enough.
class MapViewCadHost final : public ZrPageViewCadHostOf<model::ZrHtyStack> {
public:
    explicit MapViewCadHost(CDlgMapView* view) : ZrPageViewCadHostOf(view), m_view(view) {}

    model::ZrBase* CadPage() const override { return m_view->GetPage(); }
    model::CBaseGroup* CadLayer() const override { return m_view->GetCurrentGroup(); }
    model::MapDrawContext* CadContext() const override
    {
        model::ZrBasemap* page = m_view->GetPage();
        return page ? page->GetDrawContext() : nullptr;
    }
    bool CadIsEditing() const override { return m_view->IsCadEditing(); }
    void CadExit() override { m_view->ExitCadEditing(); }

protected:
    ZrPageDocument* CadDocument() const override { return m_view->GetMapDoc(); }
    model::ZrHtyStack* CadHistory() const override
    {
        model::ZrBasemap* page = m_view->GetPage();
        return page ? page->GetHistory() : nullptr;
    }

private:
    CDlgMapView* m_view;
};

} // namespace

ZrCADToolBar* CDlgMapView::CadAttach()
{
    if (!m_cadHost)
        m_cadHost = std::make_unique<MapViewCadHost>(this);
    ZrCADToolBar* bar = GetCadToolBar();
    bar->AttachView(m_cadHost.get());
    return bar;
}

// The m_cadEditing flag alone is not enough: the select mode must match, a layer must be current
// and no other view operation may be running. During such an operation the toolbar gets no input
// although the flag stays set.
bool CDlgMapView::IsCadEditing() const
{
    return m_cadEditing && m_selectMode == MapSelectMode::CadEditing && GetCurrentGroup() != nullptr
           && m_operation == MapViewOperation::None;
}

void CDlgMapView::BeginCadEditing()
{
    model::ZrBasemap* page = GetPage();
    model::CBaseGroup* layer = GetCurrentGroup();
    if (!page || !layer || !layer->editable)
        return;
    // The mode fields are set before the toolbar is attached, so a CadIsEditing() query during the
    // calls below is answered from the new state.
    m_cadEditing = true;
    m_selectMode = MapSelectMode::CadEditing;
    m_operation = MapViewOperation::None;
    SetPageCurrentGroup(page->GroupKey(layer));
    ZrCADToolBar* bar = CadAttach();
    bar->SetSelectedFeature(nullptr);
    bar->UpdateButtons();
    bar->UpdateCursor();
    RefreshView(false);
}

void CDlgMapView::ExitCadEditing()
{
    // The reset below runs even when editing was off; the old flag only decides whether the page
    // is refreshed at the end.
    const bool was = m_cadEditing;
    SetPageCurrentGroup(QString());
    m_cadEditing = false;
    m_operation = MapViewOperation::None;
    m_selectMode = MapSelectMode::LayerSelection;
    ZrCADToolBar* bar = CadAttach();
    // A sketch left behind would be committed into whatever layer is edited
    // next.
    bar->CancelSketch();
    bar->SetSelectedFeature(nullptr);
    bar->SetTool(kCadSelect);
    bar->SetSnapMode(kCadSnapNone);
    bar->UpdateButtons();
    ApplyCursor();
    if (was)
        RefreshView(false);
}

void CDlgMapView::StopCadEditing()
{
    if (IsCadEditing())
        ExitCadEditing();
}

bool CDlgMapView::CadPress(QPoint p, Qt::MouseButton button)
{
    if (button == Qt::LeftButton && IsCadEditing())
        CadAttach()->OnPickLButtonDown(p);
    return false;
}

bool CDlgMapView::CadMove(QPoint p, Qt::MouseButtons buttons)
{
    if (IsCadEditing())
        CadAttach()->OnPickMouseMove(p, buttons.testFlag(Qt::LeftButton));
    return false;
}

bool CDlgMapView::CadRelease(QPoint p, Qt::MouseButton button)
{
    if (button == Qt::LeftButton && IsCadEditing())
        CadAttach()->OnPickLButtonUp(p);
    return false;
}

bool CDlgMapView::CadDoubleClick(QPoint p)
{
    if (!IsCadEditing())
        return false;
    CadAttach()->OnPickEnd(p);
    return true;
}

bool CDlgMapView::CadKey(int key, Qt::KeyboardModifiers)
{
    if (!IsCadEditing())
        return false;
    ZrCADToolBar* bar = CadAttach();
    switch (key) {
    // Escape works in stages: the toolbar gets it first, and only when it reports nothing to give
    // up does the key end editing.
    case Qt::Key_Escape:
        if (!bar->Escape())
            ExitCadEditing();
        return true;
    case Qt::Key_Delete:
        // With nothing selected the key is reported as unhandled, so the caller can still use it.
        if (!bar->GetSelectedFeature())
            return false;
        bar->DeleteSelected();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return bar->Nudge(key);
    default:
        return false;
    }
}

void CDlgMapView::PaintCadOverlays(QPainter& painter)
{
    if (!IsCadEditing())
        return;
    CadAttach()->PaintOverlays(painter);
}

bool CDlgMapView::CadCommand(int id)
{
    // Begin and exit are handled ahead of the editing test, since begin has to work while editing
    // is off.
    switch (id) {
    case kCadCmdBeginEditing:
        BeginCadEditing();
        RefreshView(true);
        return true;
    case kCadCmdExitEditing:
    case kCadCmdExit:
        ExitCadEditing();
        RefreshView(true);
        return true;
    default:
        break;
    }
    if (!IsCadEditing())
        return false;
    return CadAttach()->ExecuteCommand(id);
}

bool CDlgMapView::CadUpdateCommand(int id, ZrCommandState& state)
{
    switch (id) {
    case kCadCmdBeginEditing:
        state.enabled = !IsCadEditing() && GetCurrentGroup() != nullptr;
        return true;
    case kCadCmdExitEditing:
        state.enabled = IsCadEditing();
        return true;
    default:
        break;
    }
    return CadToolBarCommandState(id, IsCadEditing(), state);
}

void CDlgMapView::AddCadContextMenu(MapMenu& menu)
{
    if (IsCadEditing())
        CadAttach()->AddContextItems(menu);
}

// Uses FindCadToolBar() and not CadAttach(), so an undo in this view does not pull the toolbar
// away from another one. The test of m_cadHost matters because a view that never attached has a
// null host, which would equal the host of an unattached toolbar.
void CDlgMapView::CadBeforeHistoryStep(bool undo)
{
    if (ZrCADToolBar* bar = FindCadToolBar(); bar && bar->Host() == m_cadHost.get() && m_cadHost)
        bar->BeforeHistoryStep(undo);
}

} // namespace zr
