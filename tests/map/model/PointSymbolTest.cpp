#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/PointSymbols.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Everything here stays in one namespace: the test target is built as one
// unity file with the other tests.
namespace pointsymtest {

using namespace zr::model;

// Stored colours are 0x00BBGGRR: the line is pure blue, the fill pure red.
constexpr std::int32_t kLine = 0xFF0000;
constexpr std::int32_t kFill = 0x0000FF;
constexpr int kSide = 80;
constexpr int kC = 40; // centre pixel of every test image

enum Expect { kBg, kIsLine, kIsFill, kPainted };

QImage Blank(QImage::Format format = QImage::Format_RGB32)
{
    QImage img(kSide, kSide, format);
    img.fill(format == QImage::Format_RGB32 ? QColor(Qt::white) : QColor(0, 0, 0, 0));
    return img;
}

QImage Render(const std::function<void(QPainter*)>& draw, QImage::Format format = QImage::Format_RGB32)
{
    QImage img = Blank(format);
    QPainter p(&img);
    draw(&p);
    p.end();
    return img;
}

bool Near(QColor a, QColor b, int tol = 40)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol && std::abs(a.blue() - b.blue()) <= tol;
}

const char* Name(Expect e)
{
    switch (e) {
    case kBg: return "background";
    case kIsLine: return "line";
    case kIsFill: return "fill";
    default: return "painted";
    }
}

// Checks the pixel at (kC + dx, kC + dy).
::testing::AssertionResult PixelIs(const QImage& img, int dx, int dy, Expect e)
{
    const QColor c = img.pixelColor(kC + dx, kC + dy);
    bool ok = false;
    switch (e) {
    case kBg: ok = c == QColor(Qt::white); break;
    case kIsLine: ok = Near(c, QColor(0, 0, 255)); break;
    case kIsFill: ok = Near(c, QColor(255, 0, 0)); break;
    case kPainted: ok = c != QColor(Qt::white); break;
    }
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << dx << ", " << dy << ") is " << c.name().toStdString()
                                         << ", expected " << Name(e);
}

// The smallest rectangle holding every pixel that is not background, relative
// to the centre pixel; empty when nothing was drawn.
QRect PaintedBox(const QImage& img)
{
    QRect box;
    const QRgb bg = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != bg)
                box |= QRect(x - kC, y - kC, 1, 1);
    return box;
}

int FarthestPaintedDistance(const QImage& img)
{
    double far = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != QColor(Qt::white).rgb())
                far = std::max(far, std::hypot(x - kC, y - kC));
    return static_cast<int>(std::ceil(far));
}

struct Probe {
    int dx, dy;
    Expect e;
};

struct FigureCase {
    int code;
    std::vector<Probe> probes;
};

void CheckProbes(const QImage& img, const FigureCase& fc)
{
    SCOPED_TRACE("code " + std::to_string(fc.code));
    for (const Probe& p : fc.probes)
        EXPECT_TRUE(PixelIs(img, p.dx, p.dy, p.e));
}

QImage Crisp(int code, int r, double angle = 0, std::int32_t fill = kFill, std::int32_t line = kLine,
             float ratio = 0.1f, int hairline = 1)
{
    return Render([&](QPainter* p) {
        DrawGdiPointSymbol(p, code, QPoint(kC, kC), r, angle, fill, line, ratio, hairline);
    });
}

QImage Smooth(int code, float R, double angle = 0, std::int32_t fill = kFill, std::int32_t line = kLine,
              float ratio = 0.1f, int opacity = 255, QImage::Format format = QImage::Format_RGB32)
{
    return Render([&](QPainter* p) {
        DrawGdiPlusPointSymbol(p, code, QPointF(kC, kC), R, angle, fill, line, ratio, opacity);
    }, format);
}

QImage Special(int code, double scale, double angle, float size = 1.0f, double pen = 4.0,
               QColor line = QColor(0, 0, 255), QColor fill = QColor(255, 0, 0))
{
    return Render([&](QPainter* p) {
        EXPECT_EQ(DrawSpecialPointSymbol(code, QPoint(kC, kC), scale, angle, p, line, fill, pen, size), 0);
    });
}


