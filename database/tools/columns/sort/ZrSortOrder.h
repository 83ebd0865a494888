#pragma once
// The point order of the sorting tools.
//
// The tools promise the arrangement a selection sort leaves: for each
// position j in turn, the leftmost of the least items of positions j..n-1 is
// swapped into j (nothing moves when it is already there). Items that
// compare equal are never taken over an earlier one, yet the swaps carry
// equal items past each other (ascending, B1 B2 A ends as A B2 B1), so the
// result is not that of a stable sort. Doing the scan literally costs n^2/2
// comparisons. Here the items are first given order classes (one sort), and
// the swaps are then replayed class by class: while the items of class c are
// being placed, the leftmost remaining one is always the next of their
// positions at the start of that phase in increasing order, because the item
// a swap moves out of the way is never of class c (were it, it would already
// be the leftmost). So each phase sorts its own items' positions once and
// makes its swaps directly: n swaps in all, plus n log n at most.
#include <QString>

#include <functional>
#include <vector>

namespace zrsort {

// An item whose class is kFixed is unordered against every other item (a
// numeric key that is not a number): the scan never takes it and never
// replaces it, so it stays where it is.
inline constexpr int kFixed = -1;

// Called every kSortStepBlock positions and at the end with the positions
// done; false stops the sort (cancel).
using SortStep = std::function<bool(long long done)>;
inline constexpr int kSortStepBlock = 65536;

// Order classes of numbers: equal values share a class, a smaller class comes
// first (the smaller values ascending, the greater ones descending). The
// null value is an ordinary large number; a NaN is kFixed.
std::vector<int> NumberClasses(const std::vector<double>& values, bool ascending);
// Order classes of texts under ZoralTools::StrCmpLogical (texts comparing 0
// share a class).
std::vector<int> TextClasses(const std::vector<QString>& texts, bool ascending);

// One key of a sort of several columns over one line: the key column's data
// style (0 numbers, 1 texts, any other carries nothing and never decides), its
// direction and the line's samples.
struct SortKey {
    int dataStyle = 0;
    bool ascending = true;
    std::vector<QString> texts;
    std::vector<double> values;
};
// Whether point b comes strictly before point a under the keys, taken in
// order: the first key on which they differ decides.
bool SortKeyLess(const std::vector<SortKey>& keys, int a, int b);
// Order classes of n points under SortKeyLess. A point whose first deciding
// numeric key is not a number is kFixed; a NaN in a later key sorts after
// every number of that key.
std::vector<int> KeyClasses(const std::vector<SortKey>& keys, int n);

// The selection sort's arrangement of items with the given classes:
// `permutation` receives, at each position, the index of the item that moves
// there. False (permutation left as the identity) when `step` stopped it.
bool SelectionOrder(const std::vector<int>& classes, std::vector<int>& permutation, const SortStep& step = {});

// Whether a permutation leaves everything in place.
bool IsIdentity(const std::vector<int>& permutation);

} // namespace zrsort
