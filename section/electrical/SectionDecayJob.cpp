// The decay-curve chart through the shared creation and property paths: the
// builder's worker half (reading the line) off the user-interface thread,
// its page half (frame, curves, companions) on the page inside the run's
// edit scope.
#include "section/electrical/SectionDecayJob.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/SectionDecayBuild.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

SectionDecayJobMaker& DecayJobMaker()
{
    static SectionDecayJobMaker maker;
    return maker;
}

SectionDecayPropertyJobMaker& DecayPropertyJobMaker()
{
    static SectionDecayPropertyJobMaker maker;
    return maker;
}

// What the worker reads into and the page half lays out.
struct DecayRun {
    SectionDecayRequest request;
    SectionDecayData data;
};

std::function<bool(ZrDataBase*, QString&)> DecayReadHalf(const std::shared_ptr<DecayRun>& run, const QString& lineName)
{
    return [run, lineName](ZrDataBase* database, QString& why) {
        auto progress = [database](int, int) { return !database || database->ProgressCancel() == 0; };
        const SectionDecayStatus status = CollectSectionDecay(database, run->request, run->data, progress);
        if (status == SectionDecayStatus::Ok)
            return true;
        why = SectionDecayStatusText(status, lineName);
        return false;
    };
}

std::function<bool(zr::model::CBaseGroup&, zr::model::ZrSecBasemap&, QString&)>
DecayPlaceHalf(const std::shared_ptr<DecayRun>& run)
{
    return [run](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
        auto* chart = dynamic_cast<CSectionDecayCurve*>(&layer);
        if (!chart) {
            why = QStringLiteral("not a decay-curve layer");
            return false;
        }
        if (chart->PlaceSectionDecay(run->data))
            return true;
        why = chart->GetBuildMessage();
        return false;
    };
}

zr::model::D2DBox DecayLayoutOf(const zr::model::CBaseGroup& layer)
{
    const auto* chart = dynamic_cast<const CSectionDecayCurve*>(&layer);
    return chart ? chart->LayoutRect : zr::model::D2DBox();
}

std::unique_ptr<CSectionDecayCurve> MakeDecayLayer(const SectionDecaySettings& s)
{
    auto layer = std::make_unique<CSectionDecayCurve>();
    WriteDecaySettings(*layer, s, true);
    return layer;
}

std::vector<std::int32_t> DecayInt32s(const std::vector<int>& v) { return std::vector<std::int32_t>(v.begin(), v.end()); }

std::vector<int> DecayInts(const std::vector<std::int32_t>& v) { return std::vector<int>(v.begin(), v.end()); }

} // namespace

void WriteDecaySettings(CSectionDecayCurve& layer, const SectionDecaySettings& s, bool firstBuild)
{
    layer.FirstBuild = firstBuild ? 1 : 0;
    if (firstBuild) {
        layer.LayoutRect = s.frame;
        layer.MeshMode = s.meshMode;
        layer.MeshColor = static_cast<std::int32_t>(s.meshColor);
        layer.MeshLineWidth = s.meshLineWidth;
        layer.XMeshLength = s.xMeshLength;
        layer.YMeshLength = s.yMeshLength;
    }
    layer.DatabasePath = s.dbPath;
    layer.MapName = s.mapName;
    layer.Line = s.line;
    layer.LabelChannel = s.labelChannel;
    layer.Points = DecayInt32s(s.points);
    layer.TimeChannels = DecayInt32s(s.timeChannels);
    layer.TimeArrayName = s.timeLabel;
    layer.TimeUnit = s.timeUnit;
    layer.DecayChannels = DecayInt32s(s.decayChannels);
    layer.DecayArrayName = s.decayLabel;
    layer.DecayUnit = s.decayUnit;
    layer.LineType = s.lineType;
    layer.LineWidth = s.lineWidth;
    layer.TemplatePath = s.templatePath;
    layer.Smoothing = s.smoothing;
    layer.SymbolDrawing = s.symbolDrawing;
    layer.SymbolCode = s.symbolCode;
    layer.SymbolColor = static_cast<std::int32_t>(s.symbolColor);
    layer.SymbolSize = s.symbolSize;
    layer.XLog = s.xLog;
    layer.XLogBase = s.xLogBase;
    layer.YLog = s.yLog;
    layer.YLogBase = s.yLogBase;
    layer.YInverted = s.yInverted;
}

