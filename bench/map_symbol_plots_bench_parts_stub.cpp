// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/map_symbol_plots_bench.h"

#include <cstdio>

namespace symbolbench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double StatsVsRead(const QString&) { return Missing("(a)"); }
__attribute__((weak)) double GradedVsPoints(const QString&) { return Missing("(b)"); }
__attribute__((weak)) double ArrayProfileVsRead(const QString&) { return Missing("(c)"); }

} // namespace symbolbench
