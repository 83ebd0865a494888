// The processing commands' frame: what each call shape hands its function and
// what follows its result, how the database is found, the safety of a run
// (checkpoint, busy window, files removed) and the not-available answer.
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>
#include <vector>

#include "app/progress/ZrBusyGuard.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "map/dialogs/symbols/ColorSymbolCommands.h"
#include "processing/launch/ProcessingLaunch.h"
#include "processing/launch/ProcessingRegistry.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

using zr::ZrUiScript;
using namespace zr::proc;

class ProcessingLaunchTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        // The database commands go in first because the processing installer leaves ids alone that
        // already have a handler. The other way round, the processing rows could take an id that
        // belongs to the database commands.
        zr::InstallDatabaseCommands(*frame);
        InstallProcessingCommands(*frame);
        // The grid opener and the voxel builder only log the file name and report success, so a
        // test can check which results were opened, and in what order, without needing real grid
        // or voxel files.
        frame->SetGridReopener([this](const QString& path, const QString&, const QString&) {
            log << QStringLiteral("grid ") + QFileInfo(path).fileName();
            return true;
        });
        SetVoxelMapBuilder([this](CMainFrame&, const QString& path) {
            log << QStringLiteral("voxel ") + QFileInfo(path).fileName();
            return true;
        });
        // The processing commands are offered while a project is open.
        frame->SetNewProjectDialog([this](QString& path, zr::ZrProjectParams&) {
            // This answers in place of the dialog with a fixed path, so NewProject can run here
            // and again later in a test that closed the project.
            path = projectPath;
            return true;
        });
        ASSERT_TRUE(frame->NewProject());
        // Messages and pickers recorded during the setup are dropped, so the counts in a test
        // start from nothing.
        ZrUiScript::ClearRecords();
    }
    void TearDown() override
    {
        // The overrides and the voxel builder live outside the fixture, and their functions hold a
        // pointer to it or references to a test's local variables. They are removed before the
        // fixture goes, or a later test could call into a destroyed object.
        ProcessingRegistry::ClearOverrides();
        SetVoxelMapBuilder({});
        DatabaseWindowTest::TearDown();
    }

    // Opens a database and logs each refresh of its view, with the window
    // that is active at that moment.
    CChildFrame* OpenWatched(const QString& name)
    {
        // A failed open is reported here but still returns null. The window is also the context
        // object of the connection, so the logging ends when the window is destroyed.
        CChildFrame* w = Open(MakeDatabase(name));
        EXPECT_NE(w, nullptr);
        if (w)
            QObject::connect(w->GridView(), &CDlgGridView::LineViewRefreshed, w, [this, w] {
                // The active window is looked up when the signal arrives. That is how a log entry
                // tells whether a result was opened before or after the source was refreshed.
                log << QStringLiteral("refresh %1 active %2").arg(Name(w), Name(Active()));
            });
        return w;
    }
    static QString Name(CChildFrame* w) { return w ? QFileInfo(w->GetFilePath()).fileName() : QStringLiteral("-"); }

    // Replaces the function of command `id`; the call it was handed is kept.
    void Script(int id, std::function<int(ProcCall&)> body)
    {
        // The override is kept under the function's name, not the command's id, so it holds for
        // each command that runs the same function.
        const ProcessingFunction* f = ProcessingRegistry::FunctionOfCommand(id);
        // A failed ASSERT leaves only this helper, not the test that called it: no override is set
        // then, and the test goes on with the function it had.
        ASSERT_NE(f, nullptr) << id;
        ProcessingRegistry::SetOverride(QString::fromUtf8(f->name), [this, body](ProcCall& call) {
            ++calls;
            // The copy is taken before the body runs. It therefore shows what the launcher handed
            // in, and none of the result paths the body fills afterwards.
            seen = call;
            return body(call);
        });
    }

    QStringList log;
    int calls = 0;
    ProcCall seen;
};

// ---- the call shapes ----------------------------------------------------------

