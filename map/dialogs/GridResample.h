#pragma once
// Resampling a grid at a new, square node spacing. The new grid keeps the
// source's south-west node and null value; its extent is the source's
// columns * cell width by rows * cell height, rounded to whole spacings.
#include "libs/raster/GridFile.h"

#include <QString>
#include <functional>
#include <vector>

class CGrdData;

namespace zr {

enum class ResampleMethod {
    InverseDistance = 0,  // power 2
    Bilinear = 1,
    Nearest = 2,
};

// The largest grid a resampling may build (2 GiB of values): a spacing typed
// a few orders of magnitude too small must fail with a message, not exhaust
// the memory.
inline constexpr qsizetype kMaxResampledNodes = qsizetype(1) << 28;

enum class ResampleStatus {
    Done,
    Cancelled,
    BadSpacing,   // spacing not a finite number above zero
    Empty,        // no node would be left (spacing beyond the grid, or an empty source)
    TooLarge,     // more nodes than kMaxResampledNodes, or a size beyond int
    OutOfMemory,
};

// The geometry of the resampled grid: columns = trunc(C * w / s + 0.5),
// rows = trunc(R * h / s + 0.5), cell sizes s. Nothing is allocated.
ResampleStatus ResampledGeometry(const GridGeometry& source, double spacing, GridGeometry& out);

// Called after each finished row with (row, rows); false cancels.
using ResampleStep = std::function<bool(int row, int rows)>;

// Fills `values` (northernmost row first) with the source interpolated at
// every node of the new geometry. On any status but Done `values` is left
// empty.
ResampleStatus ResampleGrid(const CGrdData& source, double spacing, ResampleMethod method,
                            const ResampleStep& step, GridGeometry& geometry, std::vector<double>& values);

// The output file name with ".grd" appended unless it already ends with it
// (in any letter case).
QString WithGridExtension(const QString& name);

// The message for a status that is not Done or Cancelled, in the user's
// language.
QString ResampleStatusMessage(ResampleStatus status);

} // namespace zr
