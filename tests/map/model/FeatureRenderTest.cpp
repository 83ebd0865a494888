// Feature renderers drawn into small images and checked against the geometry
// that defines them: where a line's pixels lie, a dash's gap, a fill's centre,
// where an annotation's anchor puts its text.
#include "map/model/Feature.h"
#include "map/model/FeatureRenderSupport.h"
#include "map/model/LineTypes.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ParallelChunks.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace zr::model;

namespace {

constexpr std::int32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr std::int32_t kBlue = 0xFF0000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// A page context with a whole number of pixels per centimetre, so page
// positions land on known pixels: at 10 px/cm a millimetre is one pixel.
struct Canvas {
    QImage image;
    QPainter painter;
    MapDrawContext ctx;

    Canvas(int w, int h, double pxPerCm = 10.0, QImage::Format format = QImage::Format_ARGB32)
        : image(w, h, format)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        ctx.AttachDC(&painter);
        ctx.SetPixelsPerCm(pxPerCm, pxPerCm);
        ctx.SetDeviceRect(ZrRect{0, 0, w, h});
    }
    QImage Done()
    {
        painter.end();
        return image;
    }
};

std::unique_ptr<D2Polyline> Line(const std::vector<D2DPoint>& pts)
{
    auto line = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : pts)
        line->AddPoint(p.x, p.y);
    return line;
}

D2CurveFeature PageCurve(const std::vector<D2DPoint>& pts, std::int32_t color, double widthMm, int lineType = -1)
{
    D2CurveFeature c;
    c.pageUnits = true;
    c.AddPart(Line(pts));
    c.color = color;
    c.lineWidth = widthMm;
    c.lineType = lineType;
    return c;
}

D2PolygonFeature PagePolygon(const std::vector<D2DPoint>& ring, std::int32_t fill, std::int32_t line, int style = -1)
{
    D2PolygonFeature p;
    p.pageUnits = true;
    p.AddPart(Line(ring));
    p.fillColor = fill;
    p.lineColor = line;
    p.fillStyle = style;
    return p;
}

bool IsInk(QRgb c)
{
    return qRed(c) > 160 && qGreen(c) < 100 && qBlue(c) < 100;
}

int CountNonWhite(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kWhite)
                ++n;
    return n;
}

// Lengths of the alternating ink and gap runs along one row, between x0 and x1.
std::vector<std::pair<bool, int>> Runs(const QImage& img, int row, int x0, int x1)
{
    std::vector<std::pair<bool, int>> runs;
    for (int x = x0; x < x1; ++x) {
        const bool ink = qRed(img.pixel(x, row)) > 128 && qGreen(img.pixel(x, row)) < 128;
        if (runs.empty() || runs.back().first != ink)
            runs.push_back({ink, 0});
        ++runs.back().second;
    }
    return runs;
}

// Stored faces map to installed families, best first; dialogs list the same.
TEST(FeatureRenderFont, StoredFacesMapToInstalledFamilies)
{
    struct Case {
        const char* face;
        const char* first;
        const char* fallback;
    };
    const Case cases[] = {
        {"", "Arial", "Liberation Sans"},
        {" tahoma ", "Arial", "Liberation Sans"},
        {"Times New Roman", "Times New Roman", "Liberation Serif"},
        {"COURIER", "Courier New", "Liberation Mono"},
        {"SimSun", "SimSun", "Noto Sans CJK SC"},
        {"\xe5\xae\x8b\xe4\xbd\x93", "\xe5\xae\x8b\xe4\xbd\x93", "Noto Sans CJK SC"},
        {"Garamond", "Garamond", "Liberation Sans"},
    };
    for (const Case& c : cases) {
        const QStringList families = zr::model::RenderFontFamilies(QString::fromUtf8(c.face));
        ASSERT_GE(families.size(), 2) << c.face;
        EXPECT_EQ(families[0], QString::fromUtf8(c.first)) << c.face;
        EXPECT_EQ(families[1], QString::fromUtf8(c.fallback)) << c.face;
    }
}

} // namespace

// ------------------------------------------------------------ device points

TEST(FeatureRenderPoints, InlinedConversionMatchesTheContextPixelForPixel)
{
    D2DBox mapRect(1000.0, 5000.0, -300.0, 2700.0);
    D2DBox pageRect(2.0, 22.0, 1.5, 16.5);
    double sx = 200.0, sy = 200.0;
    MapDrawContext ctx;
    ctx.SetPixelsPerCm(37.795275590551185, 37.7);
    ctx.SetMapRect(&mapRect);
    ctx.SetPageRect(&pageRect);
    ctx.SetScalePointers(&sx, &sy);
    ctx.SetZoom(1.7);
    ctx.GetDeviceOrigin() = QPoint(-13, 29);
    const D2DPoint probes[] = {{1000.0, -300.0}, {1234.567, 89.01}, {4999.999, 2699.999}, {-1e7, 1e7},
                               {0.0, 0.0},       {1e30, -1e30},     {3333.3333, 1111.1111}};
    for (bool page : {false, true}) {
        const render_detail::DeviceMapper map(&ctx, page);
        for (const D2DPoint& p : probes) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << p.x << "," << p.y);
            EXPECT_EQ(map(p.x, p.y), ctx.ToDevice(p, page));
        }
    }
    // Without a context positions are pixels already, truncated toward zero.
    const render_detail::DeviceMapper raw(nullptr, false);
    EXPECT_EQ(raw(12.9, -3.7), QPoint(12, -3));
}

