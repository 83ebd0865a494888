/*
 * Registers two commands as functions that run a modal dialog and act on its result: column
 * extraction refreshes the view it was started from, and saving grids as data can open the file
 * just written.
 */
#include "database/tools/utilities/xy/ZrXyGridTools.h"

#include <QDialog>

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/columns/ZrDialogText.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/grid/CDlgGridSaveData.h"
#include "database/tools/utilities/xy/CDlgXYGetChannel.h"
#include "database/CDlgGridView.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

QString SetXYColumnText()
{
    return Lang("Please Set The X/Y Coordinate Column!", "请设置X/Y坐标列！");
}

void InstallDatabaseXyGridTools()
{
    SetDatabaseTool(kCmdExtractByCoordinates, [](ZrDatabaseToolContext& c) {
        // Without its own X/Y columns the active database has no positions to look up, so the
        // command ends before a dialog opens.
        if (c.db.GetXIndex() < 0 || c.db.GetYIndex() < 0) {
            zrtool::ToolMessage(SetXYColumnText());
            return false;
        }
        CDlgXYGetChannel dlg(&c.db, &c.frame);
        dlg.SetBusyKey(zrtool::BusyKeyOf(&c.view));
        const bool ok = ZrModalDialog::Run(dlg) == QDialog::Accepted;
        if (ok)
            c.view.RefreshLineView(c.db.GetIndex(), true);
        return ok;
    });
    SetFrameTool(kCmdGridSaveAsData, [](ZrFrameToolContext& c) {
        CDlgGridSaveData dlg(&c.frame, c.grids, c.activeGrid);
        // An accepted dialog with an empty OpenAfter() also ends here, with nothing to open.
        if (ZrModalDialog::Run(dlg) != QDialog::Accepted || dlg.OpenAfter().isEmpty())
            return;
        if (ZrDatabaseWindows* windows = DatabaseWindowsOf(c.frame)) {
            windows->OpenDatabaseFile(dlg.OpenAfter(), ZrDatabaseWindows::kRecoveryAsk);
            windows->EndBatch();
        }
    });
}

} // namespace zr
