// The ".EPly" wire file: how rows are split, which rows each import takes,
// and loops and wires written and read back.
#include "processing/emwire/EMWireFile.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace emwire_file_tests {

using zr::items::EMWire_Line;
using zr::items::EMWire_Loop;

// The QFile closes when the function returns, so the bytes are on disk before the caller opens the
// path. Opening with WriteOnly alone truncates, so a name can be reused and the old rows are gone.
// A failed open is reported but does not end the calling test.
QString WriteText(const zrtest::ScratchDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.File(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

TEST(WireFileRecord, SkipsCommentsAndBlankRowsAndSplitsAtCommasAndBlanks)
{
    // Seven physical rows give four records. The "//" row, the empty row and the row of blanks and
    // a tab are passed over. The last row has no line end and must still be read.
    QByteArray text = "//header,a,b \r\n"
                      "\r\n"
                      "   \t \n"
                      "  0,L1, 1.5 ,,2\r\n"
                      ",,,\n"
                      "a\tb c\n"
                      "1,last";
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QStringList fields;
    qint64 line = 0;
    // Row 4 loses the blanks around 1.5 and the empty field between its two commas, so it has four
    // fields. A row of commas alone is not a blank row: it comes back as a record with no fields.
    // A tab inside a field does not split it, a blank does.
    const QList<QStringList> expected = {
        {"0", "L1", "1.5", "2"},
        {},
        {"a\tb", "c"},
        {"1", "last"},
    };
    for (const QStringList& row : expected) {
        ASSERT_EQ(emwire::ReadWireFileRecord(buffer, fields, line), emwire::WireRow::Fields);
        EXPECT_EQ(fields, row);
    }
    // The counter follows rows of the file, not records: three skipped rows plus four read ones
    // make 7, so it can name the place of an error.
    EXPECT_EQ(line, 7);
    EXPECT_EQ(emwire::ReadWireFileRecord(buffer, fields, line), emwire::WireRow::End);
    EXPECT_EQ(emwire::ReadWireFileRecord(buffer, fields, line), emwire::WireRow::End);
}

// Rows of any length up to the limit are read whole (a wire of many
// vertices is one long row); a longer one stops the reading at its line.
TEST(WireFileRecord, LongRowsAreReadWholeUpToTheLimit)
{
    // Each long row is 4 + 70000 characters and a line end, which fits the limit of 80000 used
    // first and exceeds the limit of 1000 used second.
    const QByteArray longRow = "1,W," + QByteArray(70000, '7') + "\n";
    QByteArray text = "//h\n" + longRow + longRow + "0,L\n";
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QStringList fields;
    qint64 line = 0;
    ASSERT_EQ(emwire::ReadWireFileRecord(buffer, fields, line, 80000), emwire::WireRow::Fields);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2].size(), 70000);
    EXPECT_EQ(line, 2);
    // The second long row is the same as the first; only the smaller limit changes the answer. The
    // counter moves to 3, the row that was refused, not the last one accepted.
    EXPECT_EQ(emwire::ReadWireFileRecord(buffer, fields, line, 1000), emwire::WireRow::TooLong);
    EXPECT_EQ(line, 3);
}

