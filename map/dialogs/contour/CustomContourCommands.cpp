#include "map/dialogs/GridLayerCommands.h"

namespace zr::gridlayer {

void InstallCustomContourCommands(CMainFrame&) {}

} // namespace zr::gridlayer
