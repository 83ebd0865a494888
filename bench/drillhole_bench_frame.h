#pragma once
// Drill-hole benchmark part (b): a frame of a 3-D view (1600 x 1000, 4x
// multisampling) holding 2,000 made-up holes - traces with collar symbols,
// hole IDs, total depths and depth ticks, lithology tubes and assay tubes,
// about 1.5 x 10^6 triangles - over a bare GL widget drawing the same
// triangles from one vertex buffer with the same camera and light. The
// figure is ours over the floor's frame time, each the best of 3 runs taken
// in turns. Runs under a display with OpenGL (Xvfb); the caller's main
// installs the program's surface format before the application exists.
// ZR_BENCH_FRAMES=<folder> saves the last frames of both.
#include "bench/map_view_bench.h"
#include "bench/scene3d_bench_gl.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/drillholes/DrillIntervalPlacement.h"
#include "scene3d/drillholes/DrillTubeGeometry.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DFrameSetup.h"

#include <QMainWindow>
#include <QOpenGLBuffer>
#include <QString>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace drillbench {

namespace frame {

using zr::scene3d::C3DCamera;
using zr::scene3d::D3DBox;
using zr::scene3d::D3Point;
using namespace zr::scene3d::drillholes;

inline constexpr int kWarmUps = 2;
inline constexpr int kFrames = 5;
inline constexpr int kRuns = 3;
inline constexpr double kSpacing = 60.0;      // metres between collars
inline constexpr double kStationStep = 70.0;  // metres between survey stations
inline constexpr double kLithologyStep = 80.0;
inline constexpr double kAssayStep = 6.0;
inline constexpr int kAssaysPerHole = 2;

// Holes on a square grid at a UTM northing, inclined and curving: the dip
// steepens and the azimuth turns with depth, as real holes drift.
inline std::vector<DrillHoleTrace> MakeHoles(int holes)
{
    std::vector<DrillHoleTrace> traces;
    traces.reserve(std::size_t(std::max(holes, 0)));
    const int side = std::max(1, int(std::ceil(std::sqrt(double(holes)))));
    for (int h = 0; h < holes; ++h) {
        DrillHoleTrace t;
        t.HoleID = QStringLiteral("DH-%1").arg(h + 1, 4, 10, QLatin1Char('0'));
        double x = 512000.0 + (h % side) * kSpacing, y = 4123000.0 + (h / side) * kSpacing;
        double z = 1000.0 + 15.0 * std::sin(h * 0.37);
        const double td = 300.0 + 10.0 * (h % 11);
        double azimuth = 30.0 * (h % 12), dip = 55.0 + (h % 7);
        double depth = 0.0;
        t.Points.push_back({x, y, z, 0.0});
        while (depth < td) {
            const double step = std::min(kStationStep, td - depth);
            const double a = azimuth * std::numbers::pi / 180.0, d = dip * std::numbers::pi / 180.0;
            x += std::sin(a) * std::cos(d) * step;
            y += std::cos(a) * std::cos(d) * step;
            z -= std::sin(d) * step;
            depth += step;
            t.Points.push_back({x, y, z, depth});
            dip = std::min(88.0, dip + 2.5);
            azimuth += 4.0;
        }
        traces.push_back(std::move(t));
    }
    return traces;
}

// The box over the points, maxima first (an invalid box without points).
template <class Intervals>
D3DBox BoxOf(const Intervals& intervals)
{
    D3DBox box(-3.4e38, 3.4e38, -3.4e38, 3.4e38, -3.4e38, 3.4e38);
    for (const auto& interval : intervals)
        for (const TracePoint& p : interval.Points) {
            box.maxX = std::max(box.maxX, p.x);
            box.minX = std::min(box.minX, p.x);
            box.maxY = std::max(box.maxY, p.y);
            box.minY = std::min(box.minY, p.y);
            box.maxZ = std::max(box.maxZ, p.z);
            box.minZ = std::min(box.minZ, p.z);
        }
    return box;
}

// Five rock codes down every hole, one interval per kLithologyStep.
inline std::unique_ptr<C3DDrillHoleLithology> MakeLithology(const std::vector<DrillHoleTrace>& traces)
{
    auto layer = std::make_unique<C3DDrillHoleLithology>();
    layer->SetName(QStringLiteral("lithology_Lithology"));
    layer->Traces = traces;
    const std::uint32_t colours[5][2] = {{0x000000, 0x80C0FF}, {0x004080, 0xC0FFC0}, {0x800000, 0xFFE0C0},
                                         {0x404040, 0xE0E0E0}, {0x000080, 0xA0A0FF}};
    for (int c = 0; c < 5; ++c) {
        DHLithyPattern p;
        p.VeinID = QString::number(c + 1);
        p.VeinstrCode = QStringLiteral("rock %1").arg(c + 1);
        p.VeinVeinID = c;
        p.VeinVeinClr = colours[c][0];
        p.VeinBackClr = colours[c][1];
        layer->Patterns.push_back(p);
    }
    int code = 0;
    for (const DrillHoleTrace& t : traces) {
        const double td = t.Points.back().depth;
        for (double top = 0.0; top < td; top += kLithologyStep) {
            PlacedInterval placed;
            if (!PlaceIntervalOnTrace(t, top, std::min(td, top + kLithologyStep), placed))
                continue;
            LithologyInterval interval;
            interval.Code = QString::number(code++ % 5 + 1);
            interval.Points = std::move(placed.Points);
            interval.Directions = std::move(placed.Directions);
            layer->Intervals.push_back(std::move(interval));
        }
    }
    layer->Extent = BoxOf(layer->Intervals);
    return layer;
}

// Cu and Au over a mineralised zone halfway down every hole.
inline std::unique_ptr<C3DDrillHoleAssay> MakeAssays(const std::vector<DrillHoleTrace>& traces)
{
    auto layer = std::make_unique<C3DDrillHoleAssay>();
    layer->SetName(QStringLiteral("assays_Assay"));
    layer->Traces = traces;
    DHAssayElement cu, au;
    cu.ElementName = QStringLiteral("Cu");
    cu.ElementIndex = 4;
    cu.clrElement = 0x0060FF;
    au.ElementName = QStringLiteral("Au");
    au.ElementIndex = 5;
    au.clrElement = 0x00D0FF;
    layer->Elements = {cu, au};
    int n = 0;
    for (const DrillHoleTrace& t : traces) {
        const double mid = t.Points.back().depth * 0.5;
        for (int k = 0; k < kAssaysPerHole; ++k) {
            PlacedInterval placed;
            const double top = mid + k * kAssayStep;
            if (!PlaceIntervalOnTrace(t, top, top + kAssayStep, placed))
                continue;
            AssayInterval interval;
            interval.Points = std::move(placed.Points);
            interval.Directions = std::move(placed.Directions);
            interval.Radii = {3.0 + (n % 5), 2.0 + (n % 3)};
            ++n;
            layer->Intervals.push_back(std::move(interval));
        }
    }
    layer->Extent = BoxOf(layer->Intervals);
    return layer;
}

// The floor's copy of every triangle, relative to the scene origin, in one
// vertex buffer and one index buffer.
struct FloorMesh {
    TubeMesh mesh;
    QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};

