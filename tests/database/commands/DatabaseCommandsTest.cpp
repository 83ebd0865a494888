// The database tool commands of the main frame: which are offered, what a
// tool is given, the refresh after it, and the refusals.
#include <QMessageBox>

#include <set>

#include "app/progress/ZrBusyGuard.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/lines/CDlgLineList.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

using zr::ZrUiScript;

// Tools are hooked by command id through free functions that take no frame, so a hook is not tied
// to one test's window. The fixture therefore installs the commands on each new frame and unhooks
// every tool afterwards.
class DatabaseCommandsTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the installer needs the frame it provides.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
    }
    void TearDown() override
    {
        // An empty function unhooks a tool. The hooks capture `this` or locals of a test by
        // reference, so one left in place would point at dead objects when a later test ran the
        // command.
        for (const zr::ZrDatabaseCommandInfo& c : zr::DatabaseCommands())
            zr::SetDatabaseTool(c.id, {});
        for (const zr::ZrFrameCommandInfo& c : zr::FrameCommands())
            zr::SetFrameTool(c.id, {});
        DatabaseWindowTest::TearDown();
    }

    // Counts the columns the grid model reports, not those in the database. The two differ after a
    // tool adds a channel until the view is refreshed, and the refresh tests measure that
    // difference.
    static int GridColumns(CChildFrame* w) { return w->GridView()->GetGrid()->GridModel()->columnCount(); }

    // A tool that adds a column behind the view's back and ends with `ok`.
    void HookColumnAdder(int id, bool ok)
    {
        // A failed `ASSERT_TRUE` in this helper ends only the helper, not the calling test, which
        // then goes on with no tool hooked.
        ASSERT_TRUE(zr::SetDatabaseTool(id, [this, ok](zr::ZrDatabaseToolContext& c) {
            ++runs;
            seen = &c.db;
            // `runs` is raised first, so the names go Added1, Added2 and so on, and repeated runs
            // on one database do not ask for the same name twice.
            c.db.AddChannel(QStringLiteral("Added%1").arg(runs), ZR_STYLE_NUMERIC);
            return ok;
        }));
    }

    // `runs` counts tool calls over the whole test, so tests with several steps compare against an
    // earlier value. `seen` is the database given to the last call; it is not owned.
    int runs = 0;
    ZrDataBase* seen = nullptr;
};

TEST_F(DatabaseCommandsTest, RefreshFollowsEachCommandsRule)
{
    struct Case {
        int id;
        bool ok;
        bool refreshed;
    };
    // `ok` is what the tool returns and `refreshed` is whether the grid must show the new column
    // afterwards. The tool adds its column in both cases, so a missing refresh shows up as an
    // unchanged column count.
    const Case cases[] = {
        {32914, true, true},   // copy line: on OK
        {32914, false, false},
        {33155, false, true},  // split by polygon: also when cancelled
        {33238, false, true},  // mark points: always
        {33404, true, true},
        {32916, true, false},  // decimate: the tool's own business
        {33487, false, false}, // drillhole trace: on OK only
        {33487, true, true},
        {33340, true, true},   // MT EDI import
        {33340, false, false},
    };
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.ok);
        // Brings the grid level with the database before counting. Otherwise a column left unshown
        // by one case, such as 32914 with false, would appear in the next refresh and make the
        // count rise by 2 instead of 1.
        w->GridView()->RefreshLineView(w->GetDataBase()->GetIndex(), true);
        const int before = GridColumns(w);
        HookColumnAdder(c.id, c.ok);
        const int runsBefore = runs;
        // The command counts as handled whatever the tool returns; `ok` only decides about the
        // refresh.
        EXPECT_TRUE(frame->OnCommand(c.id));
        EXPECT_EQ(runs, runsBefore + 1);
        EXPECT_EQ(seen, w->GetDataBase());
        EXPECT_EQ(GridColumns(w), before + (c.refreshed ? 1 : 0));
    }
}

