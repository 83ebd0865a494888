/*
 * Derives a default cell spacing as text: the extent of the data divided by a cell count. The
 * horizontal extent is the distance travelled along the line, the vertical one spans the first
 * valid depth of each channel. Both collect values in a SpacingRange, after an optional logarithm,
 * and SpacingOf formats the quotient or answers nothing.
 */
#include "section/pseudo3d/dialogs/Pseudo3DSpacing.h"

#include "libs/linedb/ProcessTools.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace zr::pseudo3d {

namespace {

struct SpacingRange {
    double lo = 0.0;
    double hi = 0.0;
    bool any = false;
    void Add(double v)
    {
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
};

// A single value, or equal ones, gives "0.000000" and not an empty result.
std::optional<QString> SpacingOf(const SpacingRange& range, int count)
{
    if (!range.any || count <= 0)
        return std::nullopt;
    return QString::asprintf("%0.6f", (range.hi - range.lo) / double(count));
}

} // namespace

// Points (0,0), (3,4), (3,10) lie at distances 0, 5 and 11, so a count of 11 gives "1.000000". An
// empty `ys` puts every row at `fixedY`.
std::optional<QString> HorizontalSpacingText(const std::vector<double>& xs, const std::vector<double>& ys,
                                             double fixedY, bool log, double base, int count)
{
    const bool fixed = ys.empty();
    const size_t rows = fixed ? xs.size() : std::min(xs.size(), ys.size());
    SpacingRange range;
    bool started = false;
    double px = 0.0, py = 0.0, distance = 0.0;
    for (size_t i = 0; i < rows; ++i) {
        const double x = xs[i];
        const double y = fixed ? fixedY : ys[i];
        // Null rows are bridged: the next valid point is measured from the last valid one.
        if (x == kPseudo3DNull || y == kPseudo3DNull)
            continue;
        if (started)
            distance += std::hypot(x - px, y - py);
        started = true;
        px = x;
        py = y;
        // A copy, so taking the logarithm leaves the running distance untouched.
        double shown = distance;
        if (log && ProcessTools::GetLogVal(shown, base) == 0)
            continue;
        range.Add(shown);
    }
    return SpacingOf(range, count);
}

std::optional<QString> VerticalSpacingText(const std::vector<std::vector<double>>& depthChannels,
                                           const std::vector<double>* topography, bool log, double base, int count)
{
    SpacingRange range;
    for (const std::vector<double>& channel : depthChannels) {
        const auto first = std::find_if(channel.begin(), channel.end(), [](double v) { return v != kPseudo3DNull; });
        if (first == channel.end())
            continue;
        double value = *first;
        if (topography) {
            const size_t row = size_t(first - channel.begin());
            // No later row is tried; the channel drops out.
            if (row >= topography->size() || (*topography)[row] == kPseudo3DNull)
                continue;
            value += (*topography)[row];
        }
        if (log && ProcessTools::GetLogVal(value, base) == 0)
            continue;
        range.Add(value);
    }
    return SpacingOf(range, count);
}

} // namespace zr::pseudo3d
