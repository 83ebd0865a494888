#pragma once
// What the voxel benchmarks share: timing a run (and the best of three) and
// the synthetic resistivity field they read, skin and cut.
#include "scene3d/voxel/VoxelModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace voxelbench {

// Wall seconds of `run`; a run that fails clears `*ok`.
inline double Seconds(const std::function<bool()>& run, bool* ok)
{
    const auto t0 = std::chrono::steady_clock::now();
    const bool good = run();
    const auto t1 = std::chrono::steady_clock::now();
    if (!good)
        *ok = false;
    return std::chrono::duration<double>(t1 - t0).count();
}

inline double BestOf3(const std::function<bool()>& run, bool* ok)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, Seconds(run, ok));
    return best;
}

// The shape of the field's ground and what lies under it.
enum class FieldGround {
    Rolling,     // a rolling ground over the layers and the body
    RoughHollow, // a rougher ground, and an irregular hole at depth
};

// Resistivity of a layered earth with a conductive body, 50 m × 50 m × 10 m
// cells from (512000, 3480000, -1200), z up; nothing above the ground.
inline zr::scene3d::voxel::VoxelModel MakeLayeredField(int nx, int ny, int nz, FieldGround shape)
{
    zr::scene3d::voxel::VoxelModel m;
    m.nx = nx;
    m.ny = ny;
    m.nz = nz;
    m.x0 = 512000;
    m.y0 = 3480000;
    m.z0 = -1200;
    m.dx = m.dy = 50;
    m.dz = 10;
    m.AllocateValues(zr::scene3d::voxel::kVoxelNull);
    const bool rough = shape == FieldGround::RoughHollow;
    for (int k = 0; k < nz; ++k) {
        const double z = m.z0 + (k + 0.5) * m.dz;
        for (int j = 0; j < ny; ++j) {
            const double y = (j + 0.5) / ny;
            for (int i = 0; i < nx; ++i) {
                const double x = (i + 0.5) / nx;
                const double ground = rough ? 150 + 40 * std::sin(6.0 * x) * std::cos(4.0 * y) + 15 * std::sin(23.0 * x * y)
                                            : 150 + 40 * std::sin(6.0 * x) * std::cos(4.0 * y);
                if (z > ground)
                    continue; // air
                if (rough) {
                    // An irregular hole at depth.
                    const double hx = (x - 0.7) / 0.08, hy = (y - 0.3) / 0.12, hz = (z + 700) / 120;
                    if (hx * hx + hy * hy + hz * hz + 0.6 * std::sin(17 * x + 11 * y) < 1.0)
                        continue;
                }
                const double depth = ground - z;
                const double layer = depth < 60 ? 300 : (depth < 400 ? 60 : 900);
                const double bx = (x - 0.45) / 0.15, by = (y - 0.55) / 0.2, bz = (z + 350) / 150;
                const double body = std::exp(-(bx * bx + by * by + bz * bz));
                m.Values[m.Index(i, j, k)] = layer * (1.0 - 0.95 * body) * (1.0 + 0.05 * std::sin(40 * x + 30 * y));
            }
        }
    }
    m.ComputeRange();
    m.UpdateExtent();
    return m;
}

} // namespace voxelbench
