/*
 * Shows a document's page as a cached image and turns mouse, wheel and scroll bar input into
 * changes of the page's transform. A change marks the view dirty; depending on how long the last
 * render took, the next one runs inside the paint or as a background job that reports to
 * OnJobsFinished. Until the new image is there, the old one is painted moved and scaled to match
 * the current transform and any gesture in progress. A registry of views lets navigation reach
 * other windows and lets an edit scope stop a document's jobs before its page changes.
 */
#include "map/view/ZrPageView.h"

#include "map/view/MapEditScope.h"
#include "map/view/MapPickSession.h"
#include "map/view/MapViewOverlays.h"
#include "map/view/ZrPageDocument.h"

#include "map/model/PaperTables.h"
#include "map/model/ZrBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found in
// the global one.
static void PageViewInitResources()
{
    Q_INIT_RESOURCE(map_view);
}

namespace zr {

namespace {

// Milliseconds the last render may have taken for the next one to run inside the paint. A negative
// value turns inline rendering off, see CanRenderInline.
double g_pageViewInlineLimitMs = 15.0;

std::vector<ZrPageView*>& PageViewRegistry()
{
    static std::vector<ZrPageView*> views;
    return views;
}

// True until the page view's own destructor ran. What the widget's end still
// reaches afterwards (a pick session told through the destroyed signal)
// finds a view whose hooks may no longer be called.
bool PageViewHooksAlive(const ZrPageView* view)
{
    const auto& views = PageViewRegistry();
    return std::find(views.begin(), views.end(), view) != views.end();
}

// Edit scopes alive per document (user-interface thread only).
std::map<const ZrPageDocument*, int>& PageViewHolds()
{
    // An entry exists only while its count is above zero: the last scope to end erases it, so
    // IsEditing just looks for the key.
    static std::map<const ZrPageDocument*, int> holds;
    return holds;
}

} // namespace

QCursor ZrPageView::SvgCursor(const QString& name, int hotX, int hotY)
{
    static bool initialised = false;
    if (!initialised) {
        PageViewInitResources();
        initialised = true;
    }
    QSvgRenderer renderer(QStringLiteral(":/map/view/cursors/%1.svg").arg(name));
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents and the renderer paints only its shapes, so the
    // background has to be cleared first.
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter p(&pixmap);
        renderer.render(&p);
    }
    return QCursor(pixmap, hotX, hotY);
}

// Select modes, view operations and further plain codes share one range of int keys here; an
// unknown key gives the arrow.
QCursor ZrPageView::CursorFor(int key) const
{
    // Cached by key, so a file is rendered once for each key that uses it. GridTool and
    // kMapCursorPointInput therefore each hold a copy of the same image.
    static QHash<int, QCursor> svgCursors;
    const auto svg = [&](const char* name, int hx, int hy) {
        auto it = svgCursors.find(key);
        if (it == svgCursors.end())
            it = svgCursors.insert(key, SvgCursor(QString::fromLatin1(name), hx, hy));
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
    // Codes four apart share a shape: 0x11501 and 0x11505 both give the same slanted resize
    // cursor.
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

void ZrPageView::PaintRubberRect(QPainter& painter, const QRect& rect) { MapViewRubberRect(painter, rect); }

// The paint target: it hands its paints and input to the view.
class ZrPageViewport : public QWidget {
public:
    explicit ZrPageViewport(ZrPageView* view) : QWidget(view), m_view(view)
    {
        // Qt no longer clears the widget before a paint, so PaintViewport has to cover the whole
        // exposed area itself; that is why it fills white wherever the image does not reach.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // Without tracking, moves would arrive only while a button is held.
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
        if (m_view->InputHeld())
            return;
        setFocus(Qt::MouseFocusReason);
        m_view->HandleMousePress(e->position().toPoint(), e->button());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_view->InputHeld())
            m_view->HandleMouseMove(e->position().toPoint(), e->buttons());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_view->InputHeld())
            return;
        m_view->HandleMouseRelease(e->position().toPoint(), e->button());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (m_view->InputHeld())
            return;
        m_view->HandleDoubleClick(e->position().toPoint(), e->button());
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (m_view->InputHeld())
            return;
        // A key the view does not use goes to the base class, which lets it travel on to the
        // parent widget.
        if (!m_view->HandleKeyPress(e->key(), e->modifiers()))
            QWidget::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // The vertical part wins; the sideways part counts only when there is no vertical one. An
        // event with neither is ignored below and so passed on to the parent.
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        if (m_view->InputHeld()) {
            e->accept(); // dropped, not handed to the window around
            return;
        }
        if (delta == 0) {
            e->ignore();
            return;
        }
        m_view->HandleWheel(delta);
        e->accept();
    }

private:
    ZrPageView* m_view;
};

