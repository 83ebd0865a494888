// 3-D map benchmark:
//  (a) a frame of a shaded relief surface of a 708 x 708 grid (10^6
//      triangles) with the axis box and the navigation cursor in a
//      1600 x 1000 3-D view with 4x multisampling, over a bare GL widget in
//      the same kind of window drawing the same triangles, normals and
//      texture coordinates from one vertex buffer with the same lighting;
//  (b) building that surface from its grid file, over reading the file;
//  (c) saving the map, over writing and syncing as many bytes.
// Each figure is the best of 3 runs in this process. Parts named on the
// command line ("ab") run alone. The last line is the summary the tooling
// reads. Runs under a display with OpenGL (Xvfb). ZR_BENCH_FRAMES=<folder>
// saves the last frames of (a) there, to see that both drew the same.
#include "bench/scene3d_bench.h"
#include "bench/map_view_bench.h"

#include "platform/ui/ZrDocument.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/core/Zr3DSceneOwner.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QString>
#include <QSurfaceFormat>
#include <QWindow>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace scene3dbench {

namespace {

using zr::scene3d::C3DCamera;
using zr::scene3d::D3DBox;
using zr::scene3d::D3Point;

constexpr int kGridSide = 708;
constexpr int kWarmUps = 3;
constexpr int kFrames = 30;
constexpr int kRuns = 3;

// The surface's arrays: vertices relative to the grid's lower corner,
// normals, a colour coordinate per vertex and two triangles per cell.
struct SurfaceArrays {
    D3Point anchor;
    D3DBox extent;
    std::vector<float> interleaved;   // x y z nx ny nz s t
    std::vector<std::uint32_t> indices;
};

SurfaceArrays MakeSurface()
{
    const double cell = mapbench::kSide * mapbench::kCell / kGridSide;
    const std::vector<double> z = mapbench::MakeField(kGridSide, cell);
    const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
    const double zMin = *lo, zMax = *hi, range = std::max(zMax - zMin, 1e-9);
    SurfaceArrays s;
    // At UTM coordinates: floats relative to the anchor keep the millimetres.
    s.anchor = D3Point{mapbench::kOriginX, mapbench::kOriginY, zMin};
    s.extent = D3DBox(mapbench::kOriginX + (kGridSide - 1) * cell, mapbench::kOriginX,
                      mapbench::kOriginY + (kGridSide - 1) * cell, mapbench::kOriginY, zMax, zMin);
    const int n = kGridSide;
    s.interleaved.resize(static_cast<std::size_t>(n) * n * 8);
    // Rows of MakeField run north to south.
    const auto at = [&](int i, int j) { return z[static_cast<std::size_t>(n - 1 - j) * n + i]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float* v = &s.interleaved[(static_cast<std::size_t>(j) * n + i) * 8];
            const double h = at(i, j);
            const double gx = (at(std::min(i + 1, n - 1), j) - at(std::max(i - 1, 0), j)) / (2 * cell);
            const double gy = (at(i, std::min(j + 1, n - 1)) - at(i, std::max(j - 1, 0))) / (2 * cell);
            const double len = std::sqrt(gx * gx + gy * gy + 1);
            v[0] = static_cast<float>(i * cell);
            v[1] = static_cast<float>(j * cell);
            v[2] = static_cast<float>(h - zMin);
            v[3] = static_cast<float>(-gx / len);
            v[4] = static_cast<float>(-gy / len);
            v[5] = static_cast<float>(1 / len);
            v[6] = static_cast<float>((h - zMin) / range);
            v[7] = 0.5f;
        }
    s.indices.reserve(static_cast<std::size_t>(n - 1) * (n - 1) * 6);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const std::uint32_t a = static_cast<std::uint32_t>(j * n + i), b = a + 1,
                                c = a + static_cast<std::uint32_t>(n), d = c + 1;
            s.indices.insert(s.indices.end(), {a, b, d, a, d, c});
        }
    return s;
}

// The vertex and index buffers and the colour ramp, made in the current
// context (the share group keeps them for every view).
struct SurfaceGl {
    QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
    GLuint ramp = 0;
    int indexCount = 0;

