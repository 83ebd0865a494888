// The section view on the shared page view: renders only on change, zooms
// and fits the section windows of its scope, scrolls over the page's views,
// previews the thumb by mapping, steps through the page's history and lets
// edits wait for a running render.
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include "map/model/CSecHTYStack.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"
#include "tests/section/view/SecViewTestPage.h"
#include "tests/section/view/SecViewTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::MapDrawContext;
using zr::test::SecTestGroup;

namespace sec_view_tests {

struct SecHarness {
    std::unique_ptr<CSecDoc> doc; // outlives the view, which may still draw its page
    std::unique_ptr<CDlgSecView> view;
    SecTestGroup* group = nullptr;

    model::ZrSecBasemap* page() const { return doc->GetSectionMap(); }
    MapDrawContext* dc() const { return page()->GetDrawContext(); }
    QPoint origin() const { return dc()->GetDeviceOrigin(); }
};

std::unique_ptr<SecHarness> MakeSecView(QSize size = QSize(420, 320), bool shown = true)
{
    auto h = std::make_unique<SecHarness>();
    h->doc = std::make_unique<CSecDoc>();
    h->doc->OnNewDocument();
    h->view = test::OpenSecTestView(*h->doc, test::MakeSecTestPage(QStringLiteral("s.zsec"), &h->group), size,
                                    {shown, true});
    return h;
}

void SendWheel(QWidget* w, int delta)
{
    const QPointF at(w->width() / 3.0, w->height() / 4.0); // not the centre: the centre is the anchor
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

class SecView : public ::testing::Test {
protected:
    void SetUp() override { ZrUiScript::SetScripted(true); }
    void TearDown() override
    {
        ZrPageView::SetInlineRenderLimitMs(15.0);
        ZrUiScript::SetScripted(false);
    }
};

TEST_F(SecView, OpeningRendersOnceAndRepaintsRenderNothing)
{
    auto h = MakeSecView();
    EXPECT_EQ(h->view->RenderCount(), 1);
    const QImage image = h->view->CachedImage();
    ASSERT_FALSE(image.isNull());
    const QPoint centre = h->dc()->PageToDevice(D2DPoint(10.0, 8.0));
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(Qt::blue));

    for (int i = 0; i < 3; ++i) {
        h->view->Viewport()->repaint();
        h->view->RefreshView(false);
        ASSERT_TRUE(h->view->WaitForIdle(5000));
    }
    EXPECT_EQ(h->view->RenderCount(), 1);
    EXPECT_FALSE(h->doc->IsModified());
}

TEST_F(SecView, WheelBurstZoomsOnceAboutTheClientCentre)
{
    auto h = MakeSecView();
    const double zoom = h->dc()->GetZoom();
    const QPoint c = model::nav::ClientCentre(h->view->ClientRect());
    const D2DPoint underCentre = h->dc()->DeviceToPage(c);

    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 3; ++i)
        SendWheel(h->view->Viewport(), 120);
    ASSERT_LT(burst.elapsed(), 400);
    // Previewed by mapping the image: nothing moved, nothing rendered.
    EXPECT_TRUE(h->view->WheelPreviewRunning());
    EXPECT_DOUBLE_EQ(h->dc()->GetZoom(), zoom);
    h->view->Viewport()->repaint();
    EXPECT_EQ(h->view->RenderCount(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !h->view->WheelPreviewRunning(); }, 5000));
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_NEAR(h->dc()->GetZoom() / zoom, 1.728, 1e-9);
    const QPoint back = h->dc()->PageToDevice(underCentre);
    EXPECT_LE((back - c).manhattanLength(), 2);
    EXPECT_EQ(h->view->RenderCount(), 2);
    EXPECT_TRUE(h->doc->IsModified());

    // One notch each way inside one burst leaves the zoom as it was.
    const double zoomed = h->dc()->GetZoom();
    h->view->HandleWheel(120);
    h->view->HandleWheel(-120);
    h->view->FlushWheel();
    EXPECT_NEAR(h->dc()->GetZoom(), zoomed, zoomed * 1e-12);
}

