/*
 * Corrects readings and positions for how a sensor is carried: time lag, heading effect, towing
 * distance and fixed offsets, and takes the gradient between two sensors. Work along a line is
 * done separately in each unbroken run of valid samples, so nothing is interpolated across a null.
 * Headings come from TrackHeading; CloverleafTable or a file supplies the heading table, which
 * ApplyHeadingCorrection subtracts through HeadingCorrectionAt. The position functions share
 * helpers that work either on the WGS84 ellipsoid or in a projected plane. Tables must be sorted
 * by heading, as both the cloverleaf and the parser leave them.
 */
#include "libs/processing/corrections/SensorCorrections.h"

#include "libs/processing/filters/FilterSupport.h"
#include "libs/processing/filters/ProfileFilters.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <geodesic.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace zr::proc {

namespace {

constexpr double kSensorDegToRad = std::numbers::pi / 180.0;
// At most this many rows in a heading table: one per tenth of a degree.
constexpr std::size_t kSensorMaxTableRows = 3600;
// A heading table file is a few hundred bytes; anything past this is not one.
constexpr qint64 kSensorMaxTableBytes = 1 << 20;

// Built on first use and then shared read-only; C++ guarantees that the static is initialised once
// even when threads race to it.
const geod_geodesic& SensorWgs84()
{
    static const geod_geodesic g = [] {
        geod_geodesic geod{};
        geod_init(&geod, 6378137.0, 1.0 / 298.257223563);
        return geod;
    }();
    return g;
}

// Brings any finite angle into 0 up to but not including 360: -90 gives 270 and 360 gives 0.
double SensorWrapHeading(double degrees)
{
    double h = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its argument, so a negative angle needs a full turn added.
    if (h < 0)
        h += 360.0;
    // Round-off just short of a full turn is north.
    if (h >= 360.0 - 1e-9)
        h = 0;
    return h;
}

// In geographic mode y is a latitude, which the geodesic routines need within 90 degrees of the
// equator. Longitude needs no limit, because they reduce it themselves.
bool SensorValidPosition(double x, double y, bool geographic)
{
    if (IsNullValue(x) || IsNullValue(y))
        return false;
    return !geographic || std::fabs(y) <= 90.0;
}

// Azimuth and length from (x1, y1) to (x2, y2).
void SensorInverse(double x1, double y1, double x2, double y2, bool geographic, double& azimuth, double& length)
{
    if (geographic) {
        double azi2 = 0;
        geod_inverse(&SensorWgs84(), y1, x1, y2, x2, &length, &azimuth, &azi2);
    } else {
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        length = std::hypot(dx, dy);
        // The arguments are dx, dy rather than the usual dy, dx, which gives an angle clockwise
        // from north: a step due east gives 90. The result can be negative, so a caller that needs
        // a heading wraps it.
        azimuth = std::atan2(dx, dy) / kSensorDegToRad;
    }
}

// The point `length` metres from (x, y) along `azimuth` (negative: back).
void SensorDirect(double x, double y, double azimuth, double length, bool geographic, double& outX, double& outY)
{
    if (geographic) {
        double lat = 0, lon = 0, azi2 = 0;
        geod_direct(&SensorWgs84(), y, x, azimuth, length, &lat, &lon, &azi2);
        outX = lon;
        outY = lat;
    } else {
        // Sine goes with x and cosine with y, matching the azimuth clockwise from north in
        // SensorInverse.
        const double a = azimuth * kSensorDegToRad;
        outX = x + length * std::sin(a);
        outY = y + length * std::cos(a);
    }
}

} // namespace

