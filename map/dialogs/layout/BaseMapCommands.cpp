#include "map/dialogs/layout/LayoutCommands.h"

namespace zr::layout {

void InstallBaseMapCommands(CMainFrame&) {}

} // namespace zr::layout
