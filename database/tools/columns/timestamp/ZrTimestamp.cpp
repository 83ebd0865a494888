/*
 * Converts in both directions between UTC seconds and a pair of date and time values, using the
 * std::chrono calendar types for the arithmetic and ProcessTools for the database's encoding. Both
 * functions set their outputs to null first and overwrite them only after the last check, so a
 * false return leaves null behind.
 */
#include "database/tools/columns/timestamp/ZrTimestamp.h"

#include <chrono>
#include <cmath>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrRecords.h"

namespace zrstamp {

namespace {

using namespace std::chrono;

// The span the date encoding holds, as UTC seconds.
constexpr sys_seconds kStampFirst = sys_days{year{0} / January / 1};
constexpr sys_seconds kStampLast = sys_days{year{9999} / December / 31} + hours{23} + minutes{59} + seconds{59};

} // namespace

bool StampToDateTime(double stamp, int zoneHours, double& date, double& time)
{
    date = ZR_NULL_VALUE;
    time = ZR_NULL_VALUE;
    if (!std::isfinite(stamp) || stamp == ZR_NULL_VALUE)
        return false;
    // The zone is added before the range check, so the span applies to local time. Stamp 0 in zone
    // 8 gives 28800, which is 08:00:00 on 1970-01-01.
    const double shifted = std::trunc(static_cast<double>(zoneHours) * 3600.0 + stamp);
    // Compared as doubles first: only a value inside the span becomes an integer.
    if (!(shifted >= static_cast<double>(kStampFirst.time_since_epoch().count()) &&
          shifted <= static_cast<double>(kStampLast.time_since_epoch().count())))
        return false;
    const sys_seconds moment{seconds{static_cast<long long>(shifted)}};
    // Floor goes to the earlier day also before 1970, so the time of day is never negative: -1 s
    // gives 1969-12-31 and 23:59:59.
    const sys_days day = floor<days>(moment);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> clock{moment - day};
    double d = 0.0;
    double t = 0.0;
    if (!ProcessTools::SetYYMMDD(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                                 static_cast<int>(static_cast<unsigned>(ymd.day())), d) ||
        !ProcessTools::SetHHMMSS(static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                                 static_cast<int>(clock.seconds().count()), t))
        return false;
    date = d;
    time = t;
    return true;
}

bool DateTimeToStamp(double date, double time, int zoneHours, double& stamp)
{
    stamp = ZR_NULL_VALUE;
    int y = 0;
    int mo = 0;
    int d = 0;
    if (!ProcessTools::GetYYMMDD(date, y, mo, d) || y < 0 || y > 9999)
        return false;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The calendar type accepts impossible parts such as 30 February without complaint; only this
    // test refuses them.
    if (!ymd.ok())
        return false;
    // A time of day: a negative or a longer one names no moment of this day.
    if (!std::isfinite(time) || time == ZR_NULL_VALUE || time < 0.0 || time > 24.0)
        return false;
    int h = 0;
    int mi = 0;
    double s = 0.0;
    if (!ProcessTools::GetHHMMSS(time, h, mi, s))
        return false;
    // Adding durations carries overflow upward: 59.7 s rounds to 60 and becomes the next minute,
    // if need be the next day.
    const sys_seconds moment =
        sys_days{ymd} + hours{h} + minutes{mi} + seconds{static_cast<long long>(std::floor(s + 0.5))};
    stamp = static_cast<double>(moment.time_since_epoch().count()) - static_cast<double>(zoneHours) * 3600.0;
    return true;
}

} // namespace zrstamp