// Each output is the input read at t + lag, linear between samples and null where that time leaves
// the sample's own run. With times 0, 1, 2, values 10, 20, 30 and a lag of 0.5, the output is 15,
// 25, null.
bool LagShift(std::span<const double> t, std::span<const double> in, double lag, std::span<double> out)
{
    if (t.size() != in.size() || out.size() != in.size() || !std::isfinite(lag))
        return false;
    const std::size_t n = in.size();
    auto valid = [&](std::size_t i) { return !IsNullValue(t[i]) && !IsNullValue(in[i]); };
    bool increasing = true;
    // The times must rise strictly within a run, both for the forward-only search and to keep the
    // divisor above zero. Runs are not compared with each other. This pass comes first so that a
    // refusal leaves `out` unwritten.
    detail::ForEachRun(n, valid, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b + 1; i < e; ++i)
            if (!(t[i] > t[i - 1]))
                increasing = false;
    });
    if (!increasing)
        return false;
    std::vector<double> storage;
    // `out` is filled with nulls before the values are read, so from here on they are read through
    // src. The times are still read from t directly, so t must not share memory with `out`.
    const std::span<const double> src = detail::ReadableInput(in, out, storage);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    detail::ForEachRun(n, valid, [&](std::size_t b, std::size_t e) { runs.emplace_back(b, e); });
    std::fill(out.begin(), out.end(), kNullValue);
    for (const auto& [b, e] : runs) {
        std::size_t k = b; // t[k] <= target, moved forward only
        for (std::size_t i = b; i < e; ++i) {
            const double target = t[i] + lag;
            if (target < t[b] || target > t[e - 1])
                continue;
            while (k + 1 < e && t[k + 1] <= target)
                ++k;
            // At the run's last time there is no next sample to interpolate towards, and on an
            // exact match none is needed.
            if (k + 1 >= e || t[k] == target) {
                out[i] = src[k];
                continue;
            }
            const double f = (target - t[k]) / (t[k + 1] - t[k]);
            out[i] = src[k] + f * (src[k + 1] - src[k]);
        }
    }
    return true;
}

// Each heading runs from the previous sample to the next, or over one step at the ends of a run.
// The projected points (0,0), (0,10), (10,10) give 0, 45 and 90. A run of one sample has no
// direction and stays null.
bool TrackHeading(std::span<const double> x, std::span<const double> y, bool geographic, std::span<double> heading)
{
    if (x.size() != y.size() || heading.size() != x.size())
        return false;
    // The output is cleared before the positions are read, so `heading` must not overlap x or y.
    std::fill(heading.begin(), heading.end(), kNullValue);
    auto valid = [&](std::size_t i) { return SensorValidPosition(x[i], y[i], geographic); };
    detail::ForEachRun(x.size(), valid, [&](std::size_t b, std::size_t e) {
        if (e - b < 2)
            return;
        for (std::size_t i = b; i < e; ++i) {
            const std::size_t p = i > b ? i - 1 : i;
            const std::size_t q = i + 1 < e ? i + 1 : i;
            double azimuth = 0, length = 0;
            SensorInverse(x[p], y[p], x[q], y[q], geographic, azimuth, length);
            // Coincident points have no direction, so the null from the fill is kept.
            if (length > 0)
                heading[i] = SensorWrapHeading(azimuth);
        }
    });
    return true;
}

// Interpolates round the circle, so the last and first rows are neighbours across north. With rows
// 10 → 2 and 350 → -2, heading 0 has lo = 350, hi = 10, a span of 20 and f = 0.5, giving 0. The
// rows must be sorted by heading.
double HeadingCorrectionAt(const HeadingTable& table, double heading)
{
    if (table.empty())
        return 0;
    if (table.size() == 1)
        return table.front().correction;
    const double h = SensorWrapHeading(heading);
    // upper_bound passes a row equal to h, so that row becomes lo, f is 0 and its correction comes
    // back exactly.
    const auto upper = std::upper_bound(table.begin(), table.end(), h,
                                        [](double v, const HeadingCorrection& row) { return v < row.heading; });
    const HeadingCorrection& hi = upper == table.end() ? table.front() : *upper;
    const HeadingCorrection& lo = upper == table.begin() ? table.back() : *(upper - 1);
    // Wrapping the difference makes the span across north positive: 10 - 350 = -340 becomes 20.
    const double span = SensorWrapHeading(hi.heading - lo.heading);
    if (span <= 0)
        return lo.correction;
    const double f = SensorWrapHeading(h - lo.heading) / span;
    return lo.correction + f * (hi.correction - lo.correction);
}

