// The chair-clipping layer without GL: which cells the boxes and the retain
// flag keep (against a plain per-cell reference), the skin beside the voxel
// layer's, a cancelled or failed build that keeps the layer, an edited layer
// taking a rebuild, and the volume of the kept cells.
#include "TestSupport.h"
#include "map/model/MapProgress.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DChairClipping.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <algorithm>
#include <vector>

namespace chair_layer_test {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;
using zr::scene3d::D3DBox;

// A box from its minima and maxima in reading order.
D3DBox Box(double minX, double maxX, double minY, double maxY, double minZ, double maxZ)
{
    // The constructor takes each axis as maximum first, so the arguments are crossed over here.
    // Nothing sorts them: Box(160, 100, ...) gives a box whose minimum lies above its maximum, and
    // one case below relies on that holding no cell.
    return D3DBox(maxX, minX, maxY, minY, maxZ, minZ);
}

// The cells kept, one cell at a time, straight from the rule.
VoxelFaceFlags Reference(const VoxelModel& m, const std::vector<D3DBox>& boxes, bool retain)
{
    // Cells skipped in the loop stay 0, so a cell without a usable value is dropped whichever way
    // the retain flag points.
    VoxelFaceFlags flags(m.CellCount(), 0);
    for (int k = 0; k < m.nz; ++k)
        for (int j = 0; j < m.ny; ++j)
            for (int i = 0; i < m.nx; ++i) {
                const double v = m.Values[m.Index(i, j, k)];
                // Both comparisons are strict, with a small margin so that cells equal to Min or
                // Max still pass. The margin is a float literal widened to double, so it is not
                // exactly 1e-6 in double.
                if (!(m.Min - double(1e-6f) < v && v < m.Max + double(1e-6f)))
                    continue;
                // Half an index further on is the cell centre: in the block, i = 0 gives x = 105.
                // The centre alone decides, so a box that covers part of a cell but not its centre
                // leaves that cell outside.
                const double x = m.IndexToX(i + 0.5), y = m.IndexToY(j + 0.5), z = m.IndexToZ(k + 0.5);
                bool inside = false;
                // With an empty list inside stays false, so retain = false keeps each valid cell
                // and retain = true keeps none.
                for (const D3DBox& b : boxes)
                    inside = inside || (b.minX <= x && x <= b.maxX && b.minY <= y && y <= b.maxY && b.minZ <= z &&
                                        z <= b.maxZ);
                // Retain keeps what lies inside some box, its absence what lies outside all of
                // them; a single equality covers both.
                if (inside == retain)
                    flags[m.Index(i, j, k)] = kFaceAll;
            }
    return flags;
}

// 6 × 5 × 4 cells of 10 × 10 × 5 from (100, 200, -20); every seventh cell
// holds no value.
VoxelModel Block()
{
    // The lambda numbers the cells 0 .. 119 with x running fastest. Those with remainder 3, namely
    // 3, 10, ..., 115, are null: 17 cells, which leaves 103. The valid values stay within 1 ..
    // 120, inside the class range 0 .. 200.
    return MakeModel(kRegularGrid, 6, 5, 4, 100, 200, -20, 10, 10, 5, [](int i, int j, int k) {
        const int c = i + 6 * (j + 5 * k);
        return c % 7 == 3 ? kVoxelNull : 1.0 + c;
    });
}

// Counts cells rather than faces: a cell with any face bit set adds one.
std::size_t Kept(const VoxelFaceFlags& flags)
{
    std::size_t n = 0;
    for (std::uint8_t f : flags)
        n += f != 0;
    return n;
}

class ChairClippingLayerTest : public ::testing::Test {
protected:
    // Tests below compare LastError with English text, so the language is set before each of them.
    void SetUp() override { zr::SetLanguage(1); }

    // A chair layer over `voxel` with four classes over 0 .. 200.
    static void PointAt(C3DChairClipping& layer, const QString& voxel)
    {
        layer.SetName(QStringLiteral("chair"));
        layer.VoxelPath = voxel;
        // Four colours need five breaks, a lower and an upper bound for each class. ClipBoxes and
        // Retain are left alone, so a test that wants other than the defaults sets them itself.
        layer.ClassColors = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
        layer.ClassBreaks = {0, 50, 100, 150, 200};
        layer.Smoothing = 0;
    }

