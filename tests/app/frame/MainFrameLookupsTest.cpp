// Child-window lookups of the main frame: the walk order, lookups by kind and
// by path, the lists for dialogs, activation, the active database and the
// messages of commands that find nothing.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"

using frametest::FakeFrame;
using zr::ZrDocKind;

namespace frame_lookups_tests {

// Drives the main frame's lookups with FakeFrame windows whose kind, path, visibility and data the
// tests set by hand. Single lookups follow the order of activation, while the name lists follow
// the workspace order. A window just added is the active one, so the order of Add and Activate
// calls is part of each test's setup. File dialogs are answered through ZrUiScript: the answer is
// queued before the call that asks, and shown messages are read back afterwards. Databases and
// grids are only compared as pointers.
class LookupsTest : public frametest::FrameTest {};

TEST_F(LookupsTest, WalkStartsAtActiveThenMostRecentlyActivated)
{
    FakeFrame* a = Add(ZrDocKind::Database, "/p/a.zdb");
    FakeFrame* b = Add(ZrDocKind::Map, "/p/b.map");
    FakeFrame* c = Add(ZrDocKind::Section, "/p/c.zsec");
    Activate(a);
    Activate(b);
    ASSERT_EQ(frame->ActiveChildFrame(), b);
    // b was activated last and a before it. c was active when added but lost its place to both, so
    // the order is b, a, c.
    const auto order = frame->ChildFramesInZOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], c);

    EXPECT_EQ(frame->NextVisibleChildFrame(b), a);
    // The walk does not wrap around: after the last window comes null, and starting from null
    // gives null too.
    EXPECT_EQ(frame->NextVisibleChildFrame(c), nullptr);
    EXPECT_EQ(frame->NextVisibleChildFrame(nullptr), nullptr);

    a->hide();
    EXPECT_EQ(frame->NextVisibleChildFrame(b), c) << "hidden windows are stepped over";
    EXPECT_EQ(frame->NextChildFrame(b), a) << "the plain walk keeps hidden windows";
}

TEST_F(LookupsTest, NoChildWindowFindsNothing)
{
    EXPECT_EQ(frame->ActiveChildFrame(), nullptr);
    // Argument 1 asks for the window found to be activated, so this also covers having nothing to
    // activate.
    EXPECT_EQ(frame->FindDatabaseFrame(1), nullptr);
    EXPECT_EQ(frame->FindMapFrame(0), nullptr);
    EXPECT_EQ(frame->Find3DFrame(0), nullptr);
    // Both outputs start with old content, which shows that the call clears them and does not
    // merely append.
    QStringList names{"stale"};
    int index = 7;
    frame->GetOpenDatabaseNames(names, index);
    EXPECT_TRUE(names.isEmpty());
    // An empty list also comes with index 0, so a caller must look at the list before using the
    // index.
    EXPECT_EQ(index, 0);
    std::vector<ZrDataBase*> dbs{frametest::FakeDatabase(1)};
    frame->GetOpenDatabases(dbs);
    EXPECT_TRUE(dbs.empty());
}

// One window of each kind; each lookup finds only its own.
TEST_F(LookupsTest, EachKindLookupFindsItsKindOnly)
{
    FakeFrame* db = Add(ZrDocKind::Database, "/p/a.zdb");
    FakeFrame* map = Add(ZrDocKind::Map, "/p/b.map", zr::kMapFrameMap);
    // Grid and map windows share ZrDocKind::Map and differ only in the last argument, so a lookup
    // that checked the kind alone would mix them up.
    FakeFrame* grid = Add(ZrDocKind::Map, "/p/c.grd", zr::kMapFrameGrid);
    FakeFrame* sec = Add(ZrDocKind::Section, "/p/d.zsec");
    FakeFrame* s3d = Add(ZrDocKind::Scene3D, "/p/e.zr3d");
    FakeFrame* geo = Add(ZrDocKind::GeoModel, "/p/f.zgm");
    // The lookups with argument 0 all run before the active window is checked. It must still be
    // geo, the last one added; the call with 1 afterwards then moves the activation to db.
    EXPECT_EQ(frame->FindDatabaseFrame(0), db);
    EXPECT_EQ(frame->FindMapFrame(0), map);
    EXPECT_EQ(frame->FindGridFrame(0), grid);
    EXPECT_EQ(frame->FindSectionFrame(0), sec);
    EXPECT_EQ(frame->Find3DFrame(0), s3d);
    EXPECT_EQ(frame->FindGeoModelFrame(0), geo);
    EXPECT_EQ(frame->ActiveChildFrame(), geo) << "argument 0 activates nothing";
    EXPECT_EQ(frame->FindDatabaseFrame(1), db);
    EXPECT_EQ(frame->ActiveChildFrame(), db);
}

