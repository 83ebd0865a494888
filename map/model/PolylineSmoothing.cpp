// Douglas-Peucker thinning and the two parametric cubic splines of D2Polyline.
#include "map/model/Geometry.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zr::model {

namespace {

// Rows of the tridiagonal tangent system: sub[j] m(j-1) + 2 m(j) + sup[j] m(j+1)
// = rhs[j], solved for x and y by elimination without pivoting. Every row is
// diagonally dominant (|sub| + |sup| <= 1 < 2), so no pivot comes near zero.
struct TangentSystem {
    std::vector<double> sub, sup;
    std::vector<D2DPoint> rhs;
};

std::vector<D2DPoint> SolveTangents(const TangentSystem& s)
{
    const size_t n = s.rhs.size();
    std::vector<double> e(n);
    std::vector<D2DPoint> z(n), m(n);
    e[0] = 2.0;
    z[0] = s.rhs[0];
    for (size_t j = 1; j < n; ++j) {
        const double l = s.sub[j] / e[j - 1];
        e[j] = 2.0 - l * s.sup[j - 1];
        z[j] = D2DPoint(s.rhs[j].x - l * z[j - 1].x, s.rhs[j].y - l * z[j - 1].y);
    }
    m[n - 1] = D2DPoint(z[n - 1].x / e[n - 1], z[n - 1].y / e[n - 1]);
    for (size_t j = n - 1; j-- > 0;)
        m[j] = D2DPoint((z[j].x - s.sup[j] * m[j + 1].x) / e[j], (z[j].y - s.sup[j] * m[j + 1].y) / e[j]);
    return m;
}

// The interior rows; the caller sets rows 0 and n - 1. Needs n >= 3 and
// every h > 0.
TangentSystem InteriorRows(const std::vector<D2DPoint>& p, const std::vector<double>& h)
{
    const size_t n = p.size();
    TangentSystem s;
    s.sub.assign(n, 0.0);
    s.sup.assign(n, 0.0);
    s.rhs.assign(n, D2DPoint());
    for (size_t j = 1; j + 1 < n; ++j) {
        const double a = h[j] / (h[j - 1] + h[j]);
        const double c = h[j - 1] / (h[j - 1] + h[j]);
        s.sub[j] = a;
        s.sup[j] = c;
        s.rhs[j] = D2DPoint(3 * (a * (p[j].x - p[j - 1].x) / h[j - 1] + c * (p[j + 1].x - p[j].x) / h[j]),
                            3 * (a * (p[j].y - p[j - 1].y) / h[j - 1] + c * (p[j + 1].y - p[j].y) / h[j]));
    }
    return s;
}

void NaturalEnds(TangentSystem& s, const std::vector<D2DPoint>& p, const std::vector<double>& h)
{
    const size_t n = p.size();
    s.sup[0] = 1.0;
    s.rhs[0] = D2DPoint(3 * (p[1].x - p[0].x) / h[0], 3 * (p[1].y - p[0].y) / h[0]);
    s.sub[n - 1] = 1.0;
    s.rhs[n - 1] = D2DPoint(3 * (p[n - 1].x - p[n - 2].x) / h[n - 2], 3 * (p[n - 1].y - p[n - 2].y) / h[n - 2]);
}

// Hermite form on segment j at local parameter s in [0, h_j].
D2DPoint SplinePoint(const std::vector<D2DPoint>& p, const std::vector<D2DPoint>& m, const std::vector<double>& h,
                     size_t j, double s)
{
    const double hj = h[j];
    auto coord = [&](double p0, double p1, double m0, double m1) {
        const double a = (3 * (p1 - p0) / hj - 2 * m0 - m1) / hj;
        const double b = (2 * (p0 - p1) / hj + m0 + m1) / (hj * hj);
        return p0 + m0 * s + a * s * s + b * s * s * s;
    };
    return D2DPoint(coord(p[j].x, p[j + 1].x, m[j].x, m[j + 1].x), coord(p[j].y, p[j + 1].y, m[j].y, m[j + 1].y));
}

// Past this many samples on one segment the running parameter no longer
// advances reliably by adding step; such a step is refused.
constexpr double kMaxSamplesPerSegment = 1e12;

} // namespace

