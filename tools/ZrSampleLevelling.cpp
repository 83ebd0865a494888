/*
 * Builds a synthetic magnetic survey in memory and saves it as one database. Each reading is the
 * field at its position plus a level error fixed for its line or tie plus random noise, so
 * levelling results can be checked against the two error functions. All readings draw on one
 * seeded generator, lines first and then ties, so an added, dropped or reordered reading changes
 * the noise of those after it.
 */
#include "tools/ZrSampleLevelling.h"

#include <cmath>
#include <random>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "tools/ZrSampleSurvey.h"

namespace zr {

namespace {

// The survey's geometry (see ZrSampleSurvey): lines 100 m apart from
// northing 3,500,000, readings over 10 km of easting from 500,000.
constexpr int kLvLines = 20;
constexpr int kLvStations = 500;     // every fourth of the survey's 2,000
constexpr double kLvStation = 20.0;  // m
constexpr double kLvLineStep = 100.0;
constexpr double kLvEast0 = 500000.0;
constexpr double kLvNorth0 = 3500000.0;
// Ties every 2.4 km across the lines, 50 m past the outer lines at both
// ends, a reading every 10 m.
constexpr int kLvTies = 4;
constexpr double kLvTieEast[kLvTies] = {kLvEast0 + 1500.0, kLvEast0 + 3900.0, kLvEast0 + 6300.0,
                                        kLvEast0 + 8700.0};
constexpr double kLvTieStep = 10.0;
constexpr int kLvTieStations = 201;
constexpr double kLvTieNorth0 = kLvNorth0 - 50.0;
// Times: the lines walked as in the survey (five a day from 08:00, a
// reading every 12 s here), the ties on the day after, from 08:00.
constexpr int kLvLinesPerDay = 5;
constexpr int kLvDayStart = 8 * 3600;
constexpr int kLvReading = 12;
constexpr int kLvBreak = 600;
constexpr int kLvTieReading = 6;
constexpr int kLvDateFormat = 5;
constexpr int kLvTimeFormat = 2;

} // namespace

double SampleLineLevelError(int line)
{
    // A few nT either way, different on every line, from a fixed rule so
    // the tests know them.
    return std::round(100.0 * (7.0 * std::sin(1.7 * line + 0.3) + 2.0 * ((line % 3) - 1))) / 100.0;
}

double SampleTieLevelError(int tie)
{
    constexpr double errors[kLvTies] = {0.0, 1.5, -1.2, 0.8};
    // An index outside the table gives 0.0, the same as tie 0, instead of reading past the array.
    return tie >= 0 && tie < kLvTies ? errors[tie] : 0.0;
}

bool WriteSampleMagLevel(const QString& path, QString& error)
{
    RemoveSampleDatabase(path);
    ZrDataBase db;
    db.SetCreateDateTime();
    const int x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int date = db.AddChannel(QStringLiteral("Date"), ZR_STYLE_NUMERIC);
    const int time = db.AddChannel(QStringLiteral("Time"), ZR_STYLE_NUMERIC);
    const int mag = db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    if (x < 0 || y < 0 || date < 0 || time < 0 || mag < 0) {
        error = db.GetLastError();
        return false;
    }
    for (int c : {x, y}) {
        db.SetChannelUnit(c, QStringLiteral("m"));
        db.SetChannelDecimals(c, 2);
    }
    db.SetChannelUnit(mag, QStringLiteral("nT"));
    db.SetChannelDecimals(mag, 2);
    db.SetChannelFormat(date, kLvDateFormat);
    db.SetChannelFormat(time, kLvTimeFormat);
    db.SetChannelDecimals(time, 0);
    db.SetXIndex(x);
    db.SetYIndex(y);
    db.SetProjName(QStringLiteral("WGS 84 / UTM zone 50N"));
    db.SetProjParam(QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));

