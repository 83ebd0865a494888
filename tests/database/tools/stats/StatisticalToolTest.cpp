// The Statistical Tool (column and array mode, its scopes, row ranges,
// nulls, cancel, the saved report), the array picker, the database
// information sheet, and the commands that launch them from the main menu and
// the spreadsheet.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cmath>
#include <memory>
#include <vector>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/CChildFrame.h"
#include "database/pickers/CDlgSelectChannel.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "database/tools/stats/CDlgDatabaseProperty.h"
#include "database/tools/stats/CDlgReportStatistic.h"
#include "database/tools/stats/CDlgSelectArray.h"
#include "database/tools/stats/ZrStatisticsTools.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

// Drives the statistics report, the array picker and the database information sheet by calling
// their methods directly, so no dialog waits for a user. A report is built from a scope, a column
// or array label and a row range; OnInitDialog computes it, and the tests then read the field
// texts or the unformatted Result. Paths that would run a modal dialog go to a runner set on
// ZrModalDialog, while file choices and messages pass through ZrUiScript. Both are static state,
// so runners are taken out again and message records cleared. A second fixture starts the same
// dialogs by command number from a database window.
constexpr double kStatToolNull = 4294967295.0;
// Columns of the view fixture (ColumnTestSupport.h): value of point p of
// column c on line l is l * 1000 + c * 10 + p; lines 0 and 2 are selected.
constexpr int kStatMag = 2;
// The last of the fixture's 13 columns. It lies outside AB at first, which lets a test give it the
// label "ab" and see it join that array.
constexpr int kStatTail = 12;
constexpr int kStatAbFirst = 9; // AB[1]..AB[3] are 9..11

using CDlg = CDlgReportStatistic;

// Combines the test base with the view fixture, whose Db(), View() and Dir() the tests use. Db()
// has three lines of six points until a test changes it.
class StatisticalToolTest : public ::testing::Test, public coltest::ViewFixture {
public:
    // Shown messages are read through static calls and outlive the fixture. Some tests compare the
    // complete list, so a message left by an earlier test would make them fail.
    ~StatisticalToolTest() override { zr::ZrUiScript::ClearRecords(); }

    // Writes v from point 0 onwards with the channel's own SetValue. Points past the end of v keep
    // what they had, so a test that wants a column of nulls must pass a null for each point.
    void SetColumn(int line, int column, const std::vector<double>& v)
    {
        ZrChannel* ch = Db().GetLine(line)->GetChannel(column);
        for (size_t p = 0; p < v.size(); ++p)
            ch->SetValue(static_cast<int>(p), v[p]);
    }
    // Returns a dialog that has its input but has computed nothing yet; the caller starts the work
    // with OnInitDialog or RunReportStatistic. Scope is 0 for the current line, 1 for the selected
    // lines and 2 for all lines. Rows count from zero and include both ends, and a last row of -1
    // means the whole column.
    std::unique_ptr<CDlg> Report(int scope, int column, int first = -1, int last = -1, int arrayMode = 0,
                                 const QString& label = QString(), zr::ZrToolProgress progress = {})
    {
        auto d = std::make_unique<CDlg>();
        zr::ZrReportStatInput in;
        in.scope = scope;
        in.column = column;
        in.firstRow = first;
        in.lastRow = last;
        in.arrayMode = arrayMode;
        in.arrayLabel = label;
        d->SetInput(in);
        d->SetDataBase(&Db());
        d->SetProgress(std::move(progress));
        return d;
    }
    // The eleven texts of one report, compared as a whole so that one failure shows the full
    // picture. Values are given by position, so the member order must agree with Fields and with
    // the expected rows written in the tests.
    struct Shown {
        QString label, name, line, range, total, nulls, max, min, mean, sd, sum;
        bool operator==(const Shown&) const = default;
    };
    // Reads the fields in the member order of Shown. Two swapped entries would still compile,
    // since each is a QString.
    static Shown Fields(const CDlg& d)
    {
        return {d.FieldText(CDlg::kIdLabel),   d.FieldText(CDlg::kIdColumnName), d.FieldText(CDlg::kIdLineNumber),
                d.FieldText(CDlg::kIdPointNumber), d.FieldText(CDlg::kIdTotal), d.FieldText(CDlg::kIdNulls),
                d.FieldText(CDlg::kIdMaximum), d.FieldText(CDlg::kIdMinimum),    d.FieldText(CDlg::kIdMean),
                d.FieldText(CDlg::kIdStdDev),  d.FieldText(CDlg::kIdSum)};
    }
    // Formats with six decimals, the way the dialog shows its figures: 22.75 becomes "22.750000".
    static QString F(double v) { return QString::asprintf("%f", v); }
    // Sum of the fixture's values of columns `columns` over `lines`, all points.
    static double FixtureSum(std::initializer_list<int> lines, std::initializer_list<int> columns)
    {
        double s = 0;
        for (int l : lines)
            for (int c : columns)
                for (int p = 0; p < 6; ++p)
                    s += coltest::Value(l, c, p);
        return s;
    }
};

