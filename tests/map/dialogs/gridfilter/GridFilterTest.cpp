// The 2-D filter: separable sums equal the direct window sums, nulls never
// enter a sum, the remainder is input minus filtered, and the two outputs
// are written together or not at all.
#include "map/dialogs/gridfilter/GridFilter.h"

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace {

using zr::GridFilterKind;
using zr::GridFilterParams;
using zr::GridFilterStatus;
using zr::GridGeometry;

// Nulls are matched with exact equality throughout, so this value may be copied but must not be
// recomputed or rounded.
constexpr double kFilterNull = 1.70141e38;

// The null value travels inside the geometry, which is how both the filter and the direct sum
// below learn which nodes to leave out.
GridGeometry FilterGeometry(int cols, int rows)
{
    GridGeometry g;
    g.columns = cols;
    g.rows = rows;
    g.cellWidth = 5.0;
    g.cellHeight = 5.0;
    g.nullValue = kFilterNull;
    return g;
}

// The weighted mean over the valid nodes of the window, summed directly.
std::vector<double> DirectSmooth(const GridGeometry& g, const std::vector<double>& v, const GridFilterParams& p)
{
    // Integer division gives the reach on each side of the centre: a window of 5 gives 2, so
    // offsets run from -2 to 2.
    const int radius = p.window / 2;
    // Starting from nulls means that a skipped node needs no further work: a null centre stays
    // null even when its neighbours are valid.
    std::vector<double> out(v.size(), g.nullValue);
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            if (v[size_t(r * g.columns + c)] == g.nullValue)
                continue;
            // The centre is valid at this point and carries weight 1, so den ends up at 1 or more
            // and the division below cannot be by zero.
            double num = 0, den = 0;
            for (int dr = -radius; dr <= radius; ++dr) {
                for (int dc = -radius; dc <= radius; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    // The window is cut at the edge, not padded or mirrored. A corner node with a
                    // window of 3 therefore sees at most 4 nodes.
                    if (rr < 0 || cc < 0 || rr >= g.rows || cc >= g.columns)
                        continue;
                    const double x = v[size_t(rr * g.columns + cc)];
                    if (x == g.nullValue)
                        continue;
                    double w = 1.0;
                    // With sigma 1.3, a node one step away weighs exp(-1 / 3.38), about 0.744. The
                    // weights need no scaling because den divides it out. The exponent is a sum of
                    // a row part and a column part, so the weight is a product of the two, which
                    // is what lets a filter work in two passes.
                    if (p.kind == GridFilterKind::Gaussian)
                        w = std::exp(-(dr * dr + dc * dc) / (2 * p.sigma * p.sigma));
                    num += w * x;
                    den += w;
                }
            }
            out[size_t(r * g.columns + c)] = num / den;
        }
    }
    return out;
}

TEST(GridFilter, SeparableSumsEqualTheDirectWindowSumsWithNullsLeftOut)
{
    const GridGeometry g = FilterGeometry(23, 17);
    // The fixed seed gives the same numbers on each run, so a failing index can be looked at
    // again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    std::vector<double> v(size_t(g.NodeCount()));
    for (double& x : v)
        x = value(rng);
    // A block of nulls and scattered ones, edges included.
    for (int r = 5; r < 9; ++r)
        for (int c = 6; c < 11; ++c)
            v[size_t(r * g.columns + c)] = kFilterNull;
    // With 23 columns, index 0 is the top left corner, 22 the top right corner and the last index
    // the bottom right corner, while 40 is row 1, column 17.
    for (size_t i : {size_t(0), size_t(40), size_t(g.columns - 1), v.size() - 1})
        v[i] = kFilterNull;

    // The moving average rows carry a sigma only to fill the struct; the direct sum reads it for
    // the Gaussian alone. A window of 31 reaches 15 nodes each way on a grid of 23 by 17, so it is
    // cut at the edges for every node.
    struct Case {
        GridFilterKind kind;
        int window;
        double sigma;
    } cases[] = {{GridFilterKind::MovingAverage, 3, 1.0},
                 {GridFilterKind::MovingAverage, 7, 1.0},
                 {GridFilterKind::Gaussian, 5, 1.3},
                 {GridFilterKind::Gaussian, 31, 4.0}};  // wider than the grid
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.kind) << " window " << k.window);
        GridFilterParams p;
        p.kind = k.kind;
        p.window = k.window;
        p.sigma = k.sigma;
        std::vector<double> filtered, remainder;
        ASSERT_EQ(zr::FilterGrid(g, v, p, {}, filtered, remainder), GridFilterStatus::Done);
        const std::vector<double> expected = DirectSmooth(g, v, p);
        ASSERT_EQ(filtered.size(), v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // Nulls are compared exactly in both outputs. Subtracting null from null would give 0,
            // so the remainder needs the marker written explicitly.
            if (v[i] == kFilterNull) {
                EXPECT_EQ(filtered[i], kFilterNull) << i;
                EXPECT_EQ(remainder[i], kFilterNull) << i;
                continue;
            }
            // The two methods add the same terms in a different order, so they may differ by
            // rounding. The remainder below is a single subtraction and gets the tighter limit.
            EXPECT_NEAR(filtered[i], expected[i], 1e-9) << i;
            EXPECT_NEAR(remainder[i], v[i] - filtered[i], 1e-12) << i;
        }
    }
}