// r = 20, ratio 0.1: a 2-pixel pen and figures at r' = 18. Each probe names
// a pixel the defining geometry puts inside, on the outline or outside.
TEST(PointSymbols, CrispFiguresMatchTheirGeometry)
{
    const std::vector<FigureCase> cases = {
        {-1, {{0, 0, kIsFill}, {10, 10, kIsFill}, {18, 0, kIsLine}, {0, -18, kIsLine}, {23, 0, kBg}, {15, 15, kBg}}},
        // The dot is line colour through and through.
        {-2, {{0, 0, kIsLine}, {10, 10, kIsLine}, {23, 0, kBg}}},
        {-3, {{0, 0, kIsLine}, {10, 0, kIsLine}, {0, -10, kIsLine}, {-12, 0, kIsLine}, {10, 10, kBg}, {22, 0, kBg}}},
        {-4, {{7, 7, kIsLine}, {-7, 7, kIsLine}, {7, -7, kIsLine}, {10, 0, kBg}, {0, 10, kBg}}},
        // Square of half side 17 with a line from the centre straight down.
        {-5, {{10, -10, kIsFill}, {-10, 5, kIsFill}, {0, 10, kIsLine}, {0, -10, kIsFill}, {17, 0, kIsLine}, {21, 0, kBg}, {21, 21, kBg}}},
        // Apex up at (0, -18), base at y = 8 (18 sin 30 lands just below 9),
        // line up to the apex.
        {-6, {{0, 5, kIsFill}, {0, -10, kIsLine}, {0, 8, kIsLine}, {0, 13, kBg}, {0, -22, kBg}, {12, -10, kBg}}},
        {-7, {{0, -5, kIsFill}, {0, 10, kIsLine}, {0, -9, kIsLine}, {0, -13, kBg}, {0, 22, kBg}, {12, 10, kBg}}},
        // Flat top and bottom at y = +-15, line up to the top side.
        {-8, {{0, 8, kIsFill}, {8, -5, kIsFill}, {0, -8, kIsLine}, {0, 15, kIsLine}, {0, 19, kBg}, {20, 0, kBg}}},
        {-9, {{0, 0, kIsFill}, {0, 10, kIsFill}, {10, -10, kIsFill}, {17, 0, kIsLine}, {21, 0, kBg}}},
        // Corners on the axes at 18.
        {-10, {{0, 0, kIsFill}, {5, 5, kIsFill}, {9, 9, kIsLine}, {12, 12, kBg}, {0, -18, kIsLine}}},
        // Hollow ring of radius 12 with four spokes out to 18.
        {-11, {{0, 0, kBg}, {5, 5, kBg}, {12, 0, kIsLine}, {15, 0, kIsLine}, {0, -16, kIsLine}, {-16, 0, kIsLine}, {11, 11, kBg}}},
        {-13, {{0, 0, kBg}, {5, 5, kBg}, {12, 0, kIsLine}, {15, 0, kIsLine}, {0, 16, kIsLine}, {11, 11, kBg}}},
        // Filled disc; the upper spoke reaches the centre, the others stop at the disc.
        {-14, {{0, 0, kIsLine}, {0, -5, kIsLine}, {0, 5, kIsFill}, {5, 0, kIsFill}, {15, 0, kIsLine}, {0, 15, kIsLine}, {11, 11, kBg}}},
        // Two bars crossing as an X.
        {-12, {{8, -8, kPainted}, {-8, 8, kPainted}, {8, 8, kPainted}, {-8, -8, kPainted}, {12, 0, kBg}, {0, 12, kBg}}},
        // A vertical line of the fill colour from y - r to y + r.
        {-15, {{0, -20, kIsFill}, {0, 0, kIsFill}, {0, 19, kIsFill}, {1, 0, kBg}, {-1, 0, kBg}, {0, -22, kBg}}},
    };
    for (const FigureCase& fc : cases)
        CheckProbes(Crisp(fc.code, 20), fc);
}

// R = 20, ratio 0.1: pen p = 2, filled figures at s = 16, polygons at q = 18.
// A probe names the pixel spanning [kC + dx, kC + dx + 1).
TEST(PointSymbols, SmoothFiguresMatchTheirGeometry)
{
    const std::vector<FigureCase> cases = {
        {-1, {{0, 0, kIsFill}, {8, 8, kIsFill}, {16, 0, kIsLine}, {-17, 0, kIsLine}, {0, -17, kIsLine}, {19, 0, kBg}, {13, 13, kBg}}},
        // A disc of radius p in the line colour.
        {-2, {{0, 0, kIsLine}, {-1, -1, kIsLine}, {3, 0, kBg}, {10, 0, kBg}}},
        {-3, {{10, 0, kIsLine}, {10, -1, kIsLine}, {0, -15, kIsLine}, {10, 1, kBg}, {5, 5, kBg}, {21, 0, kBg}}},
        {-4, {{7, 7, kIsLine}, {7, -8, kIsLine}, {-8, 7, kIsLine}, {10, 0, kBg}, {0, -10, kBg}}},
        {-5, {{5, 5, kIsFill}, {8, -8, kIsFill}, {0, -8, kIsFill}, {0, 8, kIsLine}, {-1, 8, kIsLine}, {16, 5, kIsLine}, {18, 5, kBg}}},
        {-6, {{0, 5, kIsFill}, {0, -8, kIsLine}, {3, 8, kIsLine}, {0, 12, kBg}, {0, -22, kBg}}},
        {-7, {{0, -6, kIsFill}, {0, 8, kIsLine}, {3, -10, kIsLine}, {0, -13, kBg}, {0, 21, kBg}}},
        {-8, {{5, 5, kIsFill}, {0, 8, kIsFill}, {0, -8, kIsLine}, {5, -16, kIsLine}, {0, -19, kBg}, {20, 0, kBg}}},
        {-9, {{0, 0, kIsFill}, {0, 8, kIsFill}, {16, 5, kIsLine}, {18, 5, kBg}}},
        // The square turned 45 degrees: corners on the axes at 16 * sqrt 2.
        {-10, {{0, 0, kIsFill}, {5, 5, kIsFill}, {0, -19, kIsFill}, {11, 11, kIsLine}, {14, 14, kBg}}},
        {-11, {{0, 0, kBg}, {5, 5, kBg}, {10, 0, kIsLine}, {15, 0, kIsLine}, {0, -16, kIsLine}, {12, 12, kBg}}},
        {-13, {{0, 0, kBg}, {10, 0, kIsLine}, {-16, 0, kIsLine}, {0, 15, kIsLine}, {12, 12, kBg}}},
        {-14, {{4, 4, kIsFill}, {0, 5, kIsFill}, {0, -5, kIsLine}, {15, 0, kIsLine}, {0, -15, kIsLine}, {12, 12, kBg}}},
        {-12, {{7, -8, kPainted}, {-8, 7, kPainted}, {7, 7, kPainted}, {-8, -8, kPainted}, {12, 0, kBg}, {0, 12, kBg}}},
        {-15, {{0, 10, kIsLine}, {-1, -10, kIsLine}, {2, 0, kBg}, {0, -22, kBg}}},
    };
    for (const FigureCase& fc : cases)
        CheckProbes(Smooth(fc.code, 20.0f), fc);
}

