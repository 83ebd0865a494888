// Contouring against GDAL's own program: 50 contour lines of a 4000 × 4000
// grid traced into features by the map items' tracer, against gdal_contour
// making the same lines into a shapefile from the same grid written as a
// GeoTIFF. The ratio is our time over the program's; the trace starts from
// the grid in memory. Loading our own grid file first is timed as well and
// printed for reference (when the grid reader can read it back).
#include "bench/bench_geotiff.h"
#include "bench/grid_bench_parts.h"

#include "libs/raster/GridFile.h"
#include "map/items/ContourTracer.h"
#include "map/items/GridMatrix.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gdal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;
double secondsSince(BenchClock::time_point t0)
{
    return std::chrono::duration<double>(BenchClock::now() - t0).count();
}

constexpr int kSide = 4000;
constexpr int kLevels = 50;
constexpr double kContourNull = -99999.0;

// A survey-like field: a broad trend, two anomalies and a ripple, so lines
// wind and break rather than forming neat circles.
std::vector<double> makeField()
{
    std::vector<double> v(size_t(kSide) * kSide);
    for (int r = 0; r < kSide; ++r) {
        const double y = double(r) / kSide;
        for (int c = 0; c < kSide; ++c) {
            const double x = double(c) / kSide;
            v[size_t(r) * kSide + c] = 40 * x + 25 * std::exp(-((x - 0.3) * (x - 0.3) + (y - 0.6) * (y - 0.6)) / 0.01) -
                                       30 * std::exp(-((x - 0.7) * (x - 0.7) + (y - 0.3) * (y - 0.3)) / 0.02) +
                                       3 * std::sin(x * 40) * std::cos(y * 33);
        }
    }
    return v;
}


} // namespace

double ContourVsGdal()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gdal_contour"));
    if (program.isEmpty()) {
        std::printf("contour: gdal_contour not installed\n");
        return -1.0;
    }
    QTemporaryDir dir;
    const double ox = 500000, oy = 3000000, cell = 25;
    std::vector<double> values = makeField();

    zr::items::GridMatrix grid;
    if (!grid.Assign(kSide, kSide, ox, oy, cell, cell, kContourNull, values))
        return -1.0;
    // Levels at the middles of 50 equal slices of the value range.
    const double interval = (grid.ZMaximum() - grid.ZMinimum()) / kLevels;
    const double base = grid.ZMinimum() + interval / 2;

    const QString tif = dir.filePath(QStringLiteral("field.tif"));
    if (!WriteBenchGeoTiff(tif, values, kSide, ox, oy, cell, kContourNull)) {
        std::printf("contour: cannot write %s\n", qPrintable(tif));
        return -1.0;
    }

    double ours = 1e300;
    size_t lines = 0, points = 0;
    for (int run = 0; run < 3; ++run) {
        zr::items::ContourCollection layer;
        layer.params.baseLevel = base;
        layer.params.interval = interval;
        const auto t0 = BenchClock::now();
        zr::items::TraceContours(grid, layer);
        ours = std::min(ours, secondsSince(t0));
        lines = layer.curves.size();
        points = 0;
        for (const auto& c : layer.curves)
            points += c.points.size();
    }

    double theirs = 1e300;
    for (int run = 0; run < 3; ++run) {
        const QString shp = dir.filePath(QStringLiteral("lines%1.shp").arg(run));
        const auto t0 = BenchClock::now();
        const int rc = QProcess::execute(program, {QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("ELEV"),
                                                   QStringLiteral("-i"), QString::number(interval, 'g', 17),
                                                   QStringLiteral("-off"), QString::number(base, 'g', 17), tif, shp});
        const double t = secondsSince(t0);
        if (rc != 0) {
            std::printf("contour: gdal_contour failed (%d)\n", rc);
            return -1.0;
        }
        theirs = std::min(theirs, t);
    }

    // Reference: our own file read back, then traced.
    const QString native = dir.filePath(QStringLiteral("field.grd"));
    zr::GridGeometry geometry = BenchSquareGeometry(kSide, ox, oy, cell);
    geometry.nullValue = kContourNull;
    double loadAndTrace = -1.0;
    if (zr::WriteNativeGrid(native, geometry, values)) {
        std::vector<double>().swap(values);
        const auto t0 = BenchClock::now();
        zr::items::GridMatrix loaded;
        if (loaded.LoadGridFile(native, 1)) {
            zr::items::ContourCollection layer;
            layer.params.baseLevel = base;
            layer.params.interval = interval;
            zr::items::TraceContours(loaded, layer);
            loadAndTrace = secondsSince(t0);
        }
    }

    std::printf("contour: %d x %d grid, %d levels: %zu lines, %zu points; trace %.3f s, gdal_contour %.3f s", kSide,
                kSide, kLevels, lines, points, ours, theirs);
    if (loadAndTrace >= 0)
        std::printf(", load+trace %.3f s (%.3f)", loadAndTrace, loadAndTrace / theirs);
    std::printf("\n");
    return ours / theirs;
}
