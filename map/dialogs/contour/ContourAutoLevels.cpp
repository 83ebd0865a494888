#include "map/dialogs/contour/ContourAutoLevels.h"

#include "map/items/GridMatrix.h"
#include "platform/text/ZrText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

using zr::items::ColorRef;
using zr::items::GridMatrix;

namespace zr::contour {

namespace {

// Classes of the histogram that narrows the search for the wanted ranks;
// 2^14 counts fit the second-level cache, and a 4000 x 4000 grid leaves
// about a thousand values in a class.
constexpr int kAutoLevelBins = 1 << 14;

// The histogram class of a value: monotone in the value (subtraction,
// scaling, truncation and clamping all keep the order), so every value of a
// lower class is at most every value of a higher one, whatever the range.
// Values outside [low, high] (a valid value the extremes left out) fall into
// the end classes.
struct AutoLevelClassifier {
    double low = 0.0;
    double scale = 0.0;

    explicit AutoLevelClassifier(const GridMatrix& grid)
    {
        const double lo = grid.ZMinimum();
        const double hi = grid.ZMaximum();
        const double span = hi - lo;
        if (span > 0.0 && std::isfinite(span)) {
            low = lo;
            scale = kAutoLevelBins / span;
        }
    }
    int operator()(double v) const
    {
        const double t = std::clamp((v - low) * scale, 0.0, double(kAutoLevelBins - 1));
        return int(t);
    }
};

// Puts the values of ranks [rFirst, rLast) (relative to `first`, ascending
// and distinct) at their places, as a sort would; each partition halves the
// ranks left to place.
void AutoLevelSelect(double* first, double* last, const std::int64_t* rFirst, const std::int64_t* rLast,
                     std::int64_t offset)
{
    while (rFirst != rLast) {
        const std::int64_t* mid = rFirst + (rLast - rFirst) / 2;
        double* nth = first + (*mid - offset);
        std::nth_element(first, nth, last);
        AutoLevelSelect(first, nth, rFirst, mid, offset);
        offset += (nth + 1) - first;
        first = nth + 1;
        rFirst = mid + 1;
    }
}

// Runs fn(part, from, to) over [0, n) cut into parts, the first part on
// this thread and the others each on a thread of its own; a small grid is one
// part. `fn` must not throw (whatever it allocates is allocated before).
template <class Fn>
void AutoLevelInParts(const std::vector<std::size_t>& bounds, const Fn& fn)
{
    const int parts = int(bounds.size()) - 1;
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(std::max(0, parts - 1)));
    int p = 1;
    try {
        for (; p < parts; ++p)
            workers.emplace_back([&fn, &bounds, p] { fn(p, bounds[std::size_t(p)], bounds[std::size_t(p) + 1]); });
    } catch (const std::system_error&) {
        // No thread for the remaining parts: they run here.
    }
    for (int q = p; q < parts; ++q)
        fn(q, bounds[std::size_t(q)], bounds[std::size_t(q) + 1]);
    if (parts > 0)
        fn(0, bounds[0], bounds[1]);
    for (std::thread& w : workers)
        w.join();
}

std::vector<std::size_t> AutoLevelPartBounds(std::size_t n)
{
    constexpr std::size_t kNodesPerPart = std::size_t(1) << 18;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>({4, cores, n / kNodesPerPart}));
    std::vector<std::size_t> bounds(parts + 1);
    for (std::size_t p = 0; p <= parts; ++p)
        bounds[p] = n / parts * p + std::min(p, n % parts);
    return bounds;
}

// The class of every node (kAutoLevelBins for a node without a valid
// value) and the number of valid values per class, in all and per part. The
// classes are kept so that the second pass reads two bytes per node instead
// of the value.
struct AutoLevelHistogram {
    // Left uninitialised when made: the first pass writes every entry.
    std::unique_ptr<std::uint16_t[]> classOf;
    std::vector<std::size_t> bounds;
    std::vector<std::vector<std::int64_t>> partCounts;
    std::vector<std::int64_t> counts = std::vector<std::int64_t>(kAutoLevelBins, 0);
    std::int64_t total = 0;
};

