// Thick slices: the slab's index ranges and moved grid lines, the skin of
// its valid cells, appending to the caller's lists, the progress and a
// cancel, and the faces of a walk over the whole grid on random slabs.
#include "VoxelTestSupport.h"

#include "scene3d/voxel/VoxelModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace thickslices_test {
namespace {

using namespace zr::scene3d::voxel;
using voxeltest::MakeModel;
using voxeltest::ScriptedProgress;
using List = std::vector<VoxelFaceVertex>;

// Vertices grouped by the axis their faces are perpendicular to, four in a row for each quad. The
// order z, y, x follows the parameters of ExtractThickSlices.
struct Lists {
    List z, y, x;
};

// Runs one slab as a series of its own, step 0 of 1. The lists are appended to, so pass an empty
// Lists unless earlier content should stay.
bool Extract(const VoxelModel& m, const VoxelSlab& s, Lists& l, bool interpolate = false)
{
    return m.ExtractThickSlices(s, interpolate, l.z, l.y, l.x, 0, 1);
}

// The walk over the whole grid, step by step as the operation is described:
// a flag byte per cell of the model, grid lines 0..n with the two moved
// ones, the passes over the ranges, the surface marks over every column,
// the emission in z, y, x order and the relief afterwards.
Lists WholeGridWalk(const VoxelModel& m, const VoxelSlab& slab, bool interpolate)
{
    Lists out;
    const int n[3] = {m.nx, m.ny, m.nz};
    // Slab ends are in cell units along each axis, so 2.5 is the middle of cell 2.
    const double ends[3][2] = {{slab.xStart, slab.xEnd}, {slab.yStart, slab.yEnd}, {slab.zStart, slab.zEnd}};
    std::vector<double> line[3];
    int s[3], e[3];
    for (int a = 0; a < 3; ++a) {
        line[a].resize(std::size_t(n[a]) + 1);
        for (int i = 0; i <= n[a]; ++i)
            line[a][std::size_t(i)] = i;
        s[a] = 0;
        e[a] = n[a] - 1;
        if (ends[a][0] != 0) {
            s[a] = std::clamp(int(std::floor(ends[a][0])), 0, n[a] - 1);
            line[a][std::size_t(s[a])] = ends[a][0];
        }
        if (ends[a][1] != n[a]) {
            e[a] = std::clamp(int(std::ceil(ends[a][1])) - 1, 0, n[a] - 1);
            line[a][std::size_t(e[a]) + 1] = ends[a][1];
        }
        // Equal ends on an inner grid line stop here: 3.0 to 3.0 gives first cell 3 and last cell
        // 2. With 3.4 to 3.4 both are cell 3, and the slab continues with no thickness.
        if (e[a] < s[a])
            return out;
    }
    // Bits 0 to 5 stand for the low and high faces in x, y and z, in that order; 0x40 and 0x80
    // mark the layer where the top or bottom surface cuts the column. A valid cell in the slab
    // starts with all six faces, 0x3F.
    std::vector<std::uint8_t> f(m.CellCount(), 0);
    for (int k = s[2]; k <= e[2]; ++k)
        for (int j = s[1]; j <= e[1]; ++j)
            for (int i = s[0]; i <= e[0]; ++i)
                if (m.Values[m.Index(i, j, k)] != kVoxelNull)
                    f[m.Index(i, j, k)] = 0x3F;
    // Drops the shared face of two neighbours from both cells, but only if both still have it. A
    // null cell has no face bits, so the valid cell beside it keeps its wall.
    auto clear = [&](std::size_t lo, std::size_t hi, int lowBit, int highBit) {
        if ((f[hi] & lowBit) && (f[lo] & highBit)) {
            f[hi] &= std::uint8_t(~lowBit);
            f[lo] &= std::uint8_t(~highBit);
        }
    };
    // The passes stop one short of the last cell, so pairs stay within the slab and the faces on
    // its ends survive even when the model goes on beyond them.
    for (int k = s[2]; k <= e[2]; ++k)
        for (int j = s[1]; j <= e[1]; ++j)
            for (int i = s[0]; i < e[0]; ++i)
                clear(m.Index(i, j, k), m.Index(i + 1, j, k), 0x01, 0x02);
    for (int k = s[2]; k <= e[2]; ++k)
        for (int i = s[0]; i <= e[0]; ++i)
            for (int j = s[1]; j < e[1]; ++j)
                clear(m.Index(i, j, k), m.Index(i, j + 1, k), 0x04, 0x08);
    for (int j = s[1]; j <= e[1]; ++j)
        for (int i = s[0]; i <= e[0]; ++i)
            for (int k = s[2]; k < e[2]; ++k)
                clear(m.Index(i, j, k), m.Index(i, j, k + 1), 0x10, 0x20);
    const std::size_t columns = std::size_t(m.nx) * m.ny;
    const bool clip = m.SurfaceMode == 2 || m.SurfaceMode == 3;
    // A clip surface counts only if it has one entry per column; an empty array switches that side
    // off.
    const bool top = clip && m.TopClip.size() == columns, bottom = clip && m.BottomClip.size() == columns;
    // The marks go to all columns and also to null cells. That adds no faces, since the emission
    // visits only the slab's ranges and looks at bits 0 to 5. A null top moves on to the next
    // column before the bottom is marked.
    if (top || bottom)
        for (int j = 0; j < m.ny; ++j)
            for (int i = 0; i < m.nx; ++i) {
                const std::size_t c = std::size_t(j) * m.nx + i;
                if (top) {
                    const double t = m.TopClip[c];
                    if (t == kVoxelNull)
                        continue;
                    // Picks the outermost layer kept at the surface: for t = 2.3 that is layer 3
                    // in mode 2, where the part below is kept, and layer 2 in mode 3, where the
                    // part above is kept. The bottom rounds the opposite way.
                    const int k = int(m.SurfaceMode == 2 ? std::ceil(t) : std::floor(t));
                    if (k >= 0 && k < m.nz)
                        f[m.Index(i, j, k)] |= 0x40;
                }
                if (bottom && m.BottomClip[c] != kVoxelNull) {
                    const double b = m.BottomClip[c];
                    const int k = int(m.SurfaceMode == 2 ? std::floor(b) : std::ceil(b));
                    if (k >= 0 && k < m.nz)
                        f[m.Index(i, j, k)] |= 0x80;
                }
            }
    // Indexed by face bit, each corner as 0 or 1 steps from the cell's lower grid lines. The
    // results are compared bit for bit in order, so the corner order counts as well as the
    // positions.
    static const int corners[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
    };
    List* lists[6] = {&out.x, &out.x, &out.y, &out.y, &out.z, &out.z};
    for (int k = s[2]; k <= e[2]; ++k)
        for (int j = s[1]; j <= e[1]; ++j)
            for (int i = s[0]; i <= e[0]; ++i) {
                const std::uint8_t bits = f[m.Index(i, j, k)];
                if (bits == 0)
                    continue;
                for (int face = 0; face < 6; ++face) {
                    if (!(bits & (1 << face)))
                        continue;
                    for (const auto& c : corners[face]) {
                        const double x = line[0][std::size_t(i + c[0])], y = line[1][std::size_t(j + c[1])];
                        double z = line[2][std::size_t(k + c[2])];
                        if (clip) {
                            const double T = top ? m.GetTopClipZ(x, y) : kVoxelNull;
                            const double B = bottom ? m.GetBottomClipZ(x, y) : kVoxelNull;
                            // Side faces are cut to the surface at each corner. Mode 2 pulls z
                            // into the span from B to T. Mode 3 with both surfaces pushes a corner
                            // out of the gap to the nearer one, a tie going to T: with B = 2.3, T
                            // = 7.5 and z = 4 the distances are 1.7 and 3.5, so z becomes 2.3.
                            if (face < 4) {
                                if (m.SurfaceMode == 2) {
                                    if (T != kVoxelNull && T < z)
                                        z = T;
                                    if (B != kVoxelNull && B > z)
                                        z = B;
                                } else if (top && bottom) {
                                    if (T != kVoxelNull && B != kVoxelNull && B < z && z < T)
                                        z = std::fabs(T - z) > std::fabs(B - z) ? B : T;
                                } else if (top) {
                                    if (T != kVoxelNull && T > z)
                                        z = T;
                                } else if (B != kVoxelNull && B < z) {
                                    z = B;
                                }
                            } else {
                                // Horizontal faces follow a surface only in the marked cells;
                                // others, such as the walls of a hole, stay on their grid line. If
                                // a cell has both marks, the bottom is applied last and wins.
                                if ((bits & 0x40) && T != kVoxelNull)
                                    z = T;
                                if ((bits & 0x80) && B != kVoxelNull)
                                    z = B;
                            }
                        }
                        VoxelFaceVertex v{float(x), float(y), float(z), 0};
                        // Interpolation uses the coordinates already rounded to float. Passing the
                        // doubles could change the last bits of t and break the exact comparison.
                        const double value = interpolate ? m.InterpolateAt(v.x, v.y, v.z) : m.GetValue(i, j, k);
                        v.t = float(m.GetClassTexCoord(value));
                        lists[face]->push_back(v);
                    }
                }
            }
    // The relief shift comes last, so colours are taken at the position inside the model. Each
    // vertex keeps its distance below the model's top, and that top is placed at the relief
    // elevation r; where r is null the vertex stays put.
    if (m.SurfaceMode == 1)
        for (List* l : {&out.z, &out.y, &out.x})
            for (VoxelFaceVertex& v : *l) {
                const double r = m.GetReliefZ(v.x, v.y);
                if (r != kVoxelNull)
                    v.z = float(m.ZToIndex(r + (m.IndexToZ(v.z) - m.Extent.minZ) - (m.Extent.maxZ - m.Extent.minZ)));
            }
    return out;
}

// Compares raw bytes, stricter than comparing floats: 0.0 and -0.0 differ here. Empty lists return
// early, since their data pointer may be null.
bool SameBits(const List& a, const List& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// Spreads the classes evenly from Min to Max, with one break more than there are colours. The
// range must be up to date first: a model with values 0 to 16 and 4 classes gets the breaks 0, 4,
// 8, 12 and 16.
void SetClasses(VoxelModel& m, int classes)
{
    m.ClassColors.assign(std::size_t(classes), 0x00FF00u);
    m.ClassBreaks.clear();
    for (int c = 0; c <= classes; ++c)
        m.ClassBreaks.push_back(m.Min + (m.Max - m.Min) * c / classes);
}

// A model without nulls, so that only the slab decides which faces appear. The different factors
// per axis make neighbouring cells differ in every direction.
VoxelModel Solid(int nx, int ny, int nz)
{
    VoxelModel m = MakeModel(nx, ny, nz, 10.0, [](int i, int j, int k) { return double(i + 2 * j + 3 * k); });
    SetClasses(m, 4);
    return m;
}

// Returns the distinct positions along one axis. Applied to the list of that axis, it gives the
// planes on which the faces lie.
std::set<float> Coordinates(const List& l, int axis)
{
    std::set<float> s;
    for (const VoxelFaceVertex& v : l)
        s.insert(axis == 0 ? v.x : axis == 1 ? v.y : v.z);
    return s;
}

TEST(VoxelThickSlicesTest, FullSlabGivesTheSixOuterFacesOfTheGrid)
{
    const VoxelModel m = Solid(5, 4, 3);
    Lists l;
    ASSERT_TRUE(Extract(m, VoxelSlab{0, 5, 0, 4, 0, 3}, l));
    // Two sides, four vertices per quad and 4 × 3 cells per side; the other two lists follow the
    // same pattern.
    EXPECT_EQ(l.x.size(), std::size_t(2 * 4 * 4 * 3));
    EXPECT_EQ(l.y.size(), std::size_t(2 * 4 * 5 * 3));
    EXPECT_EQ(l.z.size(), std::size_t(2 * 4 * 5 * 4));
    EXPECT_EQ(Coordinates(l.x, 0), (std::set<float>{0.0f, 5.0f}));
    EXPECT_EQ(Coordinates(l.y, 1), (std::set<float>{0.0f, 4.0f}));
    EXPECT_EQ(Coordinates(l.z, 2), (std::set<float>{0.0f, 3.0f}));
}

// The x-extent of one slab along x over a solid 6 × 2 × 2 grid.
TEST(VoxelThickSlicesTest, SlabEndsMoveTheOutermostGridLines)
{
    struct Case {
        double a, b;
        std::size_t xVertices; // 0: no cell
        std::set<float> xFaces;
        float low, high; // range of every vertex's x
    };
    // Each side has 2 × 2 cells, hence 2 * 4 * 4 vertices. Equal ends at 3.0 select nothing, but
    // at 0 and 6 the clamping leaves the outermost cell, squeezed flat onto the border. Both faces
    // then coincide, so the set holds one position while the count stays the same.
    const Case cases[] = {
        {2.5, 4.5, 2 * 4 * 4, {2.5f, 4.5f}, 2.5f, 4.5f},
        {3.4, 3.4, 2 * 4 * 4, {3.4f}, 3.4f, 3.4f},
        {3.0, 3.0, 0, {}, 0, 0},
        {0.0, 0.0, 2 * 4 * 4, {0.0f}, 0.0f, 0.0f},
        {6.0, 6.0, 2 * 4 * 4, {6.0f}, 6.0f, 6.0f},
        {5.0, 6.0, 2 * 4 * 4, {5.0f, 6.0f}, 5.0f, 6.0f},
        {-3.0, 1.5, 2 * 4 * 4, {-3.0f, 1.5f}, -3.0f, 1.5f},
        {4.5, 2.5, 0, {}, 0, 0},
    };
    const VoxelModel m = Solid(6, 2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " .. " << c.b);
        Lists l;
        // An empty or reversed slab is still a success; false is left for a cancelled run.
        ASSERT_TRUE(Extract(m, VoxelSlab{c.a, c.b, 0, 2, 0, 2}, l));
        EXPECT_EQ(l.x.size(), c.xVertices);
        EXPECT_EQ(Coordinates(l.x, 0), c.xFaces);
        if (c.xVertices == 0) {
            EXPECT_TRUE(l.y.empty() && l.z.empty());
            continue;
        }
        // The y and z faces must shrink with the slab too, so the limits are checked on all three
        // lists.
        for (const List* list : {&l.x, &l.y, &l.z})
            for (const VoxelFaceVertex& v : *list) {
                EXPECT_GE(v.x, c.low);
                EXPECT_LE(v.x, c.high);
            }
    }
}

TEST(VoxelThickSlicesTest, NullCellOpensAHoleAndOnlyTheSkinStays)
{
    VoxelModel m = Solid(3, 3, 3);
    m.Values[m.Index(1, 1, 1)] = kVoxelNull;
    Lists l;
    ASSERT_TRUE(Extract(m, VoxelSlab{0, 3, 0, 3, 0, 3}, l));
    // The outer skin (6 × 9 quads) and the six walls of the hole.
    EXPECT_EQ(l.x.size() + l.y.size() + l.z.size(), std::size_t(4 * (54 + 6)));
}

TEST(VoxelThickSlicesTest, ColourCoordinatesPerCellOrPerVertex)
{
    VoxelModel m = Solid(4, 4, 4);
    // Set after the classes were made from the range 0 to 18, so the breaks don't stretch to cover
    // it. The cell is a corner of the grid, so it has a face in the z list and must show up there
    // as -1.
    m.Values[m.Index(3, 3, 3)] = 1000.0; // beyond every class
    Lists flat, smooth;
    ASSERT_TRUE(Extract(m, VoxelSlab{0, 4, 0, 4, 0, 4}, flat, false));
    ASSERT_TRUE(Extract(m, VoxelSlab{0, 4, 0, 4, 0, 4}, smooth, true));
    bool minusOne = false;
    // Steps quad by quad. Without interpolation the four corners share the value of their cell.
    for (std::size_t q = 0; q < flat.z.size(); q += 4) {
        for (std::size_t c = 1; c < 4; ++c)
            EXPECT_EQ(flat.z[q + c].t, flat.z[q].t);
        minusOne = minusOne || flat.z[q].t == -1.0f;
    }
    EXPECT_TRUE(minusOne);
    bool varies = false;
    for (std::size_t q = 0; q < smooth.z.size(); q += 4)
        for (std::size_t c = 1; c < 4; ++c)
            varies = varies || smooth.z[q + c].t != smooth.z[q].t;
    EXPECT_TRUE(varies);

    // With no classes at all, each vertex gets -1 as its colour coordinate, and the faces are
    // still produced.
    VoxelModel plain = Solid(2, 2, 2);
    plain.ClassColors.clear();
    plain.ClassBreaks.clear();
    Lists none;
    ASSERT_TRUE(Extract(plain, VoxelSlab{0, 2, 0, 2, 0, 2}, none));
    ASSERT_FALSE(none.x.empty());
    for (const VoxelFaceVertex& v : none.x)
        EXPECT_EQ(v.t, -1.0f);
}

TEST(VoxelThickSlicesTest, SlabsAppendToTheListsAndReportTheirStepInTheSeries)
{
    const VoxelModel m = Solid(4, 3, 2);
    Lists one, two, both;
    ASSERT_TRUE(Extract(m, VoxelSlab{0, 1.5, 0, 3, 0, 2}, one));
    ASSERT_TRUE(Extract(m, VoxelSlab{2.5, 4, 0, 3, 0, 2}, two));
    // Created after the two single extractions, so its counters see only the series of two.
    ScriptedProgress progress(0);
    ASSERT_TRUE(m.ExtractThickSlices(VoxelSlab{0, 1.5, 0, 3, 0, 2}, false, both.z, both.y, both.x, 0, 2));
    ASSERT_TRUE(m.ExtractThickSlices(VoxelSlab{2.5, 4, 0, 3, 0, 2}, false, both.z, both.y, both.x, 1, 2));
    // The second slab's vertices must follow the first's unchanged, as if both had been extracted
    // alone and joined.
    List expected = one.x;
    expected.insert(expected.end(), two.x.begin(), two.x.end());
    EXPECT_TRUE(SameBits(both.x, expected));
    EXPECT_EQ(both.z.size(), one.z.size() + two.z.size());
    EXPECT_GT(progress.steps, 0);
    // A successful slab reports steps but doesn't end the progress, so a series can run under one
    // display that its caller closes.
    EXPECT_EQ(progress.ends, 0);
}

TEST(VoxelThickSlicesTest, CancelLeavesTheListsAsTheyWere)
{
    const VoxelModel m = Solid(6, 5, 8);
    Lists l;
    // The lists start out filled by another slab, so a cancel has to cut them back to their former
    // content; clearing them would fail too.
    ASSERT_TRUE(Extract(m, VoxelSlab{0, 2, 0, 5, 0, 8}, l));
    const Lists before = l;
    // Steps 1..8 x pass, 9..16 y pass, 17..21 z pass, 22..29 count, 30.. emission.
    for (int cancelAt : {1, 20, 33, 37}) {
        SCOPED_TRACE(cancelAt);
        ScriptedProgress progress(cancelAt);
        EXPECT_FALSE(m.ExtractThickSlices(VoxelSlab{3, 6, 0, 5, 0, 8}, true, l.z, l.y, l.x, 1, 3));
        // Unlike a successful slab, a cancelled one ends the progress itself, and does so exactly
        // once.
        EXPECT_EQ(progress.ends, 1);
        EXPECT_TRUE(SameBits(l.x, before.x));
        EXPECT_TRUE(SameBits(l.y, before.y));
        EXPECT_TRUE(SameBits(l.z, before.z));
    }
}

// Random models with nulls, every surface mode, random slabs (fractional,
// on grid lines, equal, beyond the grid): the same vertices, bit for bit
// and in the same order, as the walk over the whole grid.
TEST(VoxelThickSlicesTest, SameFacesAsAWalkOverTheWholeGridOnRandomSlabs)
{
    // The fixed seed repeats the same models on each run. Adding or reordering a draw changes all
    // the cases after it.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The mode changes every round and the choice of top, bottom or both every four, so 48 rounds
    // go four times through the 12 combinations.
    for (int round = 0; round < 48; ++round) {
        const int nx = 3 + int(rng() % 6), ny = 3 + int(rng() % 6), nz = 3 + int(rng() % 6);
        VoxelModel m = MakeModel(nx, ny, nz, 25.0, [&](int, int, int) {
            return unit(rng) < 0.2 ? kVoxelNull : 100.0 * unit(rng);
        });
        // Moves the base away from 0, so a mix-up of z index and elevation can't go unnoticed. The
        // extent was computed for the old base and must be renewed, as the relief shift uses it.
        m.z0 = -200;
        m.UpdateExtent();
        SetClasses(m, 5);
        const int mode = round % 4;
        m.SurfaceMode = mode;
        const std::size_t columns = std::size_t(nx) * ny;
        auto surface = [&](double lo, double hi) {
            std::vector<double> s(columns);
            for (double& v : s)
                v = unit(rng) < 0.1 ? kVoxelNull : lo + (hi - lo) * unit(rng);
            return s;
        };
        if (mode == 1)
            m.Relief = surface(50, 150);
        // The top is drawn from the upper half of the layers and the bottom from the lower, so the
        // two never cross.
        if (mode >= 2) {
            const int which = round / 4 % 3; // top, bottom, both
            if (which != 1)
                m.TopClip = surface(nz * 0.5, nz - 1);
            if (which != 0)
                m.BottomClip = surface(0, nz * 0.5);
        }
        // Gives 15 % whole grid lines, 5 % each of -1.5 and n + 0.7, and otherwise a fraction from
        // just below 0 to just above n.
        auto end = [&](int n) {
            const double r = unit(rng);
            if (r < 0.15)
                return double(int(rng() % unsigned(n + 1)));
            if (r < 0.2)
                return -1.5;
            if (r < 0.25)
                return n + 0.7;
            return -0.2 + (n + 0.4) * unit(rng);
        };
        for (int s = 0; s < 6; ++s) {
            VoxelSlab slab;
            double e[6];
            const int n[3] = {nx, ny, nz};
            for (int a = 0; a < 3; ++a) {
                e[2 * a] = end(n[a]);
                // One slab end in ten equals its start, and the maximum keeps the others from
                // being reversed; the reversed case has its own entry in the test of the slab
                // ends.
                e[2 * a + 1] = unit(rng) < 0.1 ? e[2 * a] : std::max(e[2 * a], end(n[a]));
            }
            slab = VoxelSlab{e[0], e[1], e[2], e[3], e[4], e[5]};
            for (bool interpolate : {false, true}) {
                SCOPED_TRACE(testing::Message() << "round " << round << " slab " << s << " interpolate " << interpolate);
                const Lists expected = WholeGridWalk(m, slab, interpolate);
                Lists got;
                ASSERT_TRUE(Extract(m, slab, got, interpolate));
                EXPECT_TRUE(SameBits(got.x, expected.x));
                EXPECT_TRUE(SameBits(got.y, expected.y));
                EXPECT_TRUE(SameBits(got.z, expected.z));
                // The count must agree with the extraction for every slab. It takes no
                // interpolation flag, since that changes colours and not the number of vertices.
                const VoxelFaceCounts counts = m.CountThickSliceVertices(slab);
                EXPECT_EQ(counts.x, got.x.size());
                EXPECT_EQ(counts.y, got.y.size());
                EXPECT_EQ(counts.z, got.z.size());
            }
        }
    }
}

TEST(VoxelThickSlicesTest, ReliefHangsTheSlabFromTheSurface)
{
    VoxelModel m = Solid(2, 2, 3); // z from 0 to 30
    m.SurfaceMode = kReliefSurface;
    m.Relief.assign(4, 50.0); // z index 50: elevation 500
    Lists l;
    ASSERT_TRUE(Extract(m, VoxelSlab{0, 2, 0, 2, 0, 3}, l));
    // The z faces lie at indices 0 and 3 before the shift. With a height of 30 and a relief of 500
    // they move to 500 + 0 - 30 = 470 and 500 + 30 - 30 = 500.
    std::set<float> zs = Coordinates(l.z, 2);
    // The top of the model lands on the relief, the bottom 30 units below.
    EXPECT_EQ(zs, (std::set<float>{float(m.ZToIndex(470.0)), float(m.ZToIndex(500.0))}));
}

} // namespace
} // namespace thickslices_test
