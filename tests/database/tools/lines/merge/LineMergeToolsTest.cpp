// Copy Line, Merge Lines and Collate Lines by Reference Column: the work
// against the point-by-point way on random data, the dialogs' main paths and
// checks, the deletions of a merge, and the return to the start of the run
// after a cancel or a refused line.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QLabel>
#include <QLayout>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "app/controls/ZoralComboBox.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/pickers/CDlgLineSelection.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/merge/CDlgCopyLine.h"
#include "database/tools/lines/merge/CDlgMergeLines.h"
#include "database/tools/lines/merge/CDlgNeatenLineChannel.h"
#include "database/tools/lines/merge/ZrLineMergeTools.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/storage/ZrChecksum.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"
#include "tools/ZrSampleSurvey.h"

namespace {

// Missing numeric cells hold exactly this value, so the code below tests for them with a plain
// equality and no tolerance.
constexpr double kMergeNull = ZR_NULL_VALUE;

// Everything a line tool can change: per line its record, point count and
// every column as texts (exact for numbers; "" for missing values), and the
// current line.
struct MergeLineState {
    // Only the name, version, selection, flight number and date of the record take part in the
    // comparison below.
    LineIndex record;
    QString fullName;
    int points = 0;
    std::vector<std::vector<QString>> columns;

