#include "section/layers/AxisTicks.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

using zr::section::AxisTickLabel;
using zr::section::CalcAxisTickStep;
using zr::section::kMaxAxisTicks;
using zr::section::MakeTickValues;

struct StepCase {
    double maximum, minimum;       // as passed
    double step;                   // expected
    double maximumOut, minimumOut; // the caller's variables afterwards
};

TEST(AxisTicks, StepFromRange)
{
    const StepCase cases[] = {
        {7, 0, 1, 7, 0},
        {100, 0, 20, 100, 0},
        {0.35, 0, 0.05, 0.35, 0},
        {-20, -120, 20, -20, -120},
        // The multiplier 2.5 and the "at most ten intervals" bound.
        {24, 0, 2.5, 24, 0},
        {25, 0, 5, 25, 0},
        {5000, 0, 1000, 5000, 0},
        {0.0123, 0, 0.002, 0.0123, 0},
        // Swapped in the caller's variables.
        {0, 7, 1, 7, 0},
        // Narrower than the single-precision 0.001: widened by 0.05 a side.
        {10, 10, 0.02, 10.05, 9.95},
        {0.001, 0, 0.02, 0.051, -0.05},
        // Far from zero, the step follows the width alone.
        {1e6 + 7, 1e6, 1, 1e6 + 7, 1e6},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " .. " << c.maximum);
        double maximum = c.maximum, minimum = c.minimum, step = -5;
        CalcAxisTickStep(maximum, minimum, step);
        EXPECT_DOUBLE_EQ(step, c.step);
        EXPECT_DOUBLE_EQ(maximum, c.maximumOut);
        EXPECT_DOUBLE_EQ(minimum, c.minimumOut);
    }
}

TEST(AxisTicks, StepOfUnusableRangeIsOne)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double ranges[][2] = {{nan, 0}, {inf, 0}, {1e308, -1e308}, {1e18, 1e18}};
    for (const auto& r : ranges) {
        double maximum = r[0], minimum = r[1], step = 0;
        CalcAxisTickStep(maximum, minimum, step);
        EXPECT_EQ(step, 1.0) << r[1] << " .. " << r[0];
    }
}

std::vector<double> Ticks(double maximum, double minimum, double step)
{
    std::vector<double> values{123.0}; // emptied first
    MakeTickValues(maximum, minimum, step, values);
    return values;
}

TEST(AxisTicks, MultiplesOfStepWithinRange)
{
    EXPECT_EQ(Ticks(7, 0, 1), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Ticks(7, 0.5, 1), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Ticks(3, -2.5, 1), (std::vector<double>{-2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(Ticks(-0.5, -2.5, 1), (std::vector<double>{-2, -1}));
    // Shorter than a step with no multiple inside; and min above max.
    EXPECT_TRUE(Ticks(0.7, 0.2, 1).empty());
    EXPECT_TRUE(Ticks(0, 7, 1).empty());
    // A range far from zero against the step (beyond a 32-bit multiple).
    EXPECT_EQ(Ticks(1e10 + 3, 1e10, 1), (std::vector<double>{1e10, 1e10 + 1, 1e10 + 2, 1e10 + 3}));
}

TEST(AxisTicks, TicksAreProductsNotRunningSums)
{
    // Summing 0.1 ten times gives 0.9999999999999999; i * step gives 1.
    const std::vector<double> v = Ticks(1, 0, 0.1);
    ASSERT_EQ(v.size(), 11u);
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i], static_cast<double>(i) * 0.1) << i;
    // With a first multiple k * step the two products are added.
    const std::vector<double> w = Ticks(0.75, 0.25, 0.1);
    ASSERT_EQ(w.size(), 5u);
    for (std::size_t i = 0; i < w.size(); ++i)
        EXPECT_EQ(w[i], static_cast<double>(i) * 0.1 + 3.0 * 0.1) << i;
    // A tick at zero from a negative k = ceil(-0.5) is +0, labelled "0".
    const std::vector<double> z = Ticks(1, -0.5, 1);
    ASSERT_FALSE(z.empty());
    EXPECT_FALSE(std::signbit(z[0]));
    EXPECT_EQ(AxisTickLabel(z[0]), QStringLiteral("0"));
}

TEST(AxisTicks, UnusableStepOrBoundsGiveNoTicks)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[][3] = {
        {7, 0, 0}, {7, 0, -1}, {7, 0, nan}, {7, 0, inf}, {nan, 0, 1}, {7, nan, 1}, {inf, 0, 1}, {7, -inf, 1},
        // Wider than a double can count in steps.
        {1e308, -1e308, 1e-300},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Ticks(c[0], c[1], c[2]).empty()) << c[1] << " .. " << c[0] << " by " << c[2];
}

// Every value a multiple of step (as i * step + k * step), increasing, inside
// the range, at most the limit, and reaching to within one thinned stride
// of the maximum.
void ExpectThinnedTicks(double maximum, double minimum, double step)
{
    SCOPED_TRACE(testing::Message() << minimum << " .. " << maximum << " by " << step);
    const std::vector<double> v = Ticks(maximum, minimum, step);
    ASSERT_GE(v.size(), 2u);
    EXPECT_LE(v.size(), static_cast<std::size_t>(kMaxAxisTicks));
    EXPECT_GE(v.front(), minimum);
    EXPECT_LT(v.front() - step, minimum);
    EXPECT_LE(v.back(), maximum);
    const double stride = v[1] - v[0];
    EXPECT_GT(v.back() + 1.5 * stride, maximum);
    for (std::size_t i = 1; i < v.size(); ++i)
        ASSERT_GT(v[i], v[i - 1]) << i;
}

TEST(AxisTicks, TinyStepIsThinnedToTheLimit)
{
    ExpectThinnedTicks(7, 0, 1e-12);
    ExpectThinnedTicks(1e300, -1e300, 1e290);
    ExpectThinnedTicks(-3, -1e9, 1e-3);

    // Exactly at the limit nothing is dropped; one more halves the ticks.
    const std::vector<double> full = Ticks(kMaxAxisTicks - 1, 0, 1);
    ASSERT_EQ(full.size(), static_cast<std::size_t>(kMaxAxisTicks));
    EXPECT_EQ(full.back(), kMaxAxisTicks - 1.0);
    const std::vector<double> halved = Ticks(kMaxAxisTicks, 0, 1);
    ASSERT_EQ(halved.size(), static_cast<std::size_t>(kMaxAxisTicks / 2 + 1));
    EXPECT_EQ(halved[1], 2.0);
    EXPECT_EQ(halved.back(), static_cast<double>(kMaxAxisTicks));
}

TEST(AxisTicks, LabelDropsTrailingZerosThenPoint)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {100, "100"}, {2.5, "2.5"}, {0, "0"},         {0.05, "0.05"},         {-3, "-3"},
        {1e-7, "0"},  {10, "10"},   {0.1 + 0.2, "0.3"}, {1234567.125, "1234567.125"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AxisTickLabel(c.value), QString::fromLatin1(c.text)) << c.value;
}

} // namespace
