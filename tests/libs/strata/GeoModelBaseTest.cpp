// The geological model: its column and layers, the kernel input it gathers,
// compute keeping the previous result, the model tree, and its part of a
// model file (round trip to the byte, newer and damaged parts refused with
// the model left as it was).
#include "TestSupport.h"
#include "libs/raster/GridFile.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "GeoModelArchiveTestSupport.h"
#include "platform/archive/CArchive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QStandardItem>
#include <QStandardItemModel>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace gm_base_test {

using namespace zr::strata;

// A model whose kernel is a stand-in: it answers as told and keeps the
// input it was given.
class StandInModel : public ZrGeoModelBase {
public:
    // What RunKernel answers. While it is unset RunKernel returns false, so a test must set it
    // before it expects a compute to succeed.
    std::function<bool(const GeoKernelInput&, GeoModelResult&, QString*, const GeoProgress&)> kernel;
    // Counts the kernel runs, so that a test can tell a compute stopped before the kernel from one
    // the kernel refused.
    int calls = 0;

protected:
    bool RunKernel(const GeoKernelInput& in, GeoModelResult& out, QString* error, const GeoProgress& progress) override
    {
        ++calls;
        return kernel ? kernel(in, out, error, progress) : false;
    }
};

// Eight cells, all with the given code, so results made with 1 and 2 never compare equal. Legend
// and interfaces list Sand and Clay in the same order; the recolour test relies on index 1 being
// Clay in both.
GeoModelResult SmallResult(std::uint8_t code)
{
    GeoModelResult r;
    r.box = {0, 10, 0, 10, 0, 10};
    r.nx = r.ny = r.nz = 2;
    r.codes.assign(8, code);
    r.legend = {{0, QStringLiteral("Sand"), QStringLiteral("S1"), false, 0x00FFFF},
                {0, QStringLiteral("Clay"), QStringLiteral("S1"), false, 0x0000FF}};
    zr::scene3d::StrataInterface face;
    face.name = QStringLiteral("Sand");
    r.interfaces.push_back(face);
    face.name = QStringLiteral("Clay");
    r.interfaces.push_back(face);
    return r;
}

StrataParam Stratum(const char* name, const char* series, std::uint32_t colour)
{
    return {kStrataKindStratum, QString::fromUtf8(name), QString::fromUtf8(series), false, colour};
}
// A fault belongs to no series, so that name stays empty; which series it offsets is kept apart,
// in FaultOffsets().
StrataParam Fault(const char* name, bool finite = false)
{
    return {kStrataKindFault, QString::fromUtf8(name), QString(), finite, 0};
}

// A flat topography at z 20 over the model below, as a native grid.
QString WriteTopography(const zrtest::ScratchDir& dir)
{
    const QString path = dir.File(QStringLiteral("valley-topo.grd"));
    // Six columns and eight rows, 100 apart from (100, 200), reach x 600 and y 900, which is just
    // the plan of FillModel's box. Hence the 48 values below.
    zr::GridGeometry g;
    g.columns = 6;
    g.rows = 8;
    g.originX = 100;
    g.originY = 200;
    g.cellWidth = g.cellHeight = 100;
    g.nullValue = 1.70141e38;
    EXPECT_TRUE(zr::WriteNativeGrid(path, g, std::vector<double>(48, 20.0)));
    return path;
}

// A model with every part filled: column, faults, two plans, a section,
// objects and data, display and compute settings.
void FillModel(ZrGeoModelBase& m, const QString& surface = QStringLiteral("/data/grids/valley-topo.grd"))
{
    // The box comes first because AddDefaultSurfacePlan takes its elevation from the box's top,
    // here 50.
    m.Set3DBox({100, 600, 200, 900, -300, 50});
    m.SetGeoModelIni(QStringLiteral("/data/models/valley.zgm"));
    // The default path is only stored and saved. A test that computes must pass a grid that
    // exists, as WriteTopography makes it, since Compute stops when the surface cannot be read.
    m.SetSurfaceGrdPath(surface);
    m.SetStratigraphy({{QStringLiteral("Cover"), true}, {QStringLiteral("Basement"), false}},
                      {Stratum("Sand", "Cover", 0x00FFFF), Stratum("Clay", "Cover", 0x0080C0),
                       Stratum("Granite", "Basement", 0xFF0000), Fault("F1"), Fault("F2", true)});
    // Rows are faults and columns are series, both in column order: F1 offsets Basement, F2
    // offsets Cover. SetStratigraphy sizes the table, so it has to run before these lines.
    m.FaultOffsets()[0][1] = true;
    m.FaultOffsets()[1][0] = true;
    m.SetStrataIsBottom(true);
    m.AddDefaultSurfacePlan();
    C2DGMLayer* deep = m.AddPlan(QStringLiteral("Level -100"), -100);
    // The damage test finds this 0.75, and the picture's 0.5 below, by searching the saved file
    // for their eight bytes. Each must stay the only such number in the file, so other values
    // added to this model should avoid them.
    deep->scale = 0.75;
    deep->origin = QPoint(-30, 420);
    deep->objects.push_back({kObjectPicture, QStringLiteral("scan"), QStringLiteral("/data/scan.png"), true, true,
                             100, 200, 600, 900, 0.5});
    deep->objects.push_back({kObjectGrid, QStringLiteral("mag"), QStringLiteral("/data/mag.grd"), false});
    deep->objects.push_back({kObjectVector, QStringLiteral("roads"), QStringLiteral("/data/roads.shp"), true});
    deep->strataData[QStringLiteral("Sand")].featureLines = {{{150, 250, -80}, {200, 260, -82}, {250, 270, kGeoNullZ}}};
    deep->strataData[QStringLiteral("Sand")].occurrences = {{160, 255, -81, 135, 20, 0}};
    deep->strataData[QStringLiteral("F1")].featureLines = {{{300, 300, -100}, {300, 800, -100}}};
    C2DGMLayer* sec = m.AddSection(QStringLiteral("A-A'"), {{100, 200}, {350, 500}, {600, 900}});
    sec->strataData[QStringLiteral("Granite")].featureLines = {{{120, 224, -200}, {340, 488, -180}}};
    sec->strataData[QStringLiteral("Granite")].occurrences = {{200, 320, -190, 40, 35, 1}};
    // A plan added before the section is still used through its pointer here, so adding a layer
    // must not move the existing ones.
    m.Set2DPlanActive(deep->id);
    m.ComputeSettings() = {40, 30, 20, 850.5, 1e-5};
    GM3DDisplayParam& d = *m.GetDisplayParam();
    d.rotationX = -45;
    d.titleZ = QStringLiteral("Depth");
    d.frameColour[1] = 7;
    d.showBlock = true;
    d.decimals = 2;
}

