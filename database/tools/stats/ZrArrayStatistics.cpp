/*
 * Computes single statistics over an array of doubles in which one fixed value marks missing data.
 * The public functions share a few helpers: one for the mean and valid count, one for sums of
 * powered deviations, one for extremes and one that copies out the non-null values. The moments
 * take the mean first and then pass over the data again for each power they need. Median and mode
 * work on the copy, so the caller's array is never reordered. No state is kept between calls.
 */
#include "database/tools/stats/ZrArrayStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The number is a whole one that a double holds exactly, so comparing with == finds every element
// set to it. A neighbouring value counts as data.
constexpr double kArrayStatNull = 4294967295.0;

bool arrayStatEmpty(const double* values, int count)
{
    return values == nullptr || count <= 0;
}

// The mean of the non-null values and their number; n is 0 when there is
// none (the mean is then meaningless).
struct ArrayStatMean {
    double mean = 0.0;
    int n = 0;
};

ArrayStatMean arrayStatMean(const double* values, int count)
{
    ArrayStatMean m;
    if (arrayStatEmpty(values, count))
        return m;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        if (v != kArrayStatNull) {
            sum += v;
            ++m.n;
        }
    }
    if (m.n > 0)
        m.mean = sum / m.n;
    return m;
}

// Σ(m - v)^power over the non-null values, the second pass of the moments.
double arrayStatCentralSum(const double* values, int count, double mean, int power)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        if (v == kArrayStatNull)
            continue;
        // The difference is mean minus value. Its sign vanishes in even powers but has to be
        // turned round for the cube.
        const double d = mean - v;
        switch (power) {
        case 2:
            sum += d * d;
            break;
        case 3:
            sum += -(d * d * d); // (v - m)^3
            break;
        // The fourth power: callers pass 2, 3 or 4, and 4 ends up here.
        default:
            sum += d * d * d * d;
            break;
        }
    }
    return sum;
}

std::vector<double> arrayStatValid(const double* values, int count)
{
    std::vector<double> v;
    // Counting first costs one more pass but lets the copy be allocated once. Callers have already
    // ruled out an empty array, so the values can be read directly.
    v.reserve(static_cast<size_t>(CountValid(values, count)));
    for (int i = 0; i < count; ++i)
        if (values[i] != kArrayStatNull)
            v.push_back(values[i]);
    return v;
}

template <typename Better>
double arrayStatExtreme(const double* values, int count, Better better)
{
    if (arrayStatEmpty(values, count))
        return kArrayStatNull;
    // The start value may itself be null, in which case the first non-null value replaces it
    // without a comparison. For the maximum of {null, 3, -2}, comparing alone would keep the null,
    // since it is larger than 3.
    double result = values[0];
    for (int i = 1; i < count; ++i) {
        const double v = values[i];
        if (v != kArrayStatNull && (result == kArrayStatNull || better(v, result)))
            result = v;
    }
    return result;
}

} // namespace

int CountNulls(const double* values, int count)
{
    if (arrayStatEmpty(values, count))
        return 0;
    int nulls = 0;
    for (int i = 0; i < count; ++i)
        nulls += values[i] == kArrayStatNull ? 1 : 0;
    return nulls;
}

int CountValid(const double* values, int count)
{
    if (arrayStatEmpty(values, count))
        return 0;
    return count - CountNulls(values, count);
}

double ArrayMax(const double* values, int count)
{
    return arrayStatExtreme(values, count, [](double a, double b) { return a > b; });
}

double ArrayMin(const double* values, int count)
{
    return arrayStatExtreme(values, count, [](double a, double b) { return a < b; });
}

double ArraySum(const double* values, int count)
{
    if (arrayStatEmpty(values, count))
        return kArrayStatNull;
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (values[i] != kArrayStatNull) {
            sum += values[i];
            ++n;
        }
    }
    // The counter tells a real sum of 0, as from 2 and -2, from an array without values.
    return n > 0 ? sum : kArrayStatNull;
}

