/*
 * Draws a 3-D view with fixed-function OpenGL, taking scene, camera and display settings from the
 * owning view at each frame. initializeGL sets m_initialised and hands the context to the scene;
 * until then painting and attaching return at once, and ReleaseGl brings that state back when the
 * context goes. paintGL sets the common state and clears, then runs the scene, the overlays and
 * the navigation cursor in that order, so that later passes lie on top. Each pass loads its own
 * projection, and the passes share GL state, so a switch changed in one can affect the next. Mouse
 * and wheel events go straight to the view.
 */
#include "scene3d/view/C3DGLWidget.h"

#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/view/C3DAxes.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DFrameSetup.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QString>
#include <QStringList>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr::scene3d {

namespace {

// Red is in the lowest byte and the top byte is ignored: 0x000080FF gives 1.0, about 0.5 and 0.
void ColorFromRef(std::uint32_t ref, float out[3])
{
    out[0] = static_cast<float>(ref & 0xFF) / 255.0f;
    out[1] = static_cast<float>((ref >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((ref >> 16) & 0xFF) / 255.0f;
}

const QString kAxisFace = QStringLiteral("Arial");

} // namespace

C3DGLWidget::C3DGLWidget(C3DView* view) : QOpenGLWidget(view), m_view(view)
{
    setFocusPolicy(Qt::NoFocus);
    // A GLU quadric is a client-side object, so it can be made before any context exists and
    // outlives a change of context.
    m_quadric = gluNewQuadric();
}

C3DGLWidget::~C3DGLWidget()
{
    // The context goes with the widget; aboutToBeDestroyed has let the scene
    // forget it by now. Make sure of it if it never fired.
    ReleaseGl();
    // The base class destroys the context after this destructor has run; a connection still in
    // place would then call ReleaseGl on an object whose own part is already gone.
    if (QOpenGLContext* ctx = context())
        disconnect(ctx, nullptr, this, nullptr);
    if (m_quadric)
        gluDeleteQuadric(m_quadric);
}

// Does nothing before initializeGL, which calls it itself once the context is ready. A scene that
// the view receives later needs another call.
void C3DGLWidget::AttachScene()
{
    if (!m_initialised)
        return;
    if (Zr3DBase* scene = m_view->Scene())
        scene->SetViewContext(context(), context()->surface());
}

void C3DGLWidget::initializeGL()
{
    QOpenGLContext* ctx = context();
    if (!ctx || !ctx->isValid()) {
        // Switching replaces this widget: never from inside its own call.
        QPointer<C3DView> view(m_view);
        QTimer::singleShot(0, m_view, [view] {
            if (view)
                view->SwitchToNoGlPanel();
        });
        return;
    }
    // The direct connection runs ReleaseGl inside the signal, while the context can still be made
    // current. Qt may create a new context for the widget later, for instance after a move to
    // another window, and then initializeGL runs again.
    connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, &C3DGLWidget::ReleaseGl, Qt::DirectConnection);
    m_initialised = true;
    // Layers switch multisampling on around their own drawing.
    glDisable(GL_MULTISAMPLE);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Has to come after m_initialised is set, or AttachScene would return without doing anything.
    AttachScene();
}

void C3DGLWidget::ReleaseGl()
{
    // Both the context's signal and the destructor come here; the flag makes the second call
    // harmless.
    if (!m_initialised)
        return;
    m_initialised = false;
    QOpenGLContext* ctx = context();
    makeCurrent();
    // The list name belongs to this context, so it is deleted while that is current. Zero marks it
    // as not compiled for the next context.
    if (m_coneList != 0) {
        glDeleteLists(m_coneList, 1);
        m_coneList = 0;
    }
    // Layers keep their GL names (the share group outlives this context);
    // the scene now opens the shared offscreen context for its GL work.
    if (Zr3DBase* scene = m_view->Scene())
        if (scene->ViewContext() == ctx)
            scene->SetViewContext(nullptr, nullptr);
    doneCurrent();
}

void C3DGLWidget::DrawFrameNow()
{
    if (!m_initialised)
        return;
    makeCurrent();
    // Paints directly, without an update request. glFinish then holds the caller until the drawing
    // is done, so a measured time includes it.
    paintGL();
    glFinish();
    doneCurrent();
}

void C3DGLWidget::resizeGL(int w, int h)
{
    // Every frame sets its own projection from the current size; a height
    // of 0 draws nothing, so the last projection stays.
    if (h > 0)
        Setup3DProjection(m_view->Camera(), w, h);
}

void C3DGLWidget::paintGL()
{
    if (!m_initialised)
        return;
    ++m_frames;
    // Qt sizes are logical while GL viewports count device pixels: a width of 801 at ratio 1.25
    // becomes 1001.
    const qreal ratio = devicePixelRatioF();
    const int w = static_cast<int>(std::lround(width() * ratio));
    const int h = static_cast<int>(std::lround(height() * ratio));
    const C3DCamera& cam = m_view->Camera();
    const C3DDisplaySettings& display = m_view->DisplaySettings;

    // GL transforms a light position by the modelview matrix current when it is given, so the
    // identity is loaded before the lighting is set up.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLineWidth(1.0f);
    Setup3DLighting(cam.Light);
    glPolygonMode(GL_FRONT_AND_BACK, cam.PolygonMode == 2 ? GL_FILL : cam.PolygonMode == 1 ? GL_LINE : GL_POINT);
    glShadeModel(cam.ShadeMode == 0 ? GL_FLAT : GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Depth writes must be on before glClear, which otherwise leaves the depth buffer as it was.
    glDepthMask(GL_TRUE);

    float bg[3];
    ColorFromRef(display.BackgroundColor, bg);
    glClearColor(bg[0], bg[1], bg[2], 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    DrawScene(w, h);

    // Without the depth test the overlays cover the scene whatever its depth. It is switched on
    // again for the cursor, whose arms have to hide one another.
    glDisable(GL_DEPTH_TEST);
    DrawOverlay(w, h);
    glEnable(GL_DEPTH_TEST);

    if (display.ShowNavigationCursor) {
        glDisable(GL_LIGHTING);
        DrawNavigationCursor();
        glEnable(GL_LIGHTING);
    }

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glViewport(0, 0, w, h);
}

void C3DGLWidget::DrawScene(int w, int h)
{
    // With no scene the function returns with smoothing still on; DrawOverlay switches it off in
    // either case.
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    Zr3DBase* scene = m_view->Scene();
    if (!scene)
        return;
    // The minimum corner becomes the local origin for layers and axes alike: with minX 500000 a
    // point at 500012.5 is drawn at 12.5.
    const D3DBox box = scene->GetExtent(false);
    // The origin stays in double: layers draw relative to it, so large
    // world coordinates never pass through a float.
    const D3Point origin{box.minX, box.minY, box.minZ};
    const C3DCamera& cam = m_view->Camera();

    glEnable(GL_TEXTURE_2D);
    Setup3DProjection(cam, w, h);

    glPushMatrix();
    Apply3DCameraTransform(cam, box);

    // The negative offset brings filled polygons slightly nearer in depth. It has no effect on
    // polygons drawn as outlines or points.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    glEnable(GL_LIGHTING);
    // Layers that shade their own colours take this view's light.
    scene->ViewLight = cam.Light;
    // Like the light, this must be set before DrawLayers, as the scene object carries the values
    // into the layers' drawing.
    scene->ViewZoom = cam.Zoom;
    scene->DrawLayers(origin);
    // Axis lines and texts take their plain colour, which lighting would replace.
    glDisable(GL_LIGHTING);
    DrawAxes(*scene, origin);
    glEnable(GL_LIGHTING);
    glPopMatrix();

    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
}

void C3DGLWidget::DrawAxes(Zr3DBase& scene, const D3Point& origin)
{
    C3DDisplaySettings& display = m_view->DisplaySettings;
    // The axes are still tested against the layers' depth, so the model can hide them, but they
    // write none themselves.
    glDepthMask(GL_FALSE);
    // The axis box: the extent (all layers when the range is locked) widened
    // on both ends of every axis by the expansion percentage.
    const D3DBox extent = scene.GetExtent(display.LockMaxRange);
    const D3DBox e = ExpandedAxisBox(extent, display.ExpansionRange);
    const D3DBox local(e.maxX - origin.x, e.minX - origin.x, e.maxY - origin.y, e.minY - origin.y,
                       e.maxZ - origin.z, e.minZ - origin.z);
    if (display.ShowBorder)
        local.DrawWire(display.AxisColor);
    // The layout is computed from the unexpanded extent, while the lines are placed on the
    // expanded local box.
    if (display.ShowAxis)
        DrawAxisTicks(ComputeAxisLayout(extent, display), local, origin);
    glDepthMask(GL_TRUE);
}

void C3DGLWidget::DrawAxisTicks(const AxisLayout& layout, const D3DBox& l, const D3Point& origin)
{
    const C3DCamera& cam = m_view->Camera();
    const C3DDisplaySettings& display = m_view->DisplaySettings;
    const double lx = l.maxX - l.minX, ly = l.maxY - l.minY, lz = l.maxZ - l.minZ;
    // Tick length: one hundredth of the longer horizontal side, used for all three axes.
    const double k = std::max(lx, ly) / 100.0;
    // Spacing that sizes arrows and titles, with at least 8 divisions so that few ticks do not
    // make them huge: a side of 1000 gives 125 with 5 ticks and 50 with 20.
    const double sx = lx / std::max<double>(static_cast<double>(layout.ticks[0].size()), 8.0);
    const double sy = ly / std::max<double>(static_cast<double>(layout.ticks[1].size()), 8.0);
    const double sz = lz / std::max<double>(static_cast<double>(layout.ticks[2].size()), 8.0);

    float rgb[3];
    ColorFromRef(display.AxisColor, rgb);
    glColor4f(rgb[0], rgb[1], rgb[2], 0.99f);
    // The barbs start halfway back along the shaft, so a half-width of tan(0.2) * 0.5 of its
    // length gives them an angle of 0.2 radians at unit scale. For a spacing of 125 the shaft is
    // 41.7 long and the half-width about 4.2.
    const double barb = std::tan(0.2) * 0.5;
    const double a = sx / 3, hx = a * barb * cam.XScale;
    const double b = sy / 3, hy = b * barb * cam.YScale;
    const double c = sz / 3, hz = c * barb * cam.ZScale;
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    // X arrow.
    glVertex3d(l.maxX, l.minY, l.minZ);
    glVertex3d(l.maxX + a, l.minY, l.minZ);
    glVertex3d(l.maxX + a / 2, l.minY - hx, l.minZ);
    glVertex3d(l.maxX + a, l.minY, l.minZ);
    glVertex3d(l.maxX + a / 2, l.minY + hx, l.minZ);
    glVertex3d(l.maxX + a, l.minY, l.minZ);
    // Y arrow.
    glVertex3d(l.minX, l.maxY, l.minZ);
    glVertex3d(l.minX, l.maxY + b, l.minZ);
    glVertex3d(l.minX - hy, l.maxY + b / 2, l.minZ);
    glVertex3d(l.minX, l.maxY + b, l.minZ);
    glVertex3d(l.minX + hy, l.maxY + b / 2, l.minZ);
    glVertex3d(l.minX, l.maxY + b, l.minZ);
    // Z arrow.
    glVertex3d(l.minX, l.minY, l.maxZ);
    glVertex3d(l.minX, l.minY, l.maxZ + c);
    glVertex3d(l.minX - hz, l.minY, l.maxZ + c / 2);
    glVertex3d(l.minX, l.minY, l.maxZ + c);
    glVertex3d(l.minX + hz, l.minY, l.maxZ + c / 2);
    glVertex3d(l.minX, l.minY, l.maxZ + c);
    glEnd();
    glLineWidth(1.5f);
    glBegin(GL_LINES);
    // Tick values are world coordinates, so the origin is subtracted here, in double, to match the
    // local box. X and Z ticks point towards lower y, Y ticks towards lower x.
    for (double v : layout.drawn[0]) {
        glVertex3d(v - origin.x, l.minY, l.minZ);
        glVertex3d(v - origin.x, l.minY - k, l.minZ);
    }
    for (double v : layout.drawn[1]) {
        glVertex3d(l.minX, v - origin.y, l.minZ);
        glVertex3d(l.minX - k, v - origin.y, l.minZ);
    }
    for (double v : layout.drawn[2]) {
        glVertex3d(l.minX, l.minY, v - origin.z);
        glVertex3d(l.minX, l.minY - k, v - origin.z);
    }
    glEnd();
    glLineWidth(1.0f);

    // Titles face the screen; tick labels lie in planes of the model. Every
    // text comes from the text cache: a texture is made once per text,
    // size and colour, not per frame.
    C3DFont labels, titles;
    // If either font fails to open, both are closed and the axes keep their lines without any
    // text.
    if (!labels.Open(layout.labelPixels, kAxisFace) || !titles.Open(layout.titlePixels, kAxisFace)) {
        labels.Close();
        titles.Close();
        return;
    }
    // Has to run while the scene's projection and camera transform are current, inside the matrix
    // push and pop of DrawScene.
    labels.CaptureMatrices();
    titles.CaptureMatrices();
    const auto title = [&](const QString& text, double x, double y, double z) {
        titles.DrawTextTexture(x, y, z, titles.MakeTextTexture(text, display.AxisColor), layout.titlePixels, 0);
    };
    // Titles sit half a spacing beyond the box and the arrow tips a third: 62.5 against 41.7 for a
    // spacing of 125, so a title starts beyond its arrow.
    title(display.XTitle, l.maxX + sx / 2, l.minY, l.minZ);
    title(display.YTitle, l.minX, l.maxY + sy / 2, l.minZ);
    title(display.ZTitle, l.minX, l.minY, l.maxZ + sz / 2);
    // Far out the tick labels are left away and the titles stay. From zoom 0.55 this takes 17
    // wheel steps, as 0.55 * 0.9^17 is about 0.092.
    if (cam.Zoom > 0.1f) {
        for (int axis = 0; axis < 3; ++axis) {
            const AxisLabelFrame frame = AxisLabelFrameFor(axis, cam);
            const std::vector<double>& values = layout.drawn[static_cast<std::size_t>(axis)];
            const QStringList& texts = layout.labels[static_cast<std::size_t>(axis)];
            // Values and texts are matched by index, so the layout must supply a label for each
            // drawn tick. The position is the outer end of the tick line.
            for (std::size_t i = 0; i < values.size(); ++i) {
                const double v = values[i];
                double x = l.minX, y = l.minY, z = l.minZ;
                if (axis == 0) {
                    x = v - origin.x;
                    y = l.minY - k;
                } else if (axis == 1) {
                    x = l.minX - k;
                    y = v - origin.y;
                } else {
                    y = l.minY - k;
                    z = v - origin.z;
                }
                labels.DrawTextTextureInPlane(x, y, z, frame.right, frame.up,
                                              labels.MakeTextTexture(texts[static_cast<qsizetype>(i)],
                                                                     display.AxisColor),
                                              layout.labelPixels, frame.anchor);
            }
        }
    }
    labels.Close();
    titles.Close();
}

void C3DGLWidget::DrawOverlay(int w, int h)
{
    Zr3DBase* scene = m_view->Scene();
    if (scene) {
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one device pixel, with the origin in the lower-left corner. The projection
        // is not restored, since the cursor pass and the next frame load their own.
        glOrtho(0, w, 0, h, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        scene->DrawOverlays(D3Point{});
        glPopMatrix();
    }
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
}

void C3DGLWidget::DrawNavigationCursor()
{
    const C3DCamera& cam = m_view->Camera();
    const C3DDisplaySettings& display = m_view->DisplaySettings;
    const int size = static_cast<int>(std::lround(C3DView::kNavigationCursorSize * devicePixelRatioF()));
    glViewport(0, 0, size, size);
    // The cursor sits in front of whatever the scene left in its corner.
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport; without the scissor box it would wipe the depth of the whole
    // window instead of this corner.
    glScissor(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Only the two angles are passed, so zoom, pan and scales leave the cursor unchanged. The cone
    // list is kept between frames and freed in ReleaseGl.
    DrawOrientationArms(cam.Inclination, cam.Declination, m_quadric, m_coneList, display.XTitle, display.YTitle,
                        display.ZTitle);
}

void C3DGLWidget::mousePressEvent(QMouseEvent* event) { m_view->HandleMousePress(event); }
void C3DGLWidget::mouseMoveEvent(QMouseEvent* event) { m_view->HandleMouseMove(event); }
void C3DGLWidget::mouseReleaseEvent(QMouseEvent* event) { m_view->HandleMouseRelease(event); }
void C3DGLWidget::wheelEvent(QWheelEvent* event) { m_view->HandleWheel(event); }

} // namespace zr::scene3d
