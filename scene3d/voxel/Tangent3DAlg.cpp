#include "scene3d/voxel/Tangent3DAlg.h"

#include "map/model/MapProgress.h"
#include "scene3d/voxel/MarchingCubesTables.h"
#include "scene3d/voxel/VoxelModel.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace zr::scene3d::voxel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each edge from its lower corner to its upper one (the positive direction),
// so that a vertex shared by two cubes is computed from the same corner by
// both and the soup closes bit for bit.
struct CanonicalEdges {
    int low[12];
    int high[12];
    constexpr CanonicalEdges() : low{}, high{}
    {
        for (int e = 0; e < 12; ++e) {
            const int u = kCubeEdgeCorner[e][0], w = kCubeEdgeCorner[e][1];
            const int su = kCubeCorner[u][0] + kCubeCorner[u][1] + kCubeCorner[u][2];
            const int sw = kCubeCorner[w][0] + kCubeCorner[w][1] + kCubeCorner[w][2];
            low[e] = su < sw ? u : w;
            high[e] = su < sw ? w : u;
        }
    }
};
constexpr CanonicalEdges kEdges;

// The corner coordinates of the cube of cell i along an axis of n cells:
// the centres of cells i and i + 1, the second clamped to the grid's face.
struct CubeSpan {
    double lo, hi;
};
inline CubeSpan SpanOf(int i, int n)
{
    return {i + 0.5, std::min(i + 1.5, static_cast<double>(n))};
}

struct CubeCorners {
    double p[8][3];
    CubeCorners(const CubeSpan& x, const CubeSpan& y, const CubeSpan& z)
    {
        for (int c = 0; c < 8; ++c) {
            p[c][0] = kCubeCorner[c][0] ? x.hi : x.lo;
            p[c][1] = kCubeCorner[c][1] ? y.hi : y.lo;
            p[c][2] = kCubeCorner[c][2] ? z.hi : z.lo;
        }
    }
};

enum class LayerRun { Done, Cancelled, Failed };

// Runs work(block, k) for every layer of cells k on `blocks` threads (the
// calling thread is block 0) and steps the progress (k, nz) on the calling
// thread once all blocks have finished layer k; layer k + 1 starts after
// that, and the workers never touch the progress display. `layersDone`
// receives the number of whole layers: nz, k + 1 after a cancel at layer k,
// k after a failure in it.
LayerRun RunLayers(int blocks, int nz, const std::function<void(int, int)>& work, int& layersDone)
{
    layersDone = 0;
    if (blocks <= 1) {
        for (int k = 0; k < nz; ++k) {
            try {
                work(0, k);
            } catch (...) {
                return LayerRun::Failed;
            }
            layersDone = k + 1;
            if (!zr::model::StepGlobalProgress(k, nz))
                return LayerRun::Cancelled;
        }
        return LayerRun::Done;
    }

    std::barrier<> sync(blocks);
    std::atomic<bool> failed{false};
    std::atomic<bool> stop{false};
    const auto runBlock = [&](int b) {
        for (int k = 0; k < nz; ++k) {
            if (!failed.load(std::memory_order_relaxed)) {
                try {
                    work(b, k);
                } catch (...) {
                    failed.store(true);
                }
            }
            sync.arrive_and_wait(); // layer k computed
            sync.arrive_and_wait(); // progress stepped
            if (stop.load())
                return;
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(blocks - 1));
    for (int b = 1; b < blocks; ++b) {
        try {
            threads.emplace_back(runBlock, b);
        } catch (...) {
            // No thread for this block and the ones after it: they leave the
            // barrier, and the run reports the failure after layer 0.
            failed.store(true);
            for (int missing = b; missing < blocks; ++missing)
                sync.arrive_and_drop();
            break;
        }
    }

    LayerRun result = LayerRun::Done;
    for (int k = 0; k < nz; ++k) {
        if (!failed.load(std::memory_order_relaxed)) {
            try {
                work(0, k);
            } catch (...) {
                failed.store(true);
            }
        }
        sync.arrive_and_wait();
        if (failed.load()) {
            result = LayerRun::Failed;
            stop.store(true);
        } else {
            layersDone = k + 1;
            if (!zr::model::StepGlobalProgress(k, nz)) {
                result = LayerRun::Cancelled;
                stop.store(true);
            }
        }
        sync.arrive_and_wait();
        if (stop.load())
            break;
    }
    for (std::thread& t : threads)
        t.join();
    return result;
}

// Runs fn(n) for n in [0, count) on up to `threads` threads (the calling
// thread among them), each taking the next n. False when one threw.
bool ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& fn)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto run = [&]() {
        for (std::size_t n = next++; n < count && !failed.load(std::memory_order_relaxed); n = next++) {
            try {
                fn(n);
            } catch (...) {
                failed.store(true);
            }
        }
    };
    std::vector<std::thread> team;
    const std::size_t helpers = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, threads))) - (count > 0);
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            team.emplace_back(run);
        } catch (...) {
            break; // fewer helpers
        }
    }
    run();
    for (std::thread& t : team)
        t.join();
    return !failed.load();
}

