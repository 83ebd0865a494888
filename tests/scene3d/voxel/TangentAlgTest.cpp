// Slices and isosurfaces of voxel models, checked in world coordinates (a
// vertex (p, q, r) of index space stands at x0 + p·dx, y0 + q·dy,
// z0 + r·dz), so that where the passes put cell values is tested too.
#include "scene3d/voxel/MarchingCubesTables.h"
#include "scene3d/voxel/Tangent3DAlg.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace {

using zr::scene3d::voxel::CTangent3DAlg;
using zr::scene3d::voxel::IndexPlane;
using zr::scene3d::voxel::IsoSurfaceMesh;
using zr::scene3d::voxel::kCubeCorner;
using zr::scene3d::voxel::kCubeEdgeCorner;
using zr::scene3d::voxel::kCubeEdgeMask;
using zr::scene3d::voxel::kCubeTriangles;
using zr::scene3d::voxel::kSliceNoColor;
using zr::scene3d::voxel::MakeIndexPlane;
using zr::scene3d::voxel::SliceMesh;
using zr::scene3d::voxel::SliceVertex;
using zr::scene3d::voxel::StrikeDipNormal;
using voxeltest::kVoxelNull;
using voxeltest::ScriptedProgress;
using voxeltest::VoxelModel;

struct V3 {
    double x, y, z;
};
V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 Cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(V3 a)
{
    return std::sqrt(Dot(a, a));
}
V3 Of(const zr::scene3d::CVector3f& v)
{
    return {v.x, v.y, v.z};
}
V3 Of(const SliceVertex& v)
{
    return {v.x, v.y, v.z};
}
V3 World(const VoxelModel& m, V3 index)
{
    return {m.IndexToX(index.x), m.IndexToY(index.y), m.IndexToZ(index.z)};
}

// Values from a function of the world centre of each cell, on cells of
// dx × dy × dz placed away from the origin.
template <typename F>
VoxelModel WorldModel(int nx, int ny, int nz, V3 origin, V3 cell, F f)
{
    VoxelModel m;
    m.nx = nx;
    m.ny = ny;
    m.nz = nz;
    m.x0 = origin.x;
    m.y0 = origin.y;
    m.z0 = origin.z;
    m.dx = cell.x;
    m.dy = cell.y;
    m.dz = cell.z;
    m.AllocateValues(kVoxelNull);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                m.Values[m.Index(i, j, k)] = f(World(m, {i + 0.5, j + 0.5, k + 0.5}));
    m.ComputeRange();
    m.UpdateExtent();
    return m;
}

std::vector<IsoSurfaceMesh> Iso(const VoxelModel& m, const std::vector<double>& values, int threads = 0)
{
    CTangent3DAlg alg;
    alg.SetThreadCount(threads);
    EXPECT_TRUE(alg.ComputeIsosurface(&m, values, std::vector<std::uint32_t>(values.size(), 0x0000FFu)));
    return std::move(alg.m_isoMeshes);
}

std::vector<SliceMesh> Slices(const VoxelModel& m, const std::vector<IndexPlane>& planes, int threads = 0)
{
    CTangent3DAlg alg;
    alg.SetThreadCount(threads);
    EXPECT_TRUE(alg.ComputeSlices(&m, planes));
    return std::move(alg.m_sliceMeshes);
}

// The plane through world point p with the world normal of strike s, dip d.
IndexPlane WorldPlane(const VoxelModel& m, double strike, double dip, V3 p)
{
    return MakeIndexPlane(StrikeDipNormal(strike, dip), m.dx, m.dy, m.dz, m.XToIndex(p.x), m.YToIndex(p.y),
                          m.ZToIndex(p.z));
}

template <typename Point>
double TriangleArea(const std::vector<Point>& points, std::size_t t)
{
    return 0.5 * Length(Cross(Of(points[t + 1]) - Of(points[t]), Of(points[t + 2]) - Of(points[t])));
}

