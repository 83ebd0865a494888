// The journal of unsaved changes: where it lives, when it goes, and how
// ResumeDB returns to the checkpoint of a tool run or to the saved state.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/paths/ZrPath.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::Dump;
using zrdbtest::EditEverything;
using zrdbtest::MakeSample;

namespace dbjournal_test {

// Runs every test with both kinds of journal: a copy of the saved file
// (small files) and a journal of changes only (large files).
class DataBaseJournalTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        m_limit = zrdb::CompleteJournalLimit();
        zrdb::SetCompleteJournalLimit(GetParam() ? m_limit : 0);
        MakeSample(path);
        ASSERT_TRUE(db.ReadFile(path));
        saved = Dump(db);
    }
    void TearDown() override { zrdb::SetCompleteJournalLimit(m_limit); }

    QString journal() const { return zr::BackupPath(QFileInfo(path).absoluteFilePath()); }

    zrtest::ScratchDir dir;
    QString path = dir.File(QStringLiteral("j.zdb"));
    ZrDataBase db;
    QString saved;
    qint64 m_limit = 0;
};

TEST_P(DataBaseJournalTest, LivesBesideTheFileUntilSavedOrClosed)
{
    EXPECT_FALSE(QFileInfo::exists(journal()));
    db.GetLine(0)->GetChannel(0)->SetValue(0, 123.0);
    EXPECT_TRUE(db.IsModified());
    EXPECT_TRUE(QFileInfo::exists(journal()));
    // Held by a live database: not a leftover of an unclean close.
    EXPECT_FALSE(ZrDataBase().IsExistTempIndex(path));
    EXPECT_FALSE(ZrDataBase().DeleteTempDir(journal()));
    EXPECT_TRUE(QFileInfo::exists(journal()));

    ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    EXPECT_FALSE(db.IsModified());
    EXPECT_FALSE(QFileInfo::exists(journal()));
    const QString afterSave = Dump(db);

    db.SetLineFullName(0, QStringLiteral("Tie"), QStringLiteral("5"));
    EXPECT_TRUE(QFileInfo::exists(journal()));
    {
        ZrDataBase other;
        ASSERT_TRUE(other.ReadFile(path));
        EXPECT_EQ(Dump(other), afterSave);
    }
    db.ReadFile(path);  // replacing the content drops the unsaved change
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_EQ(Dump(db), afterSave);
}

TEST_P(DataBaseJournalTest, ClosingWithoutSavingDropsChanges)
{
    {
        ZrDataBase d;
        ASSERT_TRUE(d.ReadFile(path));
        EditEverything(d, 1);
        EXPECT_TRUE(QFileInfo::exists(journal()));
    }
    EXPECT_FALSE(QFileInfo::exists(journal()));
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Dump(back), saved);
}

TEST_P(DataBaseJournalTest, ResumeWithoutCheckpointReturnsToSavedState)
{
    EditEverything(db, 1);
    ASSERT_NE(Dump(db), saved);
    db.ResumeDB();
    EXPECT_EQ(Dump(db), saved);
    EXPECT_FALSE(db.IsModified());
    EXPECT_FALSE(QFileInfo::exists(journal()));
    // The restored database works on.
    EditEverything(db, 2);
    ASSERT_TRUE(db.SaveFile());
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Dump(back), Dump(db));
}

TEST_P(DataBaseJournalTest, ResumeReturnsToCheckpointKeepingEarlierEdits)
{
    EditEverything(db, 1);
    const QString beforeTool = Dump(db);
    db.SetCheckpoint();
    EXPECT_TRUE(db.HasCheckpoint());
    EditEverything(db, 2);
    db.DeleteLine(0);
    db.DeleteChannelAll();
    ASSERT_NE(Dump(db), beforeTool);

    db.ResumeDB();
    EXPECT_EQ(Dump(db), beforeTool);
    EXPECT_TRUE(db.IsModified());
    // A second run inside the same checkpoint is undone the same way.
    EditEverything(db, 3);
    db.ResumeDB();
    EXPECT_EQ(Dump(db), beforeTool);

    db.ClearCheckpoint();
    ASSERT_TRUE(db.SaveFile());
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Dump(back), beforeTool);
}

TEST_P(DataBaseJournalTest, CheckpointOnUnchangedDatabaseIsTheSavedState)
{
    db.SetCheckpoint();
    EditEverything(db, 1);
    db.ResumeDB();
    EXPECT_EQ(Dump(db), saved);
    EXPECT_FALSE(db.IsModified());
}

TEST_P(DataBaseJournalTest, ClearedCheckpointKeepsToolChangesAsUnsaved)
{
    EditEverything(db, 1);
    db.SetCheckpoint();
    EditEverything(db, 2);
    const QString afterTool = Dump(db);
    db.ClearCheckpoint();
    EXPECT_FALSE(db.HasCheckpoint());
    EXPECT_EQ(Dump(db), afterTool);
    // Without a checkpoint, resuming goes back to the file.
    db.ResumeDB();
    EXPECT_EQ(Dump(db), saved);
}

