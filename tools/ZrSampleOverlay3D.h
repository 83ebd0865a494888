#pragma once
// What the sample 3-D map shows beside its terrain: two folded horizons
// under it, written as an interface file (Sample.zrface) by the layers' own
// writer and loaded one layer per horizon, and a colour bar of the terrain's
// colours. No GL needed.
#include <QString>

namespace zr {

namespace scene3d {
class C3DSurface;
class Zr3DBase;
} // namespace scene3d

// Writes `folder`Sample.zrface: horizons "Upper" and "Lower" folded into an
// anticline over the area of `terrain`, well below its lowest point.
bool WriteSampleInterfaces(const QString& folder, const scene3d::C3DSurface& terrain, QString& error);

// Loads Sample.zrface by layers ("Sample_Upper", "Sample_Lower") placed
// vertically as the terrain is, and adds a vertical colour bar of the
// terrain's colour classes in the lower-left corner.
bool AddSampleOverlays(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                       QString& error);

} // namespace zr
