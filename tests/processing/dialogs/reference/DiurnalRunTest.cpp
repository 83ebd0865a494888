// The diurnal corrections run through their registry functions on databases
// in windows: base and survey across month and year ends by real time, a
// typed survey date and datum, several stations by distance, a base read by
// file, refusals that leave the survey as it was, and the dialog's checks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrChannel.h"
#include "processing/dialogs/reference/CDlgDiurnalCorrection.h"
#include "processing/dialogs/reference/CDlgMeterCalibration.h"
#include "processing/dialogs/reference/CalibrationJob.h"
#include "processing/dialogs/reference/DiurnalJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"
#include "tools/ZrSampleBaseStations.h"
#include "tools/ZrSampleSurvey.h"

namespace {

using namespace pftest;

// Day number of a calendar date as the Date columns hold it. A date that can't be converted is
// recorded as a failure without stopping the test, since ASSERT can't be used in a function that
// returns a value.
double DcDay(int y, int m, int d)
{
    double v = 0;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v));
    return v;
}

// Fixture that writes small databases, opens them in windows and runs a correction with a callback
// in place of the dialog. Results are read back from the survey's own database, where the
// correction adds its output column.
class DiurnalRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        // Both stored answers can refer to locals of the finished test, so they are emptied before
        // the frame is torn down.
        SetDiurnalAnswer({});
        SetCalibrationAnswer({});
        ProfileFilterFrame::TearDown();
    }

    // A database of numeric columns `names` in a window; `xy` makes its
    // first two columns X and Y.
    CChildFrame* OpenDb(const QString& name, const QStringList& names, const std::vector<LineData>& lines,
                        bool xy = false)
    {
        const QString path = QFileInfo(folder + name).absoluteFilePath();
        WriteDb(path, names, lines, xy);
        return Open(path);
    }
    // Writes the file without opening a window, which lets a test use a base that is closed. It
    // returns void because ASSERT_TRUE needs that.
    void WriteDb(const QString& path, const QStringList& names, const std::vector<LineData>& lines, bool xy)
    {
        Build(path, names, lines);
        if (xy) {
            // The X and Y roles are set on a second object read from the file and then saved, so
            // they are on disk before a window opens it.
            ZrDataBase db;
            ASSERT_TRUE(db.ReadFile(path));
            db.SetXIndex(0);
            db.SetYIndex(1);
            db.SaveFile();
        }
    }

    // Runs the named registry function on window `w` and returns its result: 0 when done, -1 when
    // refused. `databases` is the list of databases the call is given, which may differ from the
    // windows that are open.
    int RunDiurnal(CChildFrame* w, const char* function, std::vector<ZrDataBase*> databases,
                   const std::function<void(DiurnalParams&)>& set)
    {
        // Holds its own copy of `set`, as the answer remains installed after the run.
        SetDiurnalAnswer([set](DiurnalParams& p) {
            set(p);
            return true;
        });
        ProcCall call = CallOf(w, function);
        call.databases = std::move(databases);
        // -2 marks a call without a function, apart from the 0 and -1 that the tests check for.
        if (!call.function)
            return -2;
        return ProcessingRegistry::Resolve(*call.function)(call);
    }
};

