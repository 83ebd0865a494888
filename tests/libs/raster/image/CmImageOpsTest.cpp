// The grid tools of a grid image: rectangle and polygon clipping, making an
// image from a grid, expanding and filling null nodes.
#include "libs/linedb/CZoralMath.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace imgops {

constexpr double kNull = -9999.0;

// A grid of `cols` x `rows` nodes with the given values (northernmost row
// first), south-west node at (x0, y0), cells dx by dy.
CGrdData MakeGrid(int cols, int rows, const std::vector<double>& values, double x0 = 0.0, double y0 = 0.0,
                  double dx = 1.0, double dy = 1.0)
{
    CGrdData g;
    g.SetNodataValue(kNull);
    g.SetXCellSize(dx);
    g.SetYCellSize(dy);
    g.SetXllCorner(x0);
    g.SetYllCorner(y0);
    g.SetCols(cols);
    g.SetRows(rows);
    EXPECT_TRUE(g.SetGrdData(values.data(), qsizetype(values.size())));
    return g;
}

// Value 100 * (row from the south) + column: any node tells where it came from.
double Code(int c, int k)
{
    return 100.0 * k + c;
}
CGrdData CodedGrid(int cols, int rows, double x0 = 0.0, double y0 = 0.0, double dx = 1.0, double dy = 1.0)
{
    std::vector<double> v;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            v.push_back(Code(c, rows - 1 - r));
    return MakeGrid(cols, rows, v, x0, y0, dx, dy);
}

// Value of node (column c, row-from-south k).
double At(const CGrdData& g, int c, int k)
{
    return g.GetOrigData()[size_t(g.GetRows() - 1 - k) * size_t(g.GetCols()) + size_t(c)];
}

CmImage ImageOf(CGrdData g)
{
    CmImage image;
    image.SetColorTemplate({zr::MakeColorRef(1, 2, 3), zr::MakeColorRef(4, 5, 6)});
    image.SetGrid(std::move(g));
    return image;
}

// ---------------------------------------------------------------- rectangle

struct RectCase {
    const char* name;
    MASKGRID mask;
    int c0, c1, k0, k1; // expected kept columns and rows (from the south); c1 < c0 for none
};

TEST(CmImageMaskRect, KeepsExactlyTheNodesInside)
{
    // 6 x 5 nodes, origin (100, 200), cells 10 by 20.
    const CmImage source = ImageOf(CodedGrid(6, 5, 100.0, 200.0, 10.0, 20.0));
    const RectCase cases[] = {
        {"bounds on nodes are inside", {"", 110, 140, 220, 260}, 1, 4, 1, 3},
        {"bounds between nodes", {"", 105, 135, 215, 245}, 1, 3, 1, 2},
        {"bounds given the other way round", {"", 135, 105, 245, 215}, 1, 3, 1, 2},
        {"larger than the grid", {"", -1e9, 1e9, -1e9, 1e9}, 0, 5, 0, 4},
        {"a single node", {"", 150, 150, 280, 280}, 5, 5, 4, 4},
        {"west of the grid", {"", 0, 99, 200, 280}, 1, 0, 1, 0},
        {"north of the grid", {"", 100, 150, 281, 400}, 1, 0, 1, 0},
        {"between two columns", {"", 111, 119, 200, 280}, 1, 0, 1, 0},
    };
    for (const RectCase& t : cases) {
        SCOPED_TRACE(t.name);
        CmImage result;
        ASSERT_TRUE(CmImage::CreateMaskImg(&source, &result, t.mask));
        const CGrdData& g = result.GetGrdData();
        if (t.c1 < t.c0) {
            EXPECT_EQ(g.GetCols() * g.GetRows(), 0);
            continue;
        }
        ASSERT_EQ(g.GetCols(), t.c1 - t.c0 + 1);
        ASSERT_EQ(g.GetRows(), t.k1 - t.k0 + 1);
        EXPECT_DOUBLE_EQ(g.GetXllCorner(), 100.0 + 10.0 * t.c0);
        EXPECT_DOUBLE_EQ(g.GetYllCorner(), 200.0 + 20.0 * t.k0);
        EXPECT_DOUBLE_EQ(g.GetXCellSize(), 10.0);
        EXPECT_DOUBLE_EQ(g.GetYCellSize(), 20.0);
        for (int k = 0; k < g.GetRows(); ++k)
            for (int c = 0; c < g.GetCols(); ++c)
                EXPECT_EQ(At(g, c, k), Code(c + t.c0, k + t.k0)) << c << "," << k;
        // The result keeps the source's colours.
        EXPECT_EQ(result.GetColors(), source.GetColors());
    }
}

