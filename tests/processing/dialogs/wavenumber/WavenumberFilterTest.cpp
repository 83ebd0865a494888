// The wavenumber response filters through their family's function on
// databases in windows: the output columns against the kernel on the lines'
// distance, the curve beside its input, the dialog's rows, names and checks,
// cancel, remembered settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <memory>

#include "app/ZrAppPaths.h"
#include "database/profile/CDlgChartView.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/filters/WavenumberFilters.h"
#include "processing/dialogs/wavenumber/CDlgWavenumberFilter.h"
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"
#include "processing/dialogs/wavenumber/WavenumberFilterJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

class WavenumberFilterRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        // Without this the stored answer would also reply to the dialog in later tests, including
        // the one that works the real dialog through its runner.
        SetWavenumberFilterAnswer({});
        ProfileFilterFrame::TearDown();
    }

    // Runs `function` on `w` through the family's function, its dialog
    // answered by `set` (OK).
    int RunFilter(CChildFrame* w, const char* function,
                  const std::function<void(WavenumberFilterDialogParams&)>& set)
    {
        // The wrapper owns a copy of `set`, since it is kept after this call returns; true stands
        // for OK.
        SetWavenumberFilterAnswer([set](WavenumberFilterDialogParams& p) {
            set(p);
            return true;
        });
        ProcCall call = CallOf(w, function);
        // A missing function gives -2, so a wrong name is not mistaken for a cancel or a refusal,
        // which give -1.
        if (!call.function)
            return -2;
        return RunWavenumberFunction(call);
    }

    // Builds the dialog with the proposals the function would open it with, but does not show it;
    // the tests then work its fields and call OnOK directly.
    std::unique_ptr<CDlgWavenumberFilter> Dialog(ZrDataBase& db, const char* function)
    {
        const ProcessingFunction* f = ProcessingRegistry::FindFunction(function);
        EXPECT_NE(f, nullptr);
        return std::make_unique<CDlgWavenumberFilter>(&db, QString::fromUtf8(function),
                                                      ProposedWavenumberFilterParams(db, *f));
    }

    // A line of 200 samples 10 m apart along X carrying a line source 80 m
    // deep at its middle over a regional level.
    CChildFrame* OpenLine(std::vector<double>* magOut = nullptr)
    {
        std::vector<double> x, y, mag;
        for (int i = 0; i < 200; ++i) {
            x.push_back(5000.0 + 10.0 * i);
            y.push_back(3000.0);
            // Sample 100 lies exactly over the source, where the anomaly peaks at 2e4 / 80 = 250
            // above the level of 50000.
            const double u = 10.0 * i - 1000.0;
            mag.push_back(50000.0 + 2e4 * 80.0 / (u * u + 80.0 * 80.0));
        }
        // Hands out the readings as built, so a test can compute its expected result without
        // reading them back from the database.
        if (magOut)
            *magOut = mag;
        CChildFrame* w = OpenBuilt({"X", "Y", "Mag"}, {{x, y, mag}});
        if (w) {
            w->GetDataBase()->SetXIndex(0);
            w->GetDataBase()->SetYIndex(1);
        }
        return w;
    }
};

double WnRoughness(const std::vector<double>& v)
{
    // Sums the squared second differences: a straight line gives 0, and 0, 1, 0 gives 4. A triple
    // with a null in it is skipped, and fewer than three values give 0.
    double s = 0;
    for (std::size_t i = 1; i + 1 < v.size(); ++i)
        if (!IsNullValue(v[i - 1]) && !IsNullValue(v[i]) && !IsNullValue(v[i + 1]))
            s += std::pow(v[i - 1] - 2 * v[i] + v[i + 1], 2);
    return s;
}

bool WnPaneHolds(CDlgChartView* pane, int channel)
{
    // Looks through the pane's curve groups, since a curve may share a group with others.
    for (const ProfileCurveGroup& g : pane->Groups())
        if (g.Holds(channel))
            return true;
    return false;
}

