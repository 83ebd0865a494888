/*
 * Checks thinning of polylines by tolerance and two ways of curving them: sampling at a fixed
 * spacing and sampling a fixed number of points per segment. Most tests run a table of cases
 * through a line built from plain points and compare the vertices read back with expected ones.
 * For the curves, the expected points come from a separate spline that first solves for a tangent
 * at every vertex and then evaluates a cubic on each chord. Rejected input must return false and
 * leave the vertices exactly as they were.
 */
#include "map/model/Geometry.h"
#include "PolylineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace zr::model;
using zr::model::test_support::MakeLine;
using zr::model::test_support::Vertices;

namespace {

// A size mismatch ends only this helper, because ASSERT_EQ returns from the function it stands in;
// the calling test runs on. It also guards the loop, which indexes both vectors by the size of
// actual. A tolerance of 0 demands exact equality.
void ExpectSame(const std::vector<D2DPoint>& actual, const std::vector<D2DPoint>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "vertex " << i;
    }
}

// Reference spline: the tangent rows written out as a full matrix and solved
// by Gaussian elimination with partial pivoting, independent of the
// three-diagonal sweep under test.
struct ReferenceSpline {
    // With n points in p there are n - 1 chord lengths in h and n tangents in m. Segment j runs
    // from p[j] to p[j + 1], and its parameter s from 0 to h[j].
    std::vector<D2DPoint> p;
    std::vector<double> h;
    std::vector<D2DPoint> m;

    // Needs at least two points, since the end rows read h[0] and h[n - 2]. The addend goes under
    // the square root: 1e-7 gives a repeated vertex a chord of about 3.2e-4 instead of 0, so the
    // divisions by h below stay finite. With an addend of 0 the caller must pass points without
    // consecutive repeats.
    ReferenceSpline(std::vector<D2DPoint> points, double addend, bool closed) : p(std::move(points))
    {
        const size_t n = p.size();
        for (size_t j = 0; j + 1 < n; ++j) {
            const double dx = p[j + 1].x - p[j].x, dy = p[j + 1].y - p[j].y;
            h.push_back(std::sqrt(dx * dx + dy * dy + addend));
        }
        std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
        std::vector<double> bx(n), by(n);
        for (size_t j = 1; j + 1 < n; ++j) {
            // The two weights add up to 1, and the shorter chord's slope gets the larger one. For
            // h[j - 1] = 1 and h[j] = 3, aj is 0.75 and cj is 0.25. With 2 on the diagonal each
            // inner row is diagonally dominant.
            const double aj = h[j] / (h[j - 1] + h[j]), cj = h[j - 1] / (h[j - 1] + h[j]);
            a[j][j - 1] = aj;
            a[j][j] = 2;
            a[j][j + 1] = cj;
            bx[j] = 3 * (aj * (p[j].x - p[j - 1].x) / h[j - 1] + cj * (p[j + 1].x - p[j].x) / h[j]);
            by[j] = 3 * (aj * (p[j].y - p[j - 1].y) / h[j - 1] + cj * (p[j + 1].y - p[j].y) / h[j]);
        }
        a[0][0] = 2;
        a[n - 1][n - 1] = 2;
        if (closed) {
            // The first and last points are taken as the same place, so p[0] - p[n - 2] is the
            // chord that arrives at the joint, and both end rows share one right side. Each row
            // still holds only the tangent of its own neighbour, which keeps the matrix
            // three-diagonal and does not force the two end tangents to be equal.
            const double g = h[0] / (h[0] + h[n - 2]);
            a[0][1] = 1 - g;
            a[n - 1][n - 2] = g;
            bx[0] = bx[n - 1] = 3 * (g * (p[0].x - p[n - 2].x) / h[n - 2] + (1 - g) * (p[1].x - p[0].x) / h[0]);
            by[0] = by[n - 1] = 3 * (g * (p[0].y - p[n - 2].y) / h[n - 2] + (1 - g) * (p[1].y - p[0].y) / h[0]);
        } else {
            // An open end has zero second derivative: 2 * m0 + m1 = 3 * (p1 - p0) / h makes the
            // quadratic coefficient aa in At vanish on the first segment, and the last row mirrors
            // this at the other end.
            a[0][1] = 1;
            a[n - 1][n - 2] = 1;
            bx[0] = 3 * (p[1].x - p[0].x) / h[0];
            by[0] = 3 * (p[1].y - p[0].y) / h[0];
            bx[n - 1] = 3 * (p[n - 1].x - p[n - 2].x) / h[n - 2];
            by[n - 1] = 3 * (p[n - 1].y - p[n - 2].y) / h[n - 2];
        }
        // x and y share the matrix but are solved separately. Solve takes its arguments by value,
        // so the first elimination leaves a intact for the second.
        const std::vector<double> mx = Solve(a, bx), my = Solve(a, by);
        for (size_t j = 0; j < n; ++j)
            m.emplace_back(mx[j], my[j]);
    }

