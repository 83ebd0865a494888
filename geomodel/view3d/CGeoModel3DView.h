#pragma once
// The 3-D view of a model window: the model's interfaces, block and planes
// under a camera fitted to the box, a frame box with ticks and labels, and
// orientation axes; rotate with a flung spin, pan, wheel zoom, keys and a
// context menu. Without OpenGL the view is a panel that says so.
#include "geomodel/view3d/GeoModel3DNavigation.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QContextMenuEvent;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QOpenGLWidget;
class QResizeEvent;
class QTimer;
class QWheelEvent;

namespace zr::strata {
class ZrGeoModelBase;
struct GM3DDisplayParam;
} // namespace zr::strata

namespace zr::geomodel {

class CGeoModelDoc;
class GeoModel3DGLWidget;

// Mouse modes of the view.
enum GeoModel3DMouseMode { kGeo3DRotate = 0, kGeo3DPan = 2 };

// Polygon and shade modes (the OpenGL enumerators).
inline constexpr int kGeo3DPolygonPoint = 0x1B00; // GL_POINT
inline constexpr int kGeo3DPolygonLine = 0x1B01;  // GL_LINE
inline constexpr int kGeo3DPolygonFill = 0x1B02;  // GL_FILL
inline constexpr int kGeo3DShadeFlat = 0x1D00;    // GL_FLAT
inline constexpr int kGeo3DShadeSmooth = 0x1D01;  // GL_SMOOTH

// Context menu commands.
inline constexpr int kCmdGeo3DResetView = 20481;
inline constexpr int kCmdGeo3DRotate = 20482;
inline constexpr int kCmdGeo3DPan = 20483;
inline constexpr int kCmdGeo3DMeshMode = 20484;
inline constexpr int kCmdGeo3DColoring = 20485;
inline constexpr int kCmdGeo3DSettingsCommand = 33662;

// One entry of the context menu; id 0 is a separator.
struct GeoModel3DMenuItem {
    int id = 0;
    QString text;
    bool checked = false;
};

class CGeoModel3DView : public QWidget {
    Q_OBJECT
public:
    explicit CGeoModel3DView(CGeoModelDoc* doc, QWidget* parent = nullptr);
    // A view of a model without a document (previews, tests): the settings
    // command opens the dialog itself.
    explicit CGeoModel3DView(strata::ZrGeoModelBase* model, QWidget* parent = nullptr);
    ~CGeoModel3DView() override;

    CGeoModelDoc* GetDocument() const { return m_doc; }
    strata::ZrGeoModelBase* Model() const { return m_model; }

    // Camera refit to the box and the display scales; repaint.
    void FitAndResize();
    // Eye distance, far plane and camera distance from the scaled box.
    void FitCamera();
    // Ends a spin (the settings dialog is refreshed when open).
    void StopRotation();
    bool IsSpinning() const { return m_spinning; }
    // Repaint (the model or its display settings changed).
    void Redraw();

    // Opens the modeless display settings at the screen point; their edits
    // redraw this view. The view also becomes the one the library's 3-D
    // refresh repaints (GeoModel3DViewRefreshCallback).
    void ShowDisplaySettings(QPoint screen);
    void RegisterForRefresh();

    const GeoModel3DCamera& Camera() const { return m_camera; }
    int MouseMode() const { return m_mouseMode; }
    int PolygonMode() const { return m_polygonMode; }
    int ShadeModel() const { return m_shadeModel; }
    bool SpinsAboutX() const { return m_spinX; }
    bool SpinsAboutY() const { return m_spinY; }
    float SpinRateX() const { return m_rateX; }
    float SpinRateY() const { return m_rateY; }
    bool SpinTimerActive() const;

    // Input in client pixels (the GL widget and the panel hand theirs over).
    void HandleMousePress(QPoint point);
    void HandleMouseMove(QPoint point);
    void HandleMouseRelease(QPoint point);
    void HandleWheel(int delta);
    // False for a key the view does not use.
    bool HandleKey(int key);
    // One tick of the spin timer.
    void SpinTick();
    // Context menu commands (20480-20496 and 33662); false for others.
    bool OnCommand(int id);
    // The context menu as the view builds it now.
    std::vector<GeoModel3DMenuItem> PopupMenu() const;
    // Tests put a runner in place of the popup: it returns the chosen id (0: none).
    using PopupRunner = std::function<int(const std::vector<GeoModel3DMenuItem>& menu, QPoint globalPos)>;
    static void SetPopupRunner(PopupRunner runner);
    void ShowContextMenu(QPoint globalPos);

    // Milliseconds of a monotonic clock (tests inject their own).
    using Clock = std::function<long long()>;
    void SetClock(Clock clock);

    // The GL widget, or null when the view shows the panel.
    QOpenGLWidget* GlWidget() const;
    QWidget* NoGlPanel() const;
    static QString NoGlMessage();
    // Draws a frame now and returns it (null image without GL).
    QImage GrabFrame();
    // Frames painted so far.
    int FramesDrawn() const { return m_frames; }

    // The settings file whose "MSAA" key chooses 4 samples or 1 (default:
    // Zoral.ini in the user's config folder). Tests point it elsewhere.
    static void SetMachineSettingsPath(const QString& path);
    static QString MachineSettingsPath();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class GeoModel3DGLWidget;
    void Init();
    void MakePanel(const QString& message);
    void SwitchToPanel();
    void ComputeSpin();
    void RefreshSettingsDialog();
    void UpdateCursor();
    QSize ClientSize() const;
    long long Now() const;

    // GL passes (a context current).
    void Paint(int w, int h);
    void SetupLighting();
    void DrawScene(int w, int h);
    void DrawAxisFrame(double ox, double oy, double oz);
    void DrawOrientationAxes(int size);

    CGeoModelDoc* m_doc = nullptr;
    strata::ZrGeoModelBase* m_model = nullptr;
    strata::GM3DDisplayParam* m_display = nullptr;
    GeoModel3DCamera m_camera;
    int m_mouseMode = kGeo3DRotate;
    int m_polygonMode = kGeo3DPolygonFill;
    int m_shadeModel = kGeo3DShadeSmooth;
    bool m_buttonDown = false, m_moved = false, m_spinning = false;
    bool m_spinX = false, m_spinY = false;
    float m_rateX = 0, m_rateY = 0;
    long long m_pressTime = 0;
    QPoint m_pressPoint, m_lastPoint;
    QTimer* m_spinTimer = nullptr;
    Clock m_clock;
    GeoModel3DGLWidget* m_gl = nullptr;
    QLabel* m_panel = nullptr;
    int m_frames = 0;
};

// Repaints the 3-D view registered by RegisterForRefresh (the library's
// 3-D refresh); nothing while none is registered or after it is gone.
void GeoModel3DViewRefreshCallback();

} // namespace zr::geomodel
