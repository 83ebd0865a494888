/*
 * Corrects survey samples against readings taken elsewhere or earlier: base stations, base
 * occupations and calibration points. ReferenceSeries::Assign builds a time-sorted series without
 * repeated times, and At interpolates in it. The diurnal, multi-station, resampling and drift
 * functions get their values through At, carrying a position hint from one sample to the next.
 * CalibrationTable does a similar lookup by meter reading instead of time. A series or table
 * yields only nulls until Assign has filled it.
 */
#include "libs/processing/corrections/ReferenceReadings.h"

#include "libs/processing/filters/ProfileFilters.h"

#include <geodesic.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <span>
#include <vector>

namespace zr::proc {

namespace {

bool RefValid(double v) { return !IsNullValue(v); }

} // namespace

bool ReferenceSeries::Assign(std::span<const double> times, std::span<const double> values)
{
    if (times.size() != values.size())
        return false;
    // Sorting indices rather than the values keeps each time paired with its value.
    std::vector<std::size_t> order;
    order.reserve(times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        if (RefValid(times[i]) && RefValid(values[i]))
            order.push_back(i);
    // The sort must be stable: among equal times the earliest in the input comes first, and that
    // is the one the loop below keeps.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    m_times.clear();
    m_values.clear();
    m_times.reserve(order.size());
    m_values.reserve(order.size());
    for (std::size_t i : order) {
        // Dropping repeats leaves the times strictly increasing, so At never divides by a zero
        // interval. Times 5, 3, 5 become 3, 5, with the value of the first 5.
        if (!m_times.empty() && m_times.back() == times[i])
            continue;
        m_times.push_back(times[i]);
        m_values.push_back(values[i]);
    }
    return true;
}

// Shifts accumulate: a second call adds to the first.
void ReferenceSeries::Shift(double seconds)
{
    for (double& t : m_times)
        t += seconds;
}

// A plain average over readings, not weighted by the time between them, so a densely sampled
// stretch counts for more.
double ReferenceSeries::Mean() const
{
    if (m_values.empty())
        return kNullValue;
    // Compensated sum: a million readings of tens of thousands of nT.
    double sum = 0.0, c = 0.0;
    for (double v : m_values) {
        // c holds what rounding added to or lost from the last sum, and is taken off the next
        // value. The order of these operations matters: simplified algebraically, c would be zero.
        const double y = v - c;
        const double t = sum + y;
        c = (t - sum) - y;
        sum = t;
    }
    return sum / static_cast<double>(m_values.size());
}

double ReferenceSeries::At(double t, double maxGap, std::size_t& hint) const
{
    const std::size_t n = m_times.size();
    if (n == 0 || !RefValid(t) || t < m_times.front() || t > m_times.back())
        return kNullValue;
    // The span check above leaves only the reading's own time here. From this point n is at least
    // 2, so n - 2 cannot wrap round.
    if (n == 1)
        return m_values[0];
    // Bracket [lo, lo + 1] with times[lo] <= t <= times[lo + 1]: the hint and
    // its neighbour first (increasing survey times), else a binary search.
    std::size_t lo = hint < n - 1 ? hint : n - 2;
    if (!(m_times[lo] <= t && t <= m_times[lo + 1])) {
        if (lo + 2 < n && m_times[lo + 1] <= t && t <= m_times[lo + 2]) {
            ++lo;
        } else {
            // upper_bound gives the first time after t, so the bracket starts one before it. For t
            // equal to the last time that would be n - 1, which the clamp brings back to n - 2 so
            // that lo + 1 stays in range.
            const auto it = std::upper_bound(m_times.begin(), m_times.end(), t);
            lo = static_cast<std::size_t>(it - m_times.begin());
            lo = lo == 0 ? 0 : lo - 1;
            if (lo > n - 2)
                lo = n - 2;
        }
    }
    hint = lo;
    const double t0 = m_times[lo], t1 = m_times[lo + 1];
    // The exact matches come before the gap test, so a reading beside a long gap still gives its
    // value. With readings at 0 and 600 s and maxGap 300, t = 600 gives the second reading and t =
    // 300 gives null.
    if (t == t0)
        return m_values[lo];
    if (t == t1)
        return m_values[lo + 1];
    if (maxGap > 0.0 && t1 - t0 > maxGap)
        return kNullValue;
    const double f = (t - t0) / (t1 - t0);
    return m_values[lo] + f * (m_values[lo + 1] - m_values[lo]);
}

// Uses the same lookup and datum as DiurnalCorrect, but needs no field value, so it also gives the
// variation where the field is null.
bool BaseVariation(std::span<const double> times, const ReferenceSeries& base, double datum, double maxGap,
                   std::span<double> out)
{
    if (times.size() != out.size())
        return false;
    std::size_t hint = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double b = base.At(times[i], maxGap, hint);
        out[i] = RefValid(b) ? b - datum : kNullValue;
    }
    return true;
}

// For a field of 50010, a base value of 30005 and a datum of 30000, the variation is 5 and the
// result 50005.
bool DiurnalCorrect(std::span<const double> times, std::span<const double> field, const ReferenceSeries& base,
                    double datum, double maxGap, std::span<double> out)
{
    if (times.size() != field.size() || field.size() != out.size())
        return false;
    std::size_t hint = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double value = field[i];
        if (!RefValid(value)) {
            out[i] = kNullValue;
            continue;
        }
        const double b = base.At(times[i], maxGap, hint);
        out[i] = RefValid(b) ? value - (b - datum) : kNullValue;
    }
    return true;
}

