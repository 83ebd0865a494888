#pragma once
// Class boundaries at quantiles without sorting every value: what
// MakeQuantileLevels (ColorTemplate.h) gives, found in two passes over the
// values. Large grids and sections colour millions of values; a full sort of
// them costs far more than the few boundaries need.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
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

// A table of zeros that costs only the pages it writes: large blocks from
// calloc come from the system already zero, and values cluster in a few
// buckets, so most of a table is never touched.
template <class T>
class QuantileZeroTable {
public:
    explicit QuantileZeroTable(std::size_t n) : m_p(static_cast<T*>(std::calloc(n, sizeof(T))))
    {
        if (!m_p)
            throw std::bad_alloc();
    }
    ~QuantileZeroTable() { std::free(m_p); }
    QuantileZeroTable(QuantileZeroTable&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    QuantileZeroTable(const QuantileZeroTable&) = delete;
    QuantileZeroTable& operator=(const QuantileZeroTable&) = delete;
    QuantileZeroTable& operator=(QuantileZeroTable&&) = delete;
    T& operator[](std::size_t i) { return m_p[i]; }
    const T& operator[](std::size_t i) const { return m_p[i]; }

private:
    T* m_p = nullptr;
};

// The bits of a key that pick its bucket in the first pass.
inline constexpr int kQuantileBucketShift = 48;
inline constexpr std::size_t kQuantileBuckets = std::size_t(1) << (64 - kQuantileBucketShift);

} // namespace quantile_detail

// Runs a pass over [0, size) as consecutive ranges of `grain` values:
// fn(chunk, begin, end) once per range, chunk counting from 0. This one runs
// them in order on the calling thread; a caller with a thread pool passes
// its own runner with the same call (the ranges are independent).
struct SerialQuantileChunks {
    template <class Fn>
    void operator()(std::size_t size, std::size_t grain, Fn&& fn) const
    {
        std::size_t chunk = 0;
        for (std::size_t begin = 0; begin < size; begin += grain, ++chunk)
            fn(chunk, begin, std::min(size, begin + grain));
    }
};

