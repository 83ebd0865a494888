// The slice commands wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/SliceCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/dialogs/CDlg3DTangentPlane.h"
#include "scene3d/voxel/layers/C3DTangentPlane.h"

namespace zr::scene3d::voxel {

void InstallSlice3DTools()
{
    RegisterSlice3DLayer();
    // Offered whenever a 3-D map is active; the dialog says when it holds no
    // voxel layer to choose from.
    C3DDoc::SetLayerDialogRunner(kCmd3DSlice, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DSliceDialog(parent, scene, nullptr, Overlay3DMainFrame(parent));
    });
    Set3DLayerPropertiesRunner(layer3d::kSlice, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* slice = dynamic_cast<C3DTangentPlane*>(&layer);
        return slice && Run3DSliceDialog(parent, scene, slice, Overlay3DMainFrame(parent));
    });
}

} // namespace zr::scene3d::voxel
