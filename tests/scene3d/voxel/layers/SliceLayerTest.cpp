// The slice layer without GL: the planes its families and custom planes
// give, the names and layers of a split, the colours without classes, a
// cancel, and its record (round trip, the old layout skipped, damaged
// records refused).
#include "TestSupport.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DTangentPlane.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace slice_layer_test {

using namespace zr::scene3d::voxel;
using zr::scene3d::C3DLayer;
using zr::scene3d::C3DMapReadError;
using zr::scene3d::Zr3DBase;

// 10 × 10 × 10 cells of 10 m from the origin, value i + j + k, two classes.
VoxelModel Block()
{
    // Cell values run from 0 at i = j = k = 0 to 27 at i = j = k = 9, which is why the breaks in
    // Classes go from 0 to 27.
    VoxelModel m = test::MakeModel(kRegularGrid, 10, 10, 10, 0, 0, 0, 10, 10, 10,
                                   [](int i, int j, int k) { return double(i + j + k); });
    return m;
}

void Classes(C3DTangentPlane& layer)
{
    // Two colours need three breaks: 0 to 13.5 takes the first colour, 13.5 to 27 the second.
    layer.ClassColors = {0x0000FF, 0xFF0000};
    layer.ClassBreaks = {0, 13.5, 27};
}

class SliceLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English message texts, so the language is set before each of them.
        zr::SetLanguage(1);
        RegisterSlice3DLayer();
    }
    zrtest::ScratchDir dir;
};

