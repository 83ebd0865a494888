// The shortcuts of the slice and isosurface passes against plain
// definitions: cubes passed over without the exact test, slice values
// blended from the cube's own cells instead of InterpolateAt, meshes sized
// from a counting step (an upper bound for slices, whose triangles without
// value leave gaps that are closed afterwards), tasks taken in any order.
#include "scene3d/voxel/MarchingCubesTables.h"
#include "scene3d/voxel/Tangent3DAlg.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using zr::scene3d::voxel::CTangent3DAlg;
using zr::scene3d::voxel::IndexPlane;
using zr::scene3d::voxel::IsoSurfaceMesh;
using zr::scene3d::voxel::kCubeCorner;
using zr::scene3d::voxel::kCubeTriangles;
using zr::scene3d::voxel::kLithologyGrid;
using zr::scene3d::voxel::kSliceNoColor;
using zr::scene3d::voxel::MakeIndexPlane;
using zr::scene3d::voxel::SliceMesh;
using zr::scene3d::voxel::SliceVertex;
using zr::scene3d::voxel::StrikeDipNormal;
using voxeltest::kVoxelNull;
using voxeltest::ScriptedProgress;
using voxeltest::VoxelModel;

std::vector<IsoSurfaceMesh> SpeedIso(const VoxelModel& m, const std::vector<double>& values, int threads)
{
    CTangent3DAlg alg;
    alg.SetThreadCount(threads);
    EXPECT_TRUE(alg.ComputeIsosurface(&m, values, {}));
    return std::move(alg.m_isoMeshes);
}

std::vector<SliceMesh> SpeedSlices(const VoxelModel& m, const std::vector<IndexPlane>& planes, int threads)
{
    CTangent3DAlg alg;
    alg.SetThreadCount(threads);
    EXPECT_TRUE(alg.ComputeSlices(&m, planes));
    return std::move(alg.m_sliceMeshes);
}

// Vertices of value v by the definition: every cube of a cell whose own
// value and corners are not null, corners beyond the last cell repeating it,
// a corner inside when at or below v, the table's vertices for that case.
std::size_t SpeedIsoVertexCount(const VoxelModel& m, double v)
{
    std::size_t count = 0;
    for (int k = 0; k < m.nz; ++k)
        for (int j = 0; j < m.ny; ++j)
            for (int i = 0; i < m.nx; ++i) {
                int cube = 0;
                bool null = false;
                for (int c = 0; c < 8; ++c) {
                    const double f = m.GetValue(std::min(i + kCubeCorner[c][0], m.nx - 1),
                                                std::min(j + kCubeCorner[c][1], m.ny - 1),
                                                std::min(k + kCubeCorner[c][2], m.nz - 1));
                    null = null || f == kVoxelNull;
                    cube |= f <= v ? 1 << c : 0;
                }
                for (int t = 0; !null && t < 16 && kCubeTriangles[cube][t] != -1; ++t)
                    ++count;
            }
    return count;
}

// Values on a few levels, so that many corners equal a surface value, with
// null cells scattered.
VoxelModel SpeedSteppedModel(int nx, int ny, int nz, unsigned seed, double nullShare)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, 4);
    std::uniform_real_distribution<double> unit(0, 1);
    return voxeltest::MakeModel(nx, ny, nz, 1.0, [&](int, int, int) {
        const double v = 1.5 * level(random);
        return unit(random) < nullShare ? kVoxelNull : v;
    });
}

