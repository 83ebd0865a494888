// The map view: renders only on change, in the background with cancel, and
// moves the page exactly as the navigation arithmetic says for every gesture
// and scope.
#include "map/view/CDlgMapView.h"
#include "map/view/CDlgSetXAndYScaling.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"

#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/PaperTables.h"
#include "map/model/RowBandDraw.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWheelEvent>

#include <atomic>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <set>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::MapDrawContext;

namespace map_view_tests {

// A layer that fills its box blue; a slow one keeps drawing (reporting its
// progress) until it is cancelled or a long time has passed.
class ViewTestGroup : public CBaseGroup {
public:
    // Plain members, unlike the atomics below: a worker reads them while it draws, so tests write
    // them before the first render or inside a MapEditScope, when no drawing runs.
    D2DBox box;
    QColor colour = Qt::blue;
    // Read once per draw, right after the fill. Clearing it during a slow draw does not end that
    // draw; it makes the next one quick.
    std::atomic<bool> slow{false};
    // True just while the slow loop below runs. Tests poll it to know that a worker is inside the
    // layer, and check it is false to know the worker has left.
    std::atomic<bool> drawing{false};
    // Counts calls on entry, so a cancelled draw counts too, unlike the view's RenderCount, which
    // goes up for pictures that are shown.
    std::atomic<int> draws{0};

    // Answers in two ways: with a buffer it copies the box there and returns the buffer; with null
    // it returns a pointer to the member itself, which lives as long as the group.
    D2DBox* GetDataExtent(D2DBox* out) override
    {
        if (out) {
            *out = box;
            return out;
        }
        return &box;
    }

    bool DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int) override
    {
        ++draws;
        // Map y grows upwards and device y downwards, so (xmin, ymax) is the top left corner on
        // screen and (xmax, ymin) the bottom right.
        const QPoint a = ctx->MapToDevice(D2DPoint(box.xmin, box.ymax));
        const QPoint b = ctx->MapToDevice(D2DPoint(box.xmax, box.ymin));
        // The fill comes before the slow loop, so the box is painted whether the draw then
        // finishes or is cancelled; normalized() keeps the rectangle valid if the corners come out
        // swapped.
        g->fillRect(QRect(a, b).normalized(), colour);
        if (!slow)
            return true;
        drawing = true;
        QElapsedTimer t;
        t.start();
        // The 20 second cap ends the loop even if no cancel arrives. The tests allow 5 seconds for
        // a stop, so a draw that merely ran to its cap cannot pass as a cancelled one.
        for (qint64 i = 0; t.elapsed() < 20000; ++i) {
            // The total of 2^40 steps is out of reach: at 200 microseconds or more a step, 20
            // seconds give at most 100000 steps. The progress therefore never looks complete, and
            // a false answer is the request to stop.
            if (!zr::model::DrawProgressStep(ctx, i, qint64(1) << 40)) {
                // Cleared before returning, so that whoever waits for this draw to end finds the
                // flag already down.
                drawing = false;
                return false;
            }
            QThread::usleep(200);
        }
        drawing = false;
        return true;
    }
};

// Map (0..1000, 0..800) on the page rectangle (1..11, 1..9) cm: 100 map
// units per centimetre.
std::unique_ptr<ZrBasemap> MakeViewPage(ViewTestGroup** group)
{
    auto page = test::MakeTestPage(model::D2DBox(0, 1000, 0, 800), model::D2DBox(1, 11, 1, 9), 100, 10000);
    auto g = std::make_unique<ViewTestGroup>();
    g->name = QStringLiteral("Box");
    g->SetViewName(QStringLiteral("Data"));
    // The box covers the whole map, so the layer's colour lies under map point (500, 400), the
    // pixel that many tests sample.
    g->box = D2DBox(0, 1000, 0, 800);
    *group = g.get();
    // The raw pointer was handed out before the move. The page owns the group from here on, and
    // the caller's pointer is good only while the page keeps it.
    page->AddGroup(std::move(g));
    return page;
}

// Holds one document with its view. Members are destroyed in reverse order, so the view goes
// before the document, and swapping the two would break that. The group pointer owns nothing and
// keeps naming the first page's layer even after the document gets another page.
struct ViewHarness {
    std::unique_ptr<CMapDoc> doc; // outlives the view, which may still draw its page
    std::unique_ptr<CDlgMapView> view;
    ViewTestGroup* group = nullptr;

    // Looked up afresh on each call, so it follows a page replaced through SetBasemap; a stored
    // pointer would stay with the old one.
    MapDrawContext* dc() const { return doc->GetBasemap()->GetDrawContext(); }
    QPoint origin() const { return dc()->GetDeviceOrigin(); }
};

// Builds a view in a known state: page set, document attached, window sized and optionally shown,
// first render finished, modified flag clear. Tests rely on that state when they count one render
// for the opening and read IsModified as the result of their own action.
std::unique_ptr<ViewHarness> MakeView(QSize size = QSize(420, 320), bool shown = true)
{
    auto h = std::make_unique<ViewHarness>();
    h->doc = std::make_unique<CMapDoc>();
    h->doc->OnNewDocument();
    h->doc->SetBasemap(MakeViewPage(&h->group));
    h->view = std::make_unique<CDlgMapView>();
    h->view->SetDocument(h->doc.get());
    h->view->resize(size);
    if (shown) {
        h->view->show();
        // EXPECT and not ASSERT: gtest's fatal assertions return without a value, so they do not
        // compile in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(h->view.get()));
    }
    h->view->OnInitialUpdate();
    EXPECT_TRUE(h->view->WaitForIdle(10000));
    // Cleared last, after the opening has run, so that nothing the setup did can show up in a
    // test's IsModified check.
    h->doc->SetModifiedFlag(false);
    return h;
}

// Calls the view's handlers directly instead of posting Qt events, so the points are taken as
// given. The move half way gives a tool an intermediate step to preview: from (100, 100) to (130,
// 88) it passes (115, 94) first.
void Drag(CDlgMapView& v, QPoint from, QPoint to)
{
    v.HandleMousePress(from, Qt::LeftButton);
    v.HandleMouseMove((from + to) / 2, Qt::LeftButton);
    v.HandleMouseMove(to, Qt::LeftButton);
    v.HandleMouseRelease(to, Qt::LeftButton);
}

// Goes through the widget's real event path, unlike HandleWheel, and sendEvent returns only after
// the event is handled. In Qt's units a delta of 120 is one notch of a common mouse wheel.
void SendWheel(QWidget* w, int delta)
{
    const QPointF at(w->width() / 3.0, w->height() / 4.0); // not the centre: the centre is the anchor
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The settings that tests change through static calls belong to the process and not to a view, so
// TearDown puts them back after each test, including one that stopped at a failed ASSERT.
class MapView : public ::testing::Test {
protected:
    void SetUp() override { ZrUiScript::SetScripted(true); }
    void TearDown() override
    {
        // Several tests set -1 to force background rendering; without the reset, tests after them
        // would run that way too.
        CDlgMapView::SetInlineRenderLimitMs(15.0);
        // The busy test's hooks capture its local variables by reference, so they must not stay
        // installed for the next test.
        ZrDocument::SetBusyHooks({}, {});
        ZrModalDialog::SetRunner({});
        ZrUiScript::SetScripted(false);
    }
};

TEST_F(MapView, OpeningRendersOnceAndRepaintsRenderNothing)
{
    // The opening counts as one render. After that the test tells apart a repaint and
    // RefreshView(false), which reuse the cached image, and RefreshView(true), which declares a
    // change and must render again.
    auto h = MakeView();
    EXPECT_EQ(h->view->RenderCount(), 1);
    const QImage image = h->view->CachedImage();
    ASSERT_FALSE(image.isNull());
    // The page shows: the layer's blue lies under the page centre.
    const QPoint centre = h->dc()->MapToDevice(D2DPoint(500, 400));
    // MapToDevice gives logical pixels while the image may hold more of them on a high-density
    // screen, hence the factor: at a ratio of 2, logical (200, 150) is read at image pixel (400,
    // 300).
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(Qt::blue));

    for (int i = 0; i < 3; ++i) {
        h->view->Viewport()->repaint();
        h->view->RefreshView(false);
        ASSERT_TRUE(h->view->WaitForIdle(5000));
    }
    EXPECT_EQ(h->view->RenderCount(), 1);
    EXPECT_FALSE(h->doc->IsModified());

    // A change does render, once.
    h->view->RefreshView(true);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->view->RenderCount(), 2);
}

