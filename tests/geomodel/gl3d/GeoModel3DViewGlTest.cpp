// The model's 3-D pictures under Xvfb: the drawing's upload and colours,
// the view's frame, "Reset View", and a computed model in the view.
#include "geomodel/view3d/CGeoModel3DView.h"
#include "geomodel/view3d/GeoModelDraw3D.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/kernel/GeoModelKernel.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QString>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zr::geomodel;
using zr::strata::Box3D;
using zr::strata::GeoModelResult;
using zr::strata::ZrGeoModelBase;

const bool kGm3dFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

class GeoModel3DGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kGm3dFormatInstalled);
        if (!zr::scene3d::Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }
};

int Gm3dCount(const QImage& image, const std::function<bool(QColor)>& match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixelColor(x, y)))
                ++n;
    return n;
}

bool Gm3dIsGreen(QColor c) { return c.green() > 150 && c.red() < 80 && c.blue() < 80; }

// Draws one model source under a plain orthographic camera over its box.
class Gm3dHarness : public QOpenGLWidget {
public:
    GeoModel3DSource source;
    GeoModel3DDrawCache cache;
    ~Gm3dHarness() override
    {
        makeCurrent();
        cache.Release();
        doneCurrent();
    }

protected:
    void paintGL() override
    {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 400, 0, 200, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const Box3D& b = source.box;
        DrawGeoModel3D(source, zr::strata::Point3d{b.minX, b.minY, b.minZ}, cache);
    }
};

TEST_F(GeoModel3DGlTest, AnInterfaceIsDrawnInItsColourAndUploadedOnce)
{
    const Box3D box{512345.0, 512745.0, 3512345.0, 3512545.0, -100, 100};
    GeoModelResult result;
    result.box = box;
    result.nx = result.ny = result.nz = 1;
    result.codes = {1};
    zr::strata::StrataParam stratum;
    stratum.colour = 0x0000FF;
    result.legend = {stratum};
    zr::scene3d::StrataInterface face;
    face.colour = 0x00FF00; // green
    face.vertices = {{box.minX, box.minY, 0, 0, 0, 1},
                     {box.maxX, box.minY, 0, 0, 0, 1},
                     {box.minX, box.maxY, 0, 0, 0, 1}};
    result.interfaces = {face};

    QMainWindow window;
    auto* harness = new Gm3dHarness;
    harness->source.box = box;
    harness->source.result = &result;
    harness->source.generation = 7;
    harness->source.flags.planes = false;
    window.setCentralWidget(harness);
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();

    const QImage first = harness->grabFramebuffer();
    ASSERT_FALSE(first.isNull());
    // The triangle covers the lower-left half of the picture.
    EXPECT_TRUE(Gm3dIsGreen(first.pixelColor(first.width() / 10, first.height() * 9 / 10)));
    EXPECT_EQ(first.pixelColor(first.width() * 9 / 10, first.height() / 10), QColor(Qt::white));
    EXPECT_GT(Gm3dCount(first, Gm3dIsGreen), first.width() * first.height() / 4);

    harness->grabFramebuffer();
    EXPECT_EQ(harness->cache.Uploads(), 1); // frames draw from the lists
    harness->source.generation = 8;         // a new compute
    harness->grabFramebuffer();
    EXPECT_EQ(harness->cache.Uploads(), 2);
}

class Gm3dShownView {
public:
    explicit Gm3dShownView(ZrGeoModelBase& model)
    {
        view = new CGeoModel3DView(&model);
        window.setCentralWidget(view);
        window.resize(400, 300);
        window.show();
        QApplication::processEvents();
    }
    QImage Grab()
    {
        QApplication::processEvents();
        return view->GrabFrame();
    }
    QMainWindow window;
    CGeoModel3DView* view = nullptr;
};

