/*
 * Carries out listing, lookup, hiding, showing, closing, deleting and renaming for whichever kind
 * of file window a ZrFileWindowKind describes. The lookups and the operations on all windows start
 * from FileWindowsOfKind, which filters the main frame's children afresh on each call, so no
 * window list is kept. For a new file, ClearNewFileTarget comes before its window is made and
 * SaveNewFileWindow after. ZrBackupOffer alone keeps state between calls: the answer that carries
 * through a batch of opens.
 */
#include "map/frame/ZrFileWindowKinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

#include "app/CMainFrame.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "app/workspace/CZrProTreeCtrl.h"
#include "platform/archive/AtomicFile.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

// A null frame or a kind without a type matches nothing, so callers may pass the result of another
// lookup unchecked.
ZrFileFrame* OfKind(const ZrFileWindowKind& kind, ZrChildFrame* frame)
{
    if (!frame || !kind.type || !kind.type->cast(frame))
        return nullptr;
    return ZrFileFrame::From(frame);
}

// The windows of the kind, each guarded: closing one may take others with it.
std::vector<QPointer<ZrFileFrame>> Guarded(const CMainFrame& frame, const ZrFileWindowKind& kind, bool visibleOnly)
{
    // The list is complete before the caller closes anything, and an entry turns null when its
    // window is destroyed. Callers must test each entry before use.
    std::vector<QPointer<ZrFileFrame>> out;
    for (ZrFileFrame* w : FileWindowsOfKind(frame, kind, visibleOnly))
        out.emplace_back(w);
    return out;
}

// The window leaves the screen: its dialogs first, no minimized or
// maximized state left to come back with.
void HideOne(const ZrFileWindowKind& kind, ZrFileFrame* window)
{
    if (kind.letGo)
        kind.letGo(window);
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window->hide();
    // The tree item stays, as the window and its document are still open. Whoever shows the window
    // again must set the kind's shownImage.
    window->SetTreeImage(kTreeImageHidden);
}

} // namespace

// The pointers are borrowed and hold only until a window is destroyed. A loop that can close
// windows must go through Guarded instead.
std::vector<ZrFileFrame*> FileWindowsOfKind(const CMainFrame& frame, const ZrFileWindowKind& kind, bool visibleOnly)
{
    std::vector<ZrFileFrame*> out;
    for (ZrChildFrame* f : frame.ChildFramesInZOrder())
        if (ZrFileFrame* w = OfKind(kind, f); w && (!visibleOnly || frame.IsFrameVisible(w)))
            out.push_back(w);
    return out;
}

ZrFileFrame* FindFileWindowOfKind(const CMainFrame& frame, const ZrFileWindowKind& kind, const QString& path,
                                  bool visibleOnly)
{
    if (path.isEmpty() || !kind.sameFile)
        return nullptr;
    for (ZrFileFrame* w : FileWindowsOfKind(frame, kind, visibleOnly))
        if (kind.sameFile(w->MapPath(), path))
            return w;
    return nullptr;
}

// A tree selection of another kind does not end the search. With a map selected in the tree and a
// window of this kind active, the active window is the result.
ZrFileFrame* SelectedFileWindowOfKind(const CMainFrame& frame, const ZrFileWindowKind& kind)
{
    if (CWorkSpaceBar* bar = frame.WorkspaceBar())
        if (ZrFileFrame* w = OfKind(kind, bar->Tree()->SelectedFrame()))
            return w;
    return OfKind(kind, frame.ActiveChildFrame());
}

bool BringFileWindowForward(CMainFrame& frame, const ZrFileWindowKind& kind, const QString& path)
{
    // Hidden windows are searched too: the close box only hides a window, so its file may be open
    // with nothing on the screen.
    ZrFileFrame* w = FindFileWindowOfKind(frame, kind, path, false);
    if (!w)
        return false;
    // A window that is visible already is left as it is, since showNormal would undo its maximized
    // state.
    if (!frame.IsFrameVisible(w)) {
        w->showNormal();
        w->SetTreeImage(kind.shownImage);
    }
    frame.ActivateChildFrame(w);
    return true;
}

