// Stand-ins for the benchmark parts that live in other files; the real
// definitions replace these (weak symbols) when their files are built in.
#include "bench/grid_layer_dialogs_bench.h"

#include <cstdio>

namespace gldbench {

namespace {
double MissingGridLayerPart(const char* part)
{
    std::fprintf(stderr, "%s: not built into this benchmark\n", part);
    return -1.0;
}
} // namespace

__attribute__((weak)) double AutoLevelsVsLoad(const QString&) { return MissingGridLayerPart("(a)"); }
__attribute__((weak)) double ClipVsIo(const QString&) { return MissingGridLayerPart("(b)"); }
__attribute__((weak)) double SymbolEditVsClone(const QString&) { return MissingGridLayerPart("(c)"); }
__attribute__((weak)) double ExtractVsWrite(const QString&) { return MissingGridLayerPart("(d)"); }

} // namespace gldbench