TEST(FeatureRenderPoints, CurvesDropRepeatsPolygonsAlsoDropAxisVertices)
{
    std::vector<std::unique_ptr<D2Polyline>> parts;
    parts.push_back(Line({{1.0, 1.0}, {1.04, 1.04}, {0.0, 2.0}, {3.0, 0.0}}));
    parts.push_back(Line({{3.0, 0.0}, {5.0, 5.0}}));
    MapDrawContext ctx;
    ctx.SetPixelsPerCm(10, 10);
    const render_detail::DeviceMapper map(&ctx, true);
    std::vector<QPoint> out;
    const int n = render_detail::GatherCurvePoints(parts, map, out);
    // (1.04, 1.04) lies on the pixel of (1, 1); the second part's first
    // vertex repeats the first part's last and joins the two parts.
    const std::vector<QPoint> curve(out.begin(), out.begin() + n);
    EXPECT_EQ(curve, (std::vector<QPoint>{{10, 10}, {0, 20}, {30, 0}, {50, 50}}));

    int m = 0;
    for (const auto& ring : parts)
        m = render_detail::GatherPolygonRing(ring.get(), map, out, m);
    const std::vector<QPoint> polygon(out.begin(), out.begin() + m);
    EXPECT_EQ(polygon, (std::vector<QPoint>{{10, 10}, {50, 50}}));
}

