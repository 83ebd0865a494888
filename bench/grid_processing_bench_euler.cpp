// Grid-processing benchmark, part (c): Euler deconvolution (structural index
// 3, 10 × 10 windows at every node) of a 2000 × 2000 grid of 100 m nodes (the
// anomalies of 40 dipoles with their exact derivatives), over the floor of
// forming the windows' sums alone the plain way: for every window, the same
// sums over its 100 nodes, no solve. Both use the same threads; best of three
// runs each.
#include "bench/grid_processing_bench.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "libs/processing/NullValue.h"
#include "libs/processing/Parallel.h"
#include "libs/processing/grids/Euler.h"
#include "libs/processing/grids/RegularGrid.h"

namespace gridbench {

namespace {

// A dipole at (x, y), depth metres below the grid's plane (positive down), with k scaling its
// anomaly.
struct EulerBenchSource {
    double x, y, depth, k;
};

// The floor: each window's 27 sums of the normal equations (those of Tx²,
// Tx·Ty, …, T², and the u- and v-weighted ones) straight over its nodes.
double EulerBenchFloor(const zr::proc::RegularGrid& t, const zr::proc::RegularGrid& tx,
                       const zr::proc::RegularGrid& ty, const zr::proc::RegularGrid& tz, int w,
                       std::vector<double>& perWindow)
{
    // A window is named by its lowest row and column and must fit wholly inside the grid: 2000
    // nodes and w = 10 give 1991 positions each way, 3,964,081 windows.
    const std::int64_t nx = t.nx, wx = t.nx - w + 1, wy = t.ny - w + 1;
    // Offsets are measured from the window's centre: for w = 10 half is 4.5, so at 100 m spacing u
    // and v run from -450 to 450 m.
    const double half = 0.5 * (w - 1);
    perWindow.assign(std::size_t(wx * wy), 0.0);
    // Each j0 writes only its own row of perWindow, and s and hole are local to a window, so the
    // threads need no locking.
    zr::proc::ParallelFor(wy, 0, {}, [&](std::int64_t j0) {
        for (std::int64_t i0 = 0; i0 < wx; ++i0) {
            double s[27] = {};
            bool hole = false;
            for (int r = 0; r < w; ++r) {
                const double v = (r - half) * t.dy;
                const std::int64_t off = (j0 + r) * nx + i0;
                for (int c = 0; c < w; ++c) {
                    const double T = t.values[std::size_t(off + c)], x = tx.values[std::size_t(off + c)],
                                 y = ty.values[std::size_t(off + c)], z = tz.values[std::size_t(off + c)];
                    if (zr::proc::IsNullValue(T) || zr::proc::IsNullValue(x) || zr::proc::IsNullValue(y) ||
                        zr::proc::IsNullValue(z)) {
                        // The null node is left out but the loop goes on, so a window with a hole
                        // still visits its other nodes; its result is set to 0 afterwards.
                        hole = true;
                        continue;
                    }
                    const double u = (c - half) * t.dx;
                    s[0] += x * x, s[1] += x * y, s[2] += x * z, s[3] += x, s[4] += y * y, s[5] += y * z;
                    s[6] += y, s[7] += z * z, s[8] += z, s[9] += T * x, s[10] += T * y, s[11] += T * z;
                    s[12] += T, s[13] += T * T, s[14] += v * x * y, s[15] += v * y * y, s[16] += v * y * z;
                    s[17] += v * y, s[18] += v * T * y, s[19] += v * v * y * y, s[20] += u * x * x;
                    s[21] += u * x * y, s[22] += u * x * z, s[23] += u * x, s[24] += u * T * x;
                    s[25] += u * v * x * y, s[26] += u * u * x * x;
                }
            }
            // Adding up all 27 sums, and later all windows into the printed check, makes every sum
            // count towards a visible result, so the optimiser can't drop the work being timed.
            double total = 0;
            for (double q : s)
                total += q;
            perWindow[std::size_t(j0 * wx + i0)] = hole ? 0.0 : total;
        }
    });
    double check = 0;
    for (double v : perWindow)
        check += v;
    return check;
}

} // namespace

// Returns our best time over the floor's, or -1 when the kernel fails or none of its solutions
// lies at a source. The folder isn't used, as everything stays in memory.
double EulerVsFloor(const QString&, bool small)
{
    const std::int64_t n = small ? 200 : 2000;
    const double spacing = 100;
    // The fixed seed gives the same sources each time the same build runs, so timings can be
    // compared between runs.
    std::mt19937_64 rng(1982);
    std::uniform_real_distribution<double> where(0.0, double(n - 1) * spacing), deep(300.0, 1500.0);
    std::vector<EulerBenchSource> sources;
    for (int k = 0; k < (small ? 4 : 40); ++k) {
        const double depth = deep(rng);
        // Scaling k by depth cubed gives each source the same peak: straight above it the anomaly
        // is 2k / depth³ = 40000, whether it lies 300 or 1500 m down. The braces fix the order of
        // the draws, x before y.
        sources.push_back({where(rng), where(rng), depth, 2e4 * depth * depth * depth});
    }
    zr::proc::RegularGrid t, tx, ty, tz;
    for (zr::proc::RegularGrid* g : {&t, &tx, &ty, &tz}) {
        g->dx = g->dy = spacing;
        g->nx = g->ny = n;
        g->values.assign(std::size_t(n * n), 0.0);
    }
    zr::proc::ParallelFor(n, 0, {}, [&](std::int64_t j) {
        for (std::int64_t i = 0; i < n; ++i) {
            const std::size_t k = std::size_t(j * n + i);
            // The constant 48000 is a base level under the anomalies; it adds nothing to the
            // derivatives, which start at 0.
            double f = 48000, fx = 0, fy = 0, fz = 0;
            for (const EulerBenchSource& s : sources) {
                // z points down and the grid lies at z = 0, so ez, from source to node, is
                // negative. With depths of at least 300 m, r2 is at least 90000 and the divisions
                // below are defined.
                const double ex = double(i) * spacing - s.x, ey = double(j) * spacing - s.y, ez = -s.depth;
                const double r2 = ex * ex + ey * ey + ez * ez;
                const double r5 = r2 * r2 * std::sqrt(r2), r7 = r5 * r2;
                const double a = 2 * ez * ez - ex * ex - ey * ey;
                f += s.k * a / r5;
                // These are the derivatives of a / r^5 by the product rule. Straight above a
                // source at depth d, fz is k(-4 + 10) / d^4 = 6k / d^4, positive because the field
                // grows downwards.
                fx += s.k * (-2 * ex / r5 - 5 * ex * a / r7);
                fy += s.k * (-2 * ey / r5 - 5 * ey * a / r7);
                fz += s.k * (4 * ez / r5 - 5 * ez * a / r7);
            }
            t.values[k] = f, tx.values[k] = fx, ty.values[k] = fy, tz.values[k] = fz;
        }
    });

    zr::proc::EulerOptions options;
    options.structuralIndex = 3;
    options.window = 10;
    std::vector<zr::proc::EulerSolution> solutions;
    double ourSeconds = std::numeric_limits<double>::infinity();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (!zr::proc::EulerDeconvolution(t, tx, ty, tz, options, solutions, &error)) {
            std::fprintf(stderr, "(c): the kernel failed: %s\n", qPrintable(error));
            return -1.0;
        }
        ourSeconds = std::min(ourSeconds, double(clock.nsecsElapsed()) * 1e-9);
    }

