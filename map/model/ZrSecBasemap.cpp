// The section page: views, groups, the layer tree, grid property files and
// the settings file.
#include "ZrSecBasemap.h"

#include "CBaseGroup.h"
#include "MapGroupType.h"
#include "PageGroupSupport.h"
#include "ZrGrid.h"
#include "ZrLayerTree.h"

#include "CSecHTYStack.h"

#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace zr::model {

namespace {

// Group items of grid layers carry their own image.
bool SecIsGridLayer(const CBaseGroup& g)
{
    return g.type == kGroupTypeGrid || g.type == kGroupTypeSectionGrid || dynamic_cast<const ZrGrid*>(&g);
}

int SecGroupItemImage(const CBaseGroup& g) { return SecIsGridLayer(g) ? kSecTreeImageGrid : kSecTreeImageGroup; }

// The type codes whose layers map x through a horizontal data range.
bool SecHasHorizontalRange(int type)
{
    switch (type) {
    case kGroupTypeSectionCDI:
    case kGroupTypeSectionGrid:
    case kGroupTypeSectionLine:
    case kGroupTypeSectionContour:
    case kGroupTypeSectionAxis:
    case kGroupTypeSectionDecayCurve:
    case kGroupTypeSectionPoint:
    case kGroupTypeSectionPointContrast:
    case kGroupTypeSectionPointPosition:
    case kGroupTypeSectionNull:
        return true;
    default:
        return false;
    }
}

ZrSectionRangeLayer* SecRangeLayerOf(CBaseGroup* g)
{
    if (!g || !SecHasHorizontalRange(g->type))
        return nullptr;
    return dynamic_cast<ZrSectionRangeLayer*>(g);
}

void SecOffsetBox(D2DBox& box, double dx, double dy)
{
    // An empty box stays empty: its sentinels are no place on the page.
    if (box.IsEmpty())
        return;
    box.xmin += dx;
    box.xmax += dx;
    box.ymin += dy;
    box.ymax += dy;
}

} // namespace

ZrSecBasemap::ZrSecBasemap()
{
    m_keyedByView = 1;
    m_history = std::make_unique<CSecHTYStack>();
    m_history->SetOwner(this);
}

// The history goes first: its records may hold groups taken from the page.
// The layer tree is borrowed and its items hold no allocation of the page's,
// so the page leaves it to the document that attached it (which may already
// show another page in it, or be gone).
ZrSecBasemap::~ZrSecBasemap() { m_history.reset(); }

// ---- view records ----

ParentName& ZrSecBasemap::GetViewAt(int index)
{
    if (index < 0 || index >= GetViewCount())
        throw std::invalid_argument("ZrSecBasemap::GetViewAt: index out of range");
    return m_views[static_cast<size_t>(index)];
}

ParentName* ZrSecBasemap::GetViewById(int id)
{
    for (ParentName& v : m_views) {
        if (v.nId == id)
            return &v;
    }
    return nullptr;
}

const ParentName* ZrSecBasemap::GetViewById(int id) const
{
    for (const ParentName& v : m_views) {
        if (v.nId == id)
            return &v;
    }
    return nullptr;
}

ParentName* ZrSecBasemap::FindView(const QString& name, int parentId)
{
    for (ParentName& v : m_views) {
        if (v.nParentId == parentId && v.strName == name)
            return &v;
    }
    return nullptr;
}

int ZrSecBasemap::GetMaxViewId() const
{
    int maxId = 0;
    for (const ParentName& v : m_views)
        maxId = std::max(maxId, v.nId);
    return maxId;
}

ParentName* ZrSecBasemap::SetViewMovable(int id, bool movable)
{
    ParentName* v = GetViewById(id);
    if (v)
        v->bMovable = v->nParentId == -1 ? movable : false;
    return v;
}

bool ZrSecBasemap::IsViewMovable(int id) const
{
    const ParentName* v = GetViewById(id);
    return v && v->bMovable;
}

