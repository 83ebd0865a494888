// (a) Polygon clipping of a 4000 x 4000 grid by a 1,000-vertex polygon file
// through the map's clip path: the polygon file read, the open grid's image
// clipped, the result written as a native grid beside its target and
// renamed in. The peer is gdalwarp cutting the same grid, as a GeoTIFF, by
// the same polygon as GeoJSON (-cutline -crop_to_cutline). The grid is open
// in a window when the user clips it, so our time starts with its image in
// memory; gdalwarp's includes reading the GeoTIFF. The GeoTIFF carries no
// coordinate system, so gdalwarp is told the grid's (-s_srs) to place the
// cutline. Best of three each.
#include "bench/bench_geotiff.h"
#include "bench/grid_tools_bench.h"
#include "bench/map_view_bench.h"

#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/gridtools/GridToolFiles.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace gridtoolsbench {

namespace {

constexpr int kClipBenchSide = 4000;
constexpr int kClipBenchVertices = 1000;
constexpr double kClipBenchNull = 1.0e30;

struct ClipBenchPoint {
    double x;
    double y;
};

// A wobbly outline round the grid's centre (a survey block's boundary),
// its vertices never on a node.
std::vector<ClipBenchPoint> ClipBenchPolygon()
{
    const double extent = (kClipBenchSide - 1) * mapbench::kCell;
    const double cx = mapbench::kOriginX + extent / 2 + 0.37;
    const double cy = mapbench::kOriginY + extent / 2 + 0.29;
    std::vector<ClipBenchPoint> ring;
    for (int i = 0; i < kClipBenchVertices; ++i) {
        const double a = 2.0 * M_PI * i / kClipBenchVertices;
        const double r = extent * (0.36 + 0.05 * std::sin(7 * a) + 0.03 * std::cos(23 * a)) + 0.13;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

bool WriteClipBenchFiles(const QString& ply, const QString& geojson, const std::vector<ClipBenchPoint>& ring)
{
    QByteArray p = "poly 1\n";
    // GeoJSON without "crs" counts as longitude/latitude; ours are map units.
    QByteArray g = "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":"
                   "{\"name\":\"EPSG:3857\"}},\"features\":[{\"type\":\"Feature\",\"properties\":{},"
                   "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
    for (size_t i = 0; i <= ring.size(); ++i) {
        const ClipBenchPoint& v = ring[i % ring.size()];
        const QByteArray x = QByteArray::number(v.x, 'f', 6), y = QByteArray::number(v.y, 'f', 6);
        if (i < ring.size())
            p += "\t\t" + x + "\t\t" + y + "\n";
        g += (i ? "," : "") + QByteArray("[") + x + "," + y + "]";
    }
    g += "]]}}]}\n";
    QFile a(ply), b(geojson);
    return a.open(QIODevice::WriteOnly) && a.write(p) == p.size() && b.open(QIODevice::WriteOnly) &&
           b.write(g) == g.size();
}

} // namespace

double ClipVsGdalwarp(const QString& folder)
{
    using mapbench::Clock;
    std::vector<double> values = mapbench::MakeField(kClipBenchSide, mapbench::kCell);
    const QString tif = folder + QStringLiteral("/clip_source.tif");
    const QString ply = folder + QStringLiteral("/clip_poly.ply");
    const QString geojson = folder + QStringLiteral("/clip_poly.geojson");
    const QString ours = folder + QStringLiteral("/clip_ours.grd");
    const QString theirs = folder + QStringLiteral("/clip_gdalwarp.tif");
    if (!WriteBenchGeoTiff(tif, values, kClipBenchSide, mapbench::kOriginX, mapbench::kOriginY, mapbench::kCell,
                           kClipBenchNull) ||
        !WriteClipBenchFiles(ply, geojson, ClipBenchPolygon())) {
        std::fprintf(stderr, "(a) cannot write the benchmark's input files in %s\n", qPrintable(folder));
        return -1.0;
    }

    // The open grid's image.
    CGrdData grid;
    grid.SetCols(kClipBenchSide);
    grid.SetRows(kClipBenchSide);
    grid.SetXCellSize(mapbench::kCell);
    grid.SetYCellSize(mapbench::kCell);
    grid.SetXllCorner(mapbench::kOriginX);
    grid.SetYllCorner(mapbench::kOriginY);
    grid.SetNodataValue(kClipBenchNull);
    if (!grid.SetGrdData(std::move(values))) {
        std::fprintf(stderr, "(a) the benchmark grid was refused\n");
        return -1.0;
    }
    CmImage source;
    source.SetGrid(std::move(grid));

    constexpr int kRuns = 3;
    double best = 1e300;
    int kept = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        const zr::gridtools::GridToolResult r =
            zr::gridtools::ClipGridByPolygonFile(source, ply, CmImage::kClipInside, ours);
        const double t = mapbench::SecondsSince(t0);
        if (!r.Ok()) {
            std::fprintf(stderr, "(a) the clip failed: %s\n", qPrintable(r.message));
            return -1.0;
        }
        best = std::min(best, t);
    }
    {
        CGrdData check;
        if (check.ReadGrdData(ours))
            kept = check.GetValidDataCount();
    }
    double peer = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QFile::remove(theirs);
        const double t = mapbench::RunPeer(QStringLiteral("gdalwarp"),
                                           {QStringLiteral("-q"), QStringLiteral("-overwrite"), QStringLiteral("-s_srs"),
                                            QStringLiteral("EPSG:3857"),
                                            QStringLiteral("-cutline"), geojson, QStringLiteral("-crop_to_cutline"),
                                            tif, theirs});
        if (t < 0)
            return -1.0;
        peer = std::min(peer, t);
    }
    std::printf("(a) clip: %d x %d grid by a %d-vertex polygon file, %d nodes kept; clip path %.3f s, "
                "gdalwarp %.3f s\n",
                kClipBenchSide, kClipBenchSide, kClipBenchVertices, kept, best, peer);
    return best / peer;
}

} // namespace gridtoolsbench
