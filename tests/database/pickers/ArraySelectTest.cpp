// The array column picker: which columns it offers, how they move between
// the lists, and what the caller gets back.
#include <gtest/gtest.h>

#include <QListWidget>

#include "database/pickers/CDlgDrawArraySelect.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

// Each test gets its own eight-column database and calls the dialog's handlers directly instead of
// clicking buttons. A move takes three steps: Mark or MarkColumn selects items in one list, OnAdd
// or OnRemove moves them, and Texts and Columns read both lists back. An item shows a text and
// carries its database column under Qt::UserRole, so the two are checked separately. The column
// numbers in the expectations follow from the order of the Add calls in SetUp, so a column
// inserted there shifts them.
class ArraySelectTest : public ::testing::Test {
protected:
    // Columns: 0 X, 1..3 Res[1]..Res[3], 4 Mag, 5 Other (labelled "RES"),
    // 6..7 IP[1]..IP[2]. One line, current.
    void SetUp() override
    {
        zr::SetLanguage(1);
        db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        std::vector<int> elements;
        // The three elements take columns 1 to 3, which puts Mag at 4 and Other at 5. The
        // assertions stop the setup as soon as a number is off.
        ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("Res"), 3, 0, elements));
        db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
        ASSERT_EQ(db.AddChannel(QStringLiteral("Other"), ZR_STYLE_NUMERIC), 5);
        // Gives the Res array a fourth member that is not adjacent, has another text and spells
        // the label in capitals. A lookup that compared case or assumed a contiguous block would
        // miss it.
        db.SetChannelArrayLabel(5, QStringLiteral("RES"));
        ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("IP"), 2, 0, elements));
        ASSERT_EQ(db.GetChannelCount(), 8);
        db.AddLine(4, QStringLiteral("Line"), QStringLiteral("1"));
        db.SetIndex(0);
    }
    void TearDown() override
    {
        // The runner belongs to ZrModalDialog rather than to the fixture, and one test installs a
        // lambda that refers to its own locals. It has to go before another test shows a dialog.
        zr::ZrModalDialog::SetRunner({});
        // The language also outlives a test, and the loop over languages ends on 2.
        zr::SetLanguage(1);
    }

    static QStringList Texts(const QListWidget* list)
    {
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            out << list->item(r)->text();
        return out;
    }
    static std::vector<int> Columns(const QListWidget* list)
    {
        std::vector<int> out;
        for (int r = 0; r < list->count(); ++r)
            out.push_back(list->item(r)->data(Qt::UserRole).toInt());
        return out;
    }
    // The rows are list positions, not database columns, and each must exist, because item()
    // returns null beyond the end.
    static void Mark(QListWidget* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
    }
    // Marks the item of `column` alone.
    static void MarkColumn(QListWidget* list, int column)
    {
        // If the column is not in this list, nothing stays selected and a following OnAdd or
        // OnRemove moves nothing.
        list->clearSelection();
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->data(Qt::UserRole).toInt() == column)
                list->item(r)->setSelected(true);
    }

    zr::ZrScriptedUi scripted;
    ZrDataBase db;
};

