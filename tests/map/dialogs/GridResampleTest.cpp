/*
 * Checks resampling of a grid to a new node spacing: first the size and origin of the new grid,
 * then the node values that three methods give. Sources are filled from formulas, so the expected
 * value at a new node can be computed directly instead of being stored. The origin is the
 * south-west node, but buffers hold the northernmost row first, so indexing in these tests turns
 * the row number round. When a resampling is refused or cancelled, the caller's geometry must stay
 * as it was.
 */
#include "libs/raster/CGrdData.h"
#include "map/dialogs/GridResample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using zr::GridGeometry;
using zr::ResampleMethod;
using zr::ResampleStatus;

// Set as the nodata value of the sources and compared exactly in the results, so the resampled
// values must carry it over unrounded.
constexpr double kNull = 1.70141e38;

// A grid of `columns` x `rows` nodes with origin (x0, y0), cell sizes w and
// h, each node holding f(x, y).
CGrdData MakeGrid(int columns, int rows, double x0, double y0, double w, double h,
                  const std::function<double(double, double)>& f)
{
    CGrdData g;
    g.SetCols(columns);
    g.SetRows(rows);
    g.SetXllCorner(x0);
    g.SetYllCorner(y0);
    g.SetXCellSize(w);
    g.SetYCellSize(h);
    g.SetNodataValue(kNull);
    // Row 0 is the northernmost. With 9 rows of height 10 and y0 = 200, row 0 lies at y = 280 and
    // row 8 at y = 200.
    std::vector<double> v(size_t(columns) * size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            v[size_t(r) * size_t(columns) + size_t(c)] = f(x0 + c * w, y0 + (rows - 1 - r) * h);
    EXPECT_TRUE(g.SetGrdData(std::move(v)));
    return g;
}

// Linear in x and y, so bilinear interpolation reproduces it and the mean of four cell corners
// equals its value at the cell centre.
double Plane(double x, double y)
{
    return 2.0 * x - 3.0 * y + 5.0;
}
// Curved, so interpolation between nodes departs from it. Below it is matched exactly only where a
// method returns a source node's own value.
double Quadratic(double x, double y)
{
    return 0.01 * x * x + 0.02 * y * y - 0.005 * x * y;
}

TEST(GridResampleGeometry, SizesFollowTheRoundedExtent)
{
    // A size is the number of nodes times the cell size, divided by the spacing and rounded. It is
    // not based on columns - 1: 10 columns of width 10 at spacing 40 give 100 / 40 = 2.5, hence 3.
    struct Case {
        int columns, rows;
        double w, h, spacing;
        int wantColumns, wantRows;
    } cases[] = {
        {100, 80, 25, 25, 50, 50, 40},
        {100, 80, 25, 25, 30, 83, 67},   // 83.3 and 66.7, rounded
        {10, 10, 10, 20, 40, 3, 5},      // 2.5 rounds up, 5 stays
        {3, 2, 1, 1, 2.5, 1, 1},         // 1.2 and 0.8
    };
    for (const Case& c : cases) {
        GridGeometry src;
        src.columns = c.columns;
        src.rows = c.rows;
        // The unusual origin and null value make it visible that both are copied from the source,
        // while the cell size becomes the spacing in both directions.
        src.originX = -7.5;
        src.originY = 1200.0;
        src.cellWidth = c.w;
        src.cellHeight = c.h;
        src.nullValue = -9999.0;
        GridGeometry out;
        ASSERT_EQ(zr::ResampledGeometry(src, c.spacing, out), ResampleStatus::Done) << c.spacing;
        EXPECT_EQ(out.columns, c.wantColumns) << c.spacing;
        EXPECT_EQ(out.rows, c.wantRows) << c.spacing;
        EXPECT_EQ(out.originX, -7.5);
        EXPECT_EQ(out.originY, 1200.0);
        EXPECT_EQ(out.cellWidth, c.spacing);
        EXPECT_EQ(out.cellHeight, c.spacing);
        EXPECT_EQ(out.nullValue, -9999.0);
    }
}

TEST(GridResampleGeometry, RefusesSpacingsThatCannotWork)
{
    GridGeometry src;
    src.columns = 4000;
    src.rows = 4000;
    src.cellWidth = 10.0;
    src.cellHeight = 10.0;
    struct Case {
        double spacing;
        ResampleStatus want;
    } cases[] = {
        {0.0, ResampleStatus::BadSpacing},
        {-5.0, ResampleStatus::BadSpacing},
        {std::numeric_limits<double>::quiet_NaN(), ResampleStatus::BadSpacing},
        {std::numeric_limits<double>::infinity(), ResampleStatus::BadSpacing},
        {1e9, ResampleStatus::Empty},          // rounds to zero nodes
        {1e-3, ResampleStatus::TooLarge},      // 4e7 x 4e7 nodes
        {1e-300, ResampleStatus::TooLarge},    // beyond int
        {2.0, ResampleStatus::Done},           // 20000 x 20000 = 4e8 nodes is too many
    };
    // The last case depends on the node limit, so its expected status is worked out from the
    // constant. The index 7 is tied to the position in the table: a case inserted before it has to
    // move the index too.
    cases[7].want = qsizetype(20000) * 20000 > zr::kMaxResampledNodes ? ResampleStatus::TooLarge
                                                                       : ResampleStatus::Done;
    for (const Case& c : cases) {
        GridGeometry out;
        // A marker value that shows whether a refused call wrote to the output geometry.
        out.columns = 123;
        EXPECT_EQ(zr::ResampledGeometry(src, c.spacing, out), c.want) << c.spacing;
        if (c.want != ResampleStatus::Done)
            EXPECT_EQ(out.columns, 123) << "geometry changed on failure";
    }
    GridGeometry empty;
    GridGeometry out;
    // The spacing itself is valid, so the status comes from the default geometry having nothing to
    // resample.
    EXPECT_EQ(zr::ResampledGeometry(empty, 1.0, out), ResampleStatus::Empty);
}

// Every method compared with the source surface at the new nodes: bilinear
// reproduces a plane exactly inside the source; nearest takes the value of
// the nearest source node; inverse distance is exact on source nodes and at
// cell centres of a plane, and never leaves the range of the cell corners.
TEST(GridResample, EachMethodAgreesWithTheSourceSurface)
{
    // At spacing 4 the 11 columns become 110 / 4 = 27.5, rounded to 28. The last new columns then
    // pass the last source node at x = 200, which exercises the null border.
    const double x0 = 100.0, y0 = 200.0, cell = 10.0;
    const int columns = 11, rows = 9;
    for (auto* surface : {&Plane, &Quadratic}) {
        const CGrdData src = MakeGrid(columns, rows, x0, y0, cell, cell, surface);
        for (const ResampleMethod method :
             {ResampleMethod::InverseDistance, ResampleMethod::Bilinear, ResampleMethod::Nearest}) {
            // 4 avoids half-way ties for the nearest node; 5 hits every
            // cell centre.
            for (const double s : {4.0, 5.0}) {
                GridGeometry g;
                std::vector<double> v;
                int steps = 0;
                ASSERT_EQ(zr::ResampleGrid(src, s, method,
                                           [&](int row, int total) {
                                               EXPECT_EQ(row, steps);
                                               // The geometry may still be at its default while the
                                               // callback runs, so the total is compared only when
                                               // g already has rows. The number of steps is checked
                                               // against g.rows after the call.
                                               EXPECT_EQ(total, g.rows == 0 ? total : g.rows);
                                               ++steps;
                                               return true;
                                           },
                                           g, v),
                          ResampleStatus::Done);
                // Guards the direct indexing in the loops below.
                ASSERT_EQ(v.size(), size_t(g.NodeCount()));
                EXPECT_EQ(steps, g.rows);
                for (int i = 0; i < g.rows; ++i) {
                    for (int k = 0; k < g.columns; ++k) {
                        const double x = x0 + k * s;
                        // Turns the buffer row into a position counted from the south: row 0 gets
                        // the largest y.
                        const double y = y0 + (g.rows - 1 - i) * s;
                        const double got = v[size_t(i) * size_t(g.columns) + size_t(k)];
                        // Positions in units of source cells, so whole numbers are source nodes
                        // and halves are cell centres or edges.
                        const double fx = (x - x0) / cell;
                        const double fy = (y - y0) / cell;
                        // Nearest reaches half a cell beyond the last node;
                        // the other two stop at it.
                        const double reach = method == ResampleMethod::Nearest ? 0.5 - 1e-9 : 1e-9;
                        // Only the upper ends are tested, since new nodes start at the source
                        // origin. With spacing 4, column 26 lies at x = 204, or 10.4 cells:
                        // nearest still takes node 10, the other two give null. Column 27, at
                        // 10.8, is null for all three.
                        const bool inside = fx <= columns - 1 + reach && fy <= rows - 1 + reach;
                        SCOPED_TRACE(testing::Message() << "s " << s << " method " << int(method) << " node "
                                                        << k << "," << i);
                        if (!inside) {
                            EXPECT_EQ(got, kNull);
                            continue;
                        }
                        const bool onNode = std::fabs(fx - std::round(fx)) < 1e-12
                                            && std::fabs(fy - std::round(fy)) < 1e-12;
                        switch (method) {
                        case ResampleMethod::Bilinear:
                            // Between nodes the curved surface has no exact bilinear answer, so it
                            // is compared only on source nodes.
                            if (surface == &Plane || onNode)
                                EXPECT_NEAR(got, surface(x, y), 1e-9);
                            break;
                        case ResampleMethod::Nearest:
                            // std::round takes halves away from zero, so with spacing 5 a tie at
                            // 0.5 cells must go to node 1, the eastern or northern neighbour.
                            EXPECT_NEAR(got, surface(x0 + std::round(fx) * cell, y0 + std::round(fy) * cell), 1e-9);
                            break;
                        case ResampleMethod::InverseDistance: {
                            const bool centre = std::fabs(fx - std::floor(fx) - 0.5) < 1e-12
                                                && std::fabs(fy - std::floor(fy) - 0.5) < 1e-12;
                            // At a cell centre the four corners are equally far, so the result is
                            // their mean. For the plane in the first cell the corners are -395,
                            // -375, -425 and -405, with mean -400, which is also its value at
                            // (105, 205).
                            if (onNode || (centre && surface == &Plane)) {
                                EXPECT_NEAR(got, surface(x, y), 1e-9);
                            } else {
                                // The cell whose corners are weighed; on the
                                // last row or column, the one below it.
                                const double cx = x0 + std::min(std::floor(fx), double(columns - 2)) * cell;
                                const double cy = y0 + std::min(std::floor(fy), double(rows - 2)) * cell;
                                const double corners[] = {surface(cx, cy), surface(cx + cell, cy),
                                                          surface(cx, cy + cell), surface(cx + cell, cy + cell)};
                                // Elsewhere only the range is checked: a weighted mean with
                                // positive weights cannot leave the span of its corners.
                                EXPECT_GE(got, *std::min_element(std::begin(corners), std::end(corners)) - 1e-9);
                                EXPECT_LE(got, *std::max_element(std::begin(corners), std::end(corners)) + 1e-9);
                            }
                            break;
                        }
                        }
                    }
                }
            }
        }
    }
}

TEST(GridResample, NullNodesStayNullWhereTheyDecide)
{
    CGrdData src = MakeGrid(5, 5, 0.0, 0.0, 1.0, 1.0, &Plane);
    // Node (2, 2) is null: the nearest lookup there and the bilinear lookup
    // in the four cells around it have no value.
    src.GetOrigData()[2 * 5 + 2] = kNull;
    src.UpdateStatistics();
    GridGeometry g;
    std::vector<double> v;
    ASSERT_EQ(zr::ResampleGrid(src, 0.5, ResampleMethod::Nearest, {}, g, v), ResampleStatus::Done);
    ASSERT_EQ(g.columns, 10);
    ASSERT_EQ(g.rows, 10);
    // x = 2, y = 2 is column 4, row from south 4, buffer row 10 - 1 - 4.
    EXPECT_EQ(v[size_t(5 * 10 + 4)], kNull);
    ASSERT_EQ(zr::ResampleGrid(src, 0.5, ResampleMethod::Bilinear, {}, g, v), ResampleStatus::Done);
    EXPECT_EQ(v[size_t(5 * 10 + 3)], kNull);   // x 1.5, y 2
    // x = 0.5 lies between source columns 0 and 1, away from the null node, so the plane's value
    // must come through untouched.
    EXPECT_NEAR(v[size_t(5 * 10 + 1)], Plane(0.5, 2.0), 1e-12);
    ASSERT_EQ(zr::ResampleGrid(src, 0.5, ResampleMethod::InverseDistance, {}, g, v), ResampleStatus::Done);
    EXPECT_NE(v[size_t(5 * 10 + 3)], kNull);   // the other corners still count
}

TEST(GridResample, CancelStopsAndLeavesNoValues)
{
    const CGrdData src = MakeGrid(20, 20, 0.0, 0.0, 1.0, 1.0, &Plane);
    GridGeometry g;
    // The marker column count and the two old values tell the outcomes apart: cancelling must keep
    // the geometry but empty the vector.
    g.columns = 77;
    std::vector<double> v{1.0, 2.0};
    int calls = 0;
    EXPECT_EQ(zr::ResampleGrid(src, 1.0, ResampleMethod::Bilinear,
                               [&](int row, int) {
                                   ++calls;
                                   // Rows 0, 1 and 2 go on and row 3 asks to stop, which makes
                                   // four calls where a full run would make 20.
                                   return row < 3;
                               },
                               g, v),
              ResampleStatus::Cancelled);
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(g.columns, 77);
}

TEST(GridResample, OutputNameGetsTheGridExtensionOnce)
{
    // The extension is recognised in any letter case and kept as typed, but only at the end of the
    // name and with its dot. So "a.grd.txt" and plain "grd" both get it added.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"result", "result.grd"},   {"result.grd", "result.grd"}, {"RESULT.GRD", "RESULT.GRD"},
        {"a.Grd", "a.Grd"},         {"a.grd.txt", "a.grd.txt.grd"}, {"grd", "grd.grd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::WithGridExtension(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
