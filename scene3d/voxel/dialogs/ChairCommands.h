#pragma once
// The chair-clipping commands of a 3-D map: "3D Chair Clipping" (33390), the
// properties of a chair-clipping layer and its "Volume Estimation" (33411)
// in the layer pane.
#include <QtGlobal>

class QWidget;

namespace zr::scene3d::voxel {

class C3DChairClipping;

inline constexpr int kCmd3DChairClipping = 33390;

// Registers the chair-clipping layer kind and the commands above. Called
// once at start-up; again changes nothing.
void InstallChairClipping3DTools();

// The layer's volume in a message box; nothing when the layer could not
// estimate it (its message is shown instead). The volume, or the null value.
double ShowChairClippingVolume(C3DChairClipping& layer, QWidget* parent);

} // namespace zr::scene3d::voxel
