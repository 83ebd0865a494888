#include "map/model/LineTypes.h"

#include "map/model/MapDrawContext.h"
#include "platform/text/ZrLanguage.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace zr::model;

namespace linetype_test {

QImage WhiteCanvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

// How much of the pixel black ink covers, 0..1.
double Ink(const QImage& img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return 0.0;
    return (255 - qRed(img.pixel(x, y))) / 255.0;
}

void Draw(QImage& img, int type, const std::vector<QPoint>& pts, double scale, double width, double p1 = 100.0,
          double p2 = 13.0, double p3 = 25.0)
{
    QPainter p(&img);
    DrawDecoratedLine(type, pts.data(), int(pts.size()), scale, &p, Qt::black, width, p1, p2, p3);
}

// Runs of columns of row `y` whose ink exceeds `threshold`, as [first, last].
std::vector<std::pair<int, int>> InkRuns(const QImage& img, int y, double threshold)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < img.width(); ++x) {
        if (Ink(img, x, y) <= threshold)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

bool AnyInk(const QImage& img, int x0, int y0, int x1, int y1, double threshold = 0.1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (Ink(img, x, y) > threshold)
                return true;
    return false;
}


TEST(LineTypes, DialogNamesInBothLanguages)
{
    struct Case {
        int type;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {-1, "Solid", "实线"},          {-2, "Long Dashes", "长划线"},       {-3, "Dash Dot", "点划线"},
        {-4, "Shot Dashes", "短划线"},  {-5, "Long Shot Dashes", "长短划线"}, {-6, "Long Dash Dot", "长点划线"},
        {-7, "", ""},                   {0, "", ""},                         {31, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineTypeName(c.type, true), QString::fromUtf8(c.english)) << c.type;
        EXPECT_EQ(LineTypeName(c.type, false), QString::fromUtf8(c.chinese)) << c.type;
    }
    const int saved = zr::GetLanguage();
    zr::SetLanguage(1);
    EXPECT_EQ(LineTypeName(-3), QStringLiteral("Dash Dot"));
    zr::SetLanguage(0);
    EXPECT_EQ(LineTypeName(-3), QString::fromUtf8("点划线"));
    zr::SetLanguage(saved);
}

TEST(LineTypes, PenWidthAndDashStepFromTheContextOrWithout)
{
    MapDrawContext dc;
    dc.SetPixelsPerCm(40.0, 40.0);
    dc.SetZoom(2.0);
    // 0.5 mm = 0.05 cm = 2 px at 40 px/cm, doubled by the zoom.
    EXPECT_DOUBLE_EQ(LinePixelWidth(0.5, &dc), 4.0);
    EXPECT_DOUBLE_EQ(LinePixelWidth(2.5, nullptr), 2.5);
    for (double bad : {0.0, -1.0, std::nan("")}) {
        EXPECT_DOUBLE_EQ(LinePixelWidth(bad, &dc), 1.0) << bad;
        EXPECT_DOUBLE_EQ(LinePixelWidth(bad, nullptr), 1.0) << bad;
    }

    struct Case {
        int type;
        double withContext; // unit 3.0 at 80 px/cm
        double without;
    };
    const Case cases[] = {
        {-2, 3.0 / 40 * 80, 0.75}, {-3, 3.0 / 40 * 80, 0.75},  {-4, 3.0 / 40 * 80, 0.75},
        {-5, 3.0 / 80 * 80, 0.375}, {-6, 3.0 / 70 * 80, 3.0 / 7}, {-1, 0, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DashStepPixels(c.type, 3.0, &dc), c.withContext, 1e-12) << c.type;
        EXPECT_NEAR(DashStepPixels(c.type, 3.0, nullptr), c.without, 1e-12) << c.type;
    }
}

// A pattern entry times the pen width is its length in pixels: the dashes of
// a dash style are multiples of the step o whatever the width, and an entry
// of 1 is one pen width (a dot).
TEST(LineTypes, DashPatternsAreMultiplesOfTheStepInPixels)
{
    struct Case {
        int type;
        std::vector<double> inSteps; // <0: that many pen widths
    };
    const Case cases[] = {
        {-2, {3, 1}}, {-3, {-1, 1}}, {-4, {1, 1}}, {-5, {2, 1, 4, 1}}, {-6, {5, 1, -1, 1}},
    };
    const double o = 2.5;
    for (double w : {1.0, 0.3, 4.0}) {
        for (const Case& c : cases) {
            const QVector<qreal> pattern = DashPatternForLineType(c.type, o, w);
            ASSERT_EQ(pattern.size(), qsizetype(c.inSteps.size())) << c.type;
            for (size_t i = 0; i < c.inSteps.size(); ++i) {
                const double pixels = c.inSteps[i] < 0 ? -c.inSteps[i] * w : c.inSteps[i] * o;
                EXPECT_NEAR(pattern[qsizetype(i)] * w, pixels, 1e-5) << c.type << " w " << w << " entry " << i;
            }
        }
    }
    for (int solid : {-1, -7, 0, 3})
        EXPECT_TRUE(DashPatternForLineType(solid, o, 1.0).isEmpty()) << solid;
    for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(DashPatternForLineType(-2, bad, 1.0).isEmpty()) << bad;
        EXPECT_TRUE(DashPatternForLineType(-2, o, bad).isEmpty()) << bad;
    }

    const QPen dashed = DashStylePen(-4, Qt::red, 2.0, o);
    EXPECT_EQ(dashed.style(), Qt::CustomDashLine);
    EXPECT_EQ(dashed.capStyle(), Qt::FlatCap);
    EXPECT_EQ(dashed.joinStyle(), Qt::RoundJoin);
    const QPen solid = DashStylePen(-1, Qt::red, 2.0, o);
    EXPECT_EQ(solid.style(), Qt::SolidLine);
    EXPECT_EQ(solid.capStyle(), Qt::RoundCap);
}

