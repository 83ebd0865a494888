// Part (c) of the corrections benchmark: normal gravity, free-air and
// Bouguer corrections of 10^6 stations through the kernels, over the same
// three formulas written out in one plain loop (the floor any implementation
// can reach). Best of five runs each; the results are compared so the floor
// is the same work.
#include "bench/corrections_bench.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "libs/processing/corrections/GravityReductions.h"

namespace corrbench {

namespace {

template <typename F>
double GravBenchBest(int runs, F&& run)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

} // namespace

double ReductionsVsLoop(const QString&, bool small)
{
    namespace grav = zr::proc::grav;
    const std::size_t n = small ? 100000 : 1000000;
    std::vector<double> lat(n), h(n);
    std::mt19937_64 rng(40);
    std::uniform_real_distribution<double> latDist(-80.0, 80.0), hDist(-400.0, 5000.0);
    for (std::size_t i = 0; i < n; ++i) {
        lat[i] = latDist(rng);
        h[i] = hDist(rng);
    }
    const double rho = 2.67;

    std::vector<double> gamma(n), fa(n), bg(n);
    const double ours = GravBenchBest(5, [&] {
        grav::NormalGravity(lat, grav::Ellipsoid::GRS80, gamma);
        grav::FreeAirCorrection(h, {}, grav::FreeAirOrder::First, fa);
        grav::BouguerCorrection(h, {}, rho, false, bg);
    });

    std::vector<double> gamma2(n), fa2(n), bg2(n);
    const double floor = GravBenchBest(5, [&] {
        const double ge = 978032.67715, k = 0.001931851353, e2 = 0.00669438002290;
        const double slab = 2.0 * std::numbers::pi * 6.6743e-11 * rho * 1000.0 * 1e5;
        for (std::size_t i = 0; i < n; ++i) {
            const double s = std::sin(lat[i] * (std::numbers::pi / 180.0));
            const double s2 = s * s;
            gamma2[i] = ge * (1.0 + k * s2) / std::sqrt(1.0 - e2 * s2);
            fa2[i] = 0.3086 * h[i];
            bg2[i] = slab * h[i];
        }
    });

    double worst = 0;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max({worst, std::fabs(gamma[i] - gamma2[i]), std::fabs(fa[i] - fa2[i]),
                          std::fabs(bg[i] - bg2[i])});
    std::fprintf(stderr, "(c) %zu stations: kernels %.4f s, plain loop %.4f s, largest difference %.3g mGal\n", n,
                 ours, floor, worst);
    if (worst > 1e-6) {
        std::fprintf(stderr, "(c) the kernels and the loop disagree\n");
        return -1.0;
    }
    return floor > 0 ? ours / floor : -1.0;
}

} // namespace corrbench
