// Opening, saving and copying database files, and refusing bad ones.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/paths/ZrPath.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::FileHash;
using zrdbtest::MakeSample;
using zrdbtest::SampleValue;

namespace dbfile_test {

// Every line, column head and value of two databases agree.
void ExpectSameContent(ZrDataBase& a, ZrDataBase& b)
{
    // The counts are asserted, not just expected, because they bound the loops below. A failed
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(a.GetLineCount(), b.GetLineCount());
    ASSERT_EQ(a.GetChannelCount(), b.GetChannelCount());
    for (int c = 0; c < a.GetChannelCount(); ++c) {
        ChannelHead ha, hb;
        ASSERT_TRUE(a.GetChannelHead(c, ha));
        ASSERT_TRUE(b.GetChannelHead(c, hb));
        EXPECT_EQ(ha.name, hb.name);
        EXPECT_EQ(ha.unit, hb.unit);
        EXPECT_EQ(ha.arrayLabel, hb.arrayLabel);
        EXPECT_EQ(ha.format, hb.format);
        EXPECT_EQ(ha.decimals, hb.decimals);
        EXPECT_EQ(ha.dataStyle, hb.dataStyle);
        EXPECT_EQ(ha.protect, hb.protect);
        EXPECT_EQ(ha.show, hb.show);
    }
    for (int l = 0; l < a.GetLineCount(); ++l) {
        const LineIndex ia = a.GetLineIndex(l), ib = b.GetLineIndex(l);
        EXPECT_EQ(ia.lineStyle, ib.lineStyle);
        EXPECT_EQ(ia.lineNo, ib.lineNo);
        EXPECT_EQ(ia.version, ib.version);
        EXPECT_EQ(ia.select, ib.select);
        EXPECT_EQ(ia.flightNo, ib.flightNo);
        EXPECT_EQ(ia.date, ib.date);
        ZrLine* la = a.GetLine(l);
        ZrLine* lb = b.GetLine(l);
        ASSERT_EQ(la->GetPointCount(), lb->GetPointCount());
        EXPECT_EQ(la->GetLineMasterSample(), lb->GetLineMasterSample());
        for (int c = 0; c < a.GetChannelCount(); ++c) {
            ZrChannel* ca = la->GetChannel(c);
            ZrChannel* cb = lb->GetChannel(c);
            ASSERT_EQ(ca->GetChannelPointCount(), cb->GetChannelPointCount()) << "line " << l << " col " << c;
            EXPECT_EQ(ca->GetChannelFidStart(), cb->GetChannelFidStart());
            EXPECT_EQ(ca->GetChannelIncrement(), cb->GetChannelIncrement());
            // Numbers and texts are both compared through GetData, so one loop serves both data
            // styles. The ASSERT stops at the first differing point, which keeps a broken column
            // from reporting thousands of failures.
            for (int p = 0; p < ca->GetChannelPointCount(); ++p)
                ASSERT_EQ(ca->GetData(p, false), cb->GetData(p, false)) << "line " << l << " col " << c << " point " << p;
        }
    }
}

// Each test gets a scratch folder of its own and the path of a file in it that does not exist
// until the test saves something there.
class DataBaseFileTest : public ::testing::Test {
protected:
    zrtest::ScratchDir dir;
    // Built from dir, so dir must stay declared before it: members are initialised in order of
    // declaration.
    QString path = dir.File(QStringLiteral("survey.zdb"));
};

// Changes something of each kind that a file has to hold (values, texts, heads, fiducials, master
// sample, version, selection, current line), saves, and reads the file with a second object, so
// nothing can come from memory of the first.
TEST_F(DataBaseFileTest, SavedDatabaseReadsBackWhole)
{
    auto db = MakeSample(path);
    // Values that only an exact store keeps, and texts that need escaping.
    ZrLine* line = db->GetLine(1);
    // These catch a store that goes through rounded text or loses special values: -0.0 has a sign
    // that == ignores, 4.9e-324 is the smallest positive double, and 0.1 and 1/3 have no exact
    // binary form.
    const double tricky[] = {0.1, -0.0, 1e-300, DBL_MAX, 4.9e-324, -123456789.123456789, 1.0 / 3.0};
    for (int i = 0; i < 7; ++i)
        line->GetChannel(2)->SetValue(i, tricky[i]);
    // The text holds a real line break and also a backslash followed by n. Unless the backslash
    // itself is escaped, the two would read back as the same thing.
    line->GetChannel(3)->SetData(0, QStringLiteral("two\nlines \\ backslash \\n"));
    line->GetChannel(3)->SetData(1, QStringLiteral("测线 中文"));
    line->GetChannel(3)->SetData(2, QString());
    db->SetChannelUnit(2, QStringLiteral("nT"));
    db->SetChannelDecimals(2, 4);
    db->SetChannelFormat(1, 10);
    db->SetChannelProtect(0, 1);
    db->SetChannelShow(1, false);
    line->GetChannel(4)->SetChannelFidStart(5);
    line->GetChannel(4)->SetChannelIncrement(3);
    line->SetLineMasterSample(4);
    line->SetLineVersion(2);
    db->SelectLine(2, false);
    db->SetIndex(2);
    ASSERT_TRUE(db->SaveFile()) << db->GetLastError().toStdString();

    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path)) << back.GetLastError().toStdString();
    ExpectSameContent(*db, back);
    ZrChannel* mag = back.GetLine(1)->GetChannel(2);
    for (int i = 0; i < 7; ++i) {
        const double v = mag->GetValue(i);
        // Compared byte by byte, because == would accept 0.0 in place of -0.0.
        EXPECT_EQ(std::memcmp(&v, &tricky[i], sizeof v), 0) << i;
    }
    EXPECT_EQ(back.GetLine(1)->GetChannel(3)->GetData(0), QStringLiteral("two\nlines \\ backslash \\n"));
    EXPECT_EQ(back.GetLine(1)->GetChannel(3)->GetData(1), QStringLiteral("测线 中文"));
    EXPECT_EQ(back.GetLine(0)->GetChannel(2)->GetValue(3), ZR_NULL_VALUE);
    EXPECT_EQ(back.GetXIndex(), 0);
    EXPECT_EQ(back.GetYIndex(), 1);
    EXPECT_EQ(back.GetZIndex(), 2);
    EXPECT_EQ(back.GetProjName(), db->GetProjName());
    EXPECT_EQ(back.GetProjParam(), db->GetProjParam());
    EXPECT_EQ(back.GetIndex(), 2);
    EXPECT_FALSE(back.GetCreateDateTime().isEmpty());
    EXPECT_EQ(back.GetCreateDateTime(), db->GetCreateDateTime());
    EXPECT_FALSE(back.GetLastDateTime().isEmpty());
    // Reading must not count as a change, or each database opened would ask to be saved.
    EXPECT_FALSE(back.IsModified());
    EXPECT_EQ(back.GetDbName(), QStringLiteral("survey.zdb"));
    // The folder is returned with a closing slash, so a file name can be appended directly.
    EXPECT_EQ(back.GetDbDir(), QDir(dir.Path()).absolutePath() + QLatin1Char('/'));
}

