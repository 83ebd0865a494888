#pragma once
// A small 3-D picture inside a dialog: one layer in a grey axis box with
// labelled ticks, turned with the left mouse button and zoomed with the
// wheel. The dialog places it on a frame of its form; it holds an OpenGL
// widget in the program's share group, or, where OpenGL is not available,
// a grey panel saying so (the dialog works the same either way). The
// control owns the layer it shows; a subclass adds its own drawing in
// DrawExtra.
#include "scene3d/core/Scene3DTypes.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QMouseEvent;
class QWheelEvent;

namespace zr::scene3d {

class C3DLayer;
template <class Owner>
class PreviewGlSurface;

// What the preview's axis pass draws for a box and zoom, apart from GL.
struct PreviewAxesLayout {
    D3DBox box;                               // the box after the tick rounding (world)
    D3DBox local;                             // the stored box less its minimum corner
    std::array<std::vector<double>, 3> ticks; // strictly inside each axis' range (world)
    std::array<QString, 3> formats;           // printf formats of the labels
    std::array<QStringList, 3> labels;        // one per tick; empty at zoom 0.1 and below
    double tickLength = 0;                    // max(lx, ly) / 60
    std::array<double, 3> spacing{};          // extent / max(tick count, 8)
    int titlePixels = 1;                      // zoom x 20, held to 1..28
    int labelPixels = 1;                      // zoom x 10, held to 1..28
};
PreviewAxesLayout ComputePreviewAxes(const D3DBox& box, float zoom);

// The look of a 3-D map a new preview copies.
struct PreviewLook {
    float xScale = 1, yScale = 1, zScale = 1, light = 0.8f;
};

class CChart3DPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 240, kDefaultHeight = 180;

    explicit CChart3DPreview(QWidget* parent = nullptr);
    // Deletes the layer shown (with a context current when there is GL).
    ~CChart3DPreview() override;

    // Fills `frame` (a placeholder of the dialog's form) edge to edge and
    // takes the look of the shown 3-D map, when there is one.
    void PlaceOn(QWidget* frame);
    // Where the look comes from (the 3-D windows install it); empty: defaults.
    static void SetViewLookSource(std::function<bool(PreviewLook&)> source);

    // True when an OpenGL widget draws the preview (false: the grey panel).
    bool HasGl() const { return m_gl != nullptr; }
    // The reason shown on the grey panel.
    static QString NoGlMessage();
    // Makes the control's context current for building a layer's GL objects;
    // false without GL. DoneCurrent releases it.
    bool MakeCurrent();
    void DoneCurrent();

    // Stores the box and sets the near, far and eye distances from its
    // diagonal in axis-scaled units.
    void SetExtent(const D3DBox& box);
    // Shows `layer` (null is ignored and returns null) at its extent and
    // renders; returns the layer shown before, which the caller deletes or
    // keeps.
    std::unique_ptr<C3DLayer> SetPreviewLayer(std::unique_ptr<C3DLayer> layer);
    // The shown layer was rebuilt: its extent is taken again and it renders.
    void RefreshPreviewLayer();
    C3DLayer* PreviewLayer() const { return m_layer.get(); }
    const D3DBox& Box() const { return m_box; }
    // Asks for a frame (drawn at the next paint; nothing without GL).
    void Render();
    // Draws a frame now and returns it (a null image without GL).
    QImage GrabFrame();
    // Frames drawn so far.
    int FramesDrawn() const;

    float Light = 0.8f;
    float Zoom = 0.8f;
    float XScale = 1, YScale = 1, ZScale = 1;
    float Inclination = 30; // degrees about X
    float Declination = 30; // degrees about Y
    QPoint DragLast;
    double NearDistance = 1.7320508075688772;
    double FarDistance = 8.5 * 1.7320508075688772;
    double EyeDistance = 2 * 1.7320508075688772;

protected:
    // Drawn after the layer in each frame, in the layer's coordinates
    // relative to `origin` (the box's minimum corner). Base: nothing.
    virtual void DrawExtra(const CVector3f& origin);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class PreviewGlSurface<CChart3DPreview>;
    // Replaces the GL widget by the grey panel (no GL, or a context that failed).
    void SwitchToPanel();
    // The passes of one frame in the current context (w x h pixels).
    void DrawFrame(int w, int h);
    void DrawPreviewAxes(const D3Point& origin);

    PreviewGlSurface<CChart3DPreview>* m_gl = nullptr;
    QWidget* m_panel = nullptr;
    bool m_dragging = false;
    D3DBox m_box{1, 0, 1, 0, 1, 0};
    std::unique_ptr<C3DLayer> m_layer;
};

} // namespace zr::scene3d