template <typename Point>
double Area(const std::vector<Point>& points)
{
    double sum = 0;
    for (std::size_t t = 0; t + 2 < points.size(); t += 3)
        sum += TriangleArea(points, t);
    return sum;
}

// Every directed edge of the soup meets its reverse exactly once: the
// surface is closed and its triangles consistently wound.
template <typename Point>
void ExpectClosed(const std::vector<Point>& points)
{
    using Key = std::tuple<double, double, double, double, double, double>;
    std::map<Key, int> edges;
    for (std::size_t t = 0; t + 2 < points.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const V3 a = Of(points[t + e]), b = Of(points[t + (e + 1) % 3]);
            ++edges[Key(a.x, a.y, a.z, b.x, b.y, b.z)];
        }
    int open = 0;
    for (const auto& [key, count] : edges) {
        const auto& [ax, ay, az, bx, by, bz] = key;
        const auto back = edges.find(Key(bx, by, bz, ax, ay, az));
        open += count != 1 || back == edges.end() || back->second != 1;
    }
    EXPECT_GT(edges.size(), 0u);
    EXPECT_EQ(open, 0);
}

// ---- tables ------------------------------------------------------------------

TEST(TangentAlgTables, RowsUseExactlyTheEdgesTheCaseCrosses)
{
    int triangles = 0;
    for (int n = 0; n < 256; ++n) {
        int crossing = 0;
        for (int e = 0; e < 12; ++e) {
            const int u = kCubeEdgeCorner[e][0], w = kCubeEdgeCorner[e][1];
            if (((n >> u) & 1) != ((n >> w) & 1))
                crossing |= 1 << e;
        }
        EXPECT_EQ(kCubeEdgeMask[n], crossing) << "case " << n;
        int used = 0, t = 0;
        for (; t < 16 && kCubeTriangles[n][t] != -1; ++t)
            used |= 1 << kCubeTriangles[n][t];
        EXPECT_EQ(t % 3, 0) << "case " << n;
        for (int rest = t; rest < 16; ++rest)
            EXPECT_EQ(kCubeTriangles[n][rest], -1) << "case " << n;
        EXPECT_EQ(used, crossing) << "case " << n;
        triangles += t / 3;
    }
    EXPECT_EQ(triangles, 820);
    EXPECT_EQ((std::array<int, 4>{kCubeTriangles[1][0], kCubeTriangles[1][1], kCubeTriangles[1][2],
                                  kCubeTriangles[1][3]}),
              (std::array<int, 4>{0, 8, 3, -1}));
    EXPECT_EQ((std::array<int, 4>{kCubeTriangles[254][0], kCubeTriangles[254][1], kCubeTriangles[254][2],
                                  kCubeTriangles[254][3]}),
              (std::array<int, 4>{0, 3, 8, -1}));
    EXPECT_EQ(kCubeEdgeMask[1], 0x109);
    EXPECT_EQ(kCubeCorner[6][0] + kCubeCorner[6][1] + kCubeCorner[6][2], 3);
}

// ---- isosurfaces -------------------------------------------------------------

