/*
 * Turns mouse, wheel, key, timer and menu input into camera operations and carries out what they
 * ask for. Input handlers pass a camera call to Run, which notes the camera values, makes the call
 * and gives the returned effect bits to Apply; Apply drives the timer, the display panel, the
 * redraw and the document's modified mark. Drawing goes to either the GL widget or the no-GL
 * panel, so code here tests those pointers before use. Menu and command state both come from
 * CommandState. The popup runner, layer pane hooks and settings runner are shared by all views,
 * while the dock hooks belong to one view.
 */
#include "scene3d/view/C3DView.h"

#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/core/Zr3DSceneOwner.h"
#include "scene3d/view/C3DDisplayLocks.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/View3DIcons.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

namespace zr::scene3d {

// What shows in place of the picture when the display has no OpenGL.
class C3DNoGlPanel : public QWidget {
public:
    explicit C3DNoGlPanel(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        m_message = new QLabel(C3DView::NoGlMessage(), this);
        m_message->setWordWrap(true);
        m_layers = new QListWidget(this);
        // The list takes no keyboard focus, so a click on a layer name does not draw the keys away
        // from the view, where keyPressEvent hands them to the camera.
        m_layers->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(m_message);
        layout->addWidget(m_layers, 1);
    }

    void SetLayers(const QStringList& names)
    {
        // The old rows go first, so each call replaces the list and an empty name list leaves it
        // blank.
        m_layers->clear();
        m_layers->addItems(names);
    }
    QStringList Layers() const
    {
        QStringList names;
        for (int i = 0; i < m_layers->count(); ++i)
            names << m_layers->item(i)->text();
        return names;
    }

private:
    QLabel* m_message = nullptr;
    QListWidget* m_layers = nullptr;
};

namespace {

// The runner lives in a function-local static, built on first use, so it can be set before any
// view exists. It stays empty until SetPopupRunner fills it, and ShowPopup then opens a real menu.
C3DView::PopupRunner& PopupRunnerSlot()
{
    static C3DView::PopupRunner runner;
    return runner;
}

struct LayerPaneHooks {
    std::function<bool()> visible;
    std::function<void()> toggle;
};

// One pair of hooks serves every view. Either may be empty, so callers test a hook before calling
// it.
LayerPaneHooks& PaneHooks()
{
    static LayerPaneHooks hooks;
    return hooks;
}

std::function<bool(C3DView&)>& DisplaySettingsRunner()
{
    static std::function<bool(C3DView&)> runner;
    return runner;
}

QString Text(const char* english, const char* chinese)
{
    return QString::fromUtf8(IsEnglish() ? english : chinese);
}

// The rotate, zoom and pan cursors, drawn from the view's images. Images
// are kept, not pixmaps: a pixmap must not outlive the application.
QCursor ModeCursor(int mode)
{
    // The order must match C3DCamera's MouseMode, which OnCommand computes as the command id minus
    // kCmdRotate: kCmdZoom gives 32790 - 32789 = 1, the zoom cursor.
    static const char* const names[] = {"rotate", "zoom", "pan"};
    if (mode < 0 || mode > 2)
        return QCursor(Qt::ArrowCursor);
    static QImage images[3];
    QImage& image = images[mode];
    // The image is null only until the first request for its mode, so each SVG is read and painted
    // once.
    if (image.isNull()) {
        (void)View3DIcon(C3DView::kCmdRotate);   // registers the resources
        QSvgRenderer renderer(QStringLiteral(":/scene3d/view/cursors/%1.svg").arg(QLatin1String(names[mode])));
        image = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before the painter blends the
        // drawing onto it.
        image.fill(Qt::transparent);
        if (renderer.isValid()) {
            QPainter painter(&image);
            renderer.render(&painter);
        }
    }
    // The hot spot 16, 16 is the middle of the 32 by 32 image, so the point reported to the camera
    // lies under the centre of the cursor.
    return QCursor(QPixmap::fromImage(image), 16, 16);
}

// Compares just the values whose change counts as a document change. The test is exact, so even
// the smallest step of an angle counts.
bool ValuesDiffer(const C3DCameraValues& a, const C3DCameraValues& b)
{
    return a.Inclination != b.Inclination || a.Declination != b.Declination || a.XScale != b.XScale
           || a.YScale != b.YScale || a.ZScale != b.ZScale || a.Light != b.Light;
}

} // namespace

C3DView::C3DView(QWidget* parent) : ZrView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
    m_timer = new QTimer(this);
    // The timer is only set up here, at 10 ms a tick. It starts when a camera operation returns
    // kCameraStartTimer.
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &C3DView::OnTimer);
    // The first 3-D window probes the display once; without GL no GL widget
    // is ever made.
    Probe3DGl();
    // Exactly one of m_gl and m_panel is set from here on. SwitchToNoGlPanel keeps that rule when
    // it changes one for the other.
    if (Is3DGlAvailable())
        m_gl = new C3DGLWidget(this);
    else
        m_panel = new C3DNoGlPanel(this);
    UpdateCursor();
}

