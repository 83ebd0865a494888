// Reading grids and pictures into a surface layer and the geometry made
// from its node arrays, all without GL.
#include "SurfaceTestSupport.h"
#include "TestSupport.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/ParallelChunks.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/SurfaceGeometry.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace zr::scene3d;
using surfacetest::kFileNull;
using surfacetest::WriteGrid;
using surfacetest::WriteTemplate;

namespace {

// 3 × 3 nodes from (1000, 2000), 10 m cells; from the south 1 2 3 / 4 5 6 / 7 8 9.
const std::vector<double> kNineNorthFirst{7, 8, 9, 4, 5, 6, 1, 2, 3};

// The last message and the progress hooks are shared by the whole process, so the fixture resets
// them around each test; otherwise a message left by one test could satisfy a check in the next.
class SurfaceLoad : public ::testing::Test {
protected:
    void SetUp() override { zr::items::ClearLastMessage(); }
    // Some tests install hooks that capture their local variables by reference. Those are gone
    // once the test body returns, so the hooks must be removed before anything can call them.
    void TearDown() override { zr::items::SetProgressHooks({}); }

    // Colours the surface by its own elevations. Nothing is read yet: the caller may still change
    // fields, such as the colour grid, before LoadGrids. Method 1 gives linear class levels and 0
    // equalised ones.
    std::unique_ptr<C3DSurface> SelfColoured(const QString& grid, double low, double high, int method = 1)
    {
        auto s = std::make_unique<C3DSurface>();
        s->SurfaceGrid = grid;
        s->ColorGrid = grid;
        s->ColorTblName = WriteTemplate(dir.File(QStringLiteral("rgb.tbl")));
        s->RenderMethod = method;
        s->RangeMin = low;
        s->RangeMax = high;
        return s;
    }

    zrtest::ScratchDir dir;
};

std::vector<double> ToVector(const SurfaceArray<double>& a) { return {a.begin(), a.end()}; }

// The colour strip has one texel more than there are colours, because texel 0 is the grey one for
// values without a class. Class c sits in texel c + 1 and is addressed at its centre: with three
// colours class 0 is at 1.5 / 4 = 0.375, and grey at 0.5 / 4 = 0.125.
float ClassCoordinate(int cls, int colours) { return float((cls + 1.5) / (colours + 1.0)); }

} // namespace

