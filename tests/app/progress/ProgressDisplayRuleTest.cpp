// The delay, cancel, text and nesting rule shared by the frame's indicator
// and the window-independent twin, run against both with a fake clock.
#include "ProgressTestSupport.h"
#include <QPointer>
#include <climits>
#include <gtest/gtest.h>
#include <ostream>

using namespace progress_test;

namespace progress_rule_test {

struct DelayCase {
    const char* name;
    int delay;
    qint64 stepAfter;   // ms after Begin
    bool shown;
};

const DelayCase kDelayCases[] = {
    {"AtStart", 500, 0, false},
    {"At400ms", 500, 400, false},
    {"ExactlyTheDelay", 500, 500, false},
    {"OneMsPastTheDelay", 500, 501, true},
    {"ZeroDelayAtOnce", 0, 0, false},
    {"ZeroDelayAfter1ms", 0, 1, true},
    {"NegativeDelay", -10, 0, true},
    {"HugeDelayDoesNotOverflow", INT_MAX, 1000000000, false},
};

using DelayParam = std::tuple<Kind, DelayCase>;

std::string DelayName(const ::testing::TestParamInfo<DelayParam>& info)
{
    return KindName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Posts a queued call and reports whether an event pump ran it.
class PumpProbe {
public:
    PumpProbe()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_ran = true; }, Qt::QueuedConnection);
    }
    bool Ran() const { return m_ran; }

private:
    QObject m_context;
    bool m_ran = false;
};

} // namespace progress_rule_test

using namespace progress_rule_test;

class ProgressDelayTest : public ::testing::TestWithParam<DelayParam> {};

TEST_P(ProgressDelayTest, DialogAppearsOnlyAfterTheDelay)
{
    const auto& [kind, c] = GetParam();
    auto display = MakeDisplay(kind);
    display->Begin(c.delay);
    display->now += c.stepAfter;
    EXPECT_TRUE(display->Step(3, 10));
    EXPECT_EQ(display->Dialog() != nullptr, c.shown);
    if (c.shown) {
        EXPECT_TRUE(display->Dialog()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, ProgressDelayTest,
                         ::testing::Combine(::testing::Values(Kind::Frame, Kind::Global),
                                            ::testing::ValuesIn(kDelayCases)),
                         DelayName);

class ProgressRuleTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { display = MakeDisplay(GetParam()); }
    // Begin with no delay and step once past it, so the dialog is up.
    void Show()
    {
        display->Begin(0);
        display->now += 1;
        ASSERT_TRUE(display->Step(0, 100));
        ASSERT_NE(display->Dialog(), nullptr);
    }
    std::unique_ptr<ProgressDisplay> display;
};

TEST_P(ProgressRuleTest, BeforeTheDelayStepsNeitherPumpNorSeeCancel)
{
    Show();
    QTest::mouseClick(display->CancelButton(), Qt::LeftButton);
    // A new Begin keeps the dialog (and its cancelled flag) on screen, but
    // within the new delay steps answer true and let no event through.
    display->Begin(500);
    PumpProbe probe;
    for (int t = 0; t <= 500; t += 50) {
        EXPECT_TRUE(display->Step(t, 500)) << "at " << t << " ms";
        display->now += 50;
    }
    EXPECT_FALSE(probe.Ran());
    ASSERT_NE(display->Dialog(), nullptr);
    EXPECT_FALSE(display->Step(1, 2)) << "past the delay the cancel is seen";
}

TEST_P(ProgressRuleTest, CancelIsStickyUntilEnd)
{
    Show();
    QTest::mouseClick(display->CancelButton(), Qt::LeftButton);
    const std::pair<int, int> steps[] = {{1, 100}, {2, 100}, {0, 0}, {5, 7}, {1000, 10}};
    for (const auto& [i, n] : steps) {
        display->now += 100;
        EXPECT_FALSE(display->Step(i, n)) << i << " of " << n;
    }
    ASSERT_NE(display->Dialog(), nullptr) << "the dialog stays until End";
    EXPECT_TRUE(display->Dialog()->isVisible());

    display->End();
    EXPECT_EQ(display->Dialog(), nullptr);
    EXPECT_TRUE(display->Step(1, 2)) << "after End steps are inert";

    Show();
    EXPECT_TRUE(display->Step(50, 100)) << "a new run starts uncancelled";
}

TEST_P(ProgressRuleTest, EscapeAndCloseBoxCancelWithoutClosing)
{
    for (int how = 0; how < 2; ++how) {
        Show();
        QDialog* dialog = display->Dialog();
        if (how == 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_TRUE(dialog->isVisible()) << how;
        display->now += 100;
        EXPECT_FALSE(display->Step(2, 100)) << how;
        display->End();
    }
}

TEST_P(ProgressRuleTest, EnterDoesNotCancel)
{
    Show();
    QTest::keyClick(display->Dialog(), Qt::Key_Return);
    display->now += 100;
    EXPECT_TRUE(display->Step(2, 100));
}

TEST_P(ProgressRuleTest, EndDestroysTheDialogAndTheTextSurvives)
{
    display->SetText(QStringLiteral("Reading lines"));
    Show();
    EXPECT_EQ(display->Dialog()->windowTitle(), QStringLiteral("Reading lines"));

    QPointer<QDialog> first = display->Dialog();
    display->End();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(display->Active());
    display->End();   // twice: harmless

    // The next run that sets no text of its own shows the same caption.
    Show();
    EXPECT_EQ(display->Dialog()->windowTitle(), QStringLiteral("Reading lines"));

    // A new text shows at once on the open dialog.
    display->SetText(QStringLiteral("Gridding"));
    EXPECT_EQ(display->Dialog()->windowTitle(), QStringLiteral("Gridding"));
}

TEST_P(ProgressRuleTest, NestedEndThroughThePumpEndsTheOuterRunToo)
{
    Show();
    QPointer<QDialog> outerDialog = display->Dialog();
    // A command dispatched by the outer run's pump runs its own operation.
    ProgressDisplay* d = display.get();
    QObject context;
    QMetaObject::invokeMethod(&context, [d] {
        d->Begin(0);
        d->now += 1;
        for (int i = 0; i < 5; ++i)
            d->Step(i, 5);
        d->End();
    }, Qt::QueuedConnection);

    display->now += 100;
    EXPECT_TRUE(display->Step(10, 100));  // this step pumps: the inner run ends
    EXPECT_TRUE(outerDialog.isNull());
    EXPECT_FALSE(display->Active());

    // The outer run goes on without a dialog and cannot be cancelled.
    for (int i = 11; i < 20; ++i) {
        display->now += 1000;
        EXPECT_TRUE(display->Step(i, 100));
    }
    EXPECT_EQ(display->Dialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, ProgressRuleTest,
                         ::testing::Values(Kind::Frame, Kind::Global),
                         [](const ::testing::TestParamInfo<Kind>& info) { return KindName(info.param); });
