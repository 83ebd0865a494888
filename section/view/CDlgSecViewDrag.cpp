// Moving, resizing and splitting on the section page with the mouse. In the
// plain selection mode every pointer move tests the current view or layer:
// over it a move is armed, over one of the handles around it a resize,
// inside a top-level view over the shared edge of two child views a
// splitter. Only the device rectangles of that one object and its children
// are looked at, so the test costs the same on any page. The press starts
// the drag, the moves show its outline over the cached image, the release
// changes the page inside one edit scope with one undo record.
#include "section/view/CDlgSecView.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapDragOffset.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapSelectRules.h"
#include "map/view/MapViewOverlays.h"
#include "section/view/CSecDoc.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace zr {

namespace {

// Handles are numbered clockwise from the top edge: 0 top, 1 top right, 2 right, 3 bottom right, 4
// bottom, 5 bottom left, 6 left, 7 top left. Odd numbers are corners and even ones edges, which
// the k % 2 tests below rely on.
constexpr int kCornerHandles[] = {7, 1, 3, 5};
constexpr int kEdgeHandles[] = {0, 2, 4, 6};

// With whole pixels the strict comparison accepts exactly the box and its border: for left 10 and
// right 50, x from 10 to 50.
bool InsideWidened(QPoint p, const QRect& b)
{
    return b.left() - 1 < p.x() && p.x() < b.right() + 1 && b.top() - 1 < p.y() && p.y() < b.bottom() + 1;
}

// One pixel wider on each side than InsideWidened, 9 to 51 for the same box, so a move armed on
// the border is not dropped by a one-pixel jitter.
bool InsideWidenedInclusive(QPoint p, const QRect& b)
{
    return b.left() - 1 <= p.x() && p.x() <= b.right() + 1 && b.top() - 1 <= p.y() && p.y() <= b.bottom() + 1;
}

// The inner zone of a view where its children's boundaries can be dragged.
bool InsideInner(QPoint p, const QRect& b)
{
    // For a box from 100 to 200 this accepts 110 to 190. A box less than 20 pixels across has no
    // inner zone, so its children cannot be split.
    return b.left() + 9 < p.x() && p.x() < b.right() - 9 && b.top() + 9 < p.y() && p.y() < b.bottom() - 9;
}

// Up to 7 pixels counts as near, 8 does not.
bool Near(int a, int b) { return std::abs(a - b) < 8; }

// Turns a mouse mode back into its handle number, for example kResizeView0 + 3 into 3, or gives -1
// when the mode is outside the eight that start at base.
int HandleOf(int mode, int base) { return mode >= base && mode <= base + 7 ? mode - base : -1; }

// Accepts two opposite corners in either order. The box constructor takes both x values first,
// then both y values.
model::D2DBox Ordered(const model::D2DPoint& a, const model::D2DPoint& b)
{
    return model::D2DBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
}

// A rectangle without area would scale what it holds to nothing, beyond
// any undo.
bool HasArea(const model::D2DBox& b)
{
    // The finite test is needed besides the comparisons, because an infinite edge would still
    // compare as a valid order.
    return std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) && std::isfinite(b.ymax) &&
           b.xmin < b.xmax && b.ymin < b.ymax;
}

} // namespace

// ---- hover ------------------------------------------------------------------

void CDlgSecView::HoverTest(QPoint p)
{
    // The other kinds, Cursor and GraphicEdit, arm nothing.
    if (m_selectKind == SecSelectKind::View)
        ViewHover(p);
    else if (m_selectKind == SecSelectKind::Layer)
        LayerHover(p);
}

