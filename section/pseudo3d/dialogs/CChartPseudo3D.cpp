/*
 * Draws a scene made from pseudo-3-D sections in an OpenGL child widget, or shows a notice where
 * OpenGL is absent. SetSections colours the cells, builds the scene and raises m_generation; the
 * next DrawFrame finds m_compiled out of step, compiles the display lists and textures, and later
 * frames replay them. Dragging and the wheel change the angles and Zoom, which enter through the
 * matrices, so they need a repaint but no new lists. Lists and textures belong to the GL context,
 * which must be current whenever they are made, drawn or deleted.
 */
#include "section/pseudo3d/dialogs/CChartPseudo3D.h"

#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/PreviewGlSurface.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/dialogs/CDlgPseudo3D.h"

#include <QByteArray>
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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zr::pseudo3d {

namespace {

constexpr double kChartDragPixelsPerDegree = 3.6;
constexpr double kChartWheelStep = 1.2;

// Red sits in the lowest byte of ref, then green, then blue: 0x0000FF80 gives red 128, green 255
// and blue 0.
void ChartColor(std::uint32_t ref, float alpha)
{
    glColor4f(float(ref & 0xFF) / 255.0f, float((ref >> 8) & 0xFF) / 255.0f, float((ref >> 16) & 0xFF) / 255.0f,
              alpha);
}

// Expects blending to be on and leaves it on. With grey set, the primitives' own colours are
// ignored and the points of a line are taken in separate pairs.
void EmitPrimitives(std::span<const ChartPrimitive> list, bool grey)
{
    // Runs of four-cornered polygons (the cells, 10^4 and more a section)
    // go into one batch of quadrilaterals: the same picture in one call.
    bool inQuads = false;
    for (const ChartPrimitive& p : list) {
        const bool quad = p.polygon && p.points.size() == 4;
        // OpenGL accepts neither glEnable nor another glBegin inside an open batch, so the batch
        // is closed before anything but a cell is drawn.
        if (inQuads && !quad) {
            glEnd();
            glEnable(GL_BLEND);
            inQuads = false;
        }
        // A colour change is allowed inside an open batch, so cells of different colours can still
        // share one.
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
        // Four points a, b, c, d of a line give the segments ab, bc and cd as a strip, but just ab
        // and cd in grey.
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

// A negative value means that no limit is imposed.
int g_chartStripTextureLimitForTest = -1;

// The widest and tallest strip texture the current context takes; 0 where
// it takes none (no context, or only power-of-two sizes).
int ChartStripTextureLimit()
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx)
        return 0;
    const auto version = ctx->format().version();
    // Textures of any size are part of OpenGL from 2.0 on; an older context needs the extension,
    // because a strip's width and height follow its cells and are rarely powers of two.
    if (version.first < 2 && !ctx->hasExtension(QByteArrayLiteral("GL_ARB_texture_non_power_of_two")))
        return 0;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The imposed limit can lower the context's own but not raise it.
    if (g_chartStripTextureLimitForTest >= 0)
        limit = std::min(limit, GLint(g_chartStripTextureLimitForTest));
    return std::max(limit, 0);
}

// A texture of the strip's cell colours (nearest texel: the exact colours),
// or 0 where the context cannot hold it; then the strip is drawn as cells.
unsigned MakeChartStripTexture(const ChartCellStrip& strip, int limit)
{
    // The length of the texel array is checked as well, since an upload takes four bytes for each
    // of width x height texels.
    if (strip.width < 1 || strip.height < 1 || strip.width > limit || strip.height > limit ||
        strip.texels.size() != std::size_t(strip.width) * std::size_t(strip.height) * 4)
        return 0;
    return zr::scene3d::MakeRgbaTexture2D(strip.width, strip.height, strip.texels.data(), true);
}

// The strips of a section: one textured quadrilateral per column, texels
// without a value discarded by the alpha test; a strip without a texture as
// one quadrilateral per cell with a value, as the cells would be drawn.
void EmitChartStrips(const std::vector<ChartCellStrip>& strips, const std::vector<unsigned>& textures)
{
    // Needs one entry in textures per strip, 0 where there is none. Textured strips go first and
    // the others in a second pass, so the texture state is set up and taken down at most once and
    // does not affect the plain quadrilaterals.
    glDisable(GL_BLEND);
    bool textured = false;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const ChartCellStrip& strip = strips[i];
        if (textures[i] == 0)
            continue;
        if (!textured) {
            glEnable(GL_TEXTURE_2D);
            // GL_REPLACE takes the texel's colour whatever glColor was last set. The alpha test
            // drops empty texels altogether, so they leave no depth behind that would hide what
            // lies beyond the gap.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.5f);
            textured = true;
        }
        // A texture cannot be bound inside glBegin and glEnd, hence one batch per strip.
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glBegin(GL_QUADS);
        for (std::size_t j = 0; j < strip.columns.size(); ++j) {
            // The middle of the column's texel across the whole column: no
            // neighbour's colour at its sides.
            const double s = (double(j) + 0.5) / double(strip.width);
            const auto& c = strip.columns[j];
            // Corners 0 and 1 of a column lie at the first texel row and corners 2 and 3 at the
            // last, matching the edges 0 to 3 and 1 to 2 that the plain cells below are divided
            // along.
            const double t[4] = {0.0, 0.0, 1.0, 1.0};
            for (int k = 0; k < 4; ++k) {
                glTexCoord2d(s, t[k]);
                glVertex3d(c[k][0], c[k][1], c[k][2]);
            }
        }
        glEnd();
    }
    // Modulation is the OpenGL default and is put back for whoever uses a texture next in this
    // context.
    if (textured) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_ALPHA_TEST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_2D);
    }
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const ChartCellStrip& strip = strips[i];
        if (textures[i] != 0)
            continue;
        glBegin(GL_QUADS);
        const std::size_t w = strip.columns.size();
        const double n = double(strip.height);
        for (std::size_t j = 0; j < w; ++j) {
            const auto& c = strip.columns[j];
            for (int k = 0; k < strip.height; ++k) {
                // Texels are stored row by row, four bytes each: with 10 columns, row 2 of column
                // 3 starts at byte (2 x 10 + 3) x 4 = 92. An alpha of 0 marks a cell without a
                // value.
                const std::uint8_t* texel = strip.texels.data() + (std::size_t(k) * w + j) * 4;
                if (texel[3] == 0)
                    continue;
                glColor4f(float(texel[0]) / 255.0f, float(texel[1]) / 255.0f, float(texel[2]) / 255.0f, 1.0f);
                // Row k fills the part k / n to (k + 1) / n of the column's length: of 4 rows, row
                // 1 runs from 0.25 to 0.5.
                const double f0 = double(k) / n, f1 = double(k + 1) / n;
                const auto at = [&](int from, int to, double f) {
                    glVertex3d(c[from][0] + (c[to][0] - c[from][0]) * f, c[from][1] + (c[to][1] - c[from][1]) * f,
                               c[from][2] + (c[to][2] - c[from][2]) * f);
                };
                // The corners go round the cell, along one side at f0 and back at f1; any other
                // order would make the quadrilateral cross itself.
                at(0, 3, f0);
                at(1, 2, f0);
                at(1, 2, f1);
                at(0, 3, f1);
            }
        }
        glEnd();
    }
    glEnable(GL_BLEND);
}

} // namespace