TEST(FeatureRenderPoints, LinesCutToTheGrownDeviceDrawTheSame)
{
    // Zigzags wandering far off a 60 x 40 device on every side and back.
    std::vector<QPoint> line;
    for (int i = 0; i < 400; ++i) {
        const double t = i * 0.05;
        line.push_back(QPoint(int(30 + 2000 * std::sin(t * 1.3)) + (i % 2) * 3, int(20 + 40 * std::sin(t * 2.7))));
    }
    line.push_back({10, 10}); // ends inside
    const QRectF grown(-4, -4, 68, 48);
    std::vector<QPointF> pieces;
    std::vector<int> runs;
    const int count = render_detail::ClipPolyline(line.data(), int(line.size()), grown, pieces, runs);
    ASSERT_GE(count, 3);
    ASSERT_EQ(int(runs.size()), count);
    int total = 0;
    for (int r : runs) {
        EXPECT_GE(r, 2);
        total += r;
    }
    ASSERT_EQ(total, int(pieces.size()));
    for (const QPointF& p : pieces)
        ASSERT_TRUE(grown.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(pieces.back(), QPointF(10, 10));

    auto paint = [](auto&& drawLines) {
        QImage img(60, 40, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        drawLines(p);
        p.end();
        return img;
    };
    const QImage full = paint([&](QPainter& p) { p.drawPolyline(line.data(), int(line.size())); });
    const QImage cut = paint([&](QPainter& p) {
        int from = 0;
        for (int r : runs) {
            p.drawPolyline(pieces.data() + from, r);
            from += r;
        }
    });
    EXPECT_GT(CountNonWhite(full), 100);
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            worst = std::max(worst, std::abs(qGray(full.pixel(x, y)) - qGray(cut.pixel(x, y))));
    EXPECT_LE(worst, 8);

    // A line wholly outside gives no piece; one inside one piece of itself.
    const std::vector<QPoint> outside = {{-100, 5}, {-50, 500}, {200, 600}};
    EXPECT_EQ(render_detail::ClipPolyline(outside.data(), 3, grown, pieces, runs), 0);
    const std::vector<QPoint> inside = {{1, 1}, {50, 2}, {3, 30}};
    EXPECT_TRUE(render_detail::AllInside(inside.data(), 3, QRect(0, 0, 60, 40)));
    EXPECT_FALSE(render_detail::AllInside(outside.data(), 3, QRect(0, 0, 60, 40)));
    ASSERT_EQ(render_detail::ClipPolyline(inside.data(), 3, grown, pieces, runs), 1);
    EXPECT_EQ(pieces, (std::vector<QPointF>{{1, 1}, {50, 2}, {3, 30}}));
}

// ------------------------------------------------------------ curves

TEST(FeatureRenderCurve, SolidLineCoversItsPathAndNothingBeside)
{
    Canvas c(100, 60);
    D2CurveFeature curve = PageCurve({{1.0, 3.0}, {9.0, 3.0}}, kRed, 3.0); // 3 px wide along y = 30
    EXPECT_TRUE(curve.DrawGdiPlus(&c.painter, &c.ctx, 255));
    const QImage img = c.Done();
    for (int x = 12; x <= 88; ++x) {
        ASSERT_TRUE(IsInk(img.pixel(x, 29))) << x;
        ASSERT_TRUE(IsInk(img.pixel(x, 30))) << x;
        ASSERT_EQ(img.pixel(x, 26), kWhite) << x;
        ASSERT_EQ(img.pixel(x, 33), kWhite) << x;
    }
    // Rounded caps reach past the end vertex by half the width, no further.
    EXPECT_EQ(img.pixel(5, 30), kWhite);
    EXPECT_EQ(img.pixel(95, 30), kWhite);
}

TEST(FeatureRenderCurve, MapUnitsGoUpThePage)
{
    // 1000 x 1000 map units on a 10 x 10 cm page: map y 800 is page y 2 cm,
    // pixel row 20 (not row 80, where a y-down reading would put it).
    D2DBox mapRect(0.0, 1000.0, 0.0, 1000.0);
    D2DBox pageRect(0.0, 10.0, 0.0, 10.0);
    double sx = 100.0, sy = 100.0;
    Canvas c(100, 100);
    c.ctx.SetMapRect(&mapRect);
    c.ctx.SetPageRect(&pageRect);
    c.ctx.SetScalePointers(&sx, &sy);
    D2CurveFeature curve = PageCurve({{100.0, 800.0}, {900.0, 800.0}}, kRed, 2.0);
    curve.pageUnits = false;
    curve.DrawGdiPlus(&c.painter, &c.ctx, 255);
    const QImage img = c.Done();
    EXPECT_TRUE(IsInk(img.pixel(50, 19)));
    EXPECT_TRUE(IsInk(img.pixel(50, 20)));
    EXPECT_EQ(img.pixel(50, 80), kWhite);
    EXPECT_EQ(img.pixel(50, 24), kWhite);
}

TEST(FeatureRenderCurve, NothingDrawnWithoutColourOrWithFewerThanTwoPixels)
{
    struct Case {
        const char* what;
        std::vector<D2DPoint> pts;
        std::int32_t color;
        int lineType;
    };
    const Case cases[] = {
        {"no colour", {{1, 1}, {9, 5}}, kNoColor, -1},
        {"no colour, high bits", {{1, 1}, {9, 5}}, 0x7F000000, -2},
        {"negative colour", {{1, 1}, {9, 5}}, -1, -1},
        {"both vertices on one pixel", {{2.01, 2.01}, {2.05, 2.05}}, kRed, -1},
        {"one vertex", {{5, 5}}, kRed, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c(100, 60);
        D2CurveFeature curve = PageCurve(k.pts, k.color, 2.0, k.lineType);
        EXPECT_TRUE(curve.DrawGdiPlus(&c.painter, &c.ctx, 255));
        EXPECT_EQ(CountNonWhite(c.Done()), 0);
    }
}

TEST(FeatureRenderCurve, PartsJoinIntoOneLine)
{
    Canvas c(100, 60);
    D2CurveFeature curve = PageCurve({{1.0, 3.0}, {3.0, 3.0}}, kRed, 2.0);
    curve.AddPart(Line({{7.0, 3.0}, {9.0, 3.0}}));
    curve.DrawGdiPlus(&c.painter, &c.ctx, 255);
    const QImage img = c.Done();
    // Between the first part's end (x = 30) and the second's start (x = 70).
    EXPECT_TRUE(IsInk(img.pixel(50, 30)));
}

TEST(FeatureRenderCurve, DashStylesHaveThePatternLengths)
{
    // Dash unit 3 at 40 px/cm: o = 3/40 cm = 3 px. Long dashes are 3o and
    // o (2.25 mm and 0.75 mm), short dashes o and o.
    struct Case {
        int type;
        int dash;
        int gap;
    };
    for (const Case k : {Case{-2, 9, 3}, Case{-4, 3, 3}}) {
        SCOPED_TRACE(k.type);
        Canvas c(260, 40, 40.0);
        D2CurveFeature curve = PageCurve({{0.25, 0.5}, {6.25, 0.5}}, kRed, 0.5, k.type); // 2 px wide, y = 20
        curve.DrawGdiPlus(&c.painter, &c.ctx, 255);
        const QImage img = c.Done();
        const auto runs = Runs(img, 19, 10, 250);
        ASSERT_GE(runs.size(), 10u);
        // Inner runs only: the first and last may be cut by the window.
        for (size_t i = 1; i + 1 < runs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(runs[i].second, runs[i].first ? k.dash : k.gap, 1);
        }
    }
    // Solid and unknown negative types have no gap.
    for (int type : {-1, -7, -100}) {
        Canvas c(260, 40, 40.0);
        D2CurveFeature curve = PageCurve({{0.25, 0.5}, {6.25, 0.5}}, kRed, 0.5, type);
        curve.DrawGdiPlus(&c.painter, &c.ctx, 255);
        EXPECT_EQ(Runs(c.Done(), 19, 12, 248).size(), 1u) << type;
    }
}

TEST(FeatureRenderCurve, LinesReachingFarOffTheDeviceDrawAsTheWholeLineWould)
{
    // A zigzag leaving a 60 x 40 device on both sides several times: what
    // shows must not depend on how much of the line the renderer hands over.
    std::vector<D2DPoint> zigzag;
    for (int i = 0; i < 12; ++i)
        zigzag.push_back({(i % 2 ? 120.0 : -60.0) + i * 0.37, 0.5 + i * 0.27}); // cm: far beyond x = 0..6
    for (int type : {-1, -2, -4, -6}) {
        SCOPED_TRACE(type);
        Canvas c(60, 40);
        D2CurveFeature curve = PageCurve(zigzag, kRed, 2.0, type); // 2 px
        curve.dashUnit = 12.0;                                      // o = 3 px
        curve.DrawGdiPlus(&c.painter, &c.ctx, 255);
        const QImage ours = c.Done();

        QImage whole(60, 40, QImage::Format_ARGB32);
        whole.fill(Qt::white);
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(DashStylePen(type, QColor(255, 0, 0), 2.0, DashStepPixels(type, 12.0, &c.ctx)));
        std::vector<QPoint> device;
        for (const D2DPoint& v : zigzag)
            device.push_back(c.ctx.PageToDevice(v));
        p.drawPolyline(device.data(), int(device.size()));
        p.end();

        EXPECT_GT(CountNonWhite(whole), 200);
        int worst = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                worst = std::max(worst, std::abs(qGreen(whole.pixel(x, y)) - qGreen(ours.pixel(x, y))));
        EXPECT_LE(worst, type == -1 ? 16 : 0); // dashed lines are handed over whole
    }
}

TEST(FeatureRenderCurve, TensionDrawsASplineThroughTheVertices)
{
    // A V through (10,50), (50,10), (90,50): the straight legs pass through
    // the centre of pixel (29,30); the spline of tension 0.5 swings 3.5 px
    // outside them there, through the centre of pixel (27,27).
    for (float tension : {0.0f, 0.5f}) {
        SCOPED_TRACE(tension);
        Canvas c(100, 60);
        D2CurveFeature curve = PageCurve({{1, 5}, {5, 1}, {9, 5}}, kRed, 1.5);
        curve.tension = tension;
        curve.DrawGdiPlus(&c.painter, &c.ctx, 255);
        const QImage img = c.Done();
        EXPECT_TRUE(IsInk(img.pixel(50, 10)) || IsInk(img.pixel(50, 11)));
        EXPECT_EQ(IsInk(img.pixel(29, 30)), tension == 0.0f);
        EXPECT_EQ(IsInk(img.pixel(27, 27)), tension != 0.0f);
    }
}

TEST(FeatureRenderCurve, OpacityBecomesAlpha)
{
    Canvas c(100, 60);
    c.image.fill(Qt::transparent);
    D2CurveFeature curve = PageCurve({{1.0, 3.0}, {9.0, 3.0}}, kBlue, 4.0);
    curve.DrawGdiPlus(&c.painter, &c.ctx, 100);
    const QRgb px = c.Done().pixel(50, 30);
    EXPECT_NEAR(qAlpha(px), 100, 2);
    EXPECT_EQ(qBlue(px), 255);
    EXPECT_EQ(qRed(px), 0);
}

TEST(FeatureRenderCurve, WithoutContextPositionsAndWidthArePixels)
{
    Canvas c(100, 60);
    D2CurveFeature curve = PageCurve({{10.7, 20.2}, {90.0, 20.2}}, kRed, 3.0);
    curve.DrawGdiPlus(&c.painter, nullptr, 255);
    const QImage img = c.Done();
    EXPECT_TRUE(IsInk(img.pixel(50, 20)));
    EXPECT_EQ(img.pixel(50, 24), kWhite);
}

TEST(FeatureRenderCurve, PainterStateIsRestored)
{
    Canvas c(50, 50);
    const QPen pen(Qt::green, 7);
    c.painter.setPen(pen);
    c.painter.setBrush(Qt::yellow);
    c.painter.setRenderHint(QPainter::Antialiasing, false);
    D2CurveFeature curve = PageCurve({{1, 1}, {4, 4}}, kRed, 1.0, -2);
    curve.DrawGdiPlus(&c.painter, &c.ctx, 128);
    D2PolygonFeature poly = PagePolygon({{1, 1}, {4, 1}, {4, 4}}, kRed, kBlue);
    poly.DrawGdiPlus(&c.painter, &c.ctx, 128);
    poly.DrawGdi(&c.painter, &c.ctx);
    EXPECT_EQ(c.painter.pen(), pen);
    EXPECT_EQ(c.painter.brush().color(), QColor(Qt::yellow));
    EXPECT_FALSE(c.painter.testRenderHint(QPainter::Antialiasing));
    c.Done();
}

// ------------------------------------------------------------ points

TEST(FeatureRenderPoint, BuiltInFigureCentredOnTheDevicePosition)
{
    for (bool gdi : {true, false}) {
        SCOPED_TRACE(gdi ? "crisp" : "antialiased");
        Canvas c(100, 100);
        D2PointFeature pt;
        pt.pageUnits = true;
        pt.SetPoint(5.0, 5.0); // pixel (50, 50)
        pt.symbolCode = -1;
        pt.size = 20.0f; // half size 1 cm = 10 px
        pt.fillColor = kRed;
        pt.lineColor = kBlue;
        EXPECT_TRUE(gdi ? pt.DrawGdi(&c.painter, &c.ctx) : pt.DrawGdiPlus(&c.painter, &c.ctx, 255));
        const QImage img = c.Done();
        EXPECT_EQ(img.pixel(50, 50), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(50, 63), kWhite);
        EXPECT_EQ(img.pixel(37, 50), kWhite);
    }
}

TEST(FeatureRenderPoint, CodesWithoutAFigureDrawNothing)
{
    struct Case {
        int code;
        bool gdi;
    };
    for (const Case k : {Case{0, true}, Case{2, true}, Case{-16, true}, Case{-16, false}, Case{-1000, false}}) {
        SCOPED_TRACE(testing::Message() << k.code << (k.gdi ? " crisp" : " antialiased"));
        Canvas c(100, 100);
        D2PointFeature pt;
        pt.pageUnits = true;
        pt.SetPoint(5.0, 5.0);
        pt.symbolCode = k.code;
        pt.size = 20.0f;
        pt.fillColor = kRed;
        EXPECT_TRUE(k.gdi ? pt.DrawGdi(&c.painter, &c.ctx) : pt.DrawGdiPlus(&c.painter, &c.ctx, 255));
        EXPECT_EQ(CountNonWhite(c.Done()), 0);
    }
}

// ------------------------------------------------------------ polygons

TEST(FeatureRenderPolygon, SolidFillCoversTheCentreBothRenderers)
{
    for (bool gdi : {true, false}) {
        SCOPED_TRACE(gdi ? "crisp" : "antialiased");
        Canvas c(100, 100);
        D2PolygonFeature poly = PagePolygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}, kRed, kNoColor);
        EXPECT_TRUE(gdi ? poly.DrawGdi(&c.painter, &c.ctx) : poly.DrawGdiPlus(&c.painter, &c.ctx, 255));
        const QImage img = c.Done();
        EXPECT_EQ(img.pixel(50, 50), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(10, 50), kWhite);
        EXPECT_EQ(img.pixel(50, 90), kWhite);
        if (gdi) {
            // Crisp: every pixel is either the fill or the background.
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    ASSERT_TRUE(img.pixel(x, y) == kWhite || img.pixel(x, y) == qRgb(255, 0, 0)) << x << "," << y;
        }
    }
}

TEST(FeatureRenderPolygon, AxisVerticesAreLeftOut)
{
    // A vertex on x = 0 or y = 0 would pull a spike out of the square; it is
    // skipped, by both renderers.
    struct Case {
        const char* what;
        std::vector<D2DPoint> ring;
        QPoint spike;
    };
    const Case cases[] = {
        {"x zero", {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {0, 5}}, {12, 50}},
        {"y zero", {{2, 2}, {5, 0}, {8, 2}, {8, 8}, {2, 8}}, {50, 12}},
    };
    for (const Case& k : cases)
        for (bool gdi : {true, false}) {
            SCOPED_TRACE(testing::Message() << k.what << (gdi ? " crisp" : " antialiased"));
            Canvas c(100, 100);
            D2PolygonFeature poly = PagePolygon(k.ring, kRed, kNoColor);
            gdi ? poly.DrawGdi(&c.painter, &c.ctx) : poly.DrawGdiPlus(&c.painter, &c.ctx, 255);
            const QImage img = c.Done();
            EXPECT_EQ(img.pixel(50, 50), qRgb(255, 0, 0));
            EXPECT_EQ(img.pixel(k.spike), kWhite);
        }
}

TEST(FeatureRenderPolygon, OutlineInLineColourWidthInMillimetres)
{
    Canvas c(100, 100);
    D2PolygonFeature poly = PagePolygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}}, kNoColor, kRed);
    poly.lineWidth = 4.0; // 4 px at 10 px/cm
    poly.DrawGdi(&c.painter, &c.ctx);
    const QImage img = c.Done();
    EXPECT_TRUE(IsInk(img.pixel(50, 20)));
    EXPECT_TRUE(IsInk(img.pixel(50, 21)));
    EXPECT_TRUE(IsInk(img.pixel(80, 50)));
    EXPECT_EQ(img.pixel(50, 25), kWhite);
    EXPECT_EQ(img.pixel(50, 50), kWhite); // no fill colour: hollow
}

