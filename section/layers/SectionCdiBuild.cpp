#include "section/layers/SectionCdiBuild.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/QuantileSelect.h"
#include "map/items/ColorTemplate.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ParallelChunks.h"
#include "map/model/ZrBase.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/AxisTicks.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionLineGeometry.h"

namespace zr::section {

using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2Polyline;

namespace {

// Rows between two progress reports of the collection.
constexpr int kCdiProgressRows = 1024;
// Rows filled pair by pair at once, and from how many rows the blocks are
// filled on several threads.
constexpr std::size_t kCdiBlockRows = 256;
constexpr std::size_t kCdiParallelRows = 2048;
constexpr std::int32_t kCdiWhite = 0xFFFFFF;

bool CdiStep(const SectionCdiProgress& progress, int done, int all) { return !progress || progress(done, all); }

} // namespace

// Distinct distances have one order, which std::sort finds; where two are
// exactly equal, the order the exchange sort leaves them in depends on the
// whole list, so that sort itself is run then (quadratic, but only for such
// lines).
std::vector<int> SectionCdiStationOrder(const std::vector<StationPoint>& stations)
{
    const std::size_t n = stations.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const auto distance = [&stations](int i) { return stations[std::size_t(i)].distance; };
    // Stations met in order along the line (the usual survey) are their own
    // order; the exchange sort below would leave them so, ties included.
    bool ascending = n < 2 || !std::isnan(stations[0].distance);
    for (std::size_t i = 1; i < n && ascending; ++i)
        ascending = stations[i - 1].distance <= stations[i].distance; // false for NaN too
    if (ascending)
        return order;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
    bool tied = false;
    for (std::size_t i = 1; i < n && !tied; ++i)
        tied = distance(order[i - 1]) == distance(order[i]);
    if (!tied)
        return order;
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = stations[i].distance;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (d[i] > d[j]) {
                std::swap(d[i], d[j]);
                std::swap(order[i], order[j]);
            }
    return order;
}

void SectionCdiQuantileLevels(const std::vector<double>& values, int count, std::vector<double>& levels)
{
    zr::SelectQuantileLevels(values.data(), values.size(), [](double) { return true; }, count, levels);
}

namespace {

// A vertical value as the section shows it: its logarithm when the vertical
// axis is logarithmic. False when it has none.
bool CdiVertical(const CSectionCDI& layer, double& v)
{
    if (!layer.YLog)
        return true;
    return layer.YAxisType == 1 ? ProcessTools::GetDepthLogVal(v, layer.YLogBase) != 0
                                : ProcessTools::GetLogVal(v, layer.YLogBase) != 0;
}

std::unique_ptr<D2Polyline> CdiRing(const double* xy, int count)
{
    auto ring = std::make_unique<D2Polyline>();
    ring->AppendVertices(xy, count);
    return ring;
}

void CdiPlaceAxis(CSectionCDI& layer, bool horizontal, const QString& title, double tickStep, double textSize)
{
    CSectionAxis* axis = FindOrAddSectionCompanion<CSectionAxis>(
        layer, horizontal ? QStringLiteral("X Axis") : QStringLiteral("Y Axis"), zr::model::kGroupTypeSectionAxis);
    if (!axis)
        return;
    SetUpSectionAxis(*axis, layer.Frame,
                     {.horizontal = horizontal, .title = &title, .tickStep = tickStep,
                      .firstBuild = layer.FirstBuild == 1, .textSize = textSize});
}

} // namespace

SectionCdiRequest SectionCdiRequest::FromLayer(const CSectionCDI& layer)
{
    SectionCdiRequest r;
    r.Line = layer.Line;
    r.XChannel = layer.XChannel;
    r.YChannel = layer.YChannel;
    r.YConstant = layer.YConstant;
    r.TopoChannel = layer.TopoChannel;
    r.XLog = layer.XLog;
    r.XLogBase = layer.XLogBase;
    r.XAxisSet = layer.XAxisSet;
    r.DepthChannels.assign(layer.DepthChannels.begin(), layer.DepthChannels.end());
    r.ColorChannels.assign(layer.ColorChannels.begin(), layer.ColorChannels.end());
    return r;
}

SectionCdiStatus CollectSectionCdi(ZrDataBase* db, const SectionCdiRequest& request, SectionCdiData& data,
                                   const SectionCdiProgress& progress)
{
    data = SectionCdiData();
    if (!db)
        return SectionCdiStatus::NoDatabase;
    if (request.DepthChannels.empty() || request.ColorChannels.empty())
        return SectionCdiStatus::NoChannels;
    ZrLine* line = request.Line >= 0 && request.Line < db->GetLineCount() ? db->GetLine(request.Line) : nullptr;
    if (!line)
        return SectionCdiStatus::NoLine;
    data.LineFullName = line->GetLineFullName();
    const int n = std::max(0, line->GetPointCount());
    SectionChannelCache cache(*line, n);
    const double* X = cache.Get(request.XChannel);
    if (!X)
        return SectionCdiStatus::NoXChannel;
    if (const ZrChannel* xc = line->GetChannel(request.XChannel))
        data.XChannelName = xc->GetChannelName();
    if (const ZrChannel* dc = request.DepthChannels.front() >= 0 ? line->GetChannel(request.DepthChannels.front()) : nullptr)
        data.DepthLabel = dc->GetChannelArrayLabel();
    const double* Y = cache.Get(request.YChannel);
    const double* T = cache.Get(request.TopoChannel);

    // Stations: the first row of each exact (x, y); rowStation maps every
    // row to its station (-1: the row has no usable coordinates).
    SectionStationRows stationRows;
    CollectSectionStations(X, Y, request.YConstant, T, n, stationRows);
    std::vector<int>& rowStation = stationRows.rowStation;
    const std::vector<double>& topography = stationRows.topography;

    // Distances along the line's axis, the offset that starts them at 0 (or
    // at the centroid's X), and the horizontal positions; a station whose
    // position has no logarithm is dropped before sorting.
    data.Geometry.Stations = std::move(stationRows.stations);
    if (!data.Geometry.Stations.empty()) {
        const int start = ProjectLineGeometry(data.Geometry);
        data.Geometry.DistanceOffset =
            request.XAxisSet != 0 ? data.Geometry.CentreX : -data.Geometry.Stations[std::size_t(start)].distance;
    }
    const std::size_t found = data.Geometry.Stations.size();
    std::vector<StationPoint> kept;
    std::vector<double> keptPositions, keptTopography;
    std::vector<int> keptIndex(found, -1);
    kept.reserve(found);
    for (std::size_t j = 0; j < found; ++j) {
        double p = data.Geometry.DistanceOffset + data.Geometry.Stations[j].distance;
        if (request.XLog && !ProcessTools::GetLogVal(p, request.XLogBase))
            continue;
        keptIndex[j] = int(kept.size());
        kept.push_back(data.Geometry.Stations[j]);
        keptPositions.push_back(p);
        keptTopography.push_back(topography[j]);
    }
    const std::vector<int> order = SectionCdiStationOrder(kept);
    const std::size_t count = kept.size();
    std::vector<int> rank(count, 0);
    data.Geometry.Stations.resize(count);
    data.Positions.resize(count);
    data.Topography.resize(count);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t j = std::size_t(order[r]);
        rank[j] = int(r);
        data.Geometry.Stations[r] = kept[j];
        data.Positions[r] = keptPositions[j];
        data.Topography[r] = keptTopography[j];
    }
    for (int& s : rowStation)
        if (s >= 0) {
            const int k = keptIndex[std::size_t(s)];
            s = k >= 0 ? rank[std::size_t(k)] : -1;
        }

