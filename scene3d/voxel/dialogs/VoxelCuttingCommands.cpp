// The cutting and database commands of the 3-D map.
#include "scene3d/voxel/dialogs/VoxelCuttingCommands.h"

#include "app/CMainFrame.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/dialogs/CDlg3DVoxelCutting.h"
#include "scene3d/voxel/dialogs/CDlg3DVoxelSaveData.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"

#include <QDialog>

namespace zr::scene3d::voxel {

// Runs modally and returns true only when the dialog was accepted and also reports a result layer,
// so an accept without a layer counts as no change.
bool Run3DVoxelCuttingDialog(QWidget* parent, Zr3DBase& scene, C3DView* view)
{
    CDlg3DVoxelCutting dialog(parent);
    dialog.SetScene(&scene);
    // The owner stays null, which Voxel3DTarget allows when the caller marks the map modified; the
    // returned bool is what tells the caller.
    Voxel3DTarget target;
    target.scene = &scene;
    target.view = view;
    dialog.SetTarget(target);
    const Frame3DInputs inputs = MainFrame3DInputs(parent);
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

QString Run3DVoxelSaveDataDialog(QWidget* parent, Zr3DBase& scene, CMainFrame* frame)
{
    CDlg3DVoxelSaveData dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetFrame(frame);
    dialog.OnInitDialog();
    // Anything but an accept gives an empty path, which OpenWrittenDatabase takes as nothing to
    // open.
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return {};
    return dialog.ResultPath();
}

bool OpenWrittenDatabase(CMainFrame* frame, const QString& path)
{
    // The frame is tested before it is dereferenced, and a null frame or an empty path ends as
    // null windows, so callers can pass both on unchecked.
    ZrDatabaseWindows* windows = frame && !path.isEmpty() ? DatabaseWindowsOf(*frame) : nullptr;
    return windows && windows->OpenDatabaseFile(path, ZrDatabaseWindows::kRecoveryAsk) == 1;
}

void InstallVoxelCutting3DTools()
{
    C3DDoc::SetViewLayerDialogRunner(kCmd3DVoxelCutting, [](Zr3DBase& scene, C3DView* view, QWidget* parent) {
        return Run3DVoxelCuttingDialog(parent, scene, view);
    });
    C3DDoc::SetViewLayerDialogRunner(kCmdVoxelSaveAsDatabase, [](Zr3DBase& scene, C3DView*, QWidget* parent) {
        CMainFrame* frame = Overlay3DMainFrame(parent);
        const QString path = Run3DVoxelSaveDataDialog(parent, scene, frame);
        // The result is dropped: a database that does not open in a window has still been written.
        OpenWrittenDatabase(frame, path);
        // The map itself is unchanged: nothing new to save.
        return false;
    });
}

} // namespace zr::scene3d::voxel
