// The line dialogs: new, edit, edit many, rename and delete; their main
// paths and their refusals.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "LinesTestSupport.h"
#include "database/lines/CDlgLineDialogs.h"
#include "database/lines/CDlgLineList.h"
#include "database/lines/CDlgLineSelectTools.h"
#include "database/lines/CDlgLineStatus.h"
#include "libs/linedb/CXMLSetting.h"

using linestest::Identities;
using linestest::LineSpec;
using linestest::Selected;
using namespace zr::lines;

namespace {

// Fixture for tests that build a line dialog directly, fill its controls, call OnOK() and then
// read the database back. OnOK() reports success by its return value, so no event loop is needed.
// Where OnOK() opens a further dialog, the test installs a runner that plays the user.
class LineDialogsTest : public linestest::LinesTest {
protected:
    // Opens a database with L10 (selected, task 3), L20 (unselected, task 4) and T1.2 (selected,
    // task 3), and makes the line at index `current` the current one. L20 being the one unselected
    // line is what lets the tests tell "selected lines" from "all lines". Many expected indices
    // and names below depend on this order.
    ZrDataBase& OpenThree(int current = 0)
    {
        return Open({{"Line", "10", 0, true, 3}, {"Line", "20", 0, false, 4}, {"Tie", "1", 2, true, 3}}, current);
    }
};

TEST_F(LineDialogsTest, NewLineIsAddedWithEveryField)
{
    ZrDataBase& db = OpenThree();
    CDlgLineNew dlg(&View());
    // These are the values the dialog offers before anything is typed: type Line, selection on,
    // and a date written with slashes.
    EXPECT_EQ(dlg.TypeCombo()->currentText(), QStringLiteral("Line"));
    EXPECT_TRUE(dlg.SelectCheck()->isChecked());
    EXPECT_TRUE(dlg.DateEdit()->text().contains(QLatin1Char('/')));
    // Each field gets a value that differs from its default, so a field that OnOK() failed to copy
    // would show up in the record below.
    dlg.NumberEdit()->setText(QStringLiteral("30"));
    dlg.TypeCombo()->setCurrentIndex(3); // Test
    dlg.VersionEdit()->setText(QStringLiteral("2"));
    dlg.TaskEdit()->setText(QStringLiteral("17"));
    dlg.DateEdit()->setText(QStringLiteral("2025/1/2/3:4"));
    dlg.SelectCheck()->setChecked(false);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(db.GetLineCount(), 4);
    // The new line is appended: three lines existed at indices 0 to 2, so it sits at index 3.
    const LineIndex rec = db.GetLineIndex(3);
    EXPECT_EQ(rec.lineStyle, QStringLiteral("Test"));
    EXPECT_EQ(rec.lineNo, QStringLiteral("30"));
    EXPECT_EQ(rec.version, 2);
    EXPECT_EQ(rec.flightNo, 17);
    EXPECT_EQ(rec.date, QStringLiteral("2025/1/2/3:4"));
    EXPECT_FALSE(rec.select);
}

// Refusals and near misses of the new line dialog. A refused OK must return false, leave the
// dialog not accepted, add no line and show exactly one message.
TEST_F(LineDialogsTest, NewLineRefusesMissingFieldsDuplicatesAndBadNumbers)
{
    struct Case {
        const char* number;
        // Index into the type combo, where 0 is Line and 2 is Tie; -1 clears the choice.
        int type;
        const char* version;
        const char* task;
        const char* date;
        const char* message; // start of the message shown
    };
    // Each row breaks one rule and keeps the other fields acceptable, so the message identifies
    // the check that fired. An empty version counts as 0, which is why "10" with "" and "10" with
    // "0" both collide with L10, and "1" with "2" as Tie collides with T1.2. 99999999999 is a
    // whole number but exceeds a 32-bit int, whose maximum is 2147483647, so it is refused like
    // "x".
    const Case cases[] = {
        {"", 0, "", "", "d", "Please input the line number!"},
        {"1 2", 0, "", "", "d", "The line number must not contain blanks!"},
        {"5", -1, "", "", "d", "Please select the type of lines!"},
        {"5", 0, "", "", "", "Please input the task date!"},
        {"10", 0, "", "", "d", "The new test line already exists, please enter another one"},
        {"10", 0, "0", "", "d", "The new test line already exists, please enter another one"},
        {"1", 2, "2", "", "d", "The new test line already exists, please enter another one"},
        {"5", 0, "x", "", "d", "\"Version Number\""},
        {"5", 0, "99999999999", "", "d", "\"Version Number\""},
        {"5", 0, "", "1.5", "d", "\"Task Number\""},
    };
    for (const Case& c : cases) {
        // A fresh database for each case keeps the expected count at 3, whatever an earlier case
        // did.
        ZrDataBase& db = OpenThree();
        CDlgLineNew dlg(&View());
        dlg.NumberEdit()->setText(QString::fromUtf8(c.number));
        dlg.TypeCombo()->setCurrentIndex(c.type);
        dlg.VersionEdit()->setText(QString::fromUtf8(c.version));
        dlg.TaskEdit()->setText(QString::fromUtf8(c.task));
        dlg.DateEdit()->setText(QString::fromUtf8(c.date));
        // Empties the message record, so that what is read after OnOK() comes from OnOK() alone.
        TakeMessages();
        EXPECT_FALSE(dlg.OnOK()) << c.message;
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(db.GetLineCount(), 3) << c.message;
        const QStringList shown = TakeMessages();
        // ASSERT rather than EXPECT, because first() on an empty list is not allowed.
        ASSERT_EQ(shown.size(), 1) << c.message;
        EXPECT_TRUE(shown.first().startsWith(QString::fromUtf8(c.message))) << shown.first().toStdString();
    }
    // The same number with another version, or another type, is a new line.
    ZrDataBase& db = OpenThree();
    for (auto [type, version] : {std::pair{0, "1"}, std::pair{1, ""}}) {
        CDlgLineNew dlg(&View());
        dlg.NumberEdit()->setText(QStringLiteral("10"));
        dlg.TypeCombo()->setCurrentIndex(type);
        dlg.VersionEdit()->setText(QString::fromUtf8(version));
        EXPECT_TRUE(dlg.OnOK());
    }
    EXPECT_EQ(db.GetLineCount(), 5);
}

TEST_F(LineDialogsTest, EditCurrentLineShowsAndWritesItsFields)
{
    // Index 2 is T1.2, whose version and type differ from the defaults of a new line, so the
    // values shown must have come from the record.
    ZrDataBase& db = OpenThree(2);
    CDlgLineEdit dlg(&View());
    EXPECT_EQ(dlg.TypeCombo()->currentText(), QStringLiteral("Tie"));
    EXPECT_EQ(dlg.NumberEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.VersionEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg.TaskEdit()->text(), QStringLiteral("3"));
    EXPECT_TRUE(dlg.SelectCheck()->isChecked());
    // Unchanged, the line's own name is no duplicate.
    EXPECT_TRUE(dlg.OnOK());

    // A second dialog on the same current line, this time changing every field. The number is
    // typed with blanks around it and has to be stored trimmed, as "7".
    CDlgLineEdit edit(&View());
    edit.NumberEdit()->setText(QStringLiteral("  7 "));
    edit.TypeCombo()->setCurrentIndex(1);
    edit.VersionEdit()->setText(QStringLiteral("0"));
    edit.TaskEdit()->setText(QStringLiteral("9"));
    edit.DateEdit()->setText(QStringLiteral("today"));
    edit.SelectCheck()->setChecked(false);
    ASSERT_TRUE(edit.OnOK());
    const LineIndex rec = db.GetLineIndex(2);
    // The record is joined into one string so that a failure prints all six fields at once. The
    // selection flag is formatted as a number, hence the final 0 for unselected.
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4|%5|%6")
                  .arg(rec.lineStyle, rec.lineNo)
                  .arg(rec.version)
                  .arg(rec.flightNo)
                  .arg(rec.date)
                  .arg(rec.select),
              QStringLiteral("Base|7|0|9|today|0"));
}

