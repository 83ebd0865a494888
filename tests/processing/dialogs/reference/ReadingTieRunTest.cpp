// Readings tied to a base run through their registry functions on databases
// in windows: gravity drift between base occupations marked by name or flag
// (across a month end, on the sample gravity survey too), the drift between
// two typed base readings, absolute gravity by a tie, a station's clock moved
// by the longitude difference, the refusals that leave the database as it
// was, and the dialog's entries.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "processing/dialogs/reference/CDlgReadingTie.h"
#include "processing/dialogs/reference/TieJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"
#include "tools/ZrSampleBaseStations.h"

namespace {

using namespace pftest;

// Dates go into the test columns as the day value that ProcessTools itself makes, so no test
// depends on how a day is coded. A failed conversion fails the test but still returns, so the test
// runs on with whatever v holds.
double RtDay(int y, int m, int d)
{
    double v = 0;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v));
    return v;
}

// Joins a day value and decimal hours into one key in seconds, the form in which TieParams keeps
// the typed base times. Because the day is part of the key, 22:00 and 02:00 on the next day are
// four hours apart in the right order.
double RtSeconds(double date, double hours)
{
    double s = 0;
    EXPECT_TRUE(ProcessTools::GetDateTimeKey(date, hours, s));
    return s;
}

// Runs a tie the way the menu would, but with a callback in place of the user's entries. RunTie
// installs the callback and TearDown removes it.
class ReadingTieRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        // The answer outlives RunTie, and the callbacks in it may hold references to locals of the
        // test body. Clearing it here keeps a later test from calling into variables that are
        // gone.
        SetTieAnswer({});
        ProfileFilterFrame::TearDown();
    }

    // Returns what the registry function returns: the tests expect 0 for a finished run and -1 for
    // a refused one. If proposed is given, it receives the entries as they were offered, before
    // set changes them.
    int RunTie(CChildFrame* w, const char* function, const std::function<void(TieParams&)>& set,
               TieParams* proposed = nullptr)
    {
        // The callback is copied in, but proposed is kept as a plain pointer, so its target must
        // live as long as this answer can still be called.
        SetTieAnswer([set, proposed](TieParams& p) {
            if (proposed)
                *proposed = p;
            set(p);
            return true;
        });
        // A name the registry does not know gives -2, which no test expects, so a mistyped
        // function name cannot pass for a refusal.
        ProcCall call = CallOf(w, function);
        if (!call.function)
            return -2;
        return ProcessingRegistry::Resolve(*call.function)(call);
    }
};

