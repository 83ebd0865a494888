// The ways into the resistivity-depth dialogs: "Resistivity Depth Map"
// (33300) on the active database window, and the section layer pane's "Add
// Features" > "Resistivity Depth Map" (20001) on a section group and
// "Properties" of a resistivity-depth layer.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionCDI.h"
#include "section/dialogs/CDlgSectionCDIProperty.h"
#include "section/frame/SectionCdiCommands.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/layers/CSectionCDI.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QIODevice>
#include <QLatin1String>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace zr;

// Sends command 33300 to a main frame with a database window open and examines the dialog it
// brings up. SetUp installs the database commands and the resistivity-depth tools on top of the
// base fixture's frame. A modal runner replaces the dialog's own loop, so the test can read its
// fields and close it. The tools, hooks, folders and makers are global, and TearDown resets them
// for the next test.
class SectionCdiCommandsTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        InstallDatabaseCommands(*frame);
        InstallSectionCdiTools();
    }
    void TearDown() override
    {
        // Cleared first, since the runner refers to local variables of a test that has already
        // returned.
        ZrModalDialog::SetRunner({});
        SetDatabaseTool(33300, {});
        CSectionGroupTools::ClearHooks();
        model::SetMapProgramFolder(QString());
        model::SetMapUserFolder(QString());
        DatabaseWindowTest::TearDown();
        SetSectionWindowMakers({});
        SetSectionPageSetupAsker({});
    }
};

TEST_F(SectionCdiCommandsTest, TheCommandOpensTheCreationDialogOnTheActiveDatabase)
{
    EXPECT_TRUE(HasDatabaseTool(33300));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(window, nullptr);
    // The starting values all differ from the expected ones, so a dialog that never opens cannot
    // pass.
    int runs = 0;
    ZrDataBase* seen = nullptr;
    int lines = -1;
    bool addToView = true;
    ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        // Every dialog is counted but only the expected type is read; one run with `seen` set
        // means nothing else popped up. The values are copied out because the dialog may be gone
        // once the command returns.
        if (auto* cdi = dynamic_cast<section::CDlgSectionCDI*>(&dialog)) {
            seen = cdi->m_pDataBase;
            lines = cdi->m_lineList->count();
            addToView = cdi->m_bAddToView != 0;
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(33300));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, window->GetDataBase());
    EXPECT_EQ(lines, window->GetDataBase()->GetLineCount());
    EXPECT_FALSE(addToView);
}

} // namespace
