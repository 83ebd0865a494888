// Part (c) of the 3-D layers benchmark: reading a stratigraphic interface
// file of 10^6 triangles (two folded horizons, 144 MB) into the layer's
// interfaces, over fread of the same file into one buffer. Both read from
// the page cache (the file was just written); they take turns, best of
// three each.
#include "bench/map_view_bench.h"
#include "bench/scene3d_layers_bench.h"

#include "scene3d/layers/C3DStrataSurface.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace scene3dlayersbench {

namespace {

// Split over two horizons this gives 500,000 triangles, or 250,000 quads, each: a grid of 500 by
// 500 quads. At three vertices of six doubles per triangle the vertices alone come to 144 MB.
constexpr int kFaceTriangles = 1000000;
constexpr int kFaceRuns = 3;

// Two horizons of half the triangles each, as a grid of quads split in two.
std::vector<zr::scene3d::StrataInterface> MakeFaces()
{
    std::vector<zr::scene3d::StrataInterface> faces(2);
    const int quads = kFaceTriangles / 4; // per horizon
    // A quad count that is no perfect square still yields every triangle: side rounds down and the
    // leftover quads go into further rows, since j is q / side.
    const int side = int(std::sqrt(double(quads)));
    for (int f = 0; f < 2; ++f) {
        faces[size_t(f)].name = f == 0 ? QStringLiteral("Upper") : QStringLiteral("Lower");
        faces[size_t(f)].colour = f == 0 ? 0x3080C0u : 0x2060A0u;
        auto& v = faces[size_t(f)].vertices;
        v.reserve(size_t(kFaceTriangles / 2) * 3);
        const auto at = [f](int i, int j) {
            const double x = 500000.0 + i * 10.0;
            const double y = 3500000.0 + j * 10.0;
            // The fold moves a horizon by at most 30 about its own level, so the upper one stays
            // within -230 to -170 and the lower one within -430 to -370, and they never cross.
            const double z = -200.0 * (f + 1) + 30.0 * std::sin(i * 0.02) * std::cos(j * 0.015);
            return zr::scene3d::StrataVertex{x, y, z, 0.0, 0.0, 1.0};
        };
        for (int q = 0; q < kFaceTriangles / 4; ++q) {
            const int i = q % side;
            const int j = q / side;
            // Corners are repeated rather than indexed, six vertices per quad. Both triangles run
            // the same way round in x and y, so the surface keeps one orientation.
            v.push_back(at(i, j));
            v.push_back(at(i + 1, j));
            v.push_back(at(i, j + 1));
            v.push_back(at(i + 1, j));
            v.push_back(at(i + 1, j + 1));
            v.push_back(at(i, j + 1));
        }
    }
    return faces;
}

} // namespace

double FaceReadVsFread(const QString& folder)
{
    const QString path = folder + QStringLiteral("/bench.zrface");
    {
        QString error;
        // The faces are a temporary that is gone once the condition has been evaluated, so their
        // memory is not held during the timed runs.
        if (!zr::scene3d::WriteFaceFile(path, MakeFaces(), &error)) {
            std::fprintf(stderr, "(c): cannot write %s: %s\n", qPrintable(path), qPrintable(error));
            return -1.0;
        }
    }
    const qint64 size = QFile(path).size();
    const QByteArray native = QFile::encodeName(path);
    double ours = 1e30;
    double floor = 1e30;
    for (int run = 0; run < kFaceRuns; ++run) {
        {
            const auto t0 = mapbench::Clock::now();
            std::FILE* f = std::fopen(native.constData(), "rb");
            if (!f) {
                std::fprintf(stderr, "(c): cannot open %s\n", native.constData());
                return -1.0;
            }
            // The allocation is timed on purpose of a like comparison: the layer also has to find
            // memory for what it reads.
            std::unique_ptr<char[]> buffer(new char[size_t(size)]);
            const size_t got = std::fread(buffer.get(), 1, size_t(size), f);
            std::fclose(f);
            // The clock stops before the buffer is freed and before the byte count is checked, so
            // neither adds to the floor.
            floor = std::min(floor, mapbench::SecondsSince(t0));
            if (got != size_t(size)) {
                std::fprintf(stderr, "(c): short fread\n");
                return -1.0;
            }
        }
        {
            const auto t0 = mapbench::Clock::now();
            // A new layer for each run, built inside the timed span; its destruction comes after
            // the clock has stopped.
            zr::scene3d::C3DStrataSurface layer;
            const zr::scene3d::FaceFileRead read = layer.ReadFaceFile(path);
            ours = std::min(ours, mapbench::SecondsSince(t0));
            if (read != zr::scene3d::FaceFileRead::Ok || layer.Interfaces.size() != 2 ||
                layer.Interfaces[0].vertices.size() != size_t(kFaceTriangles / 2) * 3) {
                std::fprintf(stderr, "(c): the file did not read back\n");
                return -1.0;
            }
        }
    }
    QFile::remove(path);
    std::fprintf(stderr, "(c) face file %.0f MB: read %.3f s, fread %.3f s\n", double(size) / 1e6, ours, floor);
    return floor > 0 ? ours / floor : -1.0;
}

} // namespace scene3dlayersbench
