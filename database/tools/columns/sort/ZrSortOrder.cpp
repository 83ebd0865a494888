/*
 * Computes the order in which the sorting tools place points, as a permutation that the caller
 * applies. NumberClasses, TextClasses and KeyClasses turn the samples into small integers where
 * equal items share a class and a smaller class comes first. SelectionOrder then works on those
 * classes alone and replays the swaps of a selection sort. Direction is settled while classes are
 * made, so SelectionOrder knows nothing of ascending or descending. Items of class kFixed keep
 * their positions throughout.
 */
#include "database/tools/columns/sort/ZrSortOrder.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

#include "libs/linedb/ZoralTools.h"

namespace zrsort {

namespace {

// Reverses classes 0..top-1 (descending order) and leaves kFixed alone.
void SortOrderReverse(std::vector<int>& classes, int top)
{
    // With top 3 the classes 0, 1, 2 become 2, 1, 0. Equal items still share a class, and kFixed
    // must be left out because it is a mark, not a rank.
    for (int& c : classes)
        if (c != kFixed)
            c = top - 1 - c;
}

} // namespace

namespace {

// A sortable form of one number together with its position in the input, so that the class can be
// written back there after sorting.
struct SortOrderKeyed {
    uint64_t key;
    int index;
};

// An unsigned key in the order of the doubles (0.0 and -0.0 alike).
uint64_t SortOrderKeyOf(double v)
{
    // -0.0 compares equal to 0.0 but has its sign bit set. Assigning 0.0 gives both the same bits
    // and so the same class.
    if (v == 0.0)
        v = 0.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    // Negative numbers have all bits flipped, so that a larger magnitude gives a smaller key; the
    // others get the top bit set and land above them. For example, -1.0 (0xBFF0000000000000)
    // becomes 0x400FFFFFFFFFFFFF and 1.0 (0x3FF0000000000000) becomes 0xBFF0000000000000.
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}

// Least significant digit first, 11 bits a pass (the counts stay in the
// first-level cache); a pass whose digit is the same for every item is
// skipped.
void SortOrderRadix(std::vector<SortOrderKeyed>& items)
{
    constexpr int kBits = 11;
    constexpr size_t kDigits = size_t(1) << kBits;
    std::vector<SortOrderKeyed> other(items.size());
    std::vector<size_t> count(kDigits + 1);
    // Six passes, at shifts 0 to 55, cover the 64 bits; the last one has only 9 bits left to read.
    for (int shift = 0; shift < 64; shift += kBits) {
        std::fill(count.begin(), count.end(), 0);
        for (const SortOrderKeyed& it : items)
            ++count[((it.key >> shift) & (kDigits - 1)) + 1];
        // A count equal to the number of items means that one digit holds them all. Empty input
        // also matches, as 0 equals the zero counts, so each pass is skipped.
        if (std::find(count.begin(), count.end(), items.size()) != count.end())
            continue;
        // Counts were stored one place up, so after this sum count[d] is the first output place
        // for digit d.
        for (size_t d = 0; d < kDigits; ++d)
            count[d + 1] += count[d];
        // Going through the items in order keeps those with equal digits in the order of the
        // earlier passes, on which sorting from the lowest digit depends.
        for (const SortOrderKeyed& it : items)
            other[count[(it.key >> shift) & (kDigits - 1)]++] = it;
        items.swap(other);
    }
}

} // namespace

// Ranks the numbers by their keys and writes each rank back to its input position. {5, NaN, 2, 5}
// gives {1, -1, 0, 1} ascending and {0, -1, 1, 0} descending.
std::vector<int> NumberClasses(const std::vector<double>& values, bool ascending)
{
    const size_t n = values.size();
    std::vector<int> classes(n, kFixed);
    std::vector<SortOrderKeyed> sorted;
    sorted.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (!std::isnan(values[i]))
            sorted.push_back({SortOrderKeyOf(values[i]), int(i)});
    SortOrderRadix(sorted);
    int top = 0;
    for (size_t k = 0; k < sorted.size(); ++k) {
        if (k > 0 && sorted[k - 1].key != sorted[k].key)
            ++top;
        classes[size_t(sorted[k].index)] = top;
    }
    // Turns the highest class into the number of classes, which SortOrderReverse expects.
    if (!sorted.empty())
        ++top;
    if (!ascending)
        SortOrderReverse(classes, top);
    return classes;
}

std::vector<int> TextClasses(const std::vector<QString>& texts, bool ascending)
{
    // Columns of names repeat few texts: compare each distinct text once.
    QHash<QString, int> ids;
    std::vector<int> idOf(texts.size());
    // Points into the caller's texts, in order of first appearance; the position in this list is
    // the text's id.
    std::vector<const QString*> distinct;
    for (size_t i = 0; i < texts.size(); ++i) {
        auto it = ids.constFind(texts[i]);
        if (it == ids.constEnd()) {
            it = ids.insert(texts[i], int(distinct.size()));
            distinct.push_back(&texts[i]);
        }
        idOf[i] = it.value();
    }
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    // A merge sort stays within bounds whatever the comparison answers.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ZoralTools::StrCmpLogical(*distinct[size_t(a)], *distinct[size_t(b)]) < 0;
    });
    std::vector<int> classOfId(distinct.size(), 0);
    int top = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        // Texts that differ as strings may still compare 0. They have separate ids but must share
        // a class, or the sort would swap items it regards as equal.
        if (k > 0
            && ZoralTools::StrCmpLogical(*distinct[size_t(order[k - 1])], *distinct[size_t(order[k])]) != 0)
            ++top;
        classOfId[size_t(order[k])] = top;
    }
    if (!order.empty())
        ++top;
    std::vector<int> classes(texts.size());
    // Goes from item to id to class: texts X, Y, X have ids 0, 1, 0, and if Y compares before X
    // the classes are 1, 0, 1.
    for (size_t i = 0; i < texts.size(); ++i)
        classes[i] = classOfId[size_t(idOf[i])];
    if (!ascending)
        SortOrderReverse(classes, top);
    return classes;
}

