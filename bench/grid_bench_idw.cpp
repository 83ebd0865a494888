// Inverse-distance gridding of 10^6 scattered points onto 1000 x 1000 nodes
// (search radius 5 cells, power 2, the 12 nearest points) against gdal_grid's
// nearest-neighbour inverse distance with the same settings, both starting
// from the same CSV file and ending with a grid file on disc. Prints both
// times and how far the two grids differ; returns our time over theirs.
#include "bench/grid_bench_parts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gdal.h>
#include <random>
#include <vector>

#include "libs/gridding/Gridder.h"
#include "libs/raster/GridFile.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPoints = 1'000'000;
constexpr int kNodes = 1000;
constexpr double kRadius = 5.0;  // cells of 1 unit
// With about one point per unit square, a circle of radius 5 holds some 78, so this limit decides
// at nodes away from the edges.
constexpr int kMaxPoints = 12;
constexpr double kPower = 2.0;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

bool writeInput(const QString& csv, const QString& vrt)
{
    std::mt19937_64 rng(20261214);
    // Half a cell beyond nodes 0 and 999 on each side, the same extent gdal_grid is given below.
    std::uniform_real_distribution<double> u(-0.5, kNodes - 0.5);
    QByteArray text("x,y,z\n");
    text.reserve(kPoints * 40);
    char line[96];
    for (int i = 0; i < kPoints; ++i) {
        const double x = u(rng), y = u(rng);
        const double z = 100.0 * std::sin(x / 37.0) * std::cos(y / 53.0) + 0.05 * x;
        const int n = std::snprintf(line, sizeof line, "%.4f,%.4f,%.5f\n", x, y, z);
        text.append(line, n);
    }
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    // Flushes the CSV now, and the VRT file is closed on return, so both are complete when the
    // readers open them.
    f.close();
    QFile v(vrt);
    if (!v.open(QIODevice::WriteOnly))
        return false;
    // The layer name pts must match the -l option of gdal_grid, and points is the layer GDAL names
    // after points.csv. The VRT makes point geometry from columns x and y.
    v.write(QStringLiteral("<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>%1</SrcDataSource><SrcLayer>points</SrcLayer>"
                           "<GeometryType>wkbPoint</GeometryType><GeometryField encoding=\"PointFromColumns\" "
                           "x=\"x\" y=\"y\"/></OGRVRTLayer></OGRVRTDataSource>\n")
                .arg(csv)
                .toUtf8());
    return true;
}

// The CSV read the way a text import does: one read, then from_chars.
bool readInput(const QString& csv, std::vector<zr::gridding::DataPoint>& pts)
{
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    const char* p = all.constData();
    const char* end = p + all.size();
    // Stops on the header's newline rather than past it, because the loop below begins by stepping
    // over one byte.
    while (p < end && *p != '\n')
        ++p;  // header
    pts.clear();
    pts.reserve(kPoints);
    while (p < end) {
        // p stands on the newline that ended the previous line. One byte is skipped, so lines must
        // end in a bare newline. After the last line p reaches end and the loop stops.
        ++p;
        if (p >= end)
            break;
        zr::gridding::DataPoint d;
        auto r = std::from_chars(p, end, d.x);
        // r.ptr is compared with end before it is read. from_chars skips no blanks and ignores the
        // locale, so a number must begin right after the comma and use a decimal point.
        if (r.ec != std::errc() || r.ptr >= end || *r.ptr != ',')
            return false;
        r = std::from_chars(r.ptr + 1, end, d.y);
        if (r.ec != std::errc() || r.ptr >= end || *r.ptr != ',')
            return false;
        r = std::from_chars(r.ptr + 1, end, d.z);
        if (r.ec != std::errc())
            return false;
        pts.push_back(d);
        p = r.ptr;
    }
    return true;
}

bool readGdalOutput(const QString& path, std::vector<double>& values)
{
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(QFile::encodeName(path).constData(), GA_ReadOnly);
    if (!ds)
        return false;
    values.assign(std::size_t(kNodes) * kNodes, 0.0);
    // The buffer has the same 1000 x 1000 size as the window, so GDAL does no resampling; zero
    // spacings mean tightly packed values.
    const CPLErr e = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, kNodes, kNodes, values.data(), kNodes,
                                  kNodes, GDT_Float64, 0, 0);
    GDALClose(ds);
    return e == CE_None;
}

} // namespace

