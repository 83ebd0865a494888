// The cubic smoothing spline in its penalised form (Reinsch 1967; the
// notation of Green & Silverman 1994, ch. 2): with Q the second-difference
// matrix of the knots, R the tridiagonal matrix of the spline's integrals and
// W the weights, (R + a Q^T W^-1 Q) c = Q^T y and f = y - a W^-1 Q c. The
// system is symmetric, positive definite and pentadiagonal: a banded LDL^T
// solves it in time linear in the knots.
#include "libs/processing/filters/FilterSupport.h"
#include "libs/processing/filters/ProfileFilters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr::proc {

namespace {

// Solves the symmetric pentadiagonal system with diagonal e0 and
// off-diagonals e1 (i, i+1) and e2 (i, i+2), in place into rhs.
void SsSolvePentadiagonal(std::vector<double>& e0, std::vector<double>& e1, std::vector<double>& e2,
                          std::vector<double>& rhs)
{
    const std::size_t m = e0.size();
    // e0 becomes D, e1 the first and e2 the second subdiagonal of L.
    for (std::size_t i = 0; i < m; ++i) {
        double d = e0[i];
        if (i >= 1)
            d -= e1[i - 1] * e1[i - 1] * e0[i - 1];
        if (i >= 2)
            d -= e2[i - 2] * e2[i - 2] * e0[i - 2];
        // Positive in exact arithmetic; a floor keeps rounding from dividing by zero.
        d = std::max(d, std::numeric_limits<double>::min());
        e0[i] = d;
        if (i + 1 < m) {
            double u = e1[i];
            if (i >= 1)
                u -= e2[i - 1] * e0[i - 1] * e1[i - 1];
            e1[i] = u / d;
        }
        if (i + 2 < m)
            e2[i] /= d;
    }
    for (std::size_t i = 0; i < m; ++i) {
        if (i >= 1)
            rhs[i] -= e1[i - 1] * rhs[i - 1];
        if (i >= 2)
            rhs[i] -= e2[i - 2] * rhs[i - 2];
    }
    for (std::size_t i = 0; i < m; ++i)
        rhs[i] /= e0[i];
    for (std::size_t i = m; i-- > 0;) {
        if (i + 1 < m)
            rhs[i] -= e1[i] * rhs[i + 1];
        if (i + 2 < m)
            rhs[i] -= e2[i] * rhs[i + 2];
    }
}

// The smoothed values at distinct, increasing knots t with values y and
// weights w.
void SsSmoothKnots(const std::vector<double>& t, const std::vector<double>& y, const std::vector<double>& w,
                   double factor, std::vector<double>& f)
{
    const std::size_t k = t.size();
    f = y;
    if (k <= 2 || factor == 0)
        return;
    const std::size_t m = k - 2;
    std::vector<double> invH(k - 1), invW(k);
    for (std::size_t i = 0; i + 1 < k; ++i)
        invH[i] = 1.0 / (t[i + 1] - t[i]);
    for (std::size_t i = 0; i < k; ++i)
        invW[i] = 1.0 / w[i];
    // Column c of Q holds a, b, d in rows c, c + 1, c + 2.
    auto qa = [&](std::size_t c) { return invH[c]; };
    auto qb = [&](std::size_t c) { return -invH[c] - invH[c + 1]; };
    auto qd = [&](std::size_t c) { return invH[c + 1]; };
    // Large factors solve (R / a + M) c' = Q^T y with c' = a c, so the limit of
    // a huge factor (the least-squares line) needs no huge products.
    const double meanStep = (t[k - 1] - t[0]) / static_cast<double>(k - 1);
    const bool scaled = factor > meanStep * meanStep * meanStep;
    const double rFactor = scaled ? 1.0 / factor : 1.0;
    const double mFactor = scaled ? 1.0 : factor;
    std::vector<double> e0(m), e1(m, 0.0), e2(m, 0.0), rhs(m);
    for (std::size_t c = 0; c < m; ++c) {
        const double h0 = t[c + 1] - t[c], h1 = t[c + 2] - t[c + 1];
        const double a = qa(c), b = qb(c), d = qd(c);
        e0[c] = rFactor * (h0 + h1) / 3 + mFactor * (a * a * invW[c] + b * b * invW[c + 1] + d * d * invW[c + 2]);
        if (c + 1 < m)
            e1[c] = rFactor * h1 / 6 + mFactor * (b * qa(c + 1) * invW[c + 1] + d * qb(c + 1) * invW[c + 2]);
        if (c + 2 < m)
            e2[c] = mFactor * d * qa(c + 2) * invW[c + 2];
        rhs[c] = a * y[c] + b * y[c + 1] + d * y[c + 2];
    }
    SsSolvePentadiagonal(e0, e1, e2, rhs);
    for (std::size_t i = 0; i < k; ++i) {
        double qc = 0;
        if (i < m)
            qc += qa(i) * rhs[i];
        if (i >= 1 && i - 1 < m)
            qc += qb(i - 1) * rhs[i - 1];
        if (i >= 2 && i - 2 < m)
            qc += qd(i - 2) * rhs[i - 2];
        f[i] = y[i] - mFactor * qc * invW[i];
    }
}

} // namespace

