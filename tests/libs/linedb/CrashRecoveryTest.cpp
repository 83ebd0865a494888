// A process editing a database is killed mid-way: its journal must hold every
// change it had confirmed, restoring it must give exactly those, dropping it
// must give the saved state, the saved file must never be damaged, and the
// next session always has a journal of its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <csignal>
#include <tuple>
#include <gtest/gtest.h>
#include <random>

#include <limits>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "libs/linedb/storage/ZrChecksum.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/paths/ZrPath.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::Dump;
using zrdbtest::MakeSample;
using zrdb::LineStore;

namespace dbcrash_test {

constexpr int kOps = 100000;

// Step i of a fixed sequence of edits of every kind. Most steps are one
// changing call; a few are several (cell writes closed by
// ReplaceChannelBlockData, a row insert then a delete). `calls` limits how
// many of a step's changing calls are made, so a test can rebuild the state
// of a step cut short by the kill.
void ApplyOp(ZrDataBase& db, int i, int calls = std::numeric_limits<int>::max())
{
    auto go = [&calls] { return calls-- > 0; };
    const int lines = db.GetLineCount();
    ZrLine* line = db.GetLine(i % std::max(1, lines));
    switch (i % 9) {
    case 0:
        if (go())
            db.AddLine(2 + i % 5, QStringLiteral("Line"), QString::number(1000 + i));
        break;
    case 1: {
        std::vector<double> v(50 + (i * 37) % 9000);
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = i + k * 0.001;
        if (go())
            line->GetChannel(i % 3)->SetChannelData(v.data(), int(v.size()));
        break;
    }
    case 2:
        for (int p = 0; p < line->GetPointCount(); p += 2)
            if (go())
                line->GetChannel(2)->SetValue(p, i * 10.0 + p);
        if (go())
            db.ReplaceChannelBlockData();
        break;
    case 3:
        if (go())
            db.SetLineFullName(i % lines, QStringLiteral("Tie"), QStringLiteral("T%1").arg(i));
        break;
    case 4:
        if (!go())
            break;
        if (i % 36 == 4)
            db.AddChannel(QStringLiteral("C%1").arg(i), i % 2);
        else
            db.SetChannelUnit(i % db.GetChannelCount(), QStringLiteral("u%1").arg(i));
        break;
    case 5:
        if (lines > 4 && go())
            db.DeleteLine((i / 9) % lines);
        break;
    case 6:
        if (go())
            line->GetChannel(3)->SetData(0, QStringLiteral("note %1\nline two").arg(i));
        if (go())
            line->AddRow();
        if (go())
            db.ReplaceChannelBlockData();
        break;
    case 7:
        if (go())
            line->InsertRow(1, 2);
        if (go())
            line->DeleteRow(0, 1);
        break;
    case 8:
        if (go())
            db.SelectLine(i % lines, (i / 9) % 2 == 0);
        if (i == 17)
            db.SetCheckpoint();  // a tool run that never ends
        break;
    }
}

bool IntegrityOk(const QString& path)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return ok;
}

// The end of a child's work: it waits for the kill with its database still
// open. Leaving the scope would close the database normally, which drops the
// journal, and the kill may land after that on a loaded machine.
[[noreturn]] void AwaitKill()
{
    for (;;)
        pause();
}

// Runs `work` in a child process that reports each finished step through a
// pipe; kills it with SIGKILL once `steps` steps are confirmed. Returns how
// many steps the child confirmed in all.
int RunAndKill(const std::function<void(const std::function<void(int)>&)>& work, int steps)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        auto confirm = [&](int step) {
            if (write(fds[1], &step, sizeof step) != sizeof step)
                _exit(3);
        };
        work(confirm);
        for (;;)
            pause();
    }
    close(fds[1]);
    int confirmed = 0;
    int step = 0;
    while (confirmed < steps && read(fds[0], &step, sizeof step) == sizeof step)
        confirmed = step + 1;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Steps confirmed after the count was reached but before the kill.
    while (read(fds[0], &step, sizeof step) == sizeof step)
        confirmed = step + 1;
    close(fds[0]);
    return confirmed;
}

class CrashRecoveryTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        m_limit = zrdb::CompleteJournalLimit();
        zrdb::SetCompleteJournalLimit(GetParam() ? m_limit : 0);
        auto db = MakeSample(path, {6, 40});
        saved = Dump(*db);
        db.reset();
        ASSERT_TRUE(QFile::copy(path, replayPath));
        savedHash = zrdbtest::FileHash(path);
    }
    void TearDown() override { zrdb::SetCompleteJournalLimit(m_limit); }

    // The state after the first `count` steps of the sequence, and then
    // `partialCalls` changing calls of the next step.
    QString Replay(int count, int partialCalls = 0)
    {
        QFile::remove(replayWork);
        QFile::copy(replayPath, replayWork);
        ZrDataBase db;
        EXPECT_TRUE(db.ReadFile(replayWork));
        for (int i = 0; i < count; ++i)
            ApplyOp(db, i);
        if (partialCalls > 0)
            ApplyOp(db, count, partialCalls);
        return Dump(db);
    }

    int CrashEditing(int steps)
    {
        return RunAndKill(
            [this](const std::function<void(int)>& confirm) {
                ZrDataBase db;
                if (!db.ReadFile(path))
                    _exit(2);
                for (int i = 0; i < kOps; ++i) {
                    ApplyOp(db, i);
                    confirm(i);
                }
                AwaitKill();
            },
            steps);
    }

    zrtest::ScratchDir dir;
    QString path = dir.File(QStringLiteral("crash.zdb"));
    QString replayPath = dir.File(QStringLiteral("replay-base.zdb"));
    QString replayWork = dir.File(QStringLiteral("replay.zdb"));
    QString saved;
    QByteArray savedHash;
    qint64 m_limit = 0;
};

TEST_P(CrashRecoveryTest, RestoringGivesEveryConfirmedStep)
{
    const int confirmed = CrashEditing(60);
    ASSERT_GE(confirmed, 60);
    EXPECT_TRUE(IntegrityOk(path));
    EXPECT_EQ(zrdbtest::FileHash(path), savedHash);

    ZrDataBase probe;
    QString folder;
    ASSERT_TRUE(probe.IsExistTempIndex(path, folder));
    EXPECT_EQ(folder, zr::BackupPath(QFileInfo(path).absoluteFilePath()));
    {
        // Reading the file alone gives the saved state and leaves the journal.
        ZrDataBase plain;
        ASSERT_TRUE(plain.ReadFile(path));
        EXPECT_EQ(Dump(plain), saved);
    }
    EXPECT_TRUE(probe.IsExistTempIndex(path));

    ZrDataBase restored;
    ASSERT_TRUE(restored.LoadTempIndex(path)) << restored.GetLastError().toStdString();
    EXPECT_TRUE(restored.IsModified());
    const QString got = Dump(restored);
    EXPECT_NE(got, saved);
    // Every confirmed step is there. Of the step running when the process
    // died, a leading part of its calls may be there: each call reaches the
    // journal in order, and none is half there.
    bool match = got == Replay(confirmed) || got == Replay(confirmed + 1);
    for (int calls = 1; !match && calls <= 256; ++calls)
        match = got == Replay(confirmed, calls);
    EXPECT_TRUE(match) << "confirmed " << confirmed;

    // The restored database carries on and saves.
    ApplyOp(restored, confirmed + 1);
    const QString afterMore = Dump(restored);
    ASSERT_TRUE(restored.SaveFile()) << restored.GetLastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(IntegrityOk(path));
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Dump(back), afterMore);
}

