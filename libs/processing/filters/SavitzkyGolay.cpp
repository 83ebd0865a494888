// Least-squares polynomial smoothing (Savitzky & Golay 1964): each sample is
// replaced by the value at its own position of the polynomial fitted to the
// symmetric window around it.
#include "libs/processing/filters/FilterSupport.h"
#include "libs/processing/filters/ProfileFilters.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zr::proc {

namespace {

constexpr int kSgMaxWindow = 1001;
constexpr std::size_t kSgMaxHalf = kSgMaxWindow / 2;
constexpr int kSgMaxOrder = 10;
constexpr int kSgMaxPasses = 1000;

bool SgOrderAndPassesFit(int order, int passes)
{
    return order >= 0 && order <= kSgMaxOrder && passes >= 1 && passes <= kSgMaxPasses;
}

// The centre weights of every half-width 0..half, made once per call: the
// shrinking ends of every run use the same few. Empty where the window holds
// no more samples than order + 1 (the sample is kept).
class SgWeightCache {
public:
    // There is one slot per half-width, 0 and `half` included. m_made is separate from the weights
    // because an empty vector is also a finished answer.
    SgWeightCache(std::size_t half, int order) : m_order(order), m_weights(half + 1), m_made(half + 1, false) {}
    // The reference stays good for the life of the cache, as m_weights is never resized. k must
    // not exceed the `half` given to the constructor.
    const std::vector<double>& For(std::size_t k)
    {
        if (!m_made[k]) {
            m_made[k] = true;
            // For order 2, k = 1 has 3 samples, no more than order + 1, and stays empty, while k =
            // 2 has 5 and gets weights. Through as many points as it has coefficients the
            // polynomial would only return the sample itself.
            if (2 * k + 1 > static_cast<std::size_t>(m_order) + 1)
                m_weights[k] = SavitzkyGolayWeights(static_cast<int>(2 * k + 1), m_order);
        }
        return m_weights[k];
    }

private:
    int m_order;
    std::vector<std::vector<double>> m_weights;
    std::vector<bool> m_made;
};

// Runs `pass(src, dst)` `passes` times, each on the previous result, leaving
// the last in `out`; nulls pass through. The passes alternate between `out`
// and one scratch column, starting where the last lands in `out`.
template <class Pass>
void SgRepeat(std::span<const double> in, int passes, std::span<double> out, Pass&& pass)
{
    std::vector<double> inStorage;
    // A pass reads neighbours of samples it has already replaced, so it must never read and write
    // the same memory.
    const std::span<const double> src = detail::ReadableInput(in, out, inStorage);
    if (passes == 1) {
        pass(src, out);
        return;
    }
    // The memory is not initialised, so a pass has to write every element of its output, nulls
    // included.
    std::unique_ptr<double[]> scratch(new double[in.size()]);
    const std::span<double> tmp(scratch.get(), in.size());
    // Three passes write out, tmp, out and two write tmp, out, so the last result needs no
    // copying.
    std::span<double> dst = passes % 2 == 1 ? out : tmp;
    pass(src, dst);
    for (int p = 1; p < passes; ++p) {
        const std::span<double> next = dst.data() == out.data() ? tmp : out;
        pass(std::span<const double>(dst), next);
        dst = next;
    }
}

} // namespace

std::vector<double> SavitzkyGolayWeights(int window, int order)
{
    // Besides limiting the cost, window >= 3 keeps `half` at 1 or more, so the division below is
    // never by zero.
    if (window < 3 || window > kSgMaxWindow || window % 2 == 0 || order < 0 || order > kSgMaxOrder ||
        order >= window)
        return {};
    const int half = window / 2;
    // A window of 5 gives -1, -0.5, 0, 0.5, 1. The centre lies at 0, the position at which the
    // weights are asked for, and since only the index counts, one set serves any even spacing.
    std::vector<double> t(static_cast<std::size_t>(window));
    for (int j = 0; j < window; ++j)
        t[static_cast<std::size_t>(j)] = static_cast<double>(j - half) / half;
    std::vector<double> weights(t.size()), work;
    detail::PolynomialFitWeights(t, order, 0.0, weights, work);
    return weights;
}

bool SavitzkyGolay(std::span<const double> in, int window, int order, int passes, std::span<double> out)
{
    if (in.size() != out.size() || window < 3 || window > kSgMaxWindow || window % 2 == 0 || order >= window ||
        !SgOrderAndPassesFit(order, passes))
        return false;
    const std::size_t half = static_cast<std::size_t>(window / 2);
    SgWeightCache cache(half, order);
    SgRepeat(in, passes, out, [&](std::span<const double> src, std::span<double> dst) {
        // Done on every pass, because the destination may be the fresh scratch column or hold an
        // older pass.
        for (std::size_t i = 0; i < src.size(); ++i)
            if (IsNullValue(src[i]))
                dst[i] = kNullValue;
        detail::ForEachRun(src.size(), [&](std::size_t i) { return !IsNullValue(src[i]); },
                           [&](std::size_t begin, std::size_t end) {
                               for (std::size_t i = begin; i < end; ++i) {
                                   // The window is cut equally on both sides near the ends of a
                                   // run, so the centre weights still apply: with half = 2 the
                                   // second sample of a run uses k = 1.
                                   const std::size_t k = std::min({half, i - begin, end - 1 - i});
                                   const std::vector<double>& w = cache.For(k);
                                   if (w.empty()) {
                                       dst[i] = src[i];
                                       continue;
                                   }
                                   // w has 2k + 1 entries, so the sum runs from i - k to i + k and
                                   // stays inside the run.
                                   const double* s = src.data() + (i - k);
                                   double v = 0;
                                   for (std::size_t j = 0; j < w.size(); ++j)
                                       v += w[j] * s[j];
                                   dst[i] = v;
                               }
                           });
    });
    return true;
}

