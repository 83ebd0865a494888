#include "map/view/CDlgMapView.h"

#include <QPainter>

// Measuring distances and angles, and the map's link to a line database.

namespace zr {

bool CDlgMapView::MeasurePress(QPoint, Qt::MouseButton) { return false; }
bool CDlgMapView::MeasureMove(QPoint, Qt::MouseButtons) { return false; }
bool CDlgMapView::MeasureRelease(QPoint, Qt::MouseButton) { return false; }
bool CDlgMapView::MeasureKey(int, Qt::KeyboardModifiers) { return false; }
void CDlgMapView::PaintMeasureOverlays(QPainter&) {}
bool CDlgMapView::MeasureCommand(int) { return false; }
bool CDlgMapView::MeasureUpdateCommand(int, ZrCommandState&) { return false; }
void CDlgMapView::AddPointCollectContextMenu(MapMenu&) {}

} // namespace zr
