#include "section/electrical/SectionCurvePage.h"

#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/PageSetupResult.h"

#include <optional>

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

} // namespace zr::section
