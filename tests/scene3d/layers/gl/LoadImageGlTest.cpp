// Pictures of draped images under Xvfb: the picture's colours in their
// places in the 3-D map, the same picture for a layer far from the origin,
// a map read back from its bytes, and the layer shown in the preview control.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLoadImage.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/view/CChart3DPreview.h"
#include "tests/scene3d/layers/gl/LayerGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointF>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace loadimage_gl_tests {

using zr::scene3d::C3DLoadImage;
using zr::scene3d::GCPParam;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::PlainFrame;

// Quadrant colours as BGRA: red top left, green top right, blue bottom
// left, yellow bottom right, 64 x 32 pixels.
std::vector<std::uint8_t> QuadrantPixels(int w, int h)
{
    // Rows run from the top down, so y below h / 2 is the upper half. At 64 x 32 the colour
    // changes at column 32 and row 16, and the result holds 64 * 32 * 4 = 8192 bytes.
    std::vector<std::uint8_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            const QColor c = !bottom ? (right ? Qt::green : Qt::red) : (right ? Qt::yellow : Qt::blue);
            p.insert(p.end(), {std::uint8_t(c.blue()), std::uint8_t(c.green()), std::uint8_t(c.red()), 255});
        }
    return p;
}

// A 2000 x 1000 m picture lying flat, north up, from (x0, y0, z0).
std::unique_ptr<C3DLoadImage> FlatPicture(double x0, double y0, double z0)
{
    const int w = 64, h = 32;
    auto layer = std::make_unique<C3DLoadImage>();
    layer->SetName(QStringLiteral("Image_quadrants"));
    // Each point pairs a pixel position with a map position. Pixel rows grow downwards while
    // northing grows upwards, so pixel row 0 goes with y0 + 1000 and row 32 with y0; swapping them
    // would turn the picture upside down.
    const std::vector<GCPParam> points{{0, 0, x0, y0 + 1000, z0},
                                       {double(w), 0, x0 + 2000, y0 + 1000, z0},
                                       {double(w), double(h), x0 + 2000, y0, z0},
                                       {0, double(h), x0, y0, z0}};
    // An EXPECT is needed here because GoogleTest's ASSERT macros return without a value and do
    // not compile in a function that returns one.
    EXPECT_TRUE(layer->BuildFromPoints(points, {0, 0, double(w), double(h)}, w, h, QuadrantPixels(w, h)));
    return layer;
}

// kHues stands last and serves as array size and loop bound, so a new hue has to go before it.
enum Hue { kRed, kGreen, kBlue, kYellow, kHues };

// A pixel has a hue when its strong channels exceed 120 and the others stay below a third of them.
// With (200, 60, 60) the limit is 66, so it is red; (200, 80, 60) fails that test and gives -1. A
// grey, with equal channels, gives -1 at any brightness.
int HueOf(QColor c)
{
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r > 120 && g < r / 3 && b < r / 3)
        return kRed;
    if (g > 120 && r < g / 3 && b < g / 3)
        return kGreen;
    if (b > 120 && r < b / 3 && g < b / 3)
        return kBlue;
    if (r > 120 && g > 120 && b < std::min(r, g) / 3)
        return kYellow;
    return -1;
}

// A hue that was not found keeps the centre (0, 0), so check its count before using the centre.
struct HueSpots {
    std::array<int, kHues> count{};
    std::array<QPointF, kHues> centre{};
};

// The centre is the mean position of a hue's pixels in image coordinates, with y growing
// downwards.
HueSpots FindHues(const QImage& image)
{
    HueSpots s;
    std::array<double, kHues> sx{}, sy{};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int hue = HueOf(image.pixelColor(x, y));
            if (hue < 0)
                continue;
            ++s.count[size_t(hue)];
            sx[size_t(hue)] += x;
            sy[size_t(hue)] += y;
        }
    for (size_t i = 0; i < kHues; ++i)
        if (s.count[i])
            s.centre[i] = QPointF(sx[i] / s.count[i], sy[i] / s.count[i]);
    return s;
}

class LoadImageGlTest : public zr::scene3d::test::LayerGlTest {};

// Counts are checked before positions, because the centres mean nothing for a missing hue; a null
// frame also fails there, with counts of zero. The ASSERT leaves only this helper, and the calling
// test goes on.
void ExpectQuadrantsInPlace(const QImage& frame, int minimum)
{
    const HueSpots s = FindHues(frame);
    for (int hue = 0; hue < kHues; ++hue)
        ASSERT_GT(s.count[size_t(hue)], minimum) << "hue " << hue;
    // North up, east right: red west of green, blue west of yellow, red and
    // green above blue and yellow on the screen.
    EXPECT_LT(s.centre[kRed].x(), s.centre[kGreen].x());
    EXPECT_LT(s.centre[kBlue].x(), s.centre[kYellow].x());
    EXPECT_LT(s.centre[kRed].y(), s.centre[kBlue].y());
    EXPECT_LT(s.centre[kGreen].y(), s.centre[kYellow].y());
}

TEST_F(LoadImageGlTest, DrapedPixelsCarryThePicturesColoursInTheirPlaces)
{
    const QImage frame = PlainFrame(SceneOf(FlatPicture(0, 0, 0)));
    ASSERT_FALSE(frame.isNull());
    ExpectQuadrantsInPlace(frame, 500);
}

