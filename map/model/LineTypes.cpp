#include "LineTypes.h"

#include "MapDrawContext.h"

#include <QPainter>
#include <QPen>

namespace zr::model {

QString LineTypeName(int, bool) { return {}; }
QString LineTypeName(int type) { return LineTypeName(type, true); }
double LinePixelWidth(double, const MapDrawContext*) { return 1.0; }
double DashStepPixels(int, double, const MapDrawContext*) { return 0.0; }
QVector<qreal> DashPatternForLineType(int, double, double) { return {}; }
QVector<qreal> FixedDashPatternForLineType(int, double) { return {}; }
QPen DashStylePen(int, const QColor& color, double w, double) { return QPen(color, w); }
int PatternBorderLineType(int) { return 0; }
void DrawDecoratedLine(int, const QPoint*, int, double, QPainter*, const QColor&, double, double, double,
                       double)
{
}
QPoint OffsetPointFromSegment(int, int, int, int, int, int, double) { return {}; }
QPointF OffsetPointFromSegmentF(double, double, double, double, int, int, double) { return {}; }
bool IntersectLines(double, double, double, double, double, double, double, double, double*, double*)
{
    return false;
}

} // namespace zr::model
