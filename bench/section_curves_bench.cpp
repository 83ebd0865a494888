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
#include "bench/bench_summary.h"
#include "bench/map_view_bench.h"

#include <QString>
#include <QtGlobal>

int main(int argc, char** argv)
{
    using namespace sectioncurvesbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mapbench::MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double curves = wanted('a') ? CurveMapVsRead(folder) : -1.0;
    const double decay = wanted('b') ? DecayVsRead(folder) : -1.0;

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("curvemap_vs_read", curves, 3, why('a'))
        .Add("decay_vs_read", decay, 3, why('b'))
        .Print();
    return 0;
}