TEST(WireFileImport, EachImportTakesOnlyItsOwnRows)
{
    zrtest::ScratchDir dir;
    // A loop row needs a first field that reads as 0 and ten fields in all. A wire row needs a
    // first field that reads as 1, a positive vertex count in its sixth field, and two more fields
    // for each vertex: a count of 1 is satisfied by 5,6, while a count of 2 would need four
    // values.
    const struct {
        const char* row;
        bool loop; // taken by the loop import
        bool wire; // taken by the line-source import
    } cases[] = {
        {"0,L,1,2,3,4,5,6,7,8", true, false},
        {"0.0,L,1,2,3,4,5,6,7,8", true, false},
        {"abc,L,1,2,3,4,5,6,7,8", true, false}, // no leading digits reads as 0
        {"0,L,1,2,3,4,5,6,7", false, false},    // nine fields
        {"0,,1,2,3,4,5,6,7,8", false, false},   // an empty name leaves nine
        {"1,W,0,0,255,1,5,6", false, true},
        {"1.0,W,0,0,255,1,5,6", false, true},
        {"01,W,0,0,255,1,5,6", false, true},
        {"abc,W,0,0,255,1,5,6", false, false},
        {"1,W,0,0,255,2,5,6", false, false},          // a vertex short
        {"1,W,0,0,255,0,5,6", false, false},          // no vertex
        {"1,W,0,0,255,-1", false, false},             // a negative count
        {"1,W,0,0,255,2147483647,5,6", false, false}, // a count no row holds
        {"1,W,0,0,255", false, false},                // five fields
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The same file is rewritten for each case, so a case sees its own row only, behind one
        // header row.
        const QString path = WriteText(dir, "rows.EPly", QByteArray("//h\r\n") + c.row + "\r\n");
        std::vector<EMWire_Loop> loops;
        std::vector<EMWire_Line> lines;
        QString error;
        // A file without a fitting row is still a successful read: both imports must return true
        // here, and only the sizes below tell which of them took the row.
        ASSERT_TRUE(emwire::ReadLoopFile(path, loops, error));
        ASSERT_TRUE(emwire::ReadLineFile(path, lines, error));
        EXPECT_EQ(loops.size(), c.loop ? 1u : 0u);
        EXPECT_EQ(lines.size(), c.wire ? 1u : 0u);
    }
}

TEST(WireFileImport, FieldsReadByTheCLibraryRules)
{
    zrtest::ScratchDir dir;
    // Numbers are read as far as they make sense: "12.5x" gives 12.5 and "abc" gives 0. Fields
    // after the last one needed, "extra" and "ignored", do no harm to either row.
    const QString path = WriteText(dir, "a.EPly",
                                   "0,L1,12.5x,abc,400,200,30.5,300,-1,0,extra\n"
                                   "1,W1,1,2,3,2,10,20,30.25,40,ignored\n");
    std::vector<EMWire_Loop> loops;
    std::vector<EMWire_Line> lines;
    QString error;
    ASSERT_TRUE(emwire::ReadLoopFile(path, loops, error));
    ASSERT_TRUE(emwire::ReadLineFile(path, lines, error));
    ASSERT_EQ(loops.size(), 1u);
    // Each colour part keeps its low eight bits: 300 becomes 300 - 256 = 44 and -1 becomes 255.
    // Red sits in the lowest byte, green in the next, blue in the third.
    EXPECT_EQ(loops[0], (EMWire_Loop{QStringLiteral("L1"), 12.5, 0.0, 400.0, 200.0, 30.5, 44 | (255 << 8)}));
    ASSERT_EQ(lines.size(), 1u);
    // Coordinates alternate x,y in the row and are stored in two lists, so 10,20,30.25,40 gives xs
    // {10, 30.25} and ys {20, 40}.
    EXPECT_EQ(lines[0], (EMWire_Line{QStringLiteral("W1"), {10.0, 30.25}, {20.0, 40.0}, 1 | (2 << 8) | (3 << 16)}));
}

