// Survey data in 3-D maps benchmark:
//  (a) line paths built from a database of 10^7 rows in 2,000 lines, over
//      the engine's bulk reads of the same X, Y and Z columns;
//  (b) a frame of a 3-D view holding line paths of 10^6 vertices (1600 x
//      1000, 4x multisampling, the layer alone), over a bare GL widget
//      drawing the same strips from one vertex buffer with the same camera
//      and line state;
//  (c) a frame of a 3-D view holding 10^4 XYZ labels, over the same 10^4
//      textured quads drawn from one prepared texture atlas with plain GL
//      calls in the same widget size.
// Each figure is the best of 3 runs in this process, ours and the floor's
// taken in turns. Parts named on the command line ("b") run alone. The last
// line is the summary the tooling reads. Runs under a display with OpenGL
// (Xvfb). ZR_BENCH_FRAMES=<folder> saves the last frames of (b) and (c)
// there, to see that both drew the same picture.
#include "bench/bench_survey_db.h"
#include "bench/map_view_bench.h"
#include "bench/scene3d_bench_gl.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLinePath.h"
#include "scene3d/layers/C3DXYZLabel.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DFrameSetup.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include <QDir>
#include <QMainWindow>
#include <QOpenGLBuffer>
#include <QString>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace scene3ddatabench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;
using zr::scene3d::C3DCamera;
using zr::scene3d::C3DLinePath;
using zr::scene3d::C3DXYZLabel;
using zr::scene3d::D3DBox;
using zr::scene3d::D3Point;

// Times the program's line path and label layers against plain code doing the same work, and
// returns our time divided by the other. The build part writes a survey database, then reopens it
// in each run for a bulk read and for a layer build. The two frame parts put a synthetic layer in
// a document's scene, show it in a plain view, and copy its data and the view's camera into a bare
// GL widget. That widget uploads its copy on its first paint, and the copy is released while its
// context is current, before the windows go. A part that cannot be measured returns -1.
constexpr int kRuns = 3;
// With these counts a frame part draws 2 + 3 x 10 = 32 frames each way, and ViewAgainstFloorMs
// fails the part if the view drew another number.
constexpr int kWarmUps = 2;
constexpr int kFrames = 10;
constexpr double kLineSpacing = 50.0;
constexpr double kSampleSpacing = 2.0;

// ---- (a) -------------------------------------------------------------------

constexpr int kBuildLines = 2000;
constexpr int kBuildRows = 5000; // 2,000 x 5,000 = 10^7 rows

// East-west lines flown in turns, at a flight height that follows the
// ground, with a null reading now and then.
bool WriteSurvey(ZrDataBase& db, const QString& path, int& z)
{
    BenchSurveyColumns columns;
    if (!BenchCreateSurveyDb(db, path, "(a) ", columns, QStringLiteral("Z")))
        return false;
    // The Z column's index is handed back because the caller uses it on the database after
    // reopening it, whereas X and Y are asked of the database itself.
    z = columns.value;
    // One set of buffers serves all the lines. Each pass overwrites every element, so nothing
    // carries over from the line before.
    std::vector<double> xs(kBuildRows), ys(kBuildRows), zs(kBuildRows);
    db.BeginBulkChange();
    for (int l = 0; l < kBuildLines; ++l) {
        ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(1000 + 10 * l)));
        for (int i = 0; i < kBuildRows; ++i) {
            const int s = l % 2 ? kBuildRows - 1 - i : i;
            xs[std::size_t(i)] = mapbench::kOriginX + kSampleSpacing * s + std::sin(s * 0.01);
            ys[std::size_t(i)] = mapbench::kOriginY + kLineSpacing * l + std::cos(s * 0.013);
            zs[std::size_t(i)] = (i + l) % 997 == 0 ? ZR_NULL_VALUE : 120.0 + 30.0 * std::sin(s * 0.002 + l * 0.1);
        }
        line->GetChannel(columns.x)->SetChannelData(xs.data(), kBuildRows);
        line->GetChannel(columns.y)->SetChannelData(ys.data(), kBuildRows);
        line->GetChannel(z)->SetChannelData(zs.data(), kBuildRows);
        // The line just added is taken to be the last one. It has to be selected before the save,
        // since ReadColumns passes over unselected lines.
        db.SelectLine(db.GetLineCount() - 1, true);
    }
    db.EndBulkChange();
    return BenchSaveSurveyDb(db, path, "(a) ");
}