bool ZrSecBasemap::IsViewChainVisible(int id) const
{
    // A chain can be no longer than the number of views; a damaged parent
    // cycle ends there instead of looping.
    size_t steps = 0;
    for (const ParentName* v = GetViewById(id); v && steps <= m_views.size(); v = GetViewById(v->nParentId), ++steps) {
        if (!v->bVisible)
            return false;
    }
    return true;
}

bool ZrSecBasemap::IsViewShown(const ParentName& view) const
{
    return view.bVisible && IsViewChainVisible(view.nParentId);
}

bool ZrSecBasemap::IsGroupShown(const CBaseGroup* group) const
{
    if (!group || !group->visible)
        return false;
    const ParentName* v = GetViewById(group->GetViewId());
    return !v || IsViewShown(*v);
}

void ZrSecBasemap::CollectViewTree(int id, std::vector<int>& ids) const
{
    // Children per parent id in array order, walked with an explicit stack so
    // that deep nesting cannot exhaust the call stack; an id met twice (a
    // damaged parent cycle) is not walked again.
    std::unordered_map<int, std::vector<int>> children;
    for (const ParentName& v : m_views)
        children[v.nParentId].push_back(v.nId);
    std::unordered_set<int> seen;
    std::vector<int> stack{id};
    while (!stack.empty()) {
        const int cur = stack.back();
        stack.pop_back();
        if (!seen.insert(cur).second)
            continue;
        ids.push_back(cur);
        const auto it = children.find(cur);
        if (it == children.end())
            continue;
        for (auto c = it->second.rbegin(); c != it->second.rend(); ++c)
            stack.push_back(*c);
    }
}

void ZrSecBasemap::GetChildViews(int parentId, std::vector<int>& ids) const
{
    const size_t first = ids.size();
    std::vector<int> orders;
    for (const ParentName& v : m_views) {
        if (v.nParentId == parentId) {
            ids.push_back(v.nId);
            orders.push_back(v.nOrder);
        }
    }
    // The page has always ordered siblings with this exchange sort, and its
    // order of equal orders ([2, 2, 1] for a, b, c gives c, b, a) is what
    // layouts and the layer tree were made with; a stable sort would give
    // c, a, b. The list holds the children of one view, so its quadratic
    // cost does not matter.
    const size_t n = orders.size();
    for (size_t k = 0; k < n; ++k) {
        for (size_t l = k + 1; l < n; ++l) {
            if (orders[l] < orders[k]) {
                std::swap(orders[k], orders[l]);
                std::swap(ids[first + k], ids[first + l]);
            }
        }
    }
}

void ZrSecBasemap::AddViews(const std::vector<ParentName>& views)
{
    m_views.insert(m_views.end(), views.begin(), views.end());
    RebuildLayerTree(false);
}

void ZrSecBasemap::OffsetView(int id, double dx, double dy)
{
    std::vector<int> ids;
    CollectViewTree(id, ids);
    const std::unordered_set<int> inTree(ids.begin(), ids.end());
    for (auto& [key, g] : m_groups) {
        if (!g || !inTree.count(g->GetViewId()))
            continue;
        g->Offset(dx, dy, true);
        if (g->type == kGroupTypeGrid) {
            if (auto* grid = dynamic_cast<ZrGrid*>(g.get())) {
                for (D2DPoint& p : grid->Outline()) {
                    p.x += dx;
                    p.y += dy;
                }
            }
        }
    }
    for (ParentName& v : m_views) {
        if (inTree.count(v.nId))
            SecOffsetBox(v.rcView, dx, dy);
    }
}

