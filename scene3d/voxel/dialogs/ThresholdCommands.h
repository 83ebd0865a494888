#pragma once
// The threshold commands of a 3-D map: "3D Threshold" (33375) making a
// threshold layer from a voxel layer of the map, the layer pane's properties
// of a threshold layer and its "Volume Estimation" (33411).
class QWidget;

namespace zr::scene3d::voxel {

class C3DThreshold;

inline constexpr int kCmd3DThreshold = 33375;

// Registers the threshold layer kind, the command and the pane's runners.
// Called once at start-up with the other voxel tools; again changes nothing.
void InstallThreshold3DTools();

// The layer's volume in a message box; nothing when the layer could not
// estimate it (it has said why). The volume, or the null value.
double ShowThresholdVolume(C3DThreshold& layer, QWidget* parent);

} // namespace zr::scene3d::voxel
