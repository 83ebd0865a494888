// The section view's selection and the left button: what a press, a move
// and a release do in each mouse mode, the multiple selections, the linked
// cursor, the placement of page items, and the overlays that show all of it
// over the cached page image. The drags that change the page (move, resize,
// splitter) are in CDlgSecViewDrag.cpp.
#include "section/view/CDlgSecView.h"

#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapViewOverlays.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLine>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zr {

namespace {

bool IsNavigationMode(int m)
{
    return m == secmode::kPan || m == secmode::kZoomOut || m == secmode::kZoomIn || m == secmode::kMarqueeZoom ||
           m == secmode::kInteractiveZoom;
}

bool IsDragMode(int m)
{
    return m == secmode::kMoveLayer || m == secmode::kMoveView ||
           (m >= secmode::kResizeLayer0 && m <= secmode::kResizeLayer0 + 7) ||
           (m >= secmode::kResizeView0 && m <= secmode::kResizeView0 + 7) || m == secmode::kSplitVertical ||
           m == secmode::kSplitHorizontal;
}

// Reads the Ctrl and Alt state of every mouse and key event of the viewport
// before the view handles it: a click of the multiple selection needs the
// keys as they were at that click.
class SecModifierWatch : public QObject {
public:
    SecModifierWatch(QObject* parent, std::function<void(Qt::KeyboardModifiers)> take)
        : QObject(parent), m_take(std::move(take))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            m_take(static_cast<QMouseEvent*>(event)->modifiers());
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            m_take(static_cast<QKeyEvent*>(event)->modifiers());
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Qt::KeyboardModifiers)> m_take;
};

// The cross of a picked or linked point: a white halo and four black arms
// from 3 to 13 pixels away from the point.
void PaintPointCross(QPainter& p, QPoint c)
{
    if (c.x() < 0 || c.y() < 0)
        return;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRect(c.x() - 13, c.y() - 1, 11, 3));
    p.drawRect(QRect(c.x() + 3, c.y() - 1, 11, 3));
    p.drawRect(QRect(c.x() - 1, c.y() - 13, 3, 11));
    p.drawRect(QRect(c.x() - 1, c.y() + 3, 3, 11));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(c.x() - 13, c.y(), c.x() - 3, c.y());
    p.drawLine(c.x() + 3, c.y(), c.x() + 13, c.y());
    p.drawLine(c.x(), c.y() - 13, c.x(), c.y() - 3);
    p.drawLine(c.x(), c.y() + 3, c.x(), c.y() + 13);
    p.restore();
}

} // namespace

QObject* CDlgSecView::MakeModifierWatch()
{
    QWidget* viewport = Viewport();
    auto* watch = new SecModifierWatch(viewport, [this](Qt::KeyboardModifiers m) {
        m_ctrlHeld = m.testFlag(Qt::ControlModifier);
        m_altHeld = m.testFlag(Qt::AltModifier);
    });
    viewport->installEventFilter(watch);
    return watch;
}

// ---- selection ------------------------------------------------------------

void CDlgSecView::SetMouseMode(int mode)
{
    const int old = MouseMode();
    // A hover changes modes at pointer moves: repaint only when something
    // shown goes (a multiple selection, a drag's outline).
    bool repaint = false;
    if (old == secmode::kSelectLayers && mode != old && !m_selectedGroups.empty()) {
        m_selectedGroups.clear();
        repaint = true;
    }
    if (old == secmode::kSelectViews && mode != old && !m_selectedViews.empty()) {
        m_selectedViews.clear();
        repaint = true;
    }
    if (!IsDragMode(mode)) {
        repaint = repaint || m_dragging;
        m_dragging = false;
        m_resizeFactor = 1.0;
    }
    m_operation = MapViewOperation(mode);
    ApplyCursor();
    if (repaint)
        m_viewport->update();
}

bool CDlgSecView::IsMultiSelect() const
{
    return MouseMode() == secmode::kSelectLayers || MouseMode() == secmode::kSelectViews;
}

void CDlgSecView::ClearSelection()
{
    if (m_selectedGroups.empty() && m_selectedViews.empty())
        return;
    m_selectedGroups.clear();
    m_selectedViews.clear();
    m_viewport->update();
}

bool CDlgSecView::IsLiveGroup(const model::CBaseGroup* group) const
{
    model::ZrSecBasemap* page = GetSectionMap();
    if (!page || !group)
        return false;
    for (const auto& [key, g] : page->Groups())
        if (g.get() == group)
            return true;
    return false;
}

