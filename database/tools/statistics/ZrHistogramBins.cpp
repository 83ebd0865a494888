#include "database/tools/statistics/ZrHistogramBins.h"

#include <cmath>

namespace {

constexpr double kHistogramNull = 4294967295.0;

} // namespace

double HistogramBinLower(double start, double end, int bins, int j)
{
    if (j >= bins)
        return end;
    const double w = (end - start) / bins;
    return start + j * w;
}

std::vector<int> HistogramCounts(const double* values, size_t count, double start, double end, int bins)
{
    std::vector<int> counts;
    if (bins < 1 || !(start < end) || !std::isfinite(start) || !std::isfinite(end))
        return counts;
    counts.assign(size_t(bins), 0);
    if (values == nullptr)
        return counts;
    const double w = (end - start) / bins;
    const double scale = bins / (end - start);
    const int last = bins - 1;
    // The bounds exactly as the per-bin test forms them.
    const auto lower = [start, w](int j) { return start + j * w; };
    for (size_t i = 0; i < count; ++i) {
        const double v = values[i];
        // NaN fails both comparisons and is skipped here too.
        if (!(v >= start && v <= end) || v == kHistogramNull)
            continue;
        double guess = (v - start) * scale;
        int j = guess >= last ? last : (guess > 0 ? int(guess) : 0);
        // The quotient may be off by one near a bound: settle on the bin
        // whose own bounds hold the value.
        while (j > 0 && v < lower(j))
            --j;
        while (j < last && v >= lower(j + 1))
            ++j;
        if (v >= lower(j))
            ++counts[size_t(j)];
    }
    return counts;
}
