#pragma once
// The slice-along-line commands of a 3-D map: "3D Slice Along Line" (33442)
// making curtains of a voxel layer under the lines of an open database, and
// the layer pane's properties of such a layer.
namespace zr::scene3d::voxel {

inline constexpr int kCmd3DSliceAlongLine = 33442;

// Registers the layer kind, the command and the pane's runner. Called once
// at start-up with the other voxel tools; again changes nothing.
void InstallSliceAlongLine3DTools();

} // namespace zr::scene3d::voxel
