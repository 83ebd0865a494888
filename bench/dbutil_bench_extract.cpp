// Extract Data Column by Reference Column, timed through its work methods
// without the dialog, each as a whole tool run (checkpoint, output column,
// matching, end of the run) on the two 10^6-point surveys:
//   (a) the exact matcher on two numeric key pairs (K1, K2) extracting Mag,
//       against pandas merge on both keys of the reference after
//       drop_duplicates(keep="last");
//   (b) the nearest-value matcher on one numeric pair (T, with one reference
//       value at 10^9) extracting Mag, against numpy: a stable argsort of the
//       reference values, searchsorted and the nearer neighbour.
// The peers are timed inside Python after loading the same values.
#include "bench/dbutil_bench_parts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/extract/ZrReferMatch.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

constexpr double kExtractBenchNull = 4294967295.0;

// Runs `work` as one tool run on the active survey, three times (the new
// column dropped in between by cancelling the run after timing); the best
// seconds, -1 on failure. `check` looks at the output column of a run.
double ExtractBenchOurs(DbUtilBenchSurvey& survey, const char* what,
                        const std::function<zrextract::ZrReferStatus(int& output)>& work)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        zrtool::ZrToolRun toolRun(*survey.active);
        int output = -1;
        const auto t0 = std::chrono::steady_clock::now();
        if (work(output) != zrextract::ZrReferStatus::Done || output < 0) {
            std::fprintf(stderr, "%s: the extraction failed\n", what);
            return -1.0;
        }
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
        long long filled = 0;
        for (int l = 0; l < survey.active->GetLineCount(); ++l) {
            const std::vector<double> v = survey.active->GetLine(l)->GetChannel(output)->GetChannelValues();
            filled += std::count_if(v.begin(), v.end(), [](double x) { return x != kExtractBenchNull; });
        }
        if (run == 0)
            std::printf("%s: %lld of %lld points filled\n", what, filled,
                        (long long)survey.lines * survey.points);
        if (filled == 0) {
            std::fprintf(stderr, "%s: nothing was filled\n", what);
            return -1.0;
        }
        // Drops the column again for the next run.
        toolRun.Cancel();
    }
    return best;
}

} // namespace

double ExactVsPandas()
{
    DbUtilBenchSurvey survey;
    if (!MakeDbUtilBenchSurvey(QStringLiteral("exact"), survey))
        return -1.0;
    const int k1 = 2, k2 = 3, mag = 5;
    const double ours = ExtractBenchOurs(survey, "exact", [&](int& output) {
        std::vector<int> outputs;
        const auto status = zrextract::ExtractByExactMatch(*survey.active, *survey.reference, k1, k1, k2, k2, {mag},
                                                           {}, nullptr, &outputs);
        output = outputs.empty() ? -1 : outputs[0];
        return status;
    });
    if (ours < 0)
        return -1.0;
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, pandas as pd, time\n"
        "a = pd.DataFrame({'k1': np.load('exact_a_k1.npy'), 'k2': np.load('exact_a_k2.npy')})\n"
        "r = pd.DataFrame({'k1': np.load('exact_r_k1.npy'), 'k2': np.load('exact_r_k2.npy'),\n"
        "                  'mag': np.load('exact_r_mag.npy')})\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    last = r.drop_duplicates(['k1', 'k2'], keep='last')\n"
        "    out = a.merge(last, on=['k1', 'k2'], how='left')['mag'].to_numpy()\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "assert out.size == len(a)\n"
        "print('filled', int((~np.isnan(out)).sum()))\n"
        "print('seconds=%.6f' % best)\n"));
    std::printf("exact: ours %.3f s, pandas %.3f s\n", ours, theirs);
    return theirs > 0 ? ours / theirs : -1.0;
}

double NearestVsNumpy()
{
    DbUtilBenchSurvey survey;
    if (!MakeDbUtilBenchSurvey(QStringLiteral("near"), survey))
        return -1.0;
    const int t = 4, mag = 5;
    const double ours = ExtractBenchOurs(survey, "nearest", [&](int& output) {
        return zrextract::ExtractByNearestValue(*survey.active, *survey.reference, t, t, mag, {}, nullptr, &output);
    });
    if (ours < 0)
        return -1.0;
    const double theirs = RunPythonSeconds(QStringLiteral(
        "import numpy as np, time\n"
        "rx = np.load('near_r_t.npy'); ry = np.load('near_r_mag.npy'); v = np.load('near_a_t.npy')\n"
        "best = 1e300\n"
        "for _ in range(3):\n"
        "    t = time.perf_counter()\n"
        "    order = np.argsort(rx, kind='stable')\n"
        "    sx = rx[order]; sy = ry[order]\n"
        "    i = np.searchsorted(sx, v)\n"
        "    lo = np.clip(i - 1, 0, sx.size - 1); hi = np.clip(i, 0, sx.size - 1)\n"
        "    pick = np.where(np.abs(sx[lo] - v) <= np.abs(sx[hi] - v), lo, hi)\n"
        "    out = sy[pick]\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "assert out.size == v.size\n"
        "print('seconds=%.6f' % best)\n"));
    std::printf("nearest: ours %.3f s, numpy %.3f s\n", ours, theirs);
    return theirs > 0 ? ours / theirs : -1.0;
}
