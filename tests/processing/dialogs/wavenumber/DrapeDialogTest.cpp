// Drape correction through its registry function on databases in windows:
// the levelled column against the analytic field on the level, the residual
// told, the dialog's proposals and refusals.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <cmath>
#include <numbers>

#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/wavenumber/CDlgDrape.h"
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

// A line mass 300 m below height 100 under the middle of the line.
double DrdtField(double x, double z)
{
    // Height above a source at z = -200: z = 100 gives 300 m, and the anomaly right over the
    // source is 4e4 / 300, about 133.3, on the 50000 base.
    const double dz = z + 200.0;
    return 50000.0 + 4e4 * dz / (x * x + dz * dz);
}

class DrapeRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        // The answer is kept outside the fixture, so it is cleared here; otherwise the lambda of
        // one test would still answer the drape dialog in the next.
        SetDrapeAnswer({});
        ProfileFilterFrame::TearDown();
    }

    int RunDrape(CChildFrame* w, const std::function<void(DrapeParams&)>& set)
    {
        // `set` is captured by value because the stored answer outlives this call and stays in
        // place until TearDown.
        SetDrapeAnswer([set](DrapeParams& p) {
            set(p);
            return true;
        });
        // A registry row without a function gives -2, which keeps that case apart from the 0 and
        // -1 the tests expect of the run itself.
        ProcCall call = CallOf(w, "MarineCurveToHorizontalDlg");
        // The family's function, as the registry row resolves to it.
        return call.function ? RunWavenumberFunction(call) : -2;
    }
};

TEST_F(DrapeRun, UndulatingTrackIsReducedToTheLevelLine)
{
    // 10 km at 12.5 m, the track 100 m ± 50 m; a null reading kept null (far
    // from the source: each run is levelled on its own).
    const int n = 801;
    std::vector<double> x, y, h, mag;
    const double mid = 12.5 * (n - 1) / 2;
    for (int i = 0; i < n; ++i) {
        const double s = 12.5 * i;
        // (0.6, 0.8) is a unit vector: a step moves 7.5 m in X and 10 m in Y, so readings are 12.5
        // m apart along an oblique line and neither coordinate alone gives the distance.
        x.push_back(300000.0 + s * 0.6);
        y.push_back(4000000.0 + s * 0.8);
        // The 10 km hold about 5.9 periods, not a whole number, so the mean height is near 100.35
        // rather than 100; the check on the proposed level allows for that.
        h.push_back(100.0 + 50.0 * std::sin(2 * std::numbers::pi * s / 1700.0));
        mag.push_back(DrdtField(s - mid, h.back()));
    }
    // Splits the line into runs of 780 and 20 readings. At 4750 m from the source the anomaly is
    // only about 0.5, so the short run is nearly flat.
    mag[780] = N;
    CChildFrame* w = OpenBuilt({"X", "Y", "Height", "Mag"}, {{x, y, h, mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetXIndex(0);
    db.SetYIndex(1);
    DrapeParams proposed;
    // The proposals are copied before the level is overwritten, so the checks below see what the
    // dialog would have opened with.
    ASSERT_EQ(RunDrape(w,
                       [&](DrapeParams& p) {
                           proposed = p;
                           p.level = 100;
                       }),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_EQ(proposed.input, QStringLiteral("Mag"));
    EXPECT_EQ(proposed.height, QStringLiteral("Height"));
    EXPECT_EQ(proposed.output, QStringLiteral("Mag_Lev"));
    // The mean height of the line, to the metre.
    EXPECT_NEAR(proposed.level, 100.0, 1.0);

    const auto out = Column(db, 0, QStringLiteral("Mag_Lev"));
    ASSERT_EQ(out.size(), std::size_t(n));
    // One percent of this peak is about 1.33. Left uncorrected, the reading over the source, taken
    // at about 82 m, would be 8.5 too high and fail.
    const double peak = DrdtField(0, 100) - 50000.0;
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        if (i == 780) {
            EXPECT_EQ(out[std::size_t(i)], N);
            continue;
        }
        worst = std::max(worst, std::abs(out[std::size_t(i)] - DrdtField(12.5 * i - mid, 100)));
    }
    EXPECT_LT(worst, 0.01 * peak);
    // The fit's residual is told.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("RMS")))
        << zr::ZrUiScript::ShownMessages().front().toStdString();
    // Remembered for the next run.
    const ProcCall call = CallOf(w, "MarineCurveToHorizontalDlg");
    // Built afresh from the database; the exact 100 is the level entered above, not the mean
    // height of the track.
    const DrapeParams again = ProposedDrapeParams(db, *call.function);
    EXPECT_EQ(again.level, 100.0);
    EXPECT_EQ(again.height, QStringLiteral("Height"));
}

TEST_F(DrapeRun, WithoutPositionsNothingIsWritten)
{
    CChildFrame* w = OpenBuilt({"Height", "Mag"}, {{{100, 110, 120, 110}, {1, 2, 3, 4}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const QStringList columns = Names(db);
    // The height is named outright, so the missing positions are what is left to refuse.
    EXPECT_EQ(RunDrape(w, [](DrapeParams& p) { p.height = QStringLiteral("Height"); }), -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("X and Y")))
        << zr::ZrUiScript::ShownMessages().front().toStdString();
    EXPECT_EQ(Names(db), columns);
}

TEST_F(DrapeRun, DialogProposesTheSurveysColumnsAndRefusesBadEntries)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const ProcCall call = CallOf(w, "MarineCurveToHorizontalDlg");
    const DrapeParams proposed = ProposedDrapeParams(db, *call.function);
    EXPECT_EQ(proposed.input, QStringLiteral("Mag"));
    EXPECT_EQ(proposed.height, QStringLiteral("Z"));
    EXPECT_EQ(proposed.output, QStringLiteral("Mag_Lev"));
    struct Case {
        std::function<void(CDlgDrape&)> spoil;
        const char* told;
    };
    // Each case spoils one entry of proposals that are otherwise accepted, as the last dialog of
    // this test shows, so the message can only come from that entry.
    const Case cases[] = {
        {[](CDlgDrape& d) { d.HeightCombo()->setCurrentIndex(-1); }, "height column"},
        {[](CDlgDrape& d) { d.HeightCombo()->setCurrentIndex(d.InputCombo()->currentIndex()); }, "must differ"},
        {[](CDlgDrape& d) { d.LevelEdit()->setText("high"); }, "level height"},
        {[](CDlgDrape& d) { d.DepthEdit()->setText("0"); }, "source depth"},
        {[](CDlgDrape& d) { d.DampingEdit()->setText("-1"); }, "damping"},
        {[](CDlgDrape& d) { d.OutputEdit()->setText(" "); }, "output column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        // Messages add up over the cases; without this the count of exactly one would fail from
        // the second case on.
        zr::ZrUiScript::ClearRecords();
        CDlgDrape d(&db, proposed);
        c.spoil(d);
        EXPECT_FALSE(d.OnOK());
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told)))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
    }
    // An empty depth means twice the spacing.
    CDlgDrape d(&db, proposed);
    // A source depth of 0 is shown as an empty field and read back as 0, while a typed "0" is
    // refused above.
    EXPECT_TRUE(d.DepthEdit()->text().isEmpty());
    EXPECT_TRUE(d.OnOK());
    EXPECT_EQ(d.Params().sourceDepth, 0.0);
    EXPECT_EQ(d.Params().height, QStringLiteral("Z"));
}

} // namespace