bool MultiStationCorrect(std::span<const double> times, std::span<const double> x, std::span<const double> y,
                         std::span<const double> field, std::span<const ReferenceStation> stations, double power,
                         double maxGap, bool geographic, std::span<double> out)
{
    const std::size_t n = times.size();
    if (x.size() != n || y.size() != n || field.size() != n || out.size() != n || stations.empty())
        return false;
    for (const ReferenceStation& s : stations)
        if (!s.series)
            return false;
    geod_geodesic g;
    geod_init(&g, 6378137.0, 1.0 / 298.257223563);
    // One hint per station, because the same time falls at a different index in each series.
    std::vector<std::size_t> hints(stations.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        const double value = field[i];
        if (!RefValid(value) || !RefValid(x[i]) || !RefValid(y[i])) {
            out[i] = kNullValue;
            continue;
        }
        double sumW = 0.0, sumWB = 0.0;
        bool onStation = false;
        double stationB = 0.0;
        for (std::size_t s = 0; s < stations.size(); ++s) {
            const ReferenceStation& st = stations[s];
            // The time lookup comes before the distance, so a station with no value at this time
            // is passed over even when the sample lies on it, and the others still serve.
            const double b = st.series->At(times[i], maxGap, hints[s]);
            if (!RefValid(b))
                continue;
            double d = 0.0;
            if (geographic) {
                // geod_inverse takes latitude before longitude, hence y before x. The azimuths are
                // not needed, and null pointers skip them.
                geod_inverse(&g, y[i], x[i], st.y, st.x, &d, nullptr, nullptr);
            } else {
                d = std::hypot(x[i] - st.x, y[i] - st.y);
            }
            // A zero distance would make the weight infinite. Weights already summed from earlier
            // stations are ignored once onStation is set.
            if (d == 0.0) {
                onStation = true;
                stationB = b - st.datum;
                break;
            }
            // At power 1, variations of 10 at 1000 m and 20 at 3000 m get weights in the ratio 3
            // to 1, giving 12.5.
            const double w = power == 1.0 ? 1.0 / d : std::pow(d, -power);
            sumW += w;
            sumWB += w * (b - st.datum);
        }
        if (onStation)
            out[i] = value - stationB;
        else if (sumW > 0.0)
            out[i] = value - sumWB / sumW;
        else
            out[i] = kNullValue;
    }
    return true;
}

double LongitudeTimeShift(double stationLongitude, double surveyLongitude)
{
    double d = surveyLongitude - stationLongitude;
    // The shorter way round the globe.
    d = std::remainder(d, 360.0);
    return -d / 15.0 * 3600.0;
}

// Medians are taken from the original values, so a sample already rejected still counts in its
// neighbours' windows. Nulls go to a separate result, which also lets `out` be `values`.
bool DespikeRunningMedian(std::span<const double> values, int window, double threshold, std::span<double> out)
{
    if (values.size() != out.size() || window < 1 || !(threshold >= 0.0))
        return false;
    // Windows of 4 and 5 both give half = 2, that is five samples.
    const std::size_t half = static_cast<std::size_t>(window / 2);
    std::vector<std::size_t> valid;
    valid.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (RefValid(values[i]))
            valid.push_back(i);
    std::vector<double> result(values.begin(), values.end());
    std::vector<double> buf;
    buf.reserve(2 * half + 1);
    for (std::size_t k = 0; k < valid.size(); ++k) {
        // The window shrinks equally on both sides near the ends. The first and last valid samples
        // are therefore compared with themselves and never removed.
        const std::size_t h = std::min({half, k, valid.size() - 1 - k});
        buf.clear();
        for (std::size_t j = k - h; j <= k + h; ++j)
            buf.push_back(values[valid[j]]);
        // The buffer holds 2h + 1 values, so the element at index h is the median and no averaging
        // of two middle values is needed.
        const auto mid = buf.begin() + static_cast<std::ptrdiff_t>(h);
        std::nth_element(buf.begin(), mid, buf.end());
        if (std::fabs(values[valid[k]] - *mid) > threshold)
            result[valid[k]] = kNullValue;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        out[i] = RefValid(values[i]) ? result[i] : kNullValue;
    return true;
}

bool ResampleSeries(const ReferenceSeries& series, double interval, double maxGap, std::size_t maxSamples,
                    std::vector<double>& times, std::vector<double>& values)
{
    if (!(interval > 0.0) || !std::isfinite(interval) || series.Empty())
        return false;
    // For a series from 7 to 31 s and an interval of 10, first is 10, span is 21 and count is 3:
    // samples at 10, 20 and 30. If no multiple falls inside the series, span is negative and the
    // result is empty but still true.
    const double first = std::ceil(series.FirstTime() / interval) * interval;
    const double span = series.LastTime() - first;
    const double count = span < 0.0 ? 0.0 : std::floor(span / interval) + 1.0;
    // Compared as a double before the cast, since a count too large for size_t could not be
    // converted. The negated form also rejects NaN.
    if (!(count <= static_cast<double>(maxSamples)))
        return false;
    const auto n = static_cast<std::size_t>(count);
    times.assign(n, 0.0);
    values.assign(n, kNullValue);
    std::size_t hint = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Multiplying instead of adding the interval repeatedly keeps rounding errors from
        // building up.
        times[i] = first + static_cast<double>(i) * interval;
        values[i] = series.At(times[i], maxGap, hint);
    }
    return true;
}

