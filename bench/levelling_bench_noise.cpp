// Levelling benchmark, part (c): the fourth-difference noise report of a
// magnetometer profile of 10^7 samples (a field of 50,000 nT with a slow
// anomaly, 0.05 nT of noise and a null every 100,000 samples) through the
// quality-control kernel (column, statistics and the report's CSV text),
// over the same arithmetic written as one plain loop. Best of three runs
// each; the two results are compared as well.
#include "bench/levelling_bench.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/qc/QcReport.h"
#include "libs/processing/qc/QcStatistics.h"

namespace levelbench {

namespace {

// All fields stay zero when no sample has a full set of valid neighbours.
struct NoiseLoopResult {
    std::size_t count = 0;
    double mean = 0;
    double stdDev = 0;
    double rms = 0;
};

// The plain loop: every sample checks its five neighbours, sums kept raw.
NoiseLoopResult NoisePlainLoop(const std::vector<double>& y, std::vector<double>& out)
{
    const std::size_t n = y.size();
    double sum = 0, squares = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The first two and last two samples lack neighbours and become null. Writing i + 2 < n
        // rather than i < n - 2 keeps the unsigned arithmetic from wrapping on very short input.
        bool ok = i >= 2 && i + 2 < n;
        // One null blanks five results: a null at 99,999 removes 99,997 to 100,001. The clamp for
        // i < 2 only avoids an unsigned wrap, as ok is already false there.
        for (std::size_t j = i < 2 ? 0 : i - 2; ok && j <= i + 2; ++j)
            ok = !zr::proc::IsNullValue(y[j]);
        if (!ok) {
            out[i] = zr::proc::kNullValue;
            continue;
        }
        // The weights 1, -4, 6, -4, 1 sum to zero, so a constant field gives 0, while a lone spike
        // of 1.6 gives 0.6 at its own sample. Regrouping the terms could change the last bit and
        // break the exact comparison in NoiseVsLoop.
        const double d = (y[i - 2] + y[i + 2] - 4.0 * (y[i - 1] + y[i + 1]) + 6.0 * y[i]) * (1.0 / 16.0);
        if (!std::isfinite(d)) {
            out[i] = zr::proc::kNullValue;
            continue;
        }
        out[i] = d;
        sum += d;
        squares += d * d;
        ++count;
    }
    NoiseLoopResult r;
    r.count = count;
    if (count) {
        r.mean = sum / double(count);
        r.rms = std::sqrt(squares / double(count));
        // Rounding can leave the mean square slightly below the squared mean; the clamp then gives
        // 0 instead of the NaN of a negative root.
        r.stdDev = std::sqrt(std::max(0.0, squares / double(count) - r.mean * r.mean));
    }
    return r;
}

} // namespace

// Returns the kernel's best time over the loop's, or -1.0 when the kernel refuses the input or the
// results disagree. Only the kernel's time includes formatting the report.
double NoiseVsLoop(const QString&, bool small)
{
    const std::size_t n = small ? 1000000 : 10000000;
    std::mt19937_64 rng(58);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i) * 1e-4;
        y[i] = 50000.0 + 80.0 * std::sin(x) + noise(rng);
        // The last sample is null as well. In the full run the 100 nulls and the two leading edge
        // samples blank 500 results, leaving 9,999,500 values.
        if (i % 100000 == 99999)
            y[i] = zr::proc::kNullValue;
    }
    // Both outputs are allocated and zero-filled before either clock starts, so neither side pays
    // for fresh memory.
    std::vector<double> ours(n), plain(n);

    double ourSeconds = std::numeric_limits<double>::infinity();
    zr::proc::ColumnStatistics stats;
    QByteArray csv;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!zr::proc::FourthDifferenceNoise(y, ours, &stats)) {
            std::fprintf(stderr, "(c): the kernel refused the profile\n");
            return -1.0;
        }
        const QString names[] = {QStringLiteral("L1001")};
        const zr::proc::ColumnStatistics all[] = {stats};
        csv = zr::proc::FormatReportCsv(zr::proc::StatisticsReport(QStringLiteral("Noise"), names, all));
        ourSeconds = std::min(ourSeconds, double(clock.nsecsElapsed()) * 1e-9);
    }

    double plainSeconds = std::numeric_limits<double>::infinity();
    NoiseLoopResult reference;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        reference = NoisePlainLoop(y, plain);
        plainSeconds = std::min(plainSeconds, double(clock.nsecsElapsed()) * 1e-9);
    }

    std::size_t differ = 0;
    // Samples must match exactly, nulls included.
    for (std::size_t i = 0; i < n; ++i)
        differ += (ours[i] == plain[i]) ? 0 : 1;
    // The statistics get a relative margin because adding in another order changes the last
    // digits. Noise of 0.05 nT gives an rms near 0.05 x sqrt(70) / 16 = 0.026, so the margin is
    // about 2.6e-11.
    const double tolerance = 1e-9 * std::max(reference.rms, 1e-12);
    std::fprintf(stderr,
                 "(c) %zu samples: kernel %.4f s, plain loop %.4f s; %zu values, sigma %.6f nT (loop %.6f), "
                 "report %lld bytes\n",
                 n, ourSeconds, plainSeconds, stats.count, stats.stdDev, reference.stdDev,
                 static_cast<long long>(csv.size()));
    if (differ != 0 || stats.count != reference.count || std::fabs(stats.stdDev - reference.stdDev) > tolerance ||
        std::fabs(stats.rms - reference.rms) > tolerance) {
        std::fprintf(stderr, "(c): the kernel and the plain loop disagree (%zu samples differ)\n", differ);
        return -1.0;
    }
    return ourSeconds / plainSeconds;
}

} // namespace levelbench
