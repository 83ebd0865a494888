// The chart axes: the tick rule, ranges, and the mapping between values and
// device pixels with and without zoom.
#include "database/charts/CChartAxis.h"
#include "database/charts/CChartSeries.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

struct TickCase {
    double min, max;
    double wantMin, wantMax;
    int decimals;
    std::vector<double> ticks;
};

TEST(ChartTicks, KnownRanges)
{
    const double step01 = static_cast<double>(0.1f); // the rule's steps are single precision
    std::vector<double> fourAndHalf, zeroToOne;
    for (int j = 0; j < 10; ++j) {
        // The first tick is the first multiple of the step at or above 4.5.
        fourAndHalf.push_back((45 + j) * step01);
        zeroToOne.push_back(j * step01);
    }
    const double step001 = static_cast<double>(0.01f);
    std::vector<double> onesAboveAMillion;
    for (int j = 0; j < 7; ++j)
        onesAboveAMillion.push_back((1000000 + j) * (step01 * 10));
    const double step5e5 = static_cast<double>(1.0f / 10000.0f) * 0.5;
    const TickCase cases[] = {
        // An empty range opens by 0.5 each way; the eleventh tick lies above 5.5.
        {5, 5, 4.5, 5.5, 1, fourAndHalf},
        {0, 1, 0, 1, 1, zeroToOne},
        // ln(1000)/ln(10) with ln(10) in single precision is just below 3: step 200.
        {0, 1000, 0, 1000, 0, {0, 200, 400, 600, 800, 1000}},
        {0, 0.05, 0, 0.05, 2, {0, step001, 2 * step001, 3 * step001, 4 * step001, 5 * step001}},
        {0, 0.0002, 0, 0.0002, 3, {0, step5e5, 2 * step5e5, 3 * step5e5, 4 * step5e5}},
        // A reversed range is put the right way round.
        {12.1, -7.3, -7.3, 12.1, 0, {-6, -4, -2, 0, 2, 4, 6, 8, 10, 12}},
        {-250, -30, -250, -30, 0, {-250, -225, -200, -175, -150, -125, -100, -75, -50}},
        // The step 1 is 10 x 0.1 in single precision, a little above 1: the
        // ticks run a hair above the integers and the last one falls outside.
        {1e6, 1e6 + 7, 1e6, 1e6 + 7, 0, onesAboveAMillion},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "]");
        double lo = c.min, hi = c.max;
        std::vector<double> ticks;
        int decimals = -1;
        CChartAxis::ComputeTicks(lo, hi, ticks, decimals);
        EXPECT_DOUBLE_EQ(lo, c.wantMin);
        EXPECT_DOUBLE_EQ(hi, c.wantMax);
        EXPECT_EQ(decimals, c.decimals);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9 * std::max(1.0, std::fabs(c.ticks[i]))) << i;
    }
}

TEST(ChartTicks, LabelsFollowTheDecimals)
{
    CChartAxis axis;
    axis.SetRect(QRect(0, 0, 400, 20));
    axis.SetRange(0, 0.0002, CChartAxis::Horizontal);
    EXPECT_EQ(axis.LabelFormat(), QStringLiteral("%.3f"));
    for (double v : axis.Ticks())
        EXPECT_EQ(axis.FormatLabel(v), QStringLiteral("0.000"));
    axis.SetRange(-1, 1, CChartAxis::Horizontal);
    EXPECT_EQ(axis.LabelFormat(), QStringLiteral("%.1f"));
    // A zero tick that arithmetic left as -1e-17 does not read "-0.0".
    EXPECT_EQ(axis.FormatLabel(-1e-17), QStringLiteral("0.0"));
    EXPECT_EQ(axis.FormatLabel(-0.25), QStringLiteral("-0.2")); // printf rounds ties to even
    // Huge values keep labels narrow.
    EXPECT_EQ(axis.FormatLabel(-2.5e300), QStringLiteral("-2.5e+300"));
}

TEST(ChartTicks, UnsetOrNonFiniteEndsChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, double> cases[] = {
        {kChartUnsetMin, 5}, {0, kChartUnsetMax}, {nan, 1}, {0, inf}, {-inf, inf}};
    for (const auto& [a, b] : cases) {
        double lo = a, hi = b;
        std::vector<double> ticks{42};
        int decimals = 7;
        CChartAxis::ComputeTicks(lo, hi, ticks, decimals);
        EXPECT_EQ(ticks, std::vector<double>{42});
        EXPECT_EQ(decimals, 7);
    }
}

