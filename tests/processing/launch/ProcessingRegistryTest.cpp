#include "processing/launch/ProcessingRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace zr::proc;

TEST(ProcessingRegistry, EveryCommandNamesAKnownFunction)
{
    for (const ProcessingCommand& c : ProcessingRegistry::Commands()) {
        if (c.function)
            EXPECT_NE(ProcessingRegistry::FindFunction(c.function), nullptr) << c.id;
    }
}

} // namespace
