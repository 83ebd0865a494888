#include "map/dialogs/layout/LayoutCommands.h"

namespace zr::layout {

void InstallTextCommands(CMainFrame&) {}

} // namespace zr::layout
