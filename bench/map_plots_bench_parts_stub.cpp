// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/map_plots_bench.h"

#include <cstdio>

namespace plotsbench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double ProfileBuildVsRead(const QString&, double& drawMs)
{
    drawMs = -1.0;
    return Missing("(a) and (b)");
}
__attribute__((weak)) double MaskedVsPlain(const mapbench::MapFixture&) { return Missing("(c)"); }
__attribute__((weak)) double ConvertVsCs2cs(const QString&) { return Missing("(d)"); }
__attribute__((weak)) double PdfVsQPainter(const mapbench::MapFixture&) { return Missing("(e)"); }
__attribute__((weak)) double Png300Ms(const mapbench::MapFixture&) { return Missing("(f)"); }

} // namespace plotsbench