bool SavitzkyGolayByDistance(std::span<const double> in, std::span<const double> distance, double window,
                             int order, int passes, std::span<double> out)
{
    if (in.size() != out.size() || distance.size() != in.size() || !(window > 0) || !std::isfinite(window) ||
        !SgOrderAndPassesFit(order, passes))
        return false;
    if (!detail::NonDecreasingWithinRuns(distance, in))
        return false;
    // Refuse windows that would hold more samples than the sample form allows:
    // the fit is done afresh at every sample.
    double span = 0;
    std::size_t steps = 0;
    detail::ForEachRun(in.size(), [&](std::size_t i) { return detail::BothValid(in, distance, i); },
                       [&](std::size_t begin, std::size_t end) {
                           span += distance[end - 1] - distance[begin];
                           steps += end - begin - 1;
                       });
    // The mean spacing is span / steps, and multiplying out avoids dividing by a span of 0. With
    // 2000 steps over 1000 m a window of 500 passes (1000000 <= 1001000) and one of 501 does not.
    // Samples that all lie at one distance are refused as well.
    if (steps > 0 && !(window * static_cast<double>(steps) <= kSgMaxWindow * span))
        return false;
    // A private copy, because every pass reads the distances again after `out`, which may be the
    // same column, has been written. It also takes on the nulls of the samples, so both columns
    // break into the same runs.
    std::vector<double> dist(distance.begin(), distance.end());
    for (std::size_t i = 0; i < dist.size(); ++i)
        if (IsNullValue(in[i]))
            dist[i] = kNullValue;
    std::vector<double> t, work;
    SgRepeat(in, passes, out, [&](std::span<const double> src, std::span<double> dst) {
        for (std::size_t i = 0; i < src.size(); ++i)
            if (!detail::BothValid(src, dist, i))
                dst[i] = kNullValue;
        detail::ForEachRun(src.size(), [&](std::size_t i) { return detail::BothValid(src, dist, i); },
                           [&](std::size_t begin, std::size_t end) {
                               detail::DistanceWindow w(dist, begin, end, window / 2);
                               for (std::size_t i = begin; i < end; ++i) {
                                   // Only the window's bounds are needed, so nothing is summed as
                                   // samples enter or leave.
                                   w.MoveTo(i, [](std::size_t) {}, [](std::size_t) {});
                                   // Samples piled up at one distance (a halt) could
                                   // fill a window without bound: it keeps the nearest
                                   // kSgMaxWindow in count.
                                   const std::size_t lo = std::max(w.Lo(), i > kSgMaxHalf ? i - kSgMaxHalf : 0);
                                   // With the lower bound this allows at most 500 + 1 + 500 = 1001
                                   // samples. Each side is cut on its own, so a halt on one side
                                   // does not take samples from the other.
                                   const std::size_t hi = std::min(w.Hi(), i + kSgMaxHalf);
                                   const std::size_t m = hi - lo + 1;
                                   if (m <= static_cast<std::size_t>(order) + 1) {
                                       dst[i] = src[i];
                                       continue;
                                   }
                                   // The radius can be 0 while several samples share one distance;
                                   // dividing by 1 then leaves every t at 0 instead of making 0 /
                                   // 0.
                                   const double r = w.Radius() > 0 ? w.Radius() : 1.0;
                                   t.resize(m);
                                   for (std::size_t j = 0; j < m; ++j)
                                       t[j] = (dist[lo + j] - dist[i]) / r;
                                   // The abscissae are measured from the sample itself, so its own
                                   // position is 0.0. Unlike the sample form, uneven spacing makes
                                   // each window differ, so no weights can be cached.
                                   dst[i] = detail::PolynomialFitAt(t, src.subspan(lo, m), order, 0.0, work);
                               }
                           });
    });
    return true;
}

bool SavitzkyGolayAlong(std::span<const double> in, std::span<const double> distance, double length, int order,
                        int passes, std::span<double> out)
{
    if (in.size() != out.size() || distance.size() != in.size() || !(length > 0) || !std::isfinite(length))
        return false;
    const double spacing = EvenSpacing(distance);
    if (spacing <= 0)
        return SavitzkyGolayByDistance(in, distance, length, order, passes, out);
    // At a spacing of 10 a length of 10010 still gives 1001 samples, while 10020 gives 1003 and is
    // refused below.
    const int window = WindowSamples(length, spacing);
    if (window <= order || window > kSgMaxWindow)
        return false;
    // The sample form knows nothing of distances, so their nulls are put into a copy. As the copy
    // is complete before `out` is written, `out` may be either input.
    std::vector<double> storage(in.begin(), in.end());
    for (std::size_t i = 0; i < storage.size(); ++i)
        if (IsNullValue(distance[i]))
            storage[i] = kNullValue;
    // A length under about twice the spacing gives a window of one sample, which SavitzkyGolay
    // would refuse; the samples go through unsmoothed instead.
    if (window < 3) {
        std::copy(storage.begin(), storage.end(), out.begin());
        // Other non-finite values are turned into kNullValue, so this path marks nulls as the
        // filtering ones do.
        for (double& v : out)
            if (IsNullValue(v))
                v = kNullValue;
        return true;
    }
    return SavitzkyGolay(storage, window, order, passes, out);
}

} // namespace zr::proc
