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
#include "bench/scene3d_bench_gl.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/SurfaceGeometry.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DFrameSetup.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include <QApplication>
#include <QMainWindow>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QString>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace scene3dbench {

namespace {

using scene3dbenchgl::BenchDoc;
using scene3dbenchgl::FboSamples;
using zr::scene3d::C3DCamera;
using zr::scene3d::D3DBox;
using zr::scene3d::D3Point;

constexpr int kGridSide = 708;
constexpr int kWarmUps = 3;
constexpr int kFrames = 30;
constexpr int kRuns = 3;

// The relief: the benchmark field on a 708 x 708 grid at survey
// coordinates, coloured by itself through 64 equal classes.
std::unique_ptr<zr::scene3d::C3DSurface> MakeSurface()
{
    const int n = kGridSide;
    const double cell = mapbench::kSide * mapbench::kCell / n;
    const std::vector<double> z = mapbench::MakeField(n, cell);   // north row first
    const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
    const double zMin = *lo, zMax = *hi;
    auto s = std::make_unique<zr::scene3d::C3DSurface>();
    s->SetName(QStringLiteral("Relief"));
    s->Rows = s->Columns = n;
    s->XOrigin = mapbench::kOriginX;
    s->YOrigin = mapbench::kOriginY;
    s->CellWidth = s->CellHeight = cell;
    s->Elevations.resize(static_cast<std::size_t>(n) * n);
    for (int row = 0; row < n; ++row)
        std::copy_n(z.begin() + static_cast<std::ptrdiff_t>(n - 1 - row) * n, n,
                    s->Elevations.begin() + static_cast<std::ptrdiff_t>(row) * n);
    s->ColorValues = s->Elevations;
    constexpr int kColours = 64;
    for (int k = 0; k < kColours; ++k) {
        const double t = k / double(kColours - 1);
        const auto channel = [t](double centre) {
            return static_cast<std::uint32_t>(255 * std::clamp(1.5 - std::abs(4 * t - centre), 0.0, 1.0));
        };
        s->TemplateColors.push_back(channel(3) | channel(2) << 8 | channel(1) << 16);
    }
    for (int k = 0; k <= kColours; ++k)
        s->Boundaries.push_back(zMin + (zMax - zMin) * k / kColours);
    s->Extent = D3DBox(s->XOrigin + (n - 1) * cell, s->XOrigin, s->YOrigin + (n - 1) * cell, s->YOrigin, zMax, zMin);
    return s;
}

// The floor's copy of the surface's arrays in one vertex buffer (vertices,
// normals, colour coordinates), its quads and its colour strip.
struct FloorGl {
    QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
    GLuint strip = 0;
    int indexCount = 0;
    std::size_t normalOffset = 0, texOffset = 0;
    int texSize = 1;

    void Upload(const zr::scene3d::C3DSurface& surface)
    {
        if (vertices.isCreated())
            return;
        const zr::scene3d::SurfaceGeometry& g = surface.Geometry();
        normalOffset = g.vertices.size() * sizeof(float);
        texOffset = normalOffset + g.normals.size() * sizeof(float);
        texSize = g.texCoordSize;
        vertices.create();
        vertices.bind();
        vertices.allocate(static_cast<int>(texOffset + g.texCoords.size() * sizeof(float)));
        vertices.write(0, g.vertices.data(), static_cast<int>(normalOffset));
        vertices.write(static_cast<int>(normalOffset), g.normals.data(), static_cast<int>(texOffset - normalOffset));
        vertices.write(static_cast<int>(texOffset), g.texCoords.data(),
                       static_cast<int>(g.texCoords.size() * sizeof(float)));
        vertices.release();
        indices.create();
        indices.bind();
        indices.allocate(g.quads.data(), static_cast<int>(g.quads.size() * sizeof(std::uint32_t)));
        indices.release();
        indexCount = static_cast<int>(g.quads.size());
        const std::vector<std::uint8_t> rgb = surface.ColourStrip();
        glGenTextures(1, &strip);
        glBindTexture(GL_TEXTURE_2D, strip);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, static_cast<GLsizei>(rgb.size() / 3), 1, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, rgb.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void Draw(float grey)
    {
        glEnable(GL_MULTISAMPLE);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, strip);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(grey, grey, grey, 1);
        vertices.bind();
        indices.bind();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(normalOffset));
        glTexCoordPointer(texSize, GL_FLOAT, 0, reinterpret_cast<const void*>(texOffset));
        glDrawElements(GL_QUADS, indexCount, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        indices.release();
        vertices.release();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_MULTISAMPLE);
    }
};

// The floor: a bare GL widget with the view's camera, light and clear,
// drawing the same buffers.
class FloorWidget : public scene3dbenchgl::FloorWidgetBase {
public:
    FloorWidget(const zr::scene3d::C3DSurface& surface, FloorGl& gl, const C3DCamera& camera)
        : m_surface(surface), m_gl(gl), m_camera(camera)
    {
    }

protected:
    void paintGL() override
    {
        const C3DCamera& cam = m_camera;
        const int w = static_cast<int>(width() * devicePixelRatioF());
        const int h = static_cast<int>(height() * devicePixelRatioF());
        zr::scene3d::Setup3DProjection(cam, w, h);
        zr::scene3d::Setup3DLighting(cam.Light);
        glEnable(GL_DEPTH_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const D3DBox b = m_surface.GetExtent();
        zr::scene3d::Apply3DCameraTransform(cam, b);
        m_gl.Upload(m_surface);
        m_gl.Draw(zr::scene3d::C3DSurface::SurfaceGrey(cam.Light));
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    }

private:
    const zr::scene3d::C3DSurface& m_surface;
    FloorGl& m_gl;
    C3DCamera m_camera;
};

} // namespace

double FrameVsFloor(const QString&)
{
    if (!zr::scene3d::Probe3DGl()) {
        std::fprintf(stderr, "(a): no OpenGL on this display\n");
        return -1.0;
    }
    BenchDoc doc;
    auto* surface = doc.scene->GetLayer(doc.scene->AddLayer(MakeSurface()));
    auto* relief = static_cast<zr::scene3d::C3DSurface*>(surface);
    relief->Build();   // geometry now; the upload comes with the first frame
    FloorGl gl;
    QMainWindow viewWindow;
    zr::scene3d::C3DView* view = scene3dbenchgl::ShowGlView(viewWindow, doc, "(a)");
    if (!view)
        return -1.0;
    const C3DCamera camera = view->Camera();

    QMainWindow floorWindow;
    auto* floor = new FloorWidget(*relief, gl, camera);
    floorWindow.setCentralWidget(floor);
    if (!scene3dbenchgl::ShowExposed(floorWindow, "(a)"))
        return -1.0;
    double ours = 0, bare = 0;
    if (!scene3dbenchgl::ViewAgainstFloorMs(*view, *floor, "(a)", QString(), kWarmUps, kFrames, kRuns, ours, bare))
        return -1.0;
    std::fprintf(stderr, "(a) %d triangles, %dx%d, %d samples: view %.1f ms, bare widget %.1f ms per frame\n",
                 gl.indexCount / 2, view->GlWidget()->width(), view->GlWidget()->height(),
                 FboSamples(*view->GlWidget()), ours, bare);

    // The buffers go in a context of the group while one is alive.
    floor->makeCurrent();
    gl.vertices.destroy();
    gl.indices.destroy();
    glDeleteTextures(1, &gl.strip);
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
