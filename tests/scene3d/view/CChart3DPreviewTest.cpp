// The preview control without OpenGL (the offscreen platform): the grey
// panel in a dialog that stays usable, the turn and zoom the mouse gives,
// the distances set from the box, the layer it owns, and what its axis pass
// would draw.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/view/CChart3DPreview.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace chart3d_preview_tests {

using zr::scene3d::C3DLayer;
using zr::scene3d::CChart3DPreview;
using zr::scene3d::ComputePreviewAxes;
using zr::scene3d::D3DBox;
using zr::scene3d::PreviewAxesLayout;
using zr::scene3d::PreviewLook;

// Feeds preview controls with mouse and wheel events and checks the camera values, the layer and
// the axis layout that result. The helpers send each event straight to the widget, so the outcome
// can be read on the next line. Boxes are written as maximum then minimum for x, y and z. A layer
// handed to SetPreviewLayer sets the box, and the box with the scales sets the distances.
// ComputePreviewAxes needs only a box and a zoom, no control. The look source is shared by all
// previews, so the test that sets it also clears it.
const double kRoot3 = std::sqrt(3.0);

void Press(QWidget& w, QPoint at)
{
    // The two button arguments are the one that changed and those held afterwards: left and left
    // on a press, left and none on a release, none and the held set on a move.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void Move(QWidget& w, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void Release(QWidget& w, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void Wheel(QWidget& w, QPoint angle)
{
    // The step goes in as the angle delta with an empty pixel delta; 120 is one notch of a common
    // wheel.
    QWheelEvent e(QPointF(20, 20), QPointF(20, 20), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// A layer that says when it goes.
class WatchedLayer : public C3DLayer {
public:
    WatchedLayer(bool& gone, const D3DBox& box) : C3DLayer(5), m_gone(gone) { Extent = box; }
    ~WatchedLayer() override { m_gone = true; }
    D3DBox GetExtent() const override { return MappedExtent(); }

private:
    bool& m_gone;
};

TEST(Chart3DPreview, WithoutGlItIsTheGreyPanelAndTheDialogWorks)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* frame = new QFrame(&dialog);
    frame->setMinimumSize(200, 150);
    layout->addWidget(frame);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* preview = new CChart3DPreview;
    preview->PlaceOn(frame);
    dialog.show();
    // The visibility check below holds only once the dialog and the frame around the control are
    // shown too.
    QApplication::processEvents();

    EXPECT_FALSE(preview->HasGl());
    EXPECT_EQ(preview->parentWidget(), frame);
    const QLabel* panel = preview->findChild<QLabel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), CChart3DPreview::NoGlMessage());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0xB4, 0xB4, 0xB4));
    EXPECT_FALSE(preview->MakeCurrent());
    EXPECT_TRUE(preview->GrabFrame().isNull());
    preview->Render(); // harmless without GL

    // The layer still goes in and the mouse still turns the box.
    bool gone = false;
    preview->SetPreviewLayer(std::make_unique<WatchedLayer>(gone, D3DBox(10, 0, 20, 0, 5, 0)));
    EXPECT_EQ(preview->Box(), D3DBox(10, 0, 20, 0, 5, 0));
    Press(*preview, {10, 10});
    // 36 pixels to the right add 10 degrees to the starting 30.
    Move(*preview, {46, 10}, Qt::LeftButton);
    Release(*preview, {46, 10});
    EXPECT_FLOAT_EQ(preview->Declination, 40.0f);

    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(Chart3DPreview, DraggingTurnsTenDegreesPerThirtySixPixels)
{
    struct Case {
        const char* what;
        QPoint to;
        float declination, inclination;
    } cases[] = {
        {"right", {136, 100}, 40, 30},
        {"left", {64, 100}, 20, 30},
        {"down", {100, 136}, 30, 40},
        {"up and right", {118, 64}, 35, 20},
    };
    // A fresh control per case, so each starts from 30 and 30. For "up and right", 18 pixels right
    // add 5 degrees of declination and 36 up take 10 from the inclination: 35 and 20.
    for (const Case& c : cases) {
        CChart3DPreview preview;
        Press(preview, {100, 100});
        EXPECT_EQ(preview.DragLast, QPoint(100, 100)) << c.what;
        // In two moves: each turns from the point before.
        Move(preview, (QPoint(100, 100) + c.to) / 2, Qt::LeftButton);
        // The first move stopped halfway. Were this one measured from the press point again,
        // "right" would turn 5 + 10 degrees instead of 10.
        Move(preview, c.to, Qt::LeftButton);
        EXPECT_NEAR(preview.Declination, c.declination, 1e-4) << c.what;
        EXPECT_NEAR(preview.Inclination, c.inclination, 1e-4) << c.what;
        Release(preview, c.to);
        EXPECT_EQ(preview.DragLast, QPoint(0, 0)) << c.what;
        // Moving after the release turns nothing.
        Move(preview, {0, 0}, Qt::NoButton);
        EXPECT_NEAR(preview.Declination, c.declination, 1e-4) << c.what;
    }
}

