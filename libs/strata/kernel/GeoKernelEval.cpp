// The hot loops of the potential field: every point of a batch against every
// constraint within the covariance range. The loops run over the points of a
// batch for one constraint at a time, so they vectorise without reordering
// sums; the cubic covariance and its derivatives vanish at the range, so
// clamping rho to 1 gives exact zeros beyond it without a branch.
#include "libs/strata/kernel/GeoKernelFields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
// GCC builds each marked function twice, for x86-64-v3 and for the baseline, and the loader picks
// the one the processor supports.
#define ZR_GEO_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ZR_GEO_CLONES
#endif

namespace zr::strata {

namespace geokernel_eval {

// The bounding-box test works per batch: smaller batches have tighter boxes and skip more
// constraints, larger ones spread the cost of a call over more points.
constexpr std::size_t kBatch = 256;

// Value source at (cx, cy, cz) with weight w: w * C(|p - c|), gradient w * C'(r)/r * h.
ZR_GEO_CLONES void AddValueSource(std::size_t n, const double* __restrict x, const double* __restrict y,
                                  const double* __restrict z, double cx, double cy, double cz, double w, double c0,
                                  double invA, double* __restrict phi, double* __restrict gx,
                                  double* __restrict gy, double* __restrict gz)
{
    const double wc = w * c0;
    // A null gx asks for values only. The test stays outside the loop so that neither loop has a
    // branch in it.
    if (!gx) {
        for (std::size_t p = 0; p < n; ++p) {
            const double hx = x[p] - cx, hy = y[p] - cy, hz = z[p] - cz;
            const double r = std::sqrt(hx * hx + hy * hy + hz * hz);
            const double rho = std::min(r * invA, 1.0);
            const double r2 = rho * rho;
            // The cubic covariance 1 - 7 rho^2 + 8.75 rho^3 - 3.5 rho^5 + 0.75 rho^7, factored to
            // need few multiplications. It is 1 at the source, about 0.240 at half the range, and
            // 1 - 7 + 8.75 - 3.5 + 0.75 = 0 at the range.
            phi[p] += wc * (1.0 + r2 * (-7.0 + rho * (8.75 + r2 * (-3.5 + r2 * 0.75))));
        }
        return;
    }
    const double wa = wc * invA * invA;
    for (std::size_t p = 0; p < n; ++p) {
        const double hx = x[p] - cx, hy = y[p] - cy, hz = z[p] - cz;
        const double r = std::sqrt(hx * hx + hy * hy + hz * hz);
        const double rho = std::min(r * invA, 1.0);
        const double r2 = rho * rho;
        phi[p] += wc * (1.0 + r2 * (-7.0 + rho * (8.75 + r2 * (-3.5 + r2 * 0.75))));
        // C'(r)/r with the division already cancelled in the polynomial, so a point exactly on the
        // source needs no special case: h is zero and so is its gradient. At rho = 1 the terms -14
        // + 26.25 - 17.5 + 5.25 cancel.
        const double a = wa * (-14.0 + rho * (26.25 + r2 * (-17.5 + r2 * 5.25)));
        gx[p] += a * hx;
        gy[p] += a * hy;
        gz[p] += a * hz;
    }
}

// Gradient source with weights (wx, wy, wz): phi -= C'(r)/r (h.w); gradient
// -= B (h.w) h + C'(r)/r w with B = (C'' - C'/r) / r^2.
ZR_GEO_CLONES void AddGradientSource(std::size_t n, const double* __restrict x, const double* __restrict y,
                                     const double* __restrict z, double cx, double cy, double cz, double wx,
                                     double wy, double wz, double c0, double invA, double* __restrict phi,
                                     double* __restrict gx, double* __restrict gy, double* __restrict gz)
{
    const double ca = c0 * invA * invA;
    if (!gx) {
        for (std::size_t p = 0; p < n; ++p) {
            const double hx = x[p] - cx, hy = y[p] - cy, hz = z[p] - cz;
            const double r = std::sqrt(hx * hx + hy * hy + hz * hz);
            const double rho = std::min(r * invA, 1.0);
            const double r2 = rho * rho;
            const double a = ca * (-14.0 + rho * (26.25 + r2 * (-17.5 + r2 * 5.25)));
            // The minus sign comes from differentiating at the source instead of at the point,
            // which reverses h.
            phi[p] -= a * (hx * wx + hy * wy + hz * wz);
        }
        return;
    }
    const double cb = ca * invA * 26.25;
    for (std::size_t p = 0; p < n; ++p) {
        const double hx = x[p] - cx, hy = y[p] - cy, hz = z[p] - cz;
        const double r = std::sqrt(hx * hx + hy * hy + hz * hz);
        const double rho = std::min(r * invA, 1.0);
        const double r2 = rho * rho;
        const double a = ca * (-14.0 + rho * (26.25 + r2 * (-17.5 + r2 * 5.25)));
        const double hw = hx * wx + hy * wy + hz * wz;
        // The derivative of the polynomial in a is 26.25 - 52.5 rho^2 + 26.25 rho^4, which is
        // 26.25 (1 - rho^2)^2. Hence the 26.25 in cb and the square of q; at half the range q is
        // 0.75 and its square 0.5625. Changing the covariance means changing all these constants
        // together.
        const double q = 1.0 - r2;
        // h = 0 makes hw = 0, so the huge factor of a tiny r multiplies zero.
        const double b = cb * q * q / std::max(r, 1e-300) * hw;
        phi[p] -= a * hw;
        // b already contains the factor hw, so it is multiplied by h alone.
        gx[p] -= b * hx + a * wx;
        gy[p] -= b * hy + a * wy;
        gz[p] -= b * hz + a * wz;
    }
}

} // namespace geokernel_eval

// Adds the field's sources and drift to what the output arrays hold, so callers must clear them
// first. gx decides for all three gradient arrays: either it is null or gy and gz must be valid
// too. The outputs must not overlap the coordinates or each other, as the loops are compiled on
// that promise. Fault terms are not included.
void EvaluateFieldSources(const GeoField& field, std::size_t n, const double* x, const double* y, const double* z,
                          double* phi, double* gx, double* gy, double* gz)
{
    const double invA = 1.0 / field.range;
    const double a = field.range;
    for (std::size_t at = 0; at < n; at += geokernel_eval::kBatch) {
        // The last batch may be shorter: 600 points run as 256, 256 and 88.
        const std::size_t m = std::min(geokernel_eval::kBatch, n - at);
        const double* bx = x + at;
        const double* by = y + at;
        const double* bz = z + at;
        double* bp = phi + at;
        double *bgx = gx ? gx + at : nullptr, *bgy = gx ? gy + at : nullptr, *bgz = gx ? gz + at : nullptr;
        // The batch's bounding box: constraints farther than the range add nothing.
        double lo[3] = {bx[0], by[0], bz[0]}, hi[3] = {bx[0], by[0], bz[0]};
        for (std::size_t p = 1; p < m; ++p) {
            lo[0] = std::min(lo[0], bx[p]), hi[0] = std::max(hi[0], bx[p]);
            lo[1] = std::min(lo[1], by[p]), hi[1] = std::max(hi[1], by[p]);
            lo[2] = std::min(lo[2], bz[p]), hi[2] = std::max(hi[2], bz[p]);
        }
        const auto near = [&](double cx, double cy, double cz) {
            // The distance from the constraint to the box along one axis, zero when it lies
            // between the sides. For a box from 0 to 10, a constraint at 13 gives 3, one at -2
            // gives 2 and one at 4 gives 0.
            const double dx = std::max({lo[0] - cx, 0.0, cx - hi[0]});
            const double dy = std::max({lo[1] - cy, 0.0, cy - hi[1]});
            const double dz = std::max({lo[2] - cz, 0.0, cz - hi[2]});
            // Strictly less is enough, because a source exactly at the range contributes zero.
            return dx * dx + dy * dy + dz * dz < a * a;
        };
        for (std::size_t c = 0; c < field.vx.size(); ++c)
            if (near(field.vx[c], field.vy[c], field.vz[c]))
                geokernel_eval::AddValueSource(m, bx, by, bz, field.vx[c], field.vy[c], field.vz[c], field.vw[c], field.c0, invA, bp,
                               bgx, bgy, bgz);
        for (std::size_t c = 0; c < field.gx.size(); ++c)
            if (near(field.gx[c], field.gy[c], field.gz[c]))
                geokernel_eval::AddGradientSource(m, bx, by, bz, field.gx[c], field.gy[c], field.gz[c], field.gwx[c], field.gwy[c],
                                  field.gwz[c], field.c0, invA, bp, bgx, bgy, bgz);
        // The drift is linear in the coordinates as passed in, so its gradient is the same
        // constant at each point. It is added once per batch, however many constraints were
        // skipped.
        for (std::size_t p = 0; p < m; ++p)
            bp[p] += field.drift[0] * bx[p] + field.drift[1] * by[p] + field.drift[2] * bz[p];
        if (bgx)
            for (std::size_t p = 0; p < m; ++p) {
                bgx[p] += field.drift[0];
                bgy[p] += field.drift[1];
                bgz[p] += field.drift[2];
            }
    }
}

// Replaces the contents of the output arrays with the complete field, fault steps included. The
// faults passed must be the list that the indices in field.faults refer to, since they are not
// checked here.
void EvaluateFieldFull(const GeoField& field, const std::vector<GeoFaultRule>& faults, std::size_t n,
                       const double* x, const double* y, const double* z, double* phi, double* gx, double* gy,
                       double* gz)
{
    std::fill(phi, phi + n, 0.0);
    if (gx) {
        std::fill(gx, gx + n, 0.0);
        std::fill(gy, gy + n, 0.0);
        std::fill(gz, gz + n, 0.0);
    }
    EvaluateFieldSources(field, n, x, y, z, phi, gx, gy, gz);
    if (field.faults.empty())
        return;
    std::vector<double> fphi(n);
    for (std::size_t f = 0; f < field.faults.size(); ++f) {
        const GeoFaultRule& fault = faults[std::size_t(field.faults[f])];
        // The buffer is reused for the next fault, and EvaluateFieldSources only adds to it.
        std::fill(fphi.begin(), fphi.end(), 0.0);
        EvaluateFieldSources(fault.field, n, x, y, z, fphi.data(), nullptr, nullptr, nullptr);
        const double coef = field.faultCoef[f];
        // A fault shifts the value by a constant on each side, so the gradients need no change.
        // With a coefficient of 2, a value of 5 becomes 7 on one side and 3 on the other; a point
        // exactly on the fault's isovalue takes the positive side.
        for (std::size_t p = 0; p < n; ++p)
            phi[p] += fphi[p] >= fault.isovalue ? coef : -coef;
    }
}

} // namespace zr::strata
