/*
 * Carries a document window through the life of its file: locking, timed backups, saving, cloning,
 * renaming, deleting and closing. SetMapFile sets name, path and backup path together, and the
 * other operations work from these three, while the document itself writes the data and holds the
 * lock. Operations that change or close the file first let the document refuse while it is busy.
 * Rename and delete release the lock before the file moves and take it again if the move fails.
 * CloseMap settles unsaved changes and then, like DeleteMapFile, ends in CloseWithoutSaving, which
 * stops the timer, releases the lock and removes the backup.
 */
#include "map/frame/ZrFileFrame.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "app/CMainFrame.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrFileDocument.h"
#include "platform/ui/ZrUiSeams.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr {

namespace {

QString FileFrameMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The folder part of a window's path: the path less the name at its end.
QString FileFrameFolder(const QString& path, const QString& name)
{
    // Path "/maps/a.map" with name "a.map" gives "/maps/". The separator stays on, because callers
    // append a file name directly.
    if (!name.isEmpty() && path.endsWith(name))
        return path.left(path.size() - name.size());
    // Taken when the path does not end in the name. QFileInfo gives "/maps" without a final
    // separator but "/" for the root, hence the test before one is added.
    const QString dir = QFileInfo(path).path();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// A file is held by a document of this process or by another program.
bool FileFrameFileHeld(const QString& path)
{
    return ZrDocumentLock::IsOpenInProcess(path) || ZrDocumentLock::IsLockedByOtherProcess(path);
}

// Renames without ever replacing what lies at `to` (a file that appeared
// since the name was checked, a link): false with the reason otherwise.
bool FileFrameRenameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    // With RENAME_NOREPLACE the kernel tests the target and renames in one step, and fails with
    // EEXIST when the name is taken.
    int rc = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE);
    // EINVAL comes from a file system that does not know the flag, ENOSYS from a kernel without
    // the call. Any other error is final and goes to the caller.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: check, then rename.
        struct stat st {};
        // lstat looks at the link itself, so a link whose target is gone still counts as a taken
        // name. In that case rc stays non-zero and the EEXIST set here becomes the reported
        // reason.
        if (::lstat(b.constData(), &st) == 0)
            errno = EEXIST;
        else
            rc = ::rename(a.constData(), b.constData());
    }
    if (rc != 0 && error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return rc == 0;
}

} // namespace

ZrFileFrame::ZrFileFrame(CMainFrame& main, ZrDocKind kind, bool hasOwnFile)
    : ZrChildFrame(kind), m_main(&main), m_hasOwnFile(hasOwnFile)
{
    // The close box only hides a document window; its document stays open.
    SetHidesOnClose(true);
    // Only prepared here; no backup is written until StartBackupTimer is called. As a child of the
    // window the timer is deleted with it.
    m_backupTimer = new QTimer(this);
    m_backupTimer->setInterval(kBackupIntervalMs);
    connect(m_backupTimer, &QTimer::timeout, this, &ZrFileFrame::OnBackupTimer);
}

ZrFileFrame::~ZrFileFrame()
{
    // Also runs after CloseWithoutSaving has removed the backup; removing a file that is already
    // gone merely returns false.
    m_backupTimer->stop();
    // However the window ends (its close, the project's end), a document it
    // backed up leaves no backup behind; one shown read-only never wrote
    // one, and the backup beside it belongs to the program that holds it.
    if (HasOwnFile() && !m_backupPath.isEmpty()) {
        const ZrFileDocument* doc = GetFileDoc();
        if (doc && !doc->IsReadOnly())
            QFile::remove(m_backupPath);
    }
}

ZrFileFrame* ZrFileFrame::From(ZrChildFrame* frame) { return qobject_cast<ZrFileFrame*>(frame); }

const ZrFileFrame* ZrFileFrame::From(const ZrChildFrame* frame) { return qobject_cast<const ZrFileFrame*>(frame); }