TEST_F(MapView, GrowingTheWindowRendersShrinkingDoesNot)
{
    // Starts at 300 x 200. The cached image still covers a window of 260 x 180, so shrinking needs
    // no render, but it cannot cover 500 x 400, so growing needs exactly one.
    auto h = MakeView(QSize(300, 200));
    h->view->resize(260, 180);
    QApplication::processEvents();
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->view->RenderCount(), 1);
    h->view->resize(500, 400);
    QApplication::processEvents();
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->view->RenderCount(), 2);
    EXPECT_GE(h->view->CachedImage().deviceIndependentSize().width(), h->view->Viewport()->width());
}

TEST_F(MapView, WheelBurstZoomsOnceAboutTheClientCentre)
{
    auto h = MakeView();
    const double zoom = h->dc()->GetZoom();
    const QPoint c = model::nav::ClientCentre(h->view->ClientRect());
    // Remembers which page point lies under the window's centre. The wheel is turned elsewhere, so
    // this point returning to the centre shows that the pointer position is not the anchor.
    const D2DPoint underCentre = h->dc()->DeviceToPage(c);
    // Created after the opening, so the count at the end holds the burst's commit alone.
    QSignalSpy committed(h->view.get(), &CDlgMapView::transformChanged);

    for (int i = 0; i < 3; ++i)
        SendWheel(h->view->Viewport(), 120);
    // The preview is a mapping of the image: nothing moved, nothing rendered.
    EXPECT_TRUE(h->view->WheelPreviewRunning());
    // The page's own zoom stays untouched during the burst; only the pending factor grows.
    EXPECT_DOUBLE_EQ(h->dc()->GetZoom(), zoom);
    // One notch multiplies by 1.2, so three give 1.2 x 1.2 x 1.2 = 1.728.
    EXPECT_NEAR(h->view->PendingZoomFactor(), 1.728, 1e-12);
    h->view->Viewport()->repaint();
    EXPECT_EQ(h->view->RenderCount(), 1);

    // Nothing flushes the burst here. Running the event loop is enough for the view to end the
    // preview and commit by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h->view->WheelPreviewRunning(); }, 5000));
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_NEAR(h->dc()->GetZoom() / zoom, 1.728, 1e-9);
    // The device origin is in whole pixels, so the anchor may come back up to one pixel off in
    // each direction.
    const QPoint back = h->dc()->PageToDevice(underCentre);
    EXPECT_LE(std::abs(back.x() - c.x()), 1);
    EXPECT_LE(std::abs(back.y() - c.y()), 1);
    // Two renders are the opening and the one commit; a view that committed each notch would give
    // more renders and more signals.
    EXPECT_EQ(h->view->RenderCount(), 2);
    EXPECT_EQ(committed.count(), 1);
    EXPECT_TRUE(h->doc->IsModified());
}

TEST_F(MapView, WheelForwardAndBackMarksModifiedWithoutMoving)
{
    // One notch in and one out multiply to 1.2 / 1.2 = 1, so the page stays put, yet the gesture
    // is still committed and marks the document. FlushWheel commits at once instead of waiting for
    // the burst to run out.
    auto h = MakeView();
    const QPoint origin = h->origin();
    const double zoom = h->dc()->GetZoom();
    h->view->HandleWheel(120);
    h->view->HandleWheel(-120);
    h->view->FlushWheel();
    EXPECT_NEAR(h->dc()->GetZoom(), zoom, zoom * 1e-12);
    EXPECT_LE((h->origin() - origin).manhattanLength(), 1);
    EXPECT_TRUE(h->doc->IsModified());
}

TEST_F(MapView, PanMovesTheWindowsOfTheScope)
{
    // Each row says whether the dragged window itself and the other shown windows should follow
    // the drag under that scope.
    struct Case {
        MapOperateScope scope;
        bool currentMoves;
        bool othersMove;
    };
    const Case cases[] = {
        {MapOperateScope::Current, true, false},
        {MapOperateScope::All, true, true},
        {MapOperateScope::Other, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.scope));
        // Four views live at once in one case: the dragged one, two more that are shown, and one
        // never shown. Their sizes differ, yet the expected shift is the same number of pixels in
        // each.
        auto a = MakeView();
        auto b = MakeView(QSize(300, 240));
        auto other = MakeView(QSize(360, 200));
        auto hidden = MakeView(QSize(300, 200), false);
        // The order matters: index 0 is the dragged view, 1 and 2 the shown others and 3 the
        // hidden one, and the origins in "before" follow the same order.
        std::vector<ViewHarness*> all{a.get(), b.get(), other.get(), hidden.get()};
        std::vector<QPoint> before;
        for (ViewHarness* h : all)
            before.push_back(h->origin());
        const int rendersOfA = a->view->RenderCount();

        a->view->SetScope(c.scope);
        a->view->SetOperation(MapViewOperation::Pan);
        // The drag runs from (100, 100) to (130, 88), so every page that takes part must shift by
        // exactly (30, -12).
        Drag(*a->view, QPoint(100, 100), QPoint(130, 88));
        for (ViewHarness* h : all)
            ASSERT_TRUE(h->view->WaitForIdle(5000));

        const QPoint moved(30, -12);
        EXPECT_EQ(a->origin() - before[0], c.currentMoves ? moved : QPoint());
        EXPECT_EQ(a->doc->IsModified(), c.currentMoves);
        // With the scope Other the dragged window keeps its place, so its picture is still right
        // and no render is due.
        EXPECT_EQ(a->view->RenderCount(), rendersOfA + (c.currentMoves ? 1 : 0));
        for (size_t i : {size_t(1), size_t(2)}) {
            EXPECT_EQ(all[i]->origin() - before[i], c.othersMove ? moved : QPoint());
            EXPECT_EQ(all[i]->doc->IsModified(), c.othersMove);
        }
        // A window that is not shown takes no part.
        EXPECT_EQ(hidden->origin(), before[3]);
        EXPECT_FALSE(hidden->doc->IsModified());
    }
}

TEST_F(MapView, MarqueeEitherWayFitsTheSameAndATinyOneDoesNothing)
{
    struct Case {
        QPoint from;
        QPoint to;
        bool fits;
    };
    // The first three rows span one rectangle, x 40 to 200 and y 50 to 130, dragged from different
    // corners. The last two are 2 pixels thin in one direction and must be ignored.
    const Case cases[] = {
        {QPoint(40, 50), QPoint(200, 130), true},
        {QPoint(200, 130), QPoint(40, 50), true},
        {QPoint(200, 50), QPoint(40, 130), true},
        {QPoint(40, 50), QPoint(200, 52), false}, // 2 pixels high
        {QPoint(40, 50), QPoint(42, 130), false}, // 2 pixels wide
    };
    // Holds the result of the first drag that fits. The later directions are compared with it, so
    // the test needs no fit numbers of its own.
    std::optional<std::pair<QPoint, double>> fitted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.x() * 1000 + c.to.y());
        // A new view for each row, since a fit changes the zoom and the next drag would otherwise
        // start from another state.
        auto h = MakeView();
        const QPoint origin = h->origin();
        const double zoom = h->dc()->GetZoom();
        h->view->SetOperation(MapViewOperation::MarqueeZoom);
        Drag(*h->view, c.from, c.to);
        if (!c.fits) {
            EXPECT_EQ(h->origin(), origin);
            // Compared exactly: a marquee that is ignored must not recompute the zoom at all, so
            // not even rounding may show.
            EXPECT_EQ(h->dc()->GetZoom(), zoom);
            EXPECT_FALSE(h->doc->IsModified());
            continue;
        }
        EXPECT_TRUE(h->doc->IsModified());
        EXPECT_GT(h->dc()->GetZoom(), zoom);
        if (!fitted)
            fitted = std::make_pair(h->origin(), h->dc()->GetZoom());
        EXPECT_EQ(h->origin(), fitted->first);
        EXPECT_DOUBLE_EQ(h->dc()->GetZoom(), fitted->second);
        // The tool stays for the next drag.
        EXPECT_EQ(h->view->Operation(), MapViewOperation::MarqueeZoom);
    }
}