TEST_F(WavenumberFilterRun, ContinuationOnTheSurveyAddsASmootherMagUC100BesideMag)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    CDlgChartView* pane = w->ProfilePane(1);
    ASSERT_NE(pane, nullptr);
    // The input must be on show first: the run is expected to put its output beside it in this
    // pane.
    pane->AddChannelCurve(mag);

    WavenumberFilterDialogParams proposed;
    ASSERT_EQ(RunFilter(w, "ContinuationDlg",
                        [&](WavenumberFilterDialogParams& p) {
                            // Copied before the scope is changed, so the checks see the untouched
                            // proposals.
                            proposed = p;
                            p.scope = zrtool::kAllLines;
                        }),
              0);
    EXPECT_EQ(proposed.input, QStringLiteral("Mag"));
    EXPECT_EQ(proposed.output, QStringLiteral("Mag_UC100"));
    EXPECT_DOUBLE_EQ(proposed.filter.height, 100.0);
    const int out = db.GetChannelIndex(QStringLiteral("Mag_UC100"));
    ASSERT_GE(out, 0);
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(out, head));
    // Continuation moves the field to another height but leaves its unit alone, so the output
    // carries the input's.
    EXPECT_EQ(head.unit, QStringLiteral("nT"));
    const int x = db.GetXIndex(), y = db.GetYIndex();
    // The first and the last line stand for the whole scope: a run on the current line only would
    // leave one of them unfilled where the survey has several.
    for (int l : {0, db.GetLineCount() - 1}) {
        SCOPED_TRACE(l);
        const std::vector<double> in = Column(db, l, mag);
        const std::vector<double> d = DistanceAlongLine(Column(db, l, x), Column(db, l, y), false);
        // The expected values come straight from the filter kernel on the same distances, so any
        // difference lies in the job around it: the choice of line, the distances or the writing.
        WavenumberFilterParams params;
        params.kind = WavenumberFilterKind::Continuation;
        params.height = 100;
        std::vector<double> expected(in.size());
        ASSERT_TRUE(FilterProfileWavenumber(d, in, params, {}, expected));
        const std::vector<double> got = Column(db, l, out);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], expected[i], 1e-9) << i;
        // Upward continuation damps short wavelengths most, by exp(-k h), so the output must be
        // clearly smoother. This would also catch a plain copy of the input.
        EXPECT_LT(WnRoughness(got), 0.5 * WnRoughness(in));
    }
    EXPECT_TRUE(WnPaneHolds(pane, mag));
    EXPECT_TRUE(WnPaneHolds(pane, out));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

