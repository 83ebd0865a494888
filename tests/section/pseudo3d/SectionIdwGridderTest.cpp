// The section gridder on columns written by the test.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "tests/section/layers/SectionGridTestSupport.h"
#include "platform/text/ZrLanguage.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/SectionIdwGridder.h"

using namespace zr::pseudo3d;

namespace {

constexpr double kIdwNull = kPseudo3DNull;

// Points along X at y 0 with one depth element and one value element.
SectionColumns IdwColumns(const std::vector<double>& x, const std::vector<double>& depth,
                          const std::vector<double>& value)
{
    SectionColumns c;
    c.X = x;
    // With y constant, distance along the section is simply the difference in x.
    c.Y.assign(x.size(), 0.0);
    // The outer index is the depth element and the inner one the point, so one element holds a
    // value for each point.
    c.Depth = {depth};
    c.Color = {value};
    c.PointCount = int(x.size());
    return c;
}

// The radii are counted in cells, not metres: the search ellipse reaches RadiusX * CellX along the
// section and RadiusY * CellY in depth. Power 2 weights each point by one over its squared
// distance.
SectionIdwGridder& IdwSetUp(SectionIdwGridder& g, int cols, int rows, int rx, int ry, int maxPoints)
{
    g.XNodeCount = cols;
    g.YNodeCount = rows;
    g.RadiusX = rx;
    g.RadiusY = ry;
    g.MaxPoints = maxPoints;
    g.Power = 2.0;
    return g;
}

} // namespace

TEST(SectionIdwGridder, NodeGeometryAndBinWidth)
{
    // 500 points evenly over 0..10000 m: bins 3 average spacings wide.
    std::vector<double> x(500), d(500), v(500);
    for (int i = 0; i < 500; ++i) {
        x[std::size_t(i)] = 10000.0 * i / 499.0;
        d[std::size_t(i)] = i % 2 ? 5.0 : 15.0;
        v[std::size_t(i)] = i;
    }
    SectionIdwGridder g;
    IdwSetUp(g, 1000, 10, 1, 1, 50);
    ASSERT_TRUE(g.Run(IdwColumns(x, d, v)));
    // The average spacing is the length over the number of points, 10000 / 500 = 20, not over the
    // 499 gaps; three of these make 60.
    EXPECT_DOUBLE_EQ(g.BinWidth, 60.0);
    EXPECT_EQ(g.BinCols, int(std::ceil(10000.0 / 60.0)) + 1);
    EXPECT_DOUBLE_EQ(g.CellX, 10.0);
    // Nodes sit half a cell before the cell's far edge, so the first lies at minus half of CellX.
    EXPECT_DOUBLE_EQ(g.OriginX, -5.0);

    // 100 nodes over 0..1000: node 0 at -5, node 99 at 985; bins never
    // narrower than a node.
    SectionIdwGridder h;
    IdwSetUp(h, 100, 4, 1, 1, 50);
    ASSERT_TRUE(h.Run(IdwColumns({0.0, 400.0, 1000.0}, {1.0, 2.0, 3.0}, {1.0, 1.0, 1.0})));
    EXPECT_DOUBLE_EQ(h.CellX, 10.0);
    EXPECT_DOUBLE_EQ(h.OriginX, -5.0);
    EXPECT_DOUBLE_EQ(99 * h.CellX + h.OriginX, 985.0);
    EXPECT_DOUBLE_EQ(h.DistMax, 1000.0);
    EXPECT_GE(h.BinWidth, h.CellX);
    // Depths 1 to 3 over 4 rows give 0.5, and the first row lies half a cell above the shallowest
    // point, at 1 - 0.25.
    EXPECT_DOUBLE_EQ(h.CellY, 0.5);
    EXPECT_DOUBLE_EQ(h.OriginY, 0.75);
}

