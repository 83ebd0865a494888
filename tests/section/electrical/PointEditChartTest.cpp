// The point-edit chart: its tick and label rules, the extent of a loaded
// curve (with the empty and one-decade axes), the cache, and the mouse:
// picking, dropping, panning and zooming, on an offscreen widget of a fixed
// size, driven through synthetic events.
#include "section/electrical/CSecChartPointEdit.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using zr::section::CSecChartPointEdit;
using zr::section::LogMinorValues;
using zr::section::LogToBase;
using zr::section::MakeTicks;
using zr::section::PointEditTickLabel;

namespace {

constexpr double kNull = ZR_NULL_VALUE;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- ticks and labels ----------------------------------------------------

TEST(PointEditTicks, LinearTicksTakeTheFirstStepGivingTenDivisionsAtMost)
{
    // `wantLo` and `wantHi` are the bounds after the call, because MakeTicks may widen the ones it
    // is given.
    struct Case {
        double lo, hi;
        double wantLo, wantHi;
        std::vector<double> ticks;
    };
    // Ticks are multiples of the step that lie within the bounds, and the bounds are not rounded
    // to them. From 0.013 to 0.05 the step is 0.005, so the ticks run from 0.015 to 0.05. Near
    // 1e17 neighbouring doubles are 16 apart and adding 0.5 changes nothing, so the bounds move by
    // 1e17 / 1e9 = 1e8 instead.
    const Case cases[] = {
        {0.0, 10.0, 0.0, 10.0, {0, 2, 4, 6, 8, 10}},
        // A step of 2.5 tenths; the first tick is the first multiple above lo.
        {-0.3, 1.7, -0.3, 1.7, {-0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5}},
        {0.013, 0.05, 0.013, 0.05, {0.015, 0.02, 0.025, 0.03, 0.035, 0.04, 0.045, 0.05}},
        {1200.0, 9800.0, 1200.0, 9800.0, {2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}},
        {-2.0, 150.0, -2.0, 150.0, {0, 20, 40, 60, 80, 100, 120, 140}},
        // Equal bounds are widened by 0.5 on each side first.
        {5.0, 5.0, 4.5, 5.5, {4.6, 4.8, 5.0, 5.2, 5.4}},
        // ... or by a billionth where 0.5 is below the values' precision.
        {1e17, 1e17, 1e17 - 1e8, 1e17 + 1e8,
         {1e17 - 1e8, 1e17 - 7.5e7, 1e17 - 5e7, 1e17 - 2.5e7, 1e17, 1e17 + 2.5e7, 1e17 + 5e7, 1e17 + 7.5e7, 1e17 + 1e8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
        double lo = c.lo, hi = c.hi;
        // The old entry must disappear: MakeTicks replaces the vector's contents and does not
        // append to them.
        std::vector<double> ticks{99.0};
        MakeTicks(lo, hi, ticks);
        EXPECT_DOUBLE_EQ(lo, c.wantLo);
        EXPECT_DOUBLE_EQ(hi, c.wantHi);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        // The tolerance is 1e-9 for values up to 1 and relative above that, for instance 8e-6 at
        // 8000. A purely relative one would be 0 for the tick at 0.
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9 * std::max(1.0, std::abs(c.ticks[i])));
    }
}

TEST(PointEditTicks, AnUnusableRangeGivesNoTicksAndKeepsItsBounds)
{
    const double empty = CSecChartPointEdit::kEmptyMin;
    const double emptyMax = CSecChartPointEdit::kEmptyMax;
    // One empty bound is enough to make the range unusable. So is a NaN, a lower bound above the
    // upper one, or an infinite range.
    const double cases[][2] = {{empty, emptyMax}, {empty, 3.0}, {1.0, emptyMax}, {kNaN, 1.0}, {2.0, 1.0},
                               {-INFINITY, INFINITY}};
    for (const auto& c : cases) {
        double lo = c[0], hi = c[1];
        std::vector<double> ticks{1.0};
        MakeTicks(lo, hi, ticks);
        EXPECT_TRUE(ticks.empty()) << c[0] << " " << c[1];
        // NaN is not equal to itself, so an unchanged NaN bound needs its own test. The upper
        // bounds in the table are never NaN and can be compared directly.
        EXPECT_TRUE(lo == c[0] || (std::isnan(lo) && std::isnan(c[0])));
        EXPECT_EQ(hi, c[1]);
    }
}

TEST(PointEditTicks, LabelsDropTrailingZerosThenThePoint)
{
    // Zeros are dropped only after the decimal point, so 100 keeps its own. Values too small for
    // the decimals shown become "0" without a minus sign, and 0.1 + 0.2, which is not exactly 0.3
    // in binary, still reads "0.3".
    const struct {
        double value;
        const char* text;
    } cases[] = {{100.0, "100"}, {0.01, "0.01"}, {-2.5, "-2.5"}, {0.0, "0"}, {1234.5678, "1234.5678"},
                 {10.0, "10"}, {-1e-17, "0"}, {1e-7, "0"}, {0.1 + 0.2, "0.3"}};
    for (const auto& c : cases)
        EXPECT_EQ(PointEditTickLabel(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(PointEditTicks, LogarithmToABase)
{
    // `result` is what `v` holds after the call. On failure that is the value passed in, so -3
    // stays -3 and a caller must look at the return value to know whether it has a logarithm.
    const struct {
        double v, base;
        bool ok;
        double result;
    } cases[] = {
        {100.0, 10.0, true, 2.0}, {8.0, 2.0, true, 3.0}, {0.01, 10.0, true, -2.0},
        {5.0, 1.0, true, 5.0},    // base 1 leaves the value
        {0.0, 10.0, false, 0.0},  {-3.0, 10.0, false, -3.0}, {kNaN, 10.0, false, kNaN},
        {10.0, -10.0, false, 10.0}, // no logarithm to a negative base
    };
    for (const auto& c : cases) {
        double v = c.v;
        EXPECT_EQ(LogToBase(v, c.base), c.ok) << c.v << " base " << c.base;
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(v));
        else
            EXPECT_NEAR(v, c.result, 1e-12);
    }
}

TEST(PointEditTicks, MinorLinesAreTenthsOfTheStepBetweenTwoPowers)
{
    // t0 and t1 are exponents, while the results are values on the axis. For 2 and 3 in base 10
    // the powers are 100 and 1000, a tenth of the difference is 90, and the nine lines run from
    // 190 to 910. Equal exponents leave no gap and give no lines.
    const struct {
        double t0, t1, base;
        std::vector<double> values;
    } cases[] = {
        {0, 1, 10, {1.9, 2.8, 3.7, 4.6, 5.5, 6.4, 7.3, 8.2, 9.1}},
        {2, 3, 10, {190, 280, 370, 460, 550, 640, 730, 820, 910}},
        {0, 1, 2, {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9}},
        {1, 1, 10, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = LogMinorValues(c.t0, c.t1, c.base);
        ASSERT_EQ(got.size(), c.values.size()) << c.t0 << " " << c.t1;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 1e-9 * c.values[i]);
    }
}

// ---- the widget on a small database ---------------------------------------

constexpr int kPoints = 5;
// The one point SetValues writes to. The other points of the line keep their missing samples,
// which the cache test relies on.
constexpr int kPoint = 2;
// The plot rectangle and the scales follow from the widget's size, so it is fixed for the pixel
// checks.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Holds a database with one line of five points and two arrays of four elements, and a chart
// widget that is never shown. Load writes the samples, sets the scale of both axes, loads the
// curve and renders. The chart caches curves by line and point, so a test that loads new values
// for kPoint must clear `m_vecCurves` first, or it sees the old ones.
class PointEditChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.AddChannel("Fid", ZR_STYLE_NUMERIC);
        // The call fills `xChannels` with the columns of the new array's elements, and the chart
        // and SetValues use these as indices.
        ASSERT_TRUE(db.AddArrayChannel("AB2", 4, 0, xChannels));
        ASSERT_TRUE(db.AddArrayChannel("Rho", 4, 0, yChannels));
        line = db.AddLine(kPoints, "L", "10");
        ASSERT_GE(line, 0);
        chart.resize(kWidth, kHeight);
        chart.m_arrXChannel = xChannels;
        chart.m_arrYChannel = yChannels;
    }

    // Writes the values of the X and Y channels at kPoint.
    void SetValues(const std::vector<double>& xs, const std::vector<double>& ys)
    {
        // Values are matched to channels by position, so neither vector may be longer than the
        // four channels of its array.
        ZrLine* l = db.GetLine(line);
        for (std::size_t k = 0; k < xs.size(); ++k)
            l->GetChannel(xChannels[k])->SetValue(kPoint, xs[k]);
        for (std::size_t k = 0; k < ys.size(); ++k)
            l->GetChannel(yChannels[k])->SetValue(kPoint, ys[k]);
    }

    void Load(const std::vector<double>& xs, const std::vector<double>& ys, bool xLog = true, bool yLog = true)
    {
        SetValues(xs, ys);
        // The scale flags go in before LoadCurve, because the extent is kept in axis units:
        // exponents on a logarithmic axis, plain values on a linear one.
        chart.m_nXLog = xLog ? 1 : 0;
        chart.m_nYLog = yLog ? 1 : 0;
        chart.LoadCurve(&db, line, kPoint);
        chart.Render();
    }

    QPointF PixelOf(int vertex) const
    {
        // Needs a loaded curve and a vertex the chart can show. A missing value fails the
        // expectation here and returns the point (0, 0).
        const auto* c = chart.CurrentCurve();
        QPointF p;
        EXPECT_TRUE(chart.ValueToPixel(c->vecX[vertex], c->vecY[vertex], p));
        return p;
    }

    // A press, a move with `button` held, or a release of `button`.
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPointF pos)
    {
        // Follows Qt's rules for mouse events: on a release the button is no longer among those
        // held, and a move names no changed button but still lists the held one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
        QMouseEvent e(type, pos, chart.mapToGlobal(pos), changed, held, Qt::NoModifier);
        // sendEvent handles the event before it returns and does not take ownership, so the event
        // can live on the stack and a test can check the chart at once.
        QCoreApplication::sendEvent(&chart, &e);
    }
    void Drag(Qt::MouseButton button, QPointF from, QPointF to)
    {
        Mouse(QEvent::MouseButtonPress, button, from);
        // The halfway move makes the handler see two steps, so a drag that added up its distances
        // wrongly would end in the wrong place.
        Mouse(QEvent::MouseMove, button, (from + to) / 2);
        Mouse(QEvent::MouseMove, button, to);
        Mouse(QEvent::MouseButtonRelease, button, to);
    }
    void Wheel(QPointF pos, int delta)
    {
        // The delta goes in as the angle, where 120 is one notch of an ordinary wheel. The pixel
        // delta stays empty.
        QWheelEvent e(pos, chart.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&chart, &e);
    }

    // Declared before `chart`, so the widget is destroyed first and the database outlives it.
    ZrDataBase db;
    std::vector<int> xChannels, yChannels;
    int line = -1;
    CSecChartPointEdit chart;
};

bool AllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

bool HasColour(const QImage& image, const QRect& area, QRgb colour)
{
    // Clipped to the image, because reading a pixel outside it is invalid. An area entirely
    // outside becomes empty, the loops do not run and the answer is false.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

TEST_F(PointEditChartTest, DecadeValuesGiveTicksAtTheExponentsAndMinorLinesAtTenthsOfTheStep)
{
    // Set before Load, which renders. This value is green whether red or blue comes first in the
    // number.
    chart.m_clrMinorGrid = 0x00FF00; // green
    Load({1, 10, 100, 1000}, {1, 2, 3, 4}, true, false);
    // Ticks on a logarithmic axis are exponents, and the labels show the powers themselves: tick 2
    // is labelled 100.
    EXPECT_EQ(chart.m_arrXTick, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(chart.m_arrXLabel, (QStringList{"1", "10", "100", "1000"}));
    EXPECT_EQ(chart.m_strXTitle, "AB2");
    EXPECT_EQ(chart.m_strYTitle, "Rho");
    // The linear Y axis: a tenth of the range added on each side.
    EXPECT_DOUBLE_EQ(chart.m_dDataYMin, 0.7);
    // The range is 4 - 1 = 3, so 0.3 is added at each end.
    EXPECT_DOUBLE_EQ(chart.m_dDataYMax, 4.3);

    // A minor line in the image at log(1.9), none at log(2).
    const QImage& image = chart.Image();
    const QRgb green = qRgb(0, 255, 0);
    const int row = chart.m_rcPlot.top() + 3;
    // Repeats the chart's mapping from value to column by hand, with the exponent as the position
    // on the axis: 1.9 lies at 0.279 of the way from 1 to 10.
    const auto column = [&](double v) {
        return static_cast<int>((std::log10(v) - chart.m_dViewXMin) * chart.m_dScaleX + chart.m_rcPlot.left());
    };
    EXPECT_EQ(image.pixel(column(1.9), row), green);
    // Between 10 and 100 the lines are 9 apart: 19, 28 and so on up to 91. That leaves 20 between
    // two lines.
    EXPECT_EQ(image.pixel(column(91), row), green);
    EXPECT_NE(image.pixel(column(2.0), row), green);
    EXPECT_NE(image.pixel(column(20.0), row), green);

    chart.m_nMinorGrid = 0;
    chart.Render();
    EXPECT_NE(chart.Image().pixel(column(1.9), row), green);
}

TEST_F(PointEditChartTest, EqualValuesWidenTheAxis)
{
    // Linear: by 0.5 on each side. Logarithmic on one power: by a decade.
    Load({5, 5, 5, 5}, {100, 100, 100, 100}, false, true);
    EXPECT_DOUBLE_EQ(chart.m_dDataXMin, 4.5);
    EXPECT_DOUBLE_EQ(chart.m_dDataXMax, 5.5);
    // The widened range 4.5 to 5.5 gets the ticks 4.6, 4.8, 5, 5.2 and 5.4.
    EXPECT_EQ(chart.m_arrXTick.size(), 5u);
    // 100 is exponent 2, and a decade on each side gives 1 to 3, labelled 10 to 1000.
    EXPECT_DOUBLE_EQ(chart.m_dDataYMin, 1.0);
    EXPECT_DOUBLE_EQ(chart.m_dDataYMax, 3.0);
    EXPECT_EQ(chart.m_arrYLabel, (QStringList{"10", "100", "1000"}));
    // Every vertex is on the chart, where it can be picked.
    const QPointF p = PixelOf(0);
    EXPECT_TRUE(chart.m_rcPlot.contains(p.toPoint()));
    // The four vertices lie on one spot, and the lowest index wins.
    EXPECT_EQ(chart.PickVertex(p), 0);
}

TEST_F(PointEditChartTest, AnAxisWithoutValidValuesShowsAnEmptyChart)
{
    const struct {
        const char* what;
        std::vector<double> xs, ys;
        bool xLog, yLog;
    } cases[] = {
        {"all X missing", {kNull, kNull, kNull, kNull}, {1, 2, 3, 4}, true, true},
        {"log Y not positive", {1, 2, 3, 4}, {0, -1, -2, kNull}, true, true},
        {"linear X missing", {kNull, kNull, kNull, kNull}, {1, 2, 3, 4}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this LoadCurve would find the curve of the previous case in the cache and not
        // read the new values.
        chart.m_vecCurves.clear();
        Load(c.xs, c.ys, c.xLog, c.yLog);
        // One axis without ticks is enough for an empty chart: in the second case the X values are
        // valid and only Y has none above 0.
        EXPECT_TRUE(chart.m_arrXTick.empty() || chart.m_arrYTick.empty());
        EXPECT_TRUE(AllWhite(chart.Image()));
        for (int i = 0; i < 4; ++i) {
            QPointF p;
            EXPECT_FALSE(chart.ValueToPixel(c.xs[i], c.ys[i], p));
        }
        EXPECT_EQ(chart.PickVertex(QPointF(kWidth / 2, kHeight / 2)), -1);
        // Mouse and wheel find nothing to act on and nothing breaks.
        Drag(Qt::LeftButton, QPointF(100, 100), QPointF(150, 50));
        Wheel(QPointF(200, 200), 120);
        Drag(Qt::RightButton, QPointF(100, 100), QPointF(50, 50));
        chart.Render();
        EXPECT_TRUE(AllWhite(chart.Image()));
        EXPECT_FALSE(chart.m_bDragging);
        // With nothing shown, the wheel must leave the zoom alone. Otherwise the next valid curve
        // would open enlarged.
        EXPECT_EQ(chart.m_dZoom, 1.0);
        EXPECT_EQ(chart.CurrentCurve()->vecX, c.xs);
    }
    // A title is still shown.
    chart.m_strTitle = "L10: 2";
    chart.Render();
    EXPECT_FALSE(AllWhite(chart.Image()));
}

TEST_F(PointEditChartTest, PickingNeedsAVertexStrictlyNearerThanTenPixels)
{
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    const QPointF p = PixelOf(1);
    EXPECT_EQ(chart.PickVertex(p + QPointF(9.9, 0)), 1);
    // The distance is the root of 36 + 64, exactly 10, and the limit itself does not count as
    // near.
    EXPECT_EQ(chart.PickVertex(p + QPointF(6, 8)), -1); // exactly 10 pixels
    EXPECT_EQ(chart.PickVertex(p + QPointF(0, -10)), -1);

    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p + QPointF(0, 10));
    EXPECT_FALSE(chart.m_bDragging);
    EXPECT_EQ(chart.m_nSelPoint, -1);
    EXPECT_FALSE(chart.m_bShowValue);
    // Released so that the next press starts with no button held.
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p + QPointF(0, 10));

    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, p + QPointF(0, 9.9));
    EXPECT_TRUE(chart.m_bDragging);
    EXPECT_EQ(chart.m_nSelPoint, 1);
    EXPECT_EQ(chart.m_nPrevPoint, 0);
    EXPECT_EQ(chart.m_nNextPoint, 2);
    EXPECT_TRUE(chart.m_bShowValue);
    // The read-out shows the values of the vertex, not of the cursor, which was pressed 9.9 pixels
    // away from it.
    EXPECT_DOUBLE_EQ(chart.m_dValueX, 10.0);
    EXPECT_DOUBLE_EQ(chart.m_dValueY, 20.0);
}

TEST_F(PointEditChartTest, ThePickedVertexOfEqualNeighboursIsTheFirstAndMissingNeighboursAreSkipped)
{
    // Vertices 0 and 1 coincide, and vertex 3 has no X value, so it has no place on the chart
    // although its Y is valid.
    Load({1, 1, 100, kNull}, {5, 5, 500, 7});
    EXPECT_EQ(chart.PickVertex(PixelOf(0)), 0);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, PixelOf(2));
    EXPECT_EQ(chart.m_nSelPoint, 2);
    // The previous neighbour is vertex 1 even though vertex 0 lies on the same spot, because
    // neighbours go by index.
    EXPECT_EQ(chart.m_nPrevPoint, 1);
    EXPECT_EQ(chart.m_nNextPoint, -1); // vertex 3 is not shown
}