TEST(LineTypes, PatternBordersMapOntoFixedPixelTypes)
{
    const std::pair<int, int> cases[] = {{-2, 30}, {-3, 31}, {-4, 32}, {-1, 0}, {-5, 0}, {-6, 0}, {0, 0}, {7, 0}};
    for (auto [border, type] : cases)
        EXPECT_EQ(PatternBorderLineType(border), type) << border;
}

// Types 30..32 keep gaps of a fixed number of pixels: measured along a
// drawn horizontal line, the share of inked length is the dash share of the
// pattern, at width 0 (taken as 1) and at a wide pen alike.
TEST(LineTypes, FixedPixelDashesKeepTheirGaps)
{
    struct Case {
        int type;
        double width;
        double duty;  // inked length / period
        int dashes;   // separate dashes on 200 px, 0 = not counted
    };
    const double u32 = 1.4285714626312256;
    const Case cases[] = {
        {30, 0.0, 1.0 / 3.5, 58},                               // 1 px dots, 2.5 px gaps
        {31, 0.0, 7.5 / 10.0, 20},                              // 7.5 px dashes, 2.5 px gaps
        {32, 0.0, (5 * u32 + 1) / (7 * u32 + 1), 0},            // 7.1 px, 1.4 gap, 1 px dot, 1.4 gap
        {31, 3.0, 7.5 / 10.0, 20},
        {30, 2.0, 2.0 / 4.5, 45},                               // a dot is a pen width long
        {0, 0.0, 1.0, 1},
    };
    for (const Case& c : cases) {
        const int thick = std::max(1, int(std::ceil(c.width)));
        QImage img = WhiteCanvas(240, 30);
        Draw(img, c.type, {QPoint(0, 15), QPoint(200, 15)}, 1.0, c.width);
        double ink = 0;
        for (int x = 0; x < 200; ++x) {
            double column = 0;
            for (int y = 5; y < 25; ++y)
                column += Ink(img, x, y);
            ink += column / thick;
        }
        // Lines of one pixel go through Qt's thin-line stroker, which steps
        // dashes in whole pixels: a 2.5 px gap may come out as 3. A rounded
        // dash end (a pen width more ink per dash) or a gap scaled with the
        // width lies well outside this.
        EXPECT_NEAR(ink / 200, c.duty, 0.06) << "type " << c.type << " width " << c.width;
        if (c.dashes > 0) {
            // Half-covered columns at either end of a dash still count: a
            // gap of 2.5 px leaves at least one empty column.
            std::vector<double> columns(240, 0.0);
            QImage row = WhiteCanvas(240, 1);
            for (int x = 0; x < 240; ++x) {
                double column = 0;
                for (int y = 5; y < 25; ++y)
                    column += Ink(img, x, y);
                row.setPixel(x, 0, column > 0.05 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
            EXPECT_NEAR(double(InkRuns(row, 0, 0.5).size()), c.dashes, 1.0) << "type " << c.type;
        }
    }
}

// The dash styles drawn: a dash of k steps is k*o pixels and a dot one pen
// width, at any width; the inked share of a horizontal line shows it.
TEST(LineTypes, DashStylePenDrawsStepLengths)
{
    struct Case {
        int type;
        double w, o;
        double duty;
    };
    const Case cases[] = {
        {-2, 1.0, 3.0, 9.0 / 12},  {-2, 3.0, 3.0, 9.0 / 12}, {-4, 2.0, 4.0, 0.5},
        {-3, 2.0, 4.0, 2.0 / 6},   {-5, 1.0, 2.0, 12.0 / 16}, {-6, 2.0, 3.0, 17.0 / 23},
        {-1, 2.0, 3.0, 1.0},
    };
    for (const Case& c : cases) {
        QImage img = WhiteCanvas(260, 30);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(DashStylePen(c.type, Qt::black, c.w, c.o));
            p.drawLine(QPointF(0, 15), QPointF(240, 15));
        }
        double ink = 0;
        for (int x = 0; x < 240; ++x)
            for (int y = 5; y < 25; ++y)
                ink += Ink(img, x, y);
        EXPECT_NEAR(ink / (240 * c.w), c.duty, 0.05) << "type " << c.type << " w " << c.w;
    }
}

TEST(LineTypes, OffsetPointFromSegmentSides)
{
    // Exact values, truncation toward zero included: a quarter turn computed
    // from 1.5707963 falls a hair short, so 10 px out becomes 9.
    struct Exact {
        int x1, y1, x2, y2, side, end;
        double distance;
        QPoint expected;
    };
    const Exact exact[] = {
        {0, 0, 0, 10, 0, 2, 10.0, QPoint(-9, 10)}, // travelling down: right is -x
        {0, 0, 0, 10, 0, 1, 10.0, QPoint(-9, 0)},
        {0, 0, 0, 10, 1, 2, 10.0, QPoint(9, 10)},
        {0, 10, 0, 0, 0, 2, 10.0, QPoint(9, 0)}, // travelling up: right is +x
        {0, 0, 10, 0, 0, 2, 10.5, QPoint(9, 10)}, // travelling right: right is +y
        {10, 0, 0, 0, 0, 2, 10.5, QPoint(0, -10)}, // travelling left: right is -y
    };
    for (const Exact& c : exact)
        EXPECT_EQ(OffsetPointFromSegment(c.x1, c.y1, c.x2, c.y2, c.side, c.end, c.distance), c.expected)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " side " << c.side;

    // Every direction: side 0 to the right of travel on the screen (y down),
    // side 1 to the left, perpendicular, at the distance.
    const QPoint travels[] = {{30, 0},  {0, 30},  {-30, 0}, {0, -30}, {21, 21},
                              {-21, 21}, {7, -3}, {-40, -9}, {1, 50},  {50, -1}};
    for (const QPoint& t : travels) {
        for (int side : {0, 1}) {
            const QPoint base(100, 200);
            const QPoint q = OffsetPointFromSegment(base.x(), base.y(), base.x() + t.x(), base.y() + t.y(), side, 1, 60.0);
            const QPointF off = QPointF(q - base);
            const double cross = t.x() * off.y() - t.y() * off.x();
            const double len = std::hypot(off.x(), off.y());
            EXPECT_EQ(cross > 0, side == 0) << t.x() << "," << t.y() << " side " << side;
            EXPECT_NEAR(len, 60.0, 1.5) << t.x() << "," << t.y();
            const double cosine = (t.x() * off.x() + t.y() * off.y()) / (len * std::hypot(t.x(), t.y()));
            EXPECT_NEAR(cosine, 0.0, 0.03) << t.x() << "," << t.y();
            const QPointF qf = OffsetPointFromSegmentF(base.x(), base.y(), base.x() + t.x(), base.y() + t.y(), side, 1, 60.0);
            EXPECT_EQ(q, QPoint(int(qf.x()), int(qf.y())));
        }
    }
}

TEST(LineTypes, IntersectLinesCases)
{
    struct Case {
        const char* what;
        double a[4];
        double b[4];
        bool found;
        double x, y;
    };
    const Case cases[] = {
        {"crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, true, 5, 5},
        {"beyond both segments", {0, 0, 1, 1}, {10, 0, 11, -1}, true, 5, 5},
        {"first vertical", {3, 0, 3, 5}, {0, 0, 10, 10}, true, 3, 3},
        {"second vertical", {0, 0, 10, 5}, {4, -1, 4, 7}, true, 4, 2},
        {"horizontal and vertical", {0, 5, 10, 5}, {7, 0, 7, 1}, true, 7, 5},
        {"both vertical", {3, 0, 3, 5}, {4, 0, 4, 5}, false, 0, 0},
        {"same vertical", {3, 0, 3, 5}, {3, 7, 3, 9}, false, 0, 0},
        {"parallel", {0, 0, 10, 5}, {0, 1, 10, 6}, false, 0, 0},
        {"collinear", {0, 0, 10, 5}, {20, 10, 40, 20}, false, 0, 0},
        {"point on line", {2, 2, 2, 2}, {0, 0, 10, 10}, true, 2, 2},
        {"point off line", {2, 3, 2, 3}, {0, 0, 10, 10}, false, 0, 0},
        {"point on vertical", {4, 9, 4, 9}, {4, 0, 4, 1}, true, 4, 9},
        {"point off vertical", {5, 9, 5, 9}, {4, 0, 4, 1}, false, 0, 0},
        {"point on point", {1, 2, 1, 2}, {1, 2, 1, 2}, true, 1, 2},
        {"point off point", {1, 2, 1, 2}, {1, 3, 1, 3}, false, 0, 0},
    };
    for (const Case& c : cases) {
        double x = -123, y = -456;
        const bool found = IntersectLines(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], &x, &y);
        EXPECT_EQ(found, c.found) << c.what;
        if (found && c.found) {
            EXPECT_NEAR(x, c.x, 1e-9) << c.what;
            EXPECT_NEAR(y, c.y, 1e-9) << c.what;
        }
    }
}

// The period walk with the defaults at scale 1 (period 100 px, ticks 13 px,
// arrow 16.9 px, all to the right of a line drawn left to right: below it).
// Ornaments need a period longer than F; each set is a pair of ticks and an
// arrow, two separate marks on a row 8 px below the line.
TEST(LineTypes, PeriodWalkDecoratesOnlyWholePeriods)
{
    struct Case {
        int length;
        int sets;
    };
    const Case cases[] = {{100, 0}, {101, 1}, {200, 1}, {201, 2}, {301, 3}, {40, 0}};
    for (const Case& c : cases) {
        QImage img = WhiteCanvas(400, 60);
        Draw(img, 4, {QPoint(10, 20), QPoint(10 + c.length, 20)}, 1.0, 1.0);
        EXPECT_EQ(int(InkRuns(img, 28, 0.3).size()), 2 * c.sets) << "length " << c.length;
        EXPECT_FALSE(AnyInk(img, 0, 0, 399, 17)) << "nothing left of travel, length " << c.length;
    }
    // The first set: ticks at 37.5 and 38.75 px, the arrow at 62.5 px.
    QImage img = WhiteCanvas(400, 60);
    Draw(img, 4, {QPoint(10, 20), QPoint(211, 20)}, 1.0, 1.0);
    const auto runs = InkRuns(img, 28, 0.3);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_LE(runs[0].first, 47);
    EXPECT_GE(runs[0].second, 47);
    // The arrow leans a pixel: its end is truncated toward zero.
    EXPECT_LE(runs[1].first, 72);
    EXPECT_GE(runs[1].second, 71);
    EXPECT_EQ(runs[2].first - runs[0].first, 100);
    // The same marks when the line starts far off the image, and under a
    // painter that moves the drawing: periods out of sight still count.
    {
        QImage far = WhiteCanvas(400, 60);
        Draw(far, 4, {QPoint(-990, 20), QPoint(211, 20)}, 1.0, 1.0);
        EXPECT_EQ(InkRuns(far, 28, 0.3), runs);
        QImage moved = WhiteCanvas(400, 60);
        QPainter p(&moved);
        p.translate(-5000, 0);
        const QPoint pts[] = {QPoint(4010, 20), QPoint(5211, 20)};
        DrawDecoratedLine(4, pts, 2, 1.0, &p, Qt::black, 1.0, 100, 13, 25);
        p.end();
        EXPECT_EQ(InkRuns(moved, 28, 0.3), runs);
    }
    // The arrow reaches past the ticks.
    EXPECT_TRUE(AnyInk(img, 70, 34, 74, 36));
    EXPECT_FALSE(AnyInk(img, 45, 35, 50, 36));
}

TEST(LineTypes, OrnamentSidesFollowTheDirectionOfTravel)
{
    // Which of the marks of a set lie above (-1) or below (+1) a horizontal
    // line: ticks first, then the arrow.
    struct Case {
        int type;
        bool leftward;
        int ticks;
        int arrow;
    };
    const Case cases[] = {
        {4, false, +1, +1}, {5, false, +1, -1}, {7, false, +1, +1},
        {4, true, -1, -1},  {5, true, -1, +1},
    };
    for (const Case& c : cases) {
        QImage img = WhiteCanvas(200, 60);
        std::vector<QPoint> pts = {QPoint(20, 30), QPoint(171, 30)};
        if (c.leftward)
            std::swap(pts[0], pts[1]);
        Draw(img, c.type, pts, 1.0, 1.0);
        // Period 100 from the start: ticks at 37.5 and the arrow at 62.5 px
        // (types 4, 5), ticks at 25 and 75 and the arrow at 50 (type 7).
        const int start = pts[0].x();
        const int dir = c.leftward ? -1 : 1;
        const int tickX = start + dir * (c.type == 7 ? 25 : 38);
        const int arrowX = start + dir * (c.type == 7 ? 50 : 62);
        auto side = [&](int x) {
            const bool below = AnyInk(img, x - 2, 37, x + 2, 40, 0.3);
            const bool above = AnyInk(img, x - 2, 20, x + 2, 23, 0.3);
            return below && !above ? +1 : above && !below ? -1 : 0;
        };
        EXPECT_EQ(side(tickX), c.ticks) << "type " << c.type << (c.leftward ? " leftward" : "");
        EXPECT_EQ(side(arrowX), c.arrow) << "type " << c.type << (c.leftward ? " leftward" : "");
    }
}

// A period that ends inside a segment goes on inside it: around a corner
// the marks keep a steady spacing along the line.
TEST(LineTypes, PeriodsRunOnAroundBends)
{
    QImage img = WhiteCanvas(120, 300);
    // 50 px right, then 250 px down; right of a downward travel is -x.
    Draw(img, 4, {QPoint(10, 10), QPoint(60, 10), QPoint(60, 260)}, 1.0, 1.0);
    // Marks at 37.5 + 100k (ticks) and 62.5 + 100k (arrow) along the line:
    // first ticks on the top leg at x 47, then on the down leg at y 22
    // (arrow), 97/98 (ticks) and 122 (arrow).
    std::vector<int> rows;
    for (int y = 15; y < 300; ++y)
        if (Ink(img, 52, y) > 0.3 && (rows.empty() || rows.back() < y - 2))
            rows.push_back(y);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(rows[0], 22, 1);
    EXPECT_NEAR(rows[1], 97, 1);
    EXPECT_NEAR(rows[2], 122, 1);
    EXPECT_TRUE(AnyInk(img, 45, 12, 49, 22)) << "ticks of the first set below the top leg";
}

// Type 1 at scale 1 with the defaults: per period a hooked outline on each
// side, reaching 2a = 38 px out (a = 1.5 * 13), the right one before the
// middle of the period, the left one after it.
TEST(LineTypes, SideOutlinesPerPeriod)
{
    struct Case {
        int length;
        int sets;
    };
    for (const Case& c : {Case{100, 0}, Case{201, 2}}) {
        QImage img = WhiteCanvas(240, 100);
        Draw(img, 1, {QPoint(10, 50), QPoint(10 + c.length, 50)}, 1.0, 1.0);
        for (int k = 0; k < 2; ++k) {
            const int x0 = 10 + 100 * k;
            const bool expected = k < c.sets;
            // Right of travel (below): along the line 13 px out from 12 to
            // 25 px into the period, peak 38 px out near 21 px.
            EXPECT_EQ(AnyInk(img, x0 + 14, 62, x0 + 22, 64, 0.3), expected) << "length " << c.length << " set " << k;
            EXPECT_EQ(AnyInk(img, x0 + 18, 80, x0 + 23, 88, 0.3), expected) << "length " << c.length << " set " << k;
            // Left (above): peak near 79 px, along the line from 75 to 88.
            EXPECT_EQ(AnyInk(img, x0 + 77, 12, x0 + 82, 20, 0.3), expected) << "length " << c.length << " set " << k;
            EXPECT_EQ(AnyInk(img, x0 + 78, 36, x0 + 86, 38, 0.3), expected) << "length " << c.length << " set " << k;
            // Nothing on the wrong sides.
            EXPECT_FALSE(AnyInk(img, x0 + 14, 20, x0 + 24, 45)) << "length " << c.length << " set " << k;
            EXPECT_FALSE(AnyInk(img, x0 + 76, 55, x0 + 88, 90)) << "length " << c.length << " set " << k;
        }
    }
}

TEST(LineTypes, BarbedBarsSitOnBothSides)
{
    // Type 6 at scale 1: period 50; bars 8 px out, on the right between 15
    // and 25 px into the period, on the left between 35 and 45.
    QImage img = WhiteCanvas(200, 60);
    Draw(img, 6, {QPoint(10, 30), QPoint(121, 30)}, 1.0, 4.0);
    for (int k = 0; k < 2; ++k) {
        const int x0 = 10 + 50 * k;
        EXPECT_TRUE(AnyInk(img, x0 + 18, 37, x0 + 22, 39, 0.5)) << "right bar, period " << k;
        EXPECT_TRUE(AnyInk(img, x0 + 38, 21, x0 + 42, 23, 0.5)) << "left bar, period " << k;
        EXPECT_FALSE(AnyInk(img, x0 + 18, 21, x0 + 22, 23)) << "nothing left of the right bar, period " << k;
        EXPECT_FALSE(AnyInk(img, x0 + 38, 37, x0 + 42, 39)) << "nothing right of the left bar, period " << k;
    }
    // The third period is not whole: no bars.
    EXPECT_FALSE(AnyInk(img, 125, 0, 199, 26));
    EXPECT_FALSE(AnyInk(img, 125, 34, 199, 59));
}

// Type 3: the side strokes follow lines 18 px out on both sides; a straight
// run through a middle vertex keeps them on those lines, a right-angle turn
// joins them where the moved segments cross, and a turn back on itself does
// not throw a spike out to a far crossing.
TEST(LineTypes, SideStrokesFollowOffsetLines)
{
    struct Case {
        const char* what;
        std::vector<QPoint> pts;
    };
    const Case straight[] = {
        {"horizontal", {QPoint(20, 100), QPoint(100, 100), QPoint(180, 100)}},
        {"diagonal", {QPoint(20, 20), QPoint(60, 40), QPoint(140, 80), QPoint(180, 100)}},
        {"steep", {QPoint(100, 10), QPoint(103, 70), QPoint(106, 130), QPoint(109, 190)}},
        {"short pieces", {QPoint(20, 100), QPoint(21, 100), QPoint(23, 100), QPoint(100, 100), QPoint(180, 100)}},
        // Runs whose moved copies come out a hair off parallel.
        {"diagonal up-left", {QPoint(190, 190), QPoint(172, 172), QPoint(127, 127)}},
        {"shallow up-left", {QPoint(190, 190), QPoint(172, 174), QPoint(118, 126)}},
        {"steep up-left", {QPoint(190, 190), QPoint(136, 136), QPoint(109, 109)}},
        // Nearly turning back: the moved segments cross far beyond the turn.
        {"doubling back", {QPoint(20, 100), QPoint(180, 100), QPoint(20, 104)}},
    };
    for (const Case& c : straight) {
        QImage img = WhiteCanvas(220, 220);
        Draw(img, 3, c.pts, 1.0, 1.0);
        // All ink within the line's box grown by the offset and a head.
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        for (const QPoint& p : c.pts) {
            minX = std::min(minX, p.x()); maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y()); maxY = std::max(maxY, p.y());
        }
        const int grow = 18 + 6;
        bool outside = false;
        bool any = false;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (Ink(img, x, y) < 0.1)
                    continue;
                any = true;
                if (x < minX - grow || x > maxX + grow || y < minY - grow || y > maxY + grow)
                    outside = true;
            }
        }
        EXPECT_TRUE(any) << c.what;
        EXPECT_FALSE(outside) << c.what;
    }
    {
        QImage img = WhiteCanvas(220, 220);
        Draw(img, 3, straight[0].pts, 1.0, 1.0);
        // Strokes on both offset lines after the middle vertex as before it.
        EXPECT_TRUE(AnyInk(img, 25, 81, 35, 83, 0.3));
        EXPECT_TRUE(AnyInk(img, 105, 81, 115, 83, 0.3));
        EXPECT_TRUE(AnyInk(img, 25, 117, 35, 119, 0.3));
        EXPECT_TRUE(AnyInk(img, 105, 117, 115, 119, 0.3));
    }
    {
        // Right, then up: left of travel is above, then left of the upward
        // leg; the inner corner is at (82, 82) and the outer at (118, 118).
        QImage img = WhiteCanvas(220, 220);
        Draw(img, 3, {QPoint(20, 100), QPoint(100, 100), QPoint(100, 20)}, 1.0, 1.0);
        EXPECT_TRUE(AnyInk(img, 28, 81, 34, 83, 0.3)) << "left stroke of the first leg";
        EXPECT_TRUE(AnyInk(img, 81, 66, 83, 74, 0.3)) << "left stroke from the inner corner";
        EXPECT_TRUE(AnyInk(img, 30, 117, 40, 119, 0.3)) << "right stroke of the first leg";
        EXPECT_TRUE(AnyInk(img, 117, 95, 119, 105, 0.3)) << "right stroke from the outer corner";
    }
}

