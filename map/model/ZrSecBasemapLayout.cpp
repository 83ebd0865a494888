// Laying out the views of a section page: resizing and moving a view with
// everything in it, arranging the children of a view, finding or adding a
// named view, and deleting or detaching a view with its subtree.
#include "ZrSecBasemap.h"

#include "CBaseGroup.h"
#include "MapGroupType.h"
#include "ZrGrid.h"
#include "ZrLayerTree.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

namespace zr::model {

namespace {

// The mapping of one rectangle onto another:
// x -> (x - x0) * sx + x1, y -> (y - y0) * sy + y1.
struct RectMapping {
    double sx = 1.0;
    double sy = 1.0;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;

    bool IsIdentity() const { return sx == 1.0 && sy == 1.0 && x0 == x1 && y0 == y1; }
    double X(double x) const { return (x - x0) * sx + x1; }
    double Y(double y) const { return (y - y0) * sy + y1; }
    D2DBox Box(const D2DBox& b) const
    {
        // An empty box is no place on the page: it stays empty.
        if (b.IsEmpty())
            return b;
        return D2DBox(X(b.xmin), X(b.xmax), Y(b.ymin), Y(b.ymax));
    }
};

// A rectangle of zero width or height has no factor to give (it would be
// infinite): such a view is only moved, its minimum corner onto the new one.
RectMapping MapRect(const D2DBox& from, const D2DBox& to)
{
    RectMapping m;
    m.x0 = from.xmin;
    m.y0 = from.ymin;
    m.x1 = to.xmin;
    m.y1 = to.ymin;
    const double w = from.xmax - from.xmin;
    const double h = from.ymax - from.ymin;
    if (w != 0.0 && h != 0.0) {
        const double sx = (to.xmax - to.xmin) / w;
        const double sy = (to.ymax - to.ymin) / h;
        if (std::isfinite(sx) && std::isfinite(sy)) {
            m.sx = sx;
            m.sy = sy;
        }
    }
    return m;
}

// The number of rows and columns of a grid of n cells: grown from 1 x 1 by
// a row while there are fewer rows than columns, else by a column.
void GridShape(int n, int& rows, int& columns)
{
    rows = 1;
    columns = 1;
    while (static_cast<long long>(rows) * columns < n) {
        if (rows < columns)
            ++rows;
        else
            ++columns;
    }
}

// Deletes the tree items of the views (with everything under them).
void DeleteViewItems(ZrSecBasemap& page, const std::vector<int>& ids)
{
    ZrLayerTree* tree = page.GetLayerTree();
    if (!tree)
        return;
    for (int viewId : ids) {
        const ParentName* rec = page.GetViewById(viewId);
        if (!rec)
            continue;
        if (ZrTreeItem item = page.FindViewTreeItem(rec->strName, viewId)) {
            page.FreeItemData(item);
            page.SetItemData(item, LayerItemData{});
            tree->DeleteItem(item);
        }
    }
}

// The groups of the views, in key order.
std::vector<CBaseGroup*> GroupsOfViews(const ZrSecBasemap& page, const std::unordered_set<int>& ids)
{
    std::vector<CBaseGroup*> list;
    for (const auto& [key, g] : page.Groups()) {
        if (g && ids.count(g->GetViewId()))
            list.push_back(g.get());
    }
    return list;
}

} // namespace

void ZrSecBasemap::RescaleView(int id, const D2DBox& oldRect, const D2DBox& newRect)
{
    // Rectangles not yet placed give no mapping at all.
    if (!oldRect.IsEmpty() && !newRect.IsEmpty()) {
        const RectMapping m = MapRect(oldRect, newRect);
        if (!m.IsIdentity()) {
            for (auto& [key, g] : m_groups) {
                if (!g || g->GetViewId() != id)
                    continue;
                g->Scale(m.sx, m.sy, m.x0, m.y0, m.x1, m.y1);
                if (g->type == kGroupTypeGrid) {
                    if (auto* grid = dynamic_cast<ZrGrid*>(g.get())) {
                        for (D2DPoint& p : grid->Outline()) {
                            p.x = m.X(p.x);
                            p.y = m.Y(p.y);
                        }
                    }
                }
            }
        }
    }
    const ParentName* v = GetViewById(id);
    if (!v)
        return;
    if (v->nKind == kViewKindSectionSet)
        SyncSectionRanges(id);
    else if (v->nKind == kViewKindSection)
        SyncSectionRanges(v->nParentId);
}

void ZrSecBasemap::SetViewRect(int id, const D2DBox& rect)
{
    ParentName* v = GetViewById(id);
    if (!v)
        return;
    if (v->nKind == kViewKindMain) {
        // The main view gives the page its margins; its children and groups
        // stay where they are.
        v->rcView = rect;
        m_pageSetup.dTopMargin = rect.ymin;
        m_pageSetup.dLeftMargin = rect.xmin;
        m_pageSetup.dBottomMargin = m_pageSetup.dHeight - rect.ymax;
        m_pageSetup.dRightMargin = m_pageSetup.dWidth - rect.xmax;
        return;
    }
    const D2DBox current = v->rcView;
    if (current.IsEmpty()) {
        // A view that had no place yet has nothing in it to carry along.
        v->rcView = rect;
        return;
    }
    const RectMapping m = MapRect(current, rect);

    if (v->nKind == kViewKindPlan) {
        // The view's groups are scaled with it: a view twice as wide shows
        // the ground twice as large, so a page centimetre covers half the
        // ground it did.
        if (m.sx > 0.0 && std::isfinite(m.sx))
            v->dScale /= m.sx;
        const double scale = v->dScale;
        for (auto& [key, g] : m_groups) {
            if (!g || g->type != kGroupTypeMapScaleBar)
                continue;
            if (auto* bar = dynamic_cast<ZrViewScaleLayer*>(g.get()); bar && bar->GetScaleViewId() == id)
                bar->ShowViewScale(scale);
        }
    }

    std::vector<int> children;
    GetChildViews(id, children);
    for (int child : children) {
        // The records do not move while the subtree is laid out (no view is
        // added or removed), but look each one up afresh all the same.
        if (const ParentName* c = GetViewById(child))
            SetViewRect(child, m.Box(c->rcView));
    }

    RescaleView(id, current, rect);

    if (ParentName* self = GetViewById(id)) {
        self->rcView = rect;
        self->dLeftMargin *= m.sx;
        self->dRightMargin *= m.sx;
        self->dUpMargin *= m.sy;
        self->dDownMargin *= m.sy;
    }
}

bool ZrSecBasemap::ArrangeChildViews(int id)
{
    ParentName* v = GetViewById(id);
    if (!v)
        return false;
    std::vector<int> children;
    GetChildViews(id, children);
    const int n = static_cast<int>(children.size());
    const D2DBox r = v->rcView;
    const int layout = v->nLayout;
    const int kind = v->nKind;

    // A view without a rectangle yet has no cells to give: the counts are
    // kept, the children stay where they are.
    const bool place = !r.IsEmpty();
    if (layout == kViewLayoutRow) {
        v->nColumns = n;
        if (n > 0 && place) {
            const double w = (r.xmax - r.xmin) / n;
            for (int i = 0; i < n; ++i)
                SetViewRect(children[static_cast<std::size_t>(i)],
                            D2DBox(r.xmin + i * w, r.xmin + (i + 1) * w, r.ymin, r.ymax));
        }
    } else if (layout == kViewLayoutColumn) {
        v->nRows = n;
        if (n > 0 && place) {
            const double h = (r.ymax - r.ymin) / n;
            for (int i = 0; i < n; ++i)
                SetViewRect(children[static_cast<std::size_t>(i)],
                            D2DBox(r.xmin, r.xmax, r.ymin + i * h, r.ymin + (i + 1) * h));
        }
    } else {
        int rows = 1, columns = 1;
        GridShape(n, rows, columns);
        v->nRows = rows;
        v->nColumns = columns;
        const double w = (r.xmax - r.xmin) / columns;
        const double h = (r.ymax - r.ymin) / rows;
        for (int row = 0; place && row < rows; ++row) {
            for (int col = 0; col < columns; ++col) {
                const int index = row * columns + col;
                if (index >= n)
                    break;
                SetViewRect(children[static_cast<std::size_t>(index)],
                            D2DBox(r.xmin + col * w, r.xmin + (col + 1) * w, r.ymin + row * h,
                                   r.ymin + (row + 1) * h));
            }
        }
    }

    if (kind == kViewKindSectionSet)
        SyncSectionRanges(id);
    return true;
}

int ZrSecBasemap::FindOrAddView(const QString& name, int parentId, const D2DBox& rect, int kind, int image)
{
    for (const ParentName& v : m_views) {
        if (v.nParentId == parentId && v.strName.compare(name, Qt::CaseInsensitive) == 0)
            return v.nId;
    }

    ParentName view;
    view.strName = name;
    view.bVisible = true;
    view.bShowFrame = true;
    view.bCoaxial = false;
    view.clrFrame = kSecDefaultFrameColor;
    view.bMovable = false;
    const int maxId = GetMaxViewId();
    if (maxId < INT_MAX) {
        view.nId = maxId + 1;
    } else {
        // A page read from a file may already use the largest id: the new
        // view takes the smallest free one instead of overflowing.
        std::unordered_set<int> used;
        for (const ParentName& v : m_views)
            used.insert(v.nId);
        int free = 1;
        while (used.count(free))
            ++free;
        view.nId = free;
    }
    view.nParentId = parentId;
    view.rcView = rect;
    view.nOrder = GetViewCount();
    view.nKind = kind;
    view.nLayout = kViewLayoutColumn;
    view.nRows = 1;
    view.nColumns = 1;
    view.nImage = image;
    view.dScale = 0.0;
    view.rcExtra = D2DBox();
    m_views.push_back(view);
    const int id = view.nId;

    // The parent's children share its rectangle anew, the new view included.
    if (parentId >= 0)
        ArrangeChildViews(parentId);
    RebuildLayerTree(true);
    return id;
}

bool ZrSecBasemap::DeleteView(int id)
{
    if (!GetViewById(id))
        return true;
    RemoveViewTree(id, false);
    return true;
}

bool ZrSecBasemap::DetachView(int id)
{
    if (!GetViewById(id))
        return false;
    RemoveViewTree(id, true);
    return true;
}

void ZrSecBasemap::RemoveViewTree(int id, bool detachGroups)
{
    const int parentId = GetViewById(id)->nParentId;
    std::vector<int> ids;
    CollectViewTree(id, ids);
    const std::unordered_set<int> inTree(ids.begin(), ids.end());
    for (CBaseGroup* g : GroupsOfViews(*this, inTree)) {
        if (!detachGroups) {
            RemoveGroup(g);
            continue;
        }
        // The caller collected these groups beforehand and owns them from
        // here on: the page only lets go of them.
        std::unique_ptr<CBaseGroup> owned = DetachGroup(g);
        (void)owned.release();
    }
    DeleteViewItems(*this, ids);
    m_views.erase(std::remove_if(m_views.begin(), m_views.end(),
                                 [&inTree](const ParentName& rec) { return inTree.count(rec.nId) != 0; }),
                  m_views.end());

    // The sections of a section group share its rectangle: the rest close up.
    if (parentId != -1) {
        if (const ParentName* parent = GetViewById(parentId); parent && parent->nKind == kViewKindSectionSet)
            ArrangeChildViews(parentId);
    }
}

} // namespace zr::model