// A cube is passed over when its two columns of cells hold no surface value
// between their least and greatest; values on the levels (the least and the
// greatest among them), between them, outside the range, repeated and out of
// order all give what the definition gives, for any number of threads.
TEST(TangentAlgSpeed, IsosurfaceCountsMatchTheDefinition)
{
    struct Case {
        int nx, ny, nz;
        double nullShare;
    };
    const Case cases[] = {{17, 9, 6, 0.0}, {5, 23, 3, 0.05}, {31, 4, 9, 0.2}, {1, 6, 5, 0.0}};
    const std::vector<double> values = {3.0, 0.0, 6.0, 2.2, -1.0, 7.0, 3.0, 4.5, 0.75};
    unsigned seed = 3;
    for (const Case& c : cases) {
        const VoxelModel m = SpeedSteppedModel(c.nx, c.ny, c.nz, ++seed, c.nullShare);
        const std::vector<IsoSurfaceMesh> one = SpeedIso(m, values, 1);
        ASSERT_EQ(one.size(), values.size());
        std::size_t total = 0;
        for (std::size_t n = 0; n < values.size(); ++n) {
            EXPECT_EQ(one[n].positions.size(), SpeedIsoVertexCount(m, values[n]))
                << c.nx << "x" << c.ny << "x" << c.nz << " value " << values[n];
            EXPECT_EQ(one[n].normals.size(), one[n].positions.size());
            total += one[n].positions.size();
        }
        EXPECT_GT(total, 0u);
        for (const int threads : {3, 16}) {
            const std::vector<IsoSurfaceMesh> many = SpeedIso(m, values, threads);
            ASSERT_EQ(many.size(), values.size());
            for (std::size_t n = 0; n < values.size(); ++n) {
                ASSERT_EQ(many[n].positions.size(), one[n].positions.size()) << threads << " threads";
                for (std::size_t v = 0; v < one[n].positions.size(); ++v) {
                    EXPECT_EQ(many[n].positions[v].x, one[n].positions[v].x);
                    EXPECT_EQ(many[n].positions[v].y, one[n].positions[v].y);
                    EXPECT_EQ(many[n].positions[v].z, one[n].positions[v].z);
                    EXPECT_EQ(many[n].normals[v].x, one[n].normals[v].x);
                }
            }
        }
    }
}

// Every slice vertex carries exactly InterpolateAt's value at its place and
// that value's class colour: inside the grid, on its faces, next to null
// cells, on cube corners (planes through cell centres) and on lithology
// grids, whose codes never blend.
TEST(TangentAlgSpeed, SliceValuesAreInterpolateAtBitForBit)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    VoxelModel smooth = voxeltest::MakeModel(13, 11, 9, 1.0, [&](int i, int j, int k) {
        return std::sin(0.7 * i) + std::cos(0.45 * j) * 0.3 * k + 0.01 * unit(random);
    });
    for (int c = 0; c < 25; ++c)
        smooth.Values[static_cast<std::size_t>(unit(random) * static_cast<double>(smooth.Values.size()))] = kVoxelNull;
    smooth.ComputeRange();
    VoxelModel codes = SpeedSteppedModel(13, 11, 9, 5, 0.03);
    codes.GridType = kLithologyGrid;
    for (VoxelModel* m : {&smooth, &codes}) {
        m->ClassColors = {0x0000FFu, 0x00FF00u, 0xFF0000u};
        m->ClassBreaks = {m->Min, m->Min + (m->Max - m->Min) / 3, m->Min + 2 * (m->Max - m->Min) / 3, m->Max};
    }
    const std::vector<IndexPlane> planes = {
        MakeIndexPlane({0, 0, 1}, 1, 1, 1, 0, 0, 4.5),            // through centres: vertices on corners
        MakeIndexPlane({1, 0, 0}, 1, 1, 1, 12.75, 0, 0),          // in the last cubes, up to the face
        MakeIndexPlane(StrikeDipNormal(35, 55), 1, 1, 1, 6, 5, 4), // inclined
        MakeIndexPlane(StrikeDipNormal(160, 20), 1, 1, 1, 3, 9, 8.9),
        MakeIndexPlane({0, 1, 0}, 1, 1, 1, 0, 0.5, 0)};           // on the first centres
    for (const VoxelModel* m : {&smooth, &codes}) {
        const std::vector<SliceMesh> meshes = SpeedSlices(*m, planes, 4);
        ASSERT_EQ(meshes.size(), planes.size());
        for (std::size_t p = 0; p < planes.size(); ++p) {
            const SliceMesh& mesh = meshes[p];
            ASSERT_EQ(mesh.colors.size(), mesh.vertices.size());
            EXPECT_GT(mesh.vertices.size(), 0u) << "plane " << p;
            EXPECT_EQ(mesh.vertices.size() % 3, 0u);
            for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
                const SliceVertex& s = mesh.vertices[v];
                const double expected = m->InterpolateAt(s.x, s.y, s.z);
                ASSERT_EQ(s.value, expected) << "plane " << p << " vertex " << v;
                ASSERT_NE(s.value, kVoxelNull);
                ASSERT_EQ(mesh.colors[v], m->GetClassColor(expected));
                ASSERT_NE(mesh.colors[v], kSliceNoColor);
            }
        }
    }
}