ZrFileDocument* ZrFileFrame::GetFileDoc() const { return qobject_cast<ZrFileDocument*>(GetDocument()); }

// Starting a timer that already runs begins its interval anew.
void ZrFileFrame::StartBackupTimer() { m_backupTimer->start(); }

void ZrFileFrame::ShowReadOnlyNotice()
{
    // Does nothing for a document that can be written, so callers need not test first. The
    // document's own error text is preferred; the general sentence stands in when there is none.
    const ZrFileDocument* doc = GetFileDoc();
    if (!doc || !doc->IsReadOnly() || !m_main)
        return;
    // Two programs writing one file would overwrite each other: the user
    // learns why this one cannot save.
    const QString why = doc->LastError().isEmpty()
                            ? FileFrameMsg("%1 is in use by another program; it is opened read-only.",
                                           "%1 正被其他程序使用，已以只读方式打开。")
                                  .arg(QDir::toNativeSeparators(m_path))
                            : doc->LastError();
    ZrMessageBox::Show(why, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Information, m_main);
}

void ZrFileFrame::ActivateTreeItem(int image)
{
    if (!m_main)
        return;
    if (CWorkSpaceBar* bar = m_main->WorkspaceBar()) {
        CZrProTreeCtrl* tree = bar->Tree();
        // A window without an item in the tree is passed over. The image changes only while the
        // window is visible, and an item that is already current is not selected a second time.
        if (QTreeWidgetItem* item = tree->ItemOf(this)) {
            if (m_main->IsFrameVisible(this))
                SetTreeImage(image);
            if (tree->currentItem() != item)
                tree->setCurrentItem(item);
            tree->RefreshItem(item);
        }
    }
}

QString ZrFileFrame::SaveQuestion() const
{
    return FileFrameMsg("Save the geological map %1?", "是否保存地质图%1？").arg(m_name);
}

QString ZrFileFrame::ProposedRename(const QString& folder, const QString& name) const
{
    return FreeRenameName(folder, name);
}

QString ZrFileFrame::CopyQuestion() const
{
    return FileFrameMsg("The map has been modified, whether to save it", "地图已修改，是否保存");
}

void ZrFileFrame::closeEvent(QCloseEvent* event)
{
    // Both answers are taken before the base class handles the event, while this window is still
    // shown and can still be the active one.
    const bool wasActive = m_main && m_main->ActiveChildFrame() == this;
    ZrChildFrame* next = wasActive ? m_main->NextVisibleChildFrame(this) : nullptr;
    ZrChildFrame::closeEvent(event);
    // An event that was not accepted together with a hidden window means the close box only hid
    // it, and then the next visible window comes to the front. A real close, or a window that
    // stayed visible, needs nothing here.
    if (event->isAccepted() || !isHidden() || !next)
        return;
    m_main->ActivateChildFrame(next);
}

// Changes only what the window knows: no file is moved and no lock changes hands. The backup path
// is derived from the new path, so a caller that still needs the old one must copy it before.
void ZrFileFrame::SetMapFile(const QString& name, const QString& path)
{
    m_name = name;
    m_path = path;
    m_backupPath = ZrFileDocument::BackupPath(path);
    setWindowTitle(name);
    if (m_main && m_main->WorkspaceBar()) {
        CZrProTreeCtrl* tree = m_main->WorkspaceBar()->Tree();
        tree->RefreshItem(tree->ItemOf(this));
    }
}

