/*
 * Exercises the arithmetic that zooms, pans and fits map views, on bare draw contexts without a
 * window. A context carries an integer device origin and a zoom; the navigation calls change that
 * pair or refuse, and the tests read it back or project points through it. Calls that cover
 * several views take a vector of them and return one effect per view, in the same order. The views
 * point at the test's own contexts, so some expected numbers build on what earlier calls in the
 * same test left behind.
 */
#include "map/model/MapNavigation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using namespace zr::model;
using namespace zr::model::nav;

namespace {

// At zoom 1 a page centimetre is 10 pixels, so a 20 x 30 cm page measures 200 x 300. The zoom goes
// in unchecked, which lets a test start from a damaged one.
MapDrawContext NavContext(QPoint origin = QPoint(), double zoom = 1.0)
{
    MapDrawContext dc;
    dc.SetPixelsPerCm(10.0, 10.0);
    dc.GetDeviceOrigin() = origin;
    dc.SetZoom(zoom);
    return dc;
}

const ZrRect kClient{0, 0, 810, 610}; // inset to 800 x 600

bool WithinReach(const QPoint& p)
{
    // Widened before abs, because the absolute value of INT_MIN does not fit in an int.
    return std::abs(static_cast<long long>(p.x())) <= static_cast<long long>(kDeviceReach) &&
           std::abs(static_cast<long long>(p.y())) <= static_cast<long long>(kDeviceReach);
}

} // namespace

TEST(MapNavigation, ClientCentreTruncates)
{
    struct Case {
        ZrRect client;
        QPoint centre;
    };
    // The last client is 7 x 3 and starts at (10, 20), yet its centre is (3, 1): the halves are
    // cut to integers and the corner is not added.
    const Case cases[] = {
        {{0, 0, 801, 601}, {400, 300}},
        {{0, 0, 1, 1}, {0, 0}},
        {{0, 0, 7, 3}, {3, 1}},
        {{10, 20, 17, 23}, {3, 1}}, // width and height halves, not the midpoint
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientCentre(c.client), c.centre);
}

// The scaled centre is c' = origin + (c - origin) * factor, cut toward zero, and the new origin is
// origin + c - c'. For origin 2, c 1 and factor 2.5, c' is -0.5, cut to 0, so the origin becomes
// 3; rounding down would give 4.
TEST(MapNavigation, ZoomAboutKeepsCentreAndTruncatesOrigin)
{
    struct Case {
        QPoint origin;
        QPoint c;
        double factor;
        QPoint newOrigin;
    };
    const Case cases[] = {
        {{0, 0}, {400, 300}, 2.0, {-400, -300}},
        {{0, 0}, {5, 5}, 1.5, {-2, -2}},   // c' = 7.5 -> 7
        {{0, 0}, {5, 5}, 1.3, {-1, -1}},   // c' = 6.5 -> 6
        {{2, 2}, {1, 1}, 2.5, {3, 3}},     // c' = -0.5 -> 0, toward zero
        {{13, -7}, {400, 300}, 1.0, {13, -7}},
    };
    for (const Case& k : cases) {
        MapDrawContext dc = NavContext(k.origin);
        ASSERT_TRUE(ZoomAbout(dc, k.c, k.factor));
        EXPECT_EQ(dc.GetDeviceOrigin(), k.newOrigin) << k.factor;
        EXPECT_DOUBLE_EQ(dc.GetZoom(), k.factor);
    }
    MapDrawContext dc = NavContext();
    EXPECT_FALSE(ZoomAbout(dc, {1, 1}, 0.0));
    EXPECT_FALSE(ZoomAbout(dc, {1, 1}, -2.0));
    EXPECT_FALSE(ZoomAbout(dc, {1, 1}, NAN));
    EXPECT_EQ(dc.GetZoom(), 1.0);
}

