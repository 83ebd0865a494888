#include "database/tools/frame/ZrWorkerRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "app/progress/ZrBusyGuard.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"

namespace zrtool {

bool WorkerStep(ZrDataBase& db, long long done, long long total)
{
    double fraction = 0.0;
    if (total > 0)
        fraction = std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
    db.SetProgress(fraction);
    return db.ProgressCancel() == 0;
}

ZrWorkerResult RunOnWorker(ZrDataBase& db, const std::function<void(ZrDataBase&)>& work,
                           const ZrWorkerOptions& options)
{
    std::optional<ZrToolRun> ownRun;
    std::optional<ZrBusyGuard> busy;
    ZrToolRun* run = options.run;
    if (!run && options.changesDatabase)
        run = &ownRun.emplace(db, options.busyKey);
    else if (!run && options.busyKey)
        busy.emplace(options.busyKey);
    if (run)
        for (const auto& [other, key] : options.alsoChanges)
            if (other)
                run->Include(*other, key);
    const double scale = options.progressInPercent ? 0.01 : 1.0;
    if (options.prepare && !options.prepare(db)) {
        if (run)
            run->Cancel();
        return ZrWorkerResult::Cancelled;
    }
    // The flags are reset before the work starts; the dialog is made while
    // the work already runs (making the first one of a session takes a
    // while).
    db.ProgressCancel(0);
    db.ProgressFinished(0);
    db.SetProgress(0);
    std::atomic<bool> threw{false};
    // The end of the work wakes the polling loop at once rather than at its
    // next poll.
    struct WorkerEnd {
        std::mutex mutex;
        std::condition_variable signal;
        bool done = false;
    } end;
    std::thread worker;
    try {
        worker = std::thread([&db, &work, &threw, &end]() {
            try {
                if (work)
                    work(db);
            } catch (...) {
                threw = true;
            }
            db.ProgressFinished(1);
            {
                std::lock_guard<std::mutex> lock(end.mutex);
                end.done = true;
            }
            end.signal.notify_all();
        });
    } catch (...) {
        // No thread could be started: nothing ran.
        if (run)
            run->Cancel();
        return ZrWorkerResult::Cancelled;
    }
    CDlgProgressVastel* dlg = nullptr;
    try {
        dlg = CDlgProgressVastel::OpenOverRunningWork(options.parent, &db, 100, 0);
    } catch (...) {
        // No dialog: the work is stopped and undone.
        db.ProgressCancel(1);
        worker.join();
        db.ProgressCancel(0);
        if (run)
            run->Cancel();
        return ZrWorkerResult::Cancelled;
    }
    // The UI thread only reads the three shared values until the worker ends.
    // The display is polled at least once, also when the work ended before
    // the first look, so a cancel pressed meanwhile is never missed.
    for (;;) {
        const double p = db.GetProgress() * scale;
        const int percent = std::isfinite(p) ? static_cast<int>(std::clamp(p, 0.0, 1.0) * 100.0) : 0;
        dlg->SetPos(percent);
        if (options.onPoll)
            options.onPoll(*dlg);
        if (db.ProgressFinished() != 0)
            break;
        std::unique_lock<std::mutex> lock(end.mutex);
        end.signal.wait_for(lock, std::chrono::milliseconds(std::max(1, options.pollMs)), [&end] { return end.done; });
    }
    worker.join();
    const bool cancelled = dlg->IsCancelled() || db.ProgressCancel() != 0 || threw;
    if (!cancelled)
        dlg->SetPos(100);
    CDlgProgressVastel::Close(dlg, cancelled ? 0 : 100);
    db.ProgressCancel(0);
    if (cancelled) {
        if (run)
            run->Cancel();
        return ZrWorkerResult::Cancelled;
    }
    if (run && !options.run)
        run->Commit();
    return ZrWorkerResult::Completed;
}

} // namespace zrtool
