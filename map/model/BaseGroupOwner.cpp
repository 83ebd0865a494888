#include "BaseGroupOwner.h"

#include "CBaseGroup.h"
#include "ZrBase.h"
#include "ZrLayerTree.h"

#include <cmath>

namespace zr::model {

double OwnerScaleX(ZrBase* page)
{
    // A page whose scale is not set up yet (0) would size every symbol to
    // nothing; such a page counts as no page.
    const double scale = page ? page->GetScaleX() : 1.0;
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

D2DBox OwnerMapDataRect(ZrBase* page)
{
    return page ? *page->GetMapDataRect() : D2DBox();
}

bool OwnerIsChanging(const ZrBase* page) { return page && page->IsChanging(); }

D2DBox OwnerPageRect(ZrBase* page)
{
    return page ? *page->GetPageRect() : D2DBox();
}

MapDrawContext* OwnerDrawContext(ZrBase* page)
{
    return page ? page->GetDrawContext() : nullptr;
}

void OwnerShowVisibility(ZrBase* page, const CBaseGroup& group)
{
    if (!page || !group.treeItem)
        return;
    if (ZrLayerTree* tree = page->GetLayerTree())
        tree->SetCheck(group.treeItem, group.visible);
}

} // namespace zr::model
