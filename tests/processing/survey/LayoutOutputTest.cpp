// The layout's two outputs: line numbering, the text file and the line
// database.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "processing/survey/LayoutOutput.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// A named namespace: the test files of this target share unity batches.
namespace layoutoutput_test {

// Builds a row with just the fields that numbering and output use here; path, coordinates and
// spacing keep their defaults, since the writers receive finished pieces and need no polygon file.
AreaWiringParam Row(const char* task, const char* type, const char* start, int incr)
{
    AreaWiringParam p;
    p.LineFlightNo = QString::fromUtf8(task);
    p.LineType = QString::fromUtf8(type);
    p.LineNoStart = QString::fromUtf8(start);
    p.LineNoIncr = incr;
    return p;
}

// Wraps ready-made pieces, each given as start X, start Y, end X, end Y, so the output is tested
// without computing a layout.
AreaLayout LayoutOf(std::vector<LineSegment2d> pieces)
{
    AreaLayout l;
    l.pieces = std::move(pieces);
    return l;
}

// Returns an empty array when the file cannot be opened. That cannot pass for a valid output,
// which holds at least the header.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compared byte for byte, including the tabs, the blank before the line end and the \r\n.
const QByteArray kHeader = "// Task No.,Line Type, Line No.,\t Start X Coordinate,\t\t Start Y Coordinate,\t\t "
                           "End X Coordinate,\t\t End Y Coordinate \r\n";

// The number of piece i is start + increment * (i + 1), so the start itself is never used: 100
// with increment 10 gives 110 first. A start that is no integer becomes a prefix with a count from
// 1, as in A-1. A task that is empty or no integer gives 0, and blanks around a number are
// ignored.
TEST(LayoutNumbering, NamesAndTasks)
{
    struct Case {
        AreaWiringParam row;
        QStringList names;
        int task;
    } const cases[] = {
        {Row("3", "Line", "100", 10), {"110", "120", "130"}, 3},
        {Row("", "Line", "0", 1), {"1", "2", "3"}, 0},
        {Row("x7", "Tie", "A", 1), {"A-1", "A-2", "A-3"}, 0},
        {Row(" 12 ", "Base", "-5", 2), {"-3", "-1", "1"}, 12},
        {Row("1", "Line", "2147483647", 2147483647), {"4294967294", "6442450941", "8589934588"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.LineNoStart.toStdString());
        // The last case needs more than 32 bits: 2147483647 + 3 * 2147483647 = 8589934588, so the
        // sum must be formed in a wider type than the increment's int.
        for (int i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(survey::LayoutLineName(c.row, i), c.names[i]);
        EXPECT_EQ(survey::LayoutTaskNumber(c.row), c.task);
    }
}

// Row i belongs to layout i, and the piece index starts again at zero for each row: the third line
// is T-1, not T-3.
TEST(LayoutText, LinesOfEveryRowWithTheirOwnNumbering)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("lines.txt"));
    const std::vector<AreaWiringParam> rows = {Row("3", "Line", "100", 10), Row("", "Tie", "T", 1)};
    const std::vector<AreaLayout> layouts = {
        LayoutOf({{1000.5, 2000, 1000.5, 2500}, {900.5, 2500, 900.5, 2000}}),
        LayoutOf({{-1.25, 12345678.125, 7, 8}}),
    };
    ASSERT_TRUE(survey::WriteLayoutText(path, rows, layouts));
    const QByteArray text = ReadAll(path);
    ASSERT_TRUE(text.startsWith(kHeader));
    // Splitting at \n alone leaves the \r on each line, so the comparisons below also check the
    // line ends.
    const QList<QByteArray> lines = text.mid(kHeader.size()).split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest after the last line end
    EXPECT_EQ(lines[0], "  3,      Line,       110,    1000.500000,    2000.000000,    1000.500000,    2500.000000\r");
    // The fields are 3, 10, 10 and four times 15 characters wide, 83 together, and six commas make
    // 89. The value 12345678.125000 fills its 15 characters completely, so it has no leading
    // blank.
    EXPECT_EQ(lines[0].size(), 90); // 89 characters and the carriage return
    EXPECT_EQ(lines[1], "  3,      Line,       120,     900.500000,    2500.000000,     900.500000,    2000.000000\r");
    EXPECT_EQ(lines[2], "  0,       Tie,       T-1,      -1.250000,12345678.125000,       7.000000,       8.000000\r");
    EXPECT_TRUE(lines[3].isEmpty());
}

// A layout without pieces is not a failure: the call returns true and leaves a file with just the
// header.
TEST(LayoutText, NoPieceWritesTheHeaderOnly)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("none.txt"));
    ASSERT_TRUE(survey::WriteLayoutText(path, {Row("1", "Line", "0", 1)}, {AreaLayout()}));
    EXPECT_EQ(ReadAll(path), kHeader);
}

