// Drawing the curves: the per-column reduction draws what every segment
// draws, missing values leave gaps or are joined over, and no input makes
// the chart crash or draw nonsense.
#include "ChartTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using charttest::Chart;
using charttest::CountColour;

namespace {

// Pixels where the two pictures differ by more than `tolerance` in a channel.
int PictureDifferences(const QImage& a, const QImage& b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x]))});
            n += d > tolerance ? 1 : 0;
        }
    }
    return n;
}

// Pixels showing ink (far from the background) in one picture where the
// other shows none within `reach` pixels left or right: what a reduction that
// loses or invents part of a line shows. Antialiasing spreads a line over
// the neighbouring column by how far inside its column each segment lies,
// so pictures are compared with a reach of one pixel.
int InkMismatches(const QImage& a, const QImage& b, const QRect& plot, int reach = 0)
{
    auto ink = [](QRgb p) {
        return std::max({std::abs(qRed(p) - 240), std::abs(qGreen(p) - 240), std::abs(qBlue(p) - 240)});
    };
    int n = 0;
    for (int y = plot.top() + 1; y < plot.bottom(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = plot.left() + 1 + reach; x < plot.right() - reach; ++x) {
            int nearP = 0, nearQ = 0;
            for (int dx = -reach; dx <= reach; ++dx) {
                nearP = std::max(nearP, ink(p[x + dx]));
                nearQ = std::max(nearQ, ink(q[x + dx]));
            }
            const bool bad = (ink(p[x]) > 120 && nearQ < 8) || (ink(q[x]) > 120 && nearP < 8);
            n += bad ? 1 : 0;
        }
    }
    return n;
}

enum class CurveShape { NoisyProfile, BackAndForth, GapsJoined, GapsBroken, WidePen, Spikes };

std::vector<CChartData> MakeCurvePoints(CurveShape shape, int count)
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<CChartData> pts;
    double walk = 0;
    for (int i = 0; i < count; ++i) {
        walk += noise(random) * 0.2;
        double x = i;
        double y = 20 * std::sin(i * 0.0007) + walk + 4 * noise(random);
        if (shape == CurveShape::BackAndForth)
            x = (i % 2000 < 1000 ? i % 1000 : 1000 - i % 1000) + i / 2000 * 37.0;
        if ((shape == CurveShape::GapsJoined || shape == CurveShape::GapsBroken) && i % 3001 < 40)
            y = i % 2 ? kChartNull : std::numeric_limits<double>::quiet_NaN();
        if (shape == CurveShape::Spikes && i % 997 == 0)
            y = (i % 2 ? 1 : -1) * 400.0;
        pts.push_back({x, y});
    }
    return pts;
}

TEST(ChartDraw, ReducedCurveDrawsWhatEverySegmentDraws)
{
    const struct {
        CurveShape shape;
        const char* name;
    } shapes[] = {{CurveShape::NoisyProfile, "noisy"},   {CurveShape::BackAndForth, "back and forth"},
                  {CurveShape::GapsJoined, "gaps joined"}, {CurveShape::GapsBroken, "gaps broken"},
                  {CurveShape::WidePen, "wide pen"},     {CurveShape::Spikes, "spikes"}};
    const QSize sizes[] = {{300, 200}, {640, 240}, {1111, 333}};
    for (const auto& sh : shapes) {
        for (const QSize& size : sizes) {
            for (bool smooth : {false, true}) {
                SCOPED_TRACE(testing::Message() << sh.name << " " << size.width() << "x"
                                                << size.height() << (smooth ? " smooth" : " aliased"));
                Chart chart;
                chart.ctrl.SetSmoothing(smooth);
                CChartSeries* s = chart.Add(MakeCurvePoints(sh.shape, 30000), Qt::darkBlue);
                s->SetBreakAtNull(sh.shape == CurveShape::GapsBroken ? 1 : 0);
                s->SetWidth(sh.shape == CurveShape::WidePen ? 3 : 1);
                chart.FitRanges();
                chart.Draw(size); // settles the label sizes
                const QImage reduced = chart.Draw(size);
                const std::size_t drawn = s->PreparedLine().points.size();
                const QImage full = chart.Draw(size, true);
                const QRect plot = chart.ctrl.PlotRect();
                // The reduction really reduces: a few points per column.
                if (sh.shape != CurveShape::BackAndForth) {
                    EXPECT_LT(drawn, static_cast<std::size_t>(5 * plot.width()));
                }
                // Smooth (the default): every strongly inked pixel of one picture
                // has ink at most a column away in the other.
                // Aliased: the painter rounds the x of a dropped point near a column
                // edge into the neighbouring column now and then, and leaves out the
                // end pixel of a segment, so the tip of a column's run may move by a
                // pixel here and there.
                if (smooth) {
                    EXPECT_EQ(InkMismatches(reduced, full, plot, 1), 0);
                } else {
                    EXPECT_LE(InkMismatches(reduced, full, plot, 1), 4 + plot.width() / 50);
                    EXPECT_LE(PictureDifferences(reduced, full, 0), plot.width() / 2);
                }
            }
        }
    }
}

