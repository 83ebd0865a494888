// The isosurface layer without GL: the meshes of its values in order with
// their colours, values outside the voxel's range, rectilinear grids, a
// cancelled computation, a voxel file that cannot be read, and the layer's
// record (the 2.0.0 round trip, the older grouped records, damaged records).
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/Tangent3DAlg.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"
#include "tests/scene3d/voxel/layers/VoxelLayerTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace isosurface_layer_test {

using namespace zr::scene3d::voxel;
using zr::scene3d::C3DLayer;
using zr::scene3d::CVector3f;

// 6 × 4 × 4 cells of 10 m from (1000, 2000, -40); cell i holds 4·i + 1
// (1 .. 21), so the values 10 and 20 cut it across x.
VoxelModel IsoRamp()
{
    // The value depends on i alone, so each surface is a plane of constant x and one number
    // describes all its vertices.
    return test::MakeModel(kRegularGrid, 6, 4, 4, 1000, 2000, -40, 10, 10, 10,
                           [](int i, int, int) { return 4.0 * i + 1.0; });
}

// Compares exactly, without tolerance, as fits a mesh that was stored and read back. The sizes are
// matched first so that the loop stays inside both meshes; it also relies on a mesh having one
// normal for each position.
bool SameMesh(const IsoSurfaceMesh& a, const IsoSurfaceMesh& b)
{
    if (a.color != b.color || a.positions.size() != b.positions.size() || a.normals.size() != b.normals.size())
        return false;
    for (std::size_t v = 0; v < a.positions.size(); ++v) {
        const CVector3f &p = a.positions[v], &q = b.positions[v], &n = a.normals[v], &m = b.normals[v];
        if (p.x != q.x || p.y != q.y || p.z != q.z || n.x != m.x || n.y != m.y || n.z != m.z)
            return false;
    }
    return true;
}

TEST(IsosurfaceLayer, EachValueGivesItsMeshInItsColourInOrder)
{
    const VoxelModel model = IsoRamp();
    C3DIsosurface layer;
    layer.Opacity = 0.75f;
    // The cells end at 21, so 1000 has no surface. It stands between the other two because a
    // dropped place would then give 20 the wrong index and colour.
    layer.Values = {10, 1000, 20};
    layer.Colors = {0x0000FF, 0xFFFFFF, 0x00FF00};
    ASSERT_TRUE(layer.CreateFromModel(model));

    ASSERT_EQ(layer.Meshes.size(), 3u);
    EXPECT_EQ(layer.Meshes[0].color, 0x0000FFu);
    EXPECT_EQ(layer.Meshes[1].color, 0xFFFFFFu);
    EXPECT_EQ(layer.Meshes[2].color, 0x00FF00u);
    EXPECT_GT(layer.Meshes[0].positions.size(), 0u);
    EXPECT_EQ(layer.Meshes[0].positions.size() % 3, 0u);
    // A value outside the voxel's range keeps its (empty) place.
    EXPECT_TRUE(layer.Meshes[1].positions.empty());
    EXPECT_GT(layer.Meshes[2].positions.size(), 0u);
    // The surface of 10 lies between the centres of cells 2 (9) and 3 (13),
    // that of 20 between cells 4 (17) and 5 (21): a quarter and three
    // quarters of the way, in index units.
    for (const CVector3f& p : layer.Meshes[0].positions)
        EXPECT_FLOAT_EQ(p.x, 2.75f);
    // Cell centres stand at half indices: 20 lies at 4.5 + (20 - 17) / 4 = 5.25, just as 10 lies
    // at 2.5 + (10 - 9) / 4 = 2.75.
    for (const CVector3f& p : layer.Meshes[2].positions)
        EXPECT_FLOAT_EQ(p.x, 5.25f);

    // Drawn at 0.4 of each colour byte with the layer's opacity.
    const std::array<float, 4> red = IsosurfaceDrawColor(layer.Meshes[0].color, layer.Opacity);
    const std::array<float, 4> green = IsosurfaceDrawColor(layer.Meshes[2].color, layer.Opacity);
    // Red sits in the lowest byte of the colour, so 0x0000FF gives 0.4 in the first component. The
    // opacity passes through without the factor.
    EXPECT_EQ(red, (std::array<float, 4>{0.4f, 0.0f, 0.0f, 0.75f}));
    EXPECT_EQ(green, (std::array<float, 4>{0.0f, 0.4f, 0.0f, 0.75f}));
    // Blue is the highest byte, 0x80 here, or about 0.2 after scaling. The comparison is exact, so
    // even the order of the float operations counts.
    EXPECT_EQ(IsosurfaceDrawColor(0x804020, 1.0f)[2], 0x80 / 255.0f * 0.4f);

    // The grid of the computation.
    EXPECT_EQ(layer.x0, 1000);
    EXPECT_EQ(layer.y0, 2000);
    EXPECT_EQ(layer.z0, -40);
    // Positions are kept in index units, and corner and cell size lead back to the world: the
    // surface of 10 lies at 1000 + 2.75 × 10 = 1027.5.
    EXPECT_EQ(layer.dx, 10);
    EXPECT_EQ(layer.Extent.minX, 1000);
    EXPECT_EQ(layer.Extent.maxX, 1060);
    EXPECT_EQ(layer.LayerType, zr::scene3d::layer3d::kIsosurface);
}

