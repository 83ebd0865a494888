// Pictures of the vector layers under Xvfb: a body in its colour, the same
// picture for a body moved to survey coordinates, a surface strip, and the
// label pass leaving lighting and depth writes as it found them.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/vector/C3DVectorPlane.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vector_gl_test {

using zr::scene3d::C3DVectorBody;
using zr::scene3d::C3DVectorPlane;
using zr::scene3d::D3Point;
using zr::scene3d::VectorBody;
using zr::scene3d::VectorBodySection;
using zr::scene3d::Zr3DBase;

// The initialiser is run for its side effect: as a namespace-scope constant it installs the
// surface format during static initialisation, before a test asks for a context. The value itself
// means nothing.
const bool kVectorGlFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

class VectorLayersGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so a display without OpenGL reports
        // skipped tests instead of failed ones.
        if (!zr::scene3d::Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }
};

// An elliptic section of 20 vertices in the plane y = y.
VectorBodySection GlEllipse(const QString& id, double x, double y, double z, double rx, double rz)
{
    VectorBodySection s;
    s.SectionId = id;
    // Steps of 18 degrees: i = 0 gives (x + rx, y, z), i = 5 gives (x, y, z + rz), and i = 19
    // stops at 342 degrees, so the first vertex is not repeated.
    for (int i = 0; i < 20; ++i) {
        const double a = 2 * 3.141592653589793 * i / 20;
        s.Vertices.push_back({x + rx * std::cos(a), y, z + rz * std::sin(a)});
    }
    return s;
}

// A red body of three sections starting at (x, y, z).
std::unique_ptr<Zr3DBase> GlBodyScene(double x, double y, double z, int showLabels = 0)
{
    auto layer = std::make_unique<C3DVectorBody>();
    layer->SetName(QStringLiteral("Vector Body_gl"));
    layer->Interpolate = 1;
    layer->ShowLabels = showLabels;
    // The low byte of the colour is red, so 0x0000FF draws red. The sections differ in size and
    // are shifted against each other, which gives the walls a slant.
    layer->Bodies = {VectorBody{QStringLiteral("Ore"), 0x0000FF,
                                {GlEllipse(QStringLiteral("S1"), x, y, z, 100, 60),
                                 GlEllipse(QStringLiteral("S2"), x + 20, y + 150, z - 10, 140, 80),
                                 GlEllipse(QStringLiteral("S3"), x + 10, y + 300, z + 5, 90, 50)}}};
    auto scene = std::make_unique<Zr3DBase>();
    {
        // The context is current while the layer builds, since label textures need it, and the
        // inner block releases it before the scene is passed on.
        zr::scene3d::Gl3DContextScope scope = scene->MakeCurrent();
        layer->CreateBodies();
    }
    scene->AddLayer(std::move(layer));
    return scene;
}

// Compares the channels with each other because lighting changes the brightness: (200, 90, 90)
// counts as red, while white fails as 255 is not below 127, and a red of 60 or less is too dark to
// count.
bool GlIsRed(QColor c) { return c.red() > 60 && c.green() < c.red() / 2 && c.blue() < c.red() / 2; }