// On a double-density image the columns are the image's pixels, not the
// chart's units.
TEST(ChartDraw, ReductionFollowsThePixelDensity)
{
    const QSize size(400, 200);
    Chart chart;
    CChartSeries* s = chart.Add(MakeCurvePoints(CurveShape::NoisyProfile, 30000), Qt::darkBlue);
    chart.FitRanges();
    chart.Draw(size, false, 2);
    const QImage reduced = chart.Draw(size, false, 2);
    const std::size_t drawn = s->PreparedLine().points.size();
    const QImage full = chart.Draw(size, true, 2);
    const QRect plot = chart.ctrl.PlotRect();
    const QRect devicePlot(plot.topLeft() * 2, plot.size() * 2);
    EXPECT_GT(drawn, static_cast<std::size_t>(5 * plot.width()));
    EXPECT_LT(drawn, static_cast<std::size_t>(10 * plot.width()));
    EXPECT_EQ(InkMismatches(reduced, full, devicePlot, 1), 0);
}

// The comparison above would see a reduction that lost points: keeping one
// point in ten of the same curve changes the picture.
TEST(ChartDraw, ComparisonSeesALossyReduction)
{
    const QSize size(640, 240);
    Chart chart;
    chart.ctrl.SetSmoothing(false);
    std::vector<CChartData> pts = MakeCurvePoints(CurveShape::NoisyProfile, 60000);
    CChartSeries* s = chart.Add(pts, Qt::darkBlue);
    chart.FitRanges();
    chart.Draw(size);
    const QImage full = chart.Draw(size, true);
    std::vector<CChartData> thinned;
    for (std::size_t i = 0; i < pts.size(); i += 10)
        thinned.push_back(pts[i]);
    s->SetPoints(thinned);
    const QImage lossy = chart.Draw(size, true);
    EXPECT_GT(InkMismatches(lossy, full, chart.ctrl.PlotRect()), 50);
    chart.ctrl.SetSmoothing(true);
    s->SetPoints(pts);
    chart.Draw(size);
    const QImage smoothFull = chart.Draw(size, true);
    s->SetPoints(thinned);
    EXPECT_GT(InkMismatches(chart.Draw(size, true), smoothFull, chart.ctrl.PlotRect(), 1), 50);
}

TEST(ChartDraw, MissingValuesBreakOrJoinTheLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double missing : {kChartNull, nan}) {
        for (int breakAtNull : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "missing " << missing << " break " << breakAtNull);
            Chart chart;
            chart.ctrl.SetSmoothing(false);
            std::vector<CChartData> pts;
            for (int i = 0; i <= 10; ++i)
                pts.push_back({double(i), i == 5 ? missing : i == 0 ? 0.0 : i == 10 ? 4.0 : 2.0});
            CChartSeries* s = chart.Add(pts, Qt::red);
            s->SetBreakAtNull(breakAtNull);
            chart.FitRanges();
            chart.Draw({400, 200});
            const QImage image = chart.Draw({400, 200});
            EXPECT_EQ(s->PreparedLine().pieceEnds.size(), breakAtNull ? 2u : 1u);
            // Between x = 4 and x = 6 is a line only when the gap is joined.
            const int x4 = int(s->XToPixel(4)), x6 = int(s->XToPixel(6));
            const QRect plot = chart.ctrl.PlotRect();
            const int red = CountColour(
                image, QRect(QPoint(x4 + 2, plot.top() + 1), QPoint(x6 - 2, plot.bottom() - 1)),
                qRgb(255, 0, 0));
            if (breakAtNull)
                EXPECT_EQ(red, 0);
            else
                EXPECT_GT(red, x6 - x4 - 4);
        }
    }
}

