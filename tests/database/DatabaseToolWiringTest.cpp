// The date and time tools and the marking tools reach the user through the frame's database
// commands: enabled with a database window, and running on it.
#include <gtest/gtest.h>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/datetime/ZrDateTimeCommands.h"
#include "database/marking/ZrMarkingCommands.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

class DatabaseToolWiringTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the next line dereferences the frame.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallDateTimeTools();
        zr::InstallMarkingTools();
    }
    void TearDown() override
    {
        // Tools and the dialog runner are set through calls that take no frame, so they are
        // emptied here. The runner also refers to a local list of the test body, which no longer
        // exists at this point.
        zr::SetDatabaseTool(zr::kCmdDateTimeMerge, {});
        zr::SetDatabaseTool(zr::kCmdExtractByTime, {});
        zr::SetDatabaseTool(zr::kCmdPointMarking, {});
        zr::SetDatabaseTool(zr::kCmdApplyMask, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(DatabaseToolWiringTest, ToolsRunOnTheActiveDatabase)
{
    const int ids[] = {zr::kCmdDateTimeMerge, zr::kCmdExtractByTime, zr::kCmdPointMarking, zr::kCmdApplyMask};
    // The tools are already installed, so only the missing window can keep them disabled.
    for (int id : ids)
        EXPECT_FALSE(Enabled(id)) << id << " without a database window";
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    for (int id : ids)
        EXPECT_TRUE(Enabled(id)) << id;

    QStringList shown;
    // The runner answers each dialog with Rejected, so no command waits for a user. Four commands
    // must then give four recorded titles.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << d.windowTitle();
        return int(QDialog::Rejected);
    });
    for (int id : ids)
        EXPECT_TRUE(frame->OnCommand(id)) << id;
    EXPECT_EQ(shown.size(), 4);
}