TEST_F(DatabaseCommandsTest, OfferedOnlyWithToolAndDatabaseWindow)
{
    // Nothing hooked: every command whose tool is not in the program is
    // disabled, with and without a database window.
    const std::set<int> viewOwn = {32896, 32955, 32897, 32987, 32898, 32899, 33141, 33461};
    // The ids in `viewOwn` are skipped because the spreadsheet window answers them itself, so they
    // may be enabled without a hooked tool once a database is open.
    auto toolless = [&] {
        for (const zr::ZrDatabaseCommandInfo& c : zr::DatabaseCommands()) {
            if (viewOwn.count(c.id) == 0) {
                EXPECT_FALSE(zr::HasDatabaseTool(c.id)) << c.id;
                EXPECT_FALSE(Enabled(c.id)) << c.id;
            }
        }
        for (const zr::ZrFrameCommandInfo& c : zr::FrameCommands())
            EXPECT_FALSE(Enabled(c.id)) << c.id;
    };
    toolless();
    HookColumnAdder(32914, true);
    EXPECT_FALSE(Enabled(32914)); // no database window
    // With no database window even the `viewOwn` ids are disabled, so nothing is skipped here.
    for (const zr::ZrDatabaseCommandInfo& c : zr::DatabaseCommands())
        EXPECT_FALSE(Enabled(c.id)) << c.id;

    ASSERT_NE(Open(MakeDatabase(QStringLiteral("a.zdb"))), nullptr);
    // Unhooks 32914 again so that `toolless` can repeat its check, this time with a database
    // window open.
    zr::SetDatabaseTool(32914, {});
    toolless();
    HookColumnAdder(32914, true);
    EXPECT_TRUE(Enabled(32914));
    zr::SetFrameTool(33111, [](zr::ZrFrameToolContext&) {});
    // No grid window is open here, yet the command is offered: a missing grid is reported when the
    // command runs, not by disabling it.
    EXPECT_TRUE(Enabled(33111));
    // Ids that are none of these commands cannot be hooked.
    EXPECT_FALSE(zr::SetDatabaseTool(33111, [](zr::ZrDatabaseToolContext&) { return true; }));
    // Each setter accepts only ids from its own command table, so a database id is refused here
    // just as a frame id is above.
    EXPECT_FALSE(zr::SetFrameTool(32914, [](zr::ZrFrameToolContext&) {}));
}

TEST_F(DatabaseCommandsTest, ToolRunsOnTheActiveDatabaseWindow)
{
    CChildFrame* a = Open(MakeDatabase(QStringLiteral("a.zdb")));
    CChildFrame* b = Open(MakeDatabase(QStringLiteral("b.zdb")));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    HookColumnAdder(32933, true);
    // Going back to `a` at the end shows that the target is looked up on each run, and is not
    // simply the window opened last or used first.
    for (CChildFrame* w : {a, b, a}) {
        frame->ActivateChildFrame(w);
        EXPECT_TRUE(frame->OnCommand(32933));
        EXPECT_EQ(seen, w->GetDataBase());
    }
}

TEST_F(DatabaseCommandsTest, GuardOffersToOpenADatabase)
{
    const QString path = MakeDatabase(QStringLiteral("a.zdb"));
    HookColumnAdder(32914, true);
    // Declined: nothing runs and nothing is said.
    ZrUiScript::PushFileAnswer(QStringList{});
    // Called directly rather than through `OnCommand`, because the return value tells whether the
    // tool was run. An empty answer stands for a cancelled file picker, which gives false.
    EXPECT_FALSE(zr::RunDatabaseCommand(*frame, 32914));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(ZrUiScript::AskedPickers().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    // Chosen: the tool runs on the database just opened.
    ZrUiScript::PushFileAnswer(path);
    EXPECT_TRUE(zr::RunDatabaseCommand(*frame, 32914));
    EXPECT_EQ(runs, 1);
    ASSERT_NE(WindowOf(path), nullptr);
    EXPECT_EQ(seen, WindowOf(path)->GetDataBase());
}

TEST_F(DatabaseCommandsTest, BusyDatabaseRefusesTheTool)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    // The tool returns false, but 33155 refreshes even then. An unchanged column count after the
    // refusal therefore means that neither the tool nor its refresh had an effect.
    HookColumnAdder(33155, false);
    const int before = GridColumns(w);
    {
        // The document is busy only while this guard lives. The inner braces end it, so the same
        // call after them must succeed.
        ZrBusyGuard busy(w->GridView()->GetDocument());
        ZrUiScript::ClearRecords();
        EXPECT_FALSE(zr::RunDatabaseCommand(*frame, 33155));
        EXPECT_EQ(runs, 0);
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(), ZrBusyGuard::BusyMessage());
    }
    EXPECT_EQ(GridColumns(w), before);
    // True although the tool itself returns false: the result says that the tool was run, not how
    // it ended.
    EXPECT_TRUE(zr::RunDatabaseCommand(*frame, 33155));
    EXPECT_EQ(runs, 1);
}

