/*
 * Shows a geological model in 3-D and lets the user turn, pan, zoom and spin it. An inner OpenGL
 * widget owns the context and the GL resources; it passes mouse and wheel input to the view and
 * calls the view's Paint for each frame. Input changes the camera or the display parameters and
 * then asks for a redraw, so nothing is drawn from an input handler. Paint sets the lighting, then
 * the scene with its axis frame, then the small orientation axes. Without a model or without
 * OpenGL a text panel takes the widget's place, and m_gl stays null.
 */
#include "geomodel/view3d/CGeoModel3DView.h"

#include "app/ZrAppPaths.h"
#include "geomodel/CGeoModelDoc.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "geomodel/view3d/GeoModel3DSettings.h"
#include "geomodel/view3d/GeoModelDraw3D.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/C3DAxes.h"
#include "scene3d/view/Gl3DFrameSetup.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "scene3d/view/View3DIcons.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMatrix4x4>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVector3D>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zr::geomodel {

namespace {

// When a runner is set, ShowContextMenu takes its answer instead of opening a QMenu.
CGeoModel3DView::PopupRunner& Gm3vPopupRunner()
{
    static CGeoModel3DView::PopupRunner runner;
    return runner;
}

QString& Gm3vSettingsPath()
{
    static QString path;
    return path;
}

QPointer<CGeoModel3DView>& Gm3vRegistered()
{
    // The one view the library's 3-D refresh reaches. The latest registration wins, and the
    // QPointer turns null by itself when that view is destroyed.
    static QPointer<CGeoModel3DView> view;
    return view;
}

const QString kGm3vFace = QStringLiteral("Arial");
// In logical pixels; Paint multiplies by the device pixel ratio, so a ratio of 1.5 gives a square
// of 180 device pixels.
constexpr int kGm3vOrientationPixels = 120;

// The rotate cursor (a circular arrow) of the 3-D views; images, not
// pixmaps, are kept past the application.
QCursor Gm3vRotateCursor()
{
    static QImage image;
    if (image.isNull()) {
        (void)scene3d::View3DIcon(32789); // registers the view's resources (rotate command)
        image = QIcon(QStringLiteral(":/scene3d/view/cursors/rotate.svg")).pixmap(32, 32).toImage();
    }
    // If the image could not be loaded, a cross cursor stands in for it. Otherwise the hot spot is
    // 16, 16, the middle of the 32 x 32 picture.
    if (image.isNull())
        return QCursor(Qt::CrossCursor);
    return QCursor(QPixmap::fromImage(image), 16, 16);
}

} // namespace

// The OpenGL half of the view: it draws; input goes to the view.
class GeoModel3DGLWidget final : public QOpenGLWidget {
public:
    explicit GeoModel3DGLWidget(CGeoModel3DView* view) : QOpenGLWidget(view), m_view(view)
    {
        // The format must be set before the widget creates its context, so the settings file is
        // read here; a path set later has no effect on this widget.
        setFormat(scene3d::Make3DSurfaceFormat(CGeoModel3DView::MachineSettingsPath()));
        // With no focus of its own the widget gets no key events; they go to the view, which takes
        // the focus on a press.
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(false);
    }
    ~GeoModel3DGLWidget() override
    {
        // The GL objects go first, while the context still exists. The disconnect then keeps the
        // base class, which destroys the context later, from calling ReleaseGl on a half-destroyed
        // object.
        ReleaseGl();
        if (QOpenGLContext* ctx = context())
            disconnect(ctx, nullptr, this, nullptr);
        // A quadric is a plain GLU object outside the context, so it needs no current context here
        // and survives a change of context.
        if (m_quadric)
            gluDeleteQuadric(m_quadric);
    }