TEST(GridFilter, MovingAverageNextToANullAveragesTheValidNodesOnly)
{
    // 3 x 3 grid, the centre's left neighbour null: the centre's mean is over
    // the eight valid nodes, never over 1.7e38.
    const GridGeometry g = FilterGeometry(3, 3);
    const std::vector<double> v{1, 2, 3, kFilterNull, 5, 6, 7, 8, 9};
    std::vector<double> filtered, remainder;
    // The default parameters are used on purpose: the expected means below hold only for a moving
    // average with a window of 3.
    ASSERT_EQ(zr::FilterGrid(g, v, {}, {}, filtered, remainder), GridFilterStatus::Done);
    // The valid values add up to 41, so the mean is 41 / 8 = 5.125. Dividing by 9 would mean that
    // the null was counted as a node.
    EXPECT_DOUBLE_EQ(filtered[4], (1 + 2 + 3 + 5 + 6 + 7 + 8 + 9) / 8.0);
    EXPECT_DOUBLE_EQ(filtered[0], (1 + 2 + 5) / 3.0);  // corner: null neighbour and the edge left out
    EXPECT_EQ(filtered[3], kFilterNull);
}

TEST(GridFilter, LaplacianUsesTheValidNeighboursAndIsNullWithoutAny)
{
    // v = c^2 + 2 r^2: the five-point Laplacian is 2 + 4 = 6 inside.
    const GridGeometry g = FilterGeometry(5, 4);
    std::vector<double> v(20);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            v[size_t(r * 5 + c)] = c * c + 2.0 * r * r;
    std::vector<double> filtered, remainder;
    GridFilterParams p;
    p.kind = GridFilterKind::Laplacian;
    p.window = 8;  // ignored: the Laplacian's kernel is fixed
    ASSERT_EQ(zr::FilterGrid(g, v, p, {}, filtered, remainder), GridFilterStatus::Done);
    // Node (row 1, column 2) holds 4 + 2 = 6 and its neighbours hold 3, 11, 4 and 12, so the
    // result is 30 - 4 * 6 = 6. The cells are 5 units wide, yet the expected value is not divided
    // by 25: the Laplacian is taken per node step, not per unit of length.
    EXPECT_DOUBLE_EQ(filtered[size_t(1 * 5 + 2)], 6.0);
    EXPECT_DOUBLE_EQ(remainder[size_t(1 * 5 + 2)], v[size_t(1 * 5 + 2)] - 6.0);
    // Corner (0,0): neighbours (1,0) = 1 and (0,1) = 2, so 1 + 2.
    EXPECT_DOUBLE_EQ(filtered[0], 3.0);

    // A valid node whose four neighbours are null has no Laplacian.
    std::vector<double> island(9, kFilterNull);
    island[4] = 5.0;
    // This valid node touches the centre only diagonally, and the five-point kernel does not look
    // at diagonals, so it must not rescue the result.
    island[0] = 1.0;
    ASSERT_EQ(zr::FilterGrid(FilterGeometry(3, 3), island, p, {}, filtered, remainder), GridFilterStatus::Done);
    EXPECT_EQ(filtered[4], kFilterNull);
    EXPECT_EQ(remainder[4], kFilterNull);
}

