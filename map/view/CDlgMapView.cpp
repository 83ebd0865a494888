#include "map/view/CDlgMapView.h"

#include "map/view/CDlgSetXAndYScaling.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapViewOverlays.h"
#include "map/view/ZrCadHost.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

static void MapViewInitResources()
{
    Q_INIT_RESOURCE(map_view);
}

namespace zr {

namespace {

double g_mapViewInlineLimitMs = 15.0;

std::vector<CDlgMapView*>& MapViewRegistry()
{
    static std::vector<CDlgMapView*> views;
    return views;
}

// Edit scopes alive per document (user-interface thread only).
std::map<const CMapDoc*, int>& MapViewHolds()
{
    static std::map<const CMapDoc*, int> holds;
    return holds;
}


QCursor MapViewSvgCursor(const QString& name, int hotX, int hotY)
{
    static bool initialised = false;
    if (!initialised) {
        MapViewInitResources();
        initialised = true;
    }
    QSvgRenderer renderer(QStringLiteral(":/map/view/cursors/%1.svg").arg(name));
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter p(&pixmap);
        renderer.render(&p);
    }
    return QCursor(pixmap, hotX, hotY);
}

QCursor MapViewCursorFor(int key)
{
    static QHash<int, QCursor> svgCursors;
    const auto svg = [&](const char* name, int hx, int hy) {
        auto it = svgCursors.find(key);
        if (it == svgCursors.end())
            it = svgCursors.insert(key, MapViewSvgCursor(QString::fromLatin1(name), hx, hy));
        return *it;
    };
    switch (key) {
    case int(MapSelectMode::ViewSelection):
        return svg("select_view", 1, 1);
    case int(MapSelectMode::LayerSelection):
        return svg("select_layer", 1, 1);
    case int(MapSelectMode::Cursor):
        return QCursor(Qt::CrossCursor);
    case int(MapSelectMode::Linkage):
        return svg("linkage", 15, 15);
    case int(MapSelectMode::GridTool):
    case kMapCursorPointInput:
        return svg("cross_thick", 15, 15);
    case int(MapViewOperation::Pan):
        return QCursor(Qt::OpenHandCursor);
    case int(MapViewOperation::ZoomOut):
        return svg("zoom_out", 12, 12);
    case int(MapViewOperation::ZoomIn):
        return svg("zoom_in", 12, 12);
    case int(MapViewOperation::MarqueeZoom):
        return svg("marquee", 1, 1);
    case int(MapViewOperation::InteractiveZoom):
        return svg("zoom_interactive", 12, 12);
    case int(MapViewOperation::DragLayer):
    case int(MapViewOperation::DragView):
        return QCursor(Qt::SizeAllCursor);
    case 0x11500:
    case 0x11504:
        return QCursor(Qt::SizeVerCursor);
    case 0x11501:
    case 0x11505:
        return QCursor(Qt::SizeBDiagCursor);
    case 0x11502:
    case 0x11506:
        return QCursor(Qt::SizeHorCursor);
    case 0x11503:
    case 0x11507:
        return QCursor(Qt::SizeFDiagCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

// The paint target: it hands its paints and input to the view.
class CDlgMapViewViewport : public QWidget {
public:
    explicit CDlgMapViewViewport(CDlgMapView* view) : QWidget(view), m_view(view)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::WheelFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        m_view->PaintViewport(p, e->rect());
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        m_view->OnViewportResized();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        setFocus(Qt::MouseFocusReason);
        m_view->HandleMousePress(e->position().toPoint(), e->button());
    }
    void mouseMoveEvent(QMouseEvent* e) override { m_view->HandleMouseMove(e->position().toPoint(), e->buttons()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        m_view->HandleMouseRelease(e->position().toPoint(), e->button());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        m_view->HandleDoubleClick(e->position().toPoint(), e->button());
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!m_view->HandleKeyPress(e->key(), e->modifiers()))
            QWidget::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        if (delta == 0) {
            e->ignore();
            return;
        }
        m_view->HandleWheel(delta);
        e->accept();
    }

private:
    CDlgMapView* m_view;
};

CDlgMapView::CDlgMapView(QWidget* parent) : ZrView(parent)
{
    m_viewport = new CDlgMapViewViewport(this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar->setToolTip(tr("Scroll the map sideways"));
    m_vbar->setToolTip(tr("Scroll the map up and down"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_viewport, 0, 0);
    layout->addWidget(m_vbar, 0, 1);
    layout->addWidget(m_hbar, 1, 0);

    m_wheelTimer = new QTimer(this);
    m_wheelTimer->setSingleShot(true);
    m_wheelTimer->setInterval(model::nav::kWheelDelayMs);
    connect(m_wheelTimer, &QTimer::timeout, this, &CDlgMapView::FlushWheel);
    m_renderKick = new QTimer(this);
    m_renderKick->setSingleShot(true);
    connect(m_renderKick, &QTimer::timeout, this, &CDlgMapView::OnRenderKick);

    for (QScrollBar* bar : {m_hbar, m_vbar}) {
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { OnScrollAction(bar, action); });
        connect(bar, &QScrollBar::sliderPressed, this, &CDlgMapView::OnThumbPressed);
        connect(bar, &QScrollBar::sliderMoved, this, &CDlgMapView::OnThumbMoved);
        connect(bar, &QScrollBar::sliderReleased, this, &CDlgMapView::OnThumbReleased);
    }
    MapViewRegistry().push_back(this);
    ApplyCursor();
}

CDlgMapView::~CDlgMapView()
{
    auto& views = MapViewRegistry();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    // No worker may still draw the page or post to this view.
    CancelRender(true);
}

CMapDoc* CDlgMapView::GetMapDoc() const { return qobject_cast<CMapDoc*>(GetDocument()); }

model::ZrBasemap* CDlgMapView::GetPage() const
{
    CMapDoc* doc = GetMapDoc();
    return doc ? doc->GetBasemap() : nullptr;
}

model::MapDrawContext* CDlgMapView::Context() const
{
    model::ZrBasemap* page = GetPage();
    return page ? page->GetDrawContext() : nullptr;
}

bool CDlgMapView::IsGridWindowView() const
{
    if (ZrChildFrame* frame = GetParentFrame())
        return frame->MapFrameKind() == kMapFrameGrid;
    CMapDoc* doc = GetMapDoc();
    return doc && doc->IsGridWindow();
}

void CDlgMapView::OnInitialUpdate()
{
    model::ZrBasemap* page = GetPage();
    if (page) {
        page->SetCurrentGroup(QString(), -1);
        BindDrawContext();
    }
    if (IsGridWindowView())
        m_paperBorder = false;
    if (!m_bound)
        return;
    page->PrepareForDraw();
    UpdateScrollBars();
    ScheduleRender();
}

void CDlgMapView::OnUpdate() { RefreshView(true); }

void CDlgMapView::BindDrawContext()
{
    model::MapDrawContext* dc = Context();
    if (!dc)
        return;
    // The page's device pixels are the viewport's logical pixels.
    dc->SetPixelsPerCm(m_viewport->logicalDpiX() / 2.54, m_viewport->logicalDpiY() / 2.54);
    dc->SetDeviceRect(ClientRect());
    m_boundContext = dc;
    m_bound = true;
}

void CDlgMapView::DetachDocument()
{
    CancelRender(true);
    m_wheelTimer->stop();
    m_renderKick->stop();
    m_bound = false;
    m_boundContext = nullptr;
    SetDocument(nullptr);
    m_image = QImage();
    m_imageTransform = MapImageTransform();
    m_viewport->update();
}

void CDlgMapView::RefreshView(bool render)
{
    // A document that took a new page: bind its context to this window.
    if (Context() && Context() != m_boundContext) {
        BindDrawContext();
        UpdateScrollBars();
        render = true;
    }
    if (render) {
        // The page (or how it is drawn) changed: the image shows old contents.
        ++m_pageGeneration;
        // The page may have changed outside an edit scope: let every job on
        // it stop before its caches are brought up to date.
        CMapDoc* doc = GetMapDoc();
        if (doc && !MapEditScope::IsEditing(doc)) {
            for (CDlgMapView* v : ViewsOf(doc))
                v->CancelRender(true);
            if (model::ZrBasemap* page = GetPage())
                page->PrepareForDraw();
        }
        ScheduleRender();
    }
    m_viewport->update();
}

void CDlgMapView::SetRenderDirty(bool dirty)
{
    if (dirty)
        RefreshView(true);
    else
        m_renderDirty = false;
}

bool CDlgMapView::HasPendingWork() const
{
    if (!m_jobs.empty())
        return true;
    return m_renderDirty && RenderAllowed();
}

bool CDlgMapView::WaitForIdle(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Sleeps in the event loop (the worker's hand-back wakes it); the tick
    // only bounds each wait.
    QTimer tick;
    tick.start(5);
    while (HasPendingWork()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // A dirty view renders inline at its next paint.
        if (m_renderDirty && m_jobs.empty() && RenderAllowed() && CanRenderInline())
            m_viewport->repaint();
    }
    return true;
}

void CDlgMapView::SetInlineRenderLimitMs(double ms) { g_mapViewInlineLimitMs = ms; }
double CDlgMapView::InlineRenderLimitMs() { return g_mapViewInlineLimitMs; }

model::ZrRect CDlgMapView::ClientRect() const
{
    return model::ZrRect{0, 0, m_viewport->width(), m_viewport->height()};
}

// ---- rendering ----------------------------------------------------------

MapImageTransform CDlgMapView::CurrentTransform() const
{
    MapImageTransform t;
    if (const model::MapDrawContext* dc = Context()) {
        t.zoom = dc->GetZoom();
        t.origin = dc->GetDeviceOrigin();
        t.valid = true;
    }
    t.client = ClientRect();
    t.dpr = m_viewport->devicePixelRatioF();
    return t;
}

bool CDlgMapView::RenderAllowed() const
{
    CMapDoc* doc = GetMapDoc();
    if (!doc || !m_bound || !GetPage() || !Context())
        return false;
    if (MapEditScope::IsEditing(doc) || doc->IsBusy())
        return false;
    return isVisible() && m_viewport->width() > 0 && m_viewport->height() > 0;
}

bool CDlgMapView::CanRenderInline() const
{
    return g_mapViewInlineLimitMs >= 0.0 && m_lastRenderMs >= 0.0 && m_lastRenderMs < g_mapViewInlineLimitMs;
}

void CDlgMapView::ScheduleRender()
{
    m_renderDirty = true;
    // A newer request makes the running job useless.
    CancelRender(false);
    m_viewport->update();
    if (!RenderAllowed()) {
        // A busy document holds renders off; look again shortly.
        CMapDoc* doc = GetMapDoc();
        if (doc && doc->IsBusy())
            m_renderKick->start(100);
        return;
    }
    if (!CanRenderInline())
        m_renderKick->start(0);
}

void CDlgMapView::OnRenderKick()
{
    if (!m_renderDirty)
        return;
    if (!RenderAllowed()) {
        CMapDoc* doc = GetMapDoc();
        if (doc && doc->IsBusy())
            m_renderKick->start(100);
        return;
    }
    if (CanRenderInline())
        m_viewport->update();
    else
        StartRender();
}

MapRenderRequest CDlgMapView::MakeRequest() const
{
    MapRenderRequest r;
    model::ZrBasemap* page = GetPage();
    r.page = page;
    r.context = *Context();
    r.context.AttachDC(nullptr);
    r.context.SetFeedback(nullptr);
    r.pageLock = MapPageDrawLock(page);
    if (m_imageGeneration == m_pageGeneration && m_imageTransform.valid) {
        r.base = m_image;
        r.baseTransform = m_imageTransform;
    }
    if (m_paperBorder && !IsGridWindowView() && page->GetPaperSize()) {
        double w = page->GetPaperSize()->Width;
        double h = page->GetPaperSize()->Height;
        if (page->GetTemplate() && page->GetTemplate()->Rotation != 0)
            std::swap(w, h);
        r.drawBorder = [w, h](QPainter& p, const model::MapDrawContext& ctx) {
            const QPoint a = ctx.PageToDevice(model::D2DPoint(0.0, 0.0));
            const QPoint b = ctx.PageToDevice(model::D2DPoint(w, h));
            p.save();
            p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::SolidLine));
            p.setBrush(Qt::NoBrush);
            // Outlined inside its right and bottom edges, as window
            // rectangles are.
            const QRect r = QRect(a, b).normalized();
            p.drawRect(QRect(r.left(), r.top(), r.width() - 2, r.height() - 2));
            p.restore();
        };
    }
    return r;
}

void CDlgMapView::StartRender()
{
    CancelRender(false);
    auto state = std::make_shared<MapRenderJobState>();
    state->transform = CurrentTransform();
    state->generation = m_pageGeneration;
    MapRenderRequest request = MakeRequest();
    m_job = state;
    m_jobs.push_back(state);
    m_renderDirty = false;
    // The view outlives every job it started (its end waits for them), so
    // the worker may post to it.
    StartMapRenderJob(std::move(request), state, this, "OnJobsFinished");
}

void CDlgMapView::OnJobsFinished()
{
    const std::vector<std::shared_ptr<MapRenderJobState>> jobs = m_jobs;
    for (const auto& job : jobs)
        if (job->IsFinished())
            OnRenderFinished(job);
}

bool CDlgMapView::RenderInline()
{
    MapRenderJobState state;
    state.transform = CurrentTransform();
    state.generation = m_pageGeneration;
    MapRenderRequest request = MakeRequest();
    m_renderDirty = false;
    RenderMapPage(request, state);
    if (!state.completed)
        return false;
    AcceptImage(state);
    return true;
}

void CDlgMapView::CancelRender(bool wait)
{
    for (const auto& job : m_jobs)
        job->feedback.Cancel();
    if (m_job && !m_job->IsDone()) {
        // The running job would have shown a state that is gone.
        m_renderDirty = true;
    }
    m_job.reset();
    if (!wait)
        return;
    for (const auto& job : m_jobs)
        job->WaitDone(-1);
    m_jobs.clear();
}

void CDlgMapView::OnRenderFinished(const std::shared_ptr<MapRenderJobState>& state)
{
    m_jobs.erase(std::remove(m_jobs.begin(), m_jobs.end(), state), m_jobs.end());
    if (state != m_job)
        return; // cancelled or replaced meanwhile
    m_job.reset();
    if (state->completed)
        AcceptImage(*state);
    if (m_renderDirty && RenderAllowed())
        m_renderKick->start(0);
}

void CDlgMapView::AcceptImage(MapRenderJobState& state)
{
    m_image = std::move(state.image);
    m_imageGeneration = state.generation;
    m_imageTransform = state.transform;
    m_imageTransform.valid = true;
    m_lastRenderMs = state.elapsedMs;
    ++m_renderCount;
    m_fitPending = false;
    UpdateScrollBars();
    m_viewport->update();
}

void CDlgMapView::OnViewportResized()
{
    if (model::MapDrawContext* dc = Context(); dc && m_bound)
        dc->SetDeviceRect(ClientRect());
    if (!m_bound)
        return;
    if (FitPendingPage()) {
        ScheduleRender();
        return;
    }
    UpdateScrollBars();
    // Growing beyond the image needs a render; shrinking shows a part of it.
    const qreal dpr = m_viewport->devicePixelRatioF();
    if (m_image.isNull() || m_imageTransform.dpr != dpr ||
        m_viewport->width() > m_imageTransform.client.Width() ||
        m_viewport->height() > m_imageTransform.client.Height())
        ScheduleRender();
}

void CDlgMapView::showEvent(QShowEvent* event)
{
    ZrView::showEvent(event);
    if (m_bound && m_renderDirty)
        ScheduleRender();
}

// ---- paint ----------------------------------------------------------------

QTransform CDlgMapView::PreviewTransform() const
{
    if (m_thumbDrag) {
        const QPoint d = m_thumbBefore - m_thumbNow;
        return QTransform::fromTranslate(d.x(), d.y());
    }
    if (m_leftDown && m_operation == MapViewOperation::Pan) {
        const QPoint d = m_current - m_anchor;
        return QTransform::fromTranslate(d.x(), d.y());
    }
    const bool zooming = m_wheelPreview || (m_leftDown && m_operation == MapViewOperation::InteractiveZoom);
    if (zooming && m_pendingFactor != 1.0) {
        const int w = m_viewport->width();
        const int h = m_viewport->height();
        const model::nav::ZoomPreview z = model::nav::ZoomPreviewFor(w, h, m_pendingFactor);
        if (z.enlarge && z.source.width() > 0.0 && z.source.height() > 0.0) {
            const double sx = w / z.source.width();
            const double sy = h / z.source.height();
            return QTransform(sx, 0, 0, sy, -z.source.x() * sx, -z.source.y() * sy);
        }
        if (!z.enlarge && w > 0 && h > 0) {
            const double sx = z.destination.width() / w;
            const double sy = z.destination.height() / h;
            return QTransform(sx, 0, 0, sy, z.destination.x(), z.destination.y());
        }
    }
    return QTransform();
}

QTransform CDlgMapView::ImageToViewport() const
{
    const MapImageTransform cur = CurrentTransform();
    const MapImageTransform& img = m_imageTransform;
    QTransform map;
    if (img.valid && img.zoom > 0.0 && cur.zoom > 0.0) {
        const double s = cur.zoom / img.zoom;
        map = QTransform(s, 0, 0, s, cur.origin.x() - img.origin.x() * s, cur.origin.y() - img.origin.y() * s);
    }
    return map * PreviewTransform();
}

void CDlgMapView::PaintViewport(QPainter& painter, const QRect& exposed)
{
    if (!m_bound || !GetPage()) {
        painter.fillRect(exposed, Qt::white);
        return;
    }
    if (m_renderDirty && m_jobs.empty() && RenderAllowed() && CanRenderInline())
        RenderInline();
    if (m_image.isNull()) {
        painter.fillRect(exposed, Qt::white);
    } else {
        const QTransform t = ImageToViewport();
        const QSizeF logical = m_image.deviceIndependentSize();
        const QRect covered = t.mapRect(QRectF(QPointF(0, 0), logical)).toAlignedRect();
        // Edges of a scaled copy may be fractional: only what lies fully
        // outside the copy is filled.
        QRegion uncovered(exposed);
        uncovered -= covered.adjusted(1, 1, -1, -1);
        for (const QRect& r : uncovered)
            painter.fillRect(r, Qt::white);
        if (t.isIdentity()) {
            painter.drawImage(QPointF(0, 0), m_image);
        } else {
            painter.save();
            painter.setTransform(t);
            painter.drawImage(QPointF(0, 0), m_image);
            painter.restore();
        }
    }
    PaintOverlays(painter);
    PaintRubber(painter);
}

void CDlgMapView::PaintOverlays(QPainter& p)
{
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return;
    // During a gesture the overlays would sit at the committed transform,
    // away from the previewed picture: they wait for the commit.
    if (!PreviewTransform().isIdentity())
        return;

    PaintSelectOverlays(p);
    PaintMeasureOverlays(p);
    PaintPickOverlays(p);
    PaintGridToolOverlays(p);
    PaintCadOverlays(p);

    // Marker: a black cross with a white halo and an empty centre. (-1, -1)
    // means "no marker": on a map whose coordinates start near 0 it would
    // otherwise show before anything was marked.
    const QPoint m = dc->MapToDevice(m_marker);
    const bool unset = m_marker.x == -1.0 && m_marker.y == -1.0;
    if (!unset && m.x() >= 0 && m.y() >= 0) {
        const int x = m.x();
        const int y = m.y();
        p.save();
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRect(QPoint(x - 1, y + 2), QPoint(x + 2, y + 14)).normalized());
        p.drawRect(QRect(QPoint(x - 1, y - 1), QPoint(x + 2, y - 13)).normalized());
        p.drawRect(QRect(QPoint(x + 2, y - 1), QPoint(x + 14, y + 2)).normalized());
        p.drawRect(QRect(QPoint(x - 1, y - 1), QPoint(x - 13, y + 2)).normalized());
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(x, y + 3, x, y + 13);
        p.drawLine(x, y - 3, x, y - 13);
        p.drawLine(x + 3, y, x + 13, y);
        p.drawLine(x - 3, y, x - 13, y);
        p.restore();
    }
}

void CDlgMapView::PaintRubber(QPainter& p)
{
    if (m_leftDown && m_operation == MapViewOperation::MarqueeZoom && m_current != m_anchor)
        MapViewRubberRect(p, QRect(m_anchor, m_current).normalized());
}

// ---- modes ----------------------------------------------------------------

void CDlgMapView::SetOperation(MapViewOperation op)
{
    m_operation = op;
    ApplyCursor();
}

void CDlgMapView::ToggleOperation(MapViewOperation op)
{
    SetOperation(m_operation == op ? MapViewOperation::None : op);
}

void CDlgMapView::SetSelectMode(MapSelectMode mode)
{
    m_selectMode = mode;
    ApplyCursor();
}

void CDlgMapView::SetPickMode(MapPickMode mode)
{
    m_operation = MapViewOperation::None;
    m_measureMode = MapMeasureMode::None;
    m_selectMode = MapSelectMode::Cursor;
    m_gridTool = MapGridTool::None;
    EndClipRectangle();
    m_pickMode = mode;
    ApplyCursor();
}

void CDlgMapView::SetGridToolMode(MapGridTool tool)
{
    m_operation = MapViewOperation::None;
    m_measureMode = MapMeasureMode::None;
    m_selectMode = MapSelectMode::GridTool;
    m_pickMode = MapPickMode::None;
    m_gridTool = tool;
    EndClipRectangle();
    ApplyCursor();
}

void CDlgMapView::SetScope(MapOperateScope scope) { m_scope = scope; }

int CDlgMapView::CursorKey() const
{
    if (m_measureMode != MapMeasureMode::None)
        return kMapCursorPointInput;
    if (m_operation != MapViewOperation::None)
        return int(m_operation);
    if (m_pickMode != MapPickMode::None)
        return kMapCursorPointInput;
    if (m_selectMode != MapSelectMode::CadEditing)
        return int(m_selectMode);
    return kMapCursorArrow;
}

void CDlgMapView::ApplyCursor() { m_viewport->setCursor(MapViewCursorFor(CursorKey())); }

void CDlgMapView::SetPaperBorderShown(bool shown)
{
    if (m_paperBorder == shown)
        return;
    m_paperBorder = shown;
    ++m_pageGeneration;
    UpdateScrollBars();
    ScheduleRender();
}

void CDlgMapView::TogglePaperBorder() { SetPaperBorderShown(!m_paperBorder); }

void CDlgMapView::SetPageCurrentGroup(const QString& key)
{
    model::ZrBasemap* page = GetPage();
    if (!page || page->GetCurrentGroupName() == key)
        return;
    MapEditScope scope(GetMapDoc());
    page->SetCurrentGroup(key, -1);
}

void CDlgMapView::SetMarkerPoint(const model::D2DPoint& p)
{
    m_marker = p;
    m_viewport->update();
}

model::CBaseGroup* CDlgMapView::GetCurrentGroup() const
{
    model::ZrBasemap* page = GetPage();
    if (!page || page->GetCurrentGroupName().isEmpty())
        return nullptr;
    return page->FindGroup(page->GetCurrentGroupName());
}

// ---- navigation -----------------------------------------------------------

bool CDlgMapView::IsNavigable() const { return m_bound && Context() && isVisible(); }

std::vector<CDlgMapView*> CDlgMapView::ScopeViews()
{
    std::vector<CDlgMapView*> views{this};
    if (m_scope == MapOperateScope::Current)
        return views;
    for (CDlgMapView* v : MapViewRegistry()) {
        if (v == this || !v->IsNavigable())
            continue;
        // Two windows of one document share its transform: move it once.
        const bool shared = std::any_of(views.begin(), views.end(),
                                        [v](const CDlgMapView* w) { return w->Context() == v->Context(); });
        if (!shared)
            views.push_back(v);
    }
    return views;
}

std::vector<model::nav::NavigationView> CDlgMapView::NavigationViews(const std::vector<CDlgMapView*>& views,
                                                                     std::vector<model::D2DBox>& extents)
{
    extents.clear();
    extents.reserve(views.size());
    std::vector<model::nav::NavigationView> out;
    out.reserve(views.size());
    for (CDlgMapView* v : views) {
        model::nav::NavigationView nv;
        nv.dc = v->Context();
        nv.client = v->ClientRect();
        model::ZrBasemap* page = v->GetPage();
        const model::D2DBox* e = page ? page->GetFullExtent(v->m_paperBorder) : nullptr;
        extents.push_back(e ? *e : model::D2DBox());
        nv.pageExtent = extents.back().IsEmpty() ? nullptr : &extents.back();
        out.push_back(nv);
    }
    return out;
}

void CDlgMapView::ApplyEffects(const std::vector<CDlgMapView*>& views,
                               const std::vector<model::nav::NavigationEffect>& effects)
{
    for (size_t i = 0; i < views.size() && i < effects.size(); ++i) {
        switch (effects[i]) {
        case model::nav::NavigationEffect::Changed:
            views[i]->TransformCommitted();
            break;
        case model::nav::NavigationEffect::Repaint:
            views[i]->m_viewport->update();
            break;
        case model::nav::NavigationEffect::None:
            break;
        }
    }
}

void CDlgMapView::TransformCommitted()
{
    if (CMapDoc* doc = GetMapDoc())
        doc->SetModifiedFlag(true);
    UpdateScrollBars();
    ScheduleRender();
    emit transformChanged();
}

void CDlgMapView::ApplyNavigation(int dx, int dy, double factor, model::MapNavigationKind kind)
{
    if (!m_bound || !Context())
        return;
    const std::vector<CDlgMapView*> views = ScopeViews();
    // A running render most likely shows what is about to move: it is
    // stopped before anything else is worked out.
    for (CDlgMapView* v : views)
        v->CancelRender(false);
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    const std::vector<model::nav::NavigationEffect> effects =
        model::nav::ApplyNavigation(nv, 0, m_scope, kind, dx, dy, factor);
    ApplyEffects(views, effects);
    // A view that did not move draws again what was stopped.
    for (std::size_t i = 0; i < views.size(); ++i)
        if ((i >= effects.size() || effects[i] != model::nav::NavigationEffect::Changed) && views[i]->m_renderDirty)
            views[i]->ScheduleRender();
}

std::optional<model::D2DBox> CDlgMapView::AlignRectFor(CDlgMapView* other) const
{
    const model::MapDrawContext* odc = other->Context();
    if (!odc || !odc->GetMapRect())
        return std::nullopt;
    const model::D2DBox m = *odc->GetMapRect();
    double x1 = m.xmin, y1 = m.ymax, x2 = m.xmax, y2 = m.ymin;
    const QString curText = GetPage() ? GetPage()->GetProj4String() : QString();
    const QString otherText = other->GetPage() ? other->GetPage()->GetProj4String() : QString();
    CProj4ParamAnalysis cur;
    cur.SetProj4String(curText);
    CProj4ParamAnalysis oth;
    oth.SetProj4String(otherText);
    const int cm = cur.GetProjMethod();
    const int om = oth.GetProjMethod();
    ZrTransform t;
    bool convert = false;
    if (cm == 1 && om == 2)
        convert = t.SetProjSingle(otherText, 0);
    else if (cm == 2 && om == 1)
        convert = t.SetProjSingle(curText, 1);
    if (convert) {
        // A corner that does not convert is used as it is.
        t.ExecTransform(x1, y1);
        t.ExecTransform(x2, y2);
    }
    return model::D2DBox(x1, x2, y2, y1);
}

bool CDlgMapView::ZoomToRect(const model::ZrRect& rect)
{
    if (!m_bound || !Context())
        return false;
    const std::vector<CDlgMapView*> views = ScopeViews();
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    const auto align = [this, &views](std::size_t i) { return AlignRectFor(views[i]); };
    ApplyEffects(views, model::nav::ZoomToRectScoped(nv, 0, m_scope, rect, align));
    return true;
}

bool CDlgMapView::ZoomToRectF(const model::D2DBox& deviceRect)
{
    if (!m_bound || !Context())
        return false;
    const std::vector<CDlgMapView*> views = ScopeViews();
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    // Layer centred aligns the other maps without converting coordinates.
    ApplyEffects(views, model::nav::ZoomToRectFScoped(nv, 0, m_scope, deviceRect, nullptr));
    return true;
}

void CDlgMapView::FullPage()
{
    model::MapDrawContext* dc = Context();
    model::ZrBasemap* page = GetPage();
    if (!m_bound || !dc || !page)
        return;
    if (IsGridWindowView())
        m_paperBorder = false;
    const model::D2DBox* e = page->GetFullExtent(m_paperBorder);
    if (!e || e->IsEmpty())
        return;
    const model::D2DBox extent = *e;
    const double oldZoom = dc->GetZoom();
    dc->SetZoom(1.0);
    const QPoint a = dc->PageToDevice(model::D2DPoint(extent.xmin, extent.ymin));
    const QPoint b = dc->PageToDevice(model::D2DPoint(extent.xmax, extent.ymax));
    const std::vector<CDlgMapView*> views = ScopeViews();
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    const auto align = [this, &views](std::size_t i) { return AlignRectFor(views[i]); };
    const auto effects =
        model::nav::ZoomToRectScoped(nv, 0, m_scope, model::ZrRect{a.x(), a.y(), b.x(), b.y()}, align);
    if (effects.empty() || effects[0] == model::nav::NavigationEffect::None)
        dc->SetZoom(oldZoom);
    ApplyEffects(views, effects);
}

void CDlgMapView::LayerCentred()
{
    model::MapDrawContext* dc = Context();
    model::CBaseGroup* g = GetCurrentGroup();
    if (!m_bound || !dc || !g)
        return;
    const model::D2DBox* e = g->GetMapExtent();
    if (!e || e->IsEmpty())
        return;
    const model::D2DBox extent = *e;
    const double oldZoom = dc->GetZoom();
    dc->SetZoom(1.0);
    const QPointF a = dc->PageToDeviceF(model::D2DPoint(extent.xmin, extent.ymin));
    const QPointF b = dc->PageToDeviceF(model::D2DPoint(extent.xmax, extent.ymax));
    const std::vector<CDlgMapView*> views = ScopeViews();
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    const auto effects =
        model::nav::ZoomToRectFScoped(nv, 0, m_scope, model::D2DBox(a.x(), b.x(), a.y(), b.y()), nullptr);
    if (effects.empty() || effects[0] == model::nav::NavigationEffect::None)
        dc->SetZoom(oldZoom);
    ApplyEffects(views, effects);
}

void CDlgMapView::FitPageWhenShown()
{
    m_fitPending = true;
    if (FitPendingPage())
        ScheduleRender();
}

bool CDlgMapView::FitPendingPage()
{
    model::MapDrawContext* dc = Context();
    model::ZrBasemap* page = GetPage();
    if (!m_fitPending || !m_bound || !dc || !page || m_viewport->width() <= 0 || m_viewport->height() <= 0)
        return false;
    const model::D2DBox* e = page->GetFullExtent(m_paperBorder);
    if (!e || e->IsEmpty())
        return false;
    const model::D2DBox extent = *e;
    if (!model::nav::FitFullPage(*dc, extent, ClientRect()))
        return false;
    UpdateScrollBars();
    emit transformChanged();
    return true;
}

void CDlgMapView::AllMapsFullPage()
{
    if (!m_bound || m_scope == MapOperateScope::Current)
        return;
    const std::vector<CDlgMapView*> views = ScopeViews();
    for (CDlgMapView* v : views)
        if (v->IsGridWindowView())
            v->m_paperBorder = false;
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    ApplyEffects(views, model::nav::FitAllMapsFullPage(nv, 0, m_scope));
}

void CDlgMapView::ZoomIn() { ApplyNavigation(0, 0, model::nav::kWheelFactor, model::MapNavigationKind::Zoom); }

void CDlgMapView::ZoomOut() { ApplyNavigation(0, 0, model::nav::kZoomOutFactor, model::MapNavigationKind::Zoom); }

void CDlgMapView::UpdateScrollBars()
{
    model::MapDrawContext* dc = Context();
    model::ZrBasemap* page = GetPage();
    // While the user holds a thumb the bars are theirs; the release sets them.
    if (!m_bound || !dc || !page || m_thumbDrag)
        return;
    const model::D2DBox* e = page->GetFullExtent(m_paperBorder);
    if (!e || e->IsEmpty())
        return;
    const QPoint a = dc->PageToDevice(model::D2DPoint(e->xmin, e->ymin));
    const QPoint b = dc->PageToDevice(model::D2DPoint(e->xmax, e->ymax));
    const auto state = model::nav::ComputeScrollBars(model::ZrRect{a.x(), a.y(), b.x(), b.y()}, ClientRect());
    if (!state)
        return;
    m_settingBars = true;
    const auto apply = [](QScrollBar* bar, const model::nav::ScrollBarNumbers& n) {
        bar->setRange(n.minimum, n.maximum);
        bar->setPageStep(n.pageStep);
        bar->setSingleStep(n.singleStep);
        bar->setValue(n.position);
        bar->setEnabled(n.enabled);
    };
    apply(m_hbar, state->horizontal);
    apply(m_vbar, state->vertical);
    m_settingBars = false;
}

void CDlgMapView::OnScrollAction(QScrollBar* bar, int action)
{
    if (m_settingBars || action == QAbstractSlider::SliderNoAction || bar->isSliderDown())
        return;
    const int delta = bar->sliderPosition() - bar->value();
    if (delta == 0)
        return;
    // Moving the bar forward moves the page back by the same pixels.
    if (bar == m_hbar)
        ApplyNavigation(-delta, 0, 1.0, model::MapNavigationKind::Pan);
    else
        ApplyNavigation(0, -delta, 1.0, model::MapNavigationKind::Pan);
}

void CDlgMapView::OnThumbPressed()
{
    m_thumbBefore = QPoint(m_hbar->value(), m_vbar->value());
    m_thumbNow = m_thumbBefore;
    m_thumbDrag = true;
}

void CDlgMapView::OnThumbMoved()
{
    if (!m_thumbDrag)
        return;
    m_thumbNow = QPoint(m_hbar->sliderPosition(), m_vbar->sliderPosition());
    m_viewport->update();
}

void CDlgMapView::OnThumbReleased()
{
    if (!m_thumbDrag)
        return;
    m_thumbNow = QPoint(m_hbar->sliderPosition(), m_vbar->sliderPosition());
    m_thumbDrag = false;
    const QPoint d = m_thumbBefore - m_thumbNow;
    ApplyNavigation(d.x(), d.y(), 1.0, model::MapNavigationKind::Pan);
}

// ---- input ----------------------------------------------------------------

void CDlgMapView::HandleMousePress(QPoint p, Qt::MouseButton button)
{
    if (CadPress(p, button) || PickPress(p, button))
        return;
    if (m_operation == MapViewOperation::None && MeasurePress(p, button))
        return;
    if (m_operation == MapViewOperation::None && GridToolPress(p, button))
        return;
    if ((m_operation == MapViewOperation::None || SelectOwnsOperation()) && SelectPress(p, button))
        return;
    if (button != Qt::LeftButton)
        return;
    m_leftDown = true;
    switch (m_operation) {
    case MapViewOperation::Pan:
    case MapViewOperation::MarqueeZoom:
    case MapViewOperation::InteractiveZoom:
        // The press grabs the pointer for the viewport until the release.
        m_anchor = m_current = p;
        m_pendingFactor = 1.0;
        break;
    case MapViewOperation::ZoomIn:
        ZoomIn();
        break;
    case MapViewOperation::ZoomOut:
        ZoomOut();
        break;
    default:
        break;
    }
}

void CDlgMapView::HandleMouseMove(QPoint p, Qt::MouseButtons buttons)
{
    if (!m_wheelPreview)
        UpdateCursorText(p);
    if (CadMove(p, buttons) || PickMove(p, buttons))
        return;
    if (m_operation == MapViewOperation::None && MeasureMove(p, buttons))
        return;
    if (m_operation == MapViewOperation::None && GridToolMove(p, buttons))
        return;
    if ((m_operation == MapViewOperation::None || SelectOwnsOperation()) && SelectMove(p, buttons))
        return;
    if (!m_leftDown || !(buttons & Qt::LeftButton))
        return;
    switch (m_operation) {
    case MapViewOperation::Pan:
        m_current = p;
        m_viewport->update();
        break;
    case MapViewOperation::MarqueeZoom: {
        const QRect before = QRect(m_anchor, m_current).normalized().adjusted(-2, -2, 2, 2);
        m_current = p;
        const QRect after = QRect(m_anchor, m_current).normalized().adjusted(-2, -2, 2, 2);
        m_viewport->update(QRegion(before) + QRegion(after));
        break;
    }
    case MapViewOperation::InteractiveZoom:
        m_current = p;
        m_pendingFactor = model::nav::InteractiveZoomFactor(p.x() - m_anchor.x());
        m_viewport->update();
        break;
    default:
        break;
    }
}

void CDlgMapView::HandleMouseRelease(QPoint p, Qt::MouseButton button)
{
    if (CadRelease(p, button) || PickRelease(p, button))
        return;
    if (m_operation == MapViewOperation::None && MeasureRelease(p, button))
        return;
    if (m_operation == MapViewOperation::None && GridToolRelease(p, button))
        return;
    if ((m_operation == MapViewOperation::None || SelectOwnsOperation()) && SelectRelease(p, button))
        return;
    if (button == Qt::RightButton) {
        ShowContextMenu(p);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    const bool wasDown = m_leftDown;
    m_leftDown = false;
    m_thumbDrag = false;
    if (!wasDown)
        return;
    switch (m_operation) {
    case MapViewOperation::Pan: {
        m_current = p;
        const QPoint d = m_current - m_anchor;
        if (d.isNull()) {
            m_viewport->update();
            break;
        }
        m_anchor = m_current;
        ApplyNavigation(d.x(), d.y(), 1.0, model::MapNavigationKind::Pan);
        break;
    }
    case MapViewOperation::MarqueeZoom: {
        m_current = p;
        m_viewport->update();
        if (const auto r = model::nav::MarqueeRect(m_anchor, m_current))
            ZoomToRect(*r);
        break;
    }
    case MapViewOperation::InteractiveZoom: {
        m_current = p;
        const double f = model::nav::InteractiveZoomFactor(p.x() - m_anchor.x());
        m_pendingFactor = 1.0;
        ApplyNavigation(0, 0, f, model::MapNavigationKind::Zoom);
        break;
    }
    default:
        return;
    }
    if (m_cadEditing) {
        m_operation = MapViewOperation::None;
        m_selectMode = MapSelectMode::CadEditing;
        ApplyCursor();
    }
}

void CDlgMapView::HandleDoubleClick(QPoint p, Qt::MouseButton button)
{
    // While a dialog collects points a double click is two clicks of the pick.
    if (button != Qt::LeftButton || m_pickMode != MapPickMode::None)
        return;
    if (CadDoubleClick(p))
        return;
    if (m_operation == MapViewOperation::None || SelectOwnsOperation())
        SelectDoubleClick(p);
}

bool CDlgMapView::HandleKeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    return CadKey(key, modifiers) || PickKey(key, modifiers) || MeasureKey(key, modifiers) ||
           GridToolKey(key, modifiers) || SelectKey(key, modifiers);
}

void CDlgMapView::HandleWheel(int delta)
{
    if (!m_bound)
        return;
    m_wheelTimer->start(model::nav::kWheelDelayMs);
    m_wheelPreview = true;
    m_pendingFactor = model::nav::WheelStep(m_pendingFactor, delta);
    m_viewport->update();
}

void CDlgMapView::FlushWheel()
{
    m_wheelTimer->stop();
    if (!GetMapDoc() || !m_wheelPreview)
        return;
    m_wheelPreview = false;
    const double f = m_pendingFactor;
    m_pendingFactor = 1.0;
    ApplyNavigation(0, 0, f, model::MapNavigationKind::Zoom);
    m_viewport->update();
}

QString CDlgMapView::CursorText(QPoint p) const
{
    const model::MapDrawContext* dc = Context();
    model::ZrBasemap* page = GetPage();
    if (!dc || !page)
        return QString();
    const model::D2DPoint m = dc->DeviceToMap(p);
    QString text = IsGridWindowView()
                       ? QString::asprintf("(%0.2f , %0.2f)", m.x, m.y)
                       : QString::asprintf("(%0.2f , %0.2f)", m.x, m.y) + page->GetUnitName();
    model::ZrGrid* grid = page->FindVisibleGrid(GetCurrentGroup());
    if (!grid)
        return text + QStringLiteral(" *");
    const double v = GetGridValueAt(m.x, m.y, grid->GetImage());
    if (v == kMapGridNullValue)
        return text + QStringLiteral(" *");
    return text + QStringLiteral(" ") + grid->GetName() + QString::asprintf(" z:%0.2f", v);
}

void CDlgMapView::UpdateCursorText(QPoint p)
{
    const QString text = CursorText(p);
    if (!text.isEmpty())
        emit cursorTextChanged(text);
}

double CDlgMapView::GetGridValueAt(double x, double y, const CmImage* image)
{
    if (!image)
        return kMapGridNullValue;
    const double v = image->GetGrdZFromXY_Distance(x, y);
    return std::isfinite(v) ? v : kMapGridNullValue;
}

// ---- commands -------------------------------------------------------------

void CDlgMapView::SetXYZoomScale()
{
    CMapDoc* doc = GetMapDoc();
    model::ZrBasemap* page = GetPage();
    if (!doc || !page)
        return;
    CDlgSetXAndYScaling dialog(page, this);
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return;
    MapEditScope scope(doc);
    dialog.ApplyTo(*page);
    // The scales are saved with the page.
    doc->SetModifiedFlag(true);
    UpdateScrollBars();
}

bool CDlgMapView::OnCommand(int id)
{
    switch (id) {
    case kCmdPan:
        OnPan();
        return true;
    case kCmdMarqueeZoom:
        OnMarqueeZoom();
        return true;
    case kCmdZoomIn:
        OnZoomInTool();
        return true;
    case kCmdZoomOut:
        OnZoomOutTool();
        return true;
    case kCmdInteractiveZoom:
        OnInteractiveZoom();
        return true;
    case kCmdScopeCurrent:
        OnScopeCurrent();
        return true;
    case kCmdScopeAll:
        OnScopeAll();
        return true;
    case kCmdScopeOther:
        OnScopeOther();
        return true;
    case kCmdLayerCentred:
        LayerCentred();
        return true;
    case kCmdFullPage:
        FullPage();
        return true;
    case kCmdAllMapsFullPage:
        AllMapsFullPage();
        return true;
    case kCmdPaperBorder:
    case kCmdPaperBorderFull:
        TogglePaperBorder();
        return true;
    case kCmdSetXYZoomScale:
        SetXYZoomScale();
        return true;
    default:
        // Installed commands first: a dialog installed for an id takes over
        // the view's own placeholder for it.
        return GridToolRunCommand(id) || CadCommand(id) || MeasureCommand(id) || SelectCommand(id);
    }
}

bool CDlgMapView::OnUpdateCommand(int id, ZrCommandState& state)
{
    const auto radio = [&](MapViewOperation op) {
        state.checkable = true;
        state.checked = m_operation == op;
        return true;
    };
    const auto scope = [&](MapOperateScope s) {
        state.checkable = true;
        state.checked = m_scope == s;
        return true;
    };
    switch (id) {
    case kCmdPan:
        return radio(MapViewOperation::Pan);
    case kCmdMarqueeZoom:
        return radio(MapViewOperation::MarqueeZoom);
    case kCmdZoomIn:
        return radio(MapViewOperation::ZoomIn);
    case kCmdZoomOut:
        return radio(MapViewOperation::ZoomOut);
    case kCmdInteractiveZoom:
        return radio(MapViewOperation::InteractiveZoom);
    case kCmdScopeCurrent:
        return scope(MapOperateScope::Current);
    case kCmdScopeAll:
        return scope(MapOperateScope::All);
    case kCmdScopeOther:
        return scope(MapOperateScope::Other);
    case kCmdAllMapsFullPage:
        state.enabled = m_scope != MapOperateScope::Current;
        return true;
    case kCmdLayerCentred:
    case kCmdFullPage:
    case kCmdPaperBorder:
    case kCmdPaperBorderFull:
    case kCmdSetXYZoomScale:
        state.enabled = GetPage() != nullptr;
        return true;
    default:
        return GridToolUpdateCommand(id, state) || CadUpdateCommand(id, state) || MeasureUpdateCommand(id, state) ||
               SelectUpdateCommand(id, state);
    }
}

// ---- registry and edit scopes ---------------------------------------------

std::vector<CDlgMapView*> CDlgMapView::AllViews() { return MapViewRegistry(); }

std::vector<CDlgMapView*> CDlgMapView::ViewsOf(const CMapDoc* doc)
{
    std::vector<CDlgMapView*> out;
    if (!doc)
        return out;
    for (CDlgMapView* v : MapViewRegistry())
        if (v->GetMapDoc() == doc)
            out.push_back(v);
    return out;
}

MapEditScope::MapEditScope(CMapDoc* doc) : m_doc(doc)
{
    if (!m_doc)
        return;
    ++MapViewHolds()[m_doc];
    // The page is about to change: no drawing may read it meanwhile.
    for (CDlgMapView* v : CDlgMapView::ViewsOf(m_doc))
        v->CancelRender(true);
    // Features may be edited in place meanwhile: no extent is kept.
    if (model::ZrBasemap* page = m_doc->GetBasemap())
        page->BeginChange();
}

MapEditScope::~MapEditScope()
{
    if (!m_doc)
        return;
    if (model::ZrBasemap* page = m_doc->GetBasemap())
        page->EndChange();
    auto& holds = MapViewHolds();
    auto it = holds.find(m_doc);
    if (it == holds.end())
        return;
    if (--it->second > 0)
        return;
    holds.erase(it);
    if (model::ZrBasemap* page = m_doc->GetBasemap())
        page->PrepareForDraw();
    for (CDlgMapView* v : CDlgMapView::ViewsOf(m_doc)) {
        ++v->m_pageGeneration;
        v->UpdateScrollBars();
        v->ScheduleRender();
    }
}

bool MapEditScope::IsEditing(const CMapDoc* doc) { return MapViewHolds().count(doc) != 0; }

} // namespace zr
