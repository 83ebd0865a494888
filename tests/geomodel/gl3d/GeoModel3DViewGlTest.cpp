// The model's 3-D pictures under Xvfb: the drawing's upload and colours,
// the view's frame, "Reset View", the display settings redrawing their own
// view, and a computed model in the view.
#include "geomodel/view3d/CGeoModel3DView.h"
#include "geomodel/view3d/GeoModel3DSettings.h"
#include "geomodel/view3d/GeoModelDraw3D.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/kernel/GeoModelKernel.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/model/MapProgress.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include "TestSupport.h"

#include <QApplication>
#include <QColor>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QPointF>
#include <QString>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace zr::geomodel;
using zr::strata::Box3D;
using zr::strata::GeoModelResult;
using zr::strata::ZrGeoModelBase;

// The lambda runs while this file's globals are initialised, so the surface format is in place
// before a test creates a widget. The bool exists to give the call an initialiser to run in, and
// SetUp checks it.
const bool kGm3dFormatInstalled = [] {
    zr::scene3d::Install3DSurfaceFormat(QString());
    return true;
}();

class GeoModel3DGlTest : public ::testing::Test {
protected:
    // A fatal failure or a skip raised here keeps the test body from running, so no test draws on
    // a display without OpenGL.
    void SetUp() override
    {
        ASSERT_TRUE(kGm3dFormatInstalled);
        if (!zr::scene3d::Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }
};

// Walks the grabbed picture in its own pixels, so callers compare the count with a share of the
// image's width times height rather than with the window's size.
int Gm3dCount(const QImage& image, const std::function<bool(QColor)>& match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixelColor(x, y)))
                ++n;
    return n;
}

// The limits leave room for shading and smoothed edges. White passes the green limit but fails on
// red and blue, so a cleared background is not counted.
bool Gm3dIsGreen(QColor c) { return c.green() > 150 && c.red() < 80 && c.blue() < 80; }

