// Curtains under survey lines: the trace of a line (thinning, prolonging,
// crossings), the strips and database rows hung under it, the lines a
// computation reads, and the layer's record.
#include "TestSupport.h"
#include "scene3d/core/C3DLayer.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <cmath>
#include <optional>
#include <vector>

namespace line_slice_layer_test {

using namespace zr::scene3d::voxel;
using zr::scene3d::voxel::test::MakeModel;
using Points = std::vector<LineSlicePoint>;

void ExpectPoints(const Points& got, const Points& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].p, want[i].p, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].q, want[i].q, 1e-9) << "point " << i;
    }
}

// Unit cells from the origin: world coordinates are index coordinates.
VoxelModel UnitModel(int nx, int ny, int nz, double z0 = 0)
{
    return MakeModel(kRegularGrid, nx, ny, nz, 0, 0, z0, 1, 1, 1,
                     [](int i, int j, int k) { return 100.0 * k + 10.0 * j + i; });
}

TEST(LineSliceTrace, ThinningKeepsWhatStandsOutOfTheTolerance)
{
    struct Case {
        Points in;
        int result;
        Points out;
    } cases[] = {
        // 0.3 off the chord: dropped; 0.6 off: kept.
        {{{1, 1}, {2, 1.3}, {3, 1}}, 1, {{1, 1}, {3, 1}}},
        {{{1, 1}, {2, 1.6}, {3, 1}}, 1, {{1, 1}, {2, 1.6}, {3, 1}}},
        // Exactly at the tolerance stays out; the first of equal distances wins.
        {{{0, 0}, {1, 0.5}, {2, 0}}, 1, {{0, 0}, {2, 0}}},
        {{{0, 0}, {1, 2}, {2, 2}, {3, 0}}, 1, {{0, 0}, {1, 2}, {2, 2}, {3, 0}}},
        {{}, 1, {}},
        {{{2, 2}, {2, 2}, {2, 2}}, 0, {{2, 2}, {2, 2}, {2, 2}}},
        // A closed loop keeps its corners up to the last distinct point and
        // its closing point.
        {{{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}, 1, {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}},
    };
    for (Case& c : cases) {
        Points pts = c.in;
        EXPECT_EQ(C3DLineTangentPlane::SimplifyPolyline(pts, kLineSliceTolerance), c.result);
        ExpectPoints(pts, c.out);
    }
}

TEST(LineSliceTrace, CrossingsSplitAtEveryWholeIndex)
{
    Points straight{{0.5, 0.5}, {3.5, 0.5}};
    InsertLineSliceCrossings(straight, 10, 10);
    ExpectPoints(straight, {{0.5, 0.5}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {3.5, 0.5}});

    // Falling p first, then the q crossings between the resulting points.
    Points slanted{{3.5, 0.5}, {0.5, 2.5}};
    InsertLineSliceCrossings(slanted, 10, 10);
    ExpectPoints(slanted, {{3.5, 0.5}, {3, 0.5 + 2.0 / 6}, {2.75, 1}, {2, 1.5}, {1.25, 2}, {1, 2.5 - 2.0 / 6},
                           {0.5, 2.5}});

    // A start on a whole index is followed by a copy of itself.
    Points onWhole{{1, 0.5}, {2.5, 0.5}};
    InsertLineSliceCrossings(onWhole, 10, 10);
    ExpectPoints(onWhole, {{1, 0.5}, {1, 0.5}, {2, 0.5}, {2.5, 0.5}});

    // Far outside the grid no point is made where no value can be.
    Points far{{-1e9, 0.5}, {2.5, 0.5}};
    InsertLineSliceCrossings(far, 2, 2);
    ExpectPoints(far, {{-1e9, 0.5}, {-1, 0.5}, {0, 0.5}, {1, 0.5}, {2, 0.5}, {2.5, 0.5}});
}

TEST(LineSliceTrace, ExtensionReachesTheEdgeOfTheGrid)
{
    Points pts{{2.5, 2.5}, {3.5, 2.5}};
    ExtendLineSlicePolyline(pts, 10, 10);
    ExpectPoints(pts, {{0, 2.5}, {2.5, 2.5}, {3.5, 2.5}, {10, 2.5}});
    InsertLineSliceCrossings(pts, 10, 10);
    ASSERT_GE(pts.size(), 4u);
    ExpectPoints(Points(pts.begin(), pts.begin() + 4), {{0, 2.5}, {0, 2.5}, {1, 2.5}, {2, 2.5}});

    struct Case {
        Points in, out;
    } cases[] = {
        // A point outside the grid: nothing at either end.
        {{{-1, 2}, {3, 2}}, {{-1, 2}, {3, 2}}},
        // Only the end inside: the end alone is prolonged.
        {{{-1, 2}, {3, 2}, {5, 2}}, {{-1, 2}, {3, 2}, {5, 2}, {10, 2}}},
        // Upwards along q: the sides of constant p are missed, q = 0 and ny are met.
        {{{4, 3}, {4, 5}}, {{4, 0}, {4, 3}, {4, 5}, {4, 10}}},
        // A diagonal meets the side of constant p first when it lies within it.
        {{{2, 1}, {3, 2}}, {{1, 0}, {2, 1}, {3, 2}, {10, 9}}},
        // Both points equal: no direction, nothing added.
        {{{4, 4}, {4, 4}}, {{4, 4}, {4, 4}}},
    };
    for (Case& c : cases) {
        ExtendLineSlicePolyline(c.in, 10, 10);
        ExpectPoints(c.in, c.out);
    }
}

TEST(LineSliceTrace, PresetLineIsOneStraightSegmentBetweenTheUsableEnds)
{
    const VoxelModel model = UnitModel(10, 10, 2);
    LineSliceSourceLine zigzag;
    zigzag.x = {kVoxelNull};
    zigzag.y = {kVoxelNull};
    for (int i = 0; i < 10; ++i) {
        zigzag.x.push_back(i % 2 ? 4.7 : 1.2);
        zigzag.y.push_back(1.5);
    }
    zigzag.x.back() = 4.7;
    zigzag.x.push_back(8);
    zigzag.y.push_back(kVoxelNull);
    ExpectPoints(MakeLineSliceTrace(model, zigzag, kLineSlicePresetLine, false),
                 {{1.2, 1.5}, {2, 1.5}, {3, 1.5}, {4, 1.5}, {4.7, 1.5}});

    // One usable point stands twice; none gives no trace.
    LineSliceSourceLine single{{}, {}, {kVoxelNull, 3.5}, {1, 2.5}};
    ExpectPoints(MakeLineSliceTrace(model, single, kLineSlicePresetLine, false), {{3.5, 2.5}, {3.5, 2.5}});
    LineSliceSourceLine none{{}, {}, {kVoxelNull, 3}, {1, kVoxelNull}};
    EXPECT_TRUE(MakeLineSliceTrace(model, none, kLineSlicePresetLine, false).empty());
    EXPECT_TRUE(MakeLineSliceTrace(model, none, kLineSliceFlightLine, false).empty());
}

TEST(LineSliceStrip, EveryLevelGivesTwoTrianglesAndEveryPointOneRowPerCell)
{
    VoxelModel model = MakeModel(kRegularGrid, 4, 4, 5, 1000, 2000, -100, 10, 10, 20,
                                 [](int i, int, int k) { return 10.0 * k + i; });
    model.ClassBreaks = {-1000, 25, 1000};
    model.ClassColors = {0x0000FF, 0x00FF00};
    const SliceMesh strip = MakeLineSliceStrip(model, {1, 1.5}, {2, 1.5});
    ASSERT_EQ(strip.vertices.size(), 30u);
    ASSERT_EQ(strip.colors.size(), 30u);
    EXPECT_NEAR(std::hypot(strip.normal[0], strip.normal[1]), 1.0, 1e-12);
    EXPECT_EQ(strip.normal[0], 0.0);
    EXPECT_EQ(strip.normal[2], 0.0);
    // Level 3's two triangles: (P,2) (Q,2) (Q,3) (Q,3) (P,3) (P,2), values
    // taken where the vertex stands.
    const double want[6][3] = {{1, 1.5, 2}, {2, 1.5, 2}, {2, 1.5, 3}, {2, 1.5, 3}, {1, 1.5, 3}, {1, 1.5, 2}};
    for (int v = 0; v < 6; ++v) {
        const SliceVertex& got = strip.vertices[12 + std::size_t(v)];
        EXPECT_EQ(got.x, want[v][0]);
        EXPECT_EQ(got.y, want[v][1]);
        EXPECT_EQ(got.z, want[v][2]);
        EXPECT_DOUBLE_EQ(got.value, model.InterpolateAt(got.x, got.y, got.z));
        EXPECT_EQ(strip.colors[12 + std::size_t(v)], model.GetClassColor(got.value));
    }
    // Values stand at the cell centres: on the face between cell 0 (value
    // i) and cell 1 (value 10 + i) the value is 5 + i, i blended across the
    // cell boundary p = 1 (0.5) or the centre line p = 2 (1.5).
    EXPECT_DOUBLE_EQ(strip.vertices[4].value, 5.0 + 0.5);
    EXPECT_DOUBLE_EQ(strip.vertices[2].value, 5.0 + 1.5);

    std::vector<double> x, y, z, v;
    MakeLineSliceRows(model, {{1.5, 1.5}, {2.5, 3.5}}, x, y, z, v);
    ASSERT_EQ(v.size(), 10u);
    for (int r = 0; r < 5; ++r) {
        // At each cell centre the cell's own value.
        EXPECT_DOUBLE_EQ(x[std::size_t(r)], 1015.0);
        EXPECT_DOUBLE_EQ(y[std::size_t(r)], 2015.0);
        EXPECT_DOUBLE_EQ(z[std::size_t(r)], -100.0 + 20.0 * (r + 0.5));
        EXPECT_DOUBLE_EQ(v[std::size_t(r)], 10.0 * r + 1.0);
        EXPECT_DOUBLE_EQ(x[5 + std::size_t(r)], 1025.0);
        EXPECT_DOUBLE_EQ(y[5 + std::size_t(r)], 2035.0);
        EXPECT_DOUBLE_EQ(v[5 + std::size_t(r)], 10.0 * r + 2.0);
    }

    // A level with a corner without value adds nothing: with only the
    // bottom layer of cells valid, the faces r = 0, 1 and 2 are within one
    // cell of a value and r = 3 is not.
    model.Values.assign(model.Values.size(), kVoxelNull);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            model.Values[model.Index(i, j, 0)] = 1.0;
    EXPECT_EQ(MakeLineSliceStrip(model, {1, 1.5}, {2, 1.5}).vertices.size(), 12u);
    EXPECT_TRUE(MakeLineSliceStrip(model, {8, 1.5}, {9, 1.5}).vertices.empty());
}

TEST(LineSliceStrip, RectilinearRowsCarryTheNodesAndVerticesTheRegularLattice)
{
    VoxelModel model = MakeModel(kRegularGrid, 3, 2, 2, 0, 0, 0, 1, 1, 1, [](int i, int, int) { return double(i); });
    model.GridType = kRectilinearGrid;
    model.XNodes = {0, 10, 30, 60};
    model.YNodes = {0, 10, 20};
    model.ZNodes = {-100, -90, -50};
    model.x0 = 0;
    model.y0 = 0;
    model.z0 = -100;
    model.dx = 20;
    model.dy = 10;
    model.dz = 25;
    model.UpdateExtent();

    std::vector<double> x, y, z, v;
    MakeLineSliceRows(model, {{1.5, 0.5}}, x, y, z, v);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(x[0], 20.0);
    EXPECT_DOUBLE_EQ(y[0], 5.0);
    EXPECT_DOUBLE_EQ(z[0], -95.0);
    EXPECT_DOUBLE_EQ(z[1], -70.0);

    C3DLineTangentPlane layer;
    const LineSliceLineReader read = [](int, LineSliceSourceLine& line) {
        line.x = {15, 45};
        line.y = {5, 5};
        return true;
    };
    ASSERT_TRUE(layer.CreateFromModel(1, {}, read, model));
    ASSERT_FALSE(layer.Strips.empty());
    bool sawLast = false;
    for (const SliceMesh& s : layer.Strips)
        for (const SliceVertex& p : s.vertices) {
            // World = corner + regular index × mean cell: the node coordinates again.
            EXPECT_GE(layer.x0 + p.x * layer.dx, 15.0 - 1e-9);
            EXPECT_LE(layer.x0 + p.x * layer.dx, 45.0 + 1e-9);
            if (p.z == model.RegularIndexZ(2))
                sawLast = true;
        }
    EXPECT_TRUE(sawLast);
    // The crossing at the node x = 30 lands on 30 in the world.
    EXPECT_DOUBLE_EQ(layer.x0 + layer.Strips[0].vertices[1].x * layer.dx, 30.0);
}

struct Recorded {
    std::vector<int> reads;
    LineSliceLineReader Reader()
    {
        return [this](int index, LineSliceSourceLine& line) {
            reads.push_back(index);
            if (index == 3)
                return false; // the source has no such line
            line.type = QStringLiteral("L");
            line.number = QString::number(index);
            if (index == 2) {
                line.x = {1.5};
                line.y = {1.5};
                return true;
            }
            line.x = {0.5, 2.5};
            line.y = {0.5 + index, 0.5 + index};
            return true;
        };
    }
};

TEST(LineSliceLayer, ReadsEachChosenLineOnceAndHangsCurtainsUnderThoseWithATrace)
{
    struct Case {
        int select;
        std::vector<std::int32_t> list;
        std::vector<int> reads;
        std::vector<QString> traced;
    } cases[] = {
        {kLineSliceAllLines, {}, {0, 1, 2, 3}, {"0", "1"}},
        {kLineSliceSelectedLines, {}, {1, 3}, {"1"}},
        {kLineSliceListedLines, {1, 0, 9, -1, 1}, {1, 0, 1}, {"1", "0", "1"}},
        {kLineSliceListedLines, {}, {}, {}},
        {7, {0}, {}, {}},
    };
    for (Case& c : cases) {
        VoxelModel model = UnitModel(4, 4, 3);
        C3DLineTangentPlane layer;
        layer.LineSelect = c.select;
        layer.LineList = c.list;
        Recorded rec;
        std::vector<QString> traced;
        const LineSliceWriter write = [&](const VoxelModel&, const std::vector<LineSliceTrace>& traces) {
            for (const LineSliceTrace& t : traces)
                traced.push_back(t.number);
            return true;
        };
        ASSERT_TRUE(layer.CreateFromModel(4, [](int i) { return i % 2 == 1; }, rec.Reader(), model, write));
        EXPECT_EQ(rec.reads, c.reads);
        EXPECT_EQ(traced, c.traced);
        // 0.5 -> 2.5 crosses 1 and 2: three strips per traced line.
        EXPECT_EQ(layer.Strips.size(), 3 * c.traced.size());
        EXPECT_EQ(layer.StripGeneration(), 1u);
    }
}

TEST(LineSliceLayer, AnAbandonedWriteOrAnUnreadableFileLeavesTheLayerAsItWas)
{
    VoxelModel model = UnitModel(4, 4, 3);
    C3DLineTangentPlane layer;
    Recorded rec;
    ASSERT_TRUE(layer.CreateFromModel(2, {}, rec.Reader(), model));
    const std::size_t strips = layer.Strips.size();
    layer.LineSelect = kLineSliceListedLines;
    layer.LineList = {0};
    EXPECT_FALSE(layer.CreateFromModel(2, {}, rec.Reader(), model,
                                       [](const VoxelModel&, const std::vector<LineSliceTrace>&) { return false; }));
    EXPECT_EQ(layer.Strips.size(), strips);
    EXPECT_EQ(layer.StripGeneration(), 1u);

    zrtest::ScratchDir dir;
    const QString db = dir.File(QStringLiteral("lines.zdb"));
    zrtooltest::Build(db, {QStringLiteral("X"), QStringLiteral("Y")}, {{{0.5, 2.5}, {0.5, 0.5}}});
    ZrDataBase source;
    ASSERT_TRUE(source.ReadFile(db));
    layer.VoxelPath = dir.File(QStringLiteral("missing.zrvox"));
    bool written = false;
    EXPECT_FALSE(layer.CreateFromFile(source, [&](const VoxelModel&, const std::vector<LineSliceTrace>&) {
        written = true;
        return true;
    }));
    EXPECT_FALSE(written);
    EXPECT_EQ(layer.LastError(), QStringLiteral("The voxel file not found\n%1").arg(layer.VoxelPath));
    EXPECT_EQ(layer.Strips.size(), strips);
}

TEST(LineSliceLayer, ReadsTheCoordinateColumnsOfADatabase)
{
    zrtest::ScratchDir dir;
    const QString dbPath = dir.File(QStringLiteral("lines.zdb"));
    const double N = zrtooltest::N;
    // Columns P, X, Y: the coordinates need not be the first columns; nulls skipped.
    zrtooltest::Build(dbPath, {QStringLiteral("P"), QStringLiteral("X"), QStringLiteral("Y")},
                      {{{1, 2, 3}, {10.5, N, 30.5}, {10.5, 10.5, 10.5}}, {{1}, {5}, {5}}}, {true, false});
    ZrDataBase source;
    ASSERT_TRUE(source.ReadFile(dbPath));
    VoxelModel model = MakeModel(kRegularGrid, 4, 4, 2, 0, 0, 0, 10, 10, 10, [](int, int, int) { return 1.0; });
    C3DLineTangentPlane layer;
    layer.XChannel = 1;
    layer.YChannel = 2;
    std::vector<LineSliceTrace> got;
    ASSERT_TRUE(layer.CreateFromModel(source, model, [&](const VoxelModel&, const std::vector<LineSliceTrace>& t) {
        got = t;
        return true;
    }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].number, QStringLiteral("100"));
    ExpectPoints(got[0].points, {{1.05, 1.05}, {2, 1.05}, {3, 1.05}, {3.05, 1.05}});
    EXPECT_EQ(layer.Strips.size(), 3u);
    EXPECT_EQ(layer.Extent.maxX, 40.0);
}

QByteArray StoreLayer(C3DLineTangentPlane& layer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        EXPECT_TRUE(layer.Serialize(ar));
    }
    return bytes;
}

