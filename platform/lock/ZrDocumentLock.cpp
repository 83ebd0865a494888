#include "platform/lock/ZrDocumentLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <mutex>
#include <set>
#include <signal.h>

namespace zr {

namespace {

std::mutex& DocumentRegistryMutex()
{
    static std::mutex m;
    return m;
}

std::set<QString>& DocumentRegistry()
{
    static std::set<QString> paths;
    return paths;
}

// One spelling per file: links resolved, "." and ".." gone. A document that
// does not exist yet is named by its resolved folder and its file name.
QString CanonicalDocumentPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

QString LockPathOfCanonical(const QString& canonical)
{
    const QFileInfo info(canonical);
    return QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QLatin1String(".lock"));
}

bool ProcessIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

ZrDocumentLock::ZrDocumentLock() = default;

ZrDocumentLock::~ZrDocumentLock()
{
    Release();
}

QString ZrDocumentLock::LockFilePath(const QString& path)
{
    const QString canonical = CanonicalDocumentPath(path);
    return canonical.isEmpty() ? QString() : LockPathOfCanonical(canonical);
}

bool ZrDocumentLock::Acquire(const QString& path)
{
    const QString canonical = CanonicalDocumentPath(path);
    if (canonical.isEmpty())
        return false;
    if (m_path == canonical)
        return true;
    {
        std::lock_guard<std::mutex> guard(DocumentRegistryMutex());
        if (!DocumentRegistry().insert(canonical).second)
            return false;
    }
    auto lockFile = std::make_unique<QLockFile>(LockPathOfCanonical(canonical));
    // A document stays open for hours: only a dead owner makes a lock stale,
    // never its age.
    lockFile->setStaleLockTime(0);
    if (!lockFile->tryLock(0)) {
        if (lockFile->error() == QLockFile::LockFailedError) {
            std::lock_guard<std::mutex> guard(DocumentRegistryMutex());
            DocumentRegistry().erase(canonical);
            return false;
        }
        // No lock file can be made here (read-only folder or medium): hold
        // the document within this process only.
        lockFile.reset();
    }
    // A lock of another document held so far is let go only now that the new
    // one is held.
    Release();
    m_path = canonical;
    m_lock = std::move(lockFile);
    return true;
}

void ZrDocumentLock::Release()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    if (!m_path.isEmpty()) {
        std::lock_guard<std::mutex> guard(DocumentRegistryMutex());
        DocumentRegistry().erase(m_path);
        m_path.clear();
    }
}

bool ZrDocumentLock::IsOpenInProcess(const QString& path)
{
    const QString canonical = CanonicalDocumentPath(path);
    std::lock_guard<std::mutex> guard(DocumentRegistryMutex());
    return DocumentRegistry().count(canonical) > 0;
}

bool ZrDocumentLock::IsHeldAnywhere(const QString& path)
{
    return IsOpenInProcess(path) || IsLockedByOtherProcess(path);
}

bool ZrDocumentLock::IsLockedByOtherProcess(const QString& path)
{
    const QString canonical = CanonicalDocumentPath(path);
    if (canonical.isEmpty())
        return false;
    QLockFile lockFile(LockPathOfCanonical(canonical));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lockFile.getLockInfo(&pid, &host, &application))
        return false;
    // A lock written on another machine (a shared folder) cannot be checked:
    // count it as held.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    if (pid == QCoreApplication::applicationPid())
        return false;
    return ProcessIsRunning(pid);
}

} // namespace zr
