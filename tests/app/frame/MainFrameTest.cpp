// The main frame itself: menus, toolbars and panes, status bar, looks, the
// command registry and routing chain, timers, the layer clipboard, closing
// with busy documents, and the small services.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QStyle>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "FrameTestSupport.h"
#include "app/ZoralMenuBar.h"
#include "app/ZrAppPaths.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "app/progress/ZrBusyGuard.h"
#include "app/progress/ZrDelayedProgress.h"

using frametest::FakeFrame;
using zr::ZrDocKind;

namespace frame_frame_tests {

// Each test builds on the live frame that the base fixture supplies and judges it by what can be
// observed from outside: menu titles, command states, widget visibility, timers and return values.
// Most actions go in as command ids through the dispatcher, which asks the command chain whether
// an id is enabled before running it. Toolbars and panes do not exist until CreateToolbarsAndPanes
// is called, so tests that touch them call it first. Answers to message boxes are queued in
// ZrUiScript before the action that asks, and the shown texts are read back afterwards.
class MainFrameTest : public frametest::FrameTest {
protected:
    // Asks the current frame each time instead of keeping a pointer, because some tests destroy
    // the frame and build another one halfway through.
    zr::ZrCommandDispatcher* Dispatch() { return frame->Dispatcher(); }
};

TEST_F(MainFrameTest, StartsWithMenu150AndNoToolbarsOrPanes)
{
    EXPECT_EQ(frame->MenuBar()->CurrentMenu(), 150);
    EXPECT_EQ(frame->MenuBar()->TopLevelTitles(), (QStringList{"Project", "Help"}));
    // Pending means the bars and panes are still to be made; CreateToolbarsAndPanes turns this
    // off.
    EXPECT_TRUE(frame->PanesPending());
    EXPECT_TRUE(frame->findChildren<QToolBar*>().isEmpty());
    EXPECT_TRUE(frame->findChildren<QDockWidget*>().isEmpty());
    EXPECT_TRUE(frame->Timer1Active());
    EXPECT_FALSE(frame->AutoSaveTimerActive());
    // "&Close" has no handler.
    EXPECT_FALSE(Dispatch()->QueryState(57602).enabled);
}

TEST_F(MainFrameTest, ModuleMenusDropTwoTopLevelMenusAndComeBack)
{
    frame->ResetModuleMenus();
    EXPECT_EQ(frame->MenuBar()->CurrentMenu(), 152);
    const QStringList titles = frame->MenuBar()->TopLevelTitles();
    EXPECT_EQ(titles.first(), "File");
    EXPECT_TRUE(titles.contains("Help"));
    EXPECT_FALSE(titles.contains("Conventional Electrical"));
    EXPECT_FALSE(titles.contains("TEM"));
    // The whole title list is compared after the way back, so a module menu left behind would fail
    // the test, not just a missing one.
    frame->ResetToNoProjectMenu();
    EXPECT_EQ(frame->MenuBar()->TopLevelTitles(), (QStringList{"Project", "Help"}));
}

TEST_F(MainFrameTest, DeleteMenuByNameSearchesSubMenusOnTheWayAndStopsAtFirstMatch)
{
    // The walk over this menu goes: Alpha does not match, Sub is entered and loses "&Target", then
    // "TARGET" at the top level is removed and ends the search. The later "Target" and everything
    // in After stay. A match inside a submenu therefore does not end the walk of the menu above
    // it.
    QMenu top;
    top.addAction("Alpha");
    QMenu* sub = top.addMenu("Sub");
    sub->addAction("Keep");
    sub->addAction("&Target");
    top.addAction("TARGET");
    top.addAction("Target");
    QMenu* after = top.addMenu("After");
    after->addAction("Target");

    // Neither letter case nor the ampersand of a shortcut counts: "target" finds both "&Target"
    // and "TARGET".
    EXPECT_TRUE(ZoralMenuBar::DeleteMenuByName(&top, "target"));
    QStringList texts;
    for (QAction* a : top.actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Alpha", "Sub", "Target", "After"}));
    // Has to be an ASSERT, since the next line indexes the first action.
    ASSERT_EQ(sub->actions().size(), 1);
    EXPECT_EQ(sub->actions()[0]->text(), "Keep");
    EXPECT_EQ(after->actions().size(), 1) << "menus after the match are not searched";
    // The result tells whether something was removed, so a name that is nowhere gives false.
    EXPECT_FALSE(ZoralMenuBar::DeleteMenuByName(&top, "Missing"));
}

TEST_F(MainFrameTest, ToolbarsAndPanesAreMadeOnce)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    EXPECT_FALSE(frame->PanesPending());
    // Expected state right after creation. Bar 337 is made along with the others but has no
    // caption and starts hidden.
    const struct {
        int resource;
        const char* caption;
        bool shown;
    } bars[] = {{150, "Standard Tools", true},  {230, "Map Tools", true},
                {462, "CAD Tools", true},       {331, "Line List Tools", true},
                {382, "Integrated Map Typesetting", true}, {337, "", false}};
    for (const auto& b : bars) {
        SCOPED_TRACE(b.resource);
        QToolBar* tb = frame->ToolBar(b.resource);
        ASSERT_NE(tb, nullptr);
        EXPECT_EQ(tb->windowTitle(), QString::fromUtf8(b.caption));
        // isHidden looks at the widget's own hide flag, so the answer does not depend on whether
        // the main window is on screen.
        EXPECT_EQ(!tb->isHidden(), b.shown);
    }
    // The five titled bars share one row at the top, in order.
    int lastX = -1;
    // Bar 337 is left out because it is hidden and has no place in the row. No bar may start a new
    // row, and each may start no further left than the one before it.
    for (int resource : {150, 230, 462, 331, 382}) {
        EXPECT_EQ(frame->toolBarArea(frame->ToolBar(resource)), Qt::TopToolBarArea);
        EXPECT_FALSE(frame->toolBarBreak(frame->ToolBar(resource)));
        const int x = frame->ToolBar(resource)->geometry().x();
        EXPECT_GE(x, lastX);
        lastX = x;
    }

    // Only the workspace pane 32817 starts visible; the four layer panes exist but wait for
    // ShowLayerPanes.
    const struct {
        int id;
        const char* caption;
        bool shown;
    } panes[] = {{32817, "Main Data Area", true},
                 {33052, "2D Map Layer Management Area", false},
                 {32775, "Section Map Layer Management Area", false},
                 {33071, "3D Map Layer Management Area", false},
                 {33547, "Geological Model Layer Management Area", false}};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.id);
        QDockWidget* pane = frame->Pane(p.id);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->windowTitle(), QString::fromUtf8(p.caption));
        EXPECT_EQ(!pane->isHidden(), p.shown);
    }

    // Counted before the second creation call, so that a duplicate set would show up as a larger
    // number.
    const auto barCount = frame->findChildren<QToolBar*>().size();
    const auto paneCount = frame->findChildren<QDockWidget*>().size();
    frame->HideToolbarsAndPanes();
    EXPECT_TRUE(frame->ToolBar(150)->isHidden());
    EXPECT_TRUE(frame->Pane(32817)->isHidden());
    // The second call finds the set already made and only shows it again. It brings back what is
    // shown by default, not everything: bar 337 and the layer panes remain hidden.
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    EXPECT_EQ(frame->findChildren<QToolBar*>().size(), barCount) << "no second set";
    EXPECT_EQ(frame->findChildren<QDockWidget*>().size(), paneCount);
    EXPECT_FALSE(frame->ToolBar(150)->isHidden());
    EXPECT_FALSE(frame->Pane(32817)->isHidden());
    EXPECT_TRUE(frame->Pane(33071)->isHidden()) << "layer panes stay hidden";
    EXPECT_TRUE(frame->ToolBar(337)->isHidden());
}

