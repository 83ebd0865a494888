// The vector layer commands wired into the 3-D map and its layer pane. The
// document and the pane stop the animation, make the scene's context
// current around the dialog, and refit and redraw afterwards.
#include "scene3d/dialogs/Vector3DCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/CDlg3DVectorBody.h"
#include "scene3d/dialogs/CDlg3DVectorPlane.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/vector/C3DVectorPlane.h"

namespace zr::scene3d {

void InstallVector3DTools()
{
    RegisterVector3DLayers();
    C3DDoc::SetLayerDialogRunner(kCmd3DVectorBody, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DVectorBodyDialog(parent, scene, nullptr);
    });
    C3DDoc::SetLayerDialogRunner(kCmd3DVectorSurface, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DVectorPlaneDialog(parent, scene, nullptr);
    });
    Set3DLayerPropertiesRunner(layer3d::kVectorBody, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* body = dynamic_cast<C3DVectorBody*>(&layer);
        return body && layer.LayerType == layer3d::kVectorBody && Run3DVectorBodyDialog(parent, scene, body);
    });
    Set3DLayerPropertiesRunner(layer3d::kVectorPlane, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* plane = dynamic_cast<C3DVectorPlane*>(&layer);
        return plane && Run3DVectorPlaneDialog(parent, scene, plane);
    });
}

} // namespace zr::scene3d
