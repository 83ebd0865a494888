/*
 * Gathers the registration of the grid and layer command families into one call, handing each the
 * same frame.
 */
#include "map/dialogs/GridLayerCommands.h"

namespace zr::gridlayer {

void InstallGridLayerCommands(CMainFrame& frame)
{
    InstallCustomContourCommands(frame);
    InstallGridLegendCommands(frame);
    InstallGridPropertiesCommands(frame);
    InstallGridExtractionCommands(frame);
    InstallSymbolEditCommands(frame);
    InstallHighlightCommands(frame);
}

} // namespace zr::gridlayer
