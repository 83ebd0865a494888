// A user's session with a database window, end to end through the main
// frame: open, switch lines from the list, edit, undo by editing again,
// paste rows, delete a line, save, and reopen to find exactly those edits.
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "database/lines/CDlgLineList.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

class DatabaseWindowScenarioTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // Finds the line by number and not by index, since deleting a line may shift the indices. A
    // missing line records a failure and returns 0, because the ASSERT macros cannot be used in a
    // function that returns a value.
    static double Value(ZrDataBase& db, const QString& line, int channel, int point)
    {
        for (int i = 0; i < db.GetLineCount(); ++i) {
            if (db.GetLine(i)->GetLineNo() == line)
                return db.GetLine(i)->GetChannel(channel)->GetValue(point);
        }
        ADD_FAILURE() << "no line " << line.toStdString();
        return 0;
    }
    // Only the end of the row text is compared, so a number that ends another one, as 10 ends 110,
    // would match the first such row. Callers must check for -1.
    static int RowOfLine(CDlgLineList& list, const QString& number)
    {
        for (int r = 0; r < list.RowCount(); ++r) {
            if (list.RowText(r).endsWith(number))
                return r;
        }
        return -1;
    }
};

} // namespace

TEST_F(DatabaseWindowScenarioTest, EditsSurviveSaveAndReopen)
{
    const QString path = MakeDatabase(QStringLiteral("survey.zdb"));
    int mag = -1;
    {
        // The column index is read through a separate database object, which is gone before the
        // window opens the same file.
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        mag = db.GetChannelIndex(QStringLiteral("Mag"));
    }
    ASSERT_GE(mag, 0);

    CChildFrame* window = Open(path);
    ASSERT_NE(window, nullptr);
    CDlgGridView* view = window->GridView();
    ASSERT_NE(view, nullptr);
    ZrDataBase* db = view->GetDataBase();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->GetLineCount(), 3);
    // Kept to type back later and to compare after reopening.
    const double original = Value(*db, QStringLiteral("110"), mag, 4);

    // The lines list switches the spreadsheet to line 110.
    CDlgLineList* list = CDlgLineList::Open(view, view->GetGrid());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RowCount(), 3);
    const int row110 = RowOfLine(*list, QStringLiteral("110"));
    ASSERT_GE(row110, 0);
    list->ClickRow(row110);
    // The click must move the database's own current line, because the model edits below address
    // only a row and a column.
    ASSERT_EQ(db->GetLine(db->GetIndex())->GetLineNo(), QStringLiteral("110"));
    ZrGridModel* model = view->GetGrid()->GridModel();

    // Edit a cell, then undo it by typing the old value back.
    ASSERT_TRUE(model->setData(model->index(4, mag), QStringLiteral("777.5")));
    EXPECT_EQ(Value(*db, QStringLiteral("110"), mag, 4), 777.5);
    // Seventeen significant digits bring a double back exactly from text. With fewer, the cell
    // could differ from the original in its last bits and the equality check would fail.
    ASSERT_TRUE(model->setData(model->index(4, mag), QString::number(original, 'g', 17)));
    EXPECT_EQ(Value(*db, QStringLiteral("110"), mag, 4), original);

    // Paste three rows into the Mag column from row 6.
    view->GetGrid()->setCurrentIndex(model->index(6, mag));
    // ClearAndSelect drops any earlier selection, so the target of the paste is this one cell.
    view->GetGrid()->selectionModel()->select(model->index(6, mag), QItemSelectionModel::ClearAndSelect);
    // The three values land in points 6, 7 and 8, which are checked after reopening.
    QGuiApplication::clipboard()->setText(QStringLiteral("1.25\r\n2.5\r\n3.75\r\n"));
    ASSERT_TRUE(view->GetGrid()->Paste());

    // Bad paste text changes nothing and says why.
    zr::ZrUiScript::ClearRecords();
    view->GetGrid()->setCurrentIndex(model->index(10, mag));
    view->GetGrid()->selectionModel()->select(model->index(10, mag), QItemSelectionModel::ClearAndSelect);
    const double before = Value(*db, QStringLiteral("110"), mag, 10);
    // The first row, 5, is a valid number and only the second is not. Point 10 must still keep its
    // value, so a paste is refused as a whole and not applied up to the bad row.
    QGuiApplication::clipboard()->setText(QStringLiteral("5\nfive\n"));
    EXPECT_FALSE(view->GetGrid()->Paste());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(Value(*db, QStringLiteral("110"), mag, 10), before);

    // Delete line 120 from the list.
    const int row120 = RowOfLine(*list, QStringLiteral("120"));
    ASSERT_GE(row120, 0);
    list->ClickRow(row120);
    list->DeleteCurrentLine();
    EXPECT_EQ(db->GetLineCount(), 2);
    EXPECT_EQ(list->RowCount(), 2);

    ASSERT_TRUE(view->OnCommand(zr::gridcmd::kSaveDatabase));
    EXPECT_FALSE(window->IsDatabaseModified());
    // Closing without saving means that whatever is found on reopening was written by the save
    // command above.
    ASSERT_TRUE(window->CloseWithoutSaving());
    EXPECT_EQ(WindowOf(path), nullptr);

    // Reopened: exactly the edits.
    window = Open(path);
    ASSERT_NE(window, nullptr);
    ZrDataBase* again = window->GridView()->GetDataBase();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetLineCount(), 2);
    EXPECT_EQ(Value(*again, QStringLiteral("110"), mag, 4), original);
    EXPECT_EQ(Value(*again, QStringLiteral("110"), mag, 6), 1.25);
    EXPECT_EQ(Value(*again, QStringLiteral("110"), mag, 7), 2.5);
    EXPECT_EQ(Value(*again, QStringLiteral("110"), mag, 8), 3.75);
    EXPECT_EQ(Value(*again, QStringLiteral("110"), mag, 10), before);
    ZrDataBase fresh;
    ASSERT_TRUE(fresh.ReadFile(path));
    for (int i = 0; i < fresh.GetLineCount(); ++i)
        EXPECT_NE(fresh.GetLine(i)->GetLineNo(), QStringLiteral("120"));
}

TEST_F(DatabaseWindowScenarioTest, SaveAsMovesTheWindowToTheNewFile)
{
    const QString path = MakeDatabase(QStringLiteral("survey.zdb"));
    CChildFrame* window = Open(path);
    ASSERT_NE(window, nullptr);
    const QString copy = folder + QStringLiteral("copy.zdb");
    // The answer must be queued before the call, as SaveDatabaseAs takes its file name from it
    // instead of waiting for a user.
    zr::ZrUiScript::PushFileAnswer(copy);
    ASSERT_TRUE(window->GridView()->SaveDatabaseAs());
    // The window's path and the document's path are held separately and must both change; they are
    // compared in absolute form.
    EXPECT_EQ(window->GetFilePath(), QFileInfo(copy).absoluteFilePath());
    EXPECT_EQ(window->GetDocument()->GetPathName(), QFileInfo(copy).absoluteFilePath());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("copy.zdb"));
    QTreeWidgetItem* item = frame->WorkspaceBar()->Tree()->ItemOf(window);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("copy.zdb"));
    // Looking up the new path must give the same window, so the save renames it and does not open
    // a second one.
    EXPECT_EQ(WindowOf(copy), window);
}