// Works on top-level views only, in a fixed order: child boundaries, then the move, then corners,
// then edges. The boundaries must come first because they lie inside the view, where the move test
// would always win.
void CDlgSecView::ViewHover(QPoint p)
{
    model::ZrSecBasemap* page = GetSectionMap();
    const model::ParentName* view = page && m_currentViewId != -1 ? page->GetViewById(m_currentViewId) : nullptr;
    if (!view || view->nParentId != -1)
        return;
    const QRect box = PageBoxToDevice(view->rcView);
    if (box.isNull())
        return;
    if (InsideInner(p, box)) {
        std::vector<int> children;
        page->GetChildViews(m_currentViewId, children);
        for (int id : children) {
            const model::ParentName* c = page->GetViewById(id);
            const QRect cb = c ? PageBoxToDevice(c->rcView) : QRect();
            if (cb.isNull())
                continue;
            int mode = 0;
            // The pointer must be within the child's span along the boundary and near it across.
            // With a child's top at 100, y 107 arms the splitter and 108 does not. Near a child's
            // corner both tests can hold, and the horizontal one wins.
            if (cb.left() < p.x() && p.x() < cb.right() && (Near(p.y(), cb.top()) || Near(p.y(), cb.bottom())))
                mode = secmode::kSplitHorizontal;
            else if (cb.top() < p.y() && p.y() < cb.bottom() && (Near(p.x(), cb.left()) || Near(p.x(), cb.right())))
                mode = secmode::kSplitVertical;
            if (mode) {
                SetMouseMode(mode);
                return;
            }
        }
    }
    if (InsideWidened(p, box)) {
        if (page->IsViewMovable(m_currentViewId)) {
            m_anchor = m_current = p;
            SetMouseMode(secmode::kMoveView);
        }
        // Inside the view the search ends even if it cannot be moved; the handles are only tried
        // from outside the box.
        return;
    }
    // Corners before edges, so a corner wins where two zones overlap. The last argument is false
    // while arming and true in LeaveArmedMode, which asks whether an armed handle still holds.
    for (int k : kCornerHandles)
        if (MapViewHandleZone(k, p, box, false)) {
            SetMouseMode(secmode::kResizeView0 + k);
            return;
        }
    // A plan view keeps its shape: corners only.
    if (view->nKind == model::kViewKindPlan)
        return;
    for (int k : kEdgeHandles)
        if (MapViewHandleZone(k, p, box, false)) {
            SetMouseMode(secmode::kResizeView0 + k);
            return;
        }
}

// The layer's counterpart of ViewHover, without splitters. The movable flag governs the move and
// editable the resize, so a layer can allow one without the other.
void CDlgSecView::LayerHover(QPoint p)
{
    model::CBaseGroup* g = GetCurrentGroup();
    const QRect box = GetCurrentLayerRect();
    if (!g || box.isNull())
        return;
    if (InsideWidened(p, box)) {
        if (g->movable) {
            m_anchor = m_current = p;
            SetMouseMode(secmode::kMoveLayer);
        }
        return;
    }
    // Neither a locked layer nor a grid of fixed size arms a handle; ResizeLayerRelease tests the
    // fixed-size grid again.
    if (!g->editable || MapIsFixedSizeGrid(g))
        return;
    for (int k : kCornerHandles)
        if (MapViewHandleZone(k, p, box, false)) {
            SetMouseMode(secmode::kResizeLayer0 + k);
            return;
        }
    // A grid keeps its aspect: only the corners resize it.
    if (dynamic_cast<model::ZrGrid*>(g))
        return;
    for (int k : kEdgeHandles)
        if (MapViewHandleZone(k, p, box, false)) {
            SetMouseMode(secmode::kResizeLayer0 + k);
            return;
        }
}

// Returns true when the armed mode was dropped and the pointer tested afresh, false when the mode
// stands or its rectangle is missing. Call it with an armed mode only: a mode that matches no
// branch, kPlain included, ends with the select kind set to View.
bool CDlgSecView::LeaveArmedMode(QPoint p)
{
    const int mode = MouseMode();
    bool stays = false;
    bool layer = false;
    if (mode == secmode::kMoveLayer) {
        const QRect box = GetCurrentLayerRect();
        if (box.isNull())
            return false; // without a current layer the mode waits
        stays = InsideWidenedInclusive(p, box);
        layer = true;
    } else if (const int k = HandleOf(mode, secmode::kResizeLayer0); k >= 0) {
        const QRect box = GetCurrentLayerRect();
        if (box.isNull())
            return false;
        stays = MapViewHandleZone(k, p, box, true);
        layer = true;
    } else if (const int kv = HandleOf(mode, secmode::kResizeView0); kv >= 0) {
        const QRect box = GetCurrentViewRect();
        if (box.isNull())
            return false;
        stays = MapViewHandleZone(kv, p, box, true);
    }
    // Move and splitter modes of a view are tested afresh at every move.
    if (stays)
        return false;
    // The kind goes first because HoverTest chooses by it, and the plain mode next so that it
    // remains when the test arms nothing.
    m_selectKind = layer ? SecSelectKind::Layer : SecSelectKind::View;
    SetMouseMode(secmode::kPlain);
    HoverTest(p);
    return true;
}