// A loop from the base "1" at 22:00 on 28 February 2023 to the base again at
// 02:00 on 1 March; the meter drifts 0.05 mGal an hour, so each reading is
// 100 + its anomaly + 0.05 × hours since the first base reading. A reading
// after the last base occupation has no drift known.
TEST_F(ReadingTieRun, DriftBetweenBaseOccupationsIsRemovedExactlyAcrossAMonthEnd)
{
    // 2023 is not a leap year, so these two days follow each other and 00:30 on the second is 2.5
    // hours after 22:00 on the first.
    const double f28 = RtDay(2023, 2, 28), m1 = RtDay(2023, 3, 1);
    const std::vector<double> dates = {f28, f28, f28, m1, m1, m1, m1};
    const std::vector<double> hours = {22.0, 23.0, 23.5, 0.5, 1.0, 2.0, 3.0};
    const std::vector<double> anomaly = {0, 5, -3, 2.5, 7, 0, 1};
    const std::vector<double> elapsed = {0, 1, 1.5, 2.5, 3, 4, 5};
    std::vector<double> readings;
    // For example, the fourth reading is 100 + 2.5 + 0.05 × 2.5 = 102.625 and has to come out as
    // 102.5.
    for (std::size_t i = 0; i < anomaly.size(); ++i)
        readings.push_back(100 + anomaly[i] + 0.05 * elapsed[i]);
    // Station 1 and flag 1 stand on the same two rows, the first and the sixth, so both ways of
    // marking must find the same drift: 0.2 mGal in 4 hours. The seventh row lies an hour after
    // the last base occupation.
    CChildFrame* w = OpenBuilt({"Station", "BaseFlag", "Date", "Time", "Reading"},
                               {{{1, 2, 3, 4, 5, 1, 6}, {1, 0, 0, 0, 0, 1, 0}, dates, hours, readings}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    struct Case {
        bool byFlag;
        const char* output;
    };
    // The order of the two cases matters: the proposals checked below expect the run by name to
    // have come first. Each case writes its own column, so the second does not overwrite the
    // first.
    for (const Case& c : {Case{false, "ByName"}, Case{true, "ByFlag"}}) {
        SCOPED_TRACE(c.output);
        TieParams proposed;
        ASSERT_EQ(RunTie(w, "GravityZeroDriftDialog",
                         [&](TieParams& p) {
                             p.byFlag = c.byFlag;
                             p.baseName = QStringLiteral("1");
                             p.output = QString::fromLatin1(c.output);
                         },
                         &proposed),
                  0)
            << zr::ZrUiScript::ShownMessages().join('|').toStdString();
        EXPECT_EQ(proposed.stationColumn, QStringLiteral("Station"));
        EXPECT_EQ(proposed.baseName, QStringLiteral("1")); // the first sample's station
        EXPECT_EQ(proposed.flagColumn, QStringLiteral("BaseFlag"));
        EXPECT_EQ(proposed.reading, QStringLiteral("Reading"));
        // The second run is offered what the first was given.
        EXPECT_FALSE(proposed.byFlag);
        // The first run is offered a name built from the reading column; the second is offered the
        // output name that the first one was given.
        EXPECT_EQ(proposed.output, c.byFlag ? QStringLiteral("ByName") : QStringLiteral("Reading_DR"));
        const std::vector<double> out = Column(db, 0, QString::fromLatin1(c.output));
        ASSERT_EQ(out.size(), 7u);
        // The loop stops before the last row, which has no base reading after it and must hold the
        // null marker exactly.
        for (std::size_t i = 0; i + 1 < out.size(); ++i)
            EXPECT_NEAR(out[i], 100 + anomaly[i], 1e-9) << i;
        EXPECT_EQ(out.back(), N);
    }
}

// The sample gravity survey: four daily loops from the base B0, named in the
// text column Station and flagged in Base. Marked either way, the base
// readings come out equal to the first one, and both ways agree.
TEST_F(ReadingTieRun, SampleGravitySurveyByStationNameOrFlag)
{
    const QString path = QFileInfo(folder + QStringLiteral("GravSurvey.zdb")).absoluteFilePath();
    QString error;
    ASSERT_TRUE(zr::WriteSampleGravSurvey(path, error)) << error.toStdString();
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    TieParams proposed;
    // Only the output name is changed, so this run also shows that the proposed columns and base
    // name are enough to tie the survey as it stands.
    ASSERT_EQ(RunTie(w, "GravityZeroDriftDialog", [](TieParams& p) { p.output = QStringLiteral("ByName"); },
                     &proposed),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_FALSE(proposed.byFlag);
    EXPECT_EQ(proposed.baseName, QStringLiteral("B0"));
    EXPECT_EQ(proposed.date, QStringLiteral("Date"));
    // The second run changes the marking and the output only; its other entries are left as
    // proposed. A separate column keeps the first result for the comparison.
    ASSERT_EQ(RunTie(w, "GravityZeroDriftDialog",
                     [](TieParams& p) {
                         p.byFlag = true;
                         p.output = QStringLiteral("ByFlag");
                     }),
              0);
    // The survey starts at the base, so the first reading of the first line is the level that the
    // later base occupations are brought to.
    const double first = Column(db, 0, QStringLiteral("Reading")).front();
    for (int l = 0; l < db.GetLineCount(); ++l) {
        const std::vector<double> byName = Column(db, l, QStringLiteral("ByName"));
        // Compared without a tolerance: the same base occupations must lead to the same
        // arithmetic, whichever way they were marked.
        EXPECT_EQ(byName, Column(db, l, QStringLiteral("ByFlag")));
        // Each line starts and ends at the base. Testing against the first reading of the whole
        // survey, not of the line, shows that the drift is also removed from one line to the next.
        EXPECT_NEAR(byName.front(), first, 1e-9) << l;
        EXPECT_NEAR(byName.back(), first, 1e-9) << l;
    }
}

// The meter rises from 500 at 22:00 to 500.4 at 02:00, so 0.1 mGal is taken off for each hour
// since the first base reading: 600.1 at 23:00 and 600.2 at midnight both become 600.
TEST_F(ReadingTieRun, BaseComparisonRemovesTheDriftBetweenTwoTypedBaseReadings)
{
    const double f28 = RtDay(2023, 2, 28), m1 = RtDay(2023, 3, 1);
    CChildFrame* w = OpenBuilt({"Date", "Time", "Gravity"},
                               {{{f28, m1, m1, m1}, {23.0, 0.0, 2.0, 3.0}, {600.1, 600.2, 700.4, 650}}});
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunTie(w, "MarineGravityCorDlg",
                     [&](TieParams& p) {
                         p.firstTime = RtSeconds(f28, 22.0);
                         p.firstReading = 500;
                         p.secondTime = RtSeconds(m1, 2.0);
                         p.secondReading = 500.4; // 0.1 mGal an hour
                     }),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    const std::vector<double> out = Column(db, 0, QStringLiteral("Gravity_DR"));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0], 600, 1e-9);
    EXPECT_NEAR(out[1], 600, 1e-9);
    // This reading is taken at the very time of the second base reading. The end of the interval
    // still counts as inside, so the full 0.4 is removed.
    EXPECT_NEAR(out[2], 700, 1e-9);
    EXPECT_EQ(out[3], N); // after the second base reading
}

// The result is the base value plus the difference from the base reading: 979800.25 + (612.5 -
// 500) = 979912.75. A null reading stays null, and a reading equal to the base reading gives the
// base value itself.
TEST_F(ReadingTieRun, AbsoluteGravityByATieToTheBase)
{
    CChildFrame* w = OpenBuilt({"Gravity"}, {{{612.5, N, 500}}});
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunTie(w, "MarineAbsGravityDlg",
                     [](TieParams& p) {
                         p.baseReading = 500;
                         p.baseValue = 979800.25;
                     }),
              0);
    // These numbers have exact binary forms, so the column can be compared for equality without a
    // tolerance.
    EXPECT_EQ(Column(db, 0, QStringLiteral("Gravity_Abs")), std::vector<double>({979912.75, N, 979800.25}));
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(db.GetChannelIndex(QStringLiteral("Gravity_Abs")), head));
    EXPECT_EQ(head.unit, QStringLiteral("mGal"));
}