    // Compares the record field by field and then the cell texts. A new field that the tools can
    // change has to be added here too, or a change to it passes unseen in the tests that compare
    // whole states.
    bool operator==(const MergeLineState& o) const
    {
        return record.lineStyle == o.record.lineStyle && record.lineNo == o.record.lineNo
               && record.version == o.record.version && record.select == o.record.select
               && record.flightNo == o.record.flightNo && record.date == o.record.date && fullName == o.fullName
               && points == o.points && columns == o.columns;
    }
};

// The order of the lines counts: the same lines in another order, or another current line, make
// two states unequal.
struct MergeDbState {
    std::vector<MergeLineState> lines;
    int current = -1;
    bool operator==(const MergeDbState& o) const { return lines == o.lines && current == o.current; }
};

// Takes a full copy of the database content without moving the current line, so it can be called
// before and after a run and the two results compared.
MergeDbState StateOf(ZrDataBase& db)
{
    MergeDbState s;
    s.current = db.GetIndex();
    for (int l = 0; l < db.GetLineCount(); ++l) {
        ZrLine* line = db.GetLine(l);
        MergeLineState ls;
        ls.record = db.GetLineIndex(l);
        ls.fullName = db.GetLineFullName(l);
        ls.points = line->GetPointCount();
        for (int c = 0; c < line->GetChannelCount(); ++c) {
            std::vector<QString> texts = line->GetChannel(c)->GetChannelTexts();
            // A column may hold fewer values than its line has points. Padding with empty texts
            // makes it equal to a column whose tail was filled with missing values: 3 values in a
            // line of 6 points become 3 texts and 3 empty ones.
            texts.resize(size_t(ls.points));
            ls.columns.push_back(std::move(texts));
        }
        s.lines.push_back(std::move(ls));
    }
    return s;
}

// The full names in index order, so one comparison checks which lines are left and where they
// stand.
QStringList LineNames(ZrDataBase& db)
{
    QStringList names;
    for (int l = 0; l < db.GetLineCount(); ++l)
        names << db.GetLineFullName(l);
    return names;
}

// Text for failure messages only. It leaves out version, selection, flight number and date, so two
// states that compare unequal because of one of these print alike.
std::string Describe(const MergeDbState& s)
{
    std::string out = "current " + std::to_string(s.current) + "\n";
    for (const MergeLineState& l : s.lines) {
        out += l.fullName.toStdString() + " (" + l.record.lineStyle.toStdString() + " '" + l.record.lineNo.toStdString()
               + "') " + std::to_string(l.points) + " points:";
        for (const auto& c : l.columns) {
            out += " [";
            for (const QString& t : c)
                out += t.toStdString() + ",";
            out += "]";
        }
        out += "\n";
    }
    return out;
}

// The collation as the point-by-point way does it: a line search per point,
// a new empty line per new name, a row appended and filled cell by cell per
// point. A missing numeric reference names "Null"; a kept line without
// points leaves the current line alone.
int PointByPointCollate(ZrDataBase& db, int lineIndex, int channel, int removeFlag)
{
    ZrLine* source = db.GetLine(lineIndex);
    ZrChannel* ref = source ? source->GetChannel(channel) : nullptr;
    if (!ref)
        return 0;
    // Both counts are fixed before the loop. The source can be its own target and then grows while
    // it is read; the rows appended to it must not be visited again.
    const int n = source->GetPointCount();
    const int m = source->GetChannelCount();
    // The target of the first point, which becomes the current line at the end; -1 as long as no
    // point has been handled.
    int first = -1;
    for (int i = 0; i < n; ++i) {
        QString text;
        if (ref->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
            text = ref->GetData(i, false);
        } else {
            // A number becomes a name with the decimals of its column: 12 in a column with one
            // decimal reads "12.0", and numbers that round to the same text share a line. A
            // missing value leaves the text empty.
            const double v = ref->GetValue(i);
            if (v != kMergeNull) {
                // The C library's fixed notation ("-0.0" for negative zero).
                char buffer[512];
                std::snprintf(buffer, sizeof buffer, "%.*f", ref->GetChannelDecimals(), v);
                text = QString::fromLatin1(buffer);
            }
        }
        // The type comes from the text. For the other types the first letter is cut off as the
        // type letter; a defined line loses its first letter only if that is D or d. So "D7", "d7"
        // and "7" all give the number "7", while "X9" stays whole.
        const QString type = ProcessTools::GetLineStyle(text);
        QString name = text;
        if (type.compare(QLatin1String("Defined"), Qt::CaseInsensitive) != 0)
            name = text.mid(1);
        else if (!text.isEmpty() && (text[0] == QLatin1Char('D') || text[0] == QLatin1Char('d')))
            name = text.mid(1);
        // Texts such as "", "D" and "L" have nothing left after the letter. The type found before
        // is kept, so only the number part becomes "Null".
        if (name.isEmpty())
            name = QStringLiteral("Null");
        int target = db.ExistLineName(type, name);
        if (target == -1) {
            // The new line starts empty and is named in a second step, so the next point with this
            // name finds it through ExistLineName. If the line is refused the function returns 0
            // and leaves what it has done so far in place.
            target = db.AddLine(0, QString(), QString());
            if (target < 0)
                return 0;
            db.SetLineFullName(target, type, name);
        }
        if (first == -1)
            first = target;
        ZrLine* t = db.GetLine(target);
        // Each point adds one row to its target, so points keep their source order within every
        // target. The copy goes through texts, column by column, over all columns of the source.
        const int r = t->AddRow();
        for (int j = 0; j < m; ++j)
            t->GetChannel(j)->SetData(r, source->GetChannel(j)->GetData(i, false));
    }
    if (removeFlag) {
        // Takes away only the n rows that were there at the start. Rows the line received from
        // itself lie behind them and stay, and then the line stays too.
        source->DeleteRow(0, n);
        if (source->GetPointCount() == 0) {
            db.DeleteLine(lineIndex, 1);
            // Deleting the source moves later lines down by one: with the flight line at 1 and a
            // first target at 2, the target is at 1 afterwards. The target cannot be the deleted
            // line itself, as that line would have received a row and not be empty.
            if (lineIndex < first)
                --first;
        }
    }
    // With removal and no points, first is still -1 and SetIndex is called with it; the tool has
    // to end with the same current line as that call gives.
    if (n > 0 || removeFlag)
        db.SetIndex(first);
    return 1;
}

// Columns: 0 X, 1 Name (text), 2 Code (numeric, one decimal), 3 Note (text),
// 4 Short (numeric, shorter than its line). Lines: L1, the flight line D0
// (index 1, collated), D7, T5, a second L1, and "Null".
constexpr int kCollateName = 1;
constexpr int kCollateCode = 2;
constexpr int kCollateFlight = 1;

// Everything random comes from one generator in a fixed order of draws, so two calls with the same
// seed and point count build equal databases. The comparison of the two ways depends on this; an
// added draw changes all later values, but equally in both.
void BuildCollateFixture(ZrDataBase& db, unsigned seed, int flightPoints)
{
    std::mt19937 random(seed);
    db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Name"), ZR_STYLE_TEXT);
    db.AddChannel(QStringLiteral("Code"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
    db.AddChannel(QStringLiteral("Short"), ZR_STYLE_NUMERIC);
    // With one decimal, 2.04 and 2.05 both read "2.0" (the double nearest to 2.05 lies just below
    // it), 0.0 and 0.04 read "0.0", and -0.0 and -0.04 read "-0.0", which names another line than
    // "0.0".
    db.SetChannelDecimals(kCollateCode, 1);
    // The texts mix upper and lower case, blanks before and after, lone type letters, names of
    // existing lines and names that need a new line, so that the naming and the line search are
    // both put to the test.
    const char* names[] = {"L1", "l1", "D7", "7", "d7", "T5", "T6", "t6", "X9", "", "D", "L", "Line", "D0",
                           "B12", "Null", " L1", "L1 ", "P", "12.5", "S3", "Dx", "dX", "S3"};
    const double codes[] = {1.0, 2.04, 2.05, -0.0, 0.0, kMergeNull, 12.0, 0.04, -0.04, 1e6};
    const struct {
        const char* type;
        const char* number;
        int points;
    } lines[] = {{"Line", "1", 3}, {"Defined", "0", flightPoints}, {"Defined", "7", 2}, {"Tie", "5", 0},
                 {"Line", "1", 4}, {"Defined", "Null", 1}};
    for (const auto& want : lines) {
        const int index = db.AddLine(want.points, QString::fromLatin1(want.type), QString::fromLatin1(want.number));
        ZrLine* line = db.GetLine(index);
        const int p = want.points;
        const size_t count = static_cast<size_t>(p);
        std::vector<double> x(count), code(count), shortValues;
        std::vector<QString> name(count), note(count);
        for (int i = 0; i < p; ++i) {
            // About one value in five is missing. Dividing by 7 gives fractions without a short
            // decimal form, so a copy through rounded texts would show up as a difference.
            x[size_t(i)] = random() % 5 == 0 ? kMergeNull : double(random() % 100000) / 7.0;
            code[size_t(i)] = codes[random() % std::size(codes)];
            name[size_t(i)] = QString::fromLatin1(names[random() % std::size(names)]);
            note[size_t(i)] = random() % 3 == 0 ? QString() : QStringLiteral("n%1").arg(random() % 1000);
        }
        // Half as many values as points, rounded down: 3 points get 1 value, and a line with 1
        // point gets none.
        for (int i = 0; i < p / 2; ++i)
            shortValues.push_back(random() % 4 == 0 ? kMergeNull : -double(random() % 1000) / 3.0);
        line->GetChannel(0)->SetChannelData(x.data(), p);
        line->GetChannel(kCollateName)->SetChannelTexts(name);
        line->GetChannel(kCollateCode)->SetChannelData(code.data(), p);
        line->GetChannel(3)->SetChannelTexts(note);
        line->GetChannel(4)->SetChannelData(shortValues.data(), int(shortValues.size()));
        db.SelectLine(index, random() % 2 == 0);
    }
    // The current line starts on the second L1, so a run that has to leave the current line alone
    // can be told from one that sets it to the first target.
    db.SetIndex(4);
}

} // namespace

TEST(LineCollateWork, EqualsThePointByPointWayOnRandomData)
{
    struct Case {
        int line;
        int channel;
        int remove;
        int points;
    };
    const Case cases[] = {
        {kCollateFlight, kCollateName, 0, 300}, {kCollateFlight, kCollateName, 1, 300},
        {kCollateFlight, kCollateCode, 0, 300}, {kCollateFlight, kCollateCode, 1, 300},
        // Values past the end of a short column are missing: "Null".
        {kCollateFlight, 4, 1, 40},
        // A line that receives from itself; a line without points.
        {0, kCollateName, 1, 10}, {4, kCollateName, 0, 10}, {3, kCollateName, 0, 10}, {3, kCollateName, 1, 10},
        // No such column or line: nothing happens.
        {kCollateFlight, 9, 1, 10}, {17, 0, 1, 10},
    };
    for (unsigned seed = 1; seed <= 4; ++seed) {
        for (const Case& c : cases) {
            const std::string what = "seed " + std::to_string(seed) + " line " + std::to_string(c.line) + " column "
                                     + std::to_string(c.channel) + " remove " + std::to_string(c.remove);
            // Each case needs a fresh pair, since collating adds and removes lines and moves the
            // indices that the next case would use.
            ZrDataBase expected;
            ZrDataBase got;
            BuildCollateFixture(expected, seed, c.points);
            BuildCollateFixture(got, seed, c.points);
            const int want = PointByPointCollate(expected, c.line, c.channel, c.remove);
            DatabaseProcessor processor(&got);
            // The return value is compared as well: 1 for a run that was carried out, also on a
            // line without points, and 0 for a line or column that does not exist.
            EXPECT_EQ(processor.NeatenLineChannel(c.line, c.channel, c.remove), want) << what;
            const MergeDbState a = StateOf(expected);
            const MergeDbState b = StateOf(got);
            EXPECT_TRUE(a == b) << what << "\nexpected\n" << Describe(a) << "got\n" << Describe(b);
        }
    }
}

// Follows five values through a collation with two decimals: 12 and 12.001 both read "12.00" and
// share a line, -3.5 reads "-3.50", and the two missing values meet in "Null".
TEST(LineCollateWork, NamesLinesFromNumbersAndEmptyValues)
{
    ZrDataBase db;
    db.AddChannel(QStringLiteral("Ref"), ZR_STYLE_NUMERIC);
    db.SetChannelDecimals(0, 2);
    db.AddLine(5, QStringLiteral("Line"), QStringLiteral("0"));
    const double ref[] = {12, kMergeNull, 12.001, -3.5, kMergeNull};
    db.GetLine(0)->GetChannel(0)->SetChannelData(ref, 5);
    DatabaseProcessor p(&db);
    ASSERT_EQ(p.NeatenLineChannel(0, 0, 1), 1);
    // A missing value goes to "Null" (not to a line named by the null
    // value's digits); the raw line is gone and the first target is current.
    EXPECT_EQ(LineNames(db), (QStringList{"D12.00", "DNull", "D-3.50"}));
    EXPECT_EQ(db.GetIndex(), 0);
    // Only the name is rounded. The point itself keeps 12.001.
    EXPECT_EQ(db.GetLine(0)->GetChannel(0)->GetChannelValues(), (std::vector<double>{12, 12.001}));
    EXPECT_EQ(db.GetLine(1)->GetChannel(0)->GetChannelValues(), (std::vector<double>{kMergeNull, kMergeNull}));
}

// Stops a large collation at its fourth progress call and looks at what the calls reported. The
// content of the database after the cancel is not checked here; returning to the start is tested
// through the dialogs.
TEST(LineCollateWork, StepsInBlocksAndStopsOnACancel)
{
    ZrDataBase db;
    BuildCollateFixture(db, 7, 200000);
    std::vector<std::pair<long long, long long>> steps;
    zr::ZrToolProgress progress;
    progress.step = [&](long long done, long long total) {
        steps.emplace_back(done, total);
        // The call is recorded before the test, so the fourth one sees a size of 4, returns false
        // and has to be the last.
        return steps.size() < 4;
    };
    zrtool::ZrStepper stepper(progress);
    DatabaseProcessor p(&db, &stepper);
    // A cancel and a refusal both return 0. A cancel is told apart by the stepper's flag together
    // with an empty failure text.
    EXPECT_EQ(p.NeatenLineChannel(kCollateFlight, kCollateName, 1), 0);
    EXPECT_TRUE(stepper.Cancelled());
    EXPECT_TRUE(p.FailureText().isEmpty());
    ASSERT_EQ(steps.size(), 4u);
    for (const auto& s : steps) {
        // The total is counted in cells: 200000 points times 5 columns is 1,000,000.
        EXPECT_EQ(s.second, 200000LL * 5);
        EXPECT_LE(s.first, s.second);
    }
    // A step per column at least, not per point.
    EXPECT_GE(steps[1].first - steps[0].first, 1LL << 16);
}

TEST(LineMergeWork, AppendsTheLinesAndNamesTheResult)
{
    struct Case {
        const char* name;
        const char* type;
        const char* number;
    };
    const Case cases[] = {{"L200", "Line", "200"}, {"D7", "Defined", "7"}, {"d7", "Defined", "7"},
                          {"X9", "Defined", "X9"}, {"t 5", "Tie", "5"},    {"L", "Line", ""}};
    for (const Case& c : cases) {
        ZrDataBase db;
        BuildCollateFixture(db, 3, 6);
        const MergeDbState before = StateOf(db);
        // The further lines in the order they are to be appended. MergeLines changes this vector:
        // it puts the first line in front, so {2, 0} comes back as {1, 2, 0}. It is therefore made
        // anew for every case.
        std::vector<int> lines = {2, 0};
        DatabaseProcessor p(&db);
        // The -1 says that no existing line is replaced, and the final 1 that the source lines are
        // kept.
        ASSERT_EQ(p.MergeLines(kCollateFlight, lines, -1, QString::fromLatin1(c.name), 1), 1) << c.name;
        EXPECT_EQ(lines, (std::vector<int>{kCollateFlight, 2, 0}));
        ASSERT_EQ(db.GetLineCount(), 7);
        EXPECT_EQ(db.GetIndex(), 6);
        const LineIndex made = db.GetLineIndex(6);
        EXPECT_EQ(made.lineStyle, QString::fromLatin1(c.type)) << c.name;
        EXPECT_EQ(made.lineNo, QString::fromLatin1(c.number)) << c.name;
        // Retained lines are untouched; the merged one holds them one after
        // the other, short columns filled up with missing values.
        const MergeDbState after = StateOf(db);
        for (int l = 0; l < 6; ++l)
            EXPECT_TRUE(after.lines[size_t(l)] == before.lines[size_t(l)]) << c.name << " line " << l;
        const MergeLineState& merged = after.lines[6];
        ASSERT_EQ(merged.points, 6 + 2 + 3);
        for (size_t col = 0; col < merged.columns.size(); ++col) {
            std::vector<QString> want;
            // The expected texts are padded per source line, so a short column must be filled up
            // before the next line follows. In Short, D0 gives 3 values and 3 gaps, D7 gives 1 and
            // 1, L1 gives 1 and 2; without the fill the later values would slide up to the wrong
            // points.
            for (int l : {kCollateFlight, 2, 0})
                want.insert(want.end(), before.lines[size_t(l)].columns[col].begin(),
                            before.lines[size_t(l)].columns[col].end());
            EXPECT_EQ(merged.columns[col], want) << c.name << " column " << col;
        }
    }
}

// Each deletion moves the later lines down by one, so a line deleted twice by index would take its
// neighbour along. The cases name one line in several roles, and the names left at the end show
// which lines really went.
TEST(LineMergeWork, DeletesEachLineOnceAndKeepsItsNeighbours)
{
    // Lines: 0 L1, 1 D0, 2 D7, 3 T5, 4 L1, 5 DNull.
    struct Case {
        const char* what;
        int first;
        std::vector<int> more;
        // The index of the line that the result takes the place of, or -1 for none. This line goes
        // even when the source lines are retained.
        int replaced;
        int retain;
        QStringList left;
    };
    const Case cases[] = {
        // Line 1 replaced by the result: deleted once, its neighbour D7 stays.
        {"replace line 1, not retain", kCollateFlight, {3}, kCollateFlight, 0, {"L1", "D7", "L1", "DNull", "D0"}},
        {"replace line 1, retain", kCollateFlight, {3}, kCollateFlight, 1, {"L1", "D7", "T5", "L1", "DNull", "D0"}},
        // Line 1 picked again, and another line picked twice.
        {"picked twice", 2, {2, 5, 5}, -1, 0, {"L1", "D0", "T5", "L1", "Dout"}},
        {"replace another line", 0, {2}, 5, 0, {"D0", "T5", "L1", "DNull"}},
        {"replace another line, retain", 0, {2}, 5, 1, {"L1", "D0", "D7", "T5", "L1", "DNull"}},
    };
    for (const Case& c : cases) {
        ZrDataBase db;
        BuildCollateFixture(db, 5, 6);
        LineIndex record;
        if (c.replaced >= 0) {
            // The record gets values that a new line would hardly have by itself, so the checks
            // below can tell that it was carried over.
            record = db.GetLineIndex(c.replaced);
            record.version = 3;
            record.flightNo = 17;
            record.date = QStringLiteral("2024/05/06");
            record.select = false;
            db.SetLineIndex(c.replaced, record);
        }
        std::vector<int> more = c.more;
        DatabaseProcessor p(&db);
        // The typed name "out" counts only without a replaced line, where it gives "Dout".
        // Otherwise the result takes the name of the line it replaces.
        ASSERT_EQ(p.MergeLines(c.first, more, c.replaced, QStringLiteral("out"), c.retain), 1) << c.what;
        QStringList names = LineNames(db);
        // The merged line is last and current; it carries the replaced
        // line's record.
        EXPECT_EQ(db.GetIndex(), db.GetLineCount() - 1) << c.what;
        if (c.replaced >= 0) {
            const LineIndex made = db.GetLineIndex(db.GetLineCount() - 1);
            EXPECT_EQ(made.lineStyle, record.lineStyle) << c.what;
            EXPECT_EQ(made.lineNo, record.lineNo) << c.what;
            EXPECT_EQ(made.version, 3) << c.what;
            EXPECT_EQ(made.flightNo, 17) << c.what;
            EXPECT_EQ(made.date, QStringLiteral("2024/05/06")) << c.what;
            EXPECT_FALSE(made.select) << c.what;
            // Puts the name together from the type's first letter and the number, "Defined" and
            // "0" giving "D0", so the list comparison rests on these two fields for the line with
            // the altered record.
            names.last() = db.GetLineStyle(db.GetLineCount() - 1).left(1) + made.lineNo;
        }
        EXPECT_EQ(names, c.left) << c.what;
    }
}

// Copies the flight line to a new line, to lines of other lengths and finally onto itself, where
// its content has to come through unchanged.
TEST(LineCopyWork, CopiesOverLongerShorterAndNewLines)
{
    // The source has 3 points: line 0 as many, 2 fewer, 3 none, 4 more.
    for (int target : {-1, 0, 2, 3, 4, kCollateFlight}) {
        ZrDataBase db;
        BuildCollateFixture(db, 9, 3);
        // The source is deselected so that the flag of a new line can be checked: it has to come
        // out false, as in the source.
        db.SelectLine(kCollateFlight, false);
        const MergeDbState before = StateOf(db);
        DatabaseProcessor p(&db);
        // The type and number name a new line only. With an existing target they are passed as
        // well but must have no effect, which the check of the line number below shows.
        ASSERT_EQ(p.CopyLine(kCollateFlight, target, QStringLiteral("Base"), QStringLiteral("4")), 1);
        const MergeDbState after = StateOf(db);
        const int made = target < 0 ? 6 : target;
        EXPECT_EQ(db.GetIndex(), made);
        ASSERT_EQ(int(after.lines.size()), target < 0 ? 7 : 6);
        // The target ends with the source's point count whatever it had before: a longer one is
        // cut from 4 to 3, an empty one grows from 0 to 3.
        EXPECT_EQ(after.lines[size_t(made)].points, 3);
        EXPECT_EQ(after.lines[size_t(made)].columns, before.lines[kCollateFlight].columns) << target;
        if (target < 0) {
            EXPECT_EQ(db.GetLineFullName(made), QStringLiteral("B4"));
            EXPECT_FALSE(db.GetLineSelect(made));
        } else {
            // An existing target keeps its name and selection.
            EXPECT_EQ(after.lines[size_t(made)].record.lineNo, before.lines[size_t(made)].record.lineNo);
            EXPECT_EQ(after.lines[size_t(made)].record.select, before.lines[size_t(made)].record.select);
        }
        for (int l = 0; l < 6; ++l)
            if (l != made)
                EXPECT_TRUE(after.lines[size_t(l)] == before.lines[size_t(l)]) << target << " line " << l;
    }
}

namespace {

// The column-test database (lines L100, L110, L120 of 6 points; L110 not
// selected; column 3 "Note" is text) in a window's view.
class LineMergeDialogTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    // Gives a progress whose call number `step` returns false: with 1 the very first call cancels,
    // with 3 the first two go through.
    static zr::ZrToolProgress CancelAt(int step)
    {
        zr::ZrToolProgress p;
        // The counter is shared, since it has to outlive this function and copies of the progress
        // must go on counting together.
        auto count = std::make_shared<int>(0);
        p.step = [count, step](long long, long long) { return ++*count < step; };
        return p;
    }
    // Opens the settings anew for each read, so the value comes from what the dialog wrote to the
    // database and not from its fields. A parameter not yet written reads as an empty text, which
    // the cancel test uses.
    QString Stored(const char* tool, const char* parameter)
    {
        return zrtool::ZrToolSettings(&Db(), QStringLiteral("LineTools"), QString::fromLatin1(tool))
            .Read(QString::fromLatin1(parameter));
    }
    // An unsaved edit made before a run.
    void EditBefore()
    {
        // One number and one text on different lines. As they are not saved, a return to the saved
        // file would lose them; a run that is undone has to come back to this edited state.
        Db().GetLine(1)->GetChannel(2)->SetValue(4, -42.5);
        Db().GetLine(2)->GetChannel(3)->SetData(1, QStringLiteral("edited"));
        ASSERT_TRUE(Db().IsModified());
    }
};

} // namespace

// Goes through the refusals first and shows after each that nothing changed, then overwrites a
// line, and then opens a second dialog on the remembered inputs.
TEST_F(LineMergeDialogTest, CopyLineAsksBeforeOverwritingAndRefusesTheSameLine)
{
    zrtooltest::ScriptedUi ui;
    CDlgCopyLine d(&Db());
    EXPECT_EQ(d.RawCombo()->currentText(), QStringLiteral("L100"));
    EXPECT_EQ(d.NewCombo()->currentText(), QString());
    const MergeDbState before = StateOf(Db());
    struct Case {
        const char* typed;
        QMessageBox::StandardButton answer;
        const char* message;
    };
    // NoButton marks a case that ends with a plain message, so no answer is queued for it. A null
    // message means that one message is expected but its wording is not checked. " l100 " shows
    // that blanks and case do not hide that it is the input line.
    const Case cases[] = {
        {"", QMessageBox::NoButton, nullptr},
        {" l100 ", QMessageBox::NoButton, "The input line must be different from the output line!"},
        {"L120", QMessageBox::No, "The line name already exists. Do you want to overwrite it?"},
    };
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        if (c.answer != QMessageBox::NoButton)
            zr::ZrUiScript::PushMessageAnswer(c.answer);
        d.NewCombo()->setEditText(QString::fromLatin1(c.typed));
        EXPECT_FALSE(d.OnOK()) << c.typed;
        EXPECT_EQ(d.result(), QDialog::Rejected);
        ASSERT_EQ(ui.Messages().size(), 1) << c.typed;
        if (c.message)
            EXPECT_EQ(ui.Messages().front(), QString::fromLatin1(c.message));
        EXPECT_TRUE(StateOf(Db()) == before) << c.typed;
    }
    // Yes overwrites L120 with L110's points, found through the typed name.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    d.RawCombo()->setCurrentIndex(1);
    // The typed name finds L120 in spite of its case. The line keeps its own spelling, while the
    // setting remembers the name as typed.
    d.NewCombo()->setEditText(QStringLiteral("l120"));
    EXPECT_TRUE(d.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Copy Line")});
    const MergeDbState after = StateOf(Db());
    EXPECT_EQ(LineNames(Db()), (QStringList{"L100", "L110", "L120"}));
    EXPECT_EQ(after.lines[2].columns, before.lines[1].columns);
    EXPECT_EQ(Db().GetIndex(), 2);
    EXPECT_EQ(Stored("CopyLine", "InputLine"), QStringLiteral("L110"));
    EXPECT_EQ(Stored("CopyLine", "OutputLine"), QStringLiteral("l120"));

    // The remembered inputs come back; a new name makes a new line.
    CDlgCopyLine again(&Db());
    EXPECT_EQ(again.RawCombo()->currentText(), QStringLiteral("L110"));
    EXPECT_EQ(again.NewCombo()->currentText(), QStringLiteral("l120"));
    // The blank is dropped, so the line made is "T9". The input line is still L110 from the
    // remembered settings.
    again.NewCombo()->setEditText(QStringLiteral("T 9"));
    EXPECT_TRUE(again.OnOK());
    EXPECT_EQ(LineNames(Db()), (QStringList{"L100", "L110", "L120", "T9"}));
    EXPECT_EQ(StateOf(Db()).lines[3].columns, before.lines[1].columns);
    EXPECT_FALSE(Db().GetLineSelect(3)); // L110's flag
}

TEST_F(LineMergeDialogTest, CopyLineFindsTheDefinedLetterAndForgetsAMissingLine)
{
    zrtooltest::ScriptedUi ui;
    // Renames L120 to D5, a line that can be typed with or without its letter.
    Db().SetLineFullName(2, QStringLiteral("Defined"), QStringLiteral("5"));
    zrtool::ZrToolSettings s(&Db(), QStringLiteral("LineTools"), QStringLiteral("CopyLine"));
    s.Write(QStringLiteral("InputLine"), QStringLiteral("L999"));
    CDlgCopyLine d(&Db());
    // A remembered line that is gone selects nothing: OK fails its check.
    EXPECT_EQ(d.RawCombo()->currentIndex(), -1);
    // A valid new name is typed here, so the one message can only come from the missing input
    // line.
    d.NewCombo()->setEditText(QStringLiteral("new"));
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(ui.Messages().size(), 1);
    // Typing 5 finds D5 and asks.
    zr::ZrUiScript::ClearRecords();
    d.RawCombo()->setCurrentIndex(0);
    d.NewCombo()->setEditText(QStringLiteral("5"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(d.OnOK());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("The line name already exists. Do you want to overwrite it?")});
    EXPECT_EQ(LineNames(Db()), (QStringList{"L100", "L110", "D5"}));
}

// The first part leaves the lines L110, L120 and L7, and the second part builds on these indices.
TEST_F(LineMergeDialogTest, MergeLinesChecksAndMerges)
{
    zrtooltest::ScriptedUi ui;
    {
        CDlgMergeLines d(&Db());
        EXPECT_EQ(d.Line1Combo()->currentText(), QStringLiteral("L100"));
        EXPECT_EQ(d.Line2Combo()->itemText(0), QStringLiteral("List Selection"));
        EXPECT_EQ(d.Line2Combo()->currentText(), QStringLiteral("L100"));
        EXPECT_EQ(d.RetainCombo()->currentText(), QStringLiteral("Not Retain"));
        const MergeDbState before = StateOf(Db());
        d.OutputCombo()->setEditText(QStringLiteral(" "));
        EXPECT_FALSE(d.OnOK());
        EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Please specify the new output line!")});
        // No to replacing an existing line keeps the dialog open.
        zr::ZrUiScript::ClearRecords();
        d.OutputCombo()->setEditText(QStringLiteral("L120"));
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
        EXPECT_FALSE(d.OnOK());
        EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("The new line already exists,whether to replace it?")});
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Lines Merge")});
        EXPECT_TRUE(StateOf(Db()) == before);

