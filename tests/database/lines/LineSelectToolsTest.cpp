// The selection dialogs: by hand (with interval and deletion), by task
// number, by line type and by azimuth.
#include <QComboBox>
#include <QLineEdit>

#include <cmath>

#include "LinesTestSupport.h"
#include "database/lines/CDlgLineSelectTools.h"

using linestest::Identities;
using linestest::LineSpec;
using linestest::Selected;
using namespace zr::lines;

namespace {

// Adds nothing to LinesTest but a suite name of its own. Googletest does not let TEST and TEST_F
// share a suite, so the azimuth cases that need no database sit under LineAzimuthTest.
class LineSelectToolsTest : public linestest::LinesTest {};

// Azimuths run clockwise from north, with x pointing east and y pointing north: a step of (1, 1)
// gives 45, (1, 0) gives 90 and (0, -1) gives 180. A course whose points all coincide has no
// direction and gives nullopt instead of 0, which would read as north.
TEST(LineAzimuthTest, CoursesGiveTheirAzimuth)
{
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
        std::optional<double> azimuth;
    };
    const double n = ZR_NULL_VALUE;
    // In "east with gaps" the sample at index 1 lacks x and the one at index 2 lacks y. What
    // remains complete is (0, 5) and (3, 5), still a course of 90.
    const Case cases[] = {
        {"east", {0, 1, 2, 3}, {5, 5, 5, 5}, 90.0},
        {"west", {3, 2, 1, 0}, {5, 5, 5, 5}, 270.0},
        {"north", {5, 5, 5}, {0, 1, 2}, 0.0},
        {"south", {5, 5, 5}, {2, 1, 0}, 180.0},
        {"north-east", {0, 1, 2, 3}, {0, 1, 2, 3}, 45.0},
        {"south-west", {3, 2, 1, 0}, {3, 2, 1, 0}, 225.0},
        {"south-east", {0, 1, 2}, {0, -1, -2}, 135.0},
        {"north-west", {0, -1, -2}, {0, 1, 2}, 315.0},
        // Map coordinates in the millions: the fit keeps its digits.
        {"far north-east", {500000.0, 500001.0, 500002.0}, {4000000.0, 4000001.0, 4000002.0}, 45.0},
        // A missing sample does not count as a point at 4294967295.
        {"east with gaps", {0, n, 2, 3}, {5, 5, n, 5}, 90.0},
        {"one point", {1}, {1}, std::nullopt},
        {"all coincide", {1, 1, 1}, {2, 2, 2}, std::nullopt},
        {"no points", {}, {}, std::nullopt},
        {"only missing", {n, n}, {n, n}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> az = LineAzimuth(c.x, c.y);
        // Stops the test on a mismatch, so the two dereferences below run just when both sides
        // hold a value.
        ASSERT_EQ(az.has_value(), c.azimuth.has_value()) << c.name;
        if (az) {
            // The comparison does not wrap, so a north course has to come out close to 0; 359.9999
            // would fail against 0.0.
            EXPECT_NEAR(*az, *c.azimuth, 1e-3) << c.name;
        }
    }
}

// A window includes both its ends and may pass through 0. For 350 with error 20 it runs from 330
// up to 360 and on to 10, so 330 and 10 are in while 329 and 11 are out.
TEST(LineAzimuthTest, WindowsWrapAroundNorth)
{
    struct Case {
        int azimuth, error;
        std::vector<double> inside, outside;
    };
    // A course of -90 gives the window round 90 and leaves out 270. An error of 0 still takes in
    // the exact course.
    const Case cases[] = {
        {350, 20, {330, 345, 360, 0, 10}, {329, 11, 180}},
        {10, 20, {350, 360, 0, 30}, {349, 31}},
        {-90, 5, {85, 95}, {80, 270}},
        {90, 0, {90}, {89.5, 90.5}},
    };
    for (const Case& c : cases) {
        const AzimuthWindow w = MakeAzimuthWindow(c.azimuth, c.error);
        for (double a : c.inside)
            EXPECT_TRUE(w.Contains(a)) << c.azimuth << "+-" << c.error << ": " << a;
        for (double a : c.outside)
            EXPECT_FALSE(w.Contains(a)) << c.azimuth << "+-" << c.error << ": " << a;
    }
}

// The tasks appear as 7, 12, 7, 3, 12. Duplicates are dropped and shorter texts come first, while
// texts of equal length keep their order of appearance, so the list is 7, 3, 12 and not the sorted
// 3, 7, 12.
TEST_F(LineSelectToolsTest, TaskNumbersAreListedShortFirstInOrderOfAppearance)
{
    ZrDataBase& db = Open({{"Line", "1", 0, false, 7},
                           {"Line", "2", 0, false, 12},
                           {"Line", "3", 0, false, 7},
                           {"Line", "4", 0, false, 3},
                           {"Line", "5", 0, false, 12}});
    EXPECT_EQ(TaskNumberTexts(db), QStringList({"7", "3", "12"}));
    CDlgLineSelectFlight dlg(&View());
    EXPECT_EQ(dlg.TaskCombo()->currentText(), QStringLiteral("7"));
    dlg.TaskCombo()->setCurrentIndex(2);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Selected(db), QStringList({"L2", "L5"}));

