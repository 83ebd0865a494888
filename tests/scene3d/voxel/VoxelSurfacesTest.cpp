/*
 * Checks how a voxel model takes surfaces and clip shapes from files: clip surfaces, a relief
 * surface, polygon files and elevation ranges. A typical test writes a small text file to a
 * scratch directory, hands its path to a freshly built 4 × 5 × 10 block and compares the nulled
 * layers or the stored per-column surface with values worked out by hand. The stored surfaces are
 * z indices, while the grids hold elevations in metres, so an elevation of 23 turns up as 2.3. The
 * blending test skips the files and fills the arrays itself. Operations overwrite cells, so each
 * case starts from a new block.
 */
#include "TestSupport.h"
#include "VoxelTestSupport.h"
#include "scene3d/voxel/VoxelModel.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <functional>
#include <set>

namespace {

using namespace zr::scene3d::voxel;
using voxeltest::MakeModel;
using voxeltest::WriteFile;

// Grid nodes with this value count as having no elevation. The null surfaces of the clip test and
// the eastern half of the relief test are made with it.
constexpr double kSurferBlank = 1.70141e38;

// A Surfer text grid ("DSAA", southern row first) of nodes every `step`
// from (x0, y0), each node's elevation from z(x, y).
QString SurferGrid(const QString& path, double x0, double y0, double step, int columns, int rows,
                   const std::function<double(double, double)>& z)
{
    // The header gives the positions of the first and last node, not cell edges: six columns from
    // -5 in steps of 10 end at 45. The z range is written as 0 1 whatever z returns, so the tests
    // also need a reader that takes elevations from the nodes alone.
    QString t = QStringLiteral("DSAA\n%1 %2\n%3 %4\n%5 %6\n0 1\n")
                    .arg(columns)
                    .arg(rows)
                    .arg(x0)
                    .arg(x0 + (columns - 1) * step)
                    .arg(y0)
                    .arg(y0 + (rows - 1) * step);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            t += QString::number(z(x0 + c * step, y0 + r * step), 'g', 17) + (c + 1 < columns ? " " : "\n");
    }
    return WriteFile(path, t.toLatin1());
}

// 4 × 5 columns of 10 m, 10 layers of 10 m from z = 0: z index = elevation / 10.
VoxelModel Block()
{
    // The values run from 1 at cell (0, 0, 0) to 17 at (3, 4, 9), so the smallest value left in a
    // model tells which low cells were removed. Per-column arrays are indexed j * 4 + i.
    return MakeModel(4, 5, 10, 10.0, [](int i, int j, int k) { return 1.0 + i + j + k; });
}

// Collects the removed layers of one column. It can take each null as a removal because Block
// fills every cell with a value.
std::set<int> NulledLayers(const VoxelModel& m, int i, int j)
{
    std::set<int> out;
    for (int k = 0; k < m.nz; ++k)
        if (m.GetValue(i, j, k) == kVoxelNull)
            out.insert(k);
    return out;
}

std::set<int> Range(int from, int to) // from … to - 1
{
    std::set<int> s;
    for (int k = from; k < to; ++k)
        s.insert(k);
    return s;
}

