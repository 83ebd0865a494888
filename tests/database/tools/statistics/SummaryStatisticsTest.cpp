// Summary Statistics: the figures against hand-computed values (nulls, the
// mask, unselected lines), the "*" of figures that do not exist, the saved
// text and the dialog's flow with its remembered inputs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>

#include <cmath>

#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/statistics/CDlgStatisticsMore.h"
#include "database/tools/statistics/CDlgSummaryStat.h"
#include "tests/database/tools/statistics/StatisticsTestSupport.h"

namespace {

using stattest::N;

// Runs the computation without showing the dialog. Columns count from 0, and a mask of -1 means no
// mask.
ZrSummaryStatistics SummaryOf(ZrDataBase& db, int column, int mask)
{
    zrtool::ZrStepper stepper;
    ZrSummaryStatistics s;
    EXPECT_TRUE(CDlgSummaryStat::Compute(db, column, mask, stepper, s));
    return s;
}

// The figures as the result dialog shows them. The path and the name "Mag" are fixed, so the first
// text is "Mag" whichever column was computed.
QStringList SummaryTexts(ZrDataBase& db, int column, int mask)
{
    CDlgStatisticsMore more;
    more.SetResult(QStringLiteral("/tmp/a.zdb"), QStringLiteral("Mag"), SummaryOf(db, column, mask));
    return more.Texts();
}

} // namespace

TEST(SummaryStatisticsTest, FiguresWithNullsMaskAndUnselectedLines)
{
    zrtooltest::ScriptedUi ui;
    // Line 0 (selected): Mag {2, null, 4, 6}, mask null at the point of 6.
    // Line 1 (not selected) would change every figure.
    stattest::StatDb s({"Mag", "Mask"},
                       {{{2, N, 4, 6}, {1, 1, 1, N}}, {{100, 200, 300, 400}, {1, 1, 1, 1}}}, {true, false});
    ASSERT_TRUE(s.Ok());
    // Without a mask the valid values are {2, 4, 6}: the squared deviations 4 + 0 + 4 over n = 3
    // give the variance 8/3, and the squares 4 + 16 + 36 sum to 56.
    const ZrSummaryStatistics a = SummaryOf(s.Db(), 0, -1);
    EXPECT_EQ(a.valid, 3);
    EXPECT_EQ(a.invalid, 1);
    EXPECT_DOUBLE_EQ(a.minimum, 2);
    EXPECT_DOUBLE_EQ(a.maximum, 6);
    EXPECT_DOUBLE_EQ(a.mean, 4);
    EXPECT_NEAR(a.variance, 8.0 / 3.0, 1e-12);
    EXPECT_NEAR(a.stdDev, std::sqrt(8.0 / 3.0), 1e-12);
    // The standard error is the deviation divided by the square root of the valid count.
    EXPECT_NEAR(a.stdError, std::sqrt(8.0 / 3.0) / std::sqrt(3.0), 1e-12);
    EXPECT_DOUBLE_EQ(a.sum, 12);
    EXPECT_DOUBLE_EQ(a.sumSquares, 56);
    EXPECT_NEAR(a.skewness, 0.0, 1e-12);
    // Excess kurtosis of {2, 4, 6}: (Σd⁴/n)/σ⁴ - 3 = (32/3)/(64/9) - 3 = -1.5.
    EXPECT_NEAR(a.kurtosis, -1.5, 1e-12);

    // With the mask column the point of 6 drops out, because its mask is null, and is counted as
    // invalid beside the null itself. That leaves {2, 4} with the mean 3.
    const ZrSummaryStatistics m = SummaryOf(s.Db(), 0, 1);
    EXPECT_EQ(m.valid, 2);
    EXPECT_EQ(m.invalid, 2);
    EXPECT_DOUBLE_EQ(m.mean, 3);
    EXPECT_DOUBLE_EQ(m.maximum, 4);
    EXPECT_DOUBLE_EQ(m.minimum, 2);

    CDlgStatisticsMore more;
    more.SetResult(QStringLiteral("/data/s.zdb"), QStringLiteral("Mag"), a);
    // The order of the texts is fixed: name, valid, invalid, minimum, maximum, mean, deviation,
    // variance, standard error, sum, sum of squares, skewness, kurtosis. The path is not among
    // them.
    EXPECT_EQ(more.Texts(),
              (QStringList{"Mag", "3", "1", "2.000000", "6.000000", "4.000000", "1.632993", "2.666667", "0.942809",
                           "12.000000", "56.000000", "0.000000", "-1.500000"}));
}

// A figure without a value is shown as a star, while a real zero is shown as 0.000000, as the
// deviation of equal values is.
TEST(SummaryStatisticsTest, FiguresThatDoNotExistShowAStar)
{
    zrtooltest::ScriptedUi ui;
    stattest::StatDb s({"Empty", "Same"}, {{{N, N, N}, {5, 5, 5}}});
    ASSERT_TRUE(s.Ok());
    // No valid value: no extremes, mean or moments; the sums are 0.
    EXPECT_EQ(SummaryTexts(s.Db(), 0, -1), (QStringList{"Mag", "0", "3", "*", "*", "*", "*", "*", "*", "0.000000",
                                                         "0.000000", "*", "*"}));
    // Equal values: no skewness or kurtosis (0/0).
    EXPECT_EQ(SummaryTexts(s.Db(), 1, -1),
              (QStringList{"Mag", "3", "0", "5.000000", "5.000000", "5.000000", "0.000000", "0.000000", "0.000000",
                           "15.000000", "75.000000", "*", "*"}));
}

