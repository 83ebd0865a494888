#include "libs/processing/filters/Drape.h"

#include "libs/processing/NullValue.h"
#include "libs/processing/Parallel.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zr::proc {

namespace {

// One run of valid samples, prepared for the solves.
struct DrapeRun {
    std::vector<std::size_t> index; // samples of the line
    std::vector<double> x, h, d;    // distance, height, value less the mean
    std::vector<double> zs;         // source heights
    double mean = 0;
};

// One block of a run: the window [begin, end) of the run's samples, its
// weights, and what its solve gives on the window.
struct DrapeBlock {
    std::size_t run = 0;
    std::size_t begin = 0, end = 0;
    std::vector<double> weight;
    std::vector<double> fitted, level;
};

double DrapeKernel(double dx, double dz)
{
    return dz / (dx * dx + dz * dz);
}

// The regional part of a window: a + b·x, harmonic and the same on the track
// and on the level line. (Terms in the height would be too: fitted freely
// on an undulating track they trade against the sources and spoil the
// level.)
constexpr int kDrapeTrendTerms = 2;

void DrapeTrendTerms(double u, double* t)
{
    t[0] = 1.0;
    t[1] = u;
}

void SolveDrapeBlock(const DrapeRun& run, double levelHeight, double damping, DrapeBlock& block)
{
    const std::size_t b0 = block.begin;
    const auto n = Eigen::Index(block.end - block.begin);
    const Eigen::Index cols = n + kDrapeTrendTerms;
    // x scaled to [−1, 1] over the window.
    const double xa = run.x[b0], xb = run.x[block.end - 1];
    const double xc = 0.5 * (xa + xb);
    const double half = xb > xa ? 0.5 * (xb - xa) : 1.0;
    Eigen::MatrixXd a(n, cols);
    Eigen::VectorXd d(n);
    double t[kDrapeTrendTerms];
    for (Eigen::Index i = 0; i < n; ++i) {
        const double xi = run.x[b0 + std::size_t(i)], hi = run.h[b0 + std::size_t(i)];
        for (Eigen::Index j = 0; j < n; ++j)
            a(i, j) = DrapeKernel(xi - run.x[b0 + std::size_t(j)], hi - run.zs[b0 + std::size_t(j)]);
        DrapeTrendTerms((xi - xc) / half, t);
        for (int k = 0; k < kDrapeTrendTerms; ++k)
            a(i, n + k) = t[k];
        d(i) = run.d[b0 + std::size_t(i)];
    }
    Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(cols, cols);
    normal.selfadjointView<Eigen::Lower>().rankUpdate(a.transpose());
    const Eigen::VectorXd rhs = a.transpose() * d;
    const double mu = damping * normal.diagonal().head(n).sum() / double(n);
    normal.diagonal().head(n).array() += mu;
    const Eigen::VectorXd m = normal.selfadjointView<Eigen::Lower>().ldlt().solve(rhs);
    const Eigen::VectorXd fitted = a * m;
    block.fitted.assign(fitted.data(), fitted.data() + n);
    block.level.resize(std::size_t(n));
    for (Eigen::Index i = 0; i < n; ++i) {
        const double xi = run.x[b0 + std::size_t(i)];
        DrapeTrendTerms((xi - xc) / half, t);
        double v = 0;
        for (int k = 0; k < kDrapeTrendTerms; ++k)
            v += m(n + k) * t[k];
        for (Eigen::Index j = 0; j < n; ++j)
            v += m(j) * DrapeKernel(xi - run.x[b0 + std::size_t(j)], levelHeight - run.zs[b0 + std::size_t(j)]);
        block.level[std::size_t(i)] = v;
    }
}

} // namespace

double DrapeStatistics::Rms() const
{
    return samples > 0 ? std::sqrt(sumSquares / double(samples)) : kNullValue;
}