// Plain copy of one database line, so the checks can compare text without going through channels.
struct DbLine {
    QString fullName;
    int task;
    QStringList cells; // "task|type|name|x|y" of each row
};

std::vector<DbLine> ReadLines(ZrDataBase& db)
{
    std::vector<DbLine> out;
    for (int i = 0; i < db.GetLineCount(); ++i) {
        ZrLine* line = db.GetLine(i);
        DbLine l{db.GetLineFullName(i), line->GetLineFlightNo(), {}};
        for (int row = 0; row < line->GetPointCount(); ++row) {
            QStringList cells;
            // Cells follow channel order, which lets one joined string check both the values and
            // the order of the columns.
            for (int c = 0; c < db.GetChannelCount(); ++c)
                cells << line->GetChannel(c)->GetData(row);
            l.cells << cells.join(QLatin1Char('|'));
        }
        out.push_back(l);
    }
    return out;
}

// Each piece becomes one database line with two rows, its start point and then its end point. The
// direction of the piece is kept: the second runs from Y 2500 down to 2000.
TEST(LayoutDatabase, FiveColumnsTwoRowsPerPiece)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("layout.zdb"));
    const std::vector<AreaWiringParam> rows = {Row("3", "Line", "100", 10), Row("", "Tie", "T", 1)};
    const std::vector<AreaLayout> layouts = {
        LayoutOf({{1000.5, 2000, 1000.5, 2500}, {900.5, 2500, 900.5, 2000}}),
        LayoutOf({{117.25, 39.5, 117.75, 40.125}}),
    };
    ASSERT_TRUE(survey::WriteLayoutDatabase(path, rows, layouts));
    // Only the database (and whatever sits beside it under its name) is left.
    for (const QString& name : QDir(dir.Path()).entryList(QDir::Files))
        EXPECT_TRUE(name.startsWith(QStringLiteral("layout.zdb"))) << name.toStdString();

    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
    // Has to stop the test on a mismatch, because the loop below indexes five channels.
    ASSERT_EQ(db.GetChannelCount(), 5);
    const char* names[] = {"Task No.", "Line Type", "Line No.", "X", "Y"};
    const int styles[] = {ZR_STYLE_NUMERIC, ZR_STYLE_TEXT, ZR_STYLE_TEXT, ZR_STYLE_NUMERIC, ZR_STYLE_NUMERIC};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(db.GetChannelName(c), QString::fromLatin1(names[c]));
        EXPECT_EQ(db.GetLine(0)->GetChannel(c)->GetChannelDataStyle(), styles[c]);
    }
    // Zero-based positions: the coordinates follow the three columns for task, type and line
    // number.
    EXPECT_EQ(db.GetXIndex(), 3);
    EXPECT_EQ(db.GetYIndex(), 4);
    const std::vector<DbLine> lines = ReadLines(db);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].task, 3);
    EXPECT_EQ(lines[0].cells, QStringList({"3|Line|110|1000.5|2000", "3|Line|110|1000.5|2500"}));
    EXPECT_EQ(lines[1].cells, QStringList({"3|Line|120|900.5|2500", "3|Line|120|900.5|2000"}));
    // The row's empty task is stored as the number 0, as in the text output.
    EXPECT_EQ(lines[2].task, 0);
    EXPECT_EQ(lines[2].cells, QStringList({"0|Tie|T-1|117.25|39.5", "0|Tie|T-1|117.75|40.125"}));
    EXPECT_EQ(db.GetLineIndex(0).lineStyle, QStringLiteral("Line"));
    EXPECT_EQ(db.GetLineIndex(0).lineNo, QStringLiteral("110"));
    EXPECT_EQ(db.GetLineIndex(1).lineNo, QStringLiteral("120"));
    EXPECT_EQ(db.GetLineIndex(2).lineStyle, QStringLiteral("Tie"));
    EXPECT_EQ(db.GetLineIndex(2).lineNo, QStringLiteral("T-1"));
}