TEST(VoxelSurfaces, ClipSurfacesRemoveTheDiscardedSide)
{
    zrtest::ScratchDir dir;
    const auto flat = [&dir](const char* name, double z) {
        // Nodes on the column centres: each column takes its node's value exactly.
        return SurferGrid(dir.File(name), -5, -5, 10, 6, 7, [z](double, double) { return z; });
    };
    // In z indices these are 2.3, 7.5, 3.0, 0 and 50, the last far above the 10 layers. The
    // surface at exactly 3.0 shows what happens when no rounding is involved.
    const QString t23 = flat("t23.grd", 23), t75 = flat("t75.grd", 75), b23 = flat("b23.grd", 23),
                  s30 = flat("s30.grd", 30), b0 = flat("b0.grd", 0), high = flat("high.grd", 500),
                  blank = flat("blank.grd", kSurferBlank);
    struct Case {
        const char* what;
        QString top, bottom;
        int keep;
        std::set<int> removed;
        int mode;
        bool topArray, bottomArray;
    };
    // With two surfaces, keep 0 retains the middle and 1 both ends; with one, 0 retains the lower
    // part and 1 the upper. A cut layer stays, with rounding towards the removed side: in the
    // middle mode a top of 2.3 keeps layers up to 3 and a bottom of 2.3 keeps them from 2. For a
    // single surface, keep decides which array is filled, not the argument that named the file. A
    // null bottom in the both-ends mode still keeps layer 0.
    const Case cases[] = {
        {"Middle: above a top of 2.3", t23, b0, 0, Range(4, 10), kClipBetween, true, true},
        {"Middle: below a bottom of 2.3", high, b23, 0, Range(0, 2), kClipBetween, true, true},
        {"Both Ends: top 7.5, bottom 2.3", t75, b23, 1, Range(4, 7), kClipOutside, true, true},
        {"Both Ends: null top, bottom 2.3", blank, b23, 1, Range(4, 10), kClipOutside, true, true},
        {"Both Ends: both null", blank, blank, 1, Range(1, 10), kClipOutside, true, true},
        {"Middle: both null keeps all", blank, blank, 0, {}, kClipBetween, true, true},
        {"Upper from a top surface of 3.0", s30, "", 1, Range(0, 3), kClipOutside, true, false},
        {"Upper from a bottom surface moves it to the top array", "", s30, 1, Range(0, 3), kClipOutside, true, false},
        {"Lower from a top surface moves it to the bottom array", t23, "", 0, Range(4, 10), kClipOutside, false, true},
        {"Lower from a bottom surface", "", t23, 0, Range(4, 10), kClipOutside, false, true},
        {"a surface above the voxel is clamped to the last layer", high, "", 0, {}, kClipOutside, false, true},
    };
    for (const Case& c : cases) {
        VoxelModel m = Block();
        ASSERT_TRUE(m.SetClipSurfaces(c.keep, c.top, c.bottom)) << c.what;
        EXPECT_TRUE(m.LastError().isEmpty());
        EXPECT_EQ(m.SurfaceMode, c.mode) << c.what;
        // One entry per column, 4 × 5 = 20. The array of an unused side must stay empty, since its
        // size tells whether that surface exists.
        EXPECT_EQ(m.TopClip.size(), c.topArray ? 20u : 0u) << c.what;
        EXPECT_EQ(m.BottomClip.size(), c.bottomArray ? 20u : 0u) << c.what;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(NulledLayers(m, i, j), c.removed) << c.what << " column " << i << "," << j;
    }
    // Entry 7 is column (3, 1). The top at index 50 is stored as 9, the last layer, while the
    // bottom keeps its fraction; only the choice of layers rounds.
    VoxelModel m = Block();
    ASSERT_TRUE(m.SetClipSurfaces(0, high, b23));
    EXPECT_EQ(m.TopClip[7], 9.0);
    EXPECT_DOUBLE_EQ(m.BottomClip[7], 2.3);
    EXPECT_EQ(m.Min, 3); // cells 0 and 1 of column (0, 0) are gone
}

// A failed call must return false, set the message and leave cells, mode and surface arrays
// untouched. The case with a good top and a missing bottom matters most: the first grid loads, yet
// must not be applied before the second has loaded too.
TEST(VoxelSurfaces, FailuresChangeNothing)
{
    zrtest::ScratchDir dir;
    const QString good = SurferGrid(dir.File("g.grd"), 0, 0, 10, 5, 6, [](double, double) { return 35; });
    const QString far = SurferGrid(dir.File("far.grd"), 1000, 0, 10, 3, 3, [](double, double) { return 35; });
    const QString missing = dir.File("missing.grd");
    struct Case {
        const char* what;
        std::function<bool(VoxelModel&)> run;
        QString message;
    };
    const Case cases[] = {
        {"relief from a missing grid", [&](VoxelModel& m) { return m.SetReliefSurface(missing); },
         QStringLiteral("Failed to open grid file %1!").arg(missing)},
        {"relief from a far grid", [&](VoxelModel& m) { return m.SetReliefSurface(far); },
         "3D surface and voxel do not intersect!"},
        {"clip with a missing bottom", [&](VoxelModel& m) { return m.SetClipSurfaces(0, good, missing); },
         QStringLiteral("Failed to open grid file %1!").arg(missing)},
        {"clip with a far top", [&](VoxelModel& m) { return m.SetClipSurfaces(1, far, ""); },
         "3D surface and voxel do not intersect!"},
        {"clip without surfaces", [&](VoxelModel& m) { return m.SetClipSurfaces(0, "", ""); },
         "Please add at least a 3D surface!"},
    };
    for (const Case& c : cases) {
        VoxelModel m = Block();
        // Two entries can't come from a successful clip of 20 columns, so a cleared or rewritten
        // array would show up in the comparison.
        m.TopClip = {1, 2};
        const VoxelModel before = m;
        EXPECT_FALSE(c.run(m)) << c.what;
        EXPECT_EQ(m.LastError(), c.message) << c.what;
        EXPECT_EQ(m.Values, before.Values) << c.what;
        EXPECT_EQ(m.SurfaceMode, before.SurfaceMode) << c.what;
        EXPECT_EQ(m.TopClip, before.TopClip) << c.what;
        EXPECT_EQ(m.Relief, before.Relief) << c.what;
    }
}

