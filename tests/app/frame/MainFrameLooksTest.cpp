// The main frame as the user sees it: images and tips of the toolbar
// buttons, disabled entries in every look, pane widths and captions, the
// status bar at narrow and wide windows, the program's icon.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

#include "FrameTestSupport.h"
#include "app/CAboutDlg.h"
#include "app/ZoralMenuBar.h"
#include "app/ZrMenuRows.h"
#include <QToolButton>
#include "app/commands/ZrCommandDispatcher.h"
#include "app/resources/ZrIcons.h"

namespace frame_looks_tests {

// Checks what a running CMainFrame puts on screen: icons, tips, palettes, widths, captions and
// menu rows. A test either makes the toolbars and panes on the fixture's frame or calls Remake,
// which replaces that frame with one in a chosen language and size. Show, resize and relayout are
// queued by Qt, so Settle has to run before window geometry is read. Text is measured with the
// font metrics of the widget that draws it, so the limits follow the font in use. Pointers taken
// from the frame do not outlive the next Remake.
constexpr int kBars[] = {150, 230, 462, 331, 382, 337};
constexpr int kPanes[] = {32817, 33052, 32775, 33071, 33547};

class MainFrameLooksTest : public frametest::FrameTest {
protected:
    // A frame in the given language, at the given size, with its toolbars
    // and panes made (as the first project makes them).
    void Remake(int language, int width, int height)
    {
        // Destroys the old frame first. Assigning the new one alone would build it while the old
        // still exists, so two main frames would be alive at once.
        frame.reset();
        // The language is set before the frame is constructed, so that texts made while building
        // menus, bars and panes already come out in it.
        zr::SetLanguage(language);
        frame = std::make_unique<CMainFrame>();
        // A failed ASSERT returns from this helper only, and the calling test goes on with a frame
        // that was neither sized nor shown.
        ASSERT_TRUE(frame->OnCreate());
        ASSERT_TRUE(frame->CreateToolbarsAndPanes());
        frame->resize(width, height);
        frame->show();
        Settle();
    }
    void Settle()
    {
        // Handling a show or resize event can queue further layout requests, hence several passes.
        // Nothing here waits for time to pass, so work started by a later timer is not covered.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QLabel* MessagePane() const { return frame->statusBar()->findChild<QLabel*>("StatusMessagePane"); }
    QLabel* StatusPane(int id) const
    {
        // The name is built from the pane's id, not its index: 33276 looks for "StatusPane33276".
        // Indexes 1, 2 and 3 of SetPaneText belong to the ids 33276, 33277 and 33278.
        return frame->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPane%1").arg(id));
    }
};

TEST_F(MainFrameLooksTest, EveryToolbarButtonHasAnImageAndATip)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    int buttons = 0;
    for (int resource : kBars) {
        QToolBar* bar = frame->ToolBar(resource);
        ASSERT_NE(bar, nullptr) << resource;
        for (QAction* action : bar->actions()) {
            // Separators are actions in the same list; they carry no image or tip of their own and
            // would also spoil the count.
            if (action->isSeparator())
                continue;
            ++buttons;
            SCOPED_TRACE(resource);
            SCOPED_TRACE(action->text().toStdString());
            EXPECT_FALSE(action->icon().isNull());
            // An icon can be non-null while its image fails to load, so a pixmap is asked for as
            // well.
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << "the image loads";
            const QString tip = action->toolTip();
            EXPECT_FALSE(tip.trimmed().isEmpty());
            // A tooltip draws '&' as it stands, so a mnemonic marker carried over from menu text
            // would be visible to the user.
            EXPECT_FALSE(tip.contains('&')) << tip.toStdString();
        }
    }
    // Total over the six bars in kBars, with an action counted once for each bar that holds it.
    // Adding or removing a button means changing this number.
    EXPECT_EQ(buttons, 53);
}

TEST_F(MainFrameLooksTest, ButtonsTakeTheToolbarsTipsAndTheirOwnImages)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    zr::ZrCommandDispatcher* d = frame->Dispatcher();
    const struct {
        int id;
        const char* tip;
        const char* themeName;  // empty: one of the program's own images
    } cases[] = {
        {33081, "Save All", "document-save-all"},  // menu text "&Save": the bar's tip wins
        {33076, "Save", "document-save"},           // no menu text at all
        {57635, "Cut", "edit-cut"},
        {32993, "Zoom in", "zoom-in"},
        {33241, "Align Left", "align-horizontal-left"},
        {33092, "Previous Line", "go-previous"},
        {32868, "New Database", ""},
        {33223, "Last Grid", ""},
        {33250, "Set Uniform Size", ""},
        {33159, "Distance Measurement", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QAction* action = d->Action(c.id);
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tip));
        EXPECT_TRUE(zr::HasOwnCommandIcon(c.id));
        // The branch reads the first character of themeName, so a row must hold a string here and
        // never a null pointer.
        if (*c.themeName)
            EXPECT_EQ(action->icon().name(), QString::fromUtf8(c.themeName)) << "from the icon theme";
        else
            EXPECT_TRUE(action->icon().name().isEmpty()) << "the program's own image";
    }
    // Every button of the titled bars has an image chosen for it, none the
    // plain stand-in.
    const QIcon standIn = zr::OwnIcon("command");
    // Four of the six bars in kBars; 462 and 337 are not held to this rule.
    for (int resource : {150, 230, 331, 382}) {
        for (QAction* action : frame->ToolBar(resource)->actions()) {
            if (action->isSeparator())
                continue;
            // QPixmap has no equality operator, while QImage compares size and pixels, so both
            // sides are converted before comparing.
            EXPECT_NE(action->icon().pixmap(16, 16).toImage(), standIn.pixmap(16, 16).toImage())
                << resource << " " << action->toolTip().toStdString();
        }
    }
}

