#include "geomodel/view2d/CGeoModelView.h"

#include "geomodel/CGeoModelDoc.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "geomodel/view2d/CGeoModelTabView.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/view/MapViewOverlays.h"
#include "map/view/ZrPageView.h"
#include "app/CMainFrame.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "platform/ui/ZrWaitCursor.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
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
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
};

constexpr double kWheelStep = 1.2;
const QColor kAxisMarkColour(0xFF, 0x14, 0x14);
const QColor kPageColour(0xF5, 0xF5, 0xF5);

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
    m_viewport->installEventFilter(this);
    for (QScrollBar* bar : {m_hbar, m_vbar}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setEnabled(false);
        bar->installEventFilter(this);
        connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollMoved(); });
    }
    m_wheelTimer = new QTimer(this);
    m_wheelTimer->setSingleShot(true);
    m_wheelTimer->setInterval(kGeoWheelCommitMs);
    connect(m_wheelTimer, &QTimer::timeout, this, &CGeoModelView::OnWheelTimer);
    UpdateCursor();
}

CGeoModelView::~CGeoModelView() = default;

CGeoModelDoc* CGeoModelView::GetGeoDoc() const { return qobject_cast<CGeoModelDoc*>(GetDocument()); }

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
    m_docGone = connect(doc, &QObject::destroyed, this, [this] {
        m_layer = nullptr;
        m_model = nullptr;
        m_wheelTimer->stop();
        m_wheelPending = false;
    });
    const QSize size = ClientRect().size().expandedTo(QSize(1, 1));
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_rebuild = true;
}

void CGeoModelView::Redraw(bool rebuild)
{
    m_rebuild = rebuild || m_rebuild;
    m_viewport->update();
}

void CGeoModelView::SetEditMode(int mode)
{
    m_editMode = mode;
    SetNavMode(kNavNone);
}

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
    if (kind == 1) {
        m_layer->origin += offset;
    } else if (kind == 2) {
        if (geoview::UsableScale(m_layer->scale * factor))
            m_layer->scale *= factor;
    } else if (kind == 3) {
        if (geoview::UsableScale(m_layer->scale * factor)) {
            const QRect client = ClientRect();
            const QPoint c(client.width() / 2, client.height() / 2);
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
    if (!(f > 0) || !geoview::UsableScale(m_layer->scale * f))
        return;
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
        SetNavMode(m_navMode == mode ? kNavNone : mode);
        Redraw(true);
        return true;
    }
    case kCmdGeoFinish:
        OnFinish();
        return true;
    default:
        break;
    }
    if (id >= kCmdGeoNavFirst && id <= kCmdGeoNavLast) {
        if (id == kCmdGeoNavReset)
            OnResetView();
        else
            SetNavMode(m_navMode == id ? kNavNone : id);
        return true;
    }
    return false;
}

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
        state.enabled = m_inputState == kInputPolyline;
        return true;
    default:
        break;
    }
    if (id >= kCmdGeoNavFirst && id <= kCmdGeoNavLast) {
        state.enabled = true;
        return true;
    }
    return false;
}

void CGeoModelView::OnFinish() { m_inputState = kInputNone; }

void CGeoModelView::FillContextMenu(QMenu& menu)
{
    if (m_inputState != kInputPolyline)
        return;
    QAction* finish = menu.addAction(zr::IsEnglish() ? QStringLiteral("Finish") : QStringLiteral("完成"));
    connect(finish, &QAction::triggered, this, [this] { OnCommand(kCmdGeoFinish); });
}

// ---- scroll bars ----

