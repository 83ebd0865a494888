#pragma once
// The voxel samples: resistivity soundings over a conductive body under a
// resistive cover (soundings.zdb), the voxel model interpolated from them by
// the voxel interpolation (soundings.zrvox), and a susceptibility model of a
// magnetic inversion on a rectilinear mesh whose padding cells grow outwards
// (inversion.zr3DMesh).
#include <QString>

namespace zr {

// The conductive body under the soundings: an ellipsoid of 5 ohm-m beneath
// the magnetic survey's strong dipole, its centre 120 m deep, 450 m across
// east-west, 300 m north-south and 70 m high in its half axes.
struct SampleVoxelBody {
    static constexpr double kEast = 500000.0 + 4200.0;
    static constexpr double kNorth = 3500000.0 + 900.0;
    static constexpr double kDepth = 120.0;
    static constexpr double kHalfEast = 450.0;
    static constexpr double kHalfNorth = 300.0;
    static constexpr double kHalfHeight = 70.0;
};

// 60 east-west lines 30 m apart of 200 soundings 25 m apart, each with "X",
// "Y" and two 30-element arrays: "Depth" (the levels, metres, negative
// downwards) and "Res" (resistivity, ohm-m).
bool WriteSampleSoundings(const QString& path, QString& error);
// The soundings of `databasePath` interpolated onto 60 x 50 x 30 cells
// (83 m x 36 m x 10 m from 300 m deep to the ground) with the interpolation
// dialog's defaults (200 nearest points, power 2), saved as a voxel file.
bool WriteSampleSoundingsVoxel(const QString& databasePath, const QString& voxelPath, QString& error);
// Susceptibility (SI) on a rectilinear mesh: 40 x 30 x 16 core cells of
// 50 m x 50 m x 25 m under the strong dipole, padded by 5 cells on every
// side and below whose sizes grow by 1.5 each.
bool WriteSampleInversionMesh(const QString& path, QString& error);

// All three into `folder` (ending with a separator).
bool WriteSampleVoxels(const QString& folder, QString& error);

} // namespace zr
