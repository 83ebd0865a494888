/*
 * Moves and scales map pages by computing a new zoom and device origin and writing both into a
 * context. A fit derives a scale from the target and the client, limits it so that the page stays
 * within the device reach, then scales the distance from the target's corner to the origin by the
 * same amount. Fits that start from a page extent measure it at zoom 1 and put the old zoom back
 * on failure. The scoped functions run these steps over several views and report one effect per
 * view. Scroll-bar, wheel, drag, marquee and preview functions are plain arithmetic and touch no
 * context.
 */
#include "MapNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace zr::model::nav {

namespace {

// Page points are kept within a quarter of the reach from the anchor, so
// the origin and every page corner stay inside the whole reach.
constexpr double kNavHalfReach = kDeviceReach / 4.0;

// Truncation toward zero, held within the device reach so the int origin
// never overflows whatever the scale.
int NavTruncToReach(double v)
{
    // Only NaN differs from itself. It and the out-of-range values below must be caught before the
    // cast, because converting them to int is undefined; infinities end at the reach limits.
    if (v != v)
        return 0;
    if (v > kDeviceReach)
        return static_cast<int>(kDeviceReach);
    if (v < -kDeviceReach)
        return -static_cast<int>(kDeviceReach);
    return static_cast<int>(v);
}

int NavSaturateAdd(int a, std::int64_t b)
{
    // Added in 64 bits so that the sum of two large ints is exact before it is limited; an int sum
    // could overflow first.
    const std::int64_t r = static_cast<std::int64_t>(a) + b;
    const auto lim = static_cast<std::int64_t>(kDeviceReach);
    return static_cast<int>(std::clamp(r, -lim, lim));
}

int NavSaturateInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

bool NavBoxUsable(const D2DBox& b)
{
    // An infinite edge would turn the reach arithmetic into infinity or NaN, so such a box counts
    // as no box at all.
    return !b.IsEmpty() && std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) &&
           std::isfinite(b.ymax);
}

bool NavHasResolution(const MapDrawContext& dc)
{
    return dc.GetPixelsPerCmX() > 0.0 && dc.GetPixelsPerCmY() > 0.0;
}

// The fits divide by the zoom to get relative limits, so zero, negative, NaN and infinite zooms
// are refused before that.
bool NavUsableZoom(const MapDrawContext& dc)
{
    return dc.GetZoom() > 0.0 && std::isfinite(dc.GetZoom());
}

// Scale and centring offsets of fitting rw x rh into W x H. The axis that
// limits the scale starts at the inset edge; the other is centred in the
// spare room. When the scale had to be limited both axes are centred.
struct NavFitScale {
    // Factor on device distances as they are at the zoom in force when the fit is computed.
    double s = 1.0;
    // Pixels from the client's top-left corner to the fitted rectangle's corner; callers add them
    // to the scaled origin.
    int xo = 0;
    int yo = 0;
};

// divW and divH only divide and may carry a guard against zero; rw and rh are the real sizes and
// serve for centring. With W 1000, H 500 and a 200 x 50 rectangle, sx is 5 and sy 10, so s is 5,
// xo is kFitInset and yo is (500 - 50 * 5) / 2 = 125.
NavFitScale NavFitScaleFor(double W, double H, double rw, double rh, double divW, double divH,
                           double minScale, double maxScale)
{
    NavFitScale f;
    const double sx = W / divW;
    const double sy = H / divH;
    if (sx > sy) {
        f.s = sy;
        f.xo = static_cast<int>((W - rw * f.s) * 0.5);
        f.yo = kFitInset;
    } else {
        f.s = sx;
        f.xo = kFitInset;
        f.yo = static_cast<int>((H - rh * f.s) * 0.5);
    }
    // The negated comparisons also let NaN in, which then takes maxScale. The offsets are
    // recomputed because they were derived from the scale before limiting, and go through the
    // reach limit since a scale raised to minScale can make the rectangle far larger than the
    // client.
    if (!(f.s <= maxScale) || !(f.s >= minScale)) {
        f.s = std::clamp(std::isfinite(f.s) ? f.s : maxScale, minScale, maxScale);
        f.xo = NavTruncToReach((W - rw * f.s) * 0.5);
        f.yo = NavTruncToReach((H - rh * f.s) * 0.5);
    }
    return f;
}

