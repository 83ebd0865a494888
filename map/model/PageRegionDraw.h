#pragma once
// Redrawing only part of a page. A view that pans keeps its page image,
// shifts it by the pan and draws just the strips the shift uncovered, so a
// pan step costs a copy plus the few features that touch those strips
// instead of a whole page.
#include <QRect>

#include <vector>

class QImage;
class QPainter;

namespace zr::model {

class MapDrawContext;
class ZrBase;

// Draws the page inside `region` (device pixels) only: the context's client
// rectangle is narrowed to it for the call, so every group culls its
// features against that strip, and the painter is clipped to it (inside any
// clip it already has). Both are restored afterwards. False when the
// drawing was cancelled.
bool DrawPageRegion(ZrBase& page, QPainter* painter, MapDrawContext* ctx, const QRect& region);

// Moves the picture by (dx, dy) pixels inside the image, fills what it
// uncovered with `fill` and returns those uncovered rectangles (none for a
// zero shift; the whole image when the shift is as large as the image).
std::vector<QRect> ScrollPageImage(QImage& image, int dx, int dy, unsigned int fillArgb = 0xFFFFFFFFu);

} // namespace zr::model
