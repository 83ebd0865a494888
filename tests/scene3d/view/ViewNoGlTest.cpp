// The 3-D view on a display without OpenGL (the offscreen platform): the
// panel with its message and the scene's layers, commands, the menu, input
// and the spin timer all work without a picture; the default surface format.
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrCommandTarget.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "scene3d/view/View3DIcons.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QList>
#include <QPixmap>
#include <QMouseEvent>
#include <QPointF>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using zr::scene3d::C3DLayer;
using zr::scene3d::C3DView;
using zr::scene3d::C3DViewMenuItem;
using zr::scene3d::Zr3DBase;
using zr::scene3d::test::ShownView;

// Shows a view with OpenGL switched off and checks that its panel, commands, menu, mouse, keys and
// timer still act on the camera and the scene. SceneWith gives each named layer the same 100 x 50
// x 10 box, so the fitted distance does not depend on how many there are. The fixture switches
// OpenGL off before a test body builds its view. The mouse helpers call the view's handlers
// directly; the camera takes the input, and the view runs a real timer while the camera spins. The
// surface format test stands apart and builds no view.
std::unique_ptr<Zr3DBase> SceneWith(const QStringList& names)
{
    auto scene = std::make_unique<Zr3DBase>();
    for (const QString& name : names) {
        auto layer = std::make_unique<C3DLayer>(zr::scene3d::layer3d::kSurface);
        layer->SetName(name);
        layer->Extent = zr::scene3d::D3DBox(100, 0, 50, 0, 10, 0);
        scene->AddLayer(std::move(layer));
    }
    return scene;
}

class View3DNoGlTest : public ::testing::Test {
protected:
    void SetUp() override { zr::scene3d::Set3DGlAvailableForTest(false); }
    void TearDown() override
    {
        // The override outlives a single test; the empty value ends it for those that run later in
        // the same process.
        zr::scene3d::Set3DGlAvailableForTest(std::nullopt);
        // The runner and the pane hooks are static, and the tests' lambdas capture locals by
        // reference, so they have to be gone before another test could call them.
        C3DView::SetPopupRunner({});
        C3DView::SetLayerPaneHooks({}, {});
    }
};

void Press(C3DView& view, Qt::MouseButton button, QPoint p)
{
    // The handler is called without Qt's event delivery, so its effect is complete on return.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(view.mapToGlobal(p)), button, button, Qt::NoModifier);
    view.HandleMousePress(&e);
}
void MoveTo(C3DView& view, QPoint p)
{
    // The left button is reported as held, which makes this a move within a drag.
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(view.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    view.HandleMouseMove(&e);
}
void Release(C3DView& view, Qt::MouseButton button, QPoint p)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), QPointF(view.mapToGlobal(p)), button, Qt::NoButton,
                  Qt::NoModifier);
    view.HandleMouseRelease(&e);
}

TEST_F(View3DNoGlTest, ShowsThePanelWithTheScenesLayers)
{
    ShownView shown(SceneWith({"Relief", "Magnetics"}));
    C3DView& view = *shown.view;
    EXPECT_EQ(view.GlWidget(), nullptr);
    ASSERT_NE(view.NoGlPanel(), nullptr);
    EXPECT_TRUE(view.NoGlPanel()->isVisible());
    EXPECT_EQ(view.NoGlPanel()->size(), view.size());
    EXPECT_TRUE(C3DView::NoGlMessage().startsWith("OpenGL is not available on this display"));
    // The names come in the order in which the layers were added.
    EXPECT_EQ(view.NoGlLayerNames(), (QStringList{"Relief", "Magnetics"}));
    EXPECT_TRUE(view.GrabFrame().isNull());

    shown.Scene().RemoveLayer(shown.Scene().FindLayer("Relief"));
    view.FitAndRedraw();
    EXPECT_EQ(view.NoGlLayerNames(), (QStringList{"Magnetics"}));
}