    // Levels: the distinct usable depth values of every row, ascending.
    std::vector<const double*> depths;
    CollectSectionLevels(cache, request.DepthChannels, n, data.Levels, depths);

    // The value matrix, one pass over the rows. Value channel i pairs with
    // depth channel i; a value list longer than the depth list pairs only as
    // far as the shorter one goes.
    const std::size_t levelCount = data.Levels.size();
    data.Values.resize(count * levelCount);
    SectionLevelPairs pairs(cache, request.ColorChannels, depths, data.Levels);
    // Where every station has one row (the common case), blocks of rows are
    // filled pair by pair: each pair's two columns are read straight
    // through instead of all the pairs' columns side by side, and the
    // block's part of the matrix stays in cache. Rows of a shared station
    // go row by row, so that the later row's value wins.
    const std::size_t placed =
        std::size_t(std::count_if(rowStation.begin(), rowStation.end(), [](int s) { return s >= 0; }));
    if (placed == count) {
        // Distinct stations take distinct rows of the matrix: blocks are
        // filled side by side, a few milliseconds between two progress steps.
        if (!CdiStep(progress, 0, 2 * n)) {
            data.Values.clear();
            return SectionCdiStatus::Cancelled;
        }
        // Each station has its one row here, so each block empties exactly
        // its own stations' rows of the matrix before filling them.
        double* matrix = data.Values.data();
        zr::model::ForEachChunk(std::size_t(n), kCdiBlockRows, kCdiParallelRows,
                                [&](std::size_t, std::size_t first, std::size_t last) {
                                    for (std::size_t r = first; r < last; ++r)
                                        if (const int s = rowStation[r]; s >= 0)
                                            std::fill_n(matrix + std::size_t(s) * levelCount, levelCount,
                                                        ZR_NULL_VALUE);
                                    pairs.FillRows(int(first), int(last), rowStation.data(), matrix, levelCount);
                                });
    } else {
        std::fill(data.Values.begin(), data.Values.end(), ZR_NULL_VALUE);
        for (int r = 0; r < n; ++r) {
            if (r % kCdiProgressRows == 0 && !CdiStep(progress, r, 2 * n))
                return SectionCdiStatus::Cancelled;
            const int s = rowStation[std::size_t(r)];
            if (s < 0)
                continue;
            pairs.FillRow(r, data.Values.data() + std::size_t(s) * levelCount);
        }
    }
    if (!CdiStep(progress, n, 2 * n))
        return SectionCdiStatus::Cancelled;
    return SectionCdiStatus::Ok;
}

