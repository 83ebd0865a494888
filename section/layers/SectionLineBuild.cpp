#include "section/layers/SectionLineBuild.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/ColorTemplate.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBase.h"
#include "section/layers/AxisTicks.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionLineGeometry.h"

namespace zr::section {

using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2PointFeature;
using zr::model::D2Polyline;

namespace {

// The marker outline colour that draws no outline.
constexpr std::int32_t kLineNoColor = 0x1000000;

bool LineStep(const SectionLineProgress& progress, int done, int all) { return !progress || progress(done, all); }

// Below this many samples a line is done on the calling thread: starting
// threads would cost more than they save.
constexpr std::size_t kLineParallelSamples = 100000;
// Threads that turn columns into values while the next ones are read. Two
// keep up with the reads; more only contend with them for the cores and
// the memory, and the build gets slower on a busy machine.
constexpr std::size_t kLineMaxWorkers = 2;

// Runs produce(i) for i = 0, 1, ... count - 1 in order on the calling thread
// and consume(i) for each i once produce(i) has returned: on the calling
// thread right after it, or, when `samples` is large enough to pay for the
// threads, on helper threads while the next ones are produced. The calls
// for distinct i must touch distinct data. False when produce stopped the
// run (consume has then run for what was produced).
bool PipeLineColumns(std::size_t count, std::size_t samples, const std::function<bool(std::size_t)>& produce,
                     const std::function<void(std::size_t)>& consume)
{
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers =
        samples < kLineParallelSamples || count < 2 ? 0 : std::min({hardware - 1, count, kLineMaxWorkers});
    if (workers == 0) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!produce(i))
                return false;
            consume(i);
        }
        return true;
    }
    std::mutex mutex;
    std::condition_variable wake;
    std::size_t ready = 0, next = 0;
    bool finished = false;
    const auto take = [&]() -> std::size_t {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return next < ready || finished; });
        return next < ready ? next++ : count;
    };
    const auto work = [&] {
        for (std::size_t i = take(); i < count; i = take())
            consume(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (std::size_t t = 0; t < workers; ++t)
        pool.emplace_back(work);
    bool complete = true;
    std::exception_ptr failure;
    try {
        for (std::size_t i = 0; i < count && complete; ++i) {
            complete = produce(i);
            if (complete) {
                const std::lock_guard<std::mutex> lock(mutex);
                ready = i + 1;
            }
            wake.notify_one();
        }
    } catch (...) {
        // The helpers finish what was produced before the failure goes on.
        failure = std::current_exception();
        complete = false;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    wake.notify_all();
    work();
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    return complete;
}

// The logarithm the engine takes (ProcessTools::GetLogVal), with the base's
// logarithm taken once for a whole column instead of once per value.
class LineLog {
public:
    explicit LineLog(double base)
    {
        double probe = 1.0;
        m_usable = ProcessTools::GetLogVal(probe, base) != 0;
        m_logBase = m_usable ? std::log(base) : 1.0;
    }
    // False, value unchanged, where GetLogVal fails.
    bool operator()(double& value) const
    {
        if (!m_usable || value == ZR_NULL_VALUE || !(value > 0.0))
            return false;
        value = std::log(value) / m_logBase;
        return true;
    }
    bool Usable() const { return m_usable; }
    double LogBase() const { return m_logBase; }

private:
    double m_logBase = 1.0;
    bool m_usable = false;
};

// A value the curves can use: not null and finite (SectionValueUsable,
// here where the column loops can inline it).
inline bool LineUsable(double v) { return v != ZR_NULL_VALUE && std::isfinite(v); }

// Turns one column into vertical values at the kept stations in place: slot
// j takes row from[j] (row j when from is null), its logarithm on a
// logarithmic axis, or the null value where the station gives no vertex;
// lo and hi take the range of what is kept. The loop is made once per case
// so that no case is decided again at every value.
template <bool Logarithmic, bool AllRows>
void TurnLineColumnAs(double* values, const int* from, std::size_t kept, double logBase, double& lo, double& hi)
{
    // from ascends and from[j] >= j: each value is read before its slot is
    // written.
    for (std::size_t j = 0; j < kept; ++j) {
        double v = values[AllRows ? j : std::size_t(from[j])];
        if (!LineUsable(v) || (Logarithmic && !(v > 0.0))) {
            values[j] = ZR_NULL_VALUE;
            continue;
        }
        if constexpr (Logarithmic)
            v = std::log(v) / logBase;
        values[j] = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

void TurnLineColumn(double* values, const int* from, std::size_t kept, bool logarithmic, const LineLog& log,
                    double& lo, double& hi)
{
    if (logarithmic && !log.Usable()) {
        std::fill(values, values + kept, ZR_NULL_VALUE);
        return;
    }
    if (logarithmic && from)
        TurnLineColumnAs<true, false>(values, from, kept, log.LogBase(), lo, hi);
    else if (logarithmic)
        TurnLineColumnAs<true, true>(values, from, kept, log.LogBase(), lo, hi);
    else if (from)
        TurnLineColumnAs<false, false>(values, from, kept, 1.0, lo, hi);
    else
        TurnLineColumnAs<false, true>(values, from, kept, 1.0, lo, hi);
}

// The decade layout of one logarithmic axis with the mesh, or the tick step
// of a plain one; the range is widened as the layout needs.
struct LineAxisLayout {
    std::vector<double> decades;  // empty: automatic ticks of `step`
    double step = 1.0;
};

LineAxisLayout LayOutLineAxis(bool decadeMesh, double& minimum, double& maximum)
{
    LineAxisLayout layout;
    if (decadeMesh && MakeSectionDecades(minimum, maximum, layout.decades))
        return layout;
    layout.decades.clear();
    CalcAxisTickStep(maximum, minimum, layout.step);
    return layout;
}

void PlaceLineAxis(CSectionLine& layer, bool horizontal, const QString& title, const LineAxisLayout& layout,
                   double logBase, const std::vector<double>& meshPositions, double textSize)
{
    CSectionAxis* axis = FindOrAddSectionCompanion<CSectionAxis>(
        layer, horizontal ? QStringLiteral("X Axis") : QStringLiteral("Y Axis"), zr::model::kGroupTypeSectionAxis);
    if (!axis)
        return;
    const SectionLineParam& p = layer.Param;
    const std::vector<QString> labels =
        layout.decades.empty() ? std::vector<QString>() : SectionDecadeLabels(layout.decades, logBase);
    SectionAxisSetup::Mesh mesh;
    mesh.display = p.ReferGrid;
    mesh.moduleLength = horizontal ? p.XReferGridSize : p.YReferGridSize;
    mesh.color = p.GridColor;
    mesh.lineWidth = p.GridWidth;
    mesh.positions = &meshPositions;
    SectionAxisSetup setup;
    setup.horizontal = horizontal;
    setup.title = &title;
    setup.tickStep = layout.decades.empty() ? layout.step : 1.0;
    setup.firstBuild = layer.FirstBuild == 1;
    setup.textSize = textSize;
    setup.reversed = p.Invert == 1;
    setup.tickValues = layout.decades.empty() ? nullptr : &layout.decades;
    setup.tickLabels = layout.decades.empty() ? nullptr : &labels;
    setup.mesh = &mesh;
    SetUpSectionAxis(*axis, layer.Frame, setup);
}

} // namespace

SectionLineRequest SectionLineRequest::FromLayer(const CSectionLine& layer)
{
    SectionLineRequest r;
    r.Param = layer.Param;
    r.ArrayChannels = layer.ArrayChannels;
    return r;
}

std::vector<std::int32_t> SectionLineArrayColors(const QString& templatePath, int count)
{
    std::vector<zr::ColorRef> colours;
    if (!templatePath.isEmpty())
        zr::ReadColorTemplateFile(templatePath, colours);
    std::reverse(colours.begin(), colours.end());
    zr::ResizeColorList(colours, count);
    return std::vector<std::int32_t>(colours.begin(), colours.end());
}

SectionLineStatus CollectSectionLine(ZrDataBase* db, const SectionLineRequest& request, SectionLineData& data,
                                     const SectionLineProgress& progress)
{
    data = SectionLineData();
    if (!db)
        return SectionLineStatus::NoDatabase;
    const SectionLineParam& p = request.Param;
    ZrLine* line = p.Line >= 0 && p.Line < db->GetLineCount() ? db->GetLine(p.Line) : nullptr;
    if (!line)
        return SectionLineStatus::NoLine;
    data.HasLine = true;
    data.LineFullName = line->GetLineFullName();
    const int rows = std::max(0, line->GetPointCount());
    const std::vector<std::int32_t> channels =
        p.Radio == 1 ? request.ArrayChannels : std::vector<std::int32_t>{p.Single};
    const int steps = int(channels.size()) + 1;
    if (!LineStep(progress, 0, steps))
        return SectionLineStatus::Cancelled;

    // Stations: every row whose X and Y are usable, in row order. A channel
    // index the line no longer has counts as no channel: the stations are
    // then numbered, or take the constant Y (0 when that is unset too).
    SectionChannelCache cache(*line, rows);
    const double* X = cache.Get(p.XChannel);
    const double* Y = cache.Get(p.YChannel);
    const double yConstant = Y || SectionValueUsable(p.YConstant) ? p.YConstant : 0.0;
    const ZrChannel* xChannel = X ? line->GetChannel(p.XChannel) : nullptr;
    data.XAxisName = xChannel ? xChannel->GetChannelName() : QStringLiteral("ID");
    std::vector<StationPoint>& stations = data.Geometry.Stations;
    std::vector<int> stationRows;
    stations.reserve(std::size_t(rows));
    stationRows.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const double x = X ? X[r] : double(r);
        const double y = Y ? Y[r] : yConstant;
        if (!SectionValueUsable(x) || !SectionValueUsable(y))
            continue;
        stations.push_back(StationPoint{x, y, 0.0});
        stationRows.push_back(r);
    }

    // Positions along the line; on a logarithmic axis a station whose
    // position has no logarithm is not kept.
    if (!stations.empty()) {
        const int start = ProjectLineGeometry(data.Geometry);
        data.Geometry.DistanceOffset =
            p.XAxisSet == 0 ? -stations[std::size_t(start)].distance : data.Geometry.CentreX;
    }
    const LineLog xLog(p.XLogBase);
    std::vector<int> keptRows;
    keptRows.reserve(stations.size());
    data.Positions.reserve(stations.size());
    for (std::size_t j = 0; j < stations.size(); ++j) {
        double h = data.Geometry.DistanceOffset + stations[j].distance;
        if (p.XLog == 1 && !xLog(h))
            continue;
        data.Positions.push_back(h);
        keptRows.push_back(stationRows[j]);
    }
    if (!data.Positions.empty()) {
        const auto [lo, hi] = std::minmax_element(data.Positions.begin(), data.Positions.end());
        data.XMin = *lo;
        data.XMax = *hi;
    }

    // The vertical axis's name: the plotted channel's, or the array label of
    // the first element (its name when it has no label).
    if (p.Radio == 1) {
        if (!channels.empty())
            if (const ZrChannel* first = channels.front() >= 0 ? line->GetChannel(channels.front()) : nullptr) {
                data.YAxisName = first->GetChannelArrayLabel();
                if (data.YAxisName.isEmpty())
                    data.YAxisName = first->GetChannelName();
            }
    } else if (const ZrChannel* single = p.Single >= 0 ? line->GetChannel(p.Single) : nullptr) {
        data.YAxisName = single->GetChannelName();
    }

    // Colours: the template's, reversed and fitted to the element list, in
    // array mode; an empty template draws every curve black.
    std::vector<std::int32_t> colors;
    if (p.Radio == 1)
        colors = SectionLineArrayColors(p.ArrayColorTbl, int(channels.size()));

    // Curves, one column each, read in turn straight into the curve (the
    // engine reads one column at a time) and turned into vertical values at
    // the kept stations in place, while the next column is read. A channel
    // the line no longer has (the database changed since the layer was
    // built) gives no curve.
    const LineLog yLog(p.YLogBase);
    const bool yLogarithmic = p.YLog == 1;
    const std::size_t kept = keptRows.size();
    const bool allKept = kept == std::size_t(rows);
    struct Range {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
    };
    std::vector<SectionLineCurve> readCurves(channels.size());
    std::vector<Range> ranges(channels.size());
    const auto read = [&](std::size_t k) {
        if (!LineStep(progress, int(k) + 1, steps))
            return false;
        const int index = channels[k];
        const ZrChannel* channel = index >= 0 ? line->GetChannel(index) : nullptr;
        if (!channel)
            return true;
        SectionLineCurve& curve = readCurves[k];
        curve.Channel = index;
        curve.Name = channel->GetChannelName();
        curve.Color = p.Radio == 1 ? (k < colors.size() ? colors[k] : 0) : p.ColorSingle;
        if (const double* cached = cache.Find(index)) {
            // Also a station coordinate: already read.
            curve.Values.assign(cached, cached + rows);
        } else {
            curve.Values.resize(std::size_t(rows));
            const int got = rows > 0 ? std::clamp(channel->GetChannelData(curve.Values.data(), rows), 0, rows) : 0;
            std::fill(curve.Values.begin() + got, curve.Values.end(), ZR_NULL_VALUE);
        }
        return true;
    };
    const auto transform = [&](std::size_t k) {
        SectionLineCurve& curve = readCurves[k];
        if (curve.Channel < 0)
            return;
        Range range;
        TurnLineColumn(curve.Values.data(), allKept ? nullptr : keptRows.data(), kept, yLogarithmic, yLog, range.lo,
                       range.hi);
        curve.Values.resize(kept);
        ranges[k] = range;
    };
    if (!PipeLineColumns(channels.size(), kept * channels.size(), read, transform))
        return SectionLineStatus::Cancelled;
    for (SectionLineCurve& curve : readCurves)
        if (curve.Channel >= 0)
            data.Curves.push_back(std::move(curve));
    bool anyValue = false;
    for (const Range& r : ranges) {
        if (!(r.lo <= r.hi))
            continue;
        data.YMin = anyValue ? std::min(data.YMin, r.lo) : r.lo;
        data.YMax = anyValue ? std::max(data.YMax, r.hi) : r.hi;
        anyValue = true;
    }
    if (!LineStep(progress, steps, steps))
        return SectionLineStatus::Cancelled;
    return SectionLineStatus::Ok;
}

// ---- the builder ------------------------------------------------------------------

bool CSectionLine::CreateFromDatabase(ZrDataBase* db)
{
    SectionLineData data;
    CollectSectionLine(db, SectionLineRequest::FromLayer(*this), data);
    return PlaceSectionLine(data, db);
}

bool CSectionLine::PlaceSectionLine(const SectionLineData& data, ZrDataBase* database)
{
    const SectionLineParam& p = Param;
    ClearFeatures();
    CurveFlags.clear();

    // The plot inside the area by fixed proportions, the point-location
    // strip above it.
    const bool invert = p.Invert == 1;
    const double topShare = ShowPointPosition == 1 ? (invert ? 0.14 : 0.1) : (invert ? 0.09 : 0.05);
    const SectionPlotShares shares{.left = 0.05, .right = 0.9, .top = topShare, .bottom = 0.95};
    D2DBox& R = Frame.PlotRect;
    D2DBox A;
    double W = 0.0, H = 0.0;
    const auto layOut = [&] {
        A = LayoutRect;
        W = A.xmax - A.xmin;
        H = A.ymax - A.ymin;
        R = SectionPlotInArea(A, shares);
    };
    layOut();

    Geometry.Stations.clear();
    if (!data.HasLine) {
        FeaturesChanged();
        return false;
    }
    Geometry = data.Geometry;

    // Ranges and ticks. A first build gives a decade axis a plot of whole
    // decades of the mesh length by moving the area's right (bottom) edge
    // so that the area's proportions put the plot there: a rebuild, which
    // lays the plot out by those proportions, then finds the same plot.
    double xmin = data.XMin, xmax = data.XMax, ymin = data.YMin, ymax = data.YMax;
    const LineAxisLayout xLayout = LayOutLineAxis(p.XLog == 1 && p.ReferGrid == 1, xmin, xmax);
    const LineAxisLayout yLayout = LayOutLineAxis(p.YLog == 1 && p.ReferGrid == 1, ymin, ymax);
    if (FirstBuild == 1) {
        FitSectionAreaToPlot(LayoutRect, shares, xLayout.decades.empty() ? 0.0 : (xmax - xmin) * p.XReferGridSize,
                             yLayout.decades.empty() ? 0.0 : (ymax - ymin) * p.YReferGridSize);
        layOut();
    }
    const D2DBox strip(R.xmin, R.xmax, A.ymin, R.ymin);

    Frame.DataXMin = Frame.HorzStart = xmin;
    Frame.DataXMax = Frame.HorzEnd = xmax;
    Frame.ScaleX = Frame.HorzFactor = (R.xmax - R.xmin) / (xmax - xmin);
    Frame.DataYMin = ymin;
    Frame.DataYMax = ymax;
    Frame.ScaleY = (R.ymax - R.ymin) / (ymax - ymin);
    const double left = R.xmin, top = R.ymin, bottom = R.ymax, sx = Frame.ScaleX, sy = Frame.ScaleY;
    const auto pageX = [=](double h) { return (h - xmin) * sx + left; };
    const auto pageY = [=](double v) { return invert ? top + (v - ymin) * sy : bottom - (v - ymin) * sy; };
    const double t = (R.ymax - R.ymin) / 3.5;

    // A page whose scale was never set measures and smooths at its own
    // unit's scale.
    zr::model::ZrBase* page = GetOwner();
    double pageScale = page ? page->GetScaleX() : 1.0;
    if (!(pageScale > 0.0) || !std::isfinite(pageScale))
        pageScale = 1.0;

    auto title = MakeSectionAnnote(p.MapName.isEmpty() ? data.LineFullName : p.MapName, (R.xmin + R.xmax) * 0.5,
                                   A.ymin, 1.3 * t, 0);
    const D2DBox titleBox = title->GetTextExtent(pageScale);
    AddAnnote(std::move(title));

    // Curves and markers.
    const double smoothStep = 0.02 * pageScale;
    CurveColors.clear();
    CurveNames.clear();
    const std::size_t stations = data.Positions.size();
    std::vector<double> px(stations);
    for (std::size_t j = 0; j < stations; ++j)
        px[j] = pageX(data.Positions[j]);
    // The curves, then the markers (which the page sizes).
    const std::size_t curveCount = data.Curves.size();
    std::vector<std::unique_ptr<D2CurveFeature>> curves(curveCount);
    // Scratch for one curve at a time, every slot written before it is read.
    std::unique_ptr<double[]> ys(new double[std::max<std::size_t>(stations, 1)]);
    std::unique_ptr<double[]> xs;
    const auto makeCurve = [&](std::size_t i) {
        const SectionLineCurve& c = data.Curves[i];
        const std::size_t n = std::min(stations, c.Values.size());
        const double* values = c.Values.data();
        // Page y of every station with a value. Until the first station
        // without one the x are the stations' own; from there on they are
        // copied, closed up.
        double* const yo = ys.get();
        std::size_t j = 0;
        for (; j < n && values[j] != ZR_NULL_VALUE; ++j)
            yo[j] = pageY(values[j]);
        std::size_t m = j;
        const bool gap = j < n;
        if (gap) {
            if (!xs)
                xs.reset(new double[stations]);
            double* const xo = xs.get();
            std::copy(px.begin(), px.begin() + std::ptrdiff_t(m), xo);
            for (; j < n; ++j) {
                const double v = values[j];
                if (v == ZR_NULL_VALUE)
                    continue;
                xo[m] = px[j];
                yo[m++] = pageY(v);
            }
        }
        auto part = std::make_unique<D2Polyline>();
        part->AppendVertices(gap ? xs.get() : px.data(), yo, int(m));
        if (p.Smooth == 1)
            part->Smooth(smoothStep, 1, part->GetCount() - 1);
        auto curve = std::make_unique<D2CurveFeature>();
        curve->lineType = p.SecLineType;
        curve->lineWidth = p.SecLineWidth;
        curve->color = c.Color;
        curve->AddPart(std::move(part));
        curves[i] = std::move(curve);
    };
    // On this thread: the vertex blocks are fresh memory, whose first touch
    // the system serves one thread at a time.
    for (std::size_t i = 0; i < curveCount; ++i)
        makeCurve(i);
    AppendCurves(std::move(curves));
    for (const SectionLineCurve& c : data.Curves) {
        CurveFlags.push_back(true);
        CurveColors.push_back(c.Color);
        CurveNames.push_back(c.Name);
        if (p.ShowPoint == 0)
            continue;
        const std::size_t n = std::min(stations, c.Values.size());
        for (std::size_t j = 0; j < n; ++j) {
            const double v = c.Values[j];
            if (v == ZR_NULL_VALUE)
                continue;
            auto marker = std::make_unique<D2PointFeature>();
            marker->x = px[j];
            marker->y = pageY(v);
            marker->symbolCode = p.ShowPoint;
            marker->size = float(p.PointSize);
            marker->fillColor = p.ColorPoint;
            marker->lineColor = kLineNoColor;
            AddPoint(std::move(marker), page);
        }
    }

    // The minor mesh lines between decades, as page positions.
    std::vector<double> xMesh, yMesh;
    if (p.ReferGrid == 1) {
        for (double l : SectionDecadeMinorLogs(xLayout.decades, p.XLogBase))
            xMesh.push_back(pageX(l));
        for (double l : SectionDecadeMinorLogs(yLayout.decades, p.YLogBase))
            yMesh.push_back(pageY(l));
    }

    if (p.Legend != 0) {
        if (auto* legend = FindOrAddSectionCompanion<CSectionLegend>(*this, QStringLiteral("Legend"),
                                                                     zr::model::kGroupTypeSectionLegend, true))
            SetUpSectionClassLegend(*legend, D2DBox(R.xmax, R.xmax + 0.1 * W, R.ymin, R.ymax), FirstBuild == 1, t,
                                    CurveColors, CurveNames);
    }

    const QString log = QStringLiteral("(log)");
    PlaceLineAxis(*this, false, data.YAxisName + (p.YLog == 1 ? log : QString()) + p.YUnit, yLayout, p.YLogBase,
                  yMesh, t);
    PlaceLineAxis(*this, true, data.XAxisName + (p.XLog == 1 ? log : QString()) + p.XUnit, xLayout, p.XLogBase,
                  xMesh, t);

    if (ShowPointPosition == 1) {
        if (auto* points = FindOrAddSectionCompanion<CSectionPointPosition>(
                *this, QStringLiteral("Point Location"), zr::model::kGroupTypeSectionPointPosition, false)) {
            SectionPointSetup setup;
            setup.strip = strip;
            setup.xLog = p.XLog;
            setup.xLogBase = p.XLogBase;
            setup.setVertical = false;
            SetUpSectionPointLocation(*points, Frame, Geometry, PointParam, setup);
            RebuildSectionPointLocation(*points, DatabasePath, database);
        }
    }

    // The strike arrow four fifths along the plot, or, when a long title
    // reaches there, just right of the title, so that the two never overlap.
    const double half = (R.ymin - A.ymin) / 2;
    double tip = R.xmin + 4.0 / 5.0 * (R.xmax - R.xmin);
    if (!titleBox.IsEmpty() && tip - 2.5 * half < titleBox.xmax + half)
        tip = titleBox.xmax + 3.5 * half;
    PlaceSectionStrike(*this, tip, (A.ymin + R.ymin) / 2, half, Geometry.AxisAngle, t);

    FeaturesChanged();
    return true;
}

} // namespace zr::section
