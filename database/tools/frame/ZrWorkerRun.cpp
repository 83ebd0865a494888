#include "database/tools/frame/ZrWorkerRun.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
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
    CDlgProgressVastel* dlg = CDlgProgressVastel::Open(options.parent, &db, 100, 0);
    db.SetProgress(0);
    std::atomic<bool> threw{false};
    std::thread worker;
    try {
        worker = std::thread([&db, &work, &threw]() {
            try {
                if (work)
                    work(db);
            } catch (...) {
                threw = true;
            }
            db.ProgressFinished(1);
        });
    } catch (...) {
        // No thread could be started: nothing ran.
        CDlgProgressVastel::Close(dlg, 0);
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
        QThread::msleep(static_cast<unsigned long>(std::max(1, options.pollMs)));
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
