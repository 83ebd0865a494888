// Access tables turned into the text the import wizard reads: the flow over
// the tables (through a source of tables the test gives), and the file
// reader's answer to files that are not Access databases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "AccessFixtures.h"
#include "JetFixture.h"
#include "WorkbookFixtures.h"
#include "import/convert/ZrAccessConversion.h"
#include "tests/import/core/ImportCoreTestSupport.h"

namespace accesstest {

// GoogleTest builds a new fixture object for each test, so every test has a scratch folder of its
// own and file names may repeat between tests.
class AccessConversion : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.File(QString::fromLatin1(name)); }
    zrtest::ScratchDir dir;
};

} // namespace accesstest

using accesstest::AccessConversion;
using zrsheettest::kBom;
using accesstest::MemoryTables;
using zrsheettest::ReadAll;

TEST_F(AccessConversion, EveryTableBecomesRowsUnderTheUnionOfTheColumns)
{
    // The header grows in the order the columns are met: four from Stations, then Value, because
    // "x" and "DEPTH" match names already there, then Other from a table that has no rows. The
    // Readings row 5, 7, 8 is therefore written as 5 under X, 8 under Depth and 7 under Value.
    // Bare has rows but no columns, and adds neither a column nor a line.
    MemoryTables tables({
        {"Stations", {"X", " Y ", "Z", "Depth"}, {{"1", "2", "3", "4"}, {"", "6", "", ""}}},
        {"Readings", {"x", "Value", "DEPTH"}, {{"5", "7", "8"}}},
        {"Empty", {"Other"}, {}},
        {"Bare", {}, {{}, {}}},
    });
    const QString target = Path("db.mdb.csv");
    QString message;
    ASSERT_TRUE(zr::convert::WriteAccessText(tables, target, &message)) << message.toStdString();
    EXPECT_TRUE(message.isEmpty());
    // The source allows one open table at a time, so the conversion has to close each one, the
    // last included.
    EXPECT_FALSE(tables.AnyOpen());
    // Names are trimmed and met once ignoring case, in the spelling met first.
    EXPECT_EQ(ReadAll(target), kBom + "Line,X,Y,Z,Depth,Value,Other\r\n"
                                      "Stations,1,2,3,4,,\r\n"
                                      "Stations,,6,,,,\r\n"
                                      "Readings,5,,,8,7,\r\n");
}

TEST_F(AccessConversion, ValuesWithSeparatorsQuotesOrLineBreaksStayOneField)
{
    // The table name goes through the same quoting as the values, since it fills the Line column.
    // Inner quotes are doubled. The line break inside a value becomes a single space, which keeps
    // each record on one line and leaves "two lines" with nothing that needs quoting.
    MemoryTables tables({
        {"Notes, field", {"Site", "Remark"}, {{"A", "hill, north"}, {"B", "say \"hi\""}, {"C", "two\r\nlines"}}},
    });
    const QString target = Path("notes.csv");
    ASSERT_TRUE(zr::convert::WriteAccessText(tables, target, nullptr));
    EXPECT_EQ(ReadAll(target), kBom + "Line,Site,Remark\r\n"
                                      "\"Notes, field\",A,\"hill, north\"\r\n"
                                      "\"Notes, field\",B,\"say \"\"hi\"\"\"\r\n"
                                      "\"Notes, field\",C,two lines\r\n");
}

TEST_F(AccessConversion, WithoutTablesOnlyTheHeaderIsWritten)
{
    // Having no tables is not a failure: the call returns true and the header holds the Line
    // column alone.
    MemoryTables tables({});
    const QString target = Path("none.csv");
    // The earlier text is longer than the new one, so any part of it that survived the writing
    // would show up in the comparison.
    ASSERT_TRUE(zrimporttest::WriteBytes(target, "an earlier, longer conversion\r\n"));
    ASSERT_TRUE(zr::convert::WriteAccessText(tables, target, nullptr));
    EXPECT_EQ(ReadAll(target), kBom + "Line\r\n");
}

