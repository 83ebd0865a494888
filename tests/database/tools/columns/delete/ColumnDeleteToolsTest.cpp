// "Delete Selected Columns", "Delete Array", "Delete Array Unit" and "Insert
// Point": what each deletes or inserts, the lists they show, and their
// refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QPointer>

#include <memory>
#include <vector>

#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/columns/ZrColumnEditTools.h"
#include "database/tools/columns/delete/CDlgDelArrayElement.h"
#include "database/tools/columns/delete/CDlgDelSelChannel.h"
#include "database/tools/columns/delete/CDlgDeleteArray.h"
#include "database/tools/columns/delete/CDlgGridInsertRow.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace {

// coltest columns: 0 X, 1 Y, 2 Mag, 3 Note, 4..8 EM[1]..EM[5], 9..11
// AB[1]..AB[3], 12 Tail; 3 lines of 6 points.
class ColumnDeleteToolsTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    // The base fixture supplies the database and view. Messages recorded by an earlier test are
    // dropped here, because several tests compare the whole message list for equality.
    void SetUp() override { zr::ZrUiScript::ClearRecords(); }
    // The drop-down list is a top-level window that a test may leave open. The loop walks the list
    // of widgets returned by the call, so deleting widgets inside it does not disturb the
    // iteration.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CDlgDelSelChannel*>(w))
                delete w;
    }
    static QStringList Texts(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QStringList Items(const QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // The old selection is cleared first, so `rows` is the complete selection afterwards. A row
    // outside the list would dereference a null item.
    static void Highlight(QListWidget* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
    }
    // Every line holds the same columns after a deletion.
    void ExpectLinesHold(int columns)
    {
        for (int l = 0; l < Db().GetLineCount(); ++l)
            EXPECT_EQ(Db().GetLine(l)->GetChannelCount(), columns) << l;
    }
    // Column `name` still holds the values it was built with at `built`.
    void ExpectValuesOf(const QString& name, int built)
    {
        // `built` is the column's index before any deletion, and the stored values encode it.
        // After the EM columns go, AB[2] sits at index 5 but must still hold the values of column
        // 10. The ASSERT leaves this helper, not the calling test.
        const int c = Db().GetChannelIndex(name);
        ASSERT_GE(c, 0) << name.toStdString();
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(Db().GetLine(l)->GetChannel(c)->GetValue(5), coltest::Value(l, built, 5)) << l;
    }
};

const QStringList kAllNames = {"X",     "Y",     "Mag",   "Note",  "EM[1]", "EM[2]", "EM[3]",
                               "EM[4]", "EM[5]", "AB[1]", "AB[2]", "AB[3]", "Tail"};

TEST_F(ColumnDeleteToolsTest, DeleteArrayDeletesEveryElementOfTheChosenArrayOnly)
{
    // An element labelled in another case belongs to the array, and is
    // listed apart.
    Db().SetChannelArrayLabel(8, QStringLiteral("em"));
    CDlgDeleteArray d(&View());
    // Labels are listed in column order, with two spellings as two entries: EM starts at column 4,
    // em is column 8, AB starts at 9.
    EXPECT_EQ(Items(d.ArrayCombo()), (QStringList{"EM", "em", "AB"}));
    EXPECT_EQ(d.ArrayCombo()->currentIndex(), 0);
    // Selecting by label ignores case, so "ab" finds AB at index 2. The unknown label that follows
    // moves the choice from there back to index 0 rather than leaving it alone.
    d.SetArrayLabel(QStringLiteral("ab"));
    EXPECT_EQ(d.ArrayCombo()->currentText(), QStringLiteral("AB"));
    d.SetArrayLabel(QStringLiteral("none"));
    EXPECT_EQ(d.ArrayCombo()->currentIndex(), 0);
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Choosing EM also takes column 8, labelled "em": columns 4 to 8 go, which leaves 13 - 5 = 8.
    EXPECT_EQ(Names(), (QStringList{"X", "Y", "Mag", "Note", "AB[1]", "AB[2]", "AB[3]", "Tail"}));
    ExpectLinesHold(8);
    ExpectValuesOf(QStringLiteral("AB[2]"), 10);
    ExpectValuesOf(QStringLiteral("Tail"), 12);

    // The three-element array through the command, from its current column.
    View().GetGrid()->SetCurrentColumn(5); // AB[2]
    // The answer has to be in place before the command opens its dialog. Its first check shows
    // that the grid's current column, AB[2], decides which array is preselected.
    Answer<CDlgDeleteArray>([](CDlgDeleteArray& dlg) {
        EXPECT_EQ(dlg.ArrayCombo()->currentText(), QStringLiteral("AB"));
        dlg.OnOK();
    });
    EXPECT_EQ(zr::RunDeleteArray(View()), QDialog::Accepted);
    EXPECT_EQ(Names(), (QStringList{"X", "Y", "Mag", "Note", "Tail"}));
    ExpectValuesOf(QStringLiteral("Tail"), 12);
}

TEST_F(ColumnDeleteToolsTest, DeleteArrayWithoutAChoiceIsRefused)
{
    // No array at all: nothing to choose.
    for (int c = 11; c >= 4; --c)
        Db().SetChannelArrayLabel(c, QString());
    // The dialog is built after the labels are cleared, so its combo box is filled from a database
    // without arrays.
    CDlgDeleteArray d(&View());
    EXPECT_EQ(d.ArrayCombo()->count(), 0);
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{CDlgDeleteArray::NoArrayText()});
    EXPECT_EQ(Db().GetChannelCount(), 13);
}