TEST(PointSymbols, CodesOutsideTheBuiltInRangeDrawNothing)
{
    for (int code : {0, 1, 4, -16, -100, 1000}) {
        EXPECT_FALSE(PaintedBox(Crisp(code, 20)).isValid()) << code;
        EXPECT_FALSE(PaintedBox(Smooth(code, 20.0f)).isValid()) << code;
    }
}

// A positive angle turns the crisp figures clockwise on the screen and the
// smooth frame figures counter-clockwise; the smooth device figures follow
// the crisp ones.
TEST(PointSymbols, AngleTurnsTheFiguresTheirOwnWay)
{
    const double quarter = M_PI / 2;
    // Crisp triangle: the apex and its line move from up to the right.
    const QImage tri = Crisp(-6, 20, quarter);
    EXPECT_TRUE(PixelIs(tri, 10, 0, kIsLine));
    EXPECT_TRUE(PixelIs(tri, -5, 0, kIsFill));
    EXPECT_TRUE(PixelIs(tri, 0, -5, kIsFill));
    EXPECT_TRUE(PixelIs(tri, 0, 5, kIsFill));
    EXPECT_TRUE(PixelIs(tri, -13, 0, kBg));

    // The side line of the rectangle points down at angle 0; a quarter turn
    // moves it left in the crisp set and right in the smooth set.
    const QImage crispRect = Crisp(-5, 20, quarter);
    EXPECT_TRUE(PixelIs(crispRect, -10, 0, kIsLine));
    EXPECT_TRUE(PixelIs(crispRect, 10, 0, kIsFill));
    EXPECT_TRUE(PixelIs(crispRect, 0, 10, kIsFill));
    const QImage smoothRect = Smooth(-5, 20.0f, quarter);
    EXPECT_TRUE(PixelIs(smoothRect, 8, 0, kIsLine));
    EXPECT_TRUE(PixelIs(smoothRect, -8, 0, kIsFill));
    EXPECT_TRUE(PixelIs(smoothRect, 0, 8, kIsFill));

    // Smooth device triangle: clockwise like the crisp one.
    const QImage smoothTri = Smooth(-6, 20.0f, quarter);
    EXPECT_TRUE(PixelIs(smoothTri, 8, 0, kIsLine));
    EXPECT_TRUE(PixelIs(smoothTri, -5, 0, kIsFill));

    // Crisp hexagon: the line to the top side moves to the right side.
    const QImage hex = Crisp(-8, 20, quarter);
    EXPECT_TRUE(PixelIs(hex, 8, 0, kIsLine));
    EXPECT_TRUE(PixelIs(hex, 0, -8, kIsFill));

    // The long line ignores the angle in the crisp set and turns in the smooth one.
    EXPECT_TRUE(PixelIs(Crisp(-15, 20, quarter), 0, -10, kIsFill));
    const QImage longLine = Smooth(-15, 20.0f, quarter);
    EXPECT_TRUE(PixelIs(longLine, 10, 0, kIsLine));
    EXPECT_TRUE(PixelIs(longLine, 0, -10, kBg));
}

TEST(PointSymbols, TinyCrispSymbolsBecomeATwoPixelBlockEndingOnTheCentre)
{
    for (int r : {1, 0, -3}) {
        for (int code = -1; code >= -14; --code) {
            SCOPED_TRACE("r " + std::to_string(r) + " code " + std::to_string(code));
            const QImage img = Crisp(code, r);
            const Expect e = code == -2 ? kIsFill : kIsLine;
            EXPECT_EQ(PaintedBox(img), QRect(-1, -1, 2, 2));
            for (int dy : {-1, 0})
                for (int dx : {-1, 0})
                    EXPECT_TRUE(PixelIs(img, dx, dy, e));
        }
    }
    // The long line keeps its form at any size.
    const QImage line = Crisp(-15, 1);
    EXPECT_TRUE(PixelIs(line, 0, -1, kIsFill));
    EXPECT_TRUE(PixelIs(line, 0, 0, kIsFill));
    EXPECT_TRUE(PixelIs(line, -1, -1, kBg));
}

