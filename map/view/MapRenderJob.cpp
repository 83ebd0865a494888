#include "map/view/MapRenderJob.h"

#include "map/model/PageRegionDraw.h"
#include "map/model/ZrBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <cstdlib>
#include <vector>
#include <map>
#include <utility>

namespace zr {

namespace {

QThreadPool& MapRenderPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // Views render in parallel, one job each; leave a core to the
        // user-interface thread.
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// The runnable is built on the user-interface thread and read on a worker;
// the pool's own queue hands it over, but that hand-over cannot be seen by a
// race detector. Passing this lock (which needs no field of the runnable to
// find) makes the order explicit.
std::mutex& MapRenderHandOver()
{
    static std::mutex lock;
    return lock;
}

class MapRenderRunnable final : public QRunnable {
public:
    MapRenderRunnable(MapRenderRequest request, std::shared_ptr<MapRenderJobState> state, QObject* receiver,
                      const char* method)
        : m_request(std::move(request)), m_state(std::move(state)), m_receiver(receiver), m_method(method)
    {
        setAutoDelete(true);
    }

    void run() override
    {
        {
            std::lock_guard lock(MapRenderHandOver());
        }
        m_state->Acquire();
        if (!m_state->feedback.IsCancelled())
            RenderMapPage(m_request, *m_state);
        m_state->MarkFinished();
        // The receiver may be half way through its destructor (waiting for
        // MarkDone), so this thread must not touch it, not even its meta
        // object: the call is posted to the application object and reaches
        // the receiver on its own thread only if it is still there.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [receiver = std::move(m_receiver), method = m_method] {
                    if (receiver)
                        QMetaObject::invokeMethod(receiver.data(), method, Qt::DirectConnection);
                },
                Qt::QueuedConnection);
        }
        m_state->MarkDone();
    }

private:
    MapRenderRequest m_request;
    std::shared_ptr<MapRenderJobState> m_state;
    QPointer<QObject> m_receiver; // made and read on the receiver's thread
    const char* m_method;
};

} // namespace

void MapRenderJobState::Publish()
{
    std::lock_guard lock(m_mutex);
    m_published = true;
}

void MapRenderJobState::Acquire()
{
    std::lock_guard lock(m_mutex);
    (void)m_published;
}

void MapRenderJobState::MarkFinished()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

bool MapRenderJobState::IsFinished()
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool MapRenderJobState::WaitDone(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (timeoutMs < 0) {
        m_cv.wait(lock, [this] { return m_done; });
        return true;
    }
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; });
}

bool MapRenderJobState::IsDone()
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

void MapRenderJobState::MarkDone()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_cv.notify_all();
}

void RenderMapPage(MapRenderRequest& request, MapRenderJobState& state)
{
    QElapsedTimer timer;
    timer.start();
    state.completed = false;
    const MapImageTransform& t = state.transform;
    const int w = qMax(1, qRound(t.client.Width() * t.dpr));
    const int h = qMax(1, qRound(t.client.Height() * t.dpr));
    // A pure pan of an image drawn at the same zoom, size and resolution
    // keeps what it already shows; whole-pixel resolutions only, so the
    // shift is whole device pixels.
    const MapImageTransform& b = request.baseTransform;
    const int dx = t.origin.x() - b.origin.x();
    const int dy = t.origin.y() - b.origin.y();
    const bool reuse = !request.base.isNull() && b.valid && b.zoom == t.zoom && b.dpr == t.dpr && t.dpr == 1.0 &&
                       b.client.left == t.client.left && b.client.top == t.client.top &&
                       b.client.right == t.client.right && b.client.bottom == t.client.bottom &&
                       request.base.size() == QSize(w, h) && request.base.format() == QImage::Format_RGB32 &&
                       std::abs(dx) < w && std::abs(dy) < h;
    QImage image;
    std::vector<QRect> strips;
    if (reuse) {
        image = request.base.copy();
        strips = model::ScrollPageImage(image, dx, dy);
    } else {
        image = QImage(w, h, QImage::Format_RGB32);
    }
    request.base = QImage();
    if (image.isNull() || !request.page)
        return;
    image.setDevicePixelRatio(t.dpr);
    if (!reuse)
        image.fill(Qt::white);
    std::unique_lock<std::mutex> pageLock;
    if (request.pageLock)
        pageLock = std::unique_lock<std::mutex>(*request.pageLock);
    if (state.feedback.IsCancelled())
        return;
    QPainter painter(&image);
    if (!painter.isActive())
        return;
    model::MapDrawContext& ctx = request.context;
    ctx.AttachDC(&painter);
    ctx.SetFeedback(&state.feedback);
    ctx.SetDeviceRect(t.client);
    ctx.SetZoom(t.zoom);
    ctx.GetDeviceOrigin() = t.origin;
    bool ok = true;
    if (reuse) {
        for (const QRect& strip : strips) {
            if (state.feedback.IsCancelled())
                break;
            if (request.drawBorder) {
                painter.save();
                painter.setClipRect(strip);
                request.drawBorder(painter, ctx);
                painter.restore();
            }
            ok = model::DrawPageRegion(*request.page, &painter, &ctx, strip) && ok;
        }
    } else {
        if (request.drawBorder)
            request.drawBorder(painter, ctx);
        ok = request.page->Draw(&painter, &ctx);
    }
    painter.end();
    ctx.AttachDC(nullptr);
    ctx.SetFeedback(nullptr);
    // A group whose drawing failed leaves the rest of the image white; only
    // a cancelled drawing is thrown away (it would show a partial page).
    (void)ok;
    if (state.feedback.IsCancelled())
        return;
    state.image = std::move(image);
    state.completed = true;
    state.elapsedMs = timer.nsecsElapsed() / 1.0e6;
}

void StartMapRenderJob(MapRenderRequest request, std::shared_ptr<MapRenderJobState> state, QObject* receiver,
                       const char* method)
{
    MapRenderJobState* published = state.get();
    auto* job = new MapRenderRunnable(std::move(request), std::move(state), receiver, method);
    published->Publish();
    {
        std::lock_guard lock(MapRenderHandOver());
    }
    MapRenderPool().start(job);
}

std::shared_ptr<std::mutex> MapPageDrawLock(const model::ZrBase* page)
{
    // User-interface thread only. Entries stay: a page address used again
    // simply shares its lock.
    static std::map<const model::ZrBase*, std::shared_ptr<std::mutex>> locks;
    auto& lock = locks[page];
    if (!lock)
        lock = std::make_shared<std::mutex>();
    return lock;
}

} // namespace zr