TEST(FeatureRenderPolygon, EllipseFillsTheBoxOfItsFirstTwoPoints)
{
    Canvas c(100, 100);
    D2PolygonFeature poly = PagePolygon({{2, 2}, {8, 6}, {9, 9}}, kRed, kNoColor, -2);
    EXPECT_TRUE(poly.DrawGdiPlus(&c.painter, &c.ctx, 255));
    const QImage img = c.Done();
    EXPECT_EQ(img.pixel(50, 40), qRgb(255, 0, 0)); // centre of the box 20..80 x 20..60
    EXPECT_TRUE(IsInk(img.pixel(22, 40)));         // near the left end of the long axis
    EXPECT_EQ(img.pixel(23, 23), kWhite);          // box corner, outside the ellipse
    EXPECT_EQ(img.pixel(50, 70), kWhite);          // the third point plays no part
}

TEST(FeatureRenderPolygon, StylesTheCrispRendererLeavesAlone)
{
    // Only the solid style has a crisp rendering; a two-point ring fills
    // nothing with either renderer.
    struct Case {
        int style;
        std::vector<D2DPoint> ring;
    };
    const Case cases[] = {{3, {{2, 2}, {8, 2}, {8, 8}}}, {-2, {{2, 2}, {8, 8}, {2, 8}}}, {-1, {{2, 2}, {8, 8}}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        Canvas c(100, 100);
        D2PolygonFeature poly = PagePolygon(k.ring, kRed, kBlue, k.style);
        EXPECT_TRUE(poly.DrawGdi(&c.painter, &c.ctx));
        EXPECT_EQ(CountNonWhite(c.Done()), 0);
    }
    for (int style : {-3, -9}) {
        Canvas c(100, 100);
        D2PolygonFeature poly = PagePolygon({{2, 2}, {8, 2}, {8, 8}}, kRed, kBlue, style);
        EXPECT_TRUE(poly.DrawGdiPlus(&c.painter, &c.ctx, 255));
        EXPECT_EQ(CountNonWhite(c.Done()), 0) << style;
    }
}

TEST(FeatureRenderPolygon, OpacityBecomesAlphaOnlyForTheAntialiasedRenderer)
{
    for (bool gdi : {false, true}) {
        Canvas c(100, 100);
        c.image.fill(Qt::transparent);
        D2PolygonFeature poly = PagePolygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}}, kBlue, kNoColor);
        gdi ? poly.DrawGdi(&c.painter, &c.ctx) : poly.DrawGdiPlus(&c.painter, &c.ctx, 64);
        const QRgb px = c.Done().pixel(50, 50);
        EXPECT_NEAR(qAlpha(px), gdi ? 255 : 64, 1) << gdi;
        EXPECT_EQ(qBlue(px), 255);
    }
}

