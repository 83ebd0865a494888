// "Array Data Interpolation": the array list, filling across a row and down
// each element column, the edges, the refusals, the return to the start after
// a cancel and the command.
#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>
#include <vector>

#include "app/progress/ZrBusyGuard.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/arrays/CDlgArrayInterpolate.h"
#include "database/tools/arrays/ZrArrayTools.h"
#include "database/tools/columns/timestamp/CDlgTimestampConver.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

// Missing cells are written as this value and compared with it exactly, never within a tolerance.
constexpr double kArrNull = ZR_NULL_VALUE;
// The fixture's columns: X 0, Y 1, Mag 2, Note 3, EM[1..5] 4..8, AB[1..3]
// 9..11, Tail 12; three lines of 6 points, lines 0 and 2 selected.
constexpr int kArrEm1 = 4;
constexpr int kArrAb1 = 9;

// Sets cells straight in the fixture's database, runs the dialog by combo index, then reads the
// cells and the stored settings back. Row and column helpers address channels by index, so they
// rely on the elements of an array lying in consecutive channels.
class ArrayInterpolateTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    // Hands over the whole column with its point count. The vectors used here hold six values, one
    // for each point of a fixture line.
    void SetColumn(int line, int column, const std::vector<double>& v)
    {
        Db().GetLine(line)->GetChannel(column)->SetChannelData(v.data(), static_cast<int>(v.size()));
    }
    // Row `row` of line `line` across `count` columns from `first`.
    std::vector<double> Row(int line, int first, int count, int row)
    {
        std::vector<double> out;
        for (int c = first; c < first + count; ++c)
            out.push_back(Db().GetLine(line)->GetChannel(c)->GetValue(row));
        return out;
    }
    // The inverse of Row: element k of v goes to channel first + k. Nothing stops at the end of
    // the array, so a vector longer than the array would run into the channels behind it.
    // SetRow(line, kArrAb1, {1, N, 3}, 0) writes channels 9, 10 and 11.
    void SetRow(int line, int first, const std::vector<double>& v, int row)
    {
        for (size_t k = 0; k < v.size(); ++k)
            Db().GetLine(line)->GetChannel(first + static_cast<int>(k))->SetValue(row, v[k]);
    }
    // Each combo is set by hand because a new dialog starts from the choices the last OK stored in
    // the same database. An array name that is not in the list makes findText return -1, which
    // leaves nothing selected and OK refused.
    std::unique_ptr<CDlgArrayInterpolate> Dialog(const QString& array, int type, int method, int edge,
                                                 zr::ZrToolProgress progress = {})
    {
        auto d = std::make_unique<CDlgArrayInterpolate>(&Db());
        d->SetProgress(std::move(progress));
        d->ArrayCombo()->setCurrentIndex(d->ArrayCombo()->findText(array));
        d->DataTypeCombo()->setCurrentIndex(type);
        d->MethodCombo()->setCurrentIndex(method);
        d->EdgeCombo()->setCurrentIndex(edge);
        return d;
    }
    QString Stored(const char* parameter)
    {
        return zrtool::ZrToolSettings(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("ArrayInterpolate"))
            .Read(QString::fromLatin1(parameter));
    }
    // A progress whose step callback answers true to go on and false to cancel, from call number
    // step onwards. CancelAt(3) answers true to calls 1 and 2, since 1 < 3 and 2 < 3, and false to
    // call 3. The counter is shared, so copies of the callback go on with one count instead of
    // each starting again.
    static zr::ZrToolProgress CancelAt(int step)
    {
        zr::ZrToolProgress p;
        auto count = std::make_shared<int>(0);
        p.step = [count, step](long long, long long) { return ++*count < step; };
        return p;
    }
};

// ASSERT_EQ leaves only this function on a size mismatch, which keeps the loop from reading past
// the shorter vector; the calling test goes on.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected, const std::string& what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        // A null is matched exactly, so a cell filled with a number where a gap should stay fails
        // here.
        if (expected[i] == kArrNull)
            EXPECT_EQ(got[i], kArrNull) << what << " at " << i;
        else
            EXPECT_NEAR(got[i], expected[i], 1e-9) << what << " at " << i;
    }
}

} // namespace

