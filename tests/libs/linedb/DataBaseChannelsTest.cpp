// Columns: adding, inserting, deleting, arrays, heads, fiducials and the
// columns the database follows (X, Y, Z, master sample).
#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::Dump;
using zrdbtest::MakeSample;
using zrdbtest::SampleValue;

namespace dbchannels_test {

// AddChannel looks for the name first and hands back the index of a match, ignoring case, so
// asking twice for a column cannot add a second one or disturb its values. Only an unknown,
// non-blank name creates a column.
TEST(DataBaseChannels, ExistingNameGivesExistingColumn)
{
    auto db = MakeSample(QString(), {2, 5});
    const int count = db->GetChannelCount();
    EXPECT_EQ(db->AddChannel(QStringLiteral("Mag"), 0, 1), 2);
    // Style 1 (text) is asked for here, yet the numeric column comes back; the value read below
    // shows that its data is kept.
    EXPECT_EQ(db->AddChannel(QStringLiteral("mag"), 1, 0), 2);
    EXPECT_EQ(db->GetChannelCount(), count);
    EXPECT_EQ(db->GetLine(1)->GetChannel(2)->GetValue(4), SampleValue(1, 2, 4));
    EXPECT_EQ(db->AddChannel(QString(), 0), -1);
    // A name of blanks counts as no name and gets -1, like the null string.
    EXPECT_EQ(db->AddChannel(QStringLiteral("  "), 0), -1);
    EXPECT_TRUE(db->ExistChannelName(QStringLiteral("NOTE")));
    EXPECT_FALSE(db->ExistChannelName(QStringLiteral("Notes")));
    // Exact spelling wins over a match ignoring case.
    db->SetChannelName(4, QStringLiteral("x2"));
    db->AddChannel(QStringLiteral("X2b"), 0);
    // No column is spelt X2B, so the lookup falls back to ignoring case and finds X2b, the last
    // one added.
    EXPECT_EQ(db->GetChannelIndex(QStringLiteral("X2B")), db->GetChannelCount() - 1);
    EXPECT_EQ(db->GetLine(0)->GetChannelIndex(QStringLiteral("x2")), 4);
    EXPECT_EQ(db->GetChannelIndex(QStringLiteral("none")), -1);
}

// Inserting or deleting a column must move everything that refers to columns by index: the X, Y
// and Z indices of the database, the master sample of each line, and the columns of lines still on
// disk. The final save and reread compares dumps, so the shifted state in memory has to equal what
// was written.
TEST(DataBaseChannels, InsertAndDeleteShiftColumnsAndFollowedIndices)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("c.zdb"));
    MakeSample(path, {3, 4});
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    // Line 0 is in memory, the others are not: both must shift alike.
    ASSERT_EQ(db.GetLine(0)->GetChannel(2)->GetValue(0), SampleValue(0, 2, 0));
    // The master sample is a column index, not a point: 2 means "Mag", so it has to become 3 after
    // the insert at 1 and -1 once "Mag" is deleted.
    db.GetLine(2)->SetLineMasterSample(2);

    CreateChannelInfo info;
    info.name = QStringLiteral("Alt");
    info.unit = QStringLiteral("m");
    info.decimals = 1;
    info.protect = 1;
    info.format = 3;
    ASSERT_TRUE(db.InsertChannel(info, 1));
    EXPECT_FALSE(db.InsertChannel(info, 0));          // name taken
    EXPECT_EQ(db.InsertChannel(QStringLiteral("Depth"), 0, 99), 8);  // past the end: appended
    EXPECT_EQ(db.InsertChannel(QStringLiteral("Top"), 0, -1), -1);
    // The sample starts with 7 columns. The two accepted inserts make 9, and the two refused calls
    // added nothing.
    ASSERT_EQ(db.GetChannelCount(), 9);
    EXPECT_EQ(db.GetChannelName(1), QStringLiteral("Alt"));
    // X at 0 lies before the insert position and stays; Y moves from 1 to 2 and Z from 2 to 3.
    EXPECT_EQ(db.GetXIndex(), 0);
    EXPECT_EQ(db.GetYIndex(), 2);
    EXPECT_EQ(db.GetZIndex(), 3);
    EXPECT_EQ(db.GetLine(2)->GetLineMasterSample(), 3);
    EXPECT_EQ(db.GetProtected(1), 1);
    for (int l = 0; l < 3; ++l) {
        ZrLine* line = db.GetLine(l);
        EXPECT_EQ(line->GetChannelCount(), 9);
        EXPECT_EQ(line->GetChannel(1)->GetChannelPointCount(), 4);
        // An inserted column takes the point count of its line and starts out missing at its
        // points, not zero.
        EXPECT_EQ(line->GetChannel(1)->GetValue(0), ZR_NULL_VALUE);
        // Index 3 now holds what was column 2, so the expected value is still computed with 2.
        EXPECT_EQ(line->GetChannel(3)->GetValue(1), SampleValue(l, 2, 1)) << l;
        EXPECT_EQ(line->GetChannel(3)->GetChannelName(), QStringLiteral("Mag"));
    }

    db.DeleteChannel(3);  // "Mag": the Z column and line 2's master
    // An index that pointed at the deleted column becomes -1; it must not slide on to the column
    // that takes its place.
    EXPECT_EQ(db.GetZIndex(), -1);
    EXPECT_EQ(db.GetLine(2)->GetLineMasterSample(), -1);
    EXPECT_EQ(db.GetYIndex(), 2);
    // The text column went from 3 to 4 with the insert and is back at 3 after the delete.
    EXPECT_EQ(db.GetLine(1)->GetChannel(3)->GetData(0), QStringLiteral("n1-0"));
    // An index past the last column is ignored.
    db.DeleteChannel(42);
    EXPECT_EQ(db.GetChannelCount(), 8);

    ASSERT_TRUE(db.SaveFile());
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Dump(back), Dump(db));

    back.DeleteChannelAll();
    EXPECT_EQ(back.GetChannelCount(), 0);
    EXPECT_EQ(back.GetXIndex(), -1);
    EXPECT_EQ(back.GetLine(0)->GetChannelCount(), 0);
    EXPECT_EQ(back.GetLine(0)->GetChannel(0), nullptr);
}

