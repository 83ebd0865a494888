// The chair-clipping layer's record in a 3-D map: a round trip, a map that
// opens with it and draws from its stored faces without the voxel file, the
// records of earlier releases (one box without a count, no retain flag, cell
// values as colour coordinates), the versions refused and records whose
// counts drawing could not rely on.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DChairClipping.h"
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

namespace chair_record_test {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;
using zr::scene3d::C3DLayer;
using zr::scene3d::C3DMapReadError;
using zr::scene3d::D3DBox;
using zr::scene3d::Zr3DBase;

using Loaded = LoadedLayer<C3DChairClipping>;

// The layer stays reachable in the result after a refused load, which the refusal tests use to
// look for half-read contents.
Loaded Load(QByteArray bytes) { return LoadRecord<C3DChairClipping>(std::move(bytes)); }

// A record as earlier releases wrote it, item by item.
struct OldRecord {
    // The tag does not steer the layout: Bytes() goes by boxes and retainFlag alone, so a test
    // that picks an older tag has to set those two to match it.
    const char* tag = "3DChairClipping_2.3.0";
    enum Boxes { kNone, kOne, kCounted } boxes = kCounted;
    bool retainFlag = true;
    // Written as listed, minimum before maximum, while D3DBox takes the maximum first: this box is
    // expected back as D3DBox(20, 10, 40, 30, 5, -5).
    std::vector<std::vector<double>> boxList = {{10, 20, 30, 40, -5, 5}}; // minX maxX minY maxY minZ maxZ
    // Replaces just the number that is written, not the boxes behind it, so a record can claim
    // 50000000 boxes and still carry one.
    std::optional<std::int32_t> boxCount; // none: the size of boxList
    std::int32_t retain = 1;
    std::vector<std::uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    // One more break than colours, since each class lies between two neighbouring breaks; four
    // colours need these five.
    std::vector<double> breaks = {0, 10, 20, 30, 40};
    std::vector<VoxelFaceVertex> z, y, x;

    // Writes the items in the order the reader takes them. A plain C3DLayer with the chair code
    // supplies the shared head, so just the part after it is spelt out. Moving an item or changing
    // its type shifts everything behind it.
    QByteArray Bytes() const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        C3DLayer base(zr::scene3d::layer3d::kChairClipping);
        base.SetName(QStringLiteral("old"));
        base.Serialize(ar);
        ar << QString::fromLatin1(tag) << QStringLiteral("old.zrvox") << std::int32_t(1) << QStringLiteral("old.tbl");
        if (boxes == kCounted)
            ar << (boxCount ? *boxCount : std::int32_t(boxList.size()));
        // With kOne the first box goes out and further ones in boxList are ignored, so a test can
        // keep two boxes for all layouts and see how many come back.
        if (boxes != kNone)
            for (std::size_t b = 0; b < (boxes == kOne ? std::size_t(1) : boxList.size()); ++b)
                for (double d : boxList[b])
                    ar << d;
        if (retainFlag)
            ar << retain;
        // The grid: the corner, then the cell sizes. The tests read 1000 back as x0 and the
        // closing 5 as dz.
        for (double d : {1000.0, 2000.0, -50.0, 10.0, 10.0, 5.0})
            ar << d;
        WriteClassesAndFaces(ar, colours, breaks, z, y, x);
        return bytes;
    }
};

class ChairClippingRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        // Runs before each test of the fixture, so registering has to bear repetition within one
        // process.
        RegisterChairClipping3DLayer();
    }

    // A chair layer built over a small voxel at a UTM corner, two boxes.
    std::unique_ptr<C3DChairClipping> Built(const QString& voxelName)
    {
        // 5 × 4 × 3 cells of 20 × 25 × 10 reach from (512345, 4123456, 1000) to (512445, 4123556,
        // 1030). The three cell sizes differ, so axes that were swapped would show.
        const QString voxel = SaveModel(MakeModel(kRegularGrid, 5, 4, 3, 512345, 4123456, 1000, 20, 25, 10,
                                                  [](int i, int j, int k) {
                                                      // Scattered cells without value, beginning with cell
                                                      // (0, 0, 0). The rest run from -2 at (0, 0, 2) to 9
                                                      // at (4, 3, 0), within the class breaks -3 to 9 set
                                                      // below.
                                                      return (i + j + k) % 4 == 0 ? kVoxelNull : i * 1.5 + j - k;
                                                  }),
                                        dir.File(voxelName));
        auto layer = std::make_unique<C3DChairClipping>();
        layer->SetName(QStringLiteral("chair"));
        layer->VoxelPath = voxel;
        layer->ColorPath = dir.File(QStringLiteral("six.tbl"));
        layer->RenderMethod = 1;
        layer->ClassColors = {0x0000FF, 0x00FF00, 0xFF0000};
        layer->ClassBreaks = {-3, 0, 3, 9};
        // Maximum before minimum on each axis. The first box takes the full height at the lower
        // corner; the second takes the upper half, from 1015, and runs on to x = 512500, past the
        // voxel's edge at 512445.
        layer->ClipBoxes = {D3DBox(512400, 512345, 4123500, 4123456, 1030, 1000),
                            D3DBox(512500, 512420, 4123556, 4123456, 1030, 1015)};
        layer->Opacity = 0.5f;
        layer->zScale = 3.0f;
        // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value. A failed build is reported and the layer is returned all the same.
        EXPECT_TRUE(layer->CreateFromFile()) << layer->LastError().toStdString();
        return layer;
    }

    zrtest::ScratchDir dir;
};

TEST_F(ChairClippingRecordTest, ABuiltLayerComesBackAsItWasStored)
{
    std::unique_ptr<C3DChairClipping> layer = Built(QStringLiteral("block.zrvox"));
    for (std::int32_t retain : {0, 1}) {
        SCOPED_TRACE(retain);
        layer->Retain = retain;
        // Computed again after the flag changes, so that the faces stored are those belonging to
        // the flag stored with them.
        ASSERT_TRUE(layer->CreateFromFile());
        const QByteArray bytes = Store(*layer);
        Loaded read = Load(bytes);
        ASSERT_FALSE(read.thrown);
        ASSERT_TRUE(read.result);
        const C3DChairClipping& back = *read.layer;
        EXPECT_EQ(back.LayerType, zr::scene3d::layer3d::kChairClipping);
        EXPECT_EQ(back.Name, QStringLiteral("chair"));
        EXPECT_EQ(back.Opacity, 0.5f);
        EXPECT_EQ(back.zScale, 3.0f);
        EXPECT_EQ(back.Extent, layer->Extent);
        EXPECT_EQ(back.VoxelPath, layer->VoxelPath);
        EXPECT_EQ(back.ColorPath, layer->ColorPath);
        EXPECT_EQ(back.RenderMethod, 1);
        EXPECT_EQ(back.ClipBoxes, layer->ClipBoxes);
        EXPECT_EQ(back.Retain, retain);
        EXPECT_EQ(back.x0, 512345);
        EXPECT_EQ(back.y0, 4123456);
        EXPECT_EQ(back.dy, 25);
        EXPECT_EQ(back.ClassColors, layer->ClassColors);
        EXPECT_EQ(back.ClassBreaks, layer->ClassBreaks);
        // Two empty lists would also count as the same faces, so there must be some before the
        // comparison means anything.
        ASSERT_FALSE(back.ZFaces.empty());
        EXPECT_TRUE(SameFaces(back.ZFaces, layer->ZFaces));
        EXPECT_TRUE(SameFaces(back.YFaces, layer->YFaces));
        EXPECT_TRUE(SameFaces(back.XFaces, layer->XFaces));
        EXPECT_GT(back.SkinGeneration(), 0u);
        // Storing what was read must give the same bytes, which also covers stored items that have
        // no comparison of their own above.
        EXPECT_EQ(Store(*read.layer), bytes);
    }
}