    static std::vector<double> Solve(std::vector<std::vector<double>> a, std::vector<double> b)
    {
        const size_t n = b.size();
        for (size_t col = 0; col < n; ++col) {
            // Taking the largest remaining entry of the column as pivot keeps the factors f at or
            // below 1 in size, which limits rounding growth. Rows of a and b must be swapped
            // together or the equations no longer match their right sides.
            size_t pivot = col;
            for (size_t r = col + 1; r < n; ++r)
                if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                    pivot = r;
            std::swap(a[col], a[pivot]);
            std::swap(b[col], b[pivot]);
            for (size_t r = col + 1; r < n; ++r) {
                const double f = a[r][col] / a[col][col];
                for (size_t c = col; c < n; ++c)
                    a[r][c] -= f * a[col][c];
                b[r] -= f * b[col];
            }
        }
        std::vector<double> x(n);
        // Back substitution runs from the last unknown up, as each row needs the ones after it.
        // The test i-- > 0 compares before decrementing, so the unsigned index stops after 0
        // without wrapping into the loop body.
        for (size_t i = n; i-- > 0;) {
            double sum = b[i];
            for (size_t c = i + 1; c < n; ++c)
                sum -= a[i][c] * x[c];
            x[i] = sum / a[i][i];
        }
        return x;
    }

    D2DPoint At(size_t j, double s) const
    {
        // Cubic with value p0 and slope m0 at s = 0, and value p1 and slope m1 at s = hj. At s = 0
        // the result is exactly p0, which lets tests compare a first sample without tolerance.
        auto coord = [&](double p0, double p1, double m0, double m1) {
            const double hj = h[j];
            const double aa = (3 * (p1 - p0) / hj - 2 * m0 - m1) / hj;
            const double bb = (2 * (p0 - p1) / hj + m0 + m1) / (hj * hj);
            return p0 + m0 * s + aa * s * s + bb * s * s * s;
        };
        return {coord(p[j].x, p[j + 1].x, m[j].x, m[j + 1].x), coord(p[j].y, p[j + 1].y, m[j].y, m[j + 1].y)};
    }

    // The sampling loop in its plain form: s advances by step for every
    // sample, and a segment of 500 or more samples emits every L-th.
    std::vector<D2DPoint> Samples(double step) const
    {
        std::vector<D2DPoint> out;
        double s = 0;
        for (size_t j = 0; j < h.size(); ++j) {
            // Integer division sets the thinning: 499 samples give 0, 500 to 999 give 1, and both
            // emit everything; 1000 give 2, so every second sample stays. It is worked out from
            // the s left at the start of the segment, and number restarts there, so the first
            // sample on a segment is emitted.
            const long long thin = static_cast<long long>((h[j] - s) / step) / 500;
            long long number = 0;
            while (s < h[j]) {
                if (thin < 1 || number % thin == 0)
                    out.push_back(At(j, s));
                s += step;
                ++number;
            }
            // The overshoot carries into the next segment, so spacing runs on across vertices.
            // With chords of about 0.1, 0.141 and 0.141 and a step of 0.25, s enters the second at
            // 0.15 and emits nothing there, then enters the third at about 0.0086 and emits one
            // sample.
            s -= h[j];
        }
        // The loop stops short of s = h[j], so the end point is appended as an exact copy.
        out.push_back(p.back());
        return out;
    }
};

} // namespace