// Averages each pass to one heading and one level, merges passes flown on nearly the same heading,
// and takes each group's departure from the mean of all groups as its correction. Groups averaging
// 102 and 98 give corrections of 2 and -2.
HeadingTable CloverleafTable(std::span<const CloverleafPass> passes, double mergeDegrees, QString* error)
{
    struct Pass {
        double heading;
        double level;
        double sinSum;
        double cosSum;
        int count;
    };
    std::vector<Pass> measured;
    for (const CloverleafPass& pass : passes) {
        const std::size_t n = std::min(pass.heading.size(), pass.field.size());
        double s = 0, c = 0;
        detail::CompensatedSum level;
        int count = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (IsNullValue(pass.heading[i]) || IsNullValue(pass.field[i]))
                continue;
            // Headings are averaged as unit vectors, because a plain mean of 359 and 1 would give
            // 180 instead of north.
            s += std::sin(pass.heading[i] * kSensorDegToRad);
            c += std::cos(pass.heading[i] * kSensorDegToRad);
            level.Add(pass.field[i]);
            ++count;
        }
        // When the unit vectors cancel, as for a pass flown equally in opposite directions, no
        // mean heading exists and the pass is dropped.
        if (count == 0 || std::hypot(s, c) < 1e-9 * count)
            continue;
        measured.push_back({SensorWrapHeading(std::atan2(s, c) / kSensorDegToRad), level.Value() / count, 0, 0, 1});
    }
    std::sort(measured.begin(), measured.end(), [](const Pass& a, const Pass& b) { return a.heading < b.heading; });
    // A merge width of 0 still joins passes with identical headings.
    const double merge = std::isfinite(mergeDegrees) ? std::clamp(mergeDegrees, 0.0, 90.0) : 0.0;
    // Passes of one heading gathered, each group keeping its passes' sums.
    std::vector<Pass> groups;
    for (const Pass& p : measured) {
        // The group's heading stays that of its first pass, so the width is measured from there
        // and a chain of close headings cannot stretch a group beyond it. With a merge of 10,
        // headings 0, 8 and 16 form two groups: 0 with 8, and 16.
        const double d = groups.empty() ? 360.0 : p.heading - groups.back().heading;
        if (!groups.empty() && d <= merge) {
            Pass& g = groups.back();
            g.sinSum += std::sin(p.heading * kSensorDegToRad);
            g.cosSum += std::cos(p.heading * kSensorDegToRad);
            g.level += p.level;
            ++g.count;
        } else {
            groups.push_back({p.heading, p.level, std::sin(p.heading * kSensorDegToRad),
                              std::cos(p.heading * kSensorDegToRad), 1});
        }
    }
    // The first and last groups meet across north.
    if (groups.size() >= 2 && groups.front().heading + 360.0 - groups.back().heading <= merge) {
        // Sorting put headings just east and just west of north at opposite ends. With 2 and 358
        // the distance is 2 + 360 - 358 = 4, so a merge of 5 joins them, and the summed vectors
        // point north.
        Pass& f = groups.front();
        const Pass& l = groups.back();
        f.sinSum += l.sinSum;
        f.cosSum += l.cosSum;
        f.level += l.level;
        f.count += l.count;
        groups.pop_back();
    }
    // Checked after the merge across north, which can itself reduce two groups to one.
    if (groups.size() < 2) {
        if (error)
            *error = QStringLiteral("A cloverleaf needs passes on at least two headings.");
        return {};
    }
    HeadingTable table;
    // Each group counts once in the mean, however many passes it holds, so a heading flown more
    // often does not pull the zero level towards itself.
    double mean = 0;
    for (const Pass& g : groups)
        mean += g.level / g.count;
    mean /= static_cast<double>(groups.size());
    for (const Pass& g : groups)
        table.push_back({SensorWrapHeading(std::atan2(g.sinSum, g.cosSum) / kSensorDegToRad), g.level / g.count - mean});
    // The group merged across north can end up with a heading just below 360 while still standing
    // first, so the order has to be restored for HeadingCorrectionAt.
    std::sort(table.begin(), table.end(),
              [](const HeadingCorrection& a, const HeadingCorrection& b) { return a.heading < b.heading; });
    return table;
}

// An empty table is refused here, although HeadingCorrectionAt would return 0 for it, so a missing
// calibration does not pass for a correction.
bool ApplyHeadingCorrection(std::span<const double> in, std::span<const double> heading, const HeadingTable& table,
                            std::span<double> out)
{
    if (heading.size() != in.size() || out.size() != in.size() || table.empty())
        return false;
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = IsNullValue(in[i]) || IsNullValue(heading[i]) ? kNullValue
                                                               : in[i] - HeadingCorrectionAt(table, heading[i]);
    return true;
}

// Seventeen significant digits let every finite double be read back unchanged. The first line
// begins with #, which ParseHeadingTable skips.
QByteArray FormatHeadingTable(const HeadingTable& table)
{
    QByteArray text = "# heading (degrees clockwise from north),correction (subtracted from the field)\r\n";
    for (const HeadingCorrection& row : table) {
        text += QByteArray::number(row.heading, 'g', 17);
        text += ',';
        text += QByteArray::number(row.correction, 'g', 17);
        text += "\r\n";
    }
    return text;
}

