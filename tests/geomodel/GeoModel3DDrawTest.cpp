// The model's 3-D geometry apart from GL: interfaces relative to the box
// minimum, the block's skin in legend colours, plans and sections as quads.
#include "geomodel/view3d/GeoModelDraw3D.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/kernel/GeoModelKernel.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/model/MapProgress.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace zr::geomodel;
using zr::strata::Box3D;
using zr::strata::GeoModelResult;
using zr::strata::StrataParam;

// Survey coordinates: a float holds 3.5e6 only to 0.25 m.
const Box3D kBox{512345.0, 512345.0 + 400, 3512345.0, 3512345.0 + 200, -100, 100};

// Two cells side by side along x, each 200 m wide, fill a 400 x 200 x 200 m box, with one
// interface beside them. The tests below take their numbers from this layout: 10 outer faces, a
// wall at x = 200 relative to the box, one whole triangle. A change here has to be carried into
// them.
GeoModelResult MakeResult()
{
    GeoModelResult r;
    r.box = kBox;
    r.nx = 2;
    r.ny = 1;
    r.nz = 1;
    // A code is a place in the legend counted from 1, so 1 gives a and 2 gives b. Code 0 stands
    // for air.
    r.codes = {1, 2};
    StrataParam a, b;
    a.name = QStringLiteral("Sandstone");
    // The lowest byte is red and the third is blue: 0x0000FF becomes (255, 0, 0) in the skin and
    // 0xFF0000 becomes (0, 0, 255).
    a.colour = 0x0000FF; // red
    b.name = QStringLiteral("Shale");
    b.colour = 0xFF0000; // blue
    r.legend = {a, b};
    zr::scene3d::StrataInterface face;
    face.name = QStringLiteral("Shale");
    // Green differs from the blue that the legend gives "Shale", so the mesh colour check shows
    // that the interface's own colour was taken.
    face.colour = 0x00FF00;
    face.vertices = {{kBox.minX + 0.125, kBox.minY + 0.375, 0, 0, 0, 1},
                     {kBox.minX + 400, kBox.minY, 0, 0, 0, 1},
                     {kBox.minX, kBox.minY + 200, 0, 0, 0, 1},
                     {kBox.minX, kBox.minY, 5, 0, 0, 1}}; // a stray vertex: not a whole triangle
    r.interfaces = {face};
    return r;
}

TEST(GeoModel3DDraw, InterfacesAreFloatsRelativeToTheBoxMinimum)
{
    const GeoModelResult result = MakeResult();
    GeoModel3DSource src;
    src.box = kBox;
    src.result = &result;
    src.flags.planes = false;
    const GeoModel3DGeometry g = BuildGeoModel3DGeometry(src);
    EXPECT_DOUBLE_EQ(g.anchor.x, kBox.minX);
    ASSERT_EQ(g.interfaces.size(), 1u);
    const GeoModel3DMesh& mesh = g.interfaces[0];
    EXPECT_EQ(mesh.colour, 0x00FF00u);
    // Nine floats are three vertices of x, y and z. The fourth vertex starts a triangle that is
    // never filled, so it is dropped from positions and normals alike.
    ASSERT_EQ(mesh.positions.size(), 9u); // one triangle
    ASSERT_EQ(mesh.normals.size(), 9u);
    // Sub-metre offsets survive: they never pass through a float at survey size.
    EXPECT_FLOAT_EQ(mesh.positions[0], 0.125f);
    // This is the telling offset. Near 3.5e6 a float moves in steps of 0.25, so 0.375 would come
    // back as 0.25 or 0.5 if the minimum were subtracted after the conversion. The x offset would
    // survive that, as the steps near 512345 are 1/32.
    EXPECT_FLOAT_EQ(mesh.positions[1], 0.375f);
    EXPECT_FLOAT_EQ(mesh.positions[2], 100.0f); // z 0 over the minimum -100
    EXPECT_FLOAT_EQ(mesh.normals[2], 1.0f);
    EXPECT_EQ(g.skin.QuadCount(), 0u); // the block is not shown
}

