/*
 * Checks that installing the dialogs twice is harmless and leaves the moving-average function
 * findable by name.
 */
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/launch/ProcessingRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace zr::proc;

TEST(ProcessingDialogs, InstallingIsRepeatable)
{
    InstallProcessingDialogs();
    InstallProcessingDialogs();
    EXPECT_NE(ProcessingRegistry::FindFunction("MovingAverageDlg"), nullptr);
}

} // namespace
