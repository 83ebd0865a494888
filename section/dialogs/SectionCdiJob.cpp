// The resistivity-depth section through the shared creation and property
// paths: the builder's worker half (reading the line) off the user-interface
// thread, its page half (cells, frame, companions) on the page inside the
// run's edit scope.
#include "section/dialogs/SectionCdiJob.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/SectionLineFields.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/SectionCdiBuild.h"

#include <QString>

#include <memory>
#include <utility>

namespace zr::section {

namespace {

// Holds the installed creation maker in a function-local static, which starts as an empty
// std::function. MakeSectionCdiJob tests it as a bool, so empty means the built-in job is made.
SectionCdiJobMaker& JobMaker()
{
    static SectionCdiJobMaker maker;
    return maker;
}

SectionCdiPropertyJobMaker& PropertyJobMaker()
{
    static SectionCdiPropertyJobMaker maker;
    return maker;
}

// What the worker reads into and the page half lays out.
struct CdiRun {
    // Filled before the job is handed over, so the worker has its own description of what to read.
    SectionCdiRequest request;
    // Written by the read half and used by the place half, so placing must follow a read that
    // returned true.
    SectionCdiData data;
};

// The reading half for a layer filled as the page will hold it; the worker
// never reads the layer itself.
std::function<bool(ZrDataBase*, QString&)> ReadHalf(const std::shared_ptr<CdiRun>& run, const QString& lineName)
{
    // The shared pointer is captured by value, so the run lives as long as either half of the job
    // still holds it.
    return [run, lineName](ZrDataBase* database, QString& why) {
        // The callback returns true to go on. A non-zero ProgressCancel stops the reading; without
        // a database there is nothing to ask and the answer stays true.
        auto progress = [database](int, int) { return !database || database->ProgressCancel() == 0; };
        const SectionCdiStatus status = CollectSectionCdi(database, run->request, run->data, progress);
        if (status == SectionCdiStatus::Ok)
            return true;
        why = SectionCdiStatusText(status, lineName);
        return false;
    };
}

// Serves both the creation job and the rebuild of the property job. The database is captured as a
// raw pointer, so it must outlive the returned function.
std::function<bool(zr::model::CBaseGroup&, zr::model::ZrSecBasemap&, QString&)>
PlaceHalf(const std::shared_ptr<CdiRun>& run, ZrDataBase* db)
{
    return [run, db](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
        // The job interface hands over a base class reference, so the layer's real class is tested
        // before its own fields are touched.
        auto* cdi = dynamic_cast<CSectionCDI*>(&layer);
        if (!cdi) {
            why = QStringLiteral("not a resistivity-depth section layer");
            return false;
        }
        if (cdi->PlaceSectionCdi(run->data, db))
            return true;
        why = cdi->GetBuildMessage();
        return false;
    };
}

// A layer of another class gives a default box instead of an error.
zr::model::D2DBox LayoutOf(const zr::model::CBaseGroup& layer)
{
    const auto* cdi = dynamic_cast<const CSectionCDI*>(&layer);
    return cdi ? cdi->LayoutRect : zr::model::D2DBox();
}

// Used for the request as well as for the layer that goes on the page, so both come from the same
// settings written in the same way.
std::unique_ptr<CSectionCDI> MakeLayer(const SectionCdiSettings& s)
{
    auto layer = std::make_unique<CSectionCDI>();
    WriteCdiSettings(*layer, s, true);
    return layer;
}

} // namespace

// Copies the settings into the layer field by field and builds nothing. CdiSettingsOf is its
// counterpart: a field handled in only one of the two falls back to the SectionCdiSettings default
// when a layer is read and written again.
void WriteCdiSettings(CSectionCDI& layer, const SectionCdiSettings& s, bool firstBuild)
{
    layer.FirstBuild = firstBuild ? 1 : 0;
    if (firstBuild) {
        // A rebuild keeps where the section was laid out and its legend.
        layer.LayoutRect = s.frame;
        layer.Legend = s.legend;
    }
    WriteLineFields(s, layer);
    layer.DepthArrayName = s.depth;
    layer.DepthChannels.assign(s.depthChannels.begin(), s.depthChannels.end());
    layer.ColorArrayName = s.color;
    layer.ColorChannels.assign(s.colorChannels.begin(), s.colorChannels.end());
    layer.TopoChannel = s.topoIndex;
    layer.ShowDepthLine = s.showDepthLine;
    layer.ShowColor = s.showColor;
    layer.MaxVal = s.maxValue;
    layer.MinVal = s.minValue;
    layer.RenderMode = s.renderMode;
    layer.ColorMode = s.colorMode;
    layer.TemplatePath = s.templatePath;
    layer.ShowPointPosition = s.showPoint;
    layer.PointParam = s.pointParam;
}

// Also reads the frame and the legend, although WriteCdiSettings puts these two back only on a
// first build.
SectionCdiSettings CdiSettingsOf(const CSectionCDI& layer)
{
    SectionCdiSettings s;
    ReadLineFields(layer, s);
    s.depth = layer.DepthArrayName;
    s.depthChannels.assign(layer.DepthChannels.begin(), layer.DepthChannels.end());
    s.color = layer.ColorArrayName;
    s.colorChannels.assign(layer.ColorChannels.begin(), layer.ColorChannels.end());
    s.topoIndex = layer.TopoChannel;
    s.showDepthLine = layer.ShowDepthLine;
    s.showColor = layer.ShowColor;
    s.maxValue = layer.MaxVal;
    s.minValue = layer.MinVal;
    s.frame = layer.LayoutRect;
    s.legend = layer.Legend;
    s.renderMode = layer.RenderMode;
    s.colorMode = layer.ColorMode;
    s.templatePath = layer.TemplatePath;
    s.showPoint = layer.ShowPointPosition;
    s.pointParam = layer.PointParam;
    return s;
}

// Installing an empty maker brings the built-in job back.
void SetSectionCdiJobMaker(SectionCdiJobMaker maker) { JobMaker() = std::move(maker); }

SectionLayerJob MakeSectionCdiJob(const SectionCdiSettings& settings, ZrDataBase* db, zr::model::ZrSecBasemap& page)
{
    if (JobMaker())
        return JobMaker()(settings, db, page);
    auto run = std::make_shared<CdiRun>();
    // The temporary layer exists only for this statement; it lets the request be derived from
    // layer fields, the same way as in the property job.
    run->request = SectionCdiRequest::FromLayer(*MakeLayer(settings));
    SectionLayerJob job;
    job.read = ReadHalf(run, settings.lineName);
    // The settings are captured by value, so the job does not depend on the caller's object still
    // being there when the layer is made.
    job.makeLayer = [settings]() -> std::unique_ptr<zr::model::CBaseGroup> { return MakeLayer(settings); };
    job.place = PlaceHalf(run, db);
    job.layerRect = LayoutOf;
    return job;
}

void SetSectionCdiPropertyJobMaker(SectionCdiPropertyJobMaker maker) { PropertyJobMaker() = std::move(maker); }

SectionPropertyJob MakeSectionCdiPropertyJob(const SectionCdiSettings& settings, ZrDataBase* db)
{
    if (PropertyJobMaker())
        return PropertyJobMaker()(settings, db);
    auto run = std::make_shared<CdiRun>();
    {
        // A scratch layer stands in for the one on the page, which is not touched until write and
        // rebuild run. As no first build is written, its layout rectangle and legend keep their
        // defaults in the request.
        CSectionCDI filled;
        WriteCdiSettings(filled, settings, false);
        run->request = SectionCdiRequest::FromLayer(filled);
    }
    SectionPropertyJob job;
    job.newName = settings.mapName;
    job.read = ReadHalf(run, settings.lineName);
    // A layer of another class is left unchanged here without a message; the rebuild half makes
    // the same test and returns the reason.
    job.write = [settings](zr::model::CBaseGroup& layer) {
        if (auto* cdi = dynamic_cast<CSectionCDI*>(&layer))
            WriteCdiSettings(*cdi, settings, false);
    };
    job.rebuild = PlaceHalf(run, db);
    job.layerRect = LayoutOf;
    return job;
}

} // namespace zr::section
