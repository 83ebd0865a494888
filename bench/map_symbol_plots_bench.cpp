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
#include "bench/map_symbol_plots_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace symbolbench;
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "stats_vs_read", 3, StatsVsRead},
        {'b', "graded_vs_points", 3, GradedVsPoints},
        {'c', "array_profile_vs_read", 3, ArrayProfileVsRead},
    });
}