TEST_F(PointEditChartTest, AMoveOnlyRepaintsTheOverlayAndTheDropRendersOnce)
{
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    // QImage changes this key when its contents are altered, so an equal key later proves that the
    // move did not paint into the cached image.
    const qint64 key = chart.Image().cacheKey();
    const QPointF from = PixelOf(1);
    const QPointF to = from + QPointF(40, -60);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
    Mouse(QEvent::MouseMove, Qt::LeftButton, to);
    EXPECT_TRUE(chart.m_bBufferValid);
    EXPECT_EQ(chart.Image().cacheKey(), key);
    EXPECT_EQ(chart.m_ptAnchor, to.toPoint());
    // The read-out follows the value the vertex would take.
    const QPointF value = chart.PixelToValue(to);
    EXPECT_DOUBLE_EQ(chart.m_dValueX, value.x());
    EXPECT_DOUBLE_EQ(chart.m_dValueY, value.y());

    // The rubber lines are on the window, not in the cached image.
    const QImage shown = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb rubber = qRgb(0x9B, 0x9B, 0x9B);
    // The middle of the rubber line from the left neighbour to the cursor. The search covers 7 by
    // 7 pixels around it, since rounding can move the line by a pixel.
    const QPointF mid = (to + PixelOf(0)) / 2;
    EXPECT_TRUE(HasColour(shown, QRect(mid.toPoint() - QPoint(3, 3), QSize(7, 7)), rubber));
    EXPECT_FALSE(HasColour(chart.Image(), QRect(mid.toPoint() - QPoint(3, 3), QSize(7, 7)), rubber));

    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    EXPECT_FALSE(chart.m_bDragging);
    // The drop only marks the image as out of date. The next rendering draws the moved vertex.
    EXPECT_FALSE(chart.m_bBufferValid);
    const auto* c = chart.CurrentCurve();
    EXPECT_DOUBLE_EQ(c->vecX[1], value.x());
    EXPECT_DOUBLE_EQ(c->vecY[1], value.y());
    EXPECT_DOUBLE_EQ(chart.m_dValueY, value.y());
}