TEST_F(DatabaseCommandsTest, FrameToolsFindTheirTargetFirst)
{
    struct Case {
        int id;
        bool runs;
        QString message;
    };
    // `runs` is whether the tool must be reached with no grid or map window open, and `message` is
    // the single refusal shown otherwise. An empty message means that nothing may be shown.
    const Case cases[] = {
        {33111, false, zr::NoGridText()}, // resampling needs a grid
        {33147, false, zr::NoGridText()},
        {33228, false, zr::NoGridText()},
        {33325, true, QString()},         // grid math runs with no grid too
        {33088, false, zr::NoMapText()},  // polygon file needs a map
        {33152, false, zr::NoMapText()},
        {33505, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int ran = 0;
        // Starts at -1 so that a tool which never ran cannot be mistaken for one that was given an
        // empty grid list.
        int gridCount = -1;
        zr::SetFrameTool(c.id, [&](zr::ZrFrameToolContext& t) {
            ++ran;
            gridCount = int(t.grids.size());
        });
        ZrUiScript::ClearRecords();
        // A refused command still counts as handled; only the message and the run count tell the
        // two outcomes apart.
        EXPECT_EQ(frame->OnCommand(c.id), true);
        EXPECT_EQ(ran, c.runs ? 1 : 0);
        if (c.runs)
            EXPECT_EQ(gridCount, 0);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
        } else {
            ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
            EXPECT_EQ(ZrUiScript::ShownMessages().front(), c.message);
        }
    }
}

TEST_F(DatabaseCommandsTest, LeavesCommandsOfOtherInstallers)
{
    // The text import has an installer of its own.
    EXPECT_EQ(zr::FindDatabaseCommand(32962), nullptr);
    EXPECT_FALSE(zr::SetDatabaseTool(32962, [](zr::ZrDatabaseToolContext&) { return true; }));
    // An id some other installer answered first keeps its handler.
    int other = 0;
    // Set-up has already installed a handler for this id, so it is removed before the other one is
    // registered. The second install must then find the id taken and leave it alone.
    frame->UnregisterCommand(33642);
    frame->RegisterCommand(33642, [&] { ++other; });
    zr::InstallDatabaseCommands(*frame);
    // Hooking still succeeds because the id is in the database table, but the tool is not reached:
    // the frame calls the other handler, so `other` becomes 1 and `runs` stays 0.
    HookColumnAdder(33642, true);
    ASSERT_NE(Open(MakeDatabase(QStringLiteral("a.zdb"))), nullptr);
    EXPECT_TRUE(frame->OnCommand(33642));
    EXPECT_EQ(other, 1);
    EXPECT_EQ(runs, 0);
}

} // namespace

namespace {

TEST_F(DatabaseCommandsTest, ArrayStatisticsNeedsAnArrayColumn)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    HookColumnAdder(33143, true);
    ZrDataBase& db = *w->GetDataBase();
    // The sample's arrays become plain columns.
    for (int i = 0; i < db.GetChannelCount(); ++i)
        db.SetChannelArrayLabel(i, QString());
    QStringList labels;
    db.GetChannelArrayLabel(labels);
    // The rest depends on no array being left. A label that survived would keep the command
    // enabled for the wrong reason.
    ASSERT_TRUE(labels.isEmpty());
    EXPECT_FALSE(Enabled(33143));
    std::vector<int> elements;
    ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("Ch"), 3, 1, elements));
    // The view is not refreshed after the array is added, so the enabled state has to come from
    // the database's present columns.
    EXPECT_TRUE(Enabled(33143));
    // Any other window in front: disabled.
    Activate(Add(zr::ZrDocKind::Map, folder + QStringLiteral("m.map")));
    // Stricter than 32914, which stays enabled with a map in front as long as a database window is
    // open behind it.
    EXPECT_FALSE(Enabled(33143));
}

TEST_F(DatabaseCommandsTest, SearchesStartWithoutRowSelection)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    ZoralGrid* grid = w->GridView()->GetGrid();
    for (int id : {32904, 32906, 32914}) {
        SCOPED_TRACE(id);
        // Selected anew for each id, because a search clears the selection and would leave nothing
        // for the next one to clear.
        grid->selectAll();
        ASSERT_TRUE(grid->selectionModel()->hasSelection());
        // Starts as true so that a search whose tool is never called fails the check below.
        bool selected = true;
        zr::SetDatabaseTool(id, [&](zr::ZrDatabaseToolContext& c) {
            // Read inside the tool, since the selection must be gone before the tool starts, not
            // merely after the command.
            selected = c.view.GetGrid()->selectionModel()->hasSelection();
            return false;
        });
        EXPECT_TRUE(frame->OnCommand(id));
        EXPECT_EQ(selected, id == 32914); // only the searches clear it
    }
}

} // namespace

