// The page operations the section dialogs call.
#include "section/dialogs/SecModelCalls.h"

#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"

#include <vector>

namespace zr::section {

void MergeViewsInto(zr::model::ZrSecBasemap& page, int targetId, std::vector<zr::model::ParentName>& views,
                    std::vector<zr::model::CBaseGroup*>& groups)
{
    page.MergeViews(targetId, views, groups, kMergeSectionKind);
}

} // namespace zr::section
