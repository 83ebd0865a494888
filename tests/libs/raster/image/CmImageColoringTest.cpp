// Colouring a grid through a template: classes, boundaries, nulls, the two
// transforms, and templates that cannot be used.
#include "ImageTestFiles.h"
#include "libs/raster/image/CmImage.h"

#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

using namespace imagetest;

namespace coloring {

constexpr double kNoData = -9999.0;
const std::vector<std::array<int, 3>> kThree = {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}};

struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

using CmImageColoring = Fixture;

QRgb Pixel(const CmImage& image, int col, int row)
{
    return image.ColoredImage().pixel(col, row);
}

} // namespace coloring
using namespace coloring;

// Values 0 .. 6 with three colours: boundaries 0, 2, 4, 6; a value on a
// boundary belongs to the class above it, the maximum to the top class.
TEST_F(CmImageColoring, ValuesTakeTheColourOfTheirClassAndNullsAreTransparent)
{
    const QString grid = WriteGrid(path("g.asc"), {{0, 1.99, 2, 3}, {4, 5.5, 6, kNoData}});
    CmImage image;
    image.SetColorTemplatePath(WriteTemplate(path("t.tbl"), kThree));
    ASSERT_TRUE(image.LoadImage(grid)) << image.GetLastError().toStdString();
    ASSERT_TRUE(image.IsGrdImg());
    ASSERT_EQ(image.GetColorCount(), 3);
    EXPECT_EQ(image.Levels(), (std::vector<double>{0, 2, 4, 6}));

    struct Case {
        int col, row;
        QRgb expected;
    } cases[] = {
        {0, 0, qRgb(255, 0, 0)}, {1, 0, qRgb(255, 0, 0)}, {2, 0, qRgb(0, 255, 0)}, {3, 0, qRgb(0, 255, 0)},
        {0, 1, qRgb(0, 0, 255)}, {1, 1, qRgb(0, 0, 255)}, {2, 1, qRgb(0, 0, 255)}, {3, 1, qRgba(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(image, c.col, c.row), c.expected) << "node " << c.col << "," << c.row;

    // The template bytes and colours agree, red first.
    const unsigned char* bytes = image.GetClrTmpl();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ((std::vector<int>(bytes, bytes + 9)), (std::vector<int>{255, 0, 0, 0, 255, 0, 0, 0, 255}));
    EXPECT_EQ(image.GetColors()[1], (CLRRGB{0, 255, 0}));
}

// Whatever the transform, the class ranges ascend and tile the grid's range:
// minimum + every upper bound == every lower bound + maximum.
TEST_F(CmImageColoring, ClassRangesTileTheValueRangeForBothTransforms)
{
    std::vector<std::vector<double>> rows(6, std::vector<double>(7));
    double v = 0;
    for (auto& r : rows)
        for (double& x : r) {
            x = v * v; // skewed, so equalisation differs from linear
            v += 1;
        }
    rows[2][3] = kNoData;
    const QString grid = WriteGrid(path("g.asc"), rows);
    const QString tbl = WriteTemplate(path("t.tbl"), {{{0, 0, 0}}, {{50, 50, 50}}, {{100, 100, 100}},
                                                      {{150, 150, 150}}, {{200, 200, 200}}});
    for (int transform : {CmImage::kTransformLinear, CmImage::kTransformEqualize}) {
        SCOPED_TRACE(transform);
        CmImage image;
        image.m_nTransform = transform;
        image.SetColorTemplatePath(tbl);
        ASSERT_TRUE(image.LoadImage(grid));
        const CGrdData& g = image.GetGrdData();
        std::vector<double> uppers{g.GetMinData()}, lowers;
        for (int i = 0; i < image.GetColorCount(); ++i) {
            double lo = 0, hi = 0;
            image.GetGrdRangeForClrIndex(i, lo, hi);
            EXPECT_LE(lo, hi);
            uppers.push_back(hi);
            lowers.push_back(lo);
        }
        lowers.push_back(g.GetMaxData());
        EXPECT_EQ(uppers, lowers);
        EXPECT_EQ(uppers.front(), 0.0);
        EXPECT_EQ(uppers.back(), 41.0 * 41.0);
        // Every valid node is coloured opaque.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 7; ++c)
                EXPECT_EQ(qAlpha(Pixel(image, c, r)), (r == 2 && c == 3) ? 0 : 255);
    }
    // Equalisation puts more classes where the values crowd (the low end).
    CmImage linear, equal;
    linear.SetColorTemplatePath(tbl);
    equal.SetColorTemplatePath(tbl);
    equal.m_nTransform = CmImage::kTransformEqualize;
    ASSERT_TRUE(linear.LoadImage(grid) && equal.LoadImage(grid));
    double lo = 0, linUpper = 0, eqUpper = 0;
    linear.GetGrdRangeForClrIndex(0, lo, linUpper);
    equal.GetGrdRangeForClrIndex(0, lo, eqUpper);
    EXPECT_LT(eqUpper, linUpper);
}

TEST_F(CmImageColoring, OneColourAndAFlatGridColourEveryNode)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;
        std::vector<std::array<int, 3>> colours;
    } cases[] = {
        {"one colour", {{1, 2}, {3, 4}}, {{{10, 20, 30}}}},
        {"flat grid", {{5, 5}, {5, 5}}, kThree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmImage image;
        image.SetColorTemplatePath(WriteTemplate(path("t.tbl"), c.colours));
        ASSERT_TRUE(image.LoadImage(WriteGrid(path("g.asc"), c.rows)));
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(qAlpha(Pixel(image, col, r)), 255);
    }
}

// A template that cannot be used is reported and leaves the colours, the
// boundaries and the coloured image as they were.
TEST_F(CmImageColoring, UnusableTemplateChangesNothing)
{
    const QString grid = WriteGrid(path("g.asc"), {{0, 1}, {2, 3}});
    CmImage image;
    image.SetColorTemplatePath(WriteTemplate(path("good.tbl"), kThree));
    ASSERT_TRUE(image.LoadImage(grid));
    const std::vector<zr::ColorRef> colours = image.Colours();
    const std::vector<double> levels = image.Levels();
    const QImage before = image.ColoredImage().copy();

    struct Case {
        const char* name;
        QByteArray text; // empty: no file at all
    } cases[] = {
        {"missing file", {}},
        {"unknown header", "{ hue sat val }\n1 2 3\n"},
        {"header only", "{   red  green   blue  }\n"},
        {"rows not numbers", "{   red  green   blue  }\nx y z\n"},
        {"binary junk", QByteArray("\x00\xff\x10\x80", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tbl = path("bad.tbl");
        QFile::remove(tbl);
        if (!c.text.isEmpty())
            WriteFile(tbl, c.text);
        image.SetColorTemplatePath(tbl);
        EXPECT_FALSE(image.OpenDefaultColorTemplate());
        EXPECT_FALSE(image.GetLastError().isEmpty());
        EXPECT_EQ(image.Colours(), colours);
        EXPECT_EQ(image.Levels(), levels);
        EXPECT_EQ(image.ColoredImage(), before);
    }
}

// Re-applying a template re-colours with the transform set since the load.
TEST_F(CmImageColoring, OpenDefaultColorTemplateAppliesTemplateAndTransform)
{
    const QString grid = WriteGrid(path("g.asc"), {{0, 1, 2, 100}});
    CmImage image;
    image.SetColorTemplatePath(WriteTemplate(path("a.tbl"), kThree));
    ASSERT_TRUE(image.LoadImage(grid));
    EXPECT_EQ(Pixel(image, 2, 0), qRgb(255, 0, 0)); // linear: 2 is in the lowest third

    image.SetColorTemplatePath(WriteTemplate(path("b.tbl"), {{{1, 1, 1}}, {{2, 2, 2}}}));
    image.m_nTransform = CmImage::kTransformEqualize;
    ASSERT_TRUE(image.OpenDefaultColorTemplate());
    EXPECT_EQ(image.GetColorCount(), 2);
    EXPECT_EQ(Pixel(image, 0, 0), qRgb(1, 1, 1));
    EXPECT_EQ(Pixel(image, 3, 0), qRgb(2, 2, 2));
    EXPECT_EQ(Pixel(image, 2, 0), qRgb(2, 2, 2)); // equalised: the upper half of the nodes
}

// A grid built in memory becomes a grid image; an empty colour list leaves
// every node transparent rather than failing.
TEST_F(CmImageColoring, GridBuiltInMemoryAndEmptyColourList)
{
    CGrdData grid;
    grid.SetCols(2);
    grid.SetRows(1);
    grid.SetXCellSize(1);
    grid.SetYCellSize(1);
    grid.SetNodataValue(kNoData);
    const double values[] = {10, 20};
    ASSERT_TRUE(grid.SetGrdData(values, 2));

    CmImage image;
    image.SetColorTemplate({zr::MakeColorRef(1, 0, 0), zr::MakeColorRef(2, 0, 0)});
    image.SetGrid(grid);
    EXPECT_EQ(image.IsGrdImg(), 1);
    EXPECT_TRUE(image.GetFilePath().isEmpty());
    EXPECT_EQ(Pixel(image, 0, 0), qRgb(1, 0, 0));
    EXPECT_EQ(Pixel(image, 1, 0), qRgb(2, 0, 0));

    image.SetColorTemplate({});
    EXPECT_EQ(image.GetColorCount(), 0);
    EXPECT_EQ(image.GetClrTmpl(), nullptr);
    EXPECT_TRUE(image.Levels().empty());
    EXPECT_EQ(qAlpha(Pixel(image, 0, 0)), 0);
    EXPECT_EQ(qAlpha(Pixel(image, 1, 0)), 0);
}
