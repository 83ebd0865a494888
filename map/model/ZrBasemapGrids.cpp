// The grid layers of a plan page: lookups and their property files.
#include "ZrBasemap.h"

#include "CBaseGroup.h"
#include "MapGroupType.h"
#include "PageGroupSupport.h"
#include "ZrGrid.h"

#include "libs/raster/image/CmImage.h"

namespace zr::model {

void ZrBasemap::MoveGridProperty(CBaseGroup& group, const QString& newName)
{
    MoveGridPropertyFile(group, GridPropertyPath(newName));
}

// First means first in the iteration order of m_groups, not in draw order, and hidden grids count
// too. A group with the grid type code whose class is not ZrGrid is passed over.
ZrGrid* ZrBasemap::FindFirstGrid() const
{
    for (const auto& [key, g] : m_groups) {
        if (g->type == kGroupTypeGrid)
            if (auto* grid = dynamic_cast<ZrGrid*>(g.get()))
                return grid;
    }
    return nullptr;
}

// A visible preferred grid wins, but only if this page holds it; otherwise the result is null, not
// some other grid. A preferred group that is null, hidden or no grid falls through to the first
// visible grid. Only the group's own flag counts here, not its view's.
ZrGrid* ZrBasemap::FindVisibleGrid(CBaseGroup* preferred) const
{
    auto isVisibleGrid = [](CBaseGroup* g) -> ZrGrid* {
        if (!g || g->type != kGroupTypeGrid || !g->visible)
            return nullptr;
        return dynamic_cast<ZrGrid*>(g);
    };
    if (ZrGrid* grid = isVisibleGrid(preferred)) {
        for (const auto& [key, g] : m_groups) {
            if (g.get() == preferred)
                return grid;
        }
        return nullptr;
    }
    for (const auto& [key, g] : m_groups) {
        if (ZrGrid* grid = isVisibleGrid(g.get()))
            return grid;
    }
    return nullptr;
}

void ZrBasemap::DeleteGridPropertyFiles()
{
    for (auto& [key, g] : m_groups) {
        if (g->type != kGroupTypeGrid)
            continue;
        if (auto* grid = dynamic_cast<ZrGrid*>(g.get()))
            if (CmImage* image = grid->GetImage())
                image->DeleteGridProperty();
    }
}

// Every grid layer with the old path is changed, so two layers sharing one file stay together. The
// comparison ignores case, and true means at least one layer matched.
bool ZrBasemap::ReplaceGridPath(const QString& oldPath, const QString& newPath)
{
    bool changed = false;
    for (auto& [key, g] : m_groups) {
        if (g->type != kGroupTypeGrid)
            continue;
        auto* grid = dynamic_cast<ZrGrid*>(g.get());
        if (grid && grid->GetGridPath().compare(oldPath, Qt::CaseInsensitive) == 0) {
            grid->SetGridPath(newPath);
            changed = true;
        }
    }
    return changed;
}

} // namespace zr::model
