/*
 * Checks smoothing and regional-field filters for profile columns against answers found by another
 * route: closed forms, tabulated weights, a dense matrix solve, freshly summed windows and
 * geodesics of single point pairs. Many filters go through one table whose rows carry an input, a
 * callable, the expected output and a tolerance; a single loop runs every row into a separate
 * buffer and then in place, and both must agree bit for bit. The remaining tests cover what a
 * table row cannot show, such as agreement between sample and distance windows, speed on piled-up
 * samples, drift on long lines and refused arguments. Random inputs use constant seeds, so a
 * failure repeats.
 */
#include "libs/processing/filters/ProfileFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using zr::proc::IsNullValue;
using zr::proc::kNullValue;
using Column = std::vector<double>;
// The null must compare equal to itself, since the checks below use == and EXPECT_EQ on it; a NaN
// could not serve here.
constexpr double N = kNullValue;

TEST(ProfileFilters, NullValuesAreTheDatabaseNullAndNonFiniteNumbers)
{
    EXPECT_TRUE(IsNullValue(zr::proc::kNullValue));
    EXPECT_TRUE(IsNullValue(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(IsNullValue(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsNullValue(0.0));
    // A very large finite number is still data: being null is not a matter of exceeding some limit
    // below this value.
    EXPECT_FALSE(IsNullValue(4294967294.0));
}

TEST(ProfileFilters, RunsSplitAtNulls)
{
    // Runs are half-open index pairs, so the values at 1 and 2 give {1, 3}. The null and the NaN
    // side by side at 3 and 4 form one gap without an empty run between them, and the last run is
    // closed by the end of the column.
    const Column v{N, 1, 2, N, std::nan(""), 3, N, 4};
    const auto runs = zr::proc::ValidRuns(v);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], std::make_pair(std::size_t{1}, std::size_t{3}));
    EXPECT_EQ(runs[1], std::make_pair(std::size_t{5}, std::size_t{6}));
    EXPECT_EQ(runs[2], std::make_pair(std::size_t{7}, std::size_t{8}));
    EXPECT_TRUE(zr::proc::ValidRuns(Column{}).empty());
}

// ---- closed forms ------------------------------------------------------------

Column Sampled(std::size_t n, const std::function<double(double)>& f, const std::function<double(std::size_t)>& at)
{
    // The function is evaluated at at(i), not at i, so the same polynomial can be taken at even or
    // uneven positions.
    Column v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = f(at(i));
    return v;
}

double Index(std::size_t i) { return static_cast<double>(i); }
// Uneven abscissae: steps of 1, 2.5 and 0.7 in turn.
double Uneven(std::size_t i)
{
    // The positions begin 0, 1, 3.5, 4.2, 5.2 and strictly increase, so no two samples share an
    // abscissa. The sum restarts from zero on each call, which makes a column quadratic in its
    // length; keep it to short columns.
    static const double steps[] = {1.0, 2.5, 0.7};
    double x = 0;
    for (std::size_t k = 0; k < i; ++k)
        x += steps[k % 3];
    return x;
}
Column Abscissae(std::size_t n, double (*at)(std::size_t))
{
    Column x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = at(i);
    return x;
}

// The least-squares line through (x, y), by its textbook formula.
Column LeastSquaresLine(const Column& x, const Column& y)
{
    // The means are taken out first, so the slope comes from small differences. The columns must
    // hold no null, which would be summed as a number, and at least two distinct abscissae, or sxx
    // is zero and the slope is undefined.
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<double>(x.size());
    my /= static_cast<double>(x.size());
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    Column line(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        line[i] = my + sxy / sxx * (x[i] - mx);
    return line;
}

// The filter returns false when it refuses its arguments, and its two spans may be the same
// memory. The tolerance is relative where the expected value exceeds 1 in size and absolute below
// that: 1e-9 on a value of 50000 allows 5e-5. A tolerance of 0 demands equality.
struct ClosedFormCase {
    std::string name;
    Column in;
    std::function<bool(std::span<const double>, std::span<double>)> filter;
    Column expected;
    double tolerance;
};

// The lambdas capture windows and columns by value because they are called after this function has
// returned; a reference to a local column would dangle.
std::vector<ClosedFormCase> ClosedFormCases()
{
    using namespace zr::proc;
    std::vector<ClosedFormCase> cases;
    const auto ramp = [](double x) { return 3 * x - 7; };
    const auto cubic = [](double x) { return 0.01 * x * x * x - 0.3 * x * x + 2 * x + 5; };
    const auto quartic = [](double x) { return 1e-3 * std::pow(x - 8, 4) - x; };
    const std::size_t n = 30;

    // A symmetric window keeps a ramp, inside and at the shrunk ends.
    for (int window : {1, 5, 11, 12, 61}) {
        // Sample 5 with window 11 averages samples 0 to 10, whose mean is 3·5 − 7 = 8, its own
        // value. Window 1 averages a sample with nothing else, 12 has no middle sample, and 61 is
        // wider than the whole column, so there the shrinking decides every result.
        Column r = Sampled(n, ramp, Index);
        cases.push_back({"boxcar " + std::to_string(window) + " keeps a ramp", r,
                         [window](auto in, auto out) { return MovingAverage(in, window, out); }, r, 1e-12});
    }
    {
        Column r = Sampled(n, ramp, Index);
        // Sample 9 becomes the end of a run and may average only itself. A one-sided window over 6
        // to 9 would give 15.5 instead of 20.
        r[10] = r[11] = N;
        cases.push_back({"boxcar keeps a ramp split by a null gap", r,
                         [](auto in, auto out) { return MovingAverage(in, 7, out); }, r, 1e-12});
    }
    // A window that crossed the gap would pull the ones towards the fives.
    cases.push_back({"a null gap stays null and splits the run", {1, 1, 1, N, 5, 5, 5},
                     [](auto in, auto out) { return MovingAverage(in, 3, out); }, {1, 1, 1, N, 5, 5, 5}, 0});
    // The runs on both sides hold one sample each and come back unchanged, so the only difference
    // between input and output is the NaN turned into the null.
    cases.push_back({"a NaN is written as the null value", {2, std::nan(""), 4},
                     [](auto in, auto out) { return MovingAverage(in, 3, out); }, {2, N, 4}, 0});
    // Distance window of 4 over distances 0, 1, 3, 4, 10: half-widths 0, 1, 2, 2, 0.
    {
        // Samples exactly on the window's edge count. At distance 3 the window reaches from 1 to 5
        // and takes the values 2, 3 and 4, mean 3; without the edge sample at 1 the result would
        // be 3.5.
        const Column d{0, 1, 3, 4, 10};
        cases.push_back({"distance window on uneven spacing", {1, 2, 3, 4, 5},
                         [d](auto in, auto out) { return MovingAverageByDistance(in, d, 4, out); },
                         {1, 1.5, 3, 3.5, 5}, 1e-15});
        // The same numbers through the entry point that looks at the spacing first: these steps
        // are uneven, so the result must be that of the distance window.
        cases.push_back({"a window in metres on uneven spacing is a distance window", {1, 2, 3, 4, 5},
                         [d](auto in, auto out) { return MovingAverageAlong(in, d, 4, out); },
                         {1, 1.5, 3, 3.5, 5}, 1e-15});
    }
    {
        // 10 m spacing: 30 m is three samples, so the middle one averages 2, 30, 4.
        const Column d{100, 110, 120, 130, 140};
        // The three full windows give (1 + 2 + 30) / 3 = 11, (2 + 30 + 4) / 3 = 12 and (30 + 4 +
        // 5) / 3 = 13; the end samples shrink to themselves.
        cases.push_back({"a window in metres on even spacing is a sample count", {1, 2, 30, 4, 5},
                         [d](auto in, auto out) { return MovingAverageAlong(in, d, 30, out); },
                         {1, 11, 12, 13, 5}, 1e-12});
        // Here 20 m also means three samples, but the null distance leaves two runs of two, in
        // which both samples are ends and keep their values. The 30 is valid itself, yet it has no
        // position, so its output is null.
        const Column withNull{100, 110, N, 130, 140};
        cases.push_back({"a null distance splits the sample window", {1, 2, 30, 4, 5},
                         [withNull](auto in, auto out) { return MovingAverageAlong(in, withNull, 20, out); },
                         {1, 2, N, 4, 5}, 1e-12});
    }
    // Savitzky-Golay reproduces any polynomial up to its order, ends included
    // (a shrunk window too short for the order keeps the sample).
    for (int window : {5, 7, 25}) {
        // With window 25 only samples 12 to 17 have twelve neighbours on both sides, so this case
        // mostly tests the shrunk windows. With window 5 the second sample has just three points,
        // too few for a cubic, and is kept.
        Column c = Sampled(n, cubic, Index);
        cases.push_back({"SG " + std::to_string(window) + " cubic reproduces a cubic", c,
                         [window](auto in, auto out) { return SavitzkyGolay(in, window, 3, 1, out); }, c, 1e-9});
    }
    {
        // One pass returns the quartic unchanged, so the second and third passes see the same
        // input and must return it again.
        Column q = Sampled(n, quartic, Index);
        cases.push_back({"SG quartic, three passes, reproduces a quartic", q,
                         [](auto in, auto out) { return SavitzkyGolay(in, 9, 4, 3, out); }, q, 1e-9});
        // The case above holds its own copies of the column, so the null does not reach it. The
        // run before the null has seven samples, fewer than the window of nine: its middle sample
        // is fitted over seven points and those beside it over five.
        q[7] = N;
        cases.push_back({"SG keeps a null and fits each run", q,
                         [](auto in, auto out) { return SavitzkyGolay(in, 9, 4, 1, out); }, q, 1e-9});
    }
    {
        // The values are a cubic of distance and, because the steps vary, not a cubic of the
        // sample number. A fit that ignored the distances would miss them.
        const Column x = Abscissae(n, Uneven);
        Column c(n);
        for (std::size_t i = 0; i < n; ++i)
            c[i] = cubic(x[i]);
        cases.push_back({"SG over distance reproduces a cubic of distance", c,
                         [x](auto in, auto out) { return SavitzkyGolayByDistance(in, x, 9, 3, 2, out); }, c, 1e-8});
        cases.push_back({"SG window in metres on uneven spacing fits over distance", c,
                         [x](auto in, auto out) { return SavitzkyGolayAlong(in, x, 9, 3, 1, out); }, c, 1e-8});
    }
    // The smoothing spline: factor 0 interpolates, a huge one is the
    // least-squares line.
    {
        const Column x = Abscissae(n, Uneven);
        Column y(n);
        // Noise keeps the data from being a polynomial; on a smooth curve, interpolating and
        // lightly smoothing would be hard to tell apart.
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0, 5);
        for (std::size_t i = 0; i < n; ++i)
            y[i] = cubic(x[i]) + noise(rng);
        cases.push_back({"spline with factor 0 interpolates", y,
                         [x](auto in, auto out) { return SmoothingSpline(x, in, 0, out); }, y, 0});
        // The factor weighs bending against misfit. At 1e15 any bend costs far more than the
        // misfit it saves, which leaves the straight line of least squares.
        cases.push_back({"spline with a huge factor is the least-squares line", y,
                         [x](auto in, auto out) { return SmoothingSpline(x, in, 1e15, out); },
                         LeastSquaresLine(x, y), 1e-6});
        // A straight line has neither bend nor misfit, so both parts of the criterion are zero and
        // the factor cannot move it.
        Column line = Sampled(n, ramp, Uneven);
        cases.push_back({"spline keeps a line at any factor", line,
                         [x](auto in, auto out) { return SmoothingSpline(x, in, 3.0, out); }, line, 1e-9});
    }
    // Samples at one abscissa are one knot of their mean.
    cases.push_back({"spline treats repeated abscissae as their mean", {1, 2, 6, 4, 5},
                     [](auto in, auto out) { return SmoothingSpline(Column{0, 1, 1, 2, 3}, in, 0, out); },
                     {1, 4, 4, 4, 5}, 1e-12});
    // The regional field.
    {
        const Column x = Abscissae(n, Uneven);
        Column lin(n), quad(n);
        for (std::size_t i = 0; i < n; ++i) {
            lin[i] = 48000 + 0.37 * (x[i] + 250000);
            quad[i] = 2 - 0.5 * x[i] + 0.02 * x[i] * x[i];
        }
        Column zeros(n, 0.0);
        cases.push_back({"order-1 regional of a linear field leaves a zero residual", lin,
                         [x](auto in, auto out) {
                             // The fourth argument receives the regional field and the fifth the
                             // residual. Only the residual is wanted here, so the regional goes to
                             // a scratch column; on the in-place run the residual then overwrites
                             // the input itself.
                             Column regional(in.size());
                             return RegionalPolynomial(x, in, 1, regional, out);
                         },
                         zeros, 1e-8});
        // The fit is made per run: (1 + 2 + 6) / 3 = 3 before the null and (10 + 20) / 2 = 15
        // after it. One fit across the gap would give 7.8 everywhere.
        cases.push_back({"order-0 regional is the mean", {1, 2, 6, N, 10, 20},
                         [](auto in, auto out) { return RegionalPolynomial(Column{0, 1, 2, 3, 4, 5}, in, 0, out); },
                         {3, 3, 3, N, 15, 15}, 1e-12});
        cases.push_back({"order-2 regional of a quadratic is the quadratic", quad,
                         [x](auto in, auto out) { return RegionalPolynomial(x, in, 2, out); }, quad, 1e-9});
        // Far from the origin and of high order, where normal equations in
        // raw distances lose every digit.
        const std::size_t m = 20001;
        Column far(m), deg10(m);
        for (std::size_t i = 0; i < m; ++i) {
            far[i] = 300000 + 10 * Index(i);
            // Positions run from 300000 to 500000, so s goes from −1 to 1, the range acos accepts;
            // beyond it the column would fill with NaNs.
            const double s = (far[i] - 400000) / 100000;
            // cos(k·acos(s)) is the Chebyshev polynomial of degree k, so despite the cosines this
            // is an exact polynomial of degree 10, with bounded terms over the whole line.
            deg10[i] = 50000 + 200 * std::cos(10 * std::acos(s)) - 80 * std::cos(7 * std::acos(s)) + 15 * s;
        }
        cases.push_back({"order-10 regional of a degree-10 polynomial far from the origin", deg10,
                         [far](auto in, auto out) { return RegionalPolynomial(far, in, 10, out); }, deg10, 1e-9});
        // Three distinct abscissae determine at most a quadratic.
        cases.push_back({"regional of higher order than the points determine", {1, 3, 2, 7},
                         [](auto in, auto out) { return RegionalPolynomial(Column{-1, 0, 0, 1}, in, 5, out); },
                         {1, 2.5, 2.5, 7}, 1e-9});
    }
    return cases;
}

TEST(ProfileFilters, ClosedForms)
{
    for (const ClosedFormCase& c : ClosedFormCases()) {
        SCOPED_TRACE(c.name);
        // The fill of −1 makes a sample that the filter left unwritten show up as a wrong value.
        Column out(c.in.size(), -1.0);
        ASSERT_TRUE(c.filter(c.in, out));
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Nulls must come back exactly; the tolerance applies to data only.
            if (c.expected[i] == N)
                EXPECT_EQ(out[i], N) << "at " << i;
            else
                EXPECT_NEAR(out[i], c.expected[i], c.tolerance * std::max(1.0, std::fabs(c.expected[i])))
                    << "at " << i;
        }
        // Filtering in place gives the same.
        Column inPlace = c.in;
        // Input and output are now the same memory, so a filter that read a neighbour after
        // overwriting it would differ from the first run. The comparison is exact because the
        // arithmetic should be the same.
        ASSERT_TRUE(c.filter(inPlace, inPlace));
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(inPlace[i], out[i]) << "in place at " << i;
    }
}

