// What a crash or another program leaves where the journal goes, the
// temporary files of interrupted saves, and checkpoints on databases that
// have no journal beside their file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/paths/ZrPath.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdb::LineStore;
using zrdbtest::Dump;
using zrdbtest::EditEverything;
using zrdbtest::FileHash;
using zrdbtest::MakeSample;

namespace dbleftover_test {

// Plants files where the journal of a sample database goes, opens the database and checks what
// became of them: moved aside with a notice, offered for restore, removed silently, or left to
// whoever holds them. The fixture saves the sample and keeps its dump for comparison,
// UsableJournal supplies the bytes of a real journal, and WriteFile and Sql plant or alter copies
// of it. Two tests fork a child process to get a foreign lock or a kill in the middle of writing.
// The JournalCheckpoint tests do without the fixture and take new and read-only databases through
// SetCheckpoint, ResumeDB and ClearCheckpoint.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs statements over a plain SQLite connection, past the store. sqlite3_open creates a missing
// file, which is how one case gets a database that is not ours.
void Sql(const QString& path, const QByteArray& sql)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(raw);
}

// Edits of every kind, as a tool run makes them, and a line deleted.
void EditEverythingAndDeleteALine(ZrDataBase& d, double seed)
{
    EditEverything(d, seed);
    // Deleted last, so that the edits before it still see every line.
    d.DeleteLine(0);
}

class JournalLeftoverTest : public ::testing::Test {
protected:
    // The dump comes from a database read back from the file, so later comparisons set one read
    // against another.
    void SetUp() override
    {
        MakeSample(path);
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        saved = Dump(db);
    }

