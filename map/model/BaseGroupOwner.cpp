#include "BaseGroupOwner.h"

#include "CBaseGroup.h"

namespace zr::model {

double OwnerScaleX(ZrBase* page)
{
    (void)page;
    return 1.0;
}

D2DBox OwnerMapDataRect(ZrBase* page)
{
    (void)page;
    return D2DBox();
}

D2DBox OwnerPageRect(ZrBase* page)
{
    (void)page;
    return D2DBox();
}

MapDrawContext* OwnerDrawContext(ZrBase* page)
{
    (void)page;
    return nullptr;
}

void OwnerShowVisibility(ZrBase* page, const CBaseGroup& group)
{
    (void)page;
    (void)group;
}

} // namespace zr::model
