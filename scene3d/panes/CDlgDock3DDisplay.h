#pragma once
// The upper half of a 3-D window's "Layer Properties" dock: the view's
// angles, light and axis scales typed as numbers, the two turning locks the
// window hands its view (C3DDisplayLocks), and "Axis Style" (the display
// settings dialog). A value takes effect when its box is left or Enter is
// pressed. The view brings the fields up to its camera through the locks'
// sync. Every handler is public so tests drive it without events.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace zr::scene3d {

class C3DView;
struct C3DDisplayLocks;

class CDlgDock3DDisplay : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kInclination = 1712;
    static constexpr int kDeclination = 1713;
    static constexpr int kLockInclination = 1195;
    static constexpr int kLockDeclination = 1197;
    static constexpr int kLightSlider = 1591;
    static constexpr int kLightPercent = 1177;
    static constexpr int kXScale = 1594;
    static constexpr int kYScale = 1063;
    static constexpr int kZScale = 1064;
    static constexpr int kAxisStyle = 1597;
    static constexpr int kHelp = 1946;

    explicit CDlgDock3DDisplay(QWidget* parent = nullptr);
    ~CDlgDock3DDisplay() override;

    // The window's view and its locks (not owned); the panel sets the
    // locks' sync so that the view keeps the fields up to date.
    void SetView(C3DView* view);
    void SetLocks(C3DDisplayLocks* locks);

    // 0 at or beyond +-360; (180, 360) and (-360, -180) wrap by 360.
    static float NormalizeAngle(float angle);
    // The angle boxes are enabled only while unlocked; the boxes show the flags.
    void UpdateLockControls();
    // LightPercent from the slider; the view's light = percent / 100 * 0.6 + 0.2.
    void ApplyLight();
    // The slider at (fraction + 0.005) * 100; outside 0..100 ignored.
    void SetLight(float fraction);
    // The fields from the view's camera (the view's sync).
    void SyncFromView();
    // The fields into the boxes.
    void FieldsToControls();

    void OnInclinationLeft();
    void OnDeclinationLeft();
    void OnLockInclination(bool locked);
    void OnLockDeclination(bool locked);
    void OnLightPercentLeft();
    // axis 0 x, 1 y, 2 z.
    void OnScaleLeft(int axis);
    void OnAxisStyle();

    float Inclination = 30;
    float Declination = 30;
    int LightPercent = 80;
    float XScale = 1, YScale = 1, ZScale = 1;
    int LockInclination = 0, LockDeclination = 0;

    QLineEdit* m_inclination = nullptr;
    QLineEdit* m_declination = nullptr;
    QCheckBox* m_lockInclination = nullptr;
    QCheckBox* m_lockDeclination = nullptr;
    QSlider* m_light = nullptr;
    QLineEdit* m_lightPercent = nullptr;
    QLineEdit* m_scale[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_axisStyle = nullptr;
    QPushButton* m_help = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // A change of what the map stores: the view redraws (refits for a
    // scale) and its document is marked modified.
    void ViewChanged(bool refit);

    QPointer<C3DView> m_view;
    C3DDisplayLocks* m_locks = nullptr;
};

} // namespace zr::scene3d