TEST(GeoModel3DDraw, TheBlockSkinHasTheOuterFacesInLegendColours)
{
    const GeoModelResult result = MakeResult();
    GeoModel3DSource src;
    src.box = kBox;
    src.result = &result;
    src.flags.interfaces = false;
    src.flags.block = true;
    src.flags.planes = false;
    const GeoModel3DGeometry g = BuildGeoModel3DGeometry(src);
    EXPECT_TRUE(g.interfaces.empty());
    // Two cells side by side: 12 faces, less the 2 they share.
    ASSERT_EQ(g.skin.QuadCount(), 10u);
    std::set<std::tuple<int, int, int>> colours;
    float maxX = 0, maxZ = 0;
    for (std::size_t q = 0; q < g.skin.QuadCount(); ++q) {
        // A quad has one colour of three components and four corners of three floats, hence the
        // strides 3 and 12.
        colours.insert({g.skin.colours[q * 3], g.skin.colours[q * 3 + 1], g.skin.colours[q * 3 + 2]});
        for (int c = 0; c < 4; ++c) {
            maxX = std::max(maxX, g.skin.positions[q * 12 + std::size_t(c) * 3]);
            maxZ = std::max(maxZ, g.skin.positions[q * 12 + std::size_t(c) * 3 + 2]);
        }
        // The cell on the low x side is red, the other blue.
        if (g.skin.positions[q * 12] + g.skin.positions[q * 12 + 3] + g.skin.positions[q * 12 + 6] + g.skin.positions[q * 12 + 9] < 4 * 150)
            EXPECT_EQ(g.skin.colours[q * 3], 255) << q;
    }
    // Faces of the red cell have a mean x of 0 or 100 and those of the blue cell 300 or 400,
    // because the wall between them at 200 is not drawn. The limit of 150 in the loop therefore
    // parts the cells whichever corner a quad starts from.
    EXPECT_EQ(colours, (std::set<std::tuple<int, int, int>>{{255, 0, 0}, {0, 0, 255}}));
    EXPECT_FLOAT_EQ(maxX, 400.0f);
    EXPECT_FLOAT_EQ(maxZ, 200.0f);
}

TEST(GeoModel3DDraw, AirCellsHaveNoSkin)
{
    GeoModelResult result = MakeResult();
    result.codes = {0, 2};
    GeoModel3DSource src;
    src.box = kBox;
    src.result = &result;
    src.flags.interfaces = false;
    src.flags.block = true;
    src.flags.planes = false;
    // Next to air the blue cell also shows its wall at x = 200, which is left out between two
    // filled cells. That makes 6 faces, not 5.
    EXPECT_EQ(BuildGeoModel3DGeometry(src).skin.QuadCount(), 6u);
}

