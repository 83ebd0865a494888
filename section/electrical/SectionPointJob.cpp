// The single-sounding chart through the shared creation and property paths:
// the builder's worker half (reading the sounding) off the user-interface
// thread, its page half (frame, curve, axes) on the page inside the run's
// edit scope.
#include "section/electrical/SectionPointJob.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/SectionPointBuild.h"

#include <QString>

#include <memory>
#include <utility>

namespace zr::section {

namespace {

SectionPointJobMaker& PointJobMaker()
{
    static SectionPointJobMaker maker;
    return maker;
}

SectionPointPropertyJobMaker& PointPropertyJobMaker()
{
    static SectionPointPropertyJobMaker maker;
    return maker;
}

// What the worker reads into and the page half lays out.
struct PointRun {
    SectionPointRequest request;
    SectionPointData data;
};

std::function<bool(ZrDataBase*, QString&)> PointReadHalf(const std::shared_ptr<PointRun>& run, const QString& lineName)
{
    return [run, lineName](ZrDataBase* database, QString& why) {
        auto progress = [database](int, int) { return !database || database->ProgressCancel() == 0; };
        const SectionPointStatus status = CollectSectionPoints(database, run->request, run->data, progress);
        if (status == SectionPointStatus::Ok)
            return true;
        why = SectionPointStatusText(status, lineName);
        return false;
    };
}

std::function<bool(zr::model::CBaseGroup&, zr::model::ZrSecBasemap&, QString&)>
PointPlaceHalf(const std::shared_ptr<PointRun>& run)
{
    return [run](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
        auto* chart = dynamic_cast<CSectionPoint*>(&layer);
        if (!chart) {
            why = QStringLiteral("not a single-sounding chart layer");
            return false;
        }
        if (chart->PlaceSectionPoint(run->data))
            return true;
        why = chart->GetBuildMessage();
        return false;
    };
}

zr::model::D2DBox PointFrameOf(const zr::model::CBaseGroup& layer)
{
    const auto* chart = dynamic_cast<const CSectionPoint*>(&layer);
    return chart ? chart->m_rcFrame : zr::model::D2DBox();
}

std::unique_ptr<CSectionPoint> MakePointLayer(const SectionPointSettings& s)
{
    auto layer = std::make_unique<CSectionPoint>();
    WritePointSettings(*layer, s, true);
    return layer;
}

} // namespace

void WritePointSettings(CSectionPoint& layer, const SectionPointSettings& s, bool firstBuild)
{
    layer.m_strDBPath = s.dbPath;
    layer.m_arrXChannel = s.xChannels;
    layer.m_arrYChannel = s.yChannels;
    if (firstBuild) {
        layer.m_bNewLayout = 1;
        layer.m_rcFrame = s.frame;
        layer.m_Param = s.param;
        return;
    }
    layer.m_bNewLayout = 0;
    // The reference mesh is the creation dialog's; a rebuild keeps it.
    SectionPointParam param = s.param;
    param.nReferGrid = layer.m_Param.nReferGrid;
    param.clrGrid = layer.m_Param.clrGrid;
    param.dGridSize = layer.m_Param.dGridSize;
    param.dGridXLength = layer.m_Param.dGridXLength;
    param.dGridYLength = layer.m_Param.dGridYLength;
    layer.m_Param = param;
}

SectionPointSettings PointSettingsOf(const CSectionPoint& layer)
{
    SectionPointSettings s;
    s.dbPath = layer.m_strDBPath;
    s.xChannels = layer.m_arrXChannel;
    s.yChannels = layer.m_arrYChannel;
    s.param = layer.m_Param;
    s.frame = layer.m_rcFrame;
    return s;
}

void SetSectionPointJobMaker(SectionPointJobMaker maker) { PointJobMaker() = std::move(maker); }

SectionLayerJob MakeSectionPointJob(const SectionPointSettings& settings, ZrDataBase* db)
{
    if (PointJobMaker())
        return PointJobMaker()(settings, db);
    auto run = std::make_shared<PointRun>();
    run->request = SectionPointRequest::FromLayer(*MakePointLayer(settings));
    SectionLayerJob job;
    job.lineName = settings.lineName;
    job.mapName = settings.param.strMapName;
    job.read = PointReadHalf(run, settings.lineName);
    job.makeLayer = [settings]() -> std::unique_ptr<zr::model::CBaseGroup> { return MakePointLayer(settings); };
    job.place = PointPlaceHalf(run);
    job.layerRect = PointFrameOf;
    return job;
}

void SetSectionPointPropertyJobMaker(SectionPointPropertyJobMaker maker) { PointPropertyJobMaker() = std::move(maker); }

SectionPropertyJob MakeSectionPointPropertyJob(const SectionPointSettings& settings, ZrDataBase* db)
{
    if (PointPropertyJobMaker())
        return PointPropertyJobMaker()(settings, db);
    auto run = std::make_shared<PointRun>();
    {
        CSectionPoint filled;
        WritePointSettings(filled, settings, false);
        run->request = SectionPointRequest::FromLayer(filled);
    }
    SectionPropertyJob job;
    job.newName = settings.param.strMapName;
    job.read = PointReadHalf(run, settings.lineName);
    job.write = [settings](zr::model::CBaseGroup& layer) {
        if (auto* chart = dynamic_cast<CSectionPoint*>(&layer))
            WritePointSettings(*chart, settings, false);
    };
    job.rebuild = PointPlaceHalf(run);
    job.layerRect = PointFrameOf;
    return job;
}

} // namespace zr::section