TEST_F(ProcessingLaunchTest, EachShapeHandsItsArgumentsAndTakesBackItsResults)
{
    // One row is one run: which command, what its scripted function returns and fills, and the
    // refreshes and front window expected after it. A return of -1 means cancelled.
    struct Case {
        const char* name;
        int id;
        int returns;
        QString result0;           // file names in the project folder ("" none)
        QString result1;
        QStringList expectedLog;   // refreshes and which window was active
        const char* activeAfter;
        bool databaseHanded = true;
        bool listHanded = false;
    };
    // The shapes differ mainly in order. 33214 refreshes the source while a.zdb is still in front
    // and opens the result after that; 33349 opens r.zdb first, so its refresh is logged with
    // r.zdb active. The 7 returned by 33560 must reach the caller unchanged.
    const Case cases[] = {
        {"single_refreshes_once", 33173, 0, {}, {}, {QStringLiteral("refresh a.zdb active a.zdb")}, "a.zdb"},
        {"single_cancelled_refreshes_nothing", 33173, -1, {}, {}, {}, "a.zdb"},
        {"report_never_refreshes", 33560, 7, {}, {}, {}, "a.zdb"},
        {"result_refreshes_then_opens", 33214, 0, "r.zdb", {}, {QStringLiteral("refresh a.zdb active a.zdb")},
         "r.zdb"},
        {"result_already_open_comes_forward", 33214, 0, "b.zdb", {},
         {QStringLiteral("refresh a.zdb active a.zdb")}, "b.zdb"},
        {"result_empty_path_only_refreshes", 33214, 0, {}, {}, {QStringLiteral("refresh a.zdb active a.zdb")},
         "a.zdb"},
        {"result_cancelled_opens_nothing", 33214, -1, "r.zdb", {}, {}, "a.zdb"},
        {"result_only_opens_without_refresh", 33584, 0, "r.zdb", {}, {}, "r.zdb"},
        {"result_first_opens_then_refreshes_the_source", 33349, 0, "r.zdb", {},
         {QStringLiteral("refresh a.zdb active r.zdb")}, "r.zdb"},
        {"list_refreshes", 33177, 0, {}, {}, {QStringLiteral("refresh a.zdb active a.zdb")}, "a.zdb", true, true},
        {"list_result_refreshes_then_opens", 33359, 0, "r.zdb", {}, {QStringLiteral("refresh a.zdb active a.zdb")},
         "r.zdb", true, true},
        {"list_result_only_opens", 33380, 0, "r.zdb", {}, {}, "r.zdb", true, true},
        {"grids_refreshes", 33194, 0, {}, {}, {QStringLiteral("refresh a.zdb active a.zdb")}, "a.zdb"},
        {"two_results_open_in_order", 33370, 0, "r.zdb", "s.zdb", {}, "s.zdb"},
        {"two_results_second_only", 33370, 0, {}, "s.zdb", {}, "s.zdb"},
        {"two_results_none_open_nothing", 33370, 0, {}, {}, {}, "a.zdb"},
        {"plain_hands_the_frame_only", 33690, 0, {}, {}, {}, "a.zdb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh files in two windows.
        for (CChildFrame* w : CChildFrame::DatabaseFrames(*frame))
            ASSERT_TRUE(w->CloseWithoutSaving());
        // The windows are closed before their files are removed. A case changes the current line
        // and may open results, so the next one must not find anything left over.
        for (const char* n : {"a.zdb", "b.zdb", "r.zdb", "s.zdb"})
            QFile::remove(folder + QLatin1String(n));
        log.clear();
        // b.zdb is opened first so that a.zdb ends up in front and becomes the database of the
        // run. r.zdb and s.zdb are created without a window, because opening them is the
        // launcher's part.
        OpenWatched(QStringLiteral("b.zdb"));
        CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
        for (const QString& n : {QStringLiteral("r.zdb"), QStringLiteral("s.zdb")})
            MakeDatabase(n);
        ASSERT_EQ(Active(), a);
        ZrDataBase* db = a->GetDataBase();
        ASSERT_GT(db->GetLineCount(), 1);
        db->SetIndex(0);
        a->GridView()->RefreshLineView(0, true);
        log.clear();
        std::vector<ZrDataBase*> openDatabases;
        // The list is taken before the run, as the function must see the databases open at its
        // start and not the results opened after it.
        frame->GetOpenDatabases(openDatabases);

        int indexAfterCall = -1;
        Script(c.id, [&](ProcCall& call) {
            if (call.db) {
                // The current line changes inside the function: the refresh
                // shows the line it left current.
                call.db->SetIndex(1);
                indexAfterCall = 1;
            }
            // The paths are filled in the cancelled rows as well. Those rows show that the
            // launcher ignores a path when the call returns -1.
            if (!c.result0.isEmpty())
                call.result[0] = folder + c.result0;
            if (!c.result1.isEmpty())
                call.result[1] = folder + c.result1;
            return c.returns;
        });
        // No row returns 99, so the check below fails if the launcher never writes the result.
        int result = 99;
        EXPECT_TRUE(RunProcessingCommand(*frame, c.id, &result));
        EXPECT_EQ(result, c.returns);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.frame, frame.get());
        EXPECT_EQ(seen.db, c.databaseHanded ? db : nullptr);
        // Database calls run inside a tool run over their database.
        EXPECT_EQ(seen.run != nullptr, c.databaseHanded);
        if (c.listHanded)
            EXPECT_EQ(seen.databases, openDatabases);
        else
            EXPECT_TRUE(seen.databases.empty());
        EXPECT_EQ(log, c.expectedLog);
        EXPECT_EQ(Name(Active()), QString::fromLatin1(c.activeAfter));
        // The refresh shows the line the function left current.
        if (!c.expectedLog.isEmpty())
            EXPECT_EQ(a->GridView()->GetGrid()->GridModel()->Line(), db->GetLine(indexAfterCall));
        // Each result path that was filled (and only those) is open now,
        // unless the call was cancelled.
        int opened = 0;
        // b.zdb is left out because its window is already one of the two open at the start. For
        // 33370 with both paths, two windows are added and the total is 2 + 2 = 4; for b.zdb as
        // the result it stays 2.
        for (const QString& r : {c.result0, c.result1}) {
            if (r.isEmpty() || r == QStringLiteral("b.zdb"))
                continue;
            EXPECT_EQ(WindowOf(folder + r) != nullptr, c.returns != -1) << r.toStdString();
            opened += c.returns != -1 ? 1 : 0;
        }
        EXPECT_EQ(WindowCount(), 2 + opened);
        // The override refers to this pass's variables, so it must not outlive the pass. The
        // counter and the copied call are reset for the same reason: the next row counts from 0.
        ProcessingRegistry::ClearOverrides();
        calls = 0;
        seen = ProcCall();
    }
}