    // Open replaces the view that `db` came from, so from here on the test works with `empty`. OK
    // with an empty task list is accepted and does nothing.
    ZrDataBase& empty = Open({});
    CDlgLineSelectFlight none(&View());
    EXPECT_EQ(none.TaskCombo()->count(), 0);
    EXPECT_TRUE(none.OnOK());
    EXPECT_EQ(empty.GetLineCount(), 0);
}

// OK replaces the whole selection. L1 and the Base line were selected before and lose it, T2 gains
// it and T3 keeps it.
TEST_F(LineSelectToolsTest, SelectByTypeSelectsExactlyThatType)
{
    ZrDataBase& db = Open({{"Line", "1", 0, true}, {"Tie", "2"}, {"Tie", "3", 0, true}, {"Base", "4", 0, true}});
    CDlgLineSelectType dlg(&View());
    EXPECT_EQ(dlg.TypeCombo()->currentText(), QStringLiteral("Line"));
    dlg.TypeCombo()->setCurrentIndex(2);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Selected(db), QStringList({"T2", "T3"}));
}

// New replaces the selection with the lines in the window, Append adds them to what was selected.
// The last two numbers of each line are dx and dy, so L1 to L4 run at 90, 0, 45 and 270.
TEST_F(LineSelectToolsTest, SelectByAzimuthNewOrAppend)
{
    struct Case {
        int mode;
        const char* azimuth;
        const char* error;
        QStringList selected;
    };
    // L1 east (selected), L2 north, L3 north-east, L4 west (selected).
    const Case cases[] = {
        {CDlgSelectlineDirect::kNew, "0", "10", {"L2"}},
        {CDlgSelectlineDirect::kAppend, "0", "10", {"L1", "L2", "L4"}},
        {CDlgSelectlineDirect::kNew, "40.9", "5", {"L3"}},
        {CDlgSelectlineDirect::kNew, "-90", "0.5", {"L1"}},
        {CDlgSelectlineDirect::kNew, "180", "10", {}},
    };
    // 40.9 with 5 reaches L3 at 45. -90 with 0.5 selects L1 at 90, not L4 at 270. A New search
    // that finds no line leaves the selection empty.
    for (const Case& c : cases) {
        // OK rewrites the selection, so each case starts from a fresh database with L1 and L4
        // selected.
        ZrDataBase& db = Open({{"Line", "1", 0, true, 0, 1, 0},
                               {"Line", "2", 0, false, 0, 0, 1},
                               {"Line", "3", 0, false, 0, 1, 1},
                               {"Line", "4", 0, true, 0, -1, 0}});
        CDlgSelectlineDirect dlg(&db);
        EXPECT_EQ(dlg.ModeCombo()->currentIndex(), CDlgSelectlineDirect::kAppend);
        dlg.ModeCombo()->setCurrentIndex(c.mode);
        dlg.AzimuthEdit()->setText(QString::fromUtf8(c.azimuth));
        dlg.ErrorEdit()->setText(QString::fromUtf8(c.error));
        ASSERT_TRUE(dlg.OnOK()) << c.azimuth;
        EXPECT_EQ(Selected(db), c.selected) << c.mode << " " << c.azimuth << "+-" << c.error;
    }
}

TEST_F(LineSelectToolsTest, SelectByAzimuthRefusesMissingColumnsAndBadNumbers)
{
    // The X and Y channels still exist in this database; what is missing is their assignment, as
    // both indexes are -1.
    ZrDataBase& db = Open({{"Line", "1", 0, false, 0, 1, 0}, {"Line", "2", 0, true, 0, 0, 1}}, 0, /*withXY*/ false);
    CDlgSelectlineDirect dlg(&db);
    dlg.ModeCombo()->setCurrentIndex(CDlgSelectlineDirect::kNew);
    dlg.AzimuthEdit()->setText(QStringLiteral("90"));
    dlg.ErrorEdit()->setText(QStringLiteral("5"));
    // Drops earlier messages, so that the next call returns just what OnOK shows.
    TakeMessages();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(TakeMessages(), QStringList({"Column X is not specified, please specify!"}));
    EXPECT_EQ(Selected(db), QStringList({"L2"}));
    // X is checked before Y and the first gap ends the check, so the message about Y appears once
    // X is assigned.
    db.SetXIndex(0);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(TakeMessages(), QStringList({"Column Y is not specified, please specify!"}));
    EXPECT_EQ(Selected(db), QStringList({"L2"}));
    db.SetYIndex(1);
    // An empty text, a word and a number too large for a double are each refused with one message,
    // and L2 stays selected.
    for (const char* bad : {"", "east", "1e999"}) {
        dlg.AzimuthEdit()->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(dlg.OnOK()) << bad;
        EXPECT_EQ(TakeMessages().size(), 1);
        EXPECT_EQ(Selected(db), QStringList({"L2"}));
    }
    // The same dialog works again after its refusals: L1 at 90 replaces L2.
    dlg.AzimuthEdit()->setText(QStringLiteral("90"));
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(Selected(db), QStringList({"L1"}));
}