TEST(GeoModel3DDraw, PlansAndSectionsBecomeQuadsOverTheBox)
{
    const GeoModelResult result = MakeResult();
    GeoModel3DSource src;
    src.box = kBox;
    src.result = &result;
    src.flags.interfaces = false;
    GeoModel3DPlaneSource plan;
    plan.elevation = 50;
    GeoModel3DPlaneSource section;
    section.plan = false;
    section.trace = {QPointF(kBox.minX, kBox.minY), QPointF(kBox.minX + 300, kBox.minY),
                     QPointF(kBox.minX + 300, kBox.minY + 100)};
    GeoModel3DPlaneSource degenerate;
    degenerate.plan = false;
    // One point makes no segment, so this source yields no plane at all, and three sources give a
    // count of 2.
    degenerate.trace = {QPointF(kBox.minX, kBox.minY)};
    src.planes = {plan, section, degenerate};
    const GeoModel3DGeometry g = BuildGeoModel3DGeometry(src);
    ASSERT_EQ(g.planes.size(), 2u);

    const GeoModel3DPlane& p = g.planes[0];
    ASSERT_EQ(p.positions.size(), 12u);
    EXPECT_FLOAT_EQ(p.positions[2], 150.0f); // elevation 50 over -100
    // Corner 2 starts at float 6 and is the far corner of the box, (400, 200), so the plan covers
    // the whole box.
    EXPECT_FLOAT_EQ(p.positions[6], 400.0f);
    EXPECT_FLOAT_EQ(p.positions[7], 200.0f);
    EXPECT_LE(p.raster.width(), kGeoPlaneRasterMax);

    const GeoModel3DPlane& s = g.planes[1];
    ASSERT_EQ(s.positions.size(), 24u); // one quad per segment
    ASSERT_EQ(s.texCoords.size(), 16u);
    EXPECT_FLOAT_EQ(s.texCoords[2], 0.75f); // the first segment is 300 of 400 m
    // The second quad's coordinates start at 8, so 10 is the u of its second corner: (300 + 100) /
    // 400 = 1. One raster is thus shared by the whole trace, divided by length and not by segment
    // count.
    EXPECT_FLOAT_EQ(s.texCoords[10], 1.0f);
    // The second corner lies on the floor of the box and the third at its top, so a section quad
    // runs along the trace first and then up.
    EXPECT_FLOAT_EQ(s.positions[5], 0.0f);
    EXPECT_FLOAT_EQ(s.positions[8], 200.0f);
}

// One series computed by the library: the base of "Top" (yellow) is the
// plane z = 0 inside the box, "Bottom" (red) lies below it.
void MakeComputedModel(zr::strata::ZrGeoModelBase& model)
{
    model.Set3DBox({0, 1000, 0, 1000, -500, 500});
    model.Series() = {{QStringLiteral("S"), false}};
    model.Strata() = {
        {zr::strata::kStrataKindStratum, QStringLiteral("Top"), QStringLiteral("S"), false, 0x00FFFF},
        {zr::strata::kStrataKindStratum, QStringLiteral("Bottom"), QStringLiteral("S"), false, 0x0000FF},
    };
    zr::strata::C2DGMLayer* plan = model.AddPlan(QStringLiteral("Surface"), 500);
    ASSERT_NE(plan, nullptr);
    auto& data = plan->strataData[QStringLiteral("Top")];
    // The 25 points sit at 100, 300, 500, 700 and 900 in x and y with z = 0. The colour checks
    // above and below z = 0 rely on this flat base.
    std::vector<zr::strata::Point3d> line;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            line.push_back({100.0 + 200.0 * i, 100.0 + 200.0 * j, 0});
    data.featureLines.push_back(line);
    data.occurrences.push_back({500, 500, 0, 0, 0, 0});
    model.ComputeSettings() = {6, 6, 6, 0, 1e-6};
    QString error;
    ASSERT_TRUE(model.Compute(&error)) << error.toStdString();
}

TEST(GeoModel3DDraw, PlaneRastersCarryTheLegendColoursAndLeaveTheAirClear)
{
    zr::strata::ZrGeoModelBase model;
    // An ASSERT inside the helper returns from the helper alone. Without this wrapper the test
    // would go on with a model that failed to compute.
    ASSERT_NO_FATAL_FAILURE(MakeComputedModel(model));
    GeoModel3DSource src;
    src.box = model.Get3DBox();
    src.result = &model.Result();
    src.flags.interfaces = false;
    src.flags.planeOpacity = 0.6;
    GeoModel3DPlaneSource plan;
    plan.elevation = 250; // all of it in "Top"
    GeoModel3DPlaneSource section;
    section.plan = false;
    // Its first half runs outside the box: nothing there.
    section.trace = {QPointF(-1000, 500), QPointF(1000, 500)};
    src.planes = {plan, section};
    const GeoModel3DGeometry g = BuildGeoModel3DGeometry(src);
    ASSERT_EQ(g.planes.size(), 2u);
    const int alpha = 153; // 0.6 of 255

    const QImage& top = g.planes[0].raster;
    ASSERT_FALSE(top.isNull());
    EXPECT_EQ(top.pixelColor(top.width() / 2, top.height() / 2), QColor(255, 255, 0, alpha));

    const QImage& cut = g.planes[1].raster;
    ASSERT_FALSE(cut.isNull());
    // The raster spans x from -1000 to 1000, so 7/8 of the width is x = 750, inside the box, and
    // the 1/8 read below is x = -750, outside it.
    const int right = cut.width() * 7 / 8;
    // Row 0 is the bottom of the box.
    EXPECT_EQ(cut.pixelColor(right, 0), QColor(255, 0, 0, alpha));
    EXPECT_EQ(cut.pixelColor(right, cut.height() - 1), QColor(255, 255, 0, alpha));
    EXPECT_EQ(cut.pixelColor(cut.width() / 8, cut.height() / 2).alpha(), 0);
}