TEST_P(CrashRecoveryTest, DroppingGivesSavedState)
{
    ASSERT_GE(CrashEditing(40), 40);
    ZrDataBase probe;
    QString folder;
    ASSERT_TRUE(probe.IsExistTempIndex(path, folder));
    ASSERT_TRUE(probe.DeleteTempDir(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(probe.IsExistTempIndex(path));
    EXPECT_FALSE(probe.LoadTempIndex(path));
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_EQ(Dump(db), saved);
    EXPECT_TRUE(IntegrityOk(path));
}

TEST_P(CrashRecoveryTest, CellWritesReachJournalWithoutFlush)
{
    // Cell writes in a burst, no explicit flush: the batching delay is 50 ms,
    // the child waits far longer before it confirms.
    const int confirmed = RunAndKill(
        [this](const std::function<void(int)>& confirm) {
            ZrDataBase db;
            if (!db.ReadFile(path))
                _exit(2);
            ZrLine* line = db.GetLine(1);
            for (int p = 0; p < line->GetPointCount(); ++p)
                line->GetChannel(0)->SetValue(p, 5000.0 + p);
            line->GetChannel(3)->SetData(7, QStringLiteral("burst"));
            line->AddRow();
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            confirm(0);
            AwaitKill();
        },
        1);
    ASSERT_EQ(confirmed, 1);
    ZrDataBase restored;
    ASSERT_TRUE(restored.LoadTempIndex(path)) << restored.GetLastError().toStdString();
    ZrLine* line = restored.GetLine(1);
    ASSERT_EQ(line->GetPointCount(), 41);
    for (int p = 0; p < 40; ++p)
        ASSERT_EQ(line->GetChannel(0)->GetValue(p), 5000.0 + p);
    EXPECT_EQ(line->GetChannel(3)->GetData(7), QStringLiteral("burst"));
}

TEST_P(CrashRecoveryTest, KillDuringSaveLeavesOldOrNewFile)
{
    // Saves over and over; wherever the kill falls, the file is a whole
    // database: the one saved before or the one being saved.
    const int confirmed = RunAndKill(
        [this](const std::function<void(int)>& confirm) {
            ZrDataBase db;
            if (!db.ReadFile(path))
                _exit(2);
            for (int i = 0; i < kOps; ++i) {
                std::vector<double> v(20000, double(i));
                db.GetLine(0)->GetChannel(0)->SetChannelData(v.data(), int(v.size()));
                if (!db.SaveFile())
                    _exit(4);
                confirm(i);
            }
            AwaitKill();
        },
        8);
    ASSERT_GE(confirmed, 8);
    EXPECT_TRUE(IntegrityOk(path));
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
    const double v = db.GetLine(0)->GetChannel(0)->GetValue(19999);
    EXPECT_TRUE(v == confirmed - 1 || v == confirmed) << v << " after " << confirmed;
    // A journal left by the kill belongs to the state it started from: it is
    // offered only when it matches the file.
    ZrDataBase probe;
    if (probe.IsExistTempIndex(path)) {
        ZrDataBase restored;
        ASSERT_TRUE(restored.LoadTempIndex(path));
        const double r = restored.GetLine(0)->GetChannel(0)->GetValue(19999);
        EXPECT_TRUE(r == confirmed - 1 || r == confirmed || r == confirmed + 1) << r;
    }
}

TEST(CrashRecovery, SaveCutOffBeforeReplacingFileIsCompleted)
{
    // A save of a copy journal finishes the journal as a whole database and
    // then renames it over the file; a crash between the two leaves exactly
    // this: the new database beside the file under the journal's name,
    // remembering the saved state it replaces.
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("s.zdb"));
    const QString newer = dir.File(QStringLiteral("newer.zdb"));
    auto db = MakeSample(path, {3, 5});
    const QString oldState = Dump(*db);
    db->SetProjName(QStringLiteral("newer"));
    db->DeleteLine(0);
    ASSERT_TRUE(db->CopyDB(newer, false));
    const QString newState = Dump(*db);
    db.reset();
    const QString stamp = zrdb::LineStore::ReadStamp(path);
    const QString journal = zr::BackupPath(QFileInfo(path).absoluteFilePath());
    auto makeLeftover = [&] {
        QFile::remove(journal);
        ASSERT_TRUE(QFile::copy(newer, journal));
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(journal.toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_TRUE(zrdb::RegisterRowSum(raw));
        // Written with its checksum, as a save writes it.
        const QByteArray sql = "INSERT OR REPLACE INTO meta(key, gen, value, h) VALUES('base_stamp', 0, '" +
                               stamp.toUtf8() + "', zr_rowsum(1, 'base_stamp', '" + stamp.toUtf8() + "'))";
        ASSERT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    };

    makeLeftover();
    ZrDataBase probe;
    ASSERT_TRUE(probe.IsExistTempIndex(path));
    ASSERT_TRUE(probe.DeleteTempDir(journal));
    ZrDataBase plain;
    ASSERT_TRUE(plain.ReadFile(path));
    EXPECT_EQ(Dump(plain), oldState);

    makeLeftover();
    ZrDataBase restored;
    ASSERT_TRUE(restored.LoadTempIndex(path)) << restored.GetLastError().toStdString();
    EXPECT_FALSE(restored.IsModified());
    EXPECT_EQ(Dump(restored), newState);
    EXPECT_FALSE(QFileInfo::exists(journal));
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Dump(back), newState);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashRecoveryTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "CopyJournal" : "ChangeJournal"); });

