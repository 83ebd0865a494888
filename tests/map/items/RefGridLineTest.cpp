/*
 * Checks the reference grid of a map page: the frame, the plane mesh, the longitude and latitude
 * lines, their labels and the stored record. Most tests lay out a page, set its coordinate system
 * if needed and place a grid through the page, which builds it; they then read the curves and
 * annotations the grid holds, with the frame as curve 0. Others attach a bare grid to a page and
 * call a single labelling or tick step. Lengths given in page centimetres become map units through
 * the page scale, so expected numbers follow from that scale.
 */
#include "map/items/CRefGridLine.h"
#include "map/items/MapItemGeometry.h"
#include "map/items/MapItemTypes.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/archive/CArchive.h"
#include "ItemRecordTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace zr::items;
using zr::model::CBaseGroup;
using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::ZrBasemap;

using namespace zr::items::test;

namespace {

const QString kUtm50 = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m");

// A page whose map rectangle is x from x0 to x0 + 48 * scale and y from y0
// to y0 + 30 * scale, scale map units per page cm.
void LayOut(ZrBasemap& page, double x0, double y0, double scale)
{
    page.SetScale(scale, scale);
    // The page rectangle is 50 - 2 = 48 by 33 - 3 = 30 cm, and the data rectangle must match it
    // times the scale. With x0 2500, y0 1000 and scale 100 the frame runs from 2500 to 7300 and
    // from 1000 to 4000.
    page.SetPageRect(D2DBox(2, 50, 3, 33));
    page.SetMapDataRect(D2DBox(x0, x0 + 48 * scale, y0, y0 + 30 * scale));
}

CRefGridLine* PlaceGrid(ZrBasemap& page, const MeshLineParam& param)
{
    auto grid = std::make_unique<CRefGridLine>();
    // The parameters must be in place before the page takes the grid, because placing it also
    // builds the lines.
    grid->Param = param;
    // The page owns the grid from here on; the returned pointer is good only as long as the page
    // keeps it.
    return static_cast<CRefGridLine*>(page.PlaceMeshLines(std::move(grid)));
}

MeshLineParam PlaneOnly(double spacing)
{
    MeshLineParam p;
    p.PlaneSpacing = spacing;
    // Turns the longitude and latitude lines off, so that what remains is the frame and the plane
    // mesh.
    p.LonLatStyle = 0;
    return p;
}

// x of the vertical two-point lines of the plane mesh.
std::vector<double> VerticalLines(const CBaseGroup& g)
{
    std::vector<double> xs;
    for (int i = 0; i < g.GetCurveCount(); ++i) {
        const D2CurveFeature* c = g.GetCurve(i);
        // The frame drops out by its vertex count and horizontal lines by their differing x. The
        // exact comparison works because both ends of a vertical line carry the same x.
        if (c->GetVertexCount() == 2 && c->GetVertex(0, 0)->x == c->GetVertex(0, 1)->x)
            xs.push_back(c->GetVertex(0, 0)->x);
    }
    return xs;
}

class RefGridLine : public ItemTest {};

} // namespace

// The first line is the next multiple above the left edge. The case at -2500 tells rounding down
// from cutting off: -2.5 rounds down to -3 and the next multiple is -2000, whereas cutting off
// gives -2 and would lead on to -1000.
TEST_F(RefGridLine, PlaneLinesStandOnTheMultiplesOfTheSpacingStrictlyInsideTheFrame)
{
    struct Case {
        double x0;
        std::vector<double> lines;
    };
    // Scale 100: the frame is 4800 wide.
    const Case cases[] = {
        {2500, {3000, 4000, 5000, 6000, 7000}},
        {-2500, {-2000, -1000, 0, 1000, 2000}},
        {3000, {4000, 5000, 6000, 7000}}, // no line on the frame edge 3000, nor on 7800
    };
    for (const Case& k : cases) {
        ZrBasemap page;
        LayOut(page, k.x0, 1000, 100);
        CRefGridLine* grid = PlaceGrid(page, PlaneOnly(1000));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(VerticalLines(*grid), k.lines) << k.x0;
        EXPECT_DOUBLE_EQ(grid->GetFrameRect().xmin, k.x0);
        // Cross labeling 0: a vertical line is labelled at the top and the
        // bottom only, the horizontal lines 2000 and 3000 at the left and right.
        std::map<QString, int> labels, want;
        for (const QString& t : AnnotationTexts(*grid))
            ++labels[t];
        for (double v : k.lines)
            want[QString::number(v, 'f', 0)] += 2;
        // Added, not assigned, since a number can occur in both directions: with x0 2500 the label
        // 3000 stands on a vertical and on a horizontal line and is expected four times.
        want[QStringLiteral("2000")] += 2;
        want[QStringLiteral("3000")] += 2;
        EXPECT_EQ(labels, want) << k.x0;
    }
}

