/*
 * Checks the grid that holds raster values with row 0 in the north while its origin lies at the
 * south-west node. Grids are filled either directly through Assign, as the helper small does, or
 * from files the tests write into a scratch directory and pass to LoadGridFile. Both ways apply
 * the same null rules, on which the extremes, the sampling and the colour levels depend. Messages
 * and progress hooks are state outside the grid, so the tests clear the message before a load and
 * reset the hooks after it.
 */
#include "map/items/GridMatrix.h"
#include "map/items/ItemsFeedback.h"
#include "TestSupport.h"
#include "libs/raster/GridFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <climits>
#include <cmath>

using namespace zr::items;

namespace {

// The null value handed to Assign and the native files. An ordinary finite number, so it has to be
// recognised by comparison.
constexpr double kMissing = -99999.0;

// 3 columns × 2 rows; row 0 (north) = 1 2 3, row 1 (south) = 4 5 6.
GridMatrix small(double ox = 100, double oy = 200, double cw = 10, double ch = 20)
{
    // A function that returns a value cannot use ASSERT, so a refused Assign is reported here but
    // an empty grid is still returned.
    GridMatrix g;
    EXPECT_TRUE(g.Assign(3, 2, ox, oy, cw, ch, kMissing, {1, 2, 3, 4, 5, 6}));
    return g;
}

} // namespace

// The extremes start the wrong way round, the maximum very low and the minimum very high, so that
// the first valid value replaces both. Sampling an empty grid gives the null value, and asking for
// a row gives an empty one.
TEST(GridMatrix, StartsEmptyWithTheExtremeSentinels)
{
    GridMatrix g;
    EXPECT_EQ(g.Columns(), 0);
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_EQ(g.ZMaximum(), -9999999999.0);
    EXPECT_EQ(g.ZMinimum(), 9999999999.0);
    EXPECT_EQ(g.SampleIdw(0, 0, 2), g.NullValue());
    EXPECT_TRUE(g.Row(0).empty());
}

TEST(GridMatrix, ValueRulesOfAReadDecideNullsAndExtremes)
{
    GridMatrix g;
    // Within the tolerance of 1e-7 yet a different number from the null value, so the test can
    // tell "kept as read" from "replaced by null".
    const double nearNull = kMissing + 5e-8;
    ASSERT_TRUE(g.Assign(3, 2, 0, 0, 1, 1, kMissing, {2e15, -7, nearNull, std::nan(""), 3, 1.70141e38}));
    // Beyond 1e15 (and NaN) become the null value; a value within 1e-7 of
    // the null value stays as read; neither counts for the extremes.
    EXPECT_EQ(g.Row(0)[0], kMissing);
    EXPECT_EQ(g.Row(0)[2], nearNull);
    EXPECT_EQ(g.Row(1)[0], kMissing);
    EXPECT_EQ(g.Row(1)[2], kMissing);
    EXPECT_EQ(g.ZMaximum(), 3);
    EXPECT_EQ(g.ZMinimum(), -7);

    // The Surfer blank is the null value of such grids and stays out of the extremes.
    GridMatrix s;
    ASSERT_TRUE(s.Assign(2, 1, 0, 0, 1, 1, 1.70141e38, {1.70141e38, 4}));
    EXPECT_EQ(s.ZMaximum(), 4);
    EXPECT_EQ(s.ZMinimum(), 4);

    // With no valid value the extremes keep their starting figures, so a maximum below the minimum
    // is the sign of a grid without data.
    GridMatrix allNull;
    ASSERT_TRUE(allNull.Assign(2, 2, 0, 0, 1, 1, kMissing, {kMissing, kMissing, 5e15, kMissing}));
    EXPECT_EQ(allNull.ZMaximum(), -9999999999.0);
    EXPECT_EQ(allNull.ZMinimum(), 9999999999.0);
}

