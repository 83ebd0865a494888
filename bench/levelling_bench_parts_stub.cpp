// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/levelling_bench.h"

#include <cstdio>

namespace levelbench {

namespace {
double MissingLevellingPart(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double CrossoversVsX2sysCross(const QString&, bool) { return MissingLevellingPart("(a)"); }
__attribute__((weak)) double LevellingVsX2sysSolve(const QString&, bool) { return MissingLevellingPart("(b)"); }
__attribute__((weak)) double NoiseVsLoop(const QString&, bool) { return MissingLevellingPart("(c)"); }

} // namespace levelbench