// Rows are collected in a local table and moved to `table` only after every check passes, so a
// failure leaves the caller's table as it was.
bool ParseHeadingTable(const QByteArray& text, HeadingTable& table, QString* error)
{
    auto fail = [&](qsizetype line, const QString& why) {
        if (error)
            *error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why;
        return false;
    };
    HeadingTable rows;
    // Each row's line (1-based) and heading as written, for messages.
    std::vector<qsizetype> rowLines;
    std::vector<double> rowGiven;
    const QByteArrayList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return left by splitting CRLF text at the line feed.
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArrayList fields = line.split(',');
        if (fields.size() != 2)
            return fail(i + 1, QStringLiteral("expected a heading and a correction separated by a comma"));
        bool okH = false, okC = false;
        const double h = fields[0].trimmed().toDouble(&okH);
        const double c = fields[1].trimmed().toDouble(&okC);
        if (!okH || !std::isfinite(h))
            return fail(i + 1, QStringLiteral("the heading is not a number"));
        if (!okC || !std::isfinite(c))
            return fail(i + 1, QStringLiteral("the correction is not a number"));
        if (h < 0 || h > 360)
            return fail(i + 1, QStringLiteral("the heading is outside 0 to 360 degrees"));
        if (rows.size() >= kSensorMaxTableRows)
            return fail(i + 1, QStringLiteral("more than %1 rows").arg(kSensorMaxTableRows));
        // 360 is accepted and stored as 0, so a file that gives both 0 and 360 is refused below as
        // a repeat. rowGiven keeps the 360 so that the message shows what was written.
        rows.push_back({SensorWrapHeading(h), c});
        rowLines.push_back(i + 1);
        rowGiven.push_back(h);
    }
    if (rows.empty())
        return fail(0, QStringLiteral("the file holds no heading and correction"));
    // Sorted by heading (file order among equals), a repeat sits next to the
    // row it repeats.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].heading < rows[b].heading; });
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (rows[order[k]].heading == rows[order[k - 1]].heading) {
            // The indices are file positions, so the larger one is the repeat and its line is the
            // one reported.
            const std::size_t later = std::max(order[k], order[k - 1]);
            return fail(rowLines[later],
                        QStringLiteral("the heading %1 is given twice").arg(QString::number(rowGiven[later], 'g', 17)));
        }
    }
    HeadingTable sorted;
    sorted.reserve(rows.size());
    for (std::size_t k : order)
        sorted.push_back(rows[k]);
    rows = std::move(sorted);
    table = std::move(rows);
    return true;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves an
// existing file intact. An error during write also makes commit fail, which is why the result of
// write is not tested by itself.
bool WriteHeadingTableFile(const QString& path, const HeadingTable& table, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(FormatHeadingTable(table));
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool ReadHeadingTableFile(const QString& path, HeadingTable& table, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kSensorMaxTableBytes) {
        if (error)
            *error = QStringLiteral("%1 is not a heading-correction file: it is too large.").arg(path);
        return false;
    }
    // The read has its own bound, so the memory used does not rest on the size reported above.
    const QByteArray text = file.read(kSensorMaxTableBytes + 1);
    QString why;
    if (!ParseHeadingTable(text, table, &why)) {
        if (error)
            *error = QStringLiteral("%1 is not a heading-correction file: %2").arg(QFileInfo(path).fileName(), why);
        return false;
    }
    return true;
}