using gm_archive_test::Load;
using gm_archive_test::Save;

// Raw writers for hand-made files.
void PutI32(QByteArray& b, std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
// These writers copy the number as it lies in memory, so hand-made files match the archive's on a
// little-endian machine.
void PutU32(QByteArray& b, std::uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void PutI64(QByteArray& b, std::int64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); }
// Written through a real archive, so that the length prefix and encoding of the string are the
// ones the model's own record has. The flush is needed because the array is returned while the
// archive is still alive.
QByteArray Tag(const QString& text)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << text;
    ar.Flush();
    return bytes;
}
// The first letter goes into the lowest byte, so PutU32 on a little-endian machine leaves the
// letters in reading order: LYR2 becomes 0x3252594C. The cast to uint8 keeps a negative char from
// spreading its sign into the other bytes.
std::uint32_t FourCC(const char* s)
{
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}
// A chunk has a 16-byte head, made of tag (4), version (4) and payload length (8), followed by the
// payload. The length is taken from the payload, so a chunk that lies about it has to be written
// by hand.
void PutChunk(QByteArray& b, const char* tag, std::int32_t version, const QByteArray& payload)
{
    PutU32(b, FourCC(tag));
    PutI32(b, version);
    PutI64(b, payload.size());
    b.append(payload);
}
// The closing chunk is a bare head of 16 bytes; cutting 16 bytes from a saved file therefore
// removes just this one.
void PutEnd(QByteArray& b) { PutChunk(b, "END ", 1, {}); }

TEST(GeoModelBase, PathsDefaultPlanAndLayerIds)
{
    ZrGeoModelBase m;
    m.Set3DBox({0, 10, 0, 20, -5, 7});
    m.SetGeoModelIni(QStringLiteral("/m/a.zgm"));
    EXPECT_EQ(m.GetGeoModelIni(), QStringLiteral("/m/a.zgm.ini"));
    m.AddDefaultSurfacePlan();
    ASSERT_EQ(m.Get2DLayerCount(), 1);
    const C2DGMLayer* surface = m.Get2DLayer(0);
    EXPECT_EQ(surface->name, QStringLiteral("Surface"));
    EXPECT_EQ(surface->elevation, 7);
    EXPECT_EQ(m.Get2DPlanActive(), surface->id);

    C2DGMLayer* s1 = m.AddSection(QStringLiteral("S1"), {{0, 0}, {10, 20}});
    C2DGMLayer* s2 = m.AddSection(QStringLiteral("S2"), {{0, 20}, {10, 0}});
    // The id is copied while the section exists; after Delete2DLayer the pointer s2 may no longer
    // be read.
    const int s2id = s2->id;
    EXPECT_EQ(m.Get2DSectionActive(), s2id);
    EXPECT_FALSE(m.Rename2DLayer(s1, QStringLiteral("S2"))) << "a name already taken";
    EXPECT_FALSE(m.Rename2DLayer(s1, QStringLiteral("  ")));
    EXPECT_TRUE(m.Rename2DLayer(s1, QStringLiteral("North")));
    EXPECT_TRUE(m.Delete2DLayer(s2));
    EXPECT_EQ(m.Get2DSectionActive(), s1->id) << "the active section moves to one that is left";
    const C2DGMLayer* s3 = m.AddSection(QStringLiteral("S3"), {{0, 0}, {1, 1}});
    // S2 had the highest id when it was deleted, so an id taken as the highest one left plus one
    // would come up again here.
    EXPECT_GT(s3->id, s2id) << "ids are never reused";
    EXPECT_EQ(m.Get2DLayerByID(s2id), nullptr);
    // An active id of the wrong kind is no active layer.
    m.Set2DPlanActive(s3->id);
    EXPECT_EQ(m.Get2DPlanActive(), -1);
    ZrGeoModelBase other;
    EXPECT_EQ(m.Get2DLayerID(nullptr), -1);
    // A layer of another model, and a local object too. Lookup must go by the layers the model
    // holds; a Delete2DLayer that trusted the pointer would try to free something it does not own.
    C2DGMLayer foreign(other, kLayerPlan);
    EXPECT_EQ(m.Get2DLayerID(&foreign), -1);
    EXPECT_FALSE(m.Delete2DLayer(&foreign));
}