TEST_F(AccessConversion, TablesThatCannotBeReadFailTheConversionOrAreNamed)
{
    // The conversion opens a table once for its columns and again for its rows. The number given
    // to RefuseFromOpening therefore picks the pass that fails: 1 for the columns, 2 for the rows.
    const std::vector<accesstest::Table> both = {
        {"Stations", {"X"}, {{"1"}}},
        {"Readings", {"X", "V"}, {{"2", "3"}}},
    };
    const QString target = Path("t.csv");
    {
        // Not even its columns: nothing is written, and the reason is given.
        MemoryTables tables(both);
        // Stations comes first and gives its columns before Readings refuses, so this also shows
        // that a failure partway through the first pass leaves the target alone.
        tables.RefuseFromOpening(QStringLiteral("Readings"), 1);
        ASSERT_TRUE(zrimporttest::WriteBytes(target, "earlier"));
        QString message;
        EXPECT_FALSE(zr::convert::WriteAccessText(tables, target, &message));
        EXPECT_EQ(ReadAll(target), "earlier");
        // The second line of the message is the text that the source's Error() returns.
        EXPECT_EQ(message, QStringLiteral("The table Readings cannot be read.\nIts pages are damaged."));
        EXPECT_FALSE(tables.AnyOpen());
    }
    {
        // Its columns but not its rows: left out, and named.
        MemoryTables tables(both);
        // Here the call succeeds and the message acts as a warning, so a caller that looks only at
        // the result would miss the table left out. The "earlier" text still in the target from
        // the block above must be replaced.
        tables.RefuseFromOpening(QStringLiteral("Stations"), 2);
        QString message;
        ASSERT_TRUE(zr::convert::WriteAccessText(tables, target, &message));
        EXPECT_EQ(ReadAll(target), kBom + "Line,X,V\r\nReadings,2,3\r\n");
        EXPECT_EQ(message, QStringLiteral("These tables could not be read and were left out:\nStations"));
    }
}

TEST(AccessValueText, BinaryValuesAreHexadecimalAfter0x)
{
    // An empty value gives empty text and not a bare "0x". Qt treats null and empty strings as
    // equal, so either would pass.
    EXPECT_EQ(zr::convert::BinaryValueText({}), QString());
    // The length is given because the first byte is zero, and a QByteArray made from the literal
    // alone would end there.
    EXPECT_EQ(zr::convert::BinaryValueText(QByteArray("\x00\x0f\xa5\xff", 4)), QStringLiteral("0x000FA5FF"));
}

TEST_F(AccessConversion, DatabaseFileGivesEveryUserTableWithExactValues)
{
    using namespace zrjettest;
    // 1.0000000000000002 is the next double after 1 and needs 17 significant digits; with fewer it
    // would come out as 1. JetValue{} stands for null. Hidden has 0x80000000u after its rows,
    // which makes it a system table, so neither its name nor its column Secret may appear in the
    // text.
    const std::vector<JetTable> tables = {
        {"Stations",
         {{"X", kJetDouble}, {" Y ", kJetDouble}, {"Z", kJetLong}, {"Site", kJetText}, {"Raw", kJetBinary}},
         {{JetValue(1.0000000000000002), JetValue(2.0), JetValue(qint64(3)), JetValue(QStringLiteral("hill, north")),
           JetValue(QByteArray("\x00\x0f\xa5", 3))},
          {JetValue(-2.5e-7), JetValue{}, JetValue(qint64(-4)), JetValue(QStringLiteral("测点 \"A\"")), JetValue{}}}},
        {"Hidden", {{"Secret", kJetLong}}, {{JetValue(qint64(1))}}, 0x80000000u},
        {"Readings", {{"x", kJetDouble}, {"Value", kJetDouble}}, {{JetValue(5.0), JetValue(7.25)}}},
    };
    const QString mdb = Path("survey.mdb");
    ASSERT_TRUE(zrimporttest::WriteBytes(mdb, JetDatabase(tables)));
    const QString target = Path("survey.mdb.csv");
    QString message;
    ASSERT_TRUE(zr::convert::ConvertAccessToText(mdb, target, &message)) << message.toStdString();
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    // System tables stay out; numbers keep every digit; binary values are
    // hexadecimal; null values are empty.
    EXPECT_EQ(ReadAll(target), kBom + "Line,X,Y,Z,Site,Raw,Value\r\n"
                                      "Stations,1.0000000000000002,2,3,\"hill, north\",0x000FA5,\r\n"
                                      "Stations,-2.5e-07,,-4,\"测点 \"\"A\"\"\",,\r\n"
                                      "Readings,5,,,,,7.25\r\n");
}

