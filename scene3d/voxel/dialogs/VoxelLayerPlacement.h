#pragma once
// Where the voxel dialogs put the voxel layers they make, and how: the layer
// is loaded apart from the scene first; only when it loaded does it replace a
// voxel layer of its name (a layer of another kind under that name is
// replaced only when the user agrees). A failed load changes nothing in the
// scene and nothing on disk.
#include <QString>

#include <functional>
#include <memory>

class CMainFrame;
class QWidget;

namespace zr::scene3d {
class C3DLayer;
class C3DView;
class Zr3DBase;
class Zr3DSceneOwner;
} // namespace zr::scene3d

namespace zr::scene3d::voxel {

class C3DVoxel;

// A 3-D map a result goes into: its scene, the document owning it (marked
// modified after the change; may be null when the caller marks it) and,
// when it is shown, its view (refitted and redrawn after the change).
struct Voxel3DTarget {
    Zr3DBase* scene = nullptr;
    Zr3DSceneOwner* owner = nullptr;
    C3DView* view = nullptr;
};

// Finds (or makes) the 3-D map for a result. With `newMap` a new map is made
// first (the user names it); without, the first visible 3-D map is taken
// and, when there is none, a new one is made. An empty target: none.
using Voxel3DTargetFinder = std::function<Voxel3DTarget(bool newMap)>;
// The main frame's finder ("New 3D Map", then the first visible 3-D window).
Voxel3DTargetFinder MainFrameVoxelTargets(CMainFrame& frame);

// What a voxel layer is made of.
struct VoxelLayerSetup {
    QString name;
    int fileKind = 0;
    QString voxelPath;
    int renderMethod = 0;
    QString colorPath;
    int smoothing = 1;
};

// A voxel layer of `setup`, loaded in the scene's context; null, with
// `error` set to the layer's message, when it did not load.
std::unique_ptr<C3DVoxel> LoadVoxelLayer(const Zr3DBase& scene, const VoxelLayerSetup& setup, QString& error);

// Puts a loaded layer into the scene: a layer of its name goes first, without
// a question when it is a voxel layer, after "The layer already exists. Do
// you want to replace it?" otherwise (No keeps the scene as it was and
// returns null). Returns the layer now in the scene.
C3DVoxel* PlaceVoxelLayer(Zr3DBase& scene, std::unique_ptr<C3DVoxel> layer, QWidget* parent);

// The whole step of the dialogs that end in a new voxel layer: load, tell
// the user when that failed, place, then refit and redraw the view and mark
// the map modified. The layer in the scene, or null.
C3DVoxel* AddVoxelResultLayer(const Voxel3DTarget& target, const VoxelLayerSetup& setup, QWidget* parent);

// "Voxel_" and the file name without its folder and its last extension.
QString VoxelResultLayerName(const QString& voxelPath);

} // namespace zr::scene3d::voxel