TEST_F(ProcessingLaunchTest, GridsShapeHandsTheOpenGridsAndIndexZero)
{
    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    Add(zr::ZrDocKind::Map, folder + QStringLiteral("g1.grd"), zr::kMapFrameGrid);
    frametest::FakeFrame* g2 = Add(zr::ZrDocKind::Map, folder + QStringLiteral("g2.grd"), zr::kMapFrameGrid);
    // A grid window is in front when the command starts, so the launcher itself has to bring the
    // database window forward before the function is called.
    Activate(g2);
    QStringList expected;
    int index = -1;
    frame->GetOpenGridNames(expected, index);
    // Both grids must be in the list, or the comparison with the names handed to the function
    // would prove little.
    ASSERT_EQ(expected.size(), 2);
    Script(33194, [](ProcCall&) { return 0; });
    EXPECT_TRUE(RunProcessingCommand(*frame, 33194));
    // The database window was made active first: no grid window is.
    EXPECT_EQ(Active(), a);
    EXPECT_EQ(seen.grids, expected);
    // With a database window in front there is no active grid, and the function gets 0, the first
    // grid, instead of an index that marks none.
    EXPECT_EQ(seen.activeGrid, 0);
    EXPECT_EQ(seen.db, a->GetDataBase());
}

// ---- the flows of the modelling and Euler commands ------------------------------

