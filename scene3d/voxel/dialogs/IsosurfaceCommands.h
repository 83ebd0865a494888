#pragma once
// The isosurface commands of a 3-D map: "3D Isosurface" (33373) making
// isosurface layers from a voxel layer of the map, and the layer pane's
// properties of an isosurface layer.

namespace zr::scene3d::voxel {

inline constexpr int kCmd3DIsosurface = 33373;

// Registers the isosurface layer kind, the command and the pane's runner.
// Called once at start-up with the other voxel tools; again changes nothing.
void InstallIsosurface3DTools();

} // namespace zr::scene3d::voxel
