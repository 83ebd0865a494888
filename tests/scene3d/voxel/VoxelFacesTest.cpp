#include "VoxelTestSupport.h"
#include "scene3d/voxel/VoxelModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

using namespace zr::scene3d::voxel;
using voxeltest::MakeModel;
using Cell = std::array<int, 3>;

struct Skin {
    std::vector<VoxelFaceVertex> z, y, x;
    VoxelFaceFlags flags;
    bool ok = false;
};

Skin Extract(const VoxelModel& m, const std::vector<Cell>& selected, bool smoothing = false)
{
    Skin s;
    s.flags.assign(m.CellCount(), 0);
    for (const Cell& c : selected)
        s.flags[m.Index(c[0], c[1], c[2])] = kFaceAll;
    s.ok = m.ExtractBoundaryFaces(s.flags, smoothing, s.z, s.y, s.x);
    return s;
}

std::vector<std::array<float, 3>> Positions(const std::vector<VoxelFaceVertex>& v, std::size_t from, std::size_t n)
{
    std::vector<std::array<float, 3>> out;
    for (std::size_t i = from; i < from + n && i < v.size(); ++i)
        out.push_back({v[i].x, v[i].y, v[i].z});
    return out;
}

TEST(VoxelFaces, VisibleFacesOfASelection)
{
    const VoxelModel m = MakeModel(3, 3, 3, 1.0, [](int, int, int) { return 1.0; });
    std::vector<Cell> all;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                all.push_back({i, j, k});
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        std::size_t x, y, z; // vertices per array
    };
    const Case cases[] = {
        {"one cell: six quads", {{1, 1, 1}}, 8, 8, 8},
        {"two neighbours along x: ten quads", {{0, 1, 1}, {1, 1, 1}}, 8, 16, 16},
        {"two neighbours along y", {{1, 0, 1}, {1, 1, 1}}, 16, 8, 16},
        {"two neighbours along z", {{1, 1, 0}, {1, 1, 1}}, 16, 16, 8},
        {"cells sharing an edge only share no face", {{0, 0, 0}, {1, 1, 0}}, 16, 16, 16},
        {"a border cell keeps its outer faces", {{0, 0, 0}}, 8, 8, 8},
        {"the whole block: its outer skin", all, 72, 72, 72},
        {"nothing selected", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Skin s = Extract(m, c.cells);
        ASSERT_TRUE(s.ok) << c.what;
        EXPECT_EQ(s.x.size(), c.x) << c.what;
        EXPECT_EQ(s.y.size(), c.y) << c.what;
        EXPECT_EQ(s.z.size(), c.z) << c.what;
        // One reservation with the exact counts.
        EXPECT_EQ(s.x.capacity(), c.x) << c.what;
        EXPECT_EQ(s.z.capacity(), c.z) << c.what;
    }
    // An axis of one cell has no pairs to share.
    const VoxelModel thin = MakeModel(1, 2, 2, 1.0, [](int, int, int) { return 1.0; });
    const Skin t = Extract(thin, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}});
    EXPECT_EQ(t.x.size(), 4u * 8);
    EXPECT_EQ(t.y.size(), 4u * 4);
    EXPECT_EQ(t.z.size(), 4u * 4);
}