C3DView::~C3DView()
{
    // No tick may reach the camera or the document while the view is being taken down.
    m_timer->stop();
    // The GL widget's context goes first, while this view can still tell
    // the scene.
    delete m_gl;
    // Cleared so that a Redraw or resize during the rest of the teardown finds no widget instead
    // of a deleted one.
    m_gl = nullptr;
}

// The cast gives null both for a missing document and for one that owns no 3-D scene, so callers
// have a single case to test.
Zr3DBase* C3DView::Scene() const
{
    auto* owner = dynamic_cast<Zr3DSceneOwner*>(GetDocument());
    return owner ? owner->GetScene() : nullptr;
}

// Sets the camera directly and not through Run, so a zoom set this way does not mark the document
// modified.
void C3DView::SetZoom(float zoom)
{
    m_camera.Zoom = zoom;
    Redraw();
}

C3DViewState C3DView::ViewState() const
{
    C3DViewState state;
    state.camera = m_camera.Values();
    state.display = DisplaySettings;
    return state;
}

// Bypasses Run on purpose of effect: putting stored values back leaves the document unmarked even
// when the angles change. The display panel is not told either; that takes a call of
// SyncDisplayPanel.
void C3DView::SetViewState(const C3DViewState& state)
{
    m_camera.SetValues(state.camera);
    DisplaySettings = state.display;
    Redraw();
}

QWidget* C3DView::NoGlPanel() const { return m_panel; }

QString C3DView::NoGlMessage()
{
    return Text("OpenGL is not available on this display: the 3-D map opens, changes and saves, but cannot be drawn.",
                "此显示器上没有可用的 OpenGL：三维图可以打开、修改和保存，但无法绘制。");
}

QStringList C3DView::NoGlLayerNames() const { return m_panel ? m_panel->Layers() : QStringList(); }

void C3DView::RefreshNoGlPanel()
{
    if (!m_panel)
        return;
    // Without a scene the names stay empty and the list is cleared. Null layers are skipped, so a
    // row number need not equal the layer's index in the scene.
    QStringList names;
    if (Zr3DBase* scene = Scene())
        for (int i = 0; i < scene->GetLayerCount(); ++i)
            if (C3DLayer* layer = scene->GetLayer(i))
                names << layer->GetName();
    m_panel->SetLayers(names);
}

// Does nothing once the panel is there, so repeated calls are harmless. The timer stops first,
// since there is no longer a picture to animate.
void C3DView::SwitchToNoGlPanel()
{
    if (m_panel)
        return;
    StopAnimationTimer();
    delete m_gl;
    m_gl = nullptr;
    m_panel = new C3DNoGlPanel(this);
    // No layout manages the children, and no resize event need follow, so the panel gets its size
    // here. A child made after its parent is shown also stays hidden until show() is called.
    m_panel->setGeometry(rect());
    m_panel->show();
    RefreshNoGlPanel();
}

