#include "section/layers/SectionGridBuild.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "libs/gridding/Gridder.h"
#include "libs/gridding/GridingApi.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionLineGeometry.h"

namespace zr::section {

namespace {

// Radius the gridding takes as "no limit".
constexpr double kUnlimitedRadius = 1e13;
// Rows between two progress reports of the collection.
constexpr int kProgressRows = 1024;

bool Step(const SectionGridProgress& progress, int done, int all)
{
    return !progress || progress(done, all);
}

} // namespace

SectionGridRequest SectionGridRequest::FromLayer(const CSectionGrid& layer)
{
    SectionGridRequest r;
    r.Line = layer.Line;
    r.XChannel = layer.XChannel;
    r.YChannel = layer.YChannel;
    r.YConstant = layer.YConstant;
    r.Offset = layer.Offset;
    r.XLog = layer.XLog;
    r.XLogBase = layer.XLogBase;
    r.YLog = layer.YLog;
    r.YLogBase = layer.YLogBase;
    r.XAxisSet = layer.XAxisSet;
    r.YAxisType = layer.YAxisType;
    r.XCellSize = layer.XCellSize;
    r.YCellSize = layer.YCellSize;
    r.Methods = layer.Methods;
    r.DepthChannels = layer.DepthChannels;
    r.ColorChannels = layer.ColorChannels;
    r.GridParam = layer.GridParam;
    r.GridPath = layer.GetGridPath();
    return r;
}

SectionGridStatus CollectSectionGrid(ZrDataBase* db, const SectionGridRequest& request, SectionGridData& data,
                                     const SectionGridProgress& progress)
{
    if (!db)
        return SectionGridStatus::NoDatabase;
    data.Geometry.Stations.clear();
    data.Positions.clear();
    data.Topography.clear();
    data.Levels.clear();
    data.Values.clear();
    ZrLine* line = request.Line >= 0 && request.Line < db->GetLineCount() ? db->GetLine(request.Line) : nullptr;
    if (!line)
        return SectionGridStatus::NoLine;
    data.LineFullName = line->GetLineFullName();
    const int n = std::max(0, line->GetPointCount());
    SectionChannelCache cache(*line, n);
    const double* X = cache.Get(request.XChannel);
    if (!X)
        return SectionGridStatus::NoXChannel;
    const double* Y = cache.Get(request.YChannel);
    const double* T = cache.Get(request.Offset);

    // Stations: the first row of each exact (x, y); rowStation maps every
    // row to its station (-1: the row has no usable coordinates).
    SectionStationRows stationRows;
    CollectSectionStations(X, Y, request.YConstant, T, n, stationRows);
    std::vector<int>& rowStation = stationRows.rowStation;
    const std::vector<double>& topography = stationRows.topography;
    data.Geometry.Stations = std::move(stationRows.stations);
    if (data.Geometry.Stations.empty())
        return SectionGridStatus::NoStations;

    // Positions along the section.
    const int start = ProjectLineGeometry(data.Geometry);
    data.Geometry.DistanceOffset =
        request.XAxisSet == 0 ? -data.Geometry.Stations[std::size_t(start)].distance : data.Geometry.CentreX;
    const std::size_t count = data.Geometry.Stations.size();
    std::vector<int> kept(count, -1);  // old station index -> kept index
    {
        std::vector<StationPoint> stations;
        stations.reserve(count);
        data.Positions.reserve(count);
        data.Topography.reserve(count);
        for (std::size_t j = 0; j < count; ++j) {
            double p = data.Geometry.DistanceOffset + data.Geometry.Stations[j].distance;
            if (request.XLog && !ProcessTools::GetLogVal(p, request.XLogBase))
                continue;
            kept[j] = int(stations.size());
            stations.push_back(data.Geometry.Stations[j]);
            data.Positions.push_back(p);
            data.Topography.push_back(topography[j]);
        }
        data.Geometry.Stations.swap(stations);
    }
    for (int& s : rowStation)
        if (s >= 0)
            s = kept[std::size_t(s)];

    // Levels: the distinct usable depth values, ascending.
    std::vector<const double*> depths;
    CollectSectionLevels(cache, request.DepthChannels, n, data.Levels, depths);

    // The value matrix, one pass over the rows.
    const std::size_t levelCount = data.Levels.size();
    data.Values.assign(data.Positions.size(), std::vector<double>(levelCount, ZR_NULL_VALUE));
    SectionLevelPairs pairs(cache, request.ColorChannels, depths, data.Levels);
    for (int r = 0; r < n; ++r) {
        if (r % kProgressRows == 0 && !Step(progress, r, 2 * n))
            return SectionGridStatus::Cancelled;
        const int s = rowStation[std::size_t(r)];
        if (s < 0)
            continue;
        pairs.FillRow(r, data.Values[std::size_t(s)].data());
    }
    if (!Step(progress, n, 2 * n))
        return SectionGridStatus::Cancelled;
    return SectionGridStatus::Ok;
}

GridingParam SectionGridParam(const SectionGridRequest& request)
{
    GridingParam p = request.GridParam;
    p.nMethod = request.Methods;
    if (p.dRadiusX == 0.0 || p.dRadiusY == 0.0) {
        p.dRadiusX = kUnlimitedRadius;
        p.dRadiusY = kUnlimitedRadius;
    }
    return p;
}

SectionGridStatus GridSectionData(const SectionGridRequest& request, SectionGridData& data,
                                  const zr::gridding::GridRunOptions& options, QString* message)
{
    data.GridParam = SectionGridParam(request);
    SectionGridInput input;
    input.Positions = data.Positions;
    input.Levels = data.Levels;
    input.Values = data.Values;
    input.HasTopography = request.Offset >= 0;
    input.Topography = data.Topography;
    input.YLog = request.YLog;
    input.YLogBase = request.YLogBase;
    input.YAxisType = request.YAxisType;
    input.XCellSize = request.XCellSize;
    input.YCellSize = request.YCellSize;
    // A progress callback that answers false cancels as the flag does.
    bool refused = false;
    zr::gridding::GridRunOptions run = options;
    if (options.progress)
        run.progress = [&options, &refused](int done, int all) {
            refused = !options.progress(done, all);
            return !refused;
        };
    if (ArGridingInter(input, data.GridParam, request.GridPath, run) != 0)
        return SectionGridStatus::Ok;
    if (refused || (options.cancel && options.cancel->load()))
        return SectionGridStatus::Cancelled;
    if (message)
        *message = GridingLastError(!zr::IsEnglish());
    return SectionGridStatus::GridFailed;
}

SectionGridStatus PrepareSectionGrid(ZrDataBase* db, const SectionGridRequest& request, SectionGridData& data,
                                     const zr::gridding::GridRunOptions& options, QString* message)
{
    SectionGridProgress collect;
    if (options.cancel || options.progress)
        collect = [&options](int done, int all) {
            if (options.cancel && options.cancel->load())
                return false;
            return !options.progress || options.progress(done, all);
        };
    const SectionGridStatus status = CollectSectionGrid(db, request, data, collect);
    if (status != SectionGridStatus::Ok)
        return status;
    return GridSectionData(request, data, options, message);
}

QString FreeSectionGridPath(const zr::model::ZrSecBasemap& page, const QString& path,
                            const zr::model::CBaseGroup* self)
{
    using namespace zr::model;
    std::vector<QString> shown;
    for (CBaseGroup* g : page.GroupsInDrawOrder()) {
        if (!g || g == self || (g->type != kGroupTypeGrid && g->type != kGroupTypeSectionGrid))
            continue;
        const QString p = static_cast<const ZrGrid*>(g)->GetGridPath();
        if (!p.isEmpty())
            shown.push_back(QDir::cleanPath(QFileInfo(p).absoluteFilePath()));
    }
    const auto taken = [&shown](const QString& candidate) {
        const QString c = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
        return std::find(shown.begin(), shown.end(), c) != shown.end();
    };
    if (!taken(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = info.completeBaseName();
    const QString folder = path.left(path.size() - info.fileName().size());
    for (int i = 1;; ++i) {
        const QString candidate = folder + (suffix.isEmpty() ? QStringLiteral("%1_%2").arg(base).arg(i)
                                                             : QStringLiteral("%1_%2.%3").arg(base).arg(i).arg(suffix));
        if (!taken(candidate))
            return candidate;
    }
}

QString SectionGridStatusText(SectionGridStatus status, const QString& lineName, const QString& detail)
{
    const bool en = zr::IsEnglish();
    QString text;
    switch (status) {
    case SectionGridStatus::Ok:
        return QString();
    case SectionGridStatus::NoDatabase:
        text = en ? QStringLiteral("Line %1: the database is not open.") : QStringLiteral("测线 %1：数据库未打开。");
        break;
    case SectionGridStatus::NoLine:
        text = en ? QStringLiteral("Line %1 does not exist in the database.")
                  : QStringLiteral("数据库中不存在测线 %1。");
        break;
    case SectionGridStatus::NoXChannel:
        text = en ? QStringLiteral("Line %1 has no X column.") : QStringLiteral("测线 %1 没有 X 列。");
        break;
    case SectionGridStatus::NoStations:
        text = en ? QStringLiteral("Line %1 has no point with both X and Y.")
                  : QStringLiteral("测线 %1 没有同时具有 X 和 Y 的测点。");
        break;
    case SectionGridStatus::GridFailed:
        text = en ? QStringLiteral("The section grid of line %1 could not be made.")
                  : QStringLiteral("无法生成测线 %1 的剖面网格。");
        break;
    case SectionGridStatus::Cancelled:
        text = en ? QStringLiteral("The section grid of line %1 was cancelled.")
                  : QStringLiteral("测线 %1 的剖面网格已取消。");
        break;
    }
    text = text.arg(lineName);
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    return text;
}

} // namespace zr::section