// The elements of an array are columns that share a label and are named EM[1], EM[2] and so on.
// AddArrayChannel fills em with their zero-based column indices, creates only the elements that
// are missing, and keeps existing ones with their data.
TEST(DataBaseChannels, ArraysDeclaredAndExtended)
{
    ZrDataBase db;
    db.AddLine(3, QStringLiteral("Line"), QStringLiteral("1"));
    std::vector<int> em;
    ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("EM"), 3, 0, em, true));
    ASSERT_EQ(em, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(db.GetChannelName(2), QStringLiteral("EM[3]"));
    EXPECT_EQ(db.GetLine(0)->GetChannel(1)->GetChannelArrayLabel(), QStringLiteral("EM"));
    db.AddChannel(QStringLiteral("After"), 0);
    // A marker in EM[3], read again at the end to show that growing the array moved no data.
    db.GetLine(0)->GetChannel(2)->SetValue(0, 7.0);

    // Declaring again with more elements adds the missing ones next to the array.
    ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("em"), 5, 0, em, false));
    // The new elements take indices 3 and 4, which pushes "After" from 3 to 5.
    EXPECT_EQ(em, (std::vector<int>{0, 1, 2, 3, 4}));
    // The label keeps its first spelling although this call said "em".
    EXPECT_EQ(db.GetChannelName(4), QStringLiteral("EM[5]"));
    EXPECT_EQ(db.GetChannelName(5), QStringLiteral("After"));
    // ... and with fewer gives the first ones and removes nothing.
    ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("EM"), 2, 0, em, true));
    EXPECT_EQ(em, (std::vector<int>{0, 1}));
    EXPECT_EQ(db.GetChannelCount(), 6);
    EXPECT_EQ(db.GetLine(0)->GetChannel(2)->GetValue(0), 7.0);

    // A plain column named like an element joins the array.
    db.AddChannel(QStringLiteral("R[1]"), 0);
    ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("R"), 2, 0, em, true));
    // R[1] stood at index 6, behind columns 0 to 5, and is reused; only R[2] is created, at 7.
    EXPECT_EQ(em, (std::vector<int>{6, 7}));
    // An element that belongs to another array is refused.
    db.SetChannelArrayLabel(7, QStringLiteral("Other"));
    EXPECT_FALSE(db.AddArrayChannel(QStringLiteral("R"), 2, 0, em, true));
    EXPECT_FALSE(db.AddArrayChannel(QStringLiteral("Z"), 0, 0, em, true));
    EXPECT_FALSE(db.AddArrayChannel(QString(), 2, 0, em, true));

    QStringList labels;
    db.GetChannelArrayLabel(labels);
    // Each label is listed once, in column order, however many columns carry it. Column 7 now
    // counts for "Other" and column 6 still for "R".
    EXPECT_EQ(labels, (QStringList{QStringLiteral("EM"), QStringLiteral("R"), QStringLiteral("Other")}));
}

