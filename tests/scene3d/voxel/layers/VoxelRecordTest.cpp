// The voxel layer's record in a 3-D map: a round trip of a loaded layer,
// the older versions written by earlier releases (their vertices carry cell
// values that become colour coordinates), the versions refused, and records
// whose counts drawing could not rely on.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;
using zr::scene3d::C3DLayer;
using zr::scene3d::C3DMapReadError;
using zr::scene3d::Zr3DBase;

using Loaded = LoadedLayer<C3DVoxel>;

// Checks which stored records the voxel layer accepts and what it makes of them. Records come
// either from a loaded layer through Store or, field by field, from OldRecord, whose tag and
// contents a test alters before calling Bytes. Load reads the bytes into a new layer and returns
// that layer with the result of Serialize, or with the cause if an exception was thrown. A record
// can thus end in three ways, which the tests tell apart: read, refused with false, or thrown.
Loaded Load(QByteArray bytes) { return LoadRecord<C3DVoxel>(std::move(bytes)); }

// A record as earlier releases wrote it, field by field.
struct OldRecord {
    const char* tag = "3DVoxel_2.2.0";
    // Whether reserved and smoothing are written. The 2.0 records do not hold them, and reading
    // them there would shift the fields that follow.
    bool flags = true;
    std::int32_t reserved = 0, smoothing = 0;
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
        // The common part of a layer comes first in the record. Its name is what a read error has
        // to quote, and namesLayer looks for it.
        C3DLayer base(zr::scene3d::layer3d::kVoxel);
        base.SetName(QStringLiteral("old"));
        base.Serialize(ar);
        ar << QString::fromLatin1(tag) << QStringLiteral("old.zrvox") << std::int32_t(1) << QStringLiteral("old.tbl");
        ar << nx << ny << nz;
        // Corner x, y and z, then the cell size along the three axes, then the lowest and highest
        // value; the range matches the breaks 0 to 40.
        for (double d : {1000.0, 2000.0, -50.0, 10.0, 10.0, 5.0, 0.0, 40.0})
            ar << d;
        if (flags)
            ar << reserved << smoothing;
        WriteClassesAndFaces(ar, colours, breaks, z, y, x);
        return bytes;
    }
};

class VoxelRecordTest : public ::testing::Test {
protected:
    void SetUp() override { zr::SetLanguage(1); }
    zrtest::ScratchDir dir;
};

TEST_F(VoxelRecordTest, ALoadedLayerComesBackAsItWasStored)
{
    // The nulls, wherever i + j + k is a multiple of 4, cut holes into the block, so the record
    // also holds faces inside it.
    const QString voxel = SaveModel(MakeModel(kRegularGrid, 5, 4, 3, 512345, 4123456, 1000, 20, 25, 10,
                                              [](int i, int j, int k) { return (i + j + k) % 4 == 0 ? kVoxelNull : i * 1.5 + j - k; }),
                                    dir.File(QStringLiteral("block.zrvox")));
    C3DVoxel layer;
    PointLayerAt(layer, voxel, WriteText(dir.File(QStringLiteral("six.tbl")), RampTemplate(6)), 0);
    layer.Opacity = 0.5f;
    layer.zScale = 3.0f;
    ASSERT_EQ(layer.LoadVoxel(), 1);
    const QByteArray bytes = Store(layer);

    Loaded read = Load(bytes);
    ASSERT_FALSE(read.thrown);
    ASSERT_TRUE(read.result);
    const C3DVoxel& back = *read.layer;
    EXPECT_EQ(back.Name, layer.Name);
    EXPECT_EQ(back.Opacity, 0.5f);
    EXPECT_EQ(back.zScale, 3.0f);
    EXPECT_EQ(back.Extent, layer.Extent);
    EXPECT_EQ(back.VoxelPath, layer.VoxelPath);
    EXPECT_EQ(back.ColorPath, layer.ColorPath);
    EXPECT_EQ(back.RenderMethod, 0);
    EXPECT_EQ(back.Smoothing, layer.Smoothing);
    EXPECT_EQ(back.Reserved, layer.Reserved);
    EXPECT_EQ(back.nx, 5);
    EXPECT_EQ(back.ny, 4);
    EXPECT_EQ(back.nz, 3);
    EXPECT_EQ(back.x0, 512345);
    EXPECT_EQ(back.y0, 4123456);
    EXPECT_EQ(back.dy, 25);
    EXPECT_EQ(back.Min, layer.Min);
    EXPECT_EQ(back.Max, layer.Max);
    EXPECT_EQ(back.ClassColors, layer.ClassColors);
    EXPECT_EQ(back.ClassBreaks, layer.ClassBreaks);
    for (auto faces : {&C3DVoxel::ZFaces, &C3DVoxel::YFaces, &C3DVoxel::XFaces}) {
        ASSERT_EQ((back.*faces).size(), (layer.*faces).size());
        // Two empty arrays would pass the byte comparison without showing anything.
        ASSERT_FALSE((back.*faces).empty());
        EXPECT_EQ(std::memcmp((back.*faces).data(), (layer.*faces).data(), (back.*faces).size() * sizeof(VoxelFaceVertex)), 0);
    }
    // A refused record leaves 0, so a higher number tells that a skin was taken from the record.
    EXPECT_GT(back.SkinGeneration(), 0u);
    // Stored again, the bytes are the same.
    EXPECT_EQ(Store(*read.layer), bytes);
}

