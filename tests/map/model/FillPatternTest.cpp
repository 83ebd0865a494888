#include "map/model/FillPatterns.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace zr::model;

namespace fillpattern_test {

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

std::vector<QPoint> Square(int x0, int y0, int x1, int y1, bool closed = true)
{
    std::vector<QPoint> pts = {QPoint(x0, y0), QPoint(x1, y0), QPoint(x1, y1), QPoint(x0, y1)};
    if (closed)
        pts.push_back(pts.front());
    return pts;
}

void Fill(QImage& img, int pattern, const std::vector<QPoint>& pts, QColor fg = Qt::black, QColor bg = Qt::white)
{
    QPainter p(&img);
    FillPolygonPattern(pattern, pts.data(), int(pts.size()), &p, fg, bg);
}

bool IsBlack(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }


TEST(FillPatterns, GreyWhateverTheColours)
{
    const std::pair<QColor, QColor> colours[] = {
        {Qt::black, Qt::white}, {Qt::red, Qt::blue}, {QColor(0, 255, 0, 40), QColor(10, 20, 30, 0)}};
    for (const auto& [fg, bg] : colours) {
        QImage img = Canvas(60, 60);
        Fill(img, kPatternGrey, Square(10, 10, 50, 50), fg, bg);
        EXPECT_EQ(img.pixel(30, 30), qRgb(0xF5, 0xF5, 0xF5)) << fg.name().toStdString();
        EXPECT_EQ(img.pixel(12, 47), qRgb(0xF5, 0xF5, 0xF5));
    }
}

TEST(FillPatterns, UnknownPatternsDrawOnlyTheOutline)
{
    for (int pattern : {7, 8, 100, -1, -2, std::numeric_limits<int>::min()}) {
        QImage img = Canvas(60, 60);
        Fill(img, pattern, Square(10, 10, 50, 50), Qt::red, Qt::blue);
        EXPECT_EQ(img.pixel(30, 30), qRgb(255, 255, 255)) << pattern;
        // The outline is black, whatever the caller's colours: a one-pixel
        // line on y = 10 half-covers the rows on either side.
        EXPECT_LT(qRed(img.pixel(30, 9)), 160) << pattern;
        EXPECT_EQ(qRed(img.pixel(30, 9)), qBlue(img.pixel(30, 9))) << pattern;
        EXPECT_EQ(PatternBrush(pattern, Qt::red, Qt::blue).style(), Qt::NoBrush) << pattern;
    }
}

// The hatches repeat every 8 pixels from the device origin; within a cell
// each has its own share and spacing of foreground pixels.
TEST(FillPatterns, HatchSpacing)
{
    struct Case {
        int pattern;
        int inkPerCell;     // of 64
        int rowSpacing;     // fully inked rows this far apart, 0 = none
        int columnSpacing;  // columns with ink this far apart, 0 = any
    };
    const Case cases[] = {
        {kPatternHorizontal, 8, 8, 0},
        {kPatternLightHorizontal, 16, 4, 0},
        {kPatternDotsWithLetters, 24, 0, 0},
        {kPatternBricks, 22, 4, 0},
        {kPatternDashedVertical, 8, 0, 4},
        {kPatternSparseDots, 3, 0, 0},
    };
    for (const Case& c : cases) {
        // A brush alone: the letter grid of pattern 2 is looked at apart.
        QImage img = Canvas(64, 64);
        {
            QPainter p(&img);
            p.fillRect(QRect(0, 0, 64, 64), PatternBrush(c.pattern, Qt::black, Qt::white));
        }
        int ink = 0;
        for (int y = 16; y < 24; ++y)
            for (int x = 16; x < 24; ++x)
                ink += IsBlack(img.pixel(x, y));
        EXPECT_EQ(ink, c.inkPerCell) << "pattern " << c.pattern;
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 56; ++x)
                ASSERT_EQ(img.pixel(x, y), img.pixel(x + 8, y + 8)) << "pattern " << c.pattern << " not 8-periodic";
        if (c.rowSpacing) {
            std::vector<int> fullRows;
            for (int y = 0; y < 64; ++y) {
                bool full = true;
                for (int x = 0; x < 64; ++x)
                    full = full && IsBlack(img.pixel(x, y));
                if (full)
                    fullRows.push_back(y);
            }
            ASSERT_GE(fullRows.size(), 2u) << "pattern " << c.pattern;
            for (size_t i = 1; i < fullRows.size(); ++i)
                EXPECT_EQ(fullRows[i] - fullRows[i - 1], c.rowSpacing) << "pattern " << c.pattern;
        }
        if (c.columnSpacing) {
            std::vector<int> inkColumns;
            for (int x = 0; x < 64; ++x) {
                bool any = false;
                for (int y = 0; y < 64; ++y)
                    any = any || IsBlack(img.pixel(x, y));
                if (any)
                    inkColumns.push_back(x);
            }
            ASSERT_GE(inkColumns.size(), 2u);
            for (size_t i = 1; i < inkColumns.size(); ++i)
                EXPECT_EQ(inkColumns[i] - inkColumns[i - 1], c.columnSpacing) << "pattern " << c.pattern;
        }
    }
}

