// Pictures of the lithology and assay layers under Xvfb: each tube in its
// own colours at its own place, the same picture for a scene moved far away
// and for a map read back from its bytes.
#include "TestSupport.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/DrillHoleLayers.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace drill_interval_gl_test {

using namespace zr::scene3d::drillholes;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::PlainFrame;

// Draws one lithology tube and one assay tube side by side and checks where their colours land in
// the picture. TwoHoles() fills both layers by hand, builds them and passes them to a scene;
// PlainFrame or a ShownView draws it, and Find() or ColourMask reduces the image to a blob or a
// mask that can be compared. This constant installs the surface format during static
// initialisation, ahead of the widgets the tests create.
const bool kFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

class DrillIntervalGlTest : public ::testing::Test {
protected:
    // A skip in SetUp() keeps the test body from running, so the tests can assume that OpenGL
    // works.
    void SetUp() override
    {
        if (!zr::scene3d::Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }
};

DrillHoleTrace Vertical(const char* id, double x, double y, double z, double depth)
{
    DrillHoleTrace trace;
    trace.HoleID = QString::fromLatin1(id);
    // Two points are enough for a straight hole: depth 0 at z and the full depth at z - depth.
    trace.Points = {{x, y, z, 0}, {x, y, z - depth, depth}};
    return trace;
}

// Gives a layer exactly one interval and the extent that belongs to it. The extent covers the
// points of the centre line and not the thickness of the tube: for hole A, x runs from x0 to x0
// and z from z0 - 180 to z0 - 20.
template <class Layer, class Interval>
void Place(Layer& layer, Interval interval)
{
    layer.Intervals = {std::move(interval)};
    // The extent starts inside out, with the maximum at the bottom and the minimum at the top of
    // the float range, so the first point sets both ends.
    layer.Extent.maxX = layer.Extent.maxY = layer.Extent.maxZ = -3.4e38;
    layer.Extent.minX = layer.Extent.minY = layer.Extent.minZ = 3.4e38;
    for (const TracePoint& p : layer.Intervals.front().Points) {
        layer.Extent.maxX = std::max(layer.Extent.maxX, p.x);
        layer.Extent.minX = std::min(layer.Extent.minX, p.x);
        layer.Extent.maxY = std::max(layer.Extent.maxY, p.y);
        layer.Extent.minY = std::min(layer.Extent.minY, p.y);
        layer.Extent.maxZ = std::max(layer.Extent.maxZ, p.z);
        layer.Extent.minZ = std::min(layer.Extent.minZ, p.z);
    }
}

// A red lithology tube down hole A at (x0, y0) and a green assay tube of one
// element down hole B 200 east of it, both 20 to 180 deep.
std::unique_ptr<Zr3DBase> TwoHoles(double x0, double y0, double z0, std::uint32_t stroke = 0x0000C0)
{
    const std::vector<DrillHoleTrace> traces = {Vertical("A", x0, y0, z0, 200),
                                                Vertical("B", x0 + 200, y0, z0, 200)};
    auto lithology = std::make_unique<C3DDrillHoleLithology>();
    lithology->SetName(QStringLiteral("rocks"));
    lithology->Traces = traces;
    lithology->LithyDiameter = 12; // 24 across
    DHLithyPattern pattern;
    // The pattern carries the same code, "GR", as the interval placed below, which links the tube
    // to these colours.
    pattern.VeinID = QStringLiteral("GR");
    pattern.VeinVeinID = 0;
    pattern.VeinVeinClr = stroke; // dark red strokes
    pattern.VeinBackClr = 0x0000FF; // on red
    lithology->Patterns = {pattern};
    // Each of the two points has its own direction, here the whole run of the interval: (z0 - 180)
    // - (z0 - 20) = -160.
    Place(*lithology, LithologyInterval{QStringLiteral("GR"),
                                        {{x0, y0, z0 - 20, 20}, {x0, y0, z0 - 180, 180}},
                                        {{0, 0, -160}, {0, 0, -160}}});

    auto assay = std::make_unique<C3DDrillHoleAssay>();
    assay->SetName(QStringLiteral("grades"));
    assay->Traces = traces;
    assay->Elements = {{QStringLiteral("Cu"), 3, 0x00FF00}};
    // The last list holds one value per element, and this layer has a single element, Cu.
    Place(*assay, AssayInterval{{{x0 + 200, y0, z0 - 20, 20}, {x0 + 200, y0, z0 - 180, 180}},
                                {{0, 0, -160}, {0, 0, -160}},
                                {12.0}});

    // Both layers are built after all their fields are set and before the scene takes them over.
    lithology->Build();
    assay->Build();
    auto scene = std::make_unique<Zr3DBase>();
    scene->AddLayer(std::move(lithology));
    scene->AddLayer(std::move(assay));
    return scene;
}

// Red has to lead the other channels by more than 40, which also accepts dark shades: (100, 50,
// 50) passes. The default strokes, 0x0000C0, and the background, 0x0000FF, therefore both count as
// red.
bool IsRed(QColor c) { return c.red() > 60 && c.red() > c.green() + 40 && c.red() > c.blue() + 40; }
bool IsGreen(QColor c) { return c.green() > 60 && c.green() > c.red() + 40 && c.green() > c.blue() + 40; }

struct Blob {
    int count = 0;
    double x = 0, y = 0; // centre
    // The edges start beyond any picture, so the first match sets all four. A blob without matches
    // keeps right at -1 and left at 1 << 30.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

template <class Test>
Blob Find(const QImage& image, Test test)
{
    Blob b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y))) {
                ++b.count;
                b.x += x;
                b.y += y;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    // The sums become a mean here; without matches the centre stays at 0, 0 and nothing is divided
    // by zero.
    if (b.count) {
        b.x /= b.count;
        b.y /= b.count;
    }
    return b;
}