TEST(MapNavigation, WheelBurstAndInteractiveFactors)
{
    double f = 1.0;
    for (int i = 0; i < 3; ++i)
        f = WheelStep(f, 120);
    EXPECT_NEAR(f, 1.728, 1e-12);
    EXPECT_NEAR(WheelStep(WheelStep(1.0, 120), -120), 1.0, 1e-15);
    // A delta of 0 is treated like a negative one and divides by 1.2.
    EXPECT_NEAR(WheelStep(1.0, 0), 1.0 / 1.2, 1e-15);

    struct Case {
        int dx;
        double factor;
    };
    // Whole steps of 25 count and the rest is dropped: 49 is one step, 75 is three and gives 1.05
    // cubed, -24 is none. Negative steps multiply by 0.95, not 1 / 1.05, so equal drags out and
    // back do not cancel.
    const Case cases[] = {{50, 1.1025}, {-50, 0.9025}, {0, 1.0},     {24, 1.0},
                          {-24, 1.0},   {49, 1.05},    {-25, 0.95}, {75, 1.157625}};
    for (const Case& c : cases)
        EXPECT_NEAR(InteractiveZoomFactor(c.dx), c.factor, 1e-12) << c.dx;
    // INT_MIN cannot be negated within an int, and even this drag must give a finite factor.
    EXPECT_TRUE(std::isfinite(InteractiveZoomFactor(INT_MIN)));
}

TEST(MapNavigation, MarqueeEitherWayAndTooSmall)
{
    const auto a = MarqueeRect({100, 80}, {10, 20});
    const auto b = MarqueeRect({10, 20}, {100, 80});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->left, 10);
    EXPECT_EQ(a->top, 20);
    EXPECT_EQ(a->right, 100);
    EXPECT_EQ(a->bottom, 80);
    MapDrawContext d1 = NavContext({7, 9}), d2 = NavContext({7, 9});
    ASSERT_TRUE(ZoomToRect(d1, *a, kClient));
    ASSERT_TRUE(ZoomToRect(d2, *b, kClient));
    EXPECT_EQ(d1.GetDeviceOrigin(), d2.GetDeviceOrigin());
    EXPECT_EQ(d1.GetZoom(), d2.GetZoom());

    // A side of 2 pixels is too small even when the other is 90 long, while 3 by 3 passes.
    EXPECT_FALSE(MarqueeRect({10, 10}, {100, 12}));
    EXPECT_FALSE(MarqueeRect({10, 10}, {12, 100}));
    EXPECT_TRUE(MarqueeRect({10, 10}, {13, 13}));
}

TEST(MapNavigation, ZoomToRectWorkedNumbers)
{
    // 200 x 200 into 800 x 600: height limits; centred across with the
    // half spare width (no inset added back), 5 from the top; origins
    // truncated toward zero.
    MapDrawContext dc = NavContext();
    // The divisor 200.000001 keeps the scale a hair under 3, so -100 * s and -50 * s are cut to
    // -299 and -149. That gives x = -299 + (800 - 600) / 2 = -199 and y = -149 + 5 = -144.
    ASSERT_TRUE(ZoomToRect(dc, {100, 50, 300, 250}, kClient));
    EXPECT_EQ(dc.GetDeviceOrigin(), QPoint(-199, -144));
    EXPECT_NEAR(dc.GetZoom(), 600.0 / 200.000001, 1e-12);

    // Width limits: 400 x 100 -> s = 2, x offset 5, y centred.
    MapDrawContext w = NavContext({0, 0}, 2.0);
    // The scale multiplies the zoom already there, here 2. Half the spare height, (600 - 200) / 2,
    // puts the top at 200.
    ASSERT_TRUE(ZoomToRect(w, {0, 0, 400, 100}, kClient));
    EXPECT_EQ(w.GetDeviceOrigin(), QPoint(5, 200));
    EXPECT_NEAR(w.GetZoom(), 2.0 * 800.0 / 400.000001, 1e-12);

    // A client too small for the inset changes nothing.
    MapDrawContext t = NavContext({3, 4});
    EXPECT_FALSE(ZoomToRect(t, {0, 0, 100, 100}, {0, 0, 10, 300}));
    EXPECT_EQ(t.GetDeviceOrigin(), QPoint(3, 4));
    EXPECT_EQ(t.GetZoom(), 1.0);
}

