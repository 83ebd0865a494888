// The way into the section comparison map's creation dialog: "Section
// Comparison Map" (33306) on the active database window. Its "Properties"
// in the section layer pane is a typed case of SectionToolCommandsTest.cpp.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "SectionToolTestSupport.h"

#include "app/CMainFrame.h"
#include "app/resources/ZrIcons.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/electrical/CDlgSectionPointContrast.h"
#include "section/frame/SectionPointContrastCommands.h"

#include <QComboBox>
#include <QDialog>
#include <QString>

#include <gtest/gtest.h>


namespace {

using namespace zr;

constexpr int kCommand = 33306;

class SectionPointContrastCommandsTest : public sectiontooltest::SectionToolTest {
protected:
    void SetUp() override { SetUpTool({kCommand}, &InstallSectionPointContrastDatabaseTools); }
};

TEST_F(SectionPointContrastCommandsTest, TheCommandOpensTheCreationDialogOnTheActiveDatabase)
{
    EXPECT_TRUE(HasDatabaseTool(kCommand));
    EXPECT_TRUE(HasOwnCommandIcon(kCommand));
    // Offered only while a database window is open.
    EXPECT_FALSE(IsDatabaseCommandEnabled(*frame, kCommand));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsDatabaseCommandEnabled(*frame, kCommand));
    int runs = 0;
    ZrDataBase* seen = nullptr;
    int lines = -1;
    ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        if (auto* tool = dynamic_cast<section::CDlgSectionPointContrast*>(&dialog)) {
            seen = tool->m_pDataBase;
            lines = tool->m_lineList->count();
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(kCommand));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, window->GetDataBase());
    EXPECT_EQ(lines, window->GetDataBase()->GetLineCount());
}

} // namespace
