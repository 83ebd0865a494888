#include "section/view/CDlgSecView.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrCADToolBar.h"
#include "map/view/ZrCadHost.h"
#include "map/view/ZrPageViewCadHost.h"
#include "platform/ui/ZrCommandTarget.h"
#include "section/view/CSecDoc.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <memory>

// A section view's side of drawing with the program's one drawing toolbar:
// while the current layer is edited, the viewport's pointer input goes to
// the toolbar instead of the view's own modes, the toolbar's band, frames
// and vertex squares are painted over the page, and its feature changes go
// into the section page's history.

namespace zr {

namespace {

class SecViewCadHost final : public ZrPageViewCadHostOf<model::CSecHTYStack> {
public:
    explicit SecViewCadHost(CDlgSecView* view) : ZrPageViewCadHostOf(view), m_view(view) {}

    model::ZrBase* CadPage() const override { return m_view->GetSectionMap(); }
    model::CBaseGroup* CadLayer() const override { return m_view->GetCurrentGroup(); }
    model::MapDrawContext* CadContext() const override { return m_view->Context(); }
    bool CadIsEditing() const override
    {
        return m_view->IsGraphicEditing() && m_view->SelectKind() == SecSelectKind::GraphicEdit &&
               m_view->GetCurrentGroup() != nullptr && m_view->Operation() == MapViewOperation::None;
    }
    void CadExit() override { m_view->FinishDrawing(); }

protected:
    ZrPageDocument* CadDocument() const override { return m_view->GetSecDoc(); }
    model::CSecHTYStack* CadHistory() const override { return m_view->GetHistory(); }

private:
    CDlgSecView* m_view;
};

} // namespace

ZrCADToolBar* CDlgSecView::CadAttach()
{
    if (!m_cadHost)
        m_cadHost = std::make_unique<SecViewCadHost>(this);
    ZrCADToolBar* bar = GetCadToolBar();
    bar->AttachView(m_cadHost.get());
    return bar;
}

void CDlgSecView::SetPageCurrentGroup(const QString& name, int viewId)
{
    model::ZrSecBasemap* page = GetSectionMap();
    if (!page || (page->GetCurrentGroupName() == name && page->GetCurrentGroupViewId() == viewId))
        return;
    // The current layer is drawn last by the render: a change is an edit.
    MapEditScope scope(GetSecDoc());
    page->SetCurrentGroup(name, viewId);
}

void CDlgSecView::SetCurrentGroup(model::CBaseGroup* layer)
{
    if (layer != GetCurrentGroup())
        FinishDrawing();
    {
        // The current layer is drawn last by the render: a change is an edit.
        MapEditScope scope(GetSecDoc());
        SelectLayer(layer);
    }
    if (layer) {
        SetSelectKind(SecSelectKind::Layer);
        SelectView(-1);
    }
    RefreshView(false);
}

void CDlgSecView::SetCurrentView(int viewId)
{
    if (viewId == -1)
        return;
    FinishDrawing();
    {
        MapEditScope scope(GetSecDoc());
        SelectLayer(nullptr);
    }
    SelectView(viewId);
    SetSelectKind(SecSelectKind::View);
    RefreshView(false);
}

void CDlgSecView::BeginGraphicEdit()
{
    model::CBaseGroup* layer = GetCurrentGroup();
    if (!layer || !layer->editable)
        return;
    m_graphicEditing = true;
    SetMouseMode(secmode::kPlain);
    SetSelectKind(SecSelectKind::GraphicEdit);
    ZrCADToolBar* bar = CadAttach();
    bar->SetSelectedFeature(nullptr);
    bar->UpdateButtons();
    bar->UpdateCursor();
    if (CSecDoc* doc = GetSecDoc())
        doc->SetModifiedFlag(true);
    RefreshView(true);
}

void CDlgSecView::FinishDrawing()
{
    const bool was = m_graphicEditing;
    m_graphicEditing = false;
    SetMouseMode(secmode::kPlain);
    SetSelectKind(SecSelectKind::Layer);
    m_leftDown = false;
    if (ZrCADToolBar* bar = FindCadToolBar(); bar && m_cadHost && bar->Host() == m_cadHost.get()) {
        // A half-drawn feature would otherwise be committed into whatever
        // layer is edited next.
        bar->CancelSketch();
        bar->SetSelectedFeature(nullptr);
        bar->SetTool(kCadSelect);
        bar->SetSnapMode(kCadSnapNone);
        bar->UpdateButtons();
    }
    if (!was)
        return;
    if (CSecDoc* doc = GetSecDoc())
        doc->SetModifiedFlag(true);
    ApplyCursor();
    RefreshView(true);
}

bool CDlgSecView::CanEndDrawingTool() const
{
    if (!m_graphicEditing || m_selectKind != SecSelectKind::GraphicEdit || !GetCurrentGroup() ||
        m_operation != MapViewOperation::None)
        return false;
    // A press inside an open popup menu belongs to that menu.
    if (const QWidget* popup = QApplication::activePopupWidget())
        if (popup->frameGeometry().contains(QCursor::pos()))
            return false;
    return true;
}

void CDlgSecView::EndDrawingTool()
{
    if (CanEndDrawingTool())
        FinishDrawing();
}

void CDlgSecView::DeleteSelectedFeature()
{
    if (!m_graphicEditing || !GetCurrentGroup())
        return;
    // The toolbar records the deletion in the page's history through the host.
    CadAttach()->DeleteSelected();
    RefreshView(true);
}

void CDlgSecView::CadBeforeHistoryStep(bool undo)
{
    if (ZrCADToolBar* bar = FindCadToolBar(); bar && m_cadHost && bar->Host() == m_cadHost.get())
        bar->BeforeHistoryStep(undo);
}

// ---- commands of the drawing toolbar --------------------------------------

bool CDlgSecView::CadCommand(int id)
{
    switch (id) {
    case kCadCmdBeginEditing:
        BeginGraphicEdit();
        RefreshView(true);
        return true;
    case kCadCmdExitEditing:
    case kCadCmdExit:
        FinishDrawing();
        RefreshView(true);
        return true;
    case kCadCmdDeleteFeature:
        DeleteSelectedFeature();
        return true;
    default:
        break;
    }
    // Only the toolbar's own commands; the layer-wide ones it shows are
    // this view's (label and symbol editing).
    ZrCommandState state;
    if (!CadToolBarCommandState(id, true, state))
        return false;
    if (m_graphicEditing)
        CadAttach()->ExecuteCommand(id);
    return true;
}

bool CDlgSecView::CadUpdateCommand(int id, ZrCommandState& state)
{
    switch (id) {
    case kCadCmdBeginEditing:
        state.enabled = !CanEndDrawingTool();
        return true;
    case kCadCmdExitEditing:
        state.enabled = CanEndDrawingTool();
        return true;
    default:
        break;
    }
    return CadToolBarCommandState(id, m_graphicEditing && m_cadHost && m_cadHost->CadIsEditing(), state);
}

// ---- input routing and overlays -------------------------------------------

void CDlgSecView::InstallCommandInput() { m_viewport->installEventFilter(this); }

bool CDlgSecView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport)
        return ZrPageView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return ZrPageView::eventFilter(watched, event);
    }
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint p = me->position().toPoint();
    const bool drawing = m_cadHost && m_cadHost->CadIsEditing();
    if (drawing) {
        // The toolbar's hook: the pointer works for the drawing tools only.
        ZrCADToolBar* bar = CadAttach();
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_viewport->setFocus(Qt::MouseFocusReason);
            bar->OnPickLButtonDown(p);
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            bar->OnPickMouseMove(p, me->buttons().testFlag(Qt::LeftButton));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            bar->OnPickLButtonUp(p);
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
            bar->OnPickEnd(p);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::RightButton) {
        ShowContextMenu(p);
        return true;
    }
    return ZrPageView::eventFilter(watched, event);
}

void CDlgSecView::PaintCadOverlays(QPainter& painter)
{
    if (m_cadHost && m_cadHost->CadIsEditing())
        CadAttach()->PaintOverlays(painter);
}

} // namespace zr