// Filling through the polygon routine: horizontal lines on rows 0, 8, 16...
// of the device in foreground, background between, inside the polygon only.
TEST(FillPatterns, HorizontalHatchInsideThePolygon)
{
    QImage img = Canvas(100, 100);
    Fill(img, kPatternHorizontal, Square(10, 10, 90, 90), Qt::blue, Qt::yellow);
    for (int y = 12; y < 88; ++y) {
        const QRgb expected = y % 8 == 0 ? qRgb(0, 0, 255) : qRgb(255, 255, 0);
        EXPECT_EQ(img.pixel(50, y), expected) << "row " << y;
    }
    EXPECT_EQ(img.pixel(50, 95), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(5, 48), qRgb(255, 255, 255));
}

// Pattern 1 fills by the even-odd rule, the others by winding: where a
// self-overlapping ring covers its middle twice, only pattern 1 leaves it
// empty.
TEST(FillPatterns, FillRulePerPattern)
{
    // A ring that runs round the same square twice over its middle:
    // outer square, then an inner square in the same direction.
    const std::vector<QPoint> ring = {QPoint(10, 10), QPoint(90, 10), QPoint(90, 90), QPoint(10, 90),
                                      QPoint(10, 10), QPoint(30, 30), QPoint(70, 30), QPoint(70, 70),
                                      QPoint(30, 70), QPoint(30, 30), QPoint(10, 10)};
    struct Case {
        int pattern;
        bool middleFilled;
    };
    const Case cases[] = {{kPatternLightHorizontal, false}, {kPatternHorizontal, true}, {kPatternGrey, true},
                          {kPatternBricks, true}};
    for (const Case& c : cases) {
        QImage img = Canvas(100, 100);
        Fill(img, c.pattern, ring, Qt::black, Qt::green);
        // Row 51 is clear of every hatch's lines.
        const QRgb middle = img.pixel(50, 51);
        const QRgb ringArea = img.pixel(20, 51);
        EXPECT_NE(ringArea, qRgb(255, 255, 255)) << "pattern " << c.pattern;
        EXPECT_EQ(middle != qRgb(255, 255, 255), c.middleFilled) << "pattern " << c.pattern;
    }
}

// A ring whose first point is not repeated: the outline misses its closing
// side, the fill is closed all the same.
TEST(FillPatterns, OpenRingFillsClosed)
{
    for (bool closed : {false, true}) {
        // Triangle above the diagonal from (10,10) to (90,90).
        std::vector<QPoint> ring = {QPoint(10, 10), QPoint(90, 10), QPoint(90, 90)};
        if (closed)
            ring.push_back(ring.front());
        QImage img = Canvas(100, 100);
        Fill(img, kPatternGrey, ring, Qt::red, Qt::red);
        EXPECT_EQ(img.pixel(70, 30), qRgb(0xF5, 0xF5, 0xF5)) << closed;
        EXPECT_EQ(img.pixel(60, 55), qRgb(0xF5, 0xF5, 0xF5)) << "fill reaches the closing side, closed " << closed;
        // Along the closing side: grey on one hand, white on the other, and
        // black only when the ring is closed.
        int darkest = 255;
        for (int k = 20; k < 80; ++k)
            for (int dy = -1; dy <= 1; ++dy)
                darkest = std::min(darkest, qRed(img.pixel(k, k + dy)));
        if (closed)
            EXPECT_LT(darkest, 220);
        else
            EXPECT_GT(darkest, 240);
    }
}