TEST_F(RefGridLine, LabelsOfVerticalLinesSitOutsideTheFrameWithTheirAzimuthLetters)
{
    ZrBasemap page;
    LayOut(page, 2500, 1000, 100);
    MeshLineParam p = PlaneOnly(1000);
    p.AzimuthLabeling = 1; // +X is north: vertical lines W below, E above
    p.PlaneLabelOffset = 0.5;
    CRefGridLine* grid = PlaceGrid(page, p);
    // Comes to 28 map units, so the labels of vertical lines stand at y 972 and 4028, and those on
    // the left edge at x 2472.
    const double t = 100 * 2.8 * 0.05 * 2.0;
    // The checks in the loop run only for labels that are found; these flags make sure that both
    // ends of the line at 5000 were met.
    bool below = false, above = false;
    for (int i = 0; i < grid->GetAnnoteCount(); ++i) {
        const D2AnnoteFeature* a = grid->GetAnnote(i);
        if (a->GetText() == QStringLiteral("5000W")) {
            below = true;
            EXPECT_NEAR(a->x, 5000, 1e-3);
            EXPECT_NEAR(a->y, 1000 - t, 1e-3);
            EXPECT_EQ(a->font.escapement, 0);
            EXPECT_EQ(a->anchor, 8);
        }
        if (a->GetText() == QStringLiteral("5000E")) {
            above = true;
            EXPECT_NEAR(a->y, 4000 + t, 1e-3);
        }
        if (a->GetText() == QStringLiteral("2000S")) {
            // Left edge (direction 90): left of the frame, turned 90 degrees.
            EXPECT_NEAR(a->x, 2500 - t, 1e-3);
            EXPECT_EQ(a->font.escapement, 900);
        }
    }
    EXPECT_TRUE(below);
    EXPECT_TRUE(above);
}

TEST_F(RefGridLine, ATinySpacingIsRefusedBeforeAnythingIsCleared)
{
    ZrBasemap page;
    LayOut(page, 400000, 4400000, 2000); // 96 km by 60 km
    CRefGridLine* grid = PlaceGrid(page, PlaneOnly(1000));
    const int curves = grid->GetCurveCount();
    const int labels = grid->GetAnnoteCount();
    // A real mesh has to exist first, or the unchanged counts below would prove nothing. Spacing
    // 1000 gives 95 vertical and 59 horizontal lines.
    ASSERT_GT(curves, 100);
    EXPECT_TRUE(grid->GetBuildMessage().isEmpty());

    // 47 gives 2042 vertical lines, 0.001 nearly 10^8.
    for (double spacing : {0.001, 47.0}) {
        grid->Param.PlaneSpacing = spacing;
        EXPECT_FALSE(grid->BuildMeshLines()) << spacing;
        EXPECT_TRUE(grid->GetBuildMessage().contains(QStringLiteral("2000"))) << spacing;
        // The size check comes before the old features are removed, so a refused spacing leaves
        // the earlier grid on the page.
        EXPECT_EQ(grid->GetCurveCount(), curves);
        EXPECT_EQ(grid->GetAnnoteCount(), labels);
    }
    // 48 gives exactly 2000 and is still built.
    grid->Param.PlaneSpacing = 48.0;
    // The multiples 8334 to 10333 of 48 lie inside the frame, 2000 in all. The 1250 horizontal
    // lines come on top, so the limit applies to one direction and not to the sum.
    EXPECT_TRUE(grid->BuildMeshLines());
    EXPECT_EQ(VerticalLines(*grid).size(), 2000u);
}

