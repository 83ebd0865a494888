// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/vector_body_bench.h"

#include <cstdio>

namespace vectorbench {

namespace {
double MissingVectorBodyPart(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double CreateBodiesMs(const SectionList&) { return MissingVectorBodyPart("(a)"); }
__attribute__((weak)) double ArchiveReadMbPerS(const SectionList&) { return MissingVectorBodyPart("(c)"); }

} // namespace vectorbench
