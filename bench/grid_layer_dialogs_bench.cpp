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
#include "bench/grid_layer_dialogs_bench.h"
#include "bench/map_view_bench.h"

#include <QString>

int main(int argc, char** argv)
{
    using namespace gldbench;
    return mapbench::RunBenchParts(argc, argv, {
        {'a', "auto_levels_vs_load", 3, AutoLevelsVsLoad},
        {'b', "clip_vs_io", 3, ClipVsIo},
        {'c', "symbol_edit_vs_clone", 3, SymbolEditVsClone},
        {'d', "extract_vs_write", 3, ExtractVsWrite},
    });
}
