#include "scene3d/voxel/Tangent3DAlg.h"

#include "map/model/MapProgress.h"
#include "scene3d/voxel/MarchingCubesTables.h"
#include "scene3d/voxel/VoxelModel.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// Vertices (three per triangle) that case n of the table emits.
struct CaseVertexCounts {
    std::uint8_t n[256];
    CaseVertexCounts() : n{}
    {
        for (int c = 0; c < 256; ++c)
            while (n[c] < 16 && kCubeTriangles[c][n[c]] != -1)
                ++n[c];
    }
};
const CaseVertexCounts& VerticesOfCase()
{
    static const CaseVertexCounts counts;
    return counts;
}

// Sizes a mesh array once. Meshes reach hundreds of megabytes, and the first
// touch of each fresh 4 KiB page then costs more than the vertices' own
// arithmetic: a large array asks for huge pages before it is touched, and
// its capacity is rounded up so that its block (mapped on its own, from a
// huge-page boundary, behind a small header) ends on one too; otherwise the
// last, partial huge page would fall back to small pages.
template <class T>
void SizeExactly(std::vector<T>& values, std::size_t count)
{
    values.clear();
    std::size_t capacity = count;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHuge = std::size_t(2) << 20, kPage = 4096, kHeader = 64;
    if (count >= kHuge / 2 / sizeof(T) && count <= (std::numeric_limits<std::size_t>::max() - 2 * kHuge) / sizeof(T))
        capacity = ((count * sizeof(T) + kHeader + kHuge - 1) / kHuge * kHuge - kHeader) / sizeof(T);
#endif
    values.reserve(capacity);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (capacity != count) {
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(values.data()) & ~std::uintptr_t(kPage - 1);
        const std::uintptr_t end =
            (reinterpret_cast<std::uintptr_t>(values.data() + capacity) + kPage - 1) & ~std::uintptr_t(kPage - 1);
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint; failure is harmless
    }
#endif
    values.resize(count);
}

enum class LayerRun { Done, Cancelled, Failed };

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

// Runs work(t) for the tasks t of `layers` layers of `blocks` tasks each
// (layer k holds tasks k·blocks .. k·blocks + blocks − 1) on up to `threads`
// threads, the calling thread among them, each taking the next task, so a
// thread the machine holds back delays no one. The calling thread steps the
// progress (k, layers) once every task of layers 0 .. k has finished, in
// layer order, and the workers never touch the progress display; after a
// cancel or a failure no task starts. `layersDone` receives the number of
// layers stepped: all of them, k + 1 after a cancel at layer k, the whole
// ones before a failure.
LayerRun RunLayerTasks(int threads, int layers, int blocks, const std::function<void(std::size_t)>& work,
                       int& layersDone)
{
    layersDone = 0;
    const std::size_t total = static_cast<std::size_t>(layers) * static_cast<std::size_t>(blocks);
    std::vector<std::atomic<int>> left(static_cast<std::size_t>(layers));
    for (std::atomic<int>& count : left)
        count.store(blocks, std::memory_order_relaxed);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false}, failed{false};
    std::mutex mutex;
    std::condition_variable layerFinished;
    // Runs the next task; false when none is left or the run stops.
    const auto runOne = [&]() {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const std::size_t t = next.fetch_add(1);
        if (t >= total)
            return false;
        try {
            work(t);
        } catch (...) {
            failed.store(true);
            stop.store(true);
        }
        if (left[t / static_cast<std::size_t>(blocks)].fetch_sub(1, std::memory_order_acq_rel) == 1 ||
            failed.load()) {
            const std::lock_guard<std::mutex> lock(mutex);
            layerFinished.notify_one();
        }
        return true;
    };
    std::vector<std::thread> team;
    const int helpers = static_cast<int>(std::min<std::size_t>(total, static_cast<std::size_t>(std::max(1, threads)))) - 1;
    for (int t = 0; t < helpers; ++t) {
        try {
            team.emplace_back([&runOne]() {
                while (runOne()) {
                }
            });
        } catch (...) {
            break; // fewer helpers
        }
    }

    LayerRun result = LayerRun::Done;
    int stepped = 0;
    while (stepped < layers) {
        if (failed.load()) {
            result = LayerRun::Failed;
            break;
        }
        if (left[static_cast<std::size_t>(stepped)].load(std::memory_order_acquire) == 0) {
            layersDone = stepped + 1;
            if (!zr::model::StepGlobalProgress(stepped, layers)) {
                result = LayerRun::Cancelled;
                break;
            }
            ++stepped;
            continue;
        }
        if (runOne())
            continue;
        std::unique_lock<std::mutex> lock(mutex);
        layerFinished.wait(lock, [&]() {
            return failed.load() || left[static_cast<std::size_t>(stepped)].load(std::memory_order_acquire) == 0;
        });
    }
    stop.store(true);
    for (std::thread& t : team)
        t.join();
    return result;
}