QImage C3DView::GrabFrame() { return m_gl ? m_gl->grabFramebuffer() : QImage(); }

QSize C3DView::ClientSize() const { return size(); }

// The view has no layout; whichever child exists is stretched over the whole client area by hand.
void C3DView::resizeEvent(QResizeEvent* event)
{
    ZrView::resizeEvent(event);
    if (m_gl)
        m_gl->setGeometry(rect());
    if (m_panel)
        m_panel->setGeometry(rect());
}

void C3DView::OnInitialUpdate()
{
    // The scene is attached to the GL widget before the fit asks for the first frame.
    if (m_gl)
        m_gl->AttachScene();
    FitAndRedraw();
}

void C3DView::OnUpdate() { FitAndRedraw(); }

void C3DView::FitAndRedraw()
{
    // The fit changes the camera outside Run, so it never marks the document by itself. Without a
    // scene the camera keeps its place.
    if (Zr3DBase* scene = Scene())
        m_camera.FitToBox(scene->GetExtent(false));
    RefreshNoGlPanel();
    Redraw();
}

void C3DView::Redraw()
{
    if (m_gl)
        m_gl->update();
}

// Apply gets no earlier values here, so stopping a spin does not mark the document.
void C3DView::StopAnimation() { Apply(m_camera.StopAnimation(m_locks)); }

// Stops the ticks without asking the camera, unlike StopAnimation, which lets the camera decide on
// the effects.
void C3DView::StopAnimationTimer() { m_timer->stop(); }

void C3DView::ResetCamera() { Run([this] { return m_camera.ResetCamera(); }); }

void C3DView::SyncDisplayPanel()
{
    // Both the lock flags and their sync callback are optional; without either there is no panel
    // to bring up to date.
    if (m_locks && m_locks->sync)
        m_locks->sync();
}

bool C3DView::TimerActive() const { return m_timer->isActive(); }

// The bits are handled in a fixed order. Stop comes before start, so an operation that sets both
// leaves the timer running, and the panel is synced before the redraw is asked for. The document
// is marked last and only when a stored value differs: an inclination going from 30 to 31 marks
// it, an operation that leaves all compared values alone does not.
void C3DView::Apply(unsigned effects, const C3DCameraValues* before)
{
    if (effects & kCameraStopTimer)
        m_timer->stop();
    if (effects & kCameraStartTimer)
        m_timer->start();
    if (effects & kCameraSyncPanel)
        SyncDisplayPanel();
    if (effects & kCameraRedraw)
        Redraw();
    // The map stores the angles, scales and light: a change of them is a
    // change of the document.
    if (before && ValuesDiffer(*before, m_camera.Values()))
        if (auto* owner = dynamic_cast<Zr3DSceneOwner*>(GetDocument()))
            owner->MarkSceneModified();
}

void C3DView::Run(const std::function<unsigned()>& operation)
{
    // The copy must be taken before the operation runs, because the operation changes m_camera
    // itself. Taken later, both sides of the comparison would be equal and no change would be
    // seen.
    const C3DCameraValues before = m_camera.Values();
    Apply(operation(), &before);
}

void C3DView::OnTimer()
{
    if (!dynamic_cast<Zr3DSceneOwner*>(GetDocument())) {
        // Nothing to turn: a spin never outlives its document.
        m_timer->stop();
        return;
    }
    Run([this] { return m_camera.Tick(m_locks); });
}

void C3DView::UpdateCursor() { setCursor(ModeCursor(m_camera.MouseMode)); }

// Only the left button starts a camera operation. The right button does its work on release.
void C3DView::HandleMousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    Run([&] { return m_camera.Press(p, m_locks); });
    event->accept();
}

void C3DView::HandleMouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Zr3DBase* scene = Scene();
    // The extent is a local copy, and the camera gets its address only when there is a scene; null
    // tells it that there is no box. Run calls the lambda before returning, so the references it
    // captures stay valid.
    D3DBox extent;
    if (scene)
        extent = scene->GetExtent(false);
    Run([&] { return m_camera.Move(p, ClientSize(), m_locks, scene ? &extent : nullptr); });
    event->accept();
}

