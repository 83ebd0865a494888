#pragma once
// The vector bodies of the sample 3-D map: two ore bodies digitised on six
// parallel north-south sections and a fault traced on the same sections,
// written as a section polygon file (SampleBodies.sply) and a section
// polyline file (SampleFault.sline) by the section files' writer, read back
// by the vector readers and joined by the vector layers' own code, placed
// vertically as the terrain is. No GL needed.
#include <QString>

namespace zr {

namespace scene3d {
class C3DSurface;
class Zr3DBase;
} // namespace scene3d

// `folder` ends with '/'. Writes the two files under the terrain's middle
// and adds the layers "Vector Body_SampleBodies" and "Vector
// Surface_SampleFault" to `scene`; false with `error` set when a file cannot
// be written or read back.
bool AddSampleVectorBodies(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                           QString& error);

} // namespace zr
