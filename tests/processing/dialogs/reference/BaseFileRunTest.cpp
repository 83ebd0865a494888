// The base-station tools that write whole databases: matching writes a new
// database of the survey's lines plus the base reading at each sample's time
// (refusals create nothing), and the reduction of a base file despikes and
// resamples the base in its window, across a month end, a failure returning
// it to where it was; the diurnal dialog laid out for both.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <cmath>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "processing/dialogs/reference/CDlgDiurnalCorrection.h"
#include "processing/dialogs/reference/DiurnalJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

// The day number that ProcessTools makes of a calendar date, in the form the Date columns hold.
// EXPECT is used because gtest's ASSERT macros need a void function, so a failed conversion is
// recorded and the test goes on.
double BfDay(int y, int m, int d)
{
    double v = 0;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v));
    return v;
}

// Fixture whose tests run a registry function with a callback standing in for the user at the
// diurnal dialog. The callback edits the proposed parameters and accepts them; the run then gives
// 0 when done and -1 when refused.
class BaseFileRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        // The installed answer outlives the run, and its callback refers to locals of the test
        // that set it. Clearing it here keeps a later run from calling into a finished test.
        SetDiurnalAnswer({});
        ProfileFilterFrame::TearDown();
    }

    // Builds the database on disk and then opens it in a window by the same absolute path. Each
    // entry of `lines` is one survey line, holding one list of values for each name in `names`.
    CChildFrame* OpenNamed(const QString& name, const QStringList& names, const std::vector<LineData>& lines)
    {
        const QString path = QFileInfo(folder + name).absoluteFilePath();
        Build(path, names, lines);
        return Open(path);
    }

    // The call is taken by reference so that the test can read call.result afterwards. The answer
    // must be installed before the function is resolved and run, since the run asks for it.
    int RunBase(ProcCall& call, const std::function<void(DiurnalParams&)>& set)
    {
        // `set` is captured by copy because the stored answer stays in place after this method
        // returns.
        SetDiurnalAnswer([set](DiurnalParams& p) {
            set(p);
            return true;
        });
        // A call without a function gives -2, which no test expects, so it can't pass for a
        // refusal (-1) and the empty value isn't dereferenced.
        if (!call.function)
            return -2;
        return ProcessingRegistry::Resolve(*call.function)(call);
    }

    // Sorted by name, so lists taken before and after a run can be compared directly.
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

TEST_F(BaseFileRun, MatchingWritesTheSurveysLinesPlusTheBaseColumn)
{
    const double day = BfDay(2023, 12, 31), next = BfDay(2024, 1, 1);
    // The base reads 100 at 23:30 on 31 December, then 160 at 00:30 and 150 at 01:00 on 1 January,
    // so its first interval spans the year end.
    CChildFrame* base = OpenNamed(QStringLiteral("Base.zdb"), {"Date", "Time", "Field"},
                                  {{{day, next, next}, {23.5, 0.5, 1.0}, {100, 160, 150}}});
    // Two lines, to show that the line structure is carried over. The last sample has a null Mag
    // and also lies an hour after the last base reading.
    CChildFrame* survey = OpenNamed(QStringLiteral("Survey.zdb"), {"Date", "Time", "Mag"},
                                    {{{day, next}, {23.75, 0.25}, {5000, 5001}}, {{next, next}, {0.75, 2.0}, {5002, N}}});
    ZrDataBase& db = *survey->GetDataBase();
    const auto before = Snapshot(db);
    // Both functions must give the same result from the same input. Each writes to a file named
    // after itself, as a path already in use is refused.
    for (const char* function : {"MarineMagMatchDlg", "AeromagMagMatchDlg"}) {
        SCOPED_TRACE(function);
        ProcCall call = CallOf(survey, function);
        call.databases = {&db, base->GetDataBase()};
        DiurnalParams proposed;
        const QString target = QFileInfo(folder + QLatin1String(function) + QStringLiteral(".zdb")).absoluteFilePath();
        ASSERT_EQ(RunBase(call,
                          [&](DiurnalParams& p) {
                              // Copied before any change, so the checks below see what was
                              // proposed and not what this answer typed in.
                              proposed = p;
                              p.resultPath = target;
                              // With a tolerance of 0 the hour between the first two base readings
                              // is still bridged, as the expected 115 and 145 show.
                              p.tolerance = 0;
                          }),
                  0)
            << zr::ZrUiScript::ShownMessages().join('|').toStdString();
        // The proposals come from the inputs: the other open database as base, its field name with
        // _Base as the column, and the survey's name with _Matched in the same folder as the
        // result.
        EXPECT_EQ(proposed.bases, QStringList{base->GetDataBase()->GetDbPath()});
        EXPECT_EQ(proposed.output, QStringLiteral("Field_Base"));
        EXPECT_EQ(proposed.resultPath, QFileInfo(folder + QStringLiteral("Survey_Matched.zdb")).absoluteFilePath());
        EXPECT_EQ(call.result[0], target);

        // Read back from disk into a separate object, so the checks cover what was really written.
        ZrDataBase matched;
        ASSERT_TRUE(matched.ReadFile(target));
        ASSERT_EQ(matched.GetLineCount(), db.GetLineCount());
        for (int l = 0; l < db.GetLineCount(); ++l)
            for (const char* column : {"Date", "Time", "Mag"})
                EXPECT_EQ(Column(matched, l, QLatin1String(column)), Column(db, l, QLatin1String(column)))
                    << l << column;
        // Interpolated by real time across the year end; null after the base.
        EXPECT_EQ(Column(matched, 0, QStringLiteral("Field_Base")), std::vector<double>({115, 145}));
        // 00:45 lies halfway between 160 and 150, giving 155. 02:00 is past the last reading at
        // 01:00 and stays null rather than repeating 150.
        EXPECT_EQ(Column(matched, 1, QStringLiteral("Field_Base")), std::vector<double>({155, N}));
    }
    // Taken before the loop, so neither run may have added the base column to the survey itself.
    EXPECT_EQ(Snapshot(db), before);
}

