/*
 * Shows one layer in a small widget that the mouse can turn and zoom. SetPreviewLayer takes the
 * layer, SetExtent derives the viewing distances from its box and the scales, and Render asks the
 * GL surface for a frame, which DrawFrame paints: light, projection, model transform, layer, then
 * axes. ComputePreviewAxes works out ticks, labels and sizes without any GL call, and
 * DrawPreviewAxes only draws its result. Mouse handlers change angles and zoom, then ask for a new
 * frame. Without OpenGL a label takes the place of the surface.
 */
#include "scene3d/view/CChart3DPreview.h"

#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/PreviewGlSurface.h"

#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace zr::scene3d {

namespace {

constexpr double kDragPixelsPerDegree = 3.6;
constexpr float kWheelStep = 1.2f;
// A tick is one sixtieth of the longer horizontal side: a box 120 by 60 gets ticks of length 2.
constexpr double kTickDivisor = 60.0;
constexpr int kTickCount = 5;
// At this zoom or below the tick labels are left out; ticks and titles stay.
constexpr float kLabelZoomLimit = 0.1f;
const QString kPreviewFace = QStringLiteral("Arial");

// One source is shared by all previews and may be empty, so PlaceOn tests it before calling.
std::function<bool(PreviewLook&)>& LookSource()
{
    static std::function<bool(PreviewLook&)> source;
    return source;
}

// Keeps text between 1 and 28 pixels and cuts off the fraction. With the title factor 20, zoom 1
// gives 20, zoom 2 gives 40 and is held at 28, and zoom 0.04 gives 0.8 and is raised to 1.
int HeldPixels(double height) { return int(std::clamp(height, 1.0, 28.0)); }

} // namespace

PreviewAxesLayout ComputePreviewAxes(const D3DBox& box, float zoom)
{
    PreviewAxesLayout layout;
    layout.box = box;
    // The same box moved so that its minimum corner is at zero: an X range of 100 to 150 becomes 0
    // to 50. Axes are drawn in these coordinates, while ticks keep their real values.
    layout.local = D3DBox(box.maxX - box.minX, 0, box.maxY - box.minY, 0, box.maxZ - box.minZ, 0);
    double* mins[3] = {&layout.box.minX, &layout.box.minY, &layout.box.minZ};
    double* maxs[3] = {&layout.box.maxX, &layout.box.maxY, &layout.box.maxZ};
    std::array<size_t, 3> counts{};
    for (size_t axis = 0; axis < 3; ++axis) {
        std::vector<double> all;
        ProcessTools::FormatAsix(*mins[axis], *maxs[axis], all, layout.formats[axis], kTickCount);
        // Counts all values FormatAsix delivers, including those at the ends that the next loop
        // drops; the spacing below uses this larger count.
        counts[axis] = all.size();
        for (const double v : all)
            if (v > *mins[axis] && v < *maxs[axis])
                layout.ticks[axis].push_back(v);
        // Labels are made one for one from the kept ticks, so label i belongs to tick i. The
        // drawing code relies on that, and on an empty list when the zoom is too small.
        if (zoom > kLabelZoomLimit) {
            const QByteArray format = layout.formats[axis].toLatin1();
            // The format string comes from FormatAsix and must take exactly one double, since
            // asprintf cannot check it against the argument.
            for (const double v : layout.ticks[axis])
                layout.labels[axis].append(QString::asprintf(format.constData(), v));
        }
    }
    const double lx = layout.local.maxX, ly = layout.local.maxY, lz = layout.local.maxZ;
    layout.tickLength = std::max(lx, ly) / kTickDivisor;
    // A count below 8 is treated as 8, which also rules out a division by zero. A side of 50 with
    // 6 values gives 50 / 8 = 6.25, so few ticks do not lead to long arrows or distant titles.
    layout.spacing[0] = lx / std::max<double>(double(counts[0]), 8.0);
    layout.spacing[1] = ly / std::max<double>(double(counts[1]), 8.0);
    layout.spacing[2] = lz / std::max<double>(double(counts[2]), 8.0);
    layout.titlePixels = HeldPixels(double(zoom) * 20.0);
    layout.labelPixels = HeldPixels(double(zoom) * 10.0);
    return layout;
}

CChart3DPreview::CChart3DPreview(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The margins are zero so that the surface or the label fills the whole preview.
    layout->setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::ClickFocus);
    resize(kDefaultWidth, kDefaultHeight);
    // A GL widget on a display without OpenGL takes the program down: the
    // probe decides once, before any is made.
    Probe3DGl();
    if (Is3DGlAvailable()) {
        m_gl = new PreviewGlSurface<CChart3DPreview>(this);
        layout->addWidget(m_gl);
    } else {
        SwitchToPanel();
    }
}