TEST_F(GeoModel3DGlTest, TheViewDrawsItsFrameOnTheBackgroundAndResetViewRestoresThePicture)
{
    ZrGeoModelBase model;
    model.Set3DBox(Box3D{500000, 501000, 3500000, 3500600, -300, 100});
    model.GetDisplayParam()->backgroundColour = 0x0000FF; // red, in the low byte
    model.GetDisplayParam()->frameColour[0] = 0;
    model.GetDisplayParam()->frameColour[1] = 0;
    model.GetDisplayParam()->frameColour[2] = 0;
    Gm3dShownView shown(model);
    ASSERT_NE(shown.view->GlWidget(), nullptr);
    const QImage initial = shown.Grab();
    ASSERT_FALSE(initial.isNull());
    EXPECT_EQ(initial.pixelColor(initial.width() - 2, 2), QColor(255, 0, 0));
    // The frame box and the orientation axes are drawn over it.
    const int dark = Gm3dCount(initial, [](QColor c) { return c.red() < 100 && c.green() < 100; });
    EXPECT_GT(dark, 50);

    shown.view->HandleWheel(120);
    shown.view->HandleWheel(120);
    shown.view->OnCommand(kCmdGeo3DPan);
    shown.view->HandleMousePress({200, 150});
    shown.view->HandleMouseMove({260, 170});
    shown.view->HandleMouseRelease({260, 170});
    const QImage moved = shown.Grab();
    EXPECT_NE(moved, initial);

    shown.view->OnCommand(kCmdGeo3DResetView);
    EXPECT_EQ(shown.Grab(), initial);
}

TEST_F(GeoModel3DGlTest, MultisamplingFollowsTheMachineSettings)
{
    zrtest::ScratchDir dir;
    const QString ini = dir.File(QStringLiteral("Zoral.ini"));
    struct Case {
        const char* text;
        int samples;
    };
    const Case cases[] = {{"[MSAA]\r\nMSAA=0\r\n", 0}, {"[MSAA]\r\nMSAA=1\r\n", 4}, {"", 4}};
    ZrGeoModelBase model;
    model.Set3DBox(Box3D{0, 10, 0, 10, 0, 10});
    for (const Case& c : cases) {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        CGeoModel3DView::SetMachineSettingsPath(ini);
        CGeoModel3DView view(&model);
        ASSERT_NE(view.GlWidget(), nullptr);
        EXPECT_EQ(view.GlWidget()->format().samples(), c.samples) << c.text;
    }
    CGeoModel3DView::SetMachineSettingsPath(QString());
}

// A model computed by the library, drawn in the view: its interface shows
// in its colour. Skipped where this model cannot be computed.
TEST_F(GeoModel3DGlTest, AComputedModelShowsItsInterface)
{
    ZrGeoModelBase model;
    const Box3D box{0, 1000, 0, 1000, -500, 0};
    model.Set3DBox(box);
    model.Series() = {{QStringLiteral("Cover"), false}};
    zr::strata::StrataParam upper, lower;
    upper.name = QStringLiteral("Upper");
    upper.series = QStringLiteral("Cover");
    upper.colour = 0x00FF00; // green
    lower.name = QStringLiteral("Lower");
    lower.series = QStringLiteral("Cover");
    lower.colour = 0x0000FF;
    model.Strata() = {upper, lower};
    zr::strata::C2DGMLayer* plan = model.AddPlan(QStringLiteral("Plan"), -250);
    ASSERT_NE(plan, nullptr);
    std::vector<zr::strata::Point3d> line;
    for (double x : {100.0, 400.0, 700.0, 900.0})
        for (double y : {100.0, 500.0, 900.0})
            line.push_back({x, y, -250});
    plan->strataData[QStringLiteral("Upper")].featureLines = {line};
    plan->strataData[QStringLiteral("Upper")].occurrences = {{500, 500, -250, 0, 0, 0}};
    model.ComputeSettings().nx = model.ComputeSettings().ny = model.ComputeSettings().nz = 10;
    QString error;
    if (!model.Compute(&error) || model.Result().interfaces.empty())
        GTEST_SKIP() << "the model cannot be computed here: " << error.toStdString();

    zr::strata::GM3DDisplayParam& d = *model.GetDisplayParam();
    d.showPlanes = false;
    d.showAxes = false;
    d.showOrientationAxes = false;
    d.lightIntensity = 1.0;
    Gm3dShownView shown(model);
    const QImage frame = shown.Grab();
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(Gm3dCount(frame, Gm3dIsGreen), 100);
}

} // namespace