std::optional<CArchiveException::Cause> LoadLayer(QByteArray bytes, C3DLineTangentPlane& into)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        EXPECT_TRUE(into.Serialize(ar));
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return std::nullopt;
}

TEST(LineSliceRecord, RoundTripsAndRefusesStripsDrawingCannotUse)
{
    VoxelModel model = UnitModel(4, 4, 2, -50);
    C3DLineTangentPlane layer;
    layer.SetName(QStringLiteral("curtain"));
    layer.XChannel = 3;
    layer.YChannel = 4;
    layer.LineSelect = kLineSliceListedLines;
    layer.LineList = {0, 1};
    layer.BaseLine = kLineSlicePresetLine;
    layer.Extension = 1;
    layer.ClassBreaks = {-1e9, 1e9};
    layer.ClassColors = {0x00FF00};
    Recorded rec;
    ASSERT_TRUE(layer.CreateFromModel(2, {}, rec.Reader(), model));
    const QByteArray bytes = StoreLayer(layer);

    C3DLineTangentPlane back;
    ASSERT_FALSE(LoadLayer(bytes, back).has_value());
    EXPECT_EQ(back.GetName(), QStringLiteral("curtain"));
    EXPECT_EQ(back.XChannel, 3);
    EXPECT_EQ(back.YChannel, 4);
    EXPECT_EQ(back.LineSelect, kLineSliceListedLines);
    EXPECT_EQ(back.BaseLine, kLineSlicePresetLine);
    EXPECT_EQ(back.Extension, 1);
    EXPECT_EQ(back.LineList, layer.LineList);
    EXPECT_EQ(back.z0, -50.0);
    ASSERT_EQ(back.Strips.size(), layer.Strips.size());
    for (std::size_t s = 0; s < back.Strips.size(); ++s) {
        EXPECT_EQ(back.Strips[s].colors, layer.Strips[s].colors);
        ASSERT_EQ(back.Strips[s].vertices.size(), layer.Strips[s].vertices.size());
        for (std::size_t v = 0; v < back.Strips[s].vertices.size(); ++v)
            EXPECT_EQ(back.Strips[s].vertices[v].value, layer.Strips[s].vertices[v].value);
    }
    EXPECT_TRUE(back.ClassColors.empty());
    EXPECT_EQ(StoreLayer(back), bytes);

    // A strip of two vertices (no whole triangle), one whose colours do not
    // match its vertices, a count beyond the record, and a newer version.
    C3DLineTangentPlane empty;
    QByteArray head = StoreLayer(empty);
    head.chop(4);
    const auto withStrip = [&](std::int32_t colours, std::int32_t vertices, std::int32_t writtenVertices) {
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        {
            CArchive ar(&buffer, CArchive::store);
            ar << std::int32_t(1) << 0.0 << 0.0 << 0.0 << colours;
            for (std::int32_t c = 0; c < colours; ++c)
                ar << std::uint32_t(0);
            ar << vertices;
            for (std::int32_t v = 0; v < writtenVertices * 4; ++v)
                ar << 0.0;
        }
        return head + b;
    };
    C3DLineTangentPlane fine;
    EXPECT_FALSE(LoadLayer(withStrip(3, 3, 3), fine).has_value());
    for (const QByteArray& bad : {withStrip(2, 2, 2), withStrip(3, 6, 6), withStrip(3, 1000000, 3)}) {
        C3DLineTangentPlane refused;
        EXPECT_EQ(LoadLayer(bad, refused), CArchiveException::badSchema);
    }
    // Another name or a newer version.
    for (const char* tag : {"3DLineTangentPlane_1.0.1", "3DTangentPlane_1.0.0"}) {
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        {
            CArchive ar(&buffer, CArchive::store);
            zr::scene3d::C3DLayer base(zr::scene3d::layer3d::kLineSlice);
            base.Serialize(ar);
            ar << QString::fromLatin1(tag);
        }
        C3DLineTangentPlane refused;
        EXPECT_EQ(LoadLayer(b, refused), CArchiveException::badSchema) << tag;
    }
}

TEST(LineSliceRecord, TheSceneMakesTheLayerFromItsCode)
{
    RegisterLineSlice3DLayer();
    auto layer = zr::scene3d::Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kLineSlice);
    ASSERT_NE(dynamic_cast<C3DLineTangentPlane*>(layer.get()), nullptr);
    EXPECT_EQ(layer->LayerType, 18);
}

} // namespace line_slice_layer_test
