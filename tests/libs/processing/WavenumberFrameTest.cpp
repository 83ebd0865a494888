#include "libs/processing/NullValue.h"
#include "libs/processing/filters/WavenumberFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace {

using namespace zr::proc;

std::vector<double> Line(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 100 + 0.5 * double(i) + 10 * std::sin(double(i) * 0.3);
    return v;
}

TEST(WavenumberFrame, PassingEverythingKeepsTheLineAndItsNulls)
{
    std::vector<double> in = Line(200), distance(200);
    for (std::size_t i = 0; i < 200; ++i)
        distance[i] = 5.0 * double(i);
    in[50] = kNullValue;
    in[120] = in[121] = kNullValue;
    std::vector<double> out(200);
    ASSERT_TRUE(ApplyWavenumberResponse(distance, in, [](double) { return std::complex<double>(1); },
                                        TrendRestore::WhenPassed, {}, out));
    for (std::size_t i = 0; i < 200; ++i) {
        if (IsNullValue(in[i]))
            EXPECT_TRUE(IsNullValue(out[i])) << i;
        else
            EXPECT_NEAR(out[i], in[i], 1e-9) << i;
    }
    // Bridging one-sample gaps fills sample 50 only; the two-sample gap stays.
    WavenumberFrameOptions bridge;
    bridge.gapSamples = 1;
    ASSERT_TRUE(ApplyWavenumberResponse(distance, in, [](double) { return std::complex<double>(1); },
                                        TrendRestore::WhenPassed, bridge, out));
    EXPECT_NEAR(out[50], 0.5 * (in[49] + in[51]), 1e-9);
    EXPECT_TRUE(IsNullValue(out[120]) && IsNullValue(out[121]));
}

TEST(WavenumberFrame, TrendComesBackOnlyAsAsked)
{
    std::vector<double> in(64), distance(64);
    for (std::size_t i = 0; i < 64; ++i) {
        distance[i] = 2.0 * double(i);
        in[i] = 3 + 0.25 * distance[i];
    }
    std::vector<double> out(64);
    auto zero = [](double) { return std::complex<double>(0); };
    ASSERT_TRUE(ApplyWavenumberResponse(distance, in, zero, TrendRestore::Slope, {}, out));
    for (double v : out)
        EXPECT_NEAR(v, 0.25, 1e-12);
    ASSERT_TRUE(ApplyWavenumberResponse(distance, in, zero, TrendRestore::WhenPassed, {}, out));
    for (double v : out)
        EXPECT_NEAR(v, 0.0, 1e-12);
    // Distance running backwards inside a run is refused and changes nothing.
    distance[10] = 0;
    std::vector<double> before = out;
    EXPECT_FALSE(ApplyWavenumberResponse(distance, in, zero, TrendRestore::None, {}, out));
    EXPECT_EQ(out, before);
}

} // namespace
