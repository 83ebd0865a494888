#pragma once
// The threshold layer's part of the voxel bodies benchmark: everything the
// layer does to make its skin from a loaded model (the cells between the
// two values, their boundary faces coloured through the model's classes,
// rectilinear nodes), without timing of its own.
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DThreshold.h"

#include <cstdio>

inline bool BenchThresholdFaces(const zr::scene3d::voxel::VoxelModel& model, double low, double high)
{
    zr::scene3d::voxel::ThresholdFaces faces;
    if (zr::scene3d::voxel::ComputeThresholdFaces(model, low, high, true, faces))
        return true;
    std::fprintf(stderr, "threshold faces cancelled\n");
    return false;
}
