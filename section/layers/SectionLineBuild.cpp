#include "section/layers/SectionLineBuild.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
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
#include "map/model/ParallelChunks.h"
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
// Pieces of a column turned apart (see PipeLineColumns).
constexpr std::size_t kLinePieces = 4;

// Runs produce(i) for i = 0, 1, ... count - 1 in order on the calling thread
// and consume(i, piece) for each piece 0 .. pieces - 1 of each i once
// produce(i) has returned: on the calling thread right after it, or, when
// `samples` is large enough to pay for the threads, on helper threads while
// the next ones are produced. The helpers are the shared pool's, kept
// waiting between builds: starting threads for each build cost as much as
// a tenth of it. Turning a column takes longer than reading it, so a column
// in pieces keeps every helper busy up to the end, and what is left when
// the last column is read is one column's share. The calls for distinct
// (i, piece) must touch distinct data. False when produce stopped the run
// (consume has then run for what was produced).
bool PipeLineColumns(std::size_t count, std::size_t pieces, std::size_t samples,
                     const std::function<bool(std::size_t)>& produce,
                     const std::function<void(std::size_t, std::size_t)>& consume)
{
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers =
        samples < kLineParallelSamples || count < 2 ? 0 : std::min({hardware - 1, count, kLineMaxWorkers});
    if (workers == 0) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!produce(i))
                return false;
            for (std::size_t piece = 0; piece < pieces; ++piece)
                consume(i, piece);
        }
        return true;
    }
    const std::size_t items = count * pieces;
    std::mutex mutex;
    std::condition_variable wake;
    std::size_t ready = 0, next = 0;
    bool finished = false;
    const auto take = [&]() -> std::size_t {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return next < ready || finished; });
        return next < ready ? next++ : items;
    };
    const auto work = [&] {
        for (std::size_t item = take(); item < items; item = take())
            consume(item / pieces, item % pieces);
    };
    // One chunk more than helpers: each helper that joins takes one and
    // consumes in it until the run is finished, so the calling thread is
    // always left one, in which it produces. Whatever the pool gives (no
    // helper at all when it is busy with another walk), the calling
    // thread's first chunk produces and then consumes what is left; any
    // other chunk consumes.
    const std::thread::id caller = std::this_thread::get_id();
    bool produced = false;
    bool complete = true;
    zr::model::ForEachChunk(workers + 1, 1, 2, [&](std::size_t, std::size_t, std::size_t) {
        if (std::this_thread::get_id() != caller || produced) {
            work();
            return;
        }
        produced = true;
        try {
            for (std::size_t i = 0; i < count && complete; ++i) {
                complete = produce(i);
                if (complete) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    ready = (i + 1) * pieces;
                }
                wake.notify_all();
            }
        } catch (...) {
            // The helpers finish what was produced before the failure goes
            // on (ForEachChunk passes it on once every thread has stopped).
            complete = false;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                finished = true;
            }
            wake.notify_all();
            work();
            throw;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        wake.notify_all();
        work();
    });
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
        if (!LineUsable(x) || !LineUsable(y))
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
    data.Positions.reserve(stations.size());
    if (p.XLog == 1) {
        keptRows.reserve(stations.size());
        for (std::size_t j = 0; j < stations.size(); ++j) {
            double h = data.Geometry.DistanceOffset + stations[j].distance;
            if (!xLog(h))
                continue;
            data.Positions.push_back(h);
            keptRows.push_back(stationRows[j]);
        }
    } else {
        // Every station is kept.
        for (const StationPoint& s : stations)
            data.Positions.push_back(data.Geometry.DistanceOffset + s.distance);
        keptRows = std::move(stationRows);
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
    // A column whose every row is kept is turned value by value, so its
    // pieces of rows can be turned apart; the ranges of the pieces make the
    // column's. Otherwise the column closes up in place, front to back, in
    // one piece.
    const std::size_t pieces = allKept ? kLinePieces : 1;
    std::vector<Range> ranges(channels.size() * pieces);
    const auto transform = [&](std::size_t k, std::size_t piece) {
        SectionLineCurve& curve = readCurves[k];
        if (curve.Channel < 0)
            return;
        Range range;
        if (allKept) {
            const std::size_t begin = kept * piece / pieces, end = kept * (piece + 1) / pieces;
            TurnLineColumn(curve.Values.data() + begin, nullptr, end - begin, yLogarithmic, yLog, range.lo, range.hi);
        } else {
            TurnLineColumn(curve.Values.data(), keptRows.data(), kept, yLogarithmic, yLog, range.lo, range.hi);
            curve.Values.resize(kept);
        }
        ranges[k * pieces + piece] = range;
    };
    if (!PipeLineColumns(channels.size(), pieces, kept * channels.size(), read, transform))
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
    // The curves, then the markers (which the page sizes). Each curve's
    // vertices are one block, written once. The blocks and the polylines
    // are allocated on this thread and only filled on the helpers: memory
    // handed out on a helper comes from a heap of its own, fresh at first,
    // whose page faults the system serves one thread at a time.
    const std::size_t curveCount = data.Curves.size();
    std::size_t samples = 0;
    for (const SectionLineCurve& c : data.Curves)
        samples += std::min(stations, c.Values.size());
    // A block holds a vertex for every station; a station without a value
    // gives none (the curve closes up), and a curve with such gaps is copied
    // into a block of its own size afterwards.
    using zr::model::D2DPoint;
    using zr::model::D2VertexBlock;
    std::vector<D2VertexBlock<D2DPoint>> blocks(curveCount);
    std::vector<std::size_t> vertexCounts(curveCount);
    std::vector<std::unique_ptr<D2Polyline>> parts(curveCount);
    for (std::size_t i = 0; i < curveCount; ++i) {
        parts[i] = std::make_unique<D2Polyline>();
        const std::size_t n = std::min(stations, data.Curves[i].Values.size());
        if (n > 0)
            blocks[i].reset(static_cast<D2DPoint*>(::operator new(n * sizeof(D2DPoint))));
    }
    const auto fillCurve = [&](std::size_t i) {
        if (!blocks[i])
            return;
        const SectionLineCurve& c = data.Curves[i];
        const double* values = c.Values.data();
        const std::size_t n = std::min(stations, c.Values.size());
        D2DPoint* const out = blocks[i].get();
        std::size_t m = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const double v = values[j];
            if (v != ZR_NULL_VALUE)
                ::new (static_cast<void*>(out + m++)) D2DPoint(px[j], pageY(v));
        }
        vertexCounts[i] = m;
        if (m == n)
            parts[i]->AdoptVertices(std::move(blocks[i]), int(m));
    };
    // What needs no vertex (markers, legend, axes) is laid out on this thread
    // while the helpers fill the blocks; the layer holds no curve until
    // they are done.
    const auto placeTheRest = [&] {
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
    };
    // One chunk more than curves: this thread's first chunk places the
    // rest, every other chunk fills the next curve not yet taken.
    const std::thread::id caller = std::this_thread::get_id();
    bool placed = false;
    std::atomic<std::size_t> nextCurve{0};
    zr::model::ForEachChunk(curveCount + 1, 1, samples < kLineParallelSamples ? curveCount + 2 : 2,
                            [&](std::size_t, std::size_t, std::size_t) {
                                if (std::this_thread::get_id() == caller && !placed) {
                                    placed = true;
                                    placeTheRest();
                                    return;
                                }
                                const std::size_t i = nextCurve.fetch_add(1);
                                if (i < curveCount)
                                    fillCurve(i);
                            });
    if (!placed)
        placeTheRest();
    for (std::size_t i = 0; i < curveCount; ++i) {
        const std::size_t m = vertexCounts[i];
        if (!blocks[i] || m == 0)
            continue;
        D2VertexBlock<D2DPoint> fitted(static_cast<D2DPoint*>(::operator new(m * sizeof(D2DPoint))));
        std::uninitialized_copy_n(blocks[i].get(), m, fitted.get());
        blocks[i].reset();
        parts[i]->AdoptVertices(std::move(fitted), int(m));
    }
    std::vector<std::unique_ptr<D2CurveFeature>> curves(curveCount);
    for (std::size_t i = 0; i < curveCount; ++i) {
        std::unique_ptr<D2Polyline>& part = parts[i];
        if (p.Smooth == 1)
            part->Smooth(smoothStep, 1, part->GetCount() - 1);
        auto curve = std::make_unique<D2CurveFeature>();
        curve->lineType = p.SecLineType;
        curve->lineWidth = p.SecLineWidth;
        curve->color = data.Curves[i].Color;
        curve->AddPart(std::move(part));
        curves[i] = std::move(curve);
    }
    AppendCurves(std::move(curves));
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
