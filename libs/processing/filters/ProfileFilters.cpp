/*
 * Smooths the samples of one line with a running mean, over a sample count or over a distance, and
 * turns positions into cumulative distance. MovingAverageAlong chooses between the two means: when
 * EvenSpacing finds a common step, WindowSamples turns the length into a count for MovingAverage,
 * otherwise MovingAverageByDistance does the work. Both means check their arguments, secure a
 * readable input, write the nulls and then filter run by run. DistanceAlongLine first fills in
 * separate step lengths, shared among threads on long geographic lines, and only then sums them in
 * order on the calling thread. Nothing is kept between calls.
 */
#include "libs/processing/filters/ProfileFilters.h"

#include "libs/processing/filters/FilterSupport.h"

#include <geodesic.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <system_error>
#include <thread>

namespace zr::proc {

using detail::BothValid;
using detail::CompensatedSum;
using detail::ForEachRun;
using detail::ReadableInput;

std::vector<std::pair<std::size_t, std::size_t>> ValidRuns(std::span<const double> values)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    ForEachRun(values.size(), [&](std::size_t i) { return !IsNullValue(values[i]); },
               [&](std::size_t begin, std::size_t end) { runs.emplace_back(begin, end); });
    return runs;
}

bool MovingAverage(std::span<const double> in, int window, std::span<double> out)
{
    if (in.size() != out.size() || window <= 0)
        return false;
    // An even window grows by one: its half-width is the same.
    const std::size_t half = static_cast<std::size_t>(window) / 2;
    std::vector<double> storage;
    // The running sum reads src[lo] again after out[lo] has been written, so filtering in place
    // needs the copy that goes into `storage`.
    const std::span<const double> src = ReadableInput(in, out, storage);
    const std::size_t n = src.size();
    for (std::size_t i = 0; i < n; ++i)
        if (IsNullValue(src[i]))
            out[i] = kNullValue;
    ForEachRun(n, [&](std::size_t i) { return !IsNullValue(src[i]); },
               [&](std::size_t begin, std::size_t end) {
                   // Sums of differences from the run's first value keep the
                   // running sum small; the window [i - k, i + k] only moves on.
                   const double ref = src[begin];
                   CompensatedSum sum;
                   std::size_t lo = begin, next = begin;
                   for (std::size_t i = begin; i < end; ++i) {
                       // Five samples with half = 2 give k = 0, 1, 2, 1, 0. As i grows by one, k
                       // changes by at most one, so neither i - k nor i + k ever moves back, and
                       // each sample is added once and removed at most once.
                       const std::size_t k = std::min({half, i - begin, end - 1 - i});
                       while (next <= i + k)
                           sum.Add(src[next++] - ref);
                       while (lo < i - k)
                           sum.Add(-(src[lo++] - ref));
                       // For samples 10, 13, 16 the middle one has ref = 10 and a sum of 0 + 3 + 6
                       // = 9, so the result is 10 + 9 / 3 = 13.
                       out[i] = ref + sum.Value() / static_cast<double>(2 * k + 1);
                   }
               });
    return true;
}

bool MovingAverageByDistance(std::span<const double> in, std::span<const double> distance, double window,
                             std::span<double> out)
{
    // Written as !(window > 0) so that a NaN window is refused too.
    if (in.size() != out.size() || distance.size() != in.size() || !(window > 0) || !std::isfinite(window))
        return false;
    if (!detail::NonDecreasingWithinRuns(distance, in))
        return false;
    std::vector<double> storage, distanceStorage;
    const std::span<const double> src = ReadableInput(in, out, storage);
    // The output may also share memory with the distances, which are still read after the first
    // results are written.
    const std::span<const double> dist = ReadableInput(distance, out, distanceStorage);
    const std::size_t n = src.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!BothValid(src, dist, i))
            out[i] = kNullValue;
    ForEachRun(n, [&](std::size_t i) { return BothValid(src, dist, i); },
               [&](std::size_t begin, std::size_t end) {
                   const double ref = src[begin];
                   CompensatedSum sum;
                   detail::DistanceWindow w(dist, begin, end, window / 2);
                   for (std::size_t i = begin; i < end; ++i) {
                       // The first callback takes in samples that enter the window and the second
                       // takes out those that leave it, so the sum always matches Lo()..Hi().
                       w.MoveTo(
                           i, [&](std::size_t j) { sum.Add(src[j] - ref); },
                           [&](std::size_t j) { sum.Add(-(src[j] - ref)); });
                       // Lo() and Hi() are both inside the window, hence the + 1. The count
                       // differs from sample to sample where the spacing does.
                       out[i] = ref + sum.Value() / static_cast<double>(w.Hi() - w.Lo() + 1);
                   }
               });
    return true;
}