bool ZrSecBasemap::RenameView(const QString& oldNameRef, int id, const QString& newNameRef)
{
    // Callers pass the view record's own name: it changes below, so the
    // names are copied before anything is renamed.
    const QString oldName = oldNameRef;
    const QString newName = newNameRef;
    for (auto& [key, g] : m_groups) {
        if (g && g->GetViewId() == id) {
            g->SetViewId(id);
            g->SetViewName(newName);
        }
    }
    // The record follows in every case, so that the groups' view name stays
    // the name of their view.
    if (ParentName* v = GetViewById(id))
        v->strName = newName;
    if (!m_layerTree)
        return false;
    if (ZrTreeItem item = FindViewTreeItem(oldName, id))
        m_layerTree->SetItemText(item, newName);
    return true;
}

bool ZrSecBasemap::RenameMainView(const QString& name)
{
    for (ParentName& v : m_views) {
        if (v.nKind != kViewKindMain)
            continue;
        v.strName = name;
        // Its groups name their view too; a tree rebuilt with the old name
        // in them would show the main view twice.
        for (auto& [key, g] : m_groups) {
            if (g && g->GetViewId() == v.nId)
                g->SetViewName(name);
        }
        RebuildLayerTree(true);
        return true;
    }
    return false;
}

D2DBox* ZrSecBasemap::GetViewsExtent()
{
    m_viewsExtent.SetEmpty();
    for (const ParentName& v : m_views) {
        if (!IsViewShown(v))
            continue;
        if (v.bShowFrame && v.nKind != kViewKindItem && !v.rcView.IsEmpty())
            m_viewsExtent.Union(v.rcView);
    }
    // The subtree extents of all shown views together are the extents of the
    // shown groups whose view is a shown record: every such group lies in the
    // subtree of its own view, and no other group passes the subtree test.
    for (auto& [key, g] : m_groups) {
        if (!g || !g->visible)
            continue;
        const ParentName* v = GetViewById(g->GetViewId());
        if (!v || !IsViewShown(*v))
            continue;
        const D2DBox* box = g->GetMapExtent();
        if (box && !box->IsEmpty())
            m_viewsExtent.Union(*box);
    }
    if (m_viewsExtent.IsEmpty())
        return ZrBase::GetFullExtent(false);
    return &m_viewsExtent;
}

void ZrSecBasemap::GetViewSubtreeExtent(D2DBox& out, int id)
{
    out.SetEmpty();
    std::vector<int> ids;
    CollectViewTree(id, ids);
    const std::unordered_set<int> inTree(ids.begin(), ids.end());
    for (auto& [key, g] : m_groups) {
        if (!g || !inTree.count(g->GetViewId()) || !IsGroupShown(g.get()))
            continue;
        const D2DBox* box = g->GetMapExtent();
        if (box && !box->IsEmpty())
            out.Union(*box);
    }
}

void ZrSecBasemap::SyncSectionRanges(int id)
{
    const ParentName* view = GetViewById(id);
    if (!view)
        return;
    std::vector<ParentName> views;
    std::vector<CBaseGroup*> groups;
    GetViewSubtree(id, views, groups);
    bool shared = false;
    double start = 3.4e38;
    double end = -3.4e38;
    if (view->bCoaxial) {
        for (CBaseGroup* g : groups) {
            if (!g || g->type != kGroupTypeSectionAxis)
                continue;
            ZrSectionRangeLayer* axis = SecRangeLayerOf(g);
            if (!axis || !axis->IsHorizontalAxis())
                continue;
            const double a = axis->GetHorizontalStart();
            const double b = axis->GetHorizontalEnd();
            start = std::min(start, std::min(a, b));
            end = std::max(end, std::max(a, b));
            shared = true;
        }
    }
    for (CBaseGroup* g : groups) {
        ZrSectionRangeLayer* layer = SecRangeLayerOf(g);
        if (!layer)
            continue;
        // Without a horizontal axis there is no common range: the sentinels
        // would map every section onto an infinitely wide range (all its x
        // on one column), so each keeps its own instead.
        if (shared)
            layer->SetHorizontalRange(end, start);
        else
            layer->SetHorizontalRange(layer->GetHorizontalEnd(), layer->GetHorizontalStart());
    }
}