TEST(VoxelFaces, CornerOrderAndSharedBits)
{
    const VoxelModel m = MakeModel(3, 2, 2, 1.0, [](int, int, int) { return 1.0; });
    const Skin s = Extract(m, {{0, 1, 1}, {1, 1, 1}});
    using P = std::vector<std::array<float, 3>>;
    // x: the low face of cell (0, 1, 1), then the high face of cell (1, 1, 1).
    EXPECT_EQ(Positions(s.x, 0, 4), (P{{0, 1, 1}, {0, 2, 1}, {0, 2, 2}, {0, 1, 2}}));
    EXPECT_EQ(Positions(s.x, 4, 4), (P{{2, 1, 1}, {2, 2, 1}, {2, 2, 2}, {2, 1, 2}}));
    // y and z: cell by cell, low side before high side.
    EXPECT_EQ(Positions(s.y, 0, 4), (P{{0, 1, 1}, {0, 1, 2}, {1, 1, 2}, {1, 1, 1}}));
    EXPECT_EQ(Positions(s.y, 4, 4), (P{{0, 2, 1}, {0, 2, 2}, {1, 2, 2}, {1, 2, 1}}));
    EXPECT_EQ(Positions(s.y, 8, 4), (P{{1, 1, 1}, {1, 1, 2}, {2, 1, 2}, {2, 1, 1}}));
    EXPECT_EQ(Positions(s.z, 0, 4), (P{{0, 1, 1}, {1, 1, 1}, {1, 2, 1}, {0, 2, 1}}));
    EXPECT_EQ(Positions(s.z, 4, 4), (P{{0, 1, 2}, {1, 1, 2}, {1, 2, 2}, {0, 2, 2}}));
    // The touching faces are cleared in the flags.
    EXPECT_EQ(s.flags[m.Index(0, 1, 1)], kFaceAll & ~kFaceHighX);
    EXPECT_EQ(s.flags[m.Index(1, 1, 1)], kFaceAll & ~kFaceLowX);
    EXPECT_EQ(s.flags[m.Index(2, 1, 1)], 0);

    VoxelFaceFlags wrong(3, kFaceAll);
    std::vector<VoxelFaceVertex> z{{1, 2, 3, 4}}, y, x;
    EXPECT_FALSE(m.ExtractBoundaryFaces(wrong, false, z, y, x));
    EXPECT_EQ(z.size(), 1u);
}

TEST(VoxelFaces, ColourCoordinates)
{
    // Values 1 + i + 2j + 4k over 2 × 2 × 2 cells; the last cell null.
    VoxelModel m = MakeModel(2, 2, 2, 1.0, [](int i, int j, int k) { return 1.0 + i + 2 * j + 4 * k; });
    m.ClassColors = {0xFF, 0xFF00, 0xFF0000, 0xFFFFFF};
    m.ClassBreaks = {0, 2, 4.4, 4.6, 9};
    struct Case {
        const char* what;
        bool smoothing;
        bool lastNull;
        float lowCorner, highCorner; // t at (0,0,0) and (1,1,1) of cell (0,0,0)
    };
    const Case cases[] = {
        {"the cell's own value at every corner", false, false, 0.125f, 0.125f},
        // The grid's corner: the cell itself counted eight times.
        // The inner corner: the mean of all eight cells, 4.5.
        {"smoothing", true, false, 0.125f, 0.625f},
        // A null neighbour is left out: (1 + … + 7) / 7 = 4.
        {"smoothing without the null cell", true, true, 0.125f, 0.375f},
    };
    for (const Case& c : cases) {
        VoxelModel mm = m;
        if (c.lastNull)
            mm.Values.back() = kVoxelNull;
        const Skin s = Extract(mm, {{0, 0, 0}}, c.smoothing);
        ASSERT_EQ(s.z.size(), 8u);
        EXPECT_EQ(s.z[0].t, c.lowCorner) << c.what;  // low-z face, corner (0, 0, 0)
        EXPECT_EQ(s.z[6].t, c.highCorner) << c.what; // high-z face, corner (1, 1, 1)
    }
    // A value in no class, or no classes at all: not coloured.
    VoxelModel outside = m;
    outside.Values[0] = 20;
    VoxelModel none = m;
    none.ClassColors.clear();
    none.ClassBreaks.clear();
    for (const VoxelModel* mm : {&outside, &none}) {
        const Skin s = Extract(*mm, {{0, 0, 0}});
        for (const auto* list : {&s.x, &s.y, &s.z})
            for (const VoxelFaceVertex& v : *list)
                EXPECT_EQ(v.t, -1.0f);
    }
}

