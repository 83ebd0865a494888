#pragma once
// Colour-graded and scaled point symbols as one layer of a map page: every
// point of the selected lines gets a symbol whose colour and shape follow the
// grade of one column's value, whose size follows another column's value, or
// both. The build reads the database and the page (its coordinate system and
// scale) only and fills a detached layer; PlaceGradedSymbols puts it on the
// page through MapLayerBuild, so a failed or cancelled build leaves the page
// as it was. The dialog runs it on "Draw"; tools and benchmarks call it
// without a dialog.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/symbols/CDlgGradingOptions.h"
#include "map/items/CColorAndProportional.h"

#include <QString>

#include <cstdint>
#include <vector>

class ZrDataBase;

namespace zr::model {
class ZrBasemap;
}

namespace zr::symbols {

// The most grades "Number of Levels" offers.
inline constexpr int kMaxGradeLevels = 12;

// The columns the build reads, as channel indexes of the lines; -1 for none.
struct GradedSymbolColumns {
    int colorChannel = -1; // the value that selects the grade
    int colorMask = -1;    // points without a value here are left out
    int scaleChannel = -1; // the value the size follows
    int scaleMask = -1;
};

// Everything a build needs: the settings the layer keeps (its grading flags,
// grades, base and factor, colours, ...) and the columns to read.
struct GradedSymbolInputs {
    zr::items::ColorAndProportionalParam param;
    GradedSymbolColumns columns;
};

// The grade of v: 0 when v <= maxima[0], else the first k with
// maxima[k-1] < v <= maxima[k]; -1 above the last maximum (or no grades).
int GradeOfValue(const std::vector<double>& maxima, double v);

// The grade lists the layer keeps, from and to the grading options' rows.
void SetGradeLevels(zr::items::ColorAndProportionalParam& param,
                    const std::vector<zr::mapdlg::GradeLevel>& grades);
std::vector<zr::mapdlg::GradeLevel> GradeLevelsOf(const zr::items::ColorAndProportionalParam& param);

// D = the database name up to its last "." (empty without one):
// both kinds "Color Grading Scaled Symbol_D_<colour column>", colour only
// "Color Grading Symbol_D_<colour column>", scale only
// " Scaled Grading Symbol_D_<scale column>" (its leading blank is part of
// the name that maps and legends already use).
QString GradedSymbolLayerName(const ZrDataBase& db, const zr::items::ColorAndProportionalParam& param);

struct GradedBuildCounts {
    std::int64_t drawn = 0;
    // Points with coordinates the map's system could not take (left out).
    std::int64_t unconverted = 0;
};

enum class GradedBuildResult {
    Built,
    NoCoordinateColumns, // the database names no X or no Y column
    NothingToDraw,       // neither kind of grading is on
    Cancelled,           // the user stopped the progress display
};

// Fills `layer` (not on a page that draws meanwhile; its owner, when set,
// sizes the symbols) with the symbols and copies inputs.param into it. A
// geographic database on a projected page is converted line by line; points
// that do not convert are left out and counted. Progress per line and every
// few thousand points.
GradedBuildResult BuildGradedSymbols(ZrDataBase& db, const zr::model::ZrBasemap& page, const GradedSymbolInputs& inputs,
                                     zr::items::CColorAndProportional& layer, GradedBuildCounts* counts = nullptr);

// The layer put on the page: a layer of the name of this kind is rebuilt in
// place without an undo record; a new one goes first in its view with its
// addition recorded; a group of the name of another kind is replaced only
// after the user agreed. A database without X or Y column is told so.
zr::mapdlg::LayerBuildResult PlaceGradedSymbols(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                                const GradedSymbolInputs& inputs, GradedBuildCounts* counts = nullptr,
                                                zr::items::CColorAndProportional** placed = nullptr);

// The scans of the dialog over the selected lines. A point counts when the
// mask column (-1: none) holds a value there and the data column holds a
// number. False when no point counts.
bool ScanValueRange(ZrDataBase& db, int channel, int mask, double& minimum, double& maximum);
// The proposed scale factor: a third of the standard deviation of the values
// around the mean of the line means (lines without values left out).
bool EstimateScaleFactor(ZrDataBase& db, int channel, int mask, double& factor);

} // namespace zr::symbols