TEST_F(BaseFileRun, MatchingRefusalsCreateNothing)
{
    const double day = BfDay(2024, 3, 4);
    CChildFrame* base = OpenNamed(QStringLiteral("Base.zdb"), {"Date", "Time", "Field"},
                                  {{{day, day}, {1.0, 2.0}, {10, 20}}});
    CChildFrame* survey = OpenNamed(QStringLiteral("Survey.zdb"), {"Date", "Time", "Mag"}, {{{day}, {1.5}, {7}}});
    ZrDataBase& db = *survey->GetDataBase();
    // Listed once both databases exist, so any file a refused run leaves behind shows as a
    // difference.
    const QStringList files = Files();
    // One wrong entry, with a fragment of the message that must name it.
    struct Case {
        const char* why;
        std::function<void(DiurnalParams&)> set;
    };
    // In turn: the result path is the survey's own file, the output name is a column the survey
    // already has, and the base time column does not exist.
    const std::vector<Case> cases = {
        {"occupied", [&](DiurnalParams& p) { p.resultPath = db.GetDbPath(); }},
        {"already has a column \"Mag\"", [](DiurnalParams& p) { p.output = QStringLiteral("Mag"); }},
        {"no numeric column \"Clock\"", [](DiurnalParams& p) { p.baseTime = QStringLiteral("Clock"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ProcCall call = CallOf(survey, "MarineMagMatchDlg");
        call.databases = {&db, base->GetDataBase()};
        // The refusal shows a message box during the run, so its answer has to be queued
        // beforehand.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
        EXPECT_EQ(RunBase(call, c.set), -1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String(c.why)))
            << zr::ZrUiScript::ShownMessages().back().toStdString();
        // No result path may be reported for a database that was not written.
        EXPECT_TRUE(call.result[0].isEmpty());
        EXPECT_EQ(Files(), files);
    }
}

// Readings every half second from 23:59:55 on 28 February 2023 to 00:00:05
// on 1 March, rising 0.1 a second, with a spike at 23:59:58; a second column
// counts the readings. Reduced to whole seconds: the spike gone, the field
// and the count linear in time, the day changing at midnight.
TEST_F(BaseFileRun, ReductionDespikesAndResamplesTheBaseInItsWindow)
{
    const double f28 = BfDay(2023, 2, 28), m1 = BfDay(2023, 3, 1);
    std::vector<double> dates, hours, field, count;
    // 21 readings half a second apart, with t from -5 to 5. At i = 10, t is 0, which counts as
    // hour 0 of 1 March and not hour 24 of 28 February.
    for (int i = 0; i <= 20; ++i) {
        const double t = -5.0 + 0.5 * i; // seconds from midnight
        dates.push_back(t < 0 ? f28 : m1);
        hours.push_back(t < 0 ? 24.0 + t / 3600.0 : t / 3600.0);
        // The spike of 50 falls at i = 4, where t = -3, giving 149.7 among neighbours near 99.7.
        field.push_back(100 + 0.1 * t + (i == 4 ? 50 : 0));
        count.push_back(i);
    }
    CChildFrame* survey = OpenNamed(QStringLiteral("Survey.zdb"), {"Time", "Mag"}, {{{1.0}, {7}}});
    ZrDataBase& db = *survey->GetDataBase();
    const auto surveyBefore = Snapshot(db);
    struct Case {
        const char* name;
        bool fromBase; // run from the base's own window
    };
    // The reduction rewrites the base in place, so each round builds a fresh base under its own
    // name.
    for (const Case& c : {Case{"FromSurvey", false}, Case{"FromBase", true}}) {
        SCOPED_TRACE(c.name);
        CChildFrame* base = OpenNamed(QStringLiteral("%1.zdb").arg(QLatin1String(c.name)),
                                      {"Date", "Time", "Field", "Count"}, {{dates, hours, field, count}});
        ZrDataBase& b = *base->GetDataBase();
        ProcCall call = CallOf(c.fromBase ? base : survey, "AeromagDiurnalFileReductionDlg");
        call.databases = {&db, &b};
        DiurnalParams proposed;
        ASSERT_EQ(RunBase(call,
                          [&](DiurnalParams& p) {
                              // The base and its columns are then set outright, so both rounds
                              // reduce the same columns whichever window the call starts from.
                              proposed = p;
                              // As the dialog fills them when the base is chosen.
                              p.bases = {b.GetDbPath()};
                              p.baseDate = QStringLiteral("Date");
                              p.baseTime = QStringLiteral("Time");
                              p.baseField = QStringLiteral("Field");
                              p.window = 5;
                              p.threshold = 3;
                              // One reading a second, half as many as the base holds.
                              p.interval = 1;
                              p.tolerance = 0;
                          }),
                  0)
            << zr::ZrUiScript::ShownMessages().join('|').toStdString();
        EXPECT_EQ(proposed.window, 11);
        if (!c.fromBase) // the other open database
            EXPECT_EQ(proposed.bases, QStringList{b.GetDbPath()});
        ASSERT_EQ(b.GetLineCount(), 1);
        const std::vector<double> d = Column(b, 0, QStringLiteral("Date")), h = Column(b, 0, QStringLiteral("Time")),
                                  f = Column(b, 0, QStringLiteral("Field")), n = Column(b, 0, QStringLiteral("Count"));
        // Ten seconds at one-second steps, with both ends kept, make 11 readings.
        ASSERT_EQ(f.size(), 11u);
        for (std::size_t i = 0; i < 11; ++i) {
            const double t = -5.0 + double(i);
            EXPECT_EQ(d[i], t < 0 ? f28 : m1) << i;
            EXPECT_NEAR(h[i], t < 0 ? 24.0 + t / 3600.0 : t / 3600.0, 1e-9) << i;
            EXPECT_NEAR(f[i], 100 + 0.1 * t, 1e-9) << i;
            // Each whole second falls on every second reading, so the count is 0, 2, 4 up to 20.
            // At the spike's time it must still be 4: only the field is mended and no row is
            // shifted.
            EXPECT_NEAR(n[i], 2.0 * double(i), 1e-9) << i;
        }
        EXPECT_EQ(Snapshot(db), surveyBefore);
    }
}

TEST_F(BaseFileRun, ReductionFailuresLeaveTheBaseAsItWas)
{
    const double day = BfDay(2024, 6, 1);
    CChildFrame* base = OpenNamed(QStringLiteral("Base.zdb"), {"Date", "Time", "Field"},
                                  {{{day, day, day}, {1.0, 1.5, 2.0}, {10, 20, 30}}});
    CChildFrame* survey = OpenNamed(QStringLiteral("Survey.zdb"), {"Time", "Mag"}, {{{1.0}, {7}}});
    ZrDataBase& b = *base->GetDataBase();
    const auto before = Snapshot(b);
    struct Case {
        const char* why;
        std::function<void(DiurnalParams&)> set;
    };
    // The base spans one hour, so a step of 1e-6 seconds would need about 3.6 thousand million
    // readings, which is refused. The others name a base that isn't open and a time column that
    // doesn't exist.
    const std::vector<Case> cases = {
        {"more than", [](DiurnalParams& p) { p.interval = 1e-6; }},
        {"Please open the base-station database", [](DiurnalParams& p) { p.bases = {QStringLiteral("/no/such.zdb")}; }},
        {"no numeric column \"Clock\"", [](DiurnalParams& p) { p.baseTime = QStringLiteral("Clock"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ProcCall call = CallOf(survey, "AeromagDiurnalFileReductionDlg");
        call.databases = {survey->GetDataBase(), &b};
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
        EXPECT_EQ(RunBase(call,
                          [&](DiurnalParams& p) {
                              // Set before the case's own change, so that the second case can
                              // replace the path.
                              p.bases = {b.GetDbPath()};
                              c.set(p);
                          }),
                  -1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String(c.why)))
            << zr::ZrUiScript::ShownMessages().back().toStdString();
        // Compared with the one snapshot taken before the loop, so changes can't build up unseen
        // from case to case.
        EXPECT_EQ(Snapshot(b), before);
    }
}

TEST_F(BaseFileRun, DiurnalDialogLaidOutForMatchingAndReduction)
{
    const double day = BfDay(2024, 6, 1);
    CChildFrame* base = OpenNamed(QStringLiteral("Base.zdb"), {"Date", "Time", "Field"}, {{{day}, {1.0}, {10}}});
    CChildFrame* survey = OpenNamed(QStringLiteral("Survey.zdb"), {"Date", "Time", "Mag"}, {{{day}, {1.0}, {7}}});
    ZrDataBase& db = *survey->GetDataBase();

    ProcCall call = CallOf(survey, "MarineMagMatchDlg");
    call.databases = {&db, base->GetDataBase()};
    CDlgDiurnalCorrection match(frame.get(), &db, DiurnalBaseCandidates(call),
                                ProposedDiurnalParams(db, call, DiurnalKind::MarineMatch));
    // isHidden tells a widget's own state, so it can be checked without showing the dialog;
    // isVisible is false for a child while its dialog is not shown.
    EXPECT_TRUE(match.FieldCombo()->isHidden());
    EXPECT_FALSE(match.ResultEdit()->isHidden());
    EXPECT_EQ(match.OutputEdit()->text(), QStringLiteral("Field_Base"));
    // Matching needs a result file: an empty name is refused with a message, while a bare file
    // name is accepted.
    match.ResultEdit()->clear();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_FALSE(match.OnOK());
    match.ResultEdit()->setText(QStringLiteral("Out.zdb"));
    EXPECT_TRUE(match.OnOK());

    call = CallOf(survey, "AeromagDiurnalFileReductionDlg");
    call.databases = {&db, base->GetDataBase()};
    const std::vector<ZrDataBase*> candidates = DiurnalBaseCandidates(call);
    EXPECT_EQ(candidates.size(), 2u); // the survey's own window too
    CDlgDiurnalCorrection reduction(frame.get(), &db, candidates,
                                    ProposedDiurnalParams(db, call, DiurnalKind::Reduction));
    // The reduction works on the base alone, so the survey's time and the output column are not
    // asked for.
    EXPECT_TRUE(reduction.TimeCombo()->isHidden());
    EXPECT_TRUE(reduction.OutputEdit()->isHidden());
    // Although the survey is also a candidate, the other database is the one selected.
    EXPECT_EQ(reduction.BaseCombo()->currentText(), base->GetDataBase()->GetDbName());
    // A step of 0 could never advance through the base's time, so the dialog refuses it and stays
    // open to be mended.
    reduction.IntervalEdit()->setText(QStringLiteral("0"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_FALSE(reduction.OnOK());
    reduction.IntervalEdit()->setText(QStringLiteral("0.5"));
    EXPECT_TRUE(reduction.OnOK());
    EXPECT_DOUBLE_EQ(reduction.Params().interval, 0.5);
}

} // namespace
