// The page decisions of the text import wizard, without windows.
#include <gtest/gtest.h>

#include <QFile>

#include <limits>

#include "TestSupport.h"

#include "import/wizard/ZrImportWizardLogic.h"
#include "libs/linedb/ProcessTools.h"

using namespace zr::importwiz;

namespace wizardlogictest {

// Name and header name get the same text, and the defaults give a plain data column outside any
// array, since -1 in the array index means no array.
ColumnParam WizardColumn(const QString& name, int type = Data, int array = -1)
{
    ColumnParam c;
    c.m_strName = c.m_strHeaderName = name;
    c.m_nColumnType = type;
    c.m_nArrayIndex = array;
    return c;
}

// Names count from zero, so the name C3 in an expectation is also the column's index.
ColumnParamList WizardColumns(int n)
{
    ColumnParamList list;
    for (int i = 0; i < n; ++i)
        list.push_back(WizardColumn(QStringLiteral("C%1").arg(i)));
    return list;
}

} // namespace wizardlogictest

using wizardlogictest::WizardColumn;
using wizardlogictest::WizardColumns;

TEST(ImportRowGuess, HeaderAndDataRowsFollowLeadingCommentRows)
{
    // The expected row numbers are one-based and 0 means no such row. In the second case two
    // leading slash rows make row 2, the last of them, the header and row 3 the data start. A
    // single plain row is kept as data instead of being used up as a header, which gives 0 and 1.
    struct Case {
        QStringList rows;
        int header, data, preview;
    } cases[] = {
        {{"X Y", "1 2", "3 4"}, 1, 2, 3},
        {{"/c", "/X Y", "1 2"}, 2, 3, 3},
        {{"only"}, 0, 1, 1},
        {{"/a", "/b", "/c"}, 3, 4, 3},  // data start beyond the rows: preview stays the row count
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const RowGuess g = GuessRows(c.rows);
        EXPECT_EQ(g.header, c.header) << c.rows.join('|').toStdString();
        EXPECT_EQ(g.dataStart, c.data) << c.rows.join('|').toStdString();
        EXPECT_EQ(g.preview, c.preview) << c.rows.join('|').toStdString();
    }
}

TEST(ImportRowGuess, PreviewIsCappedAtFiveHundredOrAHundredForLongRows)
{
    QStringList rows(700, QStringLiteral("1 2"));
    EXPECT_EQ(GuessRows(rows).preview, 500);
    // The length limit is inclusive: 500 characters lower the cap to 100 rows, while 499 below
    // leave it at 500.
    rows[1] = QString(500, u'9');  // the first data row
    EXPECT_EQ(GuessRows(rows).preview, 100);
    rows[1] = QString(499, u'9');
    EXPECT_EQ(GuessRows(rows).preview, 500);
    QStringList few(50, QStringLiteral("1"));
    few[1] = QString(600, u'9');
    EXPECT_EQ(GuessRows(few).preview, 50) << "fewer than 100 rows are all shown";
}

TEST(ImportRowGuess, RowCountTextAndChecks)
{
    // The exact count is shown up to and including 10000; from 10001 on the text only says that
    // there are more.
    EXPECT_EQ(RowCountText(10000), QStringLiteral("10000"));
    EXPECT_EQ(RowCountText(10001), QStringLiteral(">10000"));

    const QString bad = QStringLiteral("Column name parameter setting is incorrect!");
    const QString beyond = QStringLiteral("The starting row number exceeds the preview boundary!");
    // The checks take the raw field texts, and an empty result means the settings are accepted.
    // The data start must lie after the header, so 3/3 fails, and it may equal the preview count,
    // so 0/1/1 passes. Three empty fields give the column name message, not the boundary one, so
    // the header check comes first.
    struct Case {
        const char *h, *d, *p;
        QString expected;
    } cases[] = {
        {"1", "2", "30", {}},   {"0", "1", "1", {}},     {"3", "3", "30", bad}, {"4", "3", "30", bad},
        {"", "", "", bad},      {"1", "", "30", bad},    {"1", "40", "30", beyond},
        {"1", "2", "", beyond}, {"x", "2", "30", bad},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckRowSettings(c.h, c.d, c.p), c.expected) << c.h << "/" << c.d << "/" << c.p;
}

