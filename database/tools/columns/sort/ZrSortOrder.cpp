#include "database/tools/columns/sort/ZrSortOrder.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "libs/linedb/ZoralTools.h"

namespace zrsort {

namespace {

// Reverses classes 0..top-1 (descending order) and leaves kFixed alone.
void SortOrderReverse(std::vector<int>& classes, int top)
{
    for (int& c : classes)
        if (c != kFixed)
            c = top - 1 - c;
}

} // namespace

std::vector<int> NumberClasses(const std::vector<double>& values, bool ascending)
{
    const size_t n = values.size();
    std::vector<int> classes(n, kFixed);
    std::vector<std::pair<double, int>> sorted;
    sorted.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (!std::isnan(values[i]))
            sorted.emplace_back(values[i], int(i));
    // Equal values (0.0 and -0.0 among them) share a class whatever their order here.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int top = 0;
    for (size_t k = 0; k < sorted.size(); ++k) {
        if (k > 0 && sorted[k - 1].first < sorted[k].first)
            ++top;
        classes[size_t(sorted[k].second)] = top;
    }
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
        if (k > 0
            && ZoralTools::StrCmpLogical(*distinct[size_t(order[k - 1])], *distinct[size_t(order[k])]) != 0)
            ++top;
        classOfId[size_t(order[k])] = top;
    }
    if (!order.empty())
        ++top;
    std::vector<int> classes(texts.size());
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
        if (key.dataStyle == 1 && key.texts.size() == count) {
            c = TextClasses(key.texts, key.ascending);
        } else if (key.dataStyle == 0 && key.values.size() == count) {
            c = NumberClasses(key.values, key.ascending);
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
    if (perKey.empty())
        return classes;
    if (perKey.size() == 1) {
        classes = std::move(perKey[0]);
    } else {
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        const auto tupleLess = [&](int a, int b) {
            for (const auto& c : perKey)
                if (c[size_t(a)] != c[size_t(b)])
                    return c[size_t(a)] < c[size_t(b)];
            return false;
        };
        std::sort(order.begin(), order.end(), tupleLess);
        int top = 0;
        for (size_t k = 0; k < count; ++k) {
            if (k > 0 && tupleLess(order[k - 1], order[k]))
                ++top;
            classes[size_t(order[k])] = top;
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (fixed[i])
            classes[i] = kFixed;
    return classes;
}

bool SelectionOrder(const std::vector<int>& classes, std::vector<int>& permutation, const SortStep& step)
{
    const size_t n = classes.size();
    permutation.resize(n);
    std::iota(permutation.begin(), permutation.end(), 0);
    if (n < 2)
        return !step || step(static_cast<long long>(n));
    // Leaf n + p holds the item now at position p as (class << 32 | p), so
    // the least key of a range is its leftmost least item; positions already
    // filled and fixed items hold the largest key and never win.
    constexpr uint64_t kDone = ~uint64_t(0);
    std::vector<uint64_t> tree(2 * n, kDone);
    const auto leafKey = [&](size_t p) {
        const int c = classes[size_t(permutation[p])];
        return c == kFixed ? kDone : (uint64_t(uint32_t(c)) << 32) | uint64_t(p);
    };
    for (size_t p = 0; p < n; ++p)
        tree[n + p] = leafKey(p);
    for (size_t i = n - 1; i >= 1; --i)
        tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
    const auto update = [&](size_t p, uint64_t key) {
        size_t i = n + p;
        tree[i] = key;
        for (i >>= 1; i >= 1; i >>= 1)
            tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
    };
    for (size_t j = 0; j < n; ++j) {
        if (step && j > 0 && j % kSortStepBlock == 0 && !step(static_cast<long long>(j))) {
            std::iota(permutation.begin(), permutation.end(), 0);
            return false;
        }
        if (classes[size_t(permutation[j])] == kFixed)
            continue;
        const size_t p = size_t(tree[1] & 0xFFFFFFFFu);
        if (p != j) {
            std::swap(permutation[j], permutation[p]);
            update(p, leafKey(p));
        }
        update(j, kDone);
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