TEST_F(MapView, InteractiveZoomFollowsTheHorizontalDrag)
{
    struct Case {
        int dx;
        int dy;
        double factor;
    };
    // The factors fit whole steps of 25 pixels, 1.05 each to the right and 0.95 to the left: 50
    // pixels give 1.05 x 1.05 = 1.1025, -50 give 0.9025, and 74 still count as two steps. The
    // vertical part has no effect, as the row (0, 80) shows.
    const Case cases[] = {{50, 0, 1.1025}, {-50, 0, 0.9025}, {0, 80, 1.0}, {74, -30, 1.1025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        auto h = MakeView();
        const double zoom = h->dc()->GetZoom();
        h->view->SetOperation(MapViewOperation::InteractiveZoom);
        h->view->HandleMousePress(QPoint(150, 150), Qt::LeftButton);
        h->view->HandleMouseMove(QPoint(150 + c.dx, 150 + c.dy), Qt::LeftButton);
        // The move sets just the pending factor. The release applies it to the page and puts it
        // back to 1, so the next gesture starts clean.
        EXPECT_NEAR(h->view->PendingZoomFactor(), c.factor, 1e-12);
        EXPECT_EQ(h->dc()->GetZoom(), zoom); // only previewed
        h->view->HandleMouseRelease(QPoint(150 + c.dx, 150 + c.dy), Qt::LeftButton);
        EXPECT_NEAR(h->dc()->GetZoom() / zoom, c.factor, 1e-9);
        EXPECT_EQ(h->view->PendingZoomFactor(), 1.0);
        // Holds for the row with factor 1.0 too: a finished gesture marks the document even when
        // the zoom comes out the same.
        EXPECT_TRUE(h->doc->IsModified());
    }
}

TEST_F(MapView, ZoomToolsZoomAboutTheCentreWhereverClicked)
{
    auto h = MakeView();
    const QPoint c = model::nav::ClientCentre(h->view->ClientRect());
    const D2DPoint underCentre = h->dc()->DeviceToPage(c);
    const double zoom = h->dc()->GetZoom();
    h->view->SetOperation(MapViewOperation::ZoomIn);
    // Clicks close to a corner, far from the centre, so that zooming about the clicked point would
    // push the remembered page point well off the centre.
    h->view->HandleMousePress(QPoint(3, 4), Qt::LeftButton);
    h->view->HandleMouseRelease(QPoint(3, 4), Qt::LeftButton);
    EXPECT_NEAR(h->dc()->GetZoom() / zoom, 1.2, 1e-12);
    const QPoint back = h->dc()->PageToDevice(underCentre);
    EXPECT_LE((back - c).manhattanLength(), 2);
    h->view->SetOperation(MapViewOperation::ZoomOut);
    // No release follows here, so the zoom must already have happened on the press. It undoes the
    // step before: 1.2 / 1.2 = 1.
    h->view->HandleMousePress(QPoint(400, 300), Qt::LeftButton);
    EXPECT_NEAR(h->dc()->GetZoom() / zoom, 1.0, 1e-12);
}

TEST_F(MapView, ANewPageIsFittedOnceWithoutBecomingModified)
{
    auto h = MakeView(QSize(700, 260));
    const int renders = h->view->RenderCount();
    // Asks for the same fit as FullPage but as a first placement, so it costs one render and
    // leaves the document unmodified, whereas FullPage counts as an edit.
    h->view->FitPageWhenShown();
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->view->RenderCount(), renders + 1);
    const model::ZrRect client = h->view->ClientRect();
    const D2DBox e = *h->doc->GetBasemap()->GetFullExtent(false);
    // Page y grows downwards, so ymin is the top edge. The window is wide and low, so the height
    // limits the fit, and the page ends 5 pixels from the top and from the bottom.
    EXPECT_NEAR(h->dc()->PageToDevice(D2DPoint(e.xmin, e.ymin)).y(), 5, 1);
    EXPECT_NEAR(h->dc()->PageToDevice(D2DPoint(e.xmax, e.ymax)).y(), client.Height() - 5, 2);
    EXPECT_FALSE(h->doc->IsModified()) << "placing a page nobody placed yet is not an edit";

    // Once its picture is shown the page stays where the user sees it.
    const double zoom = h->dc()->GetZoom();
    const QPoint origin = h->origin();
    // The fit is a single event: resizing the window afterwards may render more of the page but
    // must not move or scale it.
    h->view->resize(900, 500);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->dc()->GetZoom(), zoom);
    EXPECT_EQ(h->origin(), origin);
}

TEST_F(MapView, FullPageCentresTheNarrowSideAndScrollSizesCarryTheSlack)
{
    auto h = MakeView(QSize(700, 260));
    h->view->FullPage();
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    const model::ZrRect client = h->view->ClientRect();
    const D2DBox e = *h->doc->GetBasemap()->GetFullExtent(false);
    const QPoint a = h->dc()->PageToDevice(D2DPoint(e.xmin, e.ymin));
    const QPoint b = h->dc()->PageToDevice(D2DPoint(e.xmax, e.ymax));
    // Height limits the fit: 5 pixels from the top, the sides balanced.
    EXPECT_NEAR(a.y(), 5, 1);
    EXPECT_NEAR(b.y(), client.Height() - 5, 2);
    // The spare width is halved inside the 5-pixel inset: the page sits 5
    // pixels left of the middle.
    EXPECT_NEAR((client.right - b.x()) - (a.x() - client.left), 10, 2);
    // The same placement asked for by the user is an edit, unlike FitPageWhenShown.
    EXPECT_TRUE(h->doc->IsModified());

    // The page lies inside the window: both bars off, 200 pixels of slack.
    QScrollBar* hb = h->view->HorizontalBar();
    QScrollBar* vb = h->view->VerticalBar();
    EXPECT_FALSE(hb->isEnabled());
    EXPECT_FALSE(vb->isEnabled());
    // The range is set although the bars are disabled, so it has to be checked apart from their
    // enabled state.
    EXPECT_EQ(hb->maximum(), 200);
    EXPECT_EQ(vb->maximum(), 200);

    // Zoomed in, the page overflows: the bars span the union exactly.
    h->view->ApplyNavigation(0, 0, 4.0, model::MapNavigationKind::Zoom);
    const QPoint a2 = h->dc()->PageToDevice(D2DPoint(e.xmin, e.ymin));
    const QPoint b2 = h->dc()->PageToDevice(D2DPoint(e.xmax, e.ymax));
    // The width of the union of page and client area. As an example, a page from x = -300 to 900
    // in a client of 0 to 680 gives a union of 1200, a maximum of 1200 - 680 = 520 and a bar value
    // of 300.
    const int w = std::max(b2.x(), client.right) - std::min(a2.x(), client.left);
    const int hh = std::max(b2.y(), client.bottom) - std::min(a2.y(), client.top);
    EXPECT_TRUE(hb->isEnabled());
    EXPECT_TRUE(vb->isEnabled());
    EXPECT_EQ(hb->maximum(), w - client.Width());
    EXPECT_EQ(vb->maximum(), hh - client.Height());
    // The value is how far the window's left edge lies inside the union; it is 0 when the page
    // does not reach past that edge.
    EXPECT_EQ(hb->value(), client.left - std::min(a2.x(), client.left));
}