TEST_F(PointEditChartTest, AVertexDroppedAboveThePlotKeepsItsValue)
{
    const struct {
        bool log;
        double base;
    } cases[] = {{true, 10.0}, {false, 10.0}, {true, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.log ? "logarithmic, base " : "linear, base ") << c.base);
        // Every case reuses kPoint, and the curve edited in the previous one would otherwise come
        // back from the cache.
        chart.m_vecCurves.clear();
        // The bases must be in place before Load, which works out the extent and the ticks from
        // them.
        chart.m_dXLogBase = chart.m_dYLogBase = c.base;
        Load({1, 10, 100, 1000}, {2, 20, 200, 2000}, c.log, c.log);
        const double dataMax = chart.m_dDataYMax;
        const QPointF from = PixelOf(2);
        // 25 pixels above the plot, so the value lies beyond the visible top of the axis and must
        // not be cut off there.
        const QPointF to(from.x(), chart.m_rcPlot.top() - 25.0);
        Drag(Qt::LeftButton, from, to);
        chart.Render();
        // Pixels count downwards and values upwards, so the distance is taken from the lower edge.
        // It is top() + height(), because QRect::bottom() is one pixel less.
        const double axis = (chart.m_rcPlot.top() + chart.m_rcPlot.height() - to.y()) / chart.m_dScaleY
            + chart.m_dViewYMin;
        // Base 1 maps values to themselves both ways.
        const double want = c.log && c.base != 1.0 ? std::pow(c.base, axis) : axis;
        const auto* curve = chart.CurrentCurve();
        EXPECT_NEAR(curve->vecY[2], want, 1e-9 * want);
        // The view's limits are in axis units, so the value is turned back into an exponent before
        // it is compared with them.
        double beyond = curve->vecY[2];
        if (c.log)
            LogToBase(beyond, c.base);
        EXPECT_GT(beyond, chart.m_dViewYMax);
        // An extent made again during the edit would rescale the chart and move the other vertices
        // under the cursor.
        EXPECT_EQ(chart.m_dDataYMax, dataMax); // the extent is not remade
        // Shown again from the cache, the edit stays.
        chart.LoadCurve(&db, line, kPoint);
        EXPECT_NEAR(chart.CurrentCurve()->vecY[2], want, 1e-9 * want);
        // The curve was found in the cache and not added a second time.
        EXPECT_EQ(chart.m_vecCurves.size(), 1u);
    }
}

