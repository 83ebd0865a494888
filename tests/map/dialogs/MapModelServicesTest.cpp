// The item library's progress reaches the program's global display once the
// map services are installed, on the user-interface thread only.
#include "app/progress/ZrGlobalProgress.h"
#include "map/dialogs/ZrMapModelServices.h"
#include "map/items/ItemsFeedback.h"

#include <gtest/gtest.h>

#include <QString>

#include <thread>

namespace {

TEST(MapModelServices, ItemProgressDrivesTheGlobalDisplayFromTheUiThreadOnly)
{
    zr::InstallMapModelServices();
    zr::items::SetProgressTitle(QStringLiteral("Trace Contours..."));
    zr::items::BeginProgress(100000);
    EXPECT_TRUE(zr::IsGlobalProgressActive());
    EXPECT_EQ(zr::GlobalProgressTitle(), QStringLiteral("Trace Contours..."));
    EXPECT_TRUE(zr::items::StepProgress(1, 10));

    // A worker's steps leave the display alone and never cancel.
    bool stepped = false;
    std::thread worker([&] {
        zr::items::BeginProgress(0);
        stepped = zr::items::StepProgress(5, 10);
        zr::items::EndProgress();
    });
    worker.join();
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(zr::IsGlobalProgressActive());

    zr::items::EndProgress();
    EXPECT_FALSE(zr::IsGlobalProgressActive());
    zr::items::SetProgressHooks({});
}

} // namespace
