#pragma once
// Progress form B: a tool's work on a worker thread, watched from the UI
// thread with CDlgProgressVastel.
//
// The worker and the UI thread share the database only through its progress
// value, cancel flag and finished flag: the work sets SetProgress(fraction
// 0..1) after each unit and returns at once when ProgressCancel() is set;
// RunOnWorker sets ProgressFinished(1) after the work returned (also when it
// threw). The UI thread polls the progress into the dialog, whose Cancel sets
// the cancel flag; it never touches the database while the worker runs.
//
// The run takes the tool checkpoint before the work starts; after a cancel it
// returns the database to it (the user's earlier unsaved edits included).
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;
class ZrDataBase;
class CDlgProgressVastel;

namespace zrtool {

class ZrToolRun;

enum class ZrWorkerResult {
    Completed, // the work ran to its end; its changes stay (checkpoint ended)
    Cancelled  // the user cancelled; the database is as it was before the run
};

struct ZrWorkerOptions {
    // Parent of the progress dialog.
    QWidget* parent = nullptr;
    // Called on the UI thread on every poll with the dialog (tests press its
    // Cancel from here). Null: nothing.
    std::function<void(CDlgProgressVastel&)> onPoll;
    // Milliseconds between two polls.
    int pollMs = 20;
    // The database window's document, busy for the run (null: none).
    const void* busyKey = nullptr;
    // Called on the UI thread after the checkpoint, before the worker starts:
    // the place for the checks that may tell the user something and for
    // columns the work needs (undone with the run). False ends the run as
    // Cancelled (the database restored) without starting the worker.
    std::function<bool(ZrDataBase&)> prepare;

    // A tool run the caller opened before it prepared the work on the UI
    // thread (columns deleted or added there): the work then belongs to it,
    // a cancel returns to its checkpoint and the caller commits it. Null: the
    // run opens and ends a tool run of its own.
    ZrToolRun* run = nullptr;

    // False for work that only reads the database (writing a new file from
    // it): no checkpoint is taken and a cancel resumes nothing.
    bool changesDatabase = true;
    // The work reports progress in percent (0..100) instead of a fraction.
    bool progressInPercent = false;
    // Other databases the work changes (with their windows' documents, may
    // be null): each gets a checkpoint of the run and is resumed with the
    // first on a cancel (see ZrToolRun::Include).
    std::vector<std::pair<ZrDataBase*, const void*>> alsoChanges;
};

// Runs `work` on a worker thread over `db` with the progress dialog and waits
// for it (keeping the UI alive). `work` runs on the worker thread and must
// follow the protocol above. A work that throws ends as Cancelled (the
// database restored).
ZrWorkerResult RunOnWorker(ZrDataBase& db, const std::function<void(ZrDataBase&)>& work,
                           const ZrWorkerOptions& options = {});

// For a work's inner loop: sets the progress to done/total (0 when total is
// not positive) and answers false once the cancel flag is set.
bool WorkerStep(ZrDataBase& db, long long done, long long total);

} // namespace zrtool