// The peer: every selected line's X, Y and Z columns read whole into
// buffers at hand.
double ReadColumns(ZrDataBase& db, int z)
{
    const int x = db.GetXIndex(), y = db.GetYIndex();
    std::vector<double> xs, ys, zs;
    double sum = 0.0;
    for (int e = 0; e < db.GetLineCount(); ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        // X's point count sizes the reads of all three columns. That holds here because
        // WriteSurvey gives each of them kBuildRows values.
        const int n = line->GetChannel(x)->GetChannelPointCount();
        // Resizing to the same length allocates nothing, so after the first line the loop costs
        // little beyond the reads themselves.
        xs.resize(std::size_t(n));
        ys.resize(std::size_t(n));
        zs.resize(std::size_t(n));
        line->GetChannel(x)->GetChannelData(xs.data(), n);
        line->GetChannel(y)->GetChannelData(ys.data(), n);
        line->GetChannel(z)->GetChannelData(zs.data(), n);
        // One value of each column goes into the sum, so the reads have a result that is used. The
        // test keeps an empty line from indexing empty buffers.
        if (n > 0)
            sum += xs[0] + ys[std::size_t(n) - 1] + zs[0];
    }
    return sum;
}

// Writes the survey once, then in each run times ReadColumns and BuildFromDatabase on separately
// opened databases. The best time of each is kept, and the result is build time over read time.
double LinePathBuildVsRead(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("data3d.zdb"));
    int z = -1;
    {
        // This database is gone at the end of the block, so the runs below start from the saved
        // file and not from the object that wrote it.
        ZrDataBase db;
        const auto t0 = Clock::now();
        if (!WriteSurvey(db, path, z))
            return -1.0;
        std::fprintf(stderr, "(a) wrote %d lines of %d rows in %.1f s\n", kBuildLines, kBuildRows,
                     SecondsSince(t0));
    }
    // Both read a freshly opened database each run, as a user's build does.
    double ours = std::numeric_limits<double>::infinity(), peer = ours;
    std::size_t points = 0;
    double checksum = 0.0;
    std::unique_ptr<C3DLinePath> kept;
    for (int run = 0; run < kRuns; ++run) {
        {
            ZrDataBase db;
            if (!db.ReadFile(path)) {
                std::fprintf(stderr, "(a) cannot read %s\n", qPrintable(path));
                return -1.0;
            }
            // The clock starts once the file is open. Opening is left out of both figures, so they
            // compare column reads with a build made from the same columns.
            const auto t = Clock::now();
            checksum += ReadColumns(db, z);
            peer = std::min(peer, SecondsSince(t));
        }
        // Each run starts from the same memory: the last run's layer goes first.
        kept.reset();
        ZrDataBase db;
        if (!db.ReadFile(path))
            return -1.0;
        auto layer = std::make_unique<C3DLinePath>();
        layer->XChannel = db.GetXIndex();
        layer->YChannel = db.GetYIndex();
        layer->ZChannel = z;
        layer->DrawLabel = 1;
        layer->LabelFormat = 3;
        // Setting the layer's channels and options is not timed, only the build.
        const auto t = Clock::now();
        if (!layer->BuildFromDatabase(&db)) {
            std::fprintf(stderr, "(a) the build failed\n");
            return -1.0;
        }
        ours = std::min(ours, SecondsSince(t));
        // The count starts again each run, so the check after the loop sees the last layer alone
        // and not the sum of three.
        points = 0;
        for (int c = 0; c < layer->GetCurveCount(); ++c)
            points += std::size_t(layer->GetCurvePointCount(c));
        kept = std::move(layer);
    }
    const std::size_t expected = std::size_t(kBuildLines) * kBuildRows;
    // Checks that the build lost no more than the null rows. Of 10^7 rows, 10^7 / 997 = 10,030
    // nulls and one spare per line (2,000) may be missing, so 9,987,970 points is the least
    // accepted. The spare covers lines with six nulls. Adding on the left avoids a subtraction
    // that could wrap in unsigned arithmetic.
    if (points + expected / 997 + kBuildLines < expected || points > expected) {
        std::fprintf(stderr, "(a) the layer holds %zu points of %zu rows\n", points, expected);
        return -1.0;
    }
    std::fprintf(stderr, "(a) %zu points: build %.3f s, bulk reads %.3f s (checksum %.0f)\n", points, ours, peer,
                 checksum);
    // A read too short for the clock would give zero, and the test turns that into "not measured"
    // instead of a division by zero.
    return peer > 0 ? ours / peer : -1.0;
}

