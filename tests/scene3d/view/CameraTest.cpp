// The camera's arithmetic: wheel, keys, angle wraps, drags in the three
// mouse modes, the spin a release starts and the ticks that carry it on,
// the fit to a box and the reset commands.
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DDisplayLocks.h"

#include <QPoint>
#include <QSize>
#include <Qt>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zr::scene3d::C3DCamera;
using zr::scene3d::C3DDisplayLocks;
using zr::scene3d::D3DBox;

// Calls the camera directly with mouse, wheel, key and timer input and compares its angles, zoom,
// pan and distances with worked values. Input calls return effect bits, such as redraw, start
// timer or stop timer, for the caller to carry out. A drag goes through Press, Move and Release,
// and Release decides from the speed whether later Ticks go on turning. A null locks pointer means
// there is no panel, and the left button then turns nothing. The unequal sides of this client area
// tell a division by width from one by height.
const QSize kClient(400, 300);

// A camera on a clock the test moves.
struct ClockedCamera {
    // The clock holds a pointer to this object, so a ClockedCamera has to stay where it was built.
    ClockedCamera() { cam.SetClock([this] { return now; }); }
    // Presses at from, moves to `to` after dt ms and releases there.
    unsigned Drag(QPoint from, QPoint to, int dt, const C3DDisplayLocks* locks)
    {
        cam.Press(from, locks);
        // Time passes between the press and the move, so the move and the release both see the
        // full dt.
        now += dt;
        cam.Move(to, kClient, locks, nullptr);
        return cam.Release(to, kClient, locks);
    }
    C3DCamera cam;
    int now = 1000;
};

TEST(C3DCameraTest, DefaultsAreTheViewsStartingCamera)
{
    // These angles belong to a new camera only: FullPage and ResetCamera go to 20 and -15 degrees,
    // as a later test shows.
    const C3DCamera cam;
    EXPECT_FLOAT_EQ(cam.Inclination, 30);
    EXPECT_FLOAT_EQ(cam.Declination, 30);
    EXPECT_FLOAT_EQ(cam.Zoom, 0.55f);
    EXPECT_FLOAT_EQ(cam.Light, 0.8f);
    EXPECT_FLOAT_EQ(cam.FieldOfView, 30);
    EXPECT_EQ(cam.MouseMode, 0);
    EXPECT_EQ(cam.PolygonMode, 2);
    EXPECT_EQ(cam.ShadeMode, 1);
    EXPECT_EQ(cam.Animating, 0);
}

TEST(C3DCameraTest, WheelScalesZoomAndNearPlaneWithoutLimits)
{
    C3DCamera cam;
    cam.NearDistance = 100;
    // Each step with a negative delta multiplies the zoom by 0.9 and the near distance by 0.96.
    // Ten of them leave about 0.192 and 66.5.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cam.Wheel(-120), zr::scene3d::kCameraRedraw);
    EXPECT_NEAR(cam.Zoom, 0.55 * std::pow(0.9, 10), 1e-6);
    EXPECT_NEAR(cam.NearDistance, 100 * std::pow(0.96, 10), 1e-3);

    C3DCamera in;
    in.NearDistance = 100;
    // A positive delta uses 1.1 and 1.04, so a step in and a step out do not cancel: 1.1 x 0.9 =
    // 0.99.
    in.Wheel(120);
    EXPECT_FLOAT_EQ(in.Zoom, 0.55f * 1.1f);
    EXPECT_FLOAT_EQ(in.NearDistance, 104.0f);
    // Only the sign of the delta counts. 400 steps of -1 each multiply by 0.9 and take the zoom
    // from 0.605 to about 3e-19; if a delta of 1 counted as 1/120 of a step, it would stay far
    // above the bound.
    for (int i = 0; i < 400; ++i)
        in.Wheel(-1);
    EXPECT_GT(in.Zoom, 0.0f);
    EXPECT_LT(in.Zoom, 1e-15f);
}

