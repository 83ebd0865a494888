// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/map_import_bench.h"

#include <cstdio>

namespace importbench {

namespace {
double MissingImportPart(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double OgrVsWalk(const QString&) { return MissingImportPart("(a)"); }
__attribute__((weak)) double MapgisVsParse(const QString&) { return MissingImportPart("(b)"); }
__attribute__((weak)) double RectifyVsGdalwarp(const QString&) { return MissingImportPart("(c)"); }

} // namespace importbench
