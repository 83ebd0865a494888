#pragma once
// The pens of the light shapes drawn over a map view's cached picture.
#include <QColor>
#include <QLine>
#include <QPoint>
#include <QPolygon>
#include <QRect>

class QPainter;

namespace zr {

// Rubber lines show on white paper in this grey, dotted, over a white line
// so they stay visible on dark grids too.
inline const QColor kMapViewRubberColor(0x64, 0x64, 0x64);
// Drag outlines and guides show in the lighter grey.
inline const QColor kMapViewGuideColor(0x9B, 0x9B, 0x9B);

void MapViewRubberRect(QPainter& p, const QRect& r, const QColor& colour = kMapViewRubberColor);
void MapViewRubberLine(QPainter& p, const QLine& line, const QColor& colour = kMapViewRubberColor);
void MapViewRubberPolyline(QPainter& p, const QPolygon& line);

// The dotted frame just outside a selection's device box and, with
// handles, its eight grey resize handles (0 top middle, then clockwise).
void MapViewSelectionFrame(QPainter& p, const QRect& box, bool handles);
// Whether p is in the zone of handle h of box: strictly inside the handle
// for a pointer that may activate it, or (stay) within the wider inclusive
// zone where an active handle stays active while the button is up.
bool MapViewHandleZone(int h, QPoint p, const QRect& box, bool stay);
// The scale a drag of handle h to p gives box: along y for the edge
// handles 0 and 4, along x for the others, measured from the opposite side.
// A box flat on screen along that axis (under one pixel) has no size to
// scale by: 1.
double MapViewResizeFactor(int h, QPoint p, const QRect& box);

} // namespace zr
