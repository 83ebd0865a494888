/*
 * Turns keys, wheel steps, mouse drags and timer ticks into changes of the camera's public fields,
 * and tells the caller through effect bits what to do next. A left-button drag runs through Press,
 * Move and Release. Press stores the start point and time, Move applies the distance since
 * DragLast according to MouseMode, and Release may turn a quick rotation into a spin rate. Tick
 * then adds that rate to the angles until the rates are zero or both locks are set. The lock flags
 * are read afresh on every call, so they can change during a drag or a spin.
 */
#include "scene3d/view/C3DCamera.h"

#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/view/C3DDisplayLocks.h"

#include <QElapsedTimer>
#include <QRect>
#include <Qt>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace zr::scene3d {

namespace {

int SteadyMs()
{
    // The timer starts at the first call, so values count from there and stay small enough for an
    // int for about 24 days. Callers may only subtract them.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return static_cast<int>(timer.elapsed());
}

bool HasPanel(const C3DDisplayLocks* locks) { return locks != nullptr; }
bool BothLocked(const C3DDisplayLocks* locks) { return locks != nullptr && locks->BothLocked(); }

// v = f + (n % 360) + shift with n the integer part of v (toward zero) and f
// the rest, in float as the angles are.
float ShiftTurn(float v, float shift)
{
    // Splitting off the whole degrees lets any number of turns go in one step without losing the
    // fraction: 725.5 with shift -360 gives 0.5 + 5 - 360 = -354.5.
    const int n = static_cast<int>(v);
    const float f = v - static_cast<float>(n);
    return f + static_cast<float>(n % 360) + shift;
}

} // namespace

C3DCamera::C3DCamera() = default;

void C3DCamera::SetClock(Clock clock) { m_clock = std::move(clock); }

int C3DCamera::Now() const { return m_clock ? m_clock() : SteadyMs(); }

C3DCameraValues C3DCamera::Values() const
{
    C3DCameraValues v;
    v.Inclination = Inclination;
    v.Declination = Declination;
    v.XScale = XScale;
    v.YScale = YScale;
    v.ZScale = ZScale;
    v.Light = Light;
    return v;
}

// Angles are taken unwrapped, and the near, far and eye distances keep their old values even if
// the scales change; FitToBox has to run again to follow them.
void C3DCamera::SetValues(const C3DCameraValues& v)
{
    Inclination = v.Inclination;
    Declination = v.Declination;
    XScale = v.XScale;
    YScale = v.YScale;
    ZScale = v.ZScale;
    Light = v.Light;
}

// The scales enter before the diagonal is taken, so they must be set first. A 3 by 4 by 0 box at
// unit scales gives d = 5: near 5, far 42.5, eye 7.5.
void C3DCamera::FitToBox(const D3DBox& box)
{
    const double dx = (box.maxX - box.minX) * XScale;
    const double dy = (box.maxY - box.minY) * YScale;
    const double dz = (box.maxZ - box.minZ) * ZScale;
    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz));
    // A zero diagonal would put the near plane at 0 and break the depth
    // buffer; NaN from a broken box is caught the same way.
    if (!(d >= 1.0f))
        d = 1.0f;
    NearDistance = d;
    FarDistance = 8.5f * d;
    EyeDistance = 1.5f * d;
}

// The locks are not consulted here, and repeated keys can push an angle past a full turn; the next
// rotating Move or Tick wraps it.
unsigned C3DCamera::KeyPress(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp: Inclination += 5; break;
    case Qt::Key_PageDown: Inclination -= 5; break;
    case Qt::Key_Up: Inclination += 1; break;
    case Qt::Key_Down: Inclination -= 1; break;
    case Qt::Key_Left: Declination -= 1; break;
    case Qt::Key_Right: Declination += 1; break;
    case Qt::Key_A: PanX -= 0.3f; break;
    case Qt::Key_D: PanX += 0.3f; break;
    case Qt::Key_S: PanY -= 0.3f; break;
    case Qt::Key_W: PanY += 0.3f; break;
    default: break;
    }
    return kCameraRedraw;
}