TEST_F(View3DNoGlTest, FitsTheCameraToTheVisibleLayers)
{
    // The diagonal is the root of 10000 + 2500 + 100, about 112.25, with the scales at 1.
    ShownView shown(SceneWith({"Relief"}));
    // 100 x 50 x 10
    EXPECT_FLOAT_EQ(shown.view->Camera().NearDistance, std::sqrt(12600.0f));
    ShownView empty;
    // A scene with no layers still gets a usable distance: root 300, the diagonal of a 10 x 10 x
    // 10 box.
    EXPECT_FLOAT_EQ(empty.view->Camera().NearDistance, std::sqrt(300.0f));
}

TEST_F(View3DNoGlTest, ModeCommandsAndTheirStates)
{
    ShownView shown;
    C3DView& view = *shown.view;
    struct Case {
        int id;
        int mode;
    };
    // The view starts in rotate mode, so zoom comes first and rotate last; that way each command
    // has a mode to change.
    for (const Case& c : {Case{C3DView::kCmdZoom, 1}, Case{C3DView::kCmdPan, 2}, Case{C3DView::kCmdRotate, 0}}) {
        EXPECT_TRUE(view.OnCommand(c.id));
        EXPECT_EQ(view.Camera().MouseMode, c.mode);
        for (int id : {C3DView::kCmdRotate, C3DView::kCmdZoom, C3DView::kCmdPan}) {
            zr::ZrCommandState state;
            ASSERT_TRUE(view.OnUpdateCommand(id, state));
            EXPECT_TRUE(state.checkable);
            // Only the command of the current mode is checked, as in a group of radio buttons.
            EXPECT_EQ(state.checked, id == c.id) << id;
        }
    }
    // Each mode has its own cursor image.
    QList<QImage> cursors;
    for (int id : {C3DView::kCmdRotate, C3DView::kCmdZoom, C3DView::kCmdPan}) {
        view.OnCommand(id);
        EXPECT_EQ(view.cursor().shape(), Qt::BitmapCursor);
        // The shape is a bitmap in each mode, so the images themselves have to be compared.
        cursors << view.cursor().pixmap().toImage();
        EXPECT_FALSE(cursors.back().isNull());
    }
    EXPECT_NE(cursors[0], cursors[1]);
    EXPECT_NE(cursors[1], cursors[2]);

    // Moves the camera out of its usual state to give FullPage something to undo; the XScale of 2
    // is the value it must keep.
    view.Camera().MouseMode = 2;
    view.Camera().PanX = 5;
    view.Camera().XScale = 2;
    EXPECT_TRUE(view.OnCommand(C3DView::kCmdFullPage));
    EXPECT_EQ(view.Camera().MouseMode, 0);
    EXPECT_FLOAT_EQ(view.Camera().PanX, 0);
    EXPECT_FLOAT_EQ(view.Camera().Inclination, 20);
    EXPECT_FLOAT_EQ(view.Camera().XScale, 2);
    // The camera starts with polygon mode 2 and shade mode 1, so one toggle of each gives 1 and 0.
    EXPECT_TRUE(view.OnCommand(C3DView::kCmdMeshing));
    EXPECT_EQ(view.Camera().PolygonMode, 1);
    EXPECT_TRUE(view.OnCommand(C3DView::kCmdColoring));
    EXPECT_EQ(view.Camera().ShadeMode, 0);

    zr::ZrCommandState settings;
    // The return value says whether the view knows the command, the enabled flag whether it can be
    // used. This command is known but disabled; the id below is not known, and both calls return
    // false.
    ASSERT_TRUE(view.OnUpdateCommand(C3DView::kCmdDisplaySetting, settings));
    EXPECT_FALSE(settings.enabled);
    zr::ZrCommandState other;
    EXPECT_FALSE(view.OnUpdateCommand(33058, other));
    EXPECT_FALSE(view.OnCommand(33058));
}

