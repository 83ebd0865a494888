// The thick-slice dialog wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/ThickSliceCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/voxel/dialogs/CDlg3DThickTangentPlane.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"

namespace zr::scene3d::voxel {

void InstallThickSlice3DTools()
{
    RegisterThickSlice3DLayer();
    C3DDoc::SetLayerDialogRunner(kCmd3DThickSlice, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DThickSliceDialog(parent, scene, nullptr);
    });
    Set3DLayerPropertiesRunner(layer3d::kThickSlice, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* slices = dynamic_cast<C3DThickTangentPlane*>(&layer);
        return slices && Run3DThickSliceDialog(parent, scene, slices);
    });
}

} // namespace zr::scene3d::voxel
