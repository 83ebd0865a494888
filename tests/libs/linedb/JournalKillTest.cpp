// A writer is killed at random moments while it starts journals, edits and
// saves, on a file whose journal starts as a copy and on one too large for
// that. After every kill the next session must be offered the journal when
// it holds edits, must have lost nothing the writer had confirmed, and must
// itself have a working journal (its first edit is confirmed, and the next
// kill must not lose it).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/paths/ZrPath.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdb::LineStore;

namespace dbkill_test {

constexpr int kLines = 6;
constexpr int kPoints = 40000;
constexpr qint64 kCopyLimit = 4LL * 1024 * 1024;
constexpr int kRounds = 40;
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

std::string Text(const State& s)
{
    std::string out;
    for (double v : s)
        out += std::to_string(static_cast<long long>(v)) + " ";
    return out;
}

// Parameter: the file is larger than the limit for copy journals.
class JournalKillTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        m_limit = zrdb::CompleteJournalLimit();
        zrdb::SetCompleteJournalLimit(kCopyLimit);
        ZrDataBase db;
        db.AddChannel(QStringLiteral("v"), ZR_STYLE_NUMERIC);
        if (GetParam())
            db.AddChannel(QStringLiteral("ballast"), ZR_STYLE_NUMERIC);
        for (int l = 0; l < kLines; ++l) {
            db.AddLine(kPoints, QStringLiteral("Line"), QString::number(l + 1));
            std::vector<double> zero(kPoints, 0.0);
            db.GetLine(l)->GetChannel(0)->SetChannelData(zero.data(), kPoints);
            if (GetParam()) {
                std::vector<double> ballast(3 * kPoints);
                for (size_t i = 0; i < ballast.size(); ++i)
                    ballast[i] = l * 1e6 + double(i) * 0.5;
                db.GetLine(l)->GetChannel(1)->SetChannelData(ballast.data(), int(ballast.size()));
            }
        }
        ASSERT_TRUE(db.SaveAsFile(path));
        const qint64 size = QFileInfo(path).size();
        if (GetParam())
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
    std::mt19937 rng(GetParam() ? 20261 : 20262);
    std::uniform_int_distribution<int> delay(0, kWindowMicros);
    State model{};  // every line 0
    bool unsaved = false;
    int lastConfirmed = 0;
    int next = 1;
    int killedIn[3] = {0, 0, 0};  // journal start with its edit, other edit, save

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
        if (unsaved && !IsSave(running))
            EXPECT_TRUE(opened.offered) << "confirmed edits are not offered";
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
        EXPECT_EQ(QFileInfo(path).size() > kCopyLimit, GetParam());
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
    std::printf("kills during a journal start and its edit: %d, other edits: %d, saves: %d\n", killedIn[0],
                killedIn[1], killedIn[2]);
}

INSTANTIATE_TEST_SUITE_P(Files, JournalKillTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OverCopyLimit" : "UnderCopyLimit"); });

} // namespace dbkill_test