    GeoModel3DDrawCache cache;
    GLUquadric* m_quadric = nullptr;
    unsigned coneList = 0;
    bool ready = false;

protected:
    void initializeGL() override
    {
        QOpenGLContext* ctx = context();
        if (!ctx || !ctx->isValid()) {
            // Replacing this widget from inside its own call is not safe.
            QPointer<CGeoModel3DView> view(m_view);
            QTimer::singleShot(0, m_view, [view] {
                if (view)
                    view->SwitchToPanel();
            });
            return;
        }
        // A direct connection runs ReleaseGl while the dying context can still be made current. Qt
        // may call initializeGL again with a new context, for instance after a move to another
        // window, so each context gets its own connection.
        connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, &GeoModel3DGLWidget::ReleaseGl,
                Qt::DirectConnection);
        ready = true;
        if (!m_quadric)
            m_quadric = gluNewQuadric();
        // The machine settings asked for smoothed edges when the surface has
        // several samples: keep them on for the whole picture.
        if (format().samples() > 1)
            glEnable(GL_MULTISAMPLE);
        else
            glDisable(GL_MULTISAMPLE);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
    }
    void paintGL() override
    {
        if (!ready)
            return;
        // Paint works in device pixels: a widget of 800 x 600 at a ratio of 1.25 is drawn as 1000
        // x 750.
        const qreal ratio = devicePixelRatioF();
        m_view->Paint(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    }
    // The points need no conversion, because the widget fills the view without margins. The view's
    // handlers accept the event, so Qt does not offer it to the view a second time as the parent.
    void mousePressEvent(QMouseEvent* e) override { m_view->mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override { m_view->mouseMoveEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { m_view->mouseReleaseEvent(e); }
    void wheelEvent(QWheelEvent* e) override { m_view->wheelEvent(e); }

private:
    void ReleaseGl()
    {
        // Both the context's signal and the destructor come here. The flag makes the second call
        // do nothing, and it also stops paintGL from drawing with released objects.
        if (!ready)
            return;
        ready = false;
        // Display lists belong to the context, so it must be current before they are deleted.
        makeCurrent();
        cache.Release();
        if (coneList) {
            glDeleteLists(coneList, 1);
            coneList = 0;
        }
        doneCurrent();
    }

    CGeoModel3DView* m_view;
};

// ---- creation ----------------------------------------------------------

CGeoModel3DView::CGeoModel3DView(CGeoModelDoc* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_model(doc ? doc->GetModel() : nullptr)
{
    Init();
}

CGeoModel3DView::CGeoModel3DView(strata::ZrGeoModelBase* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // With no document, the settings entry of the context menu goes straight to
    // ShowDisplaySettings.
    Init();
}

CGeoModel3DView::~CGeoModel3DView()
{
    // The library's 3-D refresh must not reach a view that is gone.
    if (Gm3vRegistered() == this) {
        Gm3vRegistered() = nullptr;
        strata::Disable3DViewRefresh();
    }
    if (m_spinTimer)
        m_spinTimer->stop();
}

void CGeoModel3DView::Init()
{
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    // Zero margins keep the GL widget's coordinates equal to the view's, which the forwarded mouse
    // points rely on.
    layout->setContentsMargins(0, 0, 0, 0);
    // Made before the early return below, because StopRotation and SpinTimerActive use the timer
    // without a null test.
    m_spinTimer = new QTimer(this);
    m_spinTimer->setInterval(kGeo3DSpinIntervalMs);
    connect(m_spinTimer, &QTimer::timeout, this, &CGeoModel3DView::SpinTick);
    if (!m_model) {
        // Never a half-built window: the pane says why it is empty.
        MakePanel(GmText("This window has no model to show.", "此窗口没有可显示的模型。"));
        return;
    }
    // Must come before FitCamera, which tests only m_model and then dereferences m_display.
    m_display = m_model->GetDisplayParam();
    FitCamera();
    scene3d::Probe3DGl();
    if (scene3d::Is3DGlAvailable()) {
        m_gl = new GeoModel3DGLWidget(this);
        layout->addWidget(m_gl);
    } else {
        MakePanel(NoGlMessage());
    }
    UpdateCursor();
}

void CGeoModel3DView::MakePanel(const QString& message)
{
    // Adds the label to the layout already installed on the view, so Init has to create the layout
    // before any call.
    m_panel = new QLabel(message, this);
    m_panel->setObjectName(QStringLiteral("noGlPanel"));
    m_panel->setWordWrap(true);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    m_panel->setPalette(palette);
    layout()->addWidget(m_panel);
}

void CGeoModel3DView::SwitchToPanel()
{
    // A panel already in place means the switch is done, so repeated requests are harmless.
    if (m_panel)
        return;
    if (m_gl) {
        m_gl->hide();
        // The widget is hidden now and deleted from the event loop. Clearing m_gl at once makes
        // Redraw, GrabFrame and UpdateCursor leave it alone in the meantime.
        m_gl->deleteLater();
        m_gl = nullptr;
    }
    MakePanel(NoGlMessage());
}

QString CGeoModel3DView::NoGlMessage()
{
    return GmText("OpenGL is not available on this display: the model opens, computes and saves, but cannot be "
                    "drawn in 3-D.",
                    "此显示器不支持OpenGL：模型可以打开、计算和保存，但无法进行三维显示。");
}

QOpenGLWidget* CGeoModel3DView::GlWidget() const { return m_gl; }
QWidget* CGeoModel3DView::NoGlPanel() const { return m_panel; }

void CGeoModel3DView::SetMachineSettingsPath(const QString& path) { Gm3vSettingsPath() = path; }

QString CGeoModel3DView::MachineSettingsPath()
{
    if (!Gm3vSettingsPath().isEmpty())
        return Gm3vSettingsPath();
    return ZrAppPaths::UserConfigFolder() + QStringLiteral("Zoral.ini");
}

QImage CGeoModel3DView::GrabFrame()
{
    // A null image tells the caller that there is no GL widget to read from.
    if (!m_gl)
        return {};
    return m_gl->grabFramebuffer();
}

// ---- camera ------------------------------------------------------------

void CGeoModel3DView::FitCamera()
{
    if (m_model)
        FitGeoModelCamera(m_camera, m_model->Get3DBox(), *m_display);
}

void CGeoModel3DView::FitAndResize()
{
    FitCamera();
    Redraw();
}

void CGeoModel3DView::Redraw()
{
    // Both calls only schedule a paint, and Qt merges several requests into one, so handlers may
    // call this freely.
    if (m_gl)
        m_gl->update();
    update();
}

void CGeoModel3DView::StopRotation()
{
    m_spinning = false;
    RefreshSettingsDialog();
    m_rateX = m_rateY = 0;
    m_spinTimer->stop();
}

bool CGeoModel3DView::SpinTimerActive() const { return m_spinTimer->isActive(); }

void CGeoModel3DView::RefreshSettingsDialog()
{
    // Does nothing unless the display parameters say that the settings dialog is open, so the drag
    // and spin code can call it at every step.
    if (m_model && m_display && m_display->settingsDialog)
        GeoModelRefresh3DDisplayParamDlg(*m_model, true);
}

void CGeoModel3DView::SetClock(Clock clock) { m_clock = std::move(clock); }

long long CGeoModel3DView::Now() const
{
    // A clock that was set replaces the real one, which lets the spin timing be driven by hand.
    // The fallback starts at its first use and is shared by the views; only differences of its
    // values are used.
    if (m_clock)
        return m_clock();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// Logical pixels, the same unit as the mouse points, unlike the device pixels given to Paint.
QSize CGeoModel3DView::ClientSize() const { return size(); }

void CGeoModel3DView::RegisterForRefresh()
{
    Gm3vRegistered() = this;
    strata::Enable3DViewRefresh(&GeoModel3DViewRefreshCallback);
}

void CGeoModel3DView::ShowDisplaySettings(QPoint screen)
{
    if (!m_model)
        return;
    // Registered before the dialog opens, so that a refresh the library sends while it is up
    // reaches this view.
    RegisterForRefresh();
    GeoModelShow3DDisplayParamDlg(*m_model, screen, this);
}

void GeoModel3DViewRefreshCallback()
{
    if (CGeoModel3DView* view = Gm3vRegistered().data())
        view->Redraw();
}

// ---- input -------------------------------------------------------------

void CGeoModel3DView::HandleMousePress(QPoint point)
{
    m_pressPoint = m_lastPoint = point;
    // Set before the test of the locked axes, so panning still works when both rotations are
    // fixed. The press time is skipped then, as ComputeSpin is not called in that case.
    m_buttonDown = true;
    setFocus(Qt::MouseFocusReason);
    if (!m_display || (m_display->fixRotationX && m_display->fixRotationY))
        return;
    m_pressTime = Now();
    // Pressing the button catches a spinning model. The timer is not stopped here: its next tick
    // finds both rates at zero and stops it.
    if (m_spinning) {
        m_spinning = false;
        RefreshSettingsDialog();
        m_rateX = m_rateY = 0;
    }
    Redraw();
}

void CGeoModel3DView::HandleMouseMove(QPoint point)
{
    m_moved = false;
    if (!m_display)
        return;
    // Leaving the client area ends the drag. Coming back with the button still held does not
    // resume it; that takes a new press.
    if (!rect().contains(point)) {
        m_buttonDown = false;
        return;
    }
    if (!m_buttonDown || m_spinning)
        return;
    m_moved = point != m_lastPoint;
    const int dx = point.x() - m_lastPoint.x();
    const int dy = point.y() - m_lastPoint.y();
    const QSize client = ClientSize();
    if (m_mouseMode == kGeo3DRotate) {
        // A refused step returns before m_lastPoint moves on, so its distance is not lost: the
        // next move is measured from the same point and includes it.
        if (!ApplyGeoModelRotateDrag(*m_display, dx, dy, client.width(), client.height()))
            return;
        RefreshSettingsDialog();
    } else if (m_mouseMode == kGeo3DPan) {
        ApplyGeoModelPanDrag(m_camera, m_model->Get3DBox(), dx, dy, client.width(), client.height());
    }
    m_lastPoint = point;
    Redraw();
}

void CGeoModel3DView::HandleMouseRelease(QPoint point)
{
    m_buttonDown = false;
    // ComputeSpin reads the release point from m_lastPoint, so this must be stored before it runs.
    m_lastPoint = point;
    if (!m_display)
        return;
    if (!(m_display->fixRotationX && m_display->fixRotationY) && m_mouseMode == kGeo3DRotate)
        ComputeSpin();
    // The timer starts when either spin flag is set, including flags kept from an earlier drag if
    // ComputeSpin reported no change. With both rates at zero the first tick stops the timer
    // again.
    if (m_mouseMode == kGeo3DRotate && (m_spinX || m_spinY)) {
        m_spinning = true;
        m_spinTimer->start(kGeo3DSpinIntervalMs);
    }
    Redraw();
}

void CGeoModel3DView::ComputeSpin()
{
    const QSize client = ClientSize();
    // The spin is worked out from the time since the press and the way from the press point to the
    // release point, not from the single moves between them.
    const GeoModel3DSpin spin = ComputeGeoModelSpin(Now() - m_pressTime, m_pressPoint, m_lastPoint,
                                                    m_display->fixRotationX, m_display->fixRotationY,
                                                    client.width(), client.height());
    if (!spin.changed)
        return;
    m_spinX = spin.aboutX;
    m_spinY = spin.aboutY;
    m_rateX = spin.rateX;
    m_rateY = spin.rateY;
    if (!spin.Spins())
        m_spinning = false;
    else
        RefreshSettingsDialog();
}

void CGeoModel3DView::SpinTick()
{
    if (!m_display) {
        m_spinTimer->stop();
        return;
    }
    // The locks are read anew at each tick, because the settings can change while the model spins.
    // With both axes locked the rates drop to zero, so the additions below change nothing and the
    // timer stops.
    m_spinX = !m_display->fixRotationX;
    m_spinY = !m_display->fixRotationY;
    if (!m_spinX && !m_spinY) {
        m_rateX = m_rateY = 0;
        m_spinning = false;
    }
    // Each tick adds its rate to the angle, and the result is normalised at once so that a long
    // spin cannot let the angles grow without limit.
    m_display->rotationX = NormalizeRotationX(m_display->rotationX + m_rateX);
    m_display->rotationY = NormalizeRotationY(m_display->rotationY + m_rateY);
    RefreshSettingsDialog();
    if (m_rateX == 0 && m_rateY == 0) {
        m_spinning = false;
        m_spinTimer->stop();
    }
    if (!m_spinning && !m_moved)
        m_spinTimer->stop();
    Redraw();
}

void CGeoModel3DView::HandleWheel(int delta)
{
    ApplyGeoModelWheel(m_camera, delta);
    Redraw();
}

bool CGeoModel3DView::HandleKey(int key)
{
    // False means that the key is not used here; keyPressEvent then leaves it to QWidget, which
    // lets it travel on to the parent.
    if (!m_display || !ApplyGeoModelKey(m_camera, *m_display, key))
        return false;
    RefreshSettingsDialog();
    Redraw();
    return true;
}

void CGeoModel3DView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        HandleMousePress(event->position().toPoint());
    event->accept();
}

void CGeoModel3DView::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouseMove(event->position().toPoint());
    event->accept();
}

void CGeoModel3DView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        HandleMouseRelease(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        ShowContextMenu(event->globalPosition().toPoint());
    event->accept();
}

void CGeoModel3DView::wheelEvent(QWheelEvent* event)
{
    // A purely horizontal wheel move has a y delta of 0 and must not zoom, yet the event is still
    // accepted.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        HandleWheel(delta);
    event->accept();
}

void CGeoModel3DView::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event->key()))
        QWidget::keyPressEvent(event);
}

