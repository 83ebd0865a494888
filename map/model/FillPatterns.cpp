#include "FillPatterns.h"

#include <QBrush>
#include <QPainter>

namespace zr::model {

QBrush PatternBrush(int, const QColor&, const QColor&) { return QBrush(); }
void FillPolygonPattern(int, const QPoint*, int, QPainter*, const QColor&, const QColor&) {}

} // namespace zr::model
