// The isosurface commands wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/IsosurfaceCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/dialogs/CDlgIsosurface.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"

namespace zr::scene3d::voxel {

void InstallIsosurface3DTools()
{
    RegisterIsosurface3DLayer();
    // Offered whenever a 3-D map is active; the dialog says when it holds no
    // voxel layer to choose from.
    C3DDoc::SetLayerDialogRunner(kCmd3DIsosurface, [](Zr3DBase& scene, QWidget* parent) {
        return RunIsosurfaceDialog(parent, scene, nullptr);
    });
    Set3DLayerPropertiesRunner(layer3d::kIsosurface, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* isosurface = dynamic_cast<C3DIsosurface*>(&layer);
        return isosurface && RunIsosurfaceDialog(parent, scene, isosurface);
    });
}

} // namespace zr::scene3d::voxel
