// Lines: adding, naming, types, ordering, selection, deletion and the current line.
#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::MakeSample;

namespace dblines_test {

// Builds the record from plain literals so each test spells out only what it varies. The date is
// the same in every record, and select defaults to true, so a test that needs unselected lines has
// to pass false.
CreateLineInfo Info(const char* type, const char* number, int version = 0, bool select = true, int flight = 0)
{
    CreateLineInfo i;
    i.lineStyle = QString::fromUtf8(type);
    i.lineNo = QString::fromUtf8(number);
    i.version = version;
    i.select = select;
    i.flightNo = flight;
    i.date = QStringLiteral("2024/1/2/3:4");
    return i;
}

TEST(DataBaseLines, NewLinesCarryEveryColumnAndMissingRows)
{
    auto db = MakeSample(QString(), {2, 5});
    const int index = db->AddLine(4, QString(), QString());
    ASSERT_EQ(index, 2);
    ZrLine* line = db->GetLine(index);
    EXPECT_EQ(line->GetChannelCount(), db->GetChannelCount());
    EXPECT_EQ(line->GetPointCount(), 4);
    // Goes through numeric, text and array columns alike. Row 3 is the last of the four, and in
    // each column it must read as the null value through GetValue and as empty text through
    // GetData.
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        EXPECT_EQ(line->GetChannel(c)->GetChannelPointCount(), 4);
        EXPECT_EQ(line->GetChannel(c)->GetValue(3), ZR_NULL_VALUE);
        EXPECT_EQ(line->GetChannel(c)->GetData(3), QString());
    }
    EXPECT_TRUE(line->GetLineSelect());
    // A negative row count is refused with -1 and must not leave a half-made line behind, so the
    // count stays at 3.
    EXPECT_EQ(db->AddLine(-1, QString(), QString()), -1);
    EXPECT_EQ(db->GetLineCount(), 3);
    // An existing line pointer stays valid while lines are appended.
    ZrLine* first = db->GetLine(0);
    // Appends fifty empty lines to make the line container grow. The pointer taken before the loop
    // must still be the one GetLine(0) returns, since callers hold line pointers across AddLine.
    for (int i = 0; i < 50; ++i)
        db->AddLine(0, QStringLiteral("Line"), QString::number(i));
    EXPECT_EQ(first, db->GetLine(0));
    EXPECT_EQ(first->GetChannel(0)->GetValue(0), zrdbtest::SampleValue(0, 0, 0));
}

TEST(DataBaseLines, RecordFormRefusesDuplicateIdentity)
{
    ZrDataBase db;
    // Uses select false and flight number 3, which differ from the defaults of Info, so the
    // read-back below shows that the record's own values were stored.
    EXPECT_TRUE(db.AddLine(Info("Line", "10", 0, false, 3)));
    EXPECT_FALSE(db.AddLine(Info("Line", "10")));
    EXPECT_FALSE(db.AddLine(Info("line", "10")));
    EXPECT_TRUE(db.AddLine(Info("Line", "10", 1)));
    EXPECT_TRUE(db.AddLine(Info("Tie", "10")));
    EXPECT_TRUE(db.AddLine(Info("Line", "10a")));
    ASSERT_EQ(db.GetLineCount(), 4);
    const LineIndex r = db.GetLineIndex(0);
    EXPECT_EQ(r.lineStyle, QStringLiteral("Line"));
    EXPECT_EQ(r.lineNo, QStringLiteral("10"));
    EXPECT_EQ(r.flightNo, 3);
    EXPECT_FALSE(r.select);
    EXPECT_EQ(r.date, QStringLiteral("2024/1/2/3:4"));
    // Naming through SetLineFullName accepts a name another line bears.
    db.SetLineFullName(3, QStringLiteral("Line"), QStringLiteral("10"));
    EXPECT_EQ(db.GetLineFullName(3), db.GetLineFullName(0));
}

// One naming example: what is passed in, the type text the line then reports, and the full name
// made of a type letter, the number and, when the version isn't 0, a dot and the version.
struct NameCase {
    const char* type;
    const char* number;
    int version;
    const char* storedType;
    const char* fullName;
};

// GoogleTest finds this overload through the argument's namespace and prints type and number for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.type << "/" << c.number; }

class DataBaseLineNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DataBaseLineNameTest, TypeIsStoredAndNamed)
{
    const NameCase& c = GetParam();
    ZrDataBase db;
    // The line starts without a name so that both type and number go through SetLineFullName, the
    // call whose type handling is under test.
    const int i = db.AddLine(0, QString(), QString());
    db.SetLineFullName(i, QString::fromUtf8(c.type), QString::fromUtf8(c.number));
    // The version is set after the name, so the full name has to follow a later version change:
    // "Tie", "5" and version 2 must read T5.2.
    db.GetLine(i)->SetLineVersion(c.version);
    EXPECT_EQ(db.GetLineStyle(i), QString::fromUtf8(c.storedType));
    EXPECT_EQ(db.GetLineFullName(i), QString::fromUtf8(c.fullName));
    EXPECT_EQ(db.GetLine(i)->GetLineFullName(), QString::fromUtf8(c.fullName));
}

// The short form "L" and the lower-case "line" are stored as "Line", whereas "Survey" is kept as
// given and shares the letter D with "Defined". The number is taken over whole, so "Test" with
// "S1" gives SS1 and "100.50" keeps its zero.
const NameCase kNames[] = {
    {"Line", "12", 0, "Line", "L12"},       {"Base", "1", 0, "Base", "B1"},
    {"Tie", "5", 2, "Tie", "T5.2"},         {"Test", "S1", 0, "Test", "SS1"},
    {"Trend", "9", 0, "Trend", "R9"},       {"Special", "3", 0, "Special", "P3"},
    {"Defined", "Site3", 0, "Defined", "DSite3"}, {"L", "7", 0, "Line", "L7"},
    {"line", "8", 0, "Line", "L8"},         {"Survey", "4", 0, "Survey", "D4"},
    {"", "0", 0, "", "D0"},                 {"Line", "100.50", 0, "Line", "L100.50"},
};

INSTANTIATE_TEST_SUITE_P(Types, DataBaseLineNameTest, ::testing::ValuesIn(kNames));

// Covers two checks that also rewrite their argument: GetLineTypeABFull turns a known type into
// its letter, and TestLineType turns an accepted one into its stored spelling.
TEST(DataBaseLines, TypeAbbreviationsAndTests)
{
    const struct {
        const char* in;
        bool known;
        const char* out;
    } cases[] = {{"Line", true, "L"}, {"Base", true, "B"}, {"Tie", true, "T"}, {"Test", true, "S"},
                 {"Trend", true, "R"}, {"Special", true, "P"}, {"Defined", true, "D"}, {"special", true, "P"},
                 {"", false, ""}, {"Lines", false, "Lines"}};
    // The argument is changed in place, so each case works on its own QString. "special" becomes
    // "P" in spite of its case, while "Lines" returns false and stays as it was.
    for (const auto& c : cases) {
        QString t = QString::fromUtf8(c.in);
        EXPECT_EQ(ZrDataBase::GetLineTypeABFull(t), c.known) << c.in;
        EXPECT_EQ(t, QString::fromUtf8(c.out)) << c.in;
    }
    ZrDataBase db;
    // Puts a line of type "Survey" into the database before that type is tested below. "Surveys"
    // must still fail, so a matching beginning isn't enough.
    db.AddLine(0, QStringLiteral("Survey"), QStringLiteral("1"));
    for (const char* ok : {"Line", "tie", "D", "Survey"}) {
        QString t = QString::fromUtf8(ok);
        EXPECT_TRUE(db.TestLineType(t)) << ok;
    }
    QString tie = QStringLiteral("tie");
    db.TestLineType(tie);
    EXPECT_EQ(tie, QStringLiteral("Tie"));
    for (const char* bad : {"", "Surveys", "X"}) {
        QString t = QString::fromUtf8(bad);
        EXPECT_FALSE(db.TestLineType(t)) << bad;
    }
}