TEST_F(DiurnalRun, BaseAndSurveyAcrossFebruaryEndAndYearEndInterpolateByRealTime)
{
    // Base readings half an hour either side of each midnight; survey samples
    // at midnight, ten minutes past, and outside the base's span.
    const double f28 = DcDay(2023, 2, 28), m1 = DcDay(2023, 3, 1);
    const double d31 = DcDay(2022, 12, 31), j1 = DcDay(2023, 1, 1);
    // The four readings form two pairs an hour apart, one around each midnight, with about two
    // months between the pairs.
    CChildFrame* base = OpenDb(QStringLiteral("Base.zdb"), {"Date", "Time", "Field"},
                               {{{d31, j1, f28, m1}, {23.5, 0.5, 23.5, 0.5}, {100, 160, 200, 260}}});
    CChildFrame* survey =
        OpenDb(QStringLiteral("Survey.zdb"), {"Date", "Time", "Mag"},
               {{{j1, j1, m1, m1, f28, m1}, {0.0, 1.0 / 6, 0.0, 1.0 / 6, 12.0, 0.75}, {5000, 5000, 5000, 5000, 5000, 5000}}});
    ASSERT_NE(base, nullptr);
    ASSERT_NE(survey, nullptr);
    ZrDataBase& db = *survey->GetDataBase();
    DiurnalParams proposed;
    ASSERT_EQ(RunDiurnal(survey, "MagneticCorBaseDialog", {db.GetIndex() >= 0 ? &db : nullptr, base->GetDataBase()},
                         [&](DiurnalParams& p) {
                             // Kept before the tolerance is changed, so the proposals can be
                             // checked as they were offered.
                             proposed = p;
                             // In seconds, and exactly the hour between the readings of a pair: a
                             // gap equal to the tolerance is still interpolated, while the gap of
                             // two months is not.
                             p.tolerance = 3600;
                         }),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    // The base and its columns were found by name.
    ASSERT_EQ(proposed.bases.size(), 1);
    EXPECT_EQ(proposed.bases.front(), base->GetDataBase()->GetDbPath());
    EXPECT_EQ(proposed.baseDate, QStringLiteral("Date"));
    EXPECT_EQ(proposed.baseTime, QStringLiteral("Time"));
    EXPECT_EQ(proposed.baseField, QStringLiteral("Field"));
    EXPECT_EQ(proposed.date, QStringLiteral("Date"));
    EXPECT_EQ(proposed.field, QStringLiteral("Mag"));
    // The proposed output is the survey's field name with _DC added.
    EXPECT_EQ(proposed.output, QStringLiteral("Mag_DC"));

    // With no datum typed, the mean of the base readings is used: 720 / 4 = 180.
    const double datum = (100 + 160 + 200 + 260) / 4.0;
    const std::vector<double> out = Column(db, 0, QStringLiteral("Mag_DC"));
    ASSERT_EQ(out.size(), 6u);
    // At midnight the base is halfway from 100 to 160, so 130, which is 50 below the datum: 5000 +
    // 50 = 5050.
    EXPECT_DOUBLE_EQ(out[0], 5000 - (130 - datum));
    // Ten past midnight is 40 minutes into the hour, two thirds of the way: 100 + 40 = 140, giving
    // 5040.
    EXPECT_DOUBLE_EQ(out[1], 5000 - (140 - datum));
    // The same two positions on the second pair give base values of 230 and 240, now above the
    // datum, so the results fall to 4950 and 4940.
    EXPECT_DOUBLE_EQ(out[2], 5000 - (230 - datum));
    EXPECT_DOUBLE_EQ(out[3], 5000 - (240 - datum));
    // Noon of 28 February lies in the two months between the base's days,
    // far more than the tolerance apart; 00:45 on 1 March after the last reading.
    EXPECT_EQ(out[4], N);
    EXPECT_EQ(out[5], N);
}

TEST_F(DiurnalRun, TypedSurveyDateAndTypedDatumOnEveryDiurnalRow)
{
    const double day = DcDay(2024, 6, 1);
    // Both functions share one expected result. The file names carry the function's name so that
    // the second round doesn't reuse the first one's databases.
    for (const char* function : {"MarineBaseCorDlg", "AeromagDiurnalCorDlg"}) {
        SCOPED_TRACE(function);
        CChildFrame* base = OpenDb(QStringLiteral("B_%1.zdb").arg(QLatin1String(function)), {"Date", "Time", "Field"},
                                   {{{day, day}, {10.0, 11.0}, {40, 50}}});
        // Without a Date column the times have no day of their own. The second sample has a null
        // Mag, which must stay null though the base covers its time.
        CChildFrame* survey = OpenDb(QStringLiteral("S_%1.zdb").arg(QLatin1String(function)), {"Time", "Mag"},
                                     {{{10.5, 10.75}, {100, N}}});
        ZrDataBase& db = *survey->GetDataBase();
        ASSERT_EQ(RunDiurnal(survey, function, {&db, base->GetDataBase()},
                             [&](DiurnalParams& p) {
                                 EXPECT_TRUE(p.date.isEmpty()); // no date column
                                 // Stands for the date of every sample, here the base's own day,
                                 // so that 10:30 falls between its two readings.
                                 p.typedDate = day;
                                 p.typedDatum = true;
                                 p.datum = 40;
                                 p.tolerance = 0;
                                 p.output = QStringLiteral("Residual");
                             }),
                  0);
        // The base at 10:30 is 45, which is 5 above the typed datum of 40, so 100 becomes 95.
        EXPECT_EQ(Column(db, 0, QStringLiteral("Residual")), std::vector<double>({95, N}));
    }
}

TEST_F(DiurnalRun, TwoEquidistantStationsGiveTheirMean)
{
    const double day = DcDay(2023, 5, 2);
    // Each station holds a constant field, 10 at x = -1000 and 30 at x = 1000, so time plays no
    // part in the result and only the distances decide.
    CChildFrame* a = OpenDb(QStringLiteral("BaseA.zdb"), {"X", "Y", "Date", "Time", "Field"},
                            {{{-1000, -1000}, {0, 0}, {day, day}, {8.0, 9.0}, {10, 10}}}, true);
    CChildFrame* b = OpenDb(QStringLiteral("BaseB.zdb"), {"X", "Y", "Date", "Time", "Field"},
                            {{{1000, 1000}, {0, 0}, {day, day}, {8.0, 9.0}, {30, 30}}}, true);
    // The first two samples are equally far from both stations, one between them and one 500 to
    // the side. The third stands exactly on station A.
    CChildFrame* survey = OpenDb(QStringLiteral("Survey.zdb"), {"X", "Y", "Date", "Time", "Mag"},
                                 {{{0, 0, -1000}, {0, 500, 0}, {day, day, day}, {8.5, 8.5, 8.5}, {100, 100, 100}}},
                                 true);
    ZrDataBase& db = *survey->GetDataBase();
    ASSERT_EQ(RunDiurnal(survey, "AeromagMultipleDiurnalCorDlg", {&db, a->GetDataBase(), b->GetDataBase()},
                         [&](DiurnalParams& p) {
                             p.bases = {a->GetDataBase()->GetDbPath(), b->GetDataBase()->GetDbPath()};
                             p.typedDatum = true;
                             // A datum of 0 means that the whole combined base value is
                             // subtracted, so the results show it directly.
                             p.datum = 0;
                             p.tolerance = 0;
                         }),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    const std::vector<double> out = Column(db, 0, QStringLiteral("Mag_DC"));
    ASSERT_EQ(out.size(), 3u);
    // Equal distances give equal weights: (10 + 30) / 2 = 20, and 100 - 20 = 80.
    EXPECT_NEAR(out[0], 80, 1e-9);
    EXPECT_NEAR(out[1], 80, 1e-9);
    // At distance 0 the station's own value is used alone, without any share from B: 100 - 10 =
    // 90.
    EXPECT_DOUBLE_EQ(out[2], 90); // on station A
}

TEST_F(DiurnalRun, BaseReadFromItsFileForTheArtifactSearch)
{
    const double day = DcDay(2023, 7, 9);
    const QString basePath = QFileInfo(folder + QStringLiteral("Closed.zdb")).absoluteFilePath();
    // Only written, never opened in a window, so the correction has to read it from its path.
    WriteDb(basePath, {"Date", "Time", "Field"}, {{{day, day}, {1.0, 2.0}, {0, 10}}}, false);
    CChildFrame* survey = OpenDb(QStringLiteral("Survey.zdb"), {"Date", "Time", "Mag"},
                                 {{{day}, {1.5}, {7}}});
    ZrDataBase& db = *survey->GetDataBase();
    // The call is given no open databases, so the answer supplies the base's path and column names
    // itself.
    ASSERT_EQ(RunDiurnal(survey, "HumanMadeDiurnalCorDlg", {},
                         [&](DiurnalParams& p) {
                             p.bases = {basePath};
                             p.baseDate = QStringLiteral("Date");
                             p.baseTime = QStringLiteral("Time");
                             p.baseField = QStringLiteral("Field");
                             // The datum's value is left as proposed, and the expected result
                             // requires it to be 0.
                             p.typedDatum = true;
                             p.tolerance = 0;
                         }),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    // 01:30 is halfway from 0 to 10, so the base is 5 and 7 - 5 = 2.
    EXPECT_EQ(Column(db, 0, QStringLiteral("Mag_DC")), std::vector<double>({2}));
}

TEST_F(DiurnalRun, BadBasesAreRefusedNamingThemAndTheSurveyStaysAsItWas)
{
    const double day = DcDay(2023, 7, 9);
    CChildFrame* noTime = OpenDb(QStringLiteral("NoTime.zdb"), {"Date", "Field"}, {{{day}, {1}}});
    // All three columns are there, but the only row has a null date, so it has no place in time
    // and doesn't count as a reading.
    CChildFrame* empty = OpenDb(QStringLiteral("Empty.zdb"), {"Date", "Time", "Field"}, {{{N}, {1.0}, {3}}});
    CChildFrame* survey = OpenDb(QStringLiteral("Survey.zdb"), {"Date", "Time", "Mag"}, {{{day}, {1.5}, {7}}});
    ZrDataBase& db = *survey->GetDataBase();
    // One snapshot serves each refusal below, including the last, so a change left by an earlier
    // one would still show.
    const auto before = Snapshot(db);
    struct Case {
        CChildFrame* base;
        const char* expected;
    };
    for (const Case& c : {Case{noTime, "has no numeric column \"Time\""}, Case{empty, "holds no reading"}}) {
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
        // Messages pile up over the test. The count taken here proves that the refusal showed a
        // new one, so the text checked isn't left from the case before.
        const int count = int(zr::ZrUiScript::ShownMessages().size());
        EXPECT_EQ(RunDiurnal(survey, "MagneticCorBaseDialog", {&db, c.base->GetDataBase()},
                             [&](DiurnalParams& p) {
                                 p.bases = {c.base->GetDataBase()->GetDbPath()};
                                 // The names are set outright so that both bases are checked for
                                 // the same three columns, and the one without Time is refused for
                                 // that reason.
                                 p.baseDate = QStringLiteral("Date");
                                 p.baseTime = QStringLiteral("Time");
                                 p.baseField = QStringLiteral("Field");
                             }),
                  -1);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        ASSERT_GT(shown.size(), count);
        EXPECT_TRUE(shown.back().contains(QLatin1String(c.expected))) << shown.back().toStdString();
        EXPECT_TRUE(shown.back().contains(c.base->GetDataBase()->GetDbName())) << shown.back().toStdString();
        // A refusal must come before the output column is added, or must take it away again.
        EXPECT_EQ(db.GetChannelIndex(QStringLiteral("Mag_DC")), -1);
        EXPECT_EQ(Snapshot(db), before);
    }
    // No base open at all.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    // With only the survey in the list and the proposals accepted unchanged, there is no base to
    // use.
    EXPECT_EQ(RunDiurnal(survey, "MagneticCorBaseDialog", {&db}, [](DiurnalParams&) {}), -1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String("base-station database")));
    EXPECT_EQ(Snapshot(db), before);
}

TEST_F(DiurnalRun, DialogProposesAndChecksItsEntries)
{
    const double day = DcDay(2023, 7, 9);
    CChildFrame* base = OpenDb(QStringLiteral("Base.zdb"), {"Date", "Time", "Field"}, {{{day}, {1.0}, {3}}});
    CChildFrame* survey = OpenDb(QStringLiteral("Survey.zdb"), {"Time", "Mag"}, {{{1.5}, {7}}});
    ZrDataBase& db = *survey->GetDataBase();
    ProcCall call = CallOf(survey, "MagneticCorBaseDialog");
    call.databases = {&db, base->GetDataBase()};
    // The dialog is built directly from the proposals and its candidate list, so its widgets and
    // OnOK can be tried without running a correction.
    const DiurnalParams proposed = ProposedDiurnalParams(db, call, DiurnalKind::Ground);
    CDlgDiurnalCorrection dialog(frame.get(), &db, DiurnalBaseCandidates(call), proposed);
    EXPECT_EQ(dialog.BaseCombo()->currentText(), base->GetDataBase()->GetDbName());
    EXPECT_EQ(dialog.BaseFieldCombo()->currentText(), QStringLiteral("Field"));
    EXPECT_EQ(dialog.DateCombo()->currentIndex(), 0); // typed: the survey has no date
    EXPECT_EQ(dialog.OutputEdit()->text(), QStringLiteral("Mag_DC"));
    // A typed date is asked for, then a bad tolerance refused.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    // The refusals are reached one by one: the typed date is still empty here, and the tolerance
    // is tried only once the date is good, so each refusal has a single cause.
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String("survey date")));
    // 2023 is not a leap year, so the text has the right form but names no day.
    dialog.TypedDateEdit()->setText(QStringLiteral("2023-02-29"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_FALSE(dialog.OnOK()); // no such day
    dialog.TypedDateEdit()->setText(QStringLiteral("2023-07-09"));
    dialog.ToleranceEdit()->setText(QStringLiteral("-1"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_FALSE(dialog.OnOK());
    // After the refusals the same dialog accepts the mended entries, so a refusal leaves it
    // usable.
    dialog.ToleranceEdit()->setText(QStringLiteral("90"));
    EXPECT_TRUE(dialog.OnOK());
    const DiurnalParams p = dialog.Params();
    // The typed text has come back as the same day number that the databases hold.
    EXPECT_DOUBLE_EQ(p.typedDate, day);
    EXPECT_DOUBLE_EQ(p.tolerance, 90);
    EXPECT_EQ(p.bases, QStringList{base->GetDataBase()->GetDbPath()});
}

TEST_F(DiurnalRun, MeterReadingsToMilligalsByATableInAnotherDatabase)
{
    // The table's points are out of order and spread over two lines, so they have to be gathered
    // from every line and sorted by reading before use.
    CChildFrame* table = OpenDb(QStringLiteral("Calibration.zdb"), {"Reading", "mGal"},
                                {{{2000, 1000}, {2050.3, 1024.7}}, {{3000}, {3077.1}}});
    // The readings cover a table point, a value between two points, the table's last point, one
    // beyond it and a null.
    CChildFrame* survey = OpenDb(QStringLiteral("Grav.zdb"), {"Station", "Reading"},
                                 {{{1, 2, 3, 4, 5}, {1000, 1500, 3000, 3500, N}}});
    ZrDataBase& db = *survey->GetDataBase();
    ProcCall call = CallOf(survey, "GravityGravityCorDialog");
    call.databases = {&db, table->GetDataBase()};
    CalibrationParams proposed;
    // Records the proposal and accepts it unchanged, so the run below rests on what was found by
    // column name.
    SetCalibrationAnswer([&](CalibrationParams& p) {
        proposed = p;
        return true;
    });
    ASSERT_EQ(ProcessingRegistry::Resolve(*call.function)(call), 0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_EQ(proposed.table, table->GetDataBase()->GetDbPath());
    EXPECT_EQ(proposed.tableReading, QStringLiteral("Reading"));
    EXPECT_EQ(proposed.tableValue, QStringLiteral("mGal"));
    EXPECT_EQ(proposed.reading, QStringLiteral("Reading"));
    const std::vector<double> out = Column(db, 0, QStringLiteral("Reading_mGal"));
    ASSERT_EQ(out.size(), 5u);
    // Compared with EXPECT_EQ, as a reading on a table point must give the tabled value without
    // rounding from interpolation.
    EXPECT_EQ(out[0], 1024.7); // exact at the table's points
    // 1500 lies halfway between 1000 and 2000, giving 1537.5 mGal.
    EXPECT_DOUBLE_EQ(out[1], (1024.7 + 2050.3) / 2);
    EXPECT_EQ(out[2], 3077.1);
    // 3500 is past the last point at 3000. The table is not extended, so the result is null.
    EXPECT_EQ(out[3], N); // beyond the table
    EXPECT_EQ(out[4], N);
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(db.GetChannelIndex(QStringLiteral("Reading_mGal")), head));
    EXPECT_EQ(head.unit, QStringLiteral("mGal"));

    // A table of one point is refused, naming it; nothing changes.
    CChildFrame* bad = OpenDb(QStringLiteral("OnePoint.zdb"), {"Reading", "mGal"}, {{{1000}, {1024.7}}});
    // Taken after the first run, so it includes the Reading_mGal column that run added.
    const auto before = Snapshot(db);
    call.databases = {&db, bad->GetDataBase()};
    // Replaces the first answer. The output gets a new name, so the column already written isn't
    // in the way and the table alone is at fault.
    SetCalibrationAnswer([&](CalibrationParams& p) {
        p.table = bad->GetDataBase()->GetDbPath();
        p.output = QStringLiteral("G");
        return true;
    });
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_EQ(ProcessingRegistry::Resolve(*call.function)(call), -1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QStringLiteral("OnePoint")));
    EXPECT_EQ(Snapshot(db), before);

    // The dialog lists the other databases and their columns.
    call.databases = {&db, table->GetDataBase()};
    CDlgMeterCalibration dialog(&db, DiurnalBaseCandidates(call), ProposedCalibrationParams(db, call));
    // Two databases are given but only one is listed: the survey itself is not offered as its own
    // table.
    EXPECT_EQ(dialog.TableCombo()->count(), 1);
    EXPECT_EQ(dialog.TableValueCombo()->currentText(), QStringLiteral("mGal"));
    EXPECT_TRUE(dialog.OnOK());
}

// The sample project: the flight (the survey's own readings as one line)
// comes before the base station in the tree, yet the base is proposed, as
// its readings cover the survey's time with room either side; the
// correction then reaches every reading.
TEST_F(DiurnalRun, SampleProjectProposesTheBaseWhoseTimesCoverTheSurvey)
{
    CChildFrame* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    ZrDataBase& db = *survey->GetDataBase();
    QString error;
    const QString flightPath = QFileInfo(folder + QStringLiteral("MagFlight.zdb")).absoluteFilePath();
    const QString basePath = QFileInfo(folder + QStringLiteral("MagBase.zdb")).absoluteFilePath();
    // The flight is made from the survey's file on disk, so its times are the survey's own and it
    // competes with the real base.
    ASSERT_TRUE(zr::WriteSampleFlight(db.GetDbPath(), flightPath, error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteSampleMagBase(basePath, error)) << error.toStdString();
    CChildFrame* flight = Open(flightPath);
    CChildFrame* base = Open(basePath);
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(base, nullptr);
    DiurnalParams proposed;
    // The flight comes before the base in the list, so taking the first candidate would fail the
    // check below. The answer changes nothing, so the correction runs purely on the proposals.
    ASSERT_EQ(RunDiurnal(survey, "MagneticCorBaseDialog", {&db, flight->GetDataBase(), base->GetDataBase()},
                         [&](DiurnalParams& p) { proposed = p; }),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_EQ(proposed.bases, QStringList{base->GetDataBase()->GetDbPath()});
    EXPECT_EQ(proposed.baseField, QStringLiteral("Mag"));
    for (int l = 0; l < db.GetLineCount(); ++l) {
        const std::vector<double> out = Column(db, l, QStringLiteral("Mag_DC"));
        // Without this an empty column would pass the next check, as it holds no nulls to count.
        ASSERT_FALSE(out.empty());
        // A null here would mean a sample outside the base's span or in a gap wider than the
        // proposed tolerance.
        EXPECT_EQ(std::count(out.begin(), out.end(), N), 0) << l;
    }
}

} // namespace