// Each row runs its own filter on the line's distance from X and Y; units
// follow the filter.
TEST_F(WavenumberFilterRun, EachRowWritesItsFilterAndUnit)
{
    std::vector<double> mag;
    CChildFrame* w = OpenLine(&mag);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The built column is given its unit here, because the derivative rows must turn it into nT/m.
    db.SetChannelUnit(2, QStringLiteral("nT"));
    // Y is constant and X steps by 10 m, so the distance along the line is simply 10 i.
    std::vector<double> distance;
    for (int i = 0; i < 200; ++i)
        distance.push_back(10.0 * i);
    struct Case {
        const char* function;
        const char* output;
        const char* unit;
        // Sets only what differs from a default WavenumberFilterParams; whatever a case leaves out
        // must agree with the defaults for the columns to match.
        std::function<void(WavenumberFilterParams&)> expect;
    };
    using K = WavenumberFilterKind;
    const Case cases[] = {
        {"ContinuationDlg", "Mag_UC100", "nT", [](WavenumberFilterParams& f) { f.kind = K::Continuation; }},
        {"LowPassDlg", "Mag_BW500", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::LowPass;
             f.cutoffWavelength = 500;
             // This row is a Butterworth low-pass shaped by its order, while the other pass
             // filters in the table are shaped by a roll-off.
             f.butterworthOrder = 4;
         }},
        {"HighPassDlg", "Mag_HP1000", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::HighPass;
             f.cutoffWavelength = 1000;
             f.rolloff = 0.2;
         }},
        // The artifact menu's "Low-Pass Filter".
        {"HumanMadeHighPassDlg", "Mag_LP5", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::LowPass;
             // 5 m is shorter than the 20 m that samples 10 m apart can resolve, so this cut-off
             // lies outside the spectrum of this line.
             f.cutoffWavelength = 5;
             f.rolloff = 0.2;
         }},
        {"BandPassDlg", "Mag_BP2000_200", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::BandPass;
             // The two wavelengths, 2000 and 200 as the output name tells, are left at their
             // defaults.
             f.rolloff = 0.2;
         }},
        {"VerticalDerivativeDlg", "Mag_VD1", "nT/m", [](WavenumberFilterParams& f) { f.kind = K::VerticalDerivative; }},
        {"HorizontalDerivativeDlg", "Mag_HD1", "nT/m",
         [](WavenumberFilterParams& f) { f.kind = K::HorizontalDerivative; }},
        {"ExactBlackmanDlg", "Mag_BK500", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::Blackman;
             f.cutoffWavelength = 500;
         }},
        // The line runs east: the strike across it is north-south.
        {"RTPDlg", "Mag_RTP", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::ReductionToPole;
             // The built line has no coordinate system to take a field direction from, so the
             // inclination is the typed default of 60.
             f.inclination = 60;
             f.profileAzimuth = 90;
             f.strike = 180;
         }},
        {"HumanMadeRTPDlg", "Mag_RTP", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::ReductionToPole;
             f.inclination = 60;
             f.profileAzimuth = 90;
             // This row proposes the same output as "RTPDlg", so it runs with Mag_RTP already
             // there and must still succeed.
             f.strike = 180;
         }},
        {"PseudoGravityDlg", "Mag_PG", "mGal",
         [](WavenumberFilterParams& f) {
             f.kind = K::PseudoGravity;
             f.inclination = 60;
             f.profileAzimuth = 90;
             f.strike = 180;
         }},
        {"HorizontalComponentDlg", "Mag_HC", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::HorizontalComponent;
             f.inclination = 60;
             f.profileAzimuth = 90;
             f.strike = 180;
         }},
        {"VerticalComponentDlg", "Mag_VC", "nT",
         [](WavenumberFilterParams& f) {
             f.kind = K::VerticalComponent;
             f.inclination = 60;
             f.profileAzimuth = 90;
             f.strike = 180;
         }},
    };
    // Ties the table to the family's list: a function added there fails this test until it has a
    // row here.
    EXPECT_EQ(std::size(cases), WavenumberFilterFunctions().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        QString proposedOutput;
        // The answer only notes the proposed name and changes nothing, so each filter runs with
        // its default settings.
        ASSERT_EQ(RunFilter(w, c.function, [&](WavenumberFilterDialogParams& p) { proposedOutput = p.output; }), 0);
        EXPECT_EQ(proposedOutput, QString::fromUtf8(c.output));
        const int out = db.GetChannelIndex(QString::fromUtf8(c.output));
        ASSERT_GE(out, 0);
        ChannelHead head;
        ASSERT_TRUE(db.GetChannelHead(out, head));
        EXPECT_EQ(head.unit, QString::fromUtf8(c.unit));
        WavenumberFilterParams params;
        c.expect(params);
        std::vector<double> expected(mag.size());
        ASSERT_TRUE(FilterProfileWavenumber(distance, mag, params, {}, expected));
        const std::vector<double> got = Column(db, 0, out);
        // The tolerance grows with the value but keeps a floor of 1e-9, so derivatives near zero
        // are not held to a vanishing limit; at 50000 it is about 5e-5.
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], expected[i], 1e-9 * (1 + std::abs(expected[i]))) << i;
    }
}