QString SectionCdiStatusText(SectionCdiStatus status, const QString& lineName)
{
    const bool en = zr::IsEnglish();
    QString text;
    switch (status) {
    case SectionCdiStatus::Ok:
        return QString();
    case SectionCdiStatus::NoDatabase:
        text = en ? QStringLiteral("Line %1: the database is not open.") : QStringLiteral("测线 %1：数据库未打开。");
        break;
    case SectionCdiStatus::NoChannels:
        text = en ? QStringLiteral("Line %1: no depth or coloring columns are chosen.")
                  : QStringLiteral("测线 %1：未选择深度列或着色列。");
        break;
    case SectionCdiStatus::NoLine:
        text = en ? QStringLiteral("Line %1 does not exist in the database.")
                  : QStringLiteral("数据库中不存在测线 %1。");
        break;
    case SectionCdiStatus::NoXChannel:
        text = en ? QStringLiteral("Line %1 has no X column.") : QStringLiteral("测线 %1 没有 X 列。");
        break;
    case SectionCdiStatus::Cancelled:
        text = en ? QStringLiteral("The resistivity depth section of line %1 was cancelled.")
                  : QStringLiteral("测线 %1 的电阻率深度剖面已取消。");
        break;
    }
    return text.arg(lineName);
}

// ---- the builder ------------------------------------------------------------------