bool ZrFileFrame::LockMapFile(const QString& path)
{
    // Returns false without touching the lock when the window has no file of its own or the path
    // names no existing file. A map that was never written therefore stays unlocked.
    ZrFileDocument* doc = GetFileDoc();
    if (!doc || !HasOwnFile() || path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return doc->LockFile(path);
}

void ZrFileFrame::UnlockMapFile()
{
    if (ZrFileDocument* doc = GetFileDoc())
        doc->UnlockFile();
}

bool ZrFileFrame::IsMapFileLocked() const
{
    const ZrFileDocument* doc = GetFileDoc();
    return doc && doc->IsFileLocked();
}

void ZrFileFrame::ShowError(const QString& text, const QString& caption) const
{
    ZrMessageBox::Show(text, caption, QMessageBox::Ok, QMessageBox::Warning, m_main);
}

ZrChildFrame* ZrFileFrame::NextToActivate() const
{
    if (!m_main)
        return nullptr;
    // The window that should be in front once this one is gone: the following one if this is
    // active, otherwise the one that is active already. Can be null.
    ZrChildFrame* active = m_main->ActiveChildFrame();
    return active == this ? m_main->NextChildFrame(this) : active;
}

bool ZrFileFrame::CloseMap()
{
    // False means that the window is still open, because the document was busy, the user cancelled
    // or the save failed.
    ZrFileDocument* doc = GetFileDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return false;
    // Found before this window is activated for the question, which would change the answer. The
    // QPointer turns null if that window is destroyed while the message box runs its event loop.
    QPointer<ZrChildFrame> next = NextToActivate();
    // A grid window is never asked.
    if (doc && !IsSavable())
        doc->SetModifiedFlag(false);
    // The lock is a file of its own, so a save needs no release: the map
    // stays held while the question is open.
    if (m_main && !isHidden())
        m_main->ActivateChildFrame(this);
    if (doc && doc->IsModified()) {
        const auto answer =
            ZrMessageBox::Show(SaveQuestion(),
                               CMainFrame::AppTitle(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                               QMessageBox::Question, m_main);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            // A save that failed keeps the window, and the changes, open.
            if (!SaveMap())
                return false;
        } else {
            doc->SetModifiedFlag(false);
        }
    }
    // With the other window in front, CloseWithoutSaving no longer finds this one active and does
    // not choose a successor of its own.
    if (next && next != this && m_main)
        m_main->ActivateChildFrame(next);
    return CloseWithoutSaving();
}

bool ZrFileFrame::CloseWithoutSaving()
{
    // Asked again even after CloseMap and DeleteMapFile have asked, since work may have begun
    // while a message box was open, and other callers can come here directly.
    ZrFileDocument* doc = GetFileDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return false;
    if (m_main && m_main->ActiveChildFrame() == this) {
        if (ZrChildFrame* next = m_main->NextChildFrame(this))
            m_main->ActivateChildFrame(next);
    }
    // Stopped before the backup is removed, so no later tick writes a new one for a map that is
    // closing.
    m_backupTimer->stop();
    if (doc) {
        doc->SetModifiedFlag(false);
        // Read before the lock is released, so that the decision about the backup rests on the
        // state the map was open in. The backup beside a read-only map belongs to the program
        // holding the file.
        const bool readOnly = doc->IsReadOnly();
        UnlockMapFile();
        if (HasOwnFile() && !readOnly && !m_backupPath.isEmpty())
            QFile::remove(m_backupPath);
    }
    return CloseFrame(true);
}

bool ZrFileFrame::DeleteMapFile()
{
    // Moves the file to the trash and then closes the window. False means that the file was not
    // moved or the window could not be closed.
    ZrFileDocument* doc = GetFileDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return false;
    const QString caption = FileFrameMsg("Delete", "删除");
    // A map another program holds is not taken from under it.
    if (doc && HasOwnFile() && doc->IsReadOnly() && QFileInfo(m_path).isFile()) {
        ShowError(FileFrameMsg("%1 is in use by another program and cannot be deleted.",
                              "%1 正被其他程序使用，无法删除。")
                      .arg(QDir::toNativeSeparators(m_path)),
                  caption);
        return false;
    }
    if (m_main) {
        if (ZrChildFrame* next = m_main->NextChildFrame(this))
            m_main->ActivateChildFrame(next);
    }
    // A map with no file on disk is no error; the steps for the file are skipped and the window
    // just closes.
    if (QFileInfo(m_path).isFile()) {
        UnlockMapFile();
        if (CMainFrame::ShellDeleteFile(m_path, false) != 0) {
            // Still there: the window stays with it, holding it again.
            LockMapFile(m_path);
            ShowError(FileFrameMsg("%1 could not be moved to the trash.", "%1 无法移到回收站。")
                          .arg(QDir::toNativeSeparators(m_path)),
                      caption);
            return false;
        }
        // Removed only after the map itself has gone, so a failed delete leaves the backup in
        // place.
        if (HasOwnFile() && !m_backupPath.isEmpty())
            QFile::remove(m_backupPath);
    }
    if (doc) {
        doc->OnFileDeleted(m_path);
        doc->SetModifiedFlag(false);
    }
    return CloseWithoutSaving();
}

QString ZrFileFrame::FreeCloneName(const QString& folder, const QString& name)
{
    // `folder` must end with a separator. A name that is still free comes back unchanged, so the
    // caller has to notice when it equals the source.
    if (!QFileInfo::exists(folder + name))
        return name;
    // Split at the last dot: if "a.b.map" is taken, the base "a.b" and the ending "map" give
    // "a.b_1.map", then "a.b_2.map", until a name is free.
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    for (int n = 1; n > 0; ++n) {
        const QString candidate = QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(ext);
        if (!QFileInfo::exists(folder + candidate))
            return candidate;
    }
    return QString();
}

QString ZrFileFrame::FreeRenameName(const QString& folder, const QString& name)
{
    if (!QFileInfo::exists(folder + name))
        return name;
    // The last four characters count as the ending, dot included: "plan.map" splits into "plan"
    // and ".map". The clamps keep the lengths within names shorter than four characters.
    const QString base = name.left(std::max<qsizetype>(0, name.size() - 4));
    const QString ext = name.right(std::min<qsizetype>(4, name.size()));
    // Counting starts at 2, the taken name being the first: "plan(2).map", then "plan(3).map".
    for (int k = 2; k > 0; ++k) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(base).arg(k).arg(ext);
        if (!QFileInfo::exists(folder + candidate))
            return candidate;
    }
    return QString();
}