    void AddTubes(const TubeMesh& from, const D3Point& anchor, const D3Point& origin)
    {
        const auto base = std::uint32_t(mesh.vertices.size());
        const float dx = float(anchor.x - origin.x), dy = float(anchor.y - origin.y), dz = float(anchor.z - origin.z);
        for (TubeVertex v : from.vertices) {
            v.x += dx;
            v.y += dy;
            v.z += dz;
            mesh.vertices.push_back(v);
        }
        for (std::uint32_t i : from.indices)
            mesh.indices.push_back(base + i);
    }

    void Upload()
    {
        if (vertices.isCreated())
            return;
        vertices.create();
        vertices.bind();
        vertices.allocate(mesh.vertices.data(), int(mesh.vertices.size() * sizeof(TubeVertex)));
        vertices.release();
        indices.create();
        indices.bind();
        indices.allocate(mesh.indices.data(), int(mesh.indices.size() * sizeof(std::uint32_t)));
        indices.release();
    }

    void Draw()
    {
        vertices.bind();
        indices.bind();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        constexpr GLsizei stride = sizeof(TubeVertex);
        glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TubeVertex, x)));
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TubeVertex, nx)));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(TubeVertex, r)));
        glDrawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        indices.release();
        vertices.release();
    }
};

// The floor: a bare GL widget with the view's camera, light and clear,
// drawing the same triangles, lit, from its buffers and nothing else.
class FloorWidget : public scene3dbenchgl::FloorWidgetBase {
public:
    FloorWidget(FloorMesh& mesh, const D3DBox& box, const C3DCamera& camera)
        : m_mesh(mesh), m_box(box), m_camera(camera)
    {
    }

protected:
    void paintGL() override
    {
        const int w = int(width() * devicePixelRatioF());
        const int h = int(height() * devicePixelRatioF());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        zr::scene3d::Setup3DLighting(m_camera.Light);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        zr::scene3d::Setup3DProjection(m_camera, w, h);
        glPushMatrix();
        zr::scene3d::Apply3DCameraTransform(m_camera, m_box);
        glEnable(GL_MULTISAMPLE);
        glEnable(GL_LIGHTING);
        m_mesh.Upload();
        m_mesh.Draw();
        glDisable(GL_LIGHTING);
        glDisable(GL_MULTISAMPLE);
        glPopMatrix();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }

private:
    FloorMesh& m_mesh;
    D3DBox m_box;
    C3DCamera m_camera;
};

} // namespace frame

