// The threshold commands wired into the 3-D map and its layer pane.
#include "scene3d/voxel/dialogs/ThresholdCommands.h"

#include "app/CMainFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/CDlg3DThreshold.h"
#include "scene3d/voxel/dialogs/Voxel3DCommands.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DThreshold.h"

#include <QMessageBox>

namespace zr::scene3d::voxel {

double ShowThresholdVolume(C3DThreshold& layer, QWidget* parent)
{
    const double volume = layer.EstimateVolume();
    return ShowEstimatedVolume(volume, layer.LastError(), parent);
}

void InstallThreshold3DTools()
{
    RegisterThreshold3DLayer();
    // Offered whenever a 3-D map is active; the dialog says when it holds no
    // voxel layer to choose from.
    SetLayerDialogRunners<C3DThreshold>(kCmd3DThreshold, layer3d::kThreshold, &Run3DThresholdDialog);
    Set3DLayerCommandRunner(kCmdVolumeEstimation, layer3d::kThreshold,
                            [](QWidget* parent, Zr3DBase&, C3DLayer& layer, C3DView*) {
                                if (auto* threshold = dynamic_cast<C3DThreshold*>(&layer))
                                    ShowThresholdVolume(*threshold, parent);
                                return false;
                            });
}

} // namespace zr::scene3d::voxel
