/*
 * Checks VoxelModel on models built in memory: cell storage and range, interpolation, gradient,
 * class lookups and the mapping between indices and x coordinates, as well as the message texts.
 * MakeModel fills a grid from a function of the cell indices, so the expected results can be
 * worked out by hand. The null value is the common answer for a cell, point or mapping that has no
 * result. Most checks are tables of cases run through one loop, with a text or the input printed
 * on failure.
 */
#include "VoxelTestSupport.h"
#include "scene3d/voxel/VoxelModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

using namespace zr::scene3d::voxel;
using zr::scene3d::CVector3f;
using zr::scene3d::D3DBox;
using voxeltest::MakeModel;

TEST(VoxelModel, NewModelIsEmpty)
{
    const VoxelModel m;
    EXPECT_EQ(m.GridType, kRegularGrid);
    EXPECT_EQ(m.SurfaceMode, kNoSurface);
    EXPECT_EQ(m.CellCount(), 0u);
    // The extent and the range start inverted, the maximum far below the minimum, so the first
    // value compared with them replaces both ends.
    EXPECT_EQ(m.Extent.maxX, -9999999999.9);
    EXPECT_EQ(m.Extent.minZ, 9999999999.9);
    EXPECT_EQ(m.Min, 3.4e38);
    EXPECT_EQ(m.Max, -3.4e38);
    EXPECT_FALSE(m.HasNodeRelief);
    // With counts of zero even cell (0, 0, 0) is outside, so the lookup must answer before it
    // touches the empty buffer.
    EXPECT_EQ(m.GetValue(0, 0, 0), kVoxelNull);
}

TEST(VoxelModel, ValuesAreOneBufferWithRowViews)
{
    VoxelModel m = MakeModel(3, 2, 2, 1.0, [](int i, int j, int k) { return i + 10.0 * j + 100.0 * k; });
    ASSERT_EQ(m.Values.size(), 12u);
    // The index is i + nx · (j + ny · k), here 2 + 3 · (1 + 2 · 1) = 11. Row takes j and k, so
    // Row(1, 1) begins at 3 · 3 = 9.
    EXPECT_EQ(m.Index(2, 1, 1), 11u);
    const auto row = m.Row(1, 1);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], 110);
    EXPECT_EQ(row.data(), m.Values.data() + 9);
    // The row is a view, so this writes into the model itself, to cell (2, 0, 1), which held 102.
    m.Row(0, 1)[2] = -5;
    EXPECT_EQ(m.GetValue(2, 0, 1), -5);
    for (const auto& [i, j, k] : {std::tuple{-1, 0, 0}, {3, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0, 2}})
        EXPECT_EQ(m.GetValue(i, j, k), kVoxelNull) << i << "," << j << "," << k;
    // Writing through a row does not go through the model, so the range is computed again here.
    // The maximum is 2 + 10 + 100 = 112.
    m.ComputeRange();
    EXPECT_EQ(m.Min, -5);
    EXPECT_EQ(m.Max, 112);

    // Counts whose product wraps around 2^64 hold no cells.
    for (const auto& [x, y, z] : {std::tuple{1 << 30, 1 << 30, 1 << 30}, {(1 << 30) + 1, 1 << 30, 1 << 4}}) {
        // The first product is 2^90, which wraps to 0. The second is 2^64 + 2^34 and wraps to
        // 2^34, a believable count, so testing the product for zero would not be enough.
        VoxelModel tooBig;
        tooBig.nx = x;
        tooBig.ny = y;
        tooBig.nz = z;
        EXPECT_EQ(tooBig.CellCount(), 0u);
        EXPECT_FALSE(tooBig.AllocateValues());
        EXPECT_TRUE(tooBig.Values.empty());
    }
}

