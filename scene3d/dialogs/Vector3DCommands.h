#pragma once
// The vector layer commands of the program: "3D Vector Body" (33483) and
// "3D Vector Surface" (33486) of the 3-D map, and the layer pane's
// properties of vector body (16) and vector surface (17) layers.
namespace zr::scene3d {

inline constexpr int kCmd3DVectorBody = 33483;
inline constexpr int kCmd3DVectorSurface = 33486;

// Registers the two layer kinds and the commands above. Called once at
// start-up, before the main frame's installers run; again changes nothing.
void InstallVector3DTools();

} // namespace zr::scene3d
