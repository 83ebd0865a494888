// How document windows come up and are found: the place and size of a new
// window, the Window menu's list of windows, and the status panes a window
// leaves behind when another one takes over.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>
#include <functional>
#include <utility>

#include "FrameTestSupport.h"
#include "app/ZoralMenuBar.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "app/commands/ZrCommandTable.h"

namespace frame_windows_tests {

using frametest::FakeFrame;
using zr::ZrDocKind;

class FrameWindowsTest : public frametest::FrameTest {
protected:
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The menu holding Window > Cascade, filled as when it opens.
    QMenu* OpenWindowMenu()
    {
        for (QAction* top : frame->MenuBar()->actions()) {
            QMenu* menu = top->menu();
            if (!menu)
                continue;
            for (QAction* a : menu->actions()) {
                if (zr::ZrCommandDispatcher::CommandIdOf(a) == zr::ZrCmd::kWindowCascade) {
                    emit menu->aboutToShow();
                    return menu;
                }
            }
        }
        return nullptr;
    }
    // The entries after the menu's own commands, as "text|checked".
    static QStringList Listed(const QMenu* menu)
    {
        QStringList out;
        bool past = false;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                past = true;
                continue;
            }
            if (past)
                out << a->text() + (a->isChecked() ? QStringLiteral("|x") : QStringLiteral("|"));
        }
        return out;
    }
    static QAction* Entry(const QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

TEST_F(FrameWindowsTest, TheWindowMenuListsTheShownWindowsAndActivatesTheChosenOne)
{
    frame->ResetModuleMenus();
    QMenu* menu = OpenWindowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Listed(menu).isEmpty()) << "no window, no list";

    FakeFrame* db = Add(ZrDocKind::Database, "/p/a.zdb");
    db->setWindowTitle("a.zdb");
    FakeFrame* map = Add(ZrDocKind::Map, "/p/R&D.map");
    map->setWindowTitle("R&D.map");
    FakeFrame* hidden = Add(ZrDocKind::Map, "/p/h.map");
    hidden->setWindowTitle("h.map");
    hidden->hide();
    Activate(map);

    menu = OpenWindowMenu();
    // In opening order, numbered, the active one checked; a hidden window is
    // not listed; '&' in a name is shown as it is.
    EXPECT_EQ(Listed(menu), (QStringList{"&1 a.zdb|", "&2 R&&D.map|x"}));
    QAction* first = Entry(menu, "&1 a.zdb");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->statusTip(), QStringLiteral("/p/a.zdb"));
    first->trigger();
    EXPECT_EQ(frame->ActiveChildFrame(), db);

    // Opening the menu again lists the windows afresh, nothing twice.
    menu = OpenWindowMenu();
    EXPECT_EQ(Listed(menu), (QStringList{"&1 a.zdb|x", "&2 R&&D.map|"}));

    // A window that goes while the menu holds its entry is skipped.
    QAction* second = Entry(menu, "&2 R&&D.map");
    ASSERT_NE(second, nullptr);
    delete map;
    second->trigger();
    EXPECT_EQ(frame->ActiveChildFrame(), db);
    // Without a project the menu bar has no Window menu to fill.
    frame->ResetToNoProjectMenu();
    EXPECT_EQ(OpenWindowMenu(), nullptr);
}

