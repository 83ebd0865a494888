#include "map/view/MapRenderJob.h"

#include "map/model/PageRegionDraw.h"
#include "map/model/ZrBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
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
#include <mutex>
#include <unordered_map>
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

// A finished job's news, posted from its worker to the news desk below.
class MapRenderNewsEvent final : public QEvent {
public:
    static QEvent::Type Kind()
    {
        static const QEvent::Type kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    explicit MapRenderNewsEvent(quint64 token) : QEvent(Kind()), m_token(token) {}
    quint64 Token() const { return m_token; }

private:
    quint64 m_token;
};

// Lives on the user-interface thread for the program's life and calls the
// receiver of each finished job there, if it still exists. A worker only
// posts an event to it: the receiver may be half way through its destructor
// (waiting for MarkDone), so no worker may touch it, not even its meta
// object, and nothing a worker makes may end on another thread through a
// reference count the race detector cannot see.
class MapRenderNews final : public QObject {
public:
    // User-interface thread.
    quint64 Expect(QObject* receiver, const char* method)
    {
        const quint64 token = ++m_last;
        m_waiting.emplace(token, Waiting{QPointer<QObject>(receiver), method});
        return token;
    }

protected:
    bool event(QEvent* e) override
    {
        // Pairs with the worker's pass after making the event: Qt's own
        // event queue hands it over, unseen by a race detector.
        {
            std::lock_guard lock(MapRenderHandOver());
        }
        if (e->type() != MapRenderNewsEvent::Kind())
            return QObject::event(e);
        const auto it = m_waiting.find(static_cast<MapRenderNewsEvent*>(e)->Token());
        if (it == m_waiting.end())
            return true;
        const Waiting waiting = it->second;
        m_waiting.erase(it);
        if (waiting.receiver)
            QMetaObject::invokeMethod(waiting.receiver.data(), waiting.method, Qt::DirectConnection);
        return true;
    }

private:
    struct Waiting {
        QPointer<QObject> receiver;
        const char* method;
    };
    std::unordered_map<quint64, Waiting> m_waiting;
    quint64 m_last = 0;
};

// Made on the user-interface thread by the first job started there; never
// deleted, so that late news finds it.
MapRenderNews& RenderNews()
{
    static MapRenderNews* news = new MapRenderNews;
    return *news;
}

class MapRenderRunnable final : public QRunnable {
public:
    MapRenderRunnable(MapRenderRequest request, std::shared_ptr<MapRenderJobState> state, QObject* receiver,
                      const char* method)
        : m_request(std::move(request)), m_state(std::move(state)), m_news(&RenderNews()),
          m_token(m_news->Expect(receiver, method))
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
        auto* news = new MapRenderNewsEvent(m_token);
        {
            std::lock_guard lock(MapRenderHandOver());
        }
        QCoreApplication::postEvent(m_news, news);
        m_state->MarkDone();
    }

private:
    MapRenderRequest m_request;
    std::shared_ptr<MapRenderJobState> m_state;
    MapRenderNews* m_news;
    quint64 m_token;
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