TEST_F(MainFrameLooksTest, FieldMenuCommandsShowTheirOwnImages)
{
    // Before any project: the menus already carry them.
    const QImage standIn = zr::OwnIcon("command").pixmap(16, 16).toImage();
    const struct {
        int id;
        const char* stem;
    } cases[] = {{33322, "grid"},    {33027, "contour"}, {33146, "profile"}, {33262, "section"},
                 {33056, "scene3d"}, {33350, "voxel"},   {33465, "drillhole"}, {33157, "profile-clear"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QImage image = frame->Dispatcher()->Action(c.id)->icon().pixmap(16, 16).toImage();
        // The action's picture must equal the named one pixel by pixel. The check after it is
        // needed too: if the named picture were itself the plain one, this comparison alone would
        // still pass.
        EXPECT_EQ(image, zr::OwnIcon(c.stem).pixmap(16, 16).toImage());
        EXPECT_NE(image, standIn);
    }
    // An unknown name gives a null icon and not the "command" picture, so a misspelt stem in the
    // table above cannot match by falling back.
    EXPECT_TRUE(zr::OwnIcon("no-such-image").isNull());
}

TEST_F(MainFrameLooksTest, DisabledEntriesLookDisabledInEveryLook)
{
    QMenu menu;
    // Both entries have the same text, so their enabled state is the one thing that can make them
    // look different.
    QAction* on = menu.addAction("Gridding");
    QAction* off = menu.addAction("Gridding");
    off->setEnabled(false);
    // 12345 lies outside the run 33095 to 33105, so the palette must stay readable for a look id
    // outside that range as well.
    for (int look : {33095, 33096, 33097, 33098, 33099, 33100, 33101, 33102, 33103, 33104, 33105, 12345}) {
        SCOPED_TRACE(look);
        frame->OnApplicationLook(look);
        const QPalette pal = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            const QColor active = pal.color(QPalette::Active, role);
            const QColor disabled = pal.color(QPalette::Disabled, role);
            // qGray gives a brightness from 0 to 255. The absolute difference serves dark text on
            // light and light text on dark alike: 0 against 120 passes, 0 against 40 fails because
            // the limit itself is not enough.
            EXPECT_GT(std::abs(qGray(active.rgb()) - qGray(disabled.rgb())), 40) << role;
        }
        // And as drawn: the same text, enabled and disabled, gives two images.
        menu.setPalette(pal);
        // The menu is never shown, so it is sized by hand before it is drawn into an image and
        // asked for the places of its entries.
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        const QRect a = menu.actionGeometry(on);
        const QRect b = menu.actionGeometry(off);
        // Images of different sizes compare unequal whatever they show, so without equal sizes the
        // next check would prove nothing.
        ASSERT_EQ(a.size(), b.size());
        EXPECT_NE(image.copy(a), image.copy(b));
    }
}

