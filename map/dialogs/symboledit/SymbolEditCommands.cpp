#include "map/dialogs/GridLayerCommands.h"

namespace zr::gridlayer {

void InstallSymbolEditCommands(CMainFrame&) {}

} // namespace zr::gridlayer