CChart3DPreview::~CChart3DPreview()
{
    // The surface is a child and still exists here, so its context can be made current while the
    // layer goes. GL objects released by the layer need the context they were made in.
    if (m_layer && m_gl && m_gl->context()) {
        m_gl->makeCurrent();
        m_layer.reset();
        m_gl->doneCurrent();
    }
    // Frees the layer when there is no context to make current; after the block above it is
    // already empty and this does nothing.
    m_layer.reset();
}

QString CChart3DPreview::NoGlMessage()
{
    return zr::IsEnglish() ? QStringLiteral("OpenGL is not available on this display: the preview cannot be drawn.")
                           : QStringLiteral("此显示器上没有可用的 OpenGL：无法绘制预览。");
}

void CChart3DPreview::SwitchToPanel()
{
    // The panel is made once. Later calls return here and do not add a second label.
    if (m_panel)
        return;
    if (m_gl) {
        m_gl->hide();
        // Deletion waits for the event loop, so the surface may itself be on the call stack when
        // this runs. The pointer is cleared at once, which turns Render and GrabFrame into no-ops.
        m_gl->deleteLater();
        m_gl = nullptr;
    }
    auto* label = new QLabel(NoGlMessage(), this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // A label paints no background of its own by default; without this the Window colour set below
    // would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(0xB4, 0xB4, 0xB4));
    palette.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    label->setPalette(palette);
    // Mouse events pass through the label to the preview, which handles them as it would without
    // it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel = label;
    // The cast holds because the constructor installs a QVBoxLayout before anything can call this.
    static_cast<QVBoxLayout*>(layout())->addWidget(label);
}

void CChart3DPreview::SetViewLookSource(std::function<bool(PreviewLook&)> source)
{
    LookSource() = std::move(source);
}

void CChart3DPreview::PlaceOn(QWidget* frame)
{
    // A null frame skips the placing, but the look is still taken over below.
    if (frame) {
        auto* holder = frame->layout();
        if (!holder) {
            holder = new QVBoxLayout(frame);
            holder->setContentsMargins(0, 0, 0, 0);
        }
        // setParent hides a widget, so show() has to follow once it is in the new layout. A layout
        // the frame already has is kept and used.
        setParent(frame);
        holder->addWidget(this);
        show();
    }
    PreviewLook look;
    if (LookSource() && LookSource()(look)) {
        XScale = look.xScale;
        YScale = look.yScale;
        ZScale = look.zScale;
        Light = look.light;
        // The distances depend on the scales, so they are computed again for the box already held.
        SetExtent(m_box);
    }
}

// True means that a context really is current, and the caller then ends with DoneCurrent. There is
// no context before the surface has been initialised, so false is a normal answer early on.
bool CChart3DPreview::MakeCurrent()
{
    if (!m_gl || !m_gl->context())
        return false;
    m_gl->makeCurrent();
    return QOpenGLContext::currentContext() != nullptr;
}

void CChart3DPreview::DoneCurrent()
{
    if (m_gl && m_gl->context())
        m_gl->doneCurrent();
}

void CChart3DPreview::SetExtent(const D3DBox& box)
{
    m_box = box;
    const double dx = (box.maxX - box.minX) * XScale;
    const double dy = (box.maxY - box.minY) * YScale;
    const double dz = (box.maxZ - box.minZ) * ZScale;
    // The distances hang on the diagonal of the scaled box. Sides 3, 4 and 12 at unit scales give
    // d = 13, so the eye stands 26 away and the far plane at 110.5; DrawFrame puts the near plane
    // at 13 / 3. At zoom 1 the box then lies between 19.5 and 32.5 from the eye. Zoom is no part
    // of this, but a change of box or scales needs a new call.
    const double d = double(std::sqrt(float(dy * dy + dx * dx + dz * dz)));
    NearDistance = d;
    FarDistance = 8.5 * d;
    EyeDistance = 2.0 * d;
}

std::unique_ptr<C3DLayer> CChart3DPreview::SetPreviewLayer(std::unique_ptr<C3DLayer> layer)
{
    // A null layer changes nothing and returns null, so the current one cannot be removed this
    // way. Null also comes back when there was no earlier layer.
    if (!layer)
        return nullptr;
    // The earlier layer is handed to the caller, who then owns it and decides when it is
    // destroyed.
    std::unique_ptr<C3DLayer> before = std::move(m_layer);
    m_layer = std::move(layer);
    SetExtent(m_layer->GetExtent());
    Render();
    return before;
}

// For a layer changed in place: its extent may have moved, so the distances are renewed before the
// new frame.
void CChart3DPreview::RefreshPreviewLayer()
{
    if (!m_layer)
        return;
    SetExtent(m_layer->GetExtent());
    Render();
}

void CChart3DPreview::Render()
{
    // update() only schedules a paint, and Qt merges several requests into one. GrabFrame, by
    // contrast, renders at once.
    if (m_gl)
        m_gl->update();
}

QImage CChart3DPreview::GrabFrame() { return m_gl ? m_gl->grabFramebuffer() : QImage(); }

int CChart3DPreview::FramesDrawn() const { return m_gl ? m_gl->frames : 0; }

// Draws nothing here. DrawFrame calls it after the layer and before the axes, with the model
// transform and the lighting still on.
void CChart3DPreview::DrawExtra(const CVector3f& /*origin*/) {}

void CChart3DPreview::DrawFrame(int w, int h)
{
    // An empty surface has nothing to show, and a zero height would divide by zero in the aspect
    // ratio.
    if (w <= 0 || h <= 0)
        return;
    // A directional light along the eye axis, set before any transform.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {Light, Light, Light, 1.0f};
    const GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, light);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
    // OpenGL transforms the position by the modelview matrix in force at this call. With the
    // identity loaded the light stays fixed to the eye while the scene turns; set after the
    // rotations, it would turn with the layer.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // With colour material on, glColor sets the ambient and diffuse material, so coloured vertices
    // keep their colours under the light.
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glEnable(GL_AUTO_NORMAL);
    // The model transform contains scales, which change the length of normals; they are brought
    // back to unit length so that shading does not depend on zoom.
    glEnable(GL_NORMALIZE);

    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // glClear leaves the depth buffer alone while depth writing is off, so the mask must be on
    // before the clear below.
    glDepthMask(GL_TRUE);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glEnable(GL_TEXTURE_2D);

    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, double(w) / double(h), NearDistance / 3.0, FarDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();

    // Vertices meet these transforms in reverse order: centring, zoom, axis scales, a turn that
    // makes data Z point up on the screen, declination, inclination, and last the push away from
    // the eye. Changing the order would make the scene turn about a point other than the box
    // centre.
    glTranslated(0.0, 0.0, -EyeDistance);
    glRotated(Inclination, 1.0, 0.0, 0.0);
    glRotated(Declination, 0.0, 1.0, 0.0);
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glScaled(XScale, YScale, ZScale);
    glScaled(Zoom, Zoom, Zoom);
    const D3Point origin{m_box.minX, m_box.minY, m_box.minZ};
    // Drawing is relative to the minimum corner, so centring takes half the size and not the
    // middle coordinate: an X range of 100 to 150 moves by -25, not by -125.
    glTranslated(-(m_box.maxX - m_box.minX) / 2, -(m_box.maxY - m_box.minY) / 2, -(m_box.maxZ - m_box.minZ) / 2);

    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes filled faces slightly back in depth, so lines lying on them pass the depth test and
    // do not flicker.
    glPolygonOffset(1.0f, 1.0f);
    if (m_layer)
        m_layer->Draw(origin);
    DrawExtra(CVector3f{float(origin.x), float(origin.y), float(origin.z)});

    // The axes are drawn unlit, so their greys look the same from every angle.
    glDisable(GL_LIGHTING);
    DrawPreviewAxes(origin);
    glEnable(GL_LIGHTING);
    glPopMatrix();

    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
    glFlush();
}