TEST_F(ChairClippingRecordTest, AMapOpensWithTheLayerAndItsFacesWithoutTheVoxelFile)
{
    zr::scene3d::RegisterBuiltin3DLayers();
    std::unique_ptr<C3DChairClipping> layer = Built(QStringLiteral("gone.zrvox"));
    // Faces and path are copied now because AddLayer takes the layer over and the pointer is empty
    // afterwards.
    const std::vector<VoxelFaceVertex> faces = layer->YFaces;
    const QString voxel = layer->VoxelPath;
    Zr3DBase scene;
    scene.AddLayer(std::move(layer));
    const QByteArray bytes = MapBytes(scene);
    // Removed after the map is written and before it is read, so the faces found below can come
    // from nowhere but the record.
    ASSERT_TRUE(QFile::remove(voxel));
    const std::unique_ptr<Zr3DBase> read = ReadMapBytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->ReadShortfall().isEmpty());
    ASSERT_EQ(read->GetLayerCount(), 1);
    const auto* chair = dynamic_cast<const C3DChairClipping*>(read->GetLayer(0));
    ASSERT_NE(chair, nullptr);
    EXPECT_TRUE(SameFaces(chair->YFaces, faces));
    EXPECT_EQ(chair->ClipBoxes.size(), 2u);
}

TEST_F(ChairClippingRecordTest, EarlierReleasesAreReadAsTheyWereWritten)
{
    struct Case {
        const char* tag;
        OldRecord::Boxes boxes;
        bool retainFlag;
        std::size_t boxesRead;
        std::int32_t retainRead;
        // Whether the reader turns the faces' stored cell values into colour coordinates: expected
        // up to 2.1.0 and no longer from 2.2.0 on.
        bool converted;
    };
    // Where the flag is missing, Retain must read as 0 although the record's own value is 1. The
    // last row shows that the case of the letters in the tag does not matter.
    const Case cases[] = {
        {"3DChairClipping_2.0.0", OldRecord::kNone, false, 0, 0, true},
        {"3DChairClipping_2.0.5", OldRecord::kNone, false, 0, 0, true},
        {"3DChairClipping_2.1.0", OldRecord::kOne, false, 1, 0, true},
        {"3DChairClipping_2.2.0", OldRecord::kOne, false, 1, 0, false},
        {"3DChairClipping_2.2.1", OldRecord::kOne, true, 1, 1, false},
        {"3DChairClipping_2.3.0", OldRecord::kCounted, true, 2, 1, false},
        {"3dCHAIRclipping_2.3.0", OldRecord::kCounted, true, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        OldRecord record;
        record.tag = c.tag;
        record.boxes = c.boxes;
        record.retainFlag = c.retainFlag;
        record.boxList = {{10, 20, 30, 40, -5, 5}, {1, 2, 3, 4, 5, 6}};
        // Classes [0,10], [10,20], [20,30], [30,40] of four colours.
        record.z = Quad(5, 10, 35, 40);
        // Two values beyond the breaks on either side, one far above them and one on a break: the
        // first three have no class and convert to -1, while 20 counts to the lower class, 1,
        // giving (1 + 0.5) / 4 = 0.375.
        record.y = Quad(-1, 41, 4294967295.0f, 20);
        // These look like colour coordinates already, yet as cell values all four lie in [0, 10]
        // and become 0.125. Conversion thus has to follow the version, not the size of the
        // numbers.
        record.x = Quad(0.125f, 0.375f, 0.625f, 0.875f);
        const Loaded read = Load(record.Bytes());
        ASSERT_FALSE(read.thrown);
        ASSERT_TRUE(read.result);
        const C3DChairClipping& layer = *read.layer;
        ASSERT_EQ(layer.ClipBoxes.size(), c.boxesRead);
        if (c.boxesRead > 0) {
            // Stored minimum before maximum; held maximum first.
            EXPECT_EQ(layer.ClipBoxes[0], D3DBox(20, 10, 40, 30, 5, -5));
        }
        if (c.boxesRead > 1)
            EXPECT_EQ(layer.ClipBoxes[1], D3DBox(2, 1, 4, 3, 6, 5));
        EXPECT_EQ(layer.Retain, c.retainRead);
        // The first and last numbers of the grid stand behind the boxes and the flag, so a layout
        // misread by one item would show here.
        EXPECT_EQ(layer.x0, 1000);
        EXPECT_EQ(layer.dz, 5);
        EXPECT_TRUE(layer.VoxelPath.endsWith(QStringLiteral("old.zrvox")));
        if (c.converted) {
            // A converted coordinate is the middle of its class, (class + 0.5) / 4: 5 and 10 fall
            // in class 0 and give 0.125, 35 and 40 in class 3 and give 0.875.
            EXPECT_EQ(Ts(layer.ZFaces), (std::vector<float>{0.125f, 0.125f, 0.875f, 0.875f}));
            EXPECT_EQ(Ts(layer.YFaces), (std::vector<float>{-1, -1, -1, 0.375f}));
            EXPECT_EQ(Ts(layer.XFaces), (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f}));
        } else {
            EXPECT_EQ(Ts(layer.ZFaces), (std::vector<float>{5, 10, 35, 40}));
            EXPECT_EQ(Ts(layer.XFaces), (std::vector<float>{0.125f, 0.375f, 0.625f, 0.875f}));
        }
        EXPECT_EQ(layer.ZFaces[2].x, 1.0f);
    }
}