bool ClearNewFileTarget(CMainFrame& frame, const ZrFileWindowKind& kind, const QString& path,
                        const QString& openQuestion, const QString& openCaption, const QString& fileQuestion,
                        const QString& caption)
{
    // At most one question is asked. An open window is the stronger case, and agreeing to lose it
    // also covers the file on disk.
    if (ZrFileFrame* open = FindFileWindowOfKind(frame, kind, path, false)) {
        if (ZrMessageBox::Show(openQuestion.arg(QFileInfo(path).fileName()), openCaption,
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning, &frame)
            != QMessageBox::Ok)
            return false;
        // The file is replaced: its window goes without saving, the file
        // stays until the new one is written over it.
        if (!open->CloseWithoutSaving())
            return false;
    } else if (QFileInfo::exists(path)) {
        if (ZrMessageBox::Show(fileQuestion.arg(QDir::toNativeSeparators(path)), caption,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Information, &frame)
            != QMessageBox::Yes)
            return false;
    }
    // A file another program holds is not written over.
    return !RefuseHeldTarget(path, caption, &frame);
}

void SaveNewFileWindow(ZrFileFrame* window, const QString& path)
{
    if (!window)
        return;
    window->SaveMap();
    // The lock comes after the save because LockMapFile fails on a missing file, and a new file
    // may exist only once it is saved.
    if (!window->IsMapFileLocked())
        window->LockMapFile(path);
}

void ReportFailedOpen(CMainFrame& frame, const QString& path, const QString& error, const QString& message)
{
    // The empty file has been reported by the document itself.
    const QFileInfo info(path);
    // The error is compared word for word, so this text must change together with the document's
    // own message.
    if (!error.isEmpty() && info.exists() && info.size() != 0 && error != QStringLiteral("The opened file is empty!"))
        ZrMessageBox::Warning(message.arg(QDir::toNativeSeparators(path), error), CMainFrame::AppTitle(), &frame);
}

bool RenameFileWindow(ZrFileFrame* window, const QString& typed, const QString& extension, QString& finalName,
                      const std::function<bool(QString&)>& rename)
{
    if (!window)
        return false;
    QString name = typed.trimmed();
    if (!HasExtension(name, extension))
        name += extension;
    // With ".ext" as the extension, " dome " typed for "Dome.ext" becomes "dome.ext". That matches
    // ignoring case, so finalName is "Dome.ext" and the result is false, as no file was renamed.
    if (name.compare(window->MapName(), Qt::CaseInsensitive) == 0) {
        finalName = window->MapName();
        return false;
    }
    if (!rename || !rename(name))
        return false;
    finalName = name;
    return true;
}

void HideFileWindow(CMainFrame& frame, const ZrFileWindowKind& kind, ZrFileFrame* window)
{
    if (!window)
        return;
    // The successor is looked up while the window is still shown and has its place in the order.
    ZrChildFrame* next = frame.NextVisibleChildFrame(window);
    HideOne(kind, window);
    if (next && !next->isHidden()) {
        next->show();
        frame.ActivateChildFrame(next);
    }
}

void HideAllFileWindows(CMainFrame& frame, const ZrFileWindowKind& kind)
{
    // Only visible windows are listed, so letGo does not run again for one already hidden. Unlike
    // HideFileWindow, no other window is activated afterwards.
    for (const auto& w : Guarded(frame, kind, true))
        if (w)
            HideOne(kind, w);
}

void ShowAllFileWindows(CMainFrame& frame, const ZrFileWindowKind& kind)
{
    for (ZrFileFrame* w : FileWindowsOfKind(frame, kind, false)) {
        // Windows already on the screen are included, so a maximized or minimized one also returns
        // to its normal size.
        w->showNormal();
        w->SetTreeImage(kind.shownImage);
    }
}

bool CloseAllFileWindows(CMainFrame& frame, const ZrFileWindowKind& kind)
{
    // Nothing is rolled back. If the user cancels at the second of three windows, the first stays
    // closed and the other two stay open.
    for (const auto& w : Guarded(frame, kind, false))
        if (w && !w->CloseMap())
            return false;
    return true;
}

bool DeleteAllFileWindows(CMainFrame& frame, const ZrFileWindowKind& kind)
{
    bool all = true;
    for (const auto& w : Guarded(frame, kind, false))
        if (w && !w->DeleteMapFile())
            all = false;
    return all;
}

