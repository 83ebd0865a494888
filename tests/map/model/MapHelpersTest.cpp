#include "map/model/Feature.h"
#include "map/model/MapHelpers.h"
#include "map/model/PaperTables.h"

#include "platform/text/ZrLanguage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace zr::model;

namespace {

// A paper table holding A4 (21 x 29.7) and nothing else.
class ScaleForTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetMapProgramFolder(m_dir.path());
        SetMapUserFolder(m_dir.path() + QStringLiteral("/user"));
        SetPaperMessageSink([](const QString&, const QString&) {});
        QFile f(m_dir.path() + QStringLiteral("/PaperSize.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Media,Width,Height\r\nA4,21,29.7\r\n");
    }
    void TearDown() override
    {
        SetPaperMessageSink({});
        SetMapProgramFolder(QString());
        SetMapUserFolder(QString());
    }

    // A4 with a drawable area of 17 x 25 cm: 2 cm on either side, 2.35 cm
    // top and bottom, spread over every kind of margin.
    static ZrTemplate A4Portrait()
    {
        ZrTemplate t;
        t.name = "A4 Portrait";
        t.paperName = "a4";
        t.out_Left = 1.0, t.frameSize = 0.2, t.in_Left = 0.5, t.DataExtend = 0.3;
        t.out_Right = 0.5, t.in_Right = 1.0;
        t.out_Top = 1.0, t.in_Top = 0.85;
        t.out_Bottom = 0.85, t.in_Bottom = 1.0;
        return t;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScaleForTemplate, WidthOrHeightLimits)
{
    struct Case {
        const char* what;
        D2DBox extent;
        int rotation;
        double factor;
        double expected;
    };
    const Case cases[] = {
        // A square is wider than the 17 x 25 area allows: the width limits.
        {"square", D2DBox(0, 10000, 0, 10000), 0, 1.0, 10000 * 100 / 17.0},
        {"tall", D2DBox(0, 1000, 0, 5000), 0, 1.0, 5000 * 100 / 25.0},
        {"offset extent, kilometres", D2DBox(500, 510, -20, -10), 0, 1000.0, 10 * 100 / 17.0 * 1000},
        // Turned, the area is 29.7 - 4 wide and 21 - 4.7 high.
        {"square, turned", D2DBox(0, 10000, 0, 10000), 1, 1.0, 10000 * 100 / 16.3},
        {"wide, turned", D2DBox(0, 25700, 0, 100), 1, 1.0, 25700 * 100 / 25.7},
        {"flat line", D2DBox(0, 100, 5, 5), 0, 1.0, 100 * 100 / 17.0},
        {"single point", D2DBox(3, 3, 5, 5), 0, 1.0, 0.0},
    };
    const PaperSizeTable papers;
    for (const Case& c : cases) {
        ZrTemplate t = A4Portrait();
        t.Rotation = c.rotation;
        EXPECT_NEAR(CalcScaleForTemplate(c.extent, t, c.factor, papers), c.expected, 1e-9 * c.expected) << c.what;
    }
}

TEST_F(ScaleForTemplate, TableReadForTheCall)
{
    EXPECT_NEAR(CalcScaleForTemplate(D2DBox(0, 10000, 0, 10000), A4Portrait(), 1.0), 10000 * 100 / 17.0, 1e-6);
    // Reading the table for the call leaves no copy of it behind.
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/user/PaperSize.ini")));
}

TEST_F(ScaleForTemplate, NoScaleWithoutPaperOrDrawableArea)
{
    const PaperSizeTable papers;
    ZrTemplate t = A4Portrait();
    t.paperName = "A3";
    EXPECT_EQ(CalcScaleForTemplate(D2DBox(0, 10, 0, 10), t, 1.0, papers), 0.0);
    t = A4Portrait();
    t.in_Left = 20.0; // margins wider than the paper
    EXPECT_EQ(CalcScaleForTemplate(D2DBox(0, 10, 0, 10), t, 1.0, papers), 0.0);
    t = A4Portrait();
    EXPECT_EQ(CalcScaleForTemplate(D2DBox(0, 1e308, 0, 10), t, 1e10, papers), 0.0);
}

TEST(SignificantDigits, MatchesHandComputedText)
{
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {123456, 3, "123000"},
        {-123456, 3, "-120000"},      // the minus sign counts: 7 characters, 4 dropped
        {123456, 6, "123456"},
        {123456.7, 7, "123456.7"},
        {999.9, 3, "1000"},           // "1000" has 4 characters: one rounded off
        {12.345, 4, "12.35"},
        {1.5, 5, "1.5000"},
        {-2.25, 3, "-2.2"},           // "%2.1lf" of -2.25; 2.25 rounds to even in binary
        {123.456, 10, "123.4560000"},
        {0.5, 3, "0.50000000000"},
        {1.0, 3, "1.00000000000"},    // |x| > 1 is strict
        {-0.25, 2, "-0.25000000000"},
        {12, 0, "12.000000"},
        {12, -4, "12.000000"},
        {0.123456789, 0, "0.123457"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSignificantDigits(c.value, c.digits), QString::fromLatin1(c.text))
            << c.value << " with " << c.digits;
}

TEST(SignificantDigits, ExtremeInputsStayBounded)
{
    EXPECT_LT(FormatSignificantDigits(2.0, 2000000000).size(), 400);
    // Rounding away more digits than a double's range holds gives 0.
    EXPECT_EQ(FormatSignificantDigits(-1.7e308, 1), "0");
    EXPECT_EQ(FormatSignificantDigits(1.7e308, 1).size(), 309);
}

namespace {

// A page-unit square from (2, 3) to (5, 6) cm at 10 pixels per centimetre:
// device pixels 20..49 across and 30..59 down, filled red with no outline.
std::unique_ptr<D2PolygonFeature> DrawnRedSquare(double x0 = 2, double y0 = 3, double x1 = 5, double y1 = 6)
{
    auto square = std::make_unique<D2PolygonFeature>();
    square->pageUnits = true;
    square->fillStyle = -1;
    square->fillColor = 0x0000FF;
    square->lineColor = kNoColor;
    auto ring = std::make_unique<D2Polyline>();
    for (D2DPoint p : {D2DPoint(x0, y0), D2DPoint(x1, y0), D2DPoint(x1, y1), D2DPoint(x0, y1)})
        ring->AddPoint(p.x, p.y);
    square->AddPart(std::move(ring));
    return square;
}

} // namespace

TEST(DrawnBounds, CoversTheDrawnPixels)
{
    MapDrawContext ctx;
    ctx.SetPixelsPerCm(10.0, 10.0);
    QImage screen(10, 10, QImage::Format_RGB32);
    QPainter screenPainter(&screen);
    ctx.AttachDC(&screenPainter);
    auto square = DrawnRedSquare();
    ZrRect out{-1, -1, -1, -1};
    ASSERT_TRUE(MeasureDrawnBounds(*square, ZrRect{0, 0, 100, 80}, &ctx, out));
    EXPECT_EQ(out.left, 20);
    EXPECT_EQ(out.right, 49);
    // Top and bottom are one below the first and last drawn device rows.
    EXPECT_EQ(out.top, 31);
    EXPECT_EQ(out.bottom, 60);
    EXPECT_EQ(ctx.GetDC(), &screenPainter); // the context's painter is back

    // Only the part inside the bitmap counts: its size is the rectangle's,
    // its origin device (0, 0) whatever the rectangle's corner.
    ASSERT_TRUE(MeasureDrawnBounds(*square, ZrRect{5, 5, 35, 45}, &ctx, out));
    EXPECT_EQ(out.left, 20);
    EXPECT_EQ(out.right, 29);
    EXPECT_EQ(out.top, 31);
    EXPECT_EQ(out.bottom, 40);
    ctx.AttachDC(nullptr);
}

TEST(DrawnBounds, NothingDrawnLeavesTheRectangle)
{
    MapDrawContext ctx;
    ctx.SetPixelsPerCm(10.0, 10.0);
    auto outside = DrawnRedSquare(20, 20, 30, 30);
    const ZrRect untouched{7, 8, 9, 10};
    struct Case {
        const char* what;
        ZrRect rect;
    };
    for (const Case& c : {Case{"drawn outside", {0, 0, 100, 80}}, Case{"empty rectangle", {10, 10, 10, 50}},
                          Case{"inverted", {50, 50, 10, 10}}, Case{"too large", {0, 0, 2000000000, 2000000000}}}) {
        ZrRect out = untouched;
        EXPECT_FALSE(MeasureDrawnBounds(*outside, c.rect, &ctx, out)) << c.what;
        EXPECT_EQ(out.left, untouched.left) << c.what;
        EXPECT_EQ(out.bottom, untouched.bottom) << c.what;
    }
}
