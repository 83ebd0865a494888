// Pictures of threshold layers under Xvfb: the body between two values drawn
// in its class colour while the cells outside stay background, and a map
// read back from its bytes drawing the same body after its voxel file is gone.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DThreshold.h"
#include "tests/scene3d/layers/gl/LayerGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace threshold_gl_test {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::PlainFrame;

bool IsBlue(QColor c) { return c.blue() > 60 && c.blue() > c.red() + 40 && c.blue() > c.green() + 40; }
bool IsRed(QColor c) { return c.red() > 60 && c.red() > c.blue() + 40 && c.red() > c.green() + 40; }

std::size_t Count(const std::vector<bool>& mask)
{
    std::size_t n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

class ThresholdGlTest : public zr::scene3d::test::LayerGlTest {
protected:
    // A 6 × 5 × 4 block at UTM coordinates: value 1 (red class) but a core of
    // value 5 (blue class); the threshold 4 .. 6 shows the core alone.
    std::unique_ptr<Zr3DBase> CoreScene(QString* voxelPath)
    {
        *voxelPath = SaveModel(MakeModel(kRegularGrid, 6, 5, 4, 512345, 4123456, 1000, 40, 40, 20,
                                         [](int i, int j, int k) {
                                             return i >= 1 && i <= 4 && j >= 1 && j <= 3 && k >= 1 && k <= 2 ? 5.0 : 1.0;
                                         }),
                               dir.File(QStringLiteral("core.zrvox")));
        auto layer = std::make_unique<C3DThreshold>();
        layer->SetName(QStringLiteral("Threshold_core"));
        layer->VoxelPath = *voxelPath;
        layer->ClassColors = {0x0000FF, 0xFF0000}; // red [0, 3], blue [3, 6]
        layer->ClassBreaks = {0, 3, 6};
        layer->Smoothing = 0; // each face in its own cell's colour
        layer->Low = 4;
        layer->High = 6;
        EXPECT_TRUE(layer->CreateFromFile());
        return SceneOf(std::move(layer));
    }
};

TEST_F(ThresholdGlTest, TheBodyDrawsInItsClassColourAndTheRestStaysOut)
{
    ASSERT_TRUE(zr::scene3d::test::kLayerGlFormatInstalled);
    QString voxel;
    const QImage frame = PlainFrame(CoreScene(&voxel));
    ASSERT_FALSE(frame.isNull());
    const std::vector<bool> blue = zr::scene3d::test::ColourMask(frame, IsBlue);
    EXPECT_GT(Count(blue), blue.size() / 20);
    EXPECT_EQ(Count(zr::scene3d::test::ColourMask(frame, IsRed)), 0u);
}

TEST_F(ThresholdGlTest, AMapReadAfterItsVoxelFileIsGoneDrawsTheSameBody)
{
    zr::scene3d::RegisterBuiltin3DLayers();
    RegisterThreshold3DLayer();
    QString voxel;
    std::unique_ptr<Zr3DBase> scene = CoreScene(&voxel);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        CArchive ar(&bytes, CArchive::store);
        zr::scene3d::Write3DMap(ar, zr::scene3d::C3DViewState(), *scene);
    }
    const QImage built = PlainFrame(std::move(scene));
    ASSERT_TRUE(QFile::remove(voxel));
    QBuffer in;
    in.setData(bytes.data());
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    zr::scene3d::C3DViewState state;
    std::unique_ptr<Zr3DBase> read = zr::scene3d::Read3DMap(ar, state);
    ASSERT_TRUE(read);
    const QImage drawn = PlainFrame(std::move(read));
    ASSERT_FALSE(built.isNull());
    const std::vector<bool> blue = zr::scene3d::test::ColourMask(built, IsBlue);
    EXPECT_GT(Count(blue), blue.size() / 20);
    EXPECT_EQ(zr::scene3d::test::ColourMask(drawn, IsBlue), blue);
}

} // namespace threshold_gl_test