TEST(SummaryStatisticsTest, DialogRunsRemembersAndSaves)
{
    zrtooltest::ScriptedUi ui;
    stattest::StatDb s({"Mag", "Mask"}, {{{2, N, 4, 6}, {1, 1, 1, N}}});
    ASSERT_TRUE(s.Ok());
    QStringList shown;
    QString saved;
    const QString file = s.File(QStringLiteral("summary.txt"));
    // Acts as the user of the result dialog: it reads the texts and saves them while the dialog
    // exists, with the file answer queued before the save asks for it. Any other dialog is
    // rejected.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* more = dynamic_cast<CDlgStatisticsMore*>(&d)) {
            shown = more->Texts();
            zr::ZrUiScript::PushFileAnswer(file);
            EXPECT_TRUE(more->OnSaveStatistics());
            return d.result();
        }
        return int(QDialog::Rejected);
    });
    {
        CDlgSummaryStat dlg(&s.Db());
        dlg.SetProgress({});
        ASSERT_EQ(dlg.ColumnCombo()->count(), 2);
        EXPECT_EQ(dlg.MaskCombo()->itemText(0), QStringLiteral("None"));
        dlg.ColumnCombo()->setCurrentIndex(0);
        // Entry 0 is "None", so the columns are shifted by one: index 2 is column 1.
        dlg.MaskCombo()->setCurrentIndex(2); // "Mask"
        EXPECT_TRUE(dlg.OnStatisticalResults());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    zr::ZrModalDialog::SetRunner({});
    // The checks below index into the list, so its length must hold first.
    ASSERT_EQ(shown.size(), 13);
    // The mask leaves {2, 4}: two valid values with the mean 3.
    EXPECT_EQ(shown[1], QStringLiteral("2"));
    EXPECT_EQ(shown[5], QStringLiteral("3.000000"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 16);
    EXPECT_EQ(lines[0], QStringLiteral("Summary Statistics "));
    EXPECT_EQ(lines[1], QString());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Database Path: ")));
    EXPECT_EQ(lines[3], QStringLiteral("Column Name: Mag"));
    EXPECT_EQ(lines[4], QStringLiteral("Number of Valid Values: 2"));
    EXPECT_EQ(lines[8], QStringLiteral("Mean: 3.000000"));
    // For {2, 4} both deviations are 1 in size, so the fourth moment over the squared variance is
    // 1, and 1 - 3 = -2.
    EXPECT_EQ(lines[15], QStringLiteral("Kurtosis: -2.000000"));

    // The choices come back, "None" included.
    CDlgSummaryStat again(&s.Db());
    EXPECT_EQ(again.ColumnCombo()->currentIndex(), 0);
    EXPECT_EQ(again.MaskCombo()->currentIndex(), 2);
    // The setting holds the index in the combo box, "None" included, not the column number.
    EXPECT_EQ(zrtool::ZrToolSettings(&s.Db(), QStringLiteral("GeoStatTools"), QStringLiteral("SummaryStat"))
                  .Read(QStringLiteral("Mask")),
              QStringLiteral("2"));
    // Index 0 has to be stored like any other choice; otherwise the third dialog would come back
    // with the earlier mask.
    again.MaskCombo()->setCurrentIndex(0);
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_TRUE(again.OnStatisticalResults());
    zr::ZrModalDialog::SetRunner({});
    // Without the mask the 6 counts again.
    EXPECT_EQ(again.LastResult().valid, 3);
    CDlgSummaryStat third(&s.Db());
    EXPECT_EQ(third.MaskCombo()->currentIndex(), 0);
}

TEST(SummaryStatisticsTest, CancelShowsNothing)
{
    zrtooltest::ScriptedUi ui;
    stattest::StatDb s({"Mag"}, {{{1, 2, 3}}, {{4, 5, 6}}});
    ASSERT_TRUE(s.Ok());
    // Counts the dialogs that reach the runner; a cancelled run must not show its result.
    int runs = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog&) {
        ++runs;
        return int(QDialog::Accepted);
    });
    CDlgSummaryStat dlg(&s.Db());
    zr::ZrToolProgress progress;
    // Returning false asks for a stop: the run goes on at 0 steps done and is cancelled as soon as
    // 1 is reported.
    progress.step = [](long long done, long long) { return done < 1; };
    dlg.SetProgress(progress);
    dlg.ColumnCombo()->setCurrentIndex(0);
    dlg.OnStatisticalResults();
    zr::ZrModalDialog::SetRunner({});
    EXPECT_TRUE(dlg.WasCancelled());
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(ui.Messages().isEmpty());
}
