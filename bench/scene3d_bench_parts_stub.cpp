// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/scene3d_bench.h"

#include <cstdio>

namespace scene3dbench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double SurfaceBuildVsRead(const QString&) { return Missing("(b)"); }
__attribute__((weak)) double SaveVsFsync(const QString&) { return Missing("(c)"); }

} // namespace scene3dbench
