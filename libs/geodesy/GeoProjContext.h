#pragma once
// PROJ contexts: one per thread, made on first use and destroyed when the
// thread ends. PROJ objects are created in the context of the thread that
// uses them; an object used on another thread gets its own copy there.
#include <proj.h>

namespace zrgeo {
PJ_CONTEXT* ThreadContext();
} // namespace zrgeo