// Google Test finds this function through the namespace of its argument, so it has to stay in the
// same namespace as the fixture. With it a failed comparison prints the texts in brackets, where
// an empty one shows up as [].
void PrintTo(const StatisticalToolTest::Shown& s, std::ostream* os)
{
    for (const QString& t : {s.label, s.name, s.line, s.range, s.total, s.nulls, s.max, s.min, s.mean, s.sd, s.sum})
        *os << '[' << t.toStdString() << ']';
}

} // namespace

TEST_F(StatisticalToolTest, ColumnScopesRangesAndNulls)
{
    // Line 0 of Mag: 20, null, 22, null, 24, 25, then four points of nulls.
    SetColumn(0, kStatMag, {20, kStatToolNull, 22, kStatToolNull, 24, 25});
    ZrLine* line0 = Db().GetLine(0);
    for (int i = 0; i < 4; ++i)
        line0->AddRow();
    // Mean 22.75 of 20, 22, 24, 25: squared deviations 14.75 over 4.
    const double sd0 = std::sqrt(14.75 / 4);
    // Selected lines 0 and 2: 20 22 24 25 and 2020..2025.
    const double sum02 = 91 + 6 * 2020 + 15;
    // 91 is 20 + 22 + 24 + 25, and 15 is 0 + 1 + 2 + 3 + 4 + 5, the offsets of the six points. The
    // sum is 12226 over ten values that are not null, so the mean is 1222.6.
    const double mean02 = sum02 / 10;
    double sq02 = 0;
    for (double v : {20.0, 22.0, 24.0, 25.0, 2020.0, 2021.0, 2022.0, 2023.0, 2024.0, 2025.0})
        sq02 += (mean02 - v) * (mean02 - v);
    const double sumAll = sum02 + 6 * 1020 + 15;
    // The scope and rows go to Report as they stand. An empty sd in the expected texts means that
    // the table does not check the deviation.
    struct Case {
        const char* what;
        int scope, first, last;
        StatisticalToolTest::Shown shown;
    };
    const QString cn = QStringLiteral("Column Name"), mag = QStringLiteral("Mag");
    const QString cur = QStringLiteral("Current Line"), sel = QStringLiteral("Selected Lines"),
                  all = QStringLiteral("All Lines");
    // Rows 1 to 3 hold null, 22, null. One value is left, so minimum, maximum, mean and sum are
    // all 22 and the deviation is 0, while the total still counts three points. The shown range
    // adds one to each end.
    const Case cases[] = {
        {"whole current line", 0, -1, -1,
         {cn, mag, cur, "All", "10", "6", F(25), F(20), F(22.75), F(sd0), F(91)}},
        {"rows 2 to 4", 0, 1, 3, {cn, mag, cur, "2 to 4", "3", "2", F(22), F(22), F(22), F(0), F(22)}},
        // Rows 4..9: two values and four nulls, shown 1-based.
        {"rows 5 to 10", 0, 4, 9, {cn, mag, cur, "5 to 10", "6", "4", F(25), F(24), F(24.5), F(0.5), F(49)}},
        {"selected lines", 1, 0, -1,
         {cn, mag, sel, "All", "16", "6", F(2025), F(20), F(mean02), F(std::sqrt(sq02 / 10)), F(sum02)}},
        {"all lines", 2, 0, -1, {cn, mag, all, "All", "22", "6", F(2025), F(20), F(sumAll / 16), "", F(sumAll)}},
    };
    for (const Case& c : cases) {
        auto d = Report(c.scope, kStatMag, c.first, c.last);
        ASSERT_TRUE(d->OnInitDialog()) << c.what;
        Shown got = Fields(*d);
        Shown want = c.shown;
        // Copying the shown text lets the other ten fields still be compared in one step.
        if (want.sd.isEmpty())
            want.sd = got.sd; // checked against the result below
        EXPECT_EQ(got, want) << c.what;
    }
    // The all-lines deviation, from the figures the dialog kept.
    auto d = Report(2, kStatMag, 0, -1);
    ASSERT_TRUE(d->OnInitDialog());
    // Walks the stored values again and skips nulls by exact comparison, as the null is a plain
    // number that would otherwise swamp the sum. It starts from the dialog's own mean, which the
    // table above has already checked as text.
    double sq = 0;
    for (int l = 0; l < 3; ++l)
        for (double v : zrtooltest::Column(Db(), l, kStatMag))
            if (v != kStatToolNull)
                sq += (d->Result().mean - v) * (d->Result().mean - v);
    // The divisor is the number of values, 16, and not one less: this is the deviation of a whole
    // population. Result holds the unrounded double, so the check is far tighter than one on six
    // decimals.
    EXPECT_DOUBLE_EQ(d->Result().stdDev, std::sqrt(sq / 16));
}

