#pragma once
// The date-and-time tool tests use the shared small databases.
#include "tests/database/ToolTestSupport.h"

namespace dttest {
using namespace zrtooltest;
} // namespace dttest
