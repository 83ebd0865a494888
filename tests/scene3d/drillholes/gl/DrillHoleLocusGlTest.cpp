// Pictures of the drill-trace layer under Xvfb: tubes in their colour with
// their labels, the same picture for holes moved to a UTM northing, a map
// read back from its bytes, an opacity change rebuilding the layer, label
// textures made once and not per frame, and no labels without a font.
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/DrillHoleLayers.h"
#include "tests/scene3d/drillholes/gl/DrillGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace locus_gl_test {

using namespace zr::scene3d::drillholes;
using namespace zr::scene3d::drillholes::test;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::PlainFrame;
using zr::scene3d::test::ShownView;

// Draws three made-up holes with real OpenGL and judges the pictures by colour. Holes() gives
// tubes, symbols, labels and ticks different colours, so that IsRed finds tubes and IsBlue finds
// labels; ColourMask and Count turn the matches into numbers. Tests that need one picture give
// their scene away to PlainFrame, while those that follow a layer over several frames keep a
// ShownView and read the layer's generation and texture counters between grabs.
class DrillHoleLocusGlTest : public DrillGlTest {};

// Tubes red, collar symbols yellow, hole IDs and total depths blue, ticks
// green; the holes large enough to fill the window with tubes.
std::unique_ptr<C3DDrillHoleLocus> Holes(double x0, double y0, double z0, float opacity = 1.0f)
{
    auto layer = std::make_unique<C3DDrillHoleLocus>();
    layer->SetName(QStringLiteral("collars_Drillhole Trace"));
    layer->Opacity = opacity;
    DHLocusParam& p = layer->DHLocus_Param;
    p.Symbol = 1;
    p.SymbolSize = 40;
    // Colours carry red in the lowest byte: 0x00FFFF is yellow, 0x0000FF red and 0xFF0000 blue.
    p.clrSymbol = 0x00FFFF;
    p.LocusWidth = 18;
    p.clrLocus = 0x0000FF;
    p.LabelSize = 16;
    p.clrLabel = 0xFF0000;
    p.DepthLabelSize = 14;
    p.clrDepthLabel = 0x00A000;
    // At a spacing of 100 the hole of 300 gets ticks at 100, 200 and 300, and those of 250 and 280
    // get two each. That makes the seven ticks counted in the texture test, so a change of spacing
    // or depth changes that number.
    p.ScaleSpace = 100;
    // The last four numbers are length, azimuth, dip and point spacing. DH-1 runs east at 60
    // degrees and ends 150 east of its collar and about 260 below it; DH-2 goes straight down.
    layer->AdoptTraces({StraightHole(QStringLiteral("DH-1"), x0, y0, z0, 300, 90, 60, 50),
                        StraightHole(QStringLiteral("DH-2"), x0 + 150, y0 + 40, z0 - 10, 250, 0, 90, 50),
                        StraightHole(QStringLiteral("DH-3"), x0 + 60, y0 + 200, z0 + 5, 280, 200, 45, 40)});
    return layer;
}

// Red must be at least twice the other channels, so shaded tubes count but pale blends with the
// white background do not: (200, 90, 90) passes and (200, 120, 120) fails. The yellow symbols fail
// because their green is too high.
bool IsRed(QColor c) { return c.red() > 90 && c.green() < c.red() / 2 && c.blue() < c.red() / 2; }
bool IsBlue(QColor c) { return c.blue() > 90 && c.red() < c.blue() / 2 && c.green() < c.blue() / 2; }
bool IsBackground(QColor c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; }