TEST_F(VoxelRecordTest, AMapHoldingAVoxelLayerOpensWithIt)
{
    // The layer types are registered first, so that the map reader can make a voxel layer from the
    // type in the record.
    zr::scene3d::RegisterBuiltin3DLayers();
    auto layer = std::make_unique<C3DVoxel>();
    PointLayerAt(*layer,
                 SaveModel(MakeModel(kRegularGrid, 3, 3, 3, 0, 0, 0, 1, 1, 1, [](int i, int, int) { return double(i); }),
                           dir.File(QStringLiteral("small.zrvox"))),
                 WriteText(dir.File(QStringLiteral("three.tbl")), RampTemplate(3)), 1);
    ASSERT_EQ(layer->LoadVoxel(), 1);
    const std::size_t faces = layer->ZFaces.size();
    Zr3DBase scene;
    scene.AddLayer(std::move(layer));
    const QByteArray bytes = MapBytes(scene);
    const std::unique_ptr<Zr3DBase> read = ReadMapBytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->ReadShortfall().isEmpty());
    ASSERT_EQ(read->GetLayerCount(), 1);
    const auto* voxel = dynamic_cast<const C3DVoxel*>(read->GetLayer(0));
    ASSERT_NE(voxel, nullptr);
    EXPECT_EQ(voxel->LayerType, zr::scene3d::layer3d::kVoxel);
    EXPECT_EQ(voxel->ZFaces.size(), faces);
}

TEST_F(VoxelRecordTest, OlderRecordsTurnCellValuesIntoColourCoordinates)
{
    struct Case {
        const char* tag;
        bool flags;
        bool converted;
        std::int32_t smoothing; // read back
    };
    // Two changes divide the versions: from 2.1.0 the flags are written, and from 2.2.0 the
    // vertices carry colour coordinates instead of cell values. The last row shows that upper and
    // lower case in the name do not matter.
    const Case cases[] = {
        {"3DVoxel_2.0.0", false, true, 1},
        {"3DVoxel_2.0.7", false, true, 1},
        {"3DVoxel_2.1.0", true, true, 0},
        {"3DVoxel_2.2.0", true, false, 0},
        {"3dVOXEL_2.2.0", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        OldRecord record;
        record.tag = c.tag;
        record.flags = c.flags;
        // Classes [0,10], [10,20], [20,30], [30,40] of four colours.
        record.z = Quad(5, 10, 35, 40);
        record.y = Quad(-1, 41, 4294967295.0f, 20);
        // These look like finished coordinates, but as cell values all four lie below 10, in the
        // first class.
        record.x = Quad(0.125f, 0.375f, 0.625f, 0.875f);
        const Loaded read = Load(record.Bytes());
        ASSERT_FALSE(read.thrown);
        ASSERT_TRUE(read.result);
        const C3DVoxel& layer = *read.layer;
        EXPECT_EQ(layer.Smoothing, c.smoothing);
        // Without the flags in the record, Reserved and Smoothing both read back as 1.
        EXPECT_EQ(layer.Reserved, c.flags ? 0 : 1);
        EXPECT_EQ(layer.VoxelPath.endsWith(QStringLiteral("old.zrvox")), true);
        const auto ts = [](const std::vector<VoxelFaceVertex>& faces) {
            std::vector<float> t;
            for (const VoxelFaceVertex& v : faces)
                t.push_back(v.t);
            return t;
        };
        if (c.converted) {
            // A class gives the middle of its texel, (class + 0.5) / 4. The value 10 on a shared
            // break goes to the lower class, 0.125, and 40 on the last break still to the fourth,
            // 0.875.
            EXPECT_EQ(ts(layer.ZFaces), (std::vector<float>{0.125f, 0.125f, 0.875f, 0.875f}));
            // Below the first break, above the last and the null value are not drawn.
            EXPECT_EQ(ts(layer.YFaces), (std::vector<float>{-1, -1, -1, 0.375f}));
            EXPECT_EQ(ts(layer.XFaces), (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f}));
        } else {
            // Even coordinates above 1 come back as stored, since a 2.2.0 record is not converted.
            EXPECT_EQ(ts(layer.ZFaces), (std::vector<float>{5, 10, 35, 40}));
            EXPECT_EQ(ts(layer.XFaces), (std::vector<float>{0.125f, 0.375f, 0.625f, 0.875f}));
        }
        // The positions are never touched.
        EXPECT_EQ(layer.ZFaces[2].x, 1.0f);
        EXPECT_EQ(layer.ZFaces[2].z, 1.0f);
    }
}