// Draws one model source under a plain orthographic camera over its box.
class Gm3dHarness : public QOpenGLWidget {
public:
    // Tests change this between frames, and the next paint reads it as it stands.
    GeoModel3DSource source;
    GeoModel3DDrawCache cache;
    ~Gm3dHarness() override
    {
        // The cache's lists belong to this widget's GL context, so the context must be current
        // while they are released. It is done here because the base class destroys the context
        // after this destructor has run.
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
        // The ranges match the 400 by 200 boxes of the tests below, so such a box fills the whole
        // picture. The depth range is far wider than their 200 units of height.
        glOrtho(0, 400, 0, 200, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const Box3D& b = source.box;
        // The box's lowest corner is passed as the origin because the projection starts at 0:
        // easting 512745 less 512345 lands on 400, the right edge. Undiminished map coordinates
        // would fall far outside the picture.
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
    // Red, as the low byte holds red. It differs from the interface's green, so the test can tell
    // the interface's own colour from that of the legend.
    stratum.colour = 0x0000FF;
    result.legend = {stratum};
    zr::scene3d::StrataInterface face;
    face.colour = 0x00FF00; // green
    face.vertices = {{box.minX, box.minY, 0, 0, 0, 1},
                     {box.maxX, box.minY, 0, 0, 0, 1},
                     {box.minX, box.maxY, 0, 0, 0, 1}};
    result.interfaces = {face};

    // Declared after the result, so it is destroyed first: the window deletes the harness, whose
    // source points at the result, while that result still exists.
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
    // The triangle's long side runs where x/400 + y/200 is 1. This point is near x 360, y 180,
    // giving 1.8, so it stays background; the point checked before it gives 0.2. The triangle
    // fills half the picture, so the quarter asked for next leaves a margin.
    EXPECT_EQ(first.pixelColor(first.width() * 9 / 10, first.height() / 10), QColor(Qt::white));
    EXPECT_GT(Gm3dCount(first, Gm3dIsGreen), first.width() * first.height() / 4);

    harness->grabFramebuffer();
    EXPECT_EQ(harness->cache.Uploads(), 1); // frames draw from the lists
    // The result itself is untouched here, so the second upload comes from the generation number
    // alone. Code that alters a result in place must raise that number to have it redrawn.
    harness->source.generation = 8;         // a new compute
    harness->grabFramebuffer();
    EXPECT_EQ(harness->cache.Uploads(), 2);
}

bool Gm3dIsRed(QColor c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; }

// Answers "cancel" to every step: a display cancelled during earlier work.
class Gm3dCancelledSink : public zr::model::ProgressSink {
public:
    void Begin(int) override {}
    bool Step(qint64, qint64) override { return false; }
    bool Cancelled() const override { return true; }
    void End() override {}
};

TEST_F(GeoModel3DGlTest, EachPartIsUploadedAgainOnlyWhenWhatItShowsChanges)
{
    const Box3D box{512345.0, 512745.0, 3512345.0, 3512545.0, -100, 100};
    GeoModelResult result;
    result.box = box;
    result.nx = result.ny = result.nz = 1;
    result.codes = {1};
    zr::strata::StrataParam stratum;
    stratum.colour = 0x0000FF; // red
    result.legend = {stratum};

    QMainWindow window;
    auto* harness = new Gm3dHarness;
    harness->source.box = box;
    harness->source.result = &result;
    harness->source.generation = 3;
    // With the interfaces off, the block is the only opaque part at first, so the red counted
    // below is the block's.
    harness->source.flags.interfaces = false;
    harness->source.flags.block = true;
    GeoModel3DPlaneSource plan;
    plan.elevation = 0;
    harness->source.planes = {plan};
    window.setCentralWidget(harness);
    window.resize(400, 300);
    // The block is drawn inside the paint though the global display says
    // "cancelled".
    Gm3dCancelledSink sink;
    // Set before the window is shown, because the first paint is the one that uploads the block.
    zr::model::SetGlobalProgressSink(&sink);
    window.show();
    QApplication::processEvents();
    const QImage first = harness->grabFramebuffer();
    // Cleared before the next ASSERT, which returns from the test on failure and would leave the
    // global pointer aimed at a dead local.
    zr::model::SetGlobalProgressSink(nullptr);
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(Gm3dCount(first, Gm3dIsRed), first.width() * first.height() / 4);
    // Taken as the starting totals, so the table below counts only what each change adds.
    const int opaque = harness->cache.OpaqueUploads(), planes = harness->cache.PlaneUploads();
    EXPECT_GE(opaque, 1);
    EXPECT_GE(planes, 1);

    struct Change {
        const char* what;
        std::function<void(GeoModel3DSource&)> apply;
        bool opaque, planes;
    };
    // The changes pile up on one source, so their order matters. Hiding the planes counts as a
    // plane upload, and later a new compute and a new box still count for them while hidden. Over
    // the table the opaque total grows by 4 and the plane total by 5; the last row shows that an
    // unchanged frame adds nothing.
    const Change changes[] = {
        {"plane opacity", [](GeoModel3DSource& s) { s.flags.planeOpacity = 0.3; }, false, true},
        {"a plan moved", [](GeoModel3DSource& s) { s.planes[0].elevation = 50; }, false, true},
        {"planes hidden", [](GeoModel3DSource& s) { s.flags.planes = false; }, false, true},
        {"interfaces shown", [](GeoModel3DSource& s) { s.flags.interfaces = true; }, true, false},
        {"block hidden", [](GeoModel3DSource& s) { s.flags.block = false; }, true, false},
        {"a new compute", [](GeoModel3DSource& s) { ++s.generation; }, true, true},
        {"the box", [](GeoModel3DSource& s) { s.box.maxZ += 10; }, true, true},
        {"nothing", [](GeoModel3DSource&) {}, false, false},
    };
    // Expected totals run on from row to row, so one surplus upload also fails the rows after it;
    // the first name reported is the change to look at.
    int o = opaque, p = planes;
    for (const Change& c : changes) {
        c.apply(harness->source);
        harness->grabFramebuffer();
        o += c.opaque ? 1 : 0;
        p += c.planes ? 1 : 0;
        EXPECT_EQ(harness->cache.OpaqueUploads(), o) << c.what;
        EXPECT_EQ(harness->cache.PlaneUploads(), p) << c.what;
    }
}

class Gm3dShownView {
public:
    // The view keeps working from the model passed in, so the model must be declared before this
    // object and outlive it.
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
        // Lets pending resizes and repaints finish before the frame is taken.
        QApplication::processEvents();
        return view->GrabFrame();
    }
    // Owns the view as its central widget, so destroying this object deletes the view too.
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
    // The red background has a red value of 255 and fails the test for dark pixels, so what is
    // counted is drawn over it.
    EXPECT_GT(dark, 50);

    shown.view->HandleWheel(120);
    shown.view->HandleWheel(120);
    // Selects what the following drag does: the pointer goes 60 right and 20 down.
    shown.view->OnCommand(kCmdGeo3DPan);
    shown.view->HandleMousePress({200, 150});
    shown.view->HandleMouseMove({260, 170});
    shown.view->HandleMouseRelease({260, 170});
    const QImage moved = shown.Grab();
    // Without this check, the comparison after the reset would also pass if the wheel and drag had
    // done nothing.
    EXPECT_NE(moved, initial);

    shown.view->OnCommand(kCmdGeo3DResetView);
    // The whole picture is compared pixel for pixel, so zoom and pan must both return exactly.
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
        // Set before the view is built, as the view is examined straight after construction. It is
        // never shown, so its format gives the samples asked for, not what the display's driver
        // granted.
        CGeoModel3DView::SetMachineSettingsPath(ini);
        CGeoModel3DView view(&model);
        ASSERT_NE(view.GlWidget(), nullptr);
        EXPECT_EQ(view.GlWidget()->format().samples(), c.samples) << c.text;
    }
    // The path is shared by all views, so it is put back before the scratch directory goes.
    CGeoModel3DView::SetMachineSettingsPath(QString());
}