// A refused Assign must leave the old grid whole, as the checks on the 3 by 2 grid show. Comparing
// the product with the number of values is not enough: -1 times -4 is 4 and matches four values, 0
// times 3 matches an empty list, and INT_MAX squared wraps to 1 in 32 bits, which would match the
// single value given.
TEST(GridMatrix, SizesThatDoNotMatchTheValuesAreRefused)
{
    GridMatrix g = small();
    EXPECT_FALSE(g.Assign(2, 2, 0, 0, 1, 1, kMissing, {1, 2, 3}));
    EXPECT_FALSE(g.Assign(-1, -4, 0, 0, 1, 1, kMissing, {1, 2, 3, 4}));
    EXPECT_FALSE(g.Assign(0, 3, 0, 0, 1, 1, kMissing, {}));
    EXPECT_FALSE(g.Assign(INT_MAX, INT_MAX, 0, 0, 1, 1, kMissing, {1}));
    EXPECT_EQ(g.Columns(), 3);
    EXPECT_EQ(g.Row(1)[2], 6);
    g.Free();
    EXPECT_EQ(g.Columns(), 0);
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_EQ(g.ZMaximum(), 6); // the extremes outlive Free
}

// The limit of 1e15 itself is still valid, in both signs only what lies beyond it is not. This
// check is stricter about the null value than the extremes are: a number 1e-9 away from null is
// valid here, though the extremes leave it out.
TEST(GridMatrix, ValidValues)
{
    const GridMatrix g = small();
    EXPECT_FALSE(g.IsValidValue(kMissing));
    EXPECT_FALSE(g.IsValidValue(-1e16));
    EXPECT_FALSE(g.IsValidValue(std::nan("")));
    EXPECT_TRUE(g.IsValidValue(1e15));
    EXPECT_TRUE(g.IsValidValue(kMissing + 1e-9)); // only the null value itself
}

TEST(GridMatrix, SamplesByInverseDistanceWithRowZeroNorth)
{
    const GridMatrix g = small(); // nodes at x 100,110,120 and y 200 (south), 220 (north)
    struct Case {
        const char* name;
        double x, y;
        int radius;
        double want;
    };
    // Marks the case whose expected value is worked out after the loop. It must be skipped there,
    // because a comparison with NaN can never succeed.
    const double nan = std::nan("");
    // Positions count in cells from the south-west node. x = 95 is -0.5 cells and still belongs to
    // column 0, while x = 90 is a full cell out and gives null; y = 241 is 2.05 rows up and past
    // the two rows. The far position and the radius INT_MAX do not fit int arithmetic, so they
    // must be limited before any index is formed. On a node its own value comes back without
    // weighting.
    const Case cases[] = {
        {"south-west node", 100, 200, 2, 4},
        {"north-west node", 100, 220, 2, 1},
        {"north-east node", 120, 220, 0, 3},
        {"between two nodes", 105, 200, 0, 4},      // window is the one node of its cell
        {"halfway, two nodes", 105, 200, 1, nan},   // checked below
        {"half a cell west samples column 0", 95, 200, 0, 4},
        {"one cell west is outside", 90, 200, 2, kMissing},
        {"north of the last row", 100, 241, 2, kMissing},
        {"negative radius", 105, 205, -1, kMissing},
        {"far away", 1e300, 200, 2, kMissing},
        {"huge radius", 100, 200, INT_MAX, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::isnan(c.want))
            continue;
        EXPECT_DOUBLE_EQ(g.SampleIdw(c.x, c.y, c.radius), c.want);
    }
    // Halfway between (100,200)=4 and (110,200)=5 with the north row in the
    // window: weights by 1/d².
    const double d2near = 25.0, d2far = 25.0 + 400.0;
    const double want = (4 / d2near + 5 / d2near + 1 / d2far + 2 / d2far) / (2 / d2near + 2 / d2far);
    EXPECT_NEAR(g.SampleIdw(105, 200, 1), want, 1e-12);
}

TEST(GridMatrix, SamplingSkipsNullsAndGivesNullWhenNothingIsLeft)
{
    GridMatrix g;
    // The last of the nine values is the only valid one. Row 2 is the southern row, so the 8 lies
    // at (2, 0), two columns east of the sampled cell, and a radius of 1 does not reach it.
    ASSERT_TRUE(g.Assign(3, 3, 0, 0, 1, 1, kMissing, {kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, 8}));
    EXPECT_EQ(g.SampleIdw(0.2, 0.2, 0), kMissing);  // only the south-west node, null
    EXPECT_EQ(g.SampleIdw(0.2, 0.2, 1), kMissing);  // still only nulls
    EXPECT_EQ(g.SampleIdw(0.2, 0.2, 2), 8);      // the one valid node, south-east
    GridMatrix flat;
    ASSERT_TRUE(flat.Assign(2, 1, 0, 0, 0, 0, kMissing, {1, 2})); // zero spacing: nothing to locate
    EXPECT_EQ(flat.SampleIdw(0, 0, 1), kMissing);
}

