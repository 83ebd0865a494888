// The voxel layer without GL: the colour classes of lithology and value
// voxels, the skin and its extent, what a failed load tells and keeps, a
// cancelled build, rectilinear cells and the volume of the valid cells.
#include "TestSupport.h"
#include "libs/raster/ColorTemplate.h"
#include "map/model/MapProgress.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;

// Exercises a C3DVoxel through its public fields, with small voxels whose faces, breaks and
// volumes can be worked out by hand. A test writes a voxel and a legend or colour template into
// the scratch folder, points a layer at them and calls LoadVoxel, which fills the classes, the
// grid, the extent and the face arrays checked afterwards. Two tests hand a model straight to
// BuildMesh, which takes the classes already set on the layer. A failed load or build returns 0
// and keeps the earlier state, so those tests copy that state first.
class VoxelLayerTest : public ::testing::Test {
protected:
    // The failed loads are checked against whole English messages, so the language has to be set
    // before a layer writes one.
    void SetUp() override { zr::SetLanguage(1); }

    // A value voxel of 4 × 3 × 2 cells (values 1 .. 24) at a UTM corner.
    QString ValueVoxel(const QString& name = QStringLiteral("values.zrvox"))
    {
        // i runs fastest, so the cells count up without gaps: the last one, (3, 2, 1), gets 1 + 3
        // + 8 + 12 = 24.
        return SaveModel(MakeModel(kRegularGrid, 4, 3, 2, 500000, 3500000, -200, 50, 50, 25,
                                   [](int i, int j, int k) { return 1.0 + i + 4 * j + 12 * k; }),
                         dir.File(name));
    }

    zrtest::ScratchDir dir;
};

std::size_t Quads(const std::vector<VoxelFaceVertex>& faces) { return faces.size() / 4; }

TEST_F(VoxelLayerTest, LithologyCodesTakeTheLegendColoursInOrder)
{
    // Five cells along x hold the codes 1 .. 5.
    const QString voxel = SaveModel(MakeModel(kLithologyGrid, 5, 1, 1, 0, 0, 0, 10, 10, 10,
                                              [](int i, int, int) { return double(i + 1); }),
                                    dir.File(QStringLiteral("strata.zrGmod")));
    C3DVoxel layer;
    layer.FileKind = 1;
    layer.VoxelPath = voxel;
    layer.ColorPath = WriteText(dir.File(QStringLiteral("strata.lith")), FiveStrataLegend());
    ASSERT_EQ(layer.LoadVoxel(), 1) << layer.LastError().toStdString();

    // Colours are packed with red in the lowest byte: Clay, 128,64,0 in the legend, becomes
    // 0x004080.
    const std::vector<std::uint32_t> legend = {0x00FFFF, 0x004080, 0xFF0000, 0x282828, 0xC8C8C8};
    EXPECT_EQ(layer.ClassColors, legend);
    // The breaks lie halfway between the codes, so code 3 falls inside 2.5 to 3.5 and five classes
    // need six breaks.
    EXPECT_EQ(layer.ClassBreaks, (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5}));
    EXPECT_EQ(layer.Smoothing, 0);
    // Every top and bottom face lies over one cell and carries its class:
    // the face over code 3 samples texel 2, the third legend colour (blue).
    ASSERT_EQ(Quads(layer.ZFaces), 10u);
    const std::vector<std::uint8_t> texels = layer.ColorTexels();
    for (std::size_t q = 0; q < Quads(layer.ZFaces); ++q) {
        const VoxelFaceVertex* v = &layer.ZFaces[4 * q];
        // Vertices are in cell units, so the mean of the corners is the cell's middle: (2 + 3 + 3
        // + 2) / 4 = 2.5 gives cell 2. This needs one quad per cell, as the count of ten shows.
        const int cell = int(std::floor((v[0].x + v[1].x + v[2].x + v[3].x) / 4));
        // The four corners share the centre of the class's texel, (2 + 0.5) / 5 = 0.5 for cell 2,
        // half a texel away from the neighbouring colours.
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(v[c].t, (cell + 0.5f) / 5.0f);
        const int texel = int(v[0].t * 5);
        if (cell == 2) {
            EXPECT_EQ(texel, 2);
            EXPECT_EQ(texels[3 * 2 + 0], 0);
            EXPECT_EQ(texels[3 * 2 + 1], 0);
            EXPECT_EQ(texels[3 * 2 + 2], 255);
        }
    }
}

