#pragma once
// 2-D filtering of a grid: moving average, Gaussian and Laplacian kernels.
// The remainder is the input minus the filtered grid.
//
// Nulls never enter a kernel sum. A null node stays null in both outputs
// (filling holes is the "Fill Grid Null" tool's work). A valid node is
// filtered over the valid nodes of its window only: the smoothing kernels
// take the weighted mean of those nodes (weights renormalised), the
// Laplacian sums (neighbour - node) over the valid ones of its four
// neighbours. A valid node whose window holds no valid node but itself keeps
// its value under smoothing; under the Laplacian it becomes null (there is
// no neighbour to compare with). Nodes beyond the grid's edge count as null.
//
// The smoothing kernels are separable: numerator and weight sums are run
// along the rows, then along the columns, so a window of n nodes costs 2n
// operations per node instead of n squared. The results equal the direct
// 2-D sums.
#include "libs/raster/GridFile.h"

#include <QString>
#include <functional>
#include <span>
#include <vector>

namespace zr {

enum class GridFilterKind {
    MovingAverage = 0,
    Gaussian = 1,
    Laplacian = 2,
};

struct GridFilterParams {
    GridFilterKind kind = GridFilterKind::MovingAverage;
    // Window width and height in nodes, odd, 3 .. kMaxFilterWindow. The
    // Laplacian always uses its 3 x 3 five-point kernel.
    int window = 3;
    // Standard deviation of the Gaussian in nodes (above zero).
    double sigma = 1.0;
};

inline constexpr int kMaxFilterWindow = 101;

enum class GridFilterStatus {
    Done,
    Cancelled,
    BadWindow,  // window even, below 3 or above kMaxFilterWindow
    BadSigma,   // Gaussian sigma not a finite number above zero
    Empty,      // no node, or values not matching the geometry
    OutOfMemory,
};

// Called after each finished row with (done, total); false cancels.
using GridFilterStep = std::function<bool(int done, int total)>;

// Fills `filtered` and `remainder` (both node count long, northernmost row
// first, nulls as the geometry's null value). On any status but Done both
// are left empty.
GridFilterStatus FilterGrid(const GridGeometry& geometry, std::span<const double> values,
                            const GridFilterParams& params, const GridFilterStep& step,
                            std::vector<double>& filtered, std::vector<double>& remainder);

// The message for a status that is not Done or Cancelled, in the user's
// language.
QString GridFilterStatusMessage(GridFilterStatus status);

// Writes two grids of one geometry as native grids, both or neither: each is
// written beside its target under a temporary name, and only when both are
// whole are they renamed over their targets. False with a message naming the
// file that failed; no target is touched then.
bool WriteGridPair(const QString& firstPath, std::span<const double> first, const QString& secondPath,
                   std::span<const double> second, const GridGeometry& geometry, QString* error);

} // namespace zr
