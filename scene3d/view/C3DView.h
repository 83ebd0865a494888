#pragma once
// The view of a 3-D map window. It borrows its document's scene (through
// Zr3DSceneOwner) and shows it in one OpenGL widget filling the view, drawn
// only when something changed. When the display has no OpenGL the view is a
// plain panel saying so above the list of the scene's layers: the map still
// opens, changes and saves.
//
// Mouse, wheel and keys move the camera (C3DCamera); the left-button locks
// come from the window's display panel (C3DDisplayLocks, handed over by the
// frame; without one the left button does not turn the scene).
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrView.h"

#include "scene3d/core/C3DMapFile.h"
#include "scene3d/view/C3DCamera.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QTimer;
class QWheelEvent;

namespace zr::scene3d {

class C3DGLWidget;
class C3DNoGlPanel;
class Zr3DBase;
struct C3DDisplayLocks;

// One entry of the right-button menu; id 0 is a separator.
struct C3DViewMenuItem {
    int id = 0;
    QString text;
    bool enabled = true;
    bool checked = false;
};

class C3DView : public ZrView {
    Q_OBJECT
public:
    static constexpr int kCmdRotate = 32789;
    static constexpr int kCmdZoom = 32790;
    static constexpr int kCmdPan = 32791;
    static constexpr int kCmdFullPage = 32792;
    static constexpr int kCmdMeshing = 32794;
    static constexpr int kCmdColoring = 32795;
    static constexpr int kCmdLayerManagement = 33047;   // the main frame's 3-D layer pane
    static constexpr int kCmdDisplaySetting = 33061;
    static constexpr int kCmdDisplayPanel = 33070;      // the frame's "Layer Properties" dock
    static constexpr int kNavigationCursorSize = 120;   // pixels, lower-left corner

    explicit C3DView(QWidget* parent = nullptr);
    ~C3DView() override;

    // The document's scene; null without a 3-D document.
    Zr3DBase* Scene() const;

    C3DCamera& Camera() { return m_camera; }
    const C3DCamera& Camera() const { return m_camera; }
    float Zoom() const { return m_camera.Zoom; }
    void SetZoom(float zoom);

    // Axis titles, ticks, colours and show flags of this window.
    C3DDisplaySettings DisplaySettings;
    // The camera values and display settings the map file stores, and back
    // (a redraw follows).
    C3DViewState ViewState() const;
    void SetViewState(const C3DViewState& state);

    // The frame's lock flags (not owned; null: no display panel).
    void SetDisplayLocks(C3DDisplayLocks* locks) { m_locks = locks; }
    C3DDisplayLocks* DisplayLocks() const { return m_locks; }

    // Fits the camera to the visible layers, refreshes the no-GL layer list
    // and redraws. Called after every change of the scene.
    void FitAndRedraw();
    void StopAnimation();
    // Default angles, unit scales and zoom; no fit, no redraw.
    void ResetCamera();
    // Brings the display panel up to the camera (through the locks' sync).
    void SyncDisplayPanel();
    // Asks for a frame (nothing is drawn until something changed).
    void Redraw();

    // The GL widget, or null when the view shows the no-GL panel.
    C3DGLWidget* GlWidget() const { return m_gl; }
    // The no-GL panel, or null while the GL widget shows.
    QWidget* NoGlPanel() const;
    // The panel's message and its layer names (tests).
    static QString NoGlMessage();
    QStringList NoGlLayerNames() const;
    // Draws a frame now and returns it (null image without GL).
    QImage GrabFrame();

    void OnInitialUpdate() override;
    void OnUpdate() override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;

    // The right-button menu as the view builds it.
    std::vector<C3DViewMenuItem> PopupMenu() const;
    // Tests put a runner in place of the popup: it returns the chosen id (0: none).
    using PopupRunner = std::function<int(const std::vector<C3DViewMenuItem>& menu, QPoint globalPos)>;
    static void SetPopupRunner(PopupRunner runner);

    // The main frame's 3-D layer pane (command 33047): whether it shows, and
    // a toggle. Set once by the main frame; unset, the command is disabled.
    static void SetLayerPaneHooks(std::function<bool()> visible, std::function<void()> toggle);
    // "Display Setting" (command 33061): the dialog over this view, set once
    // by the program; unset, the command is disabled.
    static void SetDisplaySettingsRunner(std::function<bool(C3DView& view)> runner);
    // The frame's "Layer Properties" dock (command 33070), set by the frame.
    void SetPropertiesDockHooks(std::function<bool()> visible, std::function<void()> toggle);

    // Input, as the GL widget or the panel hand it over (client pixels).
    void HandleMousePress(QMouseEvent* event);
    void HandleMouseMove(QMouseEvent* event);
    void HandleMouseRelease(QMouseEvent* event);
    void HandleWheel(QWheelEvent* event);

    // Replaces the GL widget by the no-GL panel (a context that failed).
    void SwitchToNoGlPanel();
    // Whether the animation timer runs (tests).
    bool TimerActive() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Carries out what a camera operation asks for; with the values from
    // before it, a change of what the map stores marks the document modified.
    void Apply(unsigned effects, const C3DCameraValues* before = nullptr);
    void Run(const std::function<unsigned()>& operation);
    void StopAnimationTimer();
    void OnTimer();
    bool CommandState(int id, ZrCommandState& state) const;
    void UpdateCursor();
    void ShowPopup(QPoint globalPos);
    void RefreshNoGlPanel();
    QSize ClientSize() const;

    C3DCamera m_camera;
    C3DDisplayLocks* m_locks = nullptr;
    C3DGLWidget* m_gl = nullptr;
    C3DNoGlPanel* m_panel = nullptr;
    QTimer* m_timer = nullptr;
    std::function<bool()> m_dockVisible;
    std::function<void()> m_dockToggle;
};

} // namespace zr::scene3d