TEST_F(LoadImageGlTest, LayerFarFromTheOriginDrawsTheSamePicture)
{
    const QImage here = PlainFrame(SceneOf(FlatPicture(0, 0, 0)));
    const QImage there = PlainFrame(SceneOf(FlatPicture(512345, 3500000, 1000)));
    ASSERT_FALSE(here.isNull());
    ASSERT_EQ(here.size(), there.size());
    // Hues are compared one at a time, so a pixel that turned from red to blue counts as a
    // difference in both masks. Differing pixels are tolerated; only unexplained ones fail.
    for (int hue = 0; hue < kHues; ++hue) {
        const auto mask = [hue](const QImage& image) {
            return zr::scene3d::test::ColourMask(image, [hue](QColor c) { return HueOf(c) == hue; });
        };
        const zr::scene3d::test::MaskDifference d =
            zr::scene3d::test::CompareMasks(mask(here), mask(there), here.width(), here.height());
        EXPECT_EQ(d.unexplained, 0) << "hue " << hue << ": " << d.differing << " pixels differ";
    }
}

TEST_F(LoadImageGlTest, MapReadFromItsBytesShowsThePictureWithoutItsFiles)
{
    // The base fixture does not register the layer types, so this test does it before the map is
    // written and read.
    zr::scene3d::RegisterBuiltin3DLayers();
    std::unique_ptr<Zr3DBase> scene = SceneOf(FlatPicture(0, 0, 0));
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        CArchive ar(&bytes, CArchive::store);
        zr::scene3d::Write3DMap(ar, zr::scene3d::C3DViewState(), *scene);
    }
    // Reopening the buffer puts its position back at the start; without that the load would begin
    // at the end of the written bytes.
    bytes.close();
    bytes.open(QIODevice::ReadOnly);
    std::unique_ptr<Zr3DBase> read;
    {
        CArchive ar(&bytes, CArchive::load);
        zr::scene3d::C3DViewState state;
        read = zr::scene3d::Read3DMap(ar, state);
    }
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetLayerCount(), 1);
    ExpectQuadrantsInPlace(PlainFrame(std::move(read)), 500);
}

TEST_F(LoadImageGlTest, PictureJustAboveATerrainShowsOverIt)
{
    // A gently tilted terrain at 200 m under the picture, lifted 0.2 m: the
    // picture is drawn with the same multisampling as the surface, so no
    // sample of the terrain wins the depth test through it.
    std::vector<double> values;
    // Heights rise eastwards from 200 at column 0 to 204 at column 40. With 25 m cells the terrain
    // spans 1000 x 750 m, and the picture below lies wholly inside it.
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 41; ++c)
            values.push_back(200.0 + 0.1 * c);
    auto terrain = std::make_unique<zr::scene3d::C3DSurface>();
    terrain->SetName(QStringLiteral("terrain"));
    terrain->SurfaceGrid = NumberedGrid(QStringLiteral("tilted"), values, 0, 0);
    terrain->ColorGrid = terrain->SurfaceGrid;
    // A single grey for the whole terrain keeps it out of the hue counts, so terrain showing
    // through lowers a count and cannot raise one.
    terrain->ColorTblName = surfacetest::WriteText(dir.File(QStringLiteral("grey.tbl")), "red green blue\n90 90 90\n");
    terrain->RenderMethod = 1;
    terrain->RangeMin = 0;
    terrain->RangeMax = 1000;
    terrain->zBase = 190;
    terrain->zScale = 1.5f;
    ASSERT_TRUE(terrain->LoadGrids());
    const int w = 64, h = 32;
    auto picture = std::make_unique<C3DLoadImage>();
    picture->SetName(QStringLiteral("Image_quadrants"));
    std::vector<GCPParam> points;
    // A lattice of 9 x 5 points lets the picture follow the slope. The last one ties pixel (64,
    // 32) to x 900, y 100 and height 203.8, where the terrain, at column 36, is 203.6 high.
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 8; ++i) {
            const double x = 100 + 100.0 * i, y = 700 - 150.0 * j;
            points.push_back({w * i / 8.0, h * j / 4.0, x, y, 200.0 + 0.1 * x / 25 + 0.2});
        }
    ASSERT_TRUE(picture->BuildFromPoints(points, {0, 0, double(w), double(h)}, w, h, QuadrantPixels(w, h)));
    // Base and scale must match the terrain's, or the two layers' heights would no longer be drawn
    // on the same footing and the 0.2 m gap would lose its meaning.
    picture->zBase = 190;
    picture->zScale = 1.5f;
    auto scene = std::make_unique<Zr3DBase>();
    scene->AddLayer(std::move(terrain));
    scene->AddLayer(std::move(picture));
    ExpectQuadrantsInPlace(PlainFrame(std::move(scene)), 500);
}

TEST_F(LoadImageGlTest, PreviewShowsTheDrapedPicture)
{
    QFrame holder;
    holder.resize(320, 240);
    auto* preview = new zr::scene3d::CChart3DPreview;
    preview->PlaceOn(&holder);
    preview->Inclination = 90; // looking straight down
    preview->Declination = 0;
    preview->SetPreviewLayer(FlatPicture(0, 0, 0));
    holder.show();
    // The pending show and resize events are handled first, so that the preview is up before its
    // frame is taken.
    QApplication::processEvents();
    const QImage frame = preview->GrabFrame();
    ASSERT_FALSE(frame.isNull());
    const HueSpots s = FindHues(frame);
    // The threshold is lower than for the full views because the holder is only 320 x 240.
    // Presence is all that is checked here, not position.
    for (int hue = 0; hue < kHues; ++hue)
        EXPECT_GT(s.count[size_t(hue)], 200) << "hue " << hue;
}

} // namespace loadimage_gl_tests