TEST_F(VoxelLayerTest, ATemplateOfMoreThan1024ColoursKeepsTheFirst1024)
{
    C3DVoxel layer;
    PointLayerAt(layer, ValueVoxel(), WriteText(dir.File(QStringLiteral("wide.tbl")), RampTemplate(1500)), 1);
    ASSERT_EQ(layer.LoadVoxel(), 1) << layer.LastError().toStdString();
    std::vector<std::uint32_t> all;
    // The file is read again without the layer: 1500 colours come back, so the limit of 1024 is
    // the layer's and not the reader's.
    ASSERT_TRUE(zr::ReadColorTemplateFile(layer.ColorPath, all).Ok());
    ASSERT_EQ(all.size(), 1500u);
    all.resize(1024);
    EXPECT_EQ(layer.ClassColors, all);
    EXPECT_EQ(layer.ClassBreaks.size(), 1025u);
}

TEST_F(VoxelLayerTest, BreaksAreLinearOrEqualisedOverTheValuesLeavingNullsOut)
{
    // A skewed voxel with nulls: most values small, a few large.
    const VoxelModel model = MakeModel(kRegularGrid, 10, 10, 4, 0, 0, 0, 1, 1, 1, [](int i, int j, int k) {
        // The sums 0, 7 and 14 leave 14 nulls in a layer of 100 cells, so 344 of the 400 cells
        // hold a value.
        if ((i + j) % 7 == 0)
            return kVoxelNull;
        // Squares of the numbers 1 to 400. The first cell is null, so the range is 4 to 160000,
        // and a first linear class of about 20000 already takes in the cells up to number 141.
        return std::pow(double(i + 10 * j + 100 * k + 1), 2.0);
    });
    const QString voxel = SaveModel(model, dir.File(QStringLiteral("skewed.zrvox")));
    const QString colours = WriteText(dir.File(QStringLiteral("eight.tbl")), RampTemplate(8));
    std::vector<double> valid;
    for (double v : model.Values)
        if (v != kVoxelNull)
            valid.push_back(v);

    C3DVoxel linear;
    PointLayerAt(linear, voxel, colours, 1);
    ASSERT_EQ(linear.LoadVoxel(), 1);
    std::vector<double> expected;
    // Method 1 splits the range into equal steps, here (160000 - 4) / 8 = 19999.5. The breaks are
    // compared exactly, without a tolerance.
    zr::MakeLinearLevels(model.Min, model.Max, 8, expected);
    EXPECT_EQ(linear.ClassBreaks, expected);

    C3DVoxel equalised;
    PointLayerAt(equalised, voxel, colours, 0);
    ASSERT_EQ(equalised.LoadVoxel(), 1);
    zr::MakeEqualizedLevels(valid, 8, expected);
    expected.resize(9);
    EXPECT_EQ(equalised.ClassBreaks, expected);
    EXPECT_EQ(equalised.ClassBreaks.front(), model.Min);
    // Each class holds about an eighth of the values.
    for (int c = 0; c < 8; ++c) {
        std::size_t held = 0;
        // The half-open test counts a value on a shared break once, in the upper class. A largest
        // value on the last break counts nowhere, which the tolerance below absorbs.
        for (double v : valid)
            held += v >= equalised.ClassBreaks[c] && v < equalised.ClassBreaks[c + 1];
        // 344 values over eight classes make 43 each, and a class may hold from 21.5 to 64.5.
        EXPECT_NEAR(double(held), valid.size() / 8.0, valid.size() / 16.0) << "class " << c;
    }
}

