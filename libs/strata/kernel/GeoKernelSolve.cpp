// Building and solving the co-kriging system of one potential field:
// interface increments against the first point of their stratum, gradients
// of the orientations' unit poles, a linear drift and fault block terms.
#include "libs/strata/kernel/GeoKernelSolve.h"

#include <Eigen/Dense>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cmath>
#include <thread>
#include <vector>

namespace zr::strata {

namespace geokernel_solve {

struct CubicCov {
    double c0, invA;
    // C(r), C'(r)/r and (C'' - C'/r)/r^2 * r (the last multiplied by r so it stays finite).
    void Eval(double r, double& c, double& a, double& br) const
    {
        const double rho = std::min(r * invA, 1.0);
        const double r2 = rho * rho;
        c = c0 * (1.0 + r2 * (-7.0 + rho * (8.75 + r2 * (-3.5 + r2 * 0.75))));
        a = c0 * invA * invA * (-14.0 + rho * (26.25 + r2 * (-17.5 + r2 * 5.25)));
        const double q = 1.0 - r2;
        br = c0 * invA * invA * invA * 26.25 * q * q;
    }
    double C(const double* p, const double* q) const
    {
        const double hx = p[0] - q[0], hy = p[1] - q[1], hz = p[2] - q[2];
        double c, a, br;
        Eval(std::sqrt(hx * hx + hy * hy + hz * hz), c, a, br);
        return c;
    }
    // d/dp_i C(|p - q|) = C'/r * h_i.
    double D(const double* p, const double* q, int i) const
    {
        const double h[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
        double c, a, br;
        Eval(std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]), c, a, br);
        return a * h[i];
    }
    // Cov(d_i Z(p), d_j Z(q)) = -(B h_i h_j + C'/r delta_ij).
    double GG(const double* p, const double* q, int i, int j) const
    {
        const double h[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
        const double r = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        double c, a, br;
        Eval(r, c, a, br);
        const double b = r > 0 ? br / r : 0.0;
        return -(b * h[i] * h[j] + (i == j ? a : 0.0));
    }
};

} // namespace geokernel_solve


bool SolveField(const FieldConstraints& in, double range, double nuggetRatio, GeoField& out)
{
    const std::size_t nInc = in.increments.size();
    const std::size_t nGrad = in.gradients.size();
    const std::size_t nCons = nInc + 3 * nGrad;
    if (nCons == 0)
        return false;
    out = GeoField();
    out.range = range;
    out.c0 = range * range / 14.0; // gradient variance 1
    const geokernel_solve::CubicCov cov{out.c0, 1.0 / range};

    // Drift columns: x, y, z and one per fault; a column that is zero on
    // every row cannot be told apart and is left out.
    const std::size_t nFaultTerms = in.faultSigns.size();
    std::vector<int> driftUse;
    for (int l = 0; l < 3; ++l) {
        bool any = nGrad > 0;
        for (const auto& inc : in.increments)
            any = any || std::abs(inc.p[l] - inc.ref[l]) > 1e-12;
        if (any)
            driftUse.push_back(l);
    }
    for (std::size_t f = 0; f < nFaultTerms; ++f) {
        bool any = false;
        for (std::size_t k = 0; k < nInc; ++k)
            any = any || in.faultSigns[f][2 * k] != in.faultSigns[f][2 * k + 1];
        if (any)
            driftUse.push_back(3 + int(f));
    }
    const std::size_t nDrift = driftUse.size();
    const std::size_t n = nCons + nDrift;
    Eigen::MatrixXd m = Eigen::MatrixXd::Zero(Eigen::Index(n), Eigen::Index(n));
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(Eigen::Index(n));

    // Rows 0..nInc-1 increments, then gradient components (3 per orientation).
    const auto fillRow = [&](std::size_t row) {
        for (std::size_t col = row; col < nCons; ++col) {
            double v;
            if (row < nInc && col < nInc) {
                const auto& a = in.increments[row];
                const auto& b = in.increments[col];
                v = cov.C(a.p, b.p) - cov.C(a.p, b.ref) - cov.C(a.ref, b.p) + cov.C(a.ref, b.ref);
            } else if (row < nInc) {
                const auto& a = in.increments[row];
                const std::size_t g = (col - nInc) / 3;
                const int j = int((col - nInc) % 3);
                // Cov(Z(p) - Z(ref), d_j Z(q)) = -(d_j C at p - q) + (d_j C at ref - q).
                v = -cov.D(a.p, in.gradients[g].p, j) + cov.D(a.ref, in.gradients[g].p, j);
            } else {
                const std::size_t g1 = (row - nInc) / 3, g2 = (col - nInc) / 3;
                v = cov.GG(in.gradients[g1].p, in.gradients[g2].p, int((row - nInc) % 3), int((col - nInc) % 3));
            }
            m(Eigen::Index(row), Eigen::Index(col)) = v;
            m(Eigen::Index(col), Eigen::Index(row)) = v;
        }
    };
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = nCons > 600 ? std::min(hw, 8u) : 1u;
    if (workers > 1) {
        // Rows of the upper triangle handed out one at a time (their lengths differ).
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < workers; ++t)
            pool.emplace_back([&]() {
                for (std::size_t r; (r = next.fetch_add(1)) < nCons;)
                    fillRow(r);
            });
        for (auto& t : pool)
            t.join();
    } else {
        for (std::size_t r = 0; r < nCons; ++r)
            fillRow(r);
    }
    const double nugget = nuggetRatio * out.c0;
    for (std::size_t r = 0; r < nCons; ++r)
        m(Eigen::Index(r), Eigen::Index(r)) += nugget;
    for (std::size_t d = 0; d < nDrift; ++d) {
        const int l = driftUse[d];
        const Eigen::Index col = Eigen::Index(nCons + d);
        for (std::size_t k = 0; k < nInc; ++k) {
            const auto& inc = in.increments[k];
            const double v = l < 3 ? inc.p[l] - inc.ref[l]
                                   : in.faultSigns[std::size_t(l - 3)][2 * k] - in.faultSigns[std::size_t(l - 3)][2 * k + 1];
            m(Eigen::Index(k), col) = v;
            m(col, Eigen::Index(k)) = v;
        }
        if (l < 3)
            for (std::size_t g = 0; g < nGrad; ++g) {
                m(Eigen::Index(nInc + 3 * g + std::size_t(l)), col) = 1.0;
                m(col, Eigen::Index(nInc + 3 * g + std::size_t(l))) = 1.0;
            }
    }
    for (std::size_t g = 0; g < nGrad; ++g)
        for (int j = 0; j < 3; ++j)
            rhs(Eigen::Index(nInc + 3 * g + std::size_t(j))) = in.gradients[g].pole[j];