TEST_F(ArraySelectTest, OffersTheLabelsColumnsWithThePresetSelected)
{
    struct Case {
        const char* label;
        std::vector<int> preset;
        QStringList unselected;
        QStringList selected;
    };
    // In the "RES" case 3 and 1 survive, the second 1 is dropped, 99 and -4 are no columns of this
    // database, and 4 and 6 are not labelled Res. That leaves columns 2 and 5 unselected. "Mag" is
    // a column name but not an array label, so even a preset of 4 shows nothing.
    const Case cases[] = {
        {"res", {}, {"Res[1]", "Res[2]", "Res[3]", "Other"}, {}},
        // Listed in column order, once each; indices of other columns are not shown.
        {"RES", {3, 1, 1, 99, -4, 4, 6}, {"Res[2]", "Other"}, {"Res[1]", "Res[3]"}},
        {"Ip", {6, 7}, {}, {"IP[1]", "IP[2]"}},
        {"Mag", {4}, {}, {}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDlgDrawArraySelect d(&db, c.preset, QString::fromUtf8(c.label));
        EXPECT_EQ(Texts(d.UnselectedList()), c.unselected);
        EXPECT_EQ(Texts(d.SelectedList()), c.selected);
    }
    CDlgDrawArraySelect d(&db, {}, QStringLiteral("res"));
    EXPECT_EQ(Columns(d.UnselectedList()), (std::vector<int>{1, 2, 3, 5}));

    // Without a current line there is nothing to offer.
    db.SetIndex(-1);
    // Column 1 is a valid preset for Res, so the empty lists come from the missing line and not
    // from the preset.
    CDlgDrawArraySelect none(&db, {1}, QStringLiteral("Res"));
    EXPECT_EQ(none.UnselectedList()->count() + none.SelectedList()->count(), 0);
    CDlgDrawArraySelect noDb(nullptr, {1}, QStringLiteral("Res"));
    EXPECT_EQ(noDb.UnselectedList()->count() + noDb.SelectedList()->count(), 0);
}

TEST_F(ArraySelectTest, MovesAppendInListOrderAndTheResultIsAscending)
{
    CDlgDrawArraySelect d(&db, {}, QStringLiteral("Res"));
    // One at a time, last column first: they pile up in the order moved.
    for (int column : {5, 3, 1}) {
        MarkColumn(d.UnselectedList(), column);
        d.OnAdd();
    }
    EXPECT_EQ(Texts(d.SelectedList()), (QStringList{"Other", "Res[3]", "Res[1]"}));
    EXPECT_EQ(Texts(d.UnselectedList()), (QStringList{"Res[2]"}));

    // "<" with two marked: appended to the other list in list order.
    Mark(d.SelectedList(), {2, 0});
    // Row 2 was marked before row 0, yet Other (row 0) arrives ahead of Res[1] (row 2): the rows
    // decide, not the order of marking.
    d.OnRemove();
    EXPECT_EQ(Texts(d.SelectedList()), (QStringList{"Res[3]"}));
    EXPECT_EQ(Texts(d.UnselectedList()), (QStringList{"Res[2]", "Other", "Res[1]"}));
    EXPECT_EQ(Columns(d.UnselectedList()), (std::vector<int>{2, 5, 1})) << "item data moves with the text";

    // Nothing marked: nothing moves.
    d.UnselectedList()->clearSelection();
    d.SelectedList()->clearSelection();
    d.OnAdd();
    d.OnRemove();
    EXPECT_EQ(d.SelectedList()->count(), 1);
    EXPECT_EQ(d.UnselectedList()->count(), 3);

    // The three unselected items line up behind Res[3], which was already there; no marks are
    // needed.
    d.OnAddAll();
    EXPECT_EQ(Texts(d.SelectedList()), (QStringList{"Res[3]", "Res[2]", "Other", "Res[1]"}));
    EXPECT_EQ(d.UnselectedList()->count(), 0);
    d.OnRemoveAll();
    EXPECT_EQ(Texts(d.UnselectedList()), (QStringList{"Res[3]", "Res[2]", "Other", "Res[1]"}));
    EXPECT_EQ(d.SelectedList()->count(), 0);

    // Moving 5, 3, 2 leaves the selected list in falling order, so the ascending result below
    // cannot simply be the list order.
    for (int column : {5, 3, 2}) {
        MarkColumn(d.UnselectedList(), column);
        d.OnAdd();
    }
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.ColumnIndex(), (std::vector<int>{2, 3, 5}));
}

TEST_F(ArraySelectTest, OkWithNothingSelectedIsRefusedInEveryLanguage)
{
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        zr::SetLanguage(language);
        // The records carry over from one round to the next; without this the second language
        // would see two messages.
        zr::ZrUiScript::ClearRecords();
        // The preset names no element of the label: nothing starts selected.
        CDlgDrawArraySelect d(&db, {4}, QStringLiteral("IP"));
        ASSERT_EQ(d.SelectedList()->count(), 0);
        EXPECT_FALSE(d.OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
                  QStringList{QStringLiteral("Please select at least one column of data!")});
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Select Column")});
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.ColumnIndex(), (std::vector<int>{4})) << "kept until a choice is made";
        // Still open: a choice now goes through.
        d.OnAddAll();
        ASSERT_TRUE(d.OnOK());
        EXPECT_EQ(d.ColumnIndex(), (std::vector<int>{6, 7}));
    }
}

TEST_F(ArraySelectTest, ChooseReplacesTheCallersListOnlyOnOk)
{
    int runs = 0;
    QString seenLabel;
    std::vector<int> seenPreset;
    bool accept = true;
    // Takes the place of the modal loop: the returned value is the outcome Choose sees. The locals
    // are captured by reference, so changing accept later steers the same runner.
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++runs;
        auto* d = dynamic_cast<CDlgDrawArraySelect*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        // Read before anything is moved, so these are the values Choose passed in.
        seenLabel = d->ArrayLabel();
        seenPreset = d->ColumnIndex();
        MarkColumn(d->UnselectedList(), 5);
        d->OnAdd();
        if (!accept)
            return int(QDialog::Rejected);
        // Only the accepting path gets here. When cancelled, the dialog is left without OnOK,
        // whatever was moved in its lists.
        d->OnOK();
        return d->result();
    });
    std::vector<int> chosen{3, 1};
    ASSERT_TRUE(CDlgDrawArraySelect::Choose(&db, QStringLiteral("res"), chosen));
    EXPECT_EQ(seenLabel, QStringLiteral("res"));
    EXPECT_EQ(seenPreset, (std::vector<int>{3, 1}));
    // The preset 3, 1 plus the added 5, sorted.
    EXPECT_EQ(chosen, (std::vector<int>{1, 3, 5}));

    accept = false;
    EXPECT_FALSE(CDlgDrawArraySelect::Choose(&db, QStringLiteral("res"), chosen));
    EXPECT_EQ(chosen, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(runs, 2);

    // No array named: the picker is not even shown.
    EXPECT_FALSE(CDlgDrawArraySelect::Choose(&db, QString(), chosen));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(chosen, (std::vector<int>{1, 3, 5}));
}

} // namespace