// One column of four cells in clip mode; the x-face vertices of each cell.
VoxelModel Column(int mode, double top, double bottom)
{
    VoxelModel m = MakeModel(1, 1, 4, 1.0, [](int, int, int) { return 1.0; });
    m.SurfaceMode = mode;
    m.TopClip = {top};
    m.BottomClip = {bottom};
    return m;
}

std::vector<float> LowXHeights(const Skin& s, std::size_t quad)
{
    std::vector<float> z;
    for (std::size_t i = quad * 8; i < quad * 8 + 4; ++i) // low face of the quad-th cell
        z.push_back(s.x[i].z);
    return z;
}

TEST(VoxelFaces, ClipSurfacesBendTheSkin)
{
    // Mode 2: side faces between the surfaces; the end faces on them.
    const VoxelModel between = Column(kClipBetween, 2.5, 0.5);
    const Skin b = Extract(between, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    EXPECT_EQ(LowXHeights(b, 0), (std::vector<float>{0.5f, 0.5f, 1, 1}));
    EXPECT_EQ(LowXHeights(b, 2), (std::vector<float>{2, 2, 2.5f, 2.5f}));
    EXPECT_EQ(LowXHeights(b, 3), (std::vector<float>{2.5f, 2.5f, 2.5f, 2.5f})); // pulled down onto the top
    ASSERT_EQ(b.z.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.z[i].z, 0.5f);     // the bottom-marked cell 0
        EXPECT_EQ(b.z[4 + i].z, 2.5f); // the top-marked cell 3
    }
    EXPECT_EQ(b.flags[0] & (kTopSurfaceMark | kBottomSurfaceMark), kBottomSurfaceMark);
    EXPECT_EQ(b.flags[3] & (kTopSurfaceMark | kBottomSurfaceMark), kTopSurfaceMark);

    // Mode 3 with both surfaces: a side vertex strictly between them moves to
    // the nearer one, a tie to the top. Cell 1's upper corners sit at z = 2.
    struct Case {
        const char* what;
        double top, bottom;
        float upper;
    };
    const Case cases[] = {
        {"a tie goes to the top", 3, 1, 3},
        {"nearer the bottom", 3, 1.5, 1.5f},
        {"nearer the top", 2.25, 1, 2.25f},
        {"not strictly between", 2, 1, 2},
        {"a null top leaves it", kVoxelNull, 1, 2},
    };
    for (const Case& c : cases) {
        const Skin s = Extract(Column(kClipOutside, c.top, c.bottom), {{0, 0, 0}, {0, 0, 1}});
        const std::vector<float> z = LowXHeights(s, 1);
        EXPECT_EQ(z[2], c.upper) << c.what;
        EXPECT_EQ(z[3], c.upper) << c.what;
    }
}

TEST(VoxelFaces, NullTopColumnGetsNoMarks)
{
    VoxelModel m = MakeModel(2, 1, 4, 1.0, [](int, int, int) { return 1.0; });
    m.SurfaceMode = kClipBetween;
    m.TopClip = {kVoxelNull, 2.5};
    m.BottomClip = {0.5, 0.5};
    std::vector<Cell> all;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 2; ++i)
            all.push_back({i, 0, k});
    const Skin s = Extract(m, all);
    const auto marks = [&](int i, int k) {
        return s.flags[m.Index(i, 0, k)] & (kTopSurfaceMark | kBottomSurfaceMark);
    };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(marks(0, k), 0) << k;
    EXPECT_EQ(marks(1, 3), kTopSurfaceMark);
    EXPECT_EQ(marks(1, 0), kBottomSurfaceMark);
}

