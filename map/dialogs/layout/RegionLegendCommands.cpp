#include "map/dialogs/layout/LayoutCommands.h"

namespace zr::layout {

void InstallRegionLegendCommands(CMainFrame&) {}

} // namespace zr::layout
