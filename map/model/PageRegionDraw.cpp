/*
 * Redraws a page piecemeal after a pan. ScrollPageImage shifts the kept picture and returns the
 * strips it had to fill, and DrawPageRegion draws the page into one such rectangle. The strips do
 * not overlap, so drawing each of them once completes the picture.
 */
#include "PageRegionDraw.h"

#include "MapDrawContext.h"
#include "ZrBase.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <cstring>

namespace zr::model {

bool DrawPageRegion(ZrBase& page, QPainter* painter, MapDrawContext* ctx, const QRect& region)
{
    if (!painter || !ctx || region.isEmpty())
        return true;
    // Copied out so that it can be put back after the draw, whether or not that was cancelled.
    const ZrRect saved = *ctx->GetDeviceRect();
    // QRect's right() and bottom() name the last pixel inside: left 10 and width 5 give 14, so 1
    // is added to pass the edge, 15.
    ctx->SetDeviceRect(ZrRect{region.left(), region.top(), region.right() + 1, region.bottom() + 1});
    painter->save();
    painter->setClipRect(region, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const bool ok = page.Draw(painter, ctx);
    painter->restore();
    ctx->SetDeviceRect(saved);
    return ok;
}

std::vector<QRect> ScrollPageImage(QImage& image, int dx, int dy, unsigned int fillArgb)
{
    std::vector<QRect> uncovered;
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0 || (dx == 0 && dy == 0))
        return uncovered;
    if (std::abs(dx) >= w || std::abs(dy) >= h) {
        image.fill(fillArgb);
        uncovered.emplace_back(0, 0, w, h);
        return uncovered;
    }
    // Rows move as whole scan lines; within a row the pixels shift by dx.
    const int bpp = image.depth() / 8;
    if (bpp > 0 && image.depth() % 8 == 0) {
        const int rowBytes = (w - std::abs(dx)) * bpp;
        // With w 100 and dx -30, 70 pixels of each row move from x 30 to x 0.
        const int srcX = dx >= 0 ? 0 : -dx;
        const int dstX = dx >= 0 ? dx : 0;
        // The row order reads each source row before it is overwritten: from the bottom when the
        // picture moves down, from the top when it moves up.
        if (dy >= 0) {
            for (int y = h - 1; y >= dy; --y)
                std::memmove(image.scanLine(y) + dstX * bpp, image.constScanLine(y - dy) + srcX * bpp, size_t(rowBytes));
        } else {
            for (int y = 0; y < h + dy; ++y)
                std::memmove(image.scanLine(y) + dstX * bpp, image.constScanLine(y - dy) + srcX * bpp, size_t(rowBytes));
        }
    } else {
        const QImage copy = image.copy();
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(dx, dy, copy);
    }
    const QRect columns = dx > 0 ? QRect(0, 0, dx, h) : QRect(w + dx, 0, -dx, h);
    const QRect rows = dy > 0 ? QRect(0, 0, w, dy) : QRect(0, h + dy, w, -dy);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (dx != 0) {
        p.fillRect(columns, QColor::fromRgba(fillArgb));
        uncovered.push_back(columns);
    }
    if (dy != 0) {
        // The corner shared with the column strip is drawn once.
        QRect r = rows;
        // With w 100, dx 30 starts the row strip at x 30, and dx -30 ends it at x 69.
        if (dx > 0)
            r.setLeft(dx);
        else if (dx < 0)
            r.setRight(w + dx - 1);
        p.fillRect(r, QColor::fromRgba(fillArgb));
        if (!r.isEmpty())
            uncovered.push_back(r);
    }
    return uncovered;
}

} // namespace zr::model