// Cell values stand at the cell centres (i + 0.5).
TEST(VoxelModel, InterpolateAtCellCentres)
{
    // A linear field: trilinear blending reproduces it wherever the eight
    // centres around a point are valid.
    const VoxelModel lin = MakeModel(3, 3, 3, 1.0, [](int i, int j, int k) { return i + 10.0 * j + 100.0 * k; });
    // The generating function moved by half a cell, because the value of cell i stands at i + 0.5.
    // At (1.25, 1.75, 1.0) it gives 0.75 + 12.5 + 50 = 63.25.
    const auto field = [](double p, double q, double r) { return (p - 0.5) + 10 * (q - 0.5) + 100 * (r - 0.5); };

    // Holds 10, null, 40 in cells of size 2. From p = 1.75 the valid centres at 0.5 and 2.5 are
    // 2.5 and 1.5 units away, which gives the squared distances 6.25 and 2.25 in the table.
    VoxelModel gap = MakeModel(3, 1, 1, 2.0, [](int i, int, int) { return i == 1 ? kVoxelNull : 10.0 + 15 * i; });
    // The codes run from 1 to 16 without repeating, so a returned code tells exactly which cell
    // was read.
    VoxelModel litho = MakeModel(4, 2, 2, 1.0, [](int i, int j, int k) { return 1.0 + i + 4 * j + 8 * k; });
    litho.GridType = kLithologyGrid;

    struct Case {
        const char* what;
        const VoxelModel* model;
        double p, q, r, expected;
    };
    const Case cases[] = {
        {"a cell's centre gives its value", &lin, 1.5, 0.5, 2.5, 201},
        {"the first cell's centre", &lin, 0.5, 0.5, 0.5, 0},
        {"the last cell's centre (upper corners outside)", &lin, 2.5, 2.5, 2.5, 222},
        {"halfway between two centres: their mean", &lin, 1.0, 0.5, 0.5, 0.5},
        {"a point inside the lattice of centres", &lin, 1.25, 1.75, 1.0, field(1.25, 1.75, 1.0)},
        {"the lower half of the first cell takes the first value", &gap, 0.2, 0.5, 0.5, 10},
        {"a removed cell's centre: its two neighbours by inverse distance", &gap, 1.5, 0.5, 0.5, 25},
        {"beside a removed cell, weights by squared distance in world units", &gap, 1.75, 0.5, 0.5,
         (10.0 / 6.25 + 40.0 / 2.25) / (1 / 6.25 + 1 / 2.25)},
        {"within one cell outside the grid", &gap, -0.4, 0.5, 0.5, 10},
        {"farther than one cell from every valid cell", &gap, -1.0, 0.5, 0.5, kVoxelNull},
        {"far beyond the grid", &lin, 50, 1, 1, kVoxelNull},
        {"lithology: the code of the cell holding the point", &litho, 2.7, 0.2, 0.9, 3},
        {"lithology codes never blend", &litho, 1.99, 1.5, 1.01, 1 + 1 + 4 + 8},
        {"lithology outside the grid", &litho, 4.0, 0.5, 0.5, kVoxelNull},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.model->InterpolateAt(c.p, c.q, c.r), c.expected, 1e-9) << c.what;
}

TEST(VoxelModel, GradientAtTheCellHoldingThePoint)
{
    const VoxelModel row = MakeModel(3, 1, 1, 1.0, [](int i, int, int) { return std::pow(2.0, i); }); // 1 2 4
    struct Case {
        double p;
        float x, length;
    };
    // Differences point to falling values and are neither halved nor scaled;
    // at the border the clamped neighbour is the cell itself.
    const Case cases[] = {{1.2, -1.0f, 3.0f}, {0.9, -1.0f, 1.0f}, {2.9, -1.0f, 2.0f}, {-3.0, -1.0f, 1.0f}};
    // The return value is the length before g is scaled to a unit vector. At p = 1.2 the cell is 1
    // and the difference is 1 - 4 = -3, so the length is 3 and g.x is -1. The point -3.0 is
    // clamped to cell 0, where 1 - 2 = -1.
    for (const Case& c : cases) {
        CVector3f g;
        EXPECT_FLOAT_EQ(row.GetGradient(g, c.p, 0.5, 0.5), c.length) << c.p;
        EXPECT_FLOAT_EQ(g.x, c.x) << c.p;
        EXPECT_EQ(g.y, 0.0f);
        EXPECT_EQ(g.z, 0.0f);
    }
    const VoxelModel one = MakeModel(1, 1, 1, 1.0, [](int, int, int) { return 7.0; });
    // Starts non-zero to show that g is overwritten. In a single cell both neighbours are the cell
    // itself, so the length is 0 and there is no direction to scale.
    CVector3f g{1, 1, 1};
    EXPECT_EQ(one.GetGradient(g, 0.5, 0.5, 0.5), 0.0f);
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.z, 0.0f);
}

