// The drill-trace layer without GL: the tube rings and their clamping, the
// collar symbols, the label anchors and texts, one texture per distinct
// text, a font that cannot be opened, and vertices placed relative to the
// layer's corner so that a hole at a UTM northing keeps its shape.
#include "DrillHoleTablesTestSupport.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/drillholes/DrillTubeGeometry.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <cstdint>
#include <memory>
#include <algorithm>
#include <utility>
#include <vector>

namespace locus_geometry_test {

using namespace zr::scene3d::drillholes;
using zr::scene3d::D3Point;

DrillHoleTrace Trace(const QString& id, std::vector<TracePoint> points)
{
    DrillHoleTrace t;
    t.HoleID = id;
    t.Points = std::move(points);
    return t;
}

// A hole straight down from (x, y, z) to total depth td, with a station
// every `step` metres.
DrillHoleTrace Vertical(const QString& id, double x, double y, double z, double td, double step)
{
    std::vector<TracePoint> points;
    for (double d = 0.0; d < td; d += step)
        points.push_back({x, y, z - d, d});
    points.push_back({x, y, z - td, td});
    return Trace(id, std::move(points));
}

// An inclined hole that turns upwards in its middle and comes down again.
DrillHoleTrace Wavy(double x0, double y0, double z0)
{
    return Trace(QStringLiteral("W-1"), {{x0, y0, z0, 0},
                                         {x0 + 30, y0 + 10, z0 - 40, 51},
                                         {x0 + 60, y0 + 20, z0 - 25, 85},
                                         {x0 + 90, y0 + 25, z0 - 70, 139},
                                         {x0 + 95, y0 + 25, z0 - 120, 190}});
}

std::unique_ptr<C3DDrillHoleLocus> Layer(std::vector<DrillHoleTrace> traces, int symbol = 0, double scale = 25.0)
{
    auto layer = std::make_unique<C3DDrillHoleLocus>();
    layer->DHLocus_Param.Symbol = symbol;
    layer->DHLocus_Param.SymbolSize = 8.0;
    layer->DHLocus_Param.LocusWidth = 4.0;
    layer->DHLocus_Param.ScaleSpace = scale;
    layer->AdoptTraces(std::move(traces));
    return layer;
}

TEST(DrillHoleLocusGeometryTest, AHundredMetreHoleGetsFourTicksAndItsTotalDepth)
{
    auto layer = Layer({Vertical(QStringLiteral("DH-1"), 100, 200, 50, 100, 30)});
    ASSERT_EQ(layer->DepthLabels.size(), 4u);
    const char* texts[] = {"25", "50", "75", "100"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(texts[i]);
        const TraceLabel& tick = layer->DepthLabels[i];
        EXPECT_EQ(tick.Text, QString::fromLatin1(texts[i]));
        EXPECT_DOUBLE_EQ(tick.x, 100.0);
        EXPECT_DOUBLE_EQ(tick.y, 200.0);
        EXPECT_NEAR(tick.z, 50.0 - 25.0 * double(i + 1), 1e-9);
    }
    // The last tick sits on the bottom point.
    EXPECT_DOUBLE_EQ(layer->DepthLabels.back().z, layer->Traces[0].Points.back().z);
    ASSERT_EQ(layer->BottomLabels.size(), 1u);
    EXPECT_EQ(layer->BottomLabels[0].Text, QStringLiteral("100.00m"));
    ASSERT_EQ(layer->CollarLabels.size(), 1u);
    EXPECT_EQ(layer->CollarLabels[0].Text, QStringLiteral("DH-1"));
}

TEST(DrillHoleLocusGeometryTest, LabelTextsDropTrailingZeros)
{
    const std::pair<double, const char*> ticks[] = {
        {50, "50"}, {12.5, "12.5"}, {0.25, "0.25"}, {100, "100"}, {1.1, "1.1"}, {1234.5678, "1234.57"}, {10.001, "10"}};
    for (const auto& [depth, text] : ticks)
        EXPECT_EQ(C3DDrillHoleLocus::TickText(depth), QString::fromLatin1(text)) << depth;
    const std::pair<double, const char*> bottoms[] = {{150, "150.00m"}, {0, "0.00m"}, {87.125, "87.13m"}};
    for (const auto& [depth, text] : bottoms)
        EXPECT_EQ(C3DDrillHoleLocus::BottomText(depth), QString::fromLatin1(text)) << depth;
}

TEST(DrillHoleLocusGeometryTest, TicksFollowTheSpacing)
{
    struct Case {
        double td, spacing;
        std::vector<QString> texts;
    };
    const Case cases[] = {
        {100, 0, {}},                        // no spacing: no ticks
        {100, -10, {}},
        {20, 25, {}},                        // shorter than one spacing
        {60, 25, {QStringLiteral("25"), QStringLiteral("50")}},
        {30, 12.5, {QStringLiteral("12.5"), QStringLiteral("25")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.td << " by " << c.spacing);
        auto layer = Layer({Vertical(QStringLiteral("A"), 0, 0, 0, c.td, 7)}, 0, c.spacing);
        std::vector<QString> texts;
        for (const TraceLabel& l : layer->DepthLabels)
            texts.push_back(l.Text);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(DrillHoleLocusGeometryTest, ATinySpacingMakesNoMoreThanTenThousandTicksAHole)
{
    // A spacing of a millimetre on a 100 m hole (a slip of the keyboard, or
    // a damaged record) would ask for 100,000 labels.
    C3DDrillHoleLocus::SetFontOpenerForTest([](zr::scene3d::C3DFont&, int, const QString&) { return false; });
    auto layer = Layer({Vertical(QStringLiteral("A"), 0, 0, 0, 100, 50)}, 0, 0.001);
    C3DDrillHoleLocus::SetFontOpenerForTest({});
    ASSERT_EQ(layer->DepthLabels.size(), 10000u);
    EXPECT_EQ(layer->DepthLabels.back().Text, QStringLiteral("10"));
}

TEST(DrillHoleLocusGeometryTest, ASymbolMovesTheEndLabelsByHalfItsHeight)
{
    // h = SymbolSize / 20 = 0.4: the hole ID sits h below the collar, the
    // total depth h above the bottom; a symbol outside 0..3 draws nothing
    // but moves them all the same.
    struct Case {
        int symbol;
        double shift;
        bool prisms;
    };
    const Case cases[] = {{0, 0.0, false}, {1, 0.4, true}, {3, 0.4, true}, {7, 0.4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        auto layer = Layer({Vertical(QStringLiteral("A"), 10, 20, 300, 80, 40)}, c.symbol);
        ASSERT_EQ(layer->CollarLabels.size(), 1u);
        EXPECT_DOUBLE_EQ(layer->CollarLabels[0].x, 10.0);
        EXPECT_DOUBLE_EQ(layer->CollarLabels[0].y, 20.0);
        EXPECT_NEAR(layer->CollarLabels[0].z, 300.0 - c.shift, 1e-6);
        EXPECT_NEAR(layer->BottomLabels[0].z, 220.0 + c.shift, 1e-6);
        // The prisms reach half their height above the collar; the tube alone
        // stays at or below it.
        float top = -1e30f;
        for (const TubeVertex& v : layer->Geometry().vertices)
            top = std::max(top, v.z);
        EXPECT_NEAR(top, c.prisms ? 80.0 + 0.4 : 80.0, 1e-4);
    }
}

TEST(DrillHoleLocusGeometryTest, NoTubeVertexRisesAboveTheCollarOrSinksBelowTheBottom)
{
    for (const DrillHoleTrace& trace : {Wavy(0, 0, 500), Vertical(QStringLiteral("V"), 0, 0, 500, 120, 20)}) {
        SCOPED_TRACE(trace.HoleID.toStdString());
        auto layer = Layer({trace});
        const TubeMesh& mesh = layer->Geometry();
        ASSERT_FALSE(mesh.IsEmpty());
        const D3Point anchor = layer->Anchor();
        const double top = trace.Points.front().z - anchor.z;
        const double bottom = trace.Points.back().z - anchor.z;
        for (const TubeVertex& v : mesh.vertices) {
            ASSERT_LE(v.z, top + 1e-4);
            ASSERT_GE(v.z, bottom - 1e-4);
        }
    }
}

TEST(DrillHoleLocusGeometryTest, TheFramesOfVerticalAndLevelHoles)
{
    struct Case {
        D3Point direction;
        D3Point u, v;
    };
    // Down: u = (0, dz, 0), v = (-dz², 0, 0) before scaling, a horizontal
    // ring. Along x: d × (1, 0, 0) is zero, d × (0, 1, 0) serves.
    const Case cases[] = {
        {{0, 0, -10}, {0, -1, 0}, {-1, 0, 0}},
        {{0, 0, 3}, {0, 1, 0}, {-1, 0, 0}},
        {{5, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const TubeFrame f = MakeTubeFrame(c.direction);
        EXPECT_NEAR(f.u.x, c.u.x, 1e-12);
        EXPECT_NEAR(f.u.y, c.u.y, 1e-12);
        EXPECT_NEAR(f.u.z, c.u.z, 1e-12);
        EXPECT_NEAR(f.v.x, c.v.x, 1e-12);
        EXPECT_NEAR(f.v.y, c.v.y, 1e-12);
        EXPECT_NEAR(f.v.z, c.v.z, 1e-12);
    }
    // Any direction: u and v are unit vectors across it and across each other.
    for (const D3Point d : {D3Point{1, 2, -3}, D3Point{0, 2, 0}, D3Point{-4, 0.5, -0.1}}) {
        const TubeFrame f = MakeTubeFrame(d);
        const auto dot = [](const D3Point& a, const D3Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        EXPECT_NEAR(dot(f.u, f.u), 1.0, 1e-12);
        EXPECT_NEAR(dot(f.v, f.v), 1.0, 1e-12);
        EXPECT_NEAR(dot(f.u, d), 0.0, 1e-12);
        EXPECT_NEAR(dot(f.v, d), 0.0, 1e-12);
        EXPECT_NEAR(dot(f.u, f.v), 0.0, 1e-12);
    }
}

TEST(DrillHoleLocusGeometryTest, AVerticalHolesRingsAreHorizontalCirclesOfTheTubesRadius)
{
    const std::vector<D3Point> points = {{0, 0, 0}, {0, 0, -30}, {0, 0, -75}};
    const std::vector<TubeRing> rings = MakeTraceRings(points, 2.0);
    ASSERT_EQ(rings.size(), 3u);
    for (const TubeRing& ring : rings) {
        for (const D3Point& o : ring) {
            EXPECT_EQ(o.z, 0.0);
            EXPECT_NEAR(std::hypot(o.x, o.y), 2.0, 1e-12);
        }
        EXPECT_EQ(ring.front().x, ring.back().x);
        EXPECT_EQ(ring.front().y, ring.back().y);
    }
    // Inclined: the end rings are flattened, the inner ones keep their tilt.
    const std::vector<D3Point> inclined = {{0, 0, 0}, {30, 0, -30}, {60, 0, -60}};
    const std::vector<TubeRing> tilted = MakeTraceRings(inclined, 2.0);
    for (const D3Point& o : tilted.front())
        EXPECT_EQ(o.z, 0.0);
    for (const D3Point& o : tilted.back())
        EXPECT_EQ(o.z, 0.0);
    double lowest = 0;
    for (const D3Point& o : tilted[1])
        lowest = std::min(lowest, o.z);
    EXPECT_LT(lowest, -1.0);
    EXPECT_TRUE(MakeTraceRings(std::vector<D3Point>{{1, 2, 3}}, 2.0).empty());
}

TEST(DrillHoleLocusGeometryTest, AOnePointTraceGetsItsCollarSymbolOnly)
{
    // Total depth 0 with stations: one point, no segment.
    const DrillHoleTrace one = Trace(QStringLiteral("Z"), {{5, 6, 7, 0}});
    auto bare = Layer({one}, 0);
    EXPECT_TRUE(bare->Geometry().IsEmpty());
    auto square = Layer({one}, 2);
    // Two square prisms (one at each end, both on the point): 2 + 8 + 2
    // triangles each.
    EXPECT_EQ(square->Geometry().TriangleCount(), 24u);
    for (const TubeVertex& v : square->Geometry().vertices) {
        EXPECT_LE(std::hypot(v.x, v.y), 4.0 + 1e-5);
        EXPECT_LE(std::fabs(v.z), 0.4 + 1e-6);
    }
    EXPECT_TRUE(square->DepthLabels.empty());
    ASSERT_EQ(square->BottomLabels.size(), 1u);
    EXPECT_EQ(square->BottomLabels[0].Text, QStringLiteral("0.00m"));
    // A trace without points (a damaged file) draws and labels nothing.
    auto empty = Layer({Trace(QStringLiteral("E"), {}), one}, 2);
    EXPECT_EQ(empty->Geometry().TriangleCount(), 24u);
    EXPECT_EQ(empty->CollarLabels.size(), 1u);
}

TEST(DrillHoleLocusGeometryTest, AHoleAtAUtmNorthingHasTheShapeOfTheSameHoleAtTheOrigin)
{
    auto here = Layer({Wavy(0, 0, 0), Vertical(QStringLiteral("V"), 40, 60, 0, 90, 30)}, 1);
    auto there = Layer({Wavy(512345, 4123456, 1000), Vertical(QStringLiteral("V"), 512385, 4123516, 1000, 90, 30)}, 1);
    EXPECT_DOUBLE_EQ(there->Anchor().y, 4123456.0);
    EXPECT_DOUBLE_EQ(there->Anchor().z, 1000.0 - 120.0);
    const TubeMesh& a = here->Geometry();
    const TubeMesh& b = there->Geometry();
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.indices, b.indices);
    // Floats of world coordinates step by half a metre there; relative to
    // the corner they keep well under a millimetre.
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        ASSERT_NEAR(a.vertices[i].x, b.vertices[i].x, 1e-3) << i;
        ASSERT_NEAR(a.vertices[i].y, b.vertices[i].y, 1e-3) << i;
        ASSERT_NEAR(a.vertices[i].z, b.vertices[i].z, 1e-3) << i;
    }
}

TEST(DrillHoleLocusGeometryTest, ColoursCarryTheLayersOpacity)
{
    auto layer = std::make_unique<C3DDrillHoleLocus>();
    layer->Opacity = 0.5f;
    layer->DHLocus_Param.Symbol = 1;
    layer->DHLocus_Param.clrSymbol = 0x0000FF;  // red
    layer->DHLocus_Param.clrLocus = 0x00FF00;   // green
    layer->AdoptTraces({Vertical(QStringLiteral("A"), 0, 0, 0, 50, 25)});
    EXPECT_EQ(layer->BuiltOpacity, 0.5f);
    int red = 0, green = 0;
    for (const TubeVertex& v : layer->Geometry().vertices) {
        EXPECT_EQ(v.a, 128);
        red += v.r == 255 && v.g == 0;
        green += v.g == 255 && v.r == 0;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
}

TEST(DrillHoleLocusGeometryTest, EqualTextsShareOneTexture)
{
    // Ticks 25 .. 100 and 25, 50; total depths 100, 60, 100; hole IDs that
    // differ only in case are different texts.
    auto layer = Layer({Vertical(QStringLiteral("A"), 0, 0, 0, 100, 50), Vertical(QStringLiteral("a"), 10, 0, 0, 60, 50),
                        Vertical(QStringLiteral("B"), 20, 0, 0, 100, 50)});
    ASSERT_TRUE(layer->HasLabelTextures());
    ASSERT_EQ(layer->DepthLabels.size(), 10u);
    QSet<QString> distinct;
    for (const TraceLabel& l : layer->DepthLabels)
        distinct.insert(l.Text);
    EXPECT_EQ(layer->DepthLabelTextures.size(), std::size_t(distinct.size()));
    for (const TraceLabel& l : layer->DepthLabels) {
        ASSERT_GE(l.TextureIndex, 0);
        ASSERT_LT(l.TextureIndex, int(layer->DepthLabelTextures.size()));
        EXPECT_EQ(layer->DepthLabelTextures[std::size_t(l.TextureIndex)].text, l.Text);
    }
    EXPECT_EQ(layer->DepthLabels[0].TextureIndex, layer->DepthLabels[4].TextureIndex); // 25 on A and on a
    EXPECT_EQ(layer->BottomLabelTextures.size(), 2u);
    EXPECT_EQ(layer->BottomLabels[0].TextureIndex, layer->BottomLabels[2].TextureIndex);
    EXPECT_EQ(layer->CollarLabelTextures.size(), 3u);
    for (const auto* list : {&layer->CollarLabelTextures, &layer->DepthLabelTextures, &layer->BottomLabelTextures})
        for (const auto& t : *list) {
            SCOPED_TRACE(t.text.toStdString());
            EXPECT_GT(t.aspect, 0.0);
            // Without GL the pictures wait on their page for the first frame.
            EXPECT_EQ(t.texture, 0u);
            EXPECT_GT(t.s1, t.s0);
            EXPECT_GT(t.t0, t.t1);
        }
    EXPECT_EQ(layer->LabelPageCount(), 1);
    EXPECT_FALSE(layer->LabelPagesUploaded());
}

TEST(DrillHoleLocusGeometryTest, ThousandsOfHoleIdsArePackedOntoPagesWithoutOverlapping)
{
    std::vector<DrillHoleTrace> holes;
    for (int i = 0; i < 3000; ++i)
        holes.push_back(Trace(QStringLiteral("Hole %1").arg(i), {{double(i), 0, 0, 0}}));
    auto layer = Layer(std::move(holes), 0, 0);
    ASSERT_EQ(layer->CollarLabelTextures.size(), 3000u);
    EXPECT_GE(layer->LabelPageCount(), 2);
    // Rectangles in texture units; two of one page never share a pixel.
    struct Box {
        float s0, s1, t1, t0;
    };
    std::vector<Box> boxes;
    for (const auto& t : layer->CollarLabelTextures) {
        ASSERT_GE(t.s0, 0.0f);
        ASSERT_LE(t.s1, 1.0f);
        ASSERT_GE(t.t1, 0.0f);
        ASSERT_LE(t.t0, 1.0f);
        boxes.push_back({t.s0, t.s1, t.t1, t.t0});
    }
    // Pictures are placed in order, page by page, row by row: a picture
    // overlaps no earlier one of its row, and a new row lies above the last.
    int overlaps = 0;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        const Box& a = boxes[i - 1];
        const Box& b = boxes[i];
        if (a.t1 == b.t1 && b.s0 < a.s1)
            ++overlaps;
    }
    EXPECT_EQ(overlaps, 0);
    // "Hole 1" and "Hole 2" have the same width: their advances match.
    EXPECT_NEAR(layer->CollarLabelTextures[1].aspect, layer->CollarLabelTextures[2].aspect, 1e-9);
}

TEST(DrillHoleLocusGeometryTest, WithoutTheFontTheLabelsGetNoTextures)
{
    C3DDrillHoleLocus::SetFontOpenerForTest([](zr::scene3d::C3DFont&, int, const QString&) { return false; });
    auto layer = std::make_unique<C3DDrillHoleLocus>();
    layer->DHLocus_Param.ScaleSpace = 25;
    layer->Traces = {Vertical(QStringLiteral("A"), 0, 0, 0, 100, 50)};
    layer->Extent = {0, 0, 0, 0, 0, -100};
    const bool built = layer->Build();
    C3DDrillHoleLocus::SetFontOpenerForTest({});
    EXPECT_FALSE(built);
    EXPECT_FALSE(layer->HasLabelTextures());
    // The tube and the label lists are made, no texture is.
    EXPECT_FALSE(layer->Geometry().IsEmpty());
    EXPECT_EQ(layer->DepthLabels.size(), 4u);
    EXPECT_EQ(layer->CollarLabels.size(), 1u);
    EXPECT_TRUE(layer->CollarLabelTextures.empty());
    EXPECT_TRUE(layer->DepthLabelTextures.empty());
    EXPECT_TRUE(layer->BottomLabelTextures.empty());
    // A later build with the font makes them.
    EXPECT_TRUE(layer->Build());
    EXPECT_EQ(layer->DepthLabelTextures.size(), 4u);
}

TEST(DrillHoleLocusGeometryTest, WithoutPointsTheExtentStaysInvalid)
{
    auto layer = Layer({});
    EXPECT_TRUE(layer->Extent.IsInvalid());
    EXPECT_EQ(layer->Extent.maxX, -3.4e38);
    EXPECT_EQ(layer->Extent.minZ, 3.4e38);
    EXPECT_TRUE(layer->Geometry().IsEmpty());
    auto some = Layer({Wavy(10, 20, 30)});
    EXPECT_EQ(some->Extent, zr::scene3d::D3DBox(105, 10, 45, 20, 30, -90));
    EXPECT_TRUE(some->CreateTraces(nullptr, nullptr) == false);
    EXPECT_FALSE(some->LastError().isEmpty());
    EXPECT_EQ(some->Traces.size(), 1u);
}

TEST(DrillHoleLocusGeometryTest, TracesComeFromTheCollarAndSurveyTables)
{
    using drilltest::MakeTable;
    // "P" has a total depth of 0 and a station at the collar: one point.
    // "N" has no station and goes straight down.
    auto collar = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                             QStringLiteral("Depth")},
                            {{{"S", "1000", "2000", "300", "100"}, {"P", "1100", "2000", "310", "0"},
                              {"N", "1200", "2050", "305", "40"}}});
    auto survey = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("To"), QStringLiteral("Az"), QStringLiteral("Dip")},
                            {{{"S", "0", "90", "-60"}, {"S", "50", "90", "-70"}, {"P", "0", "0", "-90"}}});
    auto layer = std::make_unique<C3DDrillHoleLocus>();
    layer->DrillHoleID = 0;
    layer->DrillHoleX = 1;
    layer->DrillHoleY = 2;
    layer->DrillHoleZ = 3;
    layer->DrillHoleDepth = 4;
    layer->SurveyID = 0;
    layer->SurveyExtend = 1;
    layer->SurveyAzimuth = 2;
    layer->SurveyDip = 3;
    layer->DHLocus_Param.Symbol = 1;
    QStringList vertical;
    ASSERT_TRUE(layer->CreateTraces(collar.get(), survey.get(), &vertical)) << layer->LastError().toStdString();
    EXPECT_EQ(vertical, QStringList{QStringLiteral("N")});
    ASSERT_EQ(layer->Traces.size(), 3u);
    EXPECT_EQ(layer->Traces[1].Points.size(), 1u);
    EXPECT_EQ(layer->Extent.minX, 1000.0);
    EXPECT_EQ(layer->Extent.maxX, 1200.0);
    EXPECT_EQ(layer->Extent.maxZ, 310.0);
    EXPECT_NEAR(layer->Extent.minZ, 300.0 - 50 * std::sin(60 * std::numbers::pi / 180) - 50 * std::sin(70 * std::numbers::pi / 180), 1e-9);
    // Labels for all three; ticks only along the holes that have a length.
    EXPECT_EQ(layer->CollarLabels.size(), 3u);
    EXPECT_EQ(layer->BottomLabels[1].Text, QStringLiteral("0.00m"));
    EXPECT_FALSE(layer->Geometry().IsEmpty());

    // A chosen column the table lacks: refused with the reason, the layer
    // keeps its holes.
    const std::uint64_t generation = layer->GeometryGeneration();
    const auto extent = layer->Extent;
    layer->DrillHoleDepth = 9;
    EXPECT_FALSE(layer->CreateTraces(collar.get(), survey.get()));
    EXPECT_FALSE(layer->LastError().isEmpty());
    EXPECT_EQ(layer->Traces.size(), 3u);
    EXPECT_EQ(layer->Extent, extent);
    EXPECT_EQ(layer->GeometryGeneration(), generation);
}

} // namespace locus_geometry_test