bool SortKeyLess(const std::vector<SortKey>& keys, int a, int b)
{
    for (const SortKey& key : keys) {
        if (key.dataStyle == 1) {
            // A key without a sample for either point cannot decide, so the next key is asked.
            if (a < 0 || b < 0 || size_t(a) >= key.texts.size() || size_t(b) >= key.texts.size())
                continue;
            const int r = ZoralTools::StrCmpLogical(key.texts[size_t(a)], key.texts[size_t(b)]);
            if (r != 0)
                return key.ascending ? r > 0 : r < 0;
        } else if (key.dataStyle == 0) {
            if (a < 0 || b < 0 || size_t(a) >= key.values.size() || size_t(b) >= key.values.size())
                continue;
            const double va = key.values[size_t(a)];
            const double vb = key.values[size_t(b)];
            // A NaN differs from every number, itself included, so this branch is taken and both
            // comparisons answer false. Later keys are then not asked.
            if (va != vb)
                return key.ascending ? va > vb : vb > va;
        }
    }
    return false;
}

std::vector<int> KeyClasses(const std::vector<SortKey>& keys, int n)
{
    const size_t count = size_t(std::max(n, 0));
    // Classes per deciding key; a NaN in a later key goes after every number.
    std::vector<std::vector<int>> perKey;
    std::vector<int> classes(count, 0);
    std::vector<bool> fixed(count, false);
    for (const SortKey& key : keys) {
        std::vector<int> c;
        // A key takes part only if it holds exactly one sample per point. Other lengths and data
        // styles are skipped and do not count as the first key.
        if (key.dataStyle == 1 && key.texts.size() == count) {
            c = TextClasses(key.texts, key.ascending);
        } else if (key.dataStyle == 0 && key.values.size() == count) {
            c = NumberClasses(key.values, key.ascending);
            // One class past the highest. {1, NaN, 3} has classes {0, -1, 1}, so the NaN gets 2;
            // if all values are NaN the highest is -1 and they get 0.
            const int after = c.empty() ? 0 : *std::max_element(c.begin(), c.end()) + 1;
            for (size_t i = 0; i < count; ++i)
                if (c[i] == kFixed) {
                    // The comparison with a NaN stops at its key answering
                    // "not before" both ways: at the first key the point
                    // never moves nor is passed over.
                    if (perKey.empty())
                        fixed[i] = true;
                    c[i] = after;
                }
        } else {
            continue;
        }
        perKey.push_back(std::move(c));
    }
    // With no deciding key all points stay in class 0, which SelectionOrder leaves in their
    // present order.
    if (perKey.empty())
        return classes;
    if (perKey.size() == 1) {
        classes = std::move(perKey[0]);
    } else {
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        // Compares two points by their classes key by key. The pairs (0,1), (0,0), (1,0) end up as
        // classes 1, 0, 2.
        const auto tupleLess = [&](int a, int b) {
            for (const auto& c : perKey)
                if (c[size_t(a)] != c[size_t(b)])
                    return c[size_t(a)] < c[size_t(b)];
            return false;
        };
        // Needs no stable sort, since points with equal tuples receive the same class whichever
        // comes first.
        std::sort(order.begin(), order.end(), tupleLess);
        int top = 0;
        for (size_t k = 0; k < count; ++k) {
            if (k > 0 && tupleLess(order[k - 1], order[k]))
                ++top;
            classes[size_t(order[k])] = top;
        }
    }
    // Done last, because the steps above gave these points an ordinary class. A class may be left
    // without members by this, which SelectionOrder accepts.
    for (size_t i = 0; i < count; ++i)
        if (fixed[i])
            classes[i] = kFixed;
    return classes;
}

