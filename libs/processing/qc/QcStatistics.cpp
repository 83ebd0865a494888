/*
 * Computes quality-control figures over columns of samples in which kNullValue marks a missing
 * one: noise from fourth differences and from a sliding line fit, differences between two columns,
 * a straight-line drift, and deviations from a chord with a summary per day. The functions that
 * look at neighbouring samples cut the columns into runs without nulls and write null where a
 * window or chord would reach past a run's end, so no figure spans a gap. Sizes and parameters are
 * checked first, and a false return comes before outputs or results are written. Columns are
 * summarised by feeding their values to a StatisticsAccumulator and taking its Result().
 */
#include "libs/processing/qc/QcStatistics.h"

#include "libs/processing/filters/FilterSupport.h"
#include "libs/processing/filters/ProfileFilters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace zr::proc {

namespace {

void QcSetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool QcSameSize(std::size_t a, std::size_t b, QString* error)
{
    if (a == b)
        return true;
    QcSetError(error, QStringLiteral("The columns have different lengths (%1 and %2 samples).").arg(a).arg(b));
    return false;
}

// Writes nulls over [from, to).
void QcFillNull(std::span<double> out, std::size_t from, std::size_t to)
{
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(to),
              kNullValue);
}

constexpr double kQcSecondsPerDay = 86400.0;

} // namespace

// Statistics of no sample are null in all five figures; Result() relies on this when it returns a
// fresh object for a zero count.
ColumnStatistics::ColumnStatistics() : mean(kNullValue), stdDev(kNullValue), rms(kNullValue), min(kNullValue), max(kNullValue)
{
}

// The mean and deviation come from sums of values less m_shift, which keeps large offsets out of
// the squares. With a shift of 100, the values 100, 102 and 104 give sums 6 and 20, so the mean is
// 100 + 2 = 102 and the deviation sqrt(20/3 - 4), about 1.63. It divides by n, not n - 1. The RMS
// needs the unshifted squares, hence m_rawSquares.
ColumnStatistics StatisticsAccumulator::Result() const
{
    ColumnStatistics s;
    if (m_count == 0)
        return s;
    const double n = static_cast<double>(m_count);
    const double meanShifted = m_sum / n;
    s.count = m_count;
    s.mean = m_shift + meanShifted;
    // Rounding can bring the difference slightly below zero when the values are nearly equal; the
    // clamp keeps the square root from giving NaN.
    s.stdDev = std::sqrt(std::max(0.0, m_sumSquares / n - meanShifted * meanShifted));
    s.rms = std::sqrt(m_rawSquares / n);
    s.min = m_min;
    s.max = m_max;
    return s;
}

ColumnStatistics StatisticsOf(std::span<const double> values)
{
    StatisticsAccumulator acc;
    for (const double v : values)
        if (!IsNullValue(v))
            acc.Add(v);
    return acc.Result();
}

// Each output is the fourth difference of the five samples around it, divided by 16. Samples are
// taken as evenly spaced; a trend up to a cubic cancels out and what remains is sample-to-sample
// noise.
bool FourthDifferenceNoise(std::span<const double> in, std::span<double> out, ColumnStatistics* stats,
                           QString* error)
{
    if (!QcSameSize(in.size(), out.size(), error))
        return false;
    std::vector<double> storage;
    const std::span<const double> y = detail::ReadableInput(in, out, storage);
    StatisticsAccumulator acc;
    const std::size_t n = y.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t gap = i;
        while (i < n && IsNullValue(y[i]))
            ++i;
        QcFillNull(out, gap, i);
        const std::size_t begin = i;
        while (i < n && !IsNullValue(y[i]))
            ++i;
        const std::size_t end = i;
        // A fourth difference takes five samples, so a shorter run has no output at all. This also
        // covers the empty run left after nulls at the column's end.
        if (end - begin < 5) {
            QcFillNull(out, begin, end);
            continue;
        }
        out[begin] = out[begin + 1] = kNullValue;
        const double* p = y.data();
        // Written as k + 2 < end rather than k < end - 2, in step with the two null samples at
        // each end. A run of exactly five gives one value, at its middle.
        for (std::size_t k = begin + 2; k + 2 < end; ++k) {
            // The weights are 1, -4, 6, -4, 1 over 16. A lone spike of 16 among zeros gives 6 at
            // the spike, -4 at its neighbours and 1 two samples away.
            const double d = (p[k - 2] + p[k + 2] - 4.0 * (p[k - 1] + p[k + 1]) + 6.0 * p[k]) * (1.0 / 16.0);
            // Values near the largest double overflow: null, not an infinity.
            if (!std::isfinite(d)) [[unlikely]] {
                out[k] = kNullValue;
                continue;
            }
            out[k] = d;
            acc.Add(d);
        }
        out[end - 2] = out[end - 1] = kNullValue;
    }
    if (stats)
        *stats = acc.Result();
    return true;
}

