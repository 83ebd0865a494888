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
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace sectioncdibench;
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "cdi_build_vs_read", 3, CdiBuildVsRead},
        {'b', "cdi_draw_vs_floor", 3, CdiDrawVsFloor},
        {'c', "section_contour_vs_gdal", 3, SectionContourVsGdal},
        {'d', "labels_vs_walk", 3, LabelsVsWalk},
    });
}