// Every range, from tiny to huge and far from zero, gets 2 to 10 ascending
// ticks inside it, a step of the 1-2-2.5-5 series, and finite values.
TEST(ChartTicks, AnyRangeGivesFewOrderedTicksOnANiceStep)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> exponent(-12, 30);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<std::pair<double, double>> ranges = {
        {-1e300, 1e300}, {-1.7e308, 1.7e308}, {1e20, 1e20}, {-3e38, 3e38}, {1e-300, 2e-300}};
    for (int i = 0; i < 2000; ++i) {
        const double width = std::pow(10.0, exponent(random));
        const double centre = unit(random) * std::pow(10.0, exponent(random) / 3);
        ranges.emplace_back(centre - width / 2, centre + width / 2);
    }
    for (const auto& [a, b] : ranges) {
        SCOPED_TRACE(testing::Message() << "[" << a << ", " << b << "]");
        double lo = a, hi = b;
        std::vector<double> ticks;
        int decimals = -1;
        CChartAxis::ComputeTicks(lo, hi, ticks, decimals);
        ASSERT_TRUE(std::isfinite(lo) && std::isfinite(hi));
        ASSERT_LT(lo, hi);
        ASSERT_GE(ticks.size(), 1u);
        ASSERT_LE(ticks.size(), 10u);
        EXPECT_GE(ticks.front(), lo);
        EXPECT_LE(ticks.back(), hi);
        if (ticks.size() < 2 || hi - lo < std::fabs(lo) * 1e-9)
            continue; // steps below the values' resolution
        const double step = ticks[1] - ticks[0];
        ASSERT_GT(step, 0);
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        const bool nice = std::fabs(mantissa - 1) < 1e-4 || std::fabs(mantissa - 2) < 1e-4 ||
                          std::fabs(mantissa - 2.5) < 1e-4 || std::fabs(mantissa - 5) < 1e-4 ||
                          std::fabs(mantissa - 10) < 1e-3;
        EXPECT_TRUE(nice) << "step " << step;
        EXPECT_GE(ticks.size(), 2u);
    }
}

TEST(ChartAxis, RangeAndScale)
{
    CChartAxis axis;
    // No strip yet: the range is stored but there is no scale.
    EXPECT_EQ(axis.SetRange(2, 12, CChartAxis::Horizontal), 0.0);
    EXPECT_EQ(axis.Minimum(), 2);
    EXPECT_EQ(axis.Maximum(), 12);
    axis.SetRect(QRect(50, 0, 400, 20));
    EXPECT_DOUBLE_EQ(axis.Scale(), 40.0);
    EXPECT_DOUBLE_EQ(axis.SetRange(2, 12, CChartAxis::Horizontal), 10.0);

    // Unset and non-finite ends fall back to [0, 1].
    for (auto [a, b] : {std::pair{kChartUnsetMin, kChartUnsetMax},
                        std::pair{std::nan(""), 3.0},
                        std::pair{1.0, std::numeric_limits<double>::infinity()}}) {
        EXPECT_DOUBLE_EQ(axis.SetRange(a, b, CChartAxis::Horizontal), 1.0);
        EXPECT_EQ(axis.Minimum(), 0);
        EXPECT_EQ(axis.Maximum(), 1);
    }
    // Values so large that 0.5 is lost still get a range of their own.
    axis.SetRange(1e20, 1e20, CChartAxis::Vertical);
    EXPECT_LT(axis.Minimum(), axis.Maximum());
    EXPECT_TRUE(std::isfinite(axis.Scale()));
}

struct ZoomCase {
    int orientation;
    QRect strip;
    double min, max;
    int ox, oy;
    double zoom;
    double wantVisMin, wantVisMax;
};