TEST_F(VoxelLayerTest, ASolidBlockShowsItsSixSidesAndItsWorldBox)
{
    C3DVoxel layer;
    PointLayerAt(layer, ValueVoxel(), WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4)), 1);
    ASSERT_EQ(layer.LoadVoxel(), 1);
    // Only the outer sides have faces: 4 × 3 cells seen from above and below make 24 quads. A quad
    // between two neighbouring cells would raise these counts.
    EXPECT_EQ(Quads(layer.ZFaces), 2u * 4 * 3);
    EXPECT_EQ(Quads(layer.YFaces), 2u * 4 * 2);
    EXPECT_EQ(Quads(layer.XFaces), 2u * 3 * 2);
    EXPECT_EQ(layer.nx, 4);
    EXPECT_EQ(layer.x0, 500000);
    EXPECT_EQ(layer.dz, 25);
    // The box reaches the outer edges of the cells and not their centres: 500000 + 4 × 50 = 500200
    // and -200 + 2 × 25 = -150.
    const zr::scene3d::D3DBox box = layer.GetExtent();
    EXPECT_DOUBLE_EQ(box.minX, 500000);
    EXPECT_DOUBLE_EQ(box.maxX, 500200);
    EXPECT_DOUBLE_EQ(box.minY, 3500000);
    EXPECT_DOUBLE_EQ(box.maxY, 3500150);
    EXPECT_DOUBLE_EQ(box.minZ, -200);
    EXPECT_DOUBLE_EQ(box.maxZ, -150);
    for (const std::vector<VoxelFaceVertex>* faces : {&layer.ZFaces, &layer.YFaces, &layer.XFaces})
        for (const VoxelFaceVertex& v : *faces) {
            // With two layers of cells every cell touches the outside, so the largest value, 24,
            // is drawn too. It ends the range and must still get a class.
            EXPECT_GE(v.t, 0.0f);
            EXPECT_LE(v.t, 1.0f);
        }
}

TEST_F(VoxelLayerTest, AnAllNullVoxelGivesNoFacesAndNoPlaceInTheScene)
{
    const QString voxel = SaveModel(MakeModel(kRegularGrid, 3, 3, 3, 100, 100, 0, 1, 1, 1,
                                              [](int, int, int) { return kVoxelNull; }),
                                    dir.File(QStringLiteral("empty.zrvox")));
    auto layer = std::make_unique<C3DVoxel>();
    PointLayerAt(*layer, voxel, WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4)), 0);
    ASSERT_EQ(layer->LoadVoxel(), 1);
    EXPECT_TRUE(layer->ZFaces.empty());
    EXPECT_TRUE(layer->YFaces.empty());
    EXPECT_TRUE(layer->XFaces.empty());
    EXPECT_TRUE(layer->GetExtent().IsInvalid());
    EXPECT_EQ(layer->ClassBreaks.size(), 5u);

    // The scene's box is that of the other layers alone.
    zr::scene3d::Zr3DBase scene;
    auto other = std::make_unique<C3DVoxel>();
    PointLayerAt(*other, ValueVoxel(), layer->ColorPath, 1);
    other->SetName(QStringLiteral("other"));
    ASSERT_EQ(other->LoadVoxel(), 1);
    // Taken before the moves below, since the scene owns the layer afterwards and the pointer is
    // null.
    const zr::scene3d::D3DBox otherBox = other->GetExtent();
    scene.AddLayer(std::move(layer));
    scene.AddLayer(std::move(other));
    EXPECT_EQ(scene.GetExtent(true), otherBox);
}

