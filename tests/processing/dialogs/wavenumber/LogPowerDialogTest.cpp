// The log power spectrum and matched filtering through their registry
// functions on databases in windows: the report and its segment depths, the
// regional and residual columns, the dialog's proposals and refusals.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QComboBox>

#include <cmath>
#include <optional>
#include <variant>

#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/ProcessingReportViewer.h"
#include "processing/dialogs/wavenumber/CDlgLogPower.h"
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

double SpdtLineSource(double x, double z, double s)
{
    // The peak over the source is s / z. The amplitude spectrum of this shape falls as exp(-k z),
    // so its log power falls with slope -2z; both the depth report and the matched filter tests
    // rest on that.
    return s * z / (x * x + z * z);
}

class SpectrumRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        SetSpectrumAnswer({});
        // The report test installs a runner whose lambda refers to its own local variables, so it
        // must not stay in place after the test.
        zr::ZrModalDialog::SetRunner({});
        ProfileFilterFrame::TearDown();
    }

    // One line of `n` readings 20 m apart along X, with X and Y set, Mag
    // holding `field` of the distance from the middle.
    CChildFrame* OpenLine(int n, const std::function<double(double)>& field)
    {
        std::vector<double> x, y, mag;
        // Half the length of the line. With an even `n` the middle falls between two readings,
        // which then lie at -10 m and +10 m from the source.
        const double mid = 10.0 * (n - 1);
        for (int i = 0; i < n; ++i) {
            x.push_back(5000.0 + 20.0 * i);
            y.push_back(8000.0);
            mag.push_back(field(20.0 * i - mid));
        }
        CChildFrame* w = OpenBuilt({"X", "Y", "Mag"}, {{x, y, mag}});
        // A null window is passed on for the caller's ASSERT to report.
        if (w) {
            w->GetDataBase()->SetXIndex(0);
            w->GetDataBase()->SetYIndex(1);
        }
        return w;
    }

    int RunSpectrum(CChildFrame* w, const char* function, const std::function<void(SpectrumParams&)>& set)
    {
        // The answer takes the place of the user's entries: `set` changes the proposals and true
        // stands for OK. It is held until TearDown, hence the capture by value.
        SetSpectrumAnswer([set](SpectrumParams& p) {
            set(p);
            return true;
        });
        ProcCall call = CallOf(w, function);
        // The family's function, as the registry row resolves to it.
        return call.function ? RunWavenumberFunction(call) : -2;
    }
};

double SpdtNumber(const QcCell& cell)
{
    // Cells that hold no number become the null value, so rows outside the fitted segment can be
    // skipped with one test.
    return std::holds_alternative<double>(cell) ? std::get<double>(cell) : zr::proc::kNullValue;
}