        // Line 1 with itself: its points twice, and it is deleted once.
        zr::ZrUiScript::ClearRecords();
        // The blanks around the name are taken off before it is used and stored.
        d.OutputCombo()->setEditText(QStringLiteral(" L7 "));
        EXPECT_TRUE(d.OnOK());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // Both boxes still show L100 and "Not Retain", so L100 is the only line deleted and the
        // result moves from index 3 to 2.
        EXPECT_EQ(LineNames(Db()), (QStringList{"L110", "L120", "L7"}));
        std::vector<QString> twice = before.lines[0].columns[3];
        twice.insert(twice.end(), before.lines[0].columns[3].begin(), before.lines[0].columns[3].end());
        EXPECT_EQ(StateOf(Db()).lines[2].columns[3], twice);
        EXPECT_EQ(Db().GetIndex(), 2);
        EXPECT_EQ(Stored("MergeLines", "NewLine"), QStringLiteral("L7"));
        EXPECT_EQ(Stored("MergeLines", "DelLine"), QStringLiteral("0"));
    }
    // "List Selection" takes the picked lines in their order; retained.
    const MergeDbState before = StateOf(Db());
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto* picker = dynamic_cast<CDlgLineSelection*>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        picker->Lines() = {2, 1};
        return int(QDialog::Accepted);
    });
    CDlgMergeLines d(&Db());
    d.Line1Combo()->setCurrentIndex(d.Line1Combo()->findText(QStringLiteral("L110")));
    d.Line2Combo()->setCurrentIndex(0);
    // Index 1 is the choice to keep the source lines in this dialog. In the collation dialog index
    // 1 means the opposite.
    d.RetainCombo()->setCurrentIndex(1);
    d.OutputCombo()->setEditText(QStringLiteral("B1"));
    EXPECT_TRUE(d.OnOK());
    EXPECT_EQ(LineNames(Db()), (QStringList{"L110", "L120", "L7", "B1"}));
    std::vector<QString> want;
    for (int l : {0, 2, 1})
        want.insert(want.end(), before.lines[size_t(l)].columns[0].begin(), before.lines[size_t(l)].columns[0].end());
    EXPECT_EQ(StateOf(Db()).lines[3].columns[0], want);
}

