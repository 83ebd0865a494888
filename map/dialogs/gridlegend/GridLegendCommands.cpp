#include "map/dialogs/GridLayerCommands.h"

namespace zr::gridlayer {

void InstallGridLegendCommands(CMainFrame&) {}

} // namespace zr::gridlayer