// The near distance follows the zoom by a smaller factor while far and eye distances stay;
// FitToBox sets all three anew. One step in and one out do not cancel exactly: 1.1 * 0.9 = 0.99.
unsigned C3DCamera::Wheel(int delta)
{
    if (delta < 0) {
        Zoom *= 0.9f;
        NearDistance *= 0.96f;
    } else {
        Zoom *= 1.1f;
        NearDistance *= 1.04f;
    }
    return kCameraRedraw;
}

unsigned C3DCamera::Press(QPoint point, const C3DDisplayLocks* locks)
{
    // Recorded before the panel check, because zoom and pan drags still work when both angles are
    // locked and Move needs ButtonDown and DragLast for them.
    DragStart = DragLast = point;
    ButtonDown = true;
    if (!HasPanel(locks) || BothLocked(locks))
        return kCameraNone;
    PressTime = Now();
    unsigned effects = kCameraRedraw;
    if (Animating) {
        // The timer stops itself at its next tick.
        Animating = 0;
        SpinRateX = SpinRateY = 0;
        effects |= kCameraSyncPanel;
    }
    return effects;
}

unsigned C3DCamera::Move(QPoint point, QSize client, const C3DDisplayLocks* locks, const D3DBox* extent)
{
    Moved = false;
    // Leaving the view ends the drag. A view with a width or height of 0 contains no point, so the
    // divisions by w and h below never divide by zero.
    if (!QRect(QPoint(0, 0), client).contains(point)) {
        ButtonDown = false;
        return kCameraReleaseMouse;
    }
    if (!HasPanel(locks) || !ButtonDown || Animating)
        return kCameraNone;
    const int dx = point.x() - DragLast.x();
    const int dy = point.y() - DragLast.y();
    Moved = dx != 0 || dy != 0;
    const float w = static_cast<float>(client.width());
    const float h = static_cast<float>(client.height());
    switch (MouseMode) {
    case 0: {
        if (locks->BothLocked())
            return kCameraNone;
        // A drag across the full height or width is one whole turn: 100 pixels down in a view 400
        // high adds 90 degrees. Moving DragLast on afterwards keeps each step from being counted
        // twice.
        if (!locks->LockInclination)
            Inclination += static_cast<float>(dy) * 360.0f / h;
        if (!locks->LockDeclination)
            Declination += static_cast<float>(dx) * 360.0f / w;
        Inclination = WrapInclination(Inclination);
        Declination = WrapDeclination(Declination);
        DragLast = point;
        return kCameraRedraw | kCameraSyncPanel;
    }
    case 1:
        // Only the direction of the step counts, not its length, so zoom speed depends on how many
        // move events arrive.
        if (dy > 0)
            Zoom *= 0.94f;
        else if (dy < 0)
            Zoom *= 1.06f;
        DragLast = point;
        return kCameraRedraw;
    case 2:
        if (!extent)
            return kCameraNone;
        // The pan is the dragged share of the view times the extent: 50 pixels in a view 500 wide
        // moves by a tenth of the box's width. Window y grows downwards, hence the minus for PanY.
        PanX += static_cast<float>(dx) / w * static_cast<float>(extent->maxX - extent->minX);
        PanY -= static_cast<float>(dy) / h * static_cast<float>(extent->maxY - extent->minY);
        DragLast = point;
        return kCameraRedraw;
    default:
        return kCameraNone;
    }
}

unsigned C3DCamera::Release(QPoint point, QSize client, const C3DDisplayLocks* locks)
{
    ButtonDown = false;
    // Must precede ComputeReleaseSpin, which measures the drag from DragStart to DragLast.
    DragLast = point;
    if (!HasPanel(locks))
        return kCameraNone;
    unsigned effects = kCameraRedraw;
    if (!locks->BothLocked() && MouseMode == 0)
        effects |= ComputeReleaseSpin(client, locks);
    if (MouseMode == 0 && (SpinX || SpinY)) {
        Animating = 1;
        effects |= kCameraStartTimer;
    }
    return effects;
}