// f = z: the surface of v is the plane z = v, over the whole grid from the
// first cell centre to the grid's far faces, produced once, facing down.
TEST(TangentAlgIso, LinearFieldGivesItsPlaneOnce)
{
    const V3 origin{512000, 3480000, -50}, cell{10, 20, 5};
    const VoxelModel m = WorldModel(6, 5, 8, origin, cell, [](V3 p) { return p.z; });
    // Between two centres, on a centre (corners equal to v are inside), near
    // the top layer's centre.
    const std::vector<double> values = {-50 + 5 * 2.5 + 1.25, -50 + 5 * 3.5, -50 + 5 * 7.5 - 0.125};
    const std::vector<IsoSurfaceMesh> meshes = Iso(m, values);
    ASSERT_EQ(meshes.size(), values.size());
    for (std::size_t n = 0; n < values.size(); ++n) {
        const IsoSurfaceMesh& mesh = meshes[n];
        ASSERT_EQ(mesh.positions.size(), mesh.normals.size());
        ASSERT_FALSE(mesh.positions.empty());
        EXPECT_EQ(mesh.color, 0x0000FFu);
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            EXPECT_NEAR(World(m, Of(mesh.positions[v])).z, values[n], 1e-6 * cell.z);
            EXPECT_NEAR(mesh.normals[v].z, -1.0, 1e-6);
        }
        // Centres at 0.5 .. n - 0.5, the last cube clamped to the face n.
        EXPECT_NEAR(Area(mesh.positions), (6 - 0.5) * (5 - 0.5), 1e-5) << "value " << values[n];
        for (std::size_t t = 0; t < mesh.positions.size(); t += 3) {
            const V3 normal = Cross(Of(mesh.positions[t + 1]) - Of(mesh.positions[t]),
                                    Of(mesh.positions[t + 2]) - Of(mesh.positions[t]));
            EXPECT_GT(Dot(normal, Of(mesh.normals[t])), 0) << "triangle " << t / 3;
        }
    }
}

// A sphere of radius 15 m on 2 m cells: every vertex within a tenth of a
// cell of it, the soup closed and wound outwards-in like the normals, which
// point to the centre (falling values). A random field closes as well.
TEST(TangentAlgIso, SpheresAndRandomFieldsClose)
{
    const V3 centre{700024.0, 4100024.0, 24.0};
    const VoxelModel sphere = WorldModel(24, 24, 24, {700000, 4100000, 0}, {2, 2, 2},
                                         [&](V3 p) { return Length(p - centre); });
    const IsoSurfaceMesh mesh = Iso(sphere, {15.0}).at(0);
    ASSERT_GT(mesh.positions.size(), 300u);
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const V3 p = World(sphere, Of(mesh.positions[v]));
        EXPECT_NEAR(Length(p - centre), 15.0, 0.1 * 2);
        EXPECT_GT(Dot(Of(mesh.normals[v]), centre - p), 0);
    }
    ExpectClosed(mesh.positions);
    for (std::size_t t = 0; t < mesh.positions.size(); t += 3) {
        const V3 normal = Cross(Of(mesh.positions[t + 1]) - Of(mesh.positions[t]),
                                Of(mesh.positions[t + 2]) - Of(mesh.positions[t]));
        EXPECT_LT(Dot(normal, Of(mesh.positions[t]) - V3{12, 12, 12}), 0) << "triangle " << t / 3;
    }

    // Every case of the table, ambiguous faces included, inside a border of
    // high values.
    std::mt19937 random(55);
    std::uniform_real_distribution<double> unit(0, 1);
    const VoxelModel noise = voxeltest::MakeModel(12, 11, 10, 1.0, [&](int i, int j, int k) {
        const bool border = i == 0 || j == 0 || k == 0 || i == 11 || j == 10 || k == 9;
        return border ? 10.0 : unit(random);
    });
    const IsoSurfaceMesh rough = Iso(noise, {0.5}).at(0);
    EXPECT_GT(rough.positions.size(), 1000u);
    ExpectClosed(rough.positions);
}

TEST(TangentAlgIso, NullCellsAndNullCornersGiveNothing)
{
    struct Case {
        int i, j, k;
        double lostArea; // index units²
    };
    // The surface z = 2.9 (index) is made by the cubes of layer 2. A null
    // cell there removes its own cube and the three before it that have it
    // as a corner; one in layer 3 removes the four cubes reading it; one in
    // layer 5 is read by none.
    const Case cases[] = {{2, 2, 2, 4.0}, {2, 2, 3, 4.0}, {0, 0, 2, 1.0}, {2, 2, 5, 0.0}};
    for (const Case& c : cases) {
        VoxelModel m = voxeltest::MakeModel(6, 6, 8, 1.0, [](int, int, int k) { return k + 0.5; });
        const double full = Area(Iso(m, {2.9}).at(0).positions);
        EXPECT_NEAR(full, 5.5 * 5.5, 1e-5);
        m.Values[m.Index(c.i, c.j, c.k)] = kVoxelNull;
        const IsoSurfaceMesh mesh = Iso(m, {2.9}).at(0);
        EXPECT_NEAR(Area(mesh.positions), full - c.lostArea, 1e-5) << c.i << " " << c.j << " " << c.k;
    }
}

