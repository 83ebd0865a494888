// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/linetools_bench_parts.h"

__attribute__((weak)) double SortVsPandas(const LineToolsBenchData&) { return -1.0; }
__attribute__((weak)) double CollateVsPandas(const LineToolsBenchData&) { return -1.0; }
__attribute__((weak)) double PolySplitVsShapely(const LineToolsBenchData&) { return -1.0; }
