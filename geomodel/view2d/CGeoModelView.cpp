/*
 * Shows one 2-D layer from a cached image and turns input on it into view changes, selections and
 * edits. The inner viewport's events arrive through eventFilter; PaintView redraws the image when
 * m_rebuild is set and lays selection, drawn points and marks over it. Pan, wheel and scroll drags
 * shift or stretch the old image, and the layer's origin and scale change when the gesture ends.
 * The layer and document must be set before InitView, which fetches the model. A dialog may
 * outlive the view, so code after one checks a QPointer before touching members.
 */
#include "geomodel/view2d/CGeoModelView.h"

#include "geomodel/CGeoModelDoc.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "geomodel/view2d/CGeoModelTabView.h"
#include "geomodel/view2d/GeoModelViewDialogs.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/view/MapViewOverlays.h"
#include "map/view/ZrPageView.h"
#include "app/CMainFrame.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "platform/ui/ZrWaitCursor.h"

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>

namespace zr::geomodel {

namespace geoview {

// The map view's cursors (the drag-zoom arrow with its dotted rectangle).
struct CursorSource : ZrPageView {
    using ZrPageView::SvgCursor;
};

// Paints the layer's view; the view's own handlers get its events.
class Viewport : public QWidget {
public:
    explicit Viewport(QWidget* parent) : QWidget(parent)
    {
        // Qt does not clear the background of an opaque widget, so PaintView has to cover the
        // whole area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Delivers moves without a pressed button, which the status text, the axis marks and the
        // rubber bands between clicks depend on.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
};

constexpr double kWheelStep = 1.2;
const QColor kAxisMarkColour(0xFF, 0x14, 0x14);
const QColor kPageColour(0xF5, 0xF5, 0xF5);

// To be asked before a double is cast to int, since casting a value out of range is undefined. NaN
// and infinity fail, and so do the two limits themselves.
bool FitsInt(double v)
{
    return std::isfinite(v) && v > double(std::numeric_limits<int>::min()) &&
           v < double(std::numeric_limits<int>::max());
}

// Scales whose mapping still divides and multiplies to finite numbers.
bool UsableScale(double scale) { return std::isfinite(scale) && scale > 1e-200 && scale < 1e200; }

} // namespace geoview

CGeoModelView::CGeoModelView(QWidget* parent) : ZrView(parent)
{
    m_viewport = new geoview::Viewport(this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_viewport, 0, 0);
    layout->addWidget(m_vbar, 0, 1);
    layout->addWidget(m_hbar, 1, 0);
    // The viewport has no handlers of its own; its paint, mouse, wheel and key events are served
    // in eventFilter.
    m_viewport->installEventFilter(this);
    for (QScrollBar* bar : {m_hbar, m_vbar}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setEnabled(false);
        bar->installEventFilter(this);
        // valueChanged also fires when UpdateScrollBars sets the bars; m_updatingBars tells those
        // changes from the user's.
        connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollMoved(); });
    }
    // Single shot and restarted by each wheel step, so the costly redraw waits until the wheel has
    // rested for the interval.
    m_wheelTimer = new QTimer(this);
    m_wheelTimer->setSingleShot(true);
    m_wheelTimer->setInterval(kGeoWheelCommitMs);
    connect(m_wheelTimer, &QTimer::timeout, this, &CGeoModelView::OnWheelTimer);
    UpdateCursor();
}

CGeoModelView::~CGeoModelView()
{
    // The library's refresh callback must not reach a view that is gone.
    if (GeoModelRefreshView() == this)
        SetGeoModelRefreshView(nullptr);
}

CGeoModelDoc* CGeoModelView::GetGeoDoc() const { return qobject_cast<CGeoModelDoc*>(GetDocument()); }

// Starts at (0, 0) in viewport coordinates, the same ones the mouse events and the layer's client
// mapping use. The scroll bars are not part of it.
QRect CGeoModelView::ClientRect() const { return QRect(QPoint(0, 0), m_viewport->size()); }

void CGeoModelView::InitView()
{
    CGeoModelDoc* doc = GetGeoDoc();
    m_model = doc ? doc->GetModel() : nullptr;
    if (!m_model)
        return;
    // The layer and the model go with the document: a view that outlives it
    // draws and does nothing.
    disconnect(m_docGone);
    // The old connection is cut first, so a second InitView does not leave two. The timer is
    // stopped as well, because a pending zoom has no layer to act on any more.
    m_docGone = connect(doc, &QObject::destroyed, this, [this] {
        m_layer = nullptr;
        m_model = nullptr;
        m_wheelTimer->stop();
        m_wheelPending = false;
    });
    // At least 1 x 1, because a view without a size yet would give a null image. The white image
    // is a placeholder until m_rebuild makes the first paint draw the layer.
    const QSize size = ClientRect().size().expandedTo(QSize(1, 1));
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_rebuild = true;
}

// update() merely schedules a paint, so several calls in a row cost one. The rebuild flag adds up
// over them and is cleared in PaintView after a successful draw.
void CGeoModelView::Redraw(bool rebuild)
{
    m_rebuild = rebuild || m_rebuild;
    m_viewport->update();
}

// Choosing the mode already set keeps the points drawn so far. Changing to kEditNone or
// kEditAddFeaturePoints keeps them too, though PaintEditShapes shows nothing of them there; the
// next shape mode clears them. An unknown mode leaves everything as it was.
void CGeoModelView::SetEditMode(int mode)
{
    switch (mode) {
    case kEditNone:
    case kEditAddFeaturePoints:
        break;
    case kEditRectSelect:
    case kEditPolygonSelect:
    case kEditAddOccurrence:
    case kEditAddBoundary:
        // The points of another mode's shape mean nothing in this one.
        if (mode != m_editMode && !m_points.empty())
            m_points.clear();
        break;
    default:
        return;
    }
    // A polygon left open in another mode is not taken up again.
    if (mode != m_editMode)
        m_polygonClosed = true;
    m_editMode = mode;
    // A navigation mode takes the mouse before any edit mode does, so it is switched off for the
    // new mode to receive clicks.
    SetNavMode(kNavNone);
    Redraw(true);
}

// Origin and scale are stored in the layer, so panning and zooming count as changes of the
// document as well.
void CGeoModelView::MarkModified()
{
    if (ZrDocument* doc = GetDocument())
        doc->SetModifiedFlag(true);
}

void CGeoModelView::SetNavMode(int mode)
{
    m_navMode = mode;
    UpdateCursor();
}

void CGeoModelView::UpdateCursor()
{
    if (m_navMode == kNavPan)
        m_viewport->setCursor(Qt::OpenHandCursor);
    else if (m_navMode == kNavDragZoom)
        m_viewport->setCursor(geoview::CursorSource::SvgCursor(QStringLiteral("marquee"), 1, 1));
    else
        m_viewport->setCursor(Qt::ArrowCursor);
}

// ---- view changes ----

void CGeoModelView::ChangeView(const QPoint& offset, double factor, int kind)
{
    if (!m_layer)
        return;
    // Kind 1 moves the origin by the pixels given, kind 2 changes the scale and leaves the origin
    // alone, kind 3 zooms about the middle of the viewport. Kind 1 ignores the factor, 2 and 3
    // ignore the offset.
    if (kind == 1) {
        m_layer->origin += offset;
    } else if (kind == 2) {
        if (geoview::UsableScale(m_layer->scale * factor))
            m_layer->scale *= factor;
    } else if (kind == 3) {
        if (geoview::UsableScale(m_layer->scale * factor)) {
            const QRect client = ClientRect();
            const QPoint c(client.width() / 2, client.height() / 2);
            // The model point under the centre is taken before the scale changes and must be under
            // it again afterwards. If it then shows at x 520 while the centre is 400, the origin
            // moves by -120.
            const strata::Point3d m = m_layer->ClientToModel(c);
            m_layer->scale *= factor;
            const QPointF c2 = m_layer->ModelToClientF(m);
            const double nx = m_layer->origin.x() + (c.x() - c2.x());
            const double ny = m_layer->origin.y() + (c.y() - c2.y());
            if (geoview::FitsInt(nx) && geoview::FitsInt(ny))
                m_layer->origin = QPoint(int(std::lround(nx)), int(std::lround(ny)));
            else
                m_layer->scale /= factor;
        }
    }
    MarkModified();
    Redraw(true);
}

