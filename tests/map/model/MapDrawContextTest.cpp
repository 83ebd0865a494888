/*
 * Checks conversions between map, page and device coordinates, in both directions and through the
 * visible rectangles. Each test builds its own context, sets the resolution or attaches a painter
 * to supply it, then adds the zoom, rectangles and scales it needs before converting. Page and
 * device y run downward while map y runs upward, so several expectations swap top and bottom.
 */
#include "map/model/MapDrawContext.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zr::model;

namespace {
// 96 dpi as pixels per centimetre, about 37.795, so 1 cm lands on pixel 37, and at zoom 2 on 75
// (from 75.59).
constexpr double k96 = 96.0 / 254.0 * 100.0;

MapDrawContext Context96()
{
    MapDrawContext dc;
    dc.SetPixelsPerCm(k96, k96);
    return dc;
}
} // namespace

TEST(MapDrawContext, PageToDeviceTruncatesTowardZero)
{
    MapDrawContext dc = Context96();
    EXPECT_EQ(dc.PageToDevice(D2DPoint(1, 1)), QPoint(37, 37));
    // -0.01 cm is about -0.38 px; rounding down would give -1 instead of 0.
    EXPECT_EQ(dc.PageToDevice(D2DPoint(-0.01, 0)).x(), 0);
    dc.SetZoom(2.0);
    EXPECT_EQ(dc.PageToDevice(D2DPoint(1, 1)), QPoint(75, 75));
    EXPECT_NEAR(dc.DeviceLengthXToPage(75), 75 / (2 * k96), 1e-12);
}

TEST(MapDrawContext, MapAndPageAreInverse)
{
    MapDrawContext dc = Context96();
    // 1000 map units at scale 100 fill the 10 cm page width, and 500 fill the 5 cm height.
    D2DBox m(0, 1000, 0, 500), p(1, 11, 1, 6);
    double sx = 100, sy = 100;
    dc.SetMapRect(&m);
    dc.SetPageRect(&p);
    dc.SetScalePointers(&sx, &sy);
    const D2DPoint a = dc.MapToPage(D2DPoint(0, 0));
    EXPECT_DOUBLE_EQ(a.x, 1);
    EXPECT_DOUBLE_EQ(a.y, 6);
    const D2DPoint b = dc.MapToPage(D2DPoint(1000, 500));
    EXPECT_DOUBLE_EQ(b.x, 11);
    EXPECT_DOUBLE_EQ(b.y, 1);
    const D2DPoint back = dc.PageToMap(b);
    EXPECT_NEAR(back.x, 1000, 1e-9);
    EXPECT_NEAR(back.y, 500, 1e-9);
}

TEST(MapDrawContext, DifferentResolutionsStayInverseWithinAPixel)
{
    MapDrawContext dc;
    dc.SetPixelsPerCm(30.0, 50.0);
    dc.SetZoom(1.7);
    dc.GetDeviceOrigin() = QPoint(13, -7);
    D2DBox m(100, 900, 200, 600), p(2, 12, 3, 8);
    double sx = 80, sy = 40;
    dc.SetMapRect(&m);
    dc.SetPageRect(&p);
    dc.SetScalePointers(&sx, &sy);
    for (const D2DPoint& q : {D2DPoint(100, 200), D2DPoint(512.5, 333.3), D2DPoint(900, 600)}) {
        const D2DPoint r = dc.DeviceToMap(dc.MapToDevice(q));
        // Truncation to whole pixels loses less than one pixel, here 80 / (30 * 1.7), about 1.57
        // map units in x.
        EXPECT_LE(std::abs(r.x - q.x), dc.GetScaleX() / (30.0 * 1.7) + 1e-9);
        EXPECT_LE(std::abs(r.y - q.y), dc.GetScaleY() / (50.0 * 1.7) + 1e-9);
    }
}

TEST(MapDrawContext, VisibleRectsTakeTheirYFromTheRightEdges)
{
    MapDrawContext dc = Context96();
    D2DBox m(0, 1000, 0, 500), p(1, 11, 1, 6);
    double sx = 100, sy = 100;
    dc.SetMapRect(&m);
    dc.SetPageRect(&p);
    dc.SetScalePointers(&sx, &sy);
    dc.SetDeviceRect(ZrRect{0, 0, 400, 300});
    const D2DBox vm = dc.GetVisibleMapRect();
    // The bottom device edge, 300, gives the smallest map y.
    EXPECT_DOUBLE_EQ(vm.ymin, dc.DeviceYToMap(300));
    EXPECT_DOUBLE_EQ(vm.ymax, dc.DeviceYToMap(0));
    EXPECT_LT(vm.ymin, vm.ymax);
    const D2DBox vp = dc.GetVisiblePageRect();
    EXPECT_DOUBLE_EQ(vp.ymin, 0.0);
    EXPECT_DOUBLE_EQ(vp.ymax, dc.DeviceYToPage(300));
}

TEST(MapDrawContext, FirstConversionMeasuresTheAttachedDevice)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(7559); // 192 dpi
    QPainter painter(&image);
    MapDrawContext dc;
    dc.AttachDC(&painter);
    dc.SetDeviceRect(ZrRect{0, 0, 10, 10});
    // No resolution has been set, so this call must obtain it from the painter.
    const D2DBox vp = dc.GetVisiblePageRect(); // before any explicit measurement
    EXPECT_GT(vp.xmax, 0.0);
    EXPECT_NEAR(dc.GetPixelsPerCmX(), image.logicalDpiX() / 2.54, 1e-9);
    EXPECT_NEAR(dc.GetPixelsPerCmY(), image.logicalDpiY() / 2.54, 1e-9);
    // Unequal axes expose one resolution being used for both.
    EXPECT_NE(dc.GetPixelsPerCmX(), dc.GetPixelsPerCmY());
}
