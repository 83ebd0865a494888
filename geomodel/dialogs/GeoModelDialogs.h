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
struct Point3d;
struct GMPoint5d;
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
// The layer's display: symbol size, line width, which data show.
int GeoModelLayerShowSetDlg(strata::C2DGMLayer& layer, QWidget* parent);

// ---- points ----
// Each edits the layer's strata data (a stratum or fault of the column) and
// returns 1 when it changed them. While open they show the points they edit
// through strata::DialogEditPoints() and strata::RefreshView.
// A feature point at `point` (its z editable; on a plan it starts at the
// topography, on a section it is the plane's): stratum and z. `goOn` in: the
// "go on adding" box; out: whether the user wants to add more.
int GeoModelAddFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer, const strata::Point3d& point,
                               bool& goOn, QWidget* parent);
// An occurrence (position, dip direction, dip, overturned flag): stratum,
// dip direction, dip.
int GeoModelAddOccurrencePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                  const strata::GMPoint5d& occurrence, bool& goOn, QWidget* parent);
// A formation boundary: the drawn points become one feature line of the
// chosen stratum.
int GeoModelAddMultiFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                    const std::vector<strata::Point3d>& points, QWidget* parent);
// One feature point (stratum's line `line`, point `index`): stratum, x, y, z.
int GeoModelEditFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer, const QString& stratum,
                                int line, int index, QWidget* parent);
// A whole feature line, starting at point `index`: its stratum and each
// point's coordinates.
int GeoModelEditMultiFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                     const QString& stratum, int line, int index, QWidget* parent);
// One occurrence: stratum, position, dip direction, dip, overturned.
int GeoModelEditOccurrencePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer, const QString& stratum,
                                   int index, QWidget* parent);
// All of a stratum's feature points (or occurrences) on the layer, as a
// table: edit, delete, and move them to another stratum.
int GeoModelModifyStrataFeaturePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                        const QString& stratum, QWidget* parent);
int GeoModelModifyStrataOccurrencePointDlg(strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer,
                                           const QString& stratum, QWidget* parent);

} // namespace zr::geomodel
