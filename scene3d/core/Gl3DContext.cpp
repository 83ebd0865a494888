#include "scene3d/core/Gl3DContext.h"

#include "scene3d/core/Zr3DBase.h"

#include <QOpenGLContext>

namespace zr::scene3d {

bool Probe3DGl() { return false; }
bool Is3DGlAvailable() { return false; }
void Set3DGlAvailableForTest(std::optional<bool>) {}
Gl3DContextScope::Gl3DContextScope(const Zr3DBase*) {}
Gl3DContextScope::~Gl3DContextScope() = default;
Gl3DContextScope::Gl3DContextScope(Gl3DContextScope&& other) noexcept
    : m_hasGl(other.m_hasGl), m_restore(other.m_restore), m_context(other.m_context), m_previous(other.m_previous),
      m_previousSurface(other.m_previousSurface)
{
    other.m_restore = false;
}
QOpenGLContext* Gl3DContextScope::Context() const { return m_context; }

} // namespace zr::scene3d