TEST(SliceFamilyPositions, RepeatedAdditionUpToTheEnd)
{
    struct Case {
        SliceFamily family;
        bool accepted;
        std::vector<double> positions;
    };
    // The fields are on, start, end, step and two angles. A start beyond the end is accepted and
    // gives nothing, while a step of zero or less, a NaN end or a billion positions is refused. At
    // 1e17 neighbouring doubles lie 16 apart, so adding 1 would never move the position on.
    const Case cases[] = {
        {{1, 0, 100, 25, 0, 90}, true, {0, 25, 50, 75, 100}},
        {{1, 40, 40, 5, 0, 90}, true, {40}},
        {{1, 50, 40, 5, 0, 90}, true, {}},
        {{1, 0, 1, 0.3, 0, 90}, true, {0, 0.3, 0.6, 0.8999999999999999}},
        {{1, 0, 10, 0, 0, 90}, false, {}},
        {{1, 0, 10, -1, 0, 90}, false, {}},
        {{1, 0, 1e9, 1, 0, 90}, false, {}},
        {{1, 1e17, 2e17, 1, 0, 90}, false, {}},
        {{1, 0, NAN, 1, 0, 90}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> out;
        EXPECT_EQ(SlicePositions(c.family, out), c.accepted) << c.family.start << ".." << c.family.end;
        // Compared exactly: 0.6 + 0.3 must give 0.8999999999999999 and not 0.9, and the next sum,
        // near 1.2, is past the end of 1. A refused family must leave the list empty.
        EXPECT_EQ(out, c.positions) << c.family.start << ".." << c.family.end;
    }
}

TEST_F(SliceLayerTest, FamiliesGiveTheirPlanesInOrderThenTheCustomPlanes)
{
    struct Case {
        double start, end;
        std::vector<double> xs;
    };
    // The step is 25 in all three cases. Equal start and end give one plane, and the reversed
    // range gives none but still counts as success.
    for (const Case& c : {Case{0, 100, {0, 25, 50, 75, 100}}, Case{30, 30, {30}}, Case{60, 30, {}}}) {
        VoxelModel m = Block();
        C3DTangentPlane layer;
        layer.Families[0] = {1, c.start, c.end, 25, 0, 90};
        ASSERT_TRUE(layer.CreateFromModel(m));
        ASSERT_EQ(layer.Slices.size(), c.xs.size());
        // Slices and Meshes run in parallel: mesh i is the cut made by plane i.
        ASSERT_EQ(layer.Meshes.size(), c.xs.size());
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(layer.Slices[i].kind, kSliceX);
            EXPECT_EQ(layer.Slices[i].x, c.xs[i]);
            // A family plane sets only the coordinate along its own axis and leaves the others at
            // 0.
            EXPECT_EQ(layer.Slices[i].y, 0.0);
            // Every vertex of an X slice lies on its plane (index x / 10).
            for (const SliceVertex& v : layer.Meshes[i].vertices)
                EXPECT_NEAR(v.x, c.xs[i] / 10.0, 1e-9);
        }
    }
    // X, then Y, then Z, then the custom planes whatever kind they hold.
    VoxelModel m = Block();
    C3DTangentPlane layer;
    // The families are filled in the order Z, Y, X, so the expected X, Y, Z order can't come from
    // the order of assignment.
    layer.Families[2] = {1, 55, 55, 10, 0, 0};
    layer.Families[1] = {1, 45, 45, 10, 90, 90};
    layer.Families[0] = {1, 35, 35, 10, 0, 90};
    // This custom plane is deliberately marked kSliceY, to show that the result doesn't take over
    // that kind.
    layer.CustomPlanes = {{kSliceY, 50, 50, 50, 45, 30}};
    ASSERT_TRUE(layer.CreateFromModel(m));
    ASSERT_EQ(layer.Slices.size(), 4u);
    EXPECT_EQ(layer.Slices[0], (SlicePlane{kSliceX, 35, 0, 0, 0, 90}));
    EXPECT_EQ(layer.Slices[1], (SlicePlane{kSliceY, 0, 45, 0, 90, 90}));
    EXPECT_EQ(layer.Slices[2], (SlicePlane{kSliceZ, 0, 0, 55, 0, 0}));
    // The kind has become kSliceCustom, while the point and both angles are unchanged.
    EXPECT_EQ(layer.Slices[3], (SlicePlane{kSliceCustom, 50, 50, 50, 45, 30}));
    // Vertices are in cell index units: y = 45 m with 10 m cells gives 45 / 10 = 4.5.
    for (const SliceVertex& v : layer.Meshes[1].vertices)
        EXPECT_NEAR(v.y, 4.5, 1e-9);
    for (const SliceVertex& v : layer.Meshes[2].vertices)
        EXPECT_NEAR(v.z, 5.5, 1e-9);
    // Strike 45 and dip 30: the world normal (cos 45 sin 30, -sin 45 sin 30, cos 30).
    const double s = std::numbers::pi / 4, d = std::numbers::pi / 6;
    // With these angles the normal is about (0.354, -0.354, 0.866).
    EXPECT_NEAR(layer.Meshes[3].normal[0], std::cos(s) * std::sin(d), 1e-12);
    EXPECT_NEAR(layer.Meshes[3].normal[1], -std::sin(s) * std::sin(d), 1e-12);
    EXPECT_NEAR(layer.Meshes[3].normal[2], std::cos(d), 1e-12);
    // The plane passes through its point: every vertex at distance 0.
    for (const SliceVertex& v : layer.Meshes[3].vertices) {
        // The point (50, 50, 50) is (5, 5, 5) in index units. The cells are equally long on all
        // axes, so the world normal can be used unchanged on index coordinates.
        const double dist = (v.x - 5.0) * layer.Meshes[3].normal[0] + (v.y - 5.0) * layer.Meshes[3].normal[1] +
                            (v.z - 5.0) * layer.Meshes[3].normal[2];
        EXPECT_NEAR(dist, 0.0, 1e-6);
    }
    // Without any vertices the distance loop above would pass without having checked anything.
    EXPECT_FALSE(layer.Meshes[3].vertices.empty());
}

TEST_F(SliceLayerTest, ColoursComeFromTheLayersClassesAndAreWhiteWithout)
{
    VoxelModel m = Block();
    C3DTangentPlane layer;
    layer.Families[2] = {1, 55, 55, 10, 0, 0};
    ASSERT_TRUE(layer.CreateFromModel(m));
    // An empty colour list would let the loop below pass unnoticed.
    ASSERT_FALSE(layer.Meshes[0].colors.empty());
    for (std::uint32_t c : layer.Meshes[0].colors)
        EXPECT_EQ(c, 0xFFFFFFu);

    // Setting the classes alone isn't what is tested here; the second CreateFromModel has to
    // rebuild the colours from them.
    Classes(layer);
    ASSERT_TRUE(layer.CreateFromModel(m));
    bool low = false, high = false;
    for (std::size_t v = 0; v < layer.Meshes[0].vertices.size(); ++v) {
        // A value of exactly 13.5 belongs to the lower class, so a break is the inclusive upper
        // bound of the class below it.
        const std::uint32_t want = layer.Meshes[0].vertices[v].value <= 13.5 ? 0x0000FFu : 0xFF0000u;
        // Colours run in parallel to the vertices, one for each, found by the same index.
        EXPECT_EQ(layer.Meshes[0].colors[v], want);
        (want == 0x0000FFu ? low : high) = true;
    }
    // The plane has to cross both classes, otherwise a layer painted in a single colour could
    // pass.
    EXPECT_TRUE(low && high);
}