    void Upload(const SurfaceArrays& s)
    {
        if (vertices.isCreated())
            return;
        vertices.create();
        vertices.bind();
        vertices.allocate(s.interleaved.data(), static_cast<int>(s.interleaved.size() * sizeof(float)));
        vertices.release();
        indices.create();
        indices.bind();
        indices.allocate(s.indices.data(), static_cast<int>(s.indices.size() * sizeof(std::uint32_t)));
        indices.release();
        indexCount = static_cast<int>(s.indices.size());
        std::vector<unsigned char> rgb(256 * 3);
        for (int k = 0; k < 256; ++k) {
            const double t = k / 255.0;
            rgb[k * 3] = static_cast<unsigned char>(255 * std::clamp(1.5 - std::abs(4 * t - 3), 0.0, 1.0));
            rgb[k * 3 + 1] = static_cast<unsigned char>(255 * std::clamp(1.5 - std::abs(4 * t - 2), 0.0, 1.0));
            rgb[k * 3 + 2] = static_cast<unsigned char>(255 * std::clamp(1.5 - std::abs(4 * t - 1), 0.0, 1.0));
        }
        glGenTextures(1, &ramp);
        glBindTexture(GL_TEXTURE_2D, ramp);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The triangles with the ramp, multisampled, in the current matrices.
    void Draw()
    {
        glEnable(GL_MULTISAMPLE);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, ramp);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(1, 1, 1, 1);
        vertices.bind();
        indices.bind();
        const GLsizei stride = 8 * sizeof(float);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        indices.release();
        vertices.release();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_MULTISAMPLE);
    }
};

// Stands in for the relief surface layer: its arrays, drawn from one VBO
// relative to the scene origin.
class BenchSurfaceLayer : public zr::scene3d::C3DLayer {
public:
    BenchSurfaceLayer(const SurfaceArrays& arrays, SurfaceGl& gl)
        : C3DLayer(zr::scene3d::layer3d::kSurface), m_arrays(arrays), m_gl(gl)
    {
        Extent = arrays.extent;
        SetName(QStringLiteral("Relief"));
    }
    D3DBox GetExtent() const override { return MappedExtent(); }
    void Draw(const D3Point& origin) override
    {
        m_gl.Upload(m_arrays);
        glPushMatrix();
        glTranslated(m_arrays.anchor.x - origin.x, m_arrays.anchor.y - origin.y, MapZ(m_arrays.anchor.z) - origin.z);
        glScalef(1, 1, zScale);
        m_gl.Draw();
        glPopMatrix();
    }

private:
    const SurfaceArrays& m_arrays;
    SurfaceGl& m_gl;
};

class BenchDoc : public zr::ZrDocument, public zr::scene3d::Zr3DSceneOwner {
public:
    zr::scene3d::Zr3DBase* GetScene() const override { return scene.get(); }
    void AttachLayerTree() override {}
    void MarkSceneModified() override {}
    std::unique_ptr<zr::scene3d::Zr3DBase> scene = std::make_unique<zr::scene3d::Zr3DBase>();
};

// The floor: a bare GL widget with the view's camera, light and clear,
// drawing the same buffers.
class FloorWidget : public QOpenGLWidget {
public:
    FloorWidget(const SurfaceArrays& arrays, SurfaceGl& gl, const C3DCamera& camera)
        : m_arrays(arrays), m_gl(gl), m_camera(camera)
    {
    }
    void DrawFrameNow()
    {
        makeCurrent();
        paintGL();
        glFinish();
        doneCurrent();
    }

protected:
    void paintGL() override
    {
        const C3DCamera& cam = m_camera;
        const int w = static_cast<int>(width() * devicePixelRatioF());
        const int h = static_cast<int>(height() * devicePixelRatioF());
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(cam.FieldOfView, static_cast<double>(w) / std::max(h, 1), cam.NearDistance / 3.0f,
                       cam.FarDistance);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat light[4] = {cam.Light, cam.Light, cam.Light, 1};
        const GLfloat position[4] = {0, 0, 1, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, light);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glEnable(GL_NORMALIZE);
        glEnable(GL_DEPTH_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const D3DBox& b = m_arrays.extent;
        glTranslatef(cam.PanX, cam.PanY, cam.PanZ);
        glTranslatef(0, 0, -cam.EyeDistance);
        glRotatef(cam.Inclination, 1, 0, 0);
        glRotatef(cam.Declination, 0, 1, 0);
        glRotatef(-90, 1, 0, 0);
        glScalef(cam.XScale, cam.YScale, cam.ZScale);
        glScalef(cam.Zoom, cam.Zoom, cam.Zoom);
        glTranslated(-(b.maxX - b.minX) / 2, -(b.maxY - b.minY) / 2, -(b.maxZ - b.minZ) / 2);
        m_gl.Upload(m_arrays);
        m_gl.Draw();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    }

private:
    const SurfaceArrays& m_arrays;
    SurfaceGl& m_gl;
    C3DCamera m_camera;
};

// Shows a window of the bench's size and waits until the display shows it
// (an unexposed window draws nothing).
bool ShowExposed(QMainWindow& window)
{
    window.resize(mapbench::kViewWidth, mapbench::kViewHeight);
    window.show();
    const auto t0 = mapbench::Clock::now();
    while (mapbench::SecondsSince(t0) < 10) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() && window.windowHandle()->isExposed())
            return true;
    }
    std::fprintf(stderr, "(a): the window was never shown\n");
    return false;
}