TEST_F(RefGridLine, WithoutAPageNothingIsBuilt)
{
    CRefGridLine grid;
    grid.Param = PlaneOnly(1000);
    EXPECT_FALSE(grid.BuildMeshLines());
    EXPECT_EQ(grid.GetCurveCount(), 0);

    // Spacings not chosen yet (-1, the defaults) draw the frame alone.
    ZrBasemap page;
    LayOut(page, 400000, 4400000, 2000);
    // With a projected system set, only the unchosen spacings can be the reason that no longitude
    // or latitude lines appear.
    page.SetCoordinateSystem(QStringLiteral("UTM 50N"), kUtm50);
    CRefGridLine* placed = PlaceGrid(page, MeshLineParam());
    EXPECT_EQ(placed->GetCurveCount(), 1);
    EXPECT_EQ(placed->GetAnnoteCount(), 0);
}

TEST_F(RefGridLine, StyleFourDrawsTicksAndStyleOneCrosses)
{
    ZrBasemap page;
    LayOut(page, 2500, 1000, 100);
    MeshLineParam p = PlaneOnly(1000);
    p.PlaneStyle = 4;
    CRefGridLine* grid = PlaceGrid(page, p);
    // Frame, 5 vertical and 2 horizontal lines with two ticks each.
    ASSERT_EQ(grid->GetCurveCount(), 1 + 2 * (5 + 2));
    // Curve 0 is the frame, so the pair of ticks of the first vertical line, x 3000, is at 1 and
    // 2: one goes up from the bottom edge, the other down from the top edge at 4000 to 3900.
    const D2CurveFeature* tick = grid->GetCurve(1);
    EXPECT_DOUBLE_EQ(tick->GetVertex(0, 0)->x, 3000);
    EXPECT_DOUBLE_EQ(tick->GetVertex(0, 0)->y, 1000);
    EXPECT_DOUBLE_EQ(tick->GetVertex(0, 1)->y, 1100); // 1 cm at 100 per cm
    EXPECT_DOUBLE_EQ(grid->GetCurve(2)->GetVertex(0, 1)->y, 3900);

    grid->Param.PlaneStyle = 1;
    // The rebuild replaces the former curves; if it added to them, the count below would include
    // the 14 ticks.
    ASSERT_TRUE(grid->BuildMeshLines());
    // Two arms at each of the 5 x 2 crossings.
    EXPECT_EQ(grid->GetCurveCount(), 1 + 2 * 5 * 2);
    const D2CurveFeature* arm = grid->GetCurve(1);
    // The arm reaches half a centimetre, 50 map units, to either side of the crossing at (3000,
    // 2000).
    EXPECT_DOUBLE_EQ(arm->GetVertex(0, 0)->x, 2950);
    EXPECT_DOUBLE_EQ(arm->GetVertex(0, 1)->x, 3050);
    EXPECT_DOUBLE_EQ(arm->GetVertex(0, 0)->y, 2000);
}

TEST_F(RefGridLine, BorderTicksFollowThePageScale)
{
    ZrBasemap page;
    // The two scales differ so that a mix-up shows: a tick of 1 cm on this vertical edge must
    // measure 20, the y scale, and not 10.
    page.SetScale(10, 20);
    CRefGridLine grid;
    grid.SetOwner(&page);
    grid.AddBorderTicks({100, 0}, {100, 500}, true);
    ASSERT_EQ(grid.GetCurveCount(), 2);
    EXPECT_DOUBLE_EQ(grid.GetCurve(0)->GetVertex(0, 1)->y, 20);
    // The second tick starts at the far end and runs back along the edge, from 500 to 480.
    EXPECT_DOUBLE_EQ(grid.GetCurve(1)->GetVertex(0, 0)->y, 500);
    EXPECT_DOUBLE_EQ(grid.GetCurve(1)->GetVertex(0, 1)->y, 480);
    EXPECT_DOUBLE_EQ(grid.GetCurve(0)->lineWidth, 0.01);
}

