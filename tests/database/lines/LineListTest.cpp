// The lines list mirrors its database: order, marks and current line; its
// commands change the database and the list follows.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "LinesTestSupport.h"
#include "database/lines/CDlgLineDialogs.h"
#include "database/lines/CDlgLineList.h"
#include "database/lines/CDlgLineSelectTools.h"

using linestest::Identities;
using linestest::LineSpec;
using linestest::Selected;
using namespace zr::lines;

namespace {

// Fixture for the list tests. Three numberings meet here: database index, sorted row, and the
// line's name. RowLine() leads from row to index, and the tests often compare names because
// indices shift when lines are deleted.
class LineListTest : public linestest::LinesTest {
protected:
    // Lines in database order: T5, L10, L2, B1, L2.1 (sorted: L2 L2.1 L10 B1 T5).
    ZrDataBase& OpenMixed(int current = 1)
    {
        return Open({{"Tie", "5", 0, true},
                     {"Line", "10", 0, false},
                     {"Line", "2", 0, true},
                     {"Base", "1", 0, false},
                     {"Line", "2", 1, false}},
                    current);
    }

    static QStringList Rows(const CDlgLineList& list)
    {
        QStringList rows;
        for (int r = 0; r < list.RowCount(); ++r)
            rows << list.RowText(r);
        return rows;
    }
    // The selection marks from top to bottom, in the same row order as Rows().
    static std::vector<int> Marks(const CDlgLineList& list)
    {
        std::vector<int> marks;
        for (int r = 0; r < list.RowCount(); ++r)
            marks.push_back(list.RowMark(r));
        return marks;
    }
};

TEST_F(LineListTest, RowsFollowSortedOrderWithMarksAndCurrentLine)
{
    ZrDataBase& db = OpenMixed(/*current "L10"*/ 1);
    // The constructor alone registers the list with the view, before any refresh fills it; the
    // destructor takes the registration back. The list is created with new so that the test can
    // check the second half.
    auto* list = new CDlgLineList(&View(), &View());
    EXPECT_EQ(View().GetLineList(), list);
    list->RefreshList();
    EXPECT_EQ(Rows(*list), QStringList({"L2", "L2.1", "L10", "B1", "T5"}));
    // L10 is the current line but is marked as merely unselected: in the list the current line is
    // shown by the highlighted row, not by its mark.
    EXPECT_EQ(Marks(*list),
              std::vector<int>({kMarkSelected, kMarkUnselected, kMarkUnselected, kMarkUnselected, kMarkSelected}));
    EXPECT_EQ(list->RowLine(2), 1);
    EXPECT_EQ(list->HighlightedRow(), 2);

    // Changes made behind the list's back show after a refresh: a renamed line
    // moves, a new selection is marked.
    db.SetLineFullName(3, QStringLiteral("Line"), QStringLiteral("1"));
    // B1 has just become L1, which moves from row 3 to row 0 and pushes L10 down to row 3. The new
    // mark and the highlight must both follow L10 there.
    db.SelectLine(1, true);
    View().RefreshLineView(db.GetIndex(), true);
    EXPECT_EQ(Rows(*list), QStringList({"L1", "L2", "L2.1", "L10", "T5"}));
    EXPECT_EQ(list->RowMark(3), kMarkSelected);
    EXPECT_EQ(list->HighlightedRow(), 3);

    delete list;
    EXPECT_EQ(View().GetLineList(), nullptr);
}

TEST_F(LineListTest, EmptyDatabaseAndMissingCurrentLineGiveRowZero)
{
    // Sorted, the current line L3 is in row 1. A result of 0 from FillList() below therefore means
    // "no current line found" and is not its old row.
    ZrDataBase& db = Open({{"Line", "3"}, {"Line", "1"}}, 0);
    CDlgLineList list(&View());
    db.SetIndex(-1);
    EXPECT_EQ(list.FillList(), 0);
    db.DeleteAllLine();
    EXPECT_EQ(list.FillList(), 0);
    list.RefreshList();
    EXPECT_EQ(list.RowCount(), 0);
    // FillList() answers 0 even for an empty list, but RefreshList() must not highlight a row that
    // does not exist.
    EXPECT_EQ(list.HighlightedRow(), -1);
}

TEST_F(LineListTest, ClickMakesTheRowsLineCurrentAndIgnoresRowsOutside)
{
    ZrDataBase& db = OpenMixed(1);
    CDlgLineList list(&View());
    list.RefreshList();
    list.ClickRow(4);
    EXPECT_EQ(db.GetIndex(), 0); // T5
    EXPECT_EQ(list.HighlightedRow(), 4);
    // The valid rows are 0 to 4, so 5 is the first one past the end. Rows outside must leave T5
    // current.
    for (int row : {-1, 5, 1000}) {
        list.ClickRow(row);
        EXPECT_EQ(db.GetIndex(), 0) << row;
    }
    // The view's own selection change (keyboard) goes the same way.
    list.ListView()->setCurrentIndex(list.ListView()->model()->index(0, 0));
    EXPECT_EQ(db.GetIndex(), 2); // L2
}

// Runs the selection commands on the list and checks two things: the flags in the database and the
// marks in the rows.
TEST_F(LineListTest, SelectionCommandsChangeFlagsAndMarks)
{
    struct Case {
        int command;
        // Names of the lines expected to be selected, in database order, not in row order.
        QStringList selected;
    };
    // Start: T5 and L2 selected, current L10.
    const Case cases[] = {
        {CDlgLineList::kSelectAll, {"T5", "L10", "L2", "B1", "L2.1"}},
        {CDlgLineList::kUnselectAll, {}},
        {CDlgLineList::kReverseSelection, {"L10", "B1", "L2.1"}},
        {CDlgLineList::kToggleSelection, {"T5", "L10", "L2"}},
    };
    for (const Case& c : cases) {
        // Each command starts from the same flags, T5 and L2. Reversing then gives the other
        // three, and toggling adds only the current line L10.
        ZrDataBase& db = OpenMixed(1);
        CDlgLineList list(&View());
        list.RefreshList();
        EXPECT_TRUE(list.RunCommand(c.command));
        EXPECT_EQ(Selected(db), c.selected) << c.command;
        // Compares row by row through RowLine(), so a mark placed on the wrong row is found even
        // if the number of marks is right.
        for (int r = 0; r < list.RowCount(); ++r)
            EXPECT_EQ(MarkIsSelected(list.RowMark(r)), db.GetLineSelect(list.RowLine(r))) << c.command << " row " << r;
    }
    // Toggling twice gives the flag back; without a current line it does nothing.
    ZrDataBase& db = OpenMixed(1);
    CDlgLineList list(&View());
    list.RunCommand(CDlgLineList::kToggleSelection);
    list.RunCommand(CDlgLineList::kToggleSelection);
    EXPECT_EQ(Selected(db), QStringList({"T5", "L2"}));
    // Without a current line there is nothing to toggle, and the flags must stay as they are.
    db.SetIndex(-1);
    list.RunCommand(CDlgLineList::kToggleSelection);
    EXPECT_EQ(Selected(db), QStringList({"T5", "L2"}));
    // An id that is no command is answered with false.
    EXPECT_FALSE(list.RunCommand(12345));
}

TEST_F(LineListTest, DeletingTheCurrentLineMakesItsNeighbourCurrent)
{
    struct Case {
        int current;        // database index of the line deleted
        QString nowCurrent; // full name of the new current line
    };
    // Sorted rows: L2 L2.1 L10 B1 T5.
    const Case cases[] = {
        {1, "B1"},   // L10 (row 2): the row moving into its place
        {0, "B1"},   // T5, the last row: the row above
        {2, "L2.1"}, // L2, the first row
    };
    for (const Case& c : cases) {
        ZrDataBase& db = OpenMixed(c.current);
        // The name is read before the deletion, since afterwards the same index may belong to
        // another line.
        const QString gone = db.GetLineFullName(c.current);
        CDlgLineList list(&View());
        list.RefreshList();
        list.DeleteCurrentLine();
        ASSERT_EQ(db.GetLineCount(), 4);
        EXPECT_FALSE(Identities(db).join(',').contains(gone + ' ')) << gone.toStdString();
        // Compared by name, because indices after the deleted line drop by one: with L10 gone, B1
        // moves from index 3 to 2.
        EXPECT_EQ(db.GetLineFullName(db.GetIndex()), c.nowCurrent) << gone.toStdString();
        EXPECT_EQ(list.RowText(list.HighlightedRow()), c.nowCurrent);
        EXPECT_EQ(list.RowCount(), 4);
    }
    // The only line: the database is left without lines.
    ZrDataBase& db = Open({{"Line", "1"}}, 0);
    CDlgLineList list(&View());
    // There is no neighbour to take over here, and both the database and the list must end up
    // empty.
    list.DeleteCurrentLine();
    EXPECT_EQ(db.GetLineCount(), 0);
    EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(LineListTest, DeletingSelectedLinesAsksAndKeepsTheRest)
{
    {
        ZrDataBase& db = OpenMixed(0);
        CDlgLineList list(&View());
        // Answers are queued before the command that asks. Cancel is used up by the first call,
        // which must delete nothing, and Ok by the second.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
        list.DeleteSelectedLines();
        EXPECT_EQ(db.GetLineCount(), 5);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
        list.DeleteSelectedLines();
        // T5 and L2 were selected and are gone. T5 was also the current line, so a new one is
        // needed: the top row of what is left, L2.1.
        EXPECT_EQ(Identities(db), QStringList({"Line 10 0", "Base 1 0", "Line 2 1"}));
        // The list's top row is the current line and the spreadsheet shows it.
        EXPECT_EQ(db.GetLineFullName(db.GetIndex()), QStringLiteral("L2.1"));
        EXPECT_EQ(list.HighlightedRow(), 0);
        EXPECT_EQ(list.RowCount(), 3);
    }
    {
        ZrDataBase& db = OpenMixed(0);
        db.SelectedAll(true);
        CDlgLineList list(&View());
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
        list.DeleteSelectedLines();
        EXPECT_EQ(db.GetLineCount(), 0);
        // When the last lines go, the current index becomes -1 instead of pointing at a line that
        // no longer exists.
        EXPECT_EQ(db.GetIndex(), -1);
    }
    {
        // Nothing selected: said so, nothing asked, nothing deleted.
        ZrDataBase& db = OpenMixed(0);
        // No answer is queued in this case, as the command is expected to stop before it asks.
        db.SelectedAll(false);
        CDlgLineList list(&View());
        TakeMessages();
        list.DeleteSelectedLines();
        EXPECT_EQ(db.GetLineCount(), 5);
        EXPECT_EQ(TakeMessages(), QStringList({"No line is selected."}));
    }
}

TEST_F(LineListTest, OpenPlacesOneListBesideTheGridAndClosingUnregisters)
{
    {
        // A view without a database, or no view at all, gets no list.
        CDlgGridView noDb;
        EXPECT_EQ(CDlgLineList::Open(&noDb, &noDb), nullptr);
        EXPECT_EQ(CDlgLineList::Open(nullptr, nullptr), nullptr);
    }
    OpenMixed(1);
    CDlgLineList* list = CDlgLineList::Open(&View(), &View());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(View().GetLineList(), list);
    // A second call while the list is open returns the same list instead of adding another.
    EXPECT_EQ(CDlgLineList::Open(&View(), &View()), list);
    EXPECT_GE(list->width(), 162);
    EXPECT_EQ(list->height(), 260);
    EXPECT_EQ(list->RowCount(), 5);
    // Open() also fills the list and highlights the current line L10; no separate refresh is
    // called here.
    EXPECT_EQ(list->HighlightedRow(), 2);
    EXPECT_GE(list->LineToolsButton()->width(), list->LineToolsButton()->sizeHint().width());
    EXPECT_FALSE(list->LineToolsButton()->toolTip().isEmpty());
    // Closing must clear the view's pointer, or the next Open() would hand back the closed list.
    list->close();
    EXPECT_EQ(View().GetLineList(), nullptr);
    // A new click opens a new list.
    CDlgLineList* again = CDlgLineList::Open(&View(), &View());
    ASSERT_NE(again, nullptr);
    again->reject(); // Esc
    EXPECT_EQ(View().GetLineList(), nullptr);
}

TEST_F(LineListTest, LineToolsAndRowMenusCarryTheirCommands)
{
    OpenMixed(1);
    CDlgLineList list(&View());
    // The menus are created without a parent, so the test has to own and delete them.
    std::unique_ptr<QMenu> tools(list.CreateLineToolsMenu(nullptr));
    std::unique_ptr<QMenu> row(list.CreateRowMenu(nullptr));
    std::vector<int> ids;
    // Gathers the command ids depth first, stepping into submenus and leaving out separators, so
    // the result reads like the menu from top to bottom. It is a std::function because the lambda
    // calls itself.
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (!a->isSeparator())
                ids.push_back(a->data().toInt());
        }
    };
    collect(tools.get());
    using L = CDlgLineList;
    // Both contents and order are fixed here; a command added to or moved within the menu needs
    // this list changed too.
    EXPECT_EQ(ids, std::vector<int>({L::kEditCurrentLine, L::kEditLines, L::kRenameLines, L::kNewLine, L::kDeleteLine,
                                     L::kToggleSelection, L::kToolSelection, L::kSelectAll, L::kUnselectAll,
                                     L::kReverseSelection, L::kSelectTaskNumber, L::kSelectAzimuth, L::kSelectLineType,
                                     L::kSaveLineStatus, L::kLoadLineStatus}));
    ids.clear();
    collect(row.get());
    EXPECT_EQ(ids, std::vector<int>({L::kToggleSelection, L::kEditCurrentLine, L::kDeleteCurrentLine}));
    for (QAction* a : row->actions())
        EXPECT_TRUE(a->isEnabled());
}