// InsertArrayChannel takes a zero-based position within the array and returns a column index.
// ReSortArrayChannelName then numbers the elements by their column order, so names change while
// the values stay with their columns.
TEST(DataBaseChannels, InsertedElementIsRenumbered)
{
    // Elements EM[1]..EM[5] (positions 0..4); a new element at position 2.
    ZrDataBase db;
    db.AddLine(2, QStringLiteral("Line"), QStringLiteral("1"));
    // X takes index 0, so array positions and column indices differ by one: position 2 is column
    // 3.
    db.AddChannel(QStringLiteral("X"), 0);
    std::vector<int> em;
    ASSERT_TRUE(db.AddArrayChannel(QStringLiteral("EM"), 5, 0, em, true));
    // Distinct values 100 to 104 let the order be checked by data, not by names alone.
    for (int k = 0; k < 5; ++k)
        db.GetLine(0)->GetChannel(em[k])->SetValue(0, 100 + k);
    const int n = db.InsertArrayChannel(QStringLiteral("em"), 2, 0);
    ASSERT_EQ(n, 3);  // where EM[3] stood
    EXPECT_EQ(db.GetChannelName(n), QStringLiteral("EM[3]"));
    db.ReSortArrayChannelName(QStringLiteral("EM"));
    std::vector<int> after;
    db.GetArChannelIndex(QStringLiteral("EM"), after);
    ASSERT_EQ(after, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The gap is the inserted column; 102, once in EM[3], now sits in EM[4].
    const double expect[] = {100, 101, ZR_NULL_VALUE, 102, 103, 104};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(db.GetChannelName(after[k]), QStringLiteral("EM[%1]").arg(k + 1));
        EXPECT_EQ(db.GetLine(0)->GetChannel(after[k])->GetValue(0), expect[k]) << k;
    }
    // Past the last element: after it; a new label: at the end.
    EXPECT_EQ(db.InsertArrayChannel(QStringLiteral("EM"), 10, 1), 7);
    // The column goes right behind the six elements, but its number follows the position asked
    // for: 10 + 1 = 11.
    EXPECT_EQ(db.GetChannelName(7), QStringLiteral("EM[11]"));
    EXPECT_EQ(db.GetLine(0)->GetChannel(7)->GetChannelDataStyle(), 1);
    EXPECT_EQ(db.InsertArrayChannel(QStringLiteral("New"), 0, 0), 8);
    EXPECT_EQ(db.GetChannelName(8), QStringLiteral("New[1]"));
    EXPECT_EQ(db.InsertArrayChannel(QString(), 0, 0), -1);
}

