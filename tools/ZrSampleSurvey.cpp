/*
 * Builds a synthetic ground magnetic survey and writes it as a line database, along with a
 * polygon, a one-line copy, a CSV export and field notes. WriteSampleSurvey computes the readings
 * from the constants and TotalField, adds seeded noise and saves them. WriteSampleFlight and
 * WriteSampleSurveyCsv read a saved database back, so it has to exist before they run. The polygon
 * depends only on the dipole constants, and the notes are fixed text. Coordinates, fields and
 * times go through SampleFixed or SampleTimeOfDay before they are stored, so a stored double
 * equals what its text reads back as.
 */
#include "tools/ZrSampleSurvey.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <system_error>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/paths/ZrPath.h"

namespace zr {

// The rounding step is the power of ten two places below the leading digit: 1234 gives
// floor(log10) = 3, a step of 10 and the result 1230, while 0.045678 gives a step of 0.0001 and
// 0.0457. The value has to be positive, since log10 has no finite result for zero or below.
double SampleThreeDigits(double v)
{
    const double scale = std::pow(10.0, std::floor(std::log10(v)) - 2.0);
    return std::round(v / scale) * scale;
}

void RemoveSampleDatabase(const QString& path)
{
    // A missing file only makes QFile::remove return false, which is ignored, so a first run with
    // nothing to replace goes through.
    for (const QString& old : {path, zr::BackupPath(path), path + QStringLiteral(".xml")})
        QFile::remove(old);
}

double SampleFixed(double v, int decimals)
{
    // 2.0 / 3 with two decimals becomes "0.67" and then the double nearest to 0.67. A number whose
    // text does not fit the 64 characters, such as 1e80, makes to_chars fail and comes back
    // unrounded. Neither conversion depends on the locale.
    char buf[64];
    const auto w = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    double back = v;
    if (w.ec == std::errc())
        std::from_chars(buf, w.ptr, back);
    return back;
}

double SampleTimeOfDay(int seconds)
{
    // 28803 seconds give 8, 0 and 3, so "08:00:03". Parsing that text, instead of dividing by
    // 3600.0, yields the very double the format's own reader produces, without a difference in the
    // last bits.
    const QString text = QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return ProcessTools::FormatStr2Val(2, text); // 2: the built-in "hh:mm:ss" format
}

namespace {

constexpr int kLines = 20;
// At 5 m between readings a line spans 1999 * 5 = 9995 m. WriteSampleFlight uses kLines * kPoints
// as its upper limit, so both constants matter there too.
constexpr int kPoints = 2000;
constexpr int kSensors = 10;
constexpr double kStation = 5.0;     // m between readings
constexpr double kLineStep = 100.0;  // m between lines
constexpr double kEast0 = 500000.0;
constexpr double kNorth0 = 3500000.0;

// The strong, shallow dipole of the survey: its centre, depth and moment.
constexpr double kDipoleEast = kEast0 + 4200.0;
// 900 m north and 4200 m east put the dipole under the nominal track of the tenth line (l = 9) at
// station 840, so one line passes straight over the peak.
constexpr double kDipoleNorth = kNorth0 + 900.0;
constexpr double kDipoleDepth = 60.0;
// Straight above, at ground level, this gives 2 * 2.4e8 / 60^3, about 2222 nT; 300 m away it is
// down to about -7 nT.
constexpr double kDipoleMoment = 2.4e8;
// Radius of the polygon drawn around it: the anomaly has faded to a few nT.
constexpr double kDipolePolygonRadius = 300.0;

// The field days: five lines a day from 08:00, a reading every 3 s, ten
// minutes between lines, from 10 December 2024.
constexpr int kLinesPerDay = 5;
constexpr int kDayStartSeconds = 8 * 3600;
constexpr int kReadingSeconds = 3;
constexpr int kBreakSeconds = 600;
constexpr int kFirstYear = 2024;
constexpr int kFirstMonth = 12;
constexpr int kFirstDay = 10;
// With the present values the sum is 28800 + 5 * (6000 + 600) = 61800 s, or 17:10. Past midnight
// SampleTimeOfDay would be handed hours of 24 and more.
static_assert(kDayStartSeconds + kLinesPerDay * (kPoints * kReadingSeconds + kBreakSeconds) < 24 * 3600,
              "a field day ends before midnight");

// Decimals the columns are measured to (and written with).
constexpr int kCoordinateDecimals = 2;
constexpr int kFieldDecimals = 2;
// Positions of the built-in "yyyy/mm/dd" and "hh:mm:ss" data formats.
constexpr int kDateFormat = 5;
constexpr int kTimeFormat = 2;

double Fixed(double v, int decimals) { return SampleFixed(v, decimals); }
double TimeOfDay(int seconds) { return SampleTimeOfDay(seconds); }

// A buried vertical magnetic dipole seen at the pole: the field at
// horizontal distance r and height h above a source of moment m at depth d.
double DipoleField(double m, double r2, double depth)
{
    // The result is positive above the source and changes sign where r2 equals 2 * z * z, for a
    // depth of 60 m at a distance of about 85 m. A depth above zero keeps the divisor from
    // vanishing at r2 = 0.
    const double z = depth;
    const double d2 = r2 + z * z;
    return m * (2.0 * z * z - r2) / std::pow(d2, 2.5);
}

// Total field at (east, north) `lift` metres above the ground.
double TotalField(double east, double north, double lift)
{
    // The background rises 1.5 nT per kilometre eastward and falls 0.8 nT per kilometre northward.
    const double regional = 50210.0 + 0.0015 * (east - kEast0) - 0.0008 * (north - kNorth0);
    const auto body = [&](double ce, double cn, double depth, double moment) {
        const double de = east - ce;
        const double dn = north - cn;
        // Raising the sensor is the same as burying the source deeper: at 4.5 m, the top of the
        // array, the strong dipole's peak drops from about 2222 to 1789 nT.
        return DipoleField(moment, de * de + dn * dn, depth + lift);
    };
    // The second body has a negative moment and lies at 120 m, so it shows as a broader low of
    // about -347 nT.
    return regional + body(kDipoleEast, kDipoleNorth, kDipoleDepth, kDipoleMoment)
           + body(kEast0 + 7100.0, kNorth0 + 1400.0, 120.0, -3.0e8);
}

}  // namespace

double SampleTotalField(double east, double north, double lift) { return TotalField(east, north, lift); }

bool WriteSampleSurvey(const QString& path, QString& error)
{
    // The earlier sample is removed before the new one is built, so it does not come back when a
    // later step fails. The path is not used again until SaveAsFile.
    RemoveSampleDatabase(path);

    ZrDataBase db;
    const int x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int z = db.AddChannel(QStringLiteral("Z"), ZR_STYLE_NUMERIC);
    const int date = db.AddChannel(QStringLiteral("Date"), ZR_STYLE_NUMERIC);
    const int time = db.AddChannel(QStringLiteral("Time"), ZR_STYLE_NUMERIC);
    const int mag = db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    std::vector<int> sensors;
    // The size check guards the loops below, which index sensors from 0 to kSensors - 1.
    if (x < 0 || y < 0 || z < 0 || date < 0 || time < 0 || mag < 0
        || !db.AddArrayChannel(QStringLiteral("Sensor"), kSensors, 1, sensors) || int(sensors.size()) != kSensors) {
        error = db.GetLastError();
        return false;
    }
    for (int c : {x, y, z})
        db.SetChannelUnit(c, QStringLiteral("m"));
    db.SetChannelUnit(mag, QStringLiteral("nT"));
    for (int c : sensors) {
        db.SetChannelUnit(c, QStringLiteral("nT"));
        db.SetChannelDecimals(c, kFieldDecimals);
    }
    for (int c : {x, y, z})
        db.SetChannelDecimals(c, kCoordinateDecimals);
    db.SetChannelDecimals(mag, kFieldDecimals);
    db.SetChannelFormat(date, kDateFormat);
    // Time of day in decimal hours, shown as a time.
    db.SetChannelFormat(time, kTimeFormat);
    // Readings fall on whole seconds, so the time needs no fraction.
    db.SetChannelDecimals(time, 0);
    db.SetXIndex(x);
    db.SetYIndex(y);
    db.SetZIndex(z);
    db.SetProjName(QStringLiteral("WGS 84 / UTM zone 50N"));
    db.SetProjParam(QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));

