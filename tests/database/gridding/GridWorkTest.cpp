// Points gathered from a line database, the geometry of an extent, and node
// arithmetic of grids.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "database/gridding/ZrGridWork.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace zd = zr::griddlg;
using zr::gridding::DataPoint;

namespace gridworktest {

// Null of the line database. The grid arithmetic tests below use the Surfer null instead; the two
// are separate constants.
constexpr double N = ZR_NULL_VALUE;

// Columns X, Y, a text column, V; one line per entry of `lines` (x, y, v).
struct LineXYV {
    // The three vectors must have equal length: Fill() takes the row count from x and reads that
    // many values from each.
    std::vector<double> x, y, v;
    bool selected = true;
};

// Builds the database the point tests share. Channel indices follow the order of the calls: X 0, Y
// 1, Note 2, V 3, which is why the tests pass 0, 1, 3.
void Fill(ZrDataBase& db, const std::vector<LineXYV>& lines)
{
    db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    // The text column lies between the coordinates and the values, so a reader that counted
    // numeric columns alone would miss V.
    db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
    db.AddChannel(QStringLiteral("V"), ZR_STYLE_NUMERIC);
    for (size_t l = 0; l < lines.size(); ++l) {
        const int n = int(lines[l].x.size());
        const int index = db.AddLine(n, QStringLiteral("Line"), QString::number(10 + l));
        ZrLine* line = db.GetLine(index);
        line->GetChannel(0)->SetChannelData(lines[l].x.data(), n);
        line->GetChannel(1)->SetChannelData(lines[l].y.data(), n);
        line->GetChannel(3)->SetChannelData(lines[l].v.data(), n);
        db.SelectLine(index, lines[l].selected);
    }
    // With several lines the second becomes current, so that the current line cannot be mistaken
    // for the first one.
    db.SetIndex(lines.size() > 1 ? 1 : 0);
}

// Keeps the order of the points, so comparing the result checks the order of lines and rows as
// well as the values.
std::vector<double> Zs(const std::vector<DataPoint>& pts)
{
    std::vector<double> z;
    for (const DataPoint& p : pts)
        z.push_back(p.z);
    return z;
}

} // namespace gridworktest

using namespace gridworktest;

TEST(GridPoints, LinesOfEachScopeWithMissingSamplesSkipped)
{
    ZrDataBase db;
    // Each line loses one row for a different reason: a null X drops 12, a null Y drops 21, and a
    // NaN value drops the last row. NaN equals nothing, so comparing with the null constant would
    // not catch it.
    Fill(db, {
                 {{0, 1, N, 3}, {0, 0, 0, 0}, {10, 11, 12, 13}, true},
                 {{5, 6, 7}, {1, N, 1}, {20, 21, 22}, false},
                 {{8, 9}, {2, 2}, {30, std::numeric_limits<double>::quiet_NaN()}, true},
             });
    struct Case {
        zd::LineScope scope;
        std::vector<double> z;
    };
    // The current line is the second one, which is not selected: Current must ignore the
    // selection, and Selected must leave that line out.
    const Case cases[] = {
        {zd::LineScope::Current, {20, 22}},
        {zd::LineScope::Selected, {10, 11, 13, 30}},
        {zd::LineScope::All, {10, 11, 13, 20, 22, 30}},
    };
    for (const Case& c : cases) {
        std::vector<DataPoint> pts;
        EXPECT_EQ(zd::CollectGridPoints(db, 0, 1, 3, c.scope, pts), zd::CollectStatus::Ok);
        EXPECT_EQ(Zs(pts), c.z) << int(c.scope);
    }
    std::vector<DataPoint> pts;
    ASSERT_EQ(zd::CollectGridPoints(db, 0, 1, 3, zd::LineScope::Current, pts), zd::CollectStatus::Ok);
    // The middle row has a null Y, so the second point is the third row (7, 1). Had the columns
    // been compacted separately, its X would be 6.
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].x, 7.0);
    EXPECT_EQ(pts[1].y, 1.0);
}

TEST(GridPoints, LongLinesAreReadAcrossBlockBoundaries)
{
    // Lengths around the block size: a row lost or doubled at a block edge
    // changes the count or the sum.
    for (int n : {zd::kPointBlock - 1, zd::kPointBlock, zd::kPointBlock + 1, 2 * zd::kPointBlock + 5}) {
        LineXYV line;
        double sum = 0.0;
        long long expected = 0;
        for (int i = 0; i < n; ++i) {
            line.x.push_back(i);
            // Y mirrors X, so the check y = -x below exposes columns that drift apart where blocks
            // meet.
            line.y.push_back(-i);
            // Rows 7, 1007, 2007 and so on are missing. The other values are whole numbers from 0
            // to 96, whose sum a double holds exactly, so it can be compared without tolerance.
            const double v = (i % 1000 == 7) ? N : double(i % 97);
            line.v.push_back(v);
            if (v != N) {
                sum += v;
                ++expected;
            }
        }
        ZrDataBase db;
        Fill(db, {line});
        std::vector<DataPoint> pts;
        // Start at -1, so a callback that was never called cannot pass for one that reported a
        // count.
        long long lastDone = -1, lastTotal = -1;
        ASSERT_EQ(zd::CollectGridPoints(db, 0, 1, 3, zd::LineScope::All, pts,
                                        [&](long long done, long long total) {
                                            lastDone = done;
                                            lastTotal = total;
                                            return true;
                                        }),
                  zd::CollectStatus::Ok);
        EXPECT_EQ((long long)pts.size(), expected) << n;
        double got = 0.0;
        for (const DataPoint& p : pts) {
            got += p.z;
            EXPECT_EQ(p.y, -p.x);
        }
        EXPECT_EQ(got, sum) << n;
        // Progress counts rows read, not points kept: the final figure is n although the null rows
        // gave no point.
        EXPECT_EQ(lastDone, n);
        EXPECT_EQ(lastTotal, n);
    }
}

