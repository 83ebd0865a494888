// The native grid as written: its bytes, its header statistics, and reading
// it back.
#include "GridTestFiles.h"
#include "TestSupport.h"
#include "libs/raster/GridFile.h"
#include <cmath>
#include <gtest/gtest.h>

using gridtest::Bytes;
using namespace zr;

namespace {

// Grids built in memory go through WriteNativeGrid into a scratch folder, and the result is judged
// by exact bytes, by file size or by loading it again with ReadGridFile. ComputeGridStatistics is
// also called directly, for inputs with too few valid nodes to give a spread. The remaining tests
// cover refused writes, which must report an error and leave nothing at the path, and writing over
// a longer file.
TEST(NativeGridWrite, BytesOfASmallGrid)
{
    // 3 x 2, one null: valid 1 2 3 5 9 -> mean 4, deviations -3 -2 -1 1 5,
    // squares 40 over n - 1 = 4 -> deviation sqrt(10).
    const double nul = -99.0;
    const GridGeometry geo{3, 2, 500.25, -20.5, 2.5, 4.0, nul};
    const std::vector<double> values{1, 2, 3, nul, 5, 9};
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("out.grd"));
    QString error;
    ASSERT_TRUE(WriteNativeGrid(path, geo, values, &error)) << error.toStdString();

    Bytes want;
    want.text("Zoral_1.0").zeros(21);
    want.i32(3).i32(2).f64(500.25).f64(-20.5).f64(2.5).f64(4.0).f64(nul);
    // The order matters: valid count before null count, then maximum before minimum, mean and
    // deviation.
    want.i32(5).i32(1).f64(9).f64(1).f64(4).f64(std::sqrt(10.0));
    for (double v : values)
        want.f64(v);
    EXPECT_EQ(gridtest::ReadFile(path).toHex(), want.data().toHex());
}

TEST(NativeGridWrite, SizeOfA100By80Grid)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("100x80.grd"));
    std::vector<double> values(100 * 80);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i) * 0.5;
    ASSERT_TRUE(WriteNativeGrid(path, {100, 80, 0, 0, 1, 1, kSurferNullValue}, values));
    // The header takes 118 bytes: 30 for the padded name, 8 for the size, 40 for the geometry and
    // null, 40 for the statistics. The 8000 doubles add 64000.
    EXPECT_EQ(QFileInfo(path).size(), 64118);

    GridRaster g;
    ASSERT_TRUE(ReadGridFile(path, g).Ok());
    EXPECT_EQ(g.kind, GridFileNative);
    // Multiples of 0.5 are exact in binary, so the values and extremes can be compared without
    // tolerance.
    EXPECT_EQ(g.values, values);
    EXPECT_EQ(g.header.validCount, 8000);
    EXPECT_EQ(g.header.nullCount, 0);
    EXPECT_EQ(g.header.zMax, 3999.5);
    EXPECT_EQ(g.header.zMin, 0.0);
    EXPECT_DOUBLE_EQ(g.header.mean, 1999.75);
}

TEST(NativeGridWrite, StatisticsWithFewValidNodes)
{
    const struct {
        const char* name;
        std::vector<double> values;
        // Count, maximum, minimum, mean, deviation. Without a valid node the maximum stays below
        // the minimum; with one, the deviation is 0 although n - 1 is 0.
        GridStatistics want;
    } cases[] = {
        {"no valid node", {-1, -1}, {0, -3.4e38, 3.4e38, 0, 0}},
        {"one valid node", {-1, 7.5}, {1, 7.5, 7.5, 7.5, 0}},
        // The exact comparison: a value a hair from the null is valid here.
        {"exact null only", {-1, -1 + 1e-9}, {1, -1 + 1e-9, -1 + 1e-9, -1 + 1e-9, 0}},
        {"not a number counts as missing", {std::nan(""), 2, 4}, {2, 4, 2, 3, std::sqrt(2.0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GridStatistics s = ComputeGridStatistics(c.values, -1);
        EXPECT_EQ(s.validCount, c.want.validCount);
        EXPECT_EQ(s.zMax, c.want.zMax);
        EXPECT_EQ(s.zMin, c.want.zMin);
        EXPECT_DOUBLE_EQ(s.mean, c.want.mean);
        EXPECT_DOUBLE_EQ(s.stdDev, c.want.stdDev);
    }
}

TEST(NativeGridWrite, RefusesWhatItCannotWriteAndLeavesNoFile)
{
    zrtest::ScratchDir dir;
    // Six values fit 3 x 2. They also equal -3 times -2, so comparing the product with the count
    // would not catch the negative size.
    const std::vector<double> six(6, 1.0);
    const struct {
        const char* name;
        QString path;
        GridGeometry geo;
    } cases[] = {
        {"values do not match the size", dir.File(QStringLiteral("a.grd")), {4, 2, 0, 0, 1, 1, -1}},
        {"negative size", dir.File(QStringLiteral("b.grd")), {-3, -2, 0, 0, 1, 1, -1}},
        {"folder that does not exist", dir.File(QStringLiteral("no/such/c.grd")), {3, 2, 0, 0, 1, 1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(WriteNativeGrid(c.path, c.geo, six, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
}

TEST(NativeGridWrite, ReplacesAnExistingFile)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("r.grd"));
    // The old content is far longer than the new grid, so any bytes left behind would show in the
    // size.
    ASSERT_TRUE(gridtest::WriteFile(path, QByteArray(100000, 'x')));
    ASSERT_TRUE(WriteNativeGrid(path, {1, 1, 0, 0, 1, 1, -1}, std::vector<double>{3}));
    // 118 header bytes plus one double.
    EXPECT_EQ(QFileInfo(path).size(), 126);
}

} // namespace