TEST_F(MainFrameLooksTest, TheDarkLookTakesTheDarkIconTheme)
{
    // The dark look comes first, so the second half shows that the theme is switched back and does
    // not stay dark.
    frame->OnApplicationLook(33102);
    EXPECT_EQ(zr::IconThemeName(), "breeze-dark");
    frame->OnApplicationLook(33101);
    EXPECT_EQ(zr::IconThemeName(), "breeze");
}

TEST_F(MainFrameLooksTest, PanesOpenWideEnoughForTheirCaptionsInBothLanguages)
{
    // Language 2 has to come last: the two title checks after the loop read the frame left by the
    // final round.
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        Remake(language, 1280, 800);
        // An animated dock reaches its final place over time, which would make the widths read
        // below depend on timing.
        EXPECT_FALSE(frame->dockOptions() & QMainWindow::AnimatedDocks);
        QDockWidget* ws = frame->Pane(32817);
        ASSERT_TRUE(ws->isVisible());
        EXPECT_GE(ws->width(), 200);
        EXPECT_LE(ws->width(), 1280 / 2) << "the document area keeps most of the window";
        // This is the object name Qt itself gives the float button in a dock widget's title bar.
        // Its x position is the right limit for the caption.
        auto* floatButton = ws->findChild<QAbstractButton*>("qt_dockwidget_floatbutton");
        ASSERT_NE(floatButton, nullptr);
        // The layer panes open in the same column: each caption fits left of
        // the title buttons.
        for (int id : kPanes) {
            QDockWidget* pane = frame->Pane(id);
            const int text = pane->fontMetrics().horizontalAdvance(pane->windowTitle());
            // Four pixels are added to the caption as a margin. A caption of 150 needs the button
            // beyond 154, so 155 passes and 154 does not.
            EXPECT_LT(text + 4, floatButton->x()) << pane->windowTitle().toStdString();
            EXPECT_EQ(pane->allowedAreas(), Qt::AllDockWidgetAreas);
        }
        // The areas are compared for equality, so allowing the left edge as well would fail here.
        for (int resource : kBars)
            EXPECT_EQ(frame->ToolBar(resource)->allowedAreas(),
                      Qt::TopToolBarArea | Qt::RightToolBarArea | Qt::BottomToolBarArea);
    }
    EXPECT_EQ(frame->Pane(32817)->windowTitle(), QString::fromUtf8("主数据区"));
    EXPECT_EQ(frame->ToolBar(150)->windowTitle(), QString::fromUtf8("标准工具"));
}