TEST(ProfileFilters, DistanceWindowsOnEvenSpacingAreSampleWindows)
{
    // 10 m samples, a 70 m window: three samples each side, shrinking alike
    // at the ends of both runs.
    const std::size_t n = 60;
    Column d(n), y(n);
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0, 3);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = 1000 + 10 * Index(i);
        y[i] = 48000 + 20 * std::sin(0.3 * Index(i)) + noise(rng);
    }
    // The null splits the line into samples 0 to 24 and 26 to 59, which puts two more shrinking
    // ends in the middle of it.
    y[25] = N;
    Column bySamples(n), byDistance(n);
    ASSERT_TRUE(zr::proc::MovingAverage(y, 7, bySamples));
    // Half of 70 m is 35 m, which lies between the third neighbour at 30 m and the fourth at 40 m.
    // Rounding in the distances therefore cannot change which samples a window takes.
    ASSERT_TRUE(zr::proc::MovingAverageByDistance(y, d, 70, byDistance));
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(byDistance[i], bySamples[i], 1e-9) << "moving average at " << i;
    ASSERT_TRUE(zr::proc::SavitzkyGolay(y, 7, 2, 2, bySamples));
    ASSERT_TRUE(zr::proc::SavitzkyGolayByDistance(y, d, 70, 2, 2, byDistance));
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(byDistance[i], bySamples[i], 1e-9) << "Savitzky-Golay at " << i;
    // A length on even spacing takes the sample forms, bit for bit.
    Column along(n);
    // At this point bySamples still holds the Savitzky-Golay result. It is recomputed with the
    // moving average before the second comparison, so the order of these blocks matters.
    ASSERT_TRUE(zr::proc::SavitzkyGolayAlong(y, d, 70, 2, 2, along));
    EXPECT_EQ(along, bySamples);
    ASSERT_TRUE(zr::proc::MovingAverage(y, 7, bySamples));
    ASSERT_TRUE(zr::proc::MovingAverageAlong(y, d, 70, along));
    EXPECT_EQ(along, bySamples);
}

