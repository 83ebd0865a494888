// The read-ahead file layer under every database connection: whatever it
// serves from its blocks must be what the file holds at that moment, and on a
// damaged file it must answer exactly as SQLite's default layer does.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "libs/linedb/storage/ZrReadAheadVfs.h"
#include "libs/linedb/storage/ZrSqlite.h"

namespace readahead_test {

using zrdb::SqlCached;
using zrdb::SqlConnection;

constexpr int kRows = 120;
constexpr int kRowBytes = 60000; // one 64 KiB page per row, as value chunks

QByteArray RowBytes(int id, int version)
{
    QByteArray b(kRowBytes, Qt::Uninitialized);
    std::mt19937 rng(uint32_t(id * 7919 + version));
    for (char& c : b)
        c = char(rng());
    return b;
}

// A file laid out like a saved database: 64 KiB pages, one row per page.
void MakeFile(const QString& path)
{
    SqlConnection db;
    ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    // (A table before the rows keeps their root page apart from the header
    // page: a read of the two in turn would look like the start of a scan.)
    ASSERT_TRUE(db.Exec("PRAGMA page_size=65536") && db.Exec("CREATE TABLE other(x)") &&
                db.Exec("CREATE TABLE data(id INTEGER PRIMARY KEY, v)") && db.Exec("BEGIN"));
    for (int id = 1; id <= kRows; ++id) {
        const QByteArray b = RowBytes(id, 0);
        SqlCached st(db, "INSERT INTO data(id, v) VALUES(?1, ?2)");
        st.BindInt(1, id);
        st.BindBlob(2, b.constData(), b.size());
        ASSERT_TRUE(st.Run());
    }
    ASSERT_TRUE(db.Exec("COMMIT"));
}

// Every row from `first` on in id order, as `version[id]` says it was last
// written.
void ExpectRows(SqlConnection& db, const std::vector<int>& version, const char* when, int first = 1)
{
    SqlCached st(db, "SELECT id, v FROM data WHERE id>=?1 ORDER BY id");
    st.BindInt(1, first);
    int expected = first;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        const int id = int(st.ColumnInt(0));
        ASSERT_EQ(id, expected) << when;
        int size = 0;
        const void* p = st.ColumnBlob(1, size);
        const QByteArray want = RowBytes(id, version[size_t(id)]);
        ASSERT_EQ(size, want.size()) << when << " row " << id;
        ASSERT_EQ(std::memcmp(p, want.constData(), size_t(size)), 0) << when << " row " << id;
        ++expected;
    }
    EXPECT_EQ(rc, SQLITE_DONE) << when;
    EXPECT_EQ(expected, kRows + 1) << when;
}

void ExpectRow(SqlConnection& db, int id, int version)
{
    SqlCached st(db, "SELECT v FROM data WHERE id=?1");
    st.BindInt(1, id);
    ASSERT_EQ(st.Step(), SQLITE_ROW) << id;
    int size = 0;
    const void* p = st.ColumnBlob(0, size);
    const QByteArray want = RowBytes(id, version);
    ASSERT_EQ(size, want.size()) << id;
    EXPECT_EQ(std::memcmp(p, want.constData(), size_t(size)), 0) << "row " << id << " version " << version;
}

bool Rewrite(SqlConnection& db, int id, int version)
{
    const QByteArray b = RowBytes(id, version);
    SqlCached st(db, "UPDATE data SET v=?2 WHERE id=?1");
    st.BindInt(1, id);
    st.BindBlob(2, b.constData(), b.size());
    return st.Run();
}

// Pages copied out of the blocks (false) or handed to SQLite from them (true).
class ReadAheadScan : public ::testing::TestWithParam<bool> {};

