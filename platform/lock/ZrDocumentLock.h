#pragma once
// Holds a document file exclusively while its window is open: a lock file
// beside it (QLockFile, so other processes of ours see it, stale locks of
// crashed processes are taken over) plus an in-process registry of open paths.
#include <QString>
#include <memory>

class QLockFile;

namespace zr {

class ZrDocumentLock {
public:
    ZrDocumentLock() = default;
    ~ZrDocumentLock();
    ZrDocumentLock(const ZrDocumentLock&) = delete;
    ZrDocumentLock& operator=(const ZrDocumentLock&) = delete;

    // False when this process or another already holds the path.
    bool Acquire(const QString& path);
    // Let go (around a save, and on close). Safe to call when not held.
    void Release();
    bool IsHeld() const { return !m_path.isEmpty(); }
    QString Path() const { return m_path; }

    // True when any ZrDocumentLock of this process holds the path.
    static bool IsOpenInProcess(const QString& path);
    // True when another process holds it.
    static bool IsLockedByOtherProcess(const QString& path);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace zr