// ---- press and drag ---------------------------------------------------------

void CDlgSecView::DragPress(QPoint p)
{
    const int mode = MouseMode();
    // The release handlers read a factor of exactly 1 as no resize, so a click on a handle without
    // any movement changes nothing.
    m_resizeFactor = 1.0;
    if (mode == secmode::kSplitVertical || mode == secmode::kSplitHorizontal) {
        model::ZrSecBasemap* page = GetSectionMap();
        const model::ParentName* view = page && m_currentViewId != -1 ? page->GetViewById(m_currentViewId) : nullptr;
        if (!view || view->nParentId != -1)
            return;
        m_anchor = m_current = p;
        // Lists from an earlier split must go, or its children would be moved again.
        m_lowEdgeChildren.clear();
        m_highEdgeChildren.clear();
        std::vector<int> children;
        page->GetChildViews(m_currentViewId, children);
        const bool vertical = mode == secmode::kSplitVertical;
        // Every child on that boundary line goes, wherever along it.
        for (int id : children) {
            const model::ParentName* c = page->GetViewById(id);
            const QRect cb = c ? PageBoxToDevice(c->rcView) : QRect();
            if (cb.isNull())
                continue;
            // A child goes into at most one list. With children spanning 0 to 300 and 300 to 600
            // and a press at x 302, the first joins the high list by its right edge and the second
            // the low list by its left, so both follow the boundary.
            const int at = vertical ? p.x() : p.y();
            if (Near(vertical ? cb.left() : cb.top(), at))
                m_lowEdgeChildren.push_back(id);
            else if (Near(vertical ? cb.right() : cb.bottom(), at))
                m_highEdgeChildren.push_back(id);
        }
        m_dragging = true;
        return;
    }
    m_anchor = m_current = p;
    m_resizeCorner = p;
    m_dragging = true;
}

void CDlgSecView::DragMove(QPoint p)
{
    if (!m_dragging)
        return;
    const int mode = MouseMode();
    // Taken before the drag fields change, so that the area of the outline as last drawn can be
    // repainted too.
    const std::optional<QRect> before = DragOverlayRect();
    if (mode == secmode::kMoveLayer || mode == secmode::kMoveView) {
        m_current = p;
    } else if (mode == secmode::kSplitVertical || mode == secmode::kSplitHorizontal) {
        const QRect box = GetCurrentViewRect();
        // Outside the inner zone m_current keeps its last value, so the boundary stops there and a
        // release further out splits at that point.
        if (!box.isNull() && InsideInner(p, box))
            m_current = p;
    } else {
        const int kl = HandleOf(mode, secmode::kResizeLayer0);
        const int kv = HandleOf(mode, secmode::kResizeView0);
        // The handle number means the same for layers and views; only the rectangle it is measured
        // against differs.
        const int k = kl >= 0 ? kl : kv;
        const QRect box = kl >= 0 ? GetCurrentLayerRect() : GetCurrentViewRect();
        if (k < 0 || box.isNull())
            return;
        const double f = MapViewResizeFactor(k, p, box);
        m_resizeFactor = f;
        const int T = box.top(), R = box.right(), B = box.bottom();
        // For corners, x follows the pointer while y comes from the factor. With top 100, bottom
        // 300 and factor 1.5, dh is 300: handle 3 puts the corner at y 400 and handle 1 at y 0.
        const int dh = int((B - T) * f);
        QPoint corner;
        switch (k) {
        case 0: corner = QPoint(R, p.y()); break;
        case 1: corner = QPoint(p.x(), B - dh); break;
        case 2: corner = QPoint(p.x(), T); break;
        case 3: corner = QPoint(p.x(), T + dh); break;
        case 4: corner = QPoint(R, p.y()); break;
        case 5: corner = QPoint(p.x(), T + dh); break;
        case 6: corner = QPoint(p.x(), B); break;
        default: corner = QPoint(p.x(), B - dh); break;
        }
        // The main view and section groups take the pointer as their corner.
        if (kv >= 0 && k % 2 == 1) {
            model::ZrSecBasemap* page = GetSectionMap();
            const model::ParentName* v = page ? page->GetViewById(m_currentViewId) : nullptr;
            if (v && (v->nKind == model::kViewKindMain || v->nKind == model::kViewKindSectionSet))
                corner = p;
        }
        m_resizeCorner = corner;
        if (kv >= 0)
            m_current = p;
    }
    UpdateOverlayRegion(before);
}