void ZrBackupOffer::Offer(CMainFrame& frame, const QString& path, int recoveryMode, const QString& question)
{
    // The backup of a file another program holds is that session's live
    // backup, not the remains of a crash.
    if (ZrDocumentLock::IsHeldAnywhere(path) || !QFileInfo::exists(BackupPath(path)))
        return;
    bool restore = recoveryMode == kFileRecoveryRestore;
    // Only a restore that succeeded is remembered. With three backups answered No, then Yes, the
    // second is restored and the third follows without a question; after a No the next file is
    // asked about again.
    if (recoveryMode == kFileRecoveryAsk)
        restore = m_answer == 1 || ZrMessageBox::AskYesNo(question, CMainFrame::AppTitle(), &frame);
    if (!restore)
        return;
    // One rename: there is never a moment without either file.
    QString error;
    if (!RecoverFromBackup(path, &error)) {
        ZrMessageBox::Warning(error, CMainFrame::AppTitle(), &frame);
    } else if (recoveryMode == kFileRecoveryAsk) {
        m_answer = 1;
        if (!m_inBatch)
            ScheduleBatchEnd(frame);
    }
}

void ZrBackupOffer::EndBatch()
{
    m_inBatch = false;
    m_answer = 0;
}

void ZrBackupOffer::ScheduleBatchEnd(CMainFrame& frame)
{
    if (m_answer == 0 || m_endScheduled)
        return;
    m_endScheduled = true;
    QObject* context = QCoreApplication::instance() ? QCoreApplication::instance() : static_cast<QObject*>(&frame);
    // The zero timer fires when control is back in the event loop, so opens made within one event
    // share the answer. The lambda holds a bare `this` and its context is not this object, so the
    // offer must outlive the queued call.
    QTimer::singleShot(0, context, [this] {
        m_endScheduled = false;
        m_answer = 0;
    });
}

void RegisterFileTreeCommands(CMainFrame& f, const ZrFileWindowKind& kind, const ZrFileTreeCommandIds& ids,
                              std::function<void()> newFile, std::function<void()> open)
{
    const auto withProject = [&f] { return f.IsProjectOpen(); };
    // The kind is captured by value, so the caller's object may go. The frame is captured by
    // reference and must outlive the commands.
    const auto any = [&f, kind] { return !FileWindowsOfKind(f, kind, false).empty(); };
    // The window is looked up at each call and not stored. The commands test for null again
    // because the selection can change after the enabled test.
    const auto selected = [&f, kind] { return SelectedFileWindowOfKind(f, kind); };
    const auto hasSelected = [selected] { return selected() != nullptr; };
    f.RegisterCommand(ids.newFile, std::move(newFile), withProject);
    f.RegisterCommand(ids.open, std::move(open), withProject);
    f.RegisterCommand(ids.hideAll, [&f, kind] { HideAllFileWindows(f, kind); }, any);
    f.RegisterCommand(ids.showAll, [&f, kind] { ShowAllFileWindows(f, kind); }, any);
    f.RegisterCommand(ids.closeAll, [&f, kind] { CloseAllFileWindows(f, kind); }, any);
    f.RegisterCommand(ids.deleteAll, [&f, kind] { DeleteAllFileWindows(f, kind); }, any);
    f.RegisterCommand(ids.clone, [selected] {
        if (ZrFileFrame* w = selected())
            w->CloneMap();
    }, hasSelected);
    f.RegisterCommand(ids.hide, [&f, kind, selected] {
        if (ZrFileFrame* w = selected())
            HideFileWindow(f, kind, w);
    }, hasSelected);
    f.RegisterCommand(ids.close, [selected] {
        if (ZrFileFrame* w = selected())
            w->CloseMap();
    }, hasSelected);
    f.RegisterCommand(ids.remove, [selected] {
        if (ZrFileFrame* w = selected())
            w->DeleteMapFile();
    }, hasSelected);
}

bool HookFileTreeCategory(CMainFrame& frame, const QString& category, std::function<bool(const QString&)> open,
                          std::function<bool(ZrChildFrame*, const QString&, QString&)> rename)
{
    // Both functions are taken by value, so a caller that moved them in must supply them again
    // when it retries after false.
    if (!frame.WorkspaceBar())
        return false;
    auto* host = dynamic_cast<ZrFrameWorkspaceHost*>(frame.WorkspaceBar()->Host());
    if (!host)
        return false;
    host->SetOpener(category, std::move(open));
    host->SetRenamer(category, std::move(rename));
    return true;
}

} // namespace zr