// A station 15° west of the survey: its clock moves one hour earlier; with a
// date the day follows across midnight, without one a reading that would
// cross midnight is refused and nothing is written.
TEST_F(ReadingTieRun, StationClockMovedByTheLongitudeDifference)
{
    const double f28 = RtDay(2023, 2, 28), m1 = RtDay(2023, 3, 1);
    // Moved back one hour, 00:30 on 1 March becomes 23:30 on 28 February, while 10:00 becomes
    // 09:00 on the same day. One row therefore changes its date and the other keeps it.
    CChildFrame* dated = OpenBuilt({"Date", "Time", "Mag"}, {{{m1, m1}, {0.5, 10.0}, {1, 2}}});
    ZrDataBase& db = *dated->GetDataBase();
    TieParams proposed;
    // 105 - 120 = -15 degrees, and at 15 degrees an hour that is one hour earlier.
    const auto shift = [](TieParams& p) {
        p.stationLongitude = 105;
        p.surveyLongitude = 120;
    };
    ASSERT_EQ(RunTie(dated, "MarineLonTransDlg", shift, &proposed), 0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_EQ(proposed.output, QStringLiteral("Time_LT"));
    EXPECT_EQ(proposed.output2, QStringLiteral("Date_LT"));
    const std::vector<double> t = Column(db, 0, QStringLiteral("Time_LT"));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0], 23.5, 1e-9);
    EXPECT_NEAR(t[1], 9.0, 1e-9);
    EXPECT_EQ(Column(db, 0, QStringLiteral("Date_LT")), std::vector<double>({f28, m1}));

    struct Case {
        std::vector<double> hours;
        bool refused;
    };
    // Without a date, 01:30 can still move to 00:30, but 00:30 would become -0.5 hours. The single
    // bad row refuses the whole run, although the 10:00 row could be moved.
    for (const Case& c : {Case{{10.0, 1.5}, false}, Case{{10.0, 0.5}, true}}) {
        CChildFrame* w = OpenBuilt({"Time", "Mag"}, {{c.hours, {1, 2}}});
        ZrDataBase& plain = *w->GetDataBase();
        // The snapshot is taken before the run, so the comparison covers the existing data as well
        // as the missing output column.
        const auto before = Snapshot(plain);
        if (c.refused)
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
        ASSERT_EQ(RunTie(w, "MarineLonTransDlg", shift), c.refused ? -1 : 0);
        if (c.refused) {
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String("midnight")));
            EXPECT_EQ(Snapshot(plain), before);
            EXPECT_LT(plain.GetChannelIndex(QStringLiteral("Time_LT")), 0);
        } else {
            EXPECT_EQ(Column(plain, 0, QStringLiteral("Time_LT")), std::vector<double>({9.0, 0.5}));
        }
    }
}

