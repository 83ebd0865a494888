// The main frame's "EH4@ Import" command on the active database window.
#include <gtest/gtest.h>

#include <QSettings>

#include "TestSupport.h"
#include "tests/import/ImportTestSandbox.h"
#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "import/eh4/CDlgImportEH4.h"
#include "import/eh4/ZrEh4ImportCommand.h"
#include "import/wizard/ZrImportCommands.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/eh4/Eh4TestSupport.h"

namespace eh4commandtest {

// Offered with a database window; cancelling the file question or the
// dialog changes nothing, OK imports into the window's database and the
// window shows the new line.
TEST(Eh4ImportCommand, ImportsIntoTheActiveDatabaseWindow)
{
    // Locals are destroyed in reverse order, so the frame, declared later, goes while the settings
    // sandbox, the scripted answers and the survey files still exist.
    zrimporttest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    zrtest::ScratchDir dir;
    eh4test::Survey survey;
    survey.WriteIndex("header\nA RX=1\n");
    survey.WriteStation(QStringLiteral("A"), eh4test::Pair(1));
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->OnCreate());
    frame->resize(900, 600);
    frame->show();
    zr::InstallDatabaseCommands(*frame);
    zr::InstallImportCommands(*frame);
    EXPECT_FALSE(zr::IsDatabaseCommandEnabled(*frame, zr::kCmdEh4Import)) << "no database window yet";

    auto* window = new CChildFrame(frame.get(), dir.File(QStringLiteral("survey.zdb")), QStringLiteral("survey.zdb"),
                                   true);
    ASSERT_TRUE(window->OnCreateClient());
    frame->AddChildFrame(window);
    window->show();
    frame->ActivateChildFrame(window);
    ZrDataBase* db = window->GetDataBase();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(zr::IsDatabaseCommandEnabled(*frame, zr::kCmdEh4Import));
    const int lines = db->GetLineCount();

    int runs = 0;
    bool pressOk = false;
    // Stands in for running the dialog modally. The captures are by reference, so setting pressOk
    // later turns the same runner from cancelling to accepting.
    const eh4test::RunnerGuard guard([&](QDialog& d) {
        ++runs;
        auto* eh4 = dynamic_cast<CDlgImportEH4*>(&d);
        EXPECT_NE(eh4, nullptr);
        if (!eh4 || !pressOk) {
            d.reject();
            return d.result();
        }
        // Has to come before OnOK, which runs the import with the callbacks set at that moment.
        eh4->SetProgress({});
        eh4->OnOK();
        return d.result();
    });

    // An empty list answers the file question with cancel. The command still returns true, so that
    // value does not tell whether anything was imported; runs staying 0 shows that no dialog was
    // opened.
    zr::ZrUiScript::PushFileAnswer(QStringList{});
    EXPECT_TRUE(zr::RunDatabaseCommand(*frame, zr::kCmdEh4Import));
    EXPECT_EQ(zr::ZrUiScript::AskedPickers(), QStringList{QStringLiteral("EH4@ Import")});
    EXPECT_EQ(runs, 0);

    // Now a file is chosen but the dialog is rejected: runs becomes 1 and the line count stays at
    // its starting value.
    zr::ZrUiScript::PushFileAnswer(survey.Index());
    EXPECT_TRUE(zr::RunDatabaseCommand(*frame, zr::kCmdEh4Import));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(db->GetLineCount(), lines);

    pressOk = true;
    zr::ZrUiScript::PushFileAnswer(survey.Index());
    EXPECT_TRUE(zr::RunDatabaseCommand(*frame, zr::kCmdEh4Import));
    EXPECT_EQ(runs, 2);
    ASSERT_GE(db->GetLineCount(), 1);
    // The imported line is the last one and becomes current; with a single line in the database
    // the index must be 0.
    EXPECT_EQ(db->GetIndex(), db->GetLineCount() - 1);
    // This column belongs to the impedance layout, which the dialog proposes when no data type is
    // remembered. The station has one frequency, so element 1 is enough to look for.
    EXPECT_GE(db->GetChannelIndex(QStringLiteral("ZXX Real Part[1]")), 0);
    // The window shows the new line.
    EXPECT_EQ(window->GridView()->GetGrid()->GridModel()->GetContext().line, db->GetIndex());
    // The tool is set without naming a frame, so it is cleared here rather than left in place
    // after this test's frame is gone.
    zr::SetDatabaseTool(zr::kCmdEh4Import, {});
}

} // namespace eh4commandtest