// ---- kills at random moments ------------------------------------------------
// A writer is killed at random moments while it starts journals, edits and
// saves, on a file whose journal starts as a copy and on one too large for
// that. After every kill the next session must be offered the journal when
// it holds edits, must have lost nothing the writer had confirmed, and must
// itself have a working journal (its first edit is confirmed, and the next
// kill must not lose it).

constexpr int kLines = 6;
constexpr int kPoints = 40000;
constexpr qint64 kCopyLimit = 4LL * 1024 * 1024;
constexpr int kRounds = 20;
constexpr int kWindowMicros = 120000;

// Every third operation is a save; the others write their own number into
// every sample of column 0 of one line. The state is then one number a line.
bool IsSave(int op) { return op % 3 == 0; }
int LineOf(int op) { return op % kLines; }
using State = std::array<double, kLines>;

struct Message {
    int32_t kind;  // 1 opened, 2 operation returned
    int32_t op;
    int32_t offered;
    int32_t modified;
    int32_t notice;
    State state;
};

bool Send(int fd, const Message& m) { return write(fd, &m, sizeof m) == sizeof m; }
bool Receive(int fd, Message& m) { return read(fd, &m, sizeof m) == sizeof m; }

bool ApplyEdit(ZrDataBase& db, int op)
{
    ZrLine* line = db.GetLine(LineOf(op));
    ZrChannel* ch = line ? line->GetChannel(0) : nullptr;
    std::vector<double> v(kPoints, double(op));
    return ch && ch->SetChannelData(v.data(), kPoints);
}

// A line whose samples do not all agree is reported as -1.
State ReadState(ZrDataBase& db)
{
    State s{};
    for (int l = 0; l < kLines; ++l) {
        ZrLine* line = db.GetLine(l);
        ZrChannel* ch = line ? line->GetChannel(0) : nullptr;
        if (!ch || ch->GetChannelPointCount() != kPoints) {
            s[l] = -1;
            continue;
        }
        const std::vector<double> v = ch->GetChannelValues();
        s[l] = v.front();
        for (double x : v)
            if (x != v.front())
                s[l] = -1;
    }
    return s;
}

