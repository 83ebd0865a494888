// Quoted fields of a comma-separated file land whole in their columns,
// through the fast line splitter of the writer.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ImportCoreTestSupport.h"
#include "import/ZrAsciiImportWriter.h"
#include "libs/linedb/ZrDataBase.h"

using namespace zrimporttest;

// Writes a small CSV into a temporary folder, imports it with the ASCII writer into a fresh
// database saved beside it, then looks up the imported line and compares its text and number
// columns with the unquoted values.
TEST(QuotedFieldsImportTest, SeparatorsInsideQuotesDoNotShiftColumns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("stations.csv"));
    // Splitting the first data row at every comma would give four fields and put " north" where
    // Mag belongs. In the third row a doubled quote inside a quoted field stands for one quote
    // character.
    ASSERT_TRUE(WriteBytes(csv, "Line,Name,Mag\r\n"
                                "L10,\"Hill, north\",\"50210.5\"\r\n"
                                "L10,plain,50211\r\n"
                                "L10,\"say \"\"hi\"\"\",50212.25\r\n"));
    ZrDataBase db;
    db.SetDbPath(dir.filePath(QStringLiteral("q.zdb")));
    ASSERT_TRUE(db.SaveFile());
    unsigned defined = 0;
    ZrAsciiImportWriter writer(db, defined);
    AsciiImportSource source;
    source.path = csv;
    // Rows count from zero, so 1 skips the header.
    source.dataStartRow = 1;
    source.options.m_nComma = 1;
    const ColumnParamList columns = {Col("Line", Lines), Col("Name", Data, "", 1), Col("Mag")};
    const AsciiImportResult result = writer.Write(source, columns, kModeAppend);
    ASSERT_EQ(result.outcome, AsciiImportResult::Written) << result.message.toStdString();
    // "L10" is stored as line type "Line" with number "10", so the lookup uses the two parts.
    const int line = FindLine(db, QStringLiteral("Line"), QStringLiteral("10"));
    ASSERT_GE(line, 0);
    EXPECT_EQ(Texts(db, line, QStringLiteral("Name")),
              (QStringList{"Hill, north", "plain", "say \"hi\""}));
    EXPECT_EQ(Values(db, line, QStringLiteral("Mag")), (std::vector<double>{50210.5, 50211, 50212.25}));
}
