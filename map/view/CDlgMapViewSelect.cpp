/*
 * Mouse events, keys and commands all act on one selection, which is either a view named in
 * m_selectedView or the page's current layer, and m_operation says which drag or resize is armed
 * on it. While m_selectDragging is set, moves change only m_current and m_resizeFactor; the page
 * itself is changed in SelectApplyRelease. Edits open a MapEditScope, make their undo record, if
 * they have one, before touching the page, and then mark the document modified. Handlers return
 * true when they have used the event and false to leave it to others.
 */
#include "map/view/CDlgMapView.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrHtyStack.h"
#include "map/model/ZrLayerTree.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapDragOffset.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapSelectRules.h"
#include "map/view/MapViewOverlays.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <new>

// Selecting, moving and resizing the views and layers of a page. A hover
// arms a drag (inside the selection's box) or a resize (over one of the eight
// handles around it); the press starts it, moves show its outline over the
// cached picture, the release applies it with one undo record.

namespace zr {

namespace {

constexpr int kSelViewSelection = 33048;
constexpr int kSelLayerSelection = 33004;
constexpr int kSelCursor = 33049;
constexpr int kSelDeleteSelection = 69911;
// The context menu sends ids cut to 16 bits, so a deletion can arrive as 69911 or as 4375 and both
// must be handled.
constexpr int kSelDeleteSelectionLow = 69911 & 0xFFFF;
constexpr int kSelLastStep = 2328;
constexpr int kSelNextStep = 2329;
constexpr int kSelBeginCad = 4376;
constexpr int kSelEndCad = 4377;
constexpr int kSelSubmenuFirst = 0x15000;
// 0x153E8 - 0x15000 is 1000, so the range holds numbers 0 to 1000, the 1001 entries the menu may
// list.
constexpr int kSelSubmenuLast = 0x153E8;
constexpr int kSelSubmenuFirstLow = kSelSubmenuFirst & 0xFFFF;
constexpr int kSelSubmenuLastLow = kSelSubmenuLast & 0xFFFF;

// Arrow keys move a layer by this many page centimetres.
constexpr double kSelNudgeCm = 0.1;

// Relies on the eight resize operations having consecutive values. The handle number is the
// distance from ResizeHandle0: 0 is the top, then clockwise, so 1 is the top right, 4 the bottom
// and 7 the top left.
bool SelIsHandleOperation(MapViewOperation op)
{
    const int v = int(op);
    return v >= int(MapViewOperation::ResizeHandle0) && v <= int(MapViewOperation::ResizeHandle0) + 7;
}

// With whole pixels the strict comparisons take in just the box and its edges: for edges at 10 and
// 20, x from 10 to 20 is inside.
bool SelInsideWidened(QPoint p, const QRect& box)
{
    return box.left() - 1 < p.x() && p.x() < box.right() + 1 && box.top() - 1 < p.y() && p.y() < box.bottom() + 1;
}

// Not the exact opposite of SelInsideWidened. For edges at 10 and 20, x counts as outside below 9
// or above 21, so 9 and 21 neither arm a drag nor disarm one, which stops flicker at the border.
bool SelOutsideWidened(QPoint p, const QRect& box)
{
    return p.x() < box.left() - 1 || p.x() > box.right() + 1 || p.y() < box.top() - 1 || p.y() > box.bottom() + 1;
}

// One hook for all views, empty until SetGridRecolourer installs something; SelectDoubleClick
// tests it before calling.
CDlgMapView::GridRecolourer& GridRecolourerHook()
{
    static CDlgMapView::GridRecolourer hook;
    return hook;
}

bool SelIsGridLayer(const model::CBaseGroup* g)
{
    return g && (g->type == model::kGroupTypeGrid || g->type == model::kGroupTypeSectionGrid);
}

} // namespace

// Tells the operations armed here from those of other tools, which share m_operation and must not
// be disarmed by SelectHover.
bool CDlgMapView::SelectOwnsOperation() const
{
    return m_operation == MapViewOperation::DragLayer || m_operation == MapViewOperation::DragView ||
           SelIsHandleOperation(m_operation);
}

model::ZrHtyStack* CDlgMapView::GetHistory() const
{
    model::ZrBasemap* page = GetPage();
    return page ? page->GetHistory() : nullptr;
}

// Takes a box in page units. Its smallest x and y become the top left corner, as page y grows
// downward like device y. Without a drawing context the result is an empty rectangle.
QRect CDlgMapView::SelectDeviceBox(const model::D2DBox& e) const
{
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return QRect();
    const QPoint tl = dc->PageToDevice(model::D2DPoint(e.xmin, e.ymin));
    const QPoint br = dc->PageToDevice(model::D2DPoint(e.xmax, e.ymax));
    return QRect(tl, br);
}

// A selected view wins over a current layer, so the frame, the drag outline and the hover test all
// refer to the same box. No value means there is nothing to frame or drag.
std::optional<model::D2DBox> CDlgMapView::SelectionPageExtent() const
{
    model::ZrBasemap* page = GetPage();
    if (!page)
        return std::nullopt;
    if (!m_selectedView.isEmpty())
        return page->GetViewExtent(m_selectedView);
    if (model::CBaseGroup* g = GetCurrentGroup()) {
        const model::D2DBox* e = g->GetMapExtent();
        if (e && !e->IsEmpty())
            return *e;
    }
    return std::nullopt;
}

int CDlgMapView::SelectHandleAt(QPoint p) const
{
    model::CBaseGroup* g = GetCurrentGroup();
    if (!g)
        return -1;
    const model::D2DBox* e = g->GetMapExtent();
    if (!e || e->IsEmpty())
        return -1;
    if (MapIsFixedSizeGrid(g))
        return -1;
    const QRect box = SelectDeviceBox(*e);
    // Corners are tried before sides, so on a small box where zones overlap the corner wins.
    for (int h : {7, 1, 3, 5})
        if (MapViewHandleZone(h, p, box, false))
            return h;
    // A grid keeps its aspect: only the corners resize it.
    if (dynamic_cast<model::ZrGrid*>(g))
        return -1;
    for (int h : {0, 2, 4, 6})
        if (MapViewHandleZone(h, p, box, false))
            return h;
    return -1;
}

// Measured against the layer's present box, which stays unchanged during the drag, so the factor
// is relative to the starting size and does not build up from move to move. It is 1.0 when there
// is nothing to resize.
double CDlgMapView::SelectResizeFactor(int handle, QPoint p) const
{
    model::CBaseGroup* g = GetCurrentGroup();
    const model::D2DBox* e = g ? g->GetMapExtent() : nullptr;
    if (!e || e->IsEmpty())
        return 1.0;
    return MapViewResizeFactor(handle, p, SelectDeviceBox(*e));
}

// Gives the outline in device pixels, or no value when no drag is running. A drag shifts the
// selection's box by the distance from the anchor; a resize scales it by m_resizeFactor.
std::optional<QRect> CDlgMapView::SelectFeedbackRect() const
{
    if (!m_selectDragging)
        return std::nullopt;
    const QPoint d = m_current - m_anchor;
    if (m_operation == MapViewOperation::DragView || m_operation == MapViewOperation::DragLayer) {
        const std::optional<model::D2DBox> e = SelectionPageExtent();
        if (!e)
            return std::nullopt;
        return SelectDeviceBox(*e).translated(d);
    }
    if (!SelIsHandleOperation(m_operation))
        return std::nullopt;
    model::CBaseGroup* g = GetCurrentGroup();
    const model::D2DBox* e = g ? g->GetMapExtent() : nullptr;
    if (!e || e->IsEmpty())
        return std::nullopt;
    const QRect s = SelectDeviceBox(*e);
    // With left 100, right 300 and a factor of 1.5, handle 2 puts the right side at 100 + 1.5 *
    // 200 = 400, while handle 6 puts the left side at 300 - 300 = 0. A corner passes two of the
    // tests below, one for each axis.
    const double f = m_resizeFactor;
    double L = s.left(), T = s.top(), R = s.right(), B = s.bottom();
    const double w = R - L, h = B - T;
    const int handle = int(m_operation) - int(MapViewOperation::ResizeHandle0);
    // The side or corner opposite the handle stays.
    if (handle == 1 || handle == 2 || handle == 3)
        R = L + f * w;
    if (handle == 5 || handle == 6 || handle == 7)
        L = R - f * w;
    if (handle == 7 || handle == 0 || handle == 1)
        T = B - f * h;
    if (handle == 3 || handle == 4 || handle == 5)
        B = T + f * h;
    // Sorting the sides keeps the rectangle valid should the factor be negative: with left 100,
    // width 200 and -0.5, handle 2 gives 0 to 100.
    return QRect(QPoint(int(std::lround(std::fmin(L, R))), int(std::lround(std::fmin(T, B)))),
                 QPoint(int(std::lround(std::fmax(L, R))), int(std::lround(std::fmax(T, B)))));
}

// ---- selection, kept in step with the layer tree ----

void CDlgMapView::SelectTreeItem(model::ZrTreeItem item)
{
    model::ZrBasemap* page = GetPage();
    model::ZrLayerTree* tree = page ? page->GetLayerTree() : nullptr;
    // The tree answers a selection by calling back here: once is enough.
    if (!tree || m_syncingTree)
        return;
    m_syncingTree = true;
    tree->SelectItem(item);
    m_syncingTree = false;
}

// Goes through OnCommand, so editing ends the same way as when the user asks for it.
void CDlgMapView::SelectEndCadEditing()
{
    if (m_cadEditing)
        OnCommand(kSelEndCad);
}

// Keeps the page's current layer and the tree's selected item in step. A null group is passed on
// as an empty name and a null item.
void CDlgMapView::SelectSetCurrent(model::CBaseGroup* group)
{
    SetPageCurrentGroup(group ? group->GetName() : QString());
    SelectTreeItem(group ? group->treeItem : nullptr);
}

void CDlgMapView::SelectLayer(model::CBaseGroup* group)
{
    if (!GetPage())
        return;
    // Editing is ended while the old layer is still current, before SelectSetCurrent replaces it.
    // Choosing the same layer again leaves editing alone.
    if (group != GetCurrentGroup())
        SelectEndCadEditing();
    if (group) {
        m_selectMode = MapSelectMode::LayerSelection;
        // A view left selected would take precedence in SelectionPageExtent and hide the layer's
        // frame.
        m_selectedView.clear();
    }
    SelectSetCurrent(group);
    ApplyCursor();
    m_viewport->update();
}

void CDlgMapView::SelectView(const QString& name)
{
    model::ZrBasemap* page = GetPage();
    if (name.isEmpty() || !page)
        return;
    // Editing ends before the current layer is dropped below; a view and a layer are not kept
    // selected together.
    SelectEndCadEditing();
    m_selectedView = name;
    m_selectMode = MapSelectMode::ViewSelection;
    SetPageCurrentGroup(QString());
    model::ZrTreeItem item = nullptr;
    if (model::ZrLayerTree* tree = page->GetLayerTree()) {
        // Views are the root items of the tree and are matched by their text, the first match
        // winning. If none matches, the tree is given a null item.
        for (model::ZrTreeItem i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i))
            if (tree->GetItemText(i) == name) {
                item = i;
                break;
            }
    }
    SelectTreeItem(item);
    ApplyCursor();
    m_viewport->update();
}