TEST(ChartAxis, ZoomAndPanSetTheVisibleRange)
{
    const ZoomCase cases[] = {
        {CChartAxis::Horizontal, QRect(0, 0, 400, 20), 0, 100, 0, 0, 1, 0, 100},
        {CChartAxis::Horizontal, QRect(0, 0, 400, 20), 0, 100, 100, 999, 2, 12.5, 62.5},
        {CChartAxis::Horizontal, QRect(30, 0, 400, 20), -50, 50, 400, 0, 2, 0, 50},
        // The Y offset runs down from the top of the full range.
        {CChartAxis::Vertical, QRect(0, 0, 30, 200), 0, 10, 999, 0, 2, 5, 10},
        {CChartAxis::Vertical, QRect(0, 0, 30, 200), 0, 10, 0, 50, 2, 3.75, 8.75},
        {CChartAxis::Vertical, QRect(0, 0, 30, 200), 0, 10, 0, 200, 2, 0, 5},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " " << c.ox << "," << c.oy << " x" << c.zoom);
        CChartAxis axis;
        axis.SetRect(c.strip);
        axis.SetRange(c.min, c.max, c.orientation);
        axis.ApplyZoom(c.ox, c.oy, c.zoom);
        EXPECT_DOUBLE_EQ(axis.VisibleMinimum(), c.wantVisMin);
        EXPECT_DOUBLE_EQ(axis.VisibleMaximum(), c.wantVisMax);
        const int extent = c.orientation == CChartAxis::Horizontal ? c.strip.width() : c.strip.height();
        EXPECT_DOUBLE_EQ(axis.VisibleScale(), extent / (c.wantVisMax - c.wantVisMin));
        // Both ways: a value's device position maps back to the value.
        if (c.orientation == CChartAxis::Horizontal) {
            for (double v : {c.wantVisMin, (c.wantVisMin + c.wantVisMax) / 2, c.wantVisMax})
                EXPECT_NEAR(axis.PixelToValue(axis.ValueToPixel(v)), v, 1e-9);
            EXPECT_DOUBLE_EQ(axis.ValueToPixel(c.wantVisMin), c.strip.x());
            EXPECT_DOUBLE_EQ(axis.ValueToPixel(c.wantVisMax), c.strip.x() + c.strip.width());
        } else {
            EXPECT_DOUBLE_EQ(axis.ValueToPixel(c.wantVisMin), c.strip.y() + c.strip.height());
            EXPECT_DOUBLE_EQ(axis.ValueToPixel(c.wantVisMax), c.strip.y());
        }
    }
}

TEST(ChartAxis, ZoomWithoutARangeOrScaleChangesNothing)
{
    CChartAxis axis;
    axis.SetRect(QRect(0, 0, 100, 10));
    axis.ApplyZoom(10, 10, 2); // unset range
    EXPECT_EQ(axis.VisibleMinimum(), kChartUnsetMin);
    axis.SetRange(0, 10, CChartAxis::Horizontal);
    axis.ApplyZoom(10, 10, 0);
    axis.ApplyZoom(10, 10, std::nan(""));
    EXPECT_EQ(axis.VisibleMinimum(), 0);
    EXPECT_EQ(axis.VisibleMaximum(), 10);
}

TEST(ChartSeries, ValueToPixelAndBack)
{
    CChartAxis x, y;
    x.SetRect(QRect(40, 200, 500, 20));
    x.SetRange(0, 1000, CChartAxis::Horizontal);
    x.ApplyZoom(0, 0, 1);
    y.SetRect(QRect(10, 20, 30, 180));
    y.SetRange(-10, 80, CChartAxis::Vertical);
    y.ApplyZoom(0, 0, 1);
    CChartSeries s;
    EXPECT_EQ(s.XToPixel(5), -1); // no axes yet
    EXPECT_EQ(s.YToPixel(5), -1);
    s.SetXAxis(&x);
    s.SetYAxis(&y);
    EXPECT_DOUBLE_EQ(s.XToPixel(0), 40);
    EXPECT_DOUBLE_EQ(s.XToPixel(1000), 540);
    EXPECT_DOUBLE_EQ(s.YToPixel(-10), 200);
    EXPECT_DOUBLE_EQ(s.YToPixel(80), 20);
    EXPECT_NEAR(x.PixelToValue(s.XToPixel(317.25)), 317.25, 1e-9);
    for (double missing : {kChartNull, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(s.XToPixel(missing), -1);
        EXPECT_EQ(s.YToPixel(missing), -1);
    }
    s.AddPoint(500, 35);
    EXPECT_EQ(s.PointToPixel(0), QPointF(290, 110));
    EXPECT_EQ(s.PointToPixel(1), QPointF(-1, -1));
    EXPECT_EQ(s.GetPoint(7).x, 0);
}

TEST(ChartSeries, LogOfBase)
{
    const struct {
        double v, base, want;
    } cases[] = {{100, 10, 2}, {0.01, 10, -2}, {-100, 10, -2}, {0, 10, 0}, {8, 2, 3}, {7, 1, 7}};
    for (const auto& c : cases)
        EXPECT_NEAR(LogOfBase(c.v, c.base), c.want, 1e-12) << c.v << " base " << c.base;
}

TEST(ChartSeries, LogScaleLeavesOutValuesAtOrBelowZero)
{
    CChartAxis x, y;
    x.SetRect(QRect(0, 100, 100, 20));
    y.SetRect(QRect(0, 0, 20, 100));
    CChartSeries s;
    s.SetXAxis(&x);
    s.SetYAxis(&y);
    s.SetLogScale(1);
    for (auto [px, py] : {std::pair{0.0, 1.0}, {1.0, 10.0}, {2.0, 0.0}, {3.0, kChartNull},
                          {4.0, -5.0}, {5.0, 100.0}})
        s.AddPoint(px, py);
    s.UpdateYRange(true);
    ASSERT_EQ(s.LogPoints().size(), 4u); // 1, 10, the null, 100
    EXPECT_EQ(s.LogPoints()[2].y, kChartNull);
    EXPECT_DOUBLE_EQ(y.Minimum(), 0);
    EXPECT_DOUBLE_EQ(y.Maximum(), 2);
    x.SetRange(0, 5, CChartAxis::Horizontal);
    x.ApplyZoom(0, 0, 1);
    y.ApplyZoom(0, 0, 1);
    // 1, 10 and 100 sit at 0, 1 and 2 on the axis.
    EXPECT_DOUBLE_EQ(s.PointToPixel(0).y(), y.ValueToPixel(0));
    EXPECT_DOUBLE_EQ(s.PointToPixel(1).y(), y.ValueToPixel(1));
    EXPECT_DOUBLE_EQ(s.PointToPixel(5).y(), y.ValueToPixel(2));

    // Without reset the axis' present range stays inside the new one.
    CChartSeries t;
    t.SetXAxis(&x);
    t.SetYAxis(&y);
    t.AddPoint(0, 1.5);
    t.UpdateYRange(false);
    EXPECT_DOUBLE_EQ(y.Minimum(), 0);
    EXPECT_DOUBLE_EQ(y.Maximum(), 2);
}

TEST(ChartSeries, XRangeSkipsMissingValues)
{
    CChartSeries s;
    double lo = 0, hi = 0;
    s.GetXRange(0, 10, lo, hi);
    EXPECT_EQ(lo, kChartUnsetMin);
    EXPECT_EQ(hi, kChartUnsetMax);
    for (double x : {5.0, kChartNull, -2.0, std::nan(""), 9.0, 30.0})
        s.AddPoint(x, 1);
    s.GetXRange(0, 4, lo, hi);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 9);
    s.GetXRange(2, 1000, lo, hi); // the last index is clipped to the points
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 30);
    s.GetXRange(1, 1, lo, hi);
    EXPECT_EQ(lo, kChartUnsetMin);
}

} // namespace

