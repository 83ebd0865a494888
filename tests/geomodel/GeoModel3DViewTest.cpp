// The model's 3-D view on the offscreen platform: the panel in place of GL,
// and everything the mouse, wheel, keys, timer and menu do to the camera.
#include "geomodel/view3d/CGeoModel3DView.h"
#include "geomodel/view3d/GeoModel3DSettings.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace zr::geomodel;
using zr::strata::Box3D;
using zr::strata::GM3DDisplayParam;
using zr::strata::ZrGeoModelBase;

// The model is a plain member and the view is held by pointer, so a test can destroy the view
// alone and then check what the model still records about it. Display() gives the tests direct
// access to the parameters the view reads and changes.
class GeoModel3DViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first four figures span 1000 m by 500 m. With the view at 1000 by 500 pixels, one
        // pixel of panning is one metre, which keeps the expected pan values readable.
        model.Set3DBox(Box3D{500000, 501000, 3500000, 3500500, -200, 100});
        GM3DDisplayParam& d = *model.GetDisplayParam();
        // Both rotations start at zero, so the angles expected below are exactly what the drags
        // and keys added.
        d.rotationX = 0;
        d.rotationY = 0;
        view = std::make_unique<CGeoModel3DView>(&model);
        view->resize(1000, 500);
        // The view takes its time from `now`, so a test sets the length of a drag by adding to the
        // number instead of sleeping.
        view->SetClock([this] { return now; });
    }
    // The popup runner is static and would otherwise carry over into the next test.
    void TearDown() override { CGeoModel3DView::SetPopupRunner({}); }

    // A left drag from `from` to `to`, the release `ms` after the press.
    void Drag(QPoint from, QPoint to, long long ms)
    {
        // The clock moves between the last move and the release. The view therefore sees the whole
        // drag as taking `ms`, and that decides whether the release starts a spin.
        view->HandleMousePress(from);
        view->HandleMouseMove(to);
        now += ms;
        view->HandleMouseRelease(to);
    }

    GM3DDisplayParam& Display() { return *model.GetDisplayParam(); }

    ZrGeoModelBase model;
    std::unique_ptr<CGeoModel3DView> view;
    long long now = 1000;
};

TEST_F(GeoModel3DViewTest, OffscreenShowsThePanelThatSaysWhy)
{
    EXPECT_EQ(view->GlWidget(), nullptr);
    auto* panel = qobject_cast<QLabel*>(view->NoGlPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), CGeoModel3DView::NoGlMessage());
    EXPECT_TRUE(view->GrabFrame().isNull());
}

TEST_F(GeoModel3DViewTest, AViewWithoutAModelIsAPanelNotAHalfBuiltWindow)
{
    // The cast gives the null pointer the model's type. The calls that follow must all return
    // without touching a model, and the key must be reported as not handled.
    CGeoModel3DView empty(static_cast<ZrGeoModelBase*>(nullptr));
    ASSERT_NE(empty.NoGlPanel(), nullptr);
    EXPECT_EQ(empty.GlWidget(), nullptr);
    empty.HandleMousePress({10, 10});
    empty.HandleMouseMove({20, 20});
    empty.HandleMouseRelease({20, 20});
    empty.HandleWheel(120);
    EXPECT_FALSE(empty.HandleKey(Qt::Key_Up));
    EXPECT_FALSE(empty.IsSpinning());
}

TEST_F(GeoModel3DViewTest, AFastDragSpinsAtThePerTickRateUntilStopped)
{
    // A drag of 100 of 1000 pixels is a tenth of a full turn, so rotationY becomes 36. The pointer
    // stays at y 250, which is why the rate about X is zero.
    Drag({500, 250}, {600, 250}, 150);
    EXPECT_TRUE(view->IsSpinning());
    EXPECT_TRUE(view->SpinTimerActive());
    EXPECT_TRUE(view->SpinsAboutY());
    EXPECT_NEAR(view->SpinRateY(), 0.6857, 1e-3);
    EXPECT_FLOAT_EQ(view->SpinRateX(), 0.0f);
    // The drag itself turned by 36 degrees; each tick adds the rate.
    EXPECT_DOUBLE_EQ(Display().rotationY, 36);
    // The ticks are called directly, so the test does not wait for the timer. Two of them bring 36
    // to about 37.37 degrees.
    view->SpinTick();
    view->SpinTick();
    EXPECT_NEAR(Display().rotationY, 36 + 2 * 0.6857, 1e-3);
    view->StopRotation();
    EXPECT_FALSE(view->IsSpinning());
    EXPECT_FALSE(view->SpinTimerActive());
    EXPECT_FLOAT_EQ(view->SpinRateY(), 0.0f);
}

TEST_F(GeoModel3DViewTest, ASlowDragDoesNotSpin)
{
    // The path is the same as in the fast drag and only the time differs, 500 ms instead of 150.
    // The turn of 36 degrees remains, but no spin follows.
    Drag({500, 250}, {600, 250}, 500);
    EXPECT_FALSE(view->IsSpinning());
    EXPECT_FALSE(view->SpinTimerActive());
    EXPECT_DOUBLE_EQ(Display().rotationY, 36);
}

