// Workbooks turned into the text the import wizard reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "WorkbookFixtures.h"
#include "import/convert/ZrConvertedText.h"
#include "import/convert/ZrSpreadsheetConversion.h"
#include "tests/import/core/ImportCoreTestSupport.h"

using zrsheettest::N;
using zrsheettest::ReadAll;
using zrsheettest::Row;
using zrsheettest::S;
using zrsheettest::kBom;

// A field is quoted only when it holds a comma or a quote, and quotes inside it are doubled. A
// line break becomes one blank, with \r\n counting as a single break, and does not by itself cause
// quoting. Leading and trailing blanks stay as they are, without quotes.
TEST(ConvertedTextFields, QuotesSeparatorsAndQuotesAndFoldsLineBreaks)
{
    // A lone quote comes out as four: one opens the field, two stand for the character and one
    // closes it. The case with both a line break and a comma shows that folding and quoting apply
    // together.
    struct Case {
        const char* value;
        const char* field;
    } cases[] = {
        {"", ""},
        {"50210.5", "50210.5"},
        {"Hill, north", "\"Hill, north\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "two lines"},
        {"two\nlines, and\rmore", "\"two lines, and more\""},
        {" keeps blanks ", " keeps blanks "},
        {"测线,一", "\"测线,一\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zr::convert::TextField(QString::fromUtf8(c.value)), QString::fromUtf8(c.field)) << c.value;
    // Empty values keep their places: four values always need three separators, including the one
    // before the empty last value. The record carries no line end of its own.
    EXPECT_EQ(zr::convert::TextRecord({"a", "", "b,c", ""}), QStringLiteral("a,,\"b,c\","));
}

class SpreadsheetConversion : public ::testing::Test {
protected:
    // Names are read as Latin-1, so keep them to plain ASCII. Each test has its own scratch
    // folder, so the same name in two tests does not clash.
    QString Path(const char* name) const { return dir.File(QString::fromLatin1(name)); }
    zrtest::ScratchDir dir;
};

TEST_F(SpreadsheetConversion, ActiveSheetComesWholeWithTheDigitsTheWorkbookStores)
{
    // The first row is a header the wizard must see; numbers keep every
    // stored digit; text that holds separators, quotes or line breaks stays
    // one field; rows and columns before the first cell stay in place.
    const QByteArray survey =
        Row(2, S("B2", "Line") + S("C2", "X") + S("D2", "Mag") + S("E2", "Note")) +
        Row(3, N("B3", "10") + N("C3", "1.0000000000000002") + N("D3", "12345678901234567") + S("E3", "Hill, north")) +
        Row(4, N("B4", "10") + N("C4", "-2.5E-7") + N("D4", "0.1") + S("E4", "say \"hi\"")) +
        Row(6, N("B6", "20") + S("E6", "two\nlines"));
    // The used cells run from B2 to E6, with row 5 missing altogether and row 6 only partly
    // filled.
    const QString xlsx = Path("survey.xlsx");
    // The last argument is the zero-based index of the active sheet, here Survey. Notes comes
    // first so that a converter that simply took the first sheet would fail.
    ASSERT_TRUE(zrsheettest::WriteXlsx(xlsx, {{"Notes", Row(1, S("A1", "not this one"))}, {"Survey", survey}}, 1));
    const QString target = Path("out/survey.xlsx.csv");
    // The target lies in a subfolder, which the test creates itself before converting.
    QDir().mkpath(QFileInfo(target).path());
    QString message;
    ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(xlsx, target, &message)) << message.toStdString();
    EXPECT_TRUE(message.isEmpty());
    // Every record has five fields, A to E, so rows 1 and 5 come out as four bare commas.
    // 12345678901234567 is odd and above 2^53, so no double can hold it; it survives only if the
    // stored digits are copied as text. The capital E of -2.5E-7 shows the same copying.
    EXPECT_EQ(ReadAll(target), kBom + ",,,,\r\n"
                                      ",Line,X,Mag,Note\r\n"
                                      ",10,1.0000000000000002,12345678901234567,\"Hill, north\"\r\n"
                                      ",10,-2.5E-7,0.1,\"say \"\"hi\"\"\"\r\n"
                                      ",,,,\r\n"
                                      ",20,,,two lines\r\n");
}

TEST_F(SpreadsheetConversion, FirstSheetWhenTheWorkbookNamesNoActiveOne)
{
    // No active index is given here, so the first sheet is expected.
    const QString xlsx = Path("two.xlsx");
    ASSERT_TRUE(zrsheettest::WriteXlsx(xlsx, {{"A", Row(1, S("A1", "first"))}, {"B", Row(1, S("A1", "second"))}}));
    const QString target = Path("two.xlsx.csv");
    ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(xlsx, target));
    EXPECT_EQ(ReadAll(target), kBom + "first\r\n");
}

TEST_F(SpreadsheetConversion, SpreadsheetDocumentGivesTheTableSavedAsActive)
{
    const std::vector<std::pair<QByteArray, std::vector<QByteArrayList>>> tables = {
        {"Notes", {{"not", "this"}}}, {"Survey", {{"Line", "X"}, {"L1", "1.25"}}}};
    // An empty name leaves the active table unnamed, and "Gone" names a table the document lacks;
    // both fall back to the first table.
    struct Case {
        const char* active;
        const char* text;
    } cases[] = {{"", "not,this\r\n"}, {"Survey", "Line,X\r\nL1,1.25\r\n"}, {"Gone", "not,this\r\n"}};
    for (const Case& c : cases) {
        // Source and target names are reused in each pass, so every conversion after the first
        // also has to replace the previous text.
        const QString ods = Path("tables.ods");
        ASSERT_TRUE(zrsheettest::WriteOds(ods, tables, c.active));
        const QString target = Path("tables.ods.csv");
        QString message;
        ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(ods, target, &message)) << message.toStdString();
        EXPECT_EQ(ReadAll(target), kBom + c.text) << c.active;
    }
}

