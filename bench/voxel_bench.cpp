// Voxel models, three figures:
//  (a) the voxel interpolation against scipy (bench/voxel_bench_idw.h);
//  (b) reading a 300 × 300 × 150 regular voxel file (108 MB) against fread
//      of the whole file into one buffer;
//  (c) building the skin of that model (selecting the valid cells, clearing
//      the shared faces, emitting the quads) against the read of (b).
// Each side is the best of 3 runs in this process, the two sides taking turns. The model is a realistic
// field: a layered earth with a conductive body under a rolling ground,
// nothing above the ground and an irregular hole where an inversion left no
// value. `--small` uses an eighth of the cells; a one-letter argument runs
// only that part.
//
// Last line: idw_vs_scipy=I voxel_read_vs_fread=R skin_vs_read=K
#include "bench/bench_summary.h"
#include "bench/linetools_bench_common.h"
#include "bench/voxel_bench_common.h"
#include "scene3d/voxel/VoxelModel.h"

#if __has_include("bench/voxel_bench_idw.h")
#include "bench/voxel_bench_idw.h"
#else
// The interpolation part is not in this tree yet: unmeasured.
inline double MeasureIdwVsScipy()
{
    return -1.0;
}
#endif

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using zr::scene3d::voxel::kFaceAll;
using zr::scene3d::voxel::kVoxelNull;
using zr::scene3d::voxel::VoxelFaceFlags;
using zr::scene3d::voxel::VoxelFaceVertex;
using zr::scene3d::voxel::VoxelModel;

using voxelbench::BestOf3;
using voxelbench::Seconds;

// Resistivity of a layered earth with a conductive body, 50 m cells, z up.
VoxelModel MakeField(int nx, int ny, int nz)
{
    return voxelbench::MakeLayeredField(nx, ny, nz, voxelbench::FieldGround::RoughHollow);
}

// (b) and (c); the read seconds of (b) go to `readSeconds`.
double ReadVsFread(const QString& path, double* readSeconds)
{
    bool ok = true;
    const QByteArray name = QFile::encodeName(path);
    const auto freadAll = [&name]() {
        FILE* f = std::fopen(name.constData(), "rb");
        if (!f)
            return false;
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
        const std::size_t got = std::fread(buffer.get(), 1, static_cast<std::size_t>(size), f);
        std::fclose(f);
        return got == static_cast<std::size_t>(size);
    };
    const auto readModel = [&path]() {
        VoxelModel m;
        return m.ReadVoxelFile(path);
    };
    // The file in the page cache first; then the two sides take turns, so
    // that both meet the same state of the cache and of the heap.
    freadAll();
    double fread = 1e300, ours = 1e300;
    for (int i = 0; i < 3; ++i) {
        fread = std::min(fread, Seconds(freadAll, &ok));
        ours = std::min(ours, Seconds(readModel, &ok));
    }
    std::printf("read: ours %.3f s, fread %.3f s\n", ours, fread);
    std::fflush(stdout);
    if (!ok || fread <= 0)
        return -1;
    *readSeconds = ours;
    return ours / fread;
}

double SkinVsRead(const QString& path, double readSeconds)
{
    VoxelModel m;
    if (readSeconds <= 0 || !m.ReadVoxelFile(path))
        return -1;
    // 32 equal classes over the range, as a colour template gives: the skin
    // carries colour coordinates.
    m.ClassColors.assign(32, 0);
    m.ClassBreaks.clear();
    for (int c = 0; c <= 32; ++c)
        m.ClassBreaks.push_back(m.Min + (m.Max - m.Min) * c / 32.0);
    bool ok = true;
    std::size_t quads = 0;
    const double skin = BestOf3(
        [&m, &quads]() {
            VoxelFaceFlags flags(m.CellCount());
            const double* v = m.Values.data();
            const double lo = m.Min - 1e-6, hi = m.Max + 1e-6;
            for (std::size_t c = 0; c < flags.size(); ++c)
                flags[c] = (v[c] > lo && v[c] < hi) ? kFaceAll : 0;
            std::vector<VoxelFaceVertex> z, y, x;
            if (!m.ExtractBoundaryFaces(flags, false, z, y, x))
                return false;
            quads = (z.size() + y.size() + x.size()) / 4;
            return true;
        },
        &ok);
    std::printf("skin: %.3f s for %zu quads (read %.3f s)\n", skin, quads, readSeconds);
    std::fflush(stdout);
    return ok ? skin / readSeconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    bool small = false;
    const std::unique_ptr<QTemporaryDir> temp = BenchStart(argc, argv, "voxel_bench", &small);
    if (!temp)
        return 1;

    double idw = -1, read = -1, skin = -1;
    if (BenchPartWanted(argc, argv, 'b') || BenchPartWanted(argc, argv, 'c')) {
        const int n = small ? 150 : 300, layers = small ? 75 : 150;
        const QString path = temp->filePath(QStringLiteral("field.zrvox"));
        bool written = false;
        {
            const VoxelModel field = MakeField(n, n, layers);
            std::size_t valid = 0;
            for (const double v : field.Values)
                valid += v != kVoxelNull;
            std::printf("model: %d x %d x %d cells, %zu valid\n", n, n, layers, valid);
            written = field.WriteVoxelFile(path);
        }
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        } else {
            double readSeconds = -1;
            read = ReadVsFread(path, &readSeconds);
            if (BenchPartWanted(argc, argv, 'c'))
                skin = SkinVsRead(path, readSeconds);
            if (!BenchPartWanted(argc, argv, 'b'))
                read = -1;
        }
    }
    // The interpolation last: the file parts meet a fresh heap, where our
    // buffers and fread's alike pay for their first touch.
    if (BenchPartWanted(argc, argv, 'a')) {
        idw = MeasureIdwVsScipy();
        std::printf("idw: %.3f\n", idw);
        std::fflush(stdout);
    }
    BenchSummary()
        .Add("idw_vs_scipy", idw, 2, "the interpolation part failed, was not asked for or its peer is missing")
        .Add("voxel_read_vs_fread", read, 2)
        .Add("skin_vs_read", skin, 2)
        .Print();
    return 0;
}