TEST_P(DataBaseJournalTest, SavingEndsCheckpoint)
{
    db.SetCheckpoint();
    EditEverything(db, 1);
    ASSERT_TRUE(db.SaveFile());
    EXPECT_FALSE(db.HasCheckpoint());
    const QString afterSave = Dump(db);
    EditEverything(db, 2);
    db.ResumeDB();
    EXPECT_EQ(Dump(db), afterSave);
}

TEST_P(DataBaseJournalTest, RepeatedSavesKeepFileCompact)
{
    // Rewriting the same column many times must not leave its old chunks behind.
    std::vector<double> v(3 * zrdb::kChunkValues);
    for (int round = 0; round < 6; ++round) {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = round * 1e6 + double(i);
        db.GetLine(0)->GetChannel(0)->SetChannelData(v.data(), int(v.size()));
        db.GetLine(0)->GetChannel(1)->SetValue(round, round);
        ASSERT_TRUE(db.SaveFile());
        if (round == 1) {
            ASSERT_TRUE(db.ClearUp());
        }
    }
    const qint64 size = QFileInfo(path).size();
    ASSERT_TRUE(db.ClearUp());
    EXPECT_LE(size, QFileInfo(path).size() + 4 * 65536);
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.GetLine(0)->GetChannel(0)->GetValue(17), 5e6 + 17);
    EXPECT_EQ(Dump(back), Dump(db));
}

TEST_P(DataBaseJournalTest, FlushesKeepStateAndModifiedFlag)
{
    db.GetLine(1)->GetChannel(0)->SetValue(3, 5.5);
    db.ReplaceChannelBlockData();
    db.SaveTempIndex();
    EXPECT_TRUE(db.IsModified());
    EXPECT_EQ(db.GetLine(1)->GetChannel(0)->GetValue(3), 5.5);
    db.ResumeDB();
    EXPECT_EQ(Dump(db), saved);
}

TEST_P(DataBaseJournalTest, SecondObjectCannotOverwriteUnsavedChanges)
{
    db.SetProjName(QStringLiteral("first"));
    ZrDataBase second;
    ASSERT_TRUE(second.ReadFile(path));
    second.SetProjName(QStringLiteral("second"));
    EXPECT_FALSE(second.SaveFile());
    EXPECT_FALSE(second.GetLastError().isEmpty());
    EXPECT_FALSE(second.CopyDB(path, false));
    ASSERT_TRUE(db.SaveFile());
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.GetProjName(), QStringLiteral("first"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataBaseJournalTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "CopyJournal" : "ChangeJournal"); });

TEST(DataBaseJournal, DatabaseWithoutFileResumesToItsCheckpoint)
{
    auto db = MakeSample(QString());
    const QString before = Dump(*db);
    db->SetCheckpoint();
    EXPECT_TRUE(db->HasCheckpoint());
    db->AddLine(1, QStringLiteral("Line"), QStringLiteral("9"));
    EXPECT_NE(Dump(*db), before);
    db->ResumeDB();
    EXPECT_EQ(Dump(*db), before);
    EXPECT_TRUE(db->IsModified());
    // Without a checkpoint the saved state of a database never saved is empty.
    db->ClearCheckpoint();
    db->ResumeDB();
    EXPECT_EQ(db->GetLineCount(), 0);
    EXPECT_EQ(db->GetChannelCount(), 0);
    EXPECT_FALSE(db->IsModified());
}

TEST(DataBaseJournal, DeleteTempDirRemovesOnlyOwnJournals)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("a.zdb"));
    MakeSample(path);
    // A foreign file with a journal's name is not ours to delete.
    const QString foreign = zr::BackupPath(path);
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's backup");
    }
    ZrDataBase probe;
    EXPECT_FALSE(probe.IsExistTempIndex(path));
    EXPECT_FALSE(probe.DeleteTempDir(path));
    EXPECT_FALSE(probe.DeleteTempDir(foreign));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_FALSE(probe.DeleteTempDir(QString()));
    // A database that needs a journal does not destroy a foreign file in its
    // way: it moves it aside, says where, and has its journal.
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    const QString notice = db.TakeJournalNotice();
    EXPECT_FALSE(notice.isEmpty());
    EXPECT_TRUE(db.TakeJournalNotice().isEmpty());
    const QStringList aside = QDir(dir.Path()).entryList({QStringLiteral("a.zd~.broken-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(notice.contains(aside[0]));
    db.SetProjName(QStringLiteral("x"));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_EQ(ZrDataBase::ReadValityFile(path), 2);  // held by `db`
    EXPECT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    QFile f(dir.File(aside[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("someone else's backup"));
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.GetProjName(), QStringLiteral("x"));
}

} // namespace dbjournal_test