// Rows are hashed over their values laid end to end: long heads and line
// texts (past a few hundred bytes, in any script) save and read back whole.
TEST_F(DataBaseFileTest, LongHeadsAndLineTextsReadBackWhole)
{
    // The first two lengths differ by one byte, and the last name takes 3000 * 3 = 9000 bytes in
    // UTF-8 although it has only 3000 characters.
    const QString cases[] = {
        QString(431, QLatin1Char('n')),
        QString(432, QLatin1Char('n')),
        QString(500, QLatin1Char('m')),
        QString(3000, QChar(0x78C1)),  // three bytes each in UTF-8
    };
    ZrDataBase db;
    db.SetDbPath(path);
    for (const QString& name : cases) {
        const int index = db.AddChannel(name, ZR_STYLE_NUMERIC);
        ASSERT_GE(index, 0) << name.size();
        db.SetChannelUnit(index, name + QStringLiteral("/u"));
        // The first two names agree in their first 400 characters, so the column index is appended
        // to keep the line numbers distinct.
        const int line = db.AddLine(3, QStringLiteral("Line"), name.left(400) + QString::number(index));
        ASSERT_GE(line, 0);
        db.GetLine(line)->SetLineDate(name);
        db.GetLine(line)->GetChannel(index)->SetValue(2, index + 0.5);
    }
    ASSERT_TRUE(db.SaveAsFile(path)) << db.GetLastError().toStdString();
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path)) << back.GetLastError().toStdString();
    // A hash computed differently on saving and on reading would make good rows look damaged,
    // which shows here even when the values agree.
    EXPECT_FALSE(back.IsDamaged()) << back.GetDamageReport().toStdString();
    ExpectSameContent(db, back);
    // The database started empty and each case added one column and one line, so case i is both
    // column i and line i.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(back.GetChannelName(i), cases[i]);
        EXPECT_EQ(back.GetLine(i)->GetLineDate(), cases[i]);
        EXPECT_EQ(back.GetLine(i)->GetChannel(i)->GetValue(2), i + 0.5);
    }
}

