#include "libs/processing/filters/WavenumberFrame.h"

#include "libs/processing/Fft.h"
#include "libs/processing/NullValue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace zr::proc {

namespace {

// Runs of samples that are valid (value and distance), joined across gaps of
// at most `gap` samples.
std::vector<std::pair<std::size_t, std::size_t>> BridgedRuns(std::size_t n, const std::vector<char>& valid, int gap)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t i = 0;
    while (i < n) {
        while (i < n && !valid[i])
            ++i;
        const std::size_t begin = i;
        while (i < n && valid[i])
            ++i;
        if (i == begin)
            continue;
        if (!runs.empty() && gap > 0 && begin - runs.back().second <= std::size_t(gap))
            runs.back().second = i;
        else
            runs.emplace_back(begin, i);
    }
    return runs;
}

// Least-squares line through equally spaced samples: value at k = 0 and the
// change per sample.
std::pair<double, double> LinearTrend(const std::vector<double>& y)
{
    const std::size_t m = y.size();
    if (m < 2)
        return {m == 1 ? y[0] : 0.0, 0.0};
    const double mid = 0.5 * double(m - 1);
    double sy = 0, sty = 0, stt = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const double t = double(k) - mid;
        sy += y[k];
        sty += t * y[k];
        stt += t * t;
    }
    const double slope = sty / stt;
    const double mean = sy / double(m);
    return {mean - slope * mid, slope};
}

} // namespace

bool SpectralRuns(std::span<const double> distance, std::span<const double> values,
                  const WavenumberFrameOptions& options, std::vector<SpectralRun>& runs)
{
    runs.clear();
    const std::size_t n = values.size();
    if (!distance.empty() && distance.size() != n)
        return false;
    const double defaultSpacing = options.defaultSpacing > 0 ? options.defaultSpacing : 1.0;
    auto at = [&](std::size_t i) { return distance.empty() ? double(i) * defaultSpacing : distance[i]; };
    std::vector<char> valid(n);
    for (std::size_t i = 0; i < n; ++i)
        valid[i] = !IsNullValue(values[i]) && (distance.empty() || !IsNullValue(distance[i]));

    std::vector<SpectralRun> result;
    std::vector<double> pos, val;
    for (const auto& [begin, end] : BridgedRuns(n, valid, std::max(0, options.gapSamples))) {
        pos.clear();
        val.clear();
        for (std::size_t i = begin; i < end; ++i) {
            if (!valid[i])
                continue;
            if (!pos.empty() && at(i) < pos.back())
                return false;
            pos.push_back(at(i));
            val.push_back(values[i]);
        }
        if (pos.size() < std::size_t(std::max(1, options.minimumSamples)))
            continue;
        SpectralRun run;
        run.begin = begin;
        run.end = end;
        const std::size_t m = end - begin;
        const double length = pos.back() - pos.front();
        std::vector<double> even(m);
        if (!(length > 0)) {
            // Every sample at one place: spaced by the default, in order.
            run.start = pos.front();
            run.spacing = defaultSpacing;
            std::size_t v = 0;
            for (std::size_t k = 0; k < m; ++k) {
                if (valid[begin + k])
                    even[k] = val[v++];
                else
                    even[k] = v > 0 ? val[v - 1] : val[0];
            }
        } else {
            run.start = pos.front();
            run.spacing = length / double(m - 1);
            std::size_t j = 0;
            for (std::size_t k = 0; k < m; ++k) {
                const double s = k + 1 == m ? pos.back() : run.start + double(k) * run.spacing;
                while (j + 2 < pos.size() && pos[j + 1] <= s)
                    ++j;
                if (pos.size() == 1) {
                    even[k] = val[0];
                    continue;
                }
                const double d = pos[j + 1] - pos[j];
                const double t = d > 0 ? std::clamp((s - pos[j]) / d, 0.0, 1.0) : 1.0;
                even[k] = val[j] + t * (val[j + 1] - val[j]);
            }
        }
        const auto [offset, perSample] = LinearTrend(even);
        run.trendOffset = offset;
        run.trendSlope = perSample / run.spacing;
        for (std::size_t k = 0; k < m; ++k)
            even[k] -= offset + perSample * double(k);
        run.even = std::move(even);
        result.push_back(std::move(run));
    }
    runs = std::move(result);
    return true;
}