unsigned C3DCamera::ComputeReleaseSpin(QSize client, const C3DDisplayLocks* locks)
{
    ReleaseTime = Now();
    const int dt = ReleaseTime - PressTime;
    // A zero duration has no speed; dividing by it would make the rates infinite or NaN.
    if (dt == 0)
        return kCameraNone;
    const int dx = DragLast.x() - DragStart.x();
    const int dy = DragLast.y() - DragStart.y();
    const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (!HasPanel(locks))
        return kCameraNone;
    if (locks->BothLocked()) {
        Animating = 0;
        return kCameraNone;
    }
    const double speed = dist / (dt / 1000.0);
    double rate = 0;
    // Spins after more than 300 pixels per second, or after any real movement within 200 ms. With
    // both axes free the longer component wins, and a tie turns the inclination.
    if ((speed > 300 || dt <= 200) && dist != 0) {
        rate = dist / dt;
        if (locks->LockInclination) {
            SpinX = false;
            SpinY = true;
        } else if (locks->LockDeclination) {
            SpinX = true;
            SpinY = false;
        } else {
            SpinY = std::abs(dx) > std::abs(dy);
            SpinX = !SpinY;
        }
    } else {
        SpinX = SpinY = false;
        Animating = 0;
    }
    // Short drags are damped more. 60 pixels right in 100 ms in a view 600 wide: 0.6 / 35 * 360 *
    // 60 / 600, about 0.62 degrees per tick. 200 pixels in 400 ms: 0.5 / 15 * 360 * 200 / 600 = 4.
    rate = dt > 200 ? rate / 15 : rate / 35;
    // A view of no size has nothing to turn.
    const bool sized = client.width() > 0 && client.height() > 0;
    SpinRateX = SpinX && sized ? static_cast<float>(rate * 360 * dy / client.height()) : 0.0f;
    SpinRateY = SpinY && sized ? static_cast<float>(rate * 360 * dx / client.width()) : 0.0f;
    return SpinX || SpinY ? kCameraSyncPanel : kCameraNone;
}

unsigned C3DCamera::Tick(const C3DDisplayLocks* locks)
{
    unsigned effects = kCameraNone;
    if (HasPanel(locks)) {
        SpinX = !locks->LockInclination;
        SpinY = !locks->LockDeclination;
        if (locks->BothLocked()) {
            SpinRateX = SpinRateY = 0;
            SpinX = SpinY = false;
            Animating = 0;
        }
        Inclination = WrapInclination(Inclination + SpinRateX);
        Declination = WrapDeclination(Declination + SpinRateY);
        effects |= kCameraSyncPanel;
        // Also ends a spin that was started with a zero rate, such as one from a view of no size,
        // at its first tick.
        if (SpinRateX == 0 && SpinRateY == 0) {
            Animating = 0;
            effects |= kCameraStopTimer;
        }
    }
    if (Animating == 0 && !Moved)
        effects |= kCameraStopTimer;
    return effects | kCameraRedraw;
}

unsigned C3DCamera::StopAnimation(const C3DDisplayLocks* locks)
{
    if (!HasPanel(locks))
        return kCameraNone;
    Animating = 0;
    SpinRateX = SpinRateY = 0;
    return kCameraSyncPanel | kCameraStopTimer;
}

// Pan, mouse mode and the fitted distances stay, and no redraw is requested, unlike in FullPage.
unsigned C3DCamera::ResetCamera()
{
    Inclination = 20;
    Declination = -15;
    XScale = YScale = ZScale = 1;
    Zoom = 0.55f;
    return kCameraSyncPanel;
}

unsigned C3DCamera::FullPage(const D3DBox& box)
{
    MouseMode = 0;
    Zoom = 0.55f;
    FitToBox(box);
    PanX = PanY = 0;
    Inclination = 20;
    Declination = -15;
    return kCameraSyncPanel | kCameraRedraw;
}

unsigned C3DCamera::ToggleMeshing()
{
    if (PolygonMode == 1)
        PolygonMode = 2;
    else if (PolygonMode == 2)
        PolygonMode = 1;
    return kCameraRedraw;
}

unsigned C3DCamera::ToggleShading()
{
    if (ShadeMode == 0)
        ShadeMode = 1;
    else if (ShadeMode == 1)
        ShadeMode = 0;
    return kCameraRedraw;
}

float C3DCamera::WrapInclination(float v)
{
    if (v >= 180)
        v = ShiftTurn(v, -360);
    if (v < -180)
        v = ShiftTurn(v, 360);
    return v;
}

float C3DCamera::WrapDeclination(float v)
{
    if (v > 180)
        v = ShiftTurn(v, -360);
    if (v < -180)
        v = ShiftTurn(v, 360);
    return v;
}

} // namespace zr::scene3d