// Refusals when editing L10. The type is left at Line, so entering number 20 aims at the existing
// L20.
TEST_F(LineDialogsTest, EditCurrentLineRefusals)
{
    struct Case {
        const char* number;
        const char* version;
        const char* message;
    };
    // An empty version is read as 0 here too, so "20" with "" is the same duplicate as "20" with
    // "0". In the last row the version cannot be read, and the message is about the version, not
    // about the name.
    const Case cases[] = {
        {"  ", "0", "Please input the line number!"},
        {"20", "0", "The line name already exists!"},
        {"20", "", "The line name already exists!"},
        {"20", "x", "\"Version Number\""},
    };
    for (const Case& c : cases) {
        ZrDataBase& db = OpenThree(0);
        // Snapshot of type, number and version of the lines, compared after the refusal to show
        // that no line was renamed.
        const QStringList before = Identities(db);
        CDlgLineEdit dlg(&View());
        dlg.NumberEdit()->setText(QString::fromUtf8(c.number));
        dlg.VersionEdit()->setText(QString::fromUtf8(c.version));
        TakeMessages();
        EXPECT_FALSE(dlg.OnOK()) << c.message;
        EXPECT_EQ(Identities(db), before);
        const QStringList shown = TakeMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().startsWith(QString::fromUtf8(c.message))) << shown.first().toStdString();
    }
    // No current line: stays open, nothing written.
    ZrDataBase& db = OpenThree(0);
    // Index -1 means no current line. The number 5 is free and well formed, so the refusal below
    // can only come from the missing current line.
    db.SetIndex(-1);
    CDlgLineEdit dlg(&View());
    dlg.NumberEdit()->setText(QStringLiteral("5"));
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(db.GetLineIndex(0).lineNo, QStringLiteral("10"));
}

