/*
 * Camera and rotation arithmetic for the 3-D view, kept free of widgets and OpenGL. The functions
 * hold no state: the caller passes in the camera and display settings, which are changed in place,
 * along with pixel offsets and the client size. Drags and keys turn the model through the display
 * angles but pan through the camera. The spin calculation changes neither and only returns axes
 * and rates. A client size of 0 skips the division for that axis.
 */
#include "geomodel/view3d/GeoModel3DNavigation.h"

#include "scene3d/view/C3DAxes.h"

#include <Qt>

#include <cmath>
#include <cstdlib>

namespace zr::geomodel {

// Derives all three distances from the diagonal of the scaled box, leaving pan and zoom alone. A
// 300 by 400 by 0 box at scale 1 gives a diagonal of 500, a far plane of 4250 and a camera
// distance of 750.
void FitGeoModelCamera(GeoModel3DCamera& camera, const strata::Box3D& box, const strata::GM3DDisplayParam& display)
{
    const double ex = (box.maxX - box.minX) * display.scaleX;
    const double ey = (box.maxY - box.minY) * display.scaleY;
    const double ez = (box.maxZ - box.minZ) * display.scaleZ;
    float d = static_cast<float>(std::sqrt(ey * ey + ex * ex + ez * ez));
    // A near plane of 0 (or NaN) breaks the projection for good.
    if (!std::isfinite(d) || d <= 0.0f)
        d = 1.0f;
    camera.eyeDistance = d;
    camera.farPlane = 8.5f * d;
    camera.cameraDistance = 1.5f * d;
}

// Wraps into -180 up to but not including 180, so 180 becomes -180. fmod keeps the sign, hence the
// two corrections: -190 becomes 170.
double NormalizeRotationX(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    if (degrees >= 180 || degrees < -180) {
        double m = std::fmod(degrees, 360.0);
        if (m >= 180)
            m -= 360;
        else if (m < -180)
            m += 360;
        return m;
    }
    return degrees;
}

// Unlike the X version, this keeps both ends: 180 stays 180, and 540 wraps to 180.
double NormalizeRotationY(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    if (degrees > 180 || degrees < -180) {
        double m = std::fmod(degrees, 360.0);
        if (m > 180)
            m -= 360;
        else if (m < -180)
            m += 360;
        return m;
    }
    return degrees;
}

GeoModel3DSpin ComputeGeoModelSpin(long long dtMs, QPoint press, QPoint release, bool fixX, bool fixY,
                                   int clientWidth, int clientHeight)
{
    GeoModel3DSpin spin;
    // A clock that went backwards would fling the other way.
    if (dtMs <= 0)
        return spin;
    spin.changed = true;
    const int dx = release.x() - press.x();
    const int dy = release.y() - press.y();
    const float s = static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (fixX && fixY)
        return spin;
    const double v = s / (double(dtMs) / 1000.0);
    // A drag of up to 200 ms flings at any speed; a longer one must exceed 300 pixels per second.
    if (s == 0.0f || !(v > 300.0 || dtMs <= 200))
        return spin;
    // A locked axis leaves the other one; otherwise the longer drag direction decides, and a tie
    // spins about X.
    if (fixX)
        spin.aboutY = true;
    else if (fixY)
        spin.aboutX = true;
    else if (std::abs(dx) > std::abs(dy))
        spin.aboutY = true;
    else
        spin.aboutX = true;
    const double k = dtMs > 200 ? 15.0 : 35.0;
    // Moving 30 right and 40 down in 100 ms covers 50 pixels, so r is about 5.14; with a height of
    // 400, rateX is about 0.51.
    const double r = (double(s) / double(dtMs)) / k * 360.0;
    if (spin.aboutX && clientHeight > 0)
        spin.rateX = static_cast<float>(r * dy / clientHeight);
    if (spin.aboutY && clientWidth > 0)
        spin.rateY = static_cast<float>(r * dx / clientWidth);
    return spin;
}

bool ApplyGeoModelRotateDrag(strata::GM3DDisplayParam& display, int dx, int dy, int clientWidth, int clientHeight)
{
    if (display.fixRotationX && display.fixRotationY)
        return false;
    // Dragging across the full client width is one whole turn.
    if (!display.fixRotationY && clientWidth > 0)
        display.rotationY += double(dx) * 360.0 / clientWidth;
    if (!display.fixRotationX && clientHeight > 0)
        display.rotationX += double(dy) * 360.0 / clientHeight;
    display.rotationX = NormalizeRotationX(display.rotationX);
    display.rotationY = NormalizeRotationY(display.rotationY);
    return true;
}

void ApplyGeoModelPanDrag(GeoModel3DCamera& camera, const strata::Box3D& box, int dx, int dy, int clientWidth,
                          int clientHeight)
{
    if (clientWidth > 0)
        camera.panX += static_cast<float>(double(dx) / clientWidth * (box.maxX - box.minX));
    // Screen y grows downwards, so the sign is flipped.
    if (clientHeight > 0)
        camera.panY -= static_cast<float>(double(dy) / clientHeight * (box.maxY - box.minY));
}

void ApplyGeoModelWheel(GeoModel3DCamera& camera, int delta)
{
    // Only the sign of delta counts, and 0 enlarges. A step in and back leaves 0.99 of the zoom.
    if (delta < 0) {
        camera.zoom *= 0.9f;
        camera.eyeDistance *= 0.96f;
    } else {
        camera.zoom *= 1.1f;
        camera.eyeDistance *= 1.04f;
    }
}

bool ApplyGeoModelKey(GeoModel3DCamera& camera, strata::GM3DDisplayParam& display, int key)
{
    switch (key) {
    case Qt::Key_PageUp: display.rotationX += 5; break;
    case Qt::Key_PageDown: display.rotationX -= 5; break;
    case Qt::Key_Up: display.rotationX += 1; break;
    case Qt::Key_Down: display.rotationX -= 1; break;
    case Qt::Key_Left: display.rotationY -= 1; break;
    case Qt::Key_Right: display.rotationY += 1; break;
    case Qt::Key_A: camera.panX -= 0.3f; break;
    case Qt::Key_D: camera.panX += 0.3f; break;
    case Qt::Key_S: camera.panY -= 0.3f; break;
    case Qt::Key_W: camera.panY += 0.3f; break;
    default: return false;
    }
    return true;
}

int GeoModelLabelPixels(double labelSize) { return scene3d::AxisLabelPixels(labelSize); }
int GeoModelTitlePixels(double labelSize) { return scene3d::AxisTitlePixels(labelSize); }
// From a zoom of 1, the labels vanish after 22 wheel steps out.
bool GeoModelDrawsTickLabels(float zoom) { return zoom > 0.1f; }

} // namespace zr::geomodel
