#pragma once
// What "Save Model" writes of a computed model: the lithology block
// (".zrGmod" through the voxel writer: grid type 1, codes 1..n, air as the
// null value, and with a topography its bottom clip surface), the lithology
// legend (".lith") and the interfaces (".zrface"). Each file is written
// whole or not at all (temporary file, then rename).
#include "libs/strata/kernel/GeoModelKernel.h"

#include <QString>

namespace zr::strata {

bool WriteLithologyBlock(const GeoModelResult& result, const QString& path, QString* error = nullptr);
bool WriteLithologyLegend(const GeoModelResult& result, const QString& path, QString* error = nullptr);
bool WriteModelInterfaces(const GeoModelResult& result, const QString& path, QString* error = nullptr);

} // namespace zr::strata
