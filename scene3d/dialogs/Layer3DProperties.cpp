/*
 * Keeps two process-wide tables of callbacks, one keyed by layer type for the properties and one
 * keyed by command id and layer type, and dispatches to them. Registering a key again replaces its
 * callback. The run functions look up the layer's own LayerType and pass on the callback's result.
 */
#include "scene3d/dialogs/Layer3DProperties.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/dialogs/CDlg3DSurface.h"
#include "scene3d/layers/C3DSurface.h"

#include <map>
#include <utility>

namespace zr::scene3d {

namespace {

// A function-local static is built on first use, so runners can be registered at any point of
// start-up, whatever the order of static initialisation.
std::map<int, Layer3DPropertiesRunner>& Runners()
{
    static std::map<int, Layer3DPropertiesRunner> runners;
    return runners;
}

std::map<std::pair<int, int>, Layer3DPropertiesRunner>& CommandRunners()
{
    static std::map<std::pair<int, int>, Layer3DPropertiesRunner> runners;
    return runners;
}

} // namespace

void Set3DLayerCommandRunner(int commandId, int layerType, Layer3DPropertiesRunner runner)
{
    // An empty runner is erased, not stored: a stored one would make Has3DLayerCommand answer true
    // and throw when called.
    if (runner)
        CommandRunners()[{commandId, layerType}] = std::move(runner);
    else
        CommandRunners().erase({commandId, layerType});
}

bool Has3DLayerCommand(int commandId, int layerType)
{
    return CommandRunners().count({commandId, layerType}) != 0;
}

bool Run3DLayerCommand(int commandId, QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView* view)
{
    const auto it = CommandRunners().find({commandId, layer.LayerType});
    // False also comes from a runner that changed nothing; only Has3DLayerCommand tells the two
    // cases apart.
    if (it == CommandRunners().end())
        return false;
    const Layer3DPropertiesRunner runner = it->second;
    return runner(parent, scene, layer, view);
}

void Set3DLayerPropertiesRunner(int layerType, Layer3DPropertiesRunner runner)
{
    if (runner)
        Runners()[layerType] = std::move(runner);
    else
        Runners().erase(layerType);
}

bool Has3DLayerProperties(int layerType)
{
    return Runners().count(layerType) != 0;
}

bool Run3DLayerProperties(QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView* view)
{
    const auto it = Runners().find(layer.LayerType);
    if (it == Runners().end())
        return false;
    // A copy: the runner may register or remove runners while it runs.
    const Layer3DPropertiesRunner runner = it->second;
    return runner(parent, scene, layer, view);
}

void RegisterBuiltin3DLayerProperties()
{
    Set3DLayerPropertiesRunner(layer3d::kSurface,
                               [](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
                                   // The cast checks the real class, so a layer that merely
                                   // carries this type number yields false and opens no dialog.
                                   auto* surface = dynamic_cast<C3DSurface*>(&layer);
                                   return surface && Run3DSurfaceDialog(parent, scene, surface);
                               });
}

} // namespace zr::scene3d