// Answers "cancel" to every step, as a display whose user pressed Cancel
// during earlier work and was never ended.
class Gm3dCancelledSink : public zr::model::ProgressSink {
public:
    void Begin(int) override {}
    // Returning false asks the caller to stop. The count shows whether the sink was called at all,
    // even by a caller that ignores the answer.
    bool Step(qint64, qint64) override
    {
        ++steps;
        return false;
    }
    bool Cancelled() const override { return true; }
    void End() override { ++ended; }
    int steps = 0, ended = 0;
};

TEST(GeoModel3DDraw, TheSkinIsBuiltApartFromTheGlobalProgress)
{
    const GeoModelResult result = MakeResult();
    GeoModel3DSource src;
    src.box = kBox;
    src.result = &result;
    src.flags.interfaces = false;
    src.flags.block = true;
    src.flags.planes = false;
    Gm3dCancelledSink sink;
    zr::model::SetGlobalProgressSink(&sink);
    const GeoModel3DGeometry g = BuildGeoModel3DGeometry(src);
    EXPECT_EQ(zr::model::GlobalProgressSink(), &sink); // put back
    // The sink is a local of this test, so the global pointer has to be cleared before it goes out
    // of scope.
    zr::model::SetGlobalProgressSink(nullptr);
    // A build that heeded the sink would have stopped short. The flag, the full 10 quads and the
    // zero counts together show that it was never asked.
    EXPECT_TRUE(g.complete);
    EXPECT_EQ(g.skin.QuadCount(), 10u);
    EXPECT_EQ(sink.steps, 0);
    EXPECT_EQ(sink.ended, 0);
}

TEST(GeoModel3DDraw, CodesOutsideTheLegendHaveNoSkin)
{
    GeoModelResult result = MakeResult();
    result.codes = {1, 7}; // 7: no legend entry
    GeoModel3DSource src;
    src.box = kBox;
    src.result = &result;
    src.flags.interfaces = false;
    src.flags.block = true;
    src.flags.planes = false;
    const GeoModel3DGeometry g = BuildGeoModel3DGeometry(src);
    // The legend has two entries, so code 7 has no colour to draw with. Its cell counts as air,
    // which opens the shared wall and gives the first cell 6 faces.
    EXPECT_EQ(g.skin.QuadCount(), 6u);
    for (std::size_t q = 0; q < g.skin.QuadCount(); ++q)
        EXPECT_EQ(g.skin.colours[q * 3], 255) << q; // all red: the first cell
}