// The base is occupied only once, so no drift rate can be worked out between two readings. The run
// must end with -1 and a message, and must not write a partly filled column.
TEST_F(ReadingTieRun, TooFewBaseReadingsAreRefusedAndTheDatabaseStaysAsItWas)
{
    const double day = RtDay(2024, 5, 6);
    CChildFrame* w = OpenBuilt({"Station", "Date", "Time", "Reading"},
                               {{{1, 2, 3}, {day, day, day}, {8.0, 9.0, 10.0}, {100, 101, 102}}});
    ZrDataBase& db = *w->GetDataBase();
    const auto before = Snapshot(db);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_EQ(RunTie(w, "GravityZeroDriftDialog", [](TieParams& p) { p.baseName = QStringLiteral("1"); }), -1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String("two base readings")))
        << zr::ZrUiScript::ShownMessages().back().toStdString();
    EXPECT_EQ(Snapshot(db), before);

    // Typed base readings holding the null marker (a finite number) are no
    // readings either.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    // The reading column and both times are valid here, which leaves the null base readings as the
    // only reason for the refusal.
    EXPECT_EQ(RunTie(w, "MarineGravityCorDlg",
                     [&](TieParams& p) {
                         p.reading = QStringLiteral("Reading");
                         p.firstTime = RtSeconds(day, 8.0);
                         p.firstReading = N;
                         p.secondTime = RtSeconds(day, 10.0);
                         p.secondReading = N;
                     }),
              -1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String("two base readings")))
        << zr::ZrUiScript::ShownMessages().back().toStdString();
    EXPECT_EQ(Snapshot(db), before);
}

// The dialogs are built directly from the proposed entries and OnOK is called by hand, so each
// check is seen without running the tie behind it.
TEST_F(ReadingTieRun, DialogsProposeAndCheckTheirEntries)
{
    const double day = RtDay(2024, 5, 6);
    // The first row belongs to station 7, so 7 is proposed as the base name and not the lowest
    // number.
    CChildFrame* w = OpenBuilt({"Station", "Date", "Time", "Reading"},
                               {{{7, 2, 7}, {day, day, day}, {8.0, 9.0, 10.0}, {100, 101, 102}}});
    ZrDataBase& db = *w->GetDataBase();
    ProcCall call = CallOf(w, "GravityZeroDriftDialog");
    CDlgReadingTie drift(&db, ProposedTieParams(db, call, TieKind::Drift));
    EXPECT_EQ(drift.StationCombo()->currentText(), QStringLiteral("Station"));
    EXPECT_EQ(drift.BaseNameEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(drift.OutputEdit()->text(), QStringLiteral("Reading_DR"));
    // The flag column can be chosen only while the base is marked by flag; the second entry of the
    // mark list switches to that.
    EXPECT_FALSE(drift.FlagCombo()->isEnabled());
    drift.MarkCombo()->setCurrentIndex(1);
    EXPECT_TRUE(drift.FlagCombo()->isEnabled());
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_FALSE(drift.OnOK()); // no column is named like a flag
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QLatin1String("flag column")));
    // The check asks for a chosen column and not for a fitting name, so even Station is accepted
    // as the flag column.
    drift.FlagCombo()->setCurrentIndex(drift.FlagCombo()->findText(QStringLiteral("Station")));
    EXPECT_TRUE(drift.OnOK());
    EXPECT_TRUE(drift.Params().byFlag);

    call = CallOf(w, "MarineGravityCorDlg");
    CDlgReadingTie comparison(&db, ProposedTieParams(db, call, TieKind::BaseComparison));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_FALSE(comparison.OnOK()); // no base reading times yet
    // The typed time may leave out the seconds, as here, or give them, as in the next entry.
    // Written back as text it has seconds again.
    comparison.FirstTimeEdit()->setText(QStringLiteral("2024-05-06 07:30"));
    comparison.SecondTimeEdit()->setText(QStringLiteral("2024-05-06 18:00:00"));
    comparison.SecondReadingEdit()->setText(QStringLiteral("0.5"));
    EXPECT_TRUE(comparison.OnOK());
    const TieParams p = comparison.Params();
    EXPECT_DOUBLE_EQ(p.firstTime, RtSeconds(day, 7.5));
    EXPECT_DOUBLE_EQ(p.secondTime, RtSeconds(day, 18.0));
    EXPECT_EQ(TieDateTimeText(p.firstTime), QStringLiteral("2024-05-06 07:30:00"));

    call = CallOf(w, "MarineLonTransDlg");
    CDlgReadingTie shift(&db, ProposedTieParams(db, call, TieKind::LongitudeShift));
    EXPECT_EQ(shift.Output2Edit()->text(), QStringLiteral("Date_LT"));
    // 400 degrees is not a longitude, so OK is refused. The dialog stays usable, and the same
    // object accepts 120 afterwards.
    shift.SurveyLongitudeEdit()->setText(QStringLiteral("400"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    EXPECT_FALSE(shift.OnOK());
    shift.SurveyLongitudeEdit()->setText(QStringLiteral("120"));
    EXPECT_TRUE(shift.OnOK());
}

} // namespace
