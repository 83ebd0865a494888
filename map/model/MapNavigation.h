#pragma once
// The arithmetic of moving and scaling a page in a map view: pans, zooms
// about the client centre, fitting a rectangle, the page or a layer into the
// window, aligning other map windows to this one, and the scroll-bar numbers.
// Only the zoom and the device origin of a MapDrawContext change here; the
// view decides what to repaint, re-render and mark modified from the results.
#include "MapDrawContext.h"

#include <QPoint>
#include <QRectF>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zr::model {

// Which windows one navigation step moves.
enum class MapOperateScope : int {
    Current = 0x14001,
    All = 0x14002,
    Other = 0x14003,
};

enum class MapNavigationKind : int {
    Pan = 1,
    Zoom = 3,
};

namespace nav {

inline constexpr int kFitInset = 5;            // pixels kept free on every side of a fit
inline constexpr double kFitGuard = 1e-6;      // added to a fitted width/height before dividing
inline constexpr double kWheelFactor = 1.2;    // one wheel notch, one zoom-tool click
inline constexpr double kZoomOutFactor = 1.0 / 1.2;
inline constexpr int kWheelDelayMs = 400;      // one zoom per burst of notches
inline constexpr int kInteractiveStepPx = 25;  // horizontal drag per interactive-zoom step
inline constexpr int kMarqueeMinPx = 3;        // smaller marquees do nothing
inline constexpr int kScrollSlack = 200;       // extra scroll size along a bar that is not needed
// The origin is an int: page positions are kept within +-2^30 device pixels,
// which leaves room for the client offsets added on top.
inline constexpr double kDeviceReach = 1073741824.0;
inline constexpr double kMinZoom = 1e-6;
inline constexpr double kMaxZoom = 1e9;

// The anchor of every zoom: the client centre, halves truncated toward zero.
QPoint ClientCentre(const ZrRect& client);

// The largest zoom at which every point of reach (page centimetres) lies
// within a quarter of the device reach of the origin, so the origin and the
// page both stay inside it; kMaxZoom without a usable box.
double MaxZoomFor(const MapDrawContext& dc, const D2DBox& reach);
// zoom limited to [kMinZoom, MaxZoomFor(reach)]; a non-finite or non-positive
// zoom becomes kMinZoom.
double ClampZoom(const MapDrawContext& dc, double zoom, const D2DBox& reach);

// Adds (dx, dy) to the origin, saturating at the device reach.
void PanBy(MapDrawContext& dc, int dx, int dy);
// Zooms by factor about device point c: the page point under c stays under c
// (to the pixel, the origin being whole pixels). pageExtent, when given and
// not empty, must also stay within the device reach; the zoom is limited
// accordingly. Returns false (nothing changed) for a non-finite or
// non-positive factor or a context without a resolution.
bool ZoomAbout(MapDrawContext& dc, QPoint c, double factor, const D2DBox* pageExtent = nullptr);

// The fits return false (context unchanged) when the client, inset by
// kFitInset, has no area. ZoomAbout, ZoomToRect and ZoomToRectF also refuse
// a context whose zoom is not a positive number (a damaged page); the page
// fits start again from zoom 1 and repair it.
// Fits a normalised device rectangle (marquee, page at zoom 1) into client:
// origin and zoom of the context are set, the zoom multiplied by the scale.
// limitExtent (page centimetres), when given, also stays within the device
// reach; the scale is limited accordingly and the rectangle then centred.
bool ZoomToRect(MapDrawContext& dc, const ZrRect& rect, const ZrRect& client,
                const D2DBox* limitExtent = nullptr);
// Fits a rectangle of device doubles {xmin, xmax, ymin, ymax} measured at
// zoom 1: the zoom becomes the scale. Zero width or height is fitted with the
// same guard as ZoomToRect (the zoom limit then holds it).
bool ZoomToRectF(MapDrawContext& dc, const D2DBox& deviceRect, const ZrRect& client,
                 const D2DBox* limitExtent = nullptr);
// Fit the page extent into the client (inset); false when there is no extent.
bool FitFullPage(MapDrawContext& dc, const D2DBox& pageExtent, const ZrRect& client);
// Fit a layer's page extent into the client (inset); false without extent.
bool FitLayer(MapDrawContext& dc, const D2DBox& layerPageExtent, const ZrRect& client,
              const D2DBox* pageExtent = nullptr);
// Fit the page extent into the whole client (no inset on the measure), as
// "all maps full page" does for each window.
bool FitFullPageWholeClient(MapDrawContext& dc, const D2DBox& pageExtent, const ZrRect& client);

// Scales and moves other so that its map data rectangle dataRect (in the
// current view's map units, converted by the caller when the coordinate
// systems differ) fits without distortion into the screen rectangle the same
// coordinates occupy in current, aligned at its top-left corner. false (other
// unchanged) when other's data rectangle has no width or height on the
// device, or the target rectangle is empty.
bool AlignToView(const MapDrawContext& current, MapDrawContext& other, const D2DBox& dataRect);

// One map window taking part in a scoped navigation step.
struct NavigationView {
    MapDrawContext* dc = nullptr;
    ZrRect client;
    // Page extent used for the zoom limit; may be null.
    const D2DBox* pageExtent = nullptr;
};

// What a scoped step did to one window.
enum class NavigationEffect {
    None,      // untouched
    Repaint,   // show the cached image again, no render, not modified
    Changed,   // transform changed: mark modified, invalidate, render
};

// Pan (kind Pan, dx/dy) or zoom (kind Zoom, factor about the centre of the
// current view's client) for the scope. views[current] is the view acted in;
// the others are the other visible map windows.
std::vector<NavigationEffect> ApplyNavigation(std::span<NavigationView> views, std::size_t current,
                                              MapOperateScope scope, MapNavigationKind kind, int dx,
                                              int dy, double factor);

// The data rectangle of views[i] to align, in the current view's map units
// (after any coordinate-system conversion); nothing skips that window.
using AlignRectFn = std::function<std::optional<D2DBox>(std::size_t)>;

// ZoomToRect for the scope; alignRect gives the other windows' data rectangles.
std::vector<NavigationEffect> ZoomToRectScoped(std::span<NavigationView> views, std::size_t current,
                                               MapOperateScope scope, const ZrRect& rect,
                                               const AlignRectFn& alignRect);
// ZoomToRectF for the scope (used by layer centred after the zoom was reset).
std::vector<NavigationEffect> ZoomToRectFScoped(std::span<NavigationView> views, std::size_t current,
                                                MapOperateScope scope, const D2DBox& deviceRect,
                                                const AlignRectFn& alignRect);

// "All maps full page": nothing with scope current; every other window is
// fitted to its whole client by FitFullPageWholeClient with its own page
// extent (a view without one is left alone), and with scope all this view too.
std::vector<NavigationEffect> FitAllMapsFullPage(std::span<NavigationView> views, std::size_t current,
                                                 MapOperateScope scope);

// Scroll-bar numbers for one bar, as a QScrollBar takes them.
struct ScrollBarNumbers {
    bool enabled = false;
    int size = 0;       // scroll size (document extent along the bar)
    int page = 0;       // client extent along the bar
    int minimum = 0;
    int maximum = 0;    // size - page, at least 0
    int position = 0;
    int singleStep = 1;
    int pageStep = 1;
};

struct ScrollBarsState {
    ScrollBarNumbers horizontal;
    ScrollBarNumbers vertical;
};

// pageOnDevice: the page extent's device rectangle; client: the client
// rectangle. Nothing when the union has a negative width or height, or
// neither bar is needed and the union has no area.
std::optional<ScrollBarsState> ComputeScrollBars(const ZrRect& pageOnDevice, const ZrRect& client);

// Pending factor after one wheel notch with the given delta.
double WheelStep(double pending, int delta);
// Factor of an interactive-zoom drag dx pixels to the right (negative: left).
double InteractiveZoomFactor(int dx);
// The marquee from anchor to current, normalised; nothing when it is smaller
// than kMarqueeMinPx in either direction.
std::optional<ZrRect> MarqueeRect(QPoint anchor, QPoint current);

// Preview of a pending zoom factor f from the cached image on a W x H
// client: for f > 1 the part of the image to stretch over the whole client,
// otherwise the client rectangle the whole image shrinks into (the margins
// around it are filled white).
struct ZoomPreview {
    bool enlarge = false;
    QRectF source;      // enlarge: part of the image shown
    QRectF destination; // reduce: where the whole image goes
};
ZoomPreview ZoomPreviewFor(int W, int H, double f);

} // namespace nav
} // namespace zr::model
