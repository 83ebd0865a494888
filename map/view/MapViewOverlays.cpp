/*
 * Draws the selection frame and rubber shapes over a map view and does the arithmetic for dragging
 * the frame's handles. Handles are numbered clockwise from the top middle (0) to the top left (7);
 * the frame, the hit test and the resize factor must agree on that order. Drawing saves and
 * restores the painter, so the caller's pen and brush survive.
 */
#include "map/view/MapViewOverlays.h"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace zr {

namespace {

// Runs `draw` twice, so it must give the same shape each time: the solid white pass shows between
// the dots of the coloured one, which keeps the line visible on dark and light maps.
template <typename Draw>
void DrawRubber(QPainter& p, Draw draw, const QColor& colour = kMapViewRubberColor)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    draw();
    p.setPen(QPen(colour, 1, Qt::DotLine));
    draw();
    p.restore();
}

} // namespace

void MapViewSelectionFrame(QPainter& p, const QRect& box, bool handles)
{
    const int L = box.left(), T = box.top(), R = box.right(), B = box.bottom();
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(QRect(QPoint(L - 1, T - 1), QPoint(R + 1, B + 1)));
    if (handles) {
        const int cx = (L + R) / 2;
        const int cy = (T + B) / 2;
        const QRect squares[8] = {
            QRect(QPoint(cx - 4, T - 8), QPoint(cx + 4, T)), QRect(QPoint(R, T - 8), QPoint(R + 8, T)),
            QRect(QPoint(R, cy - 4), QPoint(R + 8, cy + 4)), QRect(QPoint(R, B), QPoint(R + 8, B + 8)),
            QRect(QPoint(cx - 4, B), QPoint(cx + 4, B + 8)), QRect(QPoint(L - 8, B), QPoint(L, B + 8)),
            QRect(QPoint(L - 8, cy - 4), QPoint(L, cy + 4)), QRect(QPoint(L - 8, T - 8), QPoint(L, T)),
        };
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        p.setBrush(QColor(0x96, 0x96, 0x96));
        for (const QRect& h : squares)
            p.drawRect(h);
    }
    p.restore();
}

// With `stay` the edges count as hits and zones 0, 1 and 7 reach down to the box's bottom; without
// it the edges miss. For a right edge at 300, x = 300 hits handle 2 only with `stay`.
bool MapViewHandleZone(int h, QPoint p, const QRect& box, bool stay)
{
    const int L = box.left(), T = box.top(), R = box.right(), B = box.bottom();
    const int cx = (L + R) / 2, cy = (T + B) / 2;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    switch (h) {
    case 0: x0 = cx - 4; x1 = cx + 4; y0 = T - 8; y1 = stay ? B : T; break;
    case 1: x0 = R; x1 = R + 8; y0 = T - 8; y1 = stay ? B : T; break;
    case 2: x0 = R; x1 = R + 8; y0 = cy - 4; y1 = cy + 4; break;
    case 3: x0 = R; x1 = R + 8; y0 = B; y1 = B + 8; break;
    case 4: x0 = cx - 4; x1 = cx + 4; y0 = B; y1 = B + 8; break;
    case 5: x0 = L - 8; x1 = L; y0 = B; y1 = B + 8; break;
    case 6: x0 = L - 8; x1 = L; y0 = cy - 4; y1 = cy + 4; break;
    case 7: x0 = L - 8; x1 = L; y0 = T - 8; y1 = stay ? B : T; break;
    default: return false;
    }
    if (stay)
        return x0 <= p.x() && p.x() <= x1 && y0 <= p.y() && p.y() <= y1;
    return x0 < p.x() && p.x() < x1 && y0 < p.y() && p.y() < y1;
}

// The opposite edge stays fixed, and corners follow x alone. With left 100 and right 300, handle 2
// at x = 400 gives 300 / 200 = 1.5; dragging past the fixed edge gives a negative factor.
double MapViewResizeFactor(int h, QPoint p, const QRect& box)
{
    const double w = double(box.right()) - box.left();
    const double ht = double(box.bottom()) - box.top();
    const bool vertical = h == 0 || h == 4;
    // Keeps a box without extent along the dragged axis from dividing by zero.
    if ((vertical ? ht : w) < 1.0)
        return 1.0;
    switch (h) {
    case 0: return (box.bottom() - p.y()) / ht;
    case 4: return (p.y() - box.top()) / ht;
    case 1: case 2: case 3: return (p.x() - box.left()) / w;
    case 5: case 6: case 7: return (box.right() - p.x()) / w;
    default: return 1.0;
    }
}

void MapViewRubberRect(QPainter& p, const QRect& r, const QColor& colour)
{
    DrawRubber(p, [&] { p.drawRect(r); }, colour);
}

void MapViewRubberLine(QPainter& p, const QLine& line, const QColor& colour)
{
    DrawRubber(p, [&] { p.drawLine(line); }, colour);
}

void MapViewRubberPolyline(QPainter& p, const QPolygon& line)
{
    DrawRubber(p, [&] { p.drawPolyline(line); });
}

} // namespace zr
