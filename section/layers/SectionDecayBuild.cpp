#include "section/layers/SectionDecayBuild.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/ColorTemplate.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ParallelChunks.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/AxisTicks.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/CSectionLineLegend.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionLegendParts.h"

namespace zr::section {

namespace {

bool DecayStep(const SectionDecayProgress& progress, int done, int all) { return !progress || progress(done, all); }

constexpr double kNoMin = 3.4e38, kNoMax = -3.4e38;

// Charts of fewer values are built on the calling thread alone: waking
// other threads would cost more than they save.
constexpr std::size_t kDecayParallelFromValues = 8192;

// One channel of every pair to axis units at each sounding, into column j
// of the sounding-major matrix, with the range of what it gave (kNoMin and
// kNoMax for nothing). A channel the line lacks leaves its column null.
struct DecayColumnJob {
    const double* column = nullptr;
    const SectionAxisTransform* axis = nullptr;
    std::vector<double>* out = nullptr;
    std::size_t j = 0;
    double lo = kNoMin;
    double hi = kNoMax;
};

std::uint64_t DecayBits(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Soundings [begin, end) of one column to axis units; lo and hi take in the
// range of what they gave.
void DecayColumn(const DecayColumnJob& job, int rows, const std::vector<int>& points, std::size_t pairs,
                 std::size_t begin, std::size_t end, double& lo, double& hi)
{
    if (!job.column)
        return;
    // Gate times repeat down a column (and often a decay does): a value
    // equal, bit for bit, to the one before gives what that one gave,
    // without another logarithm.
    std::uint64_t lastBits = 0;
    bool haveLast = false, lastUsable = false;
    double last = 0.0;
    for (std::size_t k = begin; k < end; ++k) {
        const int r = points[k];
        if (r < 0 || r >= rows)
            continue;
        double v = job.column[r];
        const std::uint64_t bits = DecayBits(v);
        if (!haveLast || bits != lastBits) {
            lastBits = bits;
            haveLast = true;
            lastUsable = job.axis->Apply(v);
            last = v;
        }
        if (!lastUsable)
            continue;
        (*job.out)[k * pairs + job.j] = last;
        lo = std::min(lo, last);
        hi = std::max(hi, last);
    }
}

// Every column of a chart to axis units, a range of soundings a chunk (the
// matrix is sounding-major: each chunk writes rows of its own), on the
// chunk pool for a large chart; `side(chunk)` is called for chunks
// [0, sideChunks) of other work on the same walk.
void TurnDecayColumns(std::vector<DecayColumnJob>& jobs, int rows, const std::vector<int>& points,
                      std::size_t pairs, bool parallel, std::size_t sideChunks,
                      const std::function<void(std::size_t)>& side)
{
    constexpr std::size_t kSoundingsPerChunk = 64;
    const std::size_t soundings = points.size(), n = jobs.size();
    const std::size_t rowChunks = zr::model::ChunkCount(soundings, kSoundingsPerChunk);
    // Each chunk's range of each column, joined after the walk.
    std::vector<double> lo(rowChunks * n, kNoMin), hi(rowChunks * n, kNoMax);
    const std::size_t walk = rowChunks + sideChunks;
    zr::model::ForEachChunk(walk, 1, parallel ? 2 : walk + 1, [&](std::size_t chunk, std::size_t, std::size_t) {
        if (chunk >= rowChunks) {
            side(chunk - rowChunks);
            return;
        }
        const std::size_t begin = chunk * kSoundingsPerChunk, end = std::min(soundings, begin + kSoundingsPerChunk);
        for (std::size_t i = 0; i < n; ++i)
            DecayColumn(jobs[i], rows, points, pairs, begin, end, lo[chunk * n + i], hi[chunk * n + i]);
    });
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < rowChunks; ++c) {
            jobs[i].lo = std::min(jobs[i].lo, lo[c * n + i]);
            jobs[i].hi = std::max(jobs[i].hi, hi[c * n + i]);
        }
}

} // namespace

SectionDecayRequest SectionDecayRequest::FromLayer(const CSectionDecayCurve& layer)
{
    SectionDecayRequest r;
    r.Line = layer.Line;
    r.LabelChannel = layer.LabelChannel;
    r.Points.assign(layer.Points.begin(), layer.Points.end());
    r.TimeChannels.assign(layer.TimeChannels.begin(), layer.TimeChannels.end());
    r.DecayChannels.assign(layer.DecayChannels.begin(), layer.DecayChannels.end());
    r.XLog = layer.XLog;
    r.XLogBase = layer.XLogBase;
    r.YLog = layer.YLog;
    r.YLogBase = layer.YLogBase;
    return r;
}

SectionDecayStatus CollectSectionDecay(ZrDataBase* db, const SectionDecayRequest& request, SectionDecayData& data,
                                       const SectionDecayProgress& progress)
{
    data = SectionDecayData();
    if (!db)
        return SectionDecayStatus::NoDatabase;
    ZrLine* line = request.Line >= 0 && request.Line < db->GetLineCount() ? db->GetLine(request.Line) : nullptr;
    if (!line)
        return SectionDecayStatus::NoLine;
    data.LineFullName = line->GetLineFullName();
    if (request.TimeChannels.size() != request.DecayChannels.size())
        return SectionDecayStatus::CountsDiffer;
    if (request.TimeChannels.empty())
        return SectionDecayStatus::NoChannels;
    if (request.Points.empty())
        return SectionDecayStatus::NoPoints;
    // Both lists come from stored layers: their product is checked before
    // the matrix is allocated.
    const std::size_t pairs = request.TimeChannels.size();
    const std::size_t soundings = request.Points.size();
    if (pairs > std::size_t(std::numeric_limits<int>::max()) || soundings > kMaxDecayValues / pairs)
        return SectionDecayStatus::TooManyValues;
    data.PairCount = int(pairs);
    data.Times.assign(soundings * pairs, ZR_NULL_VALUE);
    data.Decays.assign(soundings * pairs, ZR_NULL_VALUE);

    const int rows = std::max(0, line->GetPointCount());
    // The columns are turned to axis units once read, on the chunk pool for
    // a chart of many values (waking the pool's threads costs about as much
    // as turning a hundred thousand values).
    constexpr std::size_t kTurnParallelFromValues = std::size_t(1) << 17;
    const bool parallel = soundings * pairs >= kTurnParallelFromValues && zr::model::ParallelChunkThreads() > 1;
    SectionChannelCache cache(*line, rows);
    const int steps = int(std::min<std::size_t>(2 * pairs + 1, std::size_t(std::numeric_limits<int>::max())));
    const SectionAxisTransform xAxis(request.XLog, request.XLogBase), yAxis(request.YLog, request.YLogBase);
    // The database reads one column at a time on this thread (progress and
    // cancel belong to it); the columns are turned to axis units after.
    std::vector<DecayColumnJob> jobs(2 * pairs);
    for (std::size_t j = 0; j < pairs; ++j) {
        if (!DecayStep(progress, int(2 * j), steps))
            return SectionDecayStatus::Cancelled;
        const int tc = request.TimeChannels[j];
        jobs[2 * j] = DecayColumnJob{cache.Get(tc), &xAxis, &data.Times, j};
        if (const ZrChannel* c = tc >= 0 ? line->GetChannel(tc) : nullptr)
            data.TimeLabel = c->GetChannelArrayLabel();
        if (!DecayStep(progress, int(2 * j + 1), steps))
            return SectionDecayStatus::Cancelled;
        const int dc = request.DecayChannels[j];
        jobs[2 * j + 1] = DecayColumnJob{cache.Get(dc), &yAxis, &data.Decays, j};
        if (const ZrChannel* c = dc >= 0 ? line->GetChannel(dc) : nullptr)
            data.DecayLabel = c->GetChannelArrayLabel();
    }

    // Labels, formatted on the same walk as the columns: a label channel the
    // line no longer has labels as if there were none. A numeric label
    // column is read whole like the others and its values formatted as
    // GetExportData formats them.
    const ZrChannel* label = request.LabelChannel >= 0 ? line->GetChannel(request.LabelChannel) : nullptr;
    const double* labelValues = nullptr;
    int labelFormat = 0, labelDecimals = 0;
    if (label && label->GetChannelDataStyle() == 0) {
        labelValues = cache.Get(request.LabelChannel);
        labelFormat = label->GetChannelFormat();
        labelDecimals = label->GetChannelDecimals();
    }
    data.Labels.assign(soundings, QString());
    constexpr std::size_t kLabelsPerChunk = 128;
    TurnDecayColumns(jobs, rows, request.Points, pairs, parallel, zr::model::ChunkCount(soundings, kLabelsPerChunk),
                     [&](std::size_t chunk) {
        const std::size_t begin = chunk * kLabelsPerChunk, end = std::min(soundings, begin + kLabelsPerChunk);
        for (std::size_t k = begin; k < end; ++k) {
            const int r = request.Points[k];
            if (!label)
                data.Labels[k] = QString::asprintf("Point%d", r);
            else if (!labelValues || r < 0 || r >= rows)
                data.Labels[k] = label->GetExportData(r, -1);
            else if (labelValues[r] != ZR_NULL_VALUE)
                data.Labels[k] = ProcessTools::FormatVal2Str(labelFormat, labelDecimals, labelValues[r]);
        }
    });

    // Minima and maxima: the same in any order.
    double xlo = kNoMin, xhi = kNoMax, ylo = kNoMin, yhi = kNoMax;
    for (std::size_t j = 0; j < pairs; ++j) {
        xlo = std::min(xlo, jobs[2 * j].lo);
        xhi = std::max(xhi, jobs[2 * j].hi);
        ylo = std::min(ylo, jobs[2 * j + 1].lo);
        yhi = std::max(yhi, jobs[2 * j + 1].hi);
    }
    if (xlo <= xhi) {
        data.XMin = xlo;
        data.XMax = xhi;
    }
    if (ylo <= yhi) {
        data.YMin = ylo;
        data.YMax = yhi;
    }
    if (!DecayStep(progress, steps, steps))
        return SectionDecayStatus::Cancelled;
    return SectionDecayStatus::Ok;
}

QString SectionDecayStatusText(SectionDecayStatus status, const QString& lineName)
{
    const bool en = zr::IsEnglish();
    QString text;
    switch (status) {
    case SectionDecayStatus::Ok:
        return QString();
    case SectionDecayStatus::NoDatabase:
        text = en ? QStringLiteral("Line %1: the database is not open.") : QStringLiteral("测线 %1：数据库未打开。");
        break;
    case SectionDecayStatus::NoLine:
        text = en ? QStringLiteral("Line %1 does not exist in the database.")
                  : QStringLiteral("数据库中不存在测线 %1。");
        break;
    case SectionDecayStatus::CountsDiffer:
        text = en ? QStringLiteral("Line %1: the time and decay arrays have different numbers of elements.")
                  : QStringLiteral("测线 %1：时间数组与衰减数组的元素个数不同。");
        break;
    case SectionDecayStatus::NoChannels:
        text = en ? QStringLiteral("Line %1: no time or decay elements are chosen.")
                  : QStringLiteral("测线 %1：未选择时间或衰减元素。");
        break;
    case SectionDecayStatus::NoPoints:
        text = en ? QStringLiteral("Line %1: no measuring points are chosen.")
                  : QStringLiteral("测线 %1：未选择测点。");
        break;
    case SectionDecayStatus::TooManyValues:
        text = en ? QStringLiteral("Line %1: too many points and elements for one decay curve map.")
                  : QStringLiteral("测线 %1：一幅衰减曲线图的测点与元素过多。");
        break;
    case SectionDecayStatus::NotOnPage:
        text = en ? QStringLiteral("Line %1: the decay curve map is not on a section map.")
                  : QStringLiteral("测线 %1：衰减曲线图不在剖面图上。");
        break;
    case SectionDecayStatus::Cancelled:
        text = en ? QStringLiteral("The decay curve map of line %1 was cancelled.")
                  : QStringLiteral("测线 %1 的衰减曲线图已取消。");
        break;
    }
    return text.arg(lineName);
}

bool CSectionDecayCurve::CreateFromDatabase(ZrDataBase* db)
{
    m_buildMessage.clear();
    if (!dynamic_cast<zr::model::ZrSecBasemap*>(GetOwner())) {
        m_buildMessage = SectionDecayStatusText(SectionDecayStatus::NotOnPage, QString());
        return false;
    }
    zr::model::ScopedGlobalProgress progress(500);
    zr::model::SetGlobalProgressTitle(QStringLiteral("Create Decay Curve..."));
    SectionDecayData data;
    const SectionDecayStatus status =
        CollectSectionDecay(db, SectionDecayRequest::FromLayer(*this), data,
                            [](int done, int all) { return zr::model::StepGlobalProgress(done, all); });
    if (status != SectionDecayStatus::Ok)
        return FailBuild(SectionDecayStatusText(status, data.LineFullName));
    return PlaceSectionDecay(data);
}

bool CSectionDecayCurve::PlaceSectionDecay(const SectionDecayData& data)
{
    using zr::model::D2DBox;
    m_buildMessage.clear();
    ClearFeatures();
    Flags.clear();

    // Both axes. Linear axes (and logarithms spanning more decades than an
    // axis shows) get 5% of their width on each side. On a first build a
    // decade axis sizes the plot from the mesh lengths, and the chart's
    // rectangle is fitted so that a rebuild, which places the plot by the
    // rectangle alone, finds the same plot: Apply with nothing changed then
    // changes nothing. The legend takes the strip right of the plot.
    const SectionChartAxis X = LayOutSectionChartAxis(data.XMin, data.XMax, XLog != 0 && MeshMode == 1, XLogBase, 0.05);
    const SectionChartAxis Y = LayOutSectionChartAxis(data.YMin, data.YMax, YLog != 0 && MeshMode == 1, YLogBase, 0.05);
    const bool xDecades = !X.decades.empty(), yDecades = !Y.decades.empty();
    const SectionPlotShares shares{.left = 0.05, .right = 0.9, .top = YInverted == 1 ? 0.09 : 0.05, .bottom = 0.95};
    if (FirstBuild == 1)
        FitSectionAreaToPlot(LayoutRect, shares, xDecades ? (X.max - X.min) * XMeshLength : 0.0,
                             yDecades ? (Y.max - Y.min) * YMeshLength : 0.0);
    const D2DBox A = LayoutRect;
    const double W = A.xmax - A.xmin;
    D2DBox& R = Frame.PlotRect;
    R = SectionPlotInArea(A, shares);

    SetSectionChartScales(Frame, X, Y, R.xmax - R.xmin, R.ymax - R.ymin);
    const double left = R.xmin, top = R.ymin, bottom = R.ymax, sx = Frame.ScaleX, sy = Frame.ScaleY;
    const auto pageX = [&](double t) { return left + (t - X.min) * sx; };
    const auto pageY = [&](double v) { return YInverted == 1 ? top + (v - Y.min) * sy : bottom - (v - Y.min) * sy; };

    // The title over the plot.
    const double T = AddSectionChartTitle(*this, MapName.isEmpty() ? data.LineFullName : MapName, R, A);

    // Curve colours: the template fitted to the points. A template that
    // gives none draws every curve black (and lists it so in the legend).
    const std::size_t P = data.Labels.size();
    {
        std::vector<zr::ColorRef> c;
        zr::ReadColorTemplateFile(TemplatePath, c);
        zr::ResizeColorList(c, int(P));
        if (c.empty())
            c.assign(P, 0);
        Colors.assign(c.begin(), c.end());
    }
    Labels = data.Labels;

    // One curve per point, with a symbol at each vertex when asked, made a
    // chunk of points at a time (on other threads for a long chart) and
    // joined in the points' order.
    const double smoothStep = SectionSmoothStep(*this);
    const std::size_t pairs = std::size_t(data.PairCount);
    constexpr std::size_t kCurvesPerChunk = 128;
    const float symbolHalf = BuiltInSymbolHalfSize(float(SymbolSize));
    const std::size_t curveChunks = zr::model::ChunkCount(P, kCurvesPerChunk);
    std::vector<std::vector<std::unique_ptr<zr::model::D2CurveFeature>>> chunkCurves(curveChunks);
    std::vector<std::vector<std::unique_ptr<zr::model::D2PointFeature>>> chunkSymbols(curveChunks);
    const auto makeCurves = [&](std::size_t chunk) {
        const std::size_t begin = chunk * kCurvesPerChunk, end = std::min(P, begin + kCurvesPerChunk);
        // Filled here and moved in at the end: the chunks' vectors lie side
        // by side, and growing them in place from several threads would
        // have the threads fight over the cache lines of their ends.
        std::vector<std::unique_ptr<zr::model::D2CurveFeature>> curves;
        std::vector<std::unique_ptr<zr::model::D2PointFeature>> symbols;
        curves.reserve(end - begin);
        if (SymbolDrawing == 0)
            symbols.reserve((end - begin) * pairs);
        std::vector<double> xy;
        xy.reserve(2 * pairs);
        for (std::size_t k = begin; k < end; ++k) {
            const std::int32_t color = Colors[k];
            xy.clear();
            AppendSectionVertices(xy, data.Times.data() + k * pairs, data.Decays.data() + k * pairs, pairs, pageX,
                                  pageY);
            const int count = int(xy.size() / 2);
            curves.push_back(MakeSectionDataCurve(xy.data(), count,
                                                  {.lineType = LineType, .lineWidth = LineWidth, .color = color,
                                                   .smooth = Smoothing == 0, .smoothStep = smoothStep}));
            if (SymbolDrawing == 0)
                MakeSectionSymbols(symbols, xy.data(), count,
                                   {.code = SymbolCode, .size = SymbolSize, .fillColor = SymbolColor,
                                    .lineColor = color, .lineWidthRatio = float(LineWidth),
                                    .halfSize = symbolHalf});
        }
        chunkCurves[chunk] = std::move(curves);
        chunkSymbols[chunk] = std::move(symbols);
    };

    // The legend beside the plot, rebuilt while the curves are made (it
    // touches nothing else) and its labels measured after.
    CSectionLineLegend* legend = FindOrAddSectionCompanion<CSectionLineLegend>(
        *this, QStringLiteral("Legend"), zr::model::kGroupTypeSectionLineLegend);
    if (legend) {
        legend->LegendRect = D2DBox(R.xmax, R.xmax + 0.1 * W, R.ymin, R.ymax);
        legend->LineType = LineType;
        legend->LineWidth = LineWidth;
        legend->SymbolDrawing = SymbolDrawing;
        legend->SymbolCode = SymbolCode;
        legend->SymbolColor = SymbolColor;
        legend->SymbolSize = SymbolSize;
        legend->TextSize = T;
        legend->Colors = Colors;
        legend->Texts = Labels;
    }
    std::vector<zr::model::D2AnnoteFeature*> labels;
    const std::size_t walk = curveChunks + 1;
    zr::model::ForEachChunk(walk, 1, P * pairs >= kDecayParallelFromValues ? 2 : walk + 1,
                            [&](std::size_t chunk, std::size_t, std::size_t) {
        if (chunk == 0) {
            if (legend)
                labels = legend->RebuildUnmeasured();
            return;
        }
        makeCurves(chunk - 1);
    });
    if (legend)
        zr::model::D2AnnoteFeature::StoreTextExtents(labels.data(), labels.size(), legend::LabelScale(*legend));
    for (std::size_t c = 0; c < curveChunks; ++c) {
        Flags.insert(Flags.end(), chunkCurves[c].size(), true);
        AppendCurves(std::move(chunkCurves[c]));
        AppendPoints(std::move(chunkSymbols[c]), true);
    }

    // The axes, vertical first; a decade axis gets its decades and the
    // minor mesh as page positions.
    const auto placeAxis = [&](bool horizontal) {
        const SectionChartAxis& a = horizontal ? X : Y;
        const bool log = (horizontal ? XLog : YLog) != 0;
        const QString unit = horizontal ? TimeUnit : DecayUnit;
        QString title = (horizontal ? data.TimeLabel : data.DecayLabel) + unit;
        if (log)
            title += QStringLiteral("(log)");
        PlaceSectionChartAxis(*this, Frame, a,
                              {.horizontal = horizontal, .title = title, .firstBuild = FirstBuild != 0,
                               .textSize = T, .reversed = YInverted == 1,
                               .mesh = {.display = MeshMode, .moduleLength = horizontal ? XMeshLength : YMeshLength,
                                        .color = MeshColor, .lineWidth = MeshLineWidth},
                               .toPage = [&](double m) { return horizontal ? pageX(m) : pageY(m); }});
    };
    placeAxis(false);
    placeAxis(true);

    FeaturesChanged();
    return true;
}

} // namespace zr::section