TEST_F(RefGridLine, PlaneCornerLabelsAtScale1000)
{
    // h = 140, a = 700 (offset 1), b = 210, c = 122.5.
    ZrBasemap page;
    page.SetScale(1000, 1000);
    CRefGridLine grid;
    grid.SetOwner(&page);
    grid.Param.VertexLabeling = 2;
    grid.Param.LonLatLabelOffset = 1;
    const double x0 = 10000, x1 = 30000, y0 = 5000, y1 = 25000;
    // The sides go round the frame in one sense: left upwards, bottom from right to left, right
    // downwards, top from left to right. Each side adds a label for its start and then one for its
    // end, so the left side holds 0 and 1 and the top 6 and 7.
    grid.LabelFrameCorners({{x0, y0}, {x0, y1}}, {{x1, y0}, {x0, y0}}, {{x1, y1}, {x1, y0}}, {{x0, y1}, {x1, y1}});
    ASSERT_EQ(grid.GetAnnoteCount(), 8);
    const double a = 700, b = 210, c = 122.5;
    struct Case {
        int index;
        const char* text;
        double x, y;
        int angle;
    };
    // The number of characters sets half the text width, by which a label is moved inwards along
    // its side. For "5000" that is 4 * 122.5 / 2 = 245, so label 0 stands at x 10000 - 210 - 700 =
    // 9090 and y 5245.
    const double n = 4.0, n5 = 5.0;
    const Case cases[] = {
        {0, "5000", x0 - b - a, y0 + n * c * 0.5, 900},     // left start: bottom-left
        {1, "25000", x0 - b - a, y1 - n5 * c * 0.5, 900},   // left end: top-left
        {2, "30000", x1 - n5 * c * 0.5, y0 - b - a, 0},     // bottom start: bottom-right
        {3, "10000", x0 + n5 * c * 0.5, y0 - b - a, 0},     // bottom end: bottom-left
        {4, "25000", x1 + b + a, y1 - n5 * c * 0.5, 2700},  // right start: top-right
        {7, "30000", x1 - n5 * c * 0.5, y1 + b + a, 0},     // top end: top-right
    };
    for (const Case& k : cases) {
        const D2AnnoteFeature* l = grid.GetAnnote(k.index);
        EXPECT_EQ(l->GetText(), QString::fromLatin1(k.text)) << k.index;
        EXPECT_NEAR(l->x, k.x, 1e-3) << k.index;
        EXPECT_NEAR(l->y, k.y, 1e-3) << k.index;
        // Angles are in tenths of a degree: 900 on the left side, 2700 on the right, 0 on the
        // horizontal sides.
        EXPECT_EQ(l->font.escapement, k.angle) << k.index;
        EXPECT_EQ(l->anchor, 8);
        EXPECT_DOUBLE_EQ(l->size, 2.8);
    }
}

TEST_F(RefGridLine, GeographicCornerLabelsShiftByPageCentimetres)
{
    // At these scales 1.2 cm is 60 and 1200 map units; a shift written as a plain number of map
    // units could match only one of them.
    for (double scale : {50.0, 1000.0}) {
        ZrBasemap page;
        page.SetScale(scale, scale);
        page.SetCoordinateSystem(QStringLiteral("UTM 50N"), kUtm50);
        CRefGridLine grid;
        grid.SetOwner(&page);
        grid.Param.VertexLabeling = 1;
        const std::vector<D2DPoint> left = {{400000, 4400000}, {400000, 4410000}};
        const std::vector<D2DPoint> bottom = {{410000, 4400000}, {400000, 4400000}};
        const std::vector<D2DPoint> right = {{410000, 4410000}, {410000, 4400000}};
        const std::vector<D2DPoint> top = {{400000, 4410000}, {410000, 4410000}};
        grid.LabelFrameCorners(left, bottom, right, top);
        ASSERT_EQ(grid.GetAnnoteCount(), 8) << scale;
        // Left start: the latitude of the bottom-left corner, moved 1.2 cm right.
        double lon = 400000, lat = 4400000;
        ZrTransform toGeo;
        ASSERT_TRUE(toGeo.SetProjSingle(kUtm50, 0));
        // Overwrites both values in place, with 0 as the direction from map units to degrees. The
        // longitude is used again further down, because the bottom side ends in the same corner.
        ASSERT_TRUE(toGeo.ExecTransform(lon, lat));
        const D2AnnoteFeature* l = grid.GetAnnote(0);
        EXPECT_EQ(l->GetText(), ProcessTools::FmtGeoVal(0, lat));
        const double h = scale * 2.8 * 0.05;
        // The unshifted position comes from the placing function itself, so what this test pins
        // down is the shift of 1.2 cm and the text.
        const CornerLabelPlace place = PlaceCornerLabel(left, FrameEdge::Left, false,
                                                        static_cast<int>(l->GetText().size()), 4 * h,
                                                        scale * 2.4499999999999997 * 0.05, 4 * h);
        EXPECT_NEAR(l->x, place.point.x + 1.2 * scale, 1e-6) << scale;
        EXPECT_NEAR(l->y, place.point.y, 1e-6) << scale;
        // Bottom end (bottom-left corner): the longitude, moved 1.2 cm left.
        const D2AnnoteFeature* e = grid.GetAnnote(3);
        EXPECT_EQ(e->GetText(), ProcessTools::FmtGeoVal(0, lon));
        const CornerLabelPlace be = PlaceCornerLabel(bottom, FrameEdge::Bottom, true,
                                                     static_cast<int>(e->GetText().size()), 4 * h,
                                                     scale * 2.4499999999999997 * 0.05, 4 * h);
        EXPECT_NEAR(e->x, be.point.x - 1.2 * scale, 1e-6) << scale;

        grid.Param.VertexLabeling = 3;
        // LabelFrameCorners adds to what is there; without clearing, the first 8 labels would be
        // counted too. Value 3 then gives the plane and the geographic set together, 8 each.
        grid.ClearFeatures();
        grid.LabelFrameCorners(left, bottom, right, top);
        EXPECT_EQ(grid.GetAnnoteCount(), 16);
    }
    // A page without a projected system gets no geographic corner labels.
    ZrBasemap plain;
    plain.SetScale(1000, 1000);
    CRefGridLine grid;
    grid.SetOwner(&plain);
    grid.Param.VertexLabeling = 1;
    grid.LabelFrameCorners({{0, 0}, {0, 1}}, {{1, 0}, {0, 0}}, {{1, 1}, {1, 0}}, {{0, 1}, {1, 1}});
    EXPECT_EQ(grid.GetAnnoteCount(), 0);
}