void CDlgMapView::SelectMarkAllMaps(QPoint p)
{
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return;
    // Every map marks the same map coordinates.
    const model::D2DPoint m = dc->DeviceToMap(p);
    for (CDlgMapView* v : AllViews())
        if (v == this || v->isVisible())
            v->SetMarkerPoint(m);
}

// ---- mouse ----

bool CDlgMapView::SelectPress(QPoint p, Qt::MouseButton button)
{
    model::ZrBasemap* page = GetPage();
    const model::MapDrawContext* dc = Context();
    if (button != Qt::LeftButton || !page || !dc)
        return false;
    // Measuring, picking and grid tools come first: while one is active the press is left to them.
    if (m_measureMode != MapMeasureMode::None || m_pickMode != MapPickMode::None || m_gridTool != MapGridTool::None)
        return false;
    // A press away from the zone that armed a drag (no move reported on the
    // way there) is an ordinary click.
    if (SelectOwnsOperation())
        SelectHover(p);
    if (SelectOwnsOperation()) {
        // An armed drag or handle starts here.
        m_leftDown = true;
        m_selectDragging = true;
        m_anchor = m_current = p;
        m_resizeFactor = 1.0;
        return true;
    }
    const model::D2DPoint at = dc->DeviceToPage(p);
    // No drag was armed at this point, so the press selects by what lies under it and may begin a
    // drag in the same gesture.
    switch (m_selectMode) {
    case MapSelectMode::ViewSelection: {
        // The view of the layer a layer-selection click would pick.
        model::CBaseGroup* hit = page->PickGroup(at, nullptr);
        const QString name = hit ? hit->GetViewName() : QString();
        // A press on empty ground deselects the view and still counts as used.
        if (name.isEmpty()) {
            m_selectedView.clear();
            SelectTreeItem(nullptr);
            m_viewport->update();
            return true;
        }
        m_anchor = m_current = p;
        // A view that may not be moved is still selected, but no drag begins and the later release
        // is not used here.
        if (page->IsViewMovable(name)) {
            m_operation = MapViewOperation::DragView;
            m_leftDown = true;
            m_selectDragging = true;
            m_resizeFactor = 1.0;
        }
        if (name != m_selectedView)
            SelectView(name);
        ApplyCursor();
        m_viewport->update();
        return true;
    }
    case MapSelectMode::LayerSelection: {
        model::CBaseGroup* g = page->PickGroup(at, nullptr);
        model::CBaseGroup* current = GetCurrentGroup();
        // Kept for SelectDoubleClick: the first press of a double click on empty ground clears the
        // current layer, and this name lets the second one find it again.
        m_previousLayer = current ? current->GetName() : QString();
        if (!g) {
            SelectSetCurrent(nullptr);
            m_viewport->update();
            return true;
        }
        m_anchor = m_current = p;
        if (g->movable) {
            m_operation = MapViewOperation::DragLayer;
            m_leftDown = true;
            m_selectDragging = true;
            m_resizeFactor = 1.0;
        }
        // Pressing the layer that is already current only starts the drag and leaves the tree and
        // the page's choice as they are.
        if (g != current)
            SelectLayer(g);
        ApplyCursor();
        m_viewport->update();
        return true;
    }
    case MapSelectMode::Cursor:
        SelectMarkAllMaps(p);
        return true;
    default:
        return false;
    }
}

