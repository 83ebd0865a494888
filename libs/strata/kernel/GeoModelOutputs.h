#pragma once
// What "Save Model" writes of a computed model: the lithology block
// (".zrGmod" through the voxel writer: grid type 1, codes 1..n, air as the
// null value, and with a topography its bottom clip surface), the lithology
// legend (".lith") and the interfaces (".zrface"). Each file is written
// whole or not at all (temporary file, then rename).
#include "libs/strata/kernel/GeoModelKernel.h"

#include <QString>

namespace zr::scene3d::voxel {
class VoxelModel;
}

namespace zr::strata {

// The result's lithology block as a voxel model: lithology grid over the
// result's box, a cell's value its code (1..n of the legend; air and any
// code outside the legend the null value), classes 1..n with the codes as
// the class list (as a lithology file lists them) and breaks halfway
// between codes. No surfaces. False, and `voxel` untouched, when the result
// holds no consistent block (no cells, counts that disagree, a flat box).
bool MakeLithologyVoxel(const GeoModelResult& result, scene3d::voxel::VoxelModel& voxel);

bool WriteLithologyBlock(const GeoModelResult& result, const QString& path, QString* error = nullptr);
bool WriteLithologyLegend(const GeoModelResult& result, const QString& path, QString* error = nullptr);
bool WriteModelInterfaces(const GeoModelResult& result, const QString& path, QString* error = nullptr);

} // namespace zr::strata
