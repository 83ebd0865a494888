// Frames of the 3-D view under Xvfb: the background colour's byte order and
// the navigation cursor in the lower-left corner.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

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

// Clips the area to the image first, since pixelColor is only valid inside it. QRect's bottom()
// and right() are the last row and column inside the rectangle, hence the <= in both loops; an
// area wholly outside the image leaves nothing to visit and gives 0.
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

// White fails on its green and blue of 255 and black on its red of 0, so neither the background
// nor the box lines count.
bool IsRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

TEST_F(View3DGlTest, BackgroundColourHasRedInTheLowByte)
{
    ASSERT_TRUE(kFormatInstalled);
    ShownView shown;
    ASSERT_NE(shown.view->GlWidget(), nullptr);
    // 255 in the lowest byte must come out as QColor(255, 0, 0); read with red in the high byte,
    // the same number would be blue.
    shown.view->DisplaySettings.BackgroundColor = 0x0000FF;
    // The cursor and the border go off so that neither can cover a sampled point.
    shown.view->DisplaySettings.ShowNavigationCursor = false;
    shown.view->DisplaySettings.ShowBorder = false;
    const QImage frame = shown.Grab();
    ASSERT_FALSE(frame.isNull());
    // The frame is measured in device pixels: a 400 by 300 widget at a ratio of 2 gives 800 by
    // 600.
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
    // Image rows count downwards, so the lower-left square starts size rows above the frame's
    // bottom edge.
    const QRect corner(0, frame.height() - size, size, size);
    EXPECT_GT(CountPixels(frame, corner, IsRed), 30);
    // Nothing red anywhere else on a white background with a black box.
    const QRect rest(size, 0, frame.width() - size, frame.height());
    EXPECT_EQ(CountPixels(frame, rest, IsRed), 0);

    shown.view->DisplaySettings.ShowNavigationCursor = false;
    EXPECT_EQ(CountPixels(shown.Grab(), corner, IsRed), 0);
}

bool IsDark(QColor c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; }