TEST(MapNavigation, FullPageCentresNarrowPage)
{
    // The odd starting origin and zoom must not show in the result, which is worked out from the
    // page at zoom 1. Its height limits, so it doubles to 400 x 600 and is centred at (800 - 400)
    // / 2 = 200.
    MapDrawContext dc = NavContext({-50, 70}, 3.0);
    const D2DBox page(0, 20, 0, 30); // 200 x 300 px at zoom 1
    ASSERT_TRUE(FitFullPage(dc, page, kClient));
    EXPECT_EQ(dc.GetDeviceOrigin(), QPoint(200, 5));
    EXPECT_NEAR(dc.GetZoom(), 600.0 / 300.000001, 1e-12);
}

TEST(MapNavigation, FullPageWholeClient)
{
    MapDrawContext dc = NavContext({0, 0}, 5.0);
    // This variant scales to the whole client with no small term in the divisor, so 600 / 300 is
    // 2. The top offset of 5 stays.
    ASSERT_TRUE(FitFullPageWholeClient(dc, D2DBox(0, 20, 0, 30), {0, 0, 800, 600}));
    EXPECT_EQ(dc.GetDeviceOrigin(), QPoint(200, 5));
    EXPECT_DOUBLE_EQ(dc.GetZoom(), 2.0);

    // A page of no width still gets a finite zoom, and its single x position lands mid-client. A
    // default-built box is refused.
    MapDrawContext z = NavContext();
    ASSERT_TRUE(FitFullPageWholeClient(z, D2DBox(5, 5, 0, 30), {0, 0, 800, 600}));
    EXPECT_TRUE(std::isfinite(z.GetZoom()));
    EXPECT_EQ(z.PageToDevice(D2DPoint(5, 0)).x(), 400);
    EXPECT_FALSE(FitFullPageWholeClient(z, D2DBox(), {0, 0, 800, 600}));
}

TEST(MapNavigation, LayerCentredZeroSizeLayers)
{
    // A one-point layer: the scale is held by the zoom limit and the point
    // lands in the middle of the inset client.
    MapDrawContext p = NavContext({17, -3}, 4.0);
    ASSERT_TRUE(FitLayer(p, D2DBox(3, 3, 4, 4), kClient));
    EXPECT_TRUE(std::isfinite(p.GetZoom()));
    EXPECT_LE(p.GetZoom(), kMaxZoom);
    EXPECT_TRUE(WithinReach(p.GetDeviceOrigin()));
    const QPoint d = p.PageToDevice(D2DPoint(3, 4));
    EXPECT_NEAR(d.x(), 400, 1);
    EXPECT_NEAR(d.y(), 300, 1);

    // A horizontal line: the width fits, the line is centred vertically.
    MapDrawContext h = NavContext();
    // From 1 to 9 cm is 80 pixels, so the width gives a scale near 10; the height of 0 sets no
    // limit.
    ASSERT_TRUE(FitLayer(h, D2DBox(1, 9, 4, 4), kClient));
    EXPECT_NEAR(h.GetZoom(), 800.0 / 80.000001, 1e-9);
    EXPECT_EQ(h.PageToDevice(D2DPoint(1, 4)), QPoint(5, 300));

    MapDrawContext e = NavContext({1, 2});
    EXPECT_FALSE(FitLayer(e, D2DBox(), kClient));
    EXPECT_EQ(e.GetDeviceOrigin(), QPoint(1, 2));
}

