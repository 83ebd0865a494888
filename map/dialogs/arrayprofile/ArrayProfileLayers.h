#pragma once
// The pieces of the array profile map: the arrays of a database's current
// line and their elements, the two estimates the dialog offers, the fitting
// of template colours to the elements, and the three layers it puts on a
// page ("Array Profile", its scale bar and its colour legend), each built
// apart from the page and placed through MapLayerBuild.
#include "map/dialogs/MapLayerBuild.h"
#include "map/items/CSoundingProfilePlot.h"
#include "map/model/Geometry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class ZrDataBase;

namespace zr::model {
class CBaseGroup;
class MapDrawContext;
class ZrBasemap;
} // namespace zr::model

namespace zr::arrayprofile {

inline const QString kArrayProfileLayer = QStringLiteral("Array Profile");
inline const QString kArrayScaleBarLayer = QStringLiteral("Array Profile_Scale Bar");
inline const QString kArrayLegendLayer = QStringLiteral("Array Profile_Legend");

// The array labels of the current line's columns in column order, each
// array once: labels that differ only in case name the same array (as the
// engine's array lookups take them), listed as first written. Empty without
// a current line.
QStringList ArrayLabelsOfCurrentLine(ZrDataBase& db);
// The columns of the current line whose array label is `label`, ignoring
// case, in column order.
std::vector<int> ArrayElementColumns(ZrDataBase& db, const QString& label);

// Ten times the mean, over the selected lines, of each line's average
// absolute deviation of the element values from the mean of the elements'
// means. None when no line has a value, without a current line, or when the
// progress display was cancelled.
std::optional<double> EstimateArrayScale(ZrDataBase& db, const QString& label);
// The smallest element value of the selected lines; none as above.
std::optional<double> EstimateArrayOffset(ZrDataBase& db, const QString& label);

// The template colours stretched or thinned to `elements` colours (one
// colour repeats); 0x00BBGGRR.
std::vector<std::int32_t> FitArrayColors(const std::vector<std::uint32_t>& colors, int elements);

// The map length of one page centimetre along Y on `page`.
double MapUnitsPerPageCentimetre(const zr::model::ZrBasemap& page);

// The scale bar at page point `at` (centimetres, y down): a bow one
// centimetre wide and high, the one-centimetre bar with its tick, and the
// labels of the value one centimetre of curve height stands for, of the
// baseline, "0" and "1.0cm". `scale` is in data units per map unit.
void BuildArrayScaleBar(zr::model::CBaseGroup& group, const zr::model::MapDrawContext& dc, zr::model::D2DPoint at,
                        double scale, double base);
// The colour legend in the page rectangle `rect` (centimetres): one box per
// colour from the top down (a single box for one colour), 70 % of the
// rectangle wide, and the array label beside them.
void BuildArrayLegend(zr::model::CBaseGroup& group, const zr::model::D2DBox& rect, bool multicolor,
                      const std::vector<std::int32_t>& colors, const QString& label);

// The scale-bar label: the value with two decimals, trailing zeros and
// point removed.
QString ScaleBarValueText(double value);

// Builds the "Array Profile" layer from the selected lines of `db` and puts
// it on the builder's page; a second build on the same page records the
// earlier curves so that undo brings them back.
zr::mapdlg::LayerBuildResult PlaceArrayProfile(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                               const zr::items::SoundingProfileParam& param,
                                               const std::vector<std::int32_t>& colors,
                                               zr::items::CSoundingProfilePlot** placed = nullptr);
zr::mapdlg::LayerBuildResult PlaceArrayScaleBar(zr::mapdlg::MapLayerBuild& builder, zr::model::D2DPoint at,
                                                double scale, double base);
zr::mapdlg::LayerBuildResult PlaceArrayLegend(zr::mapdlg::MapLayerBuild& builder, const zr::model::D2DBox& rect,
                                              bool multicolor, const std::vector<std::int32_t>& colors,
                                              const QString& label);

} // namespace zr::arrayprofile
