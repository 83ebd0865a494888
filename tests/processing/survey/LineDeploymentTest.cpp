// The layout preview: the tick rule, the view transform under wheel zoom and
// right-drag pan (with the zoom limit that keeps pan offsets in range),
// locate mode, the duplicate-preview rule and the drawing of short rings.
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/text/ZrText.h"
#include "processing/survey/CLineDeployment.h"

namespace {

SurveyRing LdRect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A preview of 600 × 500 pixels showing the rectangle 0..1000 × 0..500.
class LineDeploymentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(600, 500);
        view.previewRings = {LdRect(0, 0, 1000, 500)};
        view.FitToData();
        view.Render();
    }
    int W() const { return view.PlotRight() - view.PlotLeft(); }
    int H() const { return view.PlotBottom() - view.PlotTop(); }

    CLineDeployment view;
};

TEST(LineDeploymentTicks, RuleOfStepsDecimalsAndWidening)
{
    struct Case {
        double min, max;
        const char* format;
        std::vector<double> ticks;
        double newMin, newMax;
    };
    const Case cases[] = {
        {0, 1000, "%.0f", {0, 200, 400, 600, 800, 1000}, 0, 1000},
        {-120, 880, "%.0f", {0, 200, 400, 600, 800}, -120, 880},
        {0, 0.5, "%.1f", {0, 0.1, 0.2, 0.3, 0.4, 0.5}, 0, 0.5},
        // A single value is widened by half a unit each way; a step below 1
        // asks for one decimal.
        {5, 5, "%.1f", {4.6, 4.8, 5.0, 5.2, 5.4}, 4.5, 5.5},
        // The decimal thresholds are single-precision values: a range of
        // exactly 0.001 still gets four decimals and 0.01 only two.
        {0, 0.001, "%.4f", {}, 0, 0.001},
        {0, 0.01, "%.2f", {}, 0, 0.01},
        {0, 0.1, "%.2f", {}, 0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        double min = c.min, max = c.max;
        std::vector<double> ticks;
        QString format;
        CLineDeployment::ComputeTicks(min, max, ticks, format);
        EXPECT_EQ(format, QString::fromLatin1(c.format));
        EXPECT_DOUBLE_EQ(min, c.newMin);
        EXPECT_DOUBLE_EQ(max, c.newMax);
        if (!c.ticks.empty()) {
            ASSERT_EQ(ticks.size(), c.ticks.size());
            for (std::size_t i = 0; i < ticks.size(); ++i)
                EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << i;
        }
        EXPECT_LE(ticks.size(), 30u);
        EXPECT_FALSE(ticks.empty());
    }
    // An unset range is left alone.
    double min = 3.4e38, max = -3.4e38;
    std::vector<double> ticks{1.0};
    QString format = QStringLiteral("x");
    CLineDeployment::ComputeTicks(min, max, ticks, format);
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_EQ(format, QStringLiteral("x"));
}

TEST_F(LineDeploymentTest, FitShowsTheDataWithMarginsAtThePlotsAspect)
{
    EXPECT_DOUBLE_EQ(view.DataMinX(), -100.0);
    EXPECT_DOUBLE_EQ(view.DataMaxX(), 1100.0);
    EXPECT_DOUBLE_EQ(view.DataMinY(), -50.0);
    EXPECT_DOUBLE_EQ(view.DataMaxY(), 550.0);
    EXPECT_TRUE(view.IsPictureValid());
    // Same scale on both axes, the whole data extent inside the window.
    const double sx = W() / (view.VisibleMaxX() - view.VisibleMinX());
    const double sy = H() / (view.VisibleMaxY() - view.VisibleMinY());
    EXPECT_NEAR(sx, sy, 1e-9 * sx);
    EXPECT_LE(view.VisibleMinX(), -100.0 + 1e-9);
    EXPECT_GE(view.VisibleMaxX(), 1100.0 - 1e-9);
    EXPECT_LE(view.VisibleMinY(), -50.0 + 1e-9);
    EXPECT_GE(view.VisibleMaxY(), 550.0 - 1e-9);
    // World and pixel transforms are inverse.
    const QPointF px = view.WorldToPixel(250.0, 125.0);
    const QPointF back = view.PixelToWorld(px.x(), px.y());
    EXPECT_NEAR(back.x(), 250.0, 1e-9);
    EXPECT_NEAR(back.y(), 125.0, 1e-9);
}

TEST_F(LineDeploymentTest, WheelZoomsByOnePointTwoAboutThePointerUpToTheLimit)
{
    // Over the rectangle's corner (1000, 500).
    const QPointF corner = view.WorldToPixel(1000.0, 500.0);
    const QPoint pointer(static_cast<int>(corner.x()), static_cast<int>(corner.y()));
    // Where the pointer is in the picture at zoom 1, in pixels; zooming keeps
    // it there (up to the whole-pixel pan offsets).
    const auto atZoomOne = [&] {
        return QPointF((view.PanX() + pointer.x() - view.PlotLeft()) / view.Zoom(),
                       (view.PanY() + pointer.y() - view.PlotTop()) / view.Zoom());
    };
    const QPointF before = atZoomOne();

    // Wheel back at zoom 1 changes nothing.
    EXPECT_FALSE(view.WheelAt(pointer, -120));
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.0);

    ASSERT_TRUE(view.WheelAt(pointer, 120));
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.2);
    EXPECT_FALSE(view.IsPictureValid());
    ASSERT_TRUE(view.WheelAt(pointer, 120));
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.44);
    EXPECT_NEAR(atZoomOne().x(), before.x(), 1.0);
    EXPECT_NEAR(atZoomOne().y(), before.y(), 1.0);
    // Wheel back returns by the same factor.
    ASSERT_TRUE(view.WheelAt(pointer, -120));
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.2);
    ASSERT_TRUE(view.WheelAt(pointer, 120));

    // Zooming in stops where a pan offset of the zoomed picture would leave
    // ±2^30 pixels, below the nominal limit of 12,000,000.
    // (The limit follows the plot's size, which the labels' widths change:
    // every step is drawn, as on screen.)
    int steps = 0;
    while (view.WheelAt(pointer, 120) && steps < 1000) {
        view.Render();
        ++steps;
    }
    ASSERT_LT(steps, 1000);
    const double limit = view.MaxZoom();
    EXPECT_DOUBLE_EQ(view.Zoom(), limit);
    EXPECT_LE(limit, 12000000.0);
    EXPECT_LE(std::max(W(), H()) * (view.Zoom() - 1.0), 1073741824.0);
    EXPECT_GE(view.PanX(), 0);
    EXPECT_LE(view.PanX(), W() * (view.Zoom() - 1.0));
    // A further step forward changes nothing and draws nothing.
    const int renders = view.RenderCount();
    EXPECT_FALSE(view.WheelAt(pointer, 120));
    EXPECT_TRUE(view.IsPictureValid());
    EXPECT_EQ(view.RenderCount(), renders);
    // The picture at the limit is drawn (the corner is still in view).
    EXPECT_TRUE(std::isfinite(view.VisibleMinX()));
    EXPECT_GT(view.VisibleMaxX(), view.VisibleMinX());
    EXPECT_NEAR(view.PixelToWorld(pointer.x(), pointer.y()).x(), 1000.0, 10.0);
}