// Null patches drop slice triangles inside the regions the counting step
// sized; the gaps close in order, for any number of threads and on a cancel,
// which keeps the full result's triangles of the finished layers.
TEST(TangentAlgSpeed, DroppedSliceTrianglesCloseTheirGapsInOrder)
{
    VoxelModel m = voxeltest::MakeModel(14, 12, 9, 1.0, [](int i, int j, int k) { return i + 0.4 * j + 0.9 * k; });
    const VoxelModel whole = m;
    // A null box and a null column, each wide enough to hold points farther
    // than one cell from every valid cell.
    for (int k = 0; k < m.nz; ++k)
        for (int j = 0; j < m.ny; ++j)
            for (int i = 0; i < m.nx; ++i)
                if ((i >= 3 && i < 10 && j >= 2 && j < 9 && k >= 1 && k < 4) || (i >= 8 && j < 5 && k >= 5))
                    m.Values[m.Index(i, j, k)] = kVoxelNull;
    m.ComputeRange();
    const std::vector<IndexPlane> planes = {MakeIndexPlane({1, 0.3, 0.6}, 1, 1, 1, 7.2, 5, 4),
                                            MakeIndexPlane({0.2, 1, 0.1}, 1, 1, 1, 6, 4.6, 3),
                                            MakeIndexPlane({0.3, 0.2, 1}, 1, 1, 1, 6, 4, 2.6)};
    const std::vector<SliceMesh> full = SpeedSlices(m, planes, 1);
    const std::vector<SliceMesh> undamaged = SpeedSlices(whole, planes, 1);
    for (std::size_t p = 0; p < planes.size(); ++p) {
        EXPECT_GT(full[p].vertices.size(), 0u);
        EXPECT_LT(full[p].vertices.size(), undamaged[p].vertices.size()) << "no triangle dropped";
    }
    const auto same = [](const SliceMesh& a, const SliceMesh& b, std::size_t count) {
        if (a.vertices.size() < count || b.vertices.size() < count)
            return false;
        for (std::size_t v = 0; v < count; ++v)
            if (a.vertices[v].x != b.vertices[v].x || a.vertices[v].y != b.vertices[v].y ||
                a.vertices[v].z != b.vertices[v].z || a.vertices[v].value != b.vertices[v].value ||
                a.colors[v] != b.colors[v])
                return false;
        return true;
    };
    for (const int threads : {2, 5, 32}) {
        const std::vector<SliceMesh> many = SpeedSlices(m, planes, threads);
        for (std::size_t p = 0; p < planes.size(); ++p) {
            EXPECT_EQ(many[p].vertices.size(), full[p].vertices.size()) << threads << " threads";
            EXPECT_TRUE(same(many[p], full[p], full[p].vertices.size())) << threads << " threads";
        }
    }
    // The layer of a triangle: its centre lies inside its cube (no plane is
    // level).
    const auto layerOf = [](const std::vector<SliceVertex>& v, std::size_t t) {
        const double z = (v[t].z + v[t + 1].z + v[t + 2].z) / 3;
        return static_cast<int>(std::floor(z - 0.5));
    };
    for (const int k : {1, 3, 6}) {
        for (const int threads : {1, 6}) {
            CTangent3DAlg alg;
            alg.SetThreadCount(threads);
            ScriptedProgress progress(k + 1);
            EXPECT_FALSE(alg.ComputeSlices(&m, planes));
            EXPECT_EQ(progress.steps, k + 1);
            EXPECT_EQ(progress.ends, 1);
            ASSERT_EQ(alg.m_sliceMeshes.size(), planes.size());
            for (std::size_t p = 0; p < planes.size(); ++p) {
                const SliceMesh& kept = alg.m_sliceMeshes[p];
                ASSERT_EQ(kept.colors.size(), kept.vertices.size());
                std::size_t front = 0;
                while (front < full[p].vertices.size() && layerOf(full[p].vertices, front) <= k)
                    front += 3;
                EXPECT_EQ(kept.vertices.size(), front) << "cancel after layer " << k << ", " << threads << " threads";
                EXPECT_TRUE(same(kept, full[p], front));
            }
        }
    }
}

} // namespace