bool CSectionCDI::CreateFromDatabase(ZrDataBase* db)
{
    m_buildMessage.clear();
    const zr::model::ZrBase* page = GetOwner();
    if (DepthChannels.empty() || ColorChannels.empty() || !page || !page->GetDrawContext() || !db) {
        m_buildMessage = SectionCdiStatusText(DepthChannels.empty() || ColorChannels.empty()
                                                  ? SectionCdiStatus::NoChannels
                                                  : SectionCdiStatus::NoDatabase,
                                              QString());
        return false;
    }
    ClearFeatures();
    ClearCells();
    zr::model::ScopedGlobalProgress progress(500);
    zr::model::SetGlobalProgressTitle(QStringLiteral("Create Resistivity Depth..."));
    zr::model::StepGlobalProgress(0, 100);
    Geometry.Stations.clear();
    SectionCdiData data;
    const SectionCdiStatus status = CollectSectionCdi(db, SectionCdiRequest::FromLayer(*this), data,
                                                      [](int done, int all) {
                                                          return zr::model::StepGlobalProgress(done, all);
                                                      });
    if (status != SectionCdiStatus::Ok) {
        m_buildMessage = SectionCdiStatusText(status, data.LineFullName);
        return false;
    }
    return PlaceSectionCdi(std::move(data), db);
}

bool CSectionCDI::PlaceSectionCdi(const SectionCdiData& data, ZrDataBase* database)
{
    return PlaceSectionCdi(SectionCdiData(data), database);
}

