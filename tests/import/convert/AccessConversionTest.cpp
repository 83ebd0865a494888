// Access tables turned into the text the import wizard reads: the flow over
// the tables (through a source of tables the test gives), and the file
// reader's answer to files that are not Access databases.
#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <set>

#include "TestSupport.h"
#include "WorkbookFixtures.h"
#include "import/convert/ZrAccessConversion.h"
#include "tests/import/core/ImportCoreTestSupport.h"

namespace accesstest {

struct Table {
    QString name;
    QStringList columns;
    std::vector<QStringList> rows;
};

// Tables held in memory; a table can refuse to open from its n-th opening on.
class MemoryTables : public zr::convert::AccessTableSource {
public:
    explicit MemoryTables(std::vector<Table> tables) : m_tables(std::move(tables)) {}
    void RefuseFromOpening(const QString& table, int n) { m_refuse[table] = n; }

    QStringList Tables() override
    {
        QStringList names;
        for (const Table& t : m_tables)
            names.append(t.name);
        return names;
    }
    bool OpenTable(const QString& name, QStringList& columns) override
    {
        EXPECT_EQ(m_open, nullptr) << "a table is still open";
        const int opening = ++m_openings[name];
        const auto refuse = m_refuse.find(name);
        if (refuse != m_refuse.end() && opening >= refuse->second)
            return false;
        for (const Table& t : m_tables) {
            if (t.name == name) {
                m_open = &t;
                m_next = 0;
                columns = t.columns;
                return true;
            }
        }
        return false;
    }
    bool NextRow(QStringList& values) override
    {
        if (!m_open || m_next >= m_open->rows.size())
            return false;
        values = m_open->rows[m_next++];
        return true;
    }
    void CloseTable() override { m_open = nullptr; }
    QString Error() const override { return QStringLiteral("Its pages are damaged."); }
    bool AnyOpen() const { return m_open != nullptr; }

private:
    std::vector<Table> m_tables;
    std::map<QString, int> m_refuse;
    std::map<QString, int> m_openings;
    const Table* m_open = nullptr;
    size_t m_next = 0;
};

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
    MemoryTables tables({
        {"Stations", {"X", " Y ", "Z", "Depth"}, {{"1", "2", "3", "4"}, {"", "6", "", ""}}},
        {"Readings", {"x", "Value", "DEPTH"}, {{"5", "7", "8"}}},
        {"Empty", {"Other"}, {}},
    });
    const QString target = Path("db.mdb.csv");
    QString message;
    ASSERT_TRUE(zr::convert::WriteAccessText(tables, target, &message)) << message.toStdString();
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(tables.AnyOpen());
    // Names are trimmed and met once ignoring case, in the spelling met first.
    EXPECT_EQ(ReadAll(target), kBom + "Line,X,Y,Z,Depth,Value,Other\r\n"
                                      "Stations,1,2,3,4,,\r\n"
                                      "Stations,,6,,,,\r\n"
                                      "Readings,5,,,8,7,\r\n");
}

TEST_F(AccessConversion, ValuesWithSeparatorsQuotesOrLineBreaksStayOneField)
{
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
    MemoryTables tables({});
    const QString target = Path("none.csv");
    ASSERT_TRUE(zrimporttest::WriteBytes(target, "an earlier, longer conversion\r\n"));
    ASSERT_TRUE(zr::convert::WriteAccessText(tables, target, nullptr));
    EXPECT_EQ(ReadAll(target), kBom + "Line\r\n");
}

TEST_F(AccessConversion, TablesThatCannotBeReadFailTheConversionOrAreNamed)
{
    const std::vector<accesstest::Table> both = {
        {"Stations", {"X"}, {{"1"}}},
        {"Readings", {"X", "V"}, {{"2", "3"}}},
    };
    const QString target = Path("t.csv");
    {
        // Not even its columns: nothing is written, and the reason is given.
        MemoryTables tables(both);
        tables.RefuseFromOpening(QStringLiteral("Readings"), 1);
        ASSERT_TRUE(zrimporttest::WriteBytes(target, "earlier"));
        QString message;
        EXPECT_FALSE(zr::convert::WriteAccessText(tables, target, &message));
        EXPECT_EQ(ReadAll(target), "earlier");
        EXPECT_EQ(message, QStringLiteral("The table Readings cannot be read.\nIts pages are damaged."));
        EXPECT_FALSE(tables.AnyOpen());
    }
    {
        // Its columns but not its rows: left out, and named.
        MemoryTables tables(both);
        tables.RefuseFromOpening(QStringLiteral("Stations"), 2);
        QString message;
        ASSERT_TRUE(zr::convert::WriteAccessText(tables, target, &message));
        EXPECT_EQ(ReadAll(target), kBom + "Line,X,V\r\nReadings,2,3\r\n");
        EXPECT_EQ(message, QStringLiteral("These tables could not be read and were left out:\nStations"));
    }
}

TEST(AccessValueText, BinaryValuesAreHexadecimalAfter0x)
{
    EXPECT_EQ(zr::convert::BinaryValueText({}), QString());
    EXPECT_EQ(zr::convert::BinaryValueText(QByteArray("\x00\x0f\xa5\xff", 4)), QStringLiteral("0x000FA5FF"));
}

TEST_F(AccessConversion, FilesThatAreNotAccessDatabasesSayWhyAndWriteNothing)
{
    // Headers that claim an engine but hold nothing behind them, and files
    // that are not databases at all.
    QByteArray jetHeaderOnly(4096 * 2, '\0');
    jetHeaderOnly.replace(4, 15, "Standard Jet DB");
    QByteArray aceHeaderOnly(4096 * 3, '\xff');
    aceHeaderOnly.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    aceHeaderOnly.replace(4, 15, "Standard ACE DB");
    QByteArray shortJet = jetHeaderOnly.left(600);
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text.mdb", "Line,X\r\nL1,2\r\n"},
        {"short.mdb", shortJet},
        {"zeros.mdb", QByteArray(8192, '\0')},
        {"jet.mdb", jetHeaderOnly},
        {"ace.accdb", aceHeaderOnly},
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