TEST_F(SpreadsheetConversion, WorkbookFormatsAreToldByTheirContent)
{
    // Written by another writer: numeric cells and a header row of names,
    // which must come through as the first row, not be taken as names.
    const QString xlsx = Path("lib.xlsx");
    ASSERT_TRUE(zrsheettest::WriteWithLibrary("XLSX", xlsx, {"X", "Y"}, {{1.5, 2}, {3, 4.25}}));
    const QString ods = Path("lib.ods");
    ASSERT_TRUE(zrsheettest::WriteWithLibrary("ODS", ods, {"X", "Y"}, {{1.5, 2}, {3, 4.25}}));
    // A macro workbook is the same container; a workbook under another
    // spreadsheet extension still opens.
    const QString xlsm = Path("macro.xlsm");
    // Both copies hold the same bytes as lib.xlsx and must give the same text. The one named .xls
    // shows that the content, not the extension, picks the reader between these formats.
    ASSERT_TRUE(QFile::copy(xlsx, xlsm));
    const QString misnamed = Path("misnamed.xls");
    ASSERT_TRUE(QFile::copy(xlsx, misnamed));
    // Each number as the workbook stores it (that writer of spreadsheet
    // documents stores sixteen decimals).
    const QByteArray asStored = kBom + "X,Y\r\n1.5,2\r\n3,4.25\r\n";
    const QByteArray asStoredOds = kBom + "X,Y\r\n1.5000000000000000,2.0000000000000000\r\n"
                                          "3.0000000000000000,4.2500000000000000\r\n";
    // The source is paired with its expected text, because the ODS writer stores the same numbers
    // with more decimals than the XLSX writer.
    const std::pair<QString, QByteArray> cases[] = {
        {xlsx, asStored}, {xlsm, asStored}, {misnamed, asStored}, {ods, asStoredOds}};
    for (const auto& [source, expected] : cases) {
        const QString target = source + QStringLiteral(".csv");
        QString message;
        ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(source, target, &message))
            << source.toStdString() << ' ' << message.toStdString();
        EXPECT_EQ(ReadAll(target), expected) << source.toStdString();
    }
}

