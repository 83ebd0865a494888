// Recognising grid files, reading each kind's header and data section into
// rows held northernmost first, and the null rule applied while reading.
#include "GridTestFiles.h"
#include "TestSupport.h"
#include "libs/raster/GridFile.h"
#include <QBuffer>
#include <cmath>
#include <gtest/gtest.h>

using gridtest::Bytes;
using gridtest::KindCase;
using gridtest::KindCases;
using namespace zr;

namespace {

// One file opening and the kind it must be taken for. The start is a byte array because zero bytes
// count: the first case passes its length of 12 to keep three of them, while a plain literal ends
// at its first zero, so the Surfer 7 case holds five bytes.
struct SniffCase {
    const char* name;
    QByteArray start;
    GridFileType kind;
};

// Each opening is tested twice, through a file on disk and straight from memory, so the two entry
// points cannot drift apart.
TEST(GridFileSniff, KindFromFirstBytesIgnoringCase)
{
    // The near misses pin down how much must match: "modelling" passes on its first five letters,
    // "ETQUICX" fails on its seventh, "dsa" is one letter short of a tag, and a leading blank is
    // not skipped.
    const SniffCase cases[] = {
        {"native as written", QByteArray("Zoral_1.0\0\0\0", 12), GridFileNative},
        {"native in capitals", "ZORAL_1.0", GridFileNative},
        {"native old tag", "Zoral", GridFileNative},
        {"arc ascii capitals", "NCOLS 4\n", GridFileArcAscii},
        {"arc ascii", "ncols         4\n", GridFileArcAscii},
        {"arc ascii opening with its row count", "nrows 4\n", GridFileArcAscii},
        {"arc ascii opening with its position", "XLLCENTER 0\n", GridFileArcAscii},
        {"arc ascii opening with its cell size", "cellsize 2\n", GridFileArcAscii},
        {"encom model", "MODEL    ", GridFileEncom},
        {"word that starts with model", "modelling grid", GridFileEncom},
        {"encom", "Encom grid", GridFileEncom},
        {"etquick", "ETQUICKxx", GridFileEncom},
        {"etquic then another letter", "ETQUICX", GridFileUnknown},
        {"surfer 7", "DSRB\x04\0\0\0", GridFileSurfer7},
        {"surfer text", "DSAA\r\n", GridFileSurferText},
        {"surfer text lower case", "dsaa\n", GridFileSurferText},
        {"surfer 6 binary", "DSBB", GridFileSurfer6Binary},
        {"three bytes of dsaa", "dsa", GridFileUnknown},
        {"empty file", "", GridFileUnknown},
        {"other text", "hello world", GridFileUnknown},
        {"leading blank", " DSAA", GridFileUnknown},
    };
    zrtest::ScratchDir dir;
    for (const SniffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.File(QStringLiteral("sniff.grd"));
        // The same path is reused. Opening for writing truncates it, so a short start is not
        // followed by bytes of the case before.
        ASSERT_TRUE(gridtest::WriteFile(path, c.start));
        EXPECT_EQ(SniffGridFileType(path), c.kind);
        EXPECT_EQ(ClassifyGridFileStart(c.start.constData(), c.start.size()), c.kind);
    }
    // A file that cannot be opened gives the same answer as an unrecognised one, so callers cannot
    // tell the two apart from this result.
    EXPECT_EQ(SniffGridFileType(dir.File(QStringLiteral("missing.grd"))), GridFileUnknown);
}

// Runs each sample from KindCases through the full read and then through the header-only read. The
// samples describe one grid, so most expectations are constants; just the kind, cell height and
// null value vary.
TEST(GridFileRead, EveryKindGivesRowsNorthFirstAndItsGeometry)
{
    zrtest::ScratchDir dir;
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.File(QStringLiteral("kind.grd"));
        ASSERT_TRUE(gridtest::WriteFile(path, c.file));
        GridRaster g;
        const GridReadResult r = ReadGridFile(path, g);
        ASSERT_TRUE(r.Ok()) << r.english.toStdString();
        EXPECT_EQ(g.kind, c.kind);
        EXPECT_EQ(g.geometry.columns, 3);
        EXPECT_EQ(g.geometry.rows, 2);
        EXPECT_DOUBLE_EQ(g.geometry.originX, 10);
        EXPECT_DOUBLE_EQ(g.geometry.originY, 20);
        // Surfer text and Surfer 6 give ranges instead of cell sizes, so the spacing has to be
        // derived: x from 10 to 20 over 3 columns is 10 / 2 = 5, y from 20 to 27 over 2 rows is 7
        // / 1 = 7.
        EXPECT_DOUBLE_EQ(g.geometry.cellWidth, 5);
        EXPECT_DOUBLE_EQ(g.geometry.cellHeight, c.cellHeight);
        // The Encom sample stores its null as a float, so its expected value is -1e30 rounded to
        // float and widened again, not the double -1e30.
        EXPECT_DOUBLE_EQ(g.geometry.nullValue, c.nullValue);
        // The Encom and Surfer samples store 4 5 6 first and the native and Arc ones 1 2 3 first.
        // One expected order for them all proves that south-first files are flipped and the others
        // are not.
        EXPECT_EQ(g.values, (std::vector<double>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(g.Row(1)[0], 4);
        // With two rows the valid indices are 0 and 1. An index past either end gives an empty
        // row.
        EXPECT_TRUE(g.Row(2).empty());
        EXPECT_TRUE(g.Row(-1).empty());
        EXPECT_EQ(g.validCount, 6);
        EXPECT_EQ(g.zMin, 1);
        EXPECT_EQ(g.zMax, 6);
        // The node of buffer row 0 lies one cell height north of the origin.
        EXPECT_DOUBLE_EQ(g.geometry.RowY(0), 20 + c.cellHeight);

        GridFileHeader h;
        // Starts as unknown so that a header read that forgets to report the kind is noticed.
        GridFileType kind = GridFileUnknown;
        ASSERT_TRUE(ReadGridFileHeader(path, h, &kind).Ok());
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(h.columns, 3);
        EXPECT_EQ(h.rows, 2);
    }
}

// Reading the values continues from where the header reader stops, so each reader must consume its
// header exactly: a byte too many or too few would shift every binary value.
TEST(GridFileRead, HeaderReadersLeaveTheDeviceAtTheFirstValue)
{
    struct Reader {
        const char* name;
        bool (*read)(QIODevice*, GridFileHeader&);
        GridFileType kind;
    };
    const Reader readers[] = {
        {"native", ReadNativeGridHeader, GridFileNative},
        {"arc", ReadArcAsciiGridHeader, GridFileArcAscii},
        {"encom", ReadEncomGridHeader, GridFileEncom},
        {"surfer 7", ReadSurfer7GridHeader, GridFileSurfer7},
        {"surfer text", ReadSurferAsciiGridHeader, GridFileSurferText},
        {"surfer 6", ReadSurfer6BinaryGridHeader, GridFileSurfer6Binary},
    };
    const auto cases = KindCases();
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        GridFileHeader h;
        EXPECT_FALSE(r.read(nullptr, h));
        // Takes the first sample of the kind, so the native reader gets the 1.0 layout and the Arc
        // reader the sample with CR LF line ends, which the check on the remaining bytes relies
        // on.
        const auto it = std::find_if(cases.begin(), cases.end(), [&](const KindCase& c) { return c.kind == r.kind; });
        ASSERT_NE(it, cases.end());
        // A copy, because QBuffer needs a modifiable array. It is declared before the buffer and
        // so outlives it.
        QByteArray data = it->file;
        QBuffer buf(&data);
        ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
        ASSERT_TRUE(r.read(&buf, h));
        const QByteArray rest = buf.readAll();
        // The first value follows: a text "1" or "4", or the binary value.
        if (r.kind == GridFileArcAscii)  // the line break after the header is not read
            EXPECT_TRUE(rest.startsWith("\r\n1 2 3")) << rest.toStdString();
        else if (r.kind == GridFileSurferText)
            EXPECT_TRUE(rest.startsWith("4 5 6")) << rest.toStdString();
        else if (r.kind == GridFileNative)
            EXPECT_EQ(rest.size(), 6 * 8);
        else if (r.kind == GridFileSurfer7)
            EXPECT_EQ(rest.size(), 6 * 8);
        else
            EXPECT_EQ(rest.size(), 6 * 4);

        // Cut one byte short of the header: the read fails.
        const qsizetype headerSize = data.size() - rest.size();
        // The text kinds are left out because a header one byte shorter can still be complete: the
        // Arc null -9999 would become -999, and the Surfer text header would lose just its line
        // break.
        if (r.kind != GridFileArcAscii && r.kind != GridFileSurferText) {
            QByteArray cut = data.left(headerSize - 1);
            QBuffer cutBuf(&cut);
            ASSERT_TRUE(cutBuf.open(QIODevice::ReadOnly));
            GridFileHeader h2;
            EXPECT_FALSE(r.read(&cutBuf, h2));
        }
    }
}

TEST(GridFileRead, TextHeadersThatDoNotConvertFail)
{
    // Each row names the reader it is meant for. The one-column and one-row cases fail although
    // every number converts: a range divided by the count less one has no interval to divide by.
    // The count 99999999999 is a number too, but exceeds 2147483647.
    const struct {
        const char* name;
        const char* text;
        bool (*read)(QIODevice*, GridFileHeader&);
    } cases[] = {
        {"arc: column count not a number", "ncols x\nnrows 2\n", ReadArcAsciiGridHeader},
        {"arc: count beyond int", "ncols 99999999999\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value 0\n",
         ReadArcAsciiGridHeader},
        {"arc: keyword without its value", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize", ReadArcAsciiGridHeader},
        {"arc: no row count", "ncols 3\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n", ReadArcAsciiGridHeader},
        {"arc: no position", "ncols 3\nnrows 1\ncellsize 1\n1 2 3\n", ReadArcAsciiGridHeader},
        {"arc: no y position", "ncols 3\nnrows 1\nxllcenter 0\ncellsize 1\n1 2 3\n", ReadArcAsciiGridHeader},
        {"arc: no cell size", "ncols 3\nnrows 1\nxllcorner 0\nyllcorner 0\n1 2 3\n", ReadArcAsciiGridHeader},
        {"arc: dx without dy", "ncols 3\nnrows 1\nxllcorner 0\nyllcorner 0\ndx 1\n1 2 3\n", ReadArcAsciiGridHeader},
        {"arc: position not a number", "ncols 3\nnrows 1\nxllcorner east\nyllcorner 0\ncellsize 1\n1 2 3\n",
         ReadArcAsciiGridHeader},
        {"surfer text: one count", "DSAA\n3\n0 1\n0 1\n0 1\n", ReadSurferAsciiGridHeader},
        {"surfer text: range not a number", "DSAA\n3 2\n0 one\n0 1\n0 1\n", ReadSurferAsciiGridHeader},
        {"surfer text: one column", "DSAA\n1 2\n0 0\n0 1\n0 1\n1 2\n", ReadSurferAsciiGridHeader},
        {"surfer text: one row", "DSAA\n2 1\n0 1\n0 0\n0 1\n1 2\n", ReadSurferAsciiGridHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data(c.text);
        QBuffer buf(&data);
        ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
        GridFileHeader h;
        EXPECT_FALSE(c.read(&buf, h));
    }
}

TEST(GridFileRead, ArcAsciiWithoutNodataLineHasNoNulls)
{
    // The header ends at the first number; every value, the caller's null
    // value included, is a value.
    QByteArray data("ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n7 8 -9999 10\n");
    QBuffer buf(&data);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    GridFileHeader h;
    // Set beforehand to a number that also occurs in the data. If the reader left it in place, the
    // third value would be counted as a null.
    h.nullValue = -9999;
    ASSERT_TRUE(ReadArcAsciiGridHeader(&buf, h));
    EXPECT_EQ(h.nullValue, kSurferNullValue);
    EXPECT_TRUE(buf.readAll().startsWith("\n7 8"));

    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("nonull.asc"));
    ASSERT_TRUE(gridtest::WriteFile(path, data));
    GridRaster g;
    ASSERT_TRUE(ReadGridFile(path, g).Ok());
    // The full read agrees with the header: -9999 stays an ordinary value and all four are
    // counted.
    EXPECT_EQ(g.values, (std::vector<double>{7, 8, -9999, 10}));
    EXPECT_EQ(g.validCount, 4);
}

TEST(GridFileRead, ArcAsciiHeaderKeywordsAsOtherProgramsWriteThem)
{
    // Node (0, 0) is the south-west node; a corner lies half a cell outside it.
    const struct {
        const char* name;
        const char* header;
        // The expected south-west node and cell size, not the numbers as they stand in the header.
        double x0, y0, width, height;
    } cases[] = {
        {"corner", "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\n", 105, 205, 10, 10},
        {"centre", "ncols 3\nnrows 2\nxllcenter 100\nyllcenter 200\ncellsize 10\n", 100, 200, 10, 10},
        {"upper case, other order", "CELLSIZE 10\nYLLCORNER 200\nNROWS 2\nXLLCORNER 100\nNCOLS 3\n", 105, 205, 10, 10},
        {"cells not square", "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ndx 10\ndy 4\n", 105, 202, 10, 4},
        {"both forms: the corner and the cell size win",
         "ncols 3\nnrows 2\nxllcenter 0\nxllcorner 100\nyllcorner 200\nyllcenter 0\ndx 1\ndy 1\ncellsize 10\n",
         105, 205, 10, 10},
        {"said twice: the first holds", "ncols 3\nnrows 2\nxllcorner 100\nxllcorner 0\nyllcorner 200\ncellsize 10\n",
         105, 205, 10, 10},
        {"a keyword of no meaning here", "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\nbyteorder lsb\n",
         105, 205, 10, 10},
    };
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("keys.asc"));
    // Where keywords compete, the losing one would give another answer: a repeated xllcorner 0
    // would put the node at 5 instead of 105, and xllcenter 0 stands before xllcorner, so the
    // corner wins by its kind and not by coming first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gridtest::WriteFile(path, QByteArray(c.header) + "1 2 3\n4 5 6\n"));
        GridRaster g;
        const GridReadResult r = ReadGridFile(path, g);
        ASSERT_TRUE(r.Ok()) << r.english.toStdString();
        EXPECT_EQ(g.kind, GridFileArcAscii);
        // For a corner the node is moved by half a cell on each axis separately: 100 + 10 / 2 =
        // 105 and 200 + 10 / 2 = 205, or 200 + 4 / 2 = 202 when dy is 4. A centre is taken as it
        // is.
        EXPECT_DOUBLE_EQ(g.geometry.originX, c.x0);
        EXPECT_DOUBLE_EQ(g.geometry.originY, c.y0);
        EXPECT_DOUBLE_EQ(g.geometry.cellWidth, c.width);
        EXPECT_DOUBLE_EQ(g.geometry.cellHeight, c.height);
        EXPECT_EQ(g.values, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    }
}

// The null rule on a one-row grid of the given values.
struct NullCase {
    const char* name;
    double value;
    // Whether the value enters the valid count and the z range.
    bool valid;
    double stored;  // value kept in the buffer
};

TEST(GridFileRead, NullRuleWhileReading)
{
    // The cases at 5e-8 and 2e-7 bracket the tolerance around the null. Doubles near 9999 lie
    // about 1.8e-12 apart, so both offsets survive the addition.
    const double nul = -9999.0;
    const NullCase cases[] = {
        {"ordinary value", 12.5, true, 12.5},
        {"exact null", nul, false, nul},
        {"5e-8 from the null is null and kept as read", nul + 5e-8, false, nul + 5e-8},
        {"2e-7 from the null is a value", nul + 2e-7, true, nul + 2e-7},
        {"above 1e15 becomes the null", 2e15, false, nul},
        {"below -1e15 becomes the null", -2e15, false, nul},
        {"exactly 1e15 is a value", 1e15, true, 1e15},
        {"not a number becomes the null", std::nan(""), false, nul},
        {"infinity becomes the null", INFINITY, false, nul},
    };
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("nulls.grd"));
    for (const NullCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = gridtest::NativeHeader(2, 2, 0, 0, 1, 1, nul);
        // The value under test is second in a 2 x 2 grid. Its neighbours 1, 3 and 4 are valid, so
        // a null leaves a count of 3 and a range of 1 to 4.
        b.f64(1).f64(c.value).f64(3).f64(4);
        ASSERT_TRUE(gridtest::WriteFile(path, b.data()));
        GridRaster g;
        ASSERT_TRUE(ReadGridFile(path, g).Ok());
        // An exact comparison works for the not-a-number case as well, because the buffer must
        // then hold the null, which equals itself.
        EXPECT_EQ(g.values[1], c.stored);
        EXPECT_EQ(g.validCount, c.valid ? 4 : 3);
        // NativeHeader writes zeros for the statistics, so the expected count and range can come
        // just from the values read. The value 12.5, for example, raises the maximum from 4 to
        // 12.5.
        EXPECT_EQ(g.zMax, c.valid ? std::max(4.0, c.value) : 4.0);
        EXPECT_EQ(g.zMin, c.valid ? std::min(1.0, c.value) : 1.0);
    }
}

