// The array statistics over arrays with nulls: a table of hand-computed
// cases, the median and mode against a full sort on a large array, and the
// polyline length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database/tools/stats/ZrArrayStatistics.h"

namespace {

// A whole number that a double holds exactly, so a null can be recognised by plain equality.
constexpr double kStatNull = 4294967295.0;

// One row of the table, filled by position: the counts come first, then the maximum before the
// minimum. A figure that does not exist is entered as the null value.
struct ArrayStatCase {
    const char* name;
    std::vector<double> values;
    int nulls, valid;
    double max, min, sum, mean, stdDev, stdError, skewness, kurtosis, median, mode;
};

// Null is compared exactly, so a result merely close to it does not pass. Other figures get a
// tolerance of 1e-12, scaled up for large values: for null + 1 it is about 0.004, still far less
// than the distance to null.
void ExpectStat(double got, double expected, const std::string& what)
{
    if (expected == kStatNull)
        EXPECT_EQ(got, kStatNull) << what;
    else
        EXPECT_NEAR(got, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

} // namespace

TEST(ArrayStatistics, TableOfCases)
{
    const double N = kStatNull;
    // {1, 2, 3, 4} has the mean 2.5, and its squared deviations sum to 5; over 4 values that is
    // 1.25. All the deviations here divide by n, not by n - 1.
    const double s4 = std::sqrt(1.25);
    const double s3 = std::sqrt(14.0) / 3.0; // {4, 1, 3}: squared deviations 42/9 over 3
    const double s5 = std::sqrt(6.64);       // {2, 5, 5, 2, 9}: mean 4.6
    // An even count takes the lower of the two middle values as the median, so {1, 2, 3, 4} gives
    // 2 and {5, 7} gives 5. When all values occur equally often the smallest is the mode, here 1
    // and 5.
    const ArrayStatCase cases[] = {
        {"all null", {N, N, N}, 3, 0, N, N, N, N, N, N, N, N, N, N},
        {"single null", {N}, 1, 0, N, N, N, N, N, N, N, N, N, N},
        {"one value", {7}, 0, 1, 7, 7, 7, 7, 0, 0, N, N, 7, 7},
        {"one to four", {1, 2, 3, 4}, 0, 4, 4, 1, 10, 2.5, s4, s4 / 2, 0, 2.5625 / 1.5625 - 3, 2, 1},
        {"null inside", {4, N, 1, 3}, 1, 3, 4, 1, 8, 8.0 / 3, s3, s3 / std::sqrt(3.0),
         -10.0 / (7.0 * std::sqrt(14.0)), -1.5, 3, 1},
        {"null first", {N, 5, 7}, 1, 2, 7, 5, 12, 6, 1, 1 / std::sqrt(2.0), 0, -2, 5, 5},
        // Ties: 2 and 5 twice each, the smaller is the mode; the median is
        // the middle of 2 2 5 5 9.
        {"ties", {2, 5, 5, N, 2, 9}, 1, 5, 9, 2, 23, 4.6, s5, s5 / std::sqrt(5.0),
         (2 * -17.576 + 2 * 0.064 + 85.184) / 5 / (s5 * s5 * s5),
         (2 * 45.6976 + 2 * 0.0256 + 374.8096) / 5 / (6.64 * 6.64) - 3, 5, 2},
        // No spread: skewness and kurtosis do not exist.
        {"constant", {3, 3, N, 3}, 1, 3, 3, 3, 9, 3, 0, 0, N, N, 3, 3},
        // Values far beyond +-3.4e38 and the null value's neighbours count
        // (their moments overflow and are not compared).
        {"extremes", {-1e300, -2e300, kStatNull - 1, kStatNull + 1}, 0, 4, kStatNull + 1, -2e300, -3e300, -0.75e300,
         0, 0, 0, 0, -1e300, -2e300},
    };
    for (const ArrayStatCase& c : cases) {
        const double* p = c.values.data();
        const int n = static_cast<int>(c.values.size());
        const std::string w = c.name;
        EXPECT_EQ(CountNulls(p, n), c.nulls) << w;
        EXPECT_EQ(CountValid(p, n), c.valid) << w;
        ExpectStat(ArrayMax(p, n), c.max, w + " max");
        ExpectStat(ArrayMin(p, n), c.min, w + " min");
        ExpectStat(ArraySum(p, n), c.sum, w + " sum");
        ExpectStat(ArrayMean(p, n), c.mean, w + " mean");
        ExpectStat(ArrayMedian(p, n), c.median, w + " median");
        ExpectStat(ArrayMode(p, n), c.mode, w + " mode");
        // The four zeros in that row only fill the places of the moments and are never compared.
        if (w == "extremes")
            continue;
        ExpectStat(ArrayStdDev(p, n), c.stdDev, w + " standard deviation");
        ExpectStat(ArrayStdError(p, n), c.stdError, w + " standard error");
        ExpectStat(ArraySkewness(p, n), c.skewness, w + " skewness");
        ExpectStat(ArrayKurtosis(p, n), c.kurtosis, w + " kurtosis");
    }
}

// Without data the counts are 0 and the statistics are the null value, whether the count is zero
// or negative or the pointer is missing.
TEST(ArrayStatistics, EmptyAndMissingArrays)
{
    const double one[] = {1.0};
    for (int count : {0, -1, -1000}) {
        EXPECT_EQ(CountNulls(one, count), 0);
        EXPECT_EQ(CountValid(one, count), 0);
        // The ten statistics share one signature, so a single loop calls them all.
        for (double (*f)(const double*, int) :
             {ArrayMax, ArrayMin, ArraySum, ArrayMean, ArrayStdDev, ArrayStdError, ArraySkewness, ArrayKurtosis,
              ArrayMedian, ArrayMode})
            EXPECT_EQ(f(one, count), kStatNull) << count;
    }
    EXPECT_EQ(CountNulls(nullptr, 5), 0);
    EXPECT_EQ(CountValid(nullptr, 5), 0);
    EXPECT_EQ(ArrayMax(nullptr, 5), kStatNull);
    EXPECT_EQ(ArrayMedian(nullptr, 5), kStatNull);
    EXPECT_EQ(ArrayMode(nullptr, 5), kStatNull);
    EXPECT_EQ(ArrayStdDev(nullptr, 5), kStatNull);
}

TEST(ArrayStatistics, MedianAndModeMatchAFullSortOnALargeArray)
{
    // The fixed seed makes the run repeatable.
    std::mt19937 gen(17);
    std::uniform_int_distribution<int> pick(0, 999);
    for (int size : {100000, 100001}) {
        std::vector<double> v(static_cast<size_t>(size));
        for (double& x : v) {
            const int r = pick(gen);
            // About a tenth of the values are null. The rest take one of 397 levels from -50 to
            // 148 in steps of 0.5, which are exact in binary, so there are many ties and equal
            // values compare equal.
            x = r < 100 ? kStatNull : static_cast<double>(r % 397) * 0.5 - 50.0;
        }
        std::vector<double> valid;
        std::map<double, int> freq;
        for (double x : v)
            if (x != kStatNull) {
                valid.push_back(x);
                ++freq[x];
            }
        std::sort(valid.begin(), valid.end());
        // The lower middle of the sorted values: with 4 of them the index is (4 - 1) / 2 = 1.
        EXPECT_EQ(ArrayMedian(v.data(), size), valid[(valid.size() - 1) / 2]) << size;
        double mode = 0;
        int best = 0;
        // The map runs in ascending order and only a strictly larger count replaces the best, so
        // the smallest value wins a tie, as ArrayMode is expected to decide.
        for (const auto& [value, count] : freq)
            if (count > best) {
                best = count;
                mode = value;
            }
        EXPECT_EQ(ArrayMode(v.data(), size), mode) << size;
        // The input is only read.
        EXPECT_EQ(CountNulls(v.data(), size), size - static_cast<int>(valid.size()));
    }
}

TEST(ArrayStatistics, PolylineLengthSkipsStepsTouchingANull)
{
    const double N = kStatNull;
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double length;
    };
    // In the first case the points (3,4) and (6,8) on either side of the null lie 5 apart, but the
    // gap is not bridged, so only the first step counts.
    const Case cases[] = {
        {"null point breaks both sides", {0, 3, N, 6}, {0, 4, 4, 8}, 5},
        {"null y breaks too", {0, 3, 6, 9}, {0, 4, N, 12}, 5},
        {"continuous", {0, 3, 3, 0}, {0, 4, 0, 0}, 5 + 4 + 3},
        {"one point", {1}, {2}, 0},
        {"all null", {N, N}, {N, N}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SumPointDistances(c.x.data(), c.y.data(), static_cast<int>(c.x.size())), c.length)
            << c.name;
    const double x[] = {0, 1};
    // No points, a missing array or a negative count give the length 0, unlike the statistics
    // above, which return the null value. Read as two points, the same array would give the square
    // root of 2.
    EXPECT_EQ(SumPointDistances(x, x, 0), 0.0);
    EXPECT_EQ(SumPointDistances(nullptr, x, 2), 0.0);
    EXPECT_EQ(SumPointDistances(x, nullptr, 2), 0.0);
    EXPECT_EQ(SumPointDistances(x, x, -3), 0.0);
}