TEST_F(SpreadsheetConversion, BinaryWorkbookNumbersReadBackExactly)
{
    // The header row stays a row; each number is the shortest text of the
    // same value, with a decimal point.
    const std::vector<zrsheettest::XlsCell> cells = {{0, 0, "Line"},
                                                     {0, 1, "X"},
                                                     {0, 2, "Note"},
                                                     {1, 0, nullptr, 10},
                                                     {1, 1, nullptr, 1.0000000000000002},
                                                     {2, 1, nullptr, -2.5e-7},
                                                     {2, 2, "hill, \"north\""},
                                                     {3, 1, nullptr, 0.1}};
    // A small workbook keeps its stream in the compound file's short-stream store.
    for (const bool shortStream : {false, true}) {
        // Each layout gets its own file name, so the two passes share neither source nor target.
        const QString xls = Path(shortStream ? "short.xls" : "survey.xls");
        ASSERT_TRUE(zrimporttest::WriteBytes(xls, zrsheettest::XlsWorkbook(cells, zrsheettest::XlsShape().Short(shortStream))));
        const QString target = xls + QStringLiteral(".csv");
        QString message;
        ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(xls, target, &message)) << message.toStdString();
        // A binary workbook stores doubles and no digits to copy, so the text is made from the
        // value: -2.5e-7 becomes -2.5e-07, and 0.1 stays 0.1 without a tail of rounding digits.
        // Cells that were never written, such as the note in the second row, still get their empty
        // field.
        EXPECT_EQ(ReadAll(target), kBom + "Line,X,Note\r\n"
                                          "10,1.0000000000000002,\r\n"
                                          ",-2.5e-07,\"hill, \"\"north\"\"\"\r\n"
                                          ",0.1,\r\n")
            << shortStream;
    }
}

TEST_F(SpreadsheetConversion, BinaryWorkbookGivesTheSheetSavedAsActive)
{
    // Three sheets are written, with tabs 0, 1 and 2 holding "first", "second" and "third". The
    // last one starts in column B, so its text has to begin with an empty field.
    const std::vector<zrsheettest::XlsCell> first = {{0, 0, "first"}};
    const std::vector<std::vector<zrsheettest::XlsCell>> more = {{{0, 0, "second"}}, {{0, 1, "third"}}};
    struct Case {
        int activeTab;
        const char* text;
    } cases[] = {{-1, "first\r\n"}, {0, "first\r\n"}, {1, "second\r\n"}, {2, ",third\r\n"}, {7, "first\r\n"}};
    // Tabs -1 and 7 point at no sheet, and both must give the first one instead of failing.
    for (const Case& c : cases) {
        const QString xls = Path("tabs.xls");
        ASSERT_TRUE(zrimporttest::WriteBytes(
            xls, zrsheettest::XlsWorkbook(first, zrsheettest::XlsShape().More(more, c.activeTab))));
        const QString target = Path("tabs.xls.csv");
        QString message;
        ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(xls, target, &message)) << message.toStdString();
        EXPECT_EQ(ReadAll(target), kBom + c.text) << c.activeTab;
    }
}

TEST_F(SpreadsheetConversion, AnEarlierTextIsReplaced)
{
    const QString xlsx = Path("again.xlsx");
    const QString target = Path("again.xlsx.csv");
    // The earlier text is longer than the new one, so writing over it without cutting it off would
    // leave its tail behind.
    ASSERT_TRUE(zrimporttest::WriteBytes(target, "left over from a longer earlier run\r\nline two\r\n"));
    ASSERT_TRUE(zrsheettest::WriteXlsx(xlsx, {{"S", Row(1, N("A1", "1"))}}));
    ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(xlsx, target));
    EXPECT_EQ(ReadAll(target), kBom + "1\r\n");
    // The source changes under the same name, so the second conversion must read it again and
    // replace the text it wrote a moment ago.
    ASSERT_TRUE(zrsheettest::WriteXlsx(xlsx, {{"S", Row(1, N("A1", "2"))}}));
    ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(xlsx, target));
    EXPECT_EQ(ReadAll(target), kBom + "2\r\n");
}