namespace {

TEST_F(DatabaseCommandsTest, MapInFrontRunsOnTheDatabaseBehindIt)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    frametest::FakeFrame* map = Add(zr::ZrDocKind::Map, folder + QStringLiteral("m.map"));
    Activate(map);
    // The test means something only if the map really is in front when the command is given.
    ASSERT_EQ(frame->ActiveChildFrame(), map);
    HookColumnAdder(32914, true);
    const int before = GridColumns(w);
    EXPECT_TRUE(Enabled(32914));
    EXPECT_TRUE(frame->OnCommand(32914));
    EXPECT_EQ(seen, w->GetDataBase());
    // Running the command also brings the database window forward, and the open database is used
    // without asking for a file.
    EXPECT_EQ(frame->ActiveChildFrame(), w);
    EXPECT_EQ(GridColumns(w), before + 1);
    EXPECT_TRUE(ZrUiScript::AskedPickers().isEmpty());
}

TEST_F(DatabaseCommandsTest, SpreadsheetsOwnToolIsReachedFromTheMenu)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    Activate(Add(zr::ZrDocKind::Map, folder + QStringLiteral("m.map")));
    // "Add Array Unit" is the spreadsheet's; the rest of its row are not
    // part of the window yet and stay disabled.
    EXPECT_TRUE(Enabled(33141));
    for (int id : {32896, 32955, 32897, 32987, 32898, 32899, 33461})
        EXPECT_FALSE(Enabled(id)) << id;
    QStringList shown;
    // Stands in for showing the dialog: it notes the class name and answers as if cancelled, so
    // the command finishes without a user.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << QString::fromLatin1(d.metaObject()->className());
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(33141));
    // The runner holds `shown` by reference and is set for all modal dialogs, so it is removed
    // before that local goes away.
    zr::ZrModalDialog::SetRunner({});
    EXPECT_EQ(shown, QStringList{QStringLiteral("CDlgAddArray")});
    EXPECT_EQ(frame->ActiveChildFrame(), w);
}

TEST_F(DatabaseCommandsTest, FrameToolsGetTheirWindows)
{
    frametest::FakeFrame* map = Add(zr::ZrDocKind::Map, folder + QStringLiteral("m.map"));
    // Grid windows are map documents with the grid frame type; that type alone sets them apart
    // from the plain map window above.
    frametest::FakeFrame* g1 = Add(zr::ZrDocKind::Map, folder + QStringLiteral("g1.grd"), zr::kMapFrameGrid);
    frametest::FakeFrame* g2 = Add(zr::ZrDocKind::Map, folder + QStringLiteral("g2.grd"), zr::kMapFrameGrid);
    Activate(g2);
    ASSERT_EQ(frame->ActiveChildFrame(), g2) << (frame->ActiveChildFrame() == g1) << (frame->ActiveChildFrame() == map);
    QStringList grids;
    int active = -1;
    zr::SetFrameTool(33111, [&](zr::ZrFrameToolContext& t) {
        grids = t.grids;
        active = t.activeGrid;
    });
    EXPECT_TRUE(frame->OnCommand(33111));
    QStringList expected;
    int expectedActive = -1;
    // The expected names and active index come from the frame itself, so the test fixes that the
    // tool gets the same list in the same order without fixing what the order is. The size of 2
    // shows that the plain map is not counted.
    frame->GetOpenGridNames(expected, expectedActive);
    ASSERT_EQ(expected.size(), 2);
    EXPECT_EQ(grids, expected);
    EXPECT_EQ(active, expectedActive);

    zr::ZrChildFrame* activeAtRun = nullptr;
    // Records the window in front while the tool runs, which is when the tool would look for its
    // map.
    zr::SetFrameTool(33088, [&](zr::ZrFrameToolContext& t) { activeAtRun = t.frame.ActiveChildFrame(); });
    ZrUiScript::ClearRecords();
    ASSERT_EQ(frame->ActiveChildFrame(), g2);
    EXPECT_TRUE(frame->OnCommand(33088));
    // The front-most map window of either kind is brought forward.
    EXPECT_EQ(activeAtRun, g2);
    Activate(map);
    EXPECT_TRUE(frame->OnCommand(33088));
    EXPECT_EQ(activeAtRun, map);
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
}

} // namespace

