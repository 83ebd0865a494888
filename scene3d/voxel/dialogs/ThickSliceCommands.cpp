// The thick-slice dialog wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/ThickSliceCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/voxel/dialogs/CDlg3DThickTangentPlane.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"

namespace zr::scene3d::voxel {

void InstallThickSlice3DTools()
{
    RegisterThickSlice3DLayer();
    SetLayerDialogRunners<C3DThickTangentPlane>(kCmd3DThickSlice, layer3d::kThickSlice, &Run3DThickSliceDialog);
}

} // namespace zr::scene3d::voxel