TEST_F(WavenumberFilterRun, HighLowPassRowRunsTheChosenSideAndRemembersIt)
{
    std::vector<double> mag;
    CChildFrame* w = OpenLine(&mag);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunFilter(w, "HighPassDlg",
                        [](WavenumberFilterDialogParams& p) {
                            // Only the filter is changed and the output name is left as proposed
                            // for the high-pass.
                            p.filter.kind = WavenumberFilterKind::LowPass;
                            p.filter.cutoffWavelength = 300;
                            p.filter.rolloff = 0;
                        }),
              0);
    // The column is named after the settings in force at the run, not the earlier proposal: LP for
    // the chosen side and 300 for its cut-off.
    const int out = db.GetChannelIndex(QStringLiteral("Mag_LP300"));
    ASSERT_GE(out, 0);
    std::vector<double> distance;
    for (int i = 0; i < 200; ++i)
        distance.push_back(10.0 * i);
    WavenumberFilterParams params;
    // The roll-off is left at its default here, which must equal the 0 entered in the answer
    // above.
    params.kind = WavenumberFilterKind::LowPass;
    params.cutoffWavelength = 300;
    std::vector<double> expected(mag.size());
    ASSERT_TRUE(FilterProfileWavenumber(distance, mag, params, {}, expected));
    const std::vector<double> got = Column(db, 0, out);
    // A purely relative tolerance will do, as the low-passed values stay near 50000 and do not
    // approach zero.
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], expected[i], 1e-9 * std::abs(expected[i])) << i;
    const WavenumberFilterDialogParams again =
        ProposedWavenumberFilterParams(db, *ProcessingRegistry::FindFunction("HighPassDlg"));
    // Choosing the low side is remembered for this row, although its function is named for the
    // high-pass.
    EXPECT_EQ(again.filter.kind, WavenumberFilterKind::LowPass);
    EXPECT_EQ(again.output, QStringLiteral("Mag_LP300"));
}

TEST_F(WavenumberFilterRun, NullGapsAreBridgedOnlyUpToTheGapSetting)
{
    CChildFrame* w = OpenLine();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Channel 2 is Mag. Its readings are changed in a copy and written back whole, as the channel
    // takes a full array.
    std::vector<double> mag = Column(db, 0, 2);
    // One gap of two samples, so the settings 0 and 1 are too small to bridge it and 2 just
    // reaches it.
    mag[50] = mag[51] = N;
    db.GetLine(0)->GetChannel(2)->SetChannelData(mag.data(), int(mag.size()));
    for (int gap : {0, 1, 2}) {
        SCOPED_TRACE(gap);
        ASSERT_EQ(RunFilter(w, "ContinuationDlg",
                            [&](WavenumberFilterDialogParams& p) {
                                p.gapSamples = gap;
                                // Each setting writes its own column, so a result cannot be
                                // mistaken for what an earlier pass left behind.
                                p.output = QStringLiteral("Out%1").arg(gap);
                            }),
                  0);
        const std::vector<double> out = Column(db, 0, QStringLiteral("Out%1").arg(gap));
        // The gap stays null for settings 0 and 1. With 2 it is filled, and the comparison turns
        // false on both sides.
        EXPECT_EQ(IsNullValue(out[50]) && IsNullValue(out[51]), gap < 2);
        // The samples on either side must keep values at every setting: a gap that is not bridged
        // may not spread into its neighbours.
        EXPECT_FALSE(IsNullValue(out[49]));
        EXPECT_FALSE(IsNullValue(out[52]));
    }
}

