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

// A table of a response filters exactly as the response itself, line after
// line, and evaluates the response once per transform length and spacing.
TEST(WavenumberFrame, ResponseTableFiltersAsTheResponseAndEvaluatesItOnce)
{
    int calls = 0;
    const WavenumberResponse response = [&calls](double k) {
        ++calls;
        return std::complex<double>(std::exp(-k * 37.0), 0.1 * k);
    };
    WavenumberResponseTable table(response);
    struct Case {
        std::size_t n;
        double spacing;
        std::size_t nullAt; // a null splitting the line into two runs (n: none)
    };
    // Lengths and spacings change from line to line, and within a line whose
    // null leaves two runs of different lengths.
    const Case cases[] = {{300, 5.0, 300}, {300, 5.0, 300}, {300, 2.5, 300}, {451, 2.5, 300}, {300, 2.5, 120}};
    for (const Case& c : cases) {
        std::vector<double> in = Line(c.n), distance(c.n);
        for (std::size_t i = 0; i < c.n; ++i)
            distance[i] = 1000.0 + c.spacing * double(i);
        if (c.nullAt < c.n)
            in[c.nullAt] = kNullValue;
        std::vector<double> viaTable(c.n), viaResponse(c.n);
        const int before = calls;
        ASSERT_TRUE(ApplyWavenumberResponse(distance, in, table, TrendRestore::WhenPassed, {}, viaTable));
        const int tableCalls = calls - before;
        ASSERT_TRUE(ApplyWavenumberResponse(distance, in, response, TrendRestore::WhenPassed, {}, viaResponse));
        for (std::size_t i = 0; i < c.n; ++i) {
            if (IsNullValue(viaResponse[i]))
                EXPECT_TRUE(IsNullValue(viaTable[i])) << c.n << " " << i;
            else
                EXPECT_EQ(viaTable[i], viaResponse[i]) << c.n << " " << i; // to the bit
        }
        if (&c == &cases[1])
            EXPECT_EQ(tableCalls, 0) << "the same length and spacing again";
        if (&c == &cases[2])
            EXPECT_GT(tableCalls, 0) << "another spacing";
    }
}

} // namespace