namespace {

// The sums of a straight-line fit over a window, kept about an origin moved
// to the window's centre every `window` steps: the sums then never hold the
// large offsets of times in seconds since 1970 or fields of 50,000 nT, and
// the rounding of removing samples does not pile up along a long line.
struct QcLineSums {
    // The origin may change only together with a rebuild of the sums: Remove must subtract the
    // same offsets that Add put in.
    double t0 = 0, y0 = 0;
    // Sums of the time offsets, their squares, the value offsets and the products of the two. The
    // number of samples is not kept here; FitAt takes it from the caller.
    double st = 0, stt = 0, sy = 0, sty = 0;
    void Add(double t, double y)
    {
        const double dt = t - t0, dy = y - y0;
        st += dt;
        stt += dt * dt;
        sy += dy;
        sty += dt * dy;
    }
    void Remove(double t, double y)
    {
        const double dt = t - t0, dy = y - y0;
        st -= dt;
        stt -= dt * dt;
        sy -= dy;
        sty -= dt * dy;
    }
    // The fitted value at t over m samples.
    double FitAt(double t, double m) const
    {
        // For time offsets -1, 0, 1 and value offsets 0, 0, 3 the sums are st 0, stt 2, sy 3, sty
        // 3, so det is 6, the slope 9/6 = 1.5 and the fit at the centre y0 + 1.
        const double det = m * stt - st * st;
        const double scale = std::max(stt * m, 1e-300);
        double slope = 0;
        // det is zero when all times in the window are equal, and rounding may leave a tiny
        // remainder. The test is relative to m * stt, so the unit of time does not matter; below
        // it the slope stays 0 and the fit is the plain mean.
        if (det > 1e-12 * scale)
            slope = (m * sty - st * sy) / det;
        const double mean = sy / m;
        const double meanT = st / m;
        return y0 + mean + slope * ((t - t0) - meanT);
    }
};

} // namespace

// Writes each sample's residual from the least-squares line through the `window` samples centred
// on it. An empty abscissa means the sample index serves as the time. A null in either column ends
// a run, and the first and last window / 2 samples of a run are null because their window would
// not be full.
bool LinearFitNoise(std::span<const double> in, std::span<const double> abscissa, int window,
                    std::span<double> out, ColumnStatistics* stats, QString* error)
{
    if (!QcSameSize(in.size(), out.size(), error))
        return false;
    if (!abscissa.empty() && !QcSameSize(in.size(), abscissa.size(), error))
        return false;
    // An even window has no centre sample, and two points always lie on their line, which would
    // make the residual zero.
    if (window < 3 || window % 2 == 0) {
        QcSetError(error, QStringLiteral("The window must be an odd number of samples, at least 3 (it is %1).")
                              .arg(window));
        return false;
    }
    std::vector<double> storageY, storageT;
    const std::span<const double> y = detail::ReadableInput(in, out, storageY);
    const std::span<const double> tcol =
        abscissa.empty() ? abscissa : detail::ReadableInput(abscissa, out, storageT);
    const bool byIndex = tcol.empty();
    const auto t = [&](std::size_t k) { return byIndex ? static_cast<double>(k) : tcol[k]; };
    // Both columns must hold a value, since a time without a reading, or the reverse, cannot enter
    // the fit.
    const auto valid = [&](std::size_t k) { return !IsNullValue(y[k]) && (byIndex || !IsNullValue(tcol[k])); };
    const std::size_t n = y.size();
    const std::size_t w = static_cast<std::size_t>(window);
    const std::size_t h = w / 2;
    const double m = static_cast<double>(w);
    StatisticsAccumulator acc;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t gap = i;
        while (i < n && !valid(i))
            ++i;
        QcFillNull(out, gap, i);
        const std::size_t begin = i;
        while (i < n && valid(i))
            ++i;
        const std::size_t end = i;
        if (end - begin < w) {
            QcFillNull(out, begin, end);
            continue;
        }
        QcFillNull(out, begin, begin + h);
        QcLineSums sums;
        std::size_t rebased = 0;
        for (std::size_t k = begin + h; k + h < end; ++k) {
            // With a window of 5 on a run from sample 0, the sums are rebuilt at centres 2, 7, 12
            // and slid in between. A rebuild costs one window per window of steps, so the work per
            // sample does not grow with the window. The first test is needed because `rebased`
            // starts at 0, which is no centre of this run.
            if (k == begin + h || k - rebased >= w) {
                sums = QcLineSums{};
                sums.t0 = t(k);
                sums.y0 = y[k];
                for (std::size_t j = k - h; j <= k + h; ++j)
                    sums.Add(t(j), y[j]);
                rebased = k;
            } else {
                // The window moves from centre k - 1 to k: the sample at its old left end leaves
                // and the one at its new right end enters.
                sums.Remove(t(k - h - 1), y[k - h - 1]);
                sums.Add(t(k + h), y[k + h]);
            }
            const double r = y[k] - sums.FitAt(t(k), m);
            if (!std::isfinite(r)) [[unlikely]] {
                // A sum that has overflowed stays so until the next rebuild, so the samples up to
                // there can come out null too.
                out[k] = kNullValue;
                continue;
            }
            out[k] = r;
            acc.Add(r);
        }
        QcFillNull(out, end - h, end);
    }
    if (stats)
        *stats = acc.Result();
    return true;
}