namespace {

TEST_F(DatabaseCommandsTest, NewDatabaseOfAToolOpensOnOkOnly)
{
    ASSERT_NE(Open(MakeDatabase(QStringLiteral("a.zdb"))), nullptr);
    const QString out = MakeDatabase(QStringLiteral("out.zdb"));
    // False has to come first: the window opened by the successful run stays open, and a later
    // check that no window exists would fail.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        zr::SetDatabaseTool(33507, [&](zr::ZrDatabaseToolContext& c) {
            // Set in both runs, so a path alone is not enough; the tool must also return true for
            // the file to be opened.
            c.openAfter = out;
            return ok;
        });
        EXPECT_TRUE(frame->OnCommand(33507));
        EXPECT_EQ(WindowOf(out) != nullptr, ok);
    }
}

TEST_F(DatabaseCommandsTest, ArrayProfileCurveWantsAMapFirst)
{
    ASSERT_NE(Open(MakeDatabase(QStringLiteral("a.zdb"))), nullptr);
    HookColumnAdder(33304, true);
    int openMapRuns = 0;
    bool openerFindsMap = false;
    frame->UnregisterCommand(zr::kCmdOpenMap);
    // Replaces Open Map with a counter that shows a map only when told to. This lets the test play
    // both a user who cancels and one who picks a file.
    frame->RegisterCommand(zr::kCmdOpenMap, [&] {
        ++openMapRuns;
        if (openerFindsMap)
            Activate(Add(zr::ZrDocKind::Map, folder + QStringLiteral("m.map")));
    });
    // No map, and Open Map shows none: nothing runs.
    EXPECT_TRUE(frame->OnCommand(33304));
    EXPECT_EQ(openMapRuns, 1);
    EXPECT_EQ(runs, 0);
    // A grid window counts as a shown map: Open Map is not offered.
    frametest::FakeFrame* grid = Add(zr::ZrDocKind::Map, folder + QStringLiteral("g.grd"), zr::kMapFrameGrid);
    EXPECT_TRUE(frame->OnCommand(33304));
    EXPECT_EQ(openMapRuns, 1);
    EXPECT_EQ(runs, 1);
    // The grid window would satisfy the next run as well, so it is closed and deleted to bring
    // back the state without any map.
    grid->close();
    delete grid;
    // Open Map shows one: the tool runs on the database.
    ASSERT_EQ(frame->FindGridFrame(0), nullptr);
    openerFindsMap = true;
    EXPECT_TRUE(frame->OnCommand(33304));
    EXPECT_EQ(openMapRuns, 2);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, WindowOf(folder + QStringLiteral("a.zdb"))->GetDataBase());
}

} // namespace

namespace {

TEST_F(DatabaseCommandsTest, OpenLinesListFollowsTheRefresh)
{
    struct Case {
        int id;
        bool ok;
        bool listed;
    };
    // `listed` is whether the open line list must show the line the tool adds. The tool adds one
    // whatever it returns, so the row count rises by 1 or stays as it was.
    const Case cases[] = {
        {33155, false, true},  // split by polygon: list also when cancelled
        {33340, true, true},   // MT EDI import: on OK
        {33340, false, false},
        {32933, true, true},   // merge lines: the refresh also lists
        {33153, true, false},  // collate lines: the tool's own
    };
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    CDlgLineList* list = CDlgLineList::Open(w->GridView(), w->GridView()->GetGrid());
    ASSERT_NE(list, nullptr);
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Takes in lines that earlier cases added without a list refresh, such as 33340 with
        // false. Without this the next refresh would add them too and the difference would exceed
        // 1.
        list->RefreshList();
        const int before = list->RowCount();
        ASSERT_EQ(before, w->GetDataBase()->GetLineCount());
        zr::SetDatabaseTool(c.id, [&](zr::ZrDatabaseToolContext& t) {
            ++added;
            // `added` grows with every run, giving 9001, 9002 and so on, so no line number is used
            // twice in the shared database. A negative result would mean that no line was added.
            EXPECT_GE(t.db.AddLine(3, QStringLiteral("L"), QStringLiteral("%1").arg(9000 + added)), 0);
            return c.ok;
        });
        EXPECT_TRUE(frame->OnCommand(c.id));
        EXPECT_EQ(list->RowCount(), before + (c.listed ? 1 : 0));
    }
}

} // namespace
