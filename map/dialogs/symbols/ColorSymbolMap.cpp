/*
 * Turns a survey data column into coloured, sized point symbols and builds the legend that
 * explains them. MakeColorClasses or MakeColorClassesFromValues splits the value range into
 * classes, and ClassColor looks up a value's colour in those boundaries. BuildColorSymbols and
 * BuildColorLegend both take sizes and colours from the same ColorSymbolParam methods, which is
 * what keeps the legend in step with the map. Gradient colours need the boundaries in the
 * parameters filled beforehand. The remaining functions supply column statistics, names and label
 * texts, and missing samples are left out of classes, symbols and statistics alike.
 */
#include "map/dialogs/symbols/ColorSymbolMap.h"

#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/SurveyPointWalk.h"
#include "map/items/SurveyColumns.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace zr::colorsym {

namespace {

using zr::items::IsMissingSample;

// A boundary of the equalized classes can only fall on a bin edge, so this number sets how finely
// they can be placed: about 1/512 of the data range.
constexpr int kHistogramBins = 512;

// The data column of a selected line read whole into `values`; false when
// the line lacks it.
bool ReadColorSymbolColumn(ZrLine& line, int channel, std::vector<double>& values)
{
    // Lines can have different numbers of columns, so the index is checked against this line. A
    // column that exists but is empty still returns true, with no values.
    const ZrChannel* c = channel >= 0 && channel < line.GetChannelCount() ? line.GetChannel(channel) : nullptr;
    if (!c) {
        values.clear();
        return false;
    }
    const int n = std::max(0, c->GetChannelPointCount());
    // Kept from line to line: a line as long as the last one costs no fill.
    values.resize(static_cast<size_t>(n));
    const int got = n > 0 ? std::max(0, c->GetChannelData(values.data(), n)) : 0;
    // The read may deliver fewer values than announced; cutting the vector keeps leftovers of the
    // previous line from passing as data.
    values.resize(static_cast<size_t>(std::min(got, n)));
    return true;
}

bool ReadColorSymbolColumn(ZrDataBase& db, int line, int channel, std::vector<double>& values)
{
    ZrLine* l = db.GetLine(line);
    if (!l) {
        values.clear();
        return false;
    }
    return ReadColorSymbolColumn(*l, channel, values);
}

// The mask column of `line` when `maskChannel` names one of the database's
// columns that the line has.
const ZrChannel* MaskOf(ZrDataBase& db, ZrLine& line, int maskChannel)
{
    // A negative index means no mask, and callers take null as "keep every row". A line without
    // the mask column is therefore used whole, not dropped.
    if (maskChannel < 0 || maskChannel >= db.GetChannelCount() || maskChannel >= line.GetChannelCount())
        return nullptr;
    return line.GetChannel(maskChannel);
}

// Splits `values` into slices for up to eight threads (a slice of at least
// 2^20 values each), runs `add(part, slice)` on each into a part of its own
// made by `fresh()`, and hands the parts to `merge` in order. Callers merge
// sums, counts and extremes, which come out the same for any split.
template <typename Part, typename Fresh, typename AddSlice, typename Merge>
void InParallel(std::span<const double> values, Fresh fresh, AddSlice add, Merge merge)
{
    // Small input stays on the calling thread: below 2^20 values the quotient is 0 and the thread
    // count is 1. The reported hardware concurrency may be 0, so it is raised to 1 first.
    constexpr size_t kPerThread = size_t(1) << 20;
    const size_t threads =
        std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, values.size() / kPerThread + 1});
    // fresh() is called once and its result copied into each part, so no two threads write to the
    // same part.
    std::vector<Part> parts(threads, fresh());
    if (threads < 2) {
        add(parts[0], values);
    } else {
        std::vector<std::thread> workers;
        // Adding one makes the slices cover the remainder, and the clamps below cut the last one
        // to size. With 3 threads and 3,000,000 values the step is 1,000,001 and the slices end at
        // 1,000,001, 2,000,002 and 3,000,000.
        const size_t step = values.size() / threads + 1;
        for (size_t t = 0; t < threads; ++t) {
            const size_t begin = std::min(values.size(), t * step);
            const size_t end = std::min(values.size(), begin + step);
            workers.emplace_back([&parts, &add, values, t, begin, end] { add(parts[t], values.subspan(begin, end - begin)); });
        }
        // The workers hold references to `parts` and `add`, so all must be joined before the merge
        // reads the parts and before this function returns.
        for (std::thread& w : workers)
            w.join();
    }
    for (const Part& part : parts)
        merge(part);
}