TEST(GridFileRead, SurferNullStoredAsFloatBecomesTheNull)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("s6.grd"));
    Bytes b;
    b.text("DSBB").i16(2).i16(2).f64(0).f64(1).f64(0).f64(1).f64(0).f64(1);
    // The null comes first in the file, in the south row. After the flip it stands at index (2 -
    // 1) * 2 + 0 = 2.
    b.f32(1.70141e38f).f32(1).f32(2).f32(3);
    ASSERT_TRUE(gridtest::WriteFile(path, b.data()));
    GridRaster g;
    ASSERT_TRUE(ReadGridFile(path, g).Ok());
    // The float differs from the double null, but is far above 1e15.
    ASSERT_NE(double(1.70141e38f), kSurferNullValue);
    EXPECT_EQ(g.values[2], kSurferNullValue);  // south row first in the file
    EXPECT_EQ(g.validCount, 3);
}

TEST(GridFileRead, TextValuesAsTheFormattedReadsTakeThem)
{
    const struct {
        const char* name;
        // Appended straight after the header. The reader needs 2 x 2 = 4 numbers, so a word after
        // the fourth does no harm, while trailing blanks cannot stand in for a missing one.
        const char* values;
        bool ok;
        std::vector<double> expected;  // northernmost first (Arc ASCII: file order)
    } cases[] = {
        {"signs and exponents", "+1.5 -2e2 3E-1 .5", true, {1.5, -200, 0.3, 0.5}},
        {"tabs and blank lines", "1\t2\n\n\n3\r\n4", true, {1, 2, 3, 4}},
        {"huge exponent is a null", "1 1e999 3 4", true, {1, -9999, 3, 4}},
        {"tiny exponent is zero", "1 1e-999 3 4", true, {1, 0, 3, 4}},
        {"extra text after the last value is not read", "1 2 3 4 five", true, {1, 2, 3, 4}},
        {"a word instead of a value", "1 two 3 4", false, {}},
        {"one value short", "1 2 3      ", false, {}},
        {"a number glued to a word", "1 2x 3 4", false, {}},
        {"two signs", "1 +-2 3 4", false, {}},
    };
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("arc.grd"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text("ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value -9999\n");
        text += c.values;
        ASSERT_TRUE(gridtest::WriteFile(path, text));
        GridRaster g;
        // A marker value: a failed read must leave the caller's grid untouched, and a successful
        // one must replace it.
        g.values = {42};
        const GridReadResult r = ReadGridFile(path, g);
        EXPECT_EQ(r.Ok(), c.ok) << r.english.toStdString();
        if (c.ok) {
            // Compared exactly, so the text has to convert to the same double as the compiler's
            // literal. 1e999 overflows and falls under the null rule, while 1e-999 underflows to
            // 0.
            EXPECT_EQ(g.values, c.expected);
        } else {
            EXPECT_EQ(r.status, GridReadStatus::BadData);
            EXPECT_FALSE(r.english.isEmpty());
            EXPECT_FALSE(r.chinese.isEmpty());
            EXPECT_EQ(g.values, std::vector<double>{42});  // left as it was
        }
    }
}