TEST(FeatureRenderPolygon, PatternFillAndDecoratedBorder)
{
    struct Case {
        std::int32_t border;
        bool blueEdge;
    };
    for (const Case k : {Case{kBlue, true}, Case{0, false}}) {
        SCOPED_TRACE(k.border);
        Canvas c(100, 100);
        // Bricks: the line colour (green) over the fill colour (red).
        D2PolygonFeature poly = PagePolygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}}, kRed, 0x00FF00, 3);
        poly.borderColor = k.border;
        poly.borderStyle = -1; // plain line
        EXPECT_TRUE(poly.DrawGdiPlus(&c.painter, &c.ctx, 255));
        const QImage img = c.Done();
        // The inside carries the pattern: both colours, nothing left white.
        int red = 0, green = 0, white = 0;
        for (int y = 30; y < 70; ++y)
            for (int x = 30; x < 70; ++x) {
                const QRgb px = img.pixel(x, y);
                red += px == qRgb(255, 0, 0);
                green += px == qRgb(0, 255, 0);
                white += px == kWhite;
            }
        EXPECT_GT(red, 200);
        EXPECT_GT(green, 40);
        EXPECT_EQ(white, 0);
        EXPECT_EQ(img.pixel(10, 50), kWhite);
        // The border runs along x = 20 (its 0.5 px pen lands on column 19 or 20).
        int blue = 0;
        for (int y = 30; y < 70; ++y)
            for (int x : {19, 20}) {
                const QRgb px = img.pixel(x, y);
                blue += qBlue(px) > qRed(px) + 40 && qBlue(px) > qGreen(px) + 40;
            }
        EXPECT_EQ(blue > 20, k.blueEdge) << blue;
    }
}