TEST_F(VoxelRecordTest, OlderRecordsWithoutClassesDrawNothing)
{
    OldRecord record;
    record.tag = "3DVoxel_2.1.0";
    record.colours.clear();
    // No colours need only one break, and the spare one does not make the record fail.
    record.breaks = {0, 40};
    record.z = Quad(5, 10, 35, 40);
    const Loaded read = Load(record.Bytes());
    ASSERT_TRUE(read.result);
    for (const VoxelFaceVertex& v : read.layer->ZFaces)
        EXPECT_EQ(v.t, -1.0f);
}

TEST_F(VoxelRecordTest, VersionsOutsideTheKnownOnesAreRefused)
{
    // A higher version, even by its last digit, and a foreign name throw, while the 1.x versions
    // only return false.
    ExpectTagsRefused<C3DVoxel, OldRecord>({
        {"3DVoxel_2.3.0", true},  {"3DVoxel_2.2.1", true}, {"3DVoxel_3.0.0", true},
        {"3DVoxels_2.2.0", true}, {"3DVoxel_1.9.9", false}, {"3DVoxel_1.0.0", false}
    });
}

TEST_F(VoxelRecordTest, RecordsThatDrawingCannotRelyOnAreRefused)
{
    struct Case {
        const char* what;
        OldRecord record;
        bool namesLayer;
    };
    std::vector<Case> cases;
    {
        Case c{"faces not in quads", {}, true};
        c.record.x = Quad(0.1f, 0.1f, 0.1f, 0.1f);
        // Three vertices are left, which do not make a quad.
        c.record.x.pop_back();
        cases.push_back(c);
    }
    {
        Case c{"fewer breaks than classes need", {}, true};
        c.record.breaks = {0, 10, 20, 30};
        cases.push_back(c);
    }
    {
        Case c{"negative cell count", {}, true};
        c.record.ny = -1;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded read = Load(c.record.Bytes());
        ASSERT_TRUE(read.thrown);
        EXPECT_EQ(*read.thrown, CArchiveException::badSchema);
        EXPECT_EQ(read.namesLayer, c.namesLayer);
    }

    // Counts beyond the bytes the record holds, and a record cut short.
    OldRecord whole;
    whole.z = Quad(0.1f, 0.1f, 0.1f, 0.1f);
    QByteArray bytes = whole.Bytes();
    // Counted from the end: the empty x and y arrays are a count of 4 bytes each, and z is its
    // count and four vertices of 16 bytes. So the count of z starts 76 bytes before the end.
    const qsizetype facesAt = bytes.size() - 3 * 4 - 4 * 16;
    QByteArray huge = bytes;
    const std::int32_t many = 100000000;
    std::memcpy(huge.data() + facesAt, &many, 4);
    Loaded read = Load(huge);
    ASSERT_TRUE(read.thrown);
    EXPECT_EQ(*read.thrown, CArchiveException::badSchema);
    // One byte cuts into the x count, 9 reach past the x and y counts into the last vertex of z,
    // and 40 take two whole vertices off.
    for (qsizetype cut : {qsizetype(1), qsizetype(9), qsizetype(40)}) {
        SCOPED_TRACE(cut);
        read = Load(bytes.left(bytes.size() - cut));
        EXPECT_TRUE(read.thrown);
        // With one byte missing the z faces are still complete in the record, so the layer may
        // take faces over only once the whole record has been read.
        EXPECT_TRUE(read.layer->ZFaces.empty());
        EXPECT_EQ(read.layer->SkinGeneration(), 0u);
    }
}

} // namespace
