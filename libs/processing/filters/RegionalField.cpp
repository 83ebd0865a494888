// The regional field of a profile as its least-squares polynomial trend along
// the line (Agocs 1951); the residual is what the trend leaves.
#include "libs/processing/filters/FilterSupport.h"
#include "libs/processing/filters/ProfileFilters.h"

#include <algorithm>
#include <cmath>

namespace zr::proc {

namespace {

constexpr int kRgMaxOrder = 10;

// Shared by both public forms. An empty `residual` means that none is wanted, and every use of it
// below is guarded by that test.
bool RgFit(std::span<const double> x, std::span<const double> in, int order, std::span<double> regional,
           std::span<double> residual)
{
    const std::size_t n = in.size();
    if (x.size() != n || regional.size() != n || (!residual.empty() && residual.size() != n) || order < 0 ||
        order > kRgMaxOrder)
        return false;
    std::vector<double> inStorage, xStorage;
    // The fit is written to `regional` before the residual is formed from the samples, so an input
    // that shares memory with an output has to be read from a copy.
    std::span<const double> src = detail::ReadableInput(in, regional, inStorage);
    std::span<const double> xs = detail::ReadableInput(x, regional, xStorage);
    if (!residual.empty()) {
        // Copies made for the first output also serve the second.
        if (inStorage.empty())
            src = detail::ReadableInput(in, residual, inStorage);
        if (xStorage.empty())
            xs = detail::ReadableInput(x, residual, xStorage);
    }
    std::vector<double> t, work;
    auto valid = [&](std::size_t i) { return detail::BothValid(xs, src, i); };
    for (std::size_t i = 0; i < n; ++i) {
        if (!valid(i)) {
            regional[i] = kNullValue;
            if (!residual.empty())
                residual[i] = kNullValue;
        }
    }
    detail::ForEachRun(n, valid, [&](std::size_t begin, std::size_t end) {
        // Centred and scaled abscissae keep the polynomials well conditioned.
        const auto [lo, hi] = std::minmax_element(xs.begin() + static_cast<std::ptrdiff_t>(begin),
                                                  xs.begin() + static_cast<std::ptrdiff_t>(end));
        // The extremes come from a search because x need not be monotone. For x from 1000 to 3000
        // the centre is 2000 and the half range 1000, so t runs from -1 to 1.
        const double centre = 0.5 * (*lo + *hi);
        const double halfRange = 0.5 * (*hi - *lo);
        // When a run has a single abscissa the half range is 0; a scale of 1 then avoids the
        // division and every t is 0.
        const double scale = halfRange > 0 ? 1.0 / halfRange : 1.0;
        const std::size_t m = end - begin;
        // `t` and `work` live outside the lambda so that later runs can reuse their memory.
        t.resize(m);
        for (std::size_t j = 0; j < m; ++j)
            t[j] = (xs[begin + j] - centre) * scale;
        // The inputs never overlap the outputs (copied above when they did).
        const std::span<const double> y = src.subspan(begin, m);
        const std::span<double> fit = regional.subspan(begin, m);
        detail::PolynomialFitValues(t, y, order, fit, work);
        if (!residual.empty())
            for (std::size_t j = 0; j < m; ++j)
                residual[begin + j] = y[j] - fit[j];
    });
    return true;
}

} // namespace

bool RegionalPolynomial(std::span<const double> x, std::span<const double> in, int order,
                        std::span<double> regional)
{
    return RgFit(x, in, order, regional, {});
}

bool RegionalPolynomial(std::span<const double> x, std::span<const double> in, int order,
                        std::span<double> regional, std::span<double> residual)
{
    // Checked here because RgFit would take an empty residual as not wanted and report success
    // without writing one.
    if (residual.size() != in.size())
        return false;
    return RgFit(x, in, order, regional, residual);
}

} // namespace zr::proc
