// Pictures of line paths and XYZ labels under Xvfb: the same picture for a
// survey at a northing of 3.5e6 as at the origin, a label whose text begins
// at its point's projected pixel, and compiled geometry made again only
// when what it holds changes.
#include "TestSupport.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLinePath.h"
#include "scene3d/layers/C3DXYZLabel.h"
#include "scene3d/view/C3DView.h"
#include "tests/scene3d/layers/gl/LayerGlTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace zr::scene3d;
using zr::scene3d::test::LayerGlTest;
using zr::scene3d::test::PlainFrame;
using zr::scene3d::test::ShownView;

// Builds scenes around a synthetic survey, renders them, and reduces the frames to masks of red,
// blue, dark or greenish pixels that can be counted or compared. Two tests compare positions: one
// between a survey at the origin and one far away, the other between label pixels and a point
// projected by hand through captured GL matrices. The other two keep one view open across several
// grabs and read a layer's rebuild counter before and after changing a field. Layer pointers used
// there point into the scene, so they hold only while its ShownView lives. Colours are written
// with red in the low byte, so 0x0000FF is red and 0xFF0000 blue.
bool IsSurveyRed(QColor c) { return c.red() > 90 && c.red() > c.green() + 50 && c.red() > c.blue() + 50; }
bool IsSurveyBlue(QColor c) { return c.blue() > 90 && c.blue() > c.green() + 50 && c.blue() > c.red() + 50; }

size_t CountSet(const std::vector<bool>& mask)
{
    size_t n = 0;
    for (bool b : mask)
        n += b;
    return n;
}

// Red survey lines: a zig-zag of eight lines 100 m apart, 1 km long, at
// heights rising eastwards, labelled at both ends; from (x0, y0, z0).
std::unique_ptr<C3DLinePath> Survey(double x0, double y0, double z0, std::int32_t colour = 0x0000FF)
{
    auto layer = std::make_unique<C3DLinePath>();
    layer->SetName(QStringLiteral("Line_Survey"));
    layer->LineColor = colour;
    layer->LineWidth = 2;
    layer->Smooth = 1;
    std::vector<D3Point> ends;
    std::vector<QString> texts;
    for (int l = 0; l < 8; ++l) {
        auto curve = std::make_unique<C3DCurve>();
        for (int k = 0; k <= 50; ++k) {
            // Odd lines run back westwards: for l = 1, k = 0 gives x0 + 1000 and k = 50 gives x0.
            // First points therefore alternate between the two sides.
            const double x = x0 + (l % 2 ? 1000 - 20.0 * k : 20.0 * k);
            curve->AddPoint({x, y0 + 100.0 * l, z0 + 0.1 * (x - x0) + 3 * std::sin(k * 0.5)});
        }
        // One label per line, at its first point: L0 at x0, L1 at x0 + 1000. The point has to be
        // copied before the curve is moved into the layer below.
        ends.push_back(curve->Points().front());
        texts.push_back(QStringLiteral("L%1").arg(l));
        layer->AddCurve(std::move(curve));
    }
    layer->SetLabels(ends, texts);
    // Each axis passes its maximum before its minimum. The slope adds 0 to 100 m and the sine at
    // most 3 m either way, hence z0 + 103 and z0 - 3.
    layer->Extent = D3DBox(x0 + 1000, x0, y0 + 700, y0, z0 + 103, z0 - 3);
    return layer;
}

TEST_F(LayerGlTest, LinePathsAtANorthingOfThreeAndAHalfMillionDrawWhereTheyDoAtTheOrigin)
{
    ASSERT_TRUE(zr::scene3d::test::kLayerGlFormatInstalled);
    const QImage here = PlainFrame(SceneOf(Survey(0, 0, 0)));
    // At 3.5e6 neighbouring float values lie 0.25 m apart, so the fractions .37 and .81 would be
    // rounded if absolute coordinates went through float.
    const QImage there = PlainFrame(SceneOf(Survey(512345.37, 3500000.81, 1000)));
    if (here.isNull())
        GTEST_SKIP() << "no GL widget";
    ASSERT_EQ(here.size(), there.size());
    const std::vector<bool> a = zr::scene3d::test::ColourMask(here, IsSurveyRed);
    const std::vector<bool> b = zr::scene3d::test::ColourMask(there, IsSurveyRed);
    // Two empty masks would compare equal, so at least half a percent of the frame has to be red
    // before the comparison means anything.
    ASSERT_GT(CountSet(a), size_t(here.width() * here.height() / 200));
    EXPECT_EQ(zr::scene3d::test::CompareMasks(a, b, here.width(), here.height()).unexplained, 0);
    // The labels (black) land on the same pixels too.
    const auto dark = [](QColor c) { return c.value() < 60; };
    // QColor::value is the largest of the three components, so a pixel that counts as survey red,
    // with red above 90, can't count as dark too.
    const std::vector<bool> la = zr::scene3d::test::ColourMask(here, dark);
    const std::vector<bool> lb = zr::scene3d::test::ColourMask(there, dark);
    EXPECT_GT(CountSet(la), 20u);
    EXPECT_EQ(zr::scene3d::test::CompareMasks(la, lb, here.width(), here.height()).unexplained, 0);
}

