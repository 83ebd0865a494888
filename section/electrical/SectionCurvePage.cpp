/*
 * Chooses the area a chart takes on its section map, runs the build of its single layer and, for a
 * new map, shrinks or grows the paper to the finished layer. The frame is needed before the build,
 * while the fit depends on the placed layer's rectangle, so the fit is wrapped around the job's
 * place step and runs right after it.
 */
#include "section/electrical/SectionCurvePage.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/PageSetupResult.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

zr::model::D2DBox NewSectionMapFrame(zr::model::ZrSecBasemap& page)
{
    if (const std::optional<zr::model::D2DBox> inside = MainViewRect(page.GetPageSetup()))
        return *inside;
    return *page.GetPageRect();
}

void FitNewSectionMapToLayer(zr::model::ZrSecBasemap& page, int mapViewId, const zr::model::D2DBox& layerRect)
{
    // An empty rectangle or an unknown view id leaves the page as it was.
    if (layerRect.IsEmpty())
        return;
    zr::model::ParentName* mapView = page.GetViewById(mapViewId);
    if (!mapView)
        return;
    mapView->rcView = layerRect;
    if (zr::model::ParentName* group = page.GetViewById(mapView->nParentId))
        group->rcView = layerRect;
    if (zr::model::ParentName* main = page.GetViewById(1))
        main->rcView = layerRect;
    zr::model::PageSetupParam setup = page.GetPageSetup();
    // Margins stay and only the paper size changes: a layer 100 wide with margins of 10 and 15
    // gives a width of 125.
    setup.dWidth = setup.dLeftMargin + setup.dRightMargin + (layerRect.xmax - layerRect.xmin);
    setup.dHeight = setup.dTopMargin + setup.dBottomMargin + (layerRect.ymax - layerRect.ymin);
    page.SetPageSetup(setup);
    page.RescaleView(mapViewId, layerRect, layerRect);
}

void FitNewSectionMapWhenPlaced(SectionLayerJob& job)
{
    // The former place step is moved into the new one, which calls it first; `layerRect` is
    // copied, so the job keeps its own.
    auto place = std::move(job.place);
    auto rectOf = job.layerRect;
    job.place = [place = std::move(place), rectOf](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap& page,
                                                   QString& why) {
        // A failed placement returns before the page is touched, with the reason left in `why`.
        if (place && !place(layer, page, why))
            return false;
        FitNewSectionMapToLayer(page, layer.GetViewId(), rectOf ? rectOf(layer) : *layer.GetMapExtent());
        return true;
    };
}

std::optional<SectionBuildTarget> SectionChartBuildHooks::ChartMap(SectionTarget target,
                                                                  zr::model::D2DBox& frame) const
{
    std::optional<SectionBuildTarget> map = FindSectionBuildTarget(m_targets, target);
    if (!map || !map->page)
        return std::nullopt;
    frame = target == SectionTarget::NewMap ? NewSectionMapFrame(*map->page) : *map->page->GetPageRect();
    return map;
}

bool SectionChartBuildHooks::BuildChart(QWidget& dialog, ZrDataBase* db, const SectionBuildTarget& map,
                                        SectionTarget target, SectionLayerJob job, const ChartNames& names,
                                        SectionTarget placement, int viewId)
{
    job.lineName = names.line;
    job.groupName = names.group;
    job.mapName = names.map;
    // `target` decides only whether the page is fitted; where the layer goes is `placement`. The
    // wrapping must come before the job is moved into the list below.
    if (target == SectionTarget::NewMap)
        FitNewSectionMapWhenPlaced(job);
    std::vector<SectionLayerJob> jobs;
    jobs.push_back(std::move(job));
    m_outcome = RunDialogBuild(dialog, map, db, placement, viewId, m_runner, m_busyKey, jobs);
    return m_outcome.placed > 0;
}

} // namespace zr::section