TEST(ImportSeparatorGuess, FirstSeparatorAfterTheFirstCharacterDecides)
{
    // The separator that appears first in a row wins and the others stay off: in "1 2;3" the space
    // comes before the semicolon. Only a space also switches on repeat, so that runs of blanks
    // count as one separator.
    struct Case {
        QStringList rows;
        int comma, space, semicolon, tab, repeat;
    } cases[] = {
        {{"H", "1,2 3"}, 1, 0, 0, 0, 0},
        {{"H", "1 2;3"}, 0, 1, 0, 0, 1},
        {{"H", ",12", "1;2"}, 0, 0, 1, 0, 0},  // a leading comma does not count; the next row decides
        {{"H", "1\t2"}, 0, 0, 0, 1, 0},
        {{"H", "a", "b", "c", "d", "e", "1,2"}, 0, 0, 0, 0, 0},  // only five rows are examined
    };
    for (const Case& c : cases) {
        SeparatorOptions o;
        GuessSeparators(c.rows, 1, 500, o);
        // The detect flag is cleared even in the last case, where no separator was found, so a
        // failed guess is not tried again either.
        EXPECT_EQ(o.m_bDetect, 0);
        EXPECT_EQ(o.m_nComma, c.comma) << c.rows.join('|').toStdString();
        EXPECT_EQ(o.m_nSpace, c.space) << c.rows.join('|').toStdString();
        EXPECT_EQ(o.m_nSemicolon, c.semicolon) << c.rows.join('|').toStdString();
        EXPECT_EQ(o.m_nTab, c.tab) << c.rows.join('|').toStdString();
        EXPECT_EQ(o.m_nRepeat, c.repeat) << c.rows.join('|').toStdString();
    }
    // Guessed once: later visits keep the user's choice.
    SeparatorOptions o;
    // A cleared flag stands for a guess already made. The comma in the row would otherwise set
    // m_nComma to 1.
    o.m_bDetect = 0;
    GuessSeparators({"H", "1,2"}, 1, 500, o);
    EXPECT_EQ(o.m_nComma, 0);
    // The guess stays inside the preview rows.
    SeparatorOptions limited;
    GuessSeparators({"H", "1,2"}, 1, 1, limited);
    EXPECT_EQ(limited.m_nComma, 0);
}

TEST(ImportSeparatorPreview, NamesComeFromTheHeaderThenFromThePosition)
{
    SeparatorOptions o;
    o.m_nComma = 1;
    // The arguments are a zero-based header row, a zero-based data start and the end of the
    // preview, so 0, 1, 3 shows rows 1 and 2. The widest row sets the number of names: "1,2,3" has
    // three fields and the header two, so the third name is made from its zero-based position.
    SeparatorPreview p = BuildSeparatorPreview({"X,Y", "1,2,3", "4,5"}, 0, 1, 3, o);
    EXPECT_EQ(p.names, (QStringList{"X", "Y", "Column 2"}));
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[1], (QStringList{"4", "5"}));
    // Row numbers are one-based, unlike the indexes passed in.
    EXPECT_EQ(p.rowNumbers, (std::vector<int>{2, 3}));

    // A header row of -1 means there is none, so all names come from positions.
    p = BuildSeparatorPreview({"1,2", "3,4"}, -1, 0, 2, o);
    EXPECT_EQ(p.names, (QStringList{"Column 0", "Column 1"}));
    // No separator at all: each row is one column.
    SeparatorOptions none;
    p = BuildSeparatorPreview({"H", "1,2 3"}, 0, 1, 2, none);
    EXPECT_EQ(p.rows[0], QStringList{"1,2 3"});
}

