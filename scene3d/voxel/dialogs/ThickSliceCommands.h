#pragma once
// The thick-slice commands: the 3-D map's "3D Thick-Slice" (33441) and the
// layer pane's properties of a thick-slice layer.
namespace zr::scene3d::voxel {

inline constexpr int kCmd3DThickSlice = 33441;

// Registers the thick-slice layer kind, the command and the properties
// runner. Called once at start-up; again changes nothing.
void InstallThickSlice3DTools();

} // namespace zr::scene3d::voxel