std::size_t Count(const std::vector<bool>& mask)
{
    std::size_t n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

TEST_F(DrillHoleLocusGlTest, TubesAndLabelsShowInTheirColours)
{
    const QImage frame = PlainFrame(SceneOf(Holes(0, 0, 0)));
    ASSERT_FALSE(frame.isNull());
    // Setting ZR_TEST_FRAMES to a folder saves the picture there for a look by eye; the checks do
    // not depend on it.
    if (!qEnvironmentVariableIsEmpty("ZR_TEST_FRAMES"))
        frame.save(qEnvironmentVariable("ZR_TEST_FRAMES") + QStringLiteral("/drill_traces.png"));
    const std::vector<bool> red = zr::scene3d::test::ColourMask(frame, IsRed);
    // Tubes have to cover more than one percent of the picture, so a few stray red pixels are not
    // enough.
    EXPECT_GT(Count(red), red.size() / 100);
    EXPECT_GT(Count(zr::scene3d::test::ColourMask(frame, IsBlue)), 30u);
}

TEST_F(DrillHoleLocusGlTest, ATransparentLayerDrawsNothing)
{
    const QImage frame = PlainFrame(SceneOf(Holes(0, 0, 0, 0.0f)));
    ASSERT_FALSE(frame.isNull());
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_TRUE(IsBackground(frame.pixelColor(x, y))) << x << "," << y;
}

TEST_F(DrillHoleLocusGlTest, HolesAtAUtmNorthingDrawWhereTheSameHolesAtTheOriginDo)
{
    const QImage here = PlainFrame(SceneOf(Holes(0, 0, 0)));
    // Near 4123456 a 32-bit float moves in steps of 0.25, so vertices kept as plain floats at
    // these coordinates would be visibly displaced.
    const QImage there = PlainFrame(SceneOf(Holes(512345, 4123456, 1000)));
    ASSERT_FALSE(here.isNull());
    ASSERT_EQ(here.size(), there.size());
    for (auto test : {IsRed, IsBlue}) {
        const std::vector<bool> a = zr::scene3d::test::ColourMask(here, test);
        const std::vector<bool> b = zr::scene3d::test::ColourMask(there, test);
        // Two empty masks would compare as equal, so the first picture must really contain the
        // colour.
        ASSERT_GT(Count(a), 30u);
        const zr::scene3d::test::MaskDifference d =
            zr::scene3d::test::CompareMasks(a, b, here.width(), here.height());
        EXPECT_EQ(d.unexplained, 0) << d.differing << " pixels differ";
        // Fewer than one pixel in 200 may differ between the two pictures.
        EXPECT_LT(d.differing, here.width() * here.height() / 200);
    }
}

TEST_F(DrillHoleLocusGlTest, AMapReadFromItsBytesDrawsLikeTheBuiltOne)
{
    // The layer types are registered before the map is read, so that the reader can create them
    // from their stored form.
    RegisterDrillHole3DLayers();
    std::unique_ptr<Zr3DBase> scene = SceneOf(Holes(512345, 4123456, 1000));
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        // The storing archive lives in its own block and is gone before the bytes are read back.
        CArchive ar(&bytes, CArchive::store);
        zr::scene3d::Write3DMap(ar, zr::scene3d::C3DViewState(), *scene);
    }
    // PlainFrame takes the scene over, so the map had to be written before this line.
    const QImage built = PlainFrame(std::move(scene));
    QBuffer in;
    in.setData(bytes.data());
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    zr::scene3d::C3DViewState state;
    std::unique_ptr<Zr3DBase> read = zr::scene3d::Read3DMap(ar, state);
    ASSERT_TRUE(read);
    const QImage drawn = PlainFrame(std::move(read));
    ASSERT_FALSE(built.isNull());
    // The reread map must match pixel for pixel, without the tolerance given to the moved holes.
    EXPECT_EQ(zr::scene3d::test::ColourMask(drawn, IsRed), zr::scene3d::test::ColourMask(built, IsRed));
    EXPECT_EQ(zr::scene3d::test::ColourMask(drawn, IsBlue), zr::scene3d::test::ColourMask(built, IsBlue));
}

