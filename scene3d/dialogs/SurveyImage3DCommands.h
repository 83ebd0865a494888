#pragma once
// The draped picture's command wired into the 3-D map and its layer pane:
// "3D Image" (33443) makes an image layer, "3D Properties" on an image layer
// edits it; the layer kind joins the factory. Idempotent.
namespace zr::scene3d {

inline constexpr int kCmd3DImage = 33443;

void InstallSurvey3DImageTools();

} // namespace zr::scene3d
