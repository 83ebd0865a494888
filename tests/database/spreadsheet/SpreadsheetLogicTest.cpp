/*
 * Checks the rules behind the spreadsheet without opening a view or a database: text for values
 * and values for text, column colours, the size of the grid, the mapping from rows to points and
 * the splitting of clipboard text. The tests call the functions directly with fixed input and
 * share no state. Where a table of cases is used, the failing input is added to the message and
 * the loop goes on to the next case.
 */
#include <gtest/gtest.h>

#include "database/spreadsheet/ZrGridLogic.h"
#include "libs/linedb/ZrRecords.h"

// A negative number of decimals falls back to two, so 1.5 with -1 gives 1.50. The null value and
// magnitudes such as 2e15 give empty text. Format 2 reads the value as hours: 12.5 is 12:30:00.
TEST(SpreadsheetLogicTest, FormatChannelValueTable)
{
    struct Case {
        double value;
        int decimals;
        int format;
        const char* text;
    };
    const Case cases[] = {
        {ZR_NULL_VALUE, 2, 0, ""},
        {2e15, 2, 0, ""},
        {-2e15, 2, 0, ""},
        {1.5, -1, 0, "1.50"},
        {1.5, 3, 0, "1.500"},
        {-0.125, 1, 0, "-0.1"},
        {42, 0, 0, "42"},
        {12.5, 0, 2, "12:30:00"},   // time of day
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatChannelValue(c.value, c.decimals, c.format), QString::fromUtf8(c.text))
            << c.value << " " << c.decimals << " " << c.format;
}

// Labels are compared without outer spaces and without regard to case, so "a", "A " and " a" form
// one array. Columns with an empty label stay white, and c still gets the other colour than b
// across such a column.
TEST(SpreadsheetLogicTest, ArraysShareAColourAndNeighboursAlternate)
{
    const QColor white(255, 255, 255), first(255, 213, 170), second(205, 255, 203), grey(180, 180, 180);
    const QStringList labels = {"", "a", "A ", " a", "b", "b", "", "c", "d"};
    std::vector<bool> protect(size_t(labels.size()), false);
    std::vector<QColor> c = zr::grid::ColumnColours(labels, protect);
    const std::vector<QColor> expected = {white, first, first, first, second, second, white, first, second};
    EXPECT_EQ(c, expected);
    protect[2] = true;
    c = zr::grid::ColumnColours(labels, protect);
    EXPECT_EQ(c[2], grey);
    // The colour of the protected member's neighbours is still the array's.
    EXPECT_EQ(c[3], first);
}

TEST(SpreadsheetLogicTest, ColumnAndRowCountsFillTheScreen)
{
    // 1920 / 160 - 2 gives 10 columns, more than three channels need. With many channels two spare
    // columns are kept instead: 20 + 2 = 22.
    EXPECT_EQ(zr::grid::GridColumnCount(3, 0, 1920), 10);
    EXPECT_EQ(zr::grid::GridColumnCount(20, 2, 1920), 22);
    EXPECT_EQ(zr::grid::GridColumnCount(0, 0, 100), 2);
    EXPECT_EQ(zr::grid::GridColumnCount(5, 9, 0), 7);   // more hidden than columns is clamped
    // 1080 / 20 gives 54 rows. The count does not fall below 40 or below the data rows, and a row
    // height of 0 gives the 40 without a division.
    EXPECT_EQ(zr::grid::GridVirtualRows(5, 1080, 20), 54);
    EXPECT_EQ(zr::grid::GridVirtualRows(5, 100, 20), 40);
    EXPECT_EQ(zr::grid::GridVirtualRows(1000000, 1080, 20), 1000000);
    EXPECT_EQ(zr::grid::GridVirtualRows(5, 1080, 0), 40);
}

TEST(SpreadsheetLogicTest, RowMappingUnderAMasterChannel)
{
    zr::grid::RowMapping m;
    m.rows = 5;
    m.increment = 2;
    m.relativeStart = 6;   // master starts at fiducial 10 on a line starting at 4
    m.fidStart = 10;
    // The point is 6 + 3 * 2 = 12. The fiducial counts from one: 10 + 3 * 2 + 1 = 17. Rows run
    // from 0 to 4 here, so 5 and -1 have no point.
    EXPECT_EQ(m.PointOf(3), 12);
    EXPECT_EQ(m.FiducialOf(3), 17);
    EXPECT_EQ(m.PointOf(5), -1);
    EXPECT_EQ(m.PointOf(-1), -1);
    // Row 4 would be point 6 + 4 * 2^30 = 4294967302. Cut to 32 bits that is 6, which looks like a
    // real point.
    m.increment = 1 << 30;
    m.rows = 100;
    EXPECT_EQ(m.PointOf(4), -1);   // beyond int: no point rather than a wrapped one
}

// LF, CR LF and a lone CR all end a row. A line end after the last row adds no further row, while
// an empty line in between is kept as a row with one empty cell.
TEST(SpreadsheetLogicTest, ClipboardTextSplitsIntoRowsAndCells)
{
    struct Case {
        const char* text;
        std::vector<QStringList> rows;
    };
    const Case cases[] = {
        {"1\n2\n3\n", {{"1"}, {"2"}, {"3"}}},
        {"1\r\n2\r\n3\r\n", {{"1"}, {"2"}, {"3"}}},
        {"1\r2\r3", {{"1"}, {"2"}, {"3"}}},
        {"1\r\n\r\n3", {{"1"}, {""}, {"3"}}},
        {"a\tb\r\nc\td\n", {{"a", "b"}, {"c", "d"}}},
        {"a\t\tc", {{"a", "", "c"}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zr::grid::ParseClipboardTable(QString::fromUtf8(c.text), 100, 100), c.rows) << c.text;
    // Only what the grid can use is taken.
    const std::vector<QStringList> cut = zr::grid::ParseClipboardTable(QStringLiteral("1\t2\t3\n4\t5\t6\n7\t8\t9\n"), 2, 2);
    EXPECT_EQ(cut, (std::vector<QStringList>{{"1", "2"}, {"4", "5"}}));
    EXPECT_TRUE(zr::grid::ParseClipboardTable(QStringLiteral("1\n2"), 0, 5).empty());
}

// Empty text and "*" both mean a missing value, so the sign the grid shows for one can be entered
// again. "nan" is refused, although it reads as a number in Qt's own conversion.
TEST(SpreadsheetLogicTest, CellValuesOfNumericColumns)
{
    struct Case {
        const char* text;
        int format;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", 0, true, 1.5},
        {"  -2e3 ", 0, true, -2000},
        {"", 0, true, ZR_NULL_VALUE},
        {"*", 0, true, ZR_NULL_VALUE},
        {"abc", 0, false, 0},
        {"1,5", 0, false, 0},
        {"12:30:00", 0, false, 0},
        {"12:30:00", 2, true, 12.5},
        {"nonsense", 2, false, 0},
        {"nan", 0, false, 0},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(zr::grid::ParseCellValue(QString::fromUtf8(c.text), c.format, v), c.ok) << c.text;
        // After a refused text only the result is checked; what v then holds is left open.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}