TEST(ImportSeparatorColumns, UnitsAndTypesFromTheirRows)
{
    SeparatorOptions o;
    o.m_nComma = 1;
    const QStringList rows{"X,Y,Z,W", "m,nT", "12.5,abc, 7 ,2018/12/31"};
    // Row 1 holds the units and row 2 the sample values for the types. Five names meet four values
    // here, so the column list follows the names and V, which has no value, becomes text.
    const ColumnParamList cols = BuildSeparatorColumns(rows, {"X", "Y", "Z", "W", "V"}, 1, 2, o);
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[0].m_strUnit, QStringLiteral("m"));
    EXPECT_EQ(cols[1].m_strUnit, QStringLiteral("nT"));
    EXPECT_EQ(cols[2].m_strUnit, QString());
    // 0 is numeric and 1 is text. The blanks around 7 do not make it text, and a date counts as
    // numeric and is told apart by its data format.
    const int types[] = {0, 1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cols[i].m_nDataType, types[i]) << i;
        EXPECT_EQ(cols[i].m_nColumnType, Data);
        EXPECT_EQ(cols[i].m_nArrayIndex, -1);
    }
    EXPECT_EQ(cols[0].m_nDataFormat, 0);
    EXPECT_GT(cols[3].m_nDataFormat, 0) << "a date gets its date format";
    // The expected format comes from the same helper instead of a fixed number, so the test holds
    // if the format numbering changes.
    EXPECT_EQ(cols[3].m_nDataFormat, ProcessTools::IsSpecialDataFmt(QStringLiteral("2018/12/31")));
}

TEST(ImportSeparatorColumns, SplitChangeIgnoresClearCharactersAndRetain)
{
    SeparatorOptions a;
    a.m_nComma = 1;
    SeparatorOptions b = a;
    b.m_strClearChars = QStringLiteral("#");
    b.m_nRetain = 0;
    // None of the three fields changed so far moves a column boundary, so the existing split can
    // be kept.
    b.m_bDetect = 0;
    EXPECT_FALSE(SeparatorSplitChanged(a, b));
    b.m_strOther = QStringLiteral("|");
    EXPECT_FALSE(SeparatorSplitChanged(a, b)) << "other text only counts while Other is checked";
    b.m_nOther = 1;
    EXPECT_TRUE(SeparatorSplitChanged(a, b));
    SeparatorOptions c = a;
    c.m_nRepeat = 1;
    EXPECT_TRUE(SeparatorSplitChanged(a, c));
    c = a;
    c.m_nSpace = 1;
    EXPECT_TRUE(SeparatorSplitChanged(a, c));
}

TEST(ImportFixedWidth, MarksClicksAndWidths)
{
    std::vector<int> marks;
    EXPECT_FALSE(ToggleMark(marks, BoundaryAt(4.0, 10.0))) << "left of the first character's middle is boundary 0";
    // A position is rounded to the nearest character boundary: 46 / 10 = 4.6 gives 5 and 26 / 10 =
    // 2.6 gives 3.
    EXPECT_TRUE(ToggleMark(marks, BoundaryAt(46.0, 10.0)));  // 5
    EXPECT_TRUE(ToggleMark(marks, BoundaryAt(26.0, 10.0)));  // 3
    EXPECT_EQ(marks, (std::vector<int>{5, 3}));
    // Marks stay in click order, so widths need them sorted first: 5 and 3 become 3 and 5 - 3 = 2.
    // Working on a copy leaves the order of marks alone for the checks that follow.
    std::vector<int> copy = marks;
    EXPECT_EQ(MarksToWidths(copy), (std::vector<int>{3, 2}));
    EXPECT_TRUE(ToggleMark(marks, 5)) << "a second click removes the mark";
    EXPECT_EQ(marks, (std::vector<int>{3}));
    // Marks are running sums of the widths, and widths of zero or less are skipped: 3, 3 + 2 = 5,
    // 5 + 4 = 9.
    EXPECT_EQ(WidthsToMarks({3, 2, 0, -1, 4}), (std::vector<int>{3, 5, 9}));
    // A quotient too large for int is clamped, because converting it directly would be undefined
    // behavior. A character width of zero gives boundary 0 instead of a division.
    EXPECT_EQ(BoundaryAt(1e300, 1.0), std::numeric_limits<int>::max());
    EXPECT_EQ(BoundaryAt(5.0, 0.0), 0);
}

