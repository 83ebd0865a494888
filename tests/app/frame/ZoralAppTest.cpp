// The application object: start-up, the recent-project list, the document
// kinds, the About box and the crash report of the previous run.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <sqlite3.h>
#include <thread>
#include <utility>
#include <vector>

#include "FrameTestSupport.h"
#include "app/CAboutDlg.h"
#include "app/CZoralApp.h"
#include "app/project/ZrProjectFile.h"
#include "app/ZoralMenuBar.h"
#include "app/ZrAppPaths.h"
#include "app/ZrCrashHandler.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace frame_app_tests {

// Runs the application object from start to exit inside a settings sandbox, with message boxes
// answered by a script. A test first prepares files or settings, then calls Start, because
// InitInstance is what reads the language, the crash marker and the command line. Results are
// checked twice where it matters: in the running object and in the stored settings. Language and
// crash handler are process-wide, so TearDown destroys the application first and then puts both
// back.
class ZoralAppTest : public ::testing::Test {
protected:
    void SetUp() override { zr::SetLanguage(1); }
    void TearDown() override
    {
        app.reset();
        zr::ZrCrashHandler::Uninstall();
        zr::SetLanguage(1);
    }
    // Returns nothing because the ASSERT macros need that. A failure in here leaves only this
    // function, not the test that called it.
    void Start(const QStringList& args = {}, bool show = false)
    {
        app = std::make_unique<CZoralApp>();
        ASSERT_TRUE(app->InitInstance(args, show));
        ASSERT_NE(app->MainFrame(), nullptr);
    }
    // The list as stored in the settings, not as held in memory.
    QStringList StoredRecent()
    {
        // A fresh list and a fresh settings object are used, so nothing cached in the running
        // application can hide a missing write.
        zr::ZrRecentFileList stored;
        auto settings = zr::ZrAppPaths::OpenSettings();
        stored.ReadList(*settings);
        return stored.Entries();
    }
    QString MakeFile(const QString& name)
    {
        const QString path = sandbox.File(name);
        QFile f(path);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. The file
        // stays empty; it only has to exist.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    frametest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    // Empty until Start is called, so that a test can arrange the sandbox first.
    std::unique_ptr<CZoralApp> app;
};

struct RecentCase {
    const char* name;
    const char* path;
    bool enters;
};

void PrintTo(const RecentCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecentFilterTest : public ZoralAppTest, public ::testing::WithParamInterface<RecentCase> {};

TEST_P(RecentFilterTest, OnlyProjectFilesEnterTheList)
{
    Start();
    const RecentCase& c = GetParam();
    app->AddToRecentFileList(QString::fromUtf8(c.path));
    const QStringList expected = c.enters ? QStringList{QString::fromUtf8(c.path)} : QStringList{};
    EXPECT_EQ(app->RecentFiles().Entries(), expected);
    EXPECT_EQ(StoredRecent(), expected) << "written back at once";
}

// What counts is the extension after the last dot of the file name, in either case. "/p.zr/Area1"
// has its dot in the folder and "Area1.zr.bak" ends in another extension, so both are refused.
INSTANTIATE_TEST_SUITE_P(Cases, RecentFilterTest,
                         ::testing::Values(RecentCase{"lower_zr", "/p/Area1.zr", true},
                                           RecentCase{"upper_zr", "/p/AREA1.ZR", true},
                                           RecentCase{"other_extension", "/p/Area1.zdb", false},
                                           RecentCase{"no_dot", "/p/Area1", false},
                                           RecentCase{"dot_in_folder_only", "/p.zr/Area1", false},
                                           RecentCase{"zr_not_last", "/p/Area1.zr.bak", false},
                                           RecentCase{"empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecentFileListTest, MostRecentFirstSixAtMostNoDoubles)
{
    zr::ZrRecentFileList list;
    // Seven entries go into six places: the oldest, 1.zr, drops out.
    for (int i = 1; i <= 7; ++i)
        list.Add(QStringLiteral("/p/%1.zr").arg(i));
    EXPECT_EQ(list.Entries(), (QStringList{"/p/7.zr", "/p/6.zr", "/p/5.zr", "/p/4.zr", "/p/3.zr", "/p/2.zr"}));
    // Adding a known path moves it to the front and shifts the others; the length stays at six.
    list.Add("/p/4.zr");
    EXPECT_EQ(list.Entries(), (QStringList{"/p/4.zr", "/p/7.zr", "/p/6.zr", "/p/5.zr", "/p/3.zr", "/p/2.zr"}));
    // As a new path it pushes out the last one, 2.zr. The list now begins with 4.ZR, 4.zr, 7.zr.
    list.Add("/p/4.ZR");
    EXPECT_EQ(list.Count(), 6) << "a path in another case is another file";
    EXPECT_EQ(list.At(0), "/p/4.ZR");
    // Takes out 4.zr, so 7.zr moves up to index 1 and five entries remain.
    list.Remove(1);
    EXPECT_EQ(list.At(1), "/p/7.zr");
    // An index outside the list is ignored, and reading one just past the end gives an empty
    // string.
    list.Remove(17);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.At(5), QString());
}

TEST_F(ZoralAppTest, ClearingTwoEntriesEmptiesAllSixSlots)
{
    Start();
    app->AddToRecentFileList("/p/a.zr");
    app->AddToRecentFileList("/p/b.zr");
    ASSERT_EQ(StoredRecent().size(), 2);
    EXPECT_TRUE(app->MainFrame()->Dispatcher()->Execute(33082));
    EXPECT_TRUE(app->RecentFiles().Entries().isEmpty());
    EXPECT_TRUE(StoredRecent().isEmpty());
    auto settings = zr::ZrAppPaths::OpenSettings();
    // The raw keys are examined as well, because a slot left behind with an empty value need not
    // show up in the list read above.
    settings->beginGroup(zr::ZrRecentFileList::Section());
    EXPECT_TRUE(settings->childKeys().isEmpty());
}

TEST_F(ZoralAppTest, MissingRecentProjectOffersToDropTheEntry)
{
    Start();
    app->AddToRecentFileList("/nowhere/gone.zr");
    // Added last, so it takes the first slot, 57616, and gone.zr moves to the second, 57617.
    app->AddToRecentFileList("/nowhere/other.zr");
    auto* dispatch = app->MainFrame()->Dispatcher();

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_TRUE(dispatch->Execute(57617));
    EXPECT_EQ(app->RecentFiles().Count(), 2) << "Cancel keeps the entry";

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    // The command counts as handled even though no project opens; Ok removes just the slot that
    // was chosen.
    EXPECT_TRUE(dispatch->Execute(57617));
    EXPECT_EQ(app->RecentFiles().Entries(), QStringList{"/nowhere/other.zr"});
    EXPECT_EQ(StoredRecent(), QStringList{"/nowhere/other.zr"});
    const QString message =
        "This file is not found, this file has been modified or deleted, whether to delete this record!";
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), (QStringList{message, message}));
    EXPECT_EQ(app->MainFrame()->LastProjectRequest(), QString()) << "nothing was opened";
}

TEST_F(ZoralAppTest, ExistingRecentProjectIsOpened)
{
    Start();
    const QString project = MakeFile("Area1.zr");
    app->AddToRecentFileList(project);
    QStringList opened;
    // Stands in for the real opening of a project and records the path it is given.
    app->MainFrame()->SetProjectOpener([&](const QString& p) {
        opened << p;
        return true;
    });
    auto* dispatch = app->MainFrame()->Dispatcher();
    EXPECT_TRUE(dispatch->QueryState(57616).enabled);
    EXPECT_FALSE(dispatch->QueryState(57617).enabled) << "an empty slot";
    EXPECT_TRUE(dispatch->Execute(57616));
    EXPECT_EQ(opened, QStringList{project});
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

TEST_F(ZoralAppTest, StartUpBuildsTheFrameTitleLocaleAndKinds)
{
    // Moves the numeric locale away from "C" first, so that the check below shows start-up setting
    // it.
    std::setlocale(LC_NUMERIC, "C.UTF-8");
    Start();
    CMainFrame* frame = app->MainFrame();
    EXPECT_EQ(frame->windowTitle(), "Zoral Vuzididurod Software V2024");
    EXPECT_EQ(frame->MenuBar()->CurrentMenu(), 150);
    EXPECT_FALSE(frame->isVisible()) << "asked not to show";
    // With a null second argument setlocale only reports the current locale and changes nothing.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_TRUE(zr::ZrCrashHandler::IsInstalled());
    // Both sides are made absolute so that a different spelling of the same folder does not
    // matter.
    EXPECT_EQ(QDir(zr::ZrCrashHandler::DumpFolder()).absolutePath(), QDir(sandbox.DumpFolder()).absolutePath());

    const auto& kinds = app->DocTemplates().All();
    ASSERT_EQ(kinds.size(), 5u);
    // The order of registration is part of the contract tested here: kinds are compared by
    // position.
    const zr::ZrDocKind order[] = {zr::ZrDocKind::Database, zr::ZrDocKind::Map, zr::ZrDocKind::Section,
                                   zr::ZrDocKind::Scene3D, zr::ZrDocKind::GeoModel};
    const char* frames[] = {"CChildFrame", "CChildFrameMap", "CChildFrameSec", "CChildFrame3D",
                            "CChildFrameGeoModel"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(kinds[i].kind, order[i]);
        EXPECT_EQ(kinds[i].frameClass, frames[i]);
        EXPECT_EQ(kinds[i].DocName(), "Zoral");
        EXPECT_EQ(kinds[i].FilterName(), "Zoral Files (*.zr)");
        EXPECT_EQ(kinds[i].FilterExtension(), ".zr");
    }
    EXPECT_EQ(kinds[0].documentClass, "CZoralDoc");
    EXPECT_EQ(kinds[4].viewClass, "CZoralView");
}

TEST_F(ZoralAppTest, CommandLineProjectIsOpenedBeforeTheWindowShows)
{
    const QString project = MakeFile("Area1.zr");
    // "-style" is skipped as an option, the next path becomes the project and the second project
    // is dropped, also from the recent list.
    Start({"-style", project, "/p/second.zr"}, true);
    CMainFrame* frame = app->MainFrame();
    EXPECT_EQ(frame->LastProjectRequest(), project) << "the first path, options skipped";
    EXPECT_EQ(app->RecentFiles().Entries(), QStringList{project});
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(frame->IsProjectOpen());
    EXPECT_EQ(frame->windowTitle(), CMainFrame::ProductTitle() + QStringLiteral(" - Area1.zr"));
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(ZoralAppTest, DocumentsNamedOnTheCommandLineOpenAfterTheProject)
{
    // What the database opener saw: the path and whether the project was open.
    static std::vector<std::pair<QString, bool>> opened;
    static bool installed = false;
    // Keeps a repeated run in the same process from adding a second installer, which would stay
    // registered beside the first.
    if (!installed) {
        CZoralApp::AddFrameInstaller([](CMainFrame& frame) {
            frame.SetDocumentOpener(zr::kProjectDatabase, [&frame](const QString& path, int) {
                opened.emplace_back(path, frame.IsProjectOpen());
                return true;
            });
        });
        installed = true;
    }
    // Entries from an earlier run in this process would otherwise upset the count of one below.
    opened.clear();
    const QString project = MakeFile("Area1.zr");
    const QString database = MakeFile("Lines.zdb");
    // The database is named before the project on purpose, to show that the order of arguments
    // does not decide the order of opening.
    Start({database, project, QStringLiteral("/p/second.zr")}, true);
    EXPECT_EQ(app->MainFrame()->LastProjectRequest(), project) << "the first project only";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, QFileInfo(database).absoluteFilePath());
    EXPECT_TRUE(opened[0].second) << "a document named before the project still opens inside it";
}

TEST_F(ZoralAppTest, ChineseLanguageSettingChangesTitlesAndDate)
{
    {
        // The block ends before Start, so the settings object is gone and its value written when
        // the application reads it.
        auto settings = zr::ZrAppPaths::OpenSettings();
        settings->setValue("Language", 2);
    }
    Start();
    EXPECT_EQ(zr::GetLanguage(), 2);
    const QString title = app->MainFrame()->windowTitle();
    EXPECT_NE(title, "Zoral Vuzididurod Software V2024");
    EXPECT_EQ(title, CMainFrame::ProductTitle());
    EXPECT_EQ(CZoralApp::AboutTitle(), title + "(x64)");
    EXPECT_FALSE(CZoralApp::AboutReleaseDate().startsWith("Release Date:"));

    // The titles are put together on each call, so a language change shows at once without a
    // restart.
    zr::SetLanguage(1);
    EXPECT_EQ(CZoralApp::AboutTitle(), "Zoral Vuzididurod Software V2024(x64)");
    EXPECT_EQ(CZoralApp::AboutReleaseDate(), "Release Date:" + CAboutDlg::ReleaseDate());
    // Created after the switch, so its texts must match the English ones checked above.
    CAboutDlg dlg;
    EXPECT_EQ(dlg.TitleText(), CZoralApp::AboutTitle());
    EXPECT_EQ(dlg.ReleaseDateText(), CZoralApp::AboutReleaseDate());
    EXPECT_TRUE(app->MainFrame()->Dispatcher()->Execute(57664));
}

TEST_F(ZoralAppTest, CrashOfTheLastRunIsReportedOnceAtStart)
{
    // The folder must exist before the marker can be written into it, as opening a file does not
    // create folders.
    ASSERT_TRUE(QDir().mkpath(sandbox.DumpFolder()));
    {
        QFile marker(QDir(sandbox.DumpFolder()).filePath(zr::ZrCrashHandler::MarkerFileName()));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("/x/Zoral_20240101.dmp");
    }
    Start();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{zr::ZrCrashHandler::CrashMessage()});
    // Start-up clears the marker when it reports, which is why the second start stays silent.
    EXPECT_FALSE(zr::ZrCrashHandler::HasPendingCrash(sandbox.DumpFolder()));
    // The first application must be gone before Start makes another; assignment alone would build
    // the new one while the old still existed.
    app.reset();
    zr::ZrUiScript::ClearRecords();
    Start();
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

// Damage in a database file is found by whichever thread reads the values,
// with the database locked: the user hears of it once, from the event loop.
TEST_F(ZoralAppTest, DamageFoundByAWorkerIsShownOnceFromTheEventLoop)
{
    Start();
    const QString path = sandbox.File(QStringLiteral("damaged.zdb"));
    {
        // A block of its own, so this database object is gone before the file is changed from
        // outside.
        ZrDataBase db;
        db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
        const int l = db.AddLine(100, QStringLiteral("Line"), QStringLiteral("10"));
        for (int p = 0; p < 100; ++p)
            db.GetLine(l)->GetChannel(0)->SetValue(p, p + 0.5);
        ASSERT_TRUE(db.SaveAsFile(path)) << qPrintable(db.GetLastError());
    }
    {
        // Other bytes in the value block, its checksum left as it was.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
        // There is no WHERE clause, so each row of the table gets the new bytes.
        EXPECT_EQ(sqlite3_exec(h, "UPDATE data SET v=zeroblob(800)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    ZrDataBase db;
    // Opening succeeds in spite of the damage, which comes to light only when values are read.
    ASSERT_TRUE(db.ReadFile(path)) << qPrintable(db.GetLastError());
    // Two reads hit the same damaged channel, yet a single message may result.
    std::thread reader([&db] {
        db.GetLine(0)->GetChannel(0)->GetValue(0);
        db.GetLine(0)->GetChannel(0)->GetValue(1);
    });
    // The worker has finished before the checks, so an empty message list means that the message
    // is waiting, not that the damage is still undiscovered.
    reader.join();
    EXPECT_TRUE(db.IsDamaged());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    // Runs the waiting event on this thread, and only now may the message appear.
    QCoreApplication::processEvents();
    const QStringList shown = zr::ZrUiScript::ShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("Mag"))) << qPrintable(shown.front());
}

TEST_F(ZoralAppTest, ExitWritesTheRecentList)
{
    Start();
    // Goes straight to the list and not through AddToRecentFileList, which stores at once. Only
    // ExitInstance can then have written the entry.
    app->RecentFiles().Add("/p/late.zr");
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(StoredRecent(), QStringList{"/p/late.zr"});
}

// Outside a test script, where no window can be shown (the offscreen
// platform of unattended runs), the About command must not start a modal
// loop that nobody can end.
TEST(ZoralAppUnattended, AboutBoxDoesNotWaitWhereNoWindowCanBeShown)
{
    // This test uses no fixture, so no scripted UI is set up; with one, the path for unattended
    // runs would not be tested.
    ASSERT_FALSE(zr::ZrUiScript::IsScripted());
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs the offscreen platform";
    // Should the box run after all, close it so the test fails instead of hanging.
    const zrtest::ModalCloser closer;
    CZoralApp app;
    QElapsedTimer clock;
    clock.start();
    // The application handles the command directly here, without InitInstance and so without a
    // main frame.
    EXPECT_TRUE(app.OnCommand(57664));
    EXPECT_LT(clock.elapsed(), 1500);
}

} // namespace frame_app_tests
