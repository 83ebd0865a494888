// Pasting copied layers into a section page: plan-map views and layers
// (converted to page centimetres), section views with their subtrees, lone
// layers, and merging the sections of one section group into another. The
// copies the clipboard holds are cloned, so the clipboard's own objects are
// never taken over; each paste is one step of the section history.
#include "ZrSecBasemap.h"

#include "CBaseGroup.h"
#include "CSecHTYStack.h"
#include "Geometry.h"
#include "MapGroupType.h"
#include "ZrGrid.h"

#include "libs/raster/image/CmImage.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zr::model {

namespace {

const char* const kBaseMapName = "Base Map";

QString Tr(const char* text)
{
    return QCoreApplication::translate("ZrSecBasemap", text);
}

void SetMessage(QString* message, const QString& text)
{
    if (message)
        *message = text;
}

// The colours and class values of a grid layer's image, as a colour legend
// shows them: colour i from the i-th byte triple of the template (red in the
// low byte), value i the upper bound of class i.
void GridLegendEntries(const CBaseGroup& grid, std::vector<std::int32_t>& colors, std::vector<double>& values)
{
    colors.clear();
    values.clear();
    const auto* g = dynamic_cast<const ZrGrid*>(&grid);
    const CmImage* image = g ? g->GetImage() : nullptr;
    if (!image)
        return;
    const int count = image->GetColorCount();
    const unsigned char* bytes = image->GetClrTmpl();
    if (count <= 0 || !bytes)
        return;
    colors.reserve(static_cast<size_t>(count));
    values.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const unsigned char* t = bytes + 3 * static_cast<size_t>(i);
        colors.push_back(static_cast<std::int32_t>(t[0] | (t[1] << 8) | (t[2] << 16)));
        double lower = 0.0;
        double upper = 0.0;
        image->GetGrdRangeForClrIndex(i, lower, upper);
        values.push_back(upper);
    }
}

QString IdsExhaustedMessage()
{
    return Tr("The page has no free view id left.");
}

} // namespace

QString ZrSecBasemap::UniqueViewName(const QString& name, int parentId) const
{
    // Restart the scan after every change of the candidate, so that a later
    // sibling with an earlier number is still seen.
    QString candidate = name;
    int next = 1;
    for (bool clash = true; clash;) {
        clash = false;
        for (const ParentName& v : m_views) {
            if (v.nParentId == parentId && v.strName.compare(candidate, Qt::CaseInsensitive) == 0) {
                candidate = QStringLiteral("%1_%2").arg(name).arg(next++);
                clash = true;
                break;
            }
        }
    }
    return candidate;
}

int ZrSecBasemap::NextViewOrder(std::int64_t step) const
{
    // After views have left the page the count can lie below orders in use:
    // a new view must still come after every sibling it joins.
    std::int64_t next = GetViewCount();
    for (const ParentName& v : m_views)
        next = std::max(next, std::int64_t(v.nOrder) + 1);
    return static_cast<int>(std::min<std::int64_t>(next + step, std::numeric_limits<int>::max()));
}

ParentName* ZrSecBasemap::FindTopBaseMap()
{
    for (ParentName& v : m_views) {
        if (v.nParentId == -1 && v.strName.compare(QLatin1String(kBaseMapName), Qt::CaseInsensitive) == 0)
            return &v;
    }
    return nullptr;
}

ParentName ZrSecBasemap::NewBaseMapRecord() const
{
    ParentName v;
    v.strName = QLatin1String(kBaseMapName);
    v.nId = std::max(GetMaxViewId(), 0) + 1;
    v.nParentId = -1;
    v.nOrder = NextViewOrder(0);
    v.nKind = kViewKindItem;
    return v;
}