// Runs in two stages: first an armed operation is dropped if the pointer has left its zone, then
// the same point is tested for a new one. Moving from a handle into the box thus changes from
// resize to drag in a single call.
void CDlgMapView::SelectHover(QPoint p)
{
    model::ZrBasemap* page = GetPage();
    if (!page || m_measureMode != MapMeasureMode::None || m_pickMode != MapPickMode::None ||
        m_gridTool != MapGridTool::None)
        return;
    // Leaving the zone of an armed drag or handle disarms it.
    if (SelectOwnsOperation()) {
        const std::optional<model::D2DBox> e = SelectionPageExtent();
        // If the selection has vanished there is no zone to stay in, so the operation is disarmed.
        bool left = !e;
        if (e) {
            const QRect box = SelectDeviceBox(*e);
            if (SelIsHandleOperation(m_operation))
                left = !MapViewHandleZone(int(m_operation) - int(MapViewOperation::ResizeHandle0), p, box, false);
            else
                left = SelOutsideWidened(p, box);
        }
        if (!left)
            return;
        // The select mode is set again from the operation being dropped, so the tests below look
        // for the same kind of target.
        m_selectMode = m_operation == MapViewOperation::DragView ? MapSelectMode::ViewSelection
                                                                  : MapSelectMode::LayerSelection;
        m_operation = MapViewOperation::None;
        ApplyCursor();
    }
    // Any operation still set here belongs to another tool and is left alone.
    if (m_operation != MapViewOperation::None)
        return;
    if (m_selectMode == MapSelectMode::ViewSelection && !m_selectedView.isEmpty()) {
        const QRect box = SelectDeviceBox(page->GetViewExtent(m_selectedView));
        if (SelInsideWidened(p, box) && page->IsViewMovable(m_selectedView)) {
            m_operation = MapViewOperation::DragView;
            m_anchor = m_current = p;
            ApplyCursor();
        }
        // Views can be dragged but not resized, so handles are not tested for them.
        return;
    }
    if (m_selectMode != MapSelectMode::LayerSelection)
        return;
    model::CBaseGroup* g = GetCurrentGroup();
    const model::D2DBox* e = g ? g->GetMapExtent() : nullptr;
    if (!e || e->IsEmpty())
        return;
    // The inside of the box is tested before the handles, and the return below holds even for a
    // layer that can't be moved. Handles therefore respond only outside the box's edges.
    if (SelInsideWidened(p, SelectDeviceBox(*e))) {
        if (g->movable) {
            m_operation = MapViewOperation::DragLayer;
            m_anchor = m_current = p;
            ApplyCursor();
        }
        return;
    }
    const int h = SelectHandleAt(p);
    if (h >= 0) {
        m_operation = MapViewOperation(int(MapViewOperation::ResizeHandle0) + h);
        ApplyCursor();
    }
}