// ---- slices ------------------------------------------------------------------

// The horizontal plane through the centres of layer 2: once, from the cubes
// of layer 2 only (their lower corners lie on it and count as inside), with
// the values of a linear field at each vertex.
TEST(TangentAlgSlice, PlaneThroughCentresComesFromItsLayerOnce)
{
    const V3 origin{512000, 3480000, -50}, cell{10, 20, 5};
    const auto field = [](V3 p) { return 0.5 * (p.x - 512000) + 0.25 * (p.y - 3480000) + 3 * p.z; };
    VoxelModel m = WorldModel(7, 6, 5, origin, cell, field);
    m.ClassColors = {0x0000FFu, 0x00FF00u};
    m.ClassBreaks = {m.Min, (m.Min + m.Max) / 2, m.Max};
    const double z = -50 + 2.5 * 5;
    const std::vector<IndexPlane> planes = {WorldPlane(m, 0, 0, {0, 0, z})};
    const SliceMesh mesh = Slices(m, planes).at(0);
    ASSERT_EQ(mesh.vertices.size(), mesh.colors.size());
    EXPECT_EQ(mesh.vertices.size(), 7u * 6u * 2u * 3u); // two triangles per cube of the layer
    EXPECT_NEAR(Area(mesh.vertices), (7 - 0.5) * (6 - 0.5), 1e-9);
    EXPECT_EQ(mesh.normal[2], 1.0);
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const SliceVertex& s = mesh.vertices[v];
        const V3 p = World(m, Of(s));
        EXPECT_NEAR(p.z, z, 1e-9);
        EXPECT_EQ(mesh.colors[v], m.GetClassColor(s.value));
        // Between the centres the trilinear blend is exact for a linear field.
        if (s.x <= 7 - 0.5 && s.y <= 6 - 0.5)
            EXPECT_NEAR(s.value, field(p), 1e-6);
    }
    // Cancelling after layer 1 keeps nothing; after layer 2 everything.
    for (const auto& [cancelAfter, vertices] : {std::pair{1, std::size_t{0}}, std::pair{2, mesh.vertices.size()}}) {
        ScriptedProgress progress(cancelAfter + 1);
        CTangent3DAlg alg;
        EXPECT_FALSE(alg.ComputeSlices(&m, planes));
        ASSERT_EQ(alg.m_sliceMeshes.size(), 1u);
        EXPECT_EQ(alg.m_sliceMeshes[0].vertices.size(), vertices) << "cancel after layer " << cancelAfter;
        EXPECT_EQ(progress.ends, 1);
    }
}