// The wheel in one section window, by scope: every section window zooms
// about the acting window's client centre, or only the others do; a plan
// map window and a hidden section window never move.
TEST_F(SecView, WheelScopesCoverTheSectionWindows)
{
    struct Case {
        MapOperateScope scope;
        bool actingZooms;
    };
    for (const Case& c : {Case{MapOperateScope::All, true}, Case{MapOperateScope::Other, false}}) {
        SCOPED_TRACE(int(c.scope));
        auto a = MakeSecView();
        auto b = MakeSecView(QSize(300, 240));
        auto d = MakeSecView(QSize(360, 200));
        auto hidden = MakeSecView(QSize(300, 200), false);
        CMapDoc planDoc;
        planDoc.SetBasemap(test::MakeTestPage(D2DBox(0, 1000, 0, 800), D2DBox(1, 11, 1, 9), 100, 10000));
        CDlgMapView plan;
        plan.SetDocument(&planDoc);
        plan.resize(300, 200);
        plan.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plan));
        plan.OnInitialUpdate();
        ASSERT_TRUE(plan.WaitForIdle(5000));
        MapDrawContext* planDc = planDoc.GetBasemap()->GetDrawContext();
        const QPoint planOrigin = planDc->GetDeviceOrigin();
        const double planZoom = planDc->GetZoom();

        const QPoint centre = model::nav::ClientCentre(a->view->ClientRect());
        std::vector<SecHarness*> shown{a.get(), b.get(), d.get()};
        std::vector<D2DPoint> under;
        std::vector<double> zooms;
        for (SecHarness* h : shown) {
            under.push_back(h->dc()->DeviceToPage(centre));
            zooms.push_back(h->dc()->GetZoom());
        }
        const QPoint hiddenOrigin = hidden->origin();
        const QPoint actingOrigin = a->origin();

        a->view->SetScope(c.scope);
        a->view->HandleWheel(120);
        a->view->FlushWheel();
        for (SecHarness* h : shown)
            ASSERT_TRUE(h->view->WaitForIdle(5000));

        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            const bool zooms_ = i != 0 || c.actingZooms;
            if (!zooms_) {
                EXPECT_DOUBLE_EQ(shown[i]->dc()->GetZoom(), zooms[i]);
                EXPECT_EQ(shown[i]->origin(), actingOrigin);
                continue;
            }
            EXPECT_NEAR(shown[i]->dc()->GetZoom() / zooms[i], 1.2, 1e-9);
            // The same device point: the acting window's centre.
            EXPECT_LE((shown[i]->dc()->PageToDevice(under[i]) - centre).manhattanLength(), 2);
            EXPECT_TRUE(shown[i]->doc->IsModified());
        }
        EXPECT_EQ(hidden->origin(), hiddenOrigin);
        EXPECT_FALSE(hidden->doc->IsModified());
        EXPECT_EQ(planDc->GetDeviceOrigin(), planOrigin);
        EXPECT_DOUBLE_EQ(planDc->GetZoom(), planZoom);
        plan.DetachDocument();
    }
}

// A rectangle twice as wide as high fitted into a square client: its left
// edge 5 pixels from the client's left, its top (ch - height * s) / 2 below
// the inset top; another section window of scope "all maps" then shows its
// map rectangle where this one shows those coordinates.
TEST_F(SecView, FitDeviceRectFillsTheClientAndAlignsTheOthers)
{
    auto a = MakeSecView(QSize(400, 400));
    auto b = MakeSecView(QSize(300, 260));
    const model::ZrRect client = a->view->ClientRect();
    const double cw = client.Width() - 10.0;
    const double ch = client.Height() - 10.0;
    const model::ZrRect rect{40, 60, 240, 160};
    const D2DPoint topLeft = a->dc()->DeviceToPage(QPoint(rect.left, rect.top));
    const D2DPoint bottomRight = a->dc()->DeviceToPage(QPoint(rect.right, rect.bottom));
    const double zoom = a->dc()->GetZoom();

    a->view->SetScope(MapOperateScope::All);
    ASSERT_TRUE(a->view->FitDeviceRect(rect));
    const double s = std::min(cw / 200.0, ch / 100.0);
    EXPECT_NEAR(a->dc()->GetZoom() / zoom, s, 1e-6);
    const QPoint tl = a->dc()->PageToDevice(topLeft);
    const QPoint br = a->dc()->PageToDevice(bottomRight);
    EXPECT_NEAR(tl.x(), 5, 1);
    EXPECT_NEAR(tl.y(), static_cast<int>((ch - 100.0 * s) / 2.0), 1);
    EXPECT_NEAR(br.x(), client.Width() - 5, 2);
    EXPECT_TRUE(a->doc->IsModified());

    const D2DBox m = *b->dc()->GetMapRect();
    const QPoint want = a->dc()->MapToDevice(D2DPoint(m.xmin, m.ymax));
    const QPoint got = b->dc()->MapToDevice(D2DPoint(m.xmin, m.ymax));
    EXPECT_LE((got - want).manhattanLength(), 2);
    EXPECT_TRUE(b->doc->IsModified());
}