TEST(PointSymbols, TinySmoothSymbolsBecomeASquareFromTheCentre)
{
    const struct {
        std::int32_t fill, line;
        Expect e;
    } cases[] = {
        {kFill, kLine, kIsLine},
        {kFill, kNoColor, kIsFill},
        {kNoColor, kLine, kIsLine},
        {kNoColor, 0x7FFFFFFF, kBg},
    };
    for (const auto& c : cases) {
        for (int code : {-1, -3, -15}) {
            const QImage img = Smooth(code, 1.0f, 0, c.fill, c.line);
            EXPECT_TRUE(PixelIs(img, 0, 0, c.e)) << code;
            if (c.e != kBg)
                EXPECT_EQ(PaintedBox(img), QRect(0, 0, 1, 1)) << code;
            else
                EXPECT_FALSE(PaintedBox(img).isValid()) << code;
        }
    }
    // Between one and two pixels the square grows with the half size.
    EXPECT_EQ(PaintedBox(Smooth(-1, 1.9f)), QRect(0, 0, 2, 2));
}

TEST(PointSymbols, NoFillColourLeavesFiguresHollow)
{
    // Probes inside each figure, clear of its lines.
    const struct {
        int code, dx, dy;
    } inside[] = {{-1, 5, 5}, {-5, 5, -5}, {-6, 0, 5}, {-7, 0, -5}, {-8, 5, 5}, {-9, 5, 5}, {-10, 5, 5}, {-14, 4, 4}};
    for (const auto& c : inside) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_TRUE(PixelIs(Crisp(c.code, 20, 0, kNoColor), c.dx, c.dy, kBg));
        EXPECT_TRUE(PixelIs(Smooth(c.code, 20.0f, 0, kNoColor), c.dx, c.dy, kBg));
        EXPECT_TRUE(PixelIs(Smooth(c.code, 20.0f, 0, 0x7FFFFFFF), c.dx, c.dy, kBg));
    }
    // The crisp dot is the line colour's anyway; the smooth dot shows only
    // while the symbol is filled.
    EXPECT_TRUE(PixelIs(Crisp(-2, 20, 0, kNoColor), 0, 0, kIsLine));
    EXPECT_FALSE(PaintedBox(Smooth(-2, 20.0f, 0, kNoColor)).isValid());
}

// The crisp outline pen takes the stored line colour as it is, so a "none"
// value still outlines (in the red, green and blue it carries).
TEST(PointSymbols, CrispOutlineIgnoresTheNoneFlag)
{
    const QImage img = Crisp(-1, 20, 0, kFill, kNoColor | 0x00FF00);
    EXPECT_EQ(img.pixelColor(kC + 18, kC), QColor(0, 255, 0));
    EXPECT_TRUE(PixelIs(img, 0, 0, kIsFill));
    // Only the tiny block, which has no pen, leaves a "none" colour out.
    EXPECT_FALSE(PaintedBox(Crisp(-1, 1, 0, kFill, kNoColor)).isValid());
    EXPECT_FALSE(PaintedBox(Crisp(-2, 1, 0, kNoColor, kLine)).isValid());
}

TEST(PointSymbols, NoLineColourLeavesSmoothFiguresWithoutOutline)
{
    for (int code = -1; code >= -15; --code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const QImage img = Smooth(code, 20.0f, 0, kFill, kNoColor);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const QColor c = img.pixelColor(x, y);
                // Only the fill colour or its blend into white may show;
                // the dot is drawn in the line colour's red, green and blue.
                if (code != -2)
                    ASSERT_TRUE(c.red() == 255 && c.green() == c.blue())
                        << x << "," << y << " " << c.name().toStdString();
            }
        const QImage none = Smooth(code, 20.0f, 0, kNoColor, kNoColor);
        EXPECT_FALSE(PaintedBox(none).isValid());
    }
}

TEST(PointSymbols, LineWidthRatioSetsThePen)
{
    // Ratio 0: a one-pixel outline at the full half size.
    const QImage thin = Crisp(-1, 20, 0, kFill, kLine, 0.0f);
    EXPECT_TRUE(PixelIs(thin, 0, 0, kIsFill));
    EXPECT_TRUE(PixelIs(thin, 18, 0, kIsFill));
    EXPECT_TRUE(PixelIs(thin, 20, 0, kIsLine) || PixelIs(thin, 19, 0, kIsLine));
    EXPECT_TRUE(PixelIs(thin, 21, 0, kBg));
    // Ratio 0.5: a 10-pixel pen around a circle of radius 10.
    const QImage thick = Crisp(-1, 20, 0, kFill, kLine, 0.5f);
    EXPECT_TRUE(PixelIs(thick, 0, 0, kIsFill));
    EXPECT_TRUE(PixelIs(thick, 7, 0, kIsLine));
    EXPECT_TRUE(PixelIs(thick, 13, 0, kIsLine));
    EXPECT_TRUE(PixelIs(thick, 17, 0, kBg));
}