TEST_F(ProcessingLaunchTest, SpecialFlowsTakeBackTheirResultsInOrder)
{
    // These two are real files on disk. The derivative flow opens only paths that exist, so
    // missing.grd below is passed over while d2.grd and d4.grd are opened.
    const QString d2 = Doc(QStringLiteral("d2.grd"));
    const QString d4 = Doc(QStringLiteral("d4.grd"));
    struct Case {
        const char* name;
        int id;
        std::function<void(ProcCall&)> fill;
        int returns;
        QStringList expected;
    };
    // For 33678 a set counts only when the function sets its status to 0. In the first row both
    // sets have paths, but status[0] is left as handed in, so g1.grd and v1.vox are dropped.
    // Within a set the grid comes before the voxel, and either may be missing. 33683 opens grids
    // only, even when a voxel path is filled.
    const Case cases[] = {
        {"second_set_only", 33678,
         [&](ProcCall& c) {
             c.result[0] = folder + QStringLiteral("g1.grd");
             c.voxel[0] = folder + QStringLiteral("v1.vox");
             c.status[1] = 0;
             c.result[1] = folder + QStringLiteral("g2.grd");
             c.voxel[1] = folder + QStringLiteral("v2.vox");
         },
         0, {QStringLiteral("grid g2.grd"), QStringLiteral("voxel v2.vox")}},
        {"voxel_without_grid", 33678,
         [&](ProcCall& c) {
             c.status[1] = 0;
             c.voxel[1] = folder + QStringLiteral("v2.vox");
         },
         0, {QStringLiteral("voxel v2.vox")}},
        {"both_sets_first_first", 33678,
         [&](ProcCall& c) {
             c.status[0] = c.status[1] = 0;
             c.result[0] = folder + QStringLiteral("g1.grd");
             c.voxel[0] = folder + QStringLiteral("v1.vox");
             c.result[1] = folder + QStringLiteral("g2.grd");
         },
         0, {QStringLiteral("grid g1.grd"), QStringLiteral("voxel v1.vox"), QStringLiteral("grid g2.grd")}},
        {"inversion_cancelled", 33678,
         [&](ProcCall& c) {
             c.status[0] = 0;
             c.result[0] = folder + QStringLiteral("g1.grd");
         },
         -1, {}},
        {"forward_grids_only", 33683,
         [&](ProcCall& c) {
             c.status[0] = c.status[1] = 0;
             c.result[0] = folder + QStringLiteral("g1.grd");
             c.result[1] = folder + QStringLiteral("g2.grd");
             c.voxel[0] = folder + QStringLiteral("v1.vox");
         },
         0, {QStringLiteral("grid g1.grd"), QStringLiteral("grid g2.grd")}},
        {"derivatives_that_exist_in_order", 33134,
         [&](ProcCall& c) {
             c.derivative[1] = d2;
             c.derivative[2] = folder + QStringLiteral("missing.grd");
             c.derivative[3] = d4;
         },
         0, {QStringLiteral("grid d2.grd"), QStringLiteral("grid d4.grd")}},
        {"derivatives_through_the_artifact_menu", 33646, [&](ProcCall& c) { c.derivative[2] = d4; }, 0,
         {QStringLiteral("grid d4.grd")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        calls = 0;
        // 33646 leads to the function of 33134, so the override is placed there while the command
        // is still sent under its own id.
        Script(c.id == 33646 ? 33134 : c.id, [&](ProcCall& call) {
            c.fill(call);
            return c.returns;
        });
        EXPECT_TRUE(frame->OnCommand(c.id));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(log, c.expected);
        // None of them needs a database window: nothing was asked.
        EXPECT_TRUE(ZrUiScript::AskedPickers().isEmpty());
        EXPECT_EQ(seen.db, nullptr);
    }
    // The derivative flow is told where the project and its Euler settings are.
    EXPECT_EQ(seen.projectDir, frame->ProjectDir());
    // The copied call is that of the last row, a derivative run. If a row of another kind is added
    // at the end, these two checks no longer look at the flow they are meant for.
    EXPECT_EQ(seen.eulerIni, frame->GetEulerSettingsIniPath());
}

TEST_F(ProcessingLaunchTest, EulerSolutionOpensAndRefreshesTheSolutionDatabase)
{
    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    const QString solution = MakeDatabase(QStringLiteral("s.zdb"));
    // The function names a database that exists but has no window yet, so the first run has to
    // open it.
    Script(33135, [&](ProcCall& call) {
        call.result[0] = solution;
        return 0;
    });
    log.clear();
    EXPECT_TRUE(frame->OnCommand(33647)); // the artifact menu's twin
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.eulerIni, frame->GetEulerSettingsIniPath());
    // The list holds a.zdb alone: the solution's window is opened only after the function has
    // returned.
    EXPECT_EQ(seen.databases.size(), 1u);
    CChildFrame* s = WindowOf(solution);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Active(), s);
    EXPECT_TRUE(log.isEmpty()); // the source window is not refreshed
    // Already open: its window comes forward and shows its line again.
    int refreshed = 0;
    // The solution's window was opened by the command and not by OpenWatched, so its refreshes do
    // not reach the log and need a counter of their own.
    QObject::connect(s->GridView(), &CDlgGridView::LineViewRefreshed, s, [&] { ++refreshed; });
    // The source window is brought forward again first; otherwise the solution would be in front
    // already and the check on Active() would prove nothing.
    frame->ActivateChildFrame(a);
    EXPECT_TRUE(frame->OnCommand(33135));
    EXPECT_EQ(Active(), s);
    EXPECT_EQ(refreshed, 1);
    // A path that names no file opens nothing.
    Script(33135, [&](ProcCall& call) {
        call.result[0] = folder + QStringLiteral("none.zdb");
        return 0;
    });
    frame->ActivateChildFrame(a);
    EXPECT_TRUE(frame->OnCommand(33135));
    EXPECT_EQ(Active(), a);
    // The count is still 1: a path without a file neither opens a window nor refreshes the
    // solution that is already open.
    EXPECT_EQ(refreshed, 1);
}

