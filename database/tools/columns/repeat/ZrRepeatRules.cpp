/*
 * Thins runs of equal neighbours and merges points that share a location, working in place on
 * vectors the caller owns. The two masking functions find each run in one forward scan and share
 * RepeatClearRun to blank all but one entry. The merge first groups the usable points by exact
 * coordinates in a hash table, then lays the groups out in row order and walks each one window by
 * window. An unknown method is refused before anything is written, and the result tells the caller
 * whether the data was touched.
 */
#include "database/tools/columns/repeat/ZrRepeatRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "libs/linedb/ZrRecords.h"

namespace zrrepeat {

namespace {

// Clears the run [s, e) but its kept point through `clear`.
template <typename Clear>
void RepeatClearRun(size_t s, size_t e, int method, Clear clear)
{
    // The run must not be empty, or e - 1 would fall before s. For the run [4, 8) the middle is (4
    // + 8 - 1) / 2 = 5, the lower of rows 5 and 6.
    size_t keep = s;
    if (method == kKeepLast)
        keep = e - 1;
    else if (method == kKeepMiddle)
        keep = (s + e - 1) / 2;
    for (size_t k = s; k < e; ++k)
        if (k != keep)
            clear(k);
}

// Bits of a coordinate as a hash key: -0.0 and 0.0 compare equal and so
// must hash alike.
std::uint64_t RepeatCoordinateBits(double v)
{
    // Looks idle but is not: -0.0 passes the comparison too, and the assignment replaces it with
    // +0.0, dropping the sign bit that would otherwise change the key.
    if (v == 0.0)
        v = 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

std::uint64_t RepeatMixBits(std::uint64_t a, std::uint64_t b)
{
    // The two coordinates go through different constants, so swapping X and Y does not simply give
    // the same key. A collision costs only extra probing, as the caller compares the real
    // coordinates.
    std::uint64_t h = a * 0x9E3779B97F4A7C15ULL;
    h ^= (b + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    // Folds the high bits into the low ones, which are all that the table mask looks at.
    h ^= h >> 32;
    return h;
}

} // namespace

bool MaskRepeatedNumbers(std::vector<double>& values, int method)
{
    if (method < kKeepFirst || method > kKeepMiddle)
        return false;
    bool changed = false;
    const size_t n = values.size();
    size_t s = 0;
    while (s < n) {
        const double first = values[s];
        // Nulls are stepped over singly, so a stretch of them never counts as a run or as a
        // change.
        if (first == ZR_NULL_VALUE) {
            ++s;
            continue;
        }
        size_t e = s + 1;
        // A NaN differs even from itself, so it always forms a run of one and is left alone.
        while (e < n && values[e] == first)
            ++e;
        if (e - s > 1) {
            RepeatClearRun(s, e, method, [&](size_t k) { values[k] = ZR_NULL_VALUE; });
            changed = true;
        }
        s = e;
    }
    return changed;
}

bool MaskRepeatedTexts(std::vector<QString>& texts, int method)
{
    if (method < kKeepFirst || method > kKeepMiddle)
        return false;
    bool changed = false;
    const size_t n = texts.size();
    size_t s = 0;
    while (s < n) {
        if (texts[s].isEmpty()) {
            ++s;
            continue;
        }
        const QString first = texts[s];
        size_t e = s + 1;
        // Each text is compared with the first of the run, and the kept one retains its own
        // spelling: "Ab", "AB", "ab" with kKeepLast leaves "ab".
        while (e < n && texts[e].compare(first, Qt::CaseInsensitive) == 0)
            ++e;
        if (e - s > 1) {
            RepeatClearRun(s, e, method, [&](size_t k) { texts[k].clear(); });
            changed = true;
        }
        s = e;
    }
    return changed;
}

bool CollateSameLocationValues(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& target,
                               int method, long long range)
{
    if (method < kLocationMax || method > kLocationFirst || range < 1)
        return false;
    // The shortest vector sets the limit, so columns of unequal length are never read past their
    // end.
    const size_t n = std::min({x.size(), y.size(), target.size()});
    // Points that can take part: X, Y and target present. NaN coordinates
    // equal nothing, not even themselves.
    std::vector<std::uint32_t> points;
    points.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != ZR_NULL_VALUE && y[i] != ZR_NULL_VALUE && target[i] != ZR_NULL_VALUE && !std::isnan(x[i])
            && !std::isnan(y[i]))
            points.push_back(static_cast<std::uint32_t>(i));
    // A range of 1 covers only the point itself, so nothing could be merged.
    if (points.size() < 2 || range < 2)
        return false;
    // Any range past the line's length reaches the same points.
    const long long window = std::min<long long>(range, static_cast<long long>(n) + 1);

    // Location of every point: an open-addressed table of first points.
    size_t capacity = 16;
    // At least twice as many slots as points guarantees a free slot to end every probe, and a
    // power of two lets capacity - 1 serve as the mask. For 100 points the size grows from 16 to
    // 256.
    while (capacity < points.size() * 2)
        capacity *= 2;
    // Marks a free slot, so it must never be a real row index.
    constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::vector<std::uint32_t> slotFirst(capacity, kEmpty);  // a point of the location
    std::vector<std::uint32_t> slotGroup(capacity, 0);
    std::vector<std::uint32_t> groupOf(points.size());
    std::vector<std::uint32_t> groupSize;
    for (size_t p = 0; p < points.size(); ++p) {
        const std::uint32_t i = points[p];
        size_t slot = RepeatMixBits(RepeatCoordinateBits(x[i]), RepeatCoordinateBits(y[i])) & (capacity - 1);
        while (true) {
            const std::uint32_t f = slotFirst[slot];
            if (f == kEmpty) {
                slotFirst[slot] = i;
                slotGroup[slot] = static_cast<std::uint32_t>(groupSize.size());
                groupOf[p] = slotGroup[slot];
                groupSize.push_back(1);
                break;
            }
            // Equal hashes do not prove equal locations; only this comparison does. On a mismatch
            // the probe moves to the next slot, wrapping at the end.
            if (x[f] == x[i] && y[f] == y[i]) {
                groupOf[p] = slotGroup[slot];
                ++groupSize[slotGroup[slot]];
                break;
            }
            slot = (slot + 1) & (capacity - 1);
        }
    }
    // As many groups as points means that no location repeats.
    if (groupSize.size() == points.size())
        return false;
    // Each location's points in ascending order, one after another.
    std::vector<std::uint32_t> start(groupSize.size() + 1, 0);
    // Running totals give each group its slice of ordered: sizes 2, 1, 3 give starts 0, 2, 3, 6.
    for (size_t g = 0; g < groupSize.size(); ++g)
        start[g + 1] = start[g] + groupSize[g];
    // A separate copy serves as the write cursors, because start is still needed for the slice
    // bounds in the walk.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    std::vector<std::uint32_t> ordered(points.size());
    // Points are visited in ascending row order, so each slice is ascending too; the walk relies
    // on that to stop at the first row past the window.
    for (size_t p = 0; p < points.size(); ++p)
        ordered[fill[groupOf[p]]++] = points[p];

    bool changed = false;
    for (size_t g = 0; g < groupSize.size(); ++g) {
        const std::uint32_t end = start[g + 1];
        std::uint32_t a = start[g];
        while (a < end) {
            // The window was capped at n + 1, so the addition below cannot overflow. With window 3
            // and j = 4 the last row reached is 6.
            const std::uint32_t j = ordered[a];
            // Every later point of the location inside j's window: all of
            // them are merged, so the next start is the first one past it.
            const long long last = static_cast<long long>(j) + window - 1;
            double acc = target[j];
            double sum = target[j];
            long long count = 1;
            std::uint32_t b = a + 1;
            for (; b < end && static_cast<long long>(ordered[b]) <= last; ++b) {
                const std::uint32_t k = ordered[b];
                const double t = target[k];
                switch (method) {
                case kLocationMax:
                    if (!(acc > t))
                        acc = t;
                    break;
                case kLocationMin:
                    if (!(acc < t))
                        acc = t;
                    break;
                // The receiving point is already in sum and count: 2 taking in 4 and 9 gives 15 /
                // 3 = 5.
                case kLocationAverage:
                    sum += t;
                    ++count;
                    break;
                default: break;
                }
                target[k] = ZR_NULL_VALUE;
                changed = true;
            }
            // A point that took in nothing keeps its value untouched, and so does the receiver
            // under kLocationFirst.
            if (b > a + 1) {
                if (method == kLocationMax || method == kLocationMin)
                    target[j] = acc;
                else if (method == kLocationAverage)
                    target[j] = sum / static_cast<double>(count);
            }
            // Skips the merged points, whose targets are now null. Rows 0, 2, 4 with window 3: row
            // 0 takes in row 2, and row 4 starts afresh although it lies within row 2's reach.
            a = b;
        }
    }
    return changed;
}

} // namespace zrrepeat
