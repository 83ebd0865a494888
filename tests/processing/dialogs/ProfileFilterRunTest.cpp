// The profile filters run through their registry function on databases in
// windows: the output columns, their values against the kernels, the curves
// beside their inputs, refusals, cancels and the remembered inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "database/profile/CDlgChartView.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "processing/dialogs/LineJobRunner.h"
#include "processing/dialogs/ProfileFilterJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

// A channel counts as drawn once one curve group of the pane holds it, whichever group that is, so
// the tests need not know how the pane sorts its curves into groups.
bool PaneHolds(CDlgChartView* pane, int channel)
{
    for (const ProfileCurveGroup& g : pane->Groups())
        if (g.Holds(channel))
            return true;
    return false;
}

std::vector<double> Filtered(const std::function<bool(std::span<const double>, std::span<double>)>& kernel,
                             const std::vector<double>& in)
{
    // The output starts full of N, so a sample the kernel leaves unwritten stays recognisable. A
    // kernel that returns false fails the test here, but the vector is still returned and the
    // caller's comparison runs as well.
    std::vector<double> out(in.size(), N);
    EXPECT_TRUE(kernel(in, out));
    return out;
}

class ProfileFilterRun : public ProfileFilterFrame {};

TEST_F(ProfileFilterRun, MovingAverageOnTheSurveyAddsMagMA11DrawnBesideMag)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    CDlgChartView* pane = w->ProfilePane(1);
    ASSERT_NE(pane, nullptr);
    // The curve has to be in the pane before the run: the output is expected only in panes that
    // already show its input at that time.
    pane->AddChannelCurve(mag);

    ProfileFilterParams proposed;
    ASSERT_EQ(Run(w, "MovingAverageDlg",
                  [&](ProfileFilterParams& p) {
                      // The copy is taken before the fields are changed, so the checks after the
                      // run see what the dialog offered. The output name is left alone, and the
                      // lookup of Mag_MA11 below relies on that proposal.
                      proposed = p;
                      p.window = 11;
                      p.scope = zrtool::kAllLines;
                  }),
              0);
    // The dialog proposed the survey's field column and its default name.
    EXPECT_EQ(proposed.input, QStringLiteral("Mag"));
    EXPECT_EQ(proposed.output, QStringLiteral("Mag_MA11"));

    const int out = db.GetChannelIndex(QStringLiteral("Mag_MA11"));
    ASSERT_GE(out, 0);
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(out, head));
    EXPECT_EQ(head.unit, QStringLiteral("nT"));
    for (int l : {0, 7, db.GetLineCount() - 1}) {
        SCOPED_TRACE(l);
        // The kernel gets one line's samples at a time, so a run that let the window reach across
        // a line boundary would differ at the line ends. The comparison is exact because both
        // sides should go through the same arithmetic.
        const auto expected = Filtered(
            [](std::span<const double> in, std::span<double> o) { return MovingAverage(in, 11, o); },
            Column(db, l, mag));
        EXPECT_EQ(Column(db, l, out), expected);
    }
    EXPECT_TRUE(PaneHolds(pane, mag));
    EXPECT_TRUE(PaneHolds(pane, out));
    // Panes that do not show Mag get nothing.
    for (int row = 2; w->ProfilePane(row); ++row)
        EXPECT_FALSE(PaneHolds(w->ProfilePane(row), out)) << row;
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

