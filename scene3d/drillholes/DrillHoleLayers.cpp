#include "scene3d/drillholes/DrillHoleLayers.h"

#include "scene3d/drillholes/C3DDrillHoleLocus.h"

namespace zr::scene3d::drillholes {

void RegisterDrillHole3DLayers()
{
    RegisterDrillTraceLayer();
    // The lithology (14) and assay (15) layers register here once they exist.
}

} // namespace zr::scene3d::drillholes
