// Profile and symbol-map benchmark:
//  (a) the stacked-profile estimates and the colour-symbol class boundaries
//      over a column of 10^7 values, over a bulk read of that column;
//  (b) colour-graded scaled symbols of 10^6 points, over point position
//      symbols of the same points;
//  (c) array profile curves over 2 x 10^7 values, over the bulk read of the
//      columns they use.
// Parts named on the command line ("a") run alone. Ratios are our time over
// the peer's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/bench_summary.h"
#include "bench/map_symbol_plots_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace symbolbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mapbench::MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double stats = wanted('a') ? StatsVsRead(folder) : -1.0;
    const double graded = wanted('b') ? GradedVsPoints(folder) : -1.0;
    const double array = wanted('c') ? ArrayProfileVsRead(folder) : -1.0;

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("stats_vs_read", stats, 3, why('a'))
        .Add("graded_vs_points", graded, 3, why('b'))
        .Add("array_profile_vs_read", array, 3, why('c'))
        .Print();
    return 0;
}
