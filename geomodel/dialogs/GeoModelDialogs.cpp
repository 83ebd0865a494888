#include "geomodel/dialogs/GeoModelDialogs.h"

namespace zr::geomodel {

int GeoModelNewFileDlg(QString&, QString&, strata::Box3D&, QWidget*) { return 0; }
int GeoModelCreateStrataDlg(strata::ZrGeoModelBase&, QWidget*) { return 0; }
int GeoModelFaultRelationDlg(strata::ZrGeoModelBase&, QWidget*) { return 0; }
int GeoModelModifyModelSetDlg(strata::ZrGeoModelBase&, QWidget*) { return 0; }
int GeoModelAddPictureDlg(strata::ZrGeoModelBase&, QWidget*) { return 0; }
int GeoModelAddMapGisDlg(strata::ZrGeoModelBase&, QWidget*) { return 0; }
int GeoModelAddGridDlg(strata::ZrGeoModelBase&, QWidget*) { return 0; }
int GeoModelComputeDlg(strata::ZrGeoModelBase&, QWidget*) { return 0; }
int GeoModelAddPlanDlg(strata::ZrGeoModelBase&, const QRect&, QWidget*) { return 0; }
int GeoModelAddSectionDlg(strata::ZrGeoModelBase&, const std::vector<QPointF>&, const QRect&, QWidget*) { return 0; }
int GeoModelSaveModelDlg(strata::ZrGeoModelBase&, bool&, QString&, QString&, QString&, QWidget*) { return 0; }
int GeoModelLayerPropertyDlg(strata::C2DGMLayer&, QWidget*) { return 0; }

} // namespace zr::geomodel