TEST(IsosurfaceLayer, ARectilinearGridStoresRegularLatticeIndices)
{
    VoxelModel model = IsoRamp();
    model.GridType = kRectilinearGrid;
    // One node more than cells on each axis. The x cells are 10, 20, 30, 40, 10 and 10 wide, 120
    // in all, which makes the mean of 20 given as dx below.
    model.XNodes = {0, 10, 30, 60, 100, 110, 120};
    model.YNodes = {0, 10, 20, 30, 40};
    model.ZNodes = {-40, -30, -20, -5, 0};
    model.x0 = 0;
    model.y0 = 0;
    model.z0 = -40;
    model.dx = 20;
    model.dy = 10;
    model.dz = 10;
    // Called after nodes, corner and sizes are in place; until then the extent is still that of
    // the regular ramp.
    model.UpdateExtent();

    CTangent3DAlg alg;
    // The same computation run directly, giving positions in the grid's own indices to hold
    // against what the layer stores. The comparison goes vertex by vertex and so needs both runs
    // to yield the same order.
    ASSERT_TRUE(alg.ComputeIsosurface(&model, {10, 20}, {1, 2}));
    C3DIsosurface layer;
    layer.Values = {10, 20};
    layer.Colors = {1, 2};
    ASSERT_TRUE(layer.CreateFromModel(model));
    ASSERT_EQ(layer.Meshes.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) {
        // The two index kinds differ where cells are uneven: the surface of 10 has raw index 2.75,
        // which the nodes put at x = 52.5, so the layer must store 52.5 / 20 = 2.625 for its plain
        // corner-plus-size drawing to land there.
        const std::vector<CVector3f>& raw = alg.m_isoMeshes[m].positions;
        const std::vector<CVector3f>& stored = layer.Meshes[m].positions;
        ASSERT_EQ(stored.size(), raw.size());
        // Without vertices the loops below would pass without checking anything.
        ASSERT_FALSE(stored.empty());
        for (std::size_t v = 0; v < raw.size(); ++v) {
            // Drawn at corner + stored index × mean size: where the nodes put it.
            EXPECT_NEAR(layer.x0 + stored[v].x * layer.dx, model.IndexToX(raw[v].x), 1e-3);
            EXPECT_NEAR(layer.y0 + stored[v].y * layer.dy, model.IndexToY(raw[v].y), 1e-3);
            EXPECT_NEAR(layer.z0 + stored[v].z * layer.dz, model.IndexToZ(raw[v].z), 1e-3);
        }
        // Normals stay as the computation gave them.
        ASSERT_EQ(layer.Meshes[m].normals.size(), raw.size());
        for (std::size_t v = 0; v < raw.size(); ++v)
            EXPECT_EQ(layer.Meshes[m].normals[v].x, alg.m_isoMeshes[m].normals[v].x);
    }
    // 10 lies a quarter of the way from the centre of cell 2 (index 2.5) to
    // that of cell 3: index 2.75, node 30 + 0.75 × 30; 20 three quarters of
    // the way from cell 4 to cell 5: index 5.25, node 110 + 0.25 × 10.
    for (const CVector3f& p : layer.Meshes[0].positions)
        EXPECT_NEAR(layer.x0 + p.x * layer.dx, 52.5, 1e-3);
    // Stored as 5.625, since 5.625 × 20 = 112.5, against a raw index of 5.25.
    for (const CVector3f& p : layer.Meshes[1].positions)
        EXPECT_NEAR(layer.x0 + p.x * layer.dx, 112.5, 1e-3);
}