// ---- groups ----

QString ZrSecBasemap::ViewGroupKey(const QString& name, int viewId)
{
    return QStringLiteral("%1_%2").arg(name).arg(viewId);
}

CBaseGroup* ZrSecBasemap::AddGroup(const QString& name, std::unique_ptr<CBaseGroup> group, const QString& viewName,
                                   int viewId, bool putFirst)
{
    bool added = false;
    CBaseGroup* g = StoreGroup(ViewGroupKey(name, viewId), std::move(group), added);
    if (!added)
        return g;
    // The key is made from these: the group names them itself, or it could
    // never be found (or removed) under its key again.
    g->name = name;
    g->SetViewName(viewName);
    g->SetViewId(viewId);
    if (!m_layerTree) {
        g->drawOrder = GetGroupCount() - 1;
        return g;
    }
    ZrTreeItem parent = viewId < 0 ? nullptr : GetViewTreeItem(viewName, viewId);
    if (parent) {
        InsertGroupItem(*g, parent, putFirst);
        m_layerTree->Expand(parent);
    } else {
        InsertRootGroupItem(*g, putFirst);
    }
    UpdateDrawOrder();
    return g;
}

CBaseGroup* ZrSecBasemap::FindGroupInView(const QString& name, int viewId) const
{
    return FindGroup(ViewGroupKey(name, viewId));
}

bool ZrSecBasemap::RenameGroup(CBaseGroup* group, const QString& newName)
{
    if (!group)
        return false;
    const int viewId = group->GetViewId();
    auto it = m_groups.find(ViewGroupKey(group->GetName(), viewId));
    if (it == m_groups.end() || it->second.get() != group)
        return false;
    const QString newKey = ViewGroupKey(newName, viewId);
    if (newKey != it->first) {
        // The caller checks that the name is free; a group already there is
        // not silently destroyed.
        if (m_groups.count(newKey))
            return false;
        std::unique_ptr<CBaseGroup> owned = std::move(it->second);
        m_groups.erase(it);
        m_groups.emplace(newKey, std::move(owned));
        m_cursorValid = false;
        if (group->type == kGroupTypeGrid)
            MoveGridProperty(*group, newKey);
    }
    group->name = newName;
    if (m_layerTree && group->treeItem)
        m_layerTree->SetItemText(group->treeItem, newName);
    return true;
}

void ZrSecBasemap::GetViewGroups(int id, std::vector<CBaseGroup*>& groups) const
{
    groups.clear();
    for (CBaseGroup* g : GroupsInDrawOrder()) {
        if (g->GetViewId() == id)
            groups.push_back(g);
    }
}

void ZrSecBasemap::GetViewSubtree(int id, std::vector<ParentName>& views, std::vector<CBaseGroup*>& groups) const
{
    std::vector<int> ids;
    CollectViewTree(id, ids);
    const std::unordered_set<int> inTree(ids.begin(), ids.end());
    views.clear();
    for (const ParentName& v : m_views) {
        if (inTree.count(v.nId))
            views.push_back(v);
    }
    groups.clear();
    for (CBaseGroup* g : GroupsInDrawOrder()) {
        if (inTree.count(g->GetViewId()))
            groups.push_back(g);
    }
}

std::vector<CBaseGroup*> ZrSecBasemap::GroupsInDrawOrder() const
{
    std::vector<CBaseGroup*> list;
    list.reserve(m_groups.size());
    for (const auto& [key, g] : m_groups) {
        if (g)
            list.push_back(g.get());
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const CBaseGroup* a, const CBaseGroup* b) { return a->drawOrder < b->drawOrder; });
    return list;
}

// ---- layer tree ----

