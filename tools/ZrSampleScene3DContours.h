#pragma once
// The contours of the sample 3-D map: the terrain's own contour lines draped
// on its surface, every fifth level wider and labelled.
#include <QString>

namespace zr::scene3d {
class Zr3DBase;
}

namespace zr {

// Adds the layer "Contour<name of demPath>" traced from the terrain grid
// at a twentieth of its range (whole when above 1), with the vertical
// placement and label range of the scene's surface of that grid (when there
// is one). False with `error` set when the grid cannot be traced.
bool AddSampleContours(scene3d::Zr3DBase& scene, const QString& demPath, QString& error);

} // namespace zr