// Takes a rectangle in client pixels at the present scale and fits it into the viewport less a 5
// percent margin. For a client of 800 x 600 and a rectangle of 200 x 100 the inner area is 720 x
// 540, the factors are 3.6 and 5.4, and the smaller one wins. The result is 360 high, so the top
// margin of 30 grows by 90 to 120.
void CGeoModelView::ZoomToRect(const QRect& r)
{
    if (!m_layer)
        return;
    // A rectangle without width and height has nothing to fit: its factor
    // would be millions and the origin would leave the integer range.
    if (r.width() <= 0 && r.height() <= 0)
        return;
    const QRect client = ClientRect();
    const int w = client.width(), h = client.height();
    const int mx = int(0.05 * w), my = int(0.05 * h);
    int innerLeft = mx, innerTop = my;
    const double innerW = w - 2 * mx, innerH = h - 2 * my;
    // The small addend allows a rectangle with one side of zero: its factor becomes huge and the
    // other side decides.
    const double fx = innerW / (r.width() + 1e-6);
    const double fy = innerH / (r.height() + 1e-6);
    double f = 0;
    if (fx > fy) {
        f = fy;
        innerLeft += int(0.5 * (innerW - r.width() * f));
    } else {
        f = fx;
        innerTop += int(0.5 * (innerH - r.height() * f));
    }
    // Written as a negation so that NaN is refused too. A viewport too small to leave an inner
    // area gives a factor of 0 and ends here.
    if (!(f > 0) || !geoview::UsableScale(m_layer->scale * f))
        return;
    // The origin keeps its distance from the rectangle's corner, scaled by the factor, and that
    // corner goes to the inner corner. Both values are tested before origin or scale is written,
    // so a refused zoom leaves no half-changed mapping.
    const double ox = innerLeft + std::trunc((m_layer->origin.x() - r.left()) * f);
    const double oy = innerTop + std::trunc((m_layer->origin.y() - r.top()) * f);
    if (!geoview::FitsInt(ox) || !geoview::FitsInt(oy))
        return;
    m_layer->origin = QPoint(int(ox), int(oy));
    m_layer->scale *= f;
    MarkModified();
    Redraw(true);
}

void CGeoModelView::OnResetView()
{
    if (!m_layer)
        return;
    // The extent is measured at the current scale and origin, so fitting it works from any state
    // of the view.
    ZoomToRect(m_layer->GetClientExtent());
}

// ---- commands ----

bool CGeoModelView::OnCommand(int id)
{
    switch (id) {
    case kCmdGeoResetView:
        OnResetView();
        return true;
    case kCmdGeoPan:
    case kCmdGeoDragZoom: {
        const int mode = id == kCmdGeoPan ? kNavPan : kNavDragZoom;
        // The same command again switches the mode off. The menu entries stay checkable through
        // OnUpdateCommand, which compares the same values.
        SetNavMode(m_navMode == mode ? kNavNone : mode);
        Redraw(true);
        return true;
    }
    case kCmdGeoFinish:
        OnFinish();
        return true;
    case kCmdGeoEditData:
        OnEditData();
        return true;
    case kCmdGeoDeleteData:
        OnDeleteData();
        return true;
    case kCmdGeoLayerShowSet:
    case kCmdGeoLayerProperty:
    case kCmdGeoHideOccurrence:
    case kCmdGeoHideFeature:
        OnLayerCommand(id);
        return true;
    default:
        break;
    }
    // Ids in this range serve as edit mode values themselves. Repeating the current one returns to
    // kEditNone. This sets the mode of this view alone; the document is not told.
    if (id >= kCmdGeoEditModeFirst && id <= kCmdGeoEditModeLast) {
        SetEditMode(m_editMode == id ? kEditNone : id);
        return true;
    }
    // As with the edit modes, the id is the navigation mode, except for the reset entry, which
    // acts at once and sets no mode.
    if (id >= kCmdGeoNavFirst && id <= kCmdGeoNavLast) {
        if (id == kCmdGeoNavReset)
            OnResetView();
        else
            SetNavMode(m_navMode == id ? kNavNone : id);
        return true;
    }
    return false;
}

// Answers true for the ids that OnCommand handles, and false otherwise so that the caller can ask
// elsewhere. The two lists of ids have to be kept in step.
bool CGeoModelView::OnUpdateCommand(int id, ZrCommandState& state)
{
    switch (id) {
    case kCmdGeoResetView:
        state.enabled = true;
        return true;
    case kCmdGeoPan:
        state.enabled = true;
        state.checkable = true;
        state.checked = m_navMode == kNavPan;
        return true;
    case kCmdGeoDragZoom:
        state.enabled = true;
        state.checkable = true;
        state.checked = m_navMode == kNavDragZoom;
        return true;
    case kCmdGeoFinish:
        // Finish applies while a line is being entered, a polygon is open or a boundary is drawn.
        // FillContextMenu uses the same test; a change here belongs there as well.
        state.enabled = m_inputState != kInputNone || (m_editMode == kEditPolygonSelect && !m_polygonClosed) ||
                        m_editMode == kEditAddBoundary;
        return true;
    case kCmdGeoEditData:
        state.enabled = m_layer && EditDataOffered();
        return true;
    case kCmdGeoDeleteData:
        state.enabled = m_layer && (!m_features.empty() || !m_occurrences.empty());
        return true;
    case kCmdGeoLayerShowSet:
    case kCmdGeoLayerProperty:
        state.enabled = m_layer != nullptr;
        return true;
    case kCmdGeoHideOccurrence:
    case kCmdGeoHideFeature:
        state.enabled = m_layer != nullptr;
        state.checkable = true;
        // The layer is tested again because this line also runs without one.
        state.checked = m_layer && (id == kCmdGeoHideOccurrence ? m_layer->IsHideOccurrence() : m_layer->IsHideFeature());
        return true;
    default:
        break;
    }
    if (id >= kCmdGeoEditModeFirst && id <= kCmdGeoEditModeLast) {
        state.enabled = true;
        return true;
    }
    if (id >= kCmdGeoNavFirst && id <= kCmdGeoNavLast) {
        state.enabled = true;
        return true;
    }
    return false;
}

// Commands not known to the view, such as the menu's Add Image and Add Grid, go on to the
// document.
void CGeoModelView::DispatchCommand(int id)
{
    if (OnCommand(id))
        return;
    if (CGeoModelDoc* doc = GetGeoDoc())
        doc->OnCommand(id);
}

void CGeoModelView::FillContextMenu(QMenu& menu)
{
    if (!m_layer)
        return;
    const bool en = zr::IsEnglish();
    const auto add = [&](int id, const char* english, const char* chinese) {
        QAction* action = menu.addAction(en ? QString::fromUtf8(english) : QString::fromUtf8(chinese));
        action->setData(id);
        // The id is captured by value: the action fires after this function and its locals are
        // gone, as the menu is shown with popup().
        connect(action, &QAction::triggered, this, [this, id] { DispatchCommand(id); });
        return action;
    };
    // With a shape under way the menu holds nothing but Finish, so no other command can be picked
    // in the middle of it.
    if (m_inputState != kInputNone || (m_editMode == kEditPolygonSelect && !m_polygonClosed) ||
        m_editMode == kEditAddBoundary) {
        add(kCmdGeoFinish, "Finish", "完成");
        return;
    }
    if (!m_features.empty() || !m_occurrences.empty()) {
        if (EditDataOffered())
            add(kCmdGeoEditData, "Edit Data", "编辑数据");
        add(kCmdGeoDeleteData, "Delete Data", "删除数据");
        menu.addSeparator();
    }
    add(kCmdGeoResetView, "Reset View", "复位视图");
    add(kCmdGeoPan, "Pan", "平移");
    add(kCmdGeoDragZoom, "Drag for Zoom", "拉框放大");
    menu.addSeparator();
    add(kCmdGeoImage, "Add Image", "添加图片");
    add(kCmdGeoGrid, "Add Grid", "添加网格");
    if (m_layer->kind == strata::kLayerPlan) {
        add(kCmdGeoPlane, "Create Plane", "创建平面");
        add(kCmdGeoSection, "Create Section", "创建剖面");
    }
    menu.addSeparator();
    add(kCmdGeoLayerShowSet, "Layer Display Settings", "图层显示设置");
    add(kCmdGeoLayerProperty, "Layer Properties", "图层属性");
    QAction* hideOcc = add(kCmdGeoHideOccurrence, "Hide Occurrence", "隐藏产状");
    hideOcc->setCheckable(true);
    // The menu is built anew for each right click, so the check marks are taken from the layer
    // here and need no later update.
    hideOcc->setChecked(m_layer->IsHideOccurrence());
    QAction* hideFeat = add(kCmdGeoHideFeature, "Hide Feature Points", "隐藏特征点");
    hideFeat->setCheckable(true);
    hideFeat->setChecked(m_layer->IsHideFeature());
}

// ---- scroll bars ----

void CGeoModelView::UpdateScrollBars()
{
    if (!m_layer)
        return;
    const QRect r = ClientRect();
    // The scrolled area is the drawing's extent joined with the viewport. With a client 800 wide
    // and an extent from -150 that is 1000 wide, the union is 1000 wide, the position is 150 and
    // the range is 0 to 200.
    const QRect u = m_layer->GetClientExtent().united(r);
    const int W = u.width(), H = u.height();
    if (W < 0 || H < 0)
        return;
    const int w = r.width(), h = r.height();
    int hpos = r.left() - u.left(), vpos = r.top() - u.top();
    bool hOn = true, vOn = true;
    QSize sizes(W, H);
    // Both directions overflow: the sizes and positions computed above already fit.
    if (W > w && H > h) {
    } else if (W > w) {
        // A direction that fits gets 200 pixels more than its size and position 0, but its bar is
        // disabled, so the user cannot move it.
        sizes = QSize(W, H + 200);
        vpos = 0;
        vOn = false;
    } else if (H > h) {
        sizes = QSize(W + 200, H);
        hpos = 0;
        hOn = false;
    } else {
        sizes = QSize(W + 200, H + 200);
        hpos = vpos = 0;
        hOn = vOn = false;
    }
    m_scrollSize = sizes;
    // setRange and setValue emit valueChanged; without the flag ScrollMoved would take that for a
    // user's move and shift the origin.
    m_updatingBars = true;
    const auto apply = [](QScrollBar* bar, int size, int page, int pos, bool on) {
        bar->setRange(0, std::max(0, size - page));
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(std::max(1, page / 20));
        bar->setValue(pos);
        bar->setEnabled(on);
    };
    apply(m_hbar, sizes.width(), w, hpos, hOn);
    apply(m_vbar, sizes.height(), h, vpos, vOn);
    m_updatingBars = false;
    // Brings the remembered position up to date for the next key move. During a drag it is left
    // alone, since the preview is drawn from it.
    if (!m_scrollDrag)
        m_scrollNow = ScrollPositions();
}