ZrPageView::ZrPageView(QWidget* parent) : ZrView(parent)
{
    m_viewport = new ZrPageViewport(this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar->setToolTip(tr("Scroll the page sideways"));
    m_vbar->setToolTip(tr("Scroll the page up and down"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_viewport, 0, 0);
    layout->addWidget(m_vbar, 0, 1);
    layout->addWidget(m_hbar, 1, 0);

    // Each wheel step restarts this timer, so a burst of steps is committed once, after the wheel
    // has rested.
    m_wheelTimer = new QTimer(this);
    m_wheelTimer->setSingleShot(true);
    m_wheelTimer->setInterval(model::nav::kWheelDelayMs);
    connect(m_wheelTimer, &QTimer::timeout, this, &ZrPageView::FlushWheel);
    // Being single shot, it folds several render requests made in one pass of the event loop into
    // one job.
    m_renderKick = new QTimer(this);
    m_renderKick->setSingleShot(true);
    connect(m_renderKick, &QTimer::timeout, this, &ZrPageView::OnRenderKick);

    for (QScrollBar* bar : {m_hbar, m_vbar}) {
        // Arrow clicks and page steps arrive through actionTriggered; dragging the thumb is
        // handled by the three slider signals below, which preview first and move the page on
        // release.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { OnScrollAction(bar, action); });
        connect(bar, &QScrollBar::sliderPressed, this, &ZrPageView::OnThumbPressed);
        connect(bar, &QScrollBar::sliderMoved, this, &ZrPageView::OnThumbMoved);
        connect(bar, &QScrollBar::sliderReleased, this, &ZrPageView::OnThumbReleased);
    }
    // Done last, since code that walks the registry calls into the view and needs its viewport and
    // bars.
    PageViewRegistry().push_back(this);
}

ZrPageView::~ZrPageView()
{
    auto& views = PageViewRegistry();
    // Leaving the registry comes first: from here on PageViewHooksAlive is false and Context()
    // returns null, so whatever the steps below call back finds no page.
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    // A pick on this view must not reach it once it is only partly there
    // (the widget announces its end after this class is gone).
    MapPickSession::Instance().ViewGoing(*this);
    // No worker may still draw the page or post to this view.
    CancelRender(true);
}

// Null without a document, and also when the document is not a page document.
ZrPageDocument* ZrPageView::GetPageDoc() const { return qobject_cast<ZrPageDocument*>(GetDocument()); }

bool ZrPageView::InputHeld() const
{
    const ZrPageDocument* doc = GetPageDoc();
    return doc && doc->IsPrinting();
}

model::ZrBase* ZrPageView::GetPage() const
{
    ZrPageDocument* doc = GetPageDoc();
    return doc ? doc->GetPage() : nullptr;
}

model::MapDrawContext* ZrPageView::Context() const
{
    model::ZrBase* page = PageViewHooksAlive(this) ? GetPage() : nullptr;
    return page ? page->GetDrawContext() : nullptr;
}

void ZrPageView::OnInitialUpdate()
{
    model::ZrBase* page = GetPage();
    if (page)
        BindDrawContext();
    if (!m_bound)
        return;
    // Comes before ScheduleRender, which may lead to a worker reading the page.
    page->PrepareForDraw();
    UpdateScrollBars();
    ScheduleRender();
}

void ZrPageView::OnUpdate() { RefreshView(true); }

// Ties the page's transform to this window: its resolution and its client rectangle. At 96 dpi the
// resolution is 96 / 2.54, about 37.8 pixels per centimetre. Without a context m_bound is left as
// it was.
void ZrPageView::BindDrawContext()
{
    model::MapDrawContext* dc = Context();
    if (!dc)
        return;
    // The page's device pixels are the viewport's logical pixels.
    dc->SetPixelsPerCm(m_viewport->logicalDpiX() / 2.54, m_viewport->logicalDpiY() / 2.54);
    dc->SetDeviceRect(ClientRect());
    // Kept for comparison: when Context() later differs from it, RefreshView knows that the
    // document took a new page and binds again.
    m_boundContext = dc;
    m_bound = true;
}

void ZrPageView::DetachDocument()
{
    // Waits for the workers, because they read the page of the document that is let go below.
    CancelRender(true);
    m_wheelTimer->stop();
    m_renderKick->stop();
    m_bound = false;
    m_boundContext = nullptr;
    SetDocument(nullptr);
    // Image and transform are reset together, since the transform describes how that image was
    // drawn.
    m_image = QImage();
    m_imageTransform = MapImageTransform();
    m_viewport->update();
}

void ZrPageView::RefreshView(bool render)
{
    // A document that took a new page: bind its context to this window.
    if (Context() && Context() != m_boundContext) {
        // A new context knows neither the resolution nor the size of this window, and the old
        // image shows another page, so a render is forced even if the caller asked for a plain
        // repaint.
        BindDrawContext();
        UpdateScrollBars();
        render = true;
    }
    if (render) {
        // The page (or how it is drawn) changed: the image shows old contents.
        ++m_pageGeneration;
        // The page may have changed outside an edit scope: let every job on
        // it stop before its caches are brought up to date.
        ZrPageDocument* doc = GetPageDoc();
        // Inside an edit scope this step is left out: the scope has already stopped the jobs, and
        // its end prepares the page and schedules the render.
        if (doc && !MapEditScope::IsEditing(doc)) {
            for (ZrPageView* v : ViewsOf(doc))
                v->CancelRender(true);
            if (model::ZrBase* page = PageViewHooksAlive(this) ? GetPage() : nullptr)
                page->PrepareForDraw();
        }
        // During an edit scope this only marks the view dirty, because RenderAllowed refuses until
        // the scope ends.
        ScheduleRender();
    }
    m_viewport->update();
}

// Setting the flag counts as a change of the page and takes the full path through RefreshView;
// clearing it just drops the request and leaves a running job alone.
void ZrPageView::SetRenderDirty(bool dirty)
{
    if (dirty)
        RefreshView(true);
    else
        m_renderDirty = false;
}

bool ZrPageView::HasPendingWork() const
{
    // Cancelled jobs count as well until they have reported back and left the list.
    if (!m_jobs.empty())
        return true;
    // A dirty view that may not render, being hidden or under edit for example, counts as idle;
    // otherwise WaitForIdle would run into its timeout.
    return m_renderDirty && RenderAllowed();
}

bool ZrPageView::WaitForIdle(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Sleeps in the event loop (the worker's hand-back wakes it); the tick
    // only bounds each wait.
    QTimer tick;
    tick.start(5);
    while (HasPendingWork()) {
        // Looked at between two passes of the event loop, so the wait can exceed the limit by the
        // length of one pass.
        if (timer.elapsed() > timeoutMs)
            return false;
        // Handles whatever events are pending, user input included, so the view and its document
        // may have changed when this returns.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // A dirty view renders inline at its next paint.
        if (m_renderDirty && m_jobs.empty() && RenderAllowed() && CanRenderInline())
            m_viewport->repaint();
    }
    return true;
}

void ZrPageView::SetInlineRenderLimitMs(double ms) { g_pageViewInlineLimitMs = ms; }
double ZrPageView::InlineRenderLimitMs() { return g_pageViewInlineLimitMs; }

model::ZrRect ZrPageView::ClientRect() const
{
    return model::ZrRect{0, 0, m_viewport->width(), m_viewport->height()};
}

// ---- rendering ----------------------------------------------------------

MapImageTransform ZrPageView::CurrentTransform() const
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

bool ZrPageView::RenderAllowed() const
{
    ZrPageDocument* doc = GetPageDoc();
    if (!doc || !m_bound || !GetPage() || !Context())
        return false;
    // The end of an edit scope schedules the render anew, whereas a busy document is polled
    // through m_renderKick.
    if (MapEditScope::IsEditing(doc) || doc->IsBusy())
        return false;
    // A hidden view stays dirty and renders when showEvent comes.
    return isVisible() && m_viewport->width() > 0 && m_viewport->height() > 0;
}

bool ZrPageView::CanRenderInline() const
{
    // The last render time predicts the next one. With the limit at 15 ms, a last render of 9 ms
    // lets the next run inside the paint, while one of 40 ms sends it to a worker. A negative time
    // counts as unknown and also goes to a worker.
    return g_pageViewInlineLimitMs >= 0.0 && m_lastRenderMs >= 0.0 && m_lastRenderMs < g_pageViewInlineLimitMs;
}

// Marks the view dirty and arranges for one render: in the next paint when renders are quick,
// otherwise through m_renderKick. Calling it several times in a row is cheap, since the timer is
// merely restarted.
void ZrPageView::ScheduleRender()
{
    m_renderDirty = true;
    // A newer request makes the running job useless.
    CancelRender(false);
    m_viewport->update();
    if (!RenderAllowed()) {
        // A busy document holds renders off; look again shortly.
        ZrPageDocument* doc = GetPageDoc();
        if (doc && doc->IsBusy())
            m_renderKick->start(100);
        return;
    }
    // For the inline case the update above is enough, because PaintViewport renders when it finds
    // the view dirty.
    if (!CanRenderInline())
        m_renderKick->start(0);
}

void ZrPageView::OnRenderKick()
{
    // The render may have been done or dropped since the timer was started.
    if (!m_renderDirty)
        return;
    if (!RenderAllowed()) {
        ZrPageDocument* doc = GetPageDoc();
        if (doc && doc->IsBusy())
            m_renderKick->start(100);
        return;
    }
    // Decided anew here, as the limit or the last render time may have changed since the kick was
    // set.
    if (CanRenderInline())
        m_viewport->update();
    else
        StartRender();
}

// Collects what a render needs so that it can run apart from the view. Both callers have passed
// RenderAllowed, so the page and its context exist.
MapRenderRequest ZrPageView::MakeRequest() const
{
    MapRenderRequest r;
    model::ZrBase* page = GetPage();
    r.page = page;
    // A copy, so that the user can go on moving the live transform while a worker draws with this
    // one. The device and feedback of the live context are taken off the copy.
    r.context = *Context();
    r.context.AttachDC(nullptr);
    r.context.SetFeedback(nullptr);
    r.pageLock = MapPageDrawLock(page);
    // The old image may serve as a base only while it shows the same generation of the page; after
    // an edit its pixels are out of date even where the transform still fits.
    if (m_imageGeneration == m_pageGeneration && m_imageTransform.valid) {
        r.base = m_image;
        r.baseTransform = m_imageTransform;
    }
    r.drawBorder = MakeBorder();
    return r;
}

std::function<void(QPainter&, const model::MapDrawContext&)> ZrPageView::MakeBorder() const { return {}; }

void ZrPageView::StartRender()
{
    // May set m_renderDirty again, which is why the flag is cleared only further down.
    CancelRender(false);
    auto state = std::make_shared<MapRenderJobState>();
    state->transform = CurrentTransform();
    state->generation = m_pageGeneration;
    MapRenderRequest request = MakeRequest();
    // m_job is the one job whose image is still wanted. m_jobs also keeps the cancelled ones until
    // they end, so that CancelRender can wait for them.
    m_job = state;
    m_jobs.push_back(state);
    m_renderDirty = false;
    // The view outlives every job it started (its end waits for them), so
    // the worker may post to it.
    StartMapRenderJob(std::move(request), state, this, "OnJobsFinished");
}

// Called by name from StartMapRenderJob, so the string passed there must match. One call handles
// each job that has finished by then.
void ZrPageView::OnJobsFinished()
{
    // A copy, because OnRenderFinished removes jobs from m_jobs during the loop.
    const std::vector<std::shared_ptr<MapRenderJobState>> jobs = m_jobs;
    for (const auto& job : jobs)
        if (job->IsFinished())
            OnRenderFinished(job);
}

// Renders on the calling thread. The state can live on the stack because RenderMapPage has
// finished with it on return; false means that no complete image came out and the old one stays.
bool ZrPageView::RenderInline()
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

// Asks the running jobs to stop. Without wait they end in their own time and their images are
// ignored; with wait the call returns when no worker reads the page any more, which is needed
// before the page is changed or let go.
void ZrPageView::CancelRender(bool wait)
{
    for (const auto& job : m_jobs)
        job->feedback.Cancel();
    if (m_job && !m_job->IsDone()) {
        // The running job would have shown a state that is gone.
        m_renderDirty = true;
    }
    // Without m_job a late result no longer matches in OnRenderFinished and is dropped there.
    m_job.reset();
    if (!wait)
        return;
    for (const auto& job : m_jobs)
        job->WaitDone(-1);
    m_jobs.clear();
}

void ZrPageView::OnRenderFinished(const std::shared_ptr<MapRenderJobState>& state)
{
    // Removed before the check below, since a cancelled job has to leave the list too.
    m_jobs.erase(std::remove(m_jobs.begin(), m_jobs.end(), state), m_jobs.end());
    if (state != m_job)
        return; // cancelled or replaced meanwhile
    m_job.reset();
    if (state->completed)
        AcceptImage(*state);
    if (m_renderDirty && RenderAllowed())
        m_renderKick->start(0);
}

// Takes over a finished image from a job or from an inline render. The image, its generation and
// its transform must change together: ImageToViewport and MakeRequest rely on the three belonging
// to each other.
void ZrPageView::AcceptImage(MapRenderJobState& state)
{
    m_image = std::move(state.image);
    m_imageGeneration = state.generation;
    m_imageTransform = state.transform;
    m_imageTransform.valid = true;
    // Feeds the choice between inline and background for the next render.
    m_lastRenderMs = state.elapsedMs;
    ++m_renderCount;
    // Once an image has been shown, a resize keeps the user's zoom; until then OnViewportResized
    // fits the page anew at each size.
    m_fitPending = false;
    UpdateScrollBars();
    m_viewport->update();
}

void ZrPageView::OnViewportResized()
{
    if (model::MapDrawContext* dc = Context(); dc && m_bound)
        dc->SetDeviceRect(ClientRect());
    if (!m_bound)
        return;
    // While a fit is pending, a new size means a new zoom, so the old image is of no use and a
    // render follows in any case.
    if (FitPendingPage()) {
        ScheduleRender();
        return;
    }
    UpdateScrollBars();
    // Growing beyond the image needs a render; shrinking shows a part of it.
    const qreal dpr = m_viewport->devicePixelRatioF();
    // With an image drawn for 800 x 600, shrinking the window to 700 x 600 shows a part of it,
    // while growing to 900 x 600 needs a render. A change of the pixel ratio, as between two
    // screens, needs one too.
    if (m_image.isNull() || m_imageTransform.dpr != dpr ||
        m_viewport->width() > m_imageTransform.client.Width() ||
        m_viewport->height() > m_imageTransform.client.Height())
        ScheduleRender();
}

void ZrPageView::showEvent(QShowEvent* event)
{
    ZrView::showEvent(event);
    // Catches up on a render that was refused while the view was hidden.
    if (m_bound && m_renderDirty)
        ScheduleRender();
}

// ---- paint ----------------------------------------------------------------

QTransform ZrPageView::PreviewTransform() const
{
    if (m_thumbDrag) {
        // Moving the thumb forward moves the contents back: from 100 to 130 gives -30, so the
        // image slides 30 pixels to the left or up.
        const QPoint d = m_thumbBefore - m_thumbNow;
        return QTransform::fromTranslate(d.x(), d.y());
    }
    if (m_leftDown && m_operation == MapViewOperation::Pan) {
        // The opposite order to the thumb: the image follows the pointer.
        const QPoint d = m_current - m_anchor;
        return QTransform::fromTranslate(d.x(), d.y());
    }
    // Wheel and drag zoom share m_pendingFactor, so one preview serves both.
    const bool zooming = m_wheelPreview || (m_leftDown && m_operation == MapViewOperation::InteractiveZoom);
    if (zooming && m_pendingFactor != 1.0) {
        const int w = m_viewport->width();
        const int h = m_viewport->height();
        const model::nav::ZoomPreview z = model::nav::ZoomPreviewFor(w, h, m_pendingFactor);
        // Enlarging stretches the source part over the whole viewport. At a width of 800 with a
        // source from x = 200, 400 wide, the scale is 2 and the shift -400, so the source's left
        // edge lands on 0.
        if (z.enlarge && z.source.width() > 0.0 && z.source.height() > 0.0) {
            const double sx = w / z.source.width();
            const double sy = h / z.source.height();
            return QTransform(sx, 0, 0, sy, -z.source.x() * sx, -z.source.y() * sy);
        }
        // Shrinking squeezes the whole viewport into the destination. With a destination at x =
        // 200, 400 wide, in a width of 800, the scale is 0.5 and 0..800 becomes 200..600.
        if (!z.enlarge && w > 0 && h > 0) {
            const double sx = z.destination.width() / w;
            const double sy = z.destination.height() / h;
            return QTransform(sx, 0, 0, sy, z.destination.x(), z.destination.y());
        }
    }
    return QTransform();
}

// Maps the cached image to where its contents belong now, so that the old image can stand in until
// a new one is ready.
QTransform ZrPageView::ImageToViewport() const
{
    const MapImageTransform cur = CurrentTransform();
    const MapImageTransform& img = m_imageTransform;
    QTransform map;
    if (img.valid && img.zoom > 0.0 && cur.zoom > 0.0) {
        const double s = cur.zoom / img.zoom;
        // Keeps the page origin in place while scaling around it. With the zoom going from 1 to 2
        // and the origin from 10 to 30, s is 2 and the shift 30 - 10 * 2 = 10, so image pixel 10
        // lands on 30.
        map = QTransform(s, 0, 0, s, cur.origin.x() - img.origin.x() * s, cur.origin.y() - img.origin.y() * s);
    }
    // Qt applies the left factor first: the image is brought to the committed transform, then the
    // gesture is laid over it.
    return map * PreviewTransform();
}

void ZrPageView::PaintViewport(QPainter& painter, const QRect& exposed)
{
    if (!m_bound || !GetPage()) {
        painter.fillRect(exposed, Qt::white);
        return;
    }
    // A quick render is done right here, so this same paint already shows the new state.
    if (m_renderDirty && m_jobs.empty() && RenderAllowed() && CanRenderInline())
        RenderInline();
    if (m_image.isNull()) {
        painter.fillRect(exposed, Qt::white);
    } else {
        const QTransform t = ImageToViewport();
        // The image holds physical pixels: 1600 of them at a pixel ratio of 2 cover 800 units of
        // the viewport.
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
    // Painted after the image's transform is undone, so overlays work in plain viewport pixels and
    // do not follow the preview by themselves.
    PaintOverlays(painter);
    // After the press both points are equal, so no rectangle shows before the pointer has moved.
    if (m_leftDown && m_operation == MapViewOperation::MarqueeZoom && m_current != m_anchor)
        PaintRubberRect(painter, QRect(m_anchor, m_current).normalized());
}

void ZrPageView::PaintOverlays(QPainter& /*painter*/) {}

void ZrPageView::SetOperation(MapViewOperation op)
{
    m_operation = op;
    ApplyCursor();
}

void ZrPageView::ToggleOperation(MapViewOperation op)
{
    // Choosing the active operation again switches it off.
    SetOperation(m_operation == op ? MapViewOperation::None : op);
}

void ZrPageView::SetScope(MapOperateScope scope) { m_scope = scope; }

int ZrPageView::CursorKey() const
{
    // A running operation decides the cursor before any select mode.
    if (m_operation != MapViewOperation::None)
        return int(m_operation);
    return int(MapSelectMode::Cursor);
}

void ZrPageView::ApplyCursor()
{
    if (PageViewHooksAlive(this))
        m_viewport->setCursor(CursorFor(CursorKey()));
}

// ---- navigation -----------------------------------------------------------

bool ZrPageView::IsNavigable() const { return m_bound && Context() && isVisible(); }

// Views of exactly this view's class, compared by meta object, whatever document they show. The
// list includes this view itself.
std::vector<ZrPageView*> ZrPageView::ScopePeers() const
{
    std::vector<ZrPageView*> out;
    for (ZrPageView* v : PageViewRegistry())
        if (v->metaObject() == metaObject())
            out.push_back(v);
    return out;
}

std::optional<model::D2DBox> ZrPageView::AlignRectFor(ZrPageView* /*other*/) const { return std::nullopt; }

// Returned as a copy, and as a default box when there is no page or no extent; callers test it
// with IsEmpty before using it.
model::D2DBox ZrPageView::NavigationExtent() const
{
    model::ZrBase* page = GetPage();
    const model::D2DBox* e = page ? page->GetFullExtent(false) : nullptr;
    return e ? *e : model::D2DBox();
}

std::vector<ZrPageView*> ZrPageView::ScopeViews()
{
    // This view always comes first: the navigation calls pass 0 as the index of the view the user
    // acts on, and FitPageExtent reads effects[0] as its own result.
    std::vector<ZrPageView*> views{this};
    if (m_scope == MapOperateScope::Current)
        return views;
    for (ZrPageView* v : ScopePeers()) {
        if (v == this || !v->IsNavigable())
            continue;
        // Two windows of one document share its transform: move it once.
        const bool shared = std::any_of(views.begin(), views.end(),
                                        [v](const ZrPageView* w) { return w->Context() == v->Context(); });
        if (!shared)
            views.push_back(v);
    }
    return views;
}

// Describes the views for the navigation code, in the same order. The results point into extents,
// which the caller must keep alive and unchanged as long as it uses them.
std::vector<model::nav::NavigationView> ZrPageView::NavigationViews(const std::vector<ZrPageView*>& views,
                                                                    std::vector<model::D2DBox>& extents)
{
    extents.clear();
    // Required, not just quicker: pageExtent points at elements of this vector, and growing it
    // past its capacity would move them and leave the earlier pointers dangling.
    extents.reserve(views.size());
    std::vector<model::nav::NavigationView> out;
    out.reserve(views.size());
    for (ZrPageView* v : views) {
        model::nav::NavigationView nv;
        nv.dc = v->Context();
        nv.client = v->ClientRect();
        extents.push_back(v->GetPage() ? v->NavigationExtent() : model::D2DBox());
        nv.pageExtent = extents.back().IsEmpty() ? nullptr : &extents.back();
        out.push_back(nv);
    }
    return out;
}

// Entry i of the effects belongs to view i; views beyond the end of the effects are left alone.
void ZrPageView::ApplyEffects(const std::vector<ZrPageView*>& views,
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

// Follows a transform that has already changed in the context. It marks the document modified, so
// moving or zooming a map counts as a change like an edit.
void ZrPageView::TransformCommitted()
{
    if (ZrPageDocument* doc = GetPageDoc())
        doc->SetModifiedFlag(true);
    UpdateScrollBars();
    ScheduleRender();
    emit transformChanged();
}

// The common way of committing pans and zooms. A pan gives dx and dy in pixels with factor 1.0, a
// zoom gives 0, 0 and its factor; the scope decides which other views go along.
void ZrPageView::ApplyNavigation(int dx, int dy, double factor, model::MapNavigationKind kind)
{
    if (!m_bound || !Context())
        return;
    const std::vector<ZrPageView*> views = ScopeViews();
    // A running render most likely shows what is about to move: it is
    // stopped before anything else is worked out.
    for (ZrPageView* v : views)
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

bool ZrPageView::ZoomToRect(const model::ZrRect& rect)
{
    if (!m_bound || !Context())
        return false;
    const std::vector<ZrPageView*> views = ScopeViews();
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    // Lets this view name the rectangle that another view of the scope should be aligned to.
    const auto align = [this, &views](std::size_t i) { return AlignRectFor(views[i]); };
    ApplyEffects(views, model::nav::ZoomToRectScoped(nv, 0, m_scope, rect, align));
    return true;
}

bool ZrPageView::ZoomToRectF(const model::D2DBox& deviceRect)
{
    if (!m_bound || !Context())
        return false;
    const std::vector<ZrPageView*> views = ScopeViews();
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    // Layer centred aligns the other maps without converting coordinates.
    ApplyEffects(views, model::nav::ZoomToRectFScoped(nv, 0, m_scope, deviceRect, nullptr));
    return true;
}

// Zooms to a part of the page given in page coordinates, by turning it into a device rectangle and
// zooming to that as a marquee would.
void ZrPageView::FitPageExtent(const model::D2DBox& extent, bool wholePixels)
{
    model::MapDrawContext* dc = Context();
    if (!m_bound || !dc || extent.IsEmpty())
        return;
    const double oldZoom = dc->GetZoom();
    // The rectangle is worked out at zoom 1 instead of the current zoom. The views refer to this
    // same context, so the zoom call starts from that state too.
    dc->SetZoom(1.0);
    const std::vector<ZrPageView*> views = ScopeViews();
    std::vector<model::D2DBox> extents;
    std::vector<model::nav::NavigationView> nv = NavigationViews(views, extents);
    std::vector<model::nav::NavigationEffect> effects;
    // The whole pixel way rounds the corners and aligns the other views through AlignRectFor; the
    // other way keeps the fractions and passes no alignment.
    if (wholePixels) {
        const QPoint a = dc->PageToDevice(model::D2DPoint(extent.xmin, extent.ymin));
        const QPoint b = dc->PageToDevice(model::D2DPoint(extent.xmax, extent.ymax));
        const auto align = [this, &views](std::size_t i) { return AlignRectFor(views[i]); };
        effects = model::nav::ZoomToRectScoped(nv, 0, m_scope, model::ZrRect{a.x(), a.y(), b.x(), b.y()}, align);
    } else {
        const QPointF a = dc->PageToDeviceF(model::D2DPoint(extent.xmin, extent.ymin));
        const QPointF b = dc->PageToDeviceF(model::D2DPoint(extent.xmax, extent.ymax));
        effects =
            model::nav::ZoomToRectFScoped(nv, 0, m_scope, model::D2DBox(a.x(), b.x(), a.y(), b.y()), nullptr);
    }
    // Nothing was done to this view, so the zoom of 1 set above must not remain.
    if (effects.empty() || effects[0] == model::nav::NavigationEffect::None)
        dc->SetZoom(oldZoom);
    ApplyEffects(views, effects);
}

// Fits at once if the viewport has a size already; otherwise the request stays pending and
// OnViewportResized tries again.
void ZrPageView::FitPageWhenShown()
{
    m_fitPending = true;
    if (FitPendingPage())
        ScheduleRender();
}

// Leaves m_fitPending set on success, so that further size changes before the first image fit
// again; AcceptImage clears it. Unlike TransformCommitted it does not mark the document modified,
// and the render is left to the caller.
bool ZrPageView::FitPendingPage()
{
    model::MapDrawContext* dc = Context();
    model::ZrBase* page = GetPage();
    if (!m_fitPending || !m_bound || !dc || !page || m_viewport->width() <= 0 || m_viewport->height() <= 0)
        return false;
    const model::D2DBox extent = NavigationExtent();
    if (extent.IsEmpty())
        return false;
    if (!model::nav::FitFullPage(*dc, extent, ClientRect()))
        return false;
    UpdateScrollBars();
    emit transformChanged();
    return true;
}

void ZrPageView::ZoomIn() { ApplyNavigation(0, 0, model::nav::kWheelFactor, model::MapNavigationKind::Zoom); }

void ZrPageView::ZoomOut() { ApplyNavigation(0, 0, model::nav::kZoomOutFactor, model::MapNavigationKind::Zoom); }

void ZrPageView::UpdateScrollBars()
{
    model::MapDrawContext* dc = Context();
    model::ZrBase* page = GetPage();
    // While the user holds a thumb the bars are theirs; the release sets them.
    if (!m_bound || !dc || !page || m_thumbDrag)
        return;
    const model::D2DBox e = NavigationExtent();
    if (e.IsEmpty())
        return;
    // The bars count device pixels of the page's extent, so a step of 1 on a bar is a move of one
    // pixel.
    const QPoint a = dc->PageToDevice(model::D2DPoint(e.xmin, e.ymin));
    const QPoint b = dc->PageToDevice(model::D2DPoint(e.xmax, e.ymax));
    const auto state = model::nav::ComputeScrollBars(model::ZrRect{a.x(), a.y(), b.x(), b.y()}, ClientRect());
    if (!state)
        return;
    // While this is set, OnScrollAction ignores the bars, so the numbers written here are not
    // taken for a scroll by the user.
    m_settingBars = true;
    const auto apply = [](QScrollBar* bar, const model::nav::ScrollBarNumbers& n) {
        // The range has to come before the value, because setValue clamps to the range in force.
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

void ZrPageView::OnScrollAction(QScrollBar* bar, int action)
{
    // While the thumb is held, the three thumb handlers are in charge.
    if (m_settingBars || action == QAbstractSlider::SliderNoAction || bar->isSliderDown())
        return;
    // Qt sends actionTriggered when the slider position is already new but the value still old, so
    // the difference is the step. From 100 to 120 it is 20, and the page moves by -20.
    const int delta = bar->sliderPosition() - bar->value();
    if (delta == 0)
        return;
    // Moving the bar forward moves the page back by the same pixels.
    if (bar == m_hbar)
        ApplyNavigation(-delta, 0, 1.0, model::MapNavigationKind::Pan);
    else
        ApplyNavigation(0, -delta, 1.0, model::MapNavigationKind::Pan);
}

// Starts a preview: until the release only the painted image shifts, through PreviewTransform,
// while the page's transform stays as it is.
void ZrPageView::OnThumbPressed()
{
    m_thumbBefore = QPoint(m_hbar->value(), m_vbar->value());
    m_thumbNow = m_thumbBefore;
    m_thumbDrag = true;
}

void ZrPageView::OnThumbMoved()
{
    if (!m_thumbDrag)
        return;
    m_thumbNow = QPoint(m_hbar->sliderPosition(), m_vbar->sliderPosition());
    m_viewport->update();
}

void ZrPageView::OnThumbReleased()
{
    if (!m_thumbDrag)
        return;
    m_thumbNow = QPoint(m_hbar->sliderPosition(), m_vbar->sliderPosition());
    // Cleared before the move is committed: PreviewTransform would otherwise add the drag to the
    // new transform, and UpdateScrollBars would refuse to set the bars.
    m_thumbDrag = false;
    const QPoint d = m_thumbBefore - m_thumbNow;
    ApplyNavigation(d.x(), d.y(), 1.0, model::MapNavigationKind::Pan);
}

// ---- input ----------------------------------------------------------------

void ZrPageView::HandleMousePress(QPoint p, Qt::MouseButton button) { NavigationPress(p, button); }

void ZrPageView::HandleMouseMove(QPoint p, Qt::MouseButtons buttons) { NavigationMove(p, buttons); }

void ZrPageView::HandleMouseRelease(QPoint p, Qt::MouseButton button) { NavigationRelease(p, button); }

void ZrPageView::HandleDoubleClick(QPoint /*p*/, Qt::MouseButton /*button*/) {}

bool ZrPageView::HandleKeyPress(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) { return false; }

// Returns true for any left press, even when no operation is active; other buttons are left to the
// caller.
bool ZrPageView::NavigationPress(QPoint p, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return false;
    m_leftDown = true;
    switch (m_operation) {
    case MapViewOperation::Pan:
    case MapViewOperation::MarqueeZoom:
    case MapViewOperation::InteractiveZoom:
        // The press grabs the pointer for the viewport until the release.
        m_anchor = m_current = p;
        m_pendingFactor = 1.0;
        break;
    // Click zooms act on the press, not on the release, and need no anchor.
    case MapViewOperation::ZoomIn:
        ZoomIn();
        break;
    case MapViewOperation::ZoomOut:
        ZoomOut();
        break;
    default:
        break;
    }
    return true;
}

bool ZrPageView::NavigationMove(QPoint p, Qt::MouseButtons buttons)
{
    // The press must have come through NavigationPress and the button must still be down; a plain
    // hover is left to the caller.
    if (!m_leftDown || !(buttons & Qt::LeftButton))
        return false;
    switch (m_operation) {
    case MapViewOperation::Pan:
        m_current = p;
        m_viewport->update();
        return true;
    case MapViewOperation::MarqueeZoom: {
        // Both the old and the new rectangle are repainted, the old one to erase its line. The
        // margin of 2 pixels takes in the line's width.
        const QRect before = QRect(m_anchor, m_current).normalized().adjusted(-2, -2, 2, 2);
        m_current = p;
        const QRect after = QRect(m_anchor, m_current).normalized().adjusted(-2, -2, 2, 2);
        m_viewport->update(QRegion(before) + QRegion(after));
        return true;
    }
    case MapViewOperation::InteractiveZoom:
        m_current = p;
        // Only the sideways distance from the press counts; moving up or down leaves the factor
        // alone.
        m_pendingFactor = model::nav::InteractiveZoomFactor(p.x() - m_anchor.x());
        m_viewport->update();
        return true;
    default:
        return false;
    }
}

bool ZrPageView::NavigationRelease(QPoint p, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return false;
    const bool wasDown = m_leftDown;
    // Dropped before anything is committed, so that PreviewTransform does not lay the drag over
    // the transform that already contains it.
    m_leftDown = false;
    m_thumbDrag = false;
    if (!wasDown)
        return false;
    switch (m_operation) {
    case MapViewOperation::Pan: {
        m_current = p;
        const QPoint d = m_current - m_anchor;
        // A click without a move commits nothing and therefore does not mark the document
        // modified.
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
        // No rectangle comes back for a drag that MarqueeRect rejects, and the zoom is then left
        // out.
        if (const auto r = model::nav::MarqueeRect(m_anchor, m_current))
            ZoomToRect(*r);
        break;
    }
    case MapViewOperation::InteractiveZoom: {
        m_current = p;
        // Worked out from the release point, which can differ from the last move.
        const double f = model::nav::InteractiveZoomFactor(p.x() - m_anchor.x());
        m_pendingFactor = 1.0;
        ApplyNavigation(0, 0, f, model::MapNavigationKind::Zoom);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Adds a step to the pending factor and shows it as a preview. The page itself is zoomed by
// FlushWheel when the timer runs out, so a quick turn of the wheel costs one commit and not one
// per step.
void ZrPageView::HandleWheel(int delta)
{
    if (!m_bound)
        return;
    m_wheelTimer->start(model::nav::kWheelDelayMs);
    m_wheelPreview = true;
    m_pendingFactor = model::nav::WheelStep(m_pendingFactor, delta);
    m_viewport->update();
}

// Commits the collected wheel steps as one zoom. A second call finds no preview and does nothing.
void ZrPageView::FlushWheel()
{
    m_wheelTimer->stop();
    if (!GetPageDoc() || !m_wheelPreview)
        return;
    // The preview state is reset before the commit; otherwise the factor would show twice, once in
    // the transform and once in the preview.
    m_wheelPreview = false;
    const double f = m_pendingFactor;
    m_pendingFactor = 1.0;
    ApplyNavigation(0, 0, f, model::MapNavigationKind::Zoom);
    // Also needed when the zoom changed nothing, to take the preview off the screen.
    m_viewport->update();
}

// ---- registry and edit scopes ---------------------------------------------

std::vector<ZrPageView*> ZrPageView::AllPageViews() { return PageViewRegistry(); }

std::vector<ZrPageView*> ZrPageView::ViewsOf(const ZrPageDocument* doc)
{
    std::vector<ZrPageView*> out;
    // Without this check a null document would match the views that have none.
    if (!doc)
        return out;
    for (ZrPageView* v : PageViewRegistry())
        if (v->GetPageDoc() == doc)
            out.push_back(v);
    return out;
}

MapEditScope::MapEditScope(ZrPageDocument* doc) : m_doc(doc)
{
    if (!m_doc)
        return;
    // Counted before the jobs are stopped: from here on RenderAllowed refuses to start new ones.
    ++PageViewHolds()[m_doc];
    // The page is about to change: no drawing may read it meanwhile.
    for (ZrPageView* v : ZrPageView::ViewsOf(m_doc))
        v->CancelRender(true);
    // Features may be edited in place meanwhile: no extent is kept.
    if (model::ZrBase* page = m_doc->GetPage())
        page->BeginChange();
}

MapEditScope::~MapEditScope()
{
    if (!m_doc)
        return;
    // Runs for each scope, nested ones included, to pair with the BeginChange of its constructor.
    if (model::ZrBase* page = m_doc->GetPage())
        page->EndChange();
    auto& holds = PageViewHolds();
    auto it = holds.find(m_doc);
    if (it == holds.end())
        return;
    // An outer scope is still open. With two nested scopes the count goes from 2 to 1 and returns
    // here; the step to 0 goes on to redraw.
    if (--it->second > 0)
        return;
    // Must precede ScheduleRender below, because RenderAllowed asks IsEditing, which looks for
    // this entry.
    holds.erase(it);
    // Done once for the document, before a view can start a worker on the page.
    if (model::ZrBase* page = m_doc->GetPage())
        page->PrepareForDraw();
    for (ZrPageView* v : ZrPageView::ViewsOf(m_doc)) {
        // Marks the old image as out of date, so MakeRequest does not use it as a base for the
        // next one.
        ++v->m_pageGeneration;
        v->UpdateScrollBars();
        v->ScheduleRender();
    }
}

bool MapEditScope::IsEditing(const ZrPageDocument* doc) { return PageViewHolds().count(doc) != 0; }

// Fills in the state of a navigation command. False means that the command is not one of these and
// the state was left alone.
bool ZrPageView::UpdateNavigationCommand(int id, ZrCommandState& state) const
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
        // Makes sense only when the scope reaches beyond this view.
        state.enabled = m_scope != MapOperateScope::Current;
        return true;
    case kCmdLayerCentred:
    case kCmdFullPage:
    case kCmdPaperBorder:
    case kCmdPaperBorderFull:
        // These commands work on a page, so without one they are greyed out.
        state.enabled = GetPage() != nullptr;
        return true;
    default:
        return false;
    }
}

} // namespace zr