// ---- (b) -------------------------------------------------------------------

constexpr int kFrameLines = 1000;
constexpr int kFramePoints = 1000; // 10^6 vertices
constexpr double kArea = 20000.0;

// Fills the layer curve by curve without a database, so name, colour, width and extent are set by
// hand.
std::unique_ptr<C3DLinePath> MakeLinePaths()
{
    auto layer = std::make_unique<C3DLinePath>();
    layer->SetName(QStringLiteral("Line_Survey"));
    // The low byte is red, as LinePathFrameVsFloor unpacks it: red 0x80, green 0x40, blue 0.
    layer->LineColor = 0x004080;
    layer->LineWidth = 1.0;
    layer->Smooth = 0;
    // Points have kFramePoints - 1 gaps between them, so a strip ends exactly at kArea with a step
    // of about 20.02. Lines are 20 apart, and the last lies at 19,980.
    const double step = kArea / (kFramePoints - 1), spacing = kArea / kFrameLines;
    for (int l = 0; l < kFrameLines; ++l) {
        auto curve = std::make_unique<zr::scene3d::C3DCurve>();
        for (int i = 0; i < kFramePoints; ++i) {
            const int s = l % 2 ? kFramePoints - 1 - i : i;
            curve->AddPoint({mapbench::kOriginX + step * s, mapbench::kOriginY + spacing * l + 5 * std::sin(s * 0.05),
                             150.0 + 60.0 * std::sin(s * 0.004 + l * 0.02) + 20.0 * std::cos(l * 0.05)});
        }
        layer->AddCurve(std::move(curve));
    }
    // The box takes the maximum before the minimum on each axis. Its heights are the limits of the
    // formula above: 150 + 60 + 20 = 230 and 150 - 60 - 20 = 70.
    layer->Extent = D3DBox(mapbench::kOriginX + kArea, mapbench::kOriginX, mapbench::kOriginY + kArea,
                           mapbench::kOriginY, 230.0, 70.0);
    return layer;
}

// The floor's copy of the strips in one vertex buffer.
struct StripsGl {
    // Created on the first paint and destroyed explicitly by LinePathFrameVsFloor, because freeing
    // a GL buffer needs a current context that shares it.
    QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
    std::vector<GLint> first;
    std::vector<GLsizei> count;
    float colour[3] = {0, 0, 0};
    double width = 1;