TEST(LineTypes, DamagedInputDrawsSafely)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        const char* what;
        int type;
        std::vector<QPoint> pts;
        double scale, width, p1, p2, p3;
    };
    const int big = std::numeric_limits<int>::max();
    const Case cases[] = {
        {"tiny period on a huge line", 4, {QPoint(-big, 10), QPoint(big, 10)}, 1.0, 1.0, 2.0, 13, 25},
        {"period below two pixels", 4, {QPoint(0, 10), QPoint(100, 10)}, 1.0, 1.0, 1.0, 13, 25},
        {"not a number", 7, {QPoint(0, 10), QPoint(100, 10)}, nan, nan, nan, nan, nan},
        {"infinite", 1, {QPoint(0, 10), QPoint(100, 10)}, inf, inf, inf, inf, inf},
        {"negative", 5, {QPoint(0, 10), QPoint(300, 10)}, 1.0, -1.0, 100, -50, -1e300},
        {"huge ornaments", 4, {QPoint(0, 10), QPoint(300, 10)}, 1.0, 1.0, 100, 1e300, 1e300},
        {"type 3 at huge coordinates", 3, {QPoint(-big, -big), QPoint(big, big), QPoint(-big, big)}, 1.0, 1.0, 0, 0, 0},
        {"type 3 doubling back", 3, {QPoint(0, 0), QPoint(100, 0), QPoint(0, 0), QPoint(100, 1)}, 1.0, 1.0, 0, 0, 0},
        {"type 3 huge scale", 3, {QPoint(0, 10), QPoint(50, 30), QPoint(100, 10)}, 1e300, 1.0, 0, 0, 0},
        {"type 3 not a number", 3, {QPoint(0, 10), QPoint(50, 30), QPoint(100, 10)}, nan, nan, 0, 0, 0},
        {"type 6 tiny scale", 6, {QPoint(0, 0), QPoint(100, 0)}, 1e-9, 1.0, 0, 0, 0},
        {"type 1 oversized parameters", 1, {QPoint(0, 10), QPoint(500, 10)}, 1.0, 1.0, 100, 90, 90},
        {"dashes at huge coordinates", 32, {QPoint(-big, 0), QPoint(big, 0)}, 1.0, 0.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QImage img = WhiteCanvas(100, 40);
        Draw(img, c.type, c.pts, c.scale, c.width, c.p1, c.p2, c.p3);
        SUCCEED() << c.what;
    }
    // One point, no points, no painter: nothing is drawn.
    QImage img = WhiteCanvas(40, 40);
    const QImage before = img;
    const QPoint one(20, 20);
    for (int type : {0, 1, 3, 4, 6, 30}) {
        QPainter p(&img);
        DrawDecoratedLine(type, &one, 1, 1.0, &p, Qt::black, 5.0, 100, 13, 25);
        DrawDecoratedLine(type, nullptr, 5, 1.0, &p, Qt::black, 5.0, 100, 13, 25);
        DrawDecoratedLine(type, &one, 0, 1.0, &p, Qt::black, 5.0, 100, 13, 25);
        DrawDecoratedLine(type, &one, 1, 1.0, nullptr, Qt::black, 5.0, 100, 13, 25);
    }
    EXPECT_EQ(img, before);
}

TEST(LineTypes, PainterStateIsRestored)
{
    QImage img = WhiteCanvas(100, 100);
    QPainter p(&img);
    QPen pen(Qt::red, 3.0, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::green);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPoint pts[] = {QPoint(0, 50), QPoint(99, 50)};
    for (int type : {0, 3, 4, 30})
        DrawDecoratedLine(type, pts, 2, 1.0, &p, Qt::black, 2.0, 20, 5, 5);
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.brush().color(), QColor(Qt::green));
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
}

} // namespace linetype_test
