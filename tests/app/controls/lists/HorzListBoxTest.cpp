/*
 * Checks a list box that keeps its horizontal scroll range as wide as its widest item. Items go in
 * through AddString, which returns the row they landed on, and out through DeleteString, which
 * returns how many remain. Expected extents are measured with the box's own font plus 5 pixels, so
 * no number is tied to one font.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>

#include "app/controls/CHorzListBox.h"

namespace {

// Overshoots by less than one 'W', so the result is a lower bound and callers measure the string
// itself for an exact width.
QString TextOfWidth(const QFont& font, int pixels)
{
    const QFontMetrics m(font);
    QString t;
    while (m.horizontalAdvance(t) < pixels)
        t += QLatin1Char('W');
    return t;
}

TEST(HorzListBoxTest, ExtentFollowsTheWidestItem)
{
    CHorzListBox box;
    const QFontMetrics m(box.font());
    EXPECT_EQ(box.HorizontalExtent(), 0);
    EXPECT_EQ(box.AddString(QStringLiteral("a")), 0);
    EXPECT_EQ(box.HorizontalExtent(), m.horizontalAdvance(QStringLiteral("a")) + 5);
    const QString wide = TextOfWidth(box.font(), 300);
    EXPECT_EQ(box.AddString(wide), 1);
    EXPECT_EQ(box.HorizontalExtent(), m.horizontalAdvance(wide) + 5);
    EXPECT_GE(box.HorizontalExtent(), 305);
    // A narrower item does not shrink it.
    box.AddString(QStringLiteral("bb"));
    EXPECT_EQ(box.HorizontalExtent(), m.horizontalAdvance(wide) + 5);

    // Row 1 was the widest, so the extent has to be found again from the two items left.
    EXPECT_EQ(box.DeleteString(1), 2);
    EXPECT_EQ(box.HorizontalExtent(),
              std::max(m.horizontalAdvance(QStringLiteral("a")), m.horizontalAdvance(QStringLiteral("bb"))) + 5);
    // Indices that are no item change nothing.
    const int before = box.HorizontalExtent();
    for (int bad : {-1, 2, 1000})
        EXPECT_EQ(box.DeleteString(bad), CHorzListBox::kError) << bad;
    EXPECT_EQ(box.HorizontalExtent(), before);
    EXPECT_EQ(box.count(), 2);

    EXPECT_EQ(box.DeleteString(0), 1);
    EXPECT_EQ(box.DeleteString(0), 0);
    // An emptied box keeps the 5 extra pixels, unlike a new one, which reports 0.
    EXPECT_EQ(box.HorizontalExtent(), 5);
    EXPECT_EQ(box.WidestWidth(), 0);
}

TEST(HorzListBoxTest, SortedBoxReturnsThePlaceOfTheItem)
{
    CHorzListBox box;
    box.setSortingEnabled(true);
    EXPECT_EQ(box.AddString(QStringLiteral("L20")), 0);
    // "L10" sorts before "L20" and pushes it to row 1.
    EXPECT_EQ(box.AddString(QStringLiteral("L10")), 0);
    EXPECT_EQ(box.AddString(QStringLiteral("L30")), 2);
    EXPECT_EQ(box.item(1)->text(), QStringLiteral("L20"));
}

TEST(HorzListBoxTest, ScrollRangeReachesTheEndOfTheWidestItem)
{
    CHorzListBox box;
    box.resize(120, 100);
    box.show();
    const QString wide = TextOfWidth(box.font(), 400);
    box.AddString(QStringLiteral("x"));
    box.AddString(wide);
    QApplication::processEvents();
    QScrollBar* bar = box.horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), box.HorizontalExtent() - box.viewport()->width());
    EXPECT_EQ(bar->pageStep(), box.viewport()->width());
    box.DeleteString(1);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
}

} // namespace
