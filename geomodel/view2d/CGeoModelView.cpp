#include "geomodel/view2d/CGeoModelView.h"

#include "geomodel/CGeoModelDoc.h"

namespace zr::geomodel {

CGeoModelView::CGeoModelView(QWidget* parent) : ZrView(parent) {}
CGeoModelView::~CGeoModelView() = default;
CGeoModelDoc* CGeoModelView::GetGeoDoc() const { return qobject_cast<CGeoModelDoc*>(GetDocument()); }
void CGeoModelView::InitView() {}
void CGeoModelView::Redraw(bool rebuild) { m_rebuild = m_rebuild || rebuild; update(); }
void CGeoModelView::SetEditMode(int mode) { m_editMode = mode; }
void CGeoModelView::OnResetView() {}
void CGeoModelView::ZoomToRect(const QRect&) {}
void CGeoModelView::ChangeView(const QPoint&, double, int) {}

CGeoModelPlanView::CGeoModelPlanView(QWidget* parent) : CGeoModelView(parent) {}
CGeoModelSecView::CGeoModelSecView(QWidget* parent) : CGeoModelView(parent) {}

} // namespace zr::geomodel