void CGeoModel3DView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu opens on the right button's release.
    event->accept();
}

void CGeoModel3DView::UpdateCursor()
{
    // The cursor is set on the GL widget as well as on the view, since the widget covers the whole
    // view.
    const QCursor cursor = m_mouseMode == kGeo3DPan ? QCursor(Qt::OpenHandCursor) : Gm3vRotateCursor();
    setCursor(cursor);
    if (m_gl)
        m_gl->setCursor(cursor);
}

// ---- context menu ------------------------------------------------------

std::vector<GeoModel3DMenuItem> CGeoModel3DView::PopupMenu() const
{
    std::vector<GeoModel3DMenuItem> items;
    items.push_back({kCmdGeo3DSettingsCommand, GmText("3D Display Settings", "三维显示设置")});
    // An entry with id 0 is a separator, which is how ShowContextMenu reads it.
    items.push_back({});
    items.push_back({kCmdGeo3DResetView, GmText("Reset View", "重置视图")});
    items.push_back({kCmdGeo3DRotate, GmText("Rotate", "旋转"), m_mouseMode == kGeo3DRotate});
    items.push_back({kCmdGeo3DPan, GmText("Pan", "平移"), m_mouseMode == kGeo3DPan});
    items.push_back({});
    // The mesh and colouring entries name the mode in use now, not the one that a click switches
    // to.
    QString mesh;
    if (m_polygonMode == kGeo3DPolygonPoint)
        mesh = GmText("Mesh Mode - Point Mode", "网格模式 - 点模式");
    else if (m_polygonMode == kGeo3DPolygonLine)
        mesh = GmText("Mesh Mode \u2013 Wireframe Mode", "网格模式 \u2013 线框模式");
    else
        mesh = GmText("Mesh Mode - Shading Mode", "网格模式 - 着色模式");
    items.push_back({kCmdGeo3DMeshMode, mesh});
    items.push_back({kCmdGeo3DColoring, m_shadeModel == kGeo3DShadeFlat
                                            ? GmText("Coloring Mode - Normal", "着色模式 - 普通")
                                            : GmText("Coloring Mode - Smooth", "着色模式 - 平滑")});
    return items;
}

