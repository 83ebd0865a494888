/*
 * Drives a contour level list widget through clicks, key presses, heading clicks and menu
 * commands, then reads back cell texts and painted pixels to check the outcome. The fixture tests
 * share one pattern: Fill replaces the rows, CellCentre turns a row and column into the point a
 * click handler takes, and Column reads the result. Order matters: a left click must open the
 * editor before text is typed into it, and a right click sets the row and column that a following
 * RunCommand acts on. The last test needs no widget and checks only the check box arithmetic.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "app/controls/CContourLevelListCtrl.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

// The custom contour dialog's columns.
enum { kId, kValue, kLabels, kGridColor, kLineColor, kSize };

// The test framework builds a new fixture for each test, so edits, context cells and colour mode
// do not carry over. The fixture holds a widget, so a QApplication must exist before it is
// constructed.
class ContourLevelListTest : public testing::Test {
protected:
    // Column positions here must match the kId to kSize constants, because the tests address cells
    // by those numbers. The list is shown because a child editor reports itself visible only while
    // its parents are visible too.
    void SetUp() override
    {
        // The six columns take 430 of the 520 pixels, so each can be clicked without scrolling.
        // The height leaves free space under four rows for the clicks below the last row.
        m_list.resize(520, 260);
        m_list.InsertEditColumn(0, kContourCellText, QStringLiteral("ID"), Qt::AlignHCenter, 40);
        m_list.InsertEditColumn(1, kContourCellEdit, QStringLiteral("Value"), Qt::AlignHCenter, 90);
        m_list.InsertEditColumn(2, kContourCellCheck, QStringLiteral("Draw Labels"), Qt::AlignHCenter, 60);
        m_list.InsertEditColumn(3, kContourCellColor, QStringLiteral("Grid Color"), Qt::AlignHCenter, 80);
        m_list.InsertEditColumn(4, kContourCellColor, QStringLiteral("Line Color"), Qt::AlignHCenter, 80);
        m_list.InsertEditColumn(5, kContourCellEdit, QStringLiteral("Line Size"), Qt::AlignHCenter, 80);
        m_list.show();
    }

    // Rows of {value, labels, grid colour, line colour, size}, numbered 1...
    void Fill(const std::vector<std::vector<QString>>& rows)
    {
        m_list.DeleteAllItems();
        for (size_t r = 0; r < rows.size(); ++r) {
            const int at = m_list.InsertItem(static_cast<int>(r), QString::number(r + 1));
            // Texts start at column 1 because InsertItem has already put the row number in column
            // 0.
            for (size_t c = 0; c < rows[r].size(); ++c)
                m_list.SetItemText(at, static_cast<int>(c) + 1, rows[r][c]);
        }
        // Pending layout work has to finish first, as the tests ask for cell rectangles straight
        // after filling.
        QApplication::processEvents();
    }

    // The point is in viewport coordinates, so it suits both the handlers called directly and a
    // mouse event sent to the viewport. The cell must exist, otherwise the rectangle is empty and
    // the point means nothing.
    QPoint CellCentre(int row, int column)
    {
        return m_list.visualRect(m_list.model()->index(row, column)).center();
    }

    QStringList Column(int column)
    {
        QStringList out;
        for (int r = 0; r < m_list.GetItemCount(); ++r)
            out << m_list.GetItemText(r, column);
        return out;
    }

    CContourLevelListCtrl m_list;
};

// The values are picked to make mistakes visible: one label is off, so the first heading click has
// something to check; the grid colours all differ, so a partial overwrite shows; the line colours
// are all 0, so a write to the wrong colour column shows.
const std::vector<std::vector<QString>> kFour = {
    {"10", "1", "255", "0", "1"},
    {"20", "0", "65280", "0", "2"},
    {"30", "1", "16711680", "0", "3"},
    {"40", "1", "0", "0", "4"},
};

TEST_F(ContourLevelListTest, ColumnsKeepTheirKindsInInsertionOrder)
{
    // Plain numbers instead of the enumerators, so renumbering the kinds fails here: text is 0,
    // edit 1, colour 2 and check 3.
    const int kinds[] = {0, 1, 3, 2, 2, 1};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(m_list.ColumnKind(c), kinds[c]) << c;
    EXPECT_EQ(m_list.ColumnKind(6), -1);
    EXPECT_EQ(m_list.ColumnKind(-1), -1);
    // A column added without a kind is left alone by clicks.
    m_list.InsertColumn(6, QStringLiteral("Note"));
    Fill({{"10", "1", "0", "0", "1", "x"}});
    m_list.OnLeftClick(CellCentre(0, 6));
    // An edit row of -1 means that no cell is being edited.
    EXPECT_EQ(m_list.EditRow(), -1);
    EXPECT_EQ(m_list.GetItemText(0, 6), QStringLiteral("x"));
}

TEST_F(ContourLevelListTest, ValueCellsTakeOnlyNumbers)
{
    Fill(kFour);
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Accepted text is stored exactly as typed, so " 7 " keeps its spaces and "-3e2" is not
    // rewritten as -300. Words, empty text and a decimal comma are refused, and the cell keeps its
    // earlier "10".
    const Case cases[] = {{"12.5", "12.5"}, {"abc", "10"}, {"", "10"}, {"-3e2", "-3e2"}, {"1,5", "10"}, {" 7 ", " 7 "}};
    for (const Case& c : cases) {
        // Resetting to "10" stops one case's accepted value from becoming the next case's
        // fallback.
        m_list.SetItemText(0, kValue, QStringLiteral("10"));
        m_list.OnLeftClick(CellCentre(0, kValue));
        QLineEdit* editor = m_list.Editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->text(), QStringLiteral("10"));
        // The editor's geometry is relative to its parent and the cell's rectangle to the
        // viewport, so equality also requires both to share an origin.
        EXPECT_EQ(editor->geometry(), m_list.visualRect(m_list.model()->index(0, kValue)));
        editor->setText(QString::fromUtf8(c.typed));
        // A click elsewhere (the ID column) commits and hides the editor.
        m_list.OnLeftClick(CellCentre(2, kId));
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(m_list.GetItemText(0, kValue), QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(m_list.EditRow(), -1);
    }
}

TEST_F(ContourLevelListTest, ReturnWritesAndKeepsEditingEscapeDiscards)
{
    Fill(kFour);
    // A real mouse event, unlike the direct OnLeftClick calls elsewhere, so the route from the
    // viewport to the click handling is covered as well.
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {}, CellCentre(1, kSize));
    QLineEdit* editor = m_list.Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(m_list.EditRow(), 1);
    ASSERT_EQ(m_list.EditColumn(), kSize);
    editor->setText(QStringLiteral("2.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(m_list.GetItemText(1, kSize), QStringLiteral("2.5"));
    EXPECT_TRUE(editor->isVisible());
    // Still over its cell: a second value goes there too.
    editor->setText(QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(m_list.GetItemText(1, kSize), QStringLiteral("3"));

    editor->setText(QStringLiteral("99"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(m_list.EditRow(), -1);
    // Clicking another cell commits an edit that is still open, so this click would write "99" if
    // Escape had only hidden the editor.
    m_list.OnLeftClick(CellCentre(0, kId));
    EXPECT_EQ(m_list.GetItemText(1, kSize), QStringLiteral("3"));
}

TEST_F(ContourLevelListTest, CheckCellsToggleAndTheHeadingSetsTheColumn)
{
    Fill(kFour);
    struct Case {
        const char* before;
        const char* after;
    };
    // The text counts as a number and anything but zero is checked: "2" and "-1" therefore toggle
    // to "0", while empty text and "abc" count as zero and toggle to "1".
    const Case cases[] = {{"0", "1"}, {"1", "0"}, {"", "1"}, {"abc", "1"}, {"2", "0"}, {"-1", "0"}};
    for (const Case& c : cases) {
        m_list.SetItemText(3, kLabels, QString::fromUtf8(c.before));
        m_list.OnLeftClick(CellCentre(3, kLabels));
        EXPECT_EQ(m_list.GetItemText(3, kLabels), QString::fromUtf8(c.after)) << c.before;
    }
    // Any row unchecked: all checked; all checked: all cleared.
    Fill(kFour);
    // Emitting the header's own signal tests the connection to the list; the next click calls the
    // handler directly.
    m_list.header()->sectionClicked(kLabels);
    EXPECT_EQ(Column(kLabels), QStringList({"1", "1", "1", "1"}));
    m_list.OnHeaderClick(kLabels);
    EXPECT_EQ(Column(kLabels), QStringList({"0", "0", "0", "0"}));
    // Other columns' headings do nothing; an empty list stays empty.
    m_list.OnHeaderClick(kValue);
    EXPECT_EQ(Column(kValue), QStringList({"10", "20", "30", "40"}));
    m_list.DeleteAllItems();
    m_list.OnHeaderClick(kLabels);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ContourLevelListTest, ColourTextsAreWindowsColourValues)
{
    struct Case {
        const char* text;
        QColor color;
    };
    // Red sits in the lowest byte: 1193046 is 0x123456, giving red 0x56, green 0x34 and blue 0x12.
    // "-1" and "4294967295" have the same low 24 bits, all set, so both are white. Text that is no
    // number, or too large for 64 bits, gives black.
    const Case cases[] = {{"255", QColor(255, 0, 0)},        {"65280", QColor(0, 255, 0)},
                          {"16711680", QColor(0, 0, 255)},   {"1193046", QColor(0x56, 0x34, 0x12)},
                          {"abc", QColor(0, 0, 0)},          {"", QColor(0, 0, 0)},
                          {"-1", QColor(255, 255, 255)},     {"4294967295", QColor(255, 255, 255)},
                          {"99999999999999999999", QColor(0, 0, 0)}};
    for (const Case& c : cases)
        EXPECT_EQ(CContourLevelListCtrl::ColorFromText(QString::fromUtf8(c.text)), c.color) << c.text;
    EXPECT_EQ(CContourLevelListCtrl::TextFromColor(QColor(0x56, 0x34, 0x12)), QStringLiteral("1193046"));
}

TEST_F(ContourLevelListTest, PickedColourGoesToTheColumnOrTheCell)
{
    zr::ZrScriptedUi scripted;
    struct Case {
        int mode;
        QColor answer;
        QStringList column;
    };
    // Mode 0 fills the whole column. Mode 1 changes only the clicked row 1, from 65280 to 255; the
    // 255 in row 0 comes from the fill. An invalid colour stands for a cancelled dialog and leaves
    // the column as it was.
    const Case cases[] = {
        {0, QColor(255, 0, 0), {"255", "255", "255", "255"}},
        {1, QColor(255, 0, 0), {"255", "255", "16711680", "0"}},
        {0, QColor(), {"255", "65280", "16711680", "0"}}, // cancelled
    };
    for (const Case& c : cases) {
        Fill(kFour);
        m_list.m_colorMode = c.mode;
        // The answer is queued before the double click, because the cells are checked as soon as
        // that call returns.
        zr::ZrUiScript::PushColorAnswer(c.answer);
        m_list.OnDoubleClick(CellCentre(1, kGridColor));
        EXPECT_EQ(Column(kGridColor), c.column) << c.mode;
        EXPECT_EQ(Column(kLineColor), QStringList({"0", "0", "0", "0"}));
    }
    // Other kinds open nothing.
    zr::ZrUiScript::ClearRecords();
    m_list.OnDoubleClick(CellCentre(1, kValue));
    m_list.OnDoubleClick(CellCentre(1, kLabels));
    EXPECT_TRUE(zr::ZrUiScript::AskedPickers().isEmpty());
}

TEST_F(ContourLevelListTest, ContextMenuOffersApplyToAllRightOfTheFirstColumn)
{
    Fill(kFour);
    // The language is set outside the fixture and outlives it, so the test switches back to 1
    // after trying 0.
    zr::SetLanguage(1);
    struct Case {
        QPoint at;
        int row, column;
        bool apply;
    };
    // Below the rows, the context row equals the item count, here 4, and the column is -1 even
    // though x = 50 lies within the Value column's width.
    const QPoint below(50, m_list.visualRect(m_list.model()->index(3, 0)).bottom() + 30);
    const Case cases[] = {
        {CellCentre(1, kId), 1, 0, false},
        {CellCentre(2, kLineColor), 2, kLineColor, true},
        {below, 4, -1, false},
    };
    for (const Case& c : cases) {
        m_list.OnRightClick(c.at);
        EXPECT_EQ(m_list.ContextRow(), c.row);
        EXPECT_EQ(m_list.ContextColumn(), c.column);
        const std::vector<int> commands = m_list.ContextCommands();
        // Command 20 is "Apply to all"; it comes on top of the three commands offered everywhere,
        // which makes four.
        EXPECT_EQ(std::find(commands.begin(), commands.end(), 20) != commands.end(), c.apply);
        EXPECT_EQ(commands.size(), c.apply ? 4u : 3u);
    }
    EXPECT_EQ(CContourLevelListCtrl::CommandText(17), QStringLiteral("Insert Row"));
    EXPECT_EQ(CContourLevelListCtrl::CommandText(20), QStringLiteral("Apply to all"));
    zr::SetLanguage(0);
    EXPECT_EQ(CContourLevelListCtrl::CommandText(19), QStringLiteral("清空列表"));
    zr::SetLanguage(1);

    // A right click ends an edit without writing it.
    m_list.OnLeftClick(CellCentre(0, kValue));
    m_list.Editor()->setText(QStringLiteral("77"));
    m_list.OnRightClick(CellCentre(0, kValue));
    EXPECT_FALSE(m_list.Editor()->isVisible());
    // This click would commit an edit left open, so the unchanged "10" shows that the right click
    // had dropped it.
    m_list.OnLeftClick(CellCentre(3, kId));
    EXPECT_EQ(m_list.GetItemText(0, kValue), QStringLiteral("10"));
}

TEST_F(ContourLevelListTest, RowCommands)
{
    // Insert on an empty list: row "1" with empty cells.
    m_list.OnRightClick(QPoint(50, 100));
    m_list.RunCommand(CContourLevelListCtrl::kInsertRow);
    ASSERT_EQ(m_list.GetItemCount(), 1);
    EXPECT_EQ(m_list.GetItemText(0, kId), QStringLiteral("1"));
    for (int c = 1; c < 6; ++c)
        EXPECT_TRUE(m_list.GetItemText(0, c).isEmpty()) << c;

    // Below the last row: a copy of its columns 2 onwards, value empty.
    Fill(kFour);
    m_list.OnRightClick(QPoint(50, m_list.visualRect(m_list.model()->index(3, 0)).bottom() + 30));
    m_list.RunCommand(CContourLevelListCtrl::kInsertRow);
    ASSERT_EQ(m_list.GetItemCount(), 5);
    EXPECT_EQ(m_list.GetItemText(4, kId), QStringLiteral("5"));
    EXPECT_EQ(m_list.GetItemText(4, kValue), QString());
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ(m_list.GetItemText(4, c), m_list.GetItemText(3, c)) << c;

    // In the middle: the identifiers are renumbered.
    Fill(kFour);
    m_list.OnRightClick(CellCentre(1, kValue));
    m_list.RunCommand(CContourLevelListCtrl::kInsertRow);
    EXPECT_EQ(Column(kId), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Column(kValue), QStringList({"10", "", "20", "30", "40"}));
    // The new row takes its colour from the row above it, which holds 255, not from the clicked
    // row, which holds 65280.
    EXPECT_EQ(m_list.GetItemText(1, kGridColor), QStringLiteral("255"));

    // Deleting row 2 of 4 keeps the identifiers.
    Fill(kFour);
    m_list.OnRightClick(CellCentre(1, kValue));
    m_list.RunCommand(CContourLevelListCtrl::kDeleteRow);
    EXPECT_EQ(Column(kId), QStringList({"1", "3", "4"}));
    // Below the rows there is nothing to delete.
    m_list.OnRightClick(QPoint(50, 240));
    m_list.RunCommand(CContourLevelListCtrl::kDeleteRow);
    EXPECT_EQ(m_list.GetItemCount(), 3);

    // Apply to all copies the clicked cell down its column.
    Fill(kFour);
    m_list.OnRightClick(CellCentre(2, kSize));
    m_list.RunCommand(CContourLevelListCtrl::kApplyToAll);
    EXPECT_EQ(Column(kSize), QStringList({"3", "3", "3", "3"}));
    // The identifier column is exempt: applying "1" to all rows must leave 1 to 4 in place.
    m_list.OnRightClick(CellCentre(0, kId));
    m_list.RunCommand(CContourLevelListCtrl::kApplyToAll);
    EXPECT_EQ(Column(kId), QStringList({"1", "2", "3", "4"}));

    m_list.RunCommand(CContourLevelListCtrl::kClearList);
    EXPECT_EQ(m_list.GetItemCount(), 0);
    // The last right click was on row 0, which is now gone, so these commands must cope with a
    // context cell that no longer exists. An unknown command number is ignored.
    m_list.RunCommand(CContourLevelListCtrl::kDeleteRow);
    m_list.RunCommand(CContourLevelListCtrl::kApplyToAll);
    m_list.RunCommand(12345);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ContourLevelListTest, DrawsColoursAndCheckBoxesWithoutSelectionHighlight)
{
    Fill(kFour);
    m_list.SetSelectionMark(1);
    QApplication::processEvents();
    // Grabbing the viewport, not the whole list, makes image pixels line up with visualRect,
    // provided the device pixel ratio is 1.
    const QImage img = m_list.viewport()->grab().toImage();
    auto count = [&](const QRect& r, const QColor& color) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixelColor(x, y) == color)
                    ++n;
        return n;
    };
    const QRect grid1 = m_list.visualRect(m_list.model()->index(1, kGridColor));
    EXPECT_EQ(img.pixelColor(grid1.center()), QColor(0, 255, 0));
    // Every pixel of the cell must have the colour, so a grid line, margin or selection tint
    // inside it would fail.
    EXPECT_EQ(count(grid1, QColor(0, 255, 0)), grid1.width() * grid1.height());
    EXPECT_EQ(img.pixelColor(m_list.visualRect(m_list.model()->index(2, kGridColor)).center()), QColor(0, 0, 255));

    for (int row : {0, 1}) {
        const QRect cell = m_list.visualRect(m_list.model()->index(row, kLabels));
        const QRect box = CContourLevelListCtrl::CheckBoxRect(cell);
        // The top and bottom edges alone give at most two widths, so exceeding that requires the
        // sides to be drawn too.
        EXPECT_GT(count(box, CContourLevelListCtrl::CheckFrameColor()), 2 * box.width()) << row;
        const int marks = count(box, CContourLevelListCtrl::CheckMarkColor());
        if (row == 0)
            EXPECT_EQ(marks, 21) << "seven strokes of three pixels";
        else
            EXPECT_EQ(marks, 0);
        // The cell outside the box is white.
        EXPECT_EQ(img.pixelColor(cell.left() + 1, cell.center().y()), QColor(Qt::white));
    }
    // The selected row's text cells are not highlighted.
    const QRect value1 = m_list.visualRect(m_list.model()->index(1, kValue));
    // A pixel near the corner is background, clear of the centred text.
    EXPECT_EQ(img.pixelColor(value1.left() + 2, value1.top() + 2), m_list.palette().color(QPalette::Base));
}

TEST(ContourCheckBoxTest, BoxGeometry)
{
    // A cell 60 wide, 18 high at (100, 40): box bottom 56, d = 8, centre 130.
    const QRect box = CContourLevelListCtrl::CheckBoxRect(QRect(100, 40, 60, 18));
    // Corners are inclusive: 130 - 8 = 122 to 130 + 8 - 1 = 137 across, and 56 - 2 * 8 = 40 to 56
    // down, so the box is 16 wide and 17 high.
    EXPECT_EQ(box, QRect(QPoint(122, 40), QPoint(137, 56)));
    const auto strokes = CContourLevelListCtrl::CheckMarkStrokes(box);
    ASSERT_EQ(strokes.size(), 7u);
    // Each stroke is vertical and three pixels long. From x = 131 leftwards the strokes sink one
    // pixel per step to y = 47 at x = 127, then rise to y = 45 at x = 125, which forms the tick.
    EXPECT_EQ(strokes[0], QLine(131, 43, 131, 45));
    EXPECT_EQ(strokes[3], QLine(128, 46, 128, 48));
    EXPECT_EQ(strokes[4], QLine(127, 47, 127, 49));
    EXPECT_EQ(strokes[6], QLine(125, 45, 125, 47));
}

} // namespace
