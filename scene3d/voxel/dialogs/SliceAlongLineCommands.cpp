// The slice-along-line commands wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/SliceAlongLineCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/dialogs/CDlg3DLineTangentPlane.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"

namespace zr::scene3d::voxel {

void InstallSliceAlongLine3DTools()
{
    RegisterLineSlice3DLayer();
    // Offered whenever a 3-D map is active; the dialog says when it holds no
    // voxel layer to choose from.
    C3DDoc::SetLayerDialogRunner(kCmd3DSliceAlongLine, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DLineSliceDialog(parent, scene, nullptr);
    });
    Set3DLayerPropertiesRunner(layer3d::kLineSlice, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* slice = dynamic_cast<C3DLineTangentPlane*>(&layer);
        return slice && Run3DLineSliceDialog(parent, scene, slice);
    });
}

} // namespace zr::scene3d::voxel
