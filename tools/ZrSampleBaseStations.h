#pragma once
// The reference readings of the samples, written with the program's own
// database writer:
//   MagBase.zdb     a magnetic base station beside the sample survey: one
//                   line of readings every second (Date, Time, Mag) from
//                   07:30 on the survey's first day to 18:00 on its last,
//                   following a quiet day's diurnal curve;
//   GravSurvey.zdb  a ground gravity survey of 200 stations in four daily
//                   loops that start and end at the base station B0
//                   (Station, Base flag, Lon, Lat, Elevation, Date, Time, the
//                   meter Reading with its drift and the Earth tide, and the
//                   observed Gravity tied to the base).
// Fixed seeds: every build writes the same values.
#include <QString>

namespace zr {

bool WriteSampleMagBase(const QString& path, QString& error);
bool WriteSampleGravSurvey(const QString& path, QString& error);

} // namespace zr