TEST_F(MainFrameLooksTest, MessagePaneKeepsRoomAndFixedPanesGiveWayFirst)
{
    // The full widths 600, 580 and 150 add up to 1330. That is more than a 1280 window holds,
    // while 1920 leaves 590 for the message pane and the spacing, so full widths are expected at
    // 1920 alone.
    const struct {
        int width;
        bool fullFixedPanes;
    } sizes[] = {{800, false}, {1280, false}, {1920, true}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.width);
        Remake(1, s.width, 800);
        ASSERT_NE(MessagePane(), nullptr);
        EXPECT_GT(MessagePane()->width(), 200);
        // Every pane still shows its whole name.
        for (int id : {33276, 33277, 33278}) {
            QLabel* pane = StatusPane(id);
            EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(pane->text())) << id;
        }
        if (s.fullFixedPanes) {
            EXPECT_EQ(StatusPane(33276)->width(), 600);
            EXPECT_EQ(StatusPane(33277)->width(), 580);
            EXPECT_EQ(StatusPane(33278)->width(), 150);
        }
    }
    // Menu prompts show in the message pane.
    QAction* action = frame->Dispatcher()->Action(32868);
    action->setStatusTip("Create a new database");
    // Sends the frame the same status tip event that hovering over the menu entry would, so the
    // path to the message pane is tested without a mouse.
    action->showStatusText(frame.get());
    EXPECT_EQ(MessagePane()->text(), "Create a new database");
    // Index 0 is the message pane, and a text written there replaces the prompt still showing.
    frame->SetPaneText(0, "Ready");
    EXPECT_EQ(MessagePane()->text(), "Ready");
}

TEST_F(MainFrameLooksTest, ReadOutsShowWholeAndEveryPaneStaysInsideTheWindow)
{
    const struct {
        int language;
        const char* position;
        const char* scale;
    } languages[] = {{1, "(503712.50 , 3501234.75)m *", "Scale 1:25000"},
                     {2, "(503712.50 , 3501234.75)m *", "比例尺 1:25000"}};
    const QString longSystem = QStringLiteral("WGS 84 / UTM zone 50N + EGM2008 height, a very long system name");
    for (const auto& l : languages) {
        for (int width : {800, 1280, 1920}) {
            SCOPED_TRACE(width);
            SCOPED_TRACE(l.language);
            Remake(l.language, width, 800);
            // The prepared text goes to both the pane and its tip, and the tip is later compared
            // with this text, not with longSystem.
            const QString system = CMainFrame::CoordinateSystemPaneText(longSystem);
            frame->SetPaneText(1, system);
            frame->SetPaneTip(1, system);
            frame->SetPaneText(2, QString::fromUtf8(l.position));
            frame->SetPaneText(3, QString::fromUtf8(l.scale));
            // New texts change the size the labels ask for, so the layout has to run again after
            // the one in Remake.
            Settle();
            QStatusBar* bar = frame->statusBar();
            // Nothing is pushed past the window's edge.
            EXPECT_LE(bar->width(), frame->width());
            for (int id : {33276, 33277, 33278}) {
                QLabel* pane = StatusPane(id);
                // Moves the pane's right edge into the bar's coordinates: a pane at 700 with a
                // width of 90 ends at 790 and fits a bar of 800.
                EXPECT_LE(pane->mapTo(bar, QPoint(pane->width(), 0)).x(), bar->width()) << id;
            }
            // The position and the scale are read whole.
            for (int id : {33277, 33278}) {
                QLabel* pane = StatusPane(id);
                // contentsRect leaves out frame and margins, so this asks for more than comparing
                // the text with the pane's full width.
                EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(pane->text())) << id;
            }
            // A long system name may be shortened; its tooltip holds it whole.
            EXPECT_EQ(frame->PaneTip(1), system);
            EXPECT_GT(MessagePane()->width(), 200);
        }
    }
}

TEST_F(MainFrameLooksTest, PanesSharingAPlaceShowTheirWholeCaptionsOnTheirTabs)
{
    for (int language : {1, 2}) {
        for (int width : {1280, 1920}) {
            SCOPED_TRACE(width);
            SCOPED_TRACE(language);
            Remake(language, width, 800);
            // The workspace with the plan-map layers, as a maximised map shows them.
            frame->Pane(33052)->show();
            Settle();
            QTabBar* tabs = nullptr;
            // QMainWindow keeps the tab bars of stacked docks as its direct children, so tab bars
            // deeper in the window are not searched. The visible one with two tabs is taken for
            // the pair 32817 and 33052.
            for (QTabBar* bar : frame->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
                if (bar->isVisible() && bar->count() == 2)
                    tabs = bar;
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i) {
                const int text = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
                EXPECT_GE(tabs->tabRect(i).width(), text) << tabs->tabText(i).toStdString();
                // QRect::right() is the last pixel inside, so a tab starting at 0 with width 100
                // gives 99. A tab beyond the bar's width would be cut off or need scrolling.
                EXPECT_LE(tabs->tabRect(i).right(), tabs->width()) << tabs->tabText(i).toStdString();
            }
        }
    }
}