    // The values depend on the order of the draws as well as on the seed: each reading takes one
    // for Mag and then one for each of the ten sensors. An extra draw, or a swapped loop, changes
    // the noise of the readings that follow.
    std::mt19937 random(20241214u);
    std::normal_distribution<double> noise(0.0, 0.35);
    // These buffers are shared by the lines; the reading loop overwrites all kPoints entries
    // before they are handed over again.
    std::vector<double> xs(kPoints), ys(kPoints), zs(kPoints), ds(kPoints), ts(kPoints), fs(kPoints);
    std::vector<std::vector<double>> sensorValues(kSensors, std::vector<double>(kPoints));
    for (int l = 0; l < kLines; ++l) {
        // Line numbers run from 1000 to 1190 in steps of 10.
        const int index = db.AddLine(kPoints, QStringLiteral("Line"), QString::number(1000 + 10 * l));
        ZrLine* line = index < 0 ? nullptr : db.GetLine(index);
        if (!line) {
            error = db.GetLastError();
            return false;
        }
        // The crew walks five lines a day from eight in the morning, with a
        // break between lines: the survey takes four days.
        const int day = l / kLinesPerDay;
        // Line l = 6 is the second line of the second day: day is 1 and the start is 28800 + 1 *
        // 6600 = 35400 s, or 09:50.
        const int lineStart = kDayStartSeconds + (l % kLinesPerDay) * (kPoints * kReadingSeconds + kBreakSeconds);
        double dayValue = 0.0;
        if (!ProcessTools::SetYYMMDD(kFirstYear, kFirstMonth, kFirstDay + day, dayValue)) {
            error = QStringLiteral("The survey's day %1 is no calendar day.").arg(day + 1);
            return false;
        }
        const double north = kNorth0 + kLineStep * l;
        // Lines are walked back and forth.
        const bool westward = l % 2 == 1;
        for (int p = 0; p < kPoints; ++p) {
            // On odd lines the first reading is at the east end: p = 0 gives station 1999 and east
            // 509995. Time therefore still grows with p while X falls.
            const int station = westward ? kPoints - 1 - p : p;
            const double east = kEast0 + kStation * station;
            xs[size_t(p)] = Fixed(east, kCoordinateDecimals);
            // The track wanders up to 1.5 m about the nominal line. Only the stored Y carries
            // this; the field below is computed at the nominal north.
            ys[size_t(p)] = Fixed(north + 1.5 * std::sin(east / 700.0), kCoordinateDecimals);
            zs[size_t(p)] = Fixed(320.0 + 25.0 * std::sin((east - kEast0) / 1900.0)
                                      + 12.0 * std::cos((north - kNorth0) / 800.0),
                                  kCoordinateDecimals);
            ds[size_t(p)] = dayValue;
            ts[size_t(p)] = TimeOfDay(lineStart + p * kReadingSeconds);
            // Noise is added before rounding, so the stored value has exactly the column's
            // decimals. The first sensor has the same lift of 0 but its own noise, so it differs
            // slightly from Mag.
            fs[size_t(p)] = Fixed(TotalField(east, north, 0.0) + noise(random), kFieldDecimals);
            for (int s = 0; s < kSensors; ++s)
                sensorValues[size_t(s)][size_t(p)] =
                    Fixed(TotalField(east, north, 0.5 * s) + noise(random), kFieldDecimals);
        }
        // The chain stops at the first column that fails, and ok then keeps the sensor loop from
        // starting.
        bool ok = line->GetChannel(x)->SetChannelData(xs.data(), kPoints)
                  && line->GetChannel(y)->SetChannelData(ys.data(), kPoints)
                  && line->GetChannel(z)->SetChannelData(zs.data(), kPoints)
                  && line->GetChannel(date)->SetChannelData(ds.data(), kPoints)
                  && line->GetChannel(time)->SetChannelData(ts.data(), kPoints)
                  && line->GetChannel(mag)->SetChannelData(fs.data(), kPoints);
        for (int s = 0; s < kSensors && ok; ++s)
            ok = line->GetChannel(sensors[size_t(s)])->SetChannelData(sensorValues[size_t(s)].data(), kPoints);
        if (!ok) {
            error = db.GetLastError();
            return false;
        }
    }
    db.SetIndex(0);
    db.SetCreateDateTime();
    if (!db.SaveAsFile(path)) {
        error = db.GetLastError();
        return false;
    }
    return true;
}