TEST(ImportFixedWidth, ColumnsFromMarksKeepLeadingBlanks)
{
    SeparatorOptions o;
    // Leading blanks are part of the first field: trimming would shift every column.
    const QStringList rows{"X    Y", "  1  22  abc", "abcdefgh"};
    // The list holds widths, not marks: 3 and 5 cut the data row into "  1", "  22 " and the rest,
    // " abc", so two widths give three columns. The header is cut the same way and leaves nothing
    // for the third column. Its name is "Column 1" because the number counts the unnamed columns,
    // not the position.
    ColumnParamList cols = BuildWidthColumns(rows, 0, -1, 1, {3, 5}, o);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].m_strName, QStringLiteral("X"));
    EXPECT_EQ(cols[1].m_strName, QStringLiteral("Y"));
    EXPECT_EQ(cols[2].m_strName, QStringLiteral("Column 1"));
    EXPECT_EQ(cols[0].m_nDataType, 0) << "'  1' is a number";
    EXPECT_EQ(cols[1].m_nDataType, 0) << "'  22 ' is a number";
    EXPECT_EQ(cols[2].m_nDataType, 1) << "' abc' is text";

    cols = BuildWidthColumns(rows, -1, -1, 2, {3, 2}, o);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].m_strName, QStringLiteral("Column 1"));
    EXPECT_EQ(cols[2].m_strName, QStringLiteral("Column 3"));
    // No marks: one column with the whole line.
    EXPECT_EQ(BuildWidthColumns(rows, -1, -1, 2, {}, o).size(), 1u);
    // Columns beyond the first data row's fields are text.
    cols = BuildWidthColumns({"12"}, -1, -1, 0, {2, 2, 2}, o);
    EXPECT_EQ(cols[0].m_nDataType, 0);
    EXPECT_EQ(cols[3].m_nDataType, 1);
    // A data start outside the rows gives no crash and text columns.
    EXPECT_EQ(BuildWidthColumns(rows, 7, 9, 42, {1}, o).size(), 2u);
}

TEST(ImportFixedWidth, ClearingRetainsOrShiftsPositions)
{
    SeparatorOptions o;
    o.m_strClearChars = QStringLiteral("#");
    o.m_nRetain = 1;
    // With retain on, each cleared character turns into a blank and the row keeps its length of 6,
    // so the widths still fit. With retain off the characters are removed and later ones move
    // left.
    EXPECT_EQ(PrepareFixedRow(QStringLiteral("#ab#cd"), o), QStringLiteral(" ab cd"));
    o.m_nRetain = 0;
    EXPECT_EQ(PrepareFixedRow(QStringLiteral("#ab#cd"), o), QStringLiteral("abcd"));
}

TEST(ImportColumnEditing, ArrayTitlesAreNumberedPerArray)
{
    ColumnParamList cols = WizardColumns(7);
    cols[1].m_strName = QStringLiteral("Freq[1]");
    // The return value is the number of columns taken. The "[1]" is stripped from the stored name,
    // since ColumnTitles adds the element numbers itself and would otherwise number twice.
    EXPECT_EQ(MakeArray(cols, 1, 4), 4);
    EXPECT_EQ(cols[1].m_strName, QStringLiteral("Freq"));
    // A second array right after the first.
    cols[5].m_strName = QStringLiteral("B");
    // The arrays touch at columns 4 and 5, so the column type alone could not separate them;
    // numbering has to restart at B.
    EXPECT_EQ(MakeArray(cols, 5, 2), 2);
    EXPECT_EQ(ColumnTitles(cols),
              (QStringList{"C0", "Freq[1]", "Freq[2]", "Freq[3]", "Freq[4]", "B[1]", "B[2]"}));
    EXPECT_EQ(ArraySize(cols, 1), 4);
    EXPECT_EQ(RecordOf(cols, 3), 1);
    EXPECT_EQ(RecordOf(cols, 0), 0);
    EXPECT_EQ(RecordOf(cols, 99), -1);
    // An element already in an array is not made the start of another.
    EXPECT_EQ(MakeArray(cols, 2, 3), 0);
}

