// The thick-slice layer without GL: the slabs of its series, computing the
// faces (a cancel or a missing file leaves the layer as it was), and its
// record with the older version and the records refused.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace thickslice_layer_test {
namespace {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;
using zr::scene3d::C3DLayer;
using zr::scene3d::C3DMapReadError;
using zr::scene3d::Zr3DBase;

// 10 × 10 × 10 cells of 10 from the origin: 0..100 on every axis.
VoxelModel Cube(int gridType = kRegularGrid)
{
    // Cell values run from 0 at the first corner to 9 + 9 + 9 = 27 at the last.
    return MakeModel(gridType, 10, 10, 10, 0, 0, 0, 10, 10, 10, [](int i, int j, int k) { return double(i + j + k); });
}

// Enabled is set to exactly 1, the one value that switches a series on; a series left at its
// default yields no slab.
ThickSliceSeries Series(double start, double end, double step, double thickness, int single = 0)
{
    ThickSliceSeries s;
    s.Enabled = 1;
    s.Single = single;
    s.Start = start;
    s.End = end;
    s.Step = step;
    s.Thickness = thickness;
    return s;
}

// Three colours need four breaks. The range 0 to 30 covers every value Cube() can hold (0 to 27),
// so no cell falls outside the classes.
void Classes(C3DThickTangentPlane& layer)
{
    layer.ClassColors = {0x0000FF, 0x00FF00, 0xFF0000};
    layer.ClassBreaks = {0, 10, 20, 30};
}

struct Span {
    double a, b;
};

// Reduces each slab to its extent on one axis (0 = X, 1 = Y, otherwise Z) and keeps the slab
// order, so the tests can check the order as well as the places.
std::vector<Span> Along(const std::vector<VoxelSlab>& slabs, int axis)
{
    std::vector<Span> spans;
    for (const VoxelSlab& s : slabs)
        spans.push_back(axis == 0 ? Span{s.xStart, s.xEnd} : axis == 1 ? Span{s.yStart, s.yEnd} : Span{s.zStart, s.zEnd});
    return spans;
}

TEST(ThickSliceLayerTest, SeriesPlaceTheirSlabsInOrder)
{
    const VoxelModel m = Cube();
    struct Case {
        const char* name;
        int axis;
        ThickSliceSeries series;
        std::vector<Span> expected; // cell indices
    };
    // A slab reaches half its thickness to each side of its centre, then becomes cell indices:
    // centre 25 with thickness 10 covers 20 to 30, which is cells 2 to 3. Centre 0 covers -5 to 5
    // and is clipped to 0 to 0.5. Z starts at its end, so step 40 gives centres 100, 60 and 20,
    // and a single Z slab sits at the end (80) where a single X slab sits at the start (20).
    const Case cases[] = {
        // Centres 0, 25, 50, 75, 100, clipped to the model at both ends.
        {"x step 25", 0, Series(0, 100, 25, 10), {{0, 0.5}, {2, 3}, {4.5, 5.5}, {7, 8}, {9.5, 10}}},
        // Z runs downwards from its end.
        {"z step 40", 2, Series(0, 100, 40, 10), {{9.5, 10}, {5.5, 6.5}, {1.5, 2.5}}},
        {"x single", 0, Series(20, 100, 25, 10, 1), {{1.5, 2.5}}},
        {"z single", 2, Series(0, 80, 25, 10, 1), {{7.5, 8.5}}},
        {"y zero thickness", 1, Series(30, 60, 30, 0), {{3, 3}, {6, 6}}},
        // Centres beyond the model and a negative thickness hold no cell.
        {"beyond", 0, Series(90, 140, 25, 10), {{8.5, 9.5}}},
        {"negative thickness", 0, Series(0, 100, 50, -10), {}},
        // A step that does not advance ends the series after one slab.
        {"zero step", 1, Series(50, 60, 0, 10), {{4.5, 5.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh layer for each case keeps the other two series disabled, so the slabs returned
        // all belong to the axis under test.
        C3DThickTangentPlane layer;
        (c.axis == 0 ? layer.XSeries : c.axis == 1 ? layer.YSeries : layer.ZSeries) = c.series;
        const std::vector<Span> got = Along(layer.MakeSlabs(m), c.axis);
        // Must stop the test on a mismatch, because the loop below indexes the expected spans by
        // the number of slabs found.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].a, c.expected[i].a) << i;
            EXPECT_DOUBLE_EQ(got[i].b, c.expected[i].b) << i;
        }
    }

    // X slabs, then Y, then Z; the other two axes whole.
    C3DThickTangentPlane all;
    // Start equal to end gives one slab, centred on 50: 45 to 55, or cells 4.5 to 5.5.
    all.XSeries = Series(50, 50, 10, 10);
    all.YSeries = Series(50, 50, 10, 10);
    all.ZSeries = Series(50, 50, 10, 10);
    all.ZSeries.Enabled = 2; // only exactly 1 enables
    const std::vector<VoxelSlab> slabs = all.MakeSlabs(m);
    ASSERT_EQ(slabs.size(), 2u);
    // The first slab is the X one, so it spans Y and Z over all 10 cells; the second is the Y one
    // and starts at 45 / 10 = 4.5.
    EXPECT_EQ(slabs[0].yEnd, 10.0);
    EXPECT_EQ(slabs[0].zEnd, 10.0);
    EXPECT_EQ(slabs[1].xStart, 0.0);
    EXPECT_EQ(slabs[1].yStart, 4.5);
}

TEST(ThickSliceLayerTest, TooManySlabsAreRefusedWithAMessage)
{
    // The message is compared with its English text below, so the language is fixed first.
    zr::SetLanguage(1);
    VoxelModel m = Cube();
    C3DThickTangentPlane layer;
    // 100 / 0.0001 asks for about a million slabs.
    layer.YSeries = Series(0, 100, 1e-4, 1);
    char which = 0;
    // A refusal returns no slabs and puts the letter of the offending axis in the second argument.
    // An empty result alone does not mean refusal: a series that holds no cell gives one too.
    EXPECT_TRUE(layer.MakeSlabs(m, &which).empty());
    EXPECT_EQ(which, 'Y');
    // A refusal returns 0 with a message, whereas a cancelled build returns 0 with an empty one.
    EXPECT_EQ(layer.CreateFromModel(m), 0);
    EXPECT_TRUE(layer.LastError().contains(QStringLiteral("Y direction")));
}

TEST(ThickSliceLayerTest, ComputesTheFacesOfEverySlabWithTheModelsGeometry)
{
    // An origin away from zero shows whether face vertices are kept relative to it: z -300 has to
    // come out as 0 and z -200 as 10.
    VoxelModel m = MakeModel(kRegularGrid, 10, 10, 10, 1000, 2000, -300, 10, 10, 10,
                             [](int i, int j, int k) { return double(i + j + k); });
    C3DThickTangentPlane layer;
    Classes(layer);
    layer.XSeries = Series(1000, 1100, 50, 10);
    layer.ZSeries = Series(-300, -200, 100, 0);
    // Has to exist before the build starts in order to record its title. With 0 the build runs to
    // its end.
    voxeltest::ScriptedProgress progress(0);
    ASSERT_EQ(layer.CreateFromModel(m), 1);
    EXPECT_EQ(progress.title, QStringLiteral("Thick-slice calculation..."));
    EXPECT_EQ(layer.x0, 1000.0);
    EXPECT_EQ(layer.z0, -300.0);
    EXPECT_EQ(layer.Extent.maxX, 1100.0);
    // The build hands the layer's classes to the model, so the extraction below colours its faces
    // with the same ones.
    EXPECT_EQ(m.ClassColors, layer.ClassColors);

    // The same lists as the model gives slab by slab.
    std::vector<VoxelFaceVertex> z, y, x;
    for (const VoxelSlab& s : layer.MakeSlabs(m))
        ASSERT_TRUE(m.ExtractThickSlices(s, false, z, y, x, 0, 1));
    EXPECT_EQ(layer.ZFaces.size(), z.size());
    EXPECT_EQ(layer.XFaces.size(), x.size());
    EXPECT_FALSE(layer.XFaces.empty());
    // Thickness 0 at the bottom and top faces of the model stays as two
    // coincident faces.
    int atBottom = 0, atTop = 0;
    // Each comparison adds 0 or 1. The exact float test works because vertices are in cell units,
    // where both ends of the model are whole numbers.
    for (const VoxelFaceVertex& v : layer.ZFaces) {
        atBottom += v.z == 0.0f;
        atTop += v.z == 10.0f;
    }
    EXPECT_GT(atBottom, 0);
    EXPECT_GT(atTop, 0);

    // With no series enabled the build still succeeds and leaves empty lists, and Build() accepts
    // those.
    C3DThickTangentPlane none;
    ASSERT_EQ(none.CreateFromModel(m), 1);
    EXPECT_TRUE(none.ZFaces.empty() && none.YFaces.empty() && none.XFaces.empty());
    EXPECT_EQ(none.Build(), true);
}

TEST(ThickSliceLayerTest, RectilinearFacesLandOnTheNodes)
{
    VoxelModel m = Cube(kRectilinearGrid);
    m.XNodes = {0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55};
    m.YNodes = m.ZNodes = m.XNodes;
    // The extent still describes the regular 0 to 100 cube until it is recomputed from the new
    // nodes, which end at 55.
    m.UpdateExtent();
    m.x0 = m.y0 = m.z0 = 0;
    // The mean cell size, 55 / 10 cells. Vertices are stored in units of it, so multiplying by 5.5
    // gives back model coordinates.
    m.dx = m.dy = m.dz = 5.5;
    C3DThickTangentPlane layer;
    Classes(layer);
    layer.XSeries = Series(6, 6, 1, 2); // from 5 to 7, across node 6
    ASSERT_EQ(layer.CreateFromModel(m), 1);
    ASSERT_FALSE(layer.XFaces.empty());
    for (const VoxelFaceVertex& v : layer.XFaces)
        EXPECT_TRUE(std::fabs(v.x * 5.5 - 5.0) < 1e-4 || std::fabs(v.x * 5.5 - 7.0) < 1e-4) << v.x * 5.5;
    // Looked up by exact float value: 28 is an inner node and 55 the last one, so vertices placed
    // evenly every 5.5 would miss 28.
    std::set<float> ys;
    for (const VoxelFaceVertex& v : layer.XFaces)
        ys.insert(v.y * 5.5f);
    EXPECT_TRUE(ys.count(28.0f));
    EXPECT_TRUE(ys.count(55.0f));
}

TEST(ThickSliceLayerTest, CancelOrAMissingFileLeavesTheLayerAsItWas)
{
    zr::SetLanguage(1);
    zrtest::ScratchDir dir;
    const QString path = SaveModel(Cube(), dir.File(QStringLiteral("cube.zrvox")));
    C3DThickTangentPlane layer;
    Classes(layer);
    layer.VoxelPath = path;
    layer.XSeries = Series(0, 100, 25, 10);
    ASSERT_EQ(layer.CreateFromFile(), 1);
    // A copy, since the layer's own list is what the failed builds below might change.
    const std::vector<VoxelFaceVertex> before = layer.XFaces;
    const std::size_t beforeY = layer.YFaces.size(), beforeZ = layer.ZFaces.size();
    const std::uint64_t generation = layer.FaceGeneration();

    // Enabling Y after the first build means a finished rebuild would add Y slabs; unchanged
    // counts therefore show that nothing of the new result was taken over.
    layer.YSeries = Series(0, 100, 25, 10);
    // Cancels at the first step, soon after it and well into the work, so that the stop falls at
    // different stages.
    for (int cancelAt : {1, 5, 60}) {
        voxeltest::ScriptedProgress progress(cancelAt);
        EXPECT_EQ(layer.CreateFromFile(), 0) << cancelAt;
        // A cancel is not an error: the build returns 0 and leaves no message, yet the progress
        // must still have been ended.
        EXPECT_TRUE(layer.LastError().isEmpty());
        EXPECT_GE(progress.ends, 1);
        EXPECT_EQ(layer.XFaces.size(), before.size());
        EXPECT_EQ(layer.YFaces.size(), beforeY);
        EXPECT_EQ(layer.ZFaces.size(), beforeZ);
        EXPECT_EQ(layer.FaceGeneration(), generation);
    }

    // The build reads the file anew each time, so removing it makes the next one fail, this time
    // with a message that names the path.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(layer.CreateFromFile(), 0);
    EXPECT_EQ(layer.LastError(), QStringLiteral("The voxel file not found\n%1").arg(path));
    EXPECT_EQ(layer.XFaces.size(), before.size());
}

// ---- the record ----

using Loaded = LoadedLayer<C3DThickTangentPlane>;

Loaded Load(QByteArray bytes) { return LoadRecord<C3DThickTangentPlane>(std::move(bytes)); }

// A record written field by field, as earlier releases and other writers do.
struct Record {
    const char* tag = "3DThickTangentPlane_1.1.0";
    bool singles = true;
    std::vector<std::uint32_t> colours = {0x0000FF, 0x00FF00};
    std::vector<double> breaks = {0, 5, 10};
    std::int32_t zCount = 4;
    std::int32_t written = -1; // vertices actually written; -1: zCount

    // Nothing in the stream names a field, so the order and width of each write must match what
    // the layer reads.
    QByteArray Bytes() const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        C3DLayer base(zr::scene3d::layer3d::kThickSlice);
        base.SetName(QStringLiteral("old"));
        base.Serialize(ar);
        ar << QString::fromLatin1(tag) << QStringLiteral("old.zrvox") << std::int32_t(1) << QStringLiteral("old.tbl");
        for (double d : {1000.0, 2000.0, -50.0, 10.0, 10.0, 5.0})
            ar << d;
        // For each of the three series: the enabled flag, start, end, step and thickness.
        for (int s = 0; s < 3; ++s)
            ar << std::int32_t(1) << 0.0 << 100.0 << 25.0 << 10.0;
        // The three single flags exist from 1.1.0 on; a 1.0.0 record goes straight from the series
        // to the colours.
        if (singles)
            ar << std::int32_t(1) << std::int32_t(0) << std::int32_t(1);
        ar << std::int32_t(colours.size());
        for (std::uint32_t c : colours)
            ar << c;
        ar << std::int32_t(breaks.size());
        for (double b : breaks)
            ar << b;
        ar << zCount;
        // Four floats, 16 bytes, per vertex. Setting written apart from zCount lets the count
        // claim more than follows: 0x7FFFFFF0 with written = 4 is followed by just 64 bytes.
        for (std::int32_t v = 0; v < (written < 0 ? zCount : written); ++v)
            ar << float(v) << 1.0f << 2.0f << 0.25f;
        // Empty lists for the two remaining face directions.
        ar << std::int32_t(0) << std::int32_t(0);
        return bytes;
    }
};

TEST(ThickSliceLayerTest, RecordRoundTripAndOlderVersion)
{
    VoxelModel m = Cube();
    C3DThickTangentPlane layer;
    layer.SetName(QStringLiteral("Thick-Slice_cube"));
    Classes(layer);
    layer.VoxelPath = QStringLiteral("/data/cube.zrvox");
    layer.XSeries = Series(0, 100, 25, 10);
    layer.ZSeries = Series(0, 100, 40, 5, 1);
    layer.Opacity = 0.5f;
    ASSERT_EQ(layer.CreateFromModel(m), 1);
    Loaded back = Load(Store(layer));
    ASSERT_FALSE(back.thrown);
    ASSERT_TRUE(back.result);
    const C3DThickTangentPlane& b = *back.layer;
    EXPECT_EQ(b.Name, layer.Name);
    EXPECT_EQ(b.Opacity, 0.5f);
    EXPECT_EQ(b.VoxelPath, layer.VoxelPath);
    EXPECT_EQ(b.ZSeries.Single, 1);
    EXPECT_EQ(b.ZSeries.Step, 40.0);
    EXPECT_EQ(b.XSeries.Thickness, 10.0);
    EXPECT_EQ(b.ClassBreaks, layer.ClassBreaks);
    EXPECT_EQ(b.dz, 10.0);
    ASSERT_EQ(b.XFaces.size(), layer.XFaces.size());
    // Compared bit for bit; the sizes were asserted equal above, so the comparison stays inside
    // both lists.
    EXPECT_EQ(0, std::memcmp(b.XFaces.data(), layer.XFaces.data(), b.XFaces.size() * sizeof(VoxelFaceVertex)));
    EXPECT_EQ(b.ZFaces.size(), layer.ZFaces.size());

    Record v110;
    Loaded now = Load(v110.Bytes());
    ASSERT_TRUE(now.result);
    EXPECT_EQ(now.layer->XSeries.Single, 1);
    EXPECT_EQ(now.layer->ZSeries.Single, 1);
    EXPECT_EQ(now.layer->ZFaces.size(), 4u);

    Record v100;
    // The lower-case name also checks that the tag is matched without regard to case.
    v100.tag = "3dthicktangentplane_1.0.0";
    v100.singles = false;
    Loaded old = Load(v100.Bytes());
    ASSERT_FALSE(old.thrown);
    ASSERT_TRUE(old.result);
    EXPECT_EQ(old.layer->XSeries.Single, 0);
    EXPECT_EQ(old.layer->YSeries.Single, 0);
    EXPECT_EQ(old.layer->ZSeries.Single, 0);
    EXPECT_EQ(old.layer->XSeries.Step, 25.0);
    // The faces come after the place of the missing flags, so the right count shows that the
    // reader kept in step without them.
    EXPECT_EQ(old.layer->ZFaces.size(), 4u);
    EXPECT_EQ(old.layer->x0, 1000.0);
}

TEST(ThickSliceLayerTest, RecordsThatBreakWhatDrawingReliesOnAreRefused)
{
    struct Case {
        const char* name;
        Record record;
    };
    Record newer;
    newer.tag = "3DThickTangentPlane_1.2.0";
    Record other;
    // The version is a known one, so it is the name that gets this record refused.
    other.tag = "3DVoxel_1.1.0";
    Record partQuad;
    // Six vertices make one quad and a half.
    partQuad.zCount = 6;
    Record fewBreaks;
    // The two default colours need three breaks.
    fewBreaks.breaks = {0, 5};
    Record hugeCount;
    // A multiple of 4, so it passes as whole quads and has to be refused for its size.
    hugeCount.zCount = 0x7FFFFFF0;
    hugeCount.written = 4;
    for (const Case& c : {Case{"newer", newer}, Case{"other name", other}, Case{"part quad", partQuad},
                          Case{"few breaks", fewBreaks}}) {
        SCOPED_TRACE(c.name);
        const Loaded r = Load(c.record.Bytes());
        // Must hold before the optional is dereferenced on the next line.
        ASSERT_TRUE(r.thrown.has_value());
        EXPECT_EQ(*r.thrown, CArchiveException::badSchema);
    }
    // A count beyond what the file holds is refused before anything is made.
    const Loaded r = Load(hugeCount.Bytes());
    ASSERT_TRUE(r.thrown.has_value());
    EXPECT_EQ(*r.thrown, CArchiveException::badSchema);
}

TEST(ThickSliceLayerTest, FactoryMakesTheLayerForCode12)
{
    RegisterThickSlice3DLayer();
    // Registering a second time must do no harm.
    RegisterThickSlice3DLayer();
    std::unique_ptr<C3DLayer> made = Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kThickSlice);
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<C3DThickTangentPlane*>(made.get()), nullptr);
    EXPECT_EQ(made->LayerType, 12);
}

} // namespace
} // namespace thickslice_layer_test
