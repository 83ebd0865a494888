/*
 * Estimates source depths from the logarithmic power spectrum of profiles and uses them to split a
 * profile into a deep and a shallow part. PowerSpectrumAccumulator tapers and transforms each run
 * and pools its power density in wavenumber bins of one fixed width; Spectrum() turns the bins
 * into points of mean wavenumber and ln power. FitSpectrumSegment fits a straight line to one band
 * of those points, and two such lines make the matched filter model. MatchedFilter applies the
 * model's response for the regional and subtracts that from the input for the residual.
 */
#include "libs/processing/filters/LogPower.h"

#include "libs/processing/Fft.h"
#include "libs/processing/NullValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr::proc {

namespace {

// Part of a run tapered at each end by a half cosine: long enough to bring
// the ends smoothly to zero, short enough to keep most of the run at full
// weight.
constexpr double kPwsTaperFraction = 0.1;

// Bins beyond this many are not kept: a run of 10^8 samples needs half that.
constexpr std::size_t kPwsMaxBins = std::size_t(1) << 27;

// For m = 100 the edge is 10 samples: the weight is about 0.006 at i = 0, 0.994 at i = 9 and 1
// from i = 10. The half-sample offset keeps the end weights above zero.
double PwsTaperWeight(std::size_t i, std::size_t m)
{
    const std::size_t edge = std::max<std::size_t>(1, std::size_t(kPwsTaperFraction * double(m)));
    if (m < 4)
        return 1.0;
    const std::size_t fromEnd = std::min(i, m - 1 - i);
    if (fromEnd >= edge)
        return 1.0;
    return 0.5 * (1.0 - std::cos(std::numbers::pi * (double(fromEnd) + 0.5) / double(edge)));
}

} // namespace

double SpectrumBinWidth(double spacing, std::size_t samples)
{
    // The negated comparison also catches NaN. A result of 0 means no width, which the accumulator
    // treats as not chosen yet.
    if (!(spacing > 0) || samples == 0)
        return 0;
    return 2.0 * std::numbers::pi / (double(samples) * spacing);
}

PowerSpectrumAccumulator::PowerSpectrumAccumulator(double binWidth) : m_width(binWidth > 0 ? binWidth : 0) {}

bool PowerSpectrumAccumulator::AddLine(std::span<const double> distance, std::span<const double> values,
                                       const WavenumberFrameOptions& options)
{
    std::vector<SpectralRun> runs;
    if (!SpectralRuns(distance, values, options, runs))
        return false;
    // The width is chosen once, before any run is binned, because sums already made cannot be
    // rebinned. Without this step AddRun would take it from whichever run came first.
    if (!(m_width > 0) && !runs.empty()) {
        const auto longest = std::max_element(runs.begin(), runs.end(), [](const SpectralRun& a, const SpectralRun& b) {
            return a.even.size() < b.even.size();
        });
        m_width = SpectrumBinWidth(longest->spacing, longest->even.size());
    }
    for (const SpectralRun& run : runs)
        AddRun(run.even, run.spacing);
    return true;
}

void PowerSpectrumAccumulator::AddRun(std::span<const double> even, double spacing)
{
    const std::size_t m = even.size();
    if (m < 2 || !(spacing > 0) || !std::isfinite(spacing))
        return;
    if (!(m_width > 0))
        m_width = SpectrumBinWidth(spacing, m);
    const std::size_t n = fft::SmoothLength(m + m / 4);
    if (n == 0)
        return;
    fft::RealFft1D t(n);
    auto data = t.Data();
    double energy = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const double w = PwsTaperWeight(i, m);
        data[i] = w * even[i];
        // Only the m real samples count towards the energy, which later offsets the power lost to
        // the taper; the zero padding adds none.
        energy += w * w;
    }
    std::fill(data.begin() + std::ptrdiff_t(m), data.end(), 0.0);
    t.Forward();
    const auto spectrum = t.Spectrum();
    // Power spectral density: independent of the run's length for a
    // stationary signal, so runs of any length average alike.
    const double scale = spacing / energy;
    // Starts at 1 to leave out the zero wavenumber, which holds the run's mean level.
    for (std::size_t k = 1; k < spectrum.size(); ++k) {
        const double kr = fft::Wavenumber(k, n, spacing);
        const double bin = std::floor(kr / m_width);
        // Tested while still a double, since casting NaN or an out-of-range value to an integer is
        // undefined. With a width of 0.01, kr = 0.034 falls in bin 3.
        if (!(bin >= 0) || bin >= double(kPwsMaxBins))
            continue;
        const auto b = std::size_t(bin);
        if (b >= m_sum.size()) {
            m_sum.resize(b + 1, 0.0);
            m_kSum.resize(b + 1, 0.0);
            m_count.resize(b + 1, 0);
        }
        m_sum[b] += std::norm(spectrum[k]) * scale;
        // Summing the wavenumbers lets Spectrum() place each point at the mean of what fell in the
        // bin, not at the bin's centre.
        m_kSum[b] += kr;
        ++m_count[b];
    }
    ++m_runs;
}