    // Called on every paint but does its work once, with the widget's context current. Strip
    // starts and lengths are converted here to the types glDrawArrays takes, so Draw converts
    // nothing.
    void Upload(const zr::scene3d::LinePathGeometry& g)
    {
        if (vertices.isCreated())
            return;
        vertices.create();
        vertices.bind();
        vertices.allocate(g.vertices.data(), int(g.vertices.size() * sizeof(float)));
        vertices.release();
        first.assign(g.first.begin(), g.first.end());
        count.assign(g.count.begin(), g.count.end());
    }
    // glVertexPointer takes its offset from the buffer bound at that moment, so the bind has to
    // come first. The null pointer means offset 0, as the buffer holds nothing but tightly packed
    // positions.
    void Draw()
    {
        glColor4f(colour[0], colour[1], colour[2], 1.0f);
        glLineWidth(GLfloat(width));
        vertices.bind();
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        for (std::size_t s = 0; s < first.size(); ++s)
            glDrawArrays(GL_LINE_STRIP, first[s], count[s]);
        glDisableClientState(GL_VERTEX_ARRAY);
        vertices.release();
    }
};

// The view's frame set-up the floors share: its camera, clear and state.
void BeginFloorFrame(const C3DCamera& camera, const D3DBox& box, int w, int h)
{
    zr::scene3d::Setup3DProjection(camera, w, h);
    glDisable(GL_LIGHTING);
    // Smoothed lines and label texels carry their coverage in alpha, so without blending their
    // soft edges would come out solid.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // While multisampling is on, GL ignores GL_LINE_SMOOTH, and StripsFloor's smoothed lines would
    // be drawn another way.
    glDisable(GL_MULTISAMPLE);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    zr::scene3d::Apply3DCameraTransform(camera, box);
}

// Draws the line strips with the view's camera. Geometry and GL copy are held by reference and
// must outlive the widget; LinePathFrameVsFloor declares both before the window that owns it, so
// they are destroyed after it. Box and camera are copies, so later changes to the view do not
// reach this widget.
class StripsFloor : public scene3dbenchgl::FloorWidgetBase {
public:
    StripsFloor(const zr::scene3d::LinePathGeometry& geometry, const D3DBox& box, StripsGl& gl,
                const C3DCamera& camera)
        : m_geometry(geometry), m_box(box), m_gl(gl), m_camera(camera)
    {
    }

protected:
    void paintGL() override
    {
        // The viewport is in physical pixels: a widget 1600 wide at a pixel ratio of 2 needs 3200.
        BeginFloorFrame(m_camera, m_box, int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF()));
        // The layer's line state: smoothed lines, fastest.
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
        m_gl.Upload(m_geometry);
        m_gl.Draw();
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }

private:
    const zr::scene3d::LinePathGeometry& m_geometry;
    D3DBox m_box;
    StripsGl& m_gl;
    C3DCamera m_camera;
};

// The view alone: no cursor, border or axes, only the layer's pass.
zr::scene3d::C3DView* ShowPlainView(QMainWindow& window, scene3dbenchgl::BenchDoc& doc, const char* part)
{
    zr::scene3d::C3DView* view = scene3dbenchgl::ShowGlView(window, doc, part);
    if (!view)
        return nullptr;
    // These are changed once the view is shown, and FitAndRedraw then refits it without them.
    // Callers copy the camera after this function returns, so the floor gets the fitted one.
    view->DisplaySettings.ShowNavigationCursor = false;
    view->DisplaySettings.ShowBorder = false;
    view->DisplaySettings.ShowAxis = false;
    view->FitAndRedraw();
    return view;
}