double EvenSpacing(std::span<const double> distance, double relTolerance)
{
    double total = 0;
    std::size_t steps = 0;
    // Only steps between two valid neighbours count: 0, 10, null, 30, 40 has two steps of 10 and a
    // mean of 10, and the jump of 20 across the null is ignored.
    for (std::size_t i = 1; i < distance.size(); ++i) {
        if (IsNullValue(distance[i]) || IsNullValue(distance[i - 1]))
            continue;
        total += distance[i] - distance[i - 1];
        ++steps;
    }
    if (steps == 0)
        return 0;
    const double mean = total / static_cast<double>(steps);
    // A line whose distance falls on the whole, or stands still, has no usable spacing and gives
    // 0, the same answer as uneven steps.
    if (!(mean > 0) || !std::isfinite(mean))
        return 0;
    const double limit = relTolerance * mean;
    for (std::size_t i = 1; i < distance.size(); ++i) {
        if (IsNullValue(distance[i]) || IsNullValue(distance[i - 1]))
            continue;
        // Each step is held against the mean, not against its neighbour: with a mean of 10 and the
        // default tolerance, steps from about 9.99 to 10.01 pass. The negated test makes a NaN
        // difference fail.
        if (!(std::fabs(distance[i] - distance[i - 1] - mean) <= limit))
            return 0;
    }
    return mean;
}

// At a spacing of 10 a length of 50 gives floor(2.5) = 2 and so 5 samples, 40 also gives 5, and 39
// gives floor(1.95) = 1 and so 3. Any positive length under about twice the spacing gives 1.
int WindowSamples(double length, double spacing)
{
    if (!(length > 0) || !(spacing > 0) || !std::isfinite(length) || !std::isfinite(spacing))
        return 0;
    // The odd count nearest to length / spacing (an even one rounds up, also
    // when a measured mean spacing puts the ratio a rounding below it).
    const double count = 2 * std::floor(length / spacing / 2 * (1 + 1e-9)) + 1;
    // Must come before the cast, since converting a double beyond the range of int is undefined.
    // An infinite quotient is stopped here as well.
    if (!(count <= static_cast<double>(INT_MAX)))
        return 0;
    return static_cast<int>(count);
}

namespace pf {

// `in` with nulls where the distance is null, so a sample window splits its
// runs where the distance window would.
std::span<const double> MaskedByDistance(std::span<const double> in, std::span<const double> distance,
                                         std::vector<double>& storage)
{
    bool any = false;
    for (std::size_t i = 0; i < in.size() && !any; ++i)
        any = IsNullValue(distance[i]) && !IsNullValue(in[i]);
    // The usual case costs no copy. The result views either `in` or `storage`, so the caller must
    // keep both alive while it uses the span.
    if (!any)
        return in;
    storage.assign(in.begin(), in.end());
    for (std::size_t i = 0; i < in.size(); ++i)
        if (IsNullValue(distance[i]))
            storage[i] = kNullValue;
    return storage;
}

} // namespace pf

bool MovingAverageAlong(std::span<const double> in, std::span<const double> distance, double length,
                        std::span<double> out)
{
    if (in.size() != out.size() || distance.size() != in.size() || !(length > 0) || !std::isfinite(length))
        return false;
    const double spacing = EvenSpacing(distance);
    if (spacing <= 0)
        return MovingAverageByDistance(in, distance, length, out);
    // From here on only the sample count matters. MovingAverage never sees the distances, which is
    // why their nulls have to be put into the samples first.
    const int window = WindowSamples(length, spacing);
    if (window <= 0)
        return false;
    std::vector<double> storage;
    return MovingAverage(pf::MaskedByDistance(in, distance, storage), window, out);
}