TEST_F(LookupsTest, VisibleDatabaseWinsOverHiddenOne)
{
    FakeFrame* shown = Add(ZrDocKind::Database, "/p/shown.zdb");
    // Added last, so it stands ahead of the shown one in the walk. Taking the first database found
    // without looking at visibility would return it.
    FakeFrame* hidden = Add(ZrDocKind::Database, "/p/hidden.zdb");
    hidden->hide();
    EXPECT_EQ(frame->FindDatabaseFrame(0), shown);

    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map");
    Activate(map);
    // With a map in front, the open database is brought forward, and no dialog or message is
    // needed.
    EXPECT_TRUE(frame->RequireActiveDatabase());
    EXPECT_EQ(frame->ActiveChildFrame(), shown);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

TEST_F(LookupsTest, MapLookupTakesLastActivatedAndSkipsGridInFront)
{
    FakeFrame* m1 = Add(ZrDocKind::Map, "/p/one.map");
    FakeFrame* m2 = Add(ZrDocKind::Map, "/p/two.map");
    // Activated against the order of creation, so that the result can only come from the
    // activation order.
    Activate(m2);
    Activate(m1);
    EXPECT_EQ(frame->FindMapFrame(0), m1);
    Activate(m2);
    EXPECT_EQ(frame->FindMapFrame(0), m2);

    FakeFrame* grid = Add(ZrDocKind::Map, "/p/g.grd", zr::kMapFrameGrid);
    ASSERT_EQ(frame->ActiveChildFrame(), grid);
    // The grid is now first in the walk, and the lookup goes past it to the map activated before
    // it.
    EXPECT_EQ(frame->FindMapFrame(0), m2);
    EXPECT_EQ(frame->FindGridFrame(0), grid);
}

struct PathCase {
    const char* name;
    const char* query;
    // Serves twice: as the index into the windows and as the number of the database expected with
    // that window.
    int expected;  // index of the window found, -1 none
};

// Lets GoogleTest print a case by its name instead of its raw bytes. It is found through the
// namespace of PathCase, so it has to stay beside that type.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

// The plain frame fixture has no parameter; adding the interface lets TEST_P use it, and each case
// gets a fixture of its own.
class PathLookupTest : public frametest::FrameTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathLookupTest, DatabaseByName)
{
    // The two paths differ only in case. Braced initialisers run left to right, so the second
    // window is surely added last and comes first in the walk.
    FakeFrame* frames[2] = {Add(ZrDocKind::Database, "/Survey/Area1.zdb"),
                            Add(ZrDocKind::Database, "/Survey/area1.ZDB")};
    frames[0]->database = frametest::FakeDatabase(0);
    frames[1]->database = frametest::FakeDatabase(1);
    const PathCase& c = GetParam();
    zr::ZrChildFrame* found = frame->FindDatabaseFrameByName(QString::fromUtf8(c.query));
    ZrDataBase* db = frame->GetDatabaseByName(QString::fromUtf8(c.query));
    // The window lookup and the database lookup must agree in each case, whether they find
    // something or not.
    if (c.expected < 0) {
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(db, nullptr);
    } else {
        EXPECT_EQ(found, frames[c.expected]);
        EXPECT_EQ(db, frametest::FakeDatabase(c.expected));
    }
}

