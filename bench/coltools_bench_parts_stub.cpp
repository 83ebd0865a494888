// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/coltools_bench_parts.h"

__attribute__((weak)) double ResampleVsNumpy() { return -1.0; }
__attribute__((weak)) double ColumnsVsBulk() { return -1.0; }
