// Data Resampling on one line whose reference column counts 0..10^6 in steps
// of 1 with 2% of the values missing, 5 columns resampled linearly, through
// the dialog's work method (checkpoint and output columns included), against
// numpy on the same values: np.setdiff1d for the missing grid values, an
// argsort of the merged positions and np.interp per column.
#include "bench/coltools_bench_parts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "database/tools/columns/resample/CDlgResampleChannel.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

constexpr int kResampleBenchColumns = 5;

// ref ascends strictly, and each vector in columns has ref's length, so one index picks a whole
// row.
struct ResampleBenchData {
    std::vector<double> ref;
    std::vector<std::vector<double>> columns;
};

ResampleBenchData MakeResampleBenchData(int last)
{
    ResampleBenchData d;
    std::mt19937_64 rng(20261214);
    std::uniform_int_distribution<int> percent(0, 99);
    // The first and last values stay whatever the draw, so the grid still runs from 0 to last and
    // each gap has a known value on both sides. Of the draws 0 to 99, 0 and 1 drop a value, which
    // makes the 2%.
    for (int k = 0; k <= last; ++k)
        if (k == 0 || k == last || percent(rng) >= 2)
            d.ref.push_back(double(k));
    std::uniform_real_distribution<double> value(-5000.0, 5000.0);
    d.columns.assign(kResampleBenchColumns, std::vector<double>(d.ref.size()));
    for (auto& c : d.columns)
        for (double& v : c)
            v = value(rng);
    return d;
}

std::unique_ptr<ZrDataBase> MakeResampleBenchDatabase(const ResampleBenchData& d, const QString& path)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    db->AddChannel(QStringLiteral("Ref"), ZR_STYLE_NUMERIC);
    for (int c = 0; c < kResampleBenchColumns; ++c)
        db->AddChannel(QStringLiteral("C%1").arg(c + 1), ZR_STYLE_NUMERIC);
    const int points = int(d.ref.size());
    // The line has to get index 0, because it is fetched by that index here and again after the
    // work.
    if (db->AddLine(points, QStringLiteral("Line"), QStringLiteral("1")) != 0)
        return nullptr;
    ZrLine* line = db->GetLine(0);
    line->GetChannel(0)->SetChannelData(d.ref.data(), points);
    for (int c = 0; c < kResampleBenchColumns; ++c)
        line->GetChannel(c + 1)->SetChannelData(d.columns[size_t(c)].data(), points);
    db->SelectLine(0, true);
    db->SetIndex(0);
    if (!db->SaveFile())
        return nullptr;
    return db;
}

} // namespace

double ResampleVsNumpy()
{
    const int last = ColToolsBenchSmall() ? 100000 : 1000000;
    const ResampleBenchData data = MakeResampleBenchData(last);
    const QString folder = ColToolsBenchFolder();
    // The script below loads these files by name from the current folder, so ref.npy and r0.npy to
    // r4.npy must keep their names here and there.
    if (!ColToolsWriteNpy(QDir(folder).filePath(QStringLiteral("ref.npy")), data.ref.data(), (long long)data.ref.size()))
        return -1.0;
    for (int c = 0; c < kResampleBenchColumns; ++c)
        if (!ColToolsWriteNpy(QDir(folder).filePath(QStringLiteral("r%1.npy").arg(c)), data.columns[size_t(c)].data(),
                              (long long)data.ref.size()))
            return -1.0;
    std::printf("resample: %zu points (%d grid values missing) x %d columns\n", data.ref.size(),
                last + 1 - int(data.ref.size()), kResampleBenchColumns);

    constexpr int kRuns = 3;
    double ours = 1e300;
    // Each run needs its own database, because the work inserts the missing values into the line
    // itself and a second pass would find no gaps.
    for (int run = 0; run < kRuns; ++run) {
        const QString path = QDir(folder).filePath(QStringLiteral("resample%1.zdb").arg(run));
        std::unique_ptr<ZrDataBase> db = MakeResampleBenchDatabase(data, path);
        if (!db)
            return -1.0;
        CDlgResampleChannel dialog(db.get());
        std::vector<int> sources, outputs;
        auto t0 = std::chrono::steady_clock::now();
        {
            // The checkpoint and the output columns come before the work,
            // as in the dialog; the work and the end of the run are timed.
            zrtool::ZrToolRun toolRun(*db);
            for (int c = 0; c < kResampleBenchColumns; ++c) {
                sources.push_back(c + 1);
                outputs.push_back(db->AddChannel(QStringLiteral("C%1_Resample").arg(c + 1), 0, 1));
            }
            // Restarts the clock once the columns exist. The end time is taken after the block
            // closes, so Commit and the destruction of toolRun both count.
            t0 = std::chrono::steady_clock::now();
            if (dialog.ResampleChannel(0, 0, 1.0, 2147483647.0, 0, sources, outputs) != 1) {
                std::fprintf(stderr, "resample: %s\n", qPrintable(dialog.FailureText()));
                return -1.0;
            }
            toolRun.Commit();
        }
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        ours = std::min(ours, d.count());
        // Every grid value once, in order, and the outputs filled.
        ZrLine* line = db->GetLine(0);
        const std::vector<double> ref = line->GetChannel(0)->GetChannelValues();
        // With last = 1000000 the line must hold 1000001 values. Whole numbers of this size are
        // exact in a double, so == is strict enough. Of the outputs, just the last column is read
        // back.
        bool good = ref.size() == size_t(last) + 1;
        for (size_t k = 0; good && k < ref.size(); ++k)
            good = ref[k] == double(k);
        const std::vector<double> out = line->GetChannel(outputs.back())->GetChannelValues();
        good = good && out.size() == ref.size()
               && std::none_of(out.begin(), out.end(), [](double v) { return v == ZR_NULL_VALUE; });
        if (!good) {
            std::fprintf(stderr, "resample: the line is not on the grid\n");
            return -1.0;
        }
        db.reset();
        QFile::remove(path);
        // Drops the last letter of the name and puts a tilde there: resample0.zdb gives
        // resample0.zd~.
        QFile::remove(path.left(path.size() - 1) + QLatin1Char('~'));
        QFile::remove(path + QStringLiteral(".xml"));
    }
    // The script has its own column count, range(5), which must change together with
    // kResampleBenchColumns. arange leaves out its end value, hence the added 1.0 to keep the last
    // grid point. Loading happens before the clock starts.
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, time\n"
        "ref = np.load('ref.npy')\n"
        "cols = [np.load('r%d.npy' % c) for c in range(5)]\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    grid = np.arange(ref[0], ref[-1] + 1.0, 1.0)\n"
        "    missing = np.setdiff1d(grid, ref)\n"
        "    merged = np.concatenate([ref, missing])\n"
        "    order = np.argsort(merged, kind='stable')\n"
        "    x = merged[order]\n"
        "    outs = []\n"
        "    for c in cols:\n"
        "        y = np.concatenate([c, np.full(missing.size, np.nan)])[order]\n"
        "        gap = np.isnan(y)\n"
        "        y[gap] = np.interp(x[gap], ref, c)\n"
        "        outs.append(y)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "assert x.size == grid.size and not np.isnan(outs[-1]).any()\n"
        "print('seconds=%.6f' % best)\n"));
    std::printf("resample: ours %.3f s, numpy %.3f s\n", ours, theirs);
    return theirs > 0 ? ours / theirs : -1.0;
}