bool SmoothingSpline(std::span<const double> x, std::span<const double> in, double factor, std::span<double> out)
{
    if (x.size() != in.size() || out.size() != in.size() || !(factor >= 0) || !std::isfinite(factor))
        return false;
    if (!detail::NonDecreasingWithinRuns(x, in))
        return false;
    std::vector<double> inStorage, xStorage;
    const std::span<const double> src = detail::ReadableInput(in, out, inStorage);
    const std::span<const double> xs = detail::ReadableInput(x, out, xStorage);
    const std::size_t n = src.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!detail::BothValid(xs, src, i))
            out[i] = kNullValue;
    std::vector<double> knots, means, weights, smooth;
    detail::ForEachRun(n, [&](std::size_t i) { return detail::BothValid(xs, src, i); },
                       [&](std::size_t begin, std::size_t end) {
                           // Samples at one abscissa (to rounding) are one knot of
                           // their mean value, weighted by their count.
                           const double scale =
                               std::max({std::fabs(xs[begin]), std::fabs(xs[end - 1]), xs[end - 1] - xs[begin]});
                           const double tol = 1e-12 * scale;
                           knots.clear();
                           means.clear();
                           weights.clear();
                           knots.reserve(end - begin);
                           means.reserve(end - begin);
                           weights.reserve(end - begin);
                           for (std::size_t i = begin; i < end;) {
                               std::size_t j = i + 1;
                               double sx = xs[i], sy = src[i];
                               while (j < end && xs[j] - xs[j - 1] <= tol) {
                                   sx += xs[j];
                                   sy += src[j];
                                   ++j;
                               }
                               const double count = static_cast<double>(j - i);
                               knots.push_back(sx / count);
                               means.push_back(sy / count);
                               weights.push_back(count);
                               i = j;
                           }
                           SsSmoothKnots(knots, means, weights, factor, smooth);
                           std::size_t knot = 0;
                           for (std::size_t i = begin; i < end;) {
                               const std::size_t count = static_cast<std::size_t>(weights[knot]);
                               for (std::size_t j = 0; j < count; ++j)
                                   out[i + j] = smooth[knot];
                               i += count;
                               ++knot;
                           }
                       });
    return true;
}

double SplineFactorForWavelength(double wavelength, double spacing)
{
    if (!(wavelength > 0) || !(spacing > 0) || !std::isfinite(wavelength) || !std::isfinite(spacing))
        return 0;
    const double k = 2 * M_PI / wavelength;
    return 1.0 / (spacing * k * k * k * k);
}

} // namespace zr::proc
