#pragma once
// The sample geological model (Sample.zrGModel), made from the sample drill
// holes as a geologist would: the contacts logged in the holes become
// feature points, on two sections along fences of holes and on the surface
// plan for the other holes; a few dips come from the oriented core; the
// sample DEM is the topography. The model is computed and saved, and its
// "Save Model" outputs (Sample_Geology.zrGmod, .lith, .zrface) are written
// beside it. The same values on every build.
#include <QString>

namespace zr {

namespace scene3d {
class C3DSurface;
class Zr3DBase;
} // namespace scene3d

// `folder` ends with '/' and holds collars.zdb, surveys.zdb, lithology.zdb
// and SampleDEM.grd. False with `error` set on failure.
bool WriteSampleGeoModel(const QString& folder, QString& error);

// Adds the model's lithology block and interfaces (written by
// WriteSampleGeoModel) to the sample 3-D map, placed vertically as the
// terrain is.
bool AddSampleGeoModelLayers(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                             QString& error);

} // namespace zr
