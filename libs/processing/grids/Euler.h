#pragma once
// Euler deconvolution of a gridded field (Thompson 1982; Reid et al. 1990):
// in every window of w × w nodes, Euler's homogeneity equation
//   (x − x0)·Tx + (y − y0)·Ty + (z − z0)·Tz = N·(B − T)
// over the window's nodes (z = 0 at the grid's surface, depth positive down)
// solved by least squares for the source position x0, y0, depth z0 and the
// background B, with the structural index N given. Windows are solved
// independently and in parallel: the solutions, their order included, do not
// depend on the thread count.
#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/grids/RegularGrid.h"

#include <QString>

#include <vector>

namespace zr::proc {

struct EulerOptions {
    double structuralIndex = 1; // N ≥ 0: 0 contact, 1 dyke/sill edge, 2 pipe, 3 sphere/dipole
    int window = 10;            // w: nodes per side, 3..100
    int step = 1;               // windows start every `step` nodes in x and y
    // Accepted: depth uncertainty (standard error of z0 over z0) at most this
    // percentage, depth positive and the solution within `maxDistance`
    // windows of the window's centre (horizontally: the offsets in x and y
    // measured in window widths w·dx and w·dy, their root sum of squares).
    double maxUncertainty = 15; // percent
    double maxDistance = 1.0;   // in window widths
    int threads = 0;
};

struct EulerSolution {
    double x = 0, y = 0;      // source position, the grid's coordinates
    double depth = 0;         // metres below the grid's surface
    double background = 0;    // B, the field's unit (0 for N = 0, where B drops out)
    double index = 0;         // the structural index used
    double uncertainty = 0;   // percent (standard error of depth / depth)
};

// The accepted solutions of `field` with its derivatives `dx`, `dy`, `dz`
// (same geometry; dz positive downwards, as ComputeGridDerivatives gives
// it), in the order
// of their windows (row by row of window origins). A window holding a hole
// in any of the four is skipped. False with `error` when the grids are
// malformed or differ in geometry, the options are out of range, or when
// cancelled; `out` is then empty.
bool EulerDeconvolution(const RegularGrid& field, const RegularGrid& dx, const RegularGrid& dy,
                        const RegularGrid& dz, const EulerOptions& options, std::vector<EulerSolution>& out,
                        QString* error = nullptr, const ProcessingFeedback& feedback = {});

// The result filter: the solutions with uncertainty ≤ maxUncertainty and
// depth within [minDepth, maxDepth] (a bound ≤ 0 is not applied), in order.
struct EulerFilter {
    double maxUncertainty = 15;
    double minDepth = 0;
    double maxDepth = 0;
};
std::vector<EulerSolution> FilterEulerSolutions(const std::vector<EulerSolution>& solutions,
                                                const EulerFilter& filter);

} // namespace zr::proc
