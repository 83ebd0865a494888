/*
 * Imports small text files from a temporary directory with the batch writer and compares the
 * lines, values, messages and counter with fixed expectations. Most tests go through the fixture's
 * helpers; those that need a database of their own, or progress calls between small blocks, build
 * the writer themselves. They cover how lines get their names, how write modes treat existing
 * lines, and that a failed or cancelled import leaves the database as it was.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "import/batch/ZrBatchImportWriter.h"
#include "tests/import/core/ImportCoreTestSupport.h"

using namespace zrimporttest;

// GoogleTest builds a new fixture for each test, so a test starts with counter 0 and its own db;
// within a test both carry over from one Run to the next.
class BatchImportWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ZrDataBase db;
    unsigned counter = 0;

    BatchImportFile File(const char* name, const QByteArray& bytes)
    {
        BatchImportFile f;
        f.path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(WriteBytes(f.path, bytes));
        return f;
    }
    static BatchImportSettings Comma(int start = 0)
    {
        BatchImportSettings s;
        s.dataStartRow = start;
        s.options.m_nComma = 1;
        return s;
    }
    BatchImportResult Run(const std::vector<BatchImportFile>& files, const ColumnParamList& cols, int naming,
                          int mode = kModeAppend, BatchLineParams params = {}, int start = 0)
    {
        ZrBatchImportWriter w(db, counter);
        return w.Write(files, Comma(start), cols, naming, params, mode);
    }
};

TEST_F(BatchImportWriterTest, LinesNamedFromFileNames)
{
    // The listed name counts, not the text file read in its place.
    BatchImportFile sheet = File("sheet.xls.csv", "5\n");
    sheet.listedPath = dir.filePath(QStringLiteral("T9.xls"));
    const std::vector<BatchImportFile> files = {File("L10.txt", "1\n2\n"), File("123.csv", "3\n"),
                                                File("Base5.txt", "4\n"), sheet, File("D.txt", "6\n")};
    const BatchImportResult r = Run(files, {Col("A")}, kNameFromFile);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(r.filesRead, 5);
    // L and T before a number give Line and Tie; 123 and Base5 are kept whole as the number of a
    // Defined line; D, which has no number, becomes Defined 0.
    EXPECT_EQ(LineNames(db), (QStringList{"Line 10", "Defined 123", "Defined Base5", "Tie 9", "Defined 0"}));
    EXPECT_EQ(Values(db, 0, QStringLiteral("A")), (std::vector<double>{1, 2}));
    EXPECT_EQ(db.GetIndex(), 0);
}

// Three files as Base 10, 15, 20; a file without data rows keeps its place.
TEST_F(BatchImportWriterTest, DefinedLineNamesKeepFilePositions)
{
    BatchLineParams p;
    p.lineType = QStringLiteral("Base");
    p.startLine = 10;
    p.increment = 5;
    // Start row 1 skips the h. b.txt then has just an empty row and makes no line, yet it uses up
    // number 15, so c.txt gets 10 + 2 * 5 = 20 and is the second line in the database.
    const BatchImportResult r =
        Run({File("a.txt", "h\n1\n"), File("b.txt", "h\n\n"), File("c.txt", "h\n3\n4\n")}, {Col("A")}, kNameDefined,
            kModeAppend, p, 1);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(LineNames(db), (QStringList{"Base 10", "Base 20"}));
    EXPECT_EQ(Values(db, 1, QStringLiteral("A")), (std::vector<double>{3, 4}));
}

// Line values L1, L1, L2, L1 (across two files) under three write modes.
TEST_F(BatchImportWriterTest, LinesNamedFromTheLineColumn)
{
    const struct {
        int mode;
        QStringList lines;
        std::vector<double> first;  // A of the first line
    } cases[] = {
        {kModeAppend, {"Line 1", "Line 2", "Line 1"}, {1, 2}},
        {kModeMergeAppend, {"Line 1", "Line 2"}, {1, 2, 4}},
        {kModeReplace, {"Line 1", "Line 2"}, {4, 2}},
    };
    // The lower-case l1 must join the L1 before it, or the first line would hold a single row.
    const std::vector<BatchImportFile> files = {File("a.txt", "L1,1\nl1,2\n"), File("b.txt", "L2,3\nL1,4\n")};
    for (const auto& c : cases) {
        ZrDataBase base;
        unsigned n = 0;
        ZrBatchImportWriter w(base, n);
        const BatchImportResult r =
            w.Write(files, Comma(), {Col("L", Lines), Col("A")}, kNameFromColumn, BatchLineParams(), c.mode);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
        EXPECT_EQ(LineNames(base), c.lines) << c.mode;
        EXPECT_EQ(Values(base, 0, QStringLiteral("A")), c.first) << c.mode;
    }
    // Without a line column the page stays; a row without a line value stops
    // the import and leaves nothing behind.
    BatchImportResult r = Run(files, {Col("L"), Col("A")}, kNameFromColumn);
    EXPECT_EQ(r.outcome, AsciiImportResult::StayOpen);
    EXPECT_EQ(r.message, QStringLiteral("No line column specified."));
    // files[0] is valid and comes first, so the failure follows good rows; the zero counts below
    // show that their line and columns are gone too.
    r = Run({files[0], File("gap.txt", "L3,5\n,6\n")}, {Col("L", Lines), Col("A")}, kNameFromColumn);
    EXPECT_EQ(r.outcome, AsciiImportResult::Failed);
    EXPECT_TRUE(r.message.contains(QLatin1String("no value in the line column"))) << r.message.toStdString();
    EXPECT_EQ(db.GetLineCount(), 0);
    EXPECT_EQ(db.GetChannelCount(), 0);
}

// "Merge to the same line" shares the window's counter with the single-file
// writer: two imports give Defined 0 and Defined 1.
TEST_F(BatchImportWriterTest, MergeToOneLine)
{
    const std::vector<BatchImportFile> files = {File("a.txt", "1\n2\n"), File("b.txt", "3\n")};
    for (int i = 0; i < 2; ++i) {
        // Replace does not touch the line of the first import, because the second takes a new
        // number. The counter moves once per import, not once per file.
        const BatchImportResult r = Run(files, {Col("A")}, kNameMergeAll, kModeReplace);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    }
    EXPECT_EQ(LineNames(db), (QStringList{"Defined 0", "Defined 1"}));
    EXPECT_EQ(Values(db, 1, QStringLiteral("A")), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(counter, 2u);
}

// Files that cannot be read are named in the result; the others are
// imported and the unreadable ones still take their place in the numbering.
TEST_F(BatchImportWriterTest, UnreadableFilesAreReported)
{
    BatchImportFile missing;
    missing.path = dir.filePath(QStringLiteral("gone.txt"));
    // The explicit size 4 keeps the zero bytes; without it the array would end before the first
    // one and hold plain text.
    const std::vector<BatchImportFile> files = {File("a.txt", "1\n"), missing,
                                                File("bin.txt", QByteArray("1\0\0\0", 4)), File("d.txt", "4\n")};
    const BatchImportResult r = Run(files, {Col("A")}, kNameDefined);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(r.filesRead, 2);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].fileIndex, 1);
    EXPECT_EQ(r.problems[1].fileIndex, 2);
    EXPECT_TRUE(r.problems[1].message.contains(QLatin1String("not a text file")));
    EXPECT_TRUE(r.message.contains(missing.path)) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(files[2].path)) << r.message.toStdString();
    // With default parameters the number is the position in the list: 0 for a.txt, 3 for d.txt.
    EXPECT_EQ(LineNames(db), (QStringList{"Line 0", "Line 3"}));
}

// The batch writer does not compare values with a null text read as a number.
TEST_F(BatchImportWriterTest, NullTextsAreComparedAsText)
{
    // -9999 matches the null text; -9999.0 is the same number but another text, so it stays a
    // value. N/A is no number and becomes null, and 0 stays 0.
    const BatchImportResult r =
        Run({File("a.txt", "-9999\n-9999.0\nN/A\n0\n")}, {Col("A", Data, "-9999")}, kNameMergeAll);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(Values(db, 0, QStringLiteral("A")), (std::vector<double>{ZR_NULL_VALUE, -9999, ZR_NULL_VALUE, 0}));
}

TEST_F(BatchImportWriterTest, CancelRestoresTheDatabase)
{
    QByteArray rows;
    // i / 500 gives L0 to L3 with 500 rows each. A file too short for 40 progress calls would be
    // imported before the last cancel point.
    for (int i = 0; i < 2000; ++i)
        rows += "L" + QByteArray::number(i / 500) + "," + QByteArray::number(i) + "\n";
    const std::vector<BatchImportFile> files = {File("a.txt", rows), File("b.txt", rows)};
    db.AddChannel(QStringLiteral("A"), 0);
    db.AddLine(2, QStringLiteral("Line"), QStringLiteral("0"));
    db.GetLine(0)->GetChannel(0)->SetValue(0, 9);
    const QString before = Dump(db);
    for (int cancelAt : {1, 2, 40}) {
        for (int naming : {int(kNameFromFile), int(kNameFromColumn), int(kNameMergeAll)}) {
            ZrBatchImportWriter w(db, counter);
            w.SetProgressInterval(0);
            w.SetBlockSize(256);  // progress and cancel come between blocks
            int calls = 0;
            w.SetProgress([&](qint64, qint64) { return ++calls != cancelAt; });
            const BatchImportResult r =
                w.Write(files, Comma(), {Col("L", Lines), Col("A"), Col("B")}, naming, BatchLineParams(), kModeReplace);
            EXPECT_EQ(r.outcome, AsciiImportResult::Cancelled) << cancelAt << " " << naming;
            EXPECT_EQ(Dump(db), before) << cancelAt << " " << naming;
            // kNameMergeAll takes its number from the counter, so zero here shows that a cancelled
            // import uses none up.
            EXPECT_EQ(counter, 0u);
        }
    }
}

// The batch import gives a database without a current pair the columns it
// wrote under coordinate names, as the single-file import does.
TEST_F(BatchImportWriterTest, ImportedCoordinateColumnsBecomeTheCurrentPair)
{
    // Northing stands before Easting in the files, so the pair has to be found by name, not by
    // column order.
    const BatchImportResult r =
        Run({File("a.txt", "1,2,5\n"), File("b.txt", "3,4,6\n")}, {Col("Northing"), Col("Easting"), Col("G")},
            kNameFromFile);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(db.GetXIndex(), db.GetChannelIndex(QStringLiteral("Easting")));
    EXPECT_EQ(db.GetYIndex(), db.GetChannelIndex(QStringLiteral("Northing")));
    EXPECT_GE(db.GetXIndex(), 0);
}
