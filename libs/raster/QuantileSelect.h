#pragma once
// Class boundaries at quantiles without sorting every value: what
// MakeQuantileLevels (ColorTemplate.h) gives, found in two passes over the
// values. Large grids and sections colour millions of values; a full sort of
// them costs far more than the few boundaries need.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zr {

namespace quantile_detail {

// Doubles as unsigned keys in the same order (for values that are numbers):
// the sign bit flipped for positive values, every bit for negative ones.
// -0.0 is taken as 0.0, which `<` does not tell apart either.
inline std::uint64_t QuantileOrderKey(double v)
{
    const double w = v + 0.0;
    std::uint64_t b = 0;
    std::memcpy(&b, &w, sizeof b);
    return (b >> 63) != 0 ? ~b : (b | (std::uint64_t(1) << 63));
}

inline double QuantileKeyValue(std::uint64_t k)
{
    const std::uint64_t b = (k >> 63) != 0 ? (k & ~(std::uint64_t(1) << 63)) : ~k;
    double v = 0.0;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Puts the keys at the given sorted, distinct ranks where a full sort would
// put them (nth_element around the middle rank, then each side).
inline void QuantileSelectRanks(std::uint64_t* base, std::uint64_t* first, std::uint64_t* last,
                                const std::size_t* from, const std::size_t* to)
{
    if (from == to || last - first <= 1)
        return;
    const std::size_t* mid = from + (to - from) / 2;
    std::uint64_t* nth = base + *mid;
    std::nth_element(first, nth, last);
    QuantileSelectRanks(base, first, nth, from, mid);
    QuantileSelectRanks(base, nth + 1, last, mid + 1, to);
}

// The bits of a key that pick its bucket in the first pass.
inline constexpr int kQuantileBucketShift = 48;
inline constexpr std::size_t kQuantileBuckets = std::size_t(1) << (64 - kQuantileBucketShift);

} // namespace quantile_detail

// What zr::MakeQuantileLevels gives for the values that `use` accepts (all
// numbers; `use` must refuse NaN): the values at its positions of the sorted
// list; `levels` is left untouched when no value is accepted. One pass counts
// the values per bucket of their leading key bits, which tells each
// position's bucket and rank within it; a second pass gathers only the
// buckets holding a position, and selection orders those.
template <class Use>
void SelectQuantileLevels(const double* values, std::size_t size, Use use, int count, std::vector<double>& levels)
{
    // Runs of one value (a layer of one resistivity down a section's
    // column, a flat stretch of a grid) are counted as runs.
    std::vector<std::uint32_t> counts(quantile_detail::kQuantileBuckets, 0);
    std::size_t n = 0;
    std::uint64_t runKey = 0;
    std::uint32_t run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (!use(values[i]))
            continue;
        const std::uint64_t k = quantile_detail::QuantileOrderKey(values[i]);
        if (run != 0 && k == runKey) {
            ++run;
            continue;
        }
        counts[runKey >> quantile_detail::kQuantileBucketShift] += run;
        n += run;
        runKey = k;
        run = 1;
    }
    counts[runKey >> quantile_detail::kQuantileBucketShift] += run;
    n += run;
    if (n == 0)
        return;
    levels.clear();
    // The positions the level maker reads of the sorted values.
    std::vector<std::size_t> at{0};
    if (count >= 2) {
        const std::size_t classes = std::min(std::size_t(count), n);
        const double step = double(n) / double(classes);
        for (std::size_t i = 1; i < classes; ++i)
            at.push_back(std::min(n - 1, std::size_t(double(i) * step)));
    }
    at.push_back(n - 1);
    // Each position's bucket and rank in it; the buckets in ascending order.
    struct Target {
        std::size_t bucket = 0;
        std::size_t rank = 0;
    };
    std::vector<Target> targets(at.size());
    std::vector<std::size_t> wanted;  // buckets holding a position, ascending
    {
        std::size_t bucket = 0, before = 0;
        for (std::size_t t = 0; t < at.size(); ++t) {
            while (before + counts[bucket] <= at[t])
                before += counts[bucket++];
            targets[t] = {bucket, at[t] - before};
            if (wanted.empty() || wanted.back() != bucket)
                wanted.push_back(bucket);
        }
    }
    // The first key met in a bucket is counted, the others gathered: real
    // sections hold long runs of one value (a layer of one resistivity),
    // which then cost a count, not a copy and a selection among equals.
    std::vector<std::int32_t> slot(quantile_detail::kQuantileBuckets, -1);
    std::vector<std::vector<std::uint64_t>> others(wanted.size());
    std::vector<std::uint64_t> first(wanted.size(), 0);
    std::vector<std::size_t> same(wanted.size(), 0);
    for (std::size_t w = 0; w < wanted.size(); ++w)
        slot[wanted[w]] = std::int32_t(w);
    const auto gather = [&](std::uint64_t k, std::size_t times) {
        const std::int32_t at = slot[k >> quantile_detail::kQuantileBucketShift];
        if (at < 0)
            return;
        const std::size_t w = std::size_t(at);
        if (same[w] == 0 || k == first[w]) {
            first[w] = k;
            same[w] += times;
        } else {
            others[w].insert(others[w].end(), times, k);
        }
    };
    run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (!use(values[i]))
            continue;
        const std::uint64_t k = quantile_detail::QuantileOrderKey(values[i]);
        if (run != 0 && k == runKey) {
            ++run;
            continue;
        }
        if (run != 0)
            gather(runKey, run);
        runKey = k;
        run = 1;
    }
    if (run != 0)
        gather(runKey, run);
    // In a bucket's sorted keys the counted key takes the ranks from `below`
    // (the others smaller than it) on; the others' ranks skip that run.
    std::vector<std::uint64_t> found(targets.size(), 0);
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        const std::size_t below = std::size_t(
            std::count_if(others[w].begin(), others[w].end(), [&](std::uint64_t k) { return k < first[w]; }));
        std::vector<std::size_t> ranks;
        for (const Target& t : targets) {
            if (t.bucket != wanted[w])
                continue;
            if (t.rank < below)
                ranks.push_back(t.rank);
            else if (t.rank >= below + same[w])
                ranks.push_back(t.rank - same[w]);
        }
        ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
        std::uint64_t* g = others[w].data();
        quantile_detail::QuantileSelectRanks(g, g, g + others[w].size(), ranks.data(), ranks.data() + ranks.size());
        for (std::size_t t = 0; t < targets.size(); ++t) {
            const Target& target = targets[t];
            if (target.bucket != wanted[w])
                continue;
            std::uint64_t k = first[w];
            if (target.rank < below)
                k = others[w][target.rank];
            else if (target.rank >= below + same[w])
                k = others[w][target.rank - same[w]];
            found[t] = k;
        }
    }
    for (std::uint64_t k : found)
        levels.push_back(quantile_detail::QuantileKeyValue(k));
}

} // namespace zr