TEST_F(SpectrumRun, ReportShowsTheSpectrumAndTheDepthOfALineSource)
{
    const double depth = 150;
    CChildFrame* w = OpenLine(3000, [&](double x) { return 50000.0 + SpdtLineSource(x, depth, 2e4); });
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const QStringList columns = Names(db);
    // Stays empty if no report dialog comes up, which the check below tells apart from an empty
    // report.
    std::optional<QcReport> shown;
    // Runs in place of the modal loop. The report is copied because the dialog need not outlive
    // the call; closing it with Rejected must still leave the run's result at 0.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* r = dynamic_cast<CDlgProcessingReport*>(&d))
            shown = r->Report();
        return int(QDialog::Rejected);
    });
    SpectrumParams proposed;
    ASSERT_EQ(RunSpectrum(w, "PowerSprectrumDlg",
                          [&](SpectrumParams& p) {
                              proposed = p;
                              // 0.3/z to 3/z, in rad/km.
                              p.kMin = {2, 0, 0};
                              p.kMax = {20, 0, 0};
                          }),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_EQ(proposed.input, QStringLiteral("Mag"));
    EXPECT_FALSE(proposed.matched);
    // Proposed segments lie inside the band of the 20 m spacing (157 rad/km).
    EXPECT_GT(proposed.kMax[0], proposed.kMin[0]);
    EXPECT_LT(proposed.kMax[1], 157.0);
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->columns.size(), 4);
    EXPECT_EQ(shown->columns[3], QStringLiteral("Fit 1"));
    // The fitted line's slope per rad/km gives the depth in km: z = −slope/2.
    std::vector<std::pair<double, double>> fit;
    for (const auto& row : shown->rows)
        if (!zr::proc::IsNullValue(SpdtNumber(row[3])))
            fit.emplace_back(SpdtNumber(row[0]), SpdtNumber(row[3]));
    ASSERT_GT(fit.size(), 10u);
    // The fitted values lie on a straight line, so its two ends give the slope. For 150 m the log
    // power falls by 0.3 per rad/km, and 0.3 / 2 * 1000 gives back 150; the check allows 7.5 m.
    const double slope = (fit.back().second - fit.front().second) / (fit.back().first - fit.front().first);
    EXPECT_NEAR(-slope / 2 * 1000.0, depth, 0.05 * depth);
    EXPECT_TRUE(shown->notes.join(' ').contains(QStringLiteral("depth"))) << shown->notes.join('|').toStdString();
    // Nothing written; the entries remembered.
    EXPECT_EQ(Names(db), columns);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    const ProcCall call = CallOf(w, "PowerSprectrumDlg");
    const SpectrumParams again = ProposedSpectrumParams(db, *call.function);
    EXPECT_EQ(again.kMin[0], 2.0);
    EXPECT_EQ(again.kMax[0], 20.0);
    // The unused second segment comes back as 0 and is not filled with a fresh proposal.
    EXPECT_EQ(again.kMax[1], 0.0);
}

TEST_F(SpectrumRun, MatchedFilterWritesRegionalAndResidual)
{
    // Peaks are 1200 / 600 = 2 for the deep source and 30 / 40 = 0.75 for the shallow one. Their
    // spectra, 1200 exp(-600k) and 30 exp(-40k), cross at ln(40) / 560, about 6.6 rad/km.
    const auto deep = [](double x) { return SpdtLineSource(x, 600, 1200); };
    const auto shallow = [](double x) { return SpdtLineSource(x, 40, 30); };
    CChildFrame* w = OpenLine(4000, [&](double x) { return deep(x) + shallow(x); });
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunSpectrum(w, "WinnerFiltingDlg",
                          [](SpectrumParams& p) {
                              // These checks run inside the answer, before the segments are
                              // changed, so they see the proposals themselves.
                              EXPECT_TRUE(p.matched);
                              EXPECT_EQ(p.output, QStringLiteral("Mag_MFReg"));
                              EXPECT_EQ(p.output2, QStringLiteral("Mag_MFRes"));
                              // The deep segment, 0.5 to 3 rad/km, lies below the crossing at 6.6
                              // and the shallow one, 20 to 80, above it, so each fit sees mainly
                              // its own source.
                              p.kMin = {0.5, 20, 0};
                              p.kMax = {3, 80, 0};
                          }),
              0);
    const auto mag = Column(db, 0, QStringLiteral("Mag"));
    const auto regional = Column(db, 0, QStringLiteral("Mag_MFReg"));
    const auto residual = Column(db, 0, QStringLiteral("Mag_MFRes"));
    ASSERT_EQ(regional.size(), mag.size());
    ASSERT_EQ(residual.size(), mag.size());
    double worstDeep = 0, worstShallow = 0;
    // Only the middle half is compared, x from -19990 to 19990 m, which keeps effects of the
    // line's ends out of the result.
    for (std::size_t i = 1000; i < 3000; ++i) {
        // Must match the middle that OpenLine uses for 4000 readings, 10 * 3999 = 39990 m.
        const double x = 20.0 * double(i) - 10.0 * 3999;
        worstDeep = std::max(worstDeep, std::abs(regional[i] - deep(x)));
        worstShallow = std::max(worstShallow, std::abs(residual[i] - shallow(x)));
        // The two columns must add up to the input, whatever the quality of the separation.
        EXPECT_NEAR(regional[i] + residual[i], mag[i], 1e-6);
    }
    EXPECT_LT(worstDeep, 0.04 * deep(0));
    EXPECT_LT(worstShallow, 0.04 * shallow(0));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