void CDlgSecView::ForgetGroup(const model::CBaseGroup* group)
{
    std::erase(m_selectedGroups, group);
    if (m_previousGroup == group)
        m_previousGroup = nullptr;
}

model::CBaseGroup* CDlgSecView::PreviousGroup() const
{
    return IsLiveGroup(m_previousGroup) ? m_previousGroup : nullptr;
}

void CDlgSecView::SelectTreeItem(model::ZrTreeItem item)
{
    model::ZrSecBasemap* page = GetSectionMap();
    model::ZrLayerTree* tree = page ? page->GetLayerTree() : nullptr;
    // The pane answers a tree selection by calling back here: once is enough.
    if (!tree || !item || m_syncingTree)
        return;
    m_syncingTree = true;
    tree->SelectItem(item);
    m_syncingTree = false;
}

void CDlgSecView::SelectView(int id)
{
    model::ZrSecBasemap* page = GetSectionMap();
    if (!page)
        return;
    const model::ParentName* view = id == -1 ? nullptr : page->GetViewById(id);
    if (!view)
        id = -1;
    if (id == m_currentViewId) {
        m_viewport->update();
        return;
    }
    m_currentViewId = id;
    // Another object ends an armed or running drag.
    if (IsDragMode(MouseMode()))
        SetMouseMode(secmode::kPlain);
    m_leftDown = false;
    if (view) {
        // A chosen view is what the marks and the handles are about.
        page->SetCurrentGroup(QString(), -1);
        if (m_selectKind != SecSelectKind::GraphicEdit)
            m_selectKind = SecSelectKind::View;
        SelectTreeItem(page->FindViewTreeItem(view->strName, id));
    }
    ApplyCursor();
    m_viewport->update();
}

void CDlgSecView::SelectLayer(model::CBaseGroup* group)
{
    model::ZrSecBasemap* page = GetSectionMap();
    if (!page || (group && !IsLiveGroup(group)))
        return;
    if (group == GetCurrentGroup() && (!group || m_currentViewId == -1)) {
        m_viewport->update();
        return;
    }
    if (IsDragMode(MouseMode()))
        SetMouseMode(secmode::kPlain);
    m_leftDown = false;
    if (group) {
        // The view's marks would hide the layer's.
        m_currentViewId = -1;
        if (m_selectKind != SecSelectKind::GraphicEdit)
            m_selectKind = SecSelectKind::Layer;
        page->SetCurrentGroup(group->GetName(), group->GetViewId());
        SelectTreeItem(group->treeItem);
    } else {
        page->SetCurrentGroup(QString(), -1);
    }
    ApplyCursor();
    m_viewport->update();
}

void CDlgSecView::BeginPlacement(CZoralDialogEx* dialog, bool rect)
{
    // One dialog waits at a time: a new command replaces the old one.
    if (m_placement && m_placement != dialog)
        m_placement->deleteLater();
    m_placement = dialog;
    if (!dialog) {
        if (MouseMode() == secmode::kPlaceRect || MouseMode() == secmode::kPlacePoint)
            SetMouseMode(secmode::kPlain);
        return;
    }
    SetMouseMode(rect ? secmode::kPlaceRect : secmode::kPlacePoint);
}

CZoralDialogEx* CDlgSecView::PlacementDialog() const { return m_placement.data(); }

// ---- geometry -------------------------------------------------------------

QRect CDlgSecView::PageBoxToDevice(const model::D2DBox& box) const
{
    const model::MapDrawContext* dc = Context();
    if (!dc || box.IsEmpty())
        return QRect();
    const QPoint tl = dc->PageToDevice(model::D2DPoint(box.xmin, box.ymin));
    const QPoint br = dc->PageToDevice(model::D2DPoint(box.xmax, box.ymax));
    return QRect(tl, br);
}

QRect CDlgSecView::GetCurrentLayerRect() const
{
    model::CBaseGroup* g = GetCurrentGroup();
    const model::MapDrawContext* dc = Context();
    if (!g || !dc)
        return QRect();
    LayerRectCache& c = m_layerRectCache;
    if (c.group == g && c.generation == m_pageGeneration && c.zoom == dc->GetZoom() &&
        c.origin == dc->GetDeviceOrigin())
        return c.rect;
    const model::D2DBox* e = g->GetMapExtent();
    c = LayerRectCache{g, m_pageGeneration, dc->GetZoom(), dc->GetDeviceOrigin(), e ? PageBoxToDevice(*e) : QRect()};
    return c.rect;
}

