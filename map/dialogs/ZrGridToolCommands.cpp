#include "map/dialogs/ZrGridToolCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/dialogs/CDlgGridResampling.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

void InstallGridTools()
{
    SetFrameTool(kCmdGridResampling, [](ZrFrameToolContext& c) {
        CMainFrame* frame = &c.frame;
        CDlgGridResampling dlg([frame](const QString& path) -> const CGrdData* { return frame->GetGridDataByName(path); },
                               frame);
        dlg.SetGridList(c.grids, c.activeGrid);
        if (ZrModalDialog::Run(dlg) != QDialog::Accepted || dlg.OutputPath().isEmpty())
            return;
        // The new grid goes to the grid document's opener, as a dropped
        // file would; until grid windows exist nothing opens it.
        frame->OnDropFiles(QStringList{dlg.OutputPath()});
    });
}

} // namespace zr