TEST(GridFileRead, LargeTextGridAcrossReadBlocks)
{
    // Several megabytes of text, so numbers straddle the reader's blocks, with
    // numbers of varying length and a null now and then.
    const int cols = 613;
    const int rows = 1001;
    QByteArray text = QByteArray("DSAA\n") + QByteArray::number(cols) + ' ' + QByteArray::number(rows)
                      + "\n0 612\n0 1400\n-1 1\n";
    std::vector<double> expected(size_t(cols) * rows);
    for (int fileRow = 0; fileRow < rows; ++fileRow) {
        for (int c = 0; c < cols; ++c) {
            const int i = fileRow * cols + c;
            const double v = (i % 97 == 0) ? 1.70141e38 : (i % 1000) * 0.001 - 0.4375 * (i % 3);
            // The precision cycles from 6 to 16 digits, which varies the length of the numbers and
            // so where they meet the block ends.
            const QByteArray number = QByteArray::number(v, 'g', 6 + i % 11);
            // The expectation comes from the written text and not from v, since rounding to a few
            // digits changes the value.
            const double read = number.toDouble();
            // The file runs south to north, so file row 0 goes to buffer row 1000.
            expected[size_t(rows - 1 - fileRow) * cols + c] = std::fabs(read) > 1e15 ? kSurferNullValue : read;
            text += number;
            text += (c + 1 == cols) ? "\n" : (i % 2 ? " " : "   ");
        }
    }
    // Guards the purpose of the test: if the text fitted into one 4 MiB block, no number would be
    // split.
    ASSERT_GT(text.size(), 4 * 1024 * 1024 + 100);
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("big.grd"));
    ASSERT_TRUE(gridtest::WriteFile(path, text));
    GridRaster g;
    const GridReadResult r = ReadGridFile(path, g);
    ASSERT_TRUE(r.Ok()) << r.english.toStdString();
    ASSERT_EQ(g.values.size(), expected.size());
    // The y range 0 to 1400 over 1001 rows gives 1400 / 1000 = 1.4.
    EXPECT_DOUBLE_EQ(g.geometry.cellHeight, 1.4);
    // Differences are counted and checked once, since a separate expectation for each of the
    // 613613 values could flood the output.
    qsizetype mismatches = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (g.values[i] != expected[i])
            ++mismatches;
    EXPECT_EQ(mismatches, 0);
}

