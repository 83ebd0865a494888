#include "CBaseGroup.h"

#include "MapDrawContext.h"

namespace zr::model {

bool CBaseGroup::DrawGdi(QPainter* dc, MapDrawContext* ctx)
{
    (void)dc;
    (void)ctx;
    return true;
}

bool CBaseGroup::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int alpha)
{
    (void)g;
    (void)ctx;
    (void)alpha;
    return true;
}

bool CBaseGroup::DrawClipped(QPainter* dc, MapDrawContext* ctx)
{
    (void)dc;
    (void)ctx;
    return true;
}

FEATURE* CBaseGroup::PickFeature(QPoint point, const ZrRect& client, QPainter* dc, MapDrawContext* ctx)
{
    (void)point;
    (void)client;
    (void)dc;
    (void)ctx;
    return nullptr;
}

D2DPoint MeasureTextExtent(const QString& text, double heightMm, double dpiX, double dpiY)
{
    (void)text;
    (void)heightMm;
    (void)dpiX;
    (void)dpiY;
    return D2DPoint();
}

} // namespace zr::model