TEST_F(MainFrameTest, ToolbarButtonsAreTheDispatchersActions)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    // The expected order of the standard bar, where 0 stands for a separator. Any button added,
    // removed or moved in the bar needs the same change here.
    const int standard[] = {33081, 33076, 0, 32868, 32884, 0, 57635, 57634, 57637,
                            0, 2328, 2329, 0, 57607, 33273};
    const QList<QAction*> actions = frame->ToolBar(150)->actions();
    // Equal lengths are required before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(actions.size(), qsizetype(std::size(standard)));
    for (size_t i = 0; i < std::size(standard); ++i) {
        if (standard[i] == 0)
            EXPECT_TRUE(actions[qsizetype(i)]->isSeparator()) << i;
        else
            EXPECT_EQ(actions[qsizetype(i)], Dispatch()->Action(standard[i])) << i;
    }
    EXPECT_EQ(frame->ToolBar(331)->actions().size(), 5);
    EXPECT_FALSE(Dispatch()->Action(33076)->toolTip().isEmpty());
}

TEST_F(MainFrameTest, MainDataAreaTogglesTheWorkspacePane)
{
    // The command depends on the pane, so it must report disabled while the pane has not been
    // made.
    EXPECT_FALSE(Dispatch()->QueryState(33106).enabled) << "no pane before a project";
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    QDockWidget* ws = frame->Pane(32817);
    // isVisible is stricter than isHidden: it also needs the main window to be shown.
    ASSERT_TRUE(ws->isVisible());
    EXPECT_TRUE(Dispatch()->QueryState(33106).checked);
    EXPECT_TRUE(Dispatch()->Execute(33106));
    EXPECT_FALSE(ws->isVisible());
    EXPECT_FALSE(Dispatch()->QueryState(33106).checked);
    EXPECT_TRUE(Dispatch()->Execute(33106));
    EXPECT_TRUE(ws->isVisible());
}