TEST(GridFileRead, LongRunsOfBlanksBetweenTextValues)
{
    // Blanks over more than one read buffer (4 MiB), ending so that the next
    // number starts just before the end of the second buffer full, with more
    // of the file after it.
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("blanks.grd"));
    const QByteArray header("ncols 3\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value -9999");
    // Bytes from the start of the number to the end of the second buffer. The number has 15
    // characters, so 14 cuts off its last one, 15 ends it exactly at the boundary, and 16 leaves
    // room for the line break. The values around 4096 place it about 4 KiB earlier.
    for (int before : {1, 5, 14, 15, 16, 4095, 4096, 4097}) {
        SCOPED_TRACE(before);
        QByteArray text = header + "\n1.25";
        // The data section starts right after the header's last number.
        const qsizetype numberAt = header.size() + 8 * 1024 * 1024 - before;
        text += QByteArray(numberAt - text.size(), '\n');
        text += "-123456.0078125\n";
        text += "7";
        text += QByteArray(100000, ' ');
        ASSERT_TRUE(gridtest::WriteFile(path, text));
        GridRaster g;
        const GridReadResult r = ReadGridFile(path, g);
        ASSERT_TRUE(r.Ok()) << r.english.toStdString();
        // Exact comparison is fair here: the fractions are 1/4 and 1/128, which a double holds
        // without rounding.
        EXPECT_EQ(g.values, (std::vector<double>{1.25, -123456.0078125, 7}));
    }
}

