// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/section_cdi_bench.h"

#include <cstdio>

namespace sectioncdibench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double CdiBuildVsRead(const QString&) { return Missing("(a)"); }
__attribute__((weak)) double CdiDrawVsFloor(const QString&) { return Missing("(b)"); }
__attribute__((weak)) double SectionContourVsGdal(const QString&) { return Missing("(c)"); }
__attribute__((weak)) double LabelsVsWalk(const QString&) { return Missing("(d)"); }

} // namespace sectioncdibench
