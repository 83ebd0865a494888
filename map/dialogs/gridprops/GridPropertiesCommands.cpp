// The grid tree's "Properties": the grid properties dialog on the selected
// grid window.
#include "map/dialogs/GridLayerCommands.h"

#include "map/dialogs/gridprops/CDlgGridProprety.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrMapWindows.h"

namespace zr::gridlayer {

void InstallGridPropertiesCommands(CMainFrame&)
{
    SetGridPropertiesHandler([](CChildFrameMap* window) { ShowGridProperties(window); });
}

} // namespace zr::gridlayer