ZrTreeItem ZrSecBasemap::FindViewTreeItem(const QString& name, int id) const
{
    if (!m_layerTree)
        return nullptr;
    for (ZrTreeItem root = m_layerTree->GetRootItem(); root; root = m_layerTree->GetNextSiblingItem(root)) {
        if (ZrTreeItem hit = FindViewTreeItemFrom(name, id, root))
            return hit;
    }
    return nullptr;
}

ZrTreeItem ZrSecBasemap::FindViewTreeItemFrom(const QString& name, int id, ZrTreeItem item) const
{
    if (!m_layerTree || !item)
        return nullptr;
    // Depth first, the item before its children, children in tree order.
    std::vector<ZrTreeItem> stack{item};
    while (!stack.empty()) {
        ZrTreeItem cur = stack.back();
        stack.pop_back();
        if (m_layerTree->GetItemViewId(cur) == id &&
            m_layerTree->GetItemText(cur).compare(name, Qt::CaseInsensitive) == 0)
            return cur;
        std::vector<ZrTreeItem> children;
        for (ZrTreeItem c = m_layerTree->GetChildItem(cur); c; c = m_layerTree->GetNextSiblingItem(c))
            children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

ZrTreeItem ZrSecBasemap::GetViewTreeItem(const QString& viewName, int id)
{
    if (!m_layerTree)
        return nullptr;
    if (ZrTreeItem item = FindViewTreeItem(viewName, id))
        return item;
    const ParentName* view = GetViewById(id);
    if (!view)
        return nullptr;
    // The chain of records up to the top (a damaged parent cycle ends where
    // it meets itself), then the items from the top down, each made when
    // missing.
    std::vector<const ParentName*> chain{view};
    std::unordered_set<int> seen{view->nId};
    for (const ParentName* v = view; v->nParentId != -1;) {
        const ParentName* parent = GetViewById(v->nParentId);
        if (!parent || !seen.insert(parent->nId).second)
            break;
        chain.push_back(parent);
        v = parent;
    }
    ZrTreeItem parentItem = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const ParentName& v = **it;
        const QString& text = &v == view ? viewName : v.strName;
        ZrTreeItem item = &v == view ? nullptr : FindViewTreeItem(text, v.nId);
        if (!item) {
            item = m_layerTree->InsertItem(text, v.nImage, parentItem, false);
            m_layerTree->SetCheck(item, v.bVisible);
            SetItemData(item, LayerItemData{v.nId, nullptr});
            if (parentItem)
                m_layerTree->Expand(parentItem);
        }
        parentItem = item;
    }
    return parentItem;
}

LayerItemData ZrSecBasemap::GetItemData(ZrTreeItem item) const
{
    if (!m_layerTree || !item)
        return {};
    return LayerItemData{m_layerTree->GetItemViewId(item), m_layerTree->GetItemGroup(item)};
}

void ZrSecBasemap::SetItemData(ZrTreeItem item, const LayerItemData& data)
{
    if (!m_layerTree || !item)
        return;
    m_layerTree->SetItemViewId(item, data.nViewId);
    m_layerTree->SetItemGroup(item, data.pGroup);
}

void ZrSecBasemap::FreeItemData(ZrTreeItem item)
{
    if (!m_layerTree || !item)
        return;
    std::vector<ZrTreeItem> stack;
    for (ZrTreeItem c = m_layerTree->GetChildItem(item); c; c = m_layerTree->GetNextSiblingItem(c))
        stack.push_back(c);
    while (!stack.empty()) {
        ZrTreeItem cur = stack.back();
        stack.pop_back();
        for (ZrTreeItem c = m_layerTree->GetChildItem(cur); c; c = m_layerTree->GetNextSiblingItem(c))
            stack.push_back(c);
        SetItemData(cur, LayerItemData{});
    }
}

void ZrSecBasemap::ClearLayerTree()
{
    if (!m_layerTree)
        return;
    for (ZrTreeItem root = m_layerTree->GetRootItem(); root; root = m_layerTree->GetNextSiblingItem(root)) {
        FreeItemData(root);
        SetItemData(root, LayerItemData{});
    }
    m_layerTree->DeleteAllItems();
    // The items are gone: a handle kept would name nothing.
    for (auto& [key, g] : m_groups) {
        if (g)
            g->treeItem = nullptr;
    }
}

ZrTreeItem ZrSecBasemap::InsertGroupItem(CBaseGroup& group, ZrTreeItem parent, bool first)
{
    ZrTreeItem item = m_layerTree->InsertItem(group.GetName(), SecGroupItemImage(group), parent, first);
    SetItemData(item, LayerItemData{-1, &group});
    m_layerTree->SetCheck(item, group.visible);
    group.treeItem = item;
    return item;
}

ZrTreeItem ZrSecBasemap::InsertRootGroupItem(CBaseGroup& group, bool first)
{
    ZrTreeItem item = nullptr;
    ZrTreeItem firstRoot = m_layerTree->GetRootItem();
    if (first && firstRoot)
        item = m_layerTree->InsertItemAfter(group.GetName(), SecGroupItemImage(group), nullptr, firstRoot);
    else
        item = m_layerTree->InsertItem(group.GetName(), SecGroupItemImage(group), nullptr, first);
    SetItemData(item, LayerItemData{-1, &group});
    m_layerTree->SetCheck(item, group.visible);
    group.treeItem = item;
    return item;
}

void ZrSecBasemap::RebuildLayerTree(bool redraw)
{
    if (!m_layerTree)
        return;
    ClearLayerTree();
    for (int kind : {kViewKindMain, kViewKindItem}) {
        for (const ParentName& v : m_views) {
            if (v.nKind == kind) {
                GetViewTreeItem(v.strName, v.nId);
                break;
            }
        }
    }
    // Then the top-level views by order, each followed by its children by
    // order, depth first (equal orders in array order). A view created after
    // its parent has the higher order, and then this is the same as making
    // the items of all views in ascending order; a view out of reach of the
    // top (a damaged parent cycle) still gets its item afterwards.
    std::vector<const ParentName*> byOrder;
    byOrder.reserve(m_views.size());
    for (const ParentName& v : m_views)
        byOrder.push_back(&v);
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [](const ParentName* a, const ParentName* b) { return a->nOrder < b->nOrder; });
    std::unordered_map<int, std::vector<const ParentName*>> children;
    std::vector<const ParentName*> stack;
    for (const ParentName* v : byOrder) {
        if (v->nParentId == -1 || !GetViewById(v->nParentId))
            stack.push_back(v);
        else
            children[v->nParentId].push_back(v);
    }
    std::reverse(stack.begin(), stack.end());
    std::unordered_set<const ParentName*> made;
    while (!stack.empty()) {
        const ParentName* v = stack.back();
        stack.pop_back();
        if (!made.insert(v).second)
            continue;
        GetViewTreeItem(v->strName, v->nId);
        const auto it = children.find(v->nId);
        if (it != children.end())
            stack.insert(stack.end(), it->second.rbegin(), it->second.rend());
    }
    for (const ParentName* v : byOrder) {
        if (!made.count(v))
            GetViewTreeItem(v->strName, v->nId);
    }
    for (CBaseGroup* g : GroupsInDrawOrder()) {
        if (g->GetViewId() < 0) {
            InsertRootGroupItem(*g, true);
            continue;
        }
        // The item is found by the record's name, so a group still naming
        // its view by an older name lands under the one item of its view.
        const ParentName* v = GetViewById(g->GetViewId());
        ZrTreeItem parent = GetViewTreeItem(v ? v->strName : g->GetViewName(), g->GetViewId());
        InsertGroupItem(*g, parent, false);
        if (parent)
            m_layerTree->Expand(parent);
    }
    if (redraw)
        m_layerTree->Redraw();
}