TEST_F(SliceLayerTest, ACancelLeavesNoSlicesAndTooManyPlanesAreRefused)
{
    VoxelModel m = Block();
    C3DTangentPlane layer;
    layer.Families[0] = {1, 0, 100, 25, 0, 90};
    // A successful run first fills both lists, so finding them empty later shows that the cancel
    // cleared the earlier result too.
    ASSERT_TRUE(layer.CreateFromModel(m));
    {
        // The progress object isn't handed to CreateFromModel; it takes effect by existing. The
        // block ends its life before the next run, which must fail for a different reason.
        voxeltest::ScriptedProgress progress(3);
        EXPECT_FALSE(layer.CreateFromModel(m));
        // A cancelled run must still close its progress.
        EXPECT_GE(progress.ends, 1);
    }
    EXPECT_TRUE(layer.Slices.empty());
    EXPECT_TRUE(layer.Meshes.empty());

    // A step of 1 up to 1e9 asks for about a billion planes, which must end in an error message
    // and not in an attempt to build them.
    layer.Families[0] = {1, 0, 1e9, 1, 0, 90};
    EXPECT_FALSE(layer.CreateFromModel(m));
    EXPECT_TRUE(layer.LastError().contains(QStringLiteral("Too many slices"))) << layer.LastError().toStdString();
}

