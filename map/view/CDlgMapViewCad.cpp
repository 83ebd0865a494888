#include "map/view/CDlgMapView.h"

#include <QPainter>

// A view's side of CAD editing: its input goes to the CAD toolbar.

namespace zr {

bool CDlgMapView::CadPress(QPoint, Qt::MouseButton) { return false; }
bool CDlgMapView::CadMove(QPoint, Qt::MouseButtons) { return false; }
bool CDlgMapView::CadRelease(QPoint, Qt::MouseButton) { return false; }
bool CDlgMapView::CadDoubleClick(QPoint) { return false; }
bool CDlgMapView::CadKey(int, Qt::KeyboardModifiers) { return false; }
void CDlgMapView::PaintCadOverlays(QPainter&) {}
bool CDlgMapView::CadCommand(int) { return false; }
bool CDlgMapView::CadUpdateCommand(int, ZrCommandState&) { return false; }
void CDlgMapView::AddCadContextMenu(MapMenu&) {}
void CDlgMapView::CadBeforeHistoryStep(bool) {}

} // namespace zr