// ---- release ----------------------------------------------------------------

void CDlgSecView::DragRelease(QPoint p)
{
    // Moves and splits end where the last DragMove left m_current. Resizes use the release point
    // together with the last m_resizeFactor.
    const int mode = MouseMode();
    // Cleared before a handler runs, so a release without a started drag falls through and changes
    // nothing.
    const bool dragging = std::exchange(m_dragging, false);
    if (dragging) {
        if (mode == secmode::kMoveLayer)
            MoveLayerRelease();
        else if (mode == secmode::kMoveView)
            MoveViewRelease();
        else if (mode == secmode::kSplitVertical || mode == secmode::kSplitHorizontal)
            SplitRelease(mode == secmode::kSplitVertical);
        else if (const int kl = HandleOf(mode, secmode::kResizeLayer0); kl >= 0)
            ResizeLayerRelease(kl, p);
        else if (const int kv = HandleOf(mode, secmode::kResizeView0); kv >= 0)
            ResizeViewRelease(kv, p);
    }
    // Reset only now, because the resize handlers still read it.
    m_resizeFactor = 1.0;
    m_viewport->update();
}

// Shared ending of the release handlers, called once their edit scope has closed.
void CDlgSecView::PageChanged()
{
    if (CSecDoc* doc = GetSecDoc())
        doc->SetModifiedFlag(true);
    m_viewport->update();
}

void CDlgSecView::MoveLayerRelease()
{
    CSecDoc* doc = GetSecDoc();
    model::CSecHTYStack* history = GetHistory();
    const model::MapDrawContext* dc = Context();
    model::CBaseGroup* g = GetCurrentGroup();
    // Under 2 pixels in both directions counts as a click: an offset of (1, 1) is ignored, (2, 0)
    // moves the layer.
    const QPoint d = m_current - m_anchor;
    if (!doc || !history || !dc || !g || (std::abs(d.x()) < 2 && std::abs(d.y()) < 2))
        return;
    double dx = 0.0, dy = 0.0;
    if (!LayerDragOffset(*g, *dc, d, dx, dy))
        return;
    {
        MapEditScope scope(doc);
        // The history gets the very offset that was applied, so that undo can take it back
        // exactly.
        g->Offset(dx, dy, false);
        history->RecordMoveGroup(g, dx, dy);
    }
    PageChanged();
}

void CDlgSecView::MoveViewRelease()
{
    CSecDoc* doc = GetSecDoc();
    model::ZrSecBasemap* page = GetSectionMap();
    model::CSecHTYStack* history = GetHistory();
    const model::MapDrawContext* dc = Context();
    const QPoint d = m_current - m_anchor;
    if (!doc || !page || !history || !dc || m_currentViewId == -1 || !page->GetViewById(m_currentViewId) ||
        (std::abs(d.x()) < 2 && std::abs(d.y()) < 2))
        return;
    // A view moves in page units, so the pixel offset converts directly; a layer's offset goes
    // through LayerDragOffset instead. Offsets that are not finite are dropped before they reach
    // the page.
    const double dx = dc->DeviceLengthXToPage(d.x());
    const double dy = dc->DeviceLengthYToPage(d.y());
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    {
        MapEditScope scope(doc);
        page->OffsetView(m_currentViewId, dx, dy);
        history->RecordMoveView(m_currentViewId, dx, dy);
    }
    PageChanged();
}