SectionDecaySettings DecaySettingsOf(const CSectionDecayCurve& layer)
{
    SectionDecaySettings s;
    s.frame = layer.LayoutRect;
    s.meshMode = layer.MeshMode;
    s.meshColor = static_cast<std::uint32_t>(layer.MeshColor);
    s.meshLineWidth = layer.MeshLineWidth;
    s.xMeshLength = layer.XMeshLength;
    s.yMeshLength = layer.YMeshLength;
    s.dbPath = layer.DatabasePath;
    s.mapName = layer.MapName;
    s.line = layer.Line;
    s.labelChannel = layer.LabelChannel;
    s.points = DecayInts(layer.Points);
    s.timeChannels = DecayInts(layer.TimeChannels);
    s.timeLabel = layer.TimeArrayName;
    s.timeUnit = layer.TimeUnit;
    s.decayChannels = DecayInts(layer.DecayChannels);
    s.decayLabel = layer.DecayArrayName;
    s.decayUnit = layer.DecayUnit;
    s.lineType = layer.LineType;
    s.lineWidth = layer.LineWidth;
    s.templatePath = layer.TemplatePath;
    s.smoothing = layer.Smoothing;
    s.symbolDrawing = layer.SymbolDrawing;
    s.symbolCode = layer.SymbolCode;
    s.symbolColor = static_cast<std::uint32_t>(layer.SymbolColor);
    s.symbolSize = layer.SymbolSize;
    s.xLog = layer.XLog;
    s.xLogBase = layer.XLogBase;
    s.yLog = layer.YLog;
    s.yLogBase = layer.YLogBase;
    s.yInverted = layer.YInverted;
    return s;
}

void SetSectionDecayJobMaker(SectionDecayJobMaker maker) { DecayJobMaker() = std::move(maker); }

SectionLayerJob MakeSectionDecayJob(const SectionDecaySettings& settings, ZrDataBase* db)
{
    if (DecayJobMaker())
        return DecayJobMaker()(settings, db);
    auto run = std::make_shared<DecayRun>();
    run->request = SectionDecayRequest::FromLayer(*MakeDecayLayer(settings));
    SectionLayerJob job;
    job.lineName = settings.lineName;
    job.mapName = settings.mapName;
    job.read = DecayReadHalf(run, settings.lineName);
    job.makeLayer = [settings]() -> std::unique_ptr<zr::model::CBaseGroup> { return MakeDecayLayer(settings); };
    job.place = DecayPlaceHalf(run);
    job.layerRect = DecayLayoutOf;
    return job;
}

void SetSectionDecayPropertyJobMaker(SectionDecayPropertyJobMaker maker) { DecayPropertyJobMaker() = std::move(maker); }

SectionPropertyJob MakeSectionDecayPropertyJob(const SectionDecaySettings& settings, ZrDataBase* db)
{
    if (DecayPropertyJobMaker())
        return DecayPropertyJobMaker()(settings, db);
    auto run = std::make_shared<DecayRun>();
    {
        CSectionDecayCurve filled;
        WriteDecaySettings(filled, settings, false);
        run->request = SectionDecayRequest::FromLayer(filled);
    }
    SectionPropertyJob job;
    job.newName = settings.mapName;
    job.read = DecayReadHalf(run, settings.lineName);
    job.write = [settings](zr::model::CBaseGroup& layer) {
        if (auto* chart = dynamic_cast<CSectionDecayCurve*>(&layer))
            WriteDecaySettings(*chart, settings, false);
    };
    job.rebuild = DecayPlaceHalf(run);
    job.layerRect = DecayLayoutOf;
    return job;
}

} // namespace zr::section
