// Slices and isosurfaces of voxel models, two figures:
//  (a) isosurfaces: a 256 × 256 × 128 field of doubles (a dozen Gaussian
//      bodies plus 2 % noise), written once as a .npy file; both sides read
//      it and extract three isovalues (triangle soup with a normal per vertex);
//      the peer is scikit-image's marching_cubes (Lewiner);
//  (b) slices: three families of 10 planes (X, Y, Z) and 2 inclined planes
//      through a 300 × 300 × 150 model with 32 colour classes, against
//      reading that model's file.
// Each side is the best of 3 runs in this process (the peer's inside its
// own Python process, timed after its imports). `--small` uses an eighth of
// the cells; a one-letter argument runs only that part.
//
// Last line: iso_vs_skimage=S slices_vs_read=L
#include "bench/bench_summary.h"
#include "bench/linetools_bench_common.h"
#include "bench/linetools_bench_parts.h"
#include "bench/voxel_bench_common.h"
#include "scene3d/voxel/Tangent3DAlg.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

using zr::scene3d::voxel::CTangent3DAlg;
using zr::scene3d::voxel::IndexPlane;
using zr::scene3d::voxel::MakeIndexPlane;
using zr::scene3d::voxel::StrikeDipNormal;
using zr::scene3d::voxel::VoxelModel;

using voxelbench::BestOf3;
using voxelbench::Seconds;

// A dozen Gaussian bodies of random place, size and sign over a gentle
// trend, plus 2 % noise; 25 m cells.
VoxelModel MakeBodies(int nx, int ny, int nz)
{
    VoxelModel m;
    m.nx = nx;
    m.ny = ny;
    m.nz = nz;
    m.x0 = 512000;
    m.y0 = 3480000;
    m.z0 = -2000;
    m.dx = m.dy = m.dz = 25;
    if (!m.AllocateValues(0.0))
        return m;
    struct Body {
        double x, y, z, r, a;
    };
    std::mt19937_64 rng(55);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Body> bodies;
    for (int b = 0; b < 12; ++b)
        bodies.push_back({unit(rng), unit(rng), unit(rng), 0.05 + 0.12 * unit(rng), unit(rng) < 0.25 ? -0.6 : 1.0});
    std::vector<double> ex(static_cast<std::size_t>(nx));
    for (int k = 0; k < nz; ++k) {
        const double z = (k + 0.5) / nz;
        for (int j = 0; j < ny; ++j) {
            const double y = (j + 0.5) / ny;
            double* row = m.Row(j, k).data();
            for (int i = 0; i < nx; ++i)
                row[i] = 0.1 * z;
            for (const Body& b : bodies) {
                const double dyz = ((y - b.y) * (y - b.y) + (z - b.z) * (z - b.z)) / (b.r * b.r);
                if (dyz > 30)
                    continue;
                for (int i = 0; i < nx; ++i) {
                    const double x = (i + 0.5) / nx;
                    const double d = (x - b.x) * (x - b.x) / (b.r * b.r) + dyz;
                    row[i] += b.a * std::exp(-d);
                }
            }
            for (int i = 0; i < nx; ++i)
                row[i] += 0.02 * (unit(rng) - 0.5);
        }
    }
    m.ComputeRange();
    m.UpdateExtent();
    return m;
}

// FNV-1a over the bytes of a mesh array: equal digests across builds show
// that a faster pass gives the very same triangles in the same order.
template <class T>
std::uint64_t Digest(std::uint64_t h, const std::vector<T>& values)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t n = 0; n < values.size() * sizeof(T); ++n)
        h = (h ^ bytes[n]) * 1099511628211ull;
    return h;
}

const double kIsoValues[3] = {0.25, 0.5, 0.75};

// Reads the float64 payload of a version 1 .npy file of nz × ny × nx values
// (C order, i fastest) into a model with the bench field's placement.
bool ReadNpyModel(const QString& path, int nx, int ny, int nz, VoxelModel& m)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    char head[10];
    if (f.read(head, 10) != 10 || std::memcmp(head, "\x93NUMPY\x01", 7) != 0)
        return false;
    const int headerLength = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
    m = VoxelModel();
    m.nx = nx;
    m.ny = ny;
    m.nz = nz;
    m.x0 = 512000;
    m.y0 = 3480000;
    m.z0 = -2000;
    m.dx = m.dy = m.dz = 25;
    // Straight into the model's buffer, put on huge pages before its first
    // touch: on 4 KiB pages the faults cost more than the read itself.
    const std::size_t cells = m.CellCount();
    m.Values.reserve(cells);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(m.Values.data()) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(m.Values.data() + cells) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint; failure is harmless