bool ZrSecBasemap::UpdateDrawOrder()
{
    if (!m_layerTree)
        return false;
    // Views nest, so every level of the tree is walked, top to bottom.
    int order = 0;
    std::vector<ZrTreeItem> stack;
    std::vector<ZrTreeItem> level;
    for (ZrTreeItem r = m_layerTree->GetRootItem(); r; r = m_layerTree->GetNextSiblingItem(r))
        level.push_back(r);
    stack.assign(level.rbegin(), level.rend());
    while (!stack.empty()) {
        ZrTreeItem cur = stack.back();
        stack.pop_back();
        if (CBaseGroup* g = m_layerTree->GetItemGroup(cur))
            g->drawOrder = order++;
        level.clear();
        for (ZrTreeItem c = m_layerTree->GetChildItem(cur); c; c = m_layerTree->GetNextSiblingItem(c))
            level.push_back(c);
        stack.insert(stack.end(), level.rbegin(), level.rend());
    }
    return true;
}

// ---- grid property files and settings ----

QString ZrSecBasemap::GridPropertyPath(const QString& key) const { return GridPropertyFilePath(m_filePath, key); }

void ZrSecBasemap::MoveGridProperty(CBaseGroup& group, const QString& newKey)
{
    MoveGridPropertyFile(group, GridPropertyPath(newKey));
}

