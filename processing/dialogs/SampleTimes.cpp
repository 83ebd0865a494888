/*
 * Turns dates and decimal hours into absolute seconds for a span of samples, or into a decimal
 * year for a single one. Both conversions take the calendar from ProcessTools, so month ends and
 * leap days are settled there, and neither invents a time for a null or invalid date.
 */
#include "processing/dialogs/SampleTimes.h"

#include <cmath>

#include "libs/linedb/ProcessTools.h"
#include "libs/processing/filters/ProfileFilters.h"

namespace zr::proc {

bool SampleSeconds(std::span<const double> dates, std::span<const double> hours, double typedDate,
                   std::span<double> out)
{
    if (out.size() != hours.size() || (!dates.empty() && dates.size() != hours.size()))
        return false;
    // Runs of samples share a date: its day key is looked up once per run
    // (the key is GetDateTimeKey's, so the seconds are the same).
    double lastDate = kNullValue;
    long long dayKey = 0;
    bool lastValid = false;
    for (std::size_t i = 0; i < hours.size(); ++i) {
        const double date = dates.empty() ? typedDate : dates[i];
        if (IsNullValue(date) || IsNullValue(hours[i])) {
            out[i] = kNullValue;
            continue;
        }
        // A date that fails the lookup is remembered as well, so the rest of its run gets nulls
        // through lastValid without another lookup.
        if (date != lastDate) {
            lastDate = date;
            lastValid = ProcessTools::GetDateDayKey(date, dayKey);
        }
        const double seconds = static_cast<double>(dayKey) * 86400.0 + hours[i] * 3600.0;
        out[i] = lastValid && std::isfinite(seconds) ? seconds : kNullValue;
    }
    return true;
}

bool DecimalYear(double date, double hours, double& year)
{
    int y = 0, m = 0, d = 0;
    if (IsNullValue(date) || IsNullValue(hours) || !ProcessTools::GetYYMMDD(date, y, m, d))
        return false;
    double start = 0, next = 0, first = 0, firstNext = 0;
    if (!ProcessTools::SetYYMMDD(y, 1, 1, first) || !ProcessTools::SetYYMMDD(y + 1, 1, 1, firstNext))
        return false;
    double at = 0;
    if (!ProcessTools::GetDateTimeKey(first, 0, start) || !ProcessTools::GetDateTimeKey(firstNext, 0, next)
        || !ProcessTools::GetDateTimeKey(date, hours, at) || !(next > start))
        return false;
    // Dividing by the year's own length counts leap years: 2 July 2020 at 0 h is 183 of 366 days
    // in, which gives 2020.5.
    year = y + (at - start) / (next - start);
    return std::isfinite(year);
}

} // namespace zr::proc
