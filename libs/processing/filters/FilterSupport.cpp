/*
 * Gives profile filters their numeric groundwork: protection for in-place use, validity and
 * ordering checks, the start state of a sliding distance window, and three least-squares
 * polynomial evaluators. The evaluators share one scheme: start from the constant polynomial, add
 * its contribution, then build the next orthogonal degree until `order` is reached or the points
 * no longer determine one. They differ in what they accumulate: weights, one value, or the fit at
 * all points. Each splits the caller's `work` into three rows that rotate as previous, current and
 * next.
 */
#include "libs/processing/filters/FilterSupport.h"

#include "libs/processing/filters/ProfileFilters.h"

#include <algorithm>
#include <cstdint>

namespace zr::proc::detail {

std::span<const double> ReadableInput(std::span<const double> in, std::span<const double> out,
                                      std::vector<double>& storage)
{
    // An empty span covers no memory, so it cannot overlap anything, and its data() may be null.
    if (in.empty() || out.empty())
        return in;
    // Compare addresses as integers: pointers into different arrays have no order.
    const auto inBegin = reinterpret_cast<std::uintptr_t>(in.data());
    const auto inEnd = reinterpret_cast<std::uintptr_t>(in.data() + in.size());
    const auto outBegin = reinterpret_cast<std::uintptr_t>(out.data());
    const auto outEnd = reinterpret_cast<std::uintptr_t>(out.data() + out.size());
    // Both ranges are half-open, so buffers that merely touch, such as bytes [1000, 1080) and
    // [1080, 1160), count as separate and need no copy.
    if (outEnd <= inBegin || inEnd <= outBegin)
        return in;
    storage.assign(in.begin(), in.end());
    // The returned span views `storage`, so the caller must keep that vector alive and unchanged
    // while reading.
    return storage;
}

bool BothValid(std::span<const double> a, std::span<const double> b, std::size_t i)
{
    return !IsNullValue(a[i]) && !IsNullValue(b[i]);
}

bool NonDecreasingWithinRuns(std::span<const double> x, std::span<const double> values)
{
    bool ok = true;
    ForEachRun(x.size(), [&](std::size_t i) { return BothValid(x, values, i); },
               [&](std::size_t begin, std::size_t end) {
                   // Starting at begin + 1 compares neighbours inside one run only: 5, 9, null, 3,
                   // 4 passes because 9 and 3 are not compared. Once `ok` is false the later runs
                   // fall straight through, since ForEachRun has no early exit.
                   for (std::size_t i = begin + 1; i < end && ok; ++i)
                       ok = x[i] >= x[i - 1];
               });
    return ok;
}

// Both bounds start at `begin`, an empty window, so Lo() and Hi() are meaningful only after the
// first MoveTo. The span is stored, not the samples, which must outlive the window.
DistanceWindow::DistanceWindow(std::span<const double> distance, std::size_t begin, std::size_t end,
                               double halfWidth)
    : m_d(distance), m_begin(begin), m_end(end), m_half(halfWidth), m_lo(begin), m_next(begin)
{
}

namespace {

// Stops the orthogonal series when a new polynomial is numerically zero on
// the points (fewer distinct abscissae than its degree + 1).
bool FsDegreeDetermined(double norm, double previousNorm)
{
    // The norms are squared lengths, so 1e-18 stands for a polynomial 1e-9 times as long as the
    // previous one. A NaN norm fails the first test.
    return norm > 0 && std::isfinite(norm) && norm > 1e-18 * previousNorm;
}

double FsDot(std::span<const double> a, std::span<const double> b)
{
    double s = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// Makes p_{q+1} from p_q and p_{q-1} by the three-term recurrence and
// re-orthogonalises it once against both; `scalar` carries the same
// polynomials' values at one extra abscissa.
struct FsOrthoStep {
    double a;
    double b;
    double c1;
    double c2;
};

FsOrthoStep FsNextPolynomial(std::span<const double> t, std::span<const double> cur, std::span<const double> prev,
                             double norm, double previousNorm, bool first, std::span<double> next)
{
    FsOrthoStep s{};
    double tpp = 0;
    for (std::size_t j = 0; j < t.size(); ++j)
        tpp += t[j] * cur[j] * cur[j];
    s.a = tpp / norm;
    // On the first step previousNorm is still 0 and `prev` holds nothing usable, so `first` keeps
    // both out of the arithmetic.
    s.b = first ? 0.0 : norm / previousNorm;
    for (std::size_t j = 0; j < t.size(); ++j)
        next[j] = (t[j] - s.a) * cur[j] - (first ? 0.0 : s.b * prev[j]);
    // In exact arithmetic c1, and c2 below, would be zero; they measure the overlap that rounding
    // left, so that it can be subtracted.
    s.c1 = FsDot(next, cur) / norm;
    for (std::size_t j = 0; j < t.size(); ++j)
        next[j] -= s.c1 * cur[j];
    if (!first) {
        s.c2 = FsDot(next, prev) / previousNorm;
        for (std::size_t j = 0; j < t.size(); ++j)
            next[j] -= s.c2 * prev[j];
    }
    return s;
}

} // namespace

// Sums p_q(t0)·p_q(t_j)/|p_q|² over the degrees. For t = {-1, 0, 1}, order 1 and t0 = 1, degree 0
// gives 1/3 to each point; degree 1 adds {-1/2, 0, 1/2}, so the weights are {-1/6, 1/3, 5/6},
// which sum to 1.
void PolynomialFitWeights(std::span<const double> t, int order, double t0, std::span<double> weights,
                          std::vector<double>& work)
{
    const std::size_t m = t.size();
    std::fill(weights.begin(), weights.end(), 0.0);
    if (m == 0)
        return;
    work.resize(3 * m);
    std::span<double> prev(work.data(), m), cur(work.data() + m, m), next(work.data() + 2 * m, m);
    std::fill(cur.begin(), cur.end(), 1.0);
    double cur0 = 1, prev0 = 0, previousNorm = 0;
    for (int q = 0; q <= order; ++q) {
        const double norm = FsDot(cur, cur);
        if (q > 0 && !FsDegreeDetermined(norm, previousNorm))
            break;
        const double scale = cur0 / norm;
        for (std::size_t j = 0; j < m; ++j)
            weights[j] += cur[j] * scale;
        if (q == order)
            break;
        const FsOrthoStep s = FsNextPolynomial(t, cur, prev, norm, previousNorm, q == 0, next);
        // The value at t0 must go through the same a, b, c1 and c2 as the points did, or it would
        // belong to a different polynomial.
        double next0 = (t0 - s.a) * cur0 - (q == 0 ? 0.0 : s.b * prev0) - s.c1 * cur0;
        if (q > 0)
            next0 -= s.c2 * prev0;
        // Rotates the three views without moving samples; the old `prev` row becomes scratch for
        // the next degree.
        std::swap(prev, cur);
        std::swap(cur, next);
        prev0 = cur0;
        cur0 = next0;
        previousNorm = norm;
    }
}

double PolynomialFitAt(std::span<const double> t, std::span<const double> y, int order, double t0,
                       std::vector<double>& work)
{
    const std::size_t m = t.size();
    if (m == 0)
        return 0;
    work.resize(3 * m);
    double* prev = work.data();
    double* cur = work.data() + m;
    double* next = work.data() + 2 * m;
    std::fill(cur, cur + m, 1.0);
    double value = 0, cur0 = 1, prev0 = 0, previousNorm = 0;
    for (int q = 0; q <= order; ++q) {
        // One pass collects the squared norm, the recurrence numerator and the projection of y, so
        // the pass for the last degree needs no further work on the points.
        double norm = 0, tpp = 0, yp = 0;
        for (std::size_t j = 0; j < m; ++j) {
            const double p = cur[j], pp = p * p;
            norm += pp;
            tpp += t[j] * pp;
            yp += y[j] * p;
        }
        if (q > 0 && !FsDegreeDetermined(norm, previousNorm))
            break;
        value += yp / norm * cur0;
        if (q == order)
            break;
        const double a = tpp / norm;
        double c1 = 0, c2 = 0, next0 = (t0 - a) * cur0;
        if (q == 0) {
            for (std::size_t j = 0; j < m; ++j) {
                next[j] = (t[j] - a) * cur[j];
                c1 += next[j] * cur[j];
            }
            c1 /= norm;
            for (std::size_t j = 0; j < m; ++j)
                next[j] -= c1 * cur[j];
            next0 -= c1 * cur0;
        } else {
            const double b = norm / previousNorm;
            for (std::size_t j = 0; j < m; ++j) {
                next[j] = (t[j] - a) * cur[j] - b * prev[j];
                c1 += next[j] * cur[j];
                c2 += next[j] * prev[j];
            }
            // Both overlaps were measured on the uncorrected row and are removed together, whereas
            // FsNextPolynomial subtracts c1 before it measures c2.
            c1 /= norm;
            c2 /= previousNorm;
            for (std::size_t j = 0; j < m; ++j)
                next[j] -= c1 * cur[j] + c2 * prev[j];
            next0 -= b * prev0 + c1 * cur0 + c2 * prev0;
        }
        std::swap(prev, cur);
        std::swap(cur, next);
        prev0 = cur0;
        cur0 = next0;
        previousNorm = norm;
    }
    return value;
}

void PolynomialFitValues(std::span<const double> t, std::span<const double> y, int order, std::span<double> fitted,
                         std::vector<double>& work)
{
    const std::size_t n = t.size();
    std::fill(fitted.begin(), fitted.end(), 0.0);
    if (n == 0)
        return;
    work.resize(3 * n);
    std::span<double> prev(work.data(), n), cur(work.data() + n, n), next(work.data() + 2 * n, n);
    std::fill(cur.begin(), cur.end(), 1.0);
    double previousNorm = 0;
    for (int q = 0; q <= order; ++q) {
        const double norm = FsDot(cur, cur);
        if (q > 0 && !FsDegreeDetermined(norm, previousNorm))
            break;
        // Project what the lower degrees left (modified Gram-Schmidt).
        double proj = 0;
        for (std::size_t j = 0; j < n; ++j)
            proj += (y[j] - fitted[j]) * cur[j];
        const double c = proj / norm;
        for (std::size_t j = 0; j < n; ++j)
            fitted[j] += c * cur[j];
        if (q == order)
            break;
        // The returned coefficients are dropped because no extra abscissa is carried here; only
        // the `next` row is needed.
        FsNextPolynomial(t, cur, prev, norm, previousNorm, q == 0, next);
        std::swap(prev, cur);
        std::swap(cur, next);
        previousNorm = norm;
    }
}

} // namespace zr::proc::detail
