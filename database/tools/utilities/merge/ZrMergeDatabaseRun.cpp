/*
 * Carries out a merge request: each path is resolved to an open or temporary database, the raw
 * database receives the merged sources, and the caller learns whether that completed, was
 * cancelled or failed. OpenForMerge does the resolving, and RunDatabaseMerge drives the rest in a
 * fixed order: raw database, sources, tool run, merge, save, commit. The later steps depend on
 * that order, since a run can be cancelled only until it is committed.
 */
#include "database/tools/utilities/merge/ZrMergeDatabaseRun.h"

#include <QMessageBox>

#include <memory>
#include <vector>

#include "database/columns/ZrDialogText.h"
#include "database/frame/CChildFrame.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace zrmergedb {

namespace {

QString MergeCaption()
{
    return Lang("Merge Databases", "合并数据库");
}

void MergeError(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, MergeCaption(), QMessageBox::Ok, QMessageBox::Critical, parent);
}

// A database by path: the launching one when it is that file, else the
// window's or a temporary one.
struct MergeOpened {
    // Stays null when the path is the launching database; otherwise it must live as long as db is
    // in use, because db was obtained from it.
    std::unique_ptr<zrtool::ZrSecondDatabase> second;
    ZrDataBase* db = nullptr;
    const void* busyKey = nullptr;
    CChildFrame* window = nullptr;
    bool temporary = false;
};

bool OpenForMerge(CMainFrame* frame, ZrDataBase& launching, const void* launchingBusy, const QString& path,
                  MergeOpened& out)
{
    // Tested first, so the launching database is used as the object already in memory and not
    // opened a second time from its path.
    if (zrtool::IsSameFile(path, launching.GetDbPath())) {
        out.db = &launching;
        out.busyKey = launchingBusy;
        out.window = zrtool::DatabaseWindowShowing(frame, path, true);
        return true;
    }
    out.second = std::make_unique<zrtool::ZrSecondDatabase>();
    if (!out.second->Open(frame, path))
        return false;
    out.db = out.second->Get();
    out.busyKey = out.second->BusyKey();
    out.window = out.second->Window();
    out.temporary = out.second->IsTemporary();
    return true;
}

} // namespace

QString UnsupportedFileText()
{
    return Lang("Unsupported data file!", "不支持的数据文件！");
}

MergeEnd RunDatabaseMerge(CMainFrame* frame, ZrDataBase& launching, const void* launchingBusy,
                          const MergeRequest& request, const zr::ZrToolProgress& progress, QWidget* parent,
                          CChildFrame** rawWindow)
{
    if (rawWindow)
        *rawWindow = nullptr;
    MergeOpened raw;
    if (!OpenForMerge(frame, launching, launchingBusy, request.rawPath, raw)) {
        MergeError(UnsupportedFileText(), parent);
        return MergeEnd::Failed;
    }
    // Handed out before the merge starts, so the caller has the window after a cancel or a failed
    // merge as well.
    if (rawWindow)
        *rawWindow = raw.window;

    // The sources, read before anything changes; an unreadable one is told
    // and left out. The raw database itself never merges into itself.
    std::vector<MergeOpened> sources(size_t(request.mergePaths.size()));
    // Holds one entry for each merge path, in the same order, with null for a path that is left
    // out. Three paths with an unreadable second one give database, null, database.
    std::vector<ZrDataBase*> sourceDbs;
    for (qsizetype v = 0; v < request.mergePaths.size(); ++v) {
        MergeOpened& s = sources[size_t(v)];
        if (zrtool::IsSameFile(request.mergePaths[v], request.rawPath)) {
            sourceDbs.push_back(nullptr);
            continue;
        }
        if (!OpenForMerge(frame, launching, launchingBusy, request.mergePaths[v], s)) {
            MergeError(UnsupportedFileText(), parent);
            sourceDbs.push_back(nullptr);
            continue;
        }
        // Two paths that did not compare as the same file can still lead to the same object, and
        // this keeps the target out of its own sources.
        sourceDbs.push_back(s.db == raw.db ? nullptr : s.db);
    }

    // One run: the launching database and a raw database of a window both
    // return to their checkpoints on a cancel or failure.
    zrtool::ZrToolRun run(launching, launchingBusy);
    // The launching database also counts as not temporary, so it can be passed here although the
    // run already holds it.
    if (!raw.temporary)
        run.Include(*raw.db, raw.busyKey);
    zrtool::ZrStepper stepper(progress);
    stepper.Begin(Lang("Database Merge...", "数据库合并..."), 500);
    stepper.Step(0, 100);
    DatabaseProcessor processor(raw.db, &stepper);
    const int merged = processor.MergeDatabase(sourceDbs, request.lineChoice, request.columnChoice, request.mode);
    stepper.End();
    // Only 1 is a complete merge. The run is cancelled before the stepper is asked whether the
    // user stopped it, so the databases are restored before a message box opens.
    if (merged != 1) {
        run.Cancel();
        if (stepper.Cancelled())
            return MergeEnd::Cancelled;
        MergeError(processor.FailureText().isEmpty()
                       ? Lang("The databases could not be merged.", "无法合并数据库。")
                       : processor.FailureText(),
                   parent);
        return MergeEnd::Failed;
    }
    // Saving comes before Commit, so a failed save can still cancel the run. A raw database that
    // is not temporary is left changed in memory, unsaved.
    if (raw.temporary && !raw.db->SaveFile()) {
        const QString why = raw.db->GetLastError();
        run.Cancel();
        MergeError(Lang("The merged database %1 could not be saved; the file is unchanged.",
                        "无法保存合并后的数据库%1，文件未改变。")
                           .arg(request.rawPath)
                       + (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
                   parent);
        return MergeEnd::Failed;
    }
    run.Commit();
    return MergeEnd::Merged;
}

} // namespace zrmergedb
