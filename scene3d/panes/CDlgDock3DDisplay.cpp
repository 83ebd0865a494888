/*
 * Docked panel that edits the live camera of a 3-D view: two angles, the light and three axis
 * scales. Values come in through SyncFromView, which copies the camera into the panel's fields and
 * then into the boxes. They go out when a box loses focus or Enter is pressed: the text is parsed
 * into its field, compared with the camera and, if different, written there, after which
 * ViewChanged redraws and marks the map. The two angle locks live in a shared C3DDisplayLocks,
 * whose sync callback leads back to SyncFromView.
 */
#include "scene3d/panes/CDlgDock3DDisplay.h"

#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrDocument.h"
#include "scene3d/core/Zr3DSceneOwner.h"
#include "scene3d/panes/CDlg3DDisplaySettings.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DDisplayLocks.h"
#include "scene3d/view/C3DView.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zr::scene3d {

namespace {

using zr::mapdlg::Tr;

// A box's number; false for text that is not one.
bool ReadFloat(const QLineEdit* box, float& value)
{
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        return false;
    value = static_cast<float>(v);
    return true;
}

bool ReadInt(const QLineEdit* box, int& value)
{
    // Whole numbers only: "80.5" is refused, and value then stays unchanged.
    bool ok = false;
    const int v = box->text().trimmed().toInt(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

// Six significant digits hide the float's binary tail, so 0.1f shows as "0.1" and 123.4567 as
// "123.457". Large values turn to exponent form, which ReadFloat can read back.
QString FloatText(float v) { return QString::number(static_cast<double>(v), 'g', 6); }

} // namespace

CDlgDock3DDisplay::CDlgDock3DDisplay(QWidget* parent) : CZoralDialogEx(parent)
{
    // A dialog is a window of its own by default; this flag makes it a plain child that can sit
    // inside a dock.
    setWindowFlags(Qt::Widget);
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DDisplaySetting.htm"));

    auto* display = new QGroupBox(Tr("3D Display Settings", "三维显示设置"), this);
    auto* grid = new QGridLayout(display);
    m_inclination = new QLineEdit(display);
    m_declination = new QLineEdit(display);
    m_lockInclination = new QCheckBox(Tr("Locking", "锁定"), display);
    m_lockDeclination = new QCheckBox(Tr("Locking", "锁定"), display);
    auto label = [&](const char* english, const char* chinese, QWidget* buddy) {
        auto* l = new QLabel(Tr(english, chinese), display);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("Inclination", "倾角", m_inclination), 0, 0);
    grid->addWidget(m_inclination, 0, 1);
    grid->addWidget(m_lockInclination, 0, 2);
    grid->addWidget(label("Declination", "偏角", m_declination), 1, 0);
    grid->addWidget(m_declination, 1, 1);
    grid->addWidget(m_lockDeclination, 1, 2);
    m_light = new QSlider(Qt::Horizontal, display);
    // Positions are percent of the usable light range, not the camera's light value itself;
    // ApplyLight converts them.
    m_light->setRange(0, 100);
    m_light->setValue(80);
    m_lightPercent = new QLineEdit(display);
    m_lightPercent->setMaximumWidth(40);
    auto* lightRow = new QHBoxLayout;
    lightRow->addWidget(m_light, 1);
    lightRow->addWidget(m_lightPercent);
    lightRow->addWidget(new QLabel(QStringLiteral("%"), display));
    grid->addWidget(label("Light", "光照", m_light), 2, 0);
    grid->addLayout(lightRow, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* axis = new QGroupBox(Tr("Axis", "坐标轴"), this);
    auto* axisGrid = new QGridLayout(axis);
    const char* names[3][2] = {{"X Axis Scale", "X轴比例"}, {"Y Axis Scale", "Y轴比例"}, {"Z Axis Scale", "Z轴比例"}};
    for (int i = 0; i < 3; ++i) {
        m_scale[i] = new QLineEdit(axis);
        auto* l = new QLabel(Tr(names[i][0], names[i][1]), axis);
        l->setBuddy(m_scale[i]);
        axisGrid->addWidget(l, i, 0);
        axisGrid->addWidget(m_scale[i], i, 1);
    }
    axisGrid->setColumnStretch(1, 1);
    m_axisStyle = new QPushButton(Tr("Axis Style", "坐标轴样式"), this);
    m_help = new QPushButton(Tr("Help", "帮助"), this);
    // Push buttons in a dialog are auto-default, so Enter in a box could otherwise press one of
    // them.
    for (QPushButton* b : {m_axisStyle, m_help})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_axisStyle);
    buttons->addWidget(m_help);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(display);
    layout->addWidget(axis);
    layout->addLayout(buttons);

    SetControlId(m_inclination, kInclination);
    SetControlId(m_declination, kDeclination);
    SetControlId(m_lockInclination, kLockInclination);
    SetControlId(m_lockDeclination, kLockDeclination);
    SetControlId(m_light, kLightSlider);
    SetControlId(m_lightPercent, kLightPercent);
    SetControlId(m_scale[0], kXScale);
    SetControlId(m_scale[1], kYScale);
    SetControlId(m_scale[2], kZScale);
    SetControlId(m_axisStyle, kAxisStyle);
    SetControlId(m_help, kHelp);

    // clicked isn't sent by setChecked, so UpdateLockControls can set the boxes without coming
    // back into these handlers.
    connect(m_lockInclination, &QCheckBox::clicked, this, &CDlgDock3DDisplay::OnLockInclination);
    connect(m_lockDeclination, &QCheckBox::clicked, this, &CDlgDock3DDisplay::OnLockDeclination);
    // The percent box follows the slider while it moves; the light changes
    // when it is let go.
    connect(m_light, &QSlider::valueChanged, this, [this](int v) {
        // Also runs when code moves the slider, unless its signals are blocked as in SyncFromView.
        LightPercent = v;
        m_lightPercent->setText(QString::number(v));
    });
    connect(m_light, &QSlider::sliderReleased, this, &CDlgDock3DDisplay::ApplyLight);
    connect(m_axisStyle, &QPushButton::clicked, this, &CDlgDock3DDisplay::OnAxisStyle);
    connect(m_help, &QPushButton::clicked, this, &CZoralDialogEx::ShowHelp);
    // These boxes have no signal connected; eventFilter sees them lose focus and applies their
    // text.
    for (QLineEdit* box : {m_inclination, m_declination, m_lightPercent, m_scale[0], m_scale[1], m_scale[2]})
        box->installEventFilter(this);
    FieldsToControls();
}

// The callback captures this panel, so it has to go before the panel does. The locks must
// therefore still exist here, or have been detached with SetLocks(nullptr).
CDlgDock3DDisplay::~CDlgDock3DDisplay()
{
    if (m_locks)
        m_locks->sync = nullptr;
}

// The view is not owned. With null the boxes keep their last values, and the handlers stop before
// touching a camera.
void CDlgDock3DDisplay::SetView(C3DView* view)
{
    m_view = view;
    SyncFromView();
}

// Takes over the single sync slot of the new locks, replacing any callback already there. The old
// locks are released first so they can't keep calling this panel.
void CDlgDock3DDisplay::SetLocks(C3DDisplayLocks* locks)
{
    if (m_locks)
        m_locks->sync = nullptr;
    m_locks = locks;
    if (m_locks) {
        LockInclination = m_locks->LockInclination ? 1 : 0;
        LockDeclination = m_locks->LockDeclination ? 1 : 0;
        m_locks->sync = [this] { SyncFromView(); };
    }
    UpdateLockControls();
}

// Brings an angle into -180 to 180, both ends included: 270 gives -90 and -200 gives 160. A full
// turn or more in either direction becomes 0 and not the remainder, so 370 gives 0 too.
float CDlgDock3DDisplay::NormalizeAngle(float angle)
{
    if (angle >= 360.0f || angle <= -360.0f)
        return 0.0f;
    if (angle > 180.0f)
        return angle - 360.0f;
    if (angle < -180.0f)
        return angle + 360.0f;
    return angle;
}

// A locked angle can't be typed, but its box still shows the value.
void CDlgDock3DDisplay::UpdateLockControls()
{
    m_inclination->setEnabled(LockInclination == 0);
    m_lockInclination->setChecked(LockInclination != 0);
    m_declination->setEnabled(LockDeclination == 0);
    m_lockDeclination->setChecked(LockDeclination != 0);
}

// Overwrites whatever the boxes hold, which is how the handlers throw away text that doesn't
// parse. The slider is not touched; callers move it themselves.
void CDlgDock3DDisplay::FieldsToControls()
{
    m_inclination->setText(FloatText(Inclination));
    m_declination->setText(FloatText(Declination));
    m_lightPercent->setText(QString::number(LightPercent));
    m_scale[0]->setText(FloatText(XScale));
    m_scale[1]->setText(FloatText(YScale));
    m_scale[2]->setText(FloatText(ZScale));
    UpdateLockControls();
}

// Copies from the view to the panel and never writes the camera, so the locks' callback can run it
// without marking the map modified.
void CDlgDock3DDisplay::SyncFromView()
{
    if (!m_view)
        return;
    const C3DCamera& camera = m_view->Camera();
    Inclination = camera.Inclination;
    Declination = camera.Declination;
    XScale = camera.XScale;
    YScale = camera.YScale;
    ZScale = camera.ZScale;
    if (m_locks) {
        LockInclination = m_locks->LockInclination ? 1 : 0;
        LockDeclination = m_locks->LockDeclination ? 1 : 0;
    }
    // The light slider shows the view's light, without applying it again.
    const int position = static_cast<int>((camera.Light - 0.2f) / 0.6f * 100.0f + 0.5f);
    // The position is the inverse of the formula in ApplyLight, with 0.5 added to round: light 0.5
    // gives 50.5, cut to 50. A light outside the slider's range, such as 0.9 with position 117,
    // leaves slider and percent as they are.
    if (position >= 0 && position <= 100) {
        // With the signals blocked the valueChanged handler doesn't run, so LightPercent is set by
        // hand.
        const QSignalBlocker block(m_light);
        m_light->setValue(position);
        LightPercent = position;
    }
    FieldsToControls();
}

// Called after the camera has been written, and only for a real difference, because it marks the
// map modified. refit is for changes to the axis scales; angles and light need just a redraw.
void CDlgDock3DDisplay::ViewChanged(bool refit)
{
    if (!m_view)
        return;
    if (refit)
        m_view->FitAndRedraw();
    else
        m_view->Redraw();
    if (auto* owner = dynamic_cast<Zr3DSceneOwner*>(m_view->GetDocument()))
        owner->MarkSceneModified();
}

void CDlgDock3DDisplay::ApplyLight()
{
    if (!m_view)
        return;
    LightPercent = m_light->value();
    // Maps 0 to 100 percent onto light 0.2 to 0.8: 80 gives 0.8 * 0.6 + 0.2 = 0.68.
    const float light = static_cast<float>(LightPercent) / 100.0f * 0.6f + 0.2f;
    // Exact comparison works here because the same slider position yields the same float again, so
    // letting go at the old place marks nothing.
    const bool differs = m_view->Camera().Light != light;
    m_view->Camera().Light = light;
    if (differs)
        ViewChanged(false);
    FieldsToControls();
}

// Takes a fraction of the slider's range, not a camera light value. The added 0.005 rounds to the
// nearest percent: 0.296 becomes 30. A result outside 0 to 100 is ignored and not clamped.
void CDlgDock3DDisplay::SetLight(float fraction)
{
    const int position = static_cast<int>((fraction + 0.005f) * 100.0f);
    if (position < 0 || position > 100)
        return;
    m_light->setValue(position);
    // Set explicitly because the slider sends no valueChanged when it already stands at this
    // position.
    LightPercent = position;
    FieldsToControls();
    ApplyLight();
}

// Text that is no number is replaced by the last value. Without a view the number is kept as
// typed; with one it is normalized and shown again before it reaches the camera.
void CDlgDock3DDisplay::OnInclinationLeft()
{
    float v = 0;
    if (!ReadFloat(m_inclination, v)) {
        FieldsToControls();
        return;
    }
    Inclination = v;
    if (!m_view)
        return;
    Inclination = NormalizeAngle(Inclination);
    m_inclination->setText(FloatText(Inclination));
    // Simply passing through the box must not mark the map modified, so an equal angle stops here.
    if (m_view->Camera().Inclination != Inclination) {
        m_view->Camera().Inclination = Inclination;
        ViewChanged(false);
    }
}

// Same path as OnInclinationLeft, on the camera's other angle: typing 270 stores and shows -90.
void CDlgDock3DDisplay::OnDeclinationLeft()
{
    float v = 0;
    if (!ReadFloat(m_declination, v)) {
        FieldsToControls();
        return;
    }
    Declination = v;
    if (!m_view)
        return;
    Declination = NormalizeAngle(Declination);
    m_declination->setText(FloatText(Declination));
    if (m_view->Camera().Declination != Declination) {
        m_view->Camera().Declination = Declination;
        ViewChanged(false);
    }
}

// Stores the lock in the panel and in the shared locks, so the next SyncFromView reads back the
// same state. It calls Redraw and not ViewChanged, so a lock doesn't mark the map modified.
void CDlgDock3DDisplay::OnLockInclination(bool locked)
{
    if (!m_view)
        return;
    LockInclination = locked ? 1 : 0;
    if (m_locks)
        m_locks->LockInclination = locked;
    UpdateLockControls();
    m_view->Redraw();
}

void CDlgDock3DDisplay::OnLockDeclination(bool locked)
{
    if (!m_view)
        return;
    LockDeclination = locked ? 1 : 0;
    if (m_locks)
        m_locks->LockDeclination = locked;
    UpdateLockControls();
    m_view->Redraw();
}

// The slider is the reference: a number equal to its position changes nothing, and any other is
// clamped and passed through the slider to ApplyLight.
void CDlgDock3DDisplay::OnLightPercentLeft()
{
    int v = 0;
    if (!ReadInt(m_lightPercent, v)) {
        FieldsToControls();
        return;
    }
    LightPercent = v;
    if (LightPercent == m_light->value())
        return;
    // 150 becomes 100, and ApplyLight then sets light 0.8.
    LightPercent = std::clamp(LightPercent, 0, 100);
    m_light->setValue(LightPercent);
    ApplyLight();
    // Needed when the slider already stood at the clamped value and there is no view: then no
    // signal is sent and ApplyLight returns early, so this call replaces the typed 150 with 100.
    FieldsToControls();
}

// axis is 0 for X, 1 for Y and 2 for Z; other values are ignored.
void CDlgDock3DDisplay::OnScaleLeft(int axis)
{
    if (axis < 0 || axis > 2)
        return;
    float v = 0;
    if (!ReadFloat(m_scale[axis], v)) {
        FieldsToControls();
        return;
    }
    // The order of both pointer tables must match m_scale, since one index picks the box, the
    // field and the camera value.
    float* fields[3] = {&XScale, &YScale, &ZScale};
    *fields[axis] = v;
    if (!m_view)
        return;
    // A reference to the view's own camera, so the write through scales takes effect there
    // directly.
    C3DCamera& camera = m_view->Camera();
    float* scales[3] = {&camera.XScale, &camera.YScale, &camera.ZScale};
    if (*scales[axis] == v)
        return;
    *scales[axis] = v;
    // A new scale changes the proportions of the scene, so the view is fitted again.
    ViewChanged(true);
}

// The dialog does its own redraw and marking, so its result isn't needed here.
void CDlgDock3DDisplay::OnAxisStyle()
{
    if (m_view)
        Run3DDisplaySettings(*m_view, this);
}

bool CDlgDock3DDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // A box applies its text on any loss of focus, whether by Tab, by a click or by a switch to
    // another window.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_inclination)
            OnInclinationLeft();
        else if (watched == m_declination)
            OnDeclinationLeft();
        else if (watched == m_lightPercent)
            OnLightPercentLeft();
        for (int i = 0; i < 3; ++i)
            if (watched == m_scale[i])
                OnScaleLeft(i);
    }
    // The event is passed on and not swallowed, so the line edit still does its own focus
    // handling.
    return CZoralDialogEx::eventFilter(watched, event);
}

void CDlgDock3DDisplay::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter applies the focused box and never closes or resets the panel.
        QWidget* focus = focusWidget();
        // Enter doesn't move the focus, so no FocusOut arrives and the handler is called directly.
        // When the box is left later its value equals the camera's, and nothing is applied twice.
        if (focus == m_inclination)
            OnInclinationLeft();
        else if (focus == m_declination)
            OnDeclinationLeft();
        else if (focus == m_lightPercent)
            OnLightPercentLeft();
        for (int i = 0; i < 3; ++i)
            if (focus == m_scale[i])
                OnScaleLeft(i);
        event->accept();
        return;
    }
    // The base dialog would treat Escape as a reject and hide the panel, so the key is consumed
    // here.
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        CZoralDialogEx::keyPressEvent(event);
    }
}

void CDlgDock3DDisplay::mousePressEvent(QMouseEvent* event)
{
    // A click anywhere in the panel takes the focus, so a box being typed
    // in is left and applies its value.
    setFocus(Qt::MouseFocusReason);
    // setFocus delivers the FocusOut at once, so the box's value has been applied by the time the
    // base class sees the click.
    CZoralDialogEx::mousePressEvent(event);
}

} // namespace zr::scene3d