TEST_F(ArrayInterpolateTest, OffersEachArrayOnceAndRefusesOkWithoutOne)
{
    // A plain column joined to EM under another spelling is listed under the
    // first spelling met.
    Db().SetChannelArrayLabel(12, QStringLiteral("em"));
    // Built without the Dialog helper, which would select an array and hide the state of a fresh
    // dialog.
    auto d = std::make_unique<CDlgArrayInterpolate>(&Db());
    ASSERT_EQ(d->ArrayCombo()->count(), 2);
    EXPECT_EQ(d->ArrayCombo()->itemText(0), QStringLiteral("EM"));
    EXPECT_EQ(d->ArrayCombo()->itemText(1), QStringLiteral("AB"));
    // With nothing stored yet, no array is preselected, and this is what makes the OK below a
    // refusal.
    EXPECT_EQ(d->ArrayCombo()->currentIndex(), -1);
    EXPECT_EQ(d->DataTypeCombo()->currentText(), QStringLiteral("Interpolate by Row"));
    EXPECT_EQ(d->MethodCombo()->itemText(3), QStringLiteral("Adjacent Interpolation"));
    EXPECT_EQ(d->EdgeCombo()->currentText(), QStringLiteral("No"));

    const auto before = zrtooltest::Snapshot(Db());
    // Clears messages recorded earlier, so the count of 1 belongs to this refusal alone.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);

    // No array at all: the list is empty and OK is refused the same way.
    for (int c = 4; c <= 12; ++c)
        Db().SetChannelArrayLabel(c, QString());
    // A second dialog is needed because the first one was filled while the labels of channels 4 to
    // 12 were still set.
    auto none = std::make_unique<CDlgArrayInterpolate>(&Db());
    EXPECT_EQ(none->ArrayCombo()->count(), 0);
    EXPECT_FALSE(none->OnOK());
}

// Interpolation by row treats the elements of one point as a series, with the element number as
// abscissa. Selected lines change; an unselected line and a row without gaps must come back as
// they were.
TEST_F(ArrayInterpolateTest, ByRowFillsAcrossTheElementsOfEachRow)
{
    std::vector<int> tw;
    // Ten elements leave room for long gaps and for edges. The call returns the new channel
    // indexes in tw, and the first one is the base for Row and SetRow.
    ASSERT_TRUE(Db().AddArrayChannel(QStringLiteral("TW"), 10, 0, tw));
    ASSERT_EQ(tw.size(), 10u);
    const int first = tw.front();
    const double N = kArrNull;
    struct Case {
        const char* what;
        int method;
        int edge;
        std::vector<double> row;
        std::vector<double> expected;
    };
    // In the first case 30 at element 3 and 90 at element 9 give (90 - 30) / 6 = 10 per element.
    // With 4 at element 2 and 8 at element 4 the slope is 2, so extrapolation gives 4 - 2*2 = 0 at
    // element 0 and 8 + 5*2 = 18 at element 9. In the adjacent case element 2 is equally far from
    // 1 and 5 and takes the earlier value, while element 7 is nearer to 9.
    const Case cases[] = {
        // Valid at elements 0, 3 and 9: straight lines by element number.
        {"linear, no edges", 0, 0, {0, N, N, 30, N, N, N, N, N, 90}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"linear, edges kept missing", 0, 0, {N, N, 4, N, 8, N, N, N, N, N}, {N, N, 4, 6, 8, N, N, N, N, N}},
        {"linear, edges extrapolated", 0, 1, {N, N, 4, N, 8, N, N, N, N, N}, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {"adjacent", 3, 0, {1, N, N, N, 5, N, N, N, N, 9}, {1, 1, 1, 5, 5, 5, 5, 9, 9, 9}},
        // Below the points a spline needs, the row stays as it is.
        {"spline on three values", 1, 1, {1, N, 3, N, N, N, N, N, N, 9}, {1, N, 3, N, N, N, N, N, N, 9}},
    };
    // The row is written again on all three lines for each case, because the case before has
    // filled its gaps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int line : {0, 1, 2})
            SetRow(line, first, c.row, 2);
        SetRow(0, first, std::vector<double>(10, 7.0), 3);
        auto d = Dialog(QStringLiteral("TW"), 0, c.method, c.edge);
        ASSERT_TRUE(d->OnOK());
        EXPECT_FALSE(d->WasCancelled());
        ExpectValues(Row(0, first, 10, 2), c.expected, "selected line 0");
        ExpectValues(Row(2, first, 10, 2), c.expected, "selected line 2");
        ExpectValues(Row(1, first, 10, 2), c.row, "unselected line 1");
        ExpectValues(Row(0, first, 10, 3), std::vector<double>(10, 7.0), "complete row");
    }
}

