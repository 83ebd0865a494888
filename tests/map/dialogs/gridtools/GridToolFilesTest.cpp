// The grid tools' file side: a rectangle clip does not depend on the drag's
// direction, expansion margins (square and per side), a polygon clip keeps
// exactly the nodes GDAL's rasterizer puts inside the same polygons, an
// empty clip is reported and writes nothing, a failed write leaves the old
// output alone, and the clip polygon file reads back through the reader.
#include "libs/linedb/CZoralMath.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/gridtools/GridToolFiles.h"
#include "platform/text/ZrLanguage.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zr::gridtools::GridToolStatus;

namespace {

// Runs the clip, expand, fill-null and clip-polygon-file functions against a scratch folder and
// judges them by what can be read back from disk. The clip and expand tests start from an
// in-memory grid with a distinct value at each node, so a node in an output can be traced to its
// place in the source. Polygon clips are compared with a mask that GDAL burns independently from
// the same rings. The cell size and south-west corner below are shared by the grid builder, the
// node mapping and the GDAL geotransform, which must agree for the comparison to line up.
constexpr double kGtCell = 10.0;
constexpr double kGtX0 = 1000.0;
constexpr double kGtY0 = 2000.0;

// A cols x rows grid without nulls: node value = 1 + row * cols + column
// (rows counted from the north).
CmImage GtSourceImage(int cols, int rows)
{
    CGrdData g;
    g.SetCols(cols);
    g.SetRows(rows);
    g.SetXCellSize(kGtCell);
    g.SetYCellSize(kGtCell);
    g.SetXllCorner(kGtX0);
    g.SetYllCorner(kGtY0);
    // Filled in storage order, so the index of a node fixes its value: in a 30 x 20 grid, row 2,
    // column 3 is index 63 and holds 64.
    std::vector<double> v(size_t(cols) * size_t(rows));
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = double(k + 1);
    EXPECT_TRUE(g.SetGrdData(std::move(v)));
    CmImage image;
    image.SetGrid(std::move(g));
    return image;
}

CGrdData GtReadGrid(const QString& path)
{
    CGrdData g;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT; after
    // a failed read the caller goes on with whatever `g` holds.
    EXPECT_TRUE(g.ReadGrdData(path)) << path.toStdString();
    return g;
}

// The source nodes (row from the north * cols + column) that hold a value in
// `clip`, a grid on the same node lattice.
std::vector<char> GtKeptNodes(const CGrdData& clip, int cols, int rows)
{
    std::vector<char> kept(size_t(cols) * size_t(rows), 0);
    // The offset between the two corners is rounded to whole cells, since a corner read from a
    // file may be off in its last digits: 4.9999999 cells must count as 5, not 4.
    const int dc = int(std::lround((clip.GetXllCorner() - kGtX0) / kGtCell));
    const int dr = int(std::lround((clip.GetYllCorner() - kGtY0) / kGtCell)); // rows from the south
    for (int r = 0; r < clip.GetRows(); ++r) {
        const std::span<const double> row = clip.GetRow(r);
        for (int c = 0; c < clip.GetCols(); ++c) {
            if (!clip.IsValidateData(row[size_t(c)]))
                continue;
            // Rows are stored from the north while the corner is the southern one, so the row is
            // counted from the south first and turned round afterwards. With 45 source rows and a
            // 30-row clip starting 3 rows up, r = 0 gives southRow 32 and sr 12.
            const int southRow = dr + (clip.GetRows() - 1 - r);
            const int sc = dc + c, sr = rows - 1 - southRow;
            // Keeps the index inside `kept` if a clip reaches past the source lattice.
            if (sc >= 0 && sc < cols && sr >= 0 && sr < rows)
                kept[size_t(sr) * size_t(cols) + size_t(sc)] = 1;
        }
    }
    return kept;
}

// GDAL's rasterizer over the same nodes (pixel centres on the nodes): 1 where
// a node lies inside the polygons under the even-odd rule (one geometry of
// several rings).
std::vector<char> GtGdalInside(const std::vector<std::vector<Point2d>>& polygons, int cols, int rows)
{
    GDALAllRegister();
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDatasetH ds = GDALCreate(mem, "", cols, rows, 1, GDT_Byte, nullptr);
    // The origin is the outer corner of the north-west pixel, half a cell beyond the node both
    // ways, and the negative last term makes rows run south. For 45 rows that is (995, 2445),
    // which puts the centre of the first pixel on the node (1000, 2440).
    double gt[6] = {kGtX0 - kGtCell / 2, kGtCell, 0.0, kGtY0 + (rows - 1) * kGtCell + kGtCell / 2, 0.0, -kGtCell};
    GDALSetGeoTransform(ds, gt);
    std::vector<OGRGeometryH> geoms;
    for (const auto& ring : polygons) {
        OGRGeometryH poly = OGR_G_CreateGeometry(wkbPolygon);
        OGRGeometryH lr = OGR_G_CreateGeometry(wkbLinearRing);
        for (const Point2d& p : ring)
            OGR_G_AddPoint_2D(lr, p.x, p.y);
        // The rings in the tests do not repeat their first point, and an OGR linear ring is closed
        // by adding it again.
        OGR_G_AddPoint_2D(lr, ring.front().x, ring.front().y);
        // The polygon takes ownership of the ring here, so only the polygons are destroyed further
        // down.
        OGR_G_AddGeometryDirectly(poly, lr);
        geoms.push_back(poly);
    }
    int band = 1;
    // A node in the outline alone collects 1 and counts as inside; a node that also lies in the
    // hole ring collects 1 + 1 = 2, and the parity test below makes it outside.
    std::vector<double> burn(geoms.size(), 1.0);
    // Each ring burns by adding 1; an odd count is inside.
    char* opts[] = {const_cast<char*>("MERGE_ALG=ADD"), nullptr};
    EXPECT_EQ(GDALRasterizeGeometries(ds, 1, &band, int(geoms.size()), geoms.data(), nullptr, nullptr, burn.data(),
                                      opts, nullptr, nullptr),
              CE_None);
    std::vector<unsigned char> pixels(size_t(cols) * size_t(rows));
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, cols, rows, pixels.data(), cols, rows, GDT_Byte,
                           0, 0),
              CE_None);
    for (OGRGeometryH g : geoms)
        OGR_G_DestroyGeometry(g);
    GDALClose(ds);
    std::vector<char> inside(pixels.size());
    for (size_t k = 0; k < pixels.size(); ++k)
        inside[k] = char(pixels[k] % 2);
    return inside;
}

class GridToolFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The empty-clip test compares an English message, so the language is fixed for the test
        // and the previous one put back in TearDown.
        oldLanguage = zr::GetLanguage();
        zr::SetLanguage(1);
    }
    void TearDown() override { zr::SetLanguage(oldLanguage); }
    int oldLanguage = 1;
    zrtest::ScratchDir dir;
};

TEST_F(GridToolFilesTest, RectangleDraggedEitherWayClipsToTheSameBounds)
{
    const CmImage source = GtSourceImage(30, 20);
    // `a` is the north-west corner and `b` the south-east one. The four drags below join the two
    // diagonals in both directions, and each output is named after the corner the drag ends on.
    const zr::model::D2DPoint a(kGtX0 + 42.0, kGtY0 + 151.0), b(kGtX0 + 187.5, kGtY0 + 33.0);
    struct Drag {
        zr::model::D2DPoint from, to;
        const char* name;
    };
    const Drag drags[] = {{a, b, "se.grd"}, {b, a, "nw.grd"},
                          {{a.x, b.y}, {b.x, a.y}, "ne.grd"}, {{b.x, a.y}, {a.x, b.y}, "sw.grd"}};
    std::vector<CGrdData> grids;
    for (const Drag& d : drags) {
        const MASKGRID m = zr::gridtools::ClipRectangleFromPoints(dir.File(d.name), d.from, d.to);
        EXPECT_DOUBLE_EQ(m.minX, kGtX0 + 42.0);
        EXPECT_DOUBLE_EQ(m.maxX, kGtX0 + 187.5);
        EXPECT_DOUBLE_EQ(m.minY, kGtY0 + 33.0);
        EXPECT_DOUBLE_EQ(m.maxY, kGtY0 + 151.0);
        // ASSERT, because the checks after the loop index grids[0] and need every drag to have
        // produced a grid.
        ASSERT_TRUE(zr::gridtools::ClipGridToFile(source, m).Ok()) << d.name;
        grids.push_back(GtReadGrid(m.outputPath));
    }
    // Nodes 5..18 across, 4..15 up.
    EXPECT_EQ(grids[0].GetCols(), 14);
    EXPECT_EQ(grids[0].GetRows(), 12);
    // The corner of the clip is its first kept node, not the edge of the drag: 42 moves up to the
    // node at 50 and 33 to the one at 40. On the far sides 187.5 falls back to 180 and 151 to 150.
    EXPECT_DOUBLE_EQ(grids[0].GetXllCorner(), kGtX0 + 50.0);
    EXPECT_DOUBLE_EQ(grids[0].GetYllCorner(), kGtY0 + 40.0);
    for (const CGrdData& g : grids) {
        EXPECT_EQ(g.Geometry().columns, grids[0].Geometry().columns);
        EXPECT_EQ(g.Geometry().rows, grids[0].Geometry().rows);
        EXPECT_DOUBLE_EQ(g.GetXllCorner(), grids[0].GetXllCorner());
        EXPECT_DOUBLE_EQ(g.GetYllCorner(), grids[0].GetYllCorner());
        // Equal sizes and corners could still hide shifted contents; as node values are distinct,
        // comparing them all rules that out.
        EXPECT_EQ(g.Values(), grids[0].Values());
    }
}

