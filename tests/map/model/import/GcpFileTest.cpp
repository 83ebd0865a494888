/*
 * Checks how GcpSet reads a registration file of image control points and hands them on as GDAL
 * points. Small files are written into a temporary folder and read with ReadGcpFile, then the
 * result is compared through the image name, the corner flags and the rows from GetGdalGcps. The
 * tests cover the line syntax, reading twice into one set, and appending to a list that already
 * has entries.
 */
#include <gtest/gtest.h>

#include "map/model/import/GcpRectify.h"
#include "platform/text/ZrText.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <vector>

namespace {

using zr::mapimport::GcpSet;

// WriteOnly without Text mode leaves line endings alone, so the CR LF case reaches the reader byte
// for byte. It also truncates, which lets the table reuse one file name for each row. The file is
// closed when f goes out of scope, so the bytes are on disk before the caller reads them. If the
// file can't be opened, the returned path is empty.
QString GcpFileWrite(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// Pixel, line, X, Y, Z of each point in the order GetGdalGcps gives them.
using GcpFileRow = std::array<double, 5>;

// Flattens the points so that whole lists compare with one ==. It returns a value, so it can only
// use EXPECT, not ASSERT. GetGdalGcps must succeed for a set without points too, because several
// cases expect an empty list.
std::vector<GcpFileRow> GcpFileRows(const GcpSet& set)
{
    std::vector<GDAL_GCP> list;
    EXPECT_TRUE(set.GetGdalGcps(list));
    std::vector<GcpFileRow> rows;
    for (const GDAL_GCP& g : list) {
        EXPECT_EQ(g.pszId, nullptr);
        EXPECT_EQ(g.pszInfo, nullptr);
        rows.push_back({g.dfGCPPixel, g.dfGCPLine, g.dfGCPX, g.dfGCPY, g.dfGCPZ});
    }
    return rows;
}

// The corners array is indexed like GcpSet::cornerPresent, while points lists the present corners
// first and the ordinary points after them.
struct GcpFileCase {
    const char* what;
    QByteArray text;
    QString imageName;
    std::array<bool, 4> corners; // LT, RT, RB, LB present
    std::vector<GcpFileRow> points;
};

} // namespace

TEST(GcpFile, LinesAreReadAsTheTableSays)
{
    // Four numbers are enough for a point: "1,2,3,4" gives Z 0, while "1,2,3" gives nothing. In "1
    // ,2,3,4,5" reading stops after the 1, so that line is dropped as well.
    const std::vector<GcpFileCase> cases = {
        {"example file", "/ made by hand\n\"scan.jpg\"\nGCPLT=0,0,100,900,0\nGCPRB=2000,1500,300,750,0\nGCP1=1000,700,200,830,0\n",
         "scan.jpg", {true, false, true, false},
         {{0, 0, 100, 900, 0}, {2000, 1500, 300, 750, 0}, {1000, 700, 200, 830, 0}}},
        {"corners come out LT, RT, RB, LB whatever the file order and case",
         "gcplb=0,9,1,2,0\nGcpRb=9,9,3,4,0\nGCPrt=9,0,5,6,0\nGcpLt=0,0,7,8,0\n", "", {true, true, true, true},
         {{0, 0, 7, 8, 0}, {9, 0, 5, 6, 0}, {9, 9, 3, 4, 0}, {0, 9, 1, 2, 0}}},
        {"a later corner line replaces the earlier one", "GCPLT=1,1,1,1,1\nGCPLT=2,2,2,2,2\n", "",
         {true, false, false, false}, {{2, 2, 2, 2, 2}}},
        {"other keys are ordinary points in file order; XGCP and lines without '=' are ignored",
         "GCP27=1,2,3,4,5\nGCPX=6,7,8,9,10\nXGCP1=1,1,1,1,1\nGCP2 1,1,1,1,1\nnonsense\nGCP1=11,12,13,14,15\n", "",
         {false, false, false, false}, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}}},
        {"spaces after commas and around the key are read; CR LF endings", "  GCP1 = 1, 2.5, -3e2, +4, 5  \r\n", "",
         {false, false, false, false}, {{1, 2.5, -300, 4, 5}}},
        {"a space before a comma stops the numbers: too few for a point", "GCP1=1 ,2,3,4,5\nGCP2=1,2,3\n", "",
         {false, false, false, false}, {}},
        {"a missing Z reads 0; extra text after the fifth number is ignored", "GCP1=1,2,3,4\nGCP2=1,2,3,4,5,6 x\n",
         "", {false, false, false, false}, {{1, 2, 3, 4, 0}, {1, 2, 3, 4, 5}}},
        {"a quoted Windows path is the image name as it stands", "\"D:\\img\\scan.jpg\"\n", "D:\\img\\scan.jpg",
         {false, false, false, false}, {}},
        {"the image name loses its first and last character; a lone quote gives an empty name",
         "\"first.jpg\"\n\"\n", "", {false, false, false, false}, {}},
        {"a GBK image name decodes", QByteArray("\"") + zr::UnicodeToGbk(QString::fromUtf8("航片.jpg")) + "\"\n",
         QString::fromUtf8("航片.jpg"), {false, false, false, false}, {}},
        {"no trailing line feed", "GCPLB=1,2,3,4,5", "", {false, false, false, true}, {{1, 2, 3, 4, 5}}},
        {"non-finite numbers give no point", "GCP1=nan,2,3,4,5\nGCP2=1,2,inf,4,5\n", "", {false, false, false, false},
         {}},
    };
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const GcpFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each row is needed because the image name outlives a second read and would
        // leak into the rows that expect an empty one.
        GcpSet set;
        // Reading succeeds even when no line yields a point; a failure here ends the test and
        // skips the remaining rows.
        ASSERT_TRUE(set.ReadGcpFile(GcpFileWrite(dir, QStringLiteral("case.gcp"), c.text)));
        EXPECT_EQ(set.imageName, c.imageName);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(set.cornerPresent[i], c.corners[i]) << "corner " << i;
        EXPECT_EQ(GcpFileRows(set), c.points);
    }
}

