/*
 * Picks an index file, starting in the frame's project folder, and runs the import dialog on the
 * database of the tool context; the install function registers this as the tool behind the import
 * command.
 */
#include "import/eh4/ZrEh4ImportCommand.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "import/eh4/CDlgImportEH4.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

bool RunEh4ImportTool(ZrDatabaseToolContext& context)
{
    CMainFrame& frame = context.frame;
    // The index file of a survey folder is named "@".
    const QString path = ZrFilePicker::GetOpenFileName(QStringLiteral("EH4@ Import"), frame.ProjectDir(),
                                                       QStringLiteral("EH4 Index File (@);;All Files (*)"), &frame);
    // No path was chosen: the tool answers false before a dialog exists, so the database is not
    // touched.
    if (path.isEmpty())
        return false;
    CDlgImportEH4 dlg;
    dlg.SetDataBase(&context.db);
    dlg.SetIndexPath(path);
    return dlg.DoModal() == QDialog::Accepted;
}

void InstallEh4ImportCommand(CMainFrame&)
{
    SetDatabaseTool(kCmdEh4Import, RunEh4ImportTool);
}

} // namespace zr