TEST(GridFilter, RefusesBadParametersAndStopsWhenCancelled)
{
    const GridGeometry g = FilterGeometry(4, 4);
    const std::vector<double> v(16, 1.0);
    // Both outputs start with one element, so finding them empty afterwards proves that a refused
    // call clears them and leaves no stale result.
    std::vector<double> filtered{1}, remainder{1};
    // Adding 2 to the largest window keeps its parity, so an odd limit is exceeded by another odd
    // number and not refused for being even. NaN has its own row because each ordered comparison
    // with it is false, so a plain test for sigma <= 0 would let it through.
    struct Case {
        GridFilterKind kind;
        int window;
        double sigma;
        GridFilterStatus expected;
    } cases[] = {{GridFilterKind::MovingAverage, 4, 1, GridFilterStatus::BadWindow},
                 {GridFilterKind::MovingAverage, 1, 1, GridFilterStatus::BadWindow},
                 {GridFilterKind::MovingAverage, zr::kMaxFilterWindow + 2, 1, GridFilterStatus::BadWindow},
                 {GridFilterKind::Gaussian, 3, 0, GridFilterStatus::BadSigma},
                 {GridFilterKind::Gaussian, 3, std::nan(""), GridFilterStatus::BadSigma}};
    for (const Case& k : cases) {
        GridFilterParams p;
        p.kind = k.kind;
        p.window = k.window;
        p.sigma = k.sigma;
        EXPECT_EQ(zr::FilterGrid(g, v, p, {}, filtered, remainder), k.expected);
        EXPECT_TRUE(filtered.empty() && remainder.empty());
        EXPECT_FALSE(zr::GridFilterStatusMessage(k.expected).isEmpty());
    }
    // Fifteen values for sixteen nodes are reported as Empty, so this status also covers a value
    // count that does not match the geometry.
    EXPECT_EQ(zr::FilterGrid(g, std::vector<double>(15, 1.0), {}, {}, filtered, remainder), GridFilterStatus::Empty);
    int calls = 0;
    // The callback returns true twice and false on the third call. The filter must therefore
    // report progress at least three times on this 4 by 4 grid, and must heed the answer.
    EXPECT_EQ(zr::FilterGrid(g, v, {}, [&](int, int) { return ++calls < 3; }, filtered, remainder),
              GridFilterStatus::Cancelled);
    EXPECT_TRUE(filtered.empty() && remainder.empty());
}

TEST(GridFilter, PairIsWrittenWholeOrNotAtAll)
{
    zrtest::ScratchDir dir;
    const GridGeometry g = FilterGeometry(3, 2);
    // The second set is the first one reversed, so writing either set to the wrong file would
    // show.
    const std::vector<double> a{1, 2, 3, 4, 5, 6}, b{6, 5, 4, 3, 2, 1};
    const QString first = dir.File(QStringLiteral("f.grd"));
    const QString second = dir.File(QStringLiteral("r.grd"));
    QString error;
    ASSERT_TRUE(zr::WriteGridPair(first, a, second, b, g, &error)) << error.toStdString();
    zr::GridRaster read;
    ASSERT_TRUE(zr::ReadGridFile(second, read).Ok());
    EXPECT_EQ(read.values, b);

    // The second target cannot be written (its folder is missing): the first
    // target keeps its old content and no temporary file is left.
    const QString missing = dir.File(QStringLiteral("no/such/r.grd"));
    // The value sets are swapped compared with the first call. If the first file had been replaced
    // it would now hold b, so reading a from it proves that it was left alone.
    EXPECT_FALSE(zr::WriteGridPair(first, b, missing, a, g, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("r.grd")));
    ASSERT_TRUE(zr::ReadGridFile(first, read).Ok());
    EXPECT_EQ(read.values, a);
    // The temporary file lies beside its target under a hidden name, so a leftover would be easy
    // to miss without this check.
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral(".f.grd.part"))));
}

} // namespace