double ArrayMean(const double* values, int count)
{
    const ArrayStatMean m = arrayStatMean(values, count);
    return m.n > 0 ? m.mean : kArrayStatNull;
}

double ArrayStdDev(const double* values, int count)
{
    const ArrayStatMean m = arrayStatMean(values, count);
    if (m.n == 0)
        return kArrayStatNull;
    // For 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5 and the squares add up to 32, so the result is
    // sqrt(32 / 8) = 2.
    return std::sqrt(arrayStatCentralSum(values, count, m.mean, 2) / m.n);
}

double ArrayStdError(const double* values, int count)
{
    const ArrayStatMean m = arrayStatMean(values, count);
    if (m.n == 0)
        return kArrayStatNull;
    const double sigma = std::sqrt(arrayStatCentralSum(values, count, m.mean, 2) / m.n);
    return sigma / std::sqrt(static_cast<double>(m.n));
}

double ArraySkewness(const double* values, int count)
{
    const ArrayStatMean m = arrayStatMean(values, count);
    if (m.n == 0)
        return kArrayStatNull;
    const double sigma = std::sqrt(arrayStatCentralSum(values, count, m.mean, 2) / m.n);
    // Written as a negation so that a NaN deviation, as infinite values produce, gives the null
    // value too, along with a deviation of 0 that could not be divided by.
    if (!(sigma > 0.0))
        return kArrayStatNull;
    // For 0, 0, 3 the mean is 1 and the cubes -1, -1 and 8 average 2. The variance is also 2, so
    // the skewness is 2 / 2.828, about 0.707: positive for a tail towards high values.
    return (arrayStatCentralSum(values, count, m.mean, 3) / m.n) / (sigma * sigma * sigma);
}

double ArrayKurtosis(const double* values, int count)
{
    const ArrayStatMean m = arrayStatMean(values, count);
    if (m.n == 0)
        return kArrayStatNull;
    const double sigma = std::sqrt(arrayStatCentralSum(values, count, m.mean, 2) / m.n);
    if (!(sigma > 0.0))
        return kArrayStatNull;
    // Subtracting 3 puts a normal distribution at 0. The values -1 and 1 give 1 / 1 - 3 = -2, the
    // lowest possible result.
    return (arrayStatCentralSum(values, count, m.mean, 4) / m.n) / (sigma * sigma * sigma * sigma) - 3.0;
}

