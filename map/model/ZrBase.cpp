/*
 * Owns a page's groups in a map sorted by key and keeps the tree items, the selection, the
 * iteration cursor and the generation number in step with it. Groups enter through StoreGroup, are
 * exchanged in place by ReplaceGroup and leave through DetachGroup, on which RemoveGroup builds.
 * Draw orders are read back from the layer tree, so a change to the tree has to come before
 * UpdateDrawOrder.
 */
#include "ZrBase.h"

#include "CBaseGroup.h"
#include "MapDrawContext.h"
#include "PaperTables.h"
#include "ZrLayerTree.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/ZrTransform.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>
#include <utility>

namespace zr::model {

ZrBase::ZrBase()
    : m_drawContext(std::make_unique<MapDrawContext>())
    , m_paper(std::make_unique<ZrPaperSize>())
    , m_template(std::make_unique<ZrTemplate>())
{
    AttachContextFields();
    NoteGroupsChanged();
}

void ZrBase::NoteGroupsChanged()
{
    // One counter serves the pages of all threads: the atomic increment hands out 1, 2, 3 and so
    // on, so two pages made at the same moment still get different numbers.
    static std::atomic<quint64> next{0};
    m_groupsGeneration = ++next;
}

// Groups go first: their destructors may still look at the page.
namespace {
std::function<void(const ZrBase*)>& PageGoneHook()
{
    static std::function<void(const ZrBase*)> hook;
    return hook;
}
} // namespace

void ZrBase::SetPageGoneHook(std::function<void(const ZrBase*)> hook) { PageGoneHook() = std::move(hook); }

ZrBase::~ZrBase()
{
    // The hook belongs to the user-interface thread: a page let go of
    // elsewhere does not touch it.
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the hook is not called. The derived part of the page is
    // already destroyed here, so the hook can use just what ZrBase holds, groups included.
    if (app && QThread::currentThread() == app->thread() && PageGoneHook())
        PageGoneHook()(this);
    m_selectedGroup = nullptr;
    // Cleared by hand because members are destroyed in reverse order of declaration: left to that,
    // the groups would go after the paper, the template and the draw context.
    m_groups.clear();
}

bool ZrBase::Draw(QPainter* /*painter*/, MapDrawContext* /*context*/) { return true; }

void ZrBase::RebuildLayerTree(bool /*redraw*/) {}

void ZrBase::AttachContextFields()
{
    m_drawContext->SetScalePointers(&m_scaleX, &m_scaleY);
    m_drawContext->SetMapRect(&m_mapDataRect);
    m_drawContext->SetPageRect(&m_pageRect);
}

void ZrBase::SetPaperSize(const ZrPaperSize& paper) { *m_paper = paper; }
void ZrBase::SetTemplate(const ZrTemplate& tmpl) { *m_template = tmpl; }

bool ZrPageSheet::IsValid() const
{
    return width > 0.0 && height > 0.0 && std::isfinite(width) && std::isfinite(height);
}

ZrPageSheet ZrBase::GetPageSheet() const
{
    ZrPageSheet sheet;
    if (!m_paper)
        return sheet;
    sheet.name = m_paper->Media;
    sheet.width = m_paper->Width;
    sheet.height = m_paper->Height;
    if (m_template && m_template->Rotation != 0)
        std::swap(sheet.width, sheet.height);
    return sheet;
}

QString ZrBase::GroupKey(const CBaseGroup* group) const
{
    if (!group)
        return QString();
    // Name F3 in view 2 gives F3_2, so views may hold groups of the same name. The key follows the
    // group's present name: a name changed without moving the map entry makes DetachGroup miss the
    // group.
    if (m_keyedByView)
        return QStringLiteral("%1_%2").arg(group->GetName()).arg(group->GetViewId());
    return group->GetName();
}

CBaseGroup* ZrBase::FindGroup(const QString& key) const
{
    auto it = m_groups.find(key);
    return it == m_groups.end() ? nullptr : it->second.get();
}

CBaseGroup* ZrBase::GetGroupAt(int index) const
{
    if (index < 0 || index >= GetGroupCount())
        return nullptr;
    auto it = m_groups.begin();
    std::advance(it, index);
    return it->second.get();
}

void ZrBase::MoveFirstGroup()
{
    m_cursor = m_groups.begin();
    m_cursorValid = true;
}

CBaseGroup* ZrBase::NextGroup()
{
    // Once a group was added or removed this gives null until MoveFirstGroup is called again,
    // since the cursor might stand on an erased entry.
    if (!m_cursorValid || m_cursor == m_groups.end())
        return nullptr;
    CBaseGroup* g = m_cursor->second.get();
    ++m_cursor;
    return g;
}

void ZrBase::ForgetTreeItem(CBaseGroup& group)
{
    if (m_layerTree && group.treeItem)
        m_layerTree->DeleteItem(group.treeItem);
}

std::unique_ptr<CBaseGroup> ZrBase::DetachGroup(CBaseGroup* group)
{
    if (!group)
        return nullptr;
    auto it = m_groups.find(GroupKey(group));
    // The key may name another object (a caller holding a stale pointer).
    if (it == m_groups.end() || it->second.get() != group)
        return nullptr;
    ForgetTreeItem(*group);
    // The item is gone: a handle kept would name nothing (or, once the tree
    // reuses the memory, another item).
    group->treeItem = nullptr;
    if (m_selectedGroup == group)
        m_selectedGroup = nullptr;
    std::unique_ptr<CBaseGroup> owned = std::move(it->second);
    m_groups.erase(it);
    m_cursorValid = false;
    NoteGroupsChanged();
    // The item is gone from the tree by now, so the numbers close up: when the middle one of 0, 1,
    // 2 leaves, 0 and 1 remain.
    UpdateDrawOrder();
    return owned;
}

CBaseGroup* ZrBase::StoreGroup(const QString& key, std::unique_ptr<CBaseGroup> group, bool& added)
{
    added = false;
    if (!group)
        return nullptr;
    if (CBaseGroup* old = FindGroup(key)) {
        if (old == group.get()) {
            // The same object again: the page already owns it.
            group.release();
            return old;
        }
        // Goes through RemoveGroup, so that the old group's tree item and selection are cleared
        // and OnGroupRemoved runs; assigning over the entry would just free it.
        RemoveGroup(old);
    }
    CBaseGroup* g = group.get();
    g->SetOwner(this);
    m_groups[key] = std::move(group);
    m_cursorValid = false;
    added = true;
    return g;
}

bool ZrBase::RemoveGroup(CBaseGroup* group)
{
    std::unique_ptr<CBaseGroup> owned = DetachGroup(group);
    if (!owned)
        return false;
    OnGroupRemoved(*owned);
    return true;
}

bool ZrBase::ReplaceGroup(const QString& key, std::unique_ptr<CBaseGroup>& group)
{
    bool exchanged = false;
    auto it = m_groups.find(key);
    if (it != m_groups.end() && group && it->second.get() != group.get()) {
        CBaseGroup* old = it->second.get();
        CBaseGroup* incoming = group.get();
        if (m_selectedGroup == old)
            m_selectedGroup = incoming;
        incoming->treeItem = old->treeItem;
        old->treeItem = nullptr; // the item is the newcomer's now
        if (m_layerTree && incoming->treeItem) {
            m_layerTree->SetItemGroup(incoming->treeItem, incoming);
            m_layerTree->SetCheck(incoming->treeItem, incoming->visible);
        }
        // The entry stays and its pointer changes, so a running iteration remains valid; the old
        // group lives on in the caller's argument.
        std::swap(it->second, group);
        exchanged = true;
        NoteGroupsChanged();
    }
    UpdateDrawOrder();
    return exchanged;
}

bool ZrBase::UpdateDrawOrder()
{
    if (!m_layerTree)
        return false;
    // One count runs through all views: two groups in the first view get 0 and 1, three in the
    // next get 2 to 4. Items without a group take no number.
    int order = 0;
    for (ZrTreeItem view = m_layerTree->GetRootItem(); view; view = m_layerTree->GetNextSiblingItem(view)) {
        for (ZrTreeItem item = m_layerTree->GetChildItem(view); item; item = m_layerTree->GetNextSiblingItem(item)) {
            if (CBaseGroup* g = m_layerTree->GetItemGroup(item))
                g->drawOrder = order++;
        }
    }
    return true;
}

bool ZrBase::CountsForFullExtent(const CBaseGroup& group) const { return group.visible; }

D2DBox* ZrBase::GetFullExtent(bool withPaper)
{
    m_fullExtent.SetEmpty();
    if (withPaper) {
        double w = m_paper->Width;
        double h = m_paper->Height;
        if (m_template->Rotation != 0)
            std::swap(w, h);
        m_fullExtent = D2DBox(0.0, w, 0.0, h);
    }
    for (auto& [key, group] : m_groups) {
        if (!CountsForFullExtent(*group))
            continue;
        const D2DBox* box = group->GetMapExtent();
        if (box && !box->IsEmpty())
            m_fullExtent.Union(*box);
    }
    // Either way the pointer leads to a field of the page, and the next call overwrites
    // m_fullExtent under it.
    return m_fullExtent.IsEmpty() ? &m_pageRect : &m_fullExtent;
}

void ZrBase::BuildDataOutline()
{
    m_dataOutline.clear();
    if (m_rangeNeedsTransform == 1) {
        CProj4ParamAnalysis analysis;
        analysis.SetProj4String(m_proj4);
        if (analysis.GetProjMethod() == 2) {
            ZrTransform transform;
            transform.SetProjSingle(m_proj4, 1);
            const D2DBox& r = m_dataRange;
            // Sides are cut into 100 steps because a straight edge may bend when converted. That
            // makes 101 points a side and 404 in all, with the corners held twice, running up the
            // left side, along the top, down the right and back.
            const double dx = (r.xmax - r.xmin) / 100.0;
            const double dy = (r.ymax - r.ymin) / 100.0;
            m_dataOutline.reserve(404);
            auto add = [&](double x, double y) {
                // A point that does not convert stays as it was: the outline
                // keeps its 404 points.
                transform.ExecTransform(x, y);
                m_dataOutline.emplace_back(x, y);
            };
            for (int i = 0; i <= 100; ++i)
                add(r.xmin, r.ymin + i * dy);
            for (int i = 0; i <= 100; ++i)
                add(r.xmin + i * dx, r.ymax);
            for (int i = 0; i <= 100; ++i)
                add(r.xmax, r.ymax - i * dy);
            for (int i = 0; i <= 100; ++i)
                add(r.xmax - i * dx, r.ymin);
            return;
        }
    }
    // Otherwise the outline is the page rectangle widened by DataExtend on its four sides. Two
    // opposite corners are converted, and the four points follow the same direction as above
    // without repeating the first.
    const double e = m_template->DataExtend;
    const D2DPoint p1 = m_drawContext->PageToMap(D2DPoint(m_pageRect.xmin - e, m_pageRect.ymax + e));
    const D2DPoint p2 = m_drawContext->PageToMap(D2DPoint(m_pageRect.xmax + e, m_pageRect.ymin - e));
    m_dataOutline = {D2DPoint(p1.x, p2.y), D2DPoint(p1.x, p1.y), D2DPoint(p2.x, p1.y), D2DPoint(p2.x, p2.y)};
}

} // namespace zr::model