ConsistencyStatistics::ConsistencyStatistics() : meanRelativeError(kNullValue)
{
}

// Takes first minus second for each pair in which both hold a value; a null or overflowing pair is
// null in `differences` and counts nowhere. `differences` may be empty when only the statistics
// are wanted.
bool Consistency(std::span<const double> first, std::span<const double> second, std::span<double> differences,
                 ConsistencyStatistics& result, QString* error)
{
    if (!QcSameSize(first.size(), second.size(), error))
        return false;
    if (!differences.empty() && !QcSameSize(first.size(), differences.size(), error))
        return false;
    StatisticsAccumulator acc;
    double relative = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Both values are read before differences[i] is written, so `differences` may be the same
        // span as either input.
        const double a = first[i], b = second[i];
        if (IsNullValue(a) || IsNullValue(b)) {
            if (!differences.empty())
                differences[i] = kNullValue;
            continue;
        }
        const double d = a - b;
        if (!std::isfinite(d)) {
            if (!differences.empty())
                differences[i] = kNullValue;
            continue;
        }
        if (!differences.empty())
            differences[i] = d;
        acc.Add(d);
        // The error is relative to the mean magnitude of the pair: 102 against 98 gives 4 / 100 =
        // 0.04. Opposite signs give the largest ratio, 2. A pair of zeros adds nothing to the sum
        // but still counts in the average.
        const double scale = 0.5 * (std::fabs(a) + std::fabs(b));
        if (scale > 0)
            relative += std::fabs(d) / scale;
    }
    result.differences = acc.Result();
    result.meanRelativeError = acc.Count() ? relative / static_cast<double>(acc.Count()) : kNullValue;
    return true;
}

// Fits one least-squares line through all pairs without a null. The times need not be in order,
// since the first and last are found as minimum and maximum. `fit` is written only on success.
bool DriftRate(std::span<const double> times, std::span<const double> readings, DriftFit& fit, QString* error)
{
    if (!QcSameSize(times.size(), readings.size(), error))
        return false;
    // Two passes over the pairs: the means first, then the centred sums, so
    // times in seconds since 1970 do not swamp the products.
    std::size_t count = 0;
    double t0 = 0, y0 = 0, st = 0, sy = 0;
    double first = 0, last = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (IsNullValue(times[i]) || IsNullValue(readings[i]))
            continue;
        // The first valid pair serves as the origin, so the sums of this pass hold small offsets
        // instead of full times.
        if (count == 0) {
            t0 = times[i];
            y0 = readings[i];
            first = last = times[i];
        }
        st += times[i] - t0;
        sy += readings[i] - y0;
        first = std::min(first, times[i]);
        last = std::max(last, times[i]);
        ++count;
    }
    // With all times equal, stt below would be zero and the rate a division by it.
    if (count < 2 || !(last > first)) {
        QcSetError(error, QStringLiteral("The drift needs readings at two different times at least."));
        return false;
    }
    const double n = static_cast<double>(count);
    const double meanT = t0 + st / n, meanY = y0 + sy / n;
    double stt = 0, sty = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (IsNullValue(times[i]) || IsNullValue(readings[i]))
            continue;
        const double dt = times[i] - meanT;
        stt += dt * dt;
        sty += dt * (readings[i] - meanY);
    }
    // Times 0, 10, 20 with readings 1, 2, 6 have means 10 and 3, stt 200 and sty 50, so the rate
    // is 0.25 per second and the line reads 0.5 at the first time.
    const double rate = sty / stt;
    double ss = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (IsNullValue(times[i]) || IsNullValue(readings[i]))
            continue;
        const double r = readings[i] - (meanY + rate * (times[i] - meanT));
        ss += r * r;
    }
    fit.count = count;
    fit.ratePerSecond = rate;
    fit.firstTime = first;
    fit.lastTime = last;
    fit.atFirstTime = meanY + rate * (first - meanT);
    // The residuals are divided by n, not by n - 2 for the two fitted parameters, so few readings
    // give a low figure.
    fit.residualStdDev = std::sqrt(ss / n);
    return true;
}

