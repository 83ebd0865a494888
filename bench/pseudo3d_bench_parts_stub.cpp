// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/pseudo3d_bench.h"

#include <cstdio>

namespace pseudo3dbench {

namespace {
double MissingPseudo3DPart(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double CreateMs(const QString&) { return MissingPseudo3DPart("(b)"); }
__attribute__((weak)) double PreviewFrameMs(const QString&) { return MissingPseudo3DPart("(c)"); }

} // namespace pseudo3dbench