TEST(GeoModel3DDraw, PartsAreBuiltOnlyWhenAskedFor)
{
    const GeoModelResult result = MakeResult();
    GeoModel3DSource src;
    src.box = kBox;
    src.result = &result;
    src.flags.block = true;
    GeoModel3DPlaneSource plan;
    src.planes = {plan};
    GeoModel3DParts planesOnly;
    // The opaque part covers both the interfaces and the block skin. The flags of src leave them
    // on, so their absence below comes from this argument alone.
    planesOnly.opaque = false;
    const GeoModel3DGeometry p = BuildGeoModel3DGeometry(src, planesOnly);
    EXPECT_TRUE(p.interfaces.empty());
    EXPECT_EQ(p.skin.QuadCount(), 0u);
    EXPECT_EQ(p.planes.size(), 1u);
    GeoModel3DParts opaqueOnly;
    opaqueOnly.planes = false;
    const GeoModel3DGeometry o = BuildGeoModel3DGeometry(src, opaqueOnly);
    EXPECT_EQ(o.interfaces.size(), 1u);
    EXPECT_EQ(o.skin.QuadCount(), 10u);
    EXPECT_TRUE(o.planes.empty());
}

TEST(GeoModel3DDraw, NothingWithoutAResultOrWithPlanesOff)
{
    GeoModel3DSource src;
    src.box = kBox;
    GeoModel3DPlaneSource plan;
    src.planes = {plan};
    // src.result is still unset: the build has to answer with empty lists, even though a plan is
    // asked for.
    GeoModel3DGeometry g = BuildGeoModel3DGeometry(src);
    EXPECT_TRUE(g.interfaces.empty());
    EXPECT_TRUE(g.planes.empty());
    const GeoModelResult result = MakeResult();
    src.result = &result;
    src.flags.planes = false;
    EXPECT_TRUE(BuildGeoModel3DGeometry(src).planes.empty());
}

// A model computed by a stand-in kernel that answers MakeResult().
class Gm3dDrawStandInModel : public zr::strata::ZrGeoModelBase {
protected:
    // The input is ignored and true reports success, so Compute() ends with a known result that
    // has one interface, "Shale".
    bool RunKernel(const zr::strata::GeoKernelInput&, GeoModelResult& out, QString*,
                   const zr::strata::GeoProgress&) override
    {
        out = MakeResult();
        return true;
    }
};

TEST(GeoModel3DDraw, HiddenInterfacesAndADeletedBlockAreLeftOut)
{
    const GeoModelResult result = MakeResult();
    GeoModel3DSource src;
    src.box = kBox;
    src.result = &result;
    src.flags.planes = false;
    // "Sandstone" is in the legend but has no interface in this result, so hiding it takes nothing
    // away. Interfaces are matched by name.
    src.flags.hiddenInterfaces = {QStringLiteral("Sandstone")};
    EXPECT_EQ(BuildGeoModel3DGeometry(src).interfaces.size(), 1u);
    src.flags.hiddenInterfaces = {QStringLiteral("Shale")};
    EXPECT_TRUE(BuildGeoModel3DGeometry(src).interfaces.empty());

    // What the model tree hides reaches the 3-D source.
    Gm3dDrawStandInModel m;
    m.Set3DBox(kBox);
    ASSERT_TRUE(m.Compute());
    m.GetDisplayParam()->showBlock = true;
    GeoModel3DSource shown = MakeGeoModel3DSource(m);
    EXPECT_TRUE(shown.flags.block);
    EXPECT_TRUE(shown.flags.hiddenInterfaces.empty());
    m.SetInterfaceVisible(QStringLiteral("Shale"), false);
    EXPECT_EQ(MakeGeoModel3DSource(m).flags.hiddenInterfaces, std::vector<QString>{QStringLiteral("Shale")});
    ASSERT_TRUE(m.Delete3DLayer(zr::strata::kTreeBlock));
    EXPECT_FALSE(MakeGeoModel3DSource(m).flags.block);
    // Turned on again in the display settings, a deleted block stays off
    // until the next compute.
    m.GetDisplayParam()->showBlock = true;
    EXPECT_FALSE(MakeGeoModel3DSource(m).flags.block);
    // showBlock was left on above, so the compute alone brings the block back. The source shows a
    // block when the flag is on and the block has not been deleted since the last compute.
    ASSERT_TRUE(m.Compute());
    EXPECT_TRUE(MakeGeoModel3DSource(m).flags.block);
}

} // namespace
