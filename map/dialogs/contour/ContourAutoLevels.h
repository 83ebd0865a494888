#pragma once
// The levels "Automatic" proposes for a list of custom contours: class
// boundaries over a grid's valid values (evenly spaced, or at the quantiles
// of the values for histogram equalisation), one level in the middle of each
// class, coloured from a colour template or in one colour.
#include "map/items/ColorTemplate.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zr::items {
class GridMatrix;
}

namespace zr::contour {

// The two ways of spacing the classes.
enum class LevelSpacing { Linear = 0, Equalized = 1 };

// The line and fill colour of every level in "Single Color" mode
// (red = green = blue = 20).
inline constexpr std::int32_t kSingleLevelColor = 0x141414;

// The width a proposed level's line is given.
inline constexpr double kProposedLineWidth = 0.15;

// Above this many grades the user is asked before the rows are made.
inline constexpr int kGradesAskAbove = 10000;

// The sorted values of the grid's valid nodes at the given ranks (0 the
// smallest), in rank order; `ranks` must be ascending and below the number
// of valid nodes (else empty). Gives exactly what sorting every valid value
// and reading the ranks would give, in two passes over the grid (a histogram
// of the values, then the values of the classes that hold a wanted rank)
// without sorting them all; a large grid is cut into parts that run on a few
// threads at once.
std::vector<double> ValuesAtRanks(const zr::items::GridMatrix& grid, const std::vector<std::int64_t>& ranks);

// The number of the grid's valid nodes.
std::int64_t ValidNodeCount(const zr::items::GridMatrix& grid);

// Class boundaries at the quantiles of the grid's valid values: with n
// values and k = min(count, n) classes, the smallest value, the values of
// ranks floor(i * n / k) for i = 1 .. k - 1, and the largest value (the same
// boundaries MakeQuantileLevels gives over those values). Empty when the
// grid has no valid value; a count below 2 gives the smallest and the
// largest value.
std::vector<double> EqualizedBoundaries(const zr::items::GridMatrix& grid, int count);

// count + 1 evenly spaced boundaries over the grid's extremes (widened by
// 0.5 each way when they are equal); empty when the grid has no valid
// value.
std::vector<double> LinearBoundaries(const zr::items::GridMatrix& grid, int count);

// One row of the level list as its cells show it.
struct ProposedLevel {
    QString value;     // the middle of the class, "%0.2f" without trailing zeros
    QString label;     // "0"
    QString fillColor; // decimal 0x00BBGGRR
    QString lineColor;
    QString width;     // "0.15"
};

// One row per class (boundaries.size() - 1 rows); row i takes colour i of
// `colours` when `templateColors`, else kSingleLevelColor.
std::vector<ProposedLevel> ProposeLevels(const std::vector<double>& boundaries,
                                         const std::vector<zr::items::ColorRef>& colours, bool templateColors);

} // namespace zr::contour
