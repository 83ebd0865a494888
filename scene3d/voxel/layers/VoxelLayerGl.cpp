/*
 * Lets voxel layers compile in the scene's GL context and places their index-unit geometry in the
 * world.
 */
#include "scene3d/voxel/layers/VoxelLayerGl.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <GL/gl.h>

namespace zr::scene3d::voxel {

bool CompileInSceneContext(const Zr3DBase* scene, const std::function<bool()>& compile)
{
    if (!scene)
        return true;
    // `scope` has to live until compile returns.
    Gl3DContextScope scope = scene->MakeCurrent();
    if (!scope.HasGl())
        return true;
    return compile();
}

void MultLatticeMatrix(const C3DLayer& layer, const D3Point& origin, double x0, double y0, double z0, double dx,
                       double dy, double dz)
{
    // With z0 100, zBase 50, zShift 5 and zScale 2, index 0 lands at 110 minus origin.z.
    glTranslated(x0 - origin.x, y0 - origin.y, (z0 - double(layer.zBase)) * double(layer.zScale) - origin.z);
    glScaled(1.0, 1.0, double(layer.zScale));
    glTranslated(0.0, 0.0, double(layer.zShift));
    glScaled(dx, dy, dz);
}

} // namespace zr::scene3d::voxel