QRect CDlgSecView::GetCurrentViewRect() const
{
    model::ZrSecBasemap* page = GetSectionMap();
    const model::ParentName* v = page && m_currentViewId != -1 ? page->GetViewById(m_currentViewId) : nullptr;
    return v ? PageBoxToDevice(v->rcView) : QRect();
}

// ---- press ----------------------------------------------------------------

void CDlgSecView::HandleMousePress(QPoint p, Qt::MouseButton button)
{
    // A dialog's pick takes the clicks first (a one-point pick's click goes
    // on to the selection, as on plan pages).
    if (PickPress(p, button) || button != Qt::LeftButton)
        return;
    const int mode = MouseMode();
    if (IsNavigationMode(mode)) {
        ZrPageView::HandleMousePress(p, button);
        return;
    }
    m_leftDown = true;
    if (IsDragMode(mode)) {
        DragPress(p);
        return;
    }
    switch (mode) {
    case secmode::kSelectLayers:
    case secmode::kSelectViews:
    case secmode::kPlaceRect:
    case secmode::kPlacePoint:
        m_anchor = m_current = p;
        return;
    case secmode::kPlain:
        PlainPress(p);
        return;
    default:
        return;
    }
}

void CDlgSecView::PlainPress(QPoint p)
{
    m_selectedGroups.clear();
    m_selectedViews.clear();
    model::ZrSecBasemap* page = GetSectionMap();
    const model::MapDrawContext* dc = Context();
    // While digitising the point is taken at the release.
    if (!page || !dc || m_editMode != SecEditMode::None)
        return;
    const model::D2DPoint at = dc->DeviceToPage(p);
    switch (m_selectKind) {
    case SecSelectKind::View: {
        const int id = page->PickViewAt(at);
        if (id == -1) {
            m_currentViewId = -1;
            m_viewport->update();
            return;
        }
        m_anchor = m_current = p;
        if (id != m_currentViewId) {
            // A press on another view only makes it current.
            SelectView(id);
        } else if (page->IsViewMovable(id)) {
            SetMouseMode(secmode::kMoveView);
            m_leftDown = true;
            m_dragging = true;
        }
        m_viewport->update();
        return;
    }
    case SecSelectKind::Layer: {
        model::CBaseGroup* current = GetCurrentGroup();
        m_previousGroup = current;
        model::CBaseGroup* g = page->PickGroupAt(at, current);
        if (!g) {
            page->SetCurrentGroup(QString(), -1);
            m_viewport->update();
            return;
        }
        m_anchor = m_current = p;
        if (g != current) {
            SelectLayer(g);
        } else if (g->movable) {
            SetMouseMode(secmode::kMoveLayer);
            m_leftDown = true;
            m_dragging = true;
        }
        m_viewport->update();
        return;
    }
    case SecSelectKind::Cursor: {
        // Only marks: nothing in the page is chosen or changed.
        const QRegion before = [&] {
            QRegion r;
            for (const model::D2DPoint& q : m_linkedPoints)
                r += QRect(dc->PageToDevice(q) - QPoint(14, 14), QSize(29, 29));
            r += QRect(dc->PageToDevice(m_pickedPoint) - QPoint(14, 14), QSize(29, 29));
            return r;
        }();
        m_pickedPoint = at;
        // The points on the sections, then those on the plan views.
        page->MapPointToSections(at, m_linkedPoints);
        std::vector<model::D2DPoint> onPlans;
        page->MapPointToMapViews(at, onPlans);
        m_linkedPoints.insert(m_linkedPoints.end(), onPlans.begin(), onPlans.end());
        QRegion after = before;
        for (const model::D2DPoint& q : m_linkedPoints)
            after += QRect(dc->PageToDevice(q) - QPoint(14, 14), QSize(29, 29));
        after += QRect(p - QPoint(14, 14), QSize(29, 29));
        m_viewport->update(after);
        return;
    }
    default:
        return;
    }
}

// ---- move -----------------------------------------------------------------