TEST(C3DCameraTest, KeysTurnAndPanUnwrapped)
{
    struct Case {
        int key;
        float inclination, declination, panX, panY;
    };
    // Page keys turn by 5 degrees, arrows by 1, and the letters pan by 0.3. Q changes nothing, yet
    // the call still asks for a redraw.
    const Case cases[] = {
        {Qt::Key_PageUp, 35, 30, 0, 0},   {Qt::Key_PageDown, 25, 30, 0, 0}, {Qt::Key_Up, 31, 30, 0, 0},
        {Qt::Key_Down, 29, 30, 0, 0},     {Qt::Key_Left, 30, 29, 0, 0},     {Qt::Key_Right, 30, 31, 0, 0},
        {Qt::Key_A, 30, 30, -0.3f, 0},    {Qt::Key_D, 30, 30, 0.3f, 0},     {Qt::Key_S, 30, 30, 0, -0.3f},
        {Qt::Key_W, 30, 30, 0, 0.3f},     {Qt::Key_Q, 30, 30, 0, 0},
    };
    for (const Case& c : cases) {
        C3DCamera cam;
        EXPECT_EQ(cam.KeyPress(c.key), zr::scene3d::kCameraRedraw) << c.key;
        EXPECT_FLOAT_EQ(cam.Inclination, c.inclination) << c.key;
        EXPECT_FLOAT_EQ(cam.Declination, c.declination) << c.key;
        EXPECT_FLOAT_EQ(cam.PanX, c.panX) << c.key;
        EXPECT_FLOAT_EQ(cam.PanY, c.panY) << c.key;
    }
    // Turning past 180 by keys stays unwrapped until a drag or tick wraps it.
    C3DCamera cam;
    cam.Inclination = 178;
    cam.KeyPress(Qt::Key_PageUp);
    EXPECT_FLOAT_EQ(cam.Inclination, 183);
}

TEST(C3DCameraTest, AngleWrapsDifferAtHalfTurn)
{
    struct Case {
        float in, inclination, declination;
    };
    // Inclination turns 180 into -180, while declination leaves 180 as it is. The exception is for
    // 180 itself: 900, the same angle two turns on, comes out as -180 for both. -600 gains two
    // turns and becomes 120.
    const Case cases[] = {
        {181, -179, -179},  {180, -180, 180},   {179.5f, 179.5f, 179.5f}, {-180, -180, -180},
        {-181, 179, 179},   {540.5f, -179.5f, -179.5f}, {-600, 120, 120},   {0, 0, 0},
        {359, -1, -1},      {900, -180, -180},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(C3DCamera::WrapInclination(c.in), c.inclination) << c.in;
        EXPECT_FLOAT_EQ(C3DCamera::WrapDeclination(c.in), c.declination) << c.in;
    }
}

TEST(C3DCameraTest, RotateDragFollowsTheLocks)
{
    struct Case {
        bool lockInclination, lockDeclination;
        float inclination, declination;
    };
    // 30 px down of 300 is 36 degrees of inclination, 40 px right of 400 is
    // 36 of declination.
    const Case cases[] = {
        {false, false, 66, 66},
        {true, false, 30, 66},
        {false, true, 66, 30},
        {true, true, 30, 30},
    };
    for (const Case& c : cases) {
        C3DDisplayLocks locks;
        locks.LockInclination = c.lockInclination;
        locks.LockDeclination = c.lockDeclination;
        C3DCamera cam;
        cam.Press(QPoint(100, 100), &locks);
        cam.Move(QPoint(140, 130), kClient, &locks, nullptr);
        EXPECT_FLOAT_EQ(cam.Inclination, c.inclination) << c.lockInclination << c.lockDeclination;
        EXPECT_FLOAT_EQ(cam.Declination, c.declination) << c.lockInclination << c.lockDeclination;
        // Set even when both locks hold the angles at 30, so it tells that the mouse moved, not
        // that the view turned.
        EXPECT_TRUE(cam.Moved);
    }
}