TEST_F(RefGridLine, GraticuleMeridiansCrossTheFrameWhereProjPutsThem)
{
    // A 100 km by 60 km UTM page at 1:200,000 (2000 m per cm).
    ZrBasemap page;
    LayOut(page, 400000, 4400000, 2000);
    page.SetCoordinateSystem(QStringLiteral("UTM 50N"), kUtm50);
    MeshLineParam p;
    // No plane mesh, so the curves after the frame are longitude and latitude lines only.
    p.PlaneStyle = 0;
    p.LonSpacing = 0.1;
    p.LatSpacing = 0.1;
    p.LonLatLabelType = 1;
    p.Decimals = 1;
    CRefGridLine* grid = PlaceGrid(page, p);
    ASSERT_NE(grid, nullptr);
    const D2DBox frame = grid->GetFrameRect();

    // The longitudes of the bottom corners, and the meridians between them.
    ZrTransform toGeo;
    ASSERT_TRUE(toGeo.SetProjSingle(kUtm50, 0));
    double lonW = frame.xmin, latW = frame.ymin, lonE = frame.xmax, latE = frame.ymin;
    ASSERT_TRUE(toGeo.ExecTransform(lonW, latW));
    ASSERT_TRUE(toGeo.ExecTransform(lonE, latE));
    std::set<QString> expected;
    // Starts at the first tenth of a degree east of the left corner. The corners lie near 115.83
    // and 116.95, which gives 115.9 to 116.9, eleven meridians.
    for (int k = static_cast<int>(std::floor(lonW * 10)) + 1; k * 0.1 < lonE; ++k)
        expected.insert(QString::asprintf("%.1f", k * 0.1));
    ASSERT_GE(expected.size(), 10u);

    // Each bottom label stands t below the crossing; the crossing lies where
    // PROJ puts that longitude on the bottom edge.
    const double t = 2000 * 2.8 * 0.05 * 4;
    std::set<QString> found;
    for (int i = 0; i < grid->GetAnnoteCount(); ++i) {
        const D2AnnoteFeature* a = grid->GetAnnote(i);
        // Picks the labels of the bottom edge by their height: t is 1120, so they stand at y
        // 4398880.
        if (std::fabs(a->y - (frame.ymin - t)) > 1e-6)
            continue;
        // Goes the opposite way from the build: the label's x is put on the bottom edge and turned
        // back into a longitude, which must equal the label's own text.
        double lon = a->x, lat = frame.ymin;
        ASSERT_TRUE(toGeo.ExecTransform(lon, lat));
        EXPECT_NEAR(lon, a->GetText().toDouble(), 1e-6) << a->GetText().toStdString();
        EXPECT_EQ(a->font.escapement, 0);
        found.insert(a->GetText());
    }
    // Comparing whole sets catches a meridian without a label as well as a label too many.
    EXPECT_EQ(found, expected);

    // Graticule curves: red, inside the frame, every fifth point and the
    // last (the clipped lines have two crossings more).
    int meridians = 0;
    for (int i = 1; i < grid->GetCurveCount(); ++i) {
        const D2CurveFeature* c = grid->GetCurve(i);
        EXPECT_EQ(c->color, 255);
        EXPECT_LE(c->GetVertexCount(), 22);
        for (int v = 0; v < c->GetVertexCount(); ++v) {
            EXPECT_GE(c->GetVertex(0, v)->x, frame.xmin - 1e-6);
            EXPECT_LE(c->GetVertex(0, v)->x, frame.xmax + 1e-6);
        }
        const D2DPoint* first = c->GetVertex(0, 0);
        const D2DPoint* last = c->GetVertex(0, c->GetVertexCount() - 1);
        // A meridian starts on the bottom edge and is steeper than it is wide; the second
        // condition keeps out a parallel that happens to begin there.
        if (std::fabs(first->y - frame.ymin) < 1e-6 && std::fabs(last->x - first->x) < std::fabs(last->y - first->y))
            ++meridians;
    }
    EXPECT_EQ(meridians, static_cast<int>(expected.size()));
}