TEST_F(ColumnDeleteToolsTest, DeleteArrayUnitDeletesTheElementNumbersInEveryArray)
{
    CDlgDelArrayElement d(&View());
    EXPECT_EQ(d.Arrays(), (QStringList{"EM", "AB"}));
    ASSERT_EQ(d.RetainList()->count(), 5);
    // Elements are numbered from 0 by their position in the array, so element 0 is EM[1]. The list
    // has five entries because EM, the array chosen at first, has five columns.
    EXPECT_EQ(d.RetainElements(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Elements 1 and 4: EM[2], EM[5] and AB[2] (AB has no element 4).
    Highlight(d.RetainList(), {4, 1});
    d.MoveSelectedToDelete();
    // The rows were highlighted as 4, 1, yet the result is in ascending order.
    EXPECT_EQ(d.DeleteElements(), (std::vector<int>{1, 4}));
    EXPECT_EQ(d.RetainElements(), (std::vector<int>{0, 2, 3}));
    // Element numbers turn into columns array by array: EM starts at 4 and gives 4+1 and 4+4, AB
    // starts at 9 and gives 9+1. AB ends at element 2, so element 4 adds nothing there; counting
    // on blindly would reach column 13, past the end.
    EXPECT_EQ(d.ColumnsOfElements(d.DeleteElements()), (std::vector<int>{5, 8, 10}));
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Names(), (QStringList{"X", "Y", "Mag", "Note", "EM[1]", "EM[3]", "EM[4]", "AB[1]", "AB[3]", "Tail"}));
    ExpectLinesHold(10);
    // EM[4] was built as column 7 and now stands at 6; AB[3] moved from 11 to 8. Reading their
    // values shows that the data moved along with the names.
    ExpectValuesOf(QStringLiteral("EM[4]"), 7);
    ExpectValuesOf(QStringLiteral("AB[3]"), 11);

    // Choosing the shorter array: element 2 of each goes.
    CDlgDelArrayElement e(&View());
    // The first deletion left EM[1], EM[3], EM[4] and AB[1], AB[3], so AB now offers two entries.
    e.ArrayCombo()->setCurrentIndex(1);
    EXPECT_EQ(Texts(e.RetainList()).size(), 2);
    e.MoveAllToDelete();
    e.MoveSelectedToRetain(); // nothing highlighted: nothing moves
    EXPECT_EQ(e.DeleteElements(), (std::vector<int>{0, 1}));
    ASSERT_TRUE(e.OnOK());
    // Elements are present positions, not the numbers in brackets. Deleting 0 and 1 takes EM[1],
    // EM[3], AB[1] and AB[3], and EM[4] stays because it is at position 2. The choice of AB limits
    // the list, not the arrays that lose columns.
    EXPECT_EQ(Names(), (QStringList{"X", "Y", "Mag", "Note", "EM[4]", "Tail"}));
}

TEST_F(ColumnDeleteToolsTest, DeleteArrayUnitEntriesShowTheLeadingValue)
{
    ZrLine* line = Db().GetCurLine();
    // A null at the first point is enough for the entry to show "*", although the later points of
    // EM[1] still hold numbers.
    line->GetChannel(4)->SetValue(0, ZR_NULL_VALUE);
    const std::vector<double> runs = {3, 5, ZR_NULL_VALUE, 7, 8, 9};
    line->GetChannel(5)->SetChannelData(runs.data(), 6);
    CDlgDelArrayElement d(&View());
    const QStringList texts = Texts(d.RetainList());
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], QStringLiteral("EM[1] {*}"));
    // The 5 stands just before the null at point 2; neither the first value 3 nor the 7, 8, 9
    // beyond the gap is shown.
    EXPECT_EQ(texts[1], QStringLiteral("EM[2] {5}"));
    EXPECT_EQ(texts[2], QStringLiteral("EM[3] {65}")); // 60 + 5 on line 0
    // Small numbers appear in exponent form with their significant digits kept, instead of being
    // rounded to zero.
    EXPECT_EQ(CDlgDelArrayElement::EntryText(QStringLiteral("A"), 0.000012345), QStringLiteral("A {1.2345e-05}"));
    // A column without points has no leading value and yields null.
    EXPECT_EQ(CDlgDelArrayElement::LeadingValue({}), ZR_NULL_VALUE);
}

