// The frame's delayed progress indicator: percentage, placement, event
// pumping (throttle and the two pump modes), the text message form and the
// frame's lifetime.
#include "ProgressTestSupport.h"
#include "app/progress/CCtrlProgress.h"
#include <QAction>
#include <QKeyEvent>
#include <QThread>
#include <QLabel>
#include <QPointer>
#include <climits>
#include <gtest/gtest.h>
#include <ostream>

using namespace progress_test;

namespace frame_progress_test {

// One call of zr::ProgressPercent and its expected result. The value is 100 * i / (n + 0.000001),
// cut toward zero and clamped to the int range.
struct PercentCase {
    int i;
    int n;
    int percent;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PercentCase.
void PrintTo(const PercentCase& c, std::ostream* os)
{
    *os << "Step(" << c.i << ", " << c.n << ") -> " << c.percent;
}

// With n = 0 the divisor is 0.000001, so each unit of i adds 100000000: 21 gives 2100000000 and
// still fits, while 22 would give 2200000000 and becomes INT_MAX. For 1 of 1 the quotient is
// 99.9999, cut to 99, and 101 of 100 gives 100.999999, cut to 100.
const PercentCase kPercentCases[] = {
    {0, 0, 0},
    {1, 0, 100000000},               // a full bar with that number in the label
    {21, 0, 2100000000},             // the last that fits an int
    {22, 0, INT_MAX},                // beyond: clamped
    {-22, 0, INT_MIN},
    {-1, 0, -100000000},
    {5, 10, 49},                     // 49.9999995: truncated, not rounded
    {1, 1, 99},                      // i == n never reaches 100
    {100, 100, 99},
    {INT_MAX, INT_MAX, 99},
    {101, 100, 100},                 // only past n
    {2, 1, 199},
    {INT_MAX, 1, INT_MAX},
    {-5, 10, -49},                   // toward zero
    {3, -1, -300},                  // n + 0.000001 is just above -1
};

class ProgressPercentTest : public ::testing::TestWithParam<PercentCase> {};

// Key/other-widget helper: counts key presses it receives.
class KeyCounter : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

} // namespace frame_progress_test

using namespace frame_progress_test;

TEST_P(ProgressPercentTest, MatchesTheStepFormula)
{
    EXPECT_EQ(zr::ProgressPercent(GetParam().i, GetParam().n), GetParam().percent);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressPercentTest, ::testing::ValuesIn(kPercentCases));

TEST(ProgressPercent, StepNOfNIsAlways99)
{
    // The 0.000001 added to n keeps i == n below 100 % for every n.
    for (int n = 1; n < 200000; ++n)
        ASSERT_EQ(zr::ProgressPercent(n, n), 99) << n;
    // The upper end is the tight one. Near INT_MAX neighbouring doubles are about 0.00000024
    // apart, so the added 0.000001 still counts. In float it would vanish and the result would be
    // 100.
    for (int n = INT_MAX; n > INT_MAX - 200000; --n)
        ASSERT_EQ(zr::ProgressPercent(n, n), 99) << n;
}

// Uses FrameDisplay directly instead of the common interface, because these tests also need its
// frame and progress members.
class FrameProgressTest : public ::testing::Test {
protected:
    // One millisecond has to pass even with a delay of 0, since the dialog appears once the delay
    // is exceeded, not when it is reached. A failed ASSERT leaves this helper but not the calling
    // test.
    void Show()
    {
        d.Begin(0);
        d.now += 1;
        ASSERT_TRUE(d.Step(0, 100));
        ASSERT_NE(d.progress.Dialog(), nullptr);
    }
    FrameDisplay d;
};

TEST_F(FrameProgressTest, PercentLabelAndBarFollowTheSteps)
{
    Show();
    CDlgZrProgress* dialog = d.progress.Dialog();
    EXPECT_EQ(dialog->PercentLabel()->text(), QStringLiteral("0%"));
    // 1 of 4 is 24.999999 and shows 24%. The last rows go past 100% and back to 0%, so the label
    // must follow the latest step and not the highest.
    struct { int i, n; const char* label; } steps[] = {
        {1, 4, "24%"}, {2, 4, "49%"}, {3, 3, "99%"}, {4, 3, "133%"}, {1, 0, "100000000%"}, {0, 9, "0%"},
    };
    for (const auto& s : steps) {
        // The first four steps lie within 50 ms of the pump in Show, so the label has to change
        // without waiting for the next pump.
        d.now += 10;
        ASSERT_TRUE(d.Step(s.i, s.n));
        EXPECT_EQ(dialog->PercentLabel()->text(), QString::fromLatin1(s.label)) << s.i << "/" << s.n;
        EXPECT_EQ(dialog->Position(), zr::ProgressPercent(s.i, s.n));
    }
}

TEST_F(FrameProgressTest, DialogStandsOverTheFrameAndStaysOnTop)
{
    d.SetText(QStringLiteral("Import EDI File..."));
    Show();
    CDlgZrProgress* dialog = d.progress.Dialog();
    const QRect f = d.frame.frameGeometry();
    const QRect g = dialog->frameGeometry();
    // The dialog is centred across the frame, and its bottom edge sits at the frame's mid-height.
    // For a frame of 800 x 600 at (40, 30) and a dialog of 200 x 100 that means x = 40 + 400 - 100
    // = 340 and y = 30 + 300 - 100 = 230.
    EXPECT_EQ(g.x(), f.x() + f.width() / 2 - g.width() / 2);
    EXPECT_EQ(g.y(), f.y() + f.height() / 2 - g.height());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog->parentWidget(), &d.frame);
    // Being non-modal, the dialog does not block the other windows itself; whether they get input
    // during a run depends on the pump mode.
    EXPECT_FALSE(dialog->isModal());
}