using ValueRange = zr::items::ValueExtent;

// Boundaries from a range and (for Equalized) a filled histogram.
void LinearBoundaries(double minimum, double maximum, int k, std::vector<double>& out)
{
    const double range = maximum - minimum;
    const double margin = range * 0.0001;
    out.push_back(minimum - margin);
    for (int i = 1; i < k; ++i)
        out.push_back(minimum + i * range / k);
    out.push_back(maximum + margin);
}

// Counts values into equal bins so that class boundaries can be placed by number of values without
// sorting the column. The range must be known beforehand and must not be zero, because the bin
// width is the divisor in Add. The width is stretched by 1.0001 so that the maximum falls into the
// last bin, at about 511.95, instead of one past it.
struct Histogram512 {
    std::array<std::int64_t, kHistogramBins> bins{};
    std::int64_t total = 0;
    double minimum = 0;
    double width = 1;
    Histogram512(double lo, double hi) : minimum(lo), width((hi - lo) * 1.0001 / kHistogramBins) {}
    void Add(const double* first, const double* last)
    {
        for (const double* p = first; p != last; ++p) {
            const double v = *p;
            if (IsMissingSample(v))
                continue;
            // Valid values lie at or above the minimum: truncation is the floor.
            const double at = (v - minimum) / width;
            // Both ends are clamped, so a value slightly outside the range is counted in the first
            // or last bin and never indexes past the array.
            const int j = at < kHistogramBins ? (at > 0 ? static_cast<int>(at) : 0) : kHistogramBins - 1;
            ++bins[static_cast<size_t>(j)];
            ++total;
        }
    }
    void Add(std::span<const double> values) { Add(values.data(), values.data() + values.size()); }
    // Many values counted on several threads, each into bins of its own;
    // counts add up the same in any order.
    void AddInParallel(std::span<const double> values)
    {
        InParallel<Histogram512>(
            values,
            [this] {
                // The copy carries over the minimum and width, so all parts bin alike and can be
                // added bin by bin; only the counts start again from zero.
                Histogram512 empty(*this);
                empty.bins.fill(0);
                empty.total = 0;
                return empty;
            },
            [](Histogram512& part, std::span<const double> slice) { part.Add(slice); },
            [this](const Histogram512& part) {
                for (size_t j = 0; j < bins.size(); ++j)
                    bins[j] += part.bins[j];
                total += part.total;
            });
    }
    void Boundaries(double maximum, int k, std::vector<double>& out) const
    {
        const double margin = (maximum - minimum) * 0.0001;
        // The factor 1.001 puts the last threshold above the total, so at most k - 1 inner
        // boundaries arise. For 1000 values and k = 4 the thresholds are 250.25, 500.5 and 750.75,
        // and the fourth, 1001, is never reached.
        const double h = static_cast<double>(total) / k * 1.001;
        out.push_back(minimum - margin);
        std::int64_t running = 0;
        int level = 1;
        for (int j = 0; j < kHistogramBins; ++j) {
            running += bins[static_cast<size_t>(j)];
            // Each bin adds at most one boundary, its lower edge. If one crowded bin passes
            // several thresholds, the following bins supply the next boundaries; when the bins run
            // out there are fewer classes than asked for.
            if (static_cast<double>(running) >= level * h) {
                out.push_back(minimum + j * width);
                ++level;
            }
        }
        out.push_back(maximum + margin);
    }
};

// The boundaries of `colourCount` classes over `range`; false for no range.
// Equalized classes come from a histogram that `fill` counts the values into.
template <class Fill>
bool BoundariesOfRange(const ValueRange& range, ClassTransform transform, int colourCount,
                       std::vector<double>& boundaries, Fill fill)
{
    // A column with a single value has no width to divide, so it gets no classes, just like a
    // column without values.
    if (!range.any || range.maximum - range.minimum == 0.0)
        return false;
    if (transform == ClassTransform::Linear) {
        LinearBoundaries(range.minimum, range.maximum, colourCount, boundaries);
        return true;
    }
    Histogram512 histogram(range.minimum, range.maximum);
    fill(histogram);
    histogram.Boundaries(range.maximum, colourCount, boundaries);
    return true;
}

} // namespace

