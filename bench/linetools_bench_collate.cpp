// Collate Lines by Reference Column on the text column "Name" (1,000 line
// names; the raw line's points go to the lines they name and the raw line
// goes), against pandas groupby(sort=False).indices and a take per group
// over the same 11 columns.
#include "bench/linetools_bench_parts.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

double CollateVsPandas(const LineToolsBenchData& data)
{
    constexpr int kRuns = 3;
    double ours = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh database each time: a collated line is gone.
        const QString path = QDir(data.folder).filePath(QStringLiteral("collate%1.zdb").arg(run));
        std::unique_ptr<ZrDataBase> db = MakeLineToolsDatabase(data, path);
        if (!db)
            return -1.0;
        const int nameColumn = db->GetChannelIndex(QStringLiteral("Name"));
        const auto t0 = std::chrono::steady_clock::now();
        {
            // The whole tool run: checkpoint, work, end of the run.
            zrtool::ZrToolRun toolRun(*db);
            DatabaseProcessor processor(db.get());
            if (processor.NeatenLineChannel(0, nameColumn, 1) != 1) {
                std::fprintf(stderr, "collate: %s\n", qPrintable(processor.FailureText()));
                return -1.0;
            }
            toolRun.Commit();
        }
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        ours = std::min(ours, d.count());
        // Every point landed in the line it names, and only there.
        long long points = 0;
        for (int l = 0; l < db->GetLineCount(); ++l)
            points += db->GetLine(l)->GetPointCount();
        const std::vector<QString> names = db->GetLine(0)->GetChannel(nameColumn)->GetChannelTexts();
        const bool named = !names.empty()
                           && std::all_of(names.begin(), names.end(),
                                          [&](const QString& n) { return n == db->GetLineFullName(0); });
        if (db->GetLineCount() != 1000 || points != data.points || !named) {
            std::fprintf(stderr, "collate: %d lines, %lld points\n", db->GetLineCount(), points);
            return -1.0;
        }
    }
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, pandas as pd, time\n"
        "cols = {'C%d' % (c + 1): np.load('c%d.npy' % c) for c in range(10)}\n"
        "cols['Name'] = np.load('names.npy').astype(object)\n"
        "df = pd.DataFrame(cols)\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    groups = df.groupby('Name', sort=False).indices\n"
        "    parts = {name: df.take(rows) for name, rows in groups.items()}\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "assert len(parts) == 1000 and sum(len(p) for p in parts.values()) == len(df)\n"
        "print('seconds=%.6f' % best)\n"));
    std::printf("collate: ours %.3f s, pandas %.3f s\n", ours, theirs);
    return theirs > 0 ? ours / theirs : -1.0;
}