// Runs each of the three tools and cancels it at the first, second and third progress call. All
// rounds share one database, so something left behind by one round would also show in the next.
TEST_F(LineMergeDialogTest, ACancelReturnsToTheStartOfTheRun)
{
    zrtooltest::ScriptedUi ui;
    EditBefore();
    const MergeDbState before = StateOf(Db());
    // Steps: 0 of 100, the work's steps, 100 of 100.
    for (int cancelAt : {1, 2, 3}) {
        {
            CDlgCopyLine d(&Db());
            d.SetProgress(CancelAt(cancelAt));
            d.NewCombo()->setEditText(QStringLiteral("L300"));
            // A cancelled run still closes the dialog as accepted; WasCancelled is what tells it
            // from a finished one. The output name is not stored.
            EXPECT_TRUE(d.OnOK());
            EXPECT_TRUE(d.WasCancelled()) << cancelAt;
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_TRUE(StateOf(Db()) == before) << "copy " << cancelAt;
            EXPECT_EQ(Stored("CopyLine", "OutputLine"), QString());
        }
        {
            CDlgMergeLines d(&Db());
            d.SetProgress(CancelAt(cancelAt));
            // Index 3 is L120, because of the "List Selection" entry in front. The output L110
            // exists, so the run has a line to replace as well as source lines to delete, and all
            // of it has to be undone.
            d.Line2Combo()->setCurrentIndex(3);
            d.OutputCombo()->setEditText(QStringLiteral("L110"));
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
            EXPECT_TRUE(d.OnOK());
            EXPECT_TRUE(d.WasCancelled()) << cancelAt;
            EXPECT_TRUE(StateOf(Db()) == before) << "merge " << cancelAt << "\n" << Describe(StateOf(Db()));
        }
        {
            // Gives the collation a name that needs a new line. The state is taken again after
            // this edit, and the old text is put back at the end of the block so that the next
            // round starts from `before`.
            Db().GetLine(1)->GetChannel(3)->SetData(0, QStringLiteral("T5"));
            const MergeDbState collateBefore = StateOf(Db());
            CDlgNeatenLineChannel d(&View());
            d.SetProgress(CancelAt(cancelAt));
            d.LineCombo()->setCurrentIndex(1);
            d.ColumnCombo()->setCurrentIndex(3);
            // Index 1 means that the raw line is removed, so the cancel also has to undo a
            // deletion.
            d.RetainCombo()->setCurrentIndex(1);
            EXPECT_TRUE(d.OnOK());
            EXPECT_TRUE(d.WasCancelled()) << cancelAt;
            EXPECT_TRUE(StateOf(Db()) == collateBefore) << "collate " << cancelAt;
            Db().GetLine(1)->GetChannel(3)->SetData(0, before.lines[1].columns[3][0]);
        }
    }
    EXPECT_TRUE(StateOf(Db()) == before);
    // The edit from before the run is still unsaved, so the database must still count as modified,
    // and no checkpoint of a run may be left open.
    EXPECT_TRUE(Db().IsModified());
    EXPECT_FALSE(Db().HasCheckpoint());
}