    const Eigen::PartialPivLU<Eigen::MatrixXd> lu(m);
    const Eigen::VectorXd w = lu.solve(rhs);
    if (!w.allFinite())
        return false;
    // A singular system (too few constraints for the drift) shows in the residual.
    const double residual = (m * w - rhs).norm();
    if (!(residual <= 1e-6 * std::max(1.0, rhs.norm())))
        return false;

    // Value sources: +w at each point, -w at its reference (one source per reference).
    std::vector<std::ptrdiff_t> refSource;
    for (std::size_t k = 0; k < nInc; ++k) {
        const auto& inc = in.increments[k];
        const double wk = w(Eigen::Index(k));
        out.vx.push_back(inc.p[0]);
        out.vy.push_back(inc.p[1]);
        out.vz.push_back(inc.p[2]);
        out.vw.push_back(wk);
        if (std::size_t(inc.refId) >= refSource.size())
            refSource.resize(std::size_t(inc.refId) + 1, -1);
        std::ptrdiff_t& slot = refSource[std::size_t(inc.refId)];
        if (slot < 0) {
            slot = std::ptrdiff_t(out.vx.size());
            out.vx.push_back(inc.ref[0]);
            out.vy.push_back(inc.ref[1]);
            out.vz.push_back(inc.ref[2]);
            out.vw.push_back(0.0);
        }
        out.vw[std::size_t(slot)] -= wk;
    }
    for (std::size_t g = 0; g < nGrad; ++g) {
        out.gx.push_back(in.gradients[g].p[0]);
        out.gy.push_back(in.gradients[g].p[1]);
        out.gz.push_back(in.gradients[g].p[2]);
        out.gwx.push_back(w(Eigen::Index(nInc + 3 * g)));
        out.gwy.push_back(w(Eigen::Index(nInc + 3 * g + 1)));
        out.gwz.push_back(w(Eigen::Index(nInc + 3 * g + 2)));
    }
    for (std::size_t d = 0; d < nDrift; ++d) {
        const int l = driftUse[d];
        const double mu = w(Eigen::Index(nCons + d));
        if (l < 3)
            out.drift[l] = mu;
        else {
            out.faults.push_back(in.faultIds[std::size_t(l - 3)]);
            out.faultCoef.push_back(mu);
        }
    }
    return true;
}

} // namespace zr::strata