bool CDlgMapView::SelectMove(QPoint p, Qt::MouseButtons buttons)
{
    if (m_selectDragging && !(buttons & Qt::LeftButton)) {
        // The release went elsewhere: the drag is over without a change.
        m_selectDragging = false;
        m_leftDown = false;
        m_resizeFactor = 1.0;
        m_viewport->update();
    }
    // A drag just cancelled above also comes through here, so the same move can arm a new
    // operation.
    if (!m_selectDragging) {
        if (!(buttons & Qt::LeftButton))
            SelectHover(p);
        return false;
    }
    // Only the strips of the old and the new outline are painted again.
    const std::optional<QRect> before = SelectFeedbackRect();
    // The old outline has to be taken before this line, since SelectFeedbackRect reads m_current
    // and m_resizeFactor.
    m_current = p;
    if (SelIsHandleOperation(m_operation))
        m_resizeFactor = SelectResizeFactor(int(m_operation) - int(MapViewOperation::ResizeHandle0), p);
    const std::optional<QRect> after = SelectFeedbackRect();
    QRegion dirty;
    for (const std::optional<QRect>& r : {before, after}) {
        if (!r)
            continue;
        // The strip reaches two pixels to either side of the outline. If the rectangle is too
        // small to shrink by that much, the inner region is empty and the whole outer area is
        // painted.
        const QRect outer = r->adjusted(-2, -2, 2, 2);
        dirty += QRegion(outer) - QRegion(r->adjusted(2, 2, -2, -2));
    }
    m_viewport->update(dirty);
    return true;
}