TEST_F(AccessConversion, DamagedPageMapsAreRefusedBeforeTheReaderFollowsThem)
{
    // Pages of the fixture: the catalog's definition (2), the page of maps
    // (3: the catalog's, then one per table, each 21 bytes from the end
    // down), the first table's definition (5).
    using namespace zrjettest;
    const std::vector<JetTable> tables = {{"Stations", {{"X", kJetDouble}}, {{JetValue(1.5)}}}};
    const QByteArray good = JetDatabase(tables);
    constexpr qsizetype kMapRowOfTdef = 0x37;
    // Page 3 begins at 3 * kJetPage. The catalog's map takes its last 21 bytes and the map of
    // Stations the 21 before those, so this map starts 42 bytes before the end of the page.
    constexpr qsizetype kStationsMap = 3 * kJetPage + kJetPage - 2 * 21;
    struct Case {
        const char* what;
        // Counted from the start of the file, which is why the cases add a multiple of kJetPage to
        // a place within the page.
        qsizetype at;
        QByteArray bytes;
        // The message has to name what is damaged, either the table or the catalog.
        const char* says;
    } cases[] = {
        {"table's map row beyond the page's rows", 5 * kJetPage + kMapRowOfTdef, "\xa9", "Stations"},
        {"table's map on a page beyond the file", 5 * kJetPage + kMapRowOfTdef + 1, "\x40", "Stations"},
        {"catalog's map row beyond the page's rows", 2 * kJetPage + kMapRowOfTdef, "\x50", "catalog"},
        {"map of an unknown kind", kStationsMap, "\x07", "Stations"},
        {"list of map pages beyond the file", kStationsMap, QByteArray("\x01\x00\x00\x01\x00", 5), "Stations"},
        {"table definition not one", 5 * kJetPage, "\x01", "Stations"},
        {"row offsets beyond the page", 3 * kJetPage + 0x0C, "\xff\x0f", "catalog"},
    };
    for (const Case& c : cases) {
        QByteArray file = good;
        // As many bytes are put in as are taken out, so the file keeps its size and the other
        // offsets stay valid. Each case starts from a new copy of the sound file, and damage does
        // not add up.
        file.replace(c.at, c.bytes.size(), c.bytes);
        const QString mdb = Path("damaged.mdb");
        ASSERT_TRUE(zrimporttest::WriteBytes(mdb, file));
        const QString target = mdb + QStringLiteral(".csv");
        QString message;
        EXPECT_FALSE(zr::convert::ConvertAccessToText(mdb, target, &message)) << c.what;
        EXPECT_FALSE(QFile::exists(target)) << c.what;
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.says))) << c.what << ": " << message.toStdString();
    }
}

