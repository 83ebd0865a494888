// Cell-size proposals and the spacing/count pair of the section gridding
// dialogs. A spacing or a count that gives no grid (zero, one node, a count
// beyond int) leaves the partner edit alone rather than showing inf or nan.
#include "section/dialogs/SectionGridSpacing.h"

#include "libs/gridding/GridingParam.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrText.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

// Start values that the first real value replaces. ComputeVerticalSpacing also reads an untouched
// kUnsetMax as the sign that no value was found.
constexpr double kUnsetMax = -3.4e38;
constexpr double kUnsetMin = 3.4e38;

// Exact (x, y) as a hash key; -0.0 and 0.0 compare equal as == says.
struct StationKey {
    double x;
    double y;
    bool operator==(const StationKey& other) const { return x == other.x && y == other.y; }
};

size_t qHash(const StationKey& key, size_t seed = 0)
{
    // Equal keys must give equal hashes, which QHash relies on to find a repeated station, so both
    // zeros are folded to 0.0 here.
    const double x = key.x == 0.0 ? 0.0 : key.x;
    const double y = key.y == 0.0 ? 0.0 : key.y;
    return ::qHashMulti(seed, x, y);
}

QString SpacingText(double range, int count)
{
    // The count nodes include both ends and so bound count - 1 cells: range 100 with 51 nodes
    // gives "2.000000". The count must be at least 2, which TypedNodeCount and kDefaultNodeCount
    // ensure for the callers here.
    return QString::asprintf("%0.6f", range / static_cast<double>(count - 1));
}

AxisSpacing MakeSpacing(double range, int count)
{
    AxisSpacing result;
    result.range = range;
    result.count = count;
    result.spacingText = SpacingText(range, count);
    result.countText = QString::number(count);
    return result;
}

} // namespace

std::vector<SpacingStation> CollectSpacingStations(const std::vector<double>& xs, const std::vector<double>& ys,
                                                   double fixedY)
{
    std::vector<SpacingStation> stations;
    QHash<StationKey, bool> seen;
    const bool fixed = ys.empty();
    const size_t rows = fixed ? xs.size() : std::min(xs.size(), ys.size());
    stations.reserve(rows);
    seen.reserve(static_cast<qsizetype>(rows));
    for (size_t i = 0; i < rows; ++i) {
        const double x = xs[i];
        const double y = fixed ? fixedY : ys[i];
        if (x == kSpacingNullValue || y == kSpacingNullValue)
            continue;
        const StationKey key{x, y};
        if (seen.contains(key))
            continue;
        seen.insert(key, true);
        stations.push_back({x, y});
    }
    return stations;
}

std::vector<double> HorizontalPositions(const std::vector<double>& distances, int startIndex, double centreX,
                                        int startOption)
{
    double offset = centreX;
    // For option 0 the start station lands on 0: distances 100, 150, 200 with start index 1 give
    // an offset of -150 and positions -50, 0, 50. For other options the centre's x set above
    // stays.
    if (startOption == 0) {
        const bool known = startIndex >= 0 && static_cast<size_t>(startIndex) < distances.size();
        offset = known ? -distances[static_cast<size_t>(startIndex)] : 0.0;
    }
    std::vector<double> positions;
    positions.reserve(distances.size());
    for (double distance : distances)
        positions.push_back(distance + offset);
    return positions;
}

std::optional<int> TypedNodeCount(const QString& countText)
{
    if (countText.trimmed().isEmpty() || ProcessTools::IsAllNumber(countText) != 1)
        return std::nullopt;
    const int count = zr::Atoi(countText);
    if (count < 2)
        return std::nullopt;
    return count;
}