TEST_F(GridToolFilesTest, ExpandMarginsPerSideOrSquare)
{
    struct Case {
        int w, h;
        double px, py;
        bool eachSide;
        int columns, rows;
    };
    // The margins are nodes added on each of two opposite sides. In the first case 100 grows to
    // 120 and 50 to 60, the square takes 120, and the halves are (120 - 100) / 2 = 10 and (120 -
    // 50) / 2 = 35. In the fourth (101 - 50) / 2 gives 25. With separate sides, 12.9 and 9.99
    // percent come down to 12 and 4 whole nodes, and a negative or NaN percentage adds nothing.
    const Case cases[] = {
        {100, 50, 10, 10, false, 10, 35}, // s = max(120, 60) = 120
        {100, 50, 10, 10, true, 10, 5},
        {50, 100, 10, 10, false, 35, 10},
        {101, 50, 0, 0, false, 0, 25}, // odd difference: integer halves
        {100, 50, 12.9, 9.99, true, 12, 4},
        {100, 50, -5, std::nan(""), true, 0, 0},
    };
    for (const Case& c : cases) {
        const zr::gridtools::ExpandMargins m = zr::gridtools::ComputeExpandMargins(c.w, c.h, c.px, c.py, c.eachSide);
        EXPECT_EQ(m.columns, c.columns) << c.w << "x" << c.h << " " << c.px;
        EXPECT_EQ(m.rows, c.rows) << c.w << "x" << c.h << " " << c.px;
    }
}

