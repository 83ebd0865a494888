#include "scene3d/drillholes/C3DDrillHoleAssay.h"

namespace zr::scene3d::drillholes {

void AssayGeometry::Clear() { *this = AssayGeometry(); }
int AssaySectorSteps(int) { return 0; }
void ScaleAssayRadii(std::vector<double>&, double, double, bool) {}
C3DDrillHoleAssay::C3DDrillHoleAssay() : C3DLayer(layer3d::kAssay) {}
C3DDrillHoleAssay::~C3DDrillHoleAssay() = default;
bool C3DDrillHoleAssay::Serialize(CArchive& ar) { return C3DLayer::Serialize(ar); }
bool C3DDrillHoleAssay::Build() { return true; }
void C3DDrillHoleAssay::Draw(const D3Point&) {}
bool C3DDrillHoleAssay::CreateIntervals(ZrDataBase*) { return false; }
void C3DDrillHoleAssay::BuildGeometry() {}
bool C3DDrillHoleAssay::Upload() { return false; }
void C3DDrillHoleAssay::ReleaseGl() {}
void C3DDrillHoleAssay::AdoptGeometry() {}
void C3DDrillHoleAssay::ReplaceContents(C3DDrillHoleAssay&&) {}

} // namespace zr::scene3d::drillholes
