// The chair-clipping commands wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/ChairCommands.h"

#include "app/CMainFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/CDlg3DChairClipping.h"
#include "scene3d/voxel/dialogs/Voxel3DCommands.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DChairClipping.h"

#include <QMessageBox>

namespace zr::scene3d::voxel {

// Also the body of this layer's "Volume Estimation" runner below.
double ShowChairClippingVolume(C3DChairClipping& layer, QWidget* parent)
{
    // Estimated in a statement of its own: the order in which function arguments are evaluated is
    // not fixed, so with the estimate inside the call below LastError() could be read before it
    // had run.
    const double volume = layer.EstimateVolume();
    return ShowEstimatedVolume(volume, layer.LastError(), parent);
}

void InstallChairClipping3DTools()
{
    RegisterChairClipping3DLayer();
    // Offered on every 3-D map: without a voxel layer the dialog says so.
    SetLayerDialogRunners<C3DChairClipping>(kCmd3DChairClipping, layer3d::kChairClipping, &Run3DChairClippingDialog);
    // The runner is keyed by command and layer kind together, so the same command id can serve
    // other kinds with runners of their own.
    Set3DLayerCommandRunner(kCmdVolumeEstimation, layer3d::kChairClipping,
                            [](QWidget* parent, Zr3DBase&, C3DLayer& layer, C3DView*) {
                                // The runner receives the base class; a layer that is not a
                                // C3DChairClipping is passed over without a message.
                                if (auto* chair = dynamic_cast<C3DChairClipping*>(&layer))
                                    ShowChairClippingVolume(*chair, parent);
                                // False whether or not a volume was shown, so the result tells the
                                // caller nothing about the estimate.
                                return false;
                            });
}

} // namespace zr::scene3d::voxel
