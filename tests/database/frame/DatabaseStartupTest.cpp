// Start-up: the database windows are in place before the project named on
// the command line opens, so its databases open in their windows.
#include "DatabaseWindowTestSupport.h"

#include "app/CZoralApp.h"
#include "app/ZrCrashHandler.h"
#include "app/project/ZrProjectFile.h"

namespace dbstartup_test {

TEST(DatabaseStartupTest, TheCommandLineProjectOpensItsDatabasesInTheirWindows)
{
    // The sandbox, scripted UI and scratch folder are declared before the app, so they are
    // destroyed after it and still exist while it shuts down.
    frametest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    zr::SetLanguage(1);
    zrtest::ScratchDir dir;
    const QString folder = dir.Path() + QStringLiteral("/");
    const QString db = folder + QStringLiteral("survey.zdb");
    zrdbtest::MakeSample(db);
    zr::ZrProjectContent content;
    zr::ZrProjectDatabase entry;
    entry.path = db;
    // Row 1 gets a height of 90 and the other rows stay at 0, so the check on row 1 below can pass
    // only if the height travelled through the project file into the window's splitter.
    entry.heights = {0, 90, 0, 0, 0, 0};
    content.databases.push_back(entry);
    content.selected = db;
    QByteArray bytes;
    QString error;
    const QString project = folder + QStringLiteral("p.zr");
    // Compose fills `bytes` from the content and Save writes them. Both are asserted because
    // starting the app without a project file would make the later checks meaningless.
    ASSERT_TRUE(zr::ZrProjectFile::Compose(content, folder, bytes, error)) << error.toStdString();
    ASSERT_TRUE(zr::ZrProjectFile::Save(project, bytes, error)) << error.toStdString();

    // Installing twice keeps one set of windows' commands.
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallDatabaseWindows(frame); });
    {
        // The inner block ends the app's life before the crash handler is uninstalled below.
        CZoralApp app;
        ASSERT_TRUE(app.InitInstance({project}, false));
        CMainFrame* frame = app.MainFrame();
        ASSERT_NE(zr::DatabaseWindowsOf(*frame), nullptr);
        const std::vector<CChildFrame*> windows = CChildFrame::DatabaseFrames(*frame);
        // The size is asserted before `front()` is used, as `front()` on an empty vector is
        // undefined.
        ASSERT_EQ(windows.size(), 1u);
        ASSERT_NE(windows.front()->GetDataBase(), nullptr);
        EXPECT_EQ(windows.front()->GetFilePath(), db);
        EXPECT_EQ(windows.front()->Splitter()->GetRowIdealHeight(1), 90);
        EXPECT_EQ(frame->ActiveChildFrame(), windows.front());
        frame->CloseProjectDocuments();
        app.ExitInstance();
    }
    zr::ZrCrashHandler::Uninstall();
}

} // namespace dbstartup_test