TEST(FeatureRenderPolygon, RingsMakeHoles)
{
    Canvas c(100, 100);
    D2PolygonFeature poly = PagePolygon({{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}, kRed, kNoColor);
    poly.AddPart(Line({{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}));
    poly.DrawGdiPlus(&c.painter, &c.ctx, 255);
    const QImage img = c.Done();
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(50, 50), kWhite);
}

// ------------------------------------------------------------ annotations

TEST(FeatureRenderAnnote, AnchorCodesPlaceTheTextBox)
{
    struct Case {
        int escapement;
        int anchor;
        QPoint move; // of the text origin
        QPoint box;  // top-left of the box, relative to the anchor
        QSize size;
    };
    // Text 41 x 11 pixels; halves truncate (41 / 2 = 20).
    const Case cases[] = {
        {0, 0, {-20, 0}, {-20, 0}, {41, 11}},    {0, 1, {-41, 0}, {-41, 0}, {41, 11}},
        {0, 2, {-41, -5}, {-41, -5}, {41, 11}},  {0, 3, {-41, -11}, {-41, -11}, {41, 11}},
        {0, 4, {-20, -11}, {-20, -11}, {41, 11}}, {0, 5, {0, -11}, {0, -11}, {41, 11}},
        {0, 6, {0, -5}, {0, -5}, {41, 11}},      {0, 7, {0, 0}, {0, 0}, {41, 11}},
        {0, 8, {-20, -5}, {-20, -5}, {41, 11}},  {0, 9, {0, -11}, {0, -11}, {41, 11}},
        {0, 10, {0, 0}, {0, 0}, {41, 11}},       {0, 11, {-41, -5}, {-41, -5}, {41, 11}},
        {0, 12, {-41, -11}, {-41, -11}, {41, 11}}, {0, 13, {-41, 0}, {-41, 0}, {41, 11}},
        {0, 14, {0, -5}, {0, -5}, {41, 11}},     {0, 15, {0, 0}, {0, 0}, {41, 11}},
        {0, -1, {0, 0}, {0, 0}, {41, 11}},
        // Quarter turn: W = (0, -41), H = (11, 0). Codes 0..8 first bring the
        // box's top-left onto the anchor; 9..14 move the rotated text itself.
        {900, 7, {0, 41}, {0, 0}, {11, 41}},     {900, 8, {-5, 21}, {-5, -20}, {11, 41}},
        {900, 10, {0, 0}, {0, -41}, {11, 41}},   {900, 9, {-11, 0}, {-11, -41}, {11, 41}},
        {900, 12, {-11, 41}, {-11, 0}, {11, 41}}, {900, 11, {-5, 41}, {-5, 0}, {11, 41}},
        // Half turn: the text hangs up and to the left of its origin.
        {1800, 7, {41, 11}, {0, 0}, {41, 11}},   {1800, 13, {41, 0}, {0, -11}, {41, 11}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "escapement " << k.escapement << " anchor " << k.anchor);
        D2AnnoteFeature a;
        a.font.escapement = k.escapement;
        a.anchor = k.anchor;
        int box[2] = {0, 0};
        int origin[2] = {100, 200};
        QSize size(41, 11);
        a.ComputeTextBox(box, origin, size);
        EXPECT_EQ(QPoint(origin[0], origin[1]) - QPoint(100, 200), k.move);
        EXPECT_EQ(QPoint(box[0], box[1]) - QPoint(100, 200), k.box);
        EXPECT_EQ(size, k.size);
    }
}

TEST(FeatureRenderAnnote, DrawnInkSitsWhereTheAnchorSays)
{
    struct Case {
        int anchor;
        double fx, fy; // where the anchor lies in the ink's box, as fractions
    };
    for (const Case k : {Case{7, 0, 0}, Case{8, 0.5, 0.5}, Case{3, 1, 1}, Case{5, 0, 1}}) {
        SCOPED_TRACE(k.anchor);
        Canvas c(200, 120);
        D2AnnoteFeature a;
        a.pageUnits = true;
        a.x = 10.0; // pixel 100
        a.y = 6.0;  // pixel 60
        a.SetText(QStringLiteral("HHHH"));
        a.size = 20.0; // 20 px high
        a.color = kRed;
        a.anchor = k.anchor;
        ASSERT_TRUE(a.DrawGdi(&c.painter, &c.ctx));
        const QImage img = c.Done();
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != kWhite)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        // The ink of capitals lies inside the text's cell; allow for the
        // space above the capitals and below the baseline.
        const D2DBox& box = a.CachedBoundRect();
        const QRectF cell(box.xmin * 10, box.ymin * 10, (box.xmax - box.xmin) * 10, (box.ymax - box.ymin) * 10);
        EXPECT_NEAR(cell.left() + k.fx * cell.width(), 100, 1.01);
        EXPECT_NEAR(cell.top() + k.fy * cell.height(), 60, 1.01);
        EXPECT_TRUE(cell.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << ink.x() << "," << ink.y();
        EXPECT_GT(ink.width(), 20);
    }
}

TEST(FeatureRenderAnnote, EscapementTurnsTheTextCounterClockwise)
{
    Canvas c(120, 160);
    D2AnnoteFeature a;
    a.pageUnits = true;
    a.x = 2.0; // pixel (20, 140)
    a.y = 14.0;
    a.SetText(QStringLiteral("HHHHHH"));
    a.size = 15.0;
    a.color = kRed;
    a.font.escapement = 900;
    a.anchor = 10; // the text origin on the anchor: the text rises from it
    ASSERT_TRUE(a.DrawGdi(&c.painter, &c.ctx));
    const QImage img = c.Done();
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kWhite)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 2 * ink.width());
    EXPECT_LE(ink.bottom(), 141);
    EXPECT_GE(ink.left(), 19);
    // The stored box is the rotated text's box: above and right of the anchor.
    const D2DBox& box = a.CachedBoundRect();
    EXPECT_NEAR(box.xmin, 2.0, 1e-9);
    EXPECT_NEAR(box.ymax, 14.0, 1e-9);
    EXPECT_GT(box.ymax - box.ymin, 2 * (box.xmax - box.xmin));
}