TEST(Chart3DPreview, WheelStepsZoomByOnePointTwoEach)
{
    // Zoom starts at 0.8 and 1.2 cubed is 1.728, so three steps give 1.3824 or about 0.463. A
    // sideways wheel has no vertical angle and changes nothing.
    struct Case {
        const char* what;
        QPoint angle;
        double factor;
    } cases[] = {
        {"three steps away", {0, 120}, 1.728},
        {"three steps toward", {0, -120}, 1 / 1.728},
        {"sideways", {120, 0}, 1.0},
    };
    for (const Case& c : cases) {
        CChart3DPreview preview;
        for (int i = 0; i < 3; ++i)
            Wheel(preview, c.angle);
        EXPECT_NEAR(preview.Zoom, 0.8 * c.factor, 1e-5) << c.what;
    }
}

TEST(Chart3DPreview, DistancesFollowTheScaledDiagonal)
{
    CChart3DPreview preview;
    EXPECT_EQ(preview.Box(), D3DBox(1, 0, 1, 0, 1, 0)) << "the unit box without a layer";
    // Near, far and eye distance are 1, 8.5 and 2 times the diagonal.
    EXPECT_NEAR(preview.NearDistance, kRoot3, 1e-12);
    EXPECT_NEAR(preview.FarDistance, 8.5 * kRoot3, 1e-12);
    EXPECT_NEAR(preview.EyeDistance, 2 * kRoot3, 1e-12);

    // Set before SetExtent, because assigning the field alone works out no distances. The scaled
    // sides give a diagonal of about 514.2.
    preview.ZScale = 4;
    preview.SetExtent(D3DBox(300, 0, 400, 0, 10, -20)); // 300, 400, 30 x 4 = 120
    const double d = std::sqrt(300.0 * 300 + 400.0 * 400 + 120.0 * 120);
    EXPECT_NEAR(preview.NearDistance, d, d * 1e-6);
    EXPECT_NEAR(preview.FarDistance, 8.5 * d, d * 1e-5);
    EXPECT_NEAR(preview.EyeDistance, 2 * d, d * 1e-5);
}

TEST(Chart3DPreview, OwnsTheLayerItShowsAndHandsBackTheOneBefore)
{
    // Declared outside the inner block, because the second layer writes its flag when the preview
    // is destroyed at the end of that block.
    bool firstGone = false, secondGone = false;
    {
        CChart3DPreview preview;
        EXPECT_EQ(preview.SetPreviewLayer(nullptr), nullptr);
        EXPECT_EQ(preview.PreviewLayer(), nullptr);
        preview.SetPreviewLayer(std::make_unique<WatchedLayer>(firstGone, D3DBox(1, 0, 1, 0, 1, 0)));
        // Ownership of the old layer comes back with the call. Holding it here keeps the layer
        // alive until the reset, which tells replacing from deleting.
        std::unique_ptr<C3DLayer> before =
            preview.SetPreviewLayer(std::make_unique<WatchedLayer>(secondGone, D3DBox(50, 10, 60, 20, 7, 3)));
        ASSERT_NE(before, nullptr);
        EXPECT_FALSE(firstGone) << "the dialog decides about the replaced layer";
        before.reset();
        EXPECT_TRUE(firstGone);
        EXPECT_EQ(preview.Box(), D3DBox(50, 10, 60, 20, 7, 3));
        // Rebuilt in place: the box follows the layer.
        preview.PreviewLayer()->Extent = D3DBox(90, 10, 60, 20, 7, 3);
        // Assigning Extent does not tell the control anything; this call makes it take the box
        // again from the same layer object.
        preview.RefreshPreviewLayer();
        EXPECT_EQ(preview.Box().maxX, 90);
        EXPECT_FALSE(secondGone);
    }
    EXPECT_TRUE(secondGone) << "the control deletes the layer it shows";
}