bool CSectionCDI::PlaceSectionCdi(SectionCdiData&& data, ZrDataBase* database)
{
    m_buildMessage.clear();
    ClearFeatures();
    ClearCells();
    Geometry = data.Geometry;
    const std::size_t stations = data.Positions.size();
    const std::size_t levelCount = data.Levels.size();
    const std::vector<double>& P = data.Positions;
    const std::vector<double>& T = data.Topography;
    const std::vector<double>& L = data.Levels;

    // The frame inside the area.
    const D2DBox A = LayoutRect;
    const double W = A.xmax - A.xmin, H = A.ymax - A.ymin;
    D2DBox& R = Frame.PlotRect;
    R.xmin = A.xmin + 0.05 * W;
    R.xmax = A.xmin + 0.9 * W;
    R.ymin = A.ymin + (ShowPointPosition == 1 ? 0.1 : 0.05) * H;
    R.ymax = A.ymin + 0.95 * H;

    // Ranges, ticks and the mapping.
    double hmin = 0.0, hmax = 1.0;
    if (stations > 0) {
        const auto [lo, hi] = std::minmax_element(P.begin(), P.end());
        hmin = *lo;
        hmax = *hi;
    }
    double vmin = 0.0, vmax = 1.0;
    // Without a vertical logarithm, level + topography grows with the level
    // (rounding keeps the order), so each station's extremes are its first
    // and last level's; topography that is not a number takes the full walk.
    const bool plainVertical = !YLog && std::none_of(T.begin(), T.end(), [](double t) { return std::isnan(t); });
    if (plainVertical && stations > 0 && levelCount > 0) {
        double lo = L.front() + T[0], hi = L.back() + T[0];
        for (std::size_t j = 1; j < stations; ++j) {
            lo = std::min(lo, L.front() + T[j]);
            hi = std::max(hi, L.back() + T[j]);
        }
        vmin = lo;
        vmax = hi;
    } else {
        bool any = false;
        double lo = 0.0, hi = 0.0;
        for (std::size_t j = 0; j < stations; ++j)
            for (double level : L) {
                double v = level + T[j];
                if (!CdiVertical(*this, v))
                    continue;
                if (!any) {
                    lo = hi = v;
                    any = true;
                } else {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        if (any) {
            vmin = lo;
            vmax = hi;
        }
    }
    double xStep = 1.0, yStep = 1.0;
    CalcAxisTickStep(hmax, hmin, xStep);
    CalcAxisTickStep(vmax, vmin, yStep);
    Frame.DataXMin = Frame.HorzStart = hmin;
    Frame.DataXMax = Frame.HorzEnd = hmax;
    Frame.ScaleX = Frame.HorzFactor = (R.xmax - R.xmin) / (hmax - hmin);
    Frame.DataYMin = vmin;
    Frame.DataYMax = vmax;
    Frame.ScaleY = (R.ymax - R.ymin) / (vmax - vmin);
    const double left = R.xmin, bottom = R.ymax, sx = Frame.ScaleX, sy = Frame.ScaleY;
    const auto pageX = [=](double h) { return (h - hmin) * sx + left; };
    const auto pageY = [=](double v) { return bottom - (v - vmin) * sy; };
    const double S = (R.ymax - R.ymin) / 3.5;

    AddAnnote(MakeSectionAnnote(MapName.isEmpty() ? data.LineFullName : MapName, (R.xmin + R.xmax) * 0.5, A.ymin,
                                1.3 * S, 0));

    // Colours and classes.
    if (ShowColor == 1) {
        std::vector<zr::ColorRef> colours(Colors.begin(), Colors.end());
        zr::items::ReadColorTemplate(TemplatePath, colours);
        Colors.assign(colours.begin(), colours.end());
    }
    ClassValues.clear();
    if (!Colors.empty()) {
        const int classes = int(Colors.size());
        if (ColorMode == 0) {
            bool any = false;
            double lo = 0.0, hi = 0.0;
            for (double v : data.Values) {
                if (v == ZR_NULL_VALUE || std::isnan(v))
                    continue;
                if (!any) {
                    lo = hi = v;
                    any = true;
                } else {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
            if (any)
                zr::MakeLinearLevels(lo, hi, classes, ClassValues);
        } else {
            // The counting passes split over the pool's threads: a section
            // of 10^6 cells spends most of its build here otherwise.
            const std::size_t size = data.Values.size();
            const std::size_t threads = std::size_t(std::max(1, zr::model::ParallelChunkThreads()));
            const std::size_t grain =
                std::max<std::size_t>(zr::model::kParallelChunkMinimum, (size + threads - 1) / threads);
            zr::SelectQuantileLevels(
                data.Values.data(), size, [](double v) { return v != ZR_NULL_VALUE && !std::isnan(v); }, classes,
                ClassValues, grain, [](std::size_t count, std::size_t g, const auto& fn) {
                    zr::model::ForEachChunk(count, g, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
                        fn(chunk, begin, end);
                    });
                });
        }
    }

    // Legend.
    if (Legend == 1) {
        if (auto* legend = FindOrAddSectionCompanion<CSectionLegend>(*this, QStringLiteral("Legend"),
                                                                     zr::model::kGroupTypeSectionLegend, true)) {
            SetUpSectionLegend(*legend, D2DBox(R.xmax, R.xmax + 0.1 * W, R.ymin, R.ymax), FirstBuild == 1, S, Colors,
                               ClassValues);
        }
    }

    // Depth lines.
    if (ShowDepthLine == 1) {
        std::vector<double> xy;
        xy.reserve(2 * stations);
        for (double level : L) {
            xy.clear();
            for (std::size_t j = 0; j < stations; ++j) {
                double v = level + T[j];
                if (!CdiVertical(*this, v))
                    continue;
                xy.push_back(pageX(P[j]));
                xy.push_back(pageY(v));
            }
            if (xy.empty())
                continue;  // no station: a line of no vertices has no place on the page
            auto curve = std::make_unique<D2CurveFeature>();
            curve->AddPart(CdiRing(xy.data(), int(xy.size() / 2)));
            AddCurve(std::move(curve));
        }
    }

    // Cells, then the progress of their levels: a cancel keeps the levels
    // stepped so far.
    MakeCells(data, std::move(data.Values));
    const std::int64_t levelSteps = std::int64_t(levelCount);
    for (std::size_t i = 0; i < levelCount; ++i) {
        if (!zr::model::StepGlobalProgress(std::int64_t(i) + levelSteps, 2 * levelSteps)) {
            KeepCellLevels(i + 1);
            FeaturesChanged();
            m_buildMessage = SectionCdiStatusText(SectionCdiStatus::Cancelled, data.LineFullName);
            return false;
        }
    }

    // Axes.
    const QString yTitle = YLog ? data.DepthLabel + QStringLiteral("(log)") : data.DepthLabel;
    CdiPlaceAxis(*this, false, yTitle, yStep, S);
    const QString xTitle = XLog ? data.XChannelName + QStringLiteral("(log)") : data.XChannelName;
    CdiPlaceAxis(*this, true, xTitle, xStep, S);

    // Point locations over the frame.
    if (ShowPointPosition == 1) {
        if (auto* points = FindOrAddSectionCompanion<CSectionPointPosition>(
                *this, QStringLiteral("Point Location"), zr::model::kGroupTypeSectionPointPosition, false)) {
            SectionPointSetup setup;
            setup.strip = Frame.PlotRect;
            setup.xLog = XLog;
            setup.xLogBase = XLogBase;
            setup.yLog = YLog;
            setup.yLogBase = YLogBase;
            setup.yAxisType = YAxisType;
            setup.elevationOffset = L.empty() ? -3.4e38 : L.back();
            SetUpSectionPointLocation(*points, Frame, Geometry, PointParam, setup);
            const bool same = database && !PointParam.strDBPath.isEmpty() &&
                              PointParam.strDBPath.compare(DatabasePath, Qt::CaseInsensitive) == 0;
            if (same)
                points->Rebuild(*database);
            else
                points->Rebuild();
        }
    }
    zr::model::StepGlobalProgress(100, 100);

    // The strike arrow: two triangles pointing right at the line's azimuth.
    PlaceSectionStrike(*this, R.xmin + 4.0 / 5.0 * (R.xmax - R.xmin), (R.ymin + A.ymin) / 2, (R.ymin - A.ymin) / 2,
                       Geometry.AxisAngle, S);
    FeaturesChanged();
    return true;
}

namespace {

// Cells coloured per block of stations, every level of the block at once
// (the value matrix is station-major, the cells level-major).
constexpr std::size_t kCdiCellBlockStations = 64;

} // namespace

void CSectionCDI::MakeCells(const SectionCdiData& data, SectionCdiValues&& values)
{
    const std::size_t columns = data.Positions.size();
    const std::size_t levelCount = data.Levels.size();
    const std::vector<double>& P = data.Positions;
    const std::vector<double>& T = data.Topography;
    const std::vector<double>& L = data.Levels;
    if (columns == 0 || levelCount == 0 || values.size() != columns * levelCount)
        return;
    const double hmin = Frame.DataXMin, left = Frame.PlotRect.xmin, sx = Frame.ScaleX;
    const double vmin = Frame.DataYMin, bottom = Frame.PlotRect.ymax, sy = Frame.ScaleY;
    const auto pageX = [=](double h) { return (h - hmin) * sx + left; };
    const auto pageY = [=](double v) { return bottom - (v - vmin) * sy; };

    // The class of a value is the first whose closed interval holds it:
    // with ascending boundaries the first upper boundary not below it (a
    // search without branches), else the classes walked in order.
    const std::size_t classCount =
        ClassValues.size() > 1 ? std::min(Colors.size(), ClassValues.size() - 1) : std::size_t(0);
    const double* b = ClassValues.data();
    const std::int32_t* colours = Colors.data();
    const bool ascending = std::is_sorted(ClassValues.begin(), ClassValues.end());
    const double minVal = MinVal, maxVal = MaxVal;
    const auto cellColor = [=](double v) -> std::int32_t {
        if (v == ZR_NULL_VALUE || v < minVal || v > maxVal || classCount == 0)
            return kCdiWhite;
        if (ascending) {
            const double* base = b + 1;
            std::size_t n = classCount;
            while (n > 1) {
                const std::size_t half = n / 2;
                base = base[half] < v ? base + half : base;
                n -= half;
            }
            const std::size_t k = std::size_t(base - (b + 1)) + (*base < v ? 1 : 0);
            return k < classCount && b[k] <= v ? colours[k] : kCdiWhite;
        }
        for (std::size_t k = 0; k < classCount; ++k)
            if (b[k] <= v && v <= b[k + 1])
                return colours[k];
        return kCdiWhite;
    };

    // Column edges half-way between neighbouring stations.
    m_cellStations = columns;
    m_cellLevels = levelCount;
    m_valueStride = levelCount;
    m_cellX.resize(2 * columns);
    for (std::size_t j = 0; j < columns; ++j) {
        m_cellX[2 * j] = pageX(j == 0 ? P[j] : (P[j - 1] + P[j]) / 2);
        m_cellX[2 * j + 1] = pageX(j + 1 == columns ? P[j] : (P[j] + P[j + 1]) / 2);
    }
    // A cell's lower and upper value: centred on its level (mode 0) or from
    // it to the next (mode 1); false when the axis has no logarithm there.
    const bool mode1 = RenderMode == 1;
    const auto cellY = [&](std::size_t i, double t, double& ylo, double& yhi) {
        const double d = L[i];
        const double dp = i == 0 ? d : L[i - 1];
        const double dn = i + 1 == levelCount ? d : L[i + 1];
        const double v = d + t;
        double lo = mode1 ? v : v - (d - dp) / 2;
        double hi = mode1 ? v + (dn - d) : v + (dn - d) / 2;
        if (!CdiVertical(*this, lo) || !CdiVertical(*this, hi))
            return false;
        ylo = pageY(lo);
        yhi = pageY(hi);
        return true;
    };
    // Stations of one topography (bit for bit) share each level's top and
    // bottom: the same sums give the same page positions.
    const auto sameBits = [](double a, double c) { return std::memcmp(&a, &c, sizeof(double)) == 0; };
    m_cellYShared = std::all_of(T.begin(), T.end(), [&](double t) { return sameBits(t, T[0]); });
    const std::size_t slotCount = columns * levelCount;
    std::vector<unsigned char> kept;
    if (m_cellYShared) {
        m_cellY.resize(2 * levelCount);
        kept.assign(levelCount, 1);
        for (std::size_t i = 0; i < levelCount; ++i)
            kept[i] = cellY(i, T[0], m_cellY[2 * i], m_cellY[2 * i + 1]) ? 1 : 0;
    } else {
        m_cellY.resize(2 * slotCount);
        if (YLog)
            kept.assign(slotCount, 1);
    }
    m_cellColor.resize(slotCount);
    m_cellValues = std::move(values);

    const double* V = m_cellValues.data();
    std::int32_t* C = m_cellColor.data();
    double* Y = m_cellY.data();
    const bool perCellY = !m_cellYShared;
    unsigned char* K = kept.empty() ? nullptr : kept.data();
    zr::model::ForEachChunk(slotCount, kCdiCellBlockStations * levelCount,
                            [&](std::size_t, std::size_t begin, std::size_t end) {
                                const std::size_t j0 = begin / levelCount, j1 = end / levelCount;
                                for (std::size_t j = j0; j < j1; ++j) {
                                    const double* row = V + j * levelCount;
                                    for (std::size_t i = 0; i < levelCount; ++i)
                                        C[i * columns + j] = cellColor(row[i]);
                                    if (!perCellY)
                                        continue;
                                    for (std::size_t i = 0; i < levelCount; ++i) {
                                        const std::size_t slot = i * columns + j;
                                        const bool ok = cellY(i, T[j], Y[2 * slot], Y[2 * slot + 1]);
                                        if (K)
                                            K[slot] = ok ? 1 : 0;
                                    }
                                }
                            });

    // Slots without a cell (no logarithm there) are left out of the list.
    if (!kept.empty() && std::find(kept.begin(), kept.end(), 0) != kept.end()) {
        m_cellSparse = true;
        m_cellSlots.clear();
        for (std::size_t slot = 0; slot < slotCount; ++slot)
            if (kept[m_cellYShared ? slot / columns : slot])
                m_cellSlots.push_back(slot);
    }
    FeaturesChanged();
}

} // namespace zr::section