TEST_F(LineListTest, DialogCommandsRefreshTheListAfterOk)
{
    ZrDataBase& db = OpenMixed(1);
    auto* list = new CDlgLineList(&View(), &View());
    list->RefreshList();
    // Plays the user for the new line dialog: only the number is entered, the rest stays at its
    // defaults. Other dialogs just return their unchanged result.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        if (auto* dlg = dynamic_cast<CDlgLineNew*>(&d)) {
            dlg->NumberEdit()->setText(QStringLiteral("0"));
            dlg->OnOK();
        }
        return d.result();
    });
    list->RunCommand(CDlgLineList::kNewLine);
    EXPECT_EQ(db.GetLineCount(), 6);
    // L0 sorts before L2 and so takes row 0. It is marked because the dialog offers a new line as
    // selected.
    EXPECT_EQ(list->RowText(0), QStringLiteral("L0"));
    EXPECT_EQ(list->RowMark(0), kMarkSelected);

    // "Delete Line" > "Current Line" > OK.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        // This command runs two dialogs in turn, first the choice of what to delete and then the
        // confirmation for the current line. The runner is called for each and tells them apart by
        // type.
        if (auto* choice = dynamic_cast<CDlgLineDelete*>(&d)) {
            choice->ChoiceCombo()->setCurrentIndex(CDlgLineDelete::kCurrentLine);
            choice->OnOK();
        } else if (dynamic_cast<CDlgLineDeleteCurrent*>(&d)) {
            d.accept();
        }
        return d.result();
    });
    list->RunCommand(CDlgLineList::kDeleteLine);
    EXPECT_EQ(db.GetLineCount(), 5);
    // Before the deletion the rows were L0 L2 L2.1 L10 B1 T5, with L10 in row 3.
    EXPECT_FALSE(list->RowText(3) == QStringLiteral("L10"));
    EXPECT_EQ(list->RowText(list->HighlightedRow()), db.GetLineFullName(db.GetIndex()));

    // Cancelled dialogs change nothing.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    const QStringList before = Identities(db);
    // These commands each depend on a dialog, and with the runner rejecting it they must leave
    // names, versions and number of lines alone.
    for (int id : {CDlgLineList::kDeleteLine, CDlgLineList::kDeleteCurrentLine, CDlgLineList::kToolSelection,
                   CDlgLineList::kRenameLines, CDlgLineList::kLoadLineStatus})
        list->RunCommand(id);
    EXPECT_EQ(Identities(db), before);
    delete list;
}

