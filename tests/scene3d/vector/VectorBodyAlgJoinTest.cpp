// Joining two sections: resampling between anchors, pairing by azimuth,
// polygons into rings and polylines into chains; and the faster forms of the
// pairing and the ear clipping against their step-by-step forms.
#include "VectorBodyAlgLiteral.h"
#include "scene3d/vector/VectorBodyAlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using zr::scene3d::CVectorBodyAlg;
using zr::scene3d::D3Point;
using zr::scene3d::JoinVertex;
using zr::scene3d::VectorPoint2D;

namespace {

JoinVertex VbjOnX(double u)
{
    JoinVertex j;
    j.u = u;
    j.v = 0;
    j.x = 10 * u;
    j.y = -u;
    j.z = 100 + u;
    return j;
}

bool VbjSame(const JoinVertex& l, const JoinVertex& r)
{
    return std::memcmp(&l, &r, sizeof l) == 0;
}

bool VbjFinite(const std::vector<D3Point>& points)
{
    return std::all_of(points.begin(), points.end(), [](const D3Point& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

// A star-shaped outline around (cx, cz) in the plane y = y0, counter-
// clockwise in (x, z).
std::vector<D3Point> VbjStar(int n, double cx, double y0, double cz, double radius, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> noise(-1, 1);
    std::vector<D3Point> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * (i + 0.3 * noise(rng)) / n;
        const double r = radius * (1 + 0.2 * noise(rng));
        pts.push_back({cx + r * std::cos(a), y0, cz + r * std::sin(a)});
    }
    return pts;
}

// A chain as the joining sees one: normalised (u, v) walking around or along
// a random outline; `grid` snaps (u, v) to sixteenths so that directions tie.
std::vector<JoinVertex> VbjRandomChain(std::mt19937_64& rng, int n, bool grid, bool open)
{
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<JoinVertex> chain;
    const double start = unit(rng) * 6.283185307179586;
    const double sweep = open ? 0.5 + 2 * unit(rng) : 6.283185307179586;
    for (int i = 0; i < n; ++i) {
        const double a = start + sweep * (i + 0.45 * (unit(rng) - 0.5)) / n;
        const double r = 0.5 * (0.6 + 0.4 * unit(rng));
        JoinVertex j;
        j.u = 0.5 + r * std::sin(a);
        j.v = 0.5 + r * std::cos(a);
        if (grid) {
            j.u = std::round(j.u * 16) / 16;
            j.v = std::round(j.v * 16) / 16;
        }
        j.x = 1000 * j.u + 512000;
        j.y = 4100000;
        j.z = 500 * j.v - 300;
        chain.push_back(j);
    }
    return chain;
}

// The same line on the next section: equal (u, v), other 3-D points.
std::vector<JoinVertex> VbjCopied(const std::vector<JoinVertex>& chain)
{
    std::vector<JoinVertex> copy = chain;
    for (JoinVertex& j : copy)
        j.y += 25;
    return copy;
}

} // namespace

TEST(VectorBodyAlgJoin, ResampleTheWorkedExample)
{
    // Interior parameters 0.5 on A and 0.2, 0.7 on B: both are sampled at
    // 0.2, 0.5 and 0.7 of their arc length.
    const CVectorBodyAlg alg;
    const std::vector<JoinVertex> ca = {VbjOnX(0), VbjOnX(1), VbjOnX(2)};
    const std::vector<JoinVertex> cb = {VbjOnX(0), VbjOnX(2), VbjOnX(7), VbjOnX(10)};
    std::vector<JoinVertex> outA, outB;
    ASSERT_TRUE(alg.ResampleBetweenAnchors(ca, cb, outA, outB));
    ASSERT_EQ(outA.size(), 3u);
    ASSERT_EQ(outB.size(), 3u);
    const double expectA[] = {0.4, 1.0, 1.4}, expectB[] = {2, 5, 7};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(outA[k].u, expectA[k], 1e-12);
        EXPECT_NEAR(outA[k].x, 10 * expectA[k], 1e-11);
        EXPECT_NEAR(outA[k].z, 100 + expectA[k], 1e-11);
        EXPECT_NEAR(outB[k].u, expectB[k], 1e-12);
        EXPECT_NEAR(outB[k].y, -expectB[k], 1e-11);
    }
    // Two entries each: nothing between; fewer: false.
    EXPECT_TRUE(alg.ResampleBetweenAnchors({VbjOnX(0), VbjOnX(1)}, {VbjOnX(0), VbjOnX(3)}, outA, outB));
    EXPECT_TRUE(outA.empty());
    EXPECT_TRUE(outB.empty());
    EXPECT_FALSE(alg.ResampleBetweenAnchors({VbjOnX(0)}, cb, outA, outB));
}

TEST(VectorBodyAlgJoin, ResampleAChainWhosePointsCoincide)
{
    // A zero-length chain has no parameters: its samples sit on its point at
    // the other chain's parameters, and no value is undefined.
    const CVectorBodyAlg alg;
    JoinVertex same = VbjOnX(3);
    const std::vector<JoinVertex> flat = {same, same, same};
    const std::vector<JoinVertex> cb = {VbjOnX(0), VbjOnX(2), VbjOnX(7), VbjOnX(10)};
    std::vector<JoinVertex> outA, outB;
    ASSERT_TRUE(alg.ResampleBetweenAnchors(flat, cb, outA, outB));
    ASSERT_EQ(outA.size(), 2u);
    ASSERT_EQ(outB.size(), 2u);
    EXPECT_NEAR(outB[0].u, 2, 1e-12);
    EXPECT_NEAR(outB[1].u, 7, 1e-12);
    for (const JoinVertex& s : outA) {
        EXPECT_EQ(s.u, 3.0);
        EXPECT_EQ(s.x, 30.0);
        EXPECT_EQ(s.z, 103.0);
    }
    ASSERT_TRUE(alg.ResampleBetweenAnchors(cb, flat, outA, outB));
    EXPECT_EQ(outA.size(), 2u);
    EXPECT_EQ(outB.size(), 2u);
    // Both coincide: no interior points at all.
    ASSERT_TRUE(alg.ResampleBetweenAnchors(flat, {same, same, same, same}, outA, outB));
    EXPECT_TRUE(outA.empty());
    EXPECT_TRUE(outB.empty());
}

TEST(VectorBodyAlgJoin, PairTwoEntryChainsToTheirEnds)
{
    const CVectorBodyAlg alg;
    const std::vector<JoinVertex> sa = {VbjOnX(0), VbjOnX(1)}, sb = {VbjOnX(5), VbjOnX(9)};
    std::vector<JoinVertex> pa, pb;
    ASSERT_TRUE(alg.PairByAzimuth(sa, sb, pa, pb));
    ASSERT_EQ(pa.size(), 2u);
    ASSERT_EQ(pb.size(), 2u);
    EXPECT_TRUE(VbjSame(pa[0], sa[0]) && VbjSame(pa[1], sa[1]));
    EXPECT_TRUE(VbjSame(pb[0], sb[0]) && VbjSame(pb[1], sb[1]));
    pa.clear();
    pb.clear();
    EXPECT_FALSE(alg.PairByAzimuth({VbjOnX(0)}, sb, pa, pb));
    EXPECT_TRUE(pa.empty() && pb.empty());
}

TEST(VectorBodyAlgJoin, TranslatedPolygonsPairVertexToVertex)
{
    const CVectorBodyAlg alg;
    std::mt19937_64 rng(7);
    for (int n : {5, 12, 40, 300}) {
        const std::vector<D3Point> a = VbjStar(n, 512300, 4123450, -250, 80, rng);
        for (bool reverse : {false, true}) {
            std::vector<D3Point> src = a;
            if (reverse)
                std::reverse(src.begin(), src.end());
            const D3Point t = {12.5, 25, -7.25};
            std::vector<D3Point> b = src;
            for (D3Point& p : b) {
                p.x += t.x;
                p.y += t.y;
                p.z += t.z;
            }
            std::vector<D3Point> pa, pb;
            ASSERT_TRUE(alg.JoinPolygons(src, b, pa, pb));
            ASSERT_EQ(pa.size(), pb.size());
            EXPECT_GE(pa.size(), static_cast<std::size_t>(n)) << n;
            for (std::size_t i = 0; i < pa.size(); ++i) {
                EXPECT_NEAR(pb[i].x - pa[i].x, t.x, 1e-6) << n << " " << i;
                EXPECT_NEAR(pb[i].y - pa[i].y, t.y, 1e-6) << n << " " << i;
                EXPECT_NEAR(pb[i].z - pa[i].z, t.z, 1e-6) << n << " " << i;
            }
        }
    }
}

TEST(VectorBodyAlgJoin, PolygonsOfDifferentShapeGiveEqualRingsWithoutGaps)
{
    const CVectorBodyAlg alg;
    std::mt19937_64 rng(11);
    for (int trial = 0; trial < 20; ++trial) {
        const int na = 3 + trial * 7, nb = 3 + (trial * 13) % 90;
        std::vector<D3Point> a = VbjStar(na, 0, 0, 0, 50, rng);
        std::vector<D3Point> b = VbjStar(nb, 5, 30, 3, 70, rng);
        if (trial % 2)
            std::reverse(b.begin(), b.end());
        std::vector<D3Point> pa, pb;
        ASSERT_TRUE(alg.JoinPolygons(a, b, pa, pb));
        ASSERT_EQ(pa.size(), pb.size());
        EXPECT_GE(pa.size(), static_cast<std::size_t>(std::max(na, nb)));
        EXPECT_TRUE(VbjFinite(pa) && VbjFinite(pb));
        for (const D3Point& p : pa)
            EXPECT_EQ(p.y, 0.0);
        for (const D3Point& p : pb)
            EXPECT_EQ(p.y, 30.0);
    }
    // A section with no plane contributes nothing.
    std::vector<D3Point> pa, pb;
    EXPECT_TRUE(alg.JoinPolygons({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, VbjStar(8, 0, 5, 0, 1, rng), pa, pb));
    EXPECT_TRUE(pa.empty() && pb.empty());
}

TEST(VectorBodyAlgJoin, PolylinesDigitisedInOppositeDirectionsDoNotTwist)
{
    const CVectorBodyAlg alg;
    std::vector<D3Point> a, b;
    for (int i = 0; i <= 20; ++i)
        a.push_back({100.0 + 10 * i, 500, -200 - 3.0 * i + 2 * std::sin(i * 0.4)});
    for (int i = 0; i <= 14; ++i)
        b.push_back({103.0 + 14 * i, 525, -190 - 4.0 * i + 1.5 * std::sin(i * 0.5)});
    for (bool reverseA : {false, true}) {
        std::vector<D3Point> la = a, lb = b;
        std::reverse(reverseA ? la.begin() : lb.begin(), reverseA ? la.end() : lb.end());
        std::vector<D3Point> pa, pb;
        ASSERT_TRUE(alg.JoinPolylines(la, lb, pa, pb));
        ASSERT_EQ(pa.size(), pb.size());
        ASSERT_GE(pa.size(), 2u);
        // Corresponding entries run the same way along x: the strip's ends
        // pair end with end.
        EXPECT_NEAR(pa.front().x, pb.front().x, 5) << reverseA;
        EXPECT_NEAR(pa.back().x, pb.back().x, 5) << reverseA;
        for (std::size_t i = 1; i < pa.size(); ++i)
            EXPECT_EQ(pa[i].x > pa[i - 1].x, pb[i].x > pb[i - 1].x) << reverseA << " " << i;
    }
}

TEST(VectorBodyAlgJoin, PolylinesOfTwoVerticesGiveTheirEnds)
{
    const CVectorBodyAlg alg;
    std::vector<D3Point> pa, pb;
    ASSERT_TRUE(alg.JoinPolylines({{0, 0, 0}, {10, 0, -2}}, {{1, 25, 0}, {11, 25, -3}}, pa, pb));
    ASSERT_EQ(pa.size(), 2u);
    ASSERT_EQ(pb.size(), 2u);
    EXPECT_EQ(pa[0].x, 0.0);
    EXPECT_EQ(pa[1].x, 10.0);
    EXPECT_EQ(pb[0].x, 1.0);
    EXPECT_EQ(pb[1].x, 11.0);
    pa.clear();
    pb.clear();
    EXPECT_FALSE(alg.JoinPolylines({{0, 0, 0}}, {{1, 25, 0}, {11, 25, -3}}, pa, pb));
    EXPECT_TRUE(pa.empty() && pb.empty());
}

TEST(VectorBodyAlgJoin, RayPointOnTheCrossedEdge)
{
    const CVectorBodyAlg alg;
    // A square around the centroid (0.5, 0.5), azimuths from it.
    std::vector<JoinVertex> list;
    for (const VectorPoint2D& p : std::vector<VectorPoint2D>{{0, 1}, {1, 1}, {1, 0}, {0, 0}}) {
        JoinVertex j;
        j.u = p.x;
        j.v = p.y;
        j.x = 100 * p.x;
        j.z = 100 * p.y;
        j.azimuth = alg.GetAzimuth({0.5, 0.5}, p);
        list.push_back(j);
    }
    alg.InsertRayPoint({0.5, 0.5}, 90, list); // east: on the edge (1,1)-(1,0)
    ASSERT_EQ(list.size(), 5u);
    EXPECT_NEAR(list[2].u, 1, 1e-12);
    EXPECT_NEAR(list[2].v, 0.5, 1e-9);
    EXPECT_NEAR(list[2].z, 50, 1e-7);
    EXPECT_EQ(list[2].azimuth, 90.0);
    alg.InsertRayPoint({0.5, 0.5}, 0, list); // north: the edge crossing north
    ASSERT_EQ(list.size(), 6u);
    EXPECT_NEAR(list[1].u, 0.5, 1e-9);
    EXPECT_NEAR(list[1].v, 1, 1e-12);
    alg.InsertRayPoint({0.5, 0.5}, 90, list); // a vertex at exactly 90: no window holds it
    EXPECT_EQ(list.size(), 6u);
}

TEST(VectorBodyAlgJoin, FastPairingMatchesTheStepByStepForm)
{
    // 1,000 random section pairs, a third of them on a grid so that
    // directions (and so candidate keys) tie exactly.
    const CVectorBodyAlg alg;
    std::mt19937_64 rng(20261218);
    std::uniform_int_distribution<int> size(2, 70);
    int withTies = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        const bool grid = trial % 3 == 0;
        const bool open = trial % 2 == 0;
        const std::vector<JoinVertex> sa = VbjRandomChain(rng, size(rng), grid, open);
        std::vector<JoinVertex> sb = VbjRandomChain(rng, size(rng), grid, open);
        if (trial % 7 == 3)
            sb = VbjCopied(sa); // every direction ties with its copy
        std::vector<JoinVertex> fa, fb, la, lb;
        const bool fast = alg.PairByAzimuth(sa, sb, fa, fb);
        const bool literal = vbliteral::LiteralPairByAzimuth(sa, sb, la, lb);
        ASSERT_EQ(fast, literal) << trial;
        ASSERT_EQ(fa.size(), la.size()) << trial;
        ASSERT_EQ(fb.size(), lb.size()) << trial;
        ASSERT_EQ(fa.size(), fb.size()) << trial;
        for (std::size_t i = 0; i < fa.size(); ++i) {
            ASSERT_TRUE(VbjSame(fa[i], la[i])) << trial << " " << i;
            ASSERT_TRUE(VbjSame(fb[i], lb[i])) << trial << " " << i;
        }
        withTies += grid;
    }
    EXPECT_GT(withTies, 300);
}

TEST(VectorBodyAlgJoin, FastPairingOfLongChainsMatchesTheStepByStepForm)
{
    // Chains long enough for the acceptance by bands of d: closed outlines
    // (directions all round) and open arcs, a third of them on the grid.
    const CVectorBodyAlg alg;
    std::mt19937_64 rng(77);
    std::uniform_int_distribution<int> size(95, 180);
    for (int trial = 0; trial < 150; ++trial) {
        const bool grid = trial % 3 == 0;
        const bool open = trial % 2 == 1;
        const std::vector<JoinVertex> sa = VbjRandomChain(rng, size(rng), grid, open);
        std::vector<JoinVertex> sb = VbjRandomChain(rng, size(rng), grid, open);
        if (trial % 10 == 4)
            sb = VbjCopied(sa);
        std::vector<JoinVertex> fa, fb, la, lb;
        ASSERT_TRUE(alg.PairByAzimuth(sa, sb, fa, fb));
        ASSERT_TRUE(vbliteral::LiteralPairByAzimuth(sa, sb, la, lb));
        ASSERT_EQ(fa.size(), la.size()) << trial;
        ASSERT_EQ(fb.size(), lb.size()) << trial;
        for (std::size_t i = 0; i < fa.size(); ++i) {
            ASSERT_TRUE(VbjSame(fa[i], la[i])) << trial << " " << i;
            ASSERT_TRUE(VbjSame(fb[i], lb[i])) << trial << " " << i;
        }
    }
}

TEST(VectorBodyAlgJoin, JoinedPolygonsMatchTheStepByStepForm)
{
    // 1,000 random section pairs: stars and outlines with inlets (whose
    // azimuths from the centroid turn back), both orientations, some long
    // enough for the anchor search's tree; a fifth snapped to a grid.
    const CVectorBodyAlg alg;
    std::mt19937_64 rng(31337);
    std::uniform_int_distribution<int> size(3, 60);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto outline = [&](int n, double y0, bool inlets, bool grid) {
        std::vector<D3Point> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * (i + 0.3 * (unit(rng) - 0.5)) / n;
            double r = 100 * (1 + 0.2 * (unit(rng) - 0.5));
            if (inlets)
                r *= 1 + 0.6 * std::sin(3 * a);
            double x = 512000 + r * std::cos(a) + (inlets ? 60 * std::sin(a * 2) : 0);
            double z = -300 + r * std::sin(a);
            if (grid) {
                x = std::round(x / 10) * 10;
                z = std::round(z / 10) * 10;
            }
            pts.push_back({x, y0, z});
        }
        if (unit(rng) < 0.5)
            std::reverse(pts.begin(), pts.end());
        return pts;
    };
    for (int trial = 0; trial < 1000; ++trial) {
        const int na = trial % 10 == 0 ? 150 : size(rng), nb = trial % 10 == 0 ? 180 : size(rng);
        const bool grid = trial % 5 == 2;
        const std::vector<D3Point> a = outline(na, 4123000, trial % 3 == 0, grid);
        const std::vector<D3Point> b = outline(nb, 4123025, trial % 4 == 0, grid);
        std::vector<D3Point> fa, fb, la, lb;
        ASSERT_TRUE(alg.JoinPolygons(a, b, fa, fb));
        ASSERT_TRUE(vbliteral::LiteralJoinPolygons(a, b, la, lb));
        ASSERT_EQ(fa.size(), la.size()) << trial;
        ASSERT_EQ(fb.size(), lb.size()) << trial;
        ASSERT_EQ(fa.size(), fb.size()) << trial;
        for (std::size_t i = 0; i < fa.size(); ++i) {
            ASSERT_EQ(std::memcmp(&fa[i], &la[i], sizeof fa[i]), 0) << trial << " " << i;
            ASSERT_EQ(std::memcmp(&fb[i], &lb[i], sizeof fb[i]), 0) << trial << " " << i;
        }
    }
}

