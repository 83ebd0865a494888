// Sort All by Single Column on the numeric column "C1" (every column moves),
// against pandas sort_values(kind="stable") over the same 11 columns.
#include "bench/linetools_bench_parts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

double SortVsPandas(const LineToolsBenchData& data)
{
    constexpr int kRuns = 3;
    double ours = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh database each time: a sorted line would not move again.
        const QString path = QDir(data.folder).filePath(QStringLiteral("sort%1.zdb").arg(run));
        std::unique_ptr<ZrDataBase> db = MakeLineToolsDatabase(data, path);
        if (!db)
            return -1.0;
        const auto t0 = std::chrono::steady_clock::now();
        {
            // The whole tool run: checkpoint, work, end of the run.
            zrtool::ZrToolRun toolRun(*db);
            DatabaseProcessor processor(db.get());
            if (!processor.SortLinesByChannel(0, true, false))
                return -1.0;
            toolRun.Commit();
        }
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        ours = std::min(ours, d.count());
        // The line is in order of C1 now, and the names went with it.
        const std::vector<double> key = db->GetLine(0)->GetChannel(0)->GetChannelValues();
        if (!std::is_sorted(key.begin(), key.end())) {
            std::fprintf(stderr, "sort: the line is not in order\n");
            return -1.0;
        }
        db.reset();
        // Each copy is about 100 MB: keep the temporary folder small.
        QFile::remove(path);
        QFile::remove(path.left(path.size() - 1) + QLatin1Char('~'));
        QFile::remove(path + QStringLiteral(".xml"));
    }
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, pandas as pd, time\n"
        "cols = {'C%d' % (c + 1): np.load('c%d.npy' % c) for c in range(10)}\n"
        "cols['Name'] = np.load('names.npy').astype(object)\n"
        "df = pd.DataFrame(cols)\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    out = df.sort_values('C1', kind='stable')\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "assert out['C1'].is_monotonic_increasing\n"
        "print('seconds=%.6f' % best)\n"));
    std::printf("sort: ours %.3f s, pandas %.3f s\n", ours, theirs);
    return theirs > 0 ? ours / theirs : -1.0;
}