// Classes {1, 1, 0} show the effect: item 2 is swapped to the front and item 0 goes to its place,
// giving the permutation {2, 1, 0}, where a stable sort would give {2, 0, 1}.
bool SelectionOrder(const std::vector<int>& classes, std::vector<int>& permutation, const SortStep& step)
{
    const size_t n = classes.size();
    permutation.resize(n);
    std::iota(permutation.begin(), permutation.end(), 0);
    if (n < 2)
        return !step || step(static_cast<long long>(n));
    // The items of each class, by a counting sort on the class.
    int top = 0;
    for (int c : classes)
        top = std::max(top, c + 1);
    // After the sum below, the members of class c occupy places start[c] to start[c + 1] - 1. With
    // only fixed items top is 0 and nothing is placed.
    std::vector<int> start(size_t(top) + 1, 0);
    for (int c : classes)
        if (c != kFixed)
            ++start[size_t(c) + 1];
    for (size_t c = 0; c < size_t(top); ++c)
        start[c + 1] += start[c];
    std::vector<int> members(size_t(start[size_t(top)]));
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i)
            if (classes[i] != kFixed)
                members[size_t(fill[size_t(classes[i])]++)] = int(i);
    }
    // at = permutation: the item at each position; where: the position of each item.
    std::vector<int>& at = permutation;
    std::vector<int> where(n);
    std::iota(where.begin(), where.end(), 0);
    std::vector<int> positions;
    size_t j = 0;
    size_t nextStep = kSortStepBlock;
    for (size_t c = 0; c < size_t(top); ++c) {
        const int first = start[c];
        const int last = start[c + 1];
        positions.clear();
        // Positions are read when the class begins, not from the input, since swaps for earlier
        // classes may have moved its members.
        for (int m = first; m < last; ++m)
            positions.push_back(where[size_t(members[size_t(m)])]);
        std::sort(positions.begin(), positions.end());
        for (int q : positions) {
            // Fixed items keep their places: their steps take nothing.
            while (classes[size_t(at[j])] == kFixed)
                ++j;
            if (step && j >= nextStep) {
                // Reports whole blocks even when fixed items made j jump. At j = 70000 it passes
                // 65536, and the next report is due at 131072.
                if (!step(static_cast<long long>(j / kSortStepBlock) * kSortStepBlock)) {
                    // Half of the swaps would be an arrangement nobody asked for, so a stop here
                    // hands back the unchanged order.
                    std::iota(permutation.begin(), permutation.end(), 0);
                    return false;
                }
                nextStep = (j / kSortStepBlock + 1) * kSortStepBlock;
            }
            if (size_t(q) != j) {
                // Both tables change together: at tells what stands where, and where must follow
                // or later classes would read old positions.
                const int chosen = at[size_t(q)];
                const int moved = at[j];
                at[j] = chosen;
                at[size_t(q)] = moved;
                where[size_t(chosen)] = int(j);
                where[size_t(moved)] = q;
            }
            ++j;
        }
    }
    return !step || step(static_cast<long long>(n));
}

bool IsIdentity(const std::vector<int>& permutation)
{
    for (size_t i = 0; i < permutation.size(); ++i)
        if (permutation[i] != int(i))
            return false;
    return true;
}

} // namespace zrsort