TEST(MapNavigation, LayerCentredTruncatesTwice)
{
    // origin + trunc(trunc(origin - corner) * s): the inner truncation shows
    // with a fractional corner.
    MapDrawContext dc = NavContext({0, 0});
    // The corner -10.7 is first cut to -10, then -10 * s, just short of -20, is cut to -19, so x
    // is 5 - 19 = -14. Scaling -10.7 directly would give -21 and x = -16.
    ASSERT_TRUE(ZoomToRectF(dc, D2DBox(10.7, 410.7, 0.5, 100.5), kClient));
    const double s = 800.0 / 400.000001;
    EXPECT_EQ(dc.GetDeviceOrigin().x(), 5 + static_cast<int>(-10.0 * s));
    EXPECT_DOUBLE_EQ(dc.GetZoom(), s);
}

TEST(MapNavigation, ExtremeZoomsStayWithinIntOrigin)
{
    const D2DBox page(-50, 120, -30, 90);
    // Growth by 1.2 would pass 1e31 in 400 rounds if nothing held it. A round that is held at the
    // limit still returns true.
    for (double factor : {1e12, 1.2, 1e300}) {
        MapDrawContext dc = NavContext({123, -456});
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(ZoomAbout(dc, {400, 300}, factor, &page));
        EXPECT_LE(dc.GetZoom(), MaxZoomFor(dc, page));
        EXPECT_TRUE(WithinReach(dc.GetDeviceOrigin()));
        // The page corners are checked too, since at a high zoom they can lie much farther out
        // than the origin.
        EXPECT_TRUE(WithinReach(dc.PageToDevice(D2DPoint(page.xmin, page.ymin))));
        EXPECT_TRUE(WithinReach(dc.PageToDevice(D2DPoint(page.xmax, page.ymax))));
    }
    MapDrawContext small = NavContext();
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(ZoomAbout(small, {400, 300}, 1e-9, &page));
    EXPECT_GE(small.GetZoom(), kMinZoom);

    // Panning never walks the origin past the reach.
    MapDrawContext pan = NavContext();
    // The second pan would overflow an int origin unless the sum is held.
    for (int i = 0; i < 3; ++i)
        PanBy(pan, INT_MAX, INT_MIN);
    EXPECT_TRUE(WithinReach(pan.GetDeviceOrigin()));
}

TEST(MapNavigation, ScopesOfPanAndZoom)
{
    MapDrawContext a = NavContext({10, 20}), b = NavContext({-5, 7}, 2.0), c = NavContext({0, 0}, 0.5);
    std::vector<NavigationView> views{{&a, {0, 0, 800, 600}}, {&b, {0, 0, 400, 300}}, {&c, {0, 0, 100, 100}}};

    // Pan adds the same device offset to each view in scope whatever its zoom, so a goes from (10,
    // 20) to (40, 8) and b, at zoom 2, also moves by (30, -12).
    auto fx = ApplyNavigation(views, 0, MapOperateScope::All, MapNavigationKind::Pan, 30, -12, 1.0);
    EXPECT_EQ(a.GetDeviceOrigin(), QPoint(40, 8));
    EXPECT_EQ(b.GetDeviceOrigin(), QPoint(25, -5));
    EXPECT_EQ(c.GetDeviceOrigin(), QPoint(30, -12));
    EXPECT_EQ(fx, std::vector<NavigationEffect>(3, NavigationEffect::Changed));

    fx = ApplyNavigation(views, 0, MapOperateScope::Other, MapNavigationKind::Pan, 30, -12, 1.0);
    EXPECT_EQ(a.GetDeviceOrigin(), QPoint(40, 8));
    EXPECT_EQ(b.GetDeviceOrigin(), QPoint(55, -17));
    // With scope Other the acting view keeps its origin but is still reported for a repaint.
    EXPECT_EQ(fx[0], NavigationEffect::Repaint);
    EXPECT_EQ(fx[2], NavigationEffect::Changed);

    fx = ApplyNavigation(views, 1, MapOperateScope::Current, MapNavigationKind::Pan, 1, 1, 1.0);
    EXPECT_EQ(fx, (std::vector<NavigationEffect>{NavigationEffect::None, NavigationEffect::Changed,
                                                 NavigationEffect::None}));

    // Other maps: the zoom anchor is the acting view's centre (400, 300) in
    // every other window's own transform; the acting view is unchanged.
    const D2DPoint underB = b.DeviceToPage({400, 300});
    const D2DPoint underC = c.DeviceToPage({400, 300});
    ApplyNavigation(views, 0, MapOperateScope::Other, MapNavigationKind::Zoom, 0, 0, 1.728);
    EXPECT_EQ(a.GetZoom(), 1.0);
    EXPECT_EQ(a.GetDeviceOrigin(), QPoint(40, 8));
    EXPECT_NEAR(b.GetZoom(), 2.0 * 1.728, 1e-12);
    EXPECT_NEAR(b.PageToDevice(underB).x(), 400, 1);
    EXPECT_NEAR(c.PageToDevice(underC).y(), 300, 1);

    // A factor of 1 still counts as a change (the document is marked).
    fx = ApplyNavigation(views, 0, MapOperateScope::Current, MapNavigationKind::Zoom, 0, 0, 1.0);
    EXPECT_EQ(fx[0], NavigationEffect::Changed);
}

