#pragma once
// The stacked profile layer and its legend as layers of a map page, each
// built apart and put in place by MapLayerBuild: a layer of the name and
// kind is rebuilt in its place (no undo record, as the dialogs never made
// one for a reused layer); a new one goes first in its view, its addition
// recorded; a layer of the name but another kind is replaced only after the
// user agreed. The dialogs run these on OK; tools call them without one.
#include "map/dialogs/MapLayerBuild.h"
#include "map/items/CProfilePlot.h"

#include <QString>

class ZrDataBase;

namespace zr::model {
class MapDrawContext;
class ZrBase;
} // namespace zr::model

namespace zr::profiles {

// "Stacked Profile Map_<database name less its extension>".
QString StackedProfileLayerName(const ZrDataBase& db);

// Builds the profiles of `param` from the selected lines of `db`. A database
// without X or Y column is told so and builds nothing.
zr::mapdlg::LayerBuildResult PlaceStackedProfile(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                                 const zr::items::ProfilePlotParam& param,
                                                 zr::items::CProfilePlot** placed = nullptr);

// Map units per page centimetre: how far the map's y moves between the page
// points (0, 0) and (1, 1). 0 without a draw context.
double MapUnitsPerPageCm(const zr::model::ZrBase& page);

// Where and how the legend is drawn, in page centimetres (y down).
struct ProfileLegendInput {
    double x = 0.0;
    double y = 0.0;
    double peak = 1.0;     // glyph height h
    double base = 0.0;     // the baseline value
    double fontSize = 2.5; // millimetres; the title one larger
    int decimals = 1;
    QString title;
};

// The number with `decimals` places ("%0.<k>lf"); at most 20 places.
QString LegendNumber(double value, int decimals);

// Fills `legend` with the copy of `param`, the two glyphs, the scale with
// its three ticks and the labels. The labels' values come from the map
// heights of the glyphs through `dc` and the record's scale.
void BuildProfileLegend(zr::items::CProfileLegend& legend, const zr::items::ProfilePlotParam& param,
                        const zr::model::MapDrawContext& dc, const ProfileLegendInput& input,
                        const zr::model::ZrBase* page = nullptr);

// "Legend_<profile layer name>".
QString ProfileLegendName(const QString& profileLayer);

zr::mapdlg::LayerBuildResult PlaceProfileLegend(zr::mapdlg::MapLayerBuild& builder, const QString& profileLayer,
                                                const zr::items::ProfilePlotParam& param,
                                                const ProfileLegendInput& input,
                                                zr::items::CProfileLegend** placed = nullptr);

} // namespace zr::profiles