TEST_F(ChairClippingRecordTest, VersionsOutsideTheKnownOnesAreRefused)
{
    // The versions sit close around the accepted range: 2.3.1 is one step above the newest read,
    // 1.9.9 just below 2.0.0.
    ExpectTagsRefused<C3DChairClipping, OldRecord>(
        {
            {"3DChairClipping_2.3.1", true}, {"3DChairClipping_3.0.0", true}, {"3DThreshold_2.3.0", true},
            {"3DChairClipping_1.9.9", false}, {"3DChairClipping_1.0.0", false}
        },
        [](const C3DChairClipping& layer) {
            EXPECT_TRUE(layer.ClipBoxes.empty());
        });
}

TEST_F(ChairClippingRecordTest, RecordsThatDrawingCannotRelyOnAreRefused)
{
    struct Case {
        const char* what;
        OldRecord record;
        bool namesLayer;
    };
    std::vector<Case> cases;
    {
        // Each case starts from the valid default record and spoils one thing, so the refusal has
        // a single cause.
        Case c{"faces not in quads", {}, true};
        c.record.y = Quad(0.1f, 0.1f, 0.1f, 0.1f);
        c.record.y.pop_back();
        cases.push_back(c);
    }
    {
        Case c{"fewer breaks than classes need", {}, true};
        c.record.breaks = {0, 10, 20, 30};
        cases.push_back(c);
    }
    {
        Case c{"more boxes than the record holds", {}, false};
        // At six doubles a box this would be 2.4 GB, while one box follows. The count has to be
        // refused as bad schema, not followed until the data ends.
        c.record.boxCount = 50000000;
        cases.push_back(c);
    }
    {
        Case c{"a negative box count", {}, false};
        c.record.boxCount = -2;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded read = Load(c.record.Bytes());
        ASSERT_TRUE(read.thrown);
        EXPECT_EQ(*read.thrown, CArchiveException::badSchema);
        EXPECT_EQ(read.namesLayer, c.namesLayer);
        EXPECT_TRUE(read.layer->ClipBoxes.empty());
    }

    // A record cut short anywhere in its faces or boxes changes nothing.
    OldRecord whole;
    whole.z = Quad(0.1f, 0.1f, 0.1f, 0.1f);
    const QByteArray bytes = whole.Bytes();
    // Counted from the end: 1 leaves the last item incomplete, the larger cuts reach further
    // forward. Any archive exception will do here; what matters is that the layer stays untouched.
    for (qsizetype cut : {qsizetype(1), qsizetype(9), qsizetype(40), qsizetype(200)}) {
        SCOPED_TRACE(cut);
        const Loaded read = Load(bytes.left(bytes.size() - cut));
        EXPECT_TRUE(read.thrown);
        EXPECT_TRUE(read.layer->ZFaces.empty());
        EXPECT_TRUE(read.layer->ClipBoxes.empty());
        // Still 0, where a successful load leaves it above 0: the faces were never replaced.
        EXPECT_EQ(read.layer->SkinGeneration(), 0u);
    }
}

TEST_F(ChairClippingRecordTest, TheFactoryMakesTheLayerOfCodeSeven)
{
    RegisterChairClipping3DLayer();
    const std::unique_ptr<C3DLayer> made = Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kChairClipping);
    ASSERT_NE(dynamic_cast<C3DChairClipping*>(made.get()), nullptr);
    EXPECT_EQ(made->LayerType, zr::scene3d::layer3d::kChairClipping);
}

} // namespace chair_record_test
