#pragma once
// The frame every wavenumber-domain profile filter runs in. Per run of valid
// samples of a line: short null gaps bridged (if asked), the run resampled
// linearly onto even distance, its least-squares linear trend removed, the
// rest mirror-extended with a cosine taper to a smooth padded length,
// transformed, multiplied by the filter's response H(k), transformed back,
// the trend restored where the filter passes it, and the result resampled
// back onto the samples' own distances.
#include "libs/processing/ProcessingFeedback.h"

#include <complex>
#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace zr::proc {

struct WavenumberFrameOptions {
    // Null gaps of at most this many samples between two valid samples are
    // bridged by linear interpolation along distance, joining the runs on
    // either side; the bridged samples then get filtered values. 0: every
    // null splits the line.
    int gapSamples = 0;
    // The spacing used when `distance` is empty (samples evenly spaced by
    // index) or a run has no length (every sample at one place).
    double defaultSpacing = 1.0;
    // Runs with fewer valid samples than this are left null in the output.
    int minimumSamples = 3;
};

// One run, resampled and detrended: `even[k]` is the detrended value at
// distance start + k·spacing, k < count; the removed trend at distance s is
// trendOffset + trendSlope·(s − start).
struct SpectralRun {
    std::size_t begin = 0, end = 0; // [begin, end) in the line, bridged gaps inside
    double start = 0;
    double spacing = 1;
    double trendOffset = 0;
    double trendSlope = 0;
    std::vector<double> even;
};

// The runs of `values` along `distance` (same size, non-decreasing within a
// run; empty: the sample index times options.defaultSpacing). A sample whose
// value or distance is null is a gap. False when the sizes differ or the
// distance decreases within a run; `runs` is then empty.
bool SpectralRuns(std::span<const double> distance, std::span<const double> values,
                  const WavenumberFrameOptions& options, std::vector<SpectralRun>& runs);

// Writes run.even, mirror-extended and tapered, into `padded`
// (size fft::PaddedLength(run.even.size()) for the standard frame).
void ExtendRun(const SpectralRun& run, std::span<double> padded);

// Linear interpolation of the even samples of `run` (plus its trend times
// `trendFactor`) at distance s; s outside the run takes the nearest end.
double RunValueAt(const SpectralRun& run, std::span<const double> evenValues, double s, double trendFactor);

// What a filter does to the wavenumber k (radians per metre, k ≥ 0).
using WavenumberResponse = std::function<std::complex<double>(double k)>;

// A response's values over the wavenumbers of one transform, kept while the
// transform's length and the sample spacing stay the same: lines of one
// length and spacing evaluate the response once, not once per line. The
// values are those the response gives, bit for bit.
class WavenumberResponseTable {
public:
    WavenumberResponseTable() = default;
    explicit WavenumberResponseTable(WavenumberResponse response) : m_response(std::move(response)) {}
    explicit operator bool() const { return bool(m_response); }
    // padded/2 + 1 values: H(0) at 0, H(fft::Wavenumber(k, padded, spacing))
    // at k. Valid until the next call with another length or spacing.
    std::span<const std::complex<double>> Values(std::size_t padded, double spacing);
    // Values held (the table's memory).
    std::size_t Held() const { return m_values.capacity(); }

private:
    WavenumberResponse m_response;
    std::size_t m_padded = 0;
    double m_spacing = 0;
    std::vector<std::complex<double>> m_values;
};

// How the removed linear trend comes back after filtering: added again
// unchanged (filters that pass k = 0 unchanged: H(0) = 1), not at all
// (derivatives, high and band passes), or as its slope (the first
// horizontal derivative of a trend a + b·s is b).
enum class TrendRestore { WhenPassed, None, Slope };

// Filters `in` along `distance` through `response`; `out` (same size; may be
// `in`) is null where no run covers it. `trend` says how the trend returns;
// WhenPassed adds it when |H(0) − 1| is below 1e-9. False (out untouched)
// when the sizes differ, the distance decreases within a run or the run was
// cancelled.
bool ApplyWavenumberResponse(std::span<const double> distance, std::span<const double> in,
                             const WavenumberResponse& response, TrendRestore trend,
                             const WavenumberFrameOptions& options, std::span<double> out,
                             const ProcessingFeedback& feedback = {});
// The same through a table of the response's values, which keeps them for
// the next line of the same length and spacing (the result is the same).
bool ApplyWavenumberResponse(std::span<const double> distance, std::span<const double> in,
                             WavenumberResponseTable& response, TrendRestore trend,
                             const WavenumberFrameOptions& options, std::span<double> out,
                             const ProcessingFeedback& feedback = {});

} // namespace zr::proc