TEST_F(GeoModel3DViewTest, BothRotationsFixedNothingTurnsButPanStillPans)
{
    Display().fixRotationX = true;
    Display().fixRotationY = true;
    // The drag moves along both axes and is fast enough to spin, so only the two fixed flags can
    // hold the rotations at zero. The pan is checked too, because a blocked rotation must not turn
    // into a pan.
    Drag({500, 250}, {600, 300}, 100);
    EXPECT_FALSE(view->IsSpinning());
    EXPECT_DOUBLE_EQ(Display().rotationX, 0);
    EXPECT_DOUBLE_EQ(Display().rotationY, 0);
    EXPECT_FLOAT_EQ(view->Camera().panX, 0.0f);

    ASSERT_TRUE(view->OnCommand(kCmdGeo3DPan));
    Drag({500, 250}, {600, 300}, 100);
    EXPECT_FLOAT_EQ(view->Camera().panX, 100.0f);  // 100 px of 1000 over 1000 m
    EXPECT_FLOAT_EQ(view->Camera().panY, -50.0f);  // 50 px of 500 over 500 m
    EXPECT_FALSE(view->IsSpinning());
}

TEST_F(GeoModel3DViewTest, ATimerTickWithBothRotationsFixedEndsTheSpin)
{
    Drag({500, 250}, {600, 250}, 100);
    ASSERT_TRUE(view->IsSpinning());
    // The flags are set while the spin is already running, as the settings could do. The next tick
    // has to notice them, stop the timer and leave the angle as it was.
    Display().fixRotationX = true;
    Display().fixRotationY = true;
    const double before = Display().rotationY;
    view->SpinTick();
    EXPECT_FALSE(view->IsSpinning());
    EXPECT_FALSE(view->SpinTimerActive());
    EXPECT_DOUBLE_EQ(Display().rotationY, before);
}

TEST_F(GeoModel3DViewTest, APressStopsASpin)
{
    Drag({500, 250}, {600, 250}, 100);
    ASSERT_TRUE(view->IsSpinning());
    // The press is far from where the drag ended and no move follows it, so the press alone must
    // end the spin and clear the rate.
    view->HandleMousePress({10, 10});
    EXPECT_FALSE(view->IsSpinning());
    EXPECT_FLOAT_EQ(view->SpinRateY(), 0.0f);
}

TEST_F(GeoModel3DViewTest, DragsNormaliseTheRotations)
{
    // Starting at 170, the move gives 180.08, which lies beyond half a turn. Taking off 360 leaves
    // -179.92.
    Display().rotationX = 170;
    view->HandleMousePress({500, 200});
    view->HandleMouseMove({500, 214}); // 14 px of 500: + 10.08 degrees
    EXPECT_NEAR(Display().rotationX, -179.92, 1e-9);
    view->HandleMouseRelease({500, 214});
}

TEST_F(GeoModel3DViewTest, MovingOutOfTheViewEndsTheDrag)
{
    view->HandleMousePress({500, 250});
    // x 1200 lies outside the 1000 pixel width and ends the drag without turning anything. The
    // move back to 600 then has no drag to continue, although no release was ever sent.
    view->HandleMouseMove({1200, 250});
    view->HandleMouseMove({600, 250});
    EXPECT_DOUBLE_EQ(Display().rotationY, 0);
}

TEST_F(GeoModel3DViewTest, ResetViewRestoresZoomAndPanButKeepsRotationsAndModes)
{
    // The eye distance depends on the model box, so the starting value is kept for comparison
    // instead of a fixed number.
    const float eye = view->Camera().eyeDistance;
    view->HandleWheel(120);
    view->HandleWheel(120);
    view->HandleKey(Qt::Key_D);
    view->HandleKey(Qt::Key_W);
    view->HandleKey(Qt::Key_PageUp);
    view->OnCommand(kCmdGeo3DMeshMode);
    view->OnCommand(kCmdGeo3DColoring);
    view->OnCommand(kCmdGeo3DPan);
    // This guards the test itself: if the wheel had not changed the zoom, the check after the
    // reset would prove nothing.
    ASSERT_NE(view->Camera().zoom, kGeo3DInitialZoom);

    EXPECT_TRUE(view->OnCommand(kCmdGeo3DResetView));
    EXPECT_FLOAT_EQ(view->Camera().zoom, kGeo3DInitialZoom);
    EXPECT_FLOAT_EQ(view->Camera().panX, 0.0f);
    EXPECT_FLOAT_EQ(view->Camera().panY, 0.0f);
    EXPECT_FLOAT_EQ(view->Camera().eyeDistance, eye);
    // The mouse mode is the exception among the modes: it goes back from pan to rotate, while the
    // mesh and coloring modes and the 5 degrees set by the keys stay.
    EXPECT_EQ(view->MouseMode(), kGeo3DRotate);
    EXPECT_DOUBLE_EQ(Display().rotationX, 5);
    EXPECT_EQ(view->PolygonMode(), kGeo3DPolygonLine);
    EXPECT_EQ(view->ShadeModel(), kGeo3DShadeFlat);
}