CBaseGroup* ZrSecBasemap::StorePastedClone(std::unique_ptr<CBaseGroup> clone)
{
    const QString name = clone->name;
    const int viewId = clone->GetViewId();
    QString key = ViewGroupKey(name, viewId);
    // A taken key gives "<name>_<n>" with the first free n, so that the key
    // stays the name and the view id joined by an underscore.
    for (int n = 1; m_groups.count(key); ++n) {
        clone->name = QStringLiteral("%1_%2").arg(name).arg(n);
        key = ViewGroupKey(clone->name, viewId);
    }
    bool added = false;
    CBaseGroup* stored = StoreGroup(key, std::move(clone), added);
    if (stored && stored->type == kGroupTypeGrid) {
        // The clone must not share the source's property file: a change of
        // its colours would change the other map.
        if (auto* grid = dynamic_cast<ZrGrid*>(stored))
            if (CmImage* image = grid->GetImage()) {
                image->SetPropertyPath(GridPropertyPath(key));
                image->SaveGridProperty();
            }
    }
    return stored;
}

void ZrSecBasemap::FollowUpPastedItem(CBaseGroup& clone, const SecPasteHooks& hooks)
{
    if (clone.type == kGroupTypeMapScaleBar) {
        if (!hooks.selectScaleView)
            return;
        std::vector<int> plans;
        GetChildViews(-1, plans);
        plans.erase(std::remove_if(plans.begin(), plans.end(),
                                   [this](int id) {
                                       const ParentName* v = GetViewById(id);
                                       return !v || v->nKind != kViewKindPlan;
                                   }),
                    plans.end());
        if (plans.empty())
            return;
        const int chosen = hooks.selectScaleView(plans);
        const ParentName* view = chosen == -1 ? nullptr : GetViewById(chosen);
        if (!view)
            return;
        const QString viewName = view->strName;
        const double scale = view->dScale;
        // A name taken in the view keeps the old one: the bar is still bound.
        RenameGroup(&clone, QStringLiteral("%1_%2").arg(clone.name, viewName));
        if (hooks.bindScaleBar)
            hooks.bindScaleBar(clone, chosen, scale);
        return;
    }
    if (clone.type == kGroupTypeLegend) {
        if (!hooks.selectLegendGrid)
            return;
        std::vector<CBaseGroup*> grids;
        for (const auto& [key, g] : m_groups) {
            if (g && g->type == kGroupTypeGrid)
                grids.push_back(g.get());
        }
        if (grids.empty())
            return;
        CBaseGroup* grid = hooks.selectLegendGrid(grids);
        if (!grid || std::find(grids.begin(), grids.end(), grid) == grids.end())
            return;
        std::vector<std::int32_t> colors;
        std::vector<double> values;
        GridLegendEntries(*grid, colors, values);
        if (hooks.bindLegend)
            hooks.bindLegend(clone, grid->GetViewId(), colors, values);
    }
}