// An exact match beats the walk order: "/Survey/Area1.zdb" finds window 0 although window 1 is
// walked first. Only when no spelling fits exactly does case stop counting, and then the first in
// the walk wins, so "/SURVEY/AREA1.zdb" gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathLookupTest,
    ::testing::Values(PathCase{"exact_first", "/Survey/Area1.zdb", 0},
                      PathCase{"exact_second", "/Survey/area1.ZDB", 1},
                      PathCase{"case_differs_only", "/SURVEY/AREA1.zdb", 1},
                      PathCase{"other_file", "/Survey/Area2.zdb", -1},
                      PathCase{"empty", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookupsTest, PathLookupIgnoresCaseWhenOnlyOneForm)
{
    FakeFrame* db = Add(ZrDocKind::Database, "/Survey/Line.zdb");
    db->database = frametest::FakeDatabase(3);
    // Neither query has the stored spelling, so both calls have to succeed by ignoring case.
    EXPECT_EQ(frame->FindDatabaseFrameByName("/survey/LINE.ZDB"), db);
    EXPECT_EQ(frame->GetDatabaseByName("/survey/line.zdb"), frametest::FakeDatabase(3));
}

TEST_F(LookupsTest, DatabaseByNameCountsHiddenActiveButNotOtherHidden)
{
    FakeFrame* a = Add(ZrDocKind::Database, "/p/a.zdb");
    FakeFrame* b = Add(ZrDocKind::Database, "/p/b.zdb");
    a->database = frametest::FakeDatabase(1);
    b->database = frametest::FakeDatabase(2);
    a->hide();
    // a is hidden and not active, so both lookups pass it over.
    EXPECT_EQ(frame->GetDatabaseByName("/p/a.zdb"), nullptr);
    EXPECT_EQ(frame->FindDatabaseFrameByName("/p/a.zdb"), nullptr);

    ASSERT_EQ(frame->ActiveChildFrame(), b);
    b->hide();
    ASSERT_EQ(frame->ActiveChildFrame(), b) << "hiding keeps the window active";
    // The two lookups part here: the database lookup accepts the active window even when hidden,
    // while the window lookup insists on a visible one.
    EXPECT_EQ(frame->GetDatabaseByName("/p/b.zdb"), frametest::FakeDatabase(2));
    EXPECT_EQ(frame->FindDatabaseFrameByName("/p/b.zdb"), nullptr);
    b->database = nullptr;
    b->show();
    // Null therefore has two meanings, no such window or a window holding no database, and a
    // caller cannot tell them apart.
    EXPECT_EQ(frame->GetDatabaseByName("/p/b.zdb"), nullptr) << "a window without a database";
}

TEST_F(LookupsTest, GridLookupsByName)
{
    FakeFrame* g1 = Add(ZrDocKind::Map, "/p/one.grd", zr::kMapFrameGrid);
    FakeFrame* g2 = Add(ZrDocKind::Map, "/p/two.grd", zr::kMapFrameGrid);
    // Has the path of g2 and is added after it, so it comes first in the walk and must be passed
    // over for its frame kind.
    FakeFrame* map = Add(ZrDocKind::Map, "/p/two.grd", zr::kMapFrameMap);
    g2->grid = frametest::FakeGrid(2);
    EXPECT_EQ(frame->FindGridFrameByName("/p/ONE.grd"), g1);
    EXPECT_EQ(frame->FindGridFrameByName("/p/two.grd"), g2) << "a map of the same path is no grid";
    EXPECT_EQ(frame->GetGridDataByName("/p/two.grd"), frametest::FakeGrid(2));
    EXPECT_EQ(frame->GetGridDataByName("/p/one.grd"), nullptr) << "a grid window without grid data";
    (void)map;
}

TEST_F(LookupsTest, OpenDatabaseNamesFollowTreeOrderWithActiveIndex)
{
    FakeFrame* a = Add(ZrDocKind::Database, "/p/a.zdb");
    FakeFrame* b = Add(ZrDocKind::Database, "/p/b.zdb");
    FakeFrame* c = Add(ZrDocKind::Database, "/p/c.zdb");
    a->database = frametest::FakeDatabase(1);
    b->database = frametest::FakeDatabase(2);
    c->database = nullptr;
    b->hide();
    Activate(a);
    Activate(c);
    QStringList names;
    int index = -1;
    frame->GetOpenDatabaseNames(names, index);
    EXPECT_EQ(names, (QStringList{"/p/a.zdb", "/p/c.zdb"}));
    // The index counts within the returned list, not the tree: c is third in the tree but second
    // among the shown windows, hence 1.
    EXPECT_EQ(index, 1);

    std::vector<ZrDataBase*> dbs;
    frame->GetOpenDatabases(dbs);
    // c is listed by name but has no database, so it is missing here. The two lists can differ in
    // length and must not be paired by index.
    ASSERT_EQ(dbs.size(), 1u) << "hidden and database-less windows are skipped";
    EXPECT_EQ(dbs[0], frametest::FakeDatabase(1));
}

TEST_F(LookupsTest, OpenGridNamesListTheGridCategoryWhateverTheKind)
{
    FakeFrame* grid = Add(ZrDocKind::Map, "/p/g.grd", zr::kMapFrameGrid);
    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map", zr::kMapFrameMap);
    FakeFrame* mapUnderGrid = Add(ZrDocKind::Map, "/p/x.map", zr::kMapFrameMap);
    // The list goes by workspace category, so this window is listed although its frame kind is
    // map, while the plain map is left out.
    mapUnderGrid->SetWorkspaceCategory("Grid");
    Activate(grid);
    QStringList names;
    int index = -1;
    frame->GetOpenGridNames(names, index);
    EXPECT_EQ(names, (QStringList{"/p/g.grd", "/p/x.map"}));
    EXPECT_EQ(index, 0);
    (void)map;
}

TEST_F(LookupsTest, InstalledWorkspaceOrderDecidesTheLists)
{
    FakeFrame* a = Add(ZrDocKind::Database, "/p/a.zdb");
    FakeFrame* b = Add(ZrDocKind::Database, "/p/b.zdb");
    // The function is asked with the name of a category root and answers with the windows in
    // order, nothing for other roots. It holds a and b by reference, so they must still exist
    // whenever the frame calls it.
    frame->SetWorkspaceOrder([&](const QString& root) {
        std::vector<zr::ZrChildFrame*> out;
        if (root == "Database")
            out = {b, a};
        return out;
    });
    QStringList names;
    int index = -1;
    frame->GetOpenDatabaseNames(names, index);
    EXPECT_EQ(names, (QStringList{"/p/b.zdb", "/p/a.zdb"}));
    // b was added last and is active. The installed order puts it first, so the index is 0; in
    // tree order it would be 1.
    EXPECT_EQ(index, 0);
}

TEST_F(LookupsTest, ActivationDoesNothingForActiveHiddenOrForeignWindows)
{
    FakeFrame* db = Add(ZrDocKind::Database, "/p/a.zdb");
    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map");
    Activate(db);
    // Set so that a needless switch away from db could show up in its counter.
    db->lineListOpen = true;

    Activate(db);
    EXPECT_EQ(db->lineListsClosed, 0) << "already active";

    map->hide();
    // A hidden window is not activated, and db must not be treated as left either.
    Activate(map);
    EXPECT_EQ(frame->ActiveChildFrame(), db);
    EXPECT_EQ(db->lineListsClosed, 0);

    auto* foreign = new zr::ZrChildFrame(ZrDocKind::None);
    frame->AddChildFrame(foreign);
    // db is made active again because a window was added since, and the counter is noted
    // afterwards, so that only the refused activation is measured.
    Activate(db);
    db->lineListOpen = true;
    const int before = db->lineListsClosed;
    Activate(foreign);
    EXPECT_EQ(frame->ActiveChildFrame(), db) << "not a document window";
    EXPECT_EQ(db->lineListsClosed, before);
}

TEST_F(LookupsTest, SwitchingAwayClosesTheModelDialogButLeavesTheLinesListToItsWindow)
{
    FakeFrame* db = Add(ZrDocKind::Database, "/p/a.zdb");
    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map");
    FakeFrame* geo = Add(ZrDocKind::GeoModel, "/p/g.zgm");
    Activate(db);
    db->lineListOpen = true;
    Activate(map);
    // The database window hides its list while another window is active and
    // shows it again when it returns: the frame does not close it.
    EXPECT_TRUE(db->lineListOpen);
    EXPECT_EQ(db->lineListsClosed, 0);
    EXPECT_EQ(frame->ActiveChildFrame(), map);

    Activate(geo);
    // Adding geo and then activating db has already led away from it once, so the count is
    // compared with its value here and not with zero.
    const int before = geo->displayDialogsClosed;
    Activate(map);
    EXPECT_EQ(geo->displayDialogsClosed, before + 1);
    EXPECT_EQ(map->displayDialogsClosed, 0) << "only a model window has that dialog";
}

TEST_F(LookupsTest, RequireActiveDatabaseOffersOpenDialogWithOnlyHiddenOnes)
{
    FakeFrame* hidden = Add(ZrDocKind::Database, "/p/a.zdb");
    hidden->hide();
    QStringList opened;
    // The opener reports failure on purpose and records its paths, which shows whether it was
    // called and with what.
    frame->SetDatabaseOpener([&](const QString& path) {
        opened << path;
        return false;
    });

    // Answers are queued before the call that uses them. After a cancelled dialog the opener must
    // not be called at all.
    zr::ZrUiScript::PushFileAnswer(QStringList{});  // Cancel
    EXPECT_FALSE(frame->RequireActiveDatabase());
    EXPECT_TRUE(opened.isEmpty());

    zr::ZrUiScript::PushFileAnswer(QStringLiteral("/p/new.zdb"));
    // Choosing a file is not enough: the result follows the opener, which returned false.
    EXPECT_FALSE(frame->RequireActiveDatabase()) << "the file did not open";
    EXPECT_EQ(opened, QStringList{"/p/new.zdb"});
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << "the guard says nothing itself";
}

TEST_F(LookupsTest, GetActiveDatabaseOpensOneWhenNoneIsShown)
{
    // Does what a real opener has to do for this call: adds a database window to the frame and
    // then reports success.
    frame->SetDatabaseOpener([&](const QString& path) {
        auto* f = new FakeFrame(ZrDocKind::Database, path);
        f->database = frametest::FakeDatabase(5);
        frame->AddChildFrame(f);
        return true;
    });
    zr::ZrUiScript::PushFileAnswer(QStringLiteral("/p/opened.zdb"));
    // The chosen path goes to the opener, the window it adds becomes the active one, and its
    // database is the result.
    EXPECT_EQ(frame->GetActiveDatabase(), frametest::FakeDatabase(5));
    ASSERT_NE(frame->ActiveChildFrame(), nullptr);
    EXPECT_EQ(frame->ActiveChildFrame()->GetFilePath(), "/p/opened.zdb");

    // Now there is one: no dialog, and it is activated.
    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map");
    ASSERT_EQ(frame->ActiveChildFrame(), map);
    // No further dialog answer is queued; the window opened before is found behind the map and
    // brought forward.
    EXPECT_EQ(frame->GetActiveDatabase(), frametest::FakeDatabase(5));
    EXPECT_NE(frame->ActiveChildFrame(), map);
}

TEST_F(LookupsTest, CommandMessagesWhenNothingIsOpen)
{
    zr::ZrUiScript::PushFileAnswer(QStringList{});  // the Open Database dialog: Cancel
    EXPECT_EQ(frame->RequireMapFrame(), nullptr);
    QStringList grids;
    int index = 3;
    EXPECT_FALSE(frame->RequireOpenGrids(grids, index));
    EXPECT_EQ(frame->RequireDatabase(), nullptr);
    // The messages are compared in call order, so each of the three commands must show exactly
    // one. The database command shows its message after its dialog was cancelled.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              (QStringList{"There is no map in the current project, please create or open a map!",
                           "There is no grid in the current project, please create a new or open a grid!",
                           "Please open a database!"}));
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(),
              QStringList(3, QStringLiteral("Zoral Vuzididurod Software")));
}