TEST(CmImageMaskRect, RefusesWhatItCannotClip)
{
    const CmImage source = ImageOf(CodedGrid(3, 3));
    CmImage empty;
    const double nan = std::nan("");
    struct {
        const char* name;
        const CmImage* src;
        MASKGRID mask;
    } cases[] = {
        {"no source", nullptr, {"", 0, 1, 0, 1}},
        {"empty source", &empty, {"", 0, 1, 0, 1}},
        {"not a number", &source, {"", nan, 1, 0, 1}},
        {"infinite", &source, {"", 0, INFINITY, 0, 1}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        CmImage result = ImageOf(CodedGrid(2, 2));
        EXPECT_FALSE(CmImage::CreateMaskImg(t.src, &result, t.mask));
        EXPECT_FALSE(result.GetLastError().isEmpty());
        EXPECT_EQ(result.GetGrdData().GetCols(), 2); // left as it was
    }
    EXPECT_FALSE(CmImage::CreateMaskImg(&source, nullptr, {"", 0, 1, 0, 1}));
}

// ---------------------------------------------------------------- polygons

// 9 x 8 nodes at the cell centres (x = c + 0.5, y = k + 0.5), so no node lies
// on an edge. A U-shaped polygon with a bar at the bottom, and a second
// polygon inside the bar that cuts a hole in it.
const std::vector<std::vector<Point2d>> kUWithHole = {
    {{0, 0}, {9, 0}, {9, 8}, {6, 8}, {6, 3}, {3, 3}, {3, 8}, {0, 8}},
    {{1, 1}, {8, 1}, {8, 2}, {1, 2}},
};
// Northernmost row first; '#' inside the region.
const char* const kUInside[] = {
    "###...###", "###...###", "###...###", "###...###", "###...###", "#########", "#.......#", "#########",
};

TEST(CmImageMaskPolygon, ClipModeKeepsInsideOrOutsideOfTheEvenOddRegion)
{
    const CmImage source = ImageOf(CodedGrid(9, 8, 0.5, 0.5));
    struct {
        int mode;
        char kept;
        int c0, k0, cols, rows; // expected bounding rectangle
    } cases[] = {
        {CmImage::kClipInside, '#', 0, 0, 9, 8},
        {CmImage::kClipOutside, '.', 1, 1, 7, 7},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.mode);
        CmImage result;
        ASSERT_TRUE(CmImage::CreateMaskImgFromPolygon(&source, &result, kUWithHole, t.mode));
        const CGrdData& g = result.GetGrdData();
        ASSERT_EQ(g.GetCols(), t.cols);
        ASSERT_EQ(g.GetRows(), t.rows);
        EXPECT_DOUBLE_EQ(g.GetXllCorner(), 0.5 + t.c0);
        EXPECT_DOUBLE_EQ(g.GetYllCorner(), 0.5 + t.k0);
        for (int k = 0; k < g.GetRows(); ++k)
            for (int c = 0; c < g.GetCols(); ++c) {
                const int sc = c + t.c0, sk = k + t.k0;
                const bool kept = kUInside[7 - sk][sc] == t.kept;
                EXPECT_EQ(At(g, c, k), kept ? Code(sc, sk) : kNull) << sc << "," << sk;
            }
    }
}