std::size_t GlCount(const std::vector<bool>& mask)
{
    std::size_t n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

TEST_F(VectorLayersGlTest, ABodyMovedToSurveyCoordinatesDrawsTheSamePicture)
{
    const QImage here = zr::scene3d::test::PlainFrame(GlBodyScene(0, 0, 0));
    const QImage there = zr::scene3d::test::PlainFrame(GlBodyScene(512345, 4123456, 1000));
    ASSERT_FALSE(here.isNull());
    ASSERT_EQ(here.size(), there.size());
    // Saves the picture for a person to look at when the variable names a directory; the checks do
    // not depend on it.
    if (!qEnvironmentVariableIsEmpty("ZR_TEST_FRAMES"))
        here.save(qEnvironmentVariable("ZR_TEST_FRAMES") + QStringLiteral("/vector_body.png"));
    const std::vector<bool> a = zr::scene3d::test::ColourMask(here, GlIsRed);
    const std::vector<bool> b = zr::scene3d::test::ColourMask(there, GlIsRed);
    // More than 2 % of the pixels must be red, or two blank pictures would pass as equal.
    ASSERT_GT(GlCount(a), a.size() / 50);
    const zr::scene3d::test::MaskDifference d = zr::scene3d::test::CompareMasks(a, b, here.width(), here.height());
    // Differences the comparison can account for are tolerated up to half a percent of the
    // picture, 2400 pixels in one of 800 x 600; a single unexplained one fails the test.
    EXPECT_EQ(d.unexplained, 0) << d.differing << " pixels differ";
    EXPECT_LT(d.differing, here.width() * here.height() / 200);
}

TEST_F(VectorLayersGlTest, ASurfaceStripDrawsInItsColour)
{
    auto layer = std::make_unique<C3DVectorPlane>();
    layer->SetName(QStringLiteral("Vector Surface_gl"));
    layer->Interpolate = 1;
    VectorBodySection a{QStringLiteral("L1"), {}, {}, {{0, 0, 0}, {100, 0, -50}, {200, 0, -120}}};
    VectorBodySection b{QStringLiteral("L2"), {}, {}, {{10, 150, 0}, {110, 150, -60}, {220, 150, -110}}};
    layer->Bodies = {VectorBody{QStringLiteral("Fault"), 0x0000FF, {a, b}}};
    auto scene = std::make_unique<Zr3DBase>();
    {
        zr::scene3d::Gl3DContextScope scope = scene->MakeCurrent();
        layer->CreateSurfaces();
    }
    // Checked before the layer is moved into the scene, as the pointer is empty afterwards. Three
    // vertices on each line make three pairs and so two quads.
    ASSERT_EQ(layer->Quads.size(), 2u);
    scene->AddLayer(std::move(layer));
    const QImage frame = zr::scene3d::test::PlainFrame(std::move(scene));
    ASSERT_FALSE(frame.isNull());
    const std::vector<bool> red = zr::scene3d::test::ColourMask(frame, GlIsRed);
    EXPECT_GT(GlCount(red), red.size() / 50);
}

TEST_F(VectorLayersGlTest, TheLabelPassLeavesLightingAndDepthWritesAsItFoundThem)
{
    std::unique_ptr<Zr3DBase> scene = GlBodyScene(0, 0, 0, 1);
    auto* layer = dynamic_cast<C3DVectorBody*>(scene->GetLayer(0));
    ASSERT_NE(layer, nullptr);
    // The scope stays open to the end of the test, because the direct OpenGL calls below need the
    // context as much as the layer does.
    zr::scene3d::Gl3DContextScope scope = scene->MakeCurrent();
    ASSERT_TRUE(scope.HasGl());
    ASSERT_TRUE(layer->Build());
    ASSERT_EQ(layer->Labels.size(), 3u);
    // The ids S1, S2 and S3 give three different texts, so no texture is shared. A name other than
    // 0 shows that the texture was really created.
    ASSERT_EQ(layer->LabelTextures.size(), 3u);
    EXPECT_NE(layer->LabelTextures[0].texture, 0u);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The body spans x from -120 to 160 and y from 0 to 300, well inside this box, so it and its
    // labels are not clipped away.
    glOrtho(-500, 500, -500, 500, -2000, 2000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Both states are tried because a label pass that simply switched lighting on, or off, when it
    // finished would pass one of the rounds and fail the other.
    for (const bool lit : {true, false}) {
        if (lit)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        glDepthMask(GL_TRUE);
        layer->Draw(D3Point{0, 0, 0});
        // Starts as GL_FALSE, so a query that wrote nothing would fail the check below.
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, lit);
        EXPECT_EQ(depthWrites, GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    }
    glDisable(GL_LIGHTING);
}

} // namespace vector_gl_test