#endif
    m.Values.resize(cells);
    const qint64 bytes = static_cast<qint64>(m.Values.size() * sizeof(double));
    if (!f.seek(10 + headerLength) || f.read(reinterpret_cast<char*>(m.Values.data()), bytes) != bytes)
        return false;
    m.ComputeRange();
    m.UpdateExtent();
    return true;
}

double IsoVsSkimage(QTemporaryDir& dir, bool small)
{
    const int nx = small ? 128 : 256, ny = small ? 128 : 256, nz = small ? 64 : 128;
    const QString npyPath = dir.filePath(QStringLiteral("iso.npy"));
    {
        const VoxelModel field = MakeBodies(nx, ny, nz);
        if (field.CellCount() == 0 ||
            !BenchWriteNpy(npyPath, "<f8", static_cast<std::int64_t>(field.Values.size()),
                           reinterpret_cast<const char*>(field.Values.data()),
                           static_cast<std::int64_t>(field.Values.size() * sizeof(double)))) {
            std::fprintf(stderr, "cannot write the isosurface field\n");
            return -1;
        }
    }
    bool ok = true;
    std::size_t triangles = 0;
    double readBest = 1e300, passBest = 1e300;
    std::vector<zr::scene3d::voxel::IsoSurfaceMesh> kept;
    const double ours = BestOf3(
        [&]() {
            const auto t0 = std::chrono::steady_clock::now();
            VoxelModel m;
            if (!ReadNpyModel(npyPath, nx, ny, nz, m))
                return false;
            const auto t1 = std::chrono::steady_clock::now();
            CTangent3DAlg alg;
            if (!alg.ComputeIsosurface(&m, {kIsoValues[0], kIsoValues[1], kIsoValues[2]}, {0xFFu, 0xFF00u, 0xFF0000u}))
                return false;
            const auto t2 = std::chrono::steady_clock::now();
            readBest = std::min(readBest, std::chrono::duration<double>(t1 - t0).count());
            passBest = std::min(passBest, std::chrono::duration<double>(t2 - t1).count());
            triangles = 0;
            for (const auto& mesh : alg.m_isoMeshes)
                triangles += mesh.positions.size() / 3;
            kept.swap(alg.m_isoMeshes); // the previous run's meshes go with alg, as they did
            return true;
        },
        &ok);
    std::uint64_t digest = 14695981039346656037ull;
    for (const auto& mesh : kept)
        digest = Digest(Digest(digest, mesh.positions), mesh.normals);
    std::printf("isosurfaces: ours %.3f s (best read %.3f s, best pass %.3f s), %zu triangles (%d x %d x %d cells), "
                "digest %016llx\n",
                ours, readBest, passBest, triangles, nx, ny, nz, static_cast<unsigned long long>(digest));
    std::fflush(stdout);
    const QString script = QStringLiteral(
                               "import time, numpy as np\n"
                               "from skimage import measure\n"
                               "best = 1e300\n"
                               "for run in range(3):\n"
                               "    t0 = time.perf_counter()\n"
                               "    v = np.load('iso.npy').reshape(%1, %2, %3)\n"
                               "    faces = 0\n"
                               "    for level in (%4, %5, %6):\n"
                               "        verts, f, normals, values = measure.marching_cubes(v, level, method='lewiner')\n"
                               "        faces += len(f)\n"
                               "    best = min(best, time.perf_counter() - t0)\n"
                               "print('peer triangles', faces)\n"
                               "print('seconds=%.6f' % best)\n")
                               .arg(nz)
                               .arg(ny)
                               .arg(nx)
                               .arg(kIsoValues[0])
                               .arg(kIsoValues[1])
                               .arg(kIsoValues[2]);
    const double peer = RunPythonSeconds(script, {QStringLiteral("skimage")});
    std::printf("isosurfaces: skimage %.3f s\n", peer);
    std::fflush(stdout);
    if (!ok || peer <= 0)
        return -1;
    return ours / peer;
}

