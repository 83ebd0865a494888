// Routing of commands along the target chain, the update pass, the id range,
// busy documents, the menu bars and accelerators built from the table.
#include "app/commands/ZrCommandDispatcher.h"

#include "app/commands/ZrCommandTable.h"
#include "app/progress/ZrBusyGuard.h"
#include "platform/ui/ZrUiSeams.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace zr;

namespace cmddispatch_test {

// A target that answers a set of ids (or a range) and logs what it ran.
class FakeTarget : public ZrCommandTarget {
public:
    FakeTarget(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

    std::set<int> ids;
    // The default range 0 to -1 is empty, so a new target answers nothing until a test gives it
    // ids or a range.
    int rangeFirst = 0, rangeLast = -1;
    bool enabled = true;
    bool checkable = false;
    int checkedId = 0;
    QString text;
    // Affects OnCommand alone: the update pass still reports the id as answered, which lets a test
    // offer a command that is then refused when run.
    bool declines = false;
    const void* busyKey = nullptr;
    std::vector<int> ran;

    bool Answers(int id) const { return ids.count(id) || (id >= rangeFirst && id <= rangeLast); }
    bool OnCommand(int id) override
    {
        if (!Answers(id) || declines)
            return false;
        // Recorded after the refusal check, so ran and the shared log hold just the commands that
        // were really carried out.
        ran.push_back(id);
        if (m_log) m_log->push_back(m_name);
        return true;
    }
    bool OnUpdateCommand(int id, ZrCommandState& state) override
    {
        if (!Answers(id))
            return false;
        state.enabled = enabled;
        state.checkable = checkable;
        state.checked = id == checkedId;
        state.text = text;
        return true;
    }
    // Null unless a test or Chain sets it, which marks the target as tied to no document.
    const void* CommandBusyKey() const override { return busyKey; }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// A frame-like chain: view, document, child frame, main frame, application.
struct Chain {
    // The targets keep pointers to this log and to documentKey, so a Chain has to stay where it
    // was built; a copy would still write to the original's log.
    std::vector<std::string> log;
    FakeTarget view{"view", &log}, doc{"doc", &log}, child{"child", &log}, frame{"frame", &log}, app{"app", &log};
    int documentKey = 0;  // the document's identity for the busy guard

    Chain()
    {
        // Frame and app keep a null key, so a busy document blocks the first three targets and
        // leaves these two usable.
        view.busyKey = doc.busyKey = child.busyKey = &documentKey;
    }
    // The null in second place is deliberate: a command that gets past the view has to cross an
    // empty slot, as when a link of the chain is absent.
    std::vector<ZrCommandTarget*> Targets() { return {&view, nullptr, &doc, &child, &frame, &app}; }
    // Compares addresses because a target's name is private. An unknown name gives null, which the
    // route test would dereference, so its cases must use these five names.
    FakeTarget* ByName(const std::string& n)
    {
        for (FakeTarget* t : {&view, &doc, &child, &frame, &app})
            if (n == (t == &view ? "view" : t == &doc ? "doc" : t == &child ? "child" : t == &frame ? "frame" : "app"))
                return t;
        return nullptr;
    }
};

class ZrCommandDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dispatcher = std::make_unique<ZrCommandDispatcher>();
        dispatcher->SetUpdateInterval(0);
        // The chain is read anew on each call, so a test can change ids, flags or texts after
        // SetUp and the next routing or update sees them.
        dispatcher->SetChainProvider([this] { return chain.Targets(); });
    }
    Chain chain;
    // Declared after chain, so it is destroyed before the targets that its provider hands out.
    std::unique_ptr<ZrCommandDispatcher> dispatcher;
};

QStringList Titles(const QMenuBar& bar)
{
    QStringList titles;
    for (QAction* a : bar.actions())
        titles.append(a->text());
    return titles;
}

// The title must match exactly, with its ampersand marks. Null means either no such title or an
// entry without a menu.
QMenu* SubMenu(QMenuBar& bar, const QString& title)
{
    for (QAction* a : bar.actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Searches the direct entries only; a nested item is reached by calling this again on the
// sub-menu's own menu.
QAction* ItemByText(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// ---- routing order -----------------------------------------------------

struct RouteCase {
    // The order in this list has no effect, since the targets' places in the chain decide who runs
    // the command.
    std::vector<std::string> answering;  // targets that answer the id
    std::string expected;                // who runs it ("" nobody)
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << "answering:";
    for (const auto& a : c.answering) *os << a << ",";
    *os << " runs:" << (c.expected.empty() ? "nobody" : c.expected);
}

class ZrCommandDispatcherRouteTest : public ZrCommandDispatcherTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(ZrCommandDispatcherRouteTest, FirstAnsweringTargetRunsTheCommand)
{
    const int id = 32962;
    for (const auto& name : GetParam().answering)
        chain.ByName(name)->ids.insert(id);

    const bool ran = dispatcher->Execute(id);
    EXPECT_EQ(ran, !GetParam().expected.empty());
    const std::vector<std::string> expectedLog =
        GetParam().expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{GetParam().expected};
    // Comparing the whole log also proves that no later target ran the command a second time.
    EXPECT_EQ(chain.log, expectedLog);

    // The update pass must agree with Execute: the action is enabled exactly when some target
    // answers the id.
    dispatcher->UpdateActions();
    EXPECT_EQ(dispatcher->Action(id)->isEnabled(), !GetParam().expected.empty());
}

INSTANTIATE_TEST_SUITE_P(Chain, ZrCommandDispatcherRouteTest, ::testing::Values(
    RouteCase{{"view", "doc", "child", "frame", "app"}, "view"},
    RouteCase{{"doc", "frame", "app"}, "doc"},
    RouteCase{{"child", "frame"}, "child"},
    RouteCase{{"frame", "app"}, "frame"},
    RouteCase{{"app"}, "app"},
    RouteCase{{}, ""}));

TEST_F(ZrCommandDispatcherTest, AnsweringButDisabledTargetStopsTheRouting)
{
    // The view answers and disables; the frame would run it, but the first
    // answer holds, as for a menu entry the active view greys out.
    chain.view.ids = {57634};
    chain.view.enabled = false;
    chain.frame.ids = {57634};
    EXPECT_FALSE(dispatcher->Execute(57634));
    EXPECT_TRUE(chain.log.empty());
    // The state has to be the view's disabled answer, not the enabled one the frame would give
    // further down the chain.
    EXPECT_FALSE(dispatcher->QueryState(57634).enabled);
    dispatcher->Action(57634)->trigger();  // a disabled action does not even trigger
    EXPECT_TRUE(chain.log.empty());
}

TEST_F(ZrCommandDispatcherTest, DecliningTargetReportsNotHandled)
{
    chain.frame.ids = {33434};
    // The frame still answers the update, so the command counts as enabled and gets as far as
    // OnCommand, which returns false. Execute must pass that on and CommandExecuted must stay
    // silent.
    chain.frame.declines = true;
    int executed = 0;
    QObject::connect(dispatcher.get(), &ZrCommandDispatcher::CommandExecuted, [&](int) { ++executed; });
    EXPECT_FALSE(dispatcher->Execute(33434));
    EXPECT_EQ(executed, 0);
    chain.frame.declines = false;
    EXPECT_TRUE(dispatcher->Execute(33434));
    EXPECT_EQ(executed, 1);
}

TEST_F(ZrCommandDispatcherTest, ActionsAreDisabledUntilATargetAnswers)
{
    // Both actions are created while no target answers, so they have to start disabled without an
    // update pass.
    QAction* print = dispatcher->Action(57607);
    QAction* info = dispatcher->Action(33434);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(info->isEnabled());
    chain.frame.ids = {33434};
    dispatcher->UpdateActions();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(info->isEnabled());
    // An action that was enabled must also go back to disabled once its target stops answering.
    chain.frame.ids.clear();
    dispatcher->UpdateActions();
    EXPECT_FALSE(info->isEnabled());

    // Triggering goes through the same routing.
    chain.frame.ids = {33434};
    dispatcher->UpdateActions();
    info->trigger();
    EXPECT_EQ(chain.frame.ran, std::vector<int>{33434});
}

TEST_F(ZrCommandDispatcherTest, UpdateStateShowsCheckAndText)
{
    chain.frame.ids = {ZrCmd::kMainDataArea};
    chain.frame.checkable = true;
    chain.frame.checkedId = ZrCmd::kMainDataArea;
    chain.frame.text = "Changed";
    QAction* action = dispatcher->Action(ZrCmd::kMainDataArea);
    dispatcher->UpdateActions();
    EXPECT_TRUE(action->isCheckable());
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(action->text(), "Changed");

    // The second pass checks that nothing sticks: the mark goes away, and an empty text in the
    // state means the table's text, not a blank entry.
    chain.frame.checkedId = 0;
    chain.frame.text.clear();
    dispatcher->UpdateActions();
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(action->text(), "Main Data Area");  // back to the table's text
}

TEST_F(ZrCommandDispatcherTest, LookRangeIsOneEntryWithARadioMark)
{
    chain.frame.rangeFirst = ZrCmd::kLookFirst;
    chain.frame.rangeLast = ZrCmd::kLookLast;
    chain.frame.checkable = true;
    chain.frame.checkedId = 33101;

    EXPECT_TRUE(dispatcher->Execute(33102));
    EXPECT_TRUE(dispatcher->Execute(33105));  // in the range, though no menu offers it
    dispatcher->UpdateActions();
    // Qt itself checks a checkable action when it is triggered, which would move the mark to
    // 33098. The frame still reports 33101, and the loop below expects the mark there although the
    // test runs no further update pass.
    dispatcher->Action(33098)->trigger();
    EXPECT_EQ(chain.frame.ran, (std::vector<int>{33102, 33105, 33098}));

    // The radio mark follows the frame's answer, not the last click.
    for (int id = ZrCmd::kLookFirst; id <= ZrCmd::kLookLast; ++id) {
        QAction* a = dispatcher->Action(id);
        ASSERT_NE(a->actionGroup(), nullptr);
        EXPECT_TRUE(a->actionGroup()->isExclusive());
        EXPECT_EQ(a->isChecked(), id == 33101) << id;
    }
    EXPECT_FALSE(dispatcher->Execute(33106));  // just past the range: nobody answers
}

TEST_F(ZrCommandDispatcherTest, BusyDocumentRefusesCommandsRoutedToIt)
{
    // Takes the place of the message boxes, so the refusals below are recorded for the test
    // instead of waiting for a user.
    ZrScriptedUi scripted;
    chain.view.ids = {32885};
    chain.child.ids = {32889};
    chain.frame.ids = {33434};
    {
        // Holds the key shared by view, document and child frame. The block ends its life before
        // the last checks, which need the document free again.
        ZrBusyGuard busy(&chain.documentKey);
        dispatcher->UpdateActions();
        EXPECT_FALSE(dispatcher->Action(32885)->isEnabled());
        EXPECT_FALSE(dispatcher->Action(32889)->isEnabled());
        EXPECT_TRUE(dispatcher->Action(33434)->isEnabled());  // the frame's own command still runs
        EXPECT_FALSE(dispatcher->Execute(32885));
        EXPECT_FALSE(dispatcher->Execute(32889));
        EXPECT_TRUE(dispatcher->Execute(33434));
        EXPECT_TRUE(chain.view.ran.empty());
        EXPECT_TRUE(chain.child.ran.empty());
        // One message for each refused Execute, 32885 and 32889. The update pass and the frame's
        // own command must not add any.
        EXPECT_EQ(ZrUiScript::ShownMessages().size(), 2);
        EXPECT_EQ(ZrUiScript::ShownMessages().value(0), ZrBusyGuard::BusyMessage());
    }
    // The actions were disabled during the busy time, so a new update pass is needed before they
    // show as enabled.
    dispatcher->UpdateActions();
    EXPECT_TRUE(dispatcher->Action(32885)->isEnabled());
    EXPECT_TRUE(dispatcher->Execute(32885));
    EXPECT_EQ(chain.view.ran, std::vector<int>{32885});
}

TEST_F(ZrCommandDispatcherTest, ActionsCarryTableTextPromptAndKeys)
{
    struct Case { int id; const char* text; const char* tip; };
    // The tip is the menu text made plain: "Black(&L)" loses its bracketed key, "&New Project" its
    // mark, "Print && Preview" keeps one ampersand and "Wiring " drops the trailing space. An id
    // the table does not know still gets an action, with empty texts.
    const Case cases[] = {
        {33102, "Black(&L)", "Black"},
        {57609, "Print && Preview", "Print & Preview"},
        {32869, "&New Project", "New Project"},
        {33584, "Wiring ", "Wiring"},
        {32805, "Customize controls and menus.", "Customize controls and menus."},
        {54321, "", ""},  // an id outside the table, e.g. a toolbar button of a view
    };
    for (const Case& c : cases) {
        QAction* a = dispatcher->Action(c.id);
        ASSERT_NE(a, nullptr);
        // Asking twice must return the same object, since menus, accelerators and tests all rely
        // on sharing one action's state.
        EXPECT_EQ(a, dispatcher->Action(c.id)) << "one action per id";
        EXPECT_EQ(a->text(), QString::fromUtf8(c.text)) << c.id;
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.tip)) << c.id;
    }
    // The copy command carries two key sequences, so the test looks for each in the list rather
    // than at a single shortcut.
    const auto copyKeys = dispatcher->Action(ZrCmd::kEditCopy)->shortcuts();
    EXPECT_TRUE(copyKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_C)));
    EXPECT_TRUE(copyKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Insert)));

    QWidget window;
    dispatcher->InstallAccelerators(&window);
    dispatcher->InstallAccelerators(&window);  // twice adds nothing twice
    std::set<int> ids;
    for (QAction* a : window.actions()) ids.insert(a->property("zrCommandId").toInt());
    EXPECT_EQ(ids, (std::set<int>{57669, 57634, 57635, 57637, 57643, 57600, 57670, 57680, 57681}));
    // The set above would hide duplicates, so the plain count is what proves that the second
    // installation added nothing.
    EXPECT_EQ(window.actions().size(), 9);
}

