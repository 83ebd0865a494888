// The automatic reference-grid spacings: the plane spacing from three page
// centimetres, the graticule steps from the page's longitude and latitude
// range, as the mesh-line dialogs show them.
#include "map/dialogs/layout/MeshLineSpacing.h"
#include "map/model/ZrBasemap.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using zr::layout::CalcDefaultLatInterval;
using zr::layout::CalcDefaultLonInterval;
using zr::layout::CalcDefaultMeshInterval;
using zr::layout::GraticuleInterval;
using zr::layout::RoundedMeshInterval;

struct SpacingCase {
    double in;
    double out;
};

TEST(LayoutMeshSpacing, PlaneSpacingRoundsDownToHalfItsLeadingPowerOfTen)
{
    // Each result is the input cut down to a multiple of half its leading power of ten. For 37000
    // that power is 10000 and the half 5000, so 35000 is left; 999 steps by 50 and gives 950.
    // Exact multiples such as 30000 stay as they are.
    const SpacingCase cases[] = {{37000, 35000}, {30000, 30000}, {4.2, 4.0}, {1.5, 1.5},  {0.9, 0.9},
                                 {1000, 1000},   {999, 950},     {10, 10},   {99.9, 95}, {1.0, 1.0}};
    for (const SpacingCase& c : cases)
        EXPECT_DOUBLE_EQ(RoundedMeshInterval(c.in), c.out) << c.in;
    // The page's three centimetres, in map units.
    zr::model::ZrBasemap page;
    // The scale is a third of the wanted distance, so three centimetres on the page come back to
    // the table's input. The tolerance is relative because the results run from 0.9 to 35000.
    for (const SpacingCase& c : {cases[0], cases[1], cases[2], cases[3], cases[4]}) {
        page.SetScale(c.in / 3.0, c.in / 3.0);
        EXPECT_NEAR(CalcDefaultMeshInterval(page), c.out, 1e-9 * c.out) << c.in;
    }
}

TEST(LayoutMeshSpacing, GraticuleStepPutsAtMostTenLinesAcrossTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The steps run 1, 2, 5 in each decade. A range of 37 takes 5, since 2 would need more than
    // eighteen steps; 10 takes 2, because ten whole steps of 1 already count as too many. Zero,
    // negative, NaN and infinite ranges fall back to 1.
    const SpacingCase cases[] = {{10, 2},  {37, 5},  {360, 50}, {0.5, 0.1}, {1, 0.2}, {0, 1},
                                 {-3, 1}, {nan, 1}, {inf, 1},  {90, 10},   {180, 20}, {0.03, 0.005}};
    for (const SpacingCase& c : cases)
        EXPECT_NEAR(GraticuleInterval(c.in), c.out, 1e-12) << c.in;
}

TEST(LayoutMeshSpacing, PageStepsFollowItsDataRangeOnlyWhenTheRangeIsGeographic)
{
    zr::model::ZrBasemap page;
    // The range is 37 degrees wide and 10 high, which would give steps of 5 and 2; with the flag
    // at 0 it is ignored and both steps are 1.
    page.SetDataRange(zr::model::D2DBox(100, 137, 20, 30));
    page.SetRangeNeedsTransform(0);
    EXPECT_DOUBLE_EQ(CalcDefaultLonInterval(page), 1.0);
    EXPECT_DOUBLE_EQ(CalcDefaultLatInterval(page), 1.0);

    page.SetRangeNeedsTransform(1);
    EXPECT_DOUBLE_EQ(CalcDefaultLonInterval(page), 5.0);
    EXPECT_DOUBLE_EQ(CalcDefaultLatInterval(page), 2.0);

    // A range without height has no logarithm: one degree.
    page.SetDataRange(zr::model::D2DBox(100, 460, 25, 25));
    EXPECT_DOUBLE_EQ(CalcDefaultLonInterval(page), 50.0);
    EXPECT_DOUBLE_EQ(CalcDefaultLatInterval(page), 1.0);
    // Both extents are negative here, -0.5 and -10, so both directions fall back to one degree.
    page.SetDataRange(zr::model::D2DBox(10, 9.5, 30, 20));
    EXPECT_DOUBLE_EQ(CalcDefaultLonInterval(page), 1.0);
    EXPECT_DOUBLE_EQ(CalcDefaultLatInterval(page), 1.0);
}

} // namespace