TEST(ProfileFilters, SamplesPiledUpAtOneDistanceStayQuick)
{
    // A halt at the start of a line: 20,000 samples at distance 0, then 10 m
    // steps. The halt's windows stay bounded (a window of every piled sample
    // would take many seconds) and a constant stays constant.
    const std::size_t halt = 20'000, n = halt + 2000;
    // The distances start as zeros, which is the halt; the loop below fills only the moving part,
    // beginning at 10 m.
    Column d(n), y(n, 7.5);
    for (std::size_t i = halt; i < n; ++i)
        d[i] = 10 * Index(i - halt + 1);
    Column out(n);
    // If every window took in the whole halt, the 20,000 samples would need 20,000 × 20,000 =
    // 4·10⁸ sample visits.
    ASSERT_TRUE(zr::proc::SavitzkyGolayByDistance(y, d, 50, 2, 1, out));
    for (std::size_t i = 0; i < n; i += 97)
        EXPECT_NEAR(out[i], 7.5, 1e-9) << "at " << i;
    ASSERT_TRUE(zr::proc::MovingAverageByDistance(y, d, 50, out));
    EXPECT_NEAR(out[halt / 2], 7.5, 1e-12);
}

TEST(ProfileFilters, SavitzkyGolayWeightsAreTheTabulatedOnes)
{
    const struct {
        // The expected weight is a numerator over the common denominator. The numerators add up to
        // it, for example −3 + 12 + 17 + 12 − 3 = 35, so a constant passes unchanged. Orders 2 and
        // 3 share their weights because in a symmetric window the odd term adds nothing at the
        // centre.
        int window, order;
        std::vector<double> numerators;
        double denominator;
    } cases[] = {
        {5, 3, {-3, 12, 17, 12, -3}, 35},
        {5, 2, {-3, 12, 17, 12, -3}, 35},
        {7, 2, {-2, 3, 6, 7, 6, 3, -2}, 21},
        {7, 4, {5, -30, 75, 131, 75, -30, 5}, 231},
        {3, 1, {1, 1, 1}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << " points, order " << c.order);
        const std::vector<double> w = zr::proc::SavitzkyGolayWeights(c.window, c.order);
        ASSERT_EQ(w.size(), c.numerators.size());
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.numerators[i] / c.denominator, 1e-14);
    }
    // An even window has no centre sample, and order 5 needs six points where five are given. A
    // single point is refused too, even for order 0. The refusal is an empty vector.
    EXPECT_TRUE(zr::proc::SavitzkyGolayWeights(6, 2).empty());
    EXPECT_TRUE(zr::proc::SavitzkyGolayWeights(5, 5).empty());
    EXPECT_TRUE(zr::proc::SavitzkyGolayWeights(1, 0).empty());
}

