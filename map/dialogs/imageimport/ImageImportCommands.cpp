#include "map/dialogs/MapImportCommands.h"

namespace zr::mapimport {

void InstallImageImportCommands(CMainFrame& frame)
{
    (void)frame;
}

} // namespace zr::mapimport