AxisSpacing ComputeHorizontalSpacing(const std::vector<double>& positions, bool log, double base,
                                     const QString& countText)
{
    double maximum = kUnsetMax;
    double minimum = kUnsetMin;
    long long kept = 0;
    for (double value : positions) {
        // The call overwrites value with its logarithm and returns 0 when there is none. The loop
        // variable is a copy, so the caller's positions stay as they were.
        if (log && ProcessTools::GetLogVal(value, base) == 0)
            continue;
        ++kept;
        maximum = std::max(maximum, value);
        minimum = std::min(minimum, value);
    }
    // Without this the extremes would still hold their start values. An extent of 1 over the
    // default 50 nodes gives a spacing of 1 / 49, shown as "0.020408".
    if (kept == 0) {
        maximum = 1.0;
        minimum = 0.0;
    }
    int count = kDefaultNodeCount;
    if (const std::optional<int> typed = TypedNodeCount(countText))
        count = *typed;
    else
        count = static_cast<int>(std::clamp<long long>(kept / 3, kDefaultNodeCount, INT_MAX));
    return MakeSpacing(maximum - minimum, count);
}

std::optional<AxisSpacing> ComputeVerticalSpacing(const VerticalSpacingInput& input, const QString& countText)
{
    double maximum = kUnsetMax;
    double minimum = kUnsetMin;
    const bool topo = !input.topography.empty();
    for (const std::vector<double>& channel : input.depthChannels) {
        const size_t rows = topo ? std::min(channel.size(), input.topography.size()) : channel.size();
        for (size_t j = 0; j < rows; ++j) {
            double value = channel[j];
            if (value == kSpacingNullValue)
                continue;
            if (topo) {
                if (input.topography[j] == kSpacingNullValue)
                    continue;
                value += input.topography[j];
            }
            // The logarithm is taken after the topography was added, so it applies to the sum.
            if (input.log) {
                const int ok = input.axisType == 1 ? ProcessTools::GetDepthLogVal(value, input.base)
                                                   : ProcessTools::GetLogVal(value, input.base);
                if (ok == 0)
                    continue;
            }
            maximum = std::max(maximum, value);
            minimum = std::min(minimum, value);
        }
    }
    if (maximum == kUnsetMax)
        return std::nullopt;
    const int count = TypedNodeCount(countText).value_or(kDefaultNodeCount);
    return MakeSpacing(maximum - minimum, count);
}

std::optional<QString> CountTextForSpacing(double range, const QString& spacingText)
{
    // Written as a negated comparison so that a NaN range is rejected along with zero and negative
    // ones; the spacing test below does the same.
    if (!(range > 0.0) || spacingText.trimmed().isEmpty() || ProcessTools::IsAllNumber(spacingText) != 1)
        return std::nullopt;
    const double spacing = zr::Atof(spacingText);
    if (!(spacing > 0.0))
        return std::nullopt;
    // Rounds to the nearest number of cells, then adds one for the closing node: range 100 and
    // spacing 3 give floor(33.83) + 1 = 34 nodes.
    const double count = std::floor(range / spacing + 0.5) + 1.0;
    // Tested before the cast, since converting a double outside the range of int is undefined. A
    // tiny spacing gets here, such as 1e-9 over a range of 1000.
    if (!std::isfinite(count) || count > static_cast<double>(INT_MAX))
        return std::nullopt;
    return QString::number(static_cast<int>(count));
}

std::optional<QString> SpacingTextForCount(double range, const QString& countText)
{
    if (!(range > 0.0))
        return std::nullopt;
    const std::optional<int> count = TypedNodeCount(countText);
    if (!count)
        return std::nullopt;
    return SpacingText(range, *count);
}

double DefaultSearchRadius(double xRange, double yRange)
{
    double radius = std::sqrt(xRange * xRange + yRange * yRange);
    // Extents 10 and 10 give 14.14 and so 15, while 0.3 and 0.4 stay at 0.5, where rounding up
    // would double the radius.
    if (radius > 1.0)
        radius = std::ceil(radius);
    return radius;
}

bool ApplyDefaultRadii(GridingParam& param, double xRange, double yRange, bool horizontalComputed)
{
    const double otherRange = horizontalComputed ? yRange : xRange;
    // Returns false once both radii are non-zero. If just one is zero, both are replaced below,
    // including the one already set.
    if ((param.dRadiusX != 0.0 && param.dRadiusY != 0.0) || !(otherRange > 0.0))
        return false;
    const double radius = DefaultSearchRadius(xRange, yRange);
    param.dRadiusX = radius;
    param.dRadiusY = radius;
    return true;
}

} // namespace zr::section
