/*
 * Checks a line chart from the numbers on its axes to the pixels on the screen. Points go into the
 * chart's series, their extent is set, and the first paint computes ticks, margins and scale and
 * renders a picture that later paints copy. Zooming, panning and changed data make the picture
 * invalid, and RenderCount shows whether one was drawn again. Most tests therefore load points,
 * grab the widget to force a paint, and only then read the plot rectangle, the view or the
 * colours. The static functions for ticks, labels and series drawing are also tested without a
 * widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <random>

#include "app/controls/CZrLineChart.h"

namespace {

// Marks a missing value in the points. It is a finite number, 2^32 - 1, so a test for finite
// values alone would let it through and stretch the extent.
constexpr double kNull = 4294967295.0;
// Has to equal the chart's own curve colour exactly, because the tests count pixels by equality.
const QColor kCurve(45, 45, 45);
const QColor kPanLine(155, 155, 155);

// Grabbing paints the widget, which is what makes the chart render; no window has to be shown. The
// fixed format gives the tests plain opaque colours to compare.
QImage Grab(CZrLineChart& chart)
{
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A chart of the given size with one series and the extent of its points.
void Load(CZrLineChart& chart, const std::vector<ZrChartPoint>& points)
{
    chart.Series().clear();
    LineParam s;
    for (const ZrChartPoint& p : points)
        s.AddPoint(p.x, p.y);
    chart.Series().push_back(s);
    // Reads the points just stored, so it has to come after them, and the view is then reset to
    // this extent.
    chart.SetDataExtentFromSeries();
    chart.ResetView();
}

void SendMouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos)
{
    // A press lists its button in both arguments, a move has no button of its own but the held
    // ones in buttons, and a release no longer lists its button as held. Callers have to keep to
    // this, as Qt does for real events.
    QMouseEvent e(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    // Delivered before the call returns, so the tests can check the chart's state on the next
    // line.
    QApplication::sendEvent(&w, &e);
}

void SendWheel(QWidget& w, QPoint pos, int delta)
{
    // The delta is Qt's angle delta, where 120 is one notch of a common wheel; positive zooms in.
    QWheelEvent e(QPointF(pos), w.mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

int CountDark(const QImage& image, const QRect& area)
{
    int n = 0;
    // Cuts the area to the image, as reading a pixel outside it is not valid.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 128)
                ++n;
    return n;
}

// The inside of the plot rectangle (the axes and labels lie outside it).
QRect PlotInside(const CZrLineChart& chart)
{
    // Starts one column to the right of PlotLeft, where the y axis is drawn.
    return QRect(chart.PlotLeft() + 1, chart.PlotTop(), chart.PlotWidth() - 1, chart.PlotHeight());
}

int CountColor(const QImage& image, const QRect& area, const QColor& color)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == color)
                ++n;
    return n;
}

TEST(LineChartTest, TicksOfKnownRanges)
{
    struct Case {
        double min, max;
        // The range is passed by reference and may be widened: 5..5 has no width and becomes
        // 4.5..5.5. A range that has a width keeps its ends and is not rounded out to the ticks.
        double newMin, newMax;
        double step;
        std::vector<double> ticks; // empty: only first tick and step checked
        double first;
        const char* format;
    };
    // Ticks are multiples of the step inside the range. For -7..123 with step 20 the first
    // multiple not below -7 is 0 and the last not above 123 is 120. For 4.5..5.5 with step 0.2
    // they run from 4.6 to 5.4.
    const Case cases[] = {
        {5, 5, 4.5, 5.5, 0.2, {4.6, 4.8, 5.0, 5.2, 5.4}, 4.6, "%.1f"},
        {0, 0.05, 0, 0.05, 0.01, {}, 0, "%.2f"},
        {0, 0.25, 0, 0.25, 0.05, {}, 0, "%.1f"},
        {0, 4, 0, 4, 0.5, {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}, 0, "%.1f"},
        {0, 5, 0, 5, 1, {0, 1, 2, 3, 4, 5}, 0, "%.0f"},
        {0, 1000, 0, 1000, 200, {0, 200, 400, 600, 800, 1000}, 0, "%.0f"},
        {-7, 123, -7, 123, 20, {0, 20, 40, 60, 80, 100, 120}, 0, "%.0f"},
        {0.0004, 0.0009, 0.0004, 0.0009, 0.0001, {}, 0.0004, "%.4f"},
        {-1234.5, -1234.5, -1235, -1234, 0.2, {}, -1235, "%.1f"},
    };
    for (const Case& c : cases) {
        // Working copies, since the call changes both ends.
        double lo = c.min, hi = c.max;
        std::vector<double> ticks;
        QString format;
        CZrLineChart::ComputeAxisTicks(lo, hi, ticks, format);
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        EXPECT_DOUBLE_EQ(lo, c.newMin);
        EXPECT_DOUBLE_EQ(hi, c.newMax);
        EXPECT_EQ(format, QString::fromLatin1(c.format));
        ASSERT_GE(ticks.size(), 2u);
        // The tolerance scales with the step, so it means the same for a step of 0.0001 as for
        // 200.
        EXPECT_NEAR(ticks[1] - ticks[0], c.step, c.step * 1e-9);
        EXPECT_NEAR(ticks[0], c.first, c.step * 1e-9);
        if (!c.ticks.empty()) {
            ASSERT_EQ(ticks.size(), c.ticks.size());
            for (size_t i = 0; i < ticks.size(); ++i)
                EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12);
        }
    }
    // No "-0" label for a first tick of negative zero.
    double lo = -7, hi = 123;
    // Rounding -7 / 20 up gives a negative zero, which "%.0f" would print as "-0". The same goes
    // for -0.001 with two decimals, while -4.75 has to keep its sign.
    std::vector<double> ticks;
    QString format;
    CZrLineChart::ComputeAxisTicks(lo, hi, ticks, format);
    EXPECT_EQ(CZrLineChart::FormatTick(format, ticks[0]), QStringLiteral("0"));
    EXPECT_EQ(CZrLineChart::FormatTick(QStringLiteral("%.2f"), -0.001), QStringLiteral("0.00"));
    EXPECT_EQ(CZrLineChart::FormatTick(QStringLiteral("%.1f"), -4.75), QStringLiteral("-4.8"));
}

TEST(LineChartTest, TicksStayInsideTheRangeForAnyRange)
{
    // The fixed seed repeats the same ranges on each run with the same standard library.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> exponent(-12, 12);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        const double scale = std::pow(10.0, exponent(rng));
        double lo = unit(rng) * scale;
        // The width has an exponent of its own, so it can be far smaller than lo. With lo near
        // 1e12 and a width near 1e-12 the sum rounds back to lo, which tests an empty range as
        // well.
        double hi = lo + std::fabs(unit(rng)) * std::pow(10.0, exponent(rng));
        const double lo0 = lo;
        std::vector<double> ticks;
        QString format;
        CZrLineChart::ComputeAxisTicks(lo, hi, ticks, format);
        // The upper bound guards against a step too small for the range, which would fill memory
        // with ticks.
        ASSERT_LE(ticks.size(), 30u);
        for (size_t k = 0; k < ticks.size(); ++k) {
            // Compared with lo and hi as they are after the call, which may have widened them; lo0
            // keeps the starting value for the message.
            ASSERT_GE(ticks[k], lo) << lo0 << " " << hi;
            ASSERT_LE(ticks[k], hi) << lo0 << " " << hi;
        }
        ASSERT_TRUE(format.startsWith(QStringLiteral("%.")));
    }
}

TEST(LineChartTest, TicksOfEmptyAndDamagedExtents)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty extent leaves what was there.
    std::vector<double> ticks = {1, 2};
    QString format = QStringLiteral("%.3f");
    // The pair for an extent that has not seen a point yet. It is no error: ticks and format keep
    // their former values.
    double lo = CZrLineChart::kEmptyMin, hi = CZrLineChart::kEmptyMax;
    CZrLineChart::ComputeAxisTicks(lo, hi, ticks, format);
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_EQ(format, QStringLiteral("%.3f"));
    struct Case {
        double lo, hi;
        bool some;
    };
    // From -1e308 to 1e308 the width overflows to infinity. At 1e300 an empty range can't be
    // widened, since adding 0.5 is lost in rounding, and 1e-310 is below the normal doubles. The
    // missing-value number is an ordinary end of a range here and gets ticks.
    const Case cases[] = {{nan, 1, false},  {0, nan, false},    {-inf, 1, false},    {0, inf, false},
                          {5, -5, false},    {-1e308, 1e308, false}, {1e300, 1e300, false}, {-1e300, 1e300, true},
                          {0, 1e-300, true}, {1e-310, 2e-310, false}, {0, kNull, true}};
    for (const Case& c : cases) {
        double a = c.lo, b = c.hi;
        // The 7 is a marker: a refused range may leave the list alone or clear it, but not put
        // ticks into it.
        std::vector<double> t = {7};
        QString f;
        CZrLineChart::ComputeAxisTicks(a, b, t, f);
        EXPECT_LE(t.size(), 30u) << c.lo << " " << c.hi;
        if (!c.some) {
            EXPECT_TRUE(t.empty() || t == std::vector<double>{7}) << c.lo << " " << c.hi;
        } else {
            EXPECT_FALSE(t.empty()) << c.lo << " " << c.hi;
        }
    }
}

TEST(LineChartTest, DrawsTheCurveInsideTheAxesAndRendersOnce)
{
    CZrLineChart chart;
    chart.resize(300, 200);
    Load(chart, {{0, 0}, {10, 10}});
    // Added after Load, so the extent is not computed again; y = 5 already lies inside 0..10.
    chart.Series().push_back(LineParam());
    chart.Series().back().AddPoint(0, 5);
    chart.Series().back().AddPoint(10, 5);
    // Series() hands out the list itself, so after changing it the caller says that the picture is
    // out of date.
    chart.InvalidatePicture();
    const QImage img = Grab(chart);
    EXPECT_EQ(chart.RenderCount(), 1);
    ASSERT_GT(chart.PlotWidth(), 100);
    ASSERT_FALSE(chart.YTicks().empty());
    // Left margin makes room for the y labels.
    EXPECT_GT(chart.PlotLeft(), 10);
    const int row = chart.DataToPixel(5, 5).y();
    const int mid = (chart.PlotLeft() + chart.PlotRight()) / 2;
    EXPECT_EQ(img.pixelColor(mid, row), kCurve);
    // White four pixels above and below shows a thin line and not a filled area.
    EXPECT_EQ(img.pixelColor(mid, row - 4), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(mid, row + 4), QColor(Qt::white));
    // The diagonal passes through the centre of the data.
    const QPoint centre = chart.DataToPixel(5, 5);
    EXPECT_GT(CountColor(img, QRect(centre - QPoint(2, 2), QSize(5, 5)), kCurve), 0);
    // Axes and labels: the x axis line, dark text under it, nothing in the corner.
    EXPECT_EQ(img.pixelColor(mid, chart.PlotBottom()), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(chart.PlotLeft(), (chart.PlotTop() + chart.PlotBottom()) / 2), QColor(Qt::black));
    EXPECT_GT(CountDark(img, QRect(0, chart.PlotBottom() + 1, 300, 199 - chart.PlotBottom())), 10);
    EXPECT_GT(CountDark(img, QRect(0, 0, chart.PlotLeft(), chart.PlotBottom())), 10);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));
    // Nothing spills out of the plot rectangle.
    EXPECT_EQ(CountColor(img, QRect(chart.PlotRight() + 1, 0, 20, 200), kCurve), 0);

    // Painting again copies the picture.
    Grab(chart);
    // The second paint needs no rendering; only the invalidation that follows raises the count.
    EXPECT_EQ(chart.RenderCount(), 1);
    chart.InvalidatePicture();
    Grab(chart);
    EXPECT_EQ(chart.RenderCount(), 2);
}

// A picture leaves room for its own y labels, not for the ticks of the
// picture before it.
TEST(LineChartTest, APictureMakesRoomForItsOwnWidestYLabel)
{
    CZrLineChart chart;
    chart.resize(300, 200);
    Load(chart, {{0, 0}, {10, 10}});
    Grab(chart);
    // New values of another size, drawn without starting the view again.
    chart.SetDataExtent(0, 10, 2.3, 123456.789);
    chart.InvalidatePicture();
    Grab(chart);
    ASSERT_FALSE(chart.YTicks().empty());
    QFont labels;
    // Has to describe the chart's label font, as the widths measured here are compared with the
    // margin the chart made.
    labels.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    labels.setStyleHint(QFont::SansSerif);
    labels.setPixelSize(10);
    const QFontMetrics metrics(labels);
    int widest = 0;
    // The first and last ticks are enough here, since the y range is positive and the largest
    // number has the most digits.
    for (double t : {chart.YTicks().front(), chart.YTicks().back()})
        widest = std::max(widest, metrics.horizontalAdvance(CZrLineChart::FormatTick(chart.YFormat(), t)));
    EXPECT_GE(chart.PlotLeft() - 10, widest);
}

TEST(LineChartTest, MissingAndNonFinitePointsBreakTheCurve)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf, kNull}) {
        CZrLineChart chart;
        chart.resize(300, 200);
        // Only the point at x = 5 is bad. It has to break the curve without spoiling the extent,
        // which would move the other points as well.
        Load(chart, {{0, 5}, {4, 5}, {5, bad}, {6, 5}, {10, 5}, {0, 0}, {0, 10}});
        // The last two points only give the extent its height; draw them apart.
        chart.Series()[0].points.insert(chart.Series()[0].points.end() - 2, {nan, nan});
        chart.InvalidatePicture();
        const QImage img = Grab(chart);
        const int row = chart.DataToPixel(0, 5).y();
        // Checks at x = 2 and x = 8 lie within whole segments and stay drawn. At x = 5 the row is
        // white, as both segments that touch the bad point are left out.
        EXPECT_EQ(img.pixelColor(chart.DataToPixel(2, 5).x(), row), kCurve) << bad;
        EXPECT_EQ(img.pixelColor(chart.DataToPixel(8, 5).x(), row), kCurve) << bad;
        EXPECT_EQ(img.pixelColor(chart.DataToPixel(5, 5).x(), row), QColor(Qt::white)) << bad;
    }
}

// The per-column reduction draws the same picture as every segment would.
TEST(LineChartTest, ColumnReductionMatchesDrawingEverySegment)
{
    // A fixed seed, so that a differing picture can be produced again.
    std::mt19937 rng(11);
    std::normal_distribution<double> step(0, 1);
    std::uniform_real_distribution<double> anyX(-20, 120);
    struct Case {
        const char* name;
        bool monotone;
        int count;
    };
    // The dense profile has about 139 points for each of the 360 columns, the sparse one fewer
    // than one. In the scattered one x jumps back and forth and reaches from -20 to 120, beyond
    // the view at both sides.
    const Case cases[] = {{"dense profile", true, 50000}, {"sparse profile", true, 150}, {"scattered x", false, 3000}};
    for (const Case& c : cases) {
        LineParam s;
        double y = 0;
        for (int i = 0; i < c.count; ++i) {
            y += step(rng);
            const double x = c.monotone ? 100.0 * i / c.count : anyX(rng);
            // Some missing points, and runs leaving the view at both sides.
            s.AddPoint(i % 997 == 5 ? kNull : x, y);
        }
        // The random walk may also leave -30..30, so segments cut by the top and bottom edges are
        // covered too.
        const double vy0 = -30, vy1 = 30, vx0 = 0, vx1 = 100;
        const int left = 20, bottom = 280;
        // Pixels per unit for a plot of 360 by 260 pixels: 3.6 across and about 4.33 down. The
        // clip rectangle below has the same size and starts at (20, 20), so its lower edge matches
        // bottom = 280.
        const double sx = 360 / (vx1 - vx0), sy = 260 / (vy1 - vy0);
        QImage reduced(400, 300, QImage::Format_RGB32), full(400, 300, QImage::Format_RGB32);
        int64_t reducedLines = 0, fullLines = 0;
        // Both pictures go through the same loop with the same pen and clip, so only the reduce
        // flag can make them differ.
        for (auto [img, reduce, lines] : {std::tuple{&reduced, true, &reducedLines}, std::tuple{&full, false, &fullLines}}) {
            img->fill(Qt::white);
            QPainter p(img);
            p.setClipRect(QRect(left, 20, 360, 260));
            p.setPen(QPen(kCurve, 1, Qt::SolidLine, Qt::SquareCap));
            *lines = CZrLineChart::DrawSeries(p, s, vx0, vx1, vy0, vy1, sx, sy, left, bottom, reduce);
        }
        // Equality of all pixels: a reduced curve that is one pixel off fails.
        EXPECT_TRUE(reduced == full) << c.name;
        // Two blank pictures would be equal as well, so this makes sure that something was drawn.
        EXPECT_GT(CountColor(full, full.rect(), kCurve), 100) << c.name;
        // A large saving is expected only where many points share a column, which the sparse and
        // the scattered data don't offer.
        if (c.monotone && c.count > 10000)
            EXPECT_LT(reducedLines, fullLines / 10) << c.name;
    }
}

TEST(LineChartTest, AMillionPointsBecomeAFewLinesPerColumn)
{
    LineParam s;
    s.points.reserve(1000000);
    // x runs from 0 to 999.999, which at 0.48 pixels per unit fills 480 columns with about 2083
    // points each. The i % 7 term adds a jagged edge, so neighbouring points in a column differ.
    for (int i = 0; i < 1000000; ++i)
        s.AddPoint(i * 1e-3, std::sin(i * 0.01) + (i % 7) * 0.05);
    QImage img(500, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(kCurve, 1));
    const int64_t lines = CZrLineChart::DrawSeries(p, s, 0, 1000, -1.5, 1.5, 0.48, 90, 10, 290);
    p.end();
    // One run per column and one join to the next: about two per column.
    EXPECT_LE(lines, 3 * 480);
    // On average more than one curve pixel per column, so few lines doesn't mean that the curve is
    // missing.
    EXPECT_GT(CountColor(img, img.rect(), kCurve), 480);
}

TEST(LineChartTest, OddDataNeverBreakTheChart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<ZrChartPoint> points;
        bool curve; // a curve shows
    };
    // A single point has no segment and shows nothing, yet equal points do, as they form segments
    // of no length. From -1e300 to 1e300 the width is still a finite number; from -1.7e308 to
    // 1.7e308 it overflows, and the chart draws no curve.
    const Case cases[] = {
        {"no points", {}, false},
        {"one point", {{3, 4}}, false},
        {"all equal", {{2, 2}, {2, 2}, {2, 2}}, true},
        {"flat", {{0, 5}, {1, 5}, {2, 5}}, true},
        {"vertical", {{1, 0}, {1, 9}}, true},
        {"only missing", {{kNull, 1}, {nan, 2}, {inf, 3}}, false},
        {"huge range", {{-1e300, -1e300}, {1e300, 1e300}}, true},
        {"overflowing range", {{-1.7e308, 0}, {1.7e308, 1}}, false},
        {"tiny range", {{0, 1}, {1e-9, 1 + 1e-12}, {2e-9, 1}}, true},
        {"null as a coordinate of a neighbour", {{0, 0}, {1, 1}, {kNull, kNull}, {2, 2}}, true},
    };
    for (const Case& c : cases) {
        CZrLineChart chart;
        chart.resize(240, 160);
        Load(chart, c.points);
        QImage img = Grab(chart);
        EXPECT_EQ(CountColor(img, PlotInside(chart), kCurve) > 0, c.curve) << c.name;
        EXPECT_GT(chart.PlotWidth(), 100) << c.name;
        // Deep zoom at the far corner, then back.
        for (int k = 0; k < 120; ++k)
            chart.ZoomAt(QPoint(230, 150), true);
        // Far more than the picture is wide, to reach the limit. The picture is Zoom() plots wide
        // and one plot is visible, so the offset can be at most the plot width times Zoom() - 1.
        chart.ScrollBy(1e12, 1e12);
        img = Grab(chart);
        EXPECT_LE(chart.ScrollX(), chart.PlotWidth() * (chart.Zoom() - 1)) << c.name;
        for (int k = 0; k < 200; ++k)
            chart.ZoomAt(QPoint(5, 5), false);
        Grab(chart);
        // There are 200 steps out against 120 in, so the zoom is held at its lower limit. It has
        // to be exactly 1 and not 1 with a rounding error, or a small offset would remain.
        EXPECT_EQ(chart.Zoom(), 1.0) << c.name;
        EXPECT_EQ(chart.ScrollX(), 0.0) << c.name;
    }
    // Damaged extents set by an owner.
    for (double bad : {nan, inf, -inf}) {
        CZrLineChart chart;
        chart.resize(200, 150);
        Load(chart, {{0, 0}, {1, 1}});
        // SetDataExtent takes the numbers as given, so the chart itself has to cope with a bad
        // end; it draws no curve.
        chart.SetDataExtent(0, bad, 0, 1);
        chart.ResetView();
        const QImage img = Grab(chart);
        EXPECT_EQ(CountColor(img, PlotInside(chart), kCurve), 0);
    }
    // A widget too small for a plot.
    CZrLineChart tiny;
    tiny.resize(15, 12);
    Load(tiny, {{0, 0}, {1, 1}});
    Grab(tiny);
    // The paint counts as done even without room for a plot, so the chart doesn't try again on
    // each paint.
    EXPECT_EQ(tiny.RenderCount(), 1);
}

TEST(LineChartTest, WheelZoomKeepsTheDataUnderTheCursorAndStopsAtItsLimits)
{
    CZrLineChart chart;
    chart.resize(400, 300);
    Load(chart, {{0, 0}, {100, 50}});
    Grab(chart);
    const int renders = chart.RenderCount();
    // Out at zoom 1: nothing changes, nothing is drawn again.
    SendWheel(chart, QPoint(100, 100), -120);
    EXPECT_EQ(chart.Zoom(), 1.0);
    // A wheel step that changes nothing must leave the picture valid, or each notch at the limit
    // would cost a full rendering.
    EXPECT_TRUE(chart.IsPictureValid());
    Grab(chart);
    EXPECT_EQ(chart.RenderCount(), renders);

    const QPoint cursor(150, 120);
    double x0 = 0, y0 = 0;
    // Taken before zooming as the reference: the data point under the cursor has to be the same
    // after five steps.
    chart.PixelToData(cursor, x0, y0);
    for (int k = 0; k < 5; ++k)
        SendWheel(chart, cursor, 120);
    // Each notch multiplies the zoom by 1.2, so five give about 2.488.
    EXPECT_NEAR(chart.Zoom(), std::pow(1.2, 5), 1e-9);
    Grab(chart);
    double x1 = 0, y1 = 0;
    chart.PixelToData(cursor, x1, y1);
    EXPECT_NEAR(x1, x0, 1e-9);
    EXPECT_NEAR(y1, y0, 1e-9);

    // In at the largest zoom: nothing changes.
    while (chart.ZoomAt(cursor, true)) {
    }
    // The loop ends when ZoomAt returns false, which it does once nothing changes. The zoom then
    // stands exactly on the limit.
    EXPECT_EQ(chart.Zoom(), CZrLineChart::kMaxZoom);
    Grab(chart);
    const int atMax = chart.RenderCount();
    SendWheel(chart, cursor, 120);
    EXPECT_TRUE(chart.IsPictureValid());
    Grab(chart);
    EXPECT_EQ(chart.RenderCount(), atMax);
    // Offsets stay in range even where they outgrow 32 bits.
    EXPECT_GT(chart.PlotWidth() * (chart.Zoom() - 1), 2147483647.0);
    EXPECT_LE(chart.ScrollX(), chart.PlotWidth() * (chart.Zoom() - 1));
    EXPECT_GE(chart.ScrollX(), 0.0);
}

TEST(LineChartTest, RightDragPansWithinTheZoomedPictureAndShowsItsLine)
{
    CZrLineChart chart;
    chart.resize(400, 300);
    Load(chart, {{0, 0}, {100, 50}});
    Grab(chart);
    // At zoom 1 there is nothing to pan.
    SendMouse(chart, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(200, 150));
    SendMouse(chart, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(100, 50));
    // At zoom 1 the largest offset is the plot width times 0, so the drag is held at 0.
    EXPECT_EQ(chart.ScrollX(), 0.0);
    EXPECT_EQ(chart.ScrollY(), 0.0);

    // Zooming about the plot's top left corner keeps that corner in place, so both offsets stay 0
    // and the drag below starts from a known position.
    chart.SetZoomAt(4.0, QPoint(chart.PlotLeft(), chart.PlotTop()));
    Grab(chart);
    EXPECT_EQ(chart.ScrollX(), 0.0);
    const int renders = chart.RenderCount();
    SendMouse(chart, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(200, 150));
    SendMouse(chart, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPoint(150, 120));
    EXPECT_TRUE(chart.IsRightDragging());
    const QImage during = Grab(chart);
    // The pan line is painted over the picture, which is not rendered again.
    EXPECT_EQ(chart.RenderCount(), renders);
    // The rectangle spans the drag from (200, 150) to (150, 120), both ends included, hence 51 by
    // 31 pixels.
    EXPECT_GT(CountColor(during, QRect(150, 120, 51, 31), kPanLine), 5);
    SendMouse(chart, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(150, 120));
    EXPECT_FALSE(chart.IsRightDragging());
    // Dragging left and up moves the view right and down: 200 - 150 = 50 and 150 - 120 = 30
    // pixels.
    EXPECT_EQ(chart.ScrollX(), 50.0);
    EXPECT_EQ(chart.ScrollY(), 30.0);
    const QImage after = Grab(chart);
    EXPECT_EQ(chart.RenderCount(), renders + 1);
    EXPECT_EQ(CountColor(after, QRect(150, 120, 51, 31), kPanLine), 0);

    // Beyond the edges the offsets stop at the picture's ends.
    SendMouse(chart, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(390, 290));
    SendMouse(chart, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(-5000, -5000));
    // At zoom 4 the limit is three plot widths. The drag asks for 390 + 5000 = 5390 pixels, more
    // than that.
    EXPECT_EQ(chart.ScrollX(), chart.PlotWidth() * 3.0);
    EXPECT_EQ(chart.ScrollY(), chart.PlotHeight() * 3.0);
    SendMouse(chart, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(0, 0));
    SendMouse(chart, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(9000, 9000));
    EXPECT_EQ(chart.ScrollX(), 0.0);
    EXPECT_EQ(chart.ScrollY(), 0.0);
    // The view follows the offsets: at the far corner it ends at the data's
    // right and bottom.
    chart.ScrollBy(1e9, 1e9);
    Grab(chart);
    EXPECT_NEAR(chart.ViewMaxX(), 100.0, 1e-9);
    // Data y grows upwards and the vertical offset downwards, so the largest offset shows the
    // smallest y.
    EXPECT_NEAR(chart.ViewMinY(), 0.0, 1e-9);
}

// A parent with a menu of its own must not show it when the chart is
// right-clicked (the right button pans).
class MenuParent : public QWidget {
public:
    int menus = 0;

protected:
    // Counts the events that reach the parent. Qt passes a context menu event on to the parent
    // when the child ignores it, so the chart has to accept it.
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

TEST(LineChartTest, RightClickShowsNoMenuOfTheParent)
{
    MenuParent parent;
    // Owned by the parent, which deletes it at the end of the test.
    auto* chart = new CZrLineChart(&parent);
    chart->resize(200, 100);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 50), chart->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(chart, &e);
    EXPECT_EQ(parent.menus, 0);
}

TEST(LineChartTest, ResizingRescalesToTheNewPlot)
{
    CZrLineChart chart;
    chart.resize(300, 200);
    Load(chart, {{0, 0}, {10, 10}});
    Grab(chart);
    const int w1 = chart.PlotWidth();
    chart.resize(600, 200);
    // The plot is laid out during a paint, so the new width is read only after this.
    Grab(chart);
    EXPECT_GT(chart.PlotWidth(), w1);
    // The whole data extent still fills the plot at zoom 1.
    EXPECT_NEAR(chart.ViewMinX(), 0.0, 1e-9);
    EXPECT_NEAR(chart.ViewMaxX(), 10.0, 1e-9);
}

} // namespace
