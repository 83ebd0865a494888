// Recognising grid files, reading each kind's header and data section into
// rows held northernmost first, and the null rule applied while reading.
#include "GridTestFiles.h"
#include "TestSupport.h"
#include "libs/raster/GridFile.h"
#include <QBuffer>
#include <cmath>
#include <gtest/gtest.h>

using gridtest::Bytes;
using namespace zr;

namespace {

struct SniffCase {
    const char* name;
    QByteArray start;
    GridFileType kind;
};

TEST(GridFileSniff, KindFromFirstBytesIgnoringCase)
{
    const SniffCase cases[] = {
        {"native as written", QByteArray("Zoral_1.0\0\0\0", 12), GridFileNative},
        {"native in capitals", "ZORAL_1.0", GridFileNative},
        {"native old tag", "Zoral", GridFileNative},
        {"arc ascii capitals", "NCOLS 4\n", GridFileArcAscii},
        {"arc ascii", "ncols         4\n", GridFileArcAscii},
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
        ASSERT_TRUE(gridtest::WriteFile(path, c.start));
        EXPECT_EQ(SniffGridFileType(path), c.kind);
        EXPECT_EQ(ClassifyGridFileStart(c.start.constData(), c.start.size()), c.kind);
    }
    EXPECT_EQ(SniffGridFileType(dir.File(QStringLiteral("missing.grd"))), GridFileUnknown);
}

// The same 3 x 2 grid in every kind: north row 1 2 3, south row 4 5 6, the
// south-west node at (10, 20), cells 5 wide (and 7 high where the kind has
// its own cell height).
struct KindCase {
    const char* name;
    QByteArray file;
    GridFileType kind;
    double cellHeight;
    double nullValue;
};

QByteArray EncomFile(double nul)
{
    Bytes b;
    QByteArray lead("ENCOM grid written by hand");
    lead.resize(176, ' ');
    b.raw(lead);
    const float fields[8] = {float(nul), 2.9f /* rows, truncated */, 3.0f, 10.0f, 20.0f, 5.0f, 7.0f, 0.0f};
    for (float f : fields)
        b.text("LBL:").f32(f);
    for (float v : {4.f, 5.f, 6.f, 1.f, 2.f, 3.f})
        b.f32(v);
    return b.data();
}

std::vector<KindCase> KindCases()
{
    std::vector<KindCase> cases;
    {
        Bytes b = gridtest::NativeHeader(3, 2, 10, 20, 5, 7, -1e30);
        for (double v : {1, 2, 3, 4, 5, 6})
            b.f64(v);
        cases.push_back({"native 1.0", b.data(), GridFileNative, 7, -1e30});
    }
    for (const char* tag : {"Zoral", "Zoral_0.9", "zoral_abc"}) {
        // Older layout: 487 skipped bytes, one cell size.
        QByteArray t(tag);
        t.resize(30, '\0');
        Bytes b;
        b.raw(t).raw(QByteArray(487, 'x')).i32(3).i32(2).f64(10).f64(20).f64(5).f64(-1e30);
        b.i32(6).i32(0).f64(6).f64(1).f64(3.5).f64(1.87);
        for (double v : {1, 2, 3, 4, 5, 6})
            b.f64(v);
        cases.push_back({tag, b.data(), GridFileNative, 5, -1e30});
    }
    {
        Bytes b = gridtest::NativeHeader(3, 2, 10, 20, 5, 7, -1e30, "Zoral_2.0");
        for (double v : {1, 2, 3, 4, 5, 6})
            b.f64(v);
        cases.push_back({"native 2.0 uses the 1.0 layout", b.data(), GridFileNative, 7, -1e30});
    }
    cases.push_back({"arc ascii",
                     "ncols 3\r\nnrows 2\r\nxllcorner 10\r\nyllcorner 20\r\ncellsize 5\r\nNODATA_value -9999\r\n"
                     "1 2 3\r\n4 5 6\r\n",
                     GridFileArcAscii, 5, -9999});
    cases.push_back({"arc ascii, values over lines as they come",
                     "NCOLS 3 NROWS 2\nXLLCORNER 1.0e1\nYLLCORNER +20\nCELLSIZE 5.0\nNODATA_VALUE -9999\n"
                     "1\n2\n3 4\n\n5 6 trailing text is never read",
                     GridFileArcAscii, 5, -9999});
    cases.push_back({"encom", EncomFile(-1e30), GridFileEncom, 7, double(float(-1e30))});
    {
        Bytes b;
        b.text("DSRB").i32(4).i32(1).text("GRID").i32(72).i32(2).i32(3);
        b.f64(10).f64(20).f64(5).f64(7).f64(1).f64(6).f64(0).f64(1.70141e38).text("DATA").i32(48);
        for (double v : {4, 5, 6, 1, 2, 3})
            b.f64(v);
        cases.push_back({"surfer 7", b.data(), GridFileSurfer7, 7, 1.70141e38});
    }
    cases.push_back({"surfer text", "DSAA\n3 2\n10 20\n20 27\n1 6\n4 5 6\n1 2 3\n", GridFileSurferText, 7, 1.70141e38});
    {
        Bytes b;
        b.text("DSBB").i16(3).i16(2).f64(10).f64(20).f64(20).f64(27).f64(1).f64(6);
        for (float v : {4.f, 5.f, 6.f, 1.f, 2.f, 3.f})
            b.f32(v);
        cases.push_back({"surfer 6 binary", b.data(), GridFileSurfer6Binary, 7, 1.70141e38});
    }
    return cases;
}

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
        EXPECT_DOUBLE_EQ(g.geometry.cellWidth, 5);
        EXPECT_DOUBLE_EQ(g.geometry.cellHeight, c.cellHeight);
        EXPECT_DOUBLE_EQ(g.geometry.nullValue, c.nullValue);
        EXPECT_EQ(g.values, (std::vector<double>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(g.Row(1)[0], 4);
        EXPECT_EQ(g.validCount, 6);
        EXPECT_EQ(g.zMin, 1);
        EXPECT_EQ(g.zMax, 6);
        // The node of buffer row 0 lies one cell height north of the origin.
        EXPECT_DOUBLE_EQ(g.geometry.RowY(0), 20 + c.cellHeight);

        GridFileHeader h;
        GridFileType kind = GridFileUnknown;
        ASSERT_TRUE(ReadGridFileHeader(path, h, &kind).Ok());
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(h.columns, 3);
        EXPECT_EQ(h.rows, 2);
    }
}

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
        const auto it = std::find_if(cases.begin(), cases.end(), [&](const KindCase& c) { return c.kind == r.kind; });
        ASSERT_NE(it, cases.end());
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
    const struct {
        const char* name;
        const char* text;
        bool (*read)(QIODevice*, GridFileHeader&);
    } cases[] = {
        // Without the NODATA line the first values are taken for it and the
        // header is misread, not refused: only a header short of numbers fails.
        {"arc: column count not a number", "ncols x\nnrows 2\n", ReadArcAsciiGridHeader},
        {"arc: count beyond int", "ncols 99999999999\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value 0\n",
         ReadArcAsciiGridHeader},
        {"arc: cut after the cell size", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n",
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

TEST(GridFileRead, ArcAsciiWithoutNodataLineIsMisreadAsDocumented)
{
    // Its first value becomes the null value's keyword and the second the null.
    QByteArray data("ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n7 8 9 10\n");
    QBuffer buf(&data);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    GridFileHeader h;
    ASSERT_TRUE(ReadArcAsciiGridHeader(&buf, h));
    EXPECT_EQ(h.nullValue, 8);
}

// The null rule on a one-row grid of the given values.
struct NullCase {
    const char* name;
    double value;
    bool valid;
    double stored;  // value kept in the buffer
};

TEST(GridFileRead, NullRuleWhileReading)
{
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
        b.f64(1).f64(c.value).f64(3).f64(4);
        ASSERT_TRUE(gridtest::WriteFile(path, b.data()));
        GridRaster g;
        ASSERT_TRUE(ReadGridFile(path, g).Ok());
        EXPECT_EQ(g.values[1], c.stored);
        EXPECT_EQ(g.validCount, c.valid ? 4 : 3);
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
        g.values = {42};
        const GridReadResult r = ReadGridFile(path, g);
        EXPECT_EQ(r.Ok(), c.ok) << r.english.toStdString();
        if (c.ok) {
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
            const QByteArray number = QByteArray::number(v, 'g', 6 + i % 11);
            const double read = number.toDouble();
            expected[size_t(rows - 1 - fileRow) * cols + c] = std::fabs(read) > 1e15 ? kSurferNullValue : read;
            text += number;
            text += (c + 1 == cols) ? "\n" : (i % 2 ? " " : "   ");
        }
    }
    ASSERT_GT(text.size(), 4 * 1024 * 1024 + 100);
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("big.grd"));
    ASSERT_TRUE(gridtest::WriteFile(path, text));
    GridRaster g;
    const GridReadResult r = ReadGridFile(path, g);
    ASSERT_TRUE(r.Ok()) << r.english.toStdString();
    ASSERT_EQ(g.values.size(), expected.size());
    EXPECT_DOUBLE_EQ(g.geometry.cellHeight, 1.4);
    qsizetype mismatches = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (g.values[i] != expected[i])
            ++mismatches;
    EXPECT_EQ(mismatches, 0);
}

TEST(GridFileRead, ProgressEndsAtTheLastIndexAndCancelStops)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("p.grd"));
    const int cols = 700, rows = 1500;  // more than one read block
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
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1].second, calls[i].second);

    int polls = 0;
    options.progress = {};
    options.cancelled = [&] { return ++polls == 2; };
    GridRaster kept;
    kept.values = {7};
    const GridReadResult r = ReadGridFile(path, kept, options);
    EXPECT_EQ(r.status, GridReadStatus::Cancelled);
    EXPECT_EQ(kept.values, std::vector<double>{7});
}

} // namespace