bool WriteSampleDipolePolygon(const QString& path, QString& error)
{
    // An octagon around the dipole, vertices on the circle, in ".ply" form.
    QByteArray text = "poly 1 Dipole\r\n";
    // Vertices run counter-clockwise from due east; k = 1 gives 504412 and 3501112 after rounding
    // to whole metres. The first vertex is not repeated at the end.
    for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265358979323846 / 4.0;
        const double east = std::round(kDipoleEast + kDipolePolygonRadius * std::cos(a));
        const double north = std::round(kDipoleNorth + kDipolePolygonRadius * std::sin(a));
        text += QByteArray::number(east, 'f', 0) + '\t' + QByteArray::number(north, 'f', 0) + "\r\n";
    }
    QSaveFile file(path);
    // QSaveFile replaces the target only in commit, so a failed open or write leaves an existing
    // polygon file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool WriteSampleFlight(const QString& surveyPath, const QString& flightPath, QString& error)
{
    ZrDataBase survey;
    if (!survey.ReadFile(surveyPath)) {
        error = survey.GetLastError();
        return false;
    }
    RemoveSampleDatabase(flightPath);

    // The survey's columns, arrays and coordinate set-up.
    ZrDataBase flight;
    const int channels = survey.GetChannelCount();
    // Each column must get the same index in the flight as in the survey, because the X, Y and Z
    // indexes and the copy loop below use one number for both. The first member of an array
    // creates the whole array, and later members are found by name and skipped. With six plain
    // columns followed by ten sensors, c = 6 makes the array and c = 7 to 15 only copy their
    // heads.
    for (int c = 0; c < channels; ++c) {
        ChannelHead head;
        survey.GetChannelHead(c, head);
        if (head.arrayLabel.isEmpty()) {
            if (flight.AddChannel(head.name, head.dataStyle) != c) {
                error = flight.GetLastError();
                return false;
            }
        } else if (flight.GetChannelIndex(head.name) < 0) {
            std::vector<int> members;
            survey.GetArChannelIndex(head.arrayLabel, members);
            std::vector<int> made;
            if (!flight.AddArrayChannel(head.arrayLabel, int(members.size()), 1, made) || made.empty()
                || made.front() != c) {
                error = flight.GetLastError();
                return false;
            }
        }
        flight.SetChannelHead(c, head);
    }
    const int lineName = flight.AddChannel(QStringLiteral("LineName"), ZR_STYLE_TEXT);
    // The text column has to land right behind the copied ones; any other index means the two
    // column sets have drifted apart.
    if (lineName != channels) {
        error = flight.GetLastError();
        return false;
    }
    flight.SetXIndex(survey.GetXIndex());
    flight.SetYIndex(survey.GetYIndex());
    flight.SetZIndex(survey.GetZIndex());
    flight.SetProjName(survey.GetProjName());
    flight.SetProjParam(survey.GetProjParam());

    // The lines one after the other, as they were walked.
    long long total = 0;
    for (int l = 0; l < survey.GetLineCount(); ++l)
        total += survey.GetLine(l)->GetPointCount();
    // The limit is 20 * 2000 = 40000 readings, which also makes the narrowing of total to int
    // harmless. A larger survey is refused.
    const int index = total <= kLines * kPoints ? flight.AddLine(int(total), QStringLiteral("Defined"),
                                                                 QStringLiteral("Flight1"))
                                                : -1;
    ZrLine* line = index < 0 ? nullptr : flight.GetLine(index);
    if (!line) {
        error = flight.GetLastError();
        return false;
    }
    for (int c = 0; c < channels; ++c) {
        std::vector<double> values;
        values.reserve(size_t(total));
        for (int l = 0; l < survey.GetLineCount(); ++l) {
            ZrLine* from = survey.GetLine(l);
            std::vector<double> part = from->GetChannel(c)->GetChannelValues();
            // Short columns are padded with nulls to the line's point count. Without this, a
            // column with 1990 values in a line of 2000 would pull the readings of the following
            // lines up by ten rows.
            part.resize(size_t(from->GetPointCount()), ZR_NULL_VALUE);
            values.insert(values.end(), part.begin(), part.end());
        }
        if (!line->GetChannel(c)->SetChannelData(values.data(), int(values.size()))) {
            error = flight.GetLastError();
            return false;
        }
    }
    std::vector<QString> names;
    names.reserve(size_t(total));
    // Lines are visited in the same order as for the values, and each name is repeated once per
    // reading, so row n of LineName belongs to row n of the other columns.
    for (int l = 0; l < survey.GetLineCount(); ++l)
        names.insert(names.end(), size_t(survey.GetLine(l)->GetPointCount()), survey.GetLineFullName(l));
    if (!line->GetChannel(lineName)->SetChannelTexts(names)) {
        error = flight.GetLastError();
        return false;
    }
    flight.SetIndex(0);
    flight.SetCreateDateTime();
    if (!flight.SaveAsFile(flightPath)) {
        error = flight.GetLastError();
        return false;
    }
    return true;
}