QPoint CGeoModelView::ScrollPositions() const { return {m_hbar->value(), m_vbar->value()}; }

void CGeoModelView::ScrollPress()
{
    // The start is kept for the whole drag, because the preview and the final shift are both
    // measured from it.
    m_scrollStart = m_scrollNow = ScrollPositions();
    m_scrollDrag = true;
}

void CGeoModelView::ScrollMoved()
{
    if (m_updatingBars)
        return;
    if (m_scrollDrag) {
        // While the bar is held only the preview shift changes; the layer is touched in
        // ScrollRelease.
        m_scrollNow = ScrollPositions();
        m_viewport->update();
        return;
    }
    // A move without a press on the bar (its keys): committed at once.
    const QPoint before = m_scrollNow;
    m_scrollNow = ScrollPositions();
    if (m_layer && before != m_scrollNow) {
        // The picture moves against the bar: from position 150 to 130 the origin moves 20 pixels
        // to the right.
        m_layer->origin += before - m_scrollNow;
        MarkModified();
        Redraw(true);
    }
}

void CGeoModelView::ScrollRelease()
{
    if (!m_scrollDrag)
        return;
    // Cleared before the redraw, as PaintView would otherwise go on showing the shifted old image.
    // A release without a recorded press has returned already.
    m_scrollDrag = false;
    m_scrollNow = ScrollPositions();
    if (!m_layer) {
        m_viewport->update();
        return;
    }
    m_layer->origin += m_scrollStart - m_scrollNow;
    MarkModified();
    Redraw(true);
}

// ---- wheel ----

void CGeoModelView::OnWheelTimer()
{
    // The steps gathered by Wheel are applied in one zoom about the centre. Pending flag and
    // factor are reset first, so that the following paint draws the real view and the next wheel
    // turn starts at 1.
    m_wheelTimer->stop();
    if (!m_wheelPending)
        return;
    m_wheelPending = false;
    const double factor = m_wheelFactor;
    m_wheelFactor = 1.0;
    ChangeView(QPoint(), factor, 3);
}

void CGeoModelView::Wheel(QWheelEvent* e)
{
    // Devices that report no angle are read by their pixel delta. Just the sign counts: a large
    // delta is still one step.
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->pixelDelta().y();
    // A sideways-only wheel message asks for no zoom.
    if (delta == 0 && e->angleDelta().x() != 0)
        return;
    // Starting a running timer restarts it, so a steady turn is committed once at its end. Two
    // steps up and one down leave a factor of 1.2 * 1.2 / 1.2 = 1.2, shown meanwhile by
    // PaintWheelPreview.
    m_wheelTimer->start();
    m_wheelPending = true;
    if (delta > 0)
        m_wheelFactor *= geoview::kWheelStep;
    else
        m_wheelFactor /= geoview::kWheelStep;
    m_viewport->update();
}

// ---- mouse and keys ----

QString CGeoModelView::FormatStatusText(const strata::Point3d& p)
{
    // A point without a height shows a star in place of the number.
    if (p.z == strata::kGeoNullZ)
        return QString::asprintf("(%0.2f , %0.2f , *)", p.x, p.y);
    return QString::asprintf("(%0.2f , %0.2f , %0.2f)", p.x, p.y, p.z);
}

// A hook called from MouseMove with the model point under the cursor. It does nothing here; the
// section view overrides it to mark the point on the plan.
void CGeoModelView::OnCursorModelPoint(const strata::Point3d&) {}

void CGeoModelView::MousePress(QMouseEvent* e)
{
    if (!m_layer || e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    m_viewport->setFocus(Qt::MouseFocusReason);
    // Set even in a navigation mode: pan and drag zoom need no more from the press than the
    // anchor, and the move and release handlers do the rest.
    m_buttonDown = true;
    m_moving = false;
    m_anchor = m_last = p;
    if (m_navMode != kNavNone)
        return;
    // Input of a line goes before the edit modes. The point is stored in model coordinates, so it
    // stays in place when the view is zoomed between clicks.
    if (m_inputState == kInputPolyline) {
        m_points.push_back(m_layer->ClientToModel(p));
        m_hasLast = true;
        Redraw(false);
        return;
    }
    const bool selected = !m_features.empty() || !m_occurrences.empty();
    // In the other modes a press belongs to the shape being drawn. An open polygon must accept a
    // vertex even on top of a selected point, hence the test for a closed one.
    const bool mayDrag = m_editMode == kEditNone || m_editMode == kEditRectSelect ||
                         (m_editMode == kEditPolygonSelect && m_polygonClosed);
    // A press on a selected point begins a move. The points keep their coordinates until
    // ReleaseEdit; until then only the highlight is painted with an offset.
    if (mayDrag && selected && m_layer->CheckMovePoint(p, m_features, m_occurrences)) {
        m_moving = true;
        m_dragOffset = QPoint();
        Redraw(false);
        return;
    }
    if (m_editMode == kEditRectSelect) {
        // The first corner. The second is added on release, unless that release counts as a click.
        m_points.clear();
        m_points.push_back(m_layer->ClientToModel(p));
        m_hasLast = false;
        Redraw(false);
    } else if (m_editMode == kEditPolygonSelect) {
        // The first press after a closed polygon starts a new one.
        if (m_polygonClosed)
            m_points.clear();
        m_polygonClosed = false;
        m_points.push_back(m_layer->ClientToModel(p));
        m_hasLast = true;
        Redraw(false);
    }
}

void CGeoModelView::MouseMove(QMouseEvent* e)
{
    if (!m_layer)
        return;
    const QPoint p = e->position().toPoint();
    // m_buttonDown is tested besides the real button, because Escape clears it to abandon a drag
    // while the button is still held.
    const bool left = (e->buttons() & Qt::LeftButton) && m_buttonDown;
    if (left && m_navMode == kNavPan) {
        m_last = p;
        m_viewport->update();
    } else if (left && m_navMode == kNavDragZoom) {
        // The old and the new rectangle are both repainted, each with 2 pixels to spare for the
        // line's width; otherwise traces of the old one would remain.
        const QRect before = QRect(m_anchor, m_last).normalized().adjusted(-2, -2, 2, 2);
        m_last = p;
        m_viewport->update(before.united(QRect(m_anchor, m_last).normalized().adjusted(-2, -2, 2, 2)));
    } else if (m_navMode == kNavNone && m_inputState == kInputNone && m_moving && left) {
        m_last = p;
        // Measured from the press and not from the last move, so rounding or lost events cannot
        // add up.
        if (p - m_anchor != m_dragOffset) {
            m_dragOffset = p - m_anchor;
            m_viewport->update();
        }
    } else if (m_navMode == kNavNone) {
        // Rubber bands from the last input point to the cursor: only their
        // old and new places are painted again.
        QRect dirty;
        // The three cases with a line from the last point to the cursor: a section line, an open
        // polygon, and an occurrence waiting for its second point. A rectangle differs in needing
        // the button held.
        const bool line = (m_inputState == kInputPolyline && !m_points.empty()) ||
                          (m_inputState == kInputNone && m_editMode == kEditPolygonSelect && !m_polygonClosed &&
                           !m_points.empty()) ||
                          (m_inputState == kInputNone && m_editMode == kEditAddOccurrence && m_points.size() == 1);
        const bool rect = m_inputState == kInputNone && m_editMode == kEditRectSelect && m_points.size() == 1 && left;
        if (line || rect) {
            const QPoint from = m_layer->ModelToClient(m_points.back());
            dirty = QRect(from, m_last).normalized().united(QRect(from, p).normalized()).adjusted(-2, -2, 2, 2);
        }
        // Updated after the dirty area is computed, which needs the former position to erase the
        // old band.
        m_last = p;
        m_hasLast = true;
        if (!dirty.isEmpty())
            m_viewport->update(dirty);
    }
    // During a wheel preview the screen is already stretched while the layer has the old scale, so
    // a coordinate computed now would not match the picture.
    if (m_wheelPending)
        return;
    const strata::Point3d m = m_layer->ClientToModel(p);
    m_statusText = FormatStatusText(m);
    emit statusTextChanged(m_statusText);
    OnCursorModelPoint(m);
    UpdateAxisMarks(p);
}

void CGeoModelView::MouseRelease(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        auto* menu = new QMenu(this);
        // popup() returns at once, so the menu has to delete itself when closed. One that was
        // never shown would not, hence the delete below for an empty menu, as happens without a
        // layer.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        FillContextMenu(*menu);
        if (menu->isEmpty())
            delete menu;
        else
            menu->popup(m_viewport->mapToGlobal(e->position().toPoint()));
        return;
    }
    if (e->button() != Qt::LeftButton || !m_buttonDown)
        return;
    m_buttonDown = false;
    if (!m_layer)
        return;
    const QPoint p = e->position().toPoint();
    if (m_navMode == kNavPan) {
        const QPoint d = p - m_anchor;
        // A click without movement commits nothing and does not mark the document changed; the
        // repaint just ends the preview.
        if (std::abs(d.x()) >= 1 || std::abs(d.y()) >= 1) {
            ChangeView(d, 1.0, 1);
            m_anchor = p;
        } else {
            m_viewport->update();
        }
    } else if (m_navMode == kNavDragZoom) {
        // Both sides need at least 3 pixels. A smaller rectangle is taken for a shaky click and
        // merely erased.
        if (std::abs(p.x() - m_anchor.x()) >= 3 && std::abs(p.y() - m_anchor.y()) >= 3) {
            ZoomToRect(QRect(std::min(p.x(), m_anchor.x()), std::min(p.y(), m_anchor.y()),
                             std::abs(p.x() - m_anchor.x()), std::abs(p.y() - m_anchor.y())));
        } else {
            m_viewport->update();
        }
    } else if (m_navMode == kNavNone && m_inputState == kInputNone) {
        ReleaseEdit(p);
        // Leaves at once: a dialog opened in ReleaseEdit may have destroyed this view, so no
        // member may be touched after it.
        return;
    }
    m_last = p;
}