TEST_F(StatisticalToolTest, ArrayModeGathersEveryElementOfEveryLine)
{
    // Three element columns over the two selected lines: 3 x 2 x 6 values.
    auto d = Report(1, 0, 0, 5, 1, QStringLiteral("AB"));
    ASSERT_TRUE(d->OnInitDialog());
    const double sum = FixtureSum({0, 2}, {9, 10, 11});
    EXPECT_EQ(d->FieldText(CDlg::kIdLabel), QStringLiteral("Array Name"));
    EXPECT_EQ(d->FieldText(CDlg::kIdColumnName), QStringLiteral("AB"));
    EXPECT_EQ(d->FieldText(CDlg::kIdTotal), QStringLiteral("36"));
    EXPECT_EQ(d->FieldText(CDlg::kIdNulls), QStringLiteral("0"));
    EXPECT_EQ(d->FieldText(CDlg::kIdSum), F(sum));
    EXPECT_EQ(d->FieldText(CDlg::kIdMaximum), F(coltest::Value(2, 11, 5)));
    EXPECT_EQ(d->FieldText(CDlg::kIdMinimum), F(coltest::Value(0, 9, 0)));
    // Array mode ignores the row range.
    EXPECT_EQ(d->FieldText(CDlg::kIdPointNumber), QStringLiteral("All"));

    // A column labelled "ab" joins "AB" (the tool compares without case),
    // while the picker lists both spellings.
    Db().SetChannelArrayLabel(kStatTail, QStringLiteral("ab"));
    // The constructor fills the list, so no init call is needed here. AB sits on three columns but
    // is listed once.
    CDlgSelectArray picker(&Db());
    QStringList labels;
    for (int i = 0; i < picker.ArrayCombo()->count(); ++i)
        labels << picker.ArrayCombo()->itemText(i);
    EXPECT_EQ(labels, (QStringList{"EM", "AB", "ab"}));
    auto both = Report(0, 0, 0, 5, 1, QStringLiteral("ab"));
    ASSERT_TRUE(both->OnInitDialog());
    // Four columns of six points on the current line. Their sum is 555 + 615 + 675 + 735 = 2580.
    EXPECT_EQ(both->FieldText(CDlg::kIdTotal), QStringLiteral("24"));
    EXPECT_EQ(both->FieldText(CDlg::kIdSum), F(FixtureSum({0}, {9, 10, 11, 12})));
    // The name shown is the spelling that was asked for, not the one on the first matching column.
    EXPECT_EQ(both->FieldText(CDlg::kIdColumnName), QStringLiteral("ab"));
}