TEST(FeatureRenderAnnote, TextUnderOnePixel)
{
    // 0.1 mm at 96 dots per inch is 0.38 px.
    Canvas c(100, 100, 96.0 / 2.54);
    D2AnnoteFeature a;
    a.pageUnits = true;
    a.x = 1.0;
    a.y = 1.0;
    a.size = 0.1;
    a.color = kRed;
    a.SetText(QStringLiteral("H"));
    const D2DBox old(1, 2, 3, 4);
    a.SetBoundRect(old);
    EXPECT_FALSE(a.DrawGdi(&c.painter, &c.ctx));
    EXPECT_EQ(a.CachedBoundRect().xmax, old.xmax);
    // The antialiased renderer draws it one pixel high and keeps the box.
    EXPECT_TRUE(a.DrawGdiPlus(&c.painter, &c.ctx, 255));
    EXPECT_EQ(a.font.height, -1);
    EXPECT_EQ(a.CachedBoundRect().xmin, old.xmin);
    EXPECT_EQ(a.CachedBoundRect().ymax, old.ymax);
    c.Done();
}

TEST(FeatureRenderAnnote, DrawnBoxInMapUnitsGrowsUpFromTheAnchor)
{
    D2DBox mapRect(0.0, 1000.0, 0.0, 1000.0);
    D2DBox pageRect(0.0, 10.0, 0.0, 10.0);
    double sx = 100.0, sy = 100.0;
    Canvas c(100, 100);
    c.ctx.SetMapRect(&mapRect);
    c.ctx.SetPageRect(&pageRect);
    c.ctx.SetScalePointers(&sx, &sy);
    D2AnnoteFeature a;
    a.x = 200.0;
    a.y = 500.0;
    a.size = 10.0;
    a.anchor = 5; // bottom left on the anchor
    a.color = kRed;
    a.SetText(QStringLiteral("Label"));
    ASSERT_TRUE(a.DrawGdiPlus(&c.painter, &c.ctx, 255));
    const D2DBox& box = a.CachedBoundRect();
    EXPECT_NEAR(box.xmin, 200.0, 10.0); // one pixel is 10 map units
    EXPECT_NEAR(box.ymin, 500.0, 10.0);
    EXPECT_GT(box.ymax, 580.0);
    EXPECT_GT(box.xmax, box.xmin + 100.0);
    c.Done();
}

TEST(FeatureRenderAnnote, MeasuredExtentStartsAtTheAnchor)
{
    D2AnnoteFeature a;
    a.x = 1000.0;
    a.y = 2000.0;
    a.size = 5.0;
    a.SetText(QStringLiteral("Survey line 12"));
    const double pxPerMm = render_detail::ScreenPixelsPerMm(true);

    // Map units, anchor 5: starts at the anchor's y and reaches up by the
    // text height (scaled to map units).
    a.anchor = 5;
    const D2DBox map = a.GetTextExtent(500.0);
    EXPECT_DOUBLE_EQ(map.xmin, 1000.0);
    EXPECT_NEAR(map.ymin, 2000.0, 1e-9);
    EXPECT_GT(map.ymax - map.ymin, 0.3 * 500.0); // at least 3 mm of 5 mm cell, in cm times the scale
    EXPECT_LT(map.ymax - map.ymin, 0.6 * 500.0);
    EXPECT_EQ(a.font.height, static_cast<int>(5.0 * pxPerMm));

    // Page units, anchor 7: the box hangs down and right of the anchor;
    // anchor 8 centres it there.
    a.pageUnits = true;
    a.x = 3.0;
    a.y = 4.0;
    a.anchor = 7;
    const D2DBox page = a.GetTextExtent(1.0);
    EXPECT_DOUBLE_EQ(page.xmin, 3.0);
    EXPECT_DOUBLE_EQ(page.ymin, 4.0);
    EXPECT_GT(page.xmax, 3.0 + 1.0);
    a.anchor = 8;
    const D2DBox centred = a.GetTextExtent(1.0);
    EXPECT_NEAR((centred.xmin + centred.xmax) / 2, 3.0, 0.05);
    EXPECT_NEAR((centred.ymin + centred.ymax) / 2, 4.0, 0.05);
}

