#pragma once
// The creation and property jobs of a chart layer that is read on a worker
// and laid out on the page by its own builder. What differs between the
// kinds of chart comes from a description `Chart` with
//   Layer, Settings, Request, Data        the types involved,
//   JobMaker, PropertyJobMaker            the makers tests and benches may
//                                        install in place of the builder's,
//   Write(Layer&, const Settings&, bool firstBuild)
//                                        the layer's fields from the settings,
//   Collect(ZrDataBase*, const Request&, Data&, progress) -> status
//                                        the worker half (status ::Ok when it read),
//   StatusText(status, lineName)         why the worker half failed,
//   Place(Layer&, const Data&, bool firstBuild) -> bool
//                                        the page half (the layer's
//                                        GetBuildMessage says why it failed),
//   Rect(const Layer&)                   the rectangle the chart is laid out in,
//   MapName(const Settings&)             the layer's name,
//   kNotThisKind                         the failure of a layer of another kind.
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

namespace zr::section {

// What the worker reads into and the page half lays out.
template <class Chart>
struct SectionChartRun {
    typename Chart::Request request;
    typename Chart::Data data;
};

// The worker half, cancelled through the database's cancel flag.
template <class Chart>
std::function<bool(ZrDataBase*, QString&)> SectionChartReadHalf(const std::shared_ptr<SectionChartRun<Chart>>& run,
                                                                const QString& lineName)
{
    return [run, lineName](ZrDataBase* database, QString& why) {
        auto progress = [database](int, int) { return !database || database->ProgressCancel() == 0; };
        const auto status = Chart::Collect(database, run->request, run->data, progress);
        if (status == std::remove_cv_t<decltype(status)>::Ok)
            return true;
        why = Chart::StatusText(status, lineName);
        return false;
    };
}

template <class Chart>
std::function<bool(zr::model::CBaseGroup&, zr::model::ZrSecBasemap&, QString&)>
SectionChartPlaceHalf(const std::shared_ptr<SectionChartRun<Chart>>& run, bool firstBuild)
{
    return [run, firstBuild](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
        auto* chart = dynamic_cast<typename Chart::Layer*>(&layer);
        if (!chart) {
            why = QString::fromLatin1(Chart::kNotThisKind);
            return false;
        }
        if (Chart::Place(*chart, run->data, firstBuild))
            return true;
        why = chart->GetBuildMessage();
        return false;
    };
}

template <class Chart>
zr::model::D2DBox SectionChartRectOf(const zr::model::CBaseGroup& layer)
{
    const auto* chart = dynamic_cast<const typename Chart::Layer*>(&layer);
    return chart ? Chart::Rect(*chart) : zr::model::D2DBox();
}

template <class Chart>
std::unique_ptr<typename Chart::Layer> MakeSectionChartLayer(const typename Chart::Settings& settings)
{
    auto layer = std::make_unique<typename Chart::Layer>();
    Chart::Write(*layer, settings, true);
    return layer;
}

// Where a maker installed in place of the builder's is kept: one for each
// maker type.
template <class Maker>
Maker& SectionChartJobMaker()
{
    static Maker maker;
    return maker;
}

// The creation job: a new layer filled from `settings` as a first build
// (or what an installed maker gives). The request is taken now, so the
// worker never reads a layer.
template <class Chart>
SectionLayerJob MakeSectionChartJob(const typename Chart::Settings& settings, ZrDataBase* db)
{
    if (const auto& maker = SectionChartJobMaker<typename Chart::JobMaker>())
        return maker(settings, db);
    auto run = std::make_shared<SectionChartRun<Chart>>();
    run->request = Chart::Request::FromLayer(*MakeSectionChartLayer<Chart>(settings));
    SectionLayerJob job;
    job.lineName = settings.lineName;
    job.mapName = Chart::MapName(settings);
    job.read = SectionChartReadHalf<Chart>(run, settings.lineName);
    job.makeLayer = [settings]() -> std::unique_ptr<zr::model::CBaseGroup> {
        return MakeSectionChartLayer<Chart>(settings);
    };
    job.place = SectionChartPlaceHalf<Chart>(run, true);
    job.layerRect = SectionChartRectOf<Chart>;
    return job;
}

// The property job: the layer's fields from `settings` as a rebuild, the
// layer rebuilt in place (or what an installed maker gives).
template <class Chart>
SectionPropertyJob MakeSectionChartPropertyJob(const typename Chart::Settings& settings, ZrDataBase* db)
{
    if (const auto& maker = SectionChartJobMaker<typename Chart::PropertyJobMaker>())
        return maker(settings, db);
    auto run = std::make_shared<SectionChartRun<Chart>>();
    {
        typename Chart::Layer filled;
        Chart::Write(filled, settings, false);
        run->request = Chart::Request::FromLayer(filled);
    }
    SectionPropertyJob job;
    job.newName = Chart::MapName(settings);
    job.read = SectionChartReadHalf<Chart>(run, settings.lineName);
    job.write = [settings](zr::model::CBaseGroup& layer) {
        if (auto* chart = dynamic_cast<typename Chart::Layer*>(&layer))
            Chart::Write(*chart, settings, false);
    };
    job.rebuild = SectionChartPlaceHalf<Chart>(run, false);
    job.layerRect = SectionChartRectOf<Chart>;
    return job;
}

} // namespace zr::section