TEST_F(FrameProgressTest, EventsArePumpedAtMostEvery50ms)
{
    Show();   // the first step after showing pumps at once
    // The advances add up since the last pump: 10, 40 and 49 ms do nothing, 50 pumps and starts
    // the count again. Reaching 50 ms is enough here, unlike the start delay, which must be
    // exceeded.
    struct { qint64 advance; bool pumps; } steps[] = {
        {10, false}, {30, false}, {9, false}, {1, true}, {1, false}, {48, false}, {1, true}, {500, true},
    };
    for (const auto& s : steps) {
        bool ran = false;
        QObject context;
        // A queued call runs when events are processed, so the flag tells whether Step pumped.
        QMetaObject::invokeMethod(&context, [&ran] { ran = true; }, Qt::QueuedConnection);
        d.now += s.advance;
        ASSERT_TRUE(d.Step(1, 2));
        EXPECT_EQ(ran, s.pumps) << "after +" << s.advance << " ms";
        QCoreApplication::sendPostedEvents(&context);  // leave nothing queued
    }
}

TEST_F(FrameProgressTest, PumpModeDecidesWhetherOtherWindowsGetInput)
{
    // Modes 0 and 2 deliver input to other windows during a step; mode 1 holds it back.
    struct { int mode; bool deliveredDuringStep; } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        KeyCounter other;
        other.show();
        // Set before Show, so the mode already applies to the pump in the run's first step.
        d.progress.SetText(QStringLiteral("Working"), c.mode);
        Show();
        // Posted, not sent: sendEvent would reach the widget directly and say nothing about the
        // pump.
        QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        d.now += 100;
        ASSERT_TRUE(d.Step(10, 100));
        EXPECT_EQ(other.presses, c.deliveredDuringStep ? 1 : 0) << "mode " << c.mode;

        // In mode 1 the dialog's own input still goes through: Cancel works.
        QPushButton* cancel = d.progress.Dialog()->CancelButton();
        const QPoint centre = cancel->rect().center();
        // A button clicks on the release that follows a press inside it, so both events are queued
        // for the same pump.
        QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, centre, cancel->mapToGlobal(centre),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, centre, cancel->mapToGlobal(centre),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        d.now += 100;
        EXPECT_TRUE(d.Step(20, 100)) << "this step pumps the click";
        // The cancel is seen by the step after the one that pumped the click. The clock has not
        // moved in between, so the answer does not wait for the next pump.
        EXPECT_FALSE(d.Step(21, 100)) << "mode " << c.mode;

        // Held input is not lost: End hands it back to the ordinary loop.
        d.End();
        QCoreApplication::processEvents();
        // One press in every mode: modes 0 and 2 must not deliver it a second time, and mode 1
        // must deliver it now.
        EXPECT_EQ(other.presses, 1) << "mode " << c.mode;
    }
    d.progress.SetText(QString(), 0);
}

