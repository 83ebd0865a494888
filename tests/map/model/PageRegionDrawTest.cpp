/*
 * Checks that scrolling a drawn page and redrawing only the uncovered strips gives the same pixels
 * as drawing it whole. RegionTestPage builds one repeatable page, RenderWhole draws the reference
 * picture, and the first test compares it with ScrollPageImage followed by DrawPageRegion. Both
 * ways draw through the page's own MapDrawContext, so its device origin and device rectangle carry
 * over from one step to the next.
 */
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/PageRegionDraw.h"
#include "map/model/ZrBasemap.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>

using namespace zr::model;

namespace {

// A page of 200 x 120 map units on a 20 x 12 cm rectangle, 10 px per cm,
// with one group of random solid curves and filled polygons.
std::unique_ptr<ZrBasemap> RegionTestPage()
{
    auto page = std::make_unique<ZrBasemap>();
    page->SetMapDataRect(D2DBox(0, 200, 0, 120));
    page->SetPageRect(D2DBox(0, 20, 0, 12));
    // 200 units over 20 cm is 10 units per cm, and at 10 px per cm one map unit covers one pixel,
    // so the page fits the 200 x 120 image of RenderWhole.
    page->SetScale(10.0, 10.0);
    page->GetDrawContext()->SetPixelsPerCm(10.0, 10.0);
    auto group = std::make_unique<CBaseGroup>();
    group->name = QStringLiteral("lines");
    group->SetViewName(QStringLiteral("Data"));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(0, 200), uy(0, 120);
    for (int i = 0; i < 12; ++i) {
        auto poly = std::make_unique<D2PolygonFeature>();
        auto ring = std::make_unique<D2Polyline>();
        const double x = ux(rng), y = uy(rng);
        ring->AddPoint(x, y);
        ring->AddPoint(x + 30, y + 5);
        ring->AddPoint(x + 10, y + 25);
        poly->AddPart(std::move(ring));
        poly->fillColor = static_cast<std::int32_t>(rng() & 0xFFFFFF);
        poly->GetBoundRect();
        group->AddPolygon(std::move(poly));
    }
    for (int i = 0; i < 40; ++i) {
        auto curve = std::make_unique<D2CurveFeature>();
        auto part = std::make_unique<D2Polyline>();
        for (int v = 0; v < 6; ++v)
            part->AddPoint(ux(rng), uy(rng));
        curve->AddPart(std::move(part));
        curve->color = static_cast<std::int32_t>(rng() & 0xFFFFFF);
        curve->lineWidth = 1.0;
        curve->GetBoundRect();
        group->AddCurve(std::move(curve));
    }
    page->AddGroup(std::move(group));
    return page;
}

QImage RenderWhole(ZrBasemap& page, const QPoint& origin)
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFFFFFFFFu);
    MapDrawContext* ctx = page.GetDrawContext();
    ctx->GetDeviceOrigin() = origin;
    ctx->SetDeviceRect(ZrRect{0, 0, 200, 120});
    QPainter painter(&image);
    ctx->AttachDC(&painter);
    page.Draw(&painter, ctx);
    // The context outlives this local painter, so it is detached before the painter is destroyed.
    ctx->AttachDC(nullptr);
    return image;
}

} // namespace

// Shifting the picture and drawing only the uncovered strips gives exactly
// the picture drawn whole at the new origin, for pans in every direction.
TEST(PageRegionDraw, ScrollPlusStripsEqualsAWholeRedraw)
{
    auto page = RegionTestPage();
    // The diagonal shifts uncover two strips; 250 exceeds the 200-pixel width, so nothing of the
    // old picture remains and all of it must be redrawn.
    const QPoint shifts[] = {{13, 0}, {0, -9}, {-21, 17}, {5, 5}, {-1, -1}, {250, 0}};
    for (const QPoint& d : shifts) {
        QImage image = RenderWhole(*page, QPoint(0, 0));
        const std::vector<QRect> strips = ScrollPageImage(image, d.x(), d.y());
        MapDrawContext* ctx = page->GetDrawContext();
        // The origin moves by the same d as the pixels, otherwise the strips would not join the
        // shifted picture.
        ctx->GetDeviceOrigin() = d;
        {
            QPainter painter(&image);
            ctx->AttachDC(&painter);
            for (const QRect& r : strips)
                EXPECT_TRUE(DrawPageRegion(*page, &painter, ctx, r));
            ctx->AttachDC(nullptr);
        }
        // Checked before the next RenderWhole, which sets the device rectangle itself and would
        // hide a wrong one.
        EXPECT_EQ(ctx->GetDeviceRect()->right, 200) << "the client rectangle comes back";
        const QImage whole = RenderWhole(*page, d);
        EXPECT_EQ(image, whole) << d.x() << "," << d.y();
    }
}

TEST(PageRegionDraw, ScrollReportsTheUncoveredStripsOnce)
{
    QImage image(10, 8, QImage::Format_ARGB32);
    image.fill(0xFF000000u);
    const std::vector<QRect> strips = ScrollPageImage(image, 3, -2);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0], QRect(0, 0, 3, 8));
    // The second strip starts at x = 3 because the first already holds the corner: 3 * 8 + 7 * 2 =
    // 38 pixels, which is 80 less the 7 * 6 that stay.
    EXPECT_EQ(strips[1], QRect(3, 6, 7, 2));
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(5, 2), 0xFF000000u);
    EXPECT_TRUE(ScrollPageImage(image, 0, 0).empty());
}