void CDlgMapView::SelectApplyRelease(QPoint p)
{
    // The drag is ended before any of the early returns, so a release that changes nothing can't
    // leave it running. m_operation stays armed until SelectHover sees the pointer leave.
    m_selectDragging = false;
    m_leftDown = false;
    m_current = p;
    CMapDoc* doc = GetMapDoc();
    model::ZrBasemap* page = GetPage();
    model::MapDrawContext* dc = Context();
    model::ZrHtyStack* history = GetHistory();
    m_viewport->update();
    if (!doc || !page || !dc || !history)
        return;
    const QPoint d = m_current - m_anchor;
    // A shift of less than 2 pixels on both axes counts as a click: (1, 1) moves nothing, (0, 2)
    // does.
    const bool moved = std::abs(d.x()) >= 2 || std::abs(d.y()) >= 2;
    if (m_operation == MapViewOperation::DragLayer) {
        model::CBaseGroup* g = GetCurrentGroup();
        if (!g || !moved)
            return;
        double dx = 0.0, dy = 0.0;
        if (!LayerDragOffset(*g, *dc, d, dx, dy))
            return;
        MapEditScope scope(doc);
        // The record is made before the layer moves and takes the same offset that is then
        // applied.
        history->RecordMoveGroup(g, dx, dy);
        g->Offset(dx, dy, false);
        doc->SetModifiedFlag(true);
        return;
    }
    if (m_operation == MapViewOperation::DragView) {
        if (m_selectedView.isEmpty() || !moved)
            return;
        // A view is moved in page units, so the pixel distance is converted for each axis
        // separately.
        const double dx = dc->DeviceLengthXToPage(d.x());
        const double dy = dc->DeviceLengthYToPage(d.y());
        MapEditScope scope(doc);
        history->RecordMoveView(m_selectedView, dx, dy);
        page->OffsetView(m_selectedView, dx, dy);
        doc->SetModifiedFlag(true);
        return;
    }
    if (!SelIsHandleOperation(m_operation))
        return;
    const int handle = int(m_operation) - int(MapViewOperation::ResizeHandle0);
    model::CBaseGroup* g = GetCurrentGroup();
    // Computed again from the release point, as the pointer may have moved since the last reported
    // move.
    const double f = SelectResizeFactor(handle, p);
    m_resizeFactor = 1.0;
    // A factor of 0 would collapse the layer beyond any undo.
    if (!g || f == 1.0 || f == 0.0 || !std::isfinite(f))
        return;
    auto* grid = dynamic_cast<model::ZrGrid*>(g);
    // Even handle numbers are the sides, which a grid does not offer; SelectHandleAt applies the
    // same rule.
    if (grid && handle % 2 == 0)
        return;
    if (MapIsFixedSizeGrid(g))
        return;
    MapEditScope scope(doc);
    // Recorded before scaling, with the handle, because the handle decides which side stays in
    // place.
    history->RecordScaleGroup(g, f, handle);
    if (grid)
        grid->ScaleByHandle(f, handle);
    else
        g->ScaleByHandle(f, handle);
    doc->SetModifiedFlag(true);
}

