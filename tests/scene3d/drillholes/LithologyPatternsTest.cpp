// The eight lithology pictures: their table, their size, their two colours
// and that no two look alike.
#include "scene3d/drillholes/LithologyPatterns.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace lithology_patterns_test {

using namespace zr::scene3d::drillholes;

// The three bytes of each colour differ, so a mix-up of red and blue changes the result and fails
// the pixel tests. kBack reads as red 0xD0, green 0xE0, blue 0xF0.
constexpr std::uint32_t kStroke = 0x102030; // COLORREF: red 0x30, green 0x20, blue 0x10
constexpr std::uint32_t kBack = 0xF0E0D0;

TEST(LithologyPatternsTest, TableNamesAndDefaultColours)
{
    struct Row {
        const char* name;
        std::uint32_t stroke, back;
    };
    // Rows stand in pattern index order, with colours in the same byte order as kStroke:
    // Sandstone's 0x8080FF is red 255, green 128, blue 128. Granite and Andesite share both
    // default colours, so only their strokes can tell them apart.
    const Row rows[] = {
        {"Granite", 0xA6A6A6, 0xCED9DD},  {"Sandstone", 0x8080FF, 0xDCF0F0}, {"Limestone", 0xD5FFFF, 0xA0A0A0},
        {"Marl", 0x50FA14, 0x00BDBD},     {"Mudstone", 0x5F5F5F, 0xAAAAFF},  {"Shale", 0xA8A8A8, 0xE66E78},
        {"Gravel", 0xFFFFDC, 0x3C7800},   {"Andesite", 0xA6A6A6, 0xCED9DD},
    };
    ASSERT_EQ(LithologyPatternCount(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LithologyPatternName(i), QString::fromLatin1(rows[i].name));
        EXPECT_EQ(LithologyPatternDefaultStroke(i), rows[i].stroke);
        EXPECT_EQ(LithologyPatternDefaultBack(i), rows[i].back);
    }
    // Both ends of the valid range 0 to 7 are probed: an index outside it must give an empty name,
    // a null image and no bytes.
    for (int outside : {-1, 8, 100}) {
        EXPECT_TRUE(LithologyPatternName(outside).isEmpty());
        EXPECT_TRUE(LithologyPatternImage(outside, kStroke, kBack).isNull());
        EXPECT_TRUE(LithologyPatternRgba(outside, kStroke, kBack).isEmpty());
    }
}

TEST(LithologyPatternsTest, EachPictureIs32SquareInExactlyTheTwoColours)
{
    // qRgb takes red first and sets alpha to 255, so these are kStroke and kBack with their bytes
    // turned round, and can be compared with whole pixels.
    const QRgb stroke = qRgb(0x30, 0x20, 0x10);
    const QRgb back = qRgb(0xD0, 0xE0, 0xF0);
    for (int i = 0; i < LithologyPatternCount(); ++i) {
        SCOPED_TRACE(i);
        const QImage image = LithologyPatternImage(i, kStroke, kBack);
        ASSERT_EQ(image.width(), 32);
        ASSERT_EQ(image.height(), 32);
        int strokes = 0, backs = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = image.pixel(x, y);
                ASSERT_EQ(qAlpha(c), 255);
                if (c == stroke)
                    ++strokes;
                else if (c == back)
                    ++backs;
                else
                    FAIL() << "pixel " << x << "," << y << " is in a third colour";
            }
        // Both colours show: a picture is strokes on a background.
        EXPECT_GT(strokes, 32);
        // The two counts add up to 32 * 32 = 1024, so strokes must stay below 512. Shale, with 8
        // full rows, has 256 strokes against 768.
        EXPECT_GT(backs, strokes);
    }
}

TEST(LithologyPatternsTest, PicturesDifferFromEachOther)
{
    QSet<QByteArray> seen;
    for (int i = 0; i < LithologyPatternCount(); ++i) {
        const QImage image = LithologyPatternImage(i, kStroke, kBack);
        // All pictures are drawn in the same two colours, so equal bytes mean equal strokes. The
        // array copies the pixels and outlives the image.
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        EXPECT_FALSE(seen.contains(bytes)) << "pattern " << i << " repeats an earlier one";
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), 8);
}

TEST(LithologyPatternsTest, TextureBytesAreThePictureInRgbaRowsFromTheTop)
{
    for (int i = 0; i < LithologyPatternCount(); ++i) {
        SCOPED_TRACE(i);
        const QImage image = LithologyPatternImage(i, kStroke, kBack);
        const QByteArray rgba = LithologyPatternRgba(i, kStroke, kBack);
        ASSERT_EQ(rgba.size(), 32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = image.pixel(x, y);
                // Four bytes a pixel without row padding: x 1, y 2 starts at byte (2 * 32 + 1) * 4
                // = 260. Unsigned, because 0xD0 would read as negative in a signed char.
                const auto* p = reinterpret_cast<const unsigned char*>(rgba.constData()) + (y * 32 + x) * 4;
                ASSERT_EQ(int(p[0]), qRed(c));
                ASSERT_EQ(int(p[1]), qGreen(c));
                ASSERT_EQ(int(p[2]), qBlue(c));
                ASSERT_EQ(int(p[3]), 255);
            }
    }
}

// The fine bedding of shale is the one picture the description pins down to
// the pixel: a line every 4 rows and nothing between.
TEST(LithologyPatternsTest, ShaleIsALineEveryFourRows)
{
    const QImage image = LithologyPatternImage(5, kStroke, kBack);
    const QRgb stroke = qRgb(0x30, 0x20, 0x10);
    // Comparing the two conditions checks both ways: rows 0, 4, ... 28 are stroke across the full
    // width, and no other row holds a stroke pixel.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(image.pixel(x, y) == stroke, y % 4 == 0) << x << "," << y;
}

} // namespace lithology_patterns_test
