#include "map/dialogs/layout/LayoutCommands.h"

namespace zr::layout {

void InstallArrowAndScaleCommands(CMainFrame&) {}

} // namespace zr::layout
