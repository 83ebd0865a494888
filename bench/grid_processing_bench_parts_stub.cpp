// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/grid_processing_bench.h"

#include <cstdio>

namespace gridbench {

namespace {
double MissingGridPart(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double ContinuationVsFftFloor(const QString&, bool) { return MissingGridPart("(a)"); }
__attribute__((weak)) double DerivativeVsGrdfft(const QString&, bool) { return MissingGridPart("(b)"); }
__attribute__((weak)) double EulerVsFloor(const QString&, bool) { return MissingGridPart("(c)"); }
__attribute__((weak)) double TerrainVsGrdgravmag3d(const QString&, bool) { return MissingGridPart("(d)"); }

} // namespace gridbench
