#pragma once
// What the page file tests of every page kind share: reading and writing a
// file's bytes, a save killed in a child process, and a lock held by another
// process.
#include "map/view/ZrPageDocument.h"
#include "platform/archive/CArchive.h"
#include "platform/lock/ZrDocumentLock.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zr::test {

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

enum class KillAt { whileWriting, beforeRename };

// A child process writes `path` the way every page file is saved: `head`
// first, then `rest`; it is killed with SIGKILL once the head has reached
// the file (whileWriting) or just before the rename. True when the child
// died of that signal.
inline bool SaveKilledInChild(const QString& path, KillAt at, const std::function<void(CArchive&)>& head,
                              const std::function<void(CArchive&)>& rest)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (at == KillAt::beforeRename)
            ZrPageDocument::SetBeforeRenameHook([](const QString&) {
                ::raise(SIGKILL);
                return true;
            });
        ZrPageDocument::WriteFileAtomically(path, [&](CArchive& ar) {
            head(ar);
            if (at == KillAt::whileWriting) {
                ar.GetFile()->waitForBytesWritten(0);
                ::raise(SIGKILL);
            }
            rest(ar);
        });
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Another process holding a document file's lock until this object goes.
class LockHeldByChild {
public:
    explicit LockHeldByChild(const QString& path)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(release) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char ok = 0;
            {
                ZrDocumentLock lock;
                ok = lock.Acquire(path) ? 1 : 0;
                (void)!::write(ready[1], &ok, 1);
                char c = 0;
                (void)!::read(release[0], &c, 1); // until the parent lets go
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char ok = 0;
        m_held = m_child > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~LockHeldByChild()
    {
        if (m_release >= 0)
            ::close(m_release);
        if (m_child > 0) {
            int status = 0;
            ::waitpid(m_child, &status, 0);
        }
    }
    LockHeldByChild(const LockHeldByChild&) = delete;
    LockHeldByChild& operator=(const LockHeldByChild&) = delete;

    bool IsHeld() const { return m_held; }

private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_held = false;
};

} // namespace zr::test
