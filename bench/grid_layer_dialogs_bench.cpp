// Grid and layer dialogs benchmark:
//  (a) the custom contours' automatic levels (histogram equalisation, 20
//      grades) on a 4000 x 4000 grid, over loading that grid;
//  (b) clipping a 4000 x 4000 grid by another's outline, over reading both
//      grids and writing the output;
//  (c) the point symbol editor's OK on 10^6 point symbols, over cloning the
//      layer;
//  (d) 100 drawn lines of 10^4 samples each extracted into a new database,
//      over the engine's bulk write of the same columns.
// Parts named on the command line ("a") run alone. Ratios are our time over
// the floor's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/bench_summary.h"
#include "bench/grid_layer_dialogs_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace gldbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mapbench::MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double levels = wanted('a') ? AutoLevelsVsLoad(folder) : -1.0;
    const double clip = wanted('b') ? ClipVsIo(folder) : -1.0;
    const double symbols = wanted('c') ? SymbolEditVsClone(folder) : -1.0;
    const double extract = wanted('d') ? ExtractVsWrite(folder) : -1.0;

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("auto_levels_vs_load", levels, 3, why('a'))
        .Add("clip_vs_io", clip, 3, why('b'))
        .Add("symbol_edit_vs_clone", symbols, 3, why('c'))
        .Add("extract_vs_write", extract, 3, why('d'))
        .Print();
    return 0;
}
