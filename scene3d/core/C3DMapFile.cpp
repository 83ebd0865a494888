#include "scene3d/core/C3DMapFile.h"

#include "platform/archive/CArchive.h"
#include "scene3d/core/Zr3DBase.h"

namespace zr::scene3d {

C3DViewState& LoadedViewState()
{
    static C3DViewState state;
    return state;
}
std::unique_ptr<Zr3DBase> Read3DMap(CArchive&, C3DViewState&) { return std::make_unique<Zr3DBase>(); }
void Write3DMap(CArchive&, const C3DViewState&, Zr3DBase&) {}

} // namespace zr::scene3d
