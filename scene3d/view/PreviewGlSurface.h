#pragma once
// The OpenGL half of a preview control: it only draws (the mouse goes to the
// control), sets up the fixed-function state the previews draw with, and
// hands a context that could not be made back to its control, which then
// shows a panel in its place. `Owner` is the control: a QWidget with
// SwitchToPanel() and DrawFrame(int width, int height) in device pixels.
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <GL/gl.h>

#include <cmath>

namespace zr::scene3d {

template <class Owner>
class PreviewGlSurface : public QOpenGLWidget {
public:
    explicit PreviewGlSurface(Owner* owner) : QOpenGLWidget(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    int frames = 0;
    // True once a valid context has been set up.
    bool IsReady() const { return m_ready; }

protected:
    void initializeGL() override
    {
        QOpenGLContext* ctx = context();
        if (!ctx || !ctx->isValid()) {
            // Replacing this widget from inside its own call is not safe.
            QPointer<Owner> owner(m_owner);
            QTimer::singleShot(0, m_owner, [owner] {
                if (owner)
                    owner->SwitchToPanel();
            });
            return;
        }
        m_ready = true;
        glShadeModel(GL_SMOOTH);
        glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    }
    void paintGL() override
    {
        if (!m_ready)
            return;
        const qreal ratio = devicePixelRatioF();
        m_owner->DrawFrame(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
        ++frames;
    }

    Owner* m_owner;

private:
    bool m_ready = false;
};

// A preview turned by a drag from `from` to `to`: across turns the
// declination, down the inclination, `pixelsPerDegree` pixels a degree.
template <class Angle>
void TurnPreviewByDrag(QPoint from, QPoint to, double pixelsPerDegree, Angle& inclination, Angle& declination)
{
    declination += Angle((to.x() - from.x()) / pixelsPerDegree);
    inclination += Angle((to.y() - from.y()) / pixelsPerDegree);
}

// A wheel turn away from the user (delta above 0) zooms in by `step`,
// towards the user out; false for a turn of 0 (a sideways wheel).
template <class Factor>
bool ZoomPreviewByWheel(int delta, Factor step, Factor& zoom)
{
    if (delta == 0)
        return false;
    zoom = delta > 0 ? zoom * step : zoom / step;
    return true;
}

} // namespace zr::scene3d
