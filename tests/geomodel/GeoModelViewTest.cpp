// The 2-D model view: fit, wheel bursts, pan and drag zoom, scroll bars,
// the status text and the drawing only on change.
#include "GeoModelViewTestLayer.h"

#include "geomodel/CGeoModelDoc.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace zr::geomodel;
using zr::strata::Point3d;

namespace geoviewtest {

// Drives a plan view with synthetic mouse, wheel and scroll-bar input and checks what reaches the
// layer's origin and scale, the document's modified flag and the count of layer drawings. The
// fixture ties document, layer and view together, and the test layer's plain mapping lets the
// expected numbers be worked out by hand. Cases that count drawings first call Settle, so that a
// paint still due is not charged to the input under test. Gestures may only preview while they
// run; the layer changes when they are committed by a release or by the wheel timer.
void SetClientSize(CGeoModelView& view, int w, int h)
{
    // The first size is only provisional: it leaves room for frame and scroll bars, so that their
    // share can be measured as the view's size less the viewport's. If that share were 17 by 17,
    // asking for 400 x 300 would resize the view to 417 x 317.
    view.resize(w + 40, h + 40);
    // Layouts normally run from a posted event. Activating here makes the viewport's size current
    // before it is read on the next line.
    view.layout()->activate();
    const QSize extra = view.size() - view.Viewport()->size();
    view.resize(w + extra.width(), h + extra.height());
    view.layout()->activate();
}

void SendWheel(QWidget* w, int delta)
{
    // The pointer is off the centre on purpose: a zoom about the pointer would then miss the
    // centre point that the wheel tests check.
    const QPointF at(w->width() / 3.0, w->height() / 4.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Delivered synchronously, so the view has handled the wheel step when this returns.
    QApplication::sendEvent(w, &e);
}

class GeoModelViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<CGeoModelDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        ASSERT_NE(doc->GetModel(), nullptr);
        // The layer is built on the document's model, so OnNewDocument must have made one first.
        layer = std::make_unique<TestLayer>(*doc->GetModel(), zr::strata::kLayerPlan);
        view = std::make_unique<CGeoModelPlanView>();
        view->SetLayer(layer.get());
        view->SetDocument(doc.get());
        SetClientSize(*view, 400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->InitView();
        Settle();
        // Showing and initialising may have touched the document; each test starts from an
        // unmodified one.
        doc->SetModifiedFlag(false);
    }

    // Lets pending paints run; the image is drawn again when it was due.
    void Settle()
    {
        // repaint paints at once instead of queueing an update, so draw counts can be compared
        // right after Settle; processEvents then runs what was posted.
        view->Viewport()->repaint();
        QCoreApplication::processEvents();
    }

    QWidget* vp() const { return view->Viewport(); }

    // Members are destroyed in reverse order: first the view, then the layer it shows, last the
    // document whose model the layer was built on. Keep this order.
    std::unique_ptr<CGeoModelDoc> doc;
    std::unique_ptr<TestLayer> layer;
    std::unique_ptr<CGeoModelPlanView> view;
};

TEST_F(GeoModelViewTest, FitUsesTheInnerRectangleAndCentresTheOtherDirection)
{
    // With a client of 1000 x 600 the inner rectangle is 900 x 540 at (50, 30), a margin of 5 % on
    // each side. The smaller of the two ratios sets the scale: for 1800 x 100 it is 900 / 1800 =
    // 0.5, the left edge goes to 50 - 100 * 0.5 = 0, and the vertical centre 150 gives 300 - 150 *
    // 0.5 = 225.
    SetClientSize(*view, 1000, 600);
    ASSERT_EQ(view->ClientRect().size(), QSize(1000, 600));
    struct Case {
        const char* what;
        QRect rect;
        QPoint origin;
        double scale;
    };
    // Layer origin (0, 0), scale 1 before each fit.
    const Case cases[] = {
        {"the inner rectangle itself", QRect(0, 0, 900, 540), QPoint(50, 30), 1.0},
        {"wider: fitted by width, centred vertically", QRect(100, 100, 1800, 100), QPoint(0, 225), 0.5},
        {"taller: fitted by height, centred horizontally", QRect(0, 0, 100, 1080), QPoint(475, 30), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fit starts from the current origin and scale, so both are put back before each case.
        layer->origin = QPoint(0, 0);
        layer->scale = 1.0;
        doc->SetModifiedFlag(false);
        view->ZoomToRect(c.rect);
        // The 1e-6 guard against empty rectangles may cost the truncated
        // origin one pixel.
        EXPECT_NEAR(layer->origin.x(), c.origin.x(), 1);
        EXPECT_NEAR(layer->origin.y(), c.origin.y(), 1);
        EXPECT_NEAR(layer->scale, c.scale, 1e-6);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(view->RebuildPending());
        // The fitted rectangle's centre lands on the client centre.
        const double cx = layer->origin.x() + (c.rect.left() + c.rect.width() / 2.0) * layer->scale;
        // For the wide case this is 225 + (100 + 50) * 0.5 = 300. The tolerance of 1.5 leaves room
        // for the pixel lost in truncating the origin.
        const double cy = layer->origin.y() + (c.rect.top() + c.rect.height() / 2.0) * layer->scale;
        EXPECT_NEAR(cx, 500, 1.5);
        EXPECT_NEAR(cy, 300, 1.5);
    }
}

TEST_F(GeoModelViewTest, ResetViewFitsAZeroWidthExtentByItsHeight)
{
    SetClientSize(*view, 1000, 600);
    layer->origin = QPoint(0, 0);
    layer->scale = 1.0;
    layer->useFixedExtent = true;
    // A width of 0 gives no ratio, so the height alone decides: 540 / 270 = 2. The origin's x then
    // has to be near 500 - 200 * 2 = 100.
    layer->fixedExtent = QRect(200, 0, 0, 270);
    EXPECT_TRUE(view->OnCommand(kCmdGeoResetView));
    EXPECT_NEAR(layer->scale, 2.0, 1e-6);
    // x = 200 lands on the client centre; the top on the inner top.
    EXPECT_NEAR(layer->origin.x() + 200 * layer->scale, 500, 1.5);
    EXPECT_EQ(layer->origin.y(), 30);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(GeoModelViewTest, FitOfAnExtentWithoutWidthAndHeightChangesNothing)
{
    layer->origin = QPoint(7, 9);
    layer->scale = 3.0;
    layer->useFixedExtent = true;
    // Neither direction yields a scale here, so the fit must leave origin, scale and the modified
    // flag alone.
    layer->fixedExtent = QRect(20, 20, 0, 0);
    view->OnResetView();
    EXPECT_EQ(layer->origin, QPoint(7, 9));
    EXPECT_EQ(layer->scale, 3.0);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(GeoModelViewTest, AWheelBurstCommitsOneZoomAboutTheCentre)
{
    struct Case {
        const char* what;
        std::vector<int> deltas;
        double scale;
    };
    // Each event multiplies the factor by 1.2 or divides by it according to the sign of its delta;
    // the size does not count. So 15 gives 1.2, three steps give 1.2 * 1.2 * 1.2 = 1.728, and -120
    // with -240 gives 1 / 1.44, not three steps back.
    const Case cases[] = {
        {"three notches forward", {120, 120, 120}, 1.728},
        {"one forward, one back", {120, -120}, 1.0},
        {"a small delta is a whole notch", {15}, 1.2},
        {"two back", {-120, -240}, 1.0 / 1.44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer->origin = QPoint(40, 250);
        layer->scale = 1.0;
        Settle();
        doc->SetModifiedFlag(false);
        const QPoint centre(view->ClientRect().width() / 2, view->ClientRect().height() / 2);
        // The model point under the centre is kept to prove the zoom's fixed point. With a 400 x
        // 300 client it is (160, 100), and at scale 1.728 it stays at x = 200 only if the origin
        // moves to about 200 - 160 * 1.728 = -76.
        const Point3d under = layer->ClientToModel(centre);
        const int drawsBefore = layer->draws;
        for (int d : c.deltas) {
            SendWheel(vp(), d);
            Settle(); // previews only: the layer is not drawn
        }
        // Until the timer runs, the burst lives in the view alone: layer scale, drawing count and
        // modified flag are as before.
        EXPECT_TRUE(view->WheelPending());
        EXPECT_EQ(layer->draws, drawsBefore);
        EXPECT_EQ(layer->scale, 1.0);
        EXPECT_FALSE(doc->IsModified());
        // Called directly, so the case does not wait for the interval. One forward and one back
        // ends at scale 1.0, yet it still counts as a commit: the document is modified and the
        // layer drawn again.
        view->OnWheelTimer();
        EXPECT_FALSE(view->WheelPending());
        EXPECT_NEAR(layer->scale, c.scale, 1e-9);
        EXPECT_TRUE(doc->IsModified());
        const QPointF back = layer->ModelToClientF(under);
        EXPECT_NEAR(back.x(), centre.x(), 1.0);
        EXPECT_NEAR(back.y(), centre.y(), 1.0);
        Settle();
        // The whole burst costs one drawing, however many notches it had.
        EXPECT_EQ(layer->draws, drawsBefore + 1);
        EXPECT_EQ(view->WheelFactor(), 1.0);
    }
}

TEST_F(GeoModelViewTest, TheWheelTimerCommitsWithoutFurtherInput)
{
    layer->scale = 1.0;
    SendWheel(vp(), 120);
    SendWheel(vp(), 120);
    ASSERT_TRUE(view->WheelPending());
    // Runs the event loop until the real timer has fired, for at most a second; nothing calls the
    // handler by hand here.
    QTRY_VERIFY_WITH_TIMEOUT(!view->WheelPending(), 1000);
    EXPECT_NEAR(layer->scale, 1.44, 1e-9);
}

TEST_F(GeoModelViewTest, DragZoomNeedsThreePixelsEachWay)
{
    ASSERT_TRUE(view->OnCommand(kCmdGeoDragZoom));
    ASSERT_EQ(view->NavMode(), kNavDragZoom);
    struct Case {
        QPoint from, to;
        bool zooms;
    };
    // Width and height must both reach 3 pixels, whatever the direction of the drag. (100,100) to
    // (102,160) is only 2 wide and is dropped, (98,40) likewise to the left; (103,103) is the
    // smallest that zooms, and (200,150) to (120,90) shows that dragging up and left works too.
    const Case cases[] = {
        {{100, 100}, {102, 160}, false},
        {{100, 100}, {160, 102}, false},
        {{100, 100}, {100, 100}, false},
        {{100, 100}, {98, 40}, false},
        {{100, 100}, {103, 103}, true},
        {{200, 150}, {120, 90}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x() << "," << c.from.y() << " to " << c.to.x() << ","
                                          << c.to.y());
        // The mode was switched on once, before the loop, and has to survive both dropped and
        // completed drags; only the layer and the flag are reset.
        layer->origin = QPoint(10, 200);
        layer->scale = 1.0;
        doc->SetModifiedFlag(false);
        QTest::mousePress(vp(), Qt::LeftButton, {}, c.from);
        QTest::mouseMove(vp(), c.to);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, c.to);
        EXPECT_EQ(doc->IsModified(), c.zooms);
        EXPECT_EQ(layer->scale != 1.0, c.zooms);
        if (!c.zooms)
            EXPECT_EQ(layer->origin, QPoint(10, 200));
    }
}

TEST_F(GeoModelViewTest, PanMovesByTheDragAndNotAtAll)
{
    ASSERT_TRUE(view->OnCommand(kCmdGeoPan));
    struct Case {
        QPoint from, to;
    };
    // Unlike drag zoom there is no threshold: one pixel already pans and marks the document
    // modified. A shift of (30, -20) takes the origin from (10, 200) to (40, 180).
    const Case cases[] = {{{50, 60}, {50, 60}}, {{50, 60}, {80, 40}}, {{50, 60}, {51, 60}}};
    for (const Case& c : cases) {
        const QPoint shift = c.to - c.from;
        SCOPED_TRACE(::testing::Message() << "shift " << shift.x() << "," << shift.y());
        layer->origin = QPoint(10, 200);
        // Runs the drawing that the previous case's release left due; otherwise it would fall into
        // this case's count.
        Settle();
        doc->SetModifiedFlag(false);
        const int draws = layer->draws;
        QTest::mousePress(vp(), Qt::LeftButton, {}, c.from);
        QTest::mouseMove(vp(), c.to);
        Settle(); // the preview shifts the image; no drawing
        EXPECT_EQ(layer->draws, draws);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, c.to);
        EXPECT_EQ(layer->origin, QPoint(10, 200) + shift);
        // A click without movement must not leave the document modified.
        EXPECT_EQ(doc->IsModified(), !shift.isNull());
    }
}

TEST_F(GeoModelViewTest, PanAndDragZoomCommandsToggleWithCheckMarks)
{
    zr::ZrCommandState pan, zoom;
    ASSERT_TRUE(view->OnUpdateCommand(kCmdGeoPan, pan));
    EXPECT_TRUE(pan.checkable);
    EXPECT_FALSE(pan.checked);
    view->OnCommand(kCmdGeoPan);
    view->OnUpdateCommand(kCmdGeoPan, pan);
    EXPECT_TRUE(pan.checked);
    EXPECT_EQ(view->Viewport()->cursor().shape(), Qt::OpenHandCursor);
    // Choosing the other mode switches straight to it.
    view->OnCommand(kCmdGeoDragZoom);
    view->OnUpdateCommand(kCmdGeoPan, pan);
    view->OnUpdateCommand(kCmdGeoDragZoom, zoom);
    EXPECT_FALSE(pan.checked);
    EXPECT_TRUE(zoom.checked);
    // The same command a second time leaves the mode and brings back the arrow cursor.
    view->OnCommand(kCmdGeoDragZoom);
    EXPECT_EQ(view->NavMode(), kNavNone);
    EXPECT_EQ(view->Viewport()->cursor().shape(), Qt::ArrowCursor);
    // Setting an edit mode ends the navigation mode.
    view->OnCommand(kCmdGeoPan);
    view->SetEditMode(kEditRectSelect);
    EXPECT_EQ(view->NavMode(), kNavNone);
}

TEST_F(GeoModelViewTest, StatusTextShowsTheModelPointAndAStarWithoutElevation)
{
    // 90.125 is exact in binary, a true tie, and is expected to go up to 90.13; formatting that
    // rounds ties to even would give 90.12.
    EXPECT_EQ(CGeoModelView::FormatStatusText({1.234, -5.678, 90.125}), "(1.23 , -5.68 , 90.13)");
    EXPECT_EQ(CGeoModelView::FormatStatusText({1, 2, zr::strata::kGeoNullZ}), "(1.00 , 2.00 , *)");

    layer->origin = QPoint(0, 200);
    layer->scale = 2.0;
    QSignalSpy spy(view.get(), &CGeoModelView::statusTextChanged);
    QTest::mouseMove(vp(), QPoint(120, 100));
    ASSERT_FALSE(spy.isEmpty());
    // The mapping gives x = (120 - 0) / 2 = 60 and y = (200 - 100) / 2 = 50, as model y runs
    // upwards. The layer still has the null elevation, hence the star.
    EXPECT_EQ(spy.last().at(0).toString(), "(60.00 , 50.00 , *)");
    EXPECT_TRUE(view->StatusText().endsWith(", *)"));
    layer->z = 12.5;
    // Another move is sent so that the text is made anew with the changed elevation; two pixels at
    // scale 2 are one model unit.
    QTest::mouseMove(vp(), QPoint(122, 100));
    EXPECT_EQ(view->StatusText(), "(61.00 , 50.00 , 12.50)");
}

TEST_F(GeoModelViewTest, AxisStripMarksAreRedOverlaysWithoutADrawing)
{
    Settle();
    const int draws = layer->draws;
    // The strip is set by DrawAxis, so it is empty until the layer's axes have been painted once.
    const QRect hs = layer->horzAxisStrip;
    ASSERT_FALSE(hs.isEmpty());
    QTest::mouseMove(vp(), QPoint(200, hs.center().y()));
    Settle();
    const QImage shot = vp()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(200, hs.top() + 2)), QColor(0xFF, 0x14, 0x14));
    // Three pixels beside the pointer's column the strip is still white, so the mark is a thin
    // line and not a filled strip.
    EXPECT_EQ(QColor(shot.pixel(203, hs.top() + 2)), QColor(Qt::white));
    EXPECT_EQ(layer->draws, draws);
}

TEST_F(GeoModelViewTest, ScrollBarsFollowTheExtentTable)
{
    const int w = view->ClientRect().width(), h = view->ClientRect().height();
    struct Case {
        const char* what;
        QRect extent;
        QSize sizes;
        int hpos, vpos;
        bool hOn, vOn;
    };
    // A direction in which the extent exceeds the client takes the extent as its size and minus
    // its left or top as its position. A direction that fits takes the client plus 200, position 0
    // and a disabled bar. For "wider only" that is width w + 200 at 100, but height h + 200 at 0.
    const Case cases[] = {
        {"wider and taller", QRect(-100, -50, w + 200, h + 100), QSize(w + 200, h + 100), 100, 50, true, true},
        {"wider only", QRect(-100, 10, w + 200, 50), QSize(w + 200, h + 200), 100, 0, true, false},
        {"taller only", QRect(10, -60, 50, h + 200), QSize(w + 200, h + 200), 0, 60, false, true},
        {"inside", QRect(10, 10, 50, 50), QSize(w + 200, h + 200), 0, 0, false, false},
    };
    layer->useFixedExtent = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer->fixedExtent = c.extent;
        view->UpdateScrollBars();
        EXPECT_EQ(view->ScrollSizes(), c.sizes);
        EXPECT_EQ(view->HorizontalBar()->value(), c.hpos);
        EXPECT_EQ(view->VerticalBar()->value(), c.vpos);
        EXPECT_EQ(view->HorizontalBar()->isEnabled(), c.hOn);
        EXPECT_EQ(view->VerticalBar()->isEnabled(), c.vOn);
        EXPECT_EQ(view->HorizontalBar()->pageStep(), w);
        // Range and page together make up the size: with w = 400 and a size of 600 the maximum is
        // 200, even for a disabled bar.
        EXPECT_EQ(view->HorizontalBar()->maximum(), std::max(0, c.sizes.width() - w));
    }
}