void CGeoModelView::KeyPress(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete) {
        OnDeleteData();
        return;
    }
    if (e->key() != Qt::Key_Escape)
        return;
    if (m_moving) {
        // The drag is given up: the points stay where they were, and the
        // release that follows is not taken for a click.
        m_moving = false;
        m_buttonDown = false;
        m_dragOffset = QPoint();
        // Changing the mode goes through the document, and the view is checked afterwards before
        // it is used again.
        QPointer<CGeoModelView> self(this);
        ResetDocEditMode();
        if (!self)
            return;
        Redraw(false);
    }
    if (m_points.empty())
        return;
    // One Escape takes back one point, so a polygon or line can be undone vertex by vertex.
    m_points.pop_back();
    // Puts the free end of the rubber band on the new last point, so no band is shown until the
    // mouse moves.
    if (!m_points.empty() && m_layer)
        m_last = m_layer->ModelToClient(m_points.back());
    // With its last vertex gone the polygon counts as closed, so Finish is no longer offered and
    // the next press starts a new one.
    if (m_editMode == kEditPolygonSelect && m_points.empty())
        m_polygonClosed = true;
    Redraw(false);
}

// Moves the red marks that show the cursor's place on the axes. The layer must be set, which
// MouseMove has checked. A value of -1 means no mark, and any active mode hides both. A strip is
// repainted only when its mark changed, so plain mouse moves stay cheap.
void CGeoModelView::UpdateAxisMarks(QPoint p)
{
    const int oldX = m_markX, oldY = m_markY;
    m_markX = m_markY = -1;
    if (m_editMode == kEditNone && m_navMode == kNavNone && m_inputState == kInputNone) {
        const QRect& hs = m_layer->horzAxisStrip;
        const QRect& vs = m_layer->vertAxisStrip;
        if (!hs.isEmpty() && p.x() > hs.left() && p.x() < hs.right())
            m_markX = p.x();
        if (!vs.isEmpty() && p.y() > vs.top() && p.y() < vs.bottom())
            m_markY = p.y();
    }
    if (oldX != m_markX)
        m_viewport->update(m_layer->horzAxisStrip);
    if (oldY != m_markY)
        m_viewport->update(m_layer->vertAxisStrip);
}

// ---- paint ----

void CGeoModelView::PaintShifted(QPainter& painter, QPoint shift)
{
    // Shows the cached image displaced, without drawing the layer. For a client of 800 x 600 and a
    // shift of (30, -10), the left 30 columns and the 10 rows from y 590 down are filled white.
    const QRect client = ClientRect();
    painter.fillRect(client, Qt::white);
    painter.drawImage(shift, m_image);
    // The strips the shift uncovers (also where the image ended).
    if (shift.x() > 0)
        painter.fillRect(QRect(0, 0, shift.x(), client.height()), Qt::white);
    else if (shift.x() < 0)
        painter.fillRect(QRect(client.width() + shift.x(), 0, -shift.x(), client.height()), Qt::white);
    if (shift.y() > 0)
        painter.fillRect(QRect(0, 0, client.width(), shift.y()), Qt::white);
    else if (shift.y() < 0)
        painter.fillRect(QRect(0, client.height() + shift.y(), client.width(), -shift.y()), Qt::white);
}

void CGeoModelView::PaintWheelPreview(QPainter& painter)
{
    const QRect client = ClientRect();
    const double w = client.width(), h = client.height(), f = m_wheelFactor;
    const qreal dpr = m_image.devicePixelRatio();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (f >= 1.0) {
        // Zooming in enlarges the middle part of the image. At a factor of 1.2 and a width of 800
        // the source begins at 66.7 and is 666.7 wide, so the centre stays put as it will in the
        // real zoom. Source rectangles count device pixels, hence the ratio; the target is in
        // logical ones.
        const QRectF src((f - 1) * w / (2 * f) * dpr, (f - 1) * h / (2 * f) * dpr, w / f * dpr, h / f * dpr);
        painter.drawImage(QRectF(client), m_image, src);
    } else {
        painter.fillRect(client, Qt::white);
        // Zooming out shrinks the whole image about the centre and leaves a white border, since
        // nothing outside the old image has been drawn yet.
        const QRectF dst((1 - f) * w / 2, (1 - f) * h / 2, f * w, f * h);
        painter.drawImage(dst, m_image, QRectF(0, 0, w * dpr, h * dpr));
    }
}

void CGeoModelView::PaintAxisMarks(QPainter& painter)
{
    if (!m_layer || (m_markX < 0 && m_markY < 0))
        return;
    painter.save();
    painter.setPen(QPen(geoview::kAxisMarkColour, 1, Qt::SolidLine));
    const QRect& hs = m_layer->horzAxisStrip;
    const QRect& vs = m_layer->vertAxisStrip;
    if (m_markX >= 0)
        painter.drawLine(m_markX, hs.top(), m_markX, hs.bottom());
    if (m_markY >= 0)
        painter.drawLine(vs.left(), m_markY, vs.right(), m_markY);
    painter.restore();
}

void CGeoModelView::PaintView(QPainter& painter)
{
    const QRect client = ClientRect();
    if (!m_model || !m_layer) {
        painter.fillRect(client, Qt::white);
        return;
    }
    // The previews come first and return early, so a pending rebuild waits until the gesture is
    // over. They show the plain image without selection or marks.
    if (m_buttonDown && m_navMode == kNavPan && !m_image.isNull()) {
        PaintShifted(painter, m_last - m_anchor);
        return;
    }
    if (m_wheelPending && !m_image.isNull()) {
        PaintWheelPreview(painter);
        return;
    }
    if (m_scrollDrag && !m_image.isNull()) {
        PaintShifted(painter, m_scrollStart - m_scrollNow);
        return;
    }
    const qreal dpr = m_viewport->devicePixelRatioF();
    const QSize need = client.size();
    // An image larger than the viewport is still good, so shrinking the window costs no redraw.
    // Another pixel ratio, as on a different screen, needs a new one.
    if (m_image.isNull() || m_image.deviceIndependentSize().width() < need.width() ||
        m_image.deviceIndependentSize().height() < need.height() || m_image.devicePixelRatio() != dpr)
        m_rebuild = true;
    if (m_rebuild) {
        if (need.isEmpty())
            return;
        ZrWaitCursor wait;
        QImage image(need * dpr, QImage::Format_RGB32);
        // On this return m_rebuild stays set, so the next paint tries again.
        if (image.isNull())
            return;
        // Set before painting starts: the layer then draws in logical pixels, and a high
        // resolution screen still gets its full detail.
        image.setDevicePixelRatio(dpr);
        image.fill(geoview::kPageColour);
        {
            // The inner block ends the painter before the image is moved into m_image.
            QPainter p(&image);
            p.setBackgroundMode(Qt::TransparentMode);
            m_layer->Draw(p);
            m_layer->DrawAxis(p, client);
        }
        m_image = std::move(image);
        m_rebuild = false;
        // Follows the draw, so the bars are set to the same origin and scale that the new image
        // shows.
        UpdateScrollBars();
        // A backdrop that could not be read is named once, after the paint.
        const QStringList problems = m_layer->TakeDrawProblems();
        if (!problems.isEmpty()) {
            // A message box runs its own event loop, which must not happen inside a paint event.
            // With this view as context the call is dropped if the view is destroyed first.
            QTimer::singleShot(0, this, [this, problems] {
                ZrMessageBox::Warning(problems.join(QLatin1Char('\n')), CMainFrame::AppTitle(), this);
            });
        }
    }
    painter.drawImage(QPoint(0, 0), m_image);
    // The overlays are painted on the widget and not into the image, so a changed selection or a
    // moving band needs no redraw of the layer.
    PaintOverlays(painter);
    PaintAxisMarks(painter);
    if (m_buttonDown && m_navMode == kNavDragZoom)
        MapViewRubberRect(painter, QRect(m_anchor, m_last).normalized());
}

