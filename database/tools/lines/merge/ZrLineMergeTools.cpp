/*
 * Opens the three line tools as modal dialogs over a view's database and plugs them into the
 * frame's commands. Each runner returns QDialog::Rejected without opening anything when the view
 * has no database. The installed handlers turn the dialog's result into true for Accepted and
 * false otherwise.
 */
#include "database/tools/lines/merge/ZrLineMergeTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/merge/CDlgCopyLine.h"
#include "database/tools/lines/merge/CDlgMergeLines.h"
#include "database/tools/lines/merge/CDlgNeatenLineChannel.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunCopyLine(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    // Without a parent: the command refreshes the window after OK.
    CDlgCopyLine dlg(view.GetDataBase());
    // The dialog is given only the database, so the view's busy key has to be handed over
    // separately, before the modal run starts.
    dlg.SetBusyKey(zrtool::BusyKeyOf(&view));
    return ZrModalDialog::Run(dlg);
}

int RunMergeLines(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgMergeLines dlg(view.GetDataBase());
    dlg.SetBusyKey(zrtool::BusyKeyOf(&view));
    return ZrModalDialog::Run(dlg);
}

int RunCollateLines(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    // Unlike the other two, this dialog takes the view itself, as the window to refresh and as its
    // parent.
    CDlgNeatenLineChannel dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

void InstallLineMergeTools()
{
    SetDatabaseTool(kCmdCopyLine, [](ZrDatabaseToolContext& c) { return RunCopyLine(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdMergeLines,
                    [](ZrDatabaseToolContext& c) { return RunMergeLines(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdCollateLines,
                    [](ZrDatabaseToolContext& c) { return RunCollateLines(c.view) == QDialog::Accepted; });
}

} // namespace zr