TEST_F(LayerGlTest, LinePathListIsCompiledAgainOnlyWhenItsContentsChange)
{
    // The view stays open for the whole test, because the compile counter belongs to the layer and
    // has to be followed from frame to frame.
    ShownView shown(SceneOf(Survey(0, 0, 0)), 400, 300);
    if (!shown.view->GlWidget())
        GTEST_SKIP() << "no GL widget";
    shown.Plain();
    auto* layer = dynamic_cast<C3DLinePath*>(shown.Scene().GetLayer(0));
    ASSERT_NE(layer, nullptr);
    const QImage red = shown.Grab();
    // Read after the first grab, which has already compiled the list. Later checks are relative to
    // this number, since showing the window may have drawn more than once.
    const int compiled = layer->CompileCount();
    ASSERT_GE(compiled, 1);
    shown.view->GrabFrame();
    shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), compiled) << "unchanged frames replay the list";
    // The field is written directly and nothing is told of it; the next draw has to notice the new
    // colour by itself.
    layer->LineColor = 0xFF0000;
    const QImage blue = shown.view->GrabFrame();
    EXPECT_EQ(layer->CompileCount(), compiled + 1);
    EXPECT_EQ(CountSet(zr::scene3d::test::ColourMask(blue, IsSurveyRed)), 0u);
    // The red frame's own blue count is the baseline, so any blue that was there before the change
    // is not credited to the lines.
    EXPECT_GT(CountSet(zr::scene3d::test::ColourMask(blue, IsSurveyBlue)), CountSet(zr::scene3d::test::ColourMask(red, IsSurveyBlue)) + 100);
    layer->Opacity = 0;
    const QImage none = shown.view->GrabFrame();
    EXPECT_EQ(CountSet(zr::scene3d::test::ColourMask(none, IsSurveyBlue)), 0u);
}

// Keeps the matrices the view draws world layers with.
class MatrixProbe : public C3DLayer {
public:
    MatrixProbe() : C3DLayer(layer3d::kLinePath) {}
    void Draw(const D3Point& o) override
    {
        // The view's matrices work on coordinates relative to this origin, so it has to be kept
        // together with them.
        origin = o;
        // Queried inside Draw, while the view's matrices are the current ones in the GL context.
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        drawn = true;
    }
    // The window pixel of a world point (y upwards).
    bool Project(const D3Point& p, double& wx, double& wy) const
    {
        // The subtraction is done in double, before the matrices apply. Of the quad only the
        // window position is used; on failure wx and wy keep their old values.
        TextQuad q;
        const double x = p.x - origin.x, y = p.y - origin.y, z = p.z - origin.z;
        if (!PlaceTextQuad(modelview, projection, viewport, x, y, z, 10, 1, 0, q))
            return false;
        wx = q.windowX;
        wy = q.windowY;
        return true;
    }
    D3Point origin;
    double modelview[16] = {}, projection[16] = {};
    int viewport[4] = {};
    // Until the first Draw the matrices are all zero, so Project is meaningful only once this is
    // true.
    bool drawn = false;
};