TEST_F(LookupsTest, CommandHelpersFindWithoutMessages)
{
    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map");
    FakeFrame* grid = Add(ZrDocKind::Map, "/p/g.grd", zr::kMapFrameGrid);
    FakeFrame* db = Add(ZrDocKind::Database, "/p/a.zdb");
    db->database = frametest::FakeDatabase(4);
    // The database window was added last and is active, so the next check can see that the map was
    // brought forward.
    EXPECT_EQ(frame->RequireMapFrame(), map);
    EXPECT_EQ(frame->ActiveChildFrame(), map) << "the map found is activated";
    QStringList grids;
    int index = -1;
    EXPECT_TRUE(frame->RequireOpenGrids(grids, index));
    EXPECT_EQ(grids, QStringList{"/p/g.grd"});
    // The map is in front at this point, yet the open database is found without a dialog.
    EXPECT_EQ(frame->RequireDatabase(), frametest::FakeDatabase(4));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    (void)grid;
}

TEST_F(LookupsTest, HidingAndShowingMapWindowsByKind)
{
    FakeFrame* m1 = Add(ZrDocKind::Map, "/p/1.map");
    FakeFrame* m2 = Add(ZrDocKind::Map, "/p/2.map");
    FakeFrame* g = Add(ZrDocKind::Map, "/p/g.grd", zr::kMapFrameGrid);
    // Maximised before hiding, so that the check on the normal state below has something to undo.
    m2->showMaximized();
    // Works on all windows of the given frame kind; the grid stays visible although it shares the
    // document kind.
    frame->HideMapWindows(zr::kMapFrameMap);
    EXPECT_TRUE(m1->isHidden());
    EXPECT_TRUE(m2->isHidden());
    EXPECT_FALSE(m2->isMaximized()) << "comes back in the normal state";
    EXPECT_FALSE(g->isHidden());
    EXPECT_EQ(m1->TreeImage(), zr::kTreeImageHidden);
    EXPECT_EQ(m2->TreeImage(), zr::kTreeImageHidden);
    // Hidden maps do not count as open for the lookup, and the visible grid does not stand in for
    // them.
    EXPECT_EQ(frame->FindMapFrame(0), nullptr);

    // The second argument is the tree image the shown windows get back in place of the hidden one.
    frame->ShowMapWindows(zr::kMapFrameMap, zr::kTreeImageMap);
    EXPECT_FALSE(m1->isHidden());
    EXPECT_FALSE(m2->isHidden());
    EXPECT_EQ(m1->TreeImage(), zr::kTreeImageMap);
    EXPECT_EQ(g->TreeImage(), 0) << "the grid was not touched";
}

