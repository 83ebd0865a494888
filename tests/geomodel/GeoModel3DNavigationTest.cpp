// The camera and mouse arithmetic of the model's 3-D view.
#include "geomodel/view3d/GeoModel3DNavigation.h"
#include "libs/strata/GeoModelTypes.h"

#include <Qt>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zr::geomodel;
using zr::strata::Box3D;
using zr::strata::GM3DDisplayParam;

TEST(GeoModel3DNavigation, FitCameraFromTheScaledDiagonal)
{
    GeoModel3DCamera camera;
    GM3DDisplayParam display;
    display.scaleZ = 2;
    // Extents 300 x 400 x (100 x 2): diagonal sqrt(90000 + 160000 + 40000).
    const Box3D box{500000, 500300, 3500000, 3500400, -50, 50};
    FitGeoModelCamera(camera, box, display);
    const float d = static_cast<float>(std::sqrt(290000.0));
    // d is about 538.5, which puts the far plane near 4577 and the camera near 808. Without the
    // vertical scale the diagonal would be sqrt(260000), about 510, and a stretched model would be
    // fitted too tightly.
    EXPECT_FLOAT_EQ(camera.eyeDistance, d);
    EXPECT_FLOAT_EQ(camera.farPlane, 8.5f * d);
    EXPECT_FLOAT_EQ(camera.cameraDistance, 1.5f * d);
}

TEST(GeoModel3DNavigation, FitCameraOnAnEmptyBoxKeepsAUsableProjection)
{
    GeoModel3DCamera camera;
    FitGeoModelCamera(camera, Box3D{}, GM3DDisplayParam{});
    // The diagonal of an empty box is 0, and multiples of it would put the eye and the far plane
    // at the same spot. The fit has to fall back on some positive distance; its exact value is
    // left open here.
    EXPECT_GT(camera.eyeDistance, 0.0f);
    EXPECT_GT(camera.farPlane, camera.eyeDistance / 3);
}

TEST(GeoModel3DNavigation, RotationsAreNormalisedWithinOneTurn)
{
    struct Case {
        double in, x, y;
    };
    // The two axes differ at half a turn. X maps 180 to -180 and so stays in [-180, 180), while Y
    // keeps both 180 and -180. For 540, one turn less is 180, which X again turns into -180.
    const Case cases[] = {
        {190, -170, -170}, {180, -180, 180}, {-180, -180, -180}, {-190, 170, 170},
        {179.5, 179.5, 179.5}, {370, 10, 10}, {540, -180, 180}, {190.25, -169.75, -169.75},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NormalizeRotationX(c.in), c.x) << c.in;
        EXPECT_DOUBLE_EQ(NormalizeRotationY(c.in), c.y) << c.in;
    }
}