void CGeoModelView::UpdateScrollBars()
{
    if (!m_layer)
        return;
    const QRect r = ClientRect();
    const QRect u = m_layer->GetClientExtent().united(r);
    const int W = u.width(), H = u.height();
    if (W < 0 || H < 0)
        return;
    const int w = r.width(), h = r.height();
    int hpos = r.left() - u.left(), vpos = r.top() - u.top();
    bool hOn = true, vOn = true;
    QSize sizes(W, H);
    if (W > w && H > h) {
    } else if (W > w) {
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
    if (!m_scrollDrag)
        m_scrollNow = ScrollPositions();
}

QPoint CGeoModelView::ScrollPositions() const { return {m_hbar->value(), m_vbar->value()}; }

void CGeoModelView::ScrollPress()
{
    m_scrollStart = m_scrollNow = ScrollPositions();
    m_scrollDrag = true;
}

void CGeoModelView::ScrollMoved()
{
    if (m_updatingBars)
        return;
    if (m_scrollDrag) {
        m_scrollNow = ScrollPositions();
        m_viewport->update();
        return;
    }
    // A move without a press on the bar (its keys): committed at once.
    const QPoint before = m_scrollNow;
    m_scrollNow = ScrollPositions();
    if (m_layer && before != m_scrollNow) {
        m_layer->origin += before - m_scrollNow;
        MarkModified();
        Redraw(true);
    }
}

void CGeoModelView::ScrollRelease()
{
    if (!m_scrollDrag)
        return;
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
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->pixelDelta().y();
    // A sideways-only wheel message asks for no zoom.
    if (delta == 0 && e->angleDelta().x() != 0)
        return;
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
    if (p.z == strata::kGeoNullZ)
        return QString::asprintf("(%0.2f , %0.2f , *)", p.x, p.y);
    return QString::asprintf("(%0.2f , %0.2f , %0.2f)", p.x, p.y, p.z);
}

void CGeoModelView::OnCursorModelPoint(const strata::Point3d&) {}

void CGeoModelView::MousePress(QMouseEvent* e)
{
    if (!m_layer || e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    m_viewport->setFocus(Qt::MouseFocusReason);
    m_buttonDown = true;
    m_anchor = m_last = p;
    if (m_navMode == kNavNone && m_inputState == kInputPolyline) {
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
    const bool left = (e->buttons() & Qt::LeftButton) && m_buttonDown;
    if (left && m_navMode == kNavPan) {
        m_last = p;
        m_viewport->update();
    } else if (left && m_navMode == kNavDragZoom) {
        const QRect before = QRect(m_anchor, m_last).normalized().adjusted(-2, -2, 2, 2);
        m_last = p;
        m_viewport->update(before.united(QRect(m_anchor, m_last).normalized().adjusted(-2, -2, 2, 2)));
    } else if (m_inputState == kInputPolyline) {
        // Only the rubber line's old and new places are painted again.
        QRect dirty;
        if (!m_points.empty()) {
            const QPoint from = m_layer->ModelToClient(m_points.back());
            dirty = QRect(from, m_last).normalized().united(QRect(from, p).normalized()).adjusted(-2, -2, 2, 2);
        }
        m_last = p;
        m_hasLast = true;
        if (!dirty.isEmpty())
            m_viewport->update(dirty);
    }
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
        if (std::abs(d.x()) >= 1 || std::abs(d.y()) >= 1) {
            ChangeView(d, 1.0, 1);
            m_anchor = p;
        } else {
            m_viewport->update();
        }
    } else if (m_navMode == kNavDragZoom) {
        if (std::abs(p.x() - m_anchor.x()) >= 3 && std::abs(p.y() - m_anchor.y()) >= 3) {
            ZoomToRect(QRect(std::min(p.x(), m_anchor.x()), std::min(p.y(), m_anchor.y()),
                             std::abs(p.x() - m_anchor.x()), std::abs(p.y() - m_anchor.y())));
        } else {
            m_viewport->update();
        }
    }
    m_last = p;
}

void CGeoModelView::KeyPress(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && m_inputState == kInputPolyline && !m_points.empty()) {
        m_points.pop_back();
        Redraw(false);
    }
}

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
        const QRectF src((f - 1) * w / (2 * f) * dpr, (f - 1) * h / (2 * f) * dpr, w / f * dpr, h / f * dpr);
        painter.drawImage(QRectF(client), m_image, src);
    } else {
        painter.fillRect(client, Qt::white);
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
    if (m_image.isNull() || m_image.deviceIndependentSize().width() < need.width() ||
        m_image.deviceIndependentSize().height() < need.height() || m_image.devicePixelRatio() != dpr)
        m_rebuild = true;
    if (m_rebuild) {
        if (need.isEmpty())
            return;
        ZrWaitCursor wait;
        QImage image(need * dpr, QImage::Format_RGB32);
        if (image.isNull())
            return;
        image.setDevicePixelRatio(dpr);
        image.fill(geoview::kPageColour);
        {
            QPainter p(&image);
            p.setBackgroundMode(Qt::TransparentMode);
            m_layer->Draw(p);
            m_layer->DrawAxis(p, client);
        }
        m_image = std::move(image);
        m_rebuild = false;
        UpdateScrollBars();
        // A backdrop that could not be read is named once, after the paint.
        const QStringList problems = m_layer->TakeDrawProblems();
        if (!problems.isEmpty()) {
            QTimer::singleShot(0, this, [this, problems] {
                ZrMessageBox::Warning(problems.join(QLatin1Char('\n')), CMainFrame::AppTitle(), this);
            });
        }
    }
    painter.drawImage(QPoint(0, 0), m_image);
    PaintOverlays(painter);
    PaintAxisMarks(painter);
    if (m_buttonDown && m_navMode == kNavDragZoom)
        MapViewRubberRect(painter, QRect(m_anchor, m_last).normalized());
}