TEST_F(LookupsTest, TreeSelectionOperations)
{
    FakeFrame* m1 = Add(ZrDocKind::Map, "/p/1.map");
    FakeFrame* m2 = Add(ZrDocKind::Map, "/p/2.map");
    FakeFrame* db = Add(ZrDocKind::Database, "/p/a.zdb");
    zr::ZrChildFrame* selected = nullptr;
    // The frame asks this function when it needs the selection, so changing the variable is enough
    // and nothing has to be installed again. The variable is held by reference and must outlive
    // those calls.
    frame->SetTreeSelection([&] { return selected; });

    EXPECT_FALSE(frame->CloseSelectedMapWindow()) << "no selection";
    // Returns nothing, so all this can show is that hiding without a selection does no harm.
    frame->HideSelectedMapWindow();

    selected = db;
    EXPECT_FALSE(frame->CloseSelectedMapWindow()) << "not a map window";

    Activate(m1);
    Activate(m2);
    selected = m2;
    // Unlike a plain hide(), which leaves the hidden window active, this also passes the
    // activation on. The walk is m2, m1, db, so m1 is next.
    frame->HideSelectedMapWindow();
    EXPECT_TRUE(m2->isHidden());
    EXPECT_EQ(frame->ActiveChildFrame(), m1) << "the next visible window comes forward";

    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<FakeFrame> guard(m1);
    selected = m1;
    EXPECT_TRUE(frame->CloseSelectedMapWindow());
    // A closed window is deleted through a posted event, and no event loop runs in the test, so
    // these events are sent by hand. Until then the object still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(LookupsTest, ClosedWindowsLeaveTheWalk)
{
    FakeFrame* a = Add(ZrDocKind::Map, "/p/a.map");
    FakeFrame* b = Add(ZrDocKind::Map, "/p/b.map");
    EXPECT_TRUE(b->CloseFrame());
    // The deletion has to be complete before the walk is read, since the point is that no trace of
    // b remains in it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto order = frame->ChildFramesInZOrder();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], a);
    EXPECT_EQ(frame->FindMapFrame(0), a);
}

TEST_F(LookupsTest, CrosshairCursorIsSetAndCleared)
{
    // Override cursors belong to the whole application, so one left behind by another test would
    // falsify the checks below.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    frame->SetCrosshairCursor(1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // In a 32 by 32 image the pixels run from 0 to 31 and the middle lies between 15 and 16, so
    // (15, 15) is a central pixel.
    EXPECT_EQ(cursor->hotSpot(), QPoint(15, 15));
    EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32));
    // Qt keeps override cursors on a stack and each one needs its own restore. A second call must
    // not push another, or the single clear below would leave one in place.
    frame->SetCrosshairCursor(1);
    frame->SetCrosshairCursor(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "set twice, cleared once";
    EXPECT_EQ(frame->CrosshairCursor(), 0);
}

} // namespace frame_lookups_tests
