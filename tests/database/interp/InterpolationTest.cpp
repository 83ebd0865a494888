/*
 * Checks four one-dimensional interpolators, linear, nearest, cubic spline and Akima, along with
 * the search and the tridiagonal solver in zrinterp. An interpolator is used in two steps: Fit
 * takes the samples and returns 1 or 0, then Evaluate reads the curve at a position. Without a
 * successful fit Evaluate returns kNull. Most checks fit data from a known formula and compare the
 * curve with that formula, between the samples as well as on them. The rest cover behaviour past
 * the ends, minimum sample counts, refitting and positions that are not finite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "database/tools/interp/CProcUnidimInterpolation.h"

namespace {

// The value Evaluate gives when there is no curve. A double holds it exactly, so plain equality is
// enough to test for it.
constexpr double kNull = 4294967295.0;

// Its second derivative, 3x - 4, is not zero at the ends of the sample sets used below, so a
// spline that forces zero curvature there could not reproduce it.
double Cubic(double x)
{
    return 0.5 * x * x * x - 2.0 * x * x + x + 3.0;
}

TEST(InterpolationTest, UpperBoundIndexFindsFirstGreater)
{
    const double a[] = {1, 2, 2, 5, 9};
    struct Case {
        double value;
        int expected;
    };
    // Equal entries are passed together: 2 gives 3, the index after both twos. A value at or above
    // the last entry gives the count, 5, which is not a valid index into the array.
    const Case cases[] = {{0, 0}, {1, 1}, {1.5, 1}, {2, 3}, {4.9, 3}, {5, 4}, {9, 5}, {100, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(zrinterp::UpperBoundIndex(a, 5, c.value), c.expected) << c.value;
    EXPECT_EQ(zrinterp::UpperBoundIndex(a, 0, 3.0), 0);
    // A null array gives 0 whatever count comes with it.
    EXPECT_EQ(zrinterp::UpperBoundIndex(nullptr, 5, 3.0), 0);
}

TEST(InterpolationTest, TridiagonalSolveMatchesKnownSolution)
{
    // [2 1 0; 1 3 1; 0 1 4] * [1 2 3] = [4 10 14]
    double lower[] = {1, 1};
    double diag[] = {2, 3, 4};
    double upper[] = {1, 1};
    double rhs[] = {4, 10, 14};
    // The solution replaces the right-hand side, so rhs has to be writable and its old contents
    // are gone afterwards.
    zrinterp::SolveTridiagonal(3, lower, diag, upper, rhs);
    EXPECT_NEAR(rhs[0], 1.0, 1e-12);
    EXPECT_NEAR(rhs[1], 2.0, 1e-12);
    EXPECT_NEAR(rhs[2], 3.0, 1e-12);
}

TEST(InterpolationTest, LinearReproducesStraightLinesAndHoldsEndValues)
{
    const std::vector<double> x = {-2, 0.5, 1, 4, 10};
    std::vector<double> y;
    for (double v : x)
        y.push_back(3 * v - 2);
    CProcLinearInterpolation<double> ip;
    ASSERT_EQ(ip.Fit(x.data(), y.data(), 5), 1);
    for (double v = -2; v <= 10; v += 0.37)
        EXPECT_NEAR(ip.Evaluate(v), 3 * v - 2, 1e-12) << v;
    // On the samples the result must be exact, not just close as in between.
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ(ip.Evaluate(x[i]), y[i]);
    // Past the ends the value is held: -50 gives -8, the first sample, where the line itself would
    // give -152.
    EXPECT_EQ(ip.Evaluate(-50), y.front());
    EXPECT_EQ(ip.Evaluate(50), y.back());
}

TEST(InterpolationTest, LinearNegligibleIntervalGivesLeftSample)
{
    // The first two positions are so close that their interval counts as empty. Plain
    // interpolation halfway would give 6; the left sample, 5, is expected instead, which avoids
    // dividing by a vanishing width.
    const double x[] = {0, 1e-17, 1};
    const double y[] = {5, 7, 9};
    CProcLinearInterpolation<double> ip;
    ASSERT_EQ(ip.Fit(x, y, 3), 1);
    EXPECT_EQ(ip.Evaluate(5e-18), 5.0);
}

TEST(InterpolationTest, NearestPrefersLeftOnTiesAndHoldsEnds)
{
    const double x[] = {0, 10, 20};
    const double y[] = {1, 2, 3};
    CProcNearestNeighborInterpolation<double> ip;
    ASSERT_EQ(ip.Fit(x, y, 3), 1);
    struct Case {
        double at;
        double expected;
    };
    // Position 5 lies midway between 0 and 10 and takes the left value 1, while 5.1 already takes
    // 2. The same holds at 15 and 15.01.
    const Case cases[] = {{-100, 1}, {0, 1}, {4.9, 1}, {5, 1}, {5.1, 2}, {15, 2}, {15.01, 3}, {1e9, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ip.Evaluate(c.at), c.expected) << c.at;
}

TEST(InterpolationTest, SplineReproducesCubicsInsideAndBeyondTheSamples)
{
    const std::vector<std::vector<double>> sets = {
        {0, 1, 3, 4},                      // the single cubic through four samples
        {-3, -1, 0.5, 2, 2.5, 6, 7.25},     // uneven spacing
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, // even spacing
    };
    for (const auto& x : sets) {
        std::vector<double> y;
        for (double v : x)
            y.push_back(Cubic(v));
        CProcCubicSplineInterpolation<double> ip;
        ASSERT_EQ(ip.Fit(x.data(), y.data(), static_cast<int>(x.size())), 1);
        // The range runs 2 units past both ends: the spline continues its end cubics there, unlike
        // the linear and Akima curves, which hold their end values.
        const double lo = x.front() - 2, hi = x.back() + 2;
        for (double v = lo; v <= hi; v += 0.13)
            EXPECT_NEAR(ip.Evaluate(v), Cubic(v), 1e-8 * (1 + std::fabs(Cubic(v)))) << x.size() << " at " << v;
    }
}

TEST(InterpolationTest, SplinePassesThroughSamplesOfNonPolynomialData)
{
    std::vector<double> x, y;
    for (int i = 0; i < 40; ++i) {
        // The steps repeat as 0.8, 0.8, 0.5, so the spacing is uneven but still ascending.
        x.push_back(i * 0.7 + (i % 3) * 0.1);
        y.push_back(std::sin(x.back()));
    }
    CProcCubicSplineInterpolation<double> ip;
    ASSERT_EQ(ip.Fit(x.data(), y.data(), 40), 1);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(ip.Evaluate(x[i]), y[i], 1e-12);
    // A smooth function is followed closely between samples.
    EXPECT_NEAR(ip.Evaluate(10.0), std::sin(10.0), 1e-3);
}

TEST(InterpolationTest, AkimaReproducesEvenlySpacedQuadraticsAndLines)
{
    std::vector<double> x, q, l;
    for (int i = 0; i < 9; ++i) {
        // Even spacing matters here. The secant slopes of a quadratic then change by a constant
        // amount, so Akima's two weights are equal and the slope at a sample is the mean of its
        // neighbouring secants, which is the exact derivative.
        x.push_back(2.0 * i - 3);
        q.push_back(0.75 * x.back() * x.back() - x.back() + 2);
        l.push_back(-1.5 * x.back() + 4);
    }
    CProcAkimaInterpolation<double> quad, line;
    ASSERT_EQ(quad.Fit(x.data(), q.data(), 9), 1);
    ASSERT_EQ(line.Fit(x.data(), l.data(), 9), 1);
    for (double v = x.front(); v <= x.back(); v += 0.21) {
        EXPECT_NEAR(quad.Evaluate(v), 0.75 * v * v - v + 2, 1e-10) << v;
        EXPECT_NEAR(line.Evaluate(v), -1.5 * v + 4, 1e-12) << v;
    }
    // No extrapolation.
    EXPECT_EQ(quad.Evaluate(-100), q.front());
    EXPECT_EQ(quad.Evaluate(100), q.back());
}

TEST(InterpolationTest, AkimaOnTheClassicDataStaysFlatAndMatchesHermiteValues)
{
    const double x[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const double y[] = {10, 10, 10, 10, 10, 10, 10.5, 15, 50, 60, 85};
    CProcAkimaInterpolation<double> ip;
    ASSERT_EQ(ip.Fit(x, y, 11), 1);
    // Where the data are flat the curve is exactly flat (a spline ripples).
    for (double v = 0; v <= 5; v += 0.05)
        EXPECT_DOUBLE_EQ(ip.Evaluate(v), 10.0) << v;
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(ip.Evaluate(x[i]), y[i]);
    // Values from the Hermite form with Akima's slopes, computed separately.
    struct Case {
        double at, expected;
    };
    // For 5.5, the secants around x = 6 are 0, 0.5, 4.5 and 35, so the slope there is (30.5 * 0.5
    // + 0.5 * 4.5) / 31 = 0.5645; at x = 5 it is 0. The Hermite midpoint is (10 + 10.5) / 2 -
    // 0.5645 / 8 = 10.1794.
    const Case cases[] = {{5.5, 10.179435483870968},
                          {6.5, 11.732202447163514},
                          {7.25, 20.83807491000379},
                          {8.5, 54.85834478021978},
                          {9.75, 77.431640625}};
    for (const Case& c : cases)
        EXPECT_NEAR(ip.Evaluate(c.at), c.expected, 1e-9) << c.at;
}

TEST(InterpolationTest, AkimaKeepsBothStraightRunsAtACorner)
{
    // Slope 1 up to x = 5, slope -2 after it.
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(i <= 5 ? i : 5 - 2.0 * (i - 5));
    }
    // At x = 5 the secants are 1, 1, -2, -2, so both of Akima's weights vanish. One slope shared
    // by both sides would bend at least one run, so the curve must keep a kink here: 4.9 at 4.9
    // and 4.8 at 5.1.
    CProcAkimaInterpolation<double> ip;
    ASSERT_EQ(ip.Fit(x.data(), y.data(), 11), 1);
    for (double v = 0; v <= 10; v += 0.1) {
        const double expected = v <= 5 ? v : 5 - 2 * (v - 5);
        EXPECT_NEAR(ip.Evaluate(v), expected, 1e-12) << v;
    }
}

TEST(InterpolationTest, MinimumCountsPerMethod)
{
    const double x[] = {0, 1, 2, 3, 4};
    const double y[] = {1, 3, 2, 5, 4};
    {
        CProcCubicSplineInterpolation<double> ip;
        // Four samples are the least for a spline. After the refusal the same object can still be
        // fitted with enough of them.
        EXPECT_EQ(ip.Fit(x, y, 3), 0);
        EXPECT_EQ(ip.Evaluate(1.0), kNull);
        EXPECT_EQ(ip.Fit(x, y, 4), 1);
    }
    {
        CProcAkimaInterpolation<double> ip;
        // Akima needs five samples and reports fewer on standard error. The text is compared
        // whole, including the line end, and a successful fit must print nothing.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ip.Fit(x, y, 4), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Need five or more data items for AkimaInterpolation\n");
        EXPECT_EQ(ip.Evaluate(1.5), kNull);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ip.Fit(x, y, 5), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    {
        CProcLinearInterpolation<double> lin;
        CProcNearestNeighborInterpolation<double> near;
        EXPECT_EQ(lin.Fit(x, nullptr, 5), 0);
        EXPECT_EQ(lin.Fit(x, y, 0), 0);
        EXPECT_EQ(lin.Evaluate(1.0), kNull);
        EXPECT_EQ(near.Evaluate(1.0), kNull);
        // A single sample is enough for the linear form and gives a constant, here 1 on both sides
        // of it.
        EXPECT_EQ(lin.Fit(x, y, 1), 1);
        EXPECT_EQ(lin.Evaluate(-7.0), 1.0);
        EXPECT_EQ(lin.Evaluate(7.0), 1.0);
    }
}

TEST(InterpolationTest, FailedFitForgetsTheEarlierCurve)
{
    const double x[] = {0, 1, 2, 3, 4};
    const double y[] = {1, 3, 2, 5, 4};
    CProcCubicSplineInterpolation<double> spline;
    ASSERT_EQ(spline.Fit(x, y, 5), 1);
    // The refused fit must also drop the curve from the first one; otherwise Evaluate would go on
    // answering from samples the caller has replaced.
    EXPECT_EQ(spline.Fit(x, y, 2), 0);
    EXPECT_EQ(spline.Evaluate(1.5), kNull);
    CProcAkimaInterpolation<double> akima;
    ASSERT_EQ(akima.Fit(x, y, 5), 1);
    // Captured only to keep the expected message out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(akima.Fit(x, y, 4), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(akima.Evaluate(1.5), kNull);
}

TEST(InterpolationTest, RefittingGivesTheSameCurveAsAFreshObject)
{
    const double xa[] = {0, 1, 2, 3, 4, 5, 6};
    const double ya[] = {9, -3, 4, 4, 8, 0, 2};
    const double xb[] = {-1, 0.5, 2, 2.5, 7};
    const double yb[] = {1, 3, 2, 5, 4};
    CProcCubicSplineInterpolation<double> s1, s2;
    CProcAkimaInterpolation<double> a1, a2;
    CProcLinearInterpolation<double> l1, l2;
    // The first fit uses more samples than the second, 7 against 5, so coefficients or a count
    // left over from it would show. The comparison with a fresh object is exact, and the range
    // reaches beyond both ends.
    ASSERT_EQ(s1.Fit(xa, ya, 7), 1);
    ASSERT_EQ(a1.Fit(xa, ya, 7), 1);
    ASSERT_EQ(l1.Fit(xa, ya, 7), 1);
    ASSERT_EQ(s1.Fit(xb, yb, 5), 1);
    ASSERT_EQ(a1.Fit(xb, yb, 5), 1);
    ASSERT_EQ(l1.Fit(xb, yb, 5), 1);
    ASSERT_EQ(s2.Fit(xb, yb, 5), 1);
    ASSERT_EQ(a2.Fit(xb, yb, 5), 1);
    ASSERT_EQ(l2.Fit(xb, yb, 5), 1);
    for (double v = -3; v <= 9; v += 0.25) {
        EXPECT_EQ(s1.Evaluate(v), s2.Evaluate(v)) << v;
        EXPECT_EQ(a1.Evaluate(v), a2.Evaluate(v)) << v;
        EXPECT_EQ(l1.Evaluate(v), l2.Evaluate(v)) << v;
    }
}

TEST(InterpolationTest, NonFiniteEvaluationPositionsDoNotCrash)
{
    const double x[] = {0, 1, 2, 3, 4};
    const double y[] = {1, 3, 2, 5, 4};
    CProcAkimaInterpolation<double> a;
    CProcCubicSplineInterpolation<double> s;
    CProcLinearInterpolation<double> l;
    CProcNearestNeighborInterpolation<double> n;
    ASSERT_EQ(a.Fit(x, y, 5), 1);
    ASSERT_EQ(s.Fit(x, y, 5), 1);
    ASSERT_EQ(l.Fit(x, y, 5), 1);
    ASSERT_EQ(n.Fit(x, y, 5), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The results are ignored here; the calls just have to return. NaN fails every ordered
    // comparison, so a search for its interval cannot rely on one of them being true.
    for (double v : {nan, inf, -inf, kNull}) {
        a.Evaluate(v);
        s.Evaluate(v);
        l.Evaluate(v);
        n.Evaluate(v);
    }
    // NaN has no place on the axis and gives null, while an infinite position is simply past an
    // end and gets that end's value.
    EXPECT_EQ(a.Evaluate(nan), kNull);
    EXPECT_EQ(l.Evaluate(inf), 4.0);
    EXPECT_EQ(n.Evaluate(-inf), 1.0);
}

} // namespace

TEST(InterpolationTest, AkimaHasNoOvershootOnAStepWhereTheSplineRings)
{
    // 0 up to x = 5, 1 from x = 6 on.
    std::vector<double> x, y;
    for (int i = 0; i <= 11; ++i) {
        x.push_back(i);
        y.push_back(i <= 5 ? 0.0 : 1.0);
    }
    CProcAkimaInterpolation<double> akima;
    CProcCubicSplineInterpolation<double> spline;
    ASSERT_EQ(akima.Fit(x.data(), y.data(), 12), 1);
    ASSERT_EQ(spline.Fit(x.data(), y.data(), 12), 1);
    // Starting from the plateau values means these move only if the spline leaves the range 0 to
    // 1.
    double splineMin = 0, splineMax = 1;
    for (double v = 0; v <= 11; v += 0.01) {
        const double a = akima.Evaluate(v);
        // Flat exactly on both plateaus, monotone within [0, 1] on the riser.
        if (v <= 5)
            EXPECT_DOUBLE_EQ(a, 0.0) << v;
        else if (v >= 6)
            EXPECT_DOUBLE_EQ(a, 1.0) << v;
        else
            EXPECT_TRUE(a >= 0.0 && a <= 1.0) << v << " " << a;
        splineMin = std::min(splineMin, spline.Evaluate(v));
        splineMax = std::max(splineMax, spline.Evaluate(v));
    }
    // The check above is not vacuous: a cubic spline on the same data does ring.
    EXPECT_LT(splineMin, -0.05);
    EXPECT_GT(splineMax, 1.05);
    // The riser is monotone.
    double last = 0;
    // Akima's slope is 0 at both x = 5 and x = 6, because the flat side takes the full weight, so
    // the riser climbs without turning back. The small allowance covers rounding.
    for (double v = 5; v <= 6; v += 0.01) {
        EXPECT_GE(akima.Evaluate(v), last - 1e-15) << v;
        last = akima.Evaluate(v);
    }
}
