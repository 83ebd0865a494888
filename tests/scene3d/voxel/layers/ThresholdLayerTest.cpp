// The threshold layer without GL: which cells it shows, the skin it makes
// from a model (geometry, colours, rectilinear nodes), a build that fails or
// is cancelled leaving the layer as it was, and the volume it reports.
#include "TestSupport.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DThreshold.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace threshold_layer_test {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;

// Four cells in a row: 1, 2, 3 and the null value.
VoxelModel Row()
{
    const double values[4] = {1.0, 2.0, 3.0, kVoxelNull};
    VoxelModel m = MakeModel(kRegularGrid, 4, 1, 1, 100, 200, -30, 10, 10, 5, [&](int i, int, int) { return values[i]; });
    // Three classes [0,1.5], [1.5,2.5], [2.5,3.5].
    m.ClassColors = {0x0000FF, 0x00FF00, 0xFF0000};
    m.ClassBreaks = {0.0, 1.5, 2.5, 3.5};
    return m;
}

std::vector<int> Selected(const VoxelFaceFlags& flags)
{
    std::vector<int> cells;
    for (std::size_t c = 0; c < flags.size(); ++c)
        if (flags[c] == kFaceAll)
            cells.push_back(int(c));
        else
            EXPECT_EQ(flags[c], 0) << c;
    return cells;
}

class ThresholdLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        RegisterThreshold3DLayer();
    }
    zrtest::ScratchDir dir;
};

TEST_F(ThresholdLayerTest, TheCellsBetweenTheThresholdsAreShownBothEndsIncluded)
{
    struct Case {
        double low, high;
        std::vector<int> cells;
    };
    const Case cases[] = {
        {3, 1, {}},                         // a low above the high: nothing
        {2, 3, {1, 2}},                     // both ends shown
        {1, 1, {0}},                        // one value
        {2.0000001, 2.9999999, {}},         // strictly between two values
        {0, 4294967294.0, {0, 1, 2}},       // just below the null value
        {0, 4294967295.0, {0, 1, 2, 3}},    // the null value is reached
        {4294967295.0, 1e300, {3}},         // only the null cell
    };
    const VoxelModel model = Row();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        VoxelFaceFlags flags;
        ASSERT_TRUE(MakeThresholdFlags(model, c.low, c.high, flags));
        ASSERT_EQ(flags.size(), 4u);
        EXPECT_EQ(Selected(flags), c.cells);

        // The layer's skin: a run of m cells in a row has 2m faces across z
        // and y and two at its ends.
        C3DThreshold layer;
        layer.Smoothing = 0;
        layer.Low = c.low;
        layer.High = c.high;
        layer.ClassColors = model.ClassColors;
        layer.ClassBreaks = model.ClassBreaks;
        VoxelModel copy = model;
        ASSERT_TRUE(layer.CreateFromModel(copy));
        const std::size_t m = c.cells.size();
        EXPECT_EQ(layer.ZFaces.size(), 8 * m);
        EXPECT_EQ(layer.YFaces.size(), 8 * m);
        EXPECT_EQ(layer.XFaces.size(), m ? 8u : 0u);
    }
}

TEST_F(ThresholdLayerTest, TheSkinTakesTheModelsGeometryAndTheLayersColours)
{
    VoxelModel model = Row();
    C3DThreshold layer;
    layer.Smoothing = 0;
    layer.Low = 0;
    layer.High = 4294967295.0;
    // The layer's own classes replace the model's: two classes, the second
    // holding 3 alone.
    layer.ClassColors = {0x112233, 0x445566};
    layer.ClassBreaks = {0.0, 2.5, 3.5};
    ASSERT_TRUE(layer.CreateFromModel(model));
    EXPECT_EQ(model.ClassColors, layer.ClassColors);
    EXPECT_EQ(layer.nx, 4);
    EXPECT_EQ(layer.ny, 1);
    EXPECT_EQ(layer.nz, 1);
    EXPECT_EQ(layer.x0, 100);
    EXPECT_EQ(layer.y0, 200);
    EXPECT_EQ(layer.z0, -30);
    EXPECT_EQ(layer.dz, 5);
    EXPECT_EQ(layer.Extent, model.Extent);
    EXPECT_EQ(layer.SkinGeneration(), 1u);
    // The top face of each cell carries its class coordinate; the null cell
    // is selected but not coloured.
    std::vector<float> topT(4, -2.0f);
    for (std::size_t q = 0; q < layer.ZFaces.size(); q += 4) {
        const VoxelFaceVertex& v = layer.ZFaces[q];
        if (v.z == 1.0f)
            topT[std::size_t(std::min(layer.ZFaces[q].x, std::min(layer.ZFaces[q + 1].x, layer.ZFaces[q + 2].x)))] = v.t;
    }
    EXPECT_EQ(topT, (std::vector<float>{0.25f, 0.25f, 0.75f, -1.0f}));
    EXPECT_EQ(layer.ColorTexels(), (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0x66, 0x55, 0x44}));
}