    std::mt19937 random(20241218u);
    std::normal_distribution<double> noise(0.0, 0.35);
    // Adds one line and fills its channels. The five vectors behind columns must follow the order
    // of targets and be equally long, since the size of the first is the reading count for them
    // all. Filling stops at the first channel that fails.
    const auto write = [&](const QString& type, const QString& number, const std::vector<double>* columns) {
        const int n = int(columns[0].size());
        const int index = db.AddLine(n, type, number);
        ZrLine* line = index < 0 ? nullptr : db.GetLine(index);
        const int targets[5] = {x, y, date, time, mag};
        bool ok = line != nullptr;
        for (int c = 0; c < 5 && ok; ++c)
            ok = line->GetChannel(targets[c])->SetChannelData(columns[c].data(), n);
        if (!ok)
            error = db.GetLastError();
        return ok;
    };
    for (int l = 0; l < kLvLines; ++l) {
        std::vector<double> cols[5];
        for (auto& c : cols)
            c.resize(kLvStations);
        const int day = l / kLvLinesPerDay;
        double dayValue = 0;
        if (!ProcessTools::SetYYMMDD(2024, 12, 10 + day, dayValue)) {
            error = QStringLiteral("The survey's day %1 is no calendar day.").arg(day + 1);
            return false;
        }
        const int start = kLvDayStart + (l % kLvLinesPerDay) * (kLvStations * kLvReading + kLvBreak);
        const double north = kLvNorth0 + kLvLineStep * l;
        const bool westward = l % 2 == 1;
        for (int p = 0; p < kLvStations; ++p) {
            // Odd lines start at their east end, station 499 at easting 509,980. Time follows p,
            // not station, so it rises along the stored readings in both directions.
            const int station = westward ? kLvStations - 1 - p : p;
            const double east = kLvEast0 + kLvStation * station;
            const std::size_t k = std::size_t(p);
            cols[0][k] = SampleFixed(east, 2);
            // The track sways up to 1.5 m about the line. Mag is computed from this stored
            // northing, so this column must be filled first.
            cols[1][k] = SampleFixed(north + 1.5 * std::sin(east / 700.0), 2);
            cols[2][k] = dayValue;
            cols[3][k] = SampleTimeOfDay(start + p * kLvReading);
            cols[4][k] = SampleFixed(SampleTotalField(east, cols[1][k], 0.0) + SampleLineLevelError(l) + noise(random), 2);
        }
        if (!write(QStringLiteral("Line"), QString::number(1000 + 10 * l), cols))
            return false;
    }
    double tieDay = 0;
    ProcessTools::SetYYMMDD(2024, 12, 14, tieDay);
    for (int t = 0; t < kLvTies; ++t) {
        std::vector<double> cols[5];
        for (auto& c : cols)
            c.resize(kLvTieStations);
        const int start = kLvDayStart + t * (kLvTieStations * kLvTieReading + kLvBreak);
        const bool southward = t % 2 == 1;
        for (int p = 0; p < kLvTieStations; ++p) {
            const int station = southward ? kLvTieStations - 1 - p : p;
            const double north = kLvTieNorth0 + kLvTieStep * station;
            const std::size_t k = std::size_t(p);
            // On a tie the easting sways instead, by up to 2 m, and must likewise be filled before
            // Mag.
            cols[0][k] = SampleFixed(kLvTieEast[t] + 2.0 * std::sin(north / 300.0), 2);
            cols[1][k] = SampleFixed(north, 2);
            cols[2][k] = tieDay;
            cols[3][k] = SampleTimeOfDay(start + p * kLvTieReading);
            cols[4][k] = SampleFixed(SampleTotalField(cols[0][k], north, 0.0) + SampleTieLevelError(t) + noise(random), 2);
        }
        if (!write(QStringLiteral("Tie"), QString::number(t + 1), cols))
            return false;
    }
    db.SetIndex(0);
    if (!db.SaveAsFile(path)) {
        error = db.GetLastError();
        return false;
    }
    return true;
}

} // namespace zr
