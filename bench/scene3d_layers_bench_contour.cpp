// (a) 3-D contours against the command-line contour generator: a 3-D
// contour layer of a 2000 x 2000 grid built from its file (read, traced at
// 50 levels, every vertex given its height from the same grid) against
// gdal_contour reading the grid as a GeoTIFF and writing the same lines into
// a shapefile. Best of three each; the figure is our time over theirs.
#include "bench/bench_geotiff.h"
#include "bench/map_view_bench.h"
#include "bench/scene3d_layers_bench.h"

#include "libs/raster/GridFile.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/layers/C3DContour.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace scene3dlayersbench {

double Contour3DVsGdal(const QString& folder)
{
    constexpr int kSide = 2000;
    constexpr int kLevels = 50;
    constexpr int kRuns = 3;
    constexpr double kCell = 10.0;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gdal_contour"));
    if (program.isEmpty()) {
        std::fprintf(stderr, "(a) gdal_contour not installed (scripts/install-bench-deps)\n");
        return -1.0;
    }
    std::vector<double> values = mapbench::MakeField(kSide, kCell);
    const double zMin = *std::min_element(values.begin(), values.end());
    const double zMax = *std::max_element(values.begin(), values.end());
    // Levels at the multiples of the interval, as both sides make them.
    const double interval = (zMax - zMin) / kLevels;
    const zr::GridGeometry geometry = BenchSquareGeometry(kSide, mapbench::kOriginX, mapbench::kOriginY, kCell);
    const QString native = folder + QStringLiteral("/Contour3D.grd");
    const QString tif = folder + QStringLiteral("/Contour3D.tif");
    if (!zr::WriteNativeGrid(native, geometry, values) ||
        !WriteBenchGeoTiff(tif, values, kSide, mapbench::kOriginX, mapbench::kOriginY, kCell, geometry.nullValue)) {
        std::fprintf(stderr, "(a) cannot write the grids\n");
        return -1.0;
    }
    std::vector<double>().swap(values);

    double ours = 1e300;
    long long lines = 0, vertices = 0;
    for (int run = 0; run < kRuns; ++run) {
        zr::scene3d::C3DContour layer;
        layer.ContourInterval = interval;
        const auto t0 = mapbench::Clock::now();
        if (!layer.BuildFromGrids(native, native)) {
            std::fprintf(stderr, "(a) contour build failed\n");
            return -1.0;
        }
        ours = std::min(ours, mapbench::SecondsSince(t0));
        lines = layer.GetFeatureCount();
        vertices = 0;
        for (int i = 0; i < layer.GetFeatureCount(); ++i)
            vertices += layer.GetFeature(i)->GetCurve(0)->GetPointCount();
    }

    double theirs = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const QString shp = folder + QStringLiteral("/contour3d%1.shp").arg(run);
        const double t = mapbench::RunPeer(program, {QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("ELEV"),
                                                     QStringLiteral("-i"), QString::number(interval, 'g', 17), tif,
                                                     shp});
        if (t < 0) {
            std::fprintf(stderr, "(a) gdal_contour failed\n");
            return -1.0;
        }
        theirs = std::min(theirs, t);
    }
    std::printf("(a) 3-D contours of %d x %d, %d levels: %lld lines, %lld vertices; ours %.3f s, gdal_contour %.3f s\n",
                kSide, kSide, kLevels, lines, vertices, ours, theirs);
    return ours / theirs;
}

} // namespace scene3dlayersbench
