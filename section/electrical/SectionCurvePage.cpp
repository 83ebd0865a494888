#include "section/electrical/SectionCurvePage.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/PageSetupResult.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QString>

#include <optional>
#include <utility>

namespace zr::section {

zr::model::D2DBox NewSectionMapFrame(zr::model::ZrSecBasemap& page)
{
    if (const std::optional<zr::model::D2DBox> inside = MainViewRect(page.GetPageSetup()))
        return *inside;
    return *page.GetPageRect();
}

void FitNewSectionMapToLayer(zr::model::ZrSecBasemap& page, int mapViewId, const zr::model::D2DBox& layerRect)
{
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
    setup.dWidth = setup.dLeftMargin + setup.dRightMargin + (layerRect.xmax - layerRect.xmin);
    setup.dHeight = setup.dTopMargin + setup.dBottomMargin + (layerRect.ymax - layerRect.ymin);
    page.SetPageSetup(setup);
    page.RescaleView(mapViewId, layerRect, layerRect);
}

void FitNewSectionMapWhenPlaced(SectionLayerJob& job)
{
    auto place = std::move(job.place);
    auto rectOf = job.layerRect;
    job.place = [place = std::move(place), rectOf](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap& page,
                                                   QString& why) {
        if (place && !place(layer, page, why))
            return false;
        FitNewSectionMapToLayer(page, layer.GetViewId(), rectOf ? rectOf(layer) : *layer.GetMapExtent());
        return true;
    };
}

} // namespace zr::section