TEST(ChartDraw, LonePointBetweenNullsHasNoLineButItsSymbol)
{
    Chart chart;
    chart.ctrl.SetSmoothing(false);
    CChartSeries* s = chart.Add({{0, 0}, {1, 5}, {2, kChartNull}, {3, 8}, {4, kChartNull}, {5, 2}, {6, 1}},
                                Qt::red);
    s->SetBreakAtNull(1);
    s->SetShowSymbols(1);
    s->SetSymbol(CChartSeries::Square);
    s->SetSymbolSize(4);
    chart.FitRanges();
    chart.Draw({300, 200});
    const QImage image = chart.Draw({300, 200});
    EXPECT_EQ(s->PreparedLine().pieceEnds.size(), 2u);
    EXPECT_EQ(s->PreparedLine().points.size(), 4u);
    const QPointF lone = s->PointToPixel(3);
    // The symbol, red fading to white, fills a square around the lone point.
    int symbol = 0;
    for (int y = int(lone.y()) - 5; y <= int(lone.y()) + 5; ++y)
        for (int x = int(lone.x()) - 5; x <= int(lone.x()) + 5; ++x) {
            const QRgb p = image.pixel(x, y);
            symbol += qRed(p) == 255 && qGreen(p) == qBlue(p) && qGreen(p) < 235 ? 1 : 0;
        }
    EXPECT_GT(symbol, 30);
}

// Inputs that must neither crash nor draw outside the plot; whatever they
// draw stays inside the frame, and the frame and title are always there.
TEST(ChartDraw, DegenerateInputsDrawSensibly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<CChartData> points;
        bool expectLine;
    };
    std::vector<CChartData> many(20000, CChartData{3, 3}); // 20000 points on one spot
    std::vector<CChartData> huge;
    for (int i = 0; i < 100; ++i)
        huge.push_back({i * 1e298, (i - 50) * 2e298});
    const Case cases[] = {
        {"empty", {}, false},
        {"one point", {{1, 1}}, false},
        {"constant", {{0, 5}, {1, 5}, {2, 5}, {3, 5}}, true},
        {"vertical", {{2, 0}, {2, 1}, {2, 9}}, true},
        {"all null", {{kChartNull, 1}, {2, kChartNull}, {nan, nan}}, false},
        {"infinities", {{0, inf}, {1, -inf}, {inf, 3}, {2, 1}, {3, 2}}, true},
        {"huge range", huge, true},
        {"unsorted x", {{5, 1}, {1, 2}, {9, 0}, {3, 3}}, true},
        {"one spot", many, false},
        {"null sentinels as data", {{kChartUnsetMin, 1}, {kChartUnsetMax, 2}}, true},
    };
    for (const Case& c : cases) {
        for (int log : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << (log ? " log" : ""));
            Chart chart;
            chart.ctrl.SetSmoothing(false);
            chart.ctrl.SetTitle(QStringLiteral("T"));
            CChartSeries* s = chart.Add(c.points, Qt::red);
            s->SetLogScale(log);
            s->SetShowSymbols(1);
            // Axes in black, so that red outside the plot could only be the curve.
            chart.x->SetColour(Qt::black);
            chart.y->SetColour(Qt::black);
            chart.FitRanges();
            chart.Draw({320, 200});
            const QImage image = chart.Draw({320, 200});
            const QRect plot = chart.ctrl.PlotRect();
            ASSERT_GT(plot.width(), 0);
            ASSERT_GT(plot.height(), 0);
            EXPECT_TRUE(std::isfinite(chart.y->VisibleMinimum()) && std::isfinite(chart.y->VisibleMaximum()));
            EXPECT_LT(chart.y->VisibleMinimum(), chart.y->VisibleMaximum());
            // The frame's top edge (a curve touching its maximum may cross it).
            EXPECT_GT(CountColour(image, QRect(plot.left(), plot.top(), plot.width(), 1), qRgb(192, 192, 192)),
                      plot.width() / 2);
            // No curve colour outside the plot (the legend's sample line aside).
            const QRect legendArea(plot.right() + 1, 0, 320, 200);
            int outside = CountColour(image, image.rect(), qRgb(255, 0, 0)) -
                          CountColour(image, plot.adjusted(-1, -1, 1, 1), qRgb(255, 0, 0)) -
                          CountColour(image, legendArea, qRgb(255, 0, 0));
            EXPECT_EQ(outside, 0);
            if (c.expectLine && !log) {
                EXPECT_GT(CountColour(image, plot, qRgb(255, 0, 0)), 2);
            }
        }
    }
}

TEST(ChartDraw, ConstantCurveRunsThroughTheMiddle)
{
    Chart chart;
    chart.ctrl.SetSmoothing(false);
    chart.Add({{0, 5}, {10, 5}}, Qt::red);
    chart.FitRanges();
    chart.Draw({300, 200});
    const QImage image = chart.Draw({300, 200});
    EXPECT_DOUBLE_EQ(chart.y->Minimum(), 4.5);
    EXPECT_DOUBLE_EQ(chart.y->Maximum(), 5.5);
    const QRect plot = chart.ctrl.PlotRect();
    const int mid = plot.top() + plot.height() / 2;
    EXPECT_GT(CountColour(image, QRect(plot.left(), mid - 1, plot.width(), 3), qRgb(255, 0, 0)),
              plot.width() - 4);
}

} // namespace