std::vector<PowerSpectrumAccumulator::Point> PowerSpectrumAccumulator::Spectrum() const
{
    std::vector<Point> points;
    for (std::size_t b = 0; b < m_sum.size(); ++b) {
        if (m_count[b] == 0)
            continue;
        const double power = m_sum[b] / double(m_count[b]);
        // Zero power has no finite logarithm, so the bin is skipped and the points may be unevenly
        // spaced.
        if (!(power > 0))
            continue;
        points.push_back({m_kSum[b] / double(m_count[b]), std::log(power)});
    }
    return points;
}

SpectrumSegment FitSpectrumSegment(std::span<const PowerSpectrumAccumulator::Point> spectrum, double kMin,
                                   double kMax)
{
    SpectrumSegment s;
    s.kMin = kMin;
    s.kMax = kMax;
    // Centred sums keep the fit accurate when k is small against its range.
    double sk = 0, sp = 0;
    int n = 0;
    for (const auto& p : spectrum)
        if (p.k >= kMin && p.k <= kMax) {
            sk += p.k;
            sp += p.lnP;
            ++n;
        }
    s.points = n;
    if (n < 2)
        return s;
    const double mk = sk / n, mp = sp / n;
    double skk = 0, skp = 0;
    for (const auto& p : spectrum)
        if (p.k >= kMin && p.k <= kMax) {
            skk += (p.k - mk) * (p.k - mk);
            skp += (p.k - mk) * (p.lnP - mp);
        }
    // Points that all share one wavenumber determine no slope.
    if (!(skk > 0))
        return s;
    s.slope = skp / skk;
    s.intercept = mp - s.slope * mk;
    // Power falls as e^(−2·depth·k), so the depth is minus half the slope: a slope of −200 gives
    // 100.
    s.depth = -s.slope / 2.0;
    s.valid = std::isfinite(s.slope) && std::isfinite(s.intercept);
    return s;
}

bool MakeMatchedFilterModel(const SpectrumSegment& deep, const SpectrumSegment& shallow, MatchedFilterModel& model)
{
    // The negated comparisons reject NaN depths too, and `model` is left untouched on failure.
    if (!deep.valid || !shallow.valid || !(deep.depth > 0) || !(shallow.depth > 0) || !(deep.depth > shallow.depth))
        return false;
    model.deepDepth = deep.depth;
    model.deepLnA = deep.intercept;
    model.shallowDepth = shallow.depth;
    model.shallowLnA = shallow.intercept;
    return true;
}

// The intercepts are logarithms of power, so half their difference is the amplitude ratio. With
// intercepts 10 deep and 4 shallow and depths 500 and 100, u = −3 + 400·k: the response is 0.5 at
// k = 0.0075 and about 0.27 at k = 0.01.
double MatchedDeepResponse(const MatchedFilterModel& m, double k)
{
    if (!(k > 0))
        return 1.0;
    // H = 1 / (1 + e^u), u = ln(a_s/a_d) + (z_d − z_s)·k, evaluated without
    // overflow for any u.
    const double u = 0.5 * (m.shallowLnA - m.deepLnA) + (m.deepDepth - m.shallowDepth) * k;
    if (u > 0) {
        const double e = std::exp(-u);
        return e / (1.0 + e);
    }
    return 1.0 / (1.0 + std::exp(u));
}

bool MatchedFilter(std::span<const double> distance, std::span<const double> in, const MatchedFilterModel& model,
                   const WavenumberFrameOptions& options, std::span<double> regional, std::span<double> residual,
                   const ProcessingFeedback& feedback)
{
    const std::size_t n = in.size();
    if (regional.size() != n || residual.size() != n)
        return false;
    // Filtering into a separate buffer leaves both outputs untouched when the call below fails.
    std::vector<double> deep(n, kNullValue);
    const WavenumberResponse response = [&model](double k) {
        // A purely real response scales amplitudes without shifting phase, so anomalies stay in
        // place.
        return std::complex<double>(MatchedDeepResponse(model, k), 0.0);
    };
    if (!ApplyWavenumberResponse(distance, in, response, TrendRestore::WhenPassed, options, deep, feedback))
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        // `regional` is written before in[i] is read, so it must not share storage with `in`.
        regional[i] = deep[i];
        // A bridged gap has a regional but no reading: its residual stays null.
        residual[i] = IsNullValue(deep[i]) || IsNullValue(in[i]) ? kNullValue : in[i] - deep[i];
    }
    return true;
}

} // namespace zr::proc