// Where one task writes the vertices of one mesh: two arrays filled in step
// from `at`, up to `end`. The counting step only advances `at`.
template <class A, class B>
struct MeshCursor {
    A* first = nullptr;
    B* second = nullptr;
    std::size_t at = 0;
    std::size_t end = 0;

    // Room for n more vertices: the writing step holds exactly what the
    // counting step found, so running out means the two steps disagree.
    void Need(std::size_t n) const
    {
        if (n > end - at)
            throw std::logic_error("mesh region overrun");
    }
};

// A pass over the tasks of a layered walk (RunLayerTasks), in two steps:
// every task first counts the vertices it gives each mesh (an upper bound
// where triangles may still be dropped), each mesh is sized once, then every
// task writes its own region of each mesh in parallel. The regions follow
// the task order, the order of the cells, so the result is that of a walk
// over the cells by one thread; dropped triangles leave gaps that are closed
// afterwards, again in order. row(t, cursors, write) runs task t.
template <class A, class B>
class TwoStepPass {
public:
    using Cursor = MeshCursor<A, B>;
    using RowFn = std::function<void(std::size_t, Cursor*, bool)>;
    using OutFn = std::function<void(std::size_t, std::vector<A>*&, std::vector<B>*&)>;

    TwoStepPass(int threads, int layers, int blocks, std::size_t meshes)
        : m_threads(threads), m_layers(layers), m_blocks(blocks), m_meshes(meshes),
          m_tasks(static_cast<std::size_t>(layers) * static_cast<std::size_t>(blocks))
    {
    }

    LayerRun Run(const RowFn& row, const OutFn& out)
    {
        int layersDone = 0;
        if (m_meshes == 0)
            return RunLayerTasks(m_threads, m_layers, m_blocks, [](std::size_t) {}, layersDone);
        try {
            m_count.assign(m_tasks * m_meshes, 0);
            m_start.assign(m_tasks * m_meshes, 0);
            m_written.assign(m_tasks * m_meshes, 0);
            m_total.assign(m_meshes, 0);
        } catch (...) {
            return LayerRun::Failed;
        }
        const bool counted = ParallelFor(m_tasks, m_threads, [&](std::size_t t) {
            std::vector<Cursor> cursors(m_meshes);
            row(t, cursors.data(), false);
            for (std::size_t m = 0; m < m_meshes; ++m)
                m_count[t * m_meshes + m] = cursors[m].at;
        });
        if (!counted)
            return LayerRun::Failed;
        for (std::size_t m = 0; m < m_meshes; ++m) {
            std::size_t sum = 0;
            for (std::size_t t = 0; t < m_tasks; ++t) {
                m_start[t * m_meshes + m] = sum;
                sum += m_count[t * m_meshes + m];
            }
            m_total[m] = sum;
        }
        const bool sized = ParallelFor(m_meshes, m_threads, [&](std::size_t m) {
            std::vector<A>* first = nullptr;
            std::vector<B>* second = nullptr;
            out(m, first, second);
            SizeExactly(*first, m_total[m]);
            SizeExactly(*second, m_total[m]);
        });
        if (!sized)
            return LayerRun::Failed;
        std::vector<A*> firsts(m_meshes);
        std::vector<B*> seconds(m_meshes);
        for (std::size_t m = 0; m < m_meshes; ++m) {
            std::vector<A>* first = nullptr;
            std::vector<B>* second = nullptr;
            out(m, first, second);
            firsts[m] = first->data();
            seconds[m] = second->data();
        }
        const LayerRun run = RunLayerTasks(
            m_threads, m_layers, m_blocks,
            [&](std::size_t t) {
                std::vector<Cursor> cursors(m_meshes);
                for (std::size_t m = 0; m < m_meshes; ++m) {
                    Cursor& c = cursors[m];
                    c.first = firsts[m];
                    c.second = seconds[m];
                    c.at = m_start[t * m_meshes + m];
                    c.end = c.at + m_count[t * m_meshes + m];
                }
                row(t, cursors.data(), true);
                for (std::size_t m = 0; m < m_meshes; ++m)
                    m_written[t * m_meshes + m] = cursors[m].at - m_start[t * m_meshes + m];
            },
            layersDone);
        // Keep the whole layers, gaps closed.
        const std::size_t tasksKept =
            run == LayerRun::Done ? m_tasks : static_cast<std::size_t>(layersDone) * static_cast<std::size_t>(m_blocks);
        ParallelFor(m_meshes, m_threads, [&](std::size_t m) {
            std::vector<A>* first = nullptr;
            std::vector<B>* second = nullptr;
            out(m, first, second);
            std::size_t kept = 0;
            for (std::size_t t = 0; t < tasksKept; ++t) {
                const std::size_t at = m_start[t * m_meshes + m], n = m_written[t * m_meshes + m];
                if (at != kept) {
                    std::copy(first->begin() + static_cast<std::ptrdiff_t>(at),
                              first->begin() + static_cast<std::ptrdiff_t>(at + n),
                              first->begin() + static_cast<std::ptrdiff_t>(kept));
                    std::copy(second->begin() + static_cast<std::ptrdiff_t>(at),
                              second->begin() + static_cast<std::ptrdiff_t>(at + n),
                              second->begin() + static_cast<std::ptrdiff_t>(kept));
                }
                kept += n;
            }
            first->resize(kept);
            second->resize(kept);
        });
        return run;
    }

private:
    int m_threads, m_layers, m_blocks;
    std::size_t m_meshes, m_tasks;
    std::vector<std::size_t> m_count, m_start, m_written, m_total; // [task][mesh]
};