// A line may carry a type that the combo has no entry for. The edit dialog then shows no choice,
// and OK must keep the stored type instead of overwriting it or refusing, unlike the new line
// dialog, which demands a choice.
TEST_F(LineDialogsTest, EditCurrentLineKeepsATypeTheListDoesNotOffer)
{
    ZrDataBase& db = OpenThree(0);
    // The type is planted by writing the record directly, since the combo cannot produce it.
    LineIndex rec = db.GetLineIndex(0);
    rec.lineStyle = QStringLiteral("Profile");
    db.SetLineIndex(0, rec);
    CDlgLineEdit dlg(&View());
    EXPECT_EQ(dlg.TypeCombo()->currentIndex(), -1);
    dlg.NumberEdit()->setText(QStringLiteral("11"));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(db.GetLineIndex(0).lineStyle, QStringLiteral("Profile"));
    EXPECT_EQ(db.GetLineIndex(0).lineNo, QStringLiteral("11"));
}

// The dialog takes its starting values from the current line and writes type, task and date to a
// whole set of lines. The set is chosen by the radio buttons.
TEST_F(LineDialogsTest, EditManyLinesAppliesToAllOrSelected)
{
    for (bool all : {true, false}) {
        ZrDataBase& db = OpenThree(0);
        CDlgLineEditAll dlg(&View());
        EXPECT_EQ(dlg.TypeCombo()->currentText(), QStringLiteral("Line"));
        EXPECT_EQ(dlg.TaskEdit()->text(), QStringLiteral("3"));
        EXPECT_TRUE(dlg.SelectedRadio()->isChecked()); // the current line is selected
        (all ? dlg.AllRadio() : dlg.SelectedRadio())->setChecked(true);
        dlg.TypeCombo()->setCurrentIndex(4); // Trend
        dlg.TaskEdit()->setText(QStringLiteral("42"));
        dlg.DateEdit()->setText(QStringLiteral("d"));
        ASSERT_TRUE(dlg.OnOK());
        for (int i = 0; i < 3; ++i) {
            const LineIndex rec = db.GetLineIndex(i);
            const bool changed = all || i != 1;
            EXPECT_EQ(rec.flightNo == 42, changed) << i;
            EXPECT_EQ(rec.lineStyle == QStringLiteral("Trend"), changed) << i;
        }
        // Numbers and versions are not touched.
        EXPECT_EQ(db.GetLineIndex(2).lineNo, QStringLiteral("1"));
        // T1.2 is changed in both rounds, so its untouched number and version show that a bulk
        // edit cannot make two lines share a name.
        EXPECT_EQ(db.GetLineIndex(2).version, 2);
    }
    // Unlike in the new line dialog, an empty task number is refused here, as are negative,
    // fractional and too large ones. L10 is selected and would be rewritten if a value slipped
    // through, which is why its task is checked to be still 3.
    for (const char* bad : {"", "-1", "x", "1.5", "99999999999"}) {
        ZrDataBase& db = OpenThree(0);
        CDlgLineEditAll dlg(&View());
        dlg.TaskEdit()->setText(QString::fromUtf8(bad));
        TakeMessages();
        EXPECT_FALSE(dlg.OnOK()) << bad;
        EXPECT_EQ(TakeMessages(), QStringList({"The task number must be an integer and >=0"}));
        EXPECT_EQ(db.GetLineIndex(0).flightNo, 3);
    }
}