TEST(GeoModel3DNavigation, SpinFromTheDrag)
{
    struct Case {
        const char* what;
        long long dt;
        QPoint release;
        bool fixX, fixY;
        bool aboutX, aboutY;
        float rateX, rateY;
    };
    // Press at (500, 250) on a 1000 x 500 view.
    const float fast = float((100.0 / 150.0) / 35.0 * 360.0 * 100.0 / 1000.0);
    const float fastX = float((100.0 / 150.0) / 35.0 * 360.0 * 100.0 / 500.0);
    const float slowFar = float((400.0 / 500.0) / 15.0 * 360.0 * 400.0 / 1000.0);
    // 100 px in 500 ms is too little for a spin, yet 400 px in the same time is enough. With X
    // fixed, the speed comes from the whole path of sqrt(10100) px, but the last factor from the
    // 10 px across, giving about 0.069.
    const Case cases[] = {
        {"100 px right in 150 ms", 150, {600, 250}, false, false, false, true, 0, fast},
        {"100 px down in 150 ms", 150, {500, 350}, false, false, true, false, fastX, 0},
        {"100 px right in 500 ms", 500, {600, 250}, false, false, false, false, 0, 0},
        {"400 px right in 500 ms", 500, {900, 250}, false, false, false, true, 0, slowFar},
        {"no movement", 100, {500, 250}, false, false, false, false, 0, 0},
        {"X fixed: about Y though moved down", 150, {510, 350}, true, false, false, true, 0,
         float((std::sqrt(10100.0) / 150.0) / 35.0 * 360.0 * 10.0 / 1000.0)},
        {"both fixed", 150, {600, 250}, true, true, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const GeoModel3DSpin spin = ComputeGeoModelSpin(c.dt, {500, 250}, c.release, c.fixX, c.fixY, 1000, 500);
        // changed is true even where no axis spins, so such a release still counts as an answer
        // and differs from a drag that took no time.
        EXPECT_TRUE(spin.changed) << c.what;
        EXPECT_EQ(spin.aboutX, c.aboutX) << c.what;
        EXPECT_EQ(spin.aboutY, c.aboutY) << c.what;
        EXPECT_NEAR(spin.rateX, c.rateX, 1e-5) << c.what;
        EXPECT_NEAR(spin.rateY, c.rateY, 1e-5) << c.what;
    }
    // The expected rates are computed by formula, so this plain number guards against the same
    // slip in test and code.
    EXPECT_NEAR(fast, 0.6857, 1e-3);
}

TEST(GeoModel3DNavigation, ADragThatTookNoTimeLeavesTheSpinAlone)
{
    // Speed is distance over time, so a duration of 0 has no speed, and a negative one makes no
    // sense either.
    EXPECT_FALSE(ComputeGeoModelSpin(0, {0, 0}, {50, 0}, false, false, 1000, 500).changed);
    EXPECT_FALSE(ComputeGeoModelSpin(-5, {0, 0}, {50, 0}, false, false, 1000, 500).changed);
}

TEST(GeoModel3DNavigation, RotateDragTurnsOnlyTheFreeRotations)
{
    struct Case {
        bool fixX, fixY;
        double x, y;
        bool changes;
    };
    // 100 px right and 50 px down on a 1000 x 500 view.
    const Case cases[] = {{false, false, 36, 36, true}, {true, false, 0, 36, true},
                          {false, true, 36, 0, true}, {true, true, 0, 0, false}};
    for (const Case& c : cases) {
        GM3DDisplayParam d;
        d.rotationX = 0;
        d.rotationY = 0;
        d.fixRotationX = c.fixX;
        d.fixRotationY = c.fixY;
        EXPECT_EQ(ApplyGeoModelRotateDrag(d, 100, 50, 1000, 500), c.changes);
        EXPECT_DOUBLE_EQ(d.rotationX, c.x);
        EXPECT_DOUBLE_EQ(d.rotationY, c.y);
    }
    GM3DDisplayParam d;
    d.rotationX = 170;
    ApplyGeoModelRotateDrag(d, 0, 25, 1000, 500); // + 18 degrees
    // 170 + 18 = 188, which wraps to -172: unlike the keys, a drag normalises.
    EXPECT_DOUBLE_EQ(d.rotationX, -172);
}

TEST(GeoModel3DNavigation, WheelZoomsAndMovesTheEye)
{
    GeoModel3DCamera camera;
    camera.eyeDistance = 100;
    ApplyGeoModelWheel(camera, -120);
    EXPECT_FLOAT_EQ(camera.zoom, 0.55f * 0.9f);
    EXPECT_FLOAT_EQ(camera.eyeDistance, 96.0f);
    ApplyGeoModelWheel(camera, 120);
    EXPECT_FLOAT_EQ(camera.zoom, 0.55f * 0.9f * 1.1f);
    // A notch back does not undo a notch forward: 0.9 * 1.1 leaves the zoom at 0.99 of its start,
    // and the eye ends at 99.84, not 100.
    EXPECT_FLOAT_EQ(camera.eyeDistance, 96.0f * 1.04f);
}

TEST(GeoModel3DNavigation, KeysTurnAndPanWithoutNormalising)
{
    struct Case {
        int key;
        double rx, ry;
        float px, py;
    };
    const Case cases[] = {
        {Qt::Key_PageUp, 180, 0, 0, 0},  {Qt::Key_PageDown, 170, 0, 0, 0}, {Qt::Key_Up, 176, 0, 0, 0},
        {Qt::Key_Down, 174, 0, 0, 0},    {Qt::Key_Left, 175, -1, 0, 0},    {Qt::Key_Right, 175, 1, 0, 0},
        {Qt::Key_A, 175, 0, -0.3f, 0},   {Qt::Key_D, 175, 0, 0.3f, 0},     {Qt::Key_S, 175, 0, 0, -0.3f},
        {Qt::Key_W, 175, 0, 0, 0.3f},
    };
    for (const Case& c : cases) {
        GeoModel3DCamera camera;
        GM3DDisplayParam d;
        // Starting at 175 lets Page Up reach exactly 180, which NormalizeRotationX would turn into
        // -180. The expected 180 proves that keys skip that step.
        d.rotationX = 175;
        d.rotationY = 0;
        EXPECT_TRUE(ApplyGeoModelKey(camera, d, c.key)) << c.key;
        EXPECT_DOUBLE_EQ(d.rotationX, c.rx) << c.key;
        EXPECT_DOUBLE_EQ(d.rotationY, c.ry) << c.key;
        EXPECT_FLOAT_EQ(camera.panX, c.px) << c.key;
        EXPECT_FLOAT_EQ(camera.panY, c.py) << c.key;
    }
    GeoModel3DCamera camera;
    GM3DDisplayParam d;
    EXPECT_FALSE(ApplyGeoModelKey(camera, d, Qt::Key_Q));
}

TEST(GeoModel3DNavigation, LabelSizesAndTheZoomBelowWhichTickLabelsGo)
{
    struct Case {
        double size;
        int label, title;
    };
    // The label size is cut to a whole number and held between 1 and 30. The title is 1.2 times
    // that result, cut again: 12.7 gives 12 and then 14, where 12.7 * 1.2 would have given 15.
    const Case cases[] = {{0, 1, 1}, {45, 30, 36}, {12.7, 12, 14}, {1, 1, 1}, {30, 30, 36}, {-3, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(GeoModelLabelPixels(c.size), c.label) << c.size;
        EXPECT_EQ(GeoModelTitlePixels(c.size), c.title) << c.size;
    }
    EXPECT_FALSE(GeoModelDrawsTickLabels(0.1f));
    EXPECT_FALSE(GeoModelDrawsTickLabels(0.05f));
    EXPECT_TRUE(GeoModelDrawsTickLabels(0.11f));
    EXPECT_TRUE(GeoModelDrawsTickLabels(kGeo3DInitialZoom));
}

TEST(GeoModel3DNavigation, PanDragMovesByTheBoxExtentPerClientSize)
{
    GeoModel3DCamera camera;
    const Box3D box{0, 2000, 0, 1000, 0, 100};
    ApplyGeoModelPanDrag(camera, box, 100, 50, 1000, 500);
    // 100 of 1000 px is a tenth of the 2000 m extent, hence 200. The vertical share is also a
    // tenth, of 1000 m, with its sign turned because screen y grows downwards.
    EXPECT_FLOAT_EQ(camera.panX, 200.0f);
    EXPECT_FLOAT_EQ(camera.panY, -100.0f);
}

} // namespace
