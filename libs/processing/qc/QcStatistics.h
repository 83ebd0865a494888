#pragma once
// Quality-control statistics of survey columns: the noise of a magnetometer
// or gravity meter (the normalised fourth difference, the residuals of a
// running straight-line fit), the consistency of two sensors read side by
// side, the drift of repeated base readings and the diurnal variation judged
// against a chord and against the user's limits per day.
//
// Every kernel splits its columns at null values (kNullValue or non-finite)
// and works on each run of valid samples; an output column is null where an
// input is and where a window does not fit inside its run. Statistics of no
// sample are null (count 0, values kNullValue), never a division by zero.
// Each kernel checks its arguments before it writes: when it returns false
// the outputs are untouched and `error` says why. An output column may be
// the input itself. One pass over the samples, nothing allocated per sample.
#include <QString>

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace zr::proc {

// Count, mean, standard deviation, root mean square and extremes of a set of
// values. The deviation is the population one (divided by the count), so
// rms^2 = mean^2 + stdDev^2.
struct ColumnStatistics {
    std::size_t count = 0;
    double mean;
    double stdDev;
    double rms;
    double min;
    double max;
    ColumnStatistics();
};

// Adds values one at a time. Sums are kept about the first value, so a
// column of 50,000 nT with a noise of 0.01 nT keeps its deviation exact to
// rounding.
class StatisticsAccumulator {
public:
    void Add(double value)
    {
        if (m_count == 0)
            m_shift = value;
        const double d = value - m_shift;
        m_sum += d;
        m_sumSquares += d * d;
        m_rawSquares += value * value;
        m_min = value < m_min ? value : m_min;
        m_max = value > m_max ? value : m_max;
        ++m_count;
    }
    std::size_t Count() const { return m_count; }
    ColumnStatistics Result() const;

private:
    std::size_t m_count = 0;
    double m_shift = 0;
    double m_sum = 0;
    double m_sumSquares = 0;
    double m_rawSquares = 0;
    double m_min = std::numeric_limits<double>::infinity();
    double m_max = -std::numeric_limits<double>::infinity();
};

// Statistics of the valid values of a column.
ColumnStatistics StatisticsOf(std::span<const double> values);

// Fourth-difference noise: out[i] = (y[i-2] - 4y[i-1] + 6y[i] - 4y[i+1] + y[i+2]) / 16
// (the normalisation by 16 leaves a white noise of deviation s at
// sqrt(70)/16 s = 0.523 s, and any cubic at 0). Null for the first two and
// last two samples of each run. `stats` (may be null) gets the statistics of
// the written values. False when the sizes differ.
bool FourthDifferenceNoise(std::span<const double> in, std::span<double> out, ColumnStatistics* stats = nullptr,
                           QString* error = nullptr);

// Static or dynamic noise: the residual of each sample from the least-squares
// straight line through the `window` samples centred on it (odd, at least 3),
// fitted against `abscissa` (time or distance; empty: the sample index) and
// evaluated at the sample's own abscissa. Null where the window does not fit
// inside the run (the first and last window/2 samples of each run; a run
// shorter than the window is null throughout) and where the abscissa is null.
// False for an even window or one below 3, or sizes that differ.
bool LinearFitNoise(std::span<const double> in, std::span<const double> abscissa, int window,
                    std::span<double> out, ColumnStatistics* stats = nullptr, QString* error = nullptr);

// The consistency of two sensors, meters or instruments read at the same
// samples (and the system error of one against a reference): the statistics
// of the differences first - second over the samples where both are valid
// (the mean is the systematic error, the deviation the random part) and the
// mean relative error, mean of |first - second| / ((|first| + |second|) / 2)
// over the pairs (a pair of zeros counts as 0).
struct ConsistencyStatistics {
    ColumnStatistics differences;
    double meanRelativeError;
    ConsistencyStatistics();
};
// `differences` (may be empty) receives first - second, null where either is.
// False when the sizes differ.
bool Consistency(std::span<const double> first, std::span<const double> second, std::span<double> differences,
                 ConsistencyStatistics& result, QString* error = nullptr);

// The drift of a meter from repeated readings of one base against time
// (seconds): the least-squares line through the valid (time, reading) pairs.
struct DriftFit {
    std::size_t count = 0;
    double ratePerSecond = 0;
    double firstTime = 0;
    double lastTime = 0;
    double atFirstTime = 0;      // the line's value at firstTime
    double residualStdDev = 0;   // deviation of the readings from the line
    double RatePerHour() const { return ratePerSecond * 3600.0; }
};
// False when the sizes differ or fewer than two distinct times have readings.
bool DriftRate(std::span<const double> times, std::span<const double> readings, DriftFit& fit,
               QString* error = nullptr);

// The diurnal variation against a chord: at each sample the reading minus
// the straight line between the readings windowSeconds/2 before and after it
// (each interpolated linearly between the bracketing samples of its run).
// Null where the window reaches past either end of the run. `times` are real
// seconds, non-decreasing over the valid samples. False when the sizes
// differ, the window is not positive and finite, or the times go back.
bool ChordDeviation(std::span<const double> times, std::span<const double> values, double windowSeconds,
                    std::span<double> deviation, QString* error = nullptr);

// The user's limits for a quiet day; a limit that is not positive (or not
// finite) is not checked.
struct DiurnalLimits {
    double windowSeconds = 60.0;   // the chord's length
    double chordLimit = 0;         // largest |deviation| from the chord
    double rangeLimit = 0;         // largest max - min over the day
    double rateLimitPerMinute = 0; // largest |change| per minute between neighbouring samples
};

// One UT day (seconds since 1970 / 86400) of a base station's readings.
struct DiurnalDay {
    double dayStart = 0;        // seconds of the day's 00:00
    std::size_t samples = 0;
    std::size_t flagged = 0;    // samples whose chord deviation passes the limit
    double maxDeviation = 0;    // largest |chord deviation| (0 when none fits)
    double range = 0;
    double maxRatePerMinute = 0;
    bool byChord = false;
    bool byRange = false;
    bool byRate = false;
    bool Disturbed() const { return byChord || byRange || byRate; }
};

// The days of a base-station column judged against `limits`; `deviation`
// (may be empty) receives the chord deviation column. Rates are taken
// between neighbouring valid samples of a run that lie apart in time, and
// count for the later sample's day. False as ChordDeviation.
bool DiurnalDays(std::span<const double> times, std::span<const double> values, const DiurnalLimits& limits,
                 std::vector<DiurnalDay>& days, std::span<double> deviation = {}, QString* error = nullptr);

} // namespace zr::proc