// A release without a drag, such as after a press on empty ground, is left to others.
bool CDlgMapView::SelectRelease(QPoint p, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !m_selectDragging)
        return false;
    SelectApplyRelease(p);
    return true;
}

void CDlgMapView::SelectBeginCadEditing(QPoint p)
{
    // The point is stored before the command runs, so it is already in place when editing starts.
    m_anchor = m_current = p;
    OnCommand(kSelBeginCad);
    ApplyCursor();
    m_viewport->update();
}

void CDlgMapView::SetGridRecolourer(GridRecolourer recolour) { GridRecolourerHook() = std::move(recolour); }

bool CDlgMapView::SelectDoubleClick(QPoint p)
{
    model::ZrBasemap* page = GetPage();
    if (!page)
        return false;
    // The pointer usually rests inside the layer, where DragLayer is armed, so that operation is
    // accepted as well as none. View drags and resize handles are refused.
    const bool layerIdle = m_selectMode == MapSelectMode::LayerSelection && m_operation == MapViewOperation::None;
    if (!layerIdle && m_operation != MapViewOperation::DragLayer)
        return false;
    if (model::CBaseGroup* g = GetCurrentGroup()) {
        // A grid layer is recoloured, not edited, by a double click.
        if (SelIsGridLayer(g)) {
            // The view is refreshed only if the hook reports a change. The double click counts as
            // used either way, so a grid never enters CAD editing from here.
            if (GridRecolourerHook() && GridRecolourerHook()(*this, g))
                RefreshView(true);
            return true;
        }
        SelectBeginCadEditing(p);
        return true;
    }
    // The first press may have cleared the current layer; the one before it is then looked up by
    // name, which fails harmlessly if it has since been removed, and a hidden layer is not
    // reopened.
    model::CBaseGroup* previous = m_previousLayer.isEmpty() ? nullptr : page->FindGroup(m_previousLayer);
    if (!previous || !page->IsGroupShown(previous))
        return false;
    SelectSetCurrent(previous);
    SelectBeginCadEditing(p);
    return true;
}

// ---- keys ----

void CDlgMapView::SelectNudge(int key)
{
    CMapDoc* doc = GetMapDoc();
    model::ZrBasemap* page = GetPage();
    model::CBaseGroup* g = GetCurrentGroup();
    if (!doc || !page || !g || !g->movable)
        return;
    double dx = 0.0, dy = 0.0;
    switch (key) {
    case Qt::Key_Left: dx = -kSelNudgeCm; break;
    case Qt::Key_Right: dx = kSelNudgeCm; break;
    case Qt::Key_Up: dy = -kSelNudgeCm; break;
    case Qt::Key_Down: dy = kSelNudgeCm; break;
    default: return;
    }
    // Layers in page units take the step as it is. Others need it scaled, with y reversed because
    // their y grows upward: at a scale of 500, Right adds 0.1 * 500 = 50 to x and Up adds 50 to y.
    if (g->GetCoordKind() != model::kCoordPageUnits) {
        dx *= page->GetScaleX();
        dy = -dy * page->GetScaleY();
    }
    MapEditScope scope(doc);
    g->Offset(dx, dy, false);
    // Not an undo step, but saved with the page: closing must ask.
    doc->SetModifiedFlag(true);
}