// With base readings of 100 at 0 s and 106 at 60 s, a reading of 150 at 30 s has drifted by 3 and
// becomes 147.
bool RemoveLinearDrift(std::span<const double> times, std::span<const double> readings,
                       std::span<const unsigned char> occupation, std::span<double> out)
{
    const std::size_t n = times.size();
    if (readings.size() != n || occupation.size() != n || out.size() != n)
        return false;
    std::vector<double> dt, dv;
    for (std::size_t i = 0; i < n; ++i)
        if (occupation[i] && RefValid(times[i]) && RefValid(readings[i])) {
            dt.push_back(times[i]);
            dv.push_back(readings[i]);
        }
    ReferenceSeries drift;
    drift.Assign(dt, dv);
    // Counted after Assign, so two occupations at the same time count as one and cannot define a
    // drift.
    if (drift.Size() < 2)
        return false;
    // Relative to the first occupation in time.
    const double first = drift.Values().front();
    std::size_t hint = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A maxGap of 0 lets the drift bridge any time between occupations.
        const double d = RefValid(readings[i]) ? drift.At(times[i], 0.0, hint) : kNullValue;
        out[i] = RefValid(d) ? readings[i] - (d - first) : kNullValue;
    }
    return true;
}

bool CalibrationTable::Assign(std::span<const double> readings, std::span<const double> values)
{
    if (readings.size() != values.size())
        return false;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < readings.size(); ++i)
        if (RefValid(readings[i]) && RefValid(values[i]))
            order.push_back(i);
    if (order.size() < 2)
        return false;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return readings[a] < readings[b]; });
    // Two values at one reading would be ambiguous and would make At divide by zero. The check
    // runs before the members are cleared, so a refused table keeps its old contents.
    for (std::size_t k = 1; k < order.size(); ++k)
        if (readings[order[k]] == readings[order[k - 1]])
            return false;
    m_x.clear();
    m_y.clear();
    for (std::size_t i : order) {
        m_x.push_back(readings[i]);
        m_y.push_back(values[i]);
    }
    return true;
}

double CalibrationTable::At(double reading) const
{
    if (m_x.size() < 2 || !RefValid(reading) || reading < m_x.front() || reading > m_x.back())
        return kNullValue;
    // The range check guarantees an element not below the reading, so k is valid. If it is not an
    // exact match, the reading lies above the first point and k - 1 is valid too. With points 1000
    // to 1010 and 1100 to 1112, a reading of 1050 gives 1061.
    const auto it = std::lower_bound(m_x.begin(), m_x.end(), reading);
    const auto k = static_cast<std::size_t>(it - m_x.begin());
    if (m_x[k] == reading)
        return m_y[k];
    const double f = (reading - m_x[k - 1]) / (m_x[k] - m_x[k - 1]);
    return m_y[k - 1] + f * (m_y[k] - m_y[k - 1]);
}

bool CalibrationTable::Apply(std::span<const double> readings, std::span<double> out) const
{
    // A missing table is an error here, while a reading outside the table only gives a null in its
    // place.
    if (readings.size() != out.size() || m_x.size() < 2)
        return false;
    for (std::size_t i = 0; i < readings.size(); ++i)
        out[i] = At(readings[i]);
    return true;
}

bool TieToBase(std::span<const double> readings, double baseReading, double baseValue, std::span<double> out)
{
    if (readings.size() != out.size() || !RefValid(baseReading) || !RefValid(baseValue))
        return false;
    const double offset = baseValue - baseReading;
    for (std::size_t i = 0; i < readings.size(); ++i)
        out[i] = RefValid(readings[i]) ? readings[i] + offset : kNullValue;
    return true;
}

} // namespace zr::proc
