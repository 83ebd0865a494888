/*
 * Arranges a page's groups into views: a view is a top-level item of the layer tree and its groups
 * are the items below it. A group is drawn when its own flag and its view's flag are both on, the
 * current group being drawn regardless. Tree order becomes draw order, and Draw paints it
 * backwards so that the top item ends up above the rest. PrepareForDraw has to come before a
 * background Draw, which just reads the view flags.
 */
#include "ZrBasemap.h"

#include "CBaseGroup.h"
#include "Feature.h"
#include "MapDrawContext.h"
#include "MapGroupType.h"
#include "MapProgress.h"
#include "PageGroupSupport.h"
#include "ZrHtyStack.h"
#include "ZrLayerTree.h"

#include "libs/raster/image/CComUtil.h"
#include "platform/paths/ZrPath.h"

#include <algorithm>
#include <optional>

namespace zr::model {

namespace {
bool IsAllView(const QString& view) { return view.compare(kViewAll, Qt::CaseInsensitive) == 0; }
} // namespace

ZrBasemap::ZrBasemap()
    : m_history(std::make_unique<ZrHtyStack>())
{
    // Zero keys groups by name alone, so a name occurs once on the page, whatever the view;
    // RenameGroup looks groups up on that ground.
    m_keyedByView = 0;
    m_rangeNeedsTransform = 0;
    m_history->SetOwner(this);
}

// The history goes before the groups: its records may point at them.
ZrBasemap::~ZrBasemap() { m_history.reset(); }

double ZrBasemap::SetScale(double scaleX, double scaleY)
{
    // A page that was never laid out has no scale to keep the denominator
    // proportional to; it then stays as it is instead of becoming inf/NaN.
    if (m_scaleX != 0.0)
        m_scaleDenominator = m_scaleDenominator / m_scaleX * scaleX;
    // Stored after the division above, which needs the old value: a denominator of 10000 at scale
    // 100 becomes 5000 at scale 50. The vertical scale has no part in it.
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    return m_scaleDenominator;
}

CBaseGroup* ZrBasemap::AddGroupToView(const QString& key, std::unique_ptr<CBaseGroup> group, bool first)
{
    bool added = false;
    CBaseGroup* g = StoreGroup(key, std::move(group), added);
    // A null group or one the page already holds leaves tree, name and draw order as they were.
    if (!added)
        return g;
    // The name must equal the key, because DetachGroup finds the map entry through the group's
    // name.
    g->name = key;
    if (m_layerTree) {
        ZrTreeItem view = GetViewItem(g->GetViewName());
        ZrTreeItem item = m_layerTree->InsertItem(key, kTreeImageGroup, view, first);
        if (g->type == kGroupTypeGrid || g->type == kGroupTypeSectionGrid)
            m_layerTree->SetItemImage(item, kTreeImageGrid);
        m_layerTree->SetItemGroup(item, g);
        m_layerTree->Expand(view);
        m_layerTree->SetCheck(item, g->visible);
        g->treeItem = item;
        UpdateDrawOrder();
    } else {
        // The group is counted already, so the fourth one gets order 3. Higher orders are painted
        // earlier, so it lands beneath groups with lower ones.
        g->drawOrder = GetGroupCount() - 1;
    }
    return g;
}

CBaseGroup* ZrBasemap::AddGroup(std::unique_ptr<CBaseGroup> group)
{
    if (!group)
        return nullptr;
    // Read in a statement of its own: among the arguments of one call, the pointer could be moved
    // away before the name is read.
    const QString key = group->GetName();
    return AddGroupToView(key, std::move(group), false);
}

ZrTreeItem ZrBasemap::GetViewItem(const QString& view)
{
    if (!m_layerTree)
        return nullptr;
    for (ZrTreeItem item = m_layerTree->GetRootItem(); item; item = m_layerTree->GetNextSiblingItem(item)) {
        if (m_layerTree->GetItemText(item) == view)
            return item;
    }
    ZrTreeItem item = m_layerTree->InsertItem(view, kTreeImageView, nullptr, view != kViewData);
    auto flag = m_viewVisible.find(view);
    // A view without a flag starts shown; a flag from an earlier tree is kept, so a hidden view
    // stays hidden after a rebuild.
    if (flag == m_viewVisible.end())
        flag = m_viewVisible.emplace(view, true).first;
    m_layerTree->SetCheck(item, flag->second);
    m_viewMovable.try_emplace(view, false);
    // The tree gets the address of the flag inside m_viewVisible, so that entry must not be erased
    // while the item exists.
    m_layerTree->SetItemViewFlag(item, &flag->second);
    return item;
}

std::vector<CBaseGroup*> ZrBasemap::GroupsInDrawOrder() const
{
    std::vector<CBaseGroup*> list;
    list.reserve(m_groups.size());
    for (const auto& [key, g] : m_groups)
        list.push_back(g.get());
    // Stable: equal draw orders keep key order.
    std::stable_sort(list.begin(), list.end(),
                     [](const CBaseGroup* a, const CBaseGroup* b) { return a->drawOrder < b->drawOrder; });
    return list;
}

void ZrBasemap::RebuildLayerTree(bool redraw)
{
    if (!m_layerTree)
        return;
    // Expects an empty tree, or the groups would appear twice. Draw orders are not renumbered:
    // groups 0, 1, 2 lying in views A, B, A keep them until the next UpdateDrawOrder, which counts
    // view by view.
    for (CBaseGroup* g : GroupsInDrawOrder()) {
        ZrTreeItem view = GetViewItem(g->GetViewName());
        const int type = g->type;
        const int image = (type == kGroupTypeGrid || type == kGroupTypeSectionGrid) ? kTreeImageGrid : kTreeImageGroup;
        ZrTreeItem item = m_layerTree->InsertItem(g->GetName(), image, view, false);
        g->treeItem = item;
        m_layerTree->Expand(view);
        m_layerTree->SetCheck(item, g->visible);
        m_layerTree->SetItemGroup(item, g);
    }
    if (redraw)
        m_layerTree->Redraw();
}

bool ZrBasemap::Draw(QPainter* painter, MapDrawContext* context)
{
    // A background drawing reports to its own feedback, never to the
    // global display (which belongs to the user-interface thread).
    const bool background = DrawsInBackground(context);
    std::optional<ScopedGlobalProgress> progress;
    if (!background)
        progress.emplace(1000);
    const std::vector<CBaseGroup*> list = GroupsInDrawOrder();
    // Backwards, so the group with order 0 is painted after those with higher orders and covers
    // them.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CBaseGroup* g = *it;
        if (g->GetName() == m_currentGroupName)
            continue;
        // ViewVisible may add a missing flag; a background drawing uses the lookup that writes
        // nothing.
        const bool shown = background ? IsViewShown(g->GetViewName()) : ViewVisible(g->GetViewName());
        if (!shown || !g->visible)
            continue;
        if (DrawCancelled(context) || !DrawPageGroup(*g, painter, context))
            return false;
    }
    // The current group stays on top, even while it or its view is hidden.
    if (CBaseGroup* current = FindGroup(m_currentGroupName)) {
        if (DrawCancelled(context))
            return false;
        DrawPageGroup(*current, painter, context);
    }
    if (DrawCancelled(context))
        return false;
    if (!DrawsInBackground(context))
        StepGlobalProgress(100, 100);
    return true;
}