void CDlgSecView::MouseMove(QPoint p, Qt::MouseButtons buttons)
{
    const int mode = MouseMode();
    if (IsNavigationMode(mode)) {
        ZrPageView::HandleMouseMove(p, buttons);
        return;
    }
    if (IsDragMode(mode)) {
        if (m_leftDown && (buttons & Qt::LeftButton))
            DragMove(p);
        else if (!m_leftDown)
            LeaveArmedMode(p);
        return;
    }
    switch (mode) {
    case secmode::kSelectLayers:
    case secmode::kSelectViews:
        // With Ctrl or Alt a click picks; without them a drag spans a marquee.
        if (!m_leftDown || m_ctrlHeld || m_altHeld)
            return;
        [[fallthrough]];
    case secmode::kPlaceRect: {
        if (!m_leftDown)
            return;
        const std::optional<QRect> before = DragOverlayRect();
        m_current = p;
        UpdateOverlayRegion(before);
        return;
    }
    case secmode::kPlain:
        if (m_editMode == SecEditMode::None &&
            (m_selectKind == SecSelectKind::View || m_selectKind == SecSelectKind::Layer))
            HoverTest(p);
        return;
    default:
        return;
    }
}

void CDlgSecView::UpdateOverlayRegion(const std::optional<QRect>& before)
{
    // A dotted line over a white one, both a pixel wide: a margin of two
    // pixels covers them whatever the rounding.
    QRegion dirty;
    if (before)
        dirty += before->normalized().adjusted(-2, -2, 2, 2);
    if (const std::optional<QRect> after = DragOverlayRect())
        dirty += after->normalized().adjusted(-2, -2, 2, 2);
    if (!dirty.isEmpty())
        m_viewport->update(dirty);
}

// ---- release --------------------------------------------------------------

void CDlgSecView::HandleMouseRelease(QPoint p, Qt::MouseButton button)
{
    if (PickRelease(p, button) || button != Qt::LeftButton)
        return;
    const int mode = MouseMode();
    if (IsNavigationMode(mode)) {
        ZrPageView::HandleMouseRelease(p, button);
        // A navigation begun while editing graphics goes back to the editing.
        if (m_selectKind == SecSelectKind::GraphicEdit && mode != secmode::kZoomIn && mode != secmode::kZoomOut) {
            const bool done = mode != secmode::kMarqueeZoom || model::nav::MarqueeRect(m_anchor, m_current);
            if (done)
                SetMouseMode(secmode::kPlain);
        }
        return;
    }
    const bool wasDown = m_leftDown;
    m_leftDown = false;
    if (!wasDown)
        return;
    if (IsDragMode(mode)) {
        DragRelease(p);
        return;
    }
    switch (mode) {
    case secmode::kSelectLayers:
    case secmode::kSelectViews:
        MultiRelease(p);
        return;
    case secmode::kPlaceRect:
    case secmode::kPlacePoint:
        PlacementRelease(p);
        return;
    default:
        return;
    }
}