void CGeoModelView::PaintOverlays(QPainter& painter)
{
    if (m_inputState != kInputPolyline || !m_layer)
        return;
    QPolygon line;
    for (const strata::Point3d& p : m_points)
        line << m_layer->ModelToClient(p);
    if (line.size() > 1)
        MapViewRubberPolyline(painter, line);
    if (!line.isEmpty() && m_hasLast)
        MapViewRubberLine(painter, QLine(line.back(), m_last));
}

// ---- events ----

void CGeoModelView::resizeEvent(QResizeEvent* event)
{
    ZrView::resizeEvent(event);
    if (m_layer && m_model)
        UpdateScrollBars();
}

bool CGeoModelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport) {
        switch (event->type()) {
        case QEvent::Paint: {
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
            return true;
        }
    }
    return ZrView::eventFilter(watched, event);
}

// ---- plan and section views ----

CGeoModelPlanView::CGeoModelPlanView(QWidget* parent) : CGeoModelView(parent) {}

void CGeoModelPlanView::ClearSectionLine()
{
    m_inputState = kInputPolyline;
    m_sectionLine = true;
    m_points.clear();
}

void CGeoModelPlanView::SetSectionCursor(const strata::Point3d& p)
{
    m_sectionCursor = p;
    Redraw(false);
}

void CGeoModelPlanView::OnFinish()
{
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
    return GeoModelAddSectionDlg(*m_model, planPoints, sectionTabRect, this);
}

void CGeoModelPlanView::CompleteSectionLine()
{
    m_sectionLine = false;
    m_inputState = kInputNone;
    if (!m_model) {
        Redraw(false);
        return;
    }
    std::vector<QPointF> planPoints;
    planPoints.reserve(m_points.size());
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
    const QRect sectionRect = sections ? sections->rect() : QRect();
    const int answer = RunAddSectionDialog(planPoints, sectionRect);
    if (answer == 2) {
        ClearSectionLine();
        Redraw(true);
    } else if (answer == 1) {
        if (sections)
            sections->SyncTabs(*m_model);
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
    CGeoModelView::PaintOverlays(painter);
    // Nothing before a section view has reported a point.
    if (!m_layer || m_sectionCursor.x < -3e38)
        return;
    const QPoint c = m_layer->ModelToClient(m_sectionCursor);
    const int x = c.x(), y = c.y();
    if (x < 0 || y < 0)
        return;
    painter.save();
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
    CGeoModelPlanView* plan = doc->GetActivePlanView();
    if (!plan && m_model) {
        // Without a shown model window, the plan view of the active plan
        // layer among this window's widgets.
        const int active = m_model->Get2DPlanActive();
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

// ---- editing (to be built) ----

void CGeoModelView::SelectStrataFeatures(const QString&) {}
void CGeoModelView::SelectStrataOccurrences(const QString&) {}
void CGeoModelView::ClearSelection(int) {}
void CGeoModelView::OnEditData() {}
void CGeoModelView::OnDeleteData() {}
void CGeoModelView::OnLayerCommand(int) {}
void SetGeoModelRefreshView(CGeoModelView*) {}
CGeoModelView* GeoModelRefreshView() { return nullptr; }
void GeoModelViewRefreshCallback(bool) {}

} // namespace zr::geomodel