TEST_F(StatisticalToolTest, NothingNonNullShowsStarsAndKeepsTheCounts)
{
    SetColumn(0, kStatTail, std::vector<double>(6, kStatToolNull));
    auto d = Report(0, kStatTail);
    ASSERT_TRUE(d->OnInitDialog());
    const QString star = QStringLiteral("*");
    // The point and null counts stay real numbers; only the five figures that need at least one
    // value turn into stars.
    EXPECT_EQ(Fields(*d), (Shown{"Column Name", "Tail", "Current Line", "All", "6", "6", star, star, star, star, star}));
    // An array label no column has: nothing examined at all.
    auto none = Report(0, 0, -1, -1, 1, QStringLiteral("None"));
    // An unknown label is not an error: the dialog still initialises and reports zero points.
    ASSERT_TRUE(none->OnInitDialog());
    EXPECT_EQ(none->FieldText(CDlg::kIdTotal), QStringLiteral("0"));
    EXPECT_EQ(none->FieldText(CDlg::kIdMean), star);
}

TEST_F(StatisticalToolTest, ExtremesBeyondTheSingleRangeAreFound)
{
    // All below -3.4e38, or all above 3.4e38: a preset bound would be shown.
    SetColumn(0, kStatMag, {-1e300, -2e300, -3e300, -4e300, -5e300, -6e300});
    auto low = Report(0, kStatMag);
    ASSERT_TRUE(low->OnInitDialog());
    // The extremes are stored values picked out, not computed ones, so exact equality is right.
    // The deviation is left alone here, because squares of numbers this large overflow a double.
    EXPECT_EQ(low->Result().maximum, -1e300);
    EXPECT_EQ(low->Result().minimum, -6e300);
    SetColumn(0, kStatMag, {1e300, 2e300, 3e300, 4e300, 5e300, 6e300});
    auto high = Report(0, kStatMag);
    ASSERT_TRUE(high->OnInitDialog());
    EXPECT_EQ(high->Result().minimum, 1e300);
    EXPECT_EQ(high->Result().maximum, 6e300);
}