TEST(Chart3DPreview, PlacedPreviewTakesTheLookOfTheShownMap)
{
    // The source fills in the three scales and the light, and returns true when there is a look to
    // take.
    CChart3DPreview::SetViewLookSource([](PreviewLook& look) {
        look = {2, 3, 5, 0.4f};
        return true;
    });
    QFrame frame;
    // No matching delete is needed: PlaceOn makes the frame its parent, and a Qt parent deletes
    // its children.
    auto* preview = new CChart3DPreview;
    preview->PlaceOn(&frame);
    // Cleared before the checks, so the values that follow must have been taken while placing. The
    // second preview below has to find no source.
    CChart3DPreview::SetViewLookSource({});
    EXPECT_EQ(preview->XScale, 2);
    EXPECT_EQ(preview->YScale, 3);
    EXPECT_EQ(preview->ZScale, 5);
    EXPECT_FLOAT_EQ(preview->Light, 0.4f);
    // The unit box scaled by 2, 3 and 5 has a diagonal of root 38, about 6.164.
    EXPECT_NEAR(preview->NearDistance, std::sqrt(4.0 + 9 + 25), 1e-6) << "distances in the map's scales";

    QFrame plain;
    auto* other = new CChart3DPreview;
    other->PlaceOn(&plain);
    EXPECT_EQ(other->ZScale, 1) << "no map shown: defaults";
}

TEST(Chart3DPreview, AxisPassShowsTicksAndHidesLabelsWhenZoomedFarOut)
{
    // The sizes fit 20 and 10 times the zoom, rounded and held between 1 and 28: 0.8 gives 16 and
    // 8, while 3.0 gives 60 and 30, both cut to 28. Labels are gone at 0.1 and back at 0.11,
    // although the sizes are the same.
    struct Case {
        float zoom;
        int titlePixels, labelPixels;
        bool labels;
    } cases[] = {
        {0.8f, 16, 8, true},
        {0.05f, 1, 1, false},
        {0.1f, 2, 1, false},
        {0.11f, 2, 1, true},
        {3.0f, 28, 28, true},
    };
    const D3DBox unit(1, 0, 1, 0, 1, 0);
    for (const Case& c : cases) {
        const PreviewAxesLayout layout = ComputePreviewAxes(unit, c.zoom);
        EXPECT_EQ(layout.titlePixels, c.titlePixels) << c.zoom;
        EXPECT_EQ(layout.labelPixels, c.labelPixels) << c.zoom;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FALSE(layout.ticks[size_t(axis)].empty()) << c.zoom << " axis " << axis;
            for (double v : layout.ticks[size_t(axis)]) {
                // Ticks lie strictly inside the box, none on its ends.
                EXPECT_GT(v, 0.0);
                EXPECT_LT(v, 1.0);
            }
            // Either one label for each tick or none at all; the ticks stay when the labels go.
            EXPECT_EQ(layout.labels[size_t(axis)].size(),
                      c.labels ? qsizetype(layout.ticks[size_t(axis)].size()) : 0)
                << c.zoom << " axis " << axis;
        }
    }
    const PreviewAxesLayout far = ComputePreviewAxes(D3DBox(512400, 512300, 3500300, 3500000, 50, -150), 0.8f);
    EXPECT_EQ(far.local, D3DBox(100, 0, 300, 0, 200, 0)) << "drawn relative to the minimum corner";
    // Y is the longest side here, so the tick length is 300 / 60 = 5.
    EXPECT_NEAR(far.tickLength, 300.0 / 60, 1e-9);
    ASSERT_FALSE(far.labels[1].isEmpty());
    // The first Y tick is at 100 in the local box; adding the minimum of 3500000 gives the text.
    EXPECT_EQ(far.labels[1].front(), QStringLiteral("3500100")) << "labels carry the world values";
}

} // namespace chart3d_preview_tests