TEST(SectionIdwGridder, NodeOnPointEmptyEllipseAndNearestOfEqualDistances)
{
    // Distances 0, 10, 20, 30, 40 at depths 0 and 100 alternately.
    const std::vector<double> x = {0, 10, 20, 30, 40};
    const std::vector<double> d = {0, 100, 0, 100, 0};
    const std::vector<double> v = {1, 2, 3, 4, 5};
    SectionIdwGridder g;
    // 5 x 2 nodes: CellX 8, OriginX -4; CellY 50, OriginY -25.
    IdwSetUp(g, 5, 2, 1, 1, 50);
    ASSERT_TRUE(g.Run(IdwColumns(x, d, v)));
    // Node (j, i) at (8j - 4, 50i - 25): no node lies on a point, and each
    // ellipse (8 x 50) reaches a few.
    // Node on a data point: a node exactly at distance 20, depth 0.
    g.OriginX = 20.0 - 2 * g.CellX;
    g.OriginY = 0.0;
    // The neighbours at distances 10 and 30 lie beyond the reach of 8, so only the point itself
    // counts. Its zero distance must not lead to a division by zero.
    EXPECT_NEAR(g.NodeValue(2, 0), 3.0, 1e-6);
    // An ellipse that reaches nothing: far below the data.
    g.OriginY = 1000.0;
    EXPECT_EQ(g.NodeValue(2, 0), kIdwNull);

    // MaxPoints 1 takes the nearest point; of two at equal distance the one
    // found first (the lower column of bins).
    SectionIdwGridder h;
    IdwSetUp(h, 10, 2, 5, 5, 1);
    // Cells are 10 by 10, so the ellipse reaches 50 both ways. From the node at 50, depth 10, the
    // points at 40 and 60 are equally far, and those at the ends fall just outside.
    ASSERT_TRUE(h.Run(IdwColumns({0, 40, 60, 100}, {0, 10, 10, 20}, {7, 1, 2, 9})));
    h.OriginX = 50.0;
    h.OriginY = 10.0;
    EXPECT_EQ(h.NodeValue(0, 0), 1.0);
    // One metre off the middle the tie is gone: the nearest point is now 9 against 11 away from
    // the next, or closer still, and the value follows it.
    h.OriginX = 41.0;
    EXPECT_EQ(h.NodeValue(0, 0), 1.0);
    h.OriginX = 59.0;
    EXPECT_EQ(h.NodeValue(0, 0), 2.0);
}

TEST(SectionIdwGridder, MatchesAllPairsSearchOnRandomData)
{
    // The bins must find exactly the points a walk over all of them finds.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    std::uniform_real_distribution<double> value(1.0, 100.0);
    const int n = 150;
    const int levels = 6;
    SectionColumns c;
    c.PointCount = n;
    c.X.resize(n);
    c.Y.assign(n, 5.0);
    for (int i = 0; i < n; ++i)
        c.X[std::size_t(i)] = i * 3.0 + jitter(rng);
    // A null position drops the point at every level, while the null depths set below drop one
    // sample each. That leaves 900 - 6 - 6 = 888 samples.
    c.X[17] = kIdwNull;
    for (int k = 0; k < levels; ++k) {
        std::vector<double> dep(n), val(n);
        for (int i = 0; i < n; ++i) {
            dep[std::size_t(i)] = k * 7.0 + jitter(rng) * 5.0;
            val[std::size_t(i)] = value(rng);
        }
        dep[std::size_t(k * 3)] = kIdwNull;
        c.Depth.push_back(dep);
        c.Color.push_back(val);
    }
    SectionIdwGridder g;
    IdwSetUp(g, 37, 23, 3, 2, 7);
    ASSERT_TRUE(g.Run(c));

    // All data points (distance, depth, value).
    struct P {
        double r, z, v;
    };
    std::vector<P> all;
    for (int k = 0; k < levels; ++k)
        for (int i = 0; i < n; ++i) {
            // Distances come from the gridder itself, so this test checks the search and the
            // weighting, not how distances are measured.
            const double r = g.Distance[std::size_t(i)];
            const double z = c.Depth[std::size_t(k)][std::size_t(i)];
            if (r != kIdwNull && z != kIdwNull)
                all.push_back({r, z, c.Color[std::size_t(k)][std::size_t(i)]});
        }
    int valued = 0;
    for (int i = 0; i < g.YNodeCount; ++i) {
        for (int j = 0; j < g.XNodeCount; ++j) {
            const double xn = j * g.CellX + g.OriginX;
            const double zn = i * g.CellY + g.OriginY;
            const double rx = g.RadiusX * g.CellX;
            const double ry = g.RadiusY * g.CellY;
            std::vector<std::pair<double, double>> in;
            for (const P& p : all) {
                const double dx2 = (xn - p.r) * (xn - p.r);
                const double dz2 = (zn - p.z) * (zn - p.z);
                // A point exactly on the ellipse still counts.
                if (dz2 / (ry * ry) + dx2 / (rx * rx) > 1.0)
                    continue;
                // The floor on the squared distance keeps the weight finite when a node falls on a
                // point.
                in.push_back({std::max(dx2 + dz2, 1e-6), p.v});
            }
            std::sort(in.begin(), in.end());
            // Sorting has put the nearest first, so this keeps the closest MaxPoints. Taking the
            // minimum matters: resizing to a larger count would add false points at distance zero.
            in.resize(std::min<std::size_t>(in.size(), std::size_t(g.MaxPoints)));
            double expected = kIdwNull;
            if (!in.empty()) {
                double sw = 0, swv = 0;
                for (auto& [d2, v] : in) {
                    sw += 1.0 / d2;
                    swv += v / d2;
                }
                // Weighted mean with weights 1 / d2. Values 10 and 20 at squared distances 1 and 4
                // give (10 + 5) / 1.25 = 12.
                expected = swv / sw;
                ++valued;
            }
            if (expected == kIdwNull)
                EXPECT_EQ(g.Node(i, j), kIdwNull) << i << ' ' << j;
            else
                EXPECT_NEAR(g.Node(i, j), expected, 1e-9 * std::abs(expected)) << i << ' ' << j;
        }
    }
    // More than half of the 851 nodes must carry a value, so the comparison cannot pass on nulls
    // alone.
    EXPECT_GT(valued, g.XNodeCount * g.YNodeCount / 2);
}