TEST_F(MainFrameLooksTest, StatusPanesNameWhatTheyShowUntilAWindowWritesThem)
{
    const struct {
        int language;
        const char* names[3];
    } cases[] = {{1, {"Coordinate System", "Coordinate Position", "Display Scale Bar"}},
                 {2, {"坐标系", "坐标位置", "显示比例尺"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Remake(c.language, 1280, 800);
        // Panes are counted from 1 here because 0 is the message pane, while names starts at 0.
        for (int pane = 1; pane <= 3; ++pane)
            EXPECT_EQ(frame->PaneText(pane), QString::fromUtf8(c.names[pane - 1]));
        frame->SetPaneText(1, "WGS 84");
        EXPECT_EQ(frame->PaneText(1), "WGS 84");
        // SetPaneText replaces the text alone; the tip still names the pane until SetPaneTip is
        // called.
        EXPECT_EQ(StatusPane(33276)->toolTip(), QString::fromUtf8(c.names[0]));
    }
}

TEST_F(MainFrameLooksTest, EveryTopLevelMenuIsInReachAtAnyWidth)
{
    for (int width : {640, 1280, 1920}) {
        SCOPED_TRACE(width);
        Remake(1, width, 800);
        frame->ResetModuleMenus();
        Settle();
        // The frame's menu place holds a widget of rows and not a single QMenuBar; the cast gives
        // null if anything else sits there.
        auto* rows = qobject_cast<ZrMenuRows*>(frame->menuWidget());
        ASSERT_NE(rows, nullptr);
        // Titles are gathered row by row, left to right, so the comparison after the loop catches
        // a missing, repeated or reordered menu.
        QStringList shown;
        for (int r = 0; r < rows->RowCount(); ++r) {
            QMenuBar* row = rows->Row(r);
            ASSERT_TRUE(row->isVisible());
            for (QAction* action : row->actions()) {
                const QRect g = row->actionGeometry(action);
                EXPECT_FALSE(g.isEmpty()) << action->text().toStdString();
                EXPECT_LE(g.right(), row->width()) << action->text().toStdString();
                shown << action->text().remove('&');
            }
            // Qt's own overflow button may exist without being needed, so both no button and a
            // hidden one are accepted.
            auto* overflow = row->findChild<QToolButton*>("qt_menubar_ext_button");
            EXPECT_TRUE(!overflow || overflow->isHidden()) << "nothing behind an overflow button";
        }
        EXPECT_EQ(shown, frame->MenuBar()->TopLevelTitles());
        // At this width the titles must wrap, which makes sure the checks above have really run
        // over more than one row.
        if (width == 1280) {
            EXPECT_GE(rows->RowCount(), 2);
        }
        // The rows take the menu line's place above the toolbars.
        EXPECT_LE(rows->geometry().bottom(), frame->ToolBar(150)->geometry().top());
    }
    // Back to the small menu: one row.
    frame->ResetToNoProjectMenu();
    Settle();
    auto* rows = qobject_cast<ZrMenuRows*>(frame->menuWidget());
    EXPECT_EQ(rows->RowCount(), 1);
    EXPECT_EQ(rows->Row(0)->actions().size(), 2);
}

TEST_F(MainFrameLooksTest, ProgramIconOnTheWindowAndTheAboutBox)
{
    EXPECT_FALSE(frame->windowIcon().isNull());
    EXPECT_FALSE(zr::AppIcon().pixmap(64, 64).isNull());
    CAboutDlg about;
    // Qt answers with the application's icon when a window has none of its own, so this passes
    // with either.
    EXPECT_FALSE(about.windowIcon().isNull());
    auto* icon = about.findChild<QLabel*>("AboutIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
}

} // namespace frame_looks_tests
