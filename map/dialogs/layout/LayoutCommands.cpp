/*
 * Registers the layout commands with the main frame by calling each family's installer in turn.
 */
#include "map/dialogs/layout/LayoutCommands.h"

namespace zr::layout {

void InstallLayoutCommands(CMainFrame& frame)
{
    InstallBaseMapCommands(frame);
    InstallMeshLineCommands(frame);
    InstallArrowAndScaleCommands(frame);
    InstallTextCommands(frame);
    InstallRegionLegendCommands(frame);
}

} // namespace zr::layout
