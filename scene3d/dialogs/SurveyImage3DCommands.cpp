// The draped picture's command wired into the 3-D map and its layer pane,
// and the look a dialog's preview takes from the shown 3-D map.
#include "scene3d/dialogs/SurveyImage3DCommands.h"

#include "app/CMainFrame.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/CDlg3DLoadImage.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "scene3d/layers/C3DLoadImage.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/CChart3DPreview.h"

class QWidget;

namespace zr::scene3d {

void InstallSurvey3DImageTools()
{
    RegisterLoadImageLayer();
    C3DDoc::SetLayerDialogRunner(kCmd3DImage, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DLoadImageDialog(parent, scene, nullptr);
    });
    Set3DLayerPropertiesRunner(layer3d::kImage, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* image = dynamic_cast<C3DLoadImage*>(&layer);
        return image && Run3DLoadImageDialog(parent, scene, image);
    });
    // Previews look like the 3-D map in front: its axis scales and light.
    CChart3DPreview::SetViewLookSource([](PreviewLook& look) {
        const CMainFrame* frame = Overlay3DMainFrame(nullptr);
        const C3DView* view = frame ? FindActive3DView(*frame) : nullptr;
        if (!view)
            return false;
        const C3DCamera& camera = view->Camera();
        look = {camera.XScale, camera.YScale, camera.ZScale, camera.Light};
        return true;
    });
}

} // namespace zr::scene3d