TEST_F(ZrCommandDispatcherTest, MenuBarsFollowTheTable)
{
    QMenuBar bar;
    dispatcher->FillMenuBar(&bar, ZrCommandTable::kMenuNoProject);
    EXPECT_EQ(Titles(bar), (QStringList{"&Project", "Help"}));

    // Filling a bar that already has menus must replace them: 26 titles are expected, not 28 with
    // the two from before.
    dispatcher->FillMenuBar(&bar, ZrCommandTable::kMenuProject);
    const QStringList titles = Titles(bar);
    ASSERT_EQ(titles.size(), 26);
    EXPECT_EQ(titles.first(), "File");
    EXPECT_EQ(titles.last(), "TEM");

    // Sub-menus nest as the table says; items share the id's action.
    QMenu* view = SubMenu(bar, "View");
    ASSERT_NE(view, nullptr);
    QAction* looks = ItemByText(view, "App Appearance(&A)");
    ASSERT_NE(looks, nullptr);
    ASSERT_NE(looks->menu(), nullptr);
    QAction* office2007 = ItemByText(looks->menu(), "Office 2007(&7)");
    ASSERT_NE(office2007, nullptr);
    ASSERT_NE(office2007->menu(), nullptr);
    // Comparing pointers, not texts, shows that the menu entry is the id's shared action, so its
    // state and mark follow the update pass.
    EXPECT_EQ(ItemByText(office2007->menu(), "Black(&L)"), dispatcher->Action(33102));

    // Back to the no-project bar: only its two menus remain.
    dispatcher->FillMenuBar(&bar, ZrCommandTable::kMenuNoProject);
    EXPECT_EQ(Titles(bar), (QStringList{"&Project", "Help"}));
}

