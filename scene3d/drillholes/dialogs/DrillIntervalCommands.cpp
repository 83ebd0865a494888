// The column dialogs run from the drawing dialog and from the layer pane.
#include "scene3d/drillholes/dialogs/DrillIntervalCommands.h"

#include "app/CMainFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleAssay.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLithology.h"

#include <QDialog>

namespace zr::scene3d::drillholes {

namespace {

// The main frame's open databases and, with a project, its 3-D settings file.
struct FrameInputs {
    std::vector<ZrDataBase*> databases;
    QString settingsPath;
    QString projectFolder;
};

// The frame is found from `parent`. Without a frame all three fields stay empty; with one but no
// open project, only the databases are filled.
FrameInputs InputsOf(QWidget* parent)
{
    FrameInputs inputs;
    if (CMainFrame* frame = Overlay3DMainFrame(parent)) {
        frame->GetOpenDatabases(inputs.databases);
        // Both strings are set together or not at all, so the layer dialogs below test only
        // projectFolder before passing on a settings file.
        if (!frame->ProjectDir().isEmpty()) {
            inputs.settingsPath = frame->Get3DSettingsIniPath();
            inputs.projectFolder = frame->ProjectDir();
        }
    }
    return inputs;
}

} // namespace

void InstallDrillIntervalProperties()
{
    // The registry hands over a plain C3DLayer, so the cast checks its class. A layer of another
    // class gives null, and && then returns false without opening a dialog.
    Set3DLayerPropertiesRunner(layer3d::kLithology, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* lithology = dynamic_cast<C3DDrillHoleLithology*>(&layer);
        return lithology && RunLithologyLayerDialog(parent, scene, *lithology);
    });
    Set3DLayerPropertiesRunner(layer3d::kAssay, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* assay = dynamic_cast<C3DDrillHoleAssay*>(&layer);
        return assay && RunAssayLayerDialog(parent, scene, *assay);
    });
}

// The dialog is given the address of the caller's block, not a copy, so the block must stay alive
// until this returns. No scene or layer is set, unlike in RunLithologyLayerDialog.
int RunLithologyColumnsDialog(QWidget* parent, DHGeoLithyParam& block, const std::vector<ZrDataBase*>& databases)
{
    CDlg3DDrillHoleLithology dialog(parent);
    dialog.SetBlock(&block);
    dialog.SetOpenDatabases(databases);
    dialog.OnInitDialog();
    return zr::ZrOpenDialog::OpenAndWait(dialog);
}

int RunAssayColumnsDialog(QWidget* parent, DHGeoAssayParam& block, const std::vector<ZrDataBase*>& databases)
{
    CDlg3DDrillHoleAssay dialog(parent);
    dialog.SetBlock(&block);
    dialog.SetOpenDatabases(databases);
    dialog.OnInitDialog();
    // The dialog's own result is passed on unchanged, while the layer form reduces it to a bool.
    return zr::ZrOpenDialog::OpenAndWait(dialog);
}

// `inputs` is declared before the dialog and so is destroyed after it.
bool RunLithologyLayerDialog(QWidget* parent, Zr3DBase& scene, C3DDrillHoleLithology& layer)
{
    const FrameInputs inputs = InputsOf(parent);
    CDlg3DDrillHoleLithology dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(&layer);
    dialog.SetOpenDatabases(inputs.databases);
    // Without a project SetSettingsFile is not called at all, rather than called with empty paths.
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    dialog.OnInitDialog();
    // Every result but Accepted counts as unchanged; the runner registered above returns this
    // value to the registry.
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted;
}

bool RunAssayLayerDialog(QWidget* parent, Zr3DBase& scene, C3DDrillHoleAssay& layer)
{
    const FrameInputs inputs = InputsOf(parent);
    CDlg3DDrillHoleAssay dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(&layer);
    dialog.SetOpenDatabases(inputs.databases);
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    dialog.OnInitDialog();
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted;
}

} // namespace zr::scene3d::drillholes