// Rows [first, last) of block b of `blocks` over `rows` rows.
inline void BlockRows(int b, int blocks, int rows, int& first, int& last)
{
    first = static_cast<int>(static_cast<std::int64_t>(rows) * b / blocks);
    last = static_cast<int>(static_cast<std::int64_t>(rows) * (b + 1) / blocks);
}

// ---- slices ----------------------------------------------------------------

using SliceCursor = MeshCursor<SliceVertex, std::uint32_t>;

class SliceRows {
public:
    SliceRows(const VoxelModel& model, const std::vector<IndexPlane>& planes) : m_model(model), m_planes(planes) {}

    // The cubes of row (j, k) for every plane: counted (an upper bound, as
    // triangles without value are only found when written) or written.
    void Row(int j, int k, SliceCursor* out, bool write) const
    {
        const int nx = m_model.nx;
        const CubeSpan y = SpanOf(j, m_model.ny), z = SpanOf(k, m_model.nz);
        const CaseVertexCounts& vertices = VerticesOfCase();
        for (std::size_t m = 0; m < m_planes.size(); ++m) {
            const IndexPlane& plane = m_planes[m];
            int first = 0, last = -1;
            if (!CubeRange(plane, y.lo, z.lo, nx, first, last))
                continue;
            for (int i = first; i <= last; ++i) {
                const CubeCorners corners(SpanOf(i, nx), y, z);
                float s[8];
                int cube = 0;
                for (int c = 0; c < 8; ++c) {
                    s[c] = static_cast<float>(plane.a * corners.p[c][0] + plane.b * corners.p[c][1] +
                                              plane.c * corners.p[c][2] + plane.d);
                    if (s[c] <= 0)
                        cube |= 1 << c;
                }
                if (kCubeEdgeMask[cube] == 0)
                    continue;
                if (write)
                    Cube(i, j, k, corners, s, cube, out[m]);
                else
                    out[m].at += vertices.n[cube];
            }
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

    // The eight cells (i..i + 1, j..j + 1, k..k + 1) in InterpolateAt's
    // order, [c][b][a] for cell (i + a, j + b, k + c); false when one lies
    // outside the grid or is null, or on a lithology grid (codes never blend).
    bool BlendCells(int i, int j, int k, double cells[2][2][2]) const
    {
        const VoxelModel& m = m_model;
        if (m.GridType == kLithologyGrid || i + 1 >= m.nx || j + 1 >= m.ny || k + 1 >= m.nz)
            return false;
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 2; ++b)
                for (int a = 0; a < 2; ++a) {
                    const double v = m.Values[m.Index(i + a, j + b, k + c)];
                    if (v == kVoxelNull)
                        return false;
                    cells[c][b][a] = v;
                }
        return true;
    }

    // InterpolateAt(p, q, r) for a point of the cube of cell (i, j, k):
    // where the point's blending cell is that cell and its eight cells are
    // valid, the trilinear blend of the cells fetched once per cube, in
    // InterpolateAt's very operations and order (so the same bits);
    // InterpolateAt itself elsewhere (the grid's faces, null neighbours, a
    // vertex on the far corner).
    double ValueAt(double p, double q, double r, int i, int j, int k, bool blend, const double cells[2][2][2]) const
    {
        if (blend) {
            const double pc = p - 0.5, qc = q - 0.5, rc = r - 0.5;
            const double ip = std::floor(pc), iq = std::floor(qc), ir = std::floor(rc);
            if (ip == i && iq == j && ir == k) {
                const double fx = pc - ip, fy = qc - iq, fz = rc - ir;
                const double wx[2] = {1.0 - fx, fx}, wy[2] = {1.0 - fy, fy}, wz[2] = {1.0 - fz, fz};
                double sum = 0.0;
                for (int c = 0; c < 2; ++c)
                    for (int b = 0; b < 2; ++b)
                        for (int a = 0; a < 2; ++a)
                            sum += cells[c][b][a] * wx[a] * wy[b] * wz[c];
                return sum;
            }
        }
        return m_model.InterpolateAt(p, q, r);
    }

    void Cube(int i, int j, int k, const CubeCorners& corners, const float s[8], int cube, SliceCursor& out) const
    {
        double cells[2][2][2];
        const bool blend = BlendCells(i, j, k, cells);
        const int mask = kCubeEdgeMask[cube];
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
            v.value = ValueAt(v.x, v.y, v.z, i, j, k, blend, cells);
            color[e] = v.value == kVoxelNull ? kSliceNoColor : m_model.GetClassColor(v.value);
        }
        const std::int8_t* row = kCubeTriangles[cube];
        out.Need(VerticesOfCase().n[cube]);
        for (int t = 0; t < 16 && row[t] != -1; t += 3) {
            const int e0 = row[t], e1 = row[t + 1], e2 = row[t + 2];
            if (color[e0] == kSliceNoColor || color[e1] == kSliceNoColor || color[e2] == kSliceNoColor)
                continue;
            // The reverse of the table's order: the triangle then faces along
            // the plane's normal, away from the inside (negative) half.
            for (const int e : {e2, e1, e0}) {
                out.first[out.at] = at[e];
                out.second[out.at] = color[e];
                ++out.at;
            }
        }
    }

