#pragma once
// The total-field anomaly of a vertical dipole in a vertical field (a
// sphere, structural index 3) and its exact derivatives, for the grid
// derivative and Euler tests: K (2h² − Δx² − Δy²) / R⁵ with h the depth,
// derivatives with z positive down (towards the source).
#include "libs/processing/grids/RegularGrid.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace gridtest {

struct DipoleSample {
    double t, tx, ty, tz;
};

struct Dipole {
    double xs = 4730, ys = 3870, depth = 500, k = 5e10;

    // At (x, y) on the surface, or `above` metres higher.
    DipoleSample At(double x, double y, double above = 0) const
    {
        const double ex = x - xs, ey = y - ys, ez = -(depth + above);
        const double r2 = ex * ex + ey * ey + ez * ez;
        const double r5 = r2 * r2 * std::sqrt(r2), r7 = r5 * r2;
        const double a = 2 * ez * ez - ex * ex - ey * ey;
        return {k * a / r5, k * (-2 * ex / r5 - 5 * ex * a / r7), k * (-2 * ey / r5 - 5 * ey * a / r7),
                k * (4 * ez / r5 - 5 * ez * a / r7)};
    }
};

// A grid of nx × ny nodes `spacing` apart from (0, 0), each node given by `f`.
template <class F>
zr::proc::RegularGrid MakeGrid(std::int64_t nx, std::int64_t ny, double spacing, const F& f)
{
    zr::proc::RegularGrid g;
    g.x0 = 0;
    g.y0 = 0;
    g.dx = spacing;
    g.dy = spacing;
    g.nx = nx;
    g.ny = ny;
    g.values.resize(std::size_t(nx * ny));
    for (std::int64_t j = 0; j < ny; ++j)
        for (std::int64_t i = 0; i < nx; ++i)
            g.values[std::size_t(j * nx + i)] = f(double(i) * spacing, double(j) * spacing);
    return g;
}

} // namespace gridtest
