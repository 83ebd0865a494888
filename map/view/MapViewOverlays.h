#pragma once
// The pens of the light shapes drawn over a map view's cached picture.
#include <QColor>
#include <QLine>
#include <QPolygon>
#include <QRect>

class QPainter;

namespace zr {

// Rubber lines show on white paper in this grey, dotted, over a white line
// so they stay visible on dark grids too.
inline const QColor kMapViewRubberColor(0x64, 0x64, 0x64);

void MapViewRubberRect(QPainter& p, const QRect& r);
void MapViewRubberLine(QPainter& p, const QLine& line);
void MapViewRubberPolyline(QPainter& p, const QPolygon& line);

} // namespace zr