TEST_F(SecView, ScrollSizesCarryTheSlackAndBarsAreOffWhileThePageFits)
{
    auto h = MakeSecView(QSize(700, 500));
    h->view->FullPage();
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    QScrollBar* hb = h->view->HorizontalBar();
    QScrollBar* vb = h->view->VerticalBar();
    EXPECT_FALSE(hb->isEnabled());
    EXPECT_FALSE(vb->isEnabled());
    EXPECT_EQ(hb->maximum(), 200);
    EXPECT_EQ(vb->maximum(), 200);
    EXPECT_EQ(hb->value(), 0);
    EXPECT_EQ(vb->value(), 0);

    // Zoomed in, the views overflow: the bars span the union exactly.
    h->view->ZoomPan(QPoint(), 4.0, CDlgSecView::kZoomPanZoom);
    const model::ZrRect client = h->view->ClientRect();
    const D2DBox e = *h->page()->GetViewsExtent();
    const QPoint a = h->dc()->PageToDevice(D2DPoint(e.xmin, e.ymin));
    const QPoint b = h->dc()->PageToDevice(D2DPoint(e.xmax, e.ymax));
    EXPECT_TRUE(hb->isEnabled());
    EXPECT_TRUE(vb->isEnabled());
    EXPECT_EQ(hb->maximum(), std::max(b.x(), client.right) - std::min(a.x(), client.left) - client.Width());
    EXPECT_EQ(vb->maximum(), std::max(b.y(), client.bottom) - std::min(a.y(), client.top) - client.Height());
    EXPECT_EQ(vb->value(), client.top - std::min(a.y(), client.top));
}

// Dragging the vertical thumb down by 50 pixels shows the old picture moved
// up with white below it; on release the origin moves up by 50, the document
// is modified and the page is rendered once more.
TEST_F(SecView, ThumbDragShowsTheMappedImageThenPans)
{
    auto h = MakeSecView();
    h->view->ZoomPan(QPoint(), 4.0, CDlgSecView::kZoomPanZoom);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    QScrollBar* vb = h->view->VerticalBar();
    ASSERT_TRUE(vb->isEnabled());
    vb->setValue(0);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    ASSERT_GE(vb->maximum(), 50);
    h->doc->SetModifiedFlag(false);
    const QPoint origin = h->origin();
    const int renders = h->view->RenderCount();
    const QImage before = h->view->CachedImage();

    vb->setSliderDown(true);
    vb->setSliderPosition(vb->value() + 50);
    const QImage shown = h->view->Viewport()->grab().toImage();
    EXPECT_EQ(h->origin(), origin);
    EXPECT_EQ(h->view->RenderCount(), renders);
    const qreal dpr = before.devicePixelRatio();
    const int x = h->view->Viewport()->width() / 2;
    for (int y : {0, 40, h->view->Viewport()->height() - 51}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(shown.pixelColor(QPoint(x, y) * dpr), before.pixelColor(QPoint(x, y + 50) * dpr));
    }
    EXPECT_EQ(shown.pixelColor(QPoint(x, h->view->Viewport()->height() - 10) * dpr), QColor(Qt::white));

    vb->setSliderDown(false);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->origin() - origin, QPoint(0, -50));
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(h->view->RenderCount(), renders + 1);
}