TEST(SectionIdwGridder, RefusesDegenerateSectionsAndHugeMeshes)
{
    // Set before any message is read, because one is compared below with its English text.
    zr::SetLanguage(1);
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> depth;
        int cols, rows;
        SectionIdwGridder::Status status;
    };
    // One place or one depth leaves a cell size of zero. The huge mesh would need 10,000,000,000
    // nodes, more than a 32-bit int can count, so the product has to be tested in a wider type
    // before any memory is taken.
    const std::vector<Case> cases = {
        {"one place", {5, 5, 5}, {1, 2, 3}, 10, 10, SectionIdwGridder::Status::Degenerate},
        {"one depth", {0, 5, 9}, {4, 4, 4}, 10, 10, SectionIdwGridder::Status::Degenerate},
        {"no data", {kIdwNull, kIdwNull}, {1, 2}, 10, 10, SectionIdwGridder::Status::NoData},
        {"huge mesh", {0, 5, 9}, {1, 2, 3}, 100000, 100000, SectionIdwGridder::Status::MeshTooLarge},
        {"no nodes", {0, 5, 9}, {1, 2, 3}, 0, 10, SectionIdwGridder::Status::BadNodeCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionIdwGridder g;
        IdwSetUp(g, c.cols, c.rows, 1, 1, 50);
        EXPECT_FALSE(g.Run(IdwColumns(c.x, c.depth, std::vector<double>(c.x.size(), 1.0))));
        EXPECT_EQ(g.LastStatus(), c.status);
        EXPECT_TRUE(g.Nodes().empty());
        EXPECT_FALSE(g.Message(QStringLiteral("L7")).isEmpty());
    }
    SectionIdwGridder g;
    IdwSetUp(g, 100000, 100001, 1, 1, 50);
    EXPECT_FALSE(g.Run(IdwColumns({0, 1}, {0, 1}, {1, 1})));
    EXPECT_EQ(g.Message(), QStringLiteral("The mesh spacing is too small, please input a larger value!"));
    // The same gridder is used again after a refusal, so the message must describe the latest run
    // and name the line passed in.
    IdwSetUp(g, 10, 10, 1, 1, 50);
    EXPECT_FALSE(g.Run(IdwColumns({3, 3}, {0, 1}, {1, 1})));
    EXPECT_TRUE(g.Message(QStringLiteral("L7")).contains(QStringLiteral("L7")));
}

TEST(SectionIdwGridder, ReadsTheLineWithTopographyAndCancels)
{
    using namespace secgridtest;
    Columns cols;
    std::vector<Row> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back({double(i), 0.0, 100.0, {10.0, 20.0}, {1.0, 2.0}});
    // This row has no surface height. If its raw depths of 10 and 20 were used instead, ZMin below
    // would be 10 rather than 100 + 10 = 110.
    rows[3].topography = kNull;
    auto db = MakeLineDatabase(rows, 2, cols);
    SectionIdwGridder g;
    g.Line = db->GetLine(0);
    g.XIndex = cols.x;
    g.YIndex = cols.y;
    g.DepthList = cols.depth;
    g.ColorList = cols.value;
    g.OffsetIndex = cols.topography;
    IdwSetUp(g, 19, 10, 2, 2, 50);
    ASSERT_TRUE(g.Run());
    EXPECT_DOUBLE_EQ(g.ZMin, 110.0);
    EXPECT_DOUBLE_EQ(g.ZMax, 120.0);
    EXPECT_DOUBLE_EQ(g.DistMax, 19.0);
    EXPECT_EQ(g.Nodes().size(), 190u);

    // A typed point count far beyond the data reserves nothing for it.
    g.MaxPoints = 2000000000;
    ASSERT_TRUE(g.Run());
    // Cells are 1 by 1 and rows start at 109.5. Row 0 reaches only the depth 110 and row 9, at
    // 118.5, only 120. Row 4, at 113.5, is more than the reach of 2 from both and stays null.
    EXPECT_DOUBLE_EQ(g.Node(0, 9), 1.0);
    EXPECT_DOUBLE_EQ(g.Node(9, 9), 2.0);
    EXPECT_EQ(g.Node(4, 9), g.NullValue);

    int calls = 0;
    // The callback returns false on its first call, and a count of one shows that the run stops
    // there without asking again.
    EXPECT_FALSE(g.Run([&](qint64, qint64) { return ++calls < 1; }));
    EXPECT_EQ(g.LastStatus(), SectionIdwGridder::Status::Cancelled);
    EXPECT_EQ(calls, 1);

    // A missing line is reported as a status of its own, which replaces the cancelled one from the
    // run before.
    g.Line = nullptr;
    EXPECT_FALSE(g.Run());
    EXPECT_EQ(g.LastStatus(), SectionIdwGridder::Status::NoLine);
}