    zrtest::ScratchDir dir;
};

TEST_F(ChairClippingLayerTest, TheBoxesAndTheRetainFlagKeepTheCellsTheRuleSays)
{
    const VoxelModel m = Block();
    // Cell centres: x 105 .. 155, y 205 .. 245, z -17.5 .. -2.5.
    struct Case {
        const char* what;
        std::vector<D3DBox> boxes;
        // Zero switches the count check off; such a case is compared only with the reference.
        std::size_t keptWithRetain0; // of the 103 valid cells
    };
    // No boxes and no retain leaves just the value test, so this is the number of valid cells.
    const std::size_t valid = Kept(Reference(m, {}, false));
    ASSERT_EQ(valid, 120u - 17u);
    const Case cases[] = {
        {"no boxes", {}, valid},
        // Faces through the centres of columns 1 and 2: both columns inside.
        {"centres on the faces", {Box(115, 125, 0, 1000, -100, 100)}, 0},
        {"box through one centre", {Box(135, 135, 225, 225, -12.5, -12.5)}, 0},
        {"two overlapping boxes", {Box(100, 130, 200, 230, -20, 0), Box(120, 160, 220, 250, -10, 0)}, 0},
        {"the same box twice", {Box(100, 130, 200, 230, -20, 0), Box(100, 130, 200, 230, -20, 0)}, 0},
        {"a box beside the model", {Box(1000, 2000, 0, 1000, -100, 100)}, valid},
        {"a box with its ends swapped", {Box(160, 100, 200, 250, -20, 0)}, valid},
        {"a box holding everything", {Box(0, 1000, 0, 1000, -100, 100)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool retain : {false, true}) {
            SCOPED_TRACE(retain);
            VoxelFaceFlags flags;
            // The flags start out empty, so the call has to size them to the cell count as well;
            // the comparison with the reference covers length and content.
            ASSERT_TRUE(MakeChairCellFlags(m, c.boxes, retain, flags));
            EXPECT_EQ(flags, Reference(m, c.boxes, retain));
        }
        if (c.keptWithRetain0 != 0) {
            VoxelFaceFlags flags;
            ASSERT_TRUE(MakeChairCellFlags(m, c.boxes, false, flags));
            EXPECT_EQ(Kept(flags), c.keptWithRetain0);
        }
    }

    // The union of two overlapping boxes is cut, not their intersection or
    // either alone: cut cells = |A| + |B| - |A ∩ B|.
    const D3DBox a = Box(100, 130, 200, 230, -20, 0), b = Box(120, 160, 220, 250, -10, 0);
    // Retaining a single box counts the valid cells in it. Here A holds 32, B holds 22 and they
    // share 2, so 32 + 22 - 2 = 52 cells are cut and 51 of the 103 remain.
    VoxelFaceFlags both, onlyA, onlyB, overlap;
    ASSERT_TRUE(MakeChairCellFlags(m, {a, b}, false, both));
    ASSERT_TRUE(MakeChairCellFlags(m, {a}, true, onlyA));
    ASSERT_TRUE(MakeChairCellFlags(m, {b}, true, onlyB));
    ASSERT_TRUE(MakeChairCellFlags(m, {Box(120, 130, 220, 230, -10, 0)}, true, overlap));
    // With an empty overlap the sum would hold even if shared cells were counted twice, so the
    // boxes must share at least one valid cell.
    EXPECT_GT(Kept(overlap), 0u);
    EXPECT_EQ(valid - Kept(both), Kept(onlyA) + Kept(onlyB) - Kept(overlap));

    // A centre exactly on a face counts as inside, on each of the six faces.
    // Cell (2, 2, 1) holds a value; its centre is (125, 225, -12.5).
    for (const D3DBox& face : {Box(125, 200, 0, 1000, -100, 100), Box(0, 125, 0, 1000, -100, 100),
                               Box(0, 1000, 225, 300, -100, 100), Box(0, 1000, 0, 225, -100, 100),
                               Box(0, 1000, 0, 1000, -12.5, 100), Box(0, 1000, 0, 1000, -100, -12.5)}) {
        VoxelFaceFlags flags;
        ASSERT_TRUE(MakeChairCellFlags(m, {face}, true, flags));
        // Each box puts one face on the centre and the other five clear of it, so a strict
        // comparison on any one side would lose the cell.
        EXPECT_EQ(flags[m.Index(2, 2, 1)], kFaceAll);
    }
}

TEST_F(ChairClippingLayerTest, RandomBoxesAgreeWithTheRuleOnRegularAndRectilinearGrids)
{
    VoxelModel rect = MakeModel(kRectilinearGrid, 5, 4, 3, 0, 0, -30, 20, 25, 10,
                                [](int i, int j, int k) { return (i * j + k) % 5 == 0 ? kVoxelNull : double(i + j + k); });
    // Uneven nodes replace the regular spacing, one more node than cells on each axis. The extent
    // must be updated afterwards, because the random boxes are drawn from it.
    rect.XNodes = {0, 10, 30, 40, 70, 100};
    rect.YNodes = {0, 30, 50, 80, 100};
    rect.ZNodes = {-30, -25, -10, 0};
    rect.UpdateExtent();
    // A fixed seed repeats the same boxes on each run, so the round number printed on failure is
    // enough to find the case again.
    std::mt19937 random(54);
    const VoxelModel block = Block();
    for (const VoxelModel* m : std::vector<const VoxelModel*>{&rect, &block}) {
        const VoxelModel& model = *m;
        const D3DBox e = model.Extent;
        // Draws two ends up to 10 units beyond the model on either side and sorts them. Boxes may
        // thus stick out or miss the cells entirely, but are not inverted.
        auto along = [&](double lo, double hi) {
            std::uniform_real_distribution<double> d(lo - 10, hi + 10);
            double p = d(random), q = d(random);
            return std::pair<double, double>(std::min(p, q), std::max(p, q));
        };
        for (int round = 0; round < 40; ++round) {
            std::vector<D3DBox> boxes;
            // Between zero and three boxes, so the empty list is drawn too.
            for (int n = int(random() % 4); n > 0; --n) {
                const auto [x0, x1] = along(e.minX, e.maxX);
                const auto [y0, y1] = along(e.minY, e.maxY);
                const auto [z0, z1] = along(e.minZ, e.maxZ);
                boxes.push_back(Box(x0, x1, y0, y1, z0, z1));
            }
            for (bool retain : {false, true}) {
                VoxelFaceFlags flags;
                ASSERT_TRUE(MakeChairCellFlags(model, boxes, retain, flags));
                ASSERT_EQ(flags, Reference(model, boxes, retain)) << round;
            }
        }
    }
}

TEST_F(ChairClippingLayerTest, WithoutBoxesTheLayerLooksLikeTheVoxelOrShowsNothing)
{
    VoxelModel m = Block();
    C3DVoxel voxel;
    // The same classes and smoothing as PointAt sets, since the two skins can only match when both
    // layers sort the values alike.
    voxel.ClassColors = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    voxel.ClassBreaks = {0, 50, 100, 150, 200};
    voxel.Smoothing = 0;
    ASSERT_EQ(voxel.BuildMesh(m), 1);
    // Guards the comparison below, which two empty skins would also pass.
    ASSERT_FALSE(voxel.ZFaces.empty());

    C3DChairClipping chair;
    PointAt(chair, QString());
    EXPECT_EQ(chair.LayerType, zr::scene3d::layer3d::kChairClipping);
    EXPECT_EQ(chair.Retain, 0);
    EXPECT_TRUE(chair.ClipBoxes.empty());
    ASSERT_TRUE(chair.CreateFromModel(m));
    EXPECT_TRUE(SameFaces(chair.ZFaces, voxel.ZFaces));
    EXPECT_TRUE(SameFaces(chair.YFaces, voxel.YFaces));
    EXPECT_TRUE(SameFaces(chair.XFaces, voxel.XFaces));
    EXPECT_EQ(chair.nx, 6);
    EXPECT_EQ(chair.x0, 100);
    EXPECT_EQ(chair.dz, 5);
    EXPECT_EQ(chair.Extent, m.Extent);
    // The layer's classes colour the model.
    EXPECT_EQ(m.ClassBreaks, chair.ClassBreaks);

    chair.Retain = 1;
    // Retaining with no boxes keeps no cell, yet the build reports success: an empty skin is a
    // result, not a failure.
    ASSERT_TRUE(chair.CreateFromModel(m));
    EXPECT_TRUE(chair.ZFaces.empty());
    EXPECT_TRUE(chair.YFaces.empty());
    EXPECT_TRUE(chair.XFaces.empty());

    // Kept inside one box: the skin of a 2 × 2 × 2 block of valid cells.
    VoxelModel full = MakeModel(kRegularGrid, 6, 5, 4, 100, 200, -20, 10, 10, 5, [](int, int, int) { return 1.0; });
    // The box holds the centres x 115 and 125, y 215 and 225, z -12.5 and -7.5. All cells of this
    // model are valid, so no null cell opens a hole in the block.
    chair.ClipBoxes = {Box(110, 130, 210, 230, -15, -5)};
    ASSERT_TRUE(chair.CreateFromModel(full));
    // Two opposite sides of four cells each, four vertices to a face: 32 in each direction. Faces
    // between two kept cells are not drawn.
    EXPECT_EQ(chair.ZFaces.size(), 2u * 4u * 4u);
    EXPECT_EQ(chair.YFaces.size(), 2u * 4u * 4u);
    EXPECT_EQ(chair.XFaces.size(), 2u * 4u * 4u);
}

// Cancels at the given step of the progress display.
class CancellingSink : public zr::model::ProgressSink {
public:
    explicit CancellingSink(int cancelAt) : m_cancelAt(cancelAt) {}
    void Begin(int) override { ++begun; }
    // The call numbered cancelAt and those after it return false: with 5, four steps pass and the
    // fifth stops the build. Cancelled gives the same answer between steps.
    bool Step(qint64, qint64) override { return ++m_steps < m_cancelAt; }
    bool Cancelled() const override { return m_steps >= m_cancelAt; }
    void End() override { ++ended; }
    int begun = 0;
    int ended = 0;

private:
    int m_cancelAt;
    int m_steps = 0;
};

TEST_F(ChairClippingLayerTest, ACancelledOrFailedBuildKeepsTheLayerAsItWas)
{
    const QString path = SaveModel(Block(), dir.File(QStringLiteral("block.zrvox")));
    C3DChairClipping layer;
    PointAt(layer, path);
    layer.ClipBoxes = {Box(100, 130, 200, 230, -20, 0)};
    ASSERT_TRUE(layer.CreateFromFile()) << layer.LastError().toStdString();
    // A copy, so that the comparison does not follow the layer if its own vertices change.
    const std::vector<VoxelFaceVertex> faces = layer.ZFaces;
    const std::uint64_t generation = layer.SkinGeneration();
    ASSERT_FALSE(faces.empty());

    // Another size, other values and no boxes, so anything taken over from a cancelled build would
    // show in nx or in the faces.
    VoxelModel bigger = MakeModel(kRegularGrid, 8, 8, 8, 0, 0, 0, 1, 1, 1, [](int, int, int) { return 2.0; });
    layer.ClipBoxes.clear();
    // Each number must lie within the steps the build reports; a build with fewer would finish and
    // return true.
    for (int cancelAt : {1, 2, 5, 11}) {
        SCOPED_TRACE(cancelAt);
        CancellingSink sink(cancelAt);
        // The global sink points at a local object, so it is taken away again before the object
        // goes out of scope.
        zr::model::SetGlobalProgressSink(&sink);
        EXPECT_FALSE(layer.CreateFromModel(bigger));
        zr::model::SetGlobalProgressSink(nullptr);
        EXPECT_EQ(sink.begun, 1);
        EXPECT_GE(sink.ended, 1);
        EXPECT_TRUE(SameFaces(layer.ZFaces, faces));
        EXPECT_EQ(layer.nx, 6);
        EXPECT_EQ(layer.SkinGeneration(), generation);
    }

    // A voxel file gone: its message, and the skin stays.
    layer.VoxelPath = dir.File(QStringLiteral("gone.zrvox"));
    EXPECT_FALSE(layer.CreateFromFile());
    EXPECT_EQ(layer.LastError(), QStringLiteral("The voxel file not found\n") + layer.VoxelPath);
    EXPECT_TRUE(SameFaces(layer.ZFaces, faces));
    EXPECT_EQ(layer.SkinGeneration(), generation);
}

TEST_F(ChairClippingLayerTest, AnEditedLayerTakesTheRebuildButKeepsItsPlaceInTheMap)
{
    const QString path = SaveModel(Block(), dir.File(QStringLiteral("block.zrvox")));
    C3DChairClipping shown;
    PointAt(shown, path);
    ASSERT_TRUE(shown.CreateFromFile());
    // These belong to the layer's place in the map and must survive the exchange, while boxes,
    // retain flag and skin come from the built layer.
    shown.Opacity = 0.3f;
    shown.zScale = 2.0f;
    shown.Visible = 0;
    const std::uint64_t generation = shown.SkinGeneration();

    C3DChairClipping built;
    PointAt(built, path);
    built.SetName(QStringLiteral("other"));
    // The second box lies far from the model and cuts nothing, but it still has to arrive in the
    // shown layer's list.
    built.ClipBoxes = {Box(100, 130, 200, 230, -20, 0), Box(0, 1, 0, 1, 0, 1)};
    built.Retain = 1;
    ASSERT_TRUE(built.CreateFromFile());
    // Read before the move, after which the contents of built can no longer be relied on.
    const std::size_t faces = built.XFaces.size();
    shown.ReplaceContents(std::move(built));
    EXPECT_EQ(shown.GetName(), QStringLiteral("chair"));
    EXPECT_EQ(shown.Opacity, 0.3f);
    EXPECT_EQ(shown.zScale, 2.0f);
    EXPECT_EQ(shown.Visible, 0);
    EXPECT_EQ(shown.ClipBoxes.size(), 2u);
    EXPECT_EQ(shown.Retain, 1);
    EXPECT_EQ(shown.XFaces.size(), faces);
    // The generation must rise here, just as it must stay put after a cancelled build, so that it
    // tells a new skin from the old one.
    EXPECT_GT(shown.SkinGeneration(), generation);
}

TEST_F(ChairClippingLayerTest, TheVolumeCountsTheKeptCells)
{
    // 10 × 10 × 10 cells of 2 × 2 × 1, all valid: the voxel answers 4000.
    const QString path = SaveModel(MakeModel(kRegularGrid, 10, 10, 10, 0, 0, 0, 2, 2, 1,
                                             [](int i, int j, int k) { return double(i + j + k); }),
                                   dir.File(QStringLiteral("cube.zrvox")));
    C3DVoxel voxel;
    PointLayerAt(voxel, path, WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4)), 1);
    ASSERT_EQ(voxel.LoadVoxel(), 1);
    ASSERT_DOUBLE_EQ(voxel.EstimateVolume(), 4000);