// NumberText() is called without a dialog or database, so this is a plain TEST. It gives the text
// for step k, start + k * increment, written with as many decimals as the longer of the two inputs
// has.
TEST(LineRenameNumbers, KeepTheDecimalsOfStartAndIncrement)
{
    struct Case {
        const char* start;
        const char* increment;
        QStringList numbers;
    };
    // "100.50" and "1" keep two decimals, so k = 2 gives "102.50"; "1" and "0.5" need one, so even
    // k = 0 reads "1.0". Blanks around an input are ignored, and a negative increment may count
    // down through zero. With 0.1 and 0.2 the fixed number of decimals also keeps binary rounding
    // out of the text: in doubles their sum is slightly more than 0.3.
    const Case cases[] = {
        {"100.50", "1", {"100.50", "101.50", "102.50"}},
        {"1", "0.5", {"1.0", "1.5", "2.0"}},
        {"1", "1", {"1", "2", "3"}},
        {" 10 ", "-10", {"10", "0", "-10"}},
        {"0.1", "0.2", {"0.1", "0.3", "0.5"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (int k = 0; k < 3; ++k)
            got << CDlgLineNameEdit::NumberText(QString::fromUtf8(c.start), QString::fromUtf8(c.increment), k);
        EXPECT_EQ(got, c.numbers) << c.start << " + " << c.increment;
    }
}

// Renames with type Base, start 100.5, increment 2 and version 3. Numbers are handed out only to
// lines in scope: with "selected", L20 is skipped without using up a step, so T1.2 gets 100.5 + 1
// * 2 = 102.5; with "all", it is third and gets 104.5.
TEST_F(LineDialogsTest, RenameNumbersSelectedOrAllLinesInSortedOrder)
{
    struct Case {
        int scope;
        QStringList identities; // database order after renaming
    };
    // Database order L10 (selected), L20, T1.2 (selected); sorted L10 L20 T1.2.
    const Case cases[] = {
        {CDlgLineNameEdit::kSelectedLines, {"Base 100.5 3", "Line 20 0", "Base 102.5 3"}},
        {CDlgLineNameEdit::kAllLines, {"Base 100.5 3", "Base 102.5 3", "Base 104.5 3"}},
    };
    for (const Case& c : cases) {
        ZrDataBase& db = OpenThree(0);
        CDlgLineNameEdit dlg(&View());
        EXPECT_EQ(dlg.ScopeCombo()->currentIndex(), CDlgLineNameEdit::kSelectedLines);
        dlg.ScopeCombo()->setCurrentIndex(c.scope);
        dlg.TypeCombo()->setCurrentIndex(1);
        dlg.StartEdit()->setText(QStringLiteral("100.5"));
        dlg.IncrementEdit()->setText(QStringLiteral("2"));
        dlg.VersionEdit()->setText(QStringLiteral("3"));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(Identities(db), c.identities);
    }
}

TEST_F(LineDialogsTest, RenameWithNoLineSelectedSaysSoAndStaysOpen)
{
    ZrDataBase& db = OpenThree(0);
    // With the selection cleared, the default scope "selected lines" is empty. That must give one
    // message and leave the dialog open rather than count as a successful rename of nothing.
    db.SelectedAll(false);
    const QStringList before = Identities(db);
    CDlgLineNameEdit dlg(&View());
    TakeMessages();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(TakeMessages().size(), 1);
    EXPECT_EQ(Identities(db), before);
}

// With the list scope, OnOK() itself opens a picker and numbers the lines in the order in which
// they were ticked, not in sorted order.
TEST_F(LineDialogsTest, RenameThroughThePickerFollowsThePickedOrder)
{
    ZrDataBase& db = OpenThree(0);
    // The default picker, driven as the user ticks the boxes: T1.2, then L10.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        // The runner stands in for running a modal dialog and is handed whichever dialog is
        // opened, so it checks the type before driving it.
        if (auto* pick = dynamic_cast<CDlgLinePick*>(&d)) {
            pick->SetPicked(2, true);
            pick->SetPicked(1, true);
            // Unticking takes an entry out of the order again. The ticks 2, 1, untick 1, 0 leave
            // the order 2, 0.
            pick->SetPicked(1, false);
            pick->SetPicked(0, true);
            pick->OnOK();
        }
        return d.result();
    });
    CDlgLineNameEdit dlg(&View());
    dlg.ScopeCombo()->setCurrentIndex(CDlgLineNameEdit::kListSelection);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Identities(db), QStringList({"Line 2 0", "Line 20 0", "Line 1 0"}));

    // Cancel in the picker keeps the dialog open and changes nothing.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    // Taken after the first rename, so it holds the new names rather than those OpenThree()
    // created.
    const QStringList before = Identities(db);
    CDlgLineNameEdit again(&View());
    again.ScopeCombo()->setCurrentIndex(CDlgLineNameEdit::kListSelection);
    EXPECT_FALSE(again.OnOK());
    EXPECT_EQ(Identities(db), before);
}

