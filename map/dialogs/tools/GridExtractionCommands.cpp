#include "map/dialogs/GridLayerCommands.h"

namespace zr::gridlayer {

void InstallGridExtractionCommands(CMainFrame&) {}

} // namespace zr::gridlayer