bool ZrSecBasemap::PastePlanMapLayers(int targetViewId, std::vector<ParentName>& views,
                                      std::vector<CBaseGroup*>& groups, int kind, const SecPasteHooks& hooks,
                                      QString* message)
{
    if (views.empty() && groups.empty())
        return false;
    // A damaged file can hold ids up to the largest int: a new id past it
    // would wrap onto ids in use.
    if (GetMaxViewId() == std::numeric_limits<int>::max()) {
        SetMessage(message, IdsExhaustedMessage());
        return false;
    }

    // 1. The view that receives the layers, and the views the paste adds
    // (what the history removes again on Undo).
    std::vector<ParentName> created;
    int receivingId = -1;
    if (kind == 1 || kind == 5) {
        if (const ParentName* base = FindTopBaseMap()) {
            receivingId = base->nId;
        } else {
            ParentName v = NewBaseMapRecord();
            if (!views.empty()) {
                const ParentName& copied = views.front();
                v.bVisible = copied.bVisible;
                v.bShowFrame = copied.bShowFrame;
                v.bMovable = copied.bMovable;
                v.nImage = copied.nImage;
                v.rcView = copied.rcView;
            }
            created.push_back(v);
        }
    } else if (views.empty()) {
        // A lone layer goes into the selected view; the top of the tree is
        // not a view that could hold it.
        if (!GetViewById(targetViewId)) {
            SetMessage(message, Tr("Select a view to paste the layer into."));
            return false;
        }
        receivingId = targetViewId;
    } else {
        if (targetViewId != -1 && !GetViewById(targetViewId)) {
            SetMessage(message, Tr("Select a view to paste the layer into."));
            return false;
        }
        ParentName v = views.front();
        v.strName = UniqueViewName(v.strName, targetViewId);
        v.nId = GetMaxViewId() + 1;
        v.nParentId = targetViewId;
        v.nOrder = NextViewOrder(0);
        created.push_back(v);
    }
    if (!created.empty()) {
        receivingId = created.front().nId;
        m_views.push_back(created.front());
    }
    const ParentName* receiving = GetViewById(receivingId);
    const QString receivingName = receiving ? receiving->strName : QString();

    // 2. Clones in page units, drawn after the layers already there.
    const int firstOrder = GetGroupCount();
    std::vector<CBaseGroup*> clones;
    clones.reserve(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        const CBaseGroup* source = groups[i];
        if (!source)
            continue;
        std::unique_ptr<CBaseGroup> clone = CloneGroupToPage(source);
        // A copy off any page can only come across as it is when it is in
        // page units already; data coordinates without their map are lost.
        if (!clone && source->GetCoordKind() != kCoordData)
            clone = CloneGroup(source);
        if (!clone)
            continue;
        clone->SetOwner(this);
        clone->drawOrder = firstOrder + static_cast<int>(i);
        clone->SetViewId(receivingId);
        clone->SetViewName(receivingName);
        if (CBaseGroup* stored = StorePastedClone(std::move(clone)))
            clones.push_back(stored);
    }

    // 3. Scale bars and legends bind to what the page shows.
    for (CBaseGroup* clone : clones)
        FollowUpPastedItem(*clone, hooks);

    // 4. One history step; the clipboard's arrays are spent.
    FinishPaste(created, clones, views, groups);
    return true;
}