TEST_F(MapView, ScrollBarStepsAndThumbPanThePage)
{
    auto h = MakeView();
    // Four times the zoom makes the page wider than the window; otherwise the bar would be
    // disabled and could not be stepped.
    h->view->ApplyNavigation(0, 0, 4.0, model::MapNavigationKind::Zoom);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    QScrollBar* hb = h->view->HorizontalBar();
    ASSERT_TRUE(hb->isEnabled());
    h->doc->SetModifiedFlag(false);

    const QPoint origin = h->origin();
    const int step = hb->singleStep();
    hb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Scrolling right shows more of the page's right side, so the page itself moves left and the
    // origin's x falls by one step.
    EXPECT_EQ(h->origin() - origin, QPoint(-step, 0));
    EXPECT_TRUE(h->doc->IsModified());

    // The thumb only previews while it moves and pans on release, even
    // when a render finishes meanwhile.
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    h->view->RefreshView(true);
    const QPoint beforeThumb = h->origin();
    // Read after the refresh is requested but before any waiting, so the picture of that refresh
    // is the one extra render expected below.
    const int renders = h->view->RenderCount();
    // Acts as the user holding the thumb: while the slider is down, position changes are a
    // preview. Letting go further down commits the whole 37 pixels in one pan.
    hb->setSliderDown(true);
    hb->setSliderPosition(hb->value() + 37);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->origin(), beforeThumb);
    EXPECT_EQ(h->view->RenderCount(), renders + 1); // the refresh, not the thumb
    hb->setSliderDown(false);
    EXPECT_EQ(h->origin() - beforeThumb, QPoint(-37, 0));
}

TEST_F(MapView, EditWaitsForTheRunningRenderAndRendersOnceAfter)
{
    CDlgMapView::SetInlineRenderLimitMs(-1.0); // always in the background
    auto h = MakeView();
    const int renders = h->view->RenderCount();
    // Set only after the opening render is done, so that MakeView does not wait on a slow layer.
    // With background rendering forced, the slow draw runs on a worker and this thread is free to
    // open the edit.
    h->group->slow = true;
    h->view->RefreshView(true);
    // The edit has to begin while the worker is truly inside the layer; otherwise the scope would
    // have nothing to wait for and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->group->drawing.load(); }, 10000));

    QElapsedTimer timer;
    timer.start();
    {
        // The constructor asks the running render to stop and returns once it has, which gives
        // this thread sole use of the page until the closing brace.
        MapEditScope scope(h->doc.get());
        // The scope returned only once the drawing had stopped, long before
        // the slow layer would have finished.
        EXPECT_FALSE(h->group->drawing.load());
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(MapEditScope::IsEditing(h->doc.get()));
        // While the scope lives no render starts.
        h->view->RefreshView(true);
        // Runs the event loop for a while, so that a render wrongly let through by the scope would
        // have time to start and be seen.
        QTest::qWait(50);
        EXPECT_FALSE(h->group->drawing.load());
        // The page is changed while no worker reads it. The refresh requested inside the scope is
        // carried out after it closes, and so draws red and quickly.
        h->group->slow = false;
        h->group->colour = Qt::red;
    }
    EXPECT_FALSE(MapEditScope::IsEditing(h->doc.get()));
    ASSERT_TRUE(h->view->WaitForIdle(10000));
    // The cancelled image was never shown; the edit's was, once.
    EXPECT_EQ(h->view->RenderCount(), renders + 1);
    const QImage image = h->view->CachedImage();
    const QPoint centre = h->dc()->MapToDevice(D2DPoint(500, 400));
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(Qt::red));
}

// A curve layer of one line through the map points given.
std::unique_ptr<CBaseGroup> LineLayer(std::initializer_list<D2DPoint> points)
{
    // Ownership runs upwards: the line goes into the curve as a part, the curve into the layer,
    // and the caller hands the layer to a page.
    auto layer = std::make_unique<CBaseGroup>();
    layer->name = QStringLiteral("Lines");
    layer->SetViewName(QStringLiteral("Data"));
    auto line = std::make_unique<model::D2Polyline>();
    for (const D2DPoint& p : points)
        line->AddPoint(p.x, p.y);
    auto curve = std::make_unique<model::D2CurveFeature>();
    curve->AddPart(std::move(line));
    layer->AddCurve(std::move(curve));
    return layer;
}

// The full extent a navigation uses is kept between changes of the page; an
// edit made after it, by a group's own call or in place inside an edit,
// is what the next navigation and the page's own answer go by.
TEST_F(MapView, EditsAfterANavigationChangeTheFullExtent)
{
    auto h = MakeView(QSize(500, 400));
    ZrBasemap* page = h->doc->GetBasemap();
    CBaseGroup* lines = nullptr;
    {
        MapEditScope scope(h->doc.get());
        h->group->visible = false; // the box would cover the whole map
        // The page takes the layer over and returns a plain pointer to it, which the later edits
        // in this test use.
        lines = page->AddGroup(LineLayer({{100, 100}, {900, 700}}));
    }
    const MapDrawContext& dc = *h->dc();
    const auto expectExtent = [&](double x0, double x1, double y0, double y1, const char* what) {
        // Works out the expected box from map corners. Map y is flipped on the page: for map x 100
        // to 900 and y 100 to 700, at 100 units a centimetre, the page box is x 2 to 10 and y 2 to
        // 8, and map y 700 gives the smaller page y.
        const D2DBox e = *page->GetFullExtent(false);
        const D2DPoint low = dc.MapToPage(D2DPoint(x0, y0));
        const D2DPoint high = dc.MapToPage(D2DPoint(x1, y1));
        EXPECT_DOUBLE_EQ(e.xmin, low.x) << what;
        EXPECT_DOUBLE_EQ(e.xmax, high.x) << what;
        EXPECT_DOUBLE_EQ(e.ymin, high.y) << what;
        EXPECT_DOUBLE_EQ(e.ymax, low.y) << what;
    };
    // Full page fits what the window shows now.
    const auto expectFits = [&](double x0, double x1, double y0, double y1, const char* what) {
        // FullPage is a navigation, so it uses the kept extent. If that were stale, the new
        // geometry would fall outside the window or fill too little of it.
        h->view->FullPage();
        // A failed ASSERT in a lambda leaves just the lambda; the test itself goes on with its
        // next step.
        ASSERT_TRUE(h->view->WaitForIdle(5000));
        const QPoint a = dc.MapToDevice(D2DPoint(x0, y1));
        const QPoint b = dc.MapToDevice(D2DPoint(x1, y0));
        const model::ZrRect client = h->view->ClientRect();
        EXPECT_GE(a.x(), client.left) << what;
        EXPECT_GE(a.y(), client.top) << what;
        EXPECT_LE(b.x(), client.right) << what;
        EXPECT_LE(b.y(), client.bottom) << what;
        // Fitted, not merely inside: one side spans most of the window.
        EXPECT_TRUE(b.x() - a.x() > client.Width() * 0.9 || b.y() - a.y() > client.Height() * 0.9) << what;
    };
    expectExtent(100, 900, 100, 700, "first");
    expectFits(100, 900, 100, 700, "first");

    // A curve added by the group's own call (the pan before it has the
    // extent kept).
    h->view->ApplyNavigation(5, 0, 1.0, model::MapNavigationKind::Pan);
    {
        MapEditScope scope(h->doc.get());
        auto line = std::make_unique<model::D2Polyline>();
        line->AddPoint(300, 200);
        line->AddPoint(1500, 300);
        auto curve = std::make_unique<model::D2CurveFeature>();
        curve->AddPart(std::move(line));
        lines->AddCurve(std::move(curve));
    }
    // The added line runs from x 300 to 1500 and y 200 to 300, so only the right side of the box
    // grows; the other three sides still come from the first line.
    expectExtent(100, 1500, 100, 700, "added");
    expectFits(100, 1500, 100, 700, "added");

    // A vertex moved in place: seen inside the edit already, and after it.
    h->view->ApplyNavigation(0, 5, 1.0, model::MapNavigationKind::Pan);
    {
        MapEditScope scope(h->doc.get());
        // Writes through the vertex pointer, so no call of the group notices the change. The
        // line's stored box has to be marked dirty by hand, or the extent would still start at
        // 100.
        lines->GetCurve(0)->GetVertex(0, 0)->x = -700;
        lines->GetCurve(0)->GetPart(0)->MarkDirty(); // the line's own box
        expectExtent(-700, 1500, 100, 700, "moved, inside the edit");
    }
    expectExtent(-700, 1500, 100, 700, "moved");
    expectFits(-700, 1500, 100, 700, "moved");

    // Moving the layer and deleting a curve go by the group's calls too.
    lines->Offset(0, 1000, true);
    // The shift of 1000 in y turns 100 to 700 into 1100 to 1700 and leaves x alone.
    expectExtent(-700, 1500, 1100, 1700, "offset");
    // Curve 1 is the added one that reached x = 1500. With it gone the first line is left, from
    // the moved vertex at -700 to 900.
    ASSERT_TRUE(lines->DeleteFeature(lines->GetCurve(1)));
    expectExtent(-700, 900, 1100, 1700, "deleted");
}