TEST_F(GeoModel3DViewTest, WheelAndKeysThroughTheView)
{
    const float eye = view->Camera().eyeDistance;
    view->HandleWheel(-120);
    // One wheel step back multiplies the zoom by 0.9, from 0.55 to 0.495, and the eye distance by
    // 0.96.
    EXPECT_FLOAT_EQ(view->Camera().zoom, 0.55f * 0.9f);
    EXPECT_FLOAT_EQ(view->Camera().eyeDistance, eye * 0.96f);
    EXPECT_TRUE(view->HandleKey(Qt::Key_Left));
    EXPECT_DOUBLE_EQ(Display().rotationY, -1);
    // A key the view has no use for returns false, so the caller can tell it from one that was
    // handled.
    EXPECT_FALSE(view->HandleKey(Qt::Key_F5));
}

TEST_F(GeoModel3DViewTest, MenuNamesTheModesAndCyclesThem)
{
    struct Step {
        int mesh;
        QString text;
    };
    // The steps run in the order of the cycle, which starts at fill: line, point, and back to
    // fill. The wireframe text has an en dash where the others have a hyphen, and the comparison
    // is exact.
    const Step steps[] = {{kGeo3DPolygonLine, QStringLiteral("Mesh Mode \u2013 Wireframe Mode")},
                          {kGeo3DPolygonPoint, QStringLiteral("Mesh Mode - Point Mode")},
                          {kGeo3DPolygonFill, QStringLiteral("Mesh Mode - Shading Mode")}};
    // The menu is fetched anew on each call because its texts follow the current modes. An id that
    // is not in the menu gives an empty string, which matches none of the expected texts.
    auto textOf = [&](int id) {
        for (const GeoModel3DMenuItem& item : view->PopupMenu())
            if (item.id == id)
                return item.text;
        return QString();
    };
    EXPECT_EQ(textOf(kCmdGeo3DMeshMode), QStringLiteral("Mesh Mode - Shading Mode"));
    for (const Step& s : steps) {
        view->OnCommand(kCmdGeo3DMeshMode);
        EXPECT_EQ(view->PolygonMode(), s.mesh);
        EXPECT_EQ(textOf(kCmdGeo3DMeshMode), s.text);
    }
    EXPECT_EQ(textOf(kCmdGeo3DColoring), QStringLiteral("Coloring Mode - Smooth"));
    view->OnCommand(kCmdGeo3DColoring);
    EXPECT_EQ(textOf(kCmdGeo3DColoring), QStringLiteral("Coloring Mode - Normal"));

    const std::vector<GeoModel3DMenuItem> menu = view->PopupMenu();
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_EQ(menu[0].text, QStringLiteral("3D Display Settings"));
    EXPECT_EQ(menu[2].text, QStringLiteral("Reset View"));
    EXPECT_TRUE(menu[3].checked);  // Rotate
    EXPECT_FALSE(menu[4].checked); // Pan
}

TEST_F(GeoModel3DViewTest, TheMenuRunsTheChosenCommand)
{
    // The runner stands in for the popup and returns the id of the chosen item, so no menu has to
    // be shown or clicked.
    CGeoModel3DView::SetPopupRunner([](const std::vector<GeoModel3DMenuItem>&, QPoint) { return kCmdGeo3DPan; });
    view->ShowContextMenu({0, 0});
    EXPECT_EQ(view->MouseMode(), kGeo3DPan);
    EXPECT_TRUE(view->PopupMenu()[4].checked);
}

TEST_F(GeoModel3DViewTest, TheSettingsCommandOpensTheDialogAndRegistersTheView)
{
    CGeoModel3DView::SetPopupRunner(
        [](const std::vector<GeoModel3DMenuItem>&, QPoint) { return kCmdGeo3DSettingsCommand; });
    view->ShowContextMenu({0, 0});
    auto* opened = static_cast<GeoModel3DSettingsDialog*>(Display().settingsDialog);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->View(), view.get()); // the view its edits redraw
    EXPECT_TRUE(zr::strata::Is3DViewRefreshEnabled());

    // A spin refreshes the open dialog with the new rotation.
    Drag({500, 250}, {600, 250}, 100);
    view->SpinTick();
    auto* dialog = static_cast<GeoModel3DSettingsDialog*>(Display().settingsDialog);
    auto* rotY = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("rotationY"));
    ASSERT_NE(rotY, nullptr);
    EXPECT_NEAR(rotY->value(), Display().rotationY, 0.05);

    // Destroying the view must also clear the dialog pointer in the model, which lives on, and
    // switch the refresh off. Otherwise the callback below would reach a view that no longer
    // exists.
    view.reset(); // the dialog is the view's child; the refresh forgets the view
    EXPECT_EQ(Display().settingsDialog, nullptr);
    EXPECT_FALSE(zr::strata::Is3DViewRefreshEnabled());
    GeoModel3DViewRefreshCallback(); // nothing registered: nothing happens
}

} // namespace
