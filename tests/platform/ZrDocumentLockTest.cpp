/*
 * Exercises the lock that keeps a document from being opened twice, within one process and between
 * two. For the second process the test program starts itself again, filtered to one helper test
 * that takes the lock, prints the outcome and waits on its standard input. The parent reads that
 * answer, then either closes the input for an orderly release or kills the child to leave a stale
 * lock file.
 */
#include "platform/lock/ZrDocumentLock.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Set only in the child's environment by LockHolder; the helper test skips itself when it is
// empty, as in a normal run.
const char* const kChildPathVariable = "ZR_LOCK_CHILD_PATH";

// Creates an empty file, or empties an existing one. A failed ASSERT returns from this function
// only, so the calling test carries on.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Runs in a child copy of this test program: holds the document named by the
// environment until its standard input closes.
TEST(DocumentLockChild, HoldsUntilInputCloses)
{
    const QString path = qEnvironmentVariable(kChildPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the helper process of the lock tests";
    zr::ZrDocumentLock lock;
    // The leading newline sets the answer apart from what the test framework has already printed
    // on the line.
    std::printf(lock.Acquire(path) ? "\nLOCKED\n" : "\nNOT-LOCKED\n");
    // Output to a pipe is normally buffered, and the child blocks right after this; without the
    // flush the parent would wait for an answer still in the buffer.
    std::fflush(stdout);
    // Blocks until the parent closes the write channel, which makes getchar return EOF.
    while (std::getchar() != EOF) {
    }
    lock.Release();
}

// A second process of ours holding a document.
class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        // Starts from the parent's environment, so the child keeps the settings it needs to load
        // and run, and adds to it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildPathVariable), path);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QStringLiteral("--gtest_filter=DocumentLockChild.*")});
        m_process.start();
    }
    // Ends a child still waiting for input, for instance when an ASSERT left the test early.
    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Waits for the child's answer; true when it holds the document.
    bool WaitUntilLocked()
    {
        // Output may arrive in pieces, so it is collected until a whole answer is there.
        // "NOT-LOCKED\n" also contains "LOCKED\n", so either answer ends the loop and the return
        // tells them apart. The 20 seconds apply to each wait, not to the total.
        QByteArray out;
        while (!out.contains("LOCKED\n")) {
            if (!m_process.waitForReadyRead(20000))
                return false;
            out += m_process.readAllStandardOutput();
        }
        return !out.contains("NOT-LOCKED");
    }
    void ReleaseAndExit()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(20000);
    }
    // Killing the child skips its Release and its destructors, so the lock file stays on disk.
    void Crash()
    {
        m_process.kill();
        m_process.waitForFinished(20000);
    }

private:
    QProcess m_process;
};

TEST(DocumentLock, SecondAcquireInProcessFailsUntilReleased)
{
    // Declared before the locks, so it is destroyed after them and they let go while the directory
    // object still exists.
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("survey.zdb"));
    Touch(path);

    zr::ZrDocumentLock first;
    ASSERT_TRUE(first.Acquire(path));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(zr::ZrDocumentLock::IsOpenInProcess(path));
    // A hold by this process doesn't count as another's, while IsHeldAnywhere covers both kinds.
    EXPECT_FALSE(zr::ZrDocumentLock::IsLockedByOtherProcess(path));
    EXPECT_TRUE(zr::ZrDocumentLock::IsHeldAnywhere(path));
    EXPECT_TRUE(first.Acquire(path)); // the holder asking again is no conflict

    zr::ZrDocumentLock second;
    EXPECT_FALSE(second.Acquire(path));
    // Another spelling of the same file is the same document.
    EXPECT_FALSE(second.Acquire(dir.Path() + QStringLiteral("/./sub/../survey.zdb")));
    EXPECT_FALSE(second.IsHeld());

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(path));
    EXPECT_FALSE(zr::ZrDocumentLock::IsHeldAnywhere(path));
    EXPECT_TRUE(second.Acquire(path));
    first.Release(); // harmless when not held
    // The extra Release on first must not drop the lock second now has on the same path.
    EXPECT_TRUE(second.IsHeld());
}

TEST(DocumentLock, LinkedNameIsTheSameDocument)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("a.map"));
    Touch(path);
    const QString link = dir.File(QStringLiteral("link.map"));
    ASSERT_TRUE(QFile::link(path, link));
    zr::ZrDocumentLock a;
    // Locked through the link and then tried through the real name, so the two only collide if the
    // link is resolved.
    ASSERT_TRUE(a.Acquire(link));
    zr::ZrDocumentLock b;
    EXPECT_FALSE(b.Acquire(path));
}

