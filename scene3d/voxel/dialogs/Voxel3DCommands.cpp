// The voxel commands wired into the 3-D map, its layer pane, the database
// tools and the main frame.
#include "scene3d/voxel/dialogs/Voxel3DCommands.h"

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZoralTools.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/CDlg3DLoadVoxel.h"
#include "scene3d/voxel/dialogs/CDlg3DVoxelSurface.h"
#include "scene3d/voxel/dialogs/CDlgVoxelInfo.h"
#include "scene3d/voxel/dialogs/CDlgVoxelInterpolation.h"
#include "scene3d/voxel/dialogs/IsosurfaceCommands.h"
#include "scene3d/voxel/dialogs/SliceAlongLineCommands.h"
#include "scene3d/voxel/dialogs/SliceCommands.h"
#include "scene3d/voxel/dialogs/ChairCommands.h"
#include "scene3d/voxel/dialogs/ThickSliceCommands.h"
#include "scene3d/voxel/dialogs/ThresholdCommands.h"
#include "scene3d/voxel/dialogs/VoxelCuttingCommands.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

// Decides by the layer's kind alone, whether or not it is visible, and stops at the first match.
// Null entries are skipped.
bool HasVoxelLayer(const Zr3DBase& scene)
{
    for (int i = 0; i < scene.GetLayerCount(); ++i)
        if (const C3DLayer* layer = scene.GetLayer(i); layer && layer->LayerType == layer3d::kVoxel)
            return true;
    return false;
}

} // namespace

QString VolumeEstimationText(double volume)
{
    // %lf prints six decimals, so 2.5 becomes "Volume Estimation:2.500000".
    return QString::asprintf("%s:%lf", "Volume Estimation", volume);
}

double ShowEstimatedVolume(double volume, const QString& error, QWidget* parent)
{
    // Compared exactly, as the null value is a marker and not a measured volume. It is returned
    // unchanged, so a caller can still tell a failed estimate when no message was shown.
    if (volume == kVoxelNull) {
        if (!error.isEmpty())
            zr::ZrMessageBox::Warning(error, CMainFrame::AppTitle(), parent);
        return volume;
    }
    zr::ZrMessageBox::Show(VolumeEstimationText(volume), CMainFrame::AppTitle(), QMessageBox::Ok,
                           QMessageBox::Information, parent);
    return volume;
}

double ShowVoxelVolume(C3DVoxel& layer, QWidget* parent)
{
    // The estimate has to finish before LastError() is read for the message.
    const double volume = layer.EstimateVolume();
    return ShowEstimatedVolume(volume, layer.LastError(), parent);
}

void InstallVoxel3DTools()
{
    // Each group registers its own layer kind along with its commands; what follows adds those of
    // the voxel layer itself and the database command.
    RegisterVoxel3DLayers();
    InstallThreshold3DTools();
    InstallChairClipping3DTools();
    InstallVoxelCutting3DTools();
    InstallThickSlice3DTools();
    InstallIsosurface3DTools();
    InstallSlice3DTools();
    InstallSliceAlongLine3DTools();
    // The null layer makes the dialog load a new voxel layer; the properties runner below opens
    // the same dialog on an existing one.
    C3DDoc::SetLayerDialogRunner(kCmdLoad3DVoxel, [](Zr3DBase& scene, QWidget* parent) {
        return Run3DLoadVoxelDialog(parent, scene, nullptr);
    });
    // Registered through the variant that also hands over the view, which the relief dialog takes
    // as an argument.
    C3DDoc::SetViewLayerDialogRunner(kCmd3DVoxelRelief, [](Zr3DBase& scene, C3DView* view, QWidget* parent) {
        return Run3DVoxelSurfaceDialog(parent, scene, view);
    });
    // Keeps the relief command tied to the scene's content: it is asked again with the scene at
    // hand, so no state is stored here.
    C3DDoc::SetLayerDialogEnabler(kCmd3DVoxelRelief, [](const Zr3DBase& scene) { return HasVoxelLayer(scene); });

    Set3DLayerPropertiesRunner(layer3d::kVoxel, [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* voxel = dynamic_cast<C3DVoxel*>(&layer);
        // A layer of another class gives false without opening the dialog.
        return voxel && Run3DLoadVoxelDialog(parent, scene, voxel);
    });
    // The threshold and chair-clipping installers register this same command id for their own
    // kinds; the kind selects which runner answers.
    Set3DLayerCommandRunner(kCmdVolumeEstimation, layer3d::kVoxel,
                            [](QWidget* parent, Zr3DBase&, C3DLayer& layer, C3DView*) {
                                if (auto* voxel = dynamic_cast<C3DVoxel*>(&layer))
                                    ShowVoxelVolume(*voxel, parent);
                                return false;
                            });
    Set3DLayerCommandRunner(kCmdVoxelInformation, layer3d::kVoxel,
                            [](QWidget* parent, Zr3DBase&, C3DLayer& layer, C3DView*) {
                                auto* voxel = dynamic_cast<C3DVoxel*>(&layer);
                                if (!voxel)
                                    return false;
                                CDlgVoxelInfo dialog(parent);
                                // The layer is set before OnInitDialog() so that the
                                // initialisation has it to work with.
                                dialog.SetLayer(voxel);
                                dialog.OnInitDialog();
                                ZrModalDialog::Run(dialog);
                                return false;
                            });

    // The frame is passed twice, as the dialog's parent and as the source of target maps. The key
    // made from the view marks the database window busy while the interpolation reads it.
    SetDatabaseTool(kCmdVoxelInterpolation, [](ZrDatabaseToolContext& c) {
        return RunVoxelInterpolationDialog(&c.frame, c.db, &c.frame, zrtool::BusyKeyOf(&c.view));
    });
}