TEST_F(SecView, EditWaitsForTheRunningRenderAndRendersOnceAfter)
{
    ZrPageView::SetInlineRenderLimitMs(-1.0); // always in the background
    auto h = MakeSecView();
    const int renders = h->view->RenderCount();
    h->group->slow = true;
    h->view->RefreshView(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->group->drawing.load(); }, 10000));

    QElapsedTimer timer;
    timer.start();
    {
        MapEditScope scope(h->doc.get());
        EXPECT_FALSE(h->group->drawing.load());
        EXPECT_LT(timer.elapsed(), 5000);
        h->view->RefreshView(true);
        QTest::qWait(50);
        EXPECT_FALSE(h->group->drawing.load());
        h->group->slow = false;
        h->group->colour = Qt::red;
    }
    ASSERT_TRUE(h->view->WaitForIdle(10000));
    EXPECT_EQ(h->view->RenderCount(), renders + 1);
    const QImage image = h->view->CachedImage();
    const QPoint centre = h->dc()->PageToDevice(D2DPoint(10.0, 8.0));
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(Qt::red));
}

// Last Step and Next Step go through the page's history, are enabled by it,
// mark the document modified and render once each.
TEST_F(SecView, LastAndNextStepFollowTheHistory)
{
    auto h = MakeSecView();
    const auto enabled = [&](int id) {
        ZrCommandState state;
        EXPECT_TRUE(h->view->OnUpdateCommand(id, state));
        return state.enabled;
    };
    EXPECT_FALSE(enabled(CDlgSecView::kCmdLastStep));
    EXPECT_FALSE(enabled(CDlgSecView::kCmdNextStep));

    model::ZrSecBasemap* page = h->page();
    ASSERT_NE(page->GetHistory(), nullptr);
    const int viewId = h->group->GetViewId();
    {
        MapEditScope scope(h->doc.get());
        std::unique_ptr<model::CBaseGroup> taken = page->DetachGroup(h->group);
        ASSERT_TRUE(taken);
        page->GetHistory()->RecordDeleteGroup(std::move(taken));
    }
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(page->FindGroupInView(QStringLiteral("Box"), viewId), nullptr);
    EXPECT_TRUE(enabled(CDlgSecView::kCmdLastStep));
    EXPECT_FALSE(enabled(CDlgSecView::kCmdNextStep));
    h->doc->SetModifiedFlag(false);
    int renders = h->view->RenderCount();

    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdLastStep));
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(page->FindGroupInView(QStringLiteral("Box"), viewId), h->group);
    EXPECT_TRUE(h->doc->IsModified());
    EXPECT_EQ(h->view->RenderCount(), renders + 1);
    EXPECT_FALSE(enabled(CDlgSecView::kCmdLastStep));
    EXPECT_TRUE(enabled(CDlgSecView::kCmdNextStep));
    const QImage image = h->view->CachedImage();
    const QPoint centre = h->dc()->PageToDevice(D2DPoint(10.0, 8.0));
    EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(Qt::blue));

    renders = h->view->RenderCount();
    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdNextStep));
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(page->FindGroupInView(QStringLiteral("Box"), viewId), nullptr);
    EXPECT_EQ(h->view->RenderCount(), renders + 1);
    EXPECT_TRUE(enabled(CDlgSecView::kCmdLastStep));
    EXPECT_FALSE(enabled(CDlgSecView::kCmdNextStep));
}

// "Show/Close Paper Border" switches the page's outline: rendered once, not
// a change of the file.
TEST_F(SecView, PaperBorderSwitchesThePageOutline)
{
    auto h = MakeSecView();
    const auto outlinePixel = [&] {
        const QImage image = h->view->CachedImage();
        const QPoint corner = h->dc()->PageToDevice(D2DPoint(0.0, 0.0));
        const QPoint onEdge(corner.x(), h->dc()->PageToDevice(D2DPoint(0.0, 8.0)).y());
        return image.pixelColor(onEdge * image.devicePixelRatio());
    };
    EXPECT_EQ(outlinePixel(), QColor(0xE1, 0xE1, 0xE1));
    const int renders = h->view->RenderCount();
    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdPaperBorderFull));
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->page()->IsPaperOutlineHidden(), 1);
    EXPECT_EQ(h->view->RenderCount(), renders + 1);
    EXPECT_EQ(outlinePixel(), QColor(Qt::white));
    EXPECT_FALSE(h->doc->IsModified());
    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdPaperBorder));
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    EXPECT_EQ(h->page()->IsPaperOutlineHidden(), 0);
    EXPECT_EQ(outlinePixel(), QColor(0xE1, 0xE1, 0xE1));
}

