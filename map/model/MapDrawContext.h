#pragma once
// Turns positions between the three coordinate spaces of a 2-D page: map
// coordinates (the data's own units, y up), page centimetres (y down) and
// device pixels (y down). One per page; the views attach their painter and
// move the zoom and origin; every renderer converts through it.
#include "Geometry.h"
#include "MapProgress.h"

#include <QColor>
#include <QPoint>
#include <QPointF>

#include <cstdint>

class QPainter;
class QPaintDevice;

namespace zr::model {

// A device rectangle given by its edges, right and bottom exclusive in the
// way window client rectangles are (width = right - left).
struct ZrRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Colours are stored as 0x00BBGGRR; any value from 0x1000000 up means "no
// colour": that outline, fill or text is not drawn.
inline constexpr std::int32_t kNoColor = 0x1000000;
inline bool IsNoColor(std::int32_t color) { return color < 0 || color >= kNoColor; }
// The stored colour as a QColor with the given opacity (0..255) as alpha.
inline QColor ColorRefToQColor(std::int32_t color, int alpha = 255)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, alpha);
}
inline std::int32_t QColorToColorRef(const QColor& c)
{
    return (c.blue() << 16) | (c.green() << 8) | c.red();
}

class MapDrawContext {
public:
    MapDrawContext() = default;

    // Keeps the painter; null detaches. Does not re-measure the resolution.
    void AttachDC(QPainter* painter);
    QPainter* GetDC() const { return m_painter; }
    // A drawing with feedback reports its progress there and stops when it is
    // cancelled; it also touches none of the page's lazy caches (they were
    // brought up to date by ZrBasemap::PrepareForDraw), so it may run off the
    // user-interface thread. Without feedback the global display is used.
    void SetFeedback(MapRenderFeedback* feedback) { m_feedback = feedback; }
    MapRenderFeedback* GetFeedback() const { return m_feedback; }

    // Reads the logical resolution of the painter's device (or of a device
    // given directly, for measuring without drawing). A device that reports
    // 0 dots per inch leaves the pixels per centimetre at 0.
    void MeasureDevice();
    void MeasureDevice(const QPaintDevice* device);
    // Forces the resolution (tests, printing at a chosen resolution).
    void SetPixelsPerCm(double px, double py) { m_pxPerCmX = px; m_pxPerCmY = py; }
    double GetPixelsPerCmX() const;
    double GetPixelsPerCmY() const;

    double GetZoom() const { return m_zoom; }
    void SetZoom(double zoom) { m_zoom = zoom; }
    QPoint& GetDeviceOrigin() { return m_origin; }
    const QPoint& GetDeviceOrigin() const { return m_origin; }
    void OffsetDeviceOrigin(int dx, int dy) { m_origin += QPoint(dx, dy); }
    ZrRect* GetDeviceRect() { return &m_clientRect; }
    const ZrRect* GetDeviceRect() const { return &m_clientRect; }
    void SetDeviceRect(const ZrRect& r) { m_clientRect = r; }
    // Moves the page rectangle the context points to.
    void OffsetPageRect(double dx, double dy);

    // The page owns these; the context only points at them.
    void SetScalePointers(double* scaleX, double* scaleY) { m_scaleX = scaleX; m_scaleY = scaleY; }
    void SetMapRect(D2DBox* mapRect) { m_mapRect = mapRect; }
    void SetPageRect(D2DBox* pageRect) { m_pageRect = pageRect; }
    D2DBox* GetMapRect() const { return m_mapRect; }
    D2DBox* GetPageRect() const { return m_pageRect; }
    // 1.0 while no scale is attached.
    double GetScaleX() const { return m_scaleX ? *m_scaleX : 1.0; }
    double GetScaleY() const { return m_scaleY ? *m_scaleY : 1.0; }