namespace {

// Checks what the chord functions rely on: equal lengths, a positive finite window and times that
// never decrease. Pairs with a null are passed over, and equal times are allowed. The sample
// number in the message counts from 1.
bool QcTimesValid(std::span<const double> times, std::span<const double> values, double windowSeconds,
                  QString* error)
{
    if (!QcSameSize(times.size(), values.size(), error))
        return false;
    // The negated comparison also rejects a NaN window.
    if (!(windowSeconds > 0) || !std::isfinite(windowSeconds)) {
        QcSetError(error, QStringLiteral("The chord's length must be a positive number of seconds."));
        return false;
    }
    double previous = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (IsNullValue(times[i]) || IsNullValue(values[i]))
            continue;
        if (times[i] < previous) {
            QcSetError(error, QStringLiteral("The times go back at sample %1: they must not decrease.").arg(i + 1));
            return false;
        }
        previous = times[i];
    }
    return true;
}

// The value at time `at` inside the run [begin, end), linear between the
// bracketing samples; `k` is a cursor that only moves forward (the last
// sample at or before `at`).
double QcInterpolateForward(std::span<const double> t, std::span<const double> y, std::size_t end, double at,
                            std::size_t& k)
{
    // Moving on while the next time is <= `at` lands on the last of several equal times, so the
    // span divided by below is above zero. The caller must ask for times that do not decrease and
    // lie at or after t[k].
    while (k + 1 < end && t[k + 1] <= at)
        ++k;
    if (t[k] == at || k + 1 >= end)
        return y[k];
    const double span = t[k + 1] - t[k];
    const double f = (at - t[k]) / span;
    return y[k] + f * (y[k + 1] - y[k]);
}

// Writes the chord deviation of every sample; calls onValue(i, deviation) for
// each one that fits.
template <class OnValue>
void QcChordDeviation(std::span<const double> t, std::span<const double> y, double windowSeconds,
                      std::span<double> out, OnValue&& onValue)
{
    // The chord joins the interpolated values half a window before and after the sample, and the
    // deviation is the sample minus the chord at its own time. `out` may be empty when only the
    // calls to onValue matter.
    const double half = 0.5 * windowSeconds;
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t gap = i;
        while (i < n && (IsNullValue(t[i]) || IsNullValue(y[i])))
            ++i;
        if (!out.empty())
            QcFillNull(out, gap, i);
        const std::size_t begin = i;
        while (i < n && !IsNullValue(t[i]) && !IsNullValue(y[i]))
            ++i;
        const std::size_t end = i;
        // Nulls at the column's end leave an empty run, for which t[end - 1] would not be a sample
        // of the run.
        if (end == begin)
            continue;
        const double first = t[begin], last = t[end - 1];
        // One cursor for each end of the chord. Both ends move forward with k as the times do, so
        // the cursors never need to go back within a run and the whole walk stays linear.
        std::size_t lo = begin, hi = begin;
        for (std::size_t k = begin; k < end; ++k) {
            const double a = t[k] - half, b = t[k] + half;
            // A chord reaching past the run would need values beyond its samples, so the sample
            // gets null and onValue is not called.
            if (a < first || b > last) {
                if (!out.empty())
                    out[k] = kNullValue;
                continue;
            }
            const double ya = QcInterpolateForward(t, y, end, a, lo);
            const double yb = QcInterpolateForward(t, y, end, b, hi);
            // With a 60 s window at t = 100, ya = 10 at 70 and yb = 14 at 130 give a chord of 10 +
            // 4 * 30 / 60 = 12; a sample of 15 then deviates by 3.
            const double chord = ya + (yb - ya) * (t[k] - a) / windowSeconds;
            const double d = y[k] - chord;
            if (!out.empty())
                out[k] = d;
            onValue(k, d);
        }
    }
}

} // namespace