TEST_F(ProfileFilterRun, ArrayColumnIsFilteredElementByElement)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    CDlgChartView* pane = w->ProfilePane(1);
    ASSERT_NE(pane, nullptr);
    // A single element is drawn on purpose. The end of the test expects all ten output elements in
    // this pane, so one visible element has to bring in the whole output array.
    pane->AddChannelCurve(db.GetChannelIndex(QStringLiteral("Sensor[2]")));
    ASSERT_EQ(Run(w, "ArMovingAverageDlg",
                  [](ProfileFilterParams& p) {
                      EXPECT_EQ(p.input, QStringLiteral("Sensor"));
                      p.window = 5;
                      p.output = QStringLiteral("Sensor_MA5");
                      p.scope = zrtool::kCurrentLine;
                  }),
              0);
    std::vector<int> in, out;
    db.GetArChannelIndex(QStringLiteral("Sensor"), in);
    db.GetArChannelIndex(QStringLiteral("Sensor_MA5"), out);
    // Both sizes are asserted before the loop, which uses one index for the two vectors; a shorter
    // output would otherwise be read past its end.
    ASSERT_EQ(in.size(), 10u);
    ASSERT_EQ(out.size(), 10u);
    const int current = db.GetIndex();
    for (std::size_t e = 0; e < in.size(); ++e) {
        SCOPED_TRACE(e);
        // Element names count from 1 while the vectors count from 0: e = 0 belongs to
        // Sensor_MA5[1] and e = 9 to Sensor_MA5[10].
        EXPECT_EQ(db.GetChannelName(out[e]), QStringLiteral("Sensor_MA5[%1]").arg(e + 1));
        const auto expected = Filtered(
            [](std::span<const double> i, std::span<double> o) { return MovingAverage(i, 5, o); },
            Column(db, current, in[e]));
        EXPECT_EQ(Column(db, current, out[e]), expected);
    }
    // The pane that shows an element of the input shows the output array.
    for (int c : out)
        EXPECT_TRUE(PaneHolds(pane, c)) << c;
    // Only the current line was filtered.
    const int other = current == 0 ? 1 : 0;
    // ASSERT stops at the first wrong sample; EXPECT could report up to 2,000 failures for one
    // mistake.
    for (double v : Column(db, other, out[0]))
        ASSERT_EQ(v, N);
}