D2DBox NavUnion(const D2DBox& a, const D2DBox* b)
{
    D2DBox r = a;
    if (b && NavBoxUsable(*b))
        r.Union(*b);
    return r;
}

// The page box (centimetres) under a device rectangle given in doubles.
D2DBox NavDevicePageBox(const MapDrawContext& dc, double x0, double y0, double x1, double y1)
{
    // Inverts the page-to-device step: subtract the origin, then divide by pixels per centimetre
    // times zoom. Callers must have checked resolution and zoom, or these divisors could be zero.
    const double kx = dc.GetPixelsPerCmX() * dc.GetZoom();
    const double ky = dc.GetPixelsPerCmY() * dc.GetZoom();
    const QPoint& o = dc.GetDeviceOrigin();
    const double ax = (x0 - o.x()) / kx, bx = (x1 - o.x()) / kx;
    const double ay = (y0 - o.y()) / ky, by = (y1 - o.y()) / ky;
    return D2DBox(std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by));
}

} // namespace

QPoint ClientCentre(const ZrRect& client)
{
    // The result is relative to the client's own corner: left and top are subtracted and not added
    // back.
    return QPoint((client.right - client.left) / 2, (client.bottom - client.top) / 2);
}

double MaxZoomFor(const MapDrawContext& dc, const D2DBox& reach)
{
    if (!NavBoxUsable(reach))
        return kMaxZoom;
    // Distances are taken from the page origin and not across the box, since the device origin is
    // where page (0, 0) lies. A small box far from it therefore limits the zoom more than a large
    // one near it.
    const double maxAbs = std::max({std::fabs(reach.xmin), std::fabs(reach.xmax), std::fabs(reach.ymin),
                                    std::fabs(reach.ymax)});
    const double ppc = std::max(dc.GetPixelsPerCmX(), dc.GetPixelsPerCmY());
    // With a farthest edge of 100 cm and 40 pixels per cm, denom is 4000 and the limit 268435456 /
    // 4000, about 67109. A product of 0 or NaN gives no limit to compute, so kMaxZoom is used.
    const double denom = maxAbs * ppc;
    if (!(denom > 0.0))
        return kMaxZoom;
    return std::clamp(kNavHalfReach / denom, kMinZoom, kMaxZoom);
}

double ClampZoom(const MapDrawContext& dc, double zoom, const D2DBox& reach)
{
    // Positive infinity, as from an overflowing product of zoom and factor, takes the upper limit;
    // zero, negative values and NaN take kMinZoom.
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        return zoom > 0.0 ? MaxZoomFor(dc, reach) : kMinZoom;
    return std::clamp(zoom, kMinZoom, MaxZoomFor(dc, reach));
}

void PanBy(MapDrawContext& dc, int dx, int dy)
{
    // The reference points into the context, so assigning to it moves the page. Each axis
    // saturates on its own.
    QPoint& o = dc.GetDeviceOrigin();
    o = QPoint(NavSaturateAdd(o.x(), dx), NavSaturateAdd(o.y(), dy));
}

bool ZoomAbout(MapDrawContext& dc, QPoint c, double factor, const D2DBox* pageExtent)
{
    if (!(factor > 0.0) || !std::isfinite(factor) || !NavHasResolution(dc) || !NavUsableZoom(dc))
        return false;
    // Must be read before SetZoom: it is the page point that has to be found under c again
    // afterwards.
    const D2DPoint p = dc.DeviceToPage(c);
    // The anchor joins the box because it may lie outside the page, and its device position must
    // stay within the reach as well.
    const D2DBox reach = NavUnion(D2DBox(p.x, p.x, p.y, p.y), pageExtent);
    dc.SetZoom(ClampZoom(dc, dc.GetZoom() * factor, reach));
    // Where the anchor lands with the new zoom and the old origin; the origin is then shifted by
    // the miss. With origin 100, c at 400 and factor 2, it lands at 700, so the origin becomes 100
    // + 400 - 700 = -200.
    const QPoint c2 = dc.PageToDevice(p);
    QPoint& o = dc.GetDeviceOrigin();
    o = QPoint(NavSaturateAdd(o.x(), static_cast<std::int64_t>(c.x()) - c2.x()),
               NavSaturateAdd(o.y(), static_cast<std::int64_t>(c.y()) - c2.y()));
    return true;
}

