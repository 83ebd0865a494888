#pragma once
// The slice commands of a 3-D map: "3D Slice" (33374) making slice layers
// from a voxel layer of the map, and the layer pane's properties of a slice
// layer; a database the dialog writes opens in a database window.
namespace zr::scene3d::voxel {

inline constexpr int kCmd3DSlice = 33374;

// Registers the slice layer kind, the command and the pane's runner.
// Called once at start-up with the other voxel tools; again changes nothing.
void InstallSlice3DTools();

} // namespace zr::scene3d::voxel