bool New3DMapWithVoxel(CMainFrame& frame, const QString& voxelPath)
{
    if (voxelPath.isEmpty())
        return false;
    // Only the part after the last dot is replaced: "ore.v1.dat" gives "ore.v1.zr3d". Without a
    // dot, or with one only at the very start, the suffix is appended to the whole path.
    const int dot = voxelPath.lastIndexOf(QLatin1Char('.'));
    const QString mapPath = (dot > 0 ? voxelPath.left(dot) : voxelPath) + QStringLiteral(".zr3d");

    // The layer first, in a scene of its own: a file that does not load
    // leaves everything as it was.
    VoxelLayerSetup setup;
    // The name is also the key by which the finished map is checked at the end.
    setup.name = VoxelResultLayerName(voxelPath);
    setup.fileKind = 2;
    setup.voxelPath = voxelPath;
    setup.renderMethod = 0;
    setup.colorPath = ZoralTools::GetDefaultTblColor();
    setup.smoothing = 1;
    QString error;
    std::unique_ptr<C3DVoxel> layer;
    {
        // A temporary scene that exists only for the load; the block ends its life while the layer
        // lives on in the unique_ptr outside.
        const Zr3DBase loading;
        layer = LoadVoxelLayer(loading, setup, error);
    }
    if (!layer) {
        // A load that fails without an error text ends quietly, and the caller learns of it from
        // the result alone.
        if (!error.isEmpty())
            zr::ZrMessageBox::Warning(error, CMainFrame::AppTitle(), &frame);
        return false;
    }
    // The map is saved with its layer from the first write: an earlier map
    // of the name is replaced only by the complete one.
    CChildFrame3D* window = Create3DMap(frame, mapPath, std::move(layer));
    // The layer was moved into the call above, so nothing is left to release here.
    if (!window)
        return false;
    // Fitting is optional: without a view or a scene it is skipped, and the result is still
    // decided by the check below.
    if (C3DView* view = window->Get3DView()) {
        if (C3DDoc* doc = window->Get3DDoc(); doc && doc->GetScene()) {
            // Makes the scene's OpenGL context current for the redraw; the scope object must stay
            // alive until FitAndRedraw() has returned.
            Gl3DContextScope scope = doc->GetScene()->MakeCurrent();
            view->FitAndRedraw();
        }
    }
    C3DDoc* doc = window->Get3DDoc();
    // A window alone is not success: the scene must hold the layer under its name, and the
    // document must have no unsaved changes.
    return doc && doc->GetScene() && doc->GetScene()->FindLayer(setup.name) != nullptr && !doc->IsModified();
}

} // namespace zr::scene3d::voxel