QPoint ThumbCentre(QScrollBar* bar)
{
    // The style places the thumb from these values, so the option has to mirror the bar's present
    // state. The result is in the bar's own coordinates and holds only until the value changes, so
    // ask again after each move.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar).center();
}

TEST_F(GeoModelViewTest, AScrollBarDragPansByWhatTheBarMoved)
{
    const int w = view->ClientRect().width(), h = view->ClientRect().height();
    layer->useFixedExtent = true;
    // The left edge at -100 gives the value 100, and the width w + 400 a maximum of 400, so the
    // later slider position of 250 is within range.
    layer->fixedExtent = QRect(-100, -50, w + 400, h + 300);
    layer->origin = QPoint(0, 0);
    view->UpdateScrollBars();
    QScrollBar* bar = view->HorizontalBar();
    ASSERT_TRUE(bar->isEnabled());
    ASSERT_EQ(bar->value(), 100);

    // A drag that ends where it began: no move, but modified and drawn again.
    doc->SetModifiedFlag(false);
    int draws = layer->draws;
    QTest::mousePress(bar, Qt::LeftButton, {}, ThumbCentre(bar));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, ThumbCentre(bar));
    EXPECT_EQ(layer->origin, QPoint(0, 0));
    EXPECT_TRUE(doc->IsModified());
    Settle();
    EXPECT_EQ(layer->draws, draws + 1);

    // Moving the thumb by 150: the picture follows on release only.
    draws = layer->draws;
    const QPoint at = ThumbCentre(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    // Stands in for the thumb's movement while the button is down. No mouse move is sent, so the
    // release at the old point leaves the position at 250.
    bar->setSliderPosition(250);
    Settle();
    EXPECT_EQ(layer->origin, QPoint(0, 0));
    EXPECT_EQ(layer->draws, draws);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    // The bar went from 100 to 250, and the picture moves the opposite way: 0 - 150.
    EXPECT_EQ(layer->origin, QPoint(-150, 0));
}

