#pragma once
// The 1-D models of the sample MT soundings and a section map of them:
//   MTSurvey_Model1D.zdb  the Occam model of every station of MTSurvey.zdb,
//                          written by the 1-D MT run's own code;
//   MTModel.zsec           a section map with the resistivity-depth section
//                          of that line drawn by the section layer's builder.
#include <QString>

namespace zr {

// Needs MTSurvey.zdb and Section.tbl in `folder` (a trailing slash).
bool WriteSampleMtModel(const QString& folder, QString& error);

} // namespace zr