bool DrapeToLevel(std::span<const double> distance, std::span<const double> heights, std::span<const double> values,
                  const DrapeOptions& options, std::span<double> out, DrapeStatistics* stats,
                  const ProcessingFeedback& feedback)
{
    const std::size_t n = values.size();
    if (distance.size() != n || heights.size() != n || out.size() != n)
        return false;
    if (!std::isfinite(options.levelHeight) || !std::isfinite(options.sourceDepth) || !std::isfinite(options.damping))
        return false;
    // Working copies: short gaps are filled in them.
    std::vector<double> vx(distance.begin(), distance.end()), vh(heights.begin(), heights.end()),
        vd(values.begin(), values.end());
    std::vector<char> ok(n);
    for (std::size_t i = 0; i < n; ++i)
        ok[i] = !IsNullValue(vd[i]) && !IsNullValue(vh[i]) && !IsNullValue(vx[i]) && std::isfinite(vd[i]) &&
                std::isfinite(vh[i]) && std::isfinite(vx[i]);
    if (options.gapSamples > 0) {
        // A gap of at most gapSamples samples between two valid ones is
        // bridged: position, height and value interpolated by index.
        for (std::size_t i = 1; i < n; ++i) {
            if (ok[i] || !ok[i - 1])
                continue;
            std::size_t b = i;
            while (b < n && !ok[b])
                ++b;
            if (b < n && b - i <= std::size_t(options.gapSamples)) {
                const std::size_t a = i - 1;
                for (std::size_t k = i; k < b; ++k) {
                    const double t = double(k - a) / double(b - a);
                    vx[k] = vx[a] + t * (vx[b] - vx[a]);
                    vh[k] = vh[a] + t * (vh[b] - vh[a]);
                    vd[k] = vd[a] + t * (vd[b] - vd[a]);
                    ok[k] = 1;
                }
            }
            i = b;
        }
    }
    const auto valid = [&](std::size_t i) { return ok[i] != 0; };
    const std::size_t block = std::size_t(std::max(8, options.blockSamples));
    const std::size_t margin = std::min(block, std::size_t(std::max(0, options.marginSamples)));
    const double damping = std::max(0.0, options.damping);
    const std::size_t blend = std::max<std::size_t>(1, margin / 3);

    std::vector<DrapeRun> runs;
    std::vector<DrapeBlock> blocks;
    for (std::size_t i = 0; i < n;) {
        while (i < n && !valid(i))
            ++i;
        DrapeRun run;
        for (; i < n && valid(i); ++i) {
            if (!run.x.empty() && vx[i] < run.x.back())
                return false;
            run.index.push_back(i);
            run.x.push_back(vx[i]);
            run.h.push_back(vh[i]);
            run.d.push_back(vd[i]);
        }
        const std::size_t m = run.index.size();
        if (m < std::size_t(std::max(1, options.minimumSamples)) || !(run.x.back() > run.x.front()))
            continue;
        const double spacing = (run.x.back() - run.x.front()) / double(m - 1);
        const double depth = options.sourceDepth > 0 ? options.sourceDepth : 2.0 * spacing;
        double sum = 0;
        for (double v : run.d)
            sum += v;
        run.mean = sum / double(m);
        run.zs.resize(m);
        for (std::size_t k = 0; k < m; ++k) {
            run.d[k] -= run.mean;
            run.zs[k] = std::min(run.h[k], options.levelHeight) - depth;
        }
        const std::size_t r = runs.size();
        runs.push_back(std::move(run));
        // Cores of about `block` samples, splitting the run evenly; each
        // window adds `margin` on either side.
        const std::size_t cores = std::max<std::size_t>(1, (m + block / 2) / block);
        for (std::size_t c = 0; c < cores; ++c) {
            const std::size_t core = c * m / cores;
            const std::size_t coreEnd = (c + 1) * m / cores;
            DrapeBlock b;
            b.run = r;
            b.begin = core > margin ? core - margin : 0;
            b.end = std::min(m, coreEnd + margin);
            b.weight.resize(b.end - b.begin);
            for (std::size_t k = b.begin; k < b.end; ++k) {
                // Full weight over the core, falling to 0 across the inner
                // part of each margin: the outer part, where the sources
                // missing beyond the window bend the result, is fitted but
                // never used.
                double w = 1.0;
                if (k < core)
                    w = core - k >= blend ? 0.0 : double(blend - (core - k)) / double(blend);
                else if (k >= coreEnd)
                    w = k - coreEnd + 1 >= blend ? 0.0 : double(blend - (k - coreEnd + 1)) / double(blend);
                b.weight[k - b.begin] = w;
            }
            blocks.push_back(std::move(b));
        }
    }

    const bool done = ParallelFor(std::int64_t(blocks.size()), options.threads, feedback, [&](std::int64_t k) {
        DrapeBlock& b = blocks[std::size_t(k)];
        SolveDrapeBlock(runs[b.run], options.levelHeight, damping, b);
    });
    if (!done || feedback.Cancelled())
        return false;

    std::vector<double> result(n, kNullValue);
    DrapeStatistics local;
    std::size_t next = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const DrapeRun& run = runs[r];
        const std::size_t m = run.index.size();
        std::vector<double> wsum(m, 0.0), level(m, 0.0), fitted(m, 0.0);
        for (; next < blocks.size() && blocks[next].run == r; ++next) {
            const DrapeBlock& b = blocks[next];
            for (std::size_t k = b.begin; k < b.end; ++k) {
                const double w = b.weight[k - b.begin];
                wsum[k] += w;
                level[k] += w * b.level[k - b.begin];
                fitted[k] += w * b.fitted[k - b.begin];
            }
        }
        for (std::size_t k = 0; k < m; ++k) {
            result[run.index[k]] = level[k] / wsum[k] + run.mean;
            const double e = fitted[k] / wsum[k] - run.d[k];
            local.sumSquares += e * e;
        }
        local.samples += m;
    }
    std::copy(result.begin(), result.end(), out.begin());
    if (stats) {
        stats->samples += local.samples;
        stats->sumSquares += local.sumSquares;
    }
    return true;
}

} // namespace zr::proc