// A ratio of 1 or more, or one read from a damaged file, collapses the
// figure onto its centre instead of growing it past its half size.
TEST(PointSymbols, HugeOrOddRatiosStayWithinTheHalfSize)
{
    for (float ratio : {1.0f, 3.0f, 1e30f, -2.0f}) {
        for (int code = -1; code >= -14; --code) {
            SCOPED_TRACE("ratio " + std::to_string(ratio) + " code " + std::to_string(code));
            EXPECT_LE(FarthestPaintedDistance(Crisp(code, 10, 0, kFill, kLine, ratio)), ratio < 0 ? 20 : 14);
            // The widest pen the smooth set allows is the half size itself.
            EXPECT_LE(FarthestPaintedDistance(Smooth(code, 10.0f, 0, kFill, kLine, ratio)), 25);
        }
    }
}

int g_warnings = 0;
void CountWarnings(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++g_warnings;
}

TEST(PointSymbols, NonFiniteOrFarAwayValuesDrawNothing)
{
    // The painter must not be handed values it refuses either.
    g_warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(CountWarnings);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int code : {-1, -6, -12, -15}) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_FALSE(PaintedBox(Crisp(code, 20, nan)).isValid());
        EXPECT_FALSE(PaintedBox(Crisp(code, 20, 0, kFill, kLine, static_cast<float>(nan))).isValid());
        EXPECT_FALSE(PaintedBox(Smooth(code, static_cast<float>(inf))).isValid());
        EXPECT_FALSE(PaintedBox(Smooth(code, 20.0f, inf)).isValid());
        const QImage far = Render([&](QPainter* p) {
            DrawGdiPointSymbol(p, code, QPoint(2000000000, 40), 20, 0, kFill, kLine, 0.1f, 1);
            DrawGdiPlusPointSymbol(p, code, QPointF(40, -1e300), 20, 0, kFill, kLine, 0.1f, 255);
            DrawGdiPlusPointSymbol(p, code, QPointF(nan, 40), 20, 0, kFill, kLine, 0.1f, 255);
        });
        EXPECT_FALSE(PaintedBox(far).isValid());
    }
    // A half size far beyond any device is drawn at a bounded size.
    const QImage huge = Render([](QPainter* p) {
        DrawGdiPointSymbol(p, -1, QPoint(kC, kC), 2000000000, 0, kFill, kLine, 0.1f, 1);
        DrawGdiPlusPointSymbol(p, -6, QPointF(kC, kC), 3e38f, 0, kFill, kLine, 0.1f, 255);
    });
    EXPECT_TRUE(PixelIs(huge, 0, 0, kIsFill));
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_warnings, 0);
    DrawGdiPointSymbol(nullptr, -1, QPoint(0, 0), 20, 0, kFill, kLine, 0.1f, 1);
    DrawGdiPlusPointSymbol(nullptr, -1, QPointF(0, 0), 20, 0, kFill, kLine, 0.1f, 255);
    EXPECT_EQ(DrawSpecialPointSymbol(1, QPoint(0, 0), 1, 0, nullptr, Qt::black, Qt::black, 1, 1), 0);
}

// Values a damaged record may hold, in every combination: nothing may
// crash, overflow an integer or paint outside the symbol's reach.
TEST(PointSymbols, DamagedValuesStayInsideTheSymbol)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double angles[] = {0.0, -1e300, 1e300, 4e9, -inf};
    const float ratios[] = {0.0f, -1e38f, 1e38f, 0.75f, -std::numeric_limits<float>::infinity()};
    const std::int32_t colours[] = {0, static_cast<std::int32_t>(0x80000000u)};
    for (int code = -16; code <= 5; ++code)
        for (double a : angles)
            for (float ratio : ratios)
                for (std::int32_t colour : colours) {
                    const QImage crisp = Crisp(code, 12, a, colour, colour, ratio, 1 << 30);
                    const QImage smooth = Smooth(code, 12.0f, a, colour, colour, ratio, 1000);
                    ASSERT_LE(FarthestPaintedDistance(crisp), 30) << code << " " << a << " " << ratio;
                    ASSERT_LE(FarthestPaintedDistance(smooth), 30) << code << " " << a << " " << ratio;
                }
}

TEST(PointSymbols, OpacityBecomesTheAlphaOfSmoothFigures)
{
    // Ratio 0.25: a circle of radius 10 filled, its pen 5 pixels wide; the
    // pixel at 11 lies in the outer half of the pen, clear of the fill.
    for (int opacity : {255, 128, 40, 0}) {
        const QImage img = Smooth(-1, 20.0f, 0, kFill, kLine, 0.25f, opacity, QImage::Format_ARGB32);
        const QColor centre = img.pixelColor(kC, kC);
        EXPECT_NEAR(centre.alpha(), opacity, 1);
        if (opacity > 0)
            EXPECT_EQ(centre.red(), 255);
        const QColor rim = img.pixelColor(kC + 11, kC);
        EXPECT_NEAR(rim.alpha(), opacity, 3);
        if (opacity > 0)
            EXPECT_GE(rim.blue(), 250);
    }
    // Out-of-range opacities are held to 0..255.
    EXPECT_EQ(Smooth(-1, 20.0f, 0, kFill, kLine, 0.1f, 999, QImage::Format_ARGB32).pixelColor(kC, kC).alpha(), 255);
    EXPECT_EQ(Smooth(-1, 20.0f, 0, kFill, kLine, 0.1f, -5, QImage::Format_ARGB32).pixelColor(kC, kC).alpha(), 0);
}

