#include "map/view/CDlgMapView.h"

// The right-button menu of a map view.

namespace zr {

void CDlgMapView::ShowContextMenu(QPoint) {}

} // namespace zr
