#include "geomodel/view3d/CGeoModel3DView.h"

namespace zr::geomodel {

CGeoModel3DView::CGeoModel3DView(CGeoModelDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc) {}
CGeoModel3DView::~CGeoModel3DView() = default;
void CGeoModel3DView::FitAndResize() { update(); }
void CGeoModel3DView::StopRotation() {}
bool CGeoModel3DView::IsSpinning() const { return false; }
void CGeoModel3DView::Redraw() { update(); }

} // namespace zr::geomodel