namespace {

// A view with enough set up for map coordinates: the data box in map units, the page box in
// centimetres, and map units per centimetre each way, so 1000 units on 10 cm make a scale of 100.
// Attach passes the addresses of this object's own members, so it is called once the object stands
// in its final place.
struct NavPage {
    D2DBox map;
    D2DBox page;
    double sx;
    double sy;
    MapDrawContext dc;
    void Attach()
    {
        dc.SetMapRect(&map);
        dc.SetPageRect(&page);
        dc.SetScalePointers(&sx, &sy);
    }
};

} // namespace

TEST(MapNavigation, AlignOtherMapsAndSkipZeroSize)
{
    // In the current view a map unit takes 10 * 2 / 100 = 0.2 pixels, so the other map, 400 units
    // wide, must cover 80. Its 20 cm page box is 200 pixels at zoom 1, which calls for a zoom of
    // 0.4; the height agrees, with 40 pixels both ways of reckoning.
    NavPage cur{D2DBox(0, 1000, 0, 500), D2DBox(1, 11, 1, 6), 100, 100, NavContext({50, 20}, 2.0)};
    NavPage oth{D2DBox(200, 600, 100, 300), D2DBox(2, 22, 2, 12), 20, 20, NavContext({-7, 3}, 3.0)};
    cur.Attach();
    oth.Attach();
    ASSERT_TRUE(AlignToView(cur.dc, oth.dc, oth.map));
    // The other map's data rectangle sits where the same coordinates are in
    // the current view, aligned at the top-left, without distortion.
    const QPoint tl = cur.dc.MapToDevice(D2DPoint(200, 300));
    const QPoint br = cur.dc.MapToDevice(D2DPoint(600, 100));
    const ZrRect g = oth.dc.GetMapRectOnDevice();
    EXPECT_NEAR(g.left, tl.x(), 1);
    EXPECT_NEAR(g.top, tl.y(), 1);
    EXPECT_NEAR(g.right, br.x(), 1);
    EXPECT_NEAR(g.bottom, br.y(), 1);

    // With xmin equal to xmax there is no width to scale by, so the call refuses and changes
    // nothing.
    NavPage flat{D2DBox(5, 5, 0, 10), D2DBox(0, 10, 0, 10), 1, 1, NavContext({4, 4}, 1.5)};
    flat.Attach();
    EXPECT_FALSE(AlignToView(cur.dc, flat.dc, flat.map));
    EXPECT_EQ(flat.dc.GetZoom(), 1.5);
    EXPECT_EQ(flat.dc.GetDeviceOrigin(), QPoint(4, 4));
}

