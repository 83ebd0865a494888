// A read batch: the reads of the saved file share one read transaction. They
// read what single reads read; the file's lock is held only while the batch
// lasts (another program can write the file again after it); a save in the
// middle of a batch still works and the batch goes on reading.
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <vector>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::Dump;
using zrdbtest::MakeSample;

namespace readbatch_test {

// Whether another connection may start writing the file now.
bool OthersCanWrite(const QString& path)
{
    sqlite3* other = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(other);
        return false;
    }
    const bool can = sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (can)
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return can;
}

std::vector<double> Column(ZrDataBase& db, int line, int channel)
{
    ZrChannel* c = db.GetLine(line)->GetChannel(channel);
    std::vector<double> v(static_cast<std::size_t>(c->GetChannelPointCount()));
    c->GetChannelData(v.data(), int(v.size()));
    return v;
}

TEST(ReadBatch, ReadsAsSingleReadsAndHoldsTheFileOnlyWhileItLasts)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("b.zdb"));
    ASSERT_TRUE(MakeSample(path, {3, 9000})); // two value blocks a column
    ZrDataBase single;
    ASSERT_TRUE(single.ReadFile(path));
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ASSERT_TRUE(OthersCanWrite(path));
    {
        const ZrReadBatch outer(&db);
        EXPECT_TRUE(OthersCanWrite(path)) << "nothing read yet";
        for (int l = 0; l < 3; ++l)
            for (int c : {0, 1, 2})
                EXPECT_EQ(Column(db, l, c), Column(single, l, c)) << l << ' ' << c;
        EXPECT_FALSE(OthersCanWrite(path)) << "the batch keeps its read lock";
        {
            const ZrReadBatch inner(&db);
            EXPECT_EQ(Column(db, 1, 2), Column(single, 1, 2));
        }
        EXPECT_FALSE(OthersCanWrite(path)) << "an inner batch's end leaves the outer one's lock";
    }
    EXPECT_TRUE(OthersCanWrite(path));
    const ZrReadBatch none(nullptr);
}

// Both kinds of save: the journal renamed over the file (a complete copy)
// and the journal folded into the file (the saved file is written).
class ReadBatchSave : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!GetParam())
            zrdb::SetCompleteJournalLimit(0);
    }
    void TearDown() override { zrdb::SetCompleteJournalLimit(m_limit); }
    qint64 m_limit = zrdb::CompleteJournalLimit();
};

TEST_P(ReadBatchSave, ASaveInTheMiddleOfABatchWorks)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("s.zdb"));
    ASSERT_TRUE(MakeSample(path, {2, 50}));
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    {
        const ZrReadBatch batch(&db);
        std::vector<double> expected = Column(db, 0, 0);
        db.GetLine(0)->GetChannel(0)->SetValue(5, -12.5);
        expected[5] = -12.5;
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
        EXPECT_EQ(Column(db, 0, 0), expected);
        EXPECT_EQ(Column(db, 1, 2).size(), 50u);
        db.GetLine(1)->GetChannel(1)->SetValue(7, 3.5);
        ASSERT_TRUE(db.SaveFile()) << "a second save in the same batch: " << db.GetLastError().toStdString();
    }
    EXPECT_TRUE(OthersCanWrite(path));
    ZrDataBase reopened;
    ASSERT_TRUE(reopened.ReadFile(path));
    EXPECT_EQ(Dump(reopened), Dump(db));
}

INSTANTIATE_TEST_SUITE_P(Journals, ReadBatchSave, ::testing::Bool());

} // namespace readbatch_test
