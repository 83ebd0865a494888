/*
 * Drives a real, shown list widget with synthetic mouse and help events and checks which cell it
 * remembers, what its tooltip says and how its row and column calls answer. The tests share one
 * fixture that fills three rows and turns a cell into a viewport position through the model, so
 * the tests carry no fixed cell coordinates. A move sets the remembered cell and, when that cell
 * differs from the last one, emits a signal; a help event then asks for the tooltip. The tooltip
 * belongs to the whole application, so a test has to wait until an old one is gone before it
 * checks that none shows.
 */
#include "libs/dialogex/CZrListCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest/QTest>

namespace {

// The file list of the project-opening dialog: three columns, narrow enough
// that long paths are cut off.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Columns come before rows: SetItemText refuses a column that does not exist, and its
        // result is not checked here.
        list.InsertColumn(0, QStringLiteral("Read Type"), Qt::AlignHCenter, 100);
        list.InsertColumn(1, QStringLiteral("File Type"), Qt::AlignHCenter, 80);
        list.InsertColumn(2, QStringLiteral("File Path"), Qt::AlignLeft, 120);
        const char* rows[][3] = {
            {"Read raw file", "Database", "/survey/2026/gravity/block A/line database of the north grid.zdb"},
            {"*read raw file*", "Grid", "/survey/2026/grids/bouguer anomaly residual 2 km.grd"},
            {"Read unsaved file", "Map", ""},
        };
        for (int r = 0; r < 3; ++r) {
            const int item = list.InsertItem(r, QString::fromUtf8(rows[r][0]));
            list.SetItemText(item, 1, QString::fromUtf8(rows[r][1]));
            list.SetItemText(item, 2, QString::fromUtf8(rows[r][2]));
            // Data 10, 11 and 12 differ from the row indices, so a later check can tell data that
            // moved with its row from a mere index.
            list.SetItemData(item, 10 + r);
        }
        // The columns take 100 + 80 + 120 = 300 pixels of the 330; the height leaves empty space
        // under three rows for BelowLastRow.
        list.resize(330, 200);
        list.show();
        // Cell rectangles need a laid-out window. A fatal failure in SetUp makes gtest skip the
        // test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        WaitTipGone();
    }

    QPoint CellCentre(int item, int subItem) const
    {
        // visualRect answers in viewport coordinates, which is why the events below go to the
        // viewport and not to the list itself.
        return list.visualRect(list.model()->index(item, subItem)).center();
    }
    QPoint BelowLastRow() const
    {
        // Needs at least one row; with none, the index is invalid and the rectangle empty.
        const QRect last = list.visualRect(list.model()->index(list.GetItemCount() - 1, 0));
        return QPoint(last.center().x(), last.bottom() + 20);
    }
    void MoveTo(const QPoint& pos)
    {
        QMouseEvent move(QEvent::MouseMove, pos, list.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers before it returns, so the caller can check the result right away.
        QApplication::sendEvent(list.viewport(), &move);
    }
    void AskTip(const QPoint& pos)
    {
        // Sent directly, so the test does not depend on the hover delay.
        QHelpEvent help(QEvent::ToolTip, pos, list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list.viewport(), &help);
    }
    static void WaitTipGone()
    {
        // hideText lets the tip linger for a moment, hence the polling: at most 200 rounds of 10
        // ms, about two seconds, then it returns even if the tip still shows.
        QToolTip::hideText();
        for (int i = 0; i < 200 && QToolTip::isVisible(); ++i)
            QTest::qWait(10);
    }

    CZrListCtrl list;
};

TEST_F(ListFixture, TextChangesPerCellAndOnlyWhenTheCellChanges)
{
    QSignalSpy changes(&list, &CZrListCtrl::cellToolTipChanged);
    struct Step {
        QPoint pos;
        int item;
        int subItem;
        const char* text;
        bool changed;
    };
    const QRect cell02 = list.visualRect(list.model()->index(0, 2));
    // The order matters: whether a step counts as a change depends on the step before it. Going
    // from the empty cell 2,2 to empty space keeps the text "" but is still a change, because the
    // cell is compared and not the text.
    const Step steps[] = {
        {CellCentre(0, 2), 0, 2, "/survey/2026/gravity/block A/line database of the north grid.zdb", true},
        {cell02.topLeft() + QPoint(2, 2), 0, 2, "/survey/2026/gravity/block A/line database of the north grid.zdb",
         false}, // still inside the cell
        {CellCentre(0, 1), 0, 1, "Database", true},   // same row, other column
        {CellCentre(1, 1), 1, 1, "Grid", true},       // same column, other row
        {CellCentre(2, 2), 2, 2, "", true},           // a cell with no text
        {BelowLastRow(), -1, -1, "", true},           // empty space
        {BelowLastRow() + QPoint(0, 5), -1, -1, "", false},
        {CellCentre(1, 0), 1, 0, "*read raw file*", true},
    };
    for (const Step& s : steps) {
        // The spy keeps signals from earlier steps, so the check compares with the count just
        // before this move.
        const int before = changes.size();
        MoveTo(s.pos);
        SCOPED_TRACE(testing::Message() << "to " << s.item << "," << s.subItem);
        EXPECT_EQ(list.LastItem(), s.item);
        EXPECT_EQ(list.LastSubItem(), s.subItem);
        EXPECT_EQ(list.CurrentToolTipText(), QString::fromUtf8(s.text));
        // Fatal, because last() below needs a recorded signal.
        ASSERT_EQ(changes.size(), before + (s.changed ? 1 : 0));
        if (s.changed) {
            const QList<QVariant> args = changes.last();
            EXPECT_EQ(args.at(0).toInt(), s.item);
            EXPECT_EQ(args.at(1).toInt(), s.subItem);
            EXPECT_EQ(args.at(2).toString(), QString::fromUtf8(s.text));
        }
    }
}

