/*
 * Gathers from one line of the database what an empty section needs: the distinct station
 * positions projected on the line's axis, and the sorted distinct values of the element channels.
 * The coordinates are read first, because only records with usable coordinates may contribute
 * element values, and the projection runs last, once the station list is complete. Each way out of
 * CollectSectionNull has a status that SectionNullStatusText puts into words; after any status but
 * Ok the data holds only what was gathered up to that point.
 */
#include "section/layers/SectionNullBuild.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionLineGeometry.h"

namespace zr::section {

namespace {

// Rows between two progress reports.
constexpr int kNullProgressRows = 4096;

} // namespace

SectionNullRequest SectionNullRequest::FromLayer(const CSectionNull& layer)
{
    SectionNullRequest r;
    r.Line = layer.Line;
    r.XChannel = layer.XChannel;
    r.YChannel = layer.YChannel;
    r.YConstant = layer.YConstant;
    r.XAxisSet = layer.XAxisSet;
    // Copied through iterators, so the layer's list need not be the same container type as the
    // request's.
    r.DepthChannels.assign(layer.DepthChannels.begin(), layer.DepthChannels.end());
    return r;
}

SectionNullStatus CollectSectionNull(ZrDataBase* db, const SectionNullRequest& request, SectionNullData& data,
                                     const SectionNullProgress& progress)
{
    // Cleared before the checks, so that a reused object keeps nothing of an earlier run even when
    // one of them returns early.
    data = SectionNullData();
    if (request.DepthChannels.empty())
        return SectionNullStatus::NoElements;
    if (!db)
        return SectionNullStatus::NoDatabase;
    ZrLine* line = request.Line >= 0 && request.Line < db->GetLineCount() ? db->GetLine(request.Line) : nullptr;
    if (!line)
        return SectionNullStatus::NoLine;
    // Stored before the channel check, so the name is there even when NoXChannel is returned.
    data.LineFullName = line->GetLineFullName();
    const ZrChannel* xChannel = request.XChannel >= 0 ? line->GetChannel(request.XChannel) : nullptr;
    if (!xChannel)
        return SectionNullStatus::NoXChannel;
    data.XChannelName = xChannel->GetChannelName();
    if (const ZrChannel* first = line->GetChannel(request.DepthChannels.front()))
        data.ArrayLabel = first->GetChannelArrayLabel();

    const int n = std::max(0, line->GetPointCount());
    // Progress over the X/Y pass and one pass per element channel.
    const long long passes = 1 + static_cast<long long>(request.DepthChannels.size());
    // At least 1 per pass, so that step never divides by zero on a line without records.
    const long long all = passes * std::max(n, 1);
    // The callback takes ints, so larger totals are scaled down to 2^30: with 3,000 passes over
    // 1,000,000 records, done 1.5e9 of 3e9 is reported as 536870912 of 1073741824.
    const int allSteps = int(std::min<long long>(all, 1 << 30));
    auto step = [&](long long done) {
        return !progress || progress(int(double(done) / double(all) * allSteps), allSteps);
    };

    const std::unique_ptr<double[]> X = ReadSectionChannel(*line, request.XChannel, n);
    // A Y channel the line lacks counts as none.
    const std::unique_ptr<double[]> Y = ReadSectionChannel(*line, request.YChannel, n);

    // The records with usable coordinates, and one station per exact (x, y).
    std::vector<int> valid;
    valid.reserve(std::size_t(n));
    {
        SectionXYIndex seen;
        seen.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            if (i % kNullProgressRows == 0 && !step(i))
                return SectionNullStatus::Cancelled;
            const double x = X[std::size_t(i)];
            const double y = Y ? Y[std::size_t(i)] : request.YConstant;
            if (!SectionValueUsable(x) || !SectionValueUsable(y))
                continue;
            // A record at a repeated position still counts for the element values. Records at
            // (0,0), (0,0) and (5,0) give three valid records but two stations.
            valid.push_back(i);
            if (seen.try_emplace(MakeSectionXYKey(x, y), int(data.Geometry.Stations.size())).second)
                data.Geometry.Stations.push_back({x, y, 0.0});
        }
    }

    // The element values: every usable one at a valid record, each distinct
    // value once (exact equality), ascending.
    std::vector<double>& levels = data.Levels;
    for (std::size_t c = 0; c < request.DepthChannels.size(); ++c) {
        const std::unique_ptr<double[]> V = ReadSectionChannel(*line, request.DepthChannels[c], n);
        // Reported after the channel's read: with 100 records and 3 channels the calls say 100,
        // 200 and 300 of 400.
        if (!step((1 + static_cast<long long>(c)) * std::max(n, 1)))
            return SectionNullStatus::Cancelled;
        if (!V)
            continue;
        for (int i : valid) {
            const double v = V[std::size_t(i)];
            // Adding 0.0 turns -0.0 into 0.0; the two compare equal, so otherwise either sign
            // could survive the removal of duplicates.
            if (SectionValueUsable(v))
                levels.push_back(v + 0.0);
        }
        // Keeps the array no larger than the distinct values seen so far
        // plus one channel's worth.
        std::sort(levels.begin(), levels.end());
        // std::unique drops only equal neighbours and so relies on the sort: 3, 1, 3 becomes 1, 3,
        // 3 and then 1, 3.
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    }

    // The line's axis; positions start at 0 (mode 0) or at the centroid's X.
    if (!data.Geometry.Stations.empty()) {
        // The projection must come before the offset, which reads the distances and centre it
        // fills. Stations at x = 10, 20, 30 on an eastward line get distances -10, 0, 10; mode 0
        // then gives offset 10 and positions 0, 10, 20, the other modes offset 20 and positions
        // 10, 20, 30.
        const int start = ProjectLineGeometry(data.Geometry);
        data.Geometry.DistanceOffset = request.XAxisSet == 0
                                           ? -data.Geometry.Stations[std::size_t(start)].distance
                                           : data.Geometry.CentreX;
    } else {
        // No station: no smallest distance to start from, and no centroid.
        data.Geometry.CentreX = data.Geometry.CentreY = 0.0;
        data.Geometry.AxisAngle = 0.0;
        data.Geometry.DistanceOffset = 0.0;
    }
    // The answer is ignored: the data is complete, so a cancel at this point changes nothing.
    step(all);
    return SectionNullStatus::Ok;
}

QString SectionNullStatusText(SectionNullStatus status, const QString& lineName)
{
    const bool en = zr::IsEnglish();
    switch (status) {
    case SectionNullStatus::Ok:
        return QString();
    case SectionNullStatus::NoDatabase:
        return en ? QStringLiteral("The database of line %1 is not open").arg(lineName)
                  : QStringLiteral("测线 %1 的数据库未打开").arg(lineName);
    case SectionNullStatus::NoElements:
        return en ? QStringLiteral("No channel was chosen for the vertical axis")
                  : QStringLiteral("未选择纵轴的通道");
    case SectionNullStatus::NoLine:
        return en ? QStringLiteral("The line %1 does not exist in the database").arg(lineName)
                  : QStringLiteral("数据库中不存在测线 %1").arg(lineName);
    case SectionNullStatus::NoXChannel:
        return en ? QStringLiteral("Line %1 has no X channel").arg(lineName)
                  : QStringLiteral("测线 %1 没有 X 通道").arg(lineName);
    case SectionNullStatus::Cancelled:
        return en ? QStringLiteral("Cancelled") : QStringLiteral("已取消");
    }
    return QString();
}

} // namespace zr::section
