#pragma once
// The two legends of a colour-graded / scaled symbol layer, each a plain
// group of point symbols and texts in page centimetres in the "Base Map"
// view:
//  - the colour legend: one symbol per grade in the grade's colour, shape
//    and size, with the grade's value range beside it;
//  - the scale legend: a column of symbols of growing size with the values
//    they stand for.
// Both grow upward from their lower left corner (page y grows downward),
// with the title above the rows. Symbol and text sizes are millimetres.
#include "map/dialogs/MapLayerBuild.h"

#include <QString>

namespace zr::items {
class CColorAndProportional;
}
namespace zr::model {
class CBaseGroup;
}

namespace zr::gradedlegend {

struct ColorLegendInput {
    double x = 0.0;          // lower left corner, page cm
    double y = 0.0;
    double fontSize = 2.5;   // mm
    double scaleFactor = 1.0; // multiplies the grade sizes
    QString title;
    QString subtitle;
};

struct ScaleLegendInput {
    double x = 0.0; // lower left corner, page cm
    double y = 0.0;
    double fontSize = 2.5; // mm
    double base = 0.0;     // symbol size = |value - base| / factor (mm)
    double factor = 1.0;
    int count = 4;         // number of symbols
    double minimum = 0.0;  // value of the first symbol
    double increment = 1.0; // value step between symbols
    QString title;
    QString subtitle;
};

// The most symbols a scale legend holds.
inline constexpr int kMaxScaleSymbols = 1000;

// "Color Grading Legend_<database>_<colour column>" and
// "Scaled Symbol Legend_<database>_<scale column>", the database name
// without its extension.
QString ColorLegendName(const zr::items::CColorAndProportional& layer);
QString ScaleLegendName(const zr::items::CColorAndProportional& layer);

// Logical dots per inch of the screen horizontally (96 without a screen):
// the label widths are measured at it.
double ScreenLogicalDpiX();

// Fills `group` (emptied first) with the legend's features and sets it to
// page units in the "Base Map" view. `dpiX` is the resolution the label
// widths are measured at. False, with nothing added, when a position or size
// comes out beyond what a page can hold (the caller tells the user).
bool FillColorLegend(zr::model::CBaseGroup& group, const zr::items::CColorAndProportional& layer,
                     const ColorLegendInput& input, double dpiX);
bool FillScaleLegend(zr::model::CBaseGroup& group, const zr::items::CColorAndProportional& layer,
                     const ScaleLegendInput& input);

// The message for a legend that would not fit on any page.
QString LegendOutOfRangeText();

// Puts the legend on the builder's page: a plain group of the legend's name
// is refilled (without an undo record), a new one is added first in its view
// with its addition recorded; a group of another kind is replaced only when
// the user agrees. A legend out of range is refused with a message to
// `parent`.
zr::mapdlg::LayerBuildResult PlaceColorLegend(zr::mapdlg::MapLayerBuild& builder,
                                              const zr::items::CColorAndProportional& layer,
                                              const ColorLegendInput& input, double dpiX,
                                              zr::model::CBaseGroup** placed = nullptr, QWidget* parent = nullptr);
zr::mapdlg::LayerBuildResult PlaceScaleLegend(zr::mapdlg::MapLayerBuild& builder,
                                              const zr::items::CColorAndProportional& layer,
                                              const ScaleLegendInput& input,
                                              zr::model::CBaseGroup** placed = nullptr, QWidget* parent = nullptr);

} // namespace zr::gradedlegend
