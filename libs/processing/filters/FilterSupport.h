#pragma once
// Pieces the profile filters share: run splitting over one or two columns,
// in-place safety, compensated running sums, symmetric distance windows and
// least-squares polynomials by discrete orthogonal polynomials.
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace zr::proc::detail {

// A running sum that stays exact to rounding over millions of additions and
// removals (Neumaier's compensation).
struct CompensatedSum {
    double sum = 0;
    double carry = 0;
    void Add(double v)
    {
        const double t = sum + v;
        if (std::fabs(sum) >= std::fabs(v))
            carry += (sum - t) + v;
        else
            carry += (v - t) + sum;
        sum = t;
    }
    double Value() const { return sum + carry; }
};

// `in` itself, or a copy in `storage` when `out` overlaps it, so kernels that
// read ahead of what they write may filter in place.
std::span<const double> ReadableInput(std::span<const double> in, std::span<const double> out,
                                      std::vector<double>& storage);

// Calls fn(begin, end) for each run of indices below n where valid(i) holds.
template <class Valid, class Fn>
void ForEachRun(std::size_t n, Valid&& valid, Fn&& fn)
{
    std::size_t i = 0;
    while (i < n) {
        while (i < n && !valid(i))
            ++i;
        const std::size_t begin = i;
        while (i < n && valid(i))
            ++i;
        if (i > begin)
            fn(begin, i);
    }
}

// True when both are valid at i.
bool BothValid(std::span<const double> a, std::span<const double> b, std::size_t i);

// True when `x` never decreases within a run where both columns are valid.
bool NonDecreasingWithinRuns(std::span<const double> x, std::span<const double> values);

// The inclusive index range [lo, hi] of a symmetric distance window, moved
// along a run from its first sample to its last (both bounds only grow).
class DistanceWindow {
public:
    DistanceWindow(std::span<const double> distance, std::size_t begin, std::size_t end, double halfWidth);
    // Moves to sample i (called with increasing i); `add`/`remove` receive
    // the samples entering and leaving the window.
    template <class Add, class Remove>
    void MoveTo(std::size_t i, Add&& add, Remove&& remove)
    {
        const double di = m_d[i];
        const double r = std::fmin(m_half, std::fmin(di - m_d[m_begin], m_d[m_end - 1] - di));
        const double tol = 1e-9 * (std::fabs(di) + m_half);
        const double lower = di - r - tol;
        const double upper = di + r + tol;
        while (m_next < m_end && (m_next <= i || m_d[m_next] <= upper))
            add(m_next++);
        while (m_lo < i && m_d[m_lo] < lower)
            remove(m_lo++);
        m_radius = r;
    }
    std::size_t Lo() const { return m_lo; }
    std::size_t Hi() const { return m_next - 1; }
    double Radius() const { return m_radius; }

private:
    std::span<const double> m_d;
    std::size_t m_begin;
    std::size_t m_end;
    double m_half;
    std::size_t m_lo;
    std::size_t m_next; // one past the window
    double m_radius = 0;
};

// Least-squares polynomials of degree <= order over abscissae `t` (best
// scaled to about [-1, 1]) by the discrete orthogonal polynomials of the
// points (Stieltjes' three-term recurrence, each new polynomial
// re-orthogonalised once): no normal equations. A degree the points do not
// determine (fewer distinct abscissae) ends the series.
//
// The weights w with fit(t0) = sum w_j y_j; `work` is scratch reused between calls.
void PolynomialFitWeights(std::span<const double> t, int order, double t0, std::span<double> weights,
                          std::vector<double>& work);
// The fitted value at t0 alone, in three passes over the points per degree.
double PolynomialFitAt(std::span<const double> t, std::span<const double> y, int order, double t0,
                       std::vector<double>& work);
// The fitted values at every abscissa; `work` is scratch reused between calls.
void PolynomialFitValues(std::span<const double> t, std::span<const double> y, int order, std::span<double> fitted,
                         std::vector<double>& work);

} // namespace zr::proc::detail