TEST_F(ProcessingLaunchTest, ResultFilterWorksOnTheActiveDatabaseWithTheEulerSettings)
{
    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    // The override is set through 33136 and the command sent is 33652. Both lead to the same
    // function, so the call arrives.
    Script(33136, [](ProcCall&) { return 0; });
    log.clear();
    EXPECT_TRUE(frame->OnCommand(33652));
    EXPECT_EQ(seen.db, a->GetDataBase());
    EXPECT_EQ(seen.eulerIni, frame->GetEulerSettingsIniPath());
    EXPECT_EQ(log, QStringList{QStringLiteral("refresh a.zdb active a.zdb")});
}

TEST_F(ProcessingLaunchTest, CreateInitialModelTakesTheFirstDatabaseWindowWithoutActivatingIt)
{
    // Unlike the single-database shapes, this command calls its function even when no database is
    // open. The function must therefore accept a null database and an empty list.
    Script(33681, [](ProcCall&) { return 0; });
    // No database window: no database and no "Open Database" offer.
    EXPECT_TRUE(frame->OnCommand(33681));
    EXPECT_EQ(seen.db, nullptr);
    EXPECT_TRUE(seen.databases.empty());
    EXPECT_TRUE(ZrUiScript::AskedPickers().isEmpty());

    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    OpenWatched(QStringLiteral("b.zdb"));
    // The windows were opened in the order a, b, and a map is then put in front. The run must take
    // a.zdb from behind the map.
    frame->ActivateChildFrame(a);
    frametest::FakeFrame* map = Add(zr::ZrDocKind::Map, folder + QStringLiteral("m.map"));
    Activate(map);
    EXPECT_TRUE(frame->OnCommand(33681));
    EXPECT_EQ(seen.db, a->GetDataBase());
    EXPECT_EQ(seen.databases.size(), 2u);
    // The map stays in front, whereas a command such as 33173 would have brought the database
    // window forward.
    EXPECT_EQ(frame->ActiveChildFrame(), map);
}

// ---- same-as rows ----------------------------------------------------------------