TEST(GridPoints, BadColumnsAndCancelAddNothing)
{
    ZrDataBase db;
    Fill(db, {{{0, 1}, {0, 1}, {5, 6}, true}});
    // One bad index at each position: -1 for X, 4 for Y, which is one past the last of four
    // channels, and 99 for the values.
    for (auto cols : {std::array{-1, 1, 3}, std::array{0, 4, 3}, std::array{0, 1, 99}}) {
        std::vector<DataPoint> pts;
        EXPECT_EQ(zd::CollectGridPoints(db, cols[0], cols[1], cols[2], zd::LineScope::All, pts),
                  zd::CollectStatus::BadColumn);
        EXPECT_TRUE(pts.empty());
    }
    std::vector<DataPoint> pts;
    // The callback refuses at its first call. Even a line of two rows must ask it, so short
    // surveys can be cancelled too.
    EXPECT_EQ(zd::CollectGridPoints(db, 0, 1, 3, zd::LineScope::All, pts, [](long long, long long) { return false; }),
              zd::CollectStatus::Cancelled);
}

TEST(GridGeometryFromExtent, CoversTheExtentOrRefuses)
{
    struct Case {
        // The members are min X, max X, min Y, max Y and a flag saying whether the extent is
        // valid.
        zd::Extent extent;
        double cell;
        bool ok;
        int columns, rows;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // NaN needs its own cases: comparisons with it are false, so a test such as "cell <= 0" would
    // let it pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Nodes along a side are its length over the cell, rounded up, plus one. For cell 3: 10/3
    // gives 4 steps and 5 columns, 5/3 gives 2 steps and 3 rows. Cell 20 still makes one step each
    // way, hence 2 by 2.
    const Case cases[] = {
        {{0, 10, 0, 5, true}, 1.0, true, 11, 6},
        {{0, 10, 0, 5, true}, 3.0, true, 5, 3},      // last node beyond the edge: 0 3 6 9 12
        {{-5, 5, 100, 100.5, true}, 0.25, true, 41, 3},
        {{0, 10, 0, 5, true}, 20.0, true, 2, 2},
        {{0, 10, 0, 5, true}, 0.0, false, 0, 0},
        {{0, 10, 0, 5, true}, -1.0, false, 0, 0},
        {{0, 10, 0, 5, true}, nan, false, 0, 0},
        {{0, 10, 0, 5, true}, inf, false, 0, 0},
        {{0, 1e12, 0, 1e12, true}, 1e-3, false, 0, 0},  // node count far beyond the limit
        {{0, 1e300, 0, 1e300, true}, 1e-300, false, 0, 0},
        {{0, 10, 3, 3, true}, 1.0, false, 0, 0},     // no height
        {{0, 10, 0, 5, false}, 1.0, false, 0, 0},
        {{0, nan, 0, 5, true}, 1.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        zr::GridGeometry g;
        // A marker no valid geometry has; on refusal it must still be there, which shows that the
        // output was not touched.
        g.columns = -7;
        zd::Message msg;
        const bool ok = zd::MakeGridGeometry(c.extent, c.cell, g, &msg);
        EXPECT_EQ(ok, c.ok) << c.extent.maxX << " " << c.cell;
        if (!ok) {
            EXPECT_EQ(g.columns, -7);
            // Both languages are checked because a refusal carries its text in each.
            EXPECT_FALSE(msg.english.isEmpty());
            EXPECT_FALSE(msg.chinese.isEmpty());
            continue;
        }
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.originX, c.extent.minX);
        EXPECT_EQ(g.originY, c.extent.minY);
        // At least, not equal: with cell 3 the last column lies at 12 for an edge at 10.
        EXPECT_GE(g.NodeX(g.columns - 1), c.extent.maxX);
        // Row 0 is the northern edge although the origin is the lower left corner, so rows count
        // downwards from the top.
        EXPECT_GE(g.RowY(0), c.extent.maxY);
    }
}

TEST(GridGeometryFromExtent, DefaultRadiusIsTheDiagonalRoundedUp)
{
    EXPECT_EQ(zd::DefaultSearchRadius({0, 3, 0, 4, true}), 5.0);
    // The diagonal of a unit square is 1.414..., which goes up to 2.
    EXPECT_EQ(zd::DefaultSearchRadius({0, 1, 0, 1, true}), 2.0);
    // A diagonal below one is not rounded up to 1, which would be twice the size of this area.
    EXPECT_DOUBLE_EQ(zd::DefaultSearchRadius({0, 0.3, 0, 0.4, true}), 0.5);
    // A hundredth of the longer side: 200/100 = 2, not 50/100.
    EXPECT_EQ(zd::DefaultCellSize({0, 200, 0, 50, true}), 2.0);
    // An extent without size would give a cell of 0, which MakeGridGeometry() refuses, so 1 is
    // used instead.
    EXPECT_EQ(zd::DefaultCellSize({0, 0, 0, 0, true}), 1.0);
}

namespace gridworktest {

// The number of values is not checked against the shape, which lets the refusal tests build
// rasters with short buffers.
zr::GridRaster Raster(int cols, int rows, std::vector<double> values, double originX = 0.0, double cell = 1.0)
{
    zr::GridRaster r;
    r.geometry.columns = cols;
    r.geometry.rows = rows;
    r.geometry.originX = originX;
    r.geometry.cellWidth = cell;
    r.geometry.cellHeight = cell;
    r.values = std::move(values);
    return r;
}

} // namespace gridworktest

TEST(GridArithmetic, NullsPropagateAndZeroDivisorGivesNull)
{
    const double G = zr::kSurferNullValue;
    // The last node pairs 1e10 with itself: its sum 2e10 is an ordinary value, but its product
    // 1e20 has to become null.
    const zr::GridRaster a = Raster(3, 2, {1, 2, G, 4, -6, 1e10});
    const zr::GridRaster b = Raster(3, 2, {2, 0, 5, G, 3, 1e10});
    struct Case {
        zd::GridMathOp op;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {zd::GridMathOp::Add, {3, 2, G, G, -3, 2e10}},
        {zd::GridMathOp::Subtract, {-1, 2, G, G, -9, 0}},
        {zd::GridMathOp::Multiply, {2, 0, G, G, -18, G}},  // 1e20 lies beyond the null magnitude
        {zd::GridMathOp::Divide, {0.5, G, G, G, -2, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zd::CombineGrids(a, b, c.op), c.expected) << int(c.op);
}

TEST(GridArithmetic, ConstantOnEitherSide)
{
    const double G = zr::kSurferNullValue;
    const zr::GridRaster a = Raster(2, 2, {1, 0, G, 4});
    // The last argument puts the constant first. Here it is on the right: 1-2 = -1 and 4-2 = 2.
    EXPECT_EQ(zd::CombineWithConstant(a, 2, zd::GridMathOp::Subtract, false), (std::vector<double>{-1, -2, G, 2}));
    EXPECT_EQ(zd::CombineWithConstant(a, 2, zd::GridMathOp::Subtract, true), (std::vector<double>{1, 2, G, -2}));
    // 8/1 = 8 and 8/4 = 2, while the zero node is now the divisor and turns null.
    EXPECT_EQ(zd::CombineWithConstant(a, 8, zd::GridMathOp::Divide, true), (std::vector<double>{8, G, G, 2}));
    // The second node is 0/0, which must give null as well, not NaN.
    EXPECT_EQ(zd::CombineWithConstant(a, 0, zd::GridMathOp::Divide, false), (std::vector<double>{G, G, G, G}));
    EXPECT_EQ(zd::CombineWithConstant(a, 3, zd::GridMathOp::Multiply, false), (std::vector<double>{3, 0, G, 12}));
}

TEST(GridArithmetic, GridsOfOtherNodesOrShortBuffersAreRefused)
{
    const zr::GridRaster a = Raster(3, 2, {1, 2, 3, 4, 5, 6});
    const zr::GridRaster cases[] = {
        Raster(2, 3, {1, 2, 3, 4, 5, 6}),           // same node count, other shape
        Raster(3, 2, {1, 2, 3, 4, 5, 6}, 0.5),      // shifted half a cell
        Raster(3, 2, {1, 2, 3, 4, 5, 6}, 0.0, 2.0), // other cell size
        Raster(3, 2, {1, 2, 3, 4, 5}),              // buffer one short
    };
    for (const zr::GridRaster& b : cases) {
        EXPECT_TRUE(zd::CombineGrids(a, b, zd::GridMathOp::Add).empty());
        // The operands are also swapped, so a short buffer must be noticed on either side. An
        // empty vector is the refusal, as a valid result has one value per node.
        EXPECT_TRUE(zd::CombineGrids(b, a, zd::GridMathOp::Add).empty());
    }
    // A rounding difference far below a cell is the same geometry.
    zr::GridRaster near = a;
    // A billionth of the cell width of 1. Exact comparison would refuse grids whose origins differ
    // only by arithmetic.
    near.geometry.originX += 1e-9;
    EXPECT_TRUE(zd::SameGeometry(a.geometry, near.geometry));
    EXPECT_TRUE(zd::CombineWithConstant(Raster(3, 2, {1, 2}), 1, zd::GridMathOp::Add, false).empty());
}
