/*
 * Puts the grid resampling dialog behind its frame command: the handler gives the dialog the
 * frame's grids, runs it modally and, when it is accepted with an output path, has the frame
 * reopen that grid; the map grid tools are installed after it.
 */
#include "map/dialogs/ZrGridToolCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/dialogs/CDlgGridResampling.h"
#include "map/dialogs/gridtools/GridToolCommands.h"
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
        frame->ReopenWrittenGrid(dlg.OutputPath());
    });
    gridtools::InstallMapGridTools();
}

} // namespace zr