TEST_F(ListFixture, TipShowsTheFullTextOfTheCellAndNothingOverEmptySpace)
{
    const QString full = list.GetItemText(1, 2);
    ASSERT_GT(list.fontMetrics().horizontalAdvance(full), list.columnWidth(2)); // really cut off
    MoveTo(CellCentre(1, 2));
    AskTip(CellCentre(1, 2));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), full);

    // Without this wait the tip of the long path could still be visible and fail the check over
    // empty space.
    WaitTipGone();
    MoveTo(BelowLastRow());
    AskTip(BelowLastRow());
    EXPECT_FALSE(QToolTip::isVisible());

    // A tooltip request without a move before it (the list scrolled under the
    // mouse) still shows the cell under the mouse.
    AskTip(CellCentre(0, 1));
    EXPECT_EQ(list.LastItem(), 0);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Database"));
    WaitTipGone();
}

TEST_F(ListFixture, DisabledTooltipsTrackNothing)
{
    QSignalSpy changes(&list, &CZrListCtrl::cellToolTipChanged);
    list.EnableToolTips(false);
    EXPECT_FALSE(list.ToolTipsEnabled());
    MoveTo(CellCentre(0, 2));
    AskTip(CellCentre(0, 2));
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(list.LastItem(), -1);
    EXPECT_FALSE(QToolTip::isVisible());

    list.EnableToolTips(true);
    // The same position as while tooltips were off. It counts as a change now because nothing was
    // remembered then.
    MoveTo(CellCentre(0, 2));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(list.LastSubItem(), 2);
}

TEST_F(ListFixture, ChangedContentsAreReadAgain)
{
    MoveTo(CellCentre(0, 0));
    ASSERT_EQ(list.CurrentToolTipText(), QStringLiteral("Read raw file"));
    // The dialog updates the row's read type under the mouse.
    list.SetItemText(0, 0, QStringLiteral("Read unsaved file"));
    // No mouse event came in between, so the text must be read from the cell on request and not
    // kept from the last move.
    EXPECT_EQ(list.CurrentToolTipText(), QStringLiteral("Read unsaved file"));
    // Refilled with fewer rows: the remembered cell is gone.
    list.DeleteAllItems();
    EXPECT_EQ(list.CurrentToolTipText(), QString());
    // Row 0 is gone, so its rectangle is empty and the request lands near the viewport's top left
    // corner, where the row used to be.
    AskTip(CellCentre(0, 0));
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(ListFixture, ReportListOperations)
{
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("File Path"));
    EXPECT_EQ(list.columnWidth(1), 80);
    // The mask drops vertical flags, which may be stored along with the horizontal ones.
    EXPECT_EQ(Qt::Alignment(list.headerItem()->textAlignment(0)) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(Qt::Alignment(list.topLevelItem(2)->textAlignment(1)) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // A column inserted in the middle moves the cells right of it.
    EXPECT_EQ(list.InsertColumn(1, QStringLiteral("Size")), 1);
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("Database"));
    EXPECT_EQ(list.GetItemText(0, 1), QString());
    EXPECT_EQ(list.headerItem()->text(3), QStringLiteral("File Path"));
    EXPECT_EQ(list.InsertColumn(-1, QStringLiteral("x")), -1);

    // Rows: inserted before an index or at the end; data stays with its row.
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("first")), 0);
    // Index 99 is past the end and means append: four rows exist by now, so the new one gets index
    // 4.
    EXPECT_EQ(list.InsertItem(99, QStringLiteral("last")), 4);
    EXPECT_EQ(list.GetItemData(1), 10);
    // Rows now hold "first", 10, 11, 12, "last". Removing index 1 drops 10 and lets 11 slide into
    // its place.
    EXPECT_TRUE(list.DeleteItem(1));
    EXPECT_EQ(list.GetItemData(1), 11);
    EXPECT_EQ(list.GetItemCount(), 4);

    // Indices out of range are refused, never used.
    EXPECT_FALSE(list.SetItemText(-1, 0, QStringLiteral("x")));
    // Four rows and four columns are left, so 4 is the first bad index both ways.
    EXPECT_FALSE(list.SetItemText(0, 4, QStringLiteral("x")));
    EXPECT_FALSE(list.SetItemData(4, 1));
    EXPECT_EQ(list.GetItemText(4, 0), QString());
    EXPECT_EQ(list.GetItemText(0, -1), QString());
    EXPECT_EQ(list.GetItemData(-1), 0);
    EXPECT_FALSE(list.DeleteItem(4));

    // Selection mark and whole-row selection.
    list.clearSelection();
    EXPECT_EQ(list.GetSelectionMark(), -1);
    list.SetSelectionMark(2);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_EQ(list.GetSelectedItems(), QList<int>{2});
    // Mark -1 also clears the selection, not just the mark.
    list.SetSelectionMark(-1);
    EXPECT_TRUE(list.GetSelectedItems().isEmpty());
}

TEST_F(ListFixture, DoubleClickNamesTheRow)
{
    QSignalSpy rows(&list, &CZrListCtrl::rowDoubleClicked);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(1, 2));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, BelowLastRow());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 1);
    // A double click on empty space is reported too, so a receiver has to expect row -1.
    EXPECT_EQ(rows.at(1).at(0).toInt(), -1);
}

} // namespace
