#include "map/dialogs/profiles/StackedProfileEstimates.h"

#include "map/items/SurveyColumns.h"
#include "map/model/MapProgress.h"
#include "platform/text/ZrText.h"

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace {

bool StackedValueMissing(double v)
{
    return v == ZR_NULL_VALUE || !std::isfinite(v);
}

// The whole column into `out` (resized to its point count); false when the
// column holds no point.
bool ReadStackedColumn(const ZrChannel& column, std::vector<double>& out)
{
    const int count = column.GetChannelPointCount();
    if (count <= 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(count));
    const int got = std::clamp(column.GetChannelData(out.data(), count), 0, count);
    std::fill(out.begin() + got, out.end(), ZR_NULL_VALUE);
    return true;
}

// Count, mean and sum of squared deviations from that mean of the values
// of one line, in one loop over the line's values in memory: the squares
// are summed about the line's first value and moved to the mean after, which
// keeps their precision for values far from zero.
struct StackedLineMoments {
    std::int64_t count = 0;
    double mean = 0.0;
    double squares = 0.0;
};

StackedLineMoments LineMoments(std::span<const double> values)
{
    StackedLineMoments m;
    double sum = 0.0;
    double shift = 0.0;
    double shifted = 0.0;
    double shiftedSquares = 0.0;
    for (const double v : values) {
        if (StackedValueMissing(v))
            continue;
        if (m.count == 0)
            shift = v;
        sum += v;
        const double d = v - shift;
        shifted += d;
        shiftedSquares += d * d;
        ++m.count;
    }
    if (m.count == 0)
        return m;
    const double n = static_cast<double>(m.count);
    m.mean = sum / n;
    m.squares = std::max(0.0, shiftedSquares - shifted * shifted / n);
    return m;
}

} // namespace

namespace zr::mapdlg {

double ChannelMean(const ZrChannel& column)
{
    std::vector<double> values;
    if (!ReadStackedColumn(column, values))
        return ZR_NULL_VALUE;
    const StackedLineMoments m = LineMoments(values);
    return m.count > 0 ? m.mean : ZR_NULL_VALUE;
}

} // namespace zr::mapdlg