// The samples of the framebuffer the widget draws into (its context's own
// format has none: the widget's buffer is multisampled).
int FboSamples(QOpenGLWidget& widget)
{
    widget.makeCurrent();
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    widget.doneCurrent();
    return samples;
}

// The best of kRuns mean frame times (ms) of two ways of drawing, their runs
// taken in turns so that a load on the machine weighs on both alike. Each
// frame is drawn into the widget's multisampled buffer and ended by glFinish.
std::pair<double, double> BestFrameMs(const std::function<void()>& first, const std::function<void()>& second)
{
    for (int i = 0; i < kWarmUps; ++i) {
        first();
        second();
    }
    const auto mean = [](const std::function<void()>& frame) {
        const auto t0 = mapbench::Clock::now();
        for (int i = 0; i < kFrames; ++i)
            frame();
        return mapbench::SecondsSince(t0) * 1000.0 / kFrames;
    };
    double a = std::numeric_limits<double>::infinity(), b = a;
    for (int run = 0; run < kRuns; ++run) {
        a = std::min(a, mean(first));
        b = std::min(b, mean(second));
    }
    return {a, b};
}

} // namespace

double FrameVsFloor(const QString&)
{
    if (!zr::scene3d::Probe3DGl()) {
        std::fprintf(stderr, "(a): no OpenGL on this display\n");
        return -1.0;
    }
    const SurfaceArrays arrays = MakeSurface();
    SurfaceGl gl;   // shared by both windows (one share group)

    BenchDoc doc;
    doc.scene->AddLayer(std::make_unique<BenchSurfaceLayer>(arrays, gl));
    QMainWindow viewWindow;
    auto* view = new zr::scene3d::C3DView;
    view->SetDocument(&doc);
    viewWindow.setCentralWidget(view);
    view->OnInitialUpdate();
    if (!ShowExposed(viewWindow))
        return -1.0;
    if (!view->GlWidget()) {
        std::fprintf(stderr, "(a): the view has no GL widget\n");
        return -1.0;
    }
    if (FboSamples(*view->GlWidget()) < 4) {
        std::fprintf(stderr, "(a): the view draws with %d samples, not 4\n", FboSamples(*view->GlWidget()));
        return -1.0;
    }
    const C3DCamera camera = view->Camera();

    QMainWindow floorWindow;
    auto* floor = new FloorWidget(arrays, gl, camera);
    floorWindow.setCentralWidget(floor);
    if (!ShowExposed(floorWindow))
        return -1.0;
    zr::scene3d::C3DGLWidget* glWidget = view->GlWidget();
    const int framesBefore = glWidget->FramesDrawn();
    const auto [ours, bare] =
        BestFrameMs([glWidget] { glWidget->DrawFrameNow(); }, [floor] { floor->DrawFrameNow(); });
    if (glWidget->FramesDrawn() - framesBefore != kWarmUps + kRuns * kFrames) {
        std::fprintf(stderr, "(a): the view did not draw every frame\n");
        return -1.0;
    }
    if (!qEnvironmentVariableIsEmpty("ZR_BENCH_FRAMES")) {
        view->GrabFrame().save(qEnvironmentVariable("ZR_BENCH_FRAMES") + "/view.png");
        floor->grabFramebuffer().save(qEnvironmentVariable("ZR_BENCH_FRAMES") + "/floor.png");
    }
    std::fprintf(stderr, "(a) %d triangles, %dx%d, %d samples: view %.1f ms, bare widget %.1f ms per frame\n",
                 gl.indexCount / 3, view->GlWidget()->width(), view->GlWidget()->height(),
                 FboSamples(*view->GlWidget()), ours, bare);

    // The buffers go in a context of the group while one is alive.
    floor->makeCurrent();
    gl.vertices.destroy();
    gl.indices.destroy();
    glDeleteTextures(1, &gl.ramp);
    floor->doneCurrent();
    delete viewWindow.takeCentralWidget();
    return bare > 0 ? ours / bare : -1.0;
}

} // namespace scene3dbench

int main(int argc, char** argv)
{
    using namespace scene3dbench;
    // One share group and the program's surface format (4 samples), set
    // before the application exists as the program's main does.
    zr::scene3d::Install3DSurfaceFormat(QString());
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "frame_vs_floor", 2, FrameVsFloor},
        {'b', "surface_build_vs_read", 2, SurfaceBuildVsRead},
        {'c', "save_vs_fsync", 2, SaveVsFsync},
    });
}