TEST_F(MainFrameTest, StatusBarPanes)
{
    for (int id : {33276, 33277, 33278})
        EXPECT_TRUE(Dispatch()->QueryState(id).enabled) << id;
    // Index 0 is the message area and 1 to 3 are the indicators. Index 0 is written last to show
    // that it leaves the indicators alone.
    frame->SetPaneText(1, "WGS 84");
    frame->SetPaneText(2, "X: 1 Y: 2");
    frame->SetPaneText(3, "1:5000");
    frame->SetPaneText(0, "Ready");
    EXPECT_EQ(frame->PaneText(1), "WGS 84");
    EXPECT_EQ(frame->PaneText(2), "X: 1 Y: 2");
    EXPECT_EQ(frame->PaneText(3), "1:5000");
    EXPECT_EQ(frame->PaneText(0), "Ready");
    // An index past the last pane reads as an empty string.
    EXPECT_EQ(frame->PaneText(4), QString());
    // The label is found by its object name, which ends in the indicator's command id; renaming
    // the widget breaks this lookup.
    auto* pane = frame->statusBar()->findChild<QLabel*>("StatusPane33276");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->sizeHint().width(), 600);
}

TEST_F(MainFrameTest, LookIsStoredAndComesBackAfterRestart)
{
    EXPECT_EQ(frame->CurrentLook(), 33101) << "the default";
    EXPECT_TRUE(Dispatch()->QueryState(33101).checked);
    EXPECT_TRUE(Dispatch()->Execute(33102));
    EXPECT_EQ(frame->CurrentLook(), 33102);
    // The choice is written to the settings when the command runs, not when the frame closes.
    EXPECT_EQ(CMainFrame::StoredLook(), 33102);

    // The old frame is destroyed first. Without this reset, make_unique would build the new frame
    // while the old one still lived.
    frame.reset();
    frame = std::make_unique<CMainFrame>();
    // Construction alone is not enough; OnCreate must succeed before the look is checked.
    ASSERT_TRUE(frame->OnCreate());
    EXPECT_EQ(frame->CurrentLook(), 33102);
    EXPECT_TRUE(Dispatch()->QueryState(33102).checked);
    EXPECT_FALSE(Dispatch()->QueryState(33101).checked);
    EXPECT_TRUE(Dispatch()->QueryState(33102).checkable);

    // Back to the classic look, then to the default blue.
    EXPECT_TRUE(Dispatch()->Execute(33095));
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");
    EXPECT_TRUE(Dispatch()->Execute(33101));
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
}

TEST_F(MainFrameTest, StoredLookOutsideTheTableIsKeptWithoutAMark)
{
    auto settings = zr::ZrAppPaths::OpenSettings();
    // Written straight into the settings, since no command can select this number. The sync makes
    // it available to the settings object that the new frame opens.
    settings->setValue(zr::ZrAppPaths::LookKey(), 12345);
    settings->sync();
    frame.reset();
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->OnCreate());
    EXPECT_EQ(frame->CurrentLook(), 12345);
    // Covers the eleven look ids from 33095 to 33105; a fallback to the default would leave a mark
    // on 33101.
    for (int id = 33095; id <= 33105; ++id)
        EXPECT_FALSE(Dispatch()->QueryState(id).checked) << id;
}