// Refuses before writing anything, so a false result leaves both origin and zoom as they were,
// which FitFullPage relies on.
bool ZoomToRect(MapDrawContext& dc, const ZrRect& rect, const ZrRect& client, const D2DBox* limitExtent)
{
    const double W = static_cast<double>(client.right - client.left) - 2.0 * kFitInset;
    const double H = static_cast<double>(client.bottom - client.top) - 2.0 * kFitInset;
    if (!(W > 0.0) || !(H > 0.0) || !NavHasResolution(dc) || !NavUsableZoom(dc))
        return false;
    const double rw = static_cast<double>(rect.right) - rect.left;
    const double rh = static_cast<double>(rect.bottom) - rect.top;
    const double zoom = dc.GetZoom();
    // Converted with the present origin and zoom, which are what gives the device rectangle its
    // meaning, so this has to come before either is changed.
    const D2DBox reach = NavUnion(NavDevicePageBox(dc, rect.left, rect.top, rect.right, rect.bottom), limitExtent);
    // The scale multiplies the present zoom, so the zoom limits are divided by that zoom to become
    // limits on the scale.
    const NavFitScale f = NavFitScaleFor(W, H, rw, rh, rw + kFitGuard, rh + kFitGuard, kMinZoom / zoom,
                                         MaxZoomFor(dc, reach) / zoom);
    const QPoint& o = dc.GetDeviceOrigin();
    // Scales the distance from the rectangle's edge to the origin, then places the edge at the
    // offset. With origin 100, left 300, scale 2 and offset 5 the new origin is -395; the edge,
    // 200 pixels from the old origin and 400 from the new one, lands at 5.
    const int nx = NavSaturateAdd(NavTruncToReach((static_cast<double>(o.x()) - rect.left) * f.s), f.xo);
    const int ny = NavSaturateAdd(NavTruncToReach((static_cast<double>(o.y()) - rect.top) * f.s), f.yo);
    dc.GetDeviceOrigin() = QPoint(nx, ny);
    dc.SetZoom(zoom * f.s);
    return true;
}

bool ZoomToRectF(MapDrawContext& dc, const D2DBox& deviceRect, const ZrRect& client, const D2DBox* limitExtent)
{
    const double W = static_cast<double>(client.right - client.left) - 2.0 * kFitInset;
    const double H = static_cast<double>(client.bottom - client.top) - 2.0 * kFitInset;
    if (!(W > 0.0) || !(H > 0.0) || !NavHasResolution(dc) || !NavUsableZoom(dc) || !std::isfinite(deviceRect.xmin) ||
        !std::isfinite(deviceRect.xmax) || !std::isfinite(deviceRect.ymin) || !std::isfinite(deviceRect.ymax))
        return false;
    const double rw = std::fabs(deviceRect.xmax - deviceRect.xmin);
    const double rh = std::fabs(deviceRect.ymax - deviceRect.ymin);
    // The corner that goes to the inset edge: the smaller coordinates, so a
    // rectangle given either way round fits the same.
    const double cx = std::min(deviceRect.xmin, deviceRect.xmax);
    const double cy = std::min(deviceRect.ymin, deviceRect.ymax);
    const D2DBox reach = NavUnion(NavDevicePageBox(dc, cx, cy, cx + rw, cy + rh), limitExtent);
    const double zoom = dc.GetZoom();
    // Since the rectangle is measured at zoom 1, these relative limits are then limits on the zoom
    // itself, and the scale can be stored directly as the zoom.
    const NavFitScale f = NavFitScaleFor(W, H, rw, rh, rw + kFitGuard, rh + kFitGuard, kMinZoom / zoom,
                                         MaxZoomFor(dc, reach) / zoom);
    const QPoint& o = dc.GetDeviceOrigin();
    // The distance is cut to whole pixels before scaling, so the fraction is not magnified with
    // it: origin 100 and corner 40.6 give 59, and at scale 3 the term is 177, not 178.
    const double tx = std::trunc(static_cast<double>(o.x()) - cx);
    const double ty = std::trunc(static_cast<double>(o.y()) - cy);
    const int nx = NavSaturateAdd(NavTruncToReach(tx * f.s), f.xo);
    const int ny = NavSaturateAdd(NavTruncToReach(ty * f.s), f.yo);
    dc.GetDeviceOrigin() = QPoint(nx, ny);
    dc.SetZoom(f.s);
    return true;
}

