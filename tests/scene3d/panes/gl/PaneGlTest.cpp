// The layer pane's check box on a drawn frame (Xvfb): a hidden surface's
// pixels are gone from the next frame and come back when it is shown.
#include "TestSupport.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/layers/SurfaceTestSupport.h"
#include "tests/scene3d/panes/PaneTestSupport.h"

#include <QColor>
#include <QImage>
#include <QStandardItem>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zr::scene3d::C3DSurface;
using zr::scene3d::test::PaneOverView;

// Runs during static initialisation, before main and so before an application object created
// there; the constant exists to give the call a place to run.
const bool kFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

// Needs a clear lead over red and blue, so shading does not matter but greys do not count: (0, 61,
// 0) passes and (200, 200, 200) fails.
bool IsGreen(QColor c) { return c.green() > 60 && c.green() > c.red() + 40 && c.green() > c.blue() + 40; }

int GreenPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += IsGreen(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

TEST(PaneGlTest, CheckBoxHidesTheLayerFromTheNextFrame)
{
    ASSERT_TRUE(kFormatInstalled);
    if (!zr::scene3d::Probe3DGl())
        GTEST_SKIP() << "no OpenGL on this display";
    zrtest::ScratchDir dir;
    std::vector<double> values;
    // Heights run from 10 in the first corner to 50 in the last, well within the colour range of 0
    // to 100 set below.
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            values.push_back(10.0 + r + c);
    const QString grid = surfacetest::WriteGrid(dir, QStringLiteral("plane.grd"), 21, 21, values, 0, 0, 10, 10);
    auto surface = std::make_unique<C3DSurface>();
    surface->SetName(QStringLiteral("plane.grd"));
    surface->SurfaceGrid = grid;
    surface->ColorGrid = grid;
    surface->ColorTblName = surfacetest::WriteText(dir.File(QStringLiteral("green.tbl")), "red green blue\n0 255 0\n");
    surface->RenderMethod = 1;
    surface->RangeMin = 0;
    surface->RangeMax = 100;
    ASSERT_TRUE(surface->LoadGrids());
    // Taken before the move, since the scene owns the surface from then on.
    C3DSurface* layer = surface.get();
    auto scene = std::make_unique<zr::scene3d::Zr3DBase>();
    scene->AddLayer(std::move(surface));

    PaneOverView p(std::move(scene));
    if (!p.shown.view->GlWidget())
        GTEST_SKIP() << "the view has no OpenGL";
    // Whatever else the view draws is turned off, because the hidden frame must have no green
    // pixel at all.
    p.shown.view->DisplaySettings.ShowNavigationCursor = false;
    p.shown.view->DisplaySettings.ShowAxis = false;
    p.shown.view->DisplaySettings.ShowBorder = false;
    const int before = GreenPixels(p.shown.Grab());
    // Without a good number of green pixels here, the zero below would prove nothing.
    ASSERT_GT(before, 1000);

    layer->TreeItem->setCheckState(Qt::Unchecked);
    EXPECT_EQ(layer->Visible, 0);
    EXPECT_EQ(GreenPixels(p.shown.view->GrabFrame()), 0);

    layer->TreeItem->setCheckState(Qt::Checked);
    // Nothing moved the camera in between, so the count has to match exactly.
    EXPECT_EQ(GreenPixels(p.shown.view->GrabFrame()), before);
}

} // namespace