TEST(GeoModelBase, FaultRelationsFollowTheColumnByName)
{
    ZrGeoModelBase m;
    m.SetStratigraphy({{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}},
                      {Stratum("a", "A", 0), Stratum("b", "B", 0), Stratum("c", "C", 0), Fault("F1"), Fault("F2")});
    ASSERT_EQ(m.FaultOffsets().size(), 2u);
    m.FaultOffsets()[0][2] = true; // F1 offsets C
    m.FaultOffsets()[1][0] = true; // F2 offsets A
    // Series reordered and B dropped; a new fault F0 ahead of the others.
    m.SetStratigraphy({{QStringLiteral("C")}, {QStringLiteral("A")}},
                      {Stratum("c", "C", 0), Stratum("a", "A", 0), Fault("F0"), Fault("F2"), Fault("F1")});
    // Rows are now F0, F2, F1 and columns C, A. F2 offset A, which has moved to column 1, and F1
    // offset C, now in column 0; the new F0 starts without offsets. Keeping the table by position
    // would give F0 the relations of F1.
    const std::vector<std::vector<bool>> expected = {{false, false}, {false, true}, {true, false}};
    EXPECT_EQ(m.FaultOffsets(), expected);
    ASSERT_NE(m.GetStrata(QStringLiteral("F2")), nullptr);
    EXPECT_EQ(m.GetStrata(QStringLiteral("F2"))->kind, kStrataKindFault);
    EXPECT_EQ(m.GetStrata(QStringLiteral("none")), nullptr);
}

TEST(GeoModelBase, KernelInputGathersEveryLayerAndSetsPlanPointsOnTheTopography)
{
    zrtest::ScratchDir dir;
    // Topography 40 over x, y in [0, 100] (nodes every 10).
    const QString grid = dir.File(QStringLiteral("topo.grd"));
    zr::GridGeometry g;
    g.columns = 11;
    g.rows = 11;
    g.cellWidth = g.cellHeight = 10;
    g.nullValue = 1.70141e38;
    ASSERT_TRUE(zr::WriteNativeGrid(grid, g, std::vector<double>(121, 40.0)));

    ZrGeoModelBase m;
    // The box reaches x 200 but the grid ends at 100, so a plan point at x 150 is in the model and
    // off the topography.
    m.Set3DBox({0, 200, 0, 100, -50, 60});
    m.SetSurfaceGrdPath(grid);
    m.SetStratigraphy({{QStringLiteral("Young"), true}, {QStringLiteral("Old"), false}},
                      {Stratum("y1", "Young", 1), Stratum("o1", "Old", 2), Stratum("o2", "Old", 3), Fault("F")});
    m.FaultOffsets()[0][1] = true;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 5);
    // Three ways to get a height: a missing z on the grid, a missing z off the grid, and a z
    // given, which must win over the topography even though the grid covers that point.
    plan->strataData[QStringLiteral("o1")].featureLines = {{{50, 50, kGeoNullZ}, {150, 50, kGeoNullZ}}, {{60, 60, 12}}};
    plan->strataData[QStringLiteral("o1")].occurrences = {{55, 55, kGeoNullZ, 90, 30, 0}};
    plan->strataData[QStringLiteral("F")].featureLines = {{{20, 0, kGeoNullZ}}};
    C2DGMLayer* sec = m.AddSection(QStringLiteral("S"), {{0, 0}, {100, 0}});
    sec->strataData[QStringLiteral("o1")].featureLines = {{{10, 0, -20}}};
    sec->strataData[QStringLiteral("y1")].occurrences = {{30, 0, -5, 180, 10, 1}};

    const GeoKernelInput in = m.MakeKernelInput();
    EXPECT_EQ(in.box, m.Get3DBox());
    ASSERT_EQ(in.series.size(), 2u);
    EXPECT_EQ(in.series[0].name, QStringLiteral("Young"));
    EXPECT_TRUE(in.series[0].onlap);
    ASSERT_EQ(in.series[1].strata.size(), 2u);
    const KernelStratum& o1 = in.series[1].strata[0];
    EXPECT_EQ(o1.name, QStringLiteral("o1"));
    EXPECT_EQ(o1.colour, 2u);
    // On the grid: 40; off it (x 150): the plan's elevation; a z given stays.
    const std::vector<Point3d> points = {{50, 50, 40}, {150, 50, 5}, {60, 60, 12}, {10, 0, -20}};
    // The order is compared as well: layers in the order they were added, and within a layer its
    // lines one after the other. The split into lines is gone in the kernel's input.
    EXPECT_EQ(o1.interfacePoints, points);
    ASSERT_EQ(o1.orientations.size(), 1u);
    EXPECT_DOUBLE_EQ(o1.orientations[0].z, 40);
    EXPECT_EQ(in.series[0].strata[0].orientations.size(), 1u);
    ASSERT_EQ(in.faults.size(), 1u);
    EXPECT_EQ(in.faults[0].points.size(), 1u);
    EXPECT_EQ(in.faults[0].offsetSeries, std::vector<int>{1});
    ASSERT_TRUE(in.topography);
    EXPECT_EQ(in.topography(50, 50), 40);
    // Off its grid the topography answers with the null height. The fallback to the plan's
    // elevation is made while plan points are gathered and does not reach this function.
    EXPECT_EQ(in.topography(150, 50), kGeoNullZ);
    EXPECT_TRUE(m.SurfaceError().isEmpty());
    EXPECT_EQ(m.SurfaceZ(-10, 50), kGeoNullZ);

    ZrGeoModelBase broken;
    broken.SetSurfaceGrdPath(dir.File(QStringLiteral("nothing.grd")));
    // A surface that cannot be read gives null heights rather than a failure at the call; the
    // reason, with the file's name, is kept for SurfaceError().
    EXPECT_EQ(broken.SurfaceZ(1, 1), kGeoNullZ);
    EXPECT_TRUE(broken.SurfaceError().contains(QStringLiteral("nothing.grd")));
}

