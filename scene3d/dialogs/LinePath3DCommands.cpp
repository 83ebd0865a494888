// The line-path and label commands of the 3-D map and the layer pane's
// properties of both kinds.
#include "scene3d/dialogs/LinePath3DCommands.h"

#include "app/CMainFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/CDlg3DLinePathPlot.h"
#include "scene3d/dialogs/CDlg3DXYZLabel.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/layers/C3DLinePath.h"
#include "scene3d/layers/C3DXYZLabel.h"

#include <QDialog>

namespace zr::scene3d {

namespace {

// The database a command works on: the one given, else the main frame's
// active one (the user is asked to open one when none is).
ZrDataBase* SurveyDatabase(QWidget* parent, ZrDataBase* given)
{
    if (given)
        return given;
    CMainFrame* frame = Overlay3DMainFrame(parent);
    // Null here makes both dialog functions return false before any dialog is built.
    return frame ? frame->GetActiveDatabase() : nullptr;
}

// A template, because the setter is called on the concrete dialog type. MainFrame3DInputs fills
// both paths together, so testing the project folder covers the settings path too; without a
// project the dialog keeps its own defaults.
template <typename Dialog>
void PointAtSettings(Dialog& dialog, QWidget* parent)
{
    const Frame3DInputs inputs = MainFrame3DInputs(parent);
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
}

} // namespace

bool Run3DLinePathDialog(QWidget* parent, Zr3DBase& scene, C3DLinePath* edited, ZrDataBase* db)
{
    db = SurveyDatabase(parent, db);
    if (!db)
        return false;
    CDlg3DLinePathPlot dialog(parent);
    dialog.SetDatabase(db);
    dialog.SetScene(&scene);
    dialog.SetLayer(edited);
    PointAtSettings(dialog, parent);
    // Runs after all the setters, so the database, scene, edited layer and settings file are in
    // place when the dialog initialises.
    dialog.OnInitDialog();
    // Accepting alone does not count as a change; a result layer must exist too. It is read here
    // while the dialog, a local object, is still alive.
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

bool Run3DXYZLabelDialog(QWidget* parent, Zr3DBase& scene, C3DXYZLabel* edited, ZrDataBase* db)
{
    db = SurveyDatabase(parent, db);
    if (!db)
        return false;
    CDlg3DXYZLabel dialog(parent);
    dialog.SetDatabase(db);
    dialog.SetScene(&scene);
    dialog.SetLayer(edited);
    PointAtSettings(dialog, parent);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

void InstallLinePath3DTools(const Survey3DCommandInstaller& install)
{
    RegisterLinePathLayers();
    // An empty installer skips only the two commands; the layer kinds and their properties are
    // still registered.
    if (install) {
        // No database is passed, so the active one is looked up each time the command runs, not
        // once at installation.
        install(kCmd3DLines, [](Zr3DBase& scene, C3DView*, QWidget* parent) {
            return Run3DLinePathDialog(parent, scene, nullptr);
        });
        install(kCmd3DLabel, [](Zr3DBase& scene, C3DView*, QWidget* parent) {
            return Run3DXYZLabelDialog(parent, scene, nullptr);
        });
    }
    // The pane hands over a plain C3DLayer; the cast recovers the concrete class the dialog edits,
    // and a mismatch returns false. The view is not needed and stays unnamed.
    Set3DLayerPropertiesRunner(layer3d::kLinePath, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* edited = dynamic_cast<C3DLinePath*>(&layer);
        return edited && Run3DLinePathDialog(parent, scene, edited);
    });
    Set3DLayerPropertiesRunner(layer3d::kXYZLabel, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* edited = dynamic_cast<C3DXYZLabel*>(&layer);
        return edited && Run3DXYZLabelDialog(parent, scene, edited);
    });
}

} // namespace zr::scene3d