TEST(VoxelFaces, ReliefShiftsEveryVertex)
{
    // Cells of 10 m from z = 0: the top of the model is at 20 m.
    const VoxelModel flat = MakeModel(2, 2, 2, 10.0, [](int, int, int) { return 1.0; });
    VoxelModel draped = flat;
    draped.SurfaceMode = kReliefSurface;
    draped.Relief.assign(4, 7.0); // 70 m: every vertex 50 m (5 cells) higher
    const std::vector<Cell> cells = {{0, 0, 0}, {1, 1, 1}};
    const Skin a = Extract(flat, cells), b = Extract(draped, cells);
    for (const auto& [pa, pb] : {std::tuple{&a.x, &b.x}, {&a.y, &b.y}, {&a.z, &b.z}}) {
        ASSERT_EQ(pa->size(), pb->size());
        for (std::size_t i = 0; i < pa->size(); ++i) {
            EXPECT_EQ((*pa)[i].z, std::round((*pa)[i].z)); // whole indices without a surface
            EXPECT_FLOAT_EQ((*pb)[i].z, (*pa)[i].z + 5);
            EXPECT_EQ((*pb)[i].x, (*pa)[i].x);
            EXPECT_EQ((*pb)[i].y, (*pa)[i].y);
        }
    }
}

TEST(VoxelFaces, CancelLeavesTheArrays)
{
    const VoxelModel m = MakeModel(2, 2, 2, 1.0, [](int, int, int) { return 1.0; });
    voxeltest::ScriptedProgress progress(1);
    VoxelFaceFlags flags(8, kFaceAll);
    std::vector<VoxelFaceVertex> z{{1, 1, 1, 1}}, y{{2, 2, 2, 2}}, x;
    EXPECT_FALSE(m.ExtractBoundaryFaces(flags, false, z, y, x));
    EXPECT_EQ(progress.ends, 1);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].x, 1);
    EXPECT_EQ(y.size(), 1u);
    EXPECT_TRUE(x.empty());

    // Without a cancel the steps run once per layer of each pass; the caller ends.
    voxeltest::ScriptedProgress quiet(0);
    VoxelFaceFlags again(8, kFaceAll);
    EXPECT_TRUE(m.ExtractBoundaryFaces(again, false, z, y, x));
    EXPECT_EQ(quiet.steps, 5 * 2);
    EXPECT_EQ(quiet.ends, 0);
    EXPECT_EQ(z.size(), 8u * 4);
}

} // namespace

namespace {

// Random selections on grids whose rows are no multiple of eight: every
// selected cell keeps exactly the faces whose neighbour is unselected or
// outside the grid, and the arrays hold four vertices per kept face.
TEST(VoxelFaces, RandomSelectionsKeepExactlyTheOpenFaces)
{
    std::uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const auto& [nx, ny, nz] : {std::tuple{13, 7, 5}, {8, 3, 2}, {17, 1, 3}, {1, 9, 4}, {31, 4, 1}}) {
        const VoxelModel m = MakeModel(nx, ny, nz, 1.0, [](int, int, int) { return 1.0; });
        std::vector<Cell> cells;
        std::vector<bool> on(m.CellCount(), false);
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                    if (next() % 3 != 0) {
                        cells.push_back({i, j, k});
                        on[m.Index(i, j, k)] = true;
                    }
        const auto selected = [&](int i, int j, int k) {
            return i >= 0 && j >= 0 && k >= 0 && i < nx && j < ny && k < nz && on[m.Index(i, j, k)];
        };
        const Skin s = Extract(m, cells);
        std::size_t faces[3] = {0, 0, 0};
        for (const Cell& c : cells) {
            const auto [i, j, k] = c;
            std::uint8_t expected = 0;
            const int step[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
            for (int f = 0; f < 6; ++f)
                if (!selected(i + step[f][0], j + step[f][1], k + step[f][2])) {
                    expected |= static_cast<std::uint8_t>(1u << f);
                    ++faces[f / 2];
                }
            ASSERT_EQ(s.flags[m.Index(i, j, k)], expected) << nx << "x" << ny << "x" << nz << " cell " << i << ","
                                                           << j << "," << k;
        }
        EXPECT_EQ(s.x.size(), faces[0] * 4);
        EXPECT_EQ(s.y.size(), faces[1] * 4);
        EXPECT_EQ(s.z.size(), faces[2] * 4);
    }
}

} // namespace