TEST_F(StatisticalToolTest, CancelClosesWithOkAndShowsNothing)
{
    // The step callback returns false to cancel. With stopAt 1 the first call already gives 1 < 1,
    // which is false; with stopAt 2 the first call passes and the second cancels.
    for (int stopAt : {1, 2}) { // in the first pass, in the second
        int steps = 0, begun = 0, ended = 0;
        zr::ZrToolProgress p;
        p.begin = [&](const QString& caption, int) {
            ++begun;
            EXPECT_EQ(caption, QStringLiteral("Statistics..."));
        };
        p.step = [&](long long, long long) { return ++steps < stopAt; };
        p.end = [&] { ++ended; };
        auto d = Report(2, kStatMag, 0, -1, 0, QString(), p);
        int runs = 0;
        // A cancelled report must not reach this runner. If it did, runs would become 1 and the
        // Rejected returned here would differ from the Accepted expected below.
        zr::ZrModalDialog::SetRunner([&](QDialog&) {
            ++runs;
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(zr::RunReportStatistic(*d), QDialog::Accepted) << stopAt;
        // The runner holds references to locals of this loop round, so it has to go before they
        // do.
        zr::ZrModalDialog::SetRunner({});
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(begun, 1);
        // The end callback must come even after a cancel, so that each begin has its matching end.
        EXPECT_EQ(ended, 1);
        // Empty texts, not stars: stars mean a finished count that found no values, while a
        // cancelled one fills in nothing.
        EXPECT_TRUE(d->FieldText(CDlg::kIdTotal).isEmpty());
        EXPECT_TRUE(d->FieldText(CDlg::kIdMean).isEmpty());
    }
}

TEST_F(StatisticalToolTest, LargeColumnStepsTheProgressInBlocks)
{
    // 300000 values: two passes, a handful of steps each, ending at the total.
    std::vector<double> v(300000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 7 == 0 ? kStatToolNull : static_cast<double>(i % 1000);
    // Replaces the whole channel, so the current line's column now has 300000 points instead of
    // six.
    ASSERT_TRUE(Db().GetLine(0)->GetChannel(kStatMag)->SetChannelData(v.data(), static_cast<int>(v.size())));
    std::vector<std::pair<long long, long long>> steps;
    // Only the step callback is set; begin and end stay empty, and the computation has to run
    // without them.
    zr::ZrToolProgress p;
    p.step = [&](long long done, long long total) {
        steps.emplace_back(done, total);
        return true;
    };
    auto d = Report(0, kStatMag, -1, -1, 0, QString(), p);
    ASSERT_TRUE(d->OnInitDialog());
    // Under 30 calls for 600000 steps of work means blocks of more than 20000 values on average. A
    // call for each value would fail here.
    EXPECT_LT(steps.size(), 30u);
    // Calling back() on an empty vector is undefined, so the test has to stop here if no step
    // came.
    ASSERT_FALSE(steps.empty());
    // The total covers both passes, 2 * 300000, so progress runs through once and does not start
    // again for the second pass.
    EXPECT_EQ(steps.back(), std::make_pair(600000LL, 600000LL));
    EXPECT_EQ(d->Result().total, 300000);
    // Nulls lie at indexes 0, 7, 14 and so on. Adding 6 before dividing rounds up: 300006 / 7 =
    // 42858.
    EXPECT_EQ(d->Result().nulls, (300000 + 6) / 7);
}

TEST_F(StatisticalToolTest, SaveWritesTheReportAsShown)
{
    SetColumn(0, kStatMag, {1, kStatToolNull, 3, 4, 5, 6});
    // Rows 0 to 2 hold 1, null, 3: two values with mean 2, each 1 away from it, so the deviation
    // is 1 and the sum 4.
    auto d = Report(0, kStatMag, 0, 2);
    ASSERT_TRUE(d->OnInitDialog());
    const QString base = Dir().File(QStringLiteral("report"));
    // The chosen name has no extension; the file is expected under the same name with .txt added.
    zr::ZrUiScript::PushFileAnswer(base);
    ASSERT_TRUE(d->OnSave());
    QFile f(base + QStringLiteral(".txt"));
    // Text mode turns CRLF into LF while reading, so the comparison holds whichever line ending
    // the file has.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString expected = QStringLiteral("statistical information \n\n"
                                            "Database: %1\n"
                                            "Data Column: Mag\n"
                                            "Line: Current Line\n"
                                            "Statistical Range (Point): 1 to 3\n\n"
                                            "Number of Data Points: 3\n"
                                            "Number of Null Points: 1\n"
                                            "Minimum: 1.000000\n"
                                            "Maximum: 3.000000\n"
                                            "Mean: 2.000000\n"
                                            "Standard Deviation: 1.000000\n"
                                            "Arithmetic Sum: 4.000000\n")
                                 .arg(Db().GetDbPath());
    EXPECT_EQ(QString::fromUtf8(f.readAll()), expected);

    // Cancelled: nothing written, nothing told; a file that cannot be made
    // is told and the dialog stays usable.
    zr::ZrUiScript::PushFileAnswer(QStringList{});
    EXPECT_FALSE(d->OnSave());
    zr::ZrUiScript::PushFileAnswer(Dir().File(QStringLiteral("no/such/folder/r.txt")));
    EXPECT_FALSE(d->OnSave());
    // The count covers the three saves together, so the successful one showed no message either.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].startsWith(QStringLiteral("The file could not be written")));
}

TEST_F(StatisticalToolTest, ArrayPickerChecksItsChoices)
{
    CDlgSelectArray picker(&Db());
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Array"));
    EXPECT_EQ(picker.ArrayCombo()->currentText(), QStringLiteral("EM"));
    QStringList scopes;
    for (int i = 0; i < picker.LineCombo()->count(); ++i)
        scopes << picker.LineCombo()->itemText(i);
    EXPECT_EQ(scopes, (QStringList{"Current Line", "Selected Lines", "All Lines"}));
    EXPECT_EQ(picker.LineCombo()->currentIndex(), 0);

    // Index -1 leaves no scope chosen. OnOK must then refuse and keep the dialog open.
    picker.LineCombo()->setCurrentIndex(-1);
    EXPECT_FALSE(picker.OnOK());
    picker.LineCombo()->setCurrentIndex(2);
    picker.ArrayCombo()->setCurrentIndex(1);
    EXPECT_TRUE(picker.OnOK());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.ArrayLabel(), QStringLiteral("AB"));
    // The combo's index is the scope number itself, so the order of its entries must match the
    // scopes the report takes.
    EXPECT_EQ(picker.Scope(), 2);

    // No array at all.
    ZrDataBase plain;
    // A numeric column without an array label, so the picker's list stays empty although the
    // database has a column and a current line.
    plain.AddChannel(QStringLiteral("A"), ZR_STYLE_NUMERIC);
    plain.AddLine(2, QStringLiteral("Line"), QStringLiteral("1"));
    plain.SetIndex(0);
    CDlgSelectArray empty(&plain);
    EXPECT_EQ(empty.ArrayCombo()->count(), 0);
    EXPECT_FALSE(empty.OnOK());
    // One message for the missing scope and one for the empty array list, in that order. The
    // accepted choice between them added none.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              (QStringList{"Please selectline!", "Please select the array name!"}));
}

TEST_F(StatisticalToolTest, DatabaseInformationSheetAndItsFile)
{
    Db().SetProjName(QStringLiteral("WGS 84 / UTM 50N"));
    // The sheet takes its unit from this text: +units=m is shown as "m".
    Db().SetProjParam(QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m"));
    CDlgDatabaseProperty d(&Db());
    using P = CDlgDatabaseProperty;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Statistical Tool (Database Information)"));
    EXPECT_EQ(d.FieldText(P::kIdPath), Db().GetDbPath());
    EXPECT_EQ(d.FieldText(P::kIdName), QStringLiteral("survey.zdb"));
    EXPECT_EQ(d.FieldText(P::kIdCreated), Db().GetCreateDateTime());
    // The comparison above would also pass if both sides were empty, so the date is checked for
    // content too.
    EXPECT_FALSE(d.FieldText(P::kIdCreated).isEmpty());
    EXPECT_EQ(d.FieldText(P::kIdLines), QStringLiteral("3"));
    EXPECT_EQ(d.FieldText(P::kIdColumns), QStringLiteral("13"));
    EXPECT_EQ(d.FieldText(P::kIdXColumn), QStringLiteral("X"));
    EXPECT_EQ(d.FieldText(P::kIdYColumn), QStringLiteral("Y"));
    EXPECT_EQ(d.FieldText(P::kIdSystem), QStringLiteral("WGS 84 / UTM 50N"));
    EXPECT_EQ(d.FieldText(P::kIdUnit), QStringLiteral("m"));

    ProcessTools::m_strProjectDir = Dir().Path();
    zr::ZrUiScript::PushFileAnswer(Dir().File(QStringLiteral("info.txt")));
    ASSERT_TRUE(d.OnSave());
    // The project folder is static and would otherwise carry over into later tests.
    ProcessTools::m_strProjectDir.clear();
    QFile f(Dir().File(QStringLiteral("info.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("Database Statistics\n\n"
                             "Database storage location: %1\n"
                             "Database Name: survey.zdb\n"
                             "Create Date:: %2\n"
                             "Modified Date: %3\n\n"
                             "Number of lines: 3\n"
                             "Number of columns: 13\n"
                             "Current X Column: X\n"
                             "Current Y Column: Y\n"
                             "Projection Method: WGS 84 / UTM 50N\n"
                             "Projection Unit: m\n")
                  .arg(Db().GetDbPath(), Db().GetCreateDateTime(), Db().GetLastDateTime()));

    // No coordinate system, no X column.
    Db().SetProjName(QString());
    Db().SetProjParam(QString());
    // Index -1 means that no X column is set; the sheet then shows an empty name.
    Db().SetXIndex(-1);
    CDlgDatabaseProperty bare(&Db());
    EXPECT_EQ(bare.FieldText(P::kIdSystem), QStringLiteral("Not Set"));
    EXPECT_TRUE(bare.FieldText(P::kIdUnit).isEmpty());
    EXPECT_TRUE(bare.FieldText(P::kIdXColumn).isEmpty());

    // Without a current line the sheet stays as built: empty texts, zeros.
    Db().SetIndex(-1);
    CDlgDatabaseProperty blank(&Db());
    EXPECT_TRUE(blank.FieldText(P::kIdPath).isEmpty());
    EXPECT_TRUE(blank.FieldText(P::kIdName).isEmpty());
    EXPECT_EQ(blank.FieldText(P::kIdLines), QStringLiteral("0"));
    EXPECT_EQ(blank.FieldText(P::kIdColumns), QStringLiteral("0"));
}

TEST_F(StatisticalToolTest, ViewOperationsCheckBeforeTheTool)
{
    std::vector<CDlg*> seen;
    std::vector<zr::ZrReportStatInput> inputs;
    // Stands in for running a dialog: it copies the input of each report that gets this far and
    // accepts. The size of inputs therefore tells whether an operation was refused before its
    // dialog.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* r = dynamic_cast<CDlg*>(&d))
            inputs.push_back(r->Input());
        return int(QDialog::Accepted);
    });
    // There is no column 99, so the operation returns -1 with a message and opens no report.
    EXPECT_EQ(zr::StatisticalToolCurrentLine(View(), 99, 0, 5), -1);
    // The last row is clamped to the column, the first to the last.
    EXPECT_EQ(zr::StatisticalToolCurrentLine(View(), kStatMag, 8, 40), QDialog::Accepted);
    ASSERT_EQ(inputs.size(), 1u);
    // Mag has six points, so rows 8 to 40 shrink to 5 to 5: the last row is cut to index 5, and
    // the first must not lie beyond it.
    EXPECT_EQ(inputs[0].firstRow, 5);
    EXPECT_EQ(inputs[0].lastRow, 5);
    EXPECT_EQ(zr::StatisticalToolAllLines(View(), kStatMag), QDialog::Accepted);
    for (int l = 0; l < Db().GetLineCount(); ++l)
        Db().SelectLine(l, false);
    // With no line selected the operation stops before its dialog, so the inputs still number two:
    // the clamped one and the one for all lines.
    EXPECT_EQ(zr::StatisticalToolSelectedLines(View(), kStatMag), -1);
    EXPECT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[1].scope, 2);

    // The spreadsheet's menus take the column and rows of the selection.
    ZoralGrid* grid = View().GetGrid();
    grid->clearSelection();
    // The current cell is cleared along with the selection, so that nothing in the grid points to
    // a column.
    grid->setCurrentIndex(QModelIndex());
    EXPECT_EQ(zr::ColumnStatistics(View(), 0), -1);
    QAbstractItemModel* model = grid->model();
    // Two columns wide, which is refused with a message of its own; the same rows in one column
    // are accepted below.
    grid->selectionModel()->select(QItemSelection(model->index(1, kStatMag), model->index(3, kStatMag + 1)),
                                   QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(zr::ColumnStatistics(View(), 0), -1);
    grid->selectionModel()->select(QItemSelection(model->index(1, kStatMag), model->index(3, kStatMag)),
                                   QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(zr::ColumnStatistics(View(), 0), QDialog::Accepted);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[2].column, kStatMag);
    // Grid rows are passed on unchanged as point indexes, both counted from zero.
    EXPECT_EQ(inputs[2].firstRow, 1);
    EXPECT_EQ(inputs[2].lastRow, 3);
    // The runner refers to the local inputs list and must not outlive it.
    zr::ZrModalDialog::SetRunner({});
    // One message for each of the four refused calls, in the order they were made.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              (QStringList{"The current column is empty!",
                           "No line is selected, please select the line that needs statistics!",
                           "Please select data!", "Please select a column of data!"}));
}

