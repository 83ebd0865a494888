// The polygon file layouts byte for byte, the number of an appended block,
// the densified geographic ring, and files written the way other tools write
// them (tabs, blanks, CR LF or LF) reading back as the writers meant.
#include "map/dialogs/polyfile/PolygonFileFormat.h"

#include "libs/linedb/CZoralMath.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zr::polyfile;

namespace polyfile_format_tests {

QString PolyFmtWrite(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

QByteArray PolyFmtRead(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

int NextIn(const QByteArray& text)
{
    QByteArray copy = text;
    QBuffer buffer(&copy);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    return NextPolygonNumber(buffer);
}

TEST(PolygonFileNumber, HighestHeaderNumberPlusOne)
{
    struct Case {
        const char* text;
        int next;
    };
    const Case cases[] = {
        {"", 1},
        {"1 2\r\n3 4\r\n", 1},                                    // no header line
        {"poly 3\r\n0 0\r\npoly 7 Layer A\r\n1 1\r\npoly x\r\n", 8}, // a name after the number does not matter
        {"poly 7\npoly 3\n", 8},                                  // LF only, order does not matter
        {"\t poly\t12abc\r\n", 13},                               // blanks and tabs before and between
        {"POLY 9\r\npoly 2\r\n", 3},                              // the word is case-sensitive
        {"polygon 9\r\npoly\r\n", 1},                             // another word; no number
        {"poly -5\r\n", 1},                                       // negative numbers never lower it
        {"poly +4\r\n", 5},
        {"poly 2147483647\r\npoly 99999999999\r\npoly 6\r\n", 7}, // numbers without a successor are not counted
        {"x poly 40\r\n", 1},                                     // only the first word counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NextIn(c.text), c.next);
    }
}

TEST(PolygonFileNumber, MissingFileGivesOne)
{
    QTemporaryDir dir;
    bool ok = false;
    EXPECT_EQ(NextPolygonNumber(dir.filePath(QStringLiteral("none.ply")), &ok), 1);
    EXPECT_TRUE(ok);
}

TEST(PolygonFileLayout, VertexLines)
{
    EXPECT_EQ(DrawnVertexLine(1.5, -20), QByteArray("\t\t  1.500000\t\t-20.000000\r\n"));
    EXPECT_EQ(DrawnVertexLine(123456.25, 3), QByteArray("\t\t123456.250000\t\t  3.000000\r\n"));
    EXPECT_EQ(TypedVertexLine(QStringLiteral("0"), QStringLiteral("1e3")),
              QByteArray("\t\t         0\t\t       1e3\r\n"));
    EXPECT_EQ(TypedVertexLine(QStringLiteral("12345678901"), QStringLiteral("-1")),
              QByteArray("\t\t12345678901\t\t        -1\r\n"));
    EXPECT_EQ(GeoVertexLine(100, -20.5), QByteArray("\t100.000000          \t-20.500000          \r\n"));
}

TEST(PolygonFileLayout, AppendAfterNumbersThreeAndSevenGivesEight)
{
    QTemporaryDir dir;
    // Written the way other tools write: tabs, several blanks, CR LF, a
    // layer name after a number and a header without one.
    const QByteArray before = "poly 3\r\n0\t0\r\n10  0\r\n10\t\t10\r\n"
                              "\r\npoly 7 Layer 2\r\nexclusive\r\n1 1\r\n2 1\r\n2 2\r\n"
                              "poly end\r\n";
    const QString path = PolyFmtWrite(dir, QStringLiteral("a.ply"), before);
    PolygonBlock block;
    block.vertexLines = DrawnVertexLine(1, 2) + DrawnVertexLine(3, 4) + DrawnVertexLine(5, 6);
    ASSERT_TRUE(WritePolygonBlock(path, PolygonWrite::Append, block));
    EXPECT_EQ(PolyFmtRead(path), before + "\r\npoly 8\r\n" + block.vertexLines);
}

TEST(PolygonFileLayout, HeadersOfNewAndAppendedBlocks)
{
    QTemporaryDir dir;
    PolygonBlock block;
    block.vertexLines = TypedVertexLine(QStringLiteral("1"), QStringLiteral("2"));
    // A missing file appended to starts with an empty line and polygon 1.
    const QString missing = dir.filePath(QStringLiteral("missing.ply"));
    ASSERT_TRUE(WritePolygonBlock(missing, PolygonWrite::Append, block));
    EXPECT_EQ(PolyFmtRead(missing), "\r\npoly 1\r\n" + block.vertexLines);

    // A new file replaces what was there; "exclusive" follows the header.
    const QString old = PolyFmtWrite(dir, QStringLiteral("old.ply"), "poly 5\r\n1 1\r\n");
    block.exclusive = true;
    ASSERT_TRUE(WritePolygonBlock(old, PolygonWrite::NewFile, block));
    EXPECT_EQ(PolyFmtRead(old), "poly 1\r\nexclusive\r\n" + block.vertexLines);
    ASSERT_TRUE(WritePolygonBlock(old, PolygonWrite::NewFileAfterGap, block));
    EXPECT_EQ(PolyFmtRead(old), "\r\npoly 1\r\nexclusive\r\n" + block.vertexLines);

    // A block without vertices still has its header.
    const QString empty = dir.filePath(QStringLiteral("empty.ply"));
    ASSERT_TRUE(WritePolygonBlock(empty, PolygonWrite::NewFile, PolygonBlock{}));
    EXPECT_EQ(PolyFmtRead(empty), QByteArray("poly 1\r\n"));

    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(WritePolygonBlock(dir.filePath(QStringLiteral("no/such.ply")), PolygonWrite::Append, block));
}

TEST(PolygonFileLayout, GeographicRingWithOneDivision)
{
    const std::vector<Point2d> ring = GeoRectangleRing(100, 110, 20, 30, 1);
    const std::vector<Point2d> expected = {{100, 20}, {105, 20}, {110, 20}, {110, 25},
                                           {110, 30}, {105, 30}, {100, 30}, {100, 25}};
    ASSERT_EQ(ring.size(), expected.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        EXPECT_DOUBLE_EQ(ring[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(ring[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(GeoRectangleRing(0, 1, 0, 1, 0).size(), 4u);
    EXPECT_EQ(GeoRectangleRing(0, 1, 0, 1, 16).size(), 68u);
    EXPECT_TRUE(GeoRectangleRing(0, 1, 0, 1, kMaxBorderDivisions + 1).empty());
    EXPECT_TRUE(GeoRectangleRing(0, 1, 0, 1, -1).empty());
}

TEST(PolygonFileLayout, ExtensionTestIsCaseSensitive)
{
    EXPECT_EQ(WithPlyExtension(QStringLiteral("a.ply")), QStringLiteral("a.ply"));
    EXPECT_EQ(WithPlyExtension(QStringLiteral("a.PLY")), QStringLiteral("a.PLY.ply"));
    EXPECT_EQ(WithPlyExtension(QStringLiteral("a")), QStringLiteral("a.ply"));
}

// What every writer of this folder produces, and files other tools wrote,
// read back through the one reader with the vertices meant.
TEST(PolygonFileLayout, WrittenAndForeignFilesReadBack)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.ply"));
    PolygonBlock drawn;
    drawn.vertexLines = DrawnVertexLine(1, 2) + DrawnVertexLine(3, 4) + DrawnVertexLine(5, 6);
    ASSERT_TRUE(WritePolygonBlock(ours, PolygonWrite::NewFile, drawn));
    PolygonBlock typed;
    typed.exclusive = true;
    typed.vertexLines = TypedVertexLine(QStringLiteral("0"), QStringLiteral("0")) +
                        TypedVertexLine(QStringLiteral("10"), QStringLiteral("5"));
    ASSERT_TRUE(WritePolygonBlock(ours, PolygonWrite::Append, typed));
    PolygonBlock geo;
    for (const Point2d& p : GeoRectangleRing(100, 110, 20, 30, 1))
        geo.vertexLines += GeoVertexLine(p.x, p.y);
    ASSERT_TRUE(WritePolygonBlock(ours, PolygonWrite::Append, geo));

    std::vector<std::vector<Point2d>> polygons;
    ASSERT_NE(CZoralMath::ReadPlyFile(ours, polygons), 0);
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(polygons[0].size(), 3u);
    ASSERT_EQ(polygons[1].size(), 2u);
    EXPECT_DOUBLE_EQ(polygons[1][1].x, 10);
    EXPECT_DOUBLE_EQ(polygons[1][1].y, 5);
    ASSERT_EQ(polygons[2].size(), 8u);
    EXPECT_DOUBLE_EQ(polygons[2][3].y, 25);

    const char* const foreign[] = {
        "poly 1\t\r\n0\t0\r\n4\t0\r\n4\t3\r\n",             // tab-separated, CR LF
        "poly 1\n0 0\n4   0\n  4 3  \n\n",                 // blank-separated, LF, trailing empty line
        "\r\n\r\npoly 0 Layer\r\nexclusive\r\n0 0\r\n4\t \t0\r\n4 3\r\n", // names, keyword, mixed
    };
    for (const char* text : foreign) {
        SCOPED_TRACE(text);
        const QString path = PolyFmtWrite(dir, QStringLiteral("foreign.ply"), text);
        std::vector<std::vector<Point2d>> read;
        ASSERT_NE(CZoralMath::ReadPlyFile(path, read), 0);
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(read[0].size(), 3u);
        EXPECT_DOUBLE_EQ(read[0][2].x, 4);
        EXPECT_DOUBLE_EQ(read[0][2].y, 3);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(NextPolygonNumber(f), text == foreign[2] ? 1 : 2);
    }
}

} // namespace polyfile_format_tests