// Planes by strike and dip through a world point, on cells of three
// different sizes: every vertex on the world plane, every triangle facing
// along the plane's normal, the normal as strike and dip give it.
TEST(TangentAlgSlice, InclinedPlanesLieOnTheirWorldPlanes)
{
    const double d2r = 3.14159265358979323846 / 180;
    struct Case {
        double strike, dip;
        V3 normal;
    };
    const Case cases[] = {
        {0, 90, {1, 0, 0}},
        {90, 90, {0, -1, 0}},
        {0, 0, {0, 0, 1}},
        {45, 30, {std::cos(45 * d2r) * std::sin(30 * d2r), -std::sin(45 * d2r) * std::sin(30 * d2r), std::cos(30 * d2r)}},
        {120, 60, {std::cos(120 * d2r) * std::sin(60 * d2r), -std::sin(120 * d2r) * std::sin(60 * d2r), std::cos(60 * d2r)}},
    };
    const VoxelModel m = WorldModel(14, 12, 10, {300000, 2000000, -400}, {25, 40, 10},
                                    [](V3 p) { return p.x * 1e-3 - p.y * 2e-3 + p.z; });
    const V3 through{300000 + 7.3 * 25, 2000000 + 5.9 * 40, -400 + 4.6 * 10};
    for (const Case& c : cases) {
        const zr::scene3d::D3Point n = StrikeDipNormal(c.strike, c.dip);
        EXPECT_NEAR(n.x, c.normal.x, 1e-12);
        EXPECT_NEAR(n.y, c.normal.y, 1e-12);
        EXPECT_NEAR(n.z, c.normal.z, 1e-12);
        const IndexPlane plane = WorldPlane(m, c.strike, c.dip, through);
        const SliceMesh mesh = Slices(m, {plane}).at(0);
        ASSERT_GT(mesh.vertices.size(), 30u) << c.strike << "/" << c.dip;
        for (const SliceVertex& v : mesh.vertices) {
            EXPECT_NEAR(Dot(World(m, Of(v)) - through, c.normal), 0, 1e-6) << c.strike << "/" << c.dip;
            EXPECT_NE(v.value, kVoxelNull);
        }
        for (std::size_t t = 0; t < mesh.vertices.size(); t += 3) {
            const V3 facing = Cross(Of(mesh.vertices[t + 1]) - Of(mesh.vertices[t]),
                                    Of(mesh.vertices[t + 2]) - Of(mesh.vertices[t]));
            EXPECT_GT(Dot(facing, {plane.a, plane.b, plane.c}), 0) << c.strike << "/" << c.dip;
        }
    }
}

// Where InterpolateAt finds no value (farther than a cell from every valid
// one) the slice has no triangle with a vertex there; the rest stays.
TEST(TangentAlgSlice, TrianglesWithoutValueAreDropped)
{
    VoxelModel m = voxeltest::MakeModel(9, 9, 6, 1.0, [](int i, int j, int k) { return i + j + k; });
    const std::vector<IndexPlane> planes = {MakeIndexPlane({0, 0, 1}, 1, 1, 1, 0, 0, 3.2)};
    const std::size_t full = Slices(m, planes).at(0).vertices.size();
    for (int k = 1; k < 6; ++k)
        for (int j = 2; j < 7; ++j)
            for (int i = 2; i < 7; ++i)
                m.Values[m.Index(i, j, k)] = kVoxelNull;
    const SliceMesh mesh = Slices(m, planes).at(0);
    EXPECT_GT(mesh.vertices.size(), 0u);
    EXPECT_LT(mesh.vertices.size(), full);
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        EXPECT_NE(mesh.vertices[v].value, kVoxelNull);
        EXPECT_NE(mesh.colors[v], kSliceNoColor);
        EXPECT_EQ(mesh.colors[v], 0xFFFFFFu); // no classes: white
    }
    // The hole: no vertex near the middle of the null block.
    for (const SliceVertex& v : mesh.vertices)
        EXPECT_FALSE(std::abs(v.x - 4.5) < 1.0 && std::abs(v.y - 4.5) < 1.0) << v.x << " " << v.y;
}

TEST(TangentAlgSlice, EveryPlaneKeepsItsPlaceInTheResult)
{
    const VoxelModel m = voxeltest::MakeModel(5, 5, 5, 10.0, [](int i, int, int) { return i; });
    const std::vector<IndexPlane> planes = {
        MakeIndexPlane({1, 0, 0}, 10, 10, 10, 2.2, 0, 0),
        MakeIndexPlane({1, 0, 0}, 10, 10, 10, 40, 0, 0), // beyond the grid
        MakeIndexPlane({0, 0, 0}, 10, 10, 10, 0, 0, 0),  // no normal
        MakeIndexPlane({0, 1, 0}, 10, 10, 10, 0, 1.7, 0),
    };
    const std::vector<SliceMesh> meshes = Slices(m, planes);
    ASSERT_EQ(meshes.size(), 4u);
    EXPECT_FALSE(meshes[0].vertices.empty());
    EXPECT_TRUE(meshes[1].vertices.empty());
    EXPECT_TRUE(meshes[2].vertices.empty());
    EXPECT_FALSE(meshes[3].vertices.empty());
    EXPECT_EQ(meshes[1].normal[0], 1.0);
    EXPECT_EQ(meshes[3].normal[1], 1.0);
    EXPECT_EQ(planes[2].inverseNorm, 1.0);
}

