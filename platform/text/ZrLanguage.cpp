/*
 * Keeps the language code in one process-wide atomic that threads read and write without locking.
 */
#include "platform/text/ZrLanguage.h"

#include <atomic>

namespace zr {

namespace {
std::atomic<int> g_zrLanguage{1};
}

int GetLanguage()
{
    return g_zrLanguage.load(std::memory_order_relaxed);
}

void SetLanguage(int language)
{
    g_zrLanguage.store(language, std::memory_order_relaxed);
}

} // namespace zr
