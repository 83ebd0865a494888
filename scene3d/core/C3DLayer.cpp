#include "scene3d/core/C3DLayer.h"

#include "platform/archive/CArchive.h"

#include <QOpenGLShaderProgram>

namespace zr::scene3d {

QString Layer3DGroupName(int) { return {}; }
QString Layer3DKindName(int) { return {}; }
bool Layer3DIsOverlay(int code) { return code == 9 || code == 10 || code == 20; }
C3DLayer::C3DLayer(int layerType) : LayerType(layerType) {}
C3DLayer::~C3DLayer() = default;
bool C3DLayer::Serialize(CArchive&) { return true; }
bool C3DLayer::Build() { return true; }
void C3DLayer::Draw(const D3Point&) {}
D3DBox C3DLayer::GetExtent() const { return Extent; }
D3DBox C3DLayer::MappedExtent() const { return Extent; }
double C3DLayer::MapZ(double z) const { return z; }
int C3DLayer::Rebuild() { Build(); return 1; }
bool C3DLayer::InitShaders() { return false; }
void C3DLayer::DeleteShaders() { m_program.reset(); }

} // namespace zr::scene3d