// Without pieces the database still has to be readable, with the same lines as a default database
// but the layout's five columns.
TEST(LayoutDatabase, NoPieceGivesTheDefaultContent)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("empty.zdb"));
    ASSERT_TRUE(survey::WriteLayoutDatabase(path, {Row("1", "Line", "0", 1)}, {AreaLayout()}));
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    // Built on the spot for comparison, so the test follows any change to the default content.
    ZrDataBase expected;
    expected.AddDefaultDB();
    ASSERT_EQ(db.GetLineCount(), expected.GetLineCount());
    EXPECT_EQ(db.GetLineFullName(0), expected.GetLineFullName(0));
    EXPECT_TRUE(db.IsEmptyDb());
    EXPECT_EQ(db.GetChannelCount(), 5);
}

// Both writers must return false for each target and leave no file behind, not even a partial or
// temporary one.
TEST(LayoutOutput, UnwritableTargetsWriteNothing)
{
    zrtest::ScratchDir dir;
    const std::vector<AreaWiringParam> rows = {Row("1", "Line", "0", 1)};
    const std::vector<AreaLayout> layouts = {LayoutOf({{0, 0, 1, 1}})};
    // Several levels are missing, so a writer that created parent folders would be noticed.
    const QString missingFolder = dir.File(QStringLiteral("no/such/folder/out"));
    QDir(dir.Path()).mkdir(QStringLiteral("taken.zdb")); // a folder where the file should go
    struct Case {
        const char* what;
        QString path;
    } const cases[] = {
        {"missing folder", missingFolder},
        {"no file name", dir.Path() + QLatin1Char('/')},
        {"a folder of that name", dir.File(QStringLiteral("taken.zdb"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(survey::WriteLayoutText(c.path, rows, layouts));
        EXPECT_FALSE(survey::WriteLayoutDatabase(c.path, rows, layouts));
    }
    // Hidden files are counted too, for temporary names that begin with a dot. Folders are not, so
    // taken.zdb does not disturb the count.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Two pieces are written first and then one to the same paths. Anything left from the longer
// output would show in the counts.
TEST(LayoutOutput, ReplacesAnOlderFile)
{
    zrtest::ScratchDir dir;
    const QString text = dir.File(QStringLiteral("old.txt"));
    const QString base = dir.File(QStringLiteral("old.zdb"));
    const std::vector<AreaWiringParam> rows = {Row("1", "Line", "0", 1)};
    ASSERT_TRUE(survey::WriteLayoutText(text, rows, {LayoutOf({{0, 0, 1, 1}, {2, 2, 3, 3}})}));
    ASSERT_TRUE(survey::WriteLayoutDatabase(base, rows, {LayoutOf({{0, 0, 1, 1}, {2, 2, 3, 3}})}));
    ASSERT_TRUE(survey::WriteLayoutText(text, rows, {LayoutOf({{5, 5, 6, 6}})}));
    ASSERT_TRUE(survey::WriteLayoutDatabase(base, rows, {LayoutOf({{5, 5, 6, 6}})}));
    // The header and one line; appending to the old file or leaving its tail would give more.
    EXPECT_EQ(ReadAll(text).count('\n'), 2);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(base));
    EXPECT_EQ(db.GetLineCount(), 1);
}

} // namespace layoutoutput_test