// The dialogs are built directly here and not through RunCommand(), so the list cannot refresh
// itself after they return. They have to reach it through the view it is registered with.
TEST_F(LineListTest, DialogsRunElsewhereStillBringTheListInStep)
{
    ZrDataBase& db = OpenMixed(1);
    auto* list = new CDlgLineList(&View(), &View());
    list->RefreshList();
    // True if each row's mark agrees with its line's flag and no line is missing or left over; the
    // row count is compared because the loop alone would not notice a line without a row.
    auto marksMatch = [&] {
        for (int r = 0; r < list->RowCount(); ++r)
            if (MarkIsSelected(list->RowMark(r)) != db.GetLineSelect(list->RowLine(r)))
                return false;
        return list->RowCount() == db.GetLineCount();
    };
    {
        CDlgLineSelectType dlg(&View());
        // Type 1 is Base. The earlier selection of T5 and L2 is replaced, not extended.
        dlg.TypeCombo()->setCurrentIndex(1);
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(Selected(db), QStringList({"B1"}));
        EXPECT_TRUE(marksMatch());
    }
    {
        // This dialog works on the database and is given the view as a separate argument, which is
        // what lets it bring the list up to date.
        CDlgSelectlineDirect dlg(&db, nullptr, &View());
        dlg.ModeCombo()->setCurrentIndex(CDlgSelectlineDirect::kNew);
        dlg.AzimuthEdit()->setText(QStringLiteral("90"));
        dlg.ErrorEdit()->setText(QStringLiteral("1"));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(Selected(db).size(), 5);
        EXPECT_TRUE(marksMatch());
    }
    {
        CDlgLineNew dlg(&View());
        dlg.NumberEdit()->setText(QStringLiteral("99"));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_TRUE(marksMatch());
        // Sorted, L99 follows L10 and comes before B1, which makes it row 3.
        EXPECT_EQ(list->RowText(3), QStringLiteral("L99"));
    }
    delete list;
}

