/*
 * Opens the reference-column dialog over a grid view's database and hooks that run into the
 * database command table.
 */
#include "database/tools/utilities/extract/ZrExtractTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/utilities/extract/CDlgReferGetChannel.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunReferGetChannel(CMainFrame* frame, CDlgGridView& view)
{
    // Without a database there is nothing to extract into; the result is that of a cancelled
    // dialog.
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgReferGetChannel dlg(view.GetDataBase(), &view, frame, &view);
    return ZrModalDialog::Run(dlg);
}

void InstallDatabaseExtractTools()
{
    SetDatabaseTool(kCmdExtractByReferenceColumn,
                    [](ZrDatabaseToolContext& c) { return RunReferGetChannel(&c.frame, c.view) == QDialog::Accepted; });
}

} // namespace zr
