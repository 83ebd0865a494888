// The threshold layer's record in a 3-D map: a round trip, a map holding the
// layer opening with it after its voxel file is gone, the 2.0.0 records
// whose vertices carry cell values, the versions refused and records whose
// counts drawing could not rely on.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DThreshold.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace threshold_record_test {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;
using zr::scene3d::C3DLayer;
using zr::scene3d::C3DMapReadError;
using zr::scene3d::Zr3DBase;

using Loaded = LoadedLayer<C3DThreshold>;

Loaded Load(QByteArray bytes) { return LoadRecord<C3DThreshold>(std::move(bytes)); }

// A record as earlier releases wrote it, field by field.
struct OldRecord {
    // The defaults form a record that loads: four colours with the five breaks they need and three
    // empty face lists. Each test changes the part it is about.
    const char* tag = "3DThreshold_2.1.0";
    std::int32_t nx = 2, ny = 1, nz = 1;
    std::vector<std::uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    std::vector<double> breaks = {0, 10, 20, 30, 40};
    std::vector<VoxelFaceVertex> z, y, x;

    QByteArray Bytes() const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        C3DLayer base(zr::scene3d::layer3d::kThreshold);
        base.SetName(QStringLiteral("old"));
        base.Serialize(ar);
        ar << QString::fromLatin1(tag) << QStringLiteral("old.zrvox") << std::int32_t(1) << QStringLiteral("old.tbl");
        ar << nx << ny << nz;
        // The last two are the thresholds, Low 12.5 and High 27.5; the first six place the grid.
        for (double d : {1000.0, 2000.0, -50.0, 10.0, 10.0, 5.0, 12.5, 27.5})
            ar << d;
        // Classes come first and the X faces last, an order the test of overlong counts relies on
        // to find the X count from the end of the record.
        WriteClassesAndFaces(ar, colours, breaks, z, y, x);
        return bytes;
    }
};

class ThresholdRecordTest : public ::testing::Test {
protected:
    void SetUp() override { zr::SetLanguage(1); }

    // A threshold layer over a 5 × 4 × 3 block at UTM coordinates.
    std::unique_ptr<C3DThreshold> Built()
    {
        // Values run from 0 + 0 - 2 = -2 to 6 + 3 - 0 = 9, exactly the range of the class breaks
        // below, while thresholds 1 and 6 leave cells out at both ends.
        const QString voxel = SaveModel(MakeModel(kRegularGrid, 5, 4, 3, 512345, 4123456, 1000, 20, 25, 10,
                                                  [](int i, int j, int k) { return i * 1.5 + j - k; }),
                                        dir.File(QStringLiteral("block.zrvox")));
        auto layer = std::make_unique<C3DThreshold>();
        layer->SetName(QStringLiteral("Threshold_block"));
        layer->VoxelPath = voxel;
        layer->ColorPath = dir.File(QStringLiteral("six.tbl"));
        layer->RenderMethod = 1;
        layer->ClassColors = {0x0000FF, 0x00FF00, 0xFF0000};
        layer->ClassBreaks = {-2, 2, 5, 9};
        layer->Low = 1;
        layer->High = 6;
        layer->Opacity = 0.5f;
        layer->zScale = 3.0f;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(layer->CreateFromFile()) << layer->LastError().toStdString();
        return layer;
    }

    zrtest::ScratchDir dir;
};

TEST_F(ThresholdRecordTest, ABuiltLayerComesBackAsItWasStored)
{
    std::unique_ptr<C3DThreshold> layer = Built();
    ASSERT_FALSE(layer->ZFaces.empty());
    // Changed after the build so that it differs from the 1 a loaded layer has, which shows that
    // the record does not carry it.
    layer->Smoothing = 0;
    const QByteArray bytes = Store(*layer);

    Loaded read = Load(bytes);
    ASSERT_FALSE(read.thrown);
    ASSERT_TRUE(read.result);
    const C3DThreshold& back = *read.layer;
    EXPECT_EQ(back.Name, layer->Name);
    EXPECT_EQ(back.Opacity, 0.5f);
    EXPECT_EQ(back.zScale, 3.0f);
    EXPECT_EQ(back.Extent, layer->Extent);
    EXPECT_EQ(back.VoxelPath, layer->VoxelPath);
    EXPECT_EQ(back.ColorPath, layer->ColorPath);
    EXPECT_EQ(back.RenderMethod, 1);
    EXPECT_EQ(back.Smoothing, 1); // not stored
    EXPECT_EQ(back.nx, 5);
    EXPECT_EQ(back.ny, 4);
    EXPECT_EQ(back.nz, 3);
    EXPECT_EQ(back.x0, 512345);
    EXPECT_EQ(back.y0, 4123456);
    EXPECT_EQ(back.z0, 1000);
    EXPECT_EQ(back.dx, 20);
    EXPECT_EQ(back.dy, 25);
    EXPECT_EQ(back.dz, 10);
    EXPECT_EQ(back.Low, 1);
    EXPECT_EQ(back.High, 6);
    EXPECT_EQ(back.ClassColors, layer->ClassColors);
    EXPECT_EQ(back.ClassBreaks, layer->ClassBreaks);
    // Goes through the three lists by pointer to member. Each must be non-empty, or comparing the
    // bytes would prove nothing.
    for (auto faces : {&C3DThreshold::ZFaces, &C3DThreshold::YFaces, &C3DThreshold::XFaces}) {
        ASSERT_EQ((back.*faces).size(), (layer.get()->*faces).size());
        ASSERT_FALSE((back.*faces).empty());
        EXPECT_EQ(std::memcmp((back.*faces).data(), (layer.get()->*faces).data(),
                              (back.*faces).size() * sizeof(VoxelFaceVertex)),
                  0);
    }
    // A successful read counts as a new skin; a refused record leaves the generation at 0.
    EXPECT_GT(back.SkinGeneration(), 0u);
    // Storing the loaded layer again must give identical bytes, which also covers stored fields
    // not compared one by one above.
    EXPECT_EQ(Store(*read.layer), bytes);
}

