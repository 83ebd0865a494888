// Loading a voxel layer apart from the scene and swapping it in; the 3-D
// map a result goes to.
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/core/Zr3DSceneOwner.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QFileInfo>
#include <QPointer>

#include <utility>
#include <vector>

namespace zr::scene3d::voxel {

namespace {

// Takes the first window listed and activates it, so looking for a target also changes which child
// window is active.
Voxel3DTarget FirstVisibleTarget(CMainFrame& frame)
{
    const std::vector<CChildFrame3D*> shown = Windows3D(frame, true);
    if (shown.empty())
        return {};
    CChildFrame3D* window = shown.front();
    frame.ActivateChildFrame(window);
    Voxel3DTarget target;
    target.owner = window->Get3DDoc();
    target.view = window->Get3DView();
    target.scene = target.owner ? target.owner->GetScene() : nullptr;
    // A window without a scene gives a wholly empty target, so callers need to test only the
    // scene.
    return target.scene ? target : Voxel3DTarget();
}

} // namespace

Voxel3DTargetFinder MainFrameVoxelTargets(CMainFrame& frame)
{
    // The finder can outlive the frame; the QPointer turns null when the frame is destroyed, and
    // the target is then empty.
    return [main = QPointer<CMainFrame>(&frame)](bool newMap) -> Voxel3DTarget {
        if (!main)
            return {};
        if (newMap && !New3DMap(*main))
            return {};
        Voxel3DTarget target = FirstVisibleTarget(*main);
        // Only the search for an existing map falls back to making one. After newMap the user has
        // already been through New3DMap and is not asked twice.
        if (!target.scene && !newMap && New3DMap(*main))
            target = FirstVisibleTarget(*main);
        return target;
    };
}

QString VoxelResultLayerName(const QString& voxelPath)
{
    // For example, "D:\data\ore.v1.vox" gives "Voxel_ore.v1". Backslashes are turned first because
    // QFileInfo splits at them only on Windows.
    return QStringLiteral("Voxel_") + QFileInfo(QString(voxelPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
}

std::unique_ptr<C3DVoxel> LoadVoxelLayer(const Zr3DBase& scene, const VoxelLayerSetup& setup, QString& error)
{
    auto layer = std::make_unique<C3DVoxel>();
    layer->SetName(setup.name);
    layer->FileKind = setup.fileKind;
    layer->VoxelPath = setup.voxelPath;
    layer->RenderMethod = setup.renderMethod;
    layer->ColorPath = setup.colorPath;
    layer->Smoothing = setup.smoothing;
    // Held until the function returns, so that LoadVoxel runs with the scene's context current.
    Gl3DContextScope scope = scene.MakeCurrent();
    if (!layer->LoadVoxel()) {
        error = layer->LastError();
        return nullptr;
    }
    return layer;
}

C3DVoxel* PlaceVoxelLayer(Zr3DBase& scene, std::unique_ptr<C3DVoxel> layer, QWidget* parent)
{
    if (!layer)
        return nullptr;
    C3DLayer* existing = scene.FindLayer(layer->GetName());
    // On a refusal the new layer is destroyed with its unique_ptr and the scene has not been
    // touched.
    if (existing && existing->LayerType != layer3d::kVoxel && !AskReplace3DLayer(layer->GetName(), parent))
        return nullptr;
    // Taken before the move, which leaves the unique_ptr empty.
    C3DVoxel* placed = layer.get();
    // AddLayer drops the layer of the same name first.
    scene.AddLayer(std::move(layer));
    return placed;
}

C3DVoxel* AddVoxelResultLayer(const Voxel3DTarget& target, const VoxelLayerSetup& setup, QWidget* parent)
{
    Zr3DBase* scene = target.scene;
    if (!scene)
        return nullptr;
    if (target.view)
        target.view->StopAnimation();
    QString error;
    // Loading comes before placing, so a layer of the same name survives when the new one does not
    // load.
    std::unique_ptr<C3DVoxel> layer = LoadVoxelLayer(*scene, setup, error);
    if (!layer) {
        // A cancelled load has nothing to say.
        if (!error.isEmpty())
            zr::ZrMessageBox::Warning(error, CMainFrame::AppTitle(), parent);
        return nullptr;
    }
    C3DVoxel* placed = PlaceVoxelLayer(*scene, std::move(layer), parent);
    if (!placed)
        return nullptr;
    // Reached only with the layer in the scene; a failed load or a refused replacement does not
    // mark the map modified.
    if (target.owner)
        target.owner->MarkSceneModified();
    if (target.view)
        target.view->FitAndRedraw();
    return placed;
}

} // namespace zr::scene3d::voxel
