/*
 * Turns a line into evenly spaced, detrended runs, multiplies each run's spectrum by a response
 * and reads the result back at the line's own sample positions. WnBuildRuns makes the runs,
 * WavenumberResponseTable supplies the response's values for a transform length and spacing, and
 * RunValueAt interpolates the filtered run and adds back as much of the trend as the filter
 * passes. Buffers and transforms live in a per-thread scratch, marked busy while a call uses it.
 * Output is collected in that scratch and copied out last, so a call that fails or is cancelled
 * leaves the caller's array as it was.
 */
#include "libs/processing/filters/WavenumberFrame.h"

#include "libs/processing/Fft.h"
#include "libs/processing/NullValue.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace zr::proc {

namespace {

// Runs of samples that are valid (value and distance), joined across gaps of
// at most `gap` samples.
void BridgedRuns(std::size_t n, const std::vector<char>& valid, int gap,
                 std::vector<std::pair<std::size_t, std::size_t>>& runs)
{
    runs.clear();
    std::size_t i = 0;
    while (i < n) {
        while (i < n && !valid[i])
            ++i;
        const std::size_t begin = i;
        while (i < n && valid[i])
            ++i;
        if (i == begin)
            continue;
        // The gap is counted in samples between the previous run's end and this begin. With
        // validity 1 1 0 1 and a gap of 1, the run [0, 2) meets begin 3, 3 − 2 ≤ 1, and becomes
        // [0, 4). A run thus starts and ends on a valid sample even when it holds invalid ones
        // inside.
        if (!runs.empty() && gap > 0 && begin - runs.back().second <= std::size_t(gap))
            runs.back().second = i;
        else
            runs.emplace_back(begin, i);
    }
}

// Least-squares line through equally spaced samples: value at k = 0 and the
// change per sample.
std::pair<double, double> LinearTrend(const std::vector<double>& y)
{
    const std::size_t m = y.size();
    // One sample has no slope, and stt would be 0 in the division below.
    if (m < 2)
        return {m == 1 ? y[0] : 0.0, 0.0};
    // Measuring from the middle makes the sum of t zero, so slope and mean come out independently.
    // For 1, 3, 5: mid = 1, sty = 4, stt = 2, slope = 2, mean = 3, and the value at k = 0 is 3 −
    // 2·1 = 1.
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

namespace {

// What one filtering of a line needs besides its input and output, kept per
// thread and reused line after line so that the hot path allocates nothing
// once the buffers have grown to a line's size.
struct WnFrameScratch {
    std::vector<char> valid;
    std::vector<std::pair<std::size_t, std::size_t>> bridged;
    std::vector<double> pos, val;
    std::vector<SpectralRun> runs; // their `even` buffers reused
    std::vector<double> result;
    // Keyed by padded length; the map's ascending order lets the trimming find the longest
    // transform at its end.
    std::map<std::size_t, std::unique_ptr<fft::RealFft1D>> transforms;
    bool busy = false;
};

// Buffers above this many values are let go after the call rather than held
// by the thread for good.
constexpr std::size_t kWnFrameKeepValues = std::size_t(1) << 21;
constexpr std::size_t kWnFrameKeepTransforms = 8;

// Swapping with an empty vector releases the memory, which clear() would not. Transforms go from
// the longest down until at most kWnFrameKeepTransforms remain and none is longer than
// kWnFrameKeepValues.
void WnTrimScratch(WnFrameScratch& s)
{
    const auto trim = [](auto& v) {
        if (v.capacity() > kWnFrameKeepValues)
            std::decay_t<decltype(v)>().swap(v);
    };
    trim(s.valid);
    trim(s.pos);
    trim(s.val);
    trim(s.result);
    if (s.runs.size() > 64)
        std::vector<SpectralRun>().swap(s.runs);
    for (SpectralRun& run : s.runs)
        trim(run.even);
    while (!s.transforms.empty() && (s.transforms.size() > kWnFrameKeepTransforms ||
                                     std::prev(s.transforms.end())->first > kWnFrameKeepValues))
        s.transforms.erase(std::prev(s.transforms.end()));
}

// The runs of a line into `runs[0, used)`, reusing the buffers already
// there. Same rules as SpectralRuns.
bool WnBuildRuns(std::span<const double> distance, std::span<const double> values,
                 const WavenumberFrameOptions& options, WnFrameScratch& scratch, std::size_t& used)
{
    // Entries of scratch.runs past `used` are left over from earlier lines and must not be read.
    used = 0;
    const std::size_t n = values.size();
    if (!distance.empty() && distance.size() != n)
        return false;
    const double defaultSpacing = options.defaultSpacing > 0 ? options.defaultSpacing : 1.0;
    auto at = [&](std::size_t i) { return distance.empty() ? double(i) * defaultSpacing : distance[i]; };
    std::vector<char>& valid = scratch.valid;
    valid.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        valid[i] = !IsNullValue(values[i]) && (distance.empty() || !IsNullValue(distance[i]));

    BridgedRuns(n, valid, std::max(0, options.gapSamples), scratch.bridged);
    for (const auto& [begin, end] : scratch.bridged) {
        // The valid positions and values of the run: the line's own when the
        // run has no gap inside and its distance is given, else gathered.
        std::span<const double> pos, val;
        const bool whole = !distance.empty() &&
                           std::find(valid.begin() + std::ptrdiff_t(begin), valid.begin() + std::ptrdiff_t(end), 0) ==
                               valid.begin() + std::ptrdiff_t(end);
        if (whole) {
            for (std::size_t i = begin + 1; i < end; ++i)
                if (distance[i] < distance[i - 1])
                    return false;
            pos = distance.subspan(begin, end - begin);
            val = values.subspan(begin, end - begin);
        } else {
            scratch.pos.clear();
            scratch.val.clear();
            for (std::size_t i = begin; i < end; ++i) {
                if (!valid[i])
                    continue;
                // Compared with the last valid position, so a step back across a bridged gap is
                // refused as well. Equal positions are accepted.
                if (!scratch.pos.empty() && at(i) < scratch.pos.back())
                    return false;
                scratch.pos.push_back(at(i));
                scratch.val.push_back(values[i]);
            }
            pos = scratch.pos;
            val = scratch.val;
        }
        // A run that is too short is dropped without an error; its samples stay null in the
        // filtered line.
        if (pos.size() < std::size_t(std::max(1, options.minimumSamples)))
            continue;
        if (scratch.runs.size() <= used)
            scratch.runs.emplace_back();
        SpectralRun& run = scratch.runs[used++];
        run.begin = begin;
        run.end = end;
        run.trendOffset = run.trendSlope = 0;
        // Counts the bridged samples too, so the even run has one sample for each index of [begin,
        // end).
        const std::size_t m = end - begin;
        const double length = pos.back() - pos.front();
        std::vector<double>& even = run.even;
        even.resize(m);
        // A run of a single sample also lands here, which keeps the other branch from dividing by
        // m − 1 = 0. A bridged sample repeats the last valid value before it.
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
            // Samples already at start + k·spacing, one after another: each
            // even sample is its own sample (the interpolation's weight of the
            // next one is exactly 0), the last one reached from the one before
            // (weight exactly 1). The same expressions as the interpolation
            // below, so the values are the same to the bit.
            bool evenAlready = pos.size() == m;
            // The comparison is exact on purpose: a position off by one rounding step goes through
            // the interpolation. Repeated positions do too, since there the interpolation moves on
            // to the later sample.
            for (std::size_t k = 0; evenAlready && k + 1 < m; ++k)
                evenAlready = pos[k] == run.start + double(k) * run.spacing && pos[k + 1] > pos[k];
            if (evenAlready) {
                // The zero term is not redundant: it can turn −0.0 into 0.0, just as the
                // interpolation would.
                for (std::size_t k = 0; k + 1 < m; ++k)
                    even[k] = val[k] + 0.0 * (val[k + 1] - val[k]);
                even[m - 1] = val[m - 2] + 1.0 * (val[m - 1] - val[m - 2]);
            } else {
                std::size_t j = 0;
                for (std::size_t k = 0; k < m; ++k) {
                    // The last sample takes the end position itself, as start + k·spacing may miss
                    // it by rounding.
                    const double s = k + 1 == m ? pos.back() : run.start + double(k) * run.spacing;
                    // s never decreases, so j only moves forward and the whole resampling is
                    // linear in the samples. Stopping at size − 2 keeps j + 1 a valid index. For
                    // positions 0, 1, 4 the spacing is 2; at s = 2, j is 1 and t = (2 − 1) / 3.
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
        }
        // The trend is fitted to the even samples, not the original ones, and subtracted by index.
        // The stored slope is per unit of distance, the offset is the value at run.start;
        // RunValueAt relies on both.
        const auto [offset, perSample] = LinearTrend(even);
        run.trendOffset = offset;
        run.trendSlope = perSample / run.spacing;
        for (std::size_t k = 0; k < m; ++k)
            even[k] -= offset + perSample * double(k);
    }
    return true;
}

} // namespace

// Works on a scratch of its own, so the runs can be moved out to the caller without touching the
// thread's buffers. On failure `runs` is left empty.
bool SpectralRuns(std::span<const double> distance, std::span<const double> values,
                  const WavenumberFrameOptions& options, std::vector<SpectralRun>& runs)
{
    runs.clear();
    WnFrameScratch scratch;
    std::size_t used = 0;
    if (!WnBuildRuns(distance, values, options, scratch, used))
        return false;
    scratch.runs.resize(used);
    runs = std::move(scratch.runs);
    return true;
}

// The run has to lie at the front of `padded`: after the inverse transform the first even.size()
// values are taken as the filtered run.
void ExtendRun(const SpectralRun& run, std::span<double> padded)
{
    fft::MirrorExtend(run.even, padded);
}

// Positions outside the run take the value at its nearer end, for the samples and the trend alike.
// With start 100 and spacing 10, s = 125 gives t = 2.5, halfway between samples 2 and 3, and the
// trend is evaluated 25 from the start. A trendFactor of 0 leaves the trend out.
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

// Recomputes only when the length or spacing differs from the last call; spacing is compared
// exactly. A real transform of 8 values needs 8/2 + 1 = 5 wavenumbers. The returned span views the
// table's own storage, so a later call with another length or spacing overwrites it.
std::span<const std::complex<double>> WavenumberResponseTable::Values(std::size_t padded, double spacing)
{
    if (padded != m_padded || !(spacing == m_spacing) || m_values.size() != padded / 2 + 1) {
        // Marks the table as not matching while it is refilled, so a response that throws halfway
        // does not leave mixed values to be reused.
        m_padded = 0;
        m_values.resize(padded / 2 + 1);
        for (std::size_t k = 0; k < m_values.size(); ++k)
            m_values[k] = k == 0 ? m_response(0.0) : m_response(fft::Wavenumber(k, padded, spacing));
        m_padded = padded;
        m_spacing = spacing;
    }
    return m_values;
}

bool ApplyWavenumberResponse(std::span<const double> distance, std::span<const double> in,
                             const WavenumberResponse& response, TrendRestore trend,
                             const WavenumberFrameOptions& options, std::span<double> out,
                             const ProcessingFeedback& feedback)
{
    if (!response)
        return false;
    // This table lasts for one call, so only runs of the same padded length and spacing within
    // this line share its values.
    WavenumberResponseTable table(response);
    return ApplyWavenumberResponse(distance, in, table, trend, options, out, feedback);
}

bool ApplyWavenumberResponse(std::span<const double> distance, std::span<const double> in,
                             WavenumberResponseTable& response, TrendRestore trend,
                             const WavenumberFrameOptions& options, std::span<double> out,
                             const ProcessingFeedback& feedback)
{
    const std::size_t n = in.size();
    if (out.size() != n || !response)
        return false;
    // The thread's scratch, or a fresh one if a response filters on its own.
    thread_local WnFrameScratch threadScratch;
    std::unique_ptr<WnFrameScratch> nested;
    // A response may call back into this function on the same thread; the inner call must not
    // overwrite the buffers the outer one is still reading.
    WnFrameScratch& scratch = threadScratch.busy ? *(nested = std::make_unique<WnFrameScratch>()) : threadScratch;
    scratch.busy = true;
    // Runs on every way out, early returns and exceptions included; otherwise the scratch would
    // stay busy and each later call would allocate its own. Being declared after `nested`, it is
    // destroyed before the scratch it refers to.
    struct Release {
        WnFrameScratch& s;
        ~Release()
        {
            s.busy = false;
            WnTrimScratch(s);
        }
    } release{scratch};

    std::size_t used = 0;
    if (!WnBuildRuns(distance, in, options, scratch, used))
        return false;
    // Must be the same fallback as in WnBuildRuns, as positions are rebuilt from it below and
    // run.spacing is compared with it.
    const double defaultSpacing = options.defaultSpacing > 0 ? options.defaultSpacing : 1.0;
    std::vector<double>& result = scratch.result;
    // Samples outside the runs keep this null.
    result.assign(n, kNullValue);
    for (std::size_t r = 0; r < used; ++r) {
        const SpectralRun& run = scratch.runs[r];
        if (feedback.Cancelled())
            return false;
        const std::size_t m = run.even.size();
        const std::size_t padded = fft::PaddedLength(m);
        if (padded == 0)
            return false;
        auto& slot = scratch.transforms[padded];
        if (!slot)
            slot = std::make_unique<fft::RealFft1D>(padded);
        fft::RealFft1D& t = *slot;
        ExtendRun(run, t.Data());
        t.Forward();
        auto spectrum = t.Spectrum();
        const std::span<const std::complex<double>> h = response.Values(padded, run.spacing);
        if (h.size() != spectrum.size())
            return false;
        const std::complex<double> h0 = h[0];
        for (std::size_t k = 0; k < spectrum.size(); ++k)
            spectrum[k] *= h[k];
        t.Inverse();
        const std::span<double> filtered = t.Data().first(m);
        double factor = 0;
        // The trend returns only if the response passes the mean. The tolerance absorbs rounding,
        // as in a window whose terms 0.42 + 0.5 + 0.08 should add up to 1.
        if (trend == TrendRestore::WhenPassed && std::abs(h0 - 1.0) < 1e-9)
            factor = 1;
        // The derivative of offset + slope·s is the constant slope. The factor stays 0, so the
        // trend itself is not added a second time.
        if (trend == TrendRestore::Slope)
            for (double& v : filtered)
                v += run.trendSlope;
        // Reading the distance at both ends is valid because a run begins and ends on valid
        // samples.
        const bool atOnePlace = run.spacing == defaultSpacing && !distance.empty() && run.end > run.begin &&
                                !(distance[run.end - 1] > distance[run.begin]);
        // Samples with no distance of their own (inside a bridged gap) sit
        // between their neighbours by index.
        for (std::size_t i = run.begin; i < run.end; ++i) {
            double s;
            if (distance.empty()) {
                s = double(i) * defaultSpacing;
            } else if (!IsNullValue(distance[i])) {
                s = distance[i];
            } else {
                // Walks out to the nearest samples that have a distance. For distances 10, null,
                // null, 40 the second sample has a = 0 and b = 3, and gets 10 + 30·1/3 = 20.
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
            // The samples' equal distances would all read the first filtered value; spacing them
            // by index, as WnBuildRuns did, gives each its own.
            if (atOnePlace)
                s = run.start + double(i - run.begin) * defaultSpacing; // a run at one place
            // Bridged samples inside the run are written too, so short gaps come out filled.
            result[i] = RunValueAt(run, filtered, s, factor);
        }
    }
    // Copying only now also lets `out` share memory with `in` or `distance`, which are read until
    // the last run is done.
    std::copy(result.begin(), result.end(), out.begin());
    return true;
}

} // namespace zr::proc