TEST_F(ThresholdRecordTest, AMapOpensWithItsThresholdLayerAfterTheVoxelFileIsGone)
{
    // The layer types are registered before the map is read, since reading has to create each
    // layer from its type.
    zr::scene3d::RegisterBuiltin3DLayers();
    RegisterThreshold3DLayer();
    RegisterThreshold3DLayer(); // again: nothing changes
    std::unique_ptr<C3DThreshold> layer = Built();
    // Faces and path are copied now because the layer is moved into the scene below and the
    // pointer is empty after that.
    const std::vector<VoxelFaceVertex> faces = layer->YFaces;
    const QString voxel = layer->VoxelPath;
    Zr3DBase scene;
    scene.AddLayer(std::move(layer));
    const QByteArray bytes = MapBytes(scene);
    // Removed before the map is read, so the faces can come from nowhere but the map itself.
    ASSERT_TRUE(QFile::remove(voxel));

    const std::unique_ptr<Zr3DBase> read = ReadMapBytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->ReadShortfall().isEmpty());
    ASSERT_EQ(read->GetLayerCount(), 1);
    auto* threshold = dynamic_cast<C3DThreshold*>(read->GetLayer(0));
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(threshold->LayerType, zr::scene3d::layer3d::kThreshold);
    ASSERT_EQ(threshold->YFaces.size(), faces.size());
    EXPECT_EQ(std::memcmp(threshold->YFaces.data(), faces.data(), faces.size() * sizeof(VoxelFaceVertex)), 0);
    // Building again needs the file: the message, and the faces stay.
    EXPECT_FALSE(threshold->CreateFromFile());
    EXPECT_EQ(threshold->LastError(), QStringLiteral("The voxel file not found\n") + voxel);
    EXPECT_EQ(threshold->YFaces.size(), faces.size());
    // The volume is counted from the voxel file, not from the stored faces, so without the file
    // the result is the null value.
    EXPECT_EQ(threshold->EstimateVolume(), kVoxelNull);
}

TEST_F(ThresholdRecordTest, A200RecordsCellValuesBecomeColourCoordinates)
{
    struct Case {
        const char* tag;
        bool converted;
    };
    const Case cases[] = {
        {"3DThreshold_2.0.0", true},
        {"3dthreshold_2.0.5", true},
        {"3DThreshold_2.1.0", false},
        {"3DTHRESHOLD_2.1.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        OldRecord record;
        record.tag = c.tag;
        // Classes [0,10], [10,20], [20,30], [30,40] of four colours.
        record.z = Quad(5, 10, 35, 40);
        // Below the first break, above the last, the null value, and 20, which lies on a shared
        // break and goes to the second class: (1 + 0.5) / 4 = 0.375.
        record.y = Quad(-1, 41, 4294967295.0f, 20);
        // These could pass for colour coordinates already. Read as cell values they all lie in
        // [0,10] and become 0.125, so the X faces show whether the conversion ran.
        record.x = Quad(0.125f, 0.375f, 0.625f, 0.875f);
        const Loaded read = Load(record.Bytes());
        ASSERT_FALSE(read.thrown);
        ASSERT_TRUE(read.result);
        const C3DThreshold& layer = *read.layer;
        EXPECT_EQ(layer.Low, 12.5);
        EXPECT_EQ(layer.High, 27.5);
        EXPECT_TRUE(layer.VoxelPath.endsWith(QStringLiteral("old.zrvox")));
        if (c.converted) {
            // A value on a shared break belongs to the lower class.
            EXPECT_EQ(Ts(layer.ZFaces), (std::vector<float>{0.125f, 0.125f, 0.875f, 0.875f}));
            // Below the first break, above the last and the null value: not drawn.
            EXPECT_EQ(Ts(layer.YFaces), (std::vector<float>{-1, -1, -1, 0.375f}));
            EXPECT_EQ(Ts(layer.XFaces), (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f}));
        } else {
            // From 2.1.0 on the numbers are taken as coordinates and kept as stored, even those
            // above 1.
            EXPECT_EQ(Ts(layer.ZFaces), (std::vector<float>{5, 10, 35, 40}));
            EXPECT_EQ(Ts(layer.XFaces), (std::vector<float>{0.125f, 0.375f, 0.625f, 0.875f}));
        }
        // Converting changes the colour coordinate and leaves the position of the vertex alone.
        EXPECT_EQ(layer.ZFaces[2].x, 1.0f);
        EXPECT_EQ(layer.ZFaces[2].z, 1.0f);
    }

    // Without classes every vertex is left uncoloured.
    OldRecord bare;
    bare.tag = "3DThreshold_2.0.0";
    // No colours means no class to find, so even 5, which lies between the breaks, becomes -1.
    bare.colours.clear();
    bare.breaks = {0, 40};
    bare.z = Quad(5, 10, 35, 40);
    const Loaded read = Load(bare.Bytes());
    ASSERT_TRUE(read.result);
    EXPECT_EQ(Ts(read.layer->ZFaces), (std::vector<float>{-1, -1, -1, -1}));
}

