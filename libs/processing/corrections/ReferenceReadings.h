#pragma once
// Reference readings: a base station's series interpolated at survey times
// (diurnal correction), several stations weighted by inverse distance, the
// time shift of a distant station, base-file despiking and resampling,
// gravity meter drift between base occupations and meter calibration tables.
//
// Times are real seconds (SampleSeconds), so readings either side of a leap
// day or a year end lie as far apart as the clock says. Null values
// (IsNullValue) are skipped on input and produce nulls on output. Every
// function checks its arguments before it writes: when it returns false the
// output is untouched.
#include <cstddef>
#include <span>
#include <vector>

namespace zr::proc {

// One base station's readings, sorted by time once; linear interpolation
// between the bracketing readings found by binary search.
class ReferenceSeries {
public:
    // Takes the valid (time, value) pairs, sorts them by time and keeps the
    // first of equal times. False when the sizes differ.
    bool Assign(std::span<const double> times, std::span<const double> values);
    // Adds `seconds` to every time (a distant station's local-time shift).
    void Shift(double seconds);

    std::size_t Size() const { return m_times.size(); }
    bool Empty() const { return m_times.empty(); }
    double FirstTime() const { return m_times.front(); }
    double LastTime() const { return m_times.back(); }
    std::span<const double> Times() const { return m_times; }
    std::span<const double> Values() const { return m_values; }
    // Mean of the readings (the null value when empty).
    double Mean() const;

    // The value at `t`, linear between the bracketing readings; the null
    // value outside the series' span, or when the bracketing readings lie more
    // than `maxGap` seconds apart (maxGap <= 0: any gap). A reading's own
    // time gives its value. `hint` (an index kept between calls) makes a run
    // of increasing times linear; pass the same variable, starting at 0.
    double At(double t, double maxGap, std::size_t& hint) const;

private:
    std::vector<double> m_times;
    std::vector<double> m_values;
};

// corrected = T − (B(t) − datum) at every sample; null where the field, the
// time or B(t) is null. False when the sizes of `times`, `field` and `out`
// differ. `out` may be `field`.
bool DiurnalCorrect(std::span<const double> times, std::span<const double> field, const ReferenceSeries& base,
                    double datum, double maxGap, std::span<double> out);

// B(t) − datum at every sample (the variation removed by DiurnalCorrect).
bool BaseVariation(std::span<const double> times, const ReferenceSeries& base, double datum, double maxGap,
                   std::span<double> out);

// One of several stations: its series, its datum and its position (in the
// survey's projected units, or longitude/latitude in degrees).
struct ReferenceStation {
    const ReferenceSeries* series = nullptr;
    double datum = 0.0;
    double x = 0.0;
    double y = 0.0;
};

// corrected = T − Σ wᵢ (Bᵢ(t) − datumᵢ) / Σ wᵢ, wᵢ = 1 / dᵢ^power, dᵢ the
// distance of the sample from station i (geodesic on WGS84 when
// `geographic`, x/y being longitude/latitude). A sample on a station takes
// that station alone; stations null at t are left out; null when all are.
// False when sizes differ, there is no station or a station has no series.
bool MultiStationCorrect(std::span<const double> times, std::span<const double> x, std::span<const double> y,
                         std::span<const double> field, std::span<const ReferenceStation> stations, double power,
                         double maxGap, bool geographic, std::span<double> out);

// Seconds to add to the times of a station at `stationLongitude` so that its
// readings stand for the same local time at `surveyLongitude` (Δλ/15° hours:
// a survey 15° east of the station sees the station's variation one hour
// earlier).
double LongitudeTimeShift(double stationLongitude, double surveyLongitude);

// Running-median despiking: a sample farther than `threshold` from the median
// of the `window` samples centred on it (odd; an even window is made odd,
// shrinking symmetrically at the ends) becomes null. Nulls are skipped: the
// window runs over valid samples. False when sizes differ or window < 1.
bool DespikeRunningMedian(std::span<const double> values, int window, double threshold, std::span<double> out);

// The series resampled at every multiple of `interval` seconds from its first
// time, rounded up to a whole multiple, to its last (linear, null across a
// gap wider than maxGap). False for a non-positive interval, an empty series
// or more than `maxSamples` output samples.
bool ResampleSeries(const ReferenceSeries& series, double interval, double maxGap, std::size_t maxSamples,
                    std::vector<double>& times, std::vector<double>& values);

// Gravity meter drift: `occupation` marks the samples read at the base
// station (non-zero). Each occupation's reading minus the first occupation's
// is the drift at that time; drift is linear between consecutive
// occupations, and corrected = reading − drift(t). Null outside the span of
// the occupations. False when sizes differ or fewer than two occupations
// have valid times and readings.
bool RemoveLinearDrift(std::span<const double> times, std::span<const double> readings,
                       std::span<const unsigned char> occupation, std::span<double> out);

// A calibration table: meter readings (strictly increasing after sorting)
// and their values. At a table point the value is exact; between points it is
// linear; outside the table it is null.
class CalibrationTable {
public:
    // False (table unchanged) for fewer than two valid points, different
    // sizes or two points at the same reading.
    bool Assign(std::span<const double> readings, std::span<const double> values);
    double At(double reading) const;
    bool Apply(std::span<const double> readings, std::span<double> out) const;
    std::size_t Size() const { return m_x.size(); }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
};

// Ties to a base of known value: the offset that makes the base's reading
// equal its known value, added to every reading (absolute gravity, base-point
// comparison). `out` may be `readings`.
bool TieToBase(std::span<const double> readings, double baseReading, double baseValue, std::span<double> out);

} // namespace zr::proc
