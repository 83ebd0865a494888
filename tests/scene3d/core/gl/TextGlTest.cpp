// Texture text in a real context: the label's first glyph starts at the
// projected pixel of its anchor, and a repeated label draws from the cached
// texture; bitmap text lands at the raster position in the raster colour.
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"

#include <QColor>
#include <QImage>
#include <QOpenGLFramebufferObject>
#include <QString>

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace zr::scene3d;

constexpr int kWidth = 400, kHeight = 300;

// The ink's bounding box in window coordinates (y upwards); empty: none.
struct Ink {
    int left = kWidth, right = -1, bottom = kHeight, top = -1;
    bool Empty() const { return right < 0; }
};

Ink FindInk(const QImage& image, bool (*match)(QColor))
{
    Ink ink;
    for (int row = 0; row < image.height(); ++row)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixelColor(x, row))) {
                const int y = image.height() - 1 - row;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
            }
    return ink;
}

bool IsRedInk(QColor c) { return c.red() > 128 && c.green() < 100 && c.blue() < 100; }
bool IsBlueInk(QColor c) { return c.blue() > 128 && c.red() < 100 && c.green() < 100; }

class TextGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
        m_scope = std::make_unique<Gl3DContextScope>(nullptr);
        ASSERT_TRUE(m_scope->HasGl());
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight);
        ASSERT_TRUE(m_fbo->bind());
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40, double(kWidth) / kHeight, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(0.3, -0.2, -12);
        glRotated(25, 1, 0, 0);
        glRotated(-30, 0, 1, 0);
    }
    void TearDown() override
    {
        if (m_fbo)
            m_fbo->release();
        m_fbo.reset();
        m_scope.reset();
    }
    QImage Frame()
    {
        glFinish();
        // The blended alpha is not the picture's: look at the colours alone.
        return m_fbo->toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<Gl3DContextScope> m_scope;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
};

TEST_F(TextGlTest, LabelStartsAtTheProjectedAnchor)
{
    C3DFont font;
    ASSERT_TRUE(font.Open(24, "Arial"));
    font.CaptureMatrices();
    const double point[3] = {-1.5, 0.7, 2.0};
    double px = 0, py = 0, pz = 0;
    ASSERT_EQ(gluProject(point[0], point[1], point[2], font.modelview, font.projection, font.viewport, &px, &py,
                         &pz),
              GL_TRUE);
    // "H": no left bearing to speak of, ink from the baseline to the cap
    // height. Anchor 1: the text starts at the point, centred on it.
    const C3DTextTexture texture = font.MakeTextTexture("HH", 0x0000FF);
    ASSERT_NE(texture.texture, 0u);
    EXPECT_GT(texture.aspect, 1.0);
    EXPECT_GT(texture.s1, 0.5f);
    EXPECT_LE(texture.s1, 1.0f);
    ASSERT_TRUE(font.DrawTextTexture(point[0], point[1], point[2], texture, 24, 1));
    const Ink ink = FindInk(Frame(), IsRedInk);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.left, px, 3.5);
    EXPECT_NEAR((ink.bottom + ink.top) / 2.0, py, 5.0);
    EXPECT_GT(ink.top - ink.bottom, 10);   // a 24-pixel line's capitals
    EXPECT_LT(ink.top - ink.bottom, 24);
    font.Close();
}

TEST_F(TextGlTest, RepeatedLabelUsesTheCachedTexture)
{
    C3DFont font;
    ASSERT_TRUE(font.Open(18, "Arial"));
    font.CaptureMatrices();
    const C3DTextTexture a = font.MakeTextTexture("12.50", 0x00FF00);
    const int made = TextTexturesMade();
    const C3DTextTexture b = font.MakeTextTexture("12.50", 0x00FF00);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(TextTexturesMade(), made);
    // Another colour, size or face is another texture.
    EXPECT_NE(font.MakeTextTexture("12.50", 0xFF0000).texture, a.texture);
    C3DFont other;
    ASSERT_TRUE(other.Open(19, "Arial"));
    EXPECT_NE(other.MakeTextTexture("12.50", 0x00FF00).texture, a.texture);
    EXPECT_EQ(TextTexturesMade(), made + 2);
    // The colour the texture is made in is the current colour, alpha 0.99.
    font.MakeTextTexture("x", 0x0000FF);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_NEAR(colour[3], 0.99f, 1e-6);
    // An empty text has nothing to draw.
    const C3DTextTexture empty = font.MakeTextTexture("", 0x0000FF);
    EXPECT_EQ(empty.aspect, 0.0);
    EXPECT_FALSE(font.DrawTextTexture(0, 0, 0, empty, 18, 0));
}

TEST_F(TextGlTest, BitmapTextAtTheRasterPositionAdvancesIt)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SelectGLFont(20, 0, "Arial");
    glColor3f(0, 0, 1);
    glRasterPos2i(50, 100);
    DrawGLBitmapText("HHH");
    GLfloat position[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    EXPECT_NEAR(position[0], 50 + TextAdvance("Arial", 20, "HHH"), 1.0);
    EXPECT_EQ(position[1], 100);
    const Ink ink = FindInk(Frame(), IsBlueInk);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.left, 50, 3);
    EXPECT_GE(ink.bottom, 100);   // capitals stand above the image's descender rows
    EXPECT_LE(ink.top, 120);
    // An invalid (clipped) raster position draws nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    glRasterPos2i(-10, 100);
    DrawGLBitmapText("HHH");
    EXPECT_TRUE(FindInk(Frame(), IsBlueInk).Empty());
}

} // namespace
