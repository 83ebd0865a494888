#pragma once
// The sample geological map: a picture of the rock units under the survey
// (GeologyMap.png) and its registration file (GeologyMap.gcp), whose control
// points tie the picture to the terrain model, draped over the terrain of
// the sample 3-D map as an image layer. No GL needed.
#include <QString>

namespace zr {

namespace scene3d {
class C3DSurface;
class Zr3DBase;
} // namespace scene3d

// Writes `folder`GeologyMap.png and `folder`GeologyMap.gcp over the middle
// of `terrain`'s area, the control points on a grid of the picture with
// their heights a little above the terrain.
bool WriteSampleGeologyMap(const QString& folder, const scene3d::C3DSurface& terrain, QString& error);

// Writes both files and adds the layer "Image_GeologyMap" built from them by
// the layer's own code, placed vertically as the terrain is.
bool AddSampleGeologyMap(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                         QString& error);

} // namespace zr