TEST_F(SpectrumRun, RefusalsNameTheCauseAndChangeNothing)
{
    const auto field = [](double x) { return SpdtLineSource(x, 600, 1200) + SpdtLineSource(x, 40, 30); };
    CChildFrame* w = OpenLine(2000, field);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const QStringList columns = Names(db);
    struct Case {
        const char* function;
        std::function<void(SpectrumParams&)> set;
        const char* told;
    };
    const Case cases[] = {
        // Segments swapped: the "deep" one is the shallower.
        {"WinnerFiltingDlg",
         [](SpectrumParams& p) {
             // The first segment now fits the 40 m source and the second the 600 m one, so the
             // depths come out in the wrong order.
             p.kMin = {20, 0.5, 0};
             p.kMax = {80, 3, 0};
         },
         "not deeper"},
        // A segment narrower than one bin of the spectrum.
        {"WinnerFiltingDlg",
         [](SpectrumParams& p) {
             // The line is about 40 km long, and 2π / 40 km is roughly 0.16 rad/km; a segment only
             // 0.01 wide cannot hold the two points a line fit needs.
             p.kMin = {1.0, 20, 0};
             p.kMax = {1.01, 80, 0};
         },
         "fewer than two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        zr::ZrUiScript::ClearRecords();
        EXPECT_EQ(RunSpectrum(w, c.function, c.set), -1);
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told)))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
        // The same window serves all cases, so a column left behind by one refusal would also show
        // in the next.
        EXPECT_EQ(Names(db), columns);
    }
    // Without X and Y there is no distance, so no wavenumber.
    db.SetXIndex(-1);
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(RunSpectrum(w, "PowerSprectrumDlg", [](SpectrumParams&) {}), -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("X and Y")))
        << zr::ZrUiScript::ShownMessages().front().toStdString();
}

TEST_F(SpectrumRun, DialogProposesAndRefusesBadEntries)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const ProcCall call = CallOf(w, "WinnerFiltingDlg");
    const SpectrumParams proposed = ProposedSpectrumParams(db, *call.function);
    EXPECT_EQ(proposed.input, QStringLiteral("Mag"));
    EXPECT_EQ(proposed.output, QStringLiteral("Mag_MFReg"));

    struct Case {
        std::function<void(CDlgLogPower&)> spoil;
        const char* told;
    };
    // Index 0 is the deep segment and 1 the shallow one. Copying one field's text into another
    // makes an exact tie: a segment of zero width, two segments with the same start, or two
    // outputs of one name.
    const Case cases[] = {
        {[](CDlgLogPower& d) { d.InputCombo()->setCurrentIndex(-1); }, "input column"},
        {[](CDlgLogPower& d) { d.FromEdit(0)->setText("x"); }, "start of the deep segment"},
        {[](CDlgLogPower& d) { d.ToEdit(0)->setText(d.FromEdit(0)->text()); }, "end of the deep segment"},
        {[](CDlgLogPower& d) { d.FromEdit(1)->setText(d.FromEdit(0)->text()); }, "shallow segment must start"},
        {[](CDlgLogPower& d) { d.Output2Edit()->setText(d.OutputEdit()->text()); }, "different names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        zr::ZrUiScript::ClearRecords();
        // A fresh dialog for each case, so that an entry spoiled before cannot cause the next
        // refusal.
        CDlgLogPower d(&db, proposed);
        c.spoil(d);
        EXPECT_FALSE(d.OnOK());
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told)))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
    }
    CDlgLogPower d(&db, proposed);
    EXPECT_TRUE(d.OnOK());
    const SpectrumParams back = d.Params();
    // Exact equality: the proposals pass through the text fields and back, so their printed form
    // must not lose digits.
    EXPECT_EQ(back.kMin[0], proposed.kMin[0]);
    EXPECT_EQ(back.kMax[1], proposed.kMax[1]);

    // The spectrum's third segment may stay empty.
    SpectrumParams spectrum = proposed;
    // The same dialog class serves both functions; this flag alone turns the matched filter's
    // parameters into those of the spectrum.
    spectrum.matched = false;
    CDlgLogPower s(&db, spectrum);
    EXPECT_TRUE(s.ToEdit(2)->text().isEmpty());
    EXPECT_TRUE(s.OnOK());
}

} // namespace