// Interpolation by column treats each element as a series down the line, with the row number as
// abscissa. AB[1] and AB[2] have their gaps in different rows, so mixing up the elements would
// show.
TEST_F(ArrayInterpolateTest, ByColumnFillsDownEachElementAndEdgesOnRequest)
{
    const double N = kArrNull;
    // From 1 at row 1 and 3 at row 3 the slope is 1, so the edges become 0 at row 0 and 4 and 5 at
    // rows 4 and 5.
    const std::vector<double> raw0{N, 1, N, 3, N, N};
    // From 10 at row 2 and 30 at row 4 the slope is 10, so row 0 becomes 10 - 2*10 = -10 and row 5
    // becomes 40.
    const std::vector<double> raw1{N, N, 10, N, 30, N};
    for (int edge : {0, 1}) {
        SCOPED_TRACE(edge);
        for (int line : {0, 1, 2}) {
            SetColumn(line, kArrAb1, raw0);
            SetColumn(line, kArrAb1 + 1, raw1);
        }
        const auto em = zrtooltest::Column(Db(), 0, kArrEm1);
        auto d = Dialog(QStringLiteral("AB"), 1, 0, edge);
        ASSERT_TRUE(d->OnOK());
        const std::vector<double> want0 = edge ? std::vector<double>{0, 1, 2, 3, 4, 5} : std::vector<double>{N, 1, 2, 3, N, N};
        const std::vector<double> want1 =
            edge ? std::vector<double>{-10, 0, 10, 20, 30, 40} : std::vector<double>{N, N, 10, 20, 30, N};
        for (int line : {0, 2}) {
            ExpectValues(zrtooltest::Column(Db(), line, kArrAb1), want0, "AB[1]");
            ExpectValues(zrtooltest::Column(Db(), line, kArrAb1 + 1), want1, "AB[2]");
        }
        ExpectValues(zrtooltest::Column(Db(), 1, kArrAb1), raw0, "unselected");
        EXPECT_EQ(zrtooltest::Column(Db(), 0, kArrEm1), em) << "another array";
        // The settings hold combo indexes as text, here 1 for filling by column.
        EXPECT_EQ(Stored("DataType"), QStringLiteral("1"));
        EXPECT_EQ(Stored("DummyEdge"), QString::number(edge));
    }
}

TEST_F(ArrayInterpolateTest, BothSpellingsOfALabelAreFilledTogether)
{
    const double N = kArrNull;
    // Tail joins EM as "em": by row it is the sixth element.
    Db().SetChannelArrayLabel(12, QStringLiteral("em"));
    SetRow(0, kArrEm1, {0, N, N, N, N}, 1);
    // The 50 is the only other valid value of the row, and edges are off. EM can be filled only if
    // Tail counts as element 6: the step is then 50 / 5 = 10.
    Db().GetLine(0)->GetChannel(12)->SetValue(1, 50);
    auto d = Dialog(QStringLiteral("EM"), 0, 0, 0);
    ASSERT_TRUE(d->OnOK());
    ExpectValues(Row(0, kArrEm1, 5, 1), {0, 10, 20, 30, 40}, "EM");
    EXPECT_EQ(Db().GetLine(0)->GetChannel(12)->GetValue(1), 50);
}

TEST_F(ArrayInterpolateTest, AProtectedElementLeavesTheArrayAsItIs)
{
    SetColumn(0, kArrAb1, {kArrNull, 1, kArrNull, 3, kArrNull, 5});
    // The protected channel is the third element, while the gaps are in the first. One protected
    // element must refuse the run for the whole array, before the writable ones are touched.
    Db().SetChannelProtect(kArrAb1 + 2, 1);
    const auto before = zrtooltest::Snapshot(Db());
    zr::ZrUiScript::ClearRecords();
    auto d = Dialog(QStringLiteral("AB"), 1, 0, 1);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{zrtool::ProtectedColumnText()});
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
}

