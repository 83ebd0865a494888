// Frames of the 3-D view under Xvfb: the background colour's byte order and
// the navigation cursor in the lower-left corner.
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace {

using zr::scene3d::C3DView;
using zr::scene3d::test::ShownView;

// The program's shared group and surface format exist before the
// application object, as in main().
const bool kFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

class View3DGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!zr::scene3d::Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }
};

int CountPixels(const QImage& image, QRect area, bool (*match)(QColor))
{
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(image.pixelColor(x, y)))
                ++n;
    return n;
}

bool IsRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

TEST_F(View3DGlTest, BackgroundColourHasRedInTheLowByte)
{
    ASSERT_TRUE(kFormatInstalled);
    ShownView shown;
    ASSERT_NE(shown.view->GlWidget(), nullptr);
    shown.view->DisplaySettings.BackgroundColor = 0x0000FF;
    shown.view->DisplaySettings.ShowNavigationCursor = false;
    shown.view->DisplaySettings.ShowBorder = false;
    const QImage frame = shown.Grab();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), shown.view->GlWidget()->size() * shown.view->devicePixelRatioF());
    for (const QPoint p : {QPoint(5, 5), QPoint(frame.width() / 2, frame.height() / 2),
                           QPoint(frame.width() - 3, frame.height() - 3)})
        EXPECT_EQ(frame.pixelColor(p), QColor(255, 0, 0)) << p.x() << "," << p.y();
    EXPECT_GT(shown.view->GlWidget()->FramesDrawn(), 0);
    // The view handed its context to the scene for everyone's GL work.
    EXPECT_NE(shown.Scene().ViewContext(), nullptr);
}

TEST_F(View3DGlTest, NavigationCursorXArmIsRedInTheLowerLeftCorner)
{
    ShownView shown;
    ASSERT_NE(shown.view->GlWidget(), nullptr);
    const QImage frame = shown.Grab();
    ASSERT_FALSE(frame.isNull());
    const int size = C3DView::kNavigationCursorSize;
    const QRect corner(0, frame.height() - size, size, size);
    EXPECT_GT(CountPixels(frame, corner, IsRed), 30);
    // Nothing red anywhere else on a white background with a black box.
    const QRect rest(size, 0, frame.width() - size, frame.height());
    EXPECT_EQ(CountPixels(frame, rest, IsRed), 0);

    shown.view->DisplaySettings.ShowNavigationCursor = false;
    EXPECT_EQ(CountPixels(shown.Grab(), corner, IsRed), 0);
}

TEST_F(View3DGlTest, LosingTheViewLeavesTheSceneWithoutContext)
{
    ShownView shown;
    ASSERT_NE(shown.view->GlWidget(), nullptr);
    shown.Grab();
    ASSERT_NE(shown.Scene().ViewContext(), nullptr);
    delete shown.window.takeCentralWidget();
    shown.view = nullptr;
    EXPECT_EQ(shown.Scene().ViewContext(), nullptr);
}

} // namespace