TEST_F(LineDialogsTest, RenameRefusesBadNumbersAndRemembersItsInputs)
{
    // Start and increment must be numbers, and the version must be a whole number. An empty
    // version is an error here, although the new line and edit dialogs read it as 0.
    for (auto [start, incre, version] : {std::tuple{"", "1", "0"}, std::tuple{"a", "1", "0"}, std::tuple{"1", "x", "0"},
                                         std::tuple{"1", "1", "0.5"}, std::tuple{"1", "1", ""}}) {
        ZrDataBase& db = OpenThree(0);
        const QStringList before = Identities(db);
        CDlgLineNameEdit dlg(&View());
        dlg.StartEdit()->setText(QString::fromUtf8(start));
        dlg.IncrementEdit()->setText(QString::fromUtf8(incre));
        dlg.VersionEdit()->setText(QString::fromUtf8(version));
        TakeMessages();
        EXPECT_FALSE(dlg.OnOK()) << start << incre << version;
        EXPECT_EQ(TakeMessages().size(), 1);
        EXPECT_EQ(Identities(db), before);
    }
    // Starts from a fresh database, because the inputs are remembered in the database's own
    // settings.
    OpenThree(0);
    {
        // The inner scope ends this dialog before the next one is built, so the values found below
        // must have been stored, not shared between two live dialogs.
        CDlgLineNameEdit dlg(&View());
        dlg.ScopeCombo()->setCurrentIndex(CDlgLineNameEdit::kAllLines);
        dlg.TypeCombo()->setCurrentIndex(5);
        dlg.StartEdit()->setText(QStringLiteral("7.25"));
        dlg.IncrementEdit()->setText(QStringLiteral("0.25"));
        dlg.VersionEdit()->setText(QStringLiteral("1"));
        ASSERT_TRUE(dlg.OnOK());
    }
    CDlgLineNameEdit dlg(&View());
    EXPECT_EQ(dlg.ScopeCombo()->currentIndex(), CDlgLineNameEdit::kAllLines);
    EXPECT_EQ(dlg.TypeCombo()->currentIndex(), 5);
    EXPECT_EQ(dlg.StartEdit()->text(), QStringLiteral("7.25"));
    EXPECT_EQ(dlg.IncrementEdit()->text(), QStringLiteral("0.25"));
    EXPECT_EQ(dlg.VersionEdit()->text(), QStringLiteral("1"));
    // Damaged stored choices are ignored.
    CXMLSetting* xml = Db().GetXmlDBSetting();
    // Fetches the element in which the rename dialog keeps its inputs, to overwrite two of them
    // directly.
    const CXMLElement e =
        xml->GetElement(xml->GetRootElement(QStringLiteral("LineTools")), QStringLiteral("LineTools:LineNameEdit"));
    // The stored scope and type were valid until now (all lines and 5). Both are replaced by
    // indices outside their combos, and the next dialog has to fall back to its defaults, selected
    // lines and type 0, instead of showing an empty choice.
    xml->WriteElement(e, QStringLiteral("LineNameEdit:Select"), QStringLiteral("9"));
    xml->WriteElement(e, QStringLiteral("LineNameEdit:Style"), QStringLiteral("-1"));
    CDlgLineNameEdit fresh(&View());
    EXPECT_EQ(fresh.ScopeCombo()->currentIndex(), CDlgLineNameEdit::kSelectedLines);
    EXPECT_EQ(fresh.TypeCombo()->currentIndex(), 0);
}

