#include "map/dialogs/MapImportCommands.h"

namespace zr::mapimport {

void InstallLabelFileCommands(CMainFrame& frame)
{
    (void)frame;
}

} // namespace zr::mapimport