TEST_P(ReadAheadScan, ReadsBlocksAndSeesEveryWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.db"));
    MakeFile(path);
    std::vector<int> version(kRows + 1, 0);

    SqlConnection reader;
    ASSERT_TRUE(reader.Open(path, SQLITE_OPEN_READWRITE));
    if (!GetParam()) {
        ASSERT_TRUE(reader.Exec("PRAGMA mmap_size=0"));
    }
    // A page cache too small to keep what a scan read.
    ASSERT_TRUE(reader.Exec("PRAGMA cache_size=1"));
    const zrdb::ReadAheadStats before = zrdb::GetReadAheadStats();
    ExpectRows(reader, version, "first scan");
    const zrdb::ReadAheadStats after = zrdb::GetReadAheadStats();
    // The scan went through blocks, most pages from a block already read.
    EXPECT_GT(after.blockReads, before.blockReads);
    EXPECT_GT(after.servedReads - before.servedReads, uint64_t(kRows / 2));

    // Writes of this connection, inside a transaction that also reads.
    ASSERT_TRUE(reader.Exec("BEGIN"));
    ExpectRows(reader, version, "before the writes");
    for (int id : {2, 3, 40, 41, 42, kRows}) {
        ASSERT_TRUE(Rewrite(reader, id, 1));
        version[size_t(id)] = 1;
    }
    ExpectRows(reader, version, "inside the writing transaction");
    ASSERT_TRUE(reader.Exec("COMMIT"));
    ExpectRows(reader, version, "after the commit");

    // The block read last serves the next transaction while the file is
    // unchanged...
    ExpectRows(reader, version, "a full scan");
    const zrdb::ReadAheadStats tail = zrdb::GetReadAheadStats();
    // (The last row lies in the last block of a scan.)
    ExpectRows(reader, version, "the last row again", kRows);
    EXPECT_EQ(zrdb::GetReadAheadStats().blockReads, tail.blockReads);
    EXPECT_GT(zrdb::GetReadAheadStats().servedReads, tail.servedReads);

    // ...but not after a write of this connection in its range...
    ASSERT_TRUE(Rewrite(reader, kRows, 5));
    version[size_t(kRows)] = 5;
    ExpectRows(reader, version, "the last row after this connection wrote it", kRows);

    // ...nor once another connection changed it: in the block's range, and
    // elsewhere, shrinking the file too.
    {
        SqlConnection writer;
        ASSERT_TRUE(writer.Open(path, SQLITE_OPEN_READWRITE));
        ExpectRows(reader, version, "a full scan before another connection writes");

        for (int id = kRows - 4; id <= kRows; ++id) {
            ASSERT_TRUE(Rewrite(writer, id, 4));
            version[size_t(id)] = 4;
        }
        ExpectRows(reader, version, "the tail after another connection's commits", kRows - 4);
        ASSERT_TRUE(writer.Exec("BEGIN"));
        for (int id = 10; id < 30; ++id) {
            ASSERT_TRUE(Rewrite(writer, id, 2));
            version[size_t(id)] = 2;
        }
        ASSERT_TRUE(writer.Exec("COMMIT"));
        ExpectRows(reader, version, "after another connection's commit");
        ASSERT_TRUE(writer.Exec("DELETE FROM data WHERE id > 60"));
        ASSERT_TRUE(writer.Exec("VACUUM"));
        for (int id = 61; id <= kRows; ++id) {
            const QByteArray b = RowBytes(id, 3);
            SqlCached st(writer, "INSERT INTO data(id, v) VALUES(?1, ?2)");
            st.BindInt(1, id);
            st.BindBlob(2, b.constData(), b.size());
            ASSERT_TRUE(st.Run());
            version[size_t(id)] = 3;
        }
    }
    ExpectRows(reader, version, "after a vacuum by another connection");
    EXPECT_GT(zrdb::GetReadAheadStats().drops, after.drops);

    // A connection that keeps its lock (as the journal's does) writes and
    // reads between its scans.
    reader.Close();
    ASSERT_TRUE(reader.Open(path, SQLITE_OPEN_READWRITE));
    if (!GetParam()) {
        ASSERT_TRUE(reader.Exec("PRAGMA mmap_size=0"));
    }
    ASSERT_TRUE(reader.Exec("PRAGMA cache_size=1") && reader.Exec("PRAGMA locking_mode=EXCLUSIVE"));
    ExpectRows(reader, version, "a full scan with the lock kept");
    ASSERT_TRUE(Rewrite(reader, kRows, 6));
    version[size_t(kRows)] = 6;
    // Rows here and there, one page each, push the written page out of
    // SQLite's own cache.
    for (int id = 7; id < kRows - 20; id += 5)
        ExpectRow(reader, id, version[size_t(id)]);
    ExpectRow(reader, kRows, 6);
}