void CGeoModelView::PaintOverlays(QPainter& painter)
{
    if (!m_layer)
        return;
    // Painted from bottom to top: selection, shapes being drawn, the line being entered, then the
    // points of an open dialog.
    PaintSelection(painter);
    PaintEditShapes(painter);
    if (m_inputState == kInputPolyline) {
        QPolygon line;
        for (const strata::Point3d& p : m_points)
            line << m_layer->ModelToClient(p);
        // The points already placed are a plain line; only the leg that
        // follows the mouse is a rubber band.
        if (line.size() > 1) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(QColor(0x2D, 0x2D, 0x2D), 1, Qt::SolidLine));
            painter.drawPolyline(line);
            painter.restore();
        }
        if (!line.isEmpty() && m_hasLast)
            MapViewRubberLine(painter, QLine(line.back(), m_last));
    }
    PaintDialogPoints(painter);
}

// ---- events ----

void CGeoModelView::resizeEvent(QResizeEvent* event)
{
    ZrView::resizeEvent(event);
    if (m_layer && m_model)
        UpdateScrollBars();
}

// Returning true ends the handling of an event, so the viewport widget itself does not see it.
// Resize and other events fall through to the base class.
bool CGeoModelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport) {
        switch (event->type()) {
        case QEvent::Paint: {
            // Works because the event is filtered while the viewport is being painted; a painter
            // on a widget is not allowed at other times.
            QPainter painter(m_viewport);
            PaintView(painter);
            return true;
        }
        case QEvent::MouseButtonPress:
            // The window's view commands (Reset View, Pan, ...) go to the
            // 2-D view pressed last.
            emit viewActivated(this);
            MousePress(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            MouseMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            MouseRelease(static_cast<QMouseEvent*>(event));
            return true;
        // Qt sends this in place of the second press, so MousePress does not run and m_buttonDown
        // stays false. The release that follows is therefore ignored.
        case QEvent::MouseButtonDblClick:
            emit viewActivated(this);
            MouseDoubleClick(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Wheel:
            Wheel(static_cast<QWheelEvent*>(event));
            return true;
        case QEvent::KeyPress:
            KeyPress(static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::Resize:
            if (m_layer && m_model)
                UpdateScrollBars();
            break;
        default:
            break;
        }
        return ZrView::eventFilter(watched, event);
    }
    if (watched == m_hbar || watched == m_vbar) {
        // The filter runs before the bar handles the press, so the position recorded is the one
        // from before any movement.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ScrollPress();
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The bar finishes its own release first (its last value), then
            // the drag commits.
            const bool handled = watched->event(event);
            ScrollRelease();
            return handled;
        } else if (event->type() == QEvent::Wheel) {
            // A wheel turn over a bar is swallowed, so it neither scrolls nor zooms.
            return true;
        }
    }
    return ZrView::eventFilter(watched, event);
}

// ---- plan and section views ----

CGeoModelPlanView::CGeoModelPlanView(QWidget* parent) : CGeoModelView(parent) {}

// Starts the entry of a section line with no points; from here on, presses add its points and
// Finish completes it. It does not repaint, which is left to the caller.
void CGeoModelPlanView::ClearSectionLine()
{
    m_inputState = kInputPolyline;
    m_sectionLine = true;
    m_points.clear();
}

// Called by a section view while the mouse moves over it. A plain repaint is enough because the
// cross is an overlay.
void CGeoModelPlanView::SetSectionCursor(const strata::Point3d& p)
{
    m_sectionCursor = p;
    Redraw(false);
}

void CGeoModelPlanView::OnFinish()
{
    // A section line has its own ending. Without this branch Finish would go to the edit mode,
    // which knows nothing of the line.
    if (m_sectionLine) {
        m_inputState = kInputNone;
        CompleteSectionLine();
        return;
    }
    CGeoModelView::OnFinish();
}

bool CGeoModelPlanView::OnCommand(int id)
{
    if (id == kCmdGeoFinish) {
        OnFinish();
        return true;
    }
    return CGeoModelView::OnCommand(id);
}

bool CGeoModelPlanView::OnUpdateCommand(int id, ZrCommandState& state)
{
    return CGeoModelView::OnUpdateCommand(id, state);
}

int CGeoModelPlanView::RunAddSectionDialog(const std::vector<QPointF>& planPoints, const QRect& sectionTabRect)
{
    // The document's dialog set: "Create Section" and "Finish" answer alike.
    return CGeoModelDoc::Dialogs().addSection(*m_model, planPoints, sectionTabRect, this);
}

void CGeoModelPlanView::CompleteSectionLine()
{
    // The input ends before the dialog opens, so clicks are no longer added to the line. The
    // answer below may start it again.
    m_sectionLine = false;
    m_inputState = kInputNone;
    if (!m_model) {
        Redraw(false);
        return;
    }
    std::vector<QPointF> planPoints;
    planPoints.reserve(m_points.size());
    // The line lies in the plan, so the height is dropped.
    for (const strata::Point3d& p : m_points)
        planPoints.emplace_back(p.x, p.y);
    CGeoModelDoc* doc = GetGeoDoc();
    CGeoModelTabView* sections = doc ? doc->GetSectionTabView() : nullptr;
    if (!sections && doc) {
        // Without a shown model window: the section tabs of this window.
        for (CGeoModelTabView* t : window()->findChildren<CGeoModelTabView*>()) {
            if (t->GetDocument() == doc && t->Kind() == strata::kLayerSection) {
                sections = t;
                break;
            }
        }
    }
    // Without a section pane the dialog gets an empty rectangle.
    const QRect sectionRect = sections ? sections->rect() : QRect();
    const int answer = RunAddSectionDialog(planPoints, sectionRect);
    // This answer asks for the line to be drawn again: the old points go and input mode is
    // switched back on.
    if (answer == 2) {
        ClearSectionLine();
        Redraw(true);
    } else if (answer == 1) {
        // A new section is a change of the file, as from the document's
        // own "Create Section".
        m_model->MarkModified();
        // The tab for the new layer has to exist before SelectLayerTab below can find it.
        if (sections)
            sections->SyncTabs(*m_model);
        // Read after the dialog, because the dialog may have changed which section is active.
        strata::C2DGMLayer* active = m_model->Get2DLayerByID(m_model->Get2DSectionActive());
        if (doc && active)
            doc->SetActiveSectionItem(active->treeItem);
        // The shown section follows the model's active one.
        if (sections && active)
            sections->SelectLayerTab(active);
        if (doc)
            doc->RedrawViews();
        Redraw(false);
    } else {
        Redraw(false);
    }
}

void CGeoModelPlanView::PaintOverlays(QPainter& painter)
{
    // The shared overlays come first, so the cross lies on top of them.
    CGeoModelView::PaintOverlays(painter);
    // Nothing before a section view has reported a point.
    if (!m_layer || m_sectionCursor.x < -3e38)
        return;
    const QPoint c = m_layer->ModelToClient(m_sectionCursor);
    const int x = c.x(), y = c.y();
    if (x < 0 || y < 0)
        return;
    painter.save();
    // The corners may come in either order. For a centre of (100, 100) the second call covers x 99
    // to 101 and y 87 to 98, which gives the arm from y 97 to 87 a white edge on both sides.
    const auto backing = [&](int l, int t, int r, int b) {
        // Right and bottom edges excluded, as a drawn rectangle has them.
        painter.fillRect(QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r) - 1, std::max(t, b) - 1)),
                         Qt::white);
    };
    backing(x - 1, y + 2, x + 2, y + 14);
    backing(x - 1, y - 1, x + 2, y - 13);
    backing(x + 2, y - 1, x + 14, y + 2);
    backing(x - 1, y - 1, x - 13, y + 2);
    painter.setPen(QPen(QColor(0x14, 0x14, 0x14), 1, Qt::SolidLine));
    // Each arm starts 3 pixels from the centre, so the marked point itself stays visible.
    painter.drawLine(x, y + 3, x, y + 13);
    painter.drawLine(x, y - 3, x, y - 13);
    painter.drawLine(x + 3, y, x + 13, y);
    painter.drawLine(x - 3, y, x - 13, y);
    painter.restore();
}

CGeoModelSecView::CGeoModelSecView(QWidget* parent) : CGeoModelView(parent) {}

void CGeoModelSecView::OnCursorModelPoint(const strata::Point3d& p)
{
    CGeoModelDoc* doc = GetGeoDoc();
    if (!m_layer || m_layer->kind != strata::kLayerSection || !doc)
        return;
    // The point goes to the plan view that is showing, which marks it with a cross.
    CGeoModelPlanView* plan = doc->GetActivePlanView();
    if (!plan && m_model) {
        // Without a shown model window, the plan view of the active plan
        // layer among this window's widgets.
        const int active = m_model->Get2DPlanActive();
        // Only a view of the same document counts, and its layer must be the active plan; a window
        // may hold several plan views.
        for (CGeoModelPlanView* v : window()->findChildren<CGeoModelPlanView*>()) {
            if (v->GetDocument() == doc && v->GetLayer() && v->GetLayer()->id == active) {
                plan = v;
                break;
            }
        }
    }
    if (plan)
        plan->SetSectionCursor(p);
}

