// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/map_newmap_bench.h"

#include <cstdio>

namespace newmapbench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double ScanVsCs2cs(const QString&) { return Missing("(a)"); }
__attribute__((weak)) double PointsVsGmt(const QString&) { return Missing("(b)"); }

} // namespace newmapbench
