/*
 * Drives the line picker and the column picker by calling their handlers directly, without showing
 * either dialog. The line picker moves entries between an unselected and a selected list:
 * `Lines()` may be preset, `InitLists` then fills both lists, and `OnOK` writes the selected
 * entries back to `Lines()` as database indices. The column picker has its combo filled and a
 * default chosen once constructed, so the X and Y columns must be set in the database before that.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "database/pickers/CDlgLineSelection.h"
#include "database/pickers/CDlgSelectChannel.h"
#include "tests/database/columns/ColumnTestSupport.h"

namespace {

class PickersTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    static QStringList Texts(const QListWidget* list)
    {
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            out << list->item(r)->text();
        return out;
    }
    // Replaces whatever was marked before, so an empty row list leaves nothing marked. Marking
    // several rows works only while the list widget allows multiple selection.
    static void Mark(QListWidget* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
    }
    // Lines 100, 110, 120 are made in that order; this adds 95 and 105 after
    // them, so that the display order differs from the line order.
    void AddUnorderedLines()
    {
        Db().AddLine(2, QStringLiteral("Line"), QStringLiteral("95"));  // line 3
        Db().AddLine(2, QStringLiteral("Line"), QStringLiteral("105")); // line 4
    }
};

TEST_F(PickersTest, EmptyDatabaseGivesEmptyListsAndOkAsksForALine)
{
    ZrDataBase empty;
    CDlgLineSelection d(&empty);
    d.InitLists();
    EXPECT_EQ(d.UnselectedList()->count(), 0);
    EXPECT_EQ(d.SelectedList()->count(), 0);
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("Please select a line!"));
    // A refused `OnOK` must not accept the dialog; a `QDialog` that was never accepted still has
    // the result `Rejected`.
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(PickersTest, LinesAreListedInDisplayOrderAndMovedToTheEnds)
{
    AddUnorderedLines();
    CDlgLineSelection d(&Db());
    d.InitLists();
    EXPECT_EQ(Texts(d.UnselectedList()), (QStringList{"L95", "L100", "L105", "L110", "L120"}));
    // Rows 3 and 1 are L110 and L100. They are marked in reverse to show that the move follows row
    // order, not marking order.
    Mark(d.UnselectedList(), {3, 1});
    d.OnAdd();
    EXPECT_EQ(Texts(d.SelectedList()), (QStringList{"L100", "L110"})) << "in list order";
    EXPECT_EQ(Texts(d.UnselectedList()), (QStringList{"L95", "L105", "L120"}));
    Mark(d.SelectedList(), {0});
    d.OnRemove();
    EXPECT_EQ(Texts(d.UnselectedList()), (QStringList{"L95", "L105", "L120", "L100"})) << "appended";
    Mark(d.UnselectedList(), {});
    d.OnAdd(); // nothing marked: nothing moves
    EXPECT_EQ(d.SelectedList()->count(), 1);
    d.OnAddAll();
    EXPECT_EQ(Texts(d.SelectedList()), (QStringList{"L110", "L95", "L105", "L120", "L100"}));
    ASSERT_TRUE(d.OnOK());
    // The result holds database indices, not line numbers or rows: L110 is 1, L95 is 3, L105 is 4,
    // L120 is 2 and L100 is 0.
    EXPECT_EQ(d.Lines(), (std::vector<int>{1, 3, 4, 2, 0}));
    d.OnRemoveAll();
    EXPECT_EQ(d.SelectedList()->count(), 0);
    EXPECT_EQ(Texts(d.UnselectedList()), (QStringList{"L110", "L95", "L105", "L120", "L100"}));
}

TEST_F(PickersTest, PresetKeepsItsOrderAndDropsIndicesThatNameNoLine)
{
    AddUnorderedLines();
    CDlgLineSelection d(&Db());
    // Of these, 2, 3 and 0 are L120, L95 and L100. With five lines the valid indices are 0 to 4,
    // so -1 and 99 are dropped and the rest close up.
    d.Lines() = {2, 3, -1, 0, 99};
    d.InitLists();
    EXPECT_EQ(Texts(d.SelectedList()), (QStringList{"L120", "L95", "L100"}));
    EXPECT_EQ(Texts(d.UnselectedList()), (QStringList{"L105", "L110"}));
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(d.Lines(), (std::vector<int>{2, 3, 0}));
}

TEST_F(PickersTest, SelectColumnSkipsTheCoordinateColumns)
{
    struct Case {
        int x, y;
        int expected;
    };
    // The expected default is the lowest column index that is neither X nor Y. With X 0 and Y 1
    // that is 2; with X 0 and Y 2 it is 1; with both unset (-1) it is 0.
    const Case cases[] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {-1, -1, 0}, {0, 2, 1}};
    // Hidden columns and array elements are columns like any other.
    Db().SetChannelShow(2, false);
    for (const Case& c : cases) {
        Db().SetXIndex(c.x);
        Db().SetYIndex(c.y);
        CDlgSelectChannel d(&View());
        ASSERT_EQ(d.Combo()->count(), Db().GetChannelCount());
        EXPECT_EQ(d.Combo()->itemText(2), QStringLiteral("Mag"));
        EXPECT_EQ(d.Combo()->itemText(6), QStringLiteral("EM[3]"));
        EXPECT_EQ(d.Combo()->currentIndex(), c.expected) << c.x << " " << c.y;
        d.OnOK();
        EXPECT_EQ(d.Channel(), c.expected);
    }
}

TEST_F(PickersTest, OnlyCoordinateColumnsGiveNoChoice)
{
    ZrDataBase db;
    db.AddChannel(QStringLiteral("E"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("N"), ZR_STYLE_NUMERIC);
    db.AddLine(3, QStringLiteral("Line"), QStringLiteral("1"));
    db.SetIndex(0);
    db.SetXIndex(1);
    db.SetYIndex(0);
    CDlgSelectChannel d(&db);
    // Coordinate columns are still listed; they are only passed over as the default. With both
    // columns taken, the index stays -1 and `OnOK` hands that on as the channel.
    EXPECT_EQ(d.Combo()->count(), 2);
    EXPECT_EQ(d.Combo()->currentIndex(), -1);
    d.OnOK();
    EXPECT_EQ(d.Channel(), -1);

    ZrDataBase none;
    CDlgSelectChannel empty(&none);
    EXPECT_FALSE(empty.HasColumns());
}

} // namespace