// The box around the dark pixels outside the cursor's corner; null when none.
QRect DarkBounds(const QImage& image)
{
    // Uniting with a null rectangle gives the other one, so the first dark pixel sets the bounds
    // and later ones only widen them. Dark pixels at (100, 50) and (120, 60) give a rectangle at
    // (100, 50), 21 wide and 11 high.
    QRect bounds;
    const int corner = C3DView::kNavigationCursorSize;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(x < corner && y >= image.height() - corner) && IsDark(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Builds a visible layer of 1000 by 600 by 200 with its least corner at shift and, on request, a
// hidden one of 3000 by 1800 by 600 from the same corner. The hidden layer thus reaches further
// only towards greater coordinates.
std::unique_ptr<zr::scene3d::Zr3DBase> BoxScene(zr::scene3d::D3Point shift, bool withHidden)
{
    auto scene = std::make_unique<zr::scene3d::Zr3DBase>();
    const auto add = [&](const char* name, double size, int visible) {
        auto layer = std::make_unique<zr::scene3d::C3DLayer>(zr::scene3d::layer3d::kSurface);
        layer->SetName(name);
        // The box takes the greater bound before the lesser one on each axis.
        layer->Extent = zr::scene3d::D3DBox(shift.x + size, shift.x, shift.y + size * 0.6, shift.y,
                                            shift.z + size * 0.2, shift.z);
        layer->Visible = visible;
        scene->AddLayer(std::move(layer));
    };
    add("shown", 1000, 1);
    if (withHidden)
        add("hidden", 3000, 0);
    return scene;
}

TEST_F(View3DGlTest, AxisBoxFollowsBorderFlagRangeLockAndExpansion)
{
    ShownView shown(BoxScene({}, true));
    auto& display = shown.view->DisplaySettings;
    const QRect plain = DarkBounds(shown.Grab());
    ASSERT_FALSE(plain.isNull());

    display.ExpansionRange = 40;
    const QRect wider = DarkBounds(shown.Grab());
    // contains() also holds for equal rectangles, so the second condition is what proves that the
    // box grew.
    EXPECT_TRUE(wider.contains(plain) && wider != plain);

    display.ExpansionRange = 10;
    display.LockMaxRange = true;   // the hidden layer widens the box
    const QRect locked = DarkBounds(shown.Grab());
    // Compared with the first frame, not with the one at an expansion of 40, so the expansion goes
    // back to 10 before the lock is tried.
    EXPECT_TRUE(locked.contains(plain) && locked.width() > plain.width());

    // Without the border the ticks, titles and labels remain; without the
    // axes too, nothing.
    display.ShowBorder = false;
    EXPECT_FALSE(DarkBounds(shown.Grab()).isNull());
    display.ShowAxis = false;
    EXPECT_TRUE(DarkBounds(shown.Grab()).isNull());
}

int CountDark(const QImage& image)
{
    const int corner = C3DView::kNavigationCursorSize;
    // Leaves out the cursor's columns over their full height, while DarkBounds leaves out only the
    // corner square.
    return CountPixels(image, QRect(corner, 0, image.width() - corner, image.height()), IsDark);
}

TEST_F(View3DGlTest, TickLabelsFollowTheirSettings)
{
    ShownView shown(BoxScene({}, false));
    auto& display = shown.view->DisplaySettings;
    display.ShowBorder = false;
    display.XTitle = display.YTitle = display.ZTitle = QString();
    display.ShowAxis = false;
    // With border, titles and axes off nothing dark may remain, so the later counts measure the
    // axis drawing alone.
    ASSERT_EQ(CountDark(shown.Grab()), 0);
    display.ShowAxis = true;
    const QImage whole = shown.Grab();
    shown.view->FitAndRedraw();
    // Counts the image grabbed before FitAndRedraw, so the refit has no part in this figure.
    const int plain = CountDark(whole);
    EXPECT_GT(plain, 50);
    // Three decimals make every label longer.
    display.LabelDecimals = 3;
    // Integer arithmetic: if plain is 200, the longer labels must bring more than 250 dark pixels.
    EXPECT_GT(CountDark(shown.Grab()), plain + plain / 4);
    // A custom interval asking for millions of ticks draws none of them:
    // the box's arrows alone remain.
    display.LabelDecimals = 0;
    display.CustomLabels = true;
    // On a box of 1000 by 600 by 200 this interval means about ten, six and two million ticks.
    display.XLabelInterval = display.YLabelInterval = display.ZLabelInterval = 1e-4;
    EXPECT_LT(CountDark(shown.Grab()), plain / 4);
    // Saves the frame only when the variable names a directory, which must already exist because
    // QImage::save does not create it.
    if (!qEnvironmentVariableIsEmpty("ZR_TEST_FRAMES"))
        whole.save(qEnvironmentVariable("ZR_TEST_FRAMES") + "/axes.png");
}

TEST_F(View3DGlTest, AxisBoxAtSurveyCoordinatesDrawsAsAtTheOrigin)
{
    ShownView atOrigin(BoxScene({}, false));
    // Near 4123456 neighbouring float values lie 0.25 apart, so coordinates rounded to float
    // before the origin is taken off could move lines by whole pixels.
    ShownView moved(BoxScene({512345, 4123456, 1000}, false));
    // The tick labels read the coordinates: compare the lines alone.
    atOrigin.view->DisplaySettings.ShowAxis = false;
    moved.view->DisplaySettings.ShowAxis = false;
    const QImage a = atOrigin.Grab();
    const QImage b = moved.Grab();
    ASSERT_FALSE(a.isNull());
    // Equal sizes are required first because the loop reads b at positions taken from a.
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    // Two blank frames would match as well, so the moved one must be shown to hold dark lines.
    EXPECT_FALSE(DarkBounds(b).isNull());
}

TEST_F(View3DGlTest, SwitchingToThePanelReleasesTheContext)
{
    ShownView shown(BoxScene({}, false));
    // Drawing a frame first makes sure there is a context in the scene for the switch to take
    // away.
    ASSERT_FALSE(shown.Grab().isNull());
    ASSERT_NE(shown.Scene().ViewContext(), nullptr);
    shown.view->SwitchToNoGlPanel();
    EXPECT_EQ(shown.view->GlWidget(), nullptr);
    ASSERT_NE(shown.view->NoGlPanel(), nullptr);
    EXPECT_TRUE(shown.view->NoGlPanel()->isVisible());
    EXPECT_EQ(shown.view->NoGlLayerNames(), QStringList{"shown"});
    EXPECT_EQ(shown.Scene().ViewContext(), nullptr);
    // After the switch there is no GL widget to read from, and a grab answers with a null image.
    EXPECT_TRUE(shown.view->GrabFrame().isNull());
    // The scene's GL work goes on in the shared context.
    EXPECT_TRUE(shown.Scene().MakeCurrent().HasGl());
}

TEST_F(View3DGlTest, LosingTheViewLeavesTheSceneWithoutContext)
{
    ShownView shown;
    ASSERT_NE(shown.view->GlWidget(), nullptr);
    shown.Grab();
    ASSERT_NE(shown.Scene().ViewContext(), nullptr);
    // takeCentralWidget hands ownership to the caller, so this delete destroys the view while the
    // window and the scene live on.
    delete shown.window.takeCentralWidget();
    // Cleared at once, so that the helper does not keep a pointer to the deleted view.
    shown.view = nullptr;
    EXPECT_EQ(shown.Scene().ViewContext(), nullptr);
}

} // namespace
