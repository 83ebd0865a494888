// Map import benchmark:
//  (a) the vector-file reader over shapefiles of 10^5 polylines and 10^5
//      polygons, over the bare OGR walk copying the same points (the floor);
//  (b) the MapGIS text reader over a line file of 10^6 vertices, over reading
//      its lines and parsing two numbers a line;
//  (c) rectifying a 6000 x 4000 three-band picture from 20 control points,
//      over gdalwarp with the thin-plate spline on the same picture.
// Parts named on the command line ("a") run alone. Ratios are our time over
// the floor's or peer's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/map_import_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace importbench;
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "ogr_vs_walk", 3, OgrVsWalk},
        {'b', "mapgis_vs_parse", 3, MapgisVsParse},
        {'c', "rectify_vs_gdalwarp", 3, RectifyVsGdalwarp},
    });
}
