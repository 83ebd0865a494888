/*
 * Joining two polygons orders both outlines the same way round, ties them at anchor entries, pairs
 * the stretch between neighbouring anchors by direction, and resamples between the accepted pairs
 * so both sides end up equally long. Triangulation is a separate path that works on one outline.
 * Azimuths, areas, ray points and ear tests come from CVectorBodyAlg itself, so a comparison
 * covers the ordering and pairing logic but not those helpers. The tests compare joined points
 * byte by byte, so even the order of the floating-point operations here matters.
 */
#pragma once
// The step-by-step forms of the pairing, the resampling and the ear
// clipping, written as plainly as their definitions read: the reference the
// library's faster forms must match entry for entry.
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/vector/VectorBodyAlg.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vbliteral {

using zr::scene3d::CVectorBodyAlg;
using zr::scene3d::JoinVertex;
using zr::scene3d::VectorPoint2D;

// Interior indices into the two chains, with the absolute difference d of their directions in
// degrees.
struct LitCandidate {
    int a, b;
    double d;
};

struct LitPair {
    int a, b;
};

inline bool LiteralResample(const std::vector<JoinVertex>& ca, const std::vector<JoinVertex>& cb,
                            std::vector<JoinVertex>& outA, std::vector<JoinVertex>& outB)
{
    outA.clear();
    outB.clear();
    if (ca.size() < 2 || cb.size() < 2)
        return false;
    if (ca.size() == 2 && cb.size() == 2)
        return true;
    // Sums afresh from the start each time, so a vertex's parameter comes out as the same double
    // wherever it is computed, and the exact comparisons in the sampling below hold.
    const auto length = [](const std::vector<JoinVertex>& c, std::size_t upTo) {
        double l = 0;
        for (std::size_t i = 1; i <= upTo; ++i)
            l += std::sqrt((c[i].u - c[i - 1].u) * (c[i].u - c[i - 1].u) + (c[i].v - c[i - 1].v) * (c[i].v - c[i - 1].v));
        return l;
    };
    const double totalA = length(ca, ca.size() - 1), totalB = length(cb, cb.size() - 1);
    std::vector<double> t;
    // A zero-length chain adds no parameters, which also avoids dividing by zero.
    if (totalA != 0.0)
        for (std::size_t i = 1; i + 1 < ca.size(); ++i)
            t.push_back(length(ca, i) / totalA);
    if (totalB != 0.0)
        for (std::size_t i = 1; i + 1 < cb.size(); ++i)
            t.push_back(length(cb, i) / totalB);
    for (std::size_t p = 0; p < t.size(); ++p)
        for (std::size_t q = p + 1; q < t.size(); ++q)
            if (t[q] < t[p])
                std::swap(t[p], t[q]);
    const auto sample = [&](const std::vector<JoinVertex>& c, double total, std::vector<JoinVertex>& out) {
        out.assign(t.size(), JoinVertex{});
        // The point is repeated once per parameter of the other chain, so both outputs stay
        // equally long.
        if (total == 0.0) {
            for (JoinVertex& s : out) {
                s = c[0];
                s.azimuth = 0;
            }
            return;
        }
        for (std::size_t i = 1; i < c.size(); ++i) {
            const double t0 = length(c, i - 1) / total, t1 = length(c, i) / total;
            // Coincident vertices would give 0/0 in the interpolation.
            if (t0 == t1)
                continue;
            for (std::size_t k = 0; k < t.size(); ++k) {
                // Both ends count, so a parameter on a shared vertex is written twice and the
                // later segment wins, giving that vertex exactly. With u at 0, 2, 7, 10, parameter
                // 0.5 falls in 0.2 to 0.7 and gives 2 + 5 * 0.3 / 0.5 = 5.
                if (t0 <= t[k] && t[k] <= t1) {
                    const JoinVertex& p = c[i - 1];
                    const JoinVertex& q = c[i];
                    JoinVertex& r = out[k];
                    r.x = p.x + (q.x - p.x) * (t[k] - t0) / (t1 - t0);
                    r.y = p.y + (q.y - p.y) * (t[k] - t0) / (t1 - t0);
                    r.z = p.z + (q.z - p.z) * (t[k] - t0) / (t1 - t0);
                    r.u = p.u + (q.u - p.u) * (t[k] - t0) / (t1 - t0);
                    r.v = p.v + (q.v - p.v) * (t[k] - t0) / (t1 - t0);
                    r.azimuth = 0;
                }
            }
        }
    };
    sample(ca, totalA, outA);
    sample(cb, totalB, outB);
    return true;
}

// Appends to pa and pb without clearing them; a chain of fewer than two entries returns false and
// leaves both untouched.
inline bool LiteralPairByAzimuth(const std::vector<JoinVertex>& sa, const std::vector<JoinVertex>& sb,
                                 std::vector<JoinVertex>& pa, std::vector<JoinVertex>& pb)
{
    const CVectorBodyAlg alg;
    if (sa.size() < 2 || sb.size() < 2)
        return false;
    const int na = static_cast<int>(sa.size()), nb = static_cast<int>(sb.size());
    // Direction of the segment arriving at entry i, so i must be at least 1.
    const auto dir = [&](const std::vector<JoinVertex>& s, int i) {
        return alg.GetAzimuth({s[i - 1].u, s[i - 1].v}, {s[i].u, s[i].v});
    };
    std::vector<LitCandidate> cands;
    for (int i = 1; i <= na - 2; ++i) {
        for (int j = 1; j <= nb - 2; ++j) {
            // A plain difference with no wrap round the circle: values of 359 and 1 would differ
            // by 358 and give no candidate.
            const double d = std::fabs(dir(sa, i) - dir(sb, j));
            if (d <= 8) // each (i, j) comes once, so none is listed twice
                cands.push_back({i, j, d});
        }
    }
    // This exchange sort is not stable, and its order among equal d decides which candidate is
    // accepted first. For example, X, Y, Z with d of 2, 2, 1 become Z, Y, X. A faster form has to
    // reproduce that order.
    for (std::size_t p = 0; p < cands.size(); ++p)
        for (std::size_t q = p + 1; q < cands.size(); ++q)
            if (cands[q].d < cands[p].d)
                std::swap(cands[p], cands[q]);
    // Greedy acceptance, smallest d first: a candidate must lie strictly before or strictly after
    // each accepted pair on both chains, so links never cross. Once (3, 5) is in, (4, 6) may
    // follow but (4, 4) may not.
    std::vector<LitPair> acc{{0, 0}};
    for (const LitCandidate& c : cands) {
        bool ok = true;
        for (const LitPair& p : acc)
            ok = ok && ((c.a < p.a && c.b < p.b) || (c.a > p.a && c.b > p.b));
        if (ok)
            acc.push_back({c.a, c.b});
    }
    // One past the last entries, clamped to them when the stretches are cut below.
    acc.push_back({na, nb});
    for (std::size_t p = 0; p < acc.size(); ++p)
        for (std::size_t q = p + 1; q < acc.size(); ++q)
            if (acc[q].a < acc[p].a)
                std::swap(acc[p], acc[q]);
    for (int p = static_cast<int>(acc.size()) - 2; p >= 0; --p)
        if (acc[p].a == acc[p + 1].a || acc[p].b == acc[p + 1].b)
            acc.erase(acc.begin() + p);
    for (std::size_t p = 0; p + 1 < acc.size(); ++p) {
        const int a0 = acc[p].a, b0 = acc[p].b;
        int a1 = acc[p + 1].a, b1 = acc[p + 1].b;
        if (a1 > na - 1)
            a1 = na - 1;
        if (b1 > nb - 1)
            b1 = nb - 1;
        // Each stretch emits its start and the samples inside it; its end is emitted as the start
        // of the next one, or after the loop for the last.
        pa.push_back(sa[a0]);
        pb.push_back(sb[b0]);
        std::vector<JoinVertex> subA(sa.begin() + a0, sa.begin() + a1 + 1), subB(sb.begin() + b0, sb.begin() + b1 + 1);
        std::vector<JoinVertex> outA, outB;
        LiteralResample(subA, subB, outA, outB);
        pa.insert(pa.end(), outA.begin(), outA.end());
        pb.insert(pb.end(), outB.begin(), outB.end());
    }
    pa.push_back(sa.back());
    pb.push_back(sb.back());
    return true;
}

inline bool LiteralJoinPolygons(const std::vector<zr::scene3d::D3Point>& a, const std::vector<zr::scene3d::D3Point>& b,
                                std::vector<zr::scene3d::D3Point>& pa, std::vector<zr::scene3d::D3Point>& pb)
{
    const CVectorBodyAlg alg;
    std::vector<VectorPoint2D> fa, fb;
    alg.ProjectToDominantPlane(a, fa);
    alg.ProjectToDominantPlane(b, fb);
    // A section without a projection adds no points, yet this counts as success.
    if (fa.empty() || fb.empty())
        return true;
    // Azimuths grow clockwise from north, so an outline of negative area is read forwards and the
    // other kind backwards. Both lists then run clockwise.
    const bool ascA = alg.PolygonArea(fa) < 0, ascB = alg.PolygonArea(fb) < 0;
    alg.NormalizeToUnitBox(fa);
    alg.NormalizeToUnitBox(fb);
    const VectorPoint2D ca = alg.Centroid(fa), cb = alg.Centroid(fb);
    const auto build = [&](const std::vector<zr::scene3d::D3Point>& s, const std::vector<VectorPoint2D>& f,
                           VectorPoint2D c, bool asc) {
        std::vector<JoinVertex> l;
        for (std::size_t k = 0; k < s.size(); ++k) {
            const std::size_t i = asc ? k : s.size() - 1 - k;
            l.push_back({s[i].x, s[i].y, s[i].z, f[i].x, f[i].y, alg.GetAzimuth(c, f[i])});
        }
        return l;
    };
    std::vector<JoinVertex> la = build(a, fa, ca, ascA), lb = build(b, fb, cb, ascB);
    // Points on the same eight rays in both lists provide common azimuths for the anchor search.
    for (double t : {0.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0})
        alg.InsertRayPoint(ca, t, la);
    for (double t : {0.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0})
        alg.InsertRayPoint(cb, t, lb);
    for (std::vector<JoinVertex>* l : {&la, &lb}) {
        std::size_t best = 0;
        // Rotates the list to begin at the azimuth nearest zero; on a tie the later entry wins.
        for (std::size_t i = 0; i < l->size(); ++i)
            if (std::fabs((*l)[i].azimuth) <= std::fabs((*l)[best].azimuth))
                best = i;
        std::vector<JoinVertex> r(l->begin() + best, l->end());
        r.insert(r.end(), l->begin(), l->begin() + best);
        *l = r;
    }
    std::vector<LitPair> anchors;
    std::size_t start = 0;
    // Each entry of la takes the first free entry of lb less than 5 degrees away. The search
    // resumes behind the last match, so anchors rise strictly in both lists.
    for (std::size_t i = 0; i < la.size(); ++i) {
        for (std::size_t j = start; j < lb.size(); ++j) {
            if (std::fabs(la[i].azimuth - lb[j].azimuth) < 5) {
                anchors.push_back({static_cast<int>(i), static_cast<int>(j)});
                start = j + 1;
                break;
            }
        }
    }
    if (anchors.empty())
        anchors = {{0, 0}, {static_cast<int>(la.size()) - 1, static_cast<int>(lb.size()) - 1}};
    // Wraps past the end when from is not below to: with six entries, 4 to 1 gives 4, 5, 0, 1. A
    // single anchor, from equal to to, gives the whole ring with that entry at both ends.
    const auto chain = [](const std::vector<JoinVertex>& l, int from, int to) {
        std::vector<JoinVertex> c;
        if (from < to) {
            for (int i = from; i <= to; ++i)
                c.push_back(l[i]);
        } else {
            for (int i = from; i < static_cast<int>(l.size()); ++i)
                c.push_back(l[i]);
            for (int i = 0; i <= to; ++i)
                c.push_back(l[i]);
        }
        return c;
    };
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        const LitPair h = anchors[k], n = anchors[(k + 1) % anchors.size()];
        std::vector<JoinVertex> oa, ob;
        if (!LiteralPairByAzimuth(chain(la, h.a, n.a), chain(lb, h.b, n.b), oa, ob))
            continue;
        // The last entry is left out because the next stretch begins with it; the ring is
        // therefore not closed by a repeated point.
        for (std::size_t i = 0; i + 1 < oa.size(); ++i) {
            pa.push_back({oa[i].x, oa[i].y, oa[i].z});
            pb.push_back({ob[i].x, ob[i].y, ob[i].z});
        }
    }
    return true;
}