// Whole numbers out of range are clamped, start to at least 1 and count to at least 0, so "0" and
// "-3" become 1 and 0. Text that is not a whole number, such as "1.5" or an empty box, is refused.
TEST_F(LineSelectToolsTest, IntervalDialogChecksAndClampsItsNumbers)
{
    struct Case {
        const char* start;
        const char* count;
        bool ok;
        int startValue, countValue;
    };
    const Case cases[] = {
        {"2", "1", true, 2, 1},  {"0", "-3", true, 1, 0}, {"-5", "4", true, 1, 4},
        {"x", "1", false, 0, 0}, {"1", "", false, 0, 0},  {"1.5", "1", false, 0, 0},
    };
    for (const Case& c : cases) {
        CDlgLineIncreSelect dlg(1, 1);
        dlg.StartEdit()->setText(QString::fromUtf8(c.start));
        dlg.CountEdit()->setText(QString::fromUtf8(c.count));
        ASSERT_EQ(dlg.OnOK(), c.ok) << c.start << "," << c.count;
        if (c.ok) {
            EXPECT_EQ(dlg.Start(), c.startValue);
            EXPECT_EQ(dlg.Count(), c.countValue);
        }
    }
}

// The tool works on marks of its own: Select, Deselect and Delete change its list, and OnOK
// carries the result to the database. SetListSelection sets which rows those commands act on,
// counted from 0, and is separate from the marks.
TEST_F(LineSelectToolsTest, SelectionToolMarksRowsAndWritesOnOkOnly)
{
    ZrDataBase& db =
        Open({{"Line", "1"}, {"Line", "2", 0, true}, {"Line", "3"}, {"Line", "4"}, {"Line", "5"}, {"Line", "6"}}, 1);
    {
        CDlgLineTool tool(&View());
        ASSERT_EQ(tool.RowCount(), 6);
        EXPECT_EQ(tool.RowMark(0), kMarkUnselected);
        EXPECT_EQ(tool.RowMark(1), kMarkSelectedCurrent);
        tool.OnDeselectAll();
        EXPECT_EQ(tool.RowMark(1), kMarkUnselectedCurrent);
        // The start counts from 1 and the second number is how many rows to skip between marks, so
        // 2 and 1 step through the list by two.
        tool.ApplyInterval(2, 1); // rows 1, 3, 5
        EXPECT_EQ(tool.RowMark(1), kMarkSelectedCurrent);
        tool.SetListSelection({3, 4});
        tool.OnDeselect();
        tool.SetListSelection({0});
        tool.OnSelect();
        // Taking rows out touches nothing before OK; Cancel drops it all.
        tool.SetListSelection({2, 4});
        tool.OnDelete();
        EXPECT_EQ(tool.RowCount(), 4);
        tool.reject();
    }
    EXPECT_EQ(db.GetLineCount(), 6);
    EXPECT_EQ(Selected(db), QStringList({"L2"}));

    CDlgLineTool tool(&View());
    tool.ApplyInterval(2, 1);
    tool.SetListSelection({3});
    tool.OnDeselect();
    tool.SetListSelection({0});
    tool.OnSelect();
    tool.SetListSelection({2, 4});
    tool.OnDelete();
    ASSERT_TRUE(tool.OnOK());
    EXPECT_EQ(Identities(db), QStringList({"Line 1 0", "Line 2 0", "Line 4 0", "Line 6 0"}));
    EXPECT_EQ(Selected(db), QStringList({"L1", "L2", "L6"}));
    // The current line is still L2, although lines behind it were removed.
    EXPECT_EQ(db.GetLineFullName(db.GetIndex()), QStringLiteral("L2"));

    // "Delete Selected" takes out every marked line.
    CDlgLineTool again(&View());
    again.OnDeleteSelected();
    EXPECT_EQ(again.RowCount(), 1);
    ASSERT_TRUE(again.OnOK());
    EXPECT_EQ(Identities(db), QStringList({"Line 4 0"}));
    // The current line was among those deleted, so the one line left becomes current.
    EXPECT_EQ(db.GetIndex(), 0);

    // Everything taken out: the database is left without lines.
    CDlgLineTool all(&View());
    all.SetListSelection({0});
    all.OnDelete();
    ASSERT_TRUE(all.OnOK());
    EXPECT_EQ(db.GetLineCount(), 0);
}

TEST_F(LineSelectToolsTest, IntervalBeyondTheListMarksNothing)
{
    ZrDataBase& db = Open({{"Line", "1"}, {"Line", "2"}, {"Line", "3"}});
    CDlgLineTool tool(&View());
    tool.ApplyInterval(10, 0);
    // A step of count + 1 would overflow an int here. Row 1 is still marked and no other, while
    // the start of 10 above lies past the three rows and marks none.
    tool.ApplyInterval(1, 2147483647);
    ASSERT_TRUE(tool.OnOK());
    EXPECT_EQ(Selected(db), QStringList({"L1"}));
}

} // namespace
