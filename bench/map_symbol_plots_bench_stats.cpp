// (a) On a freshly opened database of 500 lines x 20,000 points, the stacked
// profile estimates (scale and baseline) and the colour-symbol class
// boundaries by histogram equalisation over one column, against a bulk read
// of that column from a freshly opened copy of the same file.
#include "bench/map_symbol_plots_bench.h"
#include "bench/map_view_bench.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/dialogs/profiles/StackedProfileEstimates.h"
#include "map/dialogs/symbols/ColorSymbolMap.h"

namespace symbolbench {

namespace {

// 500 x 20,000 gives 10,000,000 values; StatsVsRead checks the estimates against these two counts,
// so the writer and the check must share them.
constexpr int kStatsLines = 500;
constexpr int kStatsPoints = 20000;

// Fills a new database line by line and saves it, stopping with false at the first line or channel
// that fails. The columns are added in the order X, Y, Mag, and StatsVsRead relies on that order
// when it reads Mag by index.
bool WriteStatsDatabase(const QString& path)
{
    ZrDataBase db;
    db.SetDbPath(path);
    const int cx = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int cy = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int cv = db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    db.SetXIndex(cx);
    db.SetYIndex(cy);
    std::vector<double> xs(kStatsPoints), ys(kStatsPoints), vs(kStatsPoints);
    for (int l = 0; l < kStatsLines; ++l) {
        // X is constant along a line, so the lines run north-south, 100 m apart.
        const double x0 = 500000.0 + 100.0 * l;
        for (int j = 0; j < kStatsPoints; ++j) {
            xs[j] = x0;
            ys[j] = 3000000.0 + 5.0 * j;
            // Two waves of amplitude 300 and 40 keep the values within 49,660 to 50,340; the l *
            // 0.05 phase makes neighbouring lines differ.
            vs[j] = 50000.0 + 300.0 * std::sin(j * 0.002 + l * 0.05) + 40.0 * std::cos(j * 0.031);
        }
        const int index = db.AddLine(kStatsPoints, QStringLiteral("Line"), QString::number(1000 + l));
        ZrLine* line = index >= 0 ? db.GetLine(index) : nullptr;
        if (!line || !line->GetChannel(cx)->SetChannelData(xs.data(), kStatsPoints)
            || !line->GetChannel(cy)->SetChannelData(ys.data(), kStatsPoints)
            || !line->GetChannel(cv)->SetChannelData(vs.data(), kStatsPoints))
            return false;
    }
    return db.SaveFile();
}

} // namespace

double StatsVsRead(const QString& folder)
{
    const QString dbPath = QDir(folder).filePath(QStringLiteral("stats.zdb"));
    const QString copyPath = QDir(folder).filePath(QStringLiteral("stats_copy.zdb"));
    // QFile::copy refuses to overwrite, so a leftover copy is removed first; the comma drops the
    // result of remove, which is false when there was nothing to delete.
    if (!WriteStatsDatabase(dbPath) || !(QFile::remove(copyPath), QFile::copy(dbPath, copyPath))) {
        std::fprintf(stderr, "(a) cannot write the benchmark database\n");
        return -1.0;
    }
    // Must match the order of the AddChannel calls in WriteStatsDatabase: X is 0, Y is 1, Mag is
    // 2.
    const int column = 2; // "Mag"
    constexpr int kColours = 32;

    // Ours: open, both estimates, the equalised classes; best of three, each
    // on a database opened anew.
    double ours = 1e300;
    // Both results outlive the loop because the summary line printed after it reports those of the
    // last run.
    zr::profiles::ProfileStatistics stats;
    std::vector<double> boundaries;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = mapbench::Clock::now();
        ZrDataBase db;
        if (!db.ReadFile(dbPath)) {
            std::fprintf(stderr, "(a) cannot open the benchmark database\n");
            return -1.0;
        }
        // The writer selects no lines, so all are selected here, and the time this takes counts as
        // part of opening.
        for (int l = 0; l < db.GetLineCount(); ++l)
            db.SelectLine(l, true);
        // Both marks are measured from t0, so the printed stage times are differences between
        // them.
        const double tOpen = mapbench::SecondsSince(t0);
        stats = zr::profiles::ProfileColumnStatistics(db, column);
        const double tStats = mapbench::SecondsSince(t0);
        boundaries.clear();
        const bool classed = zr::colorsym::MakeColorClasses(db, column, zr::colorsym::ClassTransform::Equalized,
                                                            kColours, boundaries);
        // Taken before the printf, so console output stays out of the figure.
        ours = std::min(ours, mapbench::SecondsSince(t0));
        std::printf("(a) run %d: open %.3f s, estimates %.3f s, classes %.3f s\n", run + 1, tOpen, tStats - tOpen,
                    mapbench::SecondsSince(t0) - tStats);
        // A run that skipped lines or values would look fast, so anything short of all 500 lines
        // and 10,000,000 values voids the measurement.
        if (!classed || stats.lines != kStatsLines || stats.values != std::int64_t(kStatsLines) * kStatsPoints) {
            std::fprintf(stderr, "(a) the estimates saw %d lines and %lld values\n", stats.lines,
                         static_cast<long long>(stats.values));
            return -1.0;
        }
    }
    std::printf("(a) estimates and %zu class boundaries over %d x %d values: %.3f s (mean %.3f, deviation %.3f)\n",
                boundaries.size(), kStatsLines, kStatsPoints, ours, stats.mean, stats.deviation);

    // The floor: the same column read whole through the engine from a copy
    // opened anew.
    double theirs = 1e300;
    // Summing one value per line uses the data that was read, and the printed total shows it.
    double checksum = 0.0;
    std::vector<double> values;
    // The clock starts before ReadFile here as well, so both sides of the ratio include opening
    // the file.
    for (int run = 0; run < 3; ++run) {
        const auto t0 = mapbench::Clock::now();
        ZrDataBase db;
        if (!db.ReadFile(copyPath)) {
            std::fprintf(stderr, "(a) cannot open the copy of the benchmark database\n");
            return -1.0;
        }
        for (int l = 0; l < db.GetLineCount(); ++l) {
            ZrLine* line = db.GetLine(l);
            ZrChannel* channel = line ? line->GetChannel(column) : nullptr;
            if (!channel)
                return -1.0;
            // A negative count would turn into a huge size_t, hence the clamp to 0.
            values.resize(std::size_t(std::max(0, channel->GetChannelPointCount())));
            const int got = channel->GetChannelData(values.data(), int(values.size()));
            // The middle value is taken, index 10,000 of 20,000; an empty or failed read adds
            // nothing.
            if (got > 0)
                checksum += values[std::size_t(got) / 2];
        }
        theirs = std::min(theirs, mapbench::SecondsSince(t0));
    }
    std::printf("(a) bulk read of the column: %.3f s (checksum %.1f)\n", theirs, checksum);
    QFile::remove(copyPath);
    // Best run over best run; the guard avoids dividing by a zero time.
    return theirs > 0 ? ours / theirs : -1.0;
}

} // namespace symbolbench
