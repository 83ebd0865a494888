/*
 * Decides from a layer's type, coordinate kind and image whether its size is locked.
 */
#include "map/view/MapSelectRules.h"

#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrGrid.h"

namespace zr {

bool MapIsFixedSizeGrid(model::CBaseGroup* group)
{
    auto* grid = dynamic_cast<model::ZrGrid*>(group);
    // A null group fails the cast too, so `group` is not read then.
    if (!grid || group->GetCoordKind() != model::kCoordData)
        return false;
    const CmImage* image = grid->GetImage();
    return !image || image->IsGrdImg();
}

} // namespace zr