TEST_F(LineMergeDialogTest, CollateMovesThePointsIntoTheNamedLines)
{
    // The Note column names T7 for points 0-2 and L120 for 3-5 of L110.
    for (int p = 0; p < 6; ++p)
        Db().GetLine(1)->GetChannel(3)->SetData(p, p < 3 ? QStringLiteral("T7") : QStringLiteral("L120"));
    const MergeDbState before = StateOf(Db());
    // The dialog starts with the current line, so this makes it open on L110.
    Db().SetIndex(1);
    CDlgNeatenLineChannel d(&View());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Collate Line by Reference Column"));
    EXPECT_EQ(d.LineCombo()->currentText(), QStringLiteral("L110"));
    EXPECT_EQ(d.ColumnCombo()->currentIndex(), 0);
    EXPECT_EQ(d.RetainCombo()->currentText(), QStringLiteral("Yes"));
    d.ColumnCombo()->setCurrentIndex(3);
    d.RetainCombo()->setCurrentIndex(1);
    EXPECT_TRUE(d.OnOK());
    EXPECT_FALSE(d.WasCancelled());
    EXPECT_EQ(LineNames(Db()), (QStringList{"L100", "L120", "T7"}));
    // The raw line went; the current line is T7, its index corrected.
    EXPECT_EQ(Db().GetIndex(), 2);
    const MergeDbState after = StateOf(Db());
    EXPECT_EQ(after.lines[1].points, 9);
    // L120 has its own 6 points first and then the last 3 of L110, which makes 9; T7 has the first
    // 3. Every column is checked, as a point has to move with all its cells.
    for (size_t c = 0; c < after.lines[1].columns.size(); ++c) {
        std::vector<QString> l120 = before.lines[2].columns[c];
        l120.insert(l120.end(), before.lines[1].columns[c].begin() + 3, before.lines[1].columns[c].end());
        EXPECT_EQ(after.lines[1].columns[c], l120) << c;
        EXPECT_EQ(after.lines[2].columns[c],
                  std::vector<QString>(before.lines[1].columns[c].begin(), before.lines[1].columns[c].begin() + 3));
    }
    EXPECT_EQ(Stored("NeatenLineChannel", "InputLine"), QStringLiteral("L110"));
    // The column is remembered by its index and not by its name, and the removal flag as 1 or 0.
    EXPECT_EQ(Stored("NeatenLineChannel", "Channel"), QStringLiteral("3"));
    EXPECT_EQ(Stored("NeatenLineChannel", "LineRemove"), QStringLiteral("1"));
    // The window shows the current line again.
    EXPECT_EQ(View().GetDataBase()->GetIndex(), 2);
}

