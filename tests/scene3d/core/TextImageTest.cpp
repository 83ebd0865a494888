// The text images of the cache both text forms draw from: one image per
// face, size, text and colour, the text's colour with coverage in alpha,
// rows bottom-up as GL reads them.
#include "scene3d/core/C3DText.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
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

namespace {

using zr::scene3d::PlaceTextQuad;
using zr::scene3d::PlaceTextQuadInPlane;
using zr::scene3d::TextQuad;

TEST(TextImageTest, WindowsFacesMapToInstalledFamilies)
{
    struct Case {
        QString face;
        QString first;
    };
    for (const Case& c : {Case{"Arial", "Liberation Sans"}, Case{"aRiAL", "Liberation Sans"},
                          Case{"Courier New", "Liberation Sans"}, Case{"", "Liberation Sans"},
                          Case{QStringLiteral("宋体"), "Noto Sans CJK SC"}, Case{"SimSun", "Noto Sans CJK SC"},
                          Case{QStringLiteral("微软雅黑"), "Noto Sans CJK SC"}})
        EXPECT_EQ(zr::scene3d::TextFontFamilies(c.face).value(0), c.first) << c.face.toStdString();
}

TEST(TextImageTest, CacheDropsTheLeastRecentlyUsedBeyondItsBound)
{
    EXPECT_EQ(zr::scene3d::TextCacheLimit(), 64LL * 1024 * 1024);
    zr::scene3d::ClearTextCache();
    const QImage a = TextImage("Arial", 40, "1111", Qt::black);
    const std::int64_t one = a.sizeInBytes();
    // Room for three images of this size (digits are equally wide).
    zr::scene3d::SetTextCacheLimit(3 * one + one / 2);
    const QImage b = TextImage("Arial", 40, "2222", Qt::black);
    const QImage c = TextImage("Arial", 40, "3333", Qt::black);
    EXPECT_EQ(TextImage("Arial", 40, "1111", Qt::black).cacheKey(), a.cacheKey());   // a is the newest now
    TextImage("Arial", 40, "4444", Qt::black);                                        // b goes
    EXPECT_EQ(zr::scene3d::TextCacheEntries(), 3);
    EXPECT_LE(zr::scene3d::TextCacheBytes(), zr::scene3d::TextCacheLimit());
    EXPECT_EQ(TextImage("Arial", 40, "3333", Qt::black).cacheKey(), c.cacheKey());
    EXPECT_EQ(TextImage("Arial", 40, "1111", Qt::black).cacheKey(), a.cacheKey());
    EXPECT_NE(TextImage("Arial", 40, "2222", Qt::black).cacheKey(), b.cacheKey());   // made again
    // An image larger than the whole bound is still held while it is newest.
    zr::scene3d::SetTextCacheLimit(one / 2);
    EXPECT_EQ(zr::scene3d::TextCacheEntries(), 1);
    zr::scene3d::SetTextCacheLimit(64LL * 1024 * 1024);
    zr::scene3d::ClearTextCache();
    EXPECT_EQ(zr::scene3d::TextCacheEntries(), 0);
    EXPECT_EQ(zr::scene3d::TextCacheBytes(), 0);
}

TEST(TextImageTest, RectanglesByAnchor)
{
    struct Case {
        int anchor;
        std::array<double, 4> rect;   // x0, x1, y0, y1 around (100, 50), 10 high, 3 wide per unit
    };
    for (const Case& c : {Case{0, {85, 115, 45, 55}}, Case{1, {100, 130, 45, 55}}, Case{2, {70, 100, 45, 55}},
                          Case{3, {85, 115, 40, 50}}, Case{4, {85, 115, 50, 60}}, Case{5, {100, 130, 40, 50}},
                          Case{6, {100, 130, 50, 60}}, Case{7, {70, 100, 40, 50}}, Case{8, {70, 100, 50, 60}}})
        EXPECT_EQ(zr::scene3d::TextRectangle(100, 50, 10, 3, c.anchor), c.rect) << c.anchor;
}

// gluPerspective(60, 4/3, 1, 100) and an identity modelview over 400 x 300.
struct Perspective {
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection[16] = {};
    int viewport[4] = {0, 0, 400, 300};
    Perspective()
    {
        const double f = 1.0 / std::tan(30.0 * 3.14159265358979323846 / 180.0), n = 1, fa = 100;
        projection[0] = f / (4.0 / 3.0);
        projection[5] = f;
        projection[10] = (fa + n) / (n - fa);
        projection[11] = -1;
        projection[14] = 2 * fa * n / (n - fa);
    }
};

TEST(TextImageTest, TextBehindTheEyeOrBeforeTheNearPlaneIsNotPlaced)
{
    const Perspective p;
    TextQuad quad;
    // In front: the centre of the view.
    ASSERT_TRUE(PlaceTextQuad(p.modelview, p.projection, p.viewport, 0, 0, -10, 20, 2, 0, quad));
    EXPECT_NEAR(quad.windowX, 200, 1e-9);
    EXPECT_NEAR(quad.windowY, 150, 1e-9);
    // The corners sit at the anchor's depth, 40 x 20 pixels around it.
    EXPECT_NEAR(quad.corners[0][2], -10, 1e-6);
    const double pixel = 2 * 10 * std::tan(30.0 * 3.14159265358979323846 / 180.0) / 300;
    EXPECT_NEAR(quad.corners[1][0] - quad.corners[0][0], 40 * pixel, 1e-9);
    EXPECT_NEAR(quad.corners[0][1] - quad.corners[3][1], 20 * pixel, 1e-9);
    // Behind the eye (it would project mirrored into the view) and between
    // the eye and the near plane.
    for (double z : {10.0, 0.5, 1e-9, 0.0, -0.5}) {
        EXPECT_FALSE(PlaceTextQuad(p.modelview, p.projection, p.viewport, 0, 0, z, 20, 2, 0, quad)) << z;
        const double right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
        EXPECT_FALSE(PlaceTextQuadInPlane(p.modelview, p.projection, p.viewport, 0, 0, z, right, up, 20, 2, 0,
                                          quad))
            << z;
    }
}

TEST(TextImageTest, TextInAPlaneKeepsItsAnchorAndPixelHeight)
{
    const Perspective p;
    TextQuad quad;
    // Lying on the ground (y = -2) below the eye, along x with its upright
    // pointing away (-z); anchor 5: its top-left corner on the point.
    const double right[3] = {3, 0, 0}, up[3] = {0, 0, -0.5};
    ASSERT_TRUE(PlaceTextQuadInPlane(p.modelview, p.projection, p.viewport, 1, -2, -10, right, up, 20, 2, 5, quad));
    EXPECT_NEAR(quad.corners[0][0], 1, 1e-9);
    EXPECT_NEAR(quad.corners[0][1], -2, 1e-9);
    EXPECT_NEAR(quad.corners[0][2], -10, 1e-9);
    const double pixel = 2 * 10 * std::tan(30.0 * 3.14159265358979323846 / 180.0) / 300;
    for (const auto& corner : quad.corners)
        EXPECT_NEAR(corner[1], -2, 1e-9);   // all in the plane
    EXPECT_NEAR(quad.corners[1][0] - quad.corners[0][0], 40 * pixel, 1e-9);
    // Below the point: the bottom edge is nearer the eye by 20 pixels' worth.
    EXPECT_NEAR(quad.corners[3][2] - quad.corners[0][2], 20 * pixel, 1e-9);
}

} // namespace
