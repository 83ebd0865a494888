#pragma once
// The "Properties" of a 3-D map layer, by layer type. Each dialog that edits
// a kind of layer registers its runner once (Zr3DWindows installs them); the
// layer pane asks here, so it knows no dialog. Types without a runner have
// no properties dialog: the pane only refits the view for them.
#include <QtGlobal>

#include <functional>

class QWidget;

namespace zr::scene3d {

class C3DLayer;
class C3DView;
class Zr3DBase;

// Runs the properties of one layer; true when the layer (or the scene)
// changed, so the caller refits, redraws and marks the map modified. The view
// may be null (no window, or a test).
using Layer3DPropertiesRunner =
    std::function<bool(QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView* view)>;

// Registers (or, with an empty runner, removes) the runner of a layer type.
void Set3DLayerPropertiesRunner(int layerType, Layer3DPropertiesRunner runner);
bool Has3DLayerProperties(int layerType);
// The runner of layer.LayerType; false without one.
bool Run3DLayerProperties(QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView* view);

// The other commands of the layer pane that act on one layer by its type
// (33411 "Volume Estimation", 33408 "Voxel Information"): a command is
// offered for a layer only when a runner is registered for its type.
void Set3DLayerCommandRunner(int commandId, int layerType, Layer3DPropertiesRunner runner);
bool Has3DLayerCommand(int commandId, int layerType);
// The runner of (commandId, layer.LayerType); false without one.
bool Run3DLayerCommand(int commandId, QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView* view);

// Registers the runners of the dialogs in this library (the surface, type 0).
// Called once at start-up; calling it again changes nothing.
void RegisterBuiltin3DLayerProperties();

} // namespace zr::scene3d