INSTANTIATE_TEST_SUITE_P(ReadAheadVfs, ReadAheadScan, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HandedOut" : "Copied"; });

// A transaction cut off after it had written into the file leaves a hot
// rollback journal; opening the file rolls it back through the layer.
TEST(ReadAheadVfs, HotJournalIsRolledBackBeforeAnyBlockIsServed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.db"));
    const QString crashed = dir.filePath(QStringLiteral("crashed.db"));
    MakeFile(path);
    {
        SqlConnection db;
        ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE));
        // A tiny page cache makes the transaction spill changed pages into
        // the file before it commits.
        ASSERT_TRUE(db.Exec("PRAGMA cache_size=2") && db.Exec("BEGIN"));
        for (int id = 1; id <= kRows; id += 2)
            ASSERT_TRUE(Rewrite(db, id, 5));
        // The file and its journal as a crash at this moment leaves them.
        ASSERT_TRUE(QFile::copy(path, crashed));
        ASSERT_TRUE(QFile::copy(path + QStringLiteral("-journal"), crashed + QStringLiteral("-journal")));
        ASSERT_TRUE(db.Exec("ROLLBACK"));
    }
    SqlConnection db;
    ASSERT_TRUE(db.Open(crashed, SQLITE_OPEN_READWRITE));
    ExpectRows(db, std::vector<int>(kRows + 1, 0), "after the rollback");
    EXPECT_FALSE(QFile::exists(crashed + QStringLiteral("-journal")));
}

// What a scan returns, row by row, and how it ends.
QByteArray ScanTrace(const QString& path, const char* vfs)
{
    sqlite3* db = nullptr;
    QByteArray trace;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, vfs);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT id, v FROM data ORDER BY id", -1, &st, nullptr);
        while (st && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            trace += QByteArray::number(sqlite3_column_int64(st, 0)) + ':';
            const int n = sqlite3_column_bytes(st, 1);
            trace += QByteArray::number(qHash(QByteArrayView(
                         static_cast<const char*>(sqlite3_column_blob(st, 1)), qsizetype(n)))) +
                     ' ';
        }
        sqlite3_finalize(st);
        trace += QByteArray::number(sqlite3_errcode(db));
    }
    sqlite3_close_v2(db);
    return trace + " rc=" + QByteArray::number(rc);
}

// A scan that goes on while its own connection rewrites rows ahead of it and
// behind it: pages handed out before the writes stay readable, and the scan
// sees what it sees through the default layer.
QByteArray InterleavedTrace(const QString& path, bool ours)
{
    sqlite3* db = nullptr;
    QByteArray trace;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                        ours ? zrdb::ReadAheadVfsName() : nullptr) != SQLITE_OK)
        return "open failed";
    if (ours)
        zrdb::EnablePageHandouts(db);
    sqlite3_exec(db, "PRAGMA cache_size=1", nullptr, nullptr, nullptr);
    sqlite3_stmt* scan = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, v FROM data ORDER BY id", -1, &scan, nullptr);
    sqlite3_prepare_v2(db, "UPDATE data SET v=?2 WHERE id=?1", -1, &update, nullptr);
    int rc;
    while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
        const int id = sqlite3_column_int(scan, 0);
        const int n = sqlite3_column_bytes(scan, 1);
        trace += QByteArray::number(id) + ':' +
                 QByteArray::number(qHash(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(scan, 1)), n))) +
                 ' ';
        if (id % 25 == 0) {
            for (int other : {id - 10, id + 1, id + 2, id + 30}) {
                const QByteArray b = RowBytes(other, id);
                sqlite3_bind_int(update, 1, other);
                sqlite3_bind_blob(update, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                trace += "u" + QByteArray::number(sqlite3_step(update)) + ' ';
                sqlite3_reset(update);
            }
        }
    }
    trace += "end " + QByteArray::number(rc);
    sqlite3_finalize(scan);
    sqlite3_finalize(update);
    sqlite3_close_v2(db);
    return trace;
}

TEST(ReadAheadVfs, WritesDuringAScanReadAsWithTheDefaultLayer)
{
    QTemporaryDir dir;
    const QString theirs = dir.filePath(QStringLiteral("theirs.db"));
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    MakeFile(theirs);
    ASSERT_TRUE(QFile::copy(theirs, ours));
    const zrdb::ReadAheadStats before = zrdb::GetReadAheadStats();
    const QByteArray expected = InterleavedTrace(theirs, false);
    EXPECT_EQ(zrdb::GetReadAheadStats().blockReads, before.blockReads);
    EXPECT_TRUE(expected.endsWith("end 101")) << expected.right(200).constData();
    EXPECT_EQ(InterleavedTrace(ours, true), expected);
    EXPECT_GT(zrdb::GetReadAheadStats().servedReads, before.servedReads);
}