TEST_F(LineDialogsTest, DeleteSpecifiedLineDeletesTheChosenEntryEvenWhenTextsRepeat)
{
    // "1" version 2 and "1.2" version 0 both show as "L1.2".
    ZrDataBase& db = Open({{"Line", "1", 2, true}, {"Base", "4"}, {"Line", "1.2", 0, false}}, 1);
    // The entries follow database order, so B4 stands between the two lines called L1.2. As the
    // text is ambiguous, the entry's position has to decide which line is deleted.
    CDlgLineDeleteSpecific dlg(&View());
    ASSERT_EQ(dlg.LineCombo()->count(), 3);
    EXPECT_EQ(dlg.LineCombo()->itemText(0), QStringLiteral("L1.2"));
    EXPECT_EQ(dlg.LineCombo()->itemText(2), QStringLiteral("L1.2"));
    // Each entry carries a mark as item data that tells selected from unselected and also flags
    // the current line. B4 is current and unselected.
    EXPECT_EQ(dlg.LineCombo()->itemData(0, kMarkRole).toInt(), kMarkSelected);
    EXPECT_EQ(dlg.LineCombo()->itemData(1, kMarkRole).toInt(), kMarkUnselectedCurrent);
    dlg.LineCombo()->setCurrentIndex(2);
    ASSERT_TRUE(dlg.OnOK());
    // Deleting entry 2 must remove "1.2" version 0 and leave "1" version 2. The current line B4
    // lies before the deleted one and stays current.
    EXPECT_EQ(Identities(db), QStringList({"Line 1 2", "Base 4 0"}));
    EXPECT_EQ(db.GetLineFullName(db.GetIndex()), QStringLiteral("B4"));

    // The current line goes the way of "Delete Current Line".
    CDlgLineDeleteSpecific current(&View());
    // Entry 1 is B4, the current line. After its removal the one line left becomes current, at
    // index 0.
    current.LineCombo()->setCurrentIndex(1);
    ASSERT_TRUE(current.OnOK());
    EXPECT_EQ(Identities(db), QStringList({"Line 1 2"}));
    EXPECT_EQ(db.GetIndex(), 0);
}