// Compares the view's line path frame with StripsFloor drawing the same geometry. The view comes
// first because the floor needs its camera.
double LinePathFrameVsFloor(const QString&)
{
    if (!zr::scene3d::Probe3DGl()) {
        std::fprintf(stderr, "(b): no OpenGL on this display\n");
        return -1.0;
    }
    scene3dbenchgl::BenchDoc doc;
    auto* lines = static_cast<C3DLinePath*>(doc.scene->GetLayer(doc.scene->AddLayer(MakeLinePaths())));
    // A copy of the layer's geometry, which StripsFloor refers to for as long as it lives.
    const zr::scene3d::LinePathGeometry geometry = lines->Geometry();
    const std::size_t vertexCount = geometry.vertices.size() / 3;
    // Three floats make a vertex, and 1,000 lines of 1,000 points give exactly 10^6, so one
    // dropped point fails the part.
    if (vertexCount < 1000000) {
        std::fprintf(stderr, "(b): the layer holds %zu vertices\n", vertexCount);
        return -1.0;
    }
    const D3DBox sceneBox = doc.scene->GetExtent(false);
    StripsGl gl;
    // For 0x004080 this gives 128/255 = 0.50 red, 64/255 = 0.25 green and no blue.
    gl.colour[0] = float(lines->LineColor & 0xFF) / 255.0f;
    gl.colour[1] = float((lines->LineColor >> 8) & 0xFF) / 255.0f;
    gl.colour[2] = float((lines->LineColor >> 16) & 0xFF) / 255.0f;
    gl.width = lines->LineWidth;

    QMainWindow viewWindow;
    zr::scene3d::C3DView* view = ShowPlainView(viewWindow, doc, "(b)");
    if (!view)
        return -1.0;
    zr::scene3d::C3DGLWidget* glWidget = view->GlWidget();
    const C3DCamera camera = view->Camera();

    QMainWindow floorWindow;
    auto* floor = new StripsFloor(geometry, sceneBox, gl, camera);
    floorWindow.setCentralWidget(floor);
    if (!scene3dbenchgl::ShowExposed(floorWindow, "(b)"))
        return -1.0;
    // The difference printed below covers the warm-up frames as well as the timed ones. It tells
    // whether the view redrew compiled lists or kept making them.
    const int compilesBefore = lines->CompileCount();
    double ours = 0, bare = 0;
    if (!scene3dbenchgl::ViewAgainstFloorMs(*view, *floor, "(b)", QStringLiteral("linepath_"), kWarmUps, kFrames,
                                            kRuns, ours, bare))
        return -1.0;
    std::fprintf(stderr,
                 "(b) %zu vertices in %zu strips, %dx%d, %d samples, %d list compiles while timed: view %.1f ms, "
                 "bare widget %.1f ms per frame\n",
                 vertexCount, geometry.first.size(), glWidget->width(), glWidget->height(),
                 scene3dbenchgl::FboSamples(*glWidget), lines->CompileCount() - compilesBefore, ours, bare);
    // The buffer can be freed only with a context current, so this precedes the end of the floor's
    // window.
    floor->makeCurrent();
    gl.vertices.destroy();
    floor->doneCurrent();
    // takeCentralWidget hands the view over to the caller, hence the delete. The view goes while
    // the document it shows still exists.
    delete viewWindow.takeCentralWidget();
    return bare > 0 ? ours / bare : -1.0;
}

// ---- (c) -------------------------------------------------------------------

constexpr int kLabels = 10000;
// Used for the layer and for the floor's atlas, so both draw text of the same size.
constexpr int kLabelPixels = 15;

std::unique_ptr<C3DXYZLabel> MakeLabels()
{
    auto layer = std::make_unique<C3DXYZLabel>();
    layer->SetName(QStringLiteral("Labeling _Mag"));
    layer->LabelColor = 0x000080;
    layer->LabelSize = kLabelPixels;
    std::vector<D3Point> points;
    std::vector<QString> texts;
    points.reserve(kLabels);
    texts.reserve(kLabels);
    // Stations on a 100 x 100 grid, each with its own reading.
    for (int k = 0; k < kLabels; ++k) {
        // Label 257 becomes column 57 of row 2, at 11,400 east and 400 north of the origin.
        const int i = k % 100, j = k / 100;
        points.push_back({mapbench::kOriginX + 200.0 * i, mapbench::kOriginY + 200.0 * j,
                          100.0 + 40.0 * std::sin(i * 0.1) * std::cos(j * 0.1)});
        // Readings lie between 49,700 and 50,300, rounded to a tenth before they become text.
        texts.push_back(C3DXYZLabel::ValueText(std::round((50000.0 + 300.0 * std::sin(k * 0.37)) * 10.0) / 10.0));
    }
    layer->SetLabels(std::move(points), std::move(texts));
    return layer;
}