    const VoxelModel& m_model;
    const std::vector<IndexPlane>& m_planes;
};

// ---- isosurfaces -----------------------------------------------------------

using IsoCursor = MeshCursor<CVector3f, CVector3f>; // positions, normals

class IsoRows {
public:
    IsoRows(const VoxelModel& model, const std::vector<double>& values) : m_model(model), m_values(values)
    {
        for (const double v : values)
            if (v == v)
                m_sorted.push_back(v);
        std::sort(m_sorted.begin(), m_sorted.end());
    }

    // The cubes of row (j, k) for every value: counted or written. `low`
    // and `high` hold room for a row of cells.
    void Row(int j, int k, IsoCursor* out, bool write, double* low, double* high) const
    {
        const VoxelModel& m = m_model;
        const int nx = m.nx;
        const int j1 = std::min(j + 1, m.ny - 1), k1 = std::min(k + 1, m.nz - 1);
        // The four rows of cells the cubes of this row join.
        const double* rows[4] = {m.Row(j, k).data(), m.Row(j1, k).data(), m.Row(j, k1).data(), m.Row(j1, k1).data()};
        // Corner c reads row kCornerRow[c] at i (x offset 0) or i + 1.
        static constexpr int kCornerRow[8] = {0, 0, 1, 1, 2, 2, 3, 3};
        const CubeSpan y = SpanOf(j, m.ny), z = SpanOf(k, m.nz);
        const CaseVertexCounts& vertices = VerticesOfCase();
        // Most cubes hold no surface. The least and greatest of the four
        // cells of each column (a value that is not a number left out) bound
        // a cube's corners from outside, so a cube with no surface value in
        // [least, greatest) of its two columns cannot cross one and is passed
        // over; the others take the exact test below.
        for (int i = 0; i < nx; ++i) {
            double l = std::numeric_limits<double>::infinity(), h = -l;
            for (const double* row : rows) {
                const double x = row[i];
                l = x < l ? x : l;
                h = x > h ? x : h;
            }
            low[i] = l;
            high[i] = h;
        }
        double f[8];
        for (int i = 0; i < nx; ++i) {
            const int i1 = std::min(i + 1, nx - 1);
            if (!AnyValueIn(std::min(low[i], low[i1]), std::max(high[i], high[i1])))
                continue;
            if (rows[0][i] == kVoxelNull)
                continue;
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
                int cube = 0;
                for (int c = 0; c < 8; ++c)
                    if (f[c] <= v)
                        cube |= 1 << c;
                if (kCubeEdgeMask[cube] == 0)
                    continue;
                if (write)
                    Cube(CubeCorners(SpanOf(i, nx), y, z), f, v, cube, out[n]);
                else
                    out[n].at += vertices.n[cube];
            }
        }
    }