// A model computed by the library, drawn in the view: its interface shows
// in its colour.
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
    // Twelve points, all at elevation -250, halfway up the box, describe a level contact.
    for (double x : {100.0, 400.0, 700.0, 900.0})
        for (double y : {100.0, 500.0, 900.0})
            line.push_back({x, y, -250});
    plan->strataData[QStringLiteral("Upper")].featureLines = {line};
    plan->strataData[QStringLiteral("Upper")].occurrences = {{500, 500, -250, 0, 0, 0}};
    model.ComputeSettings().nx = model.ComputeSettings().ny = model.ComputeSettings().nz = 10;
    QString error;
    ASSERT_TRUE(model.Compute(&error)) << error.toStdString();
    ASSERT_FALSE(model.Result().interfaces.empty());

    zr::strata::GM3DDisplayParam& d = *model.GetDisplayParam();
    // Planes and axes are switched off so that their pixels cannot add to the green count.
    d.showPlanes = false;
    d.showAxes = false;
    d.showOrientationAxes = false;
    // A dim light could darken the surface below the green limit of 150.
    d.lightIntensity = 1.0;
    Gm3dShownView shown(model);
    const QImage frame = shown.Grab();
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(Gm3dCount(frame, Gm3dIsGreen), 100);
}

// Two model windows, each with its settings open: an edit repaints the
// dialog's own view, also after the other window's view has gone.
TEST_F(GeoModel3DGlTest, EachSettingsDialogRedrawsItsOwnView)
{
    ZrGeoModelBase first, second;
    first.Set3DBox(Box3D{0, 100, 0, 100, 0, 100});
    second.Set3DBox(Box3D{0, 50, 0, 50, 0, 50});
    Gm3dShownView a(first);
    // Held by pointer so that this window can be closed halfway through the test while the other
    // stays open.
    auto b = std::make_unique<Gm3dShownView>(second);
    a.Grab();
    b->Grab();
    a.view->ShowDisplaySettings({0, 0});
    b->view->ShowDisplaySettings({0, 0}); // the one the library's refresh reaches now
    auto* dialogA = static_cast<GeoModel3DSettingsDialog*>(first.GetDisplayParam()->settingsDialog);
    auto* dialogB = static_cast<GeoModel3DSettingsDialog*>(second.GetDisplayParam()->settingsDialog);
    ASSERT_NE(dialogA, nullptr);
    ASSERT_NE(dialogB, nullptr);
    EXPECT_EQ(dialogA->View(), a.view);
    EXPECT_EQ(dialogB->View(), b->view);
    // Paints still pending from opening the dialogs are drained here, so they do not enter the
    // frame counts taken below.
    QApplication::processEvents();

    // The spin box signals only when its value really changes, so each call on a dialog needs a
    // new number, here 40 and then 60. The ASSERT inside leaves only the lambda, not the test.
    const auto edit = [](GeoModel3DSettingsDialog* dialog, double value) {
        auto* spin = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("rotationY"));
        ASSERT_NE(spin, nullptr);
        spin->setValue(value);
        QApplication::processEvents();
    };
    int framesA = a.view->FramesDrawn();
    const int framesB = b->view->FramesDrawn();
    edit(dialogA, 40);
    EXPECT_GT(a.view->FramesDrawn(), framesA);
    // Exact equality, since a single extra frame would mean the edit had reached the other
    // window's view. The edited view may repaint more than once, so it is only required to have
    // advanced.
    EXPECT_EQ(b->view->FramesDrawn(), framesB);

    b.reset(); // the other window closes, its view and dialog with it
    EXPECT_EQ(second.GetDisplayParam()->settingsDialog, nullptr);
    framesA = a.view->FramesDrawn();
    // The view whose settings were opened last is gone now, so this edit succeeds only if the
    // dialog redraws through its own view.
    edit(dialogA, 60);
    EXPECT_GT(a.view->FramesDrawn(), framesA);
    EXPECT_DOUBLE_EQ(first.GetDisplayParam()->rotationY, 60);
    // Closes the remaining dialog while its model and view still exist.
    GeoModelClose3DDisplayParamDlg(first);
}

} // namespace