TEST_F(RefGridLine, AGeographicPageGetsThePlaneMeshButNoGraticule)
{
    ZrBasemap page;
    LayOut(page, 2500, 1000, 100);
    page.SetCoordinateSystem(QStringLiteral("WGS 84"), QStringLiteral("+proj=longlat +datum=WGS84"));
    MeshLineParam p = PlaneOnly(1000);
    // Style and spacings are all chosen, so only the page's system in degrees can keep the
    // longitude and latitude lines away. Their colour, 255, is what the loop looks for.
    p.LonLatStyle = 2;
    p.LonSpacing = p.LatSpacing = 0.1;
    CRefGridLine* grid = PlaceGrid(page, p);
    for (int i = 0; i < grid->GetCurveCount(); ++i)
        EXPECT_NE(grid->GetCurve(i)->color, 255);
    EXPECT_EQ(VerticalLines(*grid).size(), 5u);
}

TEST_F(RefGridLine, RecordRoundTripsByteForByteAndClones)
{
    ZrBasemap page;
    LayOut(page, 2500, 1000, 100);
    MeshLineParam p = PlaneOnly(1000);
    p.PlaneColor = 0x112233;
    p.YLabelPosition = 2;
    p.AzimuthLabeling = 3;
    p.LonLatLabelSize = 3.5;
    p.LonSpacing = 0.25;
    p.LatSpacing = 0.5;
    p.VertexLabeling = 2;
    p.CrossLabeling = 1;
    CRefGridLine* grid = PlaceGrid(page, p);
    const QByteArray bytes = StoreGroup(*grid);
    CRefGridLine back;
    LoadGroup(back, bytes);
    EXPECT_EQ(back.Param, p);
    // The loaded grid has no page and could not build anything, so its labels must come from the
    // record.
    EXPECT_EQ(back.GetAnnoteCount(), grid->GetAnnoteCount());
    EXPECT_EQ(StoreGroup(back), bytes);

    auto made = zr::model::CreateGroupForType(zr::model::kGroupTypeRefGridLine);
    ASSERT_NE(dynamic_cast<CRefGridLine*>(made.get()), nullptr);
    EXPECT_EQ(made->GetViewName(), QStringLiteral("Data"));
    EXPECT_EQ(made->GetCoordKind(), zr::model::kCoordData);
    auto clone = zr::model::CloneGroup(grid);
    auto* copy = dynamic_cast<CRefGridLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Param, p);
    // 2500 + 48 * 100. The clone keeps the frame rectangle as well as the curves, without being
    // placed on a page.
    EXPECT_DOUBLE_EQ(copy->GetFrameRect().xmax, 7300);
    EXPECT_EQ(copy->GetCurveCount(), grid->GetCurveCount());
    // The frame moves with the features.
    copy->Offset(10, 20, true);
    EXPECT_DOUBLE_EQ(copy->GetFrameRect().xmax, 7310);
    EXPECT_DOUBLE_EQ(copy->GetFrameRect().ymin, 1020);
}

