// (d) terrain correction of 100 stations on a 501 × 501 DEM of 40 m cells (a
// Gaussian hill of 500 m) over `gmt grdgravmag3d` on the same DEM and
// stations.
//
// gmt gives the attraction of the body between the DEM and a reference level
// at one observation level per run, so each station is one run at its own
// elevation. The terrain correction is then the flat-topped block from the
// reference level to the station over the DEM's area (a closed form, the
// same body gmt would see for a flat grid) less gmt's value: the hill above
// the station pulls up, the hollows below it lack the block's pull. Ours is
// the command's computation (prisms out to 2 km, 4 × 4 blocks out to 20 km,
// which covers the DEM) on the same DEM and stations.
#include "bench/grid_processing_bench.h"
#include "bench/levelling_bench.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "libs/processing/grids/Prisms.h"
#include "processing/dialogs/prisms/TerrainCorrectionJob.h"

namespace gridbench {

namespace {

double TbSeconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

double TerrainVsGrdgravmag3d(const QString& folder, bool small)
{
    using namespace zr::proc;
    const char* part = "(d)";
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "%s: gmt is not installed (scripts/install-bench-deps)\n", part);
        return -1.0;
    }
    const int n = small ? 51 : 501;             // nodes a side
    const int side = small ? 4 : 10;            // stations a side
    const double step = 40, half = step * (n - 1) / 2;
    const double sigma2 = 6250000.0; // 2500 m wide: slopes of at most 1 in 10
    // The DEM: origin at 0, the hill's top at the centre.
    const QString demPath = folder + QStringLiteral("/terrain_dem.nc");
    const QString formula = QStringLiteral("X %1 SUB 2 POW Y %1 SUB 2 POW ADD %2 DIV NEG EXP 500 MUL")
                                .arg(half, 0, 'f', 1)
                                .arg(sigma2, 0, 'f', 1);
    QStringList make = {QStringLiteral("grdmath"),
                        QStringLiteral("-R0/%1/0/%1").arg(2 * half, 0, 'f', 1),
                        QStringLiteral("-I%1").arg(step, 0, 'f', 1)};
    make += formula.split(QLatin1Char(' '));
    make += {QStringLiteral("="), demPath};
    if (!levelbench::RunX2sysGmt(part, gmt, folder, make, QString()))
        return -1.0;
    DemGrid dem;
    dem.dx = dem.dy = step;
    dem.nx = dem.ny = n;
    dem.values.resize(std::size_t(n) * std::size_t(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = i * step - half, y = j * step - half;
            // gmt holds the grid in single precision: so does this copy.
            dem.values[std::size_t(j) * std::size_t(n) + std::size_t(i)] =
                double(float(500 * std::exp(-(x * x + y * y) / sigma2)));
        }
    // Stations on nodes over the hill's middle, at the DEM's elevation.
    std::vector<TerrainStation> stations;
    const int span = (n - 1) / 2, stride = std::max(1, span / side);
    for (int a = 0; a < side; ++a)
        for (int b = 0; b < side; ++b) {
            const int i = span / 2 + a * stride, j = span / 2 + b * stride;
            stations.push_back({i * step, j * step, dem.values[std::size_t(j) * std::size_t(n) + std::size_t(i)]});
        }

    TerrainParams params = DefaultTerrainParams(TerrainZone::MidFar);
    std::vector<double> ours;
    QString error;
    double oursTime = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!ComputeTerrainCorrections(dem, params, stations, ours, &error)) {
            std::fprintf(stderr, "%s: %s\n", part, qPrintable(error));
            return -1.0;
        }
        oursTime = std::min(oursTime, TbSeconds(t0));
    }

    // gmt: one run per station at its elevation, above reference level 0.
    const QString pointPath = folder + QStringLiteral("/terrain_point.xy");
    const QString outPath = folder + QStringLiteral("/terrain_out.txt");
    std::vector<double> theirs(stations.size());
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t s = 0; s < stations.size(); ++s) {
        QFile point(pointPath);
        if (!point.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -1.0;
        point.write(QStringLiteral("%1 %2\n").arg(stations[s].x, 0, 'f', 3).arg(stations[s].y, 0, 'f', 3).toLatin1());
        point.close();
        const QStringList args = {QStringLiteral("grdgravmag3d"), demPath, QStringLiteral("-C2670"),
                                  QStringLiteral("-F") + pointPath, QStringLiteral("-Z0"),
                                  QStringLiteral("-L%1").arg(stations[s].elevation, 0, 'f', 6), QStringLiteral("-Vq")};
        if (!levelbench::RunX2sysGmt(part, gmt, folder, args, outPath))
            return -1.0;
        QFile out(outPath);
        if (!out.open(QIODevice::ReadOnly | QIODevice::Text))
            return -1.0;
        const QStringList fields = QString::fromLatin1(out.readAll()).simplified().split(QLatin1Char(' '));
        bool ok = false;
        theirs[s] = fields.size() >= 3 ? fields[2].toDouble(&ok) : 0.0;
        if (!ok) {
            std::fprintf(stderr, "%s: gmt grdgravmag3d gave no value for station %zu\n", part, s + 1);
            return -1.0;
        }
    }
    const double theirsTime = TbSeconds(t0);

    double worst = 0;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const Prism block{0, 2 * half, 0, 2 * half, 0, std::max(stations[s].elevation, 1e-9)};
        const double slab = PrismGravity(block, 2.67, stations[s].x, stations[s].y, stations[s].elevation);
        worst = std::max(worst, std::abs(ours[s] - (slab - theirs[s])));
    }
    std::fprintf(stderr, "%s: %zu stations on %d x %d nodes: ours %.3f s, gmt grdgravmag3d %.3f s, largest difference %.4f mGal\n",
                 part, stations.size(), n, n, oursTime, theirsTime, worst);
    if (!(worst <= 0.05)) {
        std::fprintf(stderr, "%s: the corrections differ by more than 0.05 mGal\n", part);
        return -1.0;
    }
    return oursTime / theirsTime;
}

} // namespace gridbench