void CGeoModel3DView::SetPopupRunner(PopupRunner runner) { Gm3vPopupRunner() = std::move(runner); }

void CGeoModel3DView::ShowContextMenu(QPoint globalPos)
{
    const std::vector<GeoModel3DMenuItem> items = PopupMenu();
    // Stays 0 when the menu is closed without a choice, and then nothing runs.
    int chosen = 0;
    if (Gm3vPopupRunner()) {
        chosen = Gm3vPopupRunner()(items, globalPos);
    } else {
        QMenu menu(this);
        for (const GeoModel3DMenuItem& item : items) {
            if (item.id == 0) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(item.text);
            action->setData(item.id);
            // Only the active mode is made checkable, so the other entries show no empty check
            // box.
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        if (QAction* action = menu.exec(globalPos))
            chosen = action->data().toInt();
    }
    if (chosen == kCmdGeo3DSettingsCommand) {
        // The document's command when there is one (it registers the view).
        if (!(m_doc && m_doc->OnCommand(kCmdGeo3DSettingsCommand)))
            ShowDisplaySettings(globalPos);
    } else if (chosen != 0) {
        OnCommand(chosen);
    }
}

bool CGeoModel3DView::OnCommand(int id)
{
    switch (id) {
    case kCmdGeo3DResetView:
        m_mouseMode = kGeo3DRotate;
        // The zoom is put back before the fit and the pan is cleared after it. The mesh and
        // colouring modes are left as they are.
        m_camera.zoom = kGeo3DInitialZoom;
        FitCamera();
        m_camera.panX = m_camera.panY = 0;
        UpdateCursor();
        Redraw();
        return true;
    case kCmdGeo3DRotate:
        m_mouseMode = kGeo3DRotate;
        UpdateCursor();
        return true;
    case kCmdGeo3DPan:
        m_mouseMode = kGeo3DPan;
        UpdateCursor();
        return true;
    case kCmdGeo3DMeshMode:
        // Each call moves one step round the cycle: fill, line, point and back to fill.
        m_polygonMode = m_polygonMode == kGeo3DPolygonFill   ? kGeo3DPolygonLine
                        : m_polygonMode == kGeo3DPolygonLine ? kGeo3DPolygonPoint
                                                             : kGeo3DPolygonFill;
        Redraw();
        return true;
    case kCmdGeo3DColoring:
        m_shadeModel = m_shadeModel == kGeo3DShadeFlat ? kGeo3DShadeSmooth : kGeo3DShadeFlat;
        Redraw();
        return true;
    default:
        // Ids from 20480 to 20496 count as handled although nothing is done for them; other ids
        // are reported as not handled.
        return id >= 20480 && id <= 20496;
    }
}

// ---- painting ----------------------------------------------------------

void CGeoModel3DView::Paint(int w, int h)
{
    // Counts paint calls, including those that return below without drawing.
    ++m_frames;
    if (!m_model || w <= 0 || h <= 0)
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLineWidth(1.0f);
    // Has to run while the model-view matrix is the identity. OpenGL transforms a light's position
    // by the matrix current at that moment, so the light stays fixed to the viewer while the model
    // turns.
    SetupLighting();
    glPolygonMode(GL_FRONT_AND_BACK, GLenum(m_polygonMode));
    glShadeModel(GLenum(m_shadeModel));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth mask, so writing must be on here or the old depth values would
    // survive into this frame.
    glDepthMask(GL_TRUE);
    const std::uint32_t bg = m_display->backgroundColour;
    // The lowest byte is red, then green, then blue: 0x00FF8000 gives red 0, green 128/255 and
    // blue 1.
    glClearColor(float(bg & 0xFF) / 255.0f, float((bg >> 8) & 0xFF) / 255.0f, float((bg >> 16) & 0xFF) / 255.0f,
                 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    DrawScene(w, h);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    if (m_display->showOrientationAxes) {
        glDisable(GL_LIGHTING);
        DrawOrientationAxes(int(std::lround(kGm3vOrientationPixels * devicePixelRatioF())));
        glEnable(GL_LIGHTING);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    // DrawOrientationAxes shrinks the viewport to its small square, so the full size is put back
    // at the end.
    glViewport(0, 0, w, h);
}

void CGeoModel3DView::SetupLighting()
{
    // Values outside 0 to 1 are cut to the range, so an intensity of 1.5 lights like 1. The same
    // grey serves as ambient and diffuse light.
    const float i = static_cast<float>(std::clamp(m_display->lightIntensity, 0.0, 1.0));
    const GLfloat colour[4] = {i, i, i, 1.0f};
    const GLfloat position[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, colour);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    // With colour material on, a plain glColor call also sets the ambient and diffuse material, so
    // the drawing code needs no separate material calls.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Lights the back of a face too, so an open surface is not dark when seen from below.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glEnable(GL_AUTO_NORMAL);
    // The scales and the zoom in DrawScene also stretch the normals; this brings them back to unit
    // length, without which the brightness would change with the zoom.
    glEnable(GL_NORMALIZE);
}

void CGeoModel3DView::DrawScene(int w, int h)
{
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);

    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_camera.fieldOfView, double(w) / double(h), m_camera.eyeDistance / 3.0, m_camera.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const strata::Box3D& box = m_model->Get3DBox();
    const strata::GM3DDisplayParam& d = *m_display;
    glPushMatrix();
    // Read these calls from the last to the first, the order in which they act on a point: centre
    // the box, zoom, stretch along the model's axes, turn z upwards, turn about the vertical,
    // tilt, move away from the eye and pan.
    glTranslatef(m_camera.panX, m_camera.panY, m_camera.panZ);
    glTranslatef(0.0f, 0.0f, -m_camera.cameraDistance);
    glRotated(d.rotationX, 1, 0, 0);
    glRotated(d.rotationY, 0, 1, 0);
    // Turns the model's z axis to the screen's upward y, so the point (0, 0, 1) becomes (0, 1, 0).
    glRotated(-90, 1, 0, 0);
    glScaled(d.scaleX, d.scaleY, d.scaleZ);
    glScalef(m_camera.zoom, m_camera.zoom, m_camera.zoom);
    // The scene is drawn relative to the box's lowest corner, which keeps large map coordinates
    // out of the matrices. A box from 500000 to 500400 in x is drawn from 0 to 400, and the shift
    // of -200 puts its middle at 0.
    glTranslated(-(box.maxX - box.minX) / 2, -(box.maxY - box.minY) / 2, -(box.maxZ - box.minZ) / 2);

    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    glEnable(GL_LIGHTING);
    if (m_gl)
        DrawGeoModel3D(*m_model, strata::Point3d{box.minX, box.minY, box.minZ}, m_gl->cache);
    DrawAxisFrame(box.minX, box.minY, box.minZ);
    glPopMatrix();

    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
}

void CGeoModel3DView::DrawAxisFrame(double ox, double oy, double oz)
{
    strata::GM3DDisplayParam& d = *m_display;
    glDisable(GL_LIGHTING);
    // The frame is still hidden by the model in front of it, but writes no depth itself, so its
    // lines and labels cannot hide what is drawn later. The mask goes back on at the end.
    glDepthMask(GL_FALSE);
    const strata::Box3D& box = m_model->Get3DBox();
    // The margin is a percentage of each side's length. With x from 500000 to 500400 and a margin
    // of 5, the frame runs from 499980 to 500420; with the origin at 500000 this is drawn from -20
    // to 420.
    const double m = d.frameMargin / 100.0;
    const double wmin[3] = {box.minX - m * (box.maxX - box.minX), box.minY - m * (box.maxY - box.minY),
                            box.minZ - m * (box.maxZ - box.minZ)};
    const double wmax[3] = {box.maxX + m * (box.maxX - box.minX), box.maxY + m * (box.maxY - box.minY),
                            box.maxZ + m * (box.maxZ - box.minZ)};
    const double x0 = wmin[0] - ox, x1 = wmax[0] - ox;
    const double y0 = wmin[1] - oy, y1 = wmax[1] - oy;
    const double z0 = wmin[2] - oz, z1 = wmax[2] - oz;
    const float fr = d.frameColour[0] / 255.0f, fg = d.frameColour[1] / 255.0f, fb = d.frameColour[2] / 255.0f;

    if (d.showFrameBox) {
        glColor4f(fr, fg, fb, 0.99f);
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        const double xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
        // Each of the four passes draws one edge in each direction, which gives the twelve edges
        // of the box. With a = 0 and b = 1 these are the x edge at y0, z1, the y edge at x0, z1
        // and the z edge at x0, y1.
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                glVertex3d(x0, ys[a], zs[b]);
                glVertex3d(x1, ys[a], zs[b]);
                glVertex3d(xs[a], y0, zs[b]);
                glVertex3d(xs[a], y1, zs[b]);
                glVertex3d(xs[a], ys[b], z0);
                glVertex3d(xs[a], ys[b], z1);
            }
        glEnd();
    }

    if (d.showAxes) {
        double* origins[3] = {&d.tickOriginX, &d.tickOriginY, &d.tickOriginZ};
        double* steps[3] = {&d.tickStepX, &d.tickStepY, &d.tickStepZ};
        bool written = false;
        std::vector<double> ticks[3];
        for (int a = 0; a < 3; ++a) {
            // Automatic ticks are written back into the display parameters, where the settings
            // dialog can show them. If no step can be chosen, the values already there are used.
            if (!d.manualTicks) {
                double first = 0, step = 0;
                if (scene3d::ChooseAxisTickStep(wmin[a], wmax[a], 8, first, step) &&
                    (first != *origins[a] || step != *steps[a])) {
                    *origins[a] = first;
                    *steps[a] = step;
                    written = true;
                }
            }
            scene3d::CollectAxisTicks(wmin[a], wmax[a], *origins[a], *steps[a], ticks[a]);
        }
        if (written && d.settingsDialog) {
            // Not from inside the paint: the dialog's widgets change.
            QPointer<CGeoModel3DView> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->RefreshSettingsDialog();
            });
        }
        // A length unit for arrows and titles: the axis length divided by the number of ticks, but
        // by 8 at least. A length of 440 with 5 ticks gives 440 / 8 = 55.
        const double ux = (x1 - x0) / std::max<double>(double(ticks[0].size()), 8.0);
        const double uy = (y1 - y0) / std::max<double>(double(ticks[1].size()), 8.0);
        const double uz = (z1 - z0) / std::max<double>(double(ticks[2].size()), 8.0);
        const double t = std::tan(0.2);
        glColor4f(fr, fg, fb, 0.99f);
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        {
            // The arrow runs a third of the unit past the frame, and its two barbs start halfway
            // along it. At a scale of 1 the barbs open 0.2 radians to each side: for ux = 55, a is
            // about 18.3 and b about 1.86.
            const double a = ux / 3, b = a * t * d.scaleX * 0.5;
            glVertex3d(x1, y0, z0);
            glVertex3d(x1 + a, y0, z0);
            glVertex3d(x1 + a / 2, y0 - b, z0);
            glVertex3d(x1 + a, y0, z0);
            glVertex3d(x1 + a / 2, y0 + b, z0);
            glVertex3d(x1 + a, y0, z0);
        }
        {
            const double a = uy / 3, b = a * t * d.scaleY * 0.5;
            glVertex3d(x0, y1, z0);
            glVertex3d(x0, y1 + a, z0);
            glVertex3d(x0 - b, y1 + a / 2, z0);
            glVertex3d(x0, y1 + a, z0);
            glVertex3d(x0 + b, y1 + a / 2, z0);
            glVertex3d(x0, y1 + a, z0);
        }
        {
            const double a = uz / 3, b = a * t * d.scaleZ * 0.5;
            glVertex3d(x0, y0, z1);
            glVertex3d(x0, y0, z1 + a);
            glVertex3d(x0 - b, y0, z1 + a / 2);
            glVertex3d(x0, y0, z1 + a);
            glVertex3d(x0 + b, y0, z1 + a / 2);
            glVertex3d(x0, y0, z1 + a);
        }
        glEnd();
        // Ticks strictly inside the widened box; values stay in double (a
        // float is 0.25 m coarse at survey northings).
        const double L = std::max(x1 - x0, y1 - y0) / 100.0;
        std::vector<double> inside[3];
        for (int a = 0; a < 3; ++a)
            for (double v : ticks[a])
                if (v > wmin[a] && v < wmax[a])
                    inside[a].push_back(v);
        glLineWidth(1.5f);
        glBegin(GL_LINES);
        for (double v : inside[0]) {
            glVertex3d(v - ox, y0, z0);
            glVertex3d(v - ox, y0 - L, z0);
        }
        for (double v : inside[1]) {
            glVertex3d(x0, v - oy, z0);
            glVertex3d(x0 - L, v - oy, z0);
        }
        for (double v : inside[2]) {
            glVertex3d(x0, y0, v - oz);
            glVertex3d(x0, y0 - L, v - oz);
        }
        glEnd();
        glLineWidth(1.0f);

        // Labels: every text image comes from the shared cache, made once
        // per text, size and colour rather than per label per paint.
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        const int n = GeoModelLabelPixels(d.labelSize);
        const int titlePixels = GeoModelTitlePixels(d.labelSize);
        scene3d::C3DFont font, titles;
        // If either font cannot be opened, the frame simply has no text; the lines are already
        // drawn, and the state below is restored either way.
        if (font.Open(n, kGm3vFace) && titles.Open(titlePixels, kGm3vFace)) {
            font.CaptureMatrices();
            titles.CaptureMatrices();
            const auto title = [&](const QString& text, double x, double y, double z) {
                if (!text.isEmpty())
                    titles.DrawTextTexture(x, y, z, titles.MakeTextTexture(text, 0), titlePixels, 0);
            };
            // Half a unit past the frame puts the title beyond the arrow tip, which ends at a
            // third.
            title(d.titleX, x1 + ux / 2, y0, z0);
            title(d.titleY, x0, y1 + uy / 2, z0);
            title(d.titleZ, x0, y0, z1 + uz / 2);
            // The zoom decides about the tick labels only; the axis titles are drawn regardless.
            if (GeoModelDrawsTickLabels(m_camera.zoom)) {
                const double rx = d.rotationX, ry = d.rotationY;
                // A scale of 0 (from a file) would turn the label planes into NaN.
                const auto usable = [](double s) { return std::isfinite(s) && s > 0 ? s : 1.0; };
                const double sx = usable(d.scaleX), sy = usable(d.scaleY), sz = usable(d.scaleZ);
                for (int axis = 0; axis < 3; ++axis) {
                    // The plane each axis' labels lie in: the turns undo the
                    // camera's so the text reads from the viewer's side.
                    QMatrix4x4 r;
                    // Each call multiplies on the right, so these four form the inverse of the
                    // stretch and turns in DrawScene, in reverse order. Together with the scene's
                    // matrix they cancel out, leaving the text flat towards the viewer; the turns
                    // that follow then choose its direction for the axis.
                    r.scale(float(1 / sx), float(1 / sy), float(1 / sz));
                    r.rotate(90, 1, 0, 0);
                    r.rotate(float(-ry), 0, 1, 0);
                    r.rotate(float(-rx), 1, 0, 0);
                    int anchor = 3;
                    // The order of the tests matters, since the first two already take ry beyond
                    // 50 either way. For example, rx 20 and ry 60 give anchor 1, rx 10 and ry 0
                    // keep anchor 3 in the nearly level case, and rx -40 with ry 0, seen from
                    // below, gives anchor 4.
                    if (axis == 0) {
                        if (ry < -50) {
                            r.rotate(-90, 0, 0, 1);
                            anchor = 2;
                            r.rotate(float(rx - 90), 0, 1, 0);
                        } else if (ry > 50) {
                            r.rotate(90, 0, 0, 1);
                            anchor = 1;
                            r.rotate(float(90 - rx), 0, 1, 0);
                        } else if (rx > -25 && rx < 25 && ry > -60 && ry < 60) {
                            r.rotate(-90, 1, 0, 0);
                        } else if (rx < 0) {
                            r.rotate(180, 1, 0, 0);
                            anchor = 4;
                        }
                    } else if (axis == 1) {
                        // The y axis lies a quarter turn from x, so its ranges of ry are shifted.
                        // With rx 10, ry 90 is the nearly level case and keeps anchor 3, while ry
                        // 145 matches no branch and keeps just this first turn.
                        r.rotate(90, 0, 0, 1);
                        if (ry < 20) {
                            r.rotate(-90, 0, 0, 1);
                            anchor = 2;
                            r.rotate(float(rx - 90), 1, 0, 0);
                        } else if (ry > 150) {
                            r.rotate(90, 0, 0, 1);
                            anchor = 1;
                            r.rotate(float(90 - rx), 1, 0, 0);
                        } else if (rx > -25 && rx < 25 && ry > 20 && ry < 140) {
                            r.rotate(90, 0, 1, 0);
                        } else if (rx < 0) {
                            r.rotate(180, 0, 1, 0);
                            anchor = 4;
                        }
                    } else {
                        r.rotate(-90, 1, 0, 0);
                        r.rotate(float(ry), 0, 0, 1);
                        anchor = ry > 45 ? 1 : 2;
                    }
                    r.scale(float(sx), float(sy), float(sz));
                    // mapVector ignores any translation, so the results are pure directions: the
                    // way the text runs and its upward side, which together span the label's
                    // plane.
                    const QVector3D right3 = r.mapVector(QVector3D(1, 0, 0));
                    const QVector3D up3 = r.mapVector(QVector3D(0, 1, 0));
                    const double right[3] = {right3.x(), right3.y(), right3.z()};
                    const double up[3] = {up3.x(), up3.y(), up3.z()};
                    for (double v : inside[axis]) {
                        // The text shows the true model coordinate v, while the position uses v
                        // less the origin. Each label is placed at the outer end of its tick mark.
                        const QString text = scene3d::AxisTickLabel(v, d.decimals);
                        double x = x0, y = y0 - L, z = z0;
                        if (axis == 0)
                            x = v - ox;
                        else if (axis == 1) {
                            x = x0 - L;
                            y = v - oy;
                        } else
                            z = v - oz;
                        font.DrawTextTextureInPlane(x, y, z, right, up, font.MakeTextTexture(text, 0), n, anchor);
                    }
                }
            }
        }
        font.Close();
        titles.Close();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        // The texture environment is kept by the context, so it goes back to GL's default here;
        // otherwise the next frame's textures would still be blended as text.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
}

void CGeoModel3DView::DrawOrientationAxes(int size)
{
    // Uses a square in the lower left corner. Both matrices are the identity, so coordinates from
    // -1 to 1 fill it whatever the camera's zoom or pan.
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    unsigned none = 0;
    // The cone's display list id lives in the GL widget, so it can be kept between frames and
    // ReleaseGl can delete it; the local variable only fills the argument when there is no widget.
    scene3d::DrawOrientationArms(m_display->rotationX, m_display->rotationY, m_gl ? m_gl->m_quadric : nullptr,
                                 m_gl ? m_gl->coneList : none, m_display->titleX, m_display->titleY,
                                 m_display->titleZ);
}

} // namespace zr::geomodel
