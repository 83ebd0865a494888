/*
 * Runs the picture rectification on small GeoTIFF files written on the spot and compares the
 * results with values computed independently. A known affine map supplies the control points, and
 * its inverse tells which source pixel belongs at an output position, so the expected sample
 * follows from a formula and no reference picture is stored. The tests share a temporary folder
 * within each test and the global last message, which is cleared before the calls whose message is
 * checked. The later tests cover output naming, refused points, unreadable pictures, blocked
 * targets and colour tables.
 */
#include <gtest/gtest.h>

#include "map/items/ItemsFeedback.h"
#include "map/model/import/GcpRectify.h"
#include "platform/gdal/ZrGdal.h"
#include "platform/text/ZrLanguage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gdal.h>

#include <cmath>
#include <vector>

namespace {

using namespace zr::mapimport;

// The test picture: sample (p, l) of band b, different everywhere and
// beyond 8 bits for the wider types.
double GcpPictureValue(GDALDataType type, int p, int l, int b)
{
    switch (type) {
    case GDT_Byte:
        // The remainder stays in 0 to 250, so a byte sample cannot be mistaken for the 255 written
        // outside the picture. For p = 39, l = 29, b = 2 the sum is 273 + 377 + 100 = 750, which
        // gives 248.
        return (p * 7 + l * 13 + b * 50) % 251;
    case GDT_UInt16:
        // Starts at 1000, so a result cut to 8 bits would differ. The far corner of a 40 x 30
        // picture gives 1000 + 1443 + 2929 = 5372.
        return 1000 + p * 37 + l * 101 + b * 7;
    default:
        // Quarters and halves are exact in binary, so the trip through a 32-bit float band loses
        // nothing at these picture sizes.
        return p + l * 0.25 + b * 1000.5;
    }
}

bool GcpWritePicture(const QString& path, int width, int height, int bands, GDALDataType type)
{
    // The driver lookup below finds nothing unless the drivers are registered first.
    zr::gdal::RegisterDrivers();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH ds = GDALCreate(driver, QFile::encodeName(path).constData(), width, height, bands, type, nullptr);
    if (!ds)
        return false;
    // One buffer of doubles serves all bands; GDAL converts it to the type of the file on writing.
    std::vector<double> values(static_cast<std::size_t>(width) * height);
    bool ok = true;
    for (int b = 0; b < bands; ++b) {
        for (int l = 0; l < height; ++l)
            for (int p = 0; p < width; ++p)
                values[static_cast<std::size_t>(l) * width + p] = GcpPictureValue(type, p, l, b);
        // After a failed band the && skips further writes, but the loop still ends at GDALClose,
        // so the handle is released either way. GDAL counts bands from 1.
        ok = ok
            && GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Write, 0, 0, width, height, values.data(), width, height,
                            GDT_Float64, 0, 0)
                == CE_None;
    }
    // Closing flushes the samples to disk, so it has to happen before the picture is opened again.
    GDALClose(ds);
    return ok;
}

// A picture read back whole. The defaults, with width 0 and no values, are what a file that cannot
// be opened leaves behind.
struct GcpPicture {
    int width = 0;
    int height = 0;
    int bands = 0;
    GDALDataType type = GDT_Unknown;
    std::vector<std::vector<double>> values; // per band, line by line
};

// Reads the bands as doubles, which hold the byte, 16-bit and float samples used here exactly. The
// type is taken from the first band.
GcpPicture GcpReadPicture(const QString& path)
{
    GcpPicture pic;
    GDALDatasetH ds = GDALOpen(QFile::encodeName(path).constData(), GA_ReadOnly);
    if (!ds)
        return pic;
    pic.width = GDALGetRasterXSize(ds);
    pic.height = GDALGetRasterYSize(ds);
    pic.bands = GDALGetRasterCount(ds);
    pic.type = GDALGetRasterDataType(GDALGetRasterBand(ds, 1));
    for (int b = 1; b <= pic.bands; ++b) {
        std::vector<double> v(static_cast<std::size_t>(pic.width) * pic.height);
        // A band that fails to read is kept as an empty vector, so values[b] still belongs to GDAL
        // band b + 1.
        if (GDALRasterIO(GDALGetRasterBand(ds, b), GF_Read, 0, 0, pic.width, pic.height, v.data(), pic.width,
                         pic.height, GDT_Float64, 0, 0)
            != CE_None)
            v.clear();
        pic.values.push_back(std::move(v));
    }
    GDALClose(ds);
    return pic;
}

