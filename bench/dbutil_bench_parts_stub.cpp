// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/dbutil_bench_parts.h"

__attribute__((weak)) double ExactVsPandas() { return -1.0; }
__attribute__((weak)) double NearestVsNumpy() { return -1.0; }
__attribute__((weak)) double XyVsScipy() { return -1.0; }
__attribute__((weak)) double MergeVsBulk() { return -1.0; }
