// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/section_curves_bench.h"

#include <cstdio>

namespace sectioncurvesbench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double CurveMapVsRead(const QString&) { return Missing("(a)"); }
__attribute__((weak)) double DecayVsRead(const QString&) { return Missing("(b)"); }

} // namespace sectioncurvesbench
