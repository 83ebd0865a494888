#pragma once
// The drill holes of the sample 3-D map: the traces of collars.zdb and
// surveys.zdb, the lithology logs of lithology.zdb and the Cu and Au assays
// of assays.zdb, each made by the drill-hole layers' own code, placed
// vertically as the terrain is. No GL needed.
#include <QString>

namespace zr {

namespace scene3d {
class C3DSurface;
class Zr3DBase;
} // namespace scene3d

// `folder` ends with '/' and holds the four tables. Adds the layers
// "collars_Drillhole Trace", "lithology_Drillhole Lithology" and
// "assays_Assay" to `scene`; false with `error` set when a table cannot be
// read or a layer cannot be made.
bool AddSampleDrillholes(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                         QString& error);

} // namespace zr
