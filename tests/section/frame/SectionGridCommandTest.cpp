// "Section Grid" (33303) on the active database window: the gridding dialog
// opens on that window's database with its lines and columns.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/frame/SectionGridCommand.h"

#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

namespace {

// Sends command 33303 to the frame while a database window is open and checks that one
// CDlgSectionGriding runs, bound to that window's database. The test swaps the modal runner for a
// probe that reads the dialog's fields and rejects it, so no user is needed.
class SectionGridCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallSectionGridTool();
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        // The tool is registered outside the frame, so it would outlive this test unless it is
        // emptied here.
        zr::SetDatabaseTool(33303, {});
        DatabaseWindowTest::TearDown();
    }
};

TEST_F(SectionGridCommandTest, OpensTheDialogOnTheActiveDatabase)
{
    EXPECT_TRUE(zr::HasDatabaseTool(33303));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    ZrDataBase* seenDb = nullptr;
    // No combo box count is -1, so a dialog of another type leaves a value that fails the count
    // check.
    int lineEntries = -1;
    int runs = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        if (auto* griding = dynamic_cast<zr::section::CDlgSectionGriding*>(&dialog)) {
            seenDb = griding->m_pDataBase;
            lineEntries = griding->m_lineList->count();
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(33303));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenDb, window->GetDataBase());
    // "Selection from Lines List" and every line.
    EXPECT_EQ(lineEntries, window->GetDataBase()->GetLineCount() + 1);
}

} // namespace