// The penalised criterion solved densely: f = (I + a Q R^-1 Q^T)^-1 y.
Column DenseSmoothingSpline(const Column& x, const Column& y, double a)
{
    // There must be at least three points, since m is unsigned and would wrap round for fewer. The
    // abscissae must strictly increase, as the steps are divided by below.
    const std::size_t n = x.size(), m = n - 2;
    // Gaussian elimination with row exchanges. Both arguments are copies because elimination
    // destroys them, which is what lets R be reused for one right-hand side after another.
    auto solve = [](std::vector<Column> A, Column b) {
        const std::size_t k = b.size();
        for (std::size_t c = 0; c < k; ++c) {
            std::size_t p = c;
            for (std::size_t r = c + 1; r < k; ++r)
                if (std::fabs(A[r][c]) > std::fabs(A[p][c]))
                    p = r;
            // The row with the largest entry in this column moves up, which keeps the factors f at
            // most 1 in size. The right-hand side has to make the same exchange, or its entries
            // would belong to other equations.
            std::swap(A[c], A[p]);
            std::swap(b[c], b[p]);
            for (std::size_t r = c + 1; r < k; ++r) {
                const double f = A[r][c] / A[c][c];
                for (std::size_t j = c; j < k; ++j)
                    A[r][j] -= f * A[c][j];
                b[r] -= f * b[c];
            }
        }
        Column s(k);
        // Back substitution runs from the last unknown to the first, since each needs those after
        // it. Testing before decrementing lets the unsigned index reach 0 without wrapping.
        for (std::size_t c = k; c-- > 0;) {
            double v = b[c];
            for (std::size_t j = c + 1; j < k; ++j)
                v -= A[c][j] * s[j];
            s[c] = v / A[c][c];
        }
        return s;
    };
    std::vector<Column> Q(n, Column(m, 0.0)), R(m, Column(m, 0.0));
    for (std::size_t c = 0; c < m; ++c) {
        const double h0 = x[c + 1] - x[c], h1 = x[c + 2] - x[c + 1];
        Q[c][c] = 1 / h0;
        Q[c + 1][c] = -1 / h0 - 1 / h1;
        Q[c + 2][c] = 1 / h1;
        R[c][c] = (h0 + h1) / 3;
        // The last interior point has no successor, so the coupling term is written only while one
        // exists. Both triangles are filled because the solver reads the full matrix.
        if (c + 1 < m)
            R[c][c + 1] = R[c + 1][c] = h1 / 6;
    }
    // K = Q R^-1 Q^T, column by column.
    std::vector<Column> A(n, Column(n, 0.0));
    for (std::size_t j = 0; j < n; ++j) {
        Column qt(m);
        // Row j of Q is column j of its transpose. Solving R against it and multiplying by Q gives
        // column j of K, to which the identity is added on the diagonal.
        for (std::size_t c = 0; c < m; ++c)
            qt[c] = Q[j][c];
        const Column s = solve(R, qt);
        for (std::size_t i = 0; i < n; ++i) {
            double v = 0;
            for (std::size_t c = 0; c < m; ++c)
                v += Q[i][c] * s[c];
            A[i][j] = (i == j ? 1.0 : 0.0) + a * v;
        }
    }
    return solve(A, y);
}