// A layer big enough to be drawn in bands: solid lines from hairlines to
// broad strokes running across the map and far beyond it (so that they are
// cut), areas with holes and patterns, texts and symbols, at an opacity so
// that overlaps blend.
std::unique_ptr<CBaseGroup> BusyLayer()
{
    auto layer = std::make_unique<CBaseGroup>();
    layer->name = QStringLiteral("Busy");
    layer->SetViewName(QStringLiteral("Data"));
    layer->SetOpacity(200);
    // A fixed seed, so that repeated runs of one build draw the same layer and a failure can be
    // reproduced.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> x(-300.0, 1300.0), y(-300.0, 1100.0), step(-60.0, 60.0);
    const double widths[] = {0.05, 0.2, 0.45, 1.2, 3.0};
    for (int i = 0; i < 2400; ++i) {
        auto line = std::make_unique<model::D2Polyline>();
        double px = x(rng), py = y(rng);
        // Between 2 and 15 points. For each seventh line the x steps are 20 times longer, up to
        // 1200 units, which is more than the map's width of 1000, so such lines cross the window
        // and get cut.
        const int n = 2 + int(rng() % 14);
        for (int k = 0; k < n; ++k, px += step(rng) * (i % 7 == 0 ? 20 : 1), py += step(rng))
            line->AddPoint(px, py);
        auto curve = std::make_unique<model::D2CurveFeature>();
        curve->AddPart(std::move(line));
        curve->lineWidth = widths[rng() % 5];
        curve->color = std::int32_t(rng() % 0xFFFFFF);
        layer->AddCurve(std::move(curve));
    }
    for (int i = 0; i < 40; ++i) {
        auto polygon = std::make_unique<model::D2PolygonFeature>();
        const double cx = x(rng), cy = y(rng), r = 40 + rng() % 200;
        // Polygons with an odd index get a second ring at a third of the radius, which makes the
        // hole; the even ones have the outline alone.
        for (int ring = 0; ring < 1 + i % 2; ++ring) {
            auto part = std::make_unique<model::D2Polyline>();
            const double rr = ring ? r / 3 : r;
            // Seven corners 0.9 radians apart end at 5.4, short of the full turn of about 6.28, so
            // the ring's last point does not repeat its first.
            for (int k = 0; k < 7; ++k)
                part->AddPoint(cx + rr * std::cos(k * 0.9), cy + rr * std::sin(k * 0.9));
            polygon->AddPart(std::move(part));
        }
        polygon->fillColor = std::int32_t(rng() % 0xFFFFFF);
        polygon->lineColor = std::int32_t(rng() % 0xFFFFFF);
        polygon->lineWidth = widths[rng() % 5];
        if (i % 5 == 0)
            polygon->SetFillStyle(int(rng() % 6));
        layer->AddPolygon(std::move(polygon));
    }
    for (int i = 0; i < 30; ++i) {
        auto text = std::make_unique<model::D2AnnoteFeature>();
        text->x = x(rng);
        text->y = y(rng);
        text->SetText(QStringLiteral("%1 nT").arg(i * 7));
        text->size = 2.0 + i % 4;
        text->font.escapement = (i % 3) * 300;
        layer->AddAnnote(std::move(text));
        auto point = std::make_unique<model::D2PointFeature>();
        point->SetPoint(x(rng), y(rng));
        point->symbolCode = -1 - int(rng() % 10);
        point->size = 4.0f;
        layer->AddPoint(std::move(point), nullptr);
    }
    return layer;
}

// Result of comparing two pictures. "first" stays at (-1, -1) while there is no unexplained pixel;
// otherwise it names the first one in row order, for the failure message.
struct BandCompare {
    int differing = 0;
    int unexplained = 0; // differing beyond an edge's shade, see below
    QPoint first{-1, -1};
};

// Pixels of b that differ from a; a difference is explained when every
// channel lies within the range a shows in the 3 x 3 pixels around it (an
// edge a fraction of a pixel away), and unexplained otherwise (a colour a
// has nowhere near, give or take 16 levels where two translucent edges
// meet: a missing, doubled or misplaced feature).
BandCompare CompareImages(const QImage& a, const QImage& b)
{
    // Walks the size of a and reads b at the same positions, so b must be at least as large;
    // expectClose checks that the sizes agree first.
    BandCompare out;
    for (int r = 0; r < a.height(); ++r)
        for (int c = 0; c < a.width(); ++c) {
            const QRgb q = b.pixel(c, r);
            if (a.pixel(c, r) == q)
                continue;
            ++out.differing;
            int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    // Clamping repeats the border pixels, so the 3 x 3 window stays inside the
                    // picture at its edges and corners.
                    const int rr = std::clamp(r + dr, 0, a.height() - 1), cc = std::clamp(c + dc, 0, a.width() - 1);
                    const QRgb p = a.pixel(cc, rr);
                    const int v[3] = {qRed(p), qGreen(p), qBlue(p)};
                    for (int k = 0; k < 3; ++k) {
                        low[k] = std::min(low[k], v[k]);
                        high[k] = std::max(high[k], v[k]);
                    }
                }
            const int w[3] = {qRed(q), qGreen(q), qBlue(q)};
            bool explained = true;
            // Each channel is judged alone. If red runs from 40 to 200 around the pixel in a, then
            // 24 to 216 is accepted in b: 210 is explained and 220 is not.
            for (int k = 0; k < 3; ++k)
                explained = explained && w[k] >= low[k] - 16 && w[k] <= high[k] + 16;
            // The old count is tested before it goes up, so the position is stored for the first
            // unexplained pixel and later ones are just counted.
            if (!explained && out.unexplained++ == 0)
                out.first = QPoint(c, r);
        }
    return out;
}