TEST(C3DCameraTest, RotateDragWrapsBothAngles)
{
    // One pixel is one degree in a 360 x 360 view.
    C3DDisplayLocks locks;
    C3DCamera cam;
    cam.Inclination = 179;
    cam.Declination = 179;
    cam.Press(QPoint(100, 100), &locks);
    // One pixel right takes the declination to 180, which its wrap keeps; two pixels down take the
    // inclination to 181, which becomes -179.
    cam.Move(QPoint(101, 102), QSize(360, 360), &locks, nullptr);
    EXPECT_FLOAT_EQ(cam.Inclination, -179);
    EXPECT_FLOAT_EQ(cam.Declination, 180);
    // Measured from the last point, not from the press: one more pixel gives 181 and so -179.
    cam.Move(QPoint(102, 102), QSize(360, 360), &locks, nullptr);
    EXPECT_FLOAT_EQ(cam.Declination, -179);
}

TEST(C3DCameraTest, WithoutPanelTheLeftButtonDoesNotTurn)
{
    C3DCamera cam;
    EXPECT_EQ(cam.Press(QPoint(10, 10), nullptr), zr::scene3d::kCameraNone);
    // The press is recorded without a panel too; only the turning is left out.
    EXPECT_TRUE(cam.ButtonDown);
    EXPECT_EQ(cam.Move(QPoint(60, 60), kClient, nullptr, nullptr), zr::scene3d::kCameraNone);
    EXPECT_EQ(cam.Release(QPoint(60, 60), kClient, nullptr), zr::scene3d::kCameraNone);
    EXPECT_FLOAT_EQ(cam.Inclination, 30);
    EXPECT_FLOAT_EQ(cam.Declination, 30);
    EXPECT_FALSE(cam.SpinX || cam.SpinY);
    EXPECT_FALSE(cam.ButtonDown);
}

TEST(C3DCameraTest, LeavingTheClientAreaEndsTheDrag)
{
    C3DDisplayLocks locks;
    C3DCamera cam;
    cam.Press(QPoint(10, 10), &locks);
    // x = -1 lies outside the client area. The result tells the caller to let go of the mouse, and
    // the camera drops its own button state.
    EXPECT_EQ(cam.Move(QPoint(-1, 10), kClient, &locks, nullptr), zr::scene3d::kCameraReleaseMouse);
    EXPECT_FALSE(cam.ButtonDown);
    // Coming back inside does not resume the drag, because the button counts as up until the next
    // press.
    cam.Move(QPoint(50, 50), kClient, &locks, nullptr);
    EXPECT_FLOAT_EQ(cam.Declination, 30);
}

TEST(C3DCameraTest, ZoomAndPanDrags)
{
    C3DDisplayLocks locks;
    C3DCamera zoom;
    zoom.MouseMode = 1;
    zoom.Press(QPoint(10, 10), &locks);
    // A zoom drag goes by the direction of each move, not its length: 10 pixels down give 0.94 and
    // 15 up give 1.06. The two do not cancel; together they leave 0.9964 of the zoom.
    zoom.Move(QPoint(10, 20), kClient, &locks, nullptr);
    EXPECT_FLOAT_EQ(zoom.Zoom, 0.55f * 0.94f);
    zoom.Move(QPoint(10, 5), kClient, &locks, nullptr);
    EXPECT_FLOAT_EQ(zoom.Zoom, 0.55f * 0.94f * 1.06f);
    zoom.Move(QPoint(30, 5), kClient, &locks, nullptr);   // sideways: no change
    EXPECT_FLOAT_EQ(zoom.Zoom, 0.55f * 0.94f * 1.06f);

    const D3DBox box(1000, 200, 650, 50, 10, 0);   // 800 x 600
    C3DCamera pan;
    pan.MouseMode = 2;
    pan.Press(QPoint(100, 100), &locks);
    pan.Move(QPoint(150, 130), kClient, &locks, &box);
    // The share of the client area crossed is applied to the box: 50 of 400 pixels over 800 units
    // is 100. Pixels count downward, so 30 of 300 down over 600 units is -60.
    EXPECT_FLOAT_EQ(pan.PanX, 50.0f / 400 * 800);
    EXPECT_FLOAT_EQ(pan.PanY, -30.0f / 300 * 600);
    // Without a scene there is nothing to pan over.
    pan.Move(QPoint(170, 130), kClient, &locks, nullptr);
    // With a box, the 20 pixels of the last move would have added 40.
    EXPECT_FLOAT_EQ(pan.PanX, 100.0f);
    EXPECT_FLOAT_EQ(pan.Inclination, 30);
}