TEST(DocumentLock, LockFileStaysClearOfTheBackupName)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("b.map"));
    Touch(path);
    // For b.map the lock file is .b.map.lock in the same directory, while the backup name checked
    // below is b.ma~.
    const QString lockPath = zr::ZrDocumentLock::LockFilePath(path);
    EXPECT_TRUE(lockPath.endsWith(QStringLiteral("/.b.map.lock"))) << lockPath.toStdString();
    {
        zr::ZrDocumentLock lock;
        ASSERT_TRUE(lock.Acquire(path));
        EXPECT_TRUE(QFile::exists(lockPath));
        EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("b.ma~"))));
    }
    EXPECT_FALSE(QFile::exists(lockPath)); // the destructor lets go
}

TEST(DocumentLock, MovingToAnotherDocumentKeepsTheOldOneUntilTheNewIsHeld)
{
    zrtest::ScratchDir dir;
    const QString a = dir.File(QStringLiteral("a.zdb"));
    const QString b = dir.File(QStringLiteral("b.zdb"));
    Touch(a);
    Touch(b);
    zr::ZrDocumentLock other;
    ASSERT_TRUE(other.Acquire(b));
    zr::ZrDocumentLock lock;
    ASSERT_TRUE(lock.Acquire(a));
    // The switch to b fails, and the next line shows that a is still held; giving up a first would
    // leave the lock with neither document.
    EXPECT_FALSE(lock.Acquire(b));
    EXPECT_TRUE(zr::ZrDocumentLock::IsOpenInProcess(a));
    other.Release();
    EXPECT_TRUE(lock.Acquire(b));
    // Once b is held, a is let go, so one lock object holds one document at a time.
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(a));
}

TEST(DocumentLock, HeldByAnotherProcess)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("shared.map"));
    Touch(path);

    LockHolder holder(path);
    // Nothing may be checked before the child has answered, since until then it may not hold the
    // lock yet.
    ASSERT_TRUE(holder.WaitUntilLocked());
    EXPECT_TRUE(zr::ZrDocumentLock::IsLockedByOtherProcess(path));
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(path));
    EXPECT_TRUE(zr::ZrDocumentLock::IsHeldAnywhere(path));
    // A new document is not written over it; the user is told once.
    {
        zr::ZrScriptedUi scripted;
        EXPECT_TRUE(zr::RefuseHeldTarget(path, QStringLiteral("New"), nullptr));
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    }
    zr::ZrDocumentLock mine;
    EXPECT_FALSE(mine.Acquire(path));
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(path)); // a failed acquire leaves no trace

    holder.ReleaseAndExit();
    // ReleaseAndExit has waited for the child to end, so its lock is gone by now.
    EXPECT_FALSE(zr::ZrDocumentLock::IsLockedByOtherProcess(path));
    EXPECT_TRUE(mine.Acquire(path));
}

TEST(DocumentLock, LockOfACrashedProcessIsTakenOver)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("crash.map"));
    Touch(path);

    LockHolder holder(path);
    ASSERT_TRUE(holder.WaitUntilLocked());
    holder.Crash();
    EXPECT_TRUE(QFile::exists(zr::ZrDocumentLock::LockFilePath(path))); // left behind
    // The lock file alone doesn't count as a hold: with its process dead, the document reads as
    // free and can be acquired.
    EXPECT_FALSE(zr::ZrDocumentLock::IsLockedByOtherProcess(path));
    zr::ZrDocumentLock mine;
    EXPECT_TRUE(mine.Acquire(path));
}

TEST(DocumentLock, ANewDocumentIsRefusedOnlyAnExistingHeldFile)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("target.map"));
    const int language = zr::GetLanguage();
    zr::SetLanguage(1);
    // Captures the messages, so the refusal below is recorded instead of waiting for a click.
    zr::ZrScriptedUi scripted;
    EXPECT_FALSE(zr::RefuseHeldTarget(path, QStringLiteral("New"), nullptr)); // not there yet
    Touch(path);
    EXPECT_FALSE(zr::RefuseHeldTarget(path, QStringLiteral("New"), nullptr)); // there, but free
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());

    zr::ZrDocumentLock other;
    ASSERT_TRUE(other.Acquire(path));
    EXPECT_TRUE(zr::RefuseHeldTarget(path, QStringLiteral("New"), nullptr));
    // The message names the file without its directory, and the list has one entry because the two
    // earlier calls showed nothing.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral(
                  "The file target.map is already occupied by another program and cannot be overwritten!")});
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("New")});
    zr::SetLanguage(language);
}

TEST(DocumentLock, EmptyPathIsNeverHeld)
{
    zr::ZrDocumentLock lock;
    EXPECT_FALSE(lock.Acquire(QString()));
    EXPECT_FALSE(lock.IsHeld());
}

} // namespace
