/*
 * Connects the grid command to its dialog: the handler runs the dialog modally on the frame's open
 * grids and then has the frame's database windows open the file the dialog names.
 */
#include "database/tools/utilities/grid/ZrGridToDataTool.h"

#include <QDialog>

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "database/tools/utilities/grid/CDlgGridToData.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

void InstallGridToDataTool()
{
    SetFrameTool(kCmdGridValuesToDatabase, [](ZrFrameToolContext& c) {
        CDlgGridToData dlg(&c.frame, c.grids, c.activeGrid);
        // An accepted dialog may still name no file.
        if (ZrModalDialog::Run(dlg) != QDialog::Accepted || dlg.OpenAfter().isEmpty())
            return;
        if (ZrDatabaseWindows* windows = DatabaseWindowsOf(c.frame)) {
            windows->OpenDatabaseFile(dlg.OpenAfter(), ZrDatabaseWindows::kRecoveryAsk);
            windows->EndBatch();
        }
    });
}

} // namespace zr