TEST_F(DrillHoleLocusGlTest, AnOpacityChangeRebuildsAtTheNextFrame)
{
    ShownView shown(SceneOf(Holes(0, 0, 0)), 400, 300);
    ASSERT_TRUE(shown.view->GlWidget());
    shown.Plain();
    // The view's scene owns the layer, so this pointer is good only while `shown` lives.
    auto* layer = static_cast<C3DDrillHoleLocus*>(shown.Scene().GetLayer(0));
    const QImage opaque = shown.Grab();
    const std::uint64_t generation = layer->GeometryGeneration();
    EXPECT_EQ(layer->UploadedGeneration(), generation);
    // A centre pixel of a tube, fully red before.
    int at = -1;
    // Index i stands for column i % width and row i / width. Requiring green below 20 is stricter
    // than IsRed and avoids blended edge pixels, which would spoil the comparison with the faded
    // picture.
    for (int i = 0; i < opaque.width() * opaque.height() && at < 0; ++i)
        if (IsRed(opaque.pixelColor(i % opaque.width(), i / opaque.width())) &&
            opaque.pixelColor(i % opaque.width(), i / opaque.width()).green() < 20)
            at = i;
    ASSERT_GE(at, 0);
    // Only the field is set and nothing else is called, so the next frame has to notice the change
    // by itself.
    layer->Opacity = 0.4f;
    const QImage faded = shown.Grab();
    EXPECT_GT(layer->GeometryGeneration(), generation);
    EXPECT_EQ(layer->UploadedGeneration(), layer->GeometryGeneration());
    EXPECT_EQ(layer->BuiltOpacity, 0.4f);
    ASSERT_FALSE(layer->Geometry().vertices.empty());
    // 0.4 * 255 = 102, the alpha stored in each vertex.
    EXPECT_EQ(layer->Geometry().vertices.front().a, 102);
    // Over the white background the tube now lets white through.
    const QColor before = opaque.pixelColor(at % opaque.width(), at / opaque.width());
    const QColor after = faded.pixelColor(at % faded.width(), at / faded.width());
    // One surface at 0.4 over white lifts green from 0 to about 153, and two in a row to about 92,
    // so a rise of 60 allows for overlapping walls.
    EXPECT_GT(after.green(), before.green() + 60);
}

TEST_F(DrillHoleLocusGlTest, LabelTexturesAreMadeOncePerBuildNotPerFrame)
{
    ShownView shown(SceneOf(Holes(0, 0, 0)), 400, 300);
    ASSERT_TRUE(shown.view->GlWidget());
    shown.Plain();
    auto* layer = static_cast<C3DDrillHoleLocus*>(shown.Scene().GetLayer(0));
    shown.Grab();
    // The count is read after the first grab, which makes the textures, so later growth can only
    // come from making them again.
    const int made = zr::scene3d::TextTexturesMade();
    EXPECT_TRUE(layer->LabelPagesUploaded());
    std::vector<unsigned> names;
    for (const auto* list : {&layer->CollarLabelTextures, &layer->DepthLabelTextures, &layer->BottomLabelTextures})
        for (const zr::scene3d::C3DTextTexture& t : *list) {
            EXPECT_NE(t.texture, 0u) << t.text.toStdString();
            names.push_back(t.texture);
        }
    for (int i = 0; i < 3; ++i)
        shown.Grab();
    EXPECT_EQ(zr::scene3d::TextTexturesMade(), made);
    std::vector<unsigned> after;
    for (const auto* list : {&layer->CollarLabelTextures, &layer->DepthLabelTextures, &layer->BottomLabelTextures})
        for (const zr::scene3d::C3DTextTexture& t : *list)
            after.push_back(t.texture);
    EXPECT_EQ(after, names);
    // Every picture of these few labels shares one texture.
    EXPECT_EQ(layer->LabelPageCount(), 1);
    EXPECT_TRUE(std::all_of(names.begin(), names.end(), [&](unsigned n) { return n == names.front(); }));
    // Ticks 100 and 200 on every hole, 300 on the deepest: three textures
    // for seven ticks.
    EXPECT_EQ(layer->DepthLabels.size(), 7u);
    EXPECT_EQ(layer->DepthLabelTextures.size(), 3u);
}

TEST_F(DrillHoleLocusGlTest, WithoutAFontTheHolesDrawWithoutLabels)
{
    C3DDrillHoleLocus::SetFontOpenerForTest([](zr::scene3d::C3DFont&, int, const QString&) { return false; });
    const QImage frame = PlainFrame(SceneOf(Holes(0, 0, 0)));
    // The replacement is static and would affect later tests. It is removed before the first
    // ASSERT, which could leave the test early.
    C3DDrillHoleLocus::SetFontOpenerForTest({});
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(Count(zr::scene3d::test::ColourMask(frame, IsRed)), 1000u);
    // Only labels are blue in this scene, so not one such pixel may remain.
    EXPECT_EQ(Count(zr::scene3d::test::ColourMask(frame, IsBlue)), 0u);
}

} // namespace locus_gl_test