TEST(GeoModelBase, RefusedOrCancelledComputeKeepsThePreviousResult)
{
    StandInModel m;
    m.Set3DBox({0, 10, 0, 10, 0, 10});
    m.kernel = [](const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) {
        out = SmallResult(1);
        return true;
    };
    ASSERT_TRUE(m.Compute());
    const GeoModelResult first = m.Result();
    const quint64 generation = m.Generation();

    struct Case {
        const char* what;
        std::function<bool(const GeoKernelInput&, GeoModelResult&, QString*, const GeoProgress&)> kernel;
        // Turned into the answer of the progress callback: when set, the callback returns false
        // and the kernel below gives up at its first step.
        bool cancel;
    };
    const Case cases[] = {
        {"refused", [](const GeoKernelInput&, GeoModelResult&, QString* e, const GeoProgress&) {
             *e = QStringLiteral("Too many points in series S1 (7000): thin the feature points.");
             return false;
         }, false},
        {"cancelled", [](const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress& p) {
             if (p && !p(1, 10))
                 return false;
             out = SmallResult(2);
             return true;
         }, true},
        {"refused after writing into the result",
         [](const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) {
             // The kernel writes a full result and then fails. The first result survives only if
             // Compute hands the kernel something other than the stored one and takes it over on
             // success alone.
             out = SmallResult(2);
             return false;
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.kernel = c.kernel;
        QString error;
        EXPECT_FALSE(m.Compute(&error, [&](std::int64_t, std::int64_t) { return !c.cancel; }));
        EXPECT_TRUE(m.Result() == first);
        EXPECT_EQ(m.Generation(), generation);
    }
    // A surface grid that cannot be read stops the compute, named.
    zrtest::ScratchDir dir;
    // This kernel would succeed, so only the unreadable surface can stop the compute. The
    // unchanged call count below shows that it stops before the kernel.
    m.kernel = [](const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) {
        out = SmallResult(2);
        return true;
    };
    m.SetSurfaceGrdPath(dir.File(QStringLiteral("lost-topo.grd")));
    const int calls = m.calls;
    QString error;
    EXPECT_FALSE(m.Compute(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("lost-topo.grd"))) << error.toStdString();
    EXPECT_EQ(m.calls, calls);
    EXPECT_FALSE(m.IsComputed()) << "a new surface is a new input";
    // An empty path means no surface, so the model can be computed again.
    m.SetSurfaceGrdPath(QString());
    EXPECT_TRUE(m.Compute());
    m.InputsChanged();
    EXPECT_FALSE(m.IsComputed());
    EXPECT_GT(m.Generation(), generation);
}

TEST(GeoModelBase, TreeHoldsEveryKindWithLayerAndObjectRoles)
{
    zrtest::ScratchDir dir;
    StandInModel m;
    // A real topography, since this test computes.
    FillModel(m, WriteTopography(dir));
    m.kernel = [](const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) {
        out = SmallResult(1);
        return true;
    };
    QStandardItemModel tree;
    m.SetTreeCtrl(&tree);
    m.RefreshTreeCtrl();
    EXPECT_EQ(tree.rowCount(), 3) << "plans, sections, 3-D layers";
    // The tree is not refreshed by hand after this. Compute itself has to add the items for the
    // interfaces and the block that the list below expects.
    ASSERT_TRUE(m.Compute());

    // Every item as "kind:text" with its children, depth first.
    std::function<void(const QStandardItem*, int, QStringList&)> walk = [&](const QStandardItem* it, int depth,
                                                                            QStringList& out) {
        // One line for each item: two spaces for each level, the kind's number and the text.
        // Structure, order and counts are then all compared in one go.
        out << QStringLiteral("%1%2:%3").arg(QString(depth * 2, QLatin1Char(' ')))
                   .arg(it->data(kTreeKindRole).toInt())
                   .arg(it->text());
        for (int r = 0; r < it->rowCount(); ++r)
            walk(it->child(r), depth + 1, out);
    };
    QStringList lines;
    for (int r = 0; r < tree.rowCount(); ++r)
        walk(tree.item(r), 0, lines);
    // Each layer has its four groups in a fixed order even when they are empty, which the child
    // indices used further down rely on. Sand stands before F1, as in the column and not by name.
    // A stratum's counts sum its points over its lines.
    const QStringList expected = {
        QStringLiteral("2000:Plans"),
        QStringLiteral("  2100:Surface"),
        QStringLiteral("    1200:Pictures"),
        QStringLiteral("    1300:Grids"),
        QStringLiteral("    1500:Vector Files"),
        QStringLiteral("    1400:Strata Data"),
        QStringLiteral("  2100:Level -100"),
        QStringLiteral("    1200:Pictures"),
        QStringLiteral("      1210:scan"),
        QStringLiteral("    1300:Grids"),
        QStringLiteral("      1310:mag"),
        QStringLiteral("    1500:Vector Files"),
        QStringLiteral("      1510:roads"),
        QStringLiteral("    1400:Strata Data"),
        QStringLiteral("      1410:Sand"),
        QStringLiteral("        1411:Occurrences (1)"),
        QStringLiteral("        1412:Feature Points (3)"),
        QStringLiteral("      1410:F1"),
        QStringLiteral("        1411:Occurrences (0)"),
        QStringLiteral("        1412:Feature Points (2)"),
        QStringLiteral("3000:Sections"),
        QStringLiteral("  3100:A-A'"),
        QStringLiteral("    1200:Pictures"),
        QStringLiteral("    1300:Grids"),
        QStringLiteral("    1500:Vector Files"),
        QStringLiteral("    1400:Strata Data"),
        QStringLiteral("      1410:Granite"),
        QStringLiteral("        1411:Occurrences (1)"),
        QStringLiteral("        1412:Feature Points (2)"),
        QStringLiteral("4000:3D Layers"),
        QStringLiteral("  4100:Interfaces"),
        QStringLiteral("    4110:Sand"),
        QStringLiteral("    4110:Clay"),
        QStringLiteral("  4200:Lithology Block"),
    };
    EXPECT_EQ(lines, expected);

    // Layers know their items, items their layers and objects.
    for (int i = 0; i < m.Get2DLayerCount(); ++i) {
        C2DGMLayer* layer = m.Get2DLayer(i);
        ASSERT_NE(layer->treeItem, nullptr);
        EXPECT_EQ(layer->treeItem->data(kTreeLayerRole).value<quintptr>(), reinterpret_cast<quintptr>(layer));
        EXPECT_EQ(layer->treeItem->text(), layer->name);
    }
    const QStandardItem* grids = m.Get2DLayer(1)->treeItem->child(1);
    // The role holds the object's place in the layer's whole list, not in its group: the picture
    // is 0, so the grid is 1 although it is the first under Grids.
    EXPECT_EQ(grids->child(0)->data(kTreeObjectRole).toInt(), 1);
    EXPECT_EQ(grids->child(0)->checkState(), Qt::Unchecked) << "the grid is hidden";
    // From the section down: Strata Data, its first stratum, then Feature Points. Items below a
    // stratum carry its name in the object role, where pictures and grids carry an index.
    const QStandardItem* feature = m.Get2DLayer(2)->treeItem->child(3)->child(0)->child(1);
    EXPECT_EQ(feature->data(kTreeObjectRole).toString(), QStringLiteral("Granite"));
    EXPECT_EQ(feature->data(kTreeLayerRole).value<quintptr>(), reinterpret_cast<quintptr>(m.Get2DLayer(2)));

    // One layer's items rebuilt alone; the 3-D items go when the result does.
    m.Get2DLayer(0)->strataData[QStringLiteral("Clay")].occurrences.resize(2);
    m.Set2DLayerTreeCtrl(m.Get2DLayer(0));
    EXPECT_EQ(m.Get2DLayer(0)->treeItem->child(3)->child(0)->text(), QStringLiteral("Clay"));
    // This drops the result. The root for the 3-D layers stays and only loses its children, so the
    // three roots keep their places.
    m.InputsChanged();
    EXPECT_EQ(tree.item(2)->rowCount(), 0);
    EXPECT_NE(m.Get2DLayer(0)->treeItem, nullptr) << "the rebuilt tree set the layers' items again";
}

TEST(GeoModelBase, FileRoundTripsToTheByteWithEveryChunk)
{
    zrtest::ScratchDir dir;
    StandInModel m;
    FillModel(m, WriteTopography(dir));
    m.kernel = [](const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) {
        out = SmallResult(2);
        return true;
    };
    ASSERT_TRUE(m.Compute());
    const QByteArray first = Save(m);
    ASSERT_TRUE(first.startsWith(Tag(QStringLiteral("ZrGeoModel_1.0.0"))));

    ZrGeoModelBase back;
    ASSERT_EQ(Load(back, first), CArchiveException::none);
    // Equal bytes alone do not show a member that is neither written nor read, so the members are
    // compared one by one below as well.
    EXPECT_EQ(Save(back), first);
    EXPECT_EQ(back.Get3DBox(), m.Get3DBox());
    EXPECT_EQ(back.GetGeoModelIni(), m.GetGeoModelIni());
    EXPECT_EQ(back.GetSurfaceGrdPath(), m.GetSurfaceGrdPath());
    EXPECT_EQ(back.Series(), m.Series());
    EXPECT_EQ(back.Strata(), m.Strata());
    EXPECT_EQ(back.FaultOffsets(), m.FaultOffsets());
    EXPECT_TRUE(back.GetStrataIsBottom());
    EXPECT_EQ(back.ComputeSettings(), m.ComputeSettings());
    EXPECT_EQ(back.Get2DPlanActive(), m.Get2DPlanActive());
    EXPECT_EQ(back.Get2DSectionActive(), m.Get2DSectionActive());
    EXPECT_EQ(back.GetDisplayParam()->titleZ, QStringLiteral("Depth"));
    EXPECT_EQ(back.GetDisplayParam()->frameColour[1], 7);
    ASSERT_EQ(back.Get2DLayerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const C2DGMLayer& a = *m.Get2DLayer(i);
        const C2DGMLayer& b = *back.Get2DLayer(i);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.scale, a.scale);
        EXPECT_EQ(b.origin, a.origin);
        EXPECT_EQ(b.trace, a.trace);
        EXPECT_EQ(b.objects.size(), a.objects.size());
        // Sizes first, and as an ASSERT: at() throws for a name that is not there, and an extra
        // entry in the model read back would otherwise go unseen.
        ASSERT_EQ(b.strataData.size(), a.strataData.size());
        for (const auto& [name, d] : a.strataData) {
            EXPECT_EQ(b.strataData.at(name).featureLines, d.featureLines);
            EXPECT_EQ(b.strataData.at(name).occurrences, d.occurrences);
        }
    }
    // A layer added after reading gets an id never used before.
    EXPECT_GT(back.AddPlan(QStringLiteral("new"), 0)->id, m.Get2DLayer(2)->id);
}

TEST(GeoModelBase, LeastEntriesReadBack)
{
    // Empty names and paths make the smallest entries a file can hold; each
    // list is the last thing of its chunk.
    struct Case {
        // A reader that bounds a count by the bytes left in the chunk has to reckon with entries
        // this small; one that assumed longer entries would refuse these valid files.
        const char* what;
        std::function<void(ZrGeoModelBase&)> fill;
    };
    const Case cases[] = {
        {"series", [](ZrGeoModelBase& m) { m.SetStratigraphy({{}, {}, {}}, {}); }},
        {"strata", [](ZrGeoModelBase& m) {
             m.SetStratigraphy({}, {StrataParam{}, StrataParam{}, StrataParam{}});
             // Without the offsets nothing follows the strata, so their list really ends the
             // chunk.
             m.FaultOffsets().clear();
         }},
        {"layers", [](ZrGeoModelBase& m) {
             // AddPlan takes an empty name, and takes it twice, where Rename2DLayer refuses both
             // blank and repeated names.
             m.AddPlan(QString(), 0);
             m.AddPlan(QString(), 0);
         }},
        {"objects", [](ZrGeoModelBase& m) { m.AddPlan(QString(), 0)->objects.resize(3); }},
        {"strata data", [](ZrGeoModelBase& m) {
             C2DGMLayer* l = m.AddPlan(QString(), 0);
             // The bare index is enough to create the entry, here one with an empty name and no
             // data.
             l->strataData[QString()];
             l->strataData[QStringLiteral("a")];
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZrGeoModelBase m;
        c.fill(m);
        const QByteArray bytes = Save(m);
        ZrGeoModelBase back;
        ASSERT_EQ(Load(back, bytes), CArchiveException::none);
        EXPECT_EQ(Save(back), bytes);
    }
}

TEST(GeoModelBase, NewerOrDamagedPartsAreRefusedAndChangeNothing)
{
    ZrGeoModelBase m;
    FillModel(m);
    // Saved without a compute, so it holds no result. It serves both as the source of the damaged
    // files and as the state each refused load must leave behind.
    const QByteArray good = Save(m);
    // The valid start of most hand-made files below, so that the refusal comes from the chunk
    // behind it and not from the record's tag.
    const QByteArray record = Tag(QStringLiteral("ZrGeoModel_1.0.0"));

    auto payload = [](const std::function<void(QByteArray&)>& fill) {
        QByteArray b;
        fill(b);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    {
        QByteArray b = Tag(QStringLiteral("ZrGeoModel_1.1.0"));
        PutEnd(b);
        cases.push_back({"record of a newer version", b});
    }
    {
        QByteArray b = Tag(QStringLiteral("GeoModelOther_1.0.0"));
        PutEnd(b);
        cases.push_back({"another record", b});
    }
    {
        QByteArray b = record;
        // An unknown chunk is passed over only at version 1, as the last test shows; a newer one
        // makes the whole file refused.
        PutChunk(b, "XTRA", 2, QByteArray(16, '\0'));
        PutEnd(b);
        cases.push_back({"an unknown chunk of a newer version", b});
    }
    {
        QByteArray b = record;
        PutChunk(b, "STRA", 2, QByteArray(16, '\0'));
        PutEnd(b);
        cases.push_back({"a known chunk of a newer version", b});
    }
    {
        QByteArray b = record;
        PutChunk(b, "STRA", 1, payload([](QByteArray& p) {
                     p.append('\0'); // bottom flag
                     // A count of 2,147,483,647 with no bytes behind it. It has to be refused
                     // against what the payload can hold, before memory for the entries is asked
                     // for.
                     PutI32(p, 0x7FFFFFFF); // series
                 }));
        PutEnd(b);
        cases.push_back({"a huge series count", b});
    }
    {
        QByteArray b = record;
        PutChunk(b, "LYR2", 1, payload([](QByteArray& p) {
                     PutI32(p, 2);
                     PutI32(p, -1);
                     PutI32(p, -1);
                     PutI32(p, 2000000000); // layers
                 }));
        PutEnd(b);
        cases.push_back({"a huge layer count", b});
    }
    {
        QByteArray b = record;
        // Written piece by piece because PutChunk would give the true length. This head claims
        // 2^40 bytes and the file ends right after it.
        PutU32(b, FourCC("LYR2"));
        PutI32(b, 1);
        PutI64(b, std::int64_t(1) << 40); // payload far beyond the file
        cases.push_back({"a chunk longer than the file", b});
    }
    {
        QByteArray b = record;
        PutChunk(b, "COMP", 1, payload([](QByteArray& p) {
                     PutI32(p, 10);
                     // Two good dimensions around a zero: the grid has 10 * 0 * 10 = 0 cells.
                     PutI32(p, 0);
                     PutI32(p, 10);
                     PutI64(p, 0);
                     PutI64(p, 0);
                 }));
        PutEnd(b);
        cases.push_back({"a compute grid without cells", b});
    }
    {
        QByteArray b = record;
        PutChunk(b, "COMP", 1, QByteArray(40, '\0') + QByteArray(3, 'x'));
        PutEnd(b);
        cases.push_back({"a chunk with bytes left over", b});
    }
    // Numbers of the good file replaced in place (same length, so every
    // chunk still holds what it says).
    const auto inDouble = [](const QByteArray& file, double was, double now) {
        const QByteArray from(reinterpret_cast<const char*>(&was), 8), to(reinterpret_cast<const char*>(&now), 8);
        // The number is found by its eight bytes, not by an offset, so the helper survives changes
        // to the format. It needs the value to occur just once, or another member could be
        // changed; the check on the last occurrence reports that.
        const qsizetype at = file.indexOf(from);
        EXPECT_GE(at, 0);
        EXPECT_EQ(file.lastIndexOf(from), at) << "one place holds " << was;
        QByteArray b = file;
        if (at >= 0)
            b.replace(at, 8, to);
        return b;
    };
    const auto withDouble = [&](double was, double now) { return inDouble(good, was, now); };
    // Damaged in the file and not in the model, because saving brings a layer's scale into the
    // drawable range and such a number would never reach the bytes.
    cases.push_back({"a layer scale too small to draw", withDouble(0.75, 1e-300)});
    cases.push_back({"a layer scale not finite", withDouble(0.75, std::numeric_limits<double>::infinity())});
    // NaN compares false with every number, so a check that only rejects values below 0 or above 1
    // would let it pass.
    cases.push_back({"a picture opacity not finite", withDouble(0.5, std::numeric_limits<double>::quiet_NaN())});
    {
        // The corner's usual 900 also occurs in the box and the section's trace. It is first set
        // to 987.25, which is nowhere else in the file, so that inDouble can find it.
        ZrGeoModelBase pic;
        FillModel(pic);
        for (int i = 0; i < pic.Get2DLayerCount(); ++i)
            if (C2DGMLayer* l = pic.Get2DLayer(i); !l->objects.empty())
                l->objects.front().top = 987.25;
        cases.push_back(
            {"a picture corner not finite", inDouble(Save(pic), 987.25, std::numeric_limits<double>::infinity())});
    }
    // Display settings the 3-D view cannot use.
    const std::pair<const char*, std::function<void(GM3DDisplayParam&)>> displays[] = {
        {"a display scale of zero", [](GM3DDisplayParam& d) { d.scaleY = 0; }},
        {"a display scale not finite", [](GM3DDisplayParam& d) { d.scaleZ = std::numeric_limits<double>::quiet_NaN(); }},
        {"a rotation not finite", [](GM3DDisplayParam& d) { d.rotationX = std::numeric_limits<double>::infinity(); }},
        {"a hand-set tick step of zero", [](GM3DDisplayParam& d) {
             // X and Z have usable steps, so the refusal can only come from Y.
             d.manualTicks = true;
             d.tickStepX = 10, d.tickStepY = 0, d.tickStepZ = 10;
         }},
        {"a negative tick step", [](GM3DDisplayParam& d) { d.tickStepZ = -1; }},
        {"a negative label size", [](GM3DDisplayParam& d) { d.labelSize = -3; }},
        {"16 decimals", [](GM3DDisplayParam& d) { d.decimals = 16; }},
        {"negative decimals", [](GM3DDisplayParam& d) { d.decimals = -1; }},
        {"an opacity above one", [](GM3DDisplayParam& d) { d.planeOpacity = 1.5; }},
        {"an opacity not finite", [](GM3DDisplayParam& d) { d.planeOpacity = std::numeric_limits<double>::quiet_NaN(); }},
    };
    // These go through the model itself: unlike a layer's scale, the display settings are saved as
    // they are, and it is the reader that refuses them.
    for (const auto& [what, spoil] : displays) {
        ZrGeoModelBase bad;
        FillModel(bad);
        spoil(*bad.GetDisplayParam());
        cases.push_back({what, Save(bad)});
    }
    // Takes the closing chunk and 14 bytes before it, so the last payload is cut as well. The next
    // case loses the closing chunk alone: with every payload whole, the file must still be
    // refused.
    cases.push_back({"the good file cut short", good.left(good.size() - 30)});
    cases.push_back({"the good file without its end", good.left(good.size() - 16)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZrGeoModelBase target;
        FillModel(target);
        QStandardItemModel tree;
        target.SetTreeCtrl(&tree);
        target.RefreshTreeCtrl();
        // The address is kept to show that a refused load leaves the very same layer objects in
        // place, still tied to their tree items. A model rebuilt with equal contents would save
        // the same bytes and yet leave the tree with pointers to layers that are gone.
        const C2DGMLayer* layer = target.Get2DLayer(1);
        EXPECT_NE(Load(target, c.bytes), CArchiveException::none);
        EXPECT_EQ(Save(target), good) << "the model is as it was";
        EXPECT_EQ(target.Get2DLayer(1), layer);
        EXPECT_NE(layer->treeItem, nullptr);
    }
}

TEST(GeoModelBase, DisplaySettingsAtTheirLimitsReadBack)
{
    ZrGeoModelBase m;
    FillModel(m);
    GM3DDisplayParam& d = *m.GetDisplayParam();
    d.manualTicks = true;
    // The accepted side of the limits whose other side the damage test refuses: 15 decimals here
    // and 16 there, opacity 1 against 1.5, label size 0 against -3, and a small positive tick step
    // against 0.
    d.tickStepX = d.tickStepY = d.tickStepZ = 0.001;
    d.labelSize = 0;
    d.decimals = 15;
    d.planeOpacity = 1;
    d.scaleZ = 0.001;
    const QByteArray bytes = Save(m);
    ZrGeoModelBase back;
    ASSERT_EQ(Load(back, bytes), CArchiveException::none);
    EXPECT_EQ(Save(back), bytes);
}

TEST(GeoModelBase, LayerScalesBeyondTheDrawableRangeAreStoredAtItsEdge)
{
    ZrGeoModelBase m;
    FillModel(m);
    // Both values are brought to the edge while saving: a file that held so small a scale would be
    // refused on reading, but this one loads.
    m.Get2DLayer(0)->scale = 1e-20;
    m.Get2DLayer(1)->scale = 1e20;
    ZrGeoModelBase back;
    ASSERT_EQ(Load(back, Save(m)), CArchiveException::none);
    EXPECT_EQ(back.Get2DLayer(0)->scale, C2DGMLayer::kMinScale);
    EXPECT_EQ(back.Get2DLayer(1)->scale, C2DGMLayer::kMaxScale);
}

TEST(GeoModelBase, ColourOnlyChangeKeepsTheResultRecoloured)
{
    StandInModel m;
    m.Set3DBox({0, 10, 0, 10, 0, 10});
    // Names and series match the legend of SmallResult, so the new colours can be carried over to
    // it. The fault has no entry there and changes colour in the column only.
    const std::vector<StrataParam> column = {Stratum("Sand", "S1", 0x00FFFF), Stratum("Clay", "S1", 0x0000FF),
                                             Fault("F1")};
    m.SetStratigraphy({{QStringLiteral("S1")}}, column);
    m.kernel = [](const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) {
        out = SmallResult(1);
        return true;
    };
    ASSERT_TRUE(m.Compute());
    const quint64 generation = m.Generation();

    std::vector<StrataParam> recoloured = column;
    recoloured[1].colour = 0x123456;
    recoloured[2].colour = 0x654321;
    ASSERT_TRUE(m.RecolourStrata(recoloured));
    EXPECT_TRUE(m.IsComputed());
    // The result is kept but its generation still rises, so whoever compares generations notices
    // the new colours.
    EXPECT_GT(m.Generation(), generation);
    EXPECT_EQ(m.Strata()[1].colour, 0x123456u);
    EXPECT_EQ(m.Strata()[2].colour, 0x654321u);
    EXPECT_EQ(m.Result().legend[0].colour, 0x00FFFFu);
    EXPECT_EQ(m.Result().legend[1].colour, 0x123456u);
    EXPECT_EQ(m.Result().interfaces[1].colour, 0x123456u);
    EXPECT_EQ(m.Result().codes, SmallResult(1).codes);

    // More than a colour: nothing taken.
    const struct {
        const char* what;
        void (*spoil)(std::vector<StrataParam>&);
    } cases[] = {
        {"a renamed stratum", [](std::vector<StrataParam>& c) { c[0].name = QStringLiteral("Silt"); }},
        {"another series", [](std::vector<StrataParam>& c) { c[1].series = QStringLiteral("S2"); }},
        {"one stratum more", [](std::vector<StrataParam>& c) { c.push_back(Stratum("Silt", "S1", 1)); }},
        {"a stratum turned fault", [](std::vector<StrataParam>& c) { c[1].kind = kStrataKindFault; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StrataParam> changed = recoloured;
        // Each case also brings a valid new colour for Sand. As the change as a whole is refused,
        // that colour must not be taken either, which the check on Strata()[0] shows.
        changed[0].colour = 0x010101;
        c.spoil(changed);
        const quint64 before = m.Generation();
        EXPECT_FALSE(m.RecolourStrata(changed));
        EXPECT_EQ(m.Strata()[0].colour, 0x00FFFFu);
        EXPECT_EQ(m.Generation(), before);
    }
}

TEST(GeoModelBase, SettingTheSameSurfaceKeepsTheResult)
{
    zrtest::ScratchDir dir;
    const QString grid = WriteTopography(dir);
    StandInModel m;
    m.Set3DBox({0, 10, 0, 10, 0, 10});
    m.kernel = [](const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) {
        out = SmallResult(1);
        return true;
    };
    ASSERT_TRUE(m.Compute());
    const quint64 generation = m.Generation();
    // The path was empty already, so setting it again must neither drop the result nor raise the
    // generation.
    m.SetSurfaceGrdPath(QString());
    EXPECT_TRUE(m.IsComputed());
    EXPECT_EQ(m.Generation(), generation);

    // A model read back has its surface grid not yet read.
    m.SetSurfaceGrdPath(grid);
    ASSERT_TRUE(m.Compute());
    ZrGeoModelBase back;
    ASSERT_EQ(Load(back, Save(m)), CArchiveException::none);
    // The result is part of the file, so a model read back counts as computed without running a
    // kernel.
    ASSERT_TRUE(back.IsComputed());
    const quint64 loaded = back.Generation();
    // The path is the same, though this model has not opened the grid yet. Only the path decides;
    // treating the unread grid as a change would throw away the stored result.
    back.SetSurfaceGrdPath(grid);
    EXPECT_TRUE(back.IsComputed());
    EXPECT_EQ(back.Generation(), loaded);
    // Another grid is another input.
    back.SetSurfaceGrdPath(grid + QStringLiteral(".other"));
    // The file with this name does not exist, and it need not: another path alone makes the result
    // outdated.
    EXPECT_FALSE(back.IsComputed());
}

TEST(GeoModelBase, UnknownChunksOfThisVersionAreSkipped)
{
    ZrGeoModelBase m;
    FillModel(m);
    const QByteArray good = Save(m);
    const QByteArray record = Tag(QStringLiteral("ZrGeoModel_1.0.0"));
    QByteArray b = record;
    PutChunk(b, "NOTE", 1, QByteArray("anything at all"));
    // The good file's own tag is left out, since the new one already begins with it; the extra
    // chunk thus stands between the tag and the first real chunk. Its length in the head is what
    // lets a reader step over it.
    b.append(good.mid(record.size()));
    ZrGeoModelBase back;
    ASSERT_EQ(Load(back, b), CArchiveException::none);
    // The skipped chunk is not kept: the model saves the same bytes as if it had never been there.
    EXPECT_EQ(Save(back), good);
}

} // namespace gm_base_test
