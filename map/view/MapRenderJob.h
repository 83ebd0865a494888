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
class ZrBase;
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
    quint64 generation = 0; // of the page contents drawn
    // Set by the worker before it hands the state back.
    QImage image;
    bool completed = false; // drawn to the end (not cancelled, not failed)
    double elapsedMs = 0.0;

    // Every hand-over between the threads goes through this state's mutex,
    // so the results are seen whole (and a race detector sees why):
    // - Publish (user-interface thread) after the job is set up, Acquire
    //   (worker) before it reads the job;
    // - MarkFinished (worker) once the results are stored, IsFinished
    //   (user-interface thread) before it reads them;
    // - MarkDone (worker) once it touches neither the page nor the view.
    void Publish();
    void Acquire();
    void MarkFinished();
    bool IsFinished();
    // Blocks until the worker is done; false on timeout (a negative timeout
    // waits for ever).
    bool WaitDone(int timeoutMs);
    bool IsDone();
    void MarkDone();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_published = false;
    bool m_finished = false;
    bool m_done = false;
};

// What the worker draws: the border (may be empty) then the page.
struct MapRenderRequest {
    model::ZrBase* page = nullptr;
    model::MapDrawContext context; // a copy; its painter is the job's own
    std::function<void(QPainter&, const model::MapDrawContext&)> drawBorder;
    std::shared_ptr<std::mutex> pageLock; // one drawing of a page at a time
    // The last image of the same page contents at the same zoom: after a pan
    // it is shifted and only the strips it does not cover are drawn.
    QImage base;
    MapImageTransform baseTransform;
};

// Draws the request into state (image, completed, elapsed) on this thread.
// Used by the worker and by the inline render of a fast page.
void RenderMapPage(MapRenderRequest& request, MapRenderJobState& state);

// Starts the job on the map render pool. Once the results are stored the
// worker posts a queued call of receiver's method (no arguments); the
// receiver must wait for the job to be done before it goes away.
void StartMapRenderJob(MapRenderRequest request, std::shared_ptr<MapRenderJobState> state, QObject* receiver,
                       const char* method);

// The lock that keeps two drawings of one page apart (their grid layers'
// display images are shared).
std::shared_ptr<std::mutex> MapPageDrawLock(const model::ZrBase* page);

} // namespace zr
