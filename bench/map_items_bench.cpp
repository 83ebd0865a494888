// Map items benchmark, on the map view benchmark's fixture (a 2000 x 2000
// field at 1:50,000 with a 100-level contour layer of about 10^6 vertices):
//  (a) contour labels placed on the fixture's layer, over the same walk
//      with every label place free;
//  (b) line paths of a 500 x 20,000-point database, over reading its X and
//      Y columns;
//  (c) a posting of 10^6 values, over the same read;
//  (d) the reference grid (1 km mesh, 0.1 degree graticule) of a UTM page, ms;
//  (e) rendering the fixture with the labelled layer, over rendering it
//      unlabelled.
// Parts named on the command line ("a e") run alone. Ratios are our time
// over the peer's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/map_items_bench.h"
#include "bench/bench_summary.h"
#include "bench/map_view_bench.h"


#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace mapbench;
    using namespace itemsbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double mesh = wanted('d') ? MeshMs() : -1.0;
    const double linePath = wanted('b') ? LinePathVsRead(folder) : -1.0;
    const double posting = wanted('c') ? PostingVsRead(folder) : -1.0;

    double labels = -1.0;
    double labelled = -1.0;
    if (wanted('a') || wanted('e')) {
        const auto t0 = Clock::now();
        const MapFixture map = BuildMapFixture(folder);
        if (!map.ok)
            return 1;
        std::printf("map: %d x %d grid, %d levels: %lld lines, %lld vertices (made in %.1f s)\n", kSide, kSide,
                    kLevels, map.contourLines, map.contourVertices, SecondsSince(t0));
        if (wanted('a'))
            labels = LabelsVsWalk(map);
        if (wanted('e'))
            labelled = LabelledVsPlain(map);
    }

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("labels_vs_walk", labels, 3, why('a'))
        .Add("linepath_vs_read", linePath, 3, why('b'))
        .Add("posting_vs_read", posting, 3, why('c'))
        .Add("mesh_ms", mesh, 1, why('d'))
        .Add("labelled_vs_plain", labelled, 3, why('e'))
        .Print();
    return 0;
}
