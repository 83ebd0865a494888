#pragma once
// The coordinate tool tests use the shared small databases.
#include "tests/database/ToolTestSupport.h"

namespace coordtest {
using namespace zrtooltest;
} // namespace coordtest
