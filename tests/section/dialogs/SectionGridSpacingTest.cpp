/*
 * Checks the arithmetic behind the spacing edits of section gridding without opening a dialog:
 * plain vectors and typed texts go in, and numbers, formatted texts or an empty optional come out.
 * The cases cover the steps from distances to positions and distinct stations, from positions or
 * depths to an extent with a node count and cell size, and from two extents to a search radius.
 * Throughout, n nodes span n - 1 cells, so spacing is range / (count - 1). The tests share no
 * state.
 */
#include "section/dialogs/SectionGridSpacing.h"

#include "libs/gridding/GridingParam.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using zr::section::AxisSpacing;
using zr::section::VerticalSpacingInput;

namespace {

// n evenly spread positions over [0, extent].
std::vector<double> Spread(int n, double extent)
{
    // n must be at least 2, because the step divides by n - 1. The last position is then exactly
    // the extent.
    std::vector<double> positions;
    for (int i = 0; i < n; ++i)
        positions.push_back(extent * i / (n - 1));
    return positions;
}

} // namespace

TEST(SectionGridSpacing, HorizontalCountFollowsStationsUnlessTyped)
{
    struct Case {
        int stations;
        QString typed;
        int count;
    };
    const Case cases[] = {
        {120, "", 50},    // a third is 40: at least 50
        {300, "", 100},   // a third
        {300, "0", 100},  // a typed 0 is ignored
        {300, "1", 100},  // one node makes no cell: ignored as well
        {300, "-7", 100},
        {300, "abc", 100},
        {300, "21", 21},
        {300, "21.9", 21}, // the leading integer
    };
    for (const Case& c : cases) {
        const AxisSpacing s = zr::section::ComputeHorizontalSpacing(Spread(c.stations, 100.0), false, 10.0, c.typed);
        EXPECT_EQ(s.count, c.count) << c.stations << " '" << c.typed.toStdString() << "'";
        // The count text is written from the count used, so a typed "21.9" comes back as "21".
        EXPECT_EQ(s.countText, QString::number(c.count));
        EXPECT_DOUBLE_EQ(s.range, 100.0);
        // For 21 nodes over 100 this is 100 / 20, shown as "5.000000".
        EXPECT_EQ(s.spacingText, QString::asprintf("%0.6f", 100.0 / (c.count - 1)));
    }
}

TEST(SectionGridSpacing, HorizontalLogDropsPositionsWithoutLogarithm)
{
    // 0 and -5 have no logarithm; 1, 10, 1000 give 0, 1, 3.
    const AxisSpacing s = zr::section::ComputeHorizontalSpacing({-5.0, 0.0, 1.0, 10.0, 1000.0}, true, 10.0, "4");
    // Four nodes make three cells over the extent of 3, hence a spacing of 1.
    EXPECT_DOUBLE_EQ(s.range, 3.0);
    EXPECT_EQ(s.spacingText, "1.000000");
    // Nothing with a logarithm: the extent is 1 - 0.
    const AxisSpacing none = zr::section::ComputeHorizontalSpacing({-1.0, 0.0}, true, 10.0, "");
    EXPECT_DOUBLE_EQ(none.range, 1.0);
    EXPECT_EQ(none.count, 50);
}

TEST(SectionGridSpacing, PositionsStartAtZeroOrAtTheCentre)
{
    const std::vector<double> distances{-20.0, -30.0, 10.0, 25.0};
    // With type 0 the distance at the start index becomes zero: index 1 holds -30, so -20 turns
    // into 10 and 25 into 55.
    EXPECT_EQ(zr::section::HorizontalPositions(distances, 1, 500.0, 0),
              (std::vector<double>{10.0, 0.0, 40.0, 55.0}));
    // Types 1 and 2 add each distance to the centre and do not use the start index: 500 - 20 =
    // 480.
    EXPECT_EQ(zr::section::HorizontalPositions(distances, 1, 500.0, 1),
              (std::vector<double>{480.0, 470.0, 510.0, 525.0}));
    EXPECT_EQ(zr::section::HorizontalPositions(distances, 1, 500.0, 2),
              (std::vector<double>{480.0, 470.0, 510.0, 525.0}));
    // A start index the distances do not hold shifts nothing.
    EXPECT_EQ(zr::section::HorizontalPositions(distances, 9, 500.0, 0), distances);
}

TEST(SectionGridSpacing, StationsSkipNullsAndRepeats)
{
    constexpr double kNull = zr::section::kSpacingNullValue;
    const auto stations =
        zr::section::CollectSpacingStations({1.0, 1.0, kNull, 2.0, 3.0, -0.0, 0.0}, {5.0, 5.0, 5.0, kNull, 6.0, 7.0, 7.0}, 0.0);
    ASSERT_EQ(stations.size(), 3u); // the repeat of (1, 5) and -0.0 == 0.0 count once
    // Stations keep the order in which they were first met.
    EXPECT_EQ(stations[0].x, 1.0);
    EXPECT_EQ(stations[1].x, 3.0);
    EXPECT_EQ(stations[2].y, 7.0);
    // A fixed y: stations differ by x alone.
    const auto fixed = zr::section::CollectSpacingStations({1.0, 1.0, 2.0}, {}, 4.0);
    // An empty y list means the third argument is used for each station; the second x of 1.0 then
    // is a repeat and drops out.
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_EQ(fixed[1].y, 4.0);
}