TEST(VoxelSurfaces, GridTouchingTheVoxelOverlaps)
{
    zrtest::ScratchDir dir;
    // The grid's last node lies exactly on the voxel's minX (0).
    const QString west = SurferGrid(dir.File("w.grd"), -40, 0, 20, 3, 4, [](double, double) { return 5; });
    VoxelModel m = Block();
    EXPECT_TRUE(m.SetReliefSurface(west));
    EXPECT_EQ(m.SurfaceMode, kReliefSurface);
    // Here the last node is at x = -0.5, half a metre short of the voxel, so the same grid shape
    // no longer overlaps.
    const QString beyond = SurferGrid(dir.File("b.grd"), -40.5, 0, 20, 3, 4, [](double, double) { return 5; });
    VoxelModel n = Block();
    EXPECT_FALSE(n.SetReliefSurface(beyond));
}

TEST(VoxelSurfaces, ReliefAtColumnCentres)
{
    zrtest::ScratchDir dir;
    // A plane sampled at every column centre; east of x = 20 the nodes are
    // blank, so those columns get the relief index 0.
    const QString plane = SurferGrid(dir.File("p.grd"), 0, 0, 5, 9, 11, [](double x, double y) {
        // Nodes lie every 5 m, so each column centre (5, 15, 25, …) falls on a node and the
        // expected elevation is the plane's own formula.
        return x > 20 ? kSurferBlank : 20 + x + 2 * y;
    });
    VoxelModel m = Block();
    const std::vector<double> values = m.Values;
    ASSERT_TRUE(m.SetReliefSurface(plane));
    EXPECT_EQ(m.SurfaceMode, kReliefSurface);
    // Setting a relief stores one index per column and leaves the cells alone, unlike clipping.
    EXPECT_EQ(m.Values, values);
    ASSERT_EQ(m.Relief.size(), 20u);
    // Column (1, 2): centre (15, 25): 20 + 15 + 50 = 85 m, index 8.5.
    EXPECT_NEAR(m.Relief[2 * 4 + 1], 8.5, 1e-9);
    // Column (3, 4) is centred at x = 35: no valid node within two.
    EXPECT_NEAR(m.Relief[4 * 4 + 3], 0.0, 1e-12);
    // Column (2, 4) is centred on a blank node at x = 25, but the valid nodes at x = 20 are one
    // step away and supply a value.
    EXPECT_NE(m.Relief[4 * 4 + 2], 0.0);
    // At a column's exact centre the stored value answers unblended.
    EXPECT_DOUBLE_EQ(m.GetReliefZ(3.5, 4.5), m.IndexToZ(m.Relief[4 * 4 + 3]));
    // GetReliefZ takes positions in columns, not metres, and answers an elevation, although Relief
    // holds z indices: 8.5 is stored, 85 comes back.
    EXPECT_DOUBLE_EQ(m.GetReliefZ(1.5, 2.5), 85);
    // On a corner between four columns of a plane: the plane's elevation.
    EXPECT_NEAR(m.GetReliefZ(1, 2), 20 + 10 + 40, 1e-9);
}

