#pragma once
// A point symbol at every measured position of the selected lines of a line
// database, optionally only where a chosen column holds a value. The build
// reads the page (its coordinate system and scale) and the database only; it
// fills a group that is not on the page, so the command can put it in place
// only once the whole build succeeded.
#include <QString>

#include <cstdint>

class ZrDataBase;

namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

namespace zr::plots {

// Sizes of the symbol, millimetres, both ends allowed.
inline constexpr double kMinSymbolSize = 0.0001;
inline constexpr double kMaxSymbolSize = 100.0;
// The built-in symbols offered: codes -1 to -15.
inline constexpr int kPointSymbolChoices = 15;
// The edge thickness choices ("Standard", "Thinner" ... "thicker").
inline constexpr int kEdgeWeightChoices = 6;

struct PointPositionParam {
    // Column whose empty values leave the point out; -1, or a column a line
    // does not have, draws every position of that line.
    int maskChannel = -1;
    int symbolIndex = 0; // 0..14: symbol code -(index + 1)
    double size = 2.0;   // millimetres
    int edgeIndex = 0;   // 0..5, through mapdlg::EdgeWeightRatio
    std::int32_t symbolColor = 0;
    std::int32_t fillColor = 255;
};

// "Point Position Symbol_<database name less its extension>_<column>".
QString PointPositionLayerName(const ZrDataBase& db, const QString& columnName);

struct PointBuildCounts {
    std::int64_t drawn = 0;
    // Points with coordinates that the map's system could not take (left out).
    std::int64_t unconverted = 0;
};

enum class PointBuildResult {
    Built,
    NoCoordinateColumns, // the database names no X or no Y column
    Cancelled,           // the user stopped the progress display
};

// Adds the symbols to `group`, which must not be on a page that draws
// meanwhile; its owner, when set, sizes them. A geographic database on a
// projected page is converted line by line; points that do not convert are
// left out and counted. Progress goes to the global display, per line and
// every few thousand points. On a cancel the group holds what was made so
// far (the caller drops it).
PointBuildResult BuildPointPositionGroup(ZrDataBase& db, const zr::model::ZrBasemap& page,
                                         const PointPositionParam& param, zr::model::CBaseGroup& group,
                                         PointBuildCounts* counts = nullptr);

} // namespace zr::plots
