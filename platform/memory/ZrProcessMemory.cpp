/*
 * Tunes two glibc malloc thresholds; with another C library it changes nothing and reports
 * success.
 */
#include "platform/memory/ZrProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zr {

bool KeepLargeBlocksForReuse()
{
#if defined(__GLIBC__)
    constexpr int kHeapBlockLimit = 64 << 20;
    constexpr int kKeptFreeHeap = 512 << 20;
    // Each result is stored before the && below, so a refused first setting still lets the second
    // be tried.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap) == 1;
    return mapped && trimmed;
#else
    return true;
#endif
}

} // namespace zr
