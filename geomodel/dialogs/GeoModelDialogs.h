#pragma once
// The geological model's dialogs. Each runs modally on the model and
// returns 1 when it changed the model (0 cancelled or nothing changed);
// their logic is callable without exec() for tests (each dialog's class
// header). The modeless 3-D display settings live with the 3-D view.
#include <QPointF>
#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
struct Box3D;
} // namespace zr::strata

namespace zr::geomodel {

// New model: file path, box, surface grid path. 1 on OK.
int GeoModelNewFileDlg(QString& modelPath, QString& surfaceGridPath, strata::Box3D& box, QWidget* parent);
int GeoModelCreateStrataDlg(strata::ZrGeoModelBase& model, QWidget* parent);
int GeoModelFaultRelationDlg(strata::ZrGeoModelBase& model, QWidget* parent);
int GeoModelModifyModelSetDlg(strata::ZrGeoModelBase& model, QWidget* parent);
int GeoModelAddPictureDlg(strata::ZrGeoModelBase& model, QWidget* parent);
int GeoModelAddMapGisDlg(strata::ZrGeoModelBase& model, QWidget* parent);
int GeoModelAddGridDlg(strata::ZrGeoModelBase& model, QWidget* parent);
// Runs the compute with progress and cancel; 1 when a new result replaced
// the old one.
int GeoModelComputeDlg(strata::ZrGeoModelBase& model, QWidget* parent);
int GeoModelAddPlanDlg(strata::ZrGeoModelBase& model, const QRect& planTabRect, QWidget* parent);
// 1: a section was added; 2: the user wants to draw the line on the plan.
int GeoModelAddSectionDlg(strata::ZrGeoModelBase& model, const std::vector<QPointF>& planPoints,
                          const QRect& sectionTabRect, QWidget* parent);
// 1 on OK with the outputs written: newMap asks for a new 3-D map; empty
// paths were not asked for.
int GeoModelSaveModelDlg(strata::ZrGeoModelBase& model, bool& newMap, QString& voxelPath, QString& legendPath,
                         QString& interfacePath, QWidget* parent);
int GeoModelLayerPropertyDlg(strata::C2DGMLayer& layer, QWidget* parent);

} // namespace zr::geomodel