TEST_F(SpreadsheetConversion, DamagedOrUnsupportedWorkbooksSayWhyAndWriteNothing)
{
    const QString good = Path("good.xlsx");
    ASSERT_TRUE(zrsheettest::WriteXlsx(good, {{"S", Row(1, N("A1", "1"))}}));
    const QByteArray goodBytes = ReadAll(good);
    // Makes sure the half taken below is a real piece of a workbook and not a handful of bytes.
    ASSERT_GT(goodBytes.size(), 100);
    const QByteArray xlsBytes = zrsheettest::XlsWorkbook({{0, 0, "X"}, {1, 0, nullptr, 1}});
    // A sheet that claims the largest rectangle a binary workbook can hold.
    const QByteArray huge = zrsheettest::XlsWorkbook({{0, 0, "X"}}, zrsheettest::XlsShape().Declared(65536, 256));
    // A sheet whose rows break off part way.
    const QString broken = Path("broken.xlsx");
    // Row 1 is complete and row 2 is never closed, so the error comes after a good row; even then
    // no text may be left.
    ASSERT_TRUE(zrsheettest::WriteXlsx(broken, {{"S", Row(1, N("A1", "1")) + "<row r=\"2\"><c r=\"A2\"><v>2</v>"}}));
    // A zip holding no workbook part.
    const QString noBook = Path("nobook.xlsx");
    // The container itself can be opened, so the refusal has to come from the missing workbook and
    // not from a bad zip.
    ASSERT_TRUE(zrsheettest::PutZipPart(noBook, "readme.txt", "nothing here"));

    // The .xlsb case carries the bytes of a good .xlsx and is still refused, so here the extension
    // does decide. The cut at 512 bytes keeps just the header of the compound file.
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: written elsewhere or not at all
        const char* says;
    } cases[] = {
        {"text.xlsx", "X,Y\r\n1,2\r\n", "cannot be read"},
        {"half.xlsx", goodBytes.left(goodBytes.size() / 2), "cannot be read"},
        {"noise.xls", QByteArray(3000, '\x5a'), "cannot be read"},
        {"half.xls", xlsBytes.left(xlsBytes.size() / 2), "cannot be read"},
        {"header.xls", xlsBytes.left(512), "cannot be read"},
        {"huge.xls", huge, "claims 16777216 places"},
        {"nobook.xlsx", {}, "cannot be read"},
        {"broken.xlsx", {}, "cannot be read"},
        {"binary.xlsb", goodBytes, "not supported"},
        {"empty.xlsx", {}, "cannot be opened"},
        {"missing.xlsx", {}, "cannot be opened"},
    };
    for (const Case& c : cases) {
        const QString source = Path(c.name);
        // Cases without bytes differ: empty.xlsx is created with no content, nobook.xlsx and
        // broken.xlsx were written above, and missing.xlsx is never created.
        if (!c.bytes.isEmpty())
            ASSERT_TRUE(zrimporttest::WriteBytes(source, c.bytes));
        else if (QString::fromLatin1(c.name) == u"empty.xlsx")
            ASSERT_TRUE(zrimporttest::WriteBytes(source, {}));
        // Two targets are tried: one that does not exist and must not appear, and one with earlier
        // content that must stay as it was.
        const QString target = source + QStringLiteral(".csv");
        const QString kept = source + QStringLiteral(".kept.csv");
        ASSERT_TRUE(zrimporttest::WriteBytes(kept, "earlier"));
        QString message;
        EXPECT_FALSE(zr::convert::ConvertSpreadsheetToText(source, target, &message)) << c.name;
        EXPECT_FALSE(QFile::exists(target)) << c.name;
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.says))) << c.name << ": " << message.toStdString();
        // The message has to name the file as well as the reason.
        EXPECT_TRUE(message.contains(source)) << c.name << ": " << message.toStdString();
        // The message is optional, so a failure without anywhere to report it must simply return
        // false.
        EXPECT_FALSE(zr::convert::ConvertSpreadsheetToText(source, kept, nullptr)) << c.name;
        EXPECT_EQ(ReadAll(kept), "earlier") << c.name;
    }
}

