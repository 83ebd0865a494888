#include "PointSymbols.h"

#include "Feature.h"
#include "MapDrawContext.h"

#include <QPainter>

namespace zr::model {

QString PointSymbolName(int) { return {}; }
QString PointSymbolName(int, bool) { return {}; }
void DrawGdiPointSymbol(QPainter*, int, QPoint, int, double, std::int32_t, std::int32_t, float, int) {}
void DrawGdiPlusPointSymbol(QPainter*, int, QPointF, float, double, std::int32_t, std::int32_t, float, int) {}
int DrawSpecialPointSymbol(int, QPoint, double, double, QPainter*, QColor, QColor, double, float) { return 0; }
void DrawPointSymbolSample(QPainter*, int, QPoint) {}
bool DrawPointFeatureGdi(QPainter*, const D2PointFeature&, const MapDrawContext*) { return true; }
bool DrawPointFeatureGdiPlus(QPainter*, const D2PointFeature&, const MapDrawContext*, int) { return true; }

} // namespace zr::model
