/*
 * Runs the text importer over small generated files and checks what arrives in the database. A
 * test writes bytes to a temporary directory, describes how to cut them in an AsciiImportSource,
 * lists the target columns and calls Write with a mode; it then compares the outcome, line names
 * and cell values. Within one test the fixture's database and line counter carry over from one Run
 * to the next, while most table-driven tests build their own database for each case so that no
 * result leaks into the following one. Tests for refused or stopped imports compare a dump of the
 * database taken before and after.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

#include "import/ZrAsciiImportWriter.h"
#include "tests/import/core/ImportCoreTestSupport.h"

using namespace zrimporttest;

namespace {
// Stands for a cell without a number in the expected lists. Those are compared with ==, so it has
// to be a value that equals itself, which NaN does not.
constexpr double kNull = ZR_NULL_VALUE;
} // namespace

// GoogleTest builds a new object for each test, so directory, database and counter start afresh
// every time and the files vanish with the directory.
class AsciiImportWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ZrDataBase db;
    // The writer works on this variable itself, not on a copy: two imports without a line column
    // leave it at 2. It therefore has to outlive the single Run.
    unsigned counter = 0;

    // Calls with the same name share one path, so a test that needs several files at the same time
    // must name them apart. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    QString File(const QByteArray& bytes, const char* name = "data.txt")
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    // Source for comma-separated text with the other options at their defaults. `start` is the
    // index of the first data row, counted from 0 over the rows that are not blank.
    static AsciiImportSource Comma(const QString& path, int start = 0)
    {
        AsciiImportSource s;
        s.path = path;
        s.dataStartRow = start;
        s.options.m_nComma = 1;
        return s;
    }
    // Each call makes a new writer, so what one import passes on to the next is held in `db` and
    // `counter`.
    AsciiImportResult Run(const AsciiImportSource& s, const ColumnParamList& cols, int mode = kModeAppend)
    {
        ZrAsciiImportWriter w(db, counter);
        return w.Write(s, cols, mode);
    }
};

TEST_F(AsciiImportWriterTest, SeparatorsAndFieldCutting)
{
    // Each row gives the separator switches, then the expected A and B columns. In "spaces
    // counted" the second blank closes an empty field, so B is null and the 2 falls into a third
    // field that no column takes. In "not numbers" the whole field has to be a number: 1x, 0x10,
    // inf and 1e all become null. In "long digit runs" 5000 sevens exceed the range of a double
    // and give null, while 1e-400 is too small and gives 0.
    const struct {
        const char* what;
        QByteArray bytes;
        int comma, space, semicolon, tab, repeat;
        const char* other;
        std::vector<double> a, b;
    } cases[] = {
        {"comma", "1,2\n3,4\n", 1, 0, 0, 0, 0, "", {1, 3}, {2, 4}},
        {"tab", "1\t2\r\n3\t4\r\n", 0, 0, 0, 1, 0, "", {1, 3}, {2, 4}},
        {"spaces in runs", "  1   2\n3 4  \n", 0, 1, 0, 0, 1, "", {1, 3}, {2, 4}},
        {"spaces counted", "1  2\n", 0, 1, 0, 0, 0, "", {1}, {kNull}},
        {"comma and semicolon", "1;2\n3,4\n", 1, 0, 1, 0, 0, "", {1, 3}, {2, 4}},
        {"several-character separator", "1||2\n3||4\n", 0, 0, 0, 0, 0, "||", {1, 3}, {2, 4}},
        {"empty field", ",2\n3,\n", 1, 0, 0, 0, 0, "", {kNull, 3}, {2, kNull}},
        {"exponents and signs", "+1.5e2,-.5\n1E-3,7.\n", 1, 0, 0, 0, 0, "", {150, 0.001}, {-0.5, 7}},
        {"not numbers", "1x,0x10\ninf,1e\n", 1, 0, 0, 0, 0, "", {kNull, kNull}, {kNull, kNull}},
        {"long digit runs", "1" + QByteArray(300, '0') + ",0.0000000000000000000000001\n" + QByteArray(5000, '7') + ",1e-400\n",
         1, 0, 0, 0, 0, "", {1e300, kNull}, {1e-25, 0}},
    };
    for (const auto& c : cases) {
        // A new database per case keeps the line count at one, as checked below.
        ZrDataBase fresh;
        unsigned n = 0;
        AsciiImportSource s;
        s.path = File(c.bytes);
        s.options.m_nComma = c.comma;
        s.options.m_nSpace = c.space;
        s.options.m_nSemicolon = c.semicolon;
        s.options.m_nTab = c.tab;
        s.options.m_nRepeat = c.repeat;
        // The repeat switch is held in the options and in the split settings, and the test sets
        // both to the same value.
        s.split.repeat = c.repeat;
        // An empty `other` leaves the custom separator off; "||" shows that it may be longer than
        // one character and is matched as a whole.
        if (*c.other) {
            s.options.m_nOther = 1;
            s.options.m_strOther = QString::fromLatin1(c.other);
        }
        ZrAsciiImportWriter w(fresh, n);
        const AsciiImportResult r = w.Write(s, {Col("A"), Col("B")}, kModeAppend);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << c.what << r.message.toStdString();
        // No column supplies line names, so all rows of the file go into a single line.
        ASSERT_EQ(fresh.GetLineCount(), 1) << c.what;
        EXPECT_EQ(Values(fresh, 0, QStringLiteral("A")), c.a) << c.what;
        EXPECT_EQ(Values(fresh, 0, QStringLiteral("B")), c.b) << c.what;
    }
}

// Fixed-width lines keep their leading blanks: the fields stay in place.
TEST_F(AsciiImportWriterTest, FixedWidthLinesAreNotTrimmed)
{
    AsciiImportSource s;
    s.path = File("   1   2   3\n       5   6\n  10  20  30  40\n");
    s.split.fixedWidth = true;
    // Three widths serve four columns: what follows the last width becomes one more field, here
    // the 40 of the third row. The second row starts with a blank field of four characters, so A
    // is null and 5 lands in B; trimmed, the row would have put 5 into A.
    s.split.widths = {4, 4, 4};
    const AsciiImportResult r = Run(s, {Col("A"), Col("B"), Col("C"), Col("D")});
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(Values(db, 0, QStringLiteral("A")), (std::vector<double>{1, kNull, 10}));
    EXPECT_EQ(Values(db, 0, QStringLiteral("B")), (std::vector<double>{2, 5, 20}));
    EXPECT_EQ(Values(db, 0, QStringLiteral("C")), (std::vector<double>{3, 6, 30}));
    EXPECT_EQ(Values(db, 0, QStringLiteral("D")), (std::vector<double>{kNull, kNull, 40}));
}

// The last argument of an array column is the index of the column its array starts at: the three
// with 0 form one array and the two with 3 another. The first column of a group gives the array
// its name, so F2 and F3 appear as Freq[2] and Freq[3].
TEST_F(AsciiImportWriterTest, ArraysTextChannelsAndClearing)
{
    // Array "Freq" of three columns, array "B" of two, a text column and a
    // column whose unit characters are cleared.
    ColumnParamList cols = {Col("Freq", Array, "-9999", 0, "", 0), Col("F2", Array, "", 0, "", 0),
                            Col("F3", Array, "", 0, "", 0),        Col("B", Array, "", 0, "", 3),
                            Col("B2", Array, "", 0, "", 3),        Col("Name", Data, "", 1),
                            Col("Depth", Data, "", 0, "m")};
    // With the unit m cleared, "12m" gives 12 and "m 7 m" gives 7, so the characters go from both
    // ends and the blanks beside them do no harm. The text column keeps the blank inside "Ab c".
    const QString path = File("-9999,-9999,3,4,5,Ab c,12m\n1,2,3,4,5,x,m 7 m\n");
    const AsciiImportResult r = Run(Comma(path), cols);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    QStringList names;
    for (int c = 0; c < db.GetChannelCount(); ++c)
        names << db.GetChannelName(c);
    EXPECT_EQ(names, (QStringList{"Freq[1]", "Freq[2]", "Freq[3]", "B[1]", "B[2]", "Name", "Depth"}));
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(db.GetChannelIndex(QStringLiteral("Freq[2]")), head));
    EXPECT_EQ(head.arrayLabel, QStringLiteral("Freq"));
    // Only the first element has the null text: the second writes -9999.
    EXPECT_EQ(Values(db, 0, QStringLiteral("Freq[1]")), (std::vector<double>{kNull, 1}));
    EXPECT_EQ(Values(db, 0, QStringLiteral("Freq[2]")), (std::vector<double>{-9999, 2}));
    // B is the fifth field of the file, the second element of the array that starts at column 3,
    // and holds 5 in both rows.
    EXPECT_EQ(Values(db, 0, QStringLiteral("B[2]")), (std::vector<double>{5, 5}));
    EXPECT_EQ(Texts(db, 0, QStringLiteral("Name")), (QStringList{"Ab c", "x"}));
    EXPECT_EQ(Values(db, 0, QStringLiteral("Depth")), (std::vector<double>{12, 7}));
}

TEST_F(AsciiImportWriterTest, NameClashesAndNothingToImportChangeNothing)
{
    const QString path = File("1,2,3\n");
    // Names are compared without regard to case, and the column number in the messages counts from
    // 0: in the second case "column 2" is the third entry, A, which clashes with a. For arrays the
    // number is that of the first column of the later array.
    const struct {
        ColumnParamList cols;
        const char* message;
    } cases[] = {
        {{Col("A", NotInput), Col("B", Lines)}, "No data was imported."},
        {{Col("a"), Col("x"), Col("A")}, "The name of column a is the same as the name of column 2!"},
        {{Col("F", Array, "", 0, "", 0), Col("G", Array, "", 0, "", 1), Col("f", Array, "", 0, "", 2)},
         "The name of the array F is the same as the name of column 2!"},
    };
    // Gives the database some content first, so that the dumps would show a channel or line that a
    // refused import had added or removed.
    db.AddChannel(QStringLiteral("Keep"), 0);
    db.AddLine(2, QStringLiteral("Line"), QStringLiteral("1"));
    const QString before = Dump(db);
    for (const auto& c : cases) {
        const AsciiImportResult r = Run(Comma(path), c.cols);
        EXPECT_EQ(r.outcome, AsciiImportResult::StayOpen);
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
        // All cases share one database, so a change left behind by one would also spoil the
        // comparison of the next.
        EXPECT_EQ(Dump(db), before);
    }
    // A plain column named like an array is no clash.
    const AsciiImportResult r = Run(Comma(path), {Col("F"), Col("F", Array, "", 0, "", 1), Col("G", Array, "", 0, "", 1)});
    // The array elements are stored as F[1] and F[2], so the plain F keeps a channel name of its
    // own.
    EXPECT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
}

// The five write modes, over a database that holds line L1 with A = [1, *],
// and a file whose line texts run L1 L1 L1 L2 L1.
TEST_F(AsciiImportWriterTest, WriteModes)
{
    // The second row spells the name l1 and still belongs to L1. The last row returns to L1 after
    // L2, which is where the modes differ most.
    const QString path = File("L1,10,100\nl1,11,101\nL1,12,102\nL2,20,200\nL1,13,103\n");
    // In "replace" each run of a line starts again at row 0: A becomes 10, 11, 12, and then the
    // late 13 overwrites the 10. "Merge replace" fills just the cells that are null: the 1 in A
    // stays, 11 and 12 go in below, and the late row finds row 0 filled and changes nothing.
    // "Merge append" puts every row behind the two that exist, giving six.
    const struct {
        int mode;
        QStringList lines;
        // Expected contents of the line at index 0, which in append mode is the old line left as
        // it was.
        std::vector<double> a1, b1;  // first line L1
        // Index of the first line the import wrote to, which also becomes the current line. Append
        // makes new lines behind the old one, hence 1; the other modes continue the old line at 0.
        int firstLine;
        double a2;                   // A on line L2
    } cases[] = {
        // "Merge" fills only the channel it made (B), on new lines too.
        {kModeMerge, {"Line 1", "Line 2"}, {1, kNull, kNull}, {103, 101, 102}, 0, kNull},
        {kModeAppend, {"Line 1", "Line 1", "Line 2", "Line 1"}, {1, kNull}, {kNull, kNull}, 1, 20},
        {kModeReplace, {"Line 1", "Line 2"}, {13, 11, 12}, {103, 101, 102}, 0, 20},
        {kModeMergeAppend, {"Line 1", "Line 2"}, {1, kNull, 10, 11, 12, 13}, {kNull, kNull, 100, 101, 102, 103}, 0, 20},
        {kModeMergeReplace, {"Line 1", "Line 2"}, {1, 11, 12}, {100, 101, 102}, 0, 20},
    };
    for (const auto& c : cases) {
        ZrDataBase base;
        unsigned n = 0;
        base.AddChannel(QStringLiteral("A"), 0);
        // The line has two rows but just the first gets a value, so the second stays null and
        // shows which modes fill gaps.
        const int l1 = base.AddLine(2, QStringLiteral("Line"), QStringLiteral("1"));
        base.GetLine(l1)->GetChannel(0)->SetValue(0, 1);
        ZrAsciiImportWriter w(base, n);
        const AsciiImportResult r = w.Write(Comma(path), {Col("Line", Lines), Col("A"), Col("B")}, c.mode);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << c.mode << r.message.toStdString();
        // Counts the rows read from the file, also those whose values changed no cell, so it is
        // the same in all modes.
        EXPECT_EQ(r.rows, 5);
        EXPECT_EQ(LineNames(base), c.lines) << c.mode;
        EXPECT_EQ(Values(base, 0, QStringLiteral("A")), c.a1) << c.mode;
        EXPECT_EQ(Values(base, 0, QStringLiteral("B")), c.b1) << c.mode;
        EXPECT_EQ(r.firstLine, c.firstLine) << c.mode;
        EXPECT_EQ(base.GetIndex(), c.firstLine) << c.mode;
        // Looked up by name because the position varies: index 2 in append mode, 1 in the others.
        const int l2 = FindLine(base, QStringLiteral("Line"), QStringLiteral("2"));
        EXPECT_EQ(Values(base, l2, QStringLiteral("A")), std::vector<double>{c.a2}) << c.mode;
        EXPECT_EQ(Values(base, l2, QStringLiteral("B")), std::vector<double>{200}) << c.mode;
        // Append starts a new line whenever the name changes, so the first run of L1 holds 10 to
        // 12 and the late row stands alone in a second new line at index 3.
        if (c.mode == kModeAppend) {
            EXPECT_EQ(Values(base, 1, QStringLiteral("A")), (std::vector<double>{10, 11, 12}));
            EXPECT_EQ(Values(base, 3, QStringLiteral("B")), std::vector<double>{103});
        }
    }
}

// "Merge" when every column exists: no cell changes, the line still grows.
TEST_F(AsciiImportWriterTest, MergeIntoExistingChannelsOnlyAddsRows)
{
    db.AddChannel(QStringLiteral("A"), 0);
    const int l1 = db.AddLine(1, QStringLiteral("Line"), QStringLiteral("1"));
    db.GetLine(l1)->GetChannel(0)->SetValue(0, 5);
    // The file brings three rows for a line of one. Column A was there before the import, so its 5
    // stays and the two added rows remain null.
    const AsciiImportResult r = Run(Comma(File("L1,10\nL1,11\nL1,12\n")), {Col("L", Lines), Col("A")}, kModeMerge);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(Values(db, 0, QStringLiteral("A")), (std::vector<double>{5, kNull, kNull}));
}

TEST_F(AsciiImportWriterTest, LineNamesFromTheLineColumn)
{
    const AsciiImportResult r = Run(Comma(File("123,1\nD7,2\nL,3\nT5,4\nSite3,5\nd,6\nL 12 ,7\n")),
                                    {Col("L", Lines), Col("A")}, kModeAppend);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    // A leading letter selects the kind of line and the rest becomes its name. No letter means
    // Defined, a letter alone gives the name 0, case is ignored, and blanks around the text are
    // dropped. "Site3" shows that just the first letter is taken: S stands for Test and "ite3" is
    // left over.
    EXPECT_EQ(LineNames(db), (QStringList{"Defined 123", "Defined 7", "Line 0", "Tie 5", "Test ite3",
                                          "Defined 0", "Line 12"}));
}

TEST_F(AsciiImportWriterTest, NullTexts)
{
    // Replace over a line whose cells hold 7, so that "not written" shows.
    const struct {
        const char* null;
        const char* fields;
        std::vector<double> expected;
    } cases[] = {
        {"N/A", "n/a|0|5|N/A ", {7, 0, 5, 7}},  // a text null never hides genuine zeros
        {"-9999", "-9999|-9999.0|3| -9999 ", {7, 7, 3, 7}},
        {"", "|abc|0|", {7, kNull, 0, 7}},
        {"*", "*|1e400|2|", {7, kNull, 2, 7}},
    };
    for (const auto& c : cases) {
        ZrDataBase base;
        unsigned n = 0;
        base.AddChannel(QStringLiteral("A"), 0);
        base.AddLine(4, QStringLiteral("Line"), QStringLiteral("1"));
        for (int i = 0; i < 4; ++i)
            base.GetLine(0)->GetChannel(0)->SetValue(i, 7);
        QByteArray bytes;
        // Turns the bars into rows of one line. Every row carries the name L1, so in replace mode
        // the fields land on rows 0 to 3 of the line that already exists.
        for (const QByteArray& f : QByteArray(c.fields).split('|'))
            bytes += "L1;" + f + "\n";
        AsciiImportSource s;
        s.path = File(bytes);
        s.options.m_nSemicolon = 1;
        ZrAsciiImportWriter w(base, n);
        const AsciiImportResult r = w.Write(s, {Col("L", Lines), Col("A", Data, c.null)}, kModeReplace);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
        EXPECT_EQ(Values(base, 0, QStringLiteral("A")), c.expected) << c.null;
    }
}

TEST_F(AsciiImportWriterTest, EncodingsGiveTheSameValues)
{
    // The same row in three encodings. The encoding is not passed to the writer, so it has to be
    // recognised from the bytes; the two Chinese characters take three bytes each in UTF-8 and two
    // each in GBK.
    const QByteArray bodies[] = {
        QByteArray("\xEF\xBB\xBF" "L1,\xE4\xB8\xAD\xE6\x96\x87,1\r\n"),  // UTF-8 with its mark
        QByteArray("L1,\xE4\xB8\xAD\xE6\x96\x87,1\r\n"),
        QByteArray("L1,\xD6\xD0\xCE\xC4,1\r\n"),  // GBK
    };
    for (const QByteArray& body : bodies) {
        ZrDataBase base;
        unsigned n = 0;
        ZrAsciiImportWriter w(base, n);
        const AsciiImportResult r = w.Write(Comma(File(body)), {Col("L", Lines), Col("Name", Data, "", 1), Col("A")},
                                            kModeAppend);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
        EXPECT_EQ(Texts(base, 0, QStringLiteral("Name")), QStringList{QString::fromUtf8("中文")});
        EXPECT_EQ(Values(base, 0, QStringLiteral("A")), std::vector<double>{1});
    }
}

TEST_F(AsciiImportWriterTest, LinesWithoutALineColumn)
{
    // Header rows and blank lines: the blank ones are not counted.
    const QString path = File("name,value\n\n  \nunit,m\n1,2\n\n3,4\n");
    // Start row 2 with blank rows left out means the row "1,2": "name,value" is 0 and "unit,m" is
    // 1. If blank rows counted, the import would begin too early and the unit row would show up as
    // nulls.
    AsciiImportResult r = Run(Comma(path, 2), {Col("A"), Col("B")}, kModeReplace);
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    EXPECT_EQ(r.rows, 2);
    r = Run(Comma(File("")), {Col("A"), Col("B")});  // an empty file still gives its line
    ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
    // Lines without a line column are named from the counter, which goes on from one import to the
    // next: 0, then 1, leaving it at 2.
    EXPECT_EQ(LineNames(db), (QStringList{"Defined 0", "Defined 1"}));
    EXPECT_EQ(counter, 2u);
    // The second import made a line of its own, so the rows of the first are still in place.
    EXPECT_EQ(Values(db, 0, QStringLiteral("A")), (std::vector<double>{1, 3}));
    EXPECT_EQ(db.GetLine(1)->GetPointCount(), 0);
    // The current line is the one made last, even though it has no rows.
    EXPECT_EQ(db.GetIndex(), 1);
    // With a line column, a file without rows adds no line and leaves no current line.
    r = Run(Comma(File("head\n"), 1), {Col("L", Lines), Col("A")});
    ASSERT_EQ(r.outcome, AsciiImportResult::Written);
    EXPECT_EQ(db.GetLineCount(), 2);
    EXPECT_EQ(db.GetIndex(), -1);
}

// The placeholder line of an empty database gives way to the imported ones.
TEST_F(AsciiImportWriterTest, EmptyDatabaseLosesItsPlaceholder)
{
    db.AddDefaultDB();
    ASSERT_TRUE(db.IsEmptyDb());
    const AsciiImportResult r = Run(Comma(File("B3,1\n")), {Col("L", Lines), Col("A")});
    ASSERT_EQ(r.outcome, AsciiImportResult::Written);
    // The letter B selects the kind Base. The new line is the sole one and sits at index 0, so the
    // placeholder was removed and not just pushed back.
    EXPECT_EQ(LineNames(db), QStringList{"Base 3"});
    EXPECT_EQ(db.GetIndex(), 0);
}

// Everything that stops an import after it began leaves the database (and
// the window's line counter) exactly as it was, earlier unsaved edits included.
TEST_F(AsciiImportWriterTest, CancelAndFailureRestoreTheDatabase)
{
    const QString dbPath = dir.filePath(QStringLiteral("base.zdb"));
    // 3000 rows, half for each of two lines, are far more than the block size set below, so
    // progress is reported many times during the import.
    QByteArray rows;
    for (int i = 0; i < 3000; ++i)
        rows += QByteArray::number(i < 1500 ? 1 : 2) + "," + QByteArray::number(i) + ",x\n";
    const QString big = File(rows, "big.txt");
    const struct {
        const char* what;
        QString path;
        ColumnParamList cols;
        // Number of the progress call that answers "stop", counted from 1; the position decides
        // how far the import has come when it is cut off.
        int cancelAtCall;  // -1: never
        AsciiImportResult::Outcome outcome;
        const char* message;
    } cases[] = {
        {"cancel while channels are made", big, {Col("L", Lines), Col("New1"), Col("New2", Data, "", 1)}, 1,
         AsciiImportResult::Cancelled, "cancelled"},
        {"cancel while rows are written", big, {Col("L", Lines), Col("A"), Col("New2", Data, "", 1)}, 3,
         AsciiImportResult::Cancelled, "cancelled"},
        {"cancel without a line column", big, {Col("Z"), Col("A")}, 2, AsciiImportResult::Cancelled, "cancelled"},
        {"row without a line value", File("L1,1\n,2\n", "gap.txt"), {Col("L", Lines), Col("A")}, -1,
         AsciiImportResult::Failed, "no value in the line column"},
        {"binary file", File(QByteArray("1,2\0\0", 5), "bin.txt"), {Col("L", Lines), Col("A")}, -1,
         AsciiImportResult::StayOpen, "is not a text file"},
        {"missing file", dir.filePath(QStringLiteral("none.txt")), {Col("A")}, -1, AsciiImportResult::StayOpen,
         "cannot be opened"},
    };
    // Each case runs twice: on a database held in memory, and on one with a file behind it and an
    // edit made after the last save. In the second round, reloading the saved file would lose the
    // 43, so it would not pass as a restore.
    for (bool bound : {false, true}) {
        for (const auto& c : cases) {
            ZrDataBase base;
            if (bound) {
                // All cases use the same path, so the file of the previous case has to go first.
                QFile::remove(dbPath);
                base.SetDbPath(dbPath);
            }
            base.AddChannel(QStringLiteral("A"), 0);
            base.AddLine(3, QStringLiteral("Line"), QStringLiteral("1"));
            base.GetLine(0)->GetChannel(0)->SetValue(1, 42);
            if (bound) {
                ASSERT_TRUE(base.SaveFile()) << base.GetLastError().toStdString();
                base.GetLine(0)->GetChannel(0)->SetValue(2, 43);  // an unsaved edit
            }
            base.SetIndex(bound ? 0 : -1);
            const QString before = Dump(base);
            // A start value other than 0 shows both a counter that moved on and one that was
            // merely reset.
            unsigned n = 5;
            ZrAsciiImportWriter w(base, n);
            // With no waiting time between reports the calls do not depend on the speed of the
            // machine, which the fixed call numbers in the table rely on.
            w.SetProgressInterval(0);
            w.SetBlockSize(256);  // progress and cancel come between blocks
            int calls = 0;
            // Returning false asks the writer to stop. The count starts at 1, so a cancelAtCall of
            // -1 is never reached.
            w.SetProgress([&](qint64, qint64) { return ++calls != c.cancelAtCall; });
            const AsciiImportResult r = w.Write(Comma(c.path), c.cols, kModeReplace);
            EXPECT_EQ(r.outcome, c.outcome) << c.what;
            EXPECT_TRUE(r.message.contains(QLatin1String(c.message))) << c.what << r.message.toStdString();
            EXPECT_EQ(Dump(base), before) << c.what << " bound " << bound;
            EXPECT_EQ(n, 5u) << c.what;
        }
    }
}

// Lines of many rows go through the block writes of a database file and
// come back whole after saving and reopening.
TEST_F(AsciiImportWriterTest, LargeLinesSurviveSaveAndReopen)
{
    const QString dbPath = dir.filePath(QStringLiteral("big.zdb"));
    // Values encode their place: line l, row i holds l * 100000 + i + 0.5, so a row that ends up
    // in the wrong line or position is noticed.
    QByteArray rows;
    const int perLine = 20000;  // crosses several storage chunks
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < perLine; ++i)
            rows += "L" + QByteArray::number(l + 1) + "," + QByteArray::number(l * 100000 + i) + ".5,t" +
                    QByteArray::number(i) + "\n";
    {
        // The inner block ends the life of this database before the file is opened again, so the
        // checks below see what was stored and not what was in memory.
        ZrDataBase base;
        base.SetDbPath(dbPath);
        // Saving the empty database first gives it a file, so that the import itself runs against
        // a database on disk.
        ASSERT_TRUE(base.SaveFile());
        unsigned n = 0;
        ZrAsciiImportWriter w(base, n);
        const AsciiImportResult r =
            w.Write(Comma(File(rows, "rows.txt")), {Col("L", Lines), Col("V"), Col("T", Data, "", 1)}, kModeAppend);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
        ASSERT_TRUE(base.SaveFile()) << base.GetLastError().toStdString();
    }
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(dbPath));
    ASSERT_EQ(LineNames(back), (QStringList{"Line 1", "Line 2", "Line 3"}));
    for (int l = 0; l < 3; ++l) {
        const std::vector<double> v = Values(back, l, QStringLiteral("V"));
        ASSERT_EQ(int(v.size()), perLine);
        // Looking at every 997th row takes 21 samples, the last at 19940, so the final row is
        // checked separately. The halves are exact in binary, which is why plain equality works.
        for (int i = 0; i < perLine; i += 997)
            EXPECT_EQ(v[size_t(i)], l * 100000 + i + 0.5);
        EXPECT_EQ(v.back(), l * 100000 + perLine - 1 + 0.5);
        // The line column makes no channel, so V is channel 0 and the texts are channel 1.
        EXPECT_EQ(back.GetLine(l)->GetChannel(1)->GetData(perLine - 1), QStringLiteral("t%1").arg(perLine - 1));
    }
}

// A large line whose rows come back after another line was written is read
// again from the database and continued or overwritten, as the mode says.
TEST_F(AsciiImportWriterTest, LinesThatComeBackAfterBeingWrittenOut)
{
    const int big = 9000;  // enough cells for the line to be written out when L2 starts
    QByteArray rows;
    for (int i = 0; i < big; ++i)
        rows += "L1," + QByteArray::number(i) + ",t" + QByteArray::number(i) + ",1,2,3,4,5,6,7\n";
    // After 9000 rows of L1 a single row of L2 forces the change of line, then two more rows go
    // back to L1. Their negative values cannot be confused with the row numbers used before.
    rows += "L2,-1,u,1,2,3,4,5,6,7\nL1,-2,v,1,2,3,4,5,6,7\nL1,-3,w,1,2,3,4,5,6,7\n";
    const QString path = File(rows);
    ColumnParamList cols = {Col("L", Lines), Col("A"), Col("T", Data, "", 1)};
    // Seven more columns bring the line to nine channels, 81,000 cells in all.
    for (const char* name : {"C1", "C2", "C3", "C4", "C5", "C6", "C7"})
        cols.push_back(Col(name));
    // In replace mode the returning rows start at the top: -2 and -3 overwrite rows 0 and 1, the
    // length stays 9000 and the last text is still t8999. In "merge append" they follow the last
    // row, giving 9002 rows that end in -2, -3 and the text w.
    const struct {
        int mode;
        int rows;
        std::vector<double> head, tail;  // A at rows 0..2 and at the last two rows of L1
        const char* lastText;
    } cases[] = {
        {kModeReplace, big, {-2, -3, 2}, {double(big - 2), double(big - 1)}, "t8999"},
        {kModeMergeAppend, big + 2, {0, 1, 2}, {-2, -3}, "w"},
    };
    for (const auto& c : cases) {
        ZrDataBase base;
        unsigned n = 0;
        ZrAsciiImportWriter w(base, n);
        const AsciiImportResult r = w.Write(Comma(path), cols, c.mode);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << r.message.toStdString();
        ASSERT_EQ(LineNames(base), (QStringList{"Line 1", "Line 2"}));
        const std::vector<double> a = Values(base, 0, QStringLiteral("A"));
        ASSERT_EQ(int(a.size()), c.rows) << c.mode;
        EXPECT_EQ(std::vector<double>(a.begin(), a.begin() + 3), c.head) << c.mode;
        EXPECT_EQ(std::vector<double>(a.end() - 2, a.end()), c.tail) << c.mode;
        EXPECT_EQ(Texts(base, 0, QStringLiteral("T")).last(), QString::fromLatin1(c.lastText)) << c.mode;
        // The last of the extra columns is 7 in every row of the file, so a line read back or
        // extended with channels missing would show here.
        EXPECT_EQ(Values(base, 0, QStringLiteral("C7")).back(), 7) << c.mode;
    }
}

// Damaged or strange files never crash the import: random bytes (text-like
// and not), a line of 200,000 separators, NUL bytes past the part looked
// at when the file is opened, invalid UTF-8.
TEST_F(AsciiImportWriterTest, StrangeFilesEndInAnOrderlyWay)
{
    std::vector<QByteArray> files;
    // A fixed start value gives the same files on each run, so a failure can be repeated.
    quint32 seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte, since the low bits of such a generator repeat after a short while.
        // The multiplication is meant to wrap at 32 bits.
        return seed >> 24;
    };
    const char alphabet[] = "0123456789.,;\t -+eE\r\nL\xC3\xA9\xD6\xD0\xFF";
    for (int f = 0; f < 12; ++f) {
        QByteArray bytes;
        // The top byte ranges from 0 to 255, so files have 1000 to 11,200 bytes.
        const int size = 1000 + int(next()) * 40;
        for (int i = 0; i < size; ++i)
            bytes += f < 8 ? alphabet[next() % (sizeof(alphabet) - 1)] : char(next());
        files.push_back(bytes);
    }
    files.push_back("L1" + QByteArray(200000, ',') + "\n");
    files.push_back(QByteArray((1 << 20) + 10, '1') + "\n2,3\0\0\0,4\n");
    files.push_back("L1,\xF0\x28\x8C\x28,\xE2\x82\n");
    for (const QByteArray& bytes : files) {
        // Reads each file once with its first column as plain data and once as line names, since
        // the second way may also fail on rows without a name.
        for (bool withLineColumn : {false, true}) {
            ZrDataBase base;
            unsigned n = 0;
            AsciiImportSource s = Comma(File(bytes, "strange.txt"));
            // Four separators are active together, comma included, so the random text breaks up
            // into many short and empty fields.
            s.options.m_nSemicolon = s.options.m_nTab = s.options.m_nSpace = 1;
            ZrAsciiImportWriter w(base, n);
            // Blocks smaller than every random file make rows and multi-byte characters fall
            // across block borders.
            w.SetBlockSize(300);
            const AsciiImportResult r =
                w.Write(s, {Col("L", withLineColumn ? Lines : Data), Col("A"), Col("T", Data, "", 1)}, kModeReplace);
            // No progress function is set, so nothing could ask for a cancel. Whether a file is
            // accepted is left open; if it is not, there must be a message and no line may remain.
            EXPECT_NE(r.outcome, AsciiImportResult::Cancelled);
            if (r.outcome != AsciiImportResult::Written) {
                EXPECT_FALSE(r.message.isEmpty());
                EXPECT_EQ(base.GetLineCount(), 0);
            }
        }
    }
}

// An import into a database without a current X/Y pair makes the columns
// it wrote under coordinate names the pair; a pair already there stays, and
// a cancelled import leaves none.
TEST_F(AsciiImportWriterTest, ImportedCoordinateColumnsBecomeTheCurrentPair)
{
    // The names are matched in any case and in either order of columns, but only as a full pair of
    // number columns: X alone, or X and Y stored as text, sets neither index.
    const struct {
        const char* what;
        QByteArray bytes;
        ColumnParamList cols;
        // Puts a pair of its own into the database first, to show that an import of X and Y does
        // not take its place.
        bool earlierPair;  // the database has a pair ("E0", "N0") before
        const char* x;     // "-" when none
        const char* y;
    } cases[] = {
        {"x and y", "L1,1,2,3\n", {Col("L", Lines), Col("X"), Col("Y"), Col("Mag")}, false, "X", "Y"},
        {"y before x, any case", "2,1,3\n", {Col("y"), Col("x"), Col("Mag")}, false, "x", "y"},
        {"easting and northing", "1,2,3\n", {Col("Mag"), Col("EASTING"), Col("Northing")}, false, "EASTING", "Northing"},
        {"longitude and latitude", "1,2\n", {Col("Latitude"), Col("Longitude")}, false, "Longitude", "Latitude"},
        {"lon and lat", "1,2\n", {Col("Lon"), Col("Lat")}, false, "Lon", "Lat"},
        {"half a pair", "1,2\n", {Col("X"), Col("Mag")}, false, "-", "-"},
        {"a pair as text", "a,b\n", {Col("X", Data, "", 1), Col("Y", Data, "", 1)}, false, "-", "-"},
        {"a pair already there", "1,2\n", {Col("X"), Col("Y")}, true, "E0", "N0"},
    };
    for (const auto& c : cases) {
        ZrDataBase fresh;
        fresh.AddDefaultDB();
        if (c.earlierPair) {
            // A database with data: an empty one starts afresh.
            fresh.SetXIndex(fresh.AddChannel(QStringLiteral("E0"), 0));
            fresh.SetYIndex(fresh.AddChannel(QStringLiteral("N0"), 0));
            // The line keeps the database from counting as empty, so the two channels made above
            // are still there after the import.
            fresh.AddLine(2, QStringLiteral("Line"), QStringLiteral("9"));
        }
        unsigned n = 0;
        ZrAsciiImportWriter w(fresh, n);
        const AsciiImportResult r = w.Write(Comma(File(c.bytes)), c.cols, kModeAppend);
        ASSERT_EQ(r.outcome, AsciiImportResult::Written) << c.what << r.message.toStdString();
        // Turns an index into the channel name, with "-" for a negative index, so that the table
        // can state "no pair" as text.
        const auto name = [&](int column) { return column < 0 ? QStringLiteral("-") : fresh.GetChannelName(column); };
        EXPECT_EQ(name(fresh.GetXIndex()), QLatin1String(c.x)) << c.what;
        EXPECT_EQ(name(fresh.GetYIndex()), QLatin1String(c.y)) << c.what;
    }

    // Cancelled: no pair, as before.
    unsigned n = 0;
    ZrAsciiImportWriter w(db, n);
    w.SetProgressInterval(0);
    // Lets the import go on while nothing has been read and stops it at the first report of
    // progress, after the start but before the end.
    w.SetProgress([](qint64 done, qint64) { return done == 0; });
    const AsciiImportResult r = w.Write(Comma(File("1,2\n3,4\n")), {Col("X"), Col("Y")}, kModeAppend);
    EXPECT_EQ(r.outcome, AsciiImportResult::Cancelled);
    EXPECT_EQ(db.GetXIndex(), -1);
    EXPECT_EQ(db.GetYIndex(), -1);
}