TEST_F(LayerGlTest, LabelTextBeginsAtTheProjectedPixelOfItsPoint)
{
    struct Case {
        const char* name;
        double x0, y0, z0;
    };
    for (const Case& c : {Case{"origin", 0, 0, 0}, Case{"northing 3.5e6", 512345.37, 3500000.81, 1000}}) {
        SCOPED_TRACE(c.name);
        auto scene = std::make_unique<Zr3DBase>();
        // A blue frame of survey lines gives the scene its extent.
        scene->AddLayer(Survey(c.x0, c.y0, c.z0, 0xFF0000));
        auto labels = std::make_unique<C3DXYZLabel>();
        labels->SetName(QStringLiteral("Labeling _Note"));
        labels->LabelColor = 0x0000FF;
        labels->LabelSize = 24;
        // At x0 + 400 the slope of the survey gives 40 m, and y0 + 350 falls midway between the
        // lines at 300 and 400.
        const D3Point at{c.x0 + 400, c.y0 + 350, c.z0 + 40};
        labels->SetLabels({at}, {QStringLiteral("HH")});
        scene->AddLayer(std::move(labels));
        auto probe = std::make_unique<MatrixProbe>();
        probe->SetName(QStringLiteral("probe"));
        // Taken before ownership moves to the scene; valid until shown is destroyed at the end of
        // this pass.
        MatrixProbe* p = probe.get();
        scene->AddLayer(std::move(probe));

        ShownView shown(std::move(scene), 400, 300);
        if (!shown.view->GlWidget())
            GTEST_SKIP() << "no GL widget";
        shown.Plain();
        const QImage frame = shown.Grab();
        ASSERT_TRUE(p->drawn);
        double wx = 0, wy = 0;
        ASSERT_TRUE(p->Project(at, wx, wy));
        // The red text's pixels: its left edge at the point, its rows
        // centred on the point's row (image rows run downwards).
        int left = frame.width(), top = frame.height(), bottom = -1, count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (IsSurveyRed(frame.pixelColor(x, y))) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++count;
                }
        ASSERT_GT(count, 30);
        // GL counts rows from the bottom: in a frame 300 rows high, wy = 120 is image row 180.
        const double pointRow = frame.height() - wy;
        EXPECT_NEAR(left, wx, 4.0);
        // The + 1 takes in the whole last row: rows 100 to 115 cover 100 to 116, with their centre
        // at 108.
        EXPECT_NEAR((top + bottom + 1) / 2.0, pointRow, 5.0);
        EXPECT_LT(bottom - top, 24);
    }
}

TEST_F(LayerGlTest, LabelAtlasIsMadeOnceAndAgainOnlyWhenTextsColourOrSizeChange)
{
    auto scene = std::make_unique<Zr3DBase>();
    scene->AddLayer(Survey(0, 0, 0, 0xFF0000));
    auto labels = std::make_unique<C3DXYZLabel>();
    labels->SetName(QStringLiteral("Labeling _Value"));
    labels->LabelColor = 0x0000FF;
    labels->LabelSize = 16;
    std::vector<D3Point> points;
    std::vector<QString> texts;
    for (int k = 0; k < 200; ++k) {
        // The last point, k = 199, is at (945.5, 597.5), still inside the survey's 1000 by 700 m.
        points.push_back({50.0 + 4.5 * k, 100.0 + 2.5 * k, 20});
        texts.push_back(C3DXYZLabel::ValueText(k * 0.5));
    }
    labels->SetLabels(points, texts);
    scene->AddLayer(std::move(labels));
    ShownView shown(std::move(scene), 400, 300);
    if (!shown.view->GlWidget())
        GTEST_SKIP() << "no GL widget";
    shown.Plain();
    // The survey was added first and has index 0, so the labels are layer 1.
    auto* layer = dynamic_cast<C3DXYZLabel*>(shown.Scene().GetLayer(1));
    ASSERT_NE(layer, nullptr);
    const QImage first = shown.Grab();
    EXPECT_GT(CountSet(zr::scene3d::test::ColourMask(first, IsSurveyRed)), 200u);
    const int made = layer->AtlasBuildCount();
    shown.view->GrabFrame();
    shown.view->GrabFrame();
    EXPECT_EQ(layer->AtlasBuildCount(), made);
    layer->LabelColor = 0x00C000;
    const QImage green = shown.view->GrabFrame();
    EXPECT_EQ(layer->AtlasBuildCount(), made + 1);
    // No red may remain: the new atlas replaces the old text rather than being drawn over it.
    EXPECT_EQ(CountSet(zr::scene3d::test::ColourMask(green, IsSurveyRed)), 0u);
    layer->Opacity = 0;
    const QImage none = shown.view->GrabFrame();
    const auto greenish = [](QColor c) { return c.green() > 90 && c.green() > c.red() + 50; };
    EXPECT_EQ(CountSet(zr::scene3d::test::ColourMask(none, greenish)), 0u);
}

} // namespace
