// Grid-processing benchmark, part (b): the first vertical derivative of a
// 4000 × 4000 grid (100 m nodes: a dipole's anomaly on a regional sine) by
// our kernel from memory, over `gmt grdfft -D` on the same grid as netCDF
// (written beforehand by `gmt grdmath` from the same formula; only the gmt
// process is timed, its reading and writing included). Best of two runs
// each; the two results are compared on a block at the centre.
#include "bench/grid_processing_bench.h"
#include "bench/levelling_bench.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "libs/processing/grids/GridDerivatives.h"
#include "libs/processing/grids/RegularGrid.h"

namespace gridbench {

namespace {

// The field at (x, y), the formula the gmt grid is made from as well.
double DerivBenchField(double x, double y, double cx, double cy)
{
    // h2 is the square of a 500 m depth, so r2 never falls below 250000 and the division is always
    // defined. Straight above the dipole ex and ey are 0 and the first term is 5e10 · 500000 /
    // 500^5 = 800.
    const double ex = x - cx, ey = y - cy, h2 = 250000.0;
    const double r2 = ex * ex + ey * ey + h2;
    return 5e10 * (2 * h2 - ex * ex - ey * ey) / std::pow(r2, 2.5) + 50 * std::sin(x / 30000) * std::cos(y / 50000);
}

} // namespace

// Returns our best time over gmt's, or -1 when a step fails or the two results disagree. Both
// sides start from the same formula, evaluated once by gmt into in.nc and once here in memory.
double DerivativeVsGrdfft(const QString& folder, bool small)
{
    const std::int64_t n = small ? 400 : 4000;
    const double spacing = 100;
    // The 30 m shifts keep the dipole off the nodes: with n = 4000 it lies at (200030, 199970),
    // about 42 m from node (2000, 2000).
    const double cx = 100 * double(n / 2) + 30, cy = 100 * double(n / 2) - 30;
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "(b): gmt not found (scripts/install-bench-deps)\n");
        return -1.0;
    }
    const QDir dir(folder);
    // Both %1 markers take the one argument. For n = 4000 it is 399900, which at 100 m steps gives
    // 399900 / 100 + 1 = 4000 nodes a side, the same nodes as the grid in memory.
    const QString extent = QStringLiteral("-R0/%1/0/%1").arg(double(n - 1) * spacing, 0, 'f', 0);
    const QString cxs = QString::number(cx, 'f', 0), cys = QString::number(cy, 'f', 0);
    // 5e10 (2h² − ex² − ey²) / (ex² + ey² + h²)^2.5 + 50 sin(x/30000) cos(y/50000), in gmt's RPN.
    const QStringList makeArgs = {QStringLiteral("grdmath"), extent, QStringLiteral("-I100"),
                                  QStringLiteral("2"), QStringLiteral("250000"), QStringLiteral("MUL"),
                                  QStringLiteral("X"), cxs, QStringLiteral("SUB"), QStringLiteral("2"),
                                  QStringLiteral("POW"), QStringLiteral("SUB"), QStringLiteral("Y"), cys,
                                  QStringLiteral("SUB"), QStringLiteral("2"), QStringLiteral("POW"),
                                  QStringLiteral("SUB"), QStringLiteral("X"), cxs, QStringLiteral("SUB"),
                                  QStringLiteral("2"), QStringLiteral("POW"), QStringLiteral("Y"), cys,
                                  QStringLiteral("SUB"), QStringLiteral("2"), QStringLiteral("POW"),
                                  QStringLiteral("ADD"), QStringLiteral("250000"), QStringLiteral("ADD"),
                                  QStringLiteral("2.5"), QStringLiteral("POW"), QStringLiteral("DIV"),
                                  QStringLiteral("5e10"), QStringLiteral("MUL"), QStringLiteral("X"),
                                  QStringLiteral("30000"), QStringLiteral("DIV"), QStringLiteral("SIN"),
                                  QStringLiteral("Y"), QStringLiteral("50000"), QStringLiteral("DIV"),
                                  QStringLiteral("COS"), QStringLiteral("MUL"), QStringLiteral("50"),
                                  QStringLiteral("MUL"), QStringLiteral("ADD"), QStringLiteral("="),
                                  QStringLiteral("in.nc")};
    // The gmt arguments name in.nc and out.nc without a path, while this function removes and
    // reads files through dir, so it relies on the helper running gmt in folder.
    if (!levelbench::RunX2sysGmt("(b)", gmt, folder, makeArgs, QString()))
        return -1.0;

    zr::proc::RegularGrid grid;
    grid.dx = grid.dy = spacing;
    grid.nx = grid.ny = n;
    grid.values.resize(std::size_t(n * n));
    // Row j holds y = j · spacing and node (i, j) sits at j · n + i; the comparison at the end
    // indexes our result the same way.
    for (std::int64_t j = 0; j < n; ++j)
        for (std::int64_t i = 0; i < n; ++i)
            grid.values[std::size_t(j * n + i)] = DerivBenchField(double(i) * spacing, double(j) * spacing, cx, cy);

    double gmtSeconds = std::numeric_limits<double>::infinity();
    const QStringList fftArgs = {QStringLiteral("grdfft"), QStringLiteral("in.nc"), QStringLiteral("-D"),
                                 QStringLiteral("-Gout.nc")};
    for (int run = 0; run < 2; ++run) {
        // An old out.nc must not survive into the comparison, and it is deleted before the clock
        // starts so that the deletion is not timed.
        QFile::remove(dir.filePath(QStringLiteral("out.nc")));
        QElapsedTimer clock;
        clock.start();
        if (!levelbench::RunX2sysGmt("(b)", gmt, folder, fftArgs, QString()))
            return -1.0;
        gmtSeconds = std::min(gmtSeconds, double(clock.nsecsElapsed()) * 1e-9);
    }

    zr::proc::RegularGrid ours;
    double ourSeconds = std::numeric_limits<double>::infinity();
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        // Each run fills ours again, so the comparison below sees the last run's result, whichever
        // run was fastest.
        if (!zr::proc::VerticalDerivative(grid, 1, ours, {}, &error)) {
            std::fprintf(stderr, "(b): the kernel failed: %s\n", qPrintable(error));
            return -1.0;
        }
        ourSeconds = std::min(ourSeconds, double(clock.nsecsElapsed()) * 1e-9);
    }

    // The centre block of gmt's result against ours.
    const std::int64_t half = 20, c = n / 2;
    // Both ends of gmt's region are included, hence the - 1. For n = 4000 the block is nodes 1980
    // to 2019 each way, x and y from 198000 to 201900, or 1600 nodes around the dipole and far
    // from the edges.
    const QString block = QStringLiteral("-R%1/%2/%3/%4")
                              .arg(double(c - half) * spacing, 0, 'f', 0)
                              .arg(double(c + half - 1) * spacing, 0, 'f', 0)
                              .arg(double(c - half) * spacing, 0, 'f', 0)
                              .arg(double(c + half - 1) * spacing, 0, 'f', 0);
    const QString text = dir.filePath(QStringLiteral("centre.txt"));
    // Nine significant digits are enough to tell any two single-precision values apart, so going
    // through text adds no error that matters here.
    if (!levelbench::RunX2sysGmt("(b)", gmt, folder,
                                 {QStringLiteral("grd2xyz"), QStringLiteral("out.nc"), block,
                                  QStringLiteral("--FORMAT_FLOAT_OUT=%.9g")},
                                 text))
        return -1.0;
    QFile file(text);
    double diff = 0, ref = 0;
    std::size_t count = 0;
    // If the file can't be opened, count stays 0 and the check below turns that into a failure.
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            // simplified() turns tabs into single spaces, so the split gives x, y and value. The
            // empty piece after the last newline has one field and is skipped.
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() != 3)
                continue;
            // Coordinates are turned back into node indices, 198000 / 100 = 1980, so the order in
            // which gmt lists the nodes doesn't matter. Rounding keeps a value such as 1979.9999
            // from being cut to 1979.
            const auto i = std::int64_t(std::lround(f[0].toDouble() / spacing));
            const auto j = std::int64_t(std::lround(f[1].toDouble() / spacing));
            if (i < 0 || j < 0 || i >= n || j >= n)
                continue;
            const double theirs = f[2].toDouble(), mine = ours.values[std::size_t(j * n + i)];
            diff += (mine - theirs) * (mine - theirs);
            ref += theirs * theirs;
            ++count;
        }
    }
    // The node count cancels out of the ratio of the two RMS values, so only the sums are needed.
    // Results of opposite sign would give 2, not 0. The 1e-300 keeps an all-zero reference from
    // dividing by zero.
    const double relative = count ? std::sqrt(diff / std::max(ref, 1e-300)) : -1;
    std::fprintf(stderr, "(b) %lld x %lld grid: ours %.3f s, gmt grdfft -D %.3f s; centre %zu nodes, RMS difference %.2e of gmt's\n",
                 static_cast<long long>(n), static_cast<long long>(n), ourSeconds, gmtSeconds, count, relative);
    // count is tested on its own because its -1 would pass as less than 0.01. The negated
    // comparison also rejects NaN, for which relative < 0.01 is false.
    if (count == 0 || !(relative < 0.01)) {
        std::fprintf(stderr, "(b): the two derivatives disagree\n");
        return -1.0;
    }
    return ourSeconds / gmtSeconds;
}

} // namespace gridbench
