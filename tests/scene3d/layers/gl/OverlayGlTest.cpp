// Overlays and interfaces under Xvfb: the colour bar's corner lands at its
// fractions of the view in pixels, and an interface layer compiles again at
// the next frame after an opacity change, once.
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLegend.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/layers/gl/LayerGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <utility>

namespace {

using namespace zr::scene3d;
using zr::scene3d::test::ShownView;

// Draws one overlay or interface layer in a shown view and judges it by the pixels of the grabbed
// frame or by the layer's compile count. The fixture adds the registration of the layer types to
// the OpenGL probe of its base.
class OverlayGlTest : public zr::scene3d::test::LayerGlTest {
protected:
    void SetUp() override
    {
        LayerGlTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be asked for here
        // before going on.
        if (!IsSkipped())
            RegisterBuiltin3DLayers();
    }
};

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

} // namespace

TEST_F(OverlayGlTest, BarCornerAtItsFractionsOfTheViewInPixels)
{
    auto scene = std::make_unique<Zr3DBase>();
    auto legend = std::make_unique<C3DLegend>();
    legend->SetName(QStringLiteral("Legend_dem"));
    legend->Colors = {0x0000FF};
    legend->Values = {0, 1};
    legend->XLocation = 0.25;
    legend->YLocation = 0.5;
    legend->Width = 20;
    legend->Height = 10;
    legend->DrawBorder = 2;
    legend->Start = 5; // no labels
    scene->AddLayer(std::move(legend));
    ShownView shown(std::move(scene), 400, 300);
    const QImage frame = shown.Grab();
    ASSERT_FALSE(frame.isNull());
    // Positions are worked out from the frame's real size. At 400 x 300 the corner is at (100,
    // 150), and the first pixel tested is image column 101, row 148.
    const int w = frame.width();
    const int h = frame.height();
    const int x0 = int(w * 0.25);
    const int y0 = int(h * 0.5);
    // Image rows run downwards: window row y is image row h - 1 - y.
    EXPECT_TRUE(IsRed(frame.pixel(x0 + 1, h - 1 - (y0 + 1))));
    EXPECT_TRUE(IsRed(frame.pixel(x0 + 18, h - 1 - (y0 + 8))));
    // The points outside lie two pixels or more beyond each side of the 20 x 10 bar, which leaves
    // room for rounding at its edges.
    EXPECT_FALSE(IsRed(frame.pixel(x0 - 2, h - 1 - (y0 + 5))));
    EXPECT_FALSE(IsRed(frame.pixel(x0 + 22, h - 1 - (y0 + 5))));
    EXPECT_FALSE(IsRed(frame.pixel(x0 + 10, h - 1 - (y0 - 2))));
    EXPECT_FALSE(IsRed(frame.pixel(x0 + 10, h - 1 - (y0 + 12))));
}

TEST_F(OverlayGlTest, OpacityChangeCompilesOnceAtTheNextFrame)
{
    auto scene = std::make_unique<Zr3DBase>();
    auto layer = std::make_unique<C3DStrataSurface>();
    layer->SetName(QStringLiteral("m_Top"));
    StrataInterface face;
    face.name = QStringLiteral("Top");
    face.colour = 0x0000FF;
    face.vertices = {{512000, 3504000, 10, 0, 0, 1}, {513000, 3504000, 10, 0, 0, 1}, {512000, 3505000, 20, 0, 0, 1}};
    layer->Interfaces = {face};
    // The pointer is taken before the layer moves into the scene, which the shown view holds until
    // the test ends.
    C3DStrataSurface* strata = layer.get();
    layer->CalcExtent();
    scene->AddLayer(std::move(layer));
    ShownView shown(std::move(scene), 200, 150);
    ASSERT_FALSE(shown.Grab().isNull());
    // Later counts are compared with this one, so the test does not depend on how many compiles
    // the first frame took.
    const int compiled = strata->CompileCount();
    EXPECT_NE(strata->DisplayList(), 0u);
    shown.Grab();
    EXPECT_EQ(strata->CompileCount(), compiled);

    strata->Opacity = 0.5f;
    // Setting the member compiles nothing by itself; the change is noticed when the next frame is
    // drawn.
    EXPECT_EQ(strata->CompileCount(), compiled);
    shown.Grab();
    EXPECT_EQ(strata->CompileCount(), compiled + 1);
    EXPECT_EQ(strata->BuiltOpacity(), 0.5f);
    shown.Grab();
    EXPECT_EQ(strata->CompileCount(), compiled + 1);
}
