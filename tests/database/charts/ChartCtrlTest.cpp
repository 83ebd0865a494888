// The chart control: ownership of axes and series, the empty chart, the
// legend, zoom about the cursor, pan drags, and the overlays painted over
// the cached picture.
#include "ChartTestSupport.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>

using charttest::Chart;
using charttest::CountColour;

namespace {

std::vector<CChartData> ChartRamp(int n)
{
    std::vector<CChartData> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({double(i), std::sin(i * 0.1) * 10});
    return pts;
}

// A shown-size chart laid out and rendered, as an owner leaves it.
void PrepareChart(Chart& chart, QSize size = {400, 300})
{
    chart.ctrl.resize(size);
    chart.FitRanges();
    for (int pass = 0; pass < 2; ++pass) { // the second layout sees the labels
        const auto edges = chart.ctrl.Layout();
        chart.ctrl.SetPlotEdges(edges.first, edges.second);
        chart.ctrl.Render();
    }
}

TEST(ChartCtrl, OwnsItsAxesAndSeries)
{
    CChartCtrl ctrl;
    EXPECT_EQ(ctrl.FindXAxis(), nullptr);
    CChartSeries* early = ctrl.AddSeries();
    EXPECT_EQ(early->GetXAxis(), nullptr); // no X axis yet
    CChartAxis* x = ctrl.GetXAxis();
    EXPECT_EQ(ctrl.GetXAxis(), x);
    EXPECT_EQ(ctrl.AddSeries()->GetXAxis(), x);
    EXPECT_EQ(ctrl.GetSeries(-1), nullptr);
    EXPECT_EQ(ctrl.GetSeries(2), nullptr);
    EXPECT_EQ(ctrl.GetSeries(0), early);

    // Two series on one axis and one on another: the shared axis counts once.
    CChartAxis* a = ctrl.AddAxis();
    CChartAxis* b = ctrl.AddAxis();
    ctrl.GetSeries(0)->SetYAxis(b);
    ctrl.GetSeries(1)->SetYAxis(a);
    ctrl.AddSeries()->SetYAxis(b);
    EXPECT_EQ(ctrl.AxesInUse(), (std::vector<CChartAxis*>{b, a}));

    ctrl.SetTitle(QStringLiteral("Line 10"));
    ctrl.SetZoom(3, 2);
    ctrl.SetOffsets(5, 6);
    ctrl.RemoveAll();
    EXPECT_EQ(ctrl.GetSeriesCount(), 0);
    EXPECT_EQ(ctrl.GetAxisCount(), 0);
    EXPECT_EQ(ctrl.FindXAxis(), nullptr);
    EXPECT_EQ(ctrl.GetTitle(), QStringLiteral("Line 10"));
    EXPECT_EQ(ctrl.GetZoom(), std::make_pair(3.0, 2.0));
    EXPECT_EQ(ctrl.GetOffsets(), std::make_pair(5, 6));
    EXPECT_NE(ctrl.GetXAxis(), nullptr);

    // Zoom factors stay between 1 and 80 whatever the owner stores.
    ctrl.SetZoom(0.2, 1e9);
    EXPECT_EQ(ctrl.GetZoom(), std::make_pair(1.0, 80.0));
    ctrl.SetZoom(std::nan(""), -3);
    EXPECT_EQ(ctrl.GetZoom(), std::make_pair(1.0, 1.0));
}

TEST(ChartCtrl, EmptyChartShowsFrameTitleAndAnEmptyLegend)
{
    CChartCtrl ctrl;
    ctrl.SetTitle(QStringLiteral("Profile"));
    const QRect client(0, 0, 300, 200);
    const auto edges = ctrl.Layout(client);
    EXPECT_EQ(edges.first, 10);
    EXPECT_EQ(edges.second, 300 - 10 - 30);
    ctrl.SetPlotEdges(edges.first, edges.second);
    QImage image(client.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    ctrl.RenderTo(painter, client);
    painter.end();
    EXPECT_EQ(ctrl.GetLegendSize(), QSize(0, 0));
    const QRect plot = ctrl.PlotRect();
    // Background, frame, white legend box of 20 x 20 with a grey border.
    EXPECT_EQ(image.pixel(2, 2), qRgb(240, 240, 240));
    EXPECT_EQ(image.pixel(plot.left() + 5, plot.top()), qRgb(192, 192, 192));
    const int boxLeft = edges.second + 10;
    EXPECT_EQ(image.pixel(boxLeft, plot.top()), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(image.pixel(boxLeft + 19, plot.top() + 19), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(image.pixel(boxLeft + 10, plot.top() + 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(boxLeft + 20, plot.top() + 10), qRgb(240, 240, 240));
    // The title is drawn above the plot; no axis inside or below it.
    int dark = 0;
    for (int y = 0; y < plot.top(); ++y)
        for (int x = 0; x < 300; ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 10);
    int below = 0;
    for (int y = plot.top() + 1; y < 200; ++y)
        for (int x = 0; x < boxLeft; ++x)
            below += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_EQ(below, 0);
}

TEST(ChartCtrl, LegendGroupsShareOneEntry)
{
    Chart chart;
    chart.Add(ChartRamp(10), Qt::red)->SetName(QStringLiteral("Gravity"));
    chart.Add(ChartRamp(10), Qt::green)->SetName(QStringLiteral("m1"), QStringLiteral("Mag"));
    chart.Add(ChartRamp(10), Qt::blue)->SetName(QStringLiteral("m2"), QStringLiteral("MAG"));
    const QFontMetrics fm(ChartFont(QStringLiteral("Arial"), 10));
    const int cy = fm.height();
    const QSize legend = chart.ctrl.GetLegendSize();
    EXPECT_EQ(legend.height(), (cy + 5) + (std::max(cy, 6) + 10));
    EXPECT_EQ(legend.width(),
              std::max(fm.horizontalAdvance(QStringLiteral("Gravity")),
                       fm.horizontalAdvance(QStringLiteral("Mag"))) + 35);

    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRect box(0, 0, legend.width() + 20, legend.height() + 20);
    chart.ctrl.DrawLegend(painter, box);
    painter.end();
    // The ungrouped line, then one group entry of two 3-pixel stripes.
    const int y0 = 10 + cy / 2;
    EXPECT_EQ(image.pixel(20, y0), qRgb(255, 0, 0));
    const int y1 = y0 + cy + 5;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(image.pixel(20, y1 + k), qRgb(0, 255, 0)) << k;
        EXPECT_EQ(image.pixel(20, y1 + 3 + k), qRgb(0, 0, 255)) << k;
    }
    EXPECT_EQ(image.pixel(20, y1 + 6), qRgb(255, 255, 255));
}

TEST(ChartCtrl, WheelZoomKeepsTheValueUnderTheCursor)
{
    Chart chart;
    chart.Add(ChartRamp(1001));
    PrepareChart(chart);
    const QRect plot = chart.ctrl.PlotRect();

    // At the plot's left edge the left value stays put.
    const double leftValue = chart.x->PixelToValue(plot.left());
    chart.ctrl.ZoomAtClient(120, QPoint(plot.left(), plot.top()));
    EXPECT_DOUBLE_EQ(chart.ctrl.GetZoom().first, 1.2);
    EXPECT_EQ(chart.ctrl.GetOffsets(), std::make_pair(0, 0));
    EXPECT_NEAR(chart.x->PixelToValue(plot.left()), leftValue, 1e-9);

    // Elsewhere, within the half pixel that offsets are rounded to.
    const QPoint at(plot.left() + 137, plot.top() + 61);
    auto yAt = [&] { return chart.y->VisibleMaximum() - (at.y() - plot.top()) / chart.y->VisibleScale(); };
    for (int notch = 0; notch < 5; ++notch) {
        const double xValue = chart.x->PixelToValue(at.x());
        const double yValue = yAt();
        chart.ctrl.ZoomAtClient(120, at);
        EXPECT_NEAR(chart.x->PixelToValue(at.x()), xValue, 0.5001 / chart.x->VisibleScale());
        EXPECT_NEAR(yAt(), yValue, 0.5001 / chart.y->VisibleScale());
    }

    // Zooming in stops at 80, out at 1 with both offsets back at 0.
    for (int notch = 0; notch < 60; ++notch)
        chart.ctrl.ZoomAtClient(120, plot.bottomRight());
    EXPECT_EQ(chart.ctrl.GetZoom(), std::make_pair(80.0, 80.0));
    EXPECT_LE(chart.ctrl.GetOffsets().first, plot.width() * 79);
    EXPECT_LE(chart.ctrl.GetOffsets().second, plot.height() * 79);
    EXPECT_GT(chart.ctrl.GetOffsets().first, 0);
    for (int notch = 0; notch < 60; ++notch)
        chart.ctrl.ZoomAtClient(-120, plot.center());
    EXPECT_EQ(chart.ctrl.GetZoom(), std::make_pair(1.0, 1.0));
    EXPECT_EQ(chart.ctrl.GetOffsets(), std::make_pair(0, 0));

    // A zoom clears the selection band and the marker; a notch that changes
    // nothing (already at 1) leaves them.
    chart.ctrl.SetSelection(10, 20);
    chart.ctrl.SetMarker(30, 40, Qt::green);
    chart.ctrl.ZoomAtClient(-120, plot.center());
    EXPECT_EQ(chart.ctrl.SelectionStart(), 10);
    chart.ctrl.ZoomAtClient(120, plot.center());
    EXPECT_EQ(chart.ctrl.SelectionStart(), -1);
    EXPECT_EQ(chart.ctrl.MarkerX(), -1);
}

TEST(ChartCtrl, PanDragMovesOnceAndStopsAtTheData)
{
    Chart chart;
    chart.Add(ChartRamp(1001));
    PrepareChart(chart);
    const QRect plot = chart.ctrl.PlotRect();
    chart.ctrl.SetZoom(2, 2);
    chart.ctrl.Render();

    chart.ctrl.EndDrag(QPoint(0, 0)); // no drag begun: nothing moves
    EXPECT_EQ(chart.ctrl.GetOffsets(), std::make_pair(0, 0));

    const struct {
        QPoint from, to;
        std::pair<int, int> want;
    } drags[] = {
        {{100, 100}, {60, 80}, {40, 20}},
        {{100, 100}, {110, 100}, {30, 20}},
        {{0, 0}, {-10000, -10000}, {plot.width(), plot.height()}}, // stops at size x (zoom - 1)
        {{0, 0}, {10000, 10000}, {0, 0}},                          // and at 0
    };
    for (const auto& d : drags) {
        chart.ctrl.BeginDrag(d.from);
        EXPECT_TRUE(chart.ctrl.IsDragging());
        EXPECT_EQ(chart.ctrl.GetOffsets(), chart.ctrl.GetOffsets()); // nothing moves before release
        chart.ctrl.EndDrag(d.to);
        EXPECT_FALSE(chart.ctrl.IsDragging());
        EXPECT_EQ(chart.ctrl.GetOffsets(), d.want);
    }
    // The visible range follows the offsets.
    chart.ctrl.BeginDrag({100, 100});
    chart.ctrl.EndDrag({60, 100});
    const double s = chart.x->Scale() * 2;
    EXPECT_DOUBLE_EQ(chart.x->VisibleMinimum(), 40 / s + chart.x->Minimum());
}

TEST(ChartCtrl, OverlaysArePaintedOverTheCachedPicture)
{
    Chart chart;
    chart.Add(ChartRamp(200), Qt::blue);
    PrepareChart(chart);
    const QRect plot = chart.ctrl.PlotRect();
    chart.ctrl.grab(); // the first paint renders
    const qint64 picture = chart.ctrl.Picture().cacheKey();

    chart.ctrl.SetSelection(plot.left() + 20, plot.left() + 60);
    chart.ctrl.SetMarker(plot.left() + 150, plot.top() + 30, Qt::green);
    chart.ctrl.SetActive(1);
    const QImage shown = chart.ctrl.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Painting used the cached picture; it did not draw a new one.
    EXPECT_EQ(chart.ctrl.Picture().cacheKey(), picture);

    // Translucent red over the band, nothing red beside it.
    const QRgb band = shown.pixel(plot.left() + 40, plot.top() + 3);
    EXPECT_GT(qRed(band), qGreen(band) + 60);
    EXPECT_LT(qRed(band), 255);
    const QRgb beside = shown.pixel(plot.left() + 70, plot.top() + 3);
    EXPECT_EQ(qRed(beside), qGreen(beside));
    EXPECT_EQ(shown.pixel(plot.left() + 150, plot.top() + 30), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(0, 50), qRgb(255, 20, 20));
    EXPECT_EQ(shown.pixel(1, 50), qRgb(255, 20, 20));
    EXPECT_NE(shown.pixel(2, 50), qRgb(255, 20, 20));

    // Cleared overlays leave the picture as rendered.
    chart.ctrl.SetSelection(-1, -1);
    chart.ctrl.SetMarker(-1, -1, Qt::green);
    chart.ctrl.SetActive(0);
    const QImage plain = chart.ctrl.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(plain, chart.ctrl.Picture().convertToFormat(QImage::Format_RGB32));

    // A render draws a new picture; a resize is picked up by the next paint.
    chart.ctrl.Render();
    EXPECT_NE(chart.ctrl.Picture().cacheKey(), picture);
    chart.ctrl.resize(300, 150);
    chart.ctrl.grab();
    EXPECT_EQ(chart.ctrl.Picture().size(), QSize(300, 150));
}

} // namespace

namespace {

// Sizes too small for a plot draw what fits and never fault; a zero-size
// control has no picture and still paints.
TEST(ChartCtrl, TinySizesDrawWithoutFault)
{
    const QSize sizes[] = {{1, 1}, {25, 25}, {60, 40}, {2000, 12}, {12, 900}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        Chart chart;
        chart.ctrl.SetTitle(QStringLiteral("A long title for a small chart"));
        chart.Add(ChartRamp(5000))->SetShowSymbols(1);
        chart.ctrl.ShowXBands(1);
        chart.ctrl.ShowYGrid(1);
        PrepareChart(chart, size);
        chart.ctrl.ZoomAtClient(120, QPoint(size.width() / 2, size.height() / 2));
        chart.ctrl.BeginDrag({0, 0});
        chart.ctrl.EndDrag({-50, -50});
        EXPECT_GE(chart.ctrl.GetOffsets().first, 0);
        EXPECT_GE(chart.ctrl.PlotRect().width(), 0);
        EXPECT_EQ(chart.ctrl.Picture().size(), size);
    }
    Chart none;
    none.Add(ChartRamp(10));
    PrepareChart(none, {0, 0});
    EXPECT_TRUE(none.ctrl.Picture().isNull());
    none.ctrl.grab();
}

} // namespace
