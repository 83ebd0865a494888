#pragma once
// The camera and navigation state of a 3-D view, without GL or widgets: the
// values a frame is drawn from, what keys, the wheel and the left button do
// to them, and the spin that carries on after a quick drag. Every operation
// returns what the view has to do afterwards (redraw, bring the display
// panel up to date, start or stop the 10 ms animation timer), so that tests
// drive it with plain points, sizes and a clock of their own.
#include <QPoint>
#include <QSize>

#include <functional>

namespace zr::scene3d {

struct C3DCameraValues;
struct C3DDisplayLocks;
struct D3DBox;

// What an operation asks of the view; a combination of these bits.
enum C3DCameraEffect : unsigned {
    kCameraNone = 0,
    kCameraRedraw = 1u << 0,
    kCameraSyncPanel = 1u << 1,
    kCameraStartTimer = 1u << 2,
    kCameraStopTimer = 1u << 3,
    kCameraReleaseMouse = 1u << 4,
};

class C3DCamera {
public:
    // Milliseconds of a steady clock; only differences are used.
    using Clock = std::function<int()>;

    C3DCamera();

    // The default clock is a steady one; an empty clock restores it.
    void SetClock(Clock clock);
    int Now() const;

    // Angles and scales that the map file stores, and back.
    C3DCameraValues Values() const;
    void SetValues(const C3DCameraValues& values);

    // Near, far and eye distances from the box's scaled diagonal d: d, 8.5 d
    // and 1.5 d. A diagonal below 1 (one point, a vertical line, a flat
    // layer seen edge-on) counts as 1, so the near plane never reaches 0.
    void FitToBox(const D3DBox& box);

    // Page Up/Down, the arrows and A D S W (Qt key codes). Every key asks
    // for a redraw; angles are not wrapped here.
    unsigned KeyPress(int qtKey);
    // One wheel step: delta < 0 zooms out (0.9), otherwise in (1.1); no limits.
    unsigned Wheel(int delta);

    // Left button. locks is the window's display panel (null: none).
    // client is the view's size in pixels; extent the visible-layer box the
    // pan moves over (null without a scene).
    unsigned Press(QPoint point, const C3DDisplayLocks* locks);
    unsigned Move(QPoint point, QSize client, const C3DDisplayLocks* locks, const D3DBox* extent);
    unsigned Release(QPoint point, QSize client, const C3DDisplayLocks* locks);
    // The spin a release starts: from the drag's length and duration.
    unsigned ComputeReleaseSpin(QSize client, const C3DDisplayLocks* locks);
    // One 10 ms animation tick.
    unsigned Tick(const C3DDisplayLocks* locks);
    // Ends a running spin (only a window with a panel spins).
    unsigned StopAnimation(const C3DDisplayLocks* locks);

    // Inclination 20, declination -15, unit scales, zoom 0.55.
    unsigned ResetCamera();
    // The full-page command: rotate mode, zoom 0.55, fit to box, no pan,
    // inclination 20, declination -15; the scales stay.
    unsigned FullPage(const D3DBox& box);
    // Meshing method: outlines and filled swap (points stay).
    unsigned ToggleMeshing();
    // Colouring method: flat and smooth swap.
    unsigned ToggleShading();

    // The two wraps into (-180, 180]-like ranges: the inclination wraps 180
    // itself to -180, the declination keeps 180.
    static float WrapInclination(float v);
    static float WrapDeclination(float v);

    // Camera values (degrees, model units, pixels).
    float Inclination = 30;
    float Declination = 30;
    float Zoom = 0.55f;
    float XScale = 1, YScale = 1, ZScale = 1;
    float PanX = 0, PanY = 0, PanZ = 0;
    float Light = 0.8f;
    float FieldOfView = 30;
    float NearDistance = 1;
    float FarDistance = 8.5f;
    float EyeDistance = 1.5f;

    // Animation.
    bool SpinX = false, SpinY = false;
    float SpinRateX = 0, SpinRateY = 0;   // degrees per tick
    int Animating = 0;

    // Interaction.
    int PressTime = 0, ReleaseTime = 0;   // ms of the clock
    bool Moved = false;
    bool ButtonDown = false;
    QPoint DragStart, DragLast;
    int MouseMode = 0;     // 0 rotate, 1 zoom, 2 pan
    int PolygonMode = 2;   // 0 points, 1 outlines, 2 filled
    int ShadeMode = 1;     // 0 flat, 1 smooth

private:
    Clock m_clock;
};

} // namespace zr::scene3d
