#pragma once
// Derivatives of a potential-field grid in the wavenumber domain (Blakely
// 1995, ch. 12): its least-squares plane removed, the grid extended to
// smooth padded sizes (fft::PaddedLength) by point symmetry about its edge
// nodes with a cosine taper to zero, transformed, multiplied by i·kx, i·ky or
// |k|^n, transformed back. Holes are filled for the transform
// (from the nearest valid nodes) and are holes again in every result.
//
// Units: the grid's unit per metre (per metre^n for the n-th vertical
// derivative). The vertical derivative is the spectrum times |k|: the rate at
// which the field grows downwards, towards its sources (∂/∂z with z positive
// down, −∂/∂z with z up), so it is positive over a positive anomaly's source;
// this is also the sign `gmt grdfft -D` gives. The x and y derivatives are
// ∂/∂x, ∂/∂y in the grid's coordinates (the removed plane's slope included).
#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/grids/RegularGrid.h"

#include <QString>

namespace zr::proc {

struct GridDerivativeOptions {
    int threads = 0; // 0: one per hardware thread; results the same for any count
};

// The n-th vertical derivative (0 < n ≤ 10, fractional allowed) of `grid` into
// `out` (same geometry). False with `error` for a malformed grid, one of
// fewer than 2 × 2 nodes or with no valid node, or when cancelled; `out` is
// then untouched.
bool VerticalDerivative(const RegularGrid& grid, double order, RegularGrid& out,
                        const GridDerivativeOptions& options = {}, QString* error = nullptr,
                        const ProcessingFeedback& feedback = {});

// The x, y and first vertical derivatives and the total gradient
// sqrt(dx² + dy² + dz²), from one forward transform.
struct GridDerivativeSet {
    RegularGrid dx, dy, dz, total;
};
bool ComputeGridDerivatives(const RegularGrid& grid, GridDerivativeSet& out,
                            const GridDerivativeOptions& options = {}, QString* error = nullptr,
                            const ProcessingFeedback& feedback = {});

} // namespace zr::proc