TEST(PointSymbols, CrispFiguresAreNotAntialiased)
{
    for (int code = -1; code >= -15; --code) {
        const QImage img = Crisp(code, 20, 0.3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const QColor c = img.pixelColor(x, y);
                ASSERT_TRUE(c == QColor(Qt::white) || c == QColor(0, 0, 255) || c == QColor(255, 0, 0))
                    << "code " << code << " at " << x << "," << y << " " << c.name().toStdString();
            }
    }
}

TEST(PointSymbols, PainterStateIsRestored)
{
    QImage img = Blank();
    QPainter p(&img);
    p.setPen(QPen(Qt::green, 3));
    p.setBrush(Qt::yellow);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(3, 4);
    const QTransform before = p.worldTransform();
    DrawGdiPointSymbol(&p, -5, QPoint(kC, kC), 20, 0.4, kFill, kLine, 0.1f, 1);
    EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawGdiPlusPointSymbol(&p, -12, QPointF(kC, kC), 20, 0.4, kFill, kLine, 0.1f, 255);
    DrawSpecialPointSymbol(2, QPoint(kC, kC), 12, 0.4, &p, Qt::black, Qt::black, 4, 1);
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(p.worldTransform(), before);
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    EXPECT_EQ(p.pen().width(), 3);
    EXPECT_EQ(p.brush().color(), QColor(Qt::yellow));
}

// Special symbols at the symbol list's scale: radius 12 pixels.
TEST(SpecialPointSymbols, FiguresAtAngleZeroPointUp)
{
    // The star: first point straight up, the lowest points at 12 * cos 36.
    const QRect star = PaintedBox(Special(1, 12, 0));
    EXPECT_NEAR(star.top(), -12, 1);
    EXPECT_NEAR(star.bottom(), 9, 1);
    EXPECT_NEAR(star.left(), -12, 1);
    EXPECT_NEAR(star.right(), 11, 1);
    const QImage starImg = Special(1, 12, 0);
    EXPECT_TRUE(PixelIs(starImg, 0, 0, kIsLine)); // filled in the line colour

    const std::vector<FigureCase> cases = {
        // Stem from y - 12 to y + 12, bar across the bottom.
        {2, {{0, -10, kIsLine}, {0, 0, kIsLine}, {-10, 12, kIsLine}, {10, 12, kIsLine}, {6, -6, kBg}, {6, 0, kBg}}},
        // Outline only: apex up at 12, base at y + 6.
        {3, {{0, 0, kBg}, {0, -11, kIsLine}, {0, 6, kIsLine}, {-7, 6, kIsLine}, {0, 10, kBg}, {0, 2, kBg}}},
        // The fill covers the inner half of the outline.
        {4, {{0, 0, kIsFill}, {0, 5, kIsFill}, {0, 7, kIsLine}, {0, 10, kBg}}},
    };
    for (const FigureCase& fc : cases)
        CheckProbes(Special(fc.code, 12, 0), fc);
}

TEST(SpecialPointSymbols, QuarterTurnTurnsStarAndTrianglesClockwiseAndTheTOtherWay)
{
    const double quarter = M_PI / 2;
    const QRect star = PaintedBox(Special(1, 12, quarter));
    EXPECT_NEAR(star.right(), 11, 1);
    EXPECT_NEAR(star.left(), -10, 1);
    EXPECT_NEAR(star.top(), -12, 1);

    const QImage tri = Special(3, 12, quarter);
    EXPECT_TRUE(PixelIs(tri, 11, 0, kIsLine));
    EXPECT_TRUE(PixelIs(tri, 0, -11, kBg));
    EXPECT_TRUE(PixelIs(tri, -7, 0, kIsLine));

    // The T's bar moves from below the centre to its right.
    const QImage t = Special(2, 12, quarter);
    EXPECT_TRUE(PixelIs(t, 12, -10, kIsLine));
    EXPECT_TRUE(PixelIs(t, 12, 10, kIsLine));
    EXPECT_TRUE(PixelIs(t, -10, 0, kIsLine));
    EXPECT_TRUE(PixelIs(t, 0, 12, kBg));
}

TEST(SpecialPointSymbols, RadiusIsSizeTimesScale)
{
    const struct {
        double scale;
        float size;
        int radius;
    } cases[] = {{12, 1, 12}, {6, 2, 12}, {1, 20, 20}, {2.5, 4, 10}, {30, 1, 30}};
    for (const auto& c : cases) {
        const QRect box = PaintedBox(Special(3, c.scale, 0, c.size, 1.0));
        EXPECT_NEAR(box.top(), -c.radius, 1) << c.scale << " " << c.size;
    }
    // Zero size leaves a dot no bigger than the pen.
    for (int code : {2, 3, 4}) {
        const QRect dot = PaintedBox(Special(code, 12, 0, 0.0f, 4.0));
        EXPECT_TRUE(dot.contains(0, 0)) << code;
        EXPECT_LE(dot.width(), 6) << code;
        EXPECT_LE(dot.height(), 6) << code;
    }
}