TEST(WireFileExport, LoopsAndWiresComeBackWithSixDecimals)
{
    zrtest::ScratchDir dir;
    // The second loop holds what the format cannot carry unchanged: a name with a blank and a
    // comma, both of which split fields, and numbers with more than six decimals.
    const std::vector<EMWire_Loop> loops = {
        {QStringLiteral("L1"), 1000.0, 2000.0, 400.0, 200.0, 30.0, 255},
        {QStringLiteral("Loop A,b"), 0.1234567, -5.5, 1.0, 2.0, 359.9999999, 0xFF0000},
    };
    int renamed = 0;
    const QByteArray loopText = emwire::LoopFileText(loops, renamed);
    EXPECT_EQ(renamed, 1);
    EXPECT_TRUE(loopText.startsWith(
        "//Wirebox label,Name,Midpoint X,Midpoint Y,Length,Width,Azimuth,R,G,B \r\n"
        "0,L1,1000.000000,2000.000000,400.000000,200.000000,30.000000,255,0,0\r\n"));

    // A wire of 150 vertices is a row of some 5,000 characters.
    EMWire_Line longWire{QStringLiteral("W2"), {}, {}, 0xFF0000};
    for (int k = 0; k < 150; ++k) {
        longWire.xs.push_back(1234567.125 + k);
        longWire.ys.push_back(7654321.5 - k);
    }
    const std::vector<EMWire_Line> lines = {
        {QStringLiteral("W1"), {0.0, 10.0}, {0.0, 5.0}, 0xFF0000},
        longWire,
    };
    const QByteArray wireText = emwire::WireFileText(lines, renamed);
    // The same variable came in holding 1 from the loops, so the function sets the count for its
    // own call and does not add to it.
    EXPECT_EQ(renamed, 0);
    EXPECT_TRUE(wireText.startsWith("//Wirebox label ,Wirebox name,R,G,B,Vertex Number,X,Y,X,Y....\r\n"
                                    "1,W1,0,0,255,2,0.000000,0.000000,10.000000,5.000000\r\n"));

    // Both kinds in one file: each import takes its own.
    const QString path = emwire::WithWireSuffix(dir.File(QStringLiteral("both")));
    // The suffix is added only where it is missing, and one written in another case counts as
    // present.
    EXPECT_TRUE(path.endsWith(QStringLiteral("both.EPly")));
    EXPECT_EQ(emwire::WithWireSuffix(QStringLiteral("x.eply")), QStringLiteral("x.eply"));
    QString error;
    // Joining the two texts leaves the wire header in the middle of the file. That works because
    // rows starting with "//" are skipped wherever they stand.
    ASSERT_TRUE(emwire::WriteWireFile(path, loopText + wireText, error)) << error.toStdString();
    std::vector<EMWire_Loop> readLoops;
    std::vector<EMWire_Line> readLines;
    ASSERT_TRUE(emwire::ReadLoopFile(path, readLoops, error));
    ASSERT_TRUE(emwire::ReadLineFile(path, readLines, error));
    ASSERT_EQ(readLoops.size(), 2u);
    EXPECT_EQ(readLoops[0], loops[0]);
    EXPECT_EQ(readLoops[1].name, QStringLiteral("Loop_A_b")) << "the name no longer splits its row";
    // Six decimals round the stored values: 0.1234567 is written as 0.123457 and 359.9999999 as
    // 360.000000. The wire coordinates end in .125, .5 or a whole number, so they survive exactly
    // and can be compared with ==.
    EXPECT_DOUBLE_EQ(readLoops[1].centerX, 0.123457);
    EXPECT_DOUBLE_EQ(readLoops[1].azimuth, 360.0);
    EXPECT_EQ(readLoops[1].color, 0xFF0000);
    EXPECT_EQ(readLines, lines) << "a row of any length is read whole";
}

TEST(WireFileImport, AnUnreadableFileIsNamed)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("missing.EPly"));
    // One loop is in the list before the call, so the size check below shows that a failed read
    // leaves the caller's list alone.
    std::vector<EMWire_Loop> loops = {EMWire_Loop{}};
    QString error;
    EXPECT_FALSE(emwire::ReadLoopFile(path, loops, error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_EQ(loops.size(), 1u);
    // Missing folders are not created for the caller: the write fails and its message names the
    // file.
    EXPECT_FALSE(emwire::WriteWireFile(dir.File(QStringLiteral("no/such/folder/x.EPly")), "x", error));
    EXPECT_TRUE(error.contains(QStringLiteral("x.EPly")));
}

} // namespace emwire_file_tests