bool FitFullPage(MapDrawContext& dc, const D2DBox& pageExtent, const ZrRect& client)
{
    if (!NavBoxUsable(pageExtent) || !NavHasResolution(dc))
        return false;
    const double oldZoom = dc.GetZoom();
    // ZoomToRect multiplies the zoom it finds, so starting from 1 makes the fitted scale the final
    // zoom, and a page whose stored zoom is unusable can still be fitted.
    dc.SetZoom(1.0);
    const QPoint a = dc.PageToDevice(D2DPoint(pageExtent.xmin, pageExtent.ymin));
    const QPoint b = dc.PageToDevice(D2DPoint(pageExtent.xmax, pageExtent.ymax));
    const ZrRect r{a.x(), a.y(), b.x(), b.y()};
    if (!ZoomToRect(dc, r, client, &pageExtent)) {
        // Only the zoom needs putting back, as a refused fit has not touched the origin.
        dc.SetZoom(oldZoom);
        return false;
    }
    return true;
}

bool FitLayer(MapDrawContext& dc, const D2DBox& layerPageExtent, const ZrRect& client, const D2DBox* pageExtent)
{
    if (!NavBoxUsable(layerPageExtent) || !NavHasResolution(dc))
        return false;
    const double oldZoom = dc.GetZoom();
    dc.SetZoom(1.0);
    // Corners stay in doubles here: a layer smaller than a pixel at zoom 1 would collapse to zero
    // size if its corners were rounded.
    const QPointF a = dc.PageToDeviceF(D2DPoint(layerPageExtent.xmin, layerPageExtent.ymin));
    const QPointF b = dc.PageToDeviceF(D2DPoint(layerPageExtent.xmax, layerPageExtent.ymax));
    // The page joins the limit so that zooming in on a small layer cannot push the rest of the
    // page beyond the device reach.
    const D2DBox reach = NavUnion(layerPageExtent, pageExtent);
    if (!ZoomToRectF(dc, D2DBox(a.x(), b.x(), a.y(), b.y()), client, &reach)) {
        dc.SetZoom(oldZoom);
        return false;
    }
    return true;
}

bool FitFullPageWholeClient(MapDrawContext& dc, const D2DBox& pageExtent, const ZrRect& client)
{
    if (!NavBoxUsable(pageExtent) || !NavHasResolution(dc))
        return false;
    // The client is measured without subtracting kFitInset, which is the difference from
    // ZoomToRect.
    const double W = static_cast<double>(client.right) - client.left;
    const double H = static_cast<double>(client.bottom) - client.top;
    if (!(W > 0.0) || !(H > 0.0))
        return false;
    const double oldZoom = dc.GetZoom();
    dc.SetZoom(1.0);
    // Measured at zoom 1 and held within the reach, so a huge extent gives a large but valid int.
    const int left = NavTruncToReach(dc.PageXToDevice(pageExtent.xmin));
    const int top = NavTruncToReach(dc.PageYToDevice(pageExtent.ymin));
    const int right = NavTruncToReach(dc.PageXToDevice(pageExtent.xmax));
    const int bottom = NavTruncToReach(dc.PageYToDevice(pageExtent.ymax));
    const double width = static_cast<double>(right) - left;
    const double height = static_cast<double>(bottom) - top;
    if (width < 0.0 || height < 0.0) {
        dc.SetZoom(oldZoom);
        return false;
    }
    // A page of no width or height gets the fit's guard instead of a
    // division by zero; the zoom limit then holds the scale.
    const double divW = width > 0.0 ? width : kFitGuard;
    const double divH = height > 0.0 ? height : kFitGuard;
    // The zoom is 1 at this point, so the limits are passed undivided and the scale becomes the
    // zoom below.
    const NavFitScale f = NavFitScaleFor(W, H, width, height, divW, divH, kMinZoom, MaxZoomFor(dc, pageExtent));
    const QPoint& o = dc.GetDeviceOrigin();
    const int nx = NavSaturateAdd(NavTruncToReach((static_cast<double>(o.x()) - left) * f.s), f.xo);
    const int ny = NavSaturateAdd(NavTruncToReach((static_cast<double>(o.y()) - top) * f.s), f.yo);
    dc.GetDeviceOrigin() = QPoint(nx, ny);
    dc.SetZoom(f.s);
    return true;
}