TEST_F(FrameProgressTest, ShortcutsOfOtherWindowsAreHeldInDialogOnlyMode)
{
    d.progress.SetText(QStringLiteral("Working"), 1);
    Show();
    int triggered = 0;
    QAction action(&d.frame);
    QObject::connect(&action, &QAction::triggered, [&triggered] { ++triggered; });
    // The receiver is a QAction and not a widget, so holding back only the key events of widgets
    // would let this shortcut run a command in the middle of the operation.
    QCoreApplication::postEvent(&action, new QShortcutEvent(QKeySequence(Qt::CTRL | Qt::Key_W), 0));
    d.now += 100;
    ASSERT_TRUE(d.Step(1, 2));
    EXPECT_EQ(triggered, 0);
    // The held shortcut is handed back by End and triggers in the ordinary event processing below,
    // once.
    d.End();
    QCoreApplication::processEvents();
    EXPECT_EQ(triggered, 1);
}

TEST_F(FrameProgressTest, TextAndPumpModeSurviveEnd)
{
    d.progress.OnProgressText("Load File /data/a.zdb ...", 1);
    Show();
    EXPECT_EQ(d.progress.Dialog()->windowTitle(), QStringLiteral("Load File /data/a.zdb ..."));
    d.End();
    EXPECT_EQ(d.progress.Text(), QStringLiteral("Load File /data/a.zdb ..."));
    EXPECT_EQ(d.progress.PumpModeValue(), 1);
    // Unlike the caption and the pump mode, the delay does not outlive the run.
    EXPECT_EQ(d.progress.Delay(), 0);

    // The message form copies its text; null is an empty caption.
    QByteArray buffer("Gridding");
    d.progress.OnProgressText(buffer.constData(), 0);
    // Overwrites the caller's buffer after the call. Had the indicator kept the pointer, its text
    // would now be a row of x.
    buffer.fill('x');
    EXPECT_EQ(d.progress.Text(), QStringLiteral("Gridding"));
    d.progress.OnProgressText(nullptr, 0);
    EXPECT_TRUE(d.progress.Text().isEmpty());
    d.progress.OnProgressText("\xe5\x9b\xbe\xe5\xb9\x85", 0);  // UTF-8
    EXPECT_EQ(d.progress.Text(), QString::fromUtf8("\xe5\x9b\xbe\xe5\xb9\x85"));
}

TEST_F(FrameProgressTest, ReturnValuesOfTheOperations)
{
    // End and Step are harmless without a Begin: both answer true, and the step creates no dialog.
    EXPECT_TRUE(d.progress.End()) << "End without Begin";
    EXPECT_FALSE(d.progress.IsActive());
    EXPECT_TRUE(d.progress.Step(1, 2)) << "Step while inactive";
    EXPECT_EQ(d.progress.Dialog(), nullptr);
    EXPECT_TRUE(d.progress.Begin(500));
    // Reads back as one more than requested, in line with the rule that 500 ms are not yet enough
    // and 501 are.
    EXPECT_EQ(d.progress.Delay(), 501);
    EXPECT_TRUE(d.progress.IsActive());
    EXPECT_TRUE(d.progress.SetText(QStringLiteral("x"), 0));
    EXPECT_TRUE(d.progress.End());
}

TEST(FrameProgressLifetime, FrameClosedUnderAnOpenDialog)
{
    auto frame = std::make_unique<QMainWindow>();
    frame->show();
    qint64 now = 0;
    // Declared after the frame and the clock variable it uses. The frame is nevertheless destroyed
    // first, by the reset below.
    ZrDelayedProgress progress(frame.get());
    progress.SetClock([&now] { return now; });
    progress.Begin(0);
    now = 5;
    ASSERT_TRUE(progress.Step(1, 2));
    QPointer<CDlgZrProgress> dialog = progress.Dialog();
    ASSERT_FALSE(dialog.isNull());

    // Deleting the frame also deletes the dialog, which is its child. The indicator must notice
    // that both are gone, or the next Step would use freed objects.
    frame.reset();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(progress.Dialog(), nullptr);
    // The run goes on (a step makes a dialog without a frame) and ends cleanly.
    now = 10;
    EXPECT_TRUE(progress.Step(2, 3));
    EXPECT_TRUE(progress.End());
}

TEST(FrameProgressClock, DefaultTickIsMonotonicMilliseconds)
{
    const qint64 a = zr::ZrProgressTick();
    QThread::msleep(30);
    const qint64 b = zr::ZrProgressTick();
    // The lower bound leaves some slack below the 30 ms slept. The upper one catches a wrong unit,
    // since microseconds would give about 30000.
    EXPECT_GE(b - a, 20);
    EXPECT_LT(b - a, 5000);
}