TEST(ReadAheadVfs, DamagedFilesReadAsWithTheDefaultLayer)
{
    QTemporaryDir dir;
    const QString clean = dir.filePath(QStringLiteral("clean.db"));
    MakeFile(clean);
    QByteArray bytes;
    {
        QFile f(clean);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    const int page = 65536;
    ASSERT_GT(bytes.size(), 100 * page);
    struct Case {
        const char* name;
        qsizetype cutTo;   // -1: keep the length
        qsizetype zeroAt;  // -1: nothing zeroed
        qsizetype zeroLen;
    } cases[] = {
        {"cut inside a page", bytes.size() - page * 7 - 12345, -1, 0},
        {"cut on a page boundary", bytes.size() - page * 30, -1, 0},
        {"cut to a few pages", page * 3 + 100, -1, 0},
        {"zeroed pages in the middle", -1, page * 50, page * 3},
        {"zeroed half page", -1, page * 80 + 1000, page / 2},
    };
    for (const Case& c : cases) {
        QByteArray damaged = bytes;
        if (c.cutTo >= 0)
            damaged.truncate(c.cutTo);
        if (c.zeroAt >= 0)
            std::memset(damaged.data() + c.zeroAt, 0, size_t(c.zeroLen));
        const QString path = dir.filePath(QStringLiteral("damaged.db"));
        QFile::remove(path);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(damaged), damaged.size());
        }
        const QByteArray theirs = ScanTrace(path, nullptr);
        const QByteArray ours = ScanTrace(path, zrdb::ReadAheadVfsName());
        EXPECT_EQ(ours, theirs) << c.name;
        // The damage shows: the scan does not end as the clean one does.
        EXPECT_NE(ours, ScanTrace(clean, nullptr)) << c.name;
    }
}

// The database engine on top: values written, saved, changed in the journal
// and saved again read back the same through the layer.
TEST(ReadAheadVfs, DatabaseValuesAcrossJournalAndSaves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.zdb"));
    const int lines = 4, channels = 3, points = 50000; // 7 chunks per column
    auto value = [](int l, int c, int p, int round) { return l * 1e6 + c * 1e5 + p * 0.5 + round * 1e-3; };
    auto check = [&](ZrDataBase& db, int round, int changedLine, const char* when) {
        ASSERT_EQ(db.GetLineCount(), lines) << when;
        std::vector<double> got(points);
        for (int l = 0; l < lines; ++l)
            for (int c = 0; c < channels; ++c) {
                ASSERT_EQ(db.GetLine(l)->GetChannel(c)->GetChannelData(got.data(), points), points) << when;
                const int r = l == changedLine ? round : 0;
                for (int p = 0; p < points; ++p)
                    ASSERT_EQ(got[size_t(p)], value(l, c, p, r)) << when << " line " << l << " column " << c;
            }
    };
    {
        ZrDataBase db;
        db.SetDbPath(path);
        ASSERT_TRUE(db.SaveFile());
        for (int c = 0; c < channels; ++c)
            db.AddChannel(QStringLiteral("C%1").arg(c), 0);
        std::vector<double> v(points);
        for (int l = 0; l < lines; ++l) {
            ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(l + 1)));
            for (int c = 0; c < channels; ++c) {
                for (int p = 0; p < points; ++p)
                    v[size_t(p)] = value(l, c, p, 0);
                line->GetChannel(c)->SetChannelData(v.data(), points);
            }
        }
        ASSERT_TRUE(db.SaveFile()) << qPrintable(db.GetLastError());
    }
    // Both kinds of journal: a copy of the whole file, and one of the changes
    // only, read together with the saved file.
    const qint64 completeLimit = zrdb::CompleteJournalLimit();
    for (int round = 1; round <= 2; ++round) {
        zrdb::SetCompleteJournalLimit(round == 1 ? completeLimit : 0);
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path)) << qPrintable(db.GetLastError());
        check(db, round - 1, round == 2 ? 2 : -1, "reopened");
        // Line 2 changes: its values now come from the journal, the others
        // from the saved file.
        std::vector<double> v(points);
        for (int c = 0; c < channels; ++c) {
            for (int p = 0; p < points; ++p)
                v[size_t(p)] = value(2, c, p, round);
            db.GetLine(2)->GetChannel(c)->SetChannelData(v.data(), points);
        }
        ZrDataBase other;
        ASSERT_TRUE(other.ReadFile(path)) << qPrintable(other.GetLastError());
        check(other, round - 1, round == 2 ? 2 : -1, "the saved state, read by another database");
        ASSERT_TRUE(db.SaveFile()) << qPrintable(db.GetLastError());
        check(db, round, 2, "after the save");
    }
    zrdb::SetCompleteJournalLimit(completeLimit);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    check(db, 2, 2, "final");
}

} // namespace readahead_test
