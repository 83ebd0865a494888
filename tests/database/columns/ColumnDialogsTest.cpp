/*
 * Drives the column commands and their dialogs over the small database that ViewFixture writes,
 * then checks what reached the column heads and values. A test first installs a callback with
 * Answer and then calls a command on View(); the runner hands the opened dialog to that callback,
 * so the callback has to be in place before the command runs. Refusals are judged by the scripted
 * message box text and by comparing a full dump of the database taken before and after. The array
 * tests mostly skip the command and call the dialog's OnOK and Insert themselves, in that order,
 * which lets them feed in their own progress step.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "database/columns/CDlgAddArray.h"
#include "database/columns/CDlgChannelEdit.h"
#include "database/columns/CDlgNewChannel.h"
#include "database/columns/CDlgShowChannel.h"
#include "database/columns/ZrColumnCommands.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using coltest::Value;

namespace {

// GoogleTest constructs the fixture anew for each test, so the database file is rebuilt every time
// and changes to columns do not carry over from one test to the next.
class ColumnDialogsTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    QString LastMessage() const
    {
        // The list grows with each scripted box, so its last entry belongs to the most recent
        // refusal; an empty string stands for no box at all.
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        return shown.isEmpty() ? QString() : shown.last();
    }
    int MessageCount() const { return static_cast<int>(zr::ZrUiScript::ShownMessages().size()); }

    // Runs "Edit Column" on `column` with `edit` applied to the dialog.
    void EditColumn(int column, const std::function<void(CDlgChannelEdit&)>& edit)
    {
        // The runner stays installed after this method returns, until the next Answer or the
        // fixture's destructor, so `edit` is captured by value. The result of OnOK is ignored
        // here: a test that expects a refusal sees it through LastMessage and the unchanged
        // database.
        Answer<CDlgChannelEdit>([edit](CDlgChannelEdit& d) {
            edit(d);
            d.OnOK();
        });
        zr::RunColumnEdit(View(), column);
    }
};

// ---- Edit Column ------------------------------------------------------------

TEST_F(ColumnDialogsTest, EditRefusesNamesTakenIgnoringCaseAndKeepsTheDatabase)
{
    struct Case {
        const char* newName;
        const char* message; // empty: refused by the input check
    };
    // The edited column is Mag itself, so the first case shows that changing only the case of a
    // column's own name also counts as taken. The next two clash with X and with the array element
    // EM[2], and the last consists of blanks only.
    const Case cases[] = {
        {"MAG", "Column name MAG already exists, please choose another channel name!"},
        {"x", "Column name x already exists, please choose another channel name!"},
        {"em[2]", "Column name em[2] already exists, please choose another channel name!"},
        {"   ", "Please enter the channel name!"},
    };
    const QString before = zrdbtest::Dump(Db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        // Starts as true so that the check below also fails when the command opens no dialog and
        // the callback never runs.
        bool accepted = true;
        Answer<CDlgChannelEdit>([&](CDlgChannelEdit& d) {
            d.NameEdit()->setText(QString::fromUtf8(c.newName));
            accepted = d.OnOK();
        });
        zr::RunColumnEdit(View(), 2);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(LastMessage(), QString::fromUtf8(c.message));
        // Compared with the one dump taken before the loop, so a change left by an earlier case
        // would show up here too.
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
}

TEST_F(ColumnDialogsTest, EditWritesNameUnitDecimalsAndFormatOfAPlainColumn)
{
    // The typed name carries blanks at both ends and is expected back without them. The format is
    // picked by its text, because the column stores the format's position in the shared list,
    // which is what the check on `format` compares.
    EditColumn(2, [](CDlgChannelEdit& d) {
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("Mag"));
        EXPECT_EQ(d.NameLabel()->text(), QStringLiteral("Column Name"));
        EXPECT_TRUE(d.FormatCombo()->isEnabled());
        d.NameEdit()->setText(QStringLiteral("  TMI  "));
        d.UnitEdit()->setText(QStringLiteral("nT"));
        d.DecimalsEdit()->setText(QStringLiteral("4"));
        d.FormatCombo()->setCurrentIndex(d.FormatCombo()->findText(QStringLiteral("hh:mm:ss")));
    });
    const ChannelHead h = Head(2);
    EXPECT_EQ(h.name, QStringLiteral("TMI"));
    EXPECT_EQ(h.unit, QStringLiteral("nT"));
    EXPECT_EQ(h.decimals, 4);
    EXPECT_EQ(h.format, ProcessTools::m_zrDataFormat.GetDataFormatIndex(QStringLiteral("hh:mm:ss")));
    // Line index 2, column 2, point 5 was filled with 2 * 1000 + 2 * 10 + 5 = 2025; editing the
    // head must not touch it.
    EXPECT_EQ(Db().GetLine(2)->GetChannel(2)->GetValue(5), Value(2, 2, 5)) << "values stay";
}

TEST_F(ColumnDialogsTest, AFormatOutsideTheListIsKept)
{
    // Position 400 has no entry in the combo, which therefore shows no selection. Pressing OK in
    // that state must write the other fields but leave the stored number alone instead of
    // replacing it with -1 or the first format.
    Db().SetChannelFormat(2, 400);
    EditColumn(2, [](CDlgChannelEdit& d) {
        EXPECT_EQ(d.FormatCombo()->currentIndex(), -1);
        d.UnitEdit()->setText(QStringLiteral("nT"));
    });
    EXPECT_EQ(Head(2).unit, QStringLiteral("nT"));
    EXPECT_EQ(Head(2).format, 400);
}

TEST_F(ColumnDialogsTest, TextColumnsOfferNoFormat)
{
    EditColumn(3, [](CDlgChannelEdit& d) {
        // Entry 1 of the type list is text, the same entry that yields ZR_STYLE_TEXT in the
        // new-column test. The type is shown but locked while an existing column is edited.
        EXPECT_EQ(d.TypeCombo()->currentIndex(), 1);
        EXPECT_FALSE(d.FormatCombo()->isEnabled());
        EXPECT_FALSE(d.TypeCombo()->isEnabled());
        d.OnOK();
    });
}

TEST_F(ColumnDialogsTest, RenamingAnArrayRenamesEveryElementAndKeepsItsNumber)
{
    // Column 6 is EM[3], in the middle of the array. Editing any element works on the whole array,
    // so the dialog shows the bare name without an index.
    EditColumn(6, [](CDlgChannelEdit& d) {
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("EM")) << "the array's name is edited";
        EXPECT_EQ(d.NameLabel()->text(), QStringLiteral("Array Name"));
        EXPECT_EQ(d.ArrayEdit()->text(), QStringLiteral("EM"));
        d.NameEdit()->setText(QStringLiteral("TEM"));
        d.UnitEdit()->setText(QStringLiteral("mV"));
    });
    const QStringList names = Names();
    // The array fills columns 4 to 8, and element numbers count from 1: k = 2 is column 6 and has
    // to be called TEM[3].
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(names[4 + k], QStringLiteral("TEM[%1]").arg(k + 1));
        EXPECT_EQ(Head(4 + k).arrayLabel, QStringLiteral("TEM"));
        EXPECT_EQ(Head(4 + k).unit, QStringLiteral("mV"));
    }
    EXPECT_EQ(names[9], QStringLiteral("AB[1]")) << "the other array stays";
    std::vector<int> members;
    Db().GetArChannelIndex(QStringLiteral("TEM"), members);
    EXPECT_EQ(members, (std::vector<int>{4, 5, 6, 7, 8}));
}

TEST_F(ColumnDialogsTest, ArrayRenameRefusedWhenAnotherArrayOrAColumnHasTheNames)
{
    const QString before = zrdbtest::Dump(Db());
    // Array names are compared without regard to case, so "ab" clashes with AB.
    EditColumn(4, [](CDlgChannelEdit& d) { d.NameEdit()->setText(QStringLiteral("ab")); });
    EXPECT_EQ(LastMessage(), QStringLiteral("Array name ab already exists, please choose another array name!"));
    // A plain column already holds one of the new element names.
    ASSERT_TRUE(Db().SetChannelName(12, QStringLiteral("NEW[3]")));
    // Taken after Tail became NEW[3], since that change is wanted. Renaming EM to NEW would
    // produce NEW[1] to NEW[5] and meet the clash only at the third name, so all names have to be
    // checked before the first element is written; otherwise the array would be left half renamed.
    const QString withTail = zrdbtest::Dump(Db());
    EditColumn(4, [](CDlgChannelEdit& d) { d.NameEdit()->setText(QStringLiteral("NEW")); });
    EXPECT_EQ(LastMessage(), QStringLiteral("Column name NEW[3] already exists, please choose another channel name!"));
    EXPECT_EQ(zrdbtest::Dump(Db()), withTail) << "no element was renamed";
    (void)before;
}

TEST_F(ColumnDialogsTest, BasePointGoesToAllLinesOrOnlyTheCurrentLine)
{
    struct Case {
        const char* basePoint;
        const char* increment;
        bool currentOnly;
        int fid;
        int inc;
    };
    // The dialog counts points from 1 while the channel stores a start counted from 0: 5 is stored
    // as 4 and 9 as 8. Zero in either field is raised to 1, which gives start 0 and increment 1.
    const Case cases[] = {
        {"5", "2", false, 4, 2},
        {"0", "0", false, 0, 1}, // raised to 1 first
        {"9", "3", true, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basePoint);
        // Puts start and increment back on the column before each case. The last case relies on
        // it, as it expects the lines other than the current one to hold exactly 0 and 1.
        Db().SetChannelFidStart(2, 0);
        Db().SetChannelIncrement(2, 1);
        EditColumn(2, [&](CDlgChannelEdit& d) {
            d.BasePointEdit()->setText(QString::fromUtf8(c.basePoint));
            d.IncrementEdit()->setText(QString::fromUtf8(c.increment));
            d.CurrentLineOnly()->setChecked(c.currentOnly);
        });
        for (int l = 0; l < 3; ++l) {
            // Start and increment are kept per line, so with "current line only" just the line at
            // GetIndex() may differ from the reset values.
            const bool changed = !c.currentOnly || l == Db().GetIndex();
            ZrChannel* ch = Db().GetLine(l)->GetChannel(2);
            EXPECT_EQ(ch->GetChannelFidStart(), changed ? c.fid : 0) << "line " << l;
            EXPECT_EQ(ch->GetChannelIncrement(), changed ? c.inc : 1) << "line " << l;
        }
    }
}

TEST_F(ColumnDialogsTest, ProtectedColumnsAndMissingColumnsOpenNoDialog)
{
    Db().SetChannelProtect(2, 1);
    Answer<CDlgChannelEdit>([](CDlgChannelEdit& d) { d.OnOK(); });
    zr::RunColumnEdit(View(), 2);
    // The database has 13 columns, so -1 and 99 lie outside both ends and the command has to
    // return without a dialog.
    zr::RunColumnEdit(View(), -1);
    zr::RunColumnEdit(View(), 99);
    EXPECT_EQ(DialogsRun(), 0);
    // An unprotected column does open the dialog, which proves that the runner counts and that the
    // zero above comes from the refusals.
    zr::RunColumnEdit(View(), 1);
    EXPECT_EQ(DialogsRun(), 1);
}

// ---- New / Insert Column ------------------------------------------------

TEST_F(ColumnDialogsTest, NewColumnIsAppendedWithItsSettings)
{
    // Checks the preset values before overwriting them: two decimals and the first format of the
    // list.
    Answer<CDlgNewChannel>([](CDlgNewChannel& d) {
        EXPECT_EQ(d.DecimalsEdit()->text(), QStringLiteral("2"));
        EXPECT_EQ(d.FormatCombo()->currentIndex(), 0);
        d.NameEdit()->setText(QStringLiteral("Depth"));
        d.TypeCombo()->setCurrentIndex(1);
        d.ProtectCheck()->setChecked(true);
        d.UnitEdit()->setText(QStringLiteral("m"));
        d.DecimalsEdit()->setText(QStringLiteral("3"));
        d.FormatCombo()->setCurrentIndex(5);
        d.OnOK();
    });
    zr::RunNewColumn(View());
    // The 13 columns of the fixture use indices 0 to 12, so the appended one is found at 13.
    ASSERT_EQ(Db().GetChannelCount(), 14);
    const ChannelHead h = Head(13);
    EXPECT_EQ(h.name, QStringLiteral("Depth"));
    EXPECT_EQ(h.dataStyle, ZR_STYLE_TEXT);
    EXPECT_TRUE(h.protect);
    EXPECT_EQ(h.unit, QStringLiteral("m"));
    EXPECT_EQ(h.decimals, 3);
    EXPECT_EQ(h.format, 5);
}

TEST_F(ColumnDialogsTest, NewColumnWithATakenNameChangesNothing)
{
    const QString before = zrdbtest::Dump(Db());
    bool accepted = true;
    Answer<CDlgNewChannel>([&](CDlgNewChannel& d) {
        // The name differs from Mag only in case. Protection and decimals are filled in as well,
        // so that settings written by name onto the existing column would change the dump.
        d.NameEdit()->setText(QStringLiteral("mag"));
        d.ProtectCheck()->setChecked(true);
        d.DecimalsEdit()->setText(QStringLiteral("7"));
        accepted = d.OnOK();
    });
    zr::RunNewColumn(View());
    EXPECT_FALSE(accepted);
    EXPECT_EQ(LastMessage(), QStringLiteral("mag already exists!"));
    EXPECT_EQ(zrdbtest::Dump(Db()), before) << "the existing column keeps its settings";

    Answer<CDlgNewChannel>([&](CDlgNewChannel& d) {
        d.NameEdit()->setText(QString());
        accepted = d.OnOK();
    });
    zr::RunInsertColumn(View(), 2);
    EXPECT_FALSE(accepted) << "the input check refuses an empty name";
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
}

TEST_F(ColumnDialogsTest, InsertionNeverGoesInsideAnArray)
{
    struct Case {
        int column;
        int position;
    };
    // EM is 4..8, AB 9..11 (right after EM), Tail 12, 13 columns.
    const Case cases[] = {{0, 0}, {3, 3}, {4, 4}, {5, 4}, {8, 4}, {9, 9}, {10, 9}, {11, 9}, {12, 12}, {13, 13},
                          {40, 13}, {-3, 0}};
    // A column inside an array is pulled back to the array's first column, so 6 gives 4 and 11
    // gives 9. Other columns keep their own index, and numbers outside the range are limited to 0
    // and to the column count, so -3 gives 0 and 40 gives 13, which means appending.
    for (const Case& c : cases)
        EXPECT_EQ(zr::InsertionPosition(Db(), c.column), c.position) << "column " << c.column;

    Answer<CDlgNewChannel>([](CDlgNewChannel& d) {
        d.NameEdit()->setText(QStringLiteral("Gap"));
        d.UnitEdit()->setText(QStringLiteral("u"));
        d.OnOK();
    });
    zr::RunInsertColumn(View(), 6);
    EXPECT_EQ(Names().mid(3, 3), (QStringList{QStringLiteral("Note"), QStringLiteral("Gap"), QStringLiteral("EM[1]")}));
    EXPECT_EQ(Head(4).unit, QStringLiteral("u"));
    EXPECT_TRUE(Head(4).arrayLabel.isEmpty());
    EXPECT_EQ(Db().GetLine(0)->GetChannel(5)->GetValue(0), Value(0, 4, 0)) << "EM[1] moved intact";
}

// ---- Add Array Unit -------------------------------------------------------

class AddArrayTest : public ColumnDialogsTest {
protected:
    // Runs the tool with the given inputs: OK, then the insertion; `step`
    // (optional) replaces the progress step.
    bool Run(const QString& array, int data, const QString& pos, int sync,
             std::function<bool(long long, long long)> step = {}, bool* cancelled = nullptr)
    {
        // Works on the dialog directly, without the runner, so the caller can supply its own
        // progress step and learn whether the insertion was cancelled.
        CDlgAddArray d(&Db());
        CDlgAddArray::Progress p;
        p.step = step;
        d.SetProgress(p);
        d.ArrayCombo()->setCurrentText(array);
        // Entry 0 of this list is "New", so a column sits one entry after its index: entry 9 is
        // column 8, EM[5].
        d.DataCombo()->setCurrentIndex(data);
        d.PositionEdit()->setText(pos);
        // Entry 0 extends only the named array, entry 1 extends all arrays of the database
        // together.
        d.SyncCombo()->setCurrentIndex(sync);
        if (!d.OnOK())
            return false;
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // Insert also returns true after a cancel, so a caller that cares has to look at
        // `cancelled` as well as at the result.
        const bool done = d.Insert();
        if (cancelled)
            *cancelled = d.WasCancelled();
        return done;
    }
    std::vector<double> Column(int line, int column)
    {
        return Db().GetLine(line)->GetChannel(column)->GetChannelValues();
    }
    // `sourceColumn` is an index from before the insertion, since the values follow from the
    // layout the fixture was built with, whereas Column takes the index after it. Expected(0, 8)
    // is 80 to 85, wherever that column stands now.
    std::vector<double> Expected(int line, int sourceColumn)
    {
        std::vector<double> v;
        for (int p = 0; p < 6; ++p)
            v.push_back(Value(line, sourceColumn, p));
        return v;
    }
};

TEST_F(AddArrayTest, OpensWithTheArraysAndColumnsOfTheCurrentLine)
{
    CDlgAddArray d(&Db());
    ASSERT_EQ(d.ArrayCombo()->count(), 2);
    EXPECT_EQ(d.ArrayCombo()->itemText(0), QStringLiteral("EM"));
    EXPECT_EQ(d.ArrayCombo()->itemText(1), QStringLiteral("AB"));
    // The 13 columns plus the leading "New" entry.
    EXPECT_EQ(d.DataCombo()->count(), 14);
    EXPECT_EQ(d.DataCombo()->itemText(0), QStringLiteral("New"));
    EXPECT_EQ(d.DataCombo()->itemText(1), QStringLiteral("X"));
    EXPECT_EQ(d.PositionEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(d.SyncCombo()->currentIndex(), 1);
}

TEST_F(AddArrayTest, CopiesFromTheSameArraysElementThatMovedUp)
{
    // Position 3 (element index 2), data EM[5] (element index 4, column 8): after
    // the insertion that element is element index 5.
    ASSERT_TRUE(Run(QStringLiteral("EM"), 9, QStringLiteral("3"), 0));
    QStringList names = Names();
    ASSERT_EQ(names.size(), 14);
    EXPECT_EQ(names.mid(4, 6), (QStringList{"EM[1]", "EM[2]", "EM[3]", "EM[4]", "EM[5]", "EM[6]"}));
    // The new element is column 6; EM[5]'s old values now sit at column 9.
    EXPECT_EQ(Column(0, 6), Expected(0, 8));
    EXPECT_EQ(Column(2, 6), Expected(2, 8));
    EXPECT_EQ(Column(0, 9), Expected(0, 8));
    for (double v : Column(1, 6))
        EXPECT_EQ(v, ZR_NULL_VALUE) << "an unselected line keeps the new element empty";
    EXPECT_EQ(names[10], QStringLiteral("AB[1]")) << "one array only";
}

TEST_F(AddArrayTest, SynchronisedInsertionGivesEveryArrayAnElementFromItsOwnSource)
{
    // Position 2 (index 1), data EM[2] (index 1 -> 2 after the insertion).
    ASSERT_TRUE(Run(QStringLiteral("em"), 6, QStringLiteral("2"), 1));
    const QStringList names = Names();
    // One new element for each of the two arrays, on top of 13 columns.
    ASSERT_EQ(names.size(), 15);
    EXPECT_EQ(names.mid(4, 6), (QStringList{"EM[1]", "EM[2]", "EM[3]", "EM[4]", "EM[5]", "EM[6]"}));
    EXPECT_EQ(names.mid(10, 4), (QStringList{"AB[1]", "AB[2]", "AB[3]", "AB[4]"}));
    // Data entry 6 is column 5, the second element of EM. Each array copies from its own second
    // element: EM's new one lands on column 5, and since EM has grown by one, AB now starts at 10
    // and its new one is column 11, filled from the old column 10.
    EXPECT_EQ(Column(0, 5), Expected(0, 5)) << "EM's new element from old EM[2]";
    EXPECT_EQ(Column(2, 11), Expected(2, 10)) << "AB's new element from old AB[2]";
}

TEST_F(AddArrayTest, AColumnAtIndexZeroIsCopiedToo)
{
    // Data entry 1 is X, column 0, an index that a test for "greater than zero" would mistake for
    // no source. X belongs to no array, so EM has no matching element to copy from.
    ASSERT_TRUE(Run(QStringLiteral("AB"), 1, QStringLiteral("1"), 1));
    // AB gets X's values; EM (synchronised, no source of its own) stays empty.
    EXPECT_EQ(Column(0, 10), Expected(0, 0));
    EXPECT_EQ(Column(2, 10), Expected(2, 0));
    for (double v : Column(0, 4))
        EXPECT_EQ(v, ZR_NULL_VALUE);
    // The new element takes number 1 and the former EM[1] becomes EM[2], so the numbering stays
    // without gaps.
    EXPECT_EQ(Names()[4], QStringLiteral("EM[1]"));
    EXPECT_EQ(Names()[5], QStringLiteral("EM[2]"));
}

TEST_F(AddArrayTest, TextColumnsAreReadAsNumbers)
{
    ZrChannel* note = Db().GetLine(0)->GetChannel(3);
    // Gives five points text that reads as a number and one that does not. The unreadable point
    // has to arrive as the null value, not as 0.
    for (int p = 0; p < 6; ++p)
        note->SetData(p, p == 2 ? QStringLiteral("n/a") : QString::number(p + 0.5));
    ASSERT_TRUE(Run(QStringLiteral("AB"), 4, QStringLiteral("9"), 0)); // Note, past the end
    // Position 9 is past the three elements of AB, so the new one goes to the end and is numbered
    // 4, without a gap.
    ASSERT_EQ(Names()[12], QStringLiteral("AB[4]"));
    EXPECT_EQ(Column(0, 12), (std::vector<double>{0.5, 1.5, ZR_NULL_VALUE, 3.5, 4.5, 5.5}));
}

TEST_F(AddArrayTest, CancelReturnsTheDatabaseToItsStateBeforeTheTool)
{
    // An unsaved edit before the tool survives the cancel.
    Db().GetLine(0)->GetChannel(2)->SetValue(0, 42.0);
    const QString before = zrdbtest::Dump(Db());
    // Each round begins with the database the previous cancel restored, so one dump serves for all
    // three. Cancelling at the first, second and third step interrupts the insertion at different
    // stages.
    for (int cancelAt : {1, 2, 3}) {
        SCOPED_TRACE(cancelAt);
        int steps = 0;
        bool cancelled = false;
        // The step returns false on call number `cancelAt`: with 2, the first call gives 1 < 2 and
        // goes on, the second gives 2 < 2 and stops.
        EXPECT_TRUE(Run(QStringLiteral("EM"), 9, QStringLiteral("2"), 1,
                        [&](long long, long long) { return ++steps < cancelAt; }, &cancelled));
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
    // The checkpoint used for the way back must be gone after a cancel, too.
    EXPECT_FALSE(Db().HasCheckpoint());
}

TEST_F(AddArrayTest, TheCommandInsertsAfterTheDialogClosedAndInputsComeBack)
{
    // The callback only fills in the fields and confirms; the command itself inserts once the
    // dialog has returned, so no column number exists yet in here.
    Answer<CDlgAddArray>([](CDlgAddArray& d) {
        CDlgAddArray::Progress quiet;
        d.SetProgress(quiet);
        d.ArrayCombo()->setCurrentText(QStringLiteral("AB"));
        d.DataCombo()->setCurrentIndex(3);
        d.PositionEdit()->setText(QStringLiteral("2"));
        d.SyncCombo()->setCurrentIndex(0);
        d.OnOK();
        EXPECT_EQ(d.InsertedColumn(), -1) << "nothing is inserted while the dialog is up";
    });
    zr::RunAddArrayUnit(View());
    ASSERT_EQ(Db().GetChannelCount(), 14);
    // AB starts at column 9, so its second element is column 10. Only AB grows, because
    // synchronising is switched off.
    EXPECT_EQ(Names()[10], QStringLiteral("AB[2]"));
    EXPECT_EQ(Column(2, 10), Expected(2, 2)) << "Mag copied";

    // A second dialog object opens with the inputs confirmed in the first one.
    CDlgAddArray d(&Db());
    EXPECT_EQ(d.ArrayCombo()->currentText(), QStringLiteral("AB"));
    EXPECT_EQ(d.DataCombo()->currentIndex(), 3);
    EXPECT_EQ(d.PositionEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(d.SyncCombo()->currentIndex(), 0);
}

TEST_F(AddArrayTest, ATypedNewNameStartsAnArrayOfItsOwnOnly)
{
    // Synchronising is asked for, but the name is no array of the list.
    ASSERT_TRUE(Run(QStringLiteral("Fresh"), 3, QStringLiteral("1"), 1));
    ASSERT_EQ(Db().GetChannelCount(), 14);
    // The elements are looked up by name, so the test does not depend on where the new array is
    // placed.
    std::vector<int> members;
    Db().GetArChannelIndex(QStringLiteral("Fresh"), members);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(Db().GetChannelName(members[0]), QStringLiteral("Fresh[1]"));
    EXPECT_EQ(Column(0, members[0]), Expected(0, 2)) << "Mag copied";
    // EM and AB keep their sizes and columns although synchronising was asked for.
    EXPECT_EQ(Names().mid(4, 8), (QStringList{"EM[1]", "EM[2]", "EM[3]", "EM[4]", "EM[5]", "AB[1]", "AB[2]", "AB[3]"}));
}

TEST_F(AddArrayTest, RefusesMissingInputs)
{
    const QString before = zrdbtest::Dump(Db());
    // First without an array name, then with a position that is not a number; OnOK refuses both,
    // so Run never reaches Insert.
    EXPECT_FALSE(Run(QString(), 0, QStringLiteral("1"), 0));
    EXPECT_FALSE(Run(QStringLiteral("EM"), 0, QStringLiteral("two"), 0));
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
}

// ---- Display Column -----------------------------------------------------

TEST_F(ColumnDialogsTest, PopupListsHiddenColumnsAndShowsTheChosenOnes)
{
    for (int c : {2, 5, 12})
        Db().SetChannelShow(c, false);
    CDlgShowChannel popup(&View());
    // List rows and column numbers differ: row 1 stands for column 5, and this vector gives the
    // translation.
    EXPECT_EQ(popup.HiddenColumns(), (std::vector<int>{2, 5, 12}));
    ASSERT_EQ(popup.List()->count(), 3);
    EXPECT_EQ(popup.List()->item(1)->text(), QStringLiteral("EM[2]"));
    EXPECT_EQ(popup.List()->currentRow(), 0);
    // Row 0 is deselected explicitly, so that only rows 1 and 2 count whatever the popup selected
    // on opening.
    popup.List()->item(0)->setSelected(false);
    popup.List()->item(1)->setSelected(true);
    popup.List()->item(2)->setSelected(true);
    popup.OnOK();
    EXPECT_FALSE(Db().GetShowChannel(2));
    EXPECT_TRUE(Db().GetShowChannel(5));
    EXPECT_TRUE(Db().GetShowChannel(12));

    CDlgShowChannel again(&View());
    // Mag is the only column still hidden and so is row 0; a double click shows it without OnOK.
    again.OnDoubleClick(0);
    EXPECT_TRUE(Db().GetShowChannel(2));
}

TEST_F(ColumnDialogsTest, PopupHeightFollowsTheNumberOfHiddenColumns)
{
    // The height is 20 plus 15 for each listed column, up to ten of them: 6 columns give 20 + 90 =
    // 110, and 20 columns stay at 170 like 10.
    const std::pair<int, int> cases[] = {{0, 20}, {1, 35}, {6, 110}, {10, 170}, {20, 170}};
    for (const auto& [listed, height] : cases)
        EXPECT_EQ(CDlgShowChannel::PopupHeight(listed), height) << listed;
    for (int c = 0; c < 6; ++c)
        Db().SetChannelShow(c, false);
    CDlgShowChannel popup(&View());
    popup.Place(QPoint(10, 10), 80);
    EXPECT_EQ(popup.height(), 110);
    // The list gets the 15 per row, 6 * 15 = 90, and the remaining 20 belong to the popup around
    // it.
    EXPECT_EQ(popup.List()->height(), 90);
}

TEST_F(ColumnDialogsTest, OnlyOnePopupIsOpen)
{
    Db().SetChannelShow(3, false);
    zr::ShowColumnListPopup(View(), QRect(20, 20, 60, 18), 250);
    zr::ShowColumnListPopup(View(), QRect(80, 20, 60, 18), 250);
    // Counted right after the second call, so a first popup still waiting for deferred deletion
    // would be found as well.
    EXPECT_EQ(View().findChildren<CDlgShowChannel*>().size(), 1);
}

} // namespace