namespace zr::profiles {

ProfileStatistics ProfileColumnStatistics(ZrDataBase& db, int column)
{
    ProfileStatistics out;
    // Per line: its value count, mean and squares about its own mean. The
    // squares about the overall mean m follow without a second read:
    // sum (v - m)^2 = sum over lines of squares_i + n_i (mean_i - m)^2.
    struct LinePart {
        std::int64_t count;
        double mean;
        double squares;
    };
    std::vector<LinePart> parts;
    double sumOfMeans = 0.0;

    zr::model::SetGlobalProgressTitle(QStringLiteral("Statistical Data..."));
    zr::model::ScopedGlobalProgress display(500);
    // The sums of a line run while the next line is read.
    out.cancelled = !zr::items::SelectedColumnWalk::Walk(
        db, column,
        [&parts, &sumOfMeans](std::span<const double> values) {
            const StackedLineMoments m = LineMoments(values);
            if (m.count == 0)
                return;
            parts.push_back({m.count, m.mean, m.squares});
            sumOfMeans += m.mean;
        },
        [](int line, int lines) { return zr::model::StepGlobalProgress(line, lines); });

    out.lines = static_cast<int>(parts.size());
    if (parts.empty())
        return out;
    out.mean = sumOfMeans / static_cast<double>(parts.size());
    const double m = sumOfMeans / (static_cast<double>(parts.size()) + 1e-8);
    double squares = 0.0;
    std::int64_t count = 0;
    for (const LinePart& p : parts) {
        const double shift = p.mean - m;
        squares += p.squares + static_cast<double>(p.count) * shift * shift;
        count += p.count;
    }
    out.values = count;
    out.deviation = count > 0 ? std::sqrt(squares / static_cast<double>(count)) : 0.0;
    return out;
}

namespace {

struct SpacingPoint {
    double x = 0.0;
    double y = 0.0;
    bool found = false;
};

bool SpacingPointMissing(const std::vector<double>& x, const std::vector<double>& y, std::size_t i)
{
    return StackedValueMissing(x[i]) || StackedValueMissing(y[i]);
}

bool ReadSpacingXY(ZrLine& line, int xColumn, int yColumn, std::vector<double>& x, std::vector<double>& y)
{
    ZrChannel* cx = line.GetChannel(xColumn);
    ZrChannel* cy = line.GetChannel(yColumn);
    if (!cx || !cy || !ReadStackedColumn(*cx, x))
        return false;
    // A shorter Y column reads as missing values past its end.
    std::vector<double> ys;
    ReadStackedColumn(*cy, ys);
    ys.resize(x.size(), ZR_NULL_VALUE);
    y.swap(ys);
    return true;
}

} // namespace

ProfileSpacing EstimateLineSpacing(ZrDataBase& db, const QString& mapProj4)
{
    ProfileSpacing out;
    const int xColumn = db.GetXIndex();
    const int yColumn = db.GetYIndex();
    if (xColumn < 0 || yColumn < 0) {
        out.result = SpacingEstimate::NoCoordinateColumns;
        return out;
    }
    int selected[2] = {-1, -1};
    int found = 0;
    for (int e = 0, n = db.GetLineCount(); e < n && found < 2; ++e)
        if (db.GetLineSelect(e))
            selected[found++] = e;
    if (found < 2) {
        out.result = SpacingEstimate::NotEnoughLines;
        return out;
    }
    ZrLine* first = db.GetLine(selected[0]);
    ZrLine* second = db.GetLine(selected[1]);
    std::vector<double> x, y;
    if (!first || !second || !ReadSpacingXY(*second, xColumn, yColumn, x, y))
        return out;

    // The second line: its first and last usable points a tenth of the way in.
    const std::size_t n = x.size();
    const std::size_t j = static_cast<std::size_t>(std::max(0.0, std::floor(static_cast<double>(n) * 0.1)));
    SpacingPoint a, b;
    for (std::size_t i = j; i < n; ++i)
        if (!SpacingPointMissing(x, y, i)) {
            a = {x[i], y[i], true};
            break;
        }
    if (n >= j + 1) {
        for (std::size_t i = n - j; i-- > 0;)
            if (!SpacingPointMissing(x, y, i)) {
                b = {x[i], y[i], true};
                break;
            }
    }
    if (!a.found || !b.found || (a.x == b.x && a.y == b.y))
        return out;

    // The first line: its first usable point from the middle on.
    if (!ReadSpacingXY(*first, xColumn, yColumn, x, y))
        return out;
    SpacingPoint p;
    for (std::size_t i = x.size() / 2; i < x.size(); ++i)
        if (!SpacingPointMissing(x, y, i)) {
            p = {x[i], y[i], true};
            break;
        }
    if (!p.found)
        return out;

    if (const std::unique_ptr<ZrTransform> transform =
            zr::items::MakeSurveyToMapTransform(db.GetProjParam(), mapProj4)) {
        double px[3] = {a.x, b.x, p.x};
        double py[3] = {a.y, b.y, p.y};
        transform->ExecTransform(px, py, nullptr, 3);
        for (int i = 0; i < 3; ++i)
            if (StackedValueMissing(px[i]) || StackedValueMissing(py[i]))
                return out;
        a = {px[0], py[0], true};
        b = {px[1], py[1], true};
        p = {px[2], py[2], true};
        if (a.x == b.x && a.y == b.y)
            return out;
    }

    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double d = std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::hypot(dx, dy);
    if (!(d > 0.0) || !std::isfinite(d))
        return out;
    out.result = SpacingEstimate::Estimated;
    out.spacing = d * 0.25;
    return out;
}

QString SpacingText(double spacing)
{
    return zr::FormatTrimmed(spacing, 6);
}

QString EstimateText(double value)
{
    return QString::asprintf("%lf", value);
}

} // namespace zr::profiles