namespace {

// Dark pixels in a column band of an image.
int DarkIn(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

// A tick and its label are drawn only where the tick lies inside the strip:
// the last tick of [0, 1000] falls on the strip's right edge, just outside.
TEST(ChartAxis, TicksOutsideTheStripAreNotDrawn)
{
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    CChartAxis axis;
    const QRect strip(50, 10, 250, 30);
    axis.SetRect(strip);
    axis.SetRange(0, 1000, CChartAxis::Horizontal);
    axis.ApplyZoom(0, 0, 1);
    ASSERT_EQ(axis.Ticks().back(), 1000);
    QPainter painter(&image);
    axis.Draw(painter, 1);
    painter.end();
    const int x800 = 50 + 200, x1000 = 50 + 250;
    // Tick marks just below the axis line.
    EXPECT_EQ(DarkIn(image, QRect(x800, 12, 1, 3)), 3);
    EXPECT_EQ(DarkIn(image, QRect(x1000, 12, 1, 3)), 0);
    // Labels centred under the ticks: "800" is there, "1000" is not.
    EXPECT_GT(DarkIn(image, QRect(x800 - 10, 15, 21, 20)), 5);
    EXPECT_EQ(DarkIn(image, QRect(x1000 - 3, 15, 40, 30)), 0);

    // A vertical axis likewise, left of the plot: ticks and labels right-aligned.
    QImage column(100, 260, QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::white);
    CChartAxis y;
    y.SetRect(QRect(10, 20, 60, 200));
    y.SetRange(0, 10, CChartAxis::Vertical);
    y.ApplyZoom(0, 0, 1);
    QPainter p2(&column);
    y.Draw(p2, 1);
    p2.end();
    // The axis line runs along the strip's right edge.
    EXPECT_EQ(DarkIn(column, QRect(70, 30, 1, 100)), 100);
    // A tick runs from x = 65 to 69 (the step is a hair above 1, so the
    // tick of 5 lies a hair above y = 120 and is drawn on row 119).
    ASSERT_GE(y.Ticks().size(), 6u);
    const int row = static_cast<int>(220 - y.Ticks()[5] * y.VisibleScale());
    EXPECT_EQ(row, 119);
    EXPECT_EQ(DarkIn(column, QRect(65, row, 5, 1)), 5);
    EXPECT_EQ(DarkIn(column, QRect(71, row, 5, 1)), 0); // nothing on the plot side
}

} // namespace
