// Pictures of voxel layers under Xvfb: a lithology code drawn in its legend
// colour, a transparent layer drawing nothing, the same picture for a voxel
// moved to UTM coordinates (the corner placed in double) and for a map read
// back from its bytes without a build of its own.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/layers/gl/LayerGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace zr::scene3d::voxel;
using namespace zr::scene3d::voxel::test;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::PlainFrame;

class VoxelGlTest : public zr::scene3d::test::LayerGlTest {
protected:
    // A 6 × 5 × 4 lithology block: code 3 everywhere but a strip of code 1
    // along one edge of the top, coloured by the five-strata legend.
    std::unique_ptr<Zr3DBase> StrataScene(double x0, double y0, double z0, float opacity = 1.0f)
    {
        const QString voxel = SaveModel(MakeModel(kLithologyGrid, 6, 5, 4, x0, y0, z0, 40, 40, 20,
                                                  [](int i, int, int k) { return i == 0 && k == 3 ? 1.0 : 3.0; }),
                                        dir.File(QStringLiteral("strata%1.zrGmod").arg(++m_files)));
        auto layer = std::make_unique<C3DVoxel>();
        layer->SetName(QStringLiteral("strata"));
        layer->FileKind = 1;
        layer->VoxelPath = voxel;
        layer->ColorPath = WriteText(dir.File(QStringLiteral("strata.lith")), FiveStrataLegend());
        layer->Opacity = opacity;
        EXPECT_EQ(layer->LoadVoxel(), 1) << layer->LastError().toStdString();
        return SceneOf(std::move(layer));
    }

private:
    int m_files = 0;
};

// Granite, the third legend colour: blue, shaded.
bool IsBlue(QColor c) { return c.blue() > 60 && c.blue() > c.red() + 40 && c.blue() > c.green() + 40; }
// Any other legend colour: sand (yellow), clay (brown), grey.
bool IsYellow(QColor c) { return c.red() > 60 && c.green() > 60 && c.blue() < c.red() / 2; }
bool IsBackground(QColor c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; }

std::vector<bool> BlueMask(const QImage& image) { return zr::scene3d::test::ColourMask(image, IsBlue); }

std::size_t Count(const std::vector<bool>& mask)
{
    std::size_t n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

TEST_F(VoxelGlTest, CodeThreeShowsTheThirdLegendColour)
{
    ASSERT_TRUE(zr::scene3d::test::kLayerGlFormatInstalled);
    const QImage frame = PlainFrame(StrataScene(0, 0, 0));
    ASSERT_FALSE(frame.isNull());
    const std::vector<bool> blue = BlueMask(frame);
    // The block fills a fair part of the window, its centre included; the
    // sand strip shows on the top; the corners stay background.
    EXPECT_GT(Count(blue), blue.size() / 10);
    EXPECT_TRUE(IsBlue(frame.pixelColor(frame.width() / 2, frame.height() / 2)));
    EXPECT_GT(Count(zr::scene3d::test::ColourMask(frame, IsYellow)), 20u);
    for (const QRect corner : {QRect(0, 0, 8, 8), QRect(frame.width() - 8, frame.height() - 8, 8, 8)})
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                ASSERT_TRUE(IsBackground(frame.pixelColor(x, y))) << x << "," << y;
}

TEST_F(VoxelGlTest, ATransparentLayerDrawsNothing)
{
    const QImage frame = PlainFrame(StrataScene(0, 0, 0, 0.0f));
    ASSERT_FALSE(frame.isNull());
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_TRUE(IsBackground(frame.pixelColor(x, y))) << x << "," << y;
}

TEST_F(VoxelGlTest, AVoxelAtUtmCoordinatesDrawsAsOneAtTheOrigin)
{
    const QImage here = PlainFrame(StrataScene(0, 0, 0));
    const QImage there = PlainFrame(StrataScene(512345, 4123456, 1000));
    ASSERT_FALSE(here.isNull());
    ASSERT_EQ(here.size(), there.size());
    const std::vector<bool> a = BlueMask(here);
    const std::vector<bool> b = BlueMask(there);
    ASSERT_GT(Count(a), a.size() / 10);
    const zr::scene3d::test::MaskDifference d = zr::scene3d::test::CompareMasks(a, b, here.width(), here.height());
    EXPECT_EQ(d.unexplained, 0) << d.differing << " pixels differ";
    EXPECT_LT(d.differing, here.width() * here.height() / 100);
}

TEST_F(VoxelGlTest, AMapReadFromItsBytesDrawsLikeTheBuiltOne)
{
    zr::scene3d::RegisterBuiltin3DLayers();
    std::unique_ptr<Zr3DBase> scene = StrataScene(512345, 4123456, 1000);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        CArchive ar(&bytes, CArchive::store);
        zr::scene3d::Write3DMap(ar, zr::scene3d::C3DViewState(), *scene);
    }
    const QImage built = PlainFrame(std::move(scene));
    QBuffer in;
    in.setData(bytes.data());
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    zr::scene3d::C3DViewState state;
    std::unique_ptr<Zr3DBase> read = zr::scene3d::Read3DMap(ar, state);
    ASSERT_TRUE(read);
    const QImage drawn = PlainFrame(std::move(read));
    ASSERT_FALSE(built.isNull());
    EXPECT_EQ(BlueMask(drawn), BlueMask(built));
}

} // namespace