void CDlgSecView::MultiRelease(QPoint p)
{
    const std::optional<QRect> before = DragOverlayRect();
    m_current = p;
    model::ZrSecBasemap* page = GetSectionMap();
    const model::MapDrawContext* dc = Context();
    if (!page || !dc) {
        UpdateOverlayRegion(before);
        return;
    }
    const bool layers = MouseMode() == secmode::kSelectLayers;
    if (m_ctrlHeld || m_altHeld) {
        const model::D2DPoint at = dc->DeviceToPage(p);
        const auto pick = [&](auto& list, auto item) {
            auto it = std::find(list.begin(), list.end(), item);
            if (it == list.end())
                list.insert(list.begin(), item);
            else if (m_ctrlHeld)
                list.erase(it);
            else
                std::iter_swap(list.begin(), it);
        };
        if (layers) {
            if (model::CBaseGroup* g = page->PickGroupAt(at, nullptr))
                pick(m_selectedGroups, g);
        } else {
            if (const int id = page->PickViewAt(at); id != -1)
                pick(m_selectedViews, id);
        }
        m_viewport->update();
        return;
    }
    m_selectedGroups.clear();
    m_selectedViews.clear();
    if (const std::optional<model::ZrRect> r = model::nav::MarqueeRect(m_anchor, m_current)) {
        const model::D2DPoint a = dc->DeviceToPage(QPoint(r->left, r->top));
        const model::D2DPoint b = dc->DeviceToPage(QPoint(r->right, r->bottom));
        const model::D2DBox box(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
        if (layers)
            page->GetGroupsTouchingRect(box, GetCurrentGroup(), m_selectedGroups);
        else
            page->GetViewsTouchingRect(box, m_currentViewId, m_selectedViews);
    }
    m_viewport->update();
}

void CDlgSecView::PlacementRelease(QPoint p)
{
    const std::optional<QRect> before = DragOverlayRect();
    m_current = p;
    const model::MapDrawContext* dc = Context();
    if (!m_placement || !dc) {
        UpdateOverlayRegion(before);
        return;
    }
    model::D2DBox range;
    if (MouseMode() == secmode::kPlaceRect) {
        const std::optional<model::ZrRect> r = model::nav::MarqueeRect(m_anchor, m_current);
        if (!r) {
            // Too small: the user may drag again.
            UpdateOverlayRegion(before);
            return;
        }
        const model::D2DPoint a = dc->DeviceToPage(QPoint(r->left, r->top));
        const model::D2DPoint b = dc->DeviceToPage(QPoint(r->right, r->bottom));
        range = model::D2DBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    } else {
        const model::D2DPoint a = dc->DeviceToPage(p);
        range = model::D2DBox(a.x, a.x, a.y, a.y);
    }
    // The dialog makes the item itself and ends on its own.
    CZoralDialogEx* dialog = m_placement.data();
    m_placement.clear();
    dialog->SetRange(range.xmin, range.xmax, range.ymin, range.ymax);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    SetMouseMode(secmode::kPlain);
    // The marquee's outline goes with the gesture (the button is up, so the
    // drag's overlay rectangle no longer names it).
    m_viewport->update();
}

// ---- overlays and cursors ---------------------------------------------------

std::optional<QRect> CDlgSecView::DragOverlayRect() const
{
    const int mode = MouseMode();
    if (!m_leftDown)
        return std::nullopt;
    switch (mode) {
    case secmode::kSelectLayers:
    case secmode::kSelectViews:
    case secmode::kPlaceRect:
        if (m_current == m_anchor)
            return std::nullopt;
        return QRect(m_anchor, m_current).normalized();
    case secmode::kMoveLayer:
    case secmode::kMoveView: {
        if (!m_dragging)
            return std::nullopt;
        const QRect box = mode == secmode::kMoveLayer ? GetCurrentLayerRect() : GetCurrentViewRect();
        if (box.isNull())
            return std::nullopt;
        return box.translated(m_current - m_anchor);
    }
    case secmode::kSplitVertical:
    case secmode::kSplitHorizontal: {
        if (!m_dragging)
            return std::nullopt;
        const QRect box = GetCurrentViewRect();
        if (box.isNull())
            return std::nullopt;
        if (mode == secmode::kSplitVertical)
            return QRect(QPoint(m_current.x(), box.top()), QPoint(m_current.x(), box.bottom()));
        return QRect(QPoint(box.left(), m_current.y()), QPoint(box.right(), m_current.y()));
    }
    default:
        break;
    }
    const bool layer = mode >= secmode::kResizeLayer0 && mode <= secmode::kResizeLayer0 + 7;
    const bool view = mode >= secmode::kResizeView0 && mode <= secmode::kResizeView0 + 7;
    if ((!layer && !view) || !m_dragging || m_resizeFactor == 1.0)
        return std::nullopt;
    const QRect box = layer ? GetCurrentLayerRect() : GetCurrentViewRect();
    if (box.isNull())
        return std::nullopt;
    // The guide spans from the corner that stays to the moving corner.
    const int k = mode - (layer ? secmode::kResizeLayer0 : secmode::kResizeView0);
    QPoint fixed;
    switch (k) {
    case 0: case 1: case 2: fixed = QPoint(box.left(), box.bottom()); break;
    case 3: case 4: fixed = QPoint(box.left(), box.top()); break;
    case 5: case 6: fixed = QPoint(box.right(), box.top()); break;
    default: fixed = QPoint(box.right(), box.bottom()); break;
    }
    return QRect(fixed, m_resizeCorner).normalized();
}

void CDlgSecView::PaintOverlays(QPainter& painter)
{
    PaintMouseOverlays(painter);
    PaintCadOverlays(painter);
    // The points of a dialog's pick, not while a gesture moves the picture.
    if (PreviewTransform().isIdentity())
        PaintPickOverlays(painter);
}

// The view's mouse modes are its operations: the page view's pick, held off
// by any operation, is held off by any mode but the plain one.
static_assert(secmode::kPlain == int(MapViewOperation::None));

void CDlgSecView::SetPickMode(MapPickMode mode)
{
    // Leaves a navigation tool, a multiple selection, a drag or a placement
    // gesture: the pick owns the left button.
    SetMouseMode(secmode::kPlain);
    ZrPageView::SetPickMode(mode);
}

model::D2DPoint CDlgSecView::PickPointAt(QPoint p) const
{
    const model::MapDrawContext* dc = Context();
    return dc ? dc->DeviceToPage(p) : model::D2DPoint{};
}

QPoint CDlgSecView::PickPointToDevice(const model::D2DPoint& p) const
{
    const model::MapDrawContext* dc = Context();
    return dc ? dc->PageToDevice(p) : QPoint();
}

void CDlgSecView::PaintMouseOverlays(QPainter& p)
{
    model::ZrSecBasemap* page = GetSectionMap();
    const model::MapDrawContext* dc = Context();
    // While a pan, zoom or thumb preview moves the picture the marks would
    // stand where the page no longer is: they wait for the gesture's end.
    if (!page || !dc || !PreviewTransform().isIdentity())
        return;
    // A multiple selection shows only while its mode lasts (a navigation
    // tool chosen meanwhile leaves the lists until the next press).
    const bool multi = IsMultiSelect() && (!m_selectedGroups.empty() || !m_selectedViews.empty());
    // Selection marks, only without a multiple selection: the current view
    // if any, else the current layer (while it is drawn on, the drawing
    // tools' band marks it).
    if (!multi && !m_graphicEditing) {
        const QRect box = m_currentViewId != -1 ? GetCurrentViewRect() : GetCurrentLayerRect();
        if (!box.isNull())
            MapViewSelectionFrame(p, box, true);
    }
    PaintPointCross(p, dc->PageToDevice(m_pickedPoint));
    for (const model::D2DPoint& q : m_linkedPoints)
        PaintPointCross(p, dc->PageToDevice(q));
    // Multiple selection: every object outlined, the reference with handles.
    if (multi && !m_selectedGroups.empty()) {
        std::unordered_set<const model::CBaseGroup*> live;
        for (const auto& [key, g] : page->Groups())
            live.insert(g.get());
        bool first = true;
        for (model::CBaseGroup* g : m_selectedGroups) {
            if (!live.count(g))
                continue;
            if (const model::D2DBox* e = g->GetMapExtent())
                MapViewSelectionFrame(p, PageBoxToDevice(*e), first);
            first = false;
        }
    }
    bool first = true;
    for (int id : multi ? m_selectedViews : std::vector<int>()) {
        if (const model::ParentName* v = page->GetViewById(id)) {
            MapViewSelectionFrame(p, PageBoxToDevice(v->rcView), first);
            first = false;
        }
    }
    const std::optional<QRect> drag = DragOverlayRect();
    if (!drag)
        return;
    const int mode = MouseMode();
    if (mode == secmode::kSelectLayers || mode == secmode::kSelectViews || mode == secmode::kPlaceRect)
        MapViewRubberRect(p, *drag);
    else if (mode == secmode::kSplitVertical || mode == secmode::kSplitHorizontal)
        MapViewRubberLine(p, QLine(drag->topLeft(), drag->bottomRight()), kMapViewGuideColor);
    else
        MapViewRubberRect(p, *drag, kMapViewGuideColor);
}

QCursor CDlgSecView::CursorFor(int key) const
{
    switch (key) {
    case secmode::kSelectLayers:
    case secmode::kSelectViews:
    case secmode::kPlaceRect:
        return ZrPageView::CursorFor(int(MapViewOperation::MarqueeZoom));
    case secmode::kPlacePoint:
        return ZrPageView::CursorFor(kMapCursorPointInput);
    case secmode::kSplitVertical:
        return QCursor(Qt::SizeHorCursor);
    case secmode::kSplitHorizontal:
        return QCursor(Qt::SizeVerCursor);
    default:
        break;
    }
    // The handles of a view point the way a layer's do.
    if (key >= secmode::kResizeView0 && key <= secmode::kResizeView0 + 7)
        return ZrPageView::CursorFor(key - secmode::kResizeView0 + secmode::kResizeLayer0);
    return ZrPageView::CursorFor(key);
}

} // namespace zr
