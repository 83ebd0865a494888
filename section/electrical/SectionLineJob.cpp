// The section curve map through the shared creation and property paths: the
// builder's worker half (reading the line) off the user-interface thread,
// its page half (plot, curves, companions) on the page inside the run's edit
// scope.
#include "section/electrical/SectionLineJob.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/SectionLineBuild.h"

#include <QString>

#include <memory>
#include <utility>

namespace zr::section {

namespace {

// Turns a SectionLineChoice into jobs, bundles of callbacks that are run later. The callbacks of
// one job share a LineRun: reading fills its data from the request, and placing hands that data to
// the layer, so a successful read has to come first. The request is taken from a temporary layer
// while the job is made, so reading needs no live one. The choice is captured by value, but the
// database as a raw pointer that must outlive the job. An installed maker replaces the built-in
// job entirely.
SectionLineJobMaker& JobMaker()
{
    static SectionLineJobMaker maker;
    return maker;
}

SectionLinePropertyJobMaker& PropertyJobMaker()
{
    static SectionLinePropertyJobMaker maker;
    return maker;
}

// What the worker reads into and the page half lays out.
struct LineRun {
    SectionLineRequest request;
    // Written by the reading callback and used by the placing one without a lock, so the two must
    // not overlap.
    SectionLineData data;
};

// The switch has no default, so compilers can warn when a new status lacks a case; the last return
// covers values outside the enumeration.
QString StatusText(SectionLineStatus status)
{
    switch (status) {
    case SectionLineStatus::Ok:
        return QString();
    case SectionLineStatus::NoDatabase:
        return Tr("the database is not open", "数据库未打开");
    case SectionLineStatus::NoLine:
        return Tr("the database has no such line", "数据库中没有该测线");
    case SectionLineStatus::Cancelled:
        return Tr("cancelled", "已取消");
    }
    return QString();
}

// The reading half for a layer filled as the page will hold it; the worker
// never reads the layer itself.
std::function<bool(ZrDataBase*, QString&)> ReadHalf(const std::shared_ptr<LineRun>& run)
{
    return [run](ZrDataBase* database, QString& why) {
        // True means carry on. A null database does not count as cancelled, which leaves the
        // status to CollectSectionLine.
        auto progress = [database](int, int) { return !database || database->ProgressCancel() == 0; };
        const SectionLineStatus status = CollectSectionLine(database, run->request, run->data, progress);
        if (status == SectionLineStatus::Ok)
            return true;
        why = StatusText(status);
        return false;
    };
}

std::function<bool(zr::model::CBaseGroup&, zr::model::ZrSecBasemap&, QString&)>
PlaceHalf(const std::shared_ptr<LineRun>& run, ZrDataBase* db)
{
    return [run, db](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
        auto* line = dynamic_cast<CSectionLine*>(&layer);
        if (!line) {
            why = Tr("not a section curve map layer", "不是剖面曲线图图层");
            return false;
        }
        if (line->PlaceSectionLine(run->data, db))
            return true;
        // PlaceSectionLine reports only true or false, so each failure gets the missing-line text.
        why = StatusText(SectionLineStatus::NoLine);
        return false;
    };
}

zr::model::D2DBox LayoutOf(const zr::model::CBaseGroup& layer)
{
    const auto* line = dynamic_cast<const CSectionLine*>(&layer);
    return line ? line->LayoutRect : zr::model::D2DBox();
}

// Serves both the request and the new layer, so what is read matches what is placed.
std::unique_ptr<CSectionLine> MakeLayer(const SectionLineChoice& choice)
{
    auto layer = std::make_unique<CSectionLine>();
    WriteSectionLineChoice(*layer, choice, true);
    return layer;
}

} // namespace

// A rebuild ignores choice.frame and keeps the layer's rectangle. Param is replaced whole, mesh
// fields included, so the caller must have filled those too.
void WriteSectionLineChoice(CSectionLine& layer, const SectionLineChoice& choice, bool firstBuild)
{
    layer.FirstBuild = firstBuild ? 1 : 0;
    if (firstBuild)
        layer.LayoutRect = choice.frame;
    layer.DatabasePath = choice.dbPath;
    layer.ArrayChannels = choice.channels;
    layer.Param = choice.param;
    layer.ShowPointPosition = choice.showPoint;
    layer.PointParam = choice.pointParam;
}

// lineName is not set, since the layer does not hold it.
SectionLineChoice SectionLineChoiceOf(const CSectionLine& layer)
{
    SectionLineChoice choice;
    choice.param = layer.Param;
    choice.dbPath = layer.DatabasePath;
    choice.channels = layer.ArrayChannels;
    choice.showPoint = layer.ShowPointPosition;
    choice.pointParam = layer.PointParam;
    choice.frame = layer.LayoutRect;
    return choice;
}

void SetSectionLineJobMaker(SectionLineJobMaker maker) { JobMaker() = std::move(maker); }

SectionLayerJob MakeSectionLineJob(const SectionLineChoice& choice, ZrDataBase* db, zr::model::ZrSecBasemap& page)
{
    if (JobMaker())
        return JobMaker()(choice, db, page);
    auto run = std::make_shared<LineRun>();
    run->request = SectionLineRequest::FromLayer(*MakeLayer(choice));
    SectionLayerJob job;
    job.lineName = choice.lineName;
    job.mapName = choice.param.MapName;
    job.read = ReadHalf(run);
    // The captured copy lets this run after the caller's choice is gone.
    job.makeLayer = [choice]() -> std::unique_ptr<zr::model::CBaseGroup> { return MakeLayer(choice); };
    job.place = PlaceHalf(run, db);
    job.layerRect = LayoutOf;
    return job;
}

void SetSectionLinePropertyJobMaker(SectionLinePropertyJobMaker maker) { PropertyJobMaker() = std::move(maker); }

SectionPropertyJob MakeSectionLinePropertyJob(const SectionLineChoice& choice, ZrDataBase* db)
{
    if (PropertyJobMaker())
        return PropertyJobMaker()(choice, db);
    auto run = std::make_shared<LineRun>();
    {
        // Filled as a rebuild, just as write will fill the real layer, then dropped once the
        // request is taken.
        CSectionLine filled;
        WriteSectionLineChoice(filled, choice, false);
        run->request = SectionLineRequest::FromLayer(filled);
    }
    SectionPropertyJob job;
    job.newName = choice.param.MapName;
    job.read = ReadHalf(run);
    // Cannot report failure: a layer of another type is passed over here and refused by rebuild.
    job.write = [choice](zr::model::CBaseGroup& layer) {
        if (auto* line = dynamic_cast<CSectionLine*>(&layer))
            WriteSectionLineChoice(*line, choice, false);
    };
    job.rebuild = PlaceHalf(run, db);
    job.layerRect = LayoutOf;
    return job;
}

} // namespace zr::section