TEST(ImportColumnEditing, ArrayAmountStopsAtTheEndOrAnotherArray)
{
    ColumnParamList cols = WizardColumns(5);
    // Five are asked for from column 3 of five, but only columns 3 and 4 are left.
    EXPECT_EQ(MakeArray(cols, 3, 5), 2) << "second-to-last column takes two";
    EXPECT_EQ(MakeArray(cols, 0, 0), 1) << "an empty amount takes one";
    bool crossed = false;
    // The array at 0 can grow over columns 1 and 2 but stops before the one starting at 3, so it
    // gets 3 of the 6 and crossed reports the obstacle.
    EXPECT_EQ(ResizeArray(cols, 0, 6, crossed), 3);
    EXPECT_TRUE(crossed);
    // Each array element stores the index of its array's first column, which is 3 here.
    EXPECT_EQ(cols[3].m_nArrayIndex, 3) << "the other array is untouched";
    // The same variable is passed again without a reset, so the call itself has to set crossed
    // back to false.
    EXPECT_EQ(ResizeArray(cols, 0, 2, crossed), 2);
    EXPECT_FALSE(crossed);
    EXPECT_EQ(cols[2].m_nColumnType, Data) << "a shrunk array frees its last columns";
    EXPECT_EQ(cols[2].m_nArrayIndex, -1);
    // A negative amount dissolves the array: no columns remain in it and both return to plain
    // data.
    EXPECT_EQ(ResizeArray(cols, 0, -1, crossed), 0);
    EXPECT_EQ(cols[0].m_nColumnType, Data);
    EXPECT_EQ(cols[1].m_nColumnType, Data);

    DissolveArray(cols, 3);
    for (const ColumnParam& c : cols) {
        EXPECT_EQ(c.m_nColumnType, Data);
        EXPECT_EQ(c.m_nArrayIndex, -1);
    }
    EXPECT_EQ(StatusText(cols), QStringLiteral("Read data import."));
    for (ColumnParam& c : cols)
        c.m_nColumnType = NotInput;
    EXPECT_EQ(StatusText(cols), QStringLiteral("No data was imported."));
    EXPECT_EQ(StatusText({}), QStringLiteral("Empty Data"));
}

TEST(ImportColumnEditing, OneLineColumnOnly)
{
    ColumnParamList cols = WizardColumns(3);
    // An empty string means success; a refusal returns the message to show.
    EXPECT_EQ(MakeLineColumn(cols, 1), QString());
    EXPECT_EQ(LineColumn(cols), 1);
    EXPECT_EQ(MakeLineColumn(cols, 1), QString()) << "choosing it again is no change";
    const QString refused = MakeLineColumn(cols, 2);
    EXPECT_TRUE(refused.contains(QStringLiteral("The column C1 is already as a line column")))
        << refused.toStdString();
    EXPECT_EQ(cols[2].m_nColumnType, Data);
    // The type is set directly because MakeLineColumn refuses a second line column. With two
    // present, the default search gives the first and passing true gives the last.
    cols[2].m_nColumnType = Lines;
    EXPECT_EQ(LineColumn(cols), 1);
    EXPECT_EQ(LineColumn(cols, true), 2);
}

TEST(ImportPreviewRead, RowsAreCappedKeptWholeAndUntrimmed)
{
    zrtest::ScratchDir dir;
    const QString many = dir.File(QStringLiteral("many.txt"));
    {
        // The inner scope closes the file, which flushes the buffered rows before ReadPreviewRows
        // opens it.
        QFile f(many);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("  X   Y\r\n\r\n   \r\n");
        f.write(QByteArray(30000, '7') + "\r\n");  // longer than any fixed read buffer
        for (int i = 0; i < 20000; ++i)
            f.write("1 2\n");
    }
    QStringList rows;
    QString message;
    ASSERT_TRUE(ReadPreviewRows(many, rows, message)) << message.toStdString();
    // The two leading rows and 20000 short ones exceed the limit, so reading stops exactly there.
    // The limit itself must stay above 10000, or the count text below could not show that rows
    // were left out.
    ASSERT_EQ(rows.size(), kMaxPreviewRows);
    EXPECT_EQ(rows[0], QStringLiteral("  X   Y")) << "leading blanks stay for fixed widths";
    EXPECT_EQ(rows[1].size(), 30000) << "blank lines are left out; a long line is read whole";
    EXPECT_EQ(RowCountText(rows.size()), QStringLiteral(">10000"));

    const QString empty = dir.File(QStringLiteral("empty.txt"));
    // Opening for writing creates the file with no content, and the temporary closes it at the end
    // of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ReadPreviewRows(empty, rows, message));
    EXPECT_EQ(message, QStringLiteral("The opened file is empty!"));
    // The rows of the earlier successful read must be gone, so a failed read leaves no stale
    // preview behind.
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(ReadPreviewRows(dir.File(QStringLiteral("none.txt")), rows, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("The file cannot be opened!")));
}
