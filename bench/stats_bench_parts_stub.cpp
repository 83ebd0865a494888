// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/stats_bench_parts.h"

__attribute__((weak)) double HistogramVsNumpy() { return -1.0; }
__attribute__((weak)) double PolymaskVsShapely() { return -1.0; }
