/*
 * Checks the filling of missing values in three forms: a plain array, where the index is the
 * position, a pair of x and y vectors, and the channels of a database line. All three fill gaps
 * between valid samples by a chosen method and, if asked, continue past the first and last valid
 * sample. They differ in how the gap limit is measured: the array form counts samples, the other
 * two use a distance in x. They also differ in what happens at the edges when few samples are
 * valid, so expectations cannot be carried from one form to another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "database/tools/interp/ZrNullFill.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

// Marks a missing value. Given as the gap limit of the vector form it means no limit; the array
// and channel forms are passed kNoLimit for that.
constexpr double N = 4294967295.0;
constexpr int kNoLimit = 2147483647;
constexpr double kNaN = -12345.5;

const ZrFillMethod kMethods[] = {ZrFillMethod::Linear, ZrFillMethod::CubicSpline, ZrFillMethod::Akima,
                                 ZrFillMethod::Nearest};

// kNaN in `expected` stands for NaN.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected, const char* what)
{
    // A size mismatch ends only this helper, before the loop could index past the shorter vector;
    // the calling test goes on.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        // NaN does not compare equal even to itself, so it needs its own test. The missing marker
        // is compared exactly, since a value merely near it would not be recognised as missing.
        if (expected[i] == kNaN)
            EXPECT_TRUE(std::isnan(got[i])) << what << " at " << i;
        else if (expected[i] == N)
            EXPECT_EQ(got[i], N) << what << " at " << i;
        else
            EXPECT_NEAR(got[i], expected[i], 1e-9) << what << " at " << i;
    }
}

TEST(NullFillTest, ArrayFormLinearWithEdges)
{
    // Valid at 2 and 7 only: the line between them, and its continuation.
    std::vector<double> v(10, N);
    v[2] = 4;
    v[7] = 14;
    // The slope is (14 - 4) / (7 - 2) = 2 per index, so index 0 gets 4 - 2 * 2 = 0 and index 9
    // gets 14 + 2 * 2 = 18. The third argument switches this continuation on.
    FillDummyGapsLinear(v.data(), 10, 1, kNoLimit);
    ExpectValues(v, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}, "edges");

    std::vector<double> w(10, N);
    w[2] = 4;
    w[7] = 14;
    FillDummyGapsLinear(w.data(), 10, 0, kNoLimit);
    ExpectValues(w, {N, N, 4, 6, 8, 10, 12, 14, N, N}, "no edges");
}

TEST(NullFillTest, ArrayFormGapLimitCountsMissingUpToTheLastValidValue)
{
    struct Case {
        const char* name;
        std::vector<double> in;
        int maxGap;
        std::vector<double> out;
    };
    // The limit is inclusive: six missing values are filled under a limit of 6, and one under a
    // limit of 1. Since the count runs on past the gap itself, the order of the gaps decides which
    // ones are filled.
    const Case cases[] = {
        // Gaps of 2 then 4 (6 missing in all): neither fits under 3.
        {"2 then 4", {0, N, N, 3, N, N, N, N, 8}, 3, {0, N, N, 3, N, N, N, N, 8}},
        // Gaps of 4 then 2: the first sees 6 ahead, the second only 2.
        {"4 then 2", {0, N, N, N, N, 5, N, N, 8}, 3, {0, N, N, N, N, 5, 6, 7, 8}},
        {"limit 6 fills both", {0, N, N, 3, N, N, N, N, 8}, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"limit 0 fills none", {0, N, 2}, 0, {0, N, 2}},
        {"limit 1", {0, N, 2}, 1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<double> v = c.in;
        FillDummyGapsLinear(v.data(), static_cast<int>(v.size()), 0, c.maxGap);
        ExpectValues(v, c.out, c.name);
    }
}

TEST(NullFillTest, ArrayFormEdgeCases)
{
    struct Case {
        const char* name;
        ZrFillMethod method;
        std::vector<double> in;
        std::vector<double> out;
    };
    // With too few samples for the method, four for the spline and five for Akima, the array form
    // writes nothing, not even at the edges. With one valid value it fills only towards the start.
    // For nearest, index 2 is 2 from the left sample and 3 from the right, so it takes 1, and
    // index 3 takes 9.
    const Case cases[] = {
        {"all missing", ZrFillMethod::Linear, {N, N, N}, {N, N, N}},
        {"only the first valid: trailing edge stays", ZrFillMethod::Linear, {5, N, N}, {5, N, N}},
        {"only the last valid: constant lead", ZrFillMethod::Linear, {N, N, 5}, {5, 5, 5}},
        {"one sample", ZrFillMethod::Nearest, {7}, {7}},
        {"spline with three valid: nothing, edges neither", ZrFillMethod::CubicSpline,
         {N, 1, N, 2, N, 3, N}, {N, 1, N, 2, N, 3, N}},
        {"akima with four valid: nothing", ZrFillMethod::Akima, {1, N, 2, 3, N, 4, N}, {1, N, 2, 3, N, 4, N}},
        {"nearest fills from both sides", ZrFillMethod::Nearest, {1, N, N, N, N, 9}, {1, 1, 1, 9, 9, 9}},
        {"NaN and infinity are gaps", ZrFillMethod::Linear,
         {0, std::numeric_limits<double>::quiet_NaN(), 2, std::numeric_limits<double>::infinity(), 4},
         {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<double> v = c.in;
        // Akima reports too few samples on standard error; the text is not under test here.
        testing::internal::CaptureStderr();
        FillDummyGaps(c.method, v.data(), static_cast<int>(v.size()), 1, kNoLimit);
        testing::internal::GetCapturedStderr();
        ExpectValues(v, c.out, c.name);
    }
    // Nothing to work on.
    FillDummyGapsLinear(nullptr, 10, 1, kNoLimit);
    // A count of zero must leave even a valid pointer's value alone.
    double one = N;
    FillDummyGapsLinear(&one, 0, 1, kNoLimit);
    EXPECT_EQ(one, N);
}

TEST(NullFillTest, ArrayFormSplineRestoresACubic)
{
    std::vector<double> v(30), truth(30);
    for (int i = 0; i < 30; ++i)
        truth[i] = v[i] = 0.01 * i * i * i - 0.3 * i * i + 2 * i - 5;
    // The gaps lie inside, with indices 0 and 29 still valid, because the edge continuation is
    // switched off below and would leave a missing end unfilled.
    for (int i : {1, 2, 7, 8, 9, 20, 28})
        v[i] = N;
    FillDummyGapsCubicSpline(v.data(), 30, 0, kNoLimit);
    ExpectValues(v, truth, "cubic");
}

TEST(NullFillTest, ValidSamplesAreNeverChanged)
{
    // The fixed seed repeats the same data on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1000, 1000);
    std::bernoulli_distribution missing(0.4);
    for (ZrFillMethod m : kMethods) {
        for (int round = 0; round < 20; ++round) {
            std::vector<double> v(200);
            for (double& d : v)
                d = missing(rng) ? N : value(rng);
            const std::vector<double> before = v;
            std::vector<double> x(v.size());
            // The steps alternate between 4 and 2, giving 0, 4, 6, 10 and so on. They ascend but
            // are uneven, so the vector form is tried on positions that differ from the indices.
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = 3.0 * i + (i % 2);
            std::vector<double> vy = v;
            FillDummyGaps(m, v.data(), static_cast<int>(v.size()), 1, kNoLimit);
            InterpolateDummies(m, x, vy, 1, N);
            for (size_t i = 0; i < v.size(); ++i) {
                if (before[i] != N) {
                    ASSERT_EQ(v[i], before[i]) << static_cast<int>(m) << " " << i;
                    ASSERT_EQ(vy[i], before[i]) << static_cast<int>(m) << " " << i;
                } else {
                    // With edges and no limit every gap is filled, and finitely.
                    ASSERT_NE(v[i], N);
                    ASSERT_TRUE(std::isfinite(v[i]));
                    ASSERT_NE(vy[i], N);
                }
            }
        }
    }
}

TEST(NullFillTest, VectorFormGapIsMeasuredFromTheLastValidSample)
{
    // x spacing 10, a valid sample at 100, five missing after it.
    std::vector<double> x, y;
    for (int i = 0; i < 8; ++i)
        x.push_back(90 + 10.0 * i);
    y = {90, 100, N, N, N, N, N, 160};
    // Positions 110 and 120 are 10 and 20 from the valid sample at 100 and are filled; 130 is 30
    // away and stays missing. A long gap is thus filled in part, where the array form leaves it
    // whole.
    InterpolateDummiesLinear(x, y, 0, 25);
    ExpectValues(y, {90, 100, 110, 120, N, N, N, 160}, "limit 25");

    y = {90, 100, N, N, N, N, N, 160};
    InterpolateDummiesLinear(x, y, 0, N);
    ExpectValues(y, {90, 100, 110, 120, 130, 140, 150, 160}, "no limit");
}

TEST(NullFillTest, VectorFormEdges)
{
    struct Case {
        const char* name;
        ZrFillMethod method;
        std::vector<double> x;
        std::vector<double> in;
        std::vector<double> out;
    };
    // In the case with both edge pairs the lead has slope (4 - 3) / (4 - 3) = 1 and the tail (5 -
    // 4) / (6 - 4) = 0.5, hence 5.5 at position 7. Equal positions would mean dividing by zero, so
    // the edge is continued level. The spline with three valid values cannot be fitted, yet its
    // edges are still filled, unlike in the array form.
    const Case cases[] = {
        // Positions 2 apart, edge values 10 and 12: slope 1 per x unit.
        {"slope per x unit", ZrFillMethod::Linear, {0, 2, 4, 6, 8}, {N, 10, 12, N, N}, {8, 10, 12, 14, 16}},
        {"only the first valid: constant", ZrFillMethod::Linear, {0, 1, 2}, {5, N, N}, {5, 5, 5}},
        {"single valid inside: constant both ways", ZrFillMethod::Akima, {0, 1, 2, 3}, {N, 4, N, N}, {4, 4, 4, 4}},
        {"spline with three valid: gaps stay, edges move", ZrFillMethod::CubicSpline, {0, 1, 2, 3, 4, 5, 6},
         {N, 1, N, 2, N, 3, N}, {1, 1, N, 2, N, 3, 3}},
        {"equal positions at an edge: level", ZrFillMethod::Linear, {0, 1, 1, 2}, {N, 3, 5, N}, {3, 3, 5, 5}},
        {"slopes from both edge pairs", ZrFillMethod::Linear, {0, 1, 3, 4, 6, 7}, {N, N, 3, 4, 5, N},
         {0, 1, 3, 4, 5, 5.5}},
        {"missing positions stay missing", ZrFillMethod::Linear, {0, N, 2, 3, N}, {0, N, N, 3, N}, {0, N, 2, 3, N}},
        {"a NaN that cannot be placed stays as it was", ZrFillMethod::Linear, {0, N, 2},
         {0, std::numeric_limits<double>::quiet_NaN(), 2}, {0, kNaN, 2}},
    };
    for (const Case& c : cases) {
        std::vector<double> y = c.in;
        testing::internal::CaptureStderr();
        InterpolateDummies(c.method, c.x, y, 1, N);
        testing::internal::GetCapturedStderr();
        ExpectValues(y, c.out, c.name);
    }
    // x shorter than y: nothing changes.
    std::vector<double> y = {1, N, 3};
    // The whole call is refused, although the missing value at index 1 does have a position.
    InterpolateDummiesLinear({0, 1}, y, 1, N);
    ExpectValues(y, {1, N, 3}, "short x");
    std::vector<double> empty;
    InterpolateDummiesLinear({}, empty, 1, N);
    EXPECT_TRUE(empty.empty());
}

// One line with three channels: 0 holds the reference positions, 1 the values and 2 the output.
// The line comes from m_db, so the database has to stay alive while m_line is used.
class NullFillChannelTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_db.AddChannel(QStringLiteral("X"), 0);
        m_db.AddChannel(QStringLiteral("Mag"), 0);
        m_db.AddChannel(QStringLiteral("Out"), 0);
        m_db.AddLine(0, QStringLiteral("Line"), QStringLiteral("10"));
        m_line = m_db.GetLine(0);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_line
        // without checking it.
        ASSERT_NE(m_line, nullptr);
    }
    ZrChannel* Channel(int i) { return m_line->GetChannel(i); }
    void Set(int channel, const std::vector<double>& values)
    {
        // The data also set the channel's length, which is how the tests below get columns of
        // unequal size.
        ASSERT_TRUE(Channel(channel)->SetChannelData(values.data(), static_cast<int>(values.size())));
    }
    std::vector<double> Get(int channel) { return Channel(channel)->GetChannelValues(); }

    ZrDataBase m_db;
    ZrLine* m_line = nullptr;
};

TEST_F(NullFillChannelTest, WritesOutputFromFirstToLastValidAndLeavesTheRest)
{
    Set(0, {0, 10, 20, 30, 40, 50, 60});
    Set(1, {N, 1, N, N, 4, N, N});
    // A value that cannot come from the interpolation, so cells that were not written are easy to
    // tell from those that were.
    Set(2, {-1, -1, -1, -1, -1, -1, -1});
    InterpolateChannelDummiesLinear(Channel(0), Channel(1), Channel(2), 0, kNoLimit);
    ExpectValues(Get(2), {-1, 1, 2, 3, 4, -1, -1}, "no edges");
    ExpectValues(Get(1), {N, 1, N, N, 4, N, N}, "value column untouched");

    // The edges are those of the output column: its own values there stay.
    InterpolateChannelDummiesLinear(Channel(0), Channel(1), Channel(2), 1, kNoLimit);
    ExpectValues(Get(2), {-1, 1, 2, 3, 4, -1, -1}, "edges of a filled output");

    // With the output empty, its edges do count as missing. The slope is 0.1 per unit of x, so
    // position 0 gets 0 and position 60 gets 6.
    Set(2, {N, N, N, N, N, N, N});
    InterpolateChannelDummiesLinear(Channel(0), Channel(1), Channel(2), 1, kNoLimit);
    ExpectValues(Get(2), {0, 1, 2, 3, 4, 5, 6}, "edges of an empty output");
}

TEST_F(NullFillChannelTest, GapLimitIsADistanceAndUnfilledGapsBecomeNull)
{
    Set(0, {0, 10, 20, 30, 40, 50});
    Set(1, {0, N, N, N, N, 50});
    // The old 7s must not survive between the first and last valid value: positions 10 and 20 are
    // within 25 of the sample at 0 and are filled, while 30 and 40 are written as null.
    Set(2, {7, 7, 7, 7, 7, 7});
    InterpolateChannelDummiesLinear(Channel(0), Channel(1), Channel(2), 0, 25);
    ExpectValues(Get(2), {0, 10, 20, N, N, 50}, "limit 25");
}

TEST_F(NullFillChannelTest, FailedFitWritesNullInGapsButStillExtrapolates)
{
    // Two values are too few for a spline, so the gap between them becomes null, while the valid 2
    // and 4 are still copied. The outer cells keep their 9 because they are not missing in the
    // output.
    Set(1, {N, 2, N, 4, N});
    Set(2, {9, 9, 9, 9, 9});
    InterpolateChannelDummiesCubicSpline(nullptr, Channel(1), Channel(2), 1, kNoLimit);
    ExpectValues(Get(2), {9, 2, N, 4, 9}, "spline on two values");
    Set(2, {N, N, N, N, N});
    InterpolateChannelDummiesCubicSpline(nullptr, Channel(1), Channel(2), 1, kNoLimit);
    // Neighbours of the edge values are missing: level continuation.
    ExpectValues(Get(2), {2, 2, N, 4, 4}, "spline on two values, empty output");
}

TEST_F(NullFillChannelTest, InPlaceWithoutReferenceAndOnlyFirstValid)
{
    Set(1, {3, N, N});
    // The same channel serves as input and output. With only the first value valid the rest
    // becomes constant, where the array form would leave it missing.
    InterpolateChannelDummiesAkima(nullptr, Channel(1), Channel(1), 1, kNoLimit);
    ExpectValues(Get(1), {3, 3, 3}, "constant");

    // Without a reference column x is the index.
    Set(1, {N, N, 2, 4, N, 6, 9, N});
    // Only the edges change. The first pair, 2 and 4, gives slope 2 and so 0 and -2 before it; the
    // last pair, 6 and 9, gives 12. The gap at index 4 stays.
    ExtrapolateChannelDummyEdges(nullptr, Channel(1));
    ExpectValues(Get(1), {-2, 0, 2, 4, N, 6, 9, 12}, "edges only");
}

TEST_F(NullFillChannelTest, ShortOutputAndReferenceColumnsAreSafe)
{
    Set(0, {0, 1});                 // reference shorter than the values
    Set(1, {0, N, 2, N, 4});
    Set(2, {5, 5, 5});              // output shorter than the values
    // Index 0 is the only valid sample that has a position, so index 1 takes its 0. Index 2 has no
    // position but holds a valid value, which is copied as it is.
    InterpolateChannelDummiesNearest(Channel(0), Channel(1), Channel(2), 1, kNoLimit);
    // Index 1 has a position and is filled; past the reference's end there is
    // none. The output keeps its own length.
    ExpectValues(Get(2), {0, 0, 2}, "short");
    // A missing value or output column makes the call do nothing; these lines only have to return.
    InterpolateChannelDummiesLinear(nullptr, nullptr, Channel(2), 1, kNoLimit);
    InterpolateChannelDummiesLinear(nullptr, Channel(1), nullptr, 1, kNoLimit);
    ExtrapolateChannelDummyEdges(nullptr, nullptr);
}

} // namespace