TEST_F(LineDialogsTest, DeleteSpecifiedLineLeavesOutLinesOfUnknownTypesWithOneMessage)
{
    ZrDataBase& db = Open({{"Line", "1"}, {"Line", "2"}, {"Line", "3"}}, 0);
    for (int i : {0, 2}) {
        LineIndex rec = db.GetLineIndex(i);
        rec.lineStyle = QStringLiteral("Profile");
        db.SetLineIndex(i, rec);
    }
    // The message comes from the constructor, so the record has to be emptied before the dialog is
    // built, not before OnOK().
    TakeMessages();
    CDlgLineDeleteSpecific dlg(&View());
    const QStringList shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Unknown line type!")));
    ASSERT_EQ(dlg.LineCombo()->count(), 1);
    EXPECT_EQ(dlg.EntryLines(), std::vector<int>({1}));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(db.GetLineCount(), 2);
    EXPECT_EQ(db.GetLineIndex(1).lineNo, QStringLiteral("3"));
}

TEST_F(LineDialogsTest, DeleteChoiceYieldsTheChosenIndex)
{
    for (int choice : {0, 1, 2}) {
        CDlgLineDelete dlg;
        EXPECT_EQ(dlg.ChoiceCombo()->count(), 3);
        dlg.ChoiceCombo()->setCurrentIndex(choice);
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.Choice(), choice);
    }
}

TEST_F(LineDialogsTest, EveryDialogHasTitlesTooltipsAndRoomInBothLanguages)
{
    ZrDataBase& db = OpenThree(0);
    // Builds one of each dialog. The order must be the same on every call, since the titles of the
    // two languages are compared by position.
    auto make = [&] {
        std::vector<std::unique_ptr<CZoralDialogEx>> d;
        d.push_back(std::make_unique<CDlgLineNew>(&View()));
        d.push_back(std::make_unique<CDlgLineEdit>(&View()));
        d.push_back(std::make_unique<CDlgLineEditAll>(&View()));
        d.push_back(std::make_unique<CDlgLineNameEdit>(&View()));
        d.push_back(std::make_unique<CDlgLineDelete>());
        d.push_back(std::make_unique<CDlgLineDeleteCurrent>());
        d.push_back(std::make_unique<CDlgLineDeleteSpecific>(&View()));
        d.push_back(std::make_unique<CDlgLinePick>(db));
        d.push_back(std::make_unique<CDlgLineTool>(&View()));
        d.push_back(std::make_unique<CDlgLineIncreSelect>(1, 1));
        d.push_back(std::make_unique<CDlgLineSelectFlight>(&View()));
        d.push_back(std::make_unique<CDlgLineSelectType>(&View()));
        d.push_back(std::make_unique<CDlgSelectlineDirect>(&db));
        d.push_back(std::make_unique<CDlgLineSaveSelection>(&View()));
        d.push_back(std::make_unique<CDlgLineGetSelection>(&View()));
        d.push_back(std::make_unique<CDlgLineList>(&View()));
        return d;
    };
    std::vector<QString> english;
    // English has to come first: its titles fill the vector that the second round reads by index.
    // The dialogs are built anew after each switch, so that their texts are created in the
    // language just set.
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        auto dialogs = make();
        for (size_t i = 0; i < dialogs.size(); ++i) {
            CZoralDialogEx& d = *dialogs[i];
            const std::string title = d.windowTitle().toStdString();
            EXPECT_FALSE(d.windowTitle().trimmed().isEmpty()) << i;
            if (language == 1)
                english.push_back(d.windowTitle());
            else
                EXPECT_NE(d.windowTitle(), english[i]) << "untranslated: " << title;
            d.adjustSize();
            d.show(); // lays the controls out
            for (QWidget* w : d.findChildren<QWidget*>()) {
                // Controls hidden within their dialog take no part in the layout, so their width
                // says nothing.
                if (!w->isVisibleTo(&d))
                    continue;
                // A control narrower than its minimum hint would cut off its text. Plain widgets
                // without a layout give an invalid hint of -1 and pass.
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << title << " " << w->metaObject()->className();
            }
            // Includes check boxes and radio buttons, which derive from QAbstractButton, and
            // hidden buttons as well.
            for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                EXPECT_FALSE(b->toolTip().isEmpty()) << title << " " << b->text().toStdString();
            d.hide();
        }
    }
    // The language is global state, so it is set back to English for the tests that run after this
    // one.
    zr::SetLanguage(1);
}

} // namespace
