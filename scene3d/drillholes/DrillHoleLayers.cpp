/*
 * Ties the lithology and assay type numbers to factories that build their layers on demand; the
 * trace layer is registered through its own function.
 */
#include "scene3d/drillholes/DrillHoleLayers.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"

#include <memory>

namespace zr::scene3d::drillholes {

void RegisterDrillHole3DLayers()
{
    RegisterDrillTraceLayer();
    // The factory ignores its int argument, and each call gives the caller sole ownership of a new
    // layer.
    Zr3DBase::RegisterLayerType(layer3d::kLithology, [](int) { return std::make_unique<C3DDrillHoleLithology>(); });
    Zr3DBase::RegisterLayerType(layer3d::kAssay, [](int) { return std::make_unique<C3DDrillHoleAssay>(); });
}

} // namespace zr::scene3d::drillholes