// Unlike in DiurnalDays, `deviation` must match the input's length here.
bool ChordDeviation(std::span<const double> times, std::span<const double> values, double windowSeconds,
                    std::span<double> deviation, QString* error)
{
    if (!QcTimesValid(times, values, windowSeconds, error) || !QcSameSize(times.size(), deviation.size(), error))
        return false;
    std::vector<double> storageT, storageY;
    const std::span<const double> t = detail::ReadableInput(times, deviation, storageT);
    const std::span<const double> y = detail::ReadableInput(values, deviation, storageY);
    QcChordDeviation(t, y, windowSeconds, deviation, [](std::size_t, double) {});
    return true;
}

// Sums up each UTC-style day of 86400 s in two walks, the first for range and rate and the second
// for chord deviations, then sets the verdicts. `deviation` may be empty, and `days` is replaced
// only at the end.
bool DiurnalDays(std::span<const double> times, std::span<const double> values, const DiurnalLimits& limits,
                 std::vector<DiurnalDay>& days, std::span<double> deviation, QString* error)
{
    if (!QcTimesValid(times, values, limits.windowSeconds, error))
        return false;
    if (!deviation.empty() && !QcSameSize(times.size(), deviation.size(), error))
        return false;
    std::vector<double> storageT, storageY;
    const std::span<const double> t = detail::ReadableInput(times, deviation, storageT);
    const std::span<const double> y = detail::ReadableInput(values, deviation, storageY);
    // A limit that is zero, negative or not finite switches its check off; the measured figures
    // are still filled in.
    const auto checked = [](double limit) { return limit > 0 && std::isfinite(limit); };

    // The days first, in time order: the times never go back, so a sample's
    // day is the last one opened or a new one after it.
    std::vector<DiurnalDay> result;
    std::vector<double> dayMin, dayMax;
    const auto dayIndex = [&](double time) -> std::size_t {
        // Rounds down to a multiple of 86400, for negative times too: 90000 gives 86400 and -1
        // gives -86400. A day without a valid sample gets no entry.
        const double start = std::floor(time / kQcSecondsPerDay) * kQcSecondsPerDay;
        if (result.empty() || result.back().dayStart != start) {
            DiurnalDay d;
            d.dayStart = start;
            result.push_back(d);
            // The infinities give way to the day's first sample, which follows at once, so no day
            // keeps them when the range is taken.
            dayMin.push_back(std::numeric_limits<double>::infinity());
            dayMax.push_back(-std::numeric_limits<double>::infinity());
        }
        return result.size() - 1;
    };
    // times.size() stands for no previous sample. A null sets it again, so no rate is taken across
    // a gap.
    std::size_t previous = times.size();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (IsNullValue(t[i]) || IsNullValue(y[i])) {
            previous = times.size();
            continue;
        }
        const std::size_t d = dayIndex(t[i]);
        DiurnalDay& day = result[d];
        ++day.samples;
        dayMin[d] = std::min(dayMin[d], y[i]);
        dayMax[d] = std::max(dayMax[d], y[i]);
        // Equal times are skipped, as they would divide by zero. The previous sample may lie in
        // the day before; the rate then counts for the later sample's day. A change of 2 in 30 s
        // is 4 per minute.
        if (previous < times.size() && t[i] > t[previous]) {
            const double rate = std::fabs(y[i] - y[previous]) / (t[i] - t[previous]) * 60.0;
            day.maxRatePerMinute = std::max(day.maxRatePerMinute, rate);
        }
        previous = i;
    }
    for (std::size_t d = 0; d < result.size(); ++d)
        result[d].range = dayMax[d] - dayMin[d];

    // The chord deviations, walked in the same time order as the days.
    std::size_t cursor = 0;
    QcChordDeviation(t, y, limits.windowSeconds, deviation, [&](std::size_t k, double dev) {
        const double start = std::floor(t[k] / kQcSecondsPerDay) * kQcSecondsPerDay;
        // Each sample handed over here was also seen by the first walk, so its day exists, and the
        // cursor only has to move forward to it.
        while (cursor + 1 < result.size() && result[cursor].dayStart < start)
            ++cursor;
        DiurnalDay& day = result[cursor];
        const double a = std::fabs(dev);
        day.maxDeviation = std::max(day.maxDeviation, a);
        if (checked(limits.chordLimit) && a > limits.chordLimit)
            ++day.flagged;
    });
    // The comparisons are strict, so a figure equal to its limit passes; one flagged sample is
    // enough for byChord.
    for (DiurnalDay& day : result) {
        day.byChord = day.flagged > 0;
        day.byRange = checked(limits.rangeLimit) && day.range > limits.rangeLimit;
        day.byRate = checked(limits.rateLimitPerMinute) && day.maxRatePerMinute > limits.rateLimitPerMinute;
    }
    days = std::move(result);
    return true;
}

} // namespace zr::proc