void ExtendRun(const SpectralRun& run, std::span<double> padded)
{
    fft::MirrorExtend(run.even, padded);
}

double RunValueAt(const SpectralRun& run, std::span<const double> evenValues, double s, double trendFactor)
{
    const std::size_t m = evenValues.size();
    if (m == 0)
        return kNullValue;
    double t = (s - run.start) / run.spacing;
    t = std::clamp(t, 0.0, double(m - 1));
    const auto k = std::min(std::size_t(t), m - 1);
    double v = evenValues[k];
    if (k + 1 < m)
        v += (t - double(k)) * (evenValues[k + 1] - evenValues[k]);
    const double ds = std::clamp(s - run.start, 0.0, double(m - 1) * run.spacing);
    return v + trendFactor * (run.trendOffset + run.trendSlope * ds);
}

bool ApplyWavenumberResponse(std::span<const double> distance, std::span<const double> in,
                             const WavenumberResponse& response, TrendRestore trend,
                             const WavenumberFrameOptions& options, std::span<double> out,
                             const ProcessingFeedback& feedback)
{
    const std::size_t n = in.size();
    if (out.size() != n || !response)
        return false;
    std::vector<SpectralRun> runs;
    if (!SpectralRuns(distance, in, options, runs))
        return false;
    const double defaultSpacing = options.defaultSpacing > 0 ? options.defaultSpacing : 1.0;
    std::vector<double> result(n, kNullValue);
    std::map<std::size_t, std::unique_ptr<fft::RealFft1D>> transforms;
    std::vector<double> filtered;
    for (const SpectralRun& run : runs) {
        if (feedback.Cancelled())
            return false;
        const std::size_t m = run.even.size();
        const std::size_t padded = fft::PaddedLength(m);
        if (padded == 0)
            return false;
        auto& slot = transforms[padded];
        if (!slot)
            slot = std::make_unique<fft::RealFft1D>(padded);
        fft::RealFft1D& t = *slot;
        ExtendRun(run, t.Data());
        t.Forward();
        auto spectrum = t.Spectrum();
        const std::complex<double> h0 = response(0.0);
        for (std::size_t k = 0; k < spectrum.size(); ++k)
            spectrum[k] *= k == 0 ? h0 : response(fft::Wavenumber(k, padded, run.spacing));
        t.Inverse();
        filtered.assign(t.Data().begin(), t.Data().begin() + std::ptrdiff_t(m));
        double factor = 0;
        if (trend == TrendRestore::WhenPassed && std::abs(h0 - 1.0) < 1e-9)
            factor = 1;
        if (trend == TrendRestore::Slope)
            for (double& v : filtered)
                v += run.trendSlope;
        // Samples with no distance of their own (inside a bridged gap) sit
        // between their neighbours by index.
        for (std::size_t i = run.begin; i < run.end; ++i) {
            double s;
            if (distance.empty()) {
                s = double(i) * defaultSpacing;
            } else if (!IsNullValue(distance[i])) {
                s = distance[i];
            } else {
                std::size_t a = i, b = i;
                while (a > run.begin && IsNullValue(distance[a]))
                    --a;
                while (b + 1 < run.end && IsNullValue(distance[b]))
                    ++b;
                const double da = distance[a], db = distance[b];
                s = (IsNullValue(da) || IsNullValue(db) || a == b)
                        ? run.start
                        : da + (db - da) * double(i - a) / double(b - a);
            }
            if (run.spacing == defaultSpacing && !distance.empty() && run.end > run.begin &&
                !(distance[run.end - 1] > distance[run.begin]))
                s = run.start + double(i - run.begin) * defaultSpacing; // a run at one place
            result[i] = RunValueAt(run, filtered, s, factor);
        }
    }
    std::copy(result.begin(), result.end(), out.begin());
    return true;
}

} // namespace zr::proc
