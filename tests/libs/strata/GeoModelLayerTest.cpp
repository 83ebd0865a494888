// A model's plan and section layers: the mapping the views rely on, the
// extent, distances to section traces, and drawing (the lithology raster,
// many feature points, pictures placed by their georeferencing as GDAL and
// other programs write it, grids, and backdrops that cannot be read).
#include "TestSupport.h"
#include "libs/raster/GridFile.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/gdal/ZrGdal.h"

#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace gm_layer_test {

using namespace zr::strata;

// The low byte is red and the high byte is blue, the reverse of the usual hex notation: 0xFF0000
// is blue here, and the drawing tests expect QColor(0, 0, 255) for Clay.
constexpr std::uint32_t kSandRef = 0x00FFFF; // yellow as COLORREF
constexpr std::uint32_t kClayRef = 0xFF0000; // blue
constexpr std::uint32_t kLineRef = 0x00C000; // green
// Differs from the colours of all three strata, so a pixel equal to it means that nothing was
// drawn there.
const QColor kBackground(0xF5, 0xF5, 0xF5);

// A model with a stand-in result: code 1 (Sand) west of x = 50, code 2
// (Clay) east of it, air above z = 80.
class HalvesModel : public ZrGeoModelBase {
public:
    HalvesModel()
    {
        // The limits come in pairs: x from and to, then y, then z.
        Set3DBox({0, 100, 0, 100, 0, 100});
        // The order matters: ClassifyPoints returns the one-based position in this list, 1 for
        // Sand and 2 for Clay. Marker's position is not returned by it, so its colour can come
        // only from the feature lines a test adds.
        SetStratigraphy({{QStringLiteral("S")}},
                        {{kStrataKindStratum, QStringLiteral("Sand"), QStringLiteral("S"), false, kSandRef},
                         {kStrataKindStratum, QStringLiteral("Clay"), QStringLiteral("S"), false, kClayRef},
                         {kStrataKindStratum, QStringLiteral("Marker"), QStringLiteral("S"), false, kLineRef}});
    }
    bool computeOk = true;
    // Code 0 stands for air. Both limits are strict: z = 80 is still rock, and x = 50 is already
    // Clay.
    void ClassifyPoints(const Point3d* p, std::size_t n, std::uint8_t* out) const override
    {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = p[i].z > 80 ? 0 : p[i].x < 50 ? 1 : 2;
    }

protected:
    // The result is one cell of code 1, yet the tests expect Clay in the east after a compute, so
    // the colours they probe follow ClassifyPoints and not this cell. `out` is filled even when
    // computeOk is false; only the return value tells a refusal.
    bool RunKernel(const GeoKernelInput&, GeoModelResult& out, QString*, const GeoProgress&) override
    {
        out.box = Get3DBox();
        out.nx = out.ny = out.nz = 1;
        out.codes = {1};
        out.legend = Strata();
        return computeOk;
    }
};

QImage Canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the fill is needed before any pixel is compared.
    image.fill(kBackground);
    return image;
}