TEST_F(ThresholdRecordTest, VersionsOutsideTheKnownOnesAreRefused)
{
    // 2.1.1 is the closest version above the newest one accepted, and 3DThresholds differs from
    // the right name by one letter. The flag is false for the versions below 2.0.0 and true for
    // the rest.
    ExpectTagsRefused<C3DThreshold, OldRecord>({
        {"3DThreshold_2.1.1", true}, {"3DThreshold_2.2.0", true},  {"3DThresholds_2.1.0", true},
        {"3DVoxel_2.1.0", true},     {"3DThreshold_1.9.9", false}, {"3DThreshold_1.0.0", false}
    });
}

TEST_F(ThresholdRecordTest, RecordsThatDrawingCannotRelyOnAreRefused)
{
    struct Case {
        const char* what;
        OldRecord record;
    };
    std::vector<Case> cases;
    {
        Case c{"faces not in quads", {}};
        c.record.y = Quad(0.1f, 0.1f, 0.1f, 0.1f);
        // Leaves three vertices, one short of a quad.
        c.record.y.pop_back();
        cases.push_back(c);
    }
    {
        Case c{"fewer breaks than classes need", {}};
        // Four breaks bound three classes, but the record has four colours.
        c.record.breaks = {0, 10, 20, 30};
        cases.push_back(c);
    }
    {
        Case c{"negative cell count", {}};
        c.record.nz = -3;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded read = Load(c.record.Bytes());
        ASSERT_TRUE(read.thrown);
        EXPECT_EQ(*read.thrown, CArchiveException::badSchema);
        EXPECT_TRUE(read.namesLayer);
        // Checks that a refused record does not count as a new skin.
        EXPECT_EQ(read.layer->SkinGeneration(), 0u);
    }

    // A count beyond the bytes the record holds, and records cut short.
    OldRecord whole;
    // The X list ends the record: its count takes 4 bytes and its four vertices 4 * 16 = 64.
    whole.x = Quad(0.1f, 0.1f, 0.1f, 0.1f);
    const QByteArray bytes = whole.Bytes();
    QByteArray huge = bytes;
    // A multiple of 4, so the check for whole quads does not catch it; at 16 bytes a vertex it
    // claims 1.6 GB.
    const std::int32_t many = 100000000;
    // Overwrites the X count, 68 bytes before the end. Calling data() detaches the copy, so the
    // original bytes stay whole for the cuts below.
    std::memcpy(huge.data() + bytes.size() - 4 - 4 * 16, &many, 4);
    Loaded read = Load(huge);
    ASSERT_TRUE(read.thrown);
    EXPECT_EQ(*read.thrown, CArchiveException::badSchema);
    // 1 and 9 cut into the last vertex, 70 removes the whole X list (68 bytes) and two bytes
    // before it, and 100 reaches further back.
    for (qsizetype cut : {qsizetype(1), qsizetype(9), qsizetype(70), qsizetype(100)}) {
        SCOPED_TRACE(cut);
        read = Load(bytes.left(bytes.size() - cut));
        EXPECT_TRUE(read.thrown);
        // X is the last list read, so a record cut anywhere must leave it empty, not partly
        // filled.
        EXPECT_TRUE(read.layer->XFaces.empty());
        EXPECT_EQ(read.layer->SkinGeneration(), 0u);
    }
}

} // namespace threshold_record_test