// Places the sensor `layback` metres behind each position, measured along the track already
// travelled rather than straight back, so it follows the turns. Path length s is summed for each
// run, and the point at s[i] - layback is looked up. With s = 0, 10, 20 and a layback of 15, the
// third sample lands at 5, halfway along the first segment.
bool TowfishLayback(std::span<const double> x, std::span<const double> y, bool geographic, double layback,
                    int smoothWindow, std::span<double> outX, std::span<double> outY)
{
    const std::size_t n = x.size();
    if (y.size() != n || outX.size() != n || outY.size() != n || !std::isfinite(layback) || smoothWindow < 1)
        return false;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    detail::ForEachRun(n, [&](std::size_t i) { return SensorValidPosition(x[i], y[i], geographic); },
                       [&](std::size_t b, std::size_t e) { runs.emplace_back(b, e); });
    // The work is done on copies, and x and y are not read once the outputs are filled with nulls,
    // so outX and outY may be x and y themselves.
    std::vector<double> sx(x.begin(), x.end()), sy(y.begin(), y.end()), s(n, 0.0);
    for (const auto& [b, e] : runs) {
        if (smoothWindow > 1) {
            // Smoothing stays inside the run, so positions on the far side of a null do not enter
            // the average.
            const std::span<double> rx(sx.data() + b, e - b), ry(sy.data() + b, e - b);
            MovingAverage(x.subspan(b, e - b), smoothWindow, rx);
            MovingAverage(y.subspan(b, e - b), smoothWindow, ry);
        }
        for (std::size_t i = b + 1; i < e; ++i) {
            double azimuth = 0, length = 0;
            SensorInverse(sx[i - 1], sy[i - 1], sx[i], sy[i], geographic, azimuth, length);
            s[i] = s[i - 1] + length;
        }
    }
    std::fill(outX.begin(), outX.end(), kNullValue);
    std::fill(outY.begin(), outY.end(), kNullValue);
    for (const auto& [b, e] : runs) {
        // First and last segments of non-zero length, to go on past the ends.
        std::size_t first = b, last = e;
        // Segments of zero length have no azimuth, so standing still at either end of the run must
        // not set the direction of the extension.
        while (first + 1 < e && !(s[first + 1] > s[first]))
            ++first;
        while (last > b + 1 && !(s[last - 1] > s[last - 2]))
            --last;
        if (first + 1 >= e) { // the sensor never moved
            for (std::size_t i = b; i < e; ++i) {
                outX[i] = sx[i];
                outY[i] = sy[i];
            }
            continue;
        }
        std::size_t k = b; // s[k] <= target, moved forward only
        for (std::size_t i = b; i < e; ++i) {
            const double target = s[i] - layback;
            std::size_t from = 0, to = 0;
            // The track is extended backwards along its first moving segment. target - s[from] is
            // negative here, so SensorDirect steps back from the start.
            if (target < s[b]) {
                from = first;
                // Only a negative layback, a sensor ahead of the position, can reach past the end
                // of the run.
                to = first + 1;
            } else if (target > s[e - 1]) {
                from = last - 2;
                to = last - 1;
            } else {
                // s never decreases, so the targets do not either and k need not go back. Stepping
                // over equal values leaves k at the end of a stationary stretch, so the segment
                // used below has a length above zero.
                while (k + 1 < e && s[k + 1] <= target)
                    ++k;
                if (k + 1 >= e || s[k] == target) {
                    outX[i] = sx[k];
                    outY[i] = sy[k];
                    continue;
                }
                from = k;
                to = k + 1;
            }
            double azimuth = 0, length = 0;
            SensorInverse(sx[from], sy[from], sx[to], sy[to], geographic, azimuth, length);
            // The azimuth is that at the segment's start, so the distance is also measured from
            // there.
            SensorDirect(sx[from], sy[from], azimuth, target - s[from], geographic, outX[i], outY[i]);
        }
    }
    return true;
}

// Along and across become one distance and one angle added to the heading, with across positive to
// the right. For along = -3 and across = 4 the length is 5 and the turn about 126.87 degrees; on
// heading 0 in the plane the point moves 4 east and 3 south.
bool OffsetPositions(std::span<const double> x, std::span<const double> y, std::span<const double> heading,
                     bool geographic, double along, double across, std::span<double> outX, std::span<double> outY)
{
    const std::size_t n = x.size();
    if (y.size() != n || heading.size() != n || outX.size() != n || outY.size() != n || !std::isfinite(along) ||
        !std::isfinite(across))
        return false;
    const double length = std::hypot(along, across);
    const double turn = std::atan2(across, along) / kSensorDegToRad;
    for (std::size_t i = 0; i < n; ++i) {
        if (!SensorValidPosition(x[i], y[i], geographic) || IsNullValue(heading[i])) {
            outX[i] = kNullValue;
            outY[i] = kNullValue;
            continue;
        }
        double px = x[i], py = y[i];
        // With no offset the position is passed on exactly, without the rounding of a direct
        // solution.
        if (length > 0)
            SensorDirect(x[i], y[i], heading[i] + turn, length, geographic, px, py);
        outX[i] = px;
        outY[i] = py;
    }
    return true;
}

// The sign follows the order of the arguments: values of 50010 and 50000 with a separation of 2
// give 5, and swapping the sensors or negating the separation gives -5.
bool SensorGradient(std::span<const double> first, std::span<const double> second, double separation,
                    std::span<double> out)
{
    if (second.size() != first.size() || out.size() != first.size() || !std::isfinite(separation) ||
        separation == 0)
        return false;
    for (std::size_t i = 0; i < first.size(); ++i)
        out[i] = IsNullValue(first[i]) || IsNullValue(second[i]) ? kNullValue : (first[i] - second[i]) / separation;
    return true;
}

} // namespace zr::proc
