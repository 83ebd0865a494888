#pragma once
// The rules of the two repetition tools over one line's columns held in
// memory, apart from the database: masking runs of equal values, and
// merging the target values of points that repeat an earlier point's X and
// Y within a window of following points.
#include <QString>

#include <vector>

namespace zrrepeat {

// Which value of a run of equal values stays: 0 the first, 1 the last,
// 2 the middle one (the lower of the two middle ones in a run of even
// length).
enum ZrKeepInRun : int { kKeepFirst = 0, kKeepLast = 1, kKeepMiddle = 2 };

// Runs of consecutive equal numbers (exact equality) starting at a value
// other than the null value: all but the kept one become the null value.
// Returns whether anything changed. Other methods change nothing.
bool MaskRepeatedNumbers(std::vector<double>& values, int method);
// The same over texts: runs start at a non-empty text and go on while the
// texts equal the first ignoring case; the others become "".
bool MaskRepeatedTexts(std::vector<QString>& texts, int method);

// How the merged target values combine into the first point's.
enum ZrLocationMethod : int { kLocationMax = 0, kLocationMin = 1, kLocationAverage = 2, kLocationFirst = 3 };

// Merges repeated locations of one line. Point j (in order) whose X, Y and
// target are not null takes in every later point k <= j + range - 1 whose
// target is not null and whose X and Y equal X[j] and Y[j] exactly (so -0.0
// equals 0.0 and NaN equals nothing): T[k] is combined into T[j] by
// `method` and becomes null; a point whose target became null starts
// nothing. `x`, `y` and `target` are as long as the line (missing slots
// null). Linear in the points whatever the range: a hash of the locations
// gives each location's points in order, and each location is walked once.
// Returns whether the target changed. A range below 1 or another method
// changes nothing.
bool CollateSameLocationValues(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& target,
                               int method, long long range);

} // namespace zrrepeat