TEST_F(View3DNoGlTest, PaneAndDockCommandsGoThroughTheFramesHooks)
{
    ShownView shown;
    C3DView& view = *shown.view;
    // No hooks are set yet, so both commands are known but disabled.
    for (int id : {C3DView::kCmdLayerManagement, C3DView::kCmdDisplayPanel}) {
        zr::ZrCommandState state;
        ASSERT_TRUE(view.OnUpdateCommand(id, state));
        EXPECT_FALSE(state.enabled) << id;
    }
    // Opposite starting values, so that one toggle has to open and the other to close.
    bool paneShown = false, dockShown = true;
    // The first hook answers whether the pane is shown, the second toggles it.
    C3DView::SetLayerPaneHooks([&] { return paneShown; }, [&] { paneShown = !paneShown; });
    view.SetPropertiesDockHooks([&] { return dockShown; }, [&] { dockShown = !dockShown; });

    EXPECT_TRUE(view.OnCommand(C3DView::kCmdLayerManagement));
    EXPECT_TRUE(paneShown);
    // The pane command also asks the document, once, to attach the layer tree.
    EXPECT_EQ(shown.doc.attachCalls, 1);
    EXPECT_TRUE(view.OnCommand(C3DView::kCmdDisplayPanel));
    EXPECT_FALSE(dockShown);

    zr::ZrCommandState pane, dock;
    ASSERT_TRUE(view.OnUpdateCommand(C3DView::kCmdLayerManagement, pane));
    ASSERT_TRUE(view.OnUpdateCommand(C3DView::kCmdDisplayPanel, dock));
    EXPECT_TRUE(pane.enabled && pane.checked);
    EXPECT_TRUE(dock.enabled && !dock.checked);
}