TEST_F(StatisticalToolTest, DialogsReadInBothLanguages)
{
    for (int language : {0, 1}) {
        zr::SetLanguage(language);
        CDlg report;
        report.SetDataBase(&Db());
        zr::ZrReportStatInput in;
        in.column = kStatMag;
        report.SetInput(in);
        report.SetProgress({});
        ASSERT_TRUE(report.OnInitDialog());
        // Lays the dialog out without showing it, so that the label widths checked below are real.
        report.adjustSize();
        // Every label fits its text.
        for (QLabel* l : report.findChildren<QLabel*>())
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        for (QPushButton* b : report.findChildren<QPushButton*>())
            EXPECT_FALSE(b->toolTip().isEmpty()) << b->text().toStdString();
        EXPECT_EQ(report.windowTitle(), language == 1 ? QStringLiteral("Statistical Tool") : QStringLiteral("统计工具"));
        EXPECT_EQ(report.FieldText(CDlg::kIdLineNumber),
                  language == 1 ? QStringLiteral("Current Line") : QStringLiteral("当前测线"));
    }
    // The language is global, and other tests here compare English texts.
    zr::SetLanguage(1);
}

namespace {

// Adds the database commands and the statistics tools to the window fixture. The tools are
// registered by number outside the frame, so each test has to take them out again.
class StatisticsCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the tools are put in and taken out
        // while its window setup stands.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallStatisticsTools();
    }
    void TearDown() override
    {
        for (int id : {zr::kCmdStatisticsCurrentLine, zr::kCmdStatisticsSelectedLines, zr::kCmdStatisticsAllLines,
                       zr::kCmdStatisticsArray})
            zr::SetDatabaseTool(id, {});
        using namespace zr::gridcmd;
        for (int id : {kStatCurrentLines, kStatistics, kStatSelectedLines, kStatAllLines, kDatabaseInformation})
            zr::gridcmd::SetViewTool(id, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(StatisticsCommandTest, MainMenuCommandsPickThenReport)
{
    // In order: current line, selected lines, all lines, array, database information. The expected
    // lists below follow this order.
    const std::vector<int> ids = {33089, 33090, 33091, 33143, 32987};
    for (int id : ids)
        EXPECT_FALSE(Enabled(id)) << id;
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    for (int id : ids)
        EXPECT_TRUE(Enabled(id)) << id;

    QStringList shown;
    QStringList ranges;
    QStringList totals;
    // One runner plays the user for each dialog a command opens. Pickers are answered through
    // OnOK, which sets their result, and the report has its fields filled by the time it arrives
    // here.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << QString::fromLatin1(d.metaObject()->className());
        if (auto* pick = dynamic_cast<CDlgSelectChannel*>(&d)) {
            pick->Combo()->setCurrentIndex(2); // Mag
            pick->OnOK();
        } else if (auto* arr = dynamic_cast<CDlgSelectArray*>(&d)) {
            // Picks all lines and leaves the array at the first entry, which is EM.
            arr->LineCombo()->setCurrentIndex(2);
            arr->OnOK();
        } else if (auto* r = dynamic_cast<CDlg*>(&d)) {
            ranges << r->FieldText(CDlg::kIdPointNumber);
            totals << r->FieldText(CDlg::kIdTotal) + QLatin1Char(' ') + r->FieldText(CDlg::kIdColumnName);
            return int(QDialog::Accepted);
        }
        return d.result();
    });
    for (int id : ids)
        EXPECT_TRUE(frame->OnCommand(id)) << id;
    const QString report = QStringLiteral("CDlgReportStatistic");
    // Nine dialogs from five commands: four pairs of a picker and a report, then the sheet, which
    // needs no picker.
    EXPECT_EQ(shown, (QStringList{"CDlgSelectChannel", report, "CDlgSelectChannel", report, "CDlgSelectChannel", report,
                                  "CDlgSelectArray", report, "CDlgDatabaseProperty"}));
    ZrDataBase* db = window->GetDataBase();
    const int points = db->GetCurLine()->GetPointCount();
    int selected = 0;
    for (int l = 0; l < db->GetLineCount(); ++l)
        selected += db->GetLineSelect(l) ? 1 : 0;
    // For the current line the menu command passes a real row range, so it reads "1 to N" even
    // though it covers the whole column. The other three read "All".
    EXPECT_EQ(ranges, (QStringList{QStringLiteral("1 to %1").arg(points), "All", "All", "All"}));
    // The products assume that each line has as many points as the current one. The 3 stands for
    // EM's element columns.
    EXPECT_EQ(totals, (QStringList{QStringLiteral("%1 Mag").arg(points), QStringLiteral("%1 Mag").arg(selected * points),
                                   QStringLiteral("%1 Mag").arg(db->GetLineCount() * points),
                                   QStringLiteral("%1 EM").arg(3 * db->GetLineCount() * points)}));

    // The spreadsheet's header menu offers its statistics now.
    std::unique_ptr<QMenu> menu(window->GridView()->GetGrid()->CreateMenu(ZoralGrid::MenuKind::ColumnHeader, 2));
    for (QAction* a : menu->actions()) {
        const int id = a->data().toInt();
        if (id == zr::gridcmd::kStatCurrentLines || id == zr::gridcmd::kStatAllLines
            || id == zr::gridcmd::kStatSelectedLines || id == zr::gridcmd::kDatabaseInformation)
            EXPECT_TRUE(a->isEnabled()) << id;
    }
    // Taken out again: disabled as before.
    zr::gridcmd::SetViewTool(zr::gridcmd::kDatabaseInformation, {});
    // The main menu command depends on the spreadsheet's view tool, so clearing that one entry
    // disables it while the window is still open.
    EXPECT_FALSE(Enabled(32987));
}
