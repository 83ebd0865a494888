// The database rows of a voxel model: lines per layer of cells, rows y outer
// and x inner, cell centres (midpoints on rectilinear grids), null cells kept.
#include "scene3d/voxel/VoxelDatabaseRows.h"

#include "scene3d/voxel/VoxelModel.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zr::scene3d::voxel::kVoxelNull;
using zr::scene3d::voxel::VoxelModel;

// One layer's four columns; the same index in each vector belongs to the same cell.
struct Rows {
    std::vector<double> x, y, z, v;
};

// Sizes all four columns to the model's row count before the call, because FillVoxelDatabaseLine
// refuses columns of another length. A refused fill is recorded as a test failure, but the columns
// are still returned, so the caller's own comparisons run as well.
Rows Fill(const VoxelModel& m, int layer)
{
    const int n = zr::scene3d::voxel::VoxelDatabaseRowCount(m);
    Rows r{std::vector<double>(size_t(n)), std::vector<double>(size_t(n)), std::vector<double>(size_t(n)),
           std::vector<double>(size_t(n))};
    const auto centres = zr::scene3d::voxel::VoxelCentres(m);
    EXPECT_TRUE(zr::scene3d::voxel::FillVoxelDatabaseLine(m, centres, layer, r.x, r.y, r.z, r.v));
    return r;
}

// 3 x 2 x 2 cells of 10 x 20 x 5 from (1000, 2000, -50); cell (1, 1, 0) null.
VoxelModel Small()
{
    // Each value spells out its cell, so a misplaced row can be read from the number: 112 is i =
    // 2, j = 1, k = 1.
    VoxelModel m = voxeltest::MakeModel(3, 2, 2, 1.0, [](int i, int j, int k) {
        return i == 1 && j == 1 && k == 0 ? kVoxelNull : 100.0 * k + 10.0 * j + i;
    });
    m.x0 = 1000;
    m.y0 = 2000;
    m.z0 = -50;
    m.dx = 10;
    m.dy = 20;
    m.dz = 5;
    // Called after the last change to origin and cell size, which replace the unit cells the model
    // was made with.
    m.UpdateExtent();
    return m;
}

