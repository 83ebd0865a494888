#include "scene3d/drillholes/C3DDrillHoleLithology.h"

namespace zr::scene3d::drillholes {

void LithologyGeometry::Clear() { *this = LithologyGeometry(); }
int FindLithologyPattern(const std::vector<DHLithyPattern>&, const QString&) { return -1; }
C3DDrillHoleLithology::C3DDrillHoleLithology() : C3DLayer(layer3d::kLithology) {}
C3DDrillHoleLithology::~C3DDrillHoleLithology() = default;
bool C3DDrillHoleLithology::Serialize(CArchive& ar) { return C3DLayer::Serialize(ar); }
bool C3DDrillHoleLithology::Build() { return true; }
void C3DDrillHoleLithology::Draw(const D3Point&) {}
bool C3DDrillHoleLithology::CreateIntervals(ZrDataBase*) { return false; }
void C3DDrillHoleLithology::BuildGeometry() {}
float C3DDrillHoleLithology::PatternRepeatForZoom(float) { return 1; }
float C3DDrillHoleLithology::TubeRadius() const { return 0; }
bool C3DDrillHoleLithology::Upload() { return false; }
void C3DDrillHoleLithology::ReleaseGl() {}
void C3DDrillHoleLithology::AdoptGeometry() {}
void C3DDrillHoleLithology::ReplaceContents(C3DDrillHoleLithology&&) {}

} // namespace zr::scene3d::drillholes