TEST_F(VoxelLayerTest, AFailedLoadSaysWhyAndKeepsTheLayerAsItWas)
{
    const QString colours = WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4));
    // The header line takes 12 bytes and only two follow, so the content breaks off right after
    // it.
    const QString damaged = WriteText(dir.File(QStringLiteral("damaged.zrvox")), QByteArray("ZRVOXEL_1.0\n\x01\x02", 14));
    const QString foreign = WriteText(dir.File(QStringLiteral("notes.zrvox")), "these are notes\n");
    const QString missing = dir.File(QStringLiteral("missing.zrvox"));
    const QString strata = SaveModel(MakeModel(kLithologyGrid, 2, 2, 2, 0, 0, 0, 1, 1, 1,
                                               [](int i, int, int) { return double(i + 1); }),
                                     dir.File(QStringLiteral("strata.zrGmod")));
    const QString noLegend = dir.File(QStringLiteral("none.lith"));
    // Red 300 is outside 0 to 255, and that one entry makes the whole legend unreadable.
    const QString badLegend = WriteText(dir.File(QStringLiteral("bad.lith")), "ZRLITH_1.0\n1,Sand,300,0,0\n");
    const QString badTemplate = WriteText(dir.File(QStringLiteral("bad.tbl")), "hue saturation\n1 2 3\n");
    const QString noTemplate = dir.File(QStringLiteral("none.tbl"));

    struct Case {
        const char* what;
        QString voxel;
        QString colours;
        QString message;
    };
    const Case cases[] = {
        {"missing voxel", missing, colours, QStringLiteral("The voxel file not found\n%1").arg(missing)},
        {"damaged voxel", damaged, colours, QStringLiteral("The voxel file %1 is damaged.").arg(damaged)},
        {"not a voxel", foreign, colours, QStringLiteral("The voxel file %1 is damaged.").arg(foreign)},
        {"missing legend", strata, noLegend, QStringLiteral("The lithology legend %1 cannot be read.").arg(noLegend)},
        {"damaged legend", strata, badLegend, QStringLiteral("The lithology legend %1 cannot be read.").arg(badLegend)},
        {"foreign template", ValueVoxel(QStringLiteral("v2.zrvox")), badTemplate,
         QStringLiteral("The color format is not currently supported. If you need support, please contact the "
                        "developer!")},
        {"missing template", ValueVoxel(QStringLiteral("v3.zrvox")), noTemplate,
         QStringLiteral("Cannot open the color template %1!").arg(noTemplate)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DVoxel layer;
        PointLayerAt(layer, ValueVoxel(), colours, 1);
        ASSERT_EQ(layer.LoadVoxel(), 1);
        const std::vector<VoxelFaceVertex> skin = layer.ZFaces;
        const std::vector<std::uint32_t> classes = layer.ClassColors;
        const std::uint64_t generation = layer.SkinGeneration();
        const zr::scene3d::D3DBox box = layer.Extent;

        layer.VoxelPath = c.voxel;
        layer.ColorPath = c.colours;
        EXPECT_EQ(layer.LoadVoxel(), 0);
        EXPECT_EQ(layer.LastError(), c.message);
        // The number grows when a new skin is taken, so an unchanged one means that nothing was
        // replaced, not even by equal faces.
        EXPECT_EQ(layer.SkinGeneration(), generation);
        EXPECT_EQ(layer.ClassColors, classes);
        EXPECT_EQ(layer.Extent, box);
        ASSERT_EQ(layer.ZFaces.size(), skin.size());
        // A lithology voxel would turn this to 0 on success, so 1 shows that a failed legend
        // leaves no trace of the strata.
        EXPECT_EQ(layer.Smoothing, 1);
    }
}

// Cancels at the given step of the progress display.
class CancellingSink : public zr::model::ProgressSink {
public:
    explicit CancellingSink(int cancelAt) : m_cancelAt(cancelAt) {}
    void Begin(int) override { ++begun; }
    // False asks the caller to stop: with cancelAt 2 the first call returns true and the second
    // false. The count only grows and Begin does not reset it, so one sink serves one build.
    bool Step(qint64, qint64) override { return ++m_steps < m_cancelAt; }
    bool Cancelled() const override { return m_steps >= m_cancelAt; }
    void End() override { ++ended; }
    int begun = 0;
    int ended = 0;

private:
    int m_cancelAt;
    int m_steps = 0;
};

TEST_F(VoxelLayerTest, ACancelledBuildEndsTheProgressAndKeepsTheSkin)
{
    C3DVoxel layer;
    PointLayerAt(layer, ValueVoxel(), WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4)), 1);
    ASSERT_EQ(layer.LoadVoxel(), 1);
    const std::size_t faces = layer.ZFaces.size();
    const std::uint64_t generation = layer.SkinGeneration();

    VoxelModel bigger = MakeModel(kRegularGrid, 6, 6, 6, 0, 0, 0, 1, 1, 1, [](int, int, int) { return 2.0; });
    for (int cancelAt : {1, 2, 5, 9}) {
        SCOPED_TRACE(cancelAt);
        CancellingSink sink(cancelAt);
        // The sink is a local object behind a global pointer, so it must be taken out again before
        // the loop body ends.
        zr::model::SetGlobalProgressSink(&sink);
        EXPECT_EQ(layer.BuildMesh(bigger), 0);
        zr::model::SetGlobalProgressSink(nullptr);
        EXPECT_EQ(sink.begun, 1);
        EXPECT_GE(sink.ended, 1);
        EXPECT_EQ(layer.ZFaces.size(), faces);
        EXPECT_EQ(layer.SkinGeneration(), generation);
        EXPECT_EQ(layer.nx, 4);
    }
    // Without a sink the same model is built to the end. Its value 2.0 lies within the classes the
    // first load left, 1 to 24.
    EXPECT_EQ(layer.BuildMesh(bigger), 1);
    EXPECT_EQ(layer.nx, 6);
    EXPECT_GT(layer.SkinGeneration(), generation);
}