QString ZrFileFrame::FreeRenameNameAtDot(const QString& folder, const QString& name)
{
    if (!QFileInfo::exists(folder + name))
        return name;
    // Unlike FreeRenameName this takes an ending of any length: "plan.shape" becomes
    // "plan(2).shape". The ending keeps its dot, so "plan" without one becomes "plan(2)" with no
    // stray dot.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2; n > 0; ++n) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(ext);
        if (!QFileInfo::exists(folder + candidate))
            return candidate;
    }
    return QString();
}

bool ZrFileFrame::HasForbiddenCharacter(const QString& name)
{
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    // Control characters such as tab or line feed are refused along with the listed ones. An empty
    // name passes, which is why RenameMap tests for that itself.
    for (const QChar ch : name) {
        if (kForbidden.contains(ch) || ch.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString ZrFileFrame::CloneMap()
{
    // Returns the path of the copy, or an empty string when nothing was copied. The file on disk
    // is what gets copied, so after "No" the copy holds the last saved state.
    ZrFileDocument* doc = GetFileDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return QString();
    const QString caption = FileFrameMsg("Clone Database", "克隆数据库");
    if (HasOwnFile() && doc && doc->IsModified()) {
        if (ZrMessageBox::Show(CopyQuestion(),
                               caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, m_main)
            == QMessageBox::Yes) {
            // The copy would silently lack what the user asked to keep.
            if (!SaveMap())
                return QString();
        }
    }
    const QString folder = FileFrameFolder(m_path, m_name);
    const QString newName = FreeCloneName(folder, m_name);
    const QString newPath = folder + newName;
    // The two paths are equal when the map has no file on disk, because FreeCloneName then finds
    // its name free; this is reported like a failed copy. QFile::copy itself refuses to overwrite
    // an existing file.
    if (newName.isEmpty() || newPath == m_path || !QFile::copy(m_path, newPath)) {
        ShowError(FileFrameMsg("%1 could not be copied to %2.", "%1 无法复制到 %2。")
                      .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(newPath)),
                  caption);
        return QString();
    }
    OpenCopy(newPath);
    return newPath;
}

bool ZrFileFrame::RenameMap(QString& newName)
{
    // `newName` goes in as the wish and comes out as the name really given; it is left alone
    // whenever the result is false. Checks and questions come first, so until the lock is released
    // nothing has changed.
    ZrFileDocument* doc = GetFileDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return false;
    if (HasForbiddenCharacter(newName) || newName.isEmpty()) {
        ZrMessageBox::Show(FileFrameMsg("File name cannot contains any of the following characters:\\ / : * ? < > |",
                                       "文件名不能包含下列任何字符：\\ / : * ? < > |"),
                           QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, m_main);
        return false;
    }
    const QString caption = FileFrameMsg("Rename", "重命名");
    // A map another program holds keeps its name: it is that program's file.
    if (HasOwnFile() && doc && doc->IsReadOnly() && QFileInfo::exists(m_path)) {
        ShowError(FileFrameMsg("%1 is in use by another program and cannot be renamed.",
                              "%1 正被其他程序使用，无法重命名。")
                      .arg(QDir::toNativeSeparators(m_path)),
                  caption);
        return false;
    }
    const QString folder = FileFrameFolder(m_path, m_name);
    QString finalName = newName;
    // The map's present name counts as taken too while its file exists: entering "plan.map" for
    // "plan.map" leads to the offer of "plan(2).map" under the default ProposedRename.
    if (QFileInfo::exists(folder + newName)) {
        finalName = ProposedRename(folder, newName);
        if (finalName.isEmpty())
            return false;
        if (ZrMessageBox::Show(FileFrameMsg("Do you want to rename %1 to %2?", "是否将%1重命名为%2？").arg(m_name, finalName),
                               caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, m_main)
            != QMessageBox::Yes)
            return false;
    }
    const QString newPath = folder + finalName;
    // The old path and backup path are kept here because SetMapFile overwrites both members below.
    const QString oldPath = m_path;
    const QString oldBackup = m_backupPath;
    // Another window's document may hold the new name though it has no file yet.
    if (FileFrameFileHeld(newPath)) {
        ShowError(FileFrameMsg("%1 is in use by another window or program.", "%1 正被其他窗口或程序使用。")
                      .arg(QDir::toNativeSeparators(newPath)),
                  caption);
        return false;
    }
    // Noted before the release, so that the lock is taken again only if there was one.
    const bool wasLocked = IsMapFileLocked();
    if (HasOwnFile())
        UnlockMapFile();
    // A map not yet written to disk has nothing to move; only the document and the window take the
    // new name.
    if (QFileInfo::exists(oldPath)) {
        QString why;
        if (!FileFrameRenameNoReplace(oldPath, newPath, &why)) {
            // Nothing moved: the window keeps its name, its path and its lock.
            if (wasLocked)
                LockMapFile(oldPath);
            ShowError(FileFrameMsg("%1 could not be renamed to %2:\n%3", "%1 无法重命名为 %2：\n%3")
                          .arg(QDir::toNativeSeparators(oldPath), finalName, why),
                      caption);
            return false;
        }
    }
    if (HasOwnFile() && QFileInfo::exists(oldBackup)) {
        // The backup follows the map; a stale one under the new name goes.
        const QString newBackup = ZrFileDocument::BackupPath(newPath);
        // The rename below never replaces a file, so a leftover backup in its way would keep the
        // current one from following. Its result is ignored: the map has already moved, and the
        // rename stands without the backup.
        QFile::remove(newBackup);
        FileFrameRenameNoReplace(oldBackup, newBackup, nullptr);
    }
    // From here on the file has its new name. The document is switched first and the window after
    // it, so that the lock is taken on the new path with both in agreement.
    if (doc) {
        doc->SetTitle(finalName);
        doc->SetPathName(newPath);
        doc->FollowFilePath(newPath);
    }
    SetMapFile(finalName, newPath);
    if (HasOwnFile() && wasLocked)
        LockMapFile(newPath);
    // Told last, when path, title and lock are settled, so the document can rely on them in its
    // handler.
    if (doc)
        doc->OnFileRenamed(oldPath, newPath);
    newName = finalName;
    return true;
}

bool ZrFileFrame::SaveMap()
{
    ZrFileDocument* doc = GetFileDoc();
    // False also covers a window that may not be saved at all. CloseMap and CloneMap stop on
    // false, and a failed write has been reported here, so they show no message of their own.
    if (!doc || !IsSavable())
        return false;
    if (doc->RefuseIfBusy(m_main))
        return false;
    if (!doc->OnSaveDocument(m_path)) {
        ShowError(FileFrameMsg("The map %1 was not saved:\n%2", "地图 %1 未保存：\n%2")
                      .arg(QDir::toNativeSeparators(m_path), doc->LastError()),
                  FileFrameMsg("Save", "保存"));
        return false;
    }
    return true;
}

bool ZrFileFrame::SaveMapAs(const QString& chosen)
{
    ZrFileDocument* doc = GetFileDoc();
    if (!doc || !HasOwnFile() || chosen.isEmpty())
        return false;
    if (doc->RefuseIfBusy(m_main))
        return false;
    const QString caption = FileFrameMsg("Save as", "另存为");
    // Both paths are made absolute, so a relative spelling of the current file is still recognised
    // as the same.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const bool same = path == QFileInfo(m_path).absoluteFilePath();
    // Has to come before the test for held files, which could find this window's own hold on the
    // file and refuse an ordinary save.
    if (same)
        return SaveMap();
    // A file another window or program holds is not written over.
    if (FileFrameFileHeld(path)) {
        ShowError(FileFrameMsg("%1 is in use by another window or program.", "%1 正被其他窗口或程序使用。")
                      .arg(QDir::toNativeSeparators(path)),
                  caption);
        return false;
    }
    // A map shown read-only never wrote the backup beside it.
    const QString oldBackup = doc->IsReadOnly() ? QString() : m_backupPath;
    // On failure the title, path and backup path are untouched, and the window goes on with its
    // old file.
    if (!doc->OnSaveDocument(path)) {
        ShowError(FileFrameMsg("The map %1 was not saved:\n%2", "地图 %1 未保存：\n%2")
                      .arg(QDir::toNativeSeparators(path), doc->LastError()),
                  caption);
        return false;
    }
    // The window now shows the new file, so Save, the backup and the tree
    // follow it; the old file's backup has no window any more.
    const QString name = QFileInfo(path).fileName();
    // The document moves to the new file before the window does; SetMapFile then replaces
    // m_backupPath, which is why the old one was copied above.
    doc->SetTitle(name);
    doc->FollowFilePath(path);
    SetMapFile(name, path);
    // The comparison protects the backup that is in use now, should both paths lead to the same
    // one. For a map that was read-only oldBackup is empty and nothing is removed.
    if (!oldBackup.isEmpty() && oldBackup != m_backupPath)
        QFile::remove(oldBackup);
    return true;
}

void ZrFileFrame::OnBackupTimer()
{
    // The timer can be started on a window without a file of its own; its ticks then have no
    // effect. Otherwise each tick leaves the writing to the document.
    if (!HasOwnFile())
        return;
    if (ZrFileDocument* doc = GetFileDoc())
        doc->WriteBackup();
}

bool ZrFileFrame::BackupTimerActive() const
{
    return m_backupTimer->isActive();
}

int ZrFileFrame::BackupTimerInterval() const
{
    return m_backupTimer->interval();
}

} // namespace zr