TEST_F(LineDeploymentTest, RightDragPansWithThePointerWithinThePicture)
{
    struct Case {
        double zoom;
        int panX, panY;
        int dx, dy;
        int expectX, expectY;
    };
    const int w = W();
    const int h = H();
    const Case cases[] = {
        {2.0, 100, 100, 50, 0, 50, 100},   // 50 px to the right lowers pan X by 50
        {2.0, 30, 40, 50, 50, 0, 0},       // never below 0
        {2.0, w, h, -50, -50, w, h},       // never beyond W · (zoom − 1)
        {1.0, 0, 0, -50, 30, 0, 0},        // nothing pans at zoom 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panX);
        view.SetView(c.zoom, c.panX, c.panY);
        ASSERT_EQ(view.PanX(), c.panX);
        ASSERT_EQ(view.PanY(), c.panY);
        const QPoint start(200, 200);
        view.RightPress(start);
        EXPECT_TRUE(view.IsDragging());
        view.RightMove(start + QPoint(c.dx / 2, c.dy / 2));
        view.RightRelease(start + QPoint(c.dx, c.dy));
        EXPECT_FALSE(view.IsDragging());
        EXPECT_EQ(view.PanX(), c.expectX);
        EXPECT_EQ(view.PanY(), c.expectY);
        EXPECT_FALSE(view.IsPictureValid());
    }
}

