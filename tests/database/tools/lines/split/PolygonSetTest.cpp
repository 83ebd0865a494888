// The indexed polygon set against the plain point-in-polygon test: random,
// boundary and awkward points over rings of every shape, file order, reading.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "database/tools/PolygonSet.h"
#include "libs/linedb/CZoralMath.h"
#include "tests/common/TestSupport.h"

namespace {

using PolySetRing = std::vector<Point2d>;

// Vertices are taken at equal angle steps with a fresh random radius each, so for three or more
// the outline turns once around the centre and doesn't cross itself. The last vertex isn't a copy
// of the first; the closing edge is implied.
PolySetRing PolySetStar(std::mt19937& rng, int n, double cx, double cy, double rMin, double rMax)
{
    std::uniform_real_distribution<double> radius(rMin, rMax);
    PolySetRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2.0 * M_PI / n, r = radius(rng);
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

// Vertices on a small integer lattice: many horizontal and vertical edges,
// repeated vertices, self-crossings and points exactly on edges.
PolySetRing PolySetLattice(std::mt19937& rng, int n)
{
    // Both ends are included: 13 values per axis give 169 places, so a ring of 200 vertices must
    // repeat some.
    std::uniform_int_distribution<int> c(-6, 6);
    PolySetRing ring;
    for (int i = 0; i < n; ++i)
        ring.push_back({double(c(rng)), double(c(rng))});
    return ring;
}

// Points that meet a ring in every way: its vertices, edge midpoints and
// thirds, the heights of its vertices on both sides, the bounding box's
// neighbours one ulp out, random points, and non-finite values.
std::vector<Point2d> PolySetProbes(std::mt19937& rng, const PolySetRing& ring, int randoms)
{
    std::vector<Point2d> probes;
    // The ring must not be empty: these start values would stay, and the random ranges below would
    // run backwards.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Point2d& v : ring) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < ring.size(); ++i) {
        // The modulo pairs the last vertex with the first, so the closing edge is probed too.
        const Point2d a = ring[i], b = ring[(i + 1) % ring.size()];
        probes.push_back(a);
        probes.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        probes.push_back({a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3});
        probes.push_back({std::nextafter(a.x, inf), a.y});
        probes.push_back({std::nextafter(a.x, -inf), a.y});
        probes.push_back({minX - 1, a.y});
        probes.push_back({maxX + 1, a.y});
        probes.push_back({std::nextafter(maxX, inf), a.y});
        probes.push_back({std::nextafter(minX, -inf), a.y});
        probes.push_back({a.x, std::nextafter(maxY, inf)});
        probes.push_back({a.x, std::nextafter(minY, -inf)});
    }
    // The margin of 1 keeps the range open for flat rings, where the lowest and highest y are
    // equal. Around very small rings nearly all random points fall outside, which leaves the close
    // work to the points derived from vertices.
    std::uniform_real_distribution<double> rx(minX - 1, maxX + 1), ry(minY - 1, maxY + 1);
    for (int i = 0; i < randoms; ++i)
        probes.push_back({rx(rng), ry(rng)});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One coordinate is odd at a time; the other stays mid-box, so it can't by itself put the
    // point outside the box.
    for (double odd : {nan, inf, -inf}) {
        probes.push_back({odd, (minY + maxY) / 2});
        probes.push_back({(minX + maxX) / 2, odd});
    }
    return probes;
}

// The plain test supplies the expected answer for each polygon, and the lowest index it accepts is
// what the search across the set must return. A failed ASSERT leaves only this helper, so the
// caller still goes on to its next case.
void ExpectSameAsPlainTest(const std::vector<PolySetRing>& rings, const std::vector<Point2d>& probes)
{
    std::vector<Point2d> flat;
    std::vector<int> counts;
    for (const PolySetRing& r : rings) {
        flat.insert(flat.end(), r.begin(), r.end());
        counts.push_back(int(r.size()));
    }
    PolygonSet set;
    ASSERT_TRUE(set.Assign(flat, counts));
    ASSERT_EQ(set.PolygonCount(), int(rings.size()));
    for (const Point2d& p : probes) {
        int first = -1;
        for (size_t k = 0; k < rings.size(); ++k) {
            const bool plain = CZoralMath::IsPtInPoly(p.x, p.y, rings[k]) != 0;
            ASSERT_EQ(set.Contains(int(k), p.x, p.y), plain) << "polygon " << k << " at " << p.x << ", " << p.y;
            if (plain && first < 0)
                first = int(k);
        }
        ASSERT_EQ(set.FirstContaining(p.x, p.y), first) << p.x << ", " << p.y;
    }
}

} // namespace

