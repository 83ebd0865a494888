// Pictures of contour layers under Xvfb: the same lines for a scene moved
// to a northing of 4.1e6, labels that show, and a display list compiled
// again only when what it holds changes.
#include "TestSupport.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DContour.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/layers/SurfaceTestSupport.h"
#include "tests/scene3d/layers/gl/LayerGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using zr::scene3d::C3DContour;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::PlainFrame;
using zr::scene3d::test::ShownView;

class ContourGlTest : public zr::scene3d::test::LayerGlTest {
protected:
    // Red contours of a 41 x 31 cone, 25 m cells, lying at its own heights.
    std::unique_ptr<Zr3DBase> ConeScene(double x0, double y0, double z0, int isLabel = 0)
    {
        std::vector<double> values;
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 41; ++c)
                values.push_back(z0 + 200 - 8 * std::hypot(c - 20, r - 15));
        const QString grid = NumberedGrid(QStringLiteral("cone"), values, x0, y0);
        auto layer = std::make_unique<C3DContour>();
        layer->SetName(QStringLiteral("Contourcone.grd"));
        layer->ContourInterval = 10;
        layer->LineWidth = 2;
        layer->LineColor = 0x0000FF;
        layer->IsLabel = isLabel;
        layer->LabelSize = 40;
        layer->RangeMin = z0;
        layer->RangeMax = z0 + 300;
        layer->zBase = float(z0);
        EXPECT_TRUE(layer->BuildFromGrids(grid, grid));
        return SceneOf(std::move(layer));
    }
};

bool IsRed(QColor c) { return c.red() > 90 && c.red() > c.green() + 50 && c.red() > c.blue() + 50; }

std::vector<bool> RedMask(const QImage& image) { return zr::scene3d::test::ColourMask(image, IsRed); }

size_t Count(const std::vector<bool>& mask)
{
    size_t n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

TEST_F(ContourGlTest, SceneAtANorthingOfFourMillionDrawsTheSameLines)
{
    ASSERT_TRUE(zr::scene3d::test::kLayerGlFormatInstalled);
    const QImage here = PlainFrame(ConeScene(0, 0, 0));
    const QImage there = PlainFrame(ConeScene(512345.37, 4100000.81, 1000));
    ASSERT_FALSE(here.isNull());
    ASSERT_EQ(here.size(), there.size());
    const std::vector<bool> a = RedMask(here);
    const std::vector<bool> b = RedMask(there);
    ASSERT_GT(Count(a), size_t(here.width() * here.height() / 100));
    // Every pixel that differs has one of its kind within a pixel in the
    // other picture: the lines differ by rounding at most.
    EXPECT_EQ(zr::scene3d::test::CompareMasks(a, b, here.width(), here.height()).unexplained, 0);
}

TEST_F(ContourGlTest, TheListIsCompiledAgainOnlyWhenItsContentsChange)
{
    ShownView shown(ConeScene(0, 0, 0, 1), 400, 300);
    if (!shown.view->GlWidget())
        GTEST_SKIP() << "no GL widget";
    shown.Plain();
    auto* layer = dynamic_cast<C3DContour*>(shown.Scene().GetLayer(0));
    ASSERT_NE(layer, nullptr);
    const QImage labelled = shown.Grab();
    ASSERT_EQ(layer->CompileCount(), 1);
    shown.view->GrabFrame();
    shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), 1) << "unchanged frames replay the list";

    layer->IsLabel = 0;
    const QImage bare = shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), 2);
    // The labels are drawn in the line colour, beside the lines.
    EXPECT_GT(Count(RedMask(labelled)), Count(RedMask(bare)) + 50);

    layer->LineColor = 0x00FF00;
    const QImage green = shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), 3);
    EXPECT_EQ(Count(RedMask(green)), 0u);

    // The zoom changes the labels' pixel height: a new list only when the
    // height it gives changes.
    layer->IsLabel = 1;
    shown.view->GrabFrame();
    const int before = layer->CompileCount();
    const float zoom = shown.view->Zoom();
    const int pixels = layer->LabelPixelHeight(zoom);
    shown.view->SetZoom(zoom * 1.0001f);
    shown.view->GrabFrame();
    if (layer->LabelPixelHeight(zoom * 1.0001f) == pixels)
        EXPECT_EQ(layer->CompileCount(), before);
    shown.view->SetZoom(zoom * 0.5f);
    shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), before + (layer->LabelPixelHeight(zoom * 0.5f) != pixels ? 1 : 0));
    EXPECT_NE(layer->LabelPixelHeight(zoom * 0.5f), pixels);
}

} // namespace