// A cancel has to bring back the data as it was when OK was pressed, not as it was last saved, so
// unsaved edits of the user survive it.
TEST_F(ArrayInterpolateTest, ACancelReturnsToTheStartWithEarlierEditsKept)
{
    const double N = kArrNull;
    for (int line : {0, 1, 2}) {
        // The column comes first and the row second, since both write row 0 of AB[1]; the row's 1
        // must win. This leaves gaps both across row 0 and down AB[1], so either direction has
        // something to fill and to take back.
        SetColumn(line, kArrAb1, {N, 1, N, 3, N, 5});
        SetRow(line, kArrAb1, {1, N, 3}, 0);
    }
    // An earlier unsaved edit of the user.
    Db().GetLine(1)->GetChannel(12)->SetValue(2, -42);
    ASSERT_TRUE(Db().IsModified());
    const auto before = zrtooltest::Snapshot(Db());
    // Steps: 0 of 100, then one per selected line (by row: 2, 3) or per
    // element and selected line (by column: 2 to 7); a cancel after the
    // first selected line was filled included. The last step (100 of 100)
    // comes after the work and is not a cancel.
    const std::vector<int> cancelSteps[] = {{1, 2, 3}, {1, 2, 4, 5, 7}};
    for (int type : {0, 1}) {
        // The dialog is built anew for each step, with its own counter. Since a cancelled run
        // leaves the data unchanged, the one snapshot serves all of them.
        for (int cancelAt : cancelSteps[type]) {
            SCOPED_TRACE(testing::Message() << "type " << type << " cancel at " << cancelAt);
            auto d = Dialog(QStringLiteral("AB"), type, 0, 1, CancelAt(cancelAt));
            // A cancelled run still returns true and closes the dialog as accepted; only
            // WasCancelled tells it from a finished one.
            EXPECT_TRUE(d->OnOK());
            EXPECT_TRUE(d->WasCancelled());
            EXPECT_EQ(d->result(), QDialog::Accepted);
            EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
            EXPECT_EQ(Db().GetLine(1)->GetChannel(12)->GetValue(2), -42);
            // Going back must not mark the database as saved, because the edit of -42 is still
            // unsaved. The checkpoint must not outlive the run either.
            EXPECT_TRUE(Db().IsModified());
            EXPECT_FALSE(Db().HasCheckpoint());
            // The choices are remembered all the same.
            EXPECT_EQ(Stored("DataType"), QString::number(type));
        }
    }
    // Without a cancel the same run fills.
    auto d = Dialog(QStringLiteral("AB"), 0, 0, 1);
    ASSERT_TRUE(d->OnOK());
    EXPECT_FALSE(d->WasCancelled());
    ExpectValues(Row(0, kArrAb1, 3, 0), {1, 2, 3}, "row 0");
}

TEST_F(ArrayInterpolateTest, RemembersTheChoicesPerDatabase)
{
    {
        // The inner block destroys this dialog before the next one is built, so the choices can
        // come only from the database.
        auto d = Dialog(QStringLiteral("AB"), 1, 2, 1);
        ASSERT_TRUE(d->OnOK());
    }
    // The array is remembered by its place in the list, 1 for AB, and not by its name.
    EXPECT_EQ(Stored("Array"), QStringLiteral("1"));
    EXPECT_EQ(Stored("Method"), QStringLiteral("2"));
    auto d = std::make_unique<CDlgArrayInterpolate>(&Db());
    EXPECT_EQ(d->ArrayCombo()->currentText(), QStringLiteral("AB"));
    EXPECT_EQ(d->DataTypeCombo()->currentIndex(), 1);
    EXPECT_EQ(d->MethodCombo()->currentText(), QStringLiteral("Akima"));
    EXPECT_EQ(d->EdgeCombo()->currentText(), QStringLiteral("Yes"));
}

namespace {

class ArrayToolsCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // The base class comes first, as the commands are installed on its frame.
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallArrayTools();
    }
    // The tools and the dialog runner are set through free and static functions and not on the
    // fixture, so they would stay in place for later tests unless cleared here.
    void TearDown() override
    {
        zr::SetDatabaseTool(zr::kCmdArrayDataInterpolation, {});
        zr::SetDatabaseTool(zr::kCmdTimeStampConversion, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(ArrayToolsCommandTest, CommandsRunTheirDialogsOnTheActiveDatabase)
{
    // Without an open database window both commands are disabled; opening one enables them.
    EXPECT_FALSE(Enabled(zr::kCmdArrayDataInterpolation));
    EXPECT_FALSE(Enabled(zr::kCmdTimeStampConversion));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdArrayDataInterpolation));
    EXPECT_TRUE(Enabled(zr::kCmdTimeStampConversion));
    QStringList shown;
    // Stands in for showing a dialog: it notes the title and answers Rejected, so no test waits
    // for a user. It holds a reference to the local list, so it must not be called after this test
    // body ends.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << d.windowTitle();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdArrayDataInterpolation));
    EXPECT_TRUE(frame->OnCommand(zr::kCmdTimeStampConversion));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Array Data Interpolation"),
                                  QStringLiteral("Timestamp to Date and Time")}));
}
