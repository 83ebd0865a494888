// The section comparison map through the shared creation and property
// paths: the builder's worker half (reading the line) off the user-interface
// thread, its page half (frame, curves, axes) on the page inside the run's
// edit scope.
#include "section/electrical/SectionPointContrastJob.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/layers/SectionPointBuild.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace zr::section {

namespace {

SectionPointContrastJobMaker& ContrastJobMaker()
{
    static SectionPointContrastJobMaker maker;
    return maker;
}

SectionPointContrastPropertyJobMaker& ContrastPropertyJobMaker()
{
    static SectionPointContrastPropertyJobMaker maker;
    return maker;
}

// What the worker reads into and the page half lays out.
struct ContrastRun {
    SectionPointRequest request;
    SectionPointData data;
};

std::function<bool(ZrDataBase*, QString&)> ContrastReadHalf(const std::shared_ptr<ContrastRun>& run,
                                                            const QString& lineName)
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

// The page half. A first build titles the chart with the name its view was
// given on the page (made unique there), so title, view and layer agree.
std::function<bool(zr::model::CBaseGroup&, zr::model::ZrSecBasemap&, QString&)>
ContrastPlaceHalf(const std::shared_ptr<ContrastRun>& run, bool takeViewName)
{
    return [run, takeViewName](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
        auto* chart = dynamic_cast<CSectionPointContrast*>(&layer);
        if (!chart) {
            why = QStringLiteral("not a section comparison map");
            return false;
        }
        if (takeViewName && !chart->GetViewName().isEmpty())
            chart->m_strMapName = chart->GetViewName();
        if (chart->PlaceSectionPointContrast(run->data))
            return true;
        why = chart->GetBuildMessage();
        return false;
    };
}

zr::model::D2DBox ContrastFrameOf(const zr::model::CBaseGroup& layer)
{
    const auto* chart = dynamic_cast<const CSectionPointContrast*>(&layer);
    return chart ? chart->m_rcFrame : zr::model::D2DBox();
}

std::unique_ptr<CSectionPointContrast> MakeContrastLayer(const SectionPointContrastSettings& s)
{
    auto layer = std::make_unique<CSectionPointContrast>();
    WritePointContrastSettings(*layer, s, true);
    return layer;
}

} // namespace

void WritePointContrastSettings(CSectionPointContrast& layer, const SectionPointContrastSettings& s, bool firstBuild)
{
    layer.m_bNewLayout = firstBuild ? 1 : 0;
    if (firstBuild)
        layer.m_rcFrame = s.frame;
    layer.m_strDBPath = s.dbPath;
    layer.m_arrXChannel = s.xChannels;
    layer.m_arrYChannel = s.yChannels;
    layer.m_strMapName = s.mapName;
    layer.m_nLine = s.line;
    layer.m_nPointIdChannel = s.pointIdChannel;
    layer.m_arrPoint = s.points;
    layer.m_strXLabel = s.xLabel;
    layer.m_bIsXLog = s.xLog;
    layer.m_dXLog = s.xLogBase;
    layer.m_bXAbs = s.xAbs;
    layer.m_strYLabel = s.yLabel;
    layer.m_bIsYLog = s.yLog;
    layer.m_dYLog = s.yLogBase;
    layer.m_bYAbs = s.yAbs;
    layer.m_clrCurve = s.curveColor;
    layer.m_nCurveStyle = s.curveStyle;
    layer.m_dCurveWidth = s.curveWidth;
    layer.m_nCurveSmooth = s.curveSmooth;
    layer.m_nShowPointId = s.showPointId;
    layer.m_nSymbolStyle = s.symbolStyle;
    layer.m_dSymbolWidth = s.symbolWidth;
    layer.m_clrSymbol = s.symbolColor;
    layer.m_nYInvert = s.yInvert;
}

SectionPointContrastSettings PointContrastSettingsOf(const CSectionPointContrast& layer)
{
    SectionPointContrastSettings s;
    s.frame = layer.m_rcFrame;
    s.dbPath = layer.m_strDBPath;
    s.xChannels = layer.m_arrXChannel;
    s.yChannels = layer.m_arrYChannel;
    s.mapName = layer.m_strMapName;
    s.line = layer.m_nLine;
    s.pointIdChannel = layer.m_nPointIdChannel;
    s.points = layer.m_arrPoint;
    s.xLabel = layer.m_strXLabel;
    s.xLog = layer.m_bIsXLog;
    s.xLogBase = layer.m_dXLog;
    s.xAbs = layer.m_bXAbs;
    s.yLabel = layer.m_strYLabel;
    s.yLog = layer.m_bIsYLog;
    s.yLogBase = layer.m_dYLog;
    s.yAbs = layer.m_bYAbs;
    s.curveColor = layer.m_clrCurve;
    s.curveStyle = layer.m_nCurveStyle;
    s.curveWidth = layer.m_dCurveWidth;
    s.curveSmooth = layer.m_nCurveSmooth;
    s.showPointId = layer.m_nShowPointId;
    s.symbolStyle = layer.m_nSymbolStyle;
    s.symbolWidth = layer.m_dSymbolWidth;
    s.symbolColor = layer.m_clrSymbol;
    s.yInvert = layer.m_nYInvert;
    return s;
}

void SetSectionPointContrastJobMaker(SectionPointContrastJobMaker maker) { ContrastJobMaker() = std::move(maker); }

SectionLayerJob MakeSectionPointContrastJob(const SectionPointContrastSettings& settings, ZrDataBase* db)
{
    if (ContrastJobMaker())
        return ContrastJobMaker()(settings, db);
    auto run = std::make_shared<ContrastRun>();
    run->request = SectionPointRequest::FromLayer(*MakeContrastLayer(settings));
    SectionLayerJob job;
    job.lineName = settings.lineName;
    job.mapName = settings.mapName;
    job.read = ContrastReadHalf(run, settings.lineName);
    job.makeLayer = [settings]() -> std::unique_ptr<zr::model::CBaseGroup> { return MakeContrastLayer(settings); };
    job.place = ContrastPlaceHalf(run, true);
    job.layerRect = ContrastFrameOf;
    return job;
}

void SetSectionPointContrastPropertyJobMaker(SectionPointContrastPropertyJobMaker maker)
{
    ContrastPropertyJobMaker() = std::move(maker);
}

SectionPropertyJob MakeSectionPointContrastPropertyJob(const SectionPointContrastSettings& settings, ZrDataBase* db)
{
    if (ContrastPropertyJobMaker())
        return ContrastPropertyJobMaker()(settings, db);
    auto run = std::make_shared<ContrastRun>();
    {
        CSectionPointContrast filled;
        WritePointContrastSettings(filled, settings, false);
        run->request = SectionPointRequest::FromLayer(filled);
    }
    SectionPropertyJob job;
    job.newName = settings.mapName;
    job.read = ContrastReadHalf(run, settings.lineName);
    job.write = [settings](zr::model::CBaseGroup& layer) {
        if (auto* chart = dynamic_cast<CSectionPointContrast*>(&layer))
            WritePointContrastSettings(*chart, settings, false);
    };
    job.rebuild = ContrastPlaceHalf(run, false);
    job.layerRect = ContrastFrameOf;
    return job;
}

} // namespace zr::section
