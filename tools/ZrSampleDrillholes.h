#pragma once
// The drill-hole samples: 30 holes drilled from the terrain into the
// conductive body under the soundings (tools/ZrSampleVoxel.h), inclined and
// curving as real holes do, in four tables of the program's own database:
// collars.zdb (HoleID, X, Y, Elevation, Depth), surveys.zdb (HoleID, To,
// Azimuth, Dip, one station every 30 m, dips negative downwards),
// lithology.zdb (HoleID, From, To, LithCode: GRV gravel cover, SST
// sandstone, SHL shale, AND altered andesite in the body, GRN granite
// basement) and assays.zdb (HoleID, From, To, Cu in %, Au in g/t, 2 m
// samples, high grades in the body). The same values on every build.
#include <QString>

namespace zr {

// `folder` ends with '/' and holds MagSurvey.grd: the collars stand on the
// terrain model laid on its nodes. False with `error` set on failure.
bool WriteSampleDrillholes(const QString& folder, QString& error);

} // namespace zr
