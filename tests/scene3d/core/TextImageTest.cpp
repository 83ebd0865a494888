// The text images of the cache both text forms draw from: one image per
// face, size, text and colour, the text's colour with coverage in alpha,
// rows bottom-up as GL reads them.
#include "scene3d/core/C3DText.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <utility>

namespace {

using zr::scene3d::TextImage;

// Rows holding a covered pixel, counted from the image's first (bottom) row.
std::pair<int, int> CoveredRows(const QImage& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return {first, last};
}

TEST(TextImageTest, ImagesCarryTheColourAndCoverage)
{
    struct Case {
        const char* text;
        int size;
        QColor colour;
    };
    for (const Case& c : {Case{" X", 20, QColor(255, 0, 0)}, Case{"Y", 20, QColor(0, 255, 0)},
                          Case{"Depth", 12, QColor(0, 0, 255)}}) {
        const QImage image = TextImage("Arial", c.size, c.text, c.colour);
        ASSERT_FALSE(image.isNull()) << c.text;
        EXPECT_EQ(image.height(), c.size) << c.text;
        EXPECT_GT(image.width(), c.size / 3) << c.text;
        EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (p.alpha() == 255) {
                    ++covered;
                    EXPECT_EQ(p.rgb(), c.colour.rgb()) << c.text;
                }
            }
        EXPECT_GT(covered, 4) << c.text;
    }
    // A capital stands on the baseline: bottom-up rows put its ink above the
    // first row, which only descenders reach.
    const auto [first, last] = CoveredRows(TextImage("Arial", 20, "X", Qt::black));
    EXPECT_GT(first, 0);
    EXPECT_GT(last, first + 8);
}

TEST(TextImageTest, SameRequestComesFromTheCache)
{
    const QImage a = TextImage("Arial", 20, "Z", Qt::blue);
    const int held = zr::scene3d::TextCacheEntries();
    const QImage b = TextImage("Arial", 20, "Z", Qt::blue);
    EXPECT_EQ(zr::scene3d::TextCacheEntries(), held);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    TextImage("Arial", 20, "Z", Qt::red);
    EXPECT_EQ(zr::scene3d::TextCacheEntries(), held + 1);
    // An empty text still gives a drawable image.
    EXPECT_GE(TextImage("Arial", 20, "", Qt::red).width(), 1);
}

} // namespace
