#include "map/dialogs/GridLayerCommands.h"

namespace zr::gridlayer {

void InstallGridPropertiesCommands(CMainFrame&) {}

} // namespace zr::gridlayer
