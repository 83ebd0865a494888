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
#include "bench/bench_summary.h"
#include "bench/map_import_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace importbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mapbench::MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double ogr = wanted('a') ? OgrVsWalk(folder) : -1.0;
    const double mapgis = wanted('b') ? MapgisVsParse(folder) : -1.0;
    const double rectify = wanted('c') ? RectifyVsGdalwarp(folder) : -1.0;

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("ogr_vs_walk", ogr, 3, why('a'))
        .Add("mapgis_vs_parse", mapgis, 3, why('b'))
        .Add("rectify_vs_gdalwarp", rectify, 3, why('c'))
        .Print();
    return 0;
}
