#include "map/dialogs/layout/LayoutCommands.h"

namespace zr::layout {

void InstallMeshLineCommands(CMainFrame&) {}

} // namespace zr::layout