// Columns are stored in chunks of kChunkValues values. After the first save two values change, and
// the second save must leave the file as if it had been written in one go. SQLite then looks at
// the file directly to check the row size, the page size and the soundness of the tables.
TEST_F(DataBaseFileTest, ChunkBoundariesSurviveSaveAndPartialRewrite)
{
    // Columns of lengths around the chunk size, one chunk changed after a save.
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    db->AddChannel(QStringLiteral("V"), 0);
    db->AddChannel(QStringLiteral("T"), 1);
    // No chunk, a single value, one short of a chunk, exactly one, one value over, and three full
    // chunks with a fourth of 17 values.
    const int sizes[] = {0, 1, zrdb::kChunkValues - 1, zrdb::kChunkValues, zrdb::kChunkValues + 1,
                         3 * zrdb::kChunkValues + 17};
    for (int n : sizes) {
        ZrLine* line = db->GetLine(db->AddLine(n, QStringLiteral("L"), QString::number(n)));
        std::vector<double> v(n);
        std::vector<QString> t(n);
        for (int i = 0; i < n; ++i) {
            v[i] = i * 0.5 - 7;
            t[i] = QString::number(i);
        }
        // For the first line n is 0, so an empty column must be accepted here.
        line->GetChannel(0)->SetChannelData(v.data(), n);
        line->GetChannel(1)->SetChannelTexts(t);
    }
    ASSERT_TRUE(db->SaveFile());
    // One value in the second chunk of the longest line, then save again.
    ZrLine* longest = db->GetLine(5);
    longest->GetChannel(0)->SetValue(zrdb::kChunkValues + 5, 42.0);
    // This index is the very first value of the third chunk, where an error by one would land in
    // the chunk before.
    longest->GetChannel(1)->SetData(2 * zrdb::kChunkValues, QStringLiteral("changed"));
    ASSERT_TRUE(db->SaveFile());

    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    for (int l = 0; l < 6; ++l) {
        const int n = sizes[l];
        ZrLine* line = back.GetLine(l);
        ASSERT_EQ(line->GetPointCount(), n);
        std::vector<double> v(n);
        ASSERT_EQ(line->GetChannel(0)->GetChannelData(v.data(), n), n);
        for (int i = 0; i < n; ++i) {
            // Apart from the changed point the values follow the formula they were filled with, so
            // a chunk put back in the wrong place shows at once.
            const double want = (l == 5 && i == zrdb::kChunkValues + 5) ? 42.0 : i * 0.5 - 7;
            ASSERT_EQ(v[i], want) << "line " << l << " point " << i;
            const QString text = (l == 5 && i == 2 * zrdb::kChunkValues) ? QStringLiteral("changed") : QString::number(i);
            ASSERT_EQ(line->GetChannel(1)->GetData(i), text);
        }
    }
    // One row per chunk, each no larger than a page can hold.
    sqlite3* raw = nullptr;
    // Opened read-only, so the check itself cannot change the file.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT max(length(v)), count(*) FROM data", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Against the page size checked next this leaves 65536 - 64000 = 1536 bytes for the row's
    // other fields and the page's own bookkeeping, so a row need not spill on to overflow pages.
    EXPECT_LE(sqlite3_column_int(st, 0), 64000);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(raw, "PRAGMA page_size", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 65536);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr);
    // A sound file gives a single row with the text "ok"; otherwise the rows describe the
    // problems.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still open, so each one is
    // finalized first.
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

// ---- bad files --------------------------------------------------------------------