// Column heads belong to the database and are seen alike through each line's channel. Names must
// be non-empty and unique ignoring case, whether they are set alone or as part of a head.
TEST(DataBaseChannels, NamesHeadsAndFlags)
{
    auto db = MakeSample(QString(), {2, 3});
    EXPECT_FALSE(db->SetChannelName(2, QStringLiteral("x")));
    EXPECT_FALSE(db->SetChannelName(2, QString()));
    EXPECT_FALSE(db->SetChannelName(20, QStringLiteral("Q")));
    // A new spelling of the column's own name does not clash with itself.
    EXPECT_TRUE(db->SetChannelName(2, QStringLiteral("MAG")));
    EXPECT_EQ(db->GetLine(1)->GetChannel(2)->GetChannelName(), QStringLiteral("MAG"));

    ChannelHead fresh;
    EXPECT_EQ(fresh.decimals, 2);
    EXPECT_TRUE(fresh.show);
    EXPECT_FALSE(db->GetChannelHead(99, fresh));
    ChannelHead head;
    head.name = QStringLiteral("Field");
    head.unit = QStringLiteral("nT");
    head.arrayLabel = QString();
    head.format = 4;
    head.decimals = 3;
    head.dataStyle = 1;  // a column keeps its data style
    head.protect = true;
    head.show = false;
    ASSERT_TRUE(db->SetChannelHead(2, head));
    ChannelHead got;
    ASSERT_TRUE(db->GetChannelHead(2, got));
    EXPECT_EQ(got.name, QStringLiteral("Field"));
    EXPECT_EQ(got.unit, QStringLiteral("nT"));
    EXPECT_EQ(got.format, 4);
    EXPECT_EQ(got.decimals, 3);
    EXPECT_EQ(got.dataStyle, 0);
    EXPECT_TRUE(got.protect);
    EXPECT_FALSE(got.show);
    // "y" matches column Y ignoring case, so the head is refused.
    head.name = QStringLiteral("y");
    EXPECT_FALSE(db->SetChannelHead(2, head));

    ZrChannel* ch = db->GetLine(1)->GetChannel(2);
    EXPECT_EQ(ch->GetChannelUnit(), QStringLiteral("nT"));
    EXPECT_EQ(ch->GetChannelProtect(), 1);
    EXPECT_EQ(ch->GetChannelShow(), 0);
    // Despite its name this asks about columns: one protected column is enough.
    EXPECT_TRUE(db->IsExistProtectLine());
    db->SetProtectedAll(0);
    EXPECT_FALSE(db->IsExistProtectLine());
    db->SetProtectedAll(1);
    for (int c = 0; c < db->GetChannelCount(); ++c)
        EXPECT_EQ(db->GetProtected(c), 1);
    db->SetShowChannelAll(1);
    EXPECT_TRUE(db->GetShowChannel(2));
    db->SetChannelShow(0, false);
    EXPECT_FALSE(db->GetShowChannel(0));
    EXPECT_FALSE(db->GetShowChannel(77));
    db->SetChannelDecimals(0, 6);
    db->SetChannelFormat(0, 2);
    db->SetChannelUnit(0, QStringLiteral("deg"));
    EXPECT_EQ(db->GetLine(0)->GetChannel(0)->GetChannelDecimals(), 6);
    EXPECT_EQ(db->GetLine(1)->GetChannel(0)->GetChannelFormat(), 2);
    EXPECT_EQ(db->GetLine(1)->GetChannel(0)->GetChannelUnit(), QStringLiteral("deg"));
}

// Set through the database, a fiducial start or increment reaches the column on each line; set
// through a channel, it changes that line only. An increment below 1 is raised to 1.
TEST(DataBaseChannels, FiducialsPerDatabaseAndPerLine)
{
    auto db = MakeSample(QString(), {3, 10});
    db->SetChannelFidStart(1, 4);
    db->SetChannelIncrement(1, 0);  // raised to 1
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(db->GetLine(l)->GetChannel(1)->GetChannelFidStart(), 4);
        EXPECT_EQ(db->GetLine(l)->GetChannel(1)->GetChannelIncrement(), 1);
    }
    ZrChannel* one = db->GetLine(1)->GetChannel(1);
    one->SetChannelFidStart(2);
    one->SetChannelIncrement(3);
    EXPECT_EQ(db->GetLine(0)->GetChannel(1)->GetChannelFidStart(), 4);
    EXPECT_EQ(one->GetChannelIncrement(), 3);
    db->GetLine(2)->ChangeFiducial(0, 5, 2);
    EXPECT_EQ(db->GetLine(2)->GetChannel(0)->GetChannelFidStart(), 5);
    // ChangeFiducial renumbers the column without resampling it, so the values stay where they
    // are.
    EXPECT_EQ(db->GetLine(2)->GetChannel(0)->GetValue(0), SampleValue(2, 0, 0));
    db->GetLine(2)->ChangeFiducial(0, 5, -4);
    EXPECT_EQ(db->GetLine(2)->GetChannel(0)->GetChannelIncrement(), 1);
    db->GetLine(2)->ChangeFiducial(99, 1, 1);

    LineIndex rec = db->GetLineIndex(1);
    rec.fidStart = 1;
    db->SetLineIndex(1, rec);
    // The relative start is the column's start minus the line's, here 2 - 1 = 1, and it may be
    // negative. A column that does not exist gives 0.
    EXPECT_EQ(db->GetLine(1)->GetChannelRelativeStart(1), 1);
    EXPECT_EQ(db->GetLine(1)->GetChannelRelativeStart(0), -1);
    EXPECT_EQ(db->GetLine(1)->GetChannelRelativeStart(40), 0);
}