double IdwVsGdalGrid()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return -1.0;
    const QString csv = dir.filePath(QStringLiteral("points.csv"));
    const QString vrt = dir.filePath(QStringLiteral("points.vrt"));
    if (!writeInput(csv, vrt))
        return -1.0;

    // Ours: read the points, grid, write a native grid.
    const QString ourPath = dir.filePath(QStringLiteral("ours.grd"));
    // The clock covers parsing, gridding and writing, because gdal_grid's run does all three as
    // well.
    const auto t0 = Clock::now();
    std::vector<zr::gridding::DataPoint> pts;
    if (!readInput(csv, pts))
        return -1.0;
    GridingParam p;
    p.nMethod = zr::gridding::GRIDING_METHOD_IDW;
    p.nSectors = 0;
    p.nMaxPoints = kMaxPoints;
    p.nMinPoints = 1;
    p.dRadiusX = p.dRadiusY = kRadius;
    p.dPower = kPower;
    zr::GridGeometry g;
    g.columns = g.rows = kNodes;
    g.cellWidth = g.cellHeight = 1.0;
    zr::gridding::GridError err;
    if (zr::gridding::GridPointsToFile(pts, g, p, {}, ourPath, &err) != zr::gridding::GridStatus::Ok) {
        std::fprintf(stderr, "idw: %s\n", qPrintable(err.english));
        return -1.0;
    }
    const double ours = secondsSince(t0);

    // Theirs: the same points, nodes at the same places (pixel centres).
    const QString theirPath = dir.filePath(QStringLiteral("theirs.tif"));
    // 1000 pixels across -0.5 to 999.5 are 1 unit wide, with centres at 0, 1 and so on up to 999.
    // The two paths go in with one arg call, so a percent sign in the first is not taken for a
    // marker. The single quotes suit a POSIX shell.
    const QString cmd = QStringLiteral("gdal_grid -q --config GDAL_NUM_THREADS ALL_CPUS -l pts -zfield z "
                                       "-a invdistnn:power=%1:radius=%2:max_points=%3:min_points=1:nodata=%4 "
                                       "-txe -0.5 %5 -tye -0.5 %5 -outsize %6 %6 -ot Float64 -of GTiff '%7' '%8'")
                            .arg(kPower)
                            .arg(kRadius)
                            .arg(kMaxPoints)
                            .arg(zr::gridding::kGridNull)
                            .arg(kNodes - 0.5)
                            .arg(kNodes)
                            .arg(vrt, theirPath);
    const auto t1 = Clock::now();
    // A nonzero status covers a missing program as well as a failed run.
    if (std::system(cmd.toLocal8Bit().constData()) != 0)
        return -1.0;
    const double theirs = secondsSince(t1);

    // How far apart the two grids are (both run north first).
    zr::GridRaster r;
    std::vector<double> other;
    if (zr::ReadGridFile(ourPath, r).Ok() && readGdalOutput(theirPath, other) && other.size() == r.values.size()) {
        double maxDiff = 0.0;
        long differ = 0, validity = 0;
        for (std::size_t i = 0; i < other.size(); ++i) {
            const double o = other[i];
            // Ours is null on exact equality. Theirs is judged by size, which works while
            // kGridNull is at least 1e30 in magnitude and spares it an exact round trip through
            // the command's text.
            const bool a = r.values[i] != zr::gridding::kGridNull, b = std::fabs(o) < 1e30;
            if (a != b) {
                // Counted apart, since a null against a real value would swamp maxDiff.
                ++validity;
                continue;
            }
            if (a) {
                const double d = std::fabs(r.values[i] - o);
                maxDiff = std::max(maxDiff, d);
                differ += d > 1e-6;
            }
        }
        std::printf("idw: ours %.3f s, gdal_grid %.3f s; nodes differing by > 1e-6: %ld (max %.3g), "
                    "valid in one only: %ld\n",
                    ours, theirs, differ, maxDiff, validity);
    } else {
        std::printf("idw: ours %.3f s, gdal_grid %.3f s (grids not compared)\n", ours, theirs);
    }
    // Differences between the grids are reported but do not change the result; even grids that
    // could not be compared give a ratio.
    return ours / theirs;
}