TEST(GridFileRead, ProgressEndsAtTheLastIndexAndCancelStops)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("p.grd"));
    const int cols = 700, rows = 1500;  // more than one read block
    // The null is -1 because the values count up from 0, so none of them is a null.
    Bytes b = gridtest::NativeHeader(cols, rows, 0, 0, 1, 1, -1);
    for (int i = 0; i < cols * rows; ++i)
        b.f64(i);
    ASSERT_TRUE(gridtest::WriteFile(path, b.data()));

    std::vector<std::pair<int, int>> calls;
    GridReadOptions options;
    options.progress = [&](int count, int index) { calls.emplace_back(count, index); };
    GridRaster g;
    ASSERT_TRUE(ReadGridFile(path, g, options).Ok());
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), std::make_pair(rows, 0));
    EXPECT_EQ(calls.back(), std::make_pair(rows, rows - 1));
    // Equal neighbours are allowed: the index may repeat between calls but must not go back.
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1].second, calls[i].second);

    int polls = 0;
    options.progress = {};
    // Answers true on the second poll and false on any later one, so the reader has to stop at
    // that single answer. The first poll lets the read get under way.
    options.cancelled = [&] { return ++polls == 2; };
    GridRaster kept;
    kept.values = {7};
    const GridReadResult r = ReadGridFile(path, kept, options);
    EXPECT_EQ(r.status, GridReadStatus::Cancelled);
    // Cancelling, like a failure, leaves the caller's values as they were.
    EXPECT_EQ(kept.values, std::vector<double>{7});
}

} // namespace