TEST_F(ProcessingLaunchTest, SameAsRowsRunTheirTargetAndFollowItsState)
{
    // The map's "Color Symbols" keeps its own message without a map.
    zr::InstallColorSymbolCommands(*frame);
    // The processing commands are installed a second time, now that the map's handler is in place.
    // Command 33643 must lead to that handler and show its message.
    InstallProcessingCommands(*frame);
    OpenWatched(QStringLiteral("a.zdb"));
    ZrUiScript::ClearRecords();
    EXPECT_TRUE(frame->OnCommand(33643));
    // This has to stop the test, since front() on an empty list is undefined.
    ASSERT_FALSE(ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(ZrUiScript::ShownMessages().front().startsWith(QStringLiteral("There is no map")))
        << ZrUiScript::ShownMessages().front().toStdString();

    // A target that another installer answers: enabled as it is.
    bool targetEnabled = false;
    int targetRuns = 0;
    // The enabled state comes from a function that reads a variable. Changing the variable must
    // show at once in 33644, without installing anything again, so a same-as row has to ask its
    // target each time.
    frame->RegisterCommand(33059, [&] { ++targetRuns; }, [&] { return targetEnabled; });
    EXPECT_FALSE(Enabled(33644));
    targetEnabled = true;
    EXPECT_TRUE(Enabled(33644));
    EXPECT_TRUE(frame->OnCommand(33644));
    EXPECT_EQ(targetRuns, 1);
}

TEST_F(ProcessingLaunchTest, CommandsAreOfferedWhileAProjectIsOpen)
{
    // CloseProject answers 1 when the project was closed; a refusal during a run answers 0, as a
    // later test shows.
    ASSERT_EQ(frame->CloseProject(), 1);
    EXPECT_FALSE(Enabled(33173));
    EXPECT_FALSE(Enabled(33370));
    // The scripted dialog answer from the setup is still in place, so a project can be opened
    // again without a prompt.
    ASSERT_TRUE(frame->NewProject());
    for (int id : {33173, 33370, 33681, 33690, 33134, 33584})
        EXPECT_TRUE(Enabled(id)) << id;
    // Only ids no other installer answered are registered.
    int other = 0;
    // The handler registered here must survive the installer that runs next. If the installer
    // replaced it, the count would stay at 0.
    frame->RegisterCommand(33388, [&] { ++other; });
    InstallProcessingCommands(*frame);
    EXPECT_TRUE(frame->OnCommand(33388));
    EXPECT_EQ(other, 1);
    EXPECT_EQ(frame->CloseProject(), 1);
}

// ---- finding the database ------------------------------------------------------

TEST_F(ProcessingLaunchTest, MapInFrontRunsOnTheFirstDatabaseWindowBehindIt)
{
    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    CChildFrame* b = OpenWatched(QStringLiteral("b.zdb"));
    // b.zdb was opened last and would be in front, so a.zdb is activated before the map covers
    // both.
    frame->ActivateChildFrame(a);
    frametest::FakeFrame* map = Add(zr::ZrDocKind::Map, folder + QStringLiteral("m.map"));
    Activate(map);
    ASSERT_EQ(frame->ActiveChildFrame(), map);
    Script(33173, [](ProcCall&) { return 0; });
    EXPECT_TRUE(RunProcessingCommand(*frame, 33173));
    EXPECT_EQ(seen.db, a->GetDataBase());
    // Besides being handed to the function, the chosen window is brought in front of the map, so
    // the user sees the data that was changed.
    EXPECT_EQ(Active(), a);
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(ZrUiScript::AskedPickers().isEmpty());
}

TEST_F(ProcessingLaunchTest, WithoutADatabaseTheOpenDatabaseOfferRuns)
{
    // The file exists but is not open, so the launcher finds no database window and has to ask for
    // one.
    const QString path = MakeDatabase(QStringLiteral("a.zdb"));
    Script(33173, [](ProcCall&) { return 0; });
    // Cancelled: nothing more, nothing said.
    ZrUiScript::PushFileAnswer(QStringList{});
    // False means that the command never got as far as its function. A function that ran and was
    // cancelled still gives true, with -1 as its result.
    EXPECT_FALSE(RunProcessingCommand(*frame, 33173));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ZrUiScript::AskedPickers().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    // A file chosen: the command runs on it.
    ZrUiScript::PushFileAnswer(path);
    // The chosen file is opened in a window of its own, and the same call goes on to run the
    // function on it. The user does not have to start the command again.
    EXPECT_TRUE(RunProcessingCommand(*frame, 33173));
    EXPECT_EQ(calls, 1);
    ASSERT_NE(WindowOf(path), nullptr);
    EXPECT_EQ(seen.db, WindowOf(path)->GetDataBase());
}

// ---- safety ---------------------------------------------------------------------------

TEST_F(ProcessingLaunchTest, CancelledRunLeavesNoFileItCreated)
{
    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    // This file stands for the user's own data: the function will name it as a result although it
    // was there before the run.
    const QString older = Doc(QStringLiteral("older.zdb"));
    const QString noted = folder + QStringLiteral("noted.tmp");
    const QString result = folder + QStringLiteral("new.zdb");
    const QString second = folder + QStringLiteral("second.zdb");
    // `older` is written just before the run (often within its first
    // millisecond) and must survive; the function writes its files only
    // after a while, as one behind a dialog does, so that even a file
    // system stamping from a coarse clock dates them after the start.
    Script(33370, [&](ProcCall& call) {
        QThread::msleep(30);
        for (const QString& p : {noted, result, second})
            EXPECT_TRUE(projecttest::WriteAll(p, "partial"));
        // There are two ways to tell the launcher about a file. One noted as created is removed
        // after a cancelled run; one given only as a result path is removed only if its creation
        // time shows that the run made it.
        call.NoteCreated(noted);
        call.result[0] = result;
        call.result[1] = older; // an older file the run did not make
        return -1;
    });
    // The run was cancelled, yet the command itself was carried out, so the answer is true.
    EXPECT_TRUE(RunProcessingCommand(*frame, 33370));
    EXPECT_FALSE(QFileInfo::exists(noted));
    // Some file systems keep no creation time. The age of a result file cannot be judged there, so
    // the test expects its removal only where the time is known.
    if (QFileInfo(older).birthTime().isValid())
        EXPECT_FALSE(QFileInfo::exists(result));
    EXPECT_TRUE(QFileInfo::exists(older));
    EXPECT_TRUE(QFileInfo::exists(second)); // written, but never named to the frame
    EXPECT_TRUE(QFileInfo::exists(a->GetFilePath()));
    EXPECT_EQ(Active(), a);

    // A file written right before the run, mostly in the millisecond the run
    // starts, is older than the run and stays, however fast the function.
    Script(33370, [&](ProcCall& call) {
        call.result[0] = older;
        return -1;
    });
    // Whether the file and the start of the run share a millisecond is a matter of chance, so the
    // case is tried five times. The file is removed first because rewriting it in place would keep
    // its earlier creation time.
    for (int round = 0; round < 5; ++round) {
        QFile::remove(older);
        ASSERT_TRUE(projecttest::WriteAll(older, "the user's"));
        EXPECT_TRUE(RunProcessingCommand(*frame, 33370));
        EXPECT_TRUE(QFileInfo::exists(older)) << round;
    }
}

TEST_F(ProcessingLaunchTest, FailureHalfWayLeavesEveryColumnAsItWas)
{
    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    ZrDataBase* db = a->GetDataBase();
    // An edit the user has not saved yet.
    const int mag = db->GetChannelIndex(QStringLiteral("Mag"));
    // GetChannelIndex gives a negative number for an unknown name, which must not go on to be used
    // as an index.
    ASSERT_GE(mag, 0);
    std::vector<double> edited = zrtooltest::Column(*db, 0, mag);
    ASSERT_FALSE(edited.empty());
    edited[0] = 12345.5;
    db->GetLine(0)->GetChannel(mag)->SetChannelData(edited.data(), int(edited.size()));
    // The copy is taken after the edit. A failed run must bring back this unsaved state, and going
    // back to the file on disk would lose the 12345.5.
    const auto before = zrtooltest::Snapshot(*db);
    const QStringList namesBefore = zrtooltest::Names(*db);
    const int linesBefore = db->GetLineCount();

    for (const bool throws : {true, false}) {
        SCOPED_TRACE(throws);
        ZrUiScript::ClearRecords();
        // The function spoils the database in three ways before it fails: it overwrites the values
        // of a column, adds a channel and deletes a line. Restoring the values alone would not be
        // enough.
        Script(33173, [&](ProcCall& call) {
            std::vector<double> v = zrtooltest::Column(*call.db, 0, mag);
            for (double& x : v)
                x = -1;
            call.db->GetLine(0)->GetChannel(mag)->SetChannelData(v.data(), int(v.size()));
            call.db->AddChannel(QStringLiteral("Half"), ZR_STYLE_NUMERIC);
            call.db->DeleteLine(1);
            if (throws)
                throw std::runtime_error("out of memory");
            return -1;
        });
        EXPECT_TRUE(RunProcessingCommand(*frame, 33173));
        // The checks use the pointer taken before the run, so the database must be restored in
        // place. Replacing it with a new object would leave this pointer, and the window's,
        // dangling.
        EXPECT_EQ(db->GetLineCount(), linesBefore);
        EXPECT_EQ(zrtooltest::Names(*db), namesBefore);
        EXPECT_EQ(zrtooltest::Snapshot(*db), before);
        EXPECT_EQ(zrtooltest::Column(*db, 0, mag)[0], 12345.5);
        // An exception is caught by the launcher and shown once with its own text. A cancelled run
        // says nothing, because the user already knows.
        if (throws) {
            ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
            EXPECT_TRUE(ZrUiScript::ShownMessages().front().contains(QStringLiteral("out of memory")));
        } else {
            EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
        }
    }
}

TEST_F(ProcessingLaunchTest, WhileARunIsOnItsWindowAndTheProjectStayOpen)
{
    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    // Both variables start with values the checks below reject, so the test also fails if the
    // function is never called.
    bool windowClosed = true;
    int projectClosed = -1;
    Script(33173, [&](ProcCall&) {
        // The records are cleared inside the function, so the two busy messages counted later come
        // from the two attempts made here: one for the window and one for the project.
        ZrUiScript::ClearRecords();
        windowClosed = a->close();
        projectClosed = frame->CloseProject();
        return 0;
    });
    EXPECT_TRUE(frame->OnCommand(33173));
    EXPECT_FALSE(windowClosed);
    // Zero means that closing was refused. The database must stay alive until the function
    // returns, as the function still holds a pointer to it.
    EXPECT_EQ(projectClosed, 0);
    EXPECT_EQ(Count(ZrUiScript::ShownMessages(), ZrBusyGuard::BusyMessage()), 2);
    EXPECT_TRUE(frame->IsProjectOpen());
    ASSERT_NE(WindowOf(a->GetFilePath()), nullptr);
    // Afterwards the window is free again.
    EXPECT_FALSE(ZrBusyGuard::IsAnyBusy());
}

// ---- not available ------------------------------------------------------------------

TEST_F(ProcessingLaunchTest, NotAvailableRowsSayWhyAndTakeNothingBack)
{
    CChildFrame* a = OpenWatched(QStringLiteral("a.zdb"));
    const int windows = WindowCount();
    int checked = 0;
    for (const ProcessingCommand& c : ProcessingRegistry::Commands()) {
        // Rows without a function of their own, such as the same-as rows, are skipped here, and so
        // are functions that have a working kernel.
        const ProcessingFunction* f = c.function ? ProcessingRegistry::FindFunction(c.function) : nullptr;
        if (!f || f->kernel != Kernel::NotAvailable)
            continue;
        SCOPED_TRACE(c.id);
        ZrUiScript::ClearRecords();
        log.clear();
        // The result starts at 0, a value that stands for success, so the -1 must be written by
        // the launcher.
        int result = 0;
        EXPECT_TRUE(RunProcessingCommand(*frame, c.id, &result));
        EXPECT_EQ(result, -1);
        const QString caption = ProcessingCaption(c.id);
        EXPECT_FALSE(caption.isEmpty());
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(),
                  NotAvailableText(caption, NotAvailableReason(*f, true), true));
        EXPECT_EQ(ZrUiScript::ShownCaptions().front(), caption);
        // An unavailable command must leave no trace besides its message: no refresh, no new
        // window and no change of the window in front.
        EXPECT_TRUE(log.isEmpty());
        EXPECT_EQ(WindowCount(), windows);
        EXPECT_EQ(Active(), a);
        // The help's command reference lists it as not built.
        EXPECT_FALSE(IsProcessingCommandAvailable(c.id));
        ++checked;
    }
    // Rows turn on as their families land; the 36 never built stay.
    EXPECT_GE(checked, 36);
    // These ids stand outside the count above. 32886 and 33629 answer with a message of their own,
    // and 33646 is judged by the command it leads to.
    EXPECT_FALSE(IsProcessingCommandAvailable(32886));
    EXPECT_FALSE(IsProcessingCommandAvailable(33629));
    EXPECT_FALSE(IsProcessingCommandAvailable(33646)); // runs the derivative command
    EXPECT_TRUE(IsProcessingCommandAvailable(32962));  // no processing command
    ProcessingRegistry::SetOverride(QStringLiteral("MovingAverageDlg"), [](ProcCall&) { return 0; });
    // A function set as an override counts as available, so 33173 is offered once MovingAverageDlg
    // has one, whatever its row says.
    EXPECT_TRUE(IsProcessingCommandAvailable(33173));
}