TEST(ProfileFilters, SmoothingSplineSolvesThePenalisedCriterion)
{
    const std::size_t n = 14;
    const Column x = Abscissae(n, Uneven);
    Column y(n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = std::sin(x[i]) + 0.3 * std::cos(3.1 * x[i]);
    // Small and large factors take the two scalings of the banded system.
    for (double factor : {0.05, 1.0, 40.0, 3000.0}) {
        SCOPED_TRACE(factor);
        const Column expected = DenseSmoothingSpline(x, y, factor);
        Column out(n);
        ASSERT_TRUE(zr::proc::SmoothingSpline(x, y, factor, out));
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(out[i], expected[i], 1e-9) << "at " << i;
    }
}

TEST(ProfileFilters, SmoothingSplineDampsWavesByTheirLength)
{
    // The factor for a 400 m wavelength on 10 m samples halves a 400 m sine,
    // keeps one four times longer and nearly removes one half as long.
    const double spacing = 10, wavelength = 400;
    const double factor = zr::proc::SplineFactorForWavelength(wavelength, spacing);
    const std::size_t n = 4000;
    const Column x = Sampled(n, [](double v) { return v; }, [&](std::size_t i) { return spacing * Index(i); });
    const struct {
        // The expected gain at wavelength w is 1 / (1 + (400/w)⁴): one half at 400 m, 256/257 at
        // 1600 m and 1/17 at 200 m.
        double wavelength, gain;
    } cases[] = {{wavelength, 0.5}, {4 * wavelength, 1 / (1 + 1.0 / 256)}, {wavelength / 2, 1.0 / 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wavelength);
        const double k = 2 * M_PI / c.wavelength;
        const Column y = Sampled(n, [&](double v) { return std::sin(k * v); }, [&](std::size_t i) { return x[i]; });
        Column out(n);
        ASSERT_TRUE(zr::proc::SmoothingSpline(x, y, factor, out));
        // The gain away from the ends: the projection on the sine and cosine.
        double s = 0, cs = 0, norm = 0;
        // The middle half is 20 km long, which is 50, 12.5 and 100 waves of the three cases. Over
        // a whole number of half waves sine and cosine are orthogonal, so the two sums separate
        // cleanly, and hypot makes the gain independent of phase.
        for (std::size_t i = n / 4; i < 3 * n / 4; ++i) {
            s += out[i] * std::sin(k * x[i]);
            cs += out[i] * std::cos(k * x[i]);
            norm += std::sin(k * x[i]) * std::sin(k * x[i]);
        }
        EXPECT_NEAR(std::hypot(s, cs) / norm, c.gain, 0.02);
    }
    // No wavelength gives factor 0, the value with which the spline interpolates and so does not
    // smooth.
    EXPECT_EQ(zr::proc::SplineFactorForWavelength(0, 10), 0.0);
}

TEST(ProfileFilters, MovingAverageStaysExactOnLongLines)
{
    // Two million samples at a large offset: a running sum that drifted would
    // show at the far end.
    const std::size_t n = 2'000'000;
    Column v(n);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-50, 50);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 51234.5678 + 1e-3 * static_cast<double>(i) + noise(rng);
    Column out(n);
    ASSERT_TRUE(zr::proc::MovingAverage(v, 11, out));
    // Index 5 is the first with a full window of eleven, so i − 5 cannot wrap below zero, and n −
    // 7 still has five samples after it. The reference is summed afresh from eleven values and
    // carries no error from the rest of the line.
    for (std::size_t i : {std::size_t{5}, n / 2, n - 7}) {
        double s = 0;
        for (std::size_t j = i - 5; j <= i + 5; ++j)
            s += v[j];
        EXPECT_NEAR(out[i], s / 11, 1e-9) << "at " << i;
    }
}

