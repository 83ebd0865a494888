#pragma once
// Holds a document file exclusively while its window is open: a lock file
// beside it (QLockFile, so other processes of ours see it, stale locks of
// crashed processes are taken over) plus an in-process registry of open paths.
// The lock file of "dir/name.ext" is the hidden "dir/.name.ext.lock". Paths are
// compared after resolving links, so two spellings of one file are one document.
// Where no lock file can be made (a read-only folder) the document is still
// held within this process, so read-only documents can be opened.
#include <QString>
#include <memory>

class QLockFile;

namespace zr {

class ZrDocumentLock {
public:
    ZrDocumentLock();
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
    // True when a document of this process or another process holds it.
    static bool IsHeldAnywhere(const QString& path);
    // The lock file used for a document path.
    static QString LockFilePath(const QString& path);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace zr
