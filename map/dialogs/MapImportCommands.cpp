/*
 * Registers the map import commands by handing the frame to each family's installer.
 */
#include "map/dialogs/MapImportCommands.h"

namespace zr::mapimport {

void InstallMapImportCommands(CMainFrame& frame)
{
    InstallVectorImportCommands(frame);
    InstallImageImportCommands(frame);
    InstallLabelFileCommands(frame);
}

} // namespace zr::mapimport