// The boundaries are emptied first, so they stay empty after a false return, and ClassColor then
// answers 0 for any value.
bool MakeColorClasses(ZrDataBase& db, int dataChannel, ClassTransform transform, int colourCount,
                      std::vector<double>& boundaries)
{
    boundaries.clear();
    if (colourCount < 1)
        return false;
    using zr::items::SelectedColumnWalk;
    ValueRange range;
    // The histogram needs the range first. A survey of up to
    // SelectedColumnWalk::kKeptValues values is read once: the range's walk
    // keeps the values, and the stacked profile's estimates of the same column
    // may have kept them already.
    std::shared_ptr<const void> holder;
    // The range is passed along because a column that is already kept skips the walk below, which
    // would otherwise collect it. The holder is declared out here so that it lives as long as the
    // span is used.
    std::span<const double> kept = SelectedColumnWalk::Kept(db, dataChannel, holder, &range);
    if (kept.empty()) {
        SelectedColumnWalk::Walk(db, dataChannel, [&range](std::span<const double> values) { range.Add(values); });
        // Asks again after the walk, which may have kept the values. If the span is still empty,
        // the histogram reads the survey a second time.
        kept = SelectedColumnWalk::Kept(db, dataChannel, holder);
    }
    return BoundariesOfRange(range, transform, colourCount, boundaries, [&](Histogram512& histogram) {
        if (!kept.empty()) {
            histogram.AddInParallel(kept);
            return;
        }
        SelectedColumnWalk::Walk(db, dataChannel,
                                 [&histogram](std::span<const double> values) { histogram.Add(values); });
    });
}

// The same classes for values already in memory, sharing BoundariesOfRange so that both ways
// follow the same rules.
bool MakeColorClassesFromValues(const std::vector<double>& values, ClassTransform transform, int colourCount,
                                std::vector<double>& boundaries)
{
    boundaries.clear();
    if (colourCount < 1)
        return false;
    ValueRange range;
    range.Add(values);
    return BoundariesOfRange(range, transform, colourCount, boundaries,
                             [&values](Histogram512& histogram) { histogram.Add(values); });
}

// A class includes its upper boundary but not its lower one. With boundaries 0, 10, 20 and 30, the
// value 10 is in class 0 and 10.5 in class 1. Values at or below the first boundary take class 0,
// and those above the last take the last class.
zr::ColorRef ClassColor(double value, const std::vector<double>& boundaries, const std::vector<zr::ColorRef>& colours)
{
    const size_t n = boundaries.size();
    if (n < 2 || colours.empty())
        return 0;
    size_t cls = 0;
    if (value > boundaries.back()) {
        cls = n - 2;
    } else if (value > boundaries.front()) {
        // The first upper boundary at or above the value closes its class.
        const auto upper = std::lower_bound(boundaries.begin() + 1, boundaries.end(), value);
        cls = static_cast<size_t>(upper - boundaries.begin()) - 1;
    }
    // With fewer colours than classes, the surplus classes share the last colour.
    return colours[std::min(cls, colours.size() - 1)];
}

zr::ColorRef ColorSymbolParam::FillColorOf(double value) const
{
    return gradientFill ? ClassColor(value, boundaries, colours) : fillColor;
}

zr::ColorRef ColorSymbolParam::EdgeColorOf(double value) const
{
    return gradientEdge ? ClassColor(value, boundaries, colours) : edgeColor;
}

double ColorSymbolParam::SizeOf(double value) const
{
    const double size = proportional ? (value - base) / factor : fixedSize;
    return size == 0.0 ? 0.1 : size;
}