// Each filter writes what its kernel gives for the same samples, nulls kept.
TEST_F(ProfileFilterRun, EachFilterWritesItsKernelsResultAndKeepsNullGaps)
{
    std::vector<double> x, y, mag;
    // X advances 10 m per sample and Y stays put, so the distance along the line is exactly 10 *
    // i. The sine on top of the slope gives the filters something to smooth.
    for (int i = 0; i < 40; ++i) {
        x.push_back(1000.0 + 10.0 * i);
        y.push_back(2000.0);
        mag.push_back(50000.0 + 3.0 * i + 20.0 * std::sin(i * 0.7));
    }
    // The gap is two samples wide and well inside the line, so there are good samples on both
    // sides of it for the checks on 11 and 14.
    mag[12] = N;
    mag[13] = N;
    CChildFrame* w = OpenBuilt({"X", "Y", "Mag"}, {{x, y, mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The windows in metres, and the spline and regional cases, depend on distance, so the
    // position columns must be set before the runs.
    db.SetXIndex(0);
    db.SetYIndex(1);
    // Worked out by hand rather than read from the database, so the expected values do not depend
    // on how the run derives its distances. Two of the kernels below capture this vector by
    // reference, and it has to outlive the case table.
    std::vector<double> distance;
    for (int i = 0; i < 40; ++i)
        distance.push_back(10.0 * i);

    // One run and its expectation: `set` plays the user in the dialog, `output` is the column to
    // read back, and `kernel` computes from the raw samples what that column should hold.
    struct Case {
        const char* function;
        std::function<void(ProfileFilterParams&)> set;
        const char* output;
        std::function<bool(std::span<const double>, std::span<double>)> kernel;
    };
    const Case cases[] = {
        // The output left as proposed follows the window.
        {"MovingAverageDlg", [](ProfileFilterParams& p) { p.window = 7; }, "Mag_MA7",
         [](std::span<const double> in, std::span<double> out) { return MovingAverage(in, 7, out); }},
        // 60 m at an even 10 m: the 7 samples within 30 m either side.
        {"MovingAverageDlg",
         [](ProfileFilterParams& p) {
             // The metres fields are set before the name is asked for, because the name is built
             // from the parameters as they stand: in the other order the result would not be
             // Mag_MA60m.
             p.windowInMetres = true;
             p.windowMetres = 60;
             p.output = ProfileFilterOutputName(p);
         },
         "Mag_MA60m", [](std::span<const double> in, std::span<double> out) { return MovingAverage(in, 7, out); }},
        {"CurveSmoothDlg",
         [](ProfileFilterParams& p) {
             p.window = 9;
             p.order = 3;
             p.passes = 2;
             p.output = ProfileFilterOutputName(p);
         },
         "Mag_SG9",
         [](std::span<const double> in, std::span<double> out) { return SavitzkyGolay(in, 9, 3, 2, out); }},
        {"CurveSmoothDlg",
         [](ProfileFilterParams& p) {
             // The same 60 m as above, so again 3 samples either side and a window of 7 for the
             // kernel.
             p.windowInMetres = true;
             p.windowMetres = 60;
             p.order = 2;
             p.passes = 1;
             p.output = ProfileFilterOutputName(p);
         },
         "Mag_SG60m",
         [](std::span<const double> in, std::span<double> out) { return SavitzkyGolay(in, 7, 2, 1, out); }},
        // The factor counts in samples: times the cube of the 10 m spacing.
        {"SplineFilterDlg",
         [](ProfileFilterParams& p) {
             p.factor = 2;
             p.output = ProfileFilterOutputName(p);
         },
         "Mag_SP2",
         [&](std::span<const double> in, std::span<double> out) {
             // The spacing is 10 m, its cube 1000, so a factor of 2 in the dialog reaches the
             // kernel as 2000 when distances are in metres.
             return SmoothingSpline(distance, in, 2.0 * 1000.0, out);
         }},
        {"RegiAnomalyDlg",
         [](ProfileFilterParams& p) {
             p.order = 2;
             p.output = ProfileFilterOutputName(p);
             // This filter writes two columns. The flag asks for the second one's name, which
             // comes out as Mag_Res2 and is read after the loop.
             p.output2 = ProfileFilterOutputName(p, true);
         },
         "Mag_Reg2",
         [&](std::span<const double> in, std::span<double> out) {
             return RegionalPolynomial(distance, in, 2, out);
         }},
    };
    // The cases run one after another on the same database, and each writes a column of its own.
    // Mag itself is never an output, so all of them start from the same samples.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ASSERT_EQ(Run(w, c.function, c.set), 0);
        const auto expected = Filtered(c.kernel, mag);
        const auto got = Column(db, 0, QString::fromUtf8(c.output));
        ASSERT_EQ(got.size(), expected.size());
        // The tolerance is relative with a floor: at values near 50000 it allows about 5e-5, and
        // for values below 1 in size it stays at 1e-9.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << i;
        // The gap must come through at its own width. Samples 12 and 13 may not be filled in, and
        // their neighbours 11 and 14 may not be lost because their windows touch the gap.
        EXPECT_EQ(got[12], N);
        EXPECT_EQ(got[13], N);
        EXPECT_NE(got[11], N);
        EXPECT_NE(got[14], N);
    }
    // The residual is the data less the regional field.
    const auto regional = Column(db, 0, QStringLiteral("Mag_Reg2"));
    // Both columns come from the last case, so they belong to the same run and can be subtracted
    // sample by sample.
    const auto residual = Column(db, 0, QStringLiteral("Mag_Res2"));
    for (std::size_t i = 0; i < mag.size(); ++i) {
        // At a gap the subtraction would treat the null as a number, so the residual has to be
        // null there as well.
        if (mag[i] == N)
            EXPECT_EQ(residual[i], N);
        else
            EXPECT_NEAR(residual[i], mag[i] - regional[i], 1e-9);
    }
}

TEST_F(ProfileFilterRun, TrackFittingSmoothsXAndYAlongTheFiducial)
{
    std::vector<double> x, y;
    for (int i = 0; i < 30; ++i) {
        // A steady 5 m per sample with a zigzag of 0.4 m: even samples fall short, odd ones run
        // ahead.
        x.push_back(5.0 * i + (i % 2 ? 0.4 : -0.4));
        // The offsets repeat as -0.6, 0.3, 0.3, which add up to zero, so the track wavers about y
        // = 100 without drifting.
        y.push_back(100.0 + (i % 3 ? 0.3 : -0.6));
    }
    CChildFrame* w = OpenBuilt({"X", "Y"}, {{x, y}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetXIndex(0);
    db.SetYIndex(1);
    ProfileFilterParams proposed;
    ASSERT_EQ(Run(w, "MarineTrackFittingDlg",
                  [&](ProfileFilterParams& p) {
                      // Just the factor is changed. Both output names stay as proposed, and X_Fit
                      // and Y_Fit are looked up under those defaults below.
                      proposed = p;
                      p.factor = 3;
                  }),
              0);
    EXPECT_EQ(proposed.input, QStringLiteral("X"));
    EXPECT_EQ(proposed.inputY, QStringLiteral("Y"));
    // The spline runs over the sample number and not over distance, which would itself be made
    // from the jittering positions. The step is 1, so the factor 3 goes to the kernel unscaled.
    std::vector<double> t;
    for (int i = 0; i < 30; ++i)
        t.push_back(i);
    const auto spline = [&](std::span<const double> in, std::span<double> out) {
        return SmoothingSpline(t, in, 3.0, out);
    };
    // The two coordinates are fitted separately, each against the same t and with the same factor.
    EXPECT_EQ(Column(db, 0, QStringLiteral("X_Fit")), Filtered(spline, x));
    EXPECT_EQ(Column(db, 0, QStringLiteral("Y_Fit")), Filtered(spline, y));
}

// Bad input: a message naming it and the database as it was.
TEST_F(ProfileFilterRun, BadInputIsToldByNameAndChangesNothing)
{
    // The lines differ in length, 15 samples and then 7, so a window of 9 or 11 fits the first but
    // not the second. That is why those cases expect the message to name L110.
    std::vector<double> seven(7, 1.0), wide(15, 2.0);
    CChildFrame* w = OpenBuilt({"X", "Y", "Mag", "Mag_MA3"}, {{wide, wide, wide, wide}, {seven, seven, seven, seven}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetXIndex(0);
    db.SetYIndex(1);
    // The protected column exists before the runs, so the first case meets an output that is there
    // but may not be overwritten.
    db.SetChannelProtect(db.GetChannelIndex(QStringLiteral("Mag_MA3")), 1);
    // A text column gives the spline case an input that exists but holds no numbers, which is a
    // different refusal from a missing name.
    ASSERT_GE(db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT), 0);

    struct Case {
        const char* name;
        const char* function;
        std::function<void(ProfileFilterParams&)> set;
        QString named; // the message names it
    };
    // Each case sets its own input and output. A refused run remembers nothing, so a case does not
    // inherit the bad values of the one before.
    const Case cases[] = {
        {"protected output", "MovingAverageDlg",
         [](ProfileFilterParams& p) {
             p.input = "Mag";
             p.window = 3;
             p.output = "Mag_MA3";
         },
         "Mag_MA3"},
        {"missing input", "MovingAverageDlg",
         [](ProfileFilterParams& p) {
             p.input = "Gone";
             p.output = "Gone_MA11";
         },
         "Gone"},
        {"missing array", "ArMovingAverageDlg",
         [](ProfileFilterParams& p) {
             p.input = "Sensor";
             p.output = "Sensor_MA11";
         },
         "Sensor"},
        {"text input", "SplineFilterDlg",
         [](ProfileFilterParams& p) {
             p.input = "Note";
             p.output = "Note_SP1";
         },
         "Note"},
        {"window longer than a line", "MovingAverageDlg",
         [](ProfileFilterParams& p) {
             p.input = "Mag";
             p.window = 9;
             p.output = "Mag_MA9";
         },
         "L110"},
        {"curve smoothing window longer than a line", "CurveSmoothDlg",
         [](ProfileFilterParams& p) {
             p.input = "Mag";
             p.window = 11;
             p.output = "Mag_SG11";
         },
         "L110"},
        {"metres window longer than a line", "MovingAverageDlg",
         [](ProfileFilterParams& p) {
             p.input = "Mag";
             p.windowInMetres = true;
             // The first line is 14 m long, so 500 m already fails there and the message names
             // L100 rather than the second line.
             p.windowMetres = 500;
             p.output = "Mag_MA500m";
         },
         "L100"},
        {"curve smoothing window in metres too short for its order", "CurveSmoothDlg",
         [](ProfileFilterParams& p) {
             p.input = "Mag";
             p.windowInMetres = true;
             // The samples are 1 m apart, and 1.5 m reaches 0.75 m to either side, short of the
             // next sample. That leaves one sample, where a curve of order 2 needs at least three.
             p.windowMetres = 1.5;
             p.order = 2;
             p.output = "Mag_SG1.5m";
         },
         "1.5 m"},
    };
    // X and Y of the first line make it 14 m long; the second line stands still.
    std::vector<double> along(15);
    for (int i = 0; i < 15; ++i)
        along[std::size_t(i)] = i;
    // This write goes straight to the channel, so it has to come before the snapshot; otherwise it
    // would look like a change made by the first refused run.
    db.GetLine(0)->GetChannel(0)->SetChannelData(along.data(), 15);

    // One snapshot serves all the cases. A change left behind by one of them would also show in
    // those that follow.
    const auto before = Snapshot(db);
    const QStringList names = Names(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records are cleared per case so that the count of exactly one message below concerns
        // this run alone.
        zr::ZrUiScript::ClearRecords();
        EXPECT_EQ(Run(w, c.function, c.set), -1);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown.front().contains(c.named)) << shown.front().toStdString();
        EXPECT_EQ(Names(db), names);
        EXPECT_EQ(Snapshot(db), before);
    }
}

// A line without samples neither refuses a run nor makes it fail: the
// other lines are filtered.
TEST_F(ProfileFilterRun, AnEmptyLineIsPassedOver)
{
    const std::vector<double> along = {0, 10, 20, 30, 40, 50, 60};
    const std::vector<double> zero(7, 0.0), mag = {1, 2, 9, 2, 1, 5, 3};
    // The empty line comes first, so a run that stopped at it would never reach the line with
    // data.
    CChildFrame* w = OpenBuilt({"X", "Y", "Mag"}, {LineData{}, {along, zero, mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetXIndex(0);
    db.SetYIndex(1);
    // Makes sure the line is really empty; with samples in it the test would pass without trying
    // anything.
    ASSERT_EQ(db.GetLine(0)->GetPointCount(), 0);
    // Neither case sets the output, so the names also show that the proposal follows a window
    // changed in the dialog. At 10 m spacing, 30 m takes in one sample either side, the same
    // window of 3, and one expected column serves both.
    const struct {
        const char* name;
        std::function<void(ProfileFilterParams&)> set;
        QString output;
    } cases[] = {
        {"samples", [](ProfileFilterParams& p) { p.window = 3; }, "Mag_MA3"},
        {"metres",
         [](ProfileFilterParams& p) {
             p.windowInMetres = true;
             p.windowMetres = 30;
         },
         "Mag_MA30m"},
    };
    const std::vector<double> expected = Filtered(
        [](std::span<const double> in, std::span<double> o) { return MovingAverage(in, 3, o); }, mag);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr::ZrUiScript::ClearRecords();
        ASSERT_EQ(Run(w, "MovingAverageDlg",
                      [&](ProfileFilterParams& p) {
                          p.input = "Mag";
                          p.scope = zrtool::kAllLines;
                          c.set(p);
                      }),
                  0)
            << zr::ZrUiScript::ShownMessages().join('|').toStdString();
        const int out = db.GetChannelIndex(c.output);
        ASSERT_GE(out, 0);
        EXPECT_EQ(Column(db, 1, out), expected);
        // The new column exists on the empty line too, but it must have no samples there.
        EXPECT_TRUE(Column(db, 0, out).empty());
    }
}

TEST_F(ProfileFilterRun, WindowInMetresWithoutPositionsIsRefused)
{
    CChildFrame* w = OpenBuilt({"Mag"}, {{{1, 2, 9, 2, 1, 5, 3}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The input is not set here: Mag is the only column, and the refusal has to come from the
    // missing positions. The single name checked afterwards shows that no output column was added
    // first.
    EXPECT_EQ(Run(w, "MovingAverageDlg",
                  [](ProfileFilterParams& p) {
                      p.windowInMetres = true;
                      p.windowMetres = 10;
                  }),
              -1);
    EXPECT_EQ(Names(db), QStringList{"Mag"});
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains("X and Y"));
}

TEST_F(ProfileFilterRun, WritingOntoTheInputIsAskedFirst)
{
    const std::vector<double> mag = {1, 2, 9, 2, 1, 5, 3};
    CChildFrame* w = OpenBuilt({"Mag"}, {{mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The output is typed in lower case although the column is called Mag. The two must be taken
    // for the same column, or the run would quietly add a second one.
    const auto onto = [](ProfileFilterParams& p) {
        p.input = "Mag";
        p.window = 3;
        p.output = "mag";
    };
    // The answer is queued before the run, since the question is asked and answered while the run
    // is under way.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_EQ(Run(w, "MovingAverageDlg", onto), -1);
    EXPECT_EQ(Column(db, 0, "Mag"), mag);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains("mag"));

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The first run was declined and left Mag untouched, so this one starts from the original
    // samples and its result can be compared with a filter of `mag`.
    EXPECT_EQ(Run(w, "MovingAverageDlg", onto), 0);
    EXPECT_EQ(Column(db, 0, "Mag"),
              Filtered([](std::span<const double> in, std::span<double> o) { return MovingAverage(in, 3, o); }, mag));
    // Still one column: the result replaced Mag and no separate "mag" appeared.
    EXPECT_EQ(db.GetChannelCount(), 1);
}

TEST_F(ProfileFilterRun, CancelLeavesTheColumnBitForBitAndEarlierEditsInPlace)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // An earlier result and an unsaved edit made before the run.
    ASSERT_EQ(Run(w, "MovingAverageDlg", [](ProfileFilterParams& p) { p.window = 11; }), 0);
    // The edit is not saved, so it exists in memory alone. Undoing the cancelled run by reading
    // the file again would lose it.
    db.GetLine(3)->GetChannel(db.GetChannelIndex(QStringLiteral("Mag")))->SetValue(5, 12345.5);
    // Taken after the first result and the edit, so it is the state that the cancelled run has to
    // give back.
    const auto before = Snapshot(db);
    const QStringList names = Names(db);

    // The job is built by hand because the test needs its poll hook, which the dialog route of Run
    // does not offer.
    ProfileFilterParams p = ProposedProfileFilterParams(db, *ProcessingRegistry::FindFunction("MovingAverageDlg"));
    p.window = 21;
    // The output is the column of the earlier run, now with a window of 21 instead of 11. Values
    // written before the cancel would therefore differ from the old ones and show in the snapshot.
    p.output = QStringLiteral("Mag_MA11");
    LineJob job = MakeProfileFilterJob(db, p, zrtool::LinesOfScope(db, zrtool::kAllLines), "Moving Average Filter");
    int polls = 0;
    // Cancels on the first poll. The hook captures `polls` by reference, so the counter must live
    // until RunLineJob returns.
    job.onPoll = [&](CDlgProgressVastel& progress) {
        if (++polls == 1)
            progress.OnCancel();
    };
    ProcCall call = CallOf(w, "MovingAverageDlg");
    EXPECT_EQ(RunLineJob(call, job), LineJobResult::Cancelled);
    EXPECT_EQ(Snapshot(db), before);
    EXPECT_EQ(Names(db), names);
    EXPECT_EQ(db.GetLine(3)->GetChannel(db.GetChannelIndex(QStringLiteral("Mag")))->GetValue(5), 12345.5);
    // Undoing the run must not clear the modified mark, or the earlier edit could be lost when the
    // window closes.
    EXPECT_TRUE(db.IsModified());
}

TEST_F(ProfileFilterRun, RememberedInputsComeBackOnTheNextOpen)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const ProcessingFunction& f = *ProcessingRegistry::FindFunction("CurveSmoothDlg");
    ASSERT_EQ(Run(w, "CurveSmoothDlg",
                  [](ProfileFilterParams& p) {
                      // Z is not the column the dialog offers by default, which is Mag, so finding
                      // it again shows that the choice was stored.
                      p.input = "Z";
                      p.window = 7;
                      p.order = 3;
                      p.passes = 2;
                      p.scope = zrtool::kCurrentLine;
                      p.output = "Z_smooth";
                  }),
              0);
    // The proposal is asked for directly, with no dialog and no run in between, so it can come
    // only from what the accepted run stored.
    const ProfileFilterParams again = ProposedProfileFilterParams(db, f);
    EXPECT_EQ(again.input, QStringLiteral("Z"));
    EXPECT_EQ(again.window, 7);
    EXPECT_EQ(again.order, 3);
    EXPECT_EQ(again.passes, 2);
    EXPECT_EQ(again.scope, zrtool::kCurrentLine);
    EXPECT_EQ(again.output, QStringLiteral("Z_smooth"));
    // Another function of the family keeps its own.
    EXPECT_EQ(ProposedProfileFilterParams(db, *ProcessingRegistry::FindFunction("MovingAverageDlg")).input,
              QStringLiteral("Mag"));

    // A refused or cancelled run remembers nothing.
    SetProfileFilterAnswer([](ProfileFilterParams& p) {
        // The answer changes the input and then returns false, as a user who edits a field and
        // presses Cancel. The edited Y must not be stored.
        p.input = "Y";
        return false;
    });
    // Run cannot be used here, because it installs an answer that returns true; the call is made
    // by hand to keep the cancelling one.
    ProcCall call = CallOf(w, "CurveSmoothDlg");
    EXPECT_EQ(ProcessingRegistry::Resolve(f)(call), -1);
    EXPECT_EQ(ProposedProfileFilterParams(db, f).input, QStringLiteral("Z"));
}

} // namespace