bool AlignToView(const MapDrawContext& current, MapDrawContext& other, const D2DBox& dataRect)
{
    if (!NavBoxUsable(dataRect) || !NavHasResolution(other))
        return false;
    // Map y grows upward and device y downward, so the top-left corner on screen comes from xmin
    // and ymax.
    const QPoint tl = current.MapToDevice(D2DPoint(dataRect.xmin, dataRect.ymax));
    const QPoint br = current.MapToDevice(D2DPoint(dataRect.xmax, dataRect.ymin));
    const double oldZoom = other.GetZoom();
    other.SetZoom(1.0);
    const ZrRect g = other.GetMapRectOnDevice();
    const double gw = std::fabs(static_cast<double>(g.right) - g.left);
    const double gh = std::fabs(static_cast<double>(g.bottom) - g.top);
    // The smaller ratio keeps the whole rectangle inside the target: a 400 x 300 target and 200 x
    // 100 at zoom 1 give min(2, 3) = 2. A zero gw or gh yields infinity or NaN here, and the test
    // below rejects it before k is used.
    const double k = std::min((static_cast<double>(br.x()) - tl.x()) / gw,
                              (static_cast<double>(br.y()) - tl.y()) / gh);
    if (!(gw > 0.0) || !(gh > 0.0) || !(k > 0.0) || !std::isfinite(k)) {
        other.SetZoom(oldZoom);
        return false;
    }
    D2DBox reach;
    // The limit comes from the other context's own map rectangle, because dataRect is in the
    // current view's units. The corners are sorted, as the two axes may run in opposite
    // directions.
    if (const D2DBox* m = other.GetMapRect(); m && NavBoxUsable(*m)) {
        const D2DPoint a = other.MapToPage(D2DPoint(m->xmin, m->ymin));
        const D2DPoint b = other.MapToPage(D2DPoint(m->xmax, m->ymax));
        reach = D2DBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    }
    other.SetZoom(ClampZoom(other, k, reach));
    // Measured again at the final zoom, which may have been limited below or above k; the pan then
    // covers what is left between the two top-left corners.
    const ZrRect g2 = other.GetMapRectOnDevice();
    PanBy(other, NavSaturateInt(static_cast<std::int64_t>(tl.x()) - g2.left),
          NavSaturateInt(static_cast<std::int64_t>(tl.y()) - g2.top));
    return true;
}

std::vector<NavigationEffect> ApplyNavigation(std::span<NavigationView> views, std::size_t current,
                                              MapOperateScope scope, MapNavigationKind kind, int dx, int dy,
                                              double factor)
{
    std::vector<NavigationEffect> effects(views.size(), NavigationEffect::None);
    if (current >= views.size() || !views[current].dc)
        return effects;
    // One anchor serves every window in the scope, even those whose client has a different size.
    const QPoint c = ClientCentre(views[current].client);
    auto apply = [&](std::size_t i) {
        NavigationView& v = views[i];
        if (!v.dc)
            return;
        // A pan reports Changed even when the origin was already at its limit; a zoom reports it
        // only when ZoomAbout accepted the factor and the context.
        if (kind == MapNavigationKind::Pan) {
            PanBy(*v.dc, dx, dy);
            effects[i] = NavigationEffect::Changed;
        } else if (ZoomAbout(*v.dc, c, factor, v.pageExtent)) {
            effects[i] = NavigationEffect::Changed;
        }
    };
    switch (scope) {
    case MapOperateScope::Current:
        apply(current);
        break;
    case MapOperateScope::All:
        for (std::size_t i = 0; i < views.size(); ++i)
            apply(i);
        break;
    case MapOperateScope::Other:
        // The view acted in keeps its transform and is only asked to show its cached image again.
        effects[current] = NavigationEffect::Repaint;
        for (std::size_t i = 0; i < views.size(); ++i)
            if (i != current)
                apply(i);
        break;
    }
    return effects;
}

