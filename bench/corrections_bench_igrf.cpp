// Corrections benchmark, part (a): the reference field's total intensity at
// 10^6 points (100-120 E, 20-40 N, 0-3 km, dates 2020-2024) through the
// kernel, table read included, over `gmt mgd77magref -A+y -Ft/0` on the same
// points from a text file. The two results are compared as well.
#include "bench/corrections_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "libs/processing/geomag/FieldColumns.h"

namespace corrbench {

// Computes the field at random points with the kernel and with gmt, and returns the time ratio
// only if the two agree. The points go to gmt as a text file and to the kernel as arrays holding
// the values parsed back from that text. gmt runs first into an output file, which is read after
// the kernel has been timed. Points and results are matched by position, so their order must stay
// the same throughout.
double IgrfVsMgd77magref(const QString& folder, bool small)
{
    const std::size_t n = small ? 100000 : 1000000;
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "(a): gmt not found (scripts/install-bench-deps)\n");
        return -1.0;
    }
    std::mt19937_64 rng(20240101);
    std::uniform_real_distribution<double> lonD(100.0, 120.0), latD(20.0, 40.0), hD(0.0, 3000.0),
        yD(2020.0, 2024.999);
    std::vector<double> lon(n), lat(n), h(n), year(n), f(n);
    QByteArray text;
    text.reserve(qsizetype(n * 40));
    char line[128];
    for (std::size_t k = 0; k < n; ++k) {
        lon[k] = lonD(rng);
        lat[k] = latD(rng);
        h[k] = hD(rng);
        year[k] = yD(rng);
        // Written to the precision read back, so both sides see the same points.
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f\n", lon[k], lat[k], h[k] / 1000.0, year[k]);
        std::sscanf(line, "%lf %lf %lf %lf", &lon[k], &lat[k], &h[k], &year[k]);
        h[k] *= 1000.0;
        text.append(line);
    }
    const QString input = QDir(folder).filePath(QStringLiteral("igrf_points.txt"));
    const QString output = QDir(folder).filePath(QStringLiteral("igrf_gmt.txt"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "(a): cannot write %s\n", qPrintable(input));
            return -1.0;
        }
    }

    QProcess peer;
    peer.setStandardOutputFile(output);
    QElapsedTimer peerClock;
    // Process start, text parsing and text output all count towards gmt's time.
    peerClock.start();
    peer.start(gmt, {QStringLiteral("mgd77magref"), input, QStringLiteral("-A+y"), QStringLiteral("-Ft/0")});
    if (!peer.waitForFinished(600000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        std::fprintf(stderr, "(a): gmt mgd77magref failed: %s\n", peer.readAllStandardError().constData());
        return -1.0;
    }
    const double peerSeconds = double(peerClock.nsecsElapsed()) * 1e-9;

    QElapsedTimer ourClock;
    // Loading the table and checking the dates fall inside our time, as gmt's own start-up falls
    // inside its time.
    ourClock.start();
    zr::geomag::LoadedFieldModel model;
    QString error;
    // The path is fixed at build time, so the benchmark needs the source tree in place when it
    // runs.
    const QString data = QStringLiteral(ZR_SOURCE_DIR "/libs/processing/geomag/data");
    if (!zr::geomag::LoadFieldModel(data, QString(), model, &error)) {
        std::fprintf(stderr, "(a): %s\n", qPrintable(error));
        return -1.0;
    }
    // The result is used as the index of an offending date, and a negative one means that all
    // dates fit.
    if (zr::geomag::FirstYearOutside(model.model, year) >= 0) {
        std::fprintf(stderr, "(a): a date outside the table\n");
        return -1.0;
    }
    zr::geomag::FieldOutputs out;
    out.f = f;
    zr::geomag::ComputeFieldColumns(model.model, lon, lat, h, year, out);
    const double ourSeconds = double(ourClock.nsecsElapsed()) * 1e-9;

    QFile result(output);
    if (!result.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "(a): no output from gmt\n");
        return -1.0;
    }
    double worst = 0.0;
    std::size_t k = 0;
    // Blank lines and # lines do not advance k, so value k belongs to point k. Short output leaves
    // k below n, which the next check reports.
    while (!result.atEnd() && k < n) {
        const QByteArray l = result.readLine().trimmed();
        if (l.isEmpty() || l.startsWith('#'))
            continue;
        worst = std::max(worst, std::abs(l.toDouble() - f[k++]));
    }
    if (k != n) {
        std::fprintf(stderr, "(a): gmt gave %zu values for %zu points\n", k, n);
        return -1.0;
    }
    std::fprintf(stderr, "(a) %zu points: kernel %.3f s, gmt mgd77magref %.3f s, largest difference %.4f nT\n", n,
                 ourSeconds, peerSeconds, worst);
    // A larger gap would mean that the two sides did not do the same work, so no ratio is given.
    if (worst > 0.01) {
        std::fprintf(stderr, "(a): the kernel and gmt differ by more than 0.01 nT\n");
        return -1.0;
    }
    return ourSeconds / peerSeconds;
}

} // namespace corrbench
