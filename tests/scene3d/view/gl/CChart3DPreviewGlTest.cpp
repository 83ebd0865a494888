// Frames of the preview control under Xvfb: the unit box with its ticks and
// titles without a layer, a subclass' own drawing, and labels that go when
// the box is zoomed far out.
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include <QApplication>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QString>

#include <GL/gl.h>

#include <gtest/gtest.h>

namespace chart3d_preview_gl_tests {

using zr::scene3d::CChart3DPreview;
using zr::scene3d::CVector3f;

// Initialised before main() runs, so the surface format is in place before any application object
// can be built. The fixture reads the flag again for every test.
const bool kPreviewFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

class Chart3DPreviewGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPreviewFormatInstalled);
        // Without OpenGL the skip in SetUp keeps the test body from running, so such a display
        // gives a skipped test and not a failed one.
        if (!zr::scene3d::Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }
};

// A subclass drawing a red square on the floor of the box.
class PlanePreview : public CChart3DPreview {
public:
    int extraCalls = 0;

protected:
    // Counts its calls, so a test can tell that the hook ran apart from what reached the pixels.
    // Lighting and texturing go off first because either could tint the plain red that
    // CountPreviewColours looks for.
    void DrawExtra(const CVector3f&) override
    {
        ++extraCalls;
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 0, 0, 1);
        glBegin(GL_QUADS);
        glVertex3d(0.2, 0.2, 0.5);
        glVertex3d(0.8, 0.2, 0.5);
        glVertex3d(0.8, 0.8, 0.5);
        glVertex3d(0.2, 0.8, 0.5);
        glEnd();
        glEnable(GL_LIGHTING);
    }
};

// A pixel that fits no class is counted nowhere, so the four counts may add up to less than the
// frame.
struct PreviewColourCounts {
    int white = 0, grey = 0, dark = 0, red = 0;
};

PreviewColourCounts CountPreviewColours(const QImage& image)
{
    PreviewColourCounts n;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The order matters: white (250, 250, 250) and black (20, 20, 20) would both pass the
            // grey test, whose channel differences are 0, so grey comes last.
            if (c.red() > 245 && c.green() > 245 && c.blue() > 245)
                ++n.white;
            else if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++n.red;
            else if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                ++n.dark;
            else if (std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12)
                ++n.grey;
        }
    return n;
}

QImage PreviewFrame(CChart3DPreview& preview, QFrame& holder)
{
    holder.resize(320, 240);
    preview.PlaceOn(&holder);
    holder.show();
    // Lets the pending show and resize events be handled before the frame is grabbed.
    QApplication::processEvents();
    return preview.GrabFrame();
}

TEST_F(Chart3DPreviewGlTest, WithoutALayerItDrawsTheUnitBoxWithTicksAndTitles)
{
    QFrame holder;
    auto* preview = new CChart3DPreview;
    ASSERT_TRUE(preview->HasGl());
    const QImage frame = PreviewFrame(*preview, holder);
    ASSERT_FALSE(frame.isNull());
    const PreviewColourCounts n = CountPreviewColours(frame);
    // For a 320 by 240 frame this asks for more than 38400 white pixels.
    EXPECT_GT(n.white, frame.width() * frame.height() / 2) << "a white background";
    EXPECT_GT(n.grey, 200) << "the grey wire box, axes and ticks";
    EXPECT_GT(n.dark, 20) << "titles and tick labels";
    // With no red in the plain preview, red in the subclass test can only come from DrawExtra.
    EXPECT_EQ(n.red, 0);
    EXPECT_GE(preview->FramesDrawn(), 1);
}

TEST_F(Chart3DPreviewGlTest, SubclassDrawsInsideTheBoxAndLabelsGoWhenZoomedFarOut)
{
    QFrame holder;
    auto* preview = new PlanePreview;
    const QImage near = PreviewFrame(*preview, holder);
    ASSERT_FALSE(near.isNull());
    EXPECT_GT(preview->extraCalls, 0);
    const PreviewColourCounts before = CountPreviewColours(near);
    EXPECT_GT(before.red, 500) << "the subclass' square";

    // Written straight to the field, with no event processing after it: the next GrabFrame must
    // already draw with the new zoom.
    preview->Zoom = 0.05f;
    const PreviewColourCounts after = CountPreviewColours(preview->GrabFrame());
    EXPECT_LT(after.dark, before.dark / 4) << "no tick labels and one-pixel titles";
    EXPECT_LT(after.red, before.red) << "the box shrank";
}

} // namespace chart3d_preview_gl_tests