TEST_F(MainFrameTest, RegisteredCommandsRunWhenEnabledAndOthersStayDisabled)
{
    int runs = 0;
    bool enabled = false;
    // The second function is asked on each query. It holds enabled by reference, so changing the
    // variable below is enough and nothing has to be registered again.
    frame->RegisterCommand(33434, [&] { ++runs; }, [&] { return enabled; });
    EXPECT_FALSE(Dispatch()->QueryState(33434).enabled);
    // A disabled command is refused with false and its handler is not called; the single run
    // counted below confirms it.
    EXPECT_FALSE(Dispatch()->Execute(33434));
    enabled = true;
    EXPECT_TRUE(Dispatch()->QueryState(33434).enabled);
    EXPECT_TRUE(Dispatch()->Execute(33434));
    EXPECT_EQ(runs, 1);
    frame->UnregisterCommand(33434);
    EXPECT_FALSE(Dispatch()->QueryState(33434).enabled);
    // Subsystems not built yet: present and disabled.
    for (int id : {33121, 33002, 32998, 32805})
        EXPECT_FALSE(Dispatch()->QueryState(id).enabled) << id;
    // Table entries whose handler does nothing stay enabled and run harmlessly
    // until an installer answers them: the program's processing installer
    // gives the two XYZ imports their not-available message in their place.
    for (int id : {32886, 33629}) {
        EXPECT_TRUE(Dispatch()->QueryState(id).enabled) << id;
        EXPECT_TRUE(Dispatch()->Execute(id)) << id;
        int answered = 0;
        // Registering an id that already has a table entry puts the new handler in its place.
        frame->RegisterCommand(id, [&] { ++answered; });
        EXPECT_TRUE(Dispatch()->Execute(id)) << id;
        EXPECT_EQ(answered, 1) << id;
    }
}

// A view and a document that answer one id each.
class AnsweringView : public zr::ZrView {
public:
    // Claims the id and leaves the state untouched, and Execute still runs the command, so an
    // untouched state counts as enabled.
    bool OnUpdateCommand(int id, zr::ZrCommandState&) override { return id == 40001; }
    // Returning false lets the command travel on to the next target in the chain; true ends its
    // journey here.
    bool OnCommand(int id) override
    {
        if (id != 40001)
            return false;
        ++runs;
        return true;
    }
    int runs = 0;
};

TEST_F(MainFrameTest, CommandsGoToViewDocumentFrameMainFrameApplicationInOrder)
{
    // Built by hand instead of with Add, so that the view is in place before the frame joins the
    // main frame.
    auto* f = new FakeFrame(ZrDocKind::Map, "/p/m.map");
    auto* view = new AnsweringView;
    f->SetView(view);
    frame->AddChildFrame(f);
    zr::ZrCommandTarget app;
    frame->SetApplicationTarget(&app);
    const auto chain = frame->CommandChain();
    // The size is settled first because the next lines index all five places.
    ASSERT_EQ(chain.size(), 5u);
    EXPECT_EQ(chain[0], static_cast<zr::ZrCommandTarget*>(view));
    EXPECT_EQ(chain[1], static_cast<zr::ZrCommandTarget*>(f->GetDocument()));
    EXPECT_EQ(chain[2], static_cast<zr::ZrCommandTarget*>(f));
    EXPECT_EQ(chain[3], static_cast<zr::ZrCommandTarget*>(frame.get()));
    EXPECT_EQ(chain[4], &app);

    // The view wins over the frame's table for an id both answer.
    int frameRuns = 0;
    // The main frame stands behind the view in the chain, so this handler must stay at zero runs
    // while the view answers.
    frame->RegisterCommand(40001, [&] { ++frameRuns; });
    EXPECT_TRUE(Dispatch()->Execute(40001));
    EXPECT_EQ(view->runs, 1);
    EXPECT_EQ(frameRuns, 0);

    // A busy document takes no command.
    {
        // The document is busy only as long as this guard lives, hence the block. The count stays
        // at 1, which shows that the view was not reached.
        ZrBusyGuard busy(f->GetDocument());
        EXPECT_FALSE(Dispatch()->Execute(40001));
        EXPECT_EQ(view->runs, 1);
    }
}

