#include "scene3d/vector/VectorBodyAlg.h"

namespace zr::scene3d {

CVectorBodyAlg::~CVectorBodyAlg() = default;

bool CVectorBodyAlg::JoinPolygons(const std::vector<D3Point>&, const std::vector<D3Point>&, std::vector<D3Point>&,
                                  std::vector<D3Point>&) const
{
    return true;
}

bool CVectorBodyAlg::JoinPolylines(const std::vector<D3Point>& a, const std::vector<D3Point>& b,
                                   std::vector<D3Point>&, std::vector<D3Point>&) const
{
    return a.size() >= 2 && b.size() >= 2;
}

bool CVectorBodyAlg::PairByAzimuth(const std::vector<JoinVertex>& sa, const std::vector<JoinVertex>& sb,
                                   std::vector<JoinVertex>&, std::vector<JoinVertex>&) const
{
    return sa.size() >= 2 && sb.size() >= 2;
}

bool CVectorBodyAlg::ResampleBetweenAnchors(const std::vector<JoinVertex>& ca, const std::vector<JoinVertex>& cb,
                                            std::vector<JoinVertex>& outA, std::vector<JoinVertex>& outB) const
{
    outA.clear();
    outB.clear();
    return ca.size() >= 2 && cb.size() >= 2;
}

void CVectorBodyAlg::InsertRayPoint(const VectorPoint2D&, double, std::vector<JoinVertex>&) const {}

double CVectorBodyAlg::PolygonArea(const std::vector<VectorPoint2D>&) const { return 0.0; }

bool CVectorBodyAlg::IsPointInTriangle(const VectorPoint2D&, const VectorPoint2D&, const VectorPoint2D&,
                                       const VectorPoint2D&) const
{
    return false;
}

bool CVectorBodyAlg::IsEar(const std::vector<VectorPoint2D>&, int, int, int, int,
                           const std::vector<std::int32_t>&) const
{
    return false;
}

bool CVectorBodyAlg::Triangulate(const std::vector<VectorPoint2D>& polygon, std::vector<std::int32_t>&) const
{
    return polygon.size() >= 3;
}

std::int32_t CVectorBodyAlg::ProjectToDominantPlane(const std::vector<D3Point>&, std::vector<VectorPoint2D>&) const
{
    return 0;
}

double CVectorBodyAlg::GetAzimuth(const VectorPoint2D&, const VectorPoint2D&) const { return 0.0; }

bool CVectorBodyAlg::IntersectSegments(double, double, double, double, double, double, double, double, double&,
                                       double&) const
{
    return false;
}

void CVectorBodyAlg::NormalizeToUnitBox(std::vector<VectorPoint2D>&) const {}

VectorPoint2D CVectorBodyAlg::Centroid(const std::vector<VectorPoint2D>&) const { return {}; }

D3Point CVectorBodyAlg::CornerNormal(const D3Point&, const D3Point&, const D3Point&) const { return {}; }

} // namespace zr::scene3d