TEST(PolygonSetTest, EqualsThePlainTestOnRandomAndBoundaryPoints)
{
    // The fixed seed repeats the same rings on each run. All cases draw from this one generator,
    // so adding or moving a case changes the rings and probes after it.
    std::mt19937 rng(18);
    struct Case {
        const char* what;
        std::vector<PolySetRing> rings;
    };
    std::vector<Case> cases;
    for (int n : {3, 4, 7, 30, 200})
        cases.push_back({"lattice", {PolySetLattice(rng, n)}});
    cases.push_back({"stars", {PolySetStar(rng, 50, 0, 0, 2, 10), PolySetStar(rng, 1500, 5, 5, 4, 9),
                               PolySetStar(rng, 7, -3, 4, 1, 3)}});
    // A ring of long spikes: every edge spans most of the height, so the
    // bands must coarsen to keep within their budget.
    PolySetRing spikes;
    for (int i = 0; i < 4000; ++i)
        spikes.push_back({double(i), i % 2 ? 1000.0 : -1000.0 + i * 1e-3});
    // These two vertices close the ring above the spikes, so the inside lies between the zigzag
    // and y = 2000.
    spikes.push_back({4000, 2000});
    spikes.push_back({-1, 2000});
    cases.push_back({"spikes", {spikes}});
    // Flat, degenerate and tiny rings, and one far from the origin.
    cases.push_back({"flat", {{{0, 1}, {5, 1}, {9, 1}}, {{0, 0}, {1, 1}}, {{2, 2}, {2, 2}, {2, 2}}}});
    // Near 3e9 neighbouring doubles are about 4.8e-7 apart, so a radius of 1e-3 is only some 2100
    // steps of y.
    cases.push_back({"far", {PolySetStar(rng, 300, 5e8, -3e9, 1e-3, 2e-3)}});
    // A product of two lengths of this size, about 1e-600, underflows to zero.
    cases.push_back({"tiny", {PolySetStar(rng, 40, 0, 0, 1e-300, 3e-300)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Point2d> probes;
        for (const PolySetRing& r : c.rings) {
            // Each vertex adds 11 probes, and each ring's probes are later checked against all
            // rings of the case.
            const auto more = PolySetProbes(rng, r, 3000);
            probes.insert(probes.end(), more.begin(), more.end());
        }
        ExpectSameAsPlainTest(c.rings, probes);
    }
}

TEST(PolygonSetTest, FirstPolygonInFileOrderWins)
{
    const PolySetRing big = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const PolySetRing small = {{2, 2}, {4, 2}, {4, 4}, {2, 4}};
    PolygonSet set;
    // The small square goes first, so (3, 3), which lies in both, must give 0, while (8, 8) lies
    // only in the big one and gives 1.
    std::vector<Point2d> flat = small;
    flat.insert(flat.end(), big.begin(), big.end());
    ASSERT_TRUE(set.Assign(flat, {4, 4}));
    EXPECT_EQ(set.FirstContaining(3, 3), 0);
    EXPECT_EQ(set.FirstContaining(8, 8), 1);
    EXPECT_EQ(set.FirstContaining(11, 8), -1);
    EXPECT_TRUE(set.ContainsAny(10, 10)); // a corner is inside
    EXPECT_FALSE(set.Contains(2, 3, 3));  // no such polygon
    EXPECT_FALSE(set.Contains(-1, 3, 3));
}

TEST(PolygonSetTest, ReadsAFileOnceAndRefusesBadInput)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("two.ply"));
    {
        // The inner block destroys the QFile, which flushes and closes it before the set reads the
        // path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Mixed line ends, a label after the number, a blank line and a keyword line must not
        // disturb the vertex counts of 4 and 3.
        f.write("poly 1 A\r\n0 0\r\n4 0\r\n4 4\r\n0 4\r\n\r\npoly 2\nexclusive\n10 10\n12 10\n11 12\n");
    }
    PolygonSet set;
    ASSERT_TRUE(set.Read(path));
    ASSERT_EQ(set.PolygonCount(), 2);
    EXPECT_EQ(set.VertexCount(0), 4);
    EXPECT_EQ(set.VertexCount(1), 3);
    EXPECT_EQ(set.Vertices(1)[2].y, 12.0);
    EXPECT_EQ(set.FirstContaining(1, 1), 0);
    EXPECT_EQ(set.FirstContaining(11, 11), 1);
    EXPECT_EQ(set.FirstContaining(6, 6), -1);

    // A failed read also drops the two polygons held before.
    EXPECT_FALSE(set.Read(dir.File(QStringLiteral("missing.ply"))));
    EXPECT_EQ(set.PolygonCount(), 0);
    // Counts that need more vertices than given, or negative ones.
    EXPECT_FALSE(set.Assign({{0, 0}, {1, 0}, {1, 1}}, {2, 2}));
    // These counts add up to 2, which three vertices would cover, so a check of the sum alone
    // would let the negative one through.
    EXPECT_FALSE(set.Assign({{0, 0}, {1, 0}, {1, 1}}, {-1, 3}));
    // The sum, 4294967294, doesn't fit a 32-bit int; wrapped to -2 it would seem to need no more
    // than the one vertex given.
    EXPECT_FALSE(set.Assign({{0, 0}}, {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}));
    EXPECT_EQ(set.PolygonCount(), 0);
    EXPECT_EQ(set.FirstContaining(0, 0), -1);
}