TEST_F(ThresholdLayerTest, OnARectilinearModelTheVerticesFollowTheNodes)
{
    VoxelModel m = MakeModel(kRegularGrid, 3, 1, 1, 0, 0, 0, 1, 1, 1, [](int i, int, int) { return double(i); });
    m.GridType = kRectilinearGrid;
    m.XNodes = {0.0, 10.0, 30.0, 60.0};
    m.YNodes = {0.0, 20.0};
    m.ZNodes = {-40.0, 0.0};
    m.x0 = 0;
    m.dx = 20;
    m.y0 = 0;
    m.dy = 20;
    m.z0 = -40;
    m.dz = 40;
    m.UpdateExtent();
    C3DThreshold layer;
    layer.Smoothing = 0;
    layer.Low = 1;
    layer.High = 1;
    ASSERT_TRUE(layer.CreateFromModel(m));
    ASSERT_EQ(layer.XFaces.size(), 8u);
    // Cell 1 spans x 10 .. 30: on the lattice of 20 m cells from 0, 0.5 .. 1.5.
    std::vector<float> xs;
    for (const VoxelFaceVertex& v : layer.XFaces)
        xs.push_back(v.x);
    EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 0.5f);
    EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 1.5f);
    ASSERT_FALSE(layer.ZFaces.empty());
    for (const VoxelFaceVertex& v : layer.ZFaces)
        EXPECT_TRUE(v.z == 0.0f || v.z == 1.0f);
}

TEST_F(ThresholdLayerTest, AFailedOrCancelledBuildLeavesTheLayerAsItWas)
{
    const QString path = SaveModel(MakeModel(kRegularGrid, 4, 3, 5, 0, 0, 0, 10, 10, 10,
                                             [](int i, int j, int k) { return double(i + j + k); }),
                                   dir.File(QStringLiteral("block.zrvox")));
    C3DThreshold layer;
    layer.VoxelPath = path;
    layer.Low = 2;
    layer.High = 5;
    ASSERT_TRUE(layer.CreateFromFile()) << layer.LastError().toStdString();
    const std::vector<VoxelFaceVertex> before = layer.ZFaces;
    ASSERT_FALSE(before.empty());
    const std::uint64_t generation = layer.SkinGeneration();

    // Cancelled while the cells are selected (steps 2 to 6: one per z-level),
    // then while faces are made.
    for (int cancelAt : {2, 7}) {
        SCOPED_TRACE(cancelAt);
        VoxelModel model;
        ASSERT_TRUE(model.ReadFileByTag(path));
        voxeltest::ScriptedProgress progress(cancelAt);
        layer.Low = 0;
        layer.High = 100;
        EXPECT_FALSE(layer.CreateFromModel(model));
        EXPECT_TRUE(layer.LastError().isEmpty());
        EXPECT_EQ(layer.ZFaces.size(), before.size());
        EXPECT_EQ(layer.nz, 5);
        EXPECT_EQ(layer.SkinGeneration(), generation);
        EXPECT_EQ(progress.steps, cancelAt);
        EXPECT_GE(progress.ends, progress.begins);
        EXPECT_EQ(progress.title, QStringLiteral("Create Threshold Map"));
    }

    // The file gone: the message names it and the faces stay.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(layer.CreateFromFile());
    EXPECT_EQ(layer.LastError(), QStringLiteral("The voxel file not found\n") + path);
    EXPECT_EQ(layer.ZFaces.size(), before.size());
    EXPECT_EQ(layer.SkinGeneration(), generation);
}

