/*
 * Turns the parameters of a profile-filter command into a job for the line runner, and proposes
 * and remembers those parameters. A proposal starts from the variant's defaults, lays remembered
 * settings over them where they are in range, settles the inputs and derives the output names. The
 * job builder then chooses columns, length checks and a kernel, which captures values and not the
 * database because it runs on the worker thread. Kernels find their spans by position, so the
 * order in which inputs and outputs are pushed matters.
 */
#include "processing/dialogs/ProfileFilterJob.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/ProcessingColumns.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// Reading and writing the settings both use this family together with the function's name;
// changing it would leave the stored values behind.
const QString kProfileFilterFamily = QStringLiteral("Processing");

// Ranges the dialog offers; remembered values outside them are dropped.
constexpr int kPfMaxWindow = 100001;
// Bounds of a curve-smoothing window in samples; the moving averages accept 1 to kPfMaxWindow.
constexpr int kPfSgMinWindow = 5;
constexpr int kPfSgMaxWindow = 25;
constexpr int kPfMaxPasses = 20;
constexpr int kPfMaxRegionalOrder = 10;
// Passed to the spline in place of a factor that is no longer finite; it still lies below the
// double limit of about 1.8e308.
constexpr double kPfHugeFactor = 1e300;

// An array exists when its label has at least one element column. A blank label is refused
// whatever the lookup finds, since columns outside arrays have an empty label.
bool PfHasArray(ZrDataBase& db, const QString& label)
{
    std::vector<int> elements;
    db.GetArChannelIndex(label, elements);
    return !label.trimmed().isEmpty() && !elements.empty();
}

// Serves the messages and the proposed column names alike, so a change of format here also changes
// the names of new outputs.
QString PfNumber(double value)
{
    return FormatTrimmed(value, 6);
}

// The line's abscissa for the spline and the regional field: distance along
// the line when positions are given and the line moves over its valid
// readings, else the sample number. `values` is the column the abscissa
// serves.
struct PfAbscissa {
    // As long as the line. Distances may hold nulls where a position is missing; sample numbers
    // never do.
    std::vector<double> x;
    bool distance = false;
    // Mean spacing of the valid readings (1 for sample numbers).
    double spacing = 1.0;
};

// With the first and last valid readings at samples 2 and 12 and distances 10 and 60, the spacing
// is 50 / 10 = 5, since missing samples in between count as steps. A single valid reading, or a
// line whose last reading is no farther along than its first, falls back to sample numbers.
PfAbscissa PfLineAbscissa(std::span<const double> values, std::span<const double> x, std::span<const double> y,
                          bool geographic)
{
    PfAbscissa a;
    const std::size_t n = values.size();
    if (!x.empty() && !y.empty()) {
        std::vector<double> d = DistanceAlongLine(x, y, geographic);
        // The mean step between neighbouring samples, gaps counted.
        std::size_t first = n;
        std::size_t last = n;
        for (std::size_t i = 0; i < d.size() && i < n; ++i) {
            if (IsNullValue(values[i]) || IsNullValue(d[i]))
                continue;
            if (first == n)
                first = i;
            last = i;
        }
        // Without a valid reading both indices still equal n, and with one they are equal, so
        // first < last also guards the indexing and the division.
        if (d.size() == n && first < last && d[last] > d[first]) {
            a.spacing = (d[last] - d[first]) / double(last - first);
            a.x = std::move(d);
            a.distance = true;
            return a;
        }
    }
    // The spacing keeps its default of 1 here, so a spline factor scaled by it stays as entered.
    a.x.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        a.x[i] = double(i);
    return a;
}

// The readings whose abscissa is missing are left out (null).
std::vector<double> PfMasked(std::span<const double> values, const std::vector<double>& x)
{
    // The line's spans are read-only, so the nulls go into a copy of the same length.
    std::vector<double> v(values.begin(), values.end());
    for (std::size_t i = 0; i < v.size() && i < x.size(); ++i)
        if (IsNullValue(x[i]))
            v[i] = kNullValue;
    return v;
}

// Distances along one line, kept while the elements of an array are
// filtered one after another.
struct PfLineCache {
    // Matches no line index, so the first kernel call computes the distances.
    int line = -1;
    std::vector<double> distance;
};

} // namespace

// The artifact preset is an offset on the filter number: kArtifactPreset + kSplineFilter comes
// back as kSplineFilter. A plain filter number is returned unchanged, so passing an already
// reduced variant does no harm.
int ProfileFilterOf(int variant)
{
    return variant >= kArtifactPreset ? variant - kArtifactPreset : variant;
}

