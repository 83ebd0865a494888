// The page operations the section dialogs call. MergeViewsInto carries the
// merge of section views until the page offers it itself; then its body
// becomes the one call.
#include "section/dialogs/SecModelCalls.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <vector>

namespace zr::section {

using zr::model::CBaseGroup;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

void MergeViewsInto(ZrSecBasemap& page, int targetId, std::vector<ParentName>& views,
                    std::vector<CBaseGroup*>& groups)
{
    // Only whole subtrees come this way: a lone layer would need a free
    // name in its target view first.
    if (views.empty()) {
        groups.clear();
        return;
    }
    // New ids start past the largest one, so that none can meet an id the
    // page already uses.
    long long lowest = LLONG_MAX;
    long long highest = LLONG_MIN;
    for (const ParentName& view : views) {
        lowest = std::min<long long>(lowest, std::min(view.nId, view.nParentId));
        highest = std::max<long long>(highest, std::max(view.nId, view.nParentId));
    }
    const long long offset = static_cast<long long>(page.GetMaxViewId()) + 1 - std::min(0LL, lowest);
    if (highest + offset > INT_MAX) {
        views.clear();
        groups.clear();
        return;
    }
    const int shift = static_cast<int>(offset);
    // Places after every sibling order in use: the count of views would
    // meet orders already given once views have left the page.
    int nextOrder = page.GetViewCount();
    for (const ParentName& view : page.Views())
        nextOrder = std::max(nextOrder, view.nOrder + 1);
    int top = -1;
    for (std::size_t i = 0; i < views.size(); ++i) {
        ParentName& view = views[i];
        view.nId += shift;
        view.nParentId += shift;
        view.nOrder = nextOrder + static_cast<int>(i);
        if (top < 0 || view.nParentId <= views[static_cast<std::size_t>(top)].nParentId)
            top = static_cast<int>(i);
    }
    {
        ParentName& head = views[static_cast<std::size_t>(top)];
        head.strName = FreeSectionViewName(page, head.strName, targetId);
        head.nParentId = targetId;
    }
    page.AddViews(views);

    std::vector<CBaseGroup*> clones;
    for (const CBaseGroup* group : groups) {
        std::unique_ptr<CBaseGroup> clone = zr::model::CloneGroup(group);
        if (!clone)
            continue;
        const int viewId = group->GetViewId() + shift;
        QString viewName = group->GetViewName();
        const ParentName& head = views[static_cast<std::size_t>(top)];
        if (viewId == head.nId)
            viewName = head.strName;
        const QString name = clone->GetName();
        if (CBaseGroup* added = page.AddGroup(name, std::move(clone), viewName, viewId, false))
            clones.push_back(added);
    }
    if (targetId >= 0)
        page.ArrangeChildViews(targetId);
    if (zr::model::CSecHTYStack* history = page.GetHistory())
        history->RecordCreateViews(views, clones);
    views.clear();
    groups.clear();
    page.RebuildLayerTree(true);
}

} // namespace zr::section