// A template with n colours gives n + 1 levels, from the minimum to the maximum. Mode 0 spaces
// them evenly by value; mode 1 spaces them evenly through the sorted valid values, so that each
// colour covers about the same number of nodes.
TEST(GridMatrix, ColourLevelsForTemplatesOfAnySize)
{
    zrtest::ScratchDir dir;
    // The file object closes when the lambda returns, so the text is on disk before the grid reads
    // it.
    const auto write = [&dir](const char* name, const QByteArray& text) {
        QFile f(dir.File(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString two = write("two.tbl", "red green blue\n255 0 0\n0 0 255\n");
    const QString none = write("none.tbl", "red green blue\n");
    const QString one = write("one.tbl", "red green blue\n1 2 3\n");

    GridMatrix g;
    ASSERT_TRUE(g.Assign(3, 2, 0, 0, 1, 1, kMissing, {0, 10, kMissing, 4, 6, 2}));
    std::vector<ColorRef> colours;
    std::vector<double> levels;
    EXPECT_TRUE(g.MakeColorLevels(0, two, colours, levels));
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_EQ(levels, (std::vector<double>{0, 5, 10}));

    EXPECT_TRUE(g.MakeColorLevels(1, two, colours, levels));
    // Five valid values over two colours give the step 5 / 2 = 2.5, cut to index 2, which holds 4.
    EXPECT_EQ(levels, (std::vector<double>{0, 4, 10})); // sorted 0 2 4 6 10, step 2.5

    // With no colour or a single one there is nothing to divide, and both modes fall back to the
    // two extremes. A division by the colour count or by one less would show up as a level that is
    // not finite.
    for (const QString& path : {none, one}) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << path.toStdString() << " mode " << mode);
            EXPECT_TRUE(g.MakeColorLevels(mode, path, colours, levels));
            EXPECT_EQ(levels, (std::vector<double>{0, 10}));
            for (double v : levels)
                EXPECT_TRUE(std::isfinite(v));
        }
    }
    // Recognisable values that an unknown mode must leave untouched, even though the call reports
    // success.
    colours = {7};
    levels = {8};
    EXPECT_TRUE(g.MakeColorLevels(5, two, colours, levels));
    EXPECT_EQ(colours, std::vector<ColorRef>{7});
    EXPECT_EQ(levels, std::vector<double>{8});
}

// A file that cannot be opened costs the grid nothing, whereas a load that fails while reading
// leaves it empty. The message is cleared first, so that one left by an earlier call cannot
// satisfy the check.
TEST(GridMatrix, AFileThatCannotBeReadLeavesTheGridAsItWas)
{
    GridMatrix g = small();
    ClearLastMessage();
    EXPECT_EQ(g.LoadGridFile(QStringLiteral("/nonexistent/folder/a.grd"), 1), 0);
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(g.Columns(), 3);
    EXPECT_EQ(g.Row(0)[0], 1);
}

TEST(GridMatrix, LoadingEndsTheProgressDisplayOnlyWhenAsked)
{
    QString title;
    int ends = 0;
    // The second argument of LoadGridFile decides whether the display is ended: 0 leaves it open
    // even though the load failed, 1 ends it. The title is set in either case, before the missing
    // file matters.
    ProgressHooks hooks;
    hooks.setTitle = [&title](const QString& t) { title = t; };
    hooks.end = [&ends] { ++ends; };
    SetProgressHooks(hooks);
    GridMatrix g;
    EXPECT_EQ(g.LoadGridFile(QStringLiteral("/nonexistent/a.grd"), 0), 0);
    EXPECT_EQ(title, QStringLiteral("Load Grd File..."));
    EXPECT_EQ(ends, 0); // left open for the tracer that follows
    EXPECT_EQ(g.LoadGridFile(QStringLiteral("/nonexistent/a.grd"), 1), 0);
    EXPECT_EQ(ends, 1);
    // The hooks refer to local variables of this test and must be gone before it returns.
    SetProgressHooks({});
}

