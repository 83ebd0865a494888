// New-map benchmark:
//  (a) "Scan Data" in lon/lat mode over 10^7 projected points, over cs2cs
//      converting the same points;
//  (b) Point Position Symbol Drawing of 10^6 points up to the first finished
//      render, over GMT plotting the same points into a PNG.
// Parts named on the command line ("a") run alone. Ratios are our time over
// the peer's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/bench_summary.h"
#include "bench/map_newmap_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace newmapbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mapbench::MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double scan = wanted('a') ? ScanVsCs2cs(folder) : -1.0;
    const double points = wanted('b') ? PointsVsGmt(folder) : -1.0;

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("scan_vs_cs2cs", scan, 3, why('a'))
        .Add("points_vs_gmt", points, 3, why('b'))
        .Print();
    return 0;
}
