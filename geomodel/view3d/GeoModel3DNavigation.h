#pragma once
// The camera and mouse arithmetic of the model's 3-D view, apart from GL
// and widgets: fitting the camera to the scaled box, normalising rotations,
// the flung spin, the wheel and the keys.
#include "libs/strata/GeoModelTypes.h"

#include <QPoint>

namespace zr::geomodel {

inline constexpr float kGeo3DInitialZoom = 0.55f;
inline constexpr float kGeo3DFieldOfView = 30.0f;
inline constexpr int kGeo3DSpinIntervalMs = 10;

struct GeoModel3DCamera {
    float zoom = kGeo3DInitialZoom;
    float panX = 0, panY = 0, panZ = 0;
    float fieldOfView = kGeo3DFieldOfView;
    float eyeDistance = 1;    // the near plane is a third of it
    float farPlane = 8.5f;
    float cameraDistance = 1.5f;
};

// Eye distance d = the diagonal of the box scaled by the display scales (as
// a float), far plane 8.5 d, camera distance 1.5 d. A box without extent
// (or non-finite scales) gives d = 1, so the projection stays usable.
void FitGeoModelCamera(GeoModel3DCamera& camera, const strata::Box3D& box, const strata::GM3DDisplayParam& display);

// Rotations kept within one turn: about X in [-180, 180) (190 -> -170,
// 180 -> -180), about Y in [-180, 180] (180 stays).
double NormalizeRotationX(double degrees);
double NormalizeRotationY(double degrees);

// The spin a rotate drag leaves behind on release.
struct GeoModel3DSpin {
    bool changed = false; // false: the drag took no time; leave the spin alone
    bool aboutX = false, aboutY = false;
    float rateX = 0, rateY = 0; // degrees per timer tick
    bool Spins() const { return aboutX || aboutY; }
};
// dtMs: milliseconds from press to release; press and release in client
// pixels; the client size of the view. Fast drags (above 300 px/s, or
// released within 200 ms) spin about the axis they moved along most (or
// the one that is free).
GeoModel3DSpin ComputeGeoModelSpin(long long dtMs, QPoint press, QPoint release, bool fixX, bool fixY,
                                   int clientWidth, int clientHeight);

// A rotate drag by (dx, dy) pixels: the free rotations turn by 360 degrees
// per client width (Y) and height (X), normalised. False when both are fixed
// (nothing changes).
bool ApplyGeoModelRotateDrag(strata::GM3DDisplayParam& display, int dx, int dy, int clientWidth, int clientHeight);
// A pan drag by (dx, dy) pixels: a client width moves the box's x extent.
void ApplyGeoModelPanDrag(GeoModel3DCamera& camera, const strata::Box3D& box, int dx, int dy, int clientWidth,
                          int clientHeight);

// The wheel: a negative delta zooms out (zoom x 0.9, eye distance x 0.96),
// any other in (x 1.1, x 1.04).
void ApplyGeoModelWheel(GeoModel3DCamera& camera, int delta);

// A key (Qt::Key): Page Up/Down turn about X by 5, the arrows by 1 (up/down
// about X, left/right about Y; not normalised), A/D/S/W pan by 0.3. False
// for any other key.
bool ApplyGeoModelKey(GeoModel3DCamera& camera, strata::GM3DDisplayParam& display, int key);

// Label sizes: tick labels at the label size limited to 1..30 and
// truncated; titles at 1.2 times that, truncated.
int GeoModelLabelPixels(double labelSize);
int GeoModelTitlePixels(double labelSize);
// Tick labels show only while the zoom is above 0.1 (marks and titles
// always do).
bool GeoModelDrawsTickLabels(float zoom);

} // namespace zr::geomodel
