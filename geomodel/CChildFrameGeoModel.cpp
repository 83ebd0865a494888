#include "geomodel/CChildFrameGeoModel.h"

#include "geomodel/CGeoModelDoc.h"

namespace zr::geomodel {

CChildFrameGeoModel::CChildFrameGeoModel(CMainFrame& main) : ZrFileFrame(main, ZrDocKind::GeoModel, true) {}
CChildFrameGeoModel::~CChildFrameGeoModel() = default;
CChildFrameGeoModel* CChildFrameGeoModel::Create(CMainFrame&, std::unique_ptr<CGeoModelDoc>) { return nullptr; }
CChildFrameGeoModel* CChildFrameGeoModel::From(ZrChildFrame* frame) { return qobject_cast<CChildFrameGeoModel*>(frame); }
CGeoModelDoc* CChildFrameGeoModel::GetModelDoc() const { return qobject_cast<CGeoModelDoc*>(GetFileDoc()); }
CGeoModel3DView* CChildFrameGeoModel::Get3DViewPane() const { return nullptr; }
CGeoModelTabView* CChildFrameGeoModel::GetPlanTabPane() const { return nullptr; }
CGeoModelTabView* CChildFrameGeoModel::GetSectionTabPane() const { return nullptr; }
void CChildFrameGeoModel::CloseDisplaySettingsDialog() {}
void CChildFrameGeoModel::OpenCopy(const QString&) {}

} // namespace zr::geomodel