namespace {

bool PfValidPosition(double x, double y, bool geographic)
{
    if (IsNullValue(x) || IsNullValue(y))
        return false;
    return !geographic || std::fabs(y) <= 90.0;
}

// Step lengths from the previous valid position into steps[i] for i in
// [begin, end); 0 at the first valid position, null at invalid ones.
void PfSteps(std::span<const double> x, std::span<const double> y, bool geographic, std::size_t begin,
             std::size_t end, std::span<double> steps)
{
    geod_geodesic g;
    // The equatorial radius in metres and the flattening of WGS84, so the steps come out in
    // metres. Every call sets up its own `g`, and threads share none of it.
    geod_init(&g, 6378137.0, 1 / 298.257223563);
    // The last valid position before the slice.
    std::size_t last = begin;
    bool haveLast = false;
    // Looking back past the start of the slice gives its first valid position the same step as one
    // pass over the whole line would, so slices can be computed in any order. The x and y before
    // `begin` are read, but never the steps of another slice.
    for (std::size_t j = begin; j-- > 0;) {
        if (PfValidPosition(x[j], y[j], geographic)) {
            last = j;
            haveLast = true;
            break;
        }
    }
    for (std::size_t i = begin; i < end; ++i) {
        // `last` stays where it was, so the next valid position measures its step straight across
        // the gap.
        if (!PfValidPosition(x[i], y[i], geographic)) {
            steps[i] = kNullValue;
            continue;
        }
        double s = 0;
        if (haveLast) {
            // geod_inverse takes latitude before longitude, hence y ahead of x. The two null
            // pointers leave out the azimuths.
            if (geographic)
                geod_inverse(&g, y[last], x[last], y[i], x[i], &s, nullptr, nullptr);
            else
                s = std::hypot(x[i] - x[last], y[i] - y[last]);
        }
        steps[i] = s;
        last = i;
        haveLast = true;
    }
}

} // namespace

std::vector<double> DistanceAlongLine(std::span<const double> x, std::span<const double> y, bool geographic)
{
    if (x.size() != y.size())
        return {};
    const std::size_t n = x.size();
    std::vector<double> result(n);
    // Geodesics cost about a microsecond each: long lines share them out.
    const std::size_t threads =
        geographic && n >= 200000 ? std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4) : 1;
    if (threads <= 1) {
        PfSteps(x, y, geographic, 0, n, result);
    } else {
        std::vector<std::thread> pool;
        // Rounded up so that the slices cover the line: 200001 positions on 4 threads give chunks
        // of 50001, the last one cut short at n by the min below.
        const std::size_t chunk = (n + threads - 1) / threads;
        try {
            for (std::size_t t = 1; t < threads; ++t) {
                const std::size_t b = std::min(n, t * chunk), e = std::min(n, (t + 1) * chunk);
                // b and e belong to one turn of the loop and are captured by value. The rest is
                // captured by reference, which holds because the threads are joined before this
                // function returns. Each thread writes only its own range of `result`.
                pool.emplace_back([&, b, e] { PfSteps(x, y, geographic, b, e, result); });
            }
        } catch (const std::system_error&) {
            // No more threads: the calling thread does the rest below.
        }
        // Slice 0 is the calling thread's and each started thread has one more. If only one of
        // three could start, done is 2 * chunk and the remainder is computed here; if all started,
        // done equals n.
        const std::size_t done = std::min(n, (pool.size() + 1) * chunk);
        PfSteps(x, y, geographic, 0, std::min(n, chunk), result);
        if (done < n)
            PfSteps(x, y, geographic, done, n, result);
        // The sum below reads every step, so all slices must be finished first.
        for (std::thread& th : pool)
            th.join();
    }
    CompensatedSum total;
    for (std::size_t i = 0; i < n; ++i) {
        if (result[i] == kNullValue)
            continue;
        // Steps of 0, 5, null, 7 become distances 0, 5, null, 12. Summing stays on one thread
        // because each distance depends on all steps before it.
        total.Add(result[i]);
        result[i] = total.Value();
    }
    return result;
}

} // namespace zr::proc
