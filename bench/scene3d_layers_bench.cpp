// 3-D map layers benchmark:
//  (a) 3-D contours of a 2000 x 2000 grid, 50 levels, heights sampled from
//      the same grid, over the command-line contour generator making the
//      same lines into a shapefile from the grid as GeoTIFF;
//  (b) a frame of a 3-D view holding a labelled contour layer of 10^6
//      vertices with the axis box and its tick labels (1600 x 1000, 4x
//      multisampling), over a bare GL widget drawing the same polylines
//      from one vertex buffer with the same camera and line state;
//  (c) reading a stratigraphic interface file of 10^6 triangles, over fread
//      of the same file.
// Each figure is the best of 3 runs in this process, ours and the floor's
// taken in turns. Parts named on the command line ("b") run alone. The last
// line is the summary the tooling reads. Runs under a display with OpenGL
// (Xvfb). ZR_BENCH_FRAMES=<folder> saves the last frames of (b) there, to
// see that both drew the same lines.
#include "bench/scene3d_layers_bench.h"
#include "bench/map_view_bench.h"
#include "bench/scene3d_bench_gl.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DContour.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DFrameSetup.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include <QMainWindow>
#include <QOpenGLBuffer>
#include <QOpenGLWidget>
#include <QString>

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace scene3dlayersbench {

namespace {

using zr::scene3d::C3DCamera;
using zr::scene3d::C3DContour;
using zr::scene3d::D3DBox;
using zr::scene3d::D3Point;

constexpr int kLevels = 50;
constexpr int kCurvesPerLevel = 20;
constexpr int kPointsPerCurve = 1000;   // 50 x 20 x 1000 = 10^6 vertices
constexpr double kInterval = 10.0;
constexpr double kArea = 20000.0;       // metres on a side
constexpr int kWarmUps = 2;
constexpr int kFrames = 10;
constexpr int kRuns = 3;

// Closed, wavy rings around twenty hills at survey coordinates, one ring per
// hill and level, shrinking upwards; every fifth level is labelled.
std::unique_ptr<C3DContour> MakeContours()
{
    constexpr double kPi = 3.14159265358979323846;
    auto layer = std::make_unique<C3DContour>();
    layer->SetName(QStringLiteral("Contours"));
    layer->ContourInterval = kInterval;
    layer->LineWidth = 1.0;
    layer->LineColor = 0x004080;
    layer->IsLabel = 1;
    for (int level = 0; level < kLevels; ++level) {
        auto feature = std::make_unique<zr::scene3d::C3DCurveFeature>();
        const double z = level * kInterval;
        feature->Value = z;
        feature->Level = static_cast<float>(z);
        for (int hill = 0; hill < kCurvesPerLevel; ++hill) {
            const double cx = mapbench::kOriginX + (hill % 5 + 0.5) * kArea / 5;
            const double cy = mapbench::kOriginY + (hill / 5 + 0.5) * kArea / 4;
            const double radius = 1900.0 * (1.0 - level / (kLevels + 5.0));
            auto curve = std::make_unique<zr::scene3d::C3DCurve>();
            for (int i = 0; i < kPointsPerCurve; ++i) {
                const double t = 2 * kPi * i / (kPointsPerCurve - 1);
                const double r = radius * (1.0 + 0.06 * std::sin(7 * t + level + hill));
                curve->AddPoint(D3Point{cx + r * std::cos(t), cy + 0.8 * r * std::sin(t), z});
            }
            feature->AddCurve(std::move(curve));
        }
        layer->AddFeature(std::move(feature));
    }
    const double top = (kLevels - 1) * kInterval;
    layer->Extent = D3DBox(mapbench::kOriginX + kArea, mapbench::kOriginX, mapbench::kOriginY + kArea,
                           mapbench::kOriginY, top, 0.0);
    layer->RangeMin = 0.0;
    layer->RangeMax = top;
    return layer;
}

// The floor's copy of the layer's lines in one vertex buffer and one index
// buffer (the wide segments first).
struct FloorGl {
    QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
    int majorCount = 0, minorCount = 0;
    float colour[3] = {0, 0, 0};
    double width = 1;

    void Upload(const zr::scene3d::ContourGeometry& g)
    {
        if (vertices.isCreated())
            return;
        vertices.create();
        vertices.bind();
        vertices.allocate(g.vertices.data(), static_cast<int>(g.vertices.size() * sizeof(float)));
        vertices.release();
        std::vector<std::uint32_t> all = g.majorSegments;
        all.insert(all.end(), g.minorSegments.begin(), g.minorSegments.end());
        indices.create();
        indices.bind();
        indices.allocate(all.data(), static_cast<int>(all.size() * sizeof(std::uint32_t)));
        indices.release();
        majorCount = static_cast<int>(g.majorSegments.size());
        minorCount = static_cast<int>(g.minorSegments.size());
    }

    void Draw()
    {
        glColor4f(colour[0], colour[1], colour[2], 1.0f);
        vertices.bind();
        indices.bind();
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glLineWidth(static_cast<GLfloat>(2 * width));
        glDrawElements(GL_LINES, majorCount, GL_UNSIGNED_INT, nullptr);
        glLineWidth(static_cast<GLfloat>(width));
        glDrawElements(GL_LINES, minorCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(majorCount) * sizeof(std::uint32_t)));
        glDisableClientState(GL_VERTEX_ARRAY);
        indices.release();
        vertices.release();
    }
};

// The floor: a bare GL widget with the view's camera, clear and line state,
// drawing the same lines from its buffers and nothing else.
class FloorWidget : public scene3dbenchgl::FloorWidgetBase {
public:
    FloorWidget(const zr::scene3d::ContourGeometry& geometry, const D3DBox& box, FloorGl& gl,
                const C3DCamera& camera)
        : m_geometry(geometry), m_box(box), m_gl(gl), m_camera(camera)
    {
    }

protected:
    void paintGL() override
    {
        const int w = static_cast<int>(width() * devicePixelRatioF());
        const int h = static_cast<int>(height() * devicePixelRatioF());
        zr::scene3d::Setup3DProjection(m_camera, w, h);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        // The view's line state: smoothed lines, multisampling off (the
        // view switches it on only for layers that ask for it).
        glDisable(GL_MULTISAMPLE);
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        zr::scene3d::Apply3DCameraTransform(m_camera, m_box);
        m_gl.Upload(m_geometry);
        m_gl.Draw();
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }

private:
    const zr::scene3d::ContourGeometry& m_geometry;
    D3DBox m_box;
    FloorGl& m_gl;
    C3DCamera m_camera;
};

} // namespace

