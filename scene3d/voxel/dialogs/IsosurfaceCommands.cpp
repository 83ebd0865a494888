// The isosurface commands wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/IsosurfaceCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/dialogs/CDlgIsosurface.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"

namespace zr::scene3d::voxel {

void InstallIsosurface3DTools()
{
    RegisterIsosurface3DLayer();
    // Offered whenever a 3-D map is active; the dialog says when it holds no
    // voxel layer to choose from.
    SetLayerDialogRunners<C3DIsosurface>(kCmd3DIsosurface, layer3d::kIsosurface, &RunIsosurfaceDialog);
}

} // namespace zr::scene3d::voxel