// ---- both passes ---------------------------------------------------------------

TEST(TangentAlg, NullModelChangesNothingAndEmptyListsStillWalkEveryLayer)
{
    CTangent3DAlg alg;
    alg.m_sliceMeshes.resize(2);
    alg.m_isoMeshes.resize(3);
    EXPECT_FALSE(alg.ComputeSlices(nullptr, {IndexPlane{}}));
    EXPECT_FALSE(alg.ComputeIsosurface(nullptr, {1.0}, {0u}));
    EXPECT_EQ(alg.m_sliceMeshes.size(), 2u);
    EXPECT_EQ(alg.m_isoMeshes.size(), 3u);

    const VoxelModel m = voxeltest::MakeModel(3, 4, 7, 1.0, [](int i, int, int) { return i; });
    ScriptedProgress progress(0);
    EXPECT_TRUE(alg.ComputeSlices(&m, {}));
    EXPECT_TRUE(alg.m_sliceMeshes.empty());
    EXPECT_EQ(progress.steps, 7);
    EXPECT_TRUE(alg.ComputeIsosurface(&m, {}, {}));
    EXPECT_TRUE(alg.m_isoMeshes.empty());
    EXPECT_EQ(progress.steps, 14);
    EXPECT_EQ(progress.ends, 0);
}

// Gaussian blobs with noise and null patches, three values and three
// planes: the same triangles in the same order for any number of threads.
TEST(TangentAlg, ThreadCountChangesNothing)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    VoxelModel m = voxeltest::MakeModel(23, 37, 11, 1.0, [&](int i, int j, int k) {
        const double a = std::exp(-((i - 8) * (i - 8) + (j - 12) * (j - 12) + (k - 5) * (k - 5)) / 30.0);
        const double b = std::exp(-((i - 16) * (i - 16) + (j - 26) * (j - 26) + (k - 4) * (k - 4)) / 20.0);
        return a + 0.8 * b + 0.02 * unit(random);
    });
    for (int c = 0; c < 40; ++c)
        m.Values[static_cast<std::size_t>(unit(random) * static_cast<double>(m.Values.size()))] = kVoxelNull;
    const std::vector<double> values = {0.2, 0.5, 0.7};
    const std::vector<IndexPlane> planes = {MakeIndexPlane(StrikeDipNormal(30, 50), 1, 1, 1, 11, 18, 5),
                                            MakeIndexPlane({0, 0, 1}, 1, 1, 1, 0, 0, 6.5),
                                            MakeIndexPlane(StrikeDipNormal(100, 80), 1, 1, 1, 9, 30, 2)};
    const auto isoBytes = [](const std::vector<IsoSurfaceMesh>& meshes) {
        std::vector<float> out;
        for (const IsoSurfaceMesh& mesh : meshes) {
            for (std::size_t v = 0; v < mesh.positions.size(); ++v)
                out.insert(out.end(), {mesh.positions[v].x, mesh.positions[v].y, mesh.positions[v].z,
                                       mesh.normals[v].x, mesh.normals[v].y, mesh.normals[v].z});
            out.push_back(-1e30f);
        }
        return out;
    };
    const auto sliceBytes = [](const std::vector<SliceMesh>& meshes) {
        std::vector<double> out;
        for (const SliceMesh& mesh : meshes) {
            for (std::size_t v = 0; v < mesh.vertices.size(); ++v)
                out.insert(out.end(), {mesh.vertices[v].x, mesh.vertices[v].y, mesh.vertices[v].z,
                                       mesh.vertices[v].value, double(mesh.colors[v])});
            out.push_back(-1e300);
        }
        return out;
    };
    const std::vector<float> iso1 = isoBytes(Iso(m, values, 1));
    const std::vector<double> slice1 = sliceBytes(Slices(m, planes, 1));
    EXPECT_GT(iso1.size(), 3000u);
    EXPECT_GT(slice1.size(), 3000u);
    for (const int threads : {2, 3, 8, 64}) {
        EXPECT_EQ(isoBytes(Iso(m, values, threads)), iso1) << threads << " threads";
        EXPECT_EQ(sliceBytes(Slices(m, planes, threads)), slice1) << threads << " threads";
    }
}