TEST_F(FrameWindowsTest, ANewWindowGetsAUsableNormalPlace)
{
    const QSize minimum(100, 60);
    const int step = 20;
    const struct {
        const char* what;
        QRect area;
        QRect after;
        QRect want;
    } cases[] = {
        {"three quarters of a large area", {0, 0, 1600, 900}, {}, {0, 0, 1200, 675}},
        {"at least the usable size", {0, 0, 800, 500}, {}, {0, 0, 720, 480}},
        {"never more than the area", {0, 0, 600, 400}, {}, {0, 0, 600, 400}},
        {"one step from the active window", {0, 0, 1600, 900}, {40, 30, 500, 400}, {60, 50, 1200, 675}},
        {"back to the corner at the edge", {0, 0, 1600, 900}, {420, 30, 500, 400}, {0, 0, 1200, 675}},
        {"an area not laid out yet", {0, 0, 100, 30}, {}, {0, 0, 900, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CMainFrame::NewChildGeometry(c.area, c.after, minimum, step), c.want);
    }
    // A window whose content asks for more gets it, within the area.
    EXPECT_EQ(CMainFrame::NewChildGeometry({0, 0, 1600, 900}, {}, {1300, 700}, step), QRect(0, 0, 1300, 700));
}

TEST_F(FrameWindowsTest, AfterCascadeANewWindowOpensNormalAndUsable)
{
    frame->resize(1280, 800);
    Settle();
    FakeFrame* a = Add(ZrDocKind::Database, "/p/a.zdb");
    EXPECT_TRUE(a->isMaximized()) << "the first window opens maximised";
    FakeFrame* b = Add(ZrDocKind::Map, "/p/b.map");
    EXPECT_TRUE(b->isMaximized()) << "beside a maximised window";
    const QSize area = frame->MdiArea()->viewport()->size();
    const QSize usable(std::min(area.width(), CMainFrame::kUsableChildSize.width()),
                       std::min(area.height(), CMainFrame::kUsableChildSize.height()));
    // Restored from maximised (the close box, the tree's Display), a window
    // comes back at a usable size, not at its title bar.
    b->showNormal();
    EXPECT_GE(b->width(), usable.width());
    EXPECT_GE(b->height(), usable.height());
    b->showMaximized();

    ASSERT_TRUE(frame->OnCommand(zr::ZrCmd::kWindowCascade));
    Settle();
    ASSERT_FALSE(frame->ActiveChildFrame()->isMaximized());
    const QRect before = frame->ActiveChildFrame()->geometry();

    FakeFrame* c = Add(ZrDocKind::Map, "/p/c.map");
    Settle();
    EXPECT_EQ(frame->ActiveChildFrame(), c);
    EXPECT_FALSE(c->isMaximized()) << "the windows stay as the user arranged them";
    EXPECT_GE(c->width(), usable.width());
    EXPECT_GE(c->height(), usable.height());
    EXPECT_GT(c->y(), before.y()) << "one step down from the active one";
    EXPECT_TRUE(frame->MdiArea()->viewport()->rect().contains(c->geometry()));
}

TEST_F(FrameWindowsTest, StatusPanesAreClearedWhenAnotherWindowTakesOverOrNoneIsLeft)
{
    const QStringList names = {"Coordinate System", "Coordinate Position", "Display Scale Bar"};
    auto panes = [this] { return QStringList{frame->PaneText(1), frame->PaneText(2), frame->PaneText(3)}; };
    auto tips = [this] { return QStringList{frame->PaneTip(1), frame->PaneTip(2), frame->PaneTip(3)}; };
    auto writeMapTexts = [this] {
        for (int pane = 1; pane <= 3; ++pane) {
            frame->SetPaneText(pane, QStringLiteral("map %1").arg(pane));
            frame->SetPaneTip(pane, QStringLiteral("map %1").arg(pane));
        }
    };
    FakeFrame* map = Add(ZrDocKind::Map, "/p/m.map");
    writeMapTexts();
    FakeFrame* db = Add(ZrDocKind::Database, "/p/a.zdb");
    EXPECT_EQ(panes(), names) << "a new window";
    EXPECT_EQ(tips(), names);

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"frame lookup", [&] { Activate(db); }},
        {"the area itself (a click)", [&] { frame->MdiArea()->setActiveSubWindow(db); }},
        {"the map window hidden", [&] { map->hide(); }},
    };
    for (const auto& [how, takeOver] : ways) {
        SCOPED_TRACE(how);
        map->show();
        Activate(map);
        writeMapTexts();
        takeOver();
        Settle();
        EXPECT_EQ(panes(), names);
    }
    // The focus going to a tool window or a dialog keeps the current texts.
    map->show();
    Activate(map);
    writeMapTexts();
    emit frame->MdiArea()->subWindowActivated(nullptr);
    EXPECT_EQ(frame->PaneText(2), QStringLiteral("map 2"));

    // The last window gone.
    delete db;
    delete map;
    Settle();
    EXPECT_EQ(panes(), names);
}

} // namespace frame_windows_tests