// Map X = ax0 + ax1 p + ax2 l, Y = ay0 + ay1 p + ay2 l: turned and sheared,
// so rows of the output cross the picture's rows.
struct GcpAffine {
    double ax0 = 1000, ax1 = 2.0, ax2 = 0.3;
    double ay0 = 5000, ay1 = -0.2, ay2 = -2.0;

    // Builds the control point for picture position (p, l). The zeroed struct leaves the id and
    // info pointers null and the height 0. Example: (40, 30) maps to X = 1000 + 80 + 9 = 1089 and
    // Y = 5000 - 8 - 60 = 4932.
    GDAL_GCP Point(double p, double l) const
    {
        GDAL_GCP g{};
        g.dfGCPPixel = p;
        g.dfGCPLine = l;
        g.dfGCPX = ax0 + ax1 * p + ax2 * l;
        g.dfGCPY = ay0 + ay1 * p + ay2 * l;
        return g;
    }
    // Solves the two map equations for p and l by Cramer's rule. With the default coefficients det
    // = 2.0 * -2.0 - 0.3 * -0.2 = -3.94, so the division is defined. Example: x = 1002, y = 4999.8
    // gives dx = 2, dy = -0.2 and so p = 1, l = 0.
    void Inverse(double x, double y, double& p, double& l) const
    {
        const double det = ax1 * ay2 - ax2 * ay1;
        const double dx = x - ax0;
        const double dy = y - ay0;
        p = (ay2 * dx - ax2 * dy) / det;
        l = (ax1 * dy - ay1 * dx) / det;
    }
};

// The corners use w and h, the outer edges of the last pixels, and not w - 1 and h - 1, so the
// extent covers the whole picture. The two inner points lie on the same map, which keeps Inverse
// the right answer for an affine fit through all six.
std::vector<GDAL_GCP> GcpAffinePoints(const GcpAffine& a, int w, int h)
{
    return {a.Point(0, 0), a.Point(w, 0), a.Point(w, h), a.Point(0, h), a.Point(w / 2.0, h / 3.0),
            a.Point(w / 4.0, h * 0.75)};
}

class GcpRectifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are compared as text, so the language is fixed before each test.
        zr::SetLanguage(1);
        zr::items::ClearLastMessage();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Removed with its contents when the fixture goes away. Each test gets a fixture of its own,
    // so file names can repeat between tests.
    QTemporaryDir m_dir;
};

struct GcpRectifyCase {
    const char* what;
    GDALDataType type;
    int bands;
    bool bySet; // through a GcpSet (north up) or a ready list (row k at line k)
};

} // namespace

