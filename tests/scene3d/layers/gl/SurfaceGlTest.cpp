// Pictures of surface layers under Xvfb: the colour of a one-class surface
// where it lies, the same picture for a scene moved far away (vertices
// relative to each layer's anchor, the anchor placed in double) and for a
// map read back from its bytes.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/layers/SurfaceTestSupport.h"
#include "tests/scene3d/layers/gl/LayerGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using zr::scene3d::C3DSurface;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::PlainFrame;

class SurfaceGlTest : public zr::scene3d::test::LayerGlTest {
protected:
    // A 41 x 31 gentle dome, 25 m cells, coloured by itself with one green class.
    std::unique_ptr<Zr3DBase> DomeScene(double x0, double y0, double z0)
    {
        std::vector<double> values;
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 41; ++c)
                values.push_back(z0 + 40.0 * std::exp(-((c - 20) * (c - 20) + (r - 15) * (r - 15)) / 120.0));
        const QString grid = NumberedGrid(QStringLiteral("dome"), values, x0, y0);
        auto s = std::make_unique<C3DSurface>();
        s->SetName(QStringLiteral("dome.grd"));
        s->SurfaceGrid = grid;
        s->ColorGrid = grid;
        s->ColorTblName = surfacetest::WriteText(dir.File(QStringLiteral("green.tbl")), "red green blue\n0 255 0\n");
        s->RenderMethod = 1;
        s->RangeMin = z0 - 1;
        s->RangeMax = z0 + 100;
        s->zBase = float(z0);
        s->zScale = 5.0f;
        EXPECT_TRUE(s->LoadGrids());
        return SceneOf(std::move(s));
    }
};

bool IsGreen(QColor c) { return c.green() > 60 && c.green() > c.red() + 40 && c.green() > c.blue() + 40; }

std::vector<bool> GreenMask(const QImage& image) { return zr::scene3d::test::ColourMask(image, IsGreen); }

TEST_F(SurfaceGlTest, OneClassSurfaceFillsTheMiddleAndLeavesTheCornersAlone)
{
    ASSERT_TRUE(zr::scene3d::test::kLayerGlFormatInstalled);
    const QImage frame = PlainFrame(DomeScene(0, 0, 0));
    ASSERT_FALSE(frame.isNull());
    const std::vector<bool> mask = GreenMask(frame);
    size_t green = 0;
    for (bool g : mask)
        green += g;
    // The fitted surface covers a fair part of the window, its centre
    // included, and none of the background corners.
    EXPECT_GT(green, mask.size() / 20);
    EXPECT_TRUE(IsGreen(frame.pixelColor(frame.width() / 2, frame.height() / 2)));
    for (const QRect corner : {QRect(0, 0, 12, 12), QRect(frame.width() - 12, 0, 12, 12),
                               QRect(0, frame.height() - 12, 12, 12),
                               QRect(frame.width() - 12, frame.height() - 12, 12, 12)})
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                ASSERT_FALSE(IsGreen(frame.pixelColor(x, y))) << x << "," << y;
}

TEST_F(SurfaceGlTest, SceneMovedFarAwayDrawsTheSamePicture)
{
    const QImage here = PlainFrame(DomeScene(0, 0, 0));
    const QImage there = PlainFrame(DomeScene(512345, 4123456, 1000));
    ASSERT_FALSE(here.isNull());
    ASSERT_EQ(here.size(), there.size());
    const std::vector<bool> a = GreenMask(here);
    const std::vector<bool> b = GreenMask(there);
    // Every pixel that differs has a pixel of its own kind within one pixel
    // in the other picture: the outlines differ by rounding at most.
    const zr::scene3d::test::MaskDifference d = zr::scene3d::test::CompareMasks(a, b, here.width(), here.height());
    EXPECT_EQ(d.unexplained, 0) << d.differing << " pixels differ";
    EXPECT_LT(d.differing, here.width() * here.height() / 100);
}

TEST_F(SurfaceGlTest, MapReadFromItsFileDrawsWithoutABuildOfItsOwn)
{
    zr::scene3d::RegisterBuiltin3DLayers();
    std::unique_ptr<Zr3DBase> scene = DomeScene(0, 0, 0);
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
    EXPECT_EQ(GreenMask(drawn), GreenMask(built));
}

} // namespace