double ArrayMedian(const double* values, int count)
{
    if (arrayStatEmpty(values, count))
        return kArrayStatNull;
    std::vector<double> v = arrayStatValid(values, count);
    if (v.empty())
        return kArrayStatNull;
    // The element a full ascending sort would put at (n - 1) / 2.
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>((v.size() - 1) / 2);
    // Only the middle element has to land in its sorted place, which takes linear time on average
    // instead of a full sort. The vector is a copy, so reordering it is harmless.
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

namespace {

// The most frequent value of an ascending array; the smallest among equally
// frequent ones.
double arrayStatSortedMode(const std::vector<double>& v)
{
    // Runs of equal values in ascending order; a later run wins only with a
    // strictly higher frequency, so the smallest value wins a tie.
    double best = v[0];
    size_t bestRun = 0;
    // Each round handles one whole run: j stops at the first different value and i continues from
    // there, so the scan is linear. It needs a non-empty vector, as v[0] is read, and a sorted
    // one, as equal values must be adjacent.
    for (size_t i = 0; i < v.size();) {
        size_t j = i + 1;
        while (j < v.size() && v[j] == v[i])
            ++j;
        if (j - i > bestRun) {
            bestRun = j - i;
            best = v[i];
        }
        i = j;
    }
    return best;
}

} // namespace

double ArrayMode(const double* values, int count)
{
    if (arrayStatEmpty(values, count))
        return kArrayStatNull;
    std::vector<double> v = arrayStatValid(values, count);
    if (v.empty())
        return kArrayStatNull;
    std::sort(v.begin(), v.end());
    return arrayStatSortedMode(v);
}

namespace {

// Sorts doubles ascending by radix over their bit patterns (11-bit digits,
// a pass skipped when every value shares its digit): several times faster
// than a comparison sort on millions of values. Equal values stay equal; -0
// sorts just before 0, which compares equal to it.
void arrayStatRadixSort(std::vector<double>& v)
{
    const size_t n = v.size();
    if (n < 2)
        return;
    std::vector<uint64_t> keys(n), spare(n);
    for (size_t i = 0; i < n; ++i) {
        uint64_t b;
        std::memcpy(&b, &v[i], sizeof b);
        // Maps the bits to unsigned integers that sort like the doubles. Non-negative values get
        // the top bit set and so lie above all negative ones; negative values are inverted,
        // because a larger magnitude must sort lower. So -2.0 becomes 0x3FFF..., -1.0 becomes
        // 0x400F... and 1.0 becomes 0xBFF0...
        keys[i] = (b >> 63) ? ~b : (b | (uint64_t(1) << 63));
    }
    constexpr int kBits = 11;
    constexpr uint64_t kMask = (uint64_t(1) << kBits) - 1;
    std::vector<size_t> histogram(size_t(1) << kBits);
    // Six passes from the lowest digit up, at shifts 0 to 55; the last one sees only the 9 bits
    // that remain. Each pass must keep the order of equal digits, or the work of the earlier
    // passes would be lost.
    for (int shift = 0; shift < 64; shift += kBits) {
        std::fill(histogram.begin(), histogram.end(), 0);
        for (uint64_t k : keys)
            ++histogram[(k >> shift) & kMask];
        // If the first key's digit accounts for all n keys, the pass would move nothing. This has
        // to be tested while the histogram still holds counts.
        if (histogram[(keys[0] >> shift) & kMask] == n)
            continue;
        size_t sum = 0;
        // Turns counts into start positions: counts 2, 0, 3 become 0, 2, 2.
        for (size_t& h : histogram) {
            const size_t c = h;
            h = sum;
            sum += c;
        }
        // Reading the keys in order and advancing each position after use keeps keys with equal
        // digits in their previous order.
        for (uint64_t k : keys)
            spare[histogram[(k >> shift) & kMask]++] = k;
        keys.swap(spare);
    }
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = keys[i];
        // Undoes the mapping: a set top bit marks a non-negative value and is cleared, otherwise
        // all bits are inverted back.
        const uint64_t b = (k >> 63) ? (k & ~(uint64_t(1) << 63)) : ~k;
        std::memcpy(&v[i], &b, sizeof b);
    }
}

} // namespace

void ArrayMedianMode(const double* values, int count, double* median, double* mode)
{
    // Both outputs are set before the first return, so the caller gets the null value when there
    // is no data.
    if (median)
        *median = kArrayStatNull;
    if (mode)
        *mode = kArrayStatNull;
    if (arrayStatEmpty(values, count))
        return;
    std::vector<double> v = arrayStatValid(values, count);
    if (v.empty())
        return;
    // One sort serves both answers: the median is read by index and the mode needs equal values
    // side by side.
    arrayStatRadixSort(v);
    if (median)
        *median = v[(v.size() - 1) / 2];
    if (mode)
        *mode = arrayStatSortedMode(v);
}

double SumPointDistances(const double* x, const double* y, int count)
{
    if (x == nullptr || y == nullptr || count <= 1)
        return 0.0;
    double total = 0.0;
    for (int k = 1; k < count; ++k) {
        const double x0 = x[k - 1], x1 = x[k], y0 = y[k - 1], y1 = y[k];
        // For (0,0), (3,4), null, (6,8), (6,10) the steps into and out of the null point are
        // dropped and the total is 5 + 2 = 7; the gap is not bridged.
        if (x0 == kArrayStatNull || x1 == kArrayStatNull || y0 == kArrayStatNull || y1 == kArrayStatNull)
            continue;
        const double dx = x1 - x0, dy = y1 - y0;
        total += std::sqrt(dx * dx + dy * dy);
    }
    return total;
}