// ---- editing ----

namespace geoview {

// The view registered for the library's refresh callback (null: none).
CGeoModelView*& RegisteredRefreshView()
{
    // One variable for the whole program, returned by reference so that setting and reading share
    // it. It does not own the view; the view's destructor clears it.
    static CGeoModelView* view = nullptr;
    return view;
}

const QColor kHighlight(0x00, 0xFF, 0xFF);
const QColor kShapeColour(0x2D, 0x2D, 0x2D);

// Looks up a selected point by stratum, line and index. A selection can be older than the data, so
// each step is checked and null means the entry names nothing any more. The pointer leads into the
// layer's vectors and is good only until these change.
const strata::Point3d* FeaturePointOf(const strata::C2DGMLayer& layer, const strata::SingleFeature& f)
{
    const auto it = layer.strataData.find(f.stratum);
    if (it == layer.strataData.end() || f.line < 0 || std::size_t(f.line) >= it->second.featureLines.size())
        return nullptr;
    const std::vector<strata::Point3d>& line = it->second.featureLines[std::size_t(f.line)];
    if (f.index < 0 || std::size_t(f.index) >= line.size())
        return nullptr;
    return &line[std::size_t(f.index)];
}

// The same lookup for an occurrence, with the same short life of the result.
const strata::GMPoint5d* OccurrenceOf(const strata::C2DGMLayer& layer, const strata::SingleOccurrence& o)
{
    const auto it = layer.strataData.find(o.stratum);
    if (it == layer.strataData.end() || o.index < 0 || std::size_t(o.index) >= it->second.occurrences.size())
        return nullptr;
    return &it->second.occurrences[std::size_t(o.index)];
}

// The feature symbol: a square of `size` pixels around the origin.
QPainterPath FeatureSymbol(double size)
{
    QPainterPath path;
    path.addRect(QRectF(-size / 2, -size / 2, size, size));
    return path;
}

// The occurrence symbol before its rotation: a strike line with a dip tick
// pointing up (north on a plan), as the layer draws occurrences.
QPainterPath OccurrenceSymbol(double size)
{
    // With a size of 8 the strike line runs from -12 to 12 and the tick goes up to -7.2. Painter
    // coordinates grow downwards, so up is negative.
    const double len = size * 1.5;
    QPainterPath path;
    path.moveTo(-len, 0);
    path.lineTo(len, 0);
    path.moveTo(0, 0);
    path.lineTo(0, -len * 0.6);
    return path;
}

// Plans turn the symbol by the dip direction, sections by the dip.
double OccurrenceRotation(const strata::C2DGMLayer& layer, const strata::GMPoint5d& d)
{
    const double a = layer.kind == strata::kLayerPlan ? d.dipDirection : d.dip;
    // A missing or broken angle draws the symbol unturned.
    return std::isfinite(a) ? a : 0.0;
}

void DrawSymbolAt(QPainter& painter, const QPointF& at, double rotation, const QPainterPath& path, const QPen& pen,
                  const QBrush& brush)
{
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        return;
    painter.save();
    // Moved before it is turned, so the symbol rotates about its own point. Positive angles turn
    // clockwise on the screen.
    painter.translate(at);
    if (rotation != 0)
        painter.rotate(rotation);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawPath(path);
    painter.restore();
}

// The first angle of a new occurrence: on a plan the drawn line runs along
// the strike, so the dip direction lies a quarter turn clockwise from it.
double OccurrenceDirection(const strata::C2DGMLayer& layer, double angle)
{
    // On a section the drawn angle is kept. On a plan 300 becomes 390 and then 30, while -100
    // becomes -10 and then 350. The last test catches a tiny negative value that rounds to 360
    // when 360 is added, so the result stays below 360.
    if (layer.kind != strata::kLayerPlan)
        return angle;
    double a = std::fmod(angle + 90.0, 360.0);
    if (a < 0)
        a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

} // namespace geoview

void SetGeoModelRefreshView(CGeoModelView* view) { geoview::RegisteredRefreshView() = view; }

CGeoModelView* GeoModelRefreshView() { return geoview::RegisteredRefreshView(); }

// A plain function for the library, which finds the view through the registered pointer. repaint()
// paints before it returns, so a change made in the open dialog shows at once.
void GeoModelViewRefreshCallback(bool rebuild)
{
    CGeoModelView* view = geoview::RegisteredRefreshView();
    if (!view)
        return;
    // A pending rebuild is never dropped by a request for a plain repaint.
    view->Redraw(rebuild);
    view->Viewport()->repaint();
}

// The view is registered before the callback is enabled, and the callback is disabled before the
// view is taken out. After run() no member is used, since this object may be gone. The
// registration ends as null and not as its former value, so these calls must not be nested.
int CGeoModelView::RunPointDialog(const std::function<int()>& run)
{
    SetGeoModelRefreshView(this);
    strata::EnableViewRefresh(GeoModelViewRefreshCallback);
    const int result = run();
    strata::DisableViewRefresh();
    // This view may have gone while the dialog was open (it unregistered
    // itself then).
    SetGeoModelRefreshView(nullptr);
    return result;
}

void CGeoModelView::RedrawAllViews()
{
    if (CGeoModelDoc* doc = GetGeoDoc())
        doc->RedrawViews();
    // A view outside the shown window's active ones redraws itself.
    Redraw(true);
}

// For edits that change which points exist or where they lie: the layer's tree entries are
// renewed, then the views. Deleting and dragging go straight to RedrawAllViews.
void CGeoModelView::AfterDataChange()
{
    if (m_model && m_layer)
        m_model->Set2DLayerTreeCtrl(m_layer);
    RedrawAllViews();
}

void CGeoModelView::ResetDocEditMode()
{
    // The document's call reaches other objects, so the view is checked before its own mode is
    // read. Callers keep a QPointer for the same reason.
    QPointer<CGeoModelView> self(this);
    if (CGeoModelDoc* doc = GetGeoDoc())
        doc->SetEditMode(kEditNone);
    // A view outside the document's tab views follows too.
    if (self && m_editMode != kEditNone)
        SetEditMode(kEditNone);
}

// Replaces the whole selection, occurrences included, with the feature points of one stratum.
void CGeoModelView::SelectStrataFeatures(const QString& stratum)
{
    m_features.clear();
    m_occurrences.clear();
    if (m_layer)
        m_layer->FindStrataFeature(stratum, m_features);
}

void CGeoModelView::SelectStrataOccurrences(const QString& stratum)
{
    m_features.clear();
    m_occurrences.clear();
    if (m_layer)
        m_layer->FindStrataOccurrence(stratum, m_occurrences);
}

// 0 clears both kinds, 1 the feature points, 2 the occurrences.
void CGeoModelView::ClearSelection(int which)
{
    if (which == 0 || which == 1)
        m_features.clear();
    if (which == 0 || which == 2)
        m_occurrences.clear();
}

// Editing is offered for a single point of either kind or for one complete feature line. For a
// line of five points, the indices 0 to 4 in any order pass; 0, 1, 2, 3, 3 fail on the repeated
// one, and four points fail on the count.
bool CGeoModelView::EditDataOffered() const
{
    const std::size_t total = m_features.size() + m_occurrences.size();
    if (total == 1)
        return true;
    if (!m_occurrences.empty() || m_features.size() < 2 || !m_layer)
        return false;
    const strata::SingleFeature& first = m_features.front();
    const auto it = m_layer->strataData.find(first.stratum);
    if (it == m_layer->strataData.end() || first.line < 0 ||
        std::size_t(first.line) >= it->second.featureLines.size())
        return false;
    const std::size_t count = it->second.featureLines[std::size_t(first.line)].size();
    if (m_features.size() != count)
        return false;
    // Every point of that one line, each once.
    std::vector<char> seen(count, 0);
    for (const strata::SingleFeature& f : m_features) {
        if (f.stratum != first.stratum || f.line != first.line || f.index < 0 || std::size_t(f.index) >= count ||
            seen[std::size_t(f.index)])
            return false;
        seen[std::size_t(f.index)] = 1;
    }
    return true;
}

void CGeoModelView::OnEditData()
{
    if (!m_layer || !m_model)
        return;
    const GeoModelViewDialogs dialogs = GetGeoModelViewDialogs();
    strata::ZrGeoModelBase& model = *m_model;
    strata::C2DGMLayer& layer = *m_layer;
    // Picks the dialog first and runs it below in one place. Feature points are looked at before
    // occurrences, and a longer selection is edited as the line of its first point.
    std::function<int()> run;
    // Entries that name no point any more (the data changed elsewhere) open
    // no dialog.
    if (m_features.size() == 1) {
        const strata::SingleFeature f = m_features.front();
        // The indices are copied into the call, so they stay valid even if the selection changes
        // while the dialog is open.
        if (geoview::FeaturePointOf(layer, f))
            run = [&, f] { return dialogs.editFeaturePoint(model, layer, f.stratum, f.line, f.index, this); };
    } else if (m_occurrences.size() != 1) {
        if (!m_features.empty()) {
            const strata::SingleFeature f = m_features.front();
            if (geoview::FeaturePointOf(layer, f))
                run = [&, f] { return dialogs.editMultiFeaturePoint(model, layer, f.stratum, f.line, f.index, this); };
        }
    } else {
        const strata::SingleOccurrence o = m_occurrences.front();
        if (geoview::OccurrenceOf(layer, o))
            run = [&, o] { return dialogs.editOccurrence(model, layer, o.stratum, o.index, this); };
    }
    if (run) {
        QPointer<CGeoModelView> self(this);
        const int result = RunPointDialog(run);
        if (!self || !m_layer || !m_model)
            return;
        // A cancelled dialog keeps the selection, so the user can try again.
        if (result != 1) {
            Redraw(false);
            return;
        }
        m_model->MarkModified();
    }
    // After an edit the indices may name other points, so the selection is dropped. This is also
    // reached when no dialog could be opened, which clears entries that have gone stale.
    ClearSelection(0);
    AfterDataChange();
}

void CGeoModelView::OnDeleteData()
{
    if (!m_layer)
        return;
    // The library refreshes the layer's tree branch and marks the model
    // changed when it deleted anything.
    m_layer->DeletePoint(m_features, m_occurrences, true);
    // The deleted entries must go before the views paint, as their indices could now hit
    // neighbouring points.
    ClearSelection(0);
    RedrawAllViews();
}

void CGeoModelView::OnLayerCommand(int id)
{
    if (!m_layer)
        return;
    const GeoModelViewDialogs dialogs = GetGeoModelViewDialogs();
    strata::C2DGMLayer& layer = *m_layer;
    QPointer<CGeoModelView> self(this);
    switch (id) {
    case kCmdGeoLayerShowSet:
    case kCmdGeoLayerProperty: {
        // Both dialogs run with the refresh callback on, so they can show changes on this view
        // while open.
        const int result = RunPointDialog([&] {
            return id == kCmdGeoLayerShowSet ? dialogs.layerShowSet(layer, this) : dialogs.layerProperty(layer, this);
        });
        if (!self || !m_layer)
            return;
        if (result == 1 && m_model)
            m_model->MarkModified();
        // What the display settings hide now is not edited either.
        if (result == 1 && id == kCmdGeoLayerShowSet) {
            if (m_layer->IsHideOccurrence())
                ClearSelection(2);
            if (m_layer->IsHideFeature())
                ClearSelection(1);
        }
        break;
    }
    case kCmdGeoHideOccurrence:
        layer.HideOccurrence(!layer.IsHideOccurrence());
        // Hidden data is not edited: a selection of it would be moved or
        // deleted unseen.
        if (layer.IsHideOccurrence())
            ClearSelection(2);
        break;
    case kCmdGeoHideFeature:
        layer.HideFeature(!layer.IsHideFeature());
        if (layer.IsHideFeature())
            ClearSelection(1);
        break;
    default:
        return;
    }
    RedrawAllViews();
}

void CGeoModelView::OnFinish()
{
    // Ends the input even when there is no layer, so the view cannot be stuck in it.
    m_inputState = kInputNone;
    if (!m_layer || !m_model)
        return;
    if (m_editMode == kEditPolygonSelect) {
        // The points stay after closing, and PaintEditShapes then draws the closing side. The next
        // press in this mode clears them.
        m_polygonClosed = true;
        // Two vertices enclose nothing: the polygon is dropped.
        if (m_points.size() > 2) {
            ClearSelection(0);
            m_layer->FindMultiPoint(m_points, m_features, m_occurrences);
        } else {
            m_points.clear();
        }
        Redraw(false);
    } else if (m_editMode == kEditAddBoundary && !m_points.empty()) {
        const GeoModelViewDialogs dialogs = GetGeoModelViewDialogs();
        // A copy, so the dialog's points do not depend on what happens to m_points while it is
        // open.
        const std::vector<strata::Point3d> points = m_points;
        strata::ZrGeoModelBase& model = *m_model;
        strata::C2DGMLayer& layer = *m_layer;
        QPointer<CGeoModelView> self(this);
        const int result =
            RunPointDialog([&] { return dialogs.addMultiFeaturePoint(model, layer, points, this); });
        if (!self || !m_layer || !m_model)
            return;
        if (result != 1) {
            // The drawn points stay for another try.
            Redraw(false);
            return;
        }
        m_model->MarkModified();
        m_model->Set2DLayerTreeCtrl(m_layer);
        // Cleared before the mode changes, because leaving for kEditNone would keep them.
        m_points.clear();
        ResetDocEditMode();
        if (self)
            RedrawAllViews();
    }
}

void CGeoModelView::ReleaseEdit(QPoint p)
{
    if (m_moving) {
        // Reset before anything else, so the redraw below does not paint the highlight with an
        // offset a second time.
        m_moving = false;
        const QPoint d = p - m_anchor;
        if (!d.isNull()) {
            m_dragOffset = d;
            // The whole shift from press to release is applied in one step, in pixels; the layer
            // turns it into model units.
            m_layer->MovePoint(d, m_features, m_occurrences, true);
            m_dragOffset = QPoint();
            RedrawAllViews();
            m_last = p;
            return;
        }
        // Not moved: the release is a click of the mode.
    }
    const GeoModelViewDialogs dialogs = GetGeoModelViewDialogs();
    switch (m_editMode) {
    case kEditNone:
        ClearSelection(0);
        // A single point near the click goes first. If there is none, the click may still pick a
        // whole feature line.
        if (!m_layer->FindSinglePoint(p, m_features, m_occurrences))
            m_layer->FindMultiFeaturePoint(p, m_features);
        Redraw(false);
        break;
    case kEditRectSelect:
        // Up to 3 pixels in both directions is a click and selects a single point; anything larger
        // is a rectangle.
        if (std::abs(p.x() - m_anchor.x()) <= 3 && std::abs(p.y() - m_anchor.y()) <= 3) {
            m_points.clear();
            ClearSelection(0);
            m_layer->FindSinglePoint(p, m_features, m_occurrences);
            Redraw(false);
        } else {
            if (m_points.size() >= 2)
                m_points.clear();
            m_points.push_back(m_layer->ClientToModel(p));
            // The press left one corner, so this release makes two. Both are kept, and the
            // rectangle stays visible after the selection.
            if (m_points.size() == 2) {
                ClearSelection(0);
                m_layer->FindMultiPoint(m_points[0], m_points[1], m_features, m_occurrences);
            }
            Redraw(false);
        }
        m_anchor = p;
        break;
    case kEditAddFeaturePoints: {
        const strata::Point3d at = m_layer->ClientToModel(p);
        // False means the view or its data is gone, so m_last below must not be written.
        if (!RunAddDialog([&](strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer, bool& goOn) {
                return dialogs.addFeaturePoint(model, layer, at, goOn, this);
            }))
            return;
        break;
    }
    case kEditAddOccurrence:
        AddOccurrenceAt(p);
        return;
    case kEditAddBoundary:
        m_anchor = p;
        // Boundary points are set on release, one for each click, until Finish opens the dialog.
        m_points.push_back(m_layer->ClientToModel(p));
        Redraw(false);
        break;
    default:
        break;
    }
    m_last = p;
}

void CGeoModelView::AddOccurrenceAt(QPoint p)
{
    m_anchor = m_last = p;
    m_points.push_back(m_layer->ClientToModel(p));
    // The first click gives the place and the second only the direction; the rubber band between
    // them needs the first point stored.
    if (m_points.size() < 2) {
        Redraw(false);
        return;
    }
    const strata::Point3d p0 = m_points[0], p1 = m_points[1];
    // Emptied before the dialog, so the next click starts a new occurrence even if this one is
    // cancelled.
    m_points.clear();
    strata::GMPoint5d occurrence;
    occurrence.x = p0.x;
    occurrence.y = p0.y;
    occurrence.z = p0.z;
    occurrence.dipDirection = geoview::OccurrenceDirection(*m_layer, m_layer->GetDirectionAngle(p0, p1));
    occurrence.dip = m_layer->GetInclinationAngle(p0, p1);
    // Drawn on a view the bed is taken upright; the dialog can mark it
    // overturned.
    occurrence.flag = 0;
    const GeoModelViewDialogs dialogs = GetGeoModelViewDialogs();
    RunAddDialog([&](strata::ZrGeoModelBase& model, strata::C2DGMLayer& layer, bool& goOn) {
        return dialogs.addOccurrence(model, layer, occurrence, goOn, this);
    });
}

bool CGeoModelView::RunAddDialog(
    const std::function<int(strata::ZrGeoModelBase&, strata::C2DGMLayer&, bool& goOn)>& run)
{
    // Shared by the dialogs that add one item. It returns false if the view, layer or model has
    // gone or the view did not survive the mode change; a cancelled dialog returns true.
    bool goOn = true;
    strata::ZrGeoModelBase& model = *m_model;
    strata::C2DGMLayer& layer = *m_layer;
    QPointer<CGeoModelView> self(this);
    const int result = RunPointDialog([&] { return run(model, layer, goOn); });
    if (!self || !m_layer || !m_model)
        return false;
    if (result != 1) {
        Redraw(false);
        return true;
    }
    m_model->MarkModified();
    // The dialog clears goOn when no further item is wanted, and the edit mode ends. Otherwise the
    // mode stays on for the next click.
    if (!goOn) {
        ResetDocEditMode();
        if (!self)
            return false;
    }
    AfterDataChange();
    return true;
}

void CGeoModelView::MouseDoubleClick(QMouseEvent* e)
{
    if (!m_layer || e->button() != Qt::LeftButton || m_inputState != kInputNone || m_navMode != kNavNone)
        return;
    const QPoint p = e->position().toPoint();
    if (m_editMode == kEditNone || m_editMode == kEditRectSelect || m_editMode == kEditPolygonSelect) {
        // The double click replaces the selection with what lies under it, tried in the same order
        // as a single click.
        ClearSelection(0);
        bool found = m_layer->FindSinglePoint(p, m_features, m_occurrences);
        if (!found) {
            m_layer->FindMultiFeaturePoint(p, m_features);
            found = !m_features.empty();
        }
        if (found) {
            OnEditData();
            // The dialog may have destroyed this view, so nothing follows.
            return;
        }
        Redraw(false);
    }
    if (m_layer->kind != strata::kLayerPlan || !m_model)
        return;
    // The nearest section trace within 5 pixels (the first of equal ones).
    strata::C2DGMLayer* nearest = nullptr;
    double best = 5.0;
    for (int i = 0; i < m_model->Get2DLayerCount(); ++i) {
        strata::C2DGMLayer* section = m_model->Get2DLayer(i);
        if (!section || section->kind != strata::kLayerSection)
            continue;
        const double d = m_layer->PointToXYPixelDistance(p, *section);
        // The first hit may be exactly 5 pixels away; later ones have to be strictly closer.
        // Distances of 4, 4 and 3 end with the third, and with 4 and 4 the first stays.
        if (d <= best && (!nearest || d < best)) {
            best = d;
            nearest = section;
        }
    }
    if (nearest) {
        if (CGeoModelDoc* doc = GetGeoDoc())
            doc->ShowLayer(nearest);
    }
}

// ---- overlays ----

void CGeoModelView::PaintSelection(QPainter& painter)
{
    if (m_features.empty() && m_occurrences.empty())
        return;
    const strata::C2DGMLayer& layer = *m_layer;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // While dragged the selection follows the cursor.
    if (m_moving && m_buttonDown)
        painter.translate(m_dragOffset);
    const double size = layer.symbolSize + 1;
    const QPen symbolPen(geoview::kHighlight, 2);
    const QPen haloPen(geoview::kHighlight, 2);
    // Segments between consecutive selected points of one line.
    for (std::size_t i = 1; i < m_features.size(); ++i) {
        // Joined only if they are neighbours both in the selection and on the line, with indices
        // one apart. The wider type keeps the difference from overflowing.
        const strata::SingleFeature& a = m_features[i - 1];
        const strata::SingleFeature& b = m_features[i];
        if (a.stratum != b.stratum || a.line != b.line || std::abs(qint64(a.index) - qint64(b.index)) != 1)
            continue;
        const strata::Point3d* pa = geoview::FeaturePointOf(layer, a);
        const strata::Point3d* pb = geoview::FeaturePointOf(layer, b);
        if (!pa || !pb)
            continue;
        const QLineF segment(layer.ModelToClientF(*pa), layer.ModelToClientF(*pb));
        // The sum is finite only if no coordinate is infinite or NaN, so one test covers all four.
        if (!std::isfinite(segment.x1() + segment.y1() + segment.x2() + segment.y2()))
            continue;
        const strata::StrataParam* param = m_model ? m_model->GetStrata(a.stratum) : nullptr;
        const std::uint32_t c = param ? param->colour : 0;
        // A wide highlight first and a thin line in the stratum's colour on top, which leaves a
        // bright edge on both sides.
        painter.setPen(haloPen);
        painter.drawLine(segment);
        // The lowest byte is red, then green, then blue: 0x00FF8000 gives red 0, green 128 and
        // blue 255.
        painter.setPen(QPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), 1));
        painter.drawLine(segment);
    }
    const QPainterPath feature = geoview::FeatureSymbol(size);
    for (const strata::SingleFeature& f : m_features)
        if (const strata::Point3d* p = geoview::FeaturePointOf(layer, f))
            geoview::DrawSymbolAt(painter, layer.ModelToClientF(*p), 0, feature, symbolPen, Qt::NoBrush);
    const QPainterPath occurrence = geoview::OccurrenceSymbol(size);
    for (const strata::SingleOccurrence& o : m_occurrences)
        if (const strata::GMPoint5d* d = geoview::OccurrenceOf(layer, o))
            geoview::DrawSymbolAt(painter, layer.ModelToClientF({d->x, d->y, d->z}),
                                  geoview::OccurrenceRotation(layer, *d), occurrence, symbolPen, Qt::NoBrush);
    painter.restore();
}