    struct Case {
        const char* what;
        std::vector<D3DBox> boxes;
        double retain0, retain1;
    };
    // Each cell has volume 4. Half in x keeps 5 × 10 × 10 cells, or 2000; the corner case holds 5
    // × 5 × 10, or 1000; the overlapping halves hold 50 + 50 - 25 = 75 columns of 10, or 3000. The
    // two results of a case add up to 4000.
    const Case cases[] = {
        {"no boxes", {}, 4000, 0},
        // Centres x 1, 3, ..., 19: the box [0, 9] holds five columns.
        {"half in x", {Box(0, 9, -1, 100, -1, 100)}, 2000, 2000},
        // A face through the centres x = 9 and y = 9: columns 0 .. 4 and rows 0 .. 4.
        {"faces on centres", {Box(-5, 9, -5, 9, -5, 100)}, 3000, 1000},
        // Overlapping halves: x <= 9 or y <= 9 is three quarters.
        {"two overlapping boxes", {Box(0, 9, 0, 100, 0, 100), Box(0, 100, 0, 9, 0, 100)}, 1000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DChairClipping chair;
        PointAt(chair, path);
        chair.ClipBoxes = c.boxes;
        ASSERT_TRUE(chair.CreateFromFile());
        EXPECT_DOUBLE_EQ(chair.EstimateVolume(), c.retain0);
        // Changed without a rebuild: the volume follows the layer's present settings, not the skin
        // built before.
        chair.Retain = 1;
        EXPECT_DOUBLE_EQ(chair.EstimateVolume(), c.retain1);
    }

    // The file gone: its message and the null value.
    C3DChairClipping chair;
    PointAt(chair, path);
    ASSERT_TRUE(chair.CreateFromFile());
    // The skin is already built, yet the volume still needs the file, so removing it makes the
    // estimate fail.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(chair.EstimateVolume(), kVoxelNull);
    EXPECT_EQ(chair.LastError(), QStringLiteral("The voxel file not found\n") + path);
}

TEST_F(ChairClippingLayerTest, OnARectilinearGridTheVolumeCountsWhatTheLayerDraws)
{
    // Cells 10, 20 and 40 wide; the widest lower cell holds no value.
    VoxelModel m;
    m.GridType = kRectilinearGrid;
    m.nx = 3;
    m.ny = 1;
    m.nz = 2;
    m.XNodes = {0, 10, 30, 70};
    m.YNodes = {0, 5};
    m.ZNodes = {-20, -10, 0};
    m.x0 = 0;
    m.y0 = 0;
    m.z0 = -20;
    // The mean cell width, 23.33, which matches none of the three columns. Any code that used it
    // in place of the nodes would give other centres and volumes.
    m.dx = 70.0 / 3;
    m.dy = 5;
    m.dz = 10;
    ASSERT_TRUE(m.AllocateValues(0.01));
    m.Values[m.Index(2, 0, 0)] = kVoxelNull;
    m.Values[m.Index(1, 0, 1)] = 0.02;
    // The range decides which cells are valid, so it is computed only after the last value has
    // been set.
    m.ComputeRange();
    m.UpdateExtent();
    const QString path = SaveModel(m, dir.File(QStringLiteral("padded.zr3DMesh")));
    C3DVoxel voxel;
    PointLayerAt(voxel, path, WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4)), 1);
    ASSERT_EQ(voxel.LoadVoxel(), 1);

    C3DChairClipping chair;
    PointAt(chair, path);
    ASSERT_TRUE(chair.CreateFromFile()) << chair.LastError().toStdString();
    // Without boxes both layers must count the same cells at their true widths.
    EXPECT_NEAR(chair.EstimateVolume(), voxel.EstimateVolume(), 1e-9);
    // The box holds the centre of the middle column (x = 20 by its nodes;
    // the mean-size lattice would put it at 35).
    chair.ClipBoxes = {Box(15, 25, -100, 100, -100, 100)};
    chair.Retain = 1;
    // The middle column is 20 wide and 5 deep, with two valid cells of height 10. On the mean
    // lattice the first two centres would be 11.67 and 35, both outside 15 .. 25, and the volume
    // would be 0.
    EXPECT_NEAR(chair.EstimateVolume(), 20 * 5 * 20, 1e-9);
    VoxelModel read;
    // Reads the saved file back, so the flags are tested on the grid as stored, not on the model
    // built above.
    ASSERT_TRUE(read.ReadFileByTag(path));
    VoxelFaceFlags flags;
    ASSERT_TRUE(MakeChairCellFlags(read, chair.ClipBoxes, true, flags));
    EXPECT_EQ(Kept(flags), 2u);
    EXPECT_EQ(flags[read.Index(1, 0, 0)], kFaceAll);
}

} // namespace chair_layer_test