TEST(IsosurfaceLayer, ACancelKeepsTheSurfacesOfTheFinishedLayersOfCells)
{
    const VoxelModel model = IsoRamp();
    // The complete surface for comparison. It has to be computed before the scripted progress
    // exists, because that takes effect by being alive and is not handed to the call.
    C3DIsosurface full;
    full.Values = {10};
    full.Colors = {0xFF};
    ASSERT_TRUE(full.CreateFromModel(model));

    // The first step is the layer's own 0 of 100; the pass then steps once
    // per layer of cells: cancelling at the third keeps layers 0 and 1.
    voxeltest::ScriptedProgress progress(3);
    C3DIsosurface partial;
    partial.Values = {10};
    partial.Colors = {0xFF};
    // A cancel is not a failure: the call returns true and the layer holds what was finished.
    EXPECT_TRUE(partial.CreateFromModel(model));
    EXPECT_EQ(progress.title, QStringLiteral("Create Isosurface Map"));
    EXPECT_GE(progress.begins, 1);
    // No progress that was begun may be left open, even when the work is cancelled.
    EXPECT_GE(progress.ends, progress.begins);
    ASSERT_EQ(partial.Meshes.size(), 1u);
    const std::vector<CVector3f>& some = partial.Meshes[0].positions;
    const std::vector<CVector3f>& all = full.Meshes[0].positions;
    ASSERT_FALSE(some.empty());
    // Fewer vertices than the full surface prove that the cancel took hold.
    ASSERT_LT(some.size(), all.size());
    // Cell layers are worked through in order, so the partial surface must be the beginning of the
    // full one, vertex for vertex.
    for (std::size_t v = 0; v < some.size(); ++v) {
        EXPECT_EQ(some[v].x, all[v].x);
        EXPECT_EQ(some[v].y, all[v].y);
        EXPECT_EQ(some[v].z, all[v].z);
        // Layer 0 spans the centres 0.5 to 1.5 and layer 1 those from 1.5 to 2.5, so nothing may
        // lie higher.
        EXPECT_LE(some[v].z, 2.5f);
    }
}

TEST(IsosurfaceLayer, AVoxelFileThatCannotBeReadLeavesTheLayerAsItWas)
{
    zrtest::ScratchDir dir;
    // The message expected below is the English text, so the language is fixed first.
    zr::SetLanguage(1);
    C3DIsosurface layer;
    layer.Values = {10};
    layer.Colors = {0xFF};
    ASSERT_TRUE(layer.CreateFromModel(IsoRamp()));
    const std::size_t before = layer.Meshes[0].positions.size();
    // Together with the vertex count this shows whether a failed call touched the meshes.
    const std::uint64_t generation = layer.MeshGeneration();

    const QString missing = dir.File(QStringLiteral("gone.zrvox"));
    // Begins like a voxel file but has no usable contents, so the file is found and the reading
    // itself fails.
    const QString damaged = voxeltest::WriteFile(dir.File(QStringLiteral("bad.zrvox")), "ZRVOXEL_1.0 and then nothing");
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {missing, QStringLiteral("The voxel file not found\n") + missing},
        {damaged, VoxelReadMessage(VoxelReadResult::Damaged, damaged)},
    };
    for (const Case& c : cases) {
        layer.VoxelPath = c.path;
        // Two values instead of one: a failing call that computed anyway would leave two meshes,
        // and the check below expects one.
        layer.Values = {10, 20};
        EXPECT_FALSE(layer.CreateFromFile());
        EXPECT_FALSE(layer.LastError().isEmpty());
        if (c.path == missing)
            EXPECT_EQ(layer.LastError(), c.message);
        ASSERT_EQ(layer.Meshes.size(), 1u);
        EXPECT_EQ(layer.Meshes[0].positions.size(), before);
        EXPECT_EQ(layer.MeshGeneration(), generation);
    }

    // A readable file computes as the loaded model does.
    const QString good = test::SaveModel(IsoRamp(), dir.File(QStringLiteral("ramp.zrvox")));
    layer.VoxelPath = good;
    ASSERT_TRUE(layer.CreateFromFile());
    EXPECT_TRUE(layer.LastError().isEmpty());
    // Values still holds 10 and 20 from the loop while Colors has a single entry; a value without
    // a colour of its own must get its mesh too.
    ASSERT_EQ(layer.Meshes.size(), 2u);
    EXPECT_EQ(layer.Meshes[0].positions.size(), before);
}