TEST(GcpFile, ASecondFileForgetsTheFirstFilesPointsAndFlagsButKeepsTheName)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    GcpSet set;
    ASSERT_TRUE(set.ReadGcpFile(
        GcpFileWrite(dir, QStringLiteral("a.gcp"), "\"a.png\"\nGCPLT=0,0,1,2,0\nGCPRB=5,5,3,4,0\nGCP1=1,1,1,1,1\n")));
    // Two corners plus one ordinary point.
    ASSERT_EQ(GcpFileRows(set).size(), 3u);

    // This file sets only RT and names no image, so a leftover LT, RB or GCP1 would show up as an
    // extra row.
    ASSERT_TRUE(set.ReadGcpFile(GcpFileWrite(dir, QStringLiteral("b.gcp"), "/ only a comment\nGCPRT=9,0,7,7,0\n")));
    EXPECT_EQ(set.imageName, QStringLiteral("a.png"));
    EXPECT_EQ(GcpFileRows(set), (std::vector<GcpFileRow>{{9, 0, 7, 7, 0}}));

    // A file without points is read; a missing one is not, and still empties the list.
    set.others.push_back({});
    ASSERT_TRUE(set.ReadGcpFile(GcpFileWrite(dir, QStringLiteral("empty.gcp"), "")));
    EXPECT_TRUE(GcpFileRows(set).empty());
    // Puts a point back so that the failed read has something to clear.
    set.others.push_back({});
    EXPECT_FALSE(set.ReadGcpFile(dir.filePath(QStringLiteral("missing.gcp"))));
    EXPECT_TRUE(set.others.empty());
    EXPECT_FALSE(set.ReadGcpFile(dir.path())) << "a folder is not a registration file";
}

TEST(GcpFile, GdalPointsAreAppendedAfterWhatTheListHolds)
{
    GcpSet set;
    set.cornerPresent[GcpSet::LB] = true;
    set.corners[GcpSet::LB] = {1, 2, 3, 4, 5};
    set.others.push_back({6, 7, 8, 9, 10});
    // One entry marked with X = 42 stands for earlier content; it must stay first, followed by the
    // LB corner (X = 3) and the ordinary point (X = 8).
    std::vector<GDAL_GCP> list(1);
    list[0].dfGCPX = 42;
    ASSERT_TRUE(set.GetGdalGcps(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].dfGCPX, 42);
    EXPECT_EQ(list[1].dfGCPX, 3);
    EXPECT_EQ(list[2].dfGCPX, 8);
}
