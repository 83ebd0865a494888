// Grids written by GDAL's own drivers in this process read to the values,
// nulls and node positions that GDAL reports for the same files.
#include "TestSupport.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/GridFile.h"
#include <QFile>
#include <gdal_priv.h>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>

using namespace zr;

namespace {

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

struct GdalGrid {
    int cols = 0;
    int rows = 0;
    double gt[6] = {};
    bool hasNodata = false;
    double nodata = 0.0;
    std::vector<double> values;  // GDAL's rows, top first
};

// A 9 x 7 grid with distinct values (exact in float32), a few nulls, and
// cells that are not square unless asked.
Dataset MakeSource(bool square)
{
    GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
    Dataset src(mem->Create("", 9, 7, 1, GDT_Float64, nullptr));
    double gt[6] = {1000.0, 10.0, 0.0, 5000.0, 0.0, square ? -10.0 : -4.0};
    src->SetGeoTransform(gt);
    GDALRasterBand* band = src->GetRasterBand(1);
    band->SetNoDataValue(-99999.0);
    std::vector<double> v(9 * 7);
    for (int i = 0; i < 63; ++i)
        v[size_t(i)] = (i % 11 == 4) ? -99999.0 : (i * 1.25 - 17.5) * ((i % 2) ? 1.0 : -3.0);
    v[10] = 123456.75;
    if (band->RasterIO(GF_Write, 0, 0, 9, 7, v.data(), 9, 7, GDT_Float64, 0, 0, nullptr) != CE_None)
        return nullptr;
    return src;
}

bool ReadWithGdal(const QString& path, GdalGrid& g)
{
    Dataset d(GDALDataset::FromHandle(GDALOpen(path.toUtf8().constData(), GA_ReadOnly)));
    if (!d)
        return false;
    g.cols = d->GetRasterXSize();
    g.rows = d->GetRasterYSize();
    if (d->GetGeoTransform(g.gt) != CE_None)
        return false;
    GDALRasterBand* band = d->GetRasterBand(1);
    int has = 0;
    g.nodata = band->GetNoDataValue(&has);
    g.hasNodata = has != 0;
    g.values.resize(size_t(g.cols) * g.rows);
    return band->RasterIO(GF_Read, 0, 0, g.cols, g.rows, g.values.data(), g.cols, g.rows, GDT_Float64, 0, 0,
                          nullptr)
           == CE_None;
}

struct DriverCase {
    const char* driver;
    GridFileType kind;
    bool square;
    // Where our node lies inside GDAL's pixel, in pixel units from its
    // top-left corner. The Surfer kinds store node positions, which GDAL
    // turns into pixels centred on the nodes; an Arc ASCII header gives the
    // outer corner of the lower-left cell, whose node is that cell's centre:
    // every kind puts the node in the middle of GDAL's pixel.
    double inPixelX;
    double inPixelY;
};

TEST(GridInterchange, GdalWrittenGridsReadAsGdalReadsThem)
{
    GDALAllRegister();
    const DriverCase cases[] = {
        {"GSAG", GridFileSurferText, false, 0.5, 0.5},
        {"GSBG", GridFileSurfer6Binary, false, 0.5, 0.5},
        {"GS7BG", GridFileSurfer7, false, 0.5, 0.5},
        {"AAIGrid", GridFileArcAscii, true, 0.5, 0.5},
    };
    zrtest::ScratchDir dir;
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.driver);
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(c.driver);
        ASSERT_NE(driver, nullptr);
        Dataset src = MakeSource(c.square);
        ASSERT_NE(src, nullptr);
        const QString path = dir.File(QStringLiteral("%1.grd").arg(QLatin1String(c.driver)));
        {
            Dataset out(driver->CreateCopy(path.toUtf8().constData(), src.get(), FALSE, nullptr, nullptr, nullptr));
            ASSERT_NE(out, nullptr);
        }
        GdalGrid theirs;
        ASSERT_TRUE(ReadWithGdal(path, theirs));
        ASSERT_LT(theirs.gt[5], 0.0);  // north up: GDAL's row 0 is the northernmost

        GridRaster ours;
        const GridReadResult r = ReadGridFile(path, ours);
        ASSERT_TRUE(r.Ok()) << r.english.toStdString();
        EXPECT_EQ(ours.kind, c.kind);
        ASSERT_EQ(ours.geometry.columns, theirs.cols);
        ASSERT_EQ(ours.geometry.rows, theirs.rows);
        EXPECT_NEAR(ours.geometry.cellWidth, theirs.gt[1], 1e-9);
        EXPECT_NEAR(ours.geometry.cellHeight, -theirs.gt[5], 1e-9);

