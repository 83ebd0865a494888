#pragma once
// The thick-slice layer's part of the voxel bodies benchmark: everything the
// layer does to make its faces from a loaded model, for eight evenly spaced
// slabs along each axis (24 slabs) of the dialog's default thickness (a
// tenth of the spacing), with interpolated vertex values as a voxel layer
// shown smoothed gives them. No timing of its own.
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"

#include <cstdio>
#include <vector>

inline bool BenchThickSlices(const zr::scene3d::voxel::VoxelModel& model)
{
    using namespace zr::scene3d::voxel;
    C3DThickTangentPlane layer;
    const zr::scene3d::D3DBox& e = model.Extent;
    const auto series = [](double low, double high) {
        ThickSliceSeries s;
        s.Enabled = 1;
        s.Step = (high - low) / 8;
        // Slab centres in the middle of the eight parts.
        s.Start = low + s.Step / 2;
        s.End = high;
        s.Thickness = s.Step / 10;
        return s;
    };
    layer.XSeries = series(e.minX, e.maxX);
    layer.YSeries = series(e.minY, e.maxY);
    layer.ZSeries = series(e.minZ, e.maxZ);
    layer.ZSeries.Start = e.minZ;
    layer.ZSeries.End = e.maxZ - layer.ZSeries.Step / 2;
    const std::vector<VoxelSlab> slabs = layer.MakeSlabs(model);
    std::vector<VoxelFaceVertex> z, y, x;
    ReserveForSlabs(model, slabs, z, y, x);
    const int n = static_cast<int>(slabs.size());
    for (int i = 0; i < n; ++i)
        if (!model.ExtractThickSlices(slabs[static_cast<std::size_t>(i)], true, z, y, x, i, n)) {
            std::fprintf(stderr, "thick slices cancelled\n");
            return false;
        }
    if (n == 24)
        return true;
    std::fprintf(stderr, "thick slices: %d slabs instead of 24\n", n);
    return false;
}