void CDlgSecView::ResizeLayerRelease(int k, QPoint up)
{
    CSecDoc* doc = GetSecDoc();
    model::CSecHTYStack* history = GetHistory();
    const model::MapDrawContext* dc = Context();
    model::CBaseGroup* g = GetCurrentGroup();
    const double f = m_resizeFactor;
    if (!doc || !history || !dc || !g || f == 1.0 || !std::isfinite(f) || MapIsFixedSizeGrid(g))
        return;
    // Repeats the rule of LayerHover: even handles are edges, and a grid is resized by its corners
    // only.
    if (k % 2 == 0 && dynamic_cast<model::ZrGrid*>(g))
        return;
    const model::D2DBox* extent = g->GetMapExtent();
    const QRect box = GetCurrentLayerRect();
    if (!extent || box.isNull())
        return;
    // Held as doubles so that scaling is cut to whole pixels only once, when the points are built.
    const double L = box.left(), T = box.top(), R = box.right(), B = box.bottom();
    const int ux = up.x(), uy = up.y();
    QPoint a, b;
    switch (k) {
    case 0: a = QPoint(int(L), uy); b = QPoint(int(R), int(B)); break;
    case 1: a = QPoint(int(L), int(B - (B - T) * f)); b = QPoint(int(L + (R - L) * f), int(B)); break;
    case 2: a = QPoint(int(L), int(T)); b = QPoint(ux, int(B)); break;
    // Corners scale both sides about the opposite corner. For a box from (100, 100) to (300, 200)
    // and factor 1.5, handle 3 gives (100, 100) to (400, 250) and handle 7 gives (0, 50) to (300,
    // 200). Edge handles ignore the size of the factor and take the release point for their one
    // side.
    case 3: a = QPoint(int(L), int(T)); b = QPoint(int(L + (R - L) * f), int(T + (B - T) * f)); break;
    case 4: a = QPoint(int(L), int(T)); b = QPoint(int(R), uy); break;
    case 5: a = QPoint(int(R - (R - L) * f), int(T)); b = QPoint(int(R), int(T + (B - T) * f)); break;
    case 6: a = QPoint(ux, int(T)); b = QPoint(int(R), int(B)); break;
    default: a = QPoint(int(R - (R - L) * f), int(B - (B - T) * f)); b = QPoint(int(R), int(B)); break;
    }
    // An edge dragged across the opposite one gives the mirrored rectangle.
    const model::D2DBox target = Ordered(dc->DeviceToPage(a), dc->DeviceToPage(b));
    if (!HasArea(target))
        return;
    // Copied before FitToRect, because extent is only a pointer and the history needs the
    // rectangle as it was.
    const model::D2DBox old = *extent;
    {
        MapEditScope scope(doc);
        g->FitToRect(target);
        history->RecordResizeGroup(g, old);
    }
    PageChanged();
}

