/*
 * Fills the scene's type table by calling the registration function of each layer module in turn.
 * A new module joins the built-in set by adding its header and its call to
 * RegisterBuiltin3DLayers.
 */
#include "scene3d/layers/Layers3D.h"

#include "scene3d/layers/C3DContour.h"
#include "scene3d/layers/C3DLegend.h"
#include "scene3d/layers/C3DLinePath.h"
#include "scene3d/layers/C3DLoadImage.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/C3DSymbolPlots.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

namespace zr::scene3d {

void RegisterBuiltin3DLayers()
{
    RegisterSurfaceLayer();
    RegisterContourLayer();
    RegisterLinePathLayers();
    RegisterSymbolPlotLayer();
    RegisterOverlayLayers();
    RegisterStrataSurfaceLayer();
    RegisterLoadImageLayer();
    voxel::RegisterVoxel3DLayers();
    RegisterVector3DLayers();
}

} // namespace zr::scene3d