TEST(MapNavigation, ZoomToRectScopedOtherRestoresCurrent)
{
    NavPage cur{D2DBox(0, 1000, 0, 500), D2DBox(1, 11, 1, 6), 100, 100, NavContext({50, 20}, 1.0)};
    NavPage oth{D2DBox(200, 600, 100, 300), D2DBox(2, 22, 2, 12), 20, 20, NavContext({-7, 3}, 3.0)};
    NavPage flat{D2DBox(5, 5, 0, 10), D2DBox(0, 10, 0, 10), 1, 1, NavContext({4, 4}, 1.5)};
    cur.Attach();
    oth.Attach();
    flat.Attach();
    std::vector<NavigationView> views{{&cur.dc, kClient}, {&oth.dc, kClient}, {&flat.dc, kClient}};
    const ZrRect r{100, 50, 300, 250};

    // Fitting a copy gives the state that the other maps should be aligned to. It is taken before
    // the scoped call touches the original.
    MapDrawContext fitted = cur.dc;
    ASSERT_TRUE(ZoomToRect(fitted, r, kClient));

    // The current view ends with its old origin and zoom but reports Changed, unlike the Repaint
    // that a pan in this scope gives.
    const auto fx = ZoomToRectScoped(views, 0, MapOperateScope::Other, r, {});
    EXPECT_EQ(fx, (std::vector<NavigationEffect>{NavigationEffect::Changed, NavigationEffect::Changed,
                                                 NavigationEffect::None}));
    EXPECT_EQ(cur.dc.GetDeviceOrigin(), QPoint(50, 20));
    EXPECT_EQ(cur.dc.GetZoom(), 1.0);
    // The other map was aligned to the fitted state of the current view.
    EXPECT_NEAR(oth.dc.GetMapRectOnDevice().left, fitted.MapToDevice(D2DPoint(200, 300)).x(), 1);

    // Now the current view keeps the fitted state. Its zoom can match the copy's because the call
    // before put the old state back.
    const auto all = ZoomToRectScoped(views, 0, MapOperateScope::All, r, {});
    EXPECT_EQ(cur.dc.GetZoom(), fitted.GetZoom());
    EXPECT_EQ(all[2], NavigationEffect::None);
}

TEST(MapNavigation, ScrollBarNumbers)
{
    const ZrRect k{0, 0, 800, 600};
    struct Case {
        ZrRect page;
        bool hOn, vOn;
        int hSize, vSize, hPos, vPos;
    };
    // A page reaching past both edges scrolls over its own width, 1500 + 500 = 2000, at position
    // 500, the part hidden on the left. A page inside the client gets the client size plus 200,
    // with the bar off and at 0. Each direction is decided by itself.
    const Case cases[] = {
        {{100, 100, 300, 200}, false, false, 1000, 800, 0, 0},   // page inside: +200 both
        {{-500, -300, 1500, 900}, true, true, 2000, 1200, 500, 300},
        {{-500, 100, 1500, 200}, true, false, 2000, 800, 500, 0},
        {{100, -300, 300, 900}, false, true, 1000, 1200, 0, 300},
    };
    for (const Case& c : cases) {
        const auto s = ComputeScrollBars(c.page, k);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->horizontal.enabled, c.hOn);
        EXPECT_EQ(s->vertical.enabled, c.vOn);
        EXPECT_EQ(s->horizontal.size, c.hSize);
        EXPECT_EQ(s->vertical.size, c.vSize);
        EXPECT_EQ(s->horizontal.position, c.hPos);
        EXPECT_EQ(s->vertical.position, c.vPos);
        EXPECT_EQ(s->horizontal.page, 800);
        EXPECT_EQ(s->horizontal.maximum, c.hSize - 800);
        EXPECT_EQ(s->vertical.maximum, c.vSize - 600);
        EXPECT_EQ(s->horizontal.pageStep, c.hSize / 10);
        EXPECT_EQ(s->horizontal.singleStep, c.hSize / 100);
    }
    EXPECT_FALSE(ComputeScrollBars({0, 0, 0, 0}, {0, 0, 0, 0}));
    // Far-out rectangles saturate instead of overflowing.
    const auto far = ComputeScrollBars({-2000000000, 0, 2000000000, 10}, k);
    ASSERT_TRUE(far);
    // The width of 4000000000 is more than an int holds, so the size stops at INT_MAX and the
    // position must still lie within the bar's range.
    EXPECT_EQ(far->horizontal.size, INT_MAX);
    EXPECT_GE(far->horizontal.position, 0);
    EXPECT_LE(far->horizontal.position, far->horizontal.maximum);
}