void CDlgSecView::ResizeViewRelease(int k, QPoint up)
{
    CSecDoc* doc = GetSecDoc();
    model::ZrSecBasemap* page = GetSectionMap();
    model::CSecHTYStack* history = GetHistory();
    const model::MapDrawContext* dc = Context();
    const double f = m_resizeFactor;
    const model::ParentName* v = page && m_currentViewId != -1 ? page->GetViewById(m_currentViewId) : nullptr;
    if (!doc || !history || !dc || !v || f == 1.0 || !std::isfinite(f))
        return;
    // Item views show handles that size nothing; plan views size by corners.
    if (v->nKind == model::kViewKindItem || (v->nKind == model::kViewKindPlan && k % 2 == 0))
        return;
    const model::D2DBox old = v->rcView;
    model::D2DBox target;
    // These two kinds may change their proportions: the edges of the handle follow the release
    // point, so handle 1 moves top and right together. The other resizable kinds keep their shape
    // through a single factor.
    if (v->nKind == model::kViewKindMain || v->nKind == model::kViewKindSectionSet) {
        const QRect box = PageBoxToDevice(old);
        int L = box.left(), T = box.top(), R = box.right(), B = box.bottom();
        if (k == 7 || k == 0 || k == 1)
            T = up.y();
        if (k == 1 || k == 2 || k == 3)
            R = up.x();
        if (k == 3 || k == 4 || k == 5)
            B = up.y();
        if (k == 5 || k == 6 || k == 7)
            L = up.x();
        target = Ordered(dc->DeviceToPage(QPoint(L, T)), dc->DeviceToPage(QPoint(R, B)));
    } else {
        if (k % 2 == 0)
            return;
        // The corner scales about the opposite one in page units.
        const double w = old.xmax - old.xmin, h = old.ymax - old.ymin;
        // With x from 0 to 200, y from 0 to 100 and factor 1.5, handle 3 gives xmax 300 and ymax
        // 150, while handle 7 gives xmin -100 and ymin -50.
        target = old;
        if (k == 1 || k == 3)
            target.xmax = old.xmin + w * f;
        else
            target.xmin = old.xmax - w * f;
        if (k == 3 || k == 5)
            target.ymax = old.ymin + h * f;
        else
            target.ymin = old.ymax - h * f;
        // A negative factor puts the moved side beyond the fixed one; swapping restores the order
        // that HasArea demands.
        if (target.xmin > target.xmax)
            std::swap(target.xmin, target.xmax);
        if (target.ymin > target.ymax)
            std::swap(target.ymin, target.ymax);
    }
    if (!HasArea(target))
        return;
    const int id = m_currentViewId;
    {
        MapEditScope scope(doc);
        page->SetViewRect(id, target);
        // Only the old rectangle is passed along, since the page already holds the new one.
        history->RecordResizeView(id, old);
    }
    PageChanged();
}

// Moves the boundary for the children that DragPress collected, all of them or none, as one undo
// record.
void CDlgSecView::SplitRelease(bool vertical)
{
    CSecDoc* doc = GetSecDoc();
    model::ZrSecBasemap* page = GetSectionMap();
    model::CSecHTYStack* history = GetHistory();
    const model::MapDrawContext* dc = Context();
    if (!doc || !page || !history || !dc)
        return;
    // Start minus end, and it is subtracted from the edge below. A drag from page position 50 to
    // 60 gives d = -10, so an edge at 50 moves to 60.
    const double d = vertical ? dc->DeviceXToPage(m_anchor.x()) - dc->DeviceXToPage(m_current.x())
                              : dc->DeviceYToPage(m_anchor.y()) - dc->DeviceYToPage(m_current.y());
    if (d == 0.0 || !std::isfinite(d))
        return;
    // The new rectangles are worked out in full before the page is touched, so a single child left
    // without area cancels the split for all. The ids and old rectangles stay in step for the
    // history.
    std::vector<int> ids;
    std::vector<model::D2DBox> olds;
    std::vector<model::D2DBox> targets;
    const auto take = [&](const std::vector<int>& list, bool high) {
        for (int id : list) {
            const model::ParentName* c = page->GetViewById(id);
            if (!c)
                continue;
            model::D2DBox r = c->rcView;
            // A reference into the copy r, so the child's own rectangle stays unchanged and can
            // still be saved as the old one.
            double& edge = vertical ? (high ? r.xmax : r.xmin) : (high ? r.ymax : r.ymin);
            edge -= d;
            ids.push_back(id);
            olds.push_back(c->rcView);
            targets.push_back(r);
        }
    };
    take(m_highEdgeChildren, true);
    take(m_lowEdgeChildren, false);
    // A boundary dragged across a child's far edge would turn it inside out.
    if (ids.empty() || !std::all_of(targets.begin(), targets.end(), HasArea))
        return;
    {
        MapEditScope scope(doc);
        for (std::size_t i = 0; i < ids.size(); ++i)
            page->SetViewRect(ids[i], targets[i]);
        history->RecordResizeViews(ids, olds);
    }
    PageChanged();
}

} // namespace zr