// Lays the dialogs out without showing them and checks that no label is cut off in either
// language.
TEST_F(LineMergeDialogTest, DialogLabelsReadInEnglishAndChinese)
{
    for (int language : {1, 0}) {
        // The language is set before the dialogs are made, and they are made anew for each
        // language.
        zr::SetLanguage(language);
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<CDlgCopyLine>(&Db()));
        dialogs.push_back(std::make_unique<CDlgMergeLines>(&Db()));
        dialogs.push_back(std::make_unique<CDlgNeatenLineChannel>(&View()));
        for (auto& d : dialogs) {
            // A dialog that is not shown does not apply its layout by itself. It is activated to
            // get a true size hint, and again after the resize so that the labels have their final
            // widths when measured.
            d->layout()->activate();
            d->resize(d->sizeHint());
            d->layout()->activate();
            for (QLabel* label : d->findChildren<QLabel*>()) {
                EXPECT_FALSE(label->text().isEmpty());
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                // Each label in these dialogs has to be tied to its field as a buddy, and the
                // tooltip belongs on that field.
                EXPECT_FALSE(label->buddy()->toolTip().isEmpty());
            }
        }
    }
    // The language applies to the whole program, so it is set back for the tests that follow.
    zr::SetLanguage(1);
}

namespace {

// A database whose line ids are used up after `spare` more lines.
class LineMergeRefusalTest : public ::testing::Test {
protected:
    // Saves a normal database, raises the next line id in the file through SQLite and then opens
    // it. This reaches the limit without adding the huge number of lines that would otherwise be
    // needed.
    void Make(int spare)
    {
        m_path = m_dir.File(QStringLiteral("full.zdb"));
        coltest::BuildDatabase(m_path);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &raw), SQLITE_OK);
        // SQL functions belong to one connection, so zr_rowsum has to be registered on this one
        // before the statement below can call it.
        ASSERT_TRUE(zrdb::RegisterRowSum(raw));
        // The changed value no longer fits the stored sum of its row, so the sums are computed
        // again in the second statement; otherwise the file would not read as undamaged.
        const QByteArray sql = "UPDATE meta SET value=" + QByteArray::number(qint64(zrdb::kMaxId - spare))
                               + " WHERE key='next_line_id'; UPDATE meta SET h=zr_rowsum(1, key, value);";
        ASSERT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        ASSERT_TRUE(m_db.ReadFile(m_path)) << m_db.GetLastError().toStdString();
        ASSERT_FALSE(m_db.IsDamaged());
        // An unsaved edit before the run.
        m_db.GetLine(0)->GetChannel(2)->SetValue(0, 7.25);
    }
    // Members are destroyed in reverse order, so the database goes before the directory object
    // that holds its file.
    zrtest::ScratchDir m_dir;
    QString m_path;
    ZrDataBase m_db;
    zrtooltest::ScriptedUi m_ui;
};

} // namespace