TEST(VoxelSurfaces, SurfaceBlendBetweenColumns)
{
    // With a single row, y = 0.5 lies on the row's centre, so only the position along x changes
    // the blend.
    VoxelModel m = MakeModel(4, 1, 4, 10.0, [](int, int, int) { return 1.0; });
    m.SurfaceMode = kClipBetween;
    // Fractional z indices at the column centres; kVoxelNull: no surface there.
    m.TopClip = {1.0, 2.0, kVoxelNull, 4.0};
    m.BottomClip = {kVoxelNull, kVoxelNull, 0.5, kVoxelNull};
    struct Case {
        const char* what;
        double p, top, bottom;
    };
    // At 1.25 the centres at 0.5 and 1.5 are 7.5 m and 2.5 m away. The weights 1/56.25 and 1/6.25
    // on the values 1 and 2 give 1.9, not the 1.75 of a linear blend. At 2.5 the empty column 2
    // falls back on column 3 alone.
    const Case cases[] = {
        {"a column centre answers unblended", 0.5, 1.0, kVoxelNull},
        {"halfway between two centres", 1.0, 1.5, kVoxelNull},
        {"a column without surface is left out", 2.0, 2.0, 0.5},
        {"at the centre of a column without surface: its neighbour", 2.5, 4.0, 0.5},
        {"a quarter of the way: inverse squared distance", 1.25, (1.0 / 56.25 + 2.0 / 6.25) / (1 / 56.25 + 1 / 6.25),
         kVoxelNull},
        {"before the grid: the first column", -3, 1.0, kVoxelNull},
        {"beyond the grid: the last column", 10, 4.0, kVoxelNull},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(m.GetTopClipZ(c.p, 0.5), c.top, 1e-9) << c.what;
        EXPECT_NEAR(m.GetBottomClipZ(c.p, 0.5), c.bottom, 1e-9) << c.what;
    }
    // The top is capped at nz.
    m.TopClip.assign(4, 7.0);
    // The query caps at nz, here 4, the upper edge of the last layer, whereas SetClipSurfaces
    // stores at most nz - 1.
    EXPECT_EQ(m.GetTopClipZ(1, 0.5), 4.0);
    // Surfaces answer only in their modes.
    m.SurfaceMode = kNoSurface;
    EXPECT_EQ(m.GetTopClipZ(1, 0.5), kVoxelNull);
    EXPECT_EQ(m.GetBottomClipZ(1, 0.5), kVoxelNull);
    // Without a surface the relief answers 0, but the clip surfaces answer null. In relief mode
    // with only null columns, the relief answers null as well.
    EXPECT_EQ(m.GetReliefZ(1, 0.5), 0.0);
    m.SurfaceMode = kReliefSurface;
    m.Relief.assign(4, kVoxelNull);
    EXPECT_EQ(m.GetReliefZ(1, 0.5), kVoxelNull);
}

TEST(VoxelSurfaces, PolygonClipping)
{
    // The file mixes tabs, runs of spaces, both line endings and a name after the polygon number;
    // keep that mixture, as it is part of what is tested. The second polygon lies beyond the 40 ×
    // 50 m block and must not affect it.
    zrtest::ScratchDir dir;
    // Columns of 10 m; the square covers the centres (5, 5) … (15, 25).
    const QString ply = WriteFile(dir.File("a.ply"), "poly 1\r\n0\t0\r\n20 0\r\n20 30\r\n0  30\r\n"
                                                     "poly 2 far\n100 100\n120 100\n120 120\n");
    const QString empty = WriteFile(dir.File("e.ply"), "no polygons here\n");
    const auto inside = [](int i, int j) { return i < 2 && j < 3; };
    struct Case {
        const char* what;
        QString path;
        int removeInside;
        std::function<bool(int, int)> removed;
    };
    // A column goes or stays as a whole, decided by its centre. A file that can't be read acts
    // like one without polygons: the call still returns true, and removing the outside then
    // empties the model.
    const Case cases[] = {
        {"remove inside", ply, 1, inside},
        {"remove outside", ply, 0, [&](int i, int j) { return !inside(i, j); }},
        {"no polygons, remove outside: everything", empty, 0, [](int, int) { return true; }},
        {"no polygons, remove inside: nothing", empty, 1, [](int, int) { return false; }},
        {"unreadable file", dir.File("none.ply"), 0, [](int, int) { return true; }},
    };
    for (const Case& c : cases) {
        VoxelModel m = Block();
        EXPECT_TRUE(m.ClipByPolygonFile(c.removeInside, c.path));
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(NulledLayers(m, i, j), c.removed(i, j) ? Range(0, 10) : std::set<int>{})
                    << c.what << " column " << i << "," << j;
        EXPECT_EQ(m.SurfaceMode, kNoSurface);
    }
}

TEST(VoxelSurfaces, ElevationClipping)
{
    struct Case {
        const char* what;
        int removeInside;
        double low, high;
        std::set<int> removed;
    };
    // Layer centres at 5, 15, … 95.
    const Case cases[] = {
        {"remove inside", 1, 20, 45, Range(2, 5)},
        {"remove outside", 0, 20, 45, [] {
             std::set<int> s = Range(0, 2);
             s.merge(Range(5, 10));
             return s;
         }()},
        {"bounds are inclusive", 1, 15, 25, Range(1, 3)},
        {"a reversed range removes everything outside", 0, 60, 10, Range(0, 10)},
        {"a reversed range has no inside", 1, 60, 10, {}},
    };
    for (const Case& c : cases) {
        VoxelModel m = Block();
        EXPECT_TRUE(m.ClipByElevation(c.removeInside, c.low, c.high));
        // Elevation doesn't depend on the column, so an inner column and a corner stand for the
        // rest.
        EXPECT_EQ(NulledLayers(m, 2, 3), c.removed) << c.what;
        EXPECT_EQ(NulledLayers(m, 0, 0), c.removed) << c.what;
    }
}

} // namespace