TEST_F(LineDeploymentTest, LocateWritesTheWorldPointUntilTheClick)
{
    view.SetView(2.0, 37, 21);
    view.Render();
    QLineEdit x, y;
    view.SetLocateMode(true, &x, &y);
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);

    // Moving writes the live position and stays in locate mode.
    const QPointF mid = view.WorldToPixel(500.0, 250.0);
    view.LocateMove(mid.toPoint());
    const QPointF w = view.PixelToWorld(mid.toPoint().x(), mid.toPoint().y());
    EXPECT_EQ(x.text(), zr::FormatTrimmed(w.x()));
    EXPECT_EQ(y.text(), zr::FormatTrimmed(w.y()));
    EXPECT_TRUE(view.IsLocateMode());

    // A click at the lower-left corner of the plot writes the visible minima
    // and ends the mode.
    view.LocateClick(QPoint(view.PlotLeft(), view.PlotBottom()));
    EXPECT_EQ(x.text(), zr::FormatTrimmed(view.VisibleMinX()));
    EXPECT_EQ(y.text(), zr::FormatTrimmed(view.VisibleMinY()));
    EXPECT_FALSE(view.IsLocateMode());
    view.LocateMove(mid.toPoint());
    EXPECT_EQ(x.text(), zr::FormatTrimmed(view.VisibleMinX()));
}

// Counts pixels of `colour` inside the plot.
int CountColour(const CLineDeployment& view, const QColor& colour)
{
    const QImage& img = view.Picture();
    int n = 0;
    for (int yy = view.PlotTop(); yy < view.PlotBottom(); ++yy)
        for (int xx = view.PlotLeft(); xx < view.PlotRight(); ++xx)
            n += img.pixelColor(xx, yy) == colour ? 1 : 0;
    return n;
}

TEST_F(LineDeploymentTest, ShortRingsAreSkippedAndTheRestIsDrawn)
{
    const QColor blue(45, 45, 255);
    const QColor red(255, 0, 0);
    AreaLayout area;
    area.name = QStringLiteral("/p/A.ply");
    area.colour = 0x0000FF; // red
    area.rings = {{{10, 10}, {20, 20}}, LdRect(100, 100, 900, 400), {}};
    area.pieces = {{500, 100, 500, 400}};
    view.Areas().push_back(area);
    view.ResetPreview(0x0000FF);
    view.FitToData();
    view.Render();
    EXPECT_TRUE(view.IsPictureValid());
    EXPECT_GT(CountColour(view, blue), 400); // the outline of the rectangle
    EXPECT_GT(CountColour(view, red), 50);   // the piece
    EXPECT_FALSE(view.XTicks().empty());
    EXPECT_FALSE(view.YTicks().empty());
}

TEST_F(LineDeploymentTest, APreviewRepeatingAListedAreaIsNotDrawnTwice)
{
    AreaLayout area;
    area.name = QStringLiteral("/p/Area.ply");
    area.rings = {LdRect(0, 0, 100, 100)};
    area.pieces = {{10, 0, 10, 100}, {20, 100, 20, 0}};
    view.Areas().push_back(area);
    struct Case {
        const char* name;
        int pieces;
        bool duplicate;
    };
    const Case cases[] = {
        {"/p/area.PLY", 2, true},
        {"/p/Area.ply", 1, false},
        {"/p/Other.ply", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.previewName = QString::fromLatin1(c.name);
        view.previewPieces.assign(static_cast<std::size_t>(c.pieces), LineSegment2d{});
        // A preview far off: measured only when it is not a duplicate.
        view.previewRings = {LdRect(5000, 5000, 6000, 6000)};
        EXPECT_EQ(view.IsDuplicatePreview(), c.duplicate);
        view.FitToData();
        EXPECT_EQ(view.DataMaxX() > 1000.0, !c.duplicate);
    }
}

} // namespace
