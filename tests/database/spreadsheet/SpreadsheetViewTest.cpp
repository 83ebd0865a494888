/*
 * Drives the spreadsheet view, its grid and its model on a small database that is written to a
 * scratch folder before each test. Edits go in through the model, the grid's typing and clipboard
 * methods, key presses or the view's commands, and are then checked in the database object, in the
 * displayed text or in the file read again. Messages and questions run through a scripted layer
 * shared by the whole process: answers are queued before the step that asks, and the recorded
 * messages are cleared before they are counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QLabel>

#include <sqlite3.h>
#include <QTest>

#include <memory>

#include "database/CDlgGridView.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

namespace {

// These numbers serve both as channel index and as grid column, and they follow the order in which
// MakeDatabase adds the channels. The two stay equal even when a column is hidden.
constexpr int kGridMag = 0;    // numeric, 2 decimals, values 100 + i
constexpr int kGridNote = 1;   // text "n<i>"
constexpr int kGridAlt = 2;    // numeric, missing at point 5

// Gives each test its own scratch folder with a fresh survey.zdb, so a test may save, damage or
// write-protect the file without touching another test's data.
class SpreadsheetViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is fixed before anything is shown, because several tests compare the
        // wording of messages, such as "read-only".
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        path = dir.File(QStringLiteral("survey.zdb"));
        MakeDatabase(path);
    }
    // The scripted mode is global, so it is switched off again for tests that run later in the
    // same process.
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    // Lines (by index): L10 with 20 points, L2 with 3, L30 with none.
    static void MakeDatabase(const QString& file)
    {
        ZrDataBase db;
        db.SetDbPath(file);
        db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
        db.AddChannel(QStringLiteral("Alt"), ZR_STYLE_NUMERIC);
        // The first argument is the number of points and the result is the index of the new line,
        // so the checks also pin the indexes 0, 1 and 2 that the tests use.
        ASSERT_EQ(db.AddLine(20, QStringLiteral("Line"), QStringLiteral("10")), 0);
        ASSERT_EQ(db.AddLine(3, QStringLiteral("Line"), QStringLiteral("2")), 1);
        ASSERT_EQ(db.AddLine(0, QStringLiteral("Line"), QStringLiteral("30")), 2);
        for (int l = 0; l < 2; ++l) {
            ZrLine* line = db.GetLine(l);
            for (int i = 0; i < line->GetPointCount(); ++i) {
                // The 1000 per line makes a value tell its line: point 2 is 102 in L10 and 1102 in
                // L2.
                line->GetChannel(kGridMag)->SetValue(i, 100 + i + 1000 * l);
                line->GetChannel(kGridNote)->SetData(i, QStringLiteral("n%1").arg(i));
                // Half the point number lets a test read the point back from the value: 3.5 is
                // point 7. L2 has only three points, so the missing value occurs in L10 alone.
                line->GetChannel(kGridAlt)->SetValue(i, i == 5 ? ZR_NULL_VALUE : 0.5 * i);
            }
        }
        // The current line is stored with the file. Tests that edit right after Open rely on L10,
        // index 0, being the one shown.
        db.SetIndex(0);
        ASSERT_TRUE(db.SaveFile());
    }

    // Brings up a view ready for use. The layout size is given as 1920 by 1080, so row and column
    // counts do not depend on the machine's screen, while the widget itself is kept small enough
    // that 20 rows do not fit.
    std::unique_ptr<CDlgGridView> Open(const QString& file)
    {
        auto view = std::make_unique<CDlgGridView>();
        view->SetLayoutScreenSize(1920, 1080);
        view->resize(800, 300);
        view->SetDatabaseFile(file, QStringLiteral("survey.zdb"), false);
        view->OnInitialUpdate();
        view->show();
        // Lets the show and layout events run, since some tests go on to ask how many rows are
        // visible.
        QCoreApplication::processEvents();
        return view;
    }
    std::unique_ptr<CDlgGridView> Open() { return Open(path); }

    static ZrGridModel* Model(CDlgGridView& v) { return v.GetGrid()->GridModel(); }
    // Selects a rectangle given by its first and last cell, both included. The current cell is set
    // first because that call changes the selection too; ClearAndSelect then leaves exactly the
    // rectangle asked for.
    static void Select(CDlgGridView& v, int top, int left, int bottom, int right)
    {
        ZrGridModel* m = Model(v);
        v.GetGrid()->setCurrentIndex(m->index(top, left));
        v.GetGrid()->selectionModel()->select(QItemSelection(m->index(top, left), m->index(bottom, right)),
                                              QItemSelectionModel::ClearAndSelect);
    }
    // Reads the database object and not the model, so a check made with it shows that an edit
    // reached the data. The last argument is a point, which differs from the grid row when a
    // master channel is set.
    static double Value(CDlgGridView& v, int line, int channel, int point)
    {
        return v.GetDataBase()->GetLine(line)->GetChannel(channel)->GetValue(point);
    }
    // Collects the displayed text of the first rows of a column; tests cut out the part they need
    // with mid.
    static QStringList Column(CDlgGridView& v, int column, int rows)
    {
        QStringList out;
        for (int r = 0; r < rows; ++r)
            out << Model(v)->CellText(r, column);
        return out;
    }

    zrtest::ScratchDir dir;
    QString path;
};

// Separates the data rows from the spare ones that fill the screen. Spare rows have no number, no
// value and a white background, and neither they nor the spare columns can be edited.
TEST_F(SpreadsheetViewTest, ModelShowsTheLineCellByCell)
{
    auto v = Open();
    ASSERT_NE(v->GetDataBase(), nullptr);
    v->RefreshLineView(0, true);
    ZrGridModel* m = Model(*v);
    EXPECT_EQ(m->DataRows(), 20);
    EXPECT_EQ(m->rowCount(), 54);          // a 1080-pixel screenful of rows at least
    EXPECT_EQ(m->columnCount(), 10);       // 3 channels, 1920 / 160 - 2 columns
    EXPECT_EQ(m->headerData(kGridNote, Qt::Horizontal).toString(), QStringLiteral("Note"));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QString());
    // Row numbers count from one, so row 19 is headed 20, and the heading stops where the data
    // stops.
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_EQ(m->headerData(19, Qt::Vertical).toString(), QStringLiteral("20"));
    EXPECT_EQ(m->headerData(20, Qt::Vertical).toString(), QString());
    EXPECT_EQ(m->data(m->index(3, kGridMag)).toString(), QStringLiteral("103.00"));
    EXPECT_EQ(m->data(m->index(3, kGridNote)).toString(), QStringLiteral("n3"));
    EXPECT_EQ(m->data(m->index(5, kGridAlt)).toString(), QStringLiteral("*"));
    EXPECT_EQ(m->data(m->index(5, kGridAlt), Qt::EditRole).toString(), QString());   // editing "*" starts empty
    EXPECT_FALSE(m->data(m->index(20, kGridMag)).isValid());                          // spare rows are empty
    EXPECT_EQ(m->data(m->index(20, kGridMag), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(m->flags(m->index(3, kGridMag)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(20, kGridMag)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(3, 5)) & Qt::ItemIsEditable);

    // A text channel's empty text is shown as it is, never as "*".
    v->GetDataBase()->GetLine(0)->GetChannel(kGridNote)->SetData(4, QString());
    EXPECT_EQ(m->CellText(4, kGridNote), QString());
}

TEST_F(SpreadsheetViewTest, HiddenAndProtectedColumns)
{
    auto v = Open();
    ZrDataBase* db = v->GetDataBase();
    db->SetChannelShow(kGridNote, false);
    db->SetChannelProtect(kGridAlt, 1);
    // The two settings were changed on the database directly; the refresh is what carries them
    // into the grid.
    v->RefreshLineView(0, true);
    EXPECT_TRUE(v->GetGrid()->isColumnHidden(kGridNote));
    EXPECT_FALSE(v->GetGrid()->isColumnHidden(kGridAlt));
    EXPECT_EQ(Model(*v)->data(Model(*v)->index(0, kGridAlt), Qt::BackgroundRole).value<QColor>(), QColor(180, 180, 180));
    EXPECT_FALSE(Model(*v)->flags(Model(*v)->index(0, kGridAlt)) & Qt::ItemIsEditable);
    QString error;
    // WriteCell is called directly because the flags only keep an editor from opening. The write
    // itself has to refuse a protected channel as well.
    EXPECT_FALSE(Model(*v)->WriteCell(0, kGridAlt, QStringLiteral("7"), error));
    // Point 0 of Alt was created as 0.5 * 0, so 0 here means that the 7 was not stored.
    EXPECT_EQ(Value(*v, 0, kGridAlt, 0), 0.0);
}

TEST_F(SpreadsheetViewTest, EditedCellIsWrittenToTheDatabaseAndSurvivesSave)
{
    auto v = Open();
    ZrGridModel* m = Model(*v);
    // Spaces around a number are ignored, so this stores 12.25.
    EXPECT_TRUE(m->setData(m->index(2, kGridMag), QStringLiteral(" 12.25 ")));
    EXPECT_EQ(Value(*v, 0, kGridMag, 2), 12.25);
    EXPECT_TRUE(m->setData(m->index(2, kGridNote), QStringLiteral("first hill")));
    EXPECT_TRUE(m->setData(m->index(3, kGridMag), QString()));   // clearing writes the null value
    EXPECT_EQ(m->CellText(3, kGridMag), QStringLiteral("*"));
    // Letters in a number column are refused with a message, not stored as missing.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(m->setData(m->index(4, kGridMag), QStringLiteral("abc")));
    EXPECT_EQ(Value(*v, 0, kGridMag, 4), 104.0);
    // Exactly one message is expected, and it names the text that was refused.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(QStringLiteral("abc")));

    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSaveDatabase));
    // The view goes away before the file is read, so the checks that follow see what was written
    // to disk and nothing held in memory.
    v.reset();
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_EQ(db.GetLine(0)->GetChannel(kGridMag)->GetValue(2), 12.25);
    EXPECT_EQ(db.GetLine(0)->GetChannel(kGridMag)->GetValue(3), ZR_NULL_VALUE);
    EXPECT_EQ(db.GetLine(0)->GetChannel(kGridNote)->GetData(2), QStringLiteral("first hill"));
}

// With a master channel a grid row is no longer a point number. Each way of editing is tried on
// Alt, and a point that a plain row count would have hit, or one lying between two rows, is
// checked to be unchanged.
TEST_F(SpreadsheetViewTest, MasterChannelMapsRowsToPointsForEveryOperation)
{
    auto v = Open();
    ZrDataBase* db = v->GetDataBase();
    // Mag holds every second point from point 1: relative start 1, increment 2.
    db->SetChannelFidStart(kGridMag, 1);
    db->SetChannelIncrement(kGridMag, 2);
    db->SetMasterSample(kGridMag);
    v->RefreshLineView(0, true);
    ZrGridModel* m = Model(*v);
    // Starting at point 1 in steps of 2, the 20 points give 1, 3 and so on up to 19, which makes
    // 10 rows.
    EXPECT_EQ(m->DataRows(), 10);
    EXPECT_EQ(m->CellText(3, kGridNote), QStringLiteral("n7"));
    EXPECT_EQ(m->CellText(3, kGridAlt), QStringLiteral("3.50"));
    // Row 3 is point 1 + 2 * 3 = 7, and the heading counts from one: 8.
    EXPECT_EQ(m->headerData(3, Qt::Vertical).toString(), QStringLiteral("8"));
    // Edit, paste, typing and copy all address point 1 + 2 * row.
    ASSERT_TRUE(m->setData(m->index(3, kGridAlt), QStringLiteral("-1")));
    EXPECT_EQ(Value(*v, 0, kGridAlt, 7), -1.0);
    // Point 3 still has 0.5 * 3; a write that took the row for the point would have changed it.
    EXPECT_EQ(Value(*v, 0, kGridAlt, 3), 1.5);
    Select(*v, 4, kGridAlt, 4, kGridAlt);
    QGuiApplication::clipboard()->setText(QStringLiteral("-2\n-3\n"));
    ASSERT_TRUE(v->GetGrid()->Paste());
    // Rows 4 and 5 are points 9 and 11. Point 10 lies between them and keeps its 5.0.
    EXPECT_EQ(Value(*v, 0, kGridAlt, 9), -2.0);
    EXPECT_EQ(Value(*v, 0, kGridAlt, 11), -3.0);
    EXPECT_EQ(Value(*v, 0, kGridAlt, 10), 5.0);
    // Two rows are selected because typing over a single cell is left to the in-place editor. They
    // stand for points 1 and 3.
    Select(*v, 0, kGridAlt, 1, kGridAlt);
    ASSERT_TRUE(v->GetGrid()->TypeText(QStringLiteral("9")));
    EXPECT_EQ(Value(*v, 0, kGridAlt, 1), 9.0);
    EXPECT_EQ(Value(*v, 0, kGridAlt, 3), 9.0);
    EXPECT_EQ(Value(*v, 0, kGridAlt, 2), 1.0);
    Select(*v, 3, kGridNote, 4, kGridNote);
    ASSERT_TRUE(v->GetGrid()->Copy());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("n7\r\nn9\r\n"));
}

// The same table is pasted with three kinds of line end and has to give the same cells. The rows
// just before and after the pasted block are compared too, so an extra or a lost row would show.
TEST_F(SpreadsheetViewTest, PasteSplitsRowsAtLfAndCrLfAndColumnsAtTabs)
{
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"LF", QStringLiteral("1.5\tone\n2.5\ttwo\n3.5\tthree\n")},
        {"CR LF", QStringLiteral("1.5\tone\r\n2.5\ttwo\r\n3.5\tthree\r\n")},
        {"no final line end", QStringLiteral("1.5\tone\r\n2.5\ttwo\r\n3.5\tthree")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens the file again. Nothing is saved in the loop, so the values start out as
        // MakeDatabase wrote them.
        auto v = Open();
        Select(*v, 6, kGridMag, 6, kGridMag);
        QGuiApplication::clipboard()->setText(c.text);
        ASSERT_TRUE(v->GetGrid()->Paste());
        EXPECT_EQ(Column(*v, kGridMag, 10).mid(5), (QStringList{"105.00", "1.50", "2.50", "3.50", "109.00"}));
        EXPECT_EQ(Column(*v, kGridNote, 10).mid(5), (QStringList{"n5", "one", "two", "three", "n9"}));
        EXPECT_EQ(Value(*v, 0, kGridAlt, 7), 3.5);   // a third column was not on the clipboard
    }
}

TEST_F(SpreadsheetViewTest, PasteStopsAtTheLastRowAndFillsAWholeColumn)
{
    auto v = Open();
    // Row 18 leaves room for two of the three values; the third is dropped and the line does not
    // grow.
    Select(*v, 18, kGridMag, 18, kGridMag);
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n"));
    ASSERT_TRUE(v->GetGrid()->Paste());
    EXPECT_EQ(Value(*v, 0, kGridMag, 18), 1.0);
    EXPECT_EQ(Value(*v, 0, kGridMag, 19), 2.0);
    EXPECT_EQ(v->GetDataBase()->GetLine(0)->GetPointCount(), 20);   // no point added

    // With a whole column selected, a single clipboard value is repeated over the 20 data rows
    // instead of going into one cell.
    v->GetGrid()->selectColumn(kGridAlt);
    QGuiApplication::clipboard()->setText(QStringLiteral("7\r\n"));
    ASSERT_TRUE(v->GetGrid()->Paste());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Value(*v, 0, kGridAlt, i), 7.0) << i;
}

// A paste is carried out completely or not at all. The unusable cell stands in the last row of the
// first two cases, so a paste that wrote as it went would leave earlier cells changed.
TEST_F(SpreadsheetViewTest, BadPasteChangesNothing)
{
    struct Case {
        const char* name;
        QString text;
        int column;
        bool protect;
    };
    // kGridAlt - 1 is Note, a text column that would take the 1 and the 2; the x falls into Alt
    // next to it and spoils the whole block.
    const Case cases[] = {
        {"letters in the last row", QStringLiteral("1\n2\nthree\n"), kGridMag, false},
        {"letters in a second column", QStringLiteral("1\t1\n2\tx\n"), kGridAlt - 1, false},
        {"protected column", QStringLiteral("1\n2\n"), kGridMag, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Open();
        v->GetDataBase()->SetChannelProtect(kGridMag, c.protect ? 1 : 0);
        v->RefreshLineView(0, true);
        const QStringList before = Column(*v, kGridMag, 20) + Column(*v, kGridNote, 20) + Column(*v, kGridAlt, 20);
        // Read after the protection was set, so whatever that call did to the flag does not count
        // as an effect of the paste.
        const bool modified = v->GetDataBase()->IsModified();
        zr::ZrUiScript::ClearRecords();
        Select(*v, 2, c.column, 2, c.column);
        QGuiApplication::clipboard()->setText(c.text);
        EXPECT_FALSE(v->GetGrid()->Paste());
        EXPECT_EQ(Column(*v, kGridMag, 20) + Column(*v, kGridNote, 20) + Column(*v, kGridAlt, 20), before);
        // One message for the paste as a whole, however many cells it held.
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(v->GetDataBase()->IsModified(), modified);
    }
}

// Characters typed over several rows of one column collect in a pending text, and each accepted
// one writes the whole text to the selected rows again.
TEST_F(SpreadsheetViewTest, TypingOverASelectionWritesEveryRow)
{
    auto v = Open();
    ZoralGrid* g = v->GetGrid();
    Select(*v, 2, kGridMag, 11, kGridMag);
    EXPECT_TRUE(g->TypeText(QStringLiteral("5")));
    // True only says that the grid took the key. The x is left out of the pending text, which the
    // check for 5.5 below confirms.
    EXPECT_TRUE(g->TypeText(QStringLiteral("x")));   // cannot become a number: dropped
    EXPECT_TRUE(g->TypeText(QStringLiteral(".")));
    EXPECT_TRUE(g->TypeText(QStringLiteral("5")));
    EXPECT_EQ(g->PendingText(), QStringLiteral("5.5"));
    for (int i = 2; i <= 11; ++i)
        EXPECT_EQ(Value(*v, 0, kGridMag, i), 5.5) << i;
    EXPECT_EQ(Value(*v, 0, kGridMag, 1), 101.0);
    EXPECT_EQ(Value(*v, 0, kGridMag, 12), 112.0);
    // One backspace after 5.5 leaves the cells missing, not at 5: the typed text goes as a whole.
    EXPECT_TRUE(g->TypeText(QStringLiteral("\b")));
    for (int i = 2; i <= 11; ++i)
        EXPECT_EQ(Value(*v, 0, kGridMag, i), ZR_NULL_VALUE) << i;

    // Text columns take any character; a selection over two columns takes none.
    Select(*v, 0, kGridNote, 2, kGridNote);
    // The new selection starts a new pending text, so the rows end up with Ab and nothing from the
    // typing before.
    g->TypeText(QStringLiteral("A"));
    g->TypeText(QStringLiteral("b"));
    EXPECT_EQ(Column(*v, kGridNote, 4), (QStringList{"Ab", "Ab", "Ab", "n3"}));
    Select(*v, 0, kGridMag, 2, kGridNote);
    // Again the key is taken but nothing is written, as Note still shows Ab in the check that
    // follows.
    EXPECT_TRUE(g->TypeText(QStringLiteral("1")));
    EXPECT_EQ(Column(*v, kGridNote, 1), QStringList{"Ab"});
    // One cell goes to the in-place editor instead.
    Select(*v, 0, kGridMag, 0, kGridMag);
    // False tells the caller that the grid did not use the key.
    EXPECT_FALSE(g->TypeText(QStringLiteral("1")));
}

TEST_F(SpreadsheetViewTest, TypingOverAWholeColumnAsksWhenItReachesBeyondTheScreen)
{
    auto v = Open();
    ZoralGrid* g = v->GetGrid();
    // A precondition of the test: if the 20 rows fitted on the screen, no question would be asked.
    ASSERT_LT(g->VisibleRowCount(), 20);
    g->selectColumn(kGridAlt);
    zr::ZrUiScript::ClearRecords();
    // The answer has to be queued before the key is typed, because the question comes up inside
    // TypeText.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_TRUE(g->TypeText(QStringLiteral("3")));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(Value(*v, 0, kGridAlt, 0), 0.0);
    // A No leaves not only the values but also the modified flag as they were.
    EXPECT_FALSE(v->GetDataBase()->IsModified());

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(g->TypeText(QStringLiteral("3")));
    EXPECT_TRUE(g->TypeText(QStringLiteral("3")));   // asked once per typing
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 2);
    // The two keys after the Yes give 33. The 3 that was declined earlier is not part of the text,
    // or the result would be 333.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Value(*v, 0, kGridAlt, i), 33.0) << i;
    // The grid has spare rows below the data, but writing a whole column ends at the last point
    // and adds none.
    EXPECT_EQ(v->GetDataBase()->GetLine(0)->GetPointCount(), 20);

    // A whole column that fits on the screen is written without a question.
    v->RefreshLineView(1, true);
    g->selectColumn(kGridAlt);
    EXPECT_TRUE(g->TypeText(QStringLiteral("4")));
    // L2 has three points, which fit on the screen, so the count stays at the two questions asked
    // before.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 2);
    EXPECT_EQ(Value(*v, 1, kGridAlt, 2), 4.0);
}

// Copy, cut and clear work on the selected rectangle. Copy leaves the cells alone, cut puts them
// on the clipboard and then sets them to the null value, and a clear can be made to ask first.
TEST_F(SpreadsheetViewTest, CopyCutAndClear)
{
    auto v = Open();
    Select(*v, 4, kGridMag, 5, kGridAlt);
    ASSERT_TRUE(v->GetGrid()->Copy());
    // Alt is missing at point 5. It is copied as an empty cell and not as the "*" the grid shows,
    // and the last row ends with CR LF like the others.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("104.00\tn4\t2.00\r\n105.00\tn5\t\r\n"));
    Select(*v, 4, kGridMag, 5, kGridMag);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kCut));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("104.00\r\n105.00\r\n"));
    EXPECT_EQ(Value(*v, 0, kGridMag, 4), ZR_NULL_VALUE);
    EXPECT_EQ(Value(*v, 0, kGridMag, 5), ZR_NULL_VALUE);
    EXPECT_EQ(Value(*v, 0, kGridMag, 6), 106.0);
    // The confirmed clear asks first; No keeps the values.
    Select(*v, 6, kGridMag, 7, kGridMag);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // The argument true asks for the confirmation. False comes back when the user declines.
    EXPECT_FALSE(v->GetGrid()->ClearCells(true));
    EXPECT_EQ(Value(*v, 0, kGridMag, 6), 106.0);
}

TEST_F(SpreadsheetViewTest, DeletePointRemovesTheSelectedRows)
{
    auto v = Open();
    Select(*v, 3, kGridNote, 5, kGridNote);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kDeletePoint));
    // Rows 3 to 5 are three points, so 20 becomes 17. Only Note was selected, yet whole points go,
    // and n6 moves up to row 3.
    EXPECT_EQ(v->GetDataBase()->GetLine(0)->GetPointCount(), 17);
    EXPECT_EQ(Model(*v)->DataRows(), 17);
    EXPECT_EQ(Column(*v, kGridNote, 4), (QStringList{"n0", "n1", "n2", "n6"}));
    // A selection below the data rows deletes nothing.
    Select(*v, 30, kGridNote, 31, kGridNote);
    v->OnCommand(zr::gridcmd::kDeletePoint);
    EXPECT_EQ(v->GetDataBase()->GetLine(0)->GetPointCount(), 17);
}

TEST_F(SpreadsheetViewTest, EmptyLineIsShownWithoutAddingAPoint)
{
    auto v = Open();
    v->RefreshLineView(2, true);
    ZrDataBase* db = v->GetDataBase();
    EXPECT_EQ(db->GetIndex(), 2);
    EXPECT_EQ(db->GetLine(2)->GetPointCount(), 0);
    // Looking at a line must not count as a change, otherwise browsing to an empty one would leave
    // the database marked as modified.
    EXPECT_FALSE(db->IsModified());
    // The line has no data rows, but the grid still draws at least 40 spare ones, and those give
    // no value.
    EXPECT_EQ(Model(*v)->DataRows(), 0);
    EXPECT_GE(Model(*v)->rowCount(), 40);
    EXPECT_FALSE(Model(*v)->data(Model(*v)->index(0, kGridMag)).isValid());
    // "Add Point" is how a point gets there.
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kAddPoint));
    EXPECT_EQ(db->GetLine(2)->GetPointCount(), 1);
    EXPECT_EQ(Model(*v)->DataRows(), 1);
}

// Previous and next walk the lines by their number, not by index or as text: 2 comes before 10,
// which gives the index order 1, 0, 2. At either end the current line stays where it is.
TEST_F(SpreadsheetViewTest, PreviousAndNextFollowTheDisplayOrder)
{
    auto v = Open();
    ZrDataBase* db = v->GetDataBase();
    v->RefreshLineView(1, true);   // L2, first in the order L2, L10, L30
    v->ShowPreviousLine();
    EXPECT_EQ(db->GetIndex(), 1);
    v->ShowNextLine();
    EXPECT_EQ(db->GetIndex(), 0);
    EXPECT_EQ(Model(*v)->CellText(0, kGridMag), QStringLiteral("100.00"));
    v->ShowNextLine();
    EXPECT_EQ(db->GetIndex(), 2);
    v->ShowNextLine();
    EXPECT_EQ(db->GetIndex(), 2);
    EXPECT_EQ(v->LineOrder(), (std::vector<int>{1, 0, 2}));
    // A renamed line takes its new place at once.
    db->SetLineFullName(2, QStringLiteral("Line"), QStringLiteral("1"));
    v->ShowPreviousLine();
    EXPECT_EQ(db->GetIndex(), 2);
    v->RefreshLineView(1, true);
    v->ShowPreviousLine();
    // Coming from L2, the previous line is now the renamed one, which shows that the order was
    // worked out again.
    EXPECT_EQ(db->GetIndex(), 2);
    EXPECT_EQ(v->LineOrder(), (std::vector<int>{2, 1, 0}));
}

// The edits are tried by calling the methods and commands directly, past any disabled menu entry,
// so the refusal has to come from the operations themselves.
TEST_F(SpreadsheetViewTest, ReadOnlyDatabaseRefusesEveryEdit)
{
    // The permissions are taken away before the view opens the file, so the database is already
    // read-only when it is loaded.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    auto v = Open();
    ASSERT_NE(v->GetDataBase(), nullptr);
    ASSERT_TRUE(v->GetDataBase()->IsReadOnly());
    EXPECT_FALSE(v->ReadOnlyNotice().isEmpty());
    ZrGridModel* m = Model(*v);
    ZoralGrid* g = v->GetGrid();
    // Messages from opening are cleared, so the count further down covers the refused edits alone.
    zr::ZrUiScript::ClearRecords();

    EXPECT_FALSE(m->setData(m->index(1, kGridMag), QStringLiteral("5")));
    Select(*v, 1, kGridMag, 1, kGridMag);
    QGuiApplication::clipboard()->setText(QStringLiteral("5\n"));
    EXPECT_FALSE(g->Paste());
    // Three rows are needed here, because a single cell would pass the key on and no message would
    // come from TypeText.
    Select(*v, 1, kGridMag, 3, kGridMag);
    g->TypeText(QStringLiteral("5"));
    EXPECT_FALSE(g->Cut());
    v->OnCommand(zr::gridcmd::kAddPoint);
    v->OnCommand(zr::gridcmd::kDeletePoint);
    v->OnCommand(zr::gridcmd::kProtectAll);
    // One message for each attempt: the cell edit, paste, typing, cut, add point, delete point and
    // protect all make seven.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 7);
    for (const QString& text : zr::ZrUiScript::ShownMessages())
        EXPECT_TRUE(text.contains(QStringLiteral("read-only"))) << text.toStdString();
    EXPECT_FALSE(v->GetDataBase()->IsModified());
    EXPECT_EQ(Value(*v, 0, kGridMag, 1), 101.0);
    EXPECT_EQ(v->GetDataBase()->GetLine(0)->GetPointCount(), 20);

    // The menus offer nothing that changes it; copying stays.
    std::unique_ptr<QMenu> menu(g->CreateMenu(ZoralGrid::MenuKind::Cell, kGridMag));
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // The entry's data holds its command number. The entry is expected to be enabled exactly
        // when that number is the copy command.
        EXPECT_EQ(a->isEnabled(), a->data().toInt() == zr::gridcmd::kCopy) << a->text().toStdString();
    }
}

TEST_F(SpreadsheetViewTest, UnreadableFileLeavesTheViewWithoutDatabase)
{
    const QString bad = dir.File(QStringLiteral("bad.zdb"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no database");
    f.close();
    zr::ZrUiScript::ClearRecords();
    auto v = Open(bad);
    // The view itself survives a file it cannot read; it just has no database, and the calls below
    // have to cope with that.
    EXPECT_EQ(v->GetDataBase(), nullptr);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].startsWith(QStringLiteral("File format not supported!")));
    // Commands do nothing without a database.
    zr::ZrCommandState state;
    // True means that the command is known to the view; whether it may run is told by
    // state.enabled alone.
    EXPECT_TRUE(v->OnUpdateCommand(zr::gridcmd::kSaveDatabase, state));
    EXPECT_FALSE(state.enabled);
    // The command counts as handled even though there is nothing to add a point to, while Paste
    // reports false.
    EXPECT_TRUE(v->OnCommand(zr::gridcmd::kAddPoint));
    EXPECT_FALSE(v->GetGrid()->Paste());
}

// Checks which entries are enabled for a plain, a protected and a spare column and for a spare
// row, then runs some of the commands and looks at their effect on the database.
TEST_F(SpreadsheetViewTest, ColumnMenuFollowsTheColumn)
{
    auto v = Open();
    v->GetDataBase()->SetChannelProtect(kGridNote, 1);
    v->RefreshLineView(0, true);
    ZoralGrid* g = v->GetGrid();
    // Builds the menu for a section and returns the enabled state by command number. The column is
    // made current first because the commands go by the current column. The menu is deleted on
    // return, so the states are copied out. Asking the map for a command the menu does not hold
    // gives false.
    auto enabled = [&](ZoralGrid::MenuKind kind, int section) {
        g->SetCurrentColumn(section);
        std::unique_ptr<QMenu> menu(g->CreateMenu(kind, section));
        std::map<int, bool> out;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator())
                out[a->data().toInt()] = a->isEnabled();
        }
        return out;
    };
    auto plain = enabled(ZoralGrid::MenuKind::ColumnHeader, kGridMag);
    EXPECT_TRUE(plain[zr::gridcmd::kDeleteColumn]);
    EXPECT_TRUE(plain[zr::gridcmd::kSetX]);
    EXPECT_TRUE(plain[zr::gridcmd::kSetMainColumn]);
    // No master channel is set yet, so there is nothing to cancel. The pair of states swaps once
    // Mag has been made the main column below.
    EXPECT_FALSE(plain[zr::gridcmd::kCancelMainColumn]);
    EXPECT_FALSE(plain[zr::gridcmd::kDeleteAllColumns]);   // a protected column exists
    EXPECT_FALSE(plain[zr::gridcmd::kDrawProfile]);         // a lone view has no profile panes
    auto prot = enabled(ZoralGrid::MenuKind::ColumnHeader, kGridNote);
    for (int id : {zr::gridcmd::kDeleteColumn, zr::gridcmd::kEditColumn, zr::gridcmd::kSetX, zr::gridcmd::kSetY, zr::gridcmd::kProtectColumn})
        EXPECT_FALSE(prot[id]) << id;
    EXPECT_TRUE(prot[zr::gridcmd::kUnprotectColumn]);
    // Section 5 lies past the three channels. Commands that need a channel are off there, and only
    // a new column is expected to be on offer.
    auto spare = enabled(ZoralGrid::MenuKind::ColumnHeader, 5);
    for (int id : {zr::gridcmd::kEditColumn, zr::gridcmd::kInsertColumn, zr::gridcmd::kDeleteColumn, zr::gridcmd::kHideColumn, zr::gridcmd::kSetX, zr::gridcmd::kSetMainColumn, zr::gridcmd::kProtectAll})
        EXPECT_FALSE(spare[id]) << id;
    EXPECT_TRUE(spare[zr::gridcmd::kNewColumn]);
    auto rows = enabled(ZoralGrid::MenuKind::RowHeader, 30);
    EXPECT_TRUE(rows[zr::gridcmd::kAddPoint]);
    // Row 30 is below the 20 points: a point can still be added, but there is no point to insert
    // before.
    EXPECT_FALSE(rows[zr::gridcmd::kInsertPoint]);

    // The commands behind them.
    g->SetCurrentColumn(kGridMag);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSetMainColumn));
    EXPECT_EQ(v->GetDataBase()->GetLine(0)->GetLineMasterSample(), kGridMag);
    auto master = enabled(ZoralGrid::MenuKind::ColumnHeader, kGridMag);
    EXPECT_FALSE(master[zr::gridcmd::kSetMainColumn]);
    EXPECT_TRUE(master[zr::gridcmd::kCancelMainColumn]);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kCancelMainColumn));
    // -1 stands for a line without a master channel.
    EXPECT_EQ(v->GetDataBase()->GetLine(0)->GetLineMasterSample(), -1);
    g->SetCurrentColumn(kGridAlt);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSetX));
    g->SetCurrentColumn(kGridMag);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSetY));
    // Alt was X and Mag was Y. One channel cannot be both, so making Mag the X column leaves Y at
    // -1 and does not swap the two.
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSetX));   // X moves to Mag, which stops being Y
    EXPECT_EQ(v->GetDataBase()->GetXIndex(), kGridMag);
    EXPECT_EQ(v->GetDataBase()->GetYIndex(), -1);
    // Mag is still the current column, so it is the one that gets hidden.
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kHideColumn));
    EXPECT_TRUE(g->isColumnHidden(kGridMag));
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kDisplayAllColumns));
    EXPECT_FALSE(g->isColumnHidden(kGridMag));
}

// Copied rows are kept in one clipboard shared by the views of the program, apart from the system
// clipboard, and it remembers which database they came from.
TEST_F(SpreadsheetViewTest, RowsCopiedAndPastedWithinOneDatabaseOnly)
{
    auto v = Open();
    Select(*v, 1, kGridMag, 2, kGridMag);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kCopyRow));
    ASSERT_EQ(CDlgGridView::SharedRowClipboard().rows.size(), 2u);
    // Two rows were copied, but row 19 is the last, so the second one has no place.
    Select(*v, 19, kGridMag, 19, kGridMag);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kPasteRow));
    EXPECT_EQ(Column(*v, kGridNote, 20).mid(17), (QStringList{"n17", "n18", "n1"}));   // only the last row fits
    EXPECT_EQ(Value(*v, 0, kGridMag, 19), 101.0);
    EXPECT_EQ(v->GetDataBase()->GetLine(0)->GetPointCount(), 20);

    // Another database of the same file name is refused.
    zrtest::ScratchDir other;
    // The same file name in another folder shows that the origin is not judged by the name alone.
    const QString otherPath = other.File(QStringLiteral("survey.zdb"));
    MakeDatabase(otherPath);
    auto w = Open(otherPath);
    Select(*v, 1, kGridMag, 2, kGridMag);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kCopyRow));
    zr::ZrUiScript::ClearRecords();
    Select(*w, 0, kGridMag, 0, kGridMag);
    // The command counts as handled; the refusal shows in the message and in the unchanged value.
    ASSERT_TRUE(w->OnCommand(zr::gridcmd::kPasteRow));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"It cannot copy data from different database."});
    EXPECT_EQ(Value(*w, 0, kGridMag, 0), 100.0);
    // Opening a window forgets where the rows came from.
    auto third = Open();
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kPasteRow));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 2);
}

TEST_F(SpreadsheetViewTest, SaveAsRescuesAReadOnlyDatabaseAndDiscardGoesBack)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    auto v = Open();
    ASSERT_TRUE(v->GetDataBase()->IsReadOnly());
    // Saving over it fails and says so instead of passing silently.
    zr::ZrUiScript::ClearRecords();
    // The result is true although nothing was saved, because it only says that the command was
    // handled. The failure reaches the user through the message.
    EXPECT_TRUE(v->OnCommand(zr::gridcmd::kSaveDatabase));
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].startsWith(QStringLiteral("The database could not be saved.")));

    const QString copy = dir.File(QStringLiteral("rescued"));
    zr::ZrUiScript::PushFileAnswer(copy);
    ASSERT_TRUE(v->SaveDatabaseAs());
    // The answer had no extension, so .zdb was added. The view has moved to the new file, which
    // explains why its name changes and the read-only notice goes away.
    EXPECT_EQ(v->DatabasePath(), copy + QStringLiteral(".zdb"));
    EXPECT_EQ(v->DatabaseName(), QStringLiteral("rescued.zdb"));
    EXPECT_FALSE(v->GetDataBase()->IsReadOnly());
    EXPECT_TRUE(v->ReadOnlyNotice().isEmpty());
    // A cancelled file question changes nothing.
    zr::ZrUiScript::PushFileAnswer(QString());
    EXPECT_FALSE(v->SaveDatabaseAs());
    EXPECT_EQ(v->DatabaseName(), QStringLiteral("rescued.zdb"));

    // Edits are possible now, and "Cancel Save Database" takes them back.
    ZrGridModel* m = Model(*v);
    // The change is made in memory only. The copy on disk still holds 100, which is what the
    // discard brings back.
    ASSERT_TRUE(m->setData(m->index(0, kGridMag), QStringLiteral("-7")));
    EXPECT_EQ(Value(*v, 0, kGridMag, 0), -7.0);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kDiscardChanges));
    EXPECT_EQ(Value(*v, 0, kGridMag, 0), 100.0);
    // m was fetched before the discard and is used again here, so the grid has to keep the same
    // model object while the data behind it is replaced.
    EXPECT_EQ(m->CellText(0, kGridMag), QStringLiteral("100.00"));
    EXPECT_FALSE(v->GetDataBase()->IsModified());
}

// Damage in the stored values does not stop the database from opening. It comes to light when the
// values are read for display, and from then on the view shows its notice and refuses edits.
TEST_F(SpreadsheetViewTest, DamageFoundWhileShowingMakesTheViewReadOnly)
{
    // Overwrite one stored chunk of values so that its checksum fails.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE data SET v=zeroblob(160) WHERE id=(SELECT min(id) FROM data)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The direct connection is closed before the view opens the same file.
    sqlite3_close(raw);

    auto v = Open();
    ASSERT_NE(v->GetDataBase(), nullptr);
    ZrGridModel* m = Model(*v);
    // The first row of each of the three columns is read, so the damaged chunk is met whichever of
    // them it belongs to.
    for (int c = 0; c < 3; ++c)
        m->CellText(0, c);   // what painting reads
    // Gives queued events a chance to run before the state and the notice are checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(v->GetDataBase()->IsDamaged());
    EXPECT_TRUE(v->ReadOnlyNotice().contains(QStringLiteral("damaged")));
    QLabel* notice = v->findChild<QLabel*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(m->setData(m->index(1, kGridAlt), QStringLiteral("5")));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

// Sends real key events to the grid, to show that digits, the decimal point, copy, delete and
// paste end up in the same operations the other tests call directly.
TEST_F(SpreadsheetViewTest, KeysReachTheGrid)
{
    auto v = Open();
    ZoralGrid* g = v->GetGrid();
    g->setFocus();
    Select(*v, 1, kGridMag, 3, kGridMag);
    QTest::keyClick(g, Qt::Key_7);
    QTest::keyClick(g, Qt::Key_Period);
    QTest::keyClick(g, Qt::Key_5);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Value(*v, 0, kGridMag, i), 7.5) << i;
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    // The copied text is the displayed one with two decimals, so 7.5 becomes 7.50.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("7.50\r\n7.50\r\n7.50\r\n"));
    // The delete key clears without a question; no answer was queued for one.
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(Value(*v, 0, kGridMag, 2), ZR_NULL_VALUE);
    Select(*v, 10, kGridAlt, 10, kGridAlt);
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    // The three values copied earlier fill rows 10 to 12 from the one selected cell. Row 13 keeps
    // 0.5 * 13 = 6.5.
    EXPECT_EQ(Column(*v, kGridAlt, 14).mid(10), (QStringList{"7.50", "7.50", "7.50", "6.50"}));
}

// A coordinate system belongs to a pair of X and Y channels. Three sessions on the same file show
// that it is put aside when the pair changes and comes back when the pair does.
TEST_F(SpreadsheetViewTest, CoordinateSystemFollowsTheXYPairAcrossSessions)
{
    {
        // The inner block ends this session, so the view below starts from the saved file.
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        db.SetXIndex(kGridMag);
        db.SetYIndex(kGridAlt);
        db.SetProjName(QStringLiteral("UTM 50N"));
        db.SetProjParam(QStringLiteral("+proj=utm +zone=50"));
        ASSERT_TRUE(db.SaveFile());
    }
    {
        auto v = Open();
        ZoralGrid* g = v->GetGrid();
        g->SetCurrentColumn(kGridNote);
        ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSetX));
        EXPECT_EQ(v->GetDataBase()->GetProjName(), QString());   // no system known for (Note, Alt)
        ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSaveDatabase));
    }
    auto v = Open();
    ZrDataBase* db = v->GetDataBase();
    EXPECT_EQ(db->GetXIndex(), kGridNote);
    // The pair (Note, Alt) was saved without a system, and it comes back without one instead of
    // taking over that of (Mag, Alt).
    EXPECT_EQ(db->GetProjParam(), QString());
    v->GetGrid()->SetCurrentColumn(kGridMag);
    // X returns to Mag while Y is still Alt, which completes the known pair again. Its name and
    // parameters were kept in the file in the meantime.
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSetX));
    EXPECT_EQ(db->GetProjName(), QStringLiteral("UTM 50N"));
    EXPECT_EQ(db->GetProjParam(), QStringLiteral("+proj=utm +zone=50"));
}

// The stored count claims 2147483647 entries while only entry 0 is written. Opening the file and
// choosing the columns must not run through that many, and the one real entry must still be found.
TEST_F(SpreadsheetViewTest, DamagedCoordinateSystemCountIsBounded)
{
    {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        // The settings are written at the level of the XML elements, because the count has to
        // disagree with the entries that follow it.
        CXMLSetting* xml = db.GetXmlDBSetting();
        const CXMLElement e = xml->GetElement(xml->GetRootElement(QStringLiteral("Proj")), QStringLiteral("Proj:ProjStorage"));
        xml->WriteElement(e, QStringLiteral("ProjStorage:Count"), QStringLiteral("2147483647"));
        xml->WriteElement(e, QStringLiteral("ProjStorage:XName-0"), QStringLiteral("Mag"));
        xml->WriteElement(e, QStringLiteral("ProjStorage:YName-0"), QStringLiteral("Alt"));
        xml->WriteElement(e, QStringLiteral("ProjStorage:ProjName-0"), QStringLiteral("Local"));
        xml->WriteElement(e, QStringLiteral("ProjStorage:ProjParam-0"), QStringLiteral("+proj=longlat"));
        ASSERT_TRUE(xml->Save());
    }
    auto v = Open();
    ASSERT_NE(v->GetDataBase(), nullptr);
    v->GetGrid()->SetCurrentColumn(kGridAlt);
    // Y is set first, so the pair (Mag, Alt) is complete only after the X command below, and that
    // is when entry 0 matches and gives Local.
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSetY));
    v->GetGrid()->SetCurrentColumn(kGridMag);
    ASSERT_TRUE(v->OnCommand(zr::gridcmd::kSetX));
    EXPECT_EQ(v->GetDataBase()->GetProjName(), QStringLiteral("Local"));
}

} // namespace