namespace {

template <typename FitFn>
std::vector<NavigationEffect> NavFitScoped(std::span<NavigationView> views, std::size_t current,
                                           MapOperateScope scope, const AlignRectFn& alignRect, FitFn fit)
{
    std::vector<NavigationEffect> effects(views.size(), NavigationEffect::None);
    if (current >= views.size() || !views[current].dc)
        return effects;
    MapDrawContext& cur = *views[current].dc;
    // Saved before the fit because scope Other uses the current view only as the pattern for the
    // rest and puts it back at the end.
    const QPoint savedOrigin = cur.GetDeviceOrigin();
    const double savedZoom = cur.GetZoom();
    // The current view has to be fitted first, since the others are aligned to where it ends up.
    // If its fit is refused, no window moves.
    if (!fit(views[current]))
        return effects;
    effects[current] = NavigationEffect::Changed;
    if (scope == MapOperateScope::Current)
        return effects;
    for (std::size_t i = 0; i < views.size(); ++i) {
        // A view that shares the current context is skipped; aligning it would move the pattern
        // while the rest still depend on it.
        if (i == current || !views[i].dc || views[i].dc == &cur)
            continue;
        std::optional<D2DBox> rect;
        // With a callback, an empty answer leaves that window alone. Without one, the window's own
        // map rectangle is taken unconverted, which holds only when both use the same map units.
        if (alignRect)
            rect = alignRect(i);
        else if (const D2DBox* m = views[i].dc->GetMapRect())
            rect = *m;
        if (rect && AlignToView(cur, *views[i].dc, *rect))
            effects[i] = NavigationEffect::Changed;
    }
    // Must follow the loop, because AlignToView reads the fitted transform for each window.
    if (scope == MapOperateScope::Other) {
        cur.GetDeviceOrigin() = savedOrigin;
        cur.SetZoom(savedZoom);
    }
    return effects;
}

} // namespace

std::vector<NavigationEffect> ZoomToRectScoped(std::span<NavigationView> views, std::size_t current,
                                               MapOperateScope scope, const ZrRect& rect,
                                               const AlignRectFn& alignRect)
{
    // NavFitScoped calls this for the current view alone, after checking that its context is not
    // null.
    return NavFitScoped(views, current, scope, alignRect, [&](NavigationView& v) {
        return ZoomToRect(*v.dc, rect, v.client, v.pageExtent);
    });
}

std::vector<NavigationEffect> ZoomToRectFScoped(std::span<NavigationView> views, std::size_t current,
                                                MapOperateScope scope, const D2DBox& deviceRect,
                                                const AlignRectFn& alignRect)
{
    return NavFitScoped(views, current, scope, alignRect, [&](NavigationView& v) {
        return ZoomToRectF(*v.dc, deviceRect, v.client, v.pageExtent);
    });
}

std::vector<NavigationEffect> FitAllMapsFullPage(std::span<NavigationView> views, std::size_t current,
                                                 MapOperateScope scope)
{
    std::vector<NavigationEffect> effects(views.size(), NavigationEffect::None);
    if (current >= views.size() || scope == MapOperateScope::Current)
        return effects;
    // Each window is fitted from its own extent and client, so unlike NavFitScoped the order does
    // not matter and one refusal does not stop the others.
    auto fit = [&](std::size_t i) {
        NavigationView& v = views[i];
        if (v.dc && v.pageExtent && FitFullPageWholeClient(*v.dc, *v.pageExtent, v.client))
            effects[i] = NavigationEffect::Changed;
    };
    for (std::size_t i = 0; i < views.size(); ++i)
        if (i != current)
            fit(i);
    if (scope == MapOperateScope::All)
        fit(current);
    return effects;
}

namespace {

// The maximum is what remains of size beyond the page. Size 2000, page 800 and position 300 give
// maximum 1200, page step 200 and single step 20; the steps never fall below 1, so a short bar
// still moves.
ScrollBarNumbers NavBar(bool enabled, std::int64_t size, int page, std::int64_t position)
{
    ScrollBarNumbers b;
    b.enabled = enabled;
    b.size = NavSaturateInt(size);
    b.page = std::max(0, page);
    b.maximum = std::max(0, NavSaturateInt(static_cast<std::int64_t>(b.size) - b.page));
    b.position = NavSaturateInt(std::clamp<std::int64_t>(position, 0, b.maximum));
    // A form's standard steps: a tenth of the size per page, a tenth of that per line.
    b.pageStep = std::max(1, b.size / 10);
    b.singleStep = std::max(1, b.pageStep / 10);
    return b;
}

} // namespace