// A vertex survives only when its distance is strictly above the tolerance. In the tie case the
// split at (1, 1) leaves (2, 1) about 0.447 from the chord to (3, 0), below 0.5, so it goes. In
// the last case the split falls at (4, 6), and (5, 3.05) lies about 0.016 from the chord on its
// right.
TEST(SimplifyTest, ToleranceTiesRingsAndShortLines)
{
    struct Case {
        const char* name;
        std::vector<D2DPoint> input;
        double tolerance;
        std::vector<D2DPoint> expected;
    } cases[] = {
        {"peak above tolerance", {{0, 0}, {1, 5}, {2, 0}}, 1, {{0, 0}, {1, 5}, {2, 0}}},
        {"peak below tolerance", {{0, 0}, {1, 5}, {2, 0}}, 10, {{0, 0}, {2, 0}}},
        {"on the chord", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0, {{0, 0}, {3, 3}}},
        {"distance equal to tolerance goes", {{0, 0}, {1, 1}, {2, 0}}, 1, {{0, 0}, {2, 0}}},
        {"two vertices", {{0, 0}, {5, 5}}, 100, {{0, 0}, {5, 5}}},
        {"one vertex", {{1, 1}}, 0, {{1, 1}}},
        {"no vertex", {}, 0, {}},
        // No chord anywhere: the span shrinks to nothing and all stay.
        {"all repeated", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0.5, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        // Two interior vertices equally far: the first is split at, so the
        // second is measured against the chord from the first.
        {"first of equals wins", {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5, {{0, 0}, {1, 1}, {3, 0}}},
        // A closed ring keeps its closing vertex and is thinned against the
        // vertex before it.
        {"closed ring",
         {{0, 0}, {5, 0.1}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         1,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"right half by the loop",
         {{0, 0}, {1, 0.1}, {2, 3}, {3, 0.2}, {4, 6}, {5, 3.05}, {6, 0}},
         0.5,
         {{0, 0}, {1, 0.1}, {2, 3}, {3, 0.2}, {4, 6}, {6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D2Polyline line = MakeLine(c.input);
        line.GetBoundRect();
        // True is expected even when no vertex goes, as for the empty line, and the line must be
        // dirty afterwards in those cases too.
        EXPECT_TRUE(line.Simplify(c.tolerance));
        ExpectSame(Vertices(line), c.expected, 0);
        EXPECT_TRUE(line.IsDirty());
    }
}

TEST(SimplifyTest, LongConvexLineKeepsEveryVertexWithoutDeepRecursion)
{
    // On a steep convex curve the farthest vertex is always near the end of
    // the span, so each split leaves almost the whole span on the left.
    D2Polyline line;
    // With nearly one split per vertex, a nested call for each would reach a depth close to this
    // count.
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        line.AddPoint(t, t * t * t * t * t * t);
    }
    EXPECT_TRUE(line.Simplify(-1)); // a negative tolerance keeps everything
    EXPECT_EQ(line.GetCount(), n);
}

TEST(SimplifyTest, SpanOutsideTheLineIsIgnored)
{
    D2Polyline line = MakeLine({{0, 0}, {1, 0}, {2, 0}});
    std::vector<char> keep(3, 1);
    line.SimplifySpan(0, 5, 1, keep);
    line.SimplifySpan(-1, 2, 1, keep);
    std::vector<char> shortKeep(2, 1);
    line.SimplifySpan(0, 2, 1, shortKeep);
    EXPECT_EQ(keep, (std::vector<char>{1, 1, 1}));
    // Both span ends are inclusive indexes, so 0 to 2 covers the whole line and clears the middle
    // vertex on the chord. This shows that the calls above left keep alone because of their ranges
    // or the short vector, not because nothing could be removed.
    line.SimplifySpan(0, 2, 1, keep);
    EXPECT_EQ(keep, (std::vector<char>{1, 0, 1}));
}

// The end index is one past the run, so 1 to 3 holds two vertices, one fewer than smoothing needs.
// The last case has a positive step that is still far below the rounding unit of positions near
// 1e6, where adding it would change nothing.
TEST(SmoothTest, TooShortRunsAndBadRangesChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<D2DPoint> input;
        double step;
        int first, end;
    } cases[] = {
        {"no vertex", {}, 0.2, 0, -1},
        {"one vertex", {{1, 1}}, 0.2, 0, -1},
        {"two vertices", {{0, 0}, {1, 1}}, 0.2, 0, -1},
        {"run of two", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 0.2, 1, 3},
        {"end past the line", {{0, 0}, {1, 1}, {2, 0}}, 0.2, 0, 4},
        {"negative first", {{0, 0}, {1, 1}, {2, 0}}, 0.2, -1, 3},
        {"zero step", {{0, 0}, {1, 1}, {2, 0}}, 0, 0, -1},
        {"negative step", {{0, 0}, {1, 1}, {2, 0}}, -0.5, 0, -1},
        {"nan step", {{0, 0}, {1, 1}, {2, 0}}, std::nan(""), 0, -1},
        {"step too small to advance", {{0, 0}, {1e6, 1}, {2e6, 0}}, 1e-300, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D2Polyline line = MakeLine(c.input);
        EXPECT_FALSE(line.Smooth(c.step, c.first, c.end));
        ExpectSame(Vertices(line), c.input, 0);
    }
}

TEST(SmoothTest, SamplesMatchTheSplineAndTheRunningSpacing)
{
    struct Case {
        const char* name;
        std::vector<D2DPoint> input;
        double step;
        double tolerance;
    } cases[] = {
        {"wave", {{0, 0}, {1, 2}, {2.5, -1}, {4, 0.5}, {5, 3}}, 0.2, 1e-9},
        {"uneven chords", {{0, 0}, {0.05, 0.1}, {3, 0}, {3.2, 4}}, 0.37, 1e-9},
        {"step longer than chords", {{0, 0}, {0.1, 0}, {0.2, 0.1}, {0.3, 0}}, 0.25, 1e-9},
        {"repeated vertices", {{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 0}}, 0.1, 1e-9},
        // 1000 samples on the first segment: every second one is kept.
        {"thinned segment", {{0, 0}, {1, 0}, {2, 0.5}}, 0.001, 1e-9},
        // The reference adds step 300000 times; its rounding drifts by
        // a few 1e-9 where the library computes each position directly.
        {"long thinned segment", {{0, 0}, {1000, 10}, {1001, 0}}, 0.003, 1e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D2Polyline line = MakeLine(c.input);
        ASSERT_TRUE(line.Smooth(c.step));
        // The addend must match the one used for chord lengths in Smooth, since it shifts every
        // sample position slightly.
        const ReferenceSpline reference(c.input, 1e-7, false);
        const std::vector<D2DPoint> actual = Vertices(line);
        ExpectSame(actual, reference.Samples(c.step), c.tolerance);
        ASSERT_FALSE(actual.empty());
        EXPECT_EQ(actual.front().x, c.input.front().x);
        EXPECT_EQ(actual.back().x, c.input.back().x);
        EXPECT_EQ(actual.back().y, c.input.back().y);
    }
}

TEST(SmoothTest, ThinningKeepsEverySecondSampleOfAUnitSegment)
{
    D2Polyline line = MakeLine({{0, 0}, {1, 0}, {2, 0}});
    ASSERT_TRUE(line.Smooth(0.001));
    int onFirst = 0;
    // On this straight, even line x equals s / h within the first segment. Sample 1000 sits at s =
    // 1, just under h, so its x is below 1 and it counts; the next sample already lies past the
    // vertex.
    for (const D2DPoint& p : Vertices(line))
        if (p.x < 1)
            ++onFirst;
    // Samples 0, 2, ..., 1000 of the 1001 on a chord of sqrt(1 + 1e-7).
    EXPECT_EQ(onFirst, 501);
    EXPECT_NEAR(line.GetPoint(1)->x, 0.002 / std::sqrt(1 + 1e-7), 1e-12);
}

TEST(SmoothTest, CollinearEvenlySpacedStaysOnTheLineAtTheStep)
{
    D2Polyline line = MakeLine({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    ASSERT_TRUE(line.Smooth(0.2));
    const std::vector<D2DPoint> v = Vertices(line);
    ASSERT_GT(v.size(), 20u);
    // The parameter length of a chord is slightly more than its true length, so a step of 0.2
    // covers 0.2 * sqrt(2) / h of real distance. Three chords take 22 samples plus the end copy,
    // 23 vertices.
    const double h = std::sqrt(2 + 1e-7);
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, v[i].y, 1e-12);
        if (i + 2 < v.size()) // the last sample before the end copy is closer
            EXPECT_NEAR(GetDistance(v[i], v[i + 1]), 0.2 * std::sqrt(2) / h, 1e-9);
    }
}

TEST(SmoothTest, InnerRunKeepsTheOuterVerticesAndEndsOnACopy)
{
    const std::vector<D2DPoint> input{{0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, 0}, {5, 5}};
    D2Polyline line = MakeLine(input);
    // The addresses are taken before smoothing and only compared afterwards: vertices outside the
    // run must remain the same objects, while the run's last vertex is replaced by a new one with
    // equal coordinates.
    const D2DPoint* firstVertex = line.GetPoint(0);
    const D2DPoint* lastVertex = line.GetPoint(5);
    const D2DPoint* runEnd = line.GetPoint(4);
    ASSERT_TRUE(line.Smooth(0.2, 1, line.GetCount() - 1));
    const int count = line.GetCount();
    EXPECT_EQ(line.GetPoint(0), firstVertex);
    EXPECT_EQ(line.GetPoint(count - 1), lastVertex);
    EXPECT_NE(line.GetPoint(count - 2), runEnd);
    EXPECT_EQ(line.GetPoint(count - 2)->x, 4);
    EXPECT_EQ(line.GetPoint(count - 2)->y, 0);
    EXPECT_EQ(line.GetPoint(1)->x, 1);
    EXPECT_EQ(line.GetPoint(1)->y, 1);

    std::vector<D2DPoint> expected{input[0]};
    // The reference sees vertices 1 to 4 alone, so the outer vertices must not influence the
    // tangents at the ends of the run.
    const ReferenceSpline reference({input.begin() + 1, input.end() - 1}, 1e-7, false);
    for (const D2DPoint& p : reference.Samples(0.2))
        expected.push_back(p);
    expected.push_back(input[5]);
    ExpectSame(Vertices(line), expected, 1e-9);
}

TEST(SplineInterpolateTest, PointsPerSegmentThroughEveryVertex)
{
    const std::vector<D2DPoint> input{{0, 0}, {1, 2}, {3, 2}, {4, -1}};
    for (int k : {1, 2, 5, 8}) {
        SCOPED_TRACE(k);
        D2Polyline line = MakeLine(input);
        ASSERT_TRUE(line.SplineInterpolate(k));
        // Three segments give k points each plus the final vertex, so k = 5 makes 16 points and
        // original vertex j lands at index j * k. With k = 1 the count stays at 4.
        ASSERT_EQ(line.GetCount(), 3 * k + 1);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(line.GetPoint(j * k)->x, input[j].x, 1e-12);
            EXPECT_NEAR(line.GetPoint(j * k)->y, input[j].y, 1e-12);
        }
        EXPECT_EQ(line.GetPoint(3 * k)->x, 4);
        EXPECT_EQ(line.GetPoint(3 * k)->y, -1);
    }
}

TEST(SplineInterpolateTest, OpenAndClosedLinesUseTheirEndRows)
{
    struct Case {
        const char* name;
        std::vector<D2DPoint> input;
        std::vector<D2DPoint> distinct;
        bool closed;
    } cases[] = {
        {"open", {{0, 0}, {1, 2}, {3, 2}, {4, -1}, {6, 0}}, {{0, 0}, {1, 2}, {3, 2}, {4, -1}, {6, 0}}, false},
        {"closed contour",
         {{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 1}, {0, 0}},
         {{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 1}, {0, 0}},
         true},
        {"repeats dropped", {{0, 0}, {0, 0}, {2, 1}, {2, 1}, {4, 0}}, {{0, 0}, {2, 1}, {4, 0}}, false},
        {"repeat within 1e-9", {{0, 0}, {2, 1}, {2 + 5e-10, 1}, {4, 0}}, {{0, 0}, {2, 1}, {4, 0}}, false},
    };
    const int k = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D2Polyline line = MakeLine(c.input);
        ASSERT_TRUE(line.SplineInterpolate(k));
        // An addend of 0 means true chord lengths. It works because distinct lists the vertices
        // left once repeats are dropped, so no chord has zero length.
        const ReferenceSpline reference(c.distinct, 0, c.closed);
        std::vector<D2DPoint> expected;
        for (size_t j = 0; j + 1 < c.distinct.size(); ++j)
            for (int i = 0; i < k; ++i)
                expected.push_back(reference.At(j, reference.h[j] * i / k));
        expected.push_back(c.distinct.back());
        ExpectSame(Vertices(line), expected, 1e-9);
    }
}

TEST(SplineInterpolateTest, TooFewDistinctVerticesChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<D2DPoint> input;
        int k;
    } cases[] = {
        {"none", {}, 5},
        {"one", {{1, 1}}, 5},
        {"two distinct", {{0, 0}, {0, 0}, {1, 1}}, 5},
        {"all equal", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, 5},
        {"zero per segment", {{0, 0}, {1, 1}, {2, 0}}, 0},
        {"negative per segment", {{0, 0}, {1, 1}, {2, 0}}, -3},
        // Steps below 1e-9 that creep away and come back would leave a zero
        // chord if only neighbours were compared.
        {"creeping repeats", {{0, 0}, {8e-10, 0}, {1.6e-9, 0}, {0, 0}, {1, 1}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D2Polyline line = MakeLine(c.input);
        const bool changed = line.SplineInterpolate(c.k);
        // Compared only with their neighbours, 8e-10 and 1.6e-9 would both be dropped while the
        // returning 0 stays, leaving two equal vertices in a row. A division by that zero chord
        // would show up as a non-finite coordinate, so this case checks finiteness rather than
        // exact positions.
        if (std::string(c.name) == "creeping repeats") {
            // Three distinct places remain; the result must be finite.
            ASSERT_TRUE(changed);
            for (const D2DPoint& p : Vertices(line))
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            continue;
        }
        EXPECT_FALSE(changed);
        ExpectSame(Vertices(line), c.input, 0);
    }
}

TEST(SplineInterpolateTest, NewVerticesFollowTheHasZFlag)
{
    // Plan lines get two-value vertices; a has-Z line stays readable as one
    // with four values everywhere, the new vertices at z = m = 0.
    for (bool hasZ : {false, true}) {
        SCOPED_TRACE(hasZ);
        D2Polyline smoothed, resampled;
        // Both ways of creating vertices are tested on identical lines, with the flag set before
        // the first vertex is added.
        for (D2Polyline* line : {&smoothed, &resampled}) {
            line->SetHasZ(hasZ);
            line->AddPoint(0, 0);
            line->AddPoint(1, 1);
            line->AddPoint(2, 0);
        }
        ASSERT_TRUE(smoothed.Smooth(0.3));
        ASSERT_TRUE(resampled.SplineInterpolate(3));
        for (const D2Polyline* line : {&smoothed, &resampled}) {
            for (int i = 0; i < line->GetCount(); ++i) {
                const D2DPointZM* zm = line->GetPointZM(i);
                // A null result marks a vertex without z and m, so every vertex, original or new,
                // must agree with the flag. The check does not stop the test on failure, hence the
                // guard before zm is read.
                EXPECT_EQ(zm != nullptr, hasZ) << i;
                if (zm) {
                    EXPECT_EQ(zm->z, 0);
                    EXPECT_EQ(zm->m, 0);
                }
            }
        }
    }
}