bool IsArtifactPreset(int variant)
{
    return variant >= kArtifactPreset;
}

bool IsArrayProfileFilter(int filter)
{
    return filter == kArrayMovingAverage || filter == kArrayCurveSmoothing;
}

// The filters with a moving window. Only for these does the proposal read the remembered window
// unit and width in metres.
bool ProfileFilterHasMetres(int filter)
{
    return filter == kMovingAverage || filter == kArrayMovingAverage || filter == kCurveSmoothing ||
           filter == kArrayCurveSmoothing;
}

// Needs the row's full variant, since the spline has a different title under the artifact preset.
// An unknown filter gets an empty string.
QString ProfileFilterTitle(int variant)
{
    switch (ProfileFilterOf(variant)) {
    case kMovingAverage:
        return Lang("Moving Average Filter", "滑动平均滤波");
    case kCurveSmoothing:
        return Lang("Curve Smoothing Filter", "曲线平滑滤波");
    case kArrayMovingAverage:
        return Lang("Array Moving Average Filter", "数组滑动平均滤波");
    case kArrayCurveSmoothing:
        return Lang("Array Curve Smoothing Filter", "数组曲线平滑滤波");
    case kSplineFilter:
        return IsArtifactPreset(variant) ? Lang("B-Spline", "B样条滤波") : Lang("Spline Filter", "样条滤波");
    case kRegionalField:
        return Lang("1D Regional Field", "一维区域场");
    case kTrackFitting:
        return Lang("Track Fitting", "航迹拟合");
    default:
        return QString();
    }
}

// The windowed filters get both a sample window and a width in metres, so either unit has a
// starting value; samples are the default unit. Fields a filter does not use keep the struct's
// initial values.
ProfileFilterParams DefaultProfileFilterParams(int variant)
{
    ProfileFilterParams p;
    const bool artifact = IsArtifactPreset(variant);
    p.variant = ProfileFilterOf(variant);
    p.scope = zrtool::kAllLines;
    p.passes = 1;
    switch (p.variant) {
    case kMovingAverage:
    case kArrayMovingAverage:
        p.window = artifact ? 5 : 11;
        p.windowMetres = artifact ? 2.0 : 50.0;
        break;
    case kCurveSmoothing:
    case kArrayCurveSmoothing:
        p.window = artifact ? 7 : 11;
        p.windowMetres = artifact ? 3.0 : 50.0;
        p.order = 2;
        break;
    case kSplineFilter:
    case kTrackFitting:
        p.factor = artifact ? 1.0 : 10.0;
        break;
    case kRegionalField:
        p.order = 1;
        break;
    default:
        break;
    }
    return p;
}

// Mag with an 11-sample window gives Mag_MA11, and a regional field of order 1 gives Mag_Reg1 and
// Mag_Res1. Filters with one output return an empty second name, and so does a blank input.
// RunProfileFilter's answer seam compares names made here to recognise an untouched proposal, so
// equal parameters must give equal names. The order and passes of curve smoothing do not enter the
// name.
QString ProfileFilterOutputName(const ProfileFilterParams& p, bool second)
{
    // The second output of track fitting is the fitted Y and is named after the Y column; the
    // regional residual keeps the name of the one input.
    const QString& in = second && p.variant == kTrackFitting ? p.inputY : p.input;
    if (in.trimmed().isEmpty())
        return QString();
    const QString base = in.trimmed() + QLatin1Char('_');
    switch (p.variant) {
    case kMovingAverage:
    case kArrayMovingAverage:
        if (second)
            return QString();
        return p.windowInMetres ? base + QStringLiteral("MA") + PfNumber(p.windowMetres) + QLatin1Char('m')
                                : base + QStringLiteral("MA") + QString::number(p.window);
    case kCurveSmoothing:
    case kArrayCurveSmoothing:
        if (second)
            return QString();
        return p.windowInMetres ? base + QStringLiteral("SG") + PfNumber(p.windowMetres) + QLatin1Char('m')
                                : base + QStringLiteral("SG") + QString::number(p.window);
    case kSplineFilter:
        return second ? QString() : base + QStringLiteral("SP") + PfNumber(p.factor);
    case kRegionalField:
        return base + (second ? QStringLiteral("Res") : QStringLiteral("Reg")) + QString::number(p.order);
    case kTrackFitting:
        return base + QStringLiteral("Fit");
    default:
        return QString();
    }
}