bool ZrSecBasemap::MergeViews(int targetViewId, std::vector<ParentName>& views, std::vector<CBaseGroup*>& groups,
                              int kind, QString* message)
{
    if (views.empty() && groups.empty())
        return false;
    // Every shifted id and parent id must stay an int (ids of a damaged file
    // can be anything); the Base Map made below takes one id more.
    {
        const std::int64_t offset = std::int64_t(GetMaxViewId()) + 2;
        const auto fits = [](std::int64_t v) {
            return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        };
        bool ok = fits(offset);
        for (const ParentName& v : views)
            ok = ok && fits(v.nId + offset) && fits(v.nParentId + offset);
        if (!ok) {
            SetMessage(message, IdsExhaustedMessage());
            return false;
        }
    }

    // 1. The target: the page's "Base Map" for its items, else the selected
    // view, which must exist for anything but a whole view at the top.
    std::vector<ParentName> created;
    int target = targetViewId;
    if (kind == 5) {
        if (const ParentName* base = FindTopBaseMap()) {
            target = base->nId;
        } else {
            created.push_back(NewBaseMapRecord());
            target = created.front().nId;
        }
    } else if ((views.empty() || target != -1) && !GetViewById(target)) {
        SetMessage(message, Tr("Select a view to paste the layer into."));
        return false;
    }
    if (!created.empty())
        m_views.push_back(created.front());

    // 2. Ids past the largest id of the page, so no copy meets a view there.
    const int offset = GetMaxViewId() + 1;
    for (size_t i = 0; i < views.size(); ++i) {
        views[i].nId += offset;
        views[i].nParentId += offset;
        views[i].nOrder = NextViewOrder(static_cast<std::int64_t>(i));
    }

    // 3. The top of the copied subtree goes under the target: the record
    // whose parent is not among the copies (a source parent's id can be
    // larger than its children's); of several, the smallest parent id, the
    // later record on ties.
    int topId = -1;
    QString topName;
    if (!views.empty()) {
        std::unordered_set<int> copiedIds;
        for (const ParentName& v : views)
            copiedIds.insert(v.nId);
        auto isRoot = [&](const ParentName& v) { return copiedIds.count(v.nParentId) == 0; };
        const bool anyRoot = std::any_of(views.begin(), views.end(), isRoot);
        size_t top = views.size();
        for (size_t i = 0; i < views.size(); ++i) {
            if (anyRoot && !isRoot(views[i]))
                continue;
            if (top == views.size() || views[i].nParentId <= views[top].nParentId)
                top = i;
        }
        views[top].strName = UniqueViewName(views[top].strName, target);
        views[top].nParentId = target;
        topId = views[top].nId;
        topName = views[top].strName;
    }

    // 4. The records.
    m_views.insert(m_views.end(), views.begin(), views.end());
    created.insert(created.end(), views.begin(), views.end());

    // 5. The clones, filed under the shifted views (a lone layer under the target).
    const ParentName* targetView = GetViewById(target);
    const QString targetName = targetView ? targetView->strName : QString();
    const int firstGroupOrder = GetGroupCount();
    std::vector<CBaseGroup*> clones;
    clones.reserve(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        std::unique_ptr<CBaseGroup> clone = CloneGroup(groups[i]);
        if (!clone)
            continue;
        clone->SetOwner(this);
        clone->drawOrder = firstGroupOrder + static_cast<int>(i);
        if (views.empty()) {
            clone->SetViewId(target);
            clone->SetViewName(targetName);
        } else {
            // A layer whose view id cannot be shifted belongs to no copied view.
            const std::int64_t shifted = std::int64_t(clone->GetViewId()) + offset;
            if (shifted > std::numeric_limits<int>::max())
                continue;
            clone->SetViewId(static_cast<int>(shifted));
            if (clone->GetViewId() == topId)
                clone->SetViewName(topName);
        }
        if (CBaseGroup* stored = StorePastedClone(std::move(clone)))
            clones.push_back(stored);
    }

    // 6. A section group closes its sections up around the newcomer.
    if (!views.empty() && target >= 0)
        ArrangeChildViews(target);

    // 7. One history step; the clipboard's arrays are spent.
    FinishPaste(created, clones, views, groups);
    return true;
}

void ZrSecBasemap::FinishPaste(const std::vector<ParentName>& created, const std::vector<CBaseGroup*>& clones,
                               std::vector<ParentName>& views, std::vector<CBaseGroup*>& groups)
{
    if (CSecHTYStack* history = GetHistory())
        history->RecordCreateViews(created, clones);
    views.clear();
    groups.clear();
    NoteGroupsChanged();
    RebuildLayerTree(true);
}

bool ZrSecBasemap::MergeSectionGroup(int sourceId, int targetId, QString* message)
{
    if (sourceId == targetId) {
        SetMessage(message, Tr("Cannot merge with itself!"));
        return false;
    }
    if (!GetViewById(sourceId) || !GetViewById(targetId))
        return false;

    // Copies of the sections go under the target, one history step each.
    std::vector<int> children;
    GetChildViews(sourceId, children);
    std::vector<ParentName> views;
    std::vector<CBaseGroup*> groups;
    for (int child : children) {
        if (!GetViewById(child))
            continue;
        GetViewSubtree(child, views, groups);
        MergeViews(targetId, views, groups, kViewKindSection, nullptr);
    }

    // The source group leaves the page into a record that brings it back.
    GetViewSubtree(sourceId, views, groups);
    std::vector<std::unique_ptr<CBaseGroup>> layers;
    layers.reserve(groups.size());
    for (CBaseGroup* g : groups) {
        if (std::unique_ptr<CBaseGroup> owned = DetachGroup(g))
            layers.push_back(std::move(owned));
    }
    if (CSecHTYStack* history = GetHistory())
        history->RecordDeleteViews(views, std::move(layers));
    DetachView(sourceId);
    NoteGroupsChanged();
    RebuildLayerTree(true);
    return true;
}

} // namespace zr::model
