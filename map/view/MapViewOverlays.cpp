#include "map/view/MapViewOverlays.h"

#include <QPainter>
#include <QPen>

namespace zr {

namespace {

template <typename Draw>
void DrawRubber(QPainter& p, Draw draw)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    draw();
    p.setPen(QPen(kMapViewRubberColor, 1, Qt::DotLine));
    draw();
    p.restore();
}

} // namespace

void MapViewRubberRect(QPainter& p, const QRect& r)
{
    DrawRubber(p, [&] { p.drawRect(r); });
}

void MapViewRubberLine(QPainter& p, const QLine& line)
{
    DrawRubber(p, [&] { p.drawLine(line); });
}

void MapViewRubberPolyline(QPainter& p, const QPolygon& line)
{
    DrawRubber(p, [&] { p.drawPolyline(line); });
}

} // namespace zr