[[noreturn]] void Writer(const QString& path, int start, int out, int in)
{
    ZrDataBase db;
    Message m{};
    m.kind = 1;
    m.offered = db.IsExistTempIndex(path);
    if (!(m.offered ? db.LoadTempIndex(path) : db.ReadFile(path)))
        _exit(2);
    m.modified = db.IsModified();
    m.notice = !db.TakeJournalNotice().isEmpty();
    m.state = ReadState(db);
    if (!Send(out, m))
        _exit(3);
    for (int op = start;; ++op) {
        if (!(IsSave(op) ? db.SaveFile() : ApplyEdit(db, op)))
            _exit(4);
        Message done{};
        done.kind = 2;
        done.op = op;
        if (!Send(out, done))
            _exit(3);
        // After its first edit the session waits while its journal is looked at.
        char go = 0;
        if (op == start && read(in, &go, 1) != 1)
            _exit(5);
    }
}

std::string Text(const State& s)
{
    std::string out;
    for (double v : s)
        out += std::to_string(static_cast<long long>(v)) + " ";
    return out;
}

// Parameters: the file is larger than the limit for copy journals, and the
// seed of the kill times (two runs of kRounds sessions each per file size,
// so that no one test runs long under the sanitizers).
class JournalKillTest : public ::testing::TestWithParam<std::tuple<bool, unsigned>> {
protected:
    static bool Over() { return std::get<0>(GetParam()); }
    void SetUp() override
    {
        m_limit = zrdb::CompleteJournalLimit();
        zrdb::SetCompleteJournalLimit(kCopyLimit);
        ZrDataBase db;
        db.AddChannel(QStringLiteral("v"), ZR_STYLE_NUMERIC);
        if (Over())
            db.AddChannel(QStringLiteral("ballast"), ZR_STYLE_NUMERIC);
        for (int l = 0; l < kLines; ++l) {
            db.AddLine(kPoints, QStringLiteral("Line"), QString::number(l + 1));
            std::vector<double> zero(kPoints, 0.0);
            db.GetLine(l)->GetChannel(0)->SetChannelData(zero.data(), kPoints);
            if (Over()) {
                std::vector<double> ballast(3 * kPoints);
                for (size_t i = 0; i < ballast.size(); ++i)
                    ballast[i] = l * 1e6 + double(i) * 0.5;
                db.GetLine(l)->GetChannel(1)->SetChannelData(ballast.data(), int(ballast.size()));
            }
        }
        ASSERT_TRUE(db.SaveAsFile(path));
        const qint64 size = QFileInfo(path).size();
        if (Over())
            ASSERT_GT(size, kCopyLimit);
        else
            ASSERT_LT(size, kCopyLimit * 3 / 4);  // room for the free pages saves leave
    }
    void TearDown() override { zrdb::SetCompleteJournalLimit(m_limit); }

    zrtest::ScratchDir dir;
    QString path = QFileInfo(dir.File(QStringLiteral("k.zdb"))).absoluteFilePath();
    QString journal = zr::BackupPath(path);
    qint64 m_limit = 0;
};

