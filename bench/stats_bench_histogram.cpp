// Histogram Analysis of one column over 10 selected lines x 10^6 points (10^7
// values), 512 bins, with its ten statistics, through the dialog's own work
// methods on a dialog that is never shown, against numpy on the same values in
// memory: np.histogram over the same range, np.median, np.unique with
// counts (the mode), mean, std and the two standardised moments.
#include "bench/stats_bench_parts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "database/tools/statistics/CDlgHistogram.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace {

// The lines are built, selected and gathered together, so the full run holds 10 x 1,000,000 values
// with gaps included, and the small run a tenth of that.
constexpr int kHistBenchLines = 10;
// The Python text below has its own literal 512. Change both together, because the peer subtracts
// the two count arrays element by element.
constexpr int kHistBenchBins = 512;

} // namespace

// Builds the survey once, times the dialog and numpy on it, and returns the best of our runs over
// the peer's seconds. Any step that fails returns -1.0, which the summary treats as not measured.
double HistogramVsNumpy()
{
    const int points = StatsBenchSmall() ? 100000 : 1000000;
    const QString folder = StatsBenchFolder();
    // A magnetic-like field: a smooth regional, noise and 1% gaps, values
    // rounded to 0.01 nT as a survey stores them (so the mode is meaningful).
    std::mt19937_64 rng(20261214);
    std::normal_distribution<double> noise(0.0, 35.0);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<double> all;
    all.reserve(size_t(points) * kHistBenchLines);
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(QDir(folder).filePath(QStringLiteral("histogram.zdb")));
    if (db->AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC) < 0)
        return -1.0;
    std::vector<double> line(static_cast<size_t>(points));
    for (int l = 0; l < kHistBenchLines; ++l) {
        for (int i = 0; i < points; ++i) {
            // The line number shifts the sine's phase by one radian, so the lines differ. Over
            // 1,000,000 points the argument grows by 10 radians, about 1.6 cycles.
            const double v = 50000.0 + 120.0 * std::sin(i * 1e-5 + l) + noise(rng);
            // Rounding to hundredths makes values repeat: 50012.3456 becomes 5001234.56, then
            // 5001235, then 50012.35.
            line[size_t(i)] = percent(rng) == 0 ? ZR_NULL_VALUE : std::round(v * 100.0) / 100.0;
        }
        const int index = db->AddLine(points, QStringLiteral("Line"), QString::number(1000 + 10 * l));
        if (index < 0 || !db->GetLine(index)->GetChannel(0)->SetChannelData(line.data(), points))
            return -1.0;
        db->SelectLine(index, true);
        all.insert(all.end(), line.begin(), line.end());
    }
    db->SetIndex(0);
    if (!db->SaveFile()) {
        std::fprintf(stderr, "histogram: cannot save the database\n");
        return -1.0;
    }
    // numpy reads the same values (nulls dropped, as the statistics skip them).
    std::vector<double> valid;
    valid.reserve(all.size());
    for (double v : all)
        if (v != ZR_NULL_VALUE)
            valid.push_back(v);
    {
        // The inner scope closes the file, which flushes it, before Python opens it. It holds bare
        // doubles without a header, as np.fromfile expects.
        QFile f(QDir(folder).filePath(QStringLiteral("hist_values.f64")));
        if (!f.open(QIODevice::WriteOnly)
            || f.write(reinterpret_cast<const char*>(valid.data()), qint64(valid.size() * sizeof(double)))
                   != qint64(valid.size() * sizeof(double)))
            return -1.0;
    }

    constexpr int kRuns = 3;
    // Larger than any real timing, so the first run always replaces it.
    double ours = 1e300;
    double start = 0, end = 0;
    std::vector<int> counts;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh dialog for each run keeps one run's results out of the next. Building it and
        // choosing the column happen before the clock starts.
        CDlgHistogram dlg(db.get());
        dlg.SetProgress({});
        dlg.ColumnCombo()->setCurrentIndex(0);
        const auto t0 = std::chrono::steady_clock::now();
        if (dlg.CollectValues() != 1)
            return -1.0;
        // The automatic range, as the dialog's opening work sets it.
        dlg.CountEdit()->setText(QString::number(kHistBenchBins));
        // Called by hand because setText on a dialog that is never shown causes no loss of focus
        // to trigger it.
        dlg.OnCountKillFocus();
        if (dlg.DrawAutoRange() != 1)
            return -1.0;
        dlg.DrawRange();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        ours = std::min(ours, d.count());
        // The range is read back from the dialog's text after the clock has stopped, so numpy bins
        // over the limits as the dialog displays them.
        start = dlg.StartText().toDouble();
        end = dlg.EndText().toDouble();
        counts = dlg.BinCounts();
        if (run == 0)
            std::printf("histogram: %s items, median %s, mode %s\n", qPrintable(dlg.StatText(CDlgHistogram::kItems)),
                        qPrintable(dlg.StatText(CDlgHistogram::kMedian)),
                        qPrintable(dlg.StatText(CDlgHistogram::kMode)));
    }
    if (counts.size() != size_t(kHistBenchBins))
        return -1.0;
    long long binned = 0;
    for (int c : counts)
        binned += c;
    // The numpy peer checks our bins against its own.
    QString expected;
    for (int c : counts)
        expected += QString::number(c) + QLatin1Char(',');
    {
        QFile f(QDir(folder).filePath(QStringLiteral("hist_ours.txt")));
        if (!f.open(QIODevice::WriteOnly) || f.write(expected.toLatin1()) < 0)
            return -1.0;
    }
    // Only %1 and %2 are replaced by arg; Python's own %d and %.3f have no digit right after the
    // percent sign and pass through. Seventeen significant digits carry a double over exactly, so
    // both sides get the same limits.
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, time\n"
        "v = np.fromfile('hist_values.f64', dtype='<f8')\n"
        "start, end = %1, %2\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    counts, edges = np.histogram(v, 512, (start, end))\n"
        "    mx, mn, mean = v.max(), v.min(), v.mean()\n"
        "    median = np.median(v)\n"
        "    vals, cnt = np.unique(v, return_counts=True)\n"
        "    mode = vals[np.argmax(cnt)]\n"
        "    sd = v.std()\n"
        "    se = sd / np.sqrt(v.size)\n"
        "    d = v - mean\n"
        "    skew = np.mean(d**3) / sd**3\n"
        "    kurt = np.mean(d**4) / sd**4 - 3\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "ours = [int(x) for x in open('hist_ours.txt').read().strip(',').split(',')]\n"
        "diff = int(np.abs(np.array(ours) - counts).sum())\n"
        "open('hist_numpy.txt', 'w').write('%d %.3f %.3f' % (diff, median, mode))\n"
        "print('seconds=%.6f' % best)\n")
                                              .arg(start, 0, 'g', 17)
                                              .arg(end, 0, 'g', 17));
    // The script writes this file after its timed loop. If it cannot be opened, only the
    // comparison line is skipped; a difference in bins is printed and does not change the result.
    QFile peer(QDir(folder).filePath(QStringLiteral("hist_numpy.txt")));
    if (peer.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = peer.readAll().split(' ');
        std::printf("histogram: numpy median %s, mode %s; bins differing from numpy's by %s values\n",
                    f.value(1).constData(), f.value(2).constData(), f.value(0).constData());
    }
    std::printf("histogram: %lld values binned; ours %.3f s, numpy %.3f s\n", binned, ours, theirs);
    // For example, 0.5 s against numpy's 2.0 s gives 0.25.
    return theirs > 0 ? ours / theirs : -1.0;
}
