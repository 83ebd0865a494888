#pragma once
// What the voxel dialogs' command entries share: the project's 3-D settings
// file handed to a dialog, and opening a layer dialog that hides while its
// layer builds.
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"

#include <QDialog>

namespace zr::scene3d::voxel {

// Points `dialog` at the 3-D settings file of the open project, if any.
template <typename Dialog>
void UseProjectSettings(Dialog& dialog, const Frame3DInputs& inputs)
{
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
}

// Initialises `dialog` and opens it, not executed: it hides while its layer
// builds. True when it was accepted with a layer made or edited.
template <typename Dialog>
bool OpenLayerDialog(Dialog& dialog)
{
    dialog.OnInitDialog();
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

} // namespace zr::scene3d::voxel
