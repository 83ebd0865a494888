/*
 * Connects the merge command to its dialog: the installed handler runs the dialog over the active
 * view and reports true only when it was accepted.
 */
#include "database/tools/utilities/merge/ZrMergeDatabaseTool.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/merge/CDlgMergeDatabase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunMergeDatabase(CMainFrame* frame, CDlgGridView& view)
{
    // A view without a database gives the same result as a dismissed dialog, so the command
    // handler reports false.
    if (!view.GetDataBase())
        return QDialog::Rejected;
    // Without a parent: the dialog refreshes the windows it changed.
    CDlgMergeDatabase dlg(&view, view.GetDataBase(), frame);
    dlg.SetBusyKey(zrtool::BusyKeyOf(&view));
    return ZrModalDialog::Run(dlg);
}

void InstallDatabaseMergeTool()
{
    SetDatabaseTool(kCmdMergeDatabases, [](ZrDatabaseToolContext& c) {
        return RunMergeDatabase(&c.frame, c.view) == QDialog::Accepted;
    });
}

} // namespace zr