TEST_F(GcpRectifyTest, AffinePointsGiveTheNearestSourcePixelAnd255Outside)
{
    // Unequal sides make a mix-up of width and height visible.
    const int w = 40;
    const int h = 30;
    const GcpAffine affine;
    const std::vector<GcpRectifyCase> cases = {
        {"three bytes a pixel, north up", GDT_Byte, 3, true},
        {"16-bit samples keep their values, row k at line k", GDT_UInt16, 1, false},
        {"float samples keep their values", GDT_Float32, 2, true},
    };
    for (const GcpRectifyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = Path("source.tif");
        ASSERT_TRUE(GcpWritePicture(source, w, h, c.bands, c.type));
        const std::vector<GDAL_GCP> points = GcpAffinePoints(affine, w, h);
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        // The same two file names serve all three cases, so from the second case on the rectified
        // picture has to replace an existing file.
        const QString target = Path("out.tiff");
        QString written;
        if (c.bySet) {
            GcpSet set;
            // All six points go in as others and the corner slots stay untouched, so the set has
            // to work without marked corners.
            for (const GDAL_GCP& g : points)
                set.others.push_back({g.dfGCPPixel, g.dfGCPLine, g.dfGCPX, g.dfGCPY, 0});
            written = RectifyImageByGcps(set, source, xmin, xmax, ymin, ymax, target);
        } else {
            written = RectifyImageByGdalGcps(points, source, xmin, xmax, ymin, ymax, target);
        }
        ASSERT_EQ(written, target) << zr::items::LastMessage().toStdString();
        // Opposite corners fix the extent: (0, 0) gives xmin 1000 and ymax 5000, (40, 30) gives
        // xmax 1089 and ymin 4932.
        EXPECT_DOUBLE_EQ(xmin, 1000.0);
        EXPECT_DOUBLE_EQ(xmax, 1000 + 2.0 * w + 0.3 * h);
        EXPECT_DOUBLE_EQ(ymin, 5000 - 0.2 * w - 2.0 * h);
        EXPECT_DOUBLE_EQ(ymax, 5000.0);

        // Cells are square, with the smaller of the two pixel sizes: 89 / 40 = 2.225 against 68 /
        // 30 = 2.267. The casts drop a partial cell, so 68 / 2.225 = 30.56 becomes 30 rows.
        const double cell = std::min((xmax - xmin) / w, (ymax - ymin) / h);
        const int columns = static_cast<int>((xmax - xmin) / cell);
        const int rows = static_cast<int>((ymax - ymin) / cell);
        const GcpPicture out = GcpReadPicture(written);
        // A wrong size or band count ends the test here, since the loops below index out.values by
        // these numbers.
        ASSERT_EQ(out.width, columns);
        ASSERT_EQ(out.height, rows);
        ASSERT_EQ(out.bands, c.bands);
        EXPECT_EQ(out.type, c.type);

        int inside = 0, outside = 0, ambiguous = 0;
        for (int k = 0; k < rows; ++k) {
            const int line = c.bySet ? rows - 1 - k : k;
            for (int j = 0; j < columns; ++j) {
                double p = 0, l = 0;
                // The sample position is the low corner of the cell, with no half-cell shift.
                affine.Inverse(xmin + j * cell, ymin + k * cell, p, l);
                // A position on a pixel edge may fall either side of it.
                if (std::abs(p - std::round(p)) < 1e-6 || std::abs(l - std::round(l)) < 1e-6) {
                    ++ambiguous;
                    continue;
                }
                // The ranges are half open: p = w already lies past the last column. Being inside
                // also means that p and l are not negative, so the casts below round down.
                const bool in = p >= 0 && p < w && l >= 0 && l < h;
                (in ? inside : outside) += 1;
                for (int b = 0; b < c.bands; ++b) {
                    const double expected =
                        in ? GcpPictureValue(c.type, static_cast<int>(p), static_cast<int>(l), b) : 255.0;
                    const double got = out.values[b][static_cast<std::size_t>(line) * columns + j];
                    ASSERT_FLOAT_EQ(got, expected) << "column " << j << " row " << k << " band " << b;
                }
            }
        }
        // Keeps the loop from passing without proof: more than half of the positions must hit the
        // picture, some must miss it, and fewer than one in twenty may be left undecided.
        EXPECT_GT(inside, columns * rows / 2);
        EXPECT_GT(outside, 0);
        EXPECT_LT(ambiguous, columns * rows / 20);
    }
}

TEST_F(GcpRectifyTest, CellSizeAndOutputSizeComeFromTheExtent)
{
    // 2000 by 1000 map units on a 100 x 100 picture: cells of 10 (the
    // smaller of 20 and 10), 200 x 100 pixels.
    const QString source = Path("square.tif");
    ASSERT_TRUE(GcpWritePicture(source, 100, 100, 1, GDT_Byte));
    GcpSet set;
    // Here the four corners alone carry the map, with no other points.
    set.cornerPresent = {true, true, true, true};
    set.corners[GcpSet::LT] = {0, 0, 0, 1000, 0};
    set.corners[GcpSet::RT] = {100, 0, 2000, 1000, 0};
    set.corners[GcpSet::RB] = {100, 100, 2000, 0, 0};
    set.corners[GcpSet::LB] = {0, 100, 0, 0, 0};
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    const QString written = RectifyImageByGcps(set, source, xmin, xmax, ymin, ymax, Path("wide.tiff"));
    ASSERT_FALSE(written.isEmpty()) << zr::items::LastMessage().toStdString();
    const GcpPicture out = GcpReadPicture(written);
    EXPECT_EQ(out.width, 200);
    EXPECT_EQ(out.height, 100);
}