// The OpenGL half; the scene's display lists go with its context.
class Pseudo3DGLWidget : public zr::scene3d::PreviewGlSurface<CChartPseudo3D> {
public:
    explicit Pseudo3DGLWidget(CChartPseudo3D* owner) : PreviewGlSurface(owner) {}
    ~Pseudo3DGLWidget() override
    {
        // Lists and textures can be deleted only with their context current. The call goes back
        // into the owner, whose members must still exist, so the owner's destructor deletes this
        // widget itself instead of leaving it to the QWidget base, which runs after those members
        // are gone.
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
    // After this, either m_gl or m_panel is set, and the drawing methods test m_gl before using
    // it.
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

// The limit is shared by all charts and takes effect when lists are next compiled. A limit of 0
// makes every strip go out as separate cells.
void CChartPseudo3D::SetStripTextureLimitForTest(int limit) { g_chartStripTextureLimitForTest = limit; }

QString CChartPseudo3D::NoGlMessage()
{
    return zr::IsEnglish()
        ? QStringLiteral("OpenGL is not available on this display: the preview cannot be drawn. "
                         "Preview still checks the sections and Create still makes the map.")
        : QStringLiteral("此显示器上没有可用的 OpenGL：无法绘制预览。预览仍会检查剖面，生成仍可绘制图件。");
}

// A second call does nothing, as m_panel is already set.
void CChartPseudo3D::SwitchToPanel()
{
    if (m_panel)
        return;
    if (m_gl) {
        m_gl->hide();
        // Deletion is deferred because the call may come from one of the widget's own events,
        // which must be able to finish. m_gl is cleared at once so that nothing draws to it
        // meanwhile.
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
    // Mouse events pass through the label to the chart, so dragging still changes the angles and
    // reports them to the owner.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel = label;
    // The cast relies on the constructor having installed a QVBoxLayout before this is called.
    static_cast<QVBoxLayout*>(layout())->addWidget(label);
}

// The colours are applied to the sections themselves, before the scene is built from them. Null
// entries are skipped in that step.
void CChartPseudo3D::SetSections(std::vector<std::unique_ptr<Pseudo3DBase>>& sections)
{
    for (const std::unique_ptr<Pseudo3DBase>& s : sections)
        if (s)
            ApplyPseudo3DCellColors(*s);
    m_scene = BuildChartScene(sections, XScale, YScale, ZScale, TexturedColumns);
    // A new scene brings its own zoom and replaces the one set with the wheel, while the viewing
    // angles are kept.
    Zoom = m_scene.zoom;
    // The lists are only marked as outdated here, since the GL context need not be current;
    // DrawFrame compiles them when it is.
    ++m_generation;
    Render();
}

// Schedules a repaint instead of drawing, so several changes before the next paint cost one frame.
void CChartPseudo3D::Render()
{
    if (m_gl)
        m_gl->update();
}

QImage CChartPseudo3D::GrabFrame() { return m_gl ? m_gl->grabFramebuffer() : QImage(); }

// Draws immediately, outside the paint cycle, and returns false when there is no usable context.
// glFinish waits for the commands to complete, so the duration of the call covers the drawing.
bool CChartPseudo3D::DrawFrameNow()
{
    if (!m_gl || !m_gl->context() || !m_gl->isValid())
        return false;
    m_gl->makeCurrent();
    // The viewport is in device pixels: a width of 300 at a ratio of 1.5 gives 450.
    const qreal ratio = m_gl->devicePixelRatioF();
    DrawFrame(int(std::lround(m_gl->width() * ratio)), int(std::lround(m_gl->height() * ratio)));
    glFinish();
    m_gl->doneCurrent();
    return true;
}

int CChartPseudo3D::FramesDrawn() const { return m_gl ? m_gl->frames : 0; }

// The context that made the lists must be current. Clearing m_compiled marks the scene as not
// compiled.
void CChartPseudo3D::DeleteLists()
{
    for (unsigned list : m_lists)
        if (list != 0)
            glDeleteLists(list, 1);
    m_lists.clear();
    if (!m_textures.empty())
        glDeleteTextures(GLsizei(m_textures.size()), m_textures.data());
    m_textures.clear();
    m_compiled = 0;
}

// Makes one list per section and then one for the axes, after deleting the earlier ones so that
// repeated scenes do not pile up in the context.
void CChartPseudo3D::CompileLists()
{
    DeleteLists();
    const int textureLimit = ChartStripTextureLimit();
    static const std::vector<ChartCellStrip> noStrips;
    // The strips are drawn after the first stripsAt primitives: of 10 with stripsAt 3, three come
    // first, then the strips, then the other seven. The order shows, because the depth test lets a
    // later primitive replace an earlier one at equal depth.
    auto compile = [this](std::span<const ChartPrimitive> list, std::size_t stripsAt,
                          const std::vector<ChartCellStrip>& strips, const std::vector<unsigned>& textures,
                          bool grey) {
        const unsigned name = glGenLists(1);
        // A name of 0 means that OpenGL could not provide a list; that part of the scene is then
        // left out.
        if (name == 0)
            return;
        // Splitting a span beyond its end is undefined, so the position is limited to its length.
        stripsAt = std::min(stripsAt, list.size());
        glNewList(name, GL_COMPILE);
        glLineWidth(1.0f);
        EmitPrimitives(list.first(stripsAt), grey);
        if (!strips.empty())
            EmitChartStrips(strips, textures);
        EmitPrimitives(list.subspan(stripsAt), grey);
        glEndList();
        m_lists.push_back(name);
    };
    for (std::size_t i = 0; i < m_scene.sections.size(); ++i) {
        const std::vector<ChartCellStrip>& strips = i < m_scene.strips.size() ? m_scene.strips[i] : noStrips;
        const std::size_t stripsAt = i < m_scene.stripsAt.size() ? m_scene.stripsAt[i] : 0;
        std::vector<unsigned> textures;
        for (const ChartCellStrip& strip : strips) {
            // Textures are made before the list is opened, as an upload issued while compiling
            // would be recorded in the list. The local vector keeps the zeros so that it stays in
            // step with the strips; m_textures takes the real names for later deletion.
            textures.push_back(MakeChartStripTexture(strip, textureLimit));
            if (textures.back() != 0)
                m_textures.push_back(textures.back());
        }
        compile(m_scene.sections[i], stripsAt, strips, textures, false);
    }
    compile(m_scene.axes, 0, noStrips, {}, true);
    m_compiled = m_generation;
}

// Needs a current context and a size in device pixels. An empty size returns early, before
// anything is compiled.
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
    // The projection is parallel, so distance from the eye does not change sizes: cameraDistance
    // just places the scene between the planes, and Zoom does the enlarging.
    glOrtho(ortho[0], ortho[1], ortho[2], ortho[3], m_scene.nearBase / 3.0, m_scene.farPlane);

    // The rotation of the map (inclination about x after declination about
    // y after the quarter turn that stands z upright), about the centre.
    const double cx = (b.xmin + b.xmax) / 2, cy = (b.ymin + b.ymax) / 2, cz = (b.zmin + b.zmax) / 2;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A vertex meets these calls from the last to the first: it is moved to the centre, scaled,
    // stood upright, turned by the declination, then by the inclination, and moved back. Scaling
    // comes before turning so that the stretch follows the data axes. The quarter turn takes (0,
    // 0, 1) to (0, 1, 0), which points up on the screen.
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
    // Accepting equal depth lets a line drawn after a cell in the same plane show on top of it.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    // Smoothed polygon edges would let the background shine through the joints between
    // neighbouring cells.
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (unsigned list : m_lists)
        glCallList(list);

    // Texts from the cache of text images: one image per text and size.
    for (const ChartText& t : m_scene.texts) {
        // glRasterPos stores the current colour along with the position, so the colour has to be
        // set first.
        ChartColor(t.color, 1.0f);
        glRasterPos3d(t.x, t.y, t.z);
        zr::scene3d::SelectGLFont(t.height, 0, t.face);
        zr::scene3d::DrawGLBitmapText(t.text);
    }

    // The box of the bounds.
    glColor4f(0.5f, 0.5f, 0.5f, 0.99f);
    glBegin(GL_LINES);
    const double xs[2] = {b.xmin, b.xmax}, ys[2] = {b.ymin, b.ymax}, zs[2] = {b.zmin, b.zmax};
    // Each of the four passes adds one edge parallel to each axis, which makes the twelve edges of
    // the box.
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
        // The turn is computed from the step since LastPoint, which moves along below; without
        // that, every event would add the whole drag again.
        zr::scene3d::TurnPreviewByDrag(LastPoint, at, kChartDragPixelsPerDegree, Inclination, Declination);
        if (Owner)
            Owner->ShowViewAngles(Inclination, Declination);
        Render();
        LastPoint = at;
    }
    event->accept();
}

void CChartPseudo3D::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button leaves a drag with the left one running.
    if (event->button() == Qt::LeftButton && m_dragging) {
        LastPoint = QPoint(0, 0);
        m_dragging = false;
        Render();
    }
    event->accept();
}

void CChartPseudo3D::wheelEvent(QWheelEvent* event)
{
    // A repaint is requested only when the call reports true.
    if (zr::scene3d::ZoomPreviewByWheel(event->angleDelta().y(), kChartWheelStep, Zoom))
        Render();
    event->accept();
}

} // namespace zr::pseudo3d
