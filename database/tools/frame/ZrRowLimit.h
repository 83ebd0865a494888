#pragma once
// The longest line a tool may make: 10^8 rows. Tools that compute a line's
// length from outside input (a sampling interval, sample numbers, grid
// spacings) count it in 64 bits first and refuse the run, writing nothing,
// when a line would pass the limit - rather than allocate gigabytes or
// overflow an int.
#include <QString>

class QWidget;

namespace zrtool {

inline constexpr long long kMaxLineRows = 100000000;

// Whether a line of `rows` rows may be made (0 .. kMaxLineRows).
constexpr bool RowsWithinLimit(long long rows) { return rows >= 0 && rows <= kMaxLineRows; }

// The rows of a regular sampling from `first` to `last`, both included, every
// `step`: floor((last - first) / step) + 1, computed in double. 0 when last
// lies before first; -1 when the step is not positive, a value is not finite
// or the count passes kMaxLineRows.
long long RegularRowCount(double first, double last, double step);

// "A line would hold more than 100000000 rows: nothing was written." (with
// the line's name when one is given).
QString RowLimitText(const QString& lineName = QString());

// Shows RowLimitText (the tools' message box) and returns true when `rows`
// is outside the limit (-1 included); false, nothing shown, otherwise.
bool RefuseRowLimit(long long rows, const QString& lineName = QString(), QWidget* parent = nullptr);

} // namespace zrtool
