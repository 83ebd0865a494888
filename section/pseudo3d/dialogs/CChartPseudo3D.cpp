#include "section/pseudo3d/dialogs/CChartPseudo3D.h"

#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/PreviewGlSurface.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/dialogs/CDlgPseudo3D.h"

#include <QColor>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace zr::pseudo3d {

namespace {

constexpr double kChartDragPixelsPerDegree = 3.6;
constexpr double kChartWheelStep = 1.2;

void ChartColor(std::uint32_t ref, float alpha)
{
    glColor4f(float(ref & 0xFF) / 255.0f, float((ref >> 8) & 0xFF) / 255.0f, float((ref >> 16) & 0xFF) / 255.0f,
              alpha);
}

void EmitPrimitives(const std::vector<ChartPrimitive>& list, bool grey)
{
    // Runs of four-cornered polygons (the cells, 10^4 and more a section)
    // go into one batch of quadrilaterals: the same picture in one call.
    bool inQuads = false;
    for (const ChartPrimitive& p : list) {
        const bool quad = p.polygon && p.points.size() == 4;
        if (inQuads && !quad) {
            glEnd();
            glEnable(GL_BLEND);
            inQuads = false;
        }
        if (grey)
            glColor4f(0.5f, 0.5f, 0.5f, 0.99f);
        else
            ChartColor(p.color, 1.0f);
        if (quad) {
            if (!inQuads) {
                // Opaque cells need no blending; lines keep it for smoothing.
                glDisable(GL_BLEND);
                glBegin(GL_QUADS);
                inQuads = true;
            }
            for (const auto& q : p.points)
                glVertex3d(q[0], q[1], q[2]);
            continue;
        }
        glBegin(p.polygon ? GL_POLYGON : (grey ? GL_LINES : GL_LINE_STRIP));
        for (const auto& q : p.points)
            glVertex3d(q[0], q[1], q[2]);
        glEnd();
    }
    if (inQuads) {
        glEnd();
        glEnable(GL_BLEND);
    }
}

} // namespace

// The OpenGL half; the scene's display lists go with its context.
class Pseudo3DGLWidget : public zr::scene3d::PreviewGlSurface<CChartPseudo3D> {
public:
    explicit Pseudo3DGLWidget(CChartPseudo3D* owner) : PreviewGlSurface(owner) {}
    ~Pseudo3DGLWidget() override
    {
        if (IsReady() && context()) {
            makeCurrent();
            m_owner->DeleteLists();
            doneCurrent();
        }
    }
};

CChartPseudo3D::CChartPseudo3D(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(240, 180);
    // A GL widget on a display without OpenGL takes the program down: the
    // probe decides once, before any is made.
    zr::scene3d::Probe3DGl();
    if (zr::scene3d::Is3DGlAvailable()) {
        m_gl = new Pseudo3DGLWidget(this);
        layout->addWidget(m_gl);
    } else {
        SwitchToPanel();
    }
}

CChartPseudo3D::~CChartPseudo3D()
{
    // The GL widget deletes the lists in its own context first.
    delete m_gl;
    m_gl = nullptr;
}

QString CChartPseudo3D::NoGlMessage()
{
    return zr::IsEnglish()
        ? QStringLiteral("OpenGL is not available on this display: the preview cannot be drawn. "
                         "Preview still checks the sections and Create still makes the map.")
        : QStringLiteral("此显示器上没有可用的 OpenGL：无法绘制预览。预览仍会检查剖面，生成仍可绘制图件。");
}

void CChartPseudo3D::SwitchToPanel()
{
    if (m_panel)
        return;
    if (m_gl) {
        m_gl->hide();
        m_gl->deleteLater();
        m_gl = nullptr;
    }
    auto* label = new QLabel(NoGlMessage(), this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setMargin(12);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(0xB4, 0xB4, 0xB4));
    palette.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel = label;
    static_cast<QVBoxLayout*>(layout())->addWidget(label);
}

void CChartPseudo3D::SetSections(std::vector<std::unique_ptr<Pseudo3DBase>>& sections)
{
    for (const std::unique_ptr<Pseudo3DBase>& s : sections)
        if (s)
            ApplyPseudo3DCellColors(*s);
    m_scene = BuildChartScene(sections, XScale, YScale, ZScale);
    Zoom = m_scene.zoom;
    ++m_generation;
    Render();
}

void CChartPseudo3D::Render()
{
    if (m_gl)
        m_gl->update();
}

QImage CChartPseudo3D::GrabFrame() { return m_gl ? m_gl->grabFramebuffer() : QImage(); }

