#include "map/dialogs/contour/ContourLevelSuggest.h"

#include <cmath>
#include <limits>

#include "platform/text/ZrText.h"

namespace zr::contour {

namespace {

// Round steps in units of a tenth of the range's decade.
constexpr double kContourRoundSteps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 2.5,
                                         5,    10,   20,   25,  50,  100, 200, 250, 500};

} // namespace

std::optional<double> RoundStepFor(double range, int maxLevels)
{
    if (!(range > 0.0) || !std::isfinite(range))
        return std::nullopt;
    // The decade is taken with ln 10 in single precision, so that a range of
    // exactly 1000 falls into the decade below (ln 1000 / ln 10 comes out
    // just under 3) as the suggestions always have.
    const double ln10 = static_cast<double>(std::log(10.0f));
    const int k = static_cast<int>(std::log(range) / ln10);
    const double scale = std::pow(10.0, k - 1);
    for (double step : kContourRoundSteps) {
        const double t = step * scale;
        const double levels = range / t;
        // (int)(r / t) + 1 <= maxLevels, without an overflowing conversion.
        if (levels < static_cast<double>(maxLevels) && static_cast<int>(levels) + 1 <= maxLevels)
            return t;
    }
    return std::nullopt;
}

std::optional<SuggestedRange> SuggestRange(double zMinimum, double zMaximum)
{
    const std::optional<double> t = RoundStepFor(zMaximum - zMinimum, 10);
    if (!t)
        return std::nullopt;
    return SuggestedRange{std::floor(zMinimum / *t) * *t, std::ceil(zMaximum / *t) * *t, *t};
}

std::optional<double> SuggestSpacing(double minimum, double maximum)
{
    return RoundStepFor(maximum - minimum, 20);
}

QString TrimmedNumber(double value, int decimals)
{
    return zr::FormatTrimmed(value, decimals);
}

} // namespace zr::contour