TEST_F(View3DNoGlTest, RightButtonMenuRunsTheChosenCommand)
{
    ShownView shown;
    C3DView& view = *shown.view;
    std::vector<C3DViewMenuItem> seen;
    // Called in place of a real popup, which would wait for a user. It copies the items, as the
    // reference need not be good after the call, and returns the id chosen.
    C3DView::SetPopupRunner([&](const std::vector<C3DViewMenuItem>& menu, QPoint) {
        seen = menu;
        return C3DView::kCmdPan;
    });
    // The release alone opens the menu, with no press before it, and the chosen command has run by
    // the time the call returns.
    Release(view, Qt::RightButton, QPoint(50, 50));
    EXPECT_EQ(view.Camera().MouseMode, 2);
    // The zeros sit between the groups of commands. The order matters for the checks by index
    // below: entry 3 is the pan command and entry 1 rotate.
    const std::vector<int> ids = {C3DView::kCmdDisplayPanel, C3DView::kCmdRotate, C3DView::kCmdZoom,
                                  C3DView::kCmdPan, 0, C3DView::kCmdFullPage, 0, C3DView::kCmdMeshing,
                                  C3DView::kCmdColoring};
    ASSERT_EQ(seen.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(seen[i].id, ids[i]) << i;
    EXPECT_EQ(seen[3].text, "Move");
    EXPECT_TRUE(seen[1].checked);   // rotate mode when the menu opened
    EXPECT_FALSE(seen[0].enabled);  // no frame dock
    // These commands have an icon; asking for the one of meshing gives a null icon.
    for (int id : {C3DView::kCmdRotate, C3DView::kCmdZoom, C3DView::kCmdPan, C3DView::kCmdFullPage,
                   C3DView::kCmdDisplayPanel})
        EXPECT_FALSE(zr::scene3d::View3DIcon(id).isNull()) << id;
    EXPECT_TRUE(zr::scene3d::View3DIcon(C3DView::kCmdMeshing).isNull());
}

TEST_F(View3DNoGlTest, InputMovesTheCameraAndMarksStoredChanges)
{
    ShownView shown;
    C3DView& view = *shown.view;
    QKeyEvent pan(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&view, &pan);
    EXPECT_FLOAT_EQ(view.Camera().PanX, -0.3f);
    EXPECT_EQ(shown.doc.modifiedCalls, 0);   // the map does not store the pan

    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&view, &up);
    EXPECT_FLOAT_EQ(view.Camera().Inclination, 31);
    // The inclination is among the camera's stored values, so this key marks the document once.
    EXPECT_EQ(shown.doc.modifiedCalls, 1);

    QWheelEvent wheel(QPointF(10, 10), QPointF(view.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    view.HandleWheel(&wheel);
    EXPECT_FLOAT_EQ(view.Zoom(), 0.55f * 0.9f);
    // The vertical part of this angle is 0. The camera goes by the sign of the delta, so a 0 must
    // not pass for a step in either direction.
    QWheelEvent sideways(QPointF(10, 10), QPointF(view.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(120, 0),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    view.HandleWheel(&sideways);
    EXPECT_FLOAT_EQ(view.Zoom(), 0.55f * 0.9f);
}

TEST_F(View3DNoGlTest, QuickDragStartsTheTimerAndStopAnimationEndsIt)
{
    ShownView shown;
    C3DView& view = *shown.view;
    int now = 0;
    view.Camera().SetClock([&] { return now; });
    int syncs = 0;
    shown.locks.sync = [&] { ++syncs; };
    Press(view, Qt::LeftButton, QPoint(100, 100));
    // 30 pixels in 80 ms is 0.375 per ms, quick enough for the release to start a spin.
    now += 80;
    MoveTo(view, QPoint(130, 100));
    Release(view, Qt::LeftButton, QPoint(130, 100));
    EXPECT_TRUE(view.TimerActive());
    EXPECT_EQ(view.Camera().Animating, 1);
    EXPECT_GT(syncs, 0);
    const float declination = view.Camera().Declination;
    // Runs the event loop so that the view's real timer can fire. The test's clock stays at 80,
    // which does not hold up the ticks.
    QTest::qWait(40);
    EXPECT_NE(view.Camera().Declination, declination);
    // Done while the locks are still set, because the camera ignores a stop without them.
    view.StopAnimation();
    EXPECT_FALSE(view.TimerActive());
    EXPECT_EQ(view.Camera().Animating, 0);

    // Without a frame's panel the left button leaves the camera alone.
    view.SetDisplayLocks(nullptr);
    const float before = view.Camera().Declination;
    Press(view, Qt::LeftButton, QPoint(100, 100));
    MoveTo(view, QPoint(180, 100));
    Release(view, Qt::LeftButton, QPoint(180, 100));
    EXPECT_FLOAT_EQ(view.Camera().Declination, before);
    EXPECT_FALSE(view.TimerActive());
}

TEST_F(View3DNoGlTest, ViewWithoutDocumentIgnoresEverything)
{
    // Neither a document nor locks are set. The calls below that have no check of their own pass
    // by returning at all.
    C3DView view;
    view.resize(200, 100);
    view.OnInitialUpdate();
    EXPECT_EQ(view.Scene(), nullptr);
    EXPECT_TRUE(view.NoGlLayerNames().isEmpty());
    EXPECT_TRUE(view.OnCommand(C3DView::kCmdFullPage));
    // With no scene to measure, the fit uses the same root 300 as for an empty scene.
    EXPECT_FLOAT_EQ(view.Camera().NearDistance, std::sqrt(300.0f));
    view.OnCommand(C3DView::kCmdLayerManagement);
    view.StopAnimation();
    view.ResetCamera();
}

TEST(Gl3DSurfaceFormatTest, CompatibilityProfileAndSwitchableMultisampling)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file does not exist at first. The case without a key has to run before the others, which
    // write their values to this same file.
    const QString ini = dir.filePath("Zoral.ini");
    struct Case {
        const char* value;   // null: no key
        int samples;
    };
    // The value is a switch, not a count: 0 turns multisampling off, while 1, 2 and a missing key
    // all give 4 samples.
    for (const Case& c : {Case{nullptr, 4}, Case{"0", 0}, Case{"1", 4}, Case{"2", 4}}) {
        if (c.value)
            ASSERT_TRUE(zr::WritePrivateProfileString("MSAA", "MSAA", c.value, ini));
        const QSurfaceFormat f = zr::scene3d::Make3DSurfaceFormat(ini);
        EXPECT_EQ(f.samples(), c.samples) << (c.value ? c.value : "none");
        EXPECT_EQ(f.profile(), QSurfaceFormat::CompatibilityProfile);
        EXPECT_EQ(f.depthBufferSize(), 24);
        EXPECT_EQ(f.stencilBufferSize(), 8);
        EXPECT_EQ(f.majorVersion(), QSurfaceFormat().majorVersion());   // no version asked for
    }
}

} // namespace
