/*
 * Tests the dialog that manages data formats and what its changes do to the columns that use them.
 * A column stores a format's position in the shared list, not its name, so deleting a format
 * shifts the positions of all later ones. The first tests add, modify and delete through the
 * dialog's fields; the later ones check that databases follow such a shift, open ones at once and
 * closed ones when ApplyFormatNames compares the file with names recorded earlier. Such a record
 * is only useful if it was taken while the positions still matched the list.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "database/columns/CDlgChannelEdit.h"
#include "database/columns/ZrColumnCommands.h"
#include "database/formats/CDlgDataFormatManage.h"
#include "database/formats/ZrFormatKeys.h"
#include "libs/dialogex/CZrListCtrl.h"
#include "tests/database/columns/ColumnTestSupport.h"

namespace {

// The format list is one object for the whole process. ViewFixture points it at a file in its own
// scratch directory before each test, so user formats added here do not reach other tests.
class DataFormatManageTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    ZrDataFormat& Formats() { return ProcessTools::m_zrDataFormat; }
    QString LastMessage() const
    {
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        return shown.isEmpty() ? QString() : shown.last();
    }
    // Types a format into the dialog's fields.
    static void Enter(CDlgDataFormatManage& d, const QString& name, int type, int p1, const QString& s1, int p2,
                      const QString& s2, int p3)
    {
        // The type has to be chosen before the parts: a change of type rebuilds the part lists and
        // clears their selection, so parts set earlier would be lost.
        d.NameEdit()->setText(name);
        d.SelectType(type);
        d.SelectPart(0, p1);
        d.SelectPart(1, p2);
        d.SelectPart(2, p3);
        d.SeparatorEdit(0)->setText(s1);
        d.SeparatorEdit(1)->setText(s2);
    }
    // Adds user formats "U0".."U<n-1>" (times); they take positions 15.. .
    void AddUserFormats(int n)
    {
        CDlgDataFormatManage d;
        for (int i = 0; i < n; ++i) {
            Enter(d, QStringLiteral("U%1").arg(i), ZR_FMT_TIME, ZR_PART_HOUR, QStringLiteral(":"), ZR_PART_MINUTE,
                  QString(), ZR_PART_NONE);
            d.OnNew();
        }
        // Holds only if the store had no user formats before the call. A failing ASSERT leaves
        // just this helper, not the test that called it.
        ASSERT_EQ(Formats().GetDataFormatCount(), ZrDataFormat::kFirstUserPosition + n);
    }
};

TEST_F(DataFormatManageTest, OpensOnTheVisibleFormatsWithExamples)
{
    CDlgDataFormatManage d;
    // The first two positions are not listed, so row r shows position r + 2. Row 3 below is
    // therefore position 5, yyyy/mm/dd.
    ASSERT_EQ(d.List()->GetItemCount(), Formats().GetDataFormatCount() - 2);
    EXPECT_EQ(d.List()->GetItemText(0, 0), Formats().GetDataFormat(2)->name);
    EXPECT_EQ(d.List()->GetItemText(3, 2), QStringLiteral("2018/12/31")) << "yyyy/mm/dd";
    EXPECT_EQ(d.List()->GetItemText(0, 1), QStringLiteral("Time"));
    // The fields open on a year/month/day date even though row 0 is a time format, so they are not
    // filled from the first row.
    EXPECT_EQ(d.TypeCombo()->currentData().toInt(), ZR_FMT_DATE);
    EXPECT_EQ(d.PartCombo(0)->currentData().toInt(), ZR_PART_YEAR4);
    EXPECT_EQ(d.PartCombo(1)->currentData().toInt(), ZR_PART_MONTH2);
    EXPECT_EQ(d.PartCombo(2)->currentData().toInt(), ZR_PART_DAY2);
    EXPECT_EQ(d.SeparatorEdit(0)->text(), QStringLiteral("/"));
    EXPECT_EQ(d.PartCombo(0)->count(), 6);
}

TEST_F(DataFormatManageTest, NewChecksThePartsAndTheName)
{
    CDlgDataFormatManage d;
    struct Case {
        const char* name;
        int type, p1, p2, p3;
        const char* message; // empty: added
    };
    // The cases share one dialog and build on each other: the third is refused only because the
    // second has added H:M. A single part is not enough for a format, and names of built-in
    // formats are taken as well.
    const Case cases[] = {
        {"Y only", ZR_FMT_DATE, ZR_PART_YEAR4, ZR_PART_NONE, ZR_PART_NONE, "The format is entered incorrectly!"},
        {"H:M", ZR_FMT_TIME, ZR_PART_HOUR, ZR_PART_MINUTE, ZR_PART_NONE, ""},
        {"H:M", ZR_FMT_TIME, ZR_PART_MINUTE, ZR_PART_SECOND, ZR_PART_NONE, "The format name already exists!"},
        {"hh:mm", ZR_FMT_TIME, ZR_PART_MINUTE, ZR_PART_SECOND, ZR_PART_NONE, "The format name already exists!"},
        {"D.M.Y", ZR_FMT_DATE, ZR_PART_DAY2, ZR_PART_MONTH2, ZR_PART_YEAR4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Formats().GetDataFormatCount();
        // The message list keeps growing, so a successful case is checked against this copy rather
        // than against an empty list.
        const QStringList messagesBefore = zr::ZrUiScript::ShownMessages();
        Enter(d, QString::fromUtf8(c.name), c.type, c.p1, QStringLiteral("."), c.p2, QStringLiteral("."), c.p3);
        d.OnNew();
        if (*c.message) {
            EXPECT_EQ(Formats().GetDataFormatCount(), before);
            EXPECT_EQ(LastMessage(), QString::fromUtf8(c.message));
        } else {
            EXPECT_EQ(Formats().GetDataFormatCount(), before + 1);
            // A new format goes to the end, so its position equals the old count and its row is
            // two less: position 15 is row 13.
            EXPECT_EQ(d.CurrentPosition(), before);
            EXPECT_EQ(d.List()->GetSelectionMark(), before - 2);
            EXPECT_EQ(zr::ZrUiScript::ShownMessages(), messagesBefore);
        }
    }
    EXPECT_EQ(Formats().GetDataFormat(QStringLiteral("H:M"))->part1, ZR_PART_HOUR) << "the first one stays";
    // Saved at once: a fresh load of the store has them.
    Formats().SetStoragePath(Formats().GetStoragePath());
    // Setting the same path again makes the store read its file, so finding the format here proves
    // that OnNew had already written it.
    EXPECT_GE(Formats().GetDataFormatIndex(QStringLiteral("D.M.Y")), ZrDataFormat::kFirstUserPosition);
}

TEST_F(DataFormatManageTest, BuiltInFormatsCannotBeModifiedOrDeleted)
{
    AddUserFormats(1);
    CDlgDataFormatManage d;
    // With no row clicked yet, the buttons are enabled; clicking a row decides their state from
    // then on.
    EXPECT_TRUE(d.ModifyButton()->isEnabled());
    d.OnRowClicked(3); // yyyy/mm/dd
    EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(d.PartCombo(2)->currentData().toInt(), ZR_PART_DAY2);
    EXPECT_FALSE(d.ModifyButton()->isEnabled());
    EXPECT_FALSE(d.DeleteButton()->isEnabled());
    // Position 15 less the two unlisted ones is row 13, the user format U0. The click fills the
    // fields again and enables the buttons.
    d.OnRowClicked(ZrDataFormat::kFirstUserPosition - 2);
    EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("U0"));
    EXPECT_EQ(d.TypeCombo()->currentData().toInt(), ZR_FMT_TIME);
    EXPECT_EQ(d.PartCombo(1)->currentData().toInt(), ZR_PART_MINUTE);
    EXPECT_TRUE(d.ModifyButton()->isEnabled());
    EXPECT_TRUE(d.DeleteButton()->isEnabled());

    // Typed over a built-in name, the buttons still refuse.
    d.NameEdit()->setText(QStringLiteral("hh:mm"));
    // Calls the handler directly, with U0 still the clicked row and both buttons enabled. The
    // handler goes by the name field, so it has to refuse built-in names itself, and hh:mm stays
    // at position 3.
    d.OnDelete();
    EXPECT_EQ(Formats().GetDataFormatIndex(QStringLiteral("hh:mm")), 3);
}

TEST_F(DataFormatManageTest, ModifyChangesTheFormatOfThatName)
{
    AddUserFormats(2);
    CDlgDataFormatManage d;
    // No row is clicked: the name field alone decides which format is changed, so this button
    // cannot be used to rename one.
    Enter(d, QStringLiteral("U1"), ZR_FMT_TIME, ZR_PART_MINUTE, QStringLiteral("'"), ZR_PART_SECOND, QString(),
          ZR_PART_NONE);
    d.OnModify();
    EXPECT_EQ(Formats().GetDataFormat(QStringLiteral("U1"))->part1, ZR_PART_MINUTE);
    EXPECT_EQ(Formats().GetDataFormat(QStringLiteral("U1"))->sep1, QStringLiteral("'"));
    Enter(d, QStringLiteral("nobody"), ZR_FMT_TIME, ZR_PART_MINUTE, QString(), ZR_PART_SECOND, QString(), ZR_PART_NONE);
    d.OnModify();
    EXPECT_EQ(LastMessage(), QStringLiteral("The format name does not exist!"));
}

TEST_F(DataFormatManageTest, TypeChangeRebuildsThePartListsWithoutSelection)
{
    CDlgDataFormatManage d;
    // Each of the three part lists now holds the four entries for angles, with nothing selected,
    // because the parts of the former type have no meaning here.
    d.SelectType(ZR_FMT_LONLAT);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.PartCombo(i)->count(), 4);
        EXPECT_EQ(d.PartCombo(i)->itemData(3).toInt(), ZR_PART_ARC_SECOND);
        EXPECT_EQ(d.PartCombo(i)->currentIndex(), -1);
    }
    d.NameEdit()->setText(QStringLiteral("angle"));
    d.OnNew();
    // A negative index means the name is not in the list, so OnNew added nothing.
    EXPECT_LT(Formats().GetDataFormatIndex(QStringLiteral("angle")), 0) << "parts must be chosen";
}

TEST_F(DataFormatManageTest, DeleteSelectsTheFormatThatMovedIntoPlace)
{
    AddUserFormats(3);
    CDlgDataFormatManage d;
    // U1 is position 16 and row 14. After the deletion U2 moves up from 17 to 16, so the same row
    // stays marked but shows U2.
    d.OnRowClicked(16 - 2); // U1
    d.OnDelete();
    EXPECT_EQ(Formats().GetAllFormatName().mid(15), (QStringList{"U0", "U2"}));
    EXPECT_EQ(d.List()->GetSelectionMark(), 16 - 2);
    EXPECT_EQ(d.List()->GetItemText(16 - 2, 0), QStringLiteral("U2"));

    // No later format moves up into this row, so the mark is cleared instead of going to the row
    // above.
    d.OnRowClicked(16 - 2); // U2, the last
    d.OnDelete();
    EXPECT_EQ(d.List()->GetSelectionMark(), -1);
    d.NameEdit()->setText(QStringLiteral("U2"));
    d.OnDelete();
    EXPECT_EQ(LastMessage(), QStringLiteral("The format name does not exist!"));
}

TEST_F(DataFormatManageTest, DeletingAFormatKeepsTheOtherColumnsOnTheirFormats)
{
    AddUserFormats(3); // U0 15, U1 16, U2 17
    zr::WatchFormats(&View(), &Db());
    // Places columns before, on and after the format to be deleted, plus one on a built-in format
    // that must not move.
    Db().SetChannelFormat(2, 15);
    Db().SetChannelFormat(4, 16);
    Db().SetChannelFormat(12, 17);
    Db().SetChannelFormat(1, 5);
    zr::RememberFormatNames(Db());

    CDlgDataFormatManage d;
    d.NameEdit()->setText(QStringLiteral("U1"));
    d.OnDelete();
    // Looks up the name behind the number a column holds now. A number past the end of the list
    // gives a readable placeholder, so a failure shows which position was left over.
    auto formatName = [this](int column) {
        ChannelHead h;
        Db().GetChannelHead(column, h);
        const std::optional<DataFormat> f = Formats().GetDataFormat(h.format);
        return f ? f->name : QStringLiteral("<no format %1>").arg(h.format);
    };
    // With unchanged numbers, column 4 would silently show U2, which has moved to 16, and column
    // 12 would point at 17, where nothing is left. Instead 17 becomes 16 and the column of the
    // deleted format falls back to Normal.
    EXPECT_EQ(formatName(2), QStringLiteral("U0"));
    EXPECT_EQ(formatName(4), QStringLiteral("Normal")) << "the deleted format's column shows plain numbers";
    EXPECT_EQ(formatName(12), QStringLiteral("U2"));
    EXPECT_EQ(formatName(1), QStringLiteral("yyyy/mm/dd"));
}

TEST_F(DataFormatManageTest, AClosedDatabaseFollowsItsFormatsByName)
{
    AddUserFormats(3); // U0 15, U1 16, U2 17
    Db().SetChannelFormat(2, 17);  // U2
    Db().SetChannelFormat(12, 16); // U1
    ASSERT_TRUE(Db().SaveFile());
    zr::RememberFormatNames(Db()); // as after every save
    // A later change that was saved without a new record: the file's
    // position no longer matches the record, so the column keeps it.
    Db().SetChannelFormat(12, 15);
    ASSERT_TRUE(Db().SaveFile());
    // Opening the window anew replaces its database object, so the deletion below cannot correct
    // `closed` through an open window.
    Open(); // the window's database goes; the file is read on its own below
    ZrDataBase closed;
    ASSERT_TRUE(closed.ReadFile(Path()));

    CDlgDataFormatManage d;
    d.NameEdit()->setText(QStringLiteral("U0"));
    d.OnDelete();
    // With U0 gone, U1 is at 15 and U2 at 16, while the file still says 17 for column 2.
    ASSERT_EQ(Formats().GetDataFormatIndex(QStringLiteral("U2")), 16);

    std::vector<char> moved;
    // Only column 2 moves, from 17 to 16. Column 12 holds 15 while its record says 16, so the
    // record is out of date for it and is not applied; `moved` is indexed by column.
    EXPECT_EQ(zr::ApplyFormatNames(closed, &moved), 1);
    EXPECT_EQ(moved[2], 1);
    ChannelHead h;
    closed.GetChannelHead(2, h);
    EXPECT_EQ(h.format, 16) << "U2 found by its name";
    closed.GetChannelHead(12, h);
    EXPECT_EQ(h.format, 15) << "a column changed since its record keeps its position";
    EXPECT_EQ(zr::ApplyFormatNames(closed, &moved), 0) << "applying twice changes nothing more";
}

TEST_F(DataFormatManageTest, AnOpenDatabaseClosedWithoutSavingStillFindsItsFormats)
{
    AddUserFormats(3); // U0 15, U1 16, U2 17
    Db().SetChannelFormat(2, 17);
    ASSERT_TRUE(Db().SaveFile());
    zr::WatchFormats(&View(), &Db());

    // Two formats go while the window is open: it follows at once.
    CDlgDataFormatManage d;
    // U2 moves twice, from 17 to 16 and then to 15, and the open database has to follow both
    // steps.
    for (const char* name : {"U0", "U1"}) {
        d.NameEdit()->setText(QString::fromLatin1(name));
        d.OnDelete();
    }
    ChannelHead h;
    Db().GetChannelHead(2, h);
    EXPECT_EQ(h.format, 15);
    EXPECT_EQ(Formats().GetDataFormat(15)->name, QStringLiteral("U2"));

    // The window is closed without saving; the file still says 17.
    Open();
    ZrDataBase reopened;
    ASSERT_TRUE(reopened.ReadFile(Path()));
    reopened.GetChannelHead(2, h);
    // The file has missed both deletions. This makes sure the old position is really there before
    // it is corrected.
    ASSERT_EQ(h.format, 17);
    // The test itself never calls RememberFormatNames, yet the names needed to get from 17 to 15
    // must be on record by now.
    zr::ApplyFormatNames(reopened);
    reopened.GetChannelHead(2, h);
    EXPECT_EQ(h.format, 15);
}

TEST_F(DataFormatManageTest, EveryOpenWindowFollowsADeletion)
{
    AddUserFormats(2);
    // U1 is at 16 and moves to 15 when U0 is deleted; WatchFormats is deliberately not called
    // here.
    Db().SetChannelFormat(2, 16);
    CDlgDataFormatManage d;
    d.NameEdit()->setText(QStringLiteral("U0"));
    d.OnDelete();
    ChannelHead h;
    Db().GetChannelHead(2, h);
    EXPECT_EQ(h.format, 15) << "without any registration";
}

TEST_F(DataFormatManageTest, EditColumnAddRefillsTheFormatList)
{
    CDlgChannelEdit edit(&Db());
    CDlgChannelEdit::Fields f;
    ASSERT_TRUE(CDlgChannelEdit::ReadColumn(Db(), 2, f));
    // Changes only the values given to the dialog, so the format to be preserved differs from
    // whatever the column holds.
    f.format = 5;
    edit.SetColumn(f);
    zr::ZrModalDialog::SetRunner([this](QDialog& dlg) {
        // The cast to a reference throws if some other dialog is opened, which makes the test fail
        // rather than pass unnoticed.
        auto& d = dynamic_cast<CDlgDataFormatManage&>(dlg);
        Enter(d, QStringLiteral("fresh"), ZR_FMT_DATE, ZR_PART_DAY2, QStringLiteral("."), ZR_PART_MONTH2,
              QStringLiteral("."), ZR_PART_YEAR2);
        d.OnNew();
        d.accept();
        return d.result();
    });
    edit.OnAddFormat();
    // The new format is the last entry of the refilled list. The selection is compared by the
    // position stored as item data, because refilling could otherwise leave the combo on another
    // entry.
    EXPECT_EQ(edit.FormatCombo()->itemText(edit.FormatCombo()->count() - 1), QStringLiteral("fresh"));
    EXPECT_EQ(edit.FormatCombo()->currentData().toInt(), 5) << "the chosen format stays chosen";
}

} // namespace