// Labels measured together (one font set-up per run of equal fonts, the
// runs split over threads) get the very boxes and font cells each gets
// measured alone: a legend's layout must not depend on how it was measured.
TEST(FeatureRenderAnnote, ManyExtentsAtOnceEqualEachMeasuredAlone)
{
    const QStringList texts = {QStringLiteral("1000"), QStringLiteral("AVAWAY To"), QStringLiteral("测线 12"),
                               QString(), QStringLiteral("Point17"), QStringLiteral("ffi fl 11 1.25e-3"),
                               QString(40, QLatin1Char('W'))};
    const QStringList faces = {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("SimSun")};
    constexpr int kLabels = 700; // enough to be split over several threads
    std::vector<std::unique_ptr<D2AnnoteFeature>> made;
    for (int i = 0; i < kLabels; ++i) {
        auto a = std::make_unique<D2AnnoteFeature>();
        a->SetText(texts[i % texts.size()] + (i % 3 == 0 ? QString::number(i) : QString()));
        a->SetFaceName(faces[(i / 50) % faces.size()]); // runs of one face, as a legend has
        a->size = 1.5 + (i / 100) * 0.75;
        a->font.weight = i % 11 == 0 ? 700 : 400;
        a->font.italic = i % 13 == 0 ? 1 : 0;
        a->font.escapement = i % 17 == 0 ? 300 : 0;
        a->anchor = i % 15;
        a->pageUnits = i % 2 == 0;
        a->x = 0.25 * i;
        a->y = -0.5 * i;
        made.push_back(std::move(a));
    }
    std::vector<D2DBox> alone;
    std::vector<ZrLogFont> aloneFonts;
    for (const auto& a : made) {
        D2AnnoteFeature copy(*a);
        alone.push_back(copy.GetTextExtent(250.0));
        aloneFonts.push_back(copy.font);
    }

    const int threadsBefore = ParallelChunkThreads();
    for (int threads : {1, 4}) {
        SetParallelChunkThreads(threads);
        std::vector<std::unique_ptr<D2AnnoteFeature>> batch;
        std::vector<D2AnnoteFeature*> pointers;
        for (const auto& a : made) {
            batch.push_back(std::make_unique<D2AnnoteFeature>(*a));
            pointers.push_back(batch.back().get());
            if (pointers.size() % 97 == 0)
                pointers.push_back(nullptr); // skipped
        }
        D2AnnoteFeature::StoreTextExtents(pointers.data(), pointers.size(), 250.0);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const D2DBox& got = batch[i]->CachedBoundRect();
            EXPECT_EQ(got.xmin, alone[i].xmin) << threads << " threads, label " << i;
            EXPECT_EQ(got.xmax, alone[i].xmax) << threads << " threads, label " << i;
            EXPECT_EQ(got.ymin, alone[i].ymin) << threads << " threads, label " << i;
            EXPECT_EQ(got.ymax, alone[i].ymax) << threads << " threads, label " << i;
            EXPECT_EQ(batch[i]->font.height, aloneFonts[i].height) << i;
            EXPECT_EQ(batch[i]->font.width, aloneFonts[i].width) << i;
        }
    }
    SetParallelChunkThreads(threadsBefore);
    D2AnnoteFeature::StoreTextExtents(nullptr, 5, 1.0); // nothing to measure
}

// ------------------------------------------------------------ damaged values

TEST(FeatureRenderHostile, ValuesFromDamagedFilesDrawWithoutFault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Canvas c(64, 64);
    D2CurveFeature curve = PageCurve({{nan, 1}, {1e300, -1e300}, {inf, 2}, {3, 3}}, kRed, 1e300, -3);
    curve.dashUnit = nan;
    EXPECT_TRUE(curve.DrawGdiPlus(&c.painter, &c.ctx, 255));
    curve.tension = 1e30f;
    EXPECT_TRUE(curve.DrawGdiPlus(&c.painter, &c.ctx, -5));
    for (int style : {-1, -2, 0, 6, 1000, INT32_MIN}) {
        D2PolygonFeature poly = PagePolygon({{nan, 1}, {1e300, 2}, {-inf, 5}, {4, 4}}, kRed, kBlue, style);
        poly.lineWidth = inf;
        poly.borderColor = kRed;
        poly.borderStyle = INT32_MAX;
        EXPECT_TRUE(poly.DrawGdi(&c.painter, &c.ctx));
        EXPECT_TRUE(poly.DrawGdiPlus(&c.painter, &c.ctx, 999));
    }
    D2AnnoteFeature a;
    a.pageUnits = true;
    a.x = nan;
    a.y = 1e300;
    a.size = 1e300;
    a.offsetX = -inf;
    a.font.escapement = INT32_MIN;
    a.font.weight = INT32_MAX;
    a.font.faceName = QString(31, QChar(0x5B8B));
    a.anchor = INT32_MIN;
    a.color = kRed;
    a.SetText(QString(200, QLatin1Char('W')));
    a.DrawGdi(&c.painter, &c.ctx);
    EXPECT_TRUE(a.DrawGdiPlus(&c.painter, &c.ctx, 255));
    a.size = nan;
    EXPECT_FALSE(a.DrawGdi(&c.painter, &c.ctx));
    a.GetTextExtent(nan);
    c.Done();

    // Box arithmetic at the limits stays inside the int range.
    for (int code : {2, 8, 11, 12}) {
        a.anchor = code;
        a.font.escapement = 450;
        int box[2] = {0, 0};
        int origin[2] = {INT32_MAX, INT32_MIN};
        QSize size(INT32_MAX, INT32_MAX);
        a.ComputeTextBox(box, origin, size);
        EXPECT_GE(size.width(), 0) << code;
        EXPECT_GE(size.height(), 0) << code;
    }
}
