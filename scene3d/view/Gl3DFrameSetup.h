#pragma once
// The GL state every 3-D frame starts from, for the view's widget and for
// anything that must draw exactly as the view does: the projection of the
// camera, its one light, and the model transform that centres the scene.
// Each needs a current GL context.

#include <QString>

class GLUquadric;

namespace zr::scene3d {

class C3DCamera;
struct D3DBox;

// The viewport of w x h pixels and the camera's perspective; leaves the
// model-view matrix current and set to identity. A height of 0 gives an
// aspect of 1.
void Setup3DProjection(const C3DCamera& camera, int w, int h);

// One white light of strength `light` (0 to 1) at the eye, lighting both
// faces, with material colours taken from glColor. Set it under the identity
// model-view matrix: the light's position is taken through the current one.
void Setup3DLighting(float light);

// Onto the current model-view matrix: the camera's pan, distance, turns and
// scales, and the move that puts the centre of `extent` (whose minimum
// corner is the drawing origin) at the middle.
void Apply3DCameraTransform(const C3DCamera& camera, const D3DBox& extent);

// The orientation arms in the corner viewport the caller set up (identity
// matrices): turned as the scene is (about X, then Y, then -90 about X), red,
// green and blue arms with their cones and the axis titles in the arms'
// colours. The cones are compiled once into `coneList` (0 until then) from
// `quadric`; without a quadric they are left out. Leaves polygon offset and
// line smoothing off.
void DrawOrientationArms(double turnX, double turnY, GLUquadric* quadric, unsigned& coneList, const QString& xTitle,
                         const QString& yTitle, const QString& zTitle);

} // namespace zr::scene3d