double ContourFrameVsFloor(const QString&)
{
    if (!zr::scene3d::Probe3DGl()) {
        std::fprintf(stderr, "(b): no OpenGL on this display\n");
        return -1.0;
    }
    scene3dbenchgl::BenchDoc doc;
    auto* contours = static_cast<C3DContour*>(doc.scene->GetLayer(doc.scene->AddLayer(MakeContours())));
    const zr::scene3d::ContourGeometry geometry = contours->Geometry();
    const std::size_t vertexCount = geometry.vertices.size() / 3;
    if (vertexCount < 1000000 || geometry.labels.empty()) {
        std::fprintf(stderr, "(b): the layer holds %zu vertices and %zu labels\n", vertexCount,
                     geometry.labels.size());
        return -1.0;
    }
    const D3DBox sceneBox = doc.scene->GetExtent(false);
    FloorGl gl;
    gl.colour[0] = static_cast<float>(contours->LineColor & 0xFF) / 255.0f;
    gl.colour[1] = static_cast<float>((contours->LineColor >> 8) & 0xFF) / 255.0f;
    gl.colour[2] = static_cast<float>((contours->LineColor >> 16) & 0xFF) / 255.0f;
    gl.width = contours->LineWidth;

    QMainWindow viewWindow;
    zr::scene3d::C3DView* view = scene3dbenchgl::ShowGlView(viewWindow, doc, "(b)");
    if (!view)
        return -1.0;
    zr::scene3d::C3DGLWidget* glWidget = view->GlWidget();
    view->FitAndRedraw();
    if (!view->DisplaySettings.ShowAxis || !contours->IsLabel) {
        std::fprintf(stderr, "(b): axes or labels are off\n");
        return -1.0;
    }
    const C3DCamera camera = view->Camera();

    QMainWindow floorWindow;
    auto* floor = new FloorWidget(geometry, sceneBox, gl, camera);
    floorWindow.setCentralWidget(floor);
    if (!scene3dbenchgl::ShowExposed(floorWindow, "(b)"))
        return -1.0;
    const int compilesBefore = contours->CompileCount();
    double ours = 0, bare = 0;
    if (!scene3dbenchgl::ViewAgainstFloorMs(*view, *floor, "(b)", QStringLiteral("contour_"), kWarmUps, kFrames, kRuns,
                                            ours, bare))
        return -1.0;
    std::fprintf(stderr,
                 "(b) %zu vertices, %zu labels, %dx%d, %d samples, %d list compiles while timed: view %.1f ms, "
                 "bare widget %.1f ms per frame\n",
                 vertexCount, geometry.labels.size(), glWidget->width(), glWidget->height(),
                 scene3dbenchgl::FboSamples(*glWidget), contours->CompileCount() - compilesBefore, ours, bare);

    // The buffers go in a context of the group while one is alive.
    floor->makeCurrent();
    gl.vertices.destroy();
    gl.indices.destroy();
    floor->doneCurrent();
    delete viewWindow.takeCentralWidget();
    return bare > 0 ? ours / bare : -1.0;
}

} // namespace scene3dlayersbench

int main(int argc, char** argv)
{
    using namespace scene3dlayersbench;
    // One share group and the program's surface format (4 samples), set
    // before the application exists as the program's main does.
    zr::scene3d::Install3DSurfaceFormat(QString());
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "contour3d_vs_gdal", 2, Contour3DVsGdal},
        {'b', "contour_frame_vs_floor", 2, ContourFrameVsFloor},
        {'c', "face_read_vs_fread", 2, FaceReadVsFread},
    });
}
