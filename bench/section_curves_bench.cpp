// Section curve benchmark:
//  (a) building a section curve map of 20,000 soundings x 30 elements
//      (logarithmic vertical axis with the decade mesh) from the database,
//      over the bulk read of the columns it needs;
//  (b) building a decay-curve chart of 1,000 soundings x 30 gates from the
//      database, over the bulk read of the columns it needs.
// Parts named on the command line ("ab") run alone. The last line is the
// summary the tooling reads, with "unmeasured" for a figure whose part was
// not run or failed (stderr says why).
#include "bench/section_curves_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace sectioncurvesbench;
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "curvemap_vs_read", 3, CurveMapVsRead},
        {'b', "decay_vs_read", 3, DecayVsRead},
    });
}