// The eight lines are added out of order on purpose. Sorting must leave line indices alone and
// only change the mapping from sort position to index.
TEST(DataBaseLines, SortOrderIsTypeThenNaturalNumberThenVersion)
{
    ZrDataBase db;
    const struct {
        const char* type;
        const char* number;
        int version;
    } lines[] = {{"Tie", "2", 0},  {"Line", "10", 0}, {"Line", "9", 0},  {"Base", "1", 0},
                 {"Line", "9", 1}, {"Line", "L2", 0}, {"Defined", "x", 0}, {"Line", "10", 0}};
    for (const auto& l : lines) {
        const int i = db.AddLine(0, QString::fromUtf8(l.type), QString::fromUtf8(l.number));
        db.GetLine(i)->SetLineVersion(l.version);
    }
    db.ReSortLine();
    // Line 9, 9.1, 10, 10 (in their order), L2; then Base; then Tie; then Defined.
    const int want[] = {2, 4, 1, 7, 5, 3, 0, 6};
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(db.GetSortLineIndex(p), want[p]) << p;
    EXPECT_EQ(db.GetSortLineIndex(-1), -1);
    EXPECT_EQ(db.GetSortLineIndex(8), -1);
    // A stale order is rebuilt rather than read past the end.
    db.DeleteLine(0);
    // ReSortLine isn't called after the deletion. The old order still held index 7, while only
    // indices 0 to 6 exist now, so each position must be checked against the new count.
    for (int p = 0; p < db.GetLineCount(); ++p) {
        EXPECT_GE(db.GetSortLineIndex(p), 0);
        EXPECT_LT(db.GetSortLineIndex(p), db.GetLineCount());
    }
}

// One deletion among four lines: the current index before it, the index passed to DeleteLine and
// the current index that must result.
struct DeleteCase {
    const char* name;
    int current;
    int deleted;
    int expected;  // current line index afterwards
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DataBaseDeleteLineTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DataBaseDeleteLineTest, CurrentLineFollows)
{
    const DeleteCase& c = GetParam();
    auto db = MakeSample(QString(), {4, 3});
    db->SetIndex(c.current);
    // The name is read before the deletion because indices shift afterwards, and only the name can
    // show that the same line is still current.
    const QString currentName = db->GetLineFullName(c.current);
    db->DeleteLine(c.deleted, 1);
    EXPECT_EQ(db->GetIndex(), c.expected);
    // The name is compared only when another existing line was deleted. With current 2 and deleted
    // 0, the index drops to 1 but the name must be unchanged. When the current line itself goes, a
    // different line takes over and the names can't match.
    if (c.deleted != c.current && c.deleted >= 0 && c.deleted < 4) {
        EXPECT_EQ(db->GetLineFullName(db->GetIndex()), currentName);
    }
}

const DeleteCase kDeletes[] = {
    {"Before", 2, 0, 1}, {"After", 1, 3, 1}, {"CurrentMiddle", 1, 1, 1},
    {"CurrentLast", 3, 3, 2}, {"OutOfRange", 2, 9, 2}, {"Negative", 2, -1, 2},
};

// The case name becomes part of the test name, so names in the table must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, DataBaseDeleteLineTest, ::testing::ValuesIn(kDeletes),
                         [](const auto& info) { return std::string(info.param.name); });

// An index without a line must give a neutral result: -1, a null pointer, an empty name or false.
TEST(DataBaseLines, CurrentLineAndOutOfRangeIndices)
{
    ZrDataBase db;
    EXPECT_EQ(db.GetIndex(), -1);
    EXPECT_EQ(db.GetCurLine(), nullptr);
    // With no lines there is nothing to select, so index 0 is turned into -1.
    db.SetIndex(0);
    EXPECT_EQ(db.GetIndex(), -1);
    for (int i = 0; i < 3; ++i)
        db.AddLine(1, QStringLiteral("Line"), QString::number(i));
    db.SetIndex(1);
    EXPECT_EQ(db.GetCurLine(), db.GetLine(1));
    db.SetIndex(3);  // one past the last line
    // An index past the end is clamped to the last line, 2 here, whereas a negative one below
    // means no current line.
    EXPECT_EQ(db.GetIndex(), 2);
    db.SetIndex(-5);
    EXPECT_EQ(db.GetIndex(), -1);
    EXPECT_EQ(db.GetLine(3), nullptr);
    EXPECT_EQ(db.GetLine(-1), nullptr);
    EXPECT_EQ(db.GetLineFullName(7), QString());
    EXPECT_FALSE(db.GetLineSelect(7));
    EXPECT_FALSE(db.SetLineIndex(7, LineIndex()));
    // This call and the next return nothing to check. They pass if an index without a line is
    // simply ignored.
    db.SelectLine(7, true);
    db.SetLineFullName(-1, QStringLiteral("Line"), QStringLiteral("x"));
    db.DeleteAllLine();
    EXPECT_EQ(db.GetLineCount(), 0);
    EXPECT_EQ(db.GetIndex(), -1);
    EXPECT_TRUE(db.IsEmptyDb());
}

