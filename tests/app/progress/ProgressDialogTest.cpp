// The two progress dialogs and the self-drawn bar.
#include "app/progress/CCtrlProgress.h"
#include "app/progress/CDlgProgress.h"
#include "app/progress/CDlgZrProgress.h"
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>
#include <ostream>

namespace progress_dialog_test {

// One row of the bar table. The name becomes part of the gtest test name, so it must be unique and
// made of letters and digits.
struct BarCase {
    const char* name;
    int pos;
    int range;
    int split;   // first column of the light grey rest, 200 px wide bar
};

// gtest prints the parameter through this operator in its messages; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const BarCase& c)
{
    return os << c.name;
}

// The split is pos * 200 / range, cut to a whole pixel and kept within 0 to 200: 30 of 100 gives
// 60, and 1 of 3 gives 66. For the position 100000000 the product is 20000000000, too large for a
// 32-bit int, and the bar must still come out full. A range of 0 must give an empty bar, not a
// division by zero.
const BarCase kBarCases[] = {
    {"Empty", 0, 100, 0},
    {"Third", 30, 100, 60},
    {"Truncates", 1, 3, 66},        // 66.67 px
    {"Full", 100, 100, 200},
    {"PastTheEndIsFull", 100000000, 100, 200},
    {"NegativeIsEmpty", -5, 100, 0},
    {"ZeroRangeIsEmpty", 1, 0, 0},
};

class BarPictureTest : public ::testing::TestWithParam<BarCase> {};

} // namespace progress_dialog_test

using namespace progress_dialog_test;

TEST_P(BarPictureTest, DoneAndRestSplitAtThePositionInsideAGreyFrame)
{
    const BarCase& c = GetParam();
    CCtrlProgress bar;
    bar.resize(200, 20);
    bar.DrawProgress(c.pos, c.range);
    ASSERT_TRUE(bar.IsDrawn());
    QImage image = bar.Picture().toImage();
    image.setDevicePixelRatio(1.0);
    ASSERT_EQ(image.width(), 200);
    ASSERT_EQ(image.height(), 20);

    const QColor frame = CCtrlProgress::FrameColor();
    // The frame wins over the fill: in the Full row the split is 200, yet column 199 must still
    // have the frame colour.
    for (int x : {0, 199}) {
        EXPECT_EQ(image.pixelColor(x, 10), frame) << "left/right edge " << x;
    }
    for (int y : {0, 19}) {
        EXPECT_EQ(image.pixelColor(100, y), frame) << "top/bottom edge " << y;
    }
    // Inside the frame: done colour left of the split, rest colour from it.
    for (int x = 1; x < 199; ++x) {
        // With a split of 60, column 59 is the last done one and column 60 the first of the rest.
        // ASSERT stops at the first wrong column instead of reporting every one after it.
        const QColor want = x < c.split ? CCtrlProgress::DoneColor() : CCtrlProgress::RestColor();
        ASSERT_EQ(image.pixelColor(x, 10), want) << "column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BarPictureTest, ::testing::ValuesIn(kBarCases),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

TEST(CCtrlProgressTest, ColoursAndFirstPaint)
{
    EXPECT_EQ(CCtrlProgress::DoneColor(), QColor(6, 176, 37));
    EXPECT_EQ(CCtrlProgress::RestColor(), QColor(240, 240, 240));
    EXPECT_EQ(CCtrlProgress::FrameColor(), QColor(188, 188, 188));

    // Painting a bar never drawn shows 0 of 100; a resize redraws the
    // picture at the new size with the last position.
    CCtrlProgress bar;
    bar.resize(100, 10);
    // grab paints the widget into a pixmap although it was never shown, which is what triggers the
    // first paint here.
    QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 5), CCtrlProgress::RestColor());
    bar.DrawProgress(50, 100);
    // Half of 300 px puts the split at column 150. A picture kept from the old 100 px width would
    // have had it at 50.
    bar.resize(300, 12);
    shot = bar.grab().toImage();
    EXPECT_EQ(shot.width(), 300);
    EXPECT_EQ(shot.pixelColor(149, 6), CCtrlProgress::DoneColor());
    EXPECT_EQ(shot.pixelColor(150, 6), CCtrlProgress::RestColor());
}

TEST(CDlgZrProgressTest, InitialStateAndPercentText)
{
    CDlgZrProgress dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(dialog.PercentLabel()->text(), QStringLiteral("0%"));
    EXPECT_EQ(dialog.Position(), 0);
    EXPECT_FALSE(dialog.IsCancelled());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    // Enter in a QDialog presses a default or auto-default button. Cancel must be neither, or a
    // stray Enter would stop the operation.
    EXPECT_FALSE(dialog.CancelButton()->isDefault());
    EXPECT_FALSE(dialog.CancelButton()->autoDefault());

    // The dialog rounds its own percentage, so 2 of 3 shows 67%, whereas zr::ProgressPercent
    // truncates. Positions outside the range are neither clamped in the label nor in Position(),
    // and a range of 0 shows 0%.
    struct { int pos, range; const char* text; } cases[] = {
        {57, 100, "57%"}, {1, 3, "33%"}, {2, 3, "67%"}, {100000000, 100, "100000000%"},
        {-7, 100, "-7%"}, {5, 0, "0%"},
    };
    for (const auto& c : cases) {
        dialog.SetPos(c.pos, c.range);
        EXPECT_EQ(dialog.PercentLabel()->text(), QString::fromLatin1(c.text)) << c.pos << "/" << c.range;
        EXPECT_EQ(dialog.Position(), c.pos);
    }
    dialog.CancelButton()->click();
    EXPECT_TRUE(dialog.IsCancelled());
}

TEST(CDlgProgressTest, InitialStateAndPercentText)
{
    CDlgProgress dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Reading......"));
    EXPECT_FALSE(dialog.IsCancelled());
    EXPECT_FALSE(dialog.CancelButton()->autoDefault());
    EXPECT_FALSE(dialog.Bar()->isTextVisible()) << "the label carries the figure";

    // Text and value are separate columns because the label shows the unclamped percentage while
    // the bar stays within its range. The percentage counts from the lower bound: 15 in 10 to 20
    // is (15 - 10) / (20 - 10), or 50%.
    struct { int lower, upper, pos; const char* text; int value; } cases[] = {
        {0, 100, 50, "50%", 50},
        {0, 100, 100000000, "100000000%", 100},
        {0, 100, -5, "-5%", 0},
        {0, 200, 50, "25%", 50},
        {10, 20, 15, "50%", 15},
    };
    for (const auto& c : cases) {
        dialog.Bar()->setRange(c.lower, c.upper);
        // QProgressBar ignores a setValue outside its range, so the position has to be clamped
        // first. Otherwise -5 would leave the bar at the 100 of the row before instead of moving
        // it to 0.
        dialog.SetPos(c.pos);
        EXPECT_EQ(dialog.PercentLabel()->text(), QString::fromLatin1(c.text)) << c.pos;
        EXPECT_EQ(dialog.Bar()->value(), c.value) << c.pos;
    }
}
