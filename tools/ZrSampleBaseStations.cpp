/*
 * Computes two synthetic reference data sets and saves each as a line database: a magnetic base
 * record sampled every second and a gravity survey walked in daily loops. Both writers follow the
 * same order: prepare the path and database, add and format the channels, fill one vector per
 * channel, copy the vectors into lines, and save at the end. A failure on the way returns false
 * with the error set and skips the save. The date constants are shared, so both sets start on the
 * same day, while each has its own random seed.
 */
#include "tools/ZrSampleBaseStations.h"

#include <QFile>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "tools/ZrSampleSurvey.h"
#include "libs/linedb/ZrLine.h"
#include "libs/processing/corrections/GravityReductions.h"
#include "platform/paths/ZrPath.h"

namespace zr {

namespace {

// The survey's field days (see ZrSampleSurvey): 10 to 13 December 2024.
constexpr int kBaseYear = 2024;
constexpr int kBaseMonth = 12;
constexpr int kBaseFirstDay = 10;
constexpr int kBaseDays = 4;
constexpr int kBaseStartSeconds = 7 * 3600 + 1800; // 07:30 on the first day
constexpr int kBaseEndSeconds = 18 * 3600;         // 18:00 on the last
// Positions of the built-in "yyyy/mm/dd" and "hh:mm:ss" data formats.
constexpr int kBaseDateFormat = 5;
constexpr int kBaseTimeFormat = 2;

bool BaseStart(const QString& path, ZrDataBase& db)
{
    zr::RemoveSampleDatabase(path);
    db.SetCreateDateTime();
    return true;
}

bool BaseSave(ZrDataBase& db, const QString& path, QString& error)
{
    // Makes the first line current before saving; both writers get here only after adding at least
    // one line.
    db.SetIndex(0);
    if (!db.SaveAsFile(path)) {
        error = db.GetLastError();
        return false;
    }
    return true;
}

} // namespace

bool WriteSampleMagBase(const QString& path, QString& error)
{
    ZrDataBase db;
    BaseStart(path, db);
    const int date = db.AddChannel(QStringLiteral("Date"), ZR_STYLE_NUMERIC);
    const int time = db.AddChannel(QStringLiteral("Time"), ZR_STYLE_NUMERIC);
    const int mag = db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    if (date < 0 || time < 0 || mag < 0) {
        error = db.GetLastError();
        return false;
    }
    db.SetChannelFormat(date, kBaseDateFormat);
    db.SetChannelFormat(time, kBaseTimeFormat);
    db.SetChannelDecimals(time, 0);
    db.SetChannelUnit(mag, QStringLiteral("nT"));
    db.SetChannelDecimals(mag, 2);

    // The + 1 counts both end points: 3 * 86400 + 64800 - 27000 + 1 = 297001 readings, nights
    // included.
    const int total = (kBaseDays - 1) * 86400 + kBaseEndSeconds - kBaseStartSeconds + 1;
    std::vector<double> ds(static_cast<std::size_t>(total)), ts(static_cast<std::size_t>(total)), ms(static_cast<std::size_t>(total));
    // One number is drawn per reading in time order, so an extra draw or another order would
    // change the values that follow.
    std::mt19937 random(20241210u);
    std::normal_distribution<double> noise(0.0, 0.08);
    for (int i = 0; i < total; ++i) {
        // Seconds since midnight of the first day, split into day and time of day: i = 59400 gives
        // 86400, which is day 1 at 00:00:00.
        const int at = kBaseStartSeconds + i;
        const int day = at / 86400;
        const int second = at % 86400;
        double dayValue = 0;
        // The day is added without carrying into the next month, so the first day plus the day
        // count must stay within the month.
        if (!ProcessTools::SetYYMMDD(kBaseYear, kBaseMonth, kBaseFirstDay + day, dayValue)) {
            error = QStringLiteral("The base station's day %1 is no calendar day.").arg(day + 1);
            return false;
        }
        // A quiet day's variation (local time is UT + 8 h here): a dip of
        // some 25 nT near local noon, a smaller semidiurnal wave and a slow
        // drift of the quiet level from day to day.
        const double hours = second / 3600.0;
        const double local = hours + 8.0;
        // The floor term folds local time back into one day, so the dip returns daily: 20 h gives
        // local 28, which counts as 4 and lies 8 h before noon. The fold at local midnight makes
        // no jump, as 12 h before and after noon give the same dip. The sine needs no folding
        // because its period is 12 h.
        const double diurnal = -25.0 * std::exp(-std::pow((local - 12.0 - 24.0 * std::floor(local / 24.0)) / 3.5, 2))
                               + 4.0 * std::sin(2.0 * std::numbers::pi * local / 12.0) + 1.5 * day;
        ds[std::size_t(i)] = dayValue;
        ts[std::size_t(i)] = SampleTimeOfDay(second);
        ms[std::size_t(i)] = SampleFixed(50210.0 + diurnal + noise(random), 2);
    }
    const int index = db.AddLine(total, QStringLiteral("Base"), QStringLiteral("1"));
    ZrLine* line = index < 0 ? nullptr : db.GetLine(index);
    // The vectors hold exactly as many values as the line was made for; the chain stops at the
    // first channel that fails.
    if (!line || !line->GetChannel(date)->SetChannelData(ds.data(), total)
        || !line->GetChannel(time)->SetChannelData(ts.data(), total)
        || !line->GetChannel(mag)->SetChannelData(ms.data(), total)) {
        error = db.GetLastError();
        return false;
    }
    return BaseSave(db, path, error);
}

bool WriteSampleGravSurvey(const QString& path, QString& error)
{
    namespace grav = zr::proc::grav;
    ZrDataBase db;
    BaseStart(path, db);
    const int station = db.AddChannel(QStringLiteral("Station"), ZR_STYLE_TEXT);
    const int base = db.AddChannel(QStringLiteral("Base"), ZR_STYLE_NUMERIC);
    const int lon = db.AddChannel(QStringLiteral("Lon"), ZR_STYLE_NUMERIC);
    const int lat = db.AddChannel(QStringLiteral("Lat"), ZR_STYLE_NUMERIC);
    const int elev = db.AddChannel(QStringLiteral("Elevation"), ZR_STYLE_NUMERIC);
    const int date = db.AddChannel(QStringLiteral("Date"), ZR_STYLE_NUMERIC);
    const int time = db.AddChannel(QStringLiteral("Time"), ZR_STYLE_NUMERIC);
    const int reading = db.AddChannel(QStringLiteral("Reading"), ZR_STYLE_NUMERIC);
    const int gravity = db.AddChannel(QStringLiteral("Gravity"), ZR_STYLE_NUMERIC);
    if (station < 0 || base < 0 || lon < 0 || lat < 0 || elev < 0 || date < 0 || time < 0 || reading < 0
        || gravity < 0) {
        error = db.GetLastError();
        return false;
    }
    for (int c : {lon, lat})
        db.SetChannelDecimals(c, 6);
    db.SetChannelUnit(elev, QStringLiteral("m"));
    db.SetChannelDecimals(elev, 2);
    db.SetChannelFormat(date, kBaseDateFormat);
    db.SetChannelFormat(time, kBaseTimeFormat);
    db.SetChannelDecimals(time, 0);
    for (int c : {reading, gravity}) {
        db.SetChannelUnit(c, QStringLiteral("mGal"));
        db.SetChannelDecimals(c, 3);
    }
    db.SetChannelDecimals(base, 0);
    // X is longitude and Y latitude, matching the geographic projection set below.
    db.SetXIndex(lon);
    db.SetYIndex(lat);
    db.SetProjName(QStringLiteral("WGS 84"));
    db.SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));

    // Four loops of 50 stations on a 0.1° by 0.05° block, each loop a day,
    // starting and ending at the base B0; 6 minutes a station from 08:00.
    constexpr int kLoops = 4, kPerLoop = 50, kStationSeconds = 360;
    constexpr double kLon0 = 117.00, kLat0 = 31.60, kBaseLon = 116.995, kBaseLat = 31.595, kBaseElev = 52.0;
    // The body under the block: a dense ridge and a light basin (mGal).
    const auto anomaly = [](double x, double y) {
        const double ridge = 4.0 * std::exp(-(std::pow((x - 117.035) / 0.012, 2) + std::pow((y - 31.62) / 0.02, 2)));
        const double basin =
            -6.0 * std::exp(-(std::pow((x - 117.075) / 0.015, 2) + std::pow((y - 31.635) / 0.012, 2)));
        // The regional part rises northwards, from -12 mGal at 31.60 to -10.575 on the last row at
        // 31.6475.
        return -12.0 + 30.0 * (y - kLat0) + ridge + basin;
    };
    const auto height = [](double x, double y) {
        return 60.0 + 180.0 * std::exp(-(std::pow((x - 117.05) / 0.03, 2) + std::pow((y - 31.625) / 0.02, 2)))
               + 25.0 * std::sin((x - 117.0) * 90.0);
    };
    // The gravity reduction run backwards: subtracting normal gravity, adding the free-air
    // correction and subtracting the slab at density 2.67 gives back the anomaly. Changing a term
    // or the density here breaks that match.
    const auto observed = [&](double x, double y, double h) {
        return grav::NormalGravity(y) - grav::FreeAirCorrection(h, y) + grav::BouguerSlab(h, 2.67) + anomaly(x, y);
    };
    // Computed once and without noise, so the eight base visits share one gravity value and differ
    // in their readings only by tide and drift.
    const double baseGravity = observed(kBaseLon, kBaseLat, kBaseElev);
    std::mt19937 random(20241211u);
    std::normal_distribution<double> noise(0.0, 0.006);
    // The meter drifts 0.05 mGal an hour; its reading is offset from gravity.
    constexpr double kDrift = 0.05, kMeterOffset = -976500.0;
    for (int loop = 0; loop < kLoops; ++loop) {
        const int n = kPerLoop + 2;
        double dayValue = 0;
        if (!ProcessTools::SetYYMMDD(kBaseYear, kBaseMonth, kBaseFirstDay + loop, dayValue)) {
            error = QStringLiteral("The gravity survey's day %1 is no calendar day.").arg(loop + 1);
            return false;
        }
        const std::size_t un = static_cast<std::size_t>(n);
        std::vector<QString> names(un);
        std::vector<double> bs(un), xs(un), ys(un), hs(un), ds(un, dayValue), ts(un), rs(un), gs(un);
        for (int i = 0; i < n; ++i) {
            const bool atBase = i == 0 || i == n - 1;
            // Valid for field stations only: loop 0 with i = 1 gives 0, loop 3 with i = 50 gives
            // 199. At the base visits it falls outside the loop's own range and goes unused.
            const int k = loop * kPerLoop + i - 1; // station number 0..199
            double x = kBaseLon, y = kBaseLat, h = kBaseElev;
            if (!atBase) {
                // Ten columns by twenty rows; each loop walks five rows.
                const int col = k % 10, row = k / 10;
                // Station k = 57 is column 7 of row 5, so x = 117.07 + 0.001 * sin(6.5) =
                // 117.070215 and y = 31.6125. Position and height are rounded before gravity is
                // computed, so Gravity agrees with the coordinates as written.
                x = SampleFixed(kLon0 + 0.01 * col + 0.001 * std::sin(row * 1.3), 6);
                y = SampleFixed(kLat0 + 0.0025 * row, 6);
                h = SampleFixed(height(x, y), 2);
            }
            // The closing base visit, i = 51, falls at 13:06, so a loop stays within its day.
            const int second = 8 * 3600 + i * kStationSeconds;
            double seconds = 0;
            // The tide depends on the date as well as the hour, so both are joined into one time
            // value for it.
            ProcessTools::GetDateTimeKey(dayValue, second / 3600.0, seconds);
            const double g = atBase ? baseGravity : observed(x, y, h) + noise(random);
            names[std::size_t(i)] = atBase ? QStringLiteral("B0") : QStringLiteral("G%1").arg(k + 1, 3, 10, QLatin1Char('0'));
            bs[std::size_t(i)] = atBase ? 1 : 0;
            xs[std::size_t(i)] = x;
            ys[std::size_t(i)] = y;
            hs[std::size_t(i)] = h;
            ts[std::size_t(i)] = SampleTimeOfDay(second);
            gs[std::size_t(i)] = SampleFixed(g, 3);
            // The meter sees the tide (its reading is not yet corrected for
            // it) and drifts from the loop's start.
            rs[std::size_t(i)] = SampleFixed(g + kMeterOffset - grav::EarthTide(seconds, y, x, h)
                                               + kDrift * (i * kStationSeconds) / 3600.0,
                                           3);
        }
        // Each loop becomes a line of its own, numbered 10 to 13.
        const int index = db.AddLine(n, QStringLiteral("Line"), QString::number(10 + loop));
        ZrLine* line = index < 0 ? nullptr : db.GetLine(index);
        // The null test must come first, as the calls after it use the line. Station is the one
        // text channel and takes strings, the others numbers.
        const bool ok = line && line->GetChannel(station)->SetChannelTexts(names)
                        && line->GetChannel(base)->SetChannelData(bs.data(), n)
                        && line->GetChannel(lon)->SetChannelData(xs.data(), n)
                        && line->GetChannel(lat)->SetChannelData(ys.data(), n)
                        && line->GetChannel(elev)->SetChannelData(hs.data(), n)
                        && line->GetChannel(date)->SetChannelData(ds.data(), n)
                        && line->GetChannel(time)->SetChannelData(ts.data(), n)
                        && line->GetChannel(reading)->SetChannelData(rs.data(), n)
                        && line->GetChannel(gravity)->SetChannelData(gs.data(), n);
        if (!ok) {
            error = db.GetLastError();
            return false;
        }
    }
    // Saved once after the last loop, so a failure in a later loop does not save a survey with
    // only the earlier ones.
    return BaseSave(db, path, error);
}

} // namespace zr
