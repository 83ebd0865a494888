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
// position's bucket and rank within it. A bucket holding a position and many
// values (a smooth grid puts most of its values in a few) is split once more
// by the next key bits in a second counting pass. A last pass gathers only
// the groups holding a position, and selection orders those.
template <class Use>
void SelectQuantileLevels(const double* values, std::size_t size, Use use, int count, std::vector<double>& levels)
{
    using quantile_detail::kQuantileBucketShift;
    using quantile_detail::kQuantileBuckets;
    using quantile_detail::QuantileOrderKey;
    // The bits below the bucket's that split a large bucket, and from how
    // many values on a bucket is split (at most size / kSplitAbove buckets
    // are, each with a table of kSubBuckets counts).
    constexpr int kSubShift = kQuantileBucketShift - 16;
    constexpr std::size_t kSubBuckets = std::size_t(1) << 16;
    constexpr std::size_t kSplitAbove = std::size_t(1) << 16;

    // Runs of one value (a layer of one resistivity down a section's
    // column, a flat stretch of a grid) are counted as runs.
    const auto forEachRun = [&](auto&& fn) {
        std::uint64_t runKey = 0;
        std::uint32_t run = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (!use(values[i]))
                continue;
            const std::uint64_t k = QuantileOrderKey(values[i]);
            if (run != 0 && k == runKey) {
                ++run;
                continue;
            }
            if (run != 0)
                fn(runKey, run);
            runKey = k;
            run = 1;
        }
        if (run != 0)
            fn(runKey, run);
    };
    std::vector<std::uint32_t> counts(kQuantileBuckets, 0);
    std::size_t n = 0;
    forEachRun([&](std::uint64_t k, std::uint32_t run) {
        counts[k >> kQuantileBucketShift] += run;
        n += run;
    });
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
    // Each position's bucket and rank in it, in ascending order.
    struct Target {
        std::size_t bucket = 0;
        std::size_t rank = 0;
        std::size_t group = 0;
    };
    std::vector<Target> targets(at.size());
    {
        std::size_t bucket = 0, before = 0;
        for (std::size_t t = 0; t < at.size(); ++t) {
            while (before + counts[bucket] <= at[t])
                before += counts[bucket++];
            targets[t].bucket = bucket;
            targets[t].rank = at[t] - before;
        }
    }
    // Large buckets holding a position are counted again by their next bits.
    std::vector<std::int32_t> bigSlot(kQuantileBuckets, -1);
    std::vector<std::vector<std::uint32_t>> subCounts;
    for (const Target& t : targets)
        if (counts[t.bucket] > kSplitAbove && bigSlot[t.bucket] < 0) {
            bigSlot[t.bucket] = std::int32_t(subCounts.size());
            subCounts.emplace_back(kSubBuckets, 0);
        }
    if (!subCounts.empty())
        forEachRun([&](std::uint64_t k, std::uint32_t run) {
            const std::int32_t big = bigSlot[k >> kQuantileBucketShift];
            if (big >= 0)
                subCounts[std::size_t(big)][(k >> kSubShift) & (kSubBuckets - 1)] += run;
        });
    // The groups the positions fall in (a whole bucket, or a part of a large
    // one), ascending; each position's rank within its group.
    struct Group {
        std::size_t bucket = 0;
        std::int32_t sub = -1;
    };
    std::vector<Group> groups;
    for (Target& t : targets) {
        Group g{t.bucket, -1};
        if (const std::int32_t big = bigSlot[t.bucket]; big >= 0) {
            const std::vector<std::uint32_t>& sc = subCounts[std::size_t(big)];
            std::size_t sub = 0, before = 0;
            while (before + sc[sub] <= t.rank)
                before += sc[sub++];
            g.sub = std::int32_t(sub);
            t.rank -= before;
        }
        if (groups.empty() || groups.back().bucket != g.bucket || groups.back().sub != g.sub)
            groups.push_back(g);
        t.group = groups.size() - 1;
    }
    // Where a key's group is: slot of its bucket, and for a split bucket the
    // slot of its part.
    std::vector<std::int32_t> slot(kQuantileBuckets, -1);
    std::vector<std::vector<std::int32_t>> subSlot(subCounts.size());
    for (std::size_t w = 0; w < groups.size(); ++w) {
        const std::int32_t big = bigSlot[groups[w].bucket];
        if (big < 0) {
            slot[groups[w].bucket] = std::int32_t(w);
            continue;
        }
        std::vector<std::int32_t>& parts = subSlot[std::size_t(big)];
        if (parts.empty())
            parts.assign(kSubBuckets, -1);
        parts[std::size_t(groups[w].sub)] = std::int32_t(w);
    }
    // The first key met in a group is counted, the others gathered: real
    // sections hold long runs of one value (a layer of one resistivity),
    // which then cost a count, not a copy and a selection among equals.
    std::vector<std::vector<std::uint64_t>> others(groups.size());
    std::vector<std::uint64_t> first(groups.size(), 0);
    std::vector<std::size_t> same(groups.size(), 0);
    for (std::size_t w = 0; w < groups.size(); ++w) {
        const std::int32_t big = bigSlot[groups[w].bucket];
        others[w].reserve(big < 0 ? counts[groups[w].bucket]
                                  : subCounts[std::size_t(big)][std::size_t(groups[w].sub)]);
    }
    forEachRun([&](std::uint64_t k, std::uint32_t times) {
        const std::size_t bucket = std::size_t(k >> kQuantileBucketShift);
        std::int32_t at = slot[bucket];
        if (const std::int32_t big = bigSlot[bucket]; big >= 0 && !subSlot[std::size_t(big)].empty())
            at = subSlot[std::size_t(big)][(k >> kSubShift) & (kSubBuckets - 1)];
        if (at < 0)
            return;
        const std::size_t w = std::size_t(at);
        if (same[w] == 0 || k == first[w]) {
            first[w] = k;
            same[w] += times;
        } else {
            others[w].insert(others[w].end(), times, k);
        }
    });
    // In a group's sorted keys the counted key takes the ranks from `below`
    // (the others smaller than it) on; the others' ranks skip that run.
    std::vector<std::uint64_t> found(targets.size(), 0);
    for (std::size_t w = 0; w < groups.size(); ++w) {
        const std::size_t below = std::size_t(
            std::count_if(others[w].begin(), others[w].end(), [&](std::uint64_t k) { return k < first[w]; }));
        std::vector<std::size_t> ranks;
        for (const Target& t : targets) {
            if (t.group != w)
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
            if (target.group != w)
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