bool CChartPseudo3D::DrawFrameNow()
{
    if (!m_gl || !m_gl->context() || !m_gl->isValid())
        return false;
    m_gl->makeCurrent();
    const qreal ratio = m_gl->devicePixelRatioF();
    DrawFrame(int(std::lround(m_gl->width() * ratio)), int(std::lround(m_gl->height() * ratio)));
    glFinish();
    m_gl->doneCurrent();
    return true;
}

int CChartPseudo3D::FramesDrawn() const { return m_gl ? m_gl->frames : 0; }

void CChartPseudo3D::DeleteLists()
{
    for (unsigned list : m_lists)
        if (list != 0)
            glDeleteLists(list, 1);
    m_lists.clear();
    m_compiled = 0;
}

void CChartPseudo3D::CompileLists()
{
    DeleteLists();
    auto compile = [this](const std::vector<ChartPrimitive>& list, bool grey) {
        const unsigned name = glGenLists(1);
        if (name == 0)
            return;
        glNewList(name, GL_COMPILE);
        glLineWidth(1.0f);
        EmitPrimitives(list, grey);
        glEndList();
        m_lists.push_back(name);
    };
    for (const std::vector<ChartPrimitive>& section : m_scene.sections)
        compile(section, false);
    compile(m_scene.axes, true);
    m_compiled = m_generation;
}

void CChartPseudo3D::DrawFrame(int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    if (m_compiled != m_generation)
        CompileLists();
    const ChartBounds& b = m_scene.bounds;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const std::array<double, 4> ortho = ChartOrtho(b, w, h);
    glOrtho(ortho[0], ortho[1], ortho[2], ortho[3], m_scene.nearBase / 3.0, m_scene.farPlane);

    // The rotation of the map (inclination about x after declination about
    // y after the quarter turn that stands z upright), about the centre.
    const double cx = (b.xmin + b.xmax) / 2, cy = (b.ymin + b.ymax) / 2, cz = (b.zmin + b.zmax) / 2;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -m_scene.cameraDistance);
    glTranslated(cx, cy, cz);
    glRotated(Inclination, 1.0, 0.0, 0.0);
    glRotated(Declination, 0.0, 1.0, 0.0);
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glScaled(Zoom, Zoom, Zoom);
    glScaled(XScale, YScale, ZScale);
    glTranslated(-cx, -cy, -cz);

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (unsigned list : m_lists)
        glCallList(list);

    // Texts from the cache of text images: one image per text and size.
    for (const ChartText& t : m_scene.texts) {
        ChartColor(t.color, 1.0f);
        glRasterPos3d(t.x, t.y, t.z);
        zr::scene3d::SelectGLFont(t.height, 0, t.face);
        zr::scene3d::DrawGLBitmapText(t.text);
    }

    // The box of the bounds.
    glColor4f(0.5f, 0.5f, 0.5f, 0.99f);
    glBegin(GL_LINES);
    const double xs[2] = {b.xmin, b.xmax}, ys[2] = {b.ymin, b.ymax}, zs[2] = {b.zmin, b.zmax};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            glVertex3d(b.xmin, ys[i], zs[j]);
            glVertex3d(b.xmax, ys[i], zs[j]);
            glVertex3d(xs[i], b.ymin, zs[j]);
            glVertex3d(xs[i], b.ymax, zs[j]);
            glVertex3d(xs[i], ys[j], b.zmin);
            glVertex3d(xs[i], ys[j], b.zmax);
        }
    glEnd();
    glFlush();
    glDisable(GL_LINE_SMOOTH);
}

void CChartPseudo3D::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        LastPoint = event->position().toPoint();
        m_dragging = true;
    }
    event->accept();
}

void CChartPseudo3D::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const QPoint at = event->position().toPoint();
        Declination += (at.x() - LastPoint.x()) / kChartDragPixelsPerDegree;
        Inclination += (at.y() - LastPoint.y()) / kChartDragPixelsPerDegree;
        if (Owner)
            Owner->ShowViewAngles(Inclination, Declination);
        Render();
        LastPoint = at;
    }
    event->accept();
}

void CChartPseudo3D::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        LastPoint = QPoint(0, 0);
        m_dragging = false;
        Render();
    }
    event->accept();
}

void CChartPseudo3D::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        Zoom = delta > 0 ? Zoom * kChartWheelStep : Zoom / kChartWheelStep;
        Render();
    }
    event->accept();
}

} // namespace zr::pseudo3d
