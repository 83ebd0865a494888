#pragma once
// The statistics benchmark's comparisons with peer programs. Each comparison
// makes its own data in the benchmark's temporary folder and returns our
// seconds over the peer's (below 1 means we are faster), or -1 when the part
// is missing or could not run. The Python runner is the line-tools
// benchmark's (bench/linetools_bench_common.cpp, built into this program).
#include <QString>

#include "bench/linetools_bench_parts.h"

// Histogram Analysis of one column over 10 lines x 10^6 points against numpy.
double HistogramVsNumpy();
// Apply Polygon File to Mask Data Column over 10^6 points against shapely.
double PolymaskVsShapely();

// ---- shared by the parts (stats_bench.cpp) ---------------------------------------
// The temporary folder the parts write their databases and peer files into;
// the Python peers run with it as their working folder.
QString StatsBenchFolder();
// True with `--small`: each part uses a tenth of its points.
bool StatsBenchSmall();