struct BadFileCase {
    // Also used as the suffix of the test name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    // Makes the bad file at `path` from a good saved database at `good`.
    void (*make)(const QString& good, const QString& path);
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT macros return without a value, so they work only in functions returning void; the
    // make functions return void for the same reason.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void ExecSql(const QString& path, const char* sql)
{
    sqlite3* raw = nullptr;
    // sqlite3_open creates a file that is not there. "OtherSqlite" relies on this to make its
    // database, while the other cases copy the good file first.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// The cases go from no file at all, through files that are not SQLite, to SQLite databases with
// wrong contents and files with damaged bytes. The lambdas capture nothing, which is what lets
// them convert to the plain function pointer in BadFileCase.
const BadFileCase kBadFiles[] = {
    {"Missing", [](const QString&, const QString&) {}},
    {"Empty", [](const QString&, const QString& p) { WriteBytes(p, QByteArray()); }},
    {"Text", [](const QString&, const QString& p) { WriteBytes(p, "Line,X,Y\r\nL1,1,2\r\n"); }},
    {"OtherSqlite",
     [](const QString&, const QString& p) { ExecSql(p, "CREATE TABLE t(a); INSERT INTO t VALUES(1);"); }},
    {"OtherProgramTag",
     [](const QString& g, const QString& p) {
         QFile::copy(g, p);
         // The tables stay complete and readable; only the program tag differs, and that alone
         // must be enough for a refusal.
         ExecSql(p, "UPDATE meta SET value='Other' WHERE key='app'");
     }},
    {"NewerSchema",
     [](const QString& g, const QString& p) {
         QFile::copy(g, p);
         // A file with a higher schema number must be refused whole, not read as far as it happens
         // to be understood.
         ExecSql(p, "UPDATE meta SET value=99 WHERE key='schema_version'");
     }},
    {"MissingTable",
     [](const QString& g, const QString& p) {
         QFile::copy(g, p);
         ExecSql(p, "DROP TABLE series");
     }},
    {"Truncated",
     [](const QString& g, const QString& p) {
         QFile in(g);
         ASSERT_TRUE(in.open(QIODevice::ReadOnly));
         // The first half keeps an intact SQLite header, so the damage shows only when the rest is
         // needed.
         WriteBytes(p, in.read(in.size() / 2));
     }},
    {"GarbageAfterHeader",
     [](const QString& g, const QString& p) {
         QFile in(g);
         ASSERT_TRUE(in.open(QIODevice::ReadOnly));
         QByteArray bytes = in.readAll();
         // The SQLite header fills the first 100 bytes. Leaving it alone lets the file pass for a
         // database at first glance, so the refusal has to come from reading the pages. The
         // pattern is fixed, so each run sees the same bytes.
         for (int i = 100; i < bytes.size(); ++i)
             bytes[i] = char(i * 7);
         WriteBytes(p, bytes);
     }},
};

class DataBaseBadFileTest : public ::testing::TestWithParam<BadFileCase> {};

// A refused file must leave the object empty, with an error text, and must not be changed on disk.
// The checks that do not open the database, ReadValityFile and the two journal calls, have to
// agree with ReadFile.
TEST_P(DataBaseBadFileTest, IsRefusedAndLeftUntouched)
{
    zrtest::ScratchDir dir;
    const QString good = dir.File(QStringLiteral("good.zdb"));
    const QString bad = dir.File(QStringLiteral("bad.zdb"));
    // The returned object is dropped at once, so no open database holds the good file while it is
    // copied.
    MakeSample(good);
    GetParam().make(good, bad);
    // Taken before any database object touches the file, so the comparison at the end covers each
    // call in between.
    const QByteArray before = FileHash(bad);

    ZrDataBase db;
    // A database already open in the object is dropped, not mixed with the bad file.
    ASSERT_TRUE(db.ReadFile(good));
    EXPECT_FALSE(db.ReadFile(bad));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(db.GetLineCount(), 0);
    EXPECT_EQ(db.GetChannelCount(), 0);
    EXPECT_EQ(db.GetCurLine(), nullptr);
    EXPECT_EQ(ZrDataBase::ReadValityFile(bad), 0);
    EXPECT_FALSE(db.IsExistTempIndex(bad));
    EXPECT_FALSE(db.LoadTempIndex(bad));
    EXPECT_EQ(FileHash(bad), before);
    // Nor may the attempt leave a journal beside the bad file.
    EXPECT_FALSE(QFileInfo::exists(zr::BackupPath(bad)));
}

INSTANTIATE_TEST_SUITE_P(Files, DataBaseBadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Unsaved changes are kept in a journal file at zr::BackupPath of the database path. It must not
// open as a database in its own right.
TEST_F(DataBaseFileTest, JournalFileIsNoDatabase)
{
    auto db = MakeSample(path);
    // The temporary vector lives until the end of the full statement, so the pointer from data()
    // stays valid during the call.
    db->GetLine(0)->GetChannel(0)->SetChannelData(std::vector<double>{1, 2}.data(), 2);
    const QString journal = zr::BackupPath(path);
    // The edit alone, without any save, has created the journal.
    ASSERT_TRUE(QFileInfo::exists(journal));
    ZrDataBase other;
    EXPECT_FALSE(other.ReadFile(journal));
    EXPECT_EQ(ZrDataBase::ReadValityFile(journal), 0);
}

// A read-only file may be opened and edited in memory, but neither the file nor anything beside it
// may be written. Saving to another path frees the database from the restriction; after that each
// way of writing a database is tried against the protected path.
TEST_F(DataBaseFileTest, ReadOnlyFileOpensButCannotBeSaved)
{
    MakeSample(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray before = FileHash(path);
    // 3 is the code for a good file that cannot be written, as opposed to 1 for a usable one.
    EXPECT_EQ(ZrDataBase::ReadValityFile(path), 3);

    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_TRUE(db.IsReadOnly());
    db.GetLine(0)->GetChannel(0)->SetValue(0, -5.0);
    EXPECT_TRUE(db.IsModified());
    EXPECT_EQ(db.GetLine(0)->GetChannel(0)->GetValue(0), -5.0);
    EXPECT_FALSE(db.SaveFile());
    EXPECT_FALSE(db.GetLastError().isEmpty());
    // For a read-only file the change stays in memory only: no journal is started next to it.
    EXPECT_FALSE(QFileInfo::exists(zr::BackupPath(path)));
    // Save as elsewhere still works, and binds the database to the new file.
    const QString copy = dir.File(QStringLiteral("copy.zdb"));
    ASSERT_TRUE(db.SaveAsFile(copy));
    EXPECT_FALSE(db.IsReadOnly());
    EXPECT_EQ(FileHash(path), before);
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(copy));
    EXPECT_EQ(back.GetLine(0)->GetChannel(0)->GetValue(0), -5.0);
    // Nor does anything else write over the read-only file, nor over its
    // settings when the database could not be written.
    const auto writeText = [](const QString& file, const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // Settings live beside the database under its path plus ".xml". The two files get different
    // contents, so a target overwritten by the source's settings would be noticed.
    writeText(path + QStringLiteral(".xml"), "<target/>");
    writeText(copy + QStringLiteral(".xml"), "<source/>");
    EXPECT_FALSE(back.SaveAsFile(path));
    {
        QFile f(path + QStringLiteral(".xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("<target/>"));
    }
    // Both kinds of copy are tried, of the current state and of the saved one, since either could
    // write over the target.
    EXPECT_FALSE(back.CopyDB(path, false));
    EXPECT_FALSE(back.CopyDB(path, true));
    EXPECT_FALSE(back.SaveSubFile(path, {}, {}, -1, 0));
    EXPECT_EQ(FileHash(path), before);
    // Windows does not delete read-only files, so write permission is given back before the
    // scratch folder goes.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// ReadValityFile answers 0 for no readable database, 1 for a usable one and 2 for one in use,
// whether it is held by a document lock or by another object with unsaved changes.
TEST_F(DataBaseFileTest, ValidityCodes)
{
    MakeSample(path);
    EXPECT_EQ(ZrDataBase::ReadValityFile(path), 1);
    EXPECT_EQ(ZrDataBase::ReadValityFile(dir.File(QStringLiteral("none.zdb"))), 0);
    {
        // The block ends the lock's life before the next part opens the same file.
        zr::ZrDocumentLock lock;
        ASSERT_TRUE(lock.Acquire(path));
        EXPECT_EQ(ZrDataBase::ReadValityFile(path), 2);
    }
    // A database of another object holding unsaved changes counts as in use.
    ZrDataBase open;
    ASSERT_TRUE(open.ReadFile(path));
    open.SetProjName(QStringLiteral("changed"));
    EXPECT_EQ(ZrDataBase::ReadValityFile(path), 2);
}

// Saving under another name writes the current state there and moves the database over to it,
// settings included. The old file must keep its bytes from the last save, without the two changes
// made since.
TEST_F(DataBaseFileTest, SaveAsBindsToNewFileAndKeepsOldOne)
{
    auto db = MakeSample(path);
    // Taken after the sample was saved and before the changes, so it stands for the old file's
    // saved state.
    const QByteArray savedOld = FileHash(path);
    db->GetXmlDBSetting()->WriteElement(db->GetXmlDBSetting()->GetRootElement(QStringLiteral("LineTools")),
                                        QStringLiteral("Key"), QStringLiteral("kept"));
    db->GetLine(0)->GetChannel(2)->SetValue(0, 9.5);
    db->DeleteLine(2);
    const QString other = dir.File(QStringLiteral("other.zdb"));
    ASSERT_TRUE(db->SaveAsFile(other));
    EXPECT_EQ(db->GetDbPath(), QFileInfo(other).absoluteFilePath());
    EXPECT_FALSE(db->IsModified());
    EXPECT_EQ(FileHash(path), savedOld);
    // The changes are now safe in the new file. A journal left at the old path would offer them
    // again for a file they no longer belong to.
    EXPECT_FALSE(QFileInfo::exists(zr::BackupPath(path)));
    // Later changes go to the new file.
    db->GetLine(1)->GetChannel(2)->SetValue(1, 8.5);
    ASSERT_TRUE(db->SaveFile());

    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(other));
    EXPECT_EQ(back.GetLineCount(), 2);
    EXPECT_EQ(back.GetLine(0)->GetChannel(2)->GetValue(0), 9.5);
    EXPECT_EQ(back.GetLine(1)->GetChannel(2)->GetValue(1), 8.5);
    CXMLSetting* xml = back.GetXmlDBSetting();
    EXPECT_EQ(xml->ReadElement(xml->GetRootElement(QStringLiteral("LineTools")), QStringLiteral("Key")),
              QStringLiteral("kept"));
    ZrDataBase old;
    ASSERT_TRUE(old.ReadFile(path));
    // The old file still has the line that was deleted before saving under the new name.
    EXPECT_EQ(old.GetLineCount(), 3);
    EXPECT_EQ(old.GetLine(0)->GetChannel(2)->GetValue(0), SampleValue(0, 2, 0));
}

// Settings written while a new database has no file yet belong to it: they
// go with it to the file it is first saved as, and only there.
TEST_F(DataBaseFileTest, SettingsOfANewDatabaseGoWithItsFirstSave)
{
    // write and read use the same root element and key, so a value that comes back was carried by
    // the settings and not by some default.
    auto write = [](ZrDataBase& d, const QString& value) {
        CXMLSetting* xml = d.GetXmlDBSetting();
        xml->WriteElement(xml->GetRootElement(QStringLiteral("LineTools")), QStringLiteral("Key"), value);
    };
    auto read = [](ZrDataBase& d) {
        CXMLSetting* xml = d.GetXmlDBSetting();
        return xml->ReadElement(xml->GetRootElement(QStringLiteral("LineTools")), QStringLiteral("Key"));
    };
    // Makes the file that the second block opens.
    MakeSample(path);
    {
        ZrDataBase fresh;
        fresh.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
        fresh.AddLine(3, QStringLiteral("Line"), QStringLiteral("1"));
        write(fresh, QStringLiteral("new"));
        const QString other = dir.File(QStringLiteral("fresh.zdb"));
        ASSERT_TRUE(fresh.SaveAsFile(other)) << fresh.GetLastError().toStdString();
        // Checked on the saved object as well as on a reopened one: the move to the new file must
        // not lose the settings in memory.
        EXPECT_EQ(read(fresh), QStringLiteral("new"));
        ZrDataBase back;
        ASSERT_TRUE(back.ReadFile(other));
        EXPECT_EQ(read(back), QStringLiteral("new"));
    }
    {
        // A new database given up for a file: its settings do not follow.
        ZrDataBase reused;
        write(reused, QStringLiteral("dropped"));
        ASSERT_TRUE(reused.ReadFile(path));
        // The value written before ReadFile is gone, and the file that was opened has no such key,
        // so the answer is a null string.
        EXPECT_EQ(read(reused), QString());
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".xml")));
    }
}

// With true CopyDB writes the state last saved, with false the state in memory. Either way the
// source keeps its path and its unsaved changes, unlike SaveAsFile.
TEST_F(DataBaseFileTest, CopyTakesSavedOrCurrentStateAndLeavesSourceAsItWas)
{
    auto db = MakeSample(path);
    db->GetLine(0)->GetChannel(0)->SetValue(0, -1.0);
    // Together with the changed value this makes the two states differ: three lines saved, four in
    // memory.
    db->AddLine(2, QStringLiteral("Tie"), QStringLiteral("9"));
    const QString saved = dir.File(QStringLiteral("s_1.zdb"));
    const QString current = dir.File(QStringLiteral("s_2.zdb"));
    ASSERT_TRUE(db->CopyDB(saved, true));
    ASSERT_TRUE(db->CopyDB(current, false));
    // A copy on to the database's own file is refused.
    EXPECT_FALSE(db->CopyDB(path, false));
    EXPECT_TRUE(db->IsModified());
    EXPECT_EQ(db->GetDbPath(), QFileInfo(path).absoluteFilePath());

    ZrDataBase a, b;
    ASSERT_TRUE(a.ReadFile(saved));
    ASSERT_TRUE(b.ReadFile(current));
    EXPECT_EQ(a.GetLineCount(), 3);
    EXPECT_EQ(a.GetLine(0)->GetChannel(0)->GetValue(0), SampleValue(0, 0, 0));
    ExpectSameContent(*db, b);
    // Copies are databases of their own: editing one leaves no journal the other could take.
    a.SetProjName(QStringLiteral("a"));
    EXPECT_FALSE(ZrDataBase().IsExistTempIndex(path));
}

// A rename takes the file and its journal along, as one step: if either cannot move, both must
// stay. The edits before and after the rename must both be in the file once it is saved.
TEST_F(DataBaseFileTest, RenameMovesFileAndUnsavedChanges)
{
    auto db = MakeSample(path);
    db->GetLine(1)->GetChannel(1)->SetValue(2, 77.0);
    const QString renamed = dir.File(QStringLiteral("renamed.zdb"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. An existing target is refused even when it is empty.
    QFile(dir.File(QStringLiteral("taken.zdb"))).open(QIODevice::WriteOnly);
    EXPECT_FALSE(db->ReName(dir.File(QStringLiteral("taken.zdb"))));
    // When the unsaved changes cannot follow (a folder stands where the new
    // journal would go), the database stays where it was, with its changes.
    const QString blocked = dir.File(QStringLiteral("blocked.zdb"));
    // The folder is given content, so it cannot be cleared away like an empty one to make room for
    // the journal.
    ASSERT_TRUE(QDir().mkpath(zr::BackupPath(blocked) + QStringLiteral("/inside")));
    EXPECT_FALSE(db->ReName(blocked));
    // The failed attempt must leave no database file under the new name, or the data would exist
    // twice.
    EXPECT_FALSE(QFileInfo::exists(blocked));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(zr::BackupPath(path)));
    EXPECT_EQ(db->GetLine(1)->GetChannel(1)->GetValue(2), 77.0);
    ASSERT_TRUE(db->ReName(renamed));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(zr::BackupPath(path)));
    EXPECT_TRUE(QFileInfo::exists(renamed));
    // The changes are still unsaved, so the journal has to stand beside the renamed file.
    EXPECT_TRUE(QFileInfo::exists(zr::BackupPath(renamed)));
    EXPECT_TRUE(db->IsModified());
    EXPECT_EQ(db->GetDbName(), QStringLiteral("renamed.zdb"));
    db->GetLine(1)->GetChannel(1)->SetValue(3, 78.0);
    ASSERT_TRUE(db->SaveFile());
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(renamed));
    EXPECT_EQ(back.GetLine(1)->GetChannel(1)->GetValue(2), 77.0);
    EXPECT_EQ(back.GetLine(1)->GetChannel(1)->GetValue(3), 78.0);
}

// A database counts as empty both without any lines and with just the default content; it stops
// being empty when a row is added. AddDefaultDB therefore may be called again without adding a
// second line.
TEST_F(DataBaseFileTest, NewDatabaseIsCreatedByFirstSave)
{
    // The new-window sequence: stamp, path, save, default content, save.
    ZrDataBase db;
    db.SetCreateDateTime();
    db.SetDbPath(path);
    // The path names no file yet, so this save has to create one even though there is nothing to
    // put in it.
    ASSERT_TRUE(db.SaveFile());
    EXPECT_TRUE(db.IsEmptyDb());
    db.AddDefaultDB();
    ASSERT_TRUE(db.SaveFile());
    db.SetIndex(0);
    EXPECT_EQ(db.GetLineCount(), 1);
    EXPECT_TRUE(db.IsEmptyDb());
    EXPECT_EQ(db.GetLineFullName(0), QStringLiteral("L0"));
    db.AddDefaultDB();
    EXPECT_EQ(db.GetLineCount(), 1);
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.GetLineCount(), 1);
    EXPECT_TRUE(back.IsEmptyDb());
    back.GetLine(0)->AddRow();
    EXPECT_FALSE(back.IsEmptyDb());

    ZrDataBase unbound;
    // Without a path there is nowhere to save, so the call fails with an error text.
    EXPECT_FALSE(unbound.SaveFile());
    EXPECT_FALSE(unbound.GetLastError().isEmpty());
}

// Rows deleted from an SQLite file leave free pages behind, and the file keeps its size until it
// is rebuilt. ClearUp gives that space back, for the open database or for a file named by its
// path.
TEST_F(DataBaseFileTest, ClearUpKeepsContentAndShrinks)
{
    auto db = MakeSample(path, {20, 3000});
    ASSERT_TRUE(db->SaveFile());
    while (db->GetLineCount() > 1)
        db->DeleteLine(db->GetLineCount() - 1);
    ASSERT_TRUE(db->SaveFile());
    // Measured after the deletion was saved, so the difference is the work of ClearUp alone.
    const qint64 before = QFileInfo(path).size();
    ASSERT_TRUE(db->ClearUp());
    EXPECT_LT(QFileInfo(path).size(), before);
    db.reset();
    // The organising of a file that no one holds, through a fresh object.
    EXPECT_TRUE(ZrDataBase().ClearUp(path));
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    ASSERT_EQ(back.GetLineCount(), 1);
    EXPECT_EQ(back.GetLine(0)->GetChannel(0)->GetValue(2999), SampleValue(0, 0, 2999));
    // A file held by an open database with unsaved changes is not touched.
    back.SetProjName(QStringLiteral("held"));
    EXPECT_FALSE(ZrDataBase().ClearUp(path));
}

// ---- sub-databases ---------------------------------------------------------------

struct SubFileCase {
    const char* name;
    // 0 keeps each point, 1 cuts missing points off both ends of a line, 2 drops missing points
    // wherever they are.
    int nullMode;
    // With a mask, a point is missing when the mask column is missing there; without one, when the
    // chosen columns are all missing.
    bool useMask;
    std::vector<int> expectPoints;  // source points kept on the test line
};

void PrintTo(const SubFileCase& c, std::ostream* os) { *os << c.name; }

class DataBaseSubFileTest : public ::testing::TestWithParam<SubFileCase> {};

// Lines and columns are written in the order they are asked for, and the followed X and Z indices
// are translated to the new order. The kept points are then compared with the source through
// expectPoints.
TEST_P(DataBaseSubFileTest, KeepsChosenLinesColumnsAndPoints)
{
    const SubFileCase& c = GetParam();
    zrtest::ScratchDir dir;
    auto db = MakeSample(dir.File(QStringLiteral("src.zdb")), {3, 8});
    // Line 1: "Mag" (the mask) missing at 0, 1, 3 (sample), 4 and 7; "X" and "Y" at 0 and 7 only.
    ZrLine* line = db->GetLine(1);
    for (int p : {0, 1, 4, 7})
        line->GetChannel(2)->SetValue(p, ZR_NULL_VALUE);
    for (int p : {0, 7}) {
        line->GetChannel(0)->SetValue(p, ZR_NULL_VALUE);
        line->GetChannel(1)->SetValue(p, ZR_NULL_VALUE);
    }
    const QString sub = dir.File(QStringLiteral("sub.zdb"));
    db->SetProgress(0);
    ASSERT_TRUE(db->SaveSubFile(sub, {2, 1}, {2, 0, 1}, c.useMask ? 2 : -1, c.nullMode));
    EXPECT_EQ(db->GetProgress(), 100.0);

    ZrDataBase out;
    ASSERT_TRUE(out.ReadFile(sub));
    ASSERT_EQ(out.GetLineCount(), 2);
    ASSERT_EQ(out.GetChannelCount(), 3);
    EXPECT_EQ(out.GetChannelName(0), QStringLiteral("Mag"));
    EXPECT_EQ(out.GetChannelName(1), QStringLiteral("X"));
    // X was column 0 and is now second; Z, which is "Mag", was 2 and is now first.
    EXPECT_EQ(out.GetXIndex(), 1);
    EXPECT_EQ(out.GetZIndex(), 0);
    EXPECT_EQ(out.GetLineIndex(0).lineNo, QStringLiteral("120"));
    ZrLine* got = out.GetLine(1);
    ASSERT_EQ(got->GetPointCount(), int(c.expectPoints.size()));
    for (int i = 0; i < int(c.expectPoints.size()); ++i) {
        EXPECT_EQ(got->GetChannel(1)->GetValue(i), line->GetChannel(0)->GetValue(c.expectPoints[i])) << i;
        EXPECT_EQ(got->GetChannel(0)->GetValue(i), line->GetChannel(2)->GetValue(c.expectPoints[i])) << i;
    }
}

// The mask is missing at 0, 1, 3, 4 and 7. Trimming goes from the first point present, 2, to the
// last, 6, and so keeps 3 and 4; dropping leaves 2, 5 and 6. Without a mask only 0 and 7 lack X, Y
// and "Mag" together, and as both are ends, the two modes give the same points.
const SubFileCase kSubFiles[] = {
    {"KeepAll", 0, true, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"TrimEndsByMask", 1, true, {2, 3, 4, 5, 6}},
    {"DropAllByMask", 2, true, {2, 5, 6}},
    {"TrimEndsWithoutMask", 1, false, {1, 2, 3, 4, 5, 6}},
    {"DropAllWithoutMask", 2, false, {1, 2, 3, 4, 5, 6}},
};

INSTANTIATE_TEST_SUITE_P(Modes, DataBaseSubFileTest, ::testing::ValuesIn(kSubFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataBaseSubFile, CancelWritesNothing)
{
    zrtest::ScratchDir dir;
    auto db = MakeSample(dir.File(QStringLiteral("src.zdb")));
    const QString sub = dir.File(QStringLiteral("sub.zdb"));
    // Set before the call, so the save finds the cancel flag already up.
    db->ProgressCancel(1);
    EXPECT_FALSE(db->SaveSubFile(sub, {}, {}, -1, 0));
    EXPECT_FALSE(QFileInfo::exists(sub));
    // Only the source is left in the folder, so no partly written or temporary file stays behind
    // either.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 1);
    db->ProgressCancel(0);
    // The flag is cleared again, so this refusal comes from the target being the source itself.
    EXPECT_FALSE(db->SaveSubFile(db->GetDbPath(), {}, {}, -1, 0));
}

// ---- selection files --------------------------------------------------------------

// The reading rule of line selection files, as the lines list applies it.
void LoadSelection(ZrDataBase& db, const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Starts from nothing selected, so the result depends on the file alone.
    db.SelectedAll(false);
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // trimmed() removes the carriage return left by splitting at the line feed. A blank line
        // gives an empty list, whose value(0) is an empty string and is skipped below.
        const QStringList t = QString::fromUtf8(raw).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString type = t.value(0);
        if (type.isEmpty() || !db.TestLineType(type))
            continue;
        for (int i = 0; i < db.GetLineCount(); ++i) {
            const LineIndex r = db.GetLineIndex(i);
            // Type, number and version must all agree, because lines of different types may share
            // a number.
            if (r.lineStyle == type && r.lineNo == t.value(1) && r.version == t.value(2).toInt()) {
                db.SelectLine(i, true);
                break;
            }
        }
    }
}

// SaveSelectedLine writes one record per selected line: type, number and version, separated by
// blanks and ended by CR LF. The file is read back by LoadSelection above, so writer and reading
// rule are checked against each other.
TEST_F(DataBaseFileTest, SelectionFileRestoresSelection)
{
    ZrDataBase db;
    const struct {
        const char* type;
        const char* number;
        int version;
        bool selected;
    } lines[] = {{"Line", "10", 0, true}, {"Tie", "10", 0, false}, {"Trend", "5.5", 2, true},
                 {"Special", "A-1", 0, true}, {"Defined", "Site3", 0, false}, {"Base", "1", 0, true},
                 {"Line", "with blank", 0, true}};
    for (const auto& l : lines) {
        CreateLineInfo info;
        info.lineStyle = QString::fromLatin1(l.type);
        info.lineNo = QString::fromLatin1(l.number);
        info.version = l.version;
        info.select = l.selected;
        ASSERT_TRUE(db.AddLine(info));
    }
    const QString sel = dir.File(QStringLiteral("lines.sel"));
    ASSERT_TRUE(db.SaveSelectedLine(sel));
    QFile f(sel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The unselected Tie leaves no record, so Trend follows directly.
    EXPECT_TRUE(text.startsWith("Line 10 0\r\nTrend 5.5 2\r\n")) << text.constData();
    // A number with a blank cannot be written as a record.
    EXPECT_FALSE(text.contains("blank"));
    // Turns the selection round first, so the check below cannot pass just because nothing was
    // changed.
    db.SelectedReverse();
    LoadSelection(db, sel);
    // Stops before the seventh line: it was selected but has no record in the file, so it does not
    // come back.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(db.GetLineSelect(i), lines[i].selected) << i;
    // A folder that does not exist makes the save fail; it is not created.
    EXPECT_FALSE(db.SaveSelectedLine(dir.File(QStringLiteral("no/such/folder/x.sel"))));
}

} // namespace dbfile_test
