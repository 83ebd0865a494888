// The stacked-profile estimates: the mean of line means and the deviation
// about it over the selected lines, the one column mean every map dialog
// uses, and a quarter of the spacing between the first two selected lines.
#include "map/dialogs/profiles/StackedProfileEstimates.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class StackedEstimates : public ::testing::Test {
protected:
    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
};

} // namespace

TEST_F(StackedEstimates, MeanOfLineMeansAndDeviationOfAHandMadeSurvey)
{
    const double N = surveytest::N;
    // Selected: means 2 and 12; a selected line without values and an
    // unselected line count for nothing.
    survey.AddLine(QStringLiteral("1"), {0, 1, 2, 3}, {0, 0, 0, 0}, {1, 2, 3, N});
    survey.AddLine(QStringLiteral("2"), {0, 1, 2}, {5, 5, 5}, {10, N, 14});
    survey.AddLine(QStringLiteral("3"), {0, 1}, {9, 9}, {N, N});
    const int off = survey.AddLine(QStringLiteral("4"), {0, 1}, {7, 7}, {100, 200});
    survey.db.SelectLine(off, false);

    const zr::profiles::ProfileStatistics stats = zr::profiles::ProfileColumnStatistics(survey.db, survey.value);
    EXPECT_DOUBLE_EQ(stats.mean, 7.0);
    EXPECT_EQ(stats.lines, 2);
    EXPECT_EQ(stats.values, 5);
    // (v - 7)^2 over 1, 2, 3, 10, 14: 36 + 25 + 16 + 9 + 49 = 135, over 5 values.
    EXPECT_NEAR(stats.deviation, std::sqrt(27.0), 1e-6);
    EXPECT_FALSE(stats.cancelled);
    EXPECT_EQ(zr::profiles::EstimateText(stats.mean), QStringLiteral("7.000000"));

    // No selected line: both 0.
    survey.db.SelectedAll(false);
    const auto none = zr::profiles::ProfileColumnStatistics(survey.db, survey.value);
    EXPECT_EQ(none.mean, 0.0);
    EXPECT_EQ(none.deviation, 0.0);
    // A column the lines do not have gives nothing either.
    survey.db.SelectedAll(true);
    EXPECT_EQ(zr::profiles::ProfileColumnStatistics(survey.db, 42).lines, 0);
}

TEST_F(StackedEstimates, ACancelKeepsWhatTheLinesSeenSoFarGave)
{
    survey.AddLine(QStringLiteral("1"), {0, 1}, {0, 0}, {1, 3});
    survey.AddLine(QStringLiteral("2"), {0, 1}, {5, 5}, {100, 100});
    surveytest::CancellingSink cancel(2);
    const auto stats = zr::profiles::ProfileColumnStatistics(survey.db, survey.value);
    EXPECT_TRUE(stats.cancelled);
    EXPECT_EQ(stats.lines, 1);
    EXPECT_DOUBLE_EQ(stats.mean, 2.0);
    EXPECT_NEAR(stats.deviation, 1.0, 1e-6);
    EXPECT_EQ(cancel.ended, 1);
}

TEST_F(StackedEstimates, ChannelMeanCountsOnlySamplesThatHoldAValue)
{
    const double N = surveytest::N;
    const int e = survey.AddLine(QStringLiteral("1"), {0, 1, 2, 3}, {0, 0, 0, 0}, {N, -4, 0, 10});
    ZrLine* line = survey.db.GetLine(e);
    EXPECT_DOUBLE_EQ(zr::mapdlg::ChannelMean(*line->GetChannel(survey.value)), 2.0);
    // Text samples count where they read as a number.
    ASSERT_TRUE(line->GetChannel(survey.note)->SetChannelTexts(
        {QStringLiteral("5"), QStringLiteral("  "), QString(), QStringLiteral("7")}));
    EXPECT_DOUBLE_EQ(zr::mapdlg::ChannelMean(*line->GetChannel(survey.note)), 6.0);
    // Nothing to count: the null value.
    const double nulls[] = {N, N};
    line->GetChannel(survey.value)->SetChannelData(nulls, 2);
    EXPECT_EQ(zr::mapdlg::ChannelMean(*line->GetChannel(survey.value)), ZR_NULL_VALUE);
    line->GetChannel(survey.value)->SetChannelData(nulls, 0);
    EXPECT_EQ(zr::mapdlg::ChannelMean(*line->GetChannel(survey.value)), ZR_NULL_VALUE);
}

TEST_F(StackedEstimates, SpacingIsAQuarterOfTheDistanceBetweenTheFirstTwoSelectedLines)
{
    const double N = surveytest::N;
    std::vector<double> xs, south, north;
    for (int i = 0; i <= 10; ++i) {
        xs.push_back(10.0 * i);
        south.push_back(0.0);
        north.push_back(100.0);
    }
    // The second line's ends are missing: the points a tenth in are used.
    std::vector<double> northGaps = north;
    northGaps.front() = N;
    northGaps.back() = N;
    const int first = survey.AddLine(QStringLiteral("1"), xs, south);
    survey.AddLine(QStringLiteral("2"), xs, northGaps);

    auto estimate = zr::profiles::EstimateLineSpacing(survey.db);
    ASSERT_EQ(estimate.result, zr::profiles::SpacingEstimate::Estimated);
    EXPECT_DOUBLE_EQ(estimate.spacing, 25.0);
    EXPECT_EQ(zr::profiles::SpacingText(estimate.spacing), QStringLiteral("25"));
    EXPECT_EQ(zr::profiles::SpacingText(12.5), QStringLiteral("12.5"));

    // One selected line: no estimate.
    survey.db.SelectLine(first, false);
    EXPECT_EQ(zr::profiles::EstimateLineSpacing(survey.db).result, zr::profiles::SpacingEstimate::NotEnoughLines);
    survey.db.SelectLine(first, true);
    // A second line that is one point: no line to measure from.
    survey.AddLine(QStringLiteral("0"), {5}, {5});
    survey.db.SelectLine(1, false);
    EXPECT_EQ(zr::profiles::EstimateLineSpacing(survey.db).result, zr::profiles::SpacingEstimate::NoEstimate);
    // No coordinate columns.
    survey.db.SetYIndex(-1);
    EXPECT_EQ(zr::profiles::EstimateLineSpacing(survey.db).result,
              zr::profiles::SpacingEstimate::NoCoordinateColumns);
}

TEST_F(StackedEstimates, AGeographicSurveyOnAProjectedMapIsMeasuredInTheMapsUnits)
{
    // Two east-west lines 0.001 degrees of latitude (about 111 m) apart.
    survey.AddLine(QStringLiteral("1"), {117.0, 117.001, 117.002}, {30.0, 30.0, 30.0});
    survey.AddLine(QStringLiteral("2"), {117.0, 117.001, 117.002}, {30.001, 30.001, 30.001});
    survey.db.SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
    const auto degrees = zr::profiles::EstimateLineSpacing(survey.db);
    ASSERT_EQ(degrees.result, zr::profiles::SpacingEstimate::Estimated);
    EXPECT_NEAR(degrees.spacing, 0.00025, 1e-9);
    const auto metres =
        zr::profiles::EstimateLineSpacing(survey.db, QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    ASSERT_EQ(metres.result, zr::profiles::SpacingEstimate::Estimated);
    EXPECT_NEAR(metres.spacing, 111.0 / 4.0, 1.0);
}