TEST(MapNavigation, AllMapsFullPageByScope)
{
    const D2DBox pageA(0, 20, 0, 30), pageB(0, 40, 0, 10);
    MapDrawContext a = NavContext({9, 9}, 3.0), b = NavContext({1, 1}, 0.5), c = NavContext({2, 2});
    std::vector<NavigationView> views{{&a, {0, 0, 800, 600}, &pageA},
                                      {&b, {0, 0, 800, 600}, &pageB},
                                      {&c, {0, 0, 800, 600}, nullptr}};
    // Scope Current changes nothing in this call, not even the acting view.
    auto fx = FitAllMapsFullPage(views, 0, MapOperateScope::Current);
    EXPECT_EQ(fx, std::vector<NavigationEffect>(3, NavigationEffect::None));
    EXPECT_EQ(b.GetZoom(), 0.5);

    // The acting view reports None here, and so does the third, which has no page to fit.
    fx = FitAllMapsFullPage(views, 0, MapOperateScope::Other);
    EXPECT_EQ(fx, (std::vector<NavigationEffect>{NavigationEffect::None, NavigationEffect::Changed,
                                                 NavigationEffect::None}));
    EXPECT_EQ(a.GetZoom(), 3.0);
    // 400 x 100 into 800 x 600: width limits, s = 2, x offset 5, y centred.
    EXPECT_DOUBLE_EQ(b.GetZoom(), 2.0);
    EXPECT_EQ(b.GetDeviceOrigin(), QPoint(5, 200));

    fx = FitAllMapsFullPage(views, 0, MapOperateScope::All);
    EXPECT_EQ(fx[0], NavigationEffect::Changed);
    EXPECT_EQ(a.GetDeviceOrigin(), QPoint(200, 5));
    EXPECT_EQ(c.GetDeviceOrigin(), QPoint(2, 2));
}

TEST(MapNavigation, ZoomPreviewRectangles)
{
    // Enlarging takes the middle 800 / 2 by 600 / 2 as its source; shrinking uses a middle
    // destination of 800 * 0.5 by 600 * 0.5. A factor of exactly 1 counts as not enlarging and
    // fills the whole area.
    const ZoomPreview in = ZoomPreviewFor(800, 600, 2.0);
    EXPECT_TRUE(in.enlarge);
    EXPECT_EQ(in.source, QRectF(200, 150, 400, 300));
    const ZoomPreview out = ZoomPreviewFor(800, 600, 0.5);
    EXPECT_FALSE(out.enlarge);
    EXPECT_EQ(out.destination, QRectF(200, 150, 400, 300));
    const ZoomPreview one = ZoomPreviewFor(800, 600, 1.0);
    EXPECT_FALSE(one.enlarge);
    EXPECT_EQ(one.destination, QRectF(0, 0, 800, 600));
}

TEST(MapNavigation, DamagedZoomIsRefusedAndFullPageRepairsIt)
{
    // A relative zoom multiplies the present one, so it cannot recover from these values and must
    // refuse. The full-page fit does not build on the old zoom, which makes it the way back to a
    // usable one.
    for (double bad : {0.0, -1.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        MapDrawContext dc = NavContext({3, 4}, bad);
        EXPECT_FALSE(ZoomAbout(dc, {400, 300}, 1.2));
        EXPECT_FALSE(ZoomToRect(dc, {0, 0, 100, 100}, kClient));
        EXPECT_EQ(dc.GetDeviceOrigin(), QPoint(3, 4));
        ASSERT_TRUE(FitFullPage(dc, D2DBox(0, 20, 0, 30), kClient));
        EXPECT_GT(dc.GetZoom(), 0.0);
        EXPECT_TRUE(std::isfinite(dc.GetZoom()));
    }
}