TEST_F(GridToolFilesTest, ExpandOf100By50TenPercentSquareWrites120By120)
{
    const CmImage source = GtSourceImage(100, 50);
    const QString out = dir.File("expanded.grd");
    ASSERT_TRUE(zr::gridtools::ExpandGridToFile(source, 10.0, 10.0, false, out).Ok());
    const CGrdData g = GtReadGrid(out);
    EXPECT_EQ(g.GetCols(), 120);
    EXPECT_EQ(g.GetRows(), 120);
    // The corner moves out by the margins, 10 columns west and 35 rows south; the same margins on
    // the far sides make 10 + 100 + 10 and 35 + 50 + 35.
    EXPECT_DOUBLE_EQ(g.GetXllCorner(), kGtX0 - 10 * kGtCell);
    EXPECT_DOUBLE_EQ(g.GetYllCorner(), kGtY0 - 35 * kGtCell);
    // Only the source nodes hold values, so the added border must be null.
    EXPECT_EQ(g.GetValidDataCount(), 100 * 50);
    // The north-west node of the source sits 35 rows down and 10 columns in.
    EXPECT_DOUBLE_EQ(g.GetRow(35)[10], 1.0);
    // No .part file may remain after a successful write; hidden files are listed too, so that one
    // would not go unnoticed.
    EXPECT_TRUE(QDir(dir.Path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(GridToolFilesTest, PolygonClipKeepsTheNodesGdalRasterizesInside)
{
    constexpr int cols = 60, rows = 45;
    const CmImage source = GtSourceImage(cols, rows);
    // A concave outline with a hole, and a separate triangle; no vertex or
    // edge passes through a node.
    const auto at = [](double c, double r) { return Point2d{kGtX0 + c * kGtCell, kGtY0 + r * kGtCell}; };
    // Under the even-odd rule the second ring, lying within the first, cuts a hole, while the
    // third stands apart and adds its own area. Keeping nodes off the edges matters, because two
    // rasterizers may rightly disagree about a node exactly on one.
    const std::vector<std::vector<Point2d>> polygons = {
        {at(3.31, 2.17), at(40.73, 5.43), at(22.19, 18.61), at(44.37, 39.29), at(6.53, 31.77)},
        {at(10.41, 12.13), at(18.27, 14.71), at(12.83, 24.39)},
        {at(47.13, 3.37), at(58.61, 9.91), at(49.29, 30.47)},
    };
    const QString ply = dir.File("clip.ply");
    {
        QFile f(ply);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written as other tools write it: tabs and blanks, CR LF, names.
        for (size_t i = 0; i < polygons.size(); ++i) {
            f.write(QByteArray("poly ") + QByteArray::number(qulonglong(i + 1)) + " part\r\n");
            for (const Point2d& p : polygons[i])
                f.write(QByteArray::number(p.x, 'f', 6) + " \t " + QByteArray::number(p.y, 'f', 6) + "\r\n");
        }
    }
    struct Mode {
        int mode;
        const char* name;
    };
    for (const Mode m : {Mode{CmImage::kClipInside, "inside.grd"}, Mode{CmImage::kClipOutside, "outside.grd"}}) {
        const QString out = dir.File(m.name);
        ASSERT_TRUE(zr::gridtools::ClipGridByPolygonFile(source, ply, m.mode, out).Ok()) << m.name;
        const CGrdData clip = GtReadGrid(out);
        std::vector<char> expected = GtGdalInside(polygons, cols, rows);
        // Outside is the exact complement, so the nodes in the hole are expected to be kept in
        // this mode.
        if (m.mode == CmImage::kClipOutside)
            for (char& e : expected)
                e = e ? 0 : 1;
        const std::vector<char> kept = GtKeptNodes(clip, cols, rows);
        int differ = 0, inside = 0;
        for (size_t k = 0; k < kept.size(); ++k) {
            // Counts nodes wrongly kept as well as nodes wrongly dropped.
            differ += kept[k] != expected[k];
            inside += expected[k];
        }
        // Makes sure the mask is not nearly empty, in which case agreement would prove little. In
        // the outside mode this counts the expected nodes outside the polygons.
        EXPECT_GT(inside, 100) << m.name;
        EXPECT_EQ(differ, 0) << m.name;
        // Kept nodes keep their values.
        const int dc = int(std::lround((clip.GetXllCorner() - kGtX0) / kGtCell));
        // The source row, from the north, of the clip's first row. A 30-row clip starting 3 rows
        // from the south of the 45 gives 45 - 1 - 3 - 29 = 12, so its last row is source row 41.
        const int topRow = rows - 1 - int(std::lround((clip.GetYllCorner() - kGtY0) / kGtCell)) - (clip.GetRows() - 1);
        for (int r = 0; r < clip.GetRows(); ++r)
            for (int c = 0; c < clip.GetCols(); ++c) {
                const double v = clip.GetRow(r)[size_t(c)];
                if (clip.IsValidateData(v))
                    ASSERT_DOUBLE_EQ(v, double(1 + (topRow + r) * cols + dc + c));
            }
    }
}

TEST_F(GridToolFilesTest, EmptyClipIsReportedAndWritesNothing)
{
    const CmImage source = GtSourceImage(20, 20);
    const QString out = dir.File("empty.grd");
    // A polygon between nodes, and a rectangle beside the grid.
    const std::vector<std::vector<Point2d>> between = {
        {{kGtX0 + 11, kGtY0 + 11}, {kGtX0 + 19, kGtY0 + 11}, {kGtX0 + 15, kGtY0 + 19}}};
    // The triangle spans 11 to 19 both ways, between the node lines at 10 and 20, so it encloses
    // no node although it lies within the grid.
    const zr::gridtools::GridToolResult p = zr::gridtools::ClipGridByPolygons(source, between, 0, out);
    EXPECT_EQ(p.status, GridToolStatus::Empty);
    EXPECT_EQ(p.message, QStringLiteral("The clipped grid is empty!"));
    // The rectangle shares rows with the grid but ends 10 units west of its first column.
    const zr::gridtools::GridToolResult r = zr::gridtools::ClipGridToFile(
        source, zr::gridtools::ClipRectangleFromPoints(out, {kGtX0 - 50, kGtY0}, {kGtX0 - 10, kGtY0 + 90}));
    EXPECT_EQ(r.status, GridToolStatus::Empty);
    // Checked once after both calls, since both were given the same output path.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(GridToolFilesTest, FailuresAreReportedAndLeaveTheOldOutput)
{
    const CmImage source = GtSourceImage(20, 20);
    const QString out = dir.File("kept.grd");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes stand for an earlier output; the end of the test expects them unchanged.
        f.write("old");
    }
    // A valid polygon, so that the missing folder is the one reason for its call to fail.
    const std::vector<std::vector<Point2d>> square = {
        {{kGtX0 + 1, kGtY0 + 1}, {kGtX0 + 99, kGtY0 + 1}, {kGtX0 + 99, kGtY0 + 99}, {kGtX0 + 1, kGtY0 + 99}}};
    // A polygon the library refuses, a missing polygon file, an output
    // folder that does not exist, an image without a grid.
    const std::vector<std::vector<Point2d>> bad = {{{kGtX0, kGtY0}, {1e300, kGtY0}, {kGtX0, 1e300}}};
    const CmImage nothing;
    // Four of the calls are aimed at the existing file and two at a folder that does not exist.
    // They run in order before anything is checked, so the old contents must survive all of them.
    const zr::gridtools::GridToolResult results[] = {
        zr::gridtools::ClipGridByPolygons(source, bad, 0, out),
        zr::gridtools::ClipGridByPolygonFile(source, dir.File("missing.ply"), 0, out),
        zr::gridtools::ClipGridByPolygons(source, square, 0, dir.File("no/such/folder/x.grd")),
        zr::gridtools::FillNullToFile(nothing, out),
        zr::gridtools::ExpandGridToFile(nothing, 10, 10, true, out),
        zr::gridtools::ExpandGridToFile(source, 10, 10, true, dir.File("no/such/folder/x.grd")),
    };
    for (const auto& r : results) {
        EXPECT_EQ(r.status, GridToolStatus::Failed);
        EXPECT_FALSE(r.message.isEmpty());
    }
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_TRUE(QDir(dir.Path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(GridToolFilesTest, FillNullWritesAFilledGrid)
{
    CGrdData g;
    g.SetCols(5);
    g.SetRows(4);
    g.SetXCellSize(kGtCell);
    g.SetYCellSize(kGtCell);
    std::vector<double> v(20, 7.0);
    // Index 7 in a 5-column grid is row 1, column 2, an interior node with values all round it.
    v[7] = g.GetNodataValue();
    ASSERT_TRUE(g.SetGrdData(std::move(v)));
    CmImage source;
    source.SetGrid(std::move(g));
    const QString out = dir.File("filled.grd");
    ASSERT_TRUE(zr::gridtools::FillNullToFile(source, out).Ok());
    const CGrdData filled = GtReadGrid(out);
    EXPECT_EQ(filled.GetValidDataCount(), 20);
    // Every other node is 7, so any averaging of neighbours must give 7 here; the test does not
    // depend on how the fill weighs them.
    EXPECT_DOUBLE_EQ(filled.GetRow(1)[2], 7.0);
}

TEST_F(GridToolFilesTest, ClipPolygonFileReadsBackAndAFailedWriteSaysSo)
{
    // The fractions used are exact in binary, and the large, negative and mixed magnitudes would
    // show digits lost in the text.
    const std::vector<zr::model::D2DPoint> pts = {{1.5, 2.25}, {1000000.125, -3.0}, {-7.0, 4e6}};
    const QString path = dir.File("drawn.ply");
    QString error;
    ASSERT_TRUE(zr::gridtools::WriteClipPolygonFile(path, pts, &error)) << error.toStdString();
    std::vector<std::vector<Point2d>> back;
    ASSERT_TRUE(CZoralMath::ReadPlyFile(path, back));
    ASSERT_EQ(back.size(), 1u);
    // The reader must give back as many points as were written, with no extra closing point.
    ASSERT_EQ(back[0].size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_DOUBLE_EQ(back[0][i].x, pts[i].x);
        EXPECT_DOUBLE_EQ(back[0][i].y, pts[i].y);
    }
    // The folder is missing, so the write must return false and name the file in the error text.
    EXPECT_FALSE(zr::gridtools::WriteClipPolygonFile(dir.File("no/such/drawn.ply"), pts, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("drawn.ply")));
}

} // namespace