// What one block produced for one mesh: two arrays growing in step, and
// their length after each layer.
template <class A, class B>
struct MeshPart {
    std::vector<A> first;
    std::vector<B> second;
    std::vector<std::size_t> ends;
};
template <class A, class B>
using BlockParts = std::vector<std::vector<MeshPart<A, B>>>; // [block][mesh]

template <class A, class B>
void EndLayer(std::vector<MeshPart<A, B>>& parts)
{
    for (MeshPart<A, B>& part : parts)
        part.ends.push_back(part.first.size());
}

// Mesh m from the parts of the first `layers` layers, layer by layer and
// within a layer block by block: the order of a walk over all cells. The
// meshes are filled in parallel (so is their memory first touched), each
// sized once; a part is freed once copied.
template <class A, class B>
bool Assemble(BlockParts<A, B>& blocks, std::size_t meshes, int layers, int threads,
              const std::function<void(std::size_t, std::vector<A>*&, std::vector<B>*&)>& out)
{
    return ParallelFor(meshes, threads, [&](std::size_t m) {
        std::vector<A>* first = nullptr;
        std::vector<B>* second = nullptr;
        out(m, first, second);
        std::size_t total = 0;
        for (auto& block : blocks)
            total += layers > 0 ? block[m].ends[static_cast<std::size_t>(layers - 1)] : 0;
        first->reserve(first->size() + total);
        second->reserve(second->size() + total);
        for (int k = 0; k < layers; ++k)
            for (auto& block : blocks) {
                const MeshPart<A, B>& part = block[m];
                const std::size_t begin = k > 0 ? part.ends[static_cast<std::size_t>(k - 1)] : 0;
                const std::size_t end = part.ends[static_cast<std::size_t>(k)];
                first->insert(first->end(), part.first.begin() + static_cast<std::ptrdiff_t>(begin),
                              part.first.begin() + static_cast<std::ptrdiff_t>(end));
                second->insert(second->end(), part.second.begin() + static_cast<std::ptrdiff_t>(begin),
                               part.second.begin() + static_cast<std::ptrdiff_t>(end));
            }
        for (auto& block : blocks)
            block[m] = MeshPart<A, B>{};
    });
}

// Rows [first, last) of block b of `blocks` over `rows` rows.
inline void BlockRows(int b, int blocks, int rows, int& first, int& last)
{
    first = static_cast<int>(static_cast<std::int64_t>(rows) * b / blocks);
    last = static_cast<int>(static_cast<std::int64_t>(rows) * (b + 1) / blocks);
}

// ---- slices ----------------------------------------------------------------

using SlicePart = MeshPart<SliceVertex, std::uint32_t>;

class SliceRows {
public:
    SliceRows(const VoxelModel& model, const std::vector<IndexPlane>& planes) : m_model(model), m_planes(planes) {}