TEST(SpecialPointSymbols, OtherCodesDrawNothingAndColoursKeepTheirAlpha)
{
    for (int code : {0, 5, 6, 100, -1, -16})
        EXPECT_FALSE(PaintedBox(Special(code, 12, 0)).isValid()) << code;

    // Colours are used as given, alpha included, whatever a stored colour
    // meant.
    const QImage img = Render([](QPainter* p) {
        DrawSpecialPointSymbol(4, QPoint(kC, kC), 12, 0, p, QColor(0, 0, 255, 100), QColor(255, 0, 0, 100), 4.0, 1.0f);
    }, QImage::Format_ARGB32);
    EXPECT_NEAR(img.pixelColor(kC, kC).alpha(), 100, 1);
    EXPECT_EQ(img.pixelColor(kC, kC).red(), 255);
}

TEST(PointSymbols, ListSamplesUseTheDefaultPointAndTheListScale)
{
    // A built-in sample is a default point of half size 10: white fill,
    // black outline of 2 pixels, circle of radius 6.
    QImage img = Render([](QPainter* p) { DrawPointSymbolSample(p, -1, QPoint(kC, kC)); });
    EXPECT_EQ(img.pixelColor(kC, kC), QColor(Qt::white));
    EXPECT_TRUE(Near(img.pixelColor(kC + 6, kC), Qt::black, 60));
    EXPECT_EQ(img.pixelColor(kC + 9, kC), QColor(Qt::white));
    const QRect tri = PaintedBox(Render([](QPainter* p) { DrawPointSymbolSample(p, -6, QPoint(kC, kC)); }));
    EXPECT_NEAR(tri.top(), -10, 1);
    // A special sample is black at radius 12.
    img = Render([](QPainter* p) { DrawPointSymbolSample(p, 1, QPoint(kC, kC)); });
    EXPECT_EQ(img.pixelColor(kC, kC), QColor(Qt::black));
    EXPECT_NEAR(PaintedBox(img).top(), -12, 1);
    EXPECT_FALSE(PaintedBox(Render([](QPainter* p) { DrawPointSymbolSample(p, -16, QPoint(kC, kC)); })).isValid());
}

D2PointFeature PagePoint(double x, double y, int code, float size)
{
    D2PointFeature f;
    f.pageUnits = true;
    f.SetPoint(x, y);
    f.symbolCode = code;
    f.size = size;
    f.fillColor = kFill;
    f.lineColor = kLine;
    return f;
}

// Through a draw context a feature's size becomes a half size of size / 20
// page centimetres: the crisp set truncates it, the smooth set keeps the
// fraction. Centres go through the page or the map conversion by the
// feature's unit.
TEST(PointSymbolFeatures, SizeAndPositionGoThroughTheContext)
{
    D2DBox mapRect(0, 1000, 0, 500), pageRect(0, 10, 0, 5);
    double sx = 100, sy = 100;
    const struct {
        bool pageUnits;
        double x, y;
        double pxPerCm;
        int crispHalf;
        float smoothHalf;
    } cases[] = {
        {true, 1.0, 1.0, 40.0, 10, 10.0f},
        {true, 1.0, 1.0, 39.6, 9, 9.9f},
        {false, 100.0, 400.0, 40.0, 10, 10.0f},
        {false, 101.0, 399.0, 39.6, 9, 9.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageUnits) + " " + std::to_string(c.pxPerCm));
        MapDrawContext ctx;
        ctx.SetPixelsPerCm(c.pxPerCm, c.pxPerCm);
        ctx.SetMapRect(&mapRect);
        ctx.SetPageRect(&pageRect);
        ctx.SetScalePointers(&sx, &sy);
        for (int code : {-1, -6, -12}) {
            D2PointFeature f = PagePoint(c.x, c.y, code, 5.0f);
            f.pageUnits = c.pageUnits;
            f.angle = 0.3f;
            f.lineWidthRatio = 0.25f;
            const QPoint at = ctx.ToDevice(D2DPoint(c.x, c.y), c.pageUnits);
            ASSERT_LT((at - QPoint(kC, kC)).manhattanLength(), 3);

            const QImage viaFeature = Render([&](QPainter* p) { EXPECT_TRUE(DrawPointFeatureGdi(p, f, &ctx)); });
            const QImage direct = Render([&](QPainter* p) {
                DrawGdiPointSymbol(p, code, at, c.crispHalf, 0.3f, kFill, kLine, 0.25f, 0);
            });
            EXPECT_EQ(viaFeature, direct) << code;
            const QImage bigger = Render([&](QPainter* p) {
                DrawGdiPointSymbol(p, code, at, c.crispHalf + 1, 0.3f, kFill, kLine, 0.25f, 0);
            });
            EXPECT_NE(viaFeature, bigger) << code;

            const QImage smooth = Render([&](QPainter* p) { EXPECT_TRUE(DrawPointFeatureGdiPlus(p, f, &ctx, 200)); });
            const QImage smoothDirect = Render([&](QPainter* p) {
                DrawGdiPlusPointSymbol(p, code, QPointF(at), c.smoothHalf, 0.3f, kFill, kLine, 0.25f, 200);
            });
            EXPECT_EQ(smooth, smoothDirect) << code;
        }
    }
}

