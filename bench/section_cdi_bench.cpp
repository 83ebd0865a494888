// Resistivity-depth section benchmark:
//  (a) building a section of 20,000 soundings x 40 levels from the database,
//      over the bulk read of the columns it needs;
//  (b) drawing it whole into a 1600 x 1000 image, over filling the same
//      cells' device rectangles;
//  (c) labelled section contours of 50 levels on a 2,000 x 200 section grid,
//      over gdal_contour on the same grid;
//  (d) the labelling of (c), over the same walk with every place free.
// Parts named on the command line ("ab") run alone. The last line is the
// summary the tooling reads, with "unmeasured" for a figure whose part was
// not run or failed (stderr says why).
#include "bench/section_cdi_bench.h"
#include "bench/bench_summary.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace sectioncdibench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mapbench::MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double build = wanted('a') ? CdiBuildVsRead(folder) : -1.0;
    const double draw = wanted('b') ? CdiDrawVsFloor(folder) : -1.0;
    const double contour = wanted('c') ? SectionContourVsGdal(folder) : -1.0;
    const double labels = wanted('d') ? LabelsVsWalk(folder) : -1.0;

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("cdi_build_vs_read", build, 3, why('a'))
        .Add("cdi_draw_vs_floor", draw, 3, why('b'))
        .Add("section_contour_vs_gdal", contour, 3, why('c'))
        .Add("labels_vs_walk", labels, 3, why('d'))
        .Print();
    return 0;
}