TEST_F(ZrCommandDispatcherTest, ItemWithItsOwnTextRunsTheSameId)
{
    QMenuBar bar;
    dispatcher->FillMenuBar(&bar, ZrCommandTable::kMenuNoProject);
    QMenu* help = SubMenu(bar, "Help");
    ASSERT_NE(help, nullptr);
    QAction* item = ItemByText(help, "&Help Description");
    ASSERT_NE(item, nullptr);
    // An entry whose wording differs from the shared action's needs an action of its own; the
    // lines below check that it still takes its state and its routing from the same id.
    EXPECT_NE(item, dispatcher->Action(ZrCmd::kHelpFinder));  // the action's text is the other menu's
    EXPECT_FALSE(item->isEnabled());

    chain.frame.ids = {ZrCmd::kHelpFinder};
    // Emitting the signal runs the menu's update without opening a window, and no call to
    // UpdateActions is needed.
    emit help->aboutToShow();  // the update pass of a menu about to show
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(chain.frame.ran, std::vector<int>{ZrCmd::kHelpFinder});
}

TEST_F(ZrCommandDispatcherTest, RecentProjectsReplaceTheirPlaceholder)
{
    QStringList recent;
    // Captures the list by reference, so assigning to recent later is enough for the next showing
    // of the menu to pick it up.
    dispatcher->SetRecentFilesProvider([&] { return recent; });
    chain.app.rangeFirst = ZrCmd::kRecentFirst;
    chain.app.rangeLast = ZrCmd::kRecentLast;
    QMenuBar bar;
    dispatcher->FillMenuBar(&bar, ZrCommandTable::kMenuNoProject);
    QMenu* project = SubMenu(bar, "&Project");
    ASSERT_NE(project, nullptr);

    // With an empty list the placeholder stays visible but disabled.
    emit project->aboutToShow();
    QAction* placeholder = ItemByText(project, "Recent Projects");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(placeholder->isEnabled());

    recent = {"/data/a.zr", "/data/R&D.zr"};
    emit project->aboutToShow();
    emit project->aboutToShow();  // shown twice: entries are not doubled
    EXPECT_FALSE(placeholder->isVisible());
    QStringList texts;
    for (QAction* a : project->actions()) texts.append(a->text());
    // The hidden placeholder is still among the menu's actions, with the entries placed right
    // after it. Entries are numbered from 1, and the ampersand in "R&D.zr" is doubled so that it
    // shows as a character instead of marking a key.
    EXPECT_EQ(texts, (QStringList{"&New Project", "&Open Project", "Recent Projects", "&1 /data/a.zr",
                                  "&2 /data/R&&D.zr", "Clearance Project", "&Close", "&Exit"}));
    QAction* second = ItemByText(project, "&2 /data/R&&D.zr");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isEnabled());
    second->trigger();
    // The label counts from 1 but the ids count from kRecentFirst, so the entry labelled 2 runs
    // kRecentFirst + 1.
    EXPECT_EQ(chain.app.ran, std::vector<int>{ZrCmd::kRecentFirst + 1});
}

