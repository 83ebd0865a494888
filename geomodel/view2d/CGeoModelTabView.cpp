#include "geomodel/view2d/CGeoModelTabView.h"

#include "geomodel/view2d/CGeoModelView.h"

namespace zr::geomodel {

CGeoModelTabView::CGeoModelTabView(CGeoModelDoc* doc, int kind, QWidget* parent) : QWidget(parent), m_doc(doc), m_kind(kind) {}
CGeoModelTabView::~CGeoModelTabView() = default;
void CGeoModelTabView::SyncTabs(strata::ZrGeoModelBase&) {}
int CGeoModelTabView::AddLayerTab(strata::C2DGMLayer*) { return -1; }
int CGeoModelTabView::FindLayerTab(const strata::C2DGMLayer*) const { return -1; }
CGeoModelView* CGeoModelTabView::FindLayerView(const strata::C2DGMLayer*) const { return nullptr; }
void CGeoModelTabView::SelectLayerTab(const strata::C2DGMLayer*) {}
void CGeoModelTabView::RemoveLayerTab(const strata::C2DGMLayer*) {}
void CGeoModelTabView::RenameLayerTab(const strata::C2DGMLayer*) {}
CGeoModelView* CGeoModelTabView::ActiveView() const { return nullptr; }
int CGeoModelTabView::TabCount() const { return 0; }

} // namespace zr::geomodel