TEST(VectorBodyAlgJoin, FastEarClippingMatchesTheStepByStepForm)
{
    // 1,000 random outlines: star-shaped with noise, some snapped to a
    // coarse grid (collinear runs, repeated points), some clockwise.
    const CVectorBodyAlg alg;
    std::mt19937_64 rng(4242);
    std::uniform_int_distribution<int> size(3, 90);
    std::uniform_real_distribution<double> unit(0, 1);
    int failures = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        const int n = trial % 10 == 0 ? 200 : size(rng);
        std::vector<VectorPoint2D> poly;
        const double spike = trial % 4 == 0 ? 0.8 : 0.3;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * (i + 0.4 * (unit(rng) - 0.5)) / n;
            const double r = 1 + spike * (unit(rng) - 0.5);
            VectorPoint2D p = {512000 + 300 * r * std::cos(a), -200 + 300 * r * std::sin(a)};
            if (trial % 5 == 1) {
                p.x = std::round(p.x / 40) * 40;
                p.y = std::round(p.y / 40) * 40;
            }
            poly.push_back(p);
        }
        if (trial % 2)
            std::reverse(poly.begin(), poly.end());
        std::vector<std::int32_t> fast, literal;
        const bool okFast = alg.Triangulate(poly, fast);
        const bool okLiteral = vbliteral::LiteralTriangulate(poly, literal);
        ASSERT_EQ(okFast, okLiteral) << trial;
        ASSERT_EQ(fast, literal) << trial;
        failures += !okFast;
    }
    EXPECT_GT(failures, 0); // the snapped outlines include ones it gives up on
}