TEST_F(ZrCommandDispatcherTest, ControlMenuIsFilledEachTimeItShows)
{
    int fills = 0;
    // The filler only adds and never clears. Two showings with a single entry at the end therefore
    // prove that the menu is emptied before each fill.
    dispatcher->SetControlMenuFiller([&](QMenu* m) {
        ++fills;
        m->addAction(QStringLiteral("Standard Tools"));
    });
    QMenuBar bar;
    dispatcher->FillMenuBar(&bar, ZrCommandTable::kMenuProject);
    QAction* sub = ItemByText(SubMenu(bar, "View"), "Toolbar and Dock Window(&T)");
    ASSERT_NE(sub, nullptr);
    QMenu* control = sub->menu();
    ASSERT_NE(control, nullptr);
    emit control->aboutToShow();
    emit control->aboutToShow();
    EXPECT_EQ(fills, 2);
    ASSERT_EQ(control->actions().size(), 1);
    EXPECT_EQ(control->actions().first()->text(), "Standard Tools");
}

// A command may close the frame that owns the dispatcher (Exit, Close Project
// rebuilding the menus): nothing may touch the dispatcher afterwards.
class SelfDeletingTarget : public ZrCommandTarget {
public:
    // Points at the test's own unique_ptr, so that the command can destroy the dispatcher that is
    // running it.
    std::unique_ptr<ZrCommandDispatcher>* owner = nullptr;
    bool OnCommand(int id) override
    {
        if (id != ZrCmd::kAppExit)
            return false;
        // The dispatcher's call is still on the stack here. After OnCommand returns true it must
        // not read its members or emit its signals.
        owner->reset();
        return true;
    }
    // Leaves the state untouched; the test expects an answered command to count as enabled by
    // default.
    bool OnUpdateCommand(int id, ZrCommandState&) override { return id == ZrCmd::kAppExit; }
};

// Works without the fixture because the target needs a dispatcher it can reset, held by a local
// pointer.
TEST(ZrCommandDispatcherLifetime, CommandMayDeleteTheDispatcher)
{
    SelfDeletingTarget frame;
    auto dispatcher = std::make_unique<ZrCommandDispatcher>();
    frame.owner = &dispatcher;
    dispatcher->SetChainProvider([&] { return std::vector<ZrCommandTarget*>{&frame}; });
    // Created after the provider is set, so the action is enabled from the start without an update
    // pass.
    QAction* exitAction = dispatcher->Action(ZrCmd::kAppExit);
    ASSERT_TRUE(exitAction->isEnabled());
    // Goes through the action instead of calling Execute, so the path from Qt's signal into the
    // dispatcher has to survive the deletion too.
    exitAction->trigger();
    EXPECT_EQ(dispatcher, nullptr);
}

} // namespace cmddispatch_test
