#include "scene3d/core/Scene3DTypes.h"

#include "platform/archive/CArchive.h"

namespace zr::scene3d {

void D3Point::Normalize() {}
D3DBox::D3DBox()
    : maxX(-9999999999.9), minX(9999999999.9), maxY(-9999999999.9), minY(9999999999.9), maxZ(-9999999999.9),
      minZ(9999999999.9)
{
}
D3DBox::D3DBox(double maxX_, double minX_, double maxY_, double minY_, double maxZ_, double minZ_)
    : maxX(maxX_), minX(minX_), maxY(maxY_), minY(minY_), maxZ(maxZ_), minZ(minZ_)
{
}
void D3DBox::Union(const D3DBox&) {}
bool D3DBox::IsInvalid() const { return false; }
void D3DBox::DrawWire(std::uint32_t) const {}
void D3DBox::Write(CArchive&) const {}
void D3DBox::Read(CArchive&) {}
void C3DCurve::AddPoint(const D3Point& p) { m_points.push_back(p); }
const D3Point* C3DCurve::GetPoint(int) const { return nullptr; }
int C3DCurve::GetPointCount() const { return static_cast<int>(m_points.size()); }
int C3DCurve::FindLabelVertex() const { return -1; }
void C3DCurve::Serialize(CArchive&) {}
void C3DCurveFeature::AddCurve(std::unique_ptr<C3DCurve> curve) { if (curve) m_curves.push_back(std::move(curve)); }
C3DCurve* C3DCurveFeature::GetCurve(int) const { return nullptr; }
int C3DCurveFeature::GetCurveCount() const { return static_cast<int>(m_curves.size()); }
void C3DCurveFeature::Serialize(CArchive&) {}

} // namespace zr::scene3d
