#include "libs/strata/model/C2DGMLayer.h"

#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/archive/CArchive.h"

#include <QPainter>

namespace zr::strata {

struct C2DGMLayer::Caches {};

C2DGMLayer::C2DGMLayer(ZrGeoModelBase& model, int k) : kind(k), m_model(&model) {}
C2DGMLayer::~C2DGMLayer() = default;

QRect C2DGMLayer::GetClientExtent() const { return {}; }
QPoint C2DGMLayer::ModelToClient(const Point3d& p) const { return ModelToClientF(p).toPoint(); }
QPointF C2DGMLayer::ModelToClientF(const Point3d& p) const
{
    const QPointF q = ToPlane(p);
    return {origin.x() + q.x() * scale, origin.y() - q.y() * scale};
}
Point3d C2DGMLayer::ClientToModel(const QPoint& p) const
{
    return FromPlane({(p.x() - origin.x()) / scale, (origin.y() - p.y()) / scale});
}
QPointF C2DGMLayer::ToPlane(const Point3d& p) const { return {p.x, p.y}; }
Point3d C2DGMLayer::FromPlane(const QPointF& q) const { return {q.x(), q.y(), kGeoNullZ}; }
double C2DGMLayer::ChainageOf(double, double) const { return 0; }
double C2DGMLayer::GetDirectionAngle(const QPoint&) const { return 0; }
double C2DGMLayer::GetInclinationAngle(const QPoint&) const { return 0; }
double C2DGMLayer::PointToXYPixelDistance(const QPoint&, const C2DGMLayer&) const { return 1e30; }
void C2DGMLayer::Draw(QPainter&) {}
void C2DGMLayer::DrawAxis(QPainter&, const QRect&) {}
void C2DGMLayer::InvalidateCaches() {}
void C2DGMLayer::Serialize(CArchive&) {}

} // namespace zr::strata