TEST_F(MainFrameTest, TimersAndAutoSaveSeam)
{
    int saves = 0;
    frame->SetAutoSaveHandler([&] { ++saves; });
    frame->StartAutoSaveTimer();
    EXPECT_TRUE(frame->AutoSaveTimerActive());
    QTimer* autoSave = nullptr;
    QTimer* timer1 = nullptr;
    // The two timers are told apart by interval alone: 300000 ms is five minutes, 60000 ms is one.
    // Changing either interval in the frame means changing it here. Only direct children are
    // searched, which leaves out timers owned by child widgets.
    for (QTimer* t : frame->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        if (t->interval() == 300000)
            autoSave = t;
        if (t->interval() == 60000)
            timer1 = t;
    }
    ASSERT_NE(autoSave, nullptr);
    ASSERT_NE(timer1, nullptr);
    // Fires the signal at once, and the connected code runs before the call returns, so the test
    // need not wait five minutes.
    ASSERT_TRUE(QMetaObject::invokeMethod(autoSave, "timeout", Qt::DirectConnection));
    EXPECT_EQ(saves, 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer1, "timeout", Qt::DirectConnection));
    EXPECT_EQ(saves, 1) << "timer 1 does nothing";
    frame->StopAutoSaveTimer();
    EXPECT_FALSE(frame->AutoSaveTimerActive());
}

// A copied layer item that counts how many of it exist.
class CountedItem : public ZrLayerClipItem {
public:
    // Both constructors add one and the destructor takes one away, so alive equals the number of
    // existing items.
    explicit CountedItem(int v) : value(v) { ++alive; }
    // Must be written out: a generated copy constructor would not count, and the total would fall
    // below zero once a copy died.
    CountedItem(const CountedItem& o) : ZrLayerClipItem(), value(o.value) { ++alive; }
    ~CountedItem() override { --alive; }
    std::unique_ptr<ZrLayerClipItem> Clone() const override { return std::make_unique<CountedItem>(*this); }
    int value;
    static int alive;
};
int CountedItem::alive = 0;

TEST_F(MainFrameTest, LayerClipboardHoldsCopiesThatOutliveTheSource)
{
    LayerClipboard& clip = frame->Clipboard();
    EXPECT_TRUE(clip.IsEmpty());
    {
        CountedItem source(7);
        clip.Clear();
        clip.fromMap = true;
        clip.kind = 5;
        // Only the clone goes into the clipboard. Two items exist here; the source dies at the end
        // of the block and one remains.
        clip.groups.push_back(source.Clone());
    }
    ASSERT_FALSE(clip.IsEmpty());
    EXPECT_EQ(CountedItem::alive, 1) << "the source is gone, the copy stays";
    EXPECT_EQ(static_cast<CountedItem*>(clip.groups[0].get())->value, 7);
    // The clipboard owns its items, so clearing it destroys them and brings the count back to
    // zero.
    clip.Clear();
    EXPECT_TRUE(clip.IsEmpty());
    EXPECT_EQ(CountedItem::alive, 0);
}

TEST_F(MainFrameTest, BusyDocumentWindowAndProgramRefuseToClose)
{
    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map");
    // Turns null when the window is deleted, which lets the test tell a refused close from a real
    // one without touching a dead pointer.
    QPointer<FakeFrame> guard(map);
    {
        ZrBusyGuard busy(map->GetDocument());
        EXPECT_FALSE(map->CloseFrame());
        EXPECT_FALSE(map->close());
        EXPECT_FALSE(frame->close());
        EXPECT_TRUE(frame->isVisible());
        // Three attempts, by frame call, window close and program close, give one message each.
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList(3, ZrBusyGuard::BusyMessage()));
    }
    // Without a running event loop, deferred deletions wait in the queue. Delivering them here
    // proves that the refused attempts did not schedule one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(frame->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "closing the program closes the windows";
}