// A remembered number replaces its default only when it parses and lies in range, so one bad
// setting costs that value and not the rest. The output names come last because they are built
// from the inputs and the numbers settled before.
ProfileFilterParams ProposedProfileFilterParams(ZrDataBase& db, const ProcessingFunction& function)
{
    ProfileFilterParams p = DefaultProfileFilterParams(function.variant);
    const zrtool::ZrToolSettings s(&db, kProfileFilterFamily, QString::fromUtf8(function.name));
    const bool array = IsArrayProfileFilter(p.variant);
    const auto exists = [&](const QString& name) {
        if (name.trimmed().isEmpty())
            return false;
        if (array)
            return PfHasArray(db, name);
        const int c = db.GetChannelIndex(name.trimmed());
        return c >= 0 && IsNumericColumn(db, c);
    };
    const auto readInt = [&](const char* key, int lo, int hi, int& value) {
        int v = 0;
        if (ParseInt(s.Read(QString::fromUtf8(key)), v) && v >= lo && v <= hi)
            value = v;
    };
    // No upper bound is given, so infinity has to be turned away explicitly.
    const auto readDouble = [&](const char* key, double lo, double& value) {
        double v = 0;
        if (ParseDouble(s.Read(QString::fromUtf8(key)), v) && std::isfinite(v) && v >= lo)
            value = v;
    };
    readInt("Scope", zrtool::kCurrentLine, zrtool::kAllLines, p.scope);
    const bool sg = p.variant == kCurveSmoothing || p.variant == kArrayCurveSmoothing;
    readInt("Window", sg ? kPfSgMinWindow : 1, sg ? kPfSgMaxWindow : kPfMaxWindow, p.window);
    if (sg) {
        readInt("Order", 2, 4, p.order);
        readInt("Passes", 1, kPfMaxPasses, p.passes);
        // An even window has no centre sample, and one no longer than the order cannot determine
        // the polynomial. A remembered 8 passes the range test but goes back to the default: 11,
        // or 7 with the artifact preset.
        if (p.window % 2 == 0 || p.window <= p.order)
            p.window = DefaultProfileFilterParams(function.variant).window;
    }
    if (p.variant == kRegionalField)
        readInt("Order", 0, kPfMaxRegionalOrder, p.order);
    if (ProfileFilterHasMetres(p.variant)) {
        int unit = 0;
        readInt("WindowUnit", 0, 1, unit);
        p.windowInMetres = unit == 1;
        // Read into a copy because readDouble accepts its lower bound of 0, which is no usable
        // width; the default stays unless the value is positive.
        double metres = p.windowMetres;
        readDouble("WindowMetres", 0, metres);
        if (metres > 0)
            p.windowMetres = metres;
    }
    if (p.variant == kSplineFilter || p.variant == kTrackFitting)
        readDouble("Factor", 0, p.factor);

    const QString input = s.Read(QStringLiteral("Input"));
    const QString inputY = s.Read(QStringLiteral("InputY"));
    // Track fitting needs both remembered columns. If either is gone, both are proposed afresh, so
    // a remembered X is not paired with an unrelated Y.
    const bool rememberedInputs = exists(input) && (p.variant != kTrackFitting || exists(inputY));
    if (rememberedInputs) {
        p.input = input.trimmed();
        p.inputY = p.variant == kTrackFitting ? inputY.trimmed() : QString();
    } else if (p.variant == kTrackFitting) {
        // The track is proposed from the database's position columns; a name stays empty when the
        // database has no such column.
        p.input = db.GetXIndex() >= 0 ? db.GetChannelName(db.GetXIndex()) : QString();
        p.inputY = db.GetYIndex() >= 0 ? db.GetChannelName(db.GetYIndex()) : QString();
    } else if (array) {
        QStringList labels;
        db.GetChannelArrayLabel(labels);
        p.input = labels.isEmpty() ? QString() : labels.front();
    } else {
        p.input = FirstDataColumn(db);
    }
    p.output = ProfileFilterOutputName(p);
    p.output2 = ProfileFilterOutputName(p, true);
    // Outputs named by the user stay with the inputs they were named for.
    if (rememberedInputs) {
        ApplyRememberedOutputs(s, p.output, p.output2);
    }
    return p;
}

// Uses the keys ProposedProfileFilterParams reads and must stay in step with it. Values the filter
// does not use are written too; the reader picks those that apply to its variant.
void RememberProfileFilterParams(ZrDataBase& db, const ProcessingFunction& function, const ProfileFilterParams& p)
{
    zrtool::ZrToolSettings s(&db, kProfileFilterFamily, QString::fromUtf8(function.name));
    s.Write(QStringLiteral("Input"), p.input);
    s.Write(QStringLiteral("InputY"), p.inputY);
    s.Write(QStringLiteral("Output"), p.output);
    s.Write(QStringLiteral("Output2"), p.output2);
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.WriteIndex(QStringLiteral("Window"), p.window);
    s.WriteIndex(QStringLiteral("WindowUnit"), p.windowInMetres ? 1 : 0);
    s.Write(QStringLiteral("WindowMetres"), FormatShortest(p.windowMetres));
    s.WriteIndex(QStringLiteral("Order"), p.order);
    s.WriteIndex(QStringLiteral("Passes"), p.passes);
    s.Write(QStringLiteral("Factor"), FormatShortest(p.factor));
    s.Save();
}

