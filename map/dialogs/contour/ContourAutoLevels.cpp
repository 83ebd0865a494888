#include "map/dialogs/contour/ContourAutoLevels.h"

#include "map/items/GridMatrix.h"
#include "platform/text/ZrText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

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

struct AutoLevelHistogram {
    std::vector<std::int64_t> counts = std::vector<std::int64_t>(kAutoLevelBins, 0);
    std::int64_t total = 0;
};

AutoLevelHistogram CountClasses(const GridMatrix& grid, const AutoLevelClassifier& classify)
{
    AutoLevelHistogram h;
    const double* v = grid.Data();
    const std::size_t n = std::size_t(grid.Columns()) * std::size_t(grid.Rows());
    std::int64_t* counts = h.counts.data();
    for (std::size_t i = 0; i < n; ++i)
        if (grid.IsValidValue(v[i]))
            ++counts[classify(v[i])];
    for (std::int64_t c : h.counts)
        h.total += c;
    return h;
}

std::vector<double> SelectRanks(const GridMatrix& grid, const AutoLevelClassifier& classify,
                                const AutoLevelHistogram& h, const std::vector<std::int64_t>& ranks)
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
    std::vector<int> slotOfClass(kAutoLevelBins, -1);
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

    // The values of those classes only.
    std::vector<std::vector<double>> held(classOfSlot.size());
    for (std::size_t s = 0; s < classOfSlot.size(); ++s)
        held[s].reserve(std::size_t(h.counts[classOfSlot[s]]));
    const double* v = grid.Data();
    const std::size_t n = std::size_t(grid.Columns()) * std::size_t(grid.Rows());
    const int* slotTable = slotOfClass.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (!grid.IsValidValue(v[i]))
            continue;
        if (const int s = slotTable[classify(v[i])]; s >= 0)
            held[std::size_t(s)].push_back(v[i]);
    }

    // Within each class, the ranks it holds, counted from the class's start.
    std::vector<std::int64_t> local;
    for (std::size_t s = 0; s < classOfSlot.size(); ++s) {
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
    const AutoLevelClassifier classify(grid);
    const AutoLevelHistogram h = CountClasses(grid, classify);
    for (std::int64_t r : ranks)
        if (r < 0 || r >= h.total)
            return {};
    if (!std::is_sorted(ranks.begin(), ranks.end()))
        return {};
    return SelectRanks(grid, classify, h, ranks);
}

std::vector<double> EqualizedBoundaries(const GridMatrix& grid, int count)
{
    const AutoLevelClassifier classify(grid);
    const AutoLevelHistogram h = CountClasses(grid, classify);
    if (h.total == 0)
        return {};
    return SelectRanks(grid, classify, h, QuantileRanks(h.total, count));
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
