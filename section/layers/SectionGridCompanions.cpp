#include "section/layers/SectionGridCompanions.h"

#include <memory>

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionGrid.h"

namespace zr::section {

zr::model::CBaseGroup* FindOrAddSectionGridCompanion(CSectionGrid& grid, const QString& name, int type)
{
    using namespace zr::model;
    auto* page = dynamic_cast<ZrSecBasemap*>(grid.GetOwner());
    if (!page)
        return nullptr;
    if (CBaseGroup* found = page->FindGroupInView(name, grid.GetViewId()); found && found->type == type) {
        found->SetViewName(grid.GetViewName());
        found->ClearFeatures();
        return found;
    }
    auto made = type == kGroupTypeBase ? std::make_unique<CBaseGroup>() : CreateGroupForType(type);
    if (!made)
        return nullptr;
    made->name = name;
    made->type = type;
    made->SetCoordKind(kCoordPageUnits);
    return page->AddGroup(name, std::move(made), grid.GetViewName(), grid.GetViewId(), false);
}

// The companions below are connected to their layer classes (the section
// legend, axis and point-location layers) as those land; until then a
// build places the grid, its title, strike symbol and clip outline only.

void PlaceSectionGridLegend(CSectionGrid& grid, const zr::model::D2DBox& rect, const SectionGridCompanionStyle& style)
{
    (void)grid;
    (void)rect;
    (void)style;
}

void PlaceSectionGridAxis(CSectionGrid& grid, bool horizontal, const QString* title, double tickStep,
                          const SectionGridCompanionStyle& style)
{
    (void)grid;
    (void)horizontal;
    (void)title;
    (void)tickStep;
    (void)style;
}

void PlaceSectionGridPointLocation(CSectionGrid& grid, const zr::model::D2DBox& strip, double elevationOffset)
{
    (void)grid;
    (void)strip;
    (void)elevationOffset;
}

} // namespace zr::section