// F = the best mean frame time of a view holding `holes` drill holes with
// lithology and assays over the floor's; negative (the reason on stderr)
// when the frame could not be measured.
inline double DrillFrameVsFloor(int holes)
{
    using namespace frame;
    if (!zr::scene3d::Probe3DGl()) {
        std::fprintf(stderr, "(b): no OpenGL on this display\n");
        return -1.0;
    }
    const std::vector<DrillHoleTrace> traces = MakeHoles(holes);
    scene3dbenchgl::BenchDoc doc;
    zr::scene3d::Zr3DBase& scene = *doc.scene;

    auto locus = std::make_unique<C3DDrillHoleLocus>();
    locus->SetName(QStringLiteral("collars_Drillhole Trace"));
    DHLocusParam& style = locus->DHLocus_Param;
    style.Symbol = 1;
    style.SymbolSize = 12;
    style.LocusWidth = 3;
    style.ScaleSpace = 100;
    style.LabelSize = 12;
    style.DepthLabelSize = 10;
    locus->AdoptTraces(std::vector<DrillHoleTrace>(traces));
    auto* trace = static_cast<C3DDrillHoleLocus*>(scene.GetLayer(scene.AddLayer(std::move(locus))));
    auto* lithology = static_cast<C3DDrillHoleLithology*>(scene.GetLayer(scene.AddLayer(MakeLithology(traces))));
    auto* assays = static_cast<C3DDrillHoleAssay*>(scene.GetLayer(scene.AddLayer(MakeAssays(traces))));
    lithology->Build();
    assays->Build();

    const D3DBox sceneBox = scene.GetExtent(false);
    const D3Point origin{sceneBox.minX, sceneBox.minY, sceneBox.minZ};
    FloorMesh floorMesh;
    floorMesh.AddTubes(trace->Geometry(), trace->Anchor(), origin);
    const LithologyGeometry& lg = lithology->Geometry();
    floorMesh.AddTubes(lg.mesh, lg.anchor, origin);
    const AssayGeometry& ag = assays->Geometry();
    floorMesh.AddTubes(ag.mesh, ag.anchor, origin);
    const std::size_t triangles = floorMesh.mesh.TriangleCount();
    const std::size_t labels = trace->CollarLabels.size() + trace->DepthLabels.size() + trace->BottomLabels.size();

    QMainWindow viewWindow;
    zr::scene3d::C3DView* view = scene3dbenchgl::ShowGlView(viewWindow, doc, "(b)");
    if (!view)
        return -1.0;
    zr::scene3d::C3DGLWidget* glWidget = view->GlWidget();
    view->FitAndRedraw();
    const C3DCamera camera = view->Camera();

    QMainWindow floorWindow;
    auto* floor = new FloorWidget(floorMesh, sceneBox, camera);
    floorWindow.setCentralWidget(floor);
    if (!scene3dbenchgl::ShowExposed(floorWindow, "(b)"))
        return -1.0;
    const std::uint64_t generation = trace->GeometryGeneration();
    double ours = 0, bare = 0;
    if (!scene3dbenchgl::ViewAgainstFloorMs(*view, *floor, "(b)", QStringLiteral("drill_"), kWarmUps, kFrames, kRuns,
                                            ours, bare))
        return -1.0;
    std::fprintf(stderr,
                 "(b) %d holes, %zu triangles (traces %zu, lithology %zu, assays %zu), %zu labels, %dx%d, %d samples, "
                 "%d trace rebuilds while timed: view %.1f ms, bare widget %.1f ms per frame\n",
                 holes, triangles, trace->Geometry().TriangleCount(), lg.mesh.TriangleCount(), ag.mesh.TriangleCount(),
                 labels, glWidget->width(), glWidget->height(), scene3dbenchgl::FboSamples(*glWidget),
                 int(trace->GeometryGeneration() - generation), ours, bare);

    // The buffers go in a context of the group while one is alive.
    floor->makeCurrent();
    floorMesh.vertices.destroy();
    floorMesh.indices.destroy();
    floor->doneCurrent();
    delete viewWindow.takeCentralWidget();
    return bare > 0 ? ours / bare : -1.0;
}

} // namespace drillbench