TEST(IsosurfaceLayer, ReplacingContentsKeepsTheLayersOwnSettings)
{
    C3DIsosurface kept;
    kept.SetName(QStringLiteral("Isosurface_model"));
    kept.Opacity = 0.5f;
    kept.zShift = 7;
    C3DIsosurface built;
    built.VoxelPath = QStringLiteral("/data/model.zrvox");
    built.Values = {10};
    built.Colors = {0xFF};
    ASSERT_TRUE(built.CreateFromModel(IsoRamp()));
    // Taken before the move, as the source cannot be relied on to keep its meshes.
    const std::size_t n = built.Meshes[0].positions.size();
    kept.ReplaceContents(std::move(built));
    EXPECT_EQ(kept.GetName(), QStringLiteral("Isosurface_model"));
    EXPECT_EQ(kept.Opacity, 0.5f);
    EXPECT_EQ(kept.zShift, 7.0f);
    EXPECT_EQ(kept.VoxelPath, QStringLiteral("/data/model.zrvox"));
    EXPECT_EQ(kept.Values, (std::vector<double>{10}));
    ASSERT_EQ(kept.Meshes.size(), 1u);
    EXPECT_EQ(kept.Meshes[0].positions.size(), n);
    // The grid has to move along with the meshes: their positions are indices and mean nothing
    // without the corner and cell size they were computed for.
    EXPECT_EQ(kept.x0, 1000);
    EXPECT_GT(kept.MeshGeneration(), 0u);
}

// ---- the record -----------------------------------------------------------

QByteArray IsoStore(C3DIsosurface& layer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    EXPECT_TRUE(layer.Serialize(ar));
    return bytes;
}

// Separates the outcomes of a load: an exception sets thrown, while a plain refusal leaves it
// empty with result false. The layer is there in either case, so a test can check what a failed
// load left in it.
struct IsoLoaded {
    std::unique_ptr<C3DIsosurface> layer = std::make_unique<C3DIsosurface>();
    bool result = false;
    std::optional<CArchiveException::Cause> thrown;
};

// Takes the bytes by value because QBuffer wants an array it may modify. Just archive exceptions
// are caught; another kind would fail the test by itself.
IsoLoaded IsoLoad(QByteArray bytes)
{
    IsoLoaded r;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        r.result = r.layer->Serialize(ar);
    } catch (const CArchiveException& e) {
        r.thrown = e.m_cause;
    }
    return r;
}

// A record as earlier releases (and ours) wrote it, field by field.
struct IsoRecord {
    // Tag, withValues and grouped are independent settings, so a test must combine them as the
    // version demands: no values in 1.0.x, no groups in 2.0.0.
    QString tag = QStringLiteral("3DIsosurface_1.1.0");
    bool withValues = true;
    std::vector<double> values = {10, 20};
    std::vector<std::uint32_t> colours = {0xFF, 0xFF00};
    // Per mesh: the colour and the vertex counts of its groups (one list
    // without groups in 2.0.0).
    struct Mesh {
        std::uint32_t colour;
        // Without groups a mesh has one vertex count, so the list must then hold a single entry;
        // the reader would take a second one for the start of the next mesh.
        std::vector<std::int32_t> groups;
    };
    std::vector<Mesh> meshes = {{0xFF, {3, 6}}, {0xFF00, {3}}};
    bool grouped = true;
    // The marker is -2 and not -1 so that -1 can itself be written as a bad count.
    std::int32_t meshCount = -2; // -2: the number of meshes

    QByteArray Bytes() const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        C3DLayer base(zr::scene3d::layer3d::kIsosurface);
        base.SetName(QStringLiteral("old"));
        base.Serialize(ar);
        ar << tag << QStringLiteral("/surveys/model.zrvox");
        for (double d : {1000.0, 2000.0, -40.0, 10.0, 10.0, 5.0})
            ar << d;
        if (withValues) {
            ar << std::int32_t(values.size());
            for (double v : values)
                ar << v;
            ar << std::int32_t(colours.size());
            for (std::uint32_t c : colours)
                ar << c;
        }
        ar << (meshCount == -2 ? std::int32_t(meshes.size()) : meshCount);
        // Runs on through all groups and meshes, so each position tells its place in the record:
        // the default's first mesh holds x = 0 to 8 and its second starts at 9. Lost or reordered
        // groups would show.
        float f = 0;
        for (const Mesh& m : meshes) {
            // In the grouped layout two further numbers stand before the colour and the number of
            // groups after it; otherwise the vertex count follows the colour directly.
            if (grouped)
                ar << std::int32_t(0) << std::int32_t(0) << m.colour << std::int32_t(m.groups.size());
            else
                ar << m.colour;
            for (std::int32_t n : m.groups) {
                ar << n;
                // A negative count writes no vertices, so the record then holds the bad number
                // alone.
                for (std::int32_t v = 0; v < n; ++v) {
                    ar << 0.0f << 0.0f << 1.0f; // normal
                    ar << f << f + 0.5f << f + 0.25f;
                    f += 1;
                }
            }
        }
        return bytes;
    }
};

class IsosurfaceRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is shared by the whole program, so the one found is kept here and put back
        // in TearDown for the tests that follow.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
    }
    void TearDown() override { zr::SetLanguage(m_language); }

private:
    int m_language = 1;
};

TEST_F(IsosurfaceRecordTest, TheLayerComesBackAsItWasWritten)
{
    C3DIsosurface layer;
    layer.SetName(QStringLiteral("Isosurface_model"));
    layer.Opacity = 0.6f;
    layer.VoxelPath = QStringLiteral("/surveys/model.zrvox");
    // The value out of range leaves an empty mesh, so the round trip also covers a mesh with no
    // vertices.
    layer.Values = {10, 1000, 20};
    layer.Colors = {0xFF, 0xFFFFFF, 0xFF00};
    ASSERT_TRUE(layer.CreateFromModel(IsoRamp()));
    const QByteArray bytes = IsoStore(layer);

    IsoLoaded r = IsoLoad(bytes);
    ASSERT_FALSE(r.thrown);
    ASSERT_TRUE(r.result);
    const C3DIsosurface& back = *r.layer;
    EXPECT_EQ(back.GetName(), QStringLiteral("Isosurface_model"));
    EXPECT_EQ(back.Opacity, 0.6f);
    EXPECT_EQ(back.VoxelPath, layer.VoxelPath);
    EXPECT_EQ(back.Values, layer.Values);
    EXPECT_EQ(back.Colors, layer.Colors);
    EXPECT_EQ(back.x0, 1000);
    EXPECT_EQ(back.y0, 2000);
    EXPECT_EQ(back.z0, -40);
    EXPECT_EQ(back.dz, 10);
    ASSERT_EQ(back.Meshes.size(), 3u);
    for (std::size_t m = 0; m < 3; ++m)
        EXPECT_TRUE(SameMesh(back.Meshes[m], layer.Meshes[m])) << m;
    EXPECT_GT(back.MeshGeneration(), 0u);
    // Written again, byte for byte the same.
    EXPECT_EQ(IsoStore(*r.layer), bytes);
}

TEST_F(IsosurfaceRecordTest, OlderRecordsReadTheirGroupedSurfaces)
{
    // 1.1.x: values and colours, each mesh in groups appended in order.
    IsoRecord r11;
    IsoLoaded a = IsoLoad(r11.Bytes());
    ASSERT_FALSE(a.thrown);
    ASSERT_TRUE(a.result);
    EXPECT_EQ(a.layer->Values, (std::vector<double>{10, 20}));
    EXPECT_EQ(a.layer->Colors, (std::vector<std::uint32_t>{0xFF, 0xFF00}));
    ASSERT_EQ(a.layer->Meshes.size(), 2u);
    EXPECT_EQ(a.layer->Meshes[0].color, 0xFFu);
    ASSERT_EQ(a.layer->Meshes[0].positions.size(), 9u);
    ASSERT_EQ(a.layer->Meshes[1].positions.size(), 3u);
    // The groups of 3 and 6 must join into one run of 9 without a gap, each vertex at the number
    // it was written with.
    for (std::size_t v = 0; v < 9; ++v) {
        EXPECT_EQ(a.layer->Meshes[0].positions[v].x, float(v));
        EXPECT_EQ(a.layer->Meshes[0].positions[v].y, float(v) + 0.5f);
        EXPECT_EQ(a.layer->Meshes[0].normals[v].z, 1.0f);
    }
    EXPECT_EQ(a.layer->Meshes[1].positions[0].x, 9.0f);
    EXPECT_EQ(a.layer->VoxelPath, QStringLiteral("/surveys/model.zrvox"));
    EXPECT_EQ(a.layer->dz, 5);

    // 1.0.x: the surfaces, but no values and colours: computing again
    // yields no surfaces.
    IsoRecord r10;
    // Small letters in the name and a last digit of 2 must both be accepted.
    r10.tag = QStringLiteral("3disosurface_1.0.2");
    r10.withValues = false;
    IsoLoaded b = IsoLoad(r10.Bytes());
    ASSERT_FALSE(b.thrown);
    ASSERT_TRUE(b.result);
    EXPECT_TRUE(b.layer->Values.empty());
    EXPECT_TRUE(b.layer->Colors.empty());
    ASSERT_EQ(b.layer->Meshes.size(), 2u);
    EXPECT_EQ(b.layer->Meshes[0].positions.size(), 9u);
    // Computing with no values succeeds and replaces the surfaces read from the record, so they
    // are lost, not kept.
    ASSERT_TRUE(b.layer->CreateFromModel(IsoRamp()));
    EXPECT_TRUE(b.layer->Meshes.empty());

    // Written again, it is a 2.0.0 record holding the same surfaces.
    IsoLoaded c = IsoLoad(IsoStore(*a.layer));
    // The rewritten record has one vertex list for each mesh, and the comparison shows that
    // joining the groups lost nothing.
    ASSERT_TRUE(c.result);
    ASSERT_EQ(c.layer->Meshes.size(), 2u);
    EXPECT_TRUE(SameMesh(c.layer->Meshes[0], a.layer->Meshes[0]));
}