TEST_F(WavenumberFilterRun, DialogShowsEachFiltersRowsAndFollowsTheParameters)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    using D = CDlgWavenumberFilter;
    struct Case {
        const char* function;
        // The complete set of edit rows for the function; the loop below also checks that the
        // other fields are absent.
        std::vector<D::Field> fields;
        // Whether the order spin box has a row. It does for the Butterworth low-pass and for
        // continuation, where it belongs to the downward entries.
        bool order;
        const char* output;
    };
    const Case cases[] = {
        {"ContinuationDlg", {D::kHeight, D::kDownwardCutoff}, true, "Mag_UC100"},
        {"LowPassDlg", {D::kCutoff}, true, "Mag_BW500"},
        {"HighPassDlg", {D::kCutoff, D::kRolloff}, false, "Mag_HP1000"},
        {"BandPassDlg", {D::kLongWavelength, D::kShortWavelength, D::kRolloff}, false, "Mag_BP2000_200"},
        {"RTPDlg", {D::kInclination, D::kDeclination, D::kStrike}, false, "Mag_RTP"},
        {"HorizontalDerivativeDlg", {}, false, "Mag_HD1"},
        {"VerticalDerivativeDlg", {D::kDerivativeOrder}, false, "Mag_VD1"},
        {"PseudoGravityDlg", {D::kInclination, D::kDeclination, D::kStrike, D::kRatio, D::kFieldIntensity}, false,
         "Mag_PG"},
        {"HorizontalComponentDlg", {D::kInclination, D::kDeclination, D::kStrike}, false, "Mag_HC"},
        {"VerticalComponentDlg", {D::kInclination, D::kDeclination, D::kStrike}, false, "Mag_VC"},
        {"ExactBlackmanDlg", {D::kCutoff}, false, "Mag_BK500"},
        {"HumanMadeHighPassDlg", {D::kCutoff, D::kRolloff}, false, "Mag_LP5"},
        {"HumanMadeRTPDlg", {D::kInclination, D::kDeclination, D::kStrike}, false, "Mag_RTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        auto d = Dialog(db, c.function);
        EXPECT_FALSE(d->windowTitle().isEmpty());
        EXPECT_TRUE(d->HasRow(d->InputCombo()));
        EXPECT_TRUE(d->HasRow(d->GapSpin()));
        EXPECT_EQ(d->HasRow(d->OrderSpin()), c.order);
        // Goes through every field and not only the wanted ones, so a row that shows up in the
        // wrong dialog fails too.
        for (int f = 0; f < D::kFieldCount; ++f) {
            const bool wanted = std::find(c.fields.begin(), c.fields.end(), D::Field(f)) != c.fields.end();
            EXPECT_EQ(d->HasRow(d->Edit(D::Field(f))), wanted) << f;
        }
        EXPECT_EQ(d->OutputEdit()->text(), QString::fromUtf8(c.output));
        // The pass choice must appear exactly where the job's own rule allows it, so dialog and
        // job cannot drift apart.
        EXPECT_EQ(d->HasRow(d->PassCombo()), WavenumberFilterChoosesPass(QString::fromUtf8(c.function)));
    }

    // "High/Low Pass": the low side gives a low-pass of the same cut-off.
    auto pass = Dialog(db, "HighPassDlg");
    EXPECT_EQ(pass->Params().filter.kind, WavenumberFilterKind::HighPass);
    pass->PassCombo()->setCurrentIndex(1);
    EXPECT_EQ(pass->Params().filter.kind, WavenumberFilterKind::LowPass);
    // Order 0 marks a low-pass shaped by the roll-off, unlike the order 4 of "LowPassDlg".
    EXPECT_EQ(pass->Params().filter.butterworthOrder, 0);
    // The cut-off keeps its 1000; only the prefix of the name changes from HP to LP.
    EXPECT_EQ(pass->OutputEdit()->text(), QStringLiteral("Mag_LP1000"));

    // The output follows the height until the user names it; the downward
    // entries are enabled only below 0.
    auto d = Dialog(db, "ContinuationDlg");
    // The proposed height is 100, which is upward, so the downward entries start disabled.
    EXPECT_FALSE(d->OrderSpin()->isEnabled());
    d->Edit(D::kHeight)->setText(QStringLiteral("-40"));
    // Below 0 the prefix changes from UC to DC and the height is written without its sign.
    EXPECT_EQ(d->OutputEdit()->text(), QStringLiteral("Mag_DC40"));
    EXPECT_TRUE(d->OrderSpin()->isEnabled());
    // The cut-off field needs two things: a height below 0 and the automatic cut-off switched off.
    // So far only the first holds.
    EXPECT_FALSE(d->Edit(D::kDownwardCutoff)->isEnabled());
    d->AutomaticCutoffCheck()->setChecked(false);
    EXPECT_TRUE(d->Edit(D::kDownwardCutoff)->isEnabled());
    d->OutputEdit()->setText(QStringLiteral("Deep"));
    // QLineEdit::setText does not emit textEdited, which marks an entry by the user, so the signal
    // is sent by hand to stand for typing.
    emit d->OutputEdit()->textEdited(QStringLiteral("Deep"));
    d->Edit(D::kHeight)->setText(QStringLiteral("-60"));
    // With -60 an automatic name would now be Mag_DC60; the user's own name must stay.
    EXPECT_EQ(d->OutputEdit()->text(), QStringLiteral("Deep"));
    // A typed strike only when not across each line.
    auto rtp = Dialog(db, "RTPDlg");
    EXPECT_FALSE(rtp->Edit(D::kStrike)->isEnabled());
    rtp->StrikeAcrossCheck()->setChecked(false);
    EXPECT_TRUE(rtp->Edit(D::kStrike)->isEnabled());
}

