// New-map benchmark:
//  (a) "Scan Data" in lon/lat mode over 10^7 projected points, over cs2cs
//      converting the same points;
//  (b) Point Position Symbol Drawing of 10^6 points up to the first finished
//      render, over GMT plotting the same points into a PNG.
// Parts named on the command line ("a") run alone. Ratios are our time over
// the peer's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/map_newmap_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace newmapbench;
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "scan_vs_cs2cs", 3, ScanVsCs2cs},
        {'b', "points_vs_gmt", 3, PointsVsGmt},
    });
}