// The navigation rows: tools toggle with their radio mark and cursor, the
// scopes carry check marks, and "All Maps are Full Page" needs a scope
// wider than this window.
TEST_F(SecView, NavigationRowsToggleAndShowTheirState)
{
    auto h = MakeSecView();
    const auto state = [&](int id) {
        ZrCommandState s;
        EXPECT_TRUE(h->view->OnUpdateCommand(id, s));
        return s;
    };
    EXPECT_EQ(h->view->Viewport()->cursor().shape(), Qt::CrossCursor);
    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdPan));
    EXPECT_EQ(h->view->Operation(), MapViewOperation::Pan);
    EXPECT_TRUE(state(CDlgSecView::kCmdPan).checked);
    EXPECT_EQ(h->view->Viewport()->cursor().shape(), Qt::OpenHandCursor);
    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdZoomIn));
    EXPECT_EQ(h->view->Operation(), MapViewOperation::ZoomIn);
    EXPECT_FALSE(state(CDlgSecView::kCmdPan).checked);
    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdZoomIn));
    EXPECT_EQ(h->view->Operation(), MapViewOperation::None);
    EXPECT_EQ(h->view->Viewport()->cursor().shape(), Qt::CrossCursor);

    EXPECT_TRUE(state(CDlgSecView::kCmdScopeCurrent).checked);
    EXPECT_FALSE(state(CDlgSecView::kCmdAllMapsFullPage).enabled);
    const QPoint origin = h->origin();
    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdAllMapsFullPage));
    EXPECT_EQ(h->origin(), origin);
    EXPECT_FALSE(h->doc->IsModified());
    ASSERT_TRUE(h->view->OnCommand(CDlgSecView::kCmdScopeOther));
    EXPECT_TRUE(state(CDlgSecView::kCmdScopeOther).checked);
    EXPECT_FALSE(state(CDlgSecView::kCmdScopeCurrent).checked);
    EXPECT_TRUE(state(CDlgSecView::kCmdAllMapsFullPage).enabled);
}

// "All Maps are Full Page" fits every other section window to this page's
// views over its whole client; with "all maps" this window too.
TEST_F(SecView, AllMapsFullPageFitsTheOthersToThisPage)
{
    auto a = MakeSecView(QSize(400, 300));
    auto b = MakeSecView(QSize(500, 250));
    // The other page's views are smaller: it is still fitted to a's.
    b->page()->SetViewRect(b->page()->Views().front().nId, D2DBox(4.0, 8.0, 4.0, 6.0));
    const D2DBox e = *a->page()->GetViewsExtent();
    const QPoint aOrigin = a->origin();
    a->view->SetScope(MapOperateScope::Other);
    a->view->AllMapsFullPage();
    EXPECT_EQ(a->origin(), aOrigin);
    const model::ZrRect bc = b->view->ClientRect();
    const QPoint tl = b->dc()->PageToDevice(D2DPoint(e.xmin, e.ymin));
    const QPoint br = b->dc()->PageToDevice(D2DPoint(e.xmax, e.ymax));
    // Height limits the fit in a wide window: 5 pixels from the top, the
    // width centred in the whole client.
    EXPECT_NEAR(tl.y(), 5, 1);
    EXPECT_NEAR(tl.x() + br.x(), bc.Width(), 3);
    EXPECT_TRUE(b->doc->IsModified());
}

TEST_F(SecView, ReadOutShowsPagePointsWithTwoDecimals)
{
    auto h = MakeSecView();
    QSignalSpy spy(h->view.get(), &ZrPageView::cursorTextChanged);
    const QPoint p(123, 77);
    h->view->HandleMouseMove(p, Qt::NoButton);
    ASSERT_EQ(spy.count(), 1);
    const D2DPoint at = h->dc()->DeviceToPage(p);
    EXPECT_EQ(spy.at(0).at(0).toString(), QString::asprintf("%0.2f , %0.2f", at.x, at.y));
}

} // namespace sec_view_tests