    // A journal that a killed session would leave: real, whole, with edits.
    QByteArray UsableJournal()
    {
        ZrDataBase db;
        EXPECT_TRUE(db.ReadFile(path));
        db.SetProjName(QStringLiteral("unsaved"));
        // The bytes are read while the session is still open, so they show the journal as a kill
        // at this point would leave it, before the destructor runs.
        db.SaveTempIndex();
        QFile f(journal);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The pattern also matches a "-journal" file that was moved along. Tests that count journals
    // filter the list down to names ending in digits and dashes.
    QStringList Aside() const
    {
        return QDir(dir.Path()).entryList({QStringLiteral("j.zd~.broken-*")}, QDir::Files);
    }

    // Members are initialised in the order they are declared: path needs dir, and journal needs
    // path.
    zrtest::ScratchDir dir;
    QString path = QFileInfo(dir.File(QStringLiteral("j.zdb"))).absoluteFilePath();
    QString journal = zr::BackupPath(path);
    QString saved;
};

struct LeftoverCase {
    const char* name;
    // Plants the leftover at the journal's path; usable holds the bytes of a whole journal, for
    // cases that start from one.
    std::function<void(const QString& journal, const QByteArray& usable)> make;
    bool withSide;  // a "-journal" beside it, which must move with it
    bool badIds;    // taken directly, the journal's ids are refused
};

// Takes each kind of leftover through the same steps: a probe must not offer it, the first open
// moves it aside whole, and the first edit then gets a working journal in its place.
TEST_F(JournalLeftoverTest, UnusableLeftoversAreMovedAsideNeverDeletedNorInTheWay)
{
    const QByteArray usable = UsableJournal();
    // The "cut short" case drops the last 65536 bytes. With more than 196608 to start from, over
    // 131072 remain, so it tests a truncated journal and not an almost empty one.
    ASSERT_GT(usable.size(), 3 * 65536);
    const LeftoverCase cases[] = {
        {"empty copy beside a rollback journal",
         [](const QString& j, const QByteArray&) {
             WriteFile(j, QByteArray());
             // The filler gives the side file content whose hash can be followed to its new name.
             WriteFile(j + QStringLiteral("-journal"), QByteArray(4096, '\x5a'));
         },
         true, false},
        {"cut short", [](const QString& j, const QByteArray& u) { WriteFile(j, u.left(u.size() - 65536)); }, false,
         false},
        {"another program's text", [](const QString& j, const QByteArray&) { WriteFile(j, "someone's backup"); },
         false, false},
        {"another program's database",
         [](const QString& j, const QByteArray&) { Sql(j, "CREATE TABLE t(a); INSERT INTO t VALUES(1)"); }, false,
         false},
        {"ours, of another saved state",
         [](const QString& j, const QByteArray& u) {
             WriteFile(j, u);
             // The journal stays well formed; only the saved state it claims to belong to is
             // changed.
             Sql(j, "UPDATE meta SET value='1-0' WHERE key='base_stamp'");
         },
         false, false},
        {"ours, first id zero",
         [](const QString& j, const QByteArray& u) {
             WriteFile(j, u);
             Sql(j, "UPDATE meta SET value=0 WHERE key='session_first'");
         },
         false, true},
        {"ours, next id at the largest integer",
         [](const QString& j, const QByteArray& u) {
             WriteFile(j, u);
             // This is 2 to the power 63 minus 1, so counting on from it would overflow a signed
             // 64-bit integer.
             Sql(j, "UPDATE meta SET value=9223372036854775807 WHERE key='next_data_id'");
         },
         false, true},
        {"ours, first id past the bound",
         [](const QString& j, const QByteArray& u) {
             WriteFile(j, u);
             // This is 2 to the power 62, which still fits a signed 64-bit integer, so the refusal
             // cannot rest on overflow of the stored value.
             Sql(j, "UPDATE meta SET value=4611686018427387904 WHERE key='session_first'");
         },
         false, true},
        {"ours, a value block at the largest id",
         [](const QString& j, const QByteArray& u) {
             WriteFile(j, u);
             // The meta table stays as it was; the bad id sits only in the data table, so a check
             // of meta alone would miss it.
             Sql(j, "INSERT INTO data(id, v) VALUES(9223372036854775807, x'00')");
         },
         false, true},
    };
    for (const LeftoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Files moved aside by the previous case have to go, or the count of exactly one below
        // would fail. The journal of its last session is cleared next.
        for (const QString& f : Aside())
            QFile::remove(dir.File(f));
        LineStore::RemoveJournalFiles(journal);
        c.make(journal, usable);
        // Taken before any open, so the file moved aside can be shown to hold the same bytes.
        const QByteArray hash = FileHash(journal);
        const QByteArray sideHash = FileHash(journal + QStringLiteral("-journal"));

        ZrDataBase probe;
        EXPECT_FALSE(probe.IsExistTempIndex(path));
        if (c.badIds) {
            // Attached directly, it is refused without harm.
            LineStore store;
            QString error;
            ASSERT_TRUE(store.OpenMain(path, error));
            EXPECT_FALSE(store.AttachLeftoverJournal(error));
            // A refused attach must not leave the store half attached.
            EXPECT_FALSE(store.HasJournal());
        }
        // Whichever open meets it first moves it aside and says so, once.
        const bool restoreFirst = (&c - cases) % 2 == 0;
        QString notice;
        // Cases alternate by position: for the first, LoadTempIndex meets the leftover and the
        // probe has the notice; for the second, ReadFile meets it and db has the notice.
        if (restoreFirst) {
            EXPECT_FALSE(probe.LoadTempIndex(path));
            notice = probe.TakeJournalNotice();
        }
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
        EXPECT_EQ(Dump(db), saved);
        if (!restoreFirst)
            notice = db.TakeJournalNotice();
        // Taking a notice clears it. Where the probe had already moved the file, db had nothing to
        // report in the first place.
        EXPECT_TRUE(db.TakeJournalNotice().isEmpty());
        // The expression allows only digits and dashes up to the end, so a side file ending in
        // "-journal" is left out and the pair counts as one.
        const QStringList aside = Aside().filter(QRegularExpression(QStringLiteral("broken-[0-9-]+$")));
        ASSERT_EQ(aside.size(), 1) << Aside().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(FileHash(dir.File(aside[0])), hash);
        if (c.withSide)
            EXPECT_EQ(FileHash(dir.File(aside[0] + QStringLiteral("-journal"))), sideHash);
        // SQLite pairs a rollback journal with a database by name, so one left here would be taken
        // for part of the next journal.
        EXPECT_FALSE(QFileInfo::exists(journal + QStringLiteral("-journal")));
        EXPECT_TRUE(notice.contains(dir.File(aside[0]))) << notice.toStdString();

        // This session has its journal.
        db.SetProjName(QStringLiteral("edited"));
        EXPECT_EQ(LineStore::InspectJournal(journal, QString()), LineStore::Leftover::Held);
        EXPECT_TRUE(db.TakeJournalNotice().isEmpty());
    }
}

TEST_F(JournalLeftoverTest, JournalFailingOnRestoreIsMovedAsideAndReported)
{
    // It looks whole, but a checkpoint row of its header (which only a restore
    // reads) holds an impossible id.
    WriteFile(journal, UsableJournal());
    // The row is added under gen 1 beside the existing ones, which keep their valid ids. That is
    // why the probe below still offers the journal.
    Sql(journal, "INSERT INTO meta(key, gen, value) VALUES('session_first', 1, -5)");
    ZrDataBase probe;
    ASSERT_TRUE(probe.IsExistTempIndex(path));
    ZrDataBase db;
    EXPECT_FALSE(db.LoadTempIndex(path));
    ASSERT_EQ(Aside().filter(QRegularExpression(QStringLiteral("broken-[0-9-]+$"))).size(), 1);
    const QString moved = dir.File(Aside().filter(QRegularExpression(QStringLiteral("broken-[0-9-]+$")))[0]);
    // The user needs the new location from either channel, so both the error and the notice must
    // name the moved file.
    EXPECT_TRUE(db.GetLastError().contains(moved)) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.TakeJournalNotice().contains(moved));
    // The same object must still be able to open the file normally after its failed restore.
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_EQ(Dump(db), saved);
    db.SetProjName(QStringLiteral("edited"));
    EXPECT_EQ(LineStore::InspectJournal(journal, QString()), LineStore::Leftover::Held);
}

