#pragma once
// One background render of a map page: the paper border and the page drawn
// into a fresh image on a worker thread, on a copy of the page's draw
// context whose feedback carries the cancel flag. The view that started the
// job keeps its state; the worker hands the finished state back by a queued
// call and then marks it done, so a view that waits for the job (an edit, the
// view's end) knows the worker no longer touches the page.
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"

#include <QImage>
#include <QPoint>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QRunnable;
class QThreadPool;

namespace zr::model {
class ZrBasemap;
}

namespace zr {

// The transform an image was drawn at.
struct MapImageTransform {
    double zoom = 1.0;
    QPoint origin;
    model::ZrRect client;
    qreal dpr = 1.0;
    bool valid = false;
};

class MapRenderJobState {
public:
    model::MapRenderFeedback feedback;
    MapImageTransform transform;
    // Set by the worker before it hands the state back.
    QImage image;
    bool completed = false; // drawn to the end (not cancelled, not failed)
    double elapsedMs = 0.0;

    // Blocks until the worker has finished with the page; false on timeout
    // (a negative timeout waits for ever).
    bool WaitDone(int timeoutMs);
    bool IsDone();
    void MarkDone();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
};

// What the worker draws: the border (may be empty) then the page.
struct MapRenderRequest {
    model::ZrBasemap* page = nullptr;
    model::MapDrawContext context; // a copy; its painter is the job's own
    std::function<void(QPainter&, const model::MapDrawContext&)> drawBorder;
    std::shared_ptr<std::mutex> pageLock; // one drawing of a page at a time
};

// Draws the request into state (image, completed, elapsed) on this thread.
// Used by the worker and by the inline render of a fast page.
void RenderMapPage(MapRenderRequest& request, MapRenderJobState& state);

// Starts the job on the map render pool. deliver is called on the worker
// once the image is ready (it posts to the view); the state is marked done
// right after.
void StartMapRenderJob(MapRenderRequest request, std::shared_ptr<MapRenderJobState> state,
                       std::function<void(std::shared_ptr<MapRenderJobState>)> deliver);

// The lock that keeps two drawings of one page apart (their grid layers'
// display images are shared).
std::shared_ptr<std::mutex> MapPageDrawLock(const model::ZrBasemap* page);

} // namespace zr