TEST(ProfileFilters, EvenSpacingAndWindowSamples)
{
    // The 20 m jump across the null is not mistaken for a step. Below, steps of 10.005 and 9.995
    // still count as even, while one of 15 does not. Zero is the answer for uneven spacing, for
    // repeated positions and for a single sample.
    EXPECT_DOUBLE_EQ(zr::proc::EvenSpacing(Column{0, 10, 20, N, 40, 50}), 10.0);
    EXPECT_DOUBLE_EQ(zr::proc::EvenSpacing(Column{0, 10, 20.005, 30}), 10.0);
    EXPECT_EQ(zr::proc::EvenSpacing(Column{0, 10, 25, 30}), 0.0);
    EXPECT_EQ(zr::proc::EvenSpacing(Column{0, 0, 0}), 0.0);
    EXPECT_EQ(zr::proc::EvenSpacing(Column{5}), 0.0);
    const struct {
        // The count is the centre plus as many whole steps as fit in half the length on each side:
        // 96 m gives 4.8, hence 9 samples, and 104 m gives 5.2, hence 11. A spacing larger by one
        // part in 10¹² must not lose two samples to rounding. Count 0 marks unusable input,
        // including a length whose count would be enormous.
        double length, spacing;
        int samples;
    } cases[] = {{110, 10, 11}, {100, 10, 11}, {96, 10, 9}, {104, 10, 11}, {100, 10 * (1 + 1e-12), 11}, {3, 10, 1},
                 {0, 10, 0},    {10, 0, 0},    {1e300, 1, 0}, {-5, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(zr::proc::WindowSamples(c.length, c.spacing), c.samples) << c.length << " / " << c.spacing;
}

TEST(ProfileFilters, DistanceAlongLine)
{
    // PROJ's geodesic on WGS84: one degree of latitude at the equator.
    const auto geo = zr::proc::DistanceAlongLine(Column{0, 0, N, 0}, Column{0, 1, 1.5, 2}, true);
    ASSERT_EQ(geo.size(), 4u);
    EXPECT_NEAR(geo[1], 110574.3886, 1e-3);
    // One null coordinate is enough to make the position null, although the latitude there is
    // valid. The next distance is measured from the position before it.
    EXPECT_EQ(geo[2], N);
    EXPECT_NEAR(geo[3], 221149.5, 1.0);
    // Projected: Euclidean steps; a null position does not break the count,
    // nor does an out-of-range latitude on a geographic line.
    const auto xy = zr::proc::DistanceAlongLine(Column{N, 0, 3, N, 3}, Column{0, 0, 4, 7, 10}, false);
    // Counting starts at the first valid position. From (0, 0) to (3, 4) is 5, and from there past
    // the null to (3, 10) is 6 more, giving 11.
    EXPECT_EQ(xy, (Column{N, 0, 5, N, 11}));
    const auto bad = zr::proc::DistanceAlongLine(Column{0, 0, 0}, Column{0, 95, 1}, true);
    EXPECT_EQ(bad[1], N);
    EXPECT_NEAR(bad[2], 110574.3886, 1e-3);
    // Coordinate columns of unequal length are refused with an empty result.
    EXPECT_TRUE(zr::proc::DistanceAlongLine(Column{0, 1}, Column{0}, false).empty());
}

TEST(ProfileFilters, GeodesicDistanceOfALongLineMatchesStepByStep)
{
    // Long lines share the geodesics out among threads: the chunk seams must
    // continue from the last valid position before them.
    const std::size_t n = 300'001;
    Column lon(n), lat(n);
    for (std::size_t i = 0; i < n; ++i) {
        lon[i] = 100 + 1e-4 * static_cast<double>(i);
        lat[i] = (i % 1000 == 999) ? N : 30 + 5e-5 * static_cast<double>(i);
    }
    const auto d = zr::proc::DistanceAlongLine(lon, lat, true);
    ASSERT_EQ(d.size(), n);
    // Each step, seams of two, three and four slices included, is the
    // geodesic from the last valid position.
    std::vector<std::size_t> checks;
    for (std::size_t i = 1; i < n; i += 97)
        checks.push_back(i);
    // With a slice length rounded up, two slices of 300,001 samples meet at 150,001. The three
    // samples before each such seam and the three from it on are checked.
    for (std::size_t slices : {2, 3, 4})
        for (std::size_t k = 1; k < slices; ++k)
            for (std::size_t i = k * ((n + slices - 1) / slices) - 3; i < k * ((n + slices - 1) / slices) + 3; ++i)
                checks.push_back(i);
    // Sample 999 is null, so the step to sample 1000 starts at 998.
    checks.push_back(1000);
    for (std::size_t i : checks) {
        if (d[i] == N)
            continue;
        // Going back two samples is enough because the nulls stand alone, one in every thousand.
        const std::size_t prev = d[i - 1] == N ? i - 2 : i - 1;
        const auto pair = zr::proc::DistanceAlongLine(Column{lon[prev], lon[i]}, Column{lat[prev], lat[i]}, true);
        EXPECT_NEAR(d[i] - d[prev], pair[1], 1e-6) << "at " << i;
    }
}

TEST(ProfileFilters, BadArgumentsReturnFalseAndWriteNothing)
{
    using namespace zr::proc;
    const Column in{1, 2, 3, 4, 5, 6, 7};
    const Column x{0, 1, 2, 3, 4, 5, 6};
    const Column backwards{0, 1, 2, 1.5, 4, 5, 6};
    // The lambdas may capture by reference, as they run within this test. In the case in metres, 2
    // m at 1 m spacing is three samples, which cannot carry order 3.
    const struct {
        const char* name;
        std::function<bool(std::span<double>)> call;
    } cases[] = {
        {"moving average, size mismatch", [&](auto out) { return MovingAverage(in, 3, out.first(6)); }},
        {"moving average, window 0", [&](auto out) { return MovingAverage(in, 0, out); }},
        {"moving average, negative window", [&](auto out) { return MovingAverage(in, -3, out); }},
        {"distance window 0", [&](auto out) { return MovingAverageByDistance(in, x, 0, out); }},
        {"distance window NaN", [&](auto out) { return MovingAverageByDistance(in, x, std::nan(""), out); }},
        {"distance size mismatch",
         [&](auto out) { return MovingAverageByDistance(in, Column{0, 1}, 3, out); }},
        {"distance decreasing", [&](auto out) { return MovingAverageByDistance(in, backwards, 3, out); }},
        {"length window 0", [&](auto out) { return MovingAverageAlong(in, x, 0, out); }},
        {"SG order = window", [&](auto out) { return SavitzkyGolay(in, 5, 5, 1, out); }},
        {"SG order > window", [&](auto out) { return SavitzkyGolay(in, 5, 7, 1, out); }},
        {"SG even window", [&](auto out) { return SavitzkyGolay(in, 6, 2, 1, out); }},
        {"SG window 1", [&](auto out) { return SavitzkyGolay(in, 1, 0, 1, out); }},
        {"SG no passes", [&](auto out) { return SavitzkyGolay(in, 5, 2, 0, out); }},
        {"SG size mismatch", [&](auto out) { return SavitzkyGolay(in, 5, 2, 1, out.first(3)); }},
        {"SG over distance, window 0", [&](auto out) { return SavitzkyGolayByDistance(in, x, 0, 2, 1, out); }},
        {"SG over distance, too wide",
         [&](auto out) { return SavitzkyGolayByDistance(in, x, 5000, 2, 1, out); }},
        {"SG in metres, shorter than the order",
         [&](auto out) { return SavitzkyGolayAlong(in, x, 2, 3, 1, out); }},
        {"spline, negative factor", [&](auto out) { return SmoothingSpline(x, in, -1, out); }},
        {"spline, infinite factor",
         [&](auto out) { return SmoothingSpline(x, in, std::numeric_limits<double>::infinity(), out); }},
        {"spline, decreasing abscissae", [&](auto out) { return SmoothingSpline(backwards, in, 1, out); }},
        {"spline, size mismatch", [&](auto out) { return SmoothingSpline(Column{1, 2}, in, 1, out); }},
        {"regional, order 11", [&](auto out) { return RegionalPolynomial(x, in, 11, out); }},
        {"regional, negative order", [&](auto out) { return RegionalPolynomial(x, in, -1, out); }},
        {"regional, residual size", [&](auto out) {
             // The residual is an optional last output. Three places for seven samples refuse the
             // whole call, so the regional field must stay unwritten too, although its own span
             // fits.
             Column residual(3);
             return RegionalPolynomial(x, in, 1, out, residual);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fill value occurs in no input, so comparing the whole column afterwards reveals even
        // a partial write made before the refusal.
        Column out(in.size(), -42.0);
        EXPECT_FALSE(c.call(out));
        EXPECT_EQ(out, Column(in.size(), -42.0));
    }
}

} // namespace