void ZrBasemap::PrepareForDraw()
{
    for (const auto& [key, g] : m_groups) {
        if (!g)
            continue;
        // Looking a view up makes its entry (hidden) as drawing always did;
        // done here so that drawing itself only reads the flags.
        ViewVisible(g->GetViewName());
        g->PrepareDrawCaches();
    }
}

bool ZrBasemap::IsViewShown(const QString& view) const
{
    // A view without an entry counts as hidden, and no entry is made for it.
    const auto it = m_viewVisible.find(view);
    return it != m_viewVisible.end() && it->second;
}

bool ZrBasemap::CountsForFullExtent(const CBaseGroup& group) const
{
    if (!group.visible)
        return false;
    auto it = m_viewVisible.find(group.GetViewName());
    return it != m_viewVisible.end() && it->second;
}

D2DBox* ZrBasemap::GetFullExtent(bool withPaper) { return ZrBase::GetFullExtent(withPaper); }

D2DBox ZrBasemap::GetViewExtent(const QString& view) const
{
    D2DBox box;
    const bool all = IsAllView(view);
    for (const auto& [key, g] : m_groups) {
        if (!all && g->GetViewName() != view)
            continue;
        // Hidden groups count here too, unlike in GetFullExtent.
        const D2DBox* e = g->GetMapExtent();
        if (e && !e->IsEmpty())
            box.Union(*e);
    }
    return box.IsEmpty() ? m_pageRect : box;
}

std::vector<CBaseGroup*> ZrBasemap::GetViewGroups(const QString& view) const
{
    std::vector<CBaseGroup*> list = GroupsInDrawOrder();
    if (!IsAllView(view)) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const CBaseGroup* g) {
                                      return g->GetViewName().compare(view, Qt::CaseInsensitive) != 0;
                                  }),
                   list.end());
    }
    return list;
}

bool ZrBasemap::IsGroupShown(const CBaseGroup* group)
{
    if (!group || !group->visible)
        return false;
    return ViewVisible(group->GetViewName());
}