void C3DView::HandleMouseRelease(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        Run([&] { return m_camera.Release(p, ClientSize(), m_locks); });
    } else if (event->button() == Qt::RightButton) {
        // The menu needs the position on the screen, while the camera works in client pixels.
        ShowPopup(event->globalPosition().toPoint());
    }
    event->accept();
}

void C3DView::HandleWheel(QWheelEvent* event)
{
    // Only the vertical wheel zooms; a sideways scroll is no wheel step.
    const int delta = event->angleDelta().y();
    // Qt reports the turn in eighths of a degree, so one notch of a common wheel gives 120 or
    // -120. The sign and size go to the camera unchanged.
    if (delta != 0)
        Run([&] { return m_camera.Wheel(delta); });
    event->accept();
}

void C3DView::keyPressEvent(QKeyEvent* event)
{
    Run([&] { return m_camera.KeyPress(event->key()); });
    // The base class gets the key as well, whether or not the camera used it.
    ZrView::keyPressEvent(event);
}

void C3DView::mousePressEvent(QMouseEvent* event) { HandleMousePress(event); }
void C3DView::mouseMoveEvent(QMouseEvent* event) { HandleMouseMove(event); }
void C3DView::mouseReleaseEvent(QMouseEvent* event) { HandleMouseRelease(event); }
void C3DView::wheelEvent(QWheelEvent* event) { HandleWheel(event); }

// An empty runner brings back the real popup menu.
void C3DView::SetPopupRunner(PopupRunner runner) { PopupRunnerSlot() = std::move(runner); }

void C3DView::SetLayerPaneHooks(std::function<bool()> visible, std::function<void()> toggle)
{
    // Both hooks are replaced together, so the shown state and the toggle come from the same
    // caller.
    PaneHooks() = {std::move(visible), std::move(toggle)};
}

void C3DView::SetDisplaySettingsRunner(std::function<bool(C3DView& view)> runner)
{
    DisplaySettingsRunner() = std::move(runner);
}

void C3DView::SetPropertiesDockHooks(std::function<bool()> visible, std::function<void()> toggle)
{
    m_dockVisible = std::move(visible);
    m_dockToggle = std::move(toggle);
}

std::vector<C3DViewMenuItem> C3DView::PopupMenu() const
{
    // Text and state are looked up at each call, so the menu follows the current language, mouse
    // mode and hooks. The state comes from CommandState, as it does for OnUpdateCommand, so the
    // two cannot disagree.
    const auto item = [this](int id, const char* english, const char* chinese) {
        C3DViewMenuItem entry;
        entry.id = id;
        entry.text = Text(english, chinese);
        ZrCommandState state;
        if (CommandState(id, state)) {
            entry.enabled = state.enabled;
            // A check counts only for a command that is checkable.
            entry.checked = state.checkable && state.checked;
        }
        return entry;
    };
    return {
        item(kCmdDisplayPanel, "3D Display Settings", "三维显示设置"),
        item(kCmdRotate, "Rotate", "旋转"),
        item(kCmdZoom, "Zoom", "缩放"),
        item(kCmdPan, "Move", "移动"),
        C3DViewMenuItem{},
        item(kCmdFullPage, "Fit to Page", "适合页面"),
        C3DViewMenuItem{},
        item(kCmdMeshing, "Meshing Method", "网格方式"),
        item(kCmdColoring, "Coloring Method", "着色方式"),
    };
}