TEST_F(GcpRectifyTest, DefaultOutputGoesBesideThePicture)
{
    // Just the last suffix is cut, so scan.v2 keeps its dot. In the second case the sole dot is in
    // the folder name, which a search over the full path would take for the start of a suffix.
    struct Case {
        const char* folder;
        const char* picture;
        const char* expected;
    } const cases[] = {
        {"plain", "scan.v2.tif", "scan.v2_Resample.tiff"},
        {"dotted.folder", "scan", "scan_Resample.tiff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString::fromLatin1(c.folder)));
        const QString folder = m_dir.filePath(QString::fromLatin1(c.folder));
        const QString source = folder + QLatin1Char('/') + QString::fromLatin1(c.picture);
        ASSERT_TRUE(GcpWritePicture(source, 8, 6, 1, GDT_Byte));
        const GcpAffine affine;
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        // Leaving out the last argument asks for the default path.
        const QString written = RectifyImageByGdalGcps(GcpAffinePoints(affine, 8, 6), source, xmin, xmax, ymin, ymax);
        EXPECT_EQ(written, folder + QLatin1Char('/') + QString::fromLatin1(c.expected));
        EXPECT_TRUE(QFileInfo::exists(written));
    }
}

TEST_F(GcpRectifyTest, UnusablePointsAreRefusedBeforeAnyFileIsMade)
{
    const QString source = Path("small.tif");
    ASSERT_TRUE(GcpWritePicture(source, 10, 10, 1, GDT_Byte));
    const auto point = [](double p, double l, double x, double y) {
        GDAL_GCP g{};
        g.dfGCPPixel = p;
        g.dfGCPLine = l;
        g.dfGCPX = x;
        g.dfGCPY = y;
        return g;
    };
    struct Case {
        const char* what;
        std::vector<GDAL_GCP> points;
        const char* message;
    };
    // The three lines fail in different ways: equal x gives an extent without width, equal y one
    // without height, and the slanted line has an 18 by 18 extent but its points do not determine
    // an affine map. In the last case the cell is min(1e9 / 10, 10 / 10) = 1, which asks for 1e9 x
    // 10 = 1e10 pixels although each side alone fits an int.
    const std::vector<Case> cases = {
        {"no points", {}, "Error occur with control points!"},
        {"one point", {point(0, 0, 5, 5)}, "Error occur with control points!"},
        {"on one vertical line", {point(0, 0, 5, 0), point(5, 5, 5, 10), point(9, 9, 5, 20)},
         "Error occur with control points!"},
        {"on one horizontal line", {point(0, 0, 0, 7), point(5, 5, 10, 7), point(9, 9, 20, 7)},
         "Error occur with control points!"},
        {"on one slanted line", {point(0, 0, 0, 0), point(5, 5, 10, 10), point(9, 9, 18, 18)},
         "Error occur with control points!"},
        {"an output above 2^31 pixels", {point(0, 0, 0, 0), point(10, 0, 1e9, 0), point(0, 10, 0, 10)}, "2^31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zr::items::ClearLastMessage();
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        const QString target = Path("refused.tiff");
        EXPECT_TRUE(RectifyImageByGdalGcps(c.points, source, xmin, xmax, ymin, ymax, target).isEmpty());
        EXPECT_TRUE(zr::items::LastMessage().contains(QLatin1String(c.message))) << zr::items::LastMessage().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST_F(GcpRectifyTest, APictureThatCannotBeOpenedLeavesGdalForTheNextOne)
{
    const QString garbage = Path("broken.png");
    {
        // The inner scope closes the file, so the bytes are on disk before it is opened as a
        // picture.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    const GcpAffine affine;
    const std::vector<GDAL_GCP> points = GcpAffinePoints(affine, 8, 6);
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // One file exists but holds no picture, the other does not exist; both must give the same
    // message and no output.
    for (const QString& bad : {garbage, Path("missing.tif")}) {
        zr::items::ClearLastMessage();
        EXPECT_TRUE(RectifyImageByGdalGcps(points, bad, xmin, xmax, ymin, ymax, Path("never.tiff")).isEmpty());
        EXPECT_TRUE(zr::items::LastMessage().contains(QLatin1String("Cannot open the picture")));
        EXPECT_FALSE(QFileInfo::exists(Path("never.tiff")));
    }
    // Checked before GcpWritePicture, which registers the drivers itself and would hide a failure
    // path that had removed them.
    EXPECT_GT(GDALGetDriverCount(), 0);
    const QString source = Path("good.tif");
    ASSERT_TRUE(GcpWritePicture(source, 8, 6, 1, GDT_Byte));
    EXPECT_EQ(RectifyImageByGdalGcps(points, source, xmin, xmax, ymin, ymax, Path("good_out.tiff")),
              Path("good_out.tiff"));
}

TEST_F(GcpRectifyTest, ThePictureItselfIsNeverTheOutput)
{
    const QString source = Path("self.tif");
    ASSERT_TRUE(GcpWritePicture(source, 8, 6, 1, GDT_Byte));
    const GcpAffine affine;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // Source and target are the same path. Creating the output would wipe the picture, so the call
    // has to refuse before that.
    EXPECT_TRUE(RectifyImageByGdalGcps(GcpAffinePoints(affine, 8, 6), source, xmin, xmax, ymin, ymax, source).isEmpty());
    const GcpPicture still = GcpReadPicture(source);
    // Also keeps the index below valid, as an unopened picture has width 0 and no values.
    ASSERT_EQ(still.width, 8);
    EXPECT_EQ(still.values[0][7], GcpPictureValue(GDT_Byte, 7, 0, 0));
}

TEST_F(GcpRectifyTest, AnOutputThatCannotBeMadeGivesAnEmptyResult)
{
    const QString source = Path("blocked.tif");
    ASSERT_TRUE(GcpWritePicture(source, 8, 6, 1, GDT_Byte));
    const GcpAffine affine;
    const std::vector<GDAL_GCP> points = GcpAffinePoints(affine, 8, 6);
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;

    // The default path is checked before anything is read: a folder of that name refuses it.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("blocked_Resample.tiff")));
    EXPECT_TRUE(RectifyImageByGdalGcps(points, source, xmin, xmax, ymin, ymax).isEmpty());
    // The folder has to survive: the refusal must not remove what is in the way.
    EXPECT_TRUE(QFileInfo(Path("blocked_Resample.tiff")).isDir());

    // A given path is used as it is; a missing folder makes the creation fail.
    zr::items::ClearLastMessage();
    const QString nowhere = Path("missing/out.tiff");
    EXPECT_TRUE(RectifyImageByGdalGcps(points, source, xmin, xmax, ymin, ymax, nowhere).isEmpty());
    EXPECT_TRUE(zr::items::LastMessage().contains(QLatin1String("Cannot write the rectified picture")))
        << zr::items::LastMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(GcpRectifyTest, APalettePictureKeepsItsColours)
{
    const QString source = Path("palette.tif");
    ASSERT_TRUE(GcpWritePicture(source, 8, 6, 1, GDT_Byte));
    {
        // Update mode adds the table to the file already written; it is on disk once GDALClose
        // returns.
        GDALDatasetH ds = GDALOpen(QFile::encodeName(source).constData(), GA_Update);
        ASSERT_NE(ds, nullptr);
        GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
        const GDALColorEntry red{200, 10, 20, 255};
        GDALSetColorEntry(table, 3, &red);
        // The band takes its own copy, so the table made here is still the test's to destroy.
        GDALSetRasterColorTable(GDALGetRasterBand(ds, 1), table);
        GDALDestroyColorTable(table);
        GDALClose(ds);
    }
    const GcpAffine affine;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    const QString written =
        RectifyImageByGdalGcps(GcpAffinePoints(affine, 8, 6), source, xmin, xmax, ymin, ymax, Path("palette_out.tiff"));
    ASSERT_FALSE(written.isEmpty());
    GDALDatasetH out = GDALOpen(QFile::encodeName(written).constData(), GA_ReadOnly);
    ASSERT_NE(out, nullptr);
    // The table and its entries belong to the open dataset, so they are read before GDALClose.
    GDALColorTableH table = GDALGetRasterColorTable(GDALGetRasterBand(out, 1));
    ASSERT_NE(table, nullptr);
    const GDALColorEntry* e = GDALGetColorEntry(table, 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->c1, 200);
    EXPECT_EQ(e->c2, 10);
    EXPECT_EQ(e->c3, 20);
    GDALClose(out);
}