void CGeoModelView::PaintEditShapes(QPainter& painter)
{
    if (m_inputState != kInputNone)
        return;
    const strata::C2DGMLayer& layer = *m_layer;
    // The points are kept in model coordinates and mapped for each paint, so a half-drawn shape
    // follows pan and zoom.
    QPolygonF shape;
    for (const strata::Point3d& p : m_points)
        shape << layer.ModelToClientF(p);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPen shapePen(geoview::kShapeColour, 1);
    painter.setPen(shapePen);
    painter.setBrush(Qt::NoBrush);
    if (m_editMode == kEditRectSelect) {
        // Two corners are a finished rectangle. With one corner the band is drawn only while the
        // button is down and the mouse has moved.
        if (shape.size() == 2)
            painter.drawRect(QRectF(shape[0], shape[1]).normalized());
        else if (shape.size() == 1 && m_buttonDown && m_hasLast)
            MapViewRubberRect(painter, QRect(shape[0].toPoint(), m_last).normalized());
    } else if (m_editMode == kEditPolygonSelect && !shape.isEmpty()) {
        if (shape.size() > 1)
            painter.drawPolyline(shape);
        // Finishing adds no repeated first point, so the last side is drawn separately.
        if (shape.size() > 2 && m_polygonClosed)
            painter.drawLine(shape.back(), shape.front());
        if (!m_polygonClosed && m_hasLast)
            MapViewRubberLine(painter, QLine(shape.back().toPoint(), m_last));
    } else if (m_editMode == kEditAddOccurrence && shape.size() == 1 && m_hasLast) {
        MapViewRubberLine(painter, QLine(shape[0].toPoint(), m_last));
    } else if (m_editMode == kEditAddBoundary && !shape.isEmpty()) {
        if (shape.size() > 1)
            painter.drawPolyline(shape);
        const QPainterPath symbol = geoview::FeatureSymbol(layer.symbolSize);
        const QPen outline(QColor(0x14, 0x14, 0x14), 1);
        for (const QPointF& at : shape)
            geoview::DrawSymbolAt(painter, at, 0, symbol, outline, QColor(0xFF, 0x00, 0x00));
    }
    painter.restore();
}