AutoLevelHistogram CountClasses(const GridMatrix& grid, const AutoLevelClassifier& classify)
{
    static_assert(kAutoLevelBins < 65536, "a class and the mark of no value fit 16 bits");
    AutoLevelHistogram h;
    const double* v = grid.Data();
    const std::size_t n = std::size_t(grid.Columns()) * std::size_t(grid.Rows());
    h.classOf.reset(new std::uint16_t[n]);
    h.bounds = AutoLevelPartBounds(n);
    const std::size_t parts = h.bounds.size() - 1;
    h.partCounts.assign(parts, std::vector<std::int64_t>(kAutoLevelBins + 1, 0));
    // Neighbouring nodes of a smooth grid mostly share a class: four sets of
    // counters taken in turn keep each increment from waiting on the last.
    constexpr int kWays = 4;
    std::vector<std::vector<std::uint32_t>> ways(parts * kWays, std::vector<std::uint32_t>(kAutoLevelBins + 1, 0));
    std::uint16_t* classOf = h.classOf.get();
    AutoLevelInParts(h.bounds, [&](int part, std::size_t from, std::size_t to) {
        std::uint32_t* way[kWays];
        for (int w = 0; w < kWays; ++w)
            way[w] = ways[std::size_t(part) * kWays + std::size_t(w)].data();
        std::int64_t* counts = h.partCounts[std::size_t(part)].data();
        const auto empty = [&] {
            for (int w = 0; w < kWays; ++w)
                for (int c = 0; c <= kAutoLevelBins; ++c) {
                    counts[c] += way[w][c];
                    way[w][c] = 0;
                }
        };
        // 32-bit counters are emptied into the part's totals well before
        // they could overflow.
        constexpr std::size_t kChunk = std::size_t(1) << 30;
        for (std::size_t start = from; start < to; start += kChunk) {
            const std::size_t end = std::min(to, start + kChunk);
            std::size_t i = start;
            for (; i + kWays <= end; i += kWays) {
                for (int w = 0; w < kWays; ++w) {
                    const double x = v[i + std::size_t(w)];
                    const int c = grid.IsValidValue(x) ? classify(x) : kAutoLevelBins;
                    classOf[i + std::size_t(w)] = std::uint16_t(c);
                    ++way[w][c];
                }
            }
            for (; i < end; ++i) {
                const int c = grid.IsValidValue(v[i]) ? classify(v[i]) : kAutoLevelBins;
                classOf[i] = std::uint16_t(c);
                ++way[0][c];
            }
            empty();
        }
    });
    for (const std::vector<std::int64_t>& part : h.partCounts)
        for (int c = 0; c < kAutoLevelBins; ++c)
            h.counts[std::size_t(c)] += part[std::size_t(c)];
    for (std::int64_t c : h.counts)
        h.total += c;
    return h;
}

std::vector<double> SelectRanks(const GridMatrix& grid, const AutoLevelHistogram& h,
                                const std::vector<std::int64_t>& ranks)
{
    std::vector<double> out(ranks.size(), 0.0);
    if (ranks.empty())
        return out;
    std::vector<std::int64_t> distinct(ranks);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    // The class of each distinct rank and where the class starts in the order.
    std::vector<std::int64_t> start(kAutoLevelBins + 1, 0);
    for (int b = 0; b < kAutoLevelBins; ++b)
        start[b + 1] = start[b] + h.counts[b];
    // One more entry for the nodes without a value, which no rank wants.
    std::vector<int> slotOfClass(kAutoLevelBins + 1, -1);
    std::vector<int> classOfSlot;
    std::vector<int> slotOfRank(distinct.size());
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const auto at = std::upper_bound(start.begin(), start.end(), distinct[i]) - start.begin() - 1;
        const int b = int(std::clamp<std::ptrdiff_t>(at, 0, kAutoLevelBins - 1));
        if (slotOfClass[b] < 0) {
            slotOfClass[b] = int(classOfSlot.size());
            classOfSlot.push_back(b);
        }
        slotOfRank[i] = slotOfClass[b];
    }

    // The values of those classes only, each part into lists made to measure
    // beforehand (nothing is allocated on the other threads).
    const std::size_t parts = h.bounds.size() - 1;
    const std::size_t slotCount = classOfSlot.size();
    std::vector<std::vector<double>> gathered(parts * slotCount);
    for (std::size_t p = 0; p < parts; ++p)
        for (std::size_t s = 0; s < slotCount; ++s)
            gathered[p * slotCount + s].reserve(std::size_t(h.partCounts[p][std::size_t(classOfSlot[s])]));
    const double* v = grid.Data();
    const std::uint16_t* classOf = h.classOf.get();
    const int* slotTable = slotOfClass.data();
    AutoLevelInParts(h.bounds, [&](int part, std::size_t from, std::size_t to) {
        std::vector<double>* mine = gathered.data() + std::size_t(part) * slotCount;
        for (std::size_t i = from; i < to; ++i)
            if (const int s = slotTable[classOf[i]]; s >= 0)
                mine[s].push_back(v[i]);
    });
    std::vector<std::vector<double>> held(slotCount);
    for (std::size_t s = 0; s < slotCount; ++s) {
        held[s].reserve(std::size_t(h.counts[std::size_t(classOfSlot[s])]));
        for (std::size_t p = 0; p < parts; ++p) {
            const std::vector<double>& piece = gathered[p * slotCount + s];
            held[s].insert(held[s].end(), piece.begin(), piece.end());
        }
    }

    // Within each class, the ranks it holds, counted from the class's start.
    std::vector<std::int64_t> local;
    for (std::size_t s = 0; s < slotCount; ++s) {
        const std::int64_t base = start[classOfSlot[s]];
        local.clear();
        for (std::size_t i = 0; i < distinct.size(); ++i)
            if (slotOfRank[i] == int(s))
                local.push_back(distinct[i] - base);
        std::vector<double>& values = held[s];
        AutoLevelSelect(values.data(), values.data() + values.size(), local.data(), local.data() + local.size(), 0);
    }
    for (std::size_t i = 0, d = 0; i < ranks.size(); ++i) {
        while (distinct[d] != ranks[i])
            ++d;
        out[i] = held[std::size_t(slotOfRank[d])][std::size_t(distinct[d] - start[classOfSlot[slotOfRank[d]]])];
    }
    return out;
}

