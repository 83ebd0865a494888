// The window-independent progress display: percentage, the pause at 100 %,
// placement over the main window, and the UI-thread rule.
#include "ProgressTestSupport.h"
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <thread>

using namespace progress_test;

class GlobalProgressTest : public ::testing::Test {
protected:
    void Show()
    {
        d.Begin(0);
        d.now += 1;
        ASSERT_TRUE(d.Step(0, 100));
        ASSERT_NE(zr::GlobalProgressDialog(), nullptr);
    }
    GlobalDisplay d;
};

TEST_F(GlobalProgressTest, PercentLabelBarAndPauseAtExactly100)
{
    Show();
    CDlgProgress* dialog = zr::GlobalProgressDialog();
    struct { int i, n; const char* label; int bar; int sleeps; } steps[] = {
        {1, 4, "24%", 24, 0},             // 24.99999: truncated
        {100, 100, "99%", 99, 0},          // i == n stays below 100: no pause
        {101, 100, "100%", 100, 1},        // exactly 100: one pause of 500 ms
        {101, 100, "100%", 100, 1},        // unchanged: no second pause
        {2, 1, "199%", 100, 1},            // past the end: full bar, true figure
        {1, 0, "100000000%", 100, 1},
        {-3, 10, "-29%", 0, 1},
    };
    for (const auto& s : steps) {
        d.now += 10;
        ASSERT_TRUE(d.Step(s.i, s.n));
        EXPECT_EQ(dialog->PercentLabel()->text(), QString::fromLatin1(s.label)) << s.i << "/" << s.n;
        EXPECT_EQ(dialog->Bar()->value(), s.bar) << s.i << "/" << s.n;
        EXPECT_EQ(int(d.sleeps.size()), s.sleeps) << s.i << "/" << s.n;
    }
    EXPECT_EQ(d.sleeps.front(), 500);
}

// The bar cannot hold a percentage past either end; a step that repeats
// such a figure must not redraw the label again (a long loop steps millions
// of times). A marker text put into the label shows whether it was touched.
TEST_F(GlobalProgressTest, RepeatedFigureOutsideTheBarIsNotRedrawn)
{
    Show();
    CDlgProgress* dialog = zr::GlobalProgressDialog();
    struct { int i, n; const char* label; } cases[] = {
        {150, 100, "149%"}, {-5, 100, "-4%"}, {7, 0, "700000000%"},
    };
    for (const auto& c : cases) {
        d.now += 10;
        ASSERT_TRUE(d.Step(c.i, c.n));
        EXPECT_EQ(dialog->PercentLabel()->text(), QString::fromLatin1(c.label));
        dialog->PercentLabel()->setText(QStringLiteral("marker"));
        d.now += 10;
        ASSERT_TRUE(d.Step(c.i, c.n));
        EXPECT_EQ(dialog->PercentLabel()->text(), QStringLiteral("marker")) << c.i << "/" << c.n;
    }
    // A figure inside the bar after one outside it is drawn as before.
    d.now += 10;
    ASSERT_TRUE(d.Step(1, 2));
    EXPECT_EQ(dialog->PercentLabel()->text(), QStringLiteral("49%"));
    EXPECT_TRUE(d.sleeps.empty());
}

TEST_F(GlobalProgressTest, CentredOnTheMainWindowAndNotOnTop)
{
    QMainWindow main;
    main.setGeometry(120, 80, 900, 500);
    main.show();
    QApplication::setActiveWindow(&main);
    SetGlobalProgressTitle(QStringLiteral("Contouring"));
    Show();
    CDlgProgress* dialog = zr::GlobalProgressDialog();
    const QRect m = main.frameGeometry();
    const QRect g = dialog->frameGeometry();
    EXPECT_EQ(g.x(), (2 * m.x() + m.width() - g.width()) / 2);
    EXPECT_EQ(g.y(), (2 * m.y() + m.height() - g.height()) / 2);
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Contouring"));
    EXPECT_EQ(zr::GlobalProgressTitle(), QStringLiteral("Contouring"));
}

#ifdef QT_NO_DEBUG
// Release builds ignore a call from another thread instead of touching the
// UI-thread state (debug builds stop on an assertion).
TEST_F(GlobalProgressTest, CallsFromAnotherThreadAreIgnored)
{
    d.Begin(0);
    d.now += 10;
    int result = -1;
    std::thread worker([&result] {
        BeginGlobalProgress(100000);
        result = StepGlobalProgress(1, 2);
        EndGlobalProgress();
    });
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(zr::IsGlobalProgressActive()) << "the worker's End was ignored";
    EXPECT_EQ(zr::GlobalProgressDialog(), nullptr) << "no widget made off the UI thread";
    ASSERT_TRUE(d.Step(1, 2)) << "the worker's Begin did not restart the delay";
    EXPECT_NE(zr::GlobalProgressDialog(), nullptr);
}
#endif