// Uses up the line ids and lets each tool run into the refusal. Each one has to undo its work,
// close as accepted and show a single message with the reason.
TEST_F(LineMergeRefusalTest, ARefusedLineReturnsToTheStartAndSaysWhy)
{
    Make(1);
    // Collate: the first new line is made, the second refused.
    for (int p = 0; p < 6; ++p)
        m_db.GetLine(1)->GetChannel(3)->SetData(p, p < 3 ? QStringLiteral("T7") : QStringLiteral("T8"));
    const MergeDbState before = StateOf(m_db);
    const QString refusal = QStringLiteral("No more lines can be added to this database.");
    {
        CDlgNeatenLineChannel d(&m_db);
        d.LineCombo()->setCurrentIndex(1);
        d.ColumnCombo()->setCurrentIndex(3);
        EXPECT_TRUE(d.OnOK());
        EXPECT_FALSE(d.WasCancelled());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(m_ui.Messages(), QStringList{refusal});
        EXPECT_TRUE(StateOf(m_db) == before) << Describe(StateOf(m_db));
    }
    // The one spare id is still there: use it up, then copy and merge.
    ASSERT_EQ(m_db.AddLine(1, QStringLiteral("Line"), QStringLiteral("9")), 3);
    m_db.DeleteLine(3);
    const MergeDbState full = StateOf(m_db);
    {
        zr::ZrUiScript::ClearRecords();
        CDlgCopyLine d(&m_db);
        d.NewCombo()->setEditText(QStringLiteral("L300"));
        EXPECT_TRUE(d.OnOK());
        EXPECT_EQ(m_ui.Messages(), QStringList{refusal});
        EXPECT_TRUE(StateOf(m_db) == full);
    }
    {
        zr::ZrUiScript::ClearRecords();
        CDlgMergeLines d(&m_db);
        // Index 2 is L110. The default is not to retain, so a merge that went through would also
        // delete L100 and L110.
        d.Line2Combo()->setCurrentIndex(2);
        d.OutputCombo()->setEditText(QStringLiteral("L300"));
        EXPECT_TRUE(d.OnOK());
        EXPECT_EQ(m_ui.Messages(), QStringList{refusal});
        EXPECT_TRUE(StateOf(m_db) == full);
    }
    // The unsaved edit made in Make has come through all three undone runs.
    EXPECT_EQ(m_db.GetLine(0)->GetChannel(2)->GetValue(0), 7.25);
}