private:
    // A surface value v with lo <= v < hi.
    bool AnyValueIn(double lo, double hi) const
    {
        for (const double v : m_sorted)
            if (v >= lo)
                return v < hi;
        return false;
    }

    void Cube(const CubeCorners& corners, const double f[8], double v, int cube, IsoCursor& out) const
    {
        const int mask = kCubeEdgeMask[cube];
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
        const int count = VerticesOfCase().n[cube];
        out.Need(static_cast<std::size_t>(count));
        for (int t = 0; t < count; ++t) {
            out.first[out.at] = at[row[t]];
            out.second[out.at] = normal[row[t]];
            ++out.at;
        }
    }

    const VoxelModel& m_model;
    const std::vector<double>& m_values;
    std::vector<double> m_sorted; // the values that are numbers, ascending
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

namespace {

// The tasks of a pass over `model`: every layer of cells, split into row
// blocks when there are too few layers to keep the threads busy (about four
// tasks per thread).
struct PassShape {
    int layers = 0, blocks = 1, rows = 0;

    PassShape(const VoxelModel& model, bool held, int threads)
    {
        layers = std::max(0, model.nz);
        rows = std::max(0, model.ny);
        if (held && layers > 0 && rows > 0)
            blocks = std::max(1, std::min(rows, (4 * threads + layers - 1) / layers));
    }

    // Layer k and rows [first, last) of task t.
    void Task(std::size_t t, int& k, int& first, int& last) const
    {
        k = static_cast<int>(t / static_cast<std::size_t>(blocks));
        BlockRows(static_cast<int>(t % static_cast<std::size_t>(blocks)), blocks, rows, first, last);
    }
};

} // namespace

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
    const int threads = workerCount(std::numeric_limits<int>::max());
    const PassShape shape(*model, held, threads);
    const SliceRows rows(*model, planes);
    TwoStepPass<SliceVertex, std::uint32_t> pass(threads, shape.layers, shape.blocks, planes.size());
    const LayerRun run = pass.Run(
        [&](std::size_t t, SliceCursor* out, bool write) {
            if (!held)
                return;
            int k = 0, first = 0, last = 0;
            shape.Task(t, k, first, last);
            for (int j = first; j < last; ++j)
                rows.Row(j, k, out, write);
        },
        [this](std::size_t m, std::vector<SliceVertex>*& first, std::vector<std::uint32_t>*& second) {
            first = &m_sliceMeshes[m].vertices;
            second = &m_sliceMeshes[m].colors;
        });
    if (run == LayerRun::Done)
        return true;
    if (run == LayerRun::Failed) {
        // Out of memory: no partial mesh passes for a whole one.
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
    const int threads = workerCount(std::numeric_limits<int>::max());
    const PassShape shape(*model, held, threads);
    const IsoRows rows(*model, values);
    TwoStepPass<CVector3f, CVector3f> pass(threads, shape.layers, shape.blocks, values.size());
    const LayerRun run = pass.Run(
        [&](std::size_t t, IsoCursor* out, bool write) {
            if (!held)
                return;
            int k = 0, first = 0, last = 0;
            shape.Task(t, k, first, last);
            std::vector<double> low(static_cast<std::size_t>(model->nx)), high(low.size());
            for (int j = first; j < last; ++j)
                rows.Row(j, k, out, write, low.data(), high.data());
        },
        [this](std::size_t n, std::vector<CVector3f>*& first, std::vector<CVector3f>*& second) {
            first = &m_isoMeshes[n].positions;
            second = &m_isoMeshes[n].normals;
        });
    if (run == LayerRun::Done)
        return true;
    if (run == LayerRun::Failed) {
        for (IsoSurfaceMesh& mesh : m_isoMeshes) {
            mesh.positions.clear();
            mesh.normals.clear();
        }
    }
    zr::model::EndGlobalProgress();
    return false;
}

} // namespace zr::scene3d::voxel
