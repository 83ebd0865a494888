/*
 * Converts points and lengths between three coordinate systems: map units, page centimetres and
 * device pixels. Map to page uses the two attached rectangles and the scale; page to device uses
 * the pixel density, the zoom and the device origin, and the inverse methods undo these steps. The
 * density is measured from the painter's device on first use, so a painter has to be attached
 * before the first conversion for its resolution to count. Page and device y grow downward while
 * map y grows upward, so the flip happens only between map and page. Two free functions at the end
 * route drawing progress to the context's feedback object or to the global progress.
 */
#include "MapDrawContext.h"

#include <QPaintDevice>
#include <QPainter>

namespace zr::model {

namespace {
// Before a page attaches its rectangles the conversions behave as if both
// started at the origin, so nothing reads through a null pointer.
const D2DBox kOriginBox(0.0, 0.0, 0.0, 0.0);

// Drops the fraction toward zero, so 3.9 gives 3 and -3.9 gives -3. The first test is negated so
// that NaN, which fails every comparison, enters that branch too and comes back as 0.
int TruncToInt(double v)
{
    // Far outside any device: clamp instead of overflowing the cast.
    if (!(v > -2.0e9))
        return v != v ? 0 : -2000000000;
    if (v > 2.0e9)
        return 2000000000;
    return static_cast<int>(v);
}
} // namespace

void MapDrawContext::AttachDC(QPainter* painter)
{
    m_painter = painter;
}

void MapDrawContext::MeasureDevice()
{
    MeasureDevice(m_painter ? m_painter->device() : nullptr);
}

void MapDrawContext::MeasureDevice(const QPaintDevice* device)
{
    if (!device) {
        // Zero counts as measured, because EnsureMeasured looks for negative values. A later
        // conversion therefore does not measure again; after attaching a painter, MeasureDevice
        // must be called explicitly.
        m_pxPerCmX = 0.0;
        m_pxPerCmY = 0.0;
        return;
    }
    // An inch is 2.54 cm, so dpi / 254 * 100 is pixels per centimetre: 254 dpi gives 100, 96 dpi
    // about 37.8.
    m_pxPerCmX = device->logicalDpiX() / 254.0 * 100.0;
    m_pxPerCmY = device->logicalDpiY() / 254.0 * 100.0;
}

void MapDrawContext::EnsureMeasured() const
{
    if (m_pxPerCmX < 0.0 || m_pxPerCmY < 0.0) {
        auto* self = const_cast<MapDrawContext*>(this);
        const double keepX = m_pxPerCmX;
        const double keepY = m_pxPerCmY;
        self->MeasureDevice();
        // MeasureDevice overwrites both axes, so a density that was already set is put back and
        // only the missing axis takes the measured value.
        if (keepX >= 0.0)
            m_pxPerCmX = keepX;
        if (keepY >= 0.0)
            m_pxPerCmY = keepY;
    }
}

double MapDrawContext::GetPixelsPerCmX() const
{
    EnsureMeasured();
    return m_pxPerCmX;
}

double MapDrawContext::GetPixelsPerCmY() const
{
    EnsureMeasured();
    return m_pxPerCmY;
}

void MapDrawContext::OffsetPageRect(double dx, double dy)
{
    if (!m_pageRect)
        return;
    // Shifts the attached rectangle itself through the pointer, so everyone sharing it sees the
    // move. Its size stays the same.
    m_pageRect->xmin += dx;
    m_pageRect->xmax += dx;
    m_pageRect->ymin += dy;
    m_pageRect->ymax += dy;
}

double MapDrawContext::PageLengthXToDevice(double length) const
{
    return length * GetPixelsPerCmX() * m_zoom;
}

double MapDrawContext::PageLengthYToDevice(double length) const
{
    return length * GetPixelsPerCmY() * m_zoom;
}

double MapDrawContext::DeviceLengthXToPage(int n) const
{
    return n / (m_zoom * GetPixelsPerCmX());
}

double MapDrawContext::DeviceLengthYToPage(int n) const
{
    return n / (m_zoom * GetPixelsPerCmY());
}

// The scale is map units per page centimetre: at scale 1000, 40 pixels per cm and zoom 2, one map
// unit covers 0.08 pixels.
double MapDrawContext::GetDevicePerMapUnitX() const
{
    return GetPixelsPerCmX() * m_zoom / GetScaleX();
}

double MapDrawContext::GetDevicePerMapUnitY() const
{
    return GetPixelsPerCmY() * m_zoom / GetScaleY();
}

double MapDrawContext::PageXToDevice(double x) const
{
    return m_origin.x() + x * GetPixelsPerCmX() * m_zoom;
}

double MapDrawContext::PageYToDevice(double y) const
{
    return m_origin.y() + y * GetPixelsPerCmY() * m_zoom;
}

double MapDrawContext::DeviceXToPage(int dx) const
{
    return (dx - m_origin.x()) / (GetPixelsPerCmX() * m_zoom);
}

double MapDrawContext::DeviceYToPage(int dy) const
{
    return (dy - m_origin.y()) / (GetPixelsPerCmY() * m_zoom);
}

double MapDrawContext::MapXToPage(double x) const
{
    const D2DBox& m = m_mapRect ? *m_mapRect : kOriginBox;
    const D2DBox& p = m_pageRect ? *m_pageRect : kOriginBox;
    return (x - m.xmin) / GetScaleX() + p.xmin;
}

double MapDrawContext::MapYToPage(double y) const
{
    const D2DBox& m = m_mapRect ? *m_mapRect : kOriginBox;
    const D2DBox& p = m_pageRect ? *m_pageRect : kOriginBox;
    // The map's lower edge lands on the page's largest y. With m.ymin 0, p.ymax 20 and scale 100,
    // map y 500 gives 20 - 5 = 15.
    return p.ymax - (y - m.ymin) / GetScaleY();
}

int MapDrawContext::MapXToDevice(double x) const
{
    return TruncToInt(m_origin.x() + MapXToPage(x) * GetPixelsPerCmX() * m_zoom);
}

int MapDrawContext::MapYToDevice(double y) const
{
    return TruncToInt(m_origin.y() + MapYToPage(y) * GetPixelsPerCmY() * m_zoom);
}

double MapDrawContext::DeviceXToMap(int dx) const
{
    const D2DBox& m = m_mapRect ? *m_mapRect : kOriginBox;
    const D2DBox& p = m_pageRect ? *m_pageRect : kOriginBox;
    const double px = GetPixelsPerCmX() * m_zoom;
    // Measures from the page rectangle's left edge in pixels. With origin 10, p.xmin 2, px 50 and
    // scale 100 that edge is at 110, so dx 160 lies 50 pixels or 100 map units right of m.xmin.
    return (dx - (m_origin.x() + p.xmin * px)) / (px / GetScaleX()) + m.xmin;
}

double MapDrawContext::DeviceYToMap(int dy) const
{
    const D2DBox& m = m_mapRect ? *m_mapRect : kOriginBox;
    const D2DBox& p = m_pageRect ? *m_pageRect : kOriginBox;
    const double py = GetPixelsPerCmY() * m_zoom;
    return (m_origin.y() + p.ymax * py - dy) / (py / GetScaleY()) + m.ymin;
}

QPoint MapDrawContext::PageToDevice(const D2DPoint& p) const
{
    return QPoint(TruncToInt(PageXToDevice(p.x)), TruncToInt(PageYToDevice(p.y)));
}

QPointF MapDrawContext::PageToDeviceF(const D2DPoint& p) const
{
    return QPointF(PageXToDevice(p.x), PageYToDevice(p.y));
}

D2DPoint MapDrawContext::DeviceToPage(const QPoint& p) const
{
    return D2DPoint(DeviceXToPage(p.x()), DeviceYToPage(p.y()));
}

D2DPoint MapDrawContext::PageToMap(const D2DPoint& pt) const
{
    const D2DBox& m = m_mapRect ? *m_mapRect : kOriginBox;
    const D2DBox& p = m_pageRect ? *m_pageRect : kOriginBox;
    return D2DPoint((pt.x - p.xmin) * GetScaleX() + m.xmin, (p.ymax - pt.y) * GetScaleY() + m.ymin);
}

D2DPoint MapDrawContext::MapToPage(const D2DPoint& p) const
{
    return D2DPoint(MapXToPage(p.x), MapYToPage(p.y));
}

D2DPoint MapDrawContext::DeviceToMap(const QPoint& p) const
{
    return D2DPoint(DeviceXToMap(p.x()), DeviceYToMap(p.y()));
}

QPoint MapDrawContext::MapToDevice(const D2DPoint& p) const
{
    return QPoint(MapXToDevice(p.x), MapYToDevice(p.y));
}

D2DBox MapDrawContext::GetVisibleMapRect() const
{
    // Bottom goes before top because the larger device y is the smaller map y; the page version
    // below needs no such swap.
    return D2DBox(DeviceXToMap(m_clientRect.left), DeviceXToMap(m_clientRect.right),
                  DeviceYToMap(m_clientRect.bottom), DeviceYToMap(m_clientRect.top));
}

D2DBox MapDrawContext::GetVisiblePageRect() const
{
    return D2DBox(DeviceXToPage(m_clientRect.left), DeviceXToPage(m_clientRect.right),
                  DeviceYToPage(m_clientRect.top), DeviceYToPage(m_clientRect.bottom));
}

ZrRect MapDrawContext::GetMapRectOnDevice() const
{
    const D2DBox& m = m_mapRect ? *m_mapRect : kOriginBox;
    ZrRect r;
    r.left = MapXToDevice(m.xmin);
    r.top = MapYToDevice(m.ymax);
    r.right = MapXToDevice(m.xmax);
    r.bottom = MapYToDevice(m.ymin);
    return r;
}

bool DrawProgressStep(const MapDrawContext* ctx, qint64 step, qint64 total)
{
    // A feedback object replaces the global progress entirely, and its result is handed back to
    // the caller unchanged.
    if (ctx && ctx->GetFeedback())
        return ctx->GetFeedback()->Step(step, total);
    return StepGlobalProgress(step, total);
}

void DrawProgressTitle(const MapDrawContext* ctx, const QString& title)
{
    // With a feedback object the title is dropped, so the global progress display is not touched
    // by a drawing that reports its steps elsewhere.
    if (ctx && ctx->GetFeedback())
        return;
    SetGlobalProgressTitle(title);
}

} // namespace zr::model