// A big layer drawn in bands of rows on several threads gives the picture
// of one pass (zoomed so that lines cross the band edges and run off the
// window) but for the shade of a few line edge pixels: the painter outlines
// and steps a line cut at a band's edge from another starting point. A
// render cancelled in the middle of the bands converges to the same banded
// picture, and a layer with a dashed line is drawn in one pass.
TEST_F(MapView, ABandedRenderEqualsTheSinglePass)
{
    CDlgMapView::SetInlineRenderLimitMs(-1.0); // always in the background
    // The thread count belongs to the process, so it is kept here and put back at the end of the
    // test.
    const int threadsBefore = model::RowBandThreads();
    auto h = MakeView(QSize(430, 330));
    CBaseGroup* busy = nullptr;
    {
        MapEditScope scope(h->doc.get());
        h->group->colour = QColor(0xE0, 0xF0, 0xD0); // a backdrop to blend on
        busy = h->doc->GetBasemap()->AddGroup(BusyLayer());
        h->group->drawOrder = 1; // drawn first
        busy->drawOrder = 0;
    }
    ASSERT_TRUE(h->view->WaitForIdle(20000));
    h->view->ApplyNavigation(0, 0, 2.5, model::MapNavigationKind::Zoom);
    h->view->ApplyNavigation(37, -23, 1.0, model::MapNavigationKind::Pan);
    // Draws the same transform from scratch with the given number of threads. Converting to one
    // format makes the later pixel comparisons exact and leaves alpha out of them. The thread
    // count stays set after the call.
    const auto render = [&](int threads) {
        model::SetRowBandThreads(threads);
        h->view->RefreshView(true);
        EXPECT_TRUE(h->view->WaitForIdle(20000));
        return h->view->CachedImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto expectClose = [](const QImage& a, const QImage& b, const char* what) {
        ASSERT_EQ(a.size(), b.size()) << what;
        const BandCompare d = CompareImages(a, b);
        EXPECT_EQ(d.unexplained, 0) << what << ": first at " << d.first.x() << "," << d.first.y();
        // At most about 2 percent of the pixels may differ at all: for a picture of 400 x 300 that
        // means fewer than 2400.
        EXPECT_LT(d.differing, a.width() * a.height() / 50) << what;
    };

    const QImage single = render(1);
    // The counter is compared before and after. Without this check, a layer that was quietly drawn
    // in one pass both times would match itself and the test would pass for nothing.
    const long long bandedBefore = model::RowBandDrawings();
    const QImage banded = render(4);
    EXPECT_GT(model::RowBandDrawings(), bandedBefore) << "the layer was not drawn in bands";
    // Not a blank picture: the layer shows in many colours.
    std::set<QRgb> colours;
    for (int r = 0; r < single.height(); r += 7)
        for (int c = 0; c < single.width(); c += 7)
            colours.insert(single.pixel(c, r));
    // Two equal but empty pictures would also pass, so the sampled pixels must first show more
    // than 50 different colours.
    EXPECT_GT(colours.size(), 50u);
    expectClose(single, banded, "banded");

    // Cancelled while the bands run, then drawn to the end: the banded
    // picture again, to the pixel.
    h->view->RefreshView(true);
    // A short wait that gives the render time to start before the navigation and the second
    // refresh replace it.
    QTest::qWait(3);
    h->view->ApplyNavigation(0, 0, 1.0, model::MapNavigationKind::Pan);
    h->view->RefreshView(true);
    ASSERT_TRUE(h->view->WaitForIdle(20000));
    // Zero difference is required here, unlike against the single pass: four threads are still
    // set, so both pictures are cut into the same bands.
    EXPECT_EQ(CompareImages(banded, h->view->CachedImage().convertToFormat(QImage::Format_RGB32)).differing, 0);

    // One dashed line: the whole layer in one pass, the same picture.
    {
        MapEditScope scope(h->doc.get());
        busy->GetCurve(5)->lineType = -2;
    }
    // A new reference is needed because the dashed line changes the picture. The counter then has
    // to stand still with four threads set, and both pictures, each drawn in one pass, must agree
    // in every pixel.
    const QImage dashedSingle = render(1);
    const long long before = model::RowBandDrawings();
    const QImage dashed = render(4);
    EXPECT_EQ(model::RowBandDrawings(), before);
    EXPECT_EQ(CompareImages(dashedSingle, dashed).differing, 0);
    model::SetRowBandThreads(threadsBefore);
}

TEST_F(MapView, ABusyDocumentHoldsRendersOffUntilItIsFree)
{
    auto h = MakeView();
    const int renders = h->view->RenderCount();
    std::atomic<bool> busy{true};
    // The document's address serves as the key, so the hooks below report busy for this document
    // alone and not for others.
    const void* key = h->doc.get();
    ZrDocument::SetBusyHooks([&](const void* k) { return busy && k == key; },
                             [&](const void* k, QWidget*) { return busy && k == key; });
    h->view->RefreshView(true);
    // Long enough for a held-back render to be tried again; neither the view's count nor the
    // layer's own may move meanwhile.
    QTest::qWait(250);
    EXPECT_EQ(h->view->RenderCount(), renders);
    EXPECT_EQ(h->group->draws.load(), 1); // only the opening's
    busy = false;
    // No second refresh is requested. The view has to remember the one it held back and carry it
    // out once the document is free.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->view->RenderCount() == renders + 1; }, 5000));
}

TEST_F(MapView, NavigationDuringABackgroundRenderConverges)
{
    CDlgMapView::SetInlineRenderLimitMs(-1.0);
    auto h = MakeView();
    h->group->slow = true;
    h->view->RefreshView(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->group->drawing.load(); }, 10000));
    const int renders = h->view->RenderCount();
    // The running draw has already read the flag and keeps looping, so it can end early only by
    // being cancelled. The draw that replaces it sees false and finishes at once.
    h->group->slow = false;
    // The new transform cancels the running job; only the new one is shown.
    h->view->ApplyNavigation(25, 10, 1.0, model::MapNavigationKind::Pan);
    ASSERT_TRUE(h->view->WaitForIdle(10000));
    // One more and not two: the cancelled picture is never counted as shown.
    EXPECT_EQ(h->view->RenderCount(), renders + 1);
    const QPoint centre = h->dc()->MapToDevice(D2DPoint(500, 400));
    const QImage image = h->view->CachedImage();
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(Qt::blue));
}

TEST_F(MapView, ClosingTheViewDuringARenderStopsIt)
{
    CDlgMapView::SetInlineRenderLimitMs(-1.0);
    auto h = MakeView();
    h->group->slow = true;
    h->view->RefreshView(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->group->drawing.load(); }, 10000));
    QElapsedTimer timer;
    timer.start();
    // Destroying the view must cancel the worker and wait for it, because the worker still draws
    // the document's page. The flag is down right after, and the time is far below the layer's 20
    // seconds.
    h->view.reset();
    EXPECT_FALSE(h->group->drawing.load());
    EXPECT_LT(timer.elapsed(), 5000);
    QApplication::processEvents(); // the cancelled job's hand-back finds no view
}

TEST_F(MapView, ANewPageOfTheDocumentIsBoundAndShown)
{
    auto h = MakeView();
    ViewTestGroup* second = nullptr;
    {
        MapEditScope scope(h->doc.get());
        // The document gets another page while the view stays. "second" is the layer to look at
        // from here, since the harness still points at the first page's one.
        h->doc->SetBasemap(MakeViewPage(&second));
        // Set while no render may run: a worker reads the colour.
        second->colour = Qt::green;
    }
    h->view->RefreshView(true);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    // Fetched from the new page. A positive pixel density shows that the view has set up this
    // page's context as well and not just the first one's.
    MapDrawContext* dc = h->doc->GetBasemap()->GetDrawContext();
    EXPECT_GT(dc->GetPixelsPerCmX(), 0.0);
    const QImage image = h->view->CachedImage();
    const QPoint centre = dc->MapToDevice(D2DPoint(500, 400));
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(Qt::green));
}

