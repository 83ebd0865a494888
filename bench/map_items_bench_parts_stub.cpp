// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/map_items_bench.h"

#include <cstdio>

namespace itemsbench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double LabelsVsWalk(const mapbench::MapFixture&) { return Missing("(a)"); }
__attribute__((weak)) double LinePathVsRead(const QString&) { return Missing("(b)"); }
__attribute__((weak)) double PostingVsRead(const QString&) { return Missing("(c)"); }
__attribute__((weak)) double MeshMs() { return Missing("(d)"); }
__attribute__((weak)) double LabelledVsPlain(const mapbench::MapFixture&) { return Missing("(e)"); }

} // namespace itemsbench