TEST(VectorBodyAlgJoin, FastEarClippingMatchesOnLongOutlines)
{
    // Outlines of a few thousand points at map coordinates: spikes that
    // alternate in and out, a wavy rim, a noisy star, and a tiny one it
    // gives up on (its corners fall under the convexity tolerance).
    const CVectorBodyAlg alg;
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int shape = 0; shape < 4; ++shape) {
        const int n = shape == 3 ? 3000 : 1500;
        std::vector<VectorPoint2D> poly;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            double r = 200;
            if (shape == 0)
                r = i % 2 ? 60 : 200;
            else if (shape == 1)
                r = 200 + 100 * std::sin(a * 40);
            else if (shape == 2)
                r = 200 * (1 + 0.3 * (unit(rng) - 0.5));
            else
                r = i % 2 ? 0.3e-3 : 1e-3;
            poly.push_back({512345 + r * std::cos(a), -250 + r * std::sin(a)});
        }
        std::vector<std::int32_t> fast, literal;
        const bool okFast = alg.Triangulate(poly, fast);
        const bool okLiteral = vbliteral::LiteralTriangulate(poly, literal);
        EXPECT_EQ(okFast, okLiteral) << shape;
        EXPECT_EQ(fast, literal) << shape;
        EXPECT_EQ(okFast, shape < 3) << shape;
    }
}
