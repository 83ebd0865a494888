#pragma once
// The OpenGL child of a 3-D view: it draws the view's scene with the view's
// camera and display settings in the passes of a frame (lighting and modes,
// the perspective pass with the layers and the axis box, the window pass
// with the overlays, the navigation cursor in the lower-left corner). It
// draws only when asked (update()); Qt swaps the buffers.
#include <QOpenGLWidget>

class GLUquadric;
class QMouseEvent;
class QWheelEvent;

namespace zr::scene3d {

class C3DView;
class Zr3DBase;
struct AxisLayout;
struct D3DBox;
struct D3Point;

class C3DGLWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit C3DGLWidget(C3DView* view);
    ~C3DGLWidget() override;

    // Hands this widget's context to the view's scene (once both exist).
    void AttachScene();
    // Draws one frame into the widget's buffer now and waits for the GL to
    // finish it (benchmarks; the window shows it at its next paint).
    void DrawFrameNow();
    // Frames drawn so far (tests, benchmarks).
    int FramesDrawn() const { return m_frames; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ReleaseGl();
    void DrawScene(int w, int h);
    void DrawAxes(Zr3DBase& scene, const D3Point& origin);
    void DrawAxisTicks(const AxisLayout& layout, const D3DBox& local, const D3Point& origin);
    void DrawOverlay(int w, int h);
    void DrawNavigationCursor();

    C3DView* m_view;
    GLUquadric* m_quadric = nullptr;
    unsigned m_coneList = 0;   // the three cursor cones, compiled once per context
    bool m_initialised = false;
    int m_frames = 0;
};

} // namespace zr::scene3d