TEST(SectionGridSpacing, PartnerEditsStayInStep)
{
    // Both tables use this type. In the second one the spacing field holds the typed count, and
    // the count field the spacing text expected.
    struct Case {
        double range;
        QString spacing;
        std::optional<QString> count;
    };
    // 100 / 2.5 is 40 cells and so 41 nodes. An empty optional tells the caller that there is
    // nothing to write into the partner edit.
    const Case toCount[] = {
        {100.0, "2.5", QString("41")},
        {100.0, "3", QString("34")}, // 33.33 rounds to 33 cells
        {100.0, "0", std::nullopt},  // no node count for a zero spacing
        {100.0, "-2", std::nullopt},
        {100.0, "", std::nullopt},
        {100.0, "x", std::nullopt},
        {100.0, "1e-300", std::nullopt}, // beyond int
        {-1.0, "2.5", std::nullopt},     // not computed yet
    };
    for (const Case& c : toCount)
        EXPECT_EQ(zr::section::CountTextForSpacing(c.range, c.spacing), c.count) << c.spacing.toStdString();

    // One node would mean dividing by zero cells, so 1 is refused like 0.
    const Case toSpacing[] = {
        {100.0, "21", QString("5.000000")},
        {100.0, "0", std::nullopt},
        {100.0, "1", std::nullopt},
        {100.0, "", std::nullopt},
        {0.0, "21", std::nullopt},
    };
    for (const Case& c : toSpacing)
        EXPECT_EQ(zr::section::SpacingTextForCount(c.range, c.spacing), c.count) << c.spacing.toStdString();
}

TEST(SectionGridSpacing, VerticalValuesWithTopographyAndLogarithms)
{
    constexpr double kNull = zr::section::kSpacingNullValue;
    VerticalSpacingInput in;
    // The outer list runs over channels and the inner one over stations, so a row is read across
    // both lists.
    in.depthChannels = {{-30.0, -10.0, kNull}, {-60.0, kNull, -5.0}};
    in.topography = {120.0, kNull, 100.0};
    // Row 0: 90 and 60; row 1 skipped (null topography); row 2: 95.
    std::optional<AxisSpacing> s = zr::section::ComputeVerticalSpacing(in, "");
    ASSERT_TRUE(s);
    // From 60 to 95.
    EXPECT_DOUBLE_EQ(s->range, 35.0);
    EXPECT_EQ(s->count, 50);

    in.topography.clear();
    // The input is reused, so the logarithm stays on for the cases below. No base is set, and the
    // expected values need a default of 10.
    in.log = true;
    in.depthChannels = {{-99.0, 0.0, 9.0, 99.0}};
    // Zero and negative depths survive here because the logarithm is taken of the absolute depth
    // plus 1 and gets the sign back: -99 gives -2, 9 gives 1.
    in.axisType = 1; // signed depth logarithm: -2, 0, 1, 2
    s = zr::section::ComputeVerticalSpacing(in, "5");
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->range, 4.0, 1e-12);
    EXPECT_EQ(s->spacingText, "1.000000");
    in.axisType = 0; // plain logarithm: only 9 and 99 count
    s = zr::section::ComputeVerticalSpacing(in, "5");
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->range, std::log10(99.0) - std::log10(9.0), 1e-12);

    in.depthChannels = {{kNull}, {}};
    // Without a usable value the result is empty rather than a zero extent, both for channels full
    // of nulls and for no channels.
    EXPECT_FALSE(zr::section::ComputeVerticalSpacing(in, ""));
    in.depthChannels.clear();
    EXPECT_FALSE(zr::section::ComputeVerticalSpacing(in, ""));
}

TEST(SectionGridSpacing, DefaultRadiiOnceBothExtentsAreKnown)
{
    EXPECT_DOUBLE_EQ(zr::section::DefaultSearchRadius(30.0, 40.0), 50.0);
    EXPECT_DOUBLE_EQ(zr::section::DefaultSearchRadius(0.3, 0.4), 0.5);
    // The diagonal of 3 by 4.1 is about 5.08 and is rounded up to 6, while the 0.5 above stays a
    // fraction.
    EXPECT_DOUBLE_EQ(zr::section::DefaultSearchRadius(3.0, 4.1), 6.0);

    GridingParam param;
    // A negative extent marks an axis not computed yet; the parameters are left alone.
    EXPECT_FALSE(zr::section::ApplyDefaultRadii(param, 30.0, -1.0, true)); // vertical not computed
    EXPECT_EQ(param.dRadiusX, 0.0);
    EXPECT_TRUE(zr::section::ApplyDefaultRadii(param, 30.0, 40.0, false));
    EXPECT_EQ(param.dRadiusX, 50.0);
    EXPECT_EQ(param.dRadiusY, 50.0);
    // Radii the user set stay.
    EXPECT_FALSE(zr::section::ApplyDefaultRadii(param, 3.0, 4.0, true));
    EXPECT_EQ(param.dRadiusY, 50.0);
    // One zero radius is enough for both to be set again: X drops from 50 to 5, the diagonal of 3
    // by 4.
    param.dRadiusY = 0.0;
    EXPECT_TRUE(zr::section::ApplyDefaultRadii(param, 3.0, 4.0, true));
    EXPECT_EQ(param.dRadiusX, 5.0);
}