// What zr::MakeQuantileLevels gives for the values that `use` accepts (all
// numbers; `use` must refuse NaN): the values at its positions of the sorted
// list; `levels` is left untouched when no value is accepted. One pass counts
// the values per bucket of their leading key bits, which tells each
// position's bucket and rank within it. A bucket holding a position and many
// values (a smooth grid puts most of its values in a few) is split once more
// by the next key bits in a second counting pass. A last pass gathers only
// the groups holding a position, and selection orders those. Each pass keeps
// its counts per range of `grain` values and `runChunks` may run the ranges
// on several threads: the values found do not depend on the split.
template <class Use, class RunChunks = SerialQuantileChunks>
void SelectQuantileLevels(const double* values, std::size_t size, Use use, int count, std::vector<double>& levels,
                          std::size_t grain = 0, RunChunks runChunks = RunChunks())
{
    using quantile_detail::kQuantileBucketShift;
    using quantile_detail::kQuantileBuckets;
    using quantile_detail::QuantileOrderKey;
    // The bits below the bucket's that split a large bucket, and from how
    // many values on a bucket is split.
    constexpr int kSubBits = 12;
    constexpr int kSubShift = kQuantileBucketShift - kSubBits;
    constexpr std::size_t kSubBuckets = std::size_t(1) << kSubBits;
    constexpr std::size_t kSplitAbove = std::size_t(1) << 14;

    // Each range keeps a table of counts: at most kMaxChunks of them.
    constexpr std::size_t kMaxChunks = 64;
    if (grain == 0 || grain > size)
        grain = std::max<std::size_t>(size, 1);
    grain = std::max(grain, (size + kMaxChunks - 1) / kMaxChunks);
    const std::size_t chunks = (size + grain - 1) / grain;
    if (chunks == 0)
        return;

    // Runs of one value (a layer of one resistivity down a section's
    // column, a flat stretch of a grid) are counted as runs.
    const auto forEachRun = [&](std::size_t begin, std::size_t end, auto&& fn) {
        std::uint64_t runKey = 0;
        std::uint32_t run = 0;
        for (std::size_t i = begin; i < end; ++i) {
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

    // Pass 1: counts per bucket, per range, with the range of buckets each
    // range touched; then summed over the buckets any range touched.
    using quantile_detail::QuantileZeroTable;
    std::vector<QuantileZeroTable<std::uint32_t>> chunkCounts;
    chunkCounts.reserve(chunks);
    for (std::size_t c = 0; c < chunks; ++c)
        chunkCounts.emplace_back(kQuantileBuckets);
    std::vector<std::size_t> chunkN(chunks, 0), chunkLow(chunks, kQuantileBuckets), chunkHigh(chunks, 0);
    runChunks(size, grain, [&](std::size_t c, std::size_t begin, std::size_t end) {
        QuantileZeroTable<std::uint32_t>& counts = chunkCounts[c];
        std::size_t n = 0, low = kQuantileBuckets, high = 0;
        forEachRun(begin, end, [&](std::uint64_t k, std::uint32_t run) {
            const std::size_t b = std::size_t(k >> kQuantileBucketShift);
            counts[b] += run;
            n += run;
            low = std::min(low, b);
            high = std::max(high, b + 1);
        });
        chunkN[c] = n;
        chunkLow[c] = low;
        chunkHigh[c] = high;
    });
    std::size_t n = 0, low = kQuantileBuckets, high = 0;
    for (std::size_t c = 0; c < chunks; ++c) {
        n += chunkN[c];
        low = std::min(low, chunkLow[c]);
        high = std::max(high, chunkHigh[c]);
    }
    if (n == 0)
        return;
    QuantileZeroTable<std::size_t> counts(kQuantileBuckets);
    runChunks(high - low, (high - low + chunks - 1) / chunks, [&](std::size_t, std::size_t first, std::size_t last) {
        for (std::size_t c = 0; c < chunks; ++c) {
            const std::size_t from = std::max(low + first, chunkLow[c]), to = std::min(low + last, chunkHigh[c]);
            for (std::size_t b = from; b < to; ++b)
                counts[b] += chunkCounts[c][b];
        }
    });
    chunkCounts.clear();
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
        std::size_t bucket = low, before = 0;
        for (std::size_t t = 0; t < at.size(); ++t) {
            while (before + counts[bucket] <= at[t])
                before += counts[bucket++];
            targets[t].bucket = bucket;
            targets[t].rank = at[t] - before;
        }
    }
    // What a bucket is to the later passes: 0 nothing, 1 + a group's number
    // (set below), or for a large bucket holding a position -1 - its number
    // among the large ones.
    QuantileZeroTable<std::int32_t> code(kQuantileBuckets);
    std::vector<std::size_t> bigBuckets;
    for (const Target& t : targets)
        if (counts[t.bucket] > kSplitAbove && code[t.bucket] == 0) {
            code[t.bucket] = -1 - std::int32_t(bigBuckets.size());
            bigBuckets.push_back(t.bucket);
        }
    // Pass 2: the large buckets counted again by their next bits.
    std::vector<std::vector<std::size_t>> subCounts(bigBuckets.size(), std::vector<std::size_t>(kSubBuckets, 0));
    if (!bigBuckets.empty()) {
        std::vector<std::vector<std::uint32_t>> chunkSub(chunks);
        runChunks(size, grain, [&](std::size_t c, std::size_t begin, std::size_t end) {
            std::vector<std::uint32_t>& sub = chunkSub[c];
            sub.assign(bigBuckets.size() * kSubBuckets, 0);
            forEachRun(begin, end, [&](std::uint64_t k, std::uint32_t run) {
                const std::int32_t w = code[k >> kQuantileBucketShift];
                if (w < 0)
                    sub[std::size_t(-1 - w) * kSubBuckets + ((k >> kSubShift) & (kSubBuckets - 1))] += run;
            });
        });
        for (std::size_t c = 0; c < chunks; ++c)
            for (std::size_t big = 0; big < bigBuckets.size(); ++big)
                for (std::size_t s = 0; s < kSubBuckets; ++s)
                    subCounts[big][s] += chunkSub[c][big * kSubBuckets + s];
    }
    // The groups the positions fall in (a whole bucket, or a part of a large
    // one), ascending; each position's rank within its group.
    struct Group {
        std::size_t bucket = 0;
        std::int32_t sub = -1;
        std::size_t size = 0;
    };
    std::vector<Group> groups;
    for (Target& t : targets) {
        Group g{t.bucket, -1, counts[t.bucket]};
        if (const std::int32_t w = code[t.bucket]; w < 0) {
            const std::vector<std::size_t>& sc = subCounts[std::size_t(-1 - w)];
            std::size_t sub = 0, before = 0;
            while (before + sc[sub] <= t.rank)
                before += sc[sub++];
            g.sub = std::int32_t(sub);
            g.size = sc[sub];
            t.rank -= before;
        }
        if (groups.empty() || groups.back().bucket != g.bucket || groups.back().sub != g.sub)
            groups.push_back(g);
        t.group = groups.size() - 1;
    }
    // Where a key's group is: the code of its bucket, and for a large bucket
    // the group of its part.
    std::vector<std::vector<std::int32_t>> subGroup(bigBuckets.size());
    for (std::size_t w = 0; w < groups.size(); ++w) {
        const std::int32_t bc = code[groups[w].bucket];
        if (bc >= 0) {
            code[groups[w].bucket] = std::int32_t(w) + 1;
            continue;
        }
        std::vector<std::int32_t>& parts = subGroup[std::size_t(-1 - bc)];
        if (parts.empty())
            parts.assign(kSubBuckets, -1);
        parts[std::size_t(groups[w].sub)] = std::int32_t(w);
    }
    // Pass 3: the keys of the groups, per range. The first key a range meets
    // in a group is counted, the others gathered: real sections hold long
    // runs of one value (a layer of one resistivity), which then cost a
    // count, not a copy and a selection among equals.
    struct Gathered {
        std::vector<std::uint64_t> others;
        std::uint64_t first = 0;
        std::size_t same = 0;
    };
    std::vector<std::vector<Gathered>> chunkGathered(chunks);
    runChunks(size, grain, [&](std::size_t c, std::size_t begin, std::size_t end) {
        std::vector<Gathered>& gathered = chunkGathered[c];
        gathered.resize(groups.size());
        forEachRun(begin, end, [&](std::uint64_t k, std::uint32_t times) {
            std::int32_t w = code[k >> kQuantileBucketShift];
            if (w == 0)
                return;
            if (w < 0) {
                const std::vector<std::int32_t>& parts = subGroup[std::size_t(-1 - w)];
                if (parts.empty())
                    return;
                w = parts[(k >> kSubShift) & (kSubBuckets - 1)];
                if (w < 0)
                    return;
            } else {
                w -= 1;
            }
            Gathered& g = gathered[std::size_t(w)];
            if (g.same == 0 || k == g.first) {
                g.first = k;
                g.same += times;
            } else {
                g.others.insert(g.others.end(), times, k);
            }
        });
    });
    // The ranges joined: the first range's counted key stays counted; the
    // other ranges' counted runs join it or the gathered keys.
    std::vector<Gathered> gathered(groups.size());
    for (std::size_t w = 0; w < groups.size(); ++w) {
        Gathered& g = gathered[w];
        g.others.reserve(groups[w].size);
        for (std::size_t c = 0; c < chunks; ++c) {
            const Gathered& part = chunkGathered[c][w];
            if (part.same != 0) {
                if (g.same == 0 || part.first == g.first) {
                    g.first = part.first;
                    g.same += part.same;
                } else {
                    g.others.insert(g.others.end(), part.same, part.first);
                }
            }
            g.others.insert(g.others.end(), part.others.begin(), part.others.end());
        }
    }
    chunkGathered.clear();
    // In a group's sorted keys the counted key takes the ranks from `below`
    // (the others smaller than it) on; the others' ranks skip that run.
    std::vector<std::uint64_t> found(targets.size(), 0);
    for (std::size_t w = 0; w < groups.size(); ++w) {
        std::vector<std::uint64_t>& others = gathered[w].others;
        const std::uint64_t first = gathered[w].first;
        const std::size_t same = gathered[w].same;
        const std::size_t below =
            std::size_t(std::count_if(others.begin(), others.end(), [&](std::uint64_t k) { return k < first; }));
        std::vector<std::size_t> ranks;
        for (const Target& t : targets) {
            if (t.group != w)
                continue;
            if (t.rank < below)
                ranks.push_back(t.rank);
            else if (t.rank >= below + same)
                ranks.push_back(t.rank - same);
        }
        ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
        std::uint64_t* g = others.data();
        quantile_detail::QuantileSelectRanks(g, g, g + others.size(), ranks.data(), ranks.data() + ranks.size());
        for (std::size_t t = 0; t < targets.size(); ++t) {
            const Target& target = targets[t];
            if (target.group != w)
                continue;
            std::uint64_t k = first;
            if (target.rank < below)
                k = others[target.rank];
            else if (target.rank >= below + same)
                k = others[target.rank - same];
            found[t] = k;
        }
    }
    for (std::uint64_t k : found)
        levels.push_back(quantile_detail::QuantileKeyValue(k));
}

} // namespace zr