TEST(DataBaseLines, SelectionOperations)
{
    ZrDataBase db;
    const int flights[] = {1, 2, 1, 3, 1};
    // The line count is part of the number, giving 10, 21, 12, 33 and 14. Without it the three
    // lines of flight 1 would share an identity and the record form would refuse two of them.
    for (int f : flights)
        db.AddLine(Info("Line", QByteArray::number(f * 10 + db.GetLineCount()).constData(), 0, false, f));
    db.SelectLine(1, true);
    db.SelectedReverse();
    const bool reversed[] = {true, false, true, true, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(db.GetLineSelect(i), reversed[i]) << i;
    db.SelectLineByFlightNo(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(db.GetLineSelect(i), flights[i] == 1) << i;
    db.SelectedAll(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(db.GetLine(i)->GetLineSelect());
    db.SelectedAll(false);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(db.GetLineIndex(i).select);
}

TEST(DataBaseLines, EditCurrentAllAndSelected)
{
    ZrDataBase db;
    // Versions follow the index and only the even lines start selected, which lets the checks
    // below tell touched lines from untouched ones.
    for (int i = 0; i < 4; ++i)
        db.AddLine(Info("Line", QByteArray::number(i).constData(), i, i % 2 == 0, 1));
    db.SetIndex(1);
    CreateLineInfo edit = Info("Tie", "77", 5, true, 9);
    edit.date = QStringLiteral("today");
    db.EditLine(edit);
    LineIndex r = db.GetLineIndex(1);
    EXPECT_EQ(r.lineStyle, QStringLiteral("Tie"));
    EXPECT_EQ(r.lineNo, QStringLiteral("77"));
    EXPECT_EQ(r.version, 5);
    EXPECT_TRUE(r.select);
    EXPECT_EQ(r.flightNo, 9);
    EXPECT_EQ(r.date, QStringLiteral("today"));

    // Many lines: type, task number and date; numbers and versions stay.
    CreateLineInfo many = Info("Trend", "", 0, true, 42);
    many.date = QStringLiteral("d");
    db.EditLineSel(many);  // lines 0, 1 and 2 are selected
    for (int i = 0; i < 4; ++i) {
        r = db.GetLineIndex(i);
        const bool hit = i != 3;
        EXPECT_EQ(r.lineStyle, hit ? QStringLiteral("Trend") : QStringLiteral("Line")) << i;
        EXPECT_EQ(r.flightNo, hit ? 42 : 1) << i;
        EXPECT_EQ(r.lineNo, i == 1 ? QStringLiteral("77") : QString::number(i));
    }
    // An empty type in the record means that types are left alone, while the flight number still
    // reaches all four lines, selected or not.
    many.lineStyle.clear();
    many.flightNo = 5;
    db.EditLineAll(many);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(db.GetLineIndex(i).flightNo, 5);
        EXPECT_NE(db.GetLineIndex(i).lineStyle, QString());
    }
}

TEST(DataBaseLines, RecordsAndPropertiesCopy)
{
    auto db = MakeSample(QString(), {2, 3});
    ZrLine* raw = db->GetLine(0);
    raw->SetLineVersion(3);
    raw->SetLineMasterSample(2);
    // The record is read first and only fidStart is changed, so writing it back keeps the other
    // properties of the line.
    LineIndex rec = db->GetLineIndex(0);
    rec.fidStart = 11;
    ASSERT_TRUE(db->SetLineIndex(0, rec));
    const int n = db->AddLine(0, QString(), QString());
    // The name is set separately, before the properties are copied. The full names match at the
    // end only if the version, 3, came across too.
    db->SetLineFullName(n, raw->GetLineStyle(), raw->GetLineNo());
    db->CopyLineProperty(0, n);
    ZrLine* copy = db->GetLine(n);
    EXPECT_EQ(copy->GetLineVersion(), 3);
    EXPECT_EQ(copy->GetLineFlightNo(), raw->GetLineFlightNo());
    EXPECT_EQ(copy->GetLineDate(), raw->GetLineDate());
    EXPECT_EQ(copy->GetLineFidStart(), 11);
    EXPECT_EQ(copy->GetLineMasterSample(), 2);
    EXPECT_EQ(db->GetLineFullName(n), db->GetLineFullName(0));
    // Lookup by type (ignoring case) and exact number.
    EXPECT_EQ(db->ExistLineName(QStringLiteral("line"), QStringLiteral("100")), 0);
    EXPECT_EQ(db->ExistLineName(QStringLiteral("Line"), QStringLiteral("110")), 1);
    EXPECT_EQ(db->ExistLineName(QStringLiteral("Tie"), QStringLiteral("100")), -1);
    EXPECT_EQ(db->ExistLineName(QStringLiteral("Line"), QStringLiteral("10")), -1);
}

TEST(DataBaseLines, RowsOfALine)
{
    auto db = MakeSample(QString(), {1, 6});
    ZrLine* line = db->GetLine(0);
    ZrChannel* x = line->GetChannel(0);
    // AddRow returns the index of the new row: six rows, 0 to 5, make it 6.
    EXPECT_EQ(line->AddRow(), 6);
    EXPECT_EQ(x->GetValue(6), ZR_NULL_VALUE);
    // Rows 2, 3 and 4 become missing and the old row 2 moves to 5. Seven rows plus three make ten,
    // and the text column must shift along with the numeric ones.
    line->InsertRow(2, 3);
    ASSERT_EQ(line->GetPointCount(), 10);
    EXPECT_EQ(x->GetValue(1), zrdbtest::SampleValue(0, 0, 1));
    EXPECT_EQ(x->GetValue(2), ZR_NULL_VALUE);
    EXPECT_EQ(x->GetValue(4), ZR_NULL_VALUE);
    EXPECT_EQ(x->GetValue(5), zrdbtest::SampleValue(0, 0, 2));
    EXPECT_EQ(line->GetChannel(3)->GetData(5), QStringLiteral("n0-2"));
    // Removes rows 0 to 4, the two old ones in front and the three inserted, so the old row 2 is
    // first again.
    line->DeleteRow(0, 5);
    ASSERT_EQ(line->GetPointCount(), 5);
    EXPECT_EQ(x->GetValue(0), zrdbtest::SampleValue(0, 0, 2));
    // The count runs past the end and is cut off: of five rows only 3 and 4 go, which leaves
    // three.
    line->DeleteRow(3, 100);
    EXPECT_EQ(line->GetPointCount(), 3);
    line->InsertRow(99, 1);  // clamped to the end
    EXPECT_EQ(line->GetPointCount(), 4);
    line->InsertRow(0, 0);
    // The range starts before row 0 and covers -2 to 1, so only rows 0 and 1 exist to be removed.
    // The old rows 2 and 3 go, leaving old row 4 and the row added at the end.
    line->DeleteRow(-2, 4);  // rows 0 and 1
    EXPECT_EQ(line->GetPointCount(), 2);
    EXPECT_EQ(x->GetValue(0), zrdbtest::SampleValue(0, 0, 4));
}

TEST(DataBaseLines, UnequalChannelsAndRowCount)
{
    auto db = MakeSample(QString(), {1, 4});
    ZrLine* line = db->GetLine(0);
    // Adding points to one column makes it longer than its neighbours. The line counts the rows of
    // its longest column, 4 + 2 = 6, while column 0 still has 4, and the text "9.5" is stored as a
    // number.
    line->GetChannel(1)->AddPoint(QStringLiteral("9.5"));
    line->GetChannel(1)->AddPoint();
    EXPECT_EQ(line->GetPointCount(), 6);
    EXPECT_EQ(line->GetChannel(0)->GetChannelPointCount(), 4);
    EXPECT_EQ(line->GetChannel(1)->GetValue(4), 9.5);
    // A new row fills the shorter channels up first.
    EXPECT_EQ(line->AddRow(), 6);
    for (int c = 0; c < line->GetChannelCount(); ++c)
        EXPECT_EQ(line->GetChannel(c)->GetChannelPointCount(), 7) << c;
    // Column 1 keeps rows 0 and 1 and column 0 becomes empty, yet the line still has 7 rows
    // because the remaining columns hold them.
    line->GetChannel(1)->DeletePoint(2, 100);
    line->GetChannel(0)->DeleteAllPoint();
    EXPECT_EQ(line->GetPointCount(), 7);
    // Emptying the other columns leaves column 1 as the longest, so the row count must fall to 2.
    // It has to shrink with the columns, not only grow.
    for (int c = 0; c < line->GetChannelCount(); ++c)
        if (c != 0 && c != 1)
            line->GetChannel(c)->DeletePoint(0, 7);
    EXPECT_EQ(line->GetPointCount(), 2);
    EXPECT_EQ(line->GetChannel(1)->GetValue(1), zrdbtest::SampleValue(0, 1, 1));
}

} // namespace dblines_test