TEST_F(ThresholdLayerTest, TheSourceVoxelLayerGivesFileColoursAndSmoothing)
{
    C3DVoxel voxel;
    voxel.VoxelPath = QStringLiteral("/data/a.zrvox");
    voxel.ColorPath = QStringLiteral("/data/a.tbl");
    voxel.RenderMethod = 1;
    voxel.Smoothing = 0;
    voxel.ClassColors = {1, 2};
    voxel.ClassBreaks = {0, 1, 2};
    C3DThreshold layer;
    layer.TakeSource(voxel);
    EXPECT_EQ(layer.LayerType, zr::scene3d::layer3d::kThreshold);
    EXPECT_EQ(layer.VoxelPath, voxel.VoxelPath);
    EXPECT_EQ(layer.ColorPath, voxel.ColorPath);
    EXPECT_EQ(layer.RenderMethod, 1);
    EXPECT_EQ(layer.Smoothing, 0);
    EXPECT_EQ(layer.ClassColors, voxel.ClassColors);
    EXPECT_EQ(layer.ClassBreaks, voxel.ClassBreaks);
}

// Volumes count the cells the layer shows, times the cell size.
TEST_F(ThresholdLayerTest, TheVolumeIsThatOfTheCellsShown)
{
    // 10 × 10 × 10 cells of 2 × 2 × 1; cell value i, a null column at i = 9,
    // j = 9.
    const QString path = SaveModel(MakeModel(kRegularGrid, 10, 10, 10, 0, 0, 0, 2, 2, 1,
                                             [](int i, int j, int) { return i == 9 && j == 9 ? kVoxelNull : double(i); }),
                                   dir.File(QStringLiteral("cube.zrvox")));
    struct Case {
        double low, high, volume;
    };
    const Case cases[] = {
        {0, 9, 4000 - 10 * 4},         // every cell with a value
        {0, 4294967295.0, 4000 - 40},  // null cells hold no volume
        {-1e9, 1e300, 4000 - 40},
        {3, 3, 400},                   // a cell on a threshold counts, as it is drawn
        {3, 4, 800},
        {3.5, 3.9, 0},
        {5, 2, 0},                     // a low above the high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        C3DThreshold layer;
        layer.VoxelPath = path;
        layer.Low = c.low;
        layer.High = c.high;
        ASSERT_TRUE(layer.CreateFromFile());
        EXPECT_DOUBLE_EQ(layer.EstimateVolume(), c.volume);
        EXPECT_TRUE(layer.LastError().isEmpty());
    }

    // All valid: the voxel layer's 4000.
    const QString full = SaveModel(MakeModel(kRegularGrid, 10, 10, 10, 0, 0, 0, 2, 2, 1,
                                             [](int i, int j, int k) { return double(i * j + k); }),
                                   dir.File(QStringLiteral("full.zrvox")));
    C3DThreshold whole;
    whole.VoxelPath = full;
    whole.Low = 0;
    whole.High = 91;
    ASSERT_TRUE(whole.CreateFromFile());
    EXPECT_DOUBLE_EQ(whole.EstimateVolume(), 4000.0);
    // Over the layer's grid, never beyond the file's.
    whole.nx = 5;
    EXPECT_DOUBLE_EQ(whole.EstimateVolume(), 2000.0);
    whole.nx = 50;
    EXPECT_DOUBLE_EQ(whole.EstimateVolume(), 4000.0);

    ASSERT_TRUE(QFile::remove(full));
    EXPECT_EQ(whole.EstimateVolume(), kVoxelNull);
    EXPECT_EQ(whole.LastError(), QStringLiteral("The voxel file not found\n") + full);
}

TEST_F(ThresholdLayerTest, ARectilinearVolumeSumsEachCellsOwnSize)
{
    VoxelModel m = MakeModel(kRegularGrid, 3, 1, 1, 0, 0, -40, 20, 20, 40, [](int i, int, int) { return double(i); });
    m.GridType = kRectilinearGrid;
    m.XNodes = {0.0, 10.0, 30.0, 60.0};
    m.YNodes = {0.0, 20.0};
    m.ZNodes = {-40.0, 0.0};
    m.UpdateExtent();
    const QString path = SaveModel(m, dir.File(QStringLiteral("mesh.txt")));
    C3DThreshold layer;
    layer.VoxelPath = path;
    layer.Low = 1;
    layer.High = 2;
    ASSERT_TRUE(layer.CreateFromFile()) << layer.LastError().toStdString();
    // Cells 1 and 2: (20 + 30) × 20 × 40.
    EXPECT_DOUBLE_EQ(layer.EstimateVolume(), 50.0 * 20 * 40);
}

} // namespace threshold_layer_test