// The planes the slice layer makes: families stepped along X, Y and Z with
// their default strikes and dips, and two inclined planes through the middle.
std::vector<IndexPlane> BenchPlanes(const VoxelModel& m)
{
    std::vector<IndexPlane> planes;
    const auto add = [&](double strike, double dip, double x, double y, double z) {
        planes.push_back(MakeIndexPlane(StrikeDipNormal(strike, dip), m.dx, m.dy, m.dz, m.XToIndex(x), m.YToIndex(y),
                                        m.ZToIndex(z)));
    };
    for (int s = 0; s < 10; ++s) {
        const double f = (s + 0.5) / 10;
        add(0, 90, m.x0 + f * m.nx * m.dx, m.y0, m.z0);
        add(90, 90, m.x0, m.y0 + f * m.ny * m.dy, m.z0);
        add(0, 0, m.x0, m.y0, m.z0 + f * m.nz * m.dz);
    }
    const double cx = m.x0 + 0.5 * m.nx * m.dx, cy = m.y0 + 0.5 * m.ny * m.dy, cz = m.z0 + 0.5 * m.nz * m.dz;
    add(45, 30, cx, cy, cz);
    add(120, 60, cx, cy, cz);
    return planes;
}

double SlicesVsRead(QTemporaryDir& dir, bool small)
{
    const int n = small ? 150 : 300, layers = small ? 75 : 150;
    const QString path = dir.filePath(QStringLiteral("slices.zrvox"));
    {
        VoxelModel field = MakeBodies(n, n, layers);
        if (field.CellCount() == 0 || !field.WriteVoxelFile(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return -1;
        }
    }
    bool ok = true;
    const double read = BestOf3(
        [&]() {
            VoxelModel m;
            return m.ReadVoxelFile(path);
        },
        &ok);
    VoxelModel m;
    if (!m.ReadVoxelFile(path))
        return -1;
    m.ClassColors.clear();
    m.ClassBreaks.clear();
    for (int c = 0; c < 32; ++c)
        m.ClassColors.push_back(static_cast<std::uint32_t>(c * 0x070503));
    for (int c = 0; c <= 32; ++c)
        m.ClassBreaks.push_back(m.Min + (m.Max - m.Min) * c / 32.0);
    const std::vector<IndexPlane> planes = BenchPlanes(m);
    std::size_t triangles = 0;
    std::vector<zr::scene3d::voxel::SliceMesh> kept;
    const double slices = BestOf3(
        [&]() {
            CTangent3DAlg alg;
            if (!alg.ComputeSlices(&m, planes))
                return false;
            triangles = 0;
            for (const auto& mesh : alg.m_sliceMeshes)
                triangles += mesh.vertices.size() / 3;
            kept.swap(alg.m_sliceMeshes);
            return true;
        },
        &ok);
    std::uint64_t digest = 14695981039346656037ull;
    for (const auto& mesh : kept)
        digest = Digest(Digest(digest, mesh.vertices), mesh.colors);
    std::printf("slices: %.3f s for %zu planes, %zu triangles, digest %016llx; read %.3f s (%d x %d x %d cells)\n",
                slices, planes.size(), triangles, static_cast<unsigned long long>(digest), read, n, n, layers);
    std::fflush(stdout);
    return ok && read > 0 ? slices / read : -1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    bool small = false;
    const std::unique_ptr<QTemporaryDir> temp = BenchStart(argc, argv, "voxel_iso_bench", &small);
    if (!temp)
        return 1;
    double iso = -1, slices = -1;
    if (BenchPartWanted(argc, argv, 'a'))
        iso = IsoVsSkimage(*temp, small);
    if (BenchPartWanted(argc, argv, 'b'))
        slices = SlicesVsRead(*temp, small);
    BenchSummary()
        .Add("iso_vs_skimage", iso, 2, "the isosurface part failed, was not asked for or scikit-image is missing")
        .Add("slices_vs_read", slices, 2)
        .Print();
    return 0;
}
