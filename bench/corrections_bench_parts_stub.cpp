// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/corrections_bench.h"

#include <cstdio>

namespace corrbench {

namespace {
double MissingCorrectionsPart(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double IgrfVsMgd77magref(const QString&, bool) { return MissingCorrectionsPart("(a)"); }
__attribute__((weak)) double DiurnalVsSample1d(const QString&, bool) { return MissingCorrectionsPart("(b)"); }
__attribute__((weak)) double ReductionsVsLoop(const QString&, bool) { return MissingCorrectionsPart("(c)"); }

} // namespace corrbench
