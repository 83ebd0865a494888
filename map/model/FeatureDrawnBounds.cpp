// Kept apart from the other helpers: it is the only one that needs the
// feature renderers.
#include "Feature.h"
#include "MapHelpers.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zr::model {

namespace {

// A measuring bitmap is a view's size at most; a larger request is a
// mistake, not something to allocate.
constexpr qint64 kDrawnMaxSide = 32768;
constexpr qint64 kDrawnMaxPixels = qint64(1) << 26;

// Puts the context's own painter back however the drawing ends.
class DrawnPainterSwap {
public:
    DrawnPainterSwap(MapDrawContext* ctx, QPainter* painter) : m_ctx(ctx), m_old(ctx ? ctx->GetDC() : nullptr)
    {
        if (m_ctx)
            m_ctx->AttachDC(painter);
    }
    ~DrawnPainterSwap()
    {
        if (m_ctx)
            m_ctx->AttachDC(m_old);
    }
    DrawnPainterSwap(const DrawnPainterSwap&) = delete;
    DrawnPainterSwap& operator=(const DrawnPainterSwap&) = delete;

private:
    MapDrawContext* m_ctx;
    QPainter* m_old;
};

void DrawnDrawSmooth(FEATURE& feature, QPainter* painter, MapDrawContext* ctx)
{
    if (auto* p = dynamic_cast<D2PointFeature*>(&feature))
        p->DrawGdiPlus(painter, ctx, 255);
    else if (auto* c = dynamic_cast<D2CurveFeature*>(&feature))
        c->DrawGdiPlus(painter, ctx, 255);
    else if (auto* g = dynamic_cast<D2PolygonFeature*>(&feature))
        g->DrawGdiPlus(painter, ctx, 255);
    else if (auto* a = dynamic_cast<D2AnnoteFeature*>(&feature))
        a->DrawGdiPlus(painter, ctx, 255);
}

} // namespace

bool MeasureDrawnBounds(FEATURE& feature, const ZrRect& rect, MapDrawContext* ctx, ZrRect& out)
{
    const qint64 width = qint64(rect.right) - rect.left;
    const qint64 height = qint64(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0 || width > kDrawnMaxSide || height > kDrawnMaxSide || width * height > kDrawnMaxPixels)
        return false;
    QImage bitmap(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (bitmap.isNull())
        return false;
    if (ctx) {
        // The bitmap stands in for the device the context measures: same
        // resolution, so sizes in millimetres come out the same.
        const double pxPerCmX = ctx->GetPixelsPerCmX();
        const double pxPerCmY = ctx->GetPixelsPerCmY();
        if (pxPerCmX > 0.0 && pxPerCmY > 0.0 && pxPerCmX < 1e6 && pxPerCmY < 1e6) {
            bitmap.setDotsPerMeterX(static_cast<int>(std::lround(pxPerCmX * 100.0)));
            bitmap.setDotsPerMeterY(static_cast<int>(std::lround(pxPerCmY * 100.0)));
        }
    }
    bitmap.fill(QColor(Qt::white));
    {
        QPainter painter(&bitmap);
        const DrawnPainterSwap swap(ctx, &painter);
        DrawnDrawSmooth(feature, &painter, ctx);
    }

    int left = bitmap.width();
    int right = -1;
    int firstRow = -1; // device rows, top down
    int lastRow = -1;
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        int rowLeft = -1;
        int rowRight = -1;
        for (int x = 0; x < bitmap.width(); ++x) {
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF) {
                if (rowLeft < 0)
                    rowLeft = x;
                rowRight = x;
            }
        }
        if (rowLeft < 0)
            continue;
        left = std::min(left, rowLeft);
        right = std::max(right, rowRight);
        if (firstRow < 0)
            firstRow = y;
        lastRow = y;
    }
    if (right < 0)
        return false;
    // Counted from the bottom line as a bottom-up bitmap stores rows, the
    // highest drawn row is i1 = h - 1 - firstRow and the lowest i0 = h - 1 -
    // lastRow; the rectangle's top and bottom are h - i1 and h - i0.
    out.left = left;
    out.right = right;
    out.top = firstRow + 1;
    out.bottom = lastRow + 1;
    return true;
}

} // namespace zr::model