TEST_F(AccessConversion, FilesThatAreNotAccessDatabasesSayWhyAndWriteNothing)
{
    // Headers that claim an engine but hold nothing behind them, and files
    // that are not databases at all.
    const auto header = [](const char* engine, quint8 version, qsizetype size, char fill) {
        // The fill decides what a reader finds behind the header. It also stays in byte 19,
        // between the 15 characters of the engine name, which end at byte 18, and the version at
        // byte 20.
        QByteArray b(size, fill);
        b.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
        b.replace(4, 15, engine);
        b.replace(20, 4, QByteArray(1, char(version)) + QByteArray(3, '\0'));
        return b;
    };
    struct Case {
        const char* name;
        // Page sizes go with the version: the cases with version 0 count in 2048 bytes, the others
        // in 4096. "two pages.mdb" holds pages 0 and 1 only and so ends before page 2, where the
        // catalog's definition belongs, while "partial page.mdb" has 100 bytes left over after
        // three whole pages.
        QByteArray bytes;
    } cases[] = {
        {"text.mdb", "Line,X\r\nL1,2\r\n"},
        {"zeros.mdb", QByteArray(8192, '\0')},
        {"short.mdb", header("Standard Jet DB", 0, 600, '\0')},
        {"two pages.mdb", header("Standard Jet DB", 1, 2 * 4096, '\0')},
        {"partial page.mdb", header("Standard Jet DB", 0, 3 * 2048 + 100, '\0')},
        {"unknown version.mdb", header("Standard Jet DB", 0x40, 4 * 4096, '\0')},
        {"empty catalog.mdb", header("Standard Jet DB", 0, 4 * 2048, '\0')},
        {"noise catalog.accdb", header("Standard ACE DB", 2, 3 * 4096, '\xff')},
    };
    for (const Case& c : cases) {
        const QString source = Path(c.name);
        ASSERT_TRUE(zrimporttest::WriteBytes(source, c.bytes));
        const QString target = source + QStringLiteral(".csv");
        QString message;
        EXPECT_FALSE(zr::convert::ConvertAccessToText(source, target, &message)) << c.name;
        EXPECT_FALSE(QFile::exists(target)) << c.name;
        EXPECT_TRUE(message.contains(source)) << c.name << ": " << message.toStdString();
    }
    QString message;
    EXPECT_FALSE(zr::convert::ConvertAccessToText(Path("missing.mdb"), Path("missing.csv"), &message));
    EXPECT_TRUE(message.contains(QStringLiteral("cannot be opened"))) << message.toStdString();
}

// The tables' rows are counted as they are written; a cancel, while the
// columns are gathered or while rows are written, leaves nothing behind and
// an earlier text as it was.
TEST_F(AccessConversion, ProgressCountsTheRowsAndACancelLeavesNothing)
{
    using namespace zrjettest;
    const QString mdb = Path("rows.mdb");
    ASSERT_TRUE(zrimporttest::WriteBytes(
        mdb, JetDatabase({{"Stations", {{"X", kJetDouble}}, {{JetValue(1.0)}, {JetValue(2.0)}}},
                          {"Readings", {{"Value", kJetDouble}}, {{JetValue(3.0)}}}})));
    const QString target = Path("rows.mdb.csv");
    std::vector<std::pair<qint64, qint64>> seen;
    QString message;
    // Returning true lets the conversion go on; false cancels it.
    ASSERT_TRUE(zr::convert::ConvertAccessToText(mdb, target, &message, [&](qint64 done, qint64 total) {
        seen.emplace_back(done, total);
        return true;
    })) << message.toStdString();
    // Each table opened for its columns adds its rows to the total.
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, qint64>>{{0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    // Going by the calls listed above, 1 stops at {0, 2}, while the columns are still being
    // gathered, and 4 stops at {2, 3}, when two of the three rows are done.
    for (int stopAt : {1, 4}) {
        SCOPED_TRACE(stopAt);
        ASSERT_TRUE(zrimporttest::WriteBytes(target, "earlier text\r\n"));
        // Taken after the earlier text is written, so the target itself is in the list. Hidden
        // files are included so that a temporary file with a hidden name would be noticed too.
        const QStringList before = QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden);
        int calls = 0;
        EXPECT_FALSE(zr::convert::ConvertAccessToText(mdb, target, &message,
                                                      [&](qint64, qint64) { return ++calls < stopAt; }));
        // Equality also shows that the callback is not called again once it has returned false.
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(message, QStringLiteral("The conversion of %1 was cancelled.").arg(mdb));
        EXPECT_EQ(ReadAll(target), QByteArray("earlier text\r\n"));
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), before) << "no file of the run left";
    }
}