QColor At(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// Checks the mapping in steps: model to plane, plane to client, back from a whole pixel, then
// under a moved origin and a changed scale. Plan and section share one loop because only the first
// step differs between them.
TEST(GeoModelLayer, MappingRoundTripsAndKeepsTheViewsInvariants)
{
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    // The first segment is a 3-4-5 triangle of length 50 and the second is 60 long, so chainages
    // come out whole. The point (40, 60) used further down has its foot at (30, 60), 20 past the
    // bend, which gives 50 + 20 = 70.
    C2DGMLayer* sec = m.AddSection(QStringLiteral("S"), {{0, 0}, {30, 40}, {30, 100}});
    struct Case {
        const char* what;
        C2DGMLayer* layer;
        Point3d p;
        QPointF plane;
    };
    // On a plan the plane point is x, y; on a section it is chainage, z. For instance (30, 70, 90)
    // lies 30 past the bend, so its plane point is (80, 90).
    const Case cases[] = {
        {"plan", plan, {12.5, 40, kGeoNullZ}, {12.5, 40}},
        {"plan, outside the box", plan, {-40, 250, kGeoNullZ}, {-40, 250}},
        {"section, first segment", sec, {15, 20, 33}, {25, 33}},
        {"section, bend", sec, {30, 40, -7}, {50, -7}},
        {"section, second segment", sec, {30, 70, 90}, {80, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C2DGMLayer& l = *c.layer;
        // Set anew in each pass, because the end of the loop body changes both scale and origin
        // and the cases share two layers.
        l.scale = 2.5;
        l.origin = QPoint(40, 300);
        const QPointF q = l.ToPlane(c.p);
        EXPECT_NEAR(q.x(), c.plane.x(), 1e-9);
        EXPECT_NEAR(q.y(), c.plane.y(), 1e-9);
        const QPointF client = l.ModelToClientF(c.p);
        EXPECT_NEAR(client.x(), 40 + 2.5 * c.plane.x(), 1e-9) << "x or chainage to the right";
        EXPECT_NEAR(client.y(), 300 - 2.5 * c.plane.y(), 1e-9) << "y or z up";
        // Back from a whole pixel: the same model point within half a pixel.
        const QPoint pixel = l.ModelToClient(c.p);
        const Point3d back = l.ClientToModel(pixel);
        const QPointF backPlane = l.ToPlane(back);
        // Rounding to a pixel costs up to half a pixel, here 0.5 / 2.5 = 0.2 model units. The
        // first section case reaches that limit: chainage 25 maps to 40 + 62.5 = 102.5, so the
        // small extra term is needed for floating-point error.
        EXPECT_NEAR(backPlane.x(), c.plane.x(), 0.5 / 2.5 + 1e-9);
        EXPECT_NEAR(backPlane.y(), c.plane.y(), 0.5 / 2.5 + 1e-9);
        if (l.kind == kLayerSection) {
            // A shift along the trace moves x and y by no more than the shift itself, so the same
            // tolerance holds for each of them.
            EXPECT_NEAR(back.x, c.p.x, 0.5 / 2.5 + 1e-9);
            EXPECT_NEAR(back.y, c.p.y, 0.5 / 2.5 + 1e-9);
        } else {
            EXPECT_EQ(back.z, kGeoNullZ) << "no topography";
        }
        // Moving the origin moves every mapped point by as much; scaling
        // scales about the origin.
        l.origin += QPoint(-17, 9);
        const QPointF moved = l.ModelToClientF(c.p);
        EXPECT_NEAR(moved.x() - client.x(), -17, 1e-9);
        EXPECT_NEAR(moved.y() - client.y(), 9, 1e-9);
        l.scale *= 3;
        const QPointF scaled = l.ModelToClientF(c.p);
        // The origin is the fixed point of scaling, so only the offset from it triples, not the
        // client coordinate itself.
        EXPECT_NEAR(scaled.x() - l.origin.x(), 3 * (moved.x() - l.origin.x()), 1e-9);
        EXPECT_NEAR(scaled.y() - l.origin.y(), 3 * (moved.y() - l.origin.y()), 1e-9);
    }
    // Chainage of a point off the trace: its foot on the nearest segment.
    EXPECT_NEAR(sec->ChainageOf(40, 60), 70, 1e-9);
    EXPECT_NEAR(sec->TraceLength(), 110, 1e-9);
    // The angle is taken clockwise from north: the second segment runs due north and gives 0, the
    // first goes 30 east and 40 north and gives about 36.87 degrees. The layer still has the scale
    // and origin left by the last pass, which does no harm because ModelToClient and
    // GetDirectionAngle use the same ones.
    EXPECT_NEAR(sec->GetDirectionAngle(sec->ModelToClient({30, 70, 10})), 0, 1e-9);
    EXPECT_NEAR(sec->GetDirectionAngle(sec->ModelToClient({15, 20, 10})), std::atan2(30.0, 40.0) * 180 / M_PI, 1e-9);
}

TEST(GeoModelLayer, PlanPointsTakeTheTopographyWhereThereIsOne)
{
    zrtest::ScratchDir dir;
    const QString grid = dir.File(QStringLiteral("topo.grd"));
    zr::GridGeometry g;
    g.columns = 6;
    g.rows = 6;
    g.cellWidth = g.cellHeight = 10;
    g.nullValue = 1.70141e38;
    // A constant surface makes the expected height independent of how values between nodes are
    // found.
    std::vector<double> values(36, 75.0);
    values[0] = g.nullValue; // north-west corner blank
    ASSERT_TRUE(zr::WriteNativeGrid(grid, g, values));
    HalvesModel m;
    m.SetSurfaceGrdPath(grid);
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 1;
    plan->origin = QPoint(0, 100);
    // With scale 1 and origin (0, 100) the client point (20, 70) is model (20, 30), and (80, 70)
    // is model (80, 30).
    EXPECT_EQ(plan->ClientToModel(QPoint(20, 70)).z, 75);
    EXPECT_EQ(plan->ClientToModel(QPoint(80, 70)).z, kGeoNullZ) << "east of the grid";
}

TEST(GeoModelLayer, ExtentCoversTheBoxOnThePlane)
{
    HalvesModel m;
    m.Set3DBox({100, 300, 1000, 1100, -50, 150});
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 0);
    plan->scale = 2;
    // The origin is the client position of model (0, 0), not of a box corner, so it may lie far
    // outside the view.
    plan->origin = QPoint(-190, 2300);
    // QRect built from two points includes both, hence the odd ends. x runs from -190 + 200 = 10
    // to -190 + 600 = 410, so the last column is 409; y runs from 2300 - 2200 = 100 to 300, so the
    // last row is 299.
    EXPECT_EQ(plan->GetClientExtent(), QRect(QPoint(10, 100), QPoint(409, 299)));
    C2DGMLayer* sec = m.AddSection(QStringLiteral("S"), {{100, 1000}, {100, 1060}, {180, 1060}});
    sec->scale = 0.5;
    sec->origin = QPoint(20, 100);
    // The width comes from the trace, not the box: (60 + 80) * 0.5 = 70 pixels, columns 20 to 89.
    // Heights 150 to -50 map to rows 25 to 125, the last one excluded.
    EXPECT_EQ(sec->GetClientExtent(), QRect(QPoint(20, 25), QPoint(89, 124)));
}

TEST(GeoModelLayer, PixelDistanceToASectionTrace)
{
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 0);
    plan->scale = 2;
    plan->origin = QPoint(10, 210);
    C2DGMLayer* sec = m.AddSection(QStringLiteral("S"), {{0, 0}, {50, 0}, {50, 50}});
    struct Case {
        QPoint p;
        double distance;
    };
    // The trace maps to client (10, 210), (110, 210), (110, 110). The last two points lie beyond
    // its ends, so the distance must go to the end point and not to the line prolonged: (110, 90)
    // is 20 above the end.
    const Case cases[] = {{{60, 210}, 0}, {{60, 200}, 10}, {{113, 150}, 3}, {{0, 210}, 10}, {{110, 90}, 20}};
    for (const Case& c : cases)
        EXPECT_NEAR(plan->PointToXYPixelDistance(c.p, *sec), c.distance, 1e-9) << c.p.x() << "," << c.p.y();
    // Asking with layers of the wrong kind gives a huge distance instead of an error, so a search
    // for a near trace does not pick them.
    EXPECT_GE(sec->PointToXYPixelDistance({0, 0}, *sec), 1e29) << "not a plan";
    EXPECT_GE(plan->PointToXYPixelDistance({0, 0}, *plan), 1e29) << "not a section";
}

TEST(GeoModelLayer, DrawsTheLithologyAndManyFeaturePointsInTheirColours)
{
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 2;
    plan->origin = QPoint(0, 200); // the box covers 0..200 both ways
    plan->symbolSize = 2;
    // 10^5 points on a line along y = 90 (client y 20).
    std::vector<Point3d> line;
    // The points spread over 180 pixels, more than 500 to each. Their z of 10 differs from the
    // plan's elevation of 50, so the probe on the line also shows that features are drawn whatever
    // their height.
    for (int i = 0; i < 100000; ++i)
        line.push_back({5 + 90.0 * i / 99999, 90, 10});
    plan->strataData[QStringLiteral("Marker")].featureLines.push_back(line);

    QImage before = Canvas(240, 220);
    {
        // The inner scope ends the painter before the image is read, and well before the image
        // itself is destroyed.
        QPainter p(&before);
        plan->Draw(p);
    }
    EXPECT_EQ(At(before, 50, 150), kBackground) << "no lithology before a compute";
    int marked = 0;
    // Looks only round the middle of the box, clear of the marker line at row 20, so the line
    // cannot be counted as text.
    for (int y = 60; y < 140; ++y)
        for (int x = 40; x < 160; ++x)
            marked += At(before, x, y) != kBackground;
    EXPECT_GT(marked, 20) << "the \"not computed\" text";

    ASSERT_TRUE(m.Compute());
    QImage image = Canvas(240, 220);
    {
        QPainter p(&image);
        plan->Draw(p);
    }
    struct Probe {
        QPoint at;
        QColor colour;
    };
    const Probe probes[] = {
        {{50, 100}, QColor(255, 255, 0)}, // west: Sand
        {{150, 100}, QColor(0, 0, 255)},  // east: Clay
        {{100, 20}, QColor(0, 0xC0, 0)},  // the marker line
        {{220, 100}, kBackground},        // outside the box
    };
    // Two of these probes lie on client row 100, where the plan later draws the trace of the
    // section added below. They must be read before that section exists.
    for (const Probe& pr : probes)
        EXPECT_EQ(At(image, pr.at.x(), pr.at.y()), pr.colour) << pr.at.x() << "," << pr.at.y();

    // A section cut through the box shows the air above z = 80 as nothing.
    C2DGMLayer* sec = m.AddSection(QStringLiteral("S"), {{0, 50}, {100, 50}});
    // The trace runs along x from 0, so chainage equals x and the colours change at client x = 100
    // as on the plan. Client (150, 10) is x = 75, z = 95, which is air.
    sec->scale = 2;
    sec->origin = QPoint(0, 200);
    QImage section = Canvas(220, 220);
    {
        QPainter p(&section);
        sec->Draw(p);
    }
    EXPECT_EQ(At(section, 50, 100), QColor(255, 255, 0));
    EXPECT_EQ(At(section, 150, 100), QColor(0, 0, 255));
    EXPECT_EQ(At(section, 150, 10), kBackground) << "air";

    // Another elevation is another raster: above z = 80 all is air.
    plan->elevation = 90;
    QImage high = Canvas(240, 220);
    {
        QPainter p(&high);
        plan->Draw(p);
    }
    // Both points keep off row 20 with the marker line and row 100 with the section trace, which
    // are drawn at this elevation too.
    EXPECT_EQ(At(high, 50, 150), kBackground);
    EXPECT_EQ(At(high, 150, 50), kBackground);
    // Back to rock, so that the trace is checked against Clay: client (120, 100) is x = 60, y =
    // 50.
    plan->elevation = 50;

    // The plan draws the new section's trace (y 50: client row 100).
    QImage traced = Canvas(240, 220);
    {
        QPainter p(&traced);
        plan->Draw(p);
    }
    const QColor onTrace = At(traced, 120, 100);
    EXPECT_NE(onTrace, QColor(0, 0, 255));
    // The background and Sand both have more red than this, so the pixel can be neither of them;
    // the line before rules out Clay.
    EXPECT_LT(onTrace.red(), 0xE0);
}

TEST(GeoModelLayer, OccurrencesTurnWithDipDirectionOnPlansAndDipOnSections)
{
    // The occurrence sits at client (40, 40), away from the "not computed"
    // text; `on` must be drawn in the stratum's colour, `off` must not.
    struct Case {
        const char* what;
        int kind;
        double dipDirection, dip;
        QPoint on[2];
        QPoint off[2];
    };
    // The section runs east, so dip direction 90 falls to the right and 270 to the left. Client y
    // grows downwards: at 45 degrees a fall to the right passes through (47, 47) and (33, 33).
    const Case cases[] = {
        {"plan, dipping north: strike east-west, tick north", kLayerPlan, 0, 30, {{50, 40}, {40, 35}}, {{40, 50}, {40, 45}}},
        {"plan, dipping east: strike north-south, tick east", kLayerPlan, 90, 30, {{40, 50}, {45, 40}}, {{50, 40}, {35, 40}}},
        {"section, flat", kLayerSection, 90, 0, {{50, 40}, {30, 40}}, {{40, 50}, {40, 30}}},
        {"section, dipping along the section", kLayerSection, 90, 45, {{47, 47}, {33, 33}}, {{47, 33}, {33, 47}}},
        {"section, dipping against it", kLayerSection, 270, 45, {{47, 33}, {33, 47}}, {{47, 47}, {33, 33}}},
        {"section, upright", kLayerSection, 0, 90, {{40, 50}, {40, 30}}, {{50, 40}, {30, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each case keeps earlier occurrences out of the picture. It is not
        // computed, so the symbol stands on plain background and the `off` points can be compared
        // with it.
        HalvesModel m;
        C2DGMLayer* layer = c.kind == kLayerPlan ? m.AddPlan(QStringLiteral("P"), 50)
                                                 : m.AddSection(QStringLiteral("S"), {{0, 50}, {100, 50}});
        layer->scale = 2;
        layer->origin = QPoint(0, 200);
        layer->symbolSize = 8;
        // Both map to client (40, 40): on the plan 2 * 20 and 200 - 2 * 80 from y, on the section
        // the same from chainage 20 and z = 80.
        const Point3d at = c.kind == kLayerPlan ? Point3d{20, 80, 50} : Point3d{20, 50, 80};
        layer->strataData[QStringLiteral("Clay")].occurrences.push_back({at.x, at.y, at.z, c.dipDirection, c.dip, 0});
        QImage image = Canvas(220, 220);
        {
            QPainter p(&image);
            layer->Draw(p);
        }
        for (const QPoint& q : c.on)
            EXPECT_EQ(At(image, q.x(), q.y()), QColor(0, 0, 255)) << q.x() << "," << q.y();
        for (const QPoint& q : c.off)
            EXPECT_EQ(At(image, q.x(), q.y()), kBackground) << q.x() << "," << q.y();
    }
}

TEST(GeoModelLayer, RefusedComputeKeepsTheDrawnLithology)
{
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 1;
    plan->origin = QPoint(0, 100);
    ASSERT_TRUE(m.Compute());
    // The first compute must succeed before the switch, otherwise there would be no lithology to
    // keep.
    m.computeOk = false;
    EXPECT_FALSE(m.Compute());
    QImage image = Canvas(120, 120);
    {
        QPainter p(&image);
        plan->Draw(p);
    }
    EXPECT_EQ(At(image, 25, 50), QColor(255, 255, 0));
}

// A picture 40 x 20 pixels, red, with a blue north-west pixel block.
QImage Picture()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The block sits in one corner only, so a picture drawn mirrored or upside down fails the
    // north-west probe.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// A GeoTIFF written by GDAL: 40 x 20 pixels of 1 model unit from (20, 70)
// at the north-west corner.
bool WriteGeoTiff(const QString& path)
{
    // Must come before the driver lookup, which finds only registered drivers.
    zr::gdal::RegisterDrivers();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver)
        return false;
    GDALDatasetH ds = GDALCreate(driver, path.toUtf8().constData(), 40, 20, 3, GDT_Byte, nullptr);
    if (!ds)
        return false;
    // GDAL's order is west edge, pixel width, row rotation, north edge, column rotation, pixel
    // height. The height is negative because rows run south, and the edges are those of the corner
    // pixel, not its centre.
    double gt[6] = {20, 1, 0, 70, 0, -1};
    GDALSetGeoTransform(ds, gt);
    const QImage image = Picture();
    bool ok = true;
    // GDAL counts bands from 1. Each band is written as its own plane, so the packed pixels are
    // split into red, green and blue.
    for (int band = 1; band <= 3; ++band) {
        std::vector<std::uint8_t> data(40 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const QRgb c = image.pixel(x, y);
                data[size_t(y * 40 + x)] = std::uint8_t(band == 1 ? qRed(c) : band == 2 ? qGreen(c) : qBlue(c));
            }
        ok = ok && GDALRasterIO(GDALGetRasterBand(ds, band), GF_Write, 0, 0, 40, 20, data.data(), 40, 20, GDT_Byte, 0,
                                0) == CE_None;
    }
    // Closing writes out what GDAL still holds, so the file is complete only after this. It is
    // reached after a failed write too, which releases the dataset.
    GDALClose(ds);
    return ok;
}

TEST(GeoModelLayer, PicturesArePlacedByTheirGeoreferencingOrCorners)
{
    zrtest::ScratchDir dir;
    const QString tif = dir.File(QStringLiteral("scan.tif"));
    ASSERT_TRUE(WriteGeoTiff(tif));
    // The same picture as PNG with a world file as hand editors leave it:
    // leading and trailing blanks, CR LF, centre of the north-west pixel.
    const QString png = dir.File(QStringLiteral("photo.png"));
    ASSERT_TRUE(Picture().save(png));
    {
        QFile w(dir.File(QStringLiteral("photo.pgw")));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        // The last two values are the centre of the first pixel; half a pixel of 1 unit back gives
        // the corner (20, 70), the same as in the GeoTIFF.
        w.write("  1.0 \r\n0.0\r\n 0.0\r\n-1.0  \r\n   20.5\r\n69.5 \r\n");
    }
    const QString corners = dir.File(QStringLiteral("plain.png"));
    ASSERT_TRUE(Picture().save(corners));

    struct Case {
        const char* what;
        GMDrawObject object;
    };
    // The corners are given as west, south, east, north. All three cases describe the same
    // rectangle, so one set of probes serves them.
    const Case cases[] = {
        {"GeoTIFF", {kObjectPicture, QStringLiteral("t"), tif}},
        {"world file", {kObjectPicture, QStringLiteral("w"), png}},
        {"corners", {kObjectPicture, QStringLiteral("c"), corners, true, true, 20, 50, 60, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HalvesModel m;
        C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
        plan->scale = 2;
        plan->origin = QPoint(0, 200);
        plan->objects.push_back(c.object);
        QImage image = Canvas(220, 220);
        {
            QPainter p(&image);
            plan->Draw(p);
        }
        EXPECT_TRUE(plan->TakeDrawProblems().isEmpty());
        // x 20..60, y 50..70 -> client x 40..120, y 60..100.
        EXPECT_EQ(At(image, 80, 80), QColor(Qt::red));
        // Client (43, 63) is 3 pixels in from the corner (40, 60), and the blue block covers 4 * 2
        // = 8 client pixels each way.
        EXPECT_EQ(At(image, 43, 63), QColor(0, 0, 255)) << "north-west stays north-west";
        EXPECT_EQ(At(image, 38, 80), kBackground);
        EXPECT_EQ(At(image, 125, 80), kBackground);
    }
}

TEST(GeoModelLayer, GridsAreDrawnOverTheirNodes)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("mag.grd"));
    zr::GridGeometry g;
    g.columns = 11;
    g.rows = 11;
    g.originX = 10;
    g.originY = 10;
    g.cellWidth = g.cellHeight = 5;
    g.nullValue = 1.70141e38;
    std::vector<double> values(121);
    // The value is the column number, so it rises from west to east whichever way the rows are
    // stored.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i % 11);
    ASSERT_TRUE(zr::WriteNativeGrid(path, g, values));
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 2;
    plan->origin = QPoint(0, 200);
    plan->objects.push_back({kObjectGrid, QStringLiteral("mag"), path});
    QImage image = Canvas(220, 220);
    {
        QPainter p(&image);
        plan->Draw(p);
    }
    EXPECT_TRUE(plan->TakeDrawProblems().isEmpty());
    // Nodes 10..60 with half a cell around: x, y 7.5..62.5 -> client 15..125.
    EXPECT_NE(At(image, 70, 130), kBackground);
    // This lies within the outer half cell, which starts at client x = 15 and y = 200 - 125 = 75.
    // It would stay blank if the grid were drawn only from node to node.
    EXPECT_NE(At(image, 17, 77), kBackground);
    EXPECT_EQ(At(image, 12, 130), kBackground);
    EXPECT_EQ(At(image, 70, 190), kBackground);
    // These columns are x = 10 and x = 60, the first and last nodes, with values 0 and 10.
    EXPECT_NE(At(image, 20, 130), At(image, 120, 130)) << "coloured by value";
}

// A line shapefile written by OGR: one line along y = 20 from x = 20 to
// x = 80.
bool WriteShapefile(const QString& path)
{
    zr::gdal::RegisterDrivers();
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    if (!driver)
        return false;
    // No size and no bands: a vector dataset has layers only.
    GDALDatasetH ds = GDALCreate(driver, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "roads", nullptr, wkbLineString, nullptr);
    bool ok = layer != nullptr;
    if (ok) {
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGRGeometryH g = OGR_G_CreateGeometry(wkbLineString);
        OGR_G_AddPoint_2D(g, 20, 20);
        OGR_G_AddPoint_2D(g, 80, 20);
        // The feature takes ownership of the geometry here, so it must not be destroyed
        // separately; destroying the feature frees it.
        OGR_F_SetGeometryDirectly(f, g);
        // The test below asks only for pixels that differ from the background, so it does not
        // depend on this colour.
        OGR_F_SetStyleString(f, "PEN(c:#FF00FF,w:4px)");
        ok = OGR_L_CreateFeature(layer, f) == OGRERR_NONE;
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    return ok;
}

TEST(GeoModelLayer, VectorFilesAreReadOnceAndDrawnOnThePlane)
{
    zrtest::ScratchDir dir;
    const QString shp = dir.File(QStringLiteral("roads.shp"));
    ASSERT_TRUE(WriteShapefile(shp));
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 2;
    plan->origin = QPoint(0, 200);
    plan->objects.push_back({kObjectVector, QStringLiteral("roads"), shp});
    auto draw = [&] {
        QImage image = Canvas(220, 220);
        QPainter p(&image);
        plan->Draw(p);
        // The painter must end here: the return value is formed before the local painter would be
        // destroyed.
        p.end();
        return image;
    };
    const QImage first = draw();
    EXPECT_TRUE(plan->TakeDrawProblems().isEmpty());
    // y 20 -> client row 160; x 20..80 -> 40..160; away from the
    // "not computed" text in the middle.
    auto onLine = [](const QImage& image) {
        // Counts pixels in a band of 7 rows, so the exact width and rounding of the line do not
        // matter. A line one pixel wide over these 120 columns already passes the limit of 100.
        int n = 0;
        for (int x = 40; x < 160; ++x)
            for (int y = 157; y <= 163; ++y)
                n += At(image, x, y) != kBackground;
        return n;
    };
    int offLine = 0;
    // Counts columns marked in row 40 or row 190, both far from the line, to catch one drawn
    // upside down or across the view.
    for (int x = 0; x < 220; ++x)
        offLine += At(first, x, 40) != kBackground || At(first, x, 190) != kBackground;
    EXPECT_GT(onLine(first), 100);
    // Checks the counter itself: a blank canvas must give 0, or the count above would prove
    // nothing.
    EXPECT_EQ(onLine(Canvas(220, 220)), 0);
    EXPECT_EQ(offLine, 0);
    EXPECT_NE(At(first, 45, 160), kBackground);
    // Gone from the disk: drawn again from what was read.
    ASSERT_TRUE(QFile::remove(shp));
    // The whole images are compared, so the second drawing must match pixel for pixel.
    EXPECT_EQ(draw(), first);
    EXPECT_TRUE(plan->TakeDrawProblems().isEmpty());
}

TEST(GeoModelLayer, UnreadableBackdropsDrawNothingAndAreReportedOnce)
{
    zrtest::ScratchDir dir;
    const QString broken = dir.File(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The eight signature bytes are right but no valid chunk follows, so the file looks like a
        // PNG and fails only when it is decoded.
        f.write("\x89PNG\r\n\x1a\n not really");
    }
    const QString plain = dir.File(QStringLiteral("unplaced.png"));
    ASSERT_TRUE(Picture().save(plain));
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 2;
    plan->origin = QPoint(0, 200);
    plan->objects.push_back({kObjectPicture, QStringLiteral("b"), broken});
    plan->objects.push_back({kObjectGrid, QStringLiteral("g"), dir.File(QStringLiteral("gone.grd"))});
    // This picture can be read but has neither a world file nor corners, so the reason for the
    // report is its missing place.
    plan->objects.push_back({kObjectPicture, QStringLiteral("u"), plain});
    plan->objects.push_back({kObjectVector, QStringLiteral("v"), dir.File(QStringLiteral("gone.shp"))});
    // Taking the problems empties the list, so the second round shows that drawing the same
    // objects again does not report them again.
    for (int round = 0; round < 2; ++round) {
        QImage image = Canvas(220, 220);
        {
            QPainter p(&image);
            plan->Draw(p);
        }
        const QStringList problems = plan->TakeDrawProblems();
        if (round == 0) {
            // An assertion that stops the test, because the lines below index the list. The
            // problems come in the order of the objects.
            ASSERT_EQ(problems.size(), 4);
            EXPECT_TRUE(problems[3].contains(QStringLiteral("gone.shp")));
            EXPECT_TRUE(problems[0].contains(QStringLiteral("broken.png")));
            EXPECT_TRUE(problems[1].contains(QStringLiteral("gone.grd")));
            EXPECT_TRUE(problems[2].contains(QStringLiteral("unplaced.png")));
        } else {
            EXPECT_TRUE(problems.isEmpty()) << "reported once";
        }
        EXPECT_EQ(At(image, 80, 80), kBackground);
    }
}

TEST(GeoModelLayer, AxisStripsFollowTheClientRectangle)
{
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 2;
    plan->origin = QPoint(60, 200);
    QImage image = Canvas(300, 250);
    QPainter p(&image);
    plan->DrawAxis(p, QRect(0, 0, 300, 250));
    p.end();
    // QRect's bottom is the last row inside, so a height of 250 ends at 249.
    EXPECT_EQ(plan->horzAxisStrip.bottom(), 249);
    EXPECT_EQ(plan->horzAxisStrip.width(), 300);
    EXPECT_EQ(plan->vertAxisStrip.left(), 0);
    EXPECT_LT(plan->vertAxisStrip.bottom(), plan->horzAxisStrip.top());
    int marks = 0;
    // Starts to the right of the vertical strip, so that only marks of the horizontal ruler are
    // counted, along a row just inside its top edge.
    for (int x = plan->vertAxisStrip.right() + 1; x < 300; ++x)
        marks += At(image, x, plan->horzAxisStrip.top() + 2) == QColor(0x40, 0x40, 0x40);
    EXPECT_GE(marks, 2) << "tick marks on the horizontal ruler";
}

TEST(GeoModelLayer, AxisWithoutADrawableRangeDrawsNothingAndReturns)
{
    HalvesModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    // The first three scales must leave the canvas untouched and the last two must draw.
    // Comparisons with not-a-number are false, so a range check that only rejects values too small
    // or too large would let it through. The far origins come close to the limit of a 32-bit int,
    // 2147483647, and leave little room for integer sums.
    const struct {
        const char* what;
        double scale;
        QPoint origin;
        bool drawn;
    } cases[] = {
        {"a scale far below the range", 1e-300, QPoint(60, 200), false},
        {"a scale not a number", std::numeric_limits<double>::quiet_NaN(), QPoint(60, 200), false},
        {"a scale above the range", 1e13, QPoint(60, 200), false},
        {"the smallest scale far from the origin", C2DGMLayer::kMinScale, QPoint(2000000000, -2000000000), true},
        {"the largest scale far from the origin", C2DGMLayer::kMaxScale, QPoint(-2000000000, 2000000000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plan->scale = c.scale;
        plan->origin = c.origin;
        QImage image = Canvas(300, 250);
        QPainter p(&image);
        plan->DrawAxis(p, QRect(0, 0, 300, 250));
        p.end();
        EXPECT_EQ(image != Canvas(300, 250), c.drawn);
    }
}

} // namespace gm_layer_test