bool D2Polyline::Simplify(double tolerance)
{
    Unpack();
    const size_t n = m_vertices.size();
    std::vector<char> keep(n, 1);
    if (n > 0)
        SimplifySpan(0, GetCount() - 1, tolerance, keep);
    std::vector<D2VertexPtr> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(std::move(m_vertices[i]));
    m_vertices = std::move(kept);
    Touch();
    return true;
}

void D2Polyline::SimplifySpan(int first, int last, double tolerance, std::vector<char>& keep) const
{
    if (first < 0 || last >= GetCount() || keep.size() != static_cast<size_t>(GetCount()))
        return;
    // The left halves go on an explicit stack instead of the call stack, so a
    // long line cannot overflow it. The spans only share their end vertices
    // and a span clears only its interior flags, so the order in which they
    // are handled does not change the result.
    std::vector<std::pair<int, int>> spans{{first, last}};
    while (!spans.empty()) {
        auto [f, l] = spans.back();
        spans.pop_back();
        while (l - f >= 2) {
            const D2DPoint& pf = VertexAt(static_cast<size_t>(f));
            const D2DPoint& pl = VertexAt(static_cast<size_t>(l));
            const double c = GetDistance(pf, pl);
            if (c < 1e-9) {
                // A span that starts and ends on one place (a closed ring)
                // has no chord; its last vertex stays and the rest is
                // measured against the vertex before it.
                --l;
                continue;
            }
            int best = -1;
            double bestDistance = tolerance;
            for (int i = f + 1; i < l; ++i) {
                const D2DPoint& pi = VertexAt(static_cast<size_t>(i));
                const double twiceArea = (pi.y - pf.y) * (pf.x + pi.x) + (pf.y - pl.y) * (pl.x + pf.x)
                    + (pl.y - pi.y) * (pl.x + pi.x);
                const double d = std::fabs(twiceArea) / c;
                if (d > bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            if (best < 0) {
                for (int i = f + 1; i < l; ++i)
                    keep[static_cast<size_t>(i)] = 0;
                break;
            }
            spans.emplace_back(f, best);
            f = best;
        }
    }
}

bool D2Polyline::Smooth(double step, int first, int end)
{
    const int count = GetCount();
    if (end == -1)
        end = count;
    if (first < 0 || end > count || end - first <= 2)
        return false;
    if (!(step > 0) || !std::isfinite(step))
        return false;
    const size_t n = static_cast<size_t>(end - first);
    std::vector<D2DPoint> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = VertexAt(static_cast<size_t>(first) + i);
    // The small addend gives repeated vertices a tiny positive length.
    std::vector<double> h(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) {
        const double dx = p[j + 1].x - p[j].x;
        const double dy = p[j + 1].y - p[j].y;
        h[j] = std::sqrt(dx * dx + dy * dy + 1e-7);
        if (!std::isfinite(h[j]) || h[j] / step > kMaxSamplesPerSegment)
            return false;
    }
    TangentSystem system = InteriorRows(p, h);
    NaturalEnds(system, p, h);
    const std::vector<D2DPoint> m = SolveTangents(system);

    Unpack();
    std::vector<D2VertexPtr> rebuilt;
    rebuilt.reserve(static_cast<size_t>(first) + static_cast<size_t>(count - end) + n + 1);
    for (int i = 0; i < first; ++i)
        rebuilt.push_back(std::move(m_vertices[static_cast<size_t>(i)]));
    // Samples lie at s + k * step for k = 0, 1, ... while below h_j; what is
    // left beyond h_j carries into the next segment so the spacing runs on
    // across vertices. A segment of 500 or more samples keeps only every
    // L-th one (L = samples / 500), so one long segment gives fewer than 1000
    // points; the positions are computed directly instead of stepping
    // through the samples that are left out.
    double s = 0.0;
    for (size_t j = 0; j + 1 < n; ++j) {
        const double hj = h[j];
        if (s < hj) {
            const double q = (hj - s) / step;
            const auto thin = static_cast<std::int64_t>(q) / 500;
            // Samples on this segment: the first k with s + k * step >= h_j.
            auto samples = static_cast<std::int64_t>(q);
            while (samples > 0 && s + static_cast<double>(samples - 1) * step >= hj)
                --samples;
            while (s + static_cast<double>(samples) * step < hj)
                ++samples;
            const std::int64_t every = thin >= 1 ? thin : 1;
            for (std::int64_t k = 0; k < samples; k += every) {
                const D2DPoint sample = SplinePoint(p, m, h, j, s + static_cast<double>(k) * step);
                rebuilt.push_back(MakeVertex(sample.x, sample.y));
            }
            s += static_cast<double>(samples) * step;
        }
        s -= hj;
    }
    rebuilt.push_back(MakeVertex(p[n - 1].x, p[n - 1].y));
    for (int i = end; i < count; ++i)
        rebuilt.push_back(std::move(m_vertices[static_cast<size_t>(i)]));
    m_vertices = std::move(rebuilt);
    Touch();
    return true;
}

bool D2Polyline::SplineInterpolate(int pointsPerSegment)
{
    if (pointsPerSegment < 1)
        return false;
    // A vertex is dropped when it lies within 1e-9 of the last vertex taken
    // on both axes. Measuring against the last one taken (not merely the
    // input neighbour) keeps a slow drift of tiny steps from producing a
    // zero chord that the tangent system would divide by.
    std::vector<D2DPoint> p;
    const size_t count = static_cast<size_t>(GetCount());
    for (size_t i = 0; i < count; ++i) {
        const D2DPoint& v = VertexAt(i);
        if (p.empty() || std::fabs(v.x - p.back().x) > 1e-9 || std::fabs(v.y - p.back().y) > 1e-9)
            p.emplace_back(v.x, v.y);
    }
    const size_t n = p.size();
    if (n < 3)
        return false;
    std::vector<double> h(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) {
        h[j] = GetDistance(p[j], p[j + 1]);
        if (!(h[j] > 0) || !std::isfinite(h[j]))
            return false;
    }
    const size_t k = static_cast<size_t>(pointsPerSegment);
    if ((n - 1) > (std::numeric_limits<size_t>::max() / sizeof(D2VertexPtr) - 1) / k)
        return false;
    TangentSystem system = InteriorRows(p, h);
    const bool closed = std::fabs(p[0].x - p[n - 1].x) < 1e-8 && std::fabs(p[0].y - p[n - 1].y) < 1e-8;
    if (closed) {
        // The ends of a closed line share one tangent condition: the row
        // couples the first chord with the last.
        const double g = h[0] / (h[0] + h[n - 2]);
        const D2DPoint rhs(3 * (g * (p[0].x - p[n - 2].x) / h[n - 2] + (1 - g) * (p[1].x - p[0].x) / h[0]),
                           3 * (g * (p[0].y - p[n - 2].y) / h[n - 2] + (1 - g) * (p[1].y - p[0].y) / h[0]));
        system.sup[0] = 1 - g;
        system.rhs[0] = rhs;
        system.sub[n - 1] = g;
        system.rhs[n - 1] = rhs;
    } else {
        NaturalEnds(system, p, h);
    }
    const std::vector<D2DPoint> m = SolveTangents(system);

    Unpack();
    std::vector<D2VertexPtr> rebuilt;
    rebuilt.reserve((n - 1) * k + 1);
    for (size_t j = 0; j + 1 < n; ++j) {
        // Exactly k samples at i * h_j / k: stepping s by h_j / k can fall a
        // rounding short of h_j and add a stray sample on top of P(j+1).
        for (size_t i = 0; i < k; ++i) {
            const D2DPoint q = SplinePoint(p, m, h, j, h[j] * static_cast<double>(i) / static_cast<double>(k));
            rebuilt.push_back(MakeVertex(q.x, q.y));
        }
    }
    rebuilt.push_back(MakeVertex(p[n - 1].x, p[n - 1].y));
    m_vertices = std::move(rebuilt);
    Touch();
    return true;
}

} // namespace zr::model