// Expects a variant without the artifact preset; any other number ends in the default branch.
// Parameters that cannot be run return a job without a kernel, with the reason in `error` when the
// caller passed one. Input 0 is the column to filter and output 0 its result; positions, where
// used, follow as inputs 1 and 2.
LineJob MakeProfileFilterJob(ZrDataBase& db, const ProfileFilterParams& params, std::vector<int> lines,
                             const QString& caption, QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    const ProfileFilterParams p = params;
    const int filter = p.variant;
    const bool array = IsArrayProfileFilter(filter);
    job.inputs.push_back({p.input.trimmed(), array});
    job.outputs.push_back({p.output.trimmed(), 0});

    const int xIndex = db.GetXIndex();
    const int yIndex = db.GetYIndex();
    const bool hasXY = xIndex >= 0 && yIndex >= 0;
    // Worked out here because the kernel has no access to the database; it gets the answer as a
    // captured flag.
    const bool geographic = hasXY && IsGeographicDatabase(db);
    const auto addPositions = [&]() {
        job.inputs.push_back({db.GetChannelName(xIndex), false});
        job.inputs.push_back({db.GetChannelName(yIndex), false});
    };

    const auto tooShort = [&](int window) {
        job.minSamples = window;
        // %1 and %2 are replaced by themselves so that they survive for the runner to fill per
        // line, while %3 takes the window now. A lone arg(window) would fill %1, the lowest
        // marker, instead.
        job.tooShortText = Lang("Line %1 has only %2 samples: the window of %3 samples is longer than the line.",
                                "测线 %1 只有 %2 个点，%3 个点的窗口比测线长。")
                               .arg(QStringLiteral("%1"), QStringLiteral("%2"), QString::number(window));
    };
    const bool sg = filter == kCurveSmoothing || filter == kArrayCurveSmoothing;
    switch (filter) {
    case kMovingAverage:
    case kArrayMovingAverage:
    case kCurveSmoothing:
    case kArrayCurveSmoothing: {
        // Copies for the kernel to capture by value, since it runs after this function has
        // returned.
        const int window = p.window;
        const int order = p.order;
        const int passes = p.passes;
        if (!p.windowInMetres) {
            tooShort(window);
            if (sg)
                job.kernel = [window, order, passes](const LineInputs& in, LineOutputs& out) {
                    return SavitzkyGolay(in.columns[0], window, order, passes, out.columns[0]);
                };
            else
                job.kernel = [window](const LineInputs& in, LineOutputs& out) {
                    return MovingAverage(in.columns[0], window, out.columns[0]);
                };
            break;
        }
        if (!hasXY) {
            if (error)
                *error = Lang("A window in metres needs the database's X and Y columns.",
                              "以米为单位的窗口需要数据库的X、Y列。");
            return job;
        }
        addPositions();
        const double metres = p.windowMetres;
        // Copies of a std::function copy its captures, so the cache is held by a shared pointer
        // and stays one object. For an array of 20 elements the distances are then computed once
        // per line instead of 20 times. The kernel changes this cache, so it is not reentrant and
        // the job must not set parallelLines.
        auto cache = std::make_shared<PfLineCache>();
        // A sample window on evenly spaced readings, a distance window
        // otherwise (the kernels decide).
        job.kernel = [metres, geographic, cache, sg, order, passes](const LineInputs& in, LineOutputs& out) {
            // A line without samples is left as it is.
            if (in.columns[0].empty())
                return true;
            if (cache->line != in.line) {
                cache->distance = DistanceAlongLine(in.columns[1], in.columns[2], geographic);
                cache->line = in.line;
            }
            const std::vector<double>& d = cache->distance;
            // The line's length is its last valid distance less its first: distances 0, null, 30
            // and 45 give 45, so a window of 50 m is refused and one of 45 m is accepted. Without
            // a valid position the length stays 0 and any positive window is refused.
            double first = 0;
            double last = 0;
            bool any = false;
            for (double v : d) {
                if (IsNullValue(v))
                    continue;
                if (!any)
                    first = v;
                last = v;
                any = true;
            }
            if (last - first < metres) {
                out.error = Lang("Line %1 is %2 m long: the window of %3 m is longer than the line.",
                                 "测线 %1 长 %2 米，%3 米的窗口比测线长。")
                                .arg(in.lineName, FormatTrimmed(last - first, 1), PfNumber(metres));
                return false;
            }
            if (!sg)
                return MovingAverageAlong(in.columns[0], d, metres, out.columns[0]);
            if (SavitzkyGolayAlong(in.columns[0], d, metres, order, passes, out.columns[0]))
                return true;
            out.error = Lang("Line %1: the window of %2 m does not suit curve smoothing of order %3: it must hold "
                             "more samples than the order and at most 1001.",
                             "测线 %1：%2 米的窗口不适合 %3 阶曲线平滑：窗口点数须大于阶数且不超过1001。")
                            .arg(in.lineName, PfNumber(metres), QString::number(order));
            return false;
        };
        break;
    }
    case kSplineFilter: {
        // Positions are optional: without X and Y columns the spline runs over the sample numbers.
        if (hasXY)
            addPositions();
        // Kept in sample units until the line's spacing is known. A factor of 10 at a mean spacing
        // of 5 becomes 10 * 125 = 1250; over sample numbers it stays 10.
        const double factor = p.factor;
        job.kernel = [factor, hasXY, geographic](const LineInputs& in, LineOutputs& out) {
            // An empty span tells PfLineAbscissa that there are no positions. Without them
            // in.columns has a single entry, so indices 1 and 2 must not be read.
            const std::span<const double> none;
            const PfAbscissa a = PfLineAbscissa(in.columns[0], hasXY ? in.columns[1] : none,
                                                hasXY ? in.columns[2] : none, geographic);
            // The factor counts in samples: scaled by the cube of the mean
            // spacing, the same factor smooths alike at any spacing.
            double lambda = factor * a.spacing * a.spacing * a.spacing;
            // A factor so large that the scaled one overflows means the straight line.
            if (!std::isfinite(lambda))
                lambda = kPfHugeFactor;
            const std::vector<double> values = PfMasked(in.columns[0], a.x);
            return SmoothingSpline(a.x, values, lambda, out.columns[0]);
        };
        break;
    }
    case kRegionalField: {
        if (hasXY)
            addPositions();
        // The residual is output 1 and follows input 0 as well, so it takes the same unit as the
        // regional field.
        job.outputs.push_back({p.output2.trimmed(), 0});
        const int order = p.order;
        // A polynomial of order n has n + 1 coefficients: order 1 needs at least 2 samples, order
        // 0 one.
        job.minSamples = order + 1;
        job.tooShortText = Lang("Line %1 has only %2 samples: a regional field of order %3 needs more.",
                                "测线 %1 只有 %2 个点，%3 阶区域场需要更多的点。")
                               .arg(QStringLiteral("%1"), QStringLiteral("%2"), QString::number(order));
        job.kernel = [order, hasXY, geographic](const LineInputs& in, LineOutputs& out) {
            const std::span<const double> none;
            const PfAbscissa a = PfLineAbscissa(in.columns[0], hasXY ? in.columns[1] : none,
                                                hasXY ? in.columns[2] : none, geographic);
            const std::vector<double> values = PfMasked(in.columns[0], a.x);
            return RegionalPolynomial(a.x, values, order, out.columns[0], out.columns[1]);
        };
        break;
    }
    case kTrackFitting: {
        // Y is input 1, and its output follows input 1, so each fitted coordinate takes the unit
        // of its own column.
        job.inputs.push_back({p.inputY.trimmed(), false});
        job.outputs.push_back({p.output2.trimmed(), 1});
        const double factor = p.factor;
        // X(t) and Y(t) along the fiducial: the sample number.
        job.kernel = [factor](const LineInputs& in, LineOutputs& out) {
            // Both coordinates are smoothed against the same sample numbers and not against each
            // other, so a track may turn back on itself. The spacing is 1, which is why the factor
            // needs no scaling.
            std::vector<double> t(in.columns[0].size());
            for (std::size_t i = 0; i < t.size(); ++i)
                t[i] = double(i);
            // A failed X fit skips the Y fit, and the false result stops the whole run.
            return SmoothingSpline(t, in.columns[0], factor, out.columns[0]) &&
                   SmoothingSpline(t, in.columns[1], factor, out.columns[1]);
        };
        break;
    }
    default:
        if (error)
            *error = Lang("This filter is not known.", "未知的滤波器。");
        return job;
    }
    return job;
}

} // namespace zr::proc
