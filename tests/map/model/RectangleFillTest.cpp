// Borderless axis-aligned cells drawn by the rectangle path give the pixels
// the polygon fill gives, alone, in a group, in row bands and without.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/PageGroupSupport.h"
#include "map/model/RowBandDraw.h"

using namespace zr::model;

namespace {

constexpr int kRectImageSide = 64;
// Cells are stated in pixels and divided by this scale on the way in: 15 pixels become 1.5 page
// units, and the same scale set on the context takes them back to 15.
constexpr double kRectPixelsPerCm = 10.0;

// A page-unit cell given in device pixels (x0, x1, y0, y1), its ring in the
// builder's order, or started on a vertical edge (alongY), or with its last
// vertex repeated, which the rectangle path does not take: the polygon fill.
std::unique_ptr<D2PolygonFeature> RectCell(double x0, double x1, double y0, double y1, std::int32_t color,
                                           bool alongY = false, bool asPolygon = false)
{
    const double k = 1.0 / kRectPixelsPerCm;
    // Both rings run the same way round and differ by one vertex in where they start: (x0, y0) to
    // (x0, y1) opens with a vertical edge, (x0, y1) to (x1, y1) with a horizontal one.
    std::vector<double> xy = alongY ? std::vector<double>{x0, y0, x0, y1, x1, y1, x1, y0}
                                    : std::vector<double>{x0, y1, x1, y1, x1, y0, x0, y0};
    if (asPolygon) {
        // Indexes 6 and 7 hold the fourth vertex. Repeating it adds an edge of no length, so the
        // ring has five vertices but encloses the same area.
        xy.push_back(xy[6]);
        xy.push_back(xy[7]);
    }
    for (double& v : xy)
        v *= k;
    auto ring = std::make_unique<D2Polyline>();
    // The count is in vertices, not doubles: 8 values make 4 vertices, 10 make 5.
    ring->AppendVertices(xy.data(), int(xy.size() / 2));
    auto cell = std::make_unique<D2PolygonFeature>();
    cell->AddPart(std::move(ring));
    cell->fillColor = color;
    cell->lineColor = 0x1000000;
    cell->pageUnits = true;
    return cell;
}

// Draws one cell per call on a fresh white image through one shared context, so two results differ
// only by what the cells themselves drew.
struct RectCanvas {
    RectCanvas()
    {
        ctx.SetPixelsPerCm(kRectPixelsPerCm, kRectPixelsPerCm);
        ctx.SetDeviceRect(ZrRect{0, 0, kRectImageSide, kRectImageSide});
    }
    QImage Draw(D2PolygonFeature& cell, int opacity)
    {
        QImage image(kRectImageSide, kRectImageSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        ctx.AttachDC(&painter);
        cell.DrawGdiPlus(&painter, &ctx, opacity);
        // The context outlives the local painter, so its pointer is dropped before the painter is
        // destroyed.
        ctx.AttachDC(nullptr);
        return image;
    }
    MapDrawContext ctx;
};

int CountNotWhite(const QImage& image)
{
    // Any departure from opaque white counts, so a cell blended at opacity 128 covers as many
    // pixels as one at 255.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

} // namespace

TEST(RectangleFill, CellsGiveThePolygonFillsPixels)
{
    const struct Case {
        const char* name;
        // Corners truncate to whole pixels: x from 1.5 to 3.5 gives columns 1 and 2, y from 2.2 to
        // 6.8 gives rows 2 to 5, hence 2 * 4. What lies outside the image is cut off: x from 60.5
        // to 70.5 leaves columns 60 to 63.
        double x0, x1, y0, y1;  // device pixels
        int pixels;             // pixels covered (whole-pixel corners, truncated)
    } cases[] = {
        {"straddling pixel centres", 1.5, 3.5, 2.2, 6.8, 2 * 4},
        {"corners on whole pixels", 10.0, 14.0, 10.0, 12.0, 4 * 2},
        {"sub-pixel inside one pixel", 4.2, 4.8, 1.1, 1.9, 0},
        {"sub-pixel across a pixel edge", 4.8, 5.2, 20.8, 21.3, 1},
        {"no width", 30.0, 30.0, 5.0, 25.0, 0},
        {"no height", 30.0, 40.0, 5.0, 5.0, 0},
        {"on the image's right and bottom edges", 60.5, 70.5, 58.2, 80.0, 4 * 6},
        {"beyond the left edge", -5.5, 2.5, 40.0, 42.0, 2 * 2},
        {"far beyond every edge", -4.0e9, 4.0e9, -4.0e9, 4.0e9, kRectImageSide * kRectImageSide},
        // A vertex at exactly 0 leaves the polygon's outline: drawn as a polygon.
        {"a vertex at 0", 0.0, 8.0, 3.0, 9.0, -1},
    };
    RectCanvas canvas;
    for (const Case& c : cases)
        for (const bool alongY : {false, true})
            for (const int opacity : {255, 128}) {
                SCOPED_TRACE(testing::Message() << c.name << (alongY ? ", along y" : "") << ", opacity " << opacity);
                // The pair differs only in the repeated vertex. The case at 4.0e9 pixels also
                // covers corners that do not fit a 32-bit int.
                auto fast = RectCell(c.x0, c.x1, c.y0, c.y1, 0x3366CC, alongY);
                auto slow = RectCell(c.x0, c.x1, c.y0, c.y1, 0x3366CC, alongY, true);
                const QImage a = canvas.Draw(*fast, opacity);
                const QImage b = canvas.Draw(*slow, opacity);
                EXPECT_EQ(a, b);
                // A count of -1 leaves only the comparison of the two images.
                if (c.pixels >= 0) {
                    EXPECT_EQ(CountNotWhite(a), c.pixels);
                }
            }
}

TEST(RectangleFill, AGroupOfCellsBandedAndNot)
{
    // A layer of cells big enough to be drawn in bands: columns of random
    // widths (many narrower than a pixel) and rows of random heights.
    std::mt19937 random(11);
    // In pixels: columns are 0.05 to 2.5 wide, and rows, scaled by 4 below, 0.2 to 10 high.
    std::uniform_real_distribution<double> step(0.05, 2.5);
    const auto makeGroup = [&](bool asPolygon) {
        // Restarting the sequence gives both groups the same widths, heights and colours, so they
        // differ only in how the rings are built.
        random.seed(11);
        auto g = std::make_unique<CBaseGroup>();
        g->SetCoordKind(kCoordPageUnits);
        double x = 0.3;
        int column = 0;
        while (x < kRectImageSide * 3) {
            const double w = step(random);
            double y = 0.4;
            while (y < kRectImageSide * 3) {
                const double h = step(random) * 4;
                const std::int32_t color = std::int32_t(random() & 0xFFFFFF);
                // The far edge x + w is the next column's x, the same double, so neighbours share
                // their edge exactly. Odd columns start their rings on a vertical edge.
                g->AddPolygon(RectCell(x, x + w, y, y + h, color, column % 2 == 1, asPolygon));
                y += h;
            }
            x += w;
            ++column;
        }
        g->PrepareDrawCaches();
        return g;
    };
    auto cells = makeGroup(false);
    auto reference = makeGroup(true);
    // Keeps the layer large; with few cells the band check below would lose its premise.
    ASSERT_GE(cells->GetPolygonCount(), 2000);

    const int side = kRectImageSide * 3;
    MapDrawContext base;
    base.SetPixelsPerCm(kRectPixelsPerCm, kRectPixelsPerCm);
    base.SetDeviceRect(ZrRect{0, 0, side, side});
    const auto render = [&](CBaseGroup& g, bool background) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A copy for each drawing, so the pointer to the local feedback never reaches the next
        // one.
        MapDrawContext ctx = base;
        MapRenderFeedback feedback;
        if (background)
            ctx.SetFeedback(&feedback);
        ctx.AttachDC(&painter);
        EXPECT_TRUE(DrawPageGroup(g, &painter, &ctx));
        ctx.AttachDC(nullptr);
        return image;
    };
    // The thread count is put back before the images are compared, so a failed comparison does not
    // leave 4 behind.
    const int threads = RowBandThreads();
    SetRowBandThreads(4);
    const QImage expected = render(*reference, false);
    // Read after the reference is drawn, so the rise checked below comes from the banded drawing
    // alone.
    const long long before = RowBandDrawings();
    const QImage banded = render(*cells, true);
    EXPECT_GT(RowBandDrawings(), before) << "the background drawing went through the bands";
    const QImage single = render(*cells, false);
    SetRowBandThreads(threads);
    EXPECT_EQ(banded, expected);
    EXPECT_EQ(single, expected);
    // Three blank images would also be equal; more than 18432 of the 36864 pixels must be painted.
    EXPECT_GT(CountNotWhite(expected), side * side / 2);
}
