#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"

#include <QColor>
#include <QImage>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>

#include <gtest/gtest.h>

using namespace zr::scene3d;

// The wire box draws its edges in its colour relative to the current matrix,
// starting at its minimum corner: seen from above, a square outline.
TEST(DrawWireGlTest, OutlineInTheBoxColour)
{
    if (!Probe3DGl())
        GTEST_SKIP() << "no OpenGL on this display";
    Gl3DContextScope scope(nullptr);
    ASSERT_TRUE(scope.HasGl());
    QOpenGLFramebufferObject fbo(64, 64);
    ASSERT_TRUE(fbo.bind());
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // World x 3.5e6 .. 3.5e6 + 64 shown over the 64 pixels: the box's own
    // translation carries the large offset in double.
    glOrtho(0, 64, 0, 64, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-3.5e6, -7.0e6, 0);
    const D3DBox box(3.5e6 + 48.5, 3.5e6 + 16.5, 7.0e6 + 40.5, 7.0e6 + 20.5, 5, -5);
    box.DrawWire(0x0000FF); // red
    glFinish();
    const QImage image = fbo.toImage();
    fbo.release();
    // Rows of the image run downwards: world y 20.5 is row 63 - 20 = 43.
    EXPECT_EQ(QColor(image.pixel(32, 63 - 20)).red(), 255);
    EXPECT_EQ(QColor(image.pixel(16, 63 - 30)).red(), 255);
    EXPECT_EQ(QColor(image.pixel(48, 63 - 30)).red(), 255);
    EXPECT_EQ(QColor(image.pixel(32, 63 - 40)).red(), 255);
    EXPECT_EQ(QColor(image.pixel(32, 63 - 20)).green(), 0);
    EXPECT_EQ(QColor(image.pixel(32, 63 - 30)).red(), 0); // inside
    EXPECT_EQ(QColor(image.pixel(5, 5)).red(), 0);        // outside
}
