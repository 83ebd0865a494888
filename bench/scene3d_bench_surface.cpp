// Parts (b) and (c) of the 3-D map benchmark: the surface layer of a
// 2000 x 2000 native grid coloured by itself.
//  (b) reading the grid and building the layer's geometry (no GL: the CPU
//      half of what the surface dialog does), over GridMatrix reading the
//      same file;
//  (c) saving a 3-D map holding that layer through the documents' atomic
//      writer, over fwrite + fsync of the same bytes; the two take turns.
// Best of three each.
#include "bench/map_view_bench.h"
#include "bench/scene3d_bench.h"

#include "libs/raster/GridFile.h"
#include "map/items/GridMatrix.h"
#include "map/view/ZrPageDocument.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace scene3dbench {

namespace {

constexpr int kSurfaceSide = 2000;
constexpr double kSurfaceCell = 10.0;
constexpr int kRuns = 3;

struct SurfaceFixture {
    QString grid;
    QString table;
    double zMin = 0;
    double zMax = 0;
};

// The benchmark field as a native grid at UTM northings, and a template of
// 64 colours from blue to red.
bool MakeSurfaceFixture(const QString& folder, SurfaceFixture& out)
{
    const std::vector<double> values = mapbench::MakeField(kSurfaceSide, kSurfaceCell);
    out.zMin = *std::min_element(values.begin(), values.end());
    out.zMax = *std::max_element(values.begin(), values.end());
    zr::GridGeometry g;
    g.columns = kSurfaceSide;
    g.rows = kSurfaceSide;
    g.originX = 512345.0;
    g.originY = 3500000.0;
    g.cellWidth = kSurfaceCell;
    g.cellHeight = kSurfaceCell;
    g.nullValue = 1.70141e38;
    out.grid = folder + QStringLiteral("/surface.grd");
    QString error;
    if (!zr::WriteNativeGrid(out.grid, g, values, &error)) {
        std::fprintf(stderr, "surface grid: %s\n", qPrintable(error));
        return false;
    }
    out.table = folder + QStringLiteral("/surface.tbl");
    QFile table(out.table);
    if (!table.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "red green blue\n";
    for (int i = 0; i < 64; ++i)
        text += QByteArray::number(i * 4) + ' ' + QByteArray::number(128) + ' ' + QByteArray::number(255 - i * 4) + '\n';
    table.write(text);
    return true;
}

// The layer as the surface dialog's Compute and OK set it.
std::unique_ptr<zr::scene3d::C3DSurface> MakeSurface(const SurfaceFixture& f)
{
    auto s = std::make_unique<zr::scene3d::C3DSurface>();
    s->SetName(QStringLiteral("surface.grd"));
    s->SurfaceGrid = f.grid;
    s->ColorGrid = f.grid;
    s->ColorTblName = f.table;
    s->RenderMethod = 0;
    s->zBase = float(f.zMin);
    s->zScale = float(kSurfaceSide * kSurfaceCell / (f.zMax - f.zMin + 1e-5) * 0.25);
    s->RangeMin = std::floor(f.zMin);
    s->RangeMax = std::ceil(f.zMax);
    return s;
}

} // namespace

double SurfaceBuildVsRead(const QString& folder)
{
    SurfaceFixture f;
    if (!MakeSurfaceFixture(folder, f))
        return -1.0;
    double ours = 1e300, theirs = 1e300;
    std::size_t quads = 0;
    for (int i = 0; i < kRuns; ++i) {
        {
            const auto t0 = mapbench::Clock::now();
            zr::items::GridMatrix grid;
            if (!grid.LoadGridFile(f.grid, 1)) {
                std::fprintf(stderr, "(b) the grid could not be read\n");
                return -1.0;
            }
            theirs = std::min(theirs, mapbench::SecondsSince(t0));
        }
        {
            const auto t0 = mapbench::Clock::now();
            std::unique_ptr<zr::scene3d::C3DSurface> s = MakeSurface(f);
            if (!s->LoadGrids()) {
                std::fprintf(stderr, "(b) the surface could not be built\n");
                return -1.0;
            }
            quads = s->Geometry().quads.size() / 4;
            s.reset(); // letting the arrays go is part of a rebuild
            ours = std::min(ours, mapbench::SecondsSince(t0));
        }
    }
    std::printf("(b) surface of %d x %d nodes (%zu cells): ours %.1f ms, GridMatrix read %.1f ms\n", kSurfaceSide,
                kSurfaceSide, quads, ours * 1e3, theirs * 1e3);
    return ours / theirs;
}

double SaveVsFsync(const QString& folder)
{
    SurfaceFixture f;
    if (!MakeSurfaceFixture(folder, f))
        return -1.0;
    zr::scene3d::Zr3DBase scene;
    std::unique_ptr<zr::scene3d::C3DSurface> s = MakeSurface(f);
    if (!s->LoadGrids()) {
        std::fprintf(stderr, "(c) the surface could not be built\n");
        return -1.0;
    }
    scene.AddLayer(std::move(s));
    const zr::scene3d::C3DViewState state;
    const QString path = folder + QStringLiteral("/surface.zr3d");
    const auto save = [&] {
        const auto t0 = mapbench::Clock::now();
        QString error;
        if (!zr::ZrPageDocument::WriteFileAtomically(
                path, [&](CArchive& ar) { zr::scene3d::Write3DMap(ar, state, scene); }, &error)) {
            std::fprintf(stderr, "(c) save failed: %s\n", qPrintable(error));
            return -1.0;
        }
        return mapbench::SecondsSince(t0);
    };
    mapbench::SaveTimes t;
    if (!mapbench::TimeSaveAgainstFsync(save, path, folder, kRuns, t))
        return -1.0;
    std::printf("(c) save: %.1f MB map, ours %.1f ms, fwrite+fsync %.1f ms\n", t.bytes / 1e6, t.ours * 1e3,
                t.theirs * 1e3);
    return t.ours / t.theirs;
}

} // namespace scene3dbench