namespace {

// A value as the column shows it: a date or time in the column's format,
// a number with the column's decimals and never an exponent.
void AppendValue(QByteArray& out, const ChannelHead& head, double v)
{
    // Nothing is appended for a null or non-finite value, which leaves an empty field between the
    // commas.
    if (v == ZR_NULL_VALUE || !std::isfinite(v))
        return;
    if (head.format != 0) {
        out += ProcessTools::FormatVal2Str(head.format, head.decimals, v).toUtf8();
        return;
    }
    // The largest double has 309 digits before the point; with a sign, the point and at most 12
    // decimals it still fits.
    char buf[400];
    const auto w = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(head.decimals, 0, 12));
    if (w.ec == std::errc())
        out.append(buf, int(w.ptr - buf));
}

} // namespace

bool WriteSampleSurveyCsv(const QString& databasePath, const QString& csvPath, QString& error)
{
    ZrDataBase db;
    if (!db.ReadFile(databasePath)) {
        error = db.GetLastError();
        return false;
    }
    const int channels = db.GetChannelCount();
    std::vector<ChannelHead> heads(static_cast<size_t>(channels));
    QByteArray text = "Line";
    for (int c = 0; c < channels; ++c) {
        db.GetChannelHead(c, heads[size_t(c)]);
        text += ',' + db.GetChannelName(c).toUtf8();
    }
    text += "\r\n";
    QSaveFile file(csvPath);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    for (int l = 0; l < db.GetLineCount(); ++l) {
        ZrLine* line = db.GetLine(l);
        // Type "Line" and number "1000" give "L1000".
        const QByteArray name = line->GetLineStyle().left(1).toUtf8() + line->GetLineNo().toUtf8();
        std::vector<std::vector<double>> values(static_cast<size_t>(channels));
        const int points = line->GetPointCount();
        for (int c = 0; c < channels; ++c) {
            values[size_t(c)].resize(size_t(points));
            // A column may return fewer values than the line has points, or a negative count; it
            // is cut to what arrived, and the row loop leaves the remaining fields empty but still
            // writes their commas.
            const int got = line->GetChannel(c)->GetChannelData(values[size_t(c)].data(), points);
            values[size_t(c)].resize(size_t(std::max(got, 0)));
        }
        for (int p = 0; p < points; ++p) {
            text += name;
            for (int c = 0; c < channels; ++c) {
                text += ',';
                if (size_t(p) < values[size_t(c)].size())
                    AppendValue(text, heads[size_t(c)], values[size_t(c)][size_t(p)]);
            }
            text += "\r\n";
        }
        // The text goes out once per line to keep only one line's rows in memory; the header
        // leaves with the first line. Returning before commit discards what was written and keeps
        // an earlier file.
        if (file.write(text) != text.size()) {
            error = file.errorString();
            return false;
        }
        text.clear();
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool WriteSampleSurveyNotes(const QString& path, QString& error)
{
    // The figures repeat the constants at the top by hand (20 lines, five a day, hence 10 to 13
    // December), so a change there needs one here.
    static const char kNotes[] =
        "Ground magnetic survey - field notes\r\n"
        "Crew: two operators, one base station\r\n"
        "Dates: 2024/12/10 to 2024/12/13, five lines a day from 08:00\r\n"
        "Lines: 20 east-west lines, 100 m apart, readings every 5 m\r\n"
        "Sensors: total field and a vertical array of ten sensors 0.5 m apart\r\n"
        "Base station: diurnal drift under 5 nT a day, no magnetic storms\r\n"
        "Remarks: strong shallow dipole near the survey's centre; fence line at the north edge\r\n";
    QSaveFile file(path);
    // sizeof counts the closing NUL, which must not reach the file; it works because kNotes is an
    // array and not a pointer.
    const qint64 size = qint64(sizeof(kNotes) - 1);
    if (!file.open(QIODevice::WriteOnly) || file.write(kNotes, size) != size || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace zr