TEST_F(SliceLayerTest, SplitNamesFollowTheSliceCoordinates)
{
    C3DTangentPlane layer;
    layer.SetName(QStringLiteral("Slice_model"));
    struct Case {
        SlicePlane plane;
        int custom;
        const char* name;
    };
    // Whole numbers carry no decimal point, so 100 stays "100". Only the coordinate along the
    // slice's own axis enters the name; a custom slice uses its number instead, here 2.
    const Case cases[] = {
        {{kSliceX, 1250.5, 0, 0, 0, 90}, 0, "Slice_model_X(1250.5)"},
        {{kSliceX, 100, 0, 0, 0, 90}, 0, "Slice_model_X(100)"},
        {{kSliceX, 0, 0, 0, 0, 90}, 0, "Slice_model_X(0)"},
        {{kSliceY, 0, 12.125, 0, 90, 90}, 0, "Slice_model_Y(12.125)"},
        {{kSliceZ, 0, 0, -250.25, 0, 0}, 0, "Slice_model_Z(-250.25)"},
        {{kSliceCustom, 1, 2, 3, 4, 5}, 2, "Slice_model_Custom slice_2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer.SplitLayerName(c.plane, c.custom), QString::fromUtf8(c.name));
    EXPECT_EQ(SliceCoordinateText(12.5), QStringLiteral("12.5"));
    // Three decimals are kept at most: 12.125 above stays whole, while 2.0004 rounds to 2.000 and
    // loses its trailing zeros.
    EXPECT_EQ(SliceCoordinateText(2.0004), QStringLiteral("2"));
}

TEST_F(SliceLayerTest, SplittingGivesOneLayerPerSliceWithVertices)
{
    // SplitIntoLayers reads the model through VoxelPath, so the block has to be on disk first.
    const QString path = test::SaveModel(Block(), dir.File(QStringLiteral("model.zrvox")));
    Zr3DBase scene;
    C3DTangentPlane split;
    split.SetName(QStringLiteral("Slice_model"));
    split.VoxelPath = path;
    Classes(split);
    // The first custom plane misses the voxel, the second cuts it.
    split.CustomPlanes = {{kSliceCustom, 5000, 5000, 5000, 0, 90}, {kSliceCustom, 42, 50, 50, 0, 90}};
    split.Families[2] = {1, 25, 25, 10, 0, 0};
    int questions = 0;
    // The callback counts its calls and answers yes. The scene is empty, so no name can clash and
    // it must not be called.
    ASSERT_TRUE(split.SplitIntoLayers(&scene, [&](const QString&) { return ++questions, true; }));
    EXPECT_EQ(questions, 0);
    // Three planes were asked for, but the one without vertices gets no layer.
    ASSERT_EQ(scene.GetLayerCount(), 2);
    auto* z = dynamic_cast<C3DTangentPlane*>(scene.FindLayer(QStringLiteral("Slice_model_Z(25)")));
    auto* custom = dynamic_cast<C3DTangentPlane*>(scene.FindLayer(QStringLiteral("Slice_model_Custom slice_1")));
    // The cast gives null both for a missing name and for a layer of another type, so this one
    // check covers both.
    ASSERT_TRUE(z && custom);
    // Each describes its one slice, so computing it again gives that slice.
    EXPECT_EQ(z->Families[2], (SliceFamily{1, 25, 25, 10, 0, 0}));
    EXPECT_EQ(z->Families[0].on, 0);
    EXPECT_TRUE(z->CustomPlanes.empty());
    // The new layer carries the finished mesh but no slice list, so the two are not parallel here
    // as they are after CreateFromModel.
    EXPECT_TRUE(z->Slices.empty());
    ASSERT_EQ(z->Meshes.size(), 1u);
    // Family planes come before custom ones and only Z is on, so mesh 0 of the source is the Z
    // slice.
    EXPECT_EQ(z->Meshes[0].vertices.size(), split.Meshes[0].vertices.size());
    EXPECT_EQ(custom->CustomPlanes, (std::vector<SlicePlane>{split.CustomPlanes[1]}));
    EXPECT_EQ(custom->ClassColors, split.ClassColors);
    EXPECT_EQ(custom->LayerType, zr::scene3d::layer3d::kSlice);
    // A copy is needed because CreateFromFile replaces the layer's meshes.
    const std::vector<SliceMesh> before = custom->Meshes;
    ASSERT_TRUE(custom->CreateFromFile());
    ASSERT_EQ(custom->Meshes.size(), 1u);
    EXPECT_EQ(custom->Meshes[0].vertices.size(), before[0].vertices.size());
}

TEST_F(SliceLayerTest, OneQuestionForAllExistingNamesAndNoChangesNothing)
{
    const QString path = test::SaveModel(Block(), dir.File(QStringLiteral("model.zrvox")));
    Zr3DBase scene;
    C3DTangentPlane split;
    split.SetName(QStringLiteral("Slice_model"));
    split.VoxelPath = path;
    split.Families[0] = {1, 25, 75, 25, 0, 90};
    // An empty callback will do here, since none of the three names (X at 25, 50 and 75) exists
    // yet.
    ASSERT_TRUE(split.SplitIntoLayers(&scene, {}));
    ASSERT_EQ(scene.GetLayerCount(), 3);
    C3DLayer* first = scene.GetLayer(0);
    // Opacity stands for a setting made on the layer after the split; it must survive the
    // replacement below.
    first->Opacity = 0.5f;
    // A layer of another kind under one of the names.
    std::unique_ptr<C3DLayer> other = std::make_unique<C3DLayer>(zr::scene3d::layer3d::kSurface);
    scene.RemoveLayer(scene.FindLayer(QStringLiteral("Slice_model_X(50)")));
    other->SetName(QStringLiteral("Slice_model_X(50)"));
    scene.AddLayer(std::move(other));

    // The next split wants four names: the three X names already in the scene and the new Z(55).
    split.Families[2] = {1, 55, 55, 10, 0, 0};
    QStringList asked;
    // The callback notes the name it is asked about and answers no.
    ASSERT_FALSE(split.SplitIntoLayers(&scene, [&](const QString& n) { return asked << n, false; }));
    // All three X names clash, yet only the first is asked about, and the answer counts for the
    // whole split.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Slice_model_X(25)")});
    EXPECT_EQ(scene.GetLayerCount(), 3);
    // Z(55) clashes with nothing, but a no also keeps it out: the split happens as a whole or not
    // at all.
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Slice_model_Z(55)")), nullptr);

    asked.clear();
    ASSERT_TRUE(split.SplitIntoLayers(&scene, [&](const QString& n) { return asked << n, true; }));
    EXPECT_EQ(asked.size(), 1);
    // Three layers replaced and one added make four.
    ASSERT_EQ(scene.GetLayerCount(), 4);
    // The slice layer of the name took the new slice in its place; the
    // other kind was replaced by a slice layer.
    EXPECT_EQ(scene.GetLayer(0), first);
    EXPECT_EQ(first->Opacity, 0.5f);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Slice_model_X(50)"))->LayerType, zr::scene3d::layer3d::kSlice);
    EXPECT_NE(scene.FindLayer(QStringLiteral("Slice_model_Z(55)")), nullptr);
}

TEST_F(SliceLayerTest, AnUnreadableVoxelFileChangesNothing)
{
    Zr3DBase scene;
    C3DTangentPlane split;
    split.SetName(QStringLiteral("Slice_gone"));
    split.VoxelPath = dir.File(QStringLiteral("gone.zrvox"));
    split.Families[0] = {1, 0, 10, 5, 0, 90};
    EXPECT_FALSE(split.SplitIntoLayers(&scene, {}));
    EXPECT_EQ(scene.GetLayerCount(), 0);
    // Only the fixed first line is compared; what follows the line break is left open.
    EXPECT_TRUE(split.LastError().startsWith(QStringLiteral("The voxel file not found\n"))) << split.LastError().toStdString();
}

// ---- the record ----

QByteArray StoreSlice(C3DTangentPlane& layer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    EXPECT_TRUE(layer.Serialize(ar));
    return bytes;
}

// A load can end in three ways: true, false, or an archive exception. Keeping result and thrown
// apart lets a test tell a plain false from a throw.
struct LoadedSlice {
    std::unique_ptr<C3DTangentPlane> layer = std::make_unique<C3DTangentPlane>();
    bool result = false;
    std::optional<CArchiveException::Cause> thrown;
};

// The bytes are taken by value because QBuffer needs an array it may modify.
LoadedSlice LoadSlice(QByteArray bytes)
{
    LoadedSlice r;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        r.result = r.layer->Serialize(ar);
    } catch (const CArchiveException& e) {
        r.thrown = e.m_cause;
    }
    return r;
}

TEST_F(SliceLayerTest, TheRecordRoundTripsWithoutClassesOrSliceList)
{
    VoxelModel m = Block();
    C3DTangentPlane layer;
    layer.SetName(QStringLiteral("Slice_block"));
    layer.VoxelPath = dir.File(QStringLiteral("block.zrvox"));
    layer.RenderMethod = 1;
    Classes(layer);
    // X at 20, 30 and 40 plus the custom plane make four meshes to store.
    layer.Families[0] = {1, 20, 40, 10, 0, 90};
    layer.CustomPlanes = {{kSliceCustom, 50, 50, 50, 45, 30}};
    ASSERT_TRUE(layer.CreateFromModel(m));
    const LoadedSlice back = LoadSlice(StoreSlice(layer));
    ASSERT_TRUE(back.result);
    EXPECT_EQ(back.layer->Name, layer.Name);
    EXPECT_EQ(back.layer->RenderMethod, 1);
    EXPECT_EQ(back.layer->Families[0], layer.Families[0]);
    EXPECT_EQ(back.layer->CustomPlanes, layer.CustomPlanes);
    // The classes are not stored, but each mesh brings its finished colours, so the loaded layer
    // can be drawn without them.
    EXPECT_TRUE(back.layer->ClassColors.empty());
    EXPECT_TRUE(back.layer->Slices.empty());
    ASSERT_EQ(back.layer->Meshes.size(), layer.Meshes.size());
    for (std::size_t i = 0; i < layer.Meshes.size(); ++i) {
        EXPECT_EQ(back.layer->Meshes[i].colors, layer.Meshes[i].colors);
        ASSERT_EQ(back.layer->Meshes[i].vertices.size(), layer.Meshes[i].vertices.size());
        // The last vertex is a good probe: if any field before it were read at the wrong size, its
        // value would be off.
        EXPECT_EQ(back.layer->Meshes[i].vertices.back().value, layer.Meshes[i].vertices.back().value);
    }
    EXPECT_EQ(back.layer->dx, 10.0);
}

// The layer base as the map writes it, then the rest field by field.
QByteArray OldSliceRecord(const char* tag, bool damagedMesh = false, bool truncated = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The archive lives in a block of its own, so it is finished with the buffer before the
        // bytes are returned.
        CArchive ar(&buffer, CArchive::store);
        C3DTangentPlane base;
        base.SetName(QStringLiteral("old"));
        // The qualified call bypasses the override and writes only the base part, which leaves the
        // rest to be laid out by hand.
        base.C3DLayer::Serialize(ar);
        ar << QString::fromLatin1(tag) << QStringLiteral("v.zrvox") << std::int32_t(0) << QStringLiteral("c.tbl");
        ar << 1.0 << 2.0 << 3.0 << 10.0 << 10.0 << 5.0;
        // X on, Y off, Z on.
        ar << std::int32_t(1) << 0.0 << 100.0 << 50.0 << 0.0 << 90.0;
        ar << std::int32_t(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        ar << std::int32_t(1) << -50.0 << -10.0 << 20.0 << 0.0 << 0.0;
        // A tag of version 1 gets the old layout with its float geometry; other tags get the
        // current one.
        if (QByteArray(tag).contains("_1.")) {
            // Two geometry blocks, matching the two families that are switched on.
            for (int family = 0; family < 2; ++family) {
                ar << 1.0f << 2.0f << 3.0f;
                ar << std::int32_t(2) << 1.0f << 2.0f;
                ar << std::int32_t(2);
                ar << std::int32_t(1) << 1.0f << 2.0f << 3.0f;
                // The count says how many triples follow: 2 for the six floats written. With 1000
                // it promises far more data than the record holds, so reading must run into the
                // end.
                ar << std::int32_t(truncated ? 1000 : 2) << 1.0f << 2.0f << 3.0f << 4.0f << 5.0f << 6.0f;
            }
            // A reader that skips one byte too many or too few won't find 77 here.
            ar << std::int32_t(77); // what follows the record
        } else {
            ar << std::int32_t(0);
            // One mesh: its normal, then three colours, then the vertices with four doubles each.
            ar << std::int32_t(1) << 0.0 << 0.0 << 1.0;
            ar << std::int32_t(3) << std::uint32_t(1) << std::uint32_t(2) << std::uint32_t(3);
            // The damaged form announces two vertices and writes two, so the stream itself reads
            // cleanly. Only the comparison with the three colours can reveal the damage.
            ar << std::int32_t(damagedMesh ? 2 : 3);
            for (int v = 0; v < (damagedMesh ? 2 : 3); ++v)
                ar << 1.0 << 2.0 << 3.0 << 4.0;
        }
    }
    return bytes;
}

TEST_F(SliceLayerTest, AnOldRecordKeepsItsInputsAndDrawsNothing)
{
    // The second tag differs in case and in minor version, and both must still be taken as the old
    // layout.
    for (const char* tag : {"3DTangentPlane_1.0.0", "3dtangentplane_1.2.0"}) {
        QByteArray bytes = OldSliceRecord(tag);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // LoadSlice isn't used here because the test has to read on from the same archive after
        // the record.
        CArchive ar(&buffer, CArchive::load);
        C3DTangentPlane layer;
        ASSERT_TRUE(layer.Serialize(ar)) << tag;
        EXPECT_EQ(layer.Families[0], (SliceFamily{1, 0, 100, 50, 0, 90}));
        EXPECT_EQ(layer.Families[2], (SliceFamily{1, -50, -10, 20, 0, 0}));
        // The old geometry is passed over, but the families and the voxel path remain, and those
        // are the inputs for computing the slices again.
        EXPECT_TRUE(layer.Meshes.empty());
        EXPECT_TRUE(layer.CustomPlanes.empty());
        EXPECT_TRUE(layer.VoxelPath.endsWith(QStringLiteral("v.zrvox")));
        std::int32_t next = 0;
        ar >> next;
        EXPECT_EQ(next, 77) << tag;
    }
}

TEST_F(SliceLayerTest, DamagedOrNewerRecordsAreRefused)
{
    // The undamaged record must load first; otherwise the refusals below could come from a mistake
    // in the hand-written layout.
    EXPECT_TRUE(LoadSlice(OldSliceRecord("3DTangentPlane_2.0.0")).result);
    // In order: a slightly newer version, a newer main version, another layer's tag, colours and
    // vertices that differ in number, a count beyond the data, and a valid record cut off after
    // 200 bytes.
    const QByteArray refused[] = {
        OldSliceRecord("3DTangentPlane_2.0.1"),
        OldSliceRecord("3DTangentPlane_3.0.0"),
        OldSliceRecord("3DIsosurface_2.0.0"),
        OldSliceRecord("3DTangentPlane_2.0.0", true),
        OldSliceRecord("3DTangentPlane_1.0.0", false, true),
        OldSliceRecord("3DTangentPlane_2.0.0").left(200),
    };
    for (const QByteArray& bytes : refused) {
        const LoadedSlice r = LoadSlice(bytes);
        // Refusal here means an exception; a plain false from Serialize would not pass. The size
        // printed helps to tell which record failed.
        EXPECT_TRUE(r.thrown.has_value()) << bytes.size();
    }
}

} // namespace slice_layer_test