void CGeoModelView::PaintDialogPoints(QPainter& painter)
{
    // The dialog's points belong to the layer of the view it refreshes;
    // another view would place them through its own layer's mapping.
    if (!strata::IsViewRefreshEnabled() || GeoModelRefreshView() != this)
        return;
    // The points being edited in the open dialog, filled red. They are mapped afresh for each
    // paint, like the shapes above.
    const strata::GMDialogEditPoints& edit = strata::DialogEditPoints();
    const strata::C2DGMLayer& layer = *m_layer;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPen outline(QColor(0xC0, 0xC0, 0xC0), 2);
    const QColor red(0xFF, 0x00, 0x00);
    const QPainterPath feature = geoview::FeatureSymbol(layer.symbolSize);
    const QPainterPath occurrence = geoview::OccurrenceSymbol(layer.symbolSize);
    for (const strata::Point3d& p : edit.features)
        geoview::DrawSymbolAt(painter, layer.ModelToClientF(p), 0, feature, outline, red);
    for (const strata::GMPoint5d& d : edit.occurrences)
        geoview::DrawSymbolAt(painter, layer.ModelToClientF({d.x, d.y, d.z}), geoview::OccurrenceRotation(layer, d),
                              occurrence, outline, Qt::NoBrush);
    // The current feature point is painted after the others so it lies on top, and its white fill
    // sets it apart; the current occurrence gets a red pen instead.
    if (edit.showCurFeature)
        geoview::DrawSymbolAt(painter, layer.ModelToClientF(edit.curFeature), 0, feature, outline, Qt::white);
    if (edit.showCurOccurrence) {
        const strata::GMPoint5d& d = edit.curOccurrence;
        geoview::DrawSymbolAt(painter, layer.ModelToClientF({d.x, d.y, d.z}), geoview::OccurrenceRotation(layer, d),
                              occurrence, QPen(red, 2), Qt::NoBrush);
    }
    painter.restore();
}


} // namespace zr::geomodel
