#pragma once
// Timestamps (whole seconds since 1970-01-01 00:00:00 UTC, held in a double)
// against the database's date and time-of-day values (ProcessTools.h) of a
// local time `zoneHours` east of UTC. Every moment of the years 0-9999 (the
// span the date encoding holds) converts, before 1970 included; anything
// else is refused, so the caller can store the null value and go on.
namespace zrstamp {

// Date and time values of a timestamp: the timestamp shifted by the zone is
// truncated toward zero to whole seconds and broken down as UTC. False (both
// outputs the null value) for a value that is not finite, the null value,
// or a moment outside the years 0-9999.
bool StampToDateTime(double stamp, int zoneHours, double& date, double& time);

// Timestamp of a date value and a time value (decimal hours, 0 to 24): the
// seconds are rounded half up to whole seconds (59.5 s is the next minute),
// the moment is read as UTC and the zone subtracted. False (the null value)
// for a date that is no calendar day of the years 0-9999 or a time that is
// not finite or outside 0-24 hours.
bool DateTimeToStamp(double date, double time, int zoneHours, double& stamp);

} // namespace zrstamp
