#pragma once
// The three survey plots as layers of a map page, each built apart and put
// in place by MapLayerBuild (a layer of the name and kind is rebuilt in its
// place without an undo record; a new one goes first in its view, its
// addition recorded; a layer of the name but another kind is replaced only
// after the user agreed). The dialogs run these on OK; tools and the
// benchmarks call them without a dialog.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/PointPositionLayer.h"

class ZrDataBase;

namespace zr::items {
class CLinePathPlot;
class CPosting;
struct LinePathParam;
struct PostingParam;
} // namespace zr::items

namespace zr::plots {

// "Line_<database>": the line paths of the selected lines.
zr::mapdlg::LayerBuildResult PlaceLinePaths(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                            const zr::items::LinePathParam& param,
                                            zr::items::CLinePathPlot** placed = nullptr);

// "Point Position Symbol_<database>_<column>", `column` naming the mask
// column of `param`. A database without X or Y column is told so and
// builds nothing. `counts` receives what was drawn and left out.
zr::mapdlg::LayerBuildResult PlacePointSymbols(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                               const QString& column, const PointPositionParam& param,
                                               PointBuildCounts* counts = nullptr,
                                               zr::model::CBaseGroup** placed = nullptr);

// "Label_<database>_<posted column>".
zr::mapdlg::LayerBuildResult PlacePosting(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                          const zr::items::PostingParam& param,
                                          zr::items::CPosting** placed = nullptr);

} // namespace zr::plots