TEST_F(PointEditChartTest, AWheelZoomKeepsThePointUnderTheCursor)
{
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    // Somewhere inside first, so that the offsets are not 0.
    Wheel(QPointF(kWidth / 2, kHeight / 2), 120);
    Wheel(QPointF(kWidth / 2, kHeight / 2), 120);
    chart.Render();
    ASSERT_GT(chart.m_nOffsetX, 0);
    // The left and upper limits of the view are the values at the plot's top left corner, where
    // the next wheel step happens. They have to stay while the zoom grows by 1.2.
    const double left = chart.m_dViewXMin;
    const double top = chart.m_dViewYMax;
    const double zoom = chart.m_dZoom;
    Wheel(QPointF(chart.m_rcPlot.left(), chart.m_rcPlot.top()), 120);
    chart.Render();
    EXPECT_DOUBLE_EQ(chart.m_dZoom, zoom * 1.2);
    EXPECT_NEAR(chart.m_dViewXMin, left, 1e-9);
    EXPECT_NEAR(chart.m_dViewYMax, top, 1e-9);
}

TEST_F(PointEditChartTest, TheDeepestZoomStaysOnTheCanvas)
{
    chart.m_dCurveWidth = 1.0;
    chart.m_nPointType = 1;
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    const QPointF p = PixelOf(2);
    // More steps than the zoom allows: the rest must leave it at kMaxZoom and must not shift the
    // offsets.
    for (int i = 0; i < 100; ++i)
        chart.OnMouseWheel(p, 120);
    chart.Render();
    EXPECT_EQ(chart.m_dZoom, CSecChartPointEdit::kMaxZoom);
    // The canvas is far wider than an int; the offsets stay on it.
    const double zoom = chart.m_dZoom;
    // Compared as a double, since an offset held in an int would have overflowed here.
    EXPECT_GT(chart.m_nOffsetX, double(std::numeric_limits<int>::max()));
    // The canvas is the plot's size times the zoom, so the largest offset that still fills the
    // plot is its size times (zoom - 1).
    EXPECT_LE(chart.m_nOffsetX, chart.m_rcPlot.width() * (zoom - 1));
    EXPECT_LE(chart.m_nOffsetY, chart.m_rcPlot.height() * (zoom - 1));
    // After ninety wheel steps the vertex is still under the cursor, drawn
    // as a huge marker.
    EXPECT_EQ(chart.PickVertex(p), 2);
    EXPECT_NEAR(PixelOf(2).x(), p.x(), 1e-3);
    EXPECT_NEAR(PixelOf(2).y(), p.y(), 1e-3);
    EXPECT_NE(chart.Image().pixel(p.toPoint()), qRgb(255, 255, 255));
}