TEST_F(MapView, APanRenderKeepsWhatItShowsAndMatchesAFullRender)
{
    auto h = MakeView();
    ZrBasemap* page = h->doc->GetBasemap();
    {
        MapEditScope scope(h->doc.get());
        // Antialiased rings across the whole page, and a grid layer.
        auto rings = std::make_unique<CBaseGroup>();
        rings->name = QStringLiteral("Rings");
        rings->SetViewName(QStringLiteral("Data"));
        // The rings grow by 37 units in x and 31 in y, up to 444 x 372 around (500, 400), so they
        // stay on the map of 1000 x 800 and any strip a pan uncovers is likely to cut through
        // curved edges.
        for (int k = 1; k <= 12; ++k) {
            auto curve = std::make_unique<model::D2CurveFeature>();
            auto part = std::make_unique<model::D2Polyline>();
            // Runs to 90 inclusive, so the 91st point falls on the first and closes the ring.
            for (int i = 0; i <= 90; ++i) {
                const double a = i * 2.0 * M_PI / 90.0;
                part->AddPoint(500 + 37.0 * k * std::cos(a), 400 + 31.0 * k * std::sin(a));
            }
            curve->AddPart(std::move(part));
            curve->color = 0x2040C0;
            rings->AddCurve(std::move(curve));
        }
        page->AddGroup(std::move(rings));
        CGrdData grid;
        grid.SetCols(37);
        grid.SetRows(29);
        grid.SetXCellSize(13.0);
        grid.SetYCellSize(11.0);
        grid.SetXllCorner(120.0);
        grid.SetYllCorner(90.0);
        grid.SetNodataValue(-99999.0);
        std::vector<double> values(37 * 29);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = std::sin(double(i % 37) * 0.3) + std::cos(double(i / 37) * 0.2);
        ASSERT_TRUE(grid.SetGrdData(std::move(values)));
        auto image = std::make_unique<CmImage>();
        image->SetGrid(std::move(grid));
        image->SetColorTemplate({0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00});
        auto layer = std::make_unique<model::ZrGrid>();
        layer->name = QStringLiteral("Field");
        layer->SetViewName(QStringLiteral("Data"));
        layer->SetImage(std::move(image));
        page->AddGroup(std::move(layer));
    }
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    h->view->ApplyNavigation(0, 0, 2.3, model::MapNavigationKind::Zoom);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    // The pans add up, each starting from the picture of the one before, and go in different
    // directions, so new strips appear on different sides; the last is just 3 pixels wide.
    for (const QPoint& d : {QPoint(37, -21), QPoint(-90, 55), QPoint(3, 0)}) {
        SCOPED_TRACE(d.x());
        h->view->ApplyNavigation(d.x(), d.y(), 1.0, model::MapNavigationKind::Pan);
        ASSERT_TRUE(h->view->WaitForIdle(5000));
        // Keeps the panned picture before the refresh replaces the view's cache. Both have the
        // same transform, so any difference comes from how the pan reused old pixels.
        const QImage panned = h->view->CachedImage();
        h->view->RefreshView(true); // the same transform drawn from scratch
        ASSERT_TRUE(h->view->WaitForIdle(5000));
        const QImage full = h->view->CachedImage();
        ASSERT_EQ(panned.size(), full.size());
        int differing = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                differing += panned.pixel(x, y) != full.pixel(x, y);
        // No tolerance: a seam between kept and newly drawn pixels, or an edge blended twice,
        // would show up here.
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(MapView, PaperBorderShowsInMapWindowsOnlyAndTurnsWithTheTemplate)
{
    struct Case {
        bool gridWindow;
        int rotation;
        bool drawn;
    };
    for (const Case& c : {Case{false, 0, true}, Case{false, 1, true}, Case{true, 0, false}}) {
        SCOPED_TRACE(c.rotation + (c.gridWindow ? 10 : 0));
        auto h = MakeView(QSize(600, 600));
        ZrBasemap* page = h->doc->GetBasemap();
        {
            // Paper size and template are page data that a render reads, so they are set inside an
            // edit.
            MapEditScope scope(h->doc.get());
            model::ZrPaperSize paper;
            paper.Width = 14.0;
            paper.Height = 12.0;
            page->SetPaperSize(paper);
            model::ZrTemplate tmpl;
            tmpl.Rotation = c.rotation;
            page->SetTemplate(tmpl);
        }
        h->doc->SetGridWindow(c.gridWindow);
        h->view->SetPaperBorderShown(true);
        h->view->FullPage();
        ASSERT_TRUE(h->view->WaitForIdle(5000));
        const QImage image = h->view->CachedImage();
        // Counts pixels of exactly the border's grey, which the blue layer does not produce, so a
        // grid window must give zero.
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                grey += image.pixelColor(x, y) == QColor(0x90, 0x90, 0x90);
        if (!c.drawn) {
            EXPECT_EQ(grey, 0);
            continue;
        }
        EXPECT_GT(grey, 200);
        // A rotation of 1 swaps the sides: paper of 14 x 12 cm becomes 12 wide and 14 high, so the
        // right edge is looked for at x = 12 and half way down at y = 7.
        const double w = c.rotation ? 12.0 : 14.0;
        const double ht = c.rotation ? 14.0 : 12.0;
        // The paper's right edge (inside the rectangle's last column), half way down.
        const QPoint edge = h->dc()->PageToDevice(D2DPoint(w, ht / 2)) - QPoint(1, 0);
        ASSERT_TRUE(image.rect().contains(edge));
        EXPECT_EQ(image.pixelColor(edge), QColor(0x90, 0x90, 0x90));
    }
}

TEST_F(MapView, MarkerShowsOnlyOncePlaced)
{
    auto h = MakeView();
    // Fits the page first, so that map point (-1, -1) falls inside the window, which the check
    // below confirms.
    h->view->FullPage();
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    // Map (-1, -1) lies on this map's client area: "not placed" must still show nothing.
    const QPoint unset = h->dc()->MapToDevice(D2DPoint(-1, -1));
    ASSERT_TRUE(QRect(QPoint(0, 0), h->view->Viewport()->size()).contains(unset + QPoint(0, -5)));
    // grab() paints the viewport as the user sees it, with overlays, while the cached image holds
    // the page alone. Equal pixels where the marker's upper arm would be mean that no marker was
    // drawn.
    QImage shown = h->view->Viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(unset + QPoint(0, -5)), h->view->CachedImage().pixelColor(unset + QPoint(0, -5)));

    h->view->SetMarkerPoint(D2DPoint(500, 400));
    const QPoint m = h->dc()->MapToDevice(D2DPoint(500, 400));
    shown = h->view->Viewport()->grab().toImage();
    // Samples the upper arm 5 pixels above the point, then one pixel beside it, then the centre,
    // which must still show the layer.
    EXPECT_EQ(shown.pixelColor(m + QPoint(0, -5)), QColor(Qt::black)); // the cross
    EXPECT_EQ(shown.pixelColor(m + QPoint(1, -5)), QColor(Qt::white)); // its halo
    EXPECT_EQ(shown.pixelColor(m), QColor(Qt::blue));                  // the empty centre
}

TEST_F(MapView, CursorReadOutNamesTheGridValueUnderThePointer)
{
    auto h = MakeView();
    ZrBasemap* page = h->doc->GetBasemap();
    // A 4 x 2 grid of 100-unit cells at the map's lower-left corner.
    CGrdData grid;
    grid.SetCols(4);
    grid.SetRows(2);
    grid.SetXCellSize(100.0);
    grid.SetYCellSize(100.0);
    grid.SetNodataValue(-99999.0);
    std::vector<double> values(8);
    // The cells hold 1 to 8, all different, so reading a wrong cell gives a wrong number.
    std::iota(values.begin(), values.end(), 1.0);
    ASSERT_TRUE(grid.SetGrdData(std::move(values)));
    auto image = std::make_unique<CmImage>();
    image->SetGrid(std::move(grid));
    // Stays valid after the image moves into the layer, which only passes ownership on, and later
    // supplies the expected value from the same grid.
    const CmImage* raw = image.get();
    {
        MapEditScope scope(h->doc.get());
        auto layer = std::make_unique<model::ZrGrid>();
        layer->name = QStringLiteral("Magnetic");
        layer->SetViewName(QStringLiteral("Data"));
        layer->SetImage(std::move(image));
        page->AddGroup(std::move(layer));
    }
    ASSERT_TRUE(h->view->WaitForIdle(5000));

    QSignalSpy texts(h->view.get(), &CDlgMapView::cursorTextChanged);
    struct Case {
        D2DPoint at;
        bool onGrid;
    };
    for (const Case& c : {Case{D2DPoint(150, 50), true}, Case{D2DPoint(900, 700), false}}) {
        const QPoint p = h->dc()->MapToDevice(c.at);
        // Converted back from the pixel, since a pointer position is a whole pixel: the text shows
        // the map point of that pixel, which can differ slightly from the one asked for.
        const D2DPoint m = h->dc()->DeviceToMap(p);
        h->view->HandleMouseMove(p, Qt::NoButton);
        ASSERT_FALSE(texts.isEmpty());
        const QString text = texts.takeLast().at(0).toString();
        const QString where = QString::asprintf("(%0.2f , %0.2f)m", m.x, m.y);
        const double v = raw->GetGrdZFromXY_Distance(m.x, m.y);
        if (c.onGrid) {
            // Makes sure that the point really hits a cell; otherwise both sides could agree on
            // the "no value" number.
            ASSERT_NE(v, CmImage::kNoValue);
            EXPECT_EQ(text, where + QString::asprintf(" Magnetic z:%0.2f", v));
        } else {
            EXPECT_EQ(text, where + QStringLiteral(" *"));
        }
    }
    // A grid window leaves the unit out.
    h->doc->SetGridWindow(true);
    const QPoint p = h->dc()->MapToDevice(D2DPoint(900, 700));
    const D2DPoint m = h->dc()->DeviceToMap(p);
    EXPECT_EQ(h->view->CursorText(p), QString::asprintf("(%0.2f , %0.2f) *", m.x, m.y));
}

TEST_F(MapView, CommittedNavigationMarksModifiedAndReportsTheTransform)
{
    // Each entry is a different way to navigate. The wheel entry flushes, because its commit would
    // otherwise come only after the burst has run out.
    const std::vector<std::pair<const char*, std::function<void(CDlgMapView&)>>> actions = {
        {"pan", [](CDlgMapView& v) { v.SetOperation(MapViewOperation::Pan); Drag(v, {50, 50}, {80, 60}); }},
        {"zoom in", [](CDlgMapView& v) { v.ZoomIn(); }},
        {"wheel", [](CDlgMapView& v) { v.HandleWheel(120); v.FlushWheel(); }},
        {"full page", [](CDlgMapView& v) { v.FullPage(); }},
        {"command", [](CDlgMapView& v) { v.OnCommand(CDlgMapView::kCmdFullPage); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        auto h = MakeView();
        QSignalSpy committed(h->view.get(), &CDlgMapView::transformChanged);
        act(*h->view);
        EXPECT_TRUE(h->doc->IsModified());
        // At least one signal is asked for, not exactly one, so the same check serves every action
        // in the table.
        EXPECT_GE(committed.count(), 1);
        ASSERT_TRUE(h->view->WaitForIdle(5000));
    }
}

TEST_F(MapView, ToolCommandsToggleAndShowTheirCursor)
{
    auto h = MakeView();
    CDlgMapView& v = *h->view;
    EXPECT_EQ(v.CursorKey(), int(MapSelectMode::Cursor));
    EXPECT_EQ(v.Viewport()->cursor().shape(), Qt::CrossCursor);
    struct Case {
        int command;
        MapViewOperation op;
    };
    for (const Case& c : {Case{CDlgMapView::kCmdPan, MapViewOperation::Pan},
                          Case{CDlgMapView::kCmdZoomIn, MapViewOperation::ZoomIn},
                          Case{CDlgMapView::kCmdMarqueeZoom, MapViewOperation::MarqueeZoom}}) {
        // The command switches the tool on, and the menu state and the cursor have to follow.
        // Sending it again switches the tool off, so each round starts from None.
        ASSERT_TRUE(v.OnCommand(c.command));
        EXPECT_EQ(v.Operation(), c.op);
        ZrCommandState state;
        ASSERT_TRUE(v.OnUpdateCommand(c.command, state));
        EXPECT_TRUE(state.checked);
        EXPECT_EQ(v.CursorKey(), int(c.op));
        ASSERT_TRUE(v.OnCommand(c.command)); // the same tool again: none
        EXPECT_EQ(v.Operation(), MapViewOperation::None);
    }
    v.OnCommand(CDlgMapView::kCmdPan);
    EXPECT_EQ(v.Viewport()->cursor().shape(), Qt::OpenHandCursor);
    // The magnifiers and the marquee are drawn cursors of our own.
    for (int command : {CDlgMapView::kCmdZoomIn, CDlgMapView::kCmdZoomOut, CDlgMapView::kCmdInteractiveZoom,
                        CDlgMapView::kCmdMarqueeZoom}) {
        // Each command here picks another tool than the one active before it, beginning with Pan,
        // so it switches over and does not toggle the tool off.
        v.OnCommand(command);
        const QCursor cursor = v.Viewport()->cursor();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        const QImage pixels = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        // A bitmap cursor could still be blank, so its clearly opaque pixels are counted.
        int opaque = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                opaque += qAlpha(pixels.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 20) << command;
    }
    // A pick mode returns the tools to idle.
    v.SetPickMode(MapPickMode::Polyline);
    EXPECT_EQ(v.Operation(), MapViewOperation::None);
    EXPECT_EQ(v.CursorKey(), kMapCursorPointInput);

    ZrCommandState all;
    // The command for all maps is offered only once the scope covers them: disabled at first,
    // enabled after the scope command.
    ASSERT_TRUE(v.OnUpdateCommand(CDlgMapView::kCmdAllMapsFullPage, all));
    EXPECT_FALSE(all.enabled);
    v.OnCommand(CDlgMapView::kCmdScopeAll);
    ASSERT_TRUE(v.OnUpdateCommand(CDlgMapView::kCmdAllMapsFullPage, all));
    EXPECT_TRUE(all.enabled);
}

TEST_F(MapView, SetXYZoomScaleShowsAndSetsTheScalesAndMarksModified)
{
    auto h = MakeView();
    ZrBasemap* page = h->doc->GetBasemap();
    page->SetScale(1000, 1000);
    page->SetScaleDenominator(1000);
    {
        // This first dialog is used without being run, just to see the page's scales in the edits
        // and to try the check; it is gone before the command opens its own.
        CDlgSetXAndYScaling dialog(page);
        EXPECT_EQ(dialog.XEdit()->text(), QStringLiteral("1000"));
        EXPECT_EQ(dialog.YEdit()->text(), QStringLiteral("1000"));
        // Zero, an empty text, a negative number and plain letters: a scale has to be a number
        // above zero.
        for (const char* bad : {"0", "", "-3", "abc"}) {
            dialog.XEdit()->setText(QString::fromLatin1(bad));
            EXPECT_FALSE(dialog.Check()) << bad;
        }
    }
    EXPECT_EQ(CDlgSetXAndYScaling::FormatScale(2500.5), QStringLiteral("2500.5"));
    // Small values must appear in plain decimals; a general number format would give 1e-06 here.
    EXPECT_EQ(CDlgSetXAndYScaling::FormatScale(0.000001), QStringLiteral("0.000001"));

    // Takes the place of the modal loop, so the command runs through without a user. The cast is
    // right only because the command below opens this very dialog.
    ZrModalDialog::SetRunner([](QDialog& d) {
        auto& dialog = static_cast<CDlgSetXAndYScaling&>(d);
        dialog.XEdit()->setText(QStringLiteral("2000"));
        dialog.YEdit()->setText(QStringLiteral("3000"));
        dialog.accept();
        return dialog.result();
    });
    ASSERT_TRUE(h->view->OnCommand(CDlgMapView::kCmdSetXYZoomScale));
    // The two directions differ on purpose: the page's single denominator takes the X value, 2000,
    // while Y keeps its own 3000.
    EXPECT_DOUBLE_EQ(page->GetScaleDenominator(), 2000);
    EXPECT_DOUBLE_EQ(page->GetScaleX(), 2000);
    EXPECT_DOUBLE_EQ(page->GetScaleY(), 3000);
    EXPECT_TRUE(h->doc->IsModified());
    ASSERT_TRUE(h->view->WaitForIdle(5000));
}

} // namespace map_view_tests
