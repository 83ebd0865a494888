// The built program as a child process: it starts, shows its window and ends
// cleanly; a crash leaves a report with the signal and a backtrace.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "TestSupport.h"
#include "app/ZrCrashHandler.h"

namespace frame_process_tests {

// Fixture for tests that launch the real program as a child. SetUp locates the executable,
// Environment prepares variables that point into a scratch folder, and Run starts the process and
// bounds the waiting. gtest builds a new fixture object per test, so one test's dump folder does
// not carry over into the next.
class ZoralProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // build/tests/app/app_tests -> build/app/zoral
        program = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../../app/zoral");
        // A skip in SetUp keeps the test body from running, so a build without the program reports
        // skipped tests instead of failures.
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "the zoral program is not built: " << program.toStdString();
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", scratch.File("config"));
        env.insert("XDG_DATA_HOME", scratch.File("data"));
        // The child gets the same path that DumpFolder gives the tests, so what they find there
        // was written by this run and not by a program the user has open.
        env.insert("ZR_DUMP_DIR", DumpFolder());
        // An unset and an empty DISPLAY count the same: the child then gets Qt's offscreen
        // platform and needs no screen.
        if (!env.contains("DISPLAY") || env.value("DISPLAY").isEmpty())
            env.insert("QT_QPA_PLATFORM", "offscreen");
        // A value inherited from the calling shell would crash the clean run too. The crash test
        // therefore inserts it after this call.
        env.remove("ZR_TEST_CRASH");
        return env;
    }
    QString DumpFolder() const { return scratch.File("Dump"); }

    // Runs the program; false when it did not end within the time.
    bool Run(QProcess& process, const QProcessEnvironment& env, const QStringList& args = {})
    {
        process.setProcessEnvironment(env);
        // With both channels merged, one readAll returns standard output and standard error
        // together.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        if (!process.waitForStarted(10000))
            return false;
        // After 30 s the child is killed, and the second wait collects it, so that the caller's
        // QProcess is not destroyed with a process still running.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
            return false;
        }
        return true;
    }

    QString program;
    zrtest::ScratchDir scratch;
};

TEST_F(ZoralProcessTest, StartsAndEndsCleanly)
{
    QProcessEnvironment env = Environment();
    env.insert("ZR_AUTOQUIT_MS", "300");
    QProcess process;
    // The streamed readAll is evaluated when the assertion fails. On success the output is still
    // unread for the message two lines below.
    ASSERT_TRUE(Run(process, env)) << process.readAll().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    EXPECT_TRUE(QFileInfo(DumpFolder()).isDir()) << "the dump folder is prepared at start";
    EXPECT_TRUE(QDir(DumpFolder()).entryList(QDir::Files).isEmpty()) << "and stays empty";
}

TEST_F(ZoralProcessTest, CrashLeavesAReportWithSignalAndBacktrace)
{
    QProcessEnvironment env = Environment();
    env.insert("ZR_TEST_CRASH", "1");
    const QDate before = QDate::currentDate();
    QProcess process;
    ASSERT_TRUE(Run(process, env));
    // readAll empties the buffer, so the text is kept here for the checks and messages that
    // follow.
    const QString output = QString::fromLocal8Bit(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << output.toStdString();

    // The report is named after the day of the crash (allow for midnight).
    QString report;
    // A run begun at 23:59:59 that crashes after midnight has its report under the second date. On
    // an ordinary day both passes look up the same path.
    for (const QDate& day : {before, QDate::currentDate()}) {
        const QString path = QDir(DumpFolder()).filePath(
            zr::ZrCrashHandler::DumpFileName(day.year(), day.month(), day.day()));
        if (QFileInfo::exists(path))
            report = path;
    }
    ASSERT_FALSE(report.isEmpty()) << QDir(DumpFolder()).entryList().join(", ").toStdString();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(file.readAll());
    EXPECT_TRUE(text.contains("Signal: 11 (SIGSEGV)")) << text.toStdString();
    EXPECT_TRUE(text.contains("Backtrace:"));
    // Takes what follows the first heading. If the heading is missing the section is empty, so an
    // address elsewhere in the report cannot satisfy the next check.
    const QString trace = text.section("Backtrace:\n", 1);
    EXPECT_TRUE(trace.contains("[0x")) << "at least one frame line: " << text.toStdString();
    EXPECT_TRUE(output.contains("crash report written to")) << output.toStdString();

    QString marked;
    EXPECT_TRUE(zr::ZrCrashHandler::HasPendingCrash(DumpFolder(), &marked));
    // Canonical paths make two spellings of the same file compare equal, for instance when the
    // scratch folder lies behind a symbolic link.
    EXPECT_EQ(QFileInfo(marked).canonicalFilePath(), QFileInfo(report).canonicalFilePath());
}

} // namespace frame_process_tests