    // The cubes of row (j, k) for every plane into `out`.
    void Row(int j, int k, std::vector<SlicePart>& out) const
    {
        const int nx = m_model.nx;
        const CubeSpan y = SpanOf(j, m_model.ny), z = SpanOf(k, m_model.nz);
        for (std::size_t m = 0; m < m_planes.size(); ++m) {
            const IndexPlane& plane = m_planes[m];
            int first = 0, last = -1;
            if (!CubeRange(plane, y.lo, z.lo, nx, first, last))
                continue;
            for (int i = first; i <= last; ++i)
                Cube(plane, CubeCorners(SpanOf(i, nx), y, z), out[m].first, out[m].second);
        }
    }

private:
    // The cubes of the row whose corner 0 may lie within two index units of
    // the plane, widened by one cube on each side: every cube the plane
    // crosses is among them (a cube's diagonal is below 2), so the exact
    // corner test below finds what a test of every cell would.
    static bool CubeRange(const IndexPlane& plane, double qc, double rc, int nx, int& first, int& last)
    {
        if (!(plane.inverseNorm > 0))
            return false;
        const double reach = 2.0 / plane.inverseNorm;
        const double e = plane.b * qc + plane.c * rc + plane.d;
        if (!std::isfinite(reach) || !std::isfinite(e) || !std::isfinite(plane.a))
            return false;
        double lo = 0, hi = nx - 1;
        if (plane.a == 0) {
            if (!(std::abs(e) <= reach * (1 + 1e-9)))
                return false;
        } else {
            double t0 = (-e - reach) / plane.a - 0.5, t1 = (-e + reach) / plane.a - 0.5;
            if (t0 > t1)
                std::swap(t0, t1);
            lo = std::max(lo, std::floor(t0) - 1);
            hi = std::min(hi, std::ceil(t1) + 1);
            if (!(lo <= hi))
                return false;
        }
        first = static_cast<int>(lo);
        last = static_cast<int>(hi);
        return true;
    }

    void Cube(const IndexPlane& plane, const CubeCorners& corners, std::vector<SliceVertex>& vertices,
              std::vector<std::uint32_t>& colors) const
    {
        float s[8];
        int cube = 0;
        for (int c = 0; c < 8; ++c) {
            s[c] = static_cast<float>(plane.a * corners.p[c][0] + plane.b * corners.p[c][1] +
                                      plane.c * corners.p[c][2] + plane.d);
            if (s[c] <= 0)
                cube |= 1 << c;
        }
        const int mask = kCubeEdgeMask[cube];
        if (mask == 0)
            return;
        SliceVertex at[12];
        std::uint32_t color[12];
        for (int e = 0; e < 12; ++e) {
            if (!(mask & (1 << e)))
                continue;
            const int u = kEdges.low[e], w = kEdges.high[e];
            const double su = std::abs(static_cast<double>(s[u])), sw = std::abs(static_cast<double>(s[w]));
            const double t = su / (su + sw);
            SliceVertex& v = at[e];
            v.x = corners.p[u][0] + t * (corners.p[w][0] - corners.p[u][0]);
            v.y = corners.p[u][1] + t * (corners.p[w][1] - corners.p[u][1]);
            v.z = corners.p[u][2] + t * (corners.p[w][2] - corners.p[u][2]);
            v.value = m_model.InterpolateAt(v.x, v.y, v.z);
            color[e] = v.value == kVoxelNull ? kSliceNoColor : m_model.GetClassColor(v.value);
        }
        const std::int8_t* row = kCubeTriangles[cube];
        for (int t = 0; t < 16 && row[t] != -1; t += 3) {
            const int e0 = row[t], e1 = row[t + 1], e2 = row[t + 2];
            if (color[e0] == kSliceNoColor || color[e1] == kSliceNoColor || color[e2] == kSliceNoColor)
                continue;
            // The reverse of the table's order: the triangle then faces along
            // the plane's normal, away from the inside (negative) half.
            for (const int e : {e2, e1, e0}) {
                vertices.push_back(at[e]);
                colors.push_back(color[e]);
            }
        }
    }

    const VoxelModel& m_model;
    const std::vector<IndexPlane>& m_planes;
};

// ---- isosurfaces -----------------------------------------------------------

using IsoPart = MeshPart<CVector3f, CVector3f>; // positions, normals

class IsoRows {
public:
    IsoRows(const VoxelModel& model, const std::vector<double>& values) : m_model(model), m_values(values) {}