TEST_F(DrillIntervalGlTest, EachTubeShowsItsColoursAtItsPlace)
{
    ASSERT_TRUE(kFormatInstalled);
    const QImage frame = PlainFrame(TwoHoles(0, 0, 0));
    ASSERT_FALSE(frame.isNull());
    ASSERT_LE(frame.width(), 400);
    const Blob red = Find(frame, IsRed);
    const Blob green = Find(frame, IsGreen);
    const int pixels = frame.width() * frame.height();
    EXPECT_GT(red.count, pixels / 200);
    EXPECT_GT(green.count, pixels / 200);
    // Two upright tubes, the lithology west of the assays: the fitted view
    // looks north, so west is to the left.
    EXPECT_GT(green.x - red.x, frame.width() / 4.0);
    // The lithology tube is 160 long and 24 across, nearly seven to one, so asking for three to
    // one leaves room for the perspective.
    for (const Blob& tube : {red, green})
        EXPECT_GT(tube.bottom - tube.top, 3 * (tube.right - tube.left));
    // Nothing in the corners.
    for (int y : {2, frame.height() - 3})
        for (int x : {2, frame.width() - 3}) {
            EXPECT_FALSE(IsRed(frame.pixelColor(x, y)));
            EXPECT_FALSE(IsGreen(frame.pixelColor(x, y)));
        }
}

bool IsBlue(QColor c) { return c.blue() > 60 && c.blue() > c.red() + 40 && c.blue() > c.green() + 40; }

// The tube wears its pattern: blue crosses on the red background show both.
TEST_F(DrillIntervalGlTest, TheLithologyTubeShowsBothColoursOfItsPattern)
{
    // 0xFF0000 is blue, as red sits in the lowest byte. Strokes and background can now be told
    // apart, which the default dark red on red does not allow.
    const QImage frame = PlainFrame(TwoHoles(0, 0, 0, 0xFF0000));
    ASSERT_FALSE(frame.isNull());
    const Blob red = Find(frame, IsRed);
    const Blob blue = Find(frame, IsBlue);
    EXPECT_GT(red.count, 100);
    EXPECT_GT(blue.count, 10);
    // The strokes lie on the tube.
    EXPECT_GE(blue.left, red.left - 2);
    EXPECT_LE(blue.right, red.right + 2);
}