    // Lengths (no origin).
    double PageLengthXToDevice(double length) const;
    double PageLengthYToDevice(double length) const;
    double DeviceLengthXToPage(int n) const;
    double DeviceLengthYToPage(int n) const;
    double GetDevicePerMapUnitX() const;
    double GetDevicePerMapUnitY() const;

    // Single coordinates.
    double PageXToDevice(double x) const;
    double PageYToDevice(double y) const;
    double DeviceXToPage(int dx) const;
    double DeviceYToPage(int dy) const;
    double MapXToPage(double x) const;
    double MapYToPage(double y) const;
    // Truncated toward zero, never rounded.
    int MapXToDevice(double x) const;
    int MapYToDevice(double y) const;
    double DeviceXToMap(int dx) const;
    double DeviceYToMap(int dy) const;

    // Points.
    QPoint PageToDevice(const D2DPoint& p) const;
    QPointF PageToDeviceF(const D2DPoint& p) const;
    D2DPoint DeviceToPage(const QPoint& p) const;
    D2DPoint PageToMap(const D2DPoint& p) const;
    D2DPoint MapToPage(const D2DPoint& p) const;
    D2DPoint DeviceToMap(const QPoint& p) const;
    QPoint MapToDevice(const D2DPoint& p) const;
    // Page-unit features go through the page conversion, all others the map one.
    QPoint ToDevice(const D2DPoint& p, bool pageUnits) const
    {
        return pageUnits ? PageToDevice(p) : MapToDevice(p);
    }

    // A drawing split into bands of device rows (see RowBandDraw.h): which
    // features a group draws in this pass, and the rows this band fills
    // (top inclusive, bottom exclusive; none: the whole device).
    enum class FeaturePass { All, LinesAndAreas, PointsAndTexts };
    FeaturePass GetFeaturePass() const { return m_featurePass; }
    void SetFeaturePass(FeaturePass pass) { m_featurePass = pass; }
    void SetBandRows(int top, int bottom, int deviceHeight)
    {
        m_bandTop = top;
        m_bandBottom = bottom;
        m_bandDeviceHeight = deviceHeight;
    }
    // The height of the whole device a band is part of.
    int GetBandDeviceHeight() const { return m_bandDeviceHeight; }
    bool HasBandRows() const { return m_bandBottom > m_bandTop; }
    int GetBandTop() const { return m_bandTop; }
    int GetBandBottom() const { return m_bandBottom; }

    // Rectangles.
    D2DBox GetVisibleMapRect() const;
    D2DBox GetVisiblePageRect() const;
    ZrRect GetMapRectOnDevice() const;

private:
    void EnsureMeasured() const;

    QPainter* m_painter = nullptr;
    MapRenderFeedback* m_feedback = nullptr;
    double m_zoom = 1.0;
    double* m_scaleX = nullptr;
    double* m_scaleY = nullptr;
    QPoint m_origin;
    mutable double m_pxPerCmX = -1.0;
    mutable double m_pxPerCmY = -1.0;
    ZrRect m_clientRect;
    D2DBox* m_mapRect = nullptr;
    D2DBox* m_pageRect = nullptr;
    FeaturePass m_featurePass = FeaturePass::All;
    int m_bandTop = 0;
    int m_bandBottom = 0;
    int m_bandDeviceHeight = 0;
};

// Progress of a drawing: to the context's feedback when it has one, else to
// the global display. False when the drawing should stop.
bool DrawProgressStep(const MapDrawContext* ctx, qint64 step, qint64 total);
void DrawProgressTitle(const MapDrawContext* ctx, const QString& title);
// True when the context's feedback was cancelled (never for the global display).
inline bool DrawCancelled(const MapDrawContext* ctx)
{
    return ctx && ctx->GetFeedback() && ctx->GetFeedback()->IsCancelled();
}
// True for a drawing that must leave the page's caches alone.
inline bool DrawsInBackground(const MapDrawContext* ctx) { return ctx && ctx->GetFeedback(); }

} // namespace zr::model