namespace {
template <class Fn>
void SecForEachPlanGridImage(const ZrBase::GroupMap& groups, Fn&& fn)
{
    for (const auto& [key, g] : groups) {
        // Section grids (32) keep their properties in their own record.
        if (!g || g->type != kGroupTypeGrid)
            continue;
        if (auto* grid = dynamic_cast<ZrGrid*>(g.get()))
            if (CmImage* image = grid->GetImage())
                fn(key, *image);
    }
}
} // namespace

void ZrSecBasemap::SaveGridProperties()
{
    SecForEachPlanGridImage(m_groups, [](const QString&, CmImage& image) { image.SaveGridProperty(); });
}

void ZrSecBasemap::LoadGridProperties()
{
    SecForEachPlanGridImage(m_groups, [](const QString&, CmImage& image) { image.LoadGridProperty(); });
}

void ZrSecBasemap::DeleteGridProperties()
{
    // Only the files this map gave its layers: a layer cloned from a plan map
    // still names that map's file, which must outlive this one.
    SecForEachPlanGridImage(m_groups, [this](const QString& key, CmImage& image) {
        if (image.GetPropertyPath() == GridPropertyPath(key))
            image.DeleteGridProperty();
    });
}

void ZrSecBasemap::FollowRenamedFile(const QString& oldFilePath)
{
    for (const auto& [key, g] : m_groups) {
        if (!g || g->type != kGroupTypeGrid)
            continue;
        auto* grid = dynamic_cast<ZrGrid*>(g.get());
        CmImage* image = grid ? grid->GetImage() : nullptr;
        // As DeleteGridProperties: another map's file stays where it is.
        if (image && image->GetPropertyPath() == GridPropertyFilePath(oldFilePath, key))
            MoveGridPropertyFile(*g, GridPropertyPath(key));
    }
}

void ZrSecBasemap::OnGroupRemoved(CBaseGroup& group)
{
    if (group.type != kGroupTypeGrid)
        return;
    auto* grid = dynamic_cast<ZrGrid*>(&group);
    CmImage* image = grid ? grid->GetImage() : nullptr;
    // As DeleteGridProperties: never another map's file.
    if (image && image->GetPropertyPath() == GridPropertyPath(GroupKey(&group)))
        image->DeleteGridProperty();
}

QString ZrSecBasemap::GetIniFilePath() const
{
    return CComUtil::GetFilePath(m_filePath) + QStringLiteral("ZrSec_") + CComUtil::GetFileNameNotExt(m_filePath)
        + QStringLiteral(".ini");
}

bool ZrSecBasemap::CountsForFullExtent(const CBaseGroup& group) const { return group.visible; }

} // namespace zr::model