// A cancel after layer k keeps exactly the triangles of layers 0 .. k: the
// beginning of the full result, up to its first triangle of layer k + 1.
// The surfaces are inclined, so every layer holds triangles and a
// triangle's centre tells its layer.
TEST(TangentAlg, CancelKeepsTheFinishedLayers)
{
    const VoxelModel m = voxeltest::MakeModel(9, 8, 7, 1.0, [](int i, int j, int k) { return i + 0.3 * j + 0.7 * k; });
    const std::vector<double> values = {4.05, 6.65}; // on no corner
    const std::vector<IndexPlane> planes = {MakeIndexPlane({1, 0.2, 0.5}, 1, 1, 1, 4.2, 3, 3)};
    const auto layerOf = [](const auto& points, std::size_t t) {
        const double z = (Of(points[t]).z + Of(points[t + 1]).z + Of(points[t + 2]).z) / 3;
        return static_cast<int>(std::floor(z - 0.5));
    };
    // Triangles of layers 0 .. k at the front of `full`, as many as `kept`.
    const auto expectPrefix = [&](const auto& full, const auto& kept, int k) {
        std::size_t front = 0;
        while (front < full.size() && layerOf(full, front) <= k)
            front += 3;
        for (std::size_t t = front; t < full.size(); t += 3)
            EXPECT_GT(layerOf(full, t), k);
        ASSERT_EQ(kept.size(), front) << "cancel after layer " << k;
        for (std::size_t v = 0; v < kept.size(); ++v)
            EXPECT_EQ(Of(kept[v]).x, Of(full[v]).x);
    };
    const std::vector<IsoSurfaceMesh> fullIso = Iso(m, values, 4);
    const std::vector<SliceMesh> fullSlice = Slices(m, planes, 4);
    for (const int k : {0, 3, 5}) {
        CTangent3DAlg alg;
        alg.SetThreadCount(4);
        {
            ScriptedProgress progress(k + 1);
            EXPECT_FALSE(alg.ComputeIsosurface(&m, values, {1u, 2u}));
            EXPECT_EQ(progress.steps, k + 1);
            EXPECT_EQ(progress.ends, 1);
        }
        ASSERT_EQ(alg.m_isoMeshes.size(), 2u);
        EXPECT_EQ(alg.m_isoMeshes[1].color, 2u);
        for (std::size_t n = 0; n < values.size(); ++n) {
            EXPECT_EQ(alg.m_isoMeshes[n].normals.size(), alg.m_isoMeshes[n].positions.size());
            expectPrefix(fullIso[n].positions, alg.m_isoMeshes[n].positions, k);
        }
        ScriptedProgress progress(k + 1);
        EXPECT_FALSE(alg.ComputeSlices(&m, planes));
        EXPECT_EQ(progress.ends, 1);
        ASSERT_EQ(alg.m_sliceMeshes.size(), 1u);
        EXPECT_EQ(alg.m_sliceMeshes[0].colors.size(), alg.m_sliceMeshes[0].vertices.size());
        expectPrefix(fullSlice[0].vertices, alg.m_sliceMeshes[0].vertices, k);
    }
}

} // namespace