namespace {

class LineMergeCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base class has to go first, because the frame that receives the commands comes from
        // it.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallLineMergeTools();
    }
    void TearDown() override
    {
        // The tools and the runner are held outside the fixture. They are emptied here so that no
        // later test meets them, and because the runners of the test below refer to its local
        // variables.
        for (int id : {zr::kCmdCopyLine, zr::kCmdMergeLines, zr::kCmdCollateLines})
            zr::SetDatabaseTool(id, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(LineMergeCommandTest, CommandsRunTheToolsOnTheActiveDatabase)
{
    const int ids[] = {zr::kCmdCopyLine, zr::kCmdMergeLines, zr::kCmdCollateLines};
    // Without an open database the commands have to be disabled.
    for (int id : ids)
        EXPECT_FALSE(Enabled(id));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    struct Seen {
        QString title;
        bool hasParent;
    };
    std::vector<Seen> seen;
    // Notes the title and parent of each dialog and rejects it, so this first round changes no
    // data.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        seen.push_back({d.windowTitle(), d.parentWidget() != nullptr});
        return int(QDialog::Rejected);
    });
    for (int id : ids) {
        EXPECT_TRUE(Enabled(id));
        EXPECT_TRUE(frame->OnCommand(id));
    }
    ASSERT_EQ(seen.size(), 3u);
    // Copy and Merge are made without a parent (the command refreshes after
    // OK); Collate over the window's view.
    EXPECT_EQ(seen[0].title, QStringLiteral("Copy Line"));
    EXPECT_FALSE(seen[0].hasParent);
    EXPECT_EQ(seen[1].title, QStringLiteral("Merge Lines"));
    EXPECT_FALSE(seen[1].hasParent);
    EXPECT_EQ(seen[2].title, QStringLiteral("Collate Line by Reference Column"));
    EXPECT_TRUE(seen[2].hasParent);

    // A merge of all lines from the command: the window shows the new line.
    ZrDataBase* db = window->GridView()->GetDataBase();
    const int lines = db->GetLineCount();
    ASSERT_GE(lines, 2);
    // This runner is entered twice for one command: first for the merge dialog and then, from
    // within its OnOK, for the line picker that "List Selection" opens.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* picker = dynamic_cast<CDlgLineSelection*>(&d)) {
            picker->Lines().clear();
            for (int l = 1; l < lines; ++l)
                picker->Lines().push_back(l);
            return int(QDialog::Accepted);
        }
        auto* merge = dynamic_cast<CDlgMergeLines*>(&d);
        if (!merge)
            return int(QDialog::Rejected);
        // Replaces the progress that the dialog came with by an empty one.
        merge->SetProgress({});
        merge->Line1Combo()->setCurrentIndex(0);
        merge->Line2Combo()->setCurrentIndex(0);
        merge->OutputCombo()->setEditText(QStringLiteral("L1"));
        merge->OnOK();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdMergeLines));
    EXPECT_EQ(db->GetLineCount(), 1);
    EXPECT_EQ(db->GetIndex(), 0);
}

// Checks the collation on a full round trip: the flight is written from the survey, and collating
// it by its line names has to give the survey back.
TEST(LineCollateSample, TheFlightGivesBackTheSurveyLines)
{
    zrtest::ScratchDir dir;
    const QString surveyPath = dir.File(QStringLiteral("MagSurvey.zdb"));
    const QString flightPath = dir.File(QStringLiteral("MagFlight.zdb"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurvey(surveyPath, error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteSampleFlight(surveyPath, flightPath, error)) << error.toStdString();
    ZrDataBase survey;
    ZrDataBase flight;
    ASSERT_TRUE(survey.ReadFile(surveyPath));
    ASSERT_TRUE(flight.ReadFile(flightPath));
    ASSERT_EQ(flight.GetLineCount(), 1);
    const int names = flight.GetChannelIndex(QStringLiteral("LineName"));
    // The column with the line names stands directly behind the survey's own columns, so the
    // columns before it have the same indices in both databases and can be compared one to one.
    ASSERT_EQ(names, survey.GetChannelCount());
    DatabaseProcessor p(&flight);
    ASSERT_EQ(p.NeatenLineChannel(0, names, 1), 1);
    // The flight line is gone; the survey's lines come back in their order,
    // each column bit for bit, with their own name in the added column.
    ASSERT_EQ(LineNames(flight), LineNames(survey));
    const MergeDbState a = StateOf(survey);
    const MergeDbState b = StateOf(flight);
    for (size_t l = 0; l < a.lines.size(); ++l) {
        ASSERT_EQ(b.lines[l].columns.size(), a.lines[l].columns.size() + 1);
        for (size_t c = 0; c < a.lines[l].columns.size(); ++c)
            EXPECT_EQ(b.lines[l].columns[c], a.lines[l].columns[c]) << l << " " << c;
        // Every one of the 2000 points of a line must carry that line's name; a point that went to
        // the wrong line would show here.
        EXPECT_EQ(b.lines[l].columns.back(), std::vector<QString>(2000, a.lines[l].fullName));
    }
    // The first target was made at index 1, behind the flight line, and moves to 0 when that line
    // is deleted.
    EXPECT_EQ(flight.GetIndex(), 0);
}
