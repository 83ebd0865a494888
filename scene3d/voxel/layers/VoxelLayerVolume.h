#pragma once
// The volume of the cells a voxel layer shows, shared by the layers that
// count cells by their value alone.
#include "scene3d/voxel/VoxelModel.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr::scene3d::voxel {

// The volume of the cells among model's first ni × nj × nk whose value
// `counts` accepts. Cells of a rectilinear model (whose nodes reach that
// far) differ in size, padding growing outwards: each counts its own volume
// from the nodes. Otherwise every cell is dx × dy × dz.
template <typename Counts>
double CountedCellVolume(const VoxelModel& model, int ni, int nj, int nk, double dx, double dy, double dz,
                         const Counts& counts)
{
    const bool rectilinear = model.IsRectilinear() && model.XNodes.size() > std::size_t(ni) &&
                             model.YNodes.size() > std::size_t(nj) && model.ZNodes.size() > std::size_t(nk);
    std::uint64_t count = 0;
    double volume = 0.0;
    for (int k = 0; k < nk; ++k)
        for (int j = 0; j < nj; ++j) {
            const std::span<const double> row = model.Row(j, k);
            if (!rectilinear) {
                for (int i = 0; i < ni; ++i)
                    count += counts(row[std::size_t(i)]);
                continue;
            }
            const double face = (model.YNodes[std::size_t(j) + 1] - model.YNodes[std::size_t(j)]) *
                                (model.ZNodes[std::size_t(k) + 1] - model.ZNodes[std::size_t(k)]);
            for (int i = 0; i < ni; ++i)
                if (counts(row[std::size_t(i)]))
                    volume += face * (model.XNodes[std::size_t(i) + 1] - model.XNodes[std::size_t(i)]);
        }
    return rectilinear ? volume : double(count) * dx * dy * dz;
}

} // namespace zr::scene3d::voxel
