// The date and time tools reach the user through the frame's database
// commands: enabled with a database window, and running on it.
#include <gtest/gtest.h>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/datetime/ZrDateTimeCommands.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

class DatabaseToolWiringTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallDateTimeTools();
    }
    void TearDown() override
    {
        zr::SetDatabaseTool(zr::kCmdDateTimeMerge, {});
        zr::SetDatabaseTool(zr::kCmdExtractByTime, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(DatabaseToolWiringTest, DateTimeToolsRunOnTheActiveDatabase)
{
    for (int id : {zr::kCmdDateTimeMerge, zr::kCmdExtractByTime})
        EXPECT_FALSE(Enabled(id)) << id << " without a database window";
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    for (int id : {zr::kCmdDateTimeMerge, zr::kCmdExtractByTime})
        EXPECT_TRUE(Enabled(id)) << id;

    QStringList shown;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << d.windowTitle();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDateTimeMerge));
    EXPECT_TRUE(frame->OnCommand(zr::kCmdExtractByTime));
    EXPECT_EQ(shown.size(), 2);
}