TEST_F(GeoModelViewTest, TheImageIsDrawnOnlyWhenDueAndGrowsWithTheWindow)
{
    Settle();
    const int draws = layer->draws;
    // False only repaints from the stored image; true makes the image due, so the layer is drawn
    // at the next paint.
    view->Redraw(false);
    Settle();
    EXPECT_EQ(layer->draws, draws);
    view->Redraw(true);
    Settle();
    EXPECT_EQ(layer->draws, draws + 1);
    // The test layer's Draw paints nothing and this point lies outside both axis strips, so the
    // image's own background shows.
    EXPECT_EQ(view->OffscreenImage().pixelColor(200, 100), QColor(0xF5, 0xF5, 0xF5));
    SetClientSize(*view, 420, 320);
    Settle();
    EXPECT_EQ(layer->draws, draws + 2);
    // Measured in device-independent units, as the pixel count is larger on a scaled screen.
    EXPECT_GE(view->OffscreenImage().deviceIndependentSize().width(), 420);
}

TEST_F(GeoModelViewTest, TheRubberLineFollowsTheMouseAsAnOverlay)
{
    view->ClearSectionLine();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(30, 40));
    Settle();
    const int draws = layer->draws;
    QTest::mouseMove(vp(), QPoint(130, 40));
    Settle();
    const QImage shot = vp()->grab().toImage();
    // Counts exact matches in 90 columns, keeping 5 pixels away from both ends and clear of the
    // 30-pixel vertical axis strip. More than 20 hits allow for the gaps of a dotted line; row 60
    // is the control that the colour does not occur elsewhere.
    const auto dotted = [&](int y) {
        int n = 0;
        for (int x = 35; x < 125; ++x)
            n += QColor(shot.pixel(x, y)) == QColor(0x64, 0x64, 0x64);
        return n;
    };
    EXPECT_GT(dotted(40), 20);
    EXPECT_EQ(dotted(60), 0);
    EXPECT_EQ(layer->draws, draws);
}

TEST_F(GeoModelViewTest, AViewOutlivingItsDocumentDrawsAndChangesNothing)
{
    // Pan mode and a pending wheel zoom are both left active, so that detaching has something to
    // drop and the later press takes the pan path.
    ASSERT_TRUE(view->OnCommand(kCmdGeoPan));
    SendWheel(vp(), 120);
    ASSERT_TRUE(view->WheelPending());
    // The view is detached while the document still exists; this also has to cancel the pending
    // zoom and let go of the layer.
    view->SetDocument(nullptr);
    doc.reset();
    EXPECT_FALSE(view->WheelPending());
    EXPECT_EQ(view->GetLayer(), nullptr);
    view->OnWheelTimer();
    view->OnResetView();
    QTest::mousePress(vp(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, QPoint(60, 40));
    view->Redraw(true);
    Settle();
    // Without a document the viewport is plain white, not the grey background of the stored image.
    EXPECT_EQ(vp()->grab().toImage().pixelColor(100, 100), QColor(Qt::white));
}

} // namespace geoviewtest