TEST(VoxelModel, ClassLookups)
{
    VoxelModel m;
    m.ClassColors = {0x0000FF, 0x00FF00};
    // One more break than colours: class n lies between breaks n and n + 1. The texture coordinate
    // is the middle of the class, (n + 0.5) / 2, so 0.25 and 0.75. The lowest break, 0, has no
    // class below it and belongs to the first.
    m.ClassBreaks = {0, 10, 20};
    VoxelModel none;
    struct Case {
        const VoxelModel* model;
        double v;
        std::uint32_t colour;
        double t;
    };
    const Case cases[] = {
        {&m, 10, 0x0000FF, 0.25}, // a shared break belongs to the lower class
        {&m, 20, 0x00FF00, 0.75},   {&m, 0, 0x0000FF, 0.25},  {&m, 15, 0x00FF00, 0.75},
        {&m, -1, 0xFFFFFF, -1},     {&m, 20.5, 0xFFFFFF, -1}, {&m, kVoxelNull, 0xFFFFFF, -1},
        {&none, 5, 0xFFFFFF, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.model->GetClassColor(c.v), c.colour) << c.v;
        EXPECT_EQ(c.model->GetClassTexCoord(c.v), c.t) << c.v;
    }
}

TEST(VoxelModel, IndexMapsOfTheThreeGridTypes)
{
    VoxelModel rect;
    rect.GridType = kRectilinearGrid;
    rect.nx = 2;
    // Cells 10 and 20 wide, whose mean is the dx of 15. Outside the nodes the nearest cell's width
    // continues: index 3 gives 30 + 20 = 50, and index -0.5 gives -5.
    rect.XNodes = {0, 10, 30};
    rect.x0 = 0;
    rect.dx = 15;
    VoxelModel reg;
    reg.nx = 4;
    reg.x0 = 100;
    reg.dx = 25;
    VoxelModel odd = reg;
    // Origin and spacing stay valid, so the null results below come from the grid type alone.
    odd.GridType = 5;
    VoxelModel noNodes = rect;
    noNodes.XNodes.clear();

    struct Case {
        const char* what;
        const VoxelModel* m;
        double index, coord;
    };
    const Case toX[] = {
        {"inside a cell", &rect, 1.5, 20},         {"below the first node", &rect, -0.5, -5},
        {"beyond the last node", &rect, 3, 50},    {"on a node", &rect, 1, 10},
        {"the last node", &rect, 2, 30},           {"regular", &reg, 1.5, 137.5},
        {"other grid type", &odd, 1, kVoxelNull}, {"rectilinear without nodes", &noNodes, 1, kVoxelNull},
    };
    for (const Case& c : toX)
        EXPECT_DOUBLE_EQ(c.m->IndexToX(c.index), c.coord) << c.what;

    // The same struct read the other way: coord is now the input and index the expected result.
    const Case toIndex[] = {
        {"a node maps to the upper boundary of the lower cell", &rect, 1, 10},
        {"beyond the last node", &rect, 2.5, 40},
        {"below the first node", &rect, -0.5, -5},
        {"inside the second cell", &rect, 1.5, 20},
        {"the first node", &rect, 0, 0},
        {"regular", &reg, 1.5, 137.5},
        {"other grid type", &odd, kVoxelNull, 1},
        {"rectilinear without nodes", &noNodes, kVoxelNull, 1},
    };
    for (const Case& c : toIndex)
        EXPECT_DOUBLE_EQ(c.m->XToIndex(c.coord), c.index) << c.what;
    // NaN compares false with every node, so a search by comparisons needs an answer for finding
    // no cell.
    EXPECT_EQ(rect.XToIndex(std::nan("")), kVoxelNull);

    // Index 1.5 lies at x = 20, and 20 / 15 is its index on an even grid of spacing dx. On a
    // regular grid the index comes back unchanged.
    EXPECT_DOUBLE_EQ(rect.RegularIndexX(1.5), 20.0 / 15.0);
    EXPECT_DOUBLE_EQ(reg.RegularIndexX(1.5), 1.5);
}

TEST(VoxelModel, Messages)
{
    EXPECT_EQ(VoxelReadMessage(VoxelReadResult::NotFound, "a.zrvox"), "The voxel file not found\na.zrvox");
    EXPECT_EQ(VoxelReadMessage(VoxelReadResult::Damaged, "a.zrvox"), "The voxel file a.zrvox is damaged.");
    // NotVoxel shares the wording of Damaged, so only LastReadResult tells the two apart.
    EXPECT_EQ(VoxelReadMessage(VoxelReadResult::NotVoxel, "a.grd"), "The voxel file a.grd is damaged.");
    // Cancelling is the user's own choice, and the empty text leaves a caller nothing to show.
    EXPECT_TRUE(VoxelReadMessage(VoxelReadResult::Cancelled, "a").isEmpty());
    EXPECT_EQ(VoxelWriteMessage("b.zrvox"), "The voxel file b.zrvox could not be written.");
    EXPECT_EQ(LithologyLegendMessage("l.lith"), "The lithology legend l.lith cannot be read.");
}

} // namespace
