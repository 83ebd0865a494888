#pragma once
// Real time of the samples of a line, in seconds, for the kernels that work
// in time (base stations, tides, lags, the reference field's epoch): from a
// date column and a time column (decimal hours) through
// ProcessTools::GetDateTimeKey, so that samples either side of a month, leap
// day or year end lie as far apart as the clock says. A database without a
// date column takes one typed survey date for every sample.
#include <span>

namespace zr::proc {

// out[i] = seconds of (dates[i] or typedDate when `dates` is empty, hours[i]);
// the null value where the date or the time is null or no calendar day.
// False (nothing written) when the sizes differ.
bool SampleSeconds(std::span<const double> dates, std::span<const double> hours, double typedDate,
                   std::span<double> out);

// Decimal year of a date value and a time of day (2020.5 is the middle of
// 2020, leap years counted); false for a null or invalid date.
bool DecimalYear(double date, double hours, double& year);

} // namespace zr::proc
