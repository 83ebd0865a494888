// Grid tools benchmark:
//  (a) a 4000 x 4000 grid clipped by a 1,000-vertex polygon file through the
//      map's clip path, over gdalwarp's cutline crop of the same GeoTIFF;
//  (b) grid values of a 2000 x 2000 grid into a new database, over the
//      engine's bulk write of the same columns.
// Parts named on the command line ("a") run alone. Ratios are our time over
// the peer's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/grid_tools_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace gridtoolsbench;
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "clip_vs_gdalwarp", 3, ClipVsGdalwarp},
        {'b', "grid_to_db_vs_write", 3, GridToDbVsWrite},
    });
}
