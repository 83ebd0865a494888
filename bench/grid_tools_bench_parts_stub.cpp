// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/grid_tools_bench.h"

#include <cstdio>

namespace gridtoolsbench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double ClipVsGdalwarp(const QString&) { return Missing("(a)"); }
__attribute__((weak)) double GridToDbVsWrite(const QString&) { return Missing("(b)"); }

} // namespace gridtoolsbench