        int nulls = 0;
        for (int row = 0; row < theirs.rows; ++row) {
            const double gdalY = theirs.gt[3] + (row + c.inPixelY) * theirs.gt[5];
            EXPECT_NEAR(ours.geometry.RowY(row), gdalY, 1e-6) << "row " << row;
            for (int col = 0; col < theirs.cols; ++col) {
                if (row == 0) {
                    const double gdalX = theirs.gt[0] + (col + c.inPixelX) * theirs.gt[1];
                    EXPECT_NEAR(ours.geometry.NodeX(col), gdalX, 1e-6) << "column " << col;
                }
                const double want = theirs.values[size_t(row) * theirs.cols + col];
                const double got = ours.Row(row)[size_t(col)];
                const bool gdalNull = theirs.hasNodata && (want == theirs.nodata || std::fabs(want) > 1e15);
                const bool ourNull = std::fabs(got - ours.geometry.nullValue) < 1e-7;
                EXPECT_EQ(ourNull, gdalNull) << "row " << row << " column " << col;
                if (!gdalNull) {
                    EXPECT_DOUBLE_EQ(got, want) << "row " << row << " column " << col;
                }
                nulls += ourNull;
            }
        }
        EXPECT_EQ(nulls, 6);
        EXPECT_EQ(ours.validCount, 63 - 6);

        // The grid in memory answers the same at the nodes.
        CGrdData grid;
        ASSERT_TRUE(grid.ReadGrdData(path));
        EXPECT_EQ(grid.GetValidDataCount(), 57);
        EXPECT_DOUBLE_EQ(grid.GetMaxData(), 123456.75);
        const double x = theirs.gt[0] + (2 + c.inPixelX) * theirs.gt[1];
        const double y = theirs.gt[3] + (3 + c.inPixelY) * theirs.gt[5];
        EXPECT_DOUBLE_EQ(grid.Interpolation_Near(x, y), theirs.values[3 * 9 + 2]);
    }
}

TEST(GridInterchange, HandWrittenArcAsciiGridsLandWhereGdalPutsThem)
{
    // Headers as other programs write them: corner or centre, any order and
    // letter case, tabs, no NODATA_value, separate cell width and height.
    const struct {
        const char* name;
        const char* header;
        double gdalGt[6];  // what gdalinfo reports for the file
    } cases[] = {
        {"corner with nodata",
         "ncols 4\nnrows 3\nxllcorner 500000\nyllcorner 4100000\ncellsize 25\nNODATA_value -9999\n",
         {500000, 25, 0, 4100075, 0, -25}},
        {"centre, upper case, another order",
         "NROWS 3\nCELLSIZE 25\nNCOLS 4\nYLLCENTER 4100012.5\nXLLCENTER 500012.5\n",
         {500000, 25, 0, 4100075, 0, -25}},
        {"tabs, no nodata", "ncols\t4\nnrows\t3\nxllcorner\t-120.5\nyllcorner\t35.25\ncellsize\t0.25\n",
         {-120.5, 0.25, 0, 36.0, 0, -0.25}},
        {"cells not square", "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ndx 2\ndy 5\n", {0, 2, 0, 15, 0, -5}},
    };
    GDALAllRegister();
    zrtest::ScratchDir dir;
    int fileNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.File(QStringLiteral("hand%1.asc").arg(++fileNumber));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.header);
        f.write("1 2 3 4\n5 6 7 8\n9 10 11 12\n");
        f.close();

        GdalGrid theirs;
        ASSERT_TRUE(ReadWithGdal(path, theirs));
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(theirs.gt[i], c.gdalGt[i], 1e-9) << "geotransform " << i;

        GridRaster ours;
        const GridReadResult r = ReadGridFile(path, ours);
        ASSERT_TRUE(r.Ok()) << r.english.toStdString();
        ASSERT_EQ(ours.geometry.columns, 4);
        ASSERT_EQ(ours.geometry.rows, 3);
        // Our nodes sit at the centres of GDAL's pixels, with GDAL's values.
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(ours.geometry.RowY(row), theirs.gt[3] + (row + 0.5) * theirs.gt[5], 1e-9) << "row " << row;
            for (int col = 0; col < 4; ++col) {
                if (row == 0) {
                    EXPECT_NEAR(ours.geometry.NodeX(col), theirs.gt[0] + (col + 0.5) * theirs.gt[1], 1e-9)
                        << "column " << col;
                }
                EXPECT_EQ(ours.Row(row)[size_t(col)], theirs.values[size_t(row) * 4 + col]);
            }
        }
        EXPECT_EQ(ours.validCount, 12);
        EXPECT_EQ(theirs.hasNodata, QByteArray(c.header).contains("NODATA"));
    }
}

TEST(GridInterchange, NativeGridWrittenHereReadsTheSameHere)
{
    // GDAL does not know the native kind; the round trip through our own
    // writer and reader must keep every value and null bit for bit.
    GDALAllRegister();
    Dataset src = MakeSource(false);
    ASSERT_NE(src, nullptr);
    std::vector<double> values(63);
    ASSERT_EQ(src->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 9, 7, values.data(), 9, 7, GDT_Float64, 0, 0, nullptr),
              CE_None);
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("n.grd"));
    const GridGeometry geo{9, 7, 1005.0, 4974.0, 10.0, 4.0, -99999.0};
    ASSERT_TRUE(WriteNativeGrid(path, geo, values));
    GridRaster ours;
    ASSERT_TRUE(ReadGridFile(path, ours).Ok());
    EXPECT_EQ(ours.values, values);
    EXPECT_EQ(ours.validCount, 57);
    EXPECT_EQ(ours.header.validCount, 57);
    EXPECT_EQ(ours.header.nullCount, 6);
}

} // namespace
