// Grid tools benchmark:
//  (a) a 4000 x 4000 grid clipped by a 1,000-vertex polygon file through the
//      map's clip path, over gdalwarp's cutline crop of the same GeoTIFF;
//  (b) grid values of a 2000 x 2000 grid into a new database, over the
//      engine's bulk write of the same columns.
// Parts named on the command line ("a") run alone. Ratios are our time over
// the peer's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/grid_tools_bench.h"
#include "bench/bench_summary.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace gridtoolsbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mapbench::MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double clip = wanted('a') ? ClipVsGdalwarp(folder) : -1.0;
    const double toDb = wanted('b') ? GridToDbVsWrite(folder) : -1.0;

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("clip_vs_gdalwarp", clip, 3, why('a'))
        .Add("grid_to_db_vs_write", toDb, 3, why('b'))
        .Print();
    return 0;
}