CBaseGroup* ZrBasemap::PickGroup(const D2DPoint& point, CBaseGroup* preferred)
{
    return PickSmallestGroupAt(m_groups, point, preferred, [this](const CBaseGroup* g) { return IsGroupShown(g); });
}

QString ZrBasemap::PickGroupName(const D2DPoint& point)
{
    CBaseGroup* g = PickGroup(point, nullptr);
    return g ? g->GetName() : QString();
}

void ZrBasemap::OffsetView(const QString& view, double dx, double dy)
{
    if (!IsViewMovable(view))
        return;
    // The data view moves by shifting the page rectangle, so the coordinates of its groups stay as
    // they are. Other views have their groups moved one by one.
    if (view.compare(kViewData, Qt::CaseInsensitive) == 0) {
        m_drawContext->OffsetPageRect(dx, dy);
        return;
    }
    for (auto& [key, g] : m_groups) {
        if (g->GetViewName() == view)
            g->Offset(dx, dy, true);
    }
}

QString ZrBasemap::GridPropertyPath(const QString& layerName) const
{
    return GridPropertyFilePath(m_filePath, layerName);
}

bool ZrBasemap::RenameGroup(CBaseGroup* group, const QString& newName)
{
    if (!group)
        return false;
    const QString oldName = group->GetName();
    auto it = m_groups.find(oldName);
    if (it == m_groups.end() || it->second.get() != group)
        return false;
    // Answered before the test for a taken name, which would find the group itself and refuse.
    if (newName == oldName)
        return true;
    // The caller checks that the name is free; a group already there is not
    // silently destroyed.
    if (m_groups.count(newName))
        return false;
    // Map keys cannot be changed in place, so the group is taken out and stored anew. It stays the
    // same object, so pointers to it hold and the generation is not advanced.
    std::unique_ptr<CBaseGroup> owned = std::move(it->second);
    m_groups.erase(it);
    m_groups.emplace(newName, std::move(owned));
    m_cursorValid = false;
    if (group->type == kGroupTypeGrid)
        MoveGridProperty(*group, newName);
    // Colour legends of the grid keep naming it.
    if (group->type == kGroupTypeGrid || group->type == kGroupTypeSectionGrid) {
        for (auto& [key, g] : m_groups) {
            if (g->type != kGroupTypeLegend)
                continue;
            auto* link = dynamic_cast<ZrGridNameLink*>(g.get());
            if (link && link->GetLinkedGridName().compare(oldName, Qt::CaseInsensitive) == 0)
                link->SetLinkedGridName(newName);
        }
    }
    group->name = newName;
    if (m_layerTree && group->treeItem)
        m_layerTree->SetItemText(group->treeItem, newName);
    return true;
}

bool ZrBasemap::RenameView(const QString& oldName, const QString& newName)
{
    for (auto& [key, g] : m_groups) {
        if (g->GetViewName() == oldName)
            g->SetViewName(newName);
    }
    // The result speaks of the tree alone: the groups already carry the new view name when false
    // comes back here.
    if (!m_layerTree)
        return false;
    for (ZrTreeItem item = m_layerTree->GetRootItem(); item; item = m_layerTree->GetNextSiblingItem(item)) {
        if (m_layerTree->GetItemText(item) == oldName) {
            m_layerTree->SetItemText(item, newName);
            return true;
        }
    }
    return false;
}

bool ZrBasemap::RemoveView(const QString& view)
{
    // Collected first, because RemoveGroup erases map entries and would break the loop over them.
    std::vector<CBaseGroup*> doomed;
    for (auto& [key, g] : m_groups) {
        if (g->GetViewName() == view)
            doomed.push_back(g.get());
    }
    for (CBaseGroup* g : doomed)
        RemoveGroup(g);
    if (m_layerTree) {
        for (ZrTreeItem item = m_layerTree->GetRootItem(); item; item = m_layerTree->GetNextSiblingItem(item)) {
            if (m_layerTree->GetItemText(item) == view) {
                m_layerTree->DeleteItem(item);
                break;
            }
        }
    }
    // True as well when no group or item had that name.
    return true;
}

CBaseGroup* ZrBasemap::FindMeshLines() const { return FindGroup(kKeyMeshLines); }

QString ZrBasemap::GetIniFilePath() const
{
    // No separator is added, so the folder part has to bring its own. A map file named field gives
    // ZrMap_field.ini.
    return CComUtil::GetFilePath(m_filePath) + QStringLiteral("ZrMap_") + CComUtil::GetFileNameNotExt(m_filePath)
        + QStringLiteral(".ini");
}

} // namespace zr::model
