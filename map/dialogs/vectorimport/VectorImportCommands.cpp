#include "map/dialogs/MapImportCommands.h"

namespace zr::mapimport {

void InstallVectorImportCommands(CMainFrame& frame)
{
    (void)frame;
}

} // namespace zr::mapimport