TEST_F(MainFrameTest, ClosingAskedByModifiedDocumentCanBeCancelled)
{
    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map");
    map->GetDocument()->SetModifiedFlag(true);
    // Queued before the close because the question is answered from the script during that call.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

TEST_F(MainFrameTest, CloseBoxOnlyHidesDatabase3DAndModelWindows)
{
    const struct {
        ZrDocKind kind;
        bool hides;
    } cases[] = {{ZrDocKind::Database, true}, {ZrDocKind::Scene3D, true}, {ZrDocKind::GeoModel, true},
                 {ZrDocKind::Map, false},     {ZrDocKind::Section, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QPointer<FakeFrame> f(Add(c.kind, "/p/x"));
        // close returns false when the window merely hides, so the expected result is the opposite
        // of hides.
        EXPECT_EQ(f->close(), !c.hides);
        // Lets a window that really closed be deleted now; otherwise the null check below would
        // fail for Map and Section.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.hides) {
            ASSERT_FALSE(f.isNull());
            EXPECT_TRUE(f->isHidden());
            EXPECT_EQ(f->TreeImage(), zr::kTreeImageHidden);
        } else {
            EXPECT_TRUE(f.isNull());
        }
    }
}

TEST_F(MainFrameTest, ProgressIsForwarded)
{
    // The calls run in the order a long job makes them: begin, step, text, end. The progress
    // object is active only between the first and the last.
    EXPECT_EQ(frame->BeginProgress(500), 1);
    EXPECT_TRUE(frame->Progress()->IsActive());
    EXPECT_EQ(frame->StepProgress(1, 10), 1);
    EXPECT_EQ(frame->SetProgressText("Gridding", 1), 1);
    EXPECT_EQ(frame->Progress()->Text(), "Gridding");
    EXPECT_EQ(frame->EndProgress(), 1);
    EXPECT_FALSE(frame->Progress()->IsActive());
}

TEST_F(MainFrameTest, WindowArrangementAndExitCommands)
{
    FakeFrame* a = Add(ZrDocKind::Map, "/p/a.map");
    FakeFrame* b = Add(ZrDocKind::Map, "/p/b.map");
    // Measured from the viewport, the area child windows can fill, and not from the main window.
    const QRect area = frame->MdiArea()->viewport()->rect();
    EXPECT_TRUE(Dispatch()->Execute(57652));  // side by side
    EXPECT_EQ(a->height(), area.height());
    EXPECT_EQ(b->height(), area.height());
    EXPECT_NE(a->x(), b->x());
    EXPECT_TRUE(Dispatch()->Execute(57651));  // one above the other
    EXPECT_EQ(a->width(), area.width());
    EXPECT_NE(a->y(), b->y());
    EXPECT_TRUE(Dispatch()->Execute(57650));

    EXPECT_TRUE(Dispatch()->Execute(59393));
    EXPECT_FALSE(frame->statusBar()->isVisible());
    // Exit comes last because it closes the frame under test.
    EXPECT_TRUE(Dispatch()->Execute(57665));
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrameTest, LayerPanesShowAndHideTogether)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    const int layers[] = {33071, 33052, 32775, 33547};
    // The four panes are not switched one by one by the four arguments: this call shows them all
    // and the one below hides them all. Only the last two arguments differ between the calls.
    frame->ShowLayerPanes(true, false, true, false);
    for (int id : layers)
        EXPECT_FALSE(frame->Pane(id)->isHidden()) << id;
    frame->ShowLayerPanes(true, false, false, true);
    for (int id : layers)
        EXPECT_TRUE(frame->Pane(id)->isHidden()) << id;
    EXPECT_FALSE(frame->Pane(32817)->isHidden()) << "the workspace pane is not a layer pane";
}

TEST_F(MainFrameTest, ShellDeleteFile)
{
    const QString path = sandbox.File("doomed.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // 0 means deleted. 2 stands for nothing to delete, be it a file already gone, a folder or an
    // empty path.
    EXPECT_EQ(CMainFrame::ShellDeleteFile(path, true), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(CMainFrame::ShellDeleteFile(path, true), 2);
    EXPECT_EQ(CMainFrame::ShellDeleteFile(sandbox.Path(), true), 2) << "a folder is not a file";
    EXPECT_EQ(CMainFrame::ShellDeleteFile(QString(), false), 2);
}

} // namespace frame_frame_tests