// The ranks MakeQuantileLevels reads off the sorted values.
std::vector<std::int64_t> QuantileRanks(std::int64_t n, int count)
{
    std::vector<std::int64_t> ranks{0};
    if (count >= 2) {
        const std::int64_t classes = std::min<std::int64_t>(count, n);
        const double step = double(n) / double(classes);
        for (std::int64_t i = 1; i < classes; ++i)
            ranks.push_back(std::min<std::int64_t>(n - 1, std::int64_t(double(i) * step)));
    }
    ranks.push_back(n - 1);
    return ranks;
}

} // namespace

std::int64_t ValidNodeCount(const GridMatrix& grid)
{
    const double* v = grid.Data();
    const std::size_t n = std::size_t(grid.Columns()) * std::size_t(grid.Rows());
    std::int64_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        count += grid.IsValidValue(v[i]) ? 1 : 0;
    return count;
}

std::vector<double> ValuesAtRanks(const GridMatrix& grid, const std::vector<std::int64_t>& ranks)
{
    const AutoLevelHistogram h = CountClasses(grid, AutoLevelClassifier(grid));
    for (std::int64_t r : ranks)
        if (r < 0 || r >= h.total)
            return {};
    if (!std::is_sorted(ranks.begin(), ranks.end()))
        return {};
    return SelectRanks(grid, h, ranks);
}

std::vector<double> EqualizedBoundaries(const GridMatrix& grid, int count)
{
    const AutoLevelHistogram h = CountClasses(grid, AutoLevelClassifier(grid));
    if (h.total == 0)
        return {};
    return SelectRanks(grid, h, QuantileRanks(h.total, count));
}

std::vector<double> LinearBoundaries(const GridMatrix& grid, int count)
{
    // The extremes are those of the valid values; none were found when they
    // are still the empty grid's.
    if (grid.IsEmpty() || !(grid.ZMinimum() <= grid.ZMaximum()))
        return {};
    std::vector<double> levels;
    zr::items::MakeLinearLevels(grid.ZMinimum(), grid.ZMaximum(), count, levels);
    return levels;
}

std::vector<ProposedLevel> ProposeLevels(const std::vector<double>& boundaries, const std::vector<ColorRef>& colours,
                                         bool templateColors)
{
    std::vector<ProposedLevel> rows;
    if (boundaries.size() < 2)
        return rows;
    rows.reserve(boundaries.size() - 1);
    const QString single = QString::number(kSingleLevelColor);
    const QString width = zr::FormatTrimmed(kProposedLineWidth, 2);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        ProposedLevel row;
        row.value = zr::FormatTrimmed((boundaries[i] + boundaries[i + 1]) * 0.5, 2);
        row.label = QStringLiteral("0");
        if (templateColors && !colours.empty()) {
            const ColorRef c = colours[std::min(i, colours.size() - 1)];
            row.fillColor = row.lineColor = QString::number(c);
        } else {
            row.fillColor = row.lineColor = single;
        }
        row.width = width;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace zr::contour