namespace {
QString writeBytes(const zrtest::ScratchDir& dir, const char* name, const QByteArray& bytes)
{
    QFile f(dir.File(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}
} // namespace

TEST(GridMatrix, LoadsFilesWithRowZeroNorthAndItsOwnNullRules)
{
    zrtest::ScratchDir dir;
    zr::GridGeometry geometry;
    geometry.columns = 3;
    geometry.rows = 2;
    geometry.originX = 10;
    geometry.originY = 20;
    geometry.cellWidth = 5;
    geometry.cellHeight = 7;
    geometry.nullValue = kMissing;
    // Written north row first. The 2e15 must come back as null and stay out of the extremes, which
    // leaves 4 as the maximum.
    const std::vector<double> values{1, 2e15, 3, 4, kMissing, -6};
    const QString native = dir.File(QStringLiteral("a.grd"));
    ASSERT_TRUE(zr::WriteNativeGrid(native, geometry, values));

    GridMatrix g;
    ASSERT_EQ(g.LoadGridFile(native, 1), 1);
    EXPECT_EQ(g.Columns(), 3);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.CellHeight(), 7);
    EXPECT_EQ(g.NullValue(), kMissing);
    EXPECT_EQ(std::vector<double>(g.Row(0).begin(), g.Row(0).end()), (std::vector<double>{1, kMissing, 3}));
    EXPECT_EQ(std::vector<double>(g.Row(1).begin(), g.Row(1).end()), (std::vector<double>{4, kMissing, -6}));
    EXPECT_EQ(g.ZMaximum(), 4);
    EXPECT_EQ(g.ZMinimum(), -6);
    // y = 27 is the origin 20 plus one cell height of 7, which is row 0 in a grid of two rows.
    EXPECT_EQ(g.SampleIdw(10, 27, 0), 1); // the north-west node

    // Surfer text grids store the southern row first.
    const QString surfer = writeBytes(dir, "s.grd", "DSAA\n3 2\n0 20\n0 10\n0 0\n1 2 3\n4 5 6\n");
    GridMatrix s;
    ASSERT_EQ(s.LoadGridFile(surfer, 1), 1);
    // The header gives x from 0 to 20 for three columns, so a cell is 20 / (3 - 1) = 10 wide. Its
    // z range reads 0 to 0, and the extremes below come from the values instead.
    EXPECT_EQ(s.CellWidth(), 10);
    EXPECT_EQ(std::vector<double>(s.Row(1).begin(), s.Row(1).end()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(s.ZMaximum(), 6);
    EXPECT_EQ(s.ZMinimum(), 1);
}

TEST(GridMatrix, DamagedOrCancelledLoadsLeaveAnEmptyGrid)
{
    zrtest::ScratchDir dir;
    // A Surfer text grid claiming far more values than it holds.
    const QString damaged = writeBytes(dir, "d.grd", "DSAA\n30000 30000\n0 1\n0 1\n0 0\n1 2 3\n");
    // Starts filled, so that the zero sizes after the load show the old content was dropped and
    // not merely that nothing was read.
    GridMatrix g = small();
    ClearLastMessage();
    EXPECT_EQ(g.LoadGridFile(damaged, 1), 0);
    EXPECT_EQ(g.Columns(), 0);
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_TRUE(g.IsEmpty());
    EXPECT_FALSE(LastMessage().isEmpty());

    const QString good = writeBytes(dir, "g.grd", "DSAA\n3 2\n0 20\n0 10\n0 0\n1 2 3\n4 5 6\n");
    ProgressHooks hooks;
    // A step that returns true asks for a cancel.
    hooks.step = [](int, int n) { return n == 100; }; // the opening step passes, the rows cancel
    SetProgressHooks(hooks);
    GridMatrix c = small();
    EXPECT_EQ(c.LoadGridFile(good, 1), 0);
    // The hooks are shared by all grids; left in place, this one would cancel loads in later
    // tests.
    SetProgressHooks({});
    EXPECT_EQ(c.Columns(), 0);
    EXPECT_TRUE(c.IsEmpty());
}

TEST(GridMatrix, DisjointAreasReachOneCellBeyondTheLastNode)
{
    // A: 3 × 2 nodes from (100, 200), cells 10 × 20: its area is
    // [100, 130] × [200, 240] although its last node lies at (120, 220).
    const GridMatrix a = small();
    struct Case {
        const char* what;
        double ox, oy;
        bool disjoint;
    };
    // The second grid has the same size, 30 by 40, and only its origin moves. Edges that merely
    // touch do not count as disjoint: from x = 70 it ends at 100, exactly where the first begins.
    // At (115, 230) no node row of one falls within the node rows of the other, yet the areas
    // overlap up to y = 240.
    const Case cases[] = {
        {"same place", 100, 200, false},
        {"starts exactly at the east end", 130, 200, false},
        {"starts just past the east end", 130.001, 200, true},
        {"starts exactly at the north end", 100, 240, false},
        {"starts just past the north end", 100, 240.5, true},
        {"partly overlapping", 115, 230, false},
        {"entirely east", 500, 200, true},
        {"entirely south-west", 50, 100, true},
        {"ends exactly at the west origin", 70, 200, false},
        {"touches only at a corner", 130, 240, false},
    };
    for (const Case& c : cases) {
        const GridMatrix b = small(c.ox, c.oy);
        EXPECT_EQ(a.IsDisjoint(b), c.disjoint) << c.what;
        EXPECT_EQ(b.IsDisjoint(a), c.disjoint) << c.what << " (the other way round)";
    }
}

TEST(GridMatrix, NativeHeaderFiguresAndBlankFlag)
{
    zrtest::ScratchDir dir;
    zr::GridGeometry geometry;
    geometry.columns = 2;
    geometry.rows = 2;
    geometry.cellWidth = 1;
    geometry.cellHeight = 1;
    geometry.nullValue = kMissing;
    const QString withBlank = dir.File(QStringLiteral("b.grd"));
    ASSERT_TRUE(zr::WriteNativeGrid(withBlank, geometry, std::vector<double>{1, 2, kMissing, 6}));
    const QString full = dir.File(QStringLiteral("f.grd"));
    ASSERT_TRUE(zr::WriteNativeGrid(full, geometry, std::vector<double>{1, 2, 3, 6}));

    GridMatrix g;
    ASSERT_EQ(g.LoadGridFile(withBlank, 1), 1);
    // The blank is left out: 1, 2 and 6 have the mean 3 and squared deviations 4 + 1 + 9 = 14.
    // Divided by 3 - 1 this gives 7, so the deviation is that of a sample and not 14 / 3.
    EXPECT_EQ(g.HeaderValidCount(), 3);
    EXPECT_DOUBLE_EQ(g.HeaderMean(), 3.0);
    EXPECT_NEAR(g.HeaderStdDev(), std::sqrt(7.0), 1e-12);
    EXPECT_TRUE(g.HasBlank());
    GridMatrix f;
    ASSERT_EQ(f.LoadGridFile(full, 1), 1);
    EXPECT_EQ(f.HeaderValidCount(), 4);
    EXPECT_FALSE(f.HasBlank());

    // Arc ASCII grids learn their blanks from the values; Surfer grids never set the flag.
    const QString arc = writeBytes(dir, "a.grd",
                                   "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9\n1 -9\n");
    GridMatrix a;
    ASSERT_EQ(a.LoadGridFile(arc, 1), 1);
    EXPECT_TRUE(a.HasBlank());
    // The header figures stay at 0 for this format although the grid holds one valid value, so a
    // count of 0 does not mean an empty grid.
    EXPECT_EQ(a.HeaderValidCount(), 0);
    const QString surfer = writeBytes(dir, "s.grd", "DSAA\n2 2\n0 1\n0 1\n0 0\n1 1.70141e38\n3 4\n");
    GridMatrix s;
    ASSERT_EQ(s.LoadGridFile(surfer, 1), 1);
    EXPECT_FALSE(s.HasBlank());
}