    void Row(int j, int k, std::vector<IsoPart>& out) const
    {
        const VoxelModel& m = m_model;
        const int nx = m.nx;
        const int j1 = std::min(j + 1, m.ny - 1), k1 = std::min(k + 1, m.nz - 1);
        // The four rows of cells the cubes of this row join.
        const double* rows[4] = {m.Row(j, k).data(), m.Row(j1, k).data(), m.Row(j, k1).data(), m.Row(j1, k1).data()};
        // Corner c reads row kCornerRow[c] at i (x offset 0) or i + 1.
        static constexpr int kCornerRow[8] = {0, 0, 1, 1, 2, 2, 3, 3};
        const CubeSpan y = SpanOf(j, m.ny), z = SpanOf(k, m.nz);
        double f[8];
        for (int i = 0; i < nx; ++i) {
            if (rows[0][i] == kVoxelNull)
                continue;
            const int i1 = std::min(i + 1, nx - 1);
            bool null = false;
            double lo = 0, hi = 0;
            for (int c = 0; c < 8; ++c) {
                f[c] = rows[kCornerRow[c]][kCubeCorner[c][0] ? i1 : i];
                null = null || f[c] == kVoxelNull;
                lo = c == 0 ? f[c] : std::min(lo, f[c]);
                hi = c == 0 ? f[c] : std::max(hi, f[c]);
            }
            if (null)
                continue;
            for (std::size_t n = 0; n < m_values.size(); ++n) {
                const double v = m_values[n];
                // All corners outside, or all inside: no crossing.
                if (!(v >= lo && v < hi))
                    continue;
                Cube(CubeCorners(SpanOf(i, nx), y, z), f, v, out[n].first, out[n].second);
            }
        }
    }

private:
    void Cube(const CubeCorners& corners, const double f[8], double v, std::vector<CVector3f>& positions,
              std::vector<CVector3f>& normals) const
    {
        int cube = 0;
        for (int c = 0; c < 8; ++c)
            if (f[c] <= v)
                cube |= 1 << c;
        const int mask = kCubeEdgeMask[cube];
        if (mask == 0)
            return;
        CVector3f at[12], normal[12];
        for (int e = 0; e < 12; ++e) {
            if (!(mask & (1 << e)))
                continue;
            const int u = kEdges.low[e], w = kEdges.high[e];
            // In double: values such as magnetic fields near 5e4 differ in
            // digits that single precision drops.
            const double delta = f[w] - f[u];
            const double t = delta == 0 ? 0.5 : (v - f[u]) / delta;
            at[e].x = static_cast<float>(corners.p[u][0] + t * (corners.p[w][0] - corners.p[u][0]));
            at[e].y = static_cast<float>(corners.p[u][1] + t * (corners.p[w][1] - corners.p[u][1]));
            at[e].z = static_cast<float>(corners.p[u][2] + t * (corners.p[w][2] - corners.p[u][2]));
            m_model.GetGradient(normal[e], at[e].x, at[e].y, at[e].z);
        }
        const std::int8_t* row = kCubeTriangles[cube];
        for (int t = 0; t < 16 && row[t] != -1; ++t) {
            positions.push_back(at[row[t]]);
            normals.push_back(normal[row[t]]);
        }
    }

    const VoxelModel& m_model;
    const std::vector<double>& m_values;
};

bool ValuesHeld(const VoxelModel& model)
{
    return model.CellCount() > 0 && model.Values.size() == model.CellCount();
}

} // namespace

void IndexPlane::Clear()
{
    a = b = c = d = 0;
}

double IndexPlane::UpdateInverseNorm()
{
    const double norm2 = a * a + b * b + c * c;
    if (static_cast<float>(norm2) < FLT_EPSILON) {
        inverseNorm = 1;
        return 1;
    }
    const double norm = std::sqrt(norm2);
    inverseNorm = 1 / norm;
    return norm;
}

D3Point StrikeDipNormal(double strikeDeg, double dipDeg)
{
    const double s = strikeDeg * kPi / 180, d = dipDeg * kPi / 180;
    return {std::cos(s) * std::sin(d), -std::sin(s) * std::sin(d), std::cos(d)};
}

IndexPlane MakeIndexPlane(const D3Point& worldNormal, double dx, double dy, double dz, double p0, double q0,
                          double r0)
{
    IndexPlane plane;
    plane.Clear();
    plane.a = worldNormal.x * dx;
    plane.b = worldNormal.y * dy;
    plane.c = worldNormal.z * dz;
    const double length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    if (length > 1e-4) {
        plane.a /= length;
        plane.b /= length;
        plane.c /= length;
    }
    plane.d = -(plane.a * p0 + plane.b * q0 + plane.c * r0);
    plane.UpdateInverseNorm();
    return plane;
}