TEST_F(WavenumberFilterRun, OkRefusesWrongEntriesAndStaysOpen)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    using D = CDlgWavenumberFilter;
    struct Case {
        const char* function;
        std::function<void(D&)> spoil;
        const char* told;
    };
    // Each case starts from acceptable proposals and spoils what its message is about. Where a
    // check applies only in a certain mode, the case switches that mode on first.
    const Case cases[] = {
        {"HighPassDlg", [](D& d) { d.Edit(D::kCutoff)->setText("long"); }, "must be a number"},
        {"HighPassDlg", [](D& d) { d.Edit(D::kCutoff)->setText("-5"); }, "wavelengths"},
        {"HighPassDlg", [](D& d) { d.Edit(D::kRolloff)->setText("2"); }, "roll-off"},
        {"BandPassDlg", [](D& d) { d.Edit(D::kShortWavelength)->setText("5000"); }, "long one longer"},
        {"ContinuationDlg",
         [](D& d) {
             // The cut-off is used only for a downward height with the automatic choice off, so
             // both are set before the 0 is entered.
             d.Edit(D::kHeight)->setText("-50");
             d.AutomaticCutoffCheck()->setChecked(false);
             d.Edit(D::kDownwardCutoff)->setText("0");
         },
         "wavelengths"},
        {"VerticalDerivativeDlg", [](D& d) { d.Edit(D::kDerivativeOrder)->setText("5"); }, "derivative order"},
        {"RTPDlg", [](D& d) { d.Edit(D::kInclination)->setText("100"); }, "inclination"},
        {"RTPDlg",
         [](D& d) {
             d.StrikeAcrossCheck()->setChecked(false);
             // A horizontal field pointing along the strike has no component across it, so the 2-D
             // filter has no direction left to work with. Inclination 0 with declination and
             // strike both 40 is exactly that.
             d.Edit(D::kInclination)->setText("0");
             d.Edit(D::kDeclination)->setText("40");
             d.Edit(D::kStrike)->setText("40");
         },
         "along the strike"},
        {"PseudoGravityDlg", [](D& d) { d.Edit(D::kFieldIntensity)->setText("0"); }, "intensity"},
        {"VerticalDerivativeDlg", [](D& d) { d.OutputEdit()->setText(" "); }, "output"},
        {"VerticalDerivativeDlg", [](D& d) { d.InputCombo()->setCurrentIndex(-1); }, "input column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        // Each case expects exactly one message, so those of the case before are dropped.
        zr::ZrUiScript::ClearRecords();
        auto d = Dialog(db, c.function);
        c.spoil(*d);
        EXPECT_FALSE(d->OnOK());
        // The refusal must also leave the dialog unaccepted, so the user can correct the entry.
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told)))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
    }
}