TEST_F(VoxelLayerTest, RectilinearCellsLandOnTheirNodes)
{
    // Padding cells growing outwards along x and z.
    VoxelModel m;
    m.GridType = kRectilinearGrid;
    m.nx = 4;
    m.ny = 1;
    m.nz = 3;
    m.XNodes = {1000, 1100, 1150, 1200, 1400};
    m.YNodes = {0, 50};
    m.ZNodes = {-300, -100, -50, 0};
    m.x0 = 1000;
    m.y0 = 0;
    m.z0 = -300;
    // Mean cell sizes: 400 / 4 along x and 300 / 3 along z. In these units node 1150 lies at (1150
    // - 1000) / 100 = 1.5, so vertices need not be whole numbers.
    m.dx = 100;
    m.dy = 50;
    m.dz = 100;
    ASSERT_TRUE(m.AllocateValues(1.0));
    m.ComputeRange();
    m.UpdateExtent();

    C3DVoxel layer;
    // No file is loaded here, so the classes are set by hand: one colour from 0 to 2 around the
    // value 1.
    layer.ClassColors = {0x0000FF};
    layer.ClassBreaks = {0.0, 2.0};
    ASSERT_EQ(layer.BuildMesh(m), 1);
    const std::set<double> xs(m.XNodes.begin(), m.XNodes.end());
    const std::set<double> zs(m.ZNodes.begin(), m.ZNodes.end());
    std::set<double> xSeen, zSeen;
    for (const std::vector<VoxelFaceVertex>* faces : {&layer.ZFaces, &layer.YFaces, &layer.XFaces})
        for (const VoxelFaceVertex& v : *faces) {
            // Draw's lattice: corner + index × cell size.
            xSeen.insert(std::round(layer.x0 + double(v.x) * layer.dx));
            zSeen.insert(std::round(layer.z0 + double(v.z) * layer.dz));
        }
    EXPECT_EQ(xSeen, xs);
    EXPECT_EQ(zSeen, zs);
    EXPECT_DOUBLE_EQ(layer.Extent.minX, 1000);
    EXPECT_DOUBLE_EQ(layer.Extent.maxX, 1400);
    EXPECT_DOUBLE_EQ(layer.Extent.minZ, -300);
    EXPECT_DOUBLE_EQ(layer.Extent.maxZ, 0);
}

TEST_F(VoxelLayerTest, AnEditedLayerTakesTheNewLoadButKeepsItsPlaceInTheMap)
{
    const QString colours = WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4));
    C3DVoxel shown;
    PointLayerAt(shown, ValueVoxel(), colours, 1);
    ASSERT_EQ(shown.LoadVoxel(), 1);
    // Name, opacity, visibility and scale are set on this layer alone and must outlast the
    // replacement, while paths, method, grid and skin come from the other one.
    shown.SetName(QStringLiteral("shown"));
    shown.Opacity = 0.4f;
    shown.Visible = 0;
    shown.zScale = 2.0f;
    const std::uint64_t generation = shown.SkinGeneration();

    C3DVoxel built;
    PointLayerAt(built,
                 SaveModel(MakeModel(kRegularGrid, 2, 2, 2, 10, 20, 30, 5, 5, 5, [](int i, int, int) { return double(i); }),
                           dir.File(QStringLiteral("small.zrvox"))),
                 colours, 0);
    ASSERT_EQ(built.LoadVoxel(), 1);
    const std::vector<VoxelFaceVertex> skin = built.XFaces;
    const zr::scene3d::D3DBox box = built.Extent;
    shown.ReplaceContents(std::move(built));

    EXPECT_EQ(shown.Name, QStringLiteral("shown"));
    EXPECT_EQ(shown.Opacity, 0.4f);
    EXPECT_EQ(shown.Visible, 0);
    EXPECT_EQ(shown.zScale, 2.0f);
    EXPECT_EQ(shown.VoxelPath, dir.File(QStringLiteral("small.zrvox")));
    EXPECT_EQ(shown.RenderMethod, 0);
    EXPECT_EQ(shown.nx, 2);
    EXPECT_EQ(shown.x0, 10);
    EXPECT_EQ(shown.Extent, box);
    ASSERT_EQ(shown.XFaces.size(), skin.size());
    EXPECT_GT(shown.SkinGeneration(), generation);
    EXPECT_TRUE(built.XFaces.empty());
}