void C3DView::ShowPopup(QPoint globalPos)
{
    const std::vector<C3DViewMenuItem> items = PopupMenu();
    // Zero stands for no choice, which fits the separators' id: a dismissed menu and a runner that
    // returns 0 both end without a command.
    int chosen = 0;
    if (PopupRunnerSlot()) {
        chosen = PopupRunnerSlot()(items, globalPos);
    } else {
        QMenu menu(this);
        for (const C3DViewMenuItem& entry : items) {
            if (entry.id == 0) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(View3DIcon(entry.id), entry.text);
            // The id travels in the action's data, so the choice is read back without comparing
            // texts.
            action->setData(entry.id);
            action->setEnabled(entry.enabled);
            // Only a checked entry is made checkable; the others show no empty check mark.
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        if (QAction* action = menu.exec(globalPos))
            chosen = action->data().toInt();
    }
    // The command runs after the menu object has gone out of scope, so a command that opens a
    // dialog or changes the view does not do so under a live menu.
    if (chosen != 0)
        OnCommand(chosen);
}

bool C3DView::OnCommand(int id)
{
    switch (id) {
    case kCmdRotate:
    case kCmdZoom:
    case kCmdPan:
        // The three mode ids must stay consecutive and in the order rotate, zoom, pan: kCmdPan
        // gives 32791 - 32789 = 2. The mode is set outside Run, so choosing one leaves the
        // document unmarked.
        m_camera.MouseMode = id - kCmdRotate;
        UpdateCursor();
        return true;
    case kCmdFullPage: {
        Zr3DBase* scene = Scene();
        // The box takes the maximum before the minimum for each axis, so without a scene the
        // camera is fitted to a cube from 0 to 10.
        const D3DBox box = scene ? scene->GetExtent(false) : D3DBox(10, 0, 10, 0, 10, 0);
        Run([&] { return m_camera.FullPage(box); });
        UpdateCursor();
        return true;
    }
    case kCmdMeshing:
        Run([this] { return m_camera.ToggleMeshing(); });
        return true;
    case kCmdColoring:
        Run([this] { return m_camera.ToggleShading(); });
        return true;
    case kCmdLayerManagement:
        // The layer tree is attached before the pane is toggled, and also when no toggle is set.
        if (auto* owner = dynamic_cast<Zr3DSceneOwner*>(GetDocument()))
            owner->AttachLayerTree();
        if (PaneHooks().toggle)
            PaneHooks().toggle();
        return true;
    case kCmdDisplayPanel:
        if (m_dockToggle)
            m_dockToggle();
        // Reported as handled even when no dock hook is set; CommandState is what shows the
        // command disabled then.
        return true;
    case kCmdDisplaySetting:
        if (DisplaySettingsRunner())
            DisplaySettingsRunner()(*this);
        return true;
    default:
        return false;
    }
}

bool C3DView::OnUpdateCommand(int id, ZrCommandState& state) { return CommandState(id, state); }

// Returns false for ids this view does not handle and leaves the state as it was. A new command
// needs a case here as well as in OnCommand, and PopupMenu then picks up its state too.
bool C3DView::CommandState(int id, ZrCommandState& state) const
{
    switch (id) {
    case kCmdRotate:
    case kCmdZoom:
    case kCmdPan:
        state.checkable = true;
        // The same id arithmetic as in OnCommand, so exactly the entry of the current mode is
        // checked.
        state.checked = m_camera.MouseMode == id - kCmdRotate;
        return true;
    case kCmdFullPage:
    case kCmdMeshing:
    case kCmdColoring:
        return true;
    case kCmdLayerManagement:
        // Enabled depends on the toggle alone. The visible hook is optional, and without it the
        // entry shows unchecked.
        state.enabled = static_cast<bool>(PaneHooks().toggle);
        state.checkable = true;
        state.checked = PaneHooks().visible && PaneHooks().visible();
        return true;
    case kCmdDisplayPanel:
        state.enabled = static_cast<bool>(m_dockToggle);
        state.checkable = true;
        state.checked = m_dockVisible && m_dockVisible();
        return true;
    case kCmdDisplaySetting:
        state.enabled = static_cast<bool>(DisplaySettingsRunner());
        return true;
    default:
        return false;
    }
}

} // namespace zr::scene3d