TEST(VoxelDatabaseRows, OneLineOfSixRowsPerLayerWithCentresAndNulls)
{
    const VoxelModel m = Small();
    EXPECT_EQ(zr::scene3d::voxel::VoxelDatabaseColumns(),
              (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Properties")}));
    ASSERT_EQ(zr::scene3d::voxel::VoxelDatabaseLineCount(m), 2);
    ASSERT_EQ(zr::scene3d::voxel::VoxelDatabaseRowCount(m), 6);
    EXPECT_EQ(zr::scene3d::voxel::VoxelDatabaseLineNumber(0), QStringLiteral("Z1"));
    EXPECT_EQ(zr::scene3d::voxel::VoxelDatabaseLineNumber(1), QStringLiteral("Z2"));

    // The first centre is half a cell from the origin: 1000 + 0.5 · 10 = 1005, 2000 + 0.5 · 20 =
    // 2010, -50 + 0.5 · 5 = -47.5.
    const Rows first = Fill(m, 0);
    EXPECT_EQ(first.x, (std::vector<double>{1005, 1015, 1025, 1005, 1015, 1025}));
    EXPECT_EQ(first.y, (std::vector<double>{2010, 2010, 2010, 2030, 2030, 2030}));
    EXPECT_EQ(first.z, std::vector<double>(6, -47.5));
    // The row of a cell is j · 3 + i, so the null cell (1, 1, 0) stands in row 4 and the rows
    // after it don't move up.
    EXPECT_EQ(first.v, (std::vector<double>{0, 1, 2, 10, kVoxelNull, 12}));
    const Rows second = Fill(m, 1);
    EXPECT_EQ(second.x, first.x);
    EXPECT_EQ(second.z, std::vector<double>(6, -42.5));
    EXPECT_EQ(second.v, (std::vector<double>{100, 101, 102, 110, 111, 112}));
}

TEST(VoxelDatabaseRows, RectilinearRowsAreTheMidpointsOfTheNodes)
{
    // Uniform nodes give the points of the regular model of the same edges;
    // uneven ones their own midpoints.
    VoxelModel regular = Small();
    VoxelModel rect = Small();
    rect.GridType = zr::scene3d::voxel::kRectilinearGrid;
    // Nodes are cell edges, one more than the cells on each axis: 4, 3 and 3 for 3 x 2 x 2 cells.
    rect.XNodes = {1000, 1010, 1020, 1030};
    rect.YNodes = {2000, 2020, 2040};
    rect.ZNodes = {-50, -45, -40};
    for (int layer : {0, 1}) {
        const Rows a = Fill(regular, layer), b = Fill(rect, layer);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
        EXPECT_EQ(a.v, b.v);
    }
    // x0, dx and the other regular fields still describe the old grid, so the values expected
    // below can come from the nodes alone.
    rect.XNodes = {0, 10, 30, 70};
    rect.YNodes = {0, 1, 5};
    rect.ZNodes = {-100, -20, 0};
    const Rows uneven = Fill(rect, 1);
    // Midpoints of unequal cells: (10 + 30) / 2 = 20 and (30 + 70) / 2 = 50 in x, (1 + 5) / 2 = 3
    // in y, (-20 + 0) / 2 = -10 for layer 1.
    EXPECT_EQ(uneven.x, (std::vector<double>{5, 20, 50, 5, 20, 50}));
    EXPECT_EQ(uneven.y, (std::vector<double>{0.5, 0.5, 0.5, 3, 3, 3}));
    EXPECT_EQ(uneven.z, std::vector<double>(6, -10));
}

TEST(VoxelDatabaseRows, ModelsWithoutRowsGiveNoLines)
{
    struct Case {
        const char* what;
        int gridType;
        bool dropNodes;
        bool dropValues;
    };
    const Case cases[] = {{"unknown grid type", 5, false, false},
                          {"rectilinear without nodes", zr::scene3d::voxel::kRectilinearGrid, true, false},
                          {"values missing", zr::scene3d::voxel::kRegularGrid, false, true}};
    for (const Case& c : cases) {
        VoxelModel m = Small();
        m.GridType = c.gridType;
        // Three values for twelve cells.
        if (c.dropValues)
            m.Values.resize(3);
        if (!c.dropNodes && c.gridType == zr::scene3d::voxel::kRectilinearGrid)
            m.XNodes = {0, 1, 2, 3};
        // Missing nodes are detected by the empty centres, the other two cases by a line count of
        // zero.
        if (c.gridType == zr::scene3d::voxel::kRectilinearGrid)
            EXPECT_TRUE(zr::scene3d::voxel::VoxelCentres(m).x.empty()) << c.what;
        else
            EXPECT_EQ(zr::scene3d::voxel::VoxelDatabaseLineCount(m), 0) << c.what;
        // The columns have the right length, so the refusal must come from the model. No cell of
        // Small() is given -1, so a write to v would show.
        std::vector<double> x(6), y(6), z(6), v(6, -1);
        EXPECT_FALSE(zr::scene3d::voxel::FillVoxelDatabaseLine(m, zr::scene3d::voxel::VoxelCentres(m), 0, x, y, z, v))
            << c.what;
        EXPECT_EQ(v, std::vector<double>(6, -1)) << c.what;
    }
    // A layer out of range, or columns of the wrong length, write nothing.
    const VoxelModel m = Small();
    const auto centres = zr::scene3d::voxel::VoxelCentres(m);
    std::vector<double> x(6), y(6), z(6), v(6, -1), shortV(5);
    // With two layers, 2 is the first index past the end and -1 the last before the start.
    EXPECT_FALSE(zr::scene3d::voxel::FillVoxelDatabaseLine(m, centres, 2, x, y, z, v));
    EXPECT_FALSE(zr::scene3d::voxel::FillVoxelDatabaseLine(m, centres, -1, x, y, z, v));
    EXPECT_FALSE(zr::scene3d::voxel::FillVoxelDatabaseLine(m, centres, 0, x, y, z, shortV));
    EXPECT_EQ(v, std::vector<double>(6, -1));
}

} // namespace
