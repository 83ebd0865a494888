#pragma once
// The sample integrated map, Sample.zmap: an A3 landscape page framed at
// 2 cm with a plan view of Sample.map's grid and contours (copied onto the
// page) above an empty section group, written by the section document.
#include <QString>

namespace zr {

bool WriteSampleIntegratedMap(const QString& planMapPath, const QString& path, QString& error);

} // namespace zr