TEST_F(IsosurfaceRecordTest, RecordsDrawingCannotRelyOnAreRefused)
{
    struct Case {
        const char* what;
        IsoRecord record;
    };
    std::vector<Case> cases;
    {
        IsoRecord r;
        r.tag = QStringLiteral("3DThreshold_1.1.0");
        cases.push_back({"another name", r});
    }
    {
        IsoRecord r;
        // The layout is the ungrouped one of 2.0.0, so the version number is the sole reason to
        // refuse it.
        r.tag = QStringLiteral("3DIsosurface_2.0.1");
        r.grouped = false;
        cases.push_back({"a newer version", r});
    }
    {
        IsoRecord r;
        // The first group is sound and the second is not, so the count has to be checked group by
        // group.
        r.meshes = {{0xFF, {3, 4}}};
        cases.push_back({"a group that is not whole triangles", r});
    }
    {
        IsoRecord r;
        r.tag = QStringLiteral("3DIsosurface_2.0.0");
        r.grouped = false;
        r.meshes = {{0xFF, {5}}};
        cases.push_back({"a mesh that is not whole triangles", r});
    }
    {
        IsoRecord r;
        // -3 divides evenly by three, so a test for whole triangles would let it pass; the sign
        // needs a check of its own.
        r.meshes = {{0xFF, {-3}}};
        cases.push_back({"a negative vertex count", r});
    }
    {
        IsoRecord r;
        // Two meshes follow. The count must be refused as bad schema and not run into the end of
        // the data.
        r.meshCount = 1000000;
        cases.push_back({"more meshes than the record holds", r});
    }
    {
        IsoRecord r;
        r.meshCount = -1;
        cases.push_back({"a negative mesh count", r});
    }
    for (const Case& c : cases) {
        IsoLoaded r = IsoLoad(c.record.Bytes());
        ASSERT_TRUE(r.thrown.has_value()) << c.what;
        EXPECT_EQ(*r.thrown, CArchiveException::badSchema) << c.what;
        // What was read before the fault was found must not stay in the layer.
        EXPECT_TRUE(r.layer->Meshes.empty()) << c.what;
    }
    // A record cut short: the archive's end-of-file.
    QByteArray cut = IsoRecord().Bytes();
    // The record ends with a position of three floats, 12 bytes, so the last vertex is cut in the
    // middle.
    cut.chop(10);
    IsoLoaded r = IsoLoad(cut);
    ASSERT_TRUE(r.thrown.has_value());
    EXPECT_TRUE(r.layer->Meshes.empty());
}

TEST(IsosurfaceLayer, TheSceneReadsTheLayerByItsCode)
{
    // Called twice because registering again must do no harm; the factory still has to make the
    // layer.
    RegisterIsosurface3DLayer();
    RegisterIsosurface3DLayer();
    std::unique_ptr<C3DLayer> made = zr::scene3d::Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kIsosurface);
    ASSERT_NE(dynamic_cast<C3DIsosurface*>(made.get()), nullptr);
}

} // namespace isosurface_layer_test