TEST_F(LineListTest, RightClickMakesTheRowCurrentThenShowsTheRowMenu)
{
    ZrDataBase& db = OpenMixed(1);
    CDlgLineList* list = CDlgLineList::Open(&View(), &View());
    ASSERT_NE(list, nullptr);
    QListView* view = list->ListView();
    // The rectangle is in viewport coordinates, so the event is sent to the viewport, with the
    // global position worked out from the same point.
    const QRect row = view->visualRect(view->model()->index(4, 0));
    ASSERT_TRUE(row.isValid());
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(), view->viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(view->viewport(), &click);
    EXPECT_EQ(db.GetLineFullName(db.GetIndex()), QStringLiteral("T5"));
    // The menu must be shown without blocking, or sendEvent() would not return and it could not be
    // examined. It is found as the visible menu among the list's children.
    QMenu* shown = nullptr;
    for (QMenu* m : list->findChildren<QMenu*>())
        if (m->isVisible())
            shown = m;
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->actions().size(), 3);
    EXPECT_EQ(shown->actions().at(2)->data().toInt(), int(CDlgLineList::kDeleteCurrentLine));
    shown->close();

    // Enter closes the list like Esc.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &enter);
    EXPECT_EQ(View().GetLineList(), nullptr);
}

// The list may be destroyed while one of its commands still waits for a dialog. RunCommand() must
// then notice that both are gone and touch neither, yet still report the command as handled.
TEST_F(LineListTest, AListClosedWhileItsDialogRunsTakesTheDialogAlong)
{
    ZrDataBase& db = OpenMixed(1);
    // QPointer becomes null when its object is destroyed, which lets the test ask about the list
    // and the dialog after their deletion.
    QPointer<CDlgLineList> list = new CDlgLineList(&View(), &View());
    QPointer<QDialog> seen;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        seen = &d;
        // Deleting the list must delete the dialog as well, so the dialog has to live on the heap
        // and belong to the list; one on the stack would be destroyed twice. From here on `d`
        // refers to a dead object, hence the fixed return value instead of d.result().
        delete list.data(); // the database window closes under the dialog
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(list->RunCommand(CDlgLineList::kSelectTaskNumber));
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(View().GetLineList(), nullptr);
    EXPECT_EQ(db.GetLineCount(), 5);
}

} // namespace