TEST_F(RefGridLine, OlderRecordsLoadWithTheDefaults)
{
    struct Case {
        const char* tag;
        bool labelSizes;
    };
    for (const Case& k : {Case{"RefGridLine_1.0.0", false}, Case{"refgridline_1.0.1", true}}) {
        // Fields are read by position, so this order is the old layout itself. The second tag, in
        // small letters, also checks that case is ignored.
        const QByteArray record = HandMadeRecord<CRefGridLine>([&k](CArchive& ar) {
            ar << QString::fromLatin1(k.tag) << std::int32_t(3) << 500.0 << 150.0 << std::int32_t(2)
               << std::int32_t(0xFF00) << 0.5 << 0.25 << std::int32_t(1);
            if (k.labelSizes)
                ar << 3.0 << 4.0;
        });
        CRefGridLine back;
        ASSERT_NO_THROW(LoadGroup(back, record)) << k.tag;
        // Starts from the defaults and sets only what the old record holds, so fields the record
        // lacks must keep their default values after loading.
        MeshLineParam want;
        want.PlaneStyle = 3;
        want.PlaneSpacing = 500;
        want.PlaneWeight = 150;
        want.AzimuthLabeling = 2;
        want.PlaneColor = 0xFF00;
        want.LonSpacing = 0.5;
        want.LatSpacing = 0.25;
        want.YLabelPosition = 1;
        if (k.labelSizes) {
            want.PlaneLabelSize = 3.0;
            want.LonLatLabelSize = 4.0;
        }
        EXPECT_EQ(back.Param, want) << k.tag;
        // Stored again as 1.1.2.
        EXPECT_TRUE(StoreGroup(back).contains("RefGridLine_1.1.2"));
    }

    // 1.1.0 lacks the vertex and cross labeling, 1.1.1 the cross labeling.
    for (int minor : {0, 1}) {
        const QByteArray record = HandMadeRecord<CRefGridLine>([minor](CArchive& ar) {
            ar << QStringLiteral("RefGridLine_1.1.%1").arg(minor) << std::int32_t(2) << 2.8 << 100.0 << 100.0
               << std::int32_t(0) << std::int32_t(0) << std::int32_t(0) << std::int32_t(2) << 2.8 << 1.0 << 1.0
               << 100.0 << std::int32_t(255);
            // The single value added by 1.1.1 is the vertex labeling; without it the default 0
            // must stand.
            if (minor == 1)
                ar << std::int32_t(3);
        });
        CRefGridLine back;
        ASSERT_NO_THROW(LoadGroup(back, record)) << minor;
        EXPECT_EQ(back.Param.VertexLabeling, minor == 1 ? 3 : 0);
        EXPECT_EQ(back.Param.CrossLabeling, 0);
        EXPECT_DOUBLE_EQ(back.Param.PlaneSpacing, 100.0);
    }
}

TEST_F(RefGridLine, ABadRecordFailsTheMapAndLeavesThePageAsItWas)
{
    ZrBasemap source;
    LayOut(source, 2500, 1000, 100);
    PlaceGrid(source, PlaneOnly(1000));
    const QByteArray good = StorePage(source);
    ASSERT_TRUE(good.contains("RefGridLine_1.1.2"));

    // Differs from the source page in layout and spacing, so that even a partly applied load would
    // change its stored bytes.
    ZrBasemap open;
    LayOut(open, 0, 0, 10);
    PlaceGrid(open, PlaneOnly(50));
    const QByteArray before = StorePage(open);

    // A newer version, a wrong name and a record cut short. The cut falls 13 bytes after the 17
    // characters of the tag, in the middle of the fields, so reading starts normally and fails on
    // the way.
    const QByteArray bad[] = {
        QByteArray(good).replace("RefGridLine_1.1.2", "RefGridLine_1.1.3"),
        QByteArray(good).replace("RefGridLine_1.1.2", "RefGridLinf_1.1.2"),
        good.left(good.indexOf("RefGridLine_1.1.2") + 30),
    };
    for (const QByteArray& bytes : bad) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        EXPECT_THROW(open.Serialize(ar), CArchiveException);
        // The same page goes through the three failures in turn and must store the same bytes
        // after each, which means that a load takes effect only once it has succeeded.
        EXPECT_EQ(StorePage(open), before);
    }
    // The good record loads into the open page.
    QByteArray copy = good;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    ASSERT_NO_THROW(open.Serialize(ar));
    // Equal bytes also show that the load replaced the old grid and did not add a second one.
    EXPECT_EQ(StorePage(open), good);
}