// Every workbook kind reports its rows as it writes them, and a cancel
// leaves nothing: no text, no half-written file, an earlier text as it was.
TEST_F(SpreadsheetConversion, ProgressCountsTheRowsAndACancelLeavesNothing)
{
    QByteArray rows;
    std::vector<zrsheettest::XlsCell> cells;
    std::vector<QByteArrayList> table;
    for (int r = 1; r <= 5; ++r) {
        // Kept in a variable because the helper takes a plain character pointer, which is valid
        // only as long as the array behind it.
        const QByteArray ref = "A" + QByteArray::number(r);
        rows += Row(r, N(ref.constData(), QByteArray::number(r * 10).constData()));
        // Rows are counted from 0 in the binary workbook but from 1 in cell references such as A1,
        // hence r - 1.
        cells.push_back({quint16(r - 1), 0, nullptr, double(r * 10)});
        table.push_back({QByteArray::number(r * 10)});
    }
    const QString xlsx = Path("rows.xlsx");
    ASSERT_TRUE(zrsheettest::WriteXlsx(xlsx, {{"S", rows}}));
    const QString ods = Path("rows.ods");
    ASSERT_TRUE(zrsheettest::WriteOds(ods, {{"S", table}}));
    const QString xls = Path("rows.xls");
    ASSERT_TRUE(zrimporttest::WriteBytes(xls, zrsheettest::XlsWorkbook(cells)));
    for (const QString& source : {xlsx, ods, xls}) {
        SCOPED_TRACE(source.toStdString());
        const QString target = Path("out.csv");
        // The target is shared by the three sources and still holds "earlier text" from the pass
        // before.
        QFile::remove(target);
        std::vector<std::pair<qint64, qint64>> seen;
        QString message;
        ASSERT_TRUE(zr::convert::ConvertSpreadsheetToText(source, target, &message, [&](qint64 done, qint64 total) {
            seen.emplace_back(done, total);
            return true;
        })) << message.toStdString();
        // One report per row, counting from 1, with the total of 5 already known at the first
        // report.
        EXPECT_EQ(seen, (std::vector<std::pair<qint64, qint64>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
        EXPECT_EQ(ReadAll(target), kBom + "10\r\n20\r\n30\r\n40\r\n50\r\n");

        // Taken while the target exists, so rewriting it on the next line does not change the
        // listing. Hidden files count too, so that a temporary file left by the cancelled run
        // would show.
        const QStringList before = QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_TRUE(zrimporttest::WriteBytes(target, "earlier text\r\n"));
        // The callback agrees twice and refuses at its third call. The count must then stay at 3,
        // since nothing may be reported after a cancel.
        int calls = 0;
        EXPECT_FALSE(zr::convert::ConvertSpreadsheetToText(source, target, &message,
                                                           [&](qint64, qint64) { return ++calls < 3; }));
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(message, QStringLiteral("The conversion of %1 was cancelled.").arg(source));
        // Two rows had been accepted before the cancel, yet the earlier text is untouched: a new
        // text may replace the old one only once it is complete.
        EXPECT_EQ(ReadAll(target), QByteArray("earlier text\r\n"));
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), before) << "no file of the run left";
    }
}
