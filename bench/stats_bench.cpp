// Statistics benchmark: each part times one tool's work over a large survey,
// without showing its dialog, against a Python peer on the same values (the
// peer is timed inside Python after loading). `--small` uses a tenth of the
// points, `--dir D` puts the temporary folder under D. The last line printed is
//   histogram_vs_numpy=H polymask_vs_shapely=P
// (our time over the peer's; "unmeasured" for a part that is missing or
// failed, with the reason on stderr).
#include "bench/bench_summary.h"
#include "bench/stats_bench_parts.h"
#include "bench/linetools_bench_common.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {
QString g_statsBenchFolder;
bool g_statsBenchSmall = false;
} // namespace

QString StatsBenchFolder() { return g_statsBenchFolder; }
bool StatsBenchSmall() { return g_statsBenchSmall; }

int main(int argc, char** argv)
{
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    const std::unique_ptr<QTemporaryDir> temp = BenchStart(argc, argv, "stats_bench", &g_statsBenchSmall);
    if (!temp)
        return 1;
    g_statsBenchFolder = temp->path();

    const double histogram = HistogramVsNumpy();
    std::printf("histogram: %.3f\n", histogram);
    std::fflush(stdout);
    const double polymask = PolymaskVsShapely();
    std::printf("polymask: %.3f\n", polymask);
    BenchSummary().Add("histogram_vs_numpy", histogram, 2).Add("polymask_vs_shapely", polymask, 2).Print();
    return 0;
}
