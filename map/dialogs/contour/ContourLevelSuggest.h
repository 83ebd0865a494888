#pragma once
// The level suggestions of the contour dialog: a rounded range for a grid's
// values and a round spacing for a range, both picked from the same ladder of
// round steps, and the number texts the dialog shows them in.
#include <QString>

#include <optional>

namespace zr::contour {

struct SuggestedRange {
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
};

// The first round step t (scaled to the decade of the range) that gives at
// most `maxLevels` levels, (int)(range / t) + 1 <= maxLevels; none for a
// range that is not a positive finite number or when no step fits.
std::optional<double> RoundStepFor(double range, int maxLevels);

// The grid's extremes widened to multiples of the step that gives at most
// ten levels; none when no step fits.
std::optional<SuggestedRange> SuggestRange(double zMinimum, double zMaximum);

// The spacing that gives at most twenty levels over [minimum, maximum];
// none when no step fits or the range is not positive.
std::optional<double> SuggestSpacing(double minimum, double maximum);

// A number with `decimals` fixed decimals, then trailing zeros and a
// trailing point removed ("90.0000" -> "90", "0.50" -> "0.5").
QString TrimmedNumber(double value, int decimals);

} // namespace zr::contour