TEST(PointSymbolFeatures, CrispDrawingSkipsSpecialAndUnknownCodes)
{
    MapDrawContext ctx;
    ctx.SetPixelsPerCm(40, 40);
    for (int code : {0, 1, 2, 3, 4, 7, -16, -1000}) {
        const D2PointFeature f = PagePoint(1, 1, code, 5.0f);
        EXPECT_FALSE(PaintedBox(Render([&](QPainter* p) { EXPECT_TRUE(DrawPointFeatureGdi(p, f, &ctx)); })).isValid()) << code;
    }
    // Without a context there is nothing to place the crisp figure by.
    const D2PointFeature circle = PagePoint(1, 1, -1, 5.0f);
    EXPECT_FALSE(PaintedBox(Render([&](QPainter* p) { EXPECT_TRUE(DrawPointFeatureGdi(p, circle, nullptr)); })).isValid());
    // Below -15 the smooth set draws nothing either.
    const D2PointFeature beyond = PagePoint(1, 1, -16, 5.0f);
    EXPECT_FALSE(PaintedBox(Render([&](QPainter* p) { EXPECT_TRUE(DrawPointFeatureGdiPlus(p, beyond, &ctx, 255)); })).isValid());
}

// The long line's pen is 0.1 mm on the device whatever the symbol's size.
TEST(PointSymbolFeatures, LongLineTakesATenthOfAMillimetrePen)
{
    const struct {
        double pxPerCm;
        float size;
        int width, halfLength;
    } cases[] = {{300.0, 1.0f, 3, 15}, {100.0, 4.0f, 1, 20}, {40.0, 8.0f, 1, 16}};
    for (const auto& c : cases) {
        MapDrawContext ctx;
        ctx.SetPixelsPerCm(c.pxPerCm, c.pxPerCm);
        const double at = kC / c.pxPerCm;
        const D2PointFeature f = PagePoint(at, at, -15, c.size);
        const QRect box = PaintedBox(Render([&](QPainter* p) { DrawPointFeatureGdi(p, f, &ctx); }));
        EXPECT_EQ(box.width(), c.width) << c.pxPerCm;
        EXPECT_NEAR(box.top(), -c.halfLength, 1) << c.pxPerCm;
        EXPECT_NEAR(box.bottom(), c.halfLength, 1) << c.pxPerCm;
    }
}

// Special symbols are sized by zoom and the feature's scale factor alone:
// the page resolution only moves the centre.
TEST(PointSymbolFeatures, SpecialSymbolsScaleByZoomAndScaleFactor)
{
    const struct {
        double pxPerCm, zoom;
        int originShift;
        float size, scale;
        int radius;
    } cases[] = {
        {40.0, 2.0, 0, 5.0f, 1.5f, 15},
        {80.0, 2.0, -40, 5.0f, 1.5f, 15},
        {40.0, 2.0, 0, 3.0f, 1.0f, 6},
        {160.0, 1.0, -40, 3.0f, 4.0f, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pxPerCm) + " " + std::to_string(c.zoom));
        MapDrawContext ctx;
        ctx.SetPixelsPerCm(c.pxPerCm, c.pxPerCm);
        ctx.SetZoom(c.zoom);
        ctx.OffsetDeviceOrigin(c.originShift, c.originShift);
        D2PointFeature f = PagePoint(0.5, 0.5, 3, c.size);
        f.symbolScale = c.scale;
        f.lineWidthRatio = 0.0f; // a one-pixel outline: the box is the figure's own
        ASSERT_EQ(ctx.PageToDevice(D2DPoint(0.5, 0.5)), QPoint(kC, kC));
        const QRect box = PaintedBox(Render([&](QPainter* p) { EXPECT_TRUE(DrawPointFeatureGdiPlus(p, f, &ctx, 255)); }));
        EXPECT_NEAR(box.top(), -c.radius, 1);
    }
    // Without a context the scale is 1 and the position is in pixels.
    D2PointFeature free = PagePoint(kC, kC, 3, 12.0f);
    free.lineWidthRatio = 0.0f;
    EXPECT_NEAR(PaintedBox(Render([&](QPainter* p) { DrawPointFeatureGdiPlus(p, free, nullptr, 255); })).top(), -12, 1);
}

TEST(PointSymbolFeatures, SpecialSymbolColoursCarryTheOpacityAndIgnoreTheNoneFlag)
{
    // A filled triangle whose stored fill says "none" still fills with the
    // red, green and blue the value carries.
    D2PointFeature f = PagePoint(kC, kC, 4, 16.0f);
    f.fillColor = kNoColor | 0x0000FF;
    f.lineColor = kLine;
    const QImage img = Render([&](QPainter* p) { DrawPointFeatureGdiPlus(p, f, nullptr, 120); }, QImage::Format_ARGB32);
    const QColor centre = img.pixelColor(kC, kC);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_EQ(centre.blue(), 0);
    EXPECT_NEAR(centre.alpha(), 120, 1);
}

} // namespace pointsymtest