void CDlgMapView::SelectDelete()
{
    CMapDoc* doc = GetMapDoc();
    model::ZrBasemap* page = GetPage();
    model::ZrHtyStack* history = GetHistory();
    if (!doc || !page || !history)
        return;
    // A current layer is deleted in preference to a selected view. The Delete key gets here only
    // with a current layer, so the view branch serves the command.
    model::CBaseGroup* g = GetCurrentGroup();
    if (!g && m_selectedView.isEmpty())
        return;
    MapEditScope scope(doc);
    if (g) {
        // The record must be made while the layer is still on the page. If the removal fails, this
        // newest record, at index count - 1, is taken out again.
        history->RecordDeleteGroup(g);
        if (page->RemoveGroup(g)) {
            page->SetCurrentGroup(QString(), -1);
        } else {
            // Nothing was deleted: nothing to undo either.
            history->DiscardFrom(history->GetCount() - 1);
        }
    } else {
        // One record keeps every layer of the view: one undo brings them all back.
        history->RecordDeleteView(m_selectedView);
        page->RemoveView(m_selectedView);
        m_selectedView.clear();
    }
    // An armed drag or resize referred to the box that has just gone.
    m_operation = MapViewOperation::None;
    ApplyCursor();
    doc->SetModifiedFlag(true);
}

bool CDlgMapView::SelectKey(int key, Qt::KeyboardModifiers)
{
    switch (key) {
    case Qt::Key_Escape:
        // While editing or picking, Escape belongs to those tools and the selection is kept.
        if (m_cadEditing || m_pickMode != MapPickMode::None)
            return false;
        m_operation = MapViewOperation::None;
        m_selectDragging = false;
        m_resizeFactor = 1.0;
        m_selectedView.clear();
        SelectSetCurrent(nullptr);
        ApplyCursor();
        m_viewport->update();
        return false; // others may still want the key
    case Qt::Key_Delete:
        // In CAD editing the key must not remove the whole layer.
        if (!GetCurrentGroup() || m_cadEditing || m_selectMode == MapSelectMode::CadEditing)
            return false;
        SelectDelete();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With a current layer the arrows count as used even if SelectNudge finds that it can't be
        // moved.
        if (!GetCurrentGroup())
            return false;
        SelectNudge(key);
        return true;
    default:
        return false;
    }
}

// ---- commands ----

void CDlgMapView::SelectFromSubmenu(int n)
{
    // The number holds only while the tree and the select mode are as they were when the menu was
    // built. With 3 layers in the first view, n = 3 selects the first layer of the second view; in
    // view selection n = 1 selects the second view. A number past the end selects nothing.
    model::ZrBasemap* page = GetPage();
    model::ZrLayerTree* tree = page ? page->GetLayerTree() : nullptr;
    if (!tree || n < 0)
        return;
    // The numbering the menu used: views in tree order, or every layer of
    // every view in tree order.
    int i = 0;
    for (model::ZrTreeItem view = tree->GetRootItem(); view; view = tree->GetNextSiblingItem(view)) {
        if (m_selectMode == MapSelectMode::ViewSelection) {
            if (i++ == n) {
                SelectView(tree->GetItemText(view));
                return;
            }
            continue;
        }
        for (model::ZrTreeItem layer = tree->GetChildItem(view); layer; layer = tree->GetNextSiblingItem(layer))
            if (i++ == n) {
                // A layer item without a group still uses up its number, as it does in the menu.
                if (model::CBaseGroup* g = tree->GetItemGroup(layer))
                    SelectLayer(g);
                return;
            }
    }
}

