// Column-tools benchmark. Each part builds its own data in a temporary folder
// and times one tool's work method, without its dialog, against a peer: the
// resampling against numpy (timed inside Python after loading), the column
// tools against the engine's own bulk floor in the same run. `--small` uses a
// tenth of the points, `--dir D` puts the temporary folder under D. The last
// line printed is
//   resample_vs_numpy=R columns_vs_bulk=C
// (our time over the peer's; "unmeasured" for a part that is missing or
// failed, with the reason on stderr).
#include "bench/bench_summary.h"
#include "bench/coltools_bench_parts.h"
#include "bench/linetools_bench_common.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

namespace {
QString g_colToolsFolder;
bool g_colToolsSmall = false;
} // namespace

QString ColToolsBenchFolder() { return g_colToolsFolder; }

bool ColToolsBenchSmall() { return g_colToolsSmall; }

bool ColToolsWriteNpy(const QString& path, const double* values, long long count)
{
    return count >= 0 && BenchWriteNpy(path, "<f8", count, reinterpret_cast<const char*>(values),
                                       int64_t(count) * int64_t(sizeof(double)));
}

int main(int argc, char** argv)
{
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    const std::unique_ptr<QTemporaryDir> temp = BenchStart(argc, argv, "coltools_bench", &g_colToolsSmall);
    if (!temp)
        return 1;
    g_colToolsFolder = temp->path();

    const double resample = ResampleVsNumpy();
    std::printf("resample: %.3f\n", resample);
    std::fflush(stdout);
    const double columns = ColumnsVsBulk();
    std::printf("columns: %.3f\n", columns);
    BenchSummary().Add("resample_vs_numpy", resample, 2).Add("columns_vs_bulk", columns, 2).Print();
    return 0;
}