std::optional<ScrollBarsState> ComputeScrollBars(const ZrRect& p, const ZrRect& k)
{
    // The range is the union of page and client, so it still covers the client when the page is
    // scrolled away from it. A page from -100 to 900 in a client from 0 to 600 gives w 1000,
    // position 100 and maximum 400.
    const std::int64_t ul = std::min(p.left, k.left), ur = std::max(p.right, k.right);
    const std::int64_t ut = std::min(p.top, k.top), ub = std::max(p.bottom, k.bottom);
    const std::int64_t w = ur - ul, h = ub - ut;
    if (w < 0 || h < 0)
        return std::nullopt;
    const std::int64_t hpos = k.left - ul;
    const std::int64_t vpos = k.top - ut;
    const int cw = k.right - k.left, ch = k.bottom - k.top;
    // The union contains the client, so it is wider exactly when the page sticks out on some side;
    // even a small page partly out of view gets a bar.
    const bool needW = w > cw, needH = h > ch;
    if (!needW && !needH && !(w > 0 && h > 0))
        return std::nullopt;
    // A bar that is not needed is disabled at position 0 and its scroll
    // size gets the slack.
    ScrollBarsState s;
    s.horizontal = NavBar(needW, needW ? w : w + kScrollSlack, cw, needW ? hpos : 0);
    s.vertical = NavBar(needH, needH ? h : h + kScrollSlack, ch, needH ? vpos : 0);
    return s;
}

double WheelStep(double pending, int delta)
{
    // Notches accumulate by multiplication, so opposite ones cancel: two up give 1.44, one down
    // returns to 1.2. A delta of 0 counts as down.
    return delta > 0 ? pending * kWheelFactor : pending / kWheelFactor;
}

double InteractiveZoomFactor(int dx)
{
    // Whole steps only: 60 pixels right are 2 steps and give 1.05 squared, 1.1025; 60 left give
    // 0.9025. Under 25 pixels either way the exponent is 0 and the factor 1.
    const std::int64_t e = std::llabs(static_cast<std::int64_t>(dx)) / kInteractiveStepPx;
    return std::pow(dx > 0 ? 1.05 : 0.95, static_cast<double>(e));
}

std::optional<ZrRect> MarqueeRect(QPoint anchor, QPoint current)
{
    const std::int64_t dx = static_cast<std::int64_t>(current.x()) - anchor.x();
    const std::int64_t dy = static_cast<std::int64_t>(current.y()) - anchor.y();
    // One short side is enough to drop the marquee: a 10 x 2 drag gives nothing. Sorting the
    // corners below yields the normalised rectangle that ZoomToRect takes.
    if (std::llabs(dx) < kMarqueeMinPx || std::llabs(dy) < kMarqueeMinPx)
        return std::nullopt;
    return ZrRect{std::min(anchor.x(), current.x()), std::min(anchor.y(), current.y()),
                  std::max(anchor.x(), current.x()), std::max(anchor.y(), current.y())};
}

ZoomPreview ZoomPreviewFor(int W, int H, double f)
{
    ZoomPreview p;
    // An unusable factor becomes 1, which maps the whole image onto the whole client.
    if (!(f > 0.0) || !std::isfinite(f))
        f = 1.0;
    const double w = W, h = H;
    if (f > 1.0) {
        p.enlarge = true;
        // Takes the centred part of size w / f, matching a zoom about the client centre. At f 2 an
        // 800 x 600 client shows the source (200, 150) of size 400 x 300; at f 0.5 that same
        // rectangle is the destination instead.
        p.source = QRectF(w * (f - 1.0) / (2.0 * f), h * (f - 1.0) / (2.0 * f), w / f, h / f);
        p.destination = QRectF(0.0, 0.0, w, h);
    } else {
        p.source = QRectF(0.0, 0.0, w, h);
        p.destination = QRectF((1.0 - f) * w * 0.5, (1.0 - f) * h * 0.5, w * f, h * f);
    }
    return p;
}

} // namespace zr::model::nav