inline bool LiteralTriangulate(const std::vector<VectorPoint2D>& poly, std::vector<std::int32_t>& out)
{
    const CVectorBodyAlg alg;
    const int n = static_cast<int>(poly.size());
    if (n < 3)
        return false;
    std::vector<std::int32_t> v(n);
    const bool ccw = alg.PolygonArea(poly) > 0;
    // Walks counter-clockwise in either case, while the values remain indices into poly as passed
    // in.
    for (int i = 0; i < n; ++i)
        v[i] = ccw ? i : n - 1 - i;
    // Allows two rounds over the remaining vertices without finding an ear, renewed after each
    // cut. Starting m at the last position makes (n - 1, 0, 1) the first corner tested.
    int nv = n, count = 2 * nv, m = nv - 1;
    while (nv > 2) {
        // Triangles cut so far stay in out, and the tests compare them on failure too.
        if (count <= 0)
            return false;
        --count;
        int u = m;
        if (nv <= u)
            u = 0;
        m = u + 1;
        if (nv <= m)
            m = 0;
        int w = m + 1;
        if (nv <= w)
            w = 0;
        if (alg.IsEar(poly, u, m, w, nv, v)) {
            out.push_back(v[u]);
            out.push_back(v[m]);
            out.push_back(v[w]);
            // After the erase, m refers to the vertex that followed the cut one, and the next
            // corner starts there; the wrap of u covers a cut at the last position.
            v.erase(v.begin() + m);
            --nv;
            count = 2 * nv;
        }
    }
    return true;
}

} // namespace vbliteral