TEST_F(WavenumberFilterRun, FunctionRunsThroughTheDialogRemembersAndCancelChangesNothing)
{
    CChildFrame* w = OpenLine();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ProcCall call = CallOf(w, "ContinuationDlg");
    // Counted before the first run, so that a cancelled dialog can be shown to add no column.
    const int columns = db.GetChannelCount();

    // No answer is set in this test, so the function opens its real dialog and this runner plays
    // the user, first pressing Cancel.
    zr::ZrOpenDialog::SetRunner([](QDialog& d) { d.reject(); });
    EXPECT_EQ(RunWavenumberFunction(call), -1);
    EXPECT_EQ(db.GetChannelCount(), columns);

    zr::ZrOpenDialog::SetRunner([](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgWavenumberFilter*>(&d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Profile filter"));
        // Only the height is entered. The output name is expected to follow by itself and give
        // Mag_UC250.
        dlg->Edit(CDlgWavenumberFilter::kHeight)->setText(QStringLiteral("250"));
        dlg->OnOK();
    });
    EXPECT_EQ(RunWavenumberFunction(call), 0);
    EXPECT_GE(db.GetChannelIndex(QStringLiteral("Mag_UC250")), 0);
    // The proposals are built anew from the database, so the 250 can only come from the settings
    // stored by the accepted run.
    const WavenumberFilterDialogParams again =
        ProposedWavenumberFilterParams(db, *ProcessingRegistry::FindFunction("ContinuationDlg"));
    EXPECT_DOUBLE_EQ(again.filter.height, 250.0);
    EXPECT_EQ(again.output, QStringLiteral("Mag_UC250"));
}

// The 2-D filters propose the reference field at the current line; without a
// coordinate system the typed values stay and the button says why.
TEST_F(WavenumberFilterRun, FieldDirectionComesFromTheReferenceFieldElseIsTyped)
{
    // The shipped table, as the program finds it in its data folder.
    zr::ZrAppPaths::SetProgramFolder(
        QDir::cleanPath(zrtest::DataPath(QStringLiteral("../../libs/processing/geomag/data"))));
    // The program folder is set for the whole process. The destructor puts it back however the
    // test ends, including by a failed ASSERT, which returns early.
    struct ResetFolder {
        ~ResetFolder() { zr::ZrAppPaths::SetProgramFolder(QString()); }
    } reset;
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    double inclination = 0, declination = 0, intensity = 0;
    QString error;
    // Takes the field at the current line, the one the proposals below must use as well.
    ASSERT_TRUE(ReferenceFieldOfLine(db, nullptr, db.GetIndex(), inclination, declination, intensity, &error))
        << error.toStdString();
    // The Earth's field at the surface lies between roughly 22000 and 67000 nT, so these bounds
    // catch a wrong unit or a table that was not read.
    EXPECT_GT(intensity, 20000);
    EXPECT_LT(intensity, 70000);
    EXPECT_GE(inclination, -90);
    EXPECT_LE(inclination, 90);
    for (const char* function : {"RTPDlg", "PseudoGravityDlg", "HumanMadeRTPDlg"}) {
        SCOPED_TRACE(function);
        // The proposals must equal the values found above and not the typed defaults, such as the
        // inclination of 60.
        const WavenumberFilterDialogParams p =
            ProposedWavenumberFilterParams(db, *ProcessingRegistry::FindFunction(function));
        EXPECT_DOUBLE_EQ(p.filter.inclination, inclination);
        EXPECT_DOUBLE_EQ(p.filter.declination, declination);
        EXPECT_DOUBLE_EQ(p.filter.fieldIntensity, intensity);
    }

    // The built line has positions but no coordinate system, so its X and Y cannot be turned into
    // a place on the Earth.
    CChildFrame* plain = OpenLine();
    ASSERT_NE(plain, nullptr);
    auto d = Dialog(*plain->GetDataBase(), "RTPDlg");
    EXPECT_EQ(d->Edit(CDlgWavenumberFilter::kInclination)->text(), QStringLiteral("60"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->FillFromReferenceField());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("coordinate system")));
    // The failed lookup must not clear or overwrite what was there.
    EXPECT_EQ(d->Edit(CDlgWavenumberFilter::kInclination)->text(), QStringLiteral("60"));
}

TEST_F(WavenumberFilterRun, ChineseTextsAreComplete)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    // The language is set for the whole program, and 0 selects the Chinese texts. It must be in
    // place before the dialogs are built below.
    zr::SetLanguage(0);
    for (const char* name : WavenumberFilterFunctions()) {
        SCOPED_TRACE(name);
        auto d = Dialog(*w->GetDataBase(), name);
        EXPECT_FALSE(d->windowTitle().isEmpty());
        // A title that was left untranslated would still show the English word.
        EXPECT_FALSE(d->windowTitle().contains(QLatin1String("Filter")));
        EXPECT_GE(d->minimumWidth(), 460);
    }
    // Back to English, since other tests look for English words in titles and messages. The loop
    // uses only EXPECT, so a failed check cannot return before this line.
    zr::SetLanguage(1);
}

} // namespace