TEST_F(VoxelLayerTest, VolumeCountsTheValidCellsOfTheFile)
{
    const QString full = SaveModel(MakeModel(kRegularGrid, 10, 10, 10, 0, 0, 0, 2, 2, 1,
                                             [](int i, int j, int k) { return double(i * j + k); }),
                                   dir.File(QStringLiteral("full.zrvox")));
    C3DVoxel layer;
    PointLayerAt(layer, full, WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4)), 1);
    ASSERT_EQ(layer.LoadVoxel(), 1);
    // 1000 valid cells of 2 × 2 × 1 make 4000; the values themselves, zeros included, play no
    // part.
    EXPECT_DOUBLE_EQ(layer.EstimateVolume(), 4000.0);
    EXPECT_TRUE(layer.LastError().isEmpty());

    // The file now holds nulls in half of its columns: only valid cells count.
    SaveModel(MakeModel(kRegularGrid, 10, 10, 10, 0, 0, 0, 2, 2, 1,
                        [](int i, int, int k) { return i < 5 ? kVoxelNull : double(k); }),
              full);
    // There is no new LoadVoxel in between, so the count comes from the file as it is now: 500
    // cells of 4.
    EXPECT_DOUBLE_EQ(layer.EstimateVolume(), 2000.0);

    // A file grown beyond the layer's grid is counted over the layer's grid.
    SaveModel(MakeModel(kRegularGrid, 12, 10, 10, 0, 0, 0, 2, 2, 1, [](int, int, int) { return 3.0; }), full);
    // The file has 1200 cells, 4800 in volume; the layer still has nx 10, so the two extra columns
    // along x are left out.
    EXPECT_DOUBLE_EQ(layer.EstimateVolume(), 4000.0);

    ASSERT_TRUE(QFile::remove(full));
    // A failure returns the null value and not 0, which would read as an empty body, so a caller
    // has to test for it first.
    EXPECT_EQ(layer.EstimateVolume(), kVoxelNull);
    EXPECT_EQ(layer.LastError(), QStringLiteral("The voxel file not found\n%1").arg(full));
}

TEST_F(VoxelLayerTest, RectilinearCellsCountTheirOwnVolume)
{
    // Cells 10, 20 and 40 wide, 5 deep in y, 10 high; the widest lower cell
    // holds no value.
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
    // The mean width. Five valid cells of that size would give about 5833 and not the 5000
    // expected below, so a count with mean sizes fails.
    m.dx = 70.0 / 3;
    m.dy = 5;
    m.dz = 10;
    ASSERT_TRUE(m.AllocateValues(0.01));
    m.Values[m.Index(2, 0, 0)] = kVoxelNull;
    m.Values[m.Index(1, 0, 1)] = 0.02;
    m.ComputeRange();
    m.UpdateExtent();
    C3DVoxel layer;
    PointLayerAt(layer, SaveModel(m, dir.File(QStringLiteral("padded.zr3DMesh"))),
                 WriteText(dir.File(QStringLiteral("four.tbl")), RampTemplate(4)), 1);
    ASSERT_EQ(layer.LoadVoxel(), 1) << layer.LastError().toStdString();
    // The whole block is 7000 and the null cell 40 × 5 × 10 = 2000, which leaves 5000.
    EXPECT_NEAR(layer.EstimateVolume(), 70 * 5 * 20 - 40 * 5 * 10, 1e-6);
}

} // namespace
