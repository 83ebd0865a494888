#pragma once
// What the voxel layers that draw in lattice index units share around GL:
// compiling in the scene's context, and the matrix that carries index units
// to the scene's world.
#include "scene3d/core/Scene3DTypes.h"

#include <functional>

namespace zr::scene3d {
class C3DLayer;
class Zr3DBase;
}

namespace zr::scene3d::voxel {

// Runs `compile` with the scene's context current. Without a scene or GL
// nothing is done and the answer is true: the layer compiles at its first
// draw.
bool CompileInSceneContext(const Zr3DBase* scene, const std::function<bool()>& compile);

// Multiplies the current matrix by the lattice placement: the corner
// (x0, y0, z0) in double relative to the scene origin, the layer's vertical
// placement in the order that lands z at (z - zBase + zShift) * zScale, then
// index units to world units by the steps (dx, dy, dz).
void MultLatticeMatrix(const C3DLayer& layer, const D3Point& origin, double x0, double y0, double z0, double dx,
                       double dy, double dz);

} // namespace zr::scene3d::voxel