TEST_F(ColumnDeleteToolsTest, DeleteArrayUnitListsKeepElementOrder)
{
    CDlgDelArrayElement d(&View());
    Highlight(d.RetainList(), {3});
    d.MoveSelectedToDelete();
    Highlight(d.RetainList(), {0, 2});
    // With element 3 gone the "Retain" list holds 0, 1, 2, 4, so rows 0 and 2 are elements 0 and
    // 2. They are placed before the 3 that was moved earlier.
    d.MoveSelectedToDelete();
    EXPECT_EQ(d.DeleteElements(), (std::vector<int>{0, 2, 3}));
    Highlight(d.DeleteList(), {1, 2});
    // Rows 1 and 2 of the delete list 0, 2, 3 are elements 2 and 3. They return between 1 and 4,
    // not at the end.
    d.MoveSelectedToRetain();
    EXPECT_EQ(d.RetainElements(), (std::vector<int>{1, 2, 3, 4}));
    d.MoveAllToDelete();
    EXPECT_EQ(d.DeleteElements(), (std::vector<int>{0, 1, 2, 3, 4}));
    d.MoveAllToRetain();
    EXPECT_EQ(d.RetainElements(), (std::vector<int>{0, 1, 2, 3, 4}));
    // A change of array starts again with every element kept.
    d.MoveAllToDelete();
    // The combo box must leave index 0 and come back, since setting the index it already has emits
    // no change signal.
    d.ArrayCombo()->setCurrentIndex(1);
    d.ArrayCombo()->setCurrentIndex(0);
    EXPECT_EQ(d.RetainElements(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(d.DeleteElements().empty());
}

TEST_F(ColumnDeleteToolsTest, DeleteArrayUnitIntervalCountsRetainPositions)
{
    // Start is a position counted from 1, and the interval is the number of entries skipped
    // between two picks, so the step is interval + 1. For "2", "2" the rows are 1 and 1+3 = 4. A
    // negative interval acts as 0. The largest int as interval must pick one entry, although
    // adding 1 to it would overflow an int.
    const struct {
        const char* start;
        const char* interval;
        std::vector<int> moved;
    } cases[] = {
        {"1", "1", {0, 2, 4}},  // the defaults: every other entry
        {"3", "0", {2, 3, 4}},  // interval 0: all from the start on
        {"2", "2", {1, 4}},
        {"6", "1", {}},         // beyond the list
        {"0", "3", {0, 4}},     // 0 and below start at the first entry
        {"-7", "-2", {0, 1, 2, 3, 4}},
        {"1", "2147483647", {0}},
    };
    // A new dialog for each case starts with all five elements retained, so the cases do not
    // affect one another.
    for (const auto& c : cases) {
        CDlgDelArrayElement d(&View());
        // The answer is prepared before OnInterval opens the small dialog. Both fields are
        // expected to read 1 in every case, so numbers typed in a previous case are not carried
        // over.
        Answer<CDlgDelArrayElement_SpaceSelect>([&](CDlgDelArrayElement_SpaceSelect& s) {
            EXPECT_EQ(s.StartEdit()->text(), QStringLiteral("1"));
            EXPECT_EQ(s.IntervalEdit()->text(), QStringLiteral("1"));
            s.StartEdit()->setText(QString::fromLatin1(c.start));
            s.IntervalEdit()->setText(QString::fromLatin1(c.interval));
            s.OnOK();
        });
        d.OnInterval();
        EXPECT_EQ(d.DeleteElements(), c.moved) << c.start << " " << c.interval;
    }
    // Positions count the present "Retain" list, not element numbers.
    CDlgDelArrayElement d(&View());
    Highlight(d.RetainList(), {0});
    d.MoveSelectedToDelete();
    // This call takes the start counted from 0, unlike the edit field. The remaining elements are
    // 1, 2, 3, 4, and rows 0 and 2 of them are elements 1 and 3.
    d.MoveInterval(0, 1); // entries 1, 3 of the rest: elements 1 and 3
    EXPECT_EQ(d.DeleteElements(), (std::vector<int>{0, 1, 3}));
    // A bad number keeps the interval dialog open.
    CDlgDelArrayElement_SpaceSelect s(0, 1);
    s.StartEdit()->setText(QStringLiteral("x"));
    EXPECT_FALSE(s.OnOK());
}

TEST_F(ColumnDeleteToolsTest, DeleteArrayUnitWithNothingChosenOrNoArraysIsRefused)
{
    CDlgDelArrayElement d(&View());
    // All elements are still retained, so there is nothing to delete and the dialog stays
    // unaccepted.
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{CDlgDelArrayElement::NothingChosenText()});
    for (int c = 11; c >= 4; --c)
        Db().SetChannelArrayLabel(c, QString());
    // A second dialog is needed to see the cleared labels from the start; the first was filled
    // while EM and AB still existed.
    CDlgDelArrayElement none(&View());
    EXPECT_EQ(none.ArrayCombo()->count(), 0);
    EXPECT_EQ(none.RetainList()->count(), 0);
    EXPECT_FALSE(none.OnOK());
    // Neither refusal removed a column.
    EXPECT_EQ(Db().GetChannelCount(), 13);
}

TEST_F(ColumnDeleteToolsTest, DropDownListDeletesTheHighlightedColumnsOrTheDoubleClickedOne)
{
    View().GetGrid()->SetCurrentColumn(2);
    // The list may destroy itself when it closes. QPointer turns null in that case, so the later
    // checks do not touch a dead widget.
    QPointer<CDlgDelSelChannel> list = CDlgDelSelChannel::Open(View());
    ASSERT_TRUE(list);
    EXPECT_EQ(Texts(list->List()), kAllNames);
    // The grid's current column is 2, but the list starts at row 0: it does not follow the grid.
    EXPECT_EQ(list->List()->currentRow(), 0);
    // More than ten columns: ten rows show, the rest scroll.
    EXPECT_EQ(list->height(), list->PopupHeight(13));
    EXPECT_EQ(list->PopupHeight(13), list->PopupHeight(10));
    EXPECT_LT(list->PopupHeight(3), list->PopupHeight(10));
    // The list and its button together fill the popup exactly, with no gap and no overlap.
    EXPECT_EQ(list->List()->height() + list->OkButton()->height(), list->height());

    // Columns 2 and 5 highlighted: both named columns go.
    Highlight(list->List(), {2, 5});
    list->OnOK();
    // Closing may finish through posted events, so they are run before the check, which accepts a
    // hidden list as well as a destroyed one.
    QApplication::processEvents();
    EXPECT_FALSE(list && list->isVisible());
    EXPECT_EQ(Names(), (QStringList{"X", "Y", "Note", "EM[1]", "EM[3]", "EM[4]", "EM[5]", "AB[1]", "AB[2]",
                                    "AB[3]", "Tail"}));
    ExpectLinesHold(11);
    // EM[3] was built as column 6 and is now 4, since both deleted columns stood before it.
    ExpectValuesOf(QStringLiteral("EM[3]"), 6);

    QPointer<CDlgDelSelChannel> again = CDlgDelSelChannel::Open(View());
    ASSERT_TRUE(again);
    // Eleven columns remain, so row 10 is Tail. The double click deletes it without the OK button
    // and without a highlighted row.
    again->OnDoubleClick(10);
    EXPECT_EQ(Db().GetChannelIndex(QStringLiteral("Tail")), -1);
    EXPECT_EQ(Db().GetChannelCount(), 10);
}

TEST_F(ColumnDeleteToolsTest, DropDownListClosesWithoutDeletingWhenClickedBesideAndIsReplacedWhenOpenedAgain)
{
    QPointer<CDlgDelSelChannel> first = CDlgDelSelChannel::Open(View());
    ASSERT_TRUE(first);
    QPointer<CDlgDelSelChannel> second = CDlgDelSelChannel::Open(View());
    ASSERT_TRUE(second);
    // The first list must be gone as soon as the second opens, before any events are processed.
    EXPECT_TRUE(first.isNull());
    // Two columns are highlighted so that a close that wrongly deleted them would show in the
    // names.
    Highlight(second->List(), {0, 1});
    QApplication::processEvents();
    ASSERT_TRUE(second && second->isVisible());
    // A press outside the list ends it.
    const QPoint outside(second->width() + 20, second->height() + 20);
    // The event is sent directly to the popup with a position beyond its own width and height,
    // which is how a popup sees a press elsewhere.
    QMouseEvent press(QEvent::MouseButtonPress, outside, second->mapToGlobal(outside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(second, &press);
    QApplication::processEvents();
    EXPECT_TRUE(second.isNull() || !second->isVisible());
    EXPECT_EQ(Names(), kAllNames);
}

TEST_F(ColumnDeleteToolsTest, InsertPointPutsRowsAtTheCurrentRowOfTheCurrentLine)
{
    // The clicked row decides the insertion place; counting starts at 0, so this is the third
    // point.
    View().GetGrid()->SetClickedRow(2);
    Answer<CDlgGridInsertRow>([](CDlgGridInsertRow& d) {
        EXPECT_EQ(d.RowsEdit()->text(), QStringLiteral("1"));
        d.RowsEdit()->setText(QStringLiteral("3"));
        d.OnOK();
    });
    EXPECT_EQ(zr::RunInsertPoint(View()), QDialog::Accepted);
    ZrLine* line = Db().GetLine(0);
    ASSERT_EQ(line->GetPointCount(), 9);
    const std::vector<double> mag = line->GetChannel(2)->GetChannelValues();
    // New rows go before the clicked one and hold null: old points 0 and 1 stay, nulls fill 2 to
    // 4, and old point 2 moves to 5.
    const std::vector<double> expected = {coltest::Value(0, 2, 0), coltest::Value(0, 2, 1), ZR_NULL_VALUE,
                                          ZR_NULL_VALUE,           ZR_NULL_VALUE,           coltest::Value(0, 2, 2),
                                          coltest::Value(0, 2, 3), coltest::Value(0, 2, 4), coltest::Value(0, 2, 5)};
    EXPECT_EQ(mag, expected);
    // Lines other than the current one keep their six points.
    EXPECT_EQ(Db().GetLine(1)->GetPointCount(), 6);
    EXPECT_EQ(Db().GetLine(2)->GetPointCount(), 6);
}

TEST_F(ColumnDeleteToolsTest, InsertPointTakesOneToAMillionRows)
{
    // Both ends of the range, 1 and 1000000, are accepted and their neighbours refused.
    // "99999999999" does not fit a 32-bit int and has to be refused rather than wrapped into the
    // range.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"1", true},       {"1000000", true}, {"0", false},           {"-1", false},
                 {"1000001", false}, {"abc", false},    {"99999999999", false}, {"", false}};
    for (const auto& c : cases) {
        zr::ZrUiScript::ClearRecords();
        // The dialog is built without a view: OnOK checks the number and inserts nothing itself.
        CDlgGridInsertRow d;
        d.RowsEdit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(d.OnOK(), c.accepted) << c.text;
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.text;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), c.accepted ? 0 : 1) << c.text;
    }
    zr::ZrUiScript::ClearRecords();
    CDlgGridInsertRow over;
    over.RowsEdit()->setText(QStringLiteral("1000001"));
    over.OnOK();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{CDlgGridInsertRow::RangeText()});
}

TEST_F(ColumnDeleteToolsTest, InsertRowsRefusesALineGrownBeyondTheLimitNamingIt)
{
    const QString before = zrdbtest::Dump(Db());
    DatabaseProcessor p(&Db());
    // The line has 6 points, so kMaxToolRows - 5 more would end one above the limit. The two
    // larger counts would spoil a sum made in 32 bits.
    for (long long count : {DatabaseProcessor::kMaxToolRows - 5, 2147483647LL, 9000000000000000000LL}) {
        EXPECT_FALSE(p.InsertRows(1, 0, count)) << count;
        EXPECT_TRUE(p.FailureText().contains(QStringLiteral("L110"))) << p.FailureText().toStdString();
        // A refusal must come before the first change, so the whole database content is compared.
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
    // A count of zero and a line index beyond the three lines are refused too.
    EXPECT_FALSE(p.InsertRows(1, 0, 0));
    EXPECT_FALSE(p.InsertRows(7, 0, 1));
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
    // The same processor still works after its failures: 6 + 10 = 16 points.
    EXPECT_TRUE(p.InsertRows(1, 0, 10));
    EXPECT_EQ(Db().GetLine(1)->GetPointCount(), 16);
}

} // namespace
