/*
 * Replaces a file as a whole by building the new contents under a temporary name in the same
 * folder and renaming it over the target. The order carries the guarantee: archive flushed, writer
 * finished, data synced, permissions set, and only then the rename, followed by a sync of the
 * folder. Until the rename, a failure returns early and the temporary file's destructor deletes
 * it. Recovery uses the same rename with the backup as its source.
 */
#include "platform/archive/AtomicFile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/archive/CArchive.h"
#include "platform/archive/MapFileWriter.h"
#include "platform/paths/ZrPath.h"

namespace zr {

namespace {

constexpr qint64 kAtomicWriteBlock = qint64(1) << 20;

// One hook for the whole process, created at first use; it stays set until replaced, and an empty
// function turns it off.
std::function<bool(const QString&)>& AtomicBeforeRenameHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// Call it straight after the failed system call, before another call can change errno.
QString AtomicErrno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Syncing a file does not make its name durable; the folder entry changed by a rename needs its
// own fsync. Callers ignore the result because the rename has already taken effect.
bool AtomicFsyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// The rename uses up the backup, so a second call fails until a new backup is made.
bool RecoverFromBackup(const QString& path, QString* error)
{
    const QString backup = BackupPath(path);
    if (backup.isEmpty() || !QFileInfo::exists(backup)) {
        if (error)
            *error = QStringLiteral("There is no backup of %1.").arg(path);
        return false;
    }
    if (::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("Cannot replace %1 by its backup: %2").arg(path, AtomicErrno());
        return false;
    }
    AtomicFsyncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool WriteFileAtomically(const QString& path, const std::function<void(CArchive&)>& write, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QFileInfo target(path);
    // It must share the target's folder because rename cannot cross file systems. For "a.map" the
    // name is ".a.map." plus six characters chosen by Qt.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return fail(QStringLiteral("Cannot write in %1: %2").arg(target.absolutePath(), temp.errorString()));
    {
        // A document is mostly small records: the archive gathers them into
        // large blocks, which the writer puts on the disk while the next are made.
        MapFileWriter writer(temp.handle());
        QString writeError;
        try {
            // The writer is declared outside the try block, so it still exists when the archive's
            // destructor flushes into it during unwinding.
            CArchive ar(&writer, CArchive::store, kAtomicWriteBlock);
            write(ar);
            ar.Flush();
        } catch (const CArchiveException& e) {
            // The result is dropped because the exception already holds the error to report.
            writer.Finish();
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(e.what())));
        }
        if (!writer.Finish(&writeError))
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, writeError));
    }
    if (!temp.flush())
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, temp.errorString()));
    // The data has to be on disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (::fsync(temp.handle()) != 0)
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, AtomicErrno()));
    // The replacement keeps the permissions of the file it replaces; a new
    // file gets the usual ones rather than the temporary file's private mode.
    if (target.exists())
        temp.setPermissions(QFile::permissions(path));
    else
        temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
    if (const auto& hook = AtomicBeforeRenameHook(); hook && !hook(temp.fileName()))
        return fail(QStringLiteral("Cannot write %1.").arg(path));
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, AtomicErrno()));
    // The temporary name no longer exists after the rename, so there is nothing left to remove.
    temp.setAutoRemove(false);
    AtomicFsyncFolder(target.absolutePath());
    return true;
}

void SetAtomicWriteBeforeRenameHook(std::function<bool(const QString&)> hook)
{
    AtomicBeforeRenameHook() = std::move(hook);
}

} // namespace zr