// One case for GetChannelRealPointCnt: expected is the number of points reached by stepping with
// the increment from the column's start relative to the line, where a start before the line counts
// from point 0.
struct RealCountCase {
    int points;
    int channelFid;
    int lineFid;
    int increment;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails, so it must stay in the namespace of its type.
void PrintTo(const RealCountCase& c, std::ostream* os)
{
    *os << c.points << "pts fid " << c.channelFid << "-" << c.lineFid << " inc " << c.increment;
}

class DataBaseRealCountTest : public ::testing::TestWithParam<RealCountCase> {};

TEST_P(DataBaseRealCountTest, CountsSamplesOnTheStep)
{
    const RealCountCase& c = GetParam();
    ZrDataBase db;
    db.AddChannel(QStringLiteral("V"), 0);
    const int i = db.AddLine(c.points, QStringLiteral("Line"), QStringLiteral("1"));
    LineIndex rec = db.GetLineIndex(i);
    rec.fidStart = c.lineFid;
    // rec is a copy; the line's start changes only when it is written back.
    db.SetLineIndex(i, rec);
    ZrChannel* ch = db.GetLine(i)->GetChannel(0);
    ch->SetChannelFidStart(c.channelFid);
    ch->SetChannelIncrement(c.increment);
    EXPECT_EQ(ch->GetChannelRealPointCnt(), c.expected);
}

// With 10 points, step 3 from 0 hits 0, 3, 6, 9, which is 4; from 2 it hits 2, 5, 8, which is 3. A
// start of 10 is past the last point and gives 0. Column start 3 on a line starting at 5 is
// clamped to 0, so step 2 gives 0, 2, 4, 6, 8.
const RealCountCase kRealCounts[] = {
    {10, 0, 0, 1, 10}, {10, 0, 0, 3, 4}, {10, 2, 0, 3, 3}, {10, 9, 0, 1, 1}, {10, 10, 0, 1, 0},
    {10, 5, 5, 2, 5},  {10, 3, 5, 2, 5}, {0, 0, 0, 1, 0},  {1, 0, 0, 5, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, DataBaseRealCountTest, ::testing::ValuesIn(kRealCounts));

// SetMasterSample writes to each line, while GetMasterSample reads the current line, the one
// chosen by SetIndex.
TEST(DataBaseChannels, MasterSampleIsPerLine)
{
    auto db = MakeSample(QString(), {3, 4});
    EXPECT_EQ(db->GetMasterSample(), -1);
    db->SetMasterSample(2);
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(db->GetLine(l)->GetLineMasterSample(), 2);
    db->GetLine(1)->SetLineMasterSample(0);
    db->SetIndex(1);
    EXPECT_EQ(db->GetMasterSample(), 0);
    db->SetIndex(0);
    EXPECT_EQ(db->GetMasterSample(), 2);
    db->CancleMasterSample();
    EXPECT_EQ(db->GetMasterSample(), -1);
    EXPECT_EQ(db->GetLine(1)->GetLineMasterSample(), -1);
    db->SetXIndex(99);
    EXPECT_EQ(db->GetXIndex(), -1);
}

// The first argument is the source and the second the target. Values, fiducial start and increment
// are copied; the target keeps its name and its data style, so values are converted on the way.
TEST(DataBaseChannels, CopyColumnWithinLine)
{
    auto db = MakeSample(QString(), {1, 5});
    ZrLine* line = db->GetLine(0);
    line->GetChannel(2)->SetChannelFidStart(3);
    line->GetChannel(2)->SetChannelIncrement(2);
    line->CopyChannelDataAndInfo(2, 0);
    ZrChannel* x = line->GetChannel(0);
    EXPECT_EQ(x->GetChannelName(), QStringLiteral("X"));
    EXPECT_EQ(x->GetChannelFidStart(), 3);
    EXPECT_EQ(x->GetChannelIncrement(), 2);
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(x->GetValue(p), line->GetChannel(2)->GetValue(p));
    // Into a text column: the texts of the numbers, missing stays missing.
    line->CopyChannelDataAndInfo(2, 3);
    EXPECT_EQ(line->GetChannel(3)->GetData(0), QStringLiteral("200.25"));
    EXPECT_EQ(line->GetChannel(3)->GetData(3), QString());
    // And back from text.
    line->GetChannel(3)->SetData(1, QStringLiteral("abc"));
    line->CopyChannelDataAndInfo(3, 1);
    EXPECT_EQ(line->GetChannel(1)->GetValue(0), 200.25);
    // "abc" is no number, so it becomes a missing value and not 0.
    EXPECT_EQ(line->GetChannel(1)->GetValue(1), ZR_NULL_VALUE);
    // Copying a column onto itself or to one that does not exist only has to return; nothing is
    // checked afterwards.
    line->CopyChannelDataAndInfo(1, 1);
    line->CopyChannelDataAndInfo(1, 50);
}

} // namespace dbchannels_test