// Pattern 2 writes rows of letters over its dots, clipped to the polygon:
// the lowest row hangs below the box and is cut away, the top strip of one
// row height holds dots only.
TEST(FillPatterns, LetterGridOverTheDots)
{
    QImage img = Canvas(240, 240);
    // Dots in red so that black is the letters (and the outline).
    Fill(img, kPatternDotsWithLetters, Square(20, 20, 220, 220), Qt::red, Qt::white);
    // Cells are 10 x 10; the top strip is rows 20..30.
    auto blackIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += IsBlack(img.pixel(x, y));
        return n;
    };
    EXPECT_EQ(blackIn(25, 22, 215, 29), 0) << "top strip";
    EXPECT_GT(blackIn(25, 40, 215, 210), 1000) << "letters";
    EXPECT_EQ(blackIn(0, 222, 240, 240), 0) << "nothing below the polygon";
    int red = 0;
    for (int x = 25; x < 215; ++x)
        red += qRed(img.pixel(x, 25)) > 200 && qGreen(img.pixel(x, 25)) < 60;
    EXPECT_GT(red, 20) << "dots in the top strip";
}

TEST(FillPatterns, PainterStateAfterwards)
{
    QImage img = Canvas(100, 100);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPen pen(Qt::red, 3.0);
    p.setPen(pen);
    p.setClipRect(QRect(0, 0, 80, 80));
    const auto ring = Square(10, 10, 90, 90);
    FillPolygonPattern(kPatternHorizontal, ring.data(), int(ring.size()), &p, Qt::black, Qt::white);
    EXPECT_FALSE(p.testRenderHint(QPainter::TextAntialiasing));
    FillPolygonPattern(kPatternDotsWithLetters, ring.data(), int(ring.size()), &p, Qt::black, Qt::white);
    // Later text on this painter is antialiased; everything else is as before.
    EXPECT_TRUE(p.testRenderHint(QPainter::TextAntialiasing));
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.clipBoundingRect(), QRectF(0, 0, 80, 80));
    p.end();
    // The caller's clip held: nothing beyond it.
    EXPECT_EQ(img.pixel(85, 50), qRgb(255, 255, 255));
}

TEST(FillPatterns, DegenerateRingsDrawSafely)
{
    const int big = std::numeric_limits<int>::max();
    const std::vector<std::vector<QPoint>> rings = {
        {},
        {QPoint(5, 5)},
        {QPoint(5, 5), QPoint(50, 50)},
        {QPoint(5, 5), QPoint(5, 5), QPoint(5, 5)},
        {QPoint(10, 10), QPoint(10, 90), QPoint(10, 50)}, // no area
        {QPoint(-big, -big), QPoint(big, -big), QPoint(big, big), QPoint(-big, big)},
    };
    for (const auto& ring : rings) {
        for (int pattern = -1; pattern <= 7; ++pattern) {
            QImage img = Canvas(60, 60);
            Fill(img, pattern, ring);
        }
    }
    QImage img = Canvas(60, 60);
    const QImage before = img;
    QPainter p(&img);
    const QPoint pt(3, 3);
    FillPolygonPattern(2, nullptr, 5, &p, Qt::black, Qt::white);
    FillPolygonPattern(2, &pt, 0, &p, Qt::black, Qt::white);
    FillPolygonPattern(2, &pt, -4, &p, Qt::black, Qt::white);
    FillPolygonPattern(2, &pt, 1, nullptr, Qt::black, Qt::white);
    p.end();
    EXPECT_EQ(img, before);
}

} // namespace fillpattern_test
