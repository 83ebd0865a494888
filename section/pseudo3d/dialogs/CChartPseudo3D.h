#pragma once
// The preview pane of the pseudo-3-D dialog: all sections in one oblique
// view inside a grey box with three axes and tick labels, turned with the
// left mouse button (which also writes the angles into the dialog) and
// zoomed with the wheel. It uses the same rotation as the map Create
// draws, so the preview shows the picture Create will make.
//
// It holds an OpenGL widget in the program's share group, or, where the
// one-time probe found no OpenGL, a grey panel saying so; the dialog works
// the same either way (cells still get their colours, Create still works).
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/dialogs/Pseudo3DChartScene.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QMouseEvent;
class QWheelEvent;

namespace zr::scene3d {
template <class Owner>
class PreviewGlSurface;
} // namespace zr::scene3d

namespace zr::pseudo3d {

class CDlgPseudo3D;
class Pseudo3DGLWidget;

class CChartPseudo3D : public QWidget {
    Q_OBJECT
public:
    explicit CChartPseudo3D(QWidget* parent = nullptr);
    ~CChartPseudo3D() override;

    // True when an OpenGL widget draws (false: the grey panel).
    bool HasGl() const { return m_gl != nullptr; }
    static QString NoGlMessage();

    // Gives every cell its colour, rebuilds the scene (one display list per
    // section and one for the axes, compiled at the next frame), resets the
    // zoom and the camera, and redraws.
    void SetSections(std::vector<std::unique_ptr<Pseudo3DBase>>& sections);
    const ChartScene& Scene() const { return m_scene; }

    // Asks for a frame; nothing without GL.
    void Render();
    // Draws a frame now and returns it (a null image without GL).
    QImage GrabFrame();
    // Draws a frame into the widget's framebuffer now and waits until GL has
    // finished it (false without GL or before the widget has a context).
    bool DrawFrameNow();
    int FramesDrawn() const;

    double Zoom = 0.5;
    double Inclination = 0.0;
    double Declination = 0.0;
    double XScale = 1.0, YScale = 1.0, ZScale = 1.0;
    // Evenly stacked cell columns drawn as one textured quadrilateral each
    // (taken at the next SetSections); off: every cell its own.
    bool TexturedColumns = true;
    // Test seam: strips wider or taller than `limit` texels are drawn as
    // cells (a negative limit: the context's own).
    static void SetStripTextureLimitForTest(int limit);
    // Told of angle changes while the user drags; null until the first Preview.
    CDlgPseudo3D* Owner = nullptr;
    QPoint LastPoint;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class Pseudo3DGLWidget;
    friend class zr::scene3d::PreviewGlSurface<CChartPseudo3D>;
    void SwitchToPanel();
    // One frame in the current context (w x h pixels).
    void DrawFrame(int w, int h);
    // (Re)compiles the display lists of the scene in the current context.
    void CompileLists();
    void DeleteLists();

    Pseudo3DGLWidget* m_gl = nullptr;
    QWidget* m_panel = nullptr;
    bool m_dragging = false;
    ChartScene m_scene;
    // Display lists: one per section, then the axes; compiled for
    // m_compiled == m_generation. The strip textures the lists bind go with
    // them.
    std::vector<unsigned> m_lists;
    std::vector<unsigned> m_textures;
    int m_generation = 1;
    int m_compiled = 0;
};

} // namespace zr::pseudo3d