TEST(C3DCameraTest, ReleaseSpinFromDragSpeed)
{
    struct Case {
        const char* name;
        QPoint delta;
        int dt;
        bool lockInclination, lockDeclination;
        bool spinX, spinY;
        double rateX, rateY;
    };
    const double w = kClient.width(), h = kClient.height();
    // Length of a (10, 10) drag. The speed uses this whole length even when one axis is locked;
    // only the share of the side crossed is taken per axis.
    const double d1414 = std::sqrt(200.0);
    // The expected rate is the speed in pixels per ms, divided by 35 for the shorter times and by
    // 15 for the 400 ms drag, times 360, times the share of the client side crossed. For "quick
    // right", 0.2 / 35 x 360 x 20 / 400 is about 0.103 degrees. X goes with vertical movement and
    // inclination, Y with sideways movement and declination.
    const Case cases[] = {
        {"quick right", {20, 0}, 100, false, false, false, true, 0, (20.0 / 100) / 35 * 360 * 20 / w},
        {"quick down", {0, 30}, 150, false, false, true, false, (30.0 / 150) / 35 * 360 * 30 / h, 0},
        {"slow", {20, 0}, 400, false, false, false, false, 0, 0},
        {"fast long", {150, 0}, 400, false, false, false, true, 0, (150.0 / 400) / 15 * 360 * 150 / w},
        {"diagonal, inclination locked", {10, 10}, 100, true, false, false, true, 0,
         (d1414 / 100) / 35 * 360 * 10 / w},
        {"diagonal, declination locked", {10, 10}, 100, false, true, true, false,
         (d1414 / 100) / 35 * 360 * 10 / h, 0},
        {"no movement", {0, 0}, 50, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        C3DDisplayLocks locks;
        locks.LockInclination = c.lockInclination;
        locks.LockDeclination = c.lockDeclination;
        ClockedCamera cc;
        // Starting in the middle keeps even the 150 pixel drag inside, at x = 350; leaving the
        // client area would end the drag before its release.
        const unsigned effects = cc.Drag(QPoint(200, 150), QPoint(200, 150) + c.delta, c.dt, &locks);
        EXPECT_EQ(cc.cam.SpinX, c.spinX) << c.name;
        EXPECT_EQ(cc.cam.SpinY, c.spinY) << c.name;
        EXPECT_NEAR(cc.cam.SpinRateX, c.rateX, 1e-5) << c.name;
        EXPECT_NEAR(cc.cam.SpinRateY, c.rateY, 1e-5) << c.name;
        const bool spins = c.spinX || c.spinY;
        EXPECT_EQ(cc.cam.Animating, spins ? 1 : 0) << c.name;
        // The start bit has to come with every spin, since without a timer nobody would call Tick.
        EXPECT_EQ((effects & zr::scene3d::kCameraStartTimer) != 0, spins) << c.name;
    }
}

TEST(C3DCameraTest, SlowDragStopsWhereItLeftTheScene)
{
    C3DDisplayLocks locks;
    ClockedCamera cc;
    cc.Drag(QPoint(100, 100), QPoint(120, 100), 400, &locks);   // 50 px/s
    // 20 of 400 pixels is 18 degrees, so the drag ends at 48.
    EXPECT_FLOAT_EQ(cc.cam.Declination, 30 + 20 * 360.0f / 400);
    EXPECT_EQ(cc.cam.Animating, 0);
    // A tick that arrives with no spin running asks for the timer to be stopped and turns nothing.
    EXPECT_NE(cc.cam.Tick(&locks) & zr::scene3d::kCameraStopTimer, 0u);
    EXPECT_FLOAT_EQ(cc.cam.Declination, 30 + 20 * 360.0f / 400);
}

TEST(C3DCameraTest, BothLocksBlockRotationAndSpin)
{
    C3DDisplayLocks locks;
    locks.LockInclination = locks.LockDeclination = true;
    ClockedCamera cc;
    // 60 pixels in 50 ms is faster than any of the drags that spin in the tests above, so it is
    // the locks that prevent the spin here.
    const unsigned effects = cc.Drag(QPoint(100, 100), QPoint(160, 100), 50, &locks);
    EXPECT_FLOAT_EQ(cc.cam.Inclination, 30);
    EXPECT_FLOAT_EQ(cc.cam.Declination, 30);
    EXPECT_FALSE(cc.cam.SpinX || cc.cam.SpinY);
    EXPECT_EQ(cc.cam.Animating, 0);
    EXPECT_EQ(effects & zr::scene3d::kCameraStartTimer, 0u);
}

TEST(C3DCameraTest, TicksTurnWrapAndStop)
{
    C3DDisplayLocks locks;
    ClockedCamera cc;
    cc.Drag(QPoint(100, 100), QPoint(120, 100), 100, &locks);
    ASSERT_EQ(cc.cam.Animating, 1);
    const float rate = cc.cam.SpinRateY;
    const float start = cc.cam.Declination;
    unsigned effects = cc.cam.Tick(&locks);
    // The rate is in degrees per tick, not per ms: the clock stands still here and the angle still
    // moves by the full rate.
    EXPECT_FLOAT_EQ(cc.cam.Declination, start + rate);
    EXPECT_EQ(effects & zr::scene3d::kCameraStopTimer, 0u);
    EXPECT_NE(effects & zr::scene3d::kCameraSyncPanel, 0u);

    // Inclination 179 + 2 wraps to -179 on a tick.
    C3DCamera cam;
    cam.Inclination = 179;
    cam.SpinRateX = 2;
    // Set by hand, because a tick needs only this and a rate, not a drag before it.
    cam.Animating = 1;
    cam.Tick(&locks);
    EXPECT_FLOAT_EQ(cam.Inclination, -179);

    // One lock keeps the rate of its axis; both locks end the spin.
    locks.LockDeclination = true;
    // The declination lock is now on, but the tick still adds the rate: a single lock holds back
    // new drags, not a spin already running.
    cc.cam.Tick(&locks);
    EXPECT_NEAR(cc.cam.Declination, start + 2 * rate, 1e-4);
    locks.LockInclination = true;
    // With both locks on, the tick clears the rate and asks for the timer to stop.
    effects = cc.cam.Tick(&locks);
    EXPECT_EQ(cc.cam.Animating, 0);
    EXPECT_FLOAT_EQ(cc.cam.SpinRateY, 0);
    EXPECT_NE(effects & zr::scene3d::kCameraStopTimer, 0u);
}

TEST(C3DCameraTest, PressAndStopEndTheSpin)
{
    C3DDisplayLocks locks;
    ClockedCamera cc;
    cc.Drag(QPoint(100, 100), QPoint(130, 100), 100, &locks);
    ASSERT_EQ(cc.cam.Animating, 1);
    // The press alone ends the spin, before any release, and the panel is told so that it can show
    // the angles reached.
    EXPECT_NE(cc.cam.Press(QPoint(5, 5), &locks) & zr::scene3d::kCameraSyncPanel, 0u);
    EXPECT_EQ(cc.cam.Animating, 0);
    EXPECT_FLOAT_EQ(cc.cam.SpinRateY, 0);

    ClockedCamera other;
    other.Drag(QPoint(100, 100), QPoint(130, 100), 100, &locks);
    // Without a panel the call does nothing and the spin goes on, so a caller that is about to
    // drop its locks has to stop the spin first.
    EXPECT_EQ(other.cam.StopAnimation(nullptr), zr::scene3d::kCameraNone);
    EXPECT_EQ(other.cam.Animating, 1);
    EXPECT_NE(other.cam.StopAnimation(&locks) & zr::scene3d::kCameraStopTimer, 0u);
    EXPECT_EQ(other.cam.Animating, 0);
    EXPECT_FLOAT_EQ(other.cam.SpinRateY, 0);
}

TEST(C3DCameraTest, FitUsesTheScaledDiagonalAndNeverAZeroOne)
{
    struct Case {
        D3DBox box;
        float xScale, zScale;
        float diagonal;
    };
    // The scales multiply the sides before the diagonal is taken: 1.5 x 2 and 2 give root 13,
    // about 3.606, and a ZScale of 0 removes the height of 100. Diagonals of 0 and 0.5 both become
    // 1; for a single point this keeps the near and far distances from falling together at 0.
    const Case cases[] = {
        {D3DBox(3, 0, 4, 0, 0, 0), 1, 1, 5},
        {D3DBox(10, 0, 10, 0, 10, 0), 1, 1, std::sqrt(300.0f)},
        {D3DBox(1.5, 0, 2, 0, 0, 0), 2, 1, 3.6055512f},
        {D3DBox(512345, 512345, 4123456, 4123456, 1000, 1000), 1, 1, 1},   // one point
        {D3DBox(7, 7, 9, 9, 0.5, 0), 1, 1, 1},                             // short vertical line
        {D3DBox(3, 0, 4, 0, 100, 0), 1, 0, 5},                             // flattened
    };
    for (const Case& c : cases) {
        C3DCamera cam;
        cam.XScale = c.xScale;
        cam.ZScale = c.zScale;
        cam.FitToBox(c.box);
        EXPECT_FLOAT_EQ(cam.NearDistance, c.diagonal) << c.diagonal;
        EXPECT_FLOAT_EQ(cam.FarDistance, 8.5f * c.diagonal) << c.diagonal;
        // The factor is 1.5 here, while the preview control uses 2 for its eye distance.
        EXPECT_FLOAT_EQ(cam.EyeDistance, 1.5f * c.diagonal) << c.diagonal;
        EXPECT_FLOAT_EQ(cam.Zoom, 0.55f);
    }
}

TEST(C3DCameraTest, ResetFullPageAndModeToggles)
{
    C3DCamera cam;
    cam.Inclination = 70;
    cam.XScale = 3;
    cam.Zoom = 2;
    cam.PanX = 4;
    cam.MouseMode = 2;
    const C3DCamera before = cam;
    cam.FullPage(D3DBox(3, 0, 4, 0, 0, 0));
    EXPECT_EQ(cam.MouseMode, 0);
    EXPECT_FLOAT_EQ(cam.Zoom, 0.55f);
    EXPECT_FLOAT_EQ(cam.Inclination, 20);
    EXPECT_FLOAT_EQ(cam.Declination, -15);
    EXPECT_FLOAT_EQ(cam.PanX, 0);
    EXPECT_FLOAT_EQ(cam.XScale, before.XScale);   // the scales stay
    // The fit uses the XScale that was kept: sides of 3 x 3 = 9 and 4 give root 97, about 9.85.
    EXPECT_FLOAT_EQ(cam.NearDistance, std::sqrt(9.0f * 9 + 16));

    // Goes further than FullPage, as the scales return to 1 as well.
    cam.ResetCamera();
    EXPECT_FLOAT_EQ(cam.XScale, 1);
    EXPECT_FLOAT_EQ(cam.Inclination, 20);
    EXPECT_FLOAT_EQ(cam.Declination, -15);

    // Pairs of the mode before and after: 2 and 1 change places, while 0 is left alone.
    const int polygon[][2] = {{2, 1}, {1, 2}, {0, 0}};
    for (const auto& p : polygon) {
        cam.PolygonMode = p[0];
        cam.ToggleMeshing();
        EXPECT_EQ(cam.PolygonMode, p[1]);
    }
    cam.ShadeMode = 1;
    cam.ToggleShading();
    EXPECT_EQ(cam.ShadeMode, 0);
    cam.ToggleShading();
    EXPECT_EQ(cam.ShadeMode, 1);
}

TEST(C3DCameraTest, StoredValuesRoundTrip)
{
    C3DCamera cam;
    zr::scene3d::C3DCameraValues v;
    v.Inclination = -12.5f;
    v.Declination = 170;
    v.XScale = 2;
    v.YScale = 3;
    // Differs from the other two scales, so a value taken from the wrong one would show.
    v.ZScale = 10;
    v.Light = 0.3f;
    cam.SetValues(v);
    const zr::scene3d::C3DCameraValues back = cam.Values();
    EXPECT_FLOAT_EQ(back.Inclination, -12.5f);
    EXPECT_FLOAT_EQ(back.Declination, 170);
    EXPECT_FLOAT_EQ(back.ZScale, 10);
    EXPECT_FLOAT_EQ(back.Light, 0.3f);
}

} // namespace