TEST_F(SurfaceLoad, SelfColouredSurfaceKeepsRawColoursOfClippedNodesAndSkipsTheirCells)
{
    const QString grid = WriteGrid(dir, QStringLiteral("nine.grd"), 3, 3, kNineNorthFirst, 1000, 2000);
    // The range 2 to 8 cuts off just the values 1 and 9, which are the south-west and north-east
    // corner nodes, indices 0 and 8.
    const std::unique_ptr<C3DSurface> sMade = SelfColoured(grid, 2, 8);
    C3DSurface& s = *sMade;
    ASSERT_TRUE(s.LoadGrids());

    EXPECT_EQ(s.Rows, 3);
    EXPECT_EQ(s.Columns, 3);
    const double N = kSurfaceNull;
    // The file lists rows from the north, but the arrays begin in the south, so node (row, column)
    // is at row * 3 + column and the values come out in rising order.
    EXPECT_EQ(ToVector(s.Elevations), (std::vector<double>{N, 2, 3, 4, 5, 6, 7, 8, N}));
    // The colours follow the raw values, the clipped nodes included.
    EXPECT_EQ(ToVector(s.ColorValues), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The extent keeps the whole value range.
    EXPECT_EQ(s.Extent, D3DBox(1020, 1000, 2020, 2000, 9, 1));
    ASSERT_EQ(s.TemplateColors.size(), 3u);
    ASSERT_EQ(s.Boundaries.size(), 4u);
    EXPECT_DOUBLE_EQ(s.Boundaries.front(), 1);
    EXPECT_DOUBLE_EQ(s.Boundaries.back(), 9);

    // Only the two cells without a clipped corner are drawn, corners in the
    // order (j-1, k-1), (j, k-1), (j, k), (j-1, k).
    const SurfaceGeometry& g = s.Geometry();
    // Of the four cells, the one with node 0 and the one with node 8 are left out. The quad 1, 4,
    // 5, 2 is the south-east cell and 3, 6, 7, 4 the north-west one.
    EXPECT_EQ(std::vector<std::uint32_t>(g.quads.begin(), g.quads.end()),
              (std::vector<std::uint32_t>{1, 4, 5, 2, 3, 6, 7, 4}));
    // Vertices relative to the anchor, the extent's minimum corner.
    ASSERT_EQ(g.vertices.size(), 27u);
    // Node 5 is row 1, column 2, so it lies 2 * 10 = 20 east and 10 north of the corner, and its
    // elevation 6 less the minimum 1 gives 5. Small offsets keep their precision as floats, which
    // full map coordinates would lose.
    EXPECT_EQ(g.vertices[3 * 5 + 0], 20.0f);
    EXPECT_EQ(g.vertices[3 * 5 + 1], 10.0f);
    EXPECT_EQ(g.vertices[3 * 5 + 2], 5.0f);
    // One strip coordinate per node: classes 1-3, 4-6, 7-9 (linear levels).
    ASSERT_EQ(g.texCoordSize, 1);
    // Linear levels split 1 to 9 into three equal parts at about 3.67 and 6.33, so 3 still falls
    // in the first class and 7 is in the third.
    const int expectedClass[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(g.texCoords[size_t(i)], ClassCoordinate(expectedClass[i], 3)) << "node " << i;
    EXPECT_GT(s.GeometryGeneration(), 0u);
    EXPECT_EQ(s.UploadedGeneration(), 0u); // nothing uploaded without GL
}

TEST_F(SurfaceLoad, NullColoursShowTheGreyTexelAndEqualisedClassesCoverTheValues)
{
    // From the south: 1 null / null 3, and three colours for two values.
    const QString grid = WriteGrid(dir, QStringLiteral("g.grd"), 2, 2, {kFileNull, 3, 1, kFileNull});
    // The range 0 to 10 clips neither 1 nor 3, so the nulls here come from the file alone. Method
    // 0 asks for the equalised classes.
    const std::unique_ptr<C3DSurface> sMade = SelfColoured(grid, 0, 10, 0);
    C3DSurface& s = *sMade;
    ASSERT_TRUE(s.LoadGrids());
    const double N = kSurfaceNull;
    EXPECT_EQ(ToVector(s.ColorValues), (std::vector<double>{1, N, N, 3}));
    // Fewer values than colours still give one boundary more than colours.
    ASSERT_EQ(s.TemplateColors.size(), 3u);
    ASSERT_EQ(s.Boundaries.size(), 4u);
    const SurfaceGeometry& g = s.Geometry();
    for (int i : {1, 2})
        EXPECT_FLOAT_EQ(g.texCoords[size_t(i)], 0.5f / 4.0f) << "node " << i;
    for (int i : {0, 3})
        EXPECT_GT(g.texCoords[size_t(i)], 0.5f / 4.0f) << "node " << i;
    EXPECT_TRUE(g.quads.empty()); // the only cell has null corners
}

TEST(SurfaceClasses, StripCoordinateOfAValue)
{
    // The repeated 10 makes class 1 empty. The first class that holds a value wins and both ends
    // count as inside, so 10 goes to class 0, 15 to class 2 and 20 still to the last class.
    const std::vector<double> sorted{0, 10, 10, 20};
    // Here class 1 would run from 10 down to 5 and can hold nothing. The values 5 and 10 also lie
    // within class 2 (5 to 20), but class 0 comes first.
    const std::vector<double> unsorted{0, 10, 5, 20};
    struct Case {
        double value;
        const std::vector<double>* bounds;
        int cls; // -1: grey
    };
    const Case cases[] = {
        {-1, &sorted, -1},  {0, &sorted, 0},  {5, &sorted, 0},   {10, &sorted, 0},
        {15, &sorted, 2},   {20, &sorted, 2}, {20.5, &sorted, -1}, {kSurfaceNull, &sorted, -1},
        {7, &unsorted, 0},  {12, &unsorted, 2}, {5, &unsorted, 0},  {10, &unsorted, 0},
    };
    for (const Case& c : cases) {
        // The flag tells the function whether the boundaries ascend, so it has to match the array
        // passed: a search that relies on order could miss the right class in the unsorted one.
        const bool ascending = c.bounds == &sorted;
        const float want = c.cls < 0 ? 0.5f / 4.0f : ClassCoordinate(c.cls, 3);
        EXPECT_FLOAT_EQ(SurfaceClassCoordinate(c.value, c.bounds->data(), 3, ascending), want)
            << c.value << (ascending ? " sorted" : " unsorted");
    }
}

// A node is kept only while it lies less than 1e-5 outside the range; at exactly 1e-5 it becomes
// null. The tested limit is 0 in the first four cases, so that adding or subtracting 1e-5 brings
// in no rounding that would blur the edge.
TEST_F(SurfaceLoad, ClippingDropsNodesOneHundredThousandthBeyondTheRange)
{
    struct Case {
        const char* what;
        double low, high, value;
        bool kept;
    };
    const Case cases[] = {
        {"exactly 1e-5 below the minimum", 0, 100, -1e-5, false},
        {"half of it below the minimum", 0, 100, -0.5e-5, true},
        {"exactly 1e-5 above the maximum", -100, 0, 1e-5, false},
        {"half of it above the maximum", -100, 0, 0.5e-5, true},
        {"defaults keep only -1", -1, -1, -1, true},
        {"defaults drop everything else", -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        // The second node holds the minimum itself and so is within the range, which leaves the
        // grid a valid node even when the tested one is dropped.
        const QString grid = WriteGrid(dir, QStringLiteral("clip.grd"), 2, 1, {c.value, c.low});
        const std::unique_ptr<C3DSurface> sMade = SelfColoured(grid, c.low, c.high);
        C3DSurface& s = *sMade;
        ASSERT_TRUE(s.LoadGrids()) << c.what;
        EXPECT_EQ(s.Elevations[0] != kSurfaceNull, c.kept) << c.what;
    }
}

TEST_F(SurfaceLoad, NormalsOfFlatAndTiltedGridsAndTheNullNeighbour)
{
    // Flat: every node, edges and corners too, faces -z.
    const QString flat = WriteGrid(dir, QStringLiteral("flat.grd"), 4, 3, std::vector<double>(12, 5.0));
    const std::unique_ptr<C3DSurface> sMade = SelfColoured(flat, 0, 10);
    C3DSurface& s = *sMade;
    ASSERT_TRUE(s.LoadGrids());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const D3Point n = s.GetNodeNormal(r, c);
            EXPECT_DOUBLE_EQ(n.x, 0);
            EXPECT_DOUBLE_EQ(n.y, 0);
            EXPECT_DOUBLE_EQ(n.z, -1) << r << ", " << c;
        }
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(s.Geometry().normals[3 * i + 2], -1.0f);

    // A plane rising east by 0.5 per metre, with one node missing: its
    // neighbours keep the plane's normal instead of leaning towards a huge
    // null value.
    std::vector<double> tilted;
    // The rows are built from the north, and elevations rise 5 for each 10 m column, which is the
    // slope of 0.5. The missing node is at storage row 1, column 2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            tilted.push_back(r == 1 && c == 2 ? kFileNull : 5.0 * c);
    const QString plane = WriteGrid(dir, QStringLiteral("plane.grd"), 5, 4, tilted);
    const std::unique_ptr<C3DSurface> pMade = SelfColoured(plane, -100, 100);
    C3DSurface& p = *pMade;
    ASSERT_TRUE(p.LoadGrids());
    // The downward normal of a plane rising 0.5 eastwards is (0.5, 0, -1) divided by its length,
    // the root of 1.25, so about (0.447, 0, -0.894).
    const double k = 1.0 / std::sqrt(1.25);
    // Storage row 1 from the north is row 2 from the south.
    for (const auto& [row, column] : {std::pair{2, 1}, std::pair{2, 3}, std::pair{1, 2}, std::pair{1, 1}}) {
        const D3Point n = p.GetNodeNormal(row, column);
        EXPECT_NEAR(n.x, 0.5 * k, 1e-12) << row << ", " << column;
        EXPECT_NEAR(n.y, 0, 1e-12) << row << ", " << column;
        EXPECT_NEAR(n.z, -k, 1e-12) << row << ", " << column;
    }
}

TEST_F(SurfaceLoad, ColourGridIsSampledAtTheNodesOfTheSurface)
{
    const QString surface = WriteGrid(dir, QStringLiteral("s.grd"), 3, 3, kNineNorthFirst, 1000, 2000);
    std::vector<double> tens;
    for (double v : kNineNorthFirst)
        tens.push_back(v * 10);
    // Index 4 is the centre whether rows are counted from the north or the south, so this needs no
    // reordering.
    tens[4] = kFileNull; // the centre node has no colour
    const QString colour = WriteGrid(dir, QStringLiteral("c.grd"), 3, 3, tens, 1000, 2000);
    const std::unique_ptr<C3DSurface> sMade = SelfColoured(surface, 2, 9);
    C3DSurface& s = *sMade;
    // Replaces the colour grid that SelfColoured set to the surface itself; it has to happen
    // before LoadGrids, which reads both files.
    s.ColorGrid = colour;
    QStringList titles;
    int ends = 0;
    zr::items::ProgressHooks hooks;
    hooks.setTitle = [&titles](const QString& t) { titles << t; };
    hooks.end = [&ends] { ++ends; };
    zr::items::SetProgressHooks(hooks);
    ASSERT_TRUE(s.LoadGrids());
    EXPECT_TRUE(titles.contains(QStringLiteral("Read Surface Grid File")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Read Color Grid File")));
    EXPECT_GE(ends, 1);
    const double N = kSurfaceNull;
    ASSERT_EQ(s.ColorValues.size(), 9u);
    // A node hit exactly takes the node's value; the centre's window holds
    // its valid neighbours; a clipped node has no colour.
    EXPECT_EQ(s.ColorValues[0], N);
    EXPECT_EQ(s.ColorValues[1], 20);
    EXPECT_EQ(s.ColorValues[8], 90);
    // The exact mean depends on the weighting of the neighbours, so only the bounds are checked: a
    // value mixed from 10 to 90 has to lie between them.
    EXPECT_NE(s.ColorValues[4], N);
    EXPECT_GT(s.ColorValues[4], 10);
    EXPECT_LT(s.ColorValues[4], 90);
}

TEST_F(SurfaceLoad, AFailedReadLeavesTheLayerAsItWas)
{
    const QString grid = WriteGrid(dir, QStringLiteral("nine.grd"), 3, 3, kNineNorthFirst);
    const std::unique_ptr<C3DSurface> sMade = SelfColoured(grid, 0, 10);
    C3DSurface& s = *sMade;
    ASSERT_TRUE(s.LoadGrids());
    // The generation is noted after a good load, so that the end of the test can show that the
    // failed loads did not mark the geometry as changed.
    const std::uint64_t generation = s.GeometryGeneration();
    int ends = 0;
    zr::items::ProgressHooks hooks;
    hooks.end = [&ends] { ++ends; };
    zr::items::SetProgressHooks(hooks);

    // The surface grid can still be read in this case and only the colour grid fails, so what was
    // read first must not reach the layer before the rest has succeeded.
    s.ColorGrid = dir.File(QStringLiteral("missing.grd"));
    EXPECT_FALSE(s.LoadGrids());
    // Progress has to be ended on the failing path too, or a progress display would stay open.
    EXPECT_GE(ends, 1);
    s.SurfaceGrid = dir.File(QStringLiteral("missing.grd"));
    EXPECT_FALSE(s.LoadGrids());
    EXPECT_FALSE(zr::items::LastMessage().isEmpty());
    // RadioGrid 0 switches from the colour grid to the picture. The surface grid is made readable
    // again so that the picture is the only thing that can fail.
    s.RadioGrid = 0;
    s.SurfaceGrid = grid;
    s.ColorImage = dir.File(QStringLiteral("missing.png"));
    // Clearing the message left by the missing grid ensures that the text compared next comes from
    // the picture.
    zr::items::ClearLastMessage();
    EXPECT_FALSE(s.LoadGrids());
    EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("Failed to load the image!"));

    EXPECT_EQ(s.Rows, 3);
    EXPECT_EQ(s.ColorValues.size(), 9u);
    EXPECT_EQ(s.GeometryGeneration(), generation);
}

TEST_F(SurfaceLoad, PictureColouringStoresRgbaAndStretchesOverTheNodes)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    // One pixel with its own colour marks the top left corner, so a flipped picture or swapped
    // channels would show. PNG is lossless, so the exact values come back.
    picture.setPixelColor(0, 0, QColor(200, 100, 50));
    const QString png = dir.File(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(png));
    const QString grid = WriteGrid(dir, QStringLiteral("g.grd"), 4, 2, std::vector<double>(8, 1.0));

    C3DSurface s;
    s.SurfaceGrid = grid;
    s.RadioGrid = 0;
    s.ColorImage = png;
    s.RangeMin = 0;
    s.RangeMax = 2;
    ASSERT_TRUE(s.LoadGrids());
    EXPECT_EQ(s.ImageWidth, 3);
    EXPECT_EQ(s.ImageHeight, 2);
    ASSERT_EQ(s.ImagePixels.size(), 24u);
    // Three by two pixels of four bytes make 24, and every fourth byte from index 3 is alpha. The
    // picture has no alpha of its own, so it is expected opaque.
    for (size_t i = 3; i < 24; i += 4)
        EXPECT_EQ(s.ImagePixels[i], 255);
    EXPECT_EQ((std::vector<int>{s.ImagePixels[0], s.ImagePixels[1], s.ImagePixels[2]}),
              (std::vector<int>{200, 100, 50})); // the top row comes first
    EXPECT_TRUE(s.ColorValues.empty());
    EXPECT_TRUE(s.TemplateColors.empty());

    const SurfaceGeometry& g = s.Geometry();
    ASSERT_EQ(g.texCoordSize, 2);
    // Divided by the node counts: node (row 1, column 3) sits at (3/4, 1 - 1/2).
    EXPECT_FLOAT_EQ(g.texCoords[2 * 7], 0.75f);
    EXPECT_FLOAT_EQ(g.texCoords[2 * 7 + 1], 0.5f);
    EXPECT_FLOAT_EQ(g.texCoords[1], 1.0f);
    // Four by two nodes give three cells of four corners, all drawn because no node is null.
    EXPECT_EQ(g.quads.size(), 12u);
}

TEST(SurfaceGeometryBuild, SameArraysForAnyThreadCount)
{
    const int rows = 301, columns = 157;
    // A fixed seed repeats the same sequence, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> height(-50, 50);
    SurfaceArray<double> elevations(size_t(rows) * columns);
    SurfaceArray<double> colours(elevations.size());
    // Boundaries with a repeated one (an empty class), and colour values on
    // the boundaries now and then.
    const std::vector<double> bounds{-50, -20, 0, 0, 50};
    double smooth = 0;
    for (size_t i = 0; i < elevations.size(); ++i) {
        elevations[i] = i % 37 == 0 ? kSurfaceNull : height(random);
        // The walk moves at most 2.5 per node, so neighbours often share a class, and its limits
        // of 55 go beyond the outer boundaries of 50, so that some values can fall outside all
        // classes and show grey.
        smooth = std::clamp(smooth + height(random) * 0.05, -55.0, 55.0);
        // Every 41st node is null, and among the others every 13th takes one of the five
        // boundaries exactly, where the choice between two classes is most easily got wrong.
        colours[i] = i % 41 == 0 ? kSurfaceNull : i % 13 == 0 ? bounds[i % 5] : smooth;
    }
    SurfaceNodes nodes;
    nodes.rows = rows;
    nodes.columns = columns;
    nodes.cellWidth = 12.5;
    nodes.cellHeight = 7;
    nodes.zAnchor = -50;
    // The node description holds pointers and not copies, so the arrays must live, and keep their
    // size, until the geometry has been built.
    nodes.elevations = &elevations;
    nodes.colourValues = &colours;
    nodes.boundaries = &bounds;
    nodes.colourCount = 4;
    SurfaceGeometry one, many;
    // The thread count applies to the whole process, so it is saved and put back. No check that
    // could leave the test early stands between the change and the restoring.
    const int threads = zr::model::ParallelChunkThreads();
    zr::model::SetParallelChunkThreads(1);
    BuildSurfaceGeometry(nodes, one);
    zr::model::SetParallelChunkThreads(7);
    BuildSurfaceGeometry(nodes, many);
    zr::model::SetParallelChunkThreads(threads);
    // The arrays are compared for exact equality, without tolerance, so neither the values nor the
    // order of the quads may depend on how the rows were shared out.
    EXPECT_EQ(one.vertices, many.vertices);
    EXPECT_EQ(one.normals, many.normals);
    EXPECT_EQ(one.texCoords, many.texCoords);
    EXPECT_EQ(one.quads, many.quads);
    EXPECT_FALSE(one.quads.empty());
    for (std::uint32_t q : one.quads)
        ASSERT_NE(elevations[q], kSurfaceNull);
    // Each node's strip coordinate is its own class's, however its
    // neighbours fell.
    ASSERT_EQ(one.texCoords.size(), colours.size());
    // The single-value function serves as the reference. The repeated 0 still counts as ascending,
    // so the flag is true.
    for (size_t i = 0; i < colours.size(); ++i)
        ASSERT_EQ(one.texCoords[i], SurfaceClassCoordinate(colours[i], bounds.data(), 4, true)) << i;

    // Without colour values every node shows the grey texel of the strip.
    const SurfaceArray<double> none;
    // An empty array is passed and not a null pointer. There must still be one coordinate per
    // node, pointing at grey: four colours and the grey texel make five, and 0.5 / 5 = 0.1.
    nodes.colourValues = &none;
    SurfaceGeometry grey;
    BuildSurfaceGeometry(nodes, grey);
    ASSERT_EQ(grey.texCoords.size(), colours.size());
    for (float t : grey.texCoords)
        ASSERT_EQ(t, 0.5f / 5.0f);
}