int CTangent3DAlg::workerCount(int rows) const
{
    int threads = m_threads;
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, std::min(threads, rows));
}

bool CTangent3DAlg::ComputeSlices(const VoxelModel* model, const std::vector<IndexPlane>& planes)
{
    if (!model)
        return false;
    m_sliceMeshes.assign(planes.size(), SliceMesh{});
    for (std::size_t m = 0; m < planes.size(); ++m) {
        m_sliceMeshes[m].normal[0] = planes[m].a;
        m_sliceMeshes[m].normal[1] = planes[m].b;
        m_sliceMeshes[m].normal[2] = planes[m].c;
    }
    const bool held = ValuesHeld(*model);
    const int blocks = held ? workerCount(model->ny) : 1;
    BlockParts<SliceVertex, std::uint32_t> parts(static_cast<std::size_t>(blocks));
    for (auto& block : parts)
        block.resize(planes.size());
    const SliceRows rows(*model, planes);
    const auto work = [&](int b, int k) {
        std::vector<SlicePart>& out = parts[static_cast<std::size_t>(b)];
        if (held) {
            int first = 0, last = 0;
            BlockRows(b, blocks, model->ny, first, last);
            for (int j = first; j < last; ++j)
                rows.Row(j, k, out);
        }
        EndLayer(out);
    };
    int layers = 0;
    const LayerRun run = RunLayers(blocks, std::max(0, model->nz), work, layers);
    const bool whole = Assemble<SliceVertex, std::uint32_t>(
        parts, planes.size(), layers, blocks,
        [this](std::size_t m, std::vector<SliceVertex>*& first, std::vector<std::uint32_t>*& second) {
            first = &m_sliceMeshes[m].vertices;
            second = &m_sliceMeshes[m].colors;
        });
    if (run == LayerRun::Done && whole)
        return true;
    if (!whole) {
        // Out of memory while copying: no partial mesh passes for a whole one.
        for (SliceMesh& mesh : m_sliceMeshes) {
            mesh.vertices.clear();
            mesh.colors.clear();
        }
    }
    zr::model::EndGlobalProgress();
    return false;
}

bool CTangent3DAlg::ComputeIsosurface(const VoxelModel* model, const std::vector<double>& values,
                                      const std::vector<std::uint32_t>& colors)
{
    if (!model)
        return false;
    m_isoMeshes.assign(values.size(), IsoSurfaceMesh{});
    for (std::size_t n = 0; n < values.size(); ++n)
        m_isoMeshes[n].color = n < colors.size() ? colors[n] : 0u;
    const bool held = ValuesHeld(*model);
    const int blocks = held ? workerCount(model->ny) : 1;
    BlockParts<CVector3f, CVector3f> parts(static_cast<std::size_t>(blocks));
    for (auto& block : parts)
        block.resize(values.size());
    const IsoRows rows(*model, values);
    const auto work = [&](int b, int k) {
        std::vector<IsoPart>& out = parts[static_cast<std::size_t>(b)];
        if (held) {
            int first = 0, last = 0;
            BlockRows(b, blocks, model->ny, first, last);
            for (int j = first; j < last; ++j)
                rows.Row(j, k, out);
        }
        EndLayer(out);
    };
    int layers = 0;
    const LayerRun run = RunLayers(blocks, std::max(0, model->nz), work, layers);
    const bool whole = Assemble<CVector3f, CVector3f>(
        parts, values.size(), layers, blocks,
        [this](std::size_t n, std::vector<CVector3f>*& first, std::vector<CVector3f>*& second) {
            first = &m_isoMeshes[n].positions;
            second = &m_isoMeshes[n].normals;
        });
    if (run == LayerRun::Done && whole)
        return true;
    if (!whole) {
        for (IsoSurfaceMesh& mesh : m_isoMeshes) {
            mesh.positions.clear();
            mesh.normals.clear();
        }
    }
    zr::model::EndGlobalProgress();
    return false;
}

} // namespace zr::scene3d::voxel
