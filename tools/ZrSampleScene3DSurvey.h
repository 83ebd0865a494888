#pragma once
// The survey in the sample 3-D map: the sample database's lines at their
// recorded heights, named at both ends, and the total field written at a few
// stations, both placed vertically as the terrain is.
#include <QString>

namespace zr::scene3d {
class C3DSurface;
class Zr3DBase;
} // namespace zr::scene3d

namespace zr {

// Adds "Line_MagSurvey" (every line of MagSurvey.zdb in `folder`) and
// "Labeling _Mag" (the field at every 400th reading of every fourth line).
// False with `error` set when the database cannot be read or holds no line.
bool AddSampleSurveyPaths(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                          QString& error);

} // namespace zr
