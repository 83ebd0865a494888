// The slice-along-line commands wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/SliceAlongLineCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/dialogs/CDlg3DLineTangentPlane.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"

namespace zr::scene3d::voxel {

void InstallSliceAlongLine3DTools()
{
    RegisterLineSlice3DLayer();
    // Offered whenever a 3-D map is active; the dialog says when it holds no
    // voxel layer to choose from.
    SetLayerDialogRunners<C3DLineTangentPlane>(kCmd3DSliceAlongLine, layer3d::kLineSlice, &Run3DLineSliceDialog);
}

} // namespace zr::scene3d::voxel