void CChart3DPreview::DrawPreviewAxes(const D3Point& origin)
{
    // The axes are still tested against the layer's depth, so it can hide them, but they write
    // none themselves. The mask is switched on again at the end.
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    const PreviewAxesLayout layout = ComputePreviewAxes(m_box, Zoom);
    const D3DBox& l = layout.local;
    l.DrawWire(0xB4B4B4);

    const double k = layout.tickLength;
    const double sx = layout.spacing[0], sy = layout.spacing[1], sz = layout.spacing[2];
    // The slope of an arrow barb, for an angle of 0.2 radians to the shaft; about 0.203.
    const double barb = std::tan(0.2);
    glColor4f(0.5f, 0.5f, 0.5f, 0.99f);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    // The X axis runs past the box by a third of the spacing, and its barbs start halfway along
    // that piece. With a spacing of 6.25 it overshoots by 2.08 and the barbs begin 1.04 beyond the
    // box.
    const double a = sx / 3, hx = a * barb * XScale;
    glVertex3d(l.minX, l.minY, l.minZ);
    glVertex3d(l.maxX + a, l.minY, l.minZ);
    for (const double s : {-1.0, 1.0}) {
        glVertex3d(l.maxX + a / 2, l.minY + s * hx, l.minZ);
        glVertex3d(l.maxX + a, l.minY, l.minZ);
    }
    const double b = sy / 3, hy = b * barb * XScale * 0.5;
    glVertex3d(l.minX, l.minY, l.minZ);
    glVertex3d(l.minX, l.maxY + b, l.minZ);
    for (const double s : {-1.0, 1.0}) {
        glVertex3d(l.minX + s * hy, l.maxY + b / 2, l.minZ);
        glVertex3d(l.minX, l.maxY + b, l.minZ);
    }
    const double c = sz / 2.5, hz = c * barb * ZScale * 0.5;
    glVertex3d(l.minX, l.minY, l.minZ);
    glVertex3d(l.minX, l.minY, l.maxZ + c);
    for (const double s : {-1.0, 1.0}) {
        glVertex3d(l.minX + s * hz, l.minY, l.maxZ + c / 2);
        glVertex3d(l.minX, l.minY, l.maxZ + c);
    }
    glEnd();

    // Line width cannot change between glBegin and glEnd, so the thicker ticks need a batch of
    // their own.
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    for (const double v : layout.ticks[0]) {
        // Tick values are real coordinates and become local by subtracting the origin: 110 in a
        // box starting at 100 is drawn at 10. X and Z ticks point towards negative Y, Y ticks
        // towards negative X, all away from the box.
        glVertex3d(v - origin.x, l.minY, l.minZ);
        glVertex3d(v - origin.x, l.minY - k, l.minZ);
    }
    for (const double v : layout.ticks[1]) {
        glVertex3d(l.minX, v - origin.y, l.minZ);
        glVertex3d(l.minX - k, v - origin.y, l.minZ);
    }
    for (const double v : layout.ticks[2]) {
        glVertex3d(l.minX, l.minY, v - origin.z);
        glVertex3d(l.minX, l.minY - k, v - origin.z);
    }
    glEnd();
    glLineWidth(1.0f);

    // Titles and labels from the text cache: one image per text and size.
    glColor4f(0.1f, 0.1f, 0.1f, 1.0f);
    SelectGLFont(layout.titlePixels, 0, kPreviewFace);
    // The raster position takes on the colour current at this call, so the text colour has to be
    // set before it.
    glRasterPos3d(l.maxX + sx / 3, l.minY, l.minZ);
    DrawGLBitmapText(QStringLiteral(" "));
    DrawGLBitmapText(QStringLiteral("X"));
    glRasterPos3d(l.minX, l.maxY + sy / 2, l.minZ);
    DrawGLBitmapText(QStringLiteral("Y"));
    glRasterPos3d(l.minX, l.minY, l.maxZ + sz / 2);
    DrawGLBitmapText(QStringLiteral("Z"));

    SelectGLFont(layout.labelPixels, 0, kPreviewFace);
    for (size_t axis = 0; axis < 3; ++axis) {
        const QStringList& texts = layout.labels[axis];
        // Runs over the labels and not the ticks, so nothing is drawn or indexed when the zoom
        // left the label list empty.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // X and Z labels start two thirds of a tick length from the axis, Y labels four
            // thirds: for k = 3 that is 2 and 4.
            const double v = layout.ticks[axis][size_t(i)];
            if (axis == 0)
                glRasterPos3d(v - origin.x, l.minY - k / 1.5, l.minZ);
            else if (axis == 1)
                glRasterPos3d(l.minX - 2 * k / 1.5, v - origin.y, l.minZ);
            else
                glRasterPos3d(l.minX, l.minY - k / 1.5, v - origin.z);
            DrawGLBitmapText(texts[i]);
        }
    }
    glDepthMask(GL_TRUE);
}

void CChart3DPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        DragLast = event->position().toPoint();
        m_dragging = true;
    }
    event->accept();
}

void CChart3DPreview::mouseMoveEvent(QMouseEvent* event)
{
    // Moves count only after a left press in this widget, so a plain hover turns nothing.
    if (m_dragging) {
        const QPoint at = event->position().toPoint();
        TurnPreviewByDrag(DragLast, at, kDragPixelsPerDegree, Inclination, Declination);
        Render();
        // Stored after the turn, so each move adds just the step since the previous one; otherwise
        // earlier parts of the drag would be applied again.
        DragLast = at;
    }
    event->accept();
}

void CChart3DPreview::mouseReleaseEvent(QMouseEvent* event)
{
    // The release of another button during a drag does not end it.
    if (event->button() == Qt::LeftButton && m_dragging) {
        DragLast = QPoint(0, 0);
        m_dragging = false;
        Render();
    }
    event->accept();
}

void CChart3DPreview::wheelEvent(QWheelEvent* event)
{
    // A sideways wheel turns nothing here.
    if (ZoomPreviewByWheel(event->angleDelta().y(), kWheelStep, Zoom))
        Render();
    event->accept();
}

} // namespace zr::scene3d