// The floor's labels: one atlas texture made once, and per frame every
// label projected with GLU and drawn as a quad in window pixels.
struct LabelsGl {
    // Entry k belongs to point k, so the two lists must keep the same order and length.
    zr::scene3d::LabelAtlas atlas;
    std::vector<D3Point> points; // relative to the scene box's minimum corner
    GLuint texture = 0;

    // GL does not hand out 0 as a texture name, so 0 marks "not made yet". The first page alone is
    // sent, which is why LabelsFrameVsFloor insists on exactly one.
    void Upload()
    {
        if (texture)
            return;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const QImage& page = atlas.pages.front();
        // GL reads four bytes a pixel in the order red, green, blue, alpha, so the page has to be
        // laid out that way.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, page.width(), page.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     page.constBits());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void Draw()
    {
        GLdouble mv[16], pr[16];
        GLint vp[4];
        // The camera's matrices are read before the identity replaces them, because gluProject
        // below needs them to place the points.
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // One unit is one window pixel. A near plane of 0 and a far plane of -1 keep the projected
        // depth as it is: wz = 0.25 becomes 2 x 0.25 - 1 = -0.5, which is stored as depth 0.25
        // again.
        glOrtho(vp[0], vp[0] + vp[2], vp[1], vp[1] + vp[3], 0.0, -1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        // Labels are tested against depth but do not write it, so the clear parts of one quad
        // cannot cut holes in the label behind it.
        glDepthMask(GL_FALSE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // White leaves the atlas colours as they are when modulated, and the alpha makes the text
        // very slightly transparent.
        glColor4f(1, 1, 1, 0.99f);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBegin(GL_QUADS);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const zr::scene3d::LabelAtlas::Entry& e = atlas.entries[k];
            GLdouble wx = 0, wy = 0, wz = 0;
            // A label that is not on page 0, or that gluProject cannot place, is left out and the
            // loop goes on.
            if (e.page != 0 || !gluProject(points[k].x, points[k].y, points[k].z, mv, pr, vp, &wx, &wy, &wz))
                continue;
            // The text starts at its point and is centred on it vertically: 60 x 16 pixels at
            // (100, 200) cover x 100 to 160 and y 192 to 208.
            const double x0 = wx, x1 = wx + e.width, y0 = wy - e.height / 2, y1 = wy + e.height / 2;
            // The image's first row is the top of the text while window y grows upwards, so t0
            // goes with the upper edge y1.
            glTexCoord2f(e.s0, e.t0);
            glVertex3d(x0, y1, wz);
            glTexCoord2f(e.s1, e.t0);
            glVertex3d(x1, y1, wz);
            glTexCoord2f(e.s1, e.t1);
            glVertex3d(x1, y0, wz);
            glTexCoord2f(e.s0, e.t1);
            glVertex3d(x0, y0, wz);
        }
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        // glClear obeys the depth mask too. Left off, it would keep this frame's depths through
        // the clear in the next BeginFloorFrame.
        glDepthMask(GL_TRUE);
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
};

// Draws the labels with the view's camera. LabelsGl is held by reference and has to outlive the
// widget, as it does in LabelsFrameVsFloor, where it is declared before the window.
class LabelsFloor : public scene3dbenchgl::FloorWidgetBase {
public:
    LabelsFloor(const D3DBox& box, LabelsGl& gl, const C3DCamera& camera) : m_box(box), m_gl(gl), m_camera(camera) {}

protected:
    void paintGL() override
    {
        BeginFloorFrame(m_camera, m_box, int(width() * devicePixelRatioF()), int(height() * devicePixelRatioF()));
        // Needs the current context a paint provides. The texture is made on the first paint, so
        // later frames only draw.
        m_gl.Upload();
        m_gl.Draw();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }

private:
    D3DBox m_box;
    LabelsGl& m_gl;
    C3DCamera m_camera;
};

// Compares the view's label frame with LabelsFloor. The floor's atlas is built up front from the
// layer's own texts and colour, so its frames hold no text rendering.
double LabelsFrameVsFloor(const QString&)
{
    if (!zr::scene3d::Probe3DGl()) {
        std::fprintf(stderr, "(c): no OpenGL on this display\n");
        return -1.0;
    }
    scene3dbenchgl::BenchDoc doc;
    auto* labels = static_cast<C3DXYZLabel*>(doc.scene->GetLayer(doc.scene->AddLayer(MakeLabels())));
    const D3DBox sceneBox = doc.scene->GetExtent(false);
    LabelsGl gl;
    gl.atlas = zr::scene3d::BuildLabelAtlas(labels->GetLabelTexts(), QStringLiteral("Arial"), kLabelPixels,
                                            std::uint32_t(labels->LabelColor), 4096);
    if (gl.atlas.pages.size() != 1) {
        std::fprintf(stderr, "(c): the labels fill %zu atlas pages\n", gl.atlas.pages.size());
        return -1.0;
    }
    // Points are appended in the layer's order, the same order in which the texts went into the
    // atlas.
    for (const D3Point& p : labels->GetLabelPoints())
        gl.points.push_back({p.x - sceneBox.minX, p.y - sceneBox.minY, p.z - sceneBox.minZ});

    QMainWindow viewWindow;
    zr::scene3d::C3DView* view = ShowPlainView(viewWindow, doc, "(c)");
    if (!view)
        return -1.0;
    zr::scene3d::C3DGLWidget* glWidget = view->GlWidget();
    const C3DCamera camera = view->Camera();
    QMainWindow floorWindow;
    auto* floor = new LabelsFloor(sceneBox, gl, camera);
    floorWindow.setCentralWidget(floor);
    if (!scene3dbenchgl::ShowExposed(floorWindow, "(c)"))
        return -1.0;
    // Read after the view is shown, so an atlas made for its first frames is not counted as built
    // while timed.
    const int atlasBefore = labels->AtlasBuildCount();
    double ours = 0, bare = 0;
    if (!scene3dbenchgl::ViewAgainstFloorMs(*view, *floor, "(c)", QStringLiteral("labels_"), kWarmUps, kFrames, kRuns,
                                            ours, bare))
        return -1.0;
    std::fprintf(stderr,
                 "(c) %d labels, %dx%d, %d samples, %d atlas builds while timed, %d text textures made: view %.1f "
                 "ms, bare widget %.1f ms per frame\n",
                 kLabels, glWidget->width(), glWidget->height(), scene3dbenchgl::FboSamples(*glWidget),
                 labels->AtlasBuildCount() - atlasBefore, zr::scene3d::TextTexturesMade(), ours, bare);
    floor->makeCurrent();
    glDeleteTextures(1, &gl.texture);
    floor->doneCurrent();
    delete viewWindow.takeCentralWidget();
    return bare > 0 ? ours / bare : -1.0;
}

} // namespace

} // namespace scene3ddatabench

int main(int argc, char** argv)
{
    using namespace scene3ddatabench;
    // One share group and the program's surface format (4 samples), set
    // before the application exists as the program's main does.
    zr::scene3d::Install3DSurfaceFormat(QString());
    // The letters are what the command line selects parts by: "b" runs LinePathFrameVsFloor alone.
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "linepath_build_vs_read", 2, LinePathBuildVsRead},
        {'b', "linepath_frame_vs_floor", 2, LinePathFrameVsFloor},
        {'c', "labels_frame_vs_floor", 2, LabelsFrameVsFloor},
    });
}