void CDlgMapView::SelectHistoryStep(bool undo)
{
    CMapDoc* doc = GetMapDoc();
    model::ZrHtyStack* history = GetHistory();
    // With no step to take, the function leaves before the document is marked modified.
    if (!doc || !history || (undo ? !history->CanUndo() : !history->CanRedo()))
        return;
    // The CAD side is told before the step changes the page.
    CadBeforeHistoryStep(undo);
    MapEditScope scope(doc);
    try {
        if (undo)
            history->Undo();
        else
            history->Redo();
    } catch (const std::bad_alloc&) {
        // A step cut short by lack of memory may leave the page out of line with its records, so
        // the whole history is dropped instead of being replayed further.
        history->Clear();
    }
    doc->SetModifiedFlag(true);
}

bool CDlgMapView::SelectCommand(int id)
{
    if ((id >= kSelSubmenuFirst && id <= kSelSubmenuLast) || (id >= kSelSubmenuFirstLow && id <= kSelSubmenuLastLow)) {
        // Full and cut ids give the same number: 0x15003 and 0x5003 both become 0x5003 - 0x5000 =
        // 3.
        SelectFromSubmenu((id & 0xFFFF) - kSelSubmenuFirstLow);
        m_viewport->update();
        return true;
    }
    switch (id) {
    case kSelViewSelection:
        // Switching to views drops the current layer, so editing has to end first. Switching to
        // layers below keeps the current layer and drops the selected view instead.
        SelectEndCadEditing();
        m_operation = MapViewOperation::None;
        m_selectMode = MapSelectMode::ViewSelection;
        SelectSetCurrent(nullptr);
        break;
    case kSelLayerSelection:
        m_operation = MapViewOperation::None;
        m_selectMode = MapSelectMode::LayerSelection;
        m_selectedView.clear();
        break;
    case kSelCursor:
        m_operation = MapViewOperation::None;
        m_selectMode = MapSelectMode::Cursor;
        break;
    case kSelDeleteSelection:
    case kSelDeleteSelectionLow:
        SelectDelete();
        return true;
    case kSelLastStep:
        SelectHistoryStep(true);
        return true;
    case kSelNextStep:
        SelectHistoryStep(false);
        return true;
    default:
        return false;
    }
    ApplyCursor();
    m_viewport->update();
    return true;
}

// The result says whether the id is known here; state says how to show it. Submenu ids are
// accepted with their state left as it came in.
bool CDlgMapView::SelectUpdateCommand(int id, ZrCommandState& state)
{
    if ((id >= kSelSubmenuFirst && id <= kSelSubmenuLast) || (id >= kSelSubmenuFirstLow && id <= kSelSubmenuLastLow))
        return true;
    // During CAD editing all three mode commands are greyed and none is checked, whatever
    // m_selectMode holds.
    const auto mode = [&](MapSelectMode m) {
        state.checkable = true;
        state.enabled = !m_cadEditing;
        state.checked = !m_cadEditing && m_selectMode == m;
        return true;
    };
    model::ZrHtyStack* history = GetHistory();
    switch (id) {
    case kSelViewSelection:
        return mode(MapSelectMode::ViewSelection);
    case kSelLayerSelection:
        return mode(MapSelectMode::LayerSelection);
    case kSelCursor:
        return mode(MapSelectMode::Cursor);
    case kSelDeleteSelection:
    case kSelDeleteSelectionLow:
        // A selected view can be deleted as well as a layer.
        state.enabled = GetCurrentGroup() != nullptr || !m_selectedView.isEmpty();
        return true;
    case kSelLastStep:
        // Without a page there is no history, and the undo and redo commands are simply greyed.
        state.enabled = history && history->CanUndo();
        return true;
    case kSelNextStep:
        state.enabled = history && history->CanRedo();
        return true;
    default:
        return false;
    }
}

// ---- overlays ----

void CDlgMapView::PaintSelectOverlays(QPainter& p)
{
    // No box can be converted to pixels without a drawing context. The drag outline is painted
    // after the frame, so it lies on top, and the frame stays at the old place until the release.
    if (!Context())
        return;
    // The frame of the selected view, or else of the current layer, with
    // its eight handles. In CAD editing the CAD side draws its own.
    const std::optional<model::D2DBox> extent = SelectionPageExtent();
    if (extent && !m_cadEditing) {
        MapViewSelectionFrame(p, SelectDeviceBox(*extent), true);
    }
    // The outline of a drag or resize in progress.
    if (const std::optional<QRect> r = SelectFeedbackRect())
        MapViewRubberRect(p, *r);
}

} // namespace zr