    std::vector<double> perWindow;
    double floorSeconds = std::numeric_limits<double>::infinity();
    double check = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        // The floor takes the same window size as the kernel, so both work over the same set of
        // window positions.
        check = EulerBenchFloor(t, tx, ty, tz, options.window, perWindow);
        floorSeconds = std::min(floorSeconds, double(clock.nsecsElapsed()) * 1e-9);
    }
    // How many accepted solutions lie within 5 % of a source's depth below it.
    std::size_t near = 0;
    for (const zr::proc::EulerSolution& s : solutions)
        for (const EulerBenchSource& src : sources)
            if (std::hypot(s.x - src.x, s.y - src.y) < 0.05 * src.depth && std::fabs(s.depth - src.depth) < 0.05 * src.depth) {
                // near counts solutions, not sources, and many windows may find the same dipole.
                // For a source 1000 m deep a solution must lie within 50 m sideways and between
                // 950 and 1050 m deep; the break keeps it from being counted twice.
                ++near;
                break;
            }
    std::fprintf(stderr,
                 "(c) %lld x %lld grid, %zu windows: Euler %.3f s (%zu accepted, %zu at a source), sums alone %.3f s "
                 "(check %.3g)\n",
                 static_cast<long long>(n), static_cast<long long>(n), perWindow.size(), ourSeconds, solutions.size(),
                 near, floorSeconds, check);
    // One solution at a source is enough for the timing to count; the line printed above shows how
    // many there were.
    if (solutions.empty() || near == 0) {
        std::fprintf(stderr, "(c): no solution found the sources\n");
        return -1.0;
    }
    // A result of 2 means that the whole deconvolution takes twice as long as forming the sums the
    // plain way.
    return ourSeconds / floorSeconds;
}

} // namespace gridbench
