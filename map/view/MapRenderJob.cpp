#include "map/view/MapRenderJob.h"

#include "map/model/ZrBasemap.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <map>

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

class MapRenderRunnable final : public QRunnable {
public:
    MapRenderRunnable(MapRenderRequest request, std::shared_ptr<MapRenderJobState> state,
                      std::function<void(std::shared_ptr<MapRenderJobState>)> deliver)
        : m_request(std::move(request)), m_state(std::move(state)), m_deliver(std::move(deliver))
    {
        setAutoDelete(true);
    }

    void run() override
    {
        if (!m_state->feedback.IsCancelled())
            RenderMapPage(m_request, *m_state);
        if (m_deliver)
            m_deliver(m_state);
        m_state->MarkDone();
    }

private:
    MapRenderRequest m_request;
    std::shared_ptr<MapRenderJobState> m_state;
    std::function<void(std::shared_ptr<MapRenderJobState>)> m_deliver;
};

} // namespace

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
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull() || !request.page)
        return;
    image.setDevicePixelRatio(t.dpr);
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
    if (request.drawBorder)
        request.drawBorder(painter, ctx);
    const bool ok = request.page->Draw(&painter, &ctx);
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

void StartMapRenderJob(MapRenderRequest request, std::shared_ptr<MapRenderJobState> state,
                       std::function<void(std::shared_ptr<MapRenderJobState>)> deliver)
{
    MapRenderPool().start(new MapRenderRunnable(std::move(request), std::move(state), std::move(deliver)));
}

std::shared_ptr<std::mutex> MapPageDrawLock(const model::ZrBasemap* page)
{
    // User-interface thread only. Entries stay: a page address used again
    // simply shares its lock.
    static std::map<const model::ZrBasemap*, std::shared_ptr<std::mutex>> locks;
    auto& lock = locks[page];
    if (!lock)
        lock = std::make_shared<std::mutex>();
    return lock;
}

} // namespace zr
