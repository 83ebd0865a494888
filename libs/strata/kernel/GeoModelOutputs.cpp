#include "libs/strata/kernel/GeoModelOutputs.h"

namespace zr::strata {

bool WriteLithologyBlock(const GeoModelResult&, const QString&, QString*) { return false; }
bool WriteLithologyLegend(const GeoModelResult&, const QString&, QString*) { return false; }
bool WriteModelInterfaces(const GeoModelResult&, const QString&, QString*) { return false; }

} // namespace zr::strata
