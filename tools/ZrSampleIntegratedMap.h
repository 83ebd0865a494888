#pragma once
// The sample integrated map, Sample.zmap: an A3 landscape page framed at
// 2 cm with a plan view of Sample.map's grid and contours (copied onto the
// page) above a section group, written by the section document. With an EM
// database the group holds the section grid of its second line, gridded
// into "Section Grid_L2.grd" beside the map with the colours of
// "Section.tbl" (both written here).
#include <QString>

namespace zr {

bool WriteSampleIntegratedMap(const QString& planMapPath, const QString& path, QString& error,
                              const QString& emDatabasePath = QString());

} // namespace zr