// Once GL holds a layer's mesh the layer lets its own copy go; asking for
// the arrays makes the same ones again.
TEST_F(DrillIntervalGlTest, ArraysLetGoAfterTheUploadAreMadeAgainOnRequest)
{
    std::unique_ptr<Zr3DBase> scene = TwoHoles(0, 0, 0);
    // The layers are looked up before the scene moves into the view. The pointers stay good
    // because ownership of the layers moves along with it.
    auto* rocks = dynamic_cast<C3DDrillHoleLithology*>(scene->FindLayer(QStringLiteral("rocks")));
    auto* grades = dynamic_cast<C3DDrillHoleAssay*>(scene->FindLayer(QStringLiteral("grades")));
    ASSERT_TRUE(rocks && grades);
    const size_t rockVertices = rocks->Geometry().VertexCount();
    // The indices are copied and not referenced, because the layer's own array may be gone after
    // the upload.
    const std::vector<std::uint32_t> gradeIndices = grades->Geometry().mesh.indices;
    const float gradeX = grades->Geometry().mesh.vertices.at(5).x;
    zr::scene3d::test::ShownView shown(std::move(scene), 400, 300);
    ASSERT_TRUE(shown.view->GlWidget());
    shown.Plain();
    const QImage frame = shown.Grab();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(rocks->UploadedGeneration(), rocks->GeometryGeneration());
    EXPECT_EQ(grades->UploadedGeneration(), grades->GeometryGeneration());
    // These calls have to make the arrays anew, and the result must equal what was noted before
    // drawing: the vertex count, all the indices and one sample coordinate.
    EXPECT_EQ(rocks->Geometry().VertexCount(), rockVertices);
    EXPECT_EQ(grades->Geometry().mesh.indices, gradeIndices);
    EXPECT_EQ(grades->Geometry().mesh.vertices.at(5).x, gradeX);
    // A second frame draws from what GL holds: nothing is uploaded again.
    const std::uint64_t generation = rocks->GeometryGeneration();
    EXPECT_FALSE(shown.Grab().isNull());
    // The generation would rise if the second frame had built the mesh again.
    EXPECT_EQ(rocks->GeometryGeneration(), generation);
    EXPECT_EQ(rocks->UploadedGeneration(), generation);
}

TEST_F(DrillIntervalGlTest, SceneMovedFarAwayDrawsTheSamePicture)
{
    const QImage here = PlainFrame(TwoHoles(0, 0, 0));
    // At these coordinates a 32-bit float is too coarse for a tube 24 across, so the layers must
    // keep their precision some other way to give the same picture.
    const QImage there = PlainFrame(TwoHoles(512345, 4123456, 1000));
    ASSERT_FALSE(here.isNull());
    ASSERT_EQ(here.size(), there.size());
    // Red checks the lithology tube and green the assay tube, so a shift in just one of the layers
    // is noticed.
    for (auto test : {IsRed, IsGreen}) {
        const auto a = zr::scene3d::test::ColourMask(here, test);
        const auto b = zr::scene3d::test::ColourMask(there, test);
        const zr::scene3d::test::MaskDifference d =
            zr::scene3d::test::CompareMasks(a, b, here.width(), here.height());
        EXPECT_EQ(d.unexplained, 0) << d.differing << " pixels differ";
    }
}

TEST_F(DrillIntervalGlTest, MapReadFromItsBytesDrawsTheSame)
{
    // Both layer types must be known before Read3DMap meets them in the bytes.
    RegisterDrillHole3DLayers();
    std::unique_ptr<Zr3DBase> scene = TwoHoles(0, 0, 0);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        // The block ends the storing archive before its output is used.
        CArchive ar(&bytes, CArchive::store);
        zr::scene3d::Write3DMap(ar, zr::scene3d::C3DViewState(), *scene);
    }
    const QImage built = PlainFrame(std::move(scene));
    QBuffer in;
    in.setData(bytes.data());
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    zr::scene3d::C3DViewState state;
    std::unique_ptr<Zr3DBase> read = zr::scene3d::Read3DMap(ar, state);
    ASSERT_TRUE(read);
    // The view state read from the map is not passed on, so both pictures are drawn from the view
    // PlainFrame chooses, and only the layers can make them differ.
    const QImage drawn = PlainFrame(std::move(read));
    ASSERT_FALSE(built.isNull());
    // Exact equality is required, as the same coordinates are drawn both times.
    EXPECT_EQ(zr::scene3d::test::ColourMask(drawn, IsRed), zr::scene3d::test::ColourMask(built, IsRed));
    EXPECT_EQ(zr::scene3d::test::ColourMask(drawn, IsGreen), zr::scene3d::test::ColourMask(built, IsGreen));
}

} // namespace drill_interval_gl_test
