#include "map/dialogs/GridLayerCommands.h"

namespace zr::gridlayer {

void InstallHighlightCommands(CMainFrame&) {}

} // namespace zr::gridlayer