QString DatabaseBaseName(const ZrDataBase& db)
{
    const QString name = db.GetDbName();
    // Cuts at the last dot only, so "a.b.c" becomes "a.b".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

namespace {

QString CurrentColumnName(ZrDataBase& db, int channel)
{
    // The name comes from the current line, not from the database. Without a current line, or when
    // that line lacks the column, it is empty and the layer name simply ends in an underscore.
    ZrLine* line = db.GetCurLine();
    if (!line || channel < 0 || channel >= line->GetChannelCount())
        return QString();
    const ZrChannel* c = line->GetChannel(channel);
    return c ? c->GetChannelName() : QString();
}

} // namespace

QString ColorSymbolLayerName(ZrDataBase& db, int dataChannel)
{
    // Passing both texts to one arg call replaces the two markers together, so a "%2" inside a
    // database name is not taken for a marker.
    return QStringLiteral("Color Symbol Map_%1_%2").arg(DatabaseBaseName(db), CurrentColumnName(db, dataChannel));
}

QString ColorSymbolLegendName(ZrDataBase& db, int dataChannel)
{
    return QStringLiteral("Color Symbol Map Legend_%1_%2")
        .arg(DatabaseBaseName(db), CurrentColumnName(db, dataChannel));
}

// Adds one point feature to `group` for each usable sample. The three callbacks passed to the walk
// share `values`, `mask` and `keep`: the first loads them for a line and returns how many points
// have data, the second filters, the third draws. The counts are reset at the start, so they
// describe this run alone.
SymbolBuildResult BuildColorSymbols(ZrDataBase& db, const zr::model::ZrBasemap& page, const ColorSymbolParam& param,
                                    zr::model::CBaseGroup& group, SymbolBuildCounts* counts)
{
    SymbolBuildCounts local;
    SymbolBuildCounts& out = counts ? *counts : local;
    out = {};

    zr::model::D2PointFeature style;
    // Symbol indices are stored as negative codes: index 0 becomes -1 and index 3 becomes -4. A
    // negative index, meaning no choice, falls back to the first symbol.
    style.symbolCode = -1 - std::max(0, param.symbolIndex);
    style.lineWidthRatio = static_cast<float>(zr::mapdlg::EdgeWeightRatio(param.edgeIndex));

    std::vector<double> values, scratch;
    std::vector<char> keep;
    const ZrChannel* mask = nullptr;
    const zr::mapdlg::SurveyPointWalk walk = zr::mapdlg::WalkSurveyPoints(
        db, page, QStringLiteral("Create a map of color symbols..."), group, out.unconverted,
        [&](ZrLine& line, size_t n) {
            ReadColorSymbolColumn(line, param.dataChannel, values);
            mask = MaskOf(db, line, param.maskChannel);
            if (mask)
                zr::items::ReadColumnMask(*mask, n, keep, scratch);
            // The column can be shorter than the line's points; the smaller count keeps the other
            // callbacks from reading past `values`. A line without the column has no values and
            // draws nothing.
            return std::min(n, values.size());
        },
        [&](size_t j) { return (!mask || keep[j]) && !IsMissingSample(values[j]); },
        [&](size_t j, double x, double y) {
            const double v = values[j];
            const double size = param.SizeOf(v);
            // The negated test also drops a NaN size, not just a negative one.
            if (!(size >= 0.0))
                return;
            auto point = std::make_unique<zr::model::D2PointFeature>(style);
            point->SetPoint(x, y);
            point->size = static_cast<float>(size);
            point->fillColor = static_cast<std::int32_t>(param.FillColorOf(v));
            point->lineColor = static_cast<std::int32_t>(param.EdgeColorOf(v));
            group.AddPoint(std::move(point));
            ++out.drawn;
        });
    return zr::mapdlg::BuildResultOf<SymbolBuildResult>(walk);
}

// Looks at selected lines only and applies the same mask and missing-sample rules as
// BuildColorSymbols. When no sample qualifies, the count is 0 and the extremes keep their initial
// values, so check the count first.
ColumnExtremes MaskedColumnExtremes(ZrDataBase& db, int dataChannel, int maskChannel)
{
    ColumnExtremes out;
    if (dataChannel < 0)
        return out;
    std::vector<double> values, scratch;
    std::vector<char> keep;
    const int lines = db.GetLineCount();
    for (int e = 0; e < lines; ++e) {
        if (!db.GetLineSelect(e) || !ReadColorSymbolColumn(db, e, dataChannel, values))
            continue;
        // Not null here: the column read just above succeeded, and it fails when this lookup finds
        // no line.
        ZrLine* line = db.GetLine(e);
        const ZrChannel* mask = MaskOf(db, *line, maskChannel);
        if (mask)
            zr::items::ReadColumnMask(*mask, values.size(), keep, scratch);
        for (size_t j = 0; j < values.size(); ++j) {
            if ((mask && !keep[j]) || IsMissingSample(values[j]))
                continue;
            out.minimum = std::min(out.minimum, values[j]);
            out.maximum = std::max(out.maximum, values[j]);
            ++out.count;
        }
    }
    return out;
}

// Measures the spread around the average of the line means, not around the mean of all samples, so
// a short line weighs as much as a long one. For lines {1, 1, 1} and {4} the centre is about 2.5,
// the squares sum to 9 over 4 samples, and the result is about 1.5. It reads the columns twice,
// since the centre must be known first.
double ColumnStdDev(ZrDataBase& db, int dataChannel)
{
    std::vector<double> values;
    const int lines = db.GetLineCount();
    double sumOfMeans = 0;
    int meanCount = 0;
    for (int e = 0; e < lines; ++e) {
        if (!db.GetLineSelect(e) || !ReadColorSymbolColumn(db, e, dataChannel, values))
            continue;
        double sum = 0;
        std::int64_t n = 0;
        for (const double v : values)
            if (!IsMissingSample(v)) {
                sum += v;
                ++n;
            }
        if (n > 0) {
            sumOfMeans += sum / static_cast<double>(n);
            ++meanCount;
        }
    }
    // The tiny addend avoids a division by zero when no line has a valid value.
    const double mean = sumOfMeans / (meanCount + 1e-8);
    double squares = 0;
    std::int64_t count = 0;
    for (int e = 0; e < lines; ++e) {
        if (!db.GetLineSelect(e) || !ReadColorSymbolColumn(db, e, dataChannel, values))
            continue;
        for (const double v : values)
            if (!IsMissingSample(v)) {
                squares += (v - mean) * (v - mean);
                ++count;
            }
    }
    if (squares == 0.0 || count == 0)
        return 0.0;
    return std::sqrt(squares / static_cast<double>(count));
}

double RoundLegendValue(double value, int rounding)
{
    if (rounding < 1 || rounding > 5)
        return value;
    // Codes 1 to 5 give units of 1 to 10000. With code 3, 1234 becomes 1200 and 1250 becomes 1300.
    // Halves go upwards for negative values too, so -1250 becomes -1200.
    const double unit = std::pow(10.0, rounding - 1);
    return std::floor(value / unit + 0.5) * unit;
}

QString LegendLabel(double value, int decimals, int rounding)
{
    const double rounded = RoundLegendValue(value, rounding);
    // -0 shows as 0.
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', std::clamp(decimals, 0, 15));
}

// Lays out one symbol and label per row, then the title. Positions are in centimetres while sizes
// and spacing are in millimetres, hence the divisions by 10, or by 20 for half a size. With size
// 4, spacing 2, 5 rows and y = 10, half is 0.2, the rows lie at 11, 10.6, 10.2, 9.8 and 9.4, and
// the title at 9.
void BuildColorLegend(const ColorSymbolParam& symbols, const ColorLegendParam& legend, zr::model::CBaseGroup& group)
{
    group.SetCoordKind(zr::model::kCoordPageUnits);
    group.SetViewName(QStringLiteral("Base Map"));
    const int n = std::max(0, legend.count);

    // The reference size: the largest symbol of the rows (fixed: the size).
    double reference = 0.0;
    if (symbols.proportional) {
        for (int i = 0; i < n; ++i) {
            const double s = (legend.start + i * legend.increment - symbols.base) / symbols.factor;
            if (s > reference)
                reference = s;
        }
    } else {
        reference = symbols.fixedSize;
    }
    const double half = reference / 20.0; // half the size, centimetres
    const float ratio = static_cast<float>(zr::mapdlg::EdgeWeightRatio(symbols.edgeIndex));

    double y = legend.y + n * reference / 20.0;
    for (int i = 0; i < n; ++i) {
        const double m = legend.start + i * legend.increment;
        const double size = symbols.SizeOf(m);
        // A skipped row leaves y as it is, so the next drawn row takes its place without a gap.
        if (!(size >= 0.0))
            continue;
        auto point = std::make_unique<zr::model::D2PointFeature>();
        point->SetPoint(legend.x, y);
        point->symbolCode = -1 - std::max(0, symbols.symbolIndex);
        point->size = static_cast<float>(size);
        point->fillColor = static_cast<std::int32_t>(symbols.FillColorOf(m));
        point->lineColor = static_cast<std::int32_t>(symbols.EdgeColorOf(m));
        point->lineWidthRatio = ratio;
        group.AddPoint(std::move(point));

        auto label = std::make_unique<zr::model::D2AnnoteFeature>();
        // Offset by half the largest symbol, not the row's own, so that all labels start at the
        // same x whatever the size of their symbol.
        label->x = half + legend.x + legend.fontSize / 10.0;
        label->y = y;
        label->anchor = 6;
        label->size = legend.fontSize;
        label->SetText(LegendLabel(m, legend.decimals, legend.rounding));
        group.AddAnnote(std::move(label));
        y -= half + legend.spacing / 10.0;
    }
    if (!legend.title.isEmpty()) {
        auto title = std::make_unique<zr::model::D2AnnoteFeature>();
        title->x = half + legend.x + legend.fontSize / 5.0;
        // Takes the y left after the last drawn row, one row step further on, so the title must be
        // placed after the loop.
        title->y = y;
        title->anchor = 4;
        title->size = legend.fontSize * 1.25;
        title->SetText(legend.title);
        group.AddAnnote(std::move(title));
    }
}

} // namespace zr::colorsym
