// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/scene3d_layers_bench.h"

#include <cstdio>

namespace scene3dlayersbench {

namespace {
double Missing(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double Contour3DVsGdal(const QString&) { return Missing("(a)"); }
__attribute__((weak)) double FaceReadVsFread(const QString&) { return Missing("(c)"); }

} // namespace scene3dlayersbench