TEST_F(JournalLeftoverTest, LeftoverAppearingAfterOpenIsMovedAsideByFirstEdit)
{
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_TRUE(db.TakeJournalNotice().isEmpty());
    // ReadFile has already looked at this place and found nothing, so only the edit, which starts
    // the journal, can meet the file.
    WriteFile(journal, "placed later");
    db.SetProjName(QStringLiteral("edited"));
    EXPECT_EQ(LineStore::InspectJournal(journal, QString()), LineStore::Leftover::Held);
    ASSERT_EQ(Aside().size(), 1);
    QFile f(dir.File(Aside()[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("placed later"));
    EXPECT_FALSE(db.TakeJournalNotice().isEmpty());
}

TEST_F(JournalLeftoverTest, UsableLeftoverIsOfferedAndLeftAlone)
{
    const QByteArray usable = UsableJournal();
    WriteFile(journal, usable);
    ZrDataBase probe;
    EXPECT_TRUE(probe.IsExistTempIndex(path));
    {
        // An ordinary open must not use up the offer. The inner scope closes this database too, so
        // the hash below covers both its opening and its closing.
        ZrDataBase plain;
        ASSERT_TRUE(plain.ReadFile(path));
        EXPECT_TRUE(plain.TakeJournalNotice().isEmpty());
    }
    EXPECT_EQ(FileHash(journal), QCryptographicHash::hash(usable, QCryptographicHash::Sha1));
    EXPECT_TRUE(Aside().isEmpty());
    ZrDataBase restored;
    ASSERT_TRUE(restored.LoadTempIndex(path)) << restored.GetLastError().toStdString();
    EXPECT_EQ(restored.GetProjName(), QStringLiteral("unsaved"));
}

// A save that wrote a journal's changes into the file and was cut off before
// it removed the journal leaves both: such a journal is neither offered nor
// moved aside and reported, only removed.
TEST_F(JournalLeftoverTest, JournalLeftBehindByAFinishedSaveIsRemovedSilently)
{
    // The limit and the hook outlive this test unless they are reset. The destructor does so even
    // when an ASSERT returns early.
    struct Restore {
        qint64 limit = zrdb::CompleteJournalLimit();
        ~Restore()
        {
            zrdb::SetAfterFoldHook(nullptr);
            zrdb::SetCompleteJournalLimit(limit);
        }
    } restore;
    zrdb::SetCompleteJournalLimit(0);  // the journal is folded into the file, not renamed over it
    QByteArray left;
    // The hook runs while the journal is still on disk, and the copy taken here is what a kill at
    // that moment would leave.
    zrdb::SetAfterFoldHook([&] {
        QFile f(journal);
        if (f.open(QIODevice::ReadOnly))
            left = f.readAll();
    });
    {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        db.SetProjName(QStringLiteral("saved edit"));
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    }
    // Shows that the hook ran and found the journal; otherwise the rest would test an empty file.
    ASSERT_FALSE(left.isEmpty());
    // Puts the journal back beside a file that already contains its changes.
    WriteFile(journal, left);
    ZrDataBase probe;
    EXPECT_FALSE(probe.IsExistTempIndex(path));
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_TRUE(db.TakeJournalNotice().isEmpty());
    EXPECT_EQ(db.GetProjName(), QStringLiteral("saved edit"));
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_TRUE(Aside().isEmpty());
}

// Two databases open one file, and the first to edit holds the journal. The second has to manage
// without one, and must neither move the journal nor save over the file.
TEST_F(JournalLeftoverTest, JournalHeldByLiveDatabaseStaysAndCheckpointStillWorks)
{
    ZrDataBase holder;
    ASSERT_TRUE(holder.ReadFile(path));
    holder.SetProjName(QStringLiteral("holder"));
    ASSERT_EQ(LineStore::InspectJournal(journal, QString()), LineStore::Leftover::Held);

    // A second database of the same file: the journal is not its to move.
    ZrDataBase other;
    ASSERT_TRUE(other.ReadFile(path));
    EXPECT_TRUE(other.TakeJournalNotice().isEmpty());
    other.SetProjName(QStringLiteral("other"));
    EXPECT_TRUE(Aside().isEmpty());
    EXPECT_EQ(LineStore::InspectJournal(journal, QString()), LineStore::Leftover::Held);

    // Its journal failed; a tool run on it still resumes to its checkpoint.
    other.GetLine(0)->GetChannel(0)->SetValue(0, 42.0);
    // This state already has unsaved edits, the name and the 42.0, so resuming has to return here
    // and not to the saved file.
    const QString beforeTool = Dump(other);
    other.SetCheckpoint();
    ASSERT_TRUE(other.HasCheckpoint());
    EditEverythingAndDeleteALine(other, 7);
    // Makes sure the tool run changed something; without that, the equality after ResumeDB would
    // prove nothing.
    EXPECT_NE(Dump(other), beforeTool);
    other.ResumeDB();
    EXPECT_EQ(Dump(other), beforeTool);
    EXPECT_EQ(other.GetProjName(), QStringLiteral("other"));
    // Resuming drops only the tool's changes; the edits made before the checkpoint are still
    // unsaved.
    EXPECT_TRUE(other.IsModified());
    // Saving over the held file stays refused.
    EXPECT_FALSE(other.SaveFile());

    ASSERT_TRUE(holder.SaveFile()) << holder.GetLastError().toStdString();
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    // The holder's name in the file shows that nothing from the refused save got into it.
    EXPECT_EQ(back.GetProjName(), QStringLiteral("holder"));
}

TEST_F(JournalLeftoverTest, OnlyOurOwnLeftoverPartsAreRemovedAtOpen)
{
    // The pattern is the name of the database or of its journal, eight lower-case hex digits and
    // ".part", with "-journal" after it for a side file.
    const QStringList ours = {QStringLiteral("j.zdb.0123abcd.part"), QStringLiteral("j.zdb.0123abcd.part-journal"),
                              QStringLiteral("j.zd~.89abcdef.part"), QStringLiteral("j.zd~.89abcdef.part-journal"),
                              QStringLiteral("j.zdb.ffffffff.part")};
    // Near misses that must stay: upper-case digits, seven or nine digits in place of eight, extra
    // text after the ending, another base name, or no hex number at all.
    const QStringList others = {
        QStringLiteral("j.zdb.0123ABCD.part"),  QStringLiteral("j.zdb.123abcd.part"),
        QStringLiteral("j.zdb.0123abcd.part.x"), QStringLiteral("j.zdb.0123abcd.partial"),
        QStringLiteral("k.zdb.0123abcd.part"),   QStringLiteral("xj.zdb.0123abcd.part"),
        QStringLiteral("j.zdb.0123abcd0.part"),  QStringLiteral("j.zdb.0123abcd.part-journal2"),
        QStringLiteral("j.zdb.broken.part")};
    for (const QString& name : ours + others)
        WriteFile(dir.File(name), "x");
    // One more of our pattern that a writer in another process still holds.
    const QString busy = dir.File(QStringLiteral("j.zdb.00000001.part"));
    // The name fits the pattern in full, so only the lock can save this file.
    WriteFile(busy, "busy");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // A process does not conflict with its own fcntl locks, so the lock has to belong to another
    // process.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(busy).constData(), O_RDWR);
        // The zeroed start and length make the lock cover the file from its first byte to its end,
        // however far it grows.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_SETLK, &fl) != 0)
            _exit(2);
        char c = 1;
        // Tells the parent that the lock is in place. Without this signal the open below could run
        // first and find the file free.
        if (write(ready[1], &c, 1) != 1)
            _exit(3);
        for (;;)
            pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    // The child is killed only after ReadFile, so the lock holds for the whole of the open.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    for (const QString& name : ours)
        EXPECT_FALSE(QFileInfo::exists(dir.File(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(dir.File(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(busy));
    EXPECT_EQ(Dump(db), saved);
}

TEST_F(JournalLeftoverTest, PartsOfWritersKilledMidWayAreRemovedAtNextOpen)
{
    // A full rewrite of the file and the copy a journal starts from, each cut
    // off by a kill while its temporary file is being written.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child works on the same path as a real session would, and leaves both temporary
        // files unfinished: the rewrite has had one chunk, and the copy has an open transaction.
        auto db = std::make_unique<ZrDataBase>();
        if (!db->ReadFile(path))
            _exit(2);
        zrdb::ImageWriter rewrite;
        QString error;
        if (!rewrite.Begin(path, error) || !rewrite.WriteChunk(1, QByteArray(4096, 'x'), false))
            _exit(3);
        zrdb::SqlConnection copy;
        if (!copy.Open(LineStore::PartPathFor(journal), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) ||
            !zrdb::CreateSchema(copy) || !copy.Exec("BEGIN; INSERT INTO data(id, v) VALUES(1, x'00')"))
            _exit(4);
        char c = 1;
        if (write(ready[1], &c, 1) != 1)
            _exit(5);
        for (;;)
            pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // SIGKILL lets no destructor run, so nothing in the child can tidy up its files.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    const QStringList left = QDir(dir.Path()).entryList({QStringLiteral("*.part*")}, QDir::Files);
    // Checks that the kill really left both parts, since otherwise the next open would have
    // nothing to remove. Side files of SQLite may add to the count.
    EXPECT_GE(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();

    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_TRUE(QDir(dir.Path()).entryList({QStringLiteral("*.part*")}, QDir::Files).isEmpty());
    EXPECT_EQ(Dump(db), saved);
    db.SetProjName(QStringLiteral("edited"));
    EXPECT_EQ(LineStore::InspectJournal(journal, QString()), LineStore::Leftover::Held);
}

// Covers repeated saves of an edited file, a copy and a save under a new name. The search pattern
// names no base file, so a part left by any of them would be found.
TEST_F(JournalLeftoverTest, SavesLeaveNoTemporaryFiles)
{
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    for (int i = 0; i < 3; ++i) {
        db.SetProjName(QStringLiteral("p%1").arg(i));
        ASSERT_TRUE(db.SaveFile());
    }
    ASSERT_TRUE(db.CopyDB(dir.File(QStringLiteral("copy.zdb")), true));
    ASSERT_TRUE(db.SaveAsFile(dir.File(QStringLiteral("as.zdb"))));
    EXPECT_TRUE(QDir(dir.Path()).entryList({QStringLiteral("*.part*")}, QDir::Files).isEmpty());
}

// ---- checkpoints without a journal beside the file ----------------------------

QStringList ScratchFiles()
{
    // The process id in the pattern keeps scratch files of other running processes out of the
    // comparison.
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("zrdb-scratch-%1-*").arg(getpid())}, QDir::Files | QDir::Hidden);
}

TEST(JournalCheckpoint, NewDatabaseResumesToItsCheckpointOverAndOver)
{
    zrtest::ScratchDir dir;
    // The tests compare the list before and after, so a file already there does not count against
    // them.
    const QStringList scratchBefore = ScratchFiles();
    {
        auto db = MakeSample(QString(), {3, 20000});
        db->GetLine(1)->GetChannel(0)->SetValue(5, -1.5);
        const QString atCheckpoint = Dump(*db);
        db->SetCheckpoint();
        ASSERT_TRUE(db->HasCheckpoint());
        // The checkpoint is set once but resumed to twice, so a resume must leave it in force for
        // the next run.
        for (double seed : {1.0, 2.0}) {
            EditEverythingAndDeleteALine(*db, seed);
            EXPECT_NE(Dump(*db), atCheckpoint);
            db->ResumeDB();
            EXPECT_EQ(Dump(*db), atCheckpoint);
            EXPECT_TRUE(db->IsModified());
        }
        // A later checkpoint takes in what was kept.
        EditEverythingAndDeleteALine(*db, 3);
        // Clearing the checkpoint keeps the edits made since it was set; they become part of the
        // state the next checkpoint records.
        db->ClearCheckpoint();
        const QString kept = Dump(*db);
        db->SetCheckpoint();
        EditEverythingAndDeleteALine(*db, 4);
        db->ResumeDB();
        EXPECT_EQ(Dump(*db), kept);
        // And the database saves as it stands.
        const QString file = dir.File(QStringLiteral("new.zdb"));
        ASSERT_TRUE(db->SaveAsFile(file)) << db->GetLastError().toStdString();
        // Saving under a new name ends the checkpoint.
        EXPECT_FALSE(db->HasCheckpoint());
        ZrDataBase back;
        ASSERT_TRUE(back.ReadFile(file));
        EXPECT_EQ(Dump(back), kept);
    }
    // The database went out of scope above, so any scratch file it used must be gone by now.
    EXPECT_EQ(ScratchFiles(), scratchBefore);
}

// The file cannot be written, so a checkpoint must work without a journal beside it, and neither
// the file nor the scratch folder may show a trace afterwards.
TEST(JournalCheckpoint, ReadOnlyDatabaseResumesToItsCheckpoint)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("ro.zdb"));
    MakeSample(path);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray hash = FileHash(path);
    const QStringList scratchBefore = ScratchFiles();
    {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        ASSERT_TRUE(db.IsReadOnly());
        const QString saved = Dump(db);
        // Before any edit the checkpoint is the saved state.
        db.SetCheckpoint();
        EditEverythingAndDeleteALine(db, 1);
        db.ResumeDB();
        EXPECT_EQ(Dump(db), saved);
        // No edits came before this checkpoint, so resuming gives the saved state and nothing is
        // left unsaved. The next round has earlier edits and stays modified.
        EXPECT_FALSE(db.IsModified());

        EditEverythingAndDeleteALine(db, 2);
        const QString beforeTool = Dump(db);
        db.SetCheckpoint();
        ASSERT_TRUE(db.HasCheckpoint());
        EditEverythingAndDeleteALine(db, 3);
        db.ResumeDB();
        EXPECT_EQ(Dump(db), beforeTool);
        EXPECT_TRUE(db.IsModified());
        EXPECT_FALSE(QFileInfo::exists(zr::BackupPath(QFileInfo(path).absoluteFilePath())));
        EXPECT_FALSE(db.SaveFile());
        // Without the checkpoint, back to the file.
        db.ClearCheckpoint();
        // This now drops the edits of seed 2 as well, though they were made before the checkpoint.
        db.ResumeDB();
        EXPECT_EQ(Dump(db), saved);
        EditEverythingAndDeleteALine(db, 4);
        const QString edited = Dump(db);
        db.SetCheckpoint();
        EditEverythingAndDeleteALine(db, 5);
        db.ResumeDB();
        const QString copy = dir.File(QStringLiteral("copy.zdb"));
        ASSERT_TRUE(db.SaveAsFile(copy)) << db.GetLastError().toStdString();
        // The copy must hold the edits of seed 4, made before the checkpoint, and none of seed 5,
        // which the resume undid.
        ZrDataBase back;
        ASSERT_TRUE(back.ReadFile(copy));
        EXPECT_EQ(Dump(back), edited);
    }
    EXPECT_EQ(FileHash(path), hash);
    EXPECT_EQ(ScratchFiles(), scratchBefore);
}

TEST(JournalCheckpoint, CheckpointThatCannotBeKeptNeverDropsEarlierEdits)
{
    auto db = MakeSample(QString());
    const QString before = Dump(*db);
    // qgetenv returns a null array for a variable that is not set, which differs from an empty
    // one, so the environment can be put back exactly.
    const QByteArray tmp = qgetenv("TMPDIR");
    zrtest::ScratchDir dir;
    // The folder does not exist, so no scratch file can be created there and SetCheckpoint has to
    // fail.
    qputenv("TMPDIR", QFile::encodeName(dir.File(QStringLiteral("missing/folder"))));
    db->SetCheckpoint();
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_FALSE(db->HasCheckpoint());
    EXPECT_FALSE(db->GetLastError().isEmpty());
    EditEverythingAndDeleteALine(*db, 1);
    const QString edited = Dump(*db);
    // Nothing to go back to but the empty database: ResumeDB keeps it all.
    db->ResumeDB();
    EXPECT_EQ(Dump(*db), edited);
    // Shows that the edits really altered the sample, so the equality above means they were kept.
    EXPECT_NE(Dump(*db), before);
    // Once the tool run is over, ResumeDB means the saved state again.
    db->ClearCheckpoint();
    db->ResumeDB();
    // The database was never saved, so its saved state is empty and has no lines.
    EXPECT_EQ(db->GetLineCount(), 0);
}

// Tells three states apart: seed 1 is in the old checkpoint, seed 2 comes after it and must
// survive the rename, and seed 3 comes after a new checkpoint and must be undone.
TEST(JournalCheckpoint, ScratchJournalFollowsRename)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("ro.zdb"));
    MakeSample(path);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EditEverythingAndDeleteALine(db, 1);
    db.SetCheckpoint();
    const QString atCheckpoint = Dump(db);
    EditEverythingAndDeleteALine(db, 2);
    const QString edited = Dump(db);
    ASSERT_TRUE(db.ReName(dir.File(QStringLiteral("moved.zdb")))) << db.GetLastError().toStdString();
    EXPECT_EQ(Dump(db), edited);
    // Renaming ended the tool run: its changes are ordinary unsaved ones now.
    EXPECT_FALSE(db.HasCheckpoint());
    db.SetCheckpoint();
    EditEverythingAndDeleteALine(db, 3);
    db.ResumeDB();
    EXPECT_EQ(Dump(db), edited);
    // Rules out a return to the checkpoint set before the rename.
    EXPECT_NE(Dump(db), atCheckpoint);
}

} // namespace dbleftover_test