TEST(CmImageMaskPolygon, EdgesBelongToOneSideAndDegenerateRingsAreIgnored)
{
    // Nodes on integer coordinates; the square's west and south edges keep
    // their nodes, the east and north edges do not.
    const CmImage source = ImageOf(CodedGrid(6, 6));
    const std::vector<std::vector<Point2d>> polygons = {
        {{1, 1}, {4, 1}, {4, 4}, {1, 4}},
        {{0, 0}, {5, 5}},          // two vertices: no area
        {},                        // empty
    };
    CmImage result;
    ASSERT_TRUE(CmImage::CreateMaskImgFromPolygon(&source, &result, polygons, CmImage::kClipInside));
    const CGrdData& g = result.GetGrdData();
    ASSERT_EQ(g.GetCols(), 3);
    ASSERT_EQ(g.GetRows(), 3);
    EXPECT_DOUBLE_EQ(g.GetXllCorner(), 1.0);
    EXPECT_DOUBLE_EQ(g.GetYllCorner(), 1.0);
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(At(g, c, k), Code(c + 1, k + 1));

    // Two squares sharing an edge: every node along the shared edge is kept
    // once, none twice (which the even-odd rule would turn into a hole).
    const std::vector<std::vector<Point2d>> halves = {{{1, 1}, {3, 1}, {3, 4}, {1, 4}}, {{3, 1}, {4, 1}, {4, 4}, {3, 4}}};
    ASSERT_TRUE(CmImage::CreateMaskImgFromPolygon(&source, &result, halves, CmImage::kClipInside));
    ASSERT_EQ(result.GetGrdData().GetCols(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(At(result.GetGrdData(), 2, k), Code(3, k + 1));
}

TEST(CmImageMaskPolygon, NothingKeptOrBadInput)
{
    const CmImage source = ImageOf(CodedGrid(4, 4));
    CmImage result;
    // A polygon away from the grid keeps nothing inside: an empty grid.
    ASSERT_TRUE(CmImage::CreateMaskImgFromPolygon(&source, &result, {{{50, 50}, {60, 50}, {60, 60}}},
                                                  CmImage::kClipInside));
    EXPECT_EQ(result.GetGrdData().GetCols() * result.GetGrdData().GetRows(), 0);
    // No polygon at all: outside keeps everything.
    ASSERT_TRUE(CmImage::CreateMaskImgFromPolygon(&source, &result, {}, CmImage::kClipOutside));
    EXPECT_EQ(result.GetGrdData().GetCols(), 4);
    EXPECT_EQ(result.GetGrdData().GetRows(), 4);

    // Refused: unknown mode, vertices that are not numbers, no source.
    const double nan = std::nan("");
    CmImage kept = ImageOf(CodedGrid(2, 2));
    EXPECT_FALSE(CmImage::CreateMaskImgFromPolygon(&source, &kept, kUWithHole, 7));
    EXPECT_FALSE(CmImage::CreateMaskImgFromPolygon(&source, &kept, {{{0, 0}, {nan, 1}, {2, 0}}}, 0));
    EXPECT_FALSE(CmImage::CreateMaskImgFromPolygon(&source, &kept, {{{0, 0}, {INFINITY, 1}, {2, 0}}}, 0));
    EXPECT_FALSE(CmImage::CreateMaskImgFromPolygon(&source, &kept, {{{0, 0}, {1, -1e300}, {2, 0}}}, 1));
    EXPECT_FALSE(CmImage::CreateMaskImgFromPolygon(nullptr, &kept, kUWithHole, 0));
    EXPECT_EQ(kept.GetGrdData().GetCols(), 2);
    EXPECT_FALSE(kept.GetLastError().isEmpty());
}

// ---------------------------------------------------------------- CreateImage

TEST(CmImageCreate, TakesTheGridAndColoursAndRefusesAMismatch)
{
    const CmImage source = ImageOf(CodedGrid(4, 3, 10, 20, 2, 5));
    CmImage image;
    ASSERT_TRUE(image.CreateImage(source.GetGrdData(), source.GetColors(), source.GetWidth(), source.GetHeight()));
    EXPECT_EQ(image.IsGrdImg(), 1);
    EXPECT_EQ(image.GetColors(), source.GetColors());
    EXPECT_EQ(image.GetGrdData().Values(), source.GetGrdData().Values());
    EXPECT_DOUBLE_EQ(image.GetGrdData().GetXllCorner(), 10.0);
    EXPECT_DOUBLE_EQ(image.GetYCellSize(), 5.0);
    EXPECT_FALSE(image.ColoredImage().isNull());

    CmImage other;
    EXPECT_FALSE(other.CreateImage(source.GetGrdData(), source.GetColors(), 3, 3));
    EXPECT_FALSE(other.CreateImage(CGrdData(), source.GetColors(), 0, 0));
    EXPECT_EQ(other.IsGrdImg(), 0);
}

// ---------------------------------------------------------------- Expand

struct ExpandCase {
    int w, h;
    double px, py;
    bool eachSide; // false: make the result square
    int left, top;  // expected columns each side, rows top and bottom
    int cols, rows; // expected result
};

// The caller's arithmetic from the input size and the two percentages.
void ExpansionOf(int w, int h, double px, double py, bool eachSide, int& c, int& r)
{
    c = int(std::trunc(w * px / 100.0));
    r = int(std::trunc(h * py / 100.0));
    if (!eachSide) {
        const int s = std::max(w + 2 * c, h + 2 * r);
        c = (s - w) / 2;
        r = (s - h) / 2;
    }
}

TEST(CmImageExpand, AddsNullBordersAndWritesTheGrid)
{
    QTemporaryDir dir;
    const ExpandCase cases[] = {
        {100, 50, 10, 10, false, 10, 35, 120, 120},
        {100, 50, 10, 10, true, 10, 5, 120, 60},
        {4, 3, 0, 0, true, 0, 0, 4, 3},
        {5, 2, 50, 100, true, 2, 2, 9, 6},
        {3, 6, 0, 0, false, 1, 0, 5, 6}, // squaring rounds the halves down
    };
    int n = 0;
    for (const ExpandCase& t : cases) {
        SCOPED_TRACE(n);
        CmImage input = ImageOf(CodedGrid(t.w, t.h, 1000, 2000, 10, 20));
        CmImage image;
        ASSERT_TRUE(image.CreateImage(input.GetGrdData(), input.GetColors(), input.GetWidth(), input.GetHeight()));
        int c = 0, r = 0;
        ExpansionOf(input.GetWidth(), input.GetHeight(), t.px, t.py, t.eachSide, c, r);
        ASSERT_EQ(c, t.left);
        ASSERT_EQ(r, t.top);
        const QString out = dir.filePath(QStringLiteral("out%1.grd").arg(n++));
        ASSERT_TRUE(image.Expand(c, c, r, r, out, 1)) << image.GetLastError().toStdString();

        CGrdData read;
        ASSERT_TRUE(read.ReadGrdData(out));
        for (const CGrdData* g : {&read, &image.GetGrdData()}) {
            ASSERT_EQ(g->GetCols(), t.cols);
            ASSERT_EQ(g->GetRows(), t.rows);
            EXPECT_DOUBLE_EQ(g->GetXllCorner(), 1000.0 - 10.0 * c);
            EXPECT_DOUBLE_EQ(g->GetYllCorner(), 2000.0 - 20.0 * r);
            EXPECT_EQ(g->GetValidDataCount(), t.w * t.h);
            for (int k = 0; k < g->GetRows(); ++k)
                for (int cc = 0; cc < g->GetCols(); ++cc) {
                    const int sc = cc - c, sk = k - r;
                    const bool inside = sc >= 0 && sc < t.w && sk >= 0 && sk < t.h;
                    const double v = At(*g, cc, k);
                    if (inside)
                        ASSERT_EQ(v, Code(sc, sk)) << cc << "," << k;
                    else
                        ASSERT_EQ(g->IsValidateData(v), 0) << cc << "," << k;
                }
        }
    }
}

TEST(CmImageExpand, UnevenSidesGoWhereAsked)
{
    QTemporaryDir dir;
    CmImage image = ImageOf(CodedGrid(2, 2));
    ASSERT_TRUE(image.Expand(1, 3, 2, 0, dir.filePath("e.grd"), 0));
    const CGrdData& g = image.GetGrdData();
    ASSERT_EQ(g.GetCols(), 6);
    ASSERT_EQ(g.GetRows(), 4);
    EXPECT_DOUBLE_EQ(g.GetXllCorner(), -1.0);
    EXPECT_DOUBLE_EQ(g.GetYllCorner(), 0.0);
    EXPECT_EQ(At(g, 1, 0), Code(0, 0));
    EXPECT_EQ(At(g, 2, 1), Code(1, 1));
    EXPECT_EQ(g.IsValidateData(At(g, 1, 2)), 0); // the new rows are on top
}

TEST(CmImageExpand, RefusesHugeOrNegativeExpansionAndWritesNothing)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("x.grd");
    struct {
        const char* name;
        int l, r, t, b;
    } cases[] = {
        {"columns overflow an int", INT_MAX, INT_MAX, 0, 0},
        {"rows overflow an int", 0, 0, INT_MAX - 1, 2},
        {"too many nodes", 1 << 15, 1 << 15, 1 << 15, 1 << 15},
        {"negative", -1, 0, 0, 0},
        {"negative rows", 0, 0, 0, INT_MIN},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        CmImage image = ImageOf(CodedGrid(3, 2));
        EXPECT_FALSE(image.Expand(t.l, t.r, t.t, t.b, out, 1));
        EXPECT_FALSE(image.GetLastError().isEmpty());
        EXPECT_EQ(image.GetGrdData().GetCols(), 3);
        EXPECT_EQ(image.GetGrdData().GetRows(), 2);
        EXPECT_FALSE(QFile::exists(out));
    }
    CmImage empty;
    EXPECT_FALSE(empty.Expand(1, 1, 1, 1, out, 1));
    CmImage image = ImageOf(CodedGrid(3, 2));
    EXPECT_FALSE(image.Expand(1, 1, 1, 1, QString(), 1));
    // An unwritable path fails and leaves the image as it was.
    EXPECT_FALSE(image.Expand(1, 1, 1, 1, dir.filePath("no/such/folder/x.grd"), 1));
    EXPECT_EQ(image.GetGrdData().GetCols(), 3);
}

// ---------------------------------------------------------------- FillDummy

double Plane(double x, double y)
{
    return 2.0 * x - 3.0 * y + 7.0;
}

TEST(CmImageFill, FillsNullsFromTheValidNodes)
{
    // A plane on a 9 x 7 grid with cells 2 by 3; a null node inside is
    // surrounded symmetrically, so the weighting gives the plane's value.
    const int cols = 9, rows = 7;
    std::vector<double> v;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            v.push_back(Plane(10 + 2.0 * c, 20 + 3.0 * (rows - 1 - r)));
    struct {
        const char* name;
        int c, k;
        double tolerance;
    } cases[] = {
        {"centre", 4, 3, 1e-9},
        {"off centre", 2, 2, 1e-9},
        {"corner", 0, 0, 4.0}, // one-sided: between its neighbours' values
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<double> holed = v;
        holed[size_t(rows - 1 - t.k) * cols + t.c] = kNull;
        const CmImage source = ImageOf(MakeGrid(cols, rows, holed, 10, 20, 2, 3));
        CmImage result;
        ASSERT_TRUE(CmImage::FillDummy(&source, &result));
        const CGrdData& g = result.GetGrdData();
        ASSERT_EQ(g.GetValidDataCount(), cols * rows);
        EXPECT_NEAR(At(g, t.c, t.k), Plane(10 + 2.0 * t.c, 20 + 3.0 * t.k), t.tolerance);
        for (size_t i = 0; i < v.size(); ++i)
            if (holed[i] != kNull)
                ASSERT_EQ(g.GetOrigData()[i], v[i]); // valid nodes untouched
        EXPECT_EQ(result.GetColors(), source.GetColors());
    }
}

TEST(CmImageFill, WideGapsFillAndAllNullStaysNull)
{
    // One valid node in a grid far wider than the search reach: every node
    // ends up with its value, through several passes.
    {
        const int n = 4 * CmImage::kFillRadius + 3;
        std::vector<double> v(size_t(n) * n, kNull);
        v[0] = 42.0;
        const CmImage source = ImageOf(MakeGrid(n, n, v));
        CmImage result;
        ASSERT_TRUE(CmImage::FillDummy(&source, &result));
        ASSERT_EQ(result.GetGrdData().GetValidDataCount(), n * n);
        for (double x : result.GetGrdData().Values())
            ASSERT_NEAR(x, 42.0, 1e-9);
    }
    // Two values at the ends of a long row: the fill stays between them and
    // rises from one to the other.
    {
        const int n = 5 * CmImage::kFillRadius;
        std::vector<double> v(n, kNull);
        v.front() = 0.0;
        v.back() = 10.0;
        const CmImage source = ImageOf(MakeGrid(n, 1, v));
        CmImage result;
        ASSERT_TRUE(CmImage::FillDummy(&source, &result));
        const double* out = result.GetGrdData().GetOrigData();
        for (int i = 1; i < n; ++i) {
            ASSERT_GE(out[i], out[i - 1]) << i;
            ASSERT_LE(out[i], 10.0);
        }
    }
    // Every node null, or not a number: nothing to fill from.
    for (double fill : {kNull, std::nan("")}) {
        const CmImage source = ImageOf(MakeGrid(3, 2, std::vector<double>(6, fill)));
        CmImage result;
        ASSERT_TRUE(CmImage::FillDummy(&source, &result));
        EXPECT_EQ(result.GetGrdData().GetCols(), 3);
        EXPECT_EQ(result.GetGrdData().GetValidDataCount(), 0);
        EXPECT_TRUE(result.GetGrdData().IsNullGrd());
    }
    CmImage empty, result;
    EXPECT_FALSE(CmImage::FillDummy(&empty, &result));
    EXPECT_FALSE(CmImage::FillDummy(nullptr, &result));
    EXPECT_FALSE(result.GetLastError().isEmpty());
}

// ---------------------------------------------------------------- damaged grids

TEST(CmImageTools, RefuseGridsWithBrokenGeometry)
{
    QTemporaryDir dir;
    const double nan = std::nan("");
    struct {
        const char* name;
        double dx, dy, x0;
    } cases[] = {
        {"zero cell width", 0.0, 1.0, 0.0},
        {"negative cell height", 1.0, -1.0, 0.0},
        {"cell height not a number", 1.0, nan, 0.0},
        {"infinite origin", 1.0, 1.0, INFINITY},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        CGrdData g = CodedGrid(3, 3);
        g.SetXCellSize(t.dx);
        g.SetYCellSize(t.dy);
        g.SetXllCorner(t.x0);
        CmImage source;
        source.SetGrid(g);
        CmImage result = ImageOf(CodedGrid(2, 2));
        EXPECT_FALSE(CmImage::CreateMaskImg(&source, &result, {"", -10, 10, -10, 10}));
        EXPECT_FALSE(CmImage::CreateMaskImgFromPolygon(&source, &result, kUWithHole, CmImage::kClipInside));
        EXPECT_FALSE(CmImage::FillDummy(&source, &result));
        EXPECT_FALSE(result.CreateImage(g, {}, 3, 3));
        EXPECT_EQ(result.GetGrdData().GetCols(), 2);
        EXPECT_FALSE(source.Expand(1, 1, 1, 1, dir.filePath("x.grd"), 1));
        EXPECT_FALSE(QFile::exists(dir.filePath("x.grd")));
    }
}

} // namespace imgops
