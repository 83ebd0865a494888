#pragma once
// Colour symbols: one point symbol per valued sample of the selected lines of
// a line database, its fill and edge colours either fixed or taken from the
// class of its value in a colour template, its size fixed or proportional to
// the value; and the legend of sample symbols beside it on the page.
//
// Everything here reads the database and the page only and fills groups that
// are not on a page, so the dialog puts them in place only when a build
// finished. Columns are read whole per line.
#include "libs/raster/ColorTemplate.h"

#include <QString>

#include <cstdint>
#include <vector>

class ZrDataBase;

namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

namespace zr::colorsym {

// How the value range is cut into classes.
enum class ClassTransform {
    Linear = 0,    // classes of equal width
    Equalized = 1, // classes of (about) equal counts, from a 512-bin histogram
};

// The class boundaries of `dataChannel` over the selected lines of `db`, for
// `colourCount` colours, ascending: the first lies a ten-thousandth of the
// range below the smallest value, the last as far above the largest. Linear
// gives colourCount + 1 boundaries; Equalized gives at most that many (a bin
// holds at most one inner boundary, so crowded values make fewer classes).
// Null samples count nowhere. Each selected line's column is read whole,
// twice for Equalized (range, then histogram). Returns false, with
// `boundaries` empty, when there are no colours, no valid value or all
// values are equal.
bool MakeColorClasses(ZrDataBase& db, int dataChannel, ClassTransform transform, int colourCount,
                      std::vector<double>& boundaries);

// The same over values already in memory (nulls are skipped).
bool MakeColorClassesFromValues(const std::vector<double>& values, ClassTransform transform, int colourCount,
                                std::vector<double>& boundaries);

// The colour of `value`: fewer than two boundaries give black (0); a value
// on a boundary belongs to the class below it, one at or below the first
// boundary to the first class, one above the last to the top class. A class
// past the end of `colours` takes the last colour.
zr::ColorRef ClassColor(double value, const std::vector<double>& boundaries, const std::vector<zr::ColorRef>& colours);

// What the symbols look like.
struct ColorSymbolParam {
    int dataChannel = 0;
    // Column whose empty samples leave the point out; outside the database's
    // columns (the list's "None"): no mask.
    int maskChannel = -1;
    int symbolIndex = 0;  // symbol code -(index + 1)
    bool proportional = false;
    double fixedSize = 2.0; // millimetres
    double base = 0.0;      // proportional size = (value - base) / factor
    double factor = 1.0;
    bool gradientFill = false;
    bool gradientEdge = false;
    zr::ColorRef fillColor = 255;
    zr::ColorRef edgeColor = 0;
    int edgeIndex = 0; // through mapdlg::EdgeWeightRatio
    // Filled for the gradient modes.
    std::vector<double> boundaries;
    std::vector<zr::ColorRef> colours;

    zr::ColorRef FillColorOf(double value) const;
    zr::ColorRef EdgeColorOf(double value) const;
    // The symbol size of a value in millimetres; negative: no symbol. A size
    // of exactly 0 becomes 0.1.
    double SizeOf(double value) const;
};

// "<database name up to its last '.'>"
QString DatabaseBaseName(const ZrDataBase& db);
// "Color Symbol Map_<database>_<column>" and the legend's
// "Color Symbol Map Legend_<database>_<column>"; the column is the data
// column's name in the current line (empty without one).
QString ColorSymbolLayerName(ZrDataBase& db, int dataChannel);
QString ColorSymbolLegendName(ZrDataBase& db, int dataChannel);

struct SymbolBuildCounts {
    std::int64_t drawn = 0;
    // Points with coordinates the map's system could not take (left out).
    std::int64_t unconverted = 0;
};

enum class SymbolBuildResult {
    Built,
    NoCoordinateColumns,
    Cancelled,
};

// Adds the symbols to `group` (not on a page that draws meanwhile). A
// geographic database on a projected page is converted line by line; points
// that do not convert are left out and counted. Progress per line and every
// few thousand points; on a cancel the group holds a part (the caller drops it).
SymbolBuildResult BuildColorSymbols(ZrDataBase& db, const zr::model::ZrBasemap& page, const ColorSymbolParam& param,
                                    zr::model::CBaseGroup& group, SymbolBuildCounts* counts = nullptr);

// Range and spread of the data column, with the dialog's mask rule (a point
// counts when the mask column, if any, and the data hold a value there).
struct ColumnExtremes {
    double minimum = 999999999.0;
    double maximum = -99999999999.0;
    std::int64_t count = 0;
};
ColumnExtremes MaskedColumnExtremes(ZrDataBase& db, int dataChannel, int maskChannel);
// The spread of the column around the mean of the line means (nulls left
// out); 0 without values.
double ColumnStdDev(ZrDataBase& db, int dataChannel);

// The legend's values (page centimetres for the position, millimetres for
// sizes and spacing).
struct ColorLegendParam {
    bool on = true;
    QString title = QStringLiteral("Color Symbols Legend");
    double x = 0.0;
    double y = 0.0; // page y grows downward
    double fontSize = 2.5;
    int count = 6;
    double start = 0.0;
    double largest = 0.0; // for the increment estimate only
    double increment = 0.0;
    double spacing = 1.0;
    int decimals = 0;
    int rounding = 1; // 0 none, r: to 10^(r-1)
};

// floor(v / 10^(r-1) + 0.5) x 10^(r-1) for r 1..5; v itself otherwise.
double RoundLegendValue(double value, int rounding);
// The row label: the rounded value with exactly `decimals` places.
QString LegendLabel(double value, int decimals, int rounding);

// Fills `group` (page units, view "Base Map") with one row per legend value,
// the first lowest on the page, and the title above the last row. A row
// whose symbol size is negative is left out and the rows after it move up.
void BuildColorLegend(const ColorSymbolParam& symbols, const ColorLegendParam& legend, zr::model::CBaseGroup& group);

} // namespace zr::colorsym