TEST_F(ProcessingLaunchTest, NotAvailableMessagesReadInBothLanguages)
{
    // Language 1 gives the English text and 0 the Chinese one.
    struct Case {
        int id;
        int language;
        QString text;
        QString caption;
    };
    // Each message is the caption in quotation marks with the not-available sentence, then the
    // reason on a second line. The caption is the same in both languages, and only the text around
    // it changes.
    const Case cases[] = {
        {33370, 1,
         QStringLiteral("\u201C2D MT Forward and Inversion\u201D is not available in this build.\n"
                        "It needs a 2-D or 3-D modelling and inversion engine, with its model editors, which this "
                        "build does not include."),
         QStringLiteral("2D MT Forward and Inversion")},
        {33163, 1,
         QStringLiteral("\u201CHigh/Low Pass\u201D is not available in this build.\n"
                        "The wavenumber-domain profile filters are not built yet."),
         QStringLiteral("High/Low Pass")},
        {33163, 0, QStringLiteral("\u201CHigh/Low Pass\u201D在此版本中不可用。\n波数域剖面滤波尚未实现。"),
         QStringLiteral("High/Low Pass")},
        {32886, 1,
         QStringLiteral("\u201CXYZ\u201D is not available in this build.\nUse Import ASCII, which reads XYZ text files."),
         QStringLiteral("XYZ")},
        {33629, 1,
         QStringLiteral("\u201CImport XYZ\u201D is not available in this build.\n"
                        "Use Import ASCII, which reads XYZ text files."),
         QStringLiteral("Import XYZ")},
        {33629, 0, QStringLiteral("\u201CImport XYZ\u201D在此版本中不可用。\n请使用“导入ASCII”，它可以读取XYZ文本文件。"),
         QStringLiteral("Import XYZ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The language applies beyond this test, which is why it is set for each row and put back
        // to 1 at the end.
        zr::SetLanguage(c.language);
        ZrUiScript::ClearRecords();
        int result = 0;
        // Through the frame's dispatcher, as the menu runs it; no database
        // is looked for first.
        EXPECT_TRUE(frame->OnCommand(c.id));
        // The command runs twice, once through the dispatcher and once directly, because only the
        // direct call hands back a result. That is why two messages are expected, and the first is
        // the dispatcher's.
        EXPECT_TRUE(RunProcessingCommand(*frame, c.id, &result));
        EXPECT_EQ(result, -1);
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 2);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(), c.text);
        EXPECT_EQ(ZrUiScript::ShownCaptions().front(), c.caption);
        // No database is open in this test. An empty list of pickers shows that the not-available
        // answer comes before the search for one, so the user is not asked for a file in vain.
        EXPECT_TRUE(ZrUiScript::AskedPickers().isEmpty());
    }
    zr::SetLanguage(1);
}

} // namespace