TEST_P(JournalKillTest, NextSessionHasEveryConfirmedEditAndAWorkingJournal)
{
    std::mt19937 rng(std::get<1>(GetParam()));
    std::uniform_int_distribution<int> delay(0, kWindowMicros);
    State model{};  // every line 0
    bool unsaved = false;
    int lastConfirmed = 0;
    int next = 1;
    int killedIn[3] = {0, 0, 0};  // journal start with its edit, other edit, save
    int insideCopy = 0;           // while a journal was being built

    for (int round = 0; round <= kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", last confirmed " << lastConfirmed);
        if (IsSave(next))
            ++next;
        const int start = next;
        int up[2], down[2];
        ASSERT_EQ(pipe(up), 0);
        ASSERT_EQ(pipe(down), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(up[0]);
            close(down[1]);
            Writer(path, start, up[1], down[0]);
        }
        close(up[1]);
        close(down[0]);
        auto finish = [&] {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            close(down[1]);
            return status;
        };

        // What the new session found: the previous one's confirmed work.
        Message opened{};
        if (!Receive(up[0], opened)) {
            const int status = finish();
            close(up[0]);
            FAIL() << "the session did not open the database, status " << status;
        }
        ASSERT_EQ(opened.kind, 1);
        const int running = lastConfirmed + 1;
        if (unsaved && !IsSave(running)) {
            EXPECT_TRUE(opened.offered) << "confirmed edits are not offered";
        }
        State withRunning = model;
        if (!IsSave(running))
            withRunning[LineOf(running)] = running;
        EXPECT_TRUE(opened.state == model || opened.state == withRunning)
            << "found " << Text(opened.state) << " confirmed " << Text(model);
        model = opened.state;
        unsaved = opened.modified;
        // Our own kills never leave a damaged journal: whatever was moved
        // aside is a whole journal of ours (of a saved state since replaced).
        for (const QString& f : QDir(dir.Path()).entryList({QStringLiteral("*.broken-*")}, QDir::Files)) {
            if (f.endsWith(QLatin1String("-journal")))
                continue;
            const LineStore::Leftover kind = LineStore::InspectJournal(dir.File(f), QString());
            EXPECT_TRUE(kind == LineStore::Leftover::Usable || kind == LineStore::Leftover::FinishedSave)
                << f.toStdString();
        }

        // Its first edit is confirmed with a journal held and nothing left over.
        Message first{};
        if (!Receive(up[0], first)) {
            const int status = finish();
            close(up[0]);
            FAIL() << "the first edit did not return, status " << status;
        }
        ASSERT_EQ(first.op, start);
        model[LineOf(start)] = start;
        unsaved = true;
        lastConfirmed = start;
        EXPECT_EQ(LineStore::InspectJournal(journal, QString()), LineStore::Leftover::Held);
        EXPECT_TRUE(QDir(dir.Path()).entryList({QStringLiteral("*.part*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(IntegrityOk(path));
        // The file stays on its side of the limit: every journal is of one kind.
        EXPECT_EQ(QFileInfo(path).size() > kCopyLimit, Over());
        if (round == kRounds) {
            finish();
            close(up[0]);
            break;
        }

        // Let it run, then kill it at a moment of the fixed sequence.
        const char go = 1;
        ASSERT_EQ(write(down[1], &go, 1), 1);
        usleep(useconds_t(delay(rng)));
        finish();
        if (!QDir(dir.Path()).entryList({QStringLiteral("k.zd~.*.part")}, QDir::Files).isEmpty())
            ++insideCopy;
        Message done{};
        while (Receive(up[0], done)) {
            if (done.kind != 2)
                continue;
            if (IsSave(done.op)) {
                unsaved = false;
            } else {
                model[LineOf(done.op)] = done.op;
                unsaved = true;
            }
            lastConfirmed = done.op;
        }
        close(up[0]);
        const int killed = lastConfirmed + 1;
        ++killedIn[IsSave(killed) ? 2 : IsSave(killed - 1) ? 0 : 1];
        next = lastConfirmed + 2;
    }
    // The last session's first edit survives its kill as well.
    ZrDataBase probe;
    ASSERT_TRUE(probe.IsExistTempIndex(path));
    ZrDataBase last;
    ASSERT_TRUE(last.LoadTempIndex(path)) << last.GetLastError().toStdString();
    EXPECT_EQ(ReadState(last), model) << Text(ReadState(last)) << " / " << Text(model);
    std::printf("kills during a journal start and its edit: %d (%d while the journal was built), other edits: %d, "
                "saves: %d\n",
                killedIn[0], insideCopy, killedIn[1], killedIn[2]);
}

INSTANTIATE_TEST_SUITE_P(Files, JournalKillTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(20261u, 20262u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "OverCopyLimit" : "UnderCopyLimit") +
                                    "_Seed" + std::to_string(std::get<1>(info.param));
                         });

} // namespace dbcrash_test