TEST_F(PointEditChartTest, ALogarithmicAxisOfManyPowersLabelsEveryNthOne)
{
    // Base 1.001: a thousand powers to 1000 and back.
    chart.m_dXLogBase = 1.001;
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    ASSERT_FALSE(chart.m_arrXTick.empty());
    // ln 1000 / ln 1.001 is about 6911, so 60 ticks at most means that consecutive ones are more
    // than a hundred powers apart.
    EXPECT_LE(chart.m_arrXTick.size(), 60u);
    EXPECT_EQ(chart.m_arrXTick.front(), 0.0);
    EXPECT_EQ(chart.m_arrXLabel.front(), "1");
    // The Y axis keeps base 10. Values from 2 to 2000 have exponents from 0.3 to 3.3, which are
    // rounded outwards to 0 and 4.
    EXPECT_EQ(chart.m_arrYTick, (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(PointEditChartTest, ABackwardWheelAtZoomOneChangesNothing)
{
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    const qint64 key = chart.Image().cacheKey();
    // The return value tells whether the zoom changed. False means the cached image is still good,
    // as the unchanged key below confirms.
    EXPECT_FALSE(chart.OnMouseWheel(QPointF(100, 100), -120));
    Wheel(QPointF(100, 100), -120);
    EXPECT_EQ(chart.m_dZoom, 1.0);
    EXPECT_TRUE(chart.m_bBufferValid);
    EXPECT_EQ(chart.Image().cacheKey(), key);
    // Zooming in and out again comes back to 1, not below.
    EXPECT_TRUE(chart.OnMouseWheel(QPointF(100, 100), 120));
    EXPECT_TRUE(chart.OnMouseWheel(QPointF(100, 100), -120));
    // The step back ended on exactly 1, so a further one has nothing left to undo.
    EXPECT_FALSE(chart.OnMouseWheel(QPointF(100, 100), -120));
    EXPECT_EQ(chart.m_dZoom, 1.0);
    // At zoom 1 the canvas is as large as the plot, and 0 is the only offset that fits.
    EXPECT_EQ(chart.m_nOffsetX, 0);
    EXPECT_EQ(chart.m_nOffsetY, 0);
}

TEST_F(PointEditChartTest, APanIsClampedToTheZoomedCanvas)
{
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    const double dataMinX = chart.m_dViewXMin;
    // At zoom 1 there is nothing to pan to.
    Drag(Qt::RightButton, QPointF(300, 200), QPointF(100, 50));
    // The allowed offsets run from 0 to size * (zoom - 1), which is 0 here.
    EXPECT_EQ(chart.m_nOffsetX, 0);
    EXPECT_EQ(chart.m_nOffsetY, 0);

    // Zooming at the top left corner keeps both offsets at 0. Three steps give a zoom of 1.728, so
    // there is room for 0.728 of the plot's size.
    for (int i = 0; i < 3; ++i)
        chart.OnMouseWheel(QPointF(chart.m_rcPlot.left(), chart.m_rcPlot.top()), 120);
    chart.Render();
    const double zoom = chart.m_dZoom;
    const int w = chart.m_rcPlot.width(), h = chart.m_rcPlot.height();
    // The rows depend on their order, since each drag starts from the offset the last one left.
    // The first runs into the far end, the second comes back by 30 and 20 pixels, and the third
    // runs into 0. Dragging left or up raises the offset.
    const struct {
        QPointF by;
        double x, y;
    } cases[] = {
        {QPointF(-5000, -5000), w * (zoom - 1), h * (zoom - 1)},
        {QPointF(30, 20), w * (zoom - 1) - 30, h * (zoom - 1) - 20},
        {QPointF(5000, 5000), 0, 0},
    };
    for (const auto& c : cases) {
        Drag(Qt::RightButton, QPointF(300, 200), QPointF(300, 200) + c.by);
        EXPECT_DOUBLE_EQ(chart.m_nOffsetX, c.x);
        EXPECT_DOUBLE_EQ(chart.m_nOffsetY, c.y);
        EXPECT_FALSE(chart.m_bPanning);
    }
    chart.Render();
    // Back at offset 0 the view starts at the same values as before the zoom.
    EXPECT_DOUBLE_EQ(chart.m_dViewXMin, dataMinX);
    EXPECT_DOUBLE_EQ(chart.m_dViewYMax, chart.m_dDataYMax);
}

TEST_F(PointEditChartTest, AResizeKeepsTheVisibleRangeAtTheNewScale)
{
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    for (int i = 0; i < 4; ++i)
        chart.OnMouseWheel(QPointF(kWidth / 2, kHeight / 2), 120);
    chart.Render();
    // With offsets of 0 a resize that forgot to rescale them would pass unnoticed.
    ASSERT_GT(chart.m_nOffsetX, 0);
    ASSERT_GT(chart.m_nOffsetY, 0);
    const double left = chart.m_dViewXMin, right = chart.m_dViewXMax;
    const double bottom = chart.m_dViewYMin, top = chart.m_dViewYMax;
    const double scaleX = chart.m_dBaseScaleX;

    // As the owner reports a resize (a hidden widget gets its resize event
    // only when shown).
    chart.resize(kWidth * 2, kHeight + 100);
    chart.InvalidateScales();
    // The call only marks the scales as stale. Render computes them anew and clears the mark.
    EXPECT_TRUE(chart.m_bScaleStale);
    EXPECT_FALSE(chart.m_bBufferValid);
    chart.Render();
    EXPECT_FALSE(chart.m_bScaleStale);
    // Twice the width gives about twice the pixels per unit. The offsets must grow with it, or the
    // visible range checked below would shift.
    EXPECT_GT(chart.m_dBaseScaleX, 1.9 * scaleX);
    EXPECT_NEAR(chart.m_dViewXMin, left, 1e-9);
    EXPECT_NEAR(chart.m_dViewXMax, right, 1e-9);
    EXPECT_NEAR(chart.m_dViewYMin, bottom, 1e-9);
    EXPECT_NEAR(chart.m_dViewYMax, top, 1e-9);

    // A size nobody reported is noticed by the rendering itself.
    chart.resize(kWidth, kHeight);
    chart.Render();
    // Back at the first size the scale is the first one again, though InvalidateScales was not
    // called this time.
    EXPECT_NEAR(chart.m_dBaseScaleX, scaleX, 1e-9 * scaleX);
    EXPECT_NEAR(chart.m_dViewXMin, left, 1e-9);
    EXPECT_NEAR(chart.m_dViewYMax, top, 1e-9);
}

TEST_F(PointEditChartTest, TheCacheKeepsEditsAndRebuildsEntriesWithoutValues)
{
    SetValues({1, 10, 100, 1000}, {2, 20, 200, 2000});
    // This entry has no values and counts as not loaded, while the one for point 4 below has a
    // value that the database does not hold.
    chart.m_vecCurves.push_back({line, kPoint, {}, {}});
    chart.m_vecCurves.push_back({line, 4, {7}, {8}});
    chart.LoadCurve(&db, line, kPoint);
    ASSERT_EQ(chart.m_vecCurves.size(), 2u);
    ASSERT_NE(chart.CurrentCurve(), nullptr);
    EXPECT_EQ(chart.CurrentCurve()->vecX, (std::vector<double>{1, 10, 100, 1000}));
    EXPECT_EQ(chart.CurrentCurve()->vecY, (std::vector<double>{2, 20, 200, 2000}));
    // The empty entry was taken out and the new curve added at the end, which is why point 4 is
    // found at index 0 below.
    EXPECT_EQ(chart.m_nCurCurve, 1);

    // A cached entry with values is shown as it is, not read again.
    chart.LoadCurve(&db, line, 4);
    EXPECT_EQ(chart.m_nCurCurve, 0);
    EXPECT_EQ(chart.CurrentCurve()->vecX, (std::vector<double>{7}));

    // A point never shown is read: the missing samples stay missing.
    chart.LoadCurve(&db, line, 1);
    EXPECT_EQ(chart.m_nCurCurve, 2);
    EXPECT_EQ(chart.CurrentCurve()->vecX, (std::vector<double>(4, kNull)));
}

TEST_F(PointEditChartTest, LoadingWithoutALineLeavesTheChartAsItWas)
{
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    // An unusual zoom, so that a refused load which still touched the view would show.
    chart.m_dZoom = 1.44;
    chart.LoadCurve(nullptr, line, kPoint);
    chart.LoadCurve(&db, -1, kPoint);
    chart.LoadCurve(&db, line, -1);
    // The database has a single line, so index 7 names none.
    chart.LoadCurve(&db, 7, kPoint);
    EXPECT_EQ(chart.m_dZoom, 1.44);
    EXPECT_EQ(chart.m_vecCurves.size(), 1u);
    // A channel the line does not have reads as missing.
    chart.m_arrXChannel.push_back(999);
    // Point 3 is not in the cache yet, so the longer channel list takes effect. For kPoint the
    // cached curve with its four values would have come back.
    chart.LoadCurve(&db, line, 3);
    EXPECT_EQ(chart.CurrentCurve()->vecX.size(), 5u);
    EXPECT_EQ(chart.CurrentCurve()->vecX.back(), kNull);
}

TEST_F(PointEditChartTest, NothingIsDrawnWithoutACurveAndAChineseTitleIsDrawn)
{
    chart.Render();
    EXPECT_TRUE(AllWhite(chart.Image()));
    chart.m_strTitle = QString::fromUtf8("\xe5\x89\x96\xe9\x9d\xa2\xe6\x9b\xb2\xe7\xba\xbf"); // "section curve"
    Load({1, 10, 100, 1000}, {2, 20, 200, 2000});
    const QImage& image = chart.Image();
    // A strip above the plot as wide as the plot itself, where the title is drawn.
    const QRect titleBand(chart.m_rcPlot.left(), 10, chart.m_rcPlot.width(), 14);
    int dark = 0;
    for (int y = titleBand.top(); y <= titleBand.bottom(); ++y)
        for (int x = titleBand.left(); x <= titleBand.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    // A count of dark pixels shows that glyphs were painted without depending on the font's exact
    // shapes.
    EXPECT_GT(dark, 20);
}

} // namespace
