/*
 * Ties the frame's base-map and insert-label commands to the functions that run them, both enabled
 * only while PageWindowInFront finds a page window, a test made at each query.
 */
#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/BaseMapRun.h"
#include "map/dialogs/layout/LayoutCommands.h"

namespace zr::layout {

void InstallBaseMapCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    auto enabled = [main] { return mapdlg::PageWindowInFront(*main) != nullptr; };
    frame.RegisterCommand(document::kCmdDrawBaseMap, [main] { RunDrawBaseMap(*main); }, enabled);
    frame.RegisterCommand(document::kCmdInsertLabel, [main] { RunInsertLabel(*main); }, enabled);
}

} // namespace zr::layout
